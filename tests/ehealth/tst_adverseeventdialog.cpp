// The incident report form against the stand-in: code lists, the patient's age, the checks
// before a save with their messages and red borders, saving, changing and cancelling; and the
// style that draws the red borders.

#include "client/src/ehealth/adverseeventdialog.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/records/patient.h"
#include "data/records/user.h"
#include "data/stream/requesttype.h"
#include "devserver/adverseevents.h"
#include "tests/ehealth/ehealthfixture.h"
#include "tests/support/widgetfield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A valid personal code of someone born on `birth` (sex digit 4 or 6: a woman).
QByteArray incidentPersonalCode(const QDate &birth)
{
    // The leading digit carries the century: 4 for a birth year before 2000, 6 from 2000 on. The
    // result fits births from 1900 to 2099, because the year itself goes into the code with two
    // digits.
    const int century = birth.year() >= 2000 ? 6 : 4;
    QByteArray code = QByteArray::number(century) + birth.toString(QStringLiteral("yyMMdd")).toLatin1() + "123";
    // Weighted sum of the first ten digits modulo 11. The lambda reads `code` by reference and
    // relies on its ten digits being in place already, so the check digit may be appended after
    // the last call.
    const auto checkOf = [&code](const QList<int> &weights) {
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += (code.at(i) - '0') * weights.at(i);
        return sum % 11;
    };
    // For 4 May 1980 the ten digits are 4800504123. The sum is 4+16+25+28+8+18+3 = 102, and 102 %
    // 11 = 3, so the whole code is 48005041233.
    int check = checkOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 1});
    // A remainder of 10 does not fit in one digit, so the sum is taken again with the second row
    // of weights. If that gives 10 too, the last % 10 turns it into 0.
    if (check == 10)
        check = checkOf({3, 4, 5, 6, 7, 8, 9, 1, 2, 3}) % 10;
    return code + QByteArray::number(check);
}

// Gender 1 shows as "naine" in the form and 2 as "mees", while 0 leaves the choice open. The tests
// use 0 to get a patient whose gender has to be filled in by hand.
Data::Patient incidentPatient(quint32 id, const QDate &birth, bool validCode, quint8 gender = 1)
{
    Data::Patient patient;
    patient.setCommonId(id);
    patient.setBirthDate(birth);
    patient.setGender(gender);
    // "123" is no personal code, so the form cannot work out an age from it and leaves the patient
    // group open for typing. With `validCode` the age follows from the code and the group is
    // locked.
    patient.setPatientCode(validCode ? incidentPersonalCode(birth) : QByteArray("123"));
    return patient;
}

// setupNew() refuses a default Data::User, so the tests that need a working form pass this one.
// Its two names are what the author label must show.
Data::User incidentAuthor()
{
    Data::User user;
    user.setId(2);
    user.setFirstName(QStringLiteral("Mari"));
    user.setLastName(QStringLiteral("Maasikas"));
    return user;
}

// Every box the form shows, answered with `answer`; kept as title and text.
struct AskedBoxes
{
    // Boxes are kept in the order they were shown. The tests read both the order and the count,
    // for instance to prove that a failed check did not go on to the save question.
    QList<QPair<QString, QString>> boxes;
    // Read when a box is asked for, not when the object is built, so a test can change the answer
    // between two clicks on the same form.
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    AskedBoxes()
    {
        // The handler replaces the real message boxes, which would wait for a user and stall the
        // run. It holds `this`, so the object has to stay where it was built for as long as the
        // handler is set.
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            boxes << qMakePair(title, text);
            return answer;
        });
    }
    // Takes the handler away again. Without this the next question would call into an object that
    // no longer exists.
    ~AskedBoxes() { Questions::setAsk({}); }
    QStringList titles() const
    {
        QStringList list;
        for (const auto &box : boxes)
            list << box.first;
        return list;
    }
};

// Selects by the code stored as item data, not by the visible text. An unknown code makes
// findData() return -1, which leaves the box with no current item; the helper itself does not fail
// then.
void choose(QWidget &form, const char *name, const QString &code)
{
    auto *box = field<QComboBox>(form, name);
    box->setCurrentIndex(box->findData(code));
}

// Every required field filled; category 3 needs no refinement and no complication.
void fillIncident(QWidget &form)
{
    // The event code, the outcome and both severities stay at "Select...", so a save that passes
    // the check also shows that these may be left open. Gender and age are not set here: they come
    // from the patient or from the test.
    for (const char *name : {"cb_preventiveAction", "cb_actuality", "cb_riskLevel", "cb_status", "cb_locationType",
                             "cb_preventability"})
        choose(form, name, QStringLiteral("1"));
    choose(form, "cb_category", QStringLiteral("3"));
}

// The boxes whose choices come from the server's code lists. genderBox is not among them; its
// choices are checked by text instead.
const QStringList IncidentSets{"cb_status",  "cb_preventability", "cb_actuality", "cb_code",
                               "cb_category", "cb_intraoperativeComplicationSeverity",
                               "cb_postoperativeComplicationSeverity", "cb_locationType", "cb_outcome",
                               "cb_preventiveAction", "cb_riskLevel"};

// grab() paints the widget into a pixmap, so it need not be on screen. The point counts image
// pixels, which match widget coordinates at a device pixel ratio of 1.
QColor pixelOf(QWidget &widget, const QPoint &point)
{
    return widget.grab().toImage().pixelColor(point);
}

// Limits instead of an exact colour leave room for blending at the edges. White fails on green and
// blue, and a dark frame fails on red.
bool reddish(const QColor &color)
{
    return color.red() > 200 && color.green() < 80 && color.blue() < 80;
}

} // namespace

// Tests that talk to the server build a fixture of their own, so the requests they count and the
// failures they switch on end with the test.
class TestAdverseEventDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others, so the types are registered before any
    // fixture opens a link.
    void initTestCase() { Data::registerTypes(); }

    void newReport()
    {
        EHealthFixture f;
        AdverseEventDialog form;
        QVERIFY(form.setupNew(incidentPatient(7, QDate(1980, 5, 4), false), incidentAuthor()));
        for (const QString &name : IncidentSets) {
            auto *box = field<QComboBox>(form, qPrintable(name));
            QCOMPARE(box->itemText(0), QStringLiteral("Select..."));
            // The placeholder carries no data, which sets it apart from a real choice: its data is
            // an invalid QVariant, not an empty code.
            QVERIFY(!box->itemData(0).isValid());
            // More than one item means the placeholder plus at least one value that came from the
            // server.
            QVERIFY2(box->count() > 1, qPrintable(name));
        }
        // The set the form has no field for is left out.
        QCOMPARE(field<QComboBox>(form, "cb_category")->findText(QStringLiteral("Tervishoiutöötaja")), -1);
        // The placeholder and three codes.
        QCOMPARE(field<QComboBox>(form, "cb_status")->count(), 4);
        // These values exist only after the server has stored the report. Until then the labels
        // show "NaN", and failedSave() relies on the same text to see that nothing was stored.
        for (const char *name : {"lb_id", "lb_sourceIdentifier", "lb_identifier", "l_cTime"})
            QCOMPARE(field<QLabel>(form, name)->text(), QStringLiteral("NaN"));
        QCOMPARE(field<QLabel>(form, "l_author")->text(), QStringLiteral("Mari Maasikas"));
        QCOMPARE(field<QComboBox>(form, "genderBox")->currentText(), QStringLiteral("naine"));
        // Editing: save and cancel instead of change; the patient's age typed by hand.
        QVERIFY(field<QToolButton>(form, "pojuModify")->isChecked());
        // The form is not shown in this test, so isVisible() would be false for every button.
        // isVisibleTo() tells whether the button would appear if the form did.
        QVERIFY(!field<QToolButton>(form, "pojuModify")->isVisibleTo(&form));
        QVERIFY(field<QToolButton>(form, "pojuSave")->isVisibleTo(&form));
        QVERIFY(!field<QToolButton>(form, "pojuSendPohak")->isVisibleTo(&form));
        QVERIFY(field<QWidget>(form, "gb_patient")->isEnabled());
        // The occurrence date is optional. It stays disabled and blank until its check box is
        // ticked, as saveThenChange() does before it sets a date.
        QVERIFY(!field<QDateEdit>(form, "de_occurrenceDate")->isEnabled());
        QCOMPARE(field<QDateEdit>(form, "de_occurrenceDate")->property("isBlank").toBool(), true);

        // Cancel asks first; for a new report Yes closes the host window.
        {
            // Cancelling a new report closes the window around the form, so the form needs a host
            // of its own here. The host owns the form through the parent pointer and deletes it at
            // the end of the block.
            QDialog host;
            auto *hosted = new AdverseEventDialog(&host);
            (new QVBoxLayout(&host))->addWidget(hosted);
            QVERIFY(hosted->setupNew(incidentPatient(7, QDate(1980, 5, 4), false), incidentAuthor()));
            host.show();
            AskedBoxes asked;
            // "No" must leave everything open. The same form is then cancelled again with "Yes",
            // which shows that the first answer did no harm to its state.
            asked.answer = QMessageBox::No;
            field<QToolButton>(*hosted, "pojuCancel")->click();
            QCOMPARE(asked.titles(), QStringList{"Soovid tühistada?"});
            QVERIFY(host.isVisible());
            asked.answer = QMessageBox::Yes;
            field<QToolButton>(*hosted, "pojuCancel")->click();
            QVERIFY(!host.isVisible());
        }

        AdverseEventDialog man;
        QVERIFY(man.setupNew(incidentPatient(8, QDate(1980, 5, 4), false, 2), incidentAuthor()));
        QCOMPARE(field<QComboBox>(man, "genderBox")->currentText(), QStringLiteral("mees"));
        AdverseEventDialog unknown;
        QVERIFY(unknown.setupNew(incidentPatient(8, QDate(1980, 5, 4), false, 0), incidentAuthor()));
        // Index 0 counts as not chosen: with the same gender 0, missingFields() expects "Sugu"
        // among the missing lines.
        QCOMPARE(field<QComboBox>(unknown, "genderBox")->currentIndex(), 0);
    }

    void setupRefusals()
    {
        EHealthFixture f;
        AskedBoxes asked;
        AdverseEventDialog nameless;
        QVERIFY(!nameless.setupNew(incidentPatient(7, QDate(1980, 5, 4), false), Data::User()));
        QCOMPARE(asked.boxes.last(), qMakePair(QStringLiteral("ERROR"), QStringLiteral("Error: Author not found")));

        // The switch is set inside the server through run(), and the next form is built only
        // afterwards because setupNew() is what loads the lists.
        f.link->server->run([](DevServer &server, Store &) { AdverseEventBook::of(server)->failingValueSets = true; });
        AdverseEventDialog noLists;
        QVERIFY(!noLists.setupNew(incidentPatient(7, QDate(1980, 5, 4), false), incidentAuthor()));
        // The box joins the form's own sentence and the server's text with a blank line between
        // them, so a change to either one breaks this comparison.
        QCOMPARE(asked.boxes.last().second,
                 QStringLiteral("Error occured when loading values from server\n\nTerminoloogiaserver ei vasta"));
        // A refused setup must not leave the form in editing mode.
        QVERIFY(!field<QToolButton>(noLists, "pojuModify")->isChecked());
    }

    void age_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDate>("detected");
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("months");
        QTest::newRow("eleven months") << QDate(2023, 3, 15) << QDate(2024, 3, 10) << 0 << 11;
        QTest::newRow("birthday") << QDate(2020, 3, 15) << QDate(2024, 3, 15) << 4 << 0;
        // Ten full months lie between the last birthday and the detected date, yet 0 is expected:
        // with 24 whole years the months are not given.
        QTest::newRow("years only") << QDate(2000, 1, 31) << QDate(2024, 12, 1) << 24 << 0;
        // One month after 31 January is 29 February, as February is shorter. The second month
        // would be full on 31 March, so 1 March still counts as one.
        QTest::newRow("month not full") << QDate(2024, 1, 31) << QDate(2024, 3, 1) << 0 << 1;
        // Nineteen days give neither a year nor a month. This is the case in which a report has to
        // carry the age in days, see babyIsReportedInDays().
        QTest::newRow("days old") << QDate(2024, 3, 1) << QDate(2024, 3, 20) << 0 << 0;
        // -1 stands for "no age at all": computeAge() must return an empty optional when the
        // detected date lies before the birth.
        QTest::newRow("before birth") << QDate(2024, 3, 15) << QDate(2024, 3, 10) << -1 << -1;
    }

    void age()
    {
        QFETCH(QDate, birth);
        QFETCH(QDate, detected);
        QFETCH(int, years);
        QFETCH(int, months);
        const auto computed = AdverseEventDialog::computeAge(birth, detected);
        QCOMPARE(computed.has_value(), years >= 0);
        if (computed)
            QCOMPARE(*computed, qMakePair(years, months));

        // The form computes it from a valid personal code, and again as the detected date moves.
        EHealthFixture f;
        AdverseEventDialog form;
        QVERIFY(form.setupNew(incidentPatient(7, birth, true), incidentAuthor()));
        // Set after setupNew(), so the age boxes have to follow the change of date and not just
        // the values at opening.
        field<QDateEdit>(form, "de_detectedDate")->setDate(detected);
        // An age that cannot be computed shows as 0 in the boxes, hence qMax() for the row with
        // -1.
        QCOMPARE(field<QSpinBox>(form, "ageBox")->value(), qMax(years, 0));
        QCOMPARE(field<QSpinBox>(form, "ageInMonthsBox")->value(), qMax(months, 0));
        // The age comes from the personal code, so nobody may type over it. This holds even for
        // the row where the detected date gives no age.
        QVERIFY(!field<QWidget>(form, "gb_patient")->isEnabled());
    }

    void missingFields_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("refinement");
        QTest::addColumn<QString>("lines");
        // An empty category selects the branch that fills almost nothing. The expected lines have
        // a fixed order, since the test compares the whole message text.
        QTest::newRow("nothing chosen") << QString() << QString()
                                        << "- POJU ennetustegevused\n- POJU kategooria\n- POJU riskiaste\n- POJU staatus\n"
                                           "- Sugu\n- vanus või vanus kuudes või vanus päevades";
        QTest::newRow("1 needs the intra-operative severity") << "1" << QString() << "- POJU operatsiooniaegne";
        QTest::newRow("2 needs the post-operative severity") << "2" << QString() << "- POJU operatsioonijärgne";
        // Three spaces count as no refinement, so the text has to be trimmed before it is judged.
        QTest::newRow("24 needs a refinement") << "24" << "   " << "- Kategooria täpsustus";
        // Empty expected lines mean that the check passes and the form goes on to the save
        // question.
        QTest::newRow("25 with a refinement") << "25" << "Muu põhjus" << QString();
    }

    void missingFields()
    {
        QFETCH(QString, category);
        QFETCH(QString, refinement);
        QFETCH(QString, lines);
        EHealthFixture f;
        AskedBoxes asked;
        AdverseEventDialog form;
        // Gender 0 in the first row makes "Sugu" missing too. The other rows get a gender, so that
        // their one expected line stays the only one.
        QVERIFY(form.setupNew(incidentPatient(7, QDate(1980, 5, 4), false, category.isEmpty() ? 0 : 1), incidentAuthor()));
        if (!category.isEmpty()) {
            fillIncident(form);
            // The patient's code is not valid, so without a typed age the age line would join the
            // message in these rows.
            field<QSpinBox>(form, "ageBox")->setValue(40);
            choose(form, "cb_category", category);
        } else {
            // These three are chosen so that they stay out of the expected message; what remains
            // open is what the first row lists.
            for (const char *name : {"cb_actuality", "cb_locationType", "cb_preventability"})
                choose(form, name, QStringLiteral("1"));
        }
        field<QPlainTextEdit>(form, "te_categoryOther")->setPlainText(refinement);
        // Counted after the setup, so the later comparison covers the click on save alone.
        const int sentBefore = f.link->server->requests(Data::AdverseEventType).size();
        // "No" matters for the row that passes the check: it stops the form at the question, and
        // no row may send anything.
        asked.answer = QMessageBox::No;
        field<QToolButton>(form, "pojuSave")->click();
        if (lines.isEmpty()) {
            // Only the question whether to save, answered No.
            QCOMPARE(asked.titles(), QStringList{"Soovid salvestada?"});
        } else {
            // One box alone: a form with gaps does not get as far as asking whether to save.
            QCOMPARE(asked.titles(), QStringList{"Andmed puudu"});
            QCOMPARE(asked.boxes.first().second, QStringLiteral("Palun täida puuduvad väljad.\n\n") + lines + "\n\n");
        }
        QCOMPARE(f.link->server->requests(Data::AdverseEventType).size(), sentBefore);
        QCOMPARE(field<QComboBox>(form, "cb_category")->property("hasError").toBool(), category.isEmpty());
        // An invalid property means that it was not set at all. The event code is optional, so the
        // check must not touch it, not even with false.
        QCOMPARE(field<QComboBox>(form, "cb_code")->property("hasError").isValid(), false);
        // The text edit is marked through a style sheet instead of the "hasError" property, so an
        // empty sheet means no mark. Category 24 is the row where it must be marked.
        QCOMPARE(field<QPlainTextEdit>(form, "te_categoryOther")->styleSheet().isEmpty(), category != "24");
        // The user has to be able to go on filling the form, whether the check failed or the
        // question was answered "No".
        QVERIFY(field<QToolButton>(form, "pojuModify")->isChecked());
    }

    void ageAgainstDetectedDate()
    {
        EHealthFixture f;
        AskedBoxes asked;
        asked.answer = QMessageBox::No;
        AdverseEventDialog form;
        QVERIFY(form.setupNew(incidentPatient(7, QDate(1980, 5, 4), false), incidentAuthor()));
        fillIncident(form);
        field<QSpinBox>(form, "ageBox")->setValue(30);
        field<QSpinBox>(form, "ageInMonthsBox")->setValue(2);
        const QDate today = Socket::dateTime().date();
        auto *detected = field<QDateEdit>(form, "de_detectedDate");
        // A typed age of 30 years and 2 months still fits a patient just short of the next
        // birthday, so one more year is allowed. With today at 15 March 2026 the earliest accepted
        // date is 15 January 1995, and 14 January is refused.
        detected->setDate(today.addYears(-31).addMonths(-2));
        field<QToolButton>(form, "pojuSave")->click();
        QCOMPARE(asked.titles(), QStringList{"Soovid salvestada?"});
        detected->setDate(today.addYears(-31).addMonths(-2).addDays(-1));
        field<QToolButton>(form, "pojuSave")->click();
        QCOMPARE(asked.titles().last(), QStringLiteral("Vanus Vale"));
        QCOMPARE(asked.boxes.last().second,
                 QStringLiteral("Antud avastamis kuupäev on enne patsiendi sündimist\n\n- vanus või vanus kuudes või vanus "
                                "päevades\n\n"));
        QVERIFY(field<QSpinBox>(form, "ageBox")->property("hasError").toBool());
    }

    void babyIsReportedInDays()
    {
        EHealthFixture f;
        AskedBoxes asked;
        const QDate today = Socket::dateTime().date();
        AdverseEventDialog form;
        // Born nine days ago with a valid code, so years and months both come out as 0. The check
        // must not take that for a missing age.
        QVERIFY(form.setupNew(incidentPatient(7, today.addDays(-9), true), incidentAuthor()));
        fillIncident(form);
        field<QToolButton>(form, "pojuSave")->click();
        QCOMPARE(asked.titles(), QStringList{"Soovid salvestada?"});
        // The first request is the save itself; the form reads the report again afterwards. Action
        // 8 creates a report, 6 changes one and 0 queries.
        const Data::Request sent = f.link->server->requests(Data::AdverseEventType).first();
        QCOMPARE(sent.action(), 8);
        QCOMPARE(sent.parameter(QStringLiteral("age")).toInt(), 0);
        QCOMPARE(sent.parameter(QStringLiteral("ageInMonths")).toInt(), 0);
        QCOMPARE(sent.parameter(QStringLiteral("ageInDays")).toInt(), 9);
    }

    void refinementCounter()
    {
        // No server is needed, because the counter works before any setup of the form.
        EHealthFixture f(false);
        AdverseEventDialog form;
        auto *edit = field<QPlainTextEdit>(form, "te_categoryOther");
        auto *counter = field<QLabel>(form, "l_categoryOtherTextSize");
        QCOMPARE(counter->text(), QStringLiteral("100/100"));
        // The counter shows the characters left. Of 120 the first 100 are kept and 0 are left,
        // while "abc" below leaves 97.
        edit->setPlainText(QString(120, QLatin1Char('x')));
        QCOMPARE(edit->toPlainText(), QString(100, QLatin1Char('x')));
        QCOMPARE(counter->text(), QStringLiteral("0/100"));
        // Cutting the text must not leave the cursor behind its new end.
        QVERIFY(edit->textCursor().position() <= 100);
        edit->setPlainText(QStringLiteral("abc"));
        QCOMPARE(counter->text(), QStringLiteral("97/100"));
    }

    void saveThenChange()
    {
        EHealthFixture f;
        AskedBoxes asked;
        AdverseEventDialog form;
        QVERIFY(form.setupNew(incidentPatient(7, QDate(1980, 5, 4), false), incidentAuthor()));
        fillIncident(form);
        field<QSpinBox>(form, "ageBox")->setValue(44);
        // Ticking the box is what makes the date travel. The box for the time stays off, so
        // occurrenceTime must be absent from the request, not empty.
        field<QCheckBox>(form, "cb_addingOccurenceDate")->setChecked(true);
        field<QDateEdit>(form, "de_occurrenceDate")->setDate(QDate(2026, 1, 5));
        field<QToolButton>(form, "pojuSave")->click();
        QList<Data::Request> sent = f.link->server->requests(Data::AdverseEventType);
        QCOMPARE(sent.size(), 2); // the save, then the report again
        QCOMPARE(sent.at(0).action(), 8);
        // A new report has no id to aim at. The parameter appears with the change further down,
        // where it must equal the id the form shows.
        QVERIFY(!sent.at(0).parameters().contains(QStringLiteral("targetEventId")));
        QVERIFY(!sent.at(0).parameters().contains(QStringLiteral("occurrenceTime")));
        QCOMPARE(sent.at(0).parameter(QStringLiteral("occurrenceDate")).toDate(), QDate(2026, 1, 5));
        QCOMPARE(sent.at(0).parameter(QStringLiteral("sourceIdentifier")).toString(), QString());
        QCOMPARE(sent.at(0).parameter(QStringLiteral("note")).toString(), QString());
        QCOMPARE(sent.at(0).parameter(QStringLiteral("gender")).toString(), QStringLiteral("naine"));
        QCOMPARE(sent.at(1).action(), 0);
        QCOMPARE(sent.at(1).parameter(QStringLiteral("skip_logging")).toBool(), true);
        const QString source = field<QLabel>(form, "lb_sourceIdentifier")->text();
        QCOMPARE(source.size(), 36);
        // The form reads the report back by the identifier it now shows, so the labels hold what
        // the server stored and not what was typed.
        QCOMPARE(sent.at(1).parameter(QStringLiteral("sourceIdentifier")).toString(), source);
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("savedNotice")));
        // toInt() gives 0 for the "NaN" of an unsaved report, so a positive number proves that the
        // label was filled.
        QCOMPARE(field<QLabel>(form, "lb_id")->text().toInt() > 0, true);
        // Back to viewing.
        QVERIFY(!field<QToolButton>(form, "pojuModify")->isChecked());
        QVERIFY(!field<QWidget>(form, "gb_aEvent")->isEnabled());

        // setChecked() emits toggled() but not clicked(), so editing has to start from the change
        // of state.
        field<QToolButton>(form, "pojuModify")->setChecked(true);
        field<QPlainTextEdit>(form, "te_note")->setPlainText(QStringLiteral("Teine kord"));
        field<QToolButton>(form, "pojuSave")->click();
        // The earlier list is a copy and has to be fetched again. It holds both rounds: create and
        // read at 0 and 1, change and read at 2 and 3.
        sent = f.link->server->requests(Data::AdverseEventType);
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.at(2).action(), 6);
        QCOMPARE(sent.at(2).parameter(QStringLiteral("targetEventId")).toInt(), field<QLabel>(form, "lb_id")->text().toInt());
        QCOMPARE(sent.at(2).parameter(QStringLiteral("sourceIdentifier")).toString(), source);
        QCOMPARE(sent.at(2).parameter(QStringLiteral("note")).toString(), QStringLiteral("Teine kord"));
        QVERIFY(!asked.titles().contains(QStringLiteral("ERROR")));
    }

    void failedSave()
    {
        EHealthFixture f;
        AskedBoxes asked;
        // Puts action 8 on the list of failing actions. Queries still work, so setup and reading
        // back are not affected.
        f.link->server->run([](DevServer &server, Store &) { AdverseEventBook::of(server)->failing << 8; });
        AdverseEventDialog form;
        QVERIFY(form.setupNew(incidentPatient(7, QDate(1980, 5, 4), false), incidentAuthor()));
        fillIncident(form);
        field<QSpinBox>(form, "ageBox")->setValue(44);
        field<QToolButton>(form, "pojuSave")->click();
        QCOMPARE(asked.titles(), (QStringList{"Soovid salvestada?", "ERROR"}));
        QCOMPARE(asked.boxes.last().second, QStringLiteral("Error: Could not save data\n\nPOJU teenus ei ole kättesaadav"));
        const QList<Data::Request> sent = f.link->server->requests(Data::AdverseEventType);
        // The form queries the server even after a save that failed, so the failed create is not
        // the last request.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().action(), 0);
        QCOMPARE(field<QLabel>(form, "lb_sourceIdentifier")->text(), QStringLiteral("NaN"));
        // Still new: the next save creates the report again, and Cancel closes the window.
        f.link->server->run([](DevServer &server, Store &) { AdverseEventBook::of(server)->failing.clear(); });
        field<QToolButton>(form, "pojuModify")->setChecked(true);
        field<QToolButton>(form, "pojuSave")->click();
        // Requests 0 and 1 are the failed create and the query after it. Action 8 here instead of
        // 6 shows that the form did not take the failed report for a stored one.
        QCOMPARE(f.link->server->requests(Data::AdverseEventType).at(2).action(), 8);
    }

    void storedReport()
    {
        EHealthFixture f;
        AskedBoxes asked;
        QJsonObject stored;
        f.link->server->run([&stored](DevServer &server, Store &) {
            // add() returns the report with the id and source identifier it was given, and the
            // view below is built from these. The values mix texts and numbers on purpose: the age
            // is "52" but the months are 3, and the form has to read both.
            stored = AdverseEventBook::of(server)->add(QJsonObject{
                {QStringLiteral("patientId"), 7},
                {QStringLiteral("age"), QStringLiteral("52")},
                {QStringLiteral("ageInMonths"), 3},
                {QStringLiteral("gender"), QStringLiteral("mees")},
                {QStringLiteral("category"), QStringLiteral("24")},
                {QStringLiteral("categoryOther"), QStringLiteral("Instrument murdus")},
                {QStringLiteral("status"), QStringLiteral("2")},
                {QStringLiteral("intraoperativeComplicationTransfusion"), 1},
                {QStringLiteral("detectedDate"), QStringLiteral("2026-02-10")},
                {QStringLiteral("occurrenceDate"), QStringLiteral("ei tea")},
                {QStringLiteral("occurrenceTime"), QStringLiteral("14:20:00")},
                {QStringLiteral("location"), QStringLiteral("L777")},
                {QStringLiteral("identifier"), QStringLiteral("POHAK-9")},
                {QStringLiteral("cTime"), QStringLiteral("2026-02-11T08:00:00")},
            });
        });
        AdverseEventDialog form;
        const QMap<QString, QVariant> view{{QStringLiteral("id"), stored.value(QStringLiteral("id")).toInt()},
                                           {QStringLiteral("sourceIdentifier"),
                                            stored.value(QStringLiteral("sourceIdentifier")).toString()}};
        // Report and patient disagree: the patient's gender is 1, "naine", and a birth on 1
        // January 1973 would give 53 years at the detected date. The form must show "mees" and 52,
        // the values of the report.
        QVERIFY(form.setupFromView(view, incidentPatient(7, QDate(1973, 1, 1), false), incidentAuthor()));
        QCOMPARE(field<QSpinBox>(form, "ageBox")->value(), 52);
        QCOMPARE(field<QSpinBox>(form, "ageInMonthsBox")->value(), 3);
        QCOMPARE(field<QComboBox>(form, "genderBox")->currentText(), QStringLiteral("mees"));
        QCOMPARE(field<QComboBox>(form, "cb_category")->currentData().toString(), QStringLiteral("24"));
        QCOMPARE(field<QComboBox>(form, "cb_status")->currentData().toString(), QStringLiteral("2"));
        QVERIFY(field<QCheckBox>(form, "cb_intraoperativeComplicationTransfusion")->isChecked());
        QCOMPARE(field<QDateEdit>(form, "de_detectedDate")->date(), QDate(2026, 2, 10));
        // "ei tea" is no date, so the box for the occurrence date stays off. The time beside it is
        // valid and is taken over on its own.
        QVERIFY(!field<QCheckBox>(form, "cb_addingOccurenceDate")->isChecked());
        QVERIFY(field<QCheckBox>(form, "cb_addOccurrenceTime")->isChecked());
        QCOMPARE(field<QTimeEdit>(form, "te_occurrenceTime")->time(), QTime(14, 20));
        QCOMPARE(field<QLineEdit>(form, "le_location")->text(), QStringLiteral("L777"));
        QCOMPARE(field<QLabel>(form, "lb_identifier")->text(), QStringLiteral("POHAK-9"));
        QCOMPARE(field<QLabel>(form, "lb_id")->text(), QString::number(stored.value(QStringLiteral("id")).toInt()));
        QCOMPARE(field<QLabel>(form, "l_cTime")->text(), QDateTime(QDate(2026, 2, 11), QTime(8, 0)).toString(Qt::TextDate));
        // Viewing: only "Muuda".
        QVERIFY(field<QToolButton>(form, "pojuModify")->isVisibleTo(&form));
        QVERIFY(!field<QToolButton>(form, "pojuSave")->isVisibleTo(&form));
        QVERIFY(!field<QWidget>(form, "gb_aEvent")->isEnabled());

        // Cancel puts the fields back, "Select..." included.
        field<QToolButton>(form, "pojuModify")->setChecked(true);
        choose(form, "cb_status", QStringLiteral("3"));
        choose(form, "cb_riskLevel", QStringLiteral("2"));
        field<QLineEdit>(form, "le_location")->setText(QStringLiteral("muu"));
        field<QToolButton>(form, "pojuCancel")->click();
        QCOMPARE(asked.titles().last(), QStringLiteral("Soovid tühistada?"));
        QCOMPARE(field<QComboBox>(form, "cb_status")->currentData().toString(), QStringLiteral("2"));
        // The stored report has no risk level, so going back means the placeholder and not the
        // value chosen before Cancel.
        QCOMPARE(field<QComboBox>(form, "cb_riskLevel")->currentIndex(), 0);
        QCOMPARE(field<QLineEdit>(form, "le_location")->text(), QStringLiteral("L777"));
        QVERIFY(!field<QToolButton>(form, "pojuModify")->isChecked());

        // A change carries the national identifier the server keeps.
        field<QToolButton>(form, "pojuModify")->setChecked(true);
        // The stored report lacks these required values, and the check would stop the save.
        // Status, category and its refinement are there already.
        for (const char *name : {"cb_preventiveAction", "cb_actuality", "cb_riskLevel", "cb_locationType", "cb_preventability"})
            choose(form, name, QStringLiteral("1"));
        field<QToolButton>(form, "pojuSave")->click();
        // Request 0 is the query made by setupFromView(). The change being number 1 also shows
        // that Cancel restored the fields without asking the server.
        const Data::Request change = f.link->server->requests(Data::AdverseEventType).at(1);
        QCOMPARE(change.action(), 6);
        QCOMPARE(change.parameter(QStringLiteral("identifier")).toString(), QStringLiteral("POHAK-9"));
        QCOMPARE(change.parameter(QStringLiteral("targetEventId")).toInt(), stored.value(QStringLiteral("id")).toInt());
        QCOMPARE(change.parameter(QStringLiteral("categoryOther")).toString(), QStringLiteral("Instrument murdus"));

        // A report of another patient is not shown.
        AdverseEventDialog other;
        // The view still names the report of patient 7. Since the patient given is 8, the setup
        // has to fail although the report exists.
        QVERIFY(!other.setupFromView(view, incidentPatient(8, QDate(1973, 1, 1), false), incidentAuthor()));
    }

    void errorBorder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("combo box") << "QComboBox";
        QTest::newRow("spin box") << "QSpinBox";
        QTest::newRow("date edit") << "QDateEdit";
        QTest::newRow("line edit") << "QLineEdit";
    }

    void errorBorder()
    {
        QFETCH(QString, kind);
        std::unique_ptr<QWidget> widget;
        if (kind == "QComboBox")
            widget = std::make_unique<QComboBox>();
        else if (kind == "QSpinBox")
            widget = std::make_unique<QSpinBox>();
        else if (kind == "QDateEdit")
            widget = std::make_unique<QDateEdit>();
        else
            widget = std::make_unique<QLineEdit>();
        ErrorBorderProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        // setStyle() does not take ownership, so the style stays a local object of the test.
        widget->setStyle(&style);
        widget->resize(160, 60);
        // One pixel in from the left edge at half height: column 0 belongs to the widget's own
        // frame, and the red line is expected just inside it.
        const QPoint inner(1, widget->height() / 2);
        // The unmarked colour is kept so that the last comparison can show that clearing the mark
        // restores it exactly.
        const QColor plain = pixelOf(*widget, inner);
        QVERIFY(!reddish(plain));
        // Setting the property is enough here: each grab() paints anew, and the style must look at
        // the property while painting.
        widget->setProperty("hasError", true);
        QVERIFY2(reddish(pixelOf(*widget, inner)), qPrintable(pixelOf(*widget, inner).name()));
        QVERIFY(reddish(pixelOf(*widget, QPoint(widget->width() / 2, 1))));
        // The corner stays outside the 2-pixel rounding; the outermost line is the frame's own.
        QVERIFY(!reddish(pixelOf(*widget, QPoint(0, widget->height() / 2))));
        widget->setProperty("hasError", false);
        QCOMPARE(pixelOf(*widget, inner), plain);
    }

    void errorBorderLeavesOtherKinds()
    {
        ErrorBorderProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        for (QWidget *widget : std::initializer_list<QWidget *>{new QCheckBox(QStringLiteral("x")), new QToolButton}) {
            // Takes over the widget made in the list above, so each one is deleted at the end of
            // its round.
            std::unique_ptr<QWidget> owner(widget);
            widget->setStyle(&style);
            widget->resize(80, 30);
            const QImage before = widget->grab().toImage();
            widget->setProperty("hasError", true);
            // The whole picture is compared, not one pixel: the mark must change nothing at all on
            // these kinds.
            QCOMPARE(widget->grab().toImage(), before);
        }
        // A primitive drawn without a widget takes the mark from the option's style object.
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QLineEdit marked;
        marked.setProperty("hasError", true);
        QStyleOption option;
        option.rect = image.rect();
        // With a null widget in drawPrimitive() the style object is the one way left to reach the
        // property.
        option.styleObject = &marked;
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_Frame, &option, &painter, nullptr);
        // Painting has to be finished before the image is read.
        painter.end();
        QVERIFY(reddish(image.pixelColor(1, 10)));

        // The frame of a plain text edit (its text area covers the frame's inside on screen).
        QPlainTextEdit text;
        QStyleOptionFrame frame;
        frame.initFrom(&text);
        // initFrom() copies the rectangle of the widget, so the size that fits the image has to be
        // set after it.
        frame.rect = QRect(0, 0, 40, 20);
        frame.frameShape = QFrame::StyledPanel;
        frame.lineWidth = 1;
        for (bool error : {false, true}) {
            text.setProperty("hasError", error);
            // The image is used again in each round, and red left from an earlier drawing would
            // spoil the result.
            image.fill(Qt::white);
            QPainter framePainter(&image);
            style.drawControl(QStyle::CE_ShapedFrame, &frame, &framePainter, &text);
            framePainter.end();
            QCOMPARE(reddish(image.pixelColor(1, 10)), error);
            // The middle of the top edge, as the point before was the middle of the left one.
            QCOMPARE(reddish(image.pixelColor(20, 1)), error);
        }
    }

    void picture()
    {
        EHealthFixture f;
        AdverseEventDialog form;
        QVERIFY(form.setupNew(incidentPatient(7, QDate(1980, 5, 4), true), incidentAuthor()));
        // The height comes from the size hint, so that no field is cut off at this width.
        form.resize(760, form.sizeHint().height());
        const QImage image = form.grab().toImage();
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        // Pictures are written only when the variable names a folder; the checks on the pixels run
        // either way.
        if (!folder.isEmpty())
            image.save(folder + QStringLiteral("/incident-report.png"));
        // A failed check marks the missing fields red and leaves the others as they were.
        {
            // Catches the message about missing fields, which would otherwise wait for a click.
            // The block ends it before the second picture.
            AskedBoxes asked;
            field<QToolButton>(form, "pojuSave")->click();
        }
        const QImage marked = form.grab().toImage();
        if (!folder.isEmpty())
            marked.save(folder + QStringLiteral("/incident-report-missing.png"));
        // Finds the same spot as errorBorder(), one pixel in at half height, but in the
        // coordinates of the form, since the picture is of the whole form.
        const auto edgeOf = [&form](const char *name) {
            QWidget *w = field<QWidget>(form, name);
            return w->mapTo(&form, QPoint(1, w->height() / 2));
        };
        QVERIFY(reddish(marked.pixelColor(edgeOf("cb_category"))));
        QVERIFY(reddish(marked.pixelColor(edgeOf("cb_riskLevel"))));
        QVERIFY(!reddish(marked.pixelColor(edgeOf("cb_code"))));
        QVERIFY(!reddish(marked.pixelColor(edgeOf("de_detectedDate"))));
        // The picture from before the failed check proves that the red came from the check and was
        // not there at opening.
        QVERIFY(!reddish(image.pixelColor(edgeOf("cb_category"))));
        // The tool bar sits under the incident group.
        QVERIFY(field<QToolButton>(form, "pojuSave")->geometry().top() > 0);
        QVERIFY(field<QWidget>(form, "gb_aEvent")->geometry().bottom() < field<QToolButton>(form, "pojuSave")->mapTo(&form, QPoint(0, 0)).y());
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestAdverseEventDialog)
#include "tst_adverseeventdialog.moc"
