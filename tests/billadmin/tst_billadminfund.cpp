// The bill administration window's Health Insurance Fund side against the stand-in: fund bills
// sent in batches and the Fund's answers applied, the package files, cancelling and crediting
// packages, and the contract and summary-bill trees.

#include "client/src/billadmin/billadmindialog.h"
#include "client/src/kit/userfiles.h"
#include "client/src/bills/accessrights.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/hkproteesorder.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "data/core/enumtexts.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/print/print.h"
#include "data/core/money.h"
#include "data/core/registry.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "devserver/fundexchange.h"
#include "devserver/fundpackageactions.h"
#include "devserver/fundpackages.h"
#include "devserver/patients.h"
#include "devserver/xtee.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/linkfixture.h"
#include "tests/support/pdfreader.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// Id shared by the user registered on the test server and the host's current user. The constructor
// waits until the socket reports this id, so both sides speak of the same person before a test
// begins.
const quint32 FundUserId = 9;
// The one "today" for the server clock, the access-rights clock and the default closing date of
// stored bills. It must stay in January and after day 5, because choiceOfBills sets the billing
// lock to day 5 and expects a bill closed on 20 December to be locked.
const QDate fundToday(2024, 1, 15);

// Answers the boxes that show a list (the refused bills, a summary's documents) with OK, keeping
// what they said.
class RefusalCloser
{
public:
    // Texts and list contents are kept apart because a box can come without a list. The two lists
    // have matching indexes only as long as each box seen so far carried a QTextEdit.
    QStringList texts;
    QStringList details;

    RefusalCloser()
    {
        // The handler holds this object's address and is installed globally, so the object has to
        // stay in place until its destructor removes the handler. Tests declare it after
        // FundSetup, which makes it go first.
        Questions::setAskWith([this](QWidget *, const QString &, const QString &text, QWidget *extra,
                                     QMessageBox::StandardButtons) {
            texts << text;
            // The cast gives null for no widget or another kind of widget, and then only the text
            // is kept. toPlainText returns what the user would read: had the box taken the Fund's
            // message as HTML, the tags that refusals() looks for would be gone.
            if (auto *list = qobject_cast<QTextEdit *>(extra))
                details << list->toPlainText();
            return QMessageBox::Ok;
        });
    }
    ~RefusalCloser() { Questions::setAskWith({}); }
};

// Held in a function static because recordUrl is a plain function with no object to write to. The
// list therefore outlives a test, and the FundSetup constructor empties it before the next one.
QList<QUrl> &openedUrls()
{
    static QList<QUrl> urls;
    return urls;
}

// Notes the address and returns true without opening anything, so no browser starts during a test
// run.
bool recordUrl(const QUrl &url)
{
    openedUrls() << url;
    return true;
}

// A card that refuses with the status word it is given.
class RefusingCard : public IdCardSigner
{
public:
    // Copied into the result of sign(), while the signature itself stays unset. Even the success
    // word "9000" therefore comes back without a signature, which is one of the cases of
    // signedSummaryBills.
    QByteArray statusWord;
    int signings = 0;

    int cardKind() const override { return 1; }
    IdCardSignature sign(int, int, const QString &, const QByteArray &, QSsl::KeyAlgorithm) override
    {
        // Counted so that a test can tell one attempt from a silent retry; signedSummaryBills
        // expects exactly one signing per click.
        ++signings;
        IdCardSignature result;
        result.statusWord = statusWord;
        return result;
    }
};

// One card for the whole run, since the session's signer callback hands out its address. Its
// status word and counter survive from one data row to the next, so a test sets both before it
// uses them.
RefusingCard &refusingCard()
{
    static RefusingCard card;
    return card;
}

// The login method as the session callback sees it. The callback reads it anew at each call, so a
// test can change the kind of login after the window exists; the constructor puts it back to 1.
int &sessionMethod()
{
    static int method = 1;
    return method;
}

// A complete environment for one test: cache, server link, notifier, model and window. Members are
// destroyed from the bottom up, so the window goes before the model, and both before the link and
// the cache. Keep that order when adding a member that the window uses.
struct FundSetup
{
    CacheDatabase cache;
    LinkFixture link;
    RecordingNotifier notifier;
    std::unique_ptr<Model> model;
    std::unique_ptr<BillAdminDialog> window;
    // This and the next field are the answers to the question asked before a send. They are read
    // when the question comes, so a test may set them any time before the click.
    bool test = false;
    bool answerYes = true;
    QStringList questions;

    // The level is given both to the server's user and to the host's current user, so that the
    // client and the server judge rights alike. Tests that need fewer rights pass DoctorLevel.
    explicit FundSetup(qint32 level = Data::User::ManagerLevel)
    {
        link.addUser(FundUserId, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        link.server->run([](DevServer &server, Store &) {
            // The server's clock is fixed at 10:00 of fundToday; a run on any real date then gives
            // the same periods and locks.
            server.setClock([] { return QDateTime(fundToday, QTime(10, 0)); });
            installPatients(server);
            installXtee(server);
            installBills(server);
            installFundExchange(server);
            installFundPackages(server);
            installFundPackageActions(server);
        });
        link.host.serverTime = QDateTime(fundToday, QTime(10, 0));
        {
            // The braces end the lock before connecting and logging in, so whatever takes this
            // mutex during the login does not have to wait for the constructor.
            QMutexLocker lock(&link.host.mutex);
            link.host.serverValues.insert("Xtee/useXtee", true);
            // This value picks the route of the summary-bill queries. With it filled in,
            // on_btnHKOrder_clicked sends an XteeType request; signedSummaryBills empties it, and
            // the same button then needs an ID-card login and a MISPType request.
            link.host.serverValues.insert("Xtee/oid", QStringLiteral("1.3.6.1.4.1"));
            link.host.currentUser.setId(FundUserId);
            link.host.currentUser.setLevel(level);
            Data::Clinic clinic;
            clinic.setId(2);
            // This number is looked for again in many places: the send question, "clinic2" of the
            // Fund requests, "regNo" of the package request and "saatja" in the package file.
            // Changing it means changing those expectations too.
            clinic.setRegNo("90001234");
            clinic.setLicenceNo("L123");
            link.host.currentClinic = clinic;
        }
        AccessRights::setClock([] { return fundToday; });
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // Being authorized is not enough: the user's id has to have arrived as well. The model and
        // the window are made only after this wait.
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == FundUserId; }));
        model = std::make_unique<Model>();
        // Replaces the question shown before a send. The handler keeps this object's address,
        // which is why the destructor takes it out again.
        BillAdminDialog::setSendQuestion([this](QWidget *, const QString &text, bool *testRun) {
            questions << text;
            *testRun = test;
            return answerYes;
        });
        openedUrls().clear();
        UrlHandler::setDesktopOpener(recordUrl);
        sessionMethod() = 1;
        // The card session without a card reader or a PIN box. Its callbacks capture nothing and
        // use only statics and constants, so they may stay installed after this FundSetup is gone.
        XteeSession session;
        session.authType = [] { return sessionMethod(); };
        session.signerCertificate = [] { return QByteArray("certificate"); };
        session.signer = []() -> IdCardSigner * { return &refusingCard(); };
        session.askPin = [](QWidget *, const QString &) { return QStringLiteral("1234"); };
        XteeSession::install(session);
        window = std::make_unique<BillAdminDialog>();
        // Shown, so that the query frame is seen while it works; the lists are set up first.
        window->show();
    }

    // The hooks are global, and several hold addresses of this object or of a test's local
    // variables. They are taken out here while the window and the link still exist, since members
    // are destroyed only after this body has run. RefusalCloser looks after its own hook.
    ~FundSetup()
    {
        BillAdminDialog::setSendQuestion({});
        BillAdminDialog::setCreditChoice({});
        BillAdminDialog::setQueryChoice({});
        Questions::setAsk({});
        ModalDialogs::install({});
        UrlHandler::setDesktopOpener(nullptr);
        AccessRights::setClock({});
    }

    // Changes a setting the way the host holds it, under its mutex. A value already there is
    // replaced, as signedSummaryBills does with "Xtee/oid". Call it before the click that reads
    // the setting.
    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }

    // Fund bills the stand-in stores, numbered "H<id>" unless a number is given.
    Data::Bill storeBill(FundExchange::Outcome outcome, const QDate &closed = fundToday, const QByteArray &number = {},
                         double sum = 100)
    {
        Data::Bill bill;
        bill.setType(Data::Bill::FundBill);
        // Type and payor together make a bill count as the Fund's. packagePrints changes only the
        // payor of one bill, and that bill is then left out of the prosthetics bills.
        bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
        bill.setSerialNo("H");
        bill.setAppType("2");
        bill.setBillStarted(closed);
        bill.setBillClosed(closed);
        // One row with amount 1 and coefficient "1.00", so price and bill sum start out equal.
        // fundCorrections relies on this to see which of price, coefficient and sum the Fund's
        // answer has changed.
        Data::BillRow row;
        row.setServiceCode("7001");
        row.setPrice(sum);
        row.setAmount(1);
        row.setMultiplier2("1.00");
        bill.setRows({row});
        bill.setBillSum(sum);
        Data::Patient patient;
        // The patient is part of how a stored bill is recognised later: tests take it away on the
        // server after a send to make a bill that can no longer be read again as it was.
        patient.setCommonId(1);
        bill.setPatient(patient);
        link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            // Ids begin at 5000, or one above the highest stored id if that is larger. They rise
            // in the order of the calls: two bills on a book with nothing from 5000 up get 5000
            // and 5001. creditPackage uses this order to recognise newer bills.
            quint32 id = 5000;
            for (const Data::Bill &b : book->bills())
                id = qMax(id, b.billId() + 1);
            bill.setBillId(id);
            // Without a given number the id is used, so bill 5000 is shown as "H5000". A number
            // given twice makes two bills that differ only in their id, as the "777" pair of
            // fundCorrections.
            bill.setBillNo(number.isEmpty() ? QByteArray::number(id) : number);
            // Status 2 is the state before a send. A bill the Fund accepted goes to 7, and
            // cancelling its package brings it back to 2; the tests compare these numbers.
            bill.setStatus(Data::BillStatus(id, 2));
            book->put(bill);
            // Stored in the same run as the bill, so there is no moment when the server has the
            // bill without knowing how the Fund is to answer for it.
            FundExchange::of(server)->outcomes.insert(id, outcome);
        });
        // This is a copy from the time of storing and does not follow later changes. Use stored()
        // to see what a send or a cancel has done.
        return bill;
    }

    // Reads the bill from the server's book, past the client and its cache, so a check shows what
    // was really saved. The result is filled by reference and returned at once, which counts on
    // run() having finished the lambda.
    Data::Bill stored(quint32 id)
    {
        Data::Bill bill;
        link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
        return bill;
    }

    // The "Edastamata" list as the window reads it: id, closing date, visit type, RTA.
    void listBills(const QList<Data::Bill> &bills, const QList<int> &appTypes = {}, const QList<int> &rta = {})
    {
        // At least 25 columns are needed because the RTA flag is read from column 24. The model
        // belongs to the window, so a list replaced by a second call stays alive until the window
        // goes.
        auto *list = new QStandardItemModel(0, 25, window.get());
        for (int i = 0; i < bills.size(); ++i) {
            QList<QStandardItem *> cells;
            for (int column = 0; column < 25; ++column)
                cells << new QStandardItem();
            // QStandardItem keeps DisplayRole and EditRole as one value, so it makes no difference
            // that the id is written under one and the other cells under the other.
            cells[BillsAdminModel::Id]->setData(uint(bills.at(i).billId()), Qt::DisplayRole);
            cells[BillsAdminModel::Closed]->setData(bills.at(i).billClosed(), Qt::EditRole);
            // Short or empty lists are filled up with visit type 2 and, on the next line, RTA 1,
            // the values with which a bill is sent. A test names only the bills that should
            // differ, by position.
            cells[BillsAdminModel::AppType]->setData(i < appTypes.size() ? appTypes.at(i) : 2, Qt::EditRole);
            cells[24]->setData(i < rta.size() ? rta.at(i) : 1, Qt::EditRole);
            list->appendRow(cells);
        }
        // The list's own order, not a header's sort.
        window->billsView2->setSortingEnabled(false);
        window->billsView2->setModel(list);
    }

    // A package of the stand-in with its bills and files; its row shown and selected in the
    // package list of the sub-tab (0 composed, 1 sent).
    quint32 storePackage(int status, const QList<quint32> &billIds, const QMap<QByteArray, QByteArray> &files,
                         const QDate &to = QDate(2023, 12, 31))
    {
        // Set inside the lambda, because the server gives the id when the package is added; the
        // row below and the caller both need it.
        quint32 id = 0;
        link.server->run([&](DevServer &server, Store &) {
            Data::HKPackage package;
            package.setCode("KA-55");
            package.setDateFrom(QDate(to.year(), to.month(), 1));
            package.setDateTo(to);
            Data::HKPackageStatus state;
            state.setStatus(status);
            package.setStatus(state);
            // The files can be set only now that the id is known. An empty map is a case of its
            // own: packageFilesHoldTheBills passes one and gets files made from the package's
            // bills.
            id = FundPackageContents::of(server)->add(package, billIds);
            FundPackageContents::of(server)->setFiles(id, files);
        });
        // The tab widget and its two lists are made at the first call and found by name at the
        // next. Making them twice would leave two widgets of one name, and findChild would return
        // just one of them.
        QTabWidget *tabs = window->findChild<QTabWidget *>(QStringLiteral("hkPacketsTabWidget"));
        if (!tabs) {
            tabs = new QTabWidget(window.get());
            tabs->setObjectName(QStringLiteral("hkPacketsTabWidget"));
            for (int tab = 1; tab <= 2; ++tab) {
                auto *list = new QTreeView;
                list->setObjectName(QStringLiteral("HKPackageView_%1").arg(tab));
                tabs->addTab(list, QString::number(tab));
            }
        }
        // Status 0 goes to the first sub-tab and any other status to the second. Tab indexes count
        // from 0 and the list names from 1, so tab 0 belongs to "HKPackageView_1". The current tab
        // matters: it tells the window which list a button means.
        const int tab = status == 0 ? 0 : 1;
        tabs->setCurrentIndex(tab);
        auto *list = window->findChild<QTreeView *>(QStringLiteral("HKPackageView_%1").arg(tab + 1));
        auto *rows = new QStandardItemModel(0, 10, list);
        QList<QStandardItem *> cells;
        // The row takes id, dates and status from the package, but the 2 and the 0.0 are the same
        // for any package, whatever bills it holds. Do not compare them with the bills.
        const QVariantList values{uint(id), QString(), package(id).dateFrom(), to, QByteArray("KA-55"), 2, 0.0, status, "EUR", 0};
        for (const QVariant &value : values) {
            auto *cell = new QStandardItem;
            cell->setData(value, Qt::EditRole);
            cells << cell;
        }
        rows->appendRow(cells);
        // The model has to be set first, since setModel gives the view a new, empty selection. The
        // whole row is then selected as well as made current, because selectedRows() leaves out
        // rows of which only some cells are selected.
        list->setModel(rows);
        list->setCurrentIndex(rows->index(0, 0));
        list->selectionModel()->select(rows->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return id;
    }

    // Bills of a package are sent ones.
    void markSent(const QList<Data::Bill> &bills)
    {
        // Each bill is read again from the book by id, so that changes made on the server since
        // the caller got its copy are kept; only the status is replaced. Call this before storing
        // a package that holds the bills.
        link.server->run([&](DevServer &server, Store &) {
            for (Data::Bill bill : bills) {
                bill = BillBook::of(server)->bill(bill.billId());
                bill.setStatus(Data::BillStatus(bill.billId(), 7));
                BillBook::of(server)->put(bill);
            }
        });
    }

    Data::HKPackage package(quint32 id)
    {
        Data::HKPackage found;
        link.server->run([&](DevServer &server, Store &) { found = FundPackageContents::of(server)->package(id); });
        return found;
    }

    // The tests take last() of this list for the package just added, so it stands for the order in
    // which packages were made.
    Data::HKPackageList packages()
    {
        Data::HKPackageList found;
        link.server->run([&](DevServer &server, Store &) { found = FundPackageContents::of(server)->packages(); });
        return found;
    }

    // The folders the dialogs opened in.
    QStringList folderStarts;
    void chooseFolder(const QString &folder)
    {
        // Installing a new set of handlers replaces the former set as a whole. A saveFileName
        // handler set earlier in the same test is gone after this call.
        ModalDialogs::Handlers handlers;
        handlers.existingDirectory = [this, folder](QWidget *, const QString &, const QString &start) {
            folderStarts << start;
            return folder;
        };
        ModalDialogs::install(handlers);
    }

    // Fresh copies from the server in the order of the ids, for checks after a change.
    QList<Data::Bill> billsOf(const QList<quint32> &ids)
    {
        QList<Data::Bill> found;
        for (quint32 id : ids)
            found << stored(id);
        return found;
    }

    // The "Ravi koondarved" sub-tab's tree and footer, as the packages page names them.
    QTreeView *summaryTree()
    {
        auto *view = window->findChild<QTreeView *>(QStringLiteral("HKPackageViewDefault"));
        if (view)
            return view;
        view = new QTreeView(window.get());
        view->setObjectName(QStringLiteral("HKPackageViewDefault"));
        for (const char *name : {"HKPackageRowsDefault", "HKPackageTotalDefault"}) {
            // The labels begin with "x", not with "0" or nothing, so that a later "0" or "0.00"
            // proves that the window has written it.
            auto *label = new QLabel(QStringLiteral("x"), window.get());
            label->setObjectName(QLatin1String(name));
        }
        return view;
    }

    // The label must exist by now: either summaryTree() has made it or the test itself, as
    // fundSummaryBills does for its "_5" labels.
    QString label(const char *name) const { return window->findChild<QLabel *>(QLatin1String(name))->text(); }

    // Different queries share the one request type XteeType and are told apart by their "list"
    // parameter. The result covers the whole life of this server, in the order received, not just
    // the last click.
    QList<Data::Request> queriesOf(const QString &list)
    {
        QList<Data::Request> found;
        for (const Data::Request &request : link.server->requests(Data::XteeType)) {
            if (request.parameter(QStringLiteral("list")).toString() == list)
                found << request;
        }
        return found;
    }

    // The sends of bills to the Fund, one request per batch. Their count is how the tests see
    // where a run was split or stopped.
    QList<Data::Request> fundQueries()
    {
        QList<Data::Request> found;
        for (const Data::Request &request : link.server->requests(Data::XteeType)) {
            if (request.parameter(QStringLiteral("list")).toString() == QLatin1String("rta_bill"))
                found << request;
        }
        return found;
    }

    // Boxes add up until a test clears notifier.boxes, so a second phase without clearing sees the
    // earlier texts as well. Boxes shown through Questions::setAskWith are not here but in
    // RefusalCloser.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : notifier.boxes)
            texts << box.text;
        return texts;
    }

    // Without a frame this is false, so a wait does not pass when the click never made one.
    // isVisible() needs visible parents too: in a window that is not shown the frame would look
    // hidden while still working.
    bool frameHidden() const { return window->xteeDialog() && !window->xteeDialog()->isVisible(); }
};

// Each test builds its own FundSetup and with it its own server, login and window. The hooks they
// install are global, so two setups must not live at the same time.
class BillAdminFundTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Done once before the first test, because bills, packages and lists travel between client
        // and server inside QVariants, which need their types registered.
        Data::registerTypes();
        qRegisterMetaType<Data::Bill>();
    }

    // 120 bills go out as 50, 50 and 20, counted on in the frame's subtitle; a test run says
    // "no faulty bills" only after the last batch.
    void batchesOfFifty()
    {
        FundSetup s;
        // Makes the send question report a test run. The requests then carry "ssid" as "true",
        // while the accepted bills are still marked, as the loop at the end checks.
        s.test = true;
        QList<Data::Bill> bills;
        for (int i = 0; i < 120; ++i)
            bills << s.storeBill(FundExchange::Accepted);
        s.listBills(bills);
        // The first subtitle is read before the first answer can come.
        s.link.server->run([](DevServer &server, Store &) { server.delay(Data::XteeType, 300); });
        QStringList subtitles;
        s.window->on_btnHKPackRTA_clicked();
        QVERIFY(s.window->xteeDialog());
        // The frame is made by the click, so the connection can only come after it. The lambda
        // notes the subtitle at each answer; the subtitle of the first batch is read separately
        // and put in front, since no answer has come by then.
        connect(s.window->xteeDialog(), &MispXteeDialog::receivedResponse, s.window.get(),
                [&] { subtitles << s.window->xteeDialog()->subTitle(); });
        subtitles.prepend(s.window->xteeDialog()->subTitle());
        // The wait runs the event loop, which the answers need to be handled at all, and ends as
        // soon as the frame is hidden; the 30 seconds are only the upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(s.frameHidden(), 30000);
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Vigaseid arveid ei leitud!")});
        QCOMPARE(s.questions, QStringList{QStringLiteral("Arved edastatakse registrikoodiga: 90001234\nKas edastame arved?")});
        const QList<Data::Request> sent = s.fundQueries();
        // 120 bills at 50 a batch give two full batches and a rest of 20, so three requests.
        QCOMPARE(sent.size(), 3);
        QList<int> sizes;
        for (const Data::Request &request : sent) {
            sizes << request.parameter(QStringLiteral("data")).value<Data::BillList>().size();
            QCOMPARE(request.parameter(QStringLiteral("ssid")).toString(), QStringLiteral("true"));
            QCOMPARE(request.parameter(QStringLiteral("clinic2")).toByteArray(), QByteArray("90001234"));
        }
        QCOMPARE(sizes, (QList<int>{50, 50, 20}));
        // An answer may arrive while the subtitle still shows the same range, for example after
        // the last batch when no new range follows. Only the order of the different subtitles is
        // of interest.
        subtitles.removeDuplicates();
        QVERIFY2(subtitles == (QStringList{QStringLiteral("Arved 1-50 (kokku 120)"), QStringLiteral("Arved 51-100 (kokku 120)"),
                                          QStringLiteral("Arved 101-120 (kokku 120)")}),
                 qPrintable(subtitles.join(QLatin1Char('|'))));
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Vigaseid arveid ei leitud!")});
        for (const Data::Bill &bill : bills) {
            const Data::Bill now = s.stored(bill.billId());
            QCOMPARE(now.status().status(), 7);
            QCOMPARE(now.parameter(QStringLiteral("xtee")), QStringLiteral("1"));
            // The mark contains the bill's own id, so an answer applied to the wrong bill, or a
            // second batch matched against the first, would show here.
            QCOMPARE(now.parameter(QStringLiteral("HKID")), QStringLiteral("HK%1").arg(bill.billId()));
        }
    }

    // What is sent: visit types 31 and 33 (low byte) and bills without RTA stay; in January a
    // December bill of a locked period is left out with the lock text; "ssid" "false".
    void choiceOfBills()
    {
        FundSetup s(Data::User::DoctorLevel);
        // The lock day is 5 and today is 15 January, so December is closed: the bill of 20
        // December is 10 days past its lock. The same bill would not serve this test with a clock
        // set before the lock day.
        s.setFirm("Bills/lockBillingAt", 5);
        const Data::Bill normal = s.storeBill(FundExchange::Accepted);
        const Data::Bill type31 = s.storeBill(FundExchange::Accepted);
        const Data::Bill type33High = s.storeBill(FundExchange::Accepted);
        const Data::Bill noRta = s.storeBill(FundExchange::Accepted);
        const Data::Bill december = s.storeBill(FundExchange::Accepted, QDate(2023, 12, 20));
        // The three lists go by position. 0x100 | 33 is 289, whose low byte is 33, so a comparison
        // of the whole number would let this bill through. The fourth bill has RTA 0 and the fifth
        // fails only because of its date.
        s.listBills({normal, type31, type33High, noRta, december}, {2, 31, 0x100 | 33, 2, 2}, {1, 1, 1, 0, 1});
        s.window->on_btnHKPackRTA_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(s.frameHidden(), 10000);
        const QList<Data::Request> sent = s.fundQueries();
        QCOMPARE(sent.size(), 1);
        const Data::BillList batch = sent.first().parameter(QStringLiteral("data")).value<Data::BillList>();
        QCOMPARE(batch.size(), 1);
        QCOMPARE(batch.first().billId(), normal.billId());
        QCOMPARE(sent.first().parameter(QStringLiteral("ssid")).toString(), QStringLiteral("false"));
        QVERIFY(s.boxTexts().first().startsWith(QStringLiteral("Valimis oli arveid, mis jäävad eelmisesse kuusse")));
        // A bill left out for the lock is not touched: it stays at status 2 and can be sent once
        // the lock allows it.
        QCOMPARE(s.stored(december.billId()).status().status(), 2);
    }

    // The Fund's other sum corrects the bill: the sum, each row's coefficient (ZLKF or 1.00)
    // and, for a sum of 0, the prices; two bills of one number are both marked.
    void fundCorrections()
    {
        FundSetup s;
        const Data::Bill same = s.storeBill(FundExchange::Accepted);
        // The Fund's answer is 10 lower than the bill: 100 becomes 90 here, and the next bill's 10
        // becomes 0. That second bill reaches the special case where the prices are cleared too.
        const Data::Bill lower = s.storeBill(FundExchange::SumDiffers);
        const Data::Bill zero = s.storeBill(FundExchange::SumDiffers, fundToday, {}, 10);
        // Same number, different ids. Matching the answer to the bills by number alone and
        // stopping at the first hit would leave one of the two unmarked.
        const Data::Bill twinA = s.storeBill(FundExchange::Accepted, fundToday, "777");
        const Data::Bill twinB = s.storeBill(FundExchange::Accepted, fundToday, "777");
        s.listBills({same, lower, zero, twinA, twinB});
        s.window->on_btnHKPackRTA_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(s.frameHidden(), 10000);
        QCOMPARE(s.boxTexts(), QStringList());
        QCOMPARE(s.fundQueries().size(), 1);
        QCOMPARE(s.fundQueries().first().parameter(QStringLiteral("data")).value<Data::BillList>().size(), 5);
        QCOMPARE(s.stored(same.billId()).rows().first().multiplier2(), QByteArray("1.00"));
        QCOMPARE(s.stored(same.billId()).billSum(), 100.0);
        const Data::Bill corrected = s.stored(lower.billId());
        // The sum is the Fund's own figure and is not worked out from the row: price 100 with
        // coefficient 0.85 would give 85, yet 90 is stored. The price stays as it was because the
        // sum is not 0.
        QCOMPARE(corrected.billSum(), 90.0);
        QCOMPARE(corrected.rows().first().multiplier2(), QByteArray("0.85"));
        QCOMPARE(corrected.rows().first().price(), 100.0);
        const Data::Bill nothing = s.stored(zero.billId());
        QCOMPARE(nothing.billSum(), 0.0);
        QCOMPARE(nothing.rows().first().price(), 0.0);
        for (const Data::Bill &twin : {twinA, twinB}) {
            QCOMPARE(s.stored(twin.billId()).status().status(), 7);
            QCOMPARE(s.stored(twin.billId()).parameter(QStringLiteral("HKID")), QStringLiteral("HK%1").arg(twin.billId()));
        }
        QVERIFY(s.boxTexts().isEmpty());

        // The coefficient's kind counts only as "ZLKF".
        s.link.server->run([](DevServer &server, Store &) { FundExchange::of(server)->coefficientKind = QStringLiteral("zlkf"); });
        // A new bill is needed, because the earlier ones already have status 7. The sum is
        // corrected as before to 90, but with the kind written in small letters the coefficient
        // falls back to "1.00".
        const Data::Bill lowerKind = s.storeBill(FundExchange::SumDiffers);
        s.listBills({lowerKind});
        s.window->on_btnHKPackRTA_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(s.frameHidden(), 10000);
        QCOMPARE(s.stored(lowerKind.billId()).billSum(), 90.0);
        QCOMPARE(s.stored(lowerKind.billId()).rows().first().multiplier2(), QByteArray("1.00"));

        // A bill accepted by the Fund that cannot be re-read as it was is named, not marked.
        const Data::Bill moved = s.storeBill(FundExchange::Accepted);
        s.listBills({moved});
        s.link.server->run([](DevServer &server, Store &) { server.delay(Data::XteeType, 300); });
        s.window->on_btnHKPackRTA_clicked();
        // Runs after the click and before the delayed answer. The Fund accepts the bill as it was
        // sent, but by the time it is read again its patient is gone. Without the delay the bill
        // could be marked before this change.
        s.link.server->run([&](DevServer &server, Store &) {
            Data::Bill bill = BillBook::of(server)->bill(moved.billId());
            bill.setPatient(Data::Patient());
            BillBook::of(server)->put(bill);
        });
        QTRY_VERIFY_WITH_TIMEOUT(s.frameHidden(), 10000);
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Tervisekassa kinnitatud arveid ei õnnestunud uuendada:\nH%1").arg(moved.billId())});
        QCOMPARE(s.stored(moved.billId()).status().status(), 2);
    }

    // A bill's push and confirming read go out while the rest are still being read; the bills
    // not updated are still named first those that could not be read again, in the order sent,
    // then those whose change the server refused, and the others are marked.
    void notUpdatedInStages()
    {
        FundSetup s;
        QList<Data::Bill> bills;
        for (int i = 0; i < 6; ++i)
            bills << s.storeBill(FundExchange::Accepted);
        // Chosen by position so that the order of the message can be checked: the locked bill was
        // sent second, before the other two, and must still be named last.
        const Data::Bill held = bills.at(1);
        const Data::Bill gone = bills.at(3);
        const Data::Bill goneToo = bills.at(4);
        s.listBills(bills);
        s.link.server->run([&](DevServer &server, Store &) {
            // A lock held by someone else lets the bill be read but makes the server refuse its
            // change. This is the second kind of failure, as opposed to the two bills that lose
            // their patient below.
            server.setForeignLock(Data::BillType, held.billId(), true);
            server.delay(Data::XteeType, 300);
        });
        s.window->on_btnHKPackRTA_clicked();
        s.link.server->run([&](DevServer &server, Store &) {
            for (const Data::Bill &moved : {gone, goneToo}) {
                Data::Bill bill = BillBook::of(server)->bill(moved.billId());
                bill.setPatient(Data::Patient());
                BillBook::of(server)->put(bill);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(s.frameHidden(), 10000);
        // The expected order is bills 3 and 4 of the list, which could not be read again, and then
        // bill 1, whose change was refused. Sorting by id or by time of failure would give another
        // order.
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Tervisekassa kinnitatud arveid ei õnnestunud uuendada:\nH%1\nH%2\nH%3")
                                               .arg(gone.billId())
                                               .arg(goneToo.billId())
                                               .arg(held.billId())});
        for (const Data::Bill &bill : bills) {
            // Three failures must not hold back the other three: bills 0, 2 and 5 reach status 7,
            // the failed ones stay at 2.
            const bool marked = bill.billId() != held.billId() && bill.billId() != gone.billId() && bill.billId() != goneToo.billId();
            QCOMPARE(s.stored(bill.billId()).status().status(), marked ? 7 : 2);
        }
    }

    // The 75 answer's files land byte for byte; a second save overwrites; names that would
    // leave the folder are refused and named, and a send then goes back to composed without
    // the login page; no files: the failure text of the mode.
    void packageFiles()
    {
        FundSetup s;
        QTemporaryDir folder;
        const Data::Bill billed = s.storeBill(FundExchange::Accepted);
        s.markSent({billed});
        const QList<quint32> bills{billed.billId()};
        // The length is given by hand and counts bytes, not letters: 6 + 2 + 1 + 2 for the õ in
        // UTF-8 + 7 + 2 makes 20. Change it with the text. The control bytes and the line ending
        // would show any conversion on the way to disk.
        const QByteArray bytes("<pakk>\x01\x02 õ</pakk>\r\n", 20);
        const quint32 good = s.storePackage(1, bills, {{"pakk.xml", bytes}, {"saateleht.txt", "1"}});
        s.chooseFolder(folder.path());
        QFile old(folder.filePath(QStringLiteral("pakk.xml")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is longer than the new one, 100 bytes against 20, so writing over it
        // without cutting it first would leave a tail of x behind.
        old.write(QByteArray(100, 'x'));
        old.close();
        // Catches the setting stored after the save: argument 0 is the key and argument 2 the
        // value, here the chosen folder, which later dialogs start from.
        QSignalSpy stored(Socket::instance(), &Socket::valueChanged);
        // The files are checked straight after the click without waiting, so the slot has to get
        // the answer and write the files before it returns.
        s.window->on_btnSavePack_clicked();
        QFile saved(folder.filePath(QStringLiteral("pakk.xml")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), bytes);
        QCOMPARE(s.boxTexts(), QStringList());
        QCOMPARE(openedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://eteenus.haigekassa.ee/auth/index.asp"))});
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().at(0).toByteArray(), QByteArray("Bills/HKPackDir"));
        QCOMPARE(stored.first().at(2).toString(), folder.path());
        // No folder chosen before: the user's documents, never another system's drive.
        QCOMPARE(s.folderStarts, QStringList{UserFiles::startFolder(QString())});
        QCOMPARE(s.link.server->requests(Data::HKPackageGenerateType).last().parameter(QStringLiteral("packId")).toUInt(), good);
        QCOMPARE(s.link.server->requests(Data::HKPackageGenerateType).last().parameter(QStringLiteral("regNo")).toByteArray(),
                 QByteArray("90001234"));

        // Emptied so that the check below speaks of the refused send alone and not of the save
        // before it.
        openedUrls().clear();
        QTemporaryDir outside;
        // Both temporary folders lie next to each other, so "../", the other folder's name and
        // "/x" lead from the chosen folder into the second one. The package below also carries an
        // absolute path, the other way out of the folder.
        const QString escape = QStringLiteral("../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/x");
        const quint32 bad = s.storePackage(0, bills, {{escape.toUtf8(), "a"}, {outside.filePath(QStringLiteral("y")).toUtf8(), "b"},
                                                      {"ok.txt", "c"}});
        {
            QMutexLocker lock(&s.link.host.mutex);
            s.link.host.serverValues.insert("Bills/HKPackDir", folder.path());
        }
        s.window->on_HKPackageSend_clicked();
        // The folder chosen last.
        QCOMPARE(s.folderStarts.last(), folder.path());
        QVERIFY(!QFile::exists(outside.filePath(QStringLiteral("x"))));
        QVERIFY(!QFile::exists(outside.filePath(QStringLiteral("y"))));
        // One bad name does not stop the good ones: "ok.txt" is written, although the send as a
        // whole counts as failed.
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("ok.txt"))));
        QCOMPARE(s.boxTexts().size(), 1);
        QVERIFY(s.boxTexts().first().startsWith(QStringLiteral("Tervisekassa paki edastamine ebaõnnestus.")));
        QVERIFY(s.boxTexts().first().contains(escape));
        QVERIFY(openedUrls().isEmpty());
        // Sent first, as the peer expects, then composed again.
        QTRY_COMPARE(s.package(bad).status().status(), 0);
        QCOMPARE(s.link.server->requests(Data::HKPackageGenerateType).last().parameter(QStringLiteral("packId")).toUInt(), bad);

        // A file that cannot be written fails the send the same way.
        s.notifier.boxes.clear();
        // A folder with the file's name makes opening the file for writing fail, without depending
        // on access rights, which would not stop a privileged user.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("kaust.xml")));
        const quint32 blocked = s.storePackage(0, bills, {{"kaust.xml", "a"}});
        s.window->on_HKPackageSend_clicked();
        QVERIFY(s.boxTexts().first().endsWith(QStringLiteral("kaust.xml")));
        QTRY_COMPARE(s.package(blocked).status().status(), 0);

        s.notifier.boxes.clear();
        const quint32 sendable = s.storePackage(0, bills, {{"uus.xml", "u"}});
        s.window->on_HKPackageSend_clicked();
        // The good counterpart of the two failures: the package stays at status 1 and is not set
        // back. One opened page is expected below, because the list was emptied before the failed
        // sends and those opened none.
        QTRY_COMPARE(s.package(sendable).status().status(), 1);
        QCOMPARE(s.boxTexts(), QStringList());
        QCOMPARE(openedUrls().size(), 1);

        // Neither bills nor files, once through each button: the save and the send each have a
        // failure text of their own.
        s.storePackage(1, {}, {});
        s.window->on_btnSavePack_clicked();
        s.storePackage(0, {}, {});
        s.window->on_HKPackageSend_clicked();
        QCOMPARE(s.boxTexts(), (QStringList{QStringLiteral("Tervisekassa paki salvestamine ebaõnnestus."),
                                            QStringLiteral("Tervisekassa paki edastamine ebaõnnestus.")}));
    }

    // The stand-in makes a package's files from its bills: each bill's number, patient, rows and
    // sum, and the total, in the package file and on the cover sheet; read back from the folder.
    void packageFilesHoldTheBills()
    {
        FundSetup s;
        QTemporaryDir folder;
        s.chooseFolder(folder.path());
        // The sums add up to 420.50, in cents 15000 + 13025 + 14025 = 42050. The parts differ, so
        // a total made by repeating one bill would not match.
        const QList<double> sums{150.00, 130.25, 140.25};
        QList<Data::Bill> bills;
        QList<quint32> ids;
        for (double sum : sums) {
            bills << s.storeBill(FundExchange::Accepted, fundToday, {}, sum);
            ids << bills.last().billId();
        }
        s.markSent(bills);
        // The empty map leaves it to the server to make the files from the three bills; the names
        // looked for below contain the package's code, "KA-55".
        const quint32 id = s.storePackage(0, ids, {});
        s.window->on_HKPackageSend_clicked();
        QCOMPARE(s.boxTexts(), QStringList());
        QTRY_COMPARE(s.package(id).status().status(), 1);
        QCOMPARE(openedUrls().size(), 1);

        QFile xml(folder.filePath(QStringLiteral("pakk_KA-55.xml")));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QDomDocument document;
        QVERIFY(document.setContent(&xml));
        const QDomElement package = document.documentElement();
        QCOMPARE(package.tagName(), QStringLiteral("pakk"));
        QCOMPARE(package.attribute(QStringLiteral("number")), QStringLiteral("KA-55"));
        QCOMPARE(package.attribute(QStringLiteral("saatja")), QStringLiteral("90001234"));
        QCOMPARE(package.attribute(QStringLiteral("arveid")), QStringLiteral("3"));
        QCOMPARE(package.attribute(QStringLiteral("summa")), QStringLiteral("420.50"));
        const QDomNodeList listed = package.elementsByTagName(QStringLiteral("arve"));
        QCOMPARE(listed.size(), 3);
        // The bills are expected in the order in which their ids were given to the package, so
        // position i is compared with ids and sums at i.
        for (int i = 0; i < listed.size(); ++i) {
            const QDomElement bill = listed.at(i).toElement();
            QCOMPARE(bill.attribute(QStringLiteral("number")), QStringLiteral("H%1").arg(ids.at(i)));
            // Going through whole cents gives the two decimals the file uses: 130.25 becomes 13025
            // and then "130.25", and 150.0 becomes "150.00".
            QCOMPARE(bill.attribute(QStringLiteral("summa")), Money::text(Money::toCents(sums.at(i))));
            QCOMPARE(bill.firstChildElement(QStringLiteral("teenus")).attribute(QStringLiteral("kood")), QStringLiteral("7001"));
        }
        QFile cover(folder.filePath(QStringLiteral("saateleht.txt")));
        QVERIFY(cover.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(cover.readAll());
        // The tab after the number ends it, so "H5000" is not found inside a longer number such as
        // "H50001".
        for (quint32 bill : ids)
            QVERIFY2(sheet.contains(QStringLiteral("H%1\t").arg(bill)), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("Kokku: 420.50 EUR")), qPrintable(sheet));
    }

    // A package the server hands out with nothing in its files, or that holds no bill, is not
    // sent: the user is told, nothing is written and the package stays composed.
    void emptyPackageIsNotSent_data()
    {
        // The columns say whether the package holds a bill, the name of its file and the expected
        // message. An empty name means that no file is set at all.
        QTest::addColumn<bool>("withBills");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty file") << true << QStringLiteral("pakk.xml") << QStringLiteral("Tervisekassa paki edastamine ebaõnnestus.");
        // The file has content here, so what stops the send is that the package holds no bill, and
        // the message adds a second line saying so. With no file either, as in the row below, only
        // the general failure is told.
        QTest::newRow("no bills") << false << QStringLiteral("pakk.xml")
                                  << QStringLiteral("Tervisekassa paki edastamine ebaõnnestus.\nPakis ei ole ühtegi arvet.");
        QTest::newRow("no bills, nothing made") << false << QString()
                                                << QStringLiteral("Tervisekassa paki edastamine ebaõnnestus.");
    }

    void emptyPackageIsNotSent()
    {
        QFETCH(bool, withBills);
        QFETCH(QString, file);
        QFETCH(QString, text);
        FundSetup s;
        QTemporaryDir folder;
        s.chooseFolder(folder.path());
        QList<quint32> ids;
        if (withBills) {
            const Data::Bill bill = s.storeBill(FundExchange::Accepted);
            s.markSent({bill});
            ids << bill.billId();
        }
        QMap<QByteArray, QByteArray> files;
        // A package with a bill gets a file of zero bytes; one without gets a small but non-empty
        // file. Each row thus fails for one reason and not for both.
        if (!file.isEmpty())
            files.insert(file.toUtf8(), withBills ? QByteArray() : QByteArray("<pakk/>"));
        const quint32 id = s.storePackage(0, ids, files);
        s.window->on_HKPackageSend_clicked();
        QCOMPARE(s.boxTexts(), QStringList{text});
        QVERIFY(openedUrls().isEmpty());
        QTRY_COMPARE(s.package(id).status().status(), 0);
        // Nothing may be left in the folder, not even the file that did have content: the package
        // is judged before the writing begins.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    // The demo's composed package: its files name its bills and add up to its total.
    void demoPackageFiles()
    {
        FundSetup s;
        QDate today;
        Data::HKPackage first;
        s.link.server->run([&](DevServer &server, Store &) {
            // The demo is seeded for the server's own date, which the constructor has fixed, so
            // its contents do not depend on the day the test runs.
            today = server.now().date();
            FundPackageBook::of(server)->seed(today);
            seedDemoFundPackageContents(server);
            first = FundPackageContents::of(server)->package(1);
        });
        QCOMPARE(first.total(), 420.50);
        Data::Request request(Data::HKPackageGenerateType, QString());
        request.setParameter(QStringLiteral("packId"), QVariant(uint(first.id())));
        request.setParameter(QStringLiteral("regNo"), QVariant(QByteArray("90001234")));
        // Asks the server directly and waits up to 10 seconds for the answer, without the window.
        // This checks the files as the server makes them, before any saving.
        const Data::HKPackageList answer =
            s.link.socket->call(s.link.socket.get(), request, 10000).data().value<Data::HKPackageList>();
        QCOMPARE(answer.size(), 1);
        const QByteArray xml = answer.first().files().value("pakk_" + first.code() + ".xml");
        QDomDocument document;
        QVERIFY(document.setContent(xml));
        QCOMPARE(document.documentElement().attribute(QStringLiteral("summa")), QStringLiteral("420.50"));
        const QDomNodeList listed = document.documentElement().elementsByTagName(QStringLiteral("arve"));
        QVERIFY(listed.size() > 0);
        // Added in whole cents, so the comparison with 42050 is exact and not subject to the
        // rounding of doubles. The check of the list's size above keeps a file without bills from
        // passing the loop unseen.
        qint64 cents = 0;
        for (int i = 0; i < listed.size(); ++i) {
            const QDomElement bill = listed.at(i).toElement();
            QVERIFY(bill.attribute(QStringLiteral("number")).startsWith(QStringLiteral("TK")));
            cents += Money::toCents(bill.attribute(QStringLiteral("summa")).toDouble());
        }
        QCOMPARE(cents, qint64(42050));
    }

    // Cancelling asks the bills of the package (42 "packId", "fields" "billId"), marks each
    // not sent (64) and the package cancelled (76); a package without bills stays.
    void cancelPackage()
    {
        FundSetup s;
        QStringList asked;
        // Answers Yes and keeps the text, so the test also shows that the user is asked just once
        // for a package.
        Questions::setAsk([&asked](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            asked << text;
            return QMessageBox::Yes;
        });
        const Data::Bill a = s.storeBill(FundExchange::Accepted);
        const Data::Bill b = s.storeBill(FundExchange::Accepted);
        s.markSent({a, b});
        const quint32 composed = s.storePackage(0, {a.billId(), b.billId()}, {});
        s.window->on_btnCancelPack_2_clicked();
        QTRY_COMPARE(s.package(composed).status().status(), 2);
        // first() is the cancel's own query only because the window has asked for no bill list up
        // to here. A test that loads lists earlier would have to look for the request by its
        // "packId".
        const Data::Request query = s.link.server->requests(Data::BillListType).first();
        QCOMPARE(query.parameter(QStringLiteral("packId")).toUInt(), composed);
        QCOMPARE(query.parameter(QStringLiteral("fields")).toString(), QStringLiteral("billId"));
        for (const Data::Bill &bill : s.billsOf({a.billId(), b.billId()}))
            QCOMPARE(bill.status().status(), 2);
        QCOMPARE(asked, QStringList{QStringLiteral("Oled kindel, et soovid valitud paki tühistada?")});
        QCOMPARE(s.boxTexts(), QStringList());

        // The sent list is the one when its sub-tab is current.
        const quint32 empty = s.storePackage(1, {}, {});
        s.window->on_btnCancelPack_clicked();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Koondarve tühistamine ebaõnnestus.")});
        QCOMPARE(s.package(empty).status().status(), 1);
        QCOMPARE(s.link.server->requests(Data::BillListType).last().parameter(QStringLiteral("packId")).toUInt(), empty);
    }

    // A cancel whose answer is lost after the server took it, and whose re-read of the package's
    // bills gets none either: told as not known, nothing more sent. Pressed again once the link
    // answers, it is the same change under the first request id, answered from the server's
    // memory of it, and then the package's own; the bills' statuses are stored once.
    void cancelWithItsAnswersLost()
    {
        FundSetup s;
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            return QMessageBox::Yes;
        });
        const Data::Bill bill = s.storeBill(FundExchange::Accepted);
        s.markSent({bill});
        const quint32 id = s.storePackage(1, {bill.billId()}, {});
        // Counts changes only: the action is compared because a request type alone does not tell a
        // change from a read.
        const auto cancels = [&s](int type) {
            QList<Data::Request> found;
            for (const Data::Request &request : s.link.server->requests(type)) {
                if (request.action() == Data::ChangeAction)
                    found << request;
            }
            return found;
        };
        // Only reads for this package count, so other bill lists that the window may load do not
        // disturb the number.
        const auto packageReads = [&s, id] {
            int count = 0;
            for (const Data::Request &request : s.link.server->requests(Data::BillListType))
                count += request.parameter(QStringLiteral("packId")).toUInt() == id ? 1 : 0;
            return count;
        };
        // From here until release() the answers to the status change and to the bill-list reads
        // that follow it are lost, while the server still carries the change out.
        LostAnswerAndReread lost(*s.link.server, *s.link.socket, Data::BillStatusListType, Data::BillListType);
        s.window->on_btnCancelPack_clicked();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n"
                                                          "Pakki ei õnnestunud uuesti lugeda. Palun vaadake pakk üle, kui "
                                                          "ühendus taastub.")});
        // The package's bills were asked before the change and read again after it.
        QCOMPARE(packageReads(), 2);
        // The two sides of an unknown result: the bill is already back at 2 on the server, but the
        // package stays at 1, because the second step is not sent until the first is known to have
        // succeeded.
        QCOMPARE(s.stored(bill.billId()).status().status(), 2);
        QCOMPARE(s.package(id).status().status(), 1);
        QVERIFY(cancels(Data::HKPackageStatusType).isEmpty());

        lost.release();
        s.window->on_btnCancelPack_clicked();
        QTRY_COMPARE(s.package(id).status().status(), 2);
        QCOMPARE(s.boxTexts().size(), 1);
        QCOMPARE(cancels(Data::BillStatusListType).size(), 2);
        // The same hash means the second press repeats the first request instead of making a new
        // one. That lets the server recognise it: it was sent twice but applied once.
        QCOMPARE(cancels(Data::BillStatusListType).last().hash(), cancels(Data::BillStatusListType).first().hash());
        QCOMPARE(lost.applied(), 1);
        QCOMPARE(cancels(Data::HKPackageStatusType).size(), 1);
        QCOMPARE(s.stored(bill.billId()).status().status(), 2);
    }

    // A credit package of the chosen bills: sorted lines, the total, "cnt", bill statuses 7 and
    // kroons only before 2011; Yes adds copies as new unconfirmed bills.
    void creditPackage()
    {
        FundSetup s;
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            return QMessageBox::Yes;
        });
        // The numbers are chosen against the order of storing: B2, A9, C1 are stored in this order
        // and with rising dates, but must be offered as A9, B2, C1.
        const Data::Bill first = s.storeBill(FundExchange::Accepted, QDate(2010, 12, 3), "B2", 40);
        const Data::Bill second = s.storeBill(FundExchange::Accepted, QDate(2010, 12, 4), "A9", 25.5);
        const Data::Bill third = s.storeBill(FundExchange::Accepted, QDate(2010, 12, 5), "C1", 10);
        const quint32 sent = s.storePackage(1, {first.billId(), second.billId(), third.billId()}, {}, QDate(2010, 12, 31));
        QStringList offered;
        BillAdminDialog::setCreditChoice([&offered](const QStringList &lines) {
            offered = lines;
            // Takes the first two lines offered, A9 with 25.5 and B2 with 40, which gives the
            // credit total of 65.5. The third bill stays out of the package and marks where the
            // newer ids begin.
            return QStringList{lines.at(0), lines.at(1)};
        });
        // The number of bill-list requests so far. The request at this index is the first one made
        // by the click, and the wait below counts on from it.
        const int before = s.link.server->requests(Data::BillListType).size();
        s.window->on_btnCreditPack_clicked();
        QCOMPARE(offered, (QStringList{QStringLiteral("HA9\t04.12.2010"), QStringLiteral("HB2\t03.12.2010"),
                                       QStringLiteral("HC1\t05.12.2010")}));
        QTRY_COMPARE(s.packages().size(), 2);
        const Data::HKPackage credit = s.packages().last();
        QCOMPARE(credit.parameters().value(QStringLiteral("credit")), QStringLiteral("1"));
        QCOMPARE(credit.parameters().value(QStringLiteral("cnt")), QStringLiteral("2"));
        QCOMPARE(credit.parameters().value(QStringLiteral("cur")), QStringLiteral("EEK"));
        QCOMPARE(credit.total(), 65.5);
        // The credit package's status points back to the package it credits, so the two can be
        // linked.
        QCOMPARE(credit.status().packageId(), sent);
        QCOMPARE(credit.list().size(), 2);
        QCOMPARE(credit.list().at(0).billId(), second.billId());
        QCOMPARE(credit.list().at(0).status(), 7);
        QCOMPARE(s.link.server->requests(Data::BillListType).at(before).parameter(QStringLiteral("fields")).toString(),
                 QStringLiteral("billId,billSerialno,billNo,billClosed,billSum"));
        // The copies: new unconfirmed bills with the credited numbers.
        QTRY_VERIFY(s.link.server->requests(Data::BillListType).size() == before + 3);
        int copies = 0;
        QTRY_VERIFY([&] {
            // QTRY_VERIFY evaluates its expression again at each try, so the counter has to start
            // from 0 every time. Otherwise copies found in one try would be counted again in the
            // next.
            copies = 0;
            s.link.server->run([&](DevServer &server, Store &) {
                // A copy is recognised by an id above the last credited bill's and by its open
                // status; the credited bills themselves are at or below that id.
                for (const Data::Bill &bill : BillBook::of(server)->bills())
                    copies += bill.billId() > third.billId() && bill.status().status() == Data::BillOpen ? 1 : 0;
            });
            return copies == 2;
        }());

        // A package ending in 2011 keeps euros; an empty choice pushes nothing.
        const quint32 later = s.storePackage(1, {third.billId()}, {}, QDate(2011, 1, 1));
        Q_UNUSED(later);
        BillAdminDialog::setCreditChoice([](const QStringList &lines) { return lines; });
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            return QMessageBox::No;
        });
        s.window->on_btnCreditPack_clicked();
        // Two packages from before, the one just stored and its credit make four. The same number
        // after the empty choice shows that no fifth was added.
        QTRY_COMPARE(s.packages().size(), 4);
        QCOMPARE(s.packages().last().parameters().value(QStringLiteral("cur")), QStringLiteral("EUR"));
        BillAdminDialog::setCreditChoice([](const QStringList &) { return QStringList(); });
        s.window->on_btnCreditPack_clicked();
        // A round trip after it: the server applies a connection's pushes before its requests.
        Socket::instance()->wait(Data::Request(Data::BillListType, QString()), 5000);
        QCOMPARE(s.packages().size(), 4);
    }

    // The contract tree: contracts with money additions only, the additions in reverse
    // document order with one "rta_leping_lisa" query each; their details fill the totals
    // ("12 / 3400.5", counts formatted, not cut) and hang under their rows by half-year too.
    void contractTree()
    {
        FundSetup s;
        // The tree and the labels must exist before the query, since the window looks them up to
        // show the result.
        QTreeView *view = s.summaryTree();
        // Takes the place of the query dialog: it fills in the fields and returns true, as if the
        // user had confirmed. The number and version given here must come back in the queries for
        // the additions.
        BillAdminDialog::setQueryChoice([](QDialog *, QVariantMap *data) {
            *data = {{QStringLiteral("year"), 2024}, {QStringLiteral("num"), QStringLiteral("L-2024-1")},
                     {QStringLiteral("version"), 3}};
            return true;
        });
        s.window->on_btnHKOrderContract_clicked();
        QTRY_COMPARE(s.queriesOf(QStringLiteral("rta_leping_lisa")).size(), 2);
        const QList<Data::Request> details = s.queriesOf(QStringLiteral("rta_leping_lisa"));
        // PROT comes before HAMBA, the reverse of their order in the contract document, and the
        // rows of the tree follow the same order.
        QCOMPARE(details.at(0).parameter(QStringLiteral("data")).toMap().value(QStringLiteral("lepinguLiik")).toString(),
                 QStringLiteral("PROT"));
        QCOMPARE(details.at(1).parameter(QStringLiteral("data")).toMap().value(QStringLiteral("lepinguLiik")).toString(),
                 QStringLiteral("HAMBA"));
        QCOMPARE(details.at(0).parameter(QStringLiteral("data")).toMap().value(QStringLiteral("version")).toInt(), 3);
        QCOMPARE(details.at(0).parameter(QStringLiteral("data")).toMap().value(QStringLiteral("lepinguNr")).toString(),
                 QStringLiteral("L-2024-1"));
        QCOMPARE(s.queriesOf(QStringLiteral("rta_leping")).first().parameter(QStringLiteral("action")).toInt(), 41);
        auto *tree = qobject_cast<QStandardItemModel *>(view->model());
        QVERIFY(tree);
        // The rows are there before their totals, which are filled in as each addition's details
        // arrive. Both are waited for, so the checks below do not depend on which answer comes
        // first.
        QTRY_COMPARE(tree->index(1, 4, tree->index(0, 0)).data().toString(), QStringLiteral("12 / 3400.5"));
        QTRY_COMPARE(tree->index(0, 4, tree->index(0, 0)).data().toString(), QStringLiteral("12 / 3400.5"));
        QCOMPARE(tree->rowCount(), 1);
        const QModelIndex contract = tree->index(0, 0);
        QCOMPARE(contract.data().toString(), QStringLiteral("L-2024-1"));
        QCOMPARE(tree->index(0, 1).data().toString(), QStringLiteral("01.01.2024"));
        QCOMPARE(tree->index(0, 2).data().toString(), QStringLiteral("31.12.2024"));
        QCOMPARE(tree->rowCount(contract), 2);
        QCOMPARE(tree->index(0, 0, contract).data().toString(), QStringLiteral("PROT"));
        QCOMPARE(tree->index(0, 3, contract).data().toString(), QStringLiteral("Proteesimine"));
        QCOMPARE(tree->index(0, 5, contract).data().toString(), QStringLiteral("1.0005 / 120.25"));
        // The tree has four levels: contract, addition, place and service. Both additions must
        // have their own details beneath them; details hung under one row only would fail for the
        // other.
        for (int addition = 0; addition < 2; ++addition) {
            const QModelIndex row = tree->index(addition, 0, contract);
            QCOMPARE(tree->rowCount(row), 1);
            const QModelIndex detail = tree->index(0, 0, row);
            QCOMPARE(detail.data().toString(), QStringLiteral("10"));
            QCOMPARE(tree->index(0, 1, row).data().toString(), QStringLiteral("Tallinna kabinet"));
            QCOMPARE(tree->index(0, 4, row).data().toString(), QStringLiteral("8 / 2000"));
            QCOMPARE(tree->rowCount(detail), 1);
            QCOMPARE(tree->index(0, 2, detail).data().toString(), QStringLiteral("E320"));
        }
        // The label began as "x", so the window has set it: contracts are not counted as bill
        // rows.
        QCOMPARE(s.label("HKPackageRowsDefault"), QStringLiteral("0"));
    }

    // Summary invoices by number in the order of their first bills, their totals and the
    // footer; an empty reply leaves the headers with "0" and "0.00".
    void summaryTree()
    {
        FundSetup s;
        QTreeView *view = s.summaryTree();
        // The kind texts of the cached RTA codes; "ZZ" has none.
        QSqlQuery rta;
        // A small RTA table in the default database connection, made here unless it already
        // exists. The row gives kind "1" a text; a kind without a row is shown by its code, as
        // "ZZ" below.
        QVERIFY(rta.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RTA (desc1 TEXT, desc2 TEXT, desc3 TEXT, desc4 TEXT)")));
        QVERIFY(rta.exec(QStringLiteral("INSERT INTO RTA VALUES ('packagetype', '1', 'Ravi koondarve', 'ALL')")));
        BillAdminDialog::setQueryChoice([](QDialog *, QVariantMap *data) {
            *data = {{QStringLiteral("kaNumber"), QStringLiteral("KA-7")}};
            return true;
        });
        s.window->on_btnHKOrderDefault_clicked();
        // The footer counts bills, not summary invoices: three lie under KA-7, and the fourth is
        // KA-9's. The total is 20.00 + 100.00 = 120.00.
        QTRY_COMPARE(s.label("HKPackageRowsDefault"), QStringLiteral("4"));
        QCOMPARE(s.label("HKPackageTotalDefault"), QStringLiteral("120.00"));
        auto *tree = qobject_cast<QStandardItemModel *>(view->model());
        QVERIFY(tree);
        QCOMPARE(tree->columnCount(), 9);
        QCOMPARE(tree->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Koondarve info"));
        QCOMPARE(tree->rowCount(), 2);
        QCOMPARE(tree->index(0, 1).data().toString(), QStringLiteral("KA-7"));
        QCOMPARE(tree->index(0, 0).data().toString(), QStringLiteral("Ravi koondarve"));
        QCOMPARE(tree->index(0, 2).data().toString(), QStringLiteral("01.02.2024"));
        QCOMPARE(tree->index(0, 8).data().toString(), QStringLiteral("20.00"));
        QCOMPARE(tree->index(1, 1).data().toString(), QStringLiteral("KA-9"));
        QCOMPARE(tree->index(1, 0).data().toString(), QStringLiteral("ZZ"));
        QCOMPARE(tree->index(1, 8).data().toString(), QStringLiteral("100.00"));
        const QModelIndex first = tree->index(0, 0);
        QCOMPARE(tree->rowCount(first), 3);
        QCOMPARE(tree->index(0, 5, first).data().toString(), QStringLiteral("H101"));
        QCOMPARE(tree->index(0, 7, first).data().toString(), QStringLiteral("05.01.2024"));
        QCOMPARE(tree->index(0, 8, first).data().toString(), QStringLiteral("12.50"));
        QCOMPARE(tree->index(2, 8, first).data().toString(), QStringLiteral("0.00"));
        // The fields of the dialog reach the query exactly as chosen, with nothing added.
        QCOMPARE(s.queriesOf(QStringLiteral("rta_koondarve")).first().parameter(QStringLiteral("data")).toMap(),
                 (QVariantMap{{QStringLiteral("kaNumber"), QStringLiteral("KA-7")}}));

        // The list prints as a landscape table with its total, as PDF and as CSV.
        Print print;
        QTemporaryDir folder;
        QStringList saved;
        ModalDialogs::Handlers handlers;
        // The file name follows the filter of the save dialog, so the test gets the format that
        // the button really offered.
        handlers.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &filter) {
            saved << folder.filePath(filter.contains(QLatin1String("csv"), Qt::CaseInsensitive) ? QStringLiteral("list.csv")
                                                                                                : QStringLiteral("list.pdf"));
            return saved.last();
        };
        ModalDialogs::install(handlers);
        s.window->on_btnHKOrderDefaultPDF_clicked();
        QCOMPARE(saved.size(), 1);
        const PdfReader pdf = PdfReader::fromFile(saved.first());
        QVERIFY(pdf.pageCount() >= 1);
        // Landscape is checked by the size of the page itself: wider than it is high.
        QVERIFY(pdf.pageSize(0).width() > pdf.pageSize(0).height());
        const QString printed = pdf.text(0);
        QVERIFY2(printed.contains(QStringLiteral("TK koondarved")) && printed.contains(QStringLiteral("KA-9"))
                     && printed.contains(QStringLiteral("H103")) && printed.contains(QStringLiteral("120.00")),
                 qPrintable(printed));
        s.window->on_btnHKOrderDefaultCSV_clicked();
        QCOMPARE(saved.size(), 2);
        QFile csv(saved.last());
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString rows = QString::fromUtf8(csv.readAll());
        QVERIFY2(rows.contains(QStringLiteral("KA-7")) && rows.contains(QStringLiteral("H101")), qPrintable(rows));

        // A second query drops the first list at once, also when it then fails.
        QPointer<QAbstractItemModel> old = view->model();
        s.link.server->run([](DevServer &server, Store &) {
            // Replaces the handler for XteeType, so each such query fails from here on. Nothing
            // after this in the test may count on a good answer.
            server.setHandler(Data::XteeType, [&server](ServerSession *session, const Data::Request &request) {
                Data::Response failed = answerTo(request, Data::StatusFailed);
                failed.setData(QStringLiteral("X-tee ei vasta"));
                server.answer(session, failed);
            });
        });
        s.window->on_btnHKOrderDefault_clicked();
        QTRY_VERIFY(old.isNull());
        // The server's own text is added below the general failure message. The footer then goes
        // back to "0" and "0.00", and no model is left in the view.
        QTRY_COMPARE(s.boxTexts(), QStringList{QStringLiteral("Päring ebaõnnestus!\n\nX-tee ei vasta")});
        QCOMPARE(s.label("HKPackageRowsDefault"), QStringLiteral("0"));
        QCOMPARE(s.label("HKPackageTotalDefault"), QStringLiteral("0.00"));
        QVERIFY(!view->model());
    }

    // A prosthetics draft becomes a package of status 4 with its id and the number of complete
    // base documents; benefit bills fill the tree by summary number, cancelled ones not summed.
    void fundSummaryBills()
    {
        FundSetup s;
        // The code set here is expected as the draft's hkCode.
        s.setFirm("Bills/HKPack", QByteArray("TK77"));
        BillAdminDialog::setQueryChoice([](QDialog *dialog, QVariantMap *data) {
            // Only the prosthetics dialog is confirmed. Another dialog behind this button would be
            // refused, and no draft would appear.
            if (!qobject_cast<HKProteesOrder *>(dialog))
                return false;
            *data = {{QStringLiteral("dateType"), QStringLiteral("prh_ek")}, {QStringLiteral("orderType"), QStringLiteral("PRH")},
                     {QStringLiteral("dateFrom"), QStringLiteral("2023-12-01")}, {QStringLiteral("dateTo"), QStringLiteral("2023-12-31")}};
            return true;
        });
        // Needed because the result comes in a box with a list. Declared after the setup, it
        // removes its handler while the setup is still alive.
        RefusalCloser closer;
        s.window->on_btnHKOrder_clicked();
        QTRY_COMPARE(s.packages().size(), 1);
        const Data::HKPackage draft = s.packages().first();
        QCOMPARE(draft.status().status(), 4);
        QCOMPARE(draft.hkCode(), QByteArray("TK77"));
        QCOMPARE(draft.total(), 350.75);
        QCOMPARE(draft.dateTo(), QDate(2023, 12, 31));
        QCOMPARE(draft.parameters().value(QStringLiteral("id")), QStringLiteral("M-501"));
        QCOMPARE(draft.parameters().value(QStringLiteral("cnt")), QStringLiteral("2"));
        QCOMPARE(draft.parameters().value(QStringLiteral("clinic")), QStringLiteral("2"));
        QCOMPARE(closer.texts, QStringList{QStringLiteral("Arvete summa: 350.75\nKoondarve id: M-501")});
        const Data::Request sent = s.link.server->requests(Data::XteeType).last();
        QCOMPARE(sent.parameter(QStringLiteral("action")).toInt(), 9);
        QCOMPARE(sent.parameter(QStringLiteral("clinic2")).toByteArray(), QByteArray("90001234"));
        QCOMPARE(sent.parameter(QStringLiteral("dateType")).toString(), QStringLiteral("prh_ek"));
        // The label shown during the wait must be gone once the answer is handled.
        QVERIFY(!s.window->findChild<QLabel *>(QStringLiteral("orderWait")));

        // This view and its labels come only now, so the draft above was made without them. The
        // benefit bills of the second query are shown in them.
        auto *view = new QTreeView(s.window.get());
        view->setObjectName(QStringLiteral("HKPackageView_5"));
        for (const char *name : {"HKPackageRows_5", "HKPackageTotal_5"}) {
            auto *label = new QLabel(s.window.get());
            label->setObjectName(QLatin1String(name));
        }
        BillAdminDialog::setQueryChoice([](QDialog *, QVariantMap *data) {
            *data = {{QStringLiteral("dateType"), QStringLiteral("prh_jk")}, {QStringLiteral("orderType"), QStringLiteral("ZH")},
                     {QStringLiteral("dateFrom"), QStringLiteral("2024-01-01")}, {QStringLiteral("dateTo"), QStringLiteral("2024-01-31")}};
            return true;
        });
        s.window->on_btnHKOrderRavi_clicked();
        // The four bills are the rows under the summary numbers, and the sum is 12.50 + 30.00 +
        // 0.00 = 42.50. The check follows the click directly, so the slot returns only when the
        // tree is filled.
        QCOMPARE(s.label("HKPackageRows_5"), QStringLiteral("4"));
        QCOMPARE(s.label("HKPackageTotal_5"), QStringLiteral("42.50"));
        const QAbstractItemModel *tree = view->model();
        QVERIFY(tree);
        QCOMPARE(tree->rowCount(), 3);
        QStringList tops;
        for (int row = 0; row < 3; ++row)
            tops << tree->index(row, 0).data().toString() + QLatin1Char(' ') + tree->index(row, 2).data().toString();
        QCOMPARE(tops, (QStringList{QStringLiteral("K-1 12.50"), QStringLiteral("K-2 30.00"), QStringLiteral("K-3 0.00")}));
        const QModelIndex second = tree->index(1, 0);
        QCOMPARE(tree->rowCount(second), 2);
        // A3 is cancelled and marked so. K-2 has two bills but a total of 30.00, the sum of the
        // other one alone.
        QCOMPARE(tree->index(0, 0, second).data().toString(), QStringLiteral("A3"));
        QCOMPARE(tree->index(0, 3, second).data().toString(), QStringLiteral("tühistatud"));
        QCOMPARE(tree->index(1, 1, second).data().toString(), QStringLiteral("03.01.2024"));
        QCOMPARE(tree->index(1, 2, second).data().toString(), QStringLiteral("30.00"));
        // Still the one draft from before: this query shows bills and makes no package.
        QCOMPARE(s.packages().size(), 1);

        // Data text beside the reply is an error, even with status 4.
        s.link.server->run([](DevServer &server, Store &) { FundExchange::of(server)->orderNote = QStringLiteral("märkus"); });
        s.window->on_btnHKOrderRavi_clicked();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Viga koondarve koostamisel:\n\nmärkus")});
    }

    // The signed route: only after an ID-card login; the card's refusals by status word.
    void signedSummaryBills_data()
    {
        QTest::addColumn<QByteArray>("statusWord");
        QTest::addColumn<QString>("text");
        // "9000" is the card's word for success, but no signature comes with it. Success therefore
        // has to be judged by the signature too, not by the word alone.
        QTest::newRow("9000 without signature") << QByteArray("9000") << QStringLiteral("Viga ID-kaardiga suhtlemisel!");
        QTest::newRow("6983") << QByteArray("6983") << QStringLiteral("PIN1 blokeeritud!");
        // In the 63Cx words the last digit is the number of tries left. 0 means the PIN is
        // blocked, the same as 6983, while 1 and 3 mean a wrong PIN that may still be entered
        // again.
        QTest::newRow("63C0") << QByteArray("63C0") << QStringLiteral("PIN1 blokeeritud!");
        QTest::newRow("63C1") << QByteArray("63C1") << QStringLiteral("Vale PIN kood!");
        QTest::newRow("63C3") << QByteArray("63C3") << QStringLiteral("Vale PIN kood!");
        // A word that says nothing about the PIN gets the general card error.
        QTest::newRow("6A80") << QByteArray("6A80") << QStringLiteral("Viga ID-kaardiga suhtlemisel!");
    }

    void signedSummaryBills()
    {
        QFETCH(QByteArray, statusWord);
        QFETCH(QString, text);
        FundSetup s;
        // Emptying this value turns the same button to the signed route. The login method is still
        // 1 here, so the first click has to stop before any request goes out.
        s.setFirm("Xtee/oid", QString());
        BillAdminDialog::setQueryChoice([](QDialog *, QVariantMap *data) {
            *data = {{QStringLiteral("orderType"), QStringLiteral("PRH")}};
            return true;
        });
        s.window->on_btnHKOrder_clicked();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Zuvelo programmi tuleb siseneda ID kaardiga!")});
        QVERIFY(s.link.server->requests(Data::MISPType).isEmpty());

        s.notifier.boxes.clear();
        // Read by the session at the next click, so no new login or window is needed.
        sessionMethod() = Data::IdCardAuthMethod;
        refusingCard().statusWord = statusWord;
        // The card is shared by the data rows; without the reset, the count from the row before
        // would be added to this one.
        refusingCard().signings = 0;
        s.window->on_btnHKOrder_clicked();
        QCOMPARE(refusingCard().signings, 1);
        QCOMPARE(s.boxTexts(), QStringList{text});
        // One request comes before the signing, and none of this type after the card has refused.
        // The draft is not made either.
        QCOMPARE(s.link.server->requests(Data::MISPType).size(), 1);
        QCOMPARE(s.link.server->requests(Data::MISPType).first().parameter(QStringLiteral("clinic")).toByteArray(), QByteArray("90001234"));
        QVERIFY(s.packages().isEmpty());
    }

    // The summary of a composed package prints with its bills loaded by "packId"; the
    // prosthetics bills are the Fund bills with a row exactly "5999".
    void packagePrints()
    {
        FundSetup s;
        Print print;
        QTemporaryDir folder;
        s.setFirm("print/HKPACK", 4);
        s.setFirm("print/HKBILL", 4);
        QStringList saved;
        ModalDialogs::Handlers handlers;
        handlers.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
            // The names count up with the jobs, job0.pdf and then job1.pdf, so a later print does
            // not write over an earlier one and the size of the list is the number of jobs.
            saved << folder.filePath(QStringLiteral("job%1.pdf").arg(saved.size()));
            return saved.last();
        };
        ModalDialogs::install(handlers);
        QStringList asked;
        // Captured by reference, so that the test can change the answer to No further down without
        // installing the handler again.
        QMessageBox::StandardButton answer = QMessageBox::Yes;
        Questions::setAsk([&](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            asked << text;
            return answer;
        });
        const Data::Bill first = s.storeBill(FundExchange::Accepted);
        Data::Bill prosthesis = s.storeBill(FundExchange::Accepted);
        Data::Bill lookalike = s.storeBill(FundExchange::Accepted);
        Data::Bill sales = s.storeBill(FundExchange::Accepted);
        s.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            // Three bills that each fail or pass on one point: the right code, a longer code that
            // begins with it, and the right code on a bill the patient pays.
            for (Data::Bill *bill : {&prosthesis, &lookalike, &sales}) {
                Data::BillRowList rows = bill->rows();
                Data::BillRow row = rows.first();
                row.setServiceCode(bill == &lookalike ? "59991" : "5999");
                // The row is added twice, so a count of rows would give 2 where the question must
                // speak of 1 bill.
                rows << row << row;
                bill->setRows(rows);
                if (bill == &sales)
                    bill->setPayor(Data::Bill::PatientPayor);
                book->put(*bill);
            }
        });
        const quint32 id = s.storePackage(0, {first.billId(), prosthesis.billId(), lookalike.billId(), sales.billId()}, {});
        s.window->printHKPack();
        QCOMPARE(saved.size(), 1);
        const QString summary = PdfReader::fromFile(saved.first()).text(0);
        QVERIFY2(summary.contains(QStringLiteral("koondarve nr KA-55")), qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("Kokku")));
        const Data::Request bills = s.link.server->requests(Data::BillListType).last();
        QCOMPARE(bills.parameter(QStringLiteral("packId")).toUInt(), id);
        QCOMPARE(bills.parameter(QStringLiteral("packageId")).toUInt(), id);

        s.window->on_printProthesisBills_clicked();
        QCOMPARE(asked, QStringList{QStringLiteral("Pakis on 1 proteesiarvet. Kas soovite need välja printida?")});
        QCOMPARE(saved.size(), 2);
        // One page for one bill, although it has two matching rows: the bill is printed once.
        QCOMPARE(PdfReader::fromFile(saved.last()).pageCount(), 1);
        const QString printed = PdfReader::fromFile(saved.last()).text(0);
        QVERIFY2(printed.contains(QString::fromUtf8(prosthesis.billNo())), qPrintable(printed));

        answer = QMessageBox::No;
        // After No the question has been asked but no further file is saved.
        s.window->on_printProthesisBills_2_clicked();
        QCOMPARE(saved.size(), 2);
        // The same bills without the true prosthetics one. What is left must not be counted, so
        // the user is told there are none and nothing is asked or printed.
        s.storePackage(0, {first.billId(), lookalike.billId(), sales.billId()}, {});
        s.window->on_printProthesisBills_clicked();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Pakis ei leidu ühtegi proteesiarvet")});
    }

    // Package changes need level bit 4 or 8: a doctor's cancel is refused by the server and
    // the window tells the server's reason.
    void packageChangesNeedTheRight()
    {
        FundSetup s(Data::User::DoctorLevel);
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            return QMessageBox::Yes;
        });
        const Data::Bill bill = s.storeBill(FundExchange::Accepted);
        s.markSent({bill});
        const quint32 id = s.storePackage(1, {bill.billId()}, {});
        s.window->on_btnCancelPack_clicked();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Server ei salvestanud muudatust: Puuduvad õigused")});
        QCOMPARE(s.package(id).status().status(), 1);
        // The refusal hits the first step, the bills' statuses. The bill stays at 7 and the
        // package at 1, so neither side is half changed.
        QCOMPARE(s.stored(bill.billId()).status().status(), 7);
        s.window->on_btnMarkComposed_clicked();
        // A refused push brings no answer to wait for here. The request sent after it is handled
        // later on the same connection, so when it returns, the push has been dealt with and the
        // status can be checked.
        Socket::instance()->wait(Data::Request(Data::BillListType, QString()), 5000);
        QCOMPARE(s.package(id).status().status(), 1);
    }

    // The next batch goes to the Fund while the bills of the one before are read and marked; its
    // answer waits until they are, and a refusal in it still ends the run there.
    void nextBatchWhileMarking()
    {
        FundSetup s;
        QList<Data::Bill> bills;
        // Bill 60 falls into the second batch, positions 50 to 99. The first batch is clean, and
        // the third, from 100 on, must never go out.
        for (int i = 0; i < 150; ++i)
            bills << s.storeBill(i == 60 ? FundExchange::Faulty : FundExchange::Accepted);
        s.listBills(bills);
        // Bill reads answered late: the second batch's answer is in long before the first is marked.
        s.link.server->run([](DevServer &server, Store &) { server.delay(Data::BillListType, 40); });
        RefusalCloser closer;
        s.window->on_btnHKPackRTA_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(s.frameHidden(), 20000);
        QCOMPARE(closer.texts, QStringList{QStringLiteral("Vigased arved:")});
        QVERIFY(closer.details.first().startsWith(QString::fromUtf8(bills.at(60).serialNo() + bills.at(60).billNo())));
        // Two requests, not three: the refusal in the second batch ends the run.
        QCOMPARE(s.fundQueries().size(), 2);
        // Positions 0 to 99 are marked except the faulty 60; the last 50 keep status 2. The
        // accepted bills of the batch with the refusal are thus not lost.
        for (int i = 0; i < bills.size(); ++i)
            QVERIFY2(s.stored(bills.at(i).billId()).status().status() == (i < 100 && i != 60 ? 7 : 2), qPrintable(QString::number(i)));

        QSet<quint32> first, second;
        for (int i = 0; i < 100; ++i)
            (i < 50 ? first : second).insert(bills.at(i).billId());
        // Positions in the server's request log, with -1 for not seen. The checks below also fail
        // on -1: with no read of the first batch the first check cannot hold, and with none of the
        // second batch the second cannot.
        int fundQueries = 0, secondSent = -1, firstLastRead = -1, secondFirstRead = -1;
        const QList<Data::Request> log = s.link.server->requests();
        for (int i = 0; i < log.size(); ++i) {
            const Data::Request &request = log.at(i);
            if (request.type() == Data::XteeType && request.parameter(QStringLiteral("list")).toString() == QLatin1String("rta_bill")) {
                if (++fundQueries == 2)
                    secondSent = i;
            } else if (request.type() == Data::BillListType && fundQueries > 0) {
                const quint32 id = request.parameter(QStringLiteral("billId")).toUInt();
                if (first.contains(id))
                    firstLastRead = i;
                else if (second.contains(id) && secondFirstRead < 0)
                    secondFirstRead = i;
            }
        }
        QVERIFY2(secondSent >= 0 && secondSent < firstLastRead, "the second batch goes out while the first is marked");
        QVERIFY2(firstLastRead < secondFirstRead, "the second batch's answer waits until the first is marked");
    }

    // A refusal in the first batch shows the Fund's errors (as text), ends the run and reloads
    // the lists; "Puudub" in a failed answer is a failure of the query.
    void refusals()
    {
        FundSetup s;
        QList<Data::Bill> bills;
        // 60 bills make batches of 50 and 10, with the faulty one at position 3 in the first. One
        // request is then enough to show that the second batch was held back.
        for (int i = 0; i < 60; ++i)
            bills << s.storeBill(i == 3 ? FundExchange::Faulty : FundExchange::Accepted);
        s.listBills(bills);
        RefusalCloser closer;
        s.window->on_btnHKPackRTA_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(s.frameHidden(), 20000);
        QCOMPARE(s.boxTexts(), QStringList());
        QCOMPARE(closer.texts, QStringList{QStringLiteral("Vigased arved:")});
        QCOMPARE(s.fundQueries().size(), 1);
        QCOMPARE(closer.texts, QStringList{QStringLiteral("Vigased arved:")});
        QCOMPARE(closer.details.size(), 1);
        // The tags must still be there as letters. If the box read the message as HTML, they would
        // be used as formatting and vanish from the plain text.
        QVERIFY2(closer.details.first().contains(QStringLiteral("E-121: Teenuse kood <b>puudub</b>")), qPrintable(closer.details.first()));
        QVERIFY(closer.details.first().startsWith(QString::fromUtf8(bills.at(3).serialNo() + bills.at(3).billNo())));
        QCOMPARE(s.stored(bills.at(3).billId()).status().status(), 2);
        // The three positions stand for three fates: 3 was refused and keeps 2, 0 was accepted in
        // the same batch and gets 7, and 55 was never sent and keeps 2.
        QCOMPARE(s.stored(bills.at(0).billId()).status().status(), 7);
        QCOMPARE(s.stored(bills.at(55).billId()).status().status(), 2);
        // The real run reloads the Fund's lists.
        QTRY_VERIFY(!s.link.server->requests(Data::BillListType).isEmpty()
                    && s.link.server->requests(Data::BillListType).last().parameter(QStringLiteral("byEndDate")).isValid());

        const Data::Bill missing = s.storeBill(FundExchange::Missing);
        s.listBills({missing});
        s.notifier.boxes.clear();
        s.window->on_btnHKPackRTA_clicked();
        // Waits for the box and not for the frame, because the message is what this case is about.
        // It comes through the notifier, not through the box with the list of faulty bills.
        QTRY_VERIFY_WITH_TIMEOUT(!s.notifier.boxes.isEmpty(), 10000);
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Päring ebaõnnestus!\n\nTeenuse vastus Puudub")});
        QVERIFY(s.frameHidden());
    }
};

} // namespace

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the test class with its Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(BillAdminFundTest)
#include "tst_billadminfund.moc"
