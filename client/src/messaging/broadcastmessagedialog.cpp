/*
 * Turns the form into a broadcast message, checks it and writes it to the server link as one
 * request. The constructor fills in the sender and database for users who may not broadcast as
 * anyone, and disables the database field for them. message() reads the form afresh at each call;
 * on_buttonBox_accepted() takes one such copy, checks that copy and sends the same one. accept()
 * is reached only after a successful write, so an incomplete form or a dead link leaves the dialog
 * open with its text.
 */
#include "client/src/messaging/broadcastmessagedialog.h"

#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/link/linktexts.h"
#include "data/records/rights.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_broadcastmessagedialog.h"

BroadcastMessageDialog::BroadcastMessageDialog(QWidget *parent) : PersistentDialog(parent), ui(new Ui::BroadcastMessageForm)
{
    ui->setupUi(this);
    const Data::User user = Socket::user();
    // Only the service level speaks for the vendor or to another database; the server holds
    // everyone else to their own name and database all the same.
    if (!Data::Rights::mayBroadcastAsAnyone(Data::Rights::writerOf(user))) {
        ui->from->setText(user.displayName(false));
        Socket *link = Socket::instance();
        // Without a link there is no database name to show, and the field stays empty.
        ui->db->setText(link ? QString::fromUtf8(link->database()) : QString());
        ui->db->setEnabled(false);
        ui->dbLabel->setEnabled(false);
    }
}

BroadcastMessageDialog::~BroadcastMessageDialog()
{
    delete ui;
}

Data::BroadcastMessage BroadcastMessageDialog::message() const
{
    Data::BroadcastMessage message;
    message.setFrom(ui->from->text().trimmed());
    message.setMessage(ui->message->toPlainText().trimmed());
    // The ticked groups are added as 1, 2 and 4. With none ticked the level remains 0, which
    // on_buttonBox_accepted() refuses.
    if (ui->groupRegistration->isChecked())
        message.addTargetLevel(1);
    if (ui->groupDoctor->isChecked())
        message.addTargetLevel(2);
    if (ui->groupManager->isChecked())
        message.addTargetLevel(4);
    message.setTargetDb(ui->db->text());
    return message;
}

void BroadcastMessageDialog::on_buttonBox_accepted()
{
    const Data::BroadcastMessage broadcast = message();
    // Every failed check is collected before anything is shown, so the user learns of all gaps in
    // one message.
    QStringList errors;
    if (broadcast.from().isEmpty())
        errors << tr("Sõnumi saatja tühi");
    if (broadcast.message().isEmpty())
        errors << tr("Sõnumi sisu tühi");
    if (broadcast.targetLevel() == 0)
        errors << tr("Ühtegi kasutajagruppi ei ole valitud");
    if (!errors.isEmpty()) {
        Notifier::warning(this, tr("Viga"), tr("Sõnumi saatmine nurjus:") + QStringLiteral("\n\n") + errors.join(QStringLiteral("\n\t")));
        return;
    }
    Data::Request request(Data::BroadcastMessageType, QString());
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(broadcast));
    // A link given through setLink() takes precedence over the shared one.
    Socket *link = m_link ? m_link : Socket::instance();
    // Only a message that went out is reported sent; otherwise the text stays for another try.
    if (!link || !link->write(request.toVariant())) {
        Notifier::warning(this, tr("No connection"), LinkTexts::linkDown());
        return;
    }
    Notifier::information(this, QString(), tr("Sõnum saadetud!"));
    accept();
}
