/*
 * Implements the dialogs around submitting a basket and the overlay for an ordering set-up that is
 * missing. The confirmation dialog builds its text from firm settings and returns what the user
 * typed, while the messages dialog turns supplier messages into table rows. Callers show the
 * messages dialog through its static run(), so that an installed hook can take the place of the
 * modal loop.
 */
#include "client/src/ordering/citodialogs.h"
#include "client/src/kit/kitresources.h"
#include "client/src/link/socket.h"
#include "ui_citobasketconfirmdialog.h"
#include "ui_citobasketmessagesdialog.h"
#include "ui_citosetup.h"

#include <QHeaderView>
#include <QStandardItemModel>

CitoBasketConfirmDialog::CitoBasketConfirmDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(new Ui::CitoBasketConfirm)
{
    ui->setupUi(this);
    // The supplier's order help lines are the firm's settings, not part of the program.
    const QString tallinn = Socket::value("Cito/helpPhoneTallinn", Data::FirmLevel).toString().toHtmlEscaped();
    const QString tartu = Socket::value("Cito/helpPhoneTartu", Data::FirmLevel).toString().toHtmlEscaped();
    // The label shows HTML, so the settings are escaped above: a "<" in one appears as typed
    // instead of starting a tag. Passing both to one arg() call fills %1 and %2 together, so a
    // "%2" inside the first value is not replaced.
    ui->label->setText(tr("<p>Kas kinnitame tellimuse?</p>"
                          "<p>Tellimuste lisainfo telefonil %1 (Tallinn) või %2 (Tartu)</p>"
                          "<p>Soovi korral sisesta lisainfo (tarneinfo jms) tellimuse kohta:</p>")
                           .arg(tallinn, tartu));
}

CitoBasketConfirmDialog::~CitoBasketConfirmDialog()
{
    delete ui;
}

void CitoBasketConfirmDialog::setClinicName(const QString &name)
{
    ui->clinicName->setText(tr("Kliinik: %1").arg(name));
}

QString CitoBasketConfirmDialog::userMessage() const
{
    return ui->userMessage->toPlainText();
}

CitoBasketMessagesDialog::CitoBasketMessagesDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::CitoBasketMessagesDialog), m_model(new QStandardItemModel(0, 3, this))
{
    // Resources linked in from a static library must be registered by hand, and before anything
    // loads an icon from them.
    Q_INIT_RESOURCE(ordering);
    initKitResources();
    ui->setupUi(this);
    m_model->setHorizontalHeaderLabels({QString(), tr("Toode"), tr("Info")});
    ui->table->setModel(m_model);
    ui->table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->table->horizontalHeader()->setStretchLastSection(true);
}

CitoBasketMessagesDialog::~CitoBasketMessagesDialog()
{
    // Only the form object needs deleting; the model is a child of the dialog and goes with it.
    delete ui;
}

void CitoBasketMessagesDialog::setMessages(const Data::Cito::BasketMessageList &messages)
{
    for (const Data::Cito::BasketMessage &message : messages) {
        auto *icon = new QStandardItem;
        // Kind 0 gets the error icon and kind 1 the warning; another kind leaves the first cell
        // empty but still gets its row.
        if (message.kind() == 0)
            icon->setIcon(QIcon(QStringLiteral(":/images/images/error_48x48.png")));
        else if (message.kind() == 1)
            icon->setIcon(QIcon(QStringLiteral(":/images/images/sign_warning_48x48.png")));
        auto *product = new QStandardItem(message.product());
        auto *info = new QStandardItem(message.text());
        for (QStandardItem *item : {icon, product, info})
            item->setEditable(false);
        m_model->appendRow({icon, product, info});
    }
}

CitoSetupWidget::CitoSetupWidget(QWidget *parent) : Overlay(parent), ui(new Ui::CitoSetup)
{
    ui->setupUi(this);
    setColor(Qt::white);
}

CitoSetupWidget::~CitoSetupWidget()
{
    delete ui;
}

namespace {
std::function<void(CitoBasketMessagesDialog *)> &messagesRunHook()
{
    // A function-local static is created on first use, so the hook can be set or read at any time
    // without depending on the order of static initialization.
    static std::function<void(CitoBasketMessagesDialog *)> hook;
    return hook;
}
} // namespace

void CitoBasketMessagesDialog::run(CitoBasketMessagesDialog *dialog)
{
    if (messagesRunHook())
        messagesRunHook()(dialog);
    else
        dialog->exec();
}

void CitoBasketMessagesDialog::setRunHook(const std::function<void(CitoBasketMessagesDialog *)> &hook)
{
    // An empty function removes the hook, and run() goes back to exec().
    messagesRunHook() = hook;
}
