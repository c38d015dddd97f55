// The bill editor against the stand-in: what opening a new or stored bill of each kind gives the
// user (pages, buttons, rights, defaults), what a stored bill shows, the Fund page under the
// older and newer rules, the insured status, the coupling of profile, type and speciality, the
// patient's guardians and contracts, and the editor's small rules.

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/accessrights.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/cache/model.h"
#include "data/stream/requesttype.h"
#include "devserver/billeditor.h"
#include "devserver/patients.h"
#include "devserver/xtee.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QStyleOption>

namespace {

const quint32 UserId = 7;
const quint16 VisitDoctor = 12;

Data::Patient patientAged(int years, const QByteArray &code = "38001085718")
{
    Data::Patient patient;
    patient.setCommonId(41);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Tamm"));
    patient.setPatientCode(code);
    patient.setEst(true);
    patient.setCountry(49);
    patient.setAddress(QStringLiteral("Pärnu mnt 22-5"));
    if (years >= 0)
        patient.setBirthDate(QDate::currentDate().addYears(-years).addDays(-10));
    patient.setFetchType(Data::Patient::FetchType(2));
    return patient;
}

Data::Appoint visit(const Data::Patient &patient, quint8 type = 2, const QByteArray &profile = "A66")
{
    Data::Appoint appoint;
    appoint.setAppPat(patient);
    appoint.setAppDoc(VisitDoctor);
    appoint.setAppType(type);
    appoint.setAppProfile(profile);
    appoint.setAppClinicId(2);
    appoint.setAppDate(QDate::currentDate());
    return appoint;
}

Data::Bill newBill(int type, Data::Bill::Payors payor)
{
    Data::Bill bill;
    bill.setType(type);
    bill.setPayor(payor);
    return bill;
}

Data::Bill storedBill(quint32 id, int type, Data::Bill::Payors payor)
{
    Data::Bill bill = newBill(type, payor);
    bill.setBillId(id);
    bill.setPatient(patientAged(40));
    bill.setStatus(Data::BillStatus(id, 1));
    bill.setBillStarted(QDate(2024, 3, 1));
    bill.setBillNo("1001");
    bill.setBillPrefix("A-");
    bill.setCreatedBy(quint16(UserId));
    bill.setCreatedTime(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    bill.setChangedBy(quint16(VisitDoctor));
    bill.setChangedTime(QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    Data::User doctor;
    doctor.setId(VisitDoctor);
    doctor.setLevel(0x2);
    doctor.setFirstName(QStringLiteral("Tiina"));
    doctor.setLastName(QStringLiteral("Arst"));
    doctor.setLicense("D1234");
    bill.setDoctor(doctor);
    Data::StringMap parameters;
    parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
    bill.setParameters(parameters);
    return bill;
}

Data::Bill with(Data::Bill bill, const QString &key, const QString &value)
{
    Data::StringMap parameters = bill.parameters();
    parameters.insert(key, value);
    bill.setParameters(parameters);
    return bill;
}

Data::BillRow row(const QByteArray &code, double price, double quantity, const QByteArray &discount = QByteArray())
{
    Data::BillRow r;
    r.setServiceCode(code);
    r.setPrice(price);
    r.setAmount(quantity);
    r.setMultiplier2(discount);
    return r;
}

QStringList itemData(QComboBox *box)
{
    QStringList data;
    for (int i = 0; i < box->count(); ++i)
        data << box->itemData(i).toString();
    return data;
}

// One stand-in and one login for the whole program (a login costs a slow hash); each test
// starts from no firm settings, no hooks and no boxes, at the level it asks for.
struct Shared
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;

    Shared()
    {
        link.addUser(UserId, QStringLiteral("tester"), QStringLiteral("zuvelo"), 0x4);
        link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            seedDemoPatients(store);
            installXtee(server);
            installBillEditorData(server);
        });
        link.host.serverTime = QDateTime::currentDateTime();
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == UserId; }));
        model = std::make_unique<Model>();
    }
};

Shared *shared = nullptr;

struct EditorSetup
{
    LinkFixture &link;
    Model *model;
    RecordingNotifier &notifier;

    explicit EditorSetup(qint32 level = 0x2) : link(shared->link), model(shared->model.get()), notifier(shared->notifier)
    {
        notifier.boxes.clear();
        {
            QMutexLocker lock(&link.host.mutex);
            link.host.serverValues.clear();
        }
        setLevel(level);
        Data::Clinic clinic;
        clinic.setId(2);
        {
            QMutexLocker lock(&link.host.mutex);
            link.host.currentClinic = clinic;
        }
        link.server->run([](DevServer &server, Store &) { server.release(Data::PatientDataType); });
        ModelFixture::codeTable(QStringLiteral("appTypes"), 2,
                                {{"1", "Esmane", "30"}, {"2", "Korduv", "20"}, {"3", "Vältimatu", "15"}, {"4", "Laps", "30"},
                                 {"10", "Orto", "30"}, {"11", "Laste orto", "30"}, {"12", "Noor", "30"}, {"13", "Profülaktika", "20"},
                                 {"14", "Laste orto 2", "30"}, {"31", "Proteesimine", "45"}, {"33", "Täiskasvanu", "30"}});
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1,
                                {{"A36", "Suukirurgia"}, {"A54", "Parodontoloogia"}, {"A66", "Hambaravi"}, {"A67", "Proteetika"},
                                 {"A68", "Ortodontia"}});
        ModelFixture::codeTable(QStringLiteral("billDiscounts"), 3, {{"1", "1", "Pensionär", "10"}, {"2", "muu", "Muu", "99"}});
        ModelFixture::codeTable(QStringLiteral("billComments"), 1, {{"1", "Tasuda 14 päeva jooksul"}, {"2", "MUU"}});
        ModelFixture::codeTable(QStringLiteral("billEndReason"), 1, {{"1", "Ravi lõpetatud"}});
        ModelFixture::codeTable(QStringLiteral("referredTypes"), 1, {{"1", "Konsultatsioon"}, {"2", "Uuring"}});
        ModelFixture::codeTable(QStringLiteral("appInsRegions"), 3, {{"1", "1", "Harju osakond", "01"}});
        ModelFixture::codeTable(QStringLiteral("RTA"), 4,
                                {{"1", "source", "RA", "Ravikindlustus", "ALL"}, {"2", "source", "MK", "Mittekindlustatu", "ALL"},
                                 {"3", "source", "VA", "Välisriik", "ALL"}, {"4", "contractpartner", "74000091", "Tervisekassa", "ALL"},
                                 {"5", "billreferred", "1", "Perearst", "ALL"}, {"6", "billreferred", "2", "Ise", "ALL"},
                                 {"7", "billendtype", "14", "Lõpetatud", "ALL"}, {"8", "diagvalue", "1", "Kerge", "ALL"},
                                 {"9", "diagvalue", "2", "Raske", "ALL"},
                                 {"10", "speciality", "71700001", "Hambaravi", "A66"},
                                 {"11", "speciality", "71700003", "Laste ortodontia", "A68"},
                                 {"12", "speciality", "71700018", "Ortodontia", "A68"},
                                 {"13", "speciality", "71800101", "Mittekindlustatu", "ALL"},
                                 {"14", "speciality", "76100010", "Välisriik", "ALL"}});
        model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(Data::ClinicList())));
        Data::User doctor;
        doctor.setId(VisitDoctor);
        doctor.setFirstName(QStringLiteral("Tiina"));
        doctor.setLastName(QStringLiteral("Arst"));
        doctor.setLevel(0x2);
        doctor.setLicense("D1234");
        doctor.setClinics({2});
        Data::User me;
        me.setId(UserId);
        me.setFirstName(QStringLiteral("Kati"));
        me.setLastName(QStringLiteral("Kasutaja"));
        me.setLevel(level);
        model->applyAnswer(Data::Response(Data::UserListType, QVariant::fromValue(Data::UserList({doctor, me}))));
        BillDialog::setPatientWaitTimeout(5000);
    }

    ~EditorSetup()
    {
        BillDialog::setPatientWaitTimeout(30000);
        BillHooks::install(BillHooks());
    }

    void setLevel(qint32 level)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.currentUser.setId(UserId);
        link.host.currentUser.setLevel(level);
    }

    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }

    std::unique_ptr<BillDialog> open(const Data::Appoint &appoint, const Data::Bill &bill, bool lockKind = true,
                                     bool newRules = false)
    {
        return std::make_unique<BillDialog>(appoint, bill, lockKind, newRules);
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : notifier.boxes)
            texts << box.title + QLatin1Char('|') + box.text;
        return texts;
    }
};

bool tabEnabled(BillDialog &editor, QWidget *page)
{
    const int index = editor.form().billTab->indexOf(page);
    return index >= 0 && editor.form().billTab->isTabEnabled(index);
}

} // namespace

class TestBillDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        shared = new Shared;
    }

    void cleanupTestCase()
    {
        delete shared;
        shared = nullptr;
    }

    // ---- opening ----

    void storedFundBillIsReadOnly()
    {
        EditorSetup s(0x2);
        const Data::Bill bill = storedBill(5, 0, Data::Bill::HealthInsuranceFundPayor);
        auto editor = s.open(Data::Appoint(), bill, false);
        Ui::billDialog &ui = editor->form();
        QVERIFY(editor->isConstructed());
        QVERIFY(tabEnabled(*editor, ui.tab_tk));
        QVERIFY(!tabEnabled(*editor, ui.tab_bill));
        QVERIFY(!tabEnabled(*editor, ui.tab_products));
        for (QWidget *input : {static_cast<QWidget *>(ui.diag1), static_cast<QWidget *>(ui.patientDiscount),
                               static_cast<QWidget *>(ui.urgent), static_cast<QWidget *>(ui.type), static_cast<QWidget *>(ui.addRow),
                               static_cast<QWidget *>(ui.billSave), static_cast<QWidget *>(ui.payorClient)})
            QVERIFY2(!input->isEnabled(), qPrintable(input->objectName()));
        QCOMPARE(ui.billView->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(ui.billApprovePay->isHidden());
        const QVariant record = QVariant::fromValue(editor->bill());
        QCOMPARE(ui.billChange->isEnabled(), AccessRights::instance()->canOpen(record, AccessRights::Change));
        QCOMPARE(ui.billDelete->isEnabled(), AccessRights::instance()->canOpen(record, AccessRights::Delete));
        QVERIFY(!ui.btnHKAdmin->isHidden());
        QVERIFY(ui.btnCashAdmin->isHidden());
        QVERIFY(ui.billPrint->isEnabled());
        // The log row of the opening reached the server.
        QVERIFY(LinkFixture::waitFor([&] { return !s.link.server->requests(Data::LogDataClientActionType).isEmpty(); }));
        const Data::LogDataRow logged = s.link.server->requests(Data::LogDataClientActionType)
                                            .last()
                                            .parameter(QStringLiteral("data"))
                                            .value<Data::LogDataRow>();
        QCOMPARE(logged.dataClass(), QStringLiteral("Raviteenuste arve"));
        QCOMPARE(logged.dataAction(), 14u);
    }

    void rightsOfAStoredBill_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("fundAdmin");
        QTest::addColumn<bool>("cashAdmin");
        QTest::newRow("registrar") << 0x1 << false << false;
        QTest::newRow("doctor") << 0x2 << true << false;
        QTest::newRow("manager") << 0x4 << true << true;
        QTest::newRow("above") << 0x40 << true << true;
    }

    void rightsOfAStoredBill()
    {
        QFETCH(qint32, level);
        QFETCH(bool, fundAdmin);
        QFETCH(bool, cashAdmin);
        EditorSetup s(level);
        auto editor = s.open(Data::Appoint(), storedBill(123, 1, Data::Bill::PatientPayor), false);
        QCOMPARE(!editor->form().btnHKAdmin->isHidden(), fundAdmin);
        QCOMPARE(!editor->form().btnCashAdmin->isHidden(), cashAdmin);
        QCOMPARE(!editor->form().btnGoodsAdmin->isHidden(), cashAdmin);
        // Nothing registered for the corrections yet: the buttons cannot be pressed.
        QVERIFY(!editor->form().btnCashAdmin->isEnabled());
        const QString title = QStringLiteral("Raviteenuste arve");
        QCOMPARE(editor->windowTitle(), level & 0x40 ? QStringLiteral("%1 - ID: 123").arg(title) : title);
        // A patient bill: approve-and-send is the Fund's.
        QVERIFY(editor->form().billApproveAndSend->isHidden());
        QVERIFY(editor->form().billEmail->isEnabled());
    }

    void newGoodsBillWithLockedKind()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(2, Data::Bill::PatientPayor), true);
        Ui::billDialog &ui = editor->form();
        QCOMPARE(ui.billTab->currentWidget(), ui.tab_products);
        QVERIFY(!tabEnabled(*editor, ui.tab_tk));
        QVERIFY(!tabEnabled(*editor, ui.tab_bill));
        QVERIFY(tabEnabled(*editor, ui.tab_products));
        QVERIFY(ui.billApproveAndSend->isHidden());
        for (QToolButton *off : {ui.billPrint, ui.billPDF, ui.billEmail, ui.billChange, ui.billDelete})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        for (QToolButton *hidden : {ui.btnHKAdmin, ui.btnCashAdmin, ui.btnGoodsAdmin})
            QVERIFY(hidden->isHidden());
        QCOMPARE(ui.billView_3->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        QCOMPARE(editor->bill().status().status(), 1);
        QVERIFY(editor->isConstructed());
    }

    void newBillWithoutLockedKindOffersEveryPage()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        for (QWidget *page : {ui.tab_tk, ui.tab_bill, ui.tab_products})
            QVERIFY(tabEnabled(*editor, page));
        for (BillsRowModel *rows : {editor->fundRows(), editor->patientRows(), editor->goodsRows()}) {
            QVERIFY(rows);
            QCOMPARE(rows->rowCount(), 0);
        }
        QCOMPARE(editor->patientRows()->kind(), int(BillsRowModel::CashBill));
        QVERIFY(editor->goodsRows()->isSales());
        QCOMPARE(ui.billTab->currentWidget(), ui.tab_bill);
    }

    void firmWithoutTheFundHasNoFundPage()
    {
        EditorSetup s;
        s.setFirm("Company/HK", false);
        auto editor = s.open(visit(patientAged(40)), newBill(2, Data::Bill::PatientPayor), true);
        Ui::billDialog &ui = editor->form();
        QCOMPARE(ui.billTab->indexOf(ui.tab_tk), -1);
        QCOMPARE(ui.billTab->count(), 2);
        QCOMPARE(ui.billTab->currentWidget(), ui.tab_products);
        QVERIFY(ui.billApproveAndSend->isHidden());
        QVERIFY(ui.billTotal_HKPaid->isHidden());
        QVERIFY(!editor->usesNewFundRules());
    }

    void deletedAndLockedBillsCannotChange()
    {
        EditorSetup s(0x2);
        Data::Bill deleted = storedBill(8, 1, Data::Bill::PatientPayor);
        deleted.setDeletedBy(quint16(VisitDoctor));
        deleted.setDeletedTime(QDateTime(QDate(2024, 3, 3), QTime(9, 15)));
        auto editor = s.open(Data::Appoint(), deleted, false);
        for (QToolButton *off : {editor->form().billChange, editor->form().billDelete, editor->form().billApprove,
                                 editor->form().billApprovePay, editor->form().billSave})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        QCOMPARE(editor->form().labelChanges->text(),
                 QStringLiteral("Lisatud:\t\t01.03.2024 10:00:00, Kati Kasutaja\nMuudetud:\t02.03.2024 11:30:00, Tiina Arst"
                                "\tKustuatud:\t03.03.2024 09:15:00, Tiina Arst"));
        QCOMPARE(editor->form().labelChanges_3->text(), editor->form().labelChanges->text());

        // A bill closed two months ago, with the billing lock on, is no longer changed or deleted.
        s.setFirm("Bills/lockBillingAt", 5);
        Data::Bill old = storedBill(9, 1, Data::Bill::PatientPayor);
        old.setBillClosed(QDate::currentDate().addMonths(-3));
        auto locked = s.open(Data::Appoint(), old, false);
        QVERIFY(!locked->form().billChange->isEnabled());
        QVERIFY(!locked->form().billDelete->isEnabled());
        QVERIFY(!locked->form().billApprovePay->isEnabled());
    }

    void heldPatientRecordStopsTheOpening()
    {
        EditorSetup s;
        s.link.server->run([](DevServer &server, Store &) { server.hold(Data::PatientDataType); });
        BillDialog::setPatientWaitTimeout(300);
        Data::Patient partial;
        partial.setCommonId(3);
        partial.setFetchType(Data::Patient::FetchType(1));
        auto editor = s.open(visit(partial), newBill(1, Data::Bill::PatientPayor));
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral(
                                   "Arve koostamine|Patsiendi andmete laadimisel tekkis viga!\nPalun sulgege arve ja koostage uuesti.")});
        QVERIFY(!editor->isConstructed());
        QVERIFY(!editor->fundRows());
        QVERIFY(!editor->patientRows());
        QVERIFY(!editor->goodsRows());
    }

    void fullPatientRecordComesFromTheServer()
    {
        EditorSetup s;
        Data::Patient partial;
        partial.setCommonId(1);
        partial.setFetchType(Data::Patient::FetchType(1));
        auto editor = s.open(visit(partial), newBill(1, Data::Bill::PatientPayor));
        QVERIFY(editor->isConstructed());
        QCOMPARE(editor->form().patientFirst_2->text(), QStringLiteral("Mari"));
        QCOMPARE(editor->form().patientLast_3->text(), QStringLiteral("Tamm"));
        QVERIFY(editor->form().patientAddress->text().startsWith(QStringLiteral("Pärnu mnt 22-5, ")));
        QCOMPARE(editor->bill().patient().id(), 1);
        QCOMPARE(editor->bill().patientCountryCode(), QByteArray("49"));
    }

    // ---- defaults of a new bill ----

    void visitTypesLeftOutByAge_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("14") << 14 << QStringList();
        QTest::newRow("15") << 15 << QStringList{"13", "14"};
        QTest::newRow("20") << 20 << QStringList{"10", "12", "13", "14"};
        QTest::newRow("21") << 21 << QStringList{"4", "10", "12", "13", "14"};
        QTest::newRow("no birth date") << -1 << QStringList();
    }

    void visitTypesLeftOutByAge()
    {
        QFETCH(int, age);
        QFETCH(QStringList, missing);
        EditorSetup s;
        auto editor = s.open(visit(patientAged(age)), newBill(1, Data::Bill::PatientPayor));
        const QStringList all{"1", "2", "3", "4", "10", "11", "12", "13", "14", "31", "33"};
        QStringList expected;
        for (const QString &code : all) {
            if (!missing.contains(code))
                expected << code;
        }
        QCOMPARE(itemData(editor->form().type), expected);
        QCOMPARE(itemData(editor->form().type_2), expected);
    }

    void dueDates()
    {
        EditorSetup s;
        s.setFirm("Bills/dueDate", QByteArray("14"));
        auto days = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        QCOMPARE(days->form().payDate->date(), QDate::currentDate().addDays(14));
        QCOMPARE(days->form().payDate_2->date(), QDate::currentDate().addDays(14));
        for (QRadioButton *choice : days->form().tab_bill->findChildren<QRadioButton *>()) {
            if (choice->objectName() != QLatin1String("payorClient"))
                QVERIFY2(!choice->isChecked(), qPrintable(choice->objectName()));
        }
        QVERIFY(days->form().payDate->isReadOnly());

        s.setFirm("Bills/dueDate", QByteArray("k1"));
        s.setFirm("Bills/changePayDate", true);
        auto month = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        QVERIFY(month->form().k1->isChecked());
        QVERIFY(month->form().k1_2->isChecked());
        QVERIFY(!month->form().p7->isChecked());
        QCOMPARE(month->form().payDate->date(), QDate::currentDate().addMonths(1));
        QVERIFY(!month->form().payDate->isReadOnly());
    }

    void doctorOfANewBill_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<quint32>("doctor");
        QTest::newRow("doctor, own bill") << 0x2 << 1 << UserId;
        QTest::newRow("receptionist") << 0x1 << 1 << quint32(VisitDoctor);
        QTest::newRow("widest rights") << 0x42 << 0 << quint32(VisitDoctor);
        QTest::newRow("goods bill") << 0x1 << 2 << UserId;
    }

    void doctorOfANewBill()
    {
        QFETCH(qint32, level);
        QFETCH(int, type);
        QFETCH(quint32, doctor);
        EditorSetup s(level);
        const auto payor = type == 0 ? Data::Bill::HealthInsuranceFundPayor : Data::Bill::PatientPayor;
        auto editor = s.open(visit(patientAged(40)), newBill(type, payor));
        QCOMPARE(quint32(editor->bill().doctor().id()), doctor);
    }

    void visitTypeAndUrgency()
    {
        EditorSetup s;
        auto young = s.open(visit(patientAged(19), 1), newBill(0, Data::Bill::HealthInsuranceFundPayor));
        QCOMPARE(young->bill().appType(), QByteArray("4"));
        auto adult = s.open(visit(patientAged(20), 1), newBill(0, Data::Bill::HealthInsuranceFundPayor));
        QCOMPARE(adult->bill().appType(), QByteArray("1"));
        auto urgentFund = s.open(visit(patientAged(40), 3), newBill(0, Data::Bill::HealthInsuranceFundPayor));
        QVERIFY(urgentFund->bill().urgent());
        QVERIFY(urgentFund->form().urgent->isChecked());
        auto urgentCash = s.open(visit(patientAged(40), 3), newBill(1, Data::Bill::PatientPayor));
        QVERIFY(!urgentCash->bill().urgent());
    }

    void patientDiscountOfANewBill()
    {
        EditorSetup s;
        Data::Patient patient = patientAged(40);
        patient.setDiscount(10);
        auto editor = s.open(visit(patient), newBill(1, Data::Bill::PatientPayor));
        QCOMPARE(editor->bill().billDiscount(), QByteArray("10%"));
        QCOMPARE(editor->form().patientDiscount->text(), QStringLiteral("10%"));
        patient.setDiscount(12.5);
        QCOMPARE(s.open(visit(patient), newBill(1, Data::Bill::PatientPayor))->bill().billDiscount(), QByteArray("12.5%"));
        auto manual = s.open(visit(patient), with(newBill(1, Data::Bill::PatientPayor), "manualAdd", "true"));
        QVERIFY(manual->bill().billDiscount().isEmpty());
    }

    void personalCodeRequired()
    {
        EditorSetup s;
        s.setFirm("Bills/ssRequired", true);
        auto editor = s.open(visit(patientAged(40, "!123")), newBill(1, Data::Bill::PatientPayor));
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve koostamine|Arvet ei saa koostada - patsiendil puudub isikukood!")});
        for (QToolButton *off : {editor->form().billSave, editor->form().billPrint, editor->form().billPDF,
                                 editor->form().billApprove, editor->form().billApprovePay})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        QVERIFY(editor->isConstructed());
        s.notifier.boxes.clear();
        s.open(visit(patientAged(40, "!123")), with(newBill(1, Data::Bill::PatientPayor), "manualAdd", "true"));
        QVERIFY(s.notifier.boxes.isEmpty());
    }

    // ---- a stored bill shown ----

    void currencyOfTheTotalLabel_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QDate>("closed");
        QTest::addColumn<QString>("label");
        QTest::newRow("open") << 1 << QDate() << QStringLiteral("Lõppsumma (EEK)");
        QTest::newRow("approved in kroon times") << 2 << QDate(2010, 12, 15) << QStringLiteral("Lõppsumma (EEK)");
        QTest::newRow("approved in euro times") << 2 << QDate(2011, 1, 5) << QStringLiteral("Lõppsumma (EUR)");
    }

    void currencyOfTheTotalLabel()
    {
        QFETCH(int, status);
        QFETCH(QDate, closed);
        QFETCH(QString, label);
        EditorSetup s;
        Data::Bill bill = with(storedBill(20, 1, Data::Bill::PatientPayor), "cur", "EEK");
        bill.setStatus(Data::BillStatus(20, status));
        bill.setBillClosed(closed);
        auto editor = s.open(Data::Appoint(), bill, false);
        QCOMPARE(editor->form().labelTotalCash->text(), label);
        QCOMPARE(editor->form().labelTotalHK->text(), QStringLiteral("Arve summa (EUR)"));
    }

    void storedFieldsAndCreditComment()
    {
        EditorSetup s;
        Data::Bill bill = storedBill(21, 1, Data::Bill::PatientPayor);
        bill = with(with(with(bill, "credit", "1"), "parentPrNo", "1001"), "bComm", "C");
        bill.setBillClosed(QDate(2024, 3, 5));
        auto editor = s.open(Data::Appoint(), bill, false);
        Ui::billDialog &ui = editor->form();
        QCOMPARE(ui.editBillCommentCombo2->currentText(), QStringLiteral("MUU"));
        QVERIFY(!ui.editBillComment2->isHidden());
        QCOMPARE(ui.editBillComment2->text(), QStringLiteral("Krediteerib arvet: 1001, C"));
        QCOMPARE(ui.number_2->text(), QStringLiteral("A-1001"));
        QCOMPARE(ui.number->text(), QStringLiteral("1001"));
        QCOMPARE(ui.dateBegin_2->text(), QStringLiteral("01.03.24"));
        QCOMPARE(ui.dateEnd_3->text(), QStringLiteral("05.03.24"));
        QCOMPARE(ui.doctorCode_2->text(), QStringLiteral("D1234"));
        QCOMPARE(ui.doctorName_3->text(), QStringLiteral("Tiina Arst"));

        // A preset comment is chosen as it is; the free text stays hidden.
        auto preset = s.open(Data::Appoint(), with(storedBill(22, 1, Data::Bill::PatientPayor), "bComm", "Tasuda 14 päeva jooksul"),
                             false);
        QCOMPARE(preset->form().editBillCommentCombo2->currentText(), QStringLiteral("Tasuda 14 päeva jooksul"));
        QVERIFY(preset->form().editBillComment2->isHidden());
    }

    void checkUpRowsGetTheDmfIndex()
    {
        EditorSetup s;
        Data::Bill bill = with(with(storedBill(23, 0, Data::Bill::HealthInsuranceFundPayor), "dv1", "12"), "newRTA", "true");
        Data::BillRow withDmf = row("52402", 10, 1);
        Data::StringMap marks;
        marks.insert(QStringLiteral("DMF"), QStringLiteral("5"));
        withDmf.setParameters(marks);
        bill.setRows({row("52400", 10, 1), withDmf, row("52410", 10, 1)});
        auto editor = s.open(Data::Appoint(), bill, false);
        const Data::BillRowList rows = editor->bill().rows();
        QCOMPARE(rows.at(0).parameters().value(QStringLiteral("DMF")), QStringLiteral("12"));
        QCOMPARE(rows.at(1).parameters().value(QStringLiteral("DMF")), QStringLiteral("5"));
        QVERIFY(!rows.at(2).parameters().contains(QStringLiteral("DMF")));
        QCOMPARE(editor->fundRows()->rowCount(), 3);
    }

    // ---- the Fund page ----

    void euInsuredPatient()
    {
        EditorSetup s;
        Data::Patient patient = patientAged(40);
        for (const char *key : {"elc", "elt", "elto", "elco"})
            patient.setParameter(QLatin1String(key), QStringLiteral("x"));
        const int asked = s.link.server->requests(Data::XteeType).size();
        auto editor = s.open(visit(patient), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        QCOMPARE(editor->form().labelInjured->text(), QStringLiteral("EL kindlustatu"));
        QVERIFY(editor->usesNewFundRules());
        QCOMPARE(editor->form().RTASource->currentData().toString(), QStringLiteral("VA"));
        QCOMPARE(editor->form().RTAPartnerInput->currentData().toString(), QStringLiteral("74000091"));
        QVERIFY(tabEnabled(*editor, editor->form().tab_tk));
        // A later round trip shows that no insured-status query went out.
        s.link.socket->call(s.link.socket.get(), Data::Request(Data::PatientGuardianType), 5000);
        QCOMPARE(s.link.server->requests(Data::XteeType).size(), asked);
    }

    void foreignCodeUsesTheFundPageOnlyForUrgentVisits_data()
    {
        QTest::addColumn<int>("visitType");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("type 2") << 2 << false;
        QTest::newRow("type 3") << 3 << true;
        QTest::newRow("type 4") << 4 << true;
    }

    void foreignCodeUsesTheFundPageOnlyForUrgentVisits()
    {
        QFETCH(int, visitType);
        QFETCH(bool, enabled);
        EditorSetup s;
        Data::Patient foreign = patientAged(40, "X1234");
        foreign.setEst(false);
        foreign.setCountry(51);
        auto editor = s.open(visit(foreign, quint8(visitType)), newBill(1, Data::Bill::PatientPayor), false);
        QCOMPARE(tabEnabled(*editor, editor->form().tab_tk), enabled);
    }

    void sentFundBill()
    {
        EditorSetup s(0x4);
        Data::Bill bill = with(with(storedBill(30, 0, Data::Bill::HealthInsuranceFundPayor), "newRTA", "true"), "xtee", "1");
        bill = with(bill, "RTASource", "MK");
        bill = with(bill, "HKID", "TK-77");
        auto editor = s.open(Data::Appoint(), bill, false);
        QVERIFY(editor->usesNewFundRules());
        QVERIFY(!editor->form().billApproveAndSend->isEnabled());
        if (editor->form().billDelete->isEnabled())
            QCOMPARE(editor->form().billDelete->text(), QStringLiteral("Tühista\narve"));
        QCOMPARE(editor->form().RTASource->currentData().toString(), QStringLiteral("MK"));
        QCOMPARE(editor->form().HKIDInput->text(), QStringLiteral("TK-77"));
        QVERIFY(editor->form().diagVal1->isHidden());

        // Not yet sent: it may go.
        auto unsent = s.open(Data::Appoint(), with(storedBill(31, 0, Data::Bill::HealthInsuranceFundPayor), "newRTA", "true"), false);
        QVERIFY(unsent->form().billApproveAndSend->isEnabled());
        QCOMPARE(unsent->form().billDelete->text(), QStringLiteral("Kustuta\narve"));
    }

    void managerOnlySending_data()
    {
        QTest::addColumn<bool>("onlyManager");
        QTest::addColumn<bool>("noApprove");
        QTest::addColumn<bool>("sendEnabled");
        QTest::addColumn<bool>("approveShown");
        QTest::newRow("only managers send") << true << false << false << true;
        QTest::newRow("both") << true << true << false << true;
        QTest::newRow("no approving") << false << true << true << false;
    }

    void managerOnlySending()
    {
        QFETCH(bool, onlyManager);
        QFETCH(bool, noApprove);
        QFETCH(bool, sendEnabled);
        QFETCH(bool, approveShown);
        EditorSetup s(0x1);
        s.setFirm("Bills/sendHkOnlyManager", onlyManager);
        s.setFirm("Bills/disableSaveAndApproveHK", noApprove);
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        QCOMPARE(editor->form().billApproveAndSend->isEnabled(), sendEnabled);
        QCOMPARE(!editor->form().billApprove->isHidden(), approveShown);
        if (!sendEnabled)
            QCOMPARE(editor->form().billApproveAndSend->toolTip(),
                     QStringLiteral("Tervisekassa arvete edastamine lubatud ainult juhatajatele."));
    }

    void olderRulesHideTheNewerFields()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, false);
        Ui::billDialog &ui = editor->form();
        QVERIFY(!editor->usesNewFundRules());
        for (QWidget *hidden : {static_cast<QWidget *>(ui.RTASource), static_cast<QWidget *>(ui.RTAFirstIDInput),
                                static_cast<QWidget *>(ui.RTATVLInput), static_cast<QWidget *>(ui.overWork),
                                static_cast<QWidget *>(ui.emo), static_cast<QWidget *>(ui.RTASpecialityInput),
                                static_cast<QWidget *>(ui.referredClinic), static_cast<QWidget *>(ui.reasonClinic),
                                static_cast<QWidget *>(ui.RTAPartnerInput), static_cast<QWidget *>(ui.HKIDInput),
                                static_cast<QWidget *>(ui.billApproveAndSend), static_cast<QWidget *>(ui.labelRTA)})
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        QVERIFY(ui.billView->isColumnHidden(1));
        QVERIFY(!ui.diagVal1->isHidden());
        QCOMPARE(editor->bill().referredByType(), QByteArray("T0002"));
        QCOMPARE(editor->bill().referredTo(), QByteArray("14"));
        QCOMPARE(ui.diagVal1->count(), 34);

        auto newer = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        QVERIFY(!newer->form().RTASource->isHidden());
        QVERIFY(newer->form().diagVal1->isHidden());
        QCOMPARE(newer->bill().referredByType(), QByteArray("2"));
        QCOMPARE(newer->form().referredByType->currentData().toString(), QStringLiteral("2"));
        QCOMPARE(itemData(newer->form().reason), QStringList{"14"});
    }

    void severityChoicesOnlyForASpecialist()
    {
        EditorSetup s;
        Data::Bill plain = newBill(0, Data::Bill::HealthInsuranceFundPayor);
        Data::User specialist;
        specialist.setId(VisitDoctor);
        specialist.setLevel(0x2);
        specialist.setParam(QStringLiteral("speciality"), QByteArray("E300"));
        Data::Bill special = plain;
        special.setDoctor(specialist);
        auto editor = s.open(visit(patientAged(40)), special, true, true);
        QVERIFY(!editor->form().diagDiff1->isHidden());
        QCOMPARE(itemData(editor->form().diagDiffO), (QStringList{"1", "2"}));
        QCOMPARE(editor->form().diagHelp->text(), QStringLiteral("diagnoosi kood\tesmane/korduv\traskusaste"));
        auto ordinary = s.open(visit(patientAged(40)), plain, true, true);
        QVERIFY(ordinary->form().diagDiff1->isHidden());
        QVERIFY(ordinary->form().diagDiffO->isHidden());
        QCOMPARE(ordinary->form().diagHelp->text(), QStringLiteral("diagnoosi kood\tesmane/korduvhaigestumine"));
    }

    // ---- insured status ----

    void insuredStatusLabel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QByteArray>("pension");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("eu");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("pensioner");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("speciality");
        QTest::newRow("insured, incapacity pension")
            << "Kehtib" << QByteArray("Jah") << 40 << false
            << "Kindlustatus: Kehtib        Vanaduspensionär: Ei        Töövõimetuspensionär: Jah" << false << true << "RA" << "";
        QTest::newRow("insured at 63") << "Kehtib" << QByteArray("Ei") << 63 << false
                                       << "Kindlustatus: Kehtib        Vanaduspensionär: Ei        Töövõimetuspensionär: Ei"
                                       << false << true << "RA" << "";
        QTest::newRow("not insured") << "Ei kehti" << QByteArray("Ei") << 40 << false << "Kindlustatus: Ei kehti" << true << false
                                     << "MK" << "71800101";
        QTest::newRow("not insured, EU") << "Ei kehti" << QByteArray("Ei") << 40 << true << "Kindlustatus: Ei kehti" << true
                                         << false << "VA" << "76100010";
    }

    void insuredStatusLabel()
    {
        QFETCH(QString, status);
        QFETCH(QByteArray, pension);
        QFETCH(int, age);
        QFETCH(bool, eu);
        QFETCH(QString, label);
        QFETCH(bool, red);
        QFETCH(bool, pensioner);
        QFETCH(QString, source);
        QFETCH(QString, speciality);
        EditorSetup s;
        QList<QPair<QString, bool>> handed;
        BillHooks hooks;
        hooks.benefitWidget = [&handed](QFrame *, const BillHooks::BenefitLimits &) {
            return [&handed](const QString &code, bool flag) { handed.append({code, flag}); };
        };
        BillHooks::install(hooks);
        Data::Bill bill = newBill(0, Data::Bill::HealthInsuranceFundPayor);
        if (eu)
            bill = with(bill, "EL", "1");
        auto editor = s.open(visit(patientAged(age)), bill, true, true);
        Data::Injured injured;
        injured.setStatus(status);
        injured.setSsid("38001085718");
        injured.setPensioner("Ei");
        injured.setTvlPensioner(pension);
        injured.setHk("01");
        Data::Response answer(Data::XteeType, QVariant::fromValue(injured));
        editor->setInjuredStatus(answer);
        QCOMPARE(editor->form().labelInjured->text(), label);
        QCOMPARE(editor->form().labelInjured->styleSheet().endsWith(QLatin1String(";color: red;")), red);
        QCOMPARE(handed.last(), qMakePair(QStringLiteral("38001085718"), pensioner));
        QCOMPARE(editor->form().RTASource->currentData().toString(), source);
        if (!speciality.isEmpty())
            QCOMPARE(editor->form().RTASpecialityInput->currentData().toString(), speciality);
        QCOMPARE(editor->bill().patientHKCode(), QByteArray("01"));
        QCOMPARE(editor->form().HK->text(), QStringLiteral("01 Harju osakond"));
    }

    void detaineeClinic()
    {
        EditorSetup s;
        ModelFixture::codeTable(QStringLiteral("RTA"), 4,
                                {{"1", "source", "RA", "Ravikindlustus", "ALL"}, {"2", "source", "MK", "Mittekindlustatu", "ALL"},
                                 {"3", "speciality", "71700001", "Hambaravi", "ALL"},
                                 {"4", "speciality", "71700099", "Vanglaravi", "ALL"}});
        Data::Clinic prison;
        prison.setId(2);
        prison.setParameter(QStringLiteral("DetaineeTreatment"), true);
        prison.setParameter(QStringLiteral("DetaineeSpeciality"), QStringLiteral("71700099"));
        s.model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(Data::ClinicList({prison}))));
        s.setFirm("Company/HK", true);
        s.setFirm("Bills/HKInjuredPopup", true);
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        Data::Injured injured;
        injured.setStatus(QStringLiteral("Ei kehti"));
        injured.setSsid("38001085718");
        editor->setInjuredStatus(Data::Response(Data::XteeType, QVariant::fromValue(injured)));
        QCOMPARE(editor->form().labelInjured->text(),
                 QStringLiteral("Kinnipidamisasutuses osutatud teenuste raviarve mittekindlustatud isikule"));
        QCOMPARE(editor->form().RTASource->currentData().toString(), QStringLiteral("MK"));
        QCOMPARE(editor->form().RTASpecialityInput->currentData().toString(), QStringLiteral("71700099"));
        QVERIFY(!editor->form().labelInjured->styleSheet().contains(QLatin1String("red")));
        QVERIFY(s.notifier.boxes.isEmpty());
    }

    void insuredStatusFromTheStandIn()
    {
        EditorSetup s;
        // A demo patient with a valid code, loaded from the server.
        Data::Patient partial;
        partial.setCommonId(2);
        partial.setFetchType(Data::Patient::FetchType(1));
        auto editor = s.open(visit(partial), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        QVERIFY(LinkFixture::waitFor([&] { return !editor->injured().status().isEmpty(); }));
        QVERIFY(editor->form().labelInjured->text().startsWith(QStringLiteral("Kindlustatus: Kehtib        Vanaduspensionär: ")));
    }

    void notInsuredWarnsOnceWhenAsked()
    {
        EditorSetup s;
        s.setFirm("Company/HK", true);
        s.setFirm("Bills/HKInjuredPopup", true);
        // No personal code: the stand-in is not asked, and only the answers given here arrive.
        auto editor = s.open(visit(patientAged(40, "")), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        Data::Injured injured;
        injured.setStatus(QStringLiteral("Kehtib"));
        editor->setInjuredStatus(Data::Response(Data::XteeType, QVariant::fromValue(injured)));
        // No personal code in the answer: shown red, and the department is not taken.
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral(
                                   "Arve koostamine|Patsiendil puudub Tervisekassa kindlustatus või kindlustatuse päring ebaõnnestus!")});
        QVERIFY(editor->form().labelInjured->styleSheet().endsWith(QLatin1String(";color: red;")));
        QVERIFY(editor->bill().patientHKCode().isEmpty());
        s.notifier.boxes.clear();
        auto manual = s.open(visit(patientAged(40, "")), with(newBill(0, Data::Bill::HealthInsuranceFundPayor), "manualAdd", "true"),
                             true, true);
        manual->setInjuredStatus(Data::Response(Data::XteeType, QVariant::fromValue(injured)));
        QVERIFY(s.notifier.boxes.isEmpty());
    }

    // ---- profile, type and speciality ----

    void profileChoosesTheType_data()
    {
        QTest::addColumn<bool>("newRules");
        QTest::addColumn<bool>("offerFour");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("expected");
        QTest::newRow("type 1 becomes 4") << true << true << "1" << "4";
        QTest::newRow("without 4: 33") << true << false << "1" << "33";
        QTest::newRow("a type of A66 stays") << true << true << "10" << "10";
        QTest::newRow("older rules leave it") << false << true << "1" << "1";
    }

    void profileChoosesTheType()
    {
        QFETCH(bool, newRules);
        QFETCH(bool, offerFour);
        QFETCH(QString, from);
        QFETCH(QString, expected);
        EditorSetup s;
        // Age 30 leaves type 4 out of the offered types.
        auto editor = s.open(visit(patientAged(offerFour ? 16 : 30), 2, "A54"), newBill(0, Data::Bill::HealthInsuranceFundPayor),
                             true, newRules);
        Ui::billDialog &ui = editor->form();
        ui.type->setCurrentIndex(ui.type->findData(from));
        ui.profile->setCurrentIndex(ui.profile->findData(QStringLiteral("A66")));
        QCOMPARE(ui.type->currentData().toString(), expected);
        QCOMPARE(ui.profile->currentData().toString(), QStringLiteral("A66"));
        if (newRules)
            QCOMPARE(ui.RTASpecialityInput->currentData().toString(), QStringLiteral("71700001"));
    }

    void typeElevenChoosesOrthodontics_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("speciality");
        QTest::newRow("18") << 18 << "71700003";
        QTest::newRow("19") << 19 << "71700018";
    }

    void typeElevenChoosesOrthodontics()
    {
        QFETCH(int, age);
        QFETCH(QString, speciality);
        EditorSetup s;
        auto editor = s.open(visit(patientAged(age), 2, "A66"), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        Ui::billDialog &ui = editor->form();
        ui.profile->setCurrentIndex(ui.profile->findData(QStringLiteral("A66")));
        ui.type->setCurrentIndex(ui.type->findData(QStringLiteral("11")));
        QCOMPARE(ui.profile->currentData().toString(), QStringLiteral("A68"));
        QCOMPARE(ui.type->currentData().toString(), QStringLiteral("11"));
        QCOMPARE(ui.RTASpecialityInput->currentData().toString(), speciality);
    }

    void benefitLimitLocksTheFundPage()
    {
        EditorSetup s;
        BillHooks::BenefitLimits limits;
        BillHooks hooks;
        QPointer<QLineEdit> shown;
        hooks.benefitWidget = [&limits, &shown](QFrame *frame, const BillHooks::BenefitLimits &given) {
            limits = given;
            shown = new QLineEdit(QStringLiteral("150.00"), frame);
            shown->setReadOnly(true);
            shown->resize(80, 24);
            return BillHooks::BenefitPatient();
        };
        BillHooks::install(hooks);
        auto editor = s.open(visit(patientAged(40), 33, "A66"), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        QVERIFY(limits);
        // The benefit widget's read-only fields look like the form's own.
        QVERIFY(shown);
        const QImage field = shown->grab().toImage();
        QCOMPARE(field.pixelColor(field.width() - 4, field.height() / 2).name(), QStringLiteral("#dbdbdb"));
        QCOMPARE(editor->treatmentLimit(), -1.0);
        limits(0, -1, "X");
        QVERIFY(editor->form().profile->isEnabled());
        limits(150, 0, "R");
        QCOMPARE(editor->treatmentLimit(), 150.0);
        Ui::billDialog &ui = editor->form();
        QVERIFY(!ui.profile->isEnabled());
        QVERIFY(!ui.type->isEnabled());
        QVERIFY(!ui.addRow->isEnabled());
        QVERIFY(ui.billView->isColumnHidden(5));
        QVERIFY(ui.billView->isColumnHidden(9));
        QVERIFY(ui.diagOther->isHidden());
        QVERIFY(ui.diagAddl1->isHidden());
        QCOMPARE(ui.type->currentData().toString(), QStringLiteral("33"));
    }

    // ---- patient, payer, contract, guardians ----

    void guardiansFromTheStandIn()
    {
        EditorSetup s;
        Data::Patient child;
        child.setCommonId(33);
        child.setFetchType(Data::Patient::FetchType(1));
        auto editor = s.open(visit(child), newBill(1, Data::Bill::PatientPayor));
        QVERIFY(LinkFixture::waitFor([&] { return !editor->form().billGuardianBox->isHidden(); }));
        Ui::billDialog &ui = editor->form();
        QCOMPARE(ui.billGuardianSelect->count(), 2);
        QVERIFY(ui.billGuardianSelect->itemText(1).startsWith(QStringLiteral("Mari Tamm - ")));
        QCOMPARE(ui.billGuardianSelect->itemData(1).toUInt(), 1u);
        QVERIFY(!ui.billGuardianBox_2->isHidden());

        auto alone = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        s.link.socket->call(s.link.socket.get(), Data::Request(Data::PatientGuardianType), 5000);
        QTest::qWait(0);
        QVERIFY(alone->form().billGuardianBox->isHidden());
    }

    void contractMakesEveryRowFree()
    {
        EditorSetup s;
        Data::Patient mari;
        mari.setCommonId(1);
        mari.setFetchType(Data::Patient::FetchType(1));
        auto editor = s.open(visit(mari), newBill(1, Data::Bill::PatientPayor));
        Ui::billDialog &ui = editor->form();
        // One open contract besides the empty row; the cancelled one is not offered.
        QVERIFY(!ui.contractBox->isHidden());
        QCOMPARE(ui.contractCombo->count(), 2);
        BillsRowModel *rows = editor->patientRows();
        rows->appendRow(row("1001", 40, 2));
        rows->appendRow(row("1002", 15, 1, "5"));
        ui.patientDiscount->setText(QStringLiteral("10%"));
        ui.contractCombo->setCurrentIndex(1);
        QCOMPARE(rows->rows().at(0).multiplier2(), QByteArray("100%"));
        QCOMPARE(rows->rows().at(1).multiplier2(), QByteArray("100%"));
        QVERIFY(ui.patientDiscount->text().isEmpty());
        QCOMPARE(ui.billTotal_2->text().toDouble(), 0.0);

        // The empty row and a hand-made bill leave the rows.
        auto manual = s.open(visit(mari), with(newBill(1, Data::Bill::PatientPayor), "manualAdd", "true"));
        manual->patientRows()->appendRow(row("1001", 40, 2));
        manual->form().contractCombo->setCurrentIndex(1);
        QVERIFY(manual->patientRows()->rows().at(0).multiplier2().isEmpty());
    }

    void doctorSelection()
    {
        EditorSetup s(0x1);
        auto goods = s.open(visit(patientAged(40)), newBill(2, Data::Bill::PatientPayor));
        goods->setupDoctorSelection();
        QVERIFY(!goods->form().groupDoctorNew_3->isHidden());
        QVERIFY(goods->form().groupDoctor_3->isHidden());
        QCOMPARE(goods->form().selectDoctor_3->model()->index(goods->form().selectDoctor_3->currentIndex(), 0).data().toUInt(),
                 UserId);
        auto cash = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        cash->setupDoctorSelection();
        QCOMPARE(cash->form().selectDoctor_2->model()->index(cash->form().selectDoctor_2->currentIndex(), 0).data().toUInt(),
                 quint32(VisitDoctor));
        cash->disableWidgets({QStringLiteral("profile"), QStringLiteral("noSuchWidget"), QStringLiteral("urgent")});
        QVERIFY(!cash->form().profile->isEnabled());
        QVERIFY(!cash->form().urgent->isEnabled());
        cash->updateTabsForProfile();
        QVERIFY(!tabEnabled(*cash, cash->form().tab_bill));
        QVERIFY(!tabEnabled(*cash, cash->form().tab_products));
        // No company editor and no referral picker installed: their buttons cannot be pressed.
        QVERIFY(!cash->form().buttonAddCompany->isEnabled());
        QVERIFY(!cash->form().directiveButton->isEnabled());
        int picked = 0;
        BillHooks hooks;
        hooks.pickReferral = [&picked](QWidget *, const Data::Patient &) {
            ++picked;
            return std::optional<QString>(QStringLiteral("SK-123"));
        };
        hooks.editCompanies = [](QWidget *) {};
        BillHooks::install(hooks);
        QVERIFY(s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor))->form().buttonAddCompany->isEnabled());
        auto fund = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        fund->form().directiveButton->click();
        QCOMPARE(picked, 1);
        QCOMPARE(fund->form().directiveField->text(), QStringLiteral("SK-123"));
        cash->setMaxBillSum(250);
        QCOMPARE(cash->maxBillSum(), 250.0);
    }

    // ---- small rules ----

    void cardStatusCodes_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("code");
        QTest::newRow("90 00") << QByteArray::fromHex("9000") << 0;
        QTest::newRow("empty") << QByteArray() << 3;
        QTest::newRow("one byte") << QByteArray::fromHex("90") << 3;
        QTest::newRow("63 C1") << QByteArray::fromHex("63c1") << 1;
        QTest::newRow("63 C2") << QByteArray::fromHex("63c2") << 1;
        QTest::newRow("63 C3") << QByteArray::fromHex("63c3") << 1;
        QTest::newRow("63 C0") << QByteArray::fromHex("63c0") << 2;
        QTest::newRow("69 83") << QByteArray::fromHex("6983") << 2;
        QTest::newRow("6A 82") << QByteArray::fromHex("6a82") << 3;
        QTest::newRow("90 00 and more") << QByteArray::fromHex("900001") << 3;
    }

    void cardStatusCodes()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, code);
        QCOMPARE(cardStatusCode(status), code);
    }

    void rowDiscounts_data()
    {
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("creditValid");
        QTest::newRow("100%") << QByteArray("100%") << true << true;
        QTest::newRow("10 off each unit") << QByteArray("10") << true << true;
        QTest::newRow("none") << QByteArray() << true << true;
        QTest::newRow("150%") << QByteArray("150%") << false << true;
        QTest::newRow("11 off each unit") << QByteArray("11") << false << true;
        QTest::newRow("-10%") << QByteArray("-10%") << false << true;
        QTest::newRow("-3") << QByteArray("-3") << false << true;
    }

    void rowDiscounts()
    {
        QFETCH(QByteArray, discount);
        QFETCH(bool, valid);
        QFETCH(bool, creditValid);
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        const Data::BillRowList rows{row("1001", 10, 2, discount)};
        QCOMPARE(editor->rowDiscountsValid(rows), valid);
        auto credit = s.open(visit(patientAged(40)), with(newBill(1, Data::Bill::PatientPayor), "credit", "1"));
        QCOMPARE(credit->rowDiscountsValid(rows), creditValid);
    }

    void rowAmountRule()
    {
        // An amount comes off each unit; a unit below 0 pays nothing.
        QCOMPARE(row("1", 10, 3, "1").discountedTotal(), 27.0);
        QCOMPARE(row("1", 10, 3, "10%").discountedTotal(), 27.0);
        QCOMPARE(row("1", 10, 2, "12").unitAfterDiscount(), -2.0);
        QCOMPARE(row("1", 10, 2, "12").discountedTotal(), 0.0);
        QCOMPARE(row("1", -10, -1).discountedTotal(), 10.0);
        // A discount code's row is priced below zero on purpose.
        QCOMPARE(row("D", -8, 1).discountedTotal(), -8.0);
        QCOMPARE(row("1", 10, 1, "2,5").payableUnit(), 7.5);
    }

    void hasDiscountIgnoresHiddenFields()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        QVERIFY(!editor->hasDiscount());
        editor->form().patientDiscount->setText(QStringLiteral("5"));
        QVERIFY(editor->hasDiscount());
        editor->form().patientDiscount->hide();
        QVERIFY(!editor->hasDiscount());
        editor->goodsRows()->appendRow(row("G1", 5, 1, "1"));
        QVERIFY(editor->hasDiscount());
    }

    void commentPresetsAndFreeText()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        QCOMPARE(ui.editBillCommentCombo3->count(), 3);
        QCOMPARE(ui.editBillCommentCombo3->itemText(0), QString());
        QVERIFY(ui.editBillComment3->isHidden());
        ui.editBillCommentCombo3->setCurrentIndex(2);
        QVERIFY(!ui.editBillComment3->isHidden());
        QCOMPARE(ui.editBillCommentCombo3->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        ui.editBillComment3->setText(QStringLiteral("  tekst  "));
        editor->storeComment(ui.editBillCommentCombo3, ui.editBillComment3);
        QCOMPARE(editor->bill().parameter(QStringLiteral("bComm")), QStringLiteral("tekst"));
        ui.editBillCommentCombo3->setCurrentIndex(1);
        QVERIFY(ui.editBillComment3->isHidden());
        QCOMPARE(ui.editBillCommentCombo3->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        const QAbstractItemModel *coefficients = BillDialog::coefficientModel(editor.get());
        QCOMPARE(coefficients->index(1, 0).data().toString(), QStringLiteral("0.4"));
        QCOMPARE(coefficients->index(1, 0).data(Qt::UserRole).toDouble(), 0.4);
    }

    // ---- looks ----

    void choiceListsBuildTheirPopupWhenOpened()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        editor->resize(900, 900);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QComboBox *reason = editor->form().editBillCommentCombo2;
        const auto hasPopup = [](QComboBox *box) {
            for (QObject *child : box->children()) {
                if (child->inherits("QComboBoxPrivateContainer"))
                    return true;
            }
            return false;
        };
        QVERIFY(!hasPopup(reason));
        QVERIFY(reason->count() > 1);
        reason->showPopup();
        QVERIFY(hasPopup(reason));
        QAbstractItemView *list = reason->view();
        QVERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), reason->count());
        // The pop-up takes the delegate of the style the box has now, under the window's style sheet.
        QStyleOptionComboBox option;
        option.initFrom(reason);
        const bool menuLike = reason->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, reason);
        QCOMPARE(QByteArray(list->itemDelegate()->metaObject()->className()),
                 menuLike ? QByteArray("QComboMenuDelegate") : QByteArray("QComboBoxDelegate"));
        const QRect first = list->visualRect(list->model()->index(1, 0));
        QVERIFY(first.height() > 0);
        reason->hidePopup();
    }

    void readOnlyFieldsAreGrey()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        editor->resize(900, 900);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        const QImage field = editor->form().patientFirst_2->grab().toImage();
        QCOMPARE(field.pixelColor(field.width() - 4, field.height() / 2).name(), QStringLiteral("#dbdbdb"));
        // An editable field stays white; the read-only date field keeps its own look.
        QLineEdit *discount = editor->form().patientDiscount;
        QCOMPARE(discount->grab().toImage().pixelColor(discount->width() - 4, discount->height() / 2).name(),
                 QStringLiteral("#ffffff"));
        QVERIFY(editor->form().payDate->isReadOnly());
        const QImage date = editor->form().payDate->grab().toImage();
        QCOMPARE(date.pixelColor(date.width() / 3, date.height() / 2).name(), QStringLiteral("#ffffff"));
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOT"))
            editor->grab().save(qEnvironmentVariable("ZUVELO_SHOT"));
        // A stored bill's change log stands on white.
        auto stored = s.open(Data::Appoint(), storedBill(40, 1, Data::Bill::PatientPayor), false);
        stored->resize(900, 900);
        stored->show();
        QVERIFY(QTest::qWaitForWindowExposed(stored.get()));
        const QImage frame = stored->form().frameChanges_2->grab().toImage();
        QCOMPARE(frame.pixelColor(frame.width() - 3, frame.height() / 2).name(), QStringLiteral("#ffffff"));
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOT"))
            stored->grab().save(qEnvironmentVariable("ZUVELO_SHOT") + QStringLiteral(".stored.png"));
        // The Fund page of the newer rules, with a demo patient of the stand-in.
        Data::Patient demo;
        demo.setCommonId(2);
        demo.setFetchType(Data::Patient::FetchType(1));
        auto fund = s.open(visit(demo, 2, "A66"), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        fund->resize(900, 1000);
        fund->show();
        QVERIFY(QTest::qWaitForWindowExposed(fund.get()));
        QVERIFY(LinkFixture::waitFor([&] { return !fund->injured().status().isEmpty(); }));
        const QImage notice = fund->form().labelInjured->grab().toImage();
        QCOMPARE(notice.pixelColor(notice.width() / 2, 3).name(), QStringLiteral("#ffffff"));
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOT"))
            fund->grab().save(qEnvironmentVariable("ZUVELO_SHOT") + QStringLiteral(".fund.png"));
    }
};

QTEST_MAIN(TestBillDialog)
#include "tst_billdialog.moc"
