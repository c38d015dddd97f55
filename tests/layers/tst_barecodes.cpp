// Codes that have a name are used by it: a request type, a bill's status, payer and editor page,
// a payment's action, a user level mask, a setting's level, the home country, a Fund service's
// pair of actions, a print mode and the main window's action codes written as bare numbers beside
// their definitions drift apart from them unseen; so does an answer delivered to a method named in
// a string, or a method called or connected by its name, which no compiler checks. Each rule is a pattern by kind: what the number is compared
// with, combined with or handed to (through `.` and `->`), over the program's sources (the client
// and the stand-in) and the tests; each row also carries lines the rule must catch and one it must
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
    for (const char *folder : {"client/src", "devserver", "idcard", "tests"}) {
        QDirIterator it(QStringLiteral(ZUVELO_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // This file's own examples are bare on purpose.
            if (file.fileName().endsWith(QLatin1String("tests/layers/tst_barecodes.cpp")))
                continue;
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

// The names a file gives to values of a kind (`declared` matches the type's name): its variables,
// parameters and members of that type, and the names every file uses for them.
QSet<QString> namesOfKind(const QString &text, const QString &declared, const QStringList &usual)
{
    const QRegularExpression declaration(QStringLiteral("\\b(?:%1)\\s*[&*]?\\s*(\\w+)\\s*[=;,)({]").arg(declared));
    QSet<QString> names(usual.cbegin(), usual.cend());
    for (auto it = declaration.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

// The request types that have a name (data/stream/requesttype.h): a number without one is no
// bare code (a test's unknown type).
const QSet<int> &namedRequestTypes()
{
    static const QSet<int> codes = [] {
        QSet<int> found;
        QFile header(QStringLiteral(ZUVELO_SOURCE_DIR "/data/stream/requesttype.h"));
        if (header.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(header.readAll());
            const QRegularExpression named(QStringLiteral("\\b\\w+Type\\s*=\\s*([0-9]+)"));
            for (auto it = named.globalMatch(text); it.hasNext();)
                found.insert(it.next().captured(1).toInt());
        }
        return found;
    }();
    return codes;
}

struct Kind
{
    QString declared;    // the type whose values the capture "receiver" must be; empty: any
    QStringList usual;   // names of such values in every file
    bool requestTypes = false; // the capture "code" must be a named request type
};

// Each match of the rule in the text, as "line: what matched"; the capture "receiver", when the
// match has one, must name a value of the kind.
QStringList matches(const QString &text, const QRegularExpression &rule, const Kind &kind)
{
    QStringList found;
    const QSet<QString> names = kind.declared.isEmpty() ? QSet<QString>() : namesOfKind(text, kind.declared, kind.usual);
    for (auto it = rule.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString receiver = match.captured(QStringLiteral("receiver"));
        if (!kind.declared.isEmpty() && !receiver.isEmpty() && !names.contains(receiver))
            continue;
        const QString code = match.captured(QStringLiteral("code"));
        if (kind.requestTypes && !code.isEmpty() && !namedRequestTypes().contains(code.toInt()))
            continue;
        // Where the code itself stands (a match may begin with the statement before it).
        const int start = match.capturedStart(QStringLiteral("at")) >= 0 ? match.capturedStart(QStringLiteral("at")) : match.capturedStart();
        const int line = text.left(start).count(QLatin1Char('\n')) + 1;
        found << QStringLiteral("%1: %2").arg(line).arg(match.captured(0).simplified());
    }
    return found;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestBareCodes : public QObject
{
    Q_OBJECT

private slots:
    void namedCodesAreUsedByName_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("only");         // the files it reads (a pattern of their paths), when not all
        QTest::addColumn<QStringList>("caught");   // each one match
        QTest::addColumn<QString>("passed");
        const Kind any;
        const Kind answers{QStringLiteral("(?:Data::)?(?:Response|Request)"),
                           {QStringLiteral("response"), QStringLiteral("answer"), QStringLiteral("request")}, true};
        const Kind payments{QStringLiteral("(?:Data::)?BillPayment"), {QStringLiteral("m_payment")}};
        QTest::newRow("a request type (Data::RequestType)")
            << QStringLiteral("(?:\\b(?<receiver>\\w+)(?:\\.|->)(?:type\\(\\)\\s*[!=]=\\s*|setType\\(\\s*)|\\bData::(?:Request|Response)\\(\\s*)(?<code>[0-9]+)\\b")
            << answers << QString()
            << QStringList{"if (response.type() == 6)", "void took(const Data::Response &reply) { if (reply.type() == 6) {} }",
                           "Data::Request *asked; asked->setType(6);", "setInjuredStatus(Data::Response(94, data));"}
            << QStringLiteral("if (reply.type() == Data::PatientListType) {} Data::Assistant helper; if (helper.type() == 1) {} "
                              "Data::Response(241, many);");
        QTest::newRow("a bill's status (Data::BillStatusCode)")
            << QStringLiteral("(?:\\b\\w*[bB]ill\\w*(?:\\(\\))?(?:\\.|->)status\\b(?:\\(\\))?|\\bstatus\\(\\)\\.status\\(\\))\\s*[!=<>]=?\\s*[0-9]"
                              "|\\bBillStatusCode\\(\\s*[0-9]")
            << any << QString()
            << QStringList{"const bool open = bill.status == 1;", "if (m_bill->status().status() != 2)", "Data::BillStatusCode(1)"}
            << QStringLiteral("const bool open = bill.status == Data::BillOpen; Data::BillStatusCode(code)");
        QTest::newRow("a bill's payer (Data::Bill::Payors)")
            << QStringLiteral("\\bPayors\\(\\s*[01]\\s*\\)|\\b\\w*[bB]ill\\w*(?:\\(\\))?(?:\\.|->)(?:payor\\(\\)\\s*[!=]=\\s*|setPayor\\(\\s*)[0-9]")
            << any << QString()
            << QStringList{"bill.setPayor(Data::Bill::Payors(1));", "if (bill.payor() == 0)", "m_bill->setPayor(1);"}
            << QStringLiteral("bill.setPayor(Data::Bill::PatientPayor); if (bill.payor() == Data::Bill::HealthInsuranceFundPayor) {} "
                              "Data::Bill::Payors(payor)");
        QTest::newRow("a payment's action (Data::BillPaymentActionCode)")
            << QStringLiteral("\\b(?<receiver>\\w+)(?:\\.|->)(?:setAction\\(\\s*|action\\(\\)\\s*[!=]=\\s*)[0-2]\\b") << payments
            << QString()
            << QStringList{"Data::BillPayment record; record.setAction(2);", "Data::BillPayment *record; if (record->action() == 2) {}"}
            << QStringLiteral("Data::BillPayment record; record.setAction(Data::PaymentDeletedAction); appoint.setAction(3);");
        QTest::newRow("a user level mask (Data::User levels)")
            << QStringLiteral("\\b(?:hasAccess|hasLevel)\\([^;]*,\\s*(?:0x)?[0-9]+\\s*\\)|\\blevel\\w*\\b(?:\\(\\))?\\s*[&|]\\s*(?:0x)?[0-9]"
                              "|\\b\\w+Level\\s*[&|]\\s*(?:0x)?[0-9]|\\b(?:0x)?[0-9]+\\s*[&|]\\s*(?:\\w+::)*\\w+Level\\b")
            << any << QString()
            << QStringList{"hasAccess(user, value(\"Action/ViewLog\", 0, QString()).toString(), 6)", "if (level & 4)",
                           "user.level() | 0x10", "Data::User::DoctorLevel | 4", "4 | Data::User::DoctorLevel"}
            << QStringLiteral("hasAccess(user, value(\"Action/ViewLog\", 0, QString()).toString(), Data::User::ManagerLevel); "
                              "if (level & Data::User::DoctorLevel) {}");
        QTest::newRow("a setting's level (Data::SettingLevels)")
            << QStringLiteral("\\bSettingLevels\\(\\s*[0-2]\\s*\\)|\\bSocket::value\\(\\s*(?:\"[^\"]*\"|QByteArray\\([^)]*\\))\\s*,\\s*[0-2]\\s*,")
            << any << QString()
            << QStringList{"Socket::value(\"Bills/serviceComma\", Data::SettingLevels(0), 2)", "Socket::value(\"Bills/serviceComma\", 2, 2)",
                           "Socket::value(QByteArray(key), 0, false)"}
            << QStringLiteral("Socket::value(\"Bills/serviceComma\", Data::FirmLevel, 2); Setting(SettingLevels(258), key, 5);");
        // The stand-in reads the records alone; the client's name of the code is not its to use.
        QTest::newRow("the home country (RegionModel::HomeCountry)")
            << QStringLiteral("\\bcountry\\(\\)\\s*[!=]=\\s*49\\b") << any << QStringLiteral("^(?!devserver/)")
            << QStringList{"if (patient.country() == 49)", "clinic.country() != 49"}
            << QStringLiteral("ClinicListModel::clinic(1).country() == RegionModel::HomeCountry; patient.setCountry(49);");
        QTest::newRow("a Fund service's pair of actions (MispXteeDialog::Query)")
            << QStringLiteral("\\b(?:setService|sendToFund|sendForwarding|startForwarding)\\(\\s*[0-9]|\\bsendQuery\\([^;]*,\\s*[0-9]+\\s*,\\s*[0-9]+\\s*,")
            // The tests name the wire's own pairs through the pair's overload, on purpose.
            << any << QStringLiteral("^(?!tests/)") << QStringList{"m_xteeDialog->setService(43, 21, ssid, data);"}
            << QStringLiteral("m_xteeDialog->setService(MispXteeDialog::Query::RtaBill, ssid, data);");
        QTest::newRow("a print mode (Print::PrintMode)")
            << QStringLiteral("\\b(?:printTable|printBill|printFundTree)\\([^;]*\\b(?:pdf\\s*\\?\\s*[0-9]|,\\s*[0-9]\\s*\\))|\\bprintBill\\(\\s*[0-9]\\s*\\)"
                              "|\\bprint\\(this,\\s*\\w+,\\s*[0-9]\\s*\\)|\\bprint\\(\\s*(?:Print::)?[A-Z][A-Z_0-9]*\\s*,[^;]*?,\\s*[0-4]\\s*[,)]"
                              "|\\bprintRun\\(\\s*[0-9]")
            << any << QString()
            << QStringList{"printer->printTable(view, data, pdf ? 4 : 0);", "printer->print(Print::HKPACK, QVariant::fromValue(package), 0, nullptr);",
                           "print->print(Print::RECIPE, QVariant::fromValue(m_recipe), 0, nullptr);", "printRun(4);"}
            << QStringLiteral("printer->printTable(view, data, pdf ? Print::PdfFile : Print::UserMode); "
                              "print->print(Print::RECIPE, QVariant::fromValue(m_recipe), Print::UserMode, nullptr); print.print(Print::PROOF, QVariant(), 5);");
        QTest::newRow("a bill editor's page (BillDialog::Page)")
            << QStringLiteral("\\bmake\\(\\s*ui\\.\\w+\\s*,\\s*(?:\\w+\\s*,\\s*)?[0-9]|\\bstorePage\\(\\s*[0-9]")
            << any << QStringLiteral("^client/src/billeditor/billdialog\\.cpp$")
            << QStringList{"make(ui.billView, 0, Data::Bill::FundBill, false);", "make(ui.billView, FundPage, 0, false);"}
            << QStringLiteral("make(ui.billView, FundPage, Data::Bill::FundBill, false);");
        QTest::newRow("the main window's action codes (MainWindow::Action)")
            << QStringLiteral("\\{\\s*ui\\.action\\w+\\s*,\\s*[0-9]+\\s*\\}|\\bcase\\s+[0-9]+\\s*:")
            << any << QStringLiteral("^client/src/app/mainwindow\\.cpp$") << QStringList{"{ui.actionSysteminfo, 9},"}
            << QStringLiteral("{ui.actionSysteminfo, Action::Systeminfo}, case Action::Help:");
        // A method named in a string is found, or not, only as the answer comes.
        QTest::newRow("an answer delivered to a method by its name")
            << QStringLiteral(",\\s*\"1[A-Za-z]\\w*(?:\\([^\"]*\\))?\"\\s*\\)|(?:\\A|[;{}])(?:(?!connect\\()[^;{}])*(?<at>\\bSLOT\\()")
            << any << QString()
            << QStringList{"link->sendTo(request, this, \"1setBillList\");", "socket->sendTo(request, this, \"1setImage(Data::Response)\");",
                           "link->sendTo(request, this, SLOT(updateQuery(Data::Response)));", "ask(SLOT(setPreview(Data::Response)));"}
            << QStringLiteral("link->sendTo(request, this, &BillPayDialog::setBillList); connect(a, SIGNAL(loaded()), this, SLOT(done())); "
                              "QTest::newRow(\"digit first\") << \"1abc\";");
        // A call or a connection by a method's name is checked only when it runs: a renamed or
        // retyped method fails silently. Where Qt gives no typed form (a private slot of its own
        // classes), a comment "By name: ... no typed form" says why, and covers the two lines below it.
        const Kind methodNames{QStringLiteral("const\\s+char"),
                               {QStringLiteral("method"), QStringLiteral("slot"), QStringLiteral("signal"), QStringLiteral("member")}};
        QTest::newRow("a method called or connected by its name")
            << QStringLiteral("//[^\\n]*\\bno typed form\\b[^\\n]*\\n(?:[^\\n]*\\n){0,2}(*SKIP)(*FAIL)"
                              "|\\b(?:QMetaObject::)?invokeMethod\\(\\s*[^,;]+?,\\s*(?:\"|(?<receiver>\\w+)\\s*[,)])"
                              "|\\bindexOf(?:Slot|Method|Signal)\\(\\s*(?:QMetaObject::normalizedSignature\\(\\s*)?\""
                              "|\\b(?:SIGNAL|SLOT)\\(|,\\s*\"[12][A-Za-z_]\\w*\\([^\"]*\\)\"")
            << methodNames << QStringLiteral("^(?!tests/)")
            << QStringList{"QMetaObject::invokeMethod(strip, \"sendRequest\");",
                           "QMetaObject::invokeMethod(this, \"setImage\", Qt::QueuedConnection, Q_ARG(QString, name));",
                           "QMetaObject::invokeMethod(\n        login, \"showStatus\", Qt::QueuedConnection);",
                           "const char *method = shown ? \"setShown\" : \"hide\"; QMetaObject::invokeMethod(panel, method, Q_ARG(bool, shown));",
                           "void call(const char *slot) { QMetaObject::invokeMethod(app, slot, Qt::AutoConnection); }",
                           "if (parent && parent->metaObject()->indexOfSlot(\"refreshSettings(QByteArray)\") >= 0)",
                           "delegate->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(\"codeSelected(QString)\"))",
                           "connect(m_citoClients, SIGNAL(loaded()), this, [this] { supplierClientsLoaded(); });",
                           "connect(model, &QAbstractItemModel::modelAboutToBeReset, this, SLOT(reload()));",
                           "button->disconnect(SIGNAL(clicked()));",
                           "QObject::connect(button, &QAbstractButton::clicked, receiver, \"1changed()\");"}
            << QStringLiteral("QMetaObject::invokeMethod(this, &NotificationWidget::scrollToBottom, Qt::QueuedConnection); "
                              "QMetaObject::invokeMethod(\n        this, [this] { reload(); }, Qt::QueuedConnection); "
                              "std::function<void()> call; QMetaObject::invokeMethod(this, call); "
                              "connect(a, &A::loaded, this, &B::done); QTest::newRow(\"digit first\") << \"1abc\";\n"
                              "    // By name: the tree view's private slot, which Qt gives no typed form.\n"
                              "    if (!m_keeping)\n"
                              "        QMetaObject::invokeMethod(this, \"_q_modelAboutToBeReset\", Qt::DirectConnection);\n");
    }

    void namedCodesAreUsedByName()
    {
        QFETCH(QString, rule);
        QFETCH(Kind, kind);
        QFETCH(QString, only);
        QFETCH(QStringList, caught);
        QFETCH(QString, passed);
        const QRegularExpression pattern(rule);
        const QRegularExpression files(only);
        QVERIFY2(pattern.isValid(), qPrintable(pattern.errorString()));
        // The rule itself: it sees each bare code and lets the named ones pass.
        for (const QString &line : qAsConst(caught))
            QVERIFY2(matches(line, pattern, kind).size() == 1, qPrintable(line));
        QCOMPARE(matches(passed, pattern, kind), QStringList());
        QStringList bare;
        int read = 0;
        for (const CodedSource &source : codedSources()) {
            if (!only.isEmpty() && !files.match(source.path).hasMatch())
                continue;
            ++read;
            for (const QString &match : matches(source.text, pattern, kind))
                bare << source.path + QLatin1Char(':') + match;
        }
        QVERIFY2(read > 0, qPrintable(QStringLiteral("no sources read under ") + QStringLiteral(ZUVELO_SOURCE_DIR)));
        QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("bare codes:\n") + bare.join(QLatin1Char('\n'))));
    }
};

QTEST_APPLESS_MAIN(TestBareCodes)
#include "tst_barecodes.moc"
