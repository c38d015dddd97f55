// The referral editor against the stand-in: the page and buttons of each kind and mode, what a new
// referral is filled with, the checks and parameters of each kind's save, the X-ray referral
// stored and opened again locked, printing, cancelling, the quick bill's service codes and the
// digital referral's store, forwarding and answers.

#include "client/src/cache/regionmodel.h"
#include "client/src/diagnoses/diagnoselistwidget.h"
#include "client/src/ehealth/directiveanswerdialog.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/print/print.h"
#include "devserver/directiveanswers.h"
#include "devserver/directives.h"
#include "tests/ehealth/ehealthfixture.h"
#include "tests/support/pdfreader.h"
#include "tests/support/widgetfield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QDir>
#include <QImage>

namespace {

// Signs a doctor in on the host, fills the local cache tables the editor reads and puts recorders
// in place of the question boxes and the printer. The recorders are process-wide hooks holding
// this object's address, so two fixtures must not be alive at once: the end of the first would
// take away the hooks of the second.
struct ReferralFixture : EHealthFixture
{
    // The text of each question asked, in order. Tests compare the whole list, so one question too
    // many fails them as well as a missing one.
    QStringList questions;
    // Answers waiting to be given, taken from the front one per question. An empty list answers
    // Yes, so a test queues an entry just where it wants No.
    QList<QMessageBox::StandardButton> replies;
    // The button each question offered as its default, kept beside its text so that a test can
    // prove that pressing Enter would not cancel a referral.
    QList<QMessageBox::StandardButton> defaults;
    // Holds the printed files and is removed from disk together with the fixture.
    QTemporaryDir dir;
    // Paths of the printed files in printing order. The length also numbers the next file, so
    // entries must not be removed between two prints.
    QStringList jobs;

    // The level decides what the editor lets the user do; the identity stays user 2 whatever the
    // level, and the author checks depend on that number.
    explicit ReferralFixture(qint32 level = Data::User::DoctorLevel)
    {
        // The login fills in the current user from the link. Waiting for its name first keeps a
        // late login answer from writing over the fuller user that is set below.
        LinkFixture::waitFor([this] {
            QMutexLocker lock(&link->host.mutex);
            return link->host.currentUser.userName() == QLatin1String("mari");
        });
        // These values come back in the assertions: the licence and phone as the referring
        // doctor's, the names in the sleep study's signature, and id 2 as the author the server
        // records.
        Data::User user;
        user.setId(2);
        user.setUserName(QStringLiteral("mari"));
        user.setLevel(level);
        user.setLicense("D12345");
        user.setPhone(QStringLiteral("5551234"));
        user.setFirstName(QStringLiteral("Mari"));
        user.setLastName(QStringLiteral("Maasikas"));
        Data::Clinic clinic;
        clinic.setId(1);
        {
            // The host's state is shared with the link, so it is changed under its mutex. The
            // inner block lets the lock go before the server is called, so the two never wait for
            // each other here.
            QMutexLocker lock(&link->host.mutex);
            link->host.currentUser = user;
            link->host.currentClinic = clinic;
        }
        // The handlers for referrals and their answers go in from within the server's own run
        // call, which hands out the server and its store together.
        link->server->run([](DevServer &server, Store &) {
            installDirectives(server);
            installDirectiveAnswers(server);
        });
        // A query without a named database uses the default connection, which is the cache that
        // the dialogs read their code tables from.
        QSqlQuery query;
        // Patients given city 784 get this name in front of their street: 784 with "Pikk 1-2"
        // reads "Tallinn, Pikk 1-2".
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RegionList (id INT, name TEXT)"));
        query.exec(QStringLiteral("INSERT INTO RegionList VALUES (784, 'Tallinn')"));
        // The services' reference table stays in the cache file from an earlier login.
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS services (code TEXT, name TEXT, speciality TEXT, "
                                  "specialityName TEXT)"));
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS appInsRegions (id, desc1, desc2, desc3)"));
        // The department code '1' of the test patient has to find the name 'Harju osakond' here;
        // the second row shows that the lookup picks by code and does not just take what it finds.
        query.exec(QStringLiteral("INSERT INTO appInsRegions VALUES (1, '1', 'Harju osakond', '01'), "
                                  "(2, '2', 'Tartu osakond', '02')"));
        model->doctorListModel(); // makes its table, empty
        // Three doctors for the choice of the referring code. Doctor 5 has the placeholder code
        // DXXXXX and names 6 as supervisor, doctor 6 has a real code, and doctor 7 has the
        // placeholder code with no supervisor.
        query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, licenseNo, phone, groupId, "
                                  "residentDoctor, userName, deleted) VALUES (5, 'Rein', 'Resident', 'DXXXXX', '', 2, 6, 'rein', 0), "
                                  "(6, 'Tiina', 'Tamm', 'D60000', '5556666', 2, 0, 'tiina', 0), "
                                  "(7, 'Toomas', 'Tuvi', 'DXXXXX', '5557777', 2, 0, 'toomas', 0)"));
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS xrayUnitRooms (id INT PRIMARY KEY, cTime TIMESTAMP, "
                                  "YksusId INT, YksusNimi TEXT, RuumId INT, RuumNimetus TEXT, RuumNumber INT)"));
        // Two rooms give a box of three entries, the blank one first. Unit, room name and number
        // are joined for the description, so row 2 reads "KT Kabinet (14)".
        query.exec(QStringLiteral("INSERT INTO xrayUnitRooms VALUES (1, '', 10, 'Panoraamröntgen', 5, 'Kabinet', 12), "
                                  "(2, '', 11, 'KT', 6, 'Kabinet', 14)"));
        // Takes the place of the message box, so no test stops at a modal question. The text and
        // the default button are recorded before the answer is chosen.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton defaultButton) {
            questions << text;
            defaults << defaultButton;
            return replies.isEmpty() ? QMessageBox::Yes : replies.takeFirst();
        });
        ModalDialogs::Handlers handlers;
        handlers.printerNames = [] { return QStringList{QStringLiteral("paber")}; };
        // Sends the print to a numbered PDF. The number is the list's length before the new path
        // is added, so the first file is job0.pdf and the second job1.pdf. Returning true lets the
        // printing go on.
        handlers.usePrinter = [this](QPrinter *printer, const QString &) {
            jobs << dir.filePath(QStringLiteral("job%1.pdf").arg(jobs.size()));
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(jobs.last());
            return true;
        };
        ModalDialogs::install(handlers);
    }
    // The hooks capture this object and would outlive it, so they are cleared here, while the
    // members they write to still exist.
    ~ReferralFixture()
    {
        Questions::setAsk({});
        ModalDialogs::install(ModalDialogs::Handlers());
    }

    // Visit 77 in clinic 1 with doctor 6 on 1 December 2026; the tests look for these numbers in
    // the saved referral. The patient is read from the server at the call, so a changed patient
    // has to be stored before this is called.
    Data::Appoint appoint(quint32 patientId = 1)
    {
        Data::Appoint a(77, serverPatient(patientId));
        a.setAppClinicId(1);
        a.setAppDoc(6);
        a.setAppDate(QDate(2026, 12, 1));
        return a;
    }
    // Sets a server setting as the host sees it. The editor picks its page and buttons while it is
    // being built, so a setting has to be in place before the dialog is constructed.
    void setValue(const char *key, const QVariant &value)
    {
        QMutexLocker lock(&link->host.mutex);
        link->host.serverValues.insert(key, value);
    }
    // Fixes the host's idea of the server's clock, which dates a new referral. It has to be set
    // before the dialog is constructed.
    void setServerTime(const QDateTime &now)
    {
        QMutexLocker lock(&link->host.mutex);
        link->host.serverTime = now;
    }
    // Writes the patient over the stand-in's record.
    void storePatient(const Data::Patient &patient)
    {
        // The lambda takes the patient by reference, and the helpers below read their results
        // straight after the call. Both rely on run coming back only when the work is done.
        link->server->run([&](DevServer &, Store &store) {
            QSqlQuery query(store.database());
            query.prepare(QStringLiteral("UPDATE patients SET record=? WHERE id=?"));
            // The record column holds the whole patient as compact JSON, so what the setters
            // changed reaches the server without naming single columns.
            query.addBindValue(QJsonDocument(patient.toJson().toObject()).toJson(QJsonDocument::Compact));
            query.addBindValue(patient.id());
            query.exec();
        });
    }
    // Reads one referral from the server's store, bypassing the link. With no such row, or a
    // failed query, the result is a default referral with directiveId 0, which callers use as the
    // sign of absence.
    Data::Directive stored(quint32 id)
    {
        Data::Directive found;
        link->server->run([&](DevServer &, Store &store) {
            QSqlQuery query(store.database());
            query.prepare(QStringLiteral("SELECT record FROM directives WHERE id=?"));
            query.addBindValue(id);
            if (query.exec() && query.next())
                found.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        });
        return found;
    }
    // Puts a referral straight into the store and returns it as stored, with its new id. Nothing
    // goes over the link, so it does not show up in pushed() or among the recorded requests.
    Data::Directive add(const Data::Directive &directive)
    {
        Data::Directive added;
        link->server->run([&](DevServer &, Store &store) { added = addDirective(store, directive); });
        return added;
    }
    // The referrals that arrived as pushes, oldest first. The digital kind is saved by a request
    // that is answered, so its tests look at the server's requests instead.
    QList<Data::Directive> pushed()
    {
        QList<Data::Directive> found;
        for (const Data::Response &record : link->server->pushedRecords(Data::DirectiveType))
            found << record.data().value<Data::Directive>();
        return found;
    }
    // The texts of the message boxes so far. Comparing the full list proves both that the expected
    // box came and that no other did.
    QStringList texts() const
    {
        QStringList all;
        for (const auto &box : notifier.boxes)
            all << box.text;
        return all;
    }
};

// Asks whether the widget itself was hidden, not whether it is on screen. Qt counts a child of an
// unshown window as not visible, so isVisible would be false for every button of a dialog that was
// never shown.
bool shown(QWidget &dialog, const char *name)
{
    return !field<QWidget>(dialog, name)->isHidden();
}

int page(QWidget &dialog)
{
    return field<QStackedWidget>(dialog, "stackedWidget")->currentIndex();
}

// A referral with just its kind: 0 in-house, 1 imaging, 2 X-ray, 3 sleep study, 4 digital. Its id
// stays 0, which makes the editor treat it as new.
Data::Directive ofKind(int kind)
{
    Data::Directive directive;
    directive.setType(kind);
    return directive;
}

// A stored referral of the kind, as the stand-in keeps it.
Data::Directive storedOfKind(ReferralFixture &f, int kind, bool cancelled = false)
{
    // The fields are those the locked form is later checked against: the institution "Kliinikum",
    // and the date of 2 November 2026, which the form shows as 02.11.2026.
    Data::Directive directive = ofKind(kind);
    directive.setClientId(1);
    directive.setClientName(QStringLiteral("Mari Mets"));
    directive.setDirectCompany(QStringLiteral("Kliinikum"));
    directive.setCreatedTime(QDateTime(QDate(2026, 11, 2), QTime(9, 0)));
    if (cancelled) {
        // The cancel time goes in through the JSON form, written as day.month.year and time, and
        // fromJson turns it into the referral's deletedTime.
        QJsonObject json = directive.toJson().toObject();
        json.insert(QStringLiteral("deletedTime"), QStringLiteral("03.11.2026 10:00:00"));
        directive.fromJson(json);
    }
    return f.add(directive);
}

// The clinic's own identifier in the national system. Identifiers of its documents are built by
// adding to it, as the answer test shows with the ending ".2.2.6".
const QString DigiOid = QStringLiteral("1.3.6.1.4.1.28284.1.55");

// Whatever was sent before has reached the stand-in once a later request is answered.
void flushReferralLink()
{
    // A failed QVERIFY in a helper marks the test as failed but returns just from the helper; the
    // calling test runs on to its next line.
    QVERIFY(LinkFixture::roundTrip(Socket::instance()));
}

// The national register's code tables the digital form reads.
void seedDigitalTables()
{
    // Has to run after the fixture has opened the cache and before a digital dialog is
    // constructed, since the form fills its choices from these tables.
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS directiveEtervisTypes (ext TEXT, name TEXT)"));
    query.exec(QStringLiteral("INSERT INTO directiveEtervisTypes VALUES ('1.3.6.1.4.1.28284.6.1.1.63.3.5', "
                              "'Ambulatoorne saatekiri')"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS directiveCodes (id TEXT, desc1 TEXT, desc2 TEXT, desc3 TEXT)"));
    query.exec(QStringLiteral("INSERT INTO directiveCodes VALUES ('3', '8001', 'Konsultatsioon', '63.3')"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS services (code TEXT, name TEXT, speciality TEXT, "
                              "specialityName TEXT)"));
}

// A digital referral's form filled so that its own checks pass.
void fillDigital(DirectiveDialog &dialog)
{
    // One main diagnosis, in the same JSON shape the list widget writes. Together with the
    // anamnesis and the cause below it is what a digital save asks the user for.
    field<DiagnoseListWidget>(dialog, "diagnoseList")
        ->fromJson(QJsonArray{QJsonObject{
            {QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), QStringLiteral("K04.7")},
                                                  {QStringLiteral("name"), QStringLiteral("Periapikaalne abstsess")}}},
            {QStringLiteral("type"), QStringLiteral("MAIN")},
            {QStringLiteral("statType"), 3}}});
    field<QTextEdit>(dialog, "anamnesisEdit")->setPlainText(QStringLiteral("Valu alalõuas"));
    field<QLineEdit>(dialog, "causeEdit")->setText(QStringLiteral("Konsultatsioon"));
}

// Fills the four fields an in-house save insists on. The test of required fields empties one of
// them afterwards, so a field added to the checks has to be filled here too.
void fillInHouse(DirectiveDialog &dialog)
{
    field<QTextEdit>(dialog, "directCompany")->setPlainText(QStringLiteral("Kliinikum, Tartu"));
    field<QTextEdit>(dialog, "directConsultation")->setPlainText(QStringLiteral("Suukirurg"));
    field<QLineEdit>(dialog, "textDiagnose")->setText(QStringLiteral("K04.7"));
    field<QTextEdit>(dialog, "textAnamnesis")->setPlainText(QStringLiteral("Valu"));
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. Each test builds its own fixture, so settings, stored referrals and recorded
// requests do not carry over from one row to the next.
class TestReferrals : public QObject
{
    Q_OBJECT

private slots:
    // The referrals and requests travel inside QVariant values, so their types are registered
    // once, before the first fixture opens a link.
    void initTestCase() { Data::registerTypes(); }

    // The rows pair a kind and two settings with what the new form should show. The values of a
    // row follow the order of the columns added here, so a new column needs a value in the same
    // place in every row.
    void opening_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("xrayUnit");
        QTest::addColumn<QString>("oid");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("quickBill");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("warning");
        const QString oid = QStringLiteral("1.3.6.1.4.1.28284.1.55");
        QTest::newRow("in-house") << 0 << false << oid << 0 << true << true << false << false << QString();
        // The imaging page is the one kind whose edit button is not offered at all; elsewhere on a
        // new referral it is shown but disabled.
        QTest::newRow("imaging") << 1 << false << oid << 1 << false << true << true << false << QString();
        QTest::newRow("x-ray, no unit") << 2 << false << oid << 0 << true << true << false << false << QString();
        // The same kind 2 as the row above: the clinic's X-ray unit setting moves it from page 0
        // to page 3 and takes the print button away.
        QTest::newRow("x-ray to the unit") << 2 << true << oid << 3 << true << false << false << false << QString();
        QTest::newRow("sleep study") << 3 << false << oid << 2 << true << true << true << false << QString();
        QTest::newRow("digital") << 4 << false << oid << 4 << true << true << true << true << QString();
        // A missing identifier does not stop the form from opening. Page, edit, print and bill
        // stay as in the row above; the send button goes and a warning says why.
        QTest::newRow("digital, no OID")
            << 4 << false << QString() << 4 << true << true << true << false
            << QStringLiteral("Digisaatekirja edastamiseks peab olema seadistatud E-tervise OID!\n"
                              "Seda saate teha E-tervis->Seaded alt.");
        // A kind the editor does not know is treated like an in-house referral, on page 0 with the
        // same buttons.
        QTest::newRow("unknown kind") << 9 << false << oid << 0 << true << true << false << false << QString();
    }
    void opening()
    {
        QFETCH(int, kind);
        QFETCH(bool, xrayUnit);
        QFETCH(QString, oid);
        ReferralFixture f;
        f.setValue("MOVR/xrayDirective", xrayUnit);
        f.setValue("Xtee/oid", oid);
        f.setValue("Directive/quickBill", true);
        // An empty function is enough here: the bill button depends on a handler being set, and
        // this test does not press it. The handler is taken away again right after construction,
        // which shows that the button's state is settled by then.
        DirectiveDialog::setQuickBill([](QWidget *, const Data::Appoint &, const QStringList &) {});
        DirectiveDialog dialog(f.appoint(), ofKind(kind), nullptr);
        DirectiveDialog::setQuickBill({});
        QTEST(page(dialog), "page");
        QTEST(shown(dialog, "directiveEdit"), "edit");
        QTEST(shown(dialog, "buttonDirectivePrint"), "print");
        QTEST(shown(dialog, "directiveQuickBill"), "quickBill");
        QTEST(shown(dialog, "btnEtervis"), "send");
        // Neither answering nor the cancelled label makes sense before a referral is stored, so
        // both are hidden in every row.
        QVERIFY(!shown(dialog, "btnAnswer"));
        QVERIFY(!shown(dialog, "labelDeleted"));
        QFETCH(QString, warning);
        QCOMPARE(f.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        // A new referral: save on, cancel and edit off, the print button saves first.
        QVERIFY(field<QWidget>(dialog, "directiveSave")->isEnabled());
        QVERIFY(!field<QWidget>(dialog, "directiveClear")->isEnabled());
        QVERIFY(!field<QWidget>(dialog, "directiveEdit")->isEnabled());
        QCOMPARE(field<QPushButton>(dialog, "buttonDirectivePrint")->text(), QStringLiteral("Salvesta ja prindi"));
        // Action 1 marks a new referral and is the action the server later receives with its push.
        QCOMPARE(dialog.directive().action(), 1);
    }

    // The rows vary kind, cancellation, user level and visit. Edit and the cancelled label are
    // about being shown, while clear is about being enabled.
    void storedModes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<qint32>("level");
        QTest::addColumn<quint32>("visit");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("deletedLabel");
        QTest::addColumn<bool>("clear");
        QTest::newRow("in-house") << 0 << false << qint32(Data::User::DoctorLevel) << 77u << true << false << true;
        // On the in-house page a cancelled referral loses its edit button and gets the label. The
        // next two rows show that the imaging and sleep study pages do not show the label, and
        // that the sleep study keeps its edit button.
        QTest::newRow("in-house cancelled") << 0 << true << qint32(Data::User::DoctorLevel) << 77u << false << true << false;
        QTest::newRow("imaging cancelled") << 1 << true << qint32(Data::User::DoctorLevel) << 77u << false << false << false;
        QTest::newRow("sleep study cancelled") << 3 << true << qint32(Data::User::DoctorLevel) << 77u << true << false << false;
        QTest::newRow("without a visit") << 0 << false << qint32(Data::User::DoctorLevel) << 0u << true << false << false;
        // Without a visit a plain doctor may not cancel. Adding the administrator flag to the
        // level gives the right back, with nothing else changed from the row above.
        QTest::newRow("without a visit, 0x40") << 0 << false << qint32(Data::User::DoctorLevel | Data::User::AdministratorLevel) << 0u << true << false << true;
        // Without the E-tervis OID the digital referral opens with a warning, its rights still checked.
        QTest::newRow("digital without a visit or OID") << 4 << false << qint32(Data::User::DoctorLevel) << 0u << true << false << false;
    }
    void storedModes()
    {
        QFETCH(int, kind);
        QFETCH(bool, cancelled);
        QFETCH(qint32, level);
        QFETCH(quint32, visit);
        ReferralFixture f(level);
        const Data::Directive directive = storedOfKind(f, kind, cancelled);
        Data::Appoint appoint = f.appoint();
        // Visit number 0 stands for a referral opened from outside a visit; the patient and doctor
        // of the appointment stay in place.
        appoint.setAppId(visit);
        DirectiveDialog dialog(appoint, directive, nullptr);
        QTEST(shown(dialog, "directiveEdit"), "edit");
        QTEST(shown(dialog, "labelDeleted"), "deletedLabel");
        QTEST(field<QWidget>(dialog, "directiveClear")->isEnabled(), "clear");
        QVERIFY(!field<QWidget>(dialog, "directiveSave")->isEnabled());
        // The whole form is locked.
        QVERIFY(field<QTextEdit>(dialog, "directCompany")->isReadOnly());
        // Locking must not empty the field: the stored institution is still readable.
        QCOMPARE(field<QTextEdit>(dialog, "directCompany")->toPlainText(), QStringLiteral("Kliinikum"));
        // The fields of several pages are checked whatever the row's kind, because the dialog
        // holds all its pages at once and the lock covers them together.
        QVERIFY(!field<QWidget>(dialog, "checkBox_PTG")->isEnabled());
        QVERIFY(!field<QWidget>(dialog, "radioButton_madal_reso")->isEnabled());
        QVERIFY(!field<QWidget>(dialog, "textDiagnose")->isEnabled());
        QVERIFY(!field<QWidget>(dialog, "dateEdit_uuringu_kuupaev")->isEnabled());
        QCOMPARE(field<QLineEdit>(dialog, "inputDate")->text(), QStringLiteral("02.11.2026"));
    }

    // A stored referral's change is offered to whoever the stand-in lets change it: its author
    // or a manager, not another doctor.
    void changeOfferedToWhoMayChange_data()
    {
        // The signed-in user is number 2, so author 2 is the user's own referral and author 7
        // somebody else's.
        QTest::addColumn<qint32>("level");
        QTest::addColumn<int>("author");
        QTest::addColumn<bool>("edit");
        QTest::newRow("own") << qint32(Data::User::DoctorLevel) << 2 << true;
        QTest::newRow("another doctor's") << qint32(Data::User::DoctorLevel) << 7 << false;
        QTest::newRow("another's, manager") << qint32(Data::User::DoctorLevel | Data::User::ManagerLevel) << 7 << true;
    }
    void changeOfferedToWhoMayChange()
    {
        QFETCH(qint32, level);
        QFETCH(int, author);
        ReferralFixture f(level);
        Data::Directive directive = storedOfKind(f, 0);
        // The author is changed in the local copy after storing. The dialog judges by the referral
        // it is handed, so the server's record need not be touched.
        directive.setCreatedBy(quint16(author));
        DirectiveDialog dialog(f.appoint(), directive, nullptr);
        QTEST(shown(dialog, "directiveEdit"), "edit");
    }

    // The phone is chosen in the order mobile, home, work. An age of -1 is a mark for the test to
    // compute the age from the birth date, since a fixed number would be wrong after the next
    // birthday; 255 is the value for an age that cannot be told.
    void newReferral_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("work");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("age");
        QTest::newRow("mobile") << QByteArray("5550001") << QByteArray("6000001") << QByteArray() << QDate(1990, 5, 1)
                                << QStringLiteral("5550001") << -1;
        QTest::newRow("home only") << QByteArray() << QByteArray("6000001") << QByteArray("7000001")
                                   << QDate(1990, 5, 1) << QStringLiteral("6000001") << -1;
        QTest::newRow("work only") << QByteArray() << QByteArray() << QByteArray("7000001") << QDate()
                                   << QStringLiteral("7000001") << 255;
        // The birth date is taken relative to today, so the row keeps testing a date in the
        // future. It gives the same 255 as a missing date.
        QTest::newRow("no phone, born tomorrow")
            << QByteArray() << QByteArray() << QByteArray() << QDate::currentDate().addDays(1) << QString() << 255;
    }
    void newReferral()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, work);
        QFETCH(QDate, birth);
        ReferralFixture f;
        Data::Patient patient = f.serverPatient(1);
        patient.setCell(cell);
        patient.setPhoneHome(home);
        patient.setPhoneWork(work);
        patient.setBirthDate(birth);
        patient.setCity(784);
        patient.setAddress(QStringLiteral("Pikk 1-2"));
        patient.setEmail("mari@example.ee");
        // Stored before the dialog line, because appoint() reads the patient from the server anew
        // and would otherwise bring the old data.
        f.storePatient(patient);

        DirectiveDialog dialog(f.appoint(), ofKind(0), nullptr);
        const Data::Directive made = dialog.directive();
        QCOMPARE(made.clientAddress(), QStringLiteral("Tallinn, Pikk 1-2"));
        QFETCH(QString, phone);
        QCOMPARE(made.parameter(QStringLiteral("clientPhone")), phone);
        // QCOMPARE counts a null and an empty string as equal, so this line is what proves that a
        // patient without a phone still gets the parameter, with an empty value.
        QVERIFY(!made.parameter(QStringLiteral("clientPhone")).isNull());
        QCOMPARE(made.parameter(QStringLiteral("clientEmail")), QStringLiteral("mari@example.ee"));
        QFETCH(int, age);
        // For the row born on 1 May 1990 the expected age comes from the patient's own ageOf; for
        // the others the row's 255 is compared as it stands.
        QCOMPARE(int(made.clientAge()), age < 0 ? int(Data::Patient::ageOf(birth)) : age);
        QCOMPARE(made.appointId(), 77u);
        QCOMPARE(made.clientId(), 1u);
        QCOMPARE(made.clientSSID(), patient.patientCode());
        // The signed-in doctor refers; the firm's record names the institution.
        QCOMPARE(made.doctorCode(), QByteArray("D12345"));
        QCOMPARE(made.doctorPhone(), QByteArray("5551234"));
        QCOMPARE(made.companyName(), QStringLiteral("Demo Hambakliinik OÜ"));
        QCOMPARE(field<QLineEdit>(dialog, "inputClientAddress")->text(), QStringLiteral("Tallinn, Pikk 1-2"));
        QCOMPARE(field<QLineEdit>(dialog, "inputClientPhone")->text(), phone);
    }

    // With the Fund's checks on, opening the form asks for the patient's insurer and shows the
    // department's name; with them off no request may leave.
    void insurer()
    {
        {
            // The inner block ends the first fixture before the second one is built. Overlapping,
            // the first one's destructor would clear the second one's question and print hooks.
            ReferralFixture f;
            Data::Patient patient = f.serverPatient(1);
            // The insurer query concerns Estonian patients living in the home country, so this
            // makes sure the test patient is one before anything is waited for.
            QVERIFY(patient.est() && patient.country() == RegionModel::HomeCountry);
            DirectiveDialog dialog(f.appoint(), ofKind(0), nullptr);
            // Patient 1 is insured in department "1" of the stand-in: the code table names it.
            QTRY_COMPARE(field<QLineEdit>(dialog, "inputClientHKName")->text(), QStringLiteral("Harju osakond"));
            // The narrow box shows the name's start.
            QCOMPARE(field<QLineEdit>(dialog, "inputClientHKName")->cursorPosition(), 0);
            QCOMPARE(field<QLineEdit>(dialog, "inputClientHK")->text(), QStringLiteral("1"));
            QCOMPARE(dialog.directive().clientHKCode(), QByteArray("1"));
        }

        // Without the Fund's checks nothing is asked.
        ReferralFixture g;
        g.setValue("Company/HK", false);
        // Counted before the dialog opens, because the login may already have sent requests of
        // this type. The test compares with this number and not with zero.
        const int asked = g.link->server->requests(Data::XteeType).size();
        DirectiveDialog quiet(g.appoint(), ofKind(0), nullptr);
        // Lets a request the dialog may have queued go out, and the round trip after it makes sure
        // it has arrived. Without both, an equal count could just mean that the request was still
        // on its way.
        QCoreApplication::processEvents();
        flushReferralLink();
        QCOMPARE(g.link->server->requests(Data::XteeType).size(), asked);
    }

    // The rows go through the choice of the code: a signed-in doctor's own licence comes first,
    // then the visit's doctor, and for a resident the supervisor.
    void referringDoctor_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<quint16>("visitDoctor");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("signed-in doctor") << qint32(Data::User::DoctorLevel) << quint16(6) << QByteArray("D12345");
        QTest::newRow("receptionist: the visit's doctor") << qint32(Data::User::ReceptionLevel) << quint16(6) << QByteArray("D60000");
        // Doctor 5 carries DXXXXX and points to 6, so the referral gets D60000. Doctor 7 in the
        // next row points to nobody, so DXXXXX stays as it is.
        QTest::newRow("resident: the supervisor") << qint32(Data::User::ReceptionLevel) << quint16(5) << QByteArray("D60000");
        QTest::newRow("resident without a supervisor") << qint32(Data::User::ReceptionLevel) << quint16(7) << QByteArray("DXXXXX");
    }
    void referringDoctor()
    {
        QFETCH(qint32, level);
        QFETCH(quint16, visitDoctor);
        ReferralFixture f(level);
        Data::Appoint appoint = f.appoint();
        appoint.setAppDoc(visitDoctor);
        DirectiveDialog dialog(appoint, ofKind(0), nullptr);
        QTEST(dialog.directive().doctorCode(), "code");
    }

    void sleepStudyNew()
    {
        ReferralFixture f;
        // The centre's name goes into the default signature below the doctor's name.
        f.setValue("Directive/sleepCentreName", QStringLiteral("Unekeskus"));
        // The server's day, not the workstation's, dates the study.
        const QDateTime serverNow(QDate(2026, 3, 31), QTime(23, 50));
        f.setServerTime(serverNow);
        DirectiveDialog dialog(f.appoint(), ofKind(3), nullptr);
        QCOMPARE(field<QDateEdit>(dialog, "dateEdit_uuringu_kuupaev")->date(), serverNow.date());
        QCOMPARE(field<QDateEdit>(dialog, "dateEdit_l2biv_kuupaev")->date(), serverNow.date());
        // The referral keeps the server's full time, 23:50 included, while the date fields and the
        // header show just the day.
        QCOMPARE(dialog.directive().createdTime(), serverNow);
        QCOMPARE(field<QLineEdit>(dialog, "inputDate")->text(), QStringLiteral("31.03.2026"));
        // The signature ends with a line break, which the comparison includes.
        QCOMPARE(field<QTextEdit>(dialog, "textEdit_signatuur")->toPlainText(),
                 QStringLiteral("Dr Mari Maasikas\nUnekeskus\n"));
    }

    // Each check stops the save with its text and focus; one character less passes and pushes.
    void checks_data()
    {
        // The limit is the longest text that is accepted: with 250, a text of 251 characters is
        // refused and one of 250 saved.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("warning");
        QTest::newRow("notes") << 1 << "textEdit_markused" << 1000
                               << "Markused ei tohi olla pikem kui 1000 tähemärki.";
        QTest::newRow("complaints") << 3 << "textEdit_ylev_unealastest_kaebustest" << 250
                                    << "Ülevaade unealastest kaebustest - teksti maksimum pikkust 250 märki.";
        QTest::newRow("conclusion") << 3 << "textEdit_j2reldus" << 250
                                    << "Järeldus - teksti maksimum pikkust 250 märki.";
        QTest::newRow("plan") << 3 << "textEdit_raviplaan" << 250 << "Raviplaan - teksti maksimum pikkust 250 märki.";
        QTest::newRow("signature") << 3 << "textEdit_signatuur" << 250
                                   << "Signatuur - teksti maksimum pikkust 250 märki.";
        QTest::newRow("cito reason") << 2 << "xray_Reason" << 500 << "Põhjus ei tohi olla pikem kui 500 tähemärki.";
        QTest::newRow("study reason") << 2 << "xray_ProcReason" << 500
                                      << "Uuringu põhjendus ei tohi olla pikem kui 500 tähemärki.";
    }
    void checks()
    {
        QFETCH(int, kind);
        QFETCH(QString, fieldName);
        QFETCH(int, limit);
        ReferralFixture f;
        // Set for every row, though it matters just for kind 2, where it brings up the page with
        // the two reason fields.
        f.setValue("MOVR/xrayDirective", true);
        DirectiveDialog dialog(f.appoint(), ofKind(kind), nullptr);
        // The dialog has to be on screen, since a widget in an unshown window cannot take the
        // focus and the visibility checks below would prove nothing.
        dialog.show();
        // Room, study and diagnosis are required on the X-ray page. Left empty, they would stop
        // the save with their own warning and the length check would not be reached.
        if (kind == 2) {
            field<QComboBox>(dialog, "xray_unit_room")->setCurrentIndex(1);
            field<QComboBox>(dialog, "xray_service")->setCurrentIndex(1);
            field<QLineEdit>(dialog, "xray_dx_code")->setText(QStringLiteral("K04.7"));
        }
        auto *edit = field<QTextEdit>(dialog, fieldName.toLatin1().constData());
        edit->setPlainText(QString(limit + 1, QLatin1Char('x')));
        dialog.on_directiveSave_clicked();
        QFETCH(QString, warning);
        QCOMPARE(f.texts(), QStringList{warning});
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Saatekirja salvestamine"));
        // The focus moves once the window system has made the window active, so it is waited for
        // and not read at once.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QVERIFY(dialog.isVisible());

        edit->setPlainText(QString(limit, QLatin1Char('x')));
        dialog.on_directiveSave_clicked();
        // Still the one box from the refused attempt: the second save raised no warning of its
        // own.
        QCOMPARE(f.texts().size(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTRY_COMPARE(f.pushed().size(), 1);
    }

    // The fields in the order in-house then X-ray. Each row names the widget to empty and the one
    // warning expected for it.
    void requiredFields_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("warning");
        QTest::newRow("institution") << 0 << "directCompany" << "Asutuse nimetus, aadress puudub.";
        QTest::newRow("consultation") << 0 << "directConsultation" << "Konsultatsiooni arst,eriala puudub.";
        QTest::newRow("diagnosis") << 0 << "textDiagnose" << "Diagnoos puudub.";
        QTest::newRow("anamnesis") << 0 << "textAnamnesis" << "Anamnees/staatus puudub.";
        QTest::newRow("room") << 2 << "xray_unit_room" << "Üksus - ruum valimata.";
        QTest::newRow("study") << 2 << "xray_service" << "Uuring valimata.";
        QTest::newRow("x-ray diagnosis") << 2 << "xray_dx_code" << "Diagnoos.";
    }
    void requiredFields()
    {
        QFETCH(int, kind);
        QFETCH(QString, emptied);
        ReferralFixture f;
        f.setValue("MOVR/xrayDirective", kind == 2);
        DirectiveDialog dialog(f.appoint(), ofKind(kind), nullptr);
        dialog.show();
        // Both pages are filled in every row, so that the emptied widget is the sole thing missing
        // whichever kind is open.
        fillInHouse(dialog);
        field<QComboBox>(dialog, "xray_unit_room")->setCurrentIndex(2);
        field<QComboBox>(dialog, "xray_service")->setCurrentIndex(1);
        field<QLineEdit>(dialog, "xray_dx_code")->setText(QStringLiteral("K04.7"));
        QWidget *target = field<QWidget>(dialog, emptied.toLatin1().constData());
        // The widget kinds are emptied in their own ways. For a combo box the first entry, index
        // 0, is the blank one that counts as nothing chosen.
        if (auto *text = qobject_cast<QTextEdit *>(target))
            text->clear();
        else if (auto *line = qobject_cast<QLineEdit *>(target))
            line->clear();
        else if (auto *box = qobject_cast<QComboBox *>(target))
            box->setCurrentIndex(0);
        // Uses the print button and not the save button, because on a new referral printing goes
        // through the same checks first.
        dialog.on_buttonDirectivePrint_clicked();
        QFETCH(QString, warning);
        QCOMPARE(f.texts(), QStringList{warning});
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // The print waited for the save: nothing printed, nothing sent, the dialog stays.
        QVERIFY(f.jobs.isEmpty());
        QVERIFY(dialog.isVisible());
        QVERIFY(f.pushed().isEmpty());
    }

    void inHouseDiagnosis()
    {
        ReferralFixture f;
        DirectiveDialog dialog(f.appoint(), ofKind(0), nullptr);
        fillInHouse(dialog);
        // A description alone is a diagnosis; it is kept to 50 characters, the code whole.
        field<QLineEdit>(dialog, "textDiagnose")->clear();
        // Sixty characters go in and fifty are expected, both in the dialog's own referral and
        // later in the server's store.
        field<QLineEdit>(dialog, "textDiagnoseDesc")->setText(QString(60, QLatin1Char('d')));
        dialog.on_directiveSave_clicked();
        QCOMPARE(f.texts(), QStringList());
        QCOMPARE(dialog.directive().diagnoseDesc(), QString(50, QLatin1Char('d')));
        QCOMPARE(dialog.directive().directCompany(), QStringLiteral("Kliinikum, Tartu"));
        // The push gets no reply, so its arrival is waited for before the sent record is read.
        QTRY_COMPARE(f.pushed().size(), 1);
        const Data::Directive sent = f.pushed().first();
        QCOMPARE(sent.action(), 1);
        QCOMPARE(sent.type(), 0);
        QCOMPARE(sent.anamnesis(), QStringLiteral("Valu"));
        // The stand-in stored it under a new id with its author.
        const Data::DirectiveList kept = [&] {
            Data::DirectiveList all;
            // The id given by the store is not known to the client, so the first four ids are
            // tried. Absent ones come back with id 0 and are left out, and finding just one also
            // proves that the save was not stored twice.
            for (quint32 id = 1; id < 5; ++id) {
                const Data::Directive d = f.stored(id);
                if (d.directiveId() != 0)
                    all << d;
            }
            return all;
        }();
        QCOMPARE(kept.size(), 1);
        // The author is not set by this test. The stored record names user 2, who is signed in on
        // the link.
        QCOMPARE(kept.first().createdBy(), quint16(2));
        QCOMPARE(kept.first().diagnoseDesc(), QString(50, QLatin1Char('d')));
    }

    void imagingParameters()
    {
        ReferralFixture f;
        Data::Directive directive = ofKind(1);
        // An earlier choice that the form has to show. The stored word "madal" selects the low
        // resolution button, and "1" for ceph shows as a half-checked box.
        directive.setParameter(QStringLiteral("3d_reso"), QStringLiteral("madal"));
        directive.setParameter(QStringLiteral("ceph"), QStringLiteral("1"));
        DirectiveDialog dialog(f.appoint(), directive, nullptr);
        QVERIFY(field<QRadioButton>(dialog, "radioButton_madal_reso")->isChecked());
        QCOMPARE(field<QCheckBox>(dialog, "checkBox_CEPH")->checkState(), Qt::PartiallyChecked);
        // The box states are stored as Qt's own numbers: unchecked 0, partly checked 1, checked 2.
        // So ceph goes from "1" to "0", and the two boxes checked below become "2".
        field<QCheckBox>(dialog, "checkBox_CEPH")->setCheckState(Qt::Unchecked);
        field<QCheckBox>(dialog, "checkBox_PTG")->setChecked(true);
        field<QCheckBox>(dialog, "checkBox_3Shape_model")->setChecked(true);
        field<QLineEdit>(dialog, "lineEdit_3D_tapsustus")->setText(QStringLiteral("alalõug"));
        // None chosen: the earlier resolution stays.
        for (const char *name : {"radioButton_madal_reso", "radioButton_k6rge_reso", "radioButton_stand_reso"}) {
            auto *button = field<QRadioButton>(dialog, name);
            // Qt does not let the chosen button of an exclusive group be unchecked by itself, so
            // the exclusiveness is switched off first.
            button->setAutoExclusive(false);
            button->setChecked(false);
        }
        dialog.on_directiveSave_clicked();
        Data::Directive saved = dialog.directive();
        QCOMPARE(saved.parameter(QStringLiteral("optg")), QStringLiteral("2"));
        QCOMPARE(saved.parameter(QStringLiteral("ceph")), QStringLiteral("0"));
        QCOMPARE(saved.parameter(QStringLiteral("mudelid_3shape")), QStringLiteral("2"));
        // A box nobody touched is written out as "0" and not left missing.
        QCOMPARE(saved.parameter(QStringLiteral("ptg_bitw")), QStringLiteral("0"));
        QCOMPARE(saved.parameter(QStringLiteral("3d_desc")), QStringLiteral("alalõug"));
        QCOMPARE(saved.parameter(QStringLiteral("3d_reso")), QStringLiteral("madal"));
        QCOMPARE(saved.type(), 1);

        // Opened from the same starting referral, which the first dialog's save did not change
        // because the dialog works on its own copy.
        DirectiveDialog again(f.appoint(), directive, nullptr);
        field<QRadioButton>(again, "radioButton_k6rge_reso")->setChecked(true);
        again.on_directiveSave_clicked();
        // The widget's name and the stored word differ: the button k6rge is saved as "korge".
        QCOMPARE(again.directive().parameter(QStringLiteral("3d_reso")), QStringLiteral("korge"));
        QTRY_COMPARE(f.pushed().size(), 2);
    }

    void xrayRoundTrip()
    {
        ReferralFixture f;
        f.setValue("MOVR/xrayDirective", true);
        // Two codes with an empty one between them. With the blank entry at index 0 and insertion
        // at the top, the box reads blank, 52406, empty, and ends with 52405.
        f.setValue("MOVR/xrayDirectCodes", QStringLiteral("52405,,52406"));
        DirectiveDialog dialog(f.appoint(), ofKind(2), nullptr);
        auto *services = field<QComboBox>(dialog, "xray_service");
        // Each configured code goes in at the top: they read in reverse, the empty one too.
        QCOMPARE(services->itemData(1).toString(), QStringLiteral("52406"));
        QCOMPARE(services->itemData(2).toString(), QString());
        QCOMPARE(services->itemData(services->count() - 1).toString(), QStringLiteral("52405"));
        QCOMPARE(dialog.directive().parameter(QStringLiteral("statusDesc")), QStringLiteral("Järjekorras"));
        auto *rooms = field<QComboBox>(dialog, "xray_unit_room");
        // The blank entry plus the two rooms the fixture puts in the cache.
        QCOMPARE(rooms->count(), 3);
        rooms->setCurrentIndex(2);
        services->setCurrentIndex(1);
        field<QLineEdit>(dialog, "xray_dx_code")->setText(QStringLiteral("K04.7"));
        field<QTextEdit>(dialog, "xray_ProcReason")->setPlainText(QStringLiteral("Juureravi kontroll"));
        dialog.on_directiveSave_clicked();
        QCOMPARE(f.texts(), QStringList());
        QTRY_COMPARE(f.pushed().size(), 1);
        const Data::Directive sent = f.pushed().first();
        // The room is saved twice: as the id from the room table, and as the readable description
        // built from that row.
        QCOMPARE(sent.parameter(QStringLiteral("xray_room")), QStringLiteral("2"));
        QCOMPARE(sent.parameter(QStringLiteral("xray_room_desc")), QStringLiteral("KT Kabinet (14)"));
        QCOMPARE(sent.parameter(QStringLiteral("xray_srv")), QStringLiteral("52406"));
        // Clinic, user, doctor and date are not typed in by anyone; they come from the signed-in
        // user and the visit, with the date in ISO form.
        QCOMPARE(sent.parameter(QStringLiteral("clinic")), QStringLiteral("1"));
        QCOMPARE(sent.parameter(QStringLiteral("user")), QStringLiteral("2"));
        QCOMPARE(sent.parameter(QStringLiteral("appdoc")), QStringLiteral("6"));
        QCOMPARE(sent.parameter(QStringLiteral("appdate")), QStringLiteral("2026-12-01"));
        // The study's reason travels in the referral's own eval field and not among the named
        // parameters.
        QCOMPARE(sent.eval(), QStringLiteral("Juureravi kontroll"));

        // Read back as the documents panel does, and opened again: locked, the room chosen.
        Data::Request request(Data::DirectiveListType, QString());
        request.setParameter(QStringLiteral("id"), 1u);
        Data::DirectiveList list;
        // The save was a push without an answer, so the list is asked for again until the stored
        // referral appears in it. Each call waits up to three seconds.
        QTRY_VERIFY((list = f.link->socket->call(nullptr, request, 3000).data().value<Data::DirectiveList>()).size() == 1);
        DirectiveDialog reopened(f.appoint(), list.first(), nullptr);
        QCOMPARE(page(reopened), 3);
        QCOMPARE(field<QComboBox>(reopened, "xray_unit_room")->currentIndex(), 2);
        QCOMPARE(field<QComboBox>(reopened, "xray_service")->currentData().toString(), QStringLiteral("52406"));
        QVERIFY(!field<QWidget>(reopened, "xray_unit_room")->isEnabled());
        QVERIFY(field<QTextEdit>(reopened, "xray_ProcReason")->isReadOnly());
        QVERIFY(!field<QWidget>(reopened, "directiveSave")->isEnabled());
        QVERIFY(shown(reopened, "directiveEdit"));

        // Editing unlocks the X-ray fields; cancelling the edit puts the stored one back.
        reopened.on_directiveEdit_clicked();
        QVERIFY(field<QWidget>(reopened, "xray_unit_room")->isEnabled());
        QVERIFY(field<QWidget>(reopened, "directiveSave")->isEnabled());
        QCOMPARE(field<QPushButton>(reopened, "directiveEdit")->text(), QStringLiteral("tühista"));
        // Changes the room from 2 to 1 without saving, so that there is something for the second
        // press to undo.
        field<QComboBox>(reopened, "xray_unit_room")->setCurrentIndex(1);
        reopened.on_directiveEdit_clicked();
        QCOMPARE(field<QComboBox>(reopened, "xray_unit_room")->currentIndex(), 2);
        QVERIFY(!field<QWidget>(reopened, "xray_unit_room")->isEnabled());
        QCOMPARE(field<QPushButton>(reopened, "directiveEdit")->text(), QStringLiteral("muuda"));
    }

    // Printing a new referral saves and closes it; printing a stored one leaves the window open
    // and sends nothing.
    void printing()
    {
        ReferralFixture f;
        Print print;
        DirectiveDialog dialog(f.appoint(), ofKind(0), nullptr);
        dialog.show();
        fillInHouse(dialog);
        dialog.on_buttonDirectivePrint_clicked();
        QCOMPARE(f.texts(), QStringList());
        // The file is there as soon as the click returns, because printing happens within the
        // call. The push is what has to be waited for.
        QCOMPARE(f.jobs.size(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTRY_COMPARE(f.pushed().size(), 1);
        // Reads the text back from the first page, which shows that the typed institution reached
        // the paper.
        QVERIFY(PdfReader::fromFile(f.jobs.first()).text(0).contains(QStringLiteral("Kliinikum")));

        // A stored one prints and stays, sending nothing.
        const Data::Directive stored = storedOfKind(f, 0);
        DirectiveDialog again(f.appoint(), stored, nullptr);
        again.show();
        QCOMPARE(field<QPushButton>(again, "buttonDirectivePrint")->text(), QStringLiteral("prindi"));
        again.on_buttonDirectivePrint_clicked();
        QCOMPARE(f.jobs.size(), 2);
        QVERIFY(again.isVisible());
        // Still the one push of the new referral: the stored one was put into the store directly
        // and printing it sent none.
        QCOMPARE(f.pushed().size(), 1);
    }

    void cancelling()
    {
        ReferralFixture f;
        const Data::Directive stored = storedOfKind(f, 0);
        DirectiveDialog dialog(f.appoint(), stored, nullptr);
        dialog.show();
        // The one queued answer is used up by the first press. The second press below finds the
        // list empty and so gets Yes.
        f.replies << QMessageBox::No;
        dialog.on_directiveClear_clicked();
        QCOMPARE(f.questions, QStringList{QStringLiteral("Kas soovite saatekirja tühistada?")});
        // No is the default button, so an accidental Enter does not cancel the referral.
        QCOMPARE(f.defaults, QList<QMessageBox::StandardButton>{QMessageBox::No});
        QVERIFY(dialog.isVisible());
        QVERIFY(f.pushed().isEmpty());

        dialog.on_directiveClear_clicked();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.directive().action(), 2);
        // The cancel is pushed without a reply, so the store is read again until the cancel time
        // shows up. Action 2 is what tells the server to cancel and not to change the referral.
        QTRY_VERIFY(!f.stored(stored.directiveId()).deletedTime().isNull());
        QCOMPARE(f.pushed().first().action(), 2);

        // Opened from the record as the server now has it, so the label and the disabled button
        // rest on the stored time and not on the first dialog's state.
        DirectiveDialog cancelled(f.appoint(), f.stored(stored.directiveId()), nullptr);
        QVERIFY(shown(cancelled, "labelDeleted"));
        QVERIFY(!field<QWidget>(cancelled, "directiveClear")->isEnabled());
    }

    void linkDown()
    {
        ReferralFixture f;
        DirectiveDialog dialog(f.appoint(), ofKind(0), nullptr);
        dialog.show();
        fillInHouse(dialog);
        // Taking the server away breaks the connection, but the socket learns of it later. Saving
        // before it has noticed would test a connection that still counts as up.
        f.link->server.reset();
        QTRY_VERIFY(f.link->socket->linkState() != Socket::Connected);
        dialog.on_directiveSave_clicked();
        QCOMPARE(f.texts(), QStringList{QStringLiteral(
                                "Ühendus serveriga puudub: saatekirja ei saadetud. Sisestatud andmed on alles.")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(field<QTextEdit>(dialog, "directCompany")->toPlainText(), QStringLiteral("Kliinikum, Tartu"));
    }

    // The patient's country decides which identifier system the personal code is sent under, and a
    // patient without a mobile number is sent with the home number.
    void digitalStoredAndForwarded_data()
    {
        QTest::addColumn<quint16>("country");
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QString>("oid");
        QTest::addColumn<QString>("tel");
        QTest::newRow("Estonian, mobile") << quint16(49) << QByteArray("5550001") << "1.3.6.1.4.1.28284.6.2.2.1"
                                          << "5550001";
        QTest::newRow("foreign, home phone only") << quint16(50) << QByteArray() << "1.3.6.1.4.1.28284.6.2.2.16.1"
                                                  << "6000001";
    }
    void digitalStoredAndForwarded()
    {
        QFETCH(quint16, country);
        QFETCH(QByteArray, cell);
        ReferralFixture f;
        seedDigitalTables();
        f.setValue("Xtee/oid", DigiOid);
        Data::Patient patient = f.serverPatient(1);
        patient.setCountry(country);
        patient.setCell(cell);
        patient.setPhoneHome("6000001");
        patient.setCity(784);
        patient.setAddress(QStringLiteral("Pikk 1-2"));
        f.storePatient(patient);
        DirectiveDialog dialog(f.appoint(), ofKind(4), nullptr);
        dialog.show();
        QVERIFY(shown(dialog, "btnEtervis"));
        fillDigital(dialog);
        dialog.on_btnEtervis_clicked();
        // The window closes after two answers from the server, one to the storing and one to the
        // forwarding, so this waits and does not check at once.
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.texts(), QStringList{QStringLiteral("Saatekirja edastamine E-tervisesse oli edukas!")});

        // Stored first (58 action 8), then forwarded with the id the store gave.
        const QList<Data::Request> stores = f.link->server->requests(Data::DirectiveType);
        QCOMPARE(stores.size(), 1);
        QCOMPARE(stores.first().parameter(QStringLiteral("action")).toInt(), 8);
        // The whole referral travels as one parameter of the store request, and the patient's part
        // of the national document is inside its JSON parameters.
        const Data::Directive sent = stores.first().parameter(QStringLiteral("data")).value<Data::Directive>();
        const QJsonObject person = sent.jsonParams().value(QStringLiteral("patient")).toObject();
        QFETCH(QString, oid);
        // The extra parentheses keep the commas inside the braces from being taken for separate
        // arguments of the macro.
        QCOMPARE(person.value(QStringLiteral("id")).toObject(),
                 (QJsonObject{{QStringLiteral("oid"), oid}, {QStringLiteral("ext"), QString::fromLatin1(patient.patientCode())}}));
        QTEST(person.value(QStringLiteral("tel")).toString(), "tel");
        QCOMPARE(person.value(QStringLiteral("address")).toObject().value(QStringLiteral("city")).toString(),
                 QStringLiteral("Tallinn"));
        QCOMPARE(person.value(QStringLiteral("address")).toObject().value(QStringLiteral("country")).toString(),
                 QStringLiteral("EST"));
        // Requests of this type also include the insurer's query from the opening, so just those
        // with action 32, the forwarding, are counted.
        QList<Data::Request> forwards;
        for (const Data::Request &request : f.link->server->requests(Data::XteeType)) {
            if (request.parameter(QStringLiteral("action")).toInt() == 32)
                forwards << request;
        }
        QCOMPARE(forwards.size(), 1);
        const quint32 id = forwards.first().parameter(QStringLiteral("directiveId")).toUInt();
        QVERIFY(id != 0);
        QCOMPARE(forwards.first().parameter(QStringLiteral("list")).toString(), QStringLiteral("saatekiri"));
        QCOMPARE(forwards.first().parameter(QStringLiteral("clinicId")).toUInt(), 1u);
        // The dialog has taken over the id from the store's answer. Without it the forwarding
        // could not name the referral, and a second press could store a new one.
        QCOMPARE(dialog.directive().directiveId(), id);
        QCOMPARE(dialog.directive().parameter(QStringLiteral("xtee")), QStringLiteral("2"));
        QCOMPARE(dialog.directive().action(), 3);
        // The mark "2" is also in the server's record, so a window opened later on another
        // workstation sees that the referral is on its way.
        QCOMPARE(f.stored(id).parameter(QStringLiteral("xtee")), QStringLiteral("2"));

        // Opened again: on its way, not sent twice, not editable.
        DirectiveDialog again(f.appoint(), f.stored(id), nullptr);
        QVERIFY(!shown(again, "btnEtervis"));
        QVERIFY(!shown(again, "directiveEdit"));
        QCOMPARE(field<QLabel>(again, "labelEtervis")->text(), QStringLiteral("Digisaatekiri on E-tervisesse edastamisel!"));
    }

    // Two refusals at different points: the first by the form, with nothing sent, the second by
    // the server, after the forwarding was asked for.
    void digitalRefusals()
    {
        ReferralFixture f;
        seedDigitalTables();
        f.setValue("Xtee/oid", DigiOid);
        // A patient the national system cannot reach is refused before anything is sent.
        Data::Patient patient = f.serverPatient(1);
        // One of phone or e-mail would be enough to pass, so all three contacts the test patient
        // could have are emptied.
        patient.setCell(QByteArray());
        patient.setPhoneHome(QByteArray());
        patient.setEmail(QByteArray());
        f.storePatient(patient);
        {
            DirectiveDialog dialog(f.appoint(), ofKind(4), nullptr);
            dialog.show();
            fillDigital(dialog);
            dialog.on_btnEtervis_clicked();
            QCOMPARE(f.texts(), QStringList{QStringLiteral("Patsiendil puudub telefon ja e-mail.")});
            QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Digisaatekirja salvestamine"));
            QVERIFY(f.link->server->requests(Data::DirectiveType).isEmpty());
            QVERIFY(dialog.isVisible());
        }
        // The stand-in refuses to forward a stored referral without the patient's part: its reason is shown.
        f.notifier.boxes.clear();
        // Put into the store directly, because the form would add the patient's part itself and
        // the server would then have nothing to refuse.
        Data::Directive bare = ofKind(4);
        bare.setClientId(1);
        bare.setJsonParams(QJsonObject{{QStringLiteral("cito"), QString()}});
        const Data::Directive stored = f.add(bare);
        DirectiveDialog dialog(f.appoint(), stored, nullptr);
        dialog.show();
        QVERIFY(shown(dialog, "btnEtervis"));
        dialog.on_btnEtervis_clicked();
        QTRY_COMPARE(f.texts(), QStringList{QStringLiteral("Saatekirja edastamine E-tervisesse nurjus!\n\n"
                                                           "E-tervis: patsiendi andmed puuduvad")});
        QVERIFY(dialog.isVisible());
        // A referral that is already stored and unchanged goes straight to forwarding, so no store
        // request is made. A refused one also keeps no mark, which leaves it free to be sent
        // again.
        QVERIFY(f.link->server->requests(Data::DirectiveType).isEmpty());
        QVERIFY(f.stored(stored.directiveId()).parameter(QStringLiteral("xtee")).isEmpty());
    }

    // A digital referral the server did not store is not forwarded: the user reads why (the
    // server's reason when it gave one) and the dialog stays with what was typed.
    void digitalStoreFailureSaysWhy_data()
    {
        QTest::addColumn<bool>("withReason");
        QTest::addColumn<QString>("text");
        QTest::newRow("the server's reason") << true
                                             << QStringLiteral("Saatekirja salvestamine ebaõnnestus!\n\nSaatekirja salvestamine nurjus");
        QTest::newRow("no reason") << false << QStringLiteral("Saatekirja salvestamine ebaõnnestus!");
    }

    void digitalStoreFailureSaysWhy()
    {
        QFETCH(bool, withReason);
        QFETCH(QString, text);
        ReferralFixture f;
        seedDigitalTables();
        f.setValue("Xtee/oid", DigiOid);
        f.link->server->run([withReason](DevServer &server, Store &store) {
            // With query_only set, SQLite refuses writes on that connection. The real handler then
            // fails in its own way and answers with its own reason.
            if (withReason) {
                QSqlQuery(store.database()).exec(QStringLiteral("PRAGMA query_only = 1"));
                return;
            }
            // The other case replaces the handler by one that answers with a failed status and no
            // text, so the dialog has just its own sentence to show.
            server.setHandler(Data::DirectiveType, [&server](ServerSession *session, const Data::Request &request) {
                server.answer(session, answerTo(request, Data::StatusFailed));
            });
        });
        DirectiveDialog dialog(f.appoint(), ofKind(4), nullptr);
        dialog.show();
        fillDigital(dialog);
        const QString anamnesis = field<QTextEdit>(dialog, "anamnesisEdit")->toPlainText();
        dialog.on_btnEtervis_clicked();
        QTRY_COMPARE(f.texts(), QStringList{text});
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Digisaatekirja salvestamine"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(field<QTextEdit>(dialog, "anamnesisEdit")->toPlainText(), anamnesis);
        // One store request and no forwarding after it: the failure is neither tried again nor
        // passed over.
        QCOMPARE(f.link->server->requests(Data::DirectiveType).size(), 1);
        for (const Data::Request &request : f.link->server->requests(Data::XteeType))
            QVERIFY(request.parameter(QStringLiteral("action")).toInt() != 32);
    }

    void digitalEdited()
    {
        ReferralFixture f;
        seedDigitalTables();
        f.setValue("Xtee/oid", DigiOid);
        DirectiveDialog first(f.appoint(), ofKind(4), nullptr);
        first.show();
        fillDigital(first);
        // The plain save stores the digital referral without forwarding it, so it stays editable
        // for the second half of the test.
        first.on_directiveSave_clicked();
        QTRY_VERIFY(!first.isVisible());
        const Data::Directive stored = first.directive();
        // The window closes after the store's answer, and by then its referral carries the id the
        // server gave. The edit below depends on that id.
        QVERIFY(stored.directiveId() != 0);

        // Edited: the whole form opens, the save changes the stored one (action 6) and marks it 3.
        DirectiveDialog dialog(f.appoint(), stored, nullptr);
        dialog.show();
        // The fields are locked in two ways: text boxes become read-only, so they can still be
        // scrolled and copied from, while the combo box and the cause line are disabled.
        QVERIFY(field<QTextEdit>(dialog, "anamnesisEdit")->isReadOnly());
        QVERIFY(!field<QWidget>(dialog, "typeComboBox")->isEnabled());
        QVERIFY(!field<QWidget>(dialog, "causeEdit")->isEnabled());
        dialog.on_directiveEdit_clicked();
        QVERIFY(!field<QTextEdit>(dialog, "anamnesisEdit")->isReadOnly());
        QVERIFY(field<QWidget>(dialog, "typeComboBox")->isEnabled());
        field<QTextEdit>(dialog, "anamnesisEdit")->setPlainText(QStringLiteral("Turse"));
        dialog.on_directiveSave_clicked();
        QTRY_VERIFY(!dialog.isVisible());
        const QList<Data::Request> stores = f.link->server->requests(Data::DirectiveType);
        // The first save and this one. The first created the record; the last carries action 6 and
        // changes that same record, as the id read back below shows.
        QCOMPARE(stores.size(), 2);
        QCOMPARE(stores.last().parameter(QStringLiteral("action")).toInt(), 6);
        const Data::Directive kept = f.stored(stored.directiveId());
        QCOMPARE(kept.anamnesis(), QStringLiteral("Turse"));
        QCOMPARE(kept.action(), 3);
        // The place it was sent to stays when none was chosen again.
        QVERIFY(kept.jsonParams().value(QStringLiteral("company")).isObject());

        // Pressing the switch twice puts the stored one back and locks it again.
        DirectiveDialog twice(f.appoint(), kept, nullptr);
        twice.on_directiveEdit_clicked();
        field<QTextEdit>(twice, "anamnesisEdit")->setPlainText(QStringLiteral("muu"));
        twice.on_directiveEdit_clicked();
        QCOMPARE(twice.directive().anamnesis(), QStringLiteral("Turse"));
        QVERIFY(!field<QWidget>(twice, "typeComboBox")->isEnabled());
        QCOMPARE(field<QPushButton>(twice, "directiveEdit")->text(), QStringLiteral("muuda"));
    }

    void importedAnswers()
    {
        ReferralFixture f;
        seedDigitalTables();
        f.setValue("Xtee/oid", DigiOid);
        Data::Directive imported = ofKind(4);
        imported.setClientId(1);
        // The flag set by the import decides what the form offers: answering instead of sending or
        // cancelling.
        imported.setJsonParams(QJsonObject{{QStringLiteral("isImported"), true}});
        const Data::Directive stored = f.add(imported);
        DirectiveDialog dialog(f.appoint(), stored, nullptr);
        dialog.show();
        QVERIFY(shown(dialog, "btnAnswer"));
        QVERIFY(!shown(dialog, "btnEtervis"));
        QVERIFY(!shown(dialog, "directiveClear"));
        QCOMPARE(field<QLabel>(dialog, "labelEtervis")->text(), QStringLiteral("Digisaatekiri on laetud E-tervisest!"));

        // No answer yet: the user is asked; No opens nothing.
        f.replies << QMessageBox::No;
        dialog.on_btnAnswer_clicked();
        // The question comes after the server has said that there are no answers, so it is waited
        // for.
        QTRY_COMPARE(f.questions,
                     QStringList{QStringLiteral("Digisaatekirja vastus puudub. Kas soovite alustada uue vastuse loomist?")});
        QCOMPARE(f.link->server->requests(Data::DirectiveAnswerListType).first().parameter(QStringLiteral("directiveId")).toUInt(),
                 stored.directiveId());

        // Yes: a new answer from the referral's document, opened in the answer window.
        QList<Data::DirectiveAnswer> opened;
        // Takes the place of running the answer window and keeps the answer it would show. The
        // function refers to a local list, so it has to be cleared before that list goes out of
        // scope.
        DirectiveDialog::setAnswerRun([&](DirectiveAnswerDialog &, const Data::DirectiveAnswer &answer) { opened << answer; });
        dialog.on_btnAnswer_clicked();
        QTRY_COMPARE(opened.size(), 1);
        const Data::DirectiveAnswer fresh = opened.first();
        // Id 0 shows that the answer is new and not yet stored. Its user is the signed-in one and
        // its patient comes from the referral.
        QCOMPARE(fresh.id(), 0);
        QCOMPARE(fresh.directiveId(), stored.directiveId());
        QCOMPARE(fresh.userId(), 2u);
        QCOMPARE(fresh.patientId(), 1);
        // The answer points back to the referral by the clinic's identifier with ".2.2.6" added
        // and the referral's own number as text.
        QCOMPARE(fresh.params().value(QStringLiteral("directive")).toObject().value(QStringLiteral("id")).toObject(),
                 (QJsonObject{{QStringLiteral("oid"), DigiOid + QStringLiteral(".2.2.6")},
                              {QStringLiteral("ext"), QString::number(stored.directiveId())}}));
        // The imported referral carried neither part, and they are left out of the answer instead
        // of being added empty.
        QVERIFY(!fresh.params().contains(QStringLiteral("directedBy")));
        QVERIFY(!fresh.params().contains(QStringLiteral("patient")));

        // A stored answer is opened as it is, the first of the list.
        Data::DirectiveAnswer kept;
        kept.setDirectiveId(stored.directiveId());
        kept.setPatientId(1);
        kept.setParams(QJsonObject{{QStringLiteral("text"), QStringLiteral("Esimene")}});
        // Differs from the first in its text alone, so the text tells which of the two the window
        // was given.
        Data::DirectiveAnswer second = kept;
        second.setParams(QJsonObject{{QStringLiteral("text"), QStringLiteral("Teine")}});
        f.link->server->run([&](DevServer &, Store &store) {
            addDirectiveAnswer(store, kept);
            addDirectiveAnswer(store, second);
        });
        dialog.on_btnAnswer_clicked();
        QTRY_COMPARE(opened.size(), 2);
        QVERIFY(opened.last().id() != 0);
        QCOMPARE(opened.last().params().value(QStringLiteral("text")).toString(), QStringLiteral("Esimene"));
        // Still the two questions from before: with an answer in the store nothing was asked this
        // time.
        QCOMPARE(f.questions.size(), 2);
        DirectiveDialog::setAnswerRun({});

        // A failed query offers no new answer: it could duplicate one the server holds.
        f.link->server->run([](DevServer &server, Store &) {
            // Makes the query fail, which must not be taken for an empty list. An empty list leads
            // to the question about a new answer, a failure to a message.
            server.setHandler(Data::DirectiveAnswerListType, [&server](ServerSession *session, const Data::Request &request) {
                server.answer(session, answerTo(request, Data::StatusFailed));
            });
        });
        dialog.on_btnAnswer_clicked();
        QTRY_COMPARE(f.texts(), QStringList{QStringLiteral("Vastuste päring ebaõnnestus!")});
        QCOMPARE(f.questions.size(), 2);
    }

    void onlyDigitalForwarded()
    {
        ReferralFixture f;
        DirectiveDialog dialog(f.appoint(), ofKind(1), nullptr);
        // The insurer's query of the opening is counted before the buttons.
        flushReferralLink();
        // The form's opening may have sent a query of this type, so the count is taken after it
        // has arrived and compared again after the presses.
        const int before = f.link->server->requests(Data::XteeType).size();
        dialog.on_btnEtervis_clicked();
        dialog.on_btnAnswer_clicked();
        // A request sent by mistake would have reached the server by now, so the equal count below
        // really shows that none was sent.
        flushReferralLink();
        QCOMPARE(f.texts(), (QStringList{QStringLiteral("Ainult digisaatekirju saab E-tervisesse edastada!"),
                                         QStringLiteral("Ainult digisaatekirjadele saab vastata!")}));
        QCOMPARE(f.link->server->requests(Data::XteeType).size(), before);
        QVERIFY(f.link->server->requests(Data::DirectiveAnswerListType).isEmpty());
    }

    void quickBill()
    {
        ReferralFixture f;
        f.setValue("Directive/quickBill", true);
        Data::Clinic clinic;
        clinic.setId(1);
        // The clinic's list holds an empty entry between two prefixes. It must be skipped, since
        // an empty prefix would match every code.
        clinic.setParameters(QVariantMap{{QStringLiteral("ServiceCode"), QStringLiteral("001,,0013")}});
        {
            QMutexLocker lock(&f.link->host.mutex);
            f.link->host.currentClinic = clinic;
        }
        {
            // Without the bill window the button is not offered.
            DirectiveDialog dialog(f.appoint(), ofKind(1), nullptr);
            QVERIFY(!shown(dialog, "directiveQuickBill"));
        }
        QList<QStringList> billed;
        QList<quint32> visits;
        QWidget owner;
        QWidget *parentSeen = nullptr;
        // Records what the bill window would receive: its parent, the visit and the service codes.
        DirectiveDialog::setQuickBill([&](QWidget *parent, const Data::Appoint &appoint, const QStringList &codes) {
            parentSeen = parent;
            visits << appoint.appId();
            billed << codes;
        });
        // Given a parent this time, because the bill window is to be opened on the form's owner
        // and not on the form itself.
        DirectiveDialog dialog(f.appoint(), ofKind(1), &owner);
        QVERIFY(shown(dialog, "directiveQuickBill"));
        for (const char *name : {"checkBox_PTG", "checkBox_CEPH", "checkBox_3D", "checkBox_fotod", "checkBox_PTG_segment"})
            field<QCheckBox>(dialog, name)->setChecked(true);
        dialog.on_directiveQuickBill_clicked();
        DirectiveDialog::setQuickBill({});
        // PTG and CEPH carry the same pair; 3D matches both prefixes of the clinic's list, the photos none.
        QCOMPARE(billed, (QList<QStringList>{{"0011516", "0011516", "", ""}}));
        QCOMPARE(visits, QList<quint32>{77});
        QCOMPARE(parentSeen, &owner);
        // Billing works on the boxes as they are checked; the referral itself is not saved by it.
        QVERIFY(f.pushed().isEmpty());
    }

    // The pair is two codes separated by a comma. A code is returned when there is exactly one
    // match between the pair and the clinic's prefixes; no match, or more than one, gives an empty
    // string, so the clinic is not billed by guess.
    void orthoCodes_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QStringList>("clinic");
        QTest::addColumn<QString>("expected");
        const QString pair = QStringLiteral("0011516,0021401");
        QTest::newRow("001") << pair << QStringList{"001"} << "0011516";
        QTest::newRow("002") << pair << QStringList{"002"} << "0021401";
        // The prefix "00" fits both 0011516 and 0021401, so neither can be preferred.
        QTest::newRow("00 matches both") << pair << QStringList{"00"} << "";
        QTest::newRow("no clinic codes") << pair << QStringList() << "";
        // Two prefixes both fit the first code. That counts as two matches and gives nothing,
        // though they point to the same service.
        QTest::newRow("0011 and 00115") << pair << QStringList{"0011", "00115"} << "";
        // Blanks are not trimmed on either side: the prefix with its blank matches the code with
        // its blank, and the code is returned with it.
        QTest::newRow("blank after the comma") << "0011516, 0021401" << QStringList{" 002"} << " 0021401";
        QTest::newRow("nothing matches") << pair << QStringList{"9"} << "";
    }
    void orthoCodes()
    {
        QFETCH(QString, codes);
        QFETCH(QStringList, clinic);
        // A copy to compare with afterwards, since the parsing must leave the clinic's list as it
        // was.
        const QStringList before = clinic;
        QTEST(DirectiveDialog::parseOrtoCode(codes, clinic), "expected");
        QCOMPARE(clinic, before);
    }

    // Each page as a doctor sees it; the pictures go to ZUVELO_SCREENSHOTS when it is set.
    void pages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("name");
        QTest::newRow("in-house, cancelled") << 0 << true << "referral-inhouse";
        QTest::newRow("imaging") << 1 << false << "referral-imaging";
        QTest::newRow("x-ray") << 2 << false << "referral-xray";
        QTest::newRow("sleep study") << 3 << false << "referral-sleep";
        QTest::newRow("digital") << 4 << false << "referral-digital";
        // Kind 5 exists in this table alone. The test turns it into a stored digital referral with
        // the import flag and sets the kind back to 4.
        QTest::newRow("digital, imported") << 5 << false << "referral-digital-imported";
    }
    void pages()
    {
        QFETCH(int, kind);
        QFETCH(bool, cancelled);
        ReferralFixture f;
        f.setValue("MOVR/xrayDirective", kind == 2);
        f.setValue("Xtee/oid", QStringLiteral("1.3.6.1.4.1.28284.1.55"));
        f.setValue("Directive/quickBill", true);
        seedDigitalTables();
        Data::Directive directive = cancelled ? storedOfKind(f, kind, true) : ofKind(kind);
        // The mark of a referral on its way, without which the form would show the send button and
        // no status line.
        if (kind == 4)
            directive.setParameter(QStringLiteral("xtee"), QStringLiteral("2"));
        if (kind == 5) {
            // As the health record's import keeps it: stored, from another provider.
            Data::Directive imported = ofKind(4);
            imported.setClientId(1);
            imported.setClientName(QStringLiteral("Mari Tamm"));
            imported.setDoctorName(QStringLiteral("Jaan Tamm"));
            imported.setCompanyName(QStringLiteral("Kesklinna Perearstikeskus"));
            imported.setAnamnesis(QStringLiteral("Hambavalu kaks nädalat"));
            imported.setDirectStudy(QStringLiteral("Konsultatsioon"));
            imported.setJsonParams(QJsonObject{{QStringLiteral("isImported"), true}});
            directive = f.add(imported);
            // From here on the row is an ordinary digital one, and the checks below go by kind 4.
            kind = 4;
        }
        DirectiveDialog dialog(f.appoint(), directive, nullptr);
        dialog.resize(1100, 740);
        dialog.show();
        // The layout is settled once the window has been exposed, so the picture and the widths
        // below are taken after it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage picture = dialog.grab().toImage();
        QFETCH(QString, name);
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        if (!folder.isEmpty())
            picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
        // The status line is drawn in its colour across the top: red for a cancelled referral,
        // green for a digital one on its way; none for the others.
        QLabel *status = field<QLabel>(dialog, cancelled ? "labelDeleted" : "labelEtervis");
        const bool expected = cancelled || kind == 4;
        // The dialog is on screen here, so isVisible can be used. Answering is offered when the
        // referral is both stored and digital, which among these rows is the imported one alone.
        QCOMPARE(field<QWidget>(dialog, "btnAnswer")->isVisible(), directive.directiveId() != 0 && kind == 4);
        QCOMPARE(status->isVisible(), expected);
        if (expected) {
            // Reads one pixel in the middle of the label's top edge, where its border is drawn.
            // The label's geometry is in its parent's coordinates and the picture in the dialog's,
            // so this relies on the two sharing an origin and on one picture pixel per unit.
            const QRect box = status->geometry();
            const QColor border = picture.pixelColor(box.center().x(), box.top());
            QCOMPARE(border, cancelled ? QColor(Qt::red) : QColor(0, 128, 0));
        }
        // The page and the left panel share the width: the page takes most of it.
        QWidget *page = field<QStackedWidget>(dialog, "stackedWidget")->currentWidget();
        QVERIFY(page->width() > field<QWidget>(dialog, "widget")->width());
    }

    // The labels a doctor reads on the sleep-study and X-ray order pages, word for word.
    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("sleep stages") << "label_uuringul_salvestatud_unestaadiumite_proportsioonid_16"
                                      << "Unestaadiumite proportsioonid %-des";
        QTest::newRow("rem phase, with its colon") << "label_rem_faasile_eelnev_periood_min_15"
                                                   << "REM faasile eelnev periood (min):";
        QTest::newRow("study date") << "label_kuup_ev_2" << "Uuringu kuupäev";
        QTest::newRow("x-ray status") << "xray_status_lbl" << "Uuringu staatus:";
        QTest::newRow("x-ray unit") << "xray_unit_lbl" << "Teostav üksus - ruum:";
    }
    void labels()
    {
        QFETCH(QString, name);
        ReferralFixture f;
        DirectiveDialog dialog(f.appoint(), ofKind(3), nullptr);
        // Looked up without the helper so that a missing label fails with its name. The labels of
        // the X-ray page are found in a sleep study dialog too, because the pages exist together
        // whichever is shown.
        QLabel *label = dialog.findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        QTEST(label->text(), "text");
    }

    void setDiagnose()
    {
        ReferralFixture f;
        f.setValue("Xtee/oid", QStringLiteral("1.3.6"));
        DirectiveDialog paper(f.appoint(), ofKind(0), nullptr);
        // The array has eight bytes with a zero after the fifth. The code shown has to end at that
        // zero, so the two letters behind it do not appear.
        paper.setDiagnose(QByteArray("K02.1\0xx", 8), QStringLiteral("Dentiinikaaries"));
        QCOMPARE(field<QLineEdit>(paper, "textDiagnose")->text(), QStringLiteral("K02.1"));
        QCOMPARE(field<QLineEdit>(paper, "textDiagnoseDesc")->text(), QStringLiteral("Dentiinikaaries"));
        DirectiveDialog digital(f.appoint(), ofKind(4), nullptr);
        digital.setDiagnose("K02.1", QStringLiteral("Dentiinikaaries"));
        // The digital form keeps its diagnoses in a list of its own, so the paper form's code
        // field stays empty.
        QVERIFY(field<QLineEdit>(digital, "textDiagnose")->text().isEmpty());
        // A stored referral keeps its own diagnosis: an opener without a visit passes none.
        Data::Directive withDiagnosis = ofKind(0);
        withDiagnosis.setClientId(1);
        withDiagnosis.setDiagnose("K04.7");
        withDiagnosis.setDiagnoseDesc(QStringLiteral("Periapikaalne abstsess"));
        DirectiveDialog stored(f.appoint(), f.add(withDiagnosis), nullptr);
        // An empty code and description must not wipe what is stored.
        stored.setDiagnose(QByteArray(), QString());
        QCOMPARE(field<QLineEdit>(stored, "textDiagnose")->text(), QStringLiteral("K04.7"));
        QCOMPARE(field<QLineEdit>(stored, "textDiagnoseDesc")->text(), QStringLiteral("Periapikaalne abstsess"));
    }
};

// Provides a main function with an application object, which the widgets need. The include after
// it brings in the code moc generates for a Q_OBJECT class defined in a source file.
QTEST_MAIN(TestReferrals)
#include "tst_referrals.moc"
