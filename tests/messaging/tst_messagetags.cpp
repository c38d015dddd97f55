// The marks of message templates on fixed records, the SMS letters and e-mail rule, the
// recipient-number rules, and the template, mass-message and reminder models, over a
// throw-away cache and a link that is not connected.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/messaging/messagelists.h"
#include "client/src/messaging/messagetemplates.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smswidget.h"
#include "data/core/jsonfields.h"
#include "data/records/bill.h"
#include "data/stream/requesttype.h"
#include "tests/calendar/calendarfixture.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QJsonObject>
#include <QtTest>

namespace {

// Only the id and the name are set, so phone, address, e-mail and the arrival texts stay empty.
// The fallback checks in clinicTags() depend on those gaps.
Data::Clinic clinicRecord(quint16 id, const QString &name)
{
    Data::Clinic clinic;
    clinic.setId(id);
    clinic.setName(name);
    return clinic;
}

// The last name is fixed at Tamm and the language defaults to 0. Tests that need another language
// pass it or change it later, as clinicTags() does with 3 and 7.
Data::Patient taggedPatient(quint32 id, const QString &first, quint8 language = 0)
{
    Data::Patient patient;
    patient.setCommonId(id);
    patient.setFirstName(first);
    patient.setLastName(QStringLiteral("Tamm"));
    patient.setLanguage(language);
    return patient;
}

// Mari Maasikas (2) and Jaan, who books under Mari's name (3).
void doctors()
{
    Data::User mari;
    mari.setId(2);
    mari.setFirstName(QStringLiteral("Mari"));
    mari.setLastName(QStringLiteral("Maasikas"));
    mari.setLevel(Data::User::DoctorLevel);
    Data::User jaan;
    jaan.setId(3);
    jaan.setFirstName(QStringLiteral("Jaan"));
    jaan.setLastName(QStringLiteral("Jõgi"));
    jaan.setLevel(Data::User::DoctorLevel);
    // The alias is the id of the doctor whose name is used instead. In visitTags() a visit of
    // doctor 3 therefore gives Mari, not Jaan.
    jaan.setParam(QStringLiteral("aliasDoctor"), 2);
    Model::instance()->doctorListModel()->setUsers({mari, jaan});
}

// Takes the same way a server answer would: the list is wrapped in a successful response, written
// to the cache table, and only then is the model refreshed. A refresh before the table is written
// would not see the new rows.
void templates(const Data::MessageTemplateList &list)
{
    Data::Response answer(Data::MessageTemplateListType, QVariant::fromValue(list));
    answer.setStatus(Data::StatusSuccess);
    CreateTables::createMessageTemplatesTable(answer);
    Model::instance()->messageTemplatesModel()->refresh();
}

// Builds the record through its JSON reader with the keys id, cBy and cTime. The time goes through
// Data::toJsonValue(), so that its form is the one fromJson() can read back.
Data::MassMessage massMessage(quint32 id, quint32 by, const QDateTime &created)
{
    Data::MassMessage message;
    message.fromJson(QJsonObject{{QStringLiteral("id"), qint64(id)},
                                 {QStringLiteral("cBy"), qint64(by)},
                                 {QStringLiteral("cTime"), Data::toJsonValue(created)}});
    return message;
}

} // namespace

// QtTest runs the private slots as tests, with init() before and cleanup() after each test
// function and each data row. A slot ending in _data fills the table for the slot of the same name
// without that ending.
class TestMessageTags : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), because the tests pass the record types around inside
    // QVariant.
    void initTestCase() { Data::registerTypes(); }
    void init()
    {
        // The fixture comes first, since the clinics and doctors below are put into the models and
        // cache it provides. A new one per test also means that settings changed on its host, such
        // as the slot length in visitTags(), do not reach the next test.
        m_fixture = std::make_unique<CalendarFixture>();
        Data::Clinic company = clinicRecord(1, QStringLiteral("Demo Hambaravi OÜ"));
        company.setEmail("info@demo.ee");
        Data::Clinic centre = clinicRecord(2, QStringLiteral("Kesklinna kliinik"));
        centre.setPhone1("+3726000001");
        centre.setParameter(QStringLiteral("arriveEt"), QStringLiteral("Teine korrus"));
        centre.setParameter(QStringLiteral("arriveEn"), QStringLiteral("Second floor"));
        // Clinic 1 plays the firm and has the only e-mail, clinic 2 has a phone and two arrival
        // texts, and clinic 3 has nothing but a name. clinicTags() needs all three kinds.
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, centre, clinicRecord(3, QStringLiteral("Tartu"))}));
        doctors();
    }
    // Frees the fixture after each test, so that the next init() does not build a second one while
    // the first still exists.
    void cleanup() { m_fixture.reset(); }

    void visitTags()
    {
        // The visit is on Tuesday 10 March 2026, while {kp} below gives 04.03, so that mark is not
        // the day of the visit.
        Data::Appoint visit(5, QDate(2026, 3, 10), taggedPatient(1234, QStringLiteral("Mari")), 2);
        visit.setAppStart(QTime(9, 30));
        // The length counts calendar slots, not minutes. With the 15 minutes expected at first, 3
        // slots are 45 min and 09:30 becomes 10:15.
        visit.setAppLength(3);
        visit.setAppClinicId(2);
        const QLocale estonian(QLocale::Estonian, QLocale::Estonia);
        QCOMPARE(SMSWidget::updateAppointTags(QStringLiteral("{vkp}|{vkpt}|{vaeg}|{vpikkus}|{vlopp}|{kp}"), visit, estonian),
                 QStringLiteral("10.03|10.03.26|09:30|45 min|10:15|04.03"));
        // The weekday name follows the locale passed in, so the same visit gives an English word
        // here.
        QCOMPARE(SMSWidget::updateAppointTags(QStringLiteral("{vnp}"), visit, QLocale(QLocale::English, QLocale::UnitedKingdom)),
                 QStringLiteral("Tuesday"));
        // The reference 12344 is the patient id 1234 followed by a check digit. Weights 7, 3, 1
        // from the right give 4*7 + 3*3 + 2*1 + 1*7 = 46, which is 4 short of 50. The directions
        // are the Estonian text of clinic 2.
        QCOMPARE(SMSWidget::updateAppointTags(QStringLiteral("{pfirst} {plast} {refNo} {varst} {knimi} {ktel} {cdirections}"),
                                              visit, estonian),
                 QStringLiteral("Mari Tamm 12344 Mari Maasikas Kesklinna kliinik +3726000001 Teine korrus"));

        // Another slot length, a padded reference and a doctor who books under another's name.
        m_fixture->host.set("Calendar/interval", 20);
        // With a minimum length of 8 the five digits 12344 get three zeros in front. The 20 minute
        // slot makes the same 3 slots 60 min, so the visit ends at 10:30.
        m_fixture->host.set("Bills/patRefNoMinLength", 8);
        visit.setAppDoc(3);
        QCOMPARE(SMSWidget::updateAppointTags(QStringLiteral("{vpikkus} {vlopp} {refNo} {varste}"), visit, estonian),
                 QStringLiteral("60 min 10:30 00012344 Mari"));
    }

    // The debt is the patient's part less what the parameter "paid" holds: 12.50 - 16 = -3.50. An
    // overpaid bill thus shows a negative sum instead of being cut to zero.
    void billTags()
    {
        Data::Bill bill(40);
        bill.setBillPrefix("A");
        bill.setBillNo("123");
        bill.setPayDate(QDate(2026, 3, 20));
        bill.setBillPatientPaid(12.5);
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("paid"), QStringLiteral("16"));
        bill.setParameters(parameters);
        QCOMPARE(SMSWidget::updateBillTags(QStringLiteral("{mtno} {mtkp} {mtsum} {mtdebt}"), bill),
                 QStringLiteral("A123 20.03.2026 12.50 -3.50"));
        // Without the parameter nothing counts as paid, so the whole 12.50 is owed.
        bill.setParameters({});
        QCOMPARE(SMSWidget::updateBillTags(QStringLiteral("{mtdebt}"), bill), QStringLiteral("12.50"));
    }

    void clinicTags()
    {
        // Language 3 has no arrival text in clinic 2, which holds just the Estonian and the
        // English one.
        Data::Patient patient = taggedPatient(7, QStringLiteral("Mari"), 3);
        const Data::Clinic centre = ClinicListModel::clinic(2);
        // No Finnish text: the English one.
        QCOMPARE(SMSWidget::updateClinicTags(QStringLiteral("{cdirections}"), centre, patient), QStringLiteral("Second floor"));
        patient.setLanguage(7);
        // The expected warning has to be announced before the call that logs it. QtTest also fails
        // the test if the warning does not come, so this line checks that language 7 is reported
        // as well as replaced by English.
        QTest::ignoreMessage(QtWarningMsg, "clinicLocGuidanceTxt:language missing");
        QCOMPARE(SMSWidget::updateClinicTags(QStringLiteral("{cdirections}"), centre, patient), QStringLiteral("Second floor"));
        // Without any text, or without a patient, the mark stays.
        QCOMPARE(SMSWidget::updateClinicTags(QStringLiteral("{cdirections}"), ClinicListModel::clinic(3), patient),
                 QStringLiteral("{cdirections}"));
        QCOMPARE(SMSWidget::updateClinicTags(QStringLiteral("{cdirections}"), centre, Data::Patient()),
                 QStringLiteral("{cdirections}"));
        // Clinic 0: the issuing clinic, here the firm (the signed-in clinic has no numbers of its
        // own); the firm's marks and the e-mail fall back to the firm's.
        QCOMPARE(SMSWidget::updateClinicTags(QStringLiteral("{knimi}|{fnimi}|{cemail}"), Data::Clinic(), patient),
                 QStringLiteral("Demo Hambaravi OÜ|Demo Hambaravi OÜ|info@demo.ee"));
        // The address without a city, and none at all, leave no lone comma.
        Data::Clinic street = centre;
        // {kaddr} takes the clinic's own address and {faddr} the firm's, which is empty here. The
        // square brackets in the template make a stray comma or blank at either end visible.
        street.setAddress(QStringLiteral("Tartu mnt 1"));
        QCOMPARE(SMSWidget::updateClinicTags(QStringLiteral("[{kaddr}][{faddr}]"), street, patient), QStringLiteral("[Tartu mnt 1][]"));
    }

    // The last argument tells whether the template is HTML. If it is, the inserted values are
    // escaped, but the template's own p element is left as markup; in plain text the value goes in
    // unchanged.
    void htmlTemplatesEscapeValues()
    {
        const Data::Patient patient = taggedPatient(7, QStringLiteral("<b>Mari</b>"));
        QCOMPARE(SMSWidget::updatePatientTags(QStringLiteral("<p>{pfirst}</p>"), patient, true),
                 QStringLiteral("<p>&lt;b&gt;Mari&lt;/b&gt;</p>"));
        QCOMPARE(SMSWidget::updatePatientTags(QStringLiteral("{pfirst}"), patient, false), QStringLiteral("<b>Mari</b>"));
    }

    // Without the server: nothing owed, and reservation links without the booking address.
    void unansweredQuestions()
    {
        const Data::Patient patient = taggedPatient(7, QStringLiteral("Mari"));
        QCOMPARE(SMSWidget::updateDebtTags(QStringLiteral("{liability}/{damount}"), patient), QStringLiteral("0.00/0.00"));
        Data::Reserved reserved;
        // The list is a map keyed by position as text, and each value holds the date, the time and
        // the hash of one slot. Key 0 is shown as number 1, and the hash ends the link, which
        // starts at the slash because no booking address is known.
        reserved.setAppList({{QStringLiteral("0"), QVariantMap{{QStringLiteral("slotDate"), QDate(2026, 3, 9)},
                                                                {QStringLiteral("slotTime"), QTime(9, 0)},
                                                                {QStringLiteral("hash"), QStringLiteral("abc")}}}});
        QCOMPARE(SMSWidget::updateReservedTags(QStringLiteral("{reservedList}"), reserved),
                 QStringLiteral("1) <a href=\"/abc\">09.03.2026 - 09:00</a>\n"));
    }

    void gsmLetters_data()
    {
        // Each replacement is one letter for one letter, so the length of a text does not change.
        // Õ becomes a small ò even at the start of a word, because the GSM alphabet has ò but no
        // capital Ò.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capital Õ") << QStringLiteral("Õun") << QStringLiteral("òun");
        QTest::newRow("small õ") << QStringLiteral("Tõnu") << QStringLiteral("Tònu");
        QTest::newRow("carons") << QStringLiteral("Šokk žürii Žanna šahh") << QStringLiteral("Sokk zürii Zanna sahh");
        QTest::newRow("others stay") << QStringLiteral("Äö ü „x“") << QStringLiteral("Äö ü „x“");
    }
    // Runs once for each row above; a failure is reported with the row's name.
    void gsmLetters()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SMSWidget::replaceNonGsmLetters(text), expected);
    }

    void emailAddresses_data()
    {
        // The rows come in pairs around the rule: one dot is accepted before the at sign but not
        // as the first character, and the domain needs a dot with at least two letters after the
        // last one.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("mari@demo.ee") << true;
        QTest::newRow("one inner dot, two-letter domain") << QStringLiteral("mari.tamm@example.ee") << true;
        QTest::newRow("sub-domain") << QStringLiteral("info@mail.kliinik.com") << true;
        QTest::newRow("plus") << QStringLiteral("mari+arve@demo.ee") << true;
        QTest::newRow("domain without a dot") << QStringLiteral("mari.tamm@example") << false;
        QTest::newRow("one-letter top level") << QStringLiteral("mari@demo.e") << false;
        QTest::newRow("blank") << QStringLiteral("mari tamm@example.ee") << false;
        QTest::newRow("two at signs") << QStringLiteral("mari@tamm@demo.ee") << false;
        QTest::newRow("leading dot") << QStringLiteral(".mari@demo.ee") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void emailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(SMSWidget::isValidEmail(address), valid);
    }

    // Each number goes through three functions with different rules. "mobile" is for
    // isEstonianMobile(), "sent" for sendingNumber(), which gives bare digits, and "checked" for
    // internationalNumber(), which puts a plus in front or returns an empty text.
    void numbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("checked");
        QTest::newRow("local") << QStringLiteral("51234567") << true << QStringLiteral("37251234567") << QStringLiteral("+37251234567");
        // The blank is dropped from the number that is sent but kept in the checked one. It does
        // not stop a local number from counting as a mobile.
        QTest::newRow("local with a blank") << QStringLiteral("5123 4567") << true << QStringLiteral("37251234567")
                                            << QStringLiteral("+3725123 4567");
        // Here the blank follows the country prefix and the number no longer counts as a mobile,
        // though the digits sent are the same as for the rows without it.
        QTest::newRow("plus, blank after the prefix") << QStringLiteral("+372 51234567") << false << QStringLiteral("37251234567")
                                                      << QStringLiteral("+372 51234567");
        QTest::newRow("plus") << QStringLiteral("+37251234567") << true << QStringLiteral("37251234567") << QStringLiteral("+37251234567");
        QTest::newRow("00372") << QStringLiteral("0037251234567") << true << QStringLiteral("37251234567")
                               << QStringLiteral("+37251234567");
        QTest::newRow("372 and 8 digits") << QStringLiteral("37251234567") << true << QStringLiteral("37251234567")
                                          << QStringLiteral("+37251234567");
        // 372 counts as a country prefix only when enough digits follow. Here 5123 is left after
        // it, so the number is no mobile and is sent as it stands.
        QTest::newRow("372 and 4 digits") << QStringLiteral("3725123") << false << QStringLiteral("3725123") << QStringLiteral("+3725123");
        QTest::newRow("81") << QStringLiteral("81234567") << true << QStringLiteral("37281234567") << QStringLiteral("+37281234567");
        QTest::newRow("84") << QStringLiteral("84234567") << true << QStringLiteral("37284234567") << QStringLiteral("+84234567");
        QTest::newRow("85 unchanged") << QStringLiteral("85234567") << false << QStringLiteral("85234567") << QStringLiteral("+85234567");
        QTest::newRow("landline") << QStringLiteral("6000001") << false << QStringLiteral("6000001") << QStringLiteral("+6000001");
        // Five digits starting with 5 still count as a mobile and get 372 for sending, but the
        // checked number is empty. The next row shows the same for 81 with seven digits.
        QTest::newRow("short local") << QStringLiteral("51234") << true << QStringLiteral("37251234") << QString();
        QTest::newRow("short 81") << QStringLiteral("8123456") << true << QStringLiteral("3728123456") << QString();
        // Blanks alone give nothing to send, while the checked form keeps them behind its plus.
        QTest::newRow("empty") << QStringLiteral("  ") << false << QString() << QStringLiteral("+  ");
    }
    void numbers()
    {
        QFETCH(QString, number);
        QFETCH(bool, mobile);
        QFETCH(QString, sent);
        QFETCH(QString, checked);
        QCOMPARE(SMSFormWidget::isEstonianMobile(number), mobile);
        QCOMPARE(SMSFormWidget::sendingNumber(number), sent);
        QCOMPARE(SMSFormWidget::internationalNumber(number), checked);
    }

    void templateModel()
    {
        Data::MessageTemplate long_;
        long_.setId(4);
        long_.setName(QStringLiteral("Pikk"));
        // The languages differ on purpose: the subject has EST and RUS, the text EST and ENG.
        // Reading the template back shows that the two maps are not mixed and that Cyrillic
        // letters survive the cache.
        long_.setSubject({{"EST", QStringLiteral("Teema")}, {"RUS", QStringLiteral("Тема")}});
        long_.setText({{"EST", QString(160, QLatin1Char('a'))}, {"ENG", QStringLiteral("Hi")}});
        templates({long_});
        MessageTemplatesModel *model = Model::instance()->messageTemplatesModel();
        // The tester watches the model until the end of the function and turns a broken model rule
        // into a test failure.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("tähemärke"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("malli nimi"));
        // Column 2 shows the length of the Estonian text, while its edit role gives the text
        // itself, as the check on 160 characters further down shows.
        QCOMPARE(model->index(0, 2).data().toInt(), 160);
        // The subject and the text have two languages each and three different ones together, so 2
        // rules out a count over both.
        QCOMPARE(model->index(0, 4).data().toInt(), 2);
        QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("Teema"));
        QCOMPARE(model->index(0, 2).data(Qt::EditRole).toString().size(), 160);
        const Data::MessageTemplate read = MessageTemplatesModel::templateById(4);
        QCOMPARE(read.subject().value("RUS"), QStringLiteral("Тема"));
        QCOMPARE(read.text().value("ENG"), QStringLiteral("Hi"));
        // An unknown id gives an empty template with id 0, so callers can tell a miss by the id.
        QCOMPARE(MessageTemplatesModel::templateById(5).id(), 0);
    }

    void massMessagesOncePerId()
    {
        MassMessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 3);
        Data::Response answer(Data::MassMessageListType,
                              QVariant::fromValue(Data::MassMessageList{massMessage(1, 2, QDateTime(QDate(2026, 2, 1), QTime(9, 0))),
                                                                        massMessage(2, 3, QDateTime(QDate(2026, 2, 5), QTime(9, 0)))}));
        // A failed answer leaves the list.
        answer.setStatus(Data::StatusFailed);
        model.update(answer);
        QCOMPARE(model.rowCount(), 0);
        answer.setStatus(Data::StatusSuccess);
        model.update(answer);
        QCOMPARE(model.rowCount(), 2);
        // Message 2 comes again with another author and a later date. It replaces its row instead
        // of adding one: the count stays 2, and row 1 now names Mari, not Jaan, and shows 6
        // February.
        model.insertMassMessage(massMessage(2, 2, QDateTime(QDate(2026, 2, 6), QTime(9, 0))), false);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Mari Maasikas"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Mari Maasikas"));
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("06.02.2026"));
    }

    void reminderColours()
    {
        // All dates are counted from the host's server time, because the colours are judged
        // against that clock.
        const QDate today = m_fixture->host.serverTime.date();
        Data::ReminderList list;
        const auto add = [&list](int id, const QDate &date, int completed, int important) {
            Data::Reminder reminder;
            reminder.setReminderId(id);
            reminder.setReminderDate(date);
            // Only reminder 1 gets a time. The others hold an invalid QTime, for which column 5
            // must give no value.
            reminder.setReminderTime(id == 1 ? QTime(10, 5) : QTime());
            reminder.setCompleted(completed);
            reminder.setImportant(important);
            reminder.setReminderText(QStringLiteral("Helista %1").arg(id));
            list << reminder;
        };
        add(1, today.addDays(-1), 0, 1);
        add(2, today, 0, 0);
        add(3, today.addDays(1), 0, 0);
        add(4, today.addDays(-5), 1, 0);
        Data::Response answer(Data::ReminderListType, QVariant::fromValue(list));
        answer.setStatus(Data::StatusSuccess);
        CreateTables::createReminderTable(answer);

        // The model is created after the table is filled and shows the open reminders by date: 1,
        // 2, 3. Reminder 4 is completed and stays hidden at first.
        ReminderModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3);
        const auto colour = [&model](int row) { return model.index(row, 6).data(Qt::ForegroundRole).value<QColor>(); };
        QCOMPARE(colour(0), QColor(Qt::red));
        QCOMPARE(colour(1), QColor(Qt::blue));
        // A reminder for a later day has no colour of its own, so the view's normal text colour
        // applies.
        QVERIFY(!model.index(2, 6).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model.index(0, 4).data().toString(), today.addDays(-1).toString(QStringLiteral("dd.MM")));
        QCOMPARE(model.index(0, 5).data().toString(), QStringLiteral("10:05"));
        QVERIFY(!model.index(1, 5).data().isValid());
        QVERIFY(!model.index(0, 3).data().isValid());
        const QPixmap important = model.index(0, 3).data(Qt::DecorationRole).value<QPixmap>();
        const QPixmap plain = model.index(1, 3).data(Qt::DecorationRole).value<QPixmap>();
        QCOMPARE(important.size(), QSize(16, 16));
        QCOMPARE(plain.size(), QSize(16, 16));
        // The importance mark is a 16 pixel picture. Point (8, 4) is painted in the important one
        // and transparent in the plain one, which keeps its size so that the rows line up.
        QCOMPARE(qAlpha(plain.toImage().pixel(8, 4)), 0);
        QVERIFY(qAlpha(important.toImage().pixel(8, 4)) > 0);
        QCOMPARE(model.reminder(0).reminderText(), QStringLiteral("Helista 1"));
        QCOMPARE(model.reminder(0).reminderDate(), today.addDays(-1));

        model.setShowCompleted(true);
        QCOMPARE(model.rowCount(), 4);
        // The row is looked up by id, since the place of a completed reminder is not part of the
        // check. Reminder 4 is five days overdue and still grey, so completed goes before overdue.
        for (int row = 0; row < 4; ++row) {
            if (model.reminder(row).reminderId() == 4)
                QCOMPARE(colour(row), QColor(QStringLiteral("#A9A9A9")));
        }
        model.setShowCompleted(false);
        QCOMPARE(model.rowCount(), 3);

        // The server's date rules, not the workstation's: a day later yesterday's is not blue.
        m_fixture->host.serverTime = m_fixture->host.serverTime.addDays(1);
        // The model is not refreshed after the clock moves, so the colour must be worked out when
        // it is asked for. Reminder 2 was for today and is now a day late.
        QCOMPARE(colour(1), QColor(Qt::red));
    }

private:
    // Made in init() and freed in cleanup(), so it is set during every test and empty between
    // them.
    std::unique_ptr<CalendarFixture> m_fixture;
};

// Supplies main() with the application object that pixmaps need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMessageTags)
#include "tst_messagetags.moc"
