// The quick bill window: its form and choice lists, a bill for an existing visit, the Fund's
// rules, and the save against the stand-in server (client, booking, card entry and bill).

#include "client/src/bills/billpricing.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/cache/model.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/payments/billquickdialog.h"
#include "data/records/bill.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime quickNow(QDate(2026, 3, 10), QTime(10, 0));

// Prices by code, the age argument written into the cents so that a test sees which was asked.
class QuickPricing : public BillPricing
{
public:
    QString clinicPriceForCode(const QByteArray &code, int age, int, const QByteArray &, const QDate &) const override
    {
        if (code.isEmpty())
            return QString();
        return QString::number(10 + age) + QStringLiteral(".00");
    }
    QString fundCoefficient(const QDate &, const QByteArray &, const QByteArray &, const QString &, int) const override
    {
        return QStringLiteral("1");
    }
    double vatPercentForCode(const QByteArray &, int) const override { return 0; }
};

QDate bornAged(int years)
{
    return Data::Patient::today().addYears(-years).addDays(-10);
}

void quickTable(const QString &name, const QList<QVariantList> &rows)
{
    QSqlQuery query;
    query.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE %1 (code VARCHAR(5), desc1 VARCHAR(30))").arg(name)));
    for (const QVariantList &row : rows) {
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO %1 VALUES(?, ?)").arg(name)));
        query.addBindValue(row.value(0));
        query.addBindValue(row.value(1));
        QVERIFY(query.exec());
    }
}

struct QuickSetup
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;
    QuickPricing pricing;
    QStringList insuredQueries;
    bool estonian = true;

    explicit QuickSetup(qint32 level = 0x04 | 0x40)
    {
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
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
        if (!LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; }))
            qWarning() << "no login";
        Data::Clinic clinic;
        clinic.setId(2);
        link.host.setClinic(clinic);
        model = std::make_unique<Model>();
        model->patientListModel()->setWaitTimeout(300);
        model->doctorListModel();
        QSqlQuery query;
        query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId, profile, deleted) "
                                  "VALUES (9, 'Test', 'Kasutaja', 2, '', 0), (21, 'Tiina', 'Tamm', 2, 'A68,A36', 0)"));
        quickTable(QStringLiteral("appTypes"), {{"1", "Ambulatoorne"}, {"3", "Vältimatu"}, {"4", "Laps"}, {"10", "Kümme"},
                                                {"11", "Üksteist"}, {"12", "Kaksteist"}, {"13", "Kolmteist"},
                                                {"14", "Neliteist"}, {"31", "Kolmkümmend üks"}});
        quickTable(QStringLiteral("appProfiles"), {{"A36", "Suu"}, {"A66", "Hambaravi"}, {"A68", "Laste"}, {"V99", "Muu"}});
        setBillPricing(&pricing);
        DiagnosesSession::instance().isEstonian = [this] { return estonian; };
        DiagnosesSession::instance().specialtiesEnabled = [] { return false; };
        PatientInsurance insurance;
        insurance.injuredQuery = [this](const QString &code, QObject *parent) {
            insuredQueries << code;
            return new QObject(parent);
        };
        PatientInsurance::install(insurance);
        BillQuickDialog::setWaitTimeouts(3000, 3000);
    }

    ~QuickSetup()
    {
        setBillPricing(nullptr);
        DiagnosesSession::instance().isEstonian = {};
        DiagnosesSession::instance().specialtiesEnabled = {};
        PatientInsurance::install(PatientInsurance());
    }

    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }

    template <class W>
    static W *child(QWidget *dialog, const char *name)
    {
        W *found = dialog->findChild<W *>(QLatin1String(name));
        if (!found)
            qWarning() << "missing" << name;
        return found;
    }

    static QStringList typeCodes(QWidget *dialog)
    {
        QStringList codes;
        auto *box = child<QComboBox>(dialog, "type");
        for (int row = 0; row < box->count(); ++row)
            codes << box->model()->index(row, 0).data().toString();
        return codes;
    }
};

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

class TestBillQuick : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // The window keeps its geometry in the user's settings: a folder of the test's own.
    void init()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path() + "/user");
    }

    // The visit's own fields are fixed, the bill turns into a sales bill, and the firm's visit
    // row comes before the referral's services.
    void forAppointment_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("hkVisit");
        QTest::addColumn<QString>("clinicCode");
        QTest::addColumn<bool>("allVisit");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("prices");

        QTest::newRow("child: Fund visit row at the adult price") << 12 << true << QString() << false
                                                                   << QStringList{"X", "S1"} << QStringList{"30", "22"};
        QTest::newRow("clinic's code beats the firm's") << 12 << true << QStringLiteral("K") << false
                                                         << QStringList{"K", "S1"} << QStringList{"30", "22"};
        QTest::newRow("adult: the every-visit row decides") << 20 << true << QString() << true
                                                            << QStringList{"", "S1"} << QStringList{"0", "30"};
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
        if (!clinicCode.isEmpty())
            clinic.setParameters({{QStringLiteral("HKVisitCode"), clinicCode}});
        s.link.host.setClinic(clinic);

        Data::Appoint visit(55, QDate(2026, 3, 9), quickPatient(age), 21);
        visit.setAppType(11);
        visit.setAppProfile("A68");
        visit.setAppStart(QTime(12, 30));
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.setAppoint(visit);
        dialog.addServices({QStringLiteral("S1")});

        QVERIFY(dialog.fromAppoint());
        auto *rows = dialog.rowModel();
        QVERIFY(rows);
        QCOMPARE(rows->kind(), int(BillsRowModel::CashBill));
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
        QVERIFY(!QuickSetup::child<QAbstractButton>(&dialog, "btnPay")->isHidden());
        for (const char *fixed : {"doctorSelect", "type", "profileSelect", "clinicSelect", "patientAddressCountry"})
            QVERIFY2(!QuickSetup::child<QWidget>(&dialog, fixed)->isEnabled(), fixed);
        for (const char *fixed : {"patientSS", "patientFirst", "patientLast", "dateBegin", "dateEnd", "startTime"})
            QVERIFY2(!QuickSetup::child<QWidget>(&dialog, fixed)->isEnabled(), fixed);
        for (const char *open : {"isCompany", "diag1", "reason", "datePay", "assistantSelect", "editBillComment"})
            QVERIFY2(QuickSetup::child<QWidget>(&dialog, open)->isEnabled(), open);
        auto *doctor = QuickSetup::child<QComboBox>(&dialog, "doctorSelect");
        QCOMPARE(doctor->model()->index(doctor->currentIndex(), 0).data().toUInt(), 21u);
        auto *type = QuickSetup::child<QComboBox>(&dialog, "type");
        QCOMPARE(type->model()->index(type->currentIndex(), 0).data().toString(), QStringLiteral("11"));
        auto *profile = QuickSetup::child<QComboBox>(&dialog, "profileSelect");
        QCOMPARE(profile->model()->index(profile->currentIndex(), 0).data().toString(), QStringLiteral("A68"));
        QCOMPARE(QuickSetup::child<QTimeEdit>(&dialog, "startTime")->time(), QTime(12, 30));
    }

    // A doctor's profiles narrow the profile list; a doctor without any offers them all.
    void profilesByDoctor()
    {
        QuickSetup s;
        BillQuickDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *doctor = QuickSetup::child<QComboBox>(&dialog, "doctorSelect");
        auto *profile = QuickSetup::child<QComboBox>(&dialog, "profileSelect");
        QCOMPARE(doctor->model()->index(doctor->currentIndex(), 0).data().toUInt(), 9u);
        QCOMPARE(profile->count(), 4);
        doctor->setCurrentIndex(doctor->model()->match(doctor->model()->index(0, 0), Qt::DisplayRole, 21).first().row());
        QStringList codes;
        for (int row = 0; row < profile->count(); ++row)
            codes << profile->model()->index(row, 0).data().toString();
        codes.sort();
        QCOMPARE(codes, (QStringList{"A36", "A68"}));
    }

    // The visit types a client's age leaves out.
    void visitTypesByAge_data()
    {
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
        QStringList expected{"1", "3", "4", "10", "11", "12", "13", "14", "31"};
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
        QCOMPARE(dialog.rowModel()->kind(), int(BillsRowModel::FundBill));
        dialog.addServices({QStringLiteral("S1")});
        QCOMPARE(dialog.rowModel()->rowCount(), 1);
        QuickSetup::child<QRadioButton>(&dialog, "cashType")->click();
        QCOMPARE(dialog.rowModel()->kind(), int(BillsRowModel::CashBill));
        QCOMPARE(dialog.rowModel()->rowCount(), 0);
        QCOMPARE(QuickSetup::child<QLineEdit>(&dialog, "billTotal")->text(), QString());
    }

    // The due date follows the end date by the firm's rule; the visit date moves both.
    void dueDate_data()
    {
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
        QuickSetup::child<QDateEdit>(&dialog, "dateBegin")->setDate(end);
        QCOMPARE(QuickSetup::child<QDateEdit>(&dialog, "dateEnd")->date(), end);
        QCOMPARE(QuickSetup::child<QDateEdit>(&dialog, "datePay")->date(), due);
    }

private:
    QTemporaryDir m_settings;
};

} // namespace

QTEST_MAIN(TestBillQuick)
#include "tst_billquick.moc"
