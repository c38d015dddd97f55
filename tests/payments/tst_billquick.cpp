// The quick bill window: its form and choice lists, a bill for an existing visit, the Fund's
// rules, and the save against the stand-in server (client, booking, card entry and bill).

#include "client/src/bills/billpricing.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/kit/questions.h"
#include "client/src/cache/model.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/payments/billquickdialog.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "data/records/toothvisit.h"
#include "data/stream/requesttype.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The insurance query's stand-in: the window listens for its answer.
class QuickInsuredQuery : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // Nothing in these tests emits this signal. It is connected to the window's answer callback
    // but stays quiet, so an insurance query here leaves just a recorded code. The handling of an
    // answer is tested by calling setInjuredStatus directly.
    void receivedResponse(const Data::Response &response);
};

const QDateTime quickNow(QDate(2026, 3, 10), QTime(10, 0));

// Prices by code, the age argument written into the cents so that a test sees which was asked.
class QuickPricing : public BillPricing
{
public:
    // The price is 10 plus the age, so the expected prices can be read back to the age that was
    // asked: 12 gives 22.00, the adult price at 20 gives 30.00, and an unknown age of -1 gives
    // 9.00. An empty code has no price, which reaches the bill row as 0.
    QString clinicPriceForCode(const QByteArray &code, int age, int, const QByteArray &, const QDate &) const override
    {
        if (code.isEmpty())
            return QString();
        return QString::number(10 + age) + QStringLiteral(".00");
    }
    // A constant coefficient and, below, a VAT of zero leave the age as the one thing that makes
    // prices differ between rows.
    QString fundCoefficient(const QDate &, const QByteArray &, const QByteArray &, const QString &, int) const override
    {
        return QStringLiteral("1");
    }
    double vatPercentForCode(const QByteArray &, int) const override { return 0; }
};

// The ten extra days put the last birthday a little behind today, so the age is not on the edge of
// changing. For 12 years the person turned 12 ten days ago and was already 12 on a visit dated the
// day before.
QDate bornAged(int years)
{
    return Data::Patient::today().addYears(-years).addDays(-10);
}

// Builds a two-column choice list in the cache's default database. An older table of the same name
// is dropped first, so a test can replace a list. A table name can't be bound as a value, hence
// the text substitution; the row values are bound.
void quickTable(const QString &name, const QList<QVariantList> &rows)
{
    QSqlQuery query;
    query.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
    // A failed check leaves this helper and not the calling test: the failure is recorded, but the
    // caller goes on with whatever part of the table was made.
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE %1 (code VARCHAR(5), desc1 VARCHAR(30))").arg(name)));
    for (const QVariantList &row : rows) {
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO %1 VALUES(?, ?)").arg(name)));
        query.addBindValue(row.value(0));
        query.addBindValue(row.value(1));
        QVERIFY(query.exec());
    }
}

// The common id of 0 marks a person who is not stored yet. The patient that storePatient gives
// back is the one to use for ids, as addPatient does.
Data::Patient quickPerson(const QByteArray &code, const QDate &born)
{
    Data::Patient patient;
    patient.setCommonId(0);
    patient.setPatientCode(code);
    patient.setFirstName(QStringLiteral("Jaan"));
    patient.setLastName(QStringLiteral("Jõgi"));
    patient.setBirthDate(born);
    return patient;
}

struct QuickSetup
{
    CacheDatabase cache;
    LinkFixture link;
    // A pointer because the model is made in the constructor's body, once the user is logged in
    // and the clinic is set.
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;
    QuickPricing pricing;
    // The personal codes for which the window asked the insured status, in the order of asking,
    // repeats included.
    QStringList insuredQueries;
    // Read anew at each question through the hook set below, so a test may change it while a
    // window is open, as fundRules does.
    bool estonian = true;

    explicit QuickSetup(qint32 level = Data::User::ManagerLevel | Data::User::AdministratorLevel)
    {
        // The id 9 returns in the login check below, in the DoctorList row and as the doctor of
        // most visits: the logged-in user is also the doctor whom a new window has selected.
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        // The handlers and the clock are in place before the client connects, so its first
        // requests already meet a complete server. The work goes through run(), which has finished
        // when it returns; the helpers below rely on that when they copy results out by reference.
        link.server->run([](DevServer &server, Store &) {
            server.setClock([] { return quickNow; });
            installAppointments(server);
            installAppointDetails(server);
            installBills(server);
            installPatients(server);
        });
        link.host.serverTime = quickNow;
        if (!link.connect())
            qWarning() << "no link";
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // Being authorized is not enough: the user's own record must have arrived too, since the
        // window takes its doctor from the logged-in user.
        if (!LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; }))
            qWarning() << "no login";
        Data::Clinic clinic;
        clinic.setId(2);
        link.host.setClinic(clinic);
        model = std::make_unique<Model>();
        model->patientListModel()->setWaitTimeout(300);
        model->doctorListModel();
        QSqlQuery query;
        // Two doctors for two cases: 9 has no profiles and is offered the whole profile list, 21
        // has A68 and A36 and is offered those two. Both belong to group 2, the same number as the
        // clinic's id.
        query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId, profile, deleted) "
                                  "VALUES (9, 'Test', 'Kasutaja', 2, '', 0), (21, 'Tiina', 'Tamm', 2, 'A68,A36', 0)"));
        // visitTypesByAge lists these ten codes in this order and takes away what an age rules
        // out, so a type added here has to be added there as well.
        quickTable(QStringLiteral("appTypes"), {{"1", "Ambulatoorne"}, {"3", "Vältimatu"}, {"4", "Laps"}, {"10", "Kümme"},
                                                {"11", "Üksteist"}, {"12", "Kaksteist"}, {"13", "Kolmteist"},
                                                {"14", "Neliteist"}, {"31", "Kolmkümmend üks"}, {"34", "Kolmkümmend neli"}});
        // A67 is left out of the list. The save test for type 31 still expects A67 on the visit,
        // which shows that the profile then comes from the visit type and not from what the user
        // could choose. profilesByDoctor counts on exactly four rows.
        quickTable(QStringLiteral("appProfiles"), {{"A36", "Suu"}, {"A66", "Hambaravi"}, {"A68", "Laste"}, {"V99", "Muu"}});
        // The window's code gets a plain pointer to a member of this object, and the lambdas below
        // hold this. The destructor must therefore take all of these hooks back.
        setBillPricing(&pricing);
        DiagnosesSession::instance().isEstonian = [this] { return estonian; };
        DiagnosesSession::instance().specialtiesEnabled = [] { return false; };
        PatientInsurance insurance;
        // Notes the code, then hands back a query object that belongs to the given parent and is
        // deleted with it. The parent is also the context of the connection, so an answer can't
        // reach a window that is gone.
        insurance.injuredQuery = [this](const QString &code, QObject *parent, const PatientInsurance::InsuredAnswer &answered) {
            insuredQueries << code;
            auto *query = new QuickInsuredQuery(parent);
            QObject::connect(query, &QuickInsuredQuery::receivedResponse, parent, answered);
            return query;
        };
        PatientInsurance::install(insurance);
        // The first time is how long the window waits for the bill's answer, the second for the
        // calendar's, both in milliseconds. They are static and outlive a test, so setting them
        // here undoes what the test before changed. A test that wants a shorter wait must set it
        // after making its QuickSetup.
        BillQuickDialog::setWaitTimeouts(3000, 3000);
    }

    // Runs before the members are destroyed, so the global hooks let go of pricing and of this
    // object while both still exist. Without it the next user of the hooks would call into a dead
    // test.
    ~QuickSetup()
    {
        setBillPricing(nullptr);
        DiagnosesSession::instance().isEstonian = {};
        DiagnosesSession::instance().specialtiesEnabled = {};
        PatientInsurance::install(PatientInsurance());
    }

    // Writes a firm setting as if the server had sent it. The host's values are guarded by its
    // mutex, so they are changed under the lock. The tests set them before they build the window.
    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }

    template <class W>
    static W *child(QWidget *dialog, const char *name)
    {
        // The names are the window's object names. A control renamed or given another type there
        // is not found here, and the warning then tells which one it was.
        W *found = dialog->findChild<W *>(QLatin1String(name));
        if (!found)
            qWarning() << "missing" << name;
        return found;
    }

    // Looks in the server's store and not in the client's cache, so it proves that a client was
    // really saved.
    Data::Patient storedByCode(const QByteArray &code)
    {
        Data::Patient found;
        link.server->run([&](DevServer &, Store &store) { found = storedPatientByCode(store, code); });
        return found;
    }

    // Puts the client into the store directly, without a request from the window. Tests can then
    // claim that the window itself asked for no new client. The returned patient carries the id
    // under which it was stored.
    Data::Patient addPatient(const QByteArray &code, const QDate &born)
    {
        Data::Patient patient = quickPerson(code, born);
        link.server->run([&](DevServer &, Store &store) { patient = storePatient(store, patient); });
        return patient;
    }

    // Books straight into the store, so such visits don't appear among the records the window
    // pushed. The length counts quarter hours: 2 from 10:00 holds the time until 10:30. Status 6
    // is a cancelled visit, which holds no time.
    quint32 bookVisit(quint16 doctor, const QDate &day, const QTime &start, quint8 length, quint8 status = 1)
    {
        Data::Appoint visit(0, day, Data::Patient(), doctor);
        visit.setAppStart(start);
        visit.setAppLength(length);
        visit.setAppStatusId(status);
        quint32 id = 0;
        link.server->run([&](DevServer &, Store &store) { id = storeAppointment(store, visit).appId(); });
        return id;
    }

    // Returns the bills whose host parameter is filled in; other bills in the book are passed
    // over, so the tests can count from zero.
    QList<Data::Bill> storedBills()
    {
        QList<Data::Bill> bills;
        link.server->run([&](DevServer &server, Store &) {
            for (const Data::Bill &bill : BillBook::of(server)->bills()) {
                if (bill.parameter(QStringLiteral("host")).size() > 0)
                    bills << bill;
            }
        });
        return bills;
    }

    // The kinds of the records the window sent for the save: pushed visits (1), card entries
    // (17), bills (41) and new visits asked for (1), in arrival order.
    QList<int> savedKinds()
    {
        // Visits and card entries arrive as pushed responses, bills as requests, so the two are
        // read from different types. A request of another kind, the booking of a new visit among
        // them, adds nothing. A whole save thus gives three entries: visit, card entry, bill.
        QList<int> kinds;
        for (const QVariant &record : link.server->received()) {
            if (record.canConvert<Data::Response>()) {
                const int type = record.value<Data::Response>().type();
                if (type == Data::AppointType || type == Data::ToothVisitType)
                    kinds << type;
            } else if (record.canConvert<Data::Request>()) {
                const int type = record.value<Data::Request>().type();
                if (type == Data::BillType)
                    kinds << type;
            }
        }
        return kinds;
    }

    // An empty text stands for no box at all, so comparing it with an expected message fails
    // cleanly when nothing was shown.
    QString lastBox() const { return notifier.boxes.isEmpty() ? QString() : notifier.boxes.last().text; }

    // Selects by the code in the model's first column, not by the text the user sees. A code that
    // is not in the list leaves the selection as it was and prints a warning; this happens when
    // the age or the doctor has narrowed the list before.
    static void choose(QWidget *dialog, const char *name, const QVariant &code)
    {
        auto *box = child<QComboBox>(dialog, name);
        const QModelIndexList hits = box->model()->match(box->model()->index(0, 0), Qt::EditRole, code, 1, Qt::MatchExactly);
        if (hits.isEmpty())
            qWarning() << "no" << code << "in" << name;
        else
            box->setCurrentIndex(hits.first().row());
    }

    // A new client as the user types one in.
    static void typeClient(QWidget *dialog, const QString &code)
    {
        // setText does not emit textEdited, so filling the fields this way starts no patient
        // search and no insurance query by typing. A test of the search has to emit that signal
        // itself, as searchByCode does.
        child<QLineEdit>(dialog, "patientSS")->setText(code);
        child<QLineEdit>(dialog, "patientFirst")->setText(QStringLiteral("Jaan"));
        child<QLineEdit>(dialog, "patientLast")->setText(QStringLiteral("Jõgi"));
    }

    // Reads the codes in the order of the list, so a comparison also checks that narrowing the
    // list keeps its order.
    static QStringList typeCodes(QWidget *dialog)
    {
        QStringList codes;
        auto *box = child<QComboBox>(dialog, "type");
        for (int row = 0; row < box->count(); ++row)
            codes << box->model()->index(row, 0).data().toString();
        return codes;
    }
};

// A negative age gives a patient without a birth date, which is a case of its own in the window's
// rules. The patient has no code; a test that needs one sets it.
Data::Patient quickPatient(int age, bool company = false)
{
    Data::Patient patient;
    patient.setCommonId(0);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    if (age >= 0)
        patient.setBirthDate(bornAged(age));
    patient.setIsComp(company);
    return patient;
}

// Answers the yes/no questions with one button and keeps their titles and texts.
struct QuickQuestions
{
    // Titles and texts are kept side by side, one entry each per question. A comparison with a
    // list of one entry therefore also proves that the user was asked just once.
    QStringList titles;
    QStringList asked;
    QMessageBox::StandardButton reply;

    explicit QuickQuestions(QMessageBox::StandardButton answer) : reply(answer)
    {
        // The handler holds this object, and the destructor puts an empty handler back. The tests
        // keep the object in a block of its own around the save that should ask, so the next save
        // runs without a prepared answer.
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            titles << title;
            asked << text;
            return reply;
        });
    }
    ~QuickQuestions() { Questions::setAsk(Questions::Ask()); }
};

// Asked when a change was sent and no answer came: the outcome is unknown, and sending it again is
// harmless because the server does not store it twice. The tests answer No, which leaves the
// outcome open for the steps they are about.
const QString QuickLostAnswer = QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n"
                                               "Kas saadan muudatuse uuesti? Kui server selle juba salvestas, ei "
                                               "salvesta ta seda teist korda.");
// The message for a broken link. After a lost answer it would be wrong, since the link is up, so
// lostBillAnswerIsLearned checks that no box carries it.
const QString QuickLinkDown = QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust.");

// A sales bill of one row for a new client at 15:00, as the user fills it in.
void fillQuickSale(BillQuickDialog &dialog)
{
    // The kind of bill comes first: switching it throws the rows away, so services added before
    // this click would be lost.
    QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
    QuickSetup::typeClient(&dialog, QStringLiteral("39001010000"));
    QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(QDate(2026, 3, 10));
    QuickSetup::child<QTimeEdit>(&dialog, "startTime")->setTime(QTime(15, 0));
    dialog.addServices({QStringLiteral("S1")});
}

class TestBillQuick : public QObject
{
    Q_OBJECT

private slots:
    // Registers the record types once, before the first record travels inside a QVariant.
    void initTestCase() { Data::registerTypes(); }

    // The window keeps its geometry in the user's settings: a folder of the test's own.
    void init()
    {
        // The path applies to settings objects made after this call, so it is set before each test
        // builds its window. The folder is shared by the tests of the run, and one test's window
        // can find what an earlier one kept there.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path() + "/user");
    }

    // The visit's own fields are fixed, the bill turns into a sales bill, and the firm's visit
    // row comes before the referral's services.
    void forAppointment_data()
    {
        // The rows combine the two visit-row settings with the client's age. Codes and prices are
        // parallel lists in the order of the bill's rows, and the visit row is expected before the
        // service.
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("hkVisit");
        QTest::addColumn<QString>("clinicCode");
        QTest::addColumn<bool>("allVisit");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("prices");

        // At 12 the service S1 costs 10 + 12 = 22. The visit row X costs 30, so its price was
        // asked for the age of 20 and not for the child's own.
        QTest::newRow("child: Fund visit row at the adult price") << 12 << true << QString() << false
                                                                   << QStringList{"X", "S1"} << QStringList{"30", "22"};
        QTest::newRow("clinic's code beats the firm's") << 12 << true << QStringLiteral("K") << false
                                                         << QStringList{"K", "S1"} << QStringList{"30", "22"};
        // An adult gets no Fund visit row although that setting is on. The every-visit row is
        // added instead; its code is empty here, so it has no price and shows 0. S1 costs 10 + 20
        // = 30.
        QTest::newRow("adult: the every-visit row decides") << 20 << true << QString() << true
                                                            << QStringList{"", "S1"} << QStringList{"0", "30"};
        // With both settings on there is still one visit row, and the child's rule wins when the
        // age is unknown. The age of -1 reaches the pricing for S1, which gives 10 - 1 = 9.
        QTest::newRow("no birth date counts as a child") << -1 << true << QString() << true
                                                         << QStringList{"X", "S1"} << QStringList{"30", "9"};
        QTest::newRow("neither setting") << 12 << false << QString() << false << QStringList{"S1"}
                                         << QStringList{"22"};
    }

    void forAppointment()
    {
        QFETCH(int, age);
        QFETCH(bool, hkVisit);
        QFETCH(QString, clinicCode);
        QFETCH(bool, allVisit);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, prices);
        QuickSetup s;
        s.setFirm("Bills/HKVisit", hkVisit);
        s.setFirm("Bills/HKVisitCode", QStringLiteral("X"));
        s.setFirm("Bills/AllVisit", allVisit);
        s.setFirm("Bills/AllVisitCode", QString());
        Data::Clinic clinic;
        clinic.setId(2);
        // The parameter is added only when the row names a code; in the other rows the clinic has
        // none and the firm's code X has to be used.
        if (!clinicCode.isEmpty())
            clinic.setParameters({{QStringLiteral("HKVisitCode"), clinicCode}});
        s.link.host.setClinic(clinic);

        // The doctor is 21 and the day is 9 March, while a new window would start with doctor 9,
        // the logged-in user. The values checked below can therefore come only from the visit.
        Data::Appoint visit(55, QDate(2026, 3, 9), quickPatient(age), 21);
        visit.setAppType(11);
        visit.setAppProfile("A68");
        visit.setAppStart(QTime(12, 30));
        BillQuickDialog dialog;
        // The window deletes itself when closed. Here it lives on the stack, so that has to be
        // turned off, or closing it would free memory that the test owns. The other tests do the
        // same wherever the window is a local variable.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // The visit goes in before the services. Setting it turns the window to a sales bill and
        // puts the visit row in place, and the service then lands after it.
        dialog.setAppoint(visit);
        dialog.addServices({QStringLiteral("S1")});

        QVERIFY(dialog.fromAppoint());
        auto *rows = dialog.rowModel();
        QVERIFY(rows);
        QCOMPARE(rows->kind(), int(Data::Bill::SalesBill));
        QStringList gotCodes, gotPrices;
        for (const Data::BillRow &row : rows->rows()) {
            gotCodes << QString::fromLatin1(row.serviceCode());
            gotPrices << QString::number(row.price());
            QCOMPARE(row.visitDate(), QDate(2026, 3, 9));
            QCOMPARE(row.amount(), 1.0);
        }
        QCOMPARE(gotCodes, codes);
        QCOMPARE(gotPrices, prices);

        QVERIFY(QuickSetup::child<QRadioButton>(&dialog, "cashType")->isChecked());
        // Asks isHidden because the window is not shown: isVisible would be false for each control
        // of an unshown window and would prove nothing.
        QVERIFY(!QuickSetup::child<QAbstractButton>(&dialog, "btnPay")->isHidden());
        // What the visit decides is locked. The name of the control is passed as the message, so a
        // failure tells which one in the list was open.
        for (const char *fixed : {"doctorSelect", "type", "profileSelect", "clinicSelect", "patientAddressCountry"})
            QVERIFY2(!QuickSetup::child<QWidget>(&dialog, fixed)->isEnabled(), fixed);
        for (const char *fixed : {"patientSS", "patientFirst", "patientLast", "dateBegin", "dateEnd", "startTime"})
            QVERIFY2(!QuickSetup::child<QWidget>(&dialog, fixed)->isEnabled(), fixed);
        // The things that belong to the bill and not to the visit stay open for the user.
        for (const char *open : {"isCompany", "diag1", "reason", "datePay", "assistantSelect", "editBillComment"})
            QVERIFY2(QuickSetup::child<QWidget>(&dialog, open)->isEnabled(), open);
        auto *doctor = QuickSetup::child<QComboBox>(&dialog, "doctorSelect");
        // The code is read from the model's first column in the current row, because the text in
        // the box is the one made for people.
        QCOMPARE(doctor->model()->index(doctor->currentIndex(), 0).data().toUInt(), 21u);
        auto *type = QuickSetup::child<QComboBox>(&dialog, "type");
        QCOMPARE(type->model()->index(type->currentIndex(), 0).data().toString(), QStringLiteral("11"));
        auto *profile = QuickSetup::child<QComboBox>(&dialog, "profileSelect");
        QCOMPARE(profile->model()->index(profile->currentIndex(), 0).data().toString(), QStringLiteral("A68"));
        QCOMPARE(QuickSetup::child<QTimeEdit>(&dialog, "startTime")->time(), QTime(12, 30));
        // With the variable set to a folder, one row of the data also saves a picture of the
        // filled window there. In an ordinary run the window is not shown at all.
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        if (!folder.isEmpty() && QTest::currentDataTag() == QLatin1String("child: Fund visit row at the adult price")) {
            dialog.resize(960, 900);
            dialog.show();
            dialog.grab().save(folder + QStringLiteral("/billquick.png"));
        }
    }

    // A doctor's profiles narrow the profile list; a doctor without any offers them all.
    void profilesByDoctor()
    {
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *doctor = QuickSetup::child<QComboBox>(&dialog, "doctorSelect");
        auto *profile = QuickSetup::child<QComboBox>(&dialog, "profileSelect");
        // A new window has the logged-in user as its doctor. That doctor has no profiles of his
        // own, so the four rows of the table are offered.
        QCOMPARE(doctor->model()->index(doctor->currentIndex(), 0).data().toUInt(), 9u);
        QCOMPARE(profile->count(), 4);
        doctor->setCurrentIndex(doctor->model()->match(doctor->model()->index(0, 0), Qt::DisplayRole, 21).first().row());
        QStringList codes;
        for (int row = 0; row < profile->count(); ++row)
            codes << profile->model()->index(row, 0).data().toString();
        // Sorted because the test is about which profiles remain, not in what order they stand.
        codes.sort();
        QCOMPARE(codes, (QStringList{"A36", "A68"}));
    }

    // The visit types a client's age leaves out.
    void visitTypesByAge_data()
    {
        // The limits, by the codes that disappear: 3 is gone from 1 to 18 and back at 19, 13 and
        // 14 go at 15, 10 and 12 at 20, and 4 at 21. At 20 the list therefore lacks 10, 12, 13 and
        // 14 but still offers 4 and 11. Age 0, an unknown age and a company leave the list whole,
        // the company even with a birth date 40 years back.
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("company");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("0") << 0 << false << QStringList();
        QTest::newRow("no birth date") << -1 << false << QStringList();
        QTest::newRow("1") << 1 << false << QStringList{"3"};
        QTest::newRow("14") << 14 << false << QStringList{"3"};
        QTest::newRow("15") << 15 << false << QStringList{"3", "13", "14"};
        QTest::newRow("18") << 18 << false << QStringList{"3", "13", "14"};
        QTest::newRow("19") << 19 << false << QStringList{"13", "14"};
        QTest::newRow("20") << 20 << false << QStringList{"13", "14", "12", "10"};
        QTest::newRow("21") << 21 << false << QStringList{"13", "14", "12", "10", "4"};
        QTest::newRow("company") << 40 << true << QStringList();
    }

    void visitTypesByAge()
    {
        QFETCH(int, age);
        QFETCH(bool, company);
        QFETCH(QStringList, missing);
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.selectPatient(quickPatient(age, company));
        QStringList expected{"1", "3", "4", "10", "11", "12", "13", "14", "31", "34"};
        // Taking codes out keeps the order of the rest, so the comparison below checks the order
        // of the window's list too.
        for (const QString &code : missing)
            expected.removeAll(code);
        QCOMPARE(QuickSetup::typeCodes(&dialog), expected);
    }

    // A company: a sales bill, no card entry and no insured-status query; a person with a valid
    // code is asked about.
    void companyClient()
    {
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // A company without a birth date. Its eight-digit register code is not a personal code,
        // and the window must not ask for an insured status with it.
        Data::Patient firm = quickPatient(-1, true);
        firm.setPatientCode("10000018");
        dialog.selectPatient(firm);
        QVERIFY(QuickSetup::child<QRadioButton>(&dialog, "cashType")->isChecked());
        QVERIFY(!QuickSetup::child<QGroupBox>(&dialog, "boxTreatment")->isChecked());
        QVERIFY(QuickSetup::child<QCheckBox>(&dialog, "isCompany")->isChecked());
        QVERIFY(s.insuredQueries.isEmpty());
        QCOMPARE(dialog.bill().patientCountryCode(), QByteArray("EST"));

        Data::Patient person = quickPatient(30);
        person.setPatientCode("39001010000");
        // The same window then gets a person: the card entry is ticked again, so what the company
        // switched off does not stick, and exactly one insurance query goes out.
        dialog.selectPatient(person);
        QCOMPARE(s.insuredQueries, QStringList{"39001010000"});
        QVERIFY(QuickSetup::child<QGroupBox>(&dialog, "boxTreatment")->isChecked());
    }

    // Switching the kind of bill drops the rows and the total.
    void kindSwitch()
    {
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // A new window starts as a Fund bill, so the click below is a real change of kind.
        QCOMPARE(dialog.rowModel()->kind(), int(Data::Bill::FundBill));
        dialog.addServices({QStringLiteral("S1")});
        QCOMPARE(dialog.rowModel()->rowCount(), 1);
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QCOMPARE(dialog.rowModel()->kind(), int(Data::Bill::SalesBill));
        QCOMPARE(dialog.rowModel()->rowCount(), 0);
        // The total becomes an empty text, not a zero amount.
        QCOMPARE(QuickSetup::child<QLineEdit>(&dialog, "billTotal")->text(), QString());
    }

    // The due date follows the end date by the firm's rule; the visit date moves both.
    void dueDate_data()
    {
        // The end date is 31 January in each row, which shows what happens when the target month
        // is shorter: k1 gives 28 February and k3 gives 30 April. A plain number counts days: 30
        // days after 31 January is 2 March, as February has 28. A rule that can't be read leaves
        // the due date on the end date.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("due");
        QTest::newRow("k1 from 31 January") << "k1" << QDate(2026, 1, 31) << QDate(2026, 2, 28);
        QTest::newRow("k3") << "k3" << QDate(2026, 1, 31) << QDate(2026, 4, 30);
        QTest::newRow("p14") << "p14" << QDate(2026, 1, 31) << QDate(2026, 2, 14);
        QTest::newRow("days") << "30" << QDate(2026, 1, 31) << QDate(2026, 3, 2);
        QTest::newRow("not a number") << "x" << QDate(2026, 1, 31) << QDate(2026, 1, 31);
    }

    void dueDate()
    {
        QFETCH(QString, rule);
        QFETCH(QDate, end);
        QFETCH(QDate, due);
        QuickSetup s;
        s.setFirm("Bills/dueDate", rule);
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // Only the visit's date is set. The end date has to follow it and the due date has to
        // follow the end date, so one change runs through both steps.
        QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(end);
        QCOMPARE(QuickSetup::child<QDateEdit>(&dialog, "dateEnd")->date(), end);
        QCOMPARE(QuickSetup::child<QDateEdit>(&dialog, "datePay")->date(), due);
    }


    // What stops a save before anything is booked, and with which message.
    void saveStops_data()
    {
        // Each row is a form with something wrong and the message that must stop it. Several rows
        // expect the failure of adding the client, which is a later step than the check of the
        // code: reaching that message proves that the code check let them through.
        QTest::addColumn<bool>("fund");
        QTest::addColumn<bool>("estonianFirm");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("company");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("cardEntry");
        QTest::addColumn<QString>("message");

        // The check digit is wrong. The weights 1 to 9 and 1 over the first ten digits give 3 + 18
        // + 5 + 7 = 33, which leaves 0 when divided by 11, so the last digit must be 0, as in
        // 39001010000.
        QTest::newRow("Fund bill, bad code") << true << true << "39001010001" << false << "A66" << true << true
                                             << "Isikukood on vigane";
        // For a sales bill a code beginning with 0, or with 9 in the next row, is not called
        // faulty by the window. It fails when the client is to be added.
        QTest::newRow("sales bill, code of 0") << false << true << "01234567" << false << "A66" << true << true
                                               << "Kliendi lisamine nurjus!";
        QTest::newRow("sales bill, code of 9") << false << true << "91234567" << false << "A66" << true << true
                                               << "Kliendi lisamine nurjus!";
        QTest::newRow("V99 passes the code check") << true << true << "01234567" << false << "V99" << true << true
                                                   << "Kliendi lisamine nurjus!";
        QTest::newRow("foreign firm passes the code check") << true << false << "91234567" << false << "A66" << true
                                                            << true << "Kliendi lisamine nurjus!";
        QTest::newRow("company without a code") << false << true << "" << true << "A66" << true << true
                                                << "Ettevõtte registri kood on puudu!";
        QTest::newRow("no rows") << false << true << "39001010000" << false << "A66" << false << true
                                 << "Arve read on sisestamata.";
        // A foreign firm's bill is not held to the Fund's rules in checkHKBill, yet a Fund bill
        // without a card entry is still stopped. This demand therefore has a second place in the
        // save itself, with the same text.
        QTest::newRow("foreign Fund bill without a card entry")
            << true << false << "39001010000" << false << "A66" << true << false
            << "Tervisekassa arve puhul peab kalendrisse ja ravikaart märkme tegema!";
    }

    void saveStops()
    {
        QFETCH(bool, fund);
        QFETCH(bool, estonianFirm);
        QFETCH(QString, code);
        QFETCH(bool, company);
        QFETCH(QString, profile);
        QFETCH(bool, rows);
        QFETCH(bool, cardEntry);
        QFETCH(QString, message);
        QuickSetup s;
        s.estonian = estonianFirm;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // Clicked before the rows are added, because a change of kind would empty them.
        QuickSetup::child<QRadioButton>(&dialog, fund ? "HKType" : "cashType")->click();
        QuickSetup::choose(&dialog, "profileSelect", profile);
        QuickSetup::child<QCheckBox>(&dialog, "isCompany")->setChecked(company);
        QuickSetup::typeClient(&dialog, code);
        // Set after the company box, since choosing a company can untick the card entry; in this
        // order the value of the data row is the one that counts.
        QuickSetup::child<QGroupBox>(&dialog, "boxTreatment")->setChecked(cardEntry);
        if (rows)
            dialog.addServices({QStringLiteral("S1")});
        QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
        QCOMPARE(s.lastBox(), message);
        // Reached only when a box was shown: without one the comparison above has already failed
        // and left the test.
        QCOMPARE(s.notifier.boxes.last().title, QStringLiteral("Arve salvestamine"));
        // No visit, card entry or bill was sent. An attempt to add the client doesn't count here,
        // because savedKinds looks at those three kinds.
        QVERIFY(s.savedKinds().isEmpty());
        QVERIFY(s.storedBills().isEmpty());
        QVERIFY(QuickSetup::child<QLabel>(&dialog, "labelInjured")->text() != QStringLiteral("Salvestamine õnnestus"));
    }

    // A new client from a personal code, a booked visit, its card entry and the sales bill, in
    // that order; the window then waits for the next client 15 minutes later.
    void saveNewClient_data()
    {
        // The user picks profile A66 in each row, and the sent type and profile show what the save
        // makes of it. Sex and birth date are read from the personal code: its first digit gives
        // the sex and the century, the next six the day, so 5 100101 is a man born on 1 January
        // 2010.
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("sentType");
        QTest::addColumn<QByteArray>("sentProfile");
        QTest::addColumn<int>("gender");
        QTest::addColumn<QDate>("born");
        QTest::newRow("adult, type 1") << QByteArray("39001010000") << "1" << 1 << QByteArray("A66") << 2
                                       << QDate(1990, 1, 1);
        // Born in 2010, the client is 16 on the day of the visit, and the ambulatory type 1 is
        // sent as 4. The profile stays as chosen.
        QTest::newRow("child, type 1 becomes 4") << QByteArray("51001010008") << "1" << 4 << QByteArray("A66") << 2
                                                 << QDate(2010, 1, 1);
        QTest::newRow("type 11 takes A68") << QByteArray("48001010005") << "11" << 11 << QByteArray("A68") << 1
                                           << QDate(1980, 1, 1);
        // A67 is not even in the profile list of this test, so it can come only from the visit
        // type.
        QTest::newRow("type 31 takes A67") << QByteArray("39001010000") << "31" << 31 << QByteArray("A67") << 2
                                           << QDate(1990, 1, 1);
    }

    void saveNewClient()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, type);
        QFETCH(int, sentType);
        QFETCH(QByteArray, sentProfile);
        QFETCH(int, gender);
        QFETCH(QDate, born);
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QuickSetup::choose(&dialog, "profileSelect", QStringLiteral("A66"));
        QuickSetup::choose(&dialog, "type", type);
        QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(QDate(2026, 3, 10));
        QuickSetup::child<QTimeEdit>(&dialog, "startTime")->setTime(QTime(11, 0));
        QuickSetup::child<QLineEdit>(&dialog, "patientSS")->setText(QString::fromLatin1(code));
        QuickSetup::child<QLineEdit>(&dialog, "patientFirst")->setText(QStringLiteral("Jaan"));
        QuickSetup::child<QLineEdit>(&dialog, "patientLast")->setText(QStringLiteral("Jõgi"));
        dialog.addServices({QStringLiteral("S1"), QStringLiteral("S2")});
        // Approving closes the bill at once: status 2 and a closing date are expected below. A
        // plain save leaves status 1 and no closing date, as saveFundBill shows.
        QuickSetup::child<QAbstractButton>(&dialog, "btnApprove")->click();
        // If a box did appear, its text becomes the failure message, so the log tells why the save
        // stopped.
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
        QCOMPARE(QuickSetup::child<QLabel>(&dialog, "labelInjured")->text(), QStringLiteral("Salvestamine õnnestus"));

        const Data::Patient client = s.storedByCode(code);
        QVERIFY(client.id() != 0);
        QCOMPARE(int(client.gender()), gender);
        QCOMPARE(client.birthDate(), born);
        QCOMPARE(client.parameter(QStringLiteral("isComp")), QStringLiteral("false"));

        // The records reach the server after the click has returned, so the check waits for them.
        // The order matters: the card entry and the bill both carry the id of the visit, which
        // must exist first.
        QTRY_COMPARE(s.savedKinds(), (QList<int>{Data::AppointType, Data::ToothVisitType, Data::BillType}));
        const QList<Data::Response> visits = s.link.server->pushedRecords(Data::AppointType);
        const Data::Appoint visit = visits.first().data().value<Data::Appoint>();
        QVERIFY(visit.appId() != 0);
        QCOMPARE(int(visit.appType()), sentType);
        QCOMPARE(visit.appProfile(), sentProfile);
        QCOMPARE(int(visit.appStatusId()), 4);
        QCOMPARE(int(visit.appReasonId()), 64);
        QCOMPARE(visit.appStart(), QTime(11, 0));
        QCOMPARE(visit.appDate(), QDate(2026, 3, 10));
        QCOMPARE(quint32(visit.patientId()), quint32(client.id()));
        const Data::ToothVisitList entries = s.link.server->pushedRecords(Data::ToothVisitType).first().data().value<Data::ToothVisitList>();
        QCOMPARE(entries.size(), 1);
        // No diagnosis was typed, so the card entry has the placeholder code. With a diagnosis it
        // takes that one, as in saveFundBill.
        QCOMPARE(entries.first().rhkCode(), QByteArray("CUSTOM"));
        QCOMPARE(entries.first().appoint().appId(), visit.appId());

        const QList<Data::Bill> bills = s.storedBills();
        QCOMPARE(bills.size(), 1);
        const Data::Bill bill = bills.first();
        QCOMPARE(quint32(bill.patientId()), quint32(client.id()));
        QCOMPARE(bill.type(), 1);
        QCOMPARE(bill.status().status(), 2);
        QCOMPARE(bill.billClosed(), QDate(2026, 3, 10));
        QCOMPARE(bill.rows().size(), 2);
        // Row numbers count from 0, so the second row has 1.
        QCOMPARE(bill.rows().at(1).rowOrder(), quint8(1));
        QCOMPARE(bill.rows().at(0).visitID(), QByteArray::number(visit.appId()));
        // The bill has the type that was sent with the visit: in the child's row 4, not the 1 that
        // the user picked.
        QCOMPARE(bill.appType(), QByteArray::number(sentType));

        // After a good save the client's code is cleared and the start moves from 11:00 to 11:15,
        // while the new open bill is back at status 1. The two service rows are kept for the next
        // client.
        QCOMPARE(QuickSetup::child<QLineEdit>(&dialog, "patientSS")->text(), QString());
        QCOMPARE(QuickSetup::child<QTimeEdit>(&dialog, "startTime")->time(), QTime(11, 15));
        QCOMPARE(dialog.bill().status().status(), 1);
        QCOMPARE(dialog.rowModel()->rowCount(), 2);
    }

    // Only times that overlap a booked visit of the doctor are taken; a calendar that does not
    // answer stops the save.
    void timeTaken_data()
    {
        // The booked visit runs from 10:00 to 10:30 and the new one lasts 15 minutes. A start at
        // 9:50 would end at 10:05 and overlap; one at 9:45 ends at 10:00 and does not. Touching
        // ends are free on both sides.
        QTest::addColumn<QTime>("start");
        QTest::addColumn<bool>("taken");
        QTest::newRow("at its start") << QTime(10, 0) << true;
        QTest::newRow("inside") << QTime(10, 15) << true;
        QTest::newRow("before, reaching in") << QTime(9, 50) << true;
        QTest::newRow("before, ending at its start") << QTime(9, 45) << false;
        QTest::newRow("at its end") << QTime(10, 30) << false;
    }

    void timeTaken()
    {
        QFETCH(QTime, start);
        QFETCH(bool, taken);
        QuickSetup s;
        // The visit of 10:00 to 10:30 is the one that counts. The other two run from 9:00 to
        // 11:00, 8 quarters each, and cover each start in the table; if a cancelled visit or
        // another doctor's were counted, the two free rows would fail.
        s.bookVisit(9, QDate(2026, 3, 10), QTime(10, 0), 2);
        s.bookVisit(9, QDate(2026, 3, 10), QTime(9, 0), 8, 6); // cancelled: holds no time
        s.bookVisit(21, QDate(2026, 3, 10), QTime(9, 0), 8);   // another doctor's
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(QDate(2026, 3, 10));
        QuickSetup::child<QTimeEdit>(&dialog, "startTime")->setTime(start);
        QuickSetup::typeClient(&dialog, QStringLiteral("39001010000"));
        dialog.addServices({QStringLiteral("S1")});
        // The question is put directly first, then through the save. timeCheckFailed tells a time
        // that is taken from a calendar that did not answer.
        QCOMPARE(dialog.isTimeFree(), !taken);
        QVERIFY(!dialog.timeCheckFailed());
        QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
        if (taken) {
            QCOMPARE(s.lastBox(), QStringLiteral("Valitud visiidi aeg on juba kinni"));
            QVERIFY(s.link.server->pushedRecords(Data::AppointType).isEmpty());
        } else {
            QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
            QTRY_COMPARE(s.link.server->pushedRecords(Data::AppointType).size(), 1);
        }
    }

    // The stand-in refuses a time taken after the window looked, and the booking stops.
    void timeTakenMeanwhile()
    {
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(QDate(2026, 3, 10));
        QuickSetup::child<QTimeEdit>(&dialog, "startTime")->setTime(QTime(10, 0));
        QuickSetup::typeClient(&dialog, QStringLiteral("39001010000"));
        dialog.addServices({QStringLiteral("S1")});
        // The calendar answers before the other booking lands; the booking after it.
        s.link.server->run([](DevServer &server, Store &store) {
            // Takes the calendar's own handler out and puts a wrapper in its place. The wrapper
            // answers first and books 10:00 afterwards, so the window sees a free time that is
            // gone when its booking arrives. The store is captured by reference because the
            // handler runs later, after this block has ended.
            const DevServer::Handler calendar = server.takeOver(Data::ClientAppointListType);
            server.setHandler(Data::ClientAppointListType, [calendar, &store](ServerSession *session, const Data::Request &request) {
                calendar(session, request);
                Data::Appoint other(0, QDate(2026, 3, 10), Data::Patient(), 9);
                other.setAppStart(QTime(10, 0));
                other.setAppStatusId(1);
                storeAppointment(store, other);
            });
        });
        QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
        // The window's own check passed, so this is the text for a refused booking and not the one
        // for a time that is taken. Neither a visit nor a bill may remain.
        QCOMPARE(s.lastBox(), QStringLiteral("Viga visiidi salvestamisel kalendrisse"));
        QVERIFY(s.link.server->pushedRecords(Data::AppointType).isEmpty());
        QVERIFY(s.storedBills().isEmpty());
    }

    void calendarSilent()
    {
        QuickSetup s;
        // The calendar's wait is cut to 300 ms, so the silent server doesn't hold up the test for
        // the usual three seconds.
        BillQuickDialog::setWaitTimeouts(3000, 300);
        // The request arrives, but its answer is held back: to the window this looks like a server
        // that does not reply.
        s.link.server->run([](DevServer &server, Store &) { server.hold(Data::ClientAppointListType); });
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QuickSetup::typeClient(&dialog, QStringLiteral("39001010000"));
        dialog.addServices({QStringLiteral("S1")});
        QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
        // A calendar without an answer is reported as a broken link and not as a time that is
        // taken, and the save stops before anything is booked.
        QCOMPARE(s.lastBox(), QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        QVERIFY(s.link.server->pushedRecords(Data::AppointType).isEmpty());
        QVERIFY(s.storedBills().isEmpty());
    }

    // Opened for a visit: no booking and no visit record, the card entry and the bill name the
    // visit, and the window closes.
    void saveForVisit()
    {
        QuickSetup s;
        const Data::Patient client = s.addPatient("39001010000", QDate(1990, 1, 1));
        // The visit is handed to the window and not put into the server's store. That is enough,
        // because the window must neither ask for a visit nor send one.
        Data::Appoint visit(77, QDate(2026, 3, 9), client, 9);
        visit.setAppType(1);
        visit.setAppProfile("A66");
        visit.setAppStart(QTime(9, 0));
        // On the heap and with its deletion on close left on, unlike in the other tests: the
        // window is expected to close and delete itself. The guarded pointer turns null when that
        // has happened.
        auto *dialog = new BillQuickDialog;
        QPointer<BillQuickDialog> alive(dialog);
        dialog->show();
        dialog->setAppoint(visit);
        dialog->addServices({QStringLiteral("S1")});
        QuickSetup::child<QAbstractButton>(dialog, "btnPay")->click();
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
        // The deletion may come with a later turn of the event loop, so the check waits for it.
        // From here on the dialog must not be touched.
        QTRY_VERIFY(alive.isNull());
        QTRY_COMPARE(s.storedBills().size(), 1);
        const Data::Bill bill = s.storedBills().first();
        // The visit's number is in two places, on the bill itself and on each row; both are
        // checked.
        QCOMPARE(bill.parameter(QStringLiteral("app")), QStringLiteral("77"));
        QCOMPARE(bill.status().status(), 2);
        QCOMPARE(bill.rows().first().visitID(), QByteArray("77"));
        QVERIFY(s.link.server->requests(Data::AppointType).isEmpty());
        QVERIFY(s.link.server->pushedRecords(Data::AppointType).isEmpty());
        const QList<Data::Response> entries = s.link.server->pushedRecords(Data::ToothVisitType);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().data().value<Data::ToothVisitList>().first().appoint().appId(), 77u);
    }

    // The Fund's rules in their order, each with its own text.
    void fundRules_data()
    {
        // The numbers in the row names give the order in which the rules are tried. The check ends
        // at the first broken rule, so one message is expected even where a later rule would
        // object too. Most rows start from the passing form and spoil one thing.
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("diagnoses");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QString>("dmf");
        QTest::addColumn<QString>("external");
        QTest::addColumn<QStringList>("rows"); // code|tooth formula|quantity|dated
        QTest::addColumn<bool>("cardEntry");
        QTest::addColumn<QString>("message");

        // The passing form: one known diagnosis in the first field, its mark beside it, and one
        // dated row with a quantity of 1 and no tooth.
        const QStringList one{"K02.1", "", "", ""};
        const QStringList plus{"+", "", "", ""};
        const QStringList row{"S1||1|1"};
        const QString tooth = QStringLiteral("Teenuse koodi \"%1\" kasutamisel peab olema märgitud hambavalem!");
        QTest::newRow("passes") << 19 << 4 << "A68" << one << plus << "" << "" << row << true << "";
        QTest::newRow("1 no diagnosis") << 19 << 4 << "A68" << QStringList{"", "", "", ""} << plus << "" << "" << row
                                        << true << "Tervisekassa arvele on vajalik märkida vähemalt üks diagnoos.";
        // Type 1 is refused on a Fund bill, but the next row shows that profile A36 may have it.
        QTest::newRow("2 ambulatory") << 19 << 1 << "A68" << one << plus << "" << "" << row << true
                                      << "Tervisekassa arvel ei tohi raviteenuse tüüp olla \"1 - Ambulatoorne\".";
        QTest::newRow("2 ambulatory in A36") << 19 << 1 << "A36" << one << plus << "" << "" << row << true << "";
        // The first field is empty here as well, yet the missing mark is named: rule 3 is tried
        // before rule 4. With the mark filled in, the next row gets to the empty first field.
        QTest::newRow("3 mark missing") << 19 << 4 << "A68" << QStringList{"", "", "K02.1", ""}
                                        << QStringList{"", "", "", ""} << "" << "" << row << true
                                        << "Diagnoosi esmane/korduvhaigestumine määramata.";
        QTest::newRow("4 first empty") << 19 << 4 << "A68" << QStringList{"", "", "K02.1", ""}
                                       << QStringList{"", "", "+", ""} << "" << "" << row << true
                                       << "Diagnoos number 1 on märkimata.";
        QTest::newRow("5 placeholder") << 19 << 4 << "A68" << QStringList{"K02.1", "CUSTOM", "", ""}
                                       << QStringList{"+", "0", "", ""} << "" << "" << row << true << "Kontrollige diagnoose.";
        QTest::newRow("6 comma") << 19 << 4 << "A68" << QStringList{"K02.1, K04.0", "", "", ""} << plus << "" << ""
                                 << row << true << "Kontrollige diagnoose - koma?";
        // K0 is too short for a diagnosis. K09.9 in the next row has the right form but is not in
        // the RhkList of this test; both get the same text.
        QTest::newRow("7 short") << 19 << 4 << "A68" << QStringList{"K0", "", "", ""} << plus << "" << "" << row << true
                                 << "Kontrollige diagnoose.";
        QTest::newRow("7 unknown") << 19 << 4 << "A68" << QStringList{"K09.9", "", "", ""} << plus << "" << "" << row
                                   << true << "Kontrollige diagnoose.";
        // At 19 the emergency type 3 allows just the listed service codes. S1 is not among them,
        // while 2202 in the next row is.
        QTest::newRow("8 emergency at 19")
            << 19 << 3 << "A36" << one << plus << "" << "" << row << true
            << "Vältimatu ravi üle 19-aastate puhul tohib kasutada ainult koode:\n\t2202,2203,2204,2112,2047,52400,"
               "52401,52413,52414,52450,52451,52452,52457,52458,52460,52453,52405,52406,2285K,9515,52467!";
        QTest::newRow("8 emergency code") << 19 << 3 << "A36" << one << plus << "" << "" << QStringList{"2202||1|1"}
                                          << true << "";
        // The lists are searched as text, so a part of a code counts as a hit: 5240 is found
        // within the longer codes and the DMF is demanded.
        QTest::newRow("9.1 part of a code needs DMF")
            << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"5240||1|1"} << true
            << "Teenuse koodi \"5240\" kasutamisel on vaja märkida DMF!";
        // "5240" is also a part of "52405" of the one-tooth list.
        QTest::newRow("9.1 DMF given, 9.3 next") << 19 << 4 << "A68" << one << plus << "3" << ""
                                                 << QStringList{"5240||1|1"} << true << tooth.arg("5240");
        // An empty text is a part of any text, so a row without a code falls under the first of
        // the lists that is searched, the one for the DMF.
        QTest::newRow("9.1 empty code is in every list")
            << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"||1|1"} << true
            << "Teenuse koodi \"\" kasutamisel on vaja märkida DMF!";
        // This code needs a range of teeth: 11-13 passes, a single 11 in the next row does not.
        QTest::newRow("9.2 range") << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"52425|11-13|1|1"}
                                   << true << "";
        QTest::newRow("9.2 one tooth") << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"52425|11|1|1"}
                                       << true << "Teenuse koodi \"52425\" kasutamisel peab olema märgitud hammaste vahemik!";
        // The opposite demand: exactly one tooth. The next two rows show that both a list, 36,37,
        // and a range, 35-37, are refused.
        QTest::newRow("9.3 one tooth") << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"52405|36|1|1"}
                                       << true << "";
        QTest::newRow("9.3 two teeth") << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"52405|36,37|1|1"}
                                       << true << tooth.arg("52405");
        QTest::newRow("9.3 range") << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"52405|35-37|1|1"}
                                   << true << tooth.arg("52405");
        // Here one tooth or a range would do, so the text names both and only an empty tooth
        // formula is refused.
        QTest::newRow("9.4 no tooth")
            << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"52408||1|1"} << true
            << "Teenuse koodi \"52408\" kasutamisel peab olema märgitud hambavalem või hammaste vahemik!";
        QTest::newRow("10 A66") << 19 << 11 << "A66" << one << plus << "" << "" << row << true
                                << "Profiili A66 korral ravitüübid 1, 11, 13, 31 lubamatud!";
        // The outer cause is compared without regard to case: w22.1 counts as W22.1, which lies
        // between V01 and Y98. S01 in the next row lies outside both ranges.
        QTest::newRow("11 lower-case cause") << 19 << 4 << "A68" << one << plus << "" << "w22.1" << row << true << "";
        QTest::newRow("11 cause") << 19 << 4 << "A68" << one << plus << "" << "S01" << row << true
                                  << "Välispõhjusel on lubatud märkida diagnoosid V01-Y98 ning Z00-Z99!";
        QTest::newRow("12 type 13") << 10 << 13 << "A36" << one << plus << "" << "" << row << true
                                    << "Ravitüüp 13 korral on lubatud kasutada ainult põhidiagnoosi koodi Z10.8!";
        // The text speaks of the main diagnosis, but Z10.8 in the second field is enough for type
        // 13.
        QTest::newRow("12 Z10.8 in any field") << 10 << 13 << "A36" << QStringList{"K02.1", "Z10.8", "", ""}
                                               << QStringList{"+", "-", "", ""} << "" << "" << row << true << "";
        // The limit is above 19, so 19 passes in the rows before and 20 does not. The list of
        // visit types still offers 4 and 11 at 20, which leaves it to this rule to stop them on a
        // Fund bill.
        QTest::newRow("13 at 20") << 20 << 4 << "A36" << one << plus << "" << "" << row << true
                                  << "Kui isiku vanus on suurem kui 19, siis on ravitüübid 4, 10, 11, 12 lubamatud!";
        QTest::newRow("13 type 11 at 20") << 20 << 11 << "A36" << one << plus << "" << "" << row << true
                                          << "Kui isiku vanus on suurem kui 19, siis on ravitüübid 4, 10, 11, 12 lubamatud!";
        QTest::newRow("14 undated") << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"S1||1|0"} << true
                                    << "Tervisekassa arvel peavad ridade kuupäevad olema märgitud!";
        // A quantity this close to zero counts as none, while 1e-6 in the next row is accepted.
        // The comparison thus has a small tolerance instead of a plain test for more than 0.
        QTest::newRow("14 quantity 5e-13") << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"S1||5e-13|1"}
                                           << true << "Tervisekassa arvel peab olema kogus suurem kui 0!";
        QTest::newRow("14 quantity 1e-6") << 19 << 4 << "A68" << one << plus << "" << "" << QStringList{"S1||1e-6|1"}
                                          << true << "";
        // The last rule. The form is otherwise the passing one, so nothing before it objects.
        QTest::newRow("15 card entry") << 19 << 4 << "A68" << one << plus << "" << "" << row << false
                                       << "Tervisekassa arve puhul peab kalendrisse ja ravikaart märkme tegema!";
    }

    void fundRules()
    {
        QFETCH(int, age);
        QFETCH(int, type);
        QFETCH(QString, profile);
        QFETCH(QStringList, diagnoses);
        QFETCH(QStringList, marks);
        QFETCH(QString, dmf);
        QFETCH(QString, external);
        QFETCH(QStringList, rows);
        QFETCH(bool, cardEntry);
        QFETCH(QString, message);
        QuickSetup s;
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE RhkList (rhkID INTEGER, rhkItem TEXT)")));
        // The diagnoses that count as known in this test. Z10.8 is there for type 13; K09.9 is
        // left out on purpose for the row with an unknown one.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO RhkList VALUES (1, 'K02.1'), (2, 'K04.0'), (3, 'Z10.8')")));
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        Data::Appoint visit(5, QDate(2026, 3, 9), quickPatient(age), 9);
        visit.setAppType(quint8(type));
        visit.setAppProfile(profile.toLatin1());
        dialog.setAppoint(visit);
        // Opening a visit makes the window a sales bill, so it is switched back to the Fund. The
        // switch also empties the rows, and what is appended below is then the whole bill.
        QuickSetup::child<QRadioButton>(&dialog, "HKType")->click();
        QCOMPARE(dialog.rowModel()->kind(), int(Data::Bill::FundBill));
        // The controls are numbered from 1, the lists from 0. The mark is set after its diagnosis,
        // for empty ones too.
        for (int k = 0; k < 4; ++k) {
            QuickSetup::child<QLineEdit>(&dialog, qPrintable(QStringLiteral("diag%1").arg(k + 1)))->setText(diagnoses.at(k));
            QuickSetup::child<QComboBox>(&dialog, qPrintable(QStringLiteral("diagAddl%1").arg(k + 1)))->setCurrentText(marks.at(k));
        }
        QuickSetup::child<QComboBox>(&dialog, "diagVal1")->setCurrentText(dmf);
        QuickSetup::child<QLineEdit>(&dialog, "diagOther")->setText(external);
        QuickSetup::child<QGroupBox>(&dialog, "boxTreatment")->setChecked(cardEntry);
        // The rows go straight into the model because addServices takes codes alone, while the
        // rules also need a tooth formula, a quantity and a row without a date. For the text
        // 52405|36|1|1 this gives the code 52405 on tooth 36, once, dated.
        for (const QString &text : rows) {
            const QStringList parts = text.split(QLatin1Char('|'));
            Data::BillRow added;
            added.setServiceCode(parts.at(0).toLatin1());
            added.setToothFormula(parts.at(1).toLatin1());
            added.setAmount(parts.at(2).toDouble());
            if (parts.at(3) == QLatin1String("1"))
                added.setVisitDate(QDate(2026, 3, 9));
            dialog.rowModel()->appendRow(added);
        }
        QCOMPARE(dialog.checkHKBill(), message.isEmpty() ? QStringList() : QStringList{message});

        // Neither a sales bill nor a foreign firm's bill is checked.
        s.estonian = false;
        // The firm's country is asked at each check, so the change takes effect in the open window
        // without rebuilding it.
        QCOMPARE(dialog.checkHKBill(), QStringList());
        s.estonian = true;
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QCOMPARE(dialog.checkHKBill(), QStringList());
    }

    // The sign fields take one of "+", "-" and "0" only.
    void signValidator()
    {
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        const QValidator *validator = QuickSetup::child<QComboBox>(&dialog, "diagAddl2")->validator();
        QVERIFY(validator);
        // The validator takes its text and position by reference and may change them, so it gets a
        // copy of each sign.
        for (const QString &sign : {"+", "-", "0"}) {
            QString text = sign;
            int pos = 1;
            QCOMPARE(validator->validate(text, pos), QValidator::Acceptable);
        }
        // In character order the comma and the slash lie between the plus and the zero, so a
        // pattern that reads the three signs as a range would let them in. Two signs are refused
        // outright and not taken as unfinished input.
        for (const QString &other : {",", "/", "1", "++", "a"}) {
            QString text = other;
            int pos = text.size();
            QCOMPARE(validator->validate(text, pos), QValidator::Invalid);
        }
        QCOMPARE(QuickSetup::child<QComboBox>(&dialog, "diagVal1")->count(), 34);
        // The text at index 33 is 32, so index and number are not the same; the tests pick the DMF
        // by its text.
        QCOMPARE(QuickSetup::child<QComboBox>(&dialog, "diagVal1")->itemText(33), QStringLiteral("32"));
    }

    // A Fund bill of a known client: found by the code, not added again; the bill carries the
    // diagnoses, the DMF, the end reason and the Fund's serial.
    void saveFundBill()
    {
        QuickSetup s;
        s.setFirm("Bills/serialNo", QStringLiteral("H7"));
        QSqlQuery query;
        // The diagnosis must be known to the cache, or the Fund's rules would stop the save before
        // it reaches the server.
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE RhkList (rhkID INTEGER, rhkItem TEXT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO RhkList VALUES (1, 'K02.1')")));
        // The test picks no end reason. The bill is expected to carry 15, the first row of this
        // table.
        quickTable(QStringLiteral("billEndReason"), {{"15", "Ravi lõpetatud"}, {"16", "Muu"}});
        const Data::Patient client = s.addPatient("51001010008", QDate(2010, 1, 1));
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QuickSetup::choose(&dialog, "profileSelect", QStringLiteral("A36"));
        // Chosen while no patient is selected, so the list of types is whole. For a selected
        // client of 16 the type 3 would not be offered.
        QuickSetup::choose(&dialog, "type", QStringLiteral("3"));
        QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(QDate(2026, 3, 10));
        QuickSetup::child<QTimeEdit>(&dialog, "startTime")->setTime(QTime(14, 0));
        QuickSetup::child<QLineEdit>(&dialog, "patientSS")->setText(QStringLiteral("51001010008"));
        QuickSetup::child<QLineEdit>(&dialog, "diag1")->setText(QStringLiteral("k02.1"));
        // The later text replaces the earlier one, and the bill and the card entry must carry this
        // form.
        QuickSetup::child<QLineEdit>(&dialog, "diag1")->setText(QStringLiteral("K02.1"));
        QuickSetup::child<QComboBox>(&dialog, "diagAddl1")->setCurrentText(QStringLiteral("+"));
        QuickSetup::child<QComboBox>(&dialog, "diagVal1")->setCurrentText(QStringLiteral("4"));
        QuickSetup::child<QLineEdit>(&dialog, "diagOther")->setText(QStringLiteral("w22.1"));
        Data::BillRow row;
        // The code is one that type 3 allows and that needs neither a DMF nor a tooth, so the bill
        // passes all the Fund's rules.
        row.setServiceCode("2202");
        row.setAmount(1);
        row.setVisitDate(QDate(2026, 3, 10));
        dialog.rowModel()->appendRow(row);
        QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
        QTRY_COMPARE(s.storedBills().size(), 1);
        // The client was found in the store by the personal code. No request to add a client went
        // out, and the bill has the stored client's id.
        QVERIFY(s.link.server->requests(Data::PatientType).isEmpty());
        const Data::Bill bill = s.storedBills().first();
        QCOMPARE(quint32(bill.patientId()), quint32(client.id()));
        QCOMPARE(int(bill.payor()), int(Data::Bill::HealthInsuranceFundPayor));
        QCOMPARE(bill.type(), 0);
        QCOMPARE(bill.serialNo(), QByteArray("H7"));
        // A plain save, so the bill stays at status 1 with no closing date, unlike the approved
        // one in saveNewClient.
        QCOMPARE(bill.status().status(), 1);
        QVERIFY(!bill.billClosed().isValid());
        QVERIFY(bill.urgent());
        QCOMPARE(bill.appType(), QByteArray("3"));
        QCOMPARE(bill.referredByType(), QByteArray("T0002"));
        QCOMPARE(bill.referredTo(), QByteArray("15"));
        // The numbered fields keep their number, so the first diagnosis is under 1 with its mark.
        // Place 0 holds the outer cause, turned to upper case.
        QCOMPARE(bill.diagnosis(1).value("K02.1"), QByteArray("+"));
        QCOMPARE(bill.diagnosis(0).value("W22.1"), QByteArray());
        // value() gives an empty result for a cause that is not there as well, so the line before
        // proves only that it has no mark. This one proves that the cause itself is on the bill.
        QVERIFY(bill.diagnosis(0).contains("W22.1"));
        QCOMPARE(bill.parameter(QStringLiteral("dv1")), QStringLiteral("4"));
        const Data::Appoint visit = s.link.server->pushedRecords(Data::AppointType).first().data().value<Data::Appoint>();
        QCOMPARE(int(visit.appStatusId()), 3);
        const Data::ToothVisit entry =
            s.link.server->pushedRecords(Data::ToothVisitType).first().data().value<Data::ToothVisitList>().first();
        QCOMPARE(entry.rhkCode(), QByteArray("K02.1"));
    }

    // A bill the server does not answer stops the save with the user's input kept; the retry
    // sends the bill only, not a second visit.
    void billRetry()
    {
        QuickSetup s;
        // The first of the two waits, the one for the bill, is shortened; the calendar keeps its
        // full time, since the visit has to be booked as usual.
        BillQuickDialog::setWaitTimeouts(400, 3000);
        s.link.server->run([](DevServer &server, Store &) { server.hold(Data::BillType); });
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QuickSetup::typeClient(&dialog, QStringLiteral("39001010000"));
        QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(QDate(2026, 3, 10));
        QuickSetup::child<QTimeEdit>(&dialog, "startTime")->setTime(QTime(15, 0));
        dialog.addServices({QStringLiteral("S1")});
        {
            // Answering No ends the first save without sending again. The block ends the prepared
            // answer before the retry, which must get through without a question.
            QuickQuestions no(QMessageBox::No);
            QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
            QCOMPARE(no.asked, QStringList{QuickLostAnswer});
        }
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
        QCOMPARE(QuickSetup::child<QLineEdit>(&dialog, "patientSS")->text(), QStringLiteral("39001010000"));
        QCOMPARE(QuickSetup::child<QTimeEdit>(&dialog, "startTime")->time(), QTime(15, 0));
        // The failed save leaves no rows on the open bill; they stay in the row model. If both
        // kept them, the retry could send them twice, which the check for a single row further
        // down would catch.
        QVERIFY(dialog.bill().rows().isEmpty());

        s.link.server->run([](DevServer &server, Store &) { server.release(Data::BillType); });
        // The normal waits are back before the retry, so it fails only if the window or the server
        // does something wrong.
        BillQuickDialog::setWaitTimeouts(3000, 3000);
        s.notifier.boxes.clear();
        QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
        QTRY_COMPARE(s.storedBills().size(), 1);
        QCOMPARE(s.storedBills().first().rows().size(), 1);
        // Counted over both saves: one booking request, one visit and one card entry. The retry
        // had to remember that the visit was already made.
        QCOMPARE(s.link.server->requests(Data::AppointType).size(), 1);
        QCOMPARE(s.link.server->pushedRecords(Data::AppointType).size(), 1);
        QCOMPARE(s.link.server->pushedRecords(Data::ToothVisitType).size(), 1);
        QCOMPARE(QuickSetup::child<QTimeEdit>(&dialog, "startTime")->time(), QTime(15, 15));
    }

    // A bill the server stored but answered too late: the save sent again is the same request to
    // the server, which answers it from the first; one bill.
    void billStoredLateIsNotStoredTwice()
    {
        QuickSetup s;
        BillQuickDialog::setWaitTimeouts(300, 3000);
        // The answer takes 900 ms and the window waits 300, so the window gives up on a bill that
        // the server does store.
        s.link.server->run([](DevServer &server, Store &) { server.delay(Data::BillType, 900); });
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QuickSetup::typeClient(&dialog, QStringLiteral("39001010000"));
        QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(QDate(2026, 3, 10));
        QuickSetup::child<QTimeEdit>(&dialog, "startTime")->setTime(QTime(15, 0));
        dialog.addServices({QStringLiteral("S1")});
        {
            QuickQuestions no(QMessageBox::No);
            QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
            QCOMPARE(no.asked, QStringList{QuickLostAnswer});
        }
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
        // Waits until the bill is in the store before saving again, so the second request really
        // meets one that was already carried out.
        QTRY_COMPARE(s.storedBills().size(), 1);

        s.link.server->run([](DevServer &server, Store &) { server.delay(Data::BillType, 0); });
        BillQuickDialog::setWaitTimeouts(3000, 3000);
        s.notifier.boxes.clear();
        QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
        QCOMPARE(QuickSetup::child<QTimeEdit>(&dialog, "startTime")->time(), QTime(15, 15));
        QCOMPARE(s.storedBills().size(), 1);
        const QList<Data::Request> stores = s.link.server->requests(Data::BillType);
        QCOMPARE(stores.size(), 2);
        // The two requests have the same hash. This is how the server knows the second as a repeat
        // and answers it without storing another bill.
        QCOMPARE(stores.at(1).hash(), stores.at(0).hash());
    }

    // A sale whose bill's answer was lost (stored by the server, or never received), not sent
    // again at once ("Ei"): what the user is told is that the outcome is not known, never that the
    // link is down. A changed comment and "Salvesta" learn the first save's outcome under its
    // request id first, and the sale is one bill, with the new comment; closing the window instead
    // learns it before the window goes, and tells it.
    void lostBillAnswerIsLearned_data()
    {
        // Two questions crossed: did the server get the first bill, and does the user change the
        // comment and save again or close the window. In each of the four cases there must be
        // exactly one bill in the end.
        QTest::addColumn<bool>("received");
        QTest::addColumn<bool>("close");
        QTest::newRow("stored, comment changed") << true << false;
        QTest::newRow("never received, comment changed") << false << false;
        QTest::newRow("stored, window closed") << true << true;
        QTest::newRow("never received, window closed") << false << true;
    }

    void lostBillAnswerIsLearned()
    {
        QFETCH(bool, received);
        QFETCH(bool, close);
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        fillQuickSale(dialog);
        QuickSetup::child<QLineEdit>(&dialog, "editBillComment")->setText(QStringLiteral("esimene"));
        {
            // Within this block the bill's answer is lost; the flag decides whether the server
            // carried the request out before that. The link itself works again after the block, so
            // the window can ask for the outcome.
            DroppedAnswer dropped(*s.link.server, *s.link.socket, Data::BillType, received);
            QuickQuestions no(QMessageBox::No);
            QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
            QCOMPARE(no.asked, QStringList{QuickLostAnswer});
            QCOMPARE(no.titles, QStringList{QStringLiteral("Arve salvestamine")});
            QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
            // Checked at once, before anything is sent again, so the two starting points really
            // differ.
            QCOMPARE(s.storedBills().size(), received ? 1 : 0);
            QVERIFY(QuickSetup::child<QLabel>(&dialog, "labelInjured")->text() != QStringLiteral("Salvestamine õnnestus"));
        }
        const QByteArray firstId = s.link.server->requests(Data::BillType).first().hash();
        if (close) {
            dialog.close();
            QVERIFY(!dialog.isVisible());
            QCOMPARE(s.notifier.boxes.size(), 1);
            QCOMPARE(s.notifier.boxes.first().title, QStringLiteral("Arve salvestamine"));
            QCOMPARE(s.lastBox(), QStringLiteral("Arve on serveris salvestatud."));
            const QList<Data::Request> stores = s.link.server->requests(Data::BillType);
            // Closing sends the first bill once more under its own id. If it was stored, the
            // server answers from the first time; if not, it is stored now. The message is
            // therefore the same either way.
            QCOMPARE(stores.size(), 2);
            QCOMPARE(stores.last().hash(), firstId);
        } else {
            QuickSetup::child<QLineEdit>(&dialog, "editBillComment")->setText(QStringLiteral("teine"));
            QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
            QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
            QCOMPARE(QuickSetup::child<QLabel>(&dialog, "labelInjured")->text(), QStringLiteral("Salvestamine õnnestus"));
            const QList<Data::Request> stores = s.link.server->requests(Data::BillType);
            // Three requests: the lost one, its repeat under the same id to learn the outcome, and
            // then the save with the new comment. The last changes the bill that is already there,
            // as the count of one below shows.
            QCOMPARE(stores.size(), 3);
            QCOMPARE(stores.at(1).hash(), firstId);
        }
        const QList<Data::Bill> bills = s.storedBills();
        QCOMPARE(bills.size(), 1);
        // Closing keeps the comment of the first save, while saving again puts the new one on the
        // same bill.
        QCOMPARE(bills.first().parameter(QStringLiteral("bComm")), close ? QStringLiteral("esimene") : QStringLiteral("teine"));
        QCOMPARE(bills.first().rows().size(), 1);
        for (const RecordingNotifier::Box &box : s.notifier.boxes)
            QVERIFY2(box.text != QuickLinkDown, qPrintable(box.text));
    }

    // Closed while the link is down, the window cannot learn the outcome: it says so, and what to
    // look at before the sale is made again.
    void lostBillAnswerClosedWithTheLinkDown()
    {
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        fillQuickSale(dialog);
        {
            DroppedAnswer dropped(*s.link.server, *s.link.socket, Data::BillType, true);
            QuickQuestions no(QMessageBox::No);
            QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
            QCOMPARE(no.asked, QStringList{QuickLostAnswer});
        }
        s.link.server->run([](DevServer &server, Store &) {
            ServerLimits limits = server.limits();
            // With no connections allowed the client can't come back after the cut. The limits are
            // set first, so there is no moment in which it could reconnect.
            limits.anonymousPerAddress = limits.connectionsPerAddress = 0;
            server.setLimits(limits);
            server.cutConnections();
        });
        // The client notices the cut a little later, so the test waits for it. Closing earlier
        // would still find the link up.
        QVERIFY(LinkFixture::waitFor([&] { return s.link.socket->linkState() != Socket::Connected; }));
        dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(s.notifier.boxes.size(), 1);
        QCOMPARE(s.notifier.boxes.first().title, QStringLiteral("Arve salvestamine"));
        QCOMPARE(s.lastBox(), QStringLiteral("Server ei vastanud: pole teada, kas arve salvestati.\n"
                                             "Palun vaadake kliendi arved üle, enne kui koostate arve uuesti."));
        // Nothing was sent again on closing. The bill is in the store all the same, which is why
        // the text sends the user to look at the client's bills first.
        QCOMPARE(s.link.server->requests(Data::BillType).size(), 1);
        QCOMPARE(s.storedBills().size(), 1);
    }

    // The insured-status line: the pension fields only for a valid insurance; the names filled
    // in only when one of them is empty.
    void insuredLine()
    {
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *label = QuickSetup::child<QLabel>(&dialog, "labelInjured");
        // One name is typed and the other left empty. As one is empty, the answer fills in both
        // and replaces the typed Tamm with Kask.
        QuickSetup::child<QLineEdit>(&dialog, "patientLast")->setText(QStringLiteral("Tamm"));
        Data::Injured insured;
        insured.setStatus(QStringLiteral("Kehtib"));
        insured.setSsid("39001010000");
        insured.setHk("7");
        insured.setPensioner("Ei");
        insured.setTvlPensioner("Jah");
        // The names come in capitals and are shown with a capital at the start of each part, also
        // after a hyphen: Mari-Liis.
        insured.setFirstName(QStringLiteral("MARI-LIIS"));
        insured.setLastName(QStringLiteral("KASK"));
        Data::Response answer;
        answer.setData(QVariant::fromValue(insured));
        dialog.setInjuredStatus(answer);
        QCOMPARE(label->text(), QStringLiteral("Kindlustatus: Kehtib        Vanaduspensionär: Ei        Töövõimetuspensionär: Jah"));
        QVERIFY(label->styleSheet().isEmpty());
        QCOMPARE(dialog.bill().patientHKCode(), QByteArray("7"));
        QCOMPARE(QuickSetup::child<QLineEdit>(&dialog, "patientFirst")->text(), QStringLiteral("Mari-Liis"));
        QCOMPARE(QuickSetup::child<QLineEdit>(&dialog, "patientLast")->text(), QStringLiteral("Kask"));

        insured.setStatus(QStringLiteral("Ei kehti"));
        // Both names are filled by now, so this new first name must not replace the one in the
        // form.
        insured.setFirstName(QStringLiteral("ANNE"));
        answer.setData(QVariant::fromValue(insured));
        dialog.setInjuredStatus(answer);
        QCOMPARE(label->text(), QStringLiteral("Kindlustatus: Ei kehti"));
        QCOMPARE(label->styleSheet(), QStringLiteral("color: red;"));
        QCOMPARE(QuickSetup::child<QLineEdit>(&dialog, "patientFirst")->text(), QStringLiteral("Mari-Liis"));

        // An answer without data gives an empty status in red. The Fund code of the earlier answer
        // stays on the bill.
        dialog.setInjuredStatus(Data::Response());
        QCOMPARE(label->text(), QStringLiteral("Kindlustatus: "));
        QCOMPARE(label->styleSheet(), QStringLiteral("color: red;"));
        QCOMPARE(dialog.bill().patientHKCode(), QByteArray("7"));
    }

    // A typed code of a known patient selects the patient; a valid unknown one only asks for
    // the insured status; with the focus in a name field the names are searched, not the code.
    void searchByCode()
    {
        QuickSetup s;
        const Data::Patient known = s.addPatient("48001010005", QDate(1980, 1, 1));
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // The search depends on which field has the focus, and a field can get it only in a window
        // that is shown and active.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        auto *code = QuickSetup::child<QLineEdit>(&dialog, "patientSS");
        code->setFocus();
        QTRY_VERIFY(code->hasFocus());
        code->setText(QStringLiteral("48001010005"));
        // Emitted by hand because setText doesn't count as typing. The patient is then looked up
        // by the code, and the names come from the stored record.
        emit code->textEdited(code->text());
        QCOMPARE(QuickSetup::child<QLineEdit>(&dialog, "patientLast")->text(), known.lastName());
        QCOMPARE(QuickSetup::child<QLineEdit>(&dialog, "patientFirst")->text(), known.firstName());
        // Once, by the selection.
        QCOMPARE(s.insuredQueries, QStringList{"48001010005"});
        // Aged 46: the visit types of children are gone.
        QVERIFY(!QuickSetup::typeCodes(&dialog).contains(QStringLiteral("4")));

        code->setText(QStringLiteral("39001010000"));
        emit code->textEdited(code->text());
        // The new code is valid but belongs to nobody in the store. One more query goes out and no
        // patient is selected by it.
        QCOMPARE(s.insuredQueries, (QStringList{"48001010005", "39001010000"}));

        auto *last = QuickSetup::child<QLineEdit>(&dialog, "patientLast");
        last->setFocus();
        QTRY_VERIFY(last->hasFocus());
        // The code field still holds a valid code while a name is typed. The count stays at two,
        // so typing in a name field does not ask about that code again.
        emit last->textEdited(last->text());
        QCOMPARE(s.insuredQueries.size(), 2);
    }

    // Without the card entry a sales bill books nothing and pushes no entry, its rows still
    // dated on the visit's day; the choice is kept as the user's setting.
    void saveWithoutCardEntry()
    {
        QuickSetup s;
        // Listens before the window exists, so that a value changed while the window is being
        // built would be counted too; just the one change by the user is expected.
        QSignalSpy kept(s.link.socket.get(), &Socket::valueChanged);
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QuickSetup::typeClient(&dialog, QStringLiteral("39001010000"));
        // Two days after today, so the row's date can come only from the visit's date in the form.
        QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(QDate(2026, 3, 12));
        QuickSetup::child<QGroupBox>(&dialog, "boxTreatment")->setChecked(false);
        dialog.addServices({QStringLiteral("S1")});
        QuickSetup::child<QAbstractButton>(&dialog, "btnSave")->click();
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.lastBox()));
        QTRY_COMPARE(s.storedBills().size(), 1);
        QCOMPARE(s.storedBills().first().rows().first().visitDate(), QDate(2026, 3, 12));
        QVERIFY(s.link.server->requests(Data::AppointType).isEmpty());
        QVERIFY(s.link.server->pushedRecords(Data::AppointType).isEmpty());
        QVERIFY(s.link.server->pushedRecords(Data::ToothVisitType).isEmpty());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().at(0).toByteArray(), QByteArray("billQuick/addAppoint"));
        // The signal's first argument is the name of the setting and its third the new value, here
        // the unticked box.
        QCOMPARE(kept.first().at(2).toBool(), false);
    }

private:
    // One folder for the whole run, removed with the test object at its end, so the user's own
    // settings are left alone.
    QTemporaryDir m_settings;
};

} // namespace

// The main function builds an application for widgets, which the windows need. The moc output is
// included below it because the classes with Q_OBJECT are declared in this source and not in a
// header.
QTEST_MAIN(TestBillQuick)
#include "tst_billquick.moc"
