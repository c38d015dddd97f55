// The bill editor against the stand-in: what opening a new or stored bill of each kind gives the
// user (pages, buttons, rights, defaults), what a stored bill shows, the Fund page under the
// older and newer rules, the insured status, the coupling of profile, type and speciality, the
// patient's guardians and contracts, and the editor's small rules.

#include "client/src/billeditor/billdialog.h"
#include "client/src/billeditor/billpagesave.h"
#include "client/src/billeditor/billtabs.h"
#include "client/src/billeditor/billgroupbox.h"
#include "client/src/bills/accessrights.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billowner.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/cache/model.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/region.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/money.h"
#include "data/stream/requesttype.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/clinics.h"
#include "devserver/patients.h"
#include "devserver/xtee.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/memorytranslator.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QScrollArea>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QSqlQuery>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionButton>
#include <QDateEdit>
#include <QLabel>
#include <QTreeView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QStyleOption>
#include <QTabBar>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace {

// What the editor asks when a save's answer was lost.
const QString LostAnswerQuestion = QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n"
                                                  "Kas saadan muudatuse uuesti? Kui server selle juba salvestas, ei "
                                                  "salvesta ta seda teist korda.");

// The logged-in user. The id differs from VisitDoctor, so a test can tell which of the two the
// editor put on a bill; doctorOfANewBill and doctorSelection rest on that difference.
const quint32 UserId = 7;
// The doctor of the visits, narrower than UserId because the record setters take a quint16. Test
// tables and QCOMPARE want one type on both sides, hence the quint32(VisitDoctor) casts where the
// two ids meet.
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
    // Tests that want the opening to load the record from the server build a patient with 1 here
    // and hardly any other field; this helper hands over a filled one.
    patient.setFetchType(Data::Patient::FetchType(2));
    return patient;
}

// An appointment of today at clinic 2, the id EditorSetup also gives to the current clinic and to
// the doctor's list of clinics. Tests that are about the visit type or the profile override the
// two defaults; the rest rely on type 2 and "A66".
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

// A bill without an id, which the editor opens as a new one. The kinds are those of the pages: 0
// the Fund's, 1 the patient's, 2 goods. The payer is passed separately, so a caller has to keep it
// in step with the kind.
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
    // Status 1 is an open bill; tests that need an approved (2) or paid (5) one set the status
    // again, with the same id.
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
    doctor.setLevel(Data::User::DoctorLevel);
    doctor.setFirstName(QStringLiteral("Tiina"));
    doctor.setLastName(QStringLiteral("Arst"));
    doctor.setLicense("D1234");
    bill.setDoctor(doctor);
    Data::StringMap parameters;
    parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
    bill.setParameters(parameters);
    return bill;
}

// Takes the bill by value and returns the changed copy, so the caller's bill stays as it was and
// calls can be nested to set several parameters in one expression.
Data::Bill with(Data::Bill bill, const QString &key, const QString &value)
{
    Data::StringMap parameters = bill.parameters();
    parameters.insert(key, value);
    bill.setParameters(parameters);
    return bill;
}

// The discount goes into multiplier2 as text in one of two forms: "10%" is a share, "10" an amount
// taken off each unit. A row of 10.00 x 3 comes to 27.00 with "10%" and with "1" alike, as
// rowAmountRule shows. An empty text is no discount.
Data::BillRow row(const QByteArray &code, double price, double quantity, const QByteArray &discount = QByteArray())
{
    Data::BillRow r;
    r.setServiceCode(code);
    r.setPrice(price);
    r.setAmount(quantity);
    r.setMultiplier2(discount);
    return r;
}

// A patient-page row with its text and VAT rate, as the row model makes it.
// A Fund page of dental care (profile "A66", type 2) for diagnosis K02.1 with the last
// additional diagnosis.
void fillDentalFundPage(Ui::billDialog &ui)
{
    // The profile is chosen before the type because choosing a profile may change the type, as
    // profileChoosesTheType shows; in the other order the type set here could be replaced.
    ui.profile->setCurrentIndex(ui.profile->findData(QStringLiteral("A66")));
    if (ui.type->findData(QStringLiteral("2")) < 0)
        ui.type->addItem(QStringLiteral("2"), QStringLiteral("2"));
    // findData gives -1 for a value the list does not hold, which would leave no type chosen at
    // all; the entry is therefore added first where the list lacks it.
    ui.type->setCurrentIndex(ui.type->findData(QStringLiteral("2")));
    ui.diag1->setText(QStringLiteral("K02.1"));
    // The last entry of the list, whatever the code table offers. A diagnosis typed without its
    // mark would leave the Fund page half filled; with an empty list the index is -1 and nothing
    // is chosen.
    ui.diagAddl1->setCurrentIndex(ui.diagAddl1->count() - 1);
}

// The description is derived from the code, which the stock messages repeat: code "A10" gives
// "Teenus A10". The VAT rate is a fraction, 0.22 for 22 %, stored as text in the row's parameters;
// a rate of 0 leaves the parameter out instead of storing "0".
Data::BillRow cashRow(const QByteArray &code, double price, double quantity, const QByteArray &discount = QByteArray(),
                      double vat = 0)
{
    Data::BillRow r = row(code, price, quantity, discount);
    r.setServiceDesc(QStringLiteral("Teenus %1").arg(QString::fromLatin1(code)));
    if (vat != 0) {
        Data::StringMap parameters = r.parameters();
        parameters.insert(QStringLiteral("vatPercent"), QString::number(vat));
        r.setParameters(parameters);
    }
    return r;
}

// Appends all rows first and brings the page's sums up to date once at the end. Tests that read
// totals or press a save button go through here, so the labels, the tab title and the buttons have
// followed the rows by then.
void addRows(BillsRowModel *model, const QList<Data::BillRow> &rows)
{
    for (const Data::BillRow &r : rows)
        model->appendRow(r);
    model->recalcTotal();
}

// Answers every question with the given button and keeps what was asked.
struct Answers
{
    // The texts in the order they were asked; a test compares the whole list, so a question too
    // many fails it as surely as one that was not asked.
    QStringList asked;
    // The default button offered with each question, at the same index as its text in `asked`.
    QList<QMessageBox::StandardButton> defaults;
    // Read when a question comes, not when the object is made, so a test can change its mind
    // between two questions: closingAsksWhenChanged answers No first and Yes at the second
    // closing.
    QMessageBox::StandardButton reply;

    // Replaces the application's way of asking, so no message box opens and the test does not
    // block. The installed function holds this object's address, so the object must stay in place
    // until its destructor has taken the function out again.
    explicit Answers(QMessageBox::StandardButton answer = QMessageBox::Yes) : reply(answer)
    {
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton defaultButton) {
            // The text and the default are recorded before the answer is given, so they are there
            // for the checks even when the answer ends the operation.
            asked << text;
            defaults << defaultButton;
            return reply;
        });
    }
    // Installs an empty function, which takes this object's answers out of use. Of two such
    // objects alive at once the later one answers, and the end of either removes whatever is
    // installed.
    ~Answers() { Questions::setAsk(Questions::Ask()); }
};

// Types `text` into the next input dialog (or cancels it when null). The dialog may open only
// after the editor asked the server something, while the link's wait turns the event loop: the
// answer looks for it every few milliseconds, for ten seconds at most.
void answerInput(const QString &text, bool accept = true)
{
    // On the heap without a parent, because answerInput returns before the dialog opens. The timer
    // deletes itself either after answering or after giving up.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // Shared, since the lambda's own copies are const and could not count. 2000 looks at 5 ms make
    // the ten seconds.
    auto looks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, looks, text, accept] {
        // QInputDialog runs its own event loop inside the editor's call, so the answer can come
        // only from a timer turning in that loop. Other modal windows give a null cast and are
        // passed over.
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (++*looks >= 2000)
                timer->deleteLater();
            return;
        }
        // Stopped before the dialog is answered: what follows the answer may turn the event loop
        // again, and this timer must not answer a second dialog meant for another call.
        timer->stop();
        timer->deleteLater();
        // The dialog is dismissed when `accept` is false. A null text is typed in as an empty
        // answer and accepted, as writeOffAndDeletion does for its patient bill.
        if (!accept) {
            dialog->reject();
            return;
        }
        // A dialog with a list of choices gets its first item and `text` is ignored; only a
        // free-text dialog receives the text. The cancellation at the Fund depends on this, where
        // the first reason of the code table is the one sent.
        if (dialog->comboBoxItems().isEmpty())
            dialog->setTextValue(text);
        else
            dialog->setTextValue(dialog->comboBoxItems().first());
        dialog->accept();
    });
    timer->start();
}

// Fills the table of diagnosis codes that the Fund page's checks look into, replacing what an
// earlier test left there. A diagnosis not among these codes is refused when the page is saved, so
// a test that saves a Fund page calls this first.
void rhkCodes(const QStringList &codes)
{
    QSqlQuery query;
    // The test program's database may or may not have the table yet, depending on which tests ran
    // before, so it is created only when absent and then emptied.
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RhkList (rhkID INT, rhkNumber TEXT, rhkCode TEXT, "
                              "rhkSectionCode TEXT, rhkSubSectionCode TEXT, rhkItem TEXT, rhkEst TEXT, rhkLat TEXT)"));
    query.exec(QStringLiteral("DELETE FROM RhkList"));
    int id = 0;
    for (const QString &code : codes) {
        // Only the id and the item are filled; the other columns stay null.
        query.prepare(QStringLiteral("INSERT INTO RhkList (rhkID, rhkItem) VALUES (?, ?)"));
        query.addBindValue(++id);
        query.addBindValue(code);
        query.exec();
    }
}

// A window that opened the editor: it hears of the patient's bills stored and of the visit's
// bills paid.
class BillEditorOwner : public QWidget, public BillListOwner, public VisitBillOwner
{
    Q_OBJECT

public:
    // How often the editor told its owner to read the patient's bills again; one save is expected
    // to raise it by one.
    int reloads = 0;
    // One list of bill ids for each payment reported, so a test sees both how often the owner
    // heard of a payment and for which bills.
    QList<QList<int>> paid;

    void reloadBills() override { ++reloads; }
    void visitBillsPaid(const Data::Appoint &, const QList<int> &billIds) override { paid << billIds; }
};

// The test's owner stands for the treatment card, as the application registers the card, for the
// life of the value.
struct RegisteredOwner
{
    // Registers a function that turns a window into its two owner interfaces. Without it the
    // editor would have no way to recognise the test's window as an owner, since BillEditorOwner
    // is a type of this program alone.
    RegisteredOwner()
    {
        BillOwners::set(BillOwners::TreatmentCard, [](QObject *window) -> BillOwners::Found {
            // A window of another type gives a null cast, and both parts of the answer are then
            // null: such a window hears of nothing.
            auto *owner = qobject_cast<BillEditorOwner *>(window);
            return {owner, owner};
        });
    }
    // Takes the registration out again, so later tests open their editors without an owner being
    // looked up through this function.
    ~RegisteredOwner() { BillOwners::set(BillOwners::TreatmentCard, {}); }
};

// The first save of a bill the stand-in gets is dropped unread, and so is every reading of a
// patient's bill list without its rows: each wait for them ends as the link's own time-out
// would end it.
class SaveAndListLost
{
public:
    SaveAndListLost(DevServerThread &server, Socket &socket)
    {
        auto state = m_state;
        server.run([state](DevServer &stand, Store &) {
            const DevServer::Handler saves = stand.takeOver(Data::BillType);
            stand.setHandler(Data::BillType, [=](ServerSession *session, const Data::Request &request) {
                // Reading a single bill uses the same request type, so the action decides: only
                // adding and changing count as saves.
                const bool save = request.action() == Data::AddAction || request.action() == Data::ChangeAction;
                // The counter is raised only for a save that arrives while the object is active.
                // fetchAndAddOrdered returns the value before the addition, so the first save sees
                // 0 and is dropped, while the second sees 1 and goes on to the real handler.
                if (save && state->active.loadAcquire() != 0 && state->saves.fetchAndAddOrdered(1) == 0) {
                    // Tells the timer on the test's side that a save has really arrived and been
                    // dropped; only then may the client's wait be ended.
                    state->lostSaves.ref();
                    return;
                }
                saves(session, request);
            }, stand.accessOf(Data::BillType));
            const DevServer::Handler reads = stand.takeOver(Data::BillListType);
            stand.setHandler(Data::BillListType, [=](ServerSession *session, const Data::Request &request) {
                // Only the reading without rows is lost. The list with rows still answers, so an
                // editor that looked there for the lost page would find the earlier bill alike.
                if (state->active.loadAcquire() != 0 && request.parameter(QStringLiteral("noRows")).toBool()) {
                    state->lostReads.ref();
                    return;
                }
                reads(session, request);
            }, stand.accessOf(Data::BillListType));
        });
        // Every 5 ms, because the waits happen inside the editor's own call: the timer turns in
        // the event loop of that wait.
        m_expire.setInterval(5);
        QObject::connect(&m_expire, &QTimer::timeout, [this, &socket] {
            // One wait is ended for one dropped request. Comparing the two counts keeps the timer
            // from ending the wait of the second save, which the server does answer, and
            // expireWaiting returning nothing leaves the count for the next tick.
            if (m_state->lostSaves.loadAcquire() > m_savesExpired && !socket.expireWaiting(Data::BillType).isEmpty())
                ++m_savesExpired;
            // The same bookkeeping for the list readings, of which any number may be dropped, each
            // ended once.
            if (m_state->lostReads.loadAcquire() > m_readsExpired && !socket.expireWaiting(Data::BillListType).isEmpty())
                ++m_readsExpired;
        });
        m_expire.start();
    }
    // The stand-in's handlers take every request again.
    ~SaveAndListLost() { m_state->active.storeRelease(0); }

private:
    struct State
    {
        // Starts at 1 and is set to 0 by the destructor. The handlers test it before anything
        // else, so afterwards they pass each request straight on.
        QAtomicInt active = 1;
        QAtomicInt saves;
        QAtomicInt lostSaves;
        QAtomicInt lostReads;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    int m_savesExpired = 0;
    int m_readsExpired = 0;
    QTimer m_expire;
};

// The row view of a page of that kind (`Data::Bill::type`).
BillsRowModel *pageRows(BillDialog &editor, int page)
{
    // Fund and sales bills have their own rows; any other kind is served by the goods rows.
    switch (page) {
    case Data::Bill::FundBill:
        return editor.fundRows();
    case Data::Bill::SalesBill:
        return editor.patientRows();
    default:
        return editor.goodsRows();
    }
}

// A row of the price for a page of that kind: a Fund row on the visit's first day.
Data::BillRow pageRow(BillDialog &editor, int page, double price)
{
    // The code follows the price, so that the first row of 10.00 and a later one of another price
    // are different services on the same page: "1001" and "1002", or "1" and "2" on the Fund page.
    if (page != Data::Bill::FundBill)
        return cashRow(price == 10 ? "1001" : "1002", price, 1);
    Data::BillRow fundRow = cashRow(price == 10 ? "1" : "2", price, 1);
    // A Fund bill is refused when its start differs from the date of its first service, so the row
    // takes the date the form shows and not simply today's.
    fundRow.setVisitDate(editor.form().dateBegin->date());
    return fundRow;
}

// The bills the stand-in holds of a patient.
Data::BillList serverBills(LinkFixture &link, quint32 patientId)
{
    Data::BillList found;
    link.server->run([&](DevServer &server, Store &) {
        for (const Data::Bill &bill : BillBook::of(server)->bills()) {
            if (quint32(bill.patientId()) == patientId)
                found << bill;
        }
    });
    return found;
}

// The codes behind the entries, not the captions, in list order; a comparison with an expected
// list thus checks both which entries are offered and how they are ordered.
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
    // Declared before the link and the model, so it is made first and destroyed last: the code
    // tables the model uses live in this database.
    CacheDatabase cache;
    LinkFixture link;
    // A pointer, because the model can be made only after the login at the end of the constructor,
    // while the other members exist from the start.
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;

    Shared()
    {
        link.addUser(UserId, QStringLiteral("tester"), QStringLiteral("zuvelo"), Data::User::ManagerLevel);
        // The visits' doctor: the stand-in stores bills only of doctors it knows.
        link.addUser(VisitDoctor, QStringLiteral("arst"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        // Each group of handlers and its data is installed once. The bills come last, after the
        // patients, the doctors and the editor's data they refer to.
        link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            seedDemoPatients(store);
            // The editor's own patient: the stand-in stores bills only of patients it knows.
            storePatient(store, patientAged(40));
            installXtee(server);
            installBillEditorData(server);
            installBills(server);
        });
        // The editor takes today's date from the server's time, so the host's clock is set to now;
        // a test that moves it has to put it back.
        link.host.serverTime = QDateTime::currentDateTime();
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // The login is answered later, through the event loop. Waiting for the authorisation and
        // for the user's id makes sure the user record has arrived too, before the model is built.
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == UserId; }));
        model = std::make_unique<Model>();
    }
};

// Made in initTestCase and deleted in cleanupTestCase, not a static object: its parts need the
// QApplication, which exists only between those two calls.
Shared *shared = nullptr;

// Puts the shared program state back to a known start for one test and clears up after it. A test
// makes it first, so it is destroyed last, after the editors and the hooks' captured variables
// declared behind it have been used.
struct EditorSetup
{
    LinkFixture &link;
    Model *model;
    RecordingNotifier &notifier;

    // Level, firm settings, notifier, clinics and users are all set here because the server link
    // and the model are shared: whatever the test before changed in them would otherwise show in
    // this one.
    explicit EditorSetup(qint32 level = Data::User::DoctorLevel) : link(shared->link), model(shared->model.get()), notifier(shared->notifier)
    {
        notifier.boxes.clear();
        {
            // The lock ends with its block, as setLevel takes the same mutex right after it.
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
        // A test that holds back patient records may leave the hold in place; releasing it here
        // lets the openings of this test get their answers.
        link.server->run([](DevServer &server, Store &) { server.release(Data::PatientDataType); });
        ModelFixture::billEditorTables();
        // An empty clinic list takes away the mobile, prison or Fund clinics that other tests gave
        // the shared model.
        model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(Data::ClinicList())));
        // The model's user list supplies the names the editor shows: the change log of a stored
        // bill reads "Kati Kasutaja" for user 7 and "Tiina Arst" for doctor 12.
        Data::User doctor;
        doctor.setId(VisitDoctor);
        doctor.setFirstName(QStringLiteral("Tiina"));
        doctor.setLastName(QStringLiteral("Arst"));
        doctor.setLevel(Data::User::DoctorLevel);
        doctor.setLicense("D1234");
        // The doctor belongs to clinic 2, the clinic of the visits.
        doctor.setClinics({2});
        Data::User me;
        me.setId(UserId);
        me.setFirstName(QStringLiteral("Kati"));
        me.setLastName(QStringLiteral("Kasutaja"));
        me.setLevel(level);
        model->applyAnswer(Data::Response(Data::UserListType, QVariant::fromValue(Data::UserList({doctor, me}))));
        // Five seconds instead of the thirty the destructor sets again, so that an opening whose
        // patient record does not come fails the test sooner.
        BillDialog::setPatientWaitTimeout(5000);
    }

    // Puts the waiting time back and removes the hooks. The hooks matter most: tests install
    // lambdas that refer to their own local variables, which are gone once the test returns.
    ~EditorSetup()
    {
        BillDialog::setPatientWaitTimeout(30000);
        BillHooks::install(BillHooks());
    }

    // The windows of the later features that the editor's buttons open.
    void installPrintouts()
    {
        // The functions do nothing, because their presence alone is what enables the print, PDF
        // and e-mail buttons; storedFundBillIsReadOnly sees the print button disabled before this
        // call and enabled after it. Hooks installed earlier in the test are replaced as a whole.
        BillHooks hooks;
        hooks.printBill = [](QWidget *, const Data::Bill &, int) {};
        hooks.emailBill = [](QWidget *, const BillMail &, const BillHooks::EinvoicePrepared &) {};
        hooks.billPdf = [](const Data::Bill &) { return QByteArray("%PDF"); };
        BillHooks::install(hooks);
    }

    // Changes the current user the client code asks about, under the host's lock because the
    // link's threads read it too. Levels are bit flags and may be combined with |, as in the rows
    // that test a doctor with administrator rights.
    void setLevel(qint32 level)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.currentUser.setId(UserId);
        link.host.currentUser.setLevel(level);
    }

    // Sets one of the firm's settings as the client would have received it from the server. It
    // stays until the next EditorSetup empties the map. Tests set it before opening the editor
    // when the opening itself depends on it.
    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }

    // `lockKind` keeps a new bill to the page of its kind; with false a new bill offers all three
    // pages. `newRules` chooses the Fund page's rule set, though a stored bill that carries
    // "newRTA" uses the newer rules whatever is passed.
    std::unique_ptr<BillDialog> open(const Data::Appoint &appoint, const Data::Bill &bill, bool lockKind = true,
                                     bool newRules = false)
    {
        return std::make_unique<BillDialog>(appoint, bill, lockKind, newRules);
    }

    // Title and text joined by "|", so that one string compare covers both. An expected empty list
    // means the editor reported nothing.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : notifier.boxes)
            texts << box.title + QLatin1Char('|') + box.text;
        return texts;
    }
};

// A new editor of one page of that kind with a row of 10.00: a Fund page of dental care, or a
// sales or goods page.
// "Salvesta" of the editor whose answer is lost (the server stored the page, or never received
// it), and the save not sent again ("Ei"): the questions the user was asked.
QStringList savedWithItsAnswerLost(EditorSetup &s, BillDialog &editor, bool received)
{
    // Made before the Answers below. The dropping object records questions of its own, and the
    // function installed later is the one asked, so here the "Ei" is given. `received` says
    // whether the server handled the request before its answer was lost.
    DroppedAnswer dropped(*s.link.server, *s.link.socket, Data::BillType, received);
    Answers no(QMessageBox::No);
    // Returns only after the save has come to an end, wait and question included; both local
    // objects are still alive then, which the wait depends on.
    editor.on_billSave_clicked();
    return no.asked;
}

// Puts a page into a state that saves without complaint, so the tests of lost answers see only the
// effect of the loss. The profile and diagnosis tables are filled first, as a Fund page is checked
// against them.
std::unique_ptr<BillDialog> openPageOfTen(EditorSetup &s, int page, const Data::Patient &patient)
{
    ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A66", "Hambaravi"}});
    rhkCodes({QStringLiteral("K02.1")});
    const bool fund = page == Data::Bill::FundBill;
    // The payer follows the page, and the Fund page opens under the newer rules: `fund` is passed
    // on as `newRules`.
    auto editor = s.open(visit(patient), newBill(page, fund ? Data::Bill::HealthInsuranceFundPayor : Data::Bill::PatientPayor),
                         true, fund);
    if (fund) {
        Ui::billDialog &ui = editor->form();
        fillDentalFundPage(ui);
        // Both are cleared explicitly, so the page does not depend on what the opening made of the
        // visit.
        ui.urgent->setChecked(false);
        ui.emo->setChecked(false);
    }
    // The row comes after the form is filled, because pageRow reads the Fund row's date from the
    // form.
    addRows(pageRows(*editor, page), {pageRow(*editor, page, 10)});
    return editor;
}

// Whether the answers the opening asked for came: a form that changes between two presses is
// another save. A Fund page's insured status chooses the source of the page's money.
bool openingAnswered(BillDialog &editor, int page)
{
    // The answer is recognised by the personal code it brings. The sales and goods pages do not
    // wait for it, as it does not enter what they save.
    if (page == Data::Bill::FundBill && !LinkFixture::waitFor([&] { return !editor.injured().ssid().isEmpty(); }))
        return false;
    return LinkFixture::waitFor([&] { return editor.guardiansAndContractsIn(); });
}

// The editor of the current row of `openingCases`, not shown yet.
std::unique_ptr<BillDialog> openCase(EditorSetup &s)
{
    // The fetches read the row of the calling test, so this helper serves any test whose table was
    // made with openingColumns.
    QFETCH(bool, stored);
    QFETCH(int, kind);
    QFETCH(int, payor);
    const auto bill = stored ? storedBill(40, kind, Data::Bill::Payors(payor)) : newBill(kind, Data::Bill::Payors(payor));
    // A stored bill is opened without a visit and a new one with a visit of today. `lockKind` is
    // true for both.
    return s.open(stored ? Data::Appoint() : visit(patientAged(40)), bill, true);
}

// A page taken out of the tabs altogether, as when the firm has no Fund, has the index -1 and
// counts as not enabled.
bool tabEnabled(BillDialog &editor, QWidget *page)
{
    const int index = editor.form().billTab->indexOf(page);
    return index >= 0 && editor.form().billTab->isTabEnabled(index);
}

// What the user could see of every named widget on the pages (with `wholeWindow`, of the window's
// too), one line each, sorted; without `answered`, of those the server's answers to the opening do
// not change.
QStringList pageStates(BillDialog &editor, bool answered = true, bool wholeWindow = false)
{
    // These widgets change when the server answers the opening. Leaving them out makes two editors
    // comparable before both have all their answers; the later comparison includes them.
    static const QStringList byAnswers = {QStringLiteral("billGuardianBox"), QStringLiteral("billGuardianSelect"),
                                          QStringLiteral("billGuardianBox_2"), QStringLiteral("billGuardianSelect_2"),
                                          QStringLiteral("contractBox"), QStringLiteral("contractCombo"),
                                          QStringLiteral("labelInjured"), QStringLiteral("RTASource"),
                                          QStringLiteral("RTASpecialityInput"), QStringLiteral("HK")};
    QTabWidget *tabs = editor.form().billTab;
    QStringList states;
    // The captions hold the pages' sums, so a difference in the totals shows up here as well.
    for (int i = 0; i < tabs->count(); ++i)
        states << QStringLiteral("tab %1 %2 %3").arg(i).arg(tabs->tabText(i)).arg(tabs->isTabEnabled(i));
    QWidget *root = wholeWindow ? static_cast<QWidget *>(&editor) : tabs;
    if (wholeWindow)
        states << QStringLiteral("title %1 page %2").arg(editor.windowTitle()).arg(tabs->currentIndex());
    // findChildren reaches the pages not shown now, but reaches only widgets already built.
    // Calling form() above is therefore part of the measure: it has the remaining pages built.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        // The visit-fee label shows how its own question to the server is getting on.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name == QLatin1String("label_visitFee")
            || (!answered && byAnswers.contains(name)))
            continue;
        // isHidden tells the widget's own flag, independent of its parents; isVisible would be
        // false throughout, as most of the compared editors are not shown. Tool tip and style
        // sheet go into one arg call, so a per cent sign in the first is not taken for a place
        // marker of the second.
        QString state = QStringLiteral("%1 enabled=%2 hidden=%3 tip=%4 css=%5")
                            .arg(name)
                            .arg(widget->isEnabled())
                            .arg(widget->isHidden())
                            .arg(widget->toolTip(), widget->styleSheet());
        // Besides the text, the marks that typing leaves behind are listed: modified, undo and the
        // cursor's place. An editor opened again has to be without them, as a new one is.
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            state += QStringLiteral(" text=%1 readOnly=%2 modified=%3 undo=%4 cursor=%5")
                         .arg(edit->text())
                         .arg(edit->isReadOnly())
                         .arg(edit->isModified())
                         .arg(edit->isUndoAvailable())
                         .arg(edit->cursorPosition());
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            state += QStringLiteral(" text=") + label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            state += QStringLiteral(" text=%1 checked=%2 icon=%3").arg(button->text()).arg(button->isChecked()).arg(button->icon().isNull());
        } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
            state += QStringLiteral(" index=%1 column=%2").arg(box->currentIndex()).arg(box->modelColumn());
            // All entries with their codes, as a list filled twice or left over from the bill
            // before could still show the right current entry.
            for (int item = 0; item < box->count(); ++item)
                state += QStringLiteral(" [%1|%2]").arg(box->itemText(item), box->itemData(item).toString());
        } else if (auto *date = qobject_cast<QDateEdit *>(widget)) {
            state += QStringLiteral(" date=%1 readOnly=%2").arg(date->date().toString(Qt::ISODate)).arg(date->isReadOnly());
        } else if (auto *view = qobject_cast<QTreeView *>(widget)) {
            // A view without a model counts as -1 rows, to be told apart from an empty model's 0.
            state += QStringLiteral(" triggers=%1 rows=%2").arg(int(view->editTriggers())).arg(view->model() ? view->model()->rowCount() : -1);
            // One sign for each column, "-" for hidden and "+" for shown, so a page under the
            // wrong rule set is seen by its columns.
            for (int column = 0; view->model() && column < view->model()->columnCount(); ++column)
                state += view->isColumnHidden(column) ? QStringLiteral(" -") : QStringLiteral(" +");
            state += QStringLiteral(" delegate10=%1").arg(view->itemDelegateForColumn(10) != nullptr);
        }
        states << state;
    }
    // The order of findChildren follows the order of creation, which differs between an editor
    // that built all its pages at once and one that built them late. Sorting makes the two lists
    // comparable line by line.
    states.sort();
    return states;
}

// The columns of a table of openings (openCase opens its row).
void openingColumns()
{
    // The three columns that openCase fetches; a table built without them cannot use it.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("payor");
}

// The openings whose looks the styling and layout tests compare: new and stored bills of each
// kind.
void openingCases()
{
    openingColumns();
    QTest::newRow("new patient bill") << false << 1 << int(Data::Bill::PatientPayor);
    QTest::newRow("new goods bill") << false << 2 << int(Data::Bill::PatientPayor);
    QTest::newRow("new Fund bill") << false << 0 << int(Data::Bill::HealthInsuranceFundPayor);
    QTest::newRow("stored patient bill") << true << 1 << int(Data::Bill::PatientPayor);
    QTest::newRow("stored goods bill") << true << 2 << int(Data::Bill::PatientPayor);
    QTest::newRow("stored Fund bill") << true << 0 << int(Data::Bill::HealthInsuranceFundPayor);
}

// A steady cursor while it lives: a blink between two pictures is no difference of look.
class SteadyCursor
{
public:
    // A flash time of 0 keeps Qt's text cursor from blinking. The old value is kept and given back
    // by the destructor, since it belongs to the whole application.
    SteadyCursor() : m_flash(QApplication::cursorFlashTime()) { QApplication::setCursorFlashTime(0); }
    ~SteadyCursor() { QApplication::setCursorFlashTime(m_flash); }

private:
    const int m_flash;
};

// The edits of a page that the form's sheet is for, as the editor finds them: not those inside
// date fields and choice lists; shown ones only.
QList<QLineEdit *> styledEdits(QWidget *page)
{
    // isVisibleTo asks whether the edit would show if the page did, so the page itself need not be
    // on the screen. A QDateEdit is a QAbstractSpinBox and owns a QLineEdit, as does an editable
    // choice list; the parent's type tells those apart.
    QList<QLineEdit *> edits;
    for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
        QObject *owner = edit->parent();
        if (edit->isVisibleTo(page) && !qobject_cast<QAbstractSpinBox *>(owner) && !qobject_cast<QComboBox *>(owner))
            edits << edit;
    }
    return edits;
}

// The sizes are compared first because the failed check returns, and the loop then does not read
// past the end of the shorter list. Comparing line by line names the widget that differs.
void compareStates(const QStringList &built, const QStringList &late)
{
    QCOMPARE(late.size(), built.size());
    for (int i = 0; i < built.size(); ++i)
        QCOMPARE(late.at(i), built.at(i));
}

// Calls `answered` when an insured-status query of an editor has its answer. A query asks from
// the event loop, so the first event it gets comes before its answer can.
class InsuredQueryWatch : public QObject
{
public:
    // Installed on the application, it sees the events of all objects. That is how it meets a
    // query object that the editor creates inside its constructor, before the test has an editor
    // to ask.
    explicit InsuredQueryWatch(std::function<void()> answered) : m_answered(std::move(answered)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *query = qobject_cast<Xtee::Injured *>(watched);
        // The query may get several events; remembering it avoids a second connection, which would
        // report one answer twice.
        if (query && !m_seen.contains(query)) {
            m_seen << query;
            // The watch is the connection's context, so the connection ends with it and the
            // captured pointer is not used afterwards.
            connect(query, &Xtee::Injured::receivedResponse, this, [this] { m_answered(); });
        }
        // The base class returns false, so the event goes on to its receiver; the watch only
        // looks.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_answered;
    // Used for comparing addresses only.
    QSet<QObject *> m_seen;
};

// Shows a window at a size, active (both of two windows compared are drawn in an active
// window's colours).
bool showActive(QWidget &window, const QSize &size)
{
    // Resized before it is shown, so the first layout already has the final size. The return value
    // tells whether the window became active; callers give up on false, as inactive colours would
    // make the pictures differ.
    window.resize(size);
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// What a window shows once its posted repaints are done.
QImage shownWindow(QWidget &window)
{
    // Reads the picture from the screen, unlike QWidget::grab, which would draw the widgets afresh
    // and so hide a region that was wrongly left unpainted. The posted repaints are handled first,
    // so the picture is up to date.
    QApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
}

// What the widgets of one window repaint while it is installed on the application: the union
// of their paint events' regions, in the window's coordinates, and the widgets painted.
class PaintRecorder : public QObject
{
public:
    // Works from the moment it is made, so everything still waiting to be painted has to be
    // handled before; otherwise old repaints would be counted as effects of the action under test.
    explicit PaintRecorder(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only widgets of the window in question count, since the filter sees the paint events of
        // the whole program.
        if (event->type() == QEvent::Paint && widget && widget->window() == m_window) {
            // Paint regions are given in the widget's own coordinates. Adding the widget's place
            // in the window makes them comparable: a region at (0,0) in a field at (40,300) is
            // recorded at (40,300).
            region += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_window, QPoint()));
            widgets << widget;
        }
        return QObject::eventFilter(watched, event);
    }

    // The union of everything painted, for the question of what was painted too much.
    QRegion region;
    // The widgets that got a paint event, for the opposite question of whether the right ones were
    // reached at all.
    QSet<QWidget *> widgets;

private:
    QWidget *m_window;
};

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
        // The editor is opened with an unlocked kind; a stored bill is still confined to the page
        // of its own kind, which the tab checks below show.
        EditorSetup s(Data::User::DoctorLevel);
        const Data::Bill bill = storedBill(5, 0, Data::Bill::HealthInsuranceFundPayor);
        // Until the printouts exist the buttons cannot be pressed.
        QVERIFY(!s.open(Data::Appoint(), bill, false)->form().billPrint->isEnabled());
        s.installPrintouts();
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
        // The expected values are asked from AccessRights with the editor's own record, not
        // written out, so the test checks that the buttons follow the rights and leaves the rights
        // themselves to their own rules.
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

    // A stored bill builds only its own page; the other two, built when first needed, show what
    // building all three at opening shows, before and after the server's answers.
    void pagesBuiltLateShowTheOpening_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("patientId");
        QTest::addColumn<bool>("newRules");
        QTest::addColumn<qint32>("level");
        QTest::newRow("Fund bill, older rules") << 0 << 1u << false << qint32(Data::User::DoctorLevel);
        QTest::newRow("Fund bill, newer rules") << 0 << 33u << true << qint32(Data::User::ManagerLevel);
        QTest::newRow("patient bill of a child with guardians") << 1 << 33u << false << qint32(Data::User::AdministratorLevel);
        QTest::newRow("patient bill with a contract") << 1 << 1u << true << qint32(Data::User::DoctorLevel);
        QTest::newRow("goods bill") << 2 << 33u << false << qint32(Data::User::ManagerLevel);
    }

    void pagesBuiltLateShowTheOpening()
    {
        QFETCH(int, kind);
        QFETCH(quint32, patientId);
        QFETCH(bool, newRules);
        QFETCH(qint32, level);
        EditorSetup s(level);
        s.installPrintouts();
        s.setFirm("Bills/discountText", true);
        // The id depends on the kind, 60 to 62, so the rows of this table do not open the same
        // bill.
        Data::Bill bill = storedBill(60 + quint32(kind), kind, kind == 0 ? Data::Bill::HealthInsuranceFundPayor : Data::Bill::PatientPayor);
        Data::Patient patient = bill.patient();
        // The patient's record stays that of patientAged and only the id is exchanged: the answers
        // about guardians and contracts are those of the demo patient.
        patient.setCommonId(patientId);
        bill.setPatient(patient);
        bill.setBillDiscount("5%");
        bill.setPatientHKCode("01");
        bill.setAppProfile("A66");
        bill.setAppType("2");
        bill.setBillClosed(QDate(2024, 3, 9));
        // Discount reason, guardian and comment are what a stored bill restores into lists that
        // exist only once their page is built; the late pages have to show them as well.
        bill = with(with(with(bill, "dText", "sõber"), "guardian", "1"), "bComm", "Tasuda 14 päeva jooksul");
        if (newRules)
            bill = with(with(bill, "newRTA", "true"), "RTASource", "MK");
        Data::BillRow first = cashRow("1001", 20, 2);
        first.setServiceDesc(QStringLiteral("Plomb"));
        bill.setRows({first, cashRow("1002", 5, 1, "10%")});

        // A switch of the class, not of one editor. It is turned off again right after the first
        // opening, so the two that follow build only the bill's own page.
        BillDialog::setEveryPageAtOpening(true);
        auto built = s.open(Data::Appoint(), bill, false, newRules);
        BillDialog::setEveryPageAtOpening(false);
        auto late = s.open(Data::Appoint(), bill, false, newRules);
        // A second late editor, left alone until the answers have come. `late` is looked at at
        // once through form(), which builds its remaining pages; `answered` builds them only
        // afterwards, and so has to show answers that arrived before its pages existed.
        auto answered = s.open(Data::Appoint(), bill, false, newRules);
        // Only the bill's own page was built. (An answer may come while a dialog opens.)
        QCOMPARE(late->findChildren<BillsRowView *>().size(), 1);
        // The reference comes first: compareStates reports a difference as late against built.
        compareStates(pageStates(*built, false), pageStates(*late, false));

        // Every answer of the opening in: the insured status, asked last, may still come first
        // (its answer can be there before its sender goes on, the others' are queued).
        QVERIFY(LinkFixture::waitFor([&] {
            // Both signs are needed for both editors, the personal code for the insured status and
            // the flag for guardians and contracts, as the answers come in no fixed order.
            return !built->injured().ssid().isEmpty() && !answered->injured().ssid().isEmpty()
                   && built->guardiansAndContractsIn() && answered->guardiansAndContractsIn();
        }));
        // Still one row view: the answers themselves did not make the editor build further pages,
        // so the comparison below really tests pages built late.
        QCOMPARE(answered->findChildren<BillsRowView *>().size(), 1);
        compareStates(pageStates(*built), pageStates(*answered));
    }

    // The insured status may answer while the opening still waits for the patient's record; the
    // stored bill's financing source, set later in the opening, must not hide that answer.
    void insuredAnswerWhileOpening_data()
    {
        // The two rows differ only in when the answer arrives; the result expected of the editor
        // is the same.
        QTest::addColumn<bool>("duringOpening");
        QTest::newRow("after the opening") << false;
        QTest::newRow("while the opening waits for the patient") << true;
    }

    void insuredAnswerWhileOpening()
    {
        QFETCH(bool, duringOpening);
        EditorSetup s(Data::User::ManagerLevel);
        s.installPrintouts();
        // The bill's and the patient's id depend on the row. The patient of the first run may be
        // known to the shared patient list afterwards, and a known patient would not be asked for
        // in the second run.
        Data::Bill bill = storedBill(70 + quint32(duringOpening), 0, Data::Bill::HealthInsuranceFundPayor);
        // A patient the patient list has not met yet, so that the opening asks the stand-in.
        Data::Patient patient = bill.patient();
        patient.setCommonId(4700 + quint32(duringOpening));
        bill.setPatient(patient);
        // The stored financing source is "MK". The status "Kehtib" calls for "RA", so the final
        // value tells which of the two had the last word.
        bill = with(with(bill, "newRTA", "true"), "RTASource", "MK");
        bill.setRows({cashRow("1001", 20, 1)});

        // The patient's record is held back until the insured status has been answered.
        bool answeredWhileOpening = false;
        // Called at the moment the status query has its answer. Ending the wait for the patient's
        // record lets the opening go on, which fixes the order: status first, the rest of the
        // opening after it.
        InsuredQueryWatch watch([&] {
            answeredWhileOpening = true;
            s.link.socket->expireWaiting(Data::PatientDataType);
        });
        if (duringOpening) {
            // Held before the editor is opened, since the opening asks for the record inside its
            // constructor.
            s.link.server->run([](DevServer &server, Store &) { server.hold(Data::PatientDataType); });
            qApp->installEventFilter(&watch);
        }
        auto editor = s.open(Data::Appoint(), bill, false, true);
        // Harmless when the filter was not installed. Removing it here confines the watch to the
        // opening; an answer that comes later does not set the flag.
        qApp->removeEventFilter(&watch);
        s.link.server->run([](DevServer &server, Store &) { server.release(Data::PatientDataType); });
        // Checks the test's own premise: without it the second row could pass although the answer
        // had come only after the opening.
        QCOMPARE(answeredWhileOpening, duringOpening);

        QVERIFY(LinkFixture::waitFor([&] { return !editor->injured().ssid().isEmpty(); }));
        QCOMPARE(editor->injured().status(), QStringLiteral("Kehtib"));
        // The insured status, and not the "MK" stored in the bill, decides the source.
        QCOMPARE(editor->form().RTASource->currentData().toString(), QStringLiteral("RA"));
    }

    void rightsOfAStoredBill_data()
    {
        // The Fund's corrections button appears from the doctor's level on, those of the sales and
        // goods pages only from the manager's.
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("fundAdmin");
        QTest::addColumn<bool>("cashAdmin");
        QTest::newRow("registrar") << qint32(Data::User::ReceptionLevel) << false << false;
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << true << false;
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << true << true;
        QTest::newRow("above") << qint32(Data::User::AdministratorLevel) << true << true;
    }

    void rightsOfAStoredBill()
    {
        QFETCH(qint32, level);
        QFETCH(bool, fundAdmin);
        QFETCH(bool, cashAdmin);
        EditorSetup s(level);
        s.installPrintouts();
        auto editor = s.open(Data::Appoint(), storedBill(123, 1, Data::Bill::PatientPayor), false);
        QCOMPARE(!editor->form().btnHKAdmin->isHidden(), fundAdmin);
        QCOMPARE(!editor->form().btnCashAdmin->isHidden(), cashAdmin);
        QCOMPARE(!editor->form().btnGoodsAdmin->isHidden(), cashAdmin);
        // The corrections menu is the editor's own.
        QVERIFY(editor->form().btnCashAdmin->isEnabled());
        const QString title = QStringLiteral("Raviteenuste arve");
        // The bill's id stands in the title only for a level that has a bit of AdministratorLevel;
        // the others see the bare title.
        QCOMPARE(editor->windowTitle(), level & Data::User::AdministratorLevel ? QStringLiteral("%1 - ID: 123").arg(title) : title);
        // A patient bill: approve-and-send is the Fund's.
        QVERIFY(editor->form().billApproveAndSend->isHidden());
        QVERIFY(editor->form().billEmail->isEnabled());
    }

    void newGoodsBillWithLockedKind()
    {
        // The default level is the doctor's. The three admin buttons stay hidden because the bill
        // is new, although a doctor sees the Fund's on a stored bill.
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(2, Data::Bill::PatientPayor), true);
        Ui::billDialog &ui = editor->form();
        QCOMPARE(ui.billTab->currentWidget(), ui.tab_products);
        QVERIFY(!tabEnabled(*editor, ui.tab_tk));
        QVERIFY(!tabEnabled(*editor, ui.tab_bill));
        QVERIFY(tabEnabled(*editor, ui.tab_products));
        QVERIFY(ui.billApproveAndSend->isHidden());
        // No printing hooks are installed here, and the bill is not stored: changing and deleting
        // need a stored one.
        for (QToolButton *off : {ui.billPrint, ui.billPDF, ui.billEmail, ui.billChange, ui.billDelete})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        for (QToolButton *hidden : {ui.btnHKAdmin, ui.btnCashAdmin, ui.btnGoodsAdmin})
            QVERIFY(hidden->isHidden());
        // A new bill's rows can be edited in place, while a stored bill opens with NoEditTriggers.
        QCOMPARE(ui.billView_3->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        // A new bill starts in status 1, open, without the test having set any status.
        QCOMPARE(editor->bill().status().status(), 1);
        QVERIFY(editor->isConstructed());
    }

    void newBillWithoutLockedKindOffersEveryPage()
    {
        // The counterpart of the locked kind: the bill is a patient bill, yet all three pages can
        // be used, and the kind only chooses the page shown first.
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        for (QWidget *page : {ui.tab_tk, ui.tab_bill, ui.tab_products})
            QVERIFY(tabEnabled(*editor, page));
        // All three row models exist and are empty, so rows can be added to any page before it has
        // been opened.
        for (BillsRowModel *rows : {editor->fundRows(), editor->patientRows(), editor->goodsRows()}) {
            QVERIFY(rows);
            QCOMPARE(rows->rowCount(), 0);
        }
        QCOMPARE(editor->patientRows()->kind(), int(Data::Bill::SalesBill));
        QVERIFY(editor->goodsRows()->isSales());
        QCOMPARE(ui.billTab->currentWidget(), ui.tab_bill);
    }

    void firmWithoutTheFundHasNoFundPage()
    {
        EditorSetup s;
        // An explicit false takes the page out. Other tests leave the setting unset and have the
        // Fund page.
        s.setFirm("Company/HK", false);
        auto editor = s.open(visit(patientAged(40)), newBill(2, Data::Bill::PatientPayor), true);
        Ui::billDialog &ui = editor->form();
        // The page is removed from the tabs, not just disabled, so the remaining two move up: code
        // that finds a page by a fixed number would reach the wrong one. Hence the helpers look up
        // the index by the page widget.
        QCOMPARE(ui.billTab->indexOf(ui.tab_tk), -1);
        QCOMPARE(ui.billTab->count(), 2);
        QCOMPARE(ui.billTab->currentWidget(), ui.tab_products);
        QVERIFY(ui.billApproveAndSend->isHidden());
        QVERIFY(ui.billTotal_HKPaid->isHidden());
        QVERIFY(!editor->usesNewFundRules());
    }

    void deletedAndLockedBillsCannotChange()
    {
        EditorSetup s(Data::User::DoctorLevel);
        Data::Bill deleted = storedBill(8, 1, Data::Bill::PatientPayor);
        // Deleted by and deleted at are what mark the bill; the status stays 1, and the buttons
        // are off all the same.
        deleted.setDeletedBy(quint16(VisitDoctor));
        deleted.setDeletedTime(QDateTime(QDate(2024, 3, 3), QTime(9, 15)));
        auto editor = s.open(Data::Appoint(), deleted, false);
        for (QToolButton *off : {editor->form().billChange, editor->form().billDelete, editor->form().billApprove,
                                 editor->form().billApprovePay, editor->form().billSave})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        // The three parts are built from the times in storedBill and the names in the model's user
        // list. Added and changed stand on two lines, while the deletion follows the change on the
        // same line after a tab.
        QCOMPARE(editor->form().labelChanges->text(),
                 QStringLiteral("Lisatud:\t\t01.03.2024 10:00:00, Kati Kasutaja\nMuudetud:\t02.03.2024 11:30:00, Tiina Arst"
                                "\tKustuatud:\t03.03.2024 09:15:00, Tiina Arst"));
        // Two pages show the same log, and both are filled although only one of them is the bill's
        // own.
        QCOMPARE(editor->form().labelChanges_3->text(), editor->form().labelChanges->text());
        // A bill never changed names no change, not a lone comma.
        Data::Bill unchanged = storedBill(10, 1, Data::Bill::PatientPayor);
        unchanged.setChangedBy(0);
        unchanged.setChangedTime(QDateTime());
        auto fresh = s.open(Data::Appoint(), unchanged, false);
        QCOMPARE(fresh->form().labelChanges->text(), QStringLiteral("Lisatud:\t\t01.03.2024 10:00:00, Kati Kasutaja\nMuudetud:\t"));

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
        // Short, so the opening gives up after 300 ms; the EditorSetup destructor sets the usual
        // time again.
        BillDialog::setPatientWaitTimeout(300);
        Data::Patient partial;
        partial.setCommonId(3);
        // The fetch type 1 and the nearly empty record make the opening ask the server, which
        // holds the request back.
        partial.setFetchType(Data::Patient::FetchType(1));
        auto editor = s.open(visit(partial), newBill(1, Data::Bill::PatientPayor));
        // One box and no second one: the opening stops at the first failure instead of going on
        // without a patient.
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral(
                                   "Arve koostamine|Patsiendi andmete laadimisel tekkis viga!\nPalun sulgege arve ja koostage uuesti.")});
        // The dialog object exists all the same, so a caller has to ask isConstructed before using
        // it; the three row models are null.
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
        // The opening appends the region to the stored street address, hence the comma and the
        // comparison of the beginning only.
        QVERIFY(editor->form().patientAddress->text().startsWith(QStringLiteral("Pärnu mnt 22-5, ")));
        QCOMPARE(editor->bill().patient().id(), 1);
        // The country code goes into the bill as text, although the record holds a number.
        QCOMPARE(editor->bill().patientCountryCode(), QByteArray("49"));
    }

    // A credit note starts from the credited bill, whose patient has the address with its region:
    // the region is not added a second time.
    void copiedBillKeepsTheAddress()
    {
        EditorSetup s;
        // The first editor only serves to produce a bill as an opening leaves it, with the region
        // already in the address.
        auto first = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        QVERIFY(first->isConstructed());
        const Data::Patient shown = first->bill().patient();
        QVERIFY(shown.address().startsWith(QStringLiteral("Pärnu mnt 22-5, ")));
        // Only the credit mark and the cleared id turn the first editor's bill into the starting
        // point of a credit note; the patient inside it is untouched.
        Data::Bill credited = with(first->bill(), "credit", "1");
        credited.setBillId(0);
        Data::Appoint appoint = visit(shown);
        // The visit carries the patient as already shown. An opening that appended the region
        // again would make the address longer than `shown` has it.
        auto note = s.open(appoint, credited);
        QVERIFY(note->isConstructed());
        QCOMPARE(note->bill().patient().address(), shown.address());
        QCOMPARE(note->form().patientAddress_2->text(), shown.address());
    }

    // ---- defaults of a new bill ----

    void visitTypesLeftOutByAge_data()
    {
        // The offered types shrink with age: 13 and 14 are gone at 15, 10 and 12 as well at 20,
        // and 4 at 21. The row of age 20 shows that type 4 outlasts 10 and 12. Without a birth
        // date nothing is left out.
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
        // The full list in the order the editor offers it. The expected list is made by leaving
        // codes out of it, so the order is checked too.
        const QStringList all{"1", "2", "3", "4", "10", "11", "12", "13", "14", "31", "33"};
        QStringList expected;
        for (const QString &code : all) {
            if (!missing.contains(code))
                expected << code;
        }
        QCOMPARE(itemData(editor->form().type), expected);
        // The sales page's list has to match the Fund page's, since both are filled by the same
        // rule.
        QCOMPARE(itemData(editor->form().type_2), expected);
    }

    void dueDates()
    {
        EditorSetup s;
        // A number counts days. The setting arrives as bytes, as it would from the server.
        s.setFirm("Bills/dueDate", QByteArray("14"));
        auto days = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        QCOMPARE(days->form().payDate->date(), QDate::currentDate().addDays(14));
        QCOMPARE(days->form().payDate_2->date(), QDate::currentDate().addDays(14));
        // Fourteen days is none of the choices the page offers as radio buttons, so none of them
        // may look chosen. The payer's button lies on the same page and is left out of the check.
        for (QRadioButton *choice : days->form().tab_bill->findChildren<QRadioButton *>()) {
            if (choice->objectName() != QLatin1String("payorClient"))
                QVERIFY2(!choice->isChecked(), qPrintable(choice->objectName()));
        }
        // Without "Bills/changePayDate" the user cannot alter the date by hand.
        QVERIFY(days->form().payDate->isReadOnly());

        // The value names a choice, here "k1", the radio button for one month: it is checked on
        // both pages and the date is reckoned in months.
        s.setFirm("Bills/dueDate", QByteArray("k1"));
        s.setFirm("Bills/changePayDate", true);
        auto month = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        QVERIFY(month->form().k1->isChecked());
        QVERIFY(month->form().k1_2->isChecked());
        QVERIFY(!month->form().p7->isChecked());
        QCOMPARE(month->form().payDate->date(), QDate::currentDate().addMonths(1));
        // The setting turned on above is what lifts the read-only state; the choice of one month
        // alone would not.
        QVERIFY(!month->form().payDate->isReadOnly());
    }

    // The rule the rows pin down: a user of doctor's level becomes the bill's doctor; a
    // receptionist, or a doctor who also has administrator rights, gets the visit's doctor; a
    // goods bill names the user whatever the level.
    void doctorOfANewBill_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<quint32>("doctor");
        QTest::newRow("doctor, own bill") << qint32(Data::User::DoctorLevel) << 1 << UserId;
        QTest::newRow("receptionist") << qint32(Data::User::ReceptionLevel) << 1 << quint32(VisitDoctor);
        QTest::newRow("widest rights") << qint32(Data::User::DoctorLevel | Data::User::AdministratorLevel) << 0 << quint32(VisitDoctor);
        QTest::newRow("goods bill") << qint32(Data::User::ReceptionLevel) << 2 << UserId;
    }

    void doctorOfANewBill()
    {
        QFETCH(qint32, level);
        QFETCH(int, type);
        QFETCH(quint32, doctor);
        EditorSetup s(level);
        // Only a Fund bill is paid by the Fund; the payer has to match the kind the row asks for.
        const auto payor = type == 0 ? Data::Bill::HealthInsuranceFundPayor : Data::Bill::PatientPayor;
        auto editor = s.open(visit(patientAged(40)), newBill(type, payor));
        // The id is widened before comparing, as the table's column is a quint32 to hold either
        // constant.
        QCOMPARE(quint32(editor->bill().doctor().id()), doctor);
    }

    // The Fund page's check boxes show their box unticked, as every other check box does.
    void fundCheckBoxesShowTheirBox()
    {
        EditorSetup s;
        // Visit type 1 keeps the opening from marking the visit as urgent; the boxes are cleared
        // below all the same.
        auto editor = s.open(visit(patientAged(40), 1), newBill(0, Data::Bill::HealthInsuranceFundPayor));
        editor->form().billTab->setCurrentWidget(editor->form().tab_tk);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        for (QCheckBox *box : {editor->form().urgent, editor->form().disability}) {
            box->setChecked(false);
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            // The rectangle where the style draws the box, asked from the widget's own style so
            // that the form's style sheet is taken into account. An empty rectangle would make the
            // count below pass with nothing drawn, so its size is checked first.
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            QVERIFY2(indicator.width() > 4 && indicator.height() > 4, qPrintable(box->objectName()));
            // A fixed 32-bit format with alpha, so that qAlpha reads each pixel alike whatever
            // format the grab returned.
            const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // Counts the pixels that are more than half opaque. An outline one pixel wide has 2 *
            // (w + h) - 4 of them, the corners being counted once: 48 for a box of 13 x 13. Fewer
            // means that part of the frame is not drawn.
            int drawn = 0;
            for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
                for (int x = indicator.left(); x <= indicator.right(); ++x)
                    drawn += qAlpha(shot.pixel(x, y)) > 128;
            }
            // Its frame at least: the whole outline of the box.
            QVERIFY2(drawn >= 2 * (indicator.width() + indicator.height()) - 4,
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(box->objectName()).arg(drawn).arg(indicator.width() * indicator.height())));
        }
    }

    void visitTypeAndUrgency()
    {
        EditorSetup s;
        // Visit type 1 on a Fund bill becomes 4 for a patient of 19 and stays 1 at 20, so the two
        // editors stand on either side of the age limit.
        auto young = s.open(visit(patientAged(19), 1), newBill(0, Data::Bill::HealthInsuranceFundPayor));
        QCOMPARE(young->bill().appType(), QByteArray("4"));
        auto adult = s.open(visit(patientAged(20), 1), newBill(0, Data::Bill::HealthInsuranceFundPayor));
        QCOMPARE(adult->bill().appType(), QByteArray("1"));
        // Visit type 3 marks a Fund bill as urgent. The same visit on a patient bill does not, so
        // the mark depends on the kind as well.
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
        // The patient's own discount is a number and the bill's a text with a per cent sign: 10
        // becomes "10%" without decimals and 12.5 becomes "12.5%".
        patient.setDiscount(10);
        auto editor = s.open(visit(patient), newBill(1, Data::Bill::PatientPayor));
        QCOMPARE(editor->bill().billDiscount(), QByteArray("10%"));
        QCOMPARE(editor->form().patientDiscount->text(), QStringLiteral("10%"));
        patient.setDiscount(12.5);
        QCOMPARE(s.open(visit(patient), newBill(1, Data::Bill::PatientPayor))->bill().billDiscount(), QByteArray("12.5%"));
        // A bill made by hand, marked "manualAdd", does not take over the patient's discount,
        // although the patient here still has 12.5.
        auto manual = s.open(visit(patient), with(newBill(1, Data::Bill::PatientPayor), "manualAdd", "true"));
        QVERIFY(manual->bill().billDiscount().isEmpty());
    }

    void personalCodeRequired()
    {
        EditorSetup s;
        s.setFirm("Bills/ssRequired", true);
        // The code "!123" is not empty, yet it counts as no personal code.
        auto editor = s.open(visit(patientAged(40, "!123")), newBill(1, Data::Bill::PatientPayor));
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve koostamine|Arvet ei saa koostada - patsiendil puudub isikukood!")});
        for (QToolButton *off : {editor->form().billSave, editor->form().billPrint, editor->form().billPDF,
                                 editor->form().billApprove, editor->form().billApprovePay})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        // Unlike the failed loading of a patient, this refusal leaves a complete editor: the user
        // sees the bill and cannot store, print or approve it.
        QVERIFY(editor->isConstructed());
        s.notifier.boxes.clear();
        // A bill made by hand is exempt from the requirement. The editor is not kept, since only
        // the boxes shown during the opening matter.
        s.open(visit(patientAged(40, "!123")), with(newBill(1, Data::Bill::PatientPayor), "manualAdd", "true"));
        QVERIFY(s.notifier.boxes.isEmpty());
    }

    // ---- a stored bill shown ----

    void currencyOfTheTotalLabel_data()
    {
        // Estonia went over to the euro on 1 January 2011. For an approved bill the closing date
        // decides: December 2010 keeps kroons and January 2011 shows euros, although the bill's
        // own currency says EEK in all three rows. An open bill has no closing date and follows
        // its currency.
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
        // The status record is made again with the bill's id, replacing the status 1 that
        // storedBill gave.
        bill.setStatus(Data::BillStatus(20, status));
        bill.setBillClosed(closed);
        auto editor = s.open(Data::Appoint(), bill, false);
        QCOMPARE(editor->form().labelTotalCash->text(), label);
        // The Fund page's label does not follow the bill's currency: it says EUR in all three
        // rows.
        QCOMPARE(editor->form().labelTotalHK->text(), QStringLiteral("Arve summa (EUR)"));
    }

    void storedFieldsAndCreditComment()
    {
        EditorSetup s;
        Data::Bill bill = storedBill(21, 1, Data::Bill::PatientPayor);
        // The text shown is put together from the credited bill's number and the comment "C". No
        // preset matches it, so the list stands on "MUU" and the text goes into the free field.
        bill = with(with(with(bill, "credit", "1"), "parentPrNo", "1001"), "bComm", "C");
        bill.setBillClosed(QDate(2024, 3, 5));
        auto editor = s.open(Data::Appoint(), bill, false);
        Ui::billDialog &ui = editor->form();
        QCOMPARE(ui.editBillCommentCombo2->currentText(), QStringLiteral("MUU"));
        QVERIFY(!ui.editBillComment2->isHidden());
        QCOMPARE(ui.editBillComment2->text(), QStringLiteral("Krediteerib arvet: 1001, C"));
        // The sales page shows the number with its prefix, the Fund page without it, from the same
        // two fields of the bill.
        QCOMPARE(ui.number_2->text(), QStringLiteral("A-1001"));
        QCOMPARE(ui.number->text(), QStringLiteral("1001"));
        // Dates are shown with a two-digit year. The start comes from billStarted and the end from
        // billClosed.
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
        // "dv1" holds the index for the whole bill, and the rows get it as their own parameter.
        // The three rows cover a check-up code without an index, one that has its own, and another
        // service.
        Data::Bill bill = with(with(storedBill(23, 0, Data::Bill::HealthInsuranceFundPayor), "dv1", "12"), "newRTA", "true");
        Data::BillRow withDmf = row("52402", 10, 1);
        Data::StringMap marks;
        marks.insert(QStringLiteral("DMF"), QStringLiteral("5"));
        withDmf.setParameters(marks);
        bill.setRows({row("52400", 10, 1), withDmf, row("52410", 10, 1)});
        auto editor = s.open(Data::Appoint(), bill, false);
        const Data::BillRowList rows = editor->bill().rows();
        // The first row is filled with the bill's 12, the second keeps its own 5, and the third,
        // no check-up, gets nothing. A rule that overwrote would show 12 in the second.
        QCOMPARE(rows.at(0).parameters().value(QStringLiteral("DMF")), QStringLiteral("12"));
        QCOMPARE(rows.at(1).parameters().value(QStringLiteral("DMF")), QStringLiteral("5"));
        QVERIFY(!rows.at(2).parameters().contains(QStringLiteral("DMF")));
        QCOMPARE(editor->fundRows()->rowCount(), 3);
    }

    // ---- the Fund page ----

    void euInsuredPatient()
    {
        EditorSetup s;
        // Four parameters, not one, make the patient insured elsewhere in the EU; their values do
        // not matter to this test, so they are all "x".
        Data::Patient patient = patientAged(40);
        for (const char *key : {"elc", "elt", "elto", "elco"})
            patient.setParameter(QLatin1String(key), QStringLiteral("x"));
        const int asked = s.link.server->requests(Data::XteeType).size();
        auto editor = s.open(visit(patient), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        QCOMPARE(editor->form().labelInjured->text(), QStringLiteral("EL kindlustatu"));
        QVERIFY(editor->usesNewFundRules());
        // The financing source and the partner follow from the EU insurance at once, with no
        // answer from a server.
        QCOMPARE(editor->form().RTASource->currentData().toString(), QStringLiteral("VA"));
        QCOMPARE(editor->form().RTAPartnerInput->currentData().toString(), QStringLiteral("74000091"));
        QVERIFY(tabEnabled(*editor, editor->form().tab_tk));
        // A later round trip shows that no insured-status query went out.
        s.link.socket->call(s.link.socket.get(), Data::Request(Data::PatientGuardianType), 5000);
        QCOMPARE(s.link.server->requests(Data::XteeType).size(), asked);
    }

    void foreignCodeUsesTheFundPageOnlyForUrgentVisits_data()
    {
        // A personal code that is not Estonian keeps the Fund page closed for an ordinary visit;
        // types 3 and 4 open it.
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
        // The foreign patient needs all three: a code of another form, the Estonian mark taken
        // away and another country.
        Data::Patient foreign = patientAged(40, "X1234");
        foreign.setEst(false);
        foreign.setCountry(51);
        // The kind is not locked, as a locked patient bill would have the Fund page disabled for a
        // different reason.
        auto editor = s.open(visit(foreign, quint8(visitType)), newBill(1, Data::Bill::PatientPayor), false);
        QCOMPARE(tabEnabled(*editor, editor->form().tab_tk), enabled);
    }

    void sentFundBill()
    {
        EditorSetup s(Data::User::ManagerLevel);
        s.installPrintouts();
        // "newRTA" puts the bill under the newer rules although open() is called with the older
        // ones, and "xtee" marks it as sent.
        Data::Bill bill = with(with(storedBill(30, 0, Data::Bill::HealthInsuranceFundPayor), "newRTA", "true"), "xtee", "1");
        bill = with(bill, "RTASource", "MK");
        bill = with(bill, "HKID", "TK-77");
        auto editor = s.open(Data::Appoint(), bill, false);
        QVERIFY(editor->usesNewFundRules());
        // A bill already sent cannot be sent again. The delete button then reads "Tühista",
        // cancelling at the Fund, where an unsent bill reads "Kustuta".
        QVERIFY(!editor->form().billApproveAndSend->isEnabled());
        // The caption is compared only where the rights leave the button on; they are not what
        // this test is about.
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
        // Two settings and a receptionist. Where only managers may send, the send button is off
        // and approving stays on offer, even if approving is switched off as well, as the row
        // "both" shows. Approving disappears only when the user may send.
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
        EditorSetup s(Data::User::ReceptionLevel);
        // The hooks are in place, so a disabled button below can be put down to the two settings.
        s.installPrintouts();
        s.setFirm("Bills/sendHkOnlyManager", onlyManager);
        s.setFirm("Bills/disableSaveAndApproveHK", noApprove);
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        QCOMPARE(editor->form().billApproveAndSend->isEnabled(), sendEnabled);
        QCOMPARE(!editor->form().billApprove->isHidden(), approveShown);
        // The tool tip explains the disabled button and is compared only in that case.
        if (!sendEnabled)
            QCOMPARE(editor->form().billApproveAndSend->toolTip(),
                     QStringLiteral("Tervisekassa arvete edastamine lubatud ainult juhatajatele."));
    }

    void olderRulesHideTheNewerFields()
    {
        EditorSetup s;
        // The first editor is under the older rules and the second, further down, under the newer
        // ones. Both look at the same fields, so each check has its opposite.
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
        // The row list loses a column under the older rules, in line with the hidden fields of the
        // page.
        QVERIFY(ui.billView->isColumnHidden(1));
        QVERIFY(!ui.diagVal1->isHidden());
        // The default reasons are coded differently by the two rule sets, "T0002" here and "2"
        // below, so the code stored must match the rules the bill is under.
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
        // The ordinary bill is kept as it is and copied for the specialist, so the two differ in
        // the doctor only.
        Data::Bill plain = newBill(0, Data::Bill::HealthInsuranceFundPayor);
        Data::User specialist;
        specialist.setId(VisitDoctor);
        specialist.setLevel(Data::User::DoctorLevel);
        // The speciality parameter of the bill's own doctor decides, not the user's level or the
        // visit.
        specialist.setParam(QStringLiteral("speciality"), QByteArray("E300"));
        Data::Bill special = plain;
        special.setDoctor(specialist);
        auto editor = s.open(visit(patientAged(40)), special, true, true);
        QVERIFY(!editor->form().diagDiff1->isHidden());
        QCOMPARE(itemData(editor->form().diagDiffO), (QStringList{"1", "2"}));
        // The line of help has a third column only while the severity lists are shown.
        QCOMPARE(editor->form().diagHelp->text(), QStringLiteral("diagnoosi kood\tesmane/korduv\traskusaste"));
        auto ordinary = s.open(visit(patientAged(40)), plain, true, true);
        // The same page without the speciality: the lists are hidden, and the help speaks of the
        // illness's first or repeated occurrence only.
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
        // The last columns show what follows from the status. An incapacity pension or the age of
        // 63 makes a pensioner for the benefit. An insured patient has the source "RA", an
        // uninsured one "MK", and an uninsured one with EU insurance "VA"; the two latter also fix
        // the speciality.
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
        // Stands for the benefit window: the function returned is what the editor calls with the
        // patient's code and the pensioner mark, and the test collects those calls.
        hooks.benefitWidget = [&handed](QFrame *, const BillHooks::BenefitLimits &) {
            return [&handed](const QString &code, bool flag) { handed.append({code, flag}); };
        };
        BillHooks::install(hooks);
        Data::Bill bill = newBill(0, Data::Bill::HealthInsuranceFundPayor);
        if (eu)
            bill = with(bill, "EL", "1");
        auto editor = s.open(visit(patientAged(age)), bill, true, true);
        // The answer is made by hand and given straight to the editor, so status, pension and code
        // are exactly those of the row.
        Data::Injured injured;
        injured.setStatus(status);
        injured.setSsid("38001085718");
        injured.setPensioner("Ei");
        injured.setTvlPensioner(pension);
        injured.setHk("01");
        Data::Response answer(Data::XteeType, QVariant::fromValue(injured));
        editor->setInjuredStatus(answer);
        QCOMPARE(editor->form().labelInjured->text(), label);
        // The red is appended to the label's style sheet, hence the check of its end.
        QCOMPARE(editor->form().labelInjured->styleSheet().endsWith(QLatin1String(";color: red;")), red);
        QCOMPARE(handed.last(), qMakePair(QStringLiteral("38001085718"), pensioner));
        QCOMPARE(editor->form().RTASource->currentData().toString(), source);
        // Insured rows leave the speciality open, since it then follows the profile and not the
        // status.
        if (!speciality.isEmpty())
            QCOMPARE(editor->form().RTASpecialityInput->currentData().toString(), speciality);
        QCOMPARE(editor->bill().patientHKCode(), QByteArray("01"));
        // The department is stored as the bare code, while the page shows it with its name from
        // the code table.
        QCOMPARE(editor->form().HK->text(), QStringLiteral("01 Harju osakond"));
    }

    // The insured status reads whole in the width the page gives it at the editor's usual size
    // on the desktop (about 600 px beside the benefit button): every line as the label lays it
    // out lies within that width and the height the label asks for there.
    void insuredStatusReadsWhole()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        Data::Injured injured;
        injured.setStatus(QStringLiteral("Kehtib"));
        injured.setSsid("38001085718");
        injured.setPensioner("Ei");
        injured.setTvlPensioner("Ei");
        editor->setInjuredStatus(Data::Response(Data::XteeType, QVariant::fromValue(injured)));
        QLabel *label = editor->form().labelInjured;
        QCOMPARE(label->text(), QStringLiteral("Kindlustatus: Kehtib        Vanaduspensionär: Ei        Töövõimetuspensionär: Ei"));
        const int width = 600;
        // A label draws its text inside its frame and margin, so that border is taken off on all
        // four sides before asking whether the text fits.
        const int frame = label->frameWidth() + label->margin();
        // A label that wraps has a height for each width; one that does not gives the height of
        // its size hint. Asking the wrong one would compare with a height the layout does not use.
        const int height = label->hasHeightForWidth() ? label->heightForWidth(width) : label->sizeHint().height();
        const QRect room(frame, frame, width - 2 * frame, height - 2 * frame);
        // The same alignment and wrapping as the label has, so that boundingRect breaks the lines
        // where the label will.
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect needed = QFontMetrics(label->font()).boundingRect(room, flags, label->text());
        QVERIFY2(room.contains(needed), qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(needed.width()).arg(needed.height())
                                                        .arg(room.width()).arg(room.height())));
    }

    void detaineeClinic()
    {
        EditorSetup s;
        // The table of the test has the prison's speciality next to the usual one. A choice can be
        // set only if its code is in the list, so without row 4 the page could not show
        // "71700099".
        ModelFixture::codeTable(QStringLiteral("RTA"), 4,
                                {{"1", "source", "RA", "Ravikindlustus", "ALL"}, {"2", "source", "MK", "Mittekindlustatu", "ALL"},
                                 {"3", "speciality", "71700001", "Hambaravi", "ALL"},
                                 {"4", "speciality", "71700099", "Vanglaravi", "ALL"}});
        Data::Clinic prison;
        // The id is that of the visit's clinic; its two parameters switch the page to treatment of
        // detainees and name the speciality.
        prison.setId(2);
        prison.setParameter(QStringLiteral("DetaineeTreatment"), true);
        prison.setParameter(QStringLiteral("DetaineeSpeciality"), QStringLiteral("71700099"));
        s.model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(Data::ClinicList({prison}))));
        s.setFirm("Company/HK", true);
        // The warning for uninsured patients is switched on, so the empty list of boxes at the end
        // shows that it was held back for a detainee and not merely turned off.
        s.setFirm("Bills/HKInjuredPopup", true);
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        Data::Injured injured;
        injured.setStatus(QStringLiteral("Ei kehti"));
        injured.setSsid("38001085718");
        editor->setInjuredStatus(Data::Response(Data::XteeType, QVariant::fromValue(injured)));
        // The notice replaces the insured status as a whole, and it is not red: not being insured
        // is expected here.
        QCOMPARE(editor->form().labelInjured->text(),
                 QStringLiteral("Kinnipidamisasutuses osutatud teenuste raviarve mittekindlustatud isikule"));
        // The source is the one for uninsured patients, while the speciality comes from the clinic
        // and not from the profile.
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
        // The test gives no answer itself: the status can only have come over the link, so the
        // whole way from the query to the label is covered.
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
        // The status says insured, but no personal code is set in the answer. The editor takes
        // such an answer for a failed query and warns as if there were no insurance.
        injured.setStatus(QStringLiteral("Kehtib"));
        editor->setInjuredStatus(Data::Response(Data::XteeType, QVariant::fromValue(injured)));
        // No personal code in the answer: shown red, and the department is not taken.
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral(
                                   "Arve koostamine|Patsiendil puudub Tervisekassa kindlustatus või kindlustatuse päring ebaõnnestus!")});
        QVERIFY(editor->form().labelInjured->styleSheet().endsWith(QLatin1String(";color: red;")));
        QVERIFY(editor->bill().patientHKCode().isEmpty());
        s.notifier.boxes.clear();
        // The same answer on a bill made by hand is taken without a warning.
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
        // "A66" does not go with type 1 under the newer rules, so the type is changed to 4, or to
        // 33 where the patient's age leaves 4 out of the list. Type 10 goes with it and stays. The
        // older rules change nothing.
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
        // The type is set while the profile is still "A54"; the change of profile in the next step
        // is what may replace it.
        ui.type->setCurrentIndex(ui.type->findData(from));
        ui.profile->setCurrentIndex(ui.profile->findData(QStringLiteral("A66")));
        QCOMPARE(ui.type->currentData().toString(), expected);
        // The profile itself has to stay: a rule that changes the type must not in turn move the
        // profile away again.
        QCOMPARE(ui.profile->currentData().toString(), QStringLiteral("A66"));
        if (newRules)
            QCOMPARE(ui.RTASpecialityInput->currentData().toString(), QStringLiteral("71700001"));
    }

    void typeElevenChoosesOrthodontics_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("speciality");
        // The speciality of type 11 changes between 18 and 19 years, so the rows stand on either
        // side of that limit.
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
        // The starting profile is set explicitly, and the choice of type 11 moves it from "A66" to
        // "A68". This is the coupling in the other direction: here the type changes the profile.
        ui.profile->setCurrentIndex(ui.profile->findData(QStringLiteral("A66")));
        ui.type->setCurrentIndex(ui.type->findData(QStringLiteral("11")));
        QCOMPARE(ui.profile->currentData().toString(), QStringLiteral("A68"));
        QCOMPARE(ui.type->currentData().toString(), QStringLiteral("11"));
        QCOMPARE(ui.RTASpecialityInput->currentData().toString(), speciality);
    }

    // The specialities offered are those the profile may bill, the first of them chosen unless
    // the profile names its own; each later choice of profile or visit type chooses so again.
    void specialitiesFollowTheProfile_data()
    {
        // `before` is the profile from which the choice is made. The second row has the same
        // profile before and after, so only the change of visit type can renew the choice there.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("chosen");
        const QStringList orthodontics{"71700003", "71700018", "71800101", "76100010"};
        QTest::newRow("orthodontics after dentistry") << "A66" << "A68" << "2" << orthodontics << "71700003";
        QTest::newRow("orthodontics again, another visit type") << "A68" << "A68" << "1" << orthodontics << "71700003";
        QTest::newRow("dentistry names its own") << "A68" << "A66" << "2" << QStringList{"71700001", "71800101", "76100010"}
                                                 << "71700001";
        QTest::newRow("surgery: those of every profile") << "A66" << "A36" << "2" << QStringList{"71800101", "76100010"}
                                                         << "71800101";
    }

    void specialitiesFollowTheProfile()
    {
        QFETCH(QString, before);
        QFETCH(QString, profile);
        QFETCH(QString, type);
        QFETCH(QStringList, offered);
        QFETCH(QString, chosen);
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor));
        Ui::billDialog &ui = editor->form();
        // The rows that end with type 2 rely on the visit having set it.
        QCOMPARE(ui.type->currentData().toString(), QStringLiteral("2"));
        ui.profile->setCurrentIndex(ui.profile->findData(before));
        QCOMPARE(ui.profile->currentData().toString(), before);
        // The last one chosen by hand.
        ui.RTASpecialityInput->setCurrentIndex(ui.RTASpecialityInput->count() - 1);
        // Two changes, each of which may renew the list. The last entry was chosen before them, so
        // a list that kept the user's choice would end on "76100010" and not on the expected one.
        ui.profile->setCurrentIndex(ui.profile->findData(profile));
        ui.type->setCurrentIndex(ui.type->findData(type));
        QCOMPARE(ui.profile->currentData().toString(), profile);
        QCOMPARE(ui.type->currentData().toString(), type);
        // The list is compared as a whole: specialities of the earlier profile must be gone, not
        // just unselected.
        QCOMPARE(itemData(ui.RTASpecialityInput), offered);
        QCOMPARE(ui.RTASpecialityInput->currentData().toString(), chosen);
    }

    void benefitLimitLocksTheFundPage()
    {
        EditorSetup s;
        // Receives the function the editor hands to the benefit window, through which that window
        // reports the limit; calling it below plays the window's part.
        BillHooks::BenefitLimits limits;
        BillHooks hooks;
        QPointer<QLineEdit> shown;
        hooks.benefitWidget = [&limits, &shown](QFrame *frame, const BillHooks::BenefitLimits &given) {
            limits = given;
            // The field is made as a child of the editor's frame, so it comes under the style
            // sheet in force there. Its look is checked further down.
            shown = new QLineEdit(QStringLiteral("150.00"), frame);
            shown->setReadOnly(true);
            shown->resize(80, 24);
            // An empty function: the patient's code and pensioner mark are not of interest to this
            // test.
            return BillHooks::BenefitPatient();
        };
        BillHooks::install(hooks);
        auto editor = s.open(visit(patientAged(40), 33, "A66"), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        QVERIFY(limits);
        // The benefit widget's read-only fields look like the form's own.
        QVERIFY(shown);
        const QImage field = shown->grab().toImage();
        // A pixel near the right edge at half height, beyond the text "150.00", so the background
        // is measured and not a letter.
        QCOMPARE(field.pixelColor(field.width() - 4, field.height() / 2).name(), QStringLiteral("#dbdbdb"));
        // Before any report the limit is -1, which stands apart from a limit of 0.
        QCOMPARE(editor->treatmentLimit(), -1.0);
        // A report without a limit locks nothing; the report of 150 below does. The pair shows
        // that the lock depends on the values reported and not on the call as such.
        limits(0, -1, "X");
        QVERIFY(editor->form().profile->isEnabled());
        limits(150, 0, "R");
        QCOMPARE(editor->treatmentLimit(), 150.0);
        Ui::billDialog &ui = editor->form();
        QVERIFY(!ui.profile->isEnabled());
        QVERIFY(!ui.type->isEnabled());
        QVERIFY(!ui.addRow->isEnabled());
        // Two columns of the rows and several diagnosis fields go with the lock, while the visit
        // type 33 from the visit is kept and only disabled.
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
        // Demo patient 33 is a child; the guardian offered is demo patient 1, whose id is the data
        // of the entry.
        child.setCommonId(33);
        child.setFetchType(Data::Patient::FetchType(1));
        auto editor = s.open(visit(child), newBill(1, Data::Bill::PatientPayor));
        // The guardians are asked for after the opening, so the box appears only when the answer
        // has come.
        QVERIFY(LinkFixture::waitFor([&] { return !editor->form().billGuardianBox->isHidden(); }));
        Ui::billDialog &ui = editor->form();
        // The empty first entry and one guardian. The chosen entry's data is what the bill stores
        // as "guardian".
        QCOMPARE(ui.billGuardianSelect->count(), 2);
        QVERIFY(ui.billGuardianSelect->itemText(1).startsWith(QStringLiteral("Mari Tamm - ")));
        QCOMPARE(ui.billGuardianSelect->itemData(1).toUInt(), 1u);
        QVERIFY(!ui.billGuardianBox_2->isHidden());

        auto alone = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        // An own question of the same type, sent after the editor's: once it is answered, the
        // editor's answer has been received as well. The zero wait that follows lets queued
        // signals be delivered, so the box being hidden is an outcome and not just a matter of
        // haste.
        s.link.socket->call(s.link.socket.get(), Data::Request(Data::PatientGuardianType), 5000);
        QTest::qWait(0);
        QVERIFY(alone->form().billGuardianBox->isHidden());
    }

    void reopenedEditorStoresWhatAFreshOneStores()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // The same steps for each bill. A failed check inside returns from the lambda only, so the
        // callers go on to look at the number of stored bills themselves.
        const auto approve = [&](BillDialog &editor) {
            addRows(editor.patientRows(), {cashRow("1001", 10, 2)});
            editor.on_billApprove_clicked();
            QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        };
        auto fresh = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        approve(*fresh);
        QCOMPARE(fresh->storedBills().size(), 1);
        // The bill of an editor used once is the measure for the bill that an editor used twice
        // has to store.
        const Data::Bill expected = fresh->storedBills().first();

        // The first bill leaves a guardian, a discount and a row behind in the form.
        Data::Patient child;
        child.setCommonId(33);
        child.setFetchType(Data::Patient::FetchType(1));
        auto reused = s.open(visit(child), newBill(1, Data::Bill::PatientPayor), false);
        QVERIFY(LinkFixture::waitFor([&] { return !reused->form().billGuardianBox->isHidden(); }));
        // The guardian and the discount are set by hand: both would go into the next bill if
        // opening again did not clear them.
        reused->form().billGuardianSelect->setCurrentIndex(1);
        reused->form().patientDiscount->setText(QStringLiteral("5"));
        approve(*reused);
        QCOMPARE(reused->storedBills().size(), 1);
        QCOMPARE(reused->storedBills().first().parameter(QStringLiteral("guardian")), QStringLiteral("1"));

        // Reopening has to bring the editor to the state of a new one; the return value says
        // whether the editor can be used again at all.
        QVERIFY(reused->reopen(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor)));
        QVERIFY(reused->isConstructed());
        Ui::billDialog &ui = reused->form();
        QVERIFY(ui.billGuardianBox->isHidden());
        QCOMPARE(ui.billGuardianSelect->count(), 0);
        QVERIFY(ui.patientDiscount->text().isEmpty());
        QCOMPARE(reused->patientRows()->rowCount(), 0);
        // The list of discount reasons is filled anew at each opening. Equal counts show that its
        // entries were replaced and not added a second time.
        QCOMPARE(ui.discountCombo->count(), fresh->form().discountCombo->count());
        QVERIFY(reused->storedBills().isEmpty());
        approve(*reused);
        QCOMPARE(reused->storedBills().size(), 1);
        const Data::Bill again = reused->storedBills().first();
        // A different bill with its own id: the second save must not change the bill stored from
        // the same editor before.
        QVERIFY(again.billId() != 0 && again.billId() != expected.billId());
        QCOMPARE(again.patient().id(), expected.patient().id());
        QCOMPARE(again.status().status(), expected.status().status());
        QCOMPARE(again.payDate(), expected.payDate());
        QCOMPARE(again.billDiscount(), expected.billDiscount());
        // The parameters are compared as a whole, so anything left over from the first bill, a
        // guardian among them, would show.
        QCOMPARE(again.parameters(), expected.parameters());
        QCOMPARE(again.rows().size(), 1);
        QCOMPARE(again.rows().first().serviceCode(), expected.rows().first().serviceCode());
        // Sums are compared in whole cents, so the binary rest of a double cannot make equal
        // amounts differ.
        QCOMPARE(Money::toCents(again.billPatientPaid()), Money::toCents(expected.billPatientPaid()));

        // A stored bill's editor has only part of its form: it is not reused.
        auto stored = s.open(Data::Appoint(), storedBill(11, 1, Data::Bill::PatientPayor), false);
        QVERIFY(!stored->reopen(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor)));
    }

    // An editor opened again, after a bill of another kind, payer or patient was composed and
    // stored in it, shows what a new editor opened on the bill shows, widget by widget.
    void reopenedFormIsANewEditors_data()
    {
        // The first bill's kind and payer, then the second's. The pairs go across the kinds
        // because what an opening hides or disables for one has to be undone for another.
        QTest::addColumn<int>("firstKind");
        QTest::addColumn<int>("firstPayor");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("payor");
        QTest::addColumn<bool>("newRules");
        // Whether the form was handed out before the reopening: a run of bills never asks for it.
        QTest::addColumn<bool>("handedOut");
        // Whether the bill's doctor is a specialist, whose Fund page shows the severities that
        // the bill before (an ordinary dentist's) hid.
        QTest::addColumn<bool>("specialist");
        // Whether the bill's patient works for a company, which the opening offers as the payer
        // where the bill before (a child's) hid the choice.
        QTest::addColumn<bool>("employee");
        QTest::newRow("patient bill after a child's") << 1 << 1 << 1 << 1 << false << true << false << false;
        QTest::newRow("Fund bill after a patient bill") << 1 << 1 << 0 << 0 << false << true << false << false;
        QTest::newRow("patient bill after a Fund bill") << 0 << 0 << 1 << 1 << false << true << false << false;
        QTest::newRow("goods bill after a patient bill") << 1 << 1 << 2 << 1 << false << true << false << false;
        QTest::newRow("Fund bill after a Fund bill, newer rules") << 0 << 0 << 0 << 0 << true << true << false << false;
        QTest::newRow("patient bill after a Fund bill, newer rules") << 0 << 0 << 1 << 1 << true << true << false << false;
        QTest::newRow("patient bill after a child's, form never handed out") << 1 << 1 << 1 << 1 << false << false << false << false;
        QTest::newRow("Fund bill after a patient bill, form never handed out") << 1 << 1 << 0 << 0 << false << false << false << false;
        QTest::newRow("goods bill after a Fund bill, form never handed out") << 0 << 0 << 2 << 1 << true << false << false << false;
        QTest::newRow("specialist's Fund bill after a Fund bill, form never handed out")
            << 0 << 0 << 0 << 0 << true << false << true << false;
        QTest::newRow("specialist's Fund bill after a patient bill") << 1 << 1 << 0 << 0 << false << true << true << false;
        QTest::newRow("employee's patient bill after a child's, form never handed out")
            << 1 << 1 << 1 << 1 << false << false << false << true;
        QTest::newRow("employee's goods bill after a child's patient bill") << 1 << 1 << 2 << 1 << false << true << false << true;
    }

    void reopenedFormIsANewEditors()
    {
        QFETCH(int, firstKind);
        QFETCH(int, firstPayor);
        QFETCH(int, kind);
        QFETCH(int, payor);
        QFETCH(bool, newRules);
        QFETCH(bool, handedOut);
        QFETCH(bool, specialist);
        QFETCH(bool, employee);
        EditorSetup s(Data::User::ManagerLevel);
        s.setFirm("Bills/discountText", true);
        // The bill that both editors end up with; `fresh` opens on it at once and `reused` only
        // after a different bill.
        Data::Bill bill = newBill(kind, Data::Bill::Payors(payor));
        if (specialist) {
            Data::User doctor;
            doctor.setId(VisitDoctor);
            doctor.setLevel(Data::User::DoctorLevel);
            doctor.setParam(QStringLiteral("speciality"), QByteArray("E300"));
            bill.setDoctor(doctor);
        }
        Data::Patient patient = patientAged(40);
        if (employee) {
            // A patient of its own: the others' records stay as they are.
            patient.setCommonId(42);
            patient.setCompany(5);
            s.model->patientListModel()->remember(patient);
        }
        auto fresh = s.open(visit(patient), bill, false, newRules);
        // Checks the premise: the payer box shows exactly for the employee, so the later
        // comparison has something to find.
        QCOMPARE(fresh->form().boxPayor->isHidden(), !employee);

        Data::Patient child;
        child.setCommonId(33);
        child.setFetchType(Data::Patient::FetchType(1));
        // The first bill is as different as possible: another patient, visit type 1 and profile
        // "A36".
        auto reused = s.open(visit(child, 1, "A36"), newBill(firstKind, Data::Bill::Payors(firstPayor)), false, newRules);
        BillsRowModel *rows = firstKind == 0 ? reused->fundRows() : firstKind == 1 ? reused->patientRows() : reused->goodsRows();
        addRows(rows, {cashRow("1001", 10, 2)});
        // Only rows where the form is handed out leave traces in its fields; the others go through
        // the code that has not built the form's remaining pages.
        if (handedOut) {
            reused->form().patientDiscount->setText(QStringLiteral("5"));
            // A reason and a comment chosen from their lists, which the next opening fills again.
            reused->form().discountCombo->setCurrentIndex(1);
            reused->form().editBillCommentCombo3->setCurrentIndex(1);
            reused->form().editBillComment2->setText(QStringLiteral("Märkus"));
            // Typed and taken back: the text is the form's again, its undo step and mark are not.
            QTest::keyClicks(reused->form().editBillComment3, QStringLiteral("x"));
            QTest::keyClick(reused->form().editBillComment3, Qt::Key_Backspace);
            QVERIFY(reused->form().editBillComment3->isModified());
        }
        // Whether this approval succeeds is not checked. It has run through the editor, and that
        // is what the reopening has to wipe out.
        reused->on_billApprove_clicked();
        QVERIFY(reused->form().boxPayor->isHidden());

        QVERIFY(reused->reopen(visit(patient), bill));
        QVERIFY(reused->isConstructed());
        // A page's edits are styled when it first shows: as opened, without the styles; then
        // with them, once each page was looked at in both.
        const QString sheet = QStringLiteral("css=") + fresh->property("lineEditStyleSheet").toString();
        // The text "css=" has four characters, so a longer one proves that the style sheet was not
        // empty and that the replacement below has something to remove.
        QVERIFY(sheet.size() > 4);
        // A field's style sheet appears only once its page has been shown, and the two editors
        // have not shown the same pages. Taking the sheet out of both lists leaves the remaining
        // differences.
        const auto unstyled = [sheet](QStringList states) { return states.replaceInStrings(sheet, QStringLiteral("css=")); };
        compareStates(unstyled(pageStates(*fresh, false, true)), unstyled(pageStates(*reused, false, true)));
        for (BillDialog *editor : {fresh.get(), reused.get()}) {
            QTabWidget *tabs = editor->form().billTab;
            // The page shown is remembered and set again, because the list of states contains the
            // current page.
            const int shown = tabs->currentIndex();
            for (int page = 0; page < tabs->count(); ++page)
                tabs->setCurrentIndex(page);
            tabs->setCurrentIndex(shown);
        }
        compareStates(pageStates(*fresh, false, true), pageStates(*reused, false, true));
    }

    // The insured status of the bill before, shown in red for a patient without insurance, is
    // gone when the editor is opened again on another patient's bill.
    void reopenedInsuredStatusIsTheNewPatients_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("status");
        // The red of an uninsured patient is an addition to the label's style sheet. The three
        // rows cover it being removed, set again without piling up, and set for the first time.
        QTest::newRow("insured after an uninsured patient") << "Ei kehti" << "Kehtib";
        QTest::newRow("uninsured after an uninsured patient") << "Ei kehti" << "Ei kehti";
        QTest::newRow("uninsured after an insured patient") << "Kehtib" << "Ei kehti";
    }

    void reopenedInsuredStatusIsTheNewPatients()
    {
        QFETCH(QString, before);
        QFETCH(QString, status);
        EditorSetup s(Data::User::ManagerLevel);
        // Answers differ in the status only; the code is present, so none of them counts as a
        // failed query.
        const auto answer = [](const QString &given) {
            Data::Injured injured;
            injured.setStatus(given);
            injured.setSsid("38001085718");
            injured.setHk("01");
            return Data::Response(Data::XteeType, QVariant::fromValue(injured));
        };
        // Each label is read right after its answer: an opening waits for the server, and the
        // stand-in's own answer to another editor's question may come meanwhile.
        const Data::Bill bill = newBill(0, Data::Bill::HealthInsuranceFundPayor);
        auto reused = s.open(visit(patientAged(50)), bill, false, true);
        reused->setInjuredStatus(answer(before));
        QVERIFY(reused->reopen(visit(patientAged(40)), bill));
        reused->setInjuredStatus(answer(status));
        // Copied before the second editor is opened, since that opening turns the event loop, and
        // the label of the first could change meanwhile.
        const QString sheet = reused->form().labelInjured->styleSheet();
        const QString text = reused->form().labelInjured->text();
        auto fresh = s.open(visit(patientAged(40)), bill, false, true);
        fresh->setInjuredStatus(answer(status));
        QCOMPARE(sheet, fresh->form().labelInjured->styleSheet());
        QCOMPARE(text, fresh->form().labelInjured->text());
        // Besides equality with a new editor, the colour itself is checked: two labels wrong in
        // the same way would pass the comparison.
        QCOMPARE(sheet.contains(QLatin1String("red")), status != QLatin1String("Kehtib"));
    }

    // The guardians of the bill before, answered only after the editor was opened again on
    // another patient, never reach the new bill.
    void reopenedEditorDropsTheAnswersOfTheBillBefore()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // 400 ms are long enough for the first opening to be over and the second under way before
        // the guardians of the first are answered.
        s.link.server->run([](DevServer &server, Store &) { server.delay(Data::PatientGuardianType, 400); });
        Data::Patient child;
        child.setCommonId(33);
        child.setFetchType(Data::Patient::FetchType(1));
        auto editor = s.open(visit(child), newBill(1, Data::Bill::PatientPayor), false);
        // Still hidden: the answer has not come yet, so the reopening happens with the question
        // open.
        QVERIFY(editor->form().billGuardianBox->isHidden());
        QVERIFY(editor->reopen(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor)));
        // Delayed alike, this answer comes after the two openings' ones.
        s.link.socket->call(s.link.socket.get(), Data::Request(Data::PatientGuardianType), 5000);
        QTest::qWait(0);
        QVERIFY(editor->form().billGuardianBox->isHidden());
        QCOMPARE(editor->form().billGuardianSelect->count(), 0);
        // The bill is stored as well, because a late answer could put the guardian into the record
        // without showing the box.
        addRows(editor->patientRows(), {cashRow("1001", 10, 2)});
        editor->on_billApprove_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(editor->storedBills().size(), 1);
        QVERIFY(!editor->storedBills().first().parameters().contains(QStringLiteral("guardian")));
    }

    // The visit fee is asked for once the editor shows, never by one working hidden.
    void visitFeeAskedOnlyOnceShown()
    {
        EditorSetup s(Data::User::ManagerLevel);
        const auto asked = [&] { return s.link.server->requests(Data::VisitFeeQuery).size(); };
        const int before = asked();
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        QVERIFY(editor->reopen(visit(patientAged(50)), newBill(1, Data::Bill::PatientPayor)));
        s.link.socket->call(s.link.socket.get(), Data::Request(Data::PatientGuardianType), 5000);
        QCOMPARE(asked(), before);
        editor->show();
        // One question for the two openings together, sent after the editor appeared.
        QTRY_COMPARE_WITH_TIMEOUT(asked(), before + 1, 5000);
        auto *label = editor->form().visitFeeLabel;
        // The label shows "Laadimine..." until the answer comes; any other text means it was
        // answered.
        QTRY_VERIFY_WITH_TIMEOUT(label->text() != QStringLiteral("Laadimine..."), 5000);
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
        // The second row has a discount of its own, which the contract replaces with 100 % as
        // well.
        BillsRowModel *rows = editor->patientRows();
        rows->appendRow(row("1001", 40, 2));
        rows->appendRow(row("1002", 15, 1, "5"));
        ui.patientDiscount->setText(QStringLiteral("10%"));
        // The contract sets 100 % on the rows and clears the bill's discount; with both, a later
        // removal of the contract would be ambiguous to read. The amount due is then 0.
        ui.contractCombo->setCurrentIndex(1);
        QCOMPARE(rows->rows().at(0).multiplier2(), QByteArray("100%"));
        QCOMPARE(rows->rows().at(1).multiplier2(), QByteArray("100%"));
        QVERIFY(ui.patientDiscount->text().isEmpty());
        QCOMPARE(ui.billTotal_2->text().toDouble(), 0.0);

        // The empty row and a hand-made bill leave the rows.
        auto manual = s.open(visit(mari), with(newBill(1, Data::Bill::PatientPayor), "manualAdd", "true"));
        manual->patientRows()->appendRow(row("1001", 40, 2));
        // In a bill made by hand the same choice leaves the row's discount empty.
        manual->form().contractCombo->setCurrentIndex(1);
        QVERIFY(manual->patientRows()->rows().at(0).multiplier2().isEmpty());
    }

    void doctorSelection()
    {
        // Reception level: the visit's doctor would be the default, and on goods the user, which
        // the two lists below confirm.
        EditorSetup s(Data::User::ReceptionLevel);
        auto goods = s.open(visit(patientAged(40)), newBill(2, Data::Bill::PatientPayor));
        // Replaces the plain doctor fields with a list to choose from, on the page of the bill's
        // kind.
        goods->setupDoctorSelection();
        QVERIFY(!goods->form().groupDoctorNew_3->isHidden());
        QVERIFY(goods->form().groupDoctor_3->isHidden());
        // The list shows names, while column 0 of its model holds the id. It is read through the
        // current row and therefore independent of the captions.
        QCOMPARE(goods->form().selectDoctor_3->model()->index(goods->form().selectDoctor_3->currentIndex(), 0).data().toUInt(),
                 UserId);
        auto cash = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor));
        cash->setupDoctorSelection();
        QCOMPARE(cash->form().selectDoctor_2->model()->index(cash->form().selectDoctor_2->currentIndex(), 0).data().toUInt(),
                 quint32(VisitDoctor));
        // Names without a widget are passed over: the unknown one in the middle does not keep the
        // last from being disabled.
        cash->disableWidgets({QStringLiteral("profile"), QStringLiteral("noSuchWidget"), QStringLiteral("urgent")});
        QVERIFY(!cash->form().profile->isEnabled());
        QVERIFY(!cash->form().urgent->isEnabled());
        // Leaves neither the sales page nor the goods page usable for this editor.
        cash->updateTabsForProfile();
        QVERIFY(!tabEnabled(*cash, cash->form().tab_bill));
        QVERIFY(!tabEnabled(*cash, cash->form().tab_products));
        // No company editor and no referral picker installed: their buttons cannot be pressed.
        QVERIFY(!cash->form().buttonAddCompany->isEnabled());
        QVERIFY(!cash->form().directiveButton->isEnabled());
        int picked = 0;
        BillHooks hooks;
        // The picker returns an optional text, so a cancelled choice can be told from an empty
        // number. Here it gives a fixed one and counts how often it was opened.
        hooks.pickReferral = [&picked](QWidget *, const Data::Patient &) {
            ++picked;
            return std::optional<QString>(QStringLiteral("SK-123"));
        };
        hooks.editCompanies = [](QWidget *) {};
        BillHooks::install(hooks);
        // Hooks are looked at when an editor opens: `cash` was opened before and keeps its
        // disabled buttons, so new editors are needed to see the change.
        QVERIFY(s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor))->form().buttonAddCompany->isEnabled());
        auto fund = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        fund->form().directiveButton->click();
        QCOMPARE(picked, 1);
        QCOMPARE(fund->form().directiveField->text(), QStringLiteral("SK-123"));
        // The cap set here is only read back; fundPageAboveTheCapIsRefused shows its effect on a
        // save.
        cash->setMaxBillSum(250);
        QCOMPARE(cash->maxBillSum(), 250.0);
    }

    // ---- small rules ----

    void cardStatusCodes_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("code");
        // The two status bytes of a card's answer. 90 00 is success and gives 0; 63 Cx reports x
        // tries left and gives 1, except C0, which like 69 83 means that no try is left and gives
        // 2. Anything else, a wrong length included, gives 3.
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
        // The row costs 10.00 a unit. Up to 10 off a unit or 100 % is allowed, and nothing below
        // zero. On a credit bill all of these pass, the negative ones included.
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
        // The quantity is 2 and yet 11 is too much: the amount is held against the price of one
        // unit and not against the row's 20.00.
        const Data::BillRowList rows{row("1001", 10, 2, discount)};
        QCOMPARE(editor->rowDiscountsValid(rows), valid);
        auto credit = s.open(visit(patientAged(40)), with(newBill(1, Data::Bill::PatientPayor), "credit", "1"));
        QCOMPARE(credit->rowDiscountsValid(rows), creditValid);
    }

    void rowAmountRule()
    {
        // An amount comes off each unit; a unit below 0 pays nothing.
        QCOMPARE(row("1", 10, 3, "1").discountedTotal(), 27.0);
        // A tenth off 10.00 leaves 9.00 a unit, times 3 is 27.00.
        QCOMPARE(row("1", 10, 3, "10%").discountedTotal(), 27.0);
        // 10 less 12 is -2 a unit. This function reports the plain difference, while the total
        // below treats such a unit as 0.
        QCOMPARE(row("1", 10, 2, "12").unitAfterDiscount(), -2.0);
        QCOMPARE(row("1", 10, 2, "12").discountedTotal(), 0.0);
        // Price and quantity both negative make a positive 10.00: the price is below zero to begin
        // with, so the limit at zero for discounted units does not apply.
        QCOMPARE(row("1", -10, -1).discountedTotal(), 10.0);
        // A discount code's row is priced below zero on purpose.
        QCOMPARE(row("D", -8, 1).discountedTotal(), -8.0);
        // The comma is read as a decimal point: 10 less 2.5 leaves 7.5.
        QCOMPARE(row("1", 10, 1, "2,5").payableUnit(), 7.5);
    }

    void hasDiscountIgnoresHiddenFields()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        QVERIFY(!editor->hasDiscount());
        // Typing into the field is enough; no row is needed for the bill to count as discounted.
        editor->form().patientDiscount->setText(QStringLiteral("5"));
        QVERIFY(editor->hasDiscount());
        // Hidden by hand, although the text "5" stays in it: the field must be seen to count.
        editor->form().patientDiscount->hide();
        QVERIFY(!editor->hasDiscount());
        // A discount on a row counts as well, also on a page other than the one shown.
        editor->goodsRows()->appendRow(row("G1", 5, 1, "1"));
        QVERIFY(editor->hasDiscount());
    }

    void commentPresetsAndFreeText()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        // An empty entry, one preset and the entry for free text, in this order; the indexes used
        // below depend on it.
        QCOMPARE(ui.editBillCommentCombo3->count(), 3);
        QCOMPARE(ui.editBillCommentCombo3->itemText(0), QString());
        QVERIFY(ui.editBillComment3->isHidden());
        ui.editBillCommentCombo3->setCurrentIndex(2);
        QVERIFY(!ui.editBillComment3->isHidden());
        // The list gives up its width for the free-text field beside it and takes the room back
        // when a preset is chosen, as the Expanding policy further down shows.
        QCOMPARE(ui.editBillCommentCombo3->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        ui.editBillComment3->setText(QStringLiteral("  tekst  "));
        // Stores the text without the blanks around it. With the free-text entry chosen the
        // field's content is taken and not the entry's caption.
        editor->storeComment(ui.editBillCommentCombo3, ui.editBillComment3);
        QCOMPARE(editor->bill().parameter(QStringLiteral("bComm")), QStringLiteral("tekst"));
        ui.editBillCommentCombo3->setCurrentIndex(1);
        QVERIFY(ui.editBillComment3->isHidden());
        QCOMPARE(ui.editBillCommentCombo3->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        // The model belongs to the editor passed as its parent. An entry shows its text and
        // carries the number in Qt::UserRole, so no text has to be turned into a number.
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
        // Qt makes the pop-up's container only when the list is first opened, as a child of a
        // private class. Looking for the class name is the way to see whether it exists without
        // calling view(), which might create it.
        const auto hasPopup = [](QComboBox *box) {
            for (QObject *child : box->children()) {
                if (child->inherits("QComboBoxPrivateContainer"))
                    return true;
            }
            return false;
        };
        // Checked after the window has been shown: showing the editor must not build the pop-ups
        // either, nor may filling the list.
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
        // The style says whether the list opens as a menu or as a plain list, and Qt takes a
        // different delegate for each. Asking the style keeps the test valid on any platform.
        const bool menuLike = reason->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, reason);
        QCOMPARE(QByteArray(list->itemDelegate()->metaObject()->className()),
                 menuLike ? QByteArray("QComboMenuDelegate") : QByteArray("QComboBoxDelegate"));
        // Row 1 is the first with a text, as row 0 is the empty entry. A height above 0 shows that
        // the delegate really lays it out.
        const QRect first = list->visualRect(list->model()->index(1, 0));
        QVERIFY(first.height() > 0);
        reason->hidePopup();
    }

    // The editor's form is taller than a 1366 x 768 screen: shown, the window keeps within the
    // screen's free area, title bar included, its fields scroll and its buttons are in view.
    void theEditorKeepsWithinTheScreen()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        const QRect room = editor->screen()->availableGeometry();
        // The height the window system adds around the window, which height() does not include.
        const int frame = WindowPlacement::frameAllowance(editor.get()).height();
        // QRect::bottom is top + height - 1, so the first line beyond the room is bottom + 1: a
        // window may end there but not further down.
        QVERIFY2(editor->y() >= room.top() && editor->y() + editor->height() + frame <= room.bottom() + 1,
                 qPrintable(QStringLiteral("%1 + %2 in %3").arg(editor->y()).arg(editor->height()).arg(room.height())));
        for (const char *name : {"billSave", "billApprove", "billApprovePay", "billCancel"}) {
            auto *button = editor->findChild<QToolButton *>(QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            // The button's rectangle in the window's coordinates. Visible alone would not do, as a
            // button scrolled or pushed out of the window still counts as visible.
            const QRect area(button->mapTo(editor.get(), QPoint(0, 0)), button->size());
            QVERIFY2(editor->rect().contains(area), name);
        }
    }

    // A translation of the editor names every caption of its form, on each of its pages, under
    // the window's own name.
    void formCaptionsFollowTheirTranslation_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("source");
        // One widget for each kind of caption and page: button, label, group title and tool tip.
        // The source is the text in the form, which is also the key of the translation.
        QTest::newRow("bar button") << "billSave" << QString::fromUtf8("Salvesta ja jäta\narve avatuks");
        QTest::newRow("Fund page label") << "label_6" << "Seeria";
        QTest::newRow("Fund page group") << "diagnoseBox" << "Diagnoosid";
        QTest::newRow("Fund page tooltip") << "diag1" << "sisesta diagnoos";
        QTest::newRow("sales page label") << "label_31" << "Arve summa";
        QTest::newRow("sales page payer") << "payorCompany" << "Firma";
        QTest::newRow("goods page label") << "label_46" << QString::fromUtf8("Summa käibemaksuta");
        QTest::newRow("goods page notice") << "labelEInvoiceGoods" << "See arve on e-arvena edastatud!";
    }

    void formCaptionsFollowTheirTranslation()
    {
        QFETCH(QString, widget);
        QFETCH(QString, source);
        // Knows only the texts added here, and wraps each in brackets, so a translated caption
        // cannot be confused with an untranslated one.
        MemoryTranslator translator;
        const QByteArray sourceText = source.toUtf8();
        // The context is the form's class name; a text looked up under another context would stay
        // untranslated.
        translator.add("billDialog", sourceText.constData(), QStringLiteral("[%1]").arg(source));
        translator.add("billDialog", "Müügiarve", QStringLiteral("[Müügiarve]"));
        translator.add("billDialog", "Müügiarve (0)", QStringLiteral("[Müügiarve (0)]"));
        // Installed before the editor is opened, since the captions are set while the pages are
        // built.
        qApp->installTranslator(&translator);
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40), 1), newBill(1, Data::Bill::PatientPayor));
        // Has all pages built while the translator is still installed; a page built after its
        // removal would show the plain texts.
        editor->form();
        qApp->removeTranslator(&translator);
        QObject *shown = editor->findChild<QObject *>(widget);
        QVERIFY(shown);
        QString text;
        // The caption lies in a different property for each type. What is none of the three is
        // taken for a field with a tool tip, as "diag1" is.
        if (auto *label = qobject_cast<QLabel *>(shown))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(shown))
            text = button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(shown))
            text = group->title();
        else
            text = qobject_cast<QWidget *>(shown)->toolTip();
        QCOMPARE(text, QStringLiteral("[%1]").arg(source));
        // The pages' tabs and the names their sums are written after come from the same translation.
        QCOMPARE(editor->form().billTab->tabText(1), QStringLiteral("[Müügiarve (0)]"));
        QCOMPARE(editor->form().billTab->tabWhatsThis(1), QStringLiteral("[Müügiarve]"));
    }

    // On the goods page the keyboard passes the page tabs between the rows' buttons and the totals.
    void goodsPageKeyboardOrder_data()
    {
        openingColumns();
        // The order of the keyboard is tested on a new and a stored bill, because the two build
        // their pages in different ways.
        QTest::newRow("new goods bill") << false << 2 << int(Data::Bill::PatientPayor);
        QTest::newRow("stored goods bill") << true << 2 << int(Data::Bill::PatientPayor);
    }

    void goodsPageKeyboardOrder()
    {
        EditorSetup s;
        auto editor = openCase(s);
        Ui::billDialog &ui = editor->form();
        // The order expected among the widgets that matter; others lying between them in the chain
        // are passed over by the loop.
        const QStringList order = {"patientFirst_3", "patientLast_3", "patientSS_3", "patientAddressCode_3",
                                   "patientAddress_3", "billView_3", "addRow3", "deleteRow3", "billTab", "billTotal_5",
                                   "billTotal_6", "patientDiscount_2", "doctorCode_3", "doctorSpeciality_3", "doctorName_3"};
        QStringList passed;
        // The focus chain is a ring, so the walk starts at the first expected field and ends when
        // it comes back there. The limit on `passed` ends it as well if a widget of the list were
        // met again and again.
        QWidget *widget = ui.patientFirst_3;
        do {
            if (order.contains(widget->objectName()))
                passed << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != ui.patientFirst_3 && passed.size() <= order.size());
        QCOMPARE(passed, order);
    }

    void readOnlyFieldsAreGrey()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        editor->resize(900, 900);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // Grabbed at the size it has in the window. The point measured is near the right edge,
        // away from the patient's name.
        const QImage field = editor->form().patientFirst_2->grab().toImage();
        QCOMPARE(field.pixelColor(field.width() - 4, field.height() / 2).name(), QStringLiteral("#dbdbdb"));
        // An editable field stays white; the read-only date field keeps its own look.
        QLineEdit *discount = editor->form().patientDiscount;
        QCOMPARE(discount->grab().toImage().pixelColor(discount->width() - 4, discount->height() / 2).name(),
                 QStringLiteral("#ffffff"));
        QVERIFY(editor->form().payDate->isReadOnly());
        const QImage date = editor->form().payDate->grab().toImage();
        // The date field is measured at a third of its width, since at its right end it has
        // buttons instead of its background.
        QCOMPARE(date.pixelColor(date.width() / 3, date.height() / 2).name(), QStringLiteral("#ffffff"));
        // A page opened later has the same look as the first.
        editor->form().billTab->setCurrentWidget(editor->form().tab_products);
        // The goods page was not shown before: its fields get their look at the first showing,
        // which happened in the step above.
        QVERIFY(editor->form().patientFirst_3->isReadOnly());
        const QImage later = editor->form().patientFirst_3->grab().toImage();
        QCOMPARE(later.pixelColor(later.width() - 4, later.height() / 2).name(), QStringLiteral("#dbdbdb"));
        editor->form().billTab->setCurrentWidget(editor->form().tab_bill);
        // With the variable set, pictures of the three editors are saved to that path for a look
        // by eye; it does not influence the checks.
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOT"))
            editor->grab().save(qEnvironmentVariable("ZUVELO_SHOT"));
        // A stored bill's change log stands on white.
        auto stored = s.open(Data::Appoint(), storedBill(40, 1, Data::Bill::PatientPayor), false);
        stored->resize(900, 900);
        stored->show();
        QVERIFY(QTest::qWaitForWindowExposed(stored.get()));
        // The frame is measured close to its right edge, where the log's text does not reach.
        const QImage frame = stored->form().frameChanges_2->grab().toImage();
        QCOMPARE(frame.pixelColor(frame.width() - 3, frame.height() / 2).name(), QStringLiteral("#ffffff"));
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOT"))
            stored->grab().save(qEnvironmentVariable("ZUVELO_SHOT") + QStringLiteral(".stored.png"));
        // The Fund page of the newer rules, with a demo patient of the stand-in.
        Data::Patient demo;
        demo.setCommonId(2);
        demo.setFetchType(Data::Patient::FetchType(1));
        auto fund = s.open(visit(demo, 2, "A66"), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        // Taller than the other two, as the Fund page of the newer rules has more fields.
        fund->resize(900, 1000);
        fund->show();
        QVERIFY(QTest::qWaitForWindowExposed(fund.get()));
        // The notice gets its text and style with the answer, so the picture is taken only after
        // it.
        QVERIFY(LinkFixture::waitFor([&] { return !fund->injured().status().isEmpty(); }));
        const QImage notice = fund->form().labelInjured->grab().toImage();
        QCOMPARE(notice.pixelColor(notice.width() / 2, 3).name(), QStringLiteral("#ffffff"));
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOT"))
            fund->grab().save(qEnvironmentVariable("ZUVELO_SHOT") + QStringLiteral(".fund.png"));
    }

    // The form's sheet styles read-only edits alone, so an edit is under it only while read-only.
    // Every edit of the page shown, editable or read-only, with text, focused, disabled and with
    // its read-only state switched, looks the same as when each of them is under the sheet.
    void editsLookAsUnderTheFormSheet_data() { openingCases(); }

    void editsLookAsUnderTheFormSheet()
    {
        const SteadyCursor steady;
        // The cursor object above was made first and thus lives longest: the pictures of the
        // focused fields are all taken without blinking.
        EditorSetup s;
        auto editor = openCase(s);
        editor->resize(900, 900);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        // Only the page shown: the edits of the other pages have no picture to compare, as they
        // were not laid out on the screen.
        const QList<QLineEdit *> edits = styledEdits(editor->form().billTab->currentWidget());
        int readOnly = 0;
        for (QLineEdit *edit : edits) {
            if (edit->text().isEmpty())
                edit->setText(QStringLiteral("A1"));
            // Adds 1 for a read-only edit. The checks below make sure that there are read-only
            // edits and, on a new bill, editable ones too, so that neither kind is left untested.
            readOnly += edit->isReadOnly();
        }
        QVERIFY(readOnly > 0);
        QFETCH(bool, stored);
        QVERIFY(stored || readOnly < edits.size());
        // The names of the four pictures taken of an edit, in the order in which `pictures` takes
        // them.
        const char *states[] = {"as opened", "focused", "enabled switched", "read-only switched"};
        // Takes four pictures of each edit and puts the edit back into its state each time, so
        // that a second round starts from the same point as the first and the pictures of two
        // rounds can be compared by index.
        const auto pictures = [&edits] {
            QList<QImage> shots;
            for (QLineEdit *edit : edits) {
                const bool enabled = edit->isEnabled();
                shots << edit->grab().toImage();
                edit->setFocus();
                shots << edit->grab().toImage();
                edit->clearFocus();
                // Switched to the opposite, whichever that is: an enabled edit is drawn disabled
                // and the other way round. The same is done with read-only, so both transitions
                // are covered.
                edit->setEnabled(!enabled);
                shots << edit->grab().toImage();
                edit->setEnabled(enabled);
                edit->setReadOnly(!edit->isReadOnly());
                shots << edit->grab().toImage();
                edit->setReadOnly(!edit->isReadOnly());
            }
            return shots;
        };
        // A first round lets the page's own rules act on the changes (a code checked when left).
        pictures();
        const QList<QImage> now = pictures();
        // The editor keeps the sheet as a property; setting it on each edit by hand gives the look
        // that the shorter way has to match.
        const QString sheet = editor->property("lineEditStyleSheet").toString();
        for (QLineEdit *edit : edits)
            edit->setStyleSheet(sheet);
        const QList<QImage> underSheet = pictures();
        QCOMPARE(now.size(), edits.size() * 4);
        for (int i = 0; i < now.size(); ++i) {
            // The index is taken apart again: 4 pictures for an edit, so picture 6 is that of edit
            // 1, "enabled switched".
            QVERIFY2(now.at(i) == underSheet.at(i),
                     qPrintable(edits.at(i / 4)->objectName() + QLatin1Char(' ') + QLatin1String(states[i % 4])));
        }
    }

    // A page's scroll area takes its contents when first shown, not while the form is built:
    // the editor shown looks and is laid out as one whose areas took them at once.
    void scrollAreasTakeTheirContentsWhenShown_data() { openingCases(); }

    void scrollAreasTakeTheirContentsWhenShown()
    {
        const SteadyCursor steady;
        EditorSetup s;
        // Two editors of the same bill. One is left as it is and the other is made to fill its
        // scroll areas before it is shown.
        auto late = openCase(s);
        auto early = openCase(s);
        const QList<BillScrollArea *> areas = early->findChildren<BillScrollArea *>();
        QVERIFY(!areas.isEmpty());
        for (BillScrollArea *area : areas) {
            // Checked before and after: the area is empty after the opening and holds its contents
            // once told to take them, so the two editors do start from different states.
            QVERIFY(!area->widget());
            area->takeContents();
            QVERIFY(area->widget());
        }
        for (BillDialog *editor : {late.get(), early.get()}) {
            // Same size for both, as the layout and the pictures are compared point by point.
            editor->resize(900, 900);
            editor->show();
            QVERIFY(QTest::qWaitForWindowExposed(editor));
        }
        for (BillScrollArea *area : late->findChildren<BillScrollArea *>())
            QCOMPARE(bool(area->widget()), area->isVisible());
        // Class, name and geometry of the visible widgets in the order of creation. The order is
        // kept on purpose here, since both editors build their widgets in the same sequence.
        const auto geometries = [](BillDialog &editor) {
            QStringList all;
            for (QWidget *widget : editor.findChildren<QWidget *>()) {
                if (!widget->isVisible())
                    continue;
                const QRect r = widget->geometry();
                all << QStringLiteral("%1 %2 %3,%4 %5x%6 %7")
                           .arg(widget->metaObject()->className(), widget->objectName())
                           .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                           .arg(widget->isVisible());
            }
            return all;
        };
        // Compared before the pictures: if the layout differs, this names the widget, where a
        // picture only says that something is different.
        QCOMPARE(geometries(*late), geometries(*early));
        // Once both have their answers (the visit fee comes from the stand-in).
        QVERIFY(LinkFixture::waitFor([&] { return late->grab().toImage() == early->grab().toImage(); }));
    }

    // ---- amounts ----

    void amountRules_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("expected");
        // With a reference the discount counts against that sum and the amount takes its share: 15
        // off 100 is 15 %, so 22.00 becomes 18.70. Without one the amount comes off directly. What
        // exceeds the sum ends at 0, except on a credit bill: 100 less 150 is -50.
        QTest::newRow("none") << 100.0 << QByteArray() << false << 0.0 << 100.0;
        QTest::newRow("percent") << 100.0 << QByteArray("10%") << false << 0.0 << 90.0;
        QTest::newRow("amount") << 100.0 << QByteArray("15") << false << 0.0 << 85.0;
        QTest::newRow("comma") << 100.0 << QByteArray("2,5") << false << 0.0 << 97.5;
        QTest::newRow("shared out") << 22.0 << QByteArray("15") << false << 100.0 << 18.7;
        QTest::newRow("above the sum") << 100.0 << QByteArray("150") << false << 0.0 << 0.0;
        QTest::newRow("above the sum, credit") << 100.0 << QByteArray("150") << true << 0.0 << -50.0;
        QTest::newRow("above 100 percent") << 100.0 << QByteArray("150%") << false << 0.0 << 0.0;
        // Texts that hold no number are no discount at all, neither a lone per cent sign nor
        // letters.
        QTest::newRow("percent sign alone") << 100.0 << QByteArray("%") << false << 0.0 << 100.0;
        QTest::newRow("letters") << 100.0 << QByteArray("abc") << false << 0.0 << 100.0;
        // 2.675 has no exact binary form and lies slightly below; plain rounding of the double
        // would give 2.67, and the amount rule has to give 2.68.
        QTest::newRow("half cent") << 2.675 << QByteArray() << false << 0.0 << 2.68;
    }

    void amountRules()
    {
        QFETCH(double, amount);
        QFETCH(QByteArray, discount);
        QFETCH(bool, credit);
        QFETCH(double, reference);
        QFETCH(double, expected);
        EditorSetup s;
        QCOMPARE(applyDiscount(amount, discount, credit, reference), expected);
        QCOMPARE(roundToServiceDecimals(2.675), 2.68);
        // The number of decimals is a firm setting read at each call, so it works without opening
        // an editor. With 0 decimals 2.5 goes up to 3.
        s.setFirm("Bills/serviceComma", 0);
        QCOMPARE(roundToServiceDecimals(2.5), 3.0);
        s.setFirm("Bills/serviceComma", 4);
        // The text of an amount has two decimals here, although the setting asks for 4.
        QCOMPARE(serviceAmountText(1.23456), QStringLiteral("1.23"));
    }

    void pageTotals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("goods");
        QTest::addColumn<QByteArray>("rowDiscount");
        QTest::addColumn<QString>("billDiscount");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("final");
        // price 10 x 3 at VAT 22 %
        QTest::newRow("percent row, patient") << 2 << false << QByteArray("10%") << QString() << false << "5.94" << "32.94";
        QTest::newRow("percent row, goods") << 2 << true << QByteArray("10%") << QString() << false << "5.94" << "32.94";
        QTest::newRow("amount row, patient") << 2 << false << QByteArray("1") << QString() << false << "5.94" << "32.94";
        QTest::newRow("amount row, goods") << 2 << true << QByteArray("1") << QString() << false << "5.94" << "32.94";
        QTest::newRow("no decimals") << 0 << false << QByteArray("10%") << QString() << false << "6" << "33";
        QTest::newRow("bill discount") << 2 << false << QByteArray() << QStringLiteral("10%") << false << "5.94" << "32.94";
        QTest::newRow("above the sum") << 2 << false << QByteArray() << QStringLiteral("500") << false << "0.00" << "0.00";
        QTest::newRow("above the sum, credit") << 2 << false << QByteArray() << QStringLiteral("50") << true << "-4.40" << "-24.40";
    }

    void pageTotals()
    {
        QFETCH(int, decimals);
        QFETCH(bool, goods);
        QFETCH(QByteArray, rowDiscount);
        QFETCH(QString, billDiscount);
        QFETCH(bool, credit);
        QFETCH(QString, vat);
        QFETCH(QString, final);
        EditorSetup s;
        // Set before the editor opens and the rows are added, so that no sum is reckoned with
        // other decimals.
        s.setFirm("Bills/serviceComma", decimals);
        Data::Bill bill = newBill(goods ? 2 : 1, Data::Bill::PatientPayor);
        if (credit)
            bill = with(bill, "credit", "1");
        // The kind is not locked, and the page is chosen by `goods`: sales and goods have separate
        // fields that must follow the same arithmetic.
        auto editor = s.open(visit(patientAged(40)), bill, false);
        Ui::billDialog &ui = editor->form();
        // The row first and the bill's discount after it, as a user would do; the total has to
        // follow the typed text without another call of recalcTotal.
        addRows(goods ? editor->goodsRows() : editor->patientRows(), {cashRow("1001", 10, 3, rowDiscount, 0.22)});
        (goods ? ui.patientDiscount_2 : ui.patientDiscount)->setText(billDiscount);
        QCOMPARE((goods ? ui.billTotal_vat2 : ui.billTotal_vat)->text(), vat);
        QCOMPARE((goods ? ui.billTotal_6 : ui.billTotal_3)->text(), final);
        QWidget *page = goods ? ui.tab_products : ui.tab_bill;
        const QString name = goods ? QStringLiteral("Kaubad") : QStringLiteral("Müügiarve");
        // The tab repeats the final sum in brackets, so it has to change together with the label.
        QCOMPARE(ui.billTab->tabText(ui.billTab->indexOf(page)), QStringLiteral("%1 (%2)").arg(name, final));
    }

    void billDiscountSharesOutTheVat()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        // 100.00 with VAT 22.00. The discount of 15 comes off the net sum and reduces the VAT by
        // the same share: 85.00 + 18.70 = 103.70.
        addRows(editor->patientRows(), {cashRow("1001", 100, 1, QByteArray(), 0.22)});
        ui.patientDiscount->setText(QStringLiteral("15"));
        QCOMPARE(ui.billTotal_vat->text(), QStringLiteral("18.70"));
        QCOMPARE(ui.billTotal_3->text(), QStringLiteral("103.70"));
        // Large sums keep their cents.
        ui.patientDiscount->clear();
        // A second row without VAT: 100 + 22 + 12245.67 = 12367.67. Printed with too few digits,
        // the cents would be lost.
        addRows(editor->patientRows(), {cashRow("1002", 12245.67, 1)});
        QCOMPARE(ui.billTotal_3->text(), QStringLiteral("12367.67"));
        // The net sum is 12345.67, so 100 off is a share of about 0.81 %. The VAT goes from 22.00
        // to 21.82, and 12245.67 + 21.82 is 12267.49.
        ui.patientDiscount->setText(QStringLiteral("100"));
        QCOMPARE(ui.billTotal_3->text(), QStringLiteral("12267.49"));
        // A row changed with no new total yet still counts at the next keystroke.
        BillsRowModel *rows = editor->patientRows();
        // The second row becomes free through the model alone. The next keystroke then counts with
        // 100.00 net: 90.00 and 19.80 of VAT make 109.80.
        rows->setData(rows->index(1, BillsRowModel::Multiplier2), QStringLiteral("100%"), Qt::EditRole);
        ui.patientDiscount->setText(QStringLiteral("10"));
        QCOMPARE(ui.billTotal_vat->text(), QStringLiteral("19.80"));
        QCOMPARE(ui.billTotal_3->text(), QStringLiteral("109.80"));
    }

    // A cell edited in the list (as its editor commits it) moves the VAT and the amount due at
    // once, with the bill discount already typed: the amount due is what the bill is saved with.
    void anEditedCellMovesTheTotalsAtOnce_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("final");
        // price 10 x 3 at VAT 22 %, less 10 % off the bill
        QTest::newRow("quantity") << int(BillsRowModel::Quantity) << QVariant(5.0) << "9.90" << "54.90";
        QTest::newRow("price") << int(BillsRowModel::Price) << QVariant(20.0) << "11.88" << "65.88";
        QTest::newRow("row discount") << int(BillsRowModel::Multiplier2) << QVariant(QStringLiteral("50%")) << "2.97"
                                      << "16.47";
    }

    void anEditedCellMovesTheTotalsAtOnce()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, vat);
        QFETCH(QString, final);
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        addRows(editor->patientRows(), {cashRow("1001", 10, 3, QByteArray(), 0.22)});
        ui.patientDiscount->setText(QStringLiteral("10%"));
        // The starting point, 27.00 with 5.94 of VAT, proves that the figures read later come from
        // the edited cell.
        QCOMPARE(ui.billTotal_3->text(), QStringLiteral("32.94"));
        BillsRowModel *rows = editor->patientRows();
        // The same call that the cell's editor makes when the user confirms. recalcTotal is not
        // called here, unlike in addRows.
        QVERIFY(rows->setData(rows->index(0, column), value, Qt::EditRole));
        QCOMPARE(ui.billTotal_vat->text(), vat);
        QCOMPARE(ui.billTotal_3->text(), final);
        // The title of the page's tab has to follow within the same call as the labels.
        QVERIFY(ui.billTab->tabText(ui.billTab->indexOf(ui.tab_bill)).endsWith(final + QLatin1Char(')')));
    }

    // The pages' group boxes draw what a plain group box draws, beneath a field repainted alone
    // and after each change of their size and looks, and under a style sheet; a box painted
    // again through the same looks, with the frames an earlier box left, does as well.
    void groupBoxLooksAsAPlainGroupBox()
    {
        // An editor made for a moment, only to read the style sheet that its read-only fields get.
        const QString sheet = BillDialog(Data::Appoint(), newBill(1, Data::Bill::PatientPayor), false, false)
                                  .property("lineEditStyleSheet")
                                  .toString();
        QVERIFY(!sheet.isEmpty());
        // Puts the given box through seven looks and returns a picture of each. The box becomes a
        // child of the window inside, which deletes it at the end, so the caller passes a new box
        // and does not keep it.
        const auto paint = [&](QGroupBox *box) {
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            box->setParent(&window);
            layout->addWidget(box);
            auto *fields = new QGridLayout(box);
            auto *sum = new QLineEdit(QStringLiteral("36.60"));
            // A read-only field under the form's sheet stands in the box, because repainting such
            // a field alone has the box draw its background again beneath it.
            sum->setReadOnly(true);
            sum->setStyleSheet(sheet);
            fields->addWidget(sum, 0, 1);
            fields->addWidget(new QLineEdit(QStringLiteral("5")), 1, 1);
            fields->addWidget(new QLabel(QStringLiteral("Lõppsumma (EUR)")), 0, 0);
            QList<QImage> images;
            // An empty list in place of pictures: the check for seven pictures then fails with a
            // clear reason.
            if (!showActive(window, QSize(500, 160)))
                return images;
            const auto shown = [&] { images << shownWindow(window); };
            window.repaint();
            shown();
            // Only the field changes, so only that part of the box is painted again. This is the
            // step in which a wrong background would be seen.
            sum->setText(QStringLiteral("30.50"));
            shown();
            // From here on each step changes something that the box's own drawing depends on:
            // size, title, enabled state, check mark and at last a style sheet. A picture kept
            // from an earlier state must not be used again.
            window.resize(520, 200);
            shown();
            box->setTitle(QStringLiteral("Summad"));
            shown();
            box->setEnabled(false);
            shown();
            box->setEnabled(true);
            box->setCheckable(true);
            shown();
            box->setCheckable(false);
            box->setTitle(QString());
            window.setStyleSheet(QStringLiteral("QGroupBox { background: #eef; border: 1px solid #a66; border-radius: 3px; }"));
            shown();
            return images;
        };
        // Two of our boxes one after the other: the second finds what the first left behind for
        // the same sizes and looks. The plain box comes last and is the measure for both.
        const QList<QImage> ours = paint(new BillGroupBox);
        const QList<QImage> again = paint(new BillGroupBox);
        const QList<QImage> plain = paint(new QGroupBox);
        QCOMPARE(ours.size(), 7);
        QCOMPARE(again.size(), 7);
        QCOMPARE(plain.size(), 7);
        for (int step = 0; step < ours.size(); ++step) {
            QVERIFY(!plain.at(step).isNull());
            // The message is the number of the step, counted from 0: 0 is the first showing and 6
            // the style sheet.
            QVERIFY2(ours.at(step) == plain.at(step), qPrintable(QString::number(step)));
            QVERIFY2(again.at(step) == plain.at(step), qPrintable(QString::number(step)));
        }
    }

    // A keystroke repaints only the typed page's tab while no tab moves; what the window then
    // shows is what a repaint of the whole bar draws.
    void typedTitleRepaintsItsTab()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        editor->resize(900, 900);
        // The sales page must be in front, as its discount field gets the keys and needs the focus
        // for them.
        ui.billTab->setCurrentWidget(ui.tab_bill);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        addRows(editor->patientRows(), {cashRow("1001", 10, 3, QByteArray(), 0.22)});
        QTabBar *bar = ui.billTab->tabBar();
        // The part of the window's picture that the tab bar covers, so a difference elsewhere, say
        // in the blinking field, does not matter.
        const auto shown = [&] { return shownWindow(*editor).copy(QRect(bar->mapTo(editor.get(), QPoint()), bar->size())); };
        shown();
        // "31.35", "31.02" and "36.30" are as wide; "3.30" is not.
        for (const char *typed : {"5", "6", "-", "90"}) {
            // Emptied first, so each round stands for itself. On 30.00 at 22 % a discount of 5
            // leaves 30.50, which takes as much room in the title as 36.60, while 90 exceeds the
            // sum and leaves 0.00, which moves the tabs beside it.
            ui.patientDiscount->clear();
            QTest::keyClicks(ui.patientDiscount, QString::fromLatin1(typed));
            const QImage quick = shown();
            QVERIFY(ui.billTab->tabText(ui.billTab->indexOf(ui.tab_bill)).endsWith(ui.billTotal_3->text() + QLatin1Char(')')));
            // Draws the window anew without any change in it. If the quick picture differs from
            // this one, the keystroke left a part unpainted.
            editor->repaint();
            const QImage whole = shown();
            QVERIFY(!whole.isNull());
            QVERIFY2(quick == whole, typed);
        }
    }

    // A keystroke in the bill discount repaints the typed field, the VAT, the final sum and the
    // line of the page's title: not the rest of its tab, the pane beneath the bar or the rows.
    void discountKeystrokeRepaintsWhatChanged()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        addRows(editor->patientRows(), {cashRow("1001", 10, 3, QByteArray(), 0.22)});
        // A fixed size before showing; on a small screen the editor is fitted into it and may come
        // out lower, which the scrolling below takes care of.
        editor->resize(900, 900);
        ui.billTab->setCurrentWidget(ui.tab_bill);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // The visit fee's answer is painted before the keystroke.
        QTRY_VERIFY_WITH_TIMEOUT(ui.visitFeeLabel->text() != QStringLiteral("Laadimine..."), 5000);
        // Empties the queue of repaints, since the recorder made later must see the keystroke's
        // alone.
        QApplication::processEvents();
        QCOMPARE(ui.billTotal_3->text(), QStringLiteral("36.60"));
        // On the test's small screen the editor is fitted and its form scrolls: the totals brought into view.
        for (QWidget *up = ui.billTotal_3->parentWidget(); up; up = up->parentWidget()) {
            // Every scroll area around the field is moved, not just the nearest, as they may lie
            // inside one another.
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                area->ensureWidgetVisible(ui.patientDiscount);
                area->ensureWidgetVisible(ui.billTotal_3);
            }
        }
        QApplication::processEvents();
        // A field outside the view gets no paint event at all, and the check that it was painted
        // would then fail for a reason of no interest.
        QVERIFY(!ui.billTotal_vat->visibleRegion().isEmpty());
        auto *bar = qobject_cast<BillTabBar *>(ui.billTab->tabBar());
        QVERIFY(bar);
        const int tab = ui.billTab->indexOf(ui.tab_bill);
        // The tab's place before the key is pressed. The test chooses its figures so that the tab
        // keeps its width; otherwise the neighbours would have to be painted as well.
        const QRect before = bar->tabRect(tab);
        const auto inWindow = [&](QWidget *widget, const QRect &rect) {
            return rect.translated(widget->mapTo(editor.get(), QPoint()));
        };
        // The parts that may be painted, in the window's coordinates like the recorder's: the
        // title's line within its tab and the three fields. The rest of the tab with its icon is
        // not among them.
        QRegion changed = inWindow(bar, bar->titleRect(tab));
        for (QLineEdit *field : {static_cast<QLineEdit *>(ui.patientDiscount), ui.billTotal_vat, ui.billTotal_3})
            changed += inWindow(field, field->rect());
        // Made as late as possible, directly before the key, and it lives until the end of the
        // test.
        PaintRecorder painted(editor.get());
        QTest::keyClick(ui.patientDiscount, Qt::Key_5);
        QApplication::processEvents();
        // "30.50" is as wide as "36.60": the tab stays where it was.
        QCOMPARE(ui.billTotal_3->text(), QStringLiteral("30.50"));
        QCOMPARE(bar->tabRect(tab), before);
        for (QWidget *shown : {static_cast<QWidget *>(bar), static_cast<QWidget *>(ui.billTotal_vat),
                               static_cast<QWidget *>(ui.billTotal_3)})
            QVERIFY2(painted.widgets.contains(shown), qPrintable(shown->objectName()));
        // What was painted outside the allowed parts. Its bounding rectangle is enough for the
        // message, which tells where to look.
        const QRect beyond = painted.region.subtracted(changed).boundingRect();
        QVERIFY2(beyond.isEmpty(), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(beyond.x()).arg(beyond.y()).arg(beyond.width()).arg(beyond.height())));
    }

    // What keystrokes in the bill discount leave in the window is what a repaint of the whole
    // window shows: the fields' contents and the title's line repainted alone, without their
    // parents beneath, and a field asked meanwhile to repaint whole painted again with them.
    void typedDiscountLooksAsARepaintedWindow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("sumRepainted");
        // The rows cover a title of the same width, one of another width, a text that is typed and
        // taken back, typing into a field without the focus, and a repaint asked for by someone
        // else in the same moment.
        QTest::newRow("a digit") << QStringLiteral("5") << true << false;
        QTest::newRow("a total of another width") << QStringLiteral("90") << true << false;
        QTest::newRow("a percentage and a backspace") << QStringLiteral("10%\b") << true << false;
        QTest::newRow("the field not focused") << QStringLiteral("5-") << false << false;
        QTest::newRow("the VAT repainted whole meanwhile") << QStringLiteral("5") << true << true;
    }

    void typedDiscountLooksAsARepaintedWindow()
    {
        QFETCH(QString, typed);
        QFETCH(bool, focused);
        QFETCH(bool, sumRepainted);
        const SteadyCursor steady;
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        addRows(editor->patientRows(), {cashRow("1001", 10, 3, QByteArray(), 0.22)});
        ui.billTab->setCurrentWidget(ui.tab_bill);
        // The window has to be active, as the focused field is drawn with its cursor and frame
        // only then.
        QVERIFY(showActive(*editor, QSize(900, 900)));
        QTRY_VERIFY_WITH_TIMEOUT(ui.visitFeeLabel->text() != QStringLiteral("Laadimine..."), 5000);
        if (focused) {
            ui.patientDiscount->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui.patientDiscount));
        }
        // A whole repaint of the VAT asked for by the same keystroke, after its new sum.
        if (sumRepainted)
            connect(ui.patientDiscount, &QLineEdit::textChanged, ui.billTotal_vat, [&ui] { ui.billTotal_vat->update(); });
        // The first picture is thrown away: it only makes sure that the window is completely drawn
        // before typing begins.
        shownWindow(*editor);
        for (const QChar key : typed) {
            // The keys are sent one by one and the pictures compared after each; "\b" arrives as
            // the backspace key.
            QTest::keyClick(ui.patientDiscount, key.toLatin1());
            // The window drawn afresh, every widget over its parents.
            const auto afresh = [&] { return editor->grab().toImage().convertToFormat(QImage::Format_RGB32); };
            // Both pictures are brought to a format without alpha, since one comes from the screen
            // and the other from a drawing into a pixmap.
            const auto shown = [&] { return shownWindow(*editor).convertToFormat(QImage::Format_RGB32); };
            // What was asked for beyond the contents is painted again after them.
            if (sumRepainted) {
                // The repaint asked for meanwhile may come one turn of the event loop later, so
                // the comparison is repeated until it fits.
                QTRY_VERIFY2(shown() == afresh(), qPrintable(QStringLiteral("after %1 of %2").arg(key, typed)));
                continue;
            }
            const QImage quick = shown();
            const QImage whole = afresh();
            QVERIFY(!whole.isNull());
            QCOMPARE(quick.size(), whole.size());
            QVERIFY2(quick == whole, qPrintable(QStringLiteral("after %1 of %2").arg(key, typed)));
        }
        // Guards against two equal pictures of an empty field.
        QVERIFY(!ui.billTotal_3->text().isEmpty());
    }

    // A repaint of some tabs shows what the same repaint of a plain tab bar shows: the tabs it
    // reaches, the base line and what the tabs beside them draw into them.
    void tabsRepaintedAloneLookAsAPlainBar_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("repainted");
        QTest::addColumn<int>("disabled");
        // The current tab overlaps its neighbours in many styles, hence the rows with the
        // repainted tab to its left and right, and those at either end of the bar.
        QTest::newRow("the current tab") << 1 << 1 << -1;
        QTest::newRow("left of the current") << 1 << 0 << -1;
        QTest::newRow("right of the current") << 1 << 2 << -1;
        QTest::newRow("first tab current, last repainted") << 0 << 2 << -1;
        QTest::newRow("first tab current") << 0 << 0 << -1;
        QTest::newRow("last tab current") << 2 << 2 << -1;
        QTest::newRow("beside a disabled tab") << 1 << 1 << 0;
        QTest::newRow("a disabled tab") << 1 << 2 << 2;
    }

    void tabsRepaintedAloneLookAsAPlainBar()
    {
        QFETCH(int, current);
        QFETCH(int, repainted);
        QFETCH(int, disabled);
        // The bar's pixels after a repaint of the whole window, then after one of the tab alone.
        const auto paint = [&](QTabWidget *tabs) {
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            tabs->setParent(&window);
            layout->addWidget(tabs);
            tabs->setIconSize(QSize(32, 32));
            // A strong colour for each icon, so an icon that is drawn at the wrong tab or not at
            // all changes many points.
            const QList<QColor> colours = {Qt::darkGreen, Qt::darkBlue, Qt::darkRed};
            const QStringList names = {QStringLiteral("Tervisekassa (125.50)"), QStringLiteral("Müügiarve (31.35)"),
                                       QStringLiteral("Kaubad (0.00)")};
            for (int tab = 0; tab < 3; ++tab) {
                QPixmap icon(32, 32);
                icon.fill(colours.at(tab));
                tabs->addTab(new QWidget, QIcon(icon), names.at(tab));
            }
            tabs->setCurrentIndex(current);
            if (disabled >= 0)
                tabs->setTabEnabled(disabled, false);
            QList<QImage> images;
            // Without an active window the two bars might be drawn in different colours; the empty
            // list makes the check of the number fail.
            if (!showActive(window, QSize(700, 300)))
                return images;
            QTabBar *bar = tabs->tabBar();
            const auto shown = [&] { return shownWindow(window).copy(QRect(bar->mapTo(&window, QPoint()), bar->size())); };
            window.repaint();
            images << shown();
            // Asks for one tab only. Its picture is compared with what a plain QTabBar shows after
            // the same request, including the edges that neighbouring tabs draw into it.
            bar->update(bar->tabRect(repainted));
            images << shown();
            return images;
        };
        auto *ours = new BillTabs;
        // BillTabs has to bring its own bar, otherwise the test would compare two plain ones.
        QVERIFY(qobject_cast<BillTabBar *>(ours->tabBar()));
        const QList<QImage> drawn = paint(ours);
        const QList<QImage> plain = paint(new QTabWidget);
        QCOMPARE(drawn.size(), 2);
        QCOMPARE(plain.size(), 2);
        QVERIFY(!plain.first().isNull());
        // First the picture of the whole bar, then that after the partial repaint. If the first
        // differs already, the fault lies in the drawing and not in what was left out.
        QCOMPARE(drawn.first(), plain.first());
        QCOMPARE(drawn.last(), plain.last());
    }

    void fundTotal()
    {
        EditorSetup s;
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), false);
        Ui::billDialog &ui = editor->form();
        // The flag tells whether the rows hold euro amounts. The text is taken as it comes and
        // goes into the tab and the label alike.
        editor->setHKTotal(QStringLiteral("125.50"), true);
        QCOMPARE(ui.billTab->tabText(ui.billTab->indexOf(ui.tab_tk)), QStringLiteral("Tervisekassa (125.50)"));
        QCOMPARE(ui.billTotal_HKPaid->text(), QStringLiteral("125.50"));
        // Kroon rows only: the sum becomes euros while the label says EUR.
        editor->setHKTotal(QStringLiteral("156.47"), false);
        // At the fixed rate of 15.6466 kroons to the euro, 156.47 kroons are 10.00 euros.
        QCOMPARE(ui.billTotal->text(), QStringLiteral("10.00"));
        ui.labelTotalHK->setText(QStringLiteral("Arve summa (EEK)"));
        // The same call with a label in kroons leaves the amount as it is. The label's caption is
        // thus part of the rule: it decides whether anything is converted.
        editor->setHKTotal(QStringLiteral("156.47"), false);
        QCOMPARE(ui.billTotal->text(), QStringLiteral("156.47"));
    }

    void discountReasonFreeText()
    {
        EditorSetup s;
        // Two reasons besides the list's empty first entry. The second has the code "muu2", which
        // asks for a text of the user's own.
        ModelFixture::codeTable(QStringLiteral("billDiscounts"), 3, {{"1", "1", "Pensionär", "10"}, {"2", "muu2", "Muu", "99"}});
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        ui.discountCombo->setCurrentIndex(1);
        QVERIFY(ui.editDiscountText->isHidden());
        // The field for the text appears for that reason alone and on the page whose list was
        // changed; the goods page is tested through its own list.
        ui.discountCombo->setCurrentIndex(2);
        QVERIFY(!ui.editDiscountText->isHidden());
        ui.discountCombo_2->setCurrentIndex(2);
        QVERIFY(!ui.editDiscountText2->isHidden());
    }

    void dueDateAMonthFromTheLastOfJanuary()
    {
        EditorSetup s;
        {
            // The editor reckons from the server's time, so the date is moved there. The lock is
            // given back before the editor is opened, as the opening reads the same host.
            QMutexLocker lock(&s.link.host.mutex);
            s.link.host.serverTime = QDateTime(QDate(2025, 1, 31), QTime(10, 0));
        }
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        // One month from 31 January would be 31 February; QDate::addMonths ends at the month's
        // last day, the 28th in 2025.
        editor->form().k1->setChecked(true);
        QCOMPARE(editor->form().payDate->date(), QDate(2025, 2, 28));
        editor->form().k1_2->setChecked(true);
        QCOMPARE(editor->form().payDate_2->date(), QDate(2025, 2, 28));
        // Back to the present, as the host is shared and EditorSetup does not set its clock.
        QMutexLocker lock(&s.link.host.mutex);
        s.link.host.serverTime = QDateTime::currentDateTime();
    }

    void approvePayNeedsRowsAndThePaymentWindow()
    {
        EditorSetup s;
        // Without a payment window installed the button stays off even though the bill has a row.
        auto without = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        addRows(without->patientRows(), {cashRow("1001", 10, 1)});
        QVERIFY(!without->form().billApprovePay->isEnabled());
        BillHooks hooks;
        hooks.payBills = [](QWidget *, const Data::Appoint &, const BillHooks::BillsPaid &) {};
        BillHooks::install(hooks);
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        QVERIFY(!editor->form().billApprovePay->isEnabled());
        // Rows on the Fund page do not count, because the patient pays nothing there. The goods
        // row added next turns the button on.
        addRows(editor->fundRows(), {cashRow("1001", 10, 1)});
        QVERIFY(!editor->form().billApprovePay->isEnabled());
        addRows(editor->goodsRows(), {cashRow("A2", 4.5, 1)});
        QVERIFY(editor->form().billApprovePay->isEnabled());
        // Approve-and-pay depends on approving being allowed. Disabling the button alone changes
        // nothing yet; the typed discount makes the editor reckon again, and then the pay button
        // follows.
        editor->form().billApprove->setEnabled(false);
        editor->form().patientDiscount_2->setText(QStringLiteral("1"));
        QVERIFY(!editor->form().billApprovePay->isEnabled());
    }

    // ---- saving ----

    void saveRefusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("rowCode");
        QTest::addColumn<QByteArray>("rowDiscount");
        QTest::addColumn<QString>("billDiscount");
        QTest::addColumn<bool>("mandatoryReason");
        QTest::addColumn<QString>("message");
        // The kind -1 stands for a bill without any row. The other rows have one of 100.00, so a
        // discount of 150 goes beyond the sum and "150%" beyond the whole.
        QTest::newRow("no rows") << -1 << QByteArray() << QByteArray() << QString() << false
                                 << "Arve salvestamine|Arve read on sisestamata.";
        QTest::newRow("above 100 percent") << 1 << QByteArray("1001") << QByteArray() << "150%" << false
                                           << "Arve salvestamine|Soodustuse summa ei saa olla suurem arve summast!";
        QTest::newRow("negative") << 1 << QByteArray("1001") << QByteArray() << "-5" << false
                                  << "Arve salvestamine|Soodustus ei saa olla negatiivne!";
        QTest::newRow("above the sum") << 1 << QByteArray("1001") << QByteArray() << "150" << false
                                       << "Arve salvestamine|Soodustuse summa ei saa olla suurem arve summast!";
        QTest::newRow("goods above the sum") << 2 << QByteArray("A2") << QByteArray() << "150" << false
                                             << "Arve salvestamine|Soodustuse summa ei saa olla suurem arve summast!";
        QTest::newRow("row discount") << 1 << QByteArray("1001") << QByteArray("150") << QString() << false
                                      << "Arve salvestamine|Rea soodustus ei saa olla suurem kui rea summa";
        QTest::newRow("reason") << 1 << QByteArray("1001") << QByteArray() << "5" << true
                                << "Arve salvestamine|Soodustuse põhjenduse märkimine on kohustsulik!";
        QTest::newRow("patient row") << 1 << QByteArray() << QByteArray() << QString() << false
                                     << "Müügiarve salvestamine|Müügiarve read on vigased.\nPuudub teenuse kood või kirjeldus";
        QTest::newRow("goods row") << 2 << QByteArray() << QByteArray() << QString() << false
                                   << "Kauba arve salvestamine|Kauba arve read on vigased.\nPuudub kauba kood või kirjeldus";
    }

    void saveRefusals()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, rowCode);
        QFETCH(QByteArray, rowDiscount);
        QFETCH(QString, billDiscount);
        QFETCH(bool, mandatoryReason);
        QFETCH(QString, message);
        EditorSetup s;
        s.setFirm("Bills/discountTextMandatory", mandatoryReason);
        auto editor = s.open(visit(patientAged(40)), newBill(kind == 2 ? 2 : 1, Data::Bill::PatientPayor), false);
        if (kind > 0) {
            // An empty code goes with an empty description, since either of them alone would do
            // for a row to be accepted as named.
            Data::BillRow r = cashRow(rowCode, 100, 1, rowDiscount);
            if (rowCode.isEmpty())
                r.setServiceDesc(QString());
            addRows(kind == 2 ? editor->goodsRows() : editor->patientRows(), {r});
            (kind == 2 ? editor->form().patientDiscount_2 : editor->form().patientDiscount)->setText(billDiscount);
        }
        // The number of requests is compared at the end: the refusal has to come before anything
        // is sent.
        const int sent = s.link.server->requests(Data::BillType).size();
        editor->form().billSave->click();
        QCOMPARE(s.boxTexts(), QStringList{message});
        // The busy layer must not stay over the editor after a refusal, or the user could not
        // correct the bill.
        QVERIFY(editor->savingOverlay()->isHidden());
        QVERIFY(!editor->isApproved());
        QCOMPARE(s.link.server->requests(Data::BillType).size(), sent);
    }

    void fundChecks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("diagnoses");
        QTest::addColumn<QString>("external");
        QTest::addColumn<int>("age");
        QTest::addColumn<qint32>("level");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("formula");
        // Days from the bill's start to the row's date. The bill ends one day after its start, so
        // 1 is a late first service and 2 lies outside the bill.
        QTest::addColumn<int>("rowDay");
        QTest::addColumn<bool>("allowLater");
        QTest::addColumn<QString>("message");
        // The object name of the field that should have the focus after the refusal; empty where
        // the test makes no statement about it.
        QTest::addColumn<QString>("focus");
        const QStringList k02{QStringLiteral("K02.1")};
        QTest::newRow("no type") << QString() << "A66" << k02 << QString() << 40 << qint32(Data::User::DoctorLevel) << QByteArray("52400") << QByteArray() << 0
                                 << false << "Raviteenuse tüüp on valimata." << "type";
        QTest::newRow("no diagnosis") << "2" << "A66" << QStringList() << QString() << 40 << qint32(Data::User::DoctorLevel) << QByteArray("52400")
                                      << QByteArray() << 0 << false
                                      << "Tervisekassa arvele on vajalik märkida vähemalt üks diagnoos." << "diag1";
        QTest::newRow("ambulatory") << "1" << "A66" << k02 << QString() << 40 << qint32(Data::User::DoctorLevel) << QByteArray("52400") << QByteArray() << 0
                                    << false << "Tervisekassa arvel ei tohi raviteenuse tüüp olla \"1 - Ambulatoorne\"." << "type";
        QTest::newRow("first diagnosis") << "33" << "A66" << QStringList{QString(), QStringLiteral("K02.1")} << QString() << 40
                                         << qint32(Data::User::DoctorLevel) << QByteArray("52400") << QByteArray() << 0 << false
                                         << "Diagnoos number 1 on märkimata." << QString();
        // "CUSTOM" stands in the code table and is refused all the same, while "K99.9" below is
        // refused because the table does not have it.
        QTest::newRow("custom") << "33" << "A66" << QStringList{QStringLiteral("CUSTOM")} << QString() << 40 << qint32(Data::User::DoctorLevel)
                                << QByteArray("1") << QByteArray() << 0 << false << "Kontrollige diagnoose." << QString();
        QTest::newRow("comma") << "33" << "A66" << QStringList{QStringLiteral("K02,1")} << QString() << 40 << qint32(Data::User::DoctorLevel)
                               << QByteArray("1") << QByteArray() << 0 << false << "Kontrollige diagnoose - koma?." << QString();
        QTest::newRow("unknown code") << "33" << "A66" << QStringList{QStringLiteral("K99.9")} << QString() << 40 << qint32(Data::User::DoctorLevel)
                                      << QByteArray("1") << QByteArray() << 0 << false << "Kontrollige diagnoose." << QString();
        QTest::newRow("adult formula") << "33" << "A66" << k02 << QString() << 40 << qint32(Data::User::DoctorLevel) << QByteArray("52405") << QByteArray()
                                       << 0 << false
                                       << "Teenuse koodi \"52405\" kasutamisel peab olema märgitud hambavalem!" << QString();
        // A tooth formula may be a range or a single tooth, not both in one: "11-13,21" mixes
        // them.
        QTest::newRow("range and list") << "33" << "A66" << k02 << QString() << 40 << qint32(Data::User::DoctorLevel) << QByteArray("52405")
                                        << QByteArray("11-13,21") << 0 << false
                                        << "Teenuse kood \"52405\"\nHambavalem peab olema kas vahemik või üksikhammas!" << QString();
        QTest::newRow("privileged adult") << "33" << "A66" << k02 << QString() << 40 << qint32(Data::User::DoctorLevel | Data::User::AdministratorLevel) << QByteArray("52405") << QByteArray()
                                          << 0 << false << QString() << QString();
        // The external cause must lie within V01-Y98 or Z00-Z99; K02.1 is a valid diagnosis but
        // not there. The next row has "w20" in small letters, which is accepted.
        QTest::newRow("external cause") << "33" << "A66" << k02 << "K02.1" << 40 << qint32(Data::User::DoctorLevel) << QByteArray("1") << QByteArray() << 0
                                        << false << "Välispõhjusel on lubatud märkida diagnoosid V01-Y98 ning Z00-Z99.!" << QString();
        QTest::newRow("external cause lower case") << "33" << "A66" << k02 << "w20" << 40 << qint32(Data::User::DoctorLevel) << QByteArray("1") << QByteArray()
                                                   << 0 << false << QString() << QString();
        // The comparison is with the exact code "Z10.8"; "Z10.81" only begins like it. The row
        // after it has the right code in the third field, which is enough.
        QTest::newRow("prophylaxis needs Z10.8") << "13" << "A68" << QStringList{QStringLiteral("Z10.81")} << QString() << 10
                                                 << qint32(Data::User::DoctorLevel) << QByteArray("1") << QByteArray() << 0 << false
                                                 << "Ravitüüp 13 korral on lubatud kasutada ainult põhidiagnoosi koodi Z10.8!"
                                                 << QString();
        QTest::newRow("prophylaxis Z10.8 third") << "13" << "A68"
                                                 << QStringList{QStringLiteral("K02.1"), QString(), QStringLiteral("Z10.8")}
                                                 << QString() << 10 << qint32(Data::User::DoctorLevel) << QByteArray("1") << QByteArray() << 0 << false
                                                 << QString() << QString();
        // The message speaks of an age above 19, and the pair of rows shows where the limit lies:
        // 21 is refused and 20 passes.
        QTest::newRow("age 21 child type") << "4" << "A68" << k02 << QString() << 21 << qint32(Data::User::DoctorLevel) << QByteArray("1") << QByteArray() << 0
                                           << false << "Kui isiku vanus on suurem kui 19, siis ravitüüp 4,10,11,12 lubamatud!"
                                           << QString();
        QTest::newRow("age 20 child type") << "4" << "A68" << k02 << QString() << 20 << qint32(Data::User::DoctorLevel) << QByteArray("1") << QByteArray() << 0
                                           << false << QString() << QString();
        QTest::newRow("first row date") << "2" << "A68" << k02 << QString() << 40 << qint32(Data::User::DoctorLevel) << QByteArray("1") << QByteArray() << 1
                                        << false << "Raviarve alguse kuupäev peab võrduma esimese osutatud teenuse kuupäevaga."
                                        << QString();
        // Profile "V99" is exempt from the rule that the first service falls on the bill's first
        // day; the same row under "A68" is refused above.
        QTest::newRow("no dates for V99") << "2" << "V99" << k02 << QString() << 40 << qint32(Data::User::DoctorLevel) << QByteArray("1") << QByteArray() << 1
                                          << false << QString() << QString();
        QTest::newRow("later row, allowed") << "3" << "A68" << k02 << QString() << 40 << qint32(Data::User::DoctorLevel) << QByteArray("1") << QByteArray()
                                            << 2 << true
                                            << "Teenuse osutamise kuupäev peab jääma arve alustamise ja arve lõpetamise kuupäeva vahele."
                                            << QString();
    }

    void fundChecks()
    {
        QFETCH(QString, type);
        QFETCH(QString, profile);
        QFETCH(QStringList, diagnoses);
        QFETCH(QString, external);
        QFETCH(int, age);
        QFETCH(qint32, level);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, formula);
        QFETCH(int, rowDay);
        QFETCH(bool, allowLater);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        EditorSetup s(level);
        // Set before opening; it lets the last service lie after the bill's end only in part, as
        // the last row of the table shows with its refusal.
        s.setFirm("Bills/allowDifferentLastRowDate", allowLater);
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1,
                                {{"A66", "Hambaravi"}, {"A68", "Ortodontia"}, {"V99", "Muu"}});
        // The codes known to the test's table. "K99.9" and "K02,1" are left out deliberately, for
        // the rows that expect them to be refused.
        rhkCodes({QStringLiteral("K02.1"), QStringLiteral("Z10.8"), QStringLiteral("Z10.81"), QStringLiteral("CUSTOM")});
        // Questions about the dates are answered with Yes, so they do not stop the save before the
        // check under test.
        Answers answers(QMessageBox::Yes);
        auto editor = s.open(visit(patientAged(age), 2, profile.toLatin1()), newBill(0, Data::Bill::HealthInsuranceFundPayor), true);
        Ui::billDialog &ui = editor->form();
        // Shown, because a widget of a hidden window cannot show where the focus went after a
        // refusal.
        editor->show();
        ui.billTab->setCurrentWidget(ui.tab_tk);
        ui.profile->setCurrentIndex(ui.profile->findData(profile));
        // A stored bill may hold a type the list leaves out at the patient's age.
        if (!type.isEmpty() && ui.type->findData(type) < 0)
            ui.type->addItem(type, type);
        // An index of -1 clears the choice; that is how the row without a type is made.
        ui.type->setCurrentIndex(type.isEmpty() ? -1 : ui.type->findData(type));
        QLineEdit *fields[4] = {ui.diag1, ui.diag2, ui.diag3, ui.diag4};
        QComboBox *marks[4] = {ui.diagAddl1, ui.diagAddl2, ui.diagAddl3, ui.diagAddl4};
        // Four diagnosis fields, each with its mark. A diagnosis that is given gets the last mark,
        // so the save does not stop at an unmarked one; value(i) is empty beyond the end of the
        // list.
        for (int i = 0; i < 4; ++i) {
            fields[i]->setText(diagnoses.value(i));
            if (!diagnoses.value(i).isEmpty())
                marks[i]->setCurrentIndex(qMax(0, marks[i]->count() - 1));
        }
        ui.diagOther->setText(external);
        // Read from the form, since the row's date has to be reckoned from the same day that the
        // check compares with.
        const QDate start = ui.dateBegin->date();
        ui.dateEnd->setDate(start.addDays(1));
        ui.dateEnd->show();
        Data::BillRow fundRow = cashRow(code, 10, 1);
        fundRow.setToothFormula(formula);
        fundRow.setVisitDate(start.addDays(rowDay));
        addRows(editor->fundRows(), {fundRow});
        const int sent = s.link.server->requests(Data::BillType).size();
        ui.billSave->click();
        const QStringList shown = s.boxTexts();
        if (message.isEmpty()) {
            // A row that should pass may still meet later objections, so the loop only refuses
            // boxes that look like the service check: title "Arve salvestamine", the word
            // "Teenuse" and no mention of a date.
            for (const QString &box : shown)
                QVERIFY2(!box.startsWith(QLatin1String("Arve salvestamine|")) || box.contains(QLatin1String("kuupäev"))
                             || !box.contains(QLatin1String("Teenuse")),
                         qPrintable(box));
        } else {
            // Only the first box is compared, as it is the check that stops the save.
            QVERIFY2(!shown.isEmpty() && shown.first() == QStringLiteral("Arve salvestamine|") + message, qPrintable(shown.join('\n')));
            QCOMPARE(s.link.server->requests(Data::BillType).size(), sent);
            if (!focus.isEmpty())
                QCOMPARE(editor->focusWidget() ? editor->focusWidget()->objectName() : QString(), focus);
        }
        // Every question defaulted to Yes.
        for (QMessageBox::StandardButton button : answers.defaults)
            QCOMPARE(button, QMessageBox::Yes);
        // Hidden directly, so that no question about unsaved changes is asked on the way.
        editor->hide();
    }

    // ---- storing ----

    void newBillsAreStoredWithNumbers()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // Numbers get the four-digit year as their prefix, which the check of billPrefix below
        // expects.
        s.setFirm("Bills/prefix4", true);
        const Data::Patient patient = patientAged(40);
        auto editor = s.open(visit(patient), newBill(1, Data::Bill::PatientPayor), false);
        // 25.00 x 2 with 22 % VAT is 50.00 + 11.00, so the bill asks for 6100 cents. The goods row
        // makes a second bill out of the same press.
        addRows(editor->patientRows(), {cashRow("1001", 25, 2, QByteArray(), 0.22)});
        addRows(editor->goodsRows(), {cashRow("A2", 4.5, 1)});
        const int before = serverBills(s.link, patient.id()).size();
        editor->form().billSave->click();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QVERIFY(editor->isApproved());
        // Two pages with rows become two bills; the empty Fund page gives none.
        QCOMPARE(editor->storedBills().size(), 2);
        const Data::BillList stored = serverBills(s.link, patient.id());
        QCOMPARE(stored.size(), before + 2);
        const QByteArray year = QByteArray::number(QDate::currentDate().year());
        const Data::Bill cash = editor->storedBills().at(0);
        QVERIFY(cash.billId() != 0);
        QCOMPARE(cash.type(), 1);
        QCOMPARE(cash.billPrefix(), year);
        QVERIFY(!cash.billNo().isEmpty());
        // "Salvesta" leaves the bill open, status 1; approving would give 2.
        QCOMPARE(cash.status().status(), 1);
        QCOMPARE(Money::toCents(cash.billPatientPaid()), 6100);
        QCOMPARE(cash.parameter(QStringLiteral("vat")), QStringLiteral("11.00"));
        QCOMPARE(cash.parameter(QStringLiteral("cur")), QStringLiteral("EUR"));
        QCOMPARE(cash.rows().size(), 1);
        // The row was added without a date and has got the day of the visit.
        QCOMPARE(cash.rows().first().visitDate(), QDate::currentDate());
        const Data::Bill goods = editor->storedBills().at(1);
        QCOMPARE(goods.type(), 2);
        // Both bills take their numbers from the same run, the goods bill directly after the sales
        // bill.
        QCOMPARE(goods.billNo().toLongLong(), cash.billNo().toLongLong() + 1);
        // A second click stores nothing again.
        const int sent = s.link.server->requests(Data::BillType).size();
        editor->form().billSave->click();
        QCOMPARE(s.link.server->requests(Data::BillType).size(), sent);
    }

    void goodsShortOfStock_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("message");
        // Five pieces are asked for. Product "A10" has three left, and "B1" has no stock at all,
        // which has a message of its own.
        QTest::newRow("three left") << QByteArray("A10") << "Toote \"Teenus A10\" laojääk on 3!\nPalun sulgege arve ja koostage uuesti.";
        QTest::newRow("none") << QByteArray("B1") << "Toote \"Teenus B1\" laoseis puudub!\nPalun sulgege arve ja koostage uuesti.";
    }

    void goodsShortOfStock()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, message);
        EditorSetup s(Data::User::ManagerLevel);
        auto editor = s.open(visit(patientAged(40)), newBill(2, Data::Bill::PatientPayor), true);
        // The name in the message is the row's description, which cashRow makes out of the code.
        addRows(editor->goodsRows(), {cashRow(code, 3.2, 5)});
        editor->form().billSave->click();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Kauba arve salvestamine|") + message});
        QVERIFY(!editor->isApproved());
        // The refusal comes from the server, so the editor must not list the bill as stored.
        QVERIFY(editor->storedBills().isEmpty());
        QVERIFY(editor->savingOverlay()->isHidden());
    }

    void refusedBillIsSentAgainOnce()
    {
        EditorSetup s(Data::User::ManagerLevel);
        s.link.server->run([](DevServer &server, Store &) { BillBook::of(server)->directoFails = true; });
        const Data::Patient patient = patientAged(33);
        auto editor = s.open(visit(patient), newBill(2, Data::Bill::PatientPayor), true);
        addRows(editor->goodsRows(), {cashRow("A2", 4.5, 1)});
        const int before = serverBills(s.link, patient.id()).size();
        editor->form().billSave->click();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Kauba arve salvestamine|Arve edastamine directosse ebaõnnestus")});
        // Not approved means that the page still counts as unsaved, so the same button may send it
        // again.
        QVERIFY(!editor->isApproved());
        s.link.server->run([](DevServer &server, Store &) { BillBook::of(server)->directoFails = false; });
        s.notifier.boxes.clear();
        editor->form().billSave->click();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QVERIFY(editor->isApproved());
        // One bill more after two tries: the refused one left nothing behind at the server.
        QCOMPARE(serverBills(s.link, patient.id()).size(), before + 1);
    }

    // While a save waits for the server the editor shows its busy layer, unless it is the hidden
    // editor of a run of bills, which no one sees.
    void busyLayerWhileSaving_data()
    {
        QTest::addColumn<bool>("unattended");
        QTest::newRow("an editor of the user's") << false;
        QTest::newRow("the hidden editor of a run") << true;
    }

    void busyLayerWhileSaving()
    {
        QFETCH(bool, unattended);
        EditorSetup s(Data::User::ManagerLevel);
        // The server takes the save and holds the answer, which keeps the editor waiting for as
        // long as the test needs.
        s.link.server->run([](DevServer &server, Store &) { server.hold(Data::BillType); });
        BillDialog::RunOptions run;
        run.unattended = unattended;
        // The options are passed by address and therefore live longer than the editor, which is
        // declared after them.
        BillDialog editor(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), true, false, nullptr, &run);
        addRows(editor.patientRows(), {cashRow("1001", 10, 1)});
        bool shown = false;
        // Once the save waits, its wait ends as its time-out would; the bill read again is not
        // there, and the question whether to send it again is answered no.
        Answers no(QMessageBox::No);
        QTimer expire;
        expire.setInterval(5);
        QObject::connect(&expire, &QTimer::timeout, &editor, [&] {
            // Read before the wait is ended. Ending it lets the save go on and the layer
            // disappear, so a look afterwards would come too late.
            const bool busy = !editor.savingOverlay()->isHidden();
            // An empty list means that the save is not waiting yet, and the timer looks again 5 ms
            // later.
            if (!s.link.socket->expireWaiting(Data::BillType).isEmpty()) {
                shown = busy;
                expire.stop();
            }
        });
        expire.start();
        // Does not return until the save has ended; the timer above works inside this call.
        editor.on_billApprove_clicked();
        // Released after the save, and before the checks, which would leave the test when they
        // fail.
        s.link.server->run([](DevServer &server, Store &) { server.release(Data::BillType); });
        QCOMPARE(shown, !unattended);
        QVERIFY(editor.savingOverlay()->isHidden());
    }

    // A page whose answer never came is resolved by its request: the user is asked, and the page
    // sent again goes out under its first request id. Kept, its answer lost: the server answers
    // from its first answer and stores nothing twice. Never received: the page sent again is
    // stored. Not sent again: the outcome stays unknown, and the page pressed again later goes out
    // under its first id all the same: one bill, stored once.
    void pageWithoutAnAnswer_data()
    {
        QTest::addColumn<int>("page"); // the bill's type: the Fund's, a sales or a goods bill
        QTest::addColumn<QString>("loss"); // "kept", "dropped", "declined"
        // Local names for the three kinds. Every page is combined with the three ways of losing an
        // answer, nine cases in all.
        const struct
        {
            const char *name;
            int page;
        } pages[] = {{"Fund", Data::Bill::FundBill}, {"sales", Data::Bill::SalesBill}, {"goods", Data::Bill::GoodsBill}};
        for (const auto &page : pages) {
            QTest::addRow("%s, answer lost", page.name) << page.page << "kept";
            QTest::addRow("%s, never received", page.name) << page.page << "dropped";
            QTest::addRow("%s, not sent again at once", page.name) << page.page << "declined";
        }
    }

    void pageWithoutAnAnswer()
    {
        QFETCH(int, page);
        QFETCH(QString, loss);
        EditorSetup s(Data::User::ManagerLevel);
        const Data::Patient patient = patientAged(40);
        auto editor = openPageOfTen(s, page, patient);
        // The save of a page whose form changed in between would be a different request, so the
        // opening's answers have to be in before the first press.
        QVERIFY(openingAnswered(*editor, page));
        const int before = serverBills(s.link, patient.id()).size();
        // Counts the requests that add or change a bill; readings of the same type are not saves.
        const auto saves = [&s] {
            int count = 0;
            for (const Data::Request &request : s.link.server->requests(Data::BillType))
                count += request.action() == Data::AddAction || request.action() == Data::ChangeAction ? 1 : 0;
            return count;
        };
        const int savesBefore = saves();
        const int readsBefore = s.link.server->requests(Data::BillListType).size();
        // The last argument says whether the server handles the request before the answer is lost.
        // It does for "kept" and "declined" and does not for "dropped".
        auto dropped = std::make_unique<DroppedAnswer>(*s.link.server, *s.link.socket, Data::BillType, loss != QLatin1String("dropped"));
        // Exists only for "declined". Made after the dropping object, it takes over the questions;
        // otherwise that object answers them and records the text.
        std::unique_ptr<Answers> no;
        if (loss == QLatin1String("declined"))
            no = std::make_unique<Answers>(QMessageBox::No);
        editor->on_billSave_clicked();
        // Nothing is read to find the page: only its request tells.
        QCOMPARE(s.link.server->requests(Data::BillListType).size(), readsBefore);
        // One question in each case, read from whichever object answered it.
        QCOMPARE(no ? no->asked : dropped->asked, QStringList{LostAnswerQuestion});
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QVERIFY(editor->savingOverlay()->isHidden());
        // What the server holds: the page stored once.
        QCOMPARE(serverBills(s.link, patient.id()).size(), before + 1);
        QCOMPARE(editor->isApproved(), !no);
        // Declined, the page went out once. Otherwise it went out twice, the second time under the
        // same request id.
        QCOMPARE(saves() - savesBefore, no ? 1 : 2);
        if (no) {
            // The answers are removed first and the dropping second, so the second press meets a
            // server that answers as usual.
            no.reset();
            dropped.reset();
            editor->on_billSave_clicked();
            QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
            QVERIFY(editor->isApproved());
            // The later press sends once more. The number of bills stays at one above the start,
            // since the server knows the request id.
            QCOMPARE(saves() - savesBefore, 2);
            QCOMPARE(serverBills(s.link, patient.id()).size(), before + 1);
        }
        QCOMPARE(editor->storedBills().size(), 1);
        const Data::BillList held = serverBills(s.link, patient.id());
        // The bill the editor tells of is the one the server holds, even if its id was learned
        // only from the repeated answer.
        QCOMPARE(editor->storedBills().first().billId(), held.last().billId());
    }

    // A page whose answer never came, not sent again at once ("Ei"), then changed (a row of 5.00
    // added) and saved: the earlier save's outcome is learned first under its first request id,
    // and the changed page changes the bill that save stored. Stored with its answer lost, or
    // never received, alike: the server holds one bill, of 15.00, and it is the one the editor
    // tells of. The bill learned is the page's bill at once: when the change of it is refused
    // once (a period closed meanwhile), "Salvesta" again changes that bill, and there is still
    // one.
    void changedPageAfterALostAnswer_data()
    {
        // The page, whether the server stored it before the answer was lost, and whether the later
        // change is refused once.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("received");
        QTest::addColumn<bool>("refused");
        const struct
        {
            const char *name;
            int page;
        } pages[] = {{"Fund", Data::Bill::FundBill}, {"sales", Data::Bill::SalesBill}, {"goods", Data::Bill::GoodsBill}};
        for (const auto &page : pages) {
            QTest::addRow("%s, answer lost", page.name) << page.page << true << false;
            QTest::addRow("%s, never received", page.name) << page.page << false << false;
            QTest::addRow("%s, answer lost, the change refused once", page.name) << page.page << true << true;
        }
        // The refused change is also tried after a save that was never received. The bill then
        // comes into being only when its outcome is asked for, and the change is refused after
        // that.
        QTest::addRow("sales, never received, the change refused once") << int(Data::Bill::SalesBill) << false << true;
    }

    void changedPageAfterALostAnswer()
    {
        QFETCH(int, page);
        QFETCH(bool, received);
        QFETCH(bool, refused);
        EditorSetup s(Data::User::ManagerLevel);
        const Data::Patient patient = patientAged(40);
        auto editor = openPageOfTen(s, page, patient);
        QVERIFY(openingAnswered(*editor, page));
        const int before = serverBills(s.link, patient.id()).size();
        // The first save ends with the outcome unknown. The bill may be at the server or not, and
        // the editor is not told which.
        QCOMPARE(savedWithItsAnswerLost(s, *editor, received), QStringList{LostAnswerQuestion});
        QVERIFY(!editor->isApproved());
        QCOMPARE(serverBills(s.link, patient.id()).size(), before + (received ? 1 : 0));
        // The next change of a bill is refused once, as a period closed meanwhile refuses it.
        auto refusals = std::make_shared<QAtomicInt>(refused ? 1 : 0);
        s.link.server->run([refusals](DevServer &server, Store &) {
            DevServer *self = &server;
            const DevServer::Handler earlier = server.takeOver(Data::BillType);
            server.setHandler(Data::BillType, [self, earlier, refusals](ServerSession *session, const Data::Request &request) {
                // Only a change can use up the refusal, not the repeated first save, which is an
                // addition. testAndSet does it in one step: 1 becomes 0 once, and later changes
                // find 0.
                if (request.action() == Data::ChangeAction && refusals->testAndSetOrdered(1, 0)) {
                    self->answer(session, refusal(request, QStringLiteral("Arveldusperiood on suletud")));
                    return;
                }
                earlier(session, request);
            }, server.accessOf(Data::BillType));
        });
        // The page now differs from the one sent, so it cannot go out under the first request id:
        // the server would answer with the old content.
        addRows(pageRows(*editor, page), {pageRow(*editor, page, 5)});
        editor->on_billSave_clicked();
        if (refused) {
            // The user gets the server's own reason below the general sentence, under the title of
            // the page.
            QCOMPARE(s.boxTexts(), QStringList{BillPageSave::title(page) + QStringLiteral("|Arve salvestamine ebaõnnestus!\n"
                                                                                           "Arveldusperiood on suletud")});
            QVERIFY(!editor->isApproved());
            // The bill exists by now in every refused case, with its first content: learning the
            // outcome has stored it if it was not stored before.
            QCOMPARE(serverBills(s.link, patient.id()).size(), before + 1);
            s.notifier.boxes.clear();
            editor->on_billSave_clicked();
        }
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QVERIFY(editor->isApproved());
        const Data::BillList held = serverBills(s.link, patient.id());
        QCOMPARE(held.size(), before + 1);
        QCOMPARE(held.last().rows().size(), 2);
        // 10.00 and 5.00 in one bill of two rows. Two bills, or one of 10.00, would mean that the
        // change went astray.
        QCOMPARE(Money::toCents(held.last().billSum()), 1500);
        QCOMPARE(editor->storedBills().size(), 1);
        QCOMPARE(editor->storedBills().first().billId(), held.last().billId());
        QCOMPARE(Money::toCents(editor->storedBills().first().billSum()), 1500);
    }

    // A new page whose answer is lost, beside a bill alike stored earlier the same day (the same
    // rows for the same visit), while the patient's bills cannot be read: the earlier bill is not
    // taken for the page. Sent again under its first id, the page is stored once, as a bill of
    // its own, and nothing tells the user it was stored before it was.
    void lostNewPageIsNotTakenForABillAlike()
    {
        EditorSetup s(Data::User::ManagerLevel);
        const Data::Patient patient = patientAged(40);
        // Both editors get exactly the same content, which is what makes the earlier bill look
        // like the lost page.
        const auto makeSale = [&] {
            auto editor = s.open(visit(patient), newBill(Data::Bill::SalesBill, Data::Bill::PatientPayor), true);
            addRows(editor->patientRows(), {cashRow("1001", 10, 1)});
            return editor;
        };
        const int before = serverBills(s.link, patient.id()).size();
        auto first = makeSale();
        QVERIFY(LinkFixture::waitFor([&] { return first->guardiansAndContractsIn(); }));
        first->on_billSave_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        // The first page is stored normally; it has to be at the server before the second is lost.
        QVERIFY(first->isApproved());
        const Data::BillList earlier = serverBills(s.link, patient.id());
        QCOMPARE(earlier.size(), before + 1);

        auto second = makeSale();
        QVERIFY(LinkFixture::waitFor([&] { return second->guardiansAndContractsIn(); }));
        // The page's first attempt and every reading of the patient's bill list without rows go
        // unanswered; the list with rows is read as ever.
        SaveAndListLost lost(*s.link.server, *s.link.socket);
        // Yes to sending again, the only way for the second page to reach the server.
        Answers yes;
        second->on_billSave_clicked();
        // Neither a box nor a question may claim that the bill is on the server, since it is not
        // until the second try.
        for (const QString &text : s.boxTexts() + yes.asked)
            QVERIFY2(!text.contains(QStringLiteral("on serveris")), qPrintable(text));
        QVERIFY(second->isApproved());
        const Data::BillList held = serverBills(s.link, patient.id());
        QCOMPARE(held.size(), before + 2);
        QCOMPARE(second->storedBills().size(), 1);
        // The id must differ from the earlier bill's: the editor has not adopted the bill that
        // merely looks the same.
        QVERIFY(second->storedBills().first().billId() != earlier.last().billId());
        QCOMPARE(second->storedBills().first().billId(), held.last().billId());
    }

    void lockedPeriodSendsNothing()
    {
        EditorSetup s(Data::User::DoctorLevel);
        // With this lock a bill closed a year ago lies in a period that is no longer open.
        s.setFirm("Bills/lockBillingAt", 1);
        Data::Bill bill = storedBill(3, 1, Data::Bill::PatientPayor);
        bill.setBillClosed(QDate::currentDate().addYears(-1));
        bill.setStatus(Data::BillStatus(3, 2));
        auto editor = s.open(visit(patientAged(40)), bill, false);
        // Called directly, as the button may be disabled by the same lock; the save has its own
        // check, and that is the one tested.
        editor->on_billChange_clicked();
        addRows(editor->patientRows(), {cashRow("1001", 10, 1)});
        const int sent = s.link.server->requests(Data::BillType).size();
        editor->on_billSave_clicked();
        QCOMPARE(s.boxTexts().size(), 1);
        // The message names the period, so only its fixed end is compared.
        QVERIFY(s.boxTexts().first().contains(QLatin1String("on suletud!")));
        QCOMPARE(s.link.server->requests(Data::BillType).size(), sent);
    }

    void closeCashApprovesThePatientBill()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // The setting approves the patient's bill together with a plain save. The Fund's bill is
        // left open.
        s.setFirm("Bills/closeCash", true);
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A66", "Hambaravi"}});
        rhkCodes({QStringLiteral("K02.1")});
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), false);
        Ui::billDialog &ui = editor->form();
        ui.profile->setCurrentIndex(ui.profile->findData(QStringLiteral("A66")));
        ui.type->setCurrentIndex(ui.type->findData(QStringLiteral("2")));
        // The Fund page is filled by hand here; profile before type, as the profile may replace
        // the type.
        ui.diag1->setText(QStringLiteral("K02.1"));
        ui.diagAddl1->setCurrentIndex(ui.diagAddl1->count() - 1);
        Data::BillRow fundRow = cashRow("1", 10, 1);
        fundRow.setVisitDate(ui.dateBegin->date());
        addRows(editor->fundRows(), {fundRow});
        addRows(editor->patientRows(), {cashRow("1001", 10, 1)});
        editor->on_billSave_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(editor->storedBills().size(), 2);
        // The patient's bill comes first in the list and the Fund's second.
        const Data::Bill cash = editor->storedBills().at(0);
        const Data::Bill fund = editor->storedBills().at(1);
        QCOMPARE(cash.type(), 1);
        QCOMPARE(cash.status().status(), 2);
        // Approving closes the bill on the day it is done; the Fund's bill further down has no
        // closing date.
        QCOMPARE(cash.billClosed(), QDate::currentDate());
        QCOMPARE(fund.type(), 0);
        QCOMPARE(fund.status().status(), 1);
        QVERIFY(!fund.billClosed().isValid());
        QCOMPARE(fund.serialNo(), QByteArray("H1"));
        QCOMPARE(fund.diagnoses().size(), 5);
        // The diagnosis is stored as code and mark, the mark being the text shown in the list and
        // not its index.
        QCOMPARE(fund.diagnosis(1).value("K02.1"), QByteArray(ui.diagAddl1->currentText().toLatin1()));
    }

    void fundBillRecord_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("urgent");
        QTest::addColumn<QByteArray>("type");
        // An urgent visit is stored as type 3, but as type 4 for a patient below 20. Without a
        // birth date the patient counts as an adult. A visit that is not urgent keeps type 2 from
        // the form.
        QTest::newRow("19, urgent") << 19 << true << QByteArray("4");
        QTest::newRow("20, urgent") << 20 << true << QByteArray("3");
        QTest::newRow("no birth date, urgent") << -1 << true << QByteArray("3");
        QTest::newRow("not urgent") << 19 << false << QByteArray("2");
    }

    void fundBillRecord()
    {
        QFETCH(int, age);
        QFETCH(bool, urgent);
        QFETCH(QByteArray, type);
        EditorSetup s(Data::User::ManagerLevel);
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A66", "Hambaravi"}});
        rhkCodes({QStringLiteral("K02.1")});
        auto editor = s.open(visit(patientAged(age)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        Ui::billDialog &ui = editor->form();
        QVERIFY(editor->usesNewFundRules());
        fillDentalFundPage(ui);
        // The box is set after the form was filled, since the stored type is worked out from both
        // at saving.
        ui.urgent->setChecked(urgent);
        ui.emo->setChecked(false);
        Data::BillRow fundRow = cashRow("1", 10, 1);
        fundRow.setVisitDate(ui.dateBegin->date());
        addRows(editor->fundRows(), {fundRow});
        editor->on_billSave_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(editor->storedBills().size(), 1);
        const Data::Bill fund = editor->storedBills().first();
        QCOMPARE(fund.appType(), type);
        // The mark is stored as a number, 1 or 0, and independent of the type that replaces it.
        QCOMPARE(fund.urgent(), quint8(urgent ? 1 : 0));
        QCOMPARE(fund.parameter(QStringLiteral("newRTA")), QStringLiteral("true"));
        // An unchecked choice is stored empty, not left out.
        QVERIFY(fund.parameters().contains(QStringLiteral("emo")));
        QVERIFY(fund.parameter(QStringLiteral("emo")).isEmpty());
        QVERIFY(!fund.parameters().contains(QStringLiteral("overWork")));
        // The row takes over the profile as its structure, though the row was added without one.
        QCOMPARE(fund.rows().first().structure(), QByteArray("A66"));
        QCOMPARE(fund.rows().first().visitDate(), ui.dateBegin->date());
    }

    // The prosthetics bill the pay window opens may not ask for more than the sales bill leaves
    // unpaid: a Fund page above the cap is not sent.
    void fundPageAboveTheCapIsRefused_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("box");
        // A cent above the cap is refused and the cap itself is allowed, which fixes the
        // comparison as "greater than".
        QTest::newRow("above") << 250.01 << QStringLiteral("Arve salvestamine|Arve summa ei saa olla suurem kui 250.00!");
        QTest::newRow("at the cap") << 250.0 << QString();
        QTest::newRow("below") << 120.0 << QString();
    }

    void fundPageAboveTheCapIsRefused()
    {
        QFETCH(double, price);
        QFETCH(QString, box);
        EditorSetup s(Data::User::ManagerLevel);
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A66", "Hambaravi"}});
        rhkCodes({QStringLiteral("K02.1")});
        auto editor = s.open(visit(patientAged(40)), newBill(0, Data::Bill::HealthInsuranceFundPayor), true, true);
        Ui::billDialog &ui = editor->form();
        fillDentalFundPage(ui);
        ui.urgent->setChecked(false);
        ui.emo->setChecked(false);
        // Set after the opening, as the window that opens such a bill does; the save reads it when
        // the button is pressed.
        editor->setMaxBillSum(250);
        Data::BillRow fundRow = cashRow("1", price, 1);
        fundRow.setVisitDate(ui.dateBegin->date());
        addRows(editor->fundRows(), {fundRow});
        // Counted before the press, so that the refusal can be shown to have sent nothing.
        const int sent = s.link.server->requests(Data::BillType).size();
        editor->on_billSave_clicked();
        if (!box.isEmpty()) {
            QCOMPARE(s.boxTexts(), QStringList{box});
            QCOMPARE(s.link.server->requests(Data::BillType).size(), sent);
            QVERIFY(editor->storedBills().isEmpty());
            QVERIFY(editor->savingOverlay()->isHidden());
            return;
        }
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(editor->storedBills().size(), 1);
        // The accepted bill keeps its price to the cent; the cap refuses and does not cut down.
        QCOMPARE(Money::toCents(editor->storedBills().first().billSum()), Money::toCents(price));
    }

    // A mobile clinic's bill names the local government unit it was made in, chosen on the Fund
    // page; with none to choose from it names none, but still says so.
    void mobileClinicNamesItsRegion_data()
    {
        QTest::addColumn<bool>("regions");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a region chosen") << true << QStringLiteral("784");
        QTest::newRow("no regions") << false << QString();
    }

    void mobileClinicNamesItsRegion()
    {
        QFETCH(bool, regions);
        QFETCH(QString, stored);
        EditorSetup s(Data::User::ManagerLevel);
        // Replaces clinic 2, that of the visit, by one with the mobile mark.
        Data::Clinic mobile(2, QStringLiteral("Hambabuss"), "L-2", 0);
        mobile.setParameter(QStringLiteral("MobileClinic"), true);
        s.model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(Data::ClinicList({mobile}))));
        Data::RegionList list;
        // Adds one region to the list with its id, code, name and level.
        const auto region = [&list](quint16 id, quint16 code, const QString &name, quint8 level) {
            Data::Region r;
            r.setId(id);
            r.setCode(code);
            r.setName(name);
            r.setLevel(level);
            list << r;
        };
        if (regions) {
            // The county has level 1 and is not offered; the two units of level 3 are, which makes
            // two entries out of three regions.
            region(1, 37, QStringLiteral("Harju maakond"), 1);
            region(2, 784, QStringLiteral("Tallinn"), 3);
            region(3, 296, QStringLiteral("Keila linn"), 3);
        }
        // Given to the shared model before the opening, as the editor fills its list from there.
        s.model->regionModel()->setRegions(list);
        const Data::Patient patient = patientAged(40);
        auto editor = s.open(visit(patient), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        QCOMPARE(ui.cb_billEHAK->count(), regions ? 2 : 0);
        if (regions) {
            // Sorted by name: "Keila linn" comes first although it was added last.
            QCOMPARE(ui.cb_billEHAK->itemText(0), QStringLiteral("Keila linn"));
            // Chosen by the region's code, which is the entry's data and what the bill stores.
            ui.cb_billEHAK->setCurrentIndex(ui.cb_billEHAK->findData(784));
        }
        addRows(editor->patientRows(), {cashRow("1001", 25, 1)});
        ui.billSave->click();
        // Emptied right after the save, before the checks, because a failing check leaves the test
        // and the regions would stay in the shared model.
        s.model->regionModel()->setRegions({});
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(editor->storedBills().size(), 1);
        Data::Bill onServer;
        // The record is read from the server and not from the editor, so it shows what was really
        // sent.
        for (const Data::Bill &bill : serverBills(s.link, patient.id())) {
            if (bill.billId() == editor->storedBills().first().billId())
                onServer = bill;
        }
        QVERIFY(onServer.billId() != 0);
        QVERIFY(onServer.parameters().contains(QStringLiteral("ehakOverride")));
        // With no region to choose from the parameter is there and empty, which differs from its
        // being absent.
        QCOMPARE(onServer.parameter(QStringLiteral("ehakOverride")), stored);
    }

    void fundIssuerOfTheVisitType()
    {
        EditorSetup s(Data::User::ManagerLevel);
        s.setFirm("Clinics/locked", true);
        Data::Clinic visitClinic(2, QStringLiteral("Kesklinna kliinik"), "L-2", 0);
        visitClinic.setRegNo("10000002");
        visitClinic.setAddress(QStringLiteral("Pärnu mnt 1"));
        visitClinic.setZip(QStringLiteral("10141"));
        // Two parameters work together: one has the Fund bill issued by a chosen clinic, the other
        // names clinic 5 for visit type 33.
        visitClinic.setParameter(QStringLiteral("HKUseSelectedClinic"), true);
        visitClinic.setParameter(QStringLiteral("hkType33"), 5);
        Data::Clinic fundClinic(5, QStringLiteral("Hambaravi OÜ"), "L-5", 0);
        fundClinic.setRegNo("10000005");
        fundClinic.setAddress(QStringLiteral("Tartu mnt 5"));
        fundClinic.setZip(QStringLiteral("10115"));
        s.model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(Data::ClinicList({visitClinic, fundClinic}))));
        // The server knows the issuer too: a bill naming a clinic it does not know is refused.
        s.link.server->run([&](DevServer &, Store &store) { storeClinic(store, fundClinic); });
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A66", "Hambaravi"}});
        rhkCodes({QStringLiteral("K02.1")});
        auto editor = s.open(visit(patientAged(40), 33), newBill(0, Data::Bill::HealthInsuranceFundPayor), true);
        Ui::billDialog &ui = editor->form();
        ui.profile->setCurrentIndex(ui.profile->findData(QStringLiteral("A66")));
        // The type that decides the issuer; it is set after the profile so that it is not
        // replaced.
        ui.type->setCurrentIndex(ui.type->findData(QStringLiteral("33")));
        ui.diag1->setText(QStringLiteral("K02.1"));
        Data::BillRow fundRow = cashRow("1", 10, 1);
        fundRow.setVisitDate(ui.dateBegin->date());
        addRows(editor->fundRows(), {fundRow});
        editor->on_billSave_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(editor->storedBills().size(), 1);
        const Data::Clinic issuer = editor->storedBills().first().clinic();
        // The bill names clinic 5 although the visit is at clinic 2.
        QCOMPARE(issuer.id(), 5);
        QCOMPARE(editor->storedBills().first().companyRegNo(), QByteArray("10000005"));
        // Registration number and address come from the same clinic: the address begins with its
        // street and ends with its postal code, with the region in between.
        QVERIFY2(issuer.address().startsWith(QLatin1String("Tartu mnt 5, ")) && issuer.address().endsWith(QLatin1String(", 10115")),
                 qPrintable(issuer.address()));
    }

    void approvedZeroBillIsPaid_data()
    {
        QTest::addColumn<bool>("zeroPaid");
        QTest::addColumn<int>("status");
        // With "Bills/zeroPaid" an approved bill that leaves nothing to pay goes straight to paid,
        // status 5; without it, it is approved, status 2, like any other.
        QTest::newRow("zero paid") << true << 5;
        QTest::newRow("approved") << false << 2;
    }

    void approvedZeroBillIsPaid()
    {
        QFETCH(bool, zeroPaid);
        QFETCH(int, status);
        EditorSetup s(Data::User::ManagerLevel);
        s.setFirm("Bills/zeroPaid", zeroPaid);
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), true);
        // A row of 10.00 with 100 % off, so the bill has content and still comes to zero.
        addRows(editor->patientRows(), {cashRow("1001", 10, 1, "100%")});
        editor->on_billApprove_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(editor->storedBills().size(), 1);
        const Data::Bill stored = editor->storedBills().first();
        QCOMPARE(stored.status().status(), status);
        QCOMPARE(stored.billClosed(), QDate::currentDate());
        QCOMPARE(stored.parameter(QStringLiteral("cur")), QStringLiteral("EUR"));
        QCOMPARE(Money::toCents(stored.billPatientPaid()), qint64(0));
    }

    void billNumberPrefixes_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QByteArray>("expected");
        // The year of the run day, so the expected prefixes stay right in any year.
        const QByteArray year = QByteArray::number(QDate::currentDate().year());
        QTest::newRow("none") << QByteArray() << QString() << QByteArray();
        QTest::newRow("two digits") << QByteArray("Bills/prefix2") << QString() << year.right(2);
        QTest::newRow("four digits") << QByteArray("Bills/prefix4") << QString() << year;
        QTest::newRow("own text") << QByteArray("Bills/prefixCustom") << QStringLiteral("TLN-") << QByteArray("TLN-");
    }

    void billNumberPrefixes()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QString, custom);
        QFETCH(QByteArray, expected);
        EditorSetup s;
        if (!setting.isEmpty())
            s.setFirm(setting, true);
        // The firm's own text is set in each row, but it is used only where "Bills/prefixCustom"
        // is on.
        s.setFirm("Bills/prefix", custom);
        QCOMPARE(billNumberPrefix(2), expected);
    }

    void billClosedIn2010IsInKroons()
    {
        EditorSetup s(Data::User::ManagerLevel);
        Data::Bill bill;
        // A demo bill no other test changes, opened as not yet approved.
        s.link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(11); });
        // Opened as status 1 so that it can be approved; start and end are set to the last days of
        // the kroon.
        bill.setStatus(Data::BillStatus(11, 1));
        bill.setBillStarted(QDate(2010, 12, 30));
        bill.setBillClosed(QDate(2010, 12, 31));
        auto editor = s.open(Data::Appoint(), bill, false);
        editor->on_billApprove_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        Data::Bill now;
        s.link.server->run([&](DevServer &server, Store &) { now = BillBook::of(server)->bill(11); });
        QCOMPARE(now.status().status(), 2);
        // The approval keeps the closing date that was there and does not put today's. The
        // currency follows from it: a bill closed in 2010 is in kroons.
        QCOMPARE(now.billClosed(), QDate(2010, 12, 31));
        QCOMPARE(now.parameter(QStringLiteral("cur")), QStringLiteral("EEK"));
    }

    // The window that opened the editor hears of the patient's bills; an editor kept open after
    // its save shows the bill as the server stored it, itself, not a new editor in its place:
    // its number, read-only, and a change of it stores the page again.
    void parentHearsOfTheBillsAndAKeptEditorShowsTheStoredBill()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // Made before the owner and the editor, so the registration is there for as long as the
        // editor may look for its owner.
        RegisteredOwner registered;
        BillEditorOwner owner;
        const Data::Patient patient = patientAged(40);
        // The owner is the editor's parent. The editor is made with new and deleted at the end,
        // while the owner still exists.
        auto *editor = new BillDialog(visit(patient), newBill(1, Data::Bill::PatientPayor), true, false, &owner);
        // Left open after the save, it has to turn from an editor of a new bill into one of a
        // stored bill.
        editor->setCloseAfterSave(false);
        addRows(editor->patientRows(), {cashRow("1001", 10, 1)});
        editor->on_billSave_clicked();
        QVERIFY(editor->isApproved());
        QCOMPARE(owner.reloads, 1);
        const quint32 storedId = editor->storedBills().first().billId();
        // One editor among the owner's children: none was opened in addition to the first.
        QCOMPARE(owner.findChildren<BillDialog *>().size(), 1);
        Data::Bill held;
        s.link.server->run([&](DevServer &server, Store &) { held = BillBook::of(server)->bill(storedId); });
        QCOMPARE(editor->bill().billId(), storedId);
        QVERIFY(!held.billNo().isEmpty());
        // The number was given by the server at saving and is put together with the prefix as
        // elsewhere in the program.
        QCOMPARE(editor->form().number_2->text(), QString::fromLatin1(Data::billPrefixedNumber(held)));
        QVERIFY(!editor->form().billSave->isEnabled());
        QVERIFY(!editor->form().patientDiscount->isEnabled());
        QCOMPARE(editor->patientRows()->rowCount(), 1);
        // Changed and approved again, the page is stored again: the same bill, no new one.
        const int before = serverBills(s.link, patient.id()).size();
        // The button is switched on by hand, so that the rights for a stored bill do not enter
        // this test.
        editor->form().billChange->setEnabled(true);
        editor->on_billChange_clicked();
        s.notifier.boxes.clear();
        // A small change that can be recognised in the stored record.
        editor->form().patientDiscount->setText(QStringLiteral("1"));
        editor->on_billApprove_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        s.link.server->run([&](DevServer &server, Store &) { held = BillBook::of(server)->bill(storedId); });
        QCOMPARE(held.billDiscount(), QByteArray("1"));
        // The number of bills is the same as before the second save: the page changed the stored
        // bill.
        QCOMPARE(serverBills(s.link, patient.id()).size(), before);
        delete editor;
    }

    // ---- approving ----

    void approvalRefusedByTheDates()
    {
        EditorSetup s(Data::User::ManagerLevel);
        Data::Bill bill = storedBill(3, 1, Data::Bill::PatientPayor);
        // The start lies two days ahead, while approving closes the bill today, which is before
        // the start.
        bill.setBillStarted(QDate::currentDate().addDays(2));
        bill.setBillClosed(QDate());
        // The message comes as a question with an OK button, so it is found among the answers and
        // not among the boxes.
        Answers answers(QMessageBox::Ok);
        auto editor = s.open(visit(patientAged(40)), bill, false);
        const int sent = s.link.server->requests(Data::BillType).size();
        editor->on_billApprove_clicked();
        QCOMPARE(answers.asked, QStringList{QStringLiteral("Arve lõpetamise kuupäev ei saa olla väiksem kui arve alustamise kuupäev.")});
        // Status and closing date are as before the attempt. Setting them before the check and
        // leaving them would show an approved bill that the server does not know.
        QCOMPARE(editor->bill().status().status(), 1);
        QVERIFY(!editor->bill().billClosed().isValid());
        QCOMPARE(s.link.server->requests(Data::BillType).size(), sent);
    }

    void storedFundBillDateQuestionsDefaultToNo()
    {
        EditorSetup s(Data::User::ManagerLevel);
        Data::Bill bill = storedBill(3, 0, Data::Bill::HealthInsuranceFundPayor);
        bill.setBillClosed(QDate(2024, 3, 5));
        // Declines the changes, so the dates that were stored must win over those in the form.
        Answers answers(QMessageBox::No);
        auto editor = s.open(visit(patientAged(40)), bill, false);
        // Both dates of the form are moved by one day away from the stored ones, the start from
        // the 1st to the 2nd and the end from the 5th to the 6th. Each difference has its own
        // question.
        editor->form().dateBegin->setDate(QDate(2024, 3, 2));
        editor->form().dateEnd->setDate(QDate(2024, 3, 6));
        editor->on_billApprove_clicked();
        // At least two questions; whatever else might be asked comes after these.
        QVERIFY2(answers.asked.size() >= 2, qPrintable(answers.asked.join('|')));
        QVERIFY2(answers.asked.at(0).contains(QStringLiteral("alguskuupäeva")), qPrintable(answers.asked.join('|')));
        QVERIFY(answers.asked.at(1).contains(QStringLiteral("lõppkuupäeva")));
        // No is offered as the default, so that pressing Enter does not alter the dates of a
        // stored bill.
        QCOMPARE(answers.defaults.at(0), QMessageBox::No);
        QCOMPARE(answers.defaults.at(1), QMessageBox::No);
        QCOMPARE(editor->form().dateBegin->date(), QDate(2024, 3, 1));
        QCOMPARE(editor->bill().billClosed(), QDate(2024, 3, 5));
    }

    void creditBillIsApprovedAsPaid()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // This setting closes bills on the day of the visit. A credit note is closed today
        // nevertheless, and the visit three days ago shows the difference.
        s.setFirm("Bills/appDateAsCloseDate", true);
        Data::Appoint appoint = visit(patientAged(40));
        appoint.setAppDate(QDate::currentDate().addDays(-3));
        auto credit = s.open(appoint, with(newBill(1, Data::Bill::PatientPayor), "credit", "1"), false);
        addRows(credit->patientRows(), {cashRow("1001", -10, 1)});
        credit->on_billApprove_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(credit->storedBills().size(), 1);
        // A credit note has nothing left to collect, so approving it gives status 5, paid.
        QCOMPARE(credit->storedBills().first().status().status(), 5);
        QCOMPARE(credit->storedBills().first().billClosed(), QDate::currentDate());
    }

    // A credit note comes to the editor with its credited bill's prefix and a "K" after it; stored,
    // it keeps that prefix under any setting of the new bills' prefix, and the stand-in numbers it
    // in that run of its own: the first "KLK" note is "KLK1".
    void creditNoteKeepsItsPrefix_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("setting");
        QTest::newRow("sales bill, no prefix for new bills") << 1 << QByteArray();
        QTest::newRow("sales bill, the year for new bills") << 1 << QByteArray("Bills/prefix4");
        QTest::newRow("goods bill, the year for new bills") << 2 << QByteArray("Bills/prefix4");
    }

    void creditNoteKeepsItsPrefix()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, setting);
        EditorSetup s(Data::User::ManagerLevel);
        if (!setting.isEmpty())
            s.setFirm(setting, true);
        const Data::Patient patient = patientAged(40);
        Data::Bill note = with(newBill(type, Data::Bill::PatientPayor), QStringLiteral("credit"), QStringLiteral("1"));
        // The prefix the note comes with; the settings in the table would give none or the year.
        note.setBillPrefix("KLK");
        auto credit = s.open(visit(patient), note, false);
        // A negative quantity, so the note's sum is below zero.
        addRows(type == 1 ? credit->patientRows() : credit->goodsRows(), {cashRow("1001", 10, -1)});
        credit->on_billApprove_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(credit->storedBills().size(), 1);
        QCOMPARE(credit->storedBills().first().billPrefix(), QByteArray("KLK"));
        // Prefix and number of all the patient's bills. The rows of this test and others share one
        // patient, so the first note of the run is looked for among them and not taken as the
        // last.
        QStringList numbers;
        for (const Data::Bill &stored : serverBills(s.link, patient.id()))
            numbers << QString::fromLatin1(stored.billPrefix() + stored.billNo());
        QVERIFY2(numbers.contains(QStringLiteral("KLK1")), qPrintable(numbers.join(QStringLiteral(", "))));
    }

    void approveAndPayOpensThePaymentWindowOnce()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // On this setting the bill is closed on the visit's day, yesterday.
        s.setFirm("Bills/appDateAsCloseDate", true);
        int opened = 0;
        BillHooks hooks;
        // Plays the payment window: it counts its openings and reports bill 1 as paid at once,
        // while the editor is still in its own call.
        hooks.payBills = [&](QWidget *, const Data::Appoint &, const BillHooks::BillsPaid &paid) {
            ++opened;
            paid(Data::Appoint(), {1});
        };
        BillHooks::install(hooks);
        RegisteredOwner registered;
        BillEditorOwner host;
        // A visit with an id of its own, unlike those from visit().
        Data::Appoint appoint(55, QDate::currentDate().addDays(-1), patientAged(40));
        appoint.setAppDoc(VisitDoctor);
        appoint.setAppClinicId(2);
        Answers answers(QMessageBox::Ok);
        Data::Bill bill = newBill(1, Data::Bill::PatientPayor);
        // The start is set to the day of the visit. The closing date is that day too, and it may
        // not lie before the start.
        bill.setBillStarted(appoint.appDate());
        auto *editor = new BillDialog(appoint, bill, false, false, &host);
        addRows(editor->patientRows(), {cashRow("1001", 10, 1)});
        addRows(editor->goodsRows(), {cashRow("A2", 4.5, 1)});
        editor->on_billApprovePay_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        // Two bills were stored, but the window is opened once for both.
        QCOMPARE(opened, 1);
        // The window the editor was opened over hears of the payment.
        QCOMPARE(host.paid, QList<QList<int>>{{1}});
        QCOMPARE(editor->storedBills().size(), 2);
        QCOMPARE(editor->storedBills().first().status().status(), 2);
        QCOMPARE(editor->storedBills().first().billClosed(), appoint.appDate());
        // The editor has closed itself after handing over to the payment.
        QVERIFY(!editor->isVisible());
        delete editor;
    }

    // ---- changing and deleting ----

    void registrarChangesOnlyThePayerAndDiscount_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("limited");
        // A registrar's rights over an approved bill end at payer and discount. A paid bill is not
        // limited in this way, nor is a registrar who also has the doctor's level.
        QTest::newRow("registrar") << qint32(Data::User::ReceptionLevel) << 2 << true;
        QTest::newRow("registrar, paid") << qint32(Data::User::ReceptionLevel) << 5 << false;
        QTest::newRow("registrar and doctor") << qint32(Data::User::ReceptionLevel | Data::User::DoctorLevel) << 2 << false;
    }

    void registrarChangesOnlyThePayerAndDiscount()
    {
        QFETCH(qint32, level);
        QFETCH(int, status);
        QFETCH(bool, limited);
        EditorSetup s(level);
        Data::Bill bill = storedBill(3, 1, Data::Bill::PatientPayor);
        bill.setStatus(Data::BillStatus(3, status));
        auto editor = s.open(visit(patientAged(40)), bill, false);
        // Turns the stored bill into an editable one, as far as the user may. The limited case
        // leaves the status as it is, the other puts it back to 1, open.
        editor->on_billChange_clicked();
        QVERIFY(editor->form().patientDiscount->isEnabled());
        // In the limited case "Salvesta", which would leave the bill open, stays off, though the
        // discount can be typed.
        QCOMPARE(editor->form().billSave->isEnabled(), !limited);
        QCOMPARE(editor->bill().status().status(), limited ? status : 1);
        QVERIFY(!editor->form().billChange->isEnabled());
    }

    void writeOffAndDeletion()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // A stored Fund bill is written off with its reason.
        Data::Bill fund;
        s.link.server->run([&](DevServer &server, Store &) { fund = BillBook::of(server)->bill(1); });
        auto fundEditor = s.open(Data::Appoint(), fund, false);
        // Prepared before the deletion is asked for: the dialog opens inside the call and blocks
        // it until it is answered.
        answerInput(QStringLiteral("topelt"));
        fundEditor->on_billDelete_clicked();
        // The editor's bill carries the action 3 after a deletion that succeeded; the tests of
        // refused deletions look for it not being there.
        QCOMPARE(fundEditor->bill().action(), 3);
        Data::Bill now;
        s.link.server->run([&](DevServer &server, Store &) { now = BillBook::of(server)->bill(1); });
        // A Fund bill is written off with status 4 and keeps its reason, whereas a patient's bill
        // gets 9.
        QCOMPARE(now.status().status(), 4);
        QCOMPARE(now.status().reason(), QStringLiteral("topelt"));

        // A patient bill is deleted (status 9).
        Data::Bill cash;
        s.link.server->run([&](DevServer &server, Store &) { cash = BillBook::of(server)->bill(9); });
        auto cashEditor = s.open(Data::Appoint(), cash, false);
        answerInput(QString());
        cashEditor->on_billDelete_clicked();
        s.link.server->run([&](DevServer &server, Store &) { now = BillBook::of(server)->bill(9); });
        QCOMPARE(now.status().status(), 9);

        // A credited bill is refused while its credit note stands.
        Data::Bill credited;
        s.link.server->run([&](DevServer &server, Store &) { credited = BillBook::of(server)->bill(13); });
        auto creditedEditor = s.open(Data::Appoint(), credited, false);
        // No answer is prepared, as the refusal comes before any question. The number in the text
        // is that of the credit note, which has to go first.
        creditedEditor->on_billDelete_clicked();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve kustutamine|See arve on krediteeritud!\nPalun kustutage enne kreeditarve: 1018")});

        // Deleting the credit note first frees its parent.
        Data::Bill note;
        s.link.server->run([&](DevServer &server, Store &) { note = BillBook::of(server)->bill(18); });
        QVERIFY(note.isCredit());
        auto noteEditor = s.open(Data::Appoint(), note, false);
        answerInput(QStringLiteral("viga"));
        noteEditor->on_billDelete_clicked();
        // Both records are read in one go: the note deleted and the credited bill without its
        // link.
        s.link.server->run([&](DevServer &server, Store &) {
            now = BillBook::of(server)->bill(18);
            credited = BillBook::of(server)->bill(13);
        });
        QCOMPARE(now.status().status(), 9);
        // Without "creditId" the bill no longer counts as credited and could be deleted itself.
        QVERIFY(!credited.parameters().contains(QStringLiteral("creditId")));
    }

    // A deletion the server does not take (the bill was credited on another workstation while this
    // editor was open) is not reported as done: the user is told and the editor stays.
    void deletionTheServerRefusedIsShown()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // A patient bill of its own: the stand-in is shared by the tests.
        Data::Bill cash;
        s.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            // A copy of demo bill 9 under an id of its own, open and without payments. Anything
            // left from a credit is removed, so the editor sees a bill that may be deleted.
            cash = book->bill(9);
            cash.setBillId(9100);
            cash.setBillNo("9100");
            cash.setStatus(Data::BillStatus(9100, 1));
            cash.setPayments({});
            Data::StringMap parameters = cash.parameters();
            for (const char *key : {"credit", "creditAmnt", "creditId", "parentId"})
                parameters.remove(QString::fromLatin1(key));
            cash.setParameters(parameters);
            book->put(cash);
        });
        auto editor = s.open(Data::Appoint(), cash, false);
        // The change at the server comes after the opening, so the editor's record is out of date.
        // Only the server can know of the credit note.
        s.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            Data::Bill note = cash;
            note.setBillId(9101);
            note.setBillNo("9101");
            note.setStatus(Data::BillStatus(9101, 1));
            // The note has to exist as well as the link, because the server's refusal concerns a
            // note that stands.
            book->put(note);
            Data::Bill credited = book->bill(9100);
            Data::StringMap parameters = credited.parameters();
            parameters.insert(QStringLiteral("creditId"), QStringLiteral("9101"));
            credited.setParameters(parameters);
            book->put(credited);
        });
        answerInput(QString());
        editor->on_billDelete_clicked();
        QCOMPARE(s.boxTexts(),
                 QStringList{QStringLiteral("Arve muutmine|Server ei salvestanud muudatust: Arvel on kreeditarve: kustutage enne see")});
        // The action in the editor must not say deleted, and the record at the server still has
        // status 1.
        QVERIFY(editor->bill().action() != 3);
        Data::Bill now;
        s.link.server->run([&](DevServer &server, Store &) { now = BillBook::of(server)->bill(9100); });
        QCOMPARE(now.status().status(), 1);
    }

    // A bill that holds money is not deleted from the editor either, whatever the level: its
    // payments and its contract are named before any question, and the bill keeps its payment.
    void deletionOfABillHoldingMoneyIsRefused()
    {
        // Level for the bills is added to the manager's, to show that the refusal does not depend
        // on rights.
        EditorSetup s(Data::User::ManagerLevel | Data::User::BillsLevel);
        // The payment's type appears by name in the message, from this table: type 2 is
        // "Pangakaart".
        ModelFixture::codeTable(QStringLiteral("payTypes"), 1, {{"0", "Sularaha"}, {"2", "Pangakaart"}});
        Data::Bill held;
        s.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            held = book->bill(9);
            held.setBillId(9110);
            held.setBillNo("9110");
            held.setStatus(Data::BillStatus(9110, 2));
            Data::StringMap parameters = held.parameters();
            for (const char *key : {"credit", "creditAmnt", "creditId", "parentId"})
                parameters.remove(QString::fromLatin1(key));
            // The contract is named in the message too, though the payment alone would be reason
            // enough.
            parameters.insert(QStringLiteral("mContractId"), QStringLiteral("7"));
            held.setParameters(parameters);
            Data::BillPayment card;
            card.setPaymentId(99110);
            card.setPaymentType(2);
            card.setBillId(9110);
            card.setPatientId(quint32(held.patientId()));
            card.setDate(QDate(2024, 3, 5));
            // Appears as "30.00 EUR, 05.03.2024, Pangakaart": amount, date and type of each
            // payment in one line.
            card.setAmount(30.00);
            held.setPayments({card});
            book->put(held);
        });
        auto editor = s.open(Data::Appoint(), held, false);
        // No reason is asked: a question would be turned down and counted.
        int asked = 0;
        QTimer questions;
        questions.setInterval(5);
        // Looks for an input dialog while the deletion runs. Turning it down keeps the test from
        // hanging if one did open, and the count then fails the check.
        QObject::connect(&questions, &QTimer::timeout, [&asked] {
            if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                ++asked;
                dialog->reject();
            }
        });
        questions.start();
        editor->on_billDelete_clicked();
        questions.stop();
        QCOMPARE(asked, 0);
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve kustutamine|Arvel on laekumisi, seda ei saa kustutada!\n"
                                                          "30.00 EUR, 05.03.2024, Pangakaart\n"
                                                          "Arve on seotud maksegraafiku lepinguga nr 7.\n"
                                                          "Palun kustutage enne arve laekumised.")});
        QVERIFY(editor->bill().action() != 3);
        Data::Bill now;
        s.link.server->run([&](DevServer &server, Store &) { now = BillBook::of(server)->bill(9110); });
        QCOMPARE(now.status().status(), 2);
        // The payment is still with the bill at the server.
        QCOMPARE(now.payments().size(), 1);
    }

    // A credit note is deleted once its parent has let go of it; a parent the server does not have
    // holds no link, one it could not be asked about or changed keeps the note.
    void creditNoteAndItsParent_data()
    {
        QTest::addColumn<QString>("parentId");
        QTest::addColumn<bool>("refuseLookup");
        QTest::addColumn<bool>("refuseChange");
        QTest::addColumn<QString>("box");
        // The note 902 credits bill 901. The rows differ in the parent the note names and in what
        // the server refuses: reading the parent, or changing it.
        QTest::newRow("parent unlinked") << QStringLiteral("901") << false << false << QString();
        QTest::newRow("parent unknown to the server") << QStringLiteral("999") << false << false << QString();
        QTest::newRow("no parent named") << QString() << false << false << QString();
        QTest::newRow("parent not to be read")
            << QStringLiteral("901") << true << false
            << QStringLiteral("Arve kustutamine|Krediteeritud arvet ei õnnestunud laadida. Kreeditarvet ei kustutatud.");
        QTest::newRow("parent not to be changed")
            << QStringLiteral("901") << false << true
            << QStringLiteral("Arve kustutamine|Krediteeritud arvet ei õnnestunud muuta. Kreeditarvet ei kustutatud.");
    }

    void creditNoteAndItsParent()
    {
        QFETCH(QString, parentId);
        QFETCH(bool, refuseLookup);
        QFETCH(bool, refuseChange);
        QFETCH(QString, box);
        EditorSetup s(Data::User::ManagerLevel);
        // The parent carries the link back to the note and the credited amount. Both have to
        // disappear when the note is deleted.
        Data::Bill parent = with(with(storedBill(901, 1, Data::Bill::PatientPayor), "creditId", "902"), "creditAmnt", "10.00");
        parent.setStatus(Data::BillStatus(901, 5));
        parent.setBillClosed(QDate::currentDate());
        Data::Bill note = with(storedBill(902, 1, Data::Bill::PatientPayor), "credit", "1");
        // Without this parameter the note names no parent, though 901 still points to it.
        if (!parentId.isEmpty())
            note = with(note, "parentId", parentId);
        note.setStatus(Data::BillStatus(902, 5));
        note.setBillClosed(QDate::currentDate());
        note.setRows({cashRow("1001", -10, 1)});
        DevServer::Handler lists;
        DevServer::Handler changes;
        s.link.server->run([&](DevServer &server, Store &) {
            BillBook::of(server)->put(parent);
            BillBook::of(server)->put(note);
            lists = server.takeOver(Data::BillListType);
            changes = server.takeOver(Data::BillType);
            // Answers any request of the type with a refusal. The server object outlives the
            // handler, which makes the reference to it valid.
            const auto refuse = [&server](ServerSession *session, const Data::Request &request) {
                server.answer(session, refusal(request, QStringLiteral("Ei saa")));
            };
            if (refuseLookup)
                server.setHandler(Data::BillListType, refuse);
            if (refuseChange)
                server.setHandler(Data::BillType, refuse);
        });
        auto editor = s.open(Data::Appoint(), note, false);
        answerInput(QStringLiteral("viga"));
        editor->on_billDelete_clicked();
        // Put back before the first check, because a check that fails returns from the test at
        // once.
        s.link.server->run([&](DevServer &server, Store &) {
            server.setHandler(Data::BillListType, lists);
            server.setHandler(Data::BillType, changes);
        });
        QCOMPARE(s.boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        const bool deleted = box.isEmpty();
        // 3 after a deletion and 0 where the note was kept. The editor must not claim what the
        // server did not do.
        QCOMPARE(editor->bill().action(), deleted ? 3 : 0);
        Data::Bill noteNow;
        Data::Bill parentNow;
        s.link.server->run([&](DevServer &server, Store &) {
            noteNow = BillBook::of(server)->bill(902);
            parentNow = BillBook::of(server)->bill(901);
        });
        QCOMPARE(noteNow.status().status(), deleted ? 9 : 5);
        // Only the parent the note names loses its link, and only when the note goes.
        const bool unlinked = deleted && parentId == QLatin1String("901");
        // Where the note names bill 999 or none, bill 901 keeps its link, as it was not touched;
        // where the server refused, it keeps it together with the note.
        QCOMPARE(parentNow.parameters().contains(QStringLiteral("creditId")), !unlinked);
        QCOMPARE(parentNow.parameters().contains(QStringLiteral("creditAmnt")), !unlinked);
    }

    void sentFundBillWithoutFundIdCannotBeCancelled()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // Sent, by the mark "xtee", but without the "HKID" under which the Fund knows it. There is
        // nothing a cancellation could refer to.
        Data::Bill bill = with(with(storedBill(3, 0, Data::Bill::HealthInsuranceFundPayor), "newRTA", "true"), "xtee", "1");
        auto editor = s.open(Data::Appoint(), bill, false);
        // The refusal is a box and not a question, so the call returns without any prepared
        // answer.
        editor->on_billDelete_clicked();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Tervisekassa arve tühistamine|Sellel arvel puudub Tervisekassa arve ID\n"
                                                          "Palun kontrollida arve staatust Tervisekassast!")});
    }

    void cancellationAtTheFundNamesItsReason()
    {
        EditorSetup s(Data::User::ManagerLevel);
        s.setFirm("Xtee/useXtee", true);
        s.setFirm("Xtee/oid", QStringLiteral("1.3.6.1.4.1"));
        // The reasons for a cancellation come from this table. The first one, "01", is what
        // answerInput picks from the dialog's list.
        ModelFixture::codeTable(QStringLiteral("RTA"), 4, {{"1", "billdiscard", "01", "Topeltarve", "ALL"},
                                                          {"2", "billdiscard", "02", "Vale patsient", "ALL"}});
        Data::Bill bill = with(with(storedBill(3, 0, Data::Bill::HealthInsuranceFundPayor), "newRTA", "true"), "xtee", "1");
        auto editor = s.open(Data::Appoint(), with(bill, "HKID", "77"), false);
        // Picked by its service: the insured-status query of the opening may reach the stand-in
        // after the cancellation was asked for.
        const auto cancellations = [&s] {
            QList<Data::Request> found;
            // The insured status uses the same request type, so the requests are sorted by the
            // service named in "list".
            for (const Data::Request &request : s.link.server->requests(Data::XteeType)) {
                if (request.parameter(QStringLiteral("list")).toByteArray() == "rta_tyista")
                    found << request;
            }
            return found;
        };
        QVERIFY(cancellations().isEmpty());
        answerInput(QString());
        editor->on_billDelete_clicked();
        // The request is sent and answered through the event loop, so it has to be waited for,
        // although the call above has returned.
        QVERIFY(LinkFixture::waitFor([&] { return !cancellations().isEmpty(); }));
        QCOMPARE(cancellations().size(), 1);
        // The reason's code comes first, then a dash; no further text was given here.
        QCOMPARE(cancellations().first().parameter(QStringLiteral("ssid")).toByteArray(), QByteArray("01 - "));
        // A Fund that does not know the service: its text is shown, the bill stays as it was.
        QVERIFY(LinkFixture::waitFor([&] { return !s.notifier.boxes.isEmpty(); }));
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve tühistamine|Viga arve tühistamisel:\n\nTundmatu teenus: rta_tyista")});
        // The action stays 0: a cancellation that failed leaves the bill as not deleted.
        QCOMPARE(editor->bill().action(), 0);
    }

    // ---- quick bills and sales bills ----

    void visitFeeRow_data()
    {
        QTest::addColumn<bool>("fundFee");
        QTest::addColumn<QString>("fundCode");
        QTest::addColumn<QString>("clinicCode");
        QTest::addColumn<bool>("allFee");
        QTest::addColumn<QString>("allCode");
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("code");
        // The rules in the rows: the clinic's code goes before the firm's. A child gets the Fund's
        // fee or none, not the general one. The general fee goes before the Fund's for an adult
        // and gives a row even without a code. An unknown birth date leaves the Fund's code.
        QTest::newRow("child, the clinic's code") << true << "X1" << "X2" << false << QString() << 12 << 1 << "X2";
        QTest::newRow("child, no code") << true << QString() << QString() << true << "V" << 12 << 0 << QString();
        QTest::newRow("adult, general fee") << true << "X1" << QString() << true << "V" << 35 << 1 << "V";
        QTest::newRow("no birth date") << true << "X1" << QString() << false << QString() << -1 << 1 << "X1";
        QTest::newRow("general fee without code") << false << QString() << QString() << true << QString() << 35 << 1 << QString();
        QTest::newRow("both off") << false << "X1" << QString() << false << "V" << 35 << 0 << QString();
    }

    void visitFeeRow()
    {
        QFETCH(bool, fundFee);
        QFETCH(QString, fundCode);
        QFETCH(QString, clinicCode);
        QFETCH(bool, allFee);
        QFETCH(QString, allCode);
        QFETCH(int, age);
        QFETCH(int, rows);
        QFETCH(QString, code);
        EditorSetup s;
        s.setFirm("Bills/HKVisit", fundFee);
        s.setFirm("Bills/HKVisitCode", fundCode);
        s.setFirm("Bills/AllVisit", allFee);
        s.setFirm("Bills/AllVisitCode", allCode);
        {
            // The clinic's own code is a parameter of the current clinic at the host, which the
            // next EditorSetup replaces.
            QMutexLocker lock(&s.link.host.mutex);
            s.link.host.currentClinic.setParameter(QStringLiteral("HKVisitCode"), clinicCode);
        }
        const Data::Appoint appoint = visit(patientAged(age));
        auto editor = s.open(appoint, newBill(1, Data::Bill::PatientPayor), false);
        editor->addVisitFeeRow();
        QCOMPARE(editor->patientRows()->rowCount(), rows);
        // Code, quantity and date are compared only where a row is expected; first() needs one.
        if (rows == 1) {
            const Data::BillRow fee = editor->patientRows()->rows().first();
            QCOMPARE(fee.serviceCode(), code.toLatin1());
            QCOMPARE(fee.amount(), 1.0);
            // The fee belongs to the day of the visit and not to the day of the bill.
            QCOMPARE(fee.visitDate(), appoint.appDate());
        }
    }

    void salesBillFromAFundBill_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("hk");
        // Profile "A67" is prosthetics: its rows keep the Fund's price and are marked "false", the
        // others are marked "true" and get their price looked up.
        QTest::newRow("treatment") << QByteArray("A66") << "true";
        QTest::newRow("prosthetics keeps prices") << QByteArray("A67") << "false";
    }

    void salesBillFromAFundBill()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QString, hk);
        EditorSetup s(Data::User::ManagerLevel);
        Data::Bill fund = with(storedBill(3, 0, Data::Bill::HealthInsuranceFundPayor), "xtee", "1");
        fund.setAppProfile(profile);
        // Three decimals, so that the rounding shows: the discount and the parameter "HKd" both
        // read 123.46.
        fund.setBillSum(123.456);
        // The row's multiplier "0.4" must not be carried over; on a sales bill it would be read as
        // a discount of 0.40 a unit.
        Data::BillRow first = cashRow("52400", 33.3, 1, "0.4");
        first.setVisitID("77");
        first.setVisitDate(QDate(2024, 3, 1));
        Data::StringMap marks = first.parameters();
        // The code under which the service is sold to the patient, which replaces the Fund's code
        // in the new row.
        marks.insert(QStringLiteral("cashCode"), QStringLiteral("C52400"));
        first.setParameters(marks);
        fund.setRows({first});
        auto editor = s.open(Data::Appoint(), fund, false);
        Data::Bill made;
        QTimer poll;
        // createSalesBill opens the new bill as a modal window and returns only when it is closed,
        // so the look into it has to come from a timer.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *sales = editor->findChild<BillDialog *>(QStringLiteral("salesBill"));
            // Waits until the window is the active modal one; before that it may exist without
            // being ready.
            if (!sales || QApplication::activeModalWidget() != sales)
                return;
            poll.stop();
            // Copied while the window is open, since it may be gone after the call returns. The
            // rows are taken from its model, where they stand before any save.
            made = sales->bill();
            made.setRows(sales->patientRows()->rows());
            sales->reject();
        });
        poll.start(10);
        editor->createSalesBill();
        // Id 0: the sales bill is new and does not change the Fund's.
        QCOMPARE(made.billId(), 0u);
        QCOMPARE(made.type(), 1);
        QCOMPARE(made.billDiscount(), QByteArray("123.46"));
        QCOMPARE(made.parameter(QStringLiteral("HKd")), QStringLiteral("123.46"));
        QCOMPARE(made.parameter(QStringLiteral("dText")), QStringLiteral("Hambaravi hüvitis"));
        QCOMPARE(made.rows().size(), 1);
        const Data::BillRow converted = made.rows().first();
        QCOMPARE(converted.serviceCode(), QByteArray("C52400"));
        QVERIFY(converted.multiplier2().isEmpty());
        QCOMPARE(converted.parameters().value(QStringLiteral("HK")), hk);
        // Without a registered pricing every looked-up price reads 0.
        QCOMPARE(converted.price(), profile == "A67" ? 33.3 : 0.0);
    }

    // ---- closing ----

    // Closing without saving asks exactly when the user changed something, whichever way;
    // "Ctrl+W" closes as the program's "Sulge aken" does (through reject).
    void closingAsksWhenChanged_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asks");
        // Four ways of closing, each with nothing changed and with a new line. The single rows
        // below them try changes that were taken back: what counts is the difference and not the
        // fact that the user typed.
        for (const char *way : {"Katkesta muutmine", "Esc", "X", "Ctrl+W"}) {
            QTest::addRow("%s, nothing", way) << way << "" << false;
            QTest::addRow("%s, a new line", way) << way << "line" << true;
        }
        QTest::newRow("Ctrl+W, discount typed") << "Ctrl+W" << "discount" << true;
        QTest::newRow("Katkesta muutmine, stored, Muuda alone") << "Katkesta muutmine" << "stored" << false;
        QTest::newRow("X, stored, a line after Muuda") << "X" << "stored line" << true;
        QTest::newRow("Esc, discount typed and erased") << "Esc" << "erased" << false;
        QTest::newRow("Esc, a new line removed again") << "Esc" << "line removed" << false;
        QTest::newRow("X, stored, a quantity after Muuda") << "X" << "stored quantity" << true;
        QTest::newRow("X, stored, a quantity set back after Muuda") << "X" << "stored quantity back" << false;
        QTest::newRow("Ctrl+W, stored, a row's discount after Muuda") << "Ctrl+W" << "stored discount" << true;
    }

    void closingAsksWhenChanged()
    {
        QFETCH(QString, way);
        QFETCH(QString, change);
        QFETCH(bool, asks);
        EditorSetup s(Data::User::ManagerLevel);
        // No to the question whether to close, so that the editor stays open and a second attempt
        // can follow.
        Answers answers(QMessageBox::No);
        // The names that begin with "stored" open a stored bill and press "Muuda" first; that
        // alone is not yet a change.
        const bool stored = change.startsWith(QLatin1String("stored"));
        Data::Bill bill = newBill(1, Data::Bill::PatientPayor);
        if (stored) {
            bill = storedBill(5, 1, Data::Bill::PatientPayor);
            bill.setRows({cashRow("1001", 10, 1)});
        }
        auto editor = s.open(visit(patientAged(40)), bill, false);
        Ui::billDialog &ui = editor->form();
        editor->resize(900, 700);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        ui.billTab->setCurrentWidget(ui.tab_bill);
        if (stored)
            editor->on_billChange_clicked();
        // Counted after the opening, as a stored bill comes with its row and a new one without.
        const int rows = editor->patientRows()->rowCount();
        // Holds for "line" and "stored line" but not for "line removed", which has a branch of its
        // own.
        if (change.endsWith(QLatin1String("line"))) {
            QVERIFY(ui.addRow2->isEnabled());
            QTest::mouseClick(ui.addRow2, Qt::LeftButton);
            QCOMPARE(editor->patientRows()->rowCount(), rows + 1);
        } else if (change == QLatin1String("discount")) {
            QTest::keyClicks(ui.patientDiscount, QStringLiteral("10%"));
        } else if (change == QLatin1String("erased")) {
            QTest::keyClicks(ui.patientDiscount, QStringLiteral("5"));
            QTest::keyClick(ui.patientDiscount, Qt::Key_Backspace);
        } else if (change == QLatin1String("line removed")) {
            QTest::mouseClick(ui.addRow2, Qt::LeftButton);
            QCOMPARE(editor->patientRows()->rowCount(), rows + 1);
            // The row just added stands at the index that was the count before.
            editor->patientRows()->removeRowAt(rows);
        } else if (change.startsWith(QLatin1String("stored quantity"))) {
            // As the row's delegate sets what the user typed.
            BillsRowModel *model = editor->patientRows();
            const QModelIndex quantity = model->index(0, BillsRowModel::Quantity);
            // The value as the editor of the cell would get it; setting exactly this back must
            // count as unchanged.
            const QVariant before = quantity.data(Qt::EditRole);
            QVERIFY(model->setData(quantity, 3, Qt::EditRole));
            QCOMPARE(quantity.data().toString(), QStringLiteral("3"));
            if (change.endsWith(QLatin1String("back")))
                QVERIFY(model->setData(quantity, before, Qt::EditRole));
        } else if (change == QLatin1String("stored discount")) {
            BillsRowModel *model = editor->patientRows();
            QVERIFY(model->setData(model->index(0, BillsRowModel::Multiplier2), QStringLiteral("10%"), Qt::EditRole));
        }
        // The four ways in one place, because the closing is tried twice where it asks.
        const auto closeOnce = [&] {
            if (way == QLatin1String("Katkesta muutmine")) {
                QTest::mouseClick(ui.billCancel, Qt::LeftButton);
            } else if (way == QLatin1String("Esc")) {
                QTest::keyClick(editor.get(), Qt::Key_Escape);
            } else if (way == QLatin1String("X")) {
                // As the window system's close button sends it: notify, unlike sendEvent, keeps it
                // spontaneous.
                QCloseEvent close;
                // A close event made by a program is not spontaneous, and the editor tells the two
                // apart. The helper from Qt's test library sets the mark.
                QSpontaneKeyEvent::setSpontaneous(&close);
                qApp->notify(editor.get(), &close);
            } else {
                editor->reject();
            }
        };
        closeOnce();
        QCOMPARE(answers.asked.size(), asks ? 1 : 0);
        // The editor stays visible exactly if it asked, since the answer was No.
        QCOMPARE(editor->isVisible(), asks);
        if (!asks)
            return;
        QVERIFY(answers.asked.first().startsWith(QStringLiteral("Olete muutnud andmeid arvel")));
        // The question offers No, so that an accidental Enter does not lose the user's changes.
        QCOMPARE(answers.defaults.first(), QMessageBox::No);
        // The second attempt asks again and this time closes: the first answer was not remembered.
        answers.reply = QMessageBox::Yes;
        closeOnce();
        QCOMPARE(answers.asked.size(), 2);
        QVERIFY(!editor->isVisible());
    }

    // A bill stored and left open (approved for paying, with no payment window to go on to) has
    // nothing unsaved: its X closes it without a question.
    void storedBillLeftOpenAsksNothing()
    {
        EditorSetup s(Data::User::ManagerLevel);
        // No would keep the editor open, so a question that came up would be seen twice over: in
        // the list and by the window.
        Answers answers(QMessageBox::No);
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        addRows(editor->patientRows(), {cashRow("1001", 10, 1)});
        // There is no payment window in this test, so approving stores the bill and the editor
        // remains on the screen.
        editor->on_billApprovePay_clicked();
        QVERIFY2(s.boxTexts().isEmpty(), qPrintable(s.boxTexts().join('\n')));
        QCOMPARE(editor->storedBills().size(), 1);
        QVERIFY(editor->isVisible());
        QCloseEvent close;
        // Marked as coming from the window system, the way in which unsaved changes would be asked
        // about.
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(editor.get(), &close);
        QVERIFY2(answers.asked.isEmpty(), qPrintable(answers.asked.join('\n')));
        QVERIFY(!editor->isVisible());
    }

    // The editor closing itself (after saving, deleting or sending) has nothing to ask.
    void closingItselfAsksNothing()
    {
        EditorSetup s;
        Answers answers(QMessageBox::No);
        auto editor = s.open(visit(patientAged(40)), newBill(1, Data::Bill::PatientPayor), false);
        Ui::billDialog &ui = editor->form();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // There is an unsaved change, so the lack of a question is due to the way of closing and
        // not to an untouched bill.
        QTest::keyClicks(ui.patientDiscount, QStringLiteral("10%"));
        // close() called by the program sends an event that is not spontaneous, which the editor
        // takes for its own closing.
        editor->close();
        QVERIFY(answers.asked.isEmpty());
        QVERIFY(!editor->isVisible());
    }
};

// Makes a QApplication, as widgets need one, and runs the private slots. The moc file included
// after it is needed because classes with Q_OBJECT are declared in this source file and not in a
// header.
QTEST_MAIN(TestBillDialog)
#include "tst_billdialog.moc"
