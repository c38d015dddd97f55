// The Fund's person queries against the stand-in: insured status, the benefit rate with its
// kept answer, the terminology value sets, and the personal-code check they rest on.

#include "client/src/ehealth/xtee.h"
#include "client/src/patients/personalcode.h"
#include "data/records/healthfund.h"
#include "tests/ehealth/ehealthfixture.h"
#include "tests/support/signallog.h"

#include <QSignalSpy>
#include <QUrlQuery>

namespace {

// The insured-status query goes out under the same request type, so the action is compared to
// count the benefit queries alone. Each match adds 1 to the count.
int benefitRequests(EHealthFixture &f)
{
    int count = 0;
    for (const Data::Request &request : f.link->server->requests(Data::XteeType))
        count += request.parameter(QStringLiteral("action")).toInt() == Xtee::HKHyvitis::Action;
    return count;
}

// Wraps the XML as a successful answer, so that rateOf() can be tried without a link;
// benefitAnswers() then changes the status to get the failed case.
Data::Response personAnswer(const QByteArray &content)
{
    Data::Response resp;
    resp.setStatus(Data::StatusSuccess);
    resp.setParameter(QStringLiteral("content"), content);
    return resp;
}

} // namespace

class TestPersonQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void personalCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // The digits weighted 1 to 9 and then 1 sum to 108, and 108 mod 11 is 9, the last digit.
        QTest::newRow("37605030299") << "37605030299" << true;
        QTest::newRow("49403136526") << "49403136526" << true;
        QTest::newRow("60001019906") << "60001019906" << true;
        // Needs the second round of weights: the first sum is 87, which leaves 10, so the weights
        // 3 to 9 and 1 to 3 are used. They give 147, which leaves 4.
        QTest::newRow("37605030064") << "37605030064" << true;
        // Both rounds leave 10 (21 and then 43, mod 11), and in that case the check digit is 0.
        QTest::newRow("50001010040") << "50001010040" << true;
        QTest::newRow("wrong check digit") << "50001010041" << false;
        QTest::newRow("1900-02-29") << "30002290002" << false;
        QTest::newRow("first digit 0") << "00001010006" << false;
        QTest::newRow("first digit 9") << "90001010006" << false;
        QTest::newRow("10 digits") << "5000101004" << false;
        QTest::newRow("12 digits") << "500010100400" << false;
        // Eleven characters long, so the length alone does not refuse it; the blank stands where
        // the check digit belongs.
        QTest::newRow("blank") << "5000101004 " << false;
    }

    void personalCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(isValidPersonalCode(code), valid);
    }

    void leapDay2000PassesTheDate()
    {
        // Only the check digit can refuse a code of 29 February 2000.
        int accepted = 0;
        // The serial is padded to three places, giving 6000229000 to 6000229009, ten digits that
        // still lack the check digit.
        for (int serial = 0; serial < 10; ++serial) {
            const QString code = QStringLiteral("6000229%1").arg(serial, 3, 10, QLatin1Char('0'));
            for (int check = 0; check < 10; ++check)
                accepted += isValidPersonalCode(code + QString::number(check));
        }
        // One check digit in ten fits each of the ten serials, so 10 of the 100 codes pass. If the
        // date were refused, the count would be 0.
        QCOMPARE(accepted, 10);
    }

    void insuredStatus()
    {
        EHealthFixture f;
        const QDateTime serverNow(QDate(2026, 5, 4), QTime(10, 0));
        // The inner lambda copies the time because the server keeps the clock after run() has
        // returned.
        f.link->server->run([&](DevServer &server, Store &) { server.setClock([serverNow] { return serverNow; }); });
        // The client's idea of the server time is set to the same moment, so the date in the query
        // can be foretold.
        f.link->host.serverTime = serverNow;
        // The session of these tests was opened with a password: no personal code.
        QCOMPARE(Socket::authType(), 1);
        QVERIFY(Socket::loginSsid().isEmpty());
        const QByteArray code = f.demoCode(1);
        // Declared after the fixture, so the owner and the queries it parents are destroyed while
        // the link still exists.
        QObject owner;
        auto *query = new Xtee::Injured(QString::fromLatin1(code), &owner);
        // Building the query is enough to start it. The spy is attached with no event handling in
        // between, so an answer delivered by the event loop cannot slip past it.
        QSignalSpy answers(query, &Xtee::Injured::receivedResponse);
        QVERIFY(answers.wait());
        const Data::Response resp = answers.at(0).at(0).value<Data::Response>();
        const Data::Injured injured = resp.data().value<Data::Injured>();
        QCOMPARE(injured.status(), QStringLiteral("Kehtib"));
        QCOMPARE(injured.ssid(), code);

        const Data::Request sent = f.link->server->requests(Data::XteeType).last();
        QCOMPARE(sent.parameter(QStringLiteral("action")).toInt(), 37);
        QCOMPARE(sent.parameter(QStringLiteral("list")).toString(), QStringLiteral("kindlustatus"));
        QCOMPARE(sent.parameter(QStringLiteral("clinic2")).toByteArray(), FirmRegNo);
        const QVariantMap map = sent.parameter(QStringLiteral("map")).toMap();
        QCOMPARE(map.value(QStringLiteral("ssid")).toString(), QString::fromLatin1(code));
        QCOMPARE(map.value(QStringLiteral("date")).toDate(), Socket::dateTime().date());

        // No code: nothing goes out, no answer comes.
        const int before = f.link->server->requests(Data::XteeType).size();
        auto *none = new Xtee::Injured(QString(), &owner);
        QSignalSpy silent(none, &Xtee::Injured::receivedResponse);
        // The wait keeps events running for 300 ms, so a request or an answer that is merely late
        // would still be noticed.
        QVERIFY(!silent.wait(300));
        QCOMPARE(f.link->server->requests(Data::XteeType).size(), before);
    }

    void benefitRateIsKeptPerPerson()
    {
        EHealthFixture f;
        const QString a = QString::fromLatin1(f.demoCode(1));
        const QString b = QString::fromLatin1(f.demoCode(2));
        Xtee::HKHyvitis rates;
        // One spy listens for the whole test, so the counts below keep adding up and are compared
        // with heardA or heard, not with fixed totals.
        QSignalSpy answers(&rates, &Xtee::HKHyvitis::receivedResponse);

        // The stand-in may answer before the next line runs (a finished reply's continuation runs at
        // once): then the second query is already answered from the kept rate. Counts are waited for.
        rates.query(a);
        rates.query(a); // pending or kept: nothing more goes out
        QVERIFY(LinkFixture::waitFor([&] { return answers.count() >= 1; }));
        QCOMPARE(benefitRequests(f), 1);
        QCOMPARE(answers.at(0).at(0).toString(), a);
        QCOMPARE(answers.at(0).at(1).toString(), QStringLiteral("TAVA"));
        // Either 1 or 2, depending on whether the second query joined the pending one or was
        // answered from the kept rate; the later counts are therefore relative to it.
        const int heardA = answers.count();
        rates.query(a); // answered at once from the kept rate
        // No events are handled between the query and this line, so the signal must be sent from
        // within query() itself.
        QCOMPARE(answers.count(), heardA + 1);
        QCOMPARE(benefitRequests(f), 1);

        rates.query(b);
        QVERIFY(LinkFixture::waitFor([&] { return answers.count() == heardA + 2; }));
        rates.query(a);
        QVERIFY(LinkFixture::waitFor([&] { return answers.count() == heardA + 3; }));
        // One request for a, one for b, and one more for a: only the latest person's rate is kept,
        // so asking for b pushed out a's.
        QCOMPARE(benefitRequests(f), 3);
        QCOMPARE(answers.last().at(0).toString(), a);

        // No code sends nothing.
        rates.query(QString());
        QCOMPARE(benefitRequests(f), 3);

        // A person whose answer gives no rate is not asked again, and never hears another's rate.
        const QString faulty = QString::fromLatin1(f.demoCode(3));
        const int heard = answers.count();
        rates.query(faulty);
        QVERIFY(LinkFixture::waitFor([&] { return benefitRequests(f) == 4; }));
        // wait() sees only signals that come while it runs; the comparison with heard below also
        // covers one sent earlier.
        QVERIFY(!answers.wait(300));
        rates.query(faulty);
        // The empty outcome is remembered for this person too, so the second query adds no
        // request.
        QCOMPARE(benefitRequests(f), 4);
        QCOMPARE(answers.count(), heard);
    }

    void standInKeepsBenefitAnswers()
    {
        EHealthFixture f;
        const QByteArray code = f.demoCode(1);
        Xtee::HKHyvitis rates;
        QSignalSpy answers(&rates, &Xtee::HKHyvitis::receivedResponse);
        rates.query(QString::fromLatin1(code));
        // The answer has to be in before the list is asked for, or there might be no entry yet.
        QVERIFY(LinkFixture::waitFor([&] { return answers.count() == 1; }));
        // The benefit answers the Fund gave for the person: "checkTime|serviceCode" = "limit|rate|start|end".
        Data::Request kept(Data::HKProteesListType, QString());
        kept.setParameter(QStringLiteral("ssid"), QVariant(code));
        // A blocking call with a limit of 10000 ms, so the list can be read on the next lines
        // without a spy.
        const Data::Response list = f.link->socket->call(f.link->socket.get(), kept, 10000);
        QCOMPARE(list.status(), int(Data::StatusSuccess));
        // The list comes as key=value pairs in the form of a URL query, which QUrlQuery splits;
        // one query must have left one pair.
        const QUrlQuery entries(QString::fromUtf8(list.data().toByteArray()));
        QCOMPARE(entries.queryItems().size(), 1);
        // Only the end of the key and the start of the value are compared, because the check time
        // and the dates are not fixed by this test.
        QVERIFY(entries.queryItems()[0].first.endsWith(QStringLiteral("|HKj22kRavi")));
        QVERIFY(entries.queryItems()[0].second.startsWith(QStringLiteral("40.00|TAVA|")));
    }

    void benefitAnswers_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("rate");
        // Blanks around the rate are trimmed, and the answer node is found below an outer element.
        QTest::newRow("keha") << QByteArray("<a><keha><oigus_hyvitisele>true</oigus_hyvitisele>"
                                            "<hyv_maar_kood> 50 </hyv_maar_kood></keha></a>")
                              << "50";
        QTest::newRow("response only") << QByteArray("<a><response><hyv_maar_kood>85</hyv_maar_kood></response></a>")
                                       << "85";
        // keha wins although response stands first in the text: the rate is 2, not 1.
        QTest::newRow("keha before response") << QByteArray("<a><response><hyv_maar_kood>1</hyv_maar_kood></response>"
                                                            "<keha><hyv_maar_kood>2</hyv_maar_kood></keha></a>")
                                              << "2";
        QTest::newRow("no right") << QByteArray("<keha><oigus_hyvitisele>false</oigus_hyvitisele>"
                                                "<hyv_maar_kood>50</hyv_maar_kood></keha>")
                                  << "";
        // The comparison is exact, so only the lower-case word takes the right away and the rate
        // of 50 stands.
        QTest::newRow("False is not false") << QByteArray("<keha><oigus_hyvitisele>False</oigus_hyvitisele>"
                                                          "<hyv_maar_kood>50</hyv_maar_kood></keha>")
                                            << "50";
        // A fault code voids the answer even though a rate is given beside it.
        QTest::newRow("fault") << QByteArray("<keha><faultCode>998</faultCode><hyv_maar_kood>50</hyv_maar_kood></keha>")
                               << "";
        QTest::newRow("no rate") << QByteArray("<keha><jaak_summa>4</jaak_summa></keha>") << "";
        QTest::newRow("not xml") << QByteArray("Teenus ei vasta") << "";
        QTest::newRow("no answer node") << QByteArray("<a><b>1</b></a>") << "";
    }

    void benefitAnswers()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, rate);
        QCOMPARE(Xtee::HKHyvitis::rateOf(personAnswer(content)), rate);
        // The same content is tried again as a failed answer, so even the rows that do hold a rate
        // must give none.
        Data::Response failed = personAnswer(content);
        failed.setStatus(Data::StatusFailed);
        QCOMPARE(Xtee::HKHyvitis::rateOf(failed), QString());
    }

    void terminology()
    {
        EHealthFixture f;
        Termx termx;
        // The old entry shows that valueSet() replaces the list: if it appended, the first element
        // would still be this text.
        QVariantList values{QStringLiteral("old")};
        QVERIFY(termx.valueSet(values, QString(), QString()));
        QVERIFY(!values.isEmpty());
        QCOMPARE(values.first().toMap().value(QStringLiteral("system")).toString(), QStringLiteral("poju-staatus"));
        Data::Request sent = f.link->server->requests(Data::TermxValueSetType).last();
        // The whole key list is compared, so system and version must be left out, not sent empty,
        // when the caller gives neither.
        QCOMPARE(sent.parameters().keys(),
                 (QStringList{QStringLiteral("function"), QStringLiteral("resource_table"), QStringLiteral("systemParam")}));
        QCOMPARE(sent.parameter(QStringLiteral("resource_table")).toString(), QStringLiteral("termx_valueset"));
        QCOMPARE(sent.parameter(QStringLiteral("systemParam")).toString(), QStringLiteral("poju-tyyp"));

        QVERIFY(termx.valueSet(values, QStringLiteral("sys"), QStringLiteral("1.0")));
        sent = f.link->server->requests(Data::TermxValueSetType).last();
        QCOMPARE(sent.parameter(QStringLiteral("system")).toString(), QStringLiteral("sys"));
        QCOMPARE(sent.parameter(QStringLiteral("version")).toString(), QStringLiteral("1.0"));

        // No answer within 5000 ms.
        f.link->server->run([](DevServer &server, Store &) { server.hold(Data::TermxValueSetType); });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!termx.valueSet(values, QString(), QString()));
        // The caller's list is emptied on failure, so the entries of an earlier call cannot pass
        // for an answer.
        QVERIFY(values.isEmpty());
        // Qt's coarse timers may end up to 5 % early.
        QVERIFY(timer.elapsed() >= Termx::TimeoutMs * 95 / 100 - 50);
    }
};

QTEST_MAIN(TestPersonQueries)
#include "tst_personqueries.moc"
