// The sport-benefit payments of the pay window: the clinic's key checked, the benefit the
// service gives for the chosen bills calculated, and the purchase confirmed when the payment is
// saved; with the window's busy box, copyable error box and notices.

#include "client/src/payments/billpaydialog.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/payments/billpaysettings.h"

#include "client/src/bills/billchanges.h"
#include "client/src/kit/briefbox.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/payments/terminaldialog.h"
#include "ui_billpaydialog.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cmath>

namespace {

// Time limit in milliseconds for the key check, the calculation and the confirmation; the release
// of a refused purchase waits twice as long. It belongs to the file and not to one window, so a
// change holds for all of them.
int s_stebbyTimeoutMs = 10000;
// When set, showCopyableMessage hands its texts to this function and opens no box.
BillPayDialog::MessageRun s_stebbyMessageRun;

QString stebbyTitle()
{
    return QCoreApplication::translate("BillPayDialog", "Ebaõnnestus");
}

QString stebbyTimeoutText()
{
    return QCoreApplication::translate("BillPayDialog", "Stebby serveriga ühendus katkes (Timeout)");
}

QString stebbyQueryFailedText()
{
    return QCoreApplication::translate("BillPayDialog", "Stebby päring ebaõnnestus");
}

// An answer's data or parameter as a JSON object: a map, or JSON text.
QJsonObject stebbyJsonObject(const QVariant &value)
{
    // Text that does not parse, or is not a JSON object, gives an empty object. Looking up a key
    // in it then reads as an empty string or as 0, so the callers need no check of their own.
    if (value.type() == QVariant::String || value.type() == QVariant::ByteArray)
        return QJsonDocument::fromJson(value.toByteArray()).object();
    return QJsonObject::fromVariantMap(value.toMap());
}

// Takes an amount or id sent either as a JSON number or as text: 12.5 and "12.5" both give 12.5. A
// missing or unreadable value gives 0, which onStebbyCalculated treats as nothing available.
double stebbyNumber(const QJsonValue &value)
{
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

} // namespace

void BillPayDialog::setStebbyTimeout(int ms)
{
    // Zero or a negative value brings back the 10 seconds the file starts with.
    s_stebbyTimeoutMs = ms > 0 ? ms : 10000;
}

void BillPayDialog::setMessageRun(const MessageRun &run)
{
    s_stebbyMessageRun = run;
}

QString BillPayDialog::errorStyle()
{
    return QStringLiteral("background-color: #f8d7da; color: #721c24; padding: 12px; border: 1px solid #f5c6cb; "
                          "border-radius: 5px; font-weight: bold; font-size: 14px;");
}

QString BillPayDialog::successStyle()
{
    return QStringLiteral("background-color: #d4edda; color: #155724; padding: 12px; border: 1px solid #c3e6cb; "
                          "border-radius: 5px; font-weight: bold; font-size: 14px;");
}

bool BillPayDialog::stebbyKeySet() const
{
    // The flag is kept per clinic, its id being part of the key, and false is passed as the
    // fallback.
    return Socket::value(QStringLiteral("HP/%1/isStebbyApiKeySet").arg(Socket::clinic().id()).toLatin1(), Data::FirmLevel,
                         false)
        .toBool();
}

bool BillPayDialog::stebbyConfirms() const
{
    return ui->methodSportID->isChecked() && stebbyKeySet();
}

// Brings the check button and both save buttons in line with the chosen method and the first
// part's amount. Without a key the check button is hidden; with a key but another method it stays
// visible and greyed.
void BillPayDialog::updateStebbyState()
{
    const bool keySet = stebbyKeySet();
    const bool sport = ui->methodSportID->isChecked();
    ui->checkStebby_tb->setEnabled(keySet && sport);
    ui->checkStebby_tb->setVisible(keySet);
    // A sport payment can be saved only with an amount above zero, whether or not the clinic has a
    // key; other methods are not held back here.
    const bool enabled = !sport || toCents(ui->patientAmount->text()) > 0;
    ui->btnSave->setEnabled(enabled);
    ui->btnSaveEmail->setEnabled(enabled);
}

// The box stays open until the answer's handler closes and deletes it, so every path that follows
// must do both.
QProgressDialog *BillPayDialog::showWaitBox(const QString &label, const QString &cancelText)
{
    QProgressDialog *box = Activation::showWaitBox(this, label, cancelText);
    box->setObjectName(QStringLiteral("billPayWaitBox"));
    return box;
}

void BillPayDialog::showCopyableMessage(QWidget *parent, int icon, const QString &title, const QString &text,
                                        const QString &informative)
{
    // The icon is not passed on, and no copying takes place on this path.
    if (s_stebbyMessageRun)
        return s_stebbyMessageRun(parent, title, text, informative);
    QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::Ok, parent);
    box.setInformativeText(informative);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton *copy = box.addButton(tr("Kopeeri sõnum"), QMessageBox::ActionRole);
    // The copy button leaves the box open: it is shown again until OK.
    while (true) {
        box.exec();
        if (box.clickedButton() != copy)
            break;
        // Only the informative text, the error's detail, is copied; the title and main text are
        // not.
        QApplication::clipboard()->setText(informative);
        showNotice(parent, tr("Sõnum kopeeritud lõikelauale"), 2000, successStyle());
    }
}

// Shows a short message that does not block: the label is a window of its own and deletes itself
// after ms milliseconds.
void BillPayDialog::showNotice(QWidget *parent, const QString &text, int ms, const QString &styleSheet)
{
    auto *notice = new QLabel(text, parent);
    notice->setObjectName(QStringLiteral("billPayNotice"));
    notice->setProperty("duration", ms);
    notice->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    notice->setStyleSheet(styleSheet);
    // The size must be settled before the move below, which takes half the label's width and
    // height to centre it.
    notice->adjustSize();
    if (parent) {
        // A tooltip window is placed in screen coordinates, so the parent's corner is mapped to
        // them first.
        const QRect area(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        notice->move(area.center() - QPoint(notice->width() / 2, notice->height() / 2));
    }
    notice->show();
    // The label is also the timer's context: if its parent deletes it earlier, the call is
    // dropped.
    QTimer::singleShot(ms, notice, &QObject::deleteLater);
}

QVariantList BillPayDialog::getBillsListForStebby()
{
    // Sums the units per service code over all selected bills, so a code found on two bills is
    // sent once. Each row is cut to whole units before adding: rows of 2.7 and 1 give 3.
    QMap<QString, int> units;
    for (const QModelIndex &index : ui->unpaidView->selectionModel()->selectedRows(0)) {
        // Only the rows count here; a bill that does not come adds nothing.
        const Data::Bill bill = BillChanges::fetch(m_bills->index(index.row(), 0).data().toUInt(), 5000);
        for (const Data::BillRow &row : bill.rows())
            units[QString::fromLatin1(row.serviceCode())] += int(std::trunc(row.amount()));
    }
    QVariantList list;
    for (auto it = units.cbegin(); it != units.cend(); ++it)
        list << QVariantMap{{QStringLiteral("code"), it.key()}, {QStringLiteral("amount"), it.value()}};
    return list;
}

void BillPayDialog::on_checkStebby_tb_clicked()
{
    // The check starts from a single part, because onStebbyCalculated decides anew whether a
    // second one is needed.
    ui->boxSecond->setChecked(false);
    ui->patientAmount_2->clear();
    Socket *socket = Socket::instance();
    if (!socket) {
        showCopyableMessage(this, QMessageBox::Warning, stebbyTitle(), tr("Ei saanud ühendust serveriga."),
                            tr("Probleem programmi sisene!(Unknown issue)"));
        return;
    }
    // First of two requests: the key is checked here, and onStebbyKeyChecked sends the calculation
    // under the same wait box.
    Data::Request request(Data::StebbyApiSetup, QString());
    request.setParameter(QStringLiteral("clinicId"), uint(Socket::clinic().id()));
    QProgressDialog *wait = showWaitBox(tr("Kontrollime API võtit..."), QString());
    sendToStebby(*socket, request, [this, wait](const Data::Response &answer) { onStebbyKeyChecked(answer, wait); });
}

// The answer, or an empty one when none came in time; nothing once the window is gone.
void BillPayDialog::sendToStebby(Socket &socket, const Data::Request &request,
                                 const std::function<void(const Data::Response &)> &done)
{
    // Exactly one of the two branches calls done, so the handler also runs after a timeout and can
    // close its wait box.
    socket.send(request, s_stebbyTimeoutMs)
        .then(this, done)
        .onCanceled(this, [done] { done(Data::Response()); });
}

void BillPayDialog::stebbyFailed(const QString &title, const QString &error)
{
    // An empty error is shown as a timeout, and the caller's title gives way to the general text.
    // Otherwise the title is the main text and the error the part that can be copied.
    if (error.isEmpty())
        showCopyableMessage(this, QMessageBox::Warning, stebbyTitle(), stebbyQueryFailedText(), stebbyTimeoutText());
    else
        showCopyableMessage(this, QMessageBox::Warning, stebbyTitle(), title, error);
}

void BillPayDialog::onStebbyKeyChecked(const Data::Response &answer, QProgressDialog *wait)
{
    Socket *socket = Socket::instance();
    // On success the wait box stays open, gets a new label and passes to onStebbyCalculated, which
    // closes it. The socket is looked up again because the answer comes later than the click.
    if (answer.status() == Data::StatusSuccess && socket) {
        Data::Request request(Data::StebbyPurchaseCalculation, QString());
        // The bills are read from the selection now, when the key's answer has come, not at the
        // click.
        request.setParameter(QStringLiteral("billsData"), getBillsListForStebby());
        request.setParameter(QStringLiteral("patientId"), QString::fromLatin1(m_appoint.appPat().patientCode()));
        wait->setLabelText(tr("Kalkuleerime maksumuse summa..."));
        sendToStebby(*socket, request, [this, wait](const Data::Response &calculated) { onStebbyCalculated(calculated, wait); });
        return;
    }
    wait->close();
    wait->deleteLater();
    stebbyFailed(tr("Stebby API võtme kontrollimine ebaõnnestus..."),
                 stebbyJsonObject(answer.data()).value(QStringLiteral("errorMsg")).toString());
}

void BillPayDialog::onStebbyCalculated(const Data::Response &answer, QProgressDialog *wait)
{
    const QJsonObject data = stebbyJsonObject(answer.parameter(QStringLiteral("data")));
    // Closed before the branches below, so that no notice or question appears together with it.
    wait->close();
    wait->deleteLater();
    if (answer.status() != Data::StatusSuccess) {
        stebbyFailed(tr("Stebby kalkulatsioon ebaõnnestus"), answer.parameter(QStringLiteral("errorMsg")).toString());
        return;
    }
    // In whole cents, so that a rest of one cent goes to the second part whatever the sum.
    const qint64 available = Money::toCents(stebbyNumber(data.value(QStringLiteral("totalAvailable"))));
    const qint64 toPay = toCents(ui->amountToPay1->text());
    const qint64 rest = toPay - available;
    const int reference = int(stebbyNumber(data.value(QStringLiteral("purchaseReferenceId"))));
    // Nothing can be covered, so the amounts and the stored reference stay as they are. The
    // reported difference only picks the text: above 0.001 the balance is named as the reason,
    // otherwise the services.
    if (available <= 0) {
        const double difference = stebbyNumber(data.value(QStringLiteral("totalDifference")));
        showNotice(this,
                   difference > 0.001 ? tr("Stebby saldo on 0.00 €, ei saa katta ühtegi teenust")
                                      : tr("Stebby ei kompenseeri ühtegi valitud teenust antud listist"),
                   4000, errorStyle());
        return;
    }
    // More than the bill needs is taken only after a yes: with 60 euros available and 50 to pay,
    // the first part becomes 60. After a no, neither the amounts nor the reference change.
    if (available > toPay) {
        if (askStebbyPrepayment(available, toPay,
                                tr("Kui soovite jätkata saab võtta Stebby kogu summast ja kanda ülejäägid patsiendi "
                                   "ettemaksuks\n\n"))) {
            m_stebbyReference = reference;
            // The box first: leaving two parts recomputes the amounts.
            ui->boxSecond->setChecked(false);
            ui->patientAmount->setText(Money::text(available));
        } else {
            showNotice(this, tr("Stebby makse tühistatud"), 4000, errorStyle());
        }
        return;
    }
    // The second part takes the rest; its box is set first, as choosing it recomputes the amounts.
    ui->boxSecond->setChecked(rest > 0);
    // With 50 euros to pay and 30 available, the first part gets 30 and splitPayment deals with
    // the remaining 20. When the two are equal the rest is 0 and one part is enough.
    ui->patientAmount->setText(Money::text(available));
    if (rest > 0)
        splitPayment();
    // Kept for confirmStebbyPurchase, which names the purchase by this number when the payment is
    // saved.
    m_stebbyReference = reference;
}

bool BillPayDialog::askStebbyPrepayment(qint64 available, qint64 toPay, const QString &note)
{
    const QString text = tr("Stebby teenuse hind (%1 eurot) on suurem kui arve summa (%2 eurot).\n\n")
                             .arg(Money::text(available), Money::text(toPay))
        + note + tr("\n\nKas soovite jätkata?");
    // Any answer but Yes counts as a refusal.
    return Questions::ask(this, tr("Stebby ettemakse"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void BillPayDialog::confirmStebbyPurchase(bool sendEmail, int copies)
{
    Socket *socket = Socket::instance();
    if (!socket) {
        // The save ends here, so a card charge already made for the second part is reversed before
        // the message is shown.
        takeBackCardPart();
        showCopyableMessage(this, QMessageBox::Warning, stebbyTitle(), tr("Ei saanud ühendust serveriga."),
                            tr("Probleem programmi sisene!(Unknown issue)"));
        m_saving = false;
        return;
    }
    QProgressDialog *wait = showWaitBox(tr("Kinnitan Stebby makset..."), QString());
    Data::Request request(Data::StebbyPurchaseConfirmation, QString());
    request.setParameter(QStringLiteral("purchaseReferenceId"), m_stebbyReference);
    // m_saving stays set while the answer is awaited; onStebbyConfirmed clears it on both of its
    // paths.
    sendToStebby(*socket, request, [this, wait, sendEmail, copies](const Data::Response &answer) {
        wait->close();
        wait->deleteLater();
        onStebbyConfirmed(answer, sendEmail, copies);
    });
}

void BillPayDialog::onStebbyConfirmed(const Data::Response &answer, bool sendEmail, int copies)
{
    // The ids are this answer's only: a save reaches here with no confirmed purchase pending, so
    // whatever an earlier refused confirmation named must not be written on the bill.
    const QJsonObject data = stebbyJsonObject(answer.parameter(QStringLiteral("data")));
    m_stebbyPurchaseIds.clear();
    for (const QJsonValue &purchase : data.value(QStringLiteral("purchases")).toArray())
        m_stebbyPurchaseIds << QString::number(int(stebbyNumber(purchase.toObject().value(QStringLiteral("id")))));
    if (answer.status() == Data::StatusSuccess) {
        // No purchase is pending any more; its ids are already collected above, before payBills
        // runs.
        m_stebbyReference = -1;
        payBills(sendEmail, copies);
        m_saving = false;
        return;
    }
    // The calculated purchase is given back; the card part charged for this save is taken back
    // too, so that nothing is paid of a payment that is not stored.
    if (Socket *socket = Socket::instance()) {
        Data::Request release(Data::StebbyPurchase, QString());
        release.setParameter(QStringLiteral("purchaseReferenceId"), m_stebbyReference);
        // The result is not waited for: the failure is reported whether or not the release
        // succeeds.
        socket->send(release, 2 * s_stebbyTimeoutMs);
    }
    takeBackCardPart();
    m_saving = false;
    stebbyFailed(tr("Stebby makse ebaõnnestus..."), stebbyJsonObject(answer.data()).value(QStringLiteral("errorMsg")).toString());
}

// The second part's card charge of a save whose benefit was not confirmed: reversed at the
// terminal; when that fails it stays in the window (its receipt number) for the next try.
void BillPayDialog::takeBackCardPart()
{
    // No card data means that no charge is held for the second part, so there is nothing to
    // reverse.
    if (m_pending2.cardData().isEmpty())
        return;
    const QString stan = m_pending2.transactionData().value(QStringLiteral("Stan"));
    // The window takes no input while the terminal is in use. The inner block destroys the
    // terminal dialog before the window is enabled again.
    setEnabled(false);
    bool reversed = false;
    {
        TerminalDialog terminal(this);
        // A terminal that is not ready counts as a failed reversal, and reverse is then not
        // called.
        reversed = terminal.m_ready && reverse(terminal, stan);
    }
    setEnabled(true);
    if (reversed) {
        // The charge is forgotten only once it is reversed. After a failure m_pending2 and the
        // receipt number stay, as they are the record of money already taken.
        m_pending2 = Data::Transaction();
        ui->methodCardText2->clear();
        Notifier::warning(this, BillPay::title(), tr("Stebby makse jäi kinnitamata, teise osa kaardimakse tühistati terminalis."));
    } else {
        Notifier::warning(this, BillPay::title(),
                          tr("Stebby makse jäi kinnitamata ja teise osa kaardimakset ei õnnestunud terminalis "
                             "tühistada. Kviitungi number jääb aknasse: uus katse ei võta kaardilt uuesti raha."));
    }
}
