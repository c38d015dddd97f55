/*
 * Copies the entries of one transmission record into the dialog's widgets by fixed keys. A missing
 * text entry empties its box, while a time label changes only for a value that parses.
 */
#include "client/src/ehealth/xteeresults.h"

#include "ui_xteeresults.h"

#include <QDateTime>

namespace {

// No fraction or zone is accepted: "2024-03-05T14:07:09" is shown as "05.03.2024 14:07:09", but
// with ".123" or "Z" at its end it does not parse.
const QString StoredFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");
const QString ShownFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// The label keeps its text when the value is no date and time of the stored form.
void showTime(QLabel *label, const QString &stored)
{
    const QDateTime time = QDateTime::fromString(stored, StoredFormat);
    if (time.isValid())
        label->setText(time.toString(ShownFormat));
}

} // namespace

XteeResults::XteeResults(QWidget *parent) : PersistentDialog(parent), ui(new Ui::XteeResults)
{
    ui->setupUi(this);
}

XteeResults::~XteeResults()
{
    delete ui;
}

void XteeResults::setData(const QVariantMap &data)
{
    m_data = data;
    ui->xteeOID->setText(data.value(QStringLiteral("_etervisId")).toString());
    showTime(ui->cTime, data.value(QStringLiteral("_cTime")).toString());
    const QString sent = data.value(QStringLiteral("_uTime")).toString();
    if (!sent.isEmpty())
        showTime(ui->sentTime, sent);
    // Set as plain text, so that any markup in the exchange is shown with its tags instead of
    // being rendered.
    ui->contentText->setPlainText(data.value(QStringLiteral("_content")).toString());
    ui->bodyText->setPlainText(data.value(QStringLiteral("_body")).toString());
    ui->finalText->setPlainText(data.value(QStringLiteral("_final")).toString());
    ui->resultText->setPlainText(data.value(QStringLiteral("_result")).toString());
    ui->errorText->setPlainText(data.value(QStringLiteral("_error")).toString());
}
