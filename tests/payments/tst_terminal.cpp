// The card terminal: its documents byte for byte, the reading of its answers, and the terminal
// window against the stand-in terminal (approvals, declines, stops, time-outs, cuts, reversals).

#include "client/src/payments/posxml.h"
#include "client/src/payments/terminaldialog.h"
#include "data/core/cardmask.h"
#include "tests/payments/terminalthread.h"
#include "client/src/kit/defaultstyle.h"
#include "tests/support/layoutcheck.h"

#include <QCursor>
#include <QToolButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Filled by keepLog while that handler is installed. It stands at file level because a Qt message
// handler is a plain function that can carry no state of its own.
QStringList s_log;

// Keeps the text alone and passes nothing on, so messages logged while it is installed are missing
// from the test's own output.
void keepLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_log << message;
}

// The envelope expected round a request. The spaces before "?>" and before the root element count,
// since documents() compares bytes.
QByteArray doc(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?> <PosXML version=\"7.1.0\">" + inner + "</PosXML>";
}

// The envelope round answers fed to PosXml::apply. It differs from doc() in its declaration, which
// the reader has to accept as well.
QByteArray answer(const QByteArray &inner)
{
    return "<?xml version=\"1.0\"?><PosXML version=\"7.1.0\">" + inner + "</PosXML>";
}

// Runs a payment of `euros` in a fresh window; `during` runs once the window shows.
TerminalDialog::Outcome pay(double euros, Data::Transaction *result = nullptr,
                            const std::function<void(TerminalDialog &)> &during = {})
{
    TerminalDialog dialog;
    // Readiness is settled by the time the constructor returns. A window that is not ready is not
    // run at all, and `result` stays untouched.
    if (!dialog.m_ready)
        return TerminalDialog::NotRun;
    dialog.setAmount(euros);
    dialog.startTransaction();
    // A zero timer fires once exec() has its event loop running, so `during` can click in a window
    // that is open. Capturing the dialog by reference holds because exec() keeps this frame alive,
    // and the dialog as context drops the call if the window is gone first.
    if (during)
        QTimer::singleShot(0, &dialog, [&dialog, during] { during(dialog); });
    dialog.exec();
    // Read after exec(), because the answers that fill the transaction arrive while it runs.
    if (result)
        *result = dialog.m_transaction;
    return dialog.outcome();
}

// The first tests call PosXml and CardMask directly on made-up text. The later ones open real
// TerminalDialog windows against a simulator that TerminalThread holds: a test queues a script,
// runs pay() or a dialog, then compares the window's outcome with what the simulator received and
// charged. Settings under "Terminal/" and the dialog's timings are shared by the windows, so they
// must be set before a window is built.
class TerminalTest : public QObject
{
    Q_OBJECT

private slots:
    // The window drawn as the program draws it.
    void initTestCase() { QApplication::setStyle(new DefaultStyle); }

    // Qt Test runs this before each test function and each data row. The timings are static and
    // some tests shorten them, so without this reset a later test would inherit them.
    void init()
    {
        TerminalDialog::setTimings(20, 3000, 2000);
    }

    // PosXml builds the documents while the table is filled; documents() does nothing but compare.
    void documents_data()
    {
        QTest::addColumn<QByteArray>("made");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("status") << PosXml::statusRequest()
                                << doc("<GetTerminalStatusRequest></GetTerminalStatusRequest>");
        QTest::newRow("parameters") << PosXml::parametersRequest() << doc("<GetParametersRequest></GetParametersRequest>");
        QTest::newRow("name") << PosXml::setNameRequest()
                              << doc("<SetParametersRequest><XMLECRName>Zuvelo v2.0</XMLECRName></SetParametersRequest>");
        QTest::newRow("cancel") << PosXml::cancelRequest()
                                << doc("<CancelAllOperationsRequest></CancelAllOperationsRequest>");
        // QByteArray::replace changes the array in place, hence the copy of this template in each
        // row below. %1 takes the cents; %2 is 2 when the flag passed to transactionRequest is
        // false and 1 when it is true.
        const QByteArray payment = "<TransactionRequest><Amount>%1</Amount><CurrencyName>EUR</CurrencyName><PrintReceipt>%2"
                                   "</PrintReceipt><ReturnReceipts>64</ReturnReceipts><Timeout>120</Timeout></TransactionRequest>";
        // 19.99 has no exact binary form, and times 100 it comes out just below 1999. Cutting off
        // the fraction would charge 1998, so cents() has to round.
        QTest::newRow("19.99") << PosXml::transactionRequest(PosXml::cents(19.99), false)
                               << doc(QByteArray(payment).replace("%1", "1999").replace("%2", "2"));
        // Half a cent goes up to 1; rounding halves to the even number would give 0.
        QTest::newRow("0.005") << PosXml::transactionRequest(PosXml::cents(0.005), true)
                               << doc(QByteArray(payment).replace("%1", "1").replace("%2", "1"));
        QTest::newRow("0.004") << PosXml::transactionRequest(PosXml::cents(0.004), true)
                               << doc(QByteArray(payment).replace("%1", "0").replace("%2", "1"));
        // 1234.5 cents goes up to 1235, where rounding to even would give 1234.
        QTest::newRow("12.345") << PosXml::transactionRequest(PosXml::cents(12.345), false)
                                << doc(QByteArray(payment).replace("%1", "1235").replace("%2", "2"));
        // No amount is sent in a reversal: the payment is named by its STAN, so a wrong STAN would
        // mean another payment.
        QTest::newRow("reversal") << PosXml::reverseRequest(QStringLiteral("100200"), false)
                                  << doc("<ReverseTransactionRequest><CurrencyName>EUR</CurrencyName><ForcedAction>0"
                                         "</ForcedAction><PartialReversal>0</PartialReversal><PrintReceipt>2</PrintReceipt>"
                                         "<ReturnReceipts>64</ReturnReceipts><TransactionSTAN>100200</TransactionSTAN>"
                                         "</ReverseTransactionRequest>");
        // A STAN that is no terminal's goes nowhere: no markup can be slipped into the document.
        QTest::newRow("STAN with markup") << PosXml::reverseRequest(QStringLiteral("1</TransactionSTAN>"), false) << QByteArray();
        // Digits alone are not enough, the length is limited too. An empty document is how
        // reverseRequest refuses.
        QTest::newRow("STAN of 13 digits") << PosXml::reverseRequest(QStringLiteral("1234567890123"), false) << QByteArray();
        QTest::newRow("empty STAN") << PosXml::reverseRequest(QString(), false) << QByteArray();
    }

    void documents()
    {
        QFETCH(QByteArray, made);
        QFETCH(QByteArray, expected);
        // Compares bytes, not parsed XML: moving an element or adding a space fails here even
        // where the meaning stays the same.
        QCOMPARE(made, expected);
    }

    // Accepted hosts cover a dotted IPv4 address, a name with a hyphen and an IPv6 address without
    // brackets.
    void addresses()
    {
        QVERIFY(PosXml::validHost(QStringLiteral("192.168.1.20")));
        QVERIFY(PosXml::validHost(QStringLiteral("terminal-1.kliinik.ee")));
        QVERIFY(PosXml::validHost(QStringLiteral("::1")));
        // A slash, a question mark or an at sign would turn the setting into a path, a query or a
        // user part of a URL, where a host alone belongs.
        QVERIFY(!PosXml::validHost(QStringLiteral("evil.ee/steal?x=")));
        QVERIFY(!PosXml::validHost(QStringLiteral("user@host")));
        QVERIFY(!PosXml::validHost(QString()));
        QVERIFY(PosXml::validPort(QStringLiteral("4445")));
        // 0 and 65536 stand just outside the range of TCP ports, 1 to 65535.
        QVERIFY(!PosXml::validPort(QStringLiteral("0")));
        QVERIFY(!PosXml::validPort(QStringLiteral("65536")));
        QVERIFY(!PosXml::validPort(QStringLiteral("x")));
    }

    // `next` is what apply() tells the caller to do, while `done` says that the final answer has
    // been read. They are separate: the "no response" row has neither a next step nor an end.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("pan");
        const int none = int(PosXml::Next::Nothing);
        QTest::newRow("approved") << answer("<TransactionResponse><ReturnCode>0</ReturnCode><CardData><Pan>1234</Pan>"
                                            "</CardData></TransactionResponse>")
                                  << QByteArray("0") << QString() << true << none << "1234";
        // A terminal that sends the card's number whole: it is kept by its last four digits.
        QTest::newRow("approved, the number whole")
            << answer("<TransactionResponse><ReturnCode>0</ReturnCode><CardData><CardName>VISA</CardName>"
                      "<Pan>4111111111111234</Pan></CardData></TransactionResponse>")
            << QByteArray("0") << QString() << true << none << "************1234";
        // The answer carries a bare code here, and the text comes from PosXml's own list.
        QTest::newRow("amount error") << answer("<TransactionResponse><ReturnCode>32786</ReturnCode></TransactionResponse>")
                                      << QByteArray("32786") << "Amount error" << true << none << QString();
        // A code missing from that list becomes its own text, so the user still sees something to
        // report.
        QTest::newRow("code without a text") << answer("<TransactionResponse><ReturnCode>32777</ReturnCode></TransactionResponse>")
                                             << QByteArray("32777") << "32777" << true << none << QString();
        // The first code wins: the 0 that follows must not turn the error into an approval. `done`
        // stays false, so a window would go on waiting; the "error, then nothing" payment shows
        // how that ends.
        QTest::newRow("error before the response")
            << answer("<Error>32775</Error><TransactionResponse><ReturnCode>0</ReturnCode></TransactionResponse>")
            << QByteArray("32775") << "Sequence error" << false << none << QString();
        // The terminal's own Reason is used as the text, and what follows it is not read: the Pan
        // of 9 is absent from the result.
        QTest::newRow("reason stops the reading")
            << answer("<TransactionResponse><ReturnCode>5</ReturnCode><Reason>Keeldutud</Reason><CardData><Pan>9</Pan>"
                      "</CardData></TransactionResponse>")
            << QByteArray("5") << "Keeldutud" << true << none << QString();
        // Code 1 here is no payment result, so the code stays empty. Resend means that the same
        // payment request has to go out again, which payments() counts as two requests for its PIN
        // script.
        QTest::newRow("PIN asked") << answer("<ReadCardResponse><ReturnCode>1</ReturnCode></ReadCardResponse>")
                                   << QByteArray() << QString() << false << int(PosXml::Next::Resend) << QString();
        // Any other code for reading the card, such as this 2, ends the payment as an answer of
        // its own.
        QTest::newRow("card read failed") << answer("<ReadCardResponse><ReturnCode>2</ReturnCode></ReadCardResponse>")
                                          << QByteArray("2") << "2" << true << none << QString();
        // Text that cannot be parsed gets -1, a code kept apart from the terminal's, and the text
        // received is quoted in the message.
        QTest::newRow("not XML") << QByteArray("busy <<<") << QByteArray("-1")
                                 << "Viga terminali vastuse lugemisel!\nbusy <<<" << true << none << QString();
        // The quoted text passes through the card mask first. The number keeps its last four
        // digits, and the expiry goes even though the answer broke off inside its closing tag.
        QTest::newRow("not XML, with the card") << QByteArray("<CardData><Pan>4111111111111111</Pan><Expires>2512</Ex")
                                                << QByteArray("-1")
                                                << "Viga terminali vastuse lugemisel!\n<CardData><Pan>****1111</Pan>"
                                                << true << none << QString();
        // Well-formed XML without a known response also gives -1, but `done` stays false, unlike
        // for text that cannot be parsed.
        QTest::newRow("no response") << answer("<Something/>") << QByteArray("-1")
                                     << "Viga terminali vastuse lugemisel!\nEi leitud TransactionResponse sisu." << false
                                     << none << QString();
        // Storing a setting is no payment: code and text stay empty, and the caller is told to
        // close the window.
        QTest::newRow("parameters stored") << answer("<SetParametersResponse><ReturnCode>0</ReturnCode></SetParametersResponse>")
                                           << QByteArray() << QString() << false << int(PosXml::Next::Close) << QString();
        QTest::newRow("reversal refused")
            << answer("<ReverseTransactionResponse><ReturnCode>32781</ReturnCode></ReverseTransactionResponse>")
            << QByteArray("32781") << "Specified transaction missing" << true << none << QString();
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, code);
        QFETCH(QString, text);
        QFETCH(bool, done);
        QFETCH(int, next);
        QFETCH(QString, pan);
        // A new State for each row, since apply() adds to what the state already holds. A code
        // left from an earlier answer would hide what this one gave.
        PosXml::State state;
        QCOMPARE(int(PosXml::apply(body, state)), next);
        QCOMPARE(state.transaction.returnCode(), code);
        QCOMPARE(state.transaction.returnText(), text);
        QCOMPARE(state.done, done);
        QCOMPARE(state.transaction.cardData().value(QStringLiteral("Pan")), pan);
    }

    void status_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("notReady");
        // ReturnCode 0 makes the terminal ready; the rows below leave that code out.
        QTest::newRow("ready") << answer("<GetTerminalStatusResponse><ReturnCode>0</ReturnCode></GetTerminalStatusResponse>")
                               << true << QString();
        // 34 has a text of its own, while the 12 in the next row is put into a general sentence so
        // that the number is not lost.
        QTest::newRow("paper") << answer("<GetTerminalStatusResponse><NotReadyForTransaction>34</NotReadyForTransaction>"
                                         "</GetTerminalStatusResponse>")
                               << false << "Printer out of paper";
        QTest::newRow("other") << answer("<GetTerminalStatusResponse><NotReadyForTransaction>12</NotReadyForTransaction>"
                                         "</GetTerminalStatusResponse>")
                               << false << "Terminal not ready for transaction. Error code: 12";
        // An answer that says nothing counts as not ready, and no reason is made up for it.
        QTest::newRow("empty") << answer("<GetTerminalStatusResponse></GetTerminalStatusResponse>") << false << QString();
    }

    void status()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ready);
        QFETCH(QString, notReady);
        PosXml::State state;
        PosXml::apply(body, state);
        QCOMPARE(state.ready, ready);
        QCOMPARE(state.notReadyText, notReady);
    }

    // What a log may keep of a card: its last four digits, nothing of its expiry or track.
    void cardMask_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        // Expiry and receipt text go with their elements and contents, while the Pan element stays
        // with a shortened number.
        QTest::newRow("answer") << "<CardData><Pan>4111111111111234</Pan><Expires>2812</Expires></CardData>"
                                   "<ReceiptText>KAART 4111111111111234</ReceiptText>"
                                << "<CardData><Pan>****1234</Pan></CardData>";
        // A missing end tag must not save the expiry: from its opening tag on, the rest of the
        // line goes.
        QTest::newRow("cut in the expiry") << "<Pan>4111111111111111</Pan><Expires>25" << "<Pan>****1111</Pan>";
        // A track element disappears whole, but the x after it shows that the reading goes on past
        // the end tag.
        QTest::newRow("track element") << "<Track2>;4111111111111111=2512101?</Track2>x" << "x";
        // In free text the track leaves its last four digits of the number, and the words round it
        // are kept. The signs that open and close the track go too.
        QTest::newRow("track in a reason") << "rada ;4111111111111111=2512101? keeldus" << "rada ****1111 keeldus";
        QTest::newRow("track 1") << "%B4111111111111111^TAMM/MARI^2512101?" << "****1111";
        // Spaces between groups do not hide a number, and the full stop after it is not taken as
        // part of it.
        QTest::newRow("groups") << "kaart 4111 1111 1111 1111." << "kaart ****1111.";
        // Thirteen digits are masked, and the twelve in the last row are not, so bill numbers and
        // STANs remain readable in a log.
        QTest::newRow("13 digits") << "1234567890123" << "****0123";
        QTest::newRow("20 digits") << "12345678901234567890" << "****7890";
        QTest::newRow("short numbers stay") << "arve 123456789012, STAN 100200" << "arve 123456789012, STAN 100200";
    }

    void cardMask()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        QCOMPARE(CardMask::forLog(line), masked);
        // Masking twice changes nothing, so a text already masked can be logged through the same
        // path again.
        QCOMPARE(CardMask::forLog(masked), masked);
    }

    // The old settings move from the user's file only when the machine's holds a stored empty
    // port, whatever its address says.
    void settingsMove_data()
    {
        // Stored empty and missing are different cases, although reading either gives an empty
        // string. The address varies to show that it has no say.
        QTest::addColumn<bool>("emptyMachinePort");
        QTest::addColumn<QString>("machineIp");
        QTest::addColumn<bool>("moved");
        QTest::newRow("stored empty port") << true << "127.0.0.1" << true;
        QTest::newRow("stored empty port, no address") << true << "" << true;
        QTest::newRow("missing port") << false << "127.0.0.1" << false;
        QTest::newRow("missing port, no address") << false << "" << false;
    }

    void settingsMove()
    {
        QFETCH(bool, emptyMachinePort);
        QFETCH(QString, machineIp);
        QFETCH(bool, moved);
        TerminalThread terminal;
        // Both branches read back as an empty port; what differs is whether the key exists.
        if (emptyMachinePort)
            SettingsSystem().setValue(QStringLiteral("Terminal/port"), QString());
        else
            SettingsSystem().remove(QStringLiteral("Terminal/port"));
        SettingsSystem().setValue(QStringLiteral("Terminal/IP"), machineIp);
        {
            // The braces close this handle on the user's settings before the dialog is built,
            // since building the dialog is what moves them.
            Settings user;
            user.setValue(QStringLiteral("Terminal/IP"), QStringLiteral("10.1.1.1"));
            user.setValue(QStringLiteral("Terminal/port"), QStringLiteral("5000"));
        }
        TerminalDialog::setTimings(20, 300, 300);
        TerminalDialog dialog;
        SettingsSystem machine;
        QCOMPARE(machine.value(QStringLiteral("Terminal/IP")).toString(), moved ? QStringLiteral("10.1.1.1") : machineIp);
        QCOMPARE(machine.value(QStringLiteral("Terminal/port")).toString(),
                 moved ? QStringLiteral("5000") : QString());
        Settings user;
        // QSettings also looks in fallback places such as the system-wide file. Without this,
        // contains() could find an address that is not in the user's own file.
        user.setFallbacksEnabled(false);
        // A move, not a copy: the address leaves the user's file when it was taken over, and stays
        // there otherwise.
        QCOMPARE(user.contains(QStringLiteral("Terminal/IP")), !moved);
    }

    // Three answers to the constructor's status question: ready, refused with a reason, and
    // silence.
    void readiness()
    {
        TerminalThread terminal;
        {
            TerminalDialog dialog;
            QVERIFY(dialog.m_ready);
            QVERIFY(dialog.m_notReadyText.isEmpty());
        }
        // Set between two windows, because a dialog asks for the status as it is built.
        terminal->setNotReady(QStringLiteral("34"));
        {
            TerminalDialog dialog;
            QVERIFY(!dialog.m_ready);
            QCOMPARE(dialog.m_notReadyText, QStringLiteral("Printer out of paper"));
        }
        terminal->setSilentStatus(true);
        // The constructor waits for the silent terminal, so the wait is shortened here from the
        // 3000 ms of init().
        TerminalDialog::setTimings(20, 400, 300);
        // Has to stand before the dialog is built. Besides hiding the message it demands it: Qt
        // Test fails the test if the message does not come.
        QTest::ignoreMessage(QtDebugMsg, "TERMINAL getTerminalStatus expired");
        TerminalDialog dialog;
        QVERIFY(!dialog.m_ready);
        // An empty reason tells silence from a refusal, where the terminal gave a code to explain.
        QVERIFY(dialog.m_notReadyText.isEmpty());
        QCOMPARE(terminal->rejected(), 0);
    }

    // The address is checked before the status request, so even that one is not sent. The message
    // quotes the bad address for the user to recognise.
    void badAddressSendsNothing()
    {
        TerminalThread terminal;
        SettingsSystem().setValue(QStringLiteral("Terminal/IP"), QStringLiteral("127.0.0.1/x?"));
        TerminalDialog dialog;
        QVERIFY(!dialog.m_ready);
        QVERIFY(dialog.m_notReadyText.contains(QStringLiteral("127.0.0.1/x?")));
        QVERIFY(terminal->received().isEmpty());
    }

    // `charges` is what the simulator took, counted apart from the outcome. Unknown appears with 1
    // and with 0, which is why it may not be read as either.
    void payments_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("charges");
        QTest::newRow("approved") << int(TerminalSimulator::Approve) << int(TerminalDialog::Approved) << 1;
        QTest::newRow("declined") << int(TerminalSimulator::Decline) << int(TerminalDialog::Declined) << 0;
        QTest::newRow("PIN then approved") << int(TerminalSimulator::PinPrompt) << int(TerminalDialog::Approved) << 1;
        // The charge stands at 1 after the window closes. reversal() shows that a reversed payment
        // leaves the list, so the window itself has reversed nothing here.
        QTest::newRow("wrong amount") << int(TerminalSimulator::WrongAmount) << int(TerminalDialog::WrongAmount) << 1;
        // No final answer: the card may have been charged, nothing may be taken as declined.
        QTest::newRow("cut mid-answer") << int(TerminalSimulator::Cut) << int(TerminalDialog::Unknown) << 1;
        QTest::newRow("HTTP 500") << int(TerminalSimulator::Http500) << int(TerminalDialog::Unknown) << 0;
        QTest::newRow("not XML") << int(TerminalSimulator::NotXml) << int(TerminalDialog::Unknown) << 0;
        // The terminal answered with an error and nothing more: refused, once the time is up.
        QTest::newRow("error, then nothing") << int(TerminalSimulator::ErrorFirst) << int(TerminalDialog::Declined) << 0;
        QTest::newRow("declined, the reason naming the card")
            << int(TerminalSimulator::DeclineNamingCard) << int(TerminalDialog::Declined) << 0;
    }

    void payments()
    {
        QFETCH(int, script);
        QFETCH(int, outcome);
        QFETCH(int, charges);
        TerminalThread terminal;
        // Set before pay() builds its window. A script without a final answer runs until the time
        // is up, so a small limit keeps those rows short.
        SettingsSystem().setValue(QStringLiteral("Terminal/Timeout"), 5);
        terminal->queue(TerminalSimulator::Script(script));
        Data::Transaction result;
        QCOMPARE(int(pay(15.00, &result)), outcome);
        QCOMPARE(terminal->charged().size(), charges);
        QCOMPARE(terminal->rejected(), 0);
        // An approval has to bring the data that later steps need: 15.00 euros as the text "1500",
        // and a STAN of the form that reverseRequest accepts.
        if (outcome == TerminalDialog::Approved) {
            QCOMPARE(result.returnCode(), QByteArray("0"));
            QCOMPARE(result.transactionData().value(QStringLiteral("Amount")), QStringLiteral("1500"));
            QVERIFY(PosXml::validStan(result.transactionData().value(QStringLiteral("Stan"))));
            QCOMPARE(result.terminalData().value(QStringLiteral("ID")), QStringLiteral("ZUV00001"));
        }
        if (script == TerminalSimulator::PinPrompt)
            QCOMPARE(terminal->received().count(QStringLiteral("TransactionRequest")), 2);
        // The result's text keeps no whole card number, nor its track, whatever the terminal said.
        if (script == TerminalSimulator::DeclineNamingCard) {
            // The number and the track in the same reason are both cut to four digits, with the
            // words between them kept.
            QCOMPARE(result.returnText(), QStringLiteral("Kaart ****1111 keeldus, rada ****1111"));
            // Thirteen digits in a row are the shortest run that cardMask_data expects to be
            // masked.
            QVERIFY(!QRegularExpression(QStringLiteral("\\d{13}")).match(result.returnText()).hasMatch());
        }
    }

    // The terminal's Amount is whole cents, however it pads them: only another sum is reversed.
    void approvedAmount_data()
    {
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<int>("outcome");
        QTest::newRow("plain") << QByteArray("1500") << int(TerminalDialog::Approved);
        // Leading zeros do not change the sum: 0001500 is still 1500 cents.
        QTest::newRow("zeros") << QByteArray("0001500") << int(TerminalDialog::Approved);
        QTest::newRow("space") << QByteArray(" 1500") << int(TerminalDialog::Approved);
        // 1400 cents against the 1500 asked for.
        QTest::newRow("other sum") << QByteArray("1400") << int(TerminalDialog::WrongAmount);
        // Equal to the sum in euros, but the decimal point means it is not whole cents, so it
        // counts as another sum.
        QTest::newRow("euros") << QByteArray("15.00") << int(TerminalDialog::WrongAmount);
    }

    // Nothing is queued, as the simulator approves by default; the text of its Amount is all that
    // varies.
    void approvedAmount()
    {
        QFETCH(QByteArray, amount);
        QFETCH(int, outcome);
        TerminalThread terminal;
        terminal->setAmountText(amount);
        QCOMPARE(int(pay(15.00)), outcome);
    }

    // Stop asks the terminal to cancel; the payment's own answer (32782) ends it.
    void stopCancels()
    {
        TerminalThread terminal;
        // Hold leaves the payment without an answer, so the window is still open when the button
        // is pressed.
        terminal->queue(TerminalSimulator::Hold);
        Data::Transaction result;
        const auto outcome = pay(12.00, &result, [&terminal](TerminalDialog &dialog) {
            // Stop may be pressed only once the payment has reached the terminal, or there would
            // be nothing to cancel. A failed check here leaves the lambda alone: the window runs
            // on, and pay() returns when it closes.
            QVERIFY(QTest::qWaitFor([&] { return terminal->received().contains(QStringLiteral("TransactionRequest")); }));
            QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("stopTransaction")), Qt::LeftButton);
        });
        // Declined and not Unknown, because the payment got a final answer of its own after the
        // cancel.
        QCOMPARE(int(outcome), int(TerminalDialog::Declined));
        QCOMPARE(result.returnCode(), QByteArray("32782"));
        QCOMPARE(result.returnText(), QStringLiteral("Operation cancelled manually"));
        QVERIFY(terminal->received().contains(QStringLiteral("CancelAllOperationsRequest")));
    }

    // The window is as high as its rows need: the stop button shows whole, its hover frame and
    // all, in the program's style.
    void stopButtonShowsWhole()
    {
        TerminalThread terminal;
        terminal->queue(TerminalSimulator::Hold);
        // Starts as a failure, so the test cannot pass if the lambda gives up before it measures.
        QString cut = QStringLiteral("not shown");
        pay(12.00, nullptr, [&](TerminalDialog &dialog) {
            QVERIFY(QTest::qWaitFor([&] { return terminal->received().contains(QStringLiteral("TransactionRequest")); }));
            auto *stop = dialog.findChild<QToolButton *>(QStringLiteral("stopTransaction"));
            // The hover frame is part of what must fit, so the pointer goes over the button, and
            // the events are handled before measuring.
            QTest::mouseMove(stop, stop->rect().center());
            QCoreApplication::processEvents();
            cut = LayoutCheck::cutOff(stop);
            // Ends the held payment; without the click pay() would sit until the window's time
            // runs out.
            QTest::mouseClick(stop, Qt::LeftButton);
        });
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    // "Peata makse" is a button before the pointer comes near it: its frame is drawn round its
    // text, at the size it asks for, in a window that holds all of its rows.
    void stopButtonIsDrawnAsAButton()
    {
        TerminalThread terminal;
        terminal->queue(TerminalSimulator::Hold);
        QString problem = QStringLiteral("not shown");
        pay(12.00, nullptr, [&](TerminalDialog &dialog) {
            QVERIFY(QTest::qWaitFor([&] { return terminal->received().contains(QStringLiteral("TransactionRequest")); }));
            auto *stop = dialog.findChild<QToolButton *>(QStringLiteral("stopTransaction"));
            // Fifty pixels up and left of the window's corner, so that a frame drawn just for
            // hovering cannot make the test pass.
            QCursor::setPos(dialog.mapToGlobal(QPoint(-50, -50)));
            QCoreApplication::processEvents();
            const QImage drawn = stop->grab().toImage();
            const QColor background = dialog.palette().color(QPalette::Window);
            int border = 0;
            int framed = 0;
            for (int x = 0; x < drawn.width(); ++x) {
                for (int y = 0; y < drawn.height(); ++y) {
                    // Skips the inside and leaves a band two pixels wide along the edges. A
                    // picture of 100 by 30 has 3000 - 96 * 26 = 504 border pixels.
                    if (x > 1 && y > 1 && x < drawn.width() - 2 && y < drawn.height() - 2)
                        continue;
                    const QColor pixel = drawn.pixelColor(x, y);
                    ++border;
                    // The three colour differences are added up: 15 in each channel gives 45 and
                    // counts as frame, 10 in each gives 30 and does not.
                    framed += qAbs(pixel.red() - background.red()) + qAbs(pixel.green() - background.green())
                                  + qAbs(pixel.blue() - background.blue())
                              > 40;
                }
            }
            // The measuring was reached, so the starting text goes. From here on each check adds
            // its own finding, and one run reports them all.
            problem.clear();
            // At least a third of the border must differ from the window's colour: 168 of 504
            // pixels is enough, 167 is not. Multiplying avoids the rounding of an integer
            // division.
            if (framed * 3 < border)
                problem += QStringLiteral("frame drawn on %1 of %2 border pixels; ").arg(framed).arg(border);
            if (stop->height() < stop->sizeHint().height() || stop->width() < stop->sizeHint().width())
                problem += QStringLiteral("button %1x%2 below its %3x%4; ")
                               .arg(stop->width()).arg(stop->height()).arg(stop->sizeHint().width()).arg(stop->sizeHint().height());
            // A window lower than its size hint would squeeze its rows, even if the button itself
            // kept its size.
            if (dialog.height() < dialog.sizeHint().height())
                problem += QStringLiteral("window %1 high below its rows' %2; ").arg(dialog.height()).arg(dialog.sizeHint().height());
            problem += LayoutCheck::cutOff(stop);
            QTest::mouseClick(stop, Qt::LeftButton);
        });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The window's time limit passes, the terminal is told to cancel, but the card was taken
    // already: the approval that still comes is the outcome.
    void approvalAfterTimeout()
    {
        TerminalThread terminal;
        // A small limit makes the window give up on its own; no button is pressed in this test.
        SettingsSystem().setValue(QStringLiteral("Terminal/Timeout"), 3);
        // The delay of 100 lies well inside the 2000 ms that init() allows after a cancel.
        terminal->queue(TerminalSimulator::LateApproval, 100);
        QCOMPARE(int(pay(7.00)), int(TerminalDialog::Approved));
        // Shows that the time did run out: an approval that came before the cancel would give the
        // same outcome.
        QVERIFY(terminal->received().contains(QStringLiteral("CancelAllOperationsRequest")));
    }

    // At the shipped settings the wait after a cancel is as long as the window's own time: a
    // card still being charged when the window's time runs out is told by its approval.
    void approvalWithinTheWaitAfterTimeout()
    {
        TerminalThread terminal;
        const int tickMs = 10;
        const int timeoutTicks = 120;
        // 120 ticks of 10 ms make 1200 ms, used for the wait after the cancel as well. The
        // approval's delay of 200 fits in it.
        TerminalDialog::setTimings(tickMs, 3000, timeoutTicks * tickMs);
        // Approved a little after the cancel, well within the wait that follows it.
        terminal->queue(TerminalSimulator::LateApproval, 200);
        Data::Transaction result;
        QCOMPARE(int(pay(7.00, &result)), int(TerminalDialog::Approved));
        QVERIFY(terminal->received().contains(QStringLiteral("CancelAllOperationsRequest")));
        // The late approval brings its data too: 7.00 euros come back as 700 cents.
        QCOMPARE(result.transactionData().value(QStringLiteral("Amount")), QStringLiteral("700"));
    }

    // Pays first, to have a STAN that the terminal knows, then reverses the same payment twice.
    void reversal()
    {
        TerminalThread terminal;
        Data::Transaction paid;
        QCOMPARE(int(pay(20.00, &paid)), int(TerminalDialog::Approved));
        const QString stan = paid.transactionData().value(QStringLiteral("Stan"));
        // The first pass succeeds. The second names a payment already reversed, which the terminal
        // reports as missing, 32781.
        for (const QByteArray &expected : {QByteArray("0"), QByteArray("32781")}) {
            TerminalDialog dialog;
            // The STAN goes in before the start, since the request is built round it.
            dialog.setTransactionSTAN(stan);
            dialog.startReverseTransaction();
            dialog.exec();
            QCOMPARE(dialog.m_transaction.returnCode(), expected);
        }
        // One entry after two tries: the refused reversal was not carried out again.
        QCOMPARE(terminal->reversedStans(), QStringList{stan});
        QVERIFY(terminal->charged().isEmpty());
    }

    // The cash register's name: each configuration answer closes the window.
    void registerName()
    {
        TerminalThread terminal;
        // One window serves both requests, so exec() has to work a second time after the first
        // answer closed it.
        TerminalDialog dialog;
        QVERIFY(dialog.m_ready);
        dialog.setXMLECRName();
        dialog.exec();
        dialog.getTerminalParams();
        dialog.exec();
        // The status request comes from the constructor. Comparing the whole list also shows that
        // nothing else was sent, no payment among it.
        QCOMPARE(terminal->received(), (QStringList{"GetTerminalStatusRequest", "SetParametersRequest", "GetParametersRequest"}));
        QCOMPARE(terminal->rejected(), 0);
    }

    void logsHoldNoPan()
    {
        TerminalThread terminal;
        // Logging is switched on before pay() builds the window, and the handler is in place
        // before the first message.
        SettingsSystem().setValue(QStringLiteral("Terminal/Log"), true);
        s_log.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepLog);
        const auto outcome = pay(9.00);
        // Put back before the first check: a failing QCOMPARE returns at once and would leave
        // keepLog installed for the rest of the run.
        qInstallMessageHandler(before);
        QCOMPARE(int(outcome), int(TerminalDialog::Approved));
        const QString all = s_log.join(QLatin1Char('\n'));
        // Proves that the answer was logged at all; without it the checks for missing text would
        // pass on an empty log.
        QVERIFY(all.contains(QStringLiteral("TERMINAL RESP:")));
        QVERIFY(all.contains(QStringLiteral("****1234")));
        QVERIFY(!all.contains(QStringLiteral("4111111111111234")));
        // The expiry is searched for in the joined log, so it may not turn up in any message,
        // whatever element carried it.
        QVERIFY(!all.contains(QStringLiteral("2812")));
    }
};

} // namespace

// Makes the application object that the windows need and runs the slots. The moc file is included
// after it because the Q_OBJECT class is defined in this .cpp, not in a header.
QTEST_MAIN(TerminalTest)
#include "tst_terminal.moc"
