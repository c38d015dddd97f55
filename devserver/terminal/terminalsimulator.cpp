/*
 * Turns HTTP requests into PosXML answers and keeps a ledger of what was charged and reversed.
 * Bytes from a socket gather in readFrom() until a request is whole; handle() then checks its form
 * and answers it, or passes it to payment() or cancel(). Payments left open wait in m_held or
 * m_late until a cancel request releases them. The mutex guards the settings and records other
 * threads may touch, while m_buffers, m_held and m_late are used without it and so must stay on
 * the simulator's own thread.
 */
#include "devserver/terminal/terminalsimulator.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Requests must have one space between the XML declaration and the root element; the answers built
// by answer() have none. The dots and question marks are escaped because this text goes into a
// regular expression.
const QString Head = QStringLiteral("^<\\?xml version=\"1\\.0\" encoding=\"UTF-8\" \\?> <PosXML version=\"7\\.1\\.0\">");
const QString Tail = QStringLiteral("</PosXML>$");

// The inner text is a pattern too, so callers escape its special characters and may capture
// values, as the payment's amount and the reversal's STAN are. The anchors in Head and Tail refuse
// a document with anything before or after the expected one.
QRegularExpression document(const QString &inner)
{
    return QRegularExpression(Head + inner + Tail);
}

QByteArray answer(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PosXML version=\"7.1.0\">" + inner + "</PosXML>";
}

QByteArray transactionResponse(const QByteArray &code)
{
    return answer("<TransactionResponse><ReturnCode>" + code + "</ReturnCode></TransactionResponse>");
}

} // namespace

TerminalSimulator::TerminalSimulator(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting sockets, so the queue is emptied
        // here.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The buffers are keyed by the socket's address, which a later socket may get again.
            // Removing the entry on destruction keeps that one from starting with another
            // connection's leftover bytes.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        }
    });
}

TerminalSimulator::~TerminalSimulator() = default;

bool TerminalSimulator::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 TerminalSimulator::port() const
{
    return m_server->serverPort();
}

// Scripts are used up in the order they were queued, one for each well-formed payment, except that
// the request repeated after a PIN prompt takes none.
void TerminalSimulator::queue(Script script, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    m_scripts << qMakePair(script, delayMs);
}

void TerminalSimulator::setNotReady(const QString &code)
{
    QMutexLocker lock(&m_mutex);
    m_notReady = code;
}

void TerminalSimulator::setSilentStatus(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_silentStatus = silent;
}

void TerminalSimulator::setRefuseReversals(bool refuse)
{
    QMutexLocker lock(&m_mutex);
    m_refuseReversals = refuse;
}

void TerminalSimulator::setDefaultDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_defaultDelay = ms;
}

void TerminalSimulator::setAmountText(const QByteArray &text)
{
    QMutexLocker lock(&m_mutex);
    m_amountText = text;
}

QStringList TerminalSimulator::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

int TerminalSimulator::rejected() const
{
    QMutexLocker lock(&m_mutex);
    return m_rejected;
}

// Reversed payments stay in this list, as a reversal adds to m_reversed and leaves m_approved
// alone. The STANs come from a hash, so their order means nothing.
QStringList TerminalSimulator::approvedStans() const
{
    QMutexLocker lock(&m_mutex);
    return m_approved.keys();
}

QStringList TerminalSimulator::reversedStans() const
{
    QMutexLocker lock(&m_mutex);
    return m_reversed;
}

// An approval of 500 and one of 700 give both amounts; once the first is reversed, only 700 is
// left. The order is the hash's, not that of the payments.
QList<qint64> TerminalSimulator::charged() const
{
    QMutexLocker lock(&m_mutex);
    QList<qint64> amounts;
    for (auto it = m_approved.cbegin(); it != m_approved.cend(); ++it) {
        if (!m_reversed.contains(it.key()))
            amounts << it.value();
    }
    return amounts;
}

// TCP may deliver a request in pieces, so the bytes are kept for each socket and every early
// return leaves them there for the next readyRead.
void TerminalSimulator::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray head = buffer.left(end);
    // The m flag lets the anchors match at each header line, and the trailing \s* takes the
    // carriage return before the line feed. Header names match in any case.
    static const QRegularExpression lengthHeader(QStringLiteral("(?im)^content-length:\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch length = lengthHeader.match(QString::fromLatin1(head));
    // A request without the header counts as having an empty body.
    const int size = length.hasMatch() ? length.captured(1).toInt() : 0;
    // The 4 is the blank line's \r\n\r\n. With the head ending at 120 and a length of 200, nothing
    // is handled before 324 bytes have arrived.
    if (buffer.size() < end + 4 + size)
        return;
    const QByteArray body = buffer.mid(end + 4, size);
    // The request is taken out before it is handled, so bytes that follow it stay as the start of
    // the next one.
    buffer.remove(0, end + 4 + size);
    handle(socket, head, body);
}

void TerminalSimulator::handle(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    static const QRegularExpression rootChild(QStringLiteral("<PosXML version=\"7.1.0\"><([A-Za-z]+)>"));
    // Without a match the kind is an empty string: it is still recorded as received, fits none of
    // the branches below and ends in the refusal at the bottom.
    const QString kind = rootChild.match(text).captured(1);
    {
        QMutexLocker lock(&m_mutex);
        m_received << kind;
    }
    // The value must be text/xml alone; a charset after it makes the request a refused one.
    static const QRegularExpression contentType(QStringLiteral("(?im)^content-type:\\s*text/xml\\s*$"));
    const bool goodHead = head.startsWith("POST / HTTP/1.1\r\n") && contentType.match(QString::fromLatin1(head)).hasMatch();
    // Takes the mutex itself, and a QMutex can't be locked twice by one thread. The branches below
    // therefore check the document before they lock.
    auto refuse = [&] {
        {
            QMutexLocker lock(&m_mutex);
            ++m_rejected;
        }
        reply(socket, answer("<Error>32773</Error>"));
    };
    if (!goodHead)
        return refuse();
    if (kind == QLatin1String("GetTerminalStatusRequest")) {
        if (!document(QStringLiteral("<GetTerminalStatusRequest></GetTerminalStatusRequest>")).match(text).hasMatch())
            return refuse();
        QMutexLocker lock(&m_mutex);
        // The request has been recorded by now but gets no answer, and the connection stays open,
        // so the client runs into its own timeout.
        if (m_silentStatus)
            return;
        const QByteArray inner = m_notReady.isEmpty()
            ? QByteArray("<ReturnCode>0</ReturnCode>")
            : "<NotReadyForTransaction>" + m_notReady.toUtf8() + "</NotReadyForTransaction>";
        // The inner text is complete, so the lock can go before the socket is written to.
        lock.unlock();
        return reply(socket, answer("<GetTerminalStatusResponse>" + inner + "</GetTerminalStatusResponse>"));
    }
    if (kind == QLatin1String("GetParametersRequest")) {
        if (!document(QStringLiteral("<GetParametersRequest></GetParametersRequest>")).match(text).hasMatch())
            return refuse();
        return reply(socket, answer("<GetParametersResponse><XMLECRName>Zuvelo v2.0</XMLECRName></GetParametersResponse>"));
    }
    if (kind == QLatin1String("SetParametersRequest")) {
        if (!document(QStringLiteral("<SetParametersRequest><XMLECRName>Zuvelo v2\\.0</XMLECRName></SetParametersRequest>"))
                 .match(text).hasMatch())
            return refuse();
        return reply(socket, answer("<SetParametersResponse><ReturnCode>0</ReturnCode></SetParametersResponse>"));
    }
    if (kind == QLatin1String("CancelAllOperationsRequest")) {
        if (!document(QStringLiteral("<CancelAllOperationsRequest></CancelAllOperationsRequest>")).match(text).hasMatch())
            return refuse();
        return cancel(socket);
    }
    if (kind == QLatin1String("ReverseTransactionRequest")) {
        const QRegularExpressionMatch match = document(QStringLiteral(
            "<ReverseTransactionRequest><CurrencyName>EUR</CurrencyName><ForcedAction>0</ForcedAction>"
            "<PartialReversal>0</PartialReversal><PrintReceipt>[12]</PrintReceipt><ReturnReceipts>64</ReturnReceipts>"
            "<TransactionSTAN>([0-9]{1,12})</TransactionSTAN></ReverseTransactionRequest>")).match(text);
        if (!match.hasMatch())
            return refuse();
        const QString stan = match.captured(1);
        QMutexLocker lock(&m_mutex);
        // The refusal setting wins over the state of the payment. Otherwise a STAN must be
        // approved and not yet reversed: the first reversal of 100200 gets 0, a second one 32781,
        // and so does a STAN never given out.
        QByteArray code = "0";
        if (m_refuseReversals)
            code = "32778";
        else if (!m_approved.contains(stan) || m_reversed.contains(stan))
            code = "32781";
        else
            m_reversed << stan;
        lock.unlock();
        return reply(socket, answer("<ReverseTransactionResponse><ReturnCode>" + code
                                    + "</ReturnCode></ReverseTransactionResponse>"));
    }
    if (kind == QLatin1String("TransactionRequest"))
        return payment(socket, body);
    refuse();
}

// Has a lasting effect besides building the text: it takes the next STAN and books the amount as
// charged. Call it once for each payment, and only when the card is really to be charged.
QByteArray TerminalSimulator::approval(qint64 cents)
{
    QString stan;
    QByteArray amount = QByteArray::number(cents);
    {
        QMutexLocker lock(&m_mutex);
        stan = QString::number(m_nextStan++);
        m_approved.insert(stan, cents);
        // Changes only what the answer says; the ledger keeps the cents, so charged() is
        // unaffected.
        if (!m_amountText.isEmpty())
            amount = m_amountText;
    }
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    return answer("<TransactionResponse><ReturnCode>0</ReturnCode>"
                  "<TransactionData><Stan>" + stan.toUtf8() + "</Stan><DateTime>" + now
                  + "</DateTime><AuthorizationNo>A" + stan.toUtf8() + "</AuthorizationNo><Type>Sale</Type><Amount>"
                  + amount + "</Amount><CurrencyName>EUR</CurrencyName><PINVerified>1</PINVerified>"
                  "</TransactionData><CardData><CardName>VISA</CardName><Pan>4111111111111234</Pan><Expires>2812</Expires>"
                  "</CardData><TerminalData><ID>ZUV00001</ID><PayDesk>1</PayDesk></TerminalData>"
                  "<ReceiptText>MAKSE 1234</ReceiptText></TransactionResponse>");
}

// Checks the document, chooses a script under the lock, then answers at once or after the delay. A
// malformed payment gets 32771 inside a TransactionResponse, unlike other malformed requests,
// which get an Error element.
void TerminalSimulator::payment(QTcpSocket *socket, const QByteArray &body)
{
    // The amount is whole cents, without leading zeros and at most 12 digits long, so it fits a
    // qint64. Zero is accepted.
    const QRegularExpressionMatch match = document(QStringLiteral(
        "<TransactionRequest><Amount>(0|[1-9][0-9]{0,11})</Amount><CurrencyName>EUR</CurrencyName>"
        "<PrintReceipt>[12]</PrintReceipt><ReturnReceipts>64</ReturnReceipts><Timeout>120</Timeout>"
        "</TransactionRequest>")).match(QString::fromUtf8(body));
    if (!match.hasMatch()) {
        {
            QMutexLocker lock(&m_mutex);
            ++m_rejected;
        }
        return reply(socket, transactionResponse("32771"));
    }
    const qint64 cents = match.captured(1).toLongLong();
    Script script = Approve;
    int delay = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The order of these branches sets the priority: a repeat after a PIN prompt, then a
        // queued script, then the amount. 1213 cents leave 13 and are declined, but the same
        // amount is approved as a repeat or under a queued Approve.
        if (m_pinAsked) {
            // The repeated request after the PIN prompt.
            m_pinAsked = false;
        } else if (!m_scripts.isEmpty()) {
            script = m_scripts.first().first;
            delay = m_scripts.first().second;
            m_scripts.removeFirst();
        } else if (cents % 100 == 13) {
            script = Decline;
        } else if (cents % 100 == 31) {
            script = Hold;
        } else {
            delay = m_defaultDelay;
        }
        if (script == PinPrompt)
            m_pinAsked = true;
    }
    // The client may hang up during the delay. The guarded pointer then becomes null, and the
    // payment ends without a charge.
    QPointer<QTcpSocket> to(socket);
    // Nothing is timed or charged yet; the delay is kept and starts to run when cancel() finds the
    // payment.
    if (script == LateApproval) {
        m_late << Late{to, cents, delay};
        return;
    }
    auto answerNow = [this, to, script, cents] {
        if (!to)
            return;
        switch (script) {
        case Approve:
            return reply(to, approval(cents));
        case WrongAmount:
            // The raised amount is also the one booked: a payment of 1000 is answered and charged
            // as 1001.
            return reply(to, approval(cents + 1));
        case Decline:
            return reply(to, answer("<TransactionResponse><ReturnCode>32778</ReturnCode><Reason>Keeldutud</Reason>"
                                    "</TransactionResponse>"));
        case PinPrompt:
            return reply(to, answer("<ReadCardResponse><ReturnCode>1</ReturnCode></ReadCardResponse>"));
        case ErrorFirst:
            return reply(to, answer("<Error>32779</Error><TransactionResponse><ReturnCode>0</ReturnCode></TransactionResponse>"));
        case BrokenWithCard:
            // Removing the closing tag leaves the XML broken inside an element. reply() counts the
            // length afterwards, so the HTTP answer itself is complete and only the document is
            // bad.
            return reply(to, answer("<TransactionResponse><ReturnCode>0</ReturnCode><CardData><CardName>VISA</CardName>"
                                    "<Pan>4111111111111111</Pan><Expires>2512</Expires>"
                                    "<Track2>;4111111111111111=25121010000012300000?</Track2></CardData><Transac")
                                 .replace("</PosXML>", ""));
        case DeclineNamingCard:
            return reply(to, answer("<TransactionResponse><ReturnCode>32778</ReturnCode><Reason>Kaart 4111111111111111 "
                                    "keeldus, rada ;4111111111111111=2512101?</Reason></TransactionResponse>"));
        case Http500:
            return reply(to, "Internal error", 500);
        case NotXml:
            return reply(to, "terminal busy <<<", 200);
        case Cut: {
            const QByteArray whole = approval(cents);
            // Written by hand because reply() would announce the length actually sent. Here the
            // header promises the whole document and half of it follows.
            to->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: "
                      + QByteArray::number(whole.size()) + "\r\n\r\n" + whole.left(whole.size() / 2));
            // abort() throws away unsent bytes, so the half answer is pushed out first.
            to->flush();
            to->abort();
            // The terminal charged the card; the client never hears of it.
            return;
        }
        case Hold:
            m_held << to;
            return;
        case LateApproval:
            return;
        }
    };
    if (delay > 0)
        QTimer::singleShot(delay, this, answerNow);
    else
        answerNow();
}

void TerminalSimulator::cancel(QTcpSocket *socket)
{
    // Held payments are answered with 32782 on their own sockets before the cancel request gets
    // its answer. The list is emptied first, so a later cancel doesn't answer them again.
    const QList<QPointer<QTcpSocket>> held = m_held;
    m_held.clear();
    for (const QPointer<QTcpSocket> &payment : held) {
        if (payment)
            reply(payment, transactionResponse("32782"));
    }
    reply(socket, answer("<CancelAllOperationsResponse><ReturnCode>0</ReturnCode></CancelAllOperationsResponse>"));
    const QList<Late> late = m_late;
    m_late.clear();
    for (const Late &payment : late) {
        // The delay counts from the cancel. The charge is booked only when the timer fires, and
        // only if the client is still connected.
        QTimer::singleShot(payment.delayMs, this, [this, payment] {
            if (payment.socket)
                reply(payment.socket, approval(payment.cents));
        });
    }
}

// The length is counted in bytes and must be exact, as the connection stays open and the client
// has no other sign of where the document ends. Any status but 200 is named an internal error.
void TerminalSimulator::reply(QTcpSocket *socket, const QByteArray &document, int status)
{
    const QByteArray reason = status == 200 ? "OK" : "Internal Server Error";
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: text/xml\r\nContent-Length: "
                  + QByteArray::number(document.size()) + "\r\nConnection: keep-alive\r\n\r\n" + document);
    socket->flush();
}
