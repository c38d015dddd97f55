// The card terminal's answers in the client's log: whatever the terminal sends, neither the lines
// printed nor those the practice server receives hold a card number, its expiry or its track.

#include "client/src/app/diagnostics.h"
#include "client/src/payments/terminaldialog.h"
#include "data/core/registry.h"
#include "data/records/servermessage.h"
#include "data/stream/request.h"
#include "tests/payments/terminalthread.h"
#include "tests/support/linkfixture.h"

#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Runs one scripted terminal transaction per row through TerminalDialog while Diagnostics handles
// the log. Lines go two ways: printed ones land in a temporary file put in place of standard
// output, and a writer sends them over the link's socket to the server. The redirection is made
// before the handler is installed and undone after it is removed; only then are both texts
// searched.
class CardLogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void terminalAnswersLeaveNoCardInTheLog_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<bool>("terminalLog");
        QTest::newRow("broken answer") << int(TerminalSimulator::BrokenWithCard) << false;
        QTest::newRow("broken answer, terminal log on") << int(TerminalSimulator::BrokenWithCard) << true;
        QTest::newRow("reason naming the card, terminal log on") << int(TerminalSimulator::DeclineNamingCard) << true;
    }

    void terminalAnswersLeaveNoCardInTheLog()
    {
        QFETCH(int, script);
        QFETCH(bool, terminalLog);
        LinkFixture link;
        // Log lines are taken before a login too.
        QVERIFY(link.connect());

        TerminalThread terminal;
        SettingsSystem().setValue(QStringLiteral("Terminal/Log"), terminalLog);
        terminal->queue(TerminalSimulator::Script(script));
        TerminalDialog::setTimings(20, 3000, 2000);

        // What the handler prints goes to the standard output: a file of the test's own here.
        QTemporaryFile printed;
        QVERIFY(printed.open());
        // Flushed first, or text already buffered would end up in the test's file once the
        // descriptor is switched.
        std::fflush(stdout);
        const int standardOutput = dup(STDOUT_FILENO);
        QVERIFY(dup2(printed.handle(), STDOUT_FILENO) >= 0);
        Socket *socket = link.socket.get();
        // The writer holds a bare pointer to the link's socket, so it is cleared below while the
        // link still exists.
        Diagnostics::setWriter([socket](const QVariant &request) { socket->write(request); });
        const QtMessageHandler before = qInstallMessageHandler(&Diagnostics::messageHandler);
        {
            // The inner scope destroys the dialog while the handler is installed, so lines logged
            // during its destruction are caught too.
            TerminalDialog dialog;
            dialog.setAmount(15.00);
            dialog.startTransaction();
            dialog.exec();
            qDebug() << "kaardimakse:" << dialog.m_transaction.returnText();
        }
        // A marker logged last: once the server has it, the lines sent before it on the same
        // socket have arrived.
        qDebug() << "card log done";
        qInstallMessageHandler(before);
        Diagnostics::setWriter(nullptr);
        // Flushed before the descriptor goes back, or the buffered lines would miss the file.
        std::fflush(stdout);
        dup2(standardOutput, STDOUT_FILENO);
        close(standardOutput);

        QStringList sent;
        // Each poll reads the server's whole list again, so the lines of the previous poll are
        // cleared first.
        QVERIFY(LinkFixture::waitFor([&] {
            sent.clear();
            for (const Data::Request &request : link.server->requests(Data::SystemDiagnosticType))
                sent << request.parameter(QStringLiteral("data")).value<Data::SystemDiagnosticMessage>().message();
            return sent.contains(QStringLiteral("card log done"));
        }));
        for (const Data::Request &request : link.server->requests(Data::LogMessageType))
            sent << request.parameter(QStringLiteral("msg")).toString();
        const QString server = sent.join(QLatin1Char('\n'));
        // An empty log would pass the searches below, so the payment line and the masked number
        // must be present.
        QVERIFY(server.contains(QStringLiteral("kaardimakse:")));
        QVERIFY(server.contains(QStringLiteral("****1111")));
        // Opened anew by name, so reading starts at the beginning and not where the printing
        // stopped.
        QFile file(printed.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString local = QString::fromUtf8(file.readAll());
        QVERIFY(local.contains(QStringLiteral("card log done")));
        for (const QString &all : {server, local}) {
            QVERIFY2(!all.contains(QStringLiteral("4111111111111111")), qPrintable(all));
            for (const char *expiry : {"Expires>2512", "=2512", "2512101"})
                QVERIFY2(!all.contains(QLatin1String(expiry)), qPrintable(all));
        }
    }
};

} // namespace

QTEST_MAIN(CardLogTest)
#include "tst_cardlog.moc"
