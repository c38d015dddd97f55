// The medical-record windows against the stand-in: a patient's referrals (and the bill's choice),
// the organisation's e-consultations, the answers view, the answer editor and the organisation's
// e-consultation services.

#include "client/src/link/socket.h"
#include "client/src/medicalrecord/econsultanswercreationdialog.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/loadingdialog.h"
#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"
#include "client/src/medicalrecord/organizationeconsultresourcesdialog.h"
#include "client/src/medicalrecord/patientreferralsdialog.h"
#include "client/src/medicalrecord/recordquery.h"
#include "client/src/medicalrecord/referralanswersdialog.h"
#include "client/src/medicalrecord/referralmanagers.h"
#include "client/src/medicalrecord/referraltablemodels.h"
#include "client/src/medicalrecord/resourcemodels.h"
#include "data/core/personalcode.h"
#include "data/stream/requesttype.h"
#include "devserver/imagebank.h"
#include "tests/cache/cachetesthost.h"
#include "tests/medicalrecord/consolidatedcda.h"
#include "tests/medicalrecord/medicalrecordfixture.h"
#include "tests/medicalrecord/presentationfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace Zuvelo;

namespace {

// Adds the computed check digit to ten leading digits, so the result is a complete code. It runs
// while the constants below are initialised, and so must not rely on anything that main() sets up.
QString personalCode(const QString &firstTen)
{
    return firstTen + QString::number(Data::personalCodeCheckDigit(firstTen));
}

// The demo patients of the stand-in's referrals.
const QString WindowsKati = personalCode(QStringLiteral("4850615012"));
// The digits after the 3 give 20 November 1979 as the birthdate.
const QString Jaan = personalCode(QStringLiteral("3791120021"));

// Builds the patient as the dialogs receive one. They are unsaved values with no id, so the code
// is what identifies the patient to the service.
Data::Patient patient(const QString &code, const QString &first, const QString &last)
{
    Data::Patient patient;
    patient.setFirstName(first);
    patient.setLastName(last);
    patient.setPatientCode(code.toUtf8());
    // Marks the code as an Estonian one, and the query then sends "EST" as the country of the
    // patient's document.
    patient.setEst(true);
    return patient;
}

// The default licence is the author code of the demo referral, so this user may delete it. Tests
// pass another licence or level to get a user who may not.
Data::User doctor(const QByteArray &licence = "D12345", qint32 level = Data::User::DoctorLevel)
{
    Data::User user;
    user.setId(2);
    user.setFirstName(QStringLiteral("Mari"));
    user.setLastName(QStringLiteral("Maasikas"));
    user.setLicense(licence);
    user.setLevel(level);
    return user;
}

// Looks through all descendants for an object of type T with the given name. A miss ends the test
// program at once, so callers use the result without a null check. A widget with the right name
// but another type counts as a miss.
template <class T>
T *windowChild(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}

// The picture has a pixel of this colour.
bool shows(const QImage &image, const QColor &colour)
{
    // Compares exact colours and stops at the first hit. A pixel blended with its neighbours does
    // not count, so this suits areas filled with one colour. An empty image gives false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Writes a picture of the window when ZUVELO_SCREENSHOTS names a folder, and otherwise writes
// nothing. The folder must exist, as saving does not create it.
void saveWindowShot(QWidget *window, const QString &name)
{
    // Widgets shown by the last answer are laid out by posted events.
    QCoreApplication::sendPostedEvents();
    // Read after the posted events are sent, so the layout is settled even when no picture is
    // wanted. Tests that grab the window straight afterwards gain from that.
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Everything one test needs, built anew in each of them. Members are built in the order written
// and destroyed in reverse, so the managers, which keep a pointer to client, must stay below it.
// Tests declare their dialogs after this object, so the dialogs go first.
struct Windows
{
    CacheDatabase cache;
    MedicalRecordFixture records;
    PresentationFixture presentation;
    // Collects the message boxes instead of showing them, so a click that ends in a box returns
    // and the test can read its text.
    RecordingNotifier notifier;
    MedicalRecordManagerClient client;
    RecordQueryManager recordQueries{&client};
    ReferralQueryManager referralQueries{&client};
    ReferralStateManager referralStates{&client};
    ReferralAnswerQueryManager answerQueries{&client};
    ReferralAnswerStateManager answerStates{&client};
    MedicalResourceQueryManager resourceQueries{&client};
    MedicalResourceRequestManager resourceRequests{&client};
    // The titles of the questions asked so far. An empty list shows that a deletion was stopped
    // before the user was asked.
    QStringList questions;
    // The reply the question hook gives, read each time a question comes. With true a deletion
    // goes on as if the user had agreed.
    bool answerYes = true;

    Windows()
    {
        // Points the documents' style sheet at the presentation fixture, so opening a document
        // loads it from there. The address is captured by value, as the function is run by the
        // service and not here.
        const QString sheet = presentation.url(QStringLiteral("/xsl/cda.xsl"));
        records.service([sheet](MedicalRecords &service) { service.styleSheetUrl = sheet; });
        // The hook is shared by the whole program and keeps this object's address. The object must
        // therefore stay where it is for as long as the hook is set.
        setQuestionHook([this](const QString &title, const QString &) {
            questions.append(title);
            return answerYes;
        });
    }
    // Without this a later question would call a hook whose object is gone.
    ~Windows() { setQuestionHook(nullptr); }

    // The client's surroundings as the dialogs see them: the server's time, the current user and
    // clinic, and the server's settings. Tests set these before the step that reads them.
    FakeHost &host() { return records.link->host; }

    // The bodies the service received at an endpoint, in order.
    QList<QJsonObject> bodies(const QString &method, const QString &endpoint)
    {
        // Goes through all medical-record requests so far and keeps those where both method and
        // endpoint match. A request without a JSON body still adds an empty object, so the size of
        // the list is the number of calls.
        QList<QJsonObject> found;
        for (const Data::Request &request : records.requests(Data::MedicalRecordManagerRequest))
            if (request.parameter(QStringLiteral("httpMethod")).toString() == method
                && request.parameter(QStringLiteral("endpoint")).toString() == endpoint)
                found.append(QJsonDocument::fromJson(request.parameter(QStringLiteral("requestBody")).toByteArray()).object());
        return found;
    }

    // The texts of all boxes since the test began, good news as well as bad. The list only grows,
    // so tests look at last() for the newest, which needs at least one box.
    QStringList warnings() const
    {
        QStringList texts;
        for (const RecordingNotifier::Box &box : notifier.boxes)
            texts.append(box.text);
        return texts;
    }

    // Adds a referral of the given kind and status to the service, as written by `author`.
    void addReferral(const QString &patientCode, int kind, const QString &status, const QString &performer,
                     int expiresInDays, const QString &authorCode = QStringLiteral("D12345"),
                     const QString &qualifier = QStringLiteral("E300"))
    {
        // All arguments are captured by value because the service runs the function. The service's
        // lists may be touched only inside such a function.
        records.service([=](MedicalRecords &service) {
            // The first stored referral serves as a pattern. Whatever is not changed below, such
            // as the submission time and the rest of the patient, stays as it is there.
            MedicalRecords::Referral referral = service.referrals().first();
            // The number grows with the store: with the two demo referrals the first added one
            // gets 5002 and the next 5003. A number the store already has would replace that
            // referral instead of adding one.
            referral.extension = QString::number(5000 + service.referrals().size());
            referral.kind = kind;
            referral.status = status;
            QJsonObject body = referral.body;
            // QJsonObject::value() returns a copy, so a change inside does not reach the body by
            // itself. Each level has to be put back into the one above it: the document into the
            // patient, the patient into the body.
            QJsonObject patient = body.value(QStringLiteral("patient")).toObject();
            QJsonObject document = patient.value(QStringLiteral("idDocument")).toObject();
            document.insert(QStringLiteral("idCode"), patientCode);
            patient.insert(QStringLiteral("idDocument"), document);
            body.insert(QStringLiteral("patient"), patient);
            body.insert(QStringLiteral("performerOrganization"),
                        QJsonObject{{QStringLiteral("registrationCode"), performer}, {QStringLiteral("name"), QStringLiteral("Asutus")}});
            // Counted from the link's clock, the same one the windows use to decide what is about
            // to expire.
            body.insert(QStringLiteral("expiryDate"), Socket::dateTime().date().addDays(expiresInDays).toString(Qt::ISODate));
            QJsonObject service0 = body.value(QStringLiteral("requestedService")).toObject();
            QJsonArray qualifiers = service0.value(QStringLiteral("qualifiers")).toArray();
            QJsonObject first = qualifiers.first().toObject();
            first.insert(QStringLiteral("code"), qualifier);
            // Replaces the code of the first qualifier and keeps its name and code system. The
            // pattern referral must have at least one qualifier, as this writes to element 0.
            qualifiers[0] = first;
            service0.insert(QStringLiteral("qualifiers"), qualifiers);
            body.insert(QStringLiteral("requestedService"), service0);
            referral.body = body;
            QJsonObject author = referral.author;
            // Changes the code alone, so the author keeps the name from the pattern.
            author.insert(QStringLiteral("healthWorkerCode"), authorCode);
            referral.author = author;
            service.putReferral(referral);
        });
    }
};

// Has no init() or cleanup(): each test makes its own Windows object, whose destructor does the
// clearing up even when a check returns early.
class TestMedicalRecordWindows : public QObject
{
    Q_OBJECT

private slots:
    // The types are registered once for the whole run, before the first test sends a request.
    void initTestCase() { Data::registerTypes(); }

    // ---- the patient's referrals ----

    void patientReferralsPeriodAndFilters()
    {
        Windows w;
        // Set before the dialog is made, because its date fields are filled in the constructor and
        // read right below.
        w.host().serverTime = QDateTime(QDate(2025, 3, 15), QTime(10, 0));
        PatientReferralsDialog dialog(&w.referralQueries, &w.referralStates, &w.recordQueries);
        auto *start = windowChild<QDateEdit>(&dialog, "dateEdit_submissionStart");
        auto *end = windowChild<QDateEdit>(&dialog, "dateEdit_submissionEnd");
        // The default period is 180 days: from 16 September 2024 to 15 March 2025. Neither end can
        // be set later than today.
        QCOMPARE(start->date(), QDate(2024, 9, 16));
        QCOMPARE(end->date(), QDate(2025, 3, 15));
        QCOMPARE(start->maximumDate(), QDate(2025, 3, 15));
        QCOMPARE(end->maximumDate(), QDate(2025, 3, 15));
        auto *types = windowChild<QComboBox>(&dialog, "comboBox_referralType");
        // The six kinds and the entry for no choice make seven. With that entry at 0, the
        // examination referral sits at index 5.
        QCOMPARE(types->count(), 7);
        QCOMPARE(types->itemText(0), QStringLiteral("(määramata)"));
        QCOMPARE(types->itemText(5), QStringLiteral("Saatekiri uuringule"));

        dialog.setPatient(patient(WindowsKati, QStringLiteral("Kati"), QStringLiteral("Karu")));
        dialog.setUser(doctor());
        dialog.setOrganizationCode(QStringLiteral("10000001"));
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_patientInfo")->text(), QStringLiteral("Kati Karu (%1)").arg(WindowsKati));
        // Showing the window sends the first query, so patient, user and organisation have to be
        // set before this.
        dialog.show();
        const QString endpoint = QStringLiteral("/v1/referral/list-query/patient");
        QVERIFY(LinkFixture::waitFor([&] { return w.bodies(QStringLiteral("POST"), endpoint).size() == 1; }));
        QJsonObject body = w.bodies(QStringLiteral("POST"), endpoint).first();
        // With no type chosen and the box unticked the keys are left out altogether, not sent
        // empty.
        QVERIFY(!body.contains(QStringLiteral("referralTypes")));
        QVERIFY(!body.contains(QStringLiteral("referrerHealthWorkerCode")));
        QCOMPARE(body.value(QStringLiteral("referralSubmissionPeriod")).toObject().value(QStringLiteral("startDate")).toString(),
                 QStringLiteral("2024-09-16"));
        QCOMPARE(body.value(QStringLiteral("patientId")).toObject().value(QStringLiteral("country")).toString(), QStringLiteral("EST"));

        types->setCurrentIndex(5);
        windowChild<QCheckBox>(&dialog, "checkBox_userReferralsOnly")->setChecked(true);
        windowChild<QPushButton>(&dialog, "button_inquireReferrals")->click();
        QVERIFY(LinkFixture::waitFor([&] { return w.bodies(QStringLiteral("POST"), endpoint).size() == 2; }));
        body = w.bodies(QStringLiteral("POST"), endpoint).last();
        QCOMPARE(body.value(QStringLiteral("referralTypes")).toArray(), QJsonArray{QStringLiteral("examinationReferral")});
        // The box limits the list to the user's own referrals by sending the licence as the
        // referrer's code.
        QCOMPARE(body.value(QStringLiteral("referrerHealthWorkerCode")).toString(), QStringLiteral("D12345"));

        // A start after the end sends nothing.
        start->setDate(QDate(2025, 3, 10));
        // The date fields themselves allow a start after the end: both days lie before the maximum
        // of 15 March. The order is checked when the query is asked for.
        end->setDate(QDate(2025, 3, 1));
        windowChild<QPushButton>(&dialog, "button_inquireReferrals")->click();
        // Read without waiting, as the check and its box happen within the click.
        QCOMPARE(w.warnings().last(), QStringLiteral("Saatmisperioodi alguskuupäev ei saa olla suurem kui perioodi lõpukuupäev"));
        QCOMPARE(w.bodies(QStringLiteral("POST"), endpoint).size(), 2);
    }

    // The dialog is kept between openings, so the day may change while it is hidden. The test
    // crosses midnight between two showings and compares the periods that were sent.
    void patientReferralsPeriodFollowsTheDay()
    {
        Windows w;
        w.host().serverTime = QDateTime(QDate(2025, 3, 15), QTime(23, 50));
        PatientReferralsDialog dialog(&w.referralQueries, &w.referralStates, &w.recordQueries);
        dialog.setPatient(patient(WindowsKati, QStringLiteral("Kati"), QStringLiteral("Karu")));
        dialog.setUser(doctor());
        dialog.setOrganizationCode(QStringLiteral("10000001"));
        auto *start = windowChild<QDateEdit>(&dialog, "dateEdit_submissionStart");
        auto *end = windowChild<QDateEdit>(&dialog, "dateEdit_submissionEnd");
        const QString endpoint = QStringLiteral("/v1/referral/list-query/patient");
        // Reads one end of the period from the newest list request, so it must be called after the
        // wait for that request.
        const auto period = [&](const char *key) {
            return w.bodies(QStringLiteral("POST"), endpoint).last().value(QStringLiteral("referralSubmissionPeriod"))
                .toObject().value(QLatin1String(key)).toString();
        };

        // The user's own period holds while the day lasts.
        start->setDate(QDate(2025, 3, 1));
        dialog.show();
        // The date was changed before the first showing. Showing on the same day must not put the
        // default back.
        QVERIFY(LinkFixture::waitFor([&] { return w.bodies(QStringLiteral("POST"), endpoint).size() == 1; }));
        QCOMPARE(period("startDate"), QStringLiteral("2025-03-01"));
        dialog.hide();

        // Shown again after midnight, the period ends today and today can be chosen.
        w.host().serverTime = QDateTime(QDate(2025, 3, 16), QTime(0, 5));
        dialog.show();
        QVERIFY(LinkFixture::waitFor([&] { return w.bodies(QStringLiteral("POST"), endpoint).size() == 2; }));
        QCOMPARE(period("endDate"), QStringLiteral("2025-03-16"));
        // A new day resets both ends, not just the last one: the start is 180 days before 16
        // March, and the user's 1 March is gone.
        QCOMPARE(period("startDate"), QStringLiteral("2024-09-17"));
        // The limit has to move along with the day. If it stayed at 15 March, the new end date
        // could not be set.
        QCOMPARE(end->maximumDate(), QDate(2025, 3, 16));
        QCOMPARE(start->maximumDate(), QDate(2025, 3, 16));
        // "Viimati uuendatud:" goes by the same clock.
        const QString updated = QLocale().toString(QDateTime(QDate(2025, 3, 16), QTime(0, 5)), QLocale::ShortFormat);
        auto *label = windowChild<QLabel>(&dialog, "label_lastQueryTime");
        // The label is written when the answer is handled, which is after the request was counted,
        // hence the wait.
        QVERIFY(LinkFixture::waitFor([&] { return label->text() == updated; }));
    }

    // The remove column stands for two widgets, the delete button and the box for the user's own
    // referrals, since they are shown to the same users.
    void patientReferralsButtonsByLevel_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("resident");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("remove");
        QTest::newRow("registrar") << qint32(Data::User::ReceptionLevel) << false << false << false;
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << false << true << true;
        QTest::newRow("resident") << qint32(Data::User::DoctorLevel) << true << true << false;
    }
    void patientReferralsButtonsByLevel()
    {
        QFETCH(qint32, level);
        QFETCH(bool, resident);
        Windows w;
        PatientReferralsDialog dialog(&w.referralQueries, &w.referralStates, &w.recordQueries);
        Data::User user = doctor("D12345", level);
        // Having this parameter is what makes the user a resident. The level stays that of a
        // doctor.
        if (resident)
            user.setParam(QStringLiteral("residentDoctor"), 12);
        dialog.setUser(user);
        // Asks isHidden() because the dialog is not shown in this test: isVisible() would be false
        // for every child, whatever setUser did.
        QTEST(!windowChild<QPushButton>(&dialog, "button_openReferral")->isHidden(), "open");
        QTEST(!windowChild<QPushButton>(&dialog, "button_deleteReferral")->isHidden(), "remove");
        QTEST(!windowChild<QCheckBox>(&dialog, "checkBox_userReferralsOnly")->isHidden(), "remove");
        // Every row must keep this button, so it is checked without a column of its own.
        QVERIFY(!windowChild<QPushButton>(&dialog, "button_showAnswers")->isHidden());
    }

    // The demo referral was written by D12345 at 10000001. The first row differs from that in
    // letter case alone and is refused, so the codes are compared exactly. An empty warning marks
    // the row where the deletion goes through.
    void patientReferralDeletionChecks_data()
    {
        QTest::addColumn<QByteArray>("licence");
        QTest::addColumn<QString>("organization");
        QTest::addColumn<QString>("warning");
        QTest::newRow("author in other letter case") << QByteArray("d12345") << QStringLiteral("10000001")
                                                     << QStringLiteral("Kasutaja tervishoiutöötaja kood ei ole sama, mis saatekirja autoril");
        QTest::newRow("other organisation") << QByteArray("D12345") << QStringLiteral("10000009")
                                            << QStringLiteral("Kasutaja asutuse registrikood ei ole sama, mis saatekirja autori asutusel");
        QTest::newRow("both: the author first") << QByteArray("X1") << QStringLiteral("10000009")
                                                << QStringLiteral("Kasutaja tervishoiutöötaja kood ei ole sama, mis saatekirja autoril");
        QTest::newRow("the author") << QByteArray("D12345") << QStringLiteral("10000001") << QString();
    }
    // Runs the same click for each user. The refused rows must end in the dialog, with no question
    // and no request, and the last row goes all the way to the service.
    void patientReferralDeletionChecks()
    {
        QFETCH(QByteArray, licence);
        QFETCH(QString, organization);
        QFETCH(QString, warning);
        Windows w;
        PatientReferralsDialog dialog(&w.referralQueries, &w.referralStates, &w.recordQueries);
        dialog.setPatient(patient(WindowsKati, QStringLiteral("Kati"), QStringLiteral("Karu")));
        dialog.setUser(doctor(licence));
        dialog.setOrganizationCode(organization);
        dialog.show();
        auto *table = windowChild<QTableView>(&dialog, "tableView_referrals");
        QVERIFY(LinkFixture::waitFor([&] { return table->model()->rowCount() == 1; }));
        // Clicked before any row is selected, to show that the selection is checked ahead of the
        // user's rights.
        windowChild<QPushButton>(&dialog, "button_deleteReferral")->click();
        QCOMPARE(w.warnings().last(), QStringLiteral("Saatekirja pole valitud"));
        table->selectRow(0);
        windowChild<QPushButton>(&dialog, "button_deleteReferral")->click();
        const QString endpoint = QStringLiteral("/v1/referral/submission");
        if (!warning.isEmpty()) {
            QCOMPARE(w.warnings().last(), warning);
            QVERIFY(w.questions.isEmpty());
            QCOMPARE(w.bodies(QStringLiteral("DELETE"), endpoint).size(), 0);
            return;
        }
        QCOMPARE(w.questions, QStringList{QStringLiteral("Saatekirja kustutamine")});
        // The row is removed before this box appears, so the row count below needs no wait of its
        // own.
        QVERIFY(LinkFixture::waitFor([&] { return w.warnings().last() == QLatin1String("Saatekiri kustutatud"); }));
        QCOMPARE(table->model()->rowCount(), 0);
        QVERIFY(windowChild<QWidget>(&dialog, "widget_lastQueryTime")->isVisible());
        const QJsonObject body = w.bodies(QStringLiteral("DELETE"), endpoint).first();
        // The type comes from the listed referral: 63.9 is the code of an e-consultation.
        QCOMPARE(body.value(QStringLiteral("recordType")).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("63.9"));
        int left = -1;
        // service() has run the function by the time it returns, which makes it possible to write
        // to a local and read it on the next line.
        w.records.service([&](MedicalRecords &service) { left = service.referrals().size(); });
        // One of the two demo referrals is left, the other patient's.
        QCOMPARE(left, 1);
        QVERIFY(dialog.isVisible());
    }

    // In this mode the window is there to give back an id. The open button becomes the choosing
    // button, and a double click on a row accepts the dialog just as that button does.
    void choiceModeGivesTheChosenReferral()
    {
        Windows w;
        PatientReferralsDialog dialog(&w.referralQueries, &w.referralStates, &w.recordQueries);
        dialog.setPatient(patient(WindowsKati, QStringLiteral("Kati"), QStringLiteral("Karu")));
        dialog.setUser(doctor("R1", Data::User::ReceptionLevel)); // not a doctor: the choice is still allowed
        dialog.setOrganizationCode(QStringLiteral("10000001"));
        dialog.setChoiceMode(true);
        auto *choose = windowChild<QPushButton>(&dialog, "button_openReferral");
        QCOMPARE(choose->text(), QStringLiteral("Vali"));
        QVERIFY(!choose->isHidden());
        // Nothing is chosen until the user accepts a row, so the result is empty here and has to
        // be tested before it is used.
        QVERIFY(!dialog.chosenReferralId());
        dialog.show();
        auto *table = windowChild<QTableView>(&dialog, "tableView_referrals");
        QVERIFY(LinkFixture::waitFor([&] { return table->model()->rowCount() == 1; }));
        table->selectRow(0);
        // The signal is emitted directly, which spares the test from working out where the row is
        // on the screen.
        emit table->doubleClicked(table->model()->index(0, 0));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.chosenReferralId());
        QCOMPARE(dialog.chosenReferralId()->root, MedicalRecords::ReferralRoot);
        QCOMPARE(dialog.chosenReferralId()->extension, QStringLiteral("1000"));
        // In the ordinary mode a referral is opened by fetching its document. Here no document may
        // be asked for.
        QCOMPARE(w.bodies(QStringLiteral("POST"), QStringLiteral("/v1/record/query")).size(), 0);
    }

    // A referral chosen while its list is asked again (the window kept from its last opening asks
    // as it shows) stays chosen once the answer's rows replace the old ones: the user's next click,
    // open or answer, is meant for it.
    void aChoiceOutlivesTheListAskedAgain_data()
    {
        // One flag picks the window under test, as both lists must behave alike.
        QTest::addColumn<bool>("organisation");
        QTest::newRow("the organisation's e-consultations") << true;
        QTest::newRow("the patient's referrals") << false;
    }

    // Selects the second row, lets the list grow by one behind the window's back and asks for it
    // again. The selected row must show the same texts afterwards, wherever it now stands.
    void aChoiceOutlivesTheListAskedAgain()
    {
        QFETCH(bool, organisation);
        Windows w;
        const QString performer = QStringLiteral("90000002");
        // The referrals differ in their expiry date, 20, 30 and 40 days ahead, so that the row
        // texts can tell them apart.
        w.addReferral(WindowsKati, 1, QStringLiteral("open"), performer, 20);
        w.addReferral(WindowsKati, 1, QStringLiteral("open"), performer, 30);
        std::unique_ptr<QDialog> dialog;
        // The two windows have different setters, so each is set up through its own type before
        // the common pointer takes ownership of it.
        if (organisation) {
            auto *list = new OrganizationEConsultListDialog(&w.referralQueries, &w.recordQueries);
            list->setOrganizationCode(performer);
            list->setUser(doctor());
            dialog.reset(list);
        } else {
            auto *list = new PatientReferralsDialog(&w.referralQueries, &w.referralStates, &w.recordQueries);
            list->setPatient(patient(WindowsKati, QStringLiteral("Kati"), QStringLiteral("Karu")));
            list->setUser(doctor());
            list->setOrganizationCode(QStringLiteral("10000001"));
            dialog.reset(list);
        }
        auto *table = windowChild<QTableView>(dialog.get(), organisation ? "tableView_openReferrals" : "tableView_referrals");
        // The query button is clicked with the mouse further down, at its place in the window, so
        // the window gets a proper size first.
        dialog->resize(1200, 600);
        dialog->show();
        QVERIFY(LinkFixture::waitFor([&] { return table->model()->rowCount() >= 2; }));
        const int before = table->model()->rowCount();
        // Takes the displayed texts of a whole row. The row number is no use for the comparison,
        // as the new referral may be placed above the chosen one.
        const auto rowTexts = [table](int row) {
            QStringList texts;
            for (int column = 0; column < table->model()->columnCount(); ++column)
                texts << table->model()->index(row, column).data().toString();
            return texts;
        };
        table->selectRow(1);
        const QStringList chosen = rowTexts(1);
        // Meanwhile the register holds one more.
        w.addReferral(WindowsKati, 1, QStringLiteral("open"), performer, 40);
        // A true mouse click, as the user's would be, rather than a call of click().
        QTest::mouseClick(windowChild<QPushButton>(dialog.get(), "button_inquireReferrals"), Qt::LeftButton);
        // Waits for one row more than before, so the selection is read after the old rows have
        // been replaced.
        QVERIFY(LinkFixture::waitFor([&] { return table->model()->rowCount() == before + 1; }));
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(rowTexts(selected.first().row()), chosen);
    }

    // Calls the picker twice with the same parent window. The dialog must be gone after each call,
    // while the client and managers made by the first call stay and serve the second.
    void theBillsPickerGivesTheChosenNumber()
    {
        Windows w;
        // The picker gets no user as an argument and takes the current one from the host.
        w.host().currentUser = doctor();
        QWidget parent;
        // The picker runs modally: the user picks the first row once the list has come.
        QTimer user;
        // pickReferralNumber() does not return until its dialog closes, so the test cannot act
        // after the call. The timer keeps firing inside the dialog's event loop and plays the user
        // there.
        connect(&user, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<PatientReferralsDialog *>(QApplication::activeModalWidget());
            auto *table = dialog ? dialog->findChild<QTableView *>(QStringLiteral("tableView_referrals")) : nullptr;
            // Early ticks find no dialog yet, or a table whose rows have not come. They do nothing
            // and leave it to a later tick.
            if (!table || table->model()->rowCount() == 0)
                return;
            table->selectRow(0);
            windowChild<QPushButton>(dialog, "button_openReferral")->click();
        });
        user.start(20);
        const Data::Patient kati = patient(WindowsKati, QStringLiteral("Kati"), QStringLiteral("Karu"));
        const std::optional<QString> number = pickReferralNumber(&parent, kati);
        // The picker gives the id's extension, which is the part a bill shows as the number.
        QCOMPARE(number, std::optional<QString>(QStringLiteral("1000")));
        QVERIFY(parent.findChildren<PatientReferralsDialog *>().isEmpty());
        // The bill's next choice goes through the same service client and managers.
        const QList<MedicalRecordManagerClient *> clients = parent.findChildren<MedicalRecordManagerClient *>();
        QCOMPARE(clients.size(), 1);
        const QList<ReferralQueryManager *> queries = parent.findChildren<ReferralQueryManager *>();
        QCOMPARE(queries.size(), 1);
        // The timer is still running and picks the row in this dialog as well.
        QCOMPARE(pickReferralNumber(&parent, kati), std::optional<QString>(QStringLiteral("1000")));
        user.stop();
        // The same objects as before, compared by pointer. New ones for each choice would pile up
        // under the parent window.
        QCOMPARE(parent.findChildren<MedicalRecordManagerClient *>(), clients);
        QCOMPARE(parent.findChildren<ReferralQueryManager *>(), queries);
        QVERIFY(parent.findChildren<PatientReferralsDialog *>().isEmpty());
    }

    // Walks through the e-consultation windows as they are wired for the main window: from the
    // list to the answers of a referral, deleting the answer there, and back to a list that has
    // been asked again.
    void mainWindowOpenerWiresTheListToItsAnswers()
    {
        Windows w;
        w.host().currentUser = doctor();
        Data::Clinic clinic;
        clinic.setId(1);
        clinic.setName(QStringLiteral("Ortodontia keskus"));
        // This number goes out as the inquiring organisation in both list queries. It also matches
        // the stored answer's author organisation, which the deletion depends on.
        clinic.setRegNo("90000002");
        clinic.setLicenceNo("L1");
        w.host().currentClinic = clinic;
        w.records.service([](MedicalRecords &service) {
            MedicalRecords::ReferralAnswer stored;
            stored.extension = QStringLiteral("7001");
            stored.referral = service.referrals().first().extension;
            stored.body = {{QStringLiteral("patient"), service.referrals().first().body.value(QStringLiteral("patient"))},
                           {QStringLiteral("authorOrganization"),
                            QJsonObject{{QStringLiteral("registrationCode"), QStringLiteral("90000002")},
                                        {QStringLiteral("name"), QStringLiteral("Ortodontia keskus")}}}};
            stored.submitted = QDateTime::currentDateTime();
            // The referral's author has the code D12345, the same as the user here. With another
            // author the dialog would refuse the deletion and the steps below would not finish.
            stored.author = service.referrals().first().author;
            service.putAnswer(stored);
        });
        QWidget mainWindow;
        EConsultWindows *windows = EConsultWindows::of(&mainWindow);
        // Asking again for the same main window gives the same set of windows, so the list and the
        // answers view are kept between openings.
        QCOMPARE(EConsultWindows::of(&mainWindow), windows);
        const QString listQuery = QStringLiteral("/v1/referral/list-query/organization");
        // The user asks for the open referral's answers and deletes the one answer there.
        int step = 0;
        QTimer user;
        // A small state machine driven by the timer, as openList() blocks until the list is
        // closed. Each step acts only when the expected window is the active modal one and has its
        // rows, and otherwise waits for the next tick.
        connect(&user, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (step == 0 && modal == windows->listDialog()) {
                auto *table = windowChild<QTableView>(modal, "tableView_openReferrals");
                if (table->model()->rowCount() == 0)
                    return;
                table->selectRow(0);
                // Moved on before the button is clicked, so that later ticks look for the answers
                // view and do not select the row and click again.
                step = 1;
                // Either tab's button asks for the selected referral of the current tab. It runs the
                // answers view modally, so it is clicked outside this timer's call.
                QPushButton *button = windowChild<QPushButton>(modal, "button_openAnswersList");
                // Qt does not fire a timer again while its own handler is still running. If the
                // answers view were run from inside this handler, no further tick would come to
                // work in it.
                QTimer::singleShot(0, button, [button] { emit button->clicked(); });
            } else if (step == 1 && modal == windows->answersDialog()) {
                auto *table = windowChild<QTableView>(modal, "tableView");
                if (table->model()->rowCount() == 0)
                    return;
                table->selectRow(0);
                step = 2;
                // The question is answered by the hook at once. After the deletion the answers
                // view closes by itself, which makes the list the active window again.
                windowChild<QPushButton>(modal, "button_deleteAnswer")->click();
            } else if (step == 2 && modal == windows->listDialog()
                       && w.bodies(QStringLiteral("POST"), listQuery).size() >= 2) {
                // Reached when the list has been asked for a second time. That is the refresh
                // after the deletion, and it tells that the deletion was passed on to the list.
                step = 3;
                windows->listDialog()->reject();
            }
        });
        user.start(20);
        // Returns once step 2 has rejected the list, and the timer is stopped after it.
        windows->openList();
        user.stop();
        QCOMPARE(step, 3);
        QCOMPARE(w.warnings().filter(QStringLiteral("Vastus kustutatud")).size(), 1);
        const QJsonObject answers = w.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral-answer/list-query")).first();
        QCOMPARE(answers.value(QStringLiteral("inquirerOrganizationCode")).toString(), QStringLiteral("90000002"));
        QCOMPARE(w.bodies(QStringLiteral("POST"), listQuery).first().value(QStringLiteral("inquirerOrganizationCode")).toString(),
                 QStringLiteral("90000002"));
    }

    // Rows of one patient must not be seen under another's name, and old rows must not stay after
    // a query that failed.
    void anotherPatientAndAFailedQueryShowNoRows()
    {
        Windows w;
        PatientReferralsDialog dialog(&w.referralQueries, &w.referralStates, &w.recordQueries);
        dialog.setPatient(patient(WindowsKati, QStringLiteral("Kati"), QStringLiteral("Karu")));
        dialog.setUser(doctor());
        dialog.setOrganizationCode(QStringLiteral("10000001"));
        dialog.show();
        auto *table = windowChild<QTableView>(&dialog, "tableView_referrals");
        QVERIFY(LinkFixture::waitFor([&] { return table->model()->rowCount() == 1; }));
        dialog.hide();
        dialog.setPatient(patient(Jaan, QStringLiteral("Jaan"), QStringLiteral("Tamm")));
        // No query has been made for the new patient yet. Setting the patient empties the table at
        // once.
        QCOMPARE(table->model()->rowCount(), 0);

        dialog.setPatient(patient(WindowsKati, QStringLiteral("Kati"), QStringLiteral("Karu")));
        dialog.show();
        QVERIFY(LinkFixture::waitFor([&] { return table->model()->rowCount() == 1; }));
        // Switched on after the first list has come, so the table has a row to lose.
        w.records.service([](MedicalRecords &service) { service.failure = MedicalRecords::ServerErrorEmpty; });
        windowChild<QPushButton>(&dialog, "button_inquireReferrals")->click();
        // The failure goes to the error window and not to a message box, so it is looked for in
        // the presentation fixture.
        QVERIFY(LinkFixture::waitFor([&] { return PresentationFixture::errors().size() == 1; }));
        QCOMPARE(PresentationFixture::errors().first().message, QStringLiteral("Saatekirjade nimekirja pärimine ebaõnnestus"));
        QCOMPARE(table->model()->rowCount(), 0);
    }

    // Covers the two ways on from a selected referral: its answers, which the dialog asks for by a
    // signal, and its document, which it fetches and opens itself.
    void openingAReferralPresentsItAndAnswersAreAskedFor()
    {
        Windows w;
        PatientReferralsDialog dialog(&w.referralQueries, &w.referralStates, &w.recordQueries);
        QSignalSpy answers(&dialog, &PatientReferralsDialog::answersListRequested);
        dialog.setPatient(patient(WindowsKati, QStringLiteral("Kati"), QStringLiteral("Karu")));
        dialog.setUser(doctor());
        dialog.setOrganizationCode(QStringLiteral("10000001"));
        dialog.show();
        auto *table = windowChild<QTableView>(&dialog, "tableView_referrals");
        QVERIFY(LinkFixture::waitFor([&] { return table->model()->rowCount() == 1; }));
        // Without a selection the dialog warns and must not emit the signal, as a receiver would
        // get an empty id.
        windowChild<QPushButton>(&dialog, "button_showAnswers")->click();
        QCOMPARE(w.warnings().last(), QStringLiteral("Saatekirja pole valitud"));
        QCOMPARE(answers.size(), 0);
        table->selectRow(0);
        windowChild<QPushButton>(&dialog, "button_showAnswers")->click();
        QCOMPARE(answers.size(), 1);
        // The signal carries all that the answers view needs: first the referral's id, then the
        // patient's document.
        QCOMPARE(answers.first().at(0).value<ItemId>().extension, QStringLiteral("1000"));
        QCOMPARE(answers.first().at(1).value<IdDocument>().idCode, WindowsKati);

        windowChild<QPushButton>(&dialog, "button_openReferral")->click();
        // Allows up to 15 seconds, as the document has to be fetched and turned into a page with
        // its style sheet before it is opened.
        QTRY_COMPARE_WITH_TIMEOUT(PresentationFixture::opened().size(), 1, 15000);
        // What is opened is a local HTML file made from the document, not an address at the
        // service.
        QVERIFY(PresentationFixture::opened().first().toLocalFile().endsWith(QLatin1String(".html")));
        saveWindowShot(&dialog, QStringLiteral("patientreferrals"));
        // Taken after saveWindowShot, which has sent the posted layout events.
        const QImage picture = dialog.grab().toImage();
        // The table shows its row: the selection's highlight is painted.
        QVERIFY(shows(picture, dialog.palette().color(QPalette::Highlight)));
    }

    // ---- the organisation's e-consultations ----

    void organisationListTabsAndMarks()
    {
        Windows w;
        // 2 open (one ending in two days), 1 answered (ending tomorrow), 1 cancelled.
        w.records.service([](MedicalRecords &service) {
            // The second demo referral did not have this status before. It keeps its id when it is
            // put back, so it is replaced and the total stays the same.
            MedicalRecords::Referral canceled = service.referrals().at(1);
            canceled.status = QStringLiteral("canceled");
            service.putReferral(canceled);
        });
        // Expires in two days and is open, so it is the row that has to carry the warning colour.
        w.addReferral(WindowsKati, 1, QStringLiteral("open"), QStringLiteral("90000002"), 2);
        // Expires even sooner but is already answered, so it must not be marked.
        w.addReferral(Jaan, 1, QStringLiteral("completed"), QStringLiteral("90000002"), 1);
        w.addReferral(Jaan, 1, QStringLiteral("open"), QStringLiteral("90000099"), 40); // another organisation's
        OrganizationEConsultListDialog dialog(&w.referralQueries, &w.recordQueries);
        dialog.setOrganizationCode(QStringLiteral("90000002"));
        dialog.setUser(doctor());
        dialog.resize(1200, 600);
        dialog.show();
        auto *tabs = windowChild<QTabWidget>(&dialog, "tabWidget");
        // The demo referral that is open and the one added above. The numbers on the tabs are
        // written when the answer is handled, so the other tabs can be read right after this wait.
        QVERIFY(LinkFixture::waitFor([&] { return tabs->tabText(0) == QLatin1String("Avatud (2)"); }));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Vastatud (1)"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Muu (1)"));
        QVERIFY(windowChild<QWidget>(&dialog, "widget_lastQueryTime")->isVisible());
        auto *open = windowChild<QTableView>(&dialog, "tableView_openReferrals");
        QVERIFY(open->isColumnHidden(0));
        const QDate today = Socket::dateTime().date();
        // This list starts 30 days back, where the patient's list goes back 180.
        QCOMPARE(windowChild<QDateEdit>(&dialog, "dateEdit_submissionStart")->date(), today.addDays(-30));
        QCOMPARE(windowChild<QDateEdit>(&dialog, "dateEdit_submissionEnd")->maximumDate(), today);

        const QColor mark(255, 115, 84);
        saveWindowShot(&dialog, QStringLiteral("organisationlist"));
        // Grabs the viewport alone, so the header and the frame of the table cannot supply the
        // colour.
        QVERIFY(shows(open->viewport()->grab().toImage(), mark));
        // The second table is brought to the front first, so that it is laid out and painted with
        // its row when it is grabbed.
        tabs->setCurrentIndex(1);
        auto *completed = windowChild<QTableView>(&dialog, "tableView_completedReferrals");
        QCOMPARE(completed->model()->rowCount(), 1);
        QVERIFY(!shows(completed->viewport()->grab().toImage(), mark));
    }

    // Checks the service box in both positions: with all services the filter is left out of the
    // query, and with one chosen its code goes to the service, which does the filtering.
    void organisationListServiceFilter()
    {
        Windows w;
        // The demo referral has the qualifier E300. This one gets E310, so choosing a service can
        // tell the two apart.
        w.addReferral(WindowsKati, 1, QStringLiteral("open"), QStringLiteral("90000002"), 30, QStringLiteral("D12345"),
                      QStringLiteral("E310"));
        OrganizationEConsultListDialog dialog(&w.referralQueries, &w.recordQueries);
        dialog.setOrganizationCode(QStringLiteral("90000002"));
        dialog.setUser(doctor());
        auto *services = windowChild<QComboBox>(&dialog, "comboBox_service");
        QCOMPARE(services->itemText(0), QStringLiteral("Kõik teenused"));
        // The entry for all services and two from the catalogue. They arrive although the window
        // has not been shown yet, so the catalogue is not asked for by showing.
        QVERIFY(LinkFixture::waitFor([&] { return services->count() == 3; }));
        QVERIFY(services->isEnabled());
        dialog.show();
        const QString endpoint = QStringLiteral("/v1/referral/list-query/organization");
        auto *tabs = windowChild<QTabWidget>(&dialog, "tabWidget");
        QVERIFY(LinkFixture::waitFor([&] { return tabs->tabText(0) == QLatin1String("Avatud (2)"); }));
        QJsonObject body = w.bodies(QStringLiteral("POST"), endpoint).last();
        QVERIFY(!body.contains(QStringLiteral("services")));
        QCOMPARE(body.value(QStringLiteral("referralTypes")).toArray(), QJsonArray{QStringLiteral("eConsultationReferral")});

        // The catalogue is sorted by name: "Ortodontia ..." (E300) before "Suu- ja näokirurgia ..." (E310).
        services->setCurrentIndex(2);
        windowChild<QPushButton>(&dialog, "button_inquireReferrals")->click();
        // Of the two open referrals the one with E310 is left.
        QVERIFY(LinkFixture::waitFor([&] { return tabs->tabText(0) == QLatin1String("Avatud (1)"); }));
        body = w.bodies(QStringLiteral("POST"), endpoint).last();
        const QJsonArray filter = body.value(QStringLiteral("services")).toArray();
        QCOMPARE(filter.size(), 1);
        QCOMPARE(filter.first().toObject().value(QStringLiteral("code")).toString(), QStringLiteral("E310"));
        // The filter names the qualifier and not the service's price code, which is the same 3039
        // for the e-consultation services in these tests.
        QCOMPARE(filter.first().toObject().value(QStringLiteral("codeSystem")).toString(), CodeSystem::EConsultQualifiers);
    }

    // A resident may always open a referral, but the server's setting decides about answering. The
    // registrar gets neither button.
    void organisationListButtons_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("resident");
        QTest::addColumn<bool>("forbidResidents");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("answer");
        QTest::newRow("registrar") << qint32(Data::User::ReceptionLevel) << false << false << false << false;
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << false << true << true << true;
        QTest::newRow("resident allowed") << qint32(Data::User::DoctorLevel) << true << false << true << true;
        QTest::newRow("resident forbidden") << qint32(Data::User::DoctorLevel) << true << true << true << false;
    }
    void organisationListButtons()
    {
        QFETCH(qint32, level);
        QFETCH(bool, resident);
        QFETCH(bool, forbidResidents);
        Windows w;
        // Put in place before the dialog is made, so the value is there whenever the dialog reads
        // it.
        w.host().serverValues.insert("Disable/ReferralSubmissionForResident", forbidResidents);
        OrganizationEConsultListDialog dialog(&w.referralQueries, &w.recordQueries);
        Data::User user = doctor("D12345", level);
        if (resident)
            user.setParam(QStringLiteral("residentDoctor"), 12);
        dialog.setUser(user);
        QTEST(!windowChild<QPushButton>(&dialog, "button_openReferral")->isHidden(), "open");
        QTEST(!windowChild<QPushButton>(&dialog, "button_addAnswer")->isHidden(), "answer");
    }

    // Takes the image bank's button through its cases in one window: no account, a good address,
    // an error from the bank, an address that must not be opened, and an account that has
    // disappeared.
    void imageBank()
    {
        Windows w;
        OrganizationEConsultListDialog dialog(&w.referralQueries, &w.recordQueries);
        dialog.setOrganizationCode(QStringLiteral("90000002"));
        dialog.setUser(doctor());
        auto *bank = windowChild<QPushButton>(&dialog, "button_openPildipank");
        // The loading dialog is a child of the window and is shown while a query runs. It is used
        // below to tell when an answer has been handled.
        auto *loading = dialog.findChild<LoadingDialog *>();
        const QString endpoint = QStringLiteral("/v1/referral/list-query/organization");
        dialog.show();
        QVERIFY(bank->isHidden()); // no account check installed: no account
        // The request alone is not enough, as its answer may still be on the way. The query is
        // over when the loading dialog has gone too.
        QVERIFY(LinkFixture::waitFor([&] { return w.bodies(QStringLiteral("POST"), endpoint).size() == 1 && !loading->isVisible(); }));
        dialog.hide();

        bool account = true;
        // The check is shared by all windows of this class and refers to a local variable, so it
        // is taken away again at the end of the test.
        OrganizationEConsultListDialog::setImageBankAccountCheck([&account] { return account; });
        w.records.link->server->run([](DevServer &server, Store &) { installImageBank(server); });
        Data::Clinic clinic;
        clinic.setId(1);
        // The bank knows the account of clinic 1, and the address opened below holds that account.
        w.host().currentClinic = clinic;
        dialog.show();
        // The same dialog object shows the button now, so the account is checked at each showing
        // and not once when the dialog is made.
        QVERIFY(!bank->isHidden());
        auto *tabs = windowChild<QTabWidget>(&dialog, "tabWidget");
        QVERIFY(LinkFixture::waitFor([&] { return w.bodies(QStringLiteral("POST"), endpoint).size() == 2 && !loading->isVisible(); }));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Avatud (1)"));
        // The first click comes with no row selected, and must warn instead of asking the bank for
        // anyone.
        bank->click();
        QCOMPARE(w.warnings().last(), QStringLiteral("Saatekirja pole valitud"));
        windowChild<QTableView>(&dialog, "tableView_openReferrals")->selectRow(0);
        bank->click();
        QTRY_COMPARE_WITH_TIMEOUT(PresentationFixture::opened().size(), 1, 15000);
        QCOMPARE(PresentationFixture::opened().first(),
                 QUrl(QStringLiteral("https://pildipank.localhost/viewer?account=PP1001&patient=%1").arg(WindowsKati)));
        // The address is not put together in the client. It is asked from the server with the
        // patient's code, and the reply is what gets opened.
        const Data::Request asked = w.records.requests(Data::HTTPType).last();
        QCOMPARE(asked.parameter(QStringLiteral("ssid")).toString(), WindowsKati);
        QCOMPARE(asked.parameter(QStringLiteral("type")).toString(), QStringLiteral("pildipank"));

        // The bank's own errors.
        clinic.setId(7);
        // Clinic 7 has no valid account at the bank. The clinic is read at each click, so the open
        // window takes the change.
        w.host().currentClinic = clinic;
        bank->click();
        QVERIFY(LinkFixture::waitFor([&] { return w.notifier.boxes.last().title == QLatin1String("Pildipanga veateade"); }));
        QCOMPARE(w.notifier.boxes.last().text, QStringLiteral("Pildipanga kasutaja või parool on vigane!"));

        // An address that is not https is shown, never opened.
        clinic.setId(1);
        w.host().currentClinic = clinic;
        w.records.link->server->run([](DevServer &server, Store &) {
            // The bank now replies with a plain http address for the same patient.
            NationalImageBank::of(server)->viewer = QStringLiteral("http://pildipank.localhost/viewer?account=%1&patient=%2");
        });
        bank->click();
        QVERIFY(LinkFixture::waitFor([&] { return PresentationFixture::errors().size() == 1; }));
        QVERIFY(PresentationFixture::errors().first().details.startsWith(QLatin1String("http://pildipank.localhost/")));
        // Still the one address from the first successful click.
        QCOMPARE(PresentationFixture::opened().size(), 1);

        // The button is visible, but the check is made again at the click, so an account removed
        // meanwhile gives a warning.
        account = false;
        bank->click();
        QCOMPARE(w.warnings().last(), QStringLiteral("Kliinikul puudub Pildipanga seadistus"));
        OrganizationEConsultListDialog::setImageBankAccountCheck(nullptr);
    }

    // ---- answers ----

    void answersNewestFirstAndDeletedByTheirAuthor()
    {
        // Two answers are stored for one referral, one by the user and one by somebody else. The
        // test looks at their order and names, then tries to delete each of them.
        Windows w;
        w.records.service([](MedicalRecords &service) {
            const QJsonObject organisation{{QStringLiteral("registrationCode"), QStringLiteral("90000002")},
                                           {QStringLiteral("name"), QStringLiteral("Ortodontia keskus")}};
            const QJsonObject patient = service.referrals().first().body.value(QStringLiteral("patient")).toObject();
            // Makes the two answers alike except for id, time, author code and given name, the
            // things the checks below look at.
            const auto answer = [&](const QString &extension, const QDateTime &when, const QString &code, const QString &given) {
                MedicalRecords::ReferralAnswer stored;
                stored.extension = extension;
                stored.referral = service.referrals().first().extension;
                stored.body = {{QStringLiteral("patient"), patient}, {QStringLiteral("authorOrganization"), organisation}};
                stored.submitted = when;
                stored.author = {{QStringLiteral("healthWorkerCode"), code},
                                 {QStringLiteral("name"), QJsonObject{{QStringLiteral("given"), given},
                                                                      {QStringLiteral("family"), QStringLiteral("Tamm")}}}};
                service.putAnswer(stored);
            };
            answer(QStringLiteral("7001"), QDateTime(QDate(2025, 1, 5), QTime(9, 0)), QStringLiteral("D12345"), QStringLiteral("Mari"));
            // Stored last but submitted a month later, so it must come first in the table. The
            // empty given name tests how the author is put together.
            answer(QStringLiteral("7002"), QDateTime(QDate(2025, 2, 5), QTime(9, 0)), QStringLiteral("D99999"), QString());
        });
        ReferralAnswersDialog dialog(&w.answerQueries, &w.answerStates, &w.recordQueries);
        QSignalSpy deleted(&dialog, &ReferralAnswersDialog::answerDeleted);
        // The view may be kept from an earlier referral, so its rows are cleared before the new
        // referral is set.
        dialog.clearAnswers();
        dialog.setUser(doctor());
        dialog.setOrganizationCode(QStringLiteral("90000002"));
        dialog.setReferralId({MedicalRecords::ReferralRoot, QStringLiteral("1000")});
        dialog.setPatientId({EST, WindowsKati});
        dialog.show();
        auto *table = windowChild<QTableView>(&dialog, "tableView");
        QVERIFY(LinkFixture::waitFor([&] { return table->model()->rowCount() == 2; }));
        // An empty given name still leaves the space that separates it from the family name.
        QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral(" Tamm (D99999)"));
        QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("Mari Tamm (D12345)"));
        QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("Ortodontia keskus"));
        saveWindowShot(&dialog, QStringLiteral("answers"));

        // Kept so that the refusal below can be shown to come from the dialog, with no request
        // made.
        const int requestsBefore = w.records.requests(Data::MedicalRecordManagerRequest).size();
        table->selectRow(0);
        windowChild<QPushButton>(&dialog, "button_deleteAnswer")->click();
        QCOMPARE(w.warnings().last(), QStringLiteral("Saatekirja vastust saab kustutada vaid vastuse autor"));
        QCOMPARE(w.records.requests(Data::MedicalRecordManagerRequest).size(), requestsBefore);

        table->selectRow(1);
        // Row 1 holds the answer by D12345, the user's own code, so this time the question is
        // asked.
        windowChild<QPushButton>(&dialog, "button_deleteAnswer")->click();
        QCOMPARE(w.questions, QStringList{QStringLiteral("Vastuse kustutamine")});
        QVERIFY(LinkFixture::waitFor([&] { return deleted.size() == 1; }));
        QCOMPARE(w.warnings().last(), QStringLiteral("Vastus kustutatud"));
        QCOMPARE(table->model()->rowCount(), 1);
        // The view closes itself after a deletion, which lets the list behind it come forward.
        QVERIFY(!dialog.isVisible());
        QStringList left;
        w.records.service([&](MedicalRecords &service) {
            for (const MedicalRecords::ReferralAnswer &answer : service.answers())
                left.append(answer.extension);
        });
        QCOMPARE(left, QStringList{QStringLiteral("7002")});

        // The service itself refuses another author's deletion, whatever a client checks.
        RecordDeletion deletion;
        // Sent through the manager and not the dialog, which would stop it. The organisation below
        // is the right one, so the refusal is due to the author's code.
        deletion.recordId = {MedicalRecords::AnswerRoot, QStringLiteral("7002")};
        deletion.recordType = referralAnswerRecordType();
        deletion.patientId = {EST, WindowsKati};
        deletion.authorOrganizationCode = QStringLiteral("90000002");
        const ReferralAnswerStateManager::DeletionResponse refused = resultOf(w.answerStates.deleteAnswer(deletion));
        QVERIFY(!refused.success);
        QVERIFY(refused.errorMessage.contains(QLatin1String("FORBIDDEN")));
    }

    // The view's buttons depend on the user in the same way as in the lists, and a failed query
    // has to reach the user through the error window.
    void answersButtonsAndTheServiceRefusal()
    {
        Windows w;
        ReferralAnswersDialog dialog(&w.answerQueries, &w.answerStates, &w.recordQueries);
        Data::User resident = doctor();
        resident.setParam(QStringLiteral("residentDoctor"), 12);
        dialog.setUser(resident);
        QVERIFY(!windowChild<QPushButton>(&dialog, "button_openAnswer")->isHidden());
        QVERIFY(windowChild<QPushButton>(&dialog, "button_deleteAnswer")->isHidden());
        // The same dialog gets another user, so setUser must be able to hide a button that it
        // showed a moment ago.
        dialog.setUser(doctor("D12345", Data::User::ReceptionLevel));
        QVERIFY(windowChild<QPushButton>(&dialog, "button_openAnswer")->isHidden());
        QCOMPARE(windowChild<QPushButton>(&dialog, "button_deleteAnswer")->styleSheet(),
                 QStringLiteral("QPushButton{background-color:rgb(255, 83, 48);}"));

        // Set before the showing, as that is when the answers are asked for.
        w.records.service([](MedicalRecords &service) { service.failure = MedicalRecords::NotFoundWithBody; });
        dialog.setUser(doctor());
        dialog.show();
        QVERIFY(LinkFixture::waitFor([&] { return PresentationFixture::errors().size() == 1; }));
        QCOMPARE(PresentationFixture::errors().first().message, QStringLiteral("Vastuste nimekirja pärimine ebaõnnestus"));
        QVERIFY(PresentationFixture::errors().first().details.contains(QLatin1String("NOT_FOUND")));
    }

    // ---- the answer editor ----

    void answerEditorSendsOnceAndOnlyWithAnExplanation()
    {
        // The editor is filled from the referral's own document, so the test first fetches it as
        // the answering organisation would.
        Windows w;
        RecordQuery query;
        query.inquirerOrganizationCode = QStringLiteral("90000002");
        query.patientId = {EST, WindowsKati};
        query.recordId = {MedicalRecords::ReferralRoot, QStringLiteral("1000")};
        const RecordQueryManager::RecordResponse record = resultOf(w.recordQueries.queryRecord(query));
        QVERIFY(record.ok);

        EConsultAnswerCreationDialog dialog(&w.answerStates, &w.answerQueries);
        QSignalSpy submitted(&dialog, &EConsultAnswerCreationDialog::answerSubmitted);
        // Gives the editor the patient and the referral's id. The test sets neither of them by
        // hand.
        dialog.setReferralXmlData(record.record);
        dialog.setAuthorOrganization({QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")});
        Data::User author = doctor();
        author.setPhone(QStringLiteral("+3725550000"));
        dialog.setAuthor(author);
        dialog.show();
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_patientName")->text(), QStringLiteral("Kati Karu"));
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_patientIdCode")->text(), WindowsKati);
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_patientPhone")->text(), QStringLiteral("+3725551234"));
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_authorHealthWorkerCode")->text(), QStringLiteral("D12345"));
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_organizationName")->text(), QStringLiteral("Ortodontia keskus"));
        auto *decision = windowChild<QComboBox>(&dialog, "comboBox_decisionType");
        QCOMPARE(decision->count(), 7);
        // The first decision is selected from the start, so the explanation is the one thing that
        // can be missing.
        QCOMPARE(decision->currentIndex(), 0);
        saveWindowShot(&dialog, QStringLiteral("answereditor"));

        auto *submit = windowChild<QPushButton>(&dialog, "button_submitAnswer");
        submit->click();
        QCOMPARE(w.warnings().last(), QStringLiteral("Otsuse selgitus on puudu"));
        // Before sending, the editor asks whether the referral has an answer already. A missing
        // explanation must stop it even before that query.
        QCOMPARE(w.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral-answer/list-query")).size(), 0);

        // Index 2 is the admission within 8 to 42 days, as the type in the sent body shows.
        decision->setCurrentIndex(2);
        windowChild<QPlainTextEdit>(&dialog, "textEdit_decisionExplanation")->setPlainText(QStringLiteral("Vajalik vastuvõtt"));
        submit->click();
        QVERIFY(LinkFixture::waitFor([&] { return submitted.size() == 1; }));
        QCOMPARE(w.warnings().last(), QStringLiteral("Vastus edukalt edastatud"));
        QVERIFY(!dialog.isVisible());
        const QString submission = QStringLiteral("/v1/referral-answer/submission/e-consultation");
        const QJsonObject body = w.bodies(QStringLiteral("POST"), submission).first();
        // The client does not state who the author is. The service takes the signed-in user.
        QVERIFY(!body.contains(QStringLiteral("author")));
        const QJsonObject sent = body.value(QStringLiteral("decision")).toObject();
        QCOMPARE(sent.value(QStringLiteral("type")).toString(), QStringLiteral("admissionWithin8And42Days"));
        QCOMPARE(sent.value(QStringLiteral("explanation")).toString(), QStringLiteral("Vajalik vastuvõtt"));
        // An absent key and an empty string both read as an empty text here, so either form
        // passes.
        QCOMPARE(body.value(QStringLiteral("notes")).toString(), QString());

        // A second answer to the same referral is never sent.
        EConsultAnswerCreationDialog again(&w.answerStates, &w.answerQueries);
        // The second editor works on the same document. Its signal tells the caller that an answer
        // exists, which is another outcome than a submitted one.
        QSignalSpy found(&again, &EConsultAnswerCreationDialog::foundAlreadyAnsweredReferral);
        again.setReferralXmlData(record.record);
        again.setAuthorOrganization({QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")});
        again.setAuthor(author);
        again.show();
        // Some explanation is needed to get past the first check and on to the query for existing
        // answers.
        windowChild<QPlainTextEdit>(&again, "textEdit_decisionExplanation")->setPlainText(QStringLiteral(" "));
        windowChild<QPushButton>(&again, "button_submitAnswer")->click();
        QVERIFY(LinkFixture::waitFor([&] { return found.size() == 1; }));
        QCOMPARE(w.warnings().last(), QStringLiteral("Saatekirjale on juba vastatud"));
        // The count still holds the first editor's submission alone.
        QCOMPARE(w.bodies(QStringLiteral("POST"), submission).size(), 1);
        QVERIFY(!again.isVisible());
    }

    // What the doctor wrote must outlive a failure: the window stays open with its text, and the
    // user can send it again.
    void answerEditorKeepsTheFormWhenRefused()
    {
        Windows w;
        RecordQuery query;
        query.inquirerOrganizationCode = QStringLiteral("90000002");
        query.patientId = {EST, WindowsKati};
        query.recordId = {MedicalRecords::ReferralRoot, QStringLiteral("1000")};
        const RecordQueryManager::RecordResponse record = resultOf(w.recordQueries.queryRecord(query));
        QVERIFY(record.ok);
        EConsultAnswerCreationDialog dialog(&w.answerStates, &w.answerQueries);
        dialog.setReferralXmlData(record.record);
        dialog.show();
        windowChild<QPlainTextEdit>(&dialog, "textEdit_decisionExplanation")->setPlainText(QStringLiteral("Selgitus"));
        // Turned on after the document has been fetched, since that request would fail as well.
        w.records.service([](MedicalRecords &service) { service.failure = MedicalRecords::NotFoundWithBody; });
        windowChild<QPushButton>(&dialog, "button_submitAnswer")->click();
        QVERIFY(LinkFixture::waitFor([&] { return PresentationFixture::errors().size() == 1; }));
        QCOMPARE(PresentationFixture::errors().first().message, QStringLiteral("Vastuse edastamine ebaõnnestus"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(windowChild<QPlainTextEdit>(&dialog, "textEdit_decisionExplanation")->toPlainText(), QStringLiteral("Selgitus"));
    }

    // A referral written as consolidated CDA documents are: the window shows and the answer
    // carries the patient's own phone and e-mail, not her organisation's or her guardian's, and
    // no address at all.
    void answerEditorTakesThePatientsOwnContact()
    {
        Windows w;
        // The document carries several phones and addresses, those of the organisation and the
        // guardian among them, so taking the first one found would give the wrong contact.
        const QByteArray referral = consolidatedReferral();
        QVERIFY(!referral.isEmpty());
        EConsultAnswerCreationDialog dialog(&w.answerStates, &w.answerQueries);
        QSignalSpy submitted(&dialog, &EConsultAnswerCreationDialog::answerSubmitted);
        dialog.setReferralXmlData(referral);
        dialog.setAuthorOrganization({QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")});
        dialog.setAuthor(doctor());
        dialog.show();
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_patientName")->text(), QStringLiteral("Kati Karu"));
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_patientIdCode")->text(), WindowsKati);
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_patientPhone")->text(), QStringLiteral("+3725551234"));
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_patientEmail")->text(), QStringLiteral("kati.karu@example.ee"));
        windowChild<QPlainTextEdit>(&dialog, "textEdit_decisionExplanation")->setPlainText(QStringLiteral("Vastuvõtule"));
        windowChild<QPushButton>(&dialog, "button_submitAnswer")->click();
        QVERIFY(LinkFixture::waitFor([&] { return submitted.size() == 1; }));
        const QList<QJsonObject> sent = w.bodies(QStringLiteral("POST"), QStringLiteral("/v1/referral-answer/submission/e-consultation"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject patient = sent.first().value(QStringLiteral("patient")).toObject();
        // Compares the whole object, so an extra contact detail would fail the test just like a
        // wrong one.
        QCOMPARE(patient.value(QStringLiteral("contactInfo")).toObject(),
                 (QJsonObject{{QStringLiteral("phoneNumber"), QStringLiteral("+3725551234")},
                              {QStringLiteral("emailAddress"), QStringLiteral("kati.karu@example.ee")}}));
        QCOMPARE(patient.value(QStringLiteral("name")).toObject().value(QStringLiteral("given")).toString(), QStringLiteral("Kati"));
        // QJsonObject keeps its keys sorted, so the list has a fixed order. An address would show
        // up as a further key.
        QCOMPARE(patient.keys(), (QStringList{QStringLiteral("birthdate"), QStringLiteral("contactInfo"), QStringLiteral("gender"),
                                              QStringLiteral("idDocument"), QStringLiteral("name")}));
        QCOMPARE(sent.first().value(QStringLiteral("referralId")).toObject().value(QStringLiteral("extension")).toString(),
                 QStringLiteral("1000"));
    }

    // ---- the organisation's services ----

    void servicesListedOncePerQualifierAndAdded()
    {
        Windows w;
        w.records.service([](MedicalRecords &service) {
            // A copy of the demo resource under an id of its own, with the same E300 qualifier.
            MedicalRecords::Resource second = service.resources().first();
            second.extension = QStringLiteral("8001");
            service.putResource(second);
        });
        OrganizationEConsultResourcesDialog dialog(&w.resourceQueries, &w.resourceRequests);
        QVERIFY(dialog.windowTitle().endsWith(QLatin1Char(' ')));
        dialog.setUserOrganization({QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")});
        QCOMPARE(windowChild<QLineEdit>(&dialog, "lineEdit_organizationName")->text(), QStringLiteral("Ortodontia keskus (90000002)"));
        dialog.show();
        auto *list = windowChild<QListView>(&dialog, "listView_addedResources");
        auto *catalogue = windowChild<QComboBox>(&dialog, "comboBox_services");
        // The resources and the catalogue are separate queries, and the box can be filled properly
        // only when both are in. With one of the two services in use, the box holds the
        // placeholder and the other one.
        QVERIFY(LinkFixture::waitFor([&] { return list->model()->rowCount() == 1 && catalogue->count() == 2; }));
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("Ortodontia e-konsultatsioon (3039)"));
        QCOMPARE(catalogue->itemText(0), QStringLiteral("(valimata)"));
        QCOMPARE(catalogue->itemText(1), QStringLiteral("Suu- ja näokirurgia e-konsultatsioon (3039)"));
        const QJsonObject query = w.bodies(QStringLiteral("POST"), QStringLiteral("/v1/medical-resource/query")).first();
        QCOMPARE(query.value(QStringLiteral("resourceOrganizationCode")).toString(), QStringLiteral("90000002"));
        // Both services of the catalogue are named in the query, so resources of other kinds are
        // not asked for.
        QCOMPARE(query.value(QStringLiteral("services")).toArray().size(), 2);
        saveWindowShot(&dialog, QStringLiteral("services"));

        // The placeholder adds nothing; a catalogue service is registered as a resource of its own.
        windowChild<QPushButton>(&dialog, "btn_addResource")->click();
        QCOMPARE(w.bodies(QStringLiteral("POST"), QStringLiteral("/v1/medical-resource/submission")).size(), 0);
        // Index 0 is the placeholder, so the one service that can still be added is at 1.
        catalogue->setCurrentIndex(1);
        windowChild<QPushButton>(&dialog, "btn_addResource")->click();
        QVERIFY(LinkFixture::waitFor([&] { return w.warnings().contains(QStringLiteral("Teenuse lisamine õnnestus")); }));
        // After the addition the lists are brought up to date: the service moves from the box to
        // the list, and the placeholder is all that the box has left.
        QVERIFY(LinkFixture::waitFor([&] { return list->model()->rowCount() == 2 && catalogue->count() == 1; }));
        const QJsonObject submission = w.bodies(QStringLiteral("POST"), QStringLiteral("/v1/medical-resource/submission")).first();
        QCOMPARE(submission.value(QStringLiteral("resourceName")).toString(), QStringLiteral("Suu- ja näokirurgia e-konsultatsioon"));
    }

    // Deleting a service means deleting the resources behind it. That is allowed when each of them
    // holds this service alone, and refused when a resource would take another service with it.
    void servicesDeletion()
    {
        Windows w;
        w.records.service([](MedicalRecords &service) {
            MedicalRecords::Resource second = service.resources().first();
            second.extension = QStringLiteral("8001");
            service.putResource(second);
            // A resource that offers two e-consultation services at once.
            MedicalRecords::Resource shared = service.resources().first();
            shared.extension = QStringLiteral("8002");
            // The code is plain Latin-1, but the name holds letters outside ASCII and must be
            // decoded as UTF-8 to match the catalogue's.
            const auto qualifier = [](const char *code, const char *name) {
                return QJsonObject{{QStringLiteral("codeSystem"), CodeSystem::EConsultQualifiers},
                                   {QStringLiteral("code"), QLatin1String(code)},
                                   {QStringLiteral("name"), QString::fromUtf8(name)}};
            };
            shared.service.insert(QStringLiteral("qualifiers"),
                                  QJsonArray{qualifier("E310", "Suu- ja näokirurgia e-konsultatsioon"), qualifier("E320", "Kolmas")});
            service.putResource(shared);
        });
        OrganizationEConsultResourcesDialog dialog(&w.resourceQueries, &w.resourceRequests);
        dialog.setUserOrganization({QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")});
        dialog.show();
        auto *list = windowChild<QListView>(&dialog, "listView_addedResources");
        // Three resources give three rows of another make-up: E300, held by two of them, and E310
        // and E320, both from the shared one.
        QVERIFY(LinkFixture::waitFor([&] { return list->model()->rowCount() == 3; }));
        windowChild<QPushButton>(&dialog, "btn_deleteResource")->click(); // nothing current
        QVERIFY(w.questions.isEmpty());

        // E310 lives in a resource with two coded qualifiers: refused, with its id.
        const QModelIndexList e310 = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("Suu- ja näokirurgia e-konsultatsioon (3039)"));
        // The row is found by its text, as the test does not fix the order of the rows. Without
        // exactly one hit the next line would have no row to select.
        QCOMPARE(e310.size(), 1);
        list->setCurrentIndex(e310.first());
        windowChild<QPushButton>(&dialog, "btn_deleteResource")->click();
        // The refusal is the only box so far, since the click with nothing selected raised none.
        QVERIFY(LinkFixture::waitFor([&] { return w.warnings().size() == 1; }));
        QCOMPARE(w.warnings().first(),
                 QStringLiteral("Teenust ei saa kustutada, sest see on osa ressurssist (ID '%1 8002'), millega on seotud mitu "
                                "teenust.\n\nRessursi kustutamiseks kasutage ressursi lisamiseks kasutatud tarkvara")
                     .arg(MedicalRecords::ResourceRoot));

        // E300 is in two single-service resources: both go, one after the other.
        const QModelIndexList e300 = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("Ortodontia e-konsultatsioon (3039)"));
        list->setCurrentIndex(e300.first());
        windowChild<QPushButton>(&dialog, "btn_deleteResource")->click();
        QVERIFY(LinkFixture::waitFor([&] { return w.warnings().contains(QStringLiteral("Teenuse kustutamine õnnestus")); }));
        // One request for each resource that holds the service, here the demo one and 8001. The
        // message of success comes after both.
        QCOMPARE(w.bodies(QStringLiteral("DELETE"), QStringLiteral("/v1/medical-resource/submission")).size(), 2);
        QStringList left;
        w.records.service([&](MedicalRecords &service) {
            for (const MedicalRecords::Resource &resource : service.resources())
                left.append(resource.extension);
        });
        QCOMPARE(left, QStringList{QStringLiteral("8002")});
        // The list is asked again after the deletion and keeps the two services of the shared
        // resource.
        QVERIFY(LinkFixture::waitFor([&] { return list->model()->rowCount() == 2; }));
    }

    // The service takes the deletion but does not answer it. The window must give up by itself and
    // tell the user, instead of waiting for good.
    void aHeldDeletionEnds()
    {
        Windows w;
        OrganizationEConsultResourcesDialog dialog(&w.resourceQueries, &w.resourceRequests);
        // 300 milliseconds, to keep the test short. It has to be set before the deletion starts.
        dialog.setDeletionTimeout(300);
        dialog.setUserOrganization({QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")});
        dialog.show();
        auto *list = windowChild<QListView>(&dialog, "listView_addedResources");
        QVERIFY(LinkFixture::waitFor([&] { return list->model()->rowCount() == 1; }));
        // Names the method and the endpoint of the requests to hold. It is added after the list
        // has loaded, and the query for resources is not affected.
        w.records.service([](MedicalRecords &service) { service.held.append(QStringLiteral("DELETE /v1/medical-resource/submission")); });
        list->setCurrentIndex(list->model()->index(0, 0));
        windowChild<QPushButton>(&dialog, "btn_deleteResource")->click();
        QVERIFY(LinkFixture::waitFor(
            [&] { return w.warnings().contains(QStringLiteral("Teenuse kustutamine ebaõnnestus: teenus ei vastanud.")); }));
    }

    // A window closed before its answers came tells nothing of their failure: its box would
    // close whatever the user has opened since, a popup panel first.
    void closedWindowTellsNothing_data()
    {
        // The flag chooses between the two windows, as in the test of the kept choice.
        QTest::addColumn<bool>("services");
        QTest::newRow("the organisation's services") << true;
        QTest::newRow("the organisation's e-consultations") << false;
    }

    // Holds back the answers, closes the window and only then lets them through. As the service is
    // set to fail, each late answer is a failure that an open window would report.
    void closedWindowTellsNothing()
    {
        QFETCH(bool, services);
        Windows w;
        // Tells the server to keep its next answer to a request of this type until
        // sendKeptAnswers(). It covers one answer, so it is called again for each one to be held.
        const auto keepNextAnswer = [&](int type) {
            w.records.link->server->run([type](DevServer &server, Store &) { server.keepNextAnswer(type); });
        };
        w.records.service([](MedicalRecords &service) { service.failure = MedicalRecords::ServerErrorEmpty; });
        // Must come before the window is shown, as the showing sends the request whose answer is
        // to be kept.
        keepNextAnswer(Data::MedicalRecordManagerRequest);
        std::unique_ptr<QDialog> dialog;
        if (services) {
            // This window reports a failure of the catalogue as well, so that answer is held too.
            keepNextAnswer(Data::EConsultServicesQuery);
            auto *resources = new OrganizationEConsultResourcesDialog(&w.resourceQueries, &w.resourceRequests);
            resources->setUserOrganization({QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")});
            dialog.reset(resources);
        } else {
            auto *list = new OrganizationEConsultListDialog(&w.referralQueries, &w.recordQueries);
            list->setOrganizationCode(QStringLiteral("90000002"));
            list->setUser(doctor());
            dialog.reset(list);
        }
        dialog->show();
        // Both requests have to have reached the server before the window is closed. Otherwise the
        // test would close a window that is waiting for nothing.
        QVERIFY(LinkFixture::waitFor([&] {
            return w.records.requests(Data::MedicalRecordManagerRequest).size() == 1
                   && w.records.requests(Data::EConsultServicesQuery).size() == 1;
        }));
        dialog->close();
        // The loading dialog must go together with the window, although its query has not been
        // answered.
        QVERIFY(!dialog->findChild<LoadingDialog *>()->isVisible());
        // A query of the same way, answered after the window's: once it is in, so are they.
        keepNextAnswer(Data::MedicalRecordManagerRequest);
        // The probe's continuation is bound to this object, so it is dropped if the test ends
        // early and its captured local is gone.
        QObject context;
        bool answered = false;
        MedicalResourceQuery probe;
        probe.inquirerOrganizationCode = QStringLiteral("90000002");
        w.resourceQueries.queryResources(probe).then(
            &context, [&](const MedicalResourceQueryManager::Response<MedicalResourcesListItem> &) { answered = true; });
        // The second request is the probe's. Releasing the answers before it had arrived would
        // leave its own answer out.
        QVERIFY(LinkFixture::waitFor([&] { return w.records.requests(Data::MedicalRecordManagerRequest).size() == 2; }));
        w.records.link->server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        // That nothing was shown can be judged only after the late answers have come in. The
        // probe's answer is sent after them, so its arrival marks that point.
        QVERIFY(LinkFixture::waitFor([&] { return answered; }));
        QStringList told;
        for (const PresentationFixture::Shown &shown : PresentationFixture::errors())
            told << shown.message;
        // The messages are joined into the failure text, to show at once which window spoke.
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('/'))));
    }

    // ---- models ----

    void answersModelUnderTheTester()
    {
        ReferralAnswersTableModel model;
        // Watches the model through every change below and reports a broken rule, such as rows
        // changed without the proper signals, as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ReferralAnswerListItem answer;
        answer.answerId = {MedicalRecords::AnswerRoot, QStringLiteral("1")};
        answer.submissionDateTime = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5));
        answer.author.healthWorkerCode = QStringLiteral("D1");
        answer.author.name = {QStringLiteral("Mari"), QStringLiteral("Maasikas")};
        answer.authorOrganization = {QStringLiteral("1"), QStringLiteral("Kliinik")};
        model.setAnswers({answer, answer, answer});
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Vastamise aeg"));
        QCOMPARE(model.data(model.index(0, 0)).toDateTime(), answer.submissionDateTime);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Mari Maasikas (D1)"));
        // The texts are for display, and the other roles asked of a cell give nothing.
        QVERIFY(!model.data(model.index(0, 1), Qt::EditRole).isValid());
        // Rows 2 and 3 are asked for, but the last of the three rows is 2. The whole removal is
        // refused and the rows stay as they were.
        QVERIFY(!model.removeRows(2, 2));
        QVERIFY(model.removeRows(0, 2));
        QCOMPARE(model.rowCount(), 1);
        // One row is left, so index 1 lies past the end and gives no answer instead of reading
        // beyond the list.
        QVERIFY(!model.answerAt(1));
    }

    // The same model feeds the service boxes and lists, so both the placeholder row and the two
    // forms of a service's name are checked.
    void servicesModelTexts()
    {
        ServicesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        MedicalService plain;
        plain.code = QStringLiteral("7905");
        plain.name = QStringLiteral("Panoraamröntgen");
        MedicalService eConsult;
        eConsult.code = QStringLiteral("3039");
        eConsult.name = QStringLiteral("Erialadevaheline e-konsultatsioon");
        // The members are the code system, a second one left empty here, the code and the name.
        // Having a qualifier of this code system is what makes the service an e-consultation one
        // for the text.
        eConsult.qualifiers = {{CodeSystem::EConsultQualifiers, QString(), QStringLiteral("E300"), QStringLiteral("Ortodontia")}};
        model.setPlaceholderText(QStringLiteral("(valimata)"));
        model.setItems({plain, eConsult});
        // The placeholder is a row of its own at the top, so two services give three rows and each
        // service sits one row below its place in the list.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("(valimata)"));
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("Panoraamröntgen"));
        // The e-consultation services share a service code, so the qualifier's name is shown with
        // that code after it. A plain service shows its own name.
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("Ortodontia (3039)"));
    }
};

// The tests make widgets, so the main() from this macro has to create a full QApplication. The moc
// output follows, as the class is declared in this .cpp.
QTEST_MAIN(TestMedicalRecordWindows)
#include "tst_windows.moc"
