// The manager's bills for contract clients against the stand-in in January: the list's rules,
// the run's bills through the hidden bill editor, the e-mails, the instalments' links (push 48),
// a second run that bills nothing and the run's refusals.

#include "client/src/bills/billhooks.h"
#include "client/src/bills/billmessage.h"
#include "client/src/bills/contractsmodels.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/cache/createtables.h"
#include "client/src/kit/questions.h"
#include "client/src/manager/managerdialog.h"
#include "data/records/bill.h"
#include "data/records/clinic.h"
#include "data/records/contract.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/billeditor.h"
#include "devserver/codetables.h"
#include "devserver/bills.h"
#include "devserver/contractdemo.h"
#include "devserver/contracts.h"
#include "devserver/messages.h"
#include "devserver/patients.h"
#include "tests/cache/modelfixture.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

const QDateTime JanuaryNow(QDate(2027, 1, 10), QTime(10, 0));

// Holds one signed-in manager with what a run needs. The hooks, the e-mail question and the
// editor's patient time-out it sets belong to the whole program, so two of these must not live at
// the same time.
struct ContractRun
{
    ReportsFixture fixture;
    RecordingNotifier notifier;
    QList<BillMail> mails;
    bool ready = false;

    // An empty code is left unset, not stored as an empty value. By default the clinic has no code
    // of its own and the firm's 7001 is used; an empty firmCode as well leaves the run without a
    // service code.
    explicit ContractRun(const QString &clinicCode = QString(), const QString &firmCode = QStringLiteral("7001"))
    {
        ready = fixture.signIn(QStringLiteral("mari"), Data::User::ManagerLevel, [](DevServer &server, Store &store) {
            server.setClock([] { return JanuaryNow; });
            installPatients(server);
            seedDemoPatients(store);
            installBillEditorData(server);
            installBills(server);
            installCodeTables(server);
            addContractBillingDemo(server);
        });
        // The client must hold the same day as the server, or the two would disagree on which
        // instalments are due this month.
        fixture.host.serverTime = JanuaryNow;
        if (!firmCode.isEmpty())
            fixture.host.set("Bills/caseCode", firmCode);
        Data::Clinic clinic;
        clinic.setId(2);
        clinic.setName(QStringLiteral("Kesklinna kliinik"));
        if (!clinicCode.isEmpty())
            clinic.setParameter(QStringLiteral("CaseCode"), clinicCode);
        {
            // Held for the assignment alone: the calls that follow may ask the host themselves,
            // and a QMutex is not recursive by default.
            QMutexLocker lock(&fixture.host.mutex);
            fixture.host.currentClinic = clinic;
        }
        fixture.model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(Data::ClinicList({clinic}))));
        Data::User doctor;
        doctor.setId(2);
        doctor.setFirstName(QStringLiteral("Tiina"));
        doctor.setLastName(QStringLiteral("Arst"));
        doctor.setLevel(Data::User::DoctorLevel);
        // The doctor and the manager both belong to clinic 2, the current clinic set above.
        doctor.setClinics({2});
        Data::User me;
        me.setId(4);
        me.setFirstName(QStringLiteral("Mari"));
        me.setLastName(QStringLiteral("Juhataja"));
        me.setLevel(Data::User::ManagerLevel);
        me.setClinics({2});
        fixture.model->applyAnswer(Data::Response(Data::UserListType, QVariant::fromValue(Data::UserList({doctor, me}))));
        // The number counts the values behind the key: appTypes has 2, so the key 1 carries
        // "Esmane" and "30".
        ModelFixture::codeTable(QStringLiteral("appTypes"), 2, {{"1", "Esmane", "30"}, {"2", "Korduv", "20"}});
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A66", "Hambaravi"}});
        ModelFixture::codeTable(QStringLiteral("billDiscounts"), 3, {{"1", "1", "Pensionär", "10"}});
        ModelFixture::codeTable(QStringLiteral("billComments"), 1, {{"1", "Tasuda 14 päeva jooksul"}});
        ModelFixture::codeTable(QStringLiteral("billEndReason"), 1, {{"1", "Ravi lõpetatud"}});
        ModelFixture::codeTable(QStringLiteral("referredTypes"), 1, {{"1", "Konsultatsioon"}});
        ModelFixture::codeTable(QStringLiteral("visitTypes"), 1, {{"1", "Visiit"}});
        // The service codes' names come from the price list.
        FakeCacheHost cacheHost;
        CreateTables tables(&cacheHost);
        Data::Request prices(Data::PriceListType);
        const Data::Response priceAnswer = fixture.socket->wait(prices, 5000);
        // A test sees only that ready is false, so the status and the type of the answer are
        // logged here to tell a price list failure from a failed sign-in.
        if (priceAnswer.status() != Data::StatusSuccess || !tables.createPriceList(priceAnswer)) {
            qWarning() << "price list" << priceAnswer.status() << priceAnswer.data().typeName();
            ready = false;
        }
        // The e-mail question answers with a template's id, and run() picks 1, so the templates
        // must be in their table before a run.
        CreateTables::createMessageTemplatesTable(
            Data::Response(Data::MessageTemplateListType, QVariant::fromValue(demoMessageTemplates())));
        BillHooks hooks;
        hooks.printBill = [](QWidget *, const Data::Bill &, int) {};
        // Fixed bytes in place of a real PDF let a test compare the attachment exactly.
        hooks.billPdf = [](const Data::Bill &) { return QByteArray("%PDF-arve"); };
        // The hook keeps this object's address, so it must be taken out before the object goes,
        // and a ContractRun must not be copied or moved.
        hooks.emailBill = [this](QWidget *, const BillMail &mail, const BillHooks::EinvoicePrepared &) { mails << mail; };
        BillHooks::install(hooks);
        // The editor gives up on a patient after five seconds here; the destructor sets thirty
        // again.
        BillDialog::setPatientWaitTimeout(5000);
    }
    // Puts back what the constructor and the tests set for the whole program. The mail question is
    // cleared here, so a test can leave its own in place even when a check fails and returns
    // early.
    ~ContractRun()
    {
        ManagerDialog::setMailQuestion(nullptr);
        BillHooks::install(BillHooks());
        BillDialog::setPatientWaitTimeout(30000);
    }

    // Reads the server's own book, not what the client believes it saved. Only bills with a
    // contractId count: the bill 777 that run() puts into the book by hand has none and is left
    // out.
    QList<Data::Bill> contractBills()
    {
        QList<Data::Bill> found;
        fixture.server->run([&found](DevServer &server, Store &) {
            for (const Data::Bill &bill : BillBook::of(server)->bills()) {
                if (!bill.parameters().value(QStringLiteral("contractId")).isEmpty())
                    found << bill;
            }
        });
        return found;
    }

    // The texts in the order they were shown, without those that begin with "Dokumendi". A test
    // that needs a title or a position must look in notifier.boxes, where these are still counted.
    QStringList warnings() const
    {
        QStringList texts;
        for (const RecordingNotifier::Box &box : notifier.boxes) {
            if (!box.text.startsWith(QLatin1String("Dokumendi")))
                texts << box.text;
        }
        return texts;
    }
};

// Walks two JSON values together and names the first field that differs.
void compareFields(const QString &path, const QJsonValue &actual, const QJsonValue &expected)
{
    if (actual.isObject() && expected.isObject()) {
        const QJsonObject a = actual.toObject();
        const QJsonObject e = expected.toObject();
        // The keys of both sides are joined, so a field that one side lacks is compared as
        // undefined and reported, whichever side it is missing from. The path grows on the way
        // down: the key k of the second bill reads "bill 1.k".
        QStringList keys = a.keys() + e.keys();
        keys.removeDuplicates();
        for (const QString &key : qAsConst(keys))
            compareFields(path + QLatin1Char('.') + key, a.value(key), e.value(key));
        return;
    }
    if (actual.isArray() && expected.isArray()) {
        const QJsonArray a = actual.toArray();
        const QJsonArray e = expected.toArray();
        // A failed check leaves only this call: the items of arrays of unequal length are not
        // compared, but the caller goes on to its next field, so one run can name several
        // differences.
        QVERIFY2(a.size() == e.size(), qPrintable(path + QStringLiteral(": %1 items, expected %2").arg(a.size()).arg(e.size())));
        for (int i = 0; i < a.size(); ++i)
            compareFields(path + QStringLiteral("[%1]").arg(i), a.at(i), e.at(i));
        return;
    }
    // A JSON document holds an array or an object at its top, so the single value is wrapped to be
    // printed: 5 appears as [5].
    QVERIFY2(actual == expected, qPrintable(path + QStringLiteral(": ") + QString::fromUtf8(QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact))
                                             + QStringLiteral(", expected ") + QString::fromUtf8(QJsonDocument(QJsonArray{expected}).toJson(QJsonDocument::Compact))));
}

// What a January run stored for its five due instalments, as the editor composed them.
QJsonArray contractRunBills()
{
    // A file that cannot be opened or parsed gives an empty array, which the test that reads it
    // rejects before it compares anything.
    QFile file(QStringLiteral(ZUVELO_MANAGER_TEST_DATA "/contractrunbills.json"));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).array();
}

// A row without a value gives an empty text and is not skipped, so the positions match the model's
// rows and empty cells can be counted.
QStringList column(QAbstractItemModel *model, int c)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, c).data().toString();
    return texts;
}

} // namespace

class TestManagerContracts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // 2020's instalments and "PA" contracts stay out; sixty instalments fill the list to 51 and
    // the group says so.
    void list()
    {
        ContractRun run;
        QVERIFY(run.ready);
        ManagerDialog window;
        // The slot is called directly in place of a click. The list is complete when it returns,
        // so the rows are checked without waiting.
        window.on_btnContractsAdd_clicked();
        QAbstractItemModel *model = window.findChild<QTreeView *>(QStringLiteral("viewContracts"))->model();
        QCOMPARE(model->rowCount(), 51);
        const QStringList numbers = column(model, 0);
        for (const QString &number : numbers)
            QVERIFY2(!number.startsWith(QLatin1String("PA")), qPrintable(number));
        QVERIFY(numbers.contains(QStringLiteral("L5")));
        QVERIFY(numbers.contains(QStringLiteral("L6")));
        QVERIFY(!numbers.contains(QStringLiteral("L8")));
        // Column 3 is the day the instalment is due.
        for (int row = 0; row < model->rowCount(); ++row)
            QVERIFY(model->index(row, 3).data().toDate().year() >= 2021);
        QLabel *notice = window.findChild<QLabel *>(QStringLiteral("contractsNotice"));
        // The notice has to show here because the list stands at its limit and more instalments
        // are left out.
        QVERIFY(!notice->isHidden());
        QCOMPARE(notice->text(), QStringLiteral("Nimekirjas on 51 esimest osamakset; ülejäänud tulevad järgmisel koostamisel."));
    }

    // One bill per due instalment, the e-mail only where the contract allows it, each instalment
    // linked to its bill; an instalment billed meanwhile elsewhere is skipped; a second run makes
    // nothing.
    void run()
    {
        ContractRun run;
        QVERIFY(run.ready);
        // The two values are whether to send e-mails and the id of the template.
        ManagerDialog::setMailQuestion([] { return ManagerDialog::MailChoice{true, 1}; });
        ManagerDialog window;
        window.on_btnContractsAdd_clicked();
        // Patient 1's December instalment is billed elsewhere after the list was made.
        Data::Contract first = window.contractsModel()->index(0, 0).data(Qt::UserRole).value<Data::Contract>();
        QCOMPARE(first.patientId(), 1);
        // A row carries its contract with just the one instalment it stands for, so one contract
        // with several instalments fills several rows.
        Data::BillPartList parts = window.contractsModel()->index(1, 0).data(Qt::UserRole).value<Data::Contract>().pList();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first().payDate().month(), 12);
        // The bill is put straight into the server's book, and the window that has already made
        // its list hears nothing of it.
        run.fixture.server->run([](DevServer &server, Store &) {
            Data::Bill elsewhere;
            elsewhere.setBillId(777);
            elsewhere.setBillNo("777");
            BillBook::of(server)->put(elsewhere);
        });
        parts.first().setBillId(777);
        // Sent over the same connection as the run's requests, so it goes out ahead of them. The
        // window's list still shows the instalment as unbilled, which makes the run find out for
        // itself.
        run.fixture.socket->write(Data::Response(Data::BillPartListType, QVariant::fromValue(parts)).toVariant());

        // The slot returns when the whole run is over, so the bills, the e-mails and the button
        // can be checked at once.
        window.on_btnContractsApprove_clicked();
        QVERIFY(!window.contractRunActive());
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("btnContractsApprove"))->isEnabled());
        const QList<Data::Bill> bills = run.contractBills();
        // Patient 1's January instalment, the two clients due on 20 January and the sixtieth
        // instalment of the long contract, behind fifty-nine billed ones.
        QCOMPARE(bills.size(), 4);
        QVERIFY2(run.warnings().isEmpty(), qPrintable(run.warnings().join('\n')));

        // Patient 5 is the client whose contract allows no e-mail.
        Data::Bill quiet;
        for (const Data::Bill &bill : bills) {
            QVERIFY(!bill.billNo().isEmpty());
            if (bill.patient().id() == 5)
                quiet = bill;
        }
        // A bill that was not found would still have the id 0.
        QVERIFY(quiet.billId() != 0);
        // An instalment due on 20 January gives a bill started and closed on the 1st, payable on
        // the 20th, with its row dated the 31st. The day of the run, 10 January, is in none of
        // them.
        QCOMPARE(quiet.billStarted(), QDate(2027, 1, 1));
        QCOMPARE(quiet.billClosed(), QDate(2027, 1, 1));
        QCOMPARE(quiet.payDate(), QDate(2027, 1, 20));
        QCOMPARE(int(quiet.payor()), 1);
        QCOMPARE(quiet.parameters().value(QStringLiteral("manualAdd")), QStringLiteral("true"));
        QVERIFY(!quiet.parameters().value(QStringLiteral("contractId")).isEmpty());
        QCOMPARE(quiet.rows().size(), 1);
        QCOMPARE(quiet.rows().first().visitDate(), QDate(2027, 1, 31));
        // The clinic has no code in this test, so the firm's is used.
        QCOMPARE(quiet.rows().first().serviceCode(), QByteArray("7001"));

        // "noEmail": no mail; the mailed client gets the bill's PDF.
        QStringList addresses;
        for (const BillMail &mail : run.mails) {
            addresses << QString::fromUtf8(mail.message.sendTo());
            QCOMPARE(mail.message.templateId(), 1u);
            QVERIFY(mail.hidden);
            QCOMPARE(mail.message.attachments().size(), 1);
            QCOMPARE(mail.message.attachments().first().data(), QByteArray("%PDF-arve"));
            // The file name joins the bill's prefix and number, the same text the list shows in
            // column 5.
            QCOMPARE(mail.message.attachments().first().name(),
                     QStringLiteral("arve_%1.pdf").arg(QString::fromLatin1(mail.bill.billPrefix() + mail.bill.billNo())));
        }
        QVERIFY(!addresses.contains(QStringLiteral("klient5@example.ee")));
        // Exactly one: a client must not get the same bill twice.
        QCOMPARE(addresses.count(QStringLiteral("klient6@example.ee")), 1);

        // Each bill is on its instalment as the re-read list shows it.
        const QList<Data::Request> pushes = run.fixture.server->requests(-1);
        Q_UNUSED(pushes);
        QAbstractItemModel *model = window.contractsModel();
        for (const Data::Bill &bill : bills) {
            bool shown = false;
            for (int row = 0; row < model->rowCount(); ++row) {
                const Data::Contract entry = model->index(row, 0).data(Qt::UserRole).value<Data::Contract>();
                // value(0) gives an empty instalment for a contract without one; its bill id is 0
                // and matches no stored bill.
                if (entry.pList().value(0).billId() == bill.billId()) {
                    shown = true;
                    QCOMPARE(model->index(row, 5).data().toString(), QString::fromLatin1(bill.billPrefix() + bill.billNo()));
                }
            }
            QVERIFY2(shown, qPrintable(QString::number(bill.billId())));
        }

        // The same window approves again. Its list now shows the instalments with their bills, so
        // nothing is left to do and the count stays at 4.
        window.on_btnContractsApprove_clicked();
        QCOMPARE(run.contractBills().size(), 4);
        QVERIFY(run.warnings().isEmpty());
    }

    // Fifty-nine billed instalments of one contract would fill the list: the instalments still to
    // bill come first all the same, that contract's sixtieth and a new contract's first, due this
    // month, and the run bills them.
    void instalmentsToBillAreListedBeforeBilledOnes()
    {
        ContractRun run;
        QVERIFY(run.ready);
        // The server gives the contract its id, which the test needs for the number in the list
        // and for the bill's contractId.
        quint32 fresh = 0;
        run.fixture.server->run([&fresh](DevServer &server, Store &) {
            Data::Contract contract;
            contract.setPatientId(12);
            contract.setDoctorId(2);
            contract.setClinicId(2);
            contract.setAmount(75);
            contract.setContractDate(QDate(2027, 1, 5));
            contract.setBCPref(QStringLiteral("L"));
            contract.setCreatedBy(2);
            Data::BillPart part;
            // Due after the day of the run, the 10th, but within the same month, so it belongs to
            // this run.
            part.setPayDate(QDate(2027, 1, 25));
            part.setPayAmount(75);
            contract.setPList(Data::BillPartList{part});
            fresh = addStoredContract(server, contract);
        });
        ManagerDialog::setMailQuestion([] { return ManagerDialog::MailChoice{false, 0}; });
        ManagerDialog window;
        window.on_btnContractsAdd_clicked();
        QAbstractItemModel *model = window.contractsModel();
        QCOMPARE(model->rowCount(), ContractsManagerModel::MaxRows);
        // The row of a patient's instalment due on the day; -1 when it is not listed.
        const auto rowOf = [model](int patientId, const QDate &due) {
            // Patient and day are both needed: patient 1 has two open instalments, and patient 9's
            // contract has sixty.
            for (int row = 0; row < model->rowCount(); ++row) {
                const Data::Contract entry = model->index(row, 0).data(Qt::UserRole).value<Data::Contract>();
                if (entry.patientId() == patientId && entry.pList().value(0).payDate() == due)
                    return row;
            }
            return -1;
        };
        QVERIFY(rowOf(9, QDate(2027, 1, 20)) >= 0);
        QVERIFY(rowOf(12, QDate(2027, 1, 25)) >= 0);
        // A contract's number is its prefix followed by its id: L and 70 would give L70.
        QCOMPARE(model->index(rowOf(12, QDate(2027, 1, 25)), 0).data().toString(), QStringLiteral("L%1").arg(fresh));
        // Patient 1's December and January, the two clients of 20 January, the two above.
        QCOMPARE(column(model, 5).count(QString()), 6);

        window.on_btnContractsApprove_clicked();
        QVERIFY2(run.warnings().isEmpty(), qPrintable(run.warnings().join('\n')));
        // One bill is kept per patient, a later one replacing an earlier. That is enough for 9 and
        // 12, which have one each, but not for patient 1, who has two.
        QHash<int, Data::Bill> billed;
        for (const Data::Bill &bill : run.contractBills())
            billed.insert(bill.patient().id(), bill);
        QCOMPARE(billed.value(9).payDate(), QDate(2027, 1, 20));
        QCOMPARE(billed.value(12).payDate(), QDate(2027, 1, 25));
        // The row's price is the instalment's amount.
        QCOMPARE(billed.value(12).rows().value(0).price(), 75.0);
        QCOMPARE(billed.value(12).parameters().value(QStringLiteral("contractId")), QString::number(fresh));
        // The list read again after the run shows each bill on its instalment.
        QCOMPARE(model->index(rowOf(9, QDate(2027, 1, 20)), 5).data().toString(),
                 QString::fromLatin1(billed.value(9).billPrefix() + billed.value(9).billNo()));
        QCOMPARE(model->index(rowOf(12, QDate(2027, 1, 25)), 5).data().toString(),
                 QString::fromLatin1(billed.value(12).billPrefix() + billed.value(12).billNo()));
    }

    // A run's stored bills, field by field, as the editor composed them before its reopening was
    // made cheaper: the same code tables, lists and rules give the same bills.
    void runStoresTheSameBills()
    {
        ContractRun run;
        QVERIFY(run.ready);
        ManagerDialog::setMailQuestion([] { return ManagerDialog::MailChoice{false, 0}; });
        ManagerDialog window;
        window.on_btnContractsAdd_clicked();
        window.on_btnContractsApprove_clicked();
        QList<Data::Bill> bills = run.contractBills();
        // The order must not depend on how the book keeps its bills. The file's bills are compared
        // by position, so they have to stand in the order of their ids too.
        std::sort(bills.begin(), bills.end(), [](const Data::Bill &a, const Data::Bill &b) { return a.billId() < b.billId(); });
        QJsonArray stored;
        for (const Data::Bill &bill : qAsConst(bills))
            stored.append(bill.toJson(0));
        // The file holds dates, so the comparison works only with the clock fixed at 10 January
        // 2027.
        const QJsonArray expected = contractRunBills();
        QVERIFY(!expected.isEmpty());
        // With this variable set, the test prints the stored bills as a JSON array, the form
        // contractRunBills() reads, so the expected file can be renewed after an intended change.
        if (qEnvironmentVariableIsSet("ZUVELO_PRINT_BILLS"))
            qInfo().noquote() << QJsonDocument(stored).toJson(QJsonDocument::Indented);
        // Checked before the loop, which reads both arrays at the same positions.
        QCOMPARE(stored.size(), expected.size());
        for (int i = 0; i < stored.size(); ++i)
            compareFields(QStringLiteral("bill %1").arg(i), stored.at(i), expected.at(i));
    }

    // An instalment whose patient does not load gets no bill and is named with the reason; the
    // others are billed.
    void anInstalmentLeftUnbilledIsNamed()
    {
        ContractRun run;
        QVERIFY(run.ready);
        run.fixture.server->run([](DevServer &server, Store &) {
            // A type may have one handler. takeOver hands out the present one and frees its place,
            // and the new handler passes on to it what it does not answer itself.
            const DevServer::Handler patients = server.takeOver(Data::PatientDataType);
            DevServer *self = &server;
            server.setHandler(Data::PatientDataType, [patients, self](ServerSession *session, const Data::Request &request) {
                // Refusing one patient alone shows that the run goes on past a failure.
                if (request.parameter(QStringLiteral("id")).toUInt() == 5)
                    return self->answer(session, refusal(request, QStringLiteral("Patsienti ei leitud")));
                patients(session, request);
            });
        });
        ManagerDialog::setMailQuestion([] { return ManagerDialog::MailChoice{false, 0}; });
        ManagerDialog window;
        window.on_btnContractsAdd_clicked();
        quint32 missing = 0;
        // The contract's id is read from the list before the run, to build the text the warning
        // must have.
        for (int row = 0; row < window.contractsModel()->rowCount(); ++row) {
            const Data::Contract entry = window.contractsModel()->index(row, 0).data(Qt::UserRole).value<Data::Contract>();
            if (entry.patientId() == 5)
                missing = entry.contractId();
        }
        QVERIFY(missing != 0);
        window.on_btnContractsApprove_clicked();
        // The whole list of warnings is compared, so a second box, or another instalment in the
        // same box, fails the test.
        QCOMPARE(run.warnings(),
                 QStringList{QStringLiteral("Osamakse jäi arveta: L%1 20.01.2027 (patsiendi andmeid ei saadud)").arg(missing)});
        QSet<int> billed;
        for (const Data::Bill &bill : run.contractBills())
            billed << bill.patient().id();
        QVERIFY(!billed.contains(5));
        QVERIFY(billed.contains(6));
        QVERIFY(billed.contains(1));
    }

    // A bill the server refuses is told as the editor tells a refused save, and its instalment
    // is named with the others left unbilled in the list's order, although its answer comes
    // after a later instalment was left; the other bills are stored.
    void refusedBillIsNamedInTheRunsOrder()
    {
        ContractRun run;
        QVERIFY(run.ready);
        run.fixture.server->run([](DevServer &server, Store &) {
            // The two clients fail at different moments: patient 6 while the data is loaded,
            // before there is a bill, and patient 5 when the finished bill is saved.
            const DevServer::Handler patients = server.takeOver(Data::PatientDataType);
            const DevServer::Handler bills = server.takeOver(Data::BillType);
            DevServer *self = &server;
            server.setHandler(Data::PatientDataType, [patients, self](ServerSession *session, const Data::Request &request) {
                if (request.parameter(QStringLiteral("id")).toUInt() == 6)
                    return self->answer(session, refusal(request, QStringLiteral("Patsienti ei leitud")));
                patients(session, request);
            });
            server.setHandler(Data::BillType, [bills, self](ServerSession *session, const Data::Request &request) {
                const Data::Bill bill = request.parameter(QStringLiteral("data")).value<Data::Bill>();
                // Only adding is refused; other requests for bills still reach the first handler.
                if (request.action() == Data::AddAction && bill.patientId() == 5)
                    return self->answer(session, refusal(request, QStringLiteral("Vigane arve")));
                bills(session, request);
            });
        });
        ManagerDialog::setMailQuestion([] { return ManagerDialog::MailChoice{false, 0}; });
        ManagerDialog window;
        window.on_btnContractsAdd_clicked();
        // Collected row by row, so the expected text follows the list whichever of the two clients
        // stands first in it.
        QStringList named;
        for (int row = 0; row < window.contractsModel()->rowCount(); ++row) {
            const Data::Contract entry = window.contractsModel()->index(row, 0).data(Qt::UserRole).value<Data::Contract>();
            if (entry.patientId() == 5)
                named << QStringLiteral("L%1 20.01.2027 (arvet ei salvestatud)").arg(entry.contractId());
            else if (entry.patientId() == 6)
                named << QStringLiteral("L%1 20.01.2027 (patsiendi andmeid ei saadud)").arg(entry.contractId());
        }
        QCOMPARE(named.size(), 2);
        window.on_btnContractsApprove_clicked();
        QCOMPARE(run.warnings(), (QStringList{QStringLiteral("Arve salvestamine ebaõnnestus!\nVigane arve"),
                                              QStringLiteral("Osamakse jäi arveta: %1").arg(named.join(QStringLiteral("; ")))}));
        // The editor's own box comes just before the summary that ends the run, so it is the last
        // but one.
        const RecordingNotifier::Box refused = run.notifier.boxes.at(run.notifier.boxes.size() - 2);
        QCOMPARE(refused.title, QStringLiteral("Müügiarve salvestamine"));
        QSet<int> billed;
        for (const Data::Bill &bill : run.contractBills())
            billed << bill.patient().id();
        // A set, so patient 1's two bills count once.
        QCOMPARE(billed, (QSet<int>{1, 9}));
    }

    // A bill of the run whose answer never came is resolved by its request: the user agrees, it
    // goes out again under its first request id, and the server, which stored it, answers from
    // its first answer. So it is stored once and linked to its instalment like the others (a next
    // run does not bill it again), and nothing is left unbilled. Other bills whose wait the lost
    // one's ended take the same road, each stored once. Not sent again, its instalment is named
    // with the outcome not known, never as billed nor as not stored.
    void billWithALostAnswerIsSentAgainUnderItsRequest_data()
    {
        QTest::addColumn<bool>("agrees");
        QTest::newRow("sent again") << true;
        QTest::newRow("not sent again") << false;
    }

    void billWithALostAnswerIsSentAgainUnderItsRequest()
    {
        QFETCH(bool, agrees);
        ContractRun run;
        QVERIFY(run.ready);
        // The server's handler writes these while the test reads them, hence the atomic counters.
        // The handler holds a share of them, so they last as long as it does.
        struct Counts
        {
            // How many answers were held back.
            QAtomicInt kept;
            // How often the handler really worked on patient 5's new bill. A repeat that the
            // server answers from its first answer does not get this far.
            QAtomicInt applied;
        };
        auto counts = std::make_shared<Counts>();
        run.fixture.server->run([counts](DevServer &server, Store &) {
            const DevServer::Handler bills = server.takeOver(Data::BillType);
            DevServer *self = &server;
            server.setHandler(Data::BillType, [bills, self, counts](ServerSession *session, const Data::Request &request) {
                const Data::Bill bill = request.parameter(QStringLiteral("data")).value<Data::Bill>();
                if (request.action() == Data::AddAction && bill.patientId() == 5) {
                    // The old value comes back, so it is 0 for the first attempt alone. An answer
                    // to any later attempt goes through.
                    if (counts->applied.fetchAndAddOrdered(1) == 0) {
                        // Must come before the call of the first handler below, whose answer is
                        // the one to be held back.
                        self->keepNextAnswer(Data::BillType);
                        counts->kept.ref();
                    }
                }
                bills(session, request);
            }, server.accessOf(Data::BillType));
        });
        // Once the lost answer's save is in, the waits for bills end as their time-outs would.
        bool expired = false;
        QTimer expire;
        // The run waits inside its slot with events still handled, so the timer fires while the
        // slot has not returned.
        expire.setInterval(5);
        QObject::connect(&expire, &QTimer::timeout, [&] {
            // Waits are ended once only, or the second attempt would be cut off as well. An empty
            // result means nothing was waiting yet, and the next tick tries again.
            if (!expired && counts->kept.loadAcquire() > 0 && !run.fixture.socket->expireWaiting(Data::BillType).isEmpty())
                expired = true;
        });
        expire.start();
        QStringList asked;
        Questions::setAsk([&asked, agrees](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                           QMessageBox::StandardButton) {
            // Several questions may come, as the other bills waiting at that moment lose their
            // answers too; they must all have the same text.
            asked << text;
            return agrees ? QMessageBox::Yes : QMessageBox::No;
        });
        ManagerDialog::setMailQuestion([] { return ManagerDialog::MailChoice{false, 0}; });
        ManagerDialog window;
        window.on_btnContractsAdd_clicked();
        window.on_btnContractsApprove_clicked();
        Questions::setAsk({});
        // Without this the test could pass with no answer lost.
        QVERIFY(expired);
        QVERIFY(!asked.isEmpty());
        for (const QString &text : qAsConst(asked))
            QCOMPARE(text, QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n"
                                          "Kas saadan muudatuse uuesti? Kui server selle juba salvestas, ei salvesta ta "
                                          "seda teist korda."));
        // The lost bill's instalment.
        QString lostPart;
        // The outcome text is the one for a save without an answer, unlike "arvet ei salvestatud"
        // for a refused one.
        for (int row = 0; row < window.contractsModel()->rowCount(); ++row) {
            const Data::Contract entry = window.contractsModel()->index(row, 0).data(Qt::UserRole).value<Data::Contract>();
            if (entry.patientId() == 5)
                lostPart = QStringLiteral("L%1 20.01.2027 (pole teada, kas arve salvestati)").arg(entry.contractId());
        }
        QVERIFY(!lostPart.isEmpty());
        // Here the user declined, so the client cannot know that the server stored the bill. The
        // check of the server's book below shows that it did.
        if (!agrees) {
            QCOMPARE(run.warnings().size(), 1);
            const QString told = run.warnings().first();
            QVERIFY2(told.startsWith(QStringLiteral("Osamakse jäi arveta: ")) && told.contains(lostPart), qPrintable(told));
            // Each instalment named is one whose wait the lost one's ended: its outcome not known.
            const QStringList named = told.mid(QStringLiteral("Osamakse jäi arveta: ").size()).split(QStringLiteral("; "));
            for (const QString &part : named)
                QVERIFY2(part.endsWith(QStringLiteral("(pole teada, kas arve salvestati)")), qPrintable(part));
            // Stored once all the same, by its first attempt.
            QCOMPARE(counts->applied.loadAcquire(), 1);
            int held = 0;
            for (const Data::Bill &bill : run.contractBills())
                held += bill.patient().id() == 5 ? 1 : 0;
            QCOMPARE(held, 1);
            // The rest applies only to bills that were sent again.
            return;
        }
        QVERIFY2(run.warnings().isEmpty(), qPrintable(run.warnings().join('\n')));
        // Sent twice, stored once: the second answered from the first.
        int sent = 0;
        for (const Data::Request &request : run.fixture.server->requests(Data::BillType))
            sent += request.action() == Data::AddAction && request.parameter(QStringLiteral("data")).value<Data::Bill>().patientId() == 5;
        // Two requests arrived, but the handler worked on one: the repeat came under the first
        // one's id.
        QCOMPARE(sent, 2);
        QCOMPARE(counts->applied.loadAcquire(), 1);
        // One bill per instalment due: patient 1's two, and the clients 5, 6 and 9.
        const QList<Data::Bill> bills = run.contractBills();
        // run() counts 4 because it bills patient 1's December instalment elsewhere; here that one
        // is billed too.
        QCOMPARE(bills.size(), 5);
        Data::Bill lost;
        for (const Data::Bill &bill : bills) {
            if (bill.patient().id() == 5) {
                // Still 0 when the first bill of patient 5 is met, so a second one fails here.
                QCOMPARE(lost.billId(), 0u);
                lost = bill;
            }
        }
        QVERIFY(lost.billId() != 0);
        // On its instalment, as the re-read list shows it.
        bool shown = false;
        for (int row = 0; row < window.contractsModel()->rowCount(); ++row) {
            const Data::Contract entry = window.contractsModel()->index(row, 0).data(Qt::UserRole).value<Data::Contract>();
            shown = shown || entry.pList().value(0).billId() == lost.billId();
        }
        QVERIFY(shown);
    }

    // The run's refusals come before any bill.
    void refusals_data()
    {
        QTest::addColumn<QString>("firmCode");
        QTest::addColumn<bool>("mail");
        QTest::addColumn<quint32>("templateId");
        QTest::addColumn<QString>("warning");
        // The id 0 stands for no template chosen, which is a refusal only because e-mails are
        // wanted.
        QTest::newRow("no template") << QStringLiteral("7001") << true << 0u << QStringLiteral("E-maili mall on valimata!");
        // Without e-mails the missing template does not matter, so the run gets as far as the
        // service code.
        QTest::newRow("no service code") << QString() << false << 0u << QStringLiteral("Teenuse kood on sisestamata!");
    }
    void refusals()
    {
        QFETCH(QString, firmCode);
        QFETCH(bool, mail);
        QFETCH(quint32, templateId);
        QFETCH(QString, warning);
        ContractRun run(QString(), firmCode);
        QVERIFY(run.ready);
        // The values are copied, since the window calls this later, from within the run.
        ManagerDialog::setMailQuestion([=] { return ManagerDialog::MailChoice{mail, templateId}; });
        ManagerDialog window;
        window.on_btnContractsAdd_clicked();
        window.on_btnContractsApprove_clicked();
        // One warning and no more: the run stops at its first refusal.
        QCOMPARE(run.warnings(), QStringList{warning});
        QVERIFY(run.contractBills().isEmpty());
        // The button works again, so the manager can correct the choice and start anew.
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("btnContractsApprove"))->isEnabled());
    }

    // The clinic's own service code wins over the firm's.
    void clinicCode()
    {
        // The firm's 7001 is set as well, by default, so the bills show which of the two wins.
        ContractRun run(QStringLiteral("7002"));
        QVERIFY(run.ready);
        // Makes sure that the price list was loaded and knows the code before the run relies on
        // it.
        QCOMPARE(Model::priceListItemName(QStringLiteral("7002")), QStringLiteral("Röntgen"));
        ManagerDialog::setMailQuestion([] { return ManagerDialog::MailChoice{false, 0}; });
        ManagerDialog window;
        window.on_btnContractsAdd_clicked();
        window.on_btnContractsApprove_clicked();
        const QList<Data::Bill> bills = run.contractBills();
        // With no bill made, the failure prints the run's warnings as the likely reason.
        QVERIFY2(!bills.isEmpty(), qPrintable(run.warnings().join('|')));
        for (const Data::Bill &bill : bills)
            QCOMPARE(bill.rows().value(0).serviceCode(), QByteArray("7002"));
        QVERIFY(run.mails.isEmpty());
    }

    // A bill whose instalment the server did not mark (the link's push was lost) is named, so
    // that nobody bills that instalment twice.
    void billNotOnItsInstalmentIsNamed()
    {
        ContractRun run;
        QVERIFY(run.ready);
        run.fixture.server->run([](DevServer &server, Store &) {
            // takeOverPush does for pushed records what takeOver does for requests.
            const DevServer::PushHandler links = server.takeOverPush(Data::BillPartListType);
            server.setPushHandler(Data::BillPartListType, [links](ServerSession *session, const Data::Response &record) {
                const Data::BillPartList parts = record.data().value<Data::BillPartList>();
                // Patient 6's instalment never reaches the server.
                if (parts.size() == 1 && parts.first().patientId() == 6)
                    return;
                links(session, record);
            });
        });
        ManagerDialog::setMailQuestion([] { return ManagerDialog::MailChoice{false, 0}; });
        ManagerDialog window;
        window.on_btnContractsAdd_clicked();
        window.on_btnContractsApprove_clicked();
        Data::Bill lost;
        const QList<Data::Bill> bills = run.contractBills();
        // More than one, so that the lost link is told apart from links that worked.
        QVERIFY(bills.size() > 1);
        for (const Data::Bill &bill : bills) {
            if (bill.patient().id() == 6)
                lost = bill;
        }
        QVERIFY(lost.billId() != 0);
        // Only patient 6's bill is named. It is stored with its number, so the manager can find it
        // and knows the instalment needs no second bill.
        QCOMPARE(run.warnings(), QStringList{QStringLiteral("Arve on tehtud, kuid osamaksele märkimata: %1")
                                                 .arg(QString::fromLatin1(lost.billPrefix() + lost.billNo()))});
        QCOMPARE(run.notifier.boxes.last().title, QStringLiteral("Arvete kinnitamine"));
    }
};

QTEST_MAIN(TestManagerContracts)
#include "tst_managercontracts.moc"
