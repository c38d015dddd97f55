/*
 * Talks to a card terminal over HTTP in XML documents while a progress window is shown. Requests
 * leave through post(), which tags the reply with a kind; answers arrive in finished(), which
 * folds them into m_state and copies that to the public fields. Status and parameter requests wait
 * in a local loop, while a payment or reversal is watched by a timer until finish() closes the
 * window. The amount or STAN is set before the start, exec() follows it, and the outcome is read
 * after exec() returns.
 */
#include "client/src/payments/terminaldialog.h"

#include "client/lib/future/localwait.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/core/cardmask.h"
#include "data/records/setting.h"

#include "ui_terminaldialog.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

namespace {

// Shared by every dialog in the process. One tick is one step of the progress bar, so 1000 makes
// the Terminal/Timeout setting count in seconds.
int s_tickMs = 1000;
int s_syncWaitMs = 10000;
int s_finalWaitMs = 120000;

// The fallback stands in only for a missing key. A key stored empty comes back empty, and port()
// and moveOldSettings() depend on that difference.
QString text(QSettings &settings, const char *key, const QString &fallback = QString())
{
    return settings.value(QLatin1String(key), fallback).toString();
}

bool printReceipt()
{
    return SettingsSystem().value(QStringLiteral("Terminal/Check"), false).toBool();
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

TerminalDialog::TerminalDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TerminalDialog>())
    , m_network(new QNetworkAccessManager(this))
{
    ui->setupUi(this);
    // The form's size is where the window starts; its rows (the stop button's frame among them,
    // in the program's style and fonts) get what they need, whatever the window manager adds.
    resize(size().expandedTo(sizeHint()));
    moveOldSettings();
    SettingsSystem settings;
    m_log = settings.value(QStringLiteral("Terminal/Log"), false).toBool();
    const int timeout = settings.value(QStringLiteral("Terminal/Timeout"), 120).toInt();
    // Zero, a negative number or unreadable text becomes 120; a maximum of 0 would start the
    // cancel on the first tick.
    ui->progressBar->setMaximum(timeout > 0 ? timeout : 120);
    connect(m_network, &QNetworkAccessManager::finished, this, &TerminalDialog::finished);
    // Needs the connection above and m_log: the call runs a local loop in which finished() has to
    // take the answer.
    getTerminalStatus();
}

TerminalDialog::~TerminalDialog() = default;

void TerminalDialog::setTimings(int tickMs, int syncWaitMs, int finalWaitMs)
{
    s_tickMs = tickMs;
    s_syncWaitMs = syncWaitMs;
    s_finalWaitMs = finalWaitMs;
}

QString TerminalDialog::address()
{
    SettingsSystem machine;
    const QString ip = text(machine, "Terminal/IP");
    // A value of dots alone, such as "...", counts as no address and lets the user's file answer.
    if (!QString(ip).remove(QLatin1Char('.')).isEmpty())
        return ip;
    Settings user;
    return text(user, "Terminal/IP");
}

QString TerminalDialog::port()
{
    SettingsSystem machine;
    // A machine's file without the key gives 4445 at once. The user's file is asked only when the
    // key is there but empty.
    const QString value = text(machine, "Terminal/port", QStringLiteral("4445"));
    if (!value.isEmpty())
        return value;
    Settings user;
    return text(user, "Terminal/port", QStringLiteral("4445"));
}

bool TerminalDialog::enabled()
{
    return Socket::value("Modules/terminalIngenico", Data::FirmLevel, false).toBool()
        && !address().remove(QLatin1Char('.')).isEmpty();
}

// Older clients kept the terminal in the user's file. Only a port stored empty on the machine says
// that it has not been moved yet (a missing one reads as "4445"), and only a user's file with a
// port has something to move. The keys move to the machine's file only when it can be written, and
// leave the user's file only once the copy reads back; otherwise the user's file stays the place
// both this dialog and the settings page read.
bool TerminalDialog::moveOldSettings()
{
    SettingsSystem machine;
    Settings user;
    if (!text(machine, "Terminal/port", QStringLiteral("4445")).isEmpty()
        || text(user, "Terminal/port", QStringLiteral("4445")).isEmpty() || !machine.isWritable())
        return false;
    const QString userIp = text(user, "Terminal/IP");
    const QVariantMap values = {
        {QStringLiteral("Terminal/IP"), userIp},
        {QStringLiteral("Terminal/port"), text(user, "Terminal/port", QStringLiteral("4445"))},
        {QStringLiteral("Terminal/Check"), user.value(QStringLiteral("Terminal/Check"), false).toBool()},
        {QStringLiteral("Terminal/Log"), user.value(QStringLiteral("Terminal/Log"), false).toBool()},
        {QStringLiteral("Terminal/Timeout"), user.value(QStringLiteral("Terminal/Timeout"), 120).toInt()},
    };
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        machine.setValue(it.key(), it.value());
    // Writes the file now, so that status() reports on these values and not on a write still
    // pending.
    machine.sync();
    if (machine.status() != QSettings::NoError)
        return false;
    SettingsSystem reread;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Compared as strings because a settings file may give back text: a stored 120 can return
        // as "120" and true as "true".
        if (reread.value(it.key()).toString() != it.value().toString())
            return false;
    }
    user.remove(QStringLiteral("Terminal"));
    return true;
}

void TerminalDialog::setAmount(double euros)
{
    m_amount = euros;
}

void TerminalDialog::setTransactionSTAN(const QString &stan)
{
    m_stan = stan;
}

// Sends one document and returns its reply, or null when nothing was sent. The kind set on the
// reply is how finished() tells "sync", "run" and "cancel" apart.
QNetworkReply *TerminalDialog::post(const QByteArray &document, const char *kind)
{
    const QString host = address();
    const QString portText = port();
    // Only an address or a host name and a real port go into the URL: the settings file is
    // outside input.
    if (!PosXml::validHost(host) || !PosXml::validPort(portText) || document.isEmpty()) {
        if (m_state.notReadyText.isEmpty() && !m_state.ready)
            m_state.notReadyText = tr("Kaardimakse terminali aadress on vigane: %1:%2").arg(host, portText);
        m_notReadyText = m_state.notReadyText;
        return nullptr;
    }
    const QUrl url(QStringLiteral("http://%1:%2/").arg(host).arg(portText.trimmed().toInt()));
    // Documents and answers pass through CardMask::forLog() before they are logged; any new log
    // line has to do the same.
    if (m_log)
        qDebug() << "TERMINAL" << url.toString() << CardMask::forLog(document);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
    QNetworkReply *reply = m_network->post(request, document);
    reply->setProperty("kind", QByteArray(kind));
    return reply;
}

// Blocks the caller while events still run, until the terminal is ready, a reason is known, the
// reply ends or s_syncWaitMs passes. Running out of time does not abort the request: a late answer
// still reaches finished().
void TerminalDialog::waitForAnswer(QNetworkReply *reply)
{
    QElapsedTimer clock;
    clock.start();
    if (m_state.ready || !reply)
        return;
    // finished() schedules the reply for deletion, so it can vanish while the loop runs; the
    // guarded pointer then turns null.
    QPointer<QNetworkReply> answer(reply);
    while (m_state.notReadyText.isEmpty() && !m_state.ready) {
        if (!answer || answer->isFinished())
            return;
        const qint64 left = s_syncWaitMs - clock.elapsed();
        if (left <= 0) {
            qDebug() << "TERMINAL getTerminalStatus expired";
            return;
        }
        // Slices of at most 200 ms let the loop look at m_state again without a signal. With 50 ms
        // left, the last slice is 50.
        LocalWait wait(this);
        connect(answer.data(), &QNetworkReply::finished, &wait, &LocalWait::quit, Qt::QueuedConnection);
        // The window closed under its own wait: nothing of it may be touched any more.
        if (wait.exec(int(qMin<qint64>(200, left))) == LocalWait::ContextGone)
            return;
    }
}

void TerminalDialog::getTerminalStatus()
{
    waitForAnswer(post(PosXml::statusRequest(), "sync"));
}

void TerminalDialog::getTerminalParams()
{
    // An earlier request may have left m_closed set, which would make exec() return at once.
    m_closed = false;
    waitForAnswer(post(PosXml::parametersRequest(), "sync"));
}

void TerminalDialog::setXMLECRName()
{
    m_closed = false;
    waitForAnswer(post(PosXml::setNameRequest(), "sync"));
}

// Clears what the previous run left but keeps the ready flag and its text. It has to come before
// post(): a request that cannot be sent marks the run as done, and a later reset would wipe that
// out.
void TerminalDialog::start(Kind kind, const QString &status)
{
    m_kind = kind;
    m_state.done = false;
    m_state.transaction = Data::Transaction();
    m_done = false;
    m_transaction = Data::Transaction();
    m_cancelSent = false;
    m_neverSent = false;
    m_closed = false;
    ui->progressBar->setValue(0);
    ui->labelStatus->setText(status);
    ui->stopTransaction->setEnabled(true);
    if (m_timer)
        killTimer(m_timer);
    m_timer = startTimer(s_tickMs);
}

// Runs from startTransaction() and again from finished() when the answer calls for a repeat. The
// progress bar is not reset for a repeat, so one time-out covers the whole payment.
void TerminalDialog::sendPayment()
{
    m_running = post(PosXml::transactionRequest(m_cents, printReceipt()), "run");
    if (!m_running) {
        // Marks the -1 as a request that never left, which outcome() reads as Declined and not
        // Unknown. The next timer tick sees done and closes the window.
        m_neverSent = true;
        m_state.transaction.setReturnCode("-1");
        m_state.transaction.setReturnText(m_state.notReadyText);
        m_state.done = true;
    }
}

void TerminalDialog::startTransaction()
{
    start(Paying, tr("Sisesta kaart"));
    // Fixed once per run: a repeat sends the same sum, and outcome() compares the answer with it.
    m_cents = PosXml::cents(m_amount);
    sendPayment();
}

void TerminalDialog::startReverseTransaction()
{
    start(Reversing, tr("Järgi terminali juhiseid"));
    m_running = post(PosXml::reverseRequest(m_stan, printReceipt()), "run");
    if (!m_running) {
        m_neverSent = true;
        m_state.transaction.setReturnCode("-1");
        m_state.transaction.setReturnText(PosXml::validStan(m_stan) ? m_state.notReadyText
                                                                     : tr("Tehingu number on vigane."));
        m_state.done = true;
    }
}

void TerminalDialog::finished(QNetworkReply *reply)
{
    // The reply stays usable until control is back in the event loop. Once it is deleted,
    // m_running turns null by itself.
    reply->deleteLater();
    const QByteArray kind = reply->property("kind").toByteArray();
    const QByteArray body = reply->readAll();
    if (kind == "cancel") {
        // How the payment ended is told by the payment's own answer.
        if (m_log)
            qDebug() << "TERMINAL RESP:" << CardMask::forLog(body);
        return;
    }
    // An answer to a run that has since been replaced must not decide the current one.
    if (kind == "run" && reply != m_running)
        return;
    if (m_kind == Idle && kind == "run")
        return;
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "TERMINAL RESP ERROR" << reply->error() << reply->errorString();
        // A refused connection means that the document was not delivered. After other network
        // errors it may have been, so a -1 then reads as Unknown.
        if (kind == "run" && reply->error() == QNetworkReply::ConnectionRefusedError)
            m_neverSent = true;
        m_state.done = true;
        m_state.transaction.setReturnCode("-1");
        m_state.transaction.setReturnText(reply->errorString());
    }
    if (m_log)
        qDebug() << "TERMINAL RESP:" << CardMask::forLog(body);
    const PosXml::Next next = PosXml::apply(body, m_state);
    // Copied before the window can close below, because the caller reads the public fields once
    // exec() has returned.
    m_transaction = m_state.transaction;
    m_done = m_state.done;
    m_ready = m_state.ready;
    m_notReadyText = m_state.notReadyText;
    if (next == PosXml::Next::Close) {
        m_closed = true;
        done(QDialog::Rejected);
    } else if (next == PosXml::Next::Resend && m_kind == Paying && !m_cancelSent) {
        ui->labelStatus->setText(tr("Sisesta PIN"));
        sendPayment();
    } else if (m_cancelSent && m_state.done) {
        finish();
    }
}

void TerminalDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QDialog::timerEvent(event);
    ui->progressBar->setValue(qMin(ui->progressBar->value() + 1, ui->progressBar->maximum()));
    if (m_cancelSent) {
        if (m_state.done)
            return finish();
        // The terminal gets the whole wait from the cancel on: a card it is still charging when the
        // window's own time runs out is told by its answer, not left unknown.
        if (m_cancelled.elapsed() >= s_finalWaitMs) {
            // Here m_state.done stays false, and unless m_neverSent is set, outcome() reports this
            // -1 as Unknown.
            m_state.transaction.setReturnCode("-1");
            m_state.transaction.setReturnText(tr("Terminal ühenduse sessioon aegus, palun proovige uuesti!"));
            m_transaction = m_state.transaction;
            finish();
        }
        return;
    }
    if (m_state.done) {
        if (m_state.transaction.returnCode() != "0")
            qDebug() << "TERMINAL timer error:" << boolText(m_state.done) << m_state.transaction.returnCode()
                     << m_state.transaction.returnText() << boolText(m_state.ready) << m_state.notReadyText;
        return finish();
    }
    // With a maximum of 120 and a tick of 1000 ms, the 120th tick gets past this line, two minutes
    // after start().
    if (ui->progressBar->value() < ui->progressBar->maximum())
        return;
    qDebug() << "TERMINAL timer timeOut error:" << boolText(m_state.done);
    beginCancel();
}

// Serves the stop button, a closed window and the time-out. With no request under way it closes
// the window; otherwise it sends the cancel and leaves the closing to finished() or timerEvent().
void TerminalDialog::beginCancel()
{
    if (m_kind == Idle || m_state.done || !m_running) {
        finish();
        return;
    }
    // A second call must not restart m_cancelled, which would stretch the final wait.
    if (m_cancelSent)
        return;
    m_cancelSent = true;
    m_cancelled.start();
    ui->labelStatus->setText(tr("Ootan terminali vastust..."));
    ui->stopTransaction->setEnabled(false);
    post(PosXml::cancelRequest(), "cancel");
}

void TerminalDialog::on_stopTransaction_clicked()
{
    if (m_log)
        qDebug() << "TERMINAL: User stopped transaction";
    beginCancel();
}

void TerminalDialog::reject()
{
    // Closing the window while the terminal works is a stop: the answer still decides.
    if (m_kind != Idle && !m_state.done && !m_closed && m_running) {
        beginCancel();
        return;
    }
    m_closed = true;
    QDialog::reject();
}

// Stops the timer first, so that no later tick ends the same run again, then publishes the state
// for the caller.
void TerminalDialog::finish()
{
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    m_transaction = m_state.transaction;
    m_done = m_state.done;
    m_closed = true;
    done(QDialog::Rejected);
}

int TerminalDialog::exec()
{
    // A run can end before exec() is called; opening the window then would wait for a close that
    // has already happened.
    if (m_closed)
        return QDialog::Rejected;
    QDialog::exec();
    return QDialog::Rejected;
}

// Judges payments only: a reversal gives NotRun, and its result is read from m_transaction.
TerminalDialog::Outcome TerminalDialog::outcome() const
{
    if (m_kind != Paying)
        return NotRun;
    const Data::Transaction &t = m_state.transaction;
    const QByteArray code = t.returnCode();
    if (code == "0") {
        const Data::StringMap data = t.transactionData();
        // Whole cents are the protocol's unit: padding with zeros or blanks is the same sum.
        bool number = false;
        // With m_cents at 1250, an Amount of "000000001250" reads as 1250 and matches. A missing
        // or unreadable amount leaves number false and ends as WrongAmount.
        const qint64 answered = data.value(QStringLiteral("Amount")).trimmed().toLongLong(&number);
        const bool sameAmount = number && answered == m_cents;
        const bool sameCurrency = data.value(QStringLiteral("CurrencyName")) == QLatin1String("EUR");
        return sameAmount && sameCurrency ? Approved : WrongAmount;
    }
    if (code.isEmpty() || (code == "-1" && !m_neverSent))
        return Unknown;
    return Declined;
}
