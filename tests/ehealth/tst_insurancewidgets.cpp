// The visit-fee box and the patient card's insured line and EU insurance group, against the
// stand-in's demo people.

#include "client/src/ehealth/patientinsurancehooks.h"
#include "client/src/ehealth/visitfeelabel.h"
#include "client/src/kit/dateedit.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientinsurance.h"
#include "tests/ehealth/ehealthfixture.h"
#include "tests/support/signallog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// est defaults to true because load() sends a query only for a patient marked Estonian whose code
// passes the check; the case for the refusal passes false.
Data::Patient patientWithCode(const QByteArray &code, bool est = true)
{
    Data::Patient patient;
    patient.setPatientCode(code);
    patient.setEst(est);
    return patient;
}

// The tests that call this build their own fixture, so the count starts at nothing and can be
// compared with a plain 1.
int feeRequests(EHealthFixture &f)
{
    return f.link->server->requests(Data::VisitFeeQuery).size();
}

// Returns the text once the label has left its loading text. A label already showing something
// else comes back at once, so load() must have run before. The outcome of the wait is dropped: if
// no answer comes, the text returned is still "Laadimine..." and the caller's compare fails on it.
QString waitedText(const VisitFeeLabel &label)
{
    LinkFixture::waitFor([&] { return label.text() != QLatin1String("Laadimine..."); });
    return label.text();
}

} // namespace

class TestInsuranceWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void visitFee_data()
    {
        // Qt Test holds each value of a row to its column's type, which is why the ids below are
        // written 1u and not 1.
        QTest::addColumn<quint32>("patientId");
        QTest::addColumn<QString>("shown");
        // The stand-in's demo answers go round by patient id: 5, 0, -5, none, a text.
        QTest::newRow("figure") << 1u << "5 EUR";
        // Zero is a real fee and must not be taken for a missing one.
        QTest::newRow("zero") << 2u << "0 EUR";
        // Patient 3 gets -5: a negative fee is shown as a bare dash, neither as "-5 EUR" nor as
        // missing.
        QTest::newRow("negative") << 3u << "-";
        QTest::newRow("absent") << 4u << "Info puudub";
        QTest::newRow("not a number") << 5u << "Info puudub";
    }

    void visitFee()
    {
        QFETCH(quint32, patientId);
        QFETCH(QString, shown);
        EHealthFixture f;
        VisitFeeLabel label;
        QCOMPARE(label.text(), QStringLiteral("Laadimine..."));
        label.load(patientWithCode(f.demoCode(patientId)));
        // A quick answer may already be shown: a finished reply's continuation runs at once.
        QVERIFY2(label.text() == QLatin1String("Laadimine...") || label.text() == shown, qPrintable(label.text()));
        QCOMPARE(waitedText(label), shown);
        const Data::Request sent = f.link->server->requests(Data::VisitFeeQuery).last();
        QCOMPARE(sent.parameter(QStringLiteral("patientCode")).toString(), QString::fromLatin1(f.demoCode(patientId)));
        // The patient holds the code as bytes, and toString() above would convert those as well,
        // so only this line pins that a string was sent.
        QCOMPARE(sent.parameter(QStringLiteral("patientCode")).userType(), int(QMetaType::QString));
    }

    void visitFeeWithoutAQuery()
    {
        EHealthFixture f;
        VisitFeeLabel label;
        label.load(patientWithCode(f.demoCode(1), false)); // not marked Estonian
        QCOMPARE(label.text(), QStringLiteral("Info puudub"));
        // The first ten digits weighted 1 to 9 and then 1 give 184, and 184 mod 11 is 8, so only a
        // code ending in 8 passes.
        label.load(patientWithCode("38001085717")); // wrong check digit
        QCOMPARE(label.text(), QStringLiteral("Info puudub"));
        // The explicit size of 15 (11 digits, the NUL, 3 letters) keeps the NUL and the tail in
        // the array; without it the constructor would stop at the NUL.
        label.load(patientWithCode(QByteArray("38001085718\0xyz", 15))); // read up to the NUL
        QCOMPARE(waitedText(label), QStringLiteral("Info puudub"));
        // The two loads above were refused before sending, so the one request is from the code
        // with the tail, and it carries the 11 digits alone.
        QCOMPARE(feeRequests(f), 1);
        QCOMPARE(f.link->server->requests(Data::VisitFeeQuery).last().parameter(QStringLiteral("patientCode")).toString(),
                 QStringLiteral("38001085718"));

        // No link: at once.
        f.link->socket->maintenanceDisconnect();
        // The link state is polled before the next load, which would otherwise still be made on a
        // connected link. The same demo person gives "5 EUR" with a link.
        QVERIFY(LinkFixture::waitFor([&] { return f.link->socket->linkState() != Socket::Connected; }));
        label.load(patientWithCode(f.demoCode(1)));
        QCOMPARE(waitedText(label), QStringLiteral("Info puudub"));
    }

    void lateAnswerForAnEarlierPatientIsDropped()
    {
        EHealthFixture f;
        VisitFeeLabel label;
        // Listening starts before the first load, so that both answers are counted below.
        SignalLog answers(f.link->socket.get(), &Socket::received);
        f.link->server->run([](DevServer &server, Store &) { server.delay(Data::VisitFeeQuery, 600); });
        label.load(patientWithCode(f.demoCode(1))); // 5 EUR, late
        QVERIFY(LinkFixture::waitFor([&] { return feeRequests(f) == 1; }));
        f.link->server->run([](DevServer &server, Store &) { server.delay(Data::VisitFeeQuery, 0); });
        label.load(patientWithCode(f.demoCode(3))); // "-", at once
        QCOMPARE(waitedText(label), QStringLiteral("-"));
        // The late answer has come, and was taken in behind this one.
        QVERIFY(LinkFixture::waitFor([&] { return answers.countOf<Data::Response>(Data::VisitFeeQuery) == 2; }));
        // The round trip gives the label time to handle the late answer; if it were not dropped,
        // the text would now be "5 EUR".
        QVERIFY(LinkFixture::roundTrip(f.link->socket.get()));
        QCOMPARE(label.text(), QStringLiteral("-"));
    }

    void feeTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("fee");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits as text") << 4 << QVariant(QStringLiteral("12")) << "12 EUR";
        QTest::newRow("empty text") << 4 << QVariant(QString(QLatin1String(""))) << "Info puudub";
        // An invalid QVariant makes feeTexts() leave maxFee out of the response altogether.
        QTest::newRow("null") << 4 << QVariant() << "Info puudub";
        // The status outranks the fee: a 7 is there, yet it is not shown.
        QTest::newRow("failed") << 3 << QVariant(7) << "Info puudub";
        // 2 to the power of 40 does not fit in 32 bits, so a fee cut down to int would show here.
        // The cast comes before the shift because shifting a plain int that far is undefined.
        QTest::newRow("large") << 4 << QVariant(qlonglong(1) << 40) << "1099511627776 EUR";
    }

    void feeTexts()
    {
        QFETCH(int, status);
        QFETCH(QVariant, fee);
        QFETCH(QString, shown);
        Data::Response resp;
        resp.setStatus(status);
        if (fee.isValid())
            resp.setParameter(QStringLiteral("maxFee"), fee);
        QCOMPARE(VisitFeeLabel::visitFeeText(resp), shown);
    }

    void cardShowsTheInsuredLineAndTheFee()
    {
        EHealthFixture f;
        installPatientInsurance();
        // A fixed day, so that a query dated by the workstation's clock would differ from it in
        // the check below.
        const QDateTime serverNow(QDate(2026, 5, 4), QTime(10, 0));
        f.link->host.serverTime = serverNow;
        Data::Patient patient;
        // Only the id is set, so the card has to find the person's code by it before it can ask
        // for the fee.
        patient.setCommonId(1);
        {
            PatientDialog card;
            card.setPatient(patient, false, false);
            card.queryInsuredStatus(true);
            QVERIFY(LinkFixture::waitFor([&] { return !card.insuredText().isEmpty(); }));
            QCOMPARE(card.insuredText(), QStringLiteral("Kindlustatus: Kehtib"));
            auto *line = card.findChild<QLabel *>(QStringLiteral("labelInjured"));
            QVERIFY(line->styleSheet().contains(QStringLiteral("black")));
            auto *fee = card.findChild<VisitFeeLabel *>(QStringLiteral("visitFeeLabel"));
            // findChild() gives null when no child has both this name and this type, so it is
            // checked before use.
            QVERIFY(fee);
            QCOMPARE(waitedText(*fee), QStringLiteral("5 EUR"));
            // The query carries the server's date, not the workstation's.
            const Data::Request sent = f.link->server->requests(Data::XteeType).last();
            QCOMPARE(sent.parameter(QStringLiteral("map")).toMap().value(QStringLiteral("date")).toDate(), serverNow.date());
        }
        {
            // A pensioner (born 1955), and a person the Fund does not insure (red).
            PatientDialog card;
            patient.setCommonId(6);
            card.setPatient(patient, false, false);
            card.queryInsuredStatus(true);
            QVERIFY(LinkFixture::waitFor([&] { return !card.insuredText().isEmpty(); }));
            QCOMPARE(card.insuredText(), QStringLiteral("Kindlustatus: Kehtib   Vanaduspensionär: Jah"));
            patient.setCommonId(3);
            card.setPatient(patient, false, false);
            // A reused card must drop the previous person's line at once. If it stayed, the wait
            // below would end immediately on the pensioner's text.
            QVERIFY(card.insuredText().isEmpty());
            card.queryInsuredStatus(true);
            QVERIFY(LinkFixture::waitFor([&] { return !card.insuredText().isEmpty(); }));
            QCOMPARE(card.insuredText(), QStringLiteral("Kindlustatus: Ei kehti"));
            QVERIFY(card.findChild<QLabel *>(QStringLiteral("labelInjured"))->styleSheet().contains(QStringLiteral("red")));
        }
        // Puts an empty set of hooks in place of the installed one, after both cards are gone, so
        // that the next test does not run with them.
        PatientInsurance::install(PatientInsurance());
    }

    void euInsuranceSurvivesASave()
    {
        EHealthFixture f;
        // Uses Qt's default database connection, so it has to come after the fixture.
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE CountryList (name TEXT, id INT, code TEXT, el INT, code2 TEXT)")));
        // Two rows have 1 in the fourth column and Norra has 0, which is why the box below offers
        // three entries with the empty one.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO CountryList VALUES ('Eesti', 49, 'EST', 1, 'EE'), "
                                          "('Läti', 50, 'LVA', 1, 'LV'), ('Norra', 60, 'NOR', 0, 'NO')")));
        // Has to follow the inserts, so that the refreshed model can take in the countries.
        f.model->refreshForLogin();
        Data::Patient patient;
        patient.setCommonId(7);
        {
            PatientDialog card;
            card.setPatient(patient, true, false);
            QVERIFY(card.isEditing());
            auto *country = card.findChild<QComboBox *>(QStringLiteral("elc"));
            QCOMPARE(country->count(), 3); // the empty choice and the two member states
            // Chosen by country id, not by row. An unknown id would give -1 and silently clear the
            // choice; the stored "50" below would then fail.
            country->setCurrentIndex(country->findData(50u, Qt::UserRole));
            auto *kind = card.findChild<QComboBox *>(QStringLiteral("elt"));
            QCOMPARE(kind->count(), 5);
            kind->setCurrentText(QStringLiteral("EHIC"));
            card.findChild<QDateEdit *>(QStringLiteral("elf"))->setDate(QDate(2026, 1, 1));
            card.findChild<QDateEdit *>(QStringLiteral("elto"))->setDate(QDate(2027, 12, 31));
            card.findChild<QLineEdit *>(QStringLiteral("eli"))->setText(QStringLiteral("LV-1234"));
            card.findChild<QLineEdit *>(QStringLiteral("eln"))->setText(QStringLiteral("Nacionālais veselības dienests"));
            // Twenty digits, more than an unsigned 64-bit number can hold, so the value survives
            // only if it is kept as text throughout.
            card.findChild<QLineEdit *>(QStringLiteral("elco"))->setText(QStringLiteral("80428000001234567890"));
            // A patient living in Latvia: no county of the home country is asked for.
            auto *home = card.findChild<QComboBox *>(QStringLiteral("country"));
            home->setCurrentIndex(home->findData(50u, Qt::UserRole));
            QVERIFY(card.save());
        }
        const Data::Patient stored = f.serverPatient(7);
        // The stored keys equal the widgets' object names, and the values are text: the country as
        // its id, the dates in ISO form.
        QCOMPARE(stored.parameter(QStringLiteral("elc")), QStringLiteral("50"));
        QCOMPARE(stored.parameter(QStringLiteral("elt")), QStringLiteral("EHIC"));
        QCOMPARE(stored.parameter(QStringLiteral("elf")), QStringLiteral("2026-01-01"));
        QCOMPARE(stored.parameter(QStringLiteral("elto")), QStringLiteral("2027-12-31"));
        QCOMPARE(stored.parameter(QStringLiteral("eli")), QStringLiteral("LV-1234"));
        QCOMPARE(stored.parameter(QStringLiteral("eln")), QStringLiteral("Nacionālais veselības dienests"));
        QCOMPARE(stored.parameter(QStringLiteral("elco")), QStringLiteral("80428000001234567890"));
        QVERIFY(stored.hasEuInsurance());

        // Read back into a new card, and emptied: the keys go.
        f.model->patientListModel()->patientSaved(stored);
        PatientDialog again;
        // Given the patient with only an id again, not the stored one, so the fields read below
        // must come from what the model was handed.
        again.setPatient(patient, true, false);
        QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("elc"))->currentData(Qt::UserRole).toUInt(), 50u);
        QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("elco"))->text(), QStringLiteral("80428000001234567890"));
        again.findChild<QLineEdit *>(QStringLiteral("elco"))->clear();
        // Index 0 is the empty choice. The kind, the dates and the other texts are left as they
        // were read back.
        again.findChild<QComboBox *>(QStringLiteral("elc"))->setCurrentIndex(0);
        QVERIFY(again.save());
        QVERIFY(!f.serverPatient(7).hasEuInsurance());
        // The key itself must be gone; an empty value left under it would fail here.
        QVERIFY(!f.serverPatient(7).parameters().contains(QStringLiteral("elc")));
    }
};

QTEST_MAIN(TestInsuranceWidgets)
#include "tst_insurancewidgets.moc"
