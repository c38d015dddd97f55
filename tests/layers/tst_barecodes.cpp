// Codes that have a name are used by it: a request type, a bill's status, a payment's action, a
// user level mask, a Fund service's pair of actions, a print mode and the main window's action
// codes written as bare numbers beside their definitions drift apart from them unseen. Each rule is a pattern over the program's sources
// (the client and the stand-in); each row also carries a line the rule must catch and one it must
// let pass, so that a pattern that no longer matches anything fails too.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtTest>

namespace {

struct CodedSource
{
    QString path;
    QString text;
};

QList<CodedSource> readCodedSources()
{
    QList<CodedSource> sources;
    for (const char *folder : {"client/src", "devserver"}) {
        QDirIterator it(QStringLiteral(ZUVELO_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                sources << CodedSource{file.fileName().mid(int(qstrlen(ZUVELO_SOURCE_DIR)) + 1), QString::fromUtf8(file.readAll())};
        }
    }
    return sources;
}

const QList<CodedSource> &codedSources()
{
    static const QList<CodedSource> all = readCodedSources();
    return all;
}

// The names a file gives its payment records: its variables, parameters and members of that type.
QSet<QString> paymentNames(const QString &text)
{
    static const QRegularExpression declared(QStringLiteral("\\bBillPayment\\s*&?\\s*(\\w+)\\s*[=;,)({]"));
    QSet<QString> names;
    for (auto it = declared.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    names.insert(QStringLiteral("m_payment"));
    return names;
}

// Each match of the rule in the text, as "line: what matched"; `receiver` (the pattern's first
// capture) must name a payment record of the file when `payments` is set.
QStringList matches(const QString &text, const QRegularExpression &rule, bool payments)
{
    QStringList found;
    const QSet<QString> names = payments ? paymentNames(text) : QSet<QString>();
    for (auto it = rule.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (payments && !names.contains(match.captured(1)))
            continue;
        const int line = text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
        found << QStringLiteral("%1: %2").arg(line).arg(match.captured(0).simplified());
    }
    return found;
}

} // namespace

class TestBareCodes : public QObject
{
    Q_OBJECT

private slots:
    void namedCodesAreUsedByName_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("payments"); // the rule's first capture is a payment record
        QTest::addColumn<QString>("only");  // the files it reads, when not all
        QTest::addColumn<QString>("caught");
        QTest::addColumn<QString>("passed");
        QTest::newRow("a request type (Data::RequestType)")
            << QStringLiteral("\\b(?:response|answer)\\.type\\(\\)\\s*[!=]=\\s*[0-9]") << false << QString()
            << QStringLiteral("if (response.type() == 6)") << QStringLiteral("if (response.type() == Data::PatientListType)");
        QTest::newRow("a bill's status (Data::BillStatusCode)")
            << QStringLiteral("(?:\\b\\w*[bB]ill\\w*(?:\\(\\))?\\.status\\b(?:\\(\\))?|\\bstatus\\(\\)\\.status\\(\\))\\s*[!=<>]=?\\s*[0-9]")
            << false << QString() << QStringLiteral("const bool open = bill.status == 1;")
            << QStringLiteral("const bool open = bill.status == Data::BillOpen;");
        QTest::newRow("a payment's action (Data::BillPaymentActionCode)")
            << QStringLiteral("\\b(\\w+)\\.(?:setAction\\(\\s*[0-9]|action\\(\\)\\s*[!=]=\\s*[0-9])") << true << QString()
            << QStringLiteral("Data::BillPayment record; record.setAction(2);")
            << QStringLiteral("Data::BillPayment record; record.setAction(Data::PaymentDeletedAction); appoint.setAction(3);");
        QTest::newRow("a user level mask (Data::User levels)")
            << QStringLiteral("\\b(?:hasAccess|hasLevel)\\([^;]*,\\s*(?:0x)?[0-9]+\\s*\\)|\\blevel\\(\\)\\s*[&|]\\s*(?:0x)?[0-9]")
            << false << QString() << QStringLiteral("hasAccess(user, value(\"Action/ViewLog\", 0, QString()).toString(), 6)")
            << QStringLiteral("hasAccess(user, value(\"Action/ViewLog\", 0, QString()).toString(), Data::User::ManagerLevel)");
        QTest::newRow("a Fund service's pair of actions (MispXteeDialog::Query)")
            << QStringLiteral("\\b(?:setService|sendToFund|sendForwarding|startForwarding)\\(\\s*[0-9]|\\bsendQuery\\([^;]*,\\s*[0-9]+\\s*,\\s*[0-9]+\\s*,")
            << false << QString() << QStringLiteral("m_xteeDialog->setService(43, 21, ssid, data);")
            << QStringLiteral("m_xteeDialog->setService(MispXteeDialog::Query::RtaBill, ssid, data);");
        QTest::newRow("a print mode (Print::PrintMode)")
            << QStringLiteral("\\b(?:printTable|printBill|printFundTree)\\([^;]*\\b(?:pdf\\s*\\?\\s*[0-9]|,\\s*[0-9]\\s*\\))|\\bprintBill\\(\\s*[0-9]\\s*\\)|\\bprint\\(this,\\s*\\w+,\\s*[0-9]\\s*\\)")
            << false << QString() << QStringLiteral("printer->printTable(view, data, pdf ? 4 : 0);")
            << QStringLiteral("printer->printTable(view, data, pdf ? Print::PdfFile : Print::UserMode);");
        QTest::newRow("the main window's action codes (MainWindow::Action)")
            << QStringLiteral("\\{\\s*ui\\.action\\w+\\s*,\\s*[0-9]+\\s*\\}|\\bcase\\s+[0-9]+\\s*:")
            << false << QStringLiteral("client/src/app/mainwindow.cpp") << QStringLiteral("{ui.actionSysteminfo, 9},")
            << QStringLiteral("{ui.actionSysteminfo, Action::Systeminfo}, case Action::Help:");
    }

    void namedCodesAreUsedByName()
    {
        QFETCH(QString, rule);
        QFETCH(bool, payments);
        QFETCH(QString, only);
        QFETCH(QString, caught);
        QFETCH(QString, passed);
        const QRegularExpression pattern(rule);
        QVERIFY2(pattern.isValid(), qPrintable(pattern.errorString()));
        // The rule itself: it sees the bare code and lets the named one pass.
        QCOMPARE(matches(caught, pattern, payments).size(), 1);
        QCOMPARE(matches(passed, pattern, payments), QStringList());
        QStringList bare;
        int read = 0;
        for (const CodedSource &source : codedSources()) {
            if (!only.isEmpty() && source.path != only)
                continue;
            ++read;
            for (const QString &match : matches(source.text, pattern, payments))
                bare << source.path + QLatin1Char(':') + match;
        }
        QVERIFY2(read > 0, qPrintable(QStringLiteral("no sources read under ") + QStringLiteral(ZUVELO_SOURCE_DIR)));
        QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("bare codes:\n") + bare.join(QLatin1Char('\n'))));
    }
};

QTEST_APPLESS_MAIN(TestBareCodes)
#include "tst_barecodes.moc"
