#pragma once

// The window in front of the user while the card-payment terminal works: asks whether the
// terminal is ready, runs one payment or one reversal, counts the seconds and leaves the outcome
// in m_transaction, which the caller reads after the window has closed (return code "0" is
// success, never the dialog's result). Stop and the time-out ask the terminal to cancel and then
// wait for the payment's own answer: a charge the terminal made is never left unknown when it can
// still be told.

#include "client/src/payments/posxml.h"
#include "data/records/transaction.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
namespace Ui {
class TerminalDialog;
}

class TerminalDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TerminalDialog(QWidget *parent = nullptr);
    ~TerminalDialog() override;

    // How a payment ended, as the caller must treat it.
    enum Outcome {
        NotRun,
        Approved,
        // Approved for another amount or currency than asked: to be reversed.
        WrongAmount,
        Declined,
        // No final answer (time-out, cut, unreadable): the card may have been charged.
        Unknown,
    };

    Data::Transaction m_transaction;
    bool m_done = false;
    bool m_ready = false;
    QString m_notReadyText;

    void setAmount(double euros);
    void setTransactionSTAN(const QString &stan);

    void getTerminalStatus();
    void getTerminalParams();
    void setXMLECRName();
    void startTransaction();
    void startReverseTransaction();

    Outcome outcome() const;
    // The terminal was asked to cancel the running operation.
    bool cancelSent() const { return m_cancelSent; }

    int exec() override;
    void reject() override;

    // The terminal's address as the settings hold it ("Terminal/IP", "Terminal/port"): the
    // machine's, else the user's.
    static QString address();
    static QString port();
    // Enabled by the firm and given an address on this machine.
    static bool enabled();

    // Tests: the second of the timer, the wait of a status or parameter request and the longest
    // wait for a payment's own answer after a cancel.
    static void setTimings(int tickMs, int syncWaitMs, int finalWaitMs);

    // Moves the terminal keys an older client kept in the user's file to the machine's file;
    // true when moved.
    static bool moveOldSettings();

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_stopTransaction_clicked();
    void finished(QNetworkReply *reply);

private:
    enum Kind { Idle, Paying, Reversing };

    QNetworkReply *post(const QByteArray &document, const char *kind);
    void waitForAnswer(QNetworkReply *reply);
    void start(Kind kind, const QString &status);
    void sendPayment();
    void beginCancel();
    void finish();

    std::unique_ptr<Ui::TerminalDialog> ui;
    QNetworkAccessManager *m_network = nullptr;
    PosXml::State m_state;
    Kind m_kind = Idle;
    double m_amount = 0;
    qint64 m_cents = 0;
    QString m_stan;
    bool m_log = false;
    int m_timer = 0;
    bool m_cancelSent = false;
    bool m_neverSent = false;
    bool m_closed = false;
    // Since the terminal was asked to cancel: the wait for the payment's own answer.
    QElapsedTimer m_cancelled;
    QPointer<QNetworkReply> m_running;
};
