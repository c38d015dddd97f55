#pragma once

// A stand-in card-payment terminal: answers PosXML 7.1.0 documents posted over HTTP as the
// clinic's terminal does. Every request body is checked byte for byte against the documents the
// terminal takes; a payment follows the script queued for it, else its amount: cents ending in
// 13 are declined, in 31 never answered (until a cancel), the rest approved. Approved payments
// can be reversed once by their STAN. Its methods may be called from any thread.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

class TerminalSimulator : public QObject
{
    Q_OBJECT

public:
    enum Script {
        Approve,
        // No answer until the terminal is told to cancel, then 32782.
        Hold,
        // The card was taken as the window's time ran out: no answer until the terminal is told
        // to cancel, then, the delay after it, approved all the same.
        LateApproval,
        // The connection is cut in the middle of the answer.
        Cut,
        Http500,
        NotXml,
        // Approved, but for one cent more than asked.
        WrongAmount,
        Decline,
        // Asks for the PIN first (ReadCardResponse 1), approves the repeated request.
        PinPrompt,
        // An Error element before the TransactionResponse in one answer.
        ErrorFirst,
        // A broken answer sent whole: cut after the card's number, expiry and track.
        BrokenWithCard,
        // Declined with a reason that names the card's number and track.
        DeclineNamingCard,
    };

    explicit TerminalSimulator(QObject *parent = nullptr);
    ~TerminalSimulator() override;

    // Call on the simulator's own thread.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;

    // The script of the next payment; `delayMs` before it answers (Approve, Decline...).
    void queue(Script script, int delayMs = 0);
    // Status answers: ready, or not ready with this code ("34": out of paper); `silent` never answers.
    void setNotReady(const QString &code);
    void setSilentStatus(bool silent);
    void setRefuseReversals(bool refuse);
    // Delay of an approval without a script (./run uses a second or two, tests none).
    void setDefaultDelay(int ms);
    // The Amount text of the approvals from now on, in place of the cents charged (a terminal
    // that pads them); empty: the cents as a plain number.
    void setAmountText(const QByteArray &text);

    // What arrived: the root element's first child of each document ("TransactionRequest", ...).
    QStringList received() const;
    // Requests whose bytes, request line or content type were not what the terminal takes.
    int rejected() const;
    QStringList approvedStans() const;
    QStringList reversedStans() const;
    // The amounts (cents) of the approved payments still standing.
    QList<qint64> charged() const;

private:
    struct Pending;

    void readFrom(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const QByteArray &head, const QByteArray &body);
    void payment(QTcpSocket *socket, const QByteArray &body);
    void reply(QTcpSocket *socket, const QByteArray &document, int status = 200);
    QByteArray approval(qint64 cents);
    void cancel(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    mutable QMutex m_mutex;
    QList<QPair<Script, int>> m_scripts;
    QString m_notReady;
    bool m_silentStatus = false;
    bool m_refuseReversals = false;
    int m_defaultDelay = 0;
    QByteArray m_amountText;
    QStringList m_received;
    int m_rejected = 0;
    QHash<QString, qint64> m_approved;
    QStringList m_reversed;
    int m_nextStan = 100200;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    // Payments waiting for a cancel, and those asking for the PIN again.
    QList<QPointer<QTcpSocket>> m_held;
    struct Late
    {
        QPointer<QTcpSocket> socket;
        qint64 cents = 0;
        int delayMs = 0;
    };
    QList<Late> m_late;
    bool m_pinAsked = false;
};
