/*
 * Shows failed calls in a modal dialog with copyable details, and asks yes/no questions in a
 * message box. Each has a process-wide hook, but they act differently: the error hook runs before
 * the dialog, which still opens, while the question hook replaces the box and gives the answer
 * itself.
 */
#include "client/src/medicalrecord/errordialog.h"

#include "client/src/kit/kitresources.h"
#include "ui_errordialog.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
void initMedicalRecordResources()
{
    Q_INIT_RESOURCE(medicalrecord);
    initKitResources();
}

namespace Zuvelo {

namespace {
// The static inside the function is created on first use, so a hook can be set at any time; an
// empty function means no hook.
std::function<void(ErrorDialog *)> &showHook()
{
    static std::function<void(ErrorDialog *)> hook;
    return hook;
}
} // namespace

ErrorDialog::ErrorDialog(QWidget *parent) : QDialog(parent), ui(new Ui::ErrorDialog), m_timer(new QTimer(this))
{
    // Comes before setupUi() so that the pictures are registered when the form is built.
    initMedicalRecordResources();
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_timer->setObjectName(QStringLiteral("copyTimer"));
    m_timer->setSingleShot(true);
    connect(ui->button_copyDetails, &QPushButton::clicked, this, &ErrorDialog::copyDetails);
    connect(m_timer, &QTimer::timeout, this, &ErrorDialog::restoreCopyButton);
}

ErrorDialog::~ErrorDialog()
{
    delete ui;
}

void ErrorDialog::setTexts(const QString &message, const QString &details)
{
    ui->label_text->setText(message);
    ui->label_details->setText(details);
}

void ErrorDialog::setShowHook(std::function<void(ErrorDialog *)> hook)
{
    showHook() = std::move(hook);
}

void ErrorDialog::copyDetails()
{
    QApplication::clipboard()->setText(ui->label_details->text());
    ui->button_copyDetails->setText(tr("Kopeeritud!"));
    ui->button_copyDetails->setStyleSheet(QStringLiteral("background-color: #8fbc8f"));
    // Starting a running timer begins its interval anew: a second click after 600 ms keeps the
    // button marked until 1600 ms after the first.
    m_timer->start(1000);
}

void ErrorDialog::restoreCopyButton()
{
    ui->button_copyDetails->setText(tr("Kopeeri veateade"));
    ui->button_copyDetails->setStyleSheet(QString());
    m_timer->stop();
}

void showErrorDialog(const QString &message, const QString &details, QWidget *parent)
{
    // The dialog lives on the stack until exec() returns, so a hook must not keep the pointer it
    // is given.
    ErrorDialog dialog(parent);
    dialog.setTexts(message, details);
    dialog.adjustSize();
    if (showHook())
        showHook()(&dialog);
    dialog.exec();
}

namespace {
std::function<bool(const QString &, const QString &)> &questionHook()
{
    static std::function<bool(const QString &, const QString &)> hook;
    return hook;
}
} // namespace

bool askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    if (questionHook())
        return questionHook()(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(static_cast<QPushButton *>(nullptr));
    // Closing the box with Escape counts as No, so the result is false.
    return box.exec() == QMessageBox::Yes;
}

void setQuestionHook(std::function<bool(const QString &title, const QString &text)> hook)
{
    questionHook() = std::move(hook);
}

} // namespace Zuvelo
