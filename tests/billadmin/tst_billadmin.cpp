// The bill administration window against the stand-in: the Fund's and the sales bills filtered
// on the server and counted per state, the period rule, the overtime term, the period choices and
// who sees which page.

#include "client/src/billadmin/billadmindialog.h"
#include "data/records/appoint.h"
#include "data/records/setting.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsadminview.h"
#include "client/src/bills/billpaymentmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/kit/loadingoverlay.h"
#include "data/core/money.h"
#include "data/records/billstatus.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "client/src/cache/createtables.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/reports/managerreports.h"
#include "data/records/cashdesk.h"
#include "devserver/billadmin.h"
#include "devserver/bills.h"
#include "devserver/cashdesk.h"
#include "devserver/codetables.h"
#include "devserver/companies.h"
#include "client/src/cache/companymodel.h"
#include "client/src/kit/lineeditsearch.h"
#include "devserver/fundpackages.h"
#include "client/src/kit/urlhandler.h"
#include "devserver/payments.h"
#include "devserver/patients.h"
#include "devserver/users.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QSqlQuery>
#include <QDateEdit>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

const QDateTime adminNow(QDate(2024, 3, 9), QTime(12, 0));

// Closes the next message boxes, keeping their texts; a question is answered with its default
// button, or with No when told so.
class BoxCloser : public QObject
{
public:
    QStringList texts;
    bool answerNo = false;

    BoxCloser()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            if (answerNo && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->accept();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

struct WindowSetup
{
    CacheDatabase cache;
    FakeCacheHost cacheHost;
    LinkFixture link;
    std::unique_ptr<Model> model;
    std::unique_ptr<BillAdminDialog> window;

    // keepUserRecord: the answer with the user's record waits until the test sends it on.
    explicit WindowSetup(qint32 level, const QString &viewOnly = QString(), const QVariantMap &values = {},
                         const QString &managedClinics = QString(), bool keepUserRecord = false)
    {
        {
            QMutexLocker lock(&link.host.mutex);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                link.host.serverValues.insert(it.key().toUtf8(), it.value());
        }
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        link.server->run([viewOnly, keepUserRecord](DevServer &server, Store &store) {
            server.setClock([] { return adminNow; });
            if (keepUserRecord)
                server.keepNextAnswer(Data::UserType);
            // First, so that the window's own answers below take over the types it shares.
            installCodeTables(server);
            installBills(server);
            installUsers(server);
            installPatients(server);
            installBillAdmin(server);
            installPayments(server);
            installCashDesk(server);
            installFundPackages(server);
            FundPackageBook::of(server)->seed(server.now().date());
            installCompanies(server);
            if (!viewOnly.isEmpty()) {
                QSqlQuery query(store.database());
                query.prepare(QStringLiteral("INSERT INTO userExtras (userId, key, value) VALUES (9, 'viewOnlyTkBills', ?)"));
                query.addBindValue(viewOnly);
                QVERIFY(query.exec());
            }
        });
        link.host.serverTime = adminNow;
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; }));
        if (!managedClinics.isEmpty()) {
            QMutexLocker lock(&link.host.mutex);
            link.host.currentUser.setParam(QStringLiteral("clinicManager"), managedClinics);
        }
        model = std::make_unique<Model>();
        // The code tables the selectors list, as the login's refresh stores them.
        CreateTables tables(&cacheHost);
        QVERIFY(tables.createDefaultTables(
            link.socket->send(Data::Request(Data::TableRequestType), 5000).waitForResult(6000, Data::Response())));
        // Four clinics and four doctors, the signed-in user among them.
        Data::ClinicList clinics;
        for (int id : {2, 3, 4, 5}) {
            Data::Clinic clinic;
            clinic.setId(quint32(id));
            clinic.setName(QStringLiteral("Kliinik %1").arg(id));
            clinics << clinic;
        }
        ClinicListModel::setClinics(QVariant::fromValue(clinics));
        model->doctorListModel();
        QSqlQuery query;
        for (int id : {2, 3, 4, 5}) {
            QVERIFY(query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId) "
                                              "VALUES (%1, 'Arst', 'Nr %1', 2)").arg(id == 4 ? 9 : id)));
        }
        // Two cash desks in clinic 2, none in clinic 3.
        Data::CashDeskList desks;
        for (int id : {1, 2}) {
            Data::CashDesk desk;
            desk.fromJson(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("Kassa %1").arg(id)},
                                      {QStringLiteral("clinic"), 2}});
            desks << desk;
        }
        CreateTables::createCashDeskTable(Data::Response(Data::CashDeskListType, QVariant::fromValue(desks)));
        window = std::make_unique<BillAdminDialog>();
    }

    void setClinic(quint32 id)
    {
        Data::Clinic clinic;
        clinic.setId(id);
        QMutexLocker lock(&link.host.mutex);
        link.host.currentClinic = clinic;
    }

    // A bill of `due` (500, open, with `paid` paid by transfer) and its credit note of `credit`
    // (501, "K1501"), stored; the note as the editor left it.
    Data::Bill putCredited(double due, double paid, double credit)
    {
        Data::Bill note;
        link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            Data::Bill parent = book->bill(10);
            parent.setBillId(500);
            parent.setStatus(Data::BillStatus(500, 2));
            parent.setBillPatientPaid(due);
            Data::BillPaymentList payments;
            if (paid > 0) {
                Data::BillPayment payment;
                payment.setPaymentId(book->takePaymentId());
                payment.setBillId(500);
                payment.setPaymentType(1);
                payment.setAmount(paid);
                payments << payment;
            }
            parent.setPayments(payments);
            book->put(parent);
            note = parent;
            note.setBillId(501);
            note.setBillPrefix("K");
            note.setBillNo("1501");
            note.setStatus(Data::BillStatus(501, 2));
            note.setBillPatientPaid(-credit);
            note.setPayments({});
            Data::StringMap link;
            link.insert(QStringLiteral("credit"), QStringLiteral("1"));
            link.insert(QStringLiteral("parentId"), QStringLiteral("500"));
            note.setParameters(link);
            book->put(note);
        });
        return note;
    }

    // Shows the window and its cash page once the user's record lets it.
    bool openCashPage()
    {
        window->show();
        if (!LinkFixture::waitFor([this] { return window->buttonMoney->isVisibleTo(window.get()); }))
            return false;
        window->buttonMoney->click();
        return window->tabWidget->currentWidget() == window->tabMoney;
    }

    // Waits for the answer of the next filter of a page.
    bool filtered(QAbstractButton *button, int type)
    {
        const int before = requestsOf(type);
        button->click();
        return LinkFixture::waitFor([&] { return requestsOf(type) > before && !window->loadingOverlay()->isVisible(); });
    }

    // The server's bills of one payor kind closed (or, unclosed, started) in the period "kõik"
    // gives, counted by status.
    QHash<int, int> serverCounts(bool fund)
    {
        QHash<int, int> counts;
        const QDate from = adminNow.date().addDays(-732);
        link.server->run([&](DevServer &server, Store &) {
            for (const Data::Bill &bill : BillBook::of(server)->bills()) {
                const QDate day = bill.billClosed().isValid() ? bill.billClosed() : bill.billStarted();
                if ((bill.payor() == Data::Bill::HealthInsuranceFundPayor) == fund && day >= from)
                    ++counts[bill.status().status()];
            }
        });
        return counts;
    }

    int requestsOf(int type) { return link.server->requests(type).size(); }
};

class BillAdminTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        qRegisterMetaType<Data::Bill>();
        qRegisterMetaType<Data::Bill::Payors>();
    }

    // Each signal of an entry the lists' table says the window hears is joined by the hearings'
    // table; one joined to nothing is named by the start-up check with no window made, and a window
    // made from the whole table hears every such entry of each of its lists.
    void heardEntriesAreConnected_data()
    {
        QTest::addColumn<int>("entry"); // whose connection of `signal` is taken out; 0 for none
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("every entry heard") << 0 << QByteArray() << QStringList();
        QTest::newRow("a credit note's hand-off")
            << int(BillsAdminView::CreditNote) << QByteArray("editBill") << QStringList{"CreditNote.editBill"};
        QTest::newRow("a merge's second hand-off")
            << int(BillsAdminView::MergeWith) << QByteArray("mergeBill") << QStringList{"MergeWith.mergeBill"};
        QTest::newRow("the payments of a bill")
            << int(BillsAdminView::ShowPayments) << QByteArray("showBillPayments") << QStringList{"ShowPayments.showBillPayments"};
        QTest::newRow("a payment with options")
            << int(BillsAdminView::PaidWithOptions) << QByteArray("changeToPaid2") << QStringList{"PaidWithOptions.changeToPaid2"};
    }

    void heardEntriesAreConnected()
    {
        QFETCH(int, entry);
        QFETCH(QByteArray, signal);
        QFETCH(QStringList, named);
        const auto kept = BillAdminDialog::hearings();
        if (entry != 0) {
            auto &joined = BillAdminDialog::hearings()[BillsAdminView::Entry(entry)];
            const auto before = joined.size();
            joined.erase(std::remove_if(joined.begin(), joined.end(),
                                        [&signal](const BillAdminDialog::Connection &c) { return c.signal.name() == signal; }),
                         joined.end());
            QCOMPARE(joined.size(), before - 1);
        }
        QCOMPARE(BillAdminDialog::unheardEntries().names(), named);
        BillAdminDialog::hearings() = kept;
        QCOMPARE(BillAdminDialog::unheardEntries().names(), QStringList());
        // The window's one loop connects what the table holds.
        WindowSetup s(Data::User::ManagerLevel);
        for (const BillAdminDialog::BillList &list : BillAdminDialog::billLists()) {
            auto *view = s.window->findChild<BillsAdminView *>(QLatin1String(list.name));
            QVERIFY(view);
            for (BillsAdminView::Entry heard : list.heard)
                QVERIFY2(view->isHeard(heard), list.name);
        }
    }

    // The window can be minimised and maximised, and wears its colours: the light green window,
    // the white tool bar with its gray border, and the checked page button.
    void windowLook()
    {
        WindowSetup setup(4);
        BillAdminDialog *window = setup.window.get();
        QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The last button shows once the user's record is read; until the bar is laid out with it,
        // its place is a new widget's, over the first (checked) button.
        QTRY_VERIFY(window->userRecordRead());
        QVERIFY(window->buttonRep->isVisible());
        window->toolBar->layout()->activate();
        const QImage shot = window->grab().toImage();
        // A spot of the bar beyond its last button, the bar's top edge above it, and the window
        // just below the bar.
        const QPoint spot = window->toolBar->mapTo(
            window, QPoint(window->buttonRep->geometry().right() + 20, window->toolBar->height() / 2));
        QCOMPARE(QColor(shot.pixel(spot)), QColor(Qt::white));
        // The style sheet's "gray" is #808080.
        QCOMPARE(QColor(shot.pixel(spot.x(), window->toolBar->mapTo(window, QPoint(0, 0)).y())), QColor(128, 128, 128));
        const QPoint below = window->toolBar->mapTo(window, QPoint(spot.x(), window->toolBar->height() + 2));
        QCOMPARE(QColor(shot.pixel(below)), QColor(231, 239, 207));
    }

    // The reports page needs no more width than the window's other pages: in a window wide enough
    // for those, its filter button shows whole, with no scrolling sideways.
    void reportsPageAsWideAsTheOthers()
    {
        WindowSetup setup(4);
        BillAdminDialog *window = setup.window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->userRecordRead());
        window->resize(2000, 600);
        QTRY_COMPARE(window->width(), 2000);
        const QStringList others{QStringLiteral("tabHK"), QStringLiteral("tabHKPacks"), QStringLiteral("tabCash"),
                                 QStringLiteral("tabMoney")};
        int widest = 0;
        for (int page = 0; page < others.size(); ++page) {
            window->tabChanged(page);
            window->findChild<QWidget *>(others.at(page))->layout()->activate();
            widest = qMax(widest, window->findChild<QWidget *>(others.at(page))->minimumSizeHint().width());
        }
        auto *fundPage = window->findChild<QWidget *>(QStringLiteral("tabHK"));
        window->tabChanged(0);
        window->layout()->activate();
        // What the window takes around a page.
        const int around = window->width() - fundPage->width();
        window->tabChanged(4);
        auto *reports = window->findChild<QWidget *>(QStringLiteral("tabRep"));
        auto *filter = window->findChild<QAbstractButton *>(QStringLiteral("filterButton_R"));
        QVERIFY(filter);
        // The page's form joins the shown window at the next turn of the event loop.
        QTRY_VERIFY(filter->isVisible());
        reports->layout()->activate();
        QVERIFY2(reports->minimumSizeHint().width() <= widest,
                 qPrintable(QStringLiteral("%1 > %2").arg(reports->minimumSizeHint().width()).arg(widest)));
        window->resize(widest + around, 600);
        QTRY_COMPARE(window->width(), widest + around);
        window->layout()->activate();
        QCoreApplication::processEvents();
        const QString cut = LayoutCheck::cutOff(filter);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void periodChoices_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("last 4 months on 31 July")
            << int(BillAdminDialog::Last4Months) << QDate(2024, 7, 31) << 2 << QDate(2024, 3, 1) << QDate(2024, 6, 30);
        QTest::newRow("last month on 31 March")
            << int(BillAdminDialog::LastMonth) << QDate(2023, 3, 31) << 2 << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("all with limit 2")
            << int(BillAdminDialog::All) << QDate(2024, 3, 9) << 2 << QDate(2024, 3, 9).addDays(-732) << QDate(2024, 3, 9);
        QTest::newRow("yesterday over new year")
            << int(BillAdminDialog::Yesterday) << QDate(2024, 1, 1) << 2 << QDate(2023, 12, 31) << QDate(2023, 12, 31);
        QTest::newRow("from last month in January")
            << int(BillAdminDialog::FromLastMonth) << QDate(2024, 1, 15) << 2 << QDate(2023, 12, 1) << QDate(2024, 1, 15);
    }

    void periodChoices()
    {
        QFETCH(int, period);
        QFETCH(QDate, today);
        QFETCH(int, limit);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto dates = BillAdminDialog::periodDates(BillAdminDialog::Period(period), today, limit);
        QCOMPARE(dates.first, from);
        QCOMPARE(dates.second, to);
    }

    void packageTotal()
    {
        QStandardItemModel packages(0, 11);
        const auto add = [&packages](double total, const QString &currency, int credit) {
            QList<QStandardItem *> row;
            for (int column = 0; column < 11; ++column)
                row << new QStandardItem;
            row[6]->setData(total, Qt::EditRole);
            row[8]->setData(currency, Qt::EditRole);
            row[9]->setData(credit, Qt::EditRole);
            packages.appendRow(row);
        };
        QCOMPARE(BillAdminDialog::packageListTotal(&packages), 0.0);
        add(100, QStringLiteral("EUR"), 0);
        add(156.466, QStringLiteral("eek"), 0);
        add(50, QStringLiteral("EUR"), 1);
        QCOMPARE(BillAdminDialog::packageListTotal(&packages), 60.0);
    }

    // A list's tab title carries its count; chosen, it shows bold and larger and still fits its
    // tab, and the tabs keep their places whichever is chosen.
    void chosenTitlesFitWithTheirCounts_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("period");
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<QByteArray>("tabs");
        QTest::newRow("Fund bills") << QByteArray("buttonHK") << QByteArray("dateAll") << QByteArray("filterButton")
                                    << QByteArray("hkTabWidget");
        QTest::newRow("Fund packages") << QByteArray("buttonHKPacks") << QByteArray("dateAll_3")
                                       << QByteArray("filterButton_3") << QByteArray("hkPacketsTabWidget");
        QTest::newRow("sales bills") << QByteArray("buttonCash") << QByteArray("dateAll_2")
                                     << QByteArray("filterButton_2") << QByteArray("cashTabWidget");
    }
    void chosenTitlesFitWithTheirCounts()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, period);
        QFETCH(QByteArray, filter);
        QFETCH(QByteArray, tabs);
        const LayoutCheck::DesktopFont font;
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.resize(1500, 900);
        window.show();
        auto *button = window.findChild<QAbstractButton *>(QLatin1String(page));
        QTRY_VERIFY(button->isVisibleTo(&window));
        button->click();
        window.findChild<QAbstractButton *>(QLatin1String(period))->click();
        window.findChild<QAbstractButton *>(QLatin1String(filter))->click();
        auto *bar = window.findChild<QTabWidget *>(QLatin1String(tabs));
        QTRY_VERIFY(bar->tabText(0).endsWith(QLatin1Char(')')));
        const QString cut = LayoutCheck::cutChosenTitles(bar, 10.5);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    // The Fund page asks the server for the period and counts every state's list from the rows.
    void fundBillsCountedPerState()
    {
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.show();
        QVERIFY(window.buttonHK->isVisibleTo(&window));
        QCOMPARE(window.tabWidget->currentIndex(), 0);
        window.dateAll->setChecked(true);
        const int logs = setup.requestsOf(Data::LogDataClientActionType);
        window.filterButton->click();
        const QHash<int, int> counts = setup.serverCounts(true);
        QVERIFY(counts.value(7) > 0);
        QTRY_COMPARE(window.labelRows3->text(), QString::number(counts.value(7)));
        QCOMPARE(window.hkTabWidget->tabText(2), QStringLiteral("Edastatud (%1)").arg(counts.value(7)));
        QCOMPARE(window.labelRows->text(), QString::number(counts.value(1)));
        QCOMPARE(window.billsView->model()->rowCount(), counts.value(1));
        QVERIFY(window.labelTotal3->text().contains(QLatin1Char('.')));
        QVERIFY(!window.loadingOverlay()->isVisible());

        const QList<Data::Request> sent = setup.link.server->requests(Data::BillListType);
        QVERIFY(!sent.isEmpty());
        const Data::Request &request = sent.last();
        QCOMPARE(request.parameter(QStringLiteral("payor")).toInt(), 0);
        QVERIFY(request.parameter(QStringLiteral("HKPackDate")).toBool());
        // The "all" rows of the selectors are not sent.
        QVERIFY(!request.parameter(QStringLiteral("clinic")).isValid());
        QVERIFY(!request.parameter(QStringLiteral("billNo")).isValid());
        QTRY_COMPARE(setup.requestsOf(Data::LogDataClientActionType), logs + 1);

        // One action-log entry per print click of a Fund list, none for its PDF or a sales list.
        const int printed = setup.requestsOf(Data::LogDataClientActionType);
        window.printHK3->click();
        window.saveHKPDF3->click();
        window.printCash2->click();
        window.printHK3->click();
        QTRY_COMPARE(setup.requestsOf(Data::LogDataClientActionType), printed + 2);
        const QByteArray content = setup.link.server->requests(Data::LogDataClientActionType).last().parameter(QStringLiteral("data")).value<Data::LogDataRow>().content();
        QVERIFY(content.contains("Tervisekassa edastatud"));
        QVERIFY(!window.loadingOverlay()->isVisible());

        // A bill opened from a list and closed unchanged asks for no list again.
        Data::Bill listed;
        setup.link.server->run([&listed](DevServer &server, Store &) { listed = BillBook::of(server)->bill(6); });
        const Data::Appoint visit = BillAdminDialog::billAppointment(listed);
        QCOMPARE(visit.appDate(), listed.rows().first().visitDate());
        QCOMPARE(quint32(visit.appPat().id()), quint32(listed.patientId()));
        QCOMPARE(BillAdminDialog::billAppointment(Data::Bill()).appId(), Data::Appoint().appId());
        const int lists = setup.requestsOf(Data::BillListType);
        QStringList opened;
        // The editor looks as wherever else it opens: the list window's sheet does not reach it.
        QStringList styled;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&opened, &styled] {
            auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (editor && editor->isVisible() && editor->inherits("BillDialog")) {
                opened << editor->windowTitle();
                // A window under a sheet of its own or of a window below it draws through a
                // style-sheet style; the editor sets none of its own.
                if (!editor->styleSheet().isEmpty() || editor->style() != QApplication::style())
                    styled << editor->style()->metaObject()->className();
                if (QWidget *date = editor->findChild<QDateEdit *>()) {
                    if (date->style() != QApplication::style())
                        styled << date->objectName();
                }
                editor->reject();
            }
        });
        closer.start();
        emit window.billsView6->showBill(listed);
        closer.stop();
        QCOMPARE(opened.size(), 1);
        QVERIFY2(styled.isEmpty(), qPrintable(styled.join(QLatin1Char(' '))));
        QCOMPARE(setup.requestsOf(Data::BillListType), lists);
    }

    // The list of every closed bill shows a deleted one as deleted, and counts it among its rows,
    // but in no total: the Fund's page and the sales page alike.
    void deletedBillInNoTotal_data()
    {
        QTest::addColumn<bool>("fund");
        QTest::newRow("Fund bills") << true;
        QTest::newRow("sales bills") << false;
    }
    void deletedBillInNoTotal()
    {
        QFETCH(bool, fund);
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.show();
        if (!fund) {
            QVERIFY(LinkFixture::waitFor([&] { return window.buttonCash->isVisibleTo(&window); }));
            window.buttonCash->click();
        }
        (fund ? window.dateAll : window.dateAll_2)->setChecked(true);
        QVERIFY(setup.filtered(fund ? window.filterButton : window.filterButton_2, Data::BillListType));
        const QAbstractItemModel *all = (fund ? window.billsView6 : window.billsCashView_5)->model();
        int deleted = 0;
        qint64 cents = 0;
        for (int row = 0; row < all->rowCount(); ++row) {
            if (all->index(row, BillsAdminModel::Status).data(Qt::EditRole).toInt() == Data::BillDeleted) {
                ++deleted;
                continue;
            }
            cents += Money::toCents(all->index(row, fund ? BillsAdminModel::Sum : BillsAdminModel::PatientSum)
                                        .data(Qt::EditRole).toDouble());
        }
        // The demo set holds a deleted bill of each payor.
        QCOMPARE(deleted, 1);
        QCOMPARE((fund ? window.labelRows6 : window.labelCashRows_5)->text(), QString::number(all->rowCount()));
        QCOMPARE((fund ? window.labelTotal6 : window.labelCashTotal_5)->text(), Money::text(cents));
    }

    // Filtering twice with the overtime box keeps one overtime term; unticking restores the list.
    void overtimeTermOnce()
    {
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.show();
        window.dateAll->setChecked(true);
        const QString own = window.billsView2->adminModel()->filter();
        window.chk_overWork->setChecked(true);
        for (int round = 0; round < 2; ++round) {
            const int answers = setup.requestsOf(Data::BillListType);
            window.filterButton->click();
            QTRY_VERIFY(setup.requestsOf(Data::BillListType) > answers && !window.loadingOverlay()->isVisible());
        }
        QCOMPARE(window.billsView2->adminModel()->filter().count(QStringLiteral("overWork = 'X'")), 1);
        // No demo bill is overtime work.
        QCOMPARE(window.labelRows2->text(), QStringLiteral("0"));
        QCOMPARE(window.labelTotal2->text(), QStringLiteral("0.00"));
        window.chk_overWork->setChecked(false);
        window.filterButton->click();
        QTRY_COMPARE(window.billsView2->adminModel()->filter(), own);
        QTRY_COMPARE(window.labelRows2->text(), QString::number(setup.serverCounts(true).value(2)));
    }

    // Every selector starts on its "all" row and the lists hold every bill; a visit type, a
    // profile, a pay type or a contract speciality narrows them to the bills made under it.
    void selectorsNarrowTheList_data()
    {
        QTest::addColumn<bool>("fund");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("key");
        QTest::newRow("Fund, all") << true << QString() << QString();
        QTest::newRow("Fund, visit type") << true << QStringLiteral("profileSelect") << QStringLiteral("2");
        QTest::newRow("Fund, profile") << true << QStringLiteral("specialitySelect") << QStringLiteral("A36");
        QTest::newRow("Fund, contract speciality") << true << QStringLiteral("RTAspecialitySelect") << QStringLiteral("71700003");
        QTest::newRow("sales, all") << false << QString() << QString();
        QTest::newRow("sales, visit type") << false << QStringLiteral("profileSelect_2") << QStringLiteral("2");
        QTest::newRow("sales, profile") << false << QStringLiteral("specialitySelect_2") << QStringLiteral("A36");
        QTest::newRow("sales, pay type") << false << QStringLiteral("payTypeSelect") << QStringLiteral("3");
    }

    void selectorsNarrowTheList()
    {
        QFETCH(bool, fund);
        QFETCH(QString, selector);
        QFETCH(QString, key);
        WindowSetup setup(4);
        // Two confirmed bills of each payor: one made under the keys the rows choose, one not.
        QList<quint32> chosenIds, otherIds;
        setup.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            quint32 id = 0;
            for (const Data::Bill &bill : book->bills())
                id = qMax(id, bill.billId());
            for (int payor : {0, 1}) {
                for (bool chosen : {true, false}) {
                    Data::Bill bill(++id);
                    bill.setPayor(Data::Bill::Payors(payor));
                    bill.setStatus(Data::BillStatus(id, 2));
                    bill.setBillNo(QByteArray::number(5000 + id));
                    bill.setBillStarted(adminNow.date().addDays(-2));
                    bill.setBillClosed(adminNow.date().addDays(-1));
                    bill.setBillSum(10);
                    bill.setAppType(chosen ? "2" : "3");
                    bill.setAppProfile(chosen ? "A36" : "A66");
                    bill.setPaymentType(chosen ? 3 : 2);
                    Data::StringMap contract;
                    contract.insert(QStringLiteral("RTASpecialityInput"),
                                    chosen ? QStringLiteral("71700003") : QStringLiteral("71800101"));
                    bill.setParameters(contract);
                    book->put(bill);
                    if ((payor == 0) == fund)
                        (chosen ? chosenIds : otherIds) << id;
                }
            }
        });
        BillAdminDialog &window = *setup.window;
        window.show();
        if (!fund) {
            QVERIFY(LinkFixture::waitFor([&] { return window.buttonCash->isVisibleTo(&window); }));
            window.buttonCash->click();
        }
        const QStringList selectors = fund ? QStringList{"profileSelect", "specialitySelect", "RTAspecialitySelect"}
                                           : QStringList{"profileSelect_2", "specialitySelect_2", "payTypeSelect"};
        for (const QString &name : selectors) {
            auto *combo = window.findChild<QComboBox *>(name);
            QVERIFY(combo);
            // The code list under the "all" row, read from the refreshed code tables.
            QVERIFY2(combo->count() > 2, qPrintable(name));
            QCOMPARE(combo->currentIndex(), 0);
            QVERIFY(combo->currentText().isEmpty());
        }
        // The contract speciality lists the Fund contract's codes with their names.
        if (fund)
            QVERIFY(window.RTAspecialitySelect->findText(QStringLiteral("71700003 - Laste ortodontia")) > 0);
        if (!selector.isEmpty()) {
            auto *combo = window.findChild<QComboBox *>(selector);
            int row = -1;
            for (int i = 1; i < combo->count() && row < 0; ++i) {
                if (combo->model()->index(i, 0).data().toString() == key)
                    row = i;
            }
            QVERIFY2(row > 0, qPrintable(key));
            combo->setCurrentIndex(row);
        }
        (fund ? window.dateAll : window.dateAll_2)->setChecked(true);
        QVERIFY(setup.filtered(fund ? window.filterButton : window.filterButton_2, Data::BillListType));
        BillsAdminView *all = fund ? window.billsView6 : window.billsCashView_5;
        QList<quint32> listed;
        for (int row = 0; row < all->model()->rowCount(); ++row)
            listed << all->model()->index(row, BillsAdminModel::Id).data().toUInt();
        for (quint32 id : chosenIds)
            QVERIFY2(listed.contains(id), qPrintable(QString::number(id)));
        if (selector.isEmpty()) {
            for (quint32 id : otherIds)
                QVERIFY(listed.contains(id));
            // The demo bills of the period too.
            QVERIFY(listed.size() > chosenIds.size() + otherIds.size());
        } else {
            std::sort(listed.begin(), listed.end());
            QCOMPARE(listed, chosenIds);
        }
    }

    // 367 days a year of the limit pass; one more is refused unless a bill number narrows it.
    void periodRule()
    {
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.show();
        BoxCloser closer;
        const QDate today = adminNow.date();
        window.dateTo->setDate(today);
        window.dateFrom->setDate(today.addDays(-367 * 2 - 1));
        const int before = setup.requestsOf(Data::BillListType);
        const int logs = setup.requestsOf(Data::LogDataClientActionType);
        window.filterButton->click();
        QCOMPARE(closer.texts.size(), 1);
        QCOMPARE(closer.texts.first(),
                 QStringLiteral("Kui patsient või arve number ei ole valitud, siis kuupäevade vahemik ei saa olla pikem kui 2 aasta(t)!"));
        QVERIFY(!window.loadingOverlay()->isVisible());

        window.billNo->setText(QStringLiteral("TK1"));
        window.filterButton->click();
        QTRY_COMPARE(setup.requestsOf(Data::BillListType), before + 1);
        QTRY_VERIFY(!window.loadingOverlay()->isVisible());
        window.billNo->clear();
        window.dateFrom->setDate(today.addDays(-367 * 2));
        window.filterButton->click();
        QTRY_COMPARE(setup.requestsOf(Data::BillListType), before + 2);
        QTRY_VERIFY(!window.loadingOverlay()->isVisible());
        QCOMPARE(closer.texts.size(), 1);
        QTRY_COMPARE(setup.requestsOf(Data::LogDataClientActionType), logs + 2);

        // A chosen patient lifts the rule and narrows the list to the patient's bills.
        Data::Patient known;
        setup.link.server->run([&known](DevServer &server, Store &) { known = BillBook::of(server)->bills().first().patient(); });
        const quint32 patient = quint32(known.id());
        known.setFetchType(Data::Patient::FetchType(2));
        setup.model->patientListModel()->remember(known);
        window.patientSelect->selectPatient(patient);
        QCOMPARE(quint32(window.patientSelect->patient().id()), patient);
        window.dateFrom->setDate(today.addDays(-367 * 5));
        window.filterButton->click();
        QTRY_COMPARE(setup.requestsOf(Data::BillListType), before + 3);
        QCOMPARE(closer.texts.size(), 1);
        QCOMPARE(setup.link.server->requests(Data::BillListType).last().parameter(QStringLiteral("id")).toUInt(), patient);
        // The log names the list filtered, the patient only in what the filter asked.
        QTRY_COMPARE(setup.requestsOf(Data::LogDataClientActionType), logs + 3);
        const Data::LogDataRow logged =
            setup.link.server->requests(Data::LogDataClientActionType).last().parameter(QStringLiteral("data")).value<Data::LogDataRow>();
        QCOMPARE(logged.loggedPatientId(), 0u);
        QCOMPARE(logged.dataClass(), QStringLiteral("Arved (Tervisekassa)"));
        QCOMPARE(QJsonDocument::fromJson(logged.content()).object().value(QStringLiteral("id")).toVariant().toUInt(), patient);
        QTRY_VERIFY(!window.loadingOverlay()->isVisible());
        for (int row = 0; row < window.billsView6->model()->rowCount(); ++row)
            QCOMPARE(window.billsView6->model()->index(row, BillsAdminModel::PatientCode).data().toString(),
                     QString::fromLatin1(known.patientCode()));
        QVERIFY(window.billsView6->model()->rowCount() > 0);
    }

    // "Märgi makstuks valikutega" proposes what the patient still owes, VAT included and after the
    // bill discount (the list's column 16), not the rows' net sum (column 11).
    void markPaidProposal_data()
    {
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("billSum");
        QTest::addColumn<QString>("amount");
        QTest::newRow("VAT, part paid") << 29.40 << 35.87 << 20.00 << "35.87" << "15.87";
        QTest::newRow("VAT, nothing paid") << 19.60 << 23.91 << 0.0 << "23.91" << "23.91";
        QTest::newRow("no VAT") << 100.0 << 100.0 << 30.0 << "100.00" << "70.00";
        QTest::newRow("bill discount") << 80.0 << 72.0 << 0.0 << "72.00" << "72.00";
    }
    void markPaidProposal()
    {
        QFETCH(double, net);
        QFETCH(double, asked);
        QFETCH(double, paid);
        // The payment's kinds are read from the code tables, as in the window.
        CacheDatabase cache;
        QStandardItemModel list(1, BillsAdminModel::Currency + 1);
        list.setData(list.index(0, BillsAdminModel::Id), 41u);
        list.setData(list.index(0, BillsAdminModel::Sum), net);
        list.setData(list.index(0, BillsAdminModel::PatientSum), asked);
        list.setData(list.index(0, BillsAdminModel::Paid), paid);
        list.setData(list.index(0, BillsAdminModel::Currency), QStringLiteral("EUR"));
        const Data::BillPayment payment = BillAdminDialog::paymentForRow(&list, 0, QDate(2026, 12, 28));
        QCOMPARE(payment.billId(), 41u);
        QTEST(payment.parameter(QStringLiteral("billSum")), "billSum");
        QTEST(Money::text(Money::toCents(payment.amount())), "amount");
    }

    // The sales page appears with the user's record and lists its bills with the counters.
    void salesBillsWithCounters()
    {
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.show();
        QTRY_VERIFY(window.buttonCash->isVisibleTo(&window));
        window.buttonCash->click();
        QCOMPARE(window.tabWidget->currentWidget(), window.tabCash);
        window.dateAll_2->setChecked(true);
        // The open bill is of clinic 3, a clinic the local list does not name.
        quint32 openBill = 0;
        setup.link.server->run([&openBill](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            for (Data::Bill bill : book->bills()) {
                if (bill.payor() != Data::Bill::HealthInsuranceFundPayor && bill.status().status() == Data::BillApproved) {
                    Data::Clinic clinic;
                    clinic.setId(3);
                    bill.setClinic(clinic);
                    book->put(bill);
                    openBill = bill.billId();
                    break;
                }
            }
        });
        window.filterButton_2->click();
        const QHash<int, int> counts = setup.serverCounts(false);
        QVERIFY(counts.value(2) > 0);
        QTRY_COMPARE(window.labelCashRows_2->text(), QString::number(counts.value(2)));
        QCOMPARE(window.cashTabWidget->tabText(1), QStringLiteral("Maksmata (%1)").arg(counts.value(2)));
        QCOMPARE(window.labelCashRows_4->text(), QString::number(counts.value(5)));
        QCOMPARE(window.billsCashView_4->model()->rowCount(), counts.value(5));
        const Data::Request request = setup.link.server->requests(Data::BillListType).last();
        QCOMPARE(request.parameter(QStringLiteral("payor")).toInt(), 1);

        // Paying the rest of the open bill: the bill's clinic id, not the listed clinic name.
        const Data::BillPayment payment = BillAdminDialog::paymentForRow(window.billsCashView_2->model(), 0, adminNow.date());
        QCOMPARE(payment.billId(), openBill);
        QCOMPARE(int(payment.clinicId()), 3);
        QCOMPARE(payment.paymentType(), 1);
        QCOMPARE(payment.date(), adminNow.date());
        QCOMPARE(QString::number(payment.amount(), 'f', 2), window.labelCashUnpaid_2->text());
        QCOMPARE(payment.parameters().value(QStringLiteral("billSum")), QStringLiteral("100.00"));
        QCOMPARE(BillAdminDialog::paymentForRow(window.billsCashView_2->model(), 5, adminNow.date()).billId(), 0u);
        // The sales filter sends its keys as held, the empty bill number too.
        QVERIFY(request.parameter(QStringLiteral("billNo")).isValid());
        // The sales doctor's personal code stands at position 6, the patient's at 9.
        QCOMPARE(window.billsCashView_2->header()->visualIndex(27), 6);
        QCOMPARE(window.billsCashView_2->header()->visualIndex(26), 9);
    }

    // Closing keeps the page first, then shows the Fund's page, then keeps the selectors and tabs.
    void stateOnClose()
    {
        WindowSetup setup(4);
        {
            QMutexLocker lock(&setup.link.host.mutex);
            setup.link.host.serverValues.insert("BillAdminDialog/clinicSelect", 7);
            setup.link.host.serverValues.insert("BillAdminDialog/doctorSelect", 7);
        }
        BillAdminDialog &window = *setup.window;
        window.show();
        // Fewer clinics and doctors than 8: the saved row 7 is gone.
        QCOMPARE(window.clinicSelect->count(), 5);
        QCOMPARE(window.doctorSelect->count(), 5);
        QCOMPARE(window.clinicSelect->currentIndex(), 0);
        QCOMPARE(window.doctorSelect->currentIndex(), -1);
        QTRY_VERIFY(window.buttonCash->isVisibleTo(&window));
        window.buttonCash->click();
        window.cashTabWidget->setCurrentIndex(1);
        QSignalSpy saved(setup.link.socket.get(), &Socket::valueChanged);
        window.close();
        QCOMPARE(window.tabWidget->currentIndex(), 0);
        QStringList keys;
        for (const QList<QVariant> &change : saved)
            keys << QString::fromUtf8(change.at(0).toByteArray()).mid(int(strlen("BillAdminDialog/")));
        QCOMPARE(keys, (QStringList{"tabWidget", "clinicSelect_4", "doctorSelect_4", "doctorSelect_44", "payTypeSelect_4", "hkTabWidget", "clinicSelect", "doctorSelect", "profileSelect",
                                    "specialitySelect", "RTAspecialitySelect", "cashTabWidget", "clinicSelect_2",
                                    "doctorSelect_2", "payTypeSelect", "profileSelect_2", "specialitySelect_2"}));
        QCOMPARE(saved.first().at(2).toInt(), 2);
        QCOMPARE(saved.at(11).at(2).toInt(), 1);
    }

    void balanceTexts_data()
    {
        QTest::addColumn<QVariant>("rows");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing found") << QVariant() << QVariant() << QStringLiteral("00.00");
        QTest::newRow("one row") << QVariant(1) << QVariant(QStringLiteral("1234.50")) << QStringLiteral("1234.5 EUR");
        QTest::newRow("whole euros") << QVariant(1) << QVariant(2500) << QStringLiteral("2500 EUR");
        QTest::newRow("past six digits") << QVariant(1) << QVariant(1234567.8) << QStringLiteral("1234567.8 EUR");
        QTest::newRow("cents past six digits") << QVariant(1) << QVariant(98765432.01) << QStringLiteral("98765432.01 EUR");
        QTest::newRow("no amount") << QVariant(1) << QVariant() << QStringLiteral("0 EUR");
        QTest::newRow("two clinics") << QVariant(2) << QVariant(10) << QStringLiteral("andmed puuduvad");
    }

    void balanceTexts()
    {
        QFETCH(QVariant, rows);
        QFETCH(QVariant, amount);
        QFETCH(QString, text);
        QMap<QByteArray, QVariant> values;
        if (rows.isValid())
            values.insert("foundNumRows", rows);
        if (amount.isValid())
            values.insert("balanceAmount", amount);
        Data::QuickList balance;
        balance.setValues(values);
        QCOMPARE(BillAdminDialog::balanceText(balance), text);
    }

    void creditPrepayments_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("earlier");
        QTest::addColumn<double>("credit");
        QTest::addColumn<double>("prepayment");
        QTest::newRow("fully paid") << 100.0 << 100.0 << 0.0 << 30.0 << 30.0;
        QTest::newRow("rest smaller than the credit") << 100.0 << 80.0 << 0.0 << 30.0 << 10.0;
        QTest::newRow("90 on 60 paid") << 100.0 << 60.0 << 0.0 << 90.0 << 50.0;
        QTest::newRow("nothing paid") << 100.0 << 0.0 << 0.0 << 30.0 << 0.0;
        QTest::newRow("credit equal to the rest") << 100.0 << 70.0 << 0.0 << 30.0 << 0.0;
        QTest::newRow("second credit of a paid bill") << 100.0 << 100.0 << 30.0 << 20.0 << 20.0;
        QTest::newRow("second credit reaching the paid part") << 100.0 << 60.0 << 30.0 << 20.0 << 10.0;
    }

    // What the patient paid beyond the bill less its credits comes back once, never twice.
    void creditPrepayments()
    {
        QFETCH(double, due);
        QFETCH(double, paid);
        QFETCH(double, earlier);
        QFETCH(double, credit);
        QFETCH(double, prepayment);
        QCOMPARE(BillAdminDialog::creditPrepayment(due, paid, earlier, credit), prepayment);
    }

    // A list the server fails to give keeps what the page showed and says so, on each of the
    // window's four lists.
    void failedListKeepsTheRows_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("Fund bills") << 0;
        QTest::newRow("sales bills") << 1;
        QTest::newRow("payments") << 2;
        QTest::newRow("packages") << 3;
    }

    void failedListKeepsTheRows()
    {
        QFETCH(int, page);
        WindowSetup setup(4, QString(), {{QStringLiteral("Bills/cashBox"), true}});
        BillAdminDialog &window = *setup.window;
        window.show();
        QAbstractButton *filter = nullptr;
        QLabel *rows = nullptr;
        int type = Data::BillListType;
        switch (page) {
        case 0:
            window.dateAll->setChecked(true);
            filter = window.filterButton;
            rows = window.labelRows3;
            break;
        case 1:
            window.buttonCash->click();
            window.dateAll_2->setChecked(true);
            filter = window.filterButton_2;
            rows = window.labelCashRows_4;
            break;
        case 2:
            QVERIFY(setup.openCashPage());
            window.dateAll_4->setChecked(true);
            window.clinicSelect_4->setCurrentIndex(0);
            window.entryType->setCurrentIndex(2);
            filter = window.filterButton_4;
            rows = window.labelCashRows_6;
            type = Data::BillPaymentListType;
            break;
        default:
            window.buttonHKPacks->click();
            window.dateAll_3->setChecked(true);
            filter = window.filterButton_3;
            rows = window.HKPackageRows_2;
            type = Data::HKPackageListType;
            break;
        }
        QVERIFY(setup.filtered(filter, type));
        QTRY_VERIFY(rows->text().toInt() > 0);
        const QString shown = rows->text();
        setup.link.server->run([type](DevServer &server, Store &) {
            server.setHandler(type, [&server](ServerSession *session, const Data::Request &request) {
                server.answer(session, answerTo(request, Data::StatusFailed));
            });
        });
        RecordingNotifier notifier;
        QVERIFY(setup.filtered(filter, type));
        QTRY_COMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().kind, Notifier::Warning);
        QCOMPARE(notifier.boxes.first().title, QStringLiteral("Filtreerimine"));
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Nimekirja laadimine ebaõnnestus."));
        QCOMPARE(rows->text(), shown);
        QVERIFY(!window.loadingOverlay()->isVisible());
    }

    // The cash page lists what the server finds for its filters, with the entry kinds, the
    // desk of a clinic with several and the running balance of the chosen clinic.
    void cashPageListsPayments()
    {
        WindowSetup setup(4, QString(), {{QStringLiteral("Bills/cashBox"), true}, {QStringLiteral("Pay/desk"), 2}});
        setup.setClinic(2);
        setup.link.server->run([](DevServer &server, Store &) {
            Data::BillPayment order;
            order.setPaymentType(0);
            order.setBillType(4);
            order.setClinicId(2);
            order.setDate(adminNow.date());
            order.setAmount(1234.5);
            Data::StringMap fields;
            fields.insert(QStringLiteral("direction"), QStringLiteral("0"));
            fields.insert(QStringLiteral("desk"), QStringLiteral("2"));
            order.setParameters(fields);
            BillBook *book = BillBook::of(server);
            order.setPaymentId(book->takePaymentId());
            book->putOrder(order);
        });
        BillAdminDialog &window = *setup.window;
        QVERIFY(setup.openCashPage());
        QVERIFY(!window.groupBoxSularaha->isHidden());
        const QList<QPair<QString, QVariant>> entries{{QString(), QVariant()},
                                                      {QStringLiteral("Maksed"), 0},
                                                      {QStringLiteral("Kõik kassaorderid"), 4},
                                                      {QStringLiteral("Sissetulekuorderid"), 5},
                                                      {QStringLiteral("Väljaminekuorderid"), 6}};
        QCOMPARE(window.entryType->count(), entries.size());
        for (int row = 0; row < entries.size(); ++row) {
            QCOMPARE(window.entryType->itemText(row), entries.at(row).first);
            QCOMPARE(window.entryType->itemData(row), entries.at(row).second);
        }
        // Two desks: the box shows, the user's own desk chosen; one bank row: no bank box.
        QVERIFY(window.deskBox->isVisibleTo(&window));
        QCOMPARE(window.deskCombo->count(), 3);
        QCOMPARE(window.deskCombo->currentText(), QStringLiteral("Kassa 2"));
        QVERIFY(!window.bankBox->isVisibleTo(&window));

        window.dateAll_4->setChecked(true);
        window.clinicSelect_4->setCurrentIndex(1);
        window.entryType->setCurrentIndex(3);
        const int logs = setup.requestsOf(Data::LogDataClientActionType);
        QVERIFY(setup.filtered(window.filterButton_4, Data::BillPaymentListType));
        const Data::Request request = setup.link.server->requests(Data::BillPaymentListType).last();
        QCOMPARE(request.parameter(QStringLiteral("entryType")).toInt(), 5);
        QCOMPARE(request.parameter(QStringLiteral("desk")).toUInt(), 2u);
        QCOMPARE(request.parameter(QStringLiteral("doctorLocked")).toString(), QStringLiteral("0"));
        QCOMPARE(request.parameter(QStringLiteral("clinic")).toInt(), 2);
        QVERIFY(request.parameters().contains(QStringLiteral("billNo")));
        QVERIFY(!request.parameters().contains(QStringLiteral("bankiban")));
        QVERIFY(request.parameter(QStringLiteral("function")).toString().isEmpty());
        QTRY_COMPARE(setup.requestsOf(Data::LogDataClientActionType), logs + 1);
        QCOMPARE(setup.link.server->requests(Data::LogDataClientActionType).last().parameter(QStringLiteral("data"))
                     .value<Data::LogDataRow>().dataClass(),
                 QStringLiteral("Arved (Kassa)"));
        // With the demo's income order of the centre, which names no desk.
        QCOMPARE(window.labelCashRows_6->text(), QStringLiteral("2"));
        QCOMPARE(window.labelCashTotal_6->text(), QStringLiteral("1284.50"));
        QCOMPARE(window.paymentsView->model()->rowCount(), 2);
        // 1234.50 and the demo's 50.00 in, 25.00 out.
        QCOMPARE(window.lineEditSalvestaHetkeseis->text(), QStringLiteral("1259.5 EUR"));

        // Every clinic: the demo's orders (50.00 in, 25.00 out) and the other, all the centre's:
        // one box.
        window.clinicSelect_4->setCurrentIndex(0);
        window.deskCombo->setCurrentIndex(0);
        window.entryType->setCurrentIndex(2);
        QVERIFY(setup.filtered(window.filterButton_4, Data::BillPaymentListType));
        QVERIFY(!setup.link.server->requests(Data::BillPaymentListType).last().parameters().contains(QStringLiteral("desk")));
        QCOMPARE(window.labelCashRows_6->text(), QStringLiteral("3"));
        QCOMPARE(window.labelCashTotal_6->text(), QStringLiteral("1259.50"));
        QCOMPARE(window.lineEditSalvestaHetkeseis->text(), QStringLiteral("1259.5 EUR"));
        window.entryType->setCurrentIndex(4);
        QVERIFY(setup.filtered(window.filterButton_4, Data::BillPaymentListType));
        QCOMPARE(window.labelCashRows_6->text(), QStringLiteral("1"));
        QCOMPARE(window.labelCashTotal_6->text(), QStringLiteral("-25.00"));
    }

    // A clinic without desks hides the desk box for good; a doctor-only user's filter says so.
    void cashDeskChoice()
    {
        WindowSetup setup(2, QString(), {{QStringLiteral("Pay/desk"), 7}});
        setup.setClinic(3);
        BillAdminDialog &window = *setup.window;
        QVERIFY(setup.openCashPage());
        QVERIFY(!window.deskBox->isVisibleTo(&window));
        QVERIFY(!window.doctorSelect_44->isEnabled());
        setup.setClinic(2);
        window.buttonHK->click();
        window.buttonMoney->click();
        QCOMPARE(window.deskCombo->property("currentClinic").toInt(), 2);
        QCOMPARE(window.deskCombo->count(), 3);
        // The user's desk is another clinic's: the first row stays.
        QCOMPARE(window.deskCombo->currentIndex(), 0);
        QVERIFY(!window.deskBox->isVisibleTo(&window));
        window.dateToday_4->setChecked(true);
        QVERIFY(setup.filtered(window.filterButton_4, Data::BillPaymentListType));
        const Data::Request request = setup.link.server->requests(Data::BillPaymentListType).last();
        QCOMPARE(request.parameter(QStringLiteral("doctorLocked")).toString(), QStringLiteral("1"));
        QVERIFY(!request.parameters().contains(QStringLiteral("desk")));
    }

    // Saving the balance asks first, stores the amount the server gave and says how it went.
    void savingTheBalance()
    {
        WindowSetup setup(4, QString(), {{QStringLiteral("Bills/cashBox"), true}});
        setup.link.server->run([](DevServer &server, Store &) {
            Data::BillPayment order;
            order.setPaymentType(0);
            order.setBillType(4);
            order.setClinicId(2);
            order.setDate(adminNow.date());
            order.setAmount(80.25);
            BillBook *book = BillBook::of(server);
            order.setPaymentId(book->takePaymentId());
            book->putOrder(order);
        });
        BillAdminDialog &window = *setup.window;
        QVERIFY(setup.openCashPage());
        const auto saved = [&setup] {
            QList<CashDeskBook::SavedBalance> balances;
            setup.link.server->run([&balances](DevServer &server, Store &) { balances = CashDeskBook::of(server)->savedBalances(); });
            return balances;
        };
        {
            // The "all" row names no clinic to keep the balance of.
            BoxCloser closer;
            window.clinicSelect_4->setCurrentIndex(0);
            window.pushButtonSalvestaHetkeseis->click();
            QCOMPARE(closer.texts, QStringList{QStringLiteral("Kliinik peab olema valitud.")});
            QCOMPARE(setup.requestsOf(Data::CurrentBalanceCashType), 0);
        }
        window.clinicSelect_4->setCurrentIndex(1);
        {
            BoxCloser closer;
            closer.answerNo = true;
            window.pushButtonSalvestaHetkeseis->click();
            // 80.25 and the demo's 50.00 in, 25.00 out.
            QCOMPARE(closer.texts, QStringList{QStringLiteral("Jooksev sularaha saldo on 105.25 EUR. Kas soovid kassaseisu salvestada?")});
            QCOMPARE(setup.requestsOf(Data::CurrentBalanceCashType), 0);
        }
        QCOMPARE(window.lineEditSalvestaHetkeseis->text(), QStringLiteral("105.25 EUR"));
        {
            BoxCloser closer;
            window.pushButtonSalvestaHetkeseis->click();
            QCOMPARE(closer.texts.size(), 2);
            QCOMPARE(closer.texts.at(1), QStringLiteral("Jooksva saldo salvestamine õnnestus"));
        }
        QCOMPARE(saved().size(), 1);
        QCOMPARE(saved().first().clinicId, 2u);
        QCOMPARE(saved().first().balance, 105.25);
        QCOMPARE(saved().first().userId, 9u);
        // A link that is down: the error text, nothing stored.
        setup.link.server->run([](DevServer &server, Store &) {
            server.setHandler(Data::CurrentBalanceCashType, [&server](ServerSession *session, const Data::Request &request) {
                server.answer(session, refusal(request, QStringLiteral("Ei")));
            });
        });
        {
            BoxCloser closer;
            window.pushButtonSalvestaHetkeseis->click();
            QCOMPARE(closer.texts.size(), 2);
            QCOMPARE(closer.texts.at(1), QStringLiteral("VIGA! Jooksva saldo salvestamine ebaõnnestus"));
        }
        QCOMPARE(saved().size(), 1);
    }

    // The user's desk lists what was taken at it and the money that came by the bank, which
    // passed no desk; another desk's card payment is not listed. The running balance holds only
    // the cash that went through the box (the cash kind, its rounding, cash paid out): bank
    // transfers, card payments, a bank prepayment and the use of a prepayment stay out of it.
    void theBalanceCountsOnlyCash()
    {
        WindowSetup setup(4, QString(), {{QStringLiteral("Bills/cashBox"), true}, {QStringLiteral("Pay/desk"), 2}});
        setup.setClinic(2);
        setup.link.server->run([](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            const auto record = [book](int kind, int recordKind, double amount) {
                Data::BillPayment payment;
                payment.setPaymentId(book->takePaymentId());
                payment.setPaymentType(kind);
                payment.setBillType(recordKind);
                payment.setClinicId(2);
                payment.setPatientId(1);
                payment.setDate(adminNow.date());
                payment.setAmount(amount);
                return payment;
            };
            Data::Bill bill = book->bill(10);
            bill.setBillId(600);
            Data::BillPaymentList payments;
            for (const auto &paid : QList<QPair<int, double>>{{0, 20.00}, {99, 0.02}, {1, 70.00}, {2, 15.00}, {3, 5.00}}) {
                Data::BillPayment payment = record(paid.first, 0, paid.second);
                payment.setBillId(600);
                if (paid.first == 1)
                    payment.setParameter(QStringLiteral("bankiban"), QStringLiteral("EE382200221020145685"));
                else
                    payment.setParameter(QStringLiteral("desk"), paid.first == 2 ? QStringLiteral("3") : QStringLiteral("2"));
                payments << payment;
            }
            bill.setPayments(payments);
            book->put(bill);
            Data::BillPayment prepaid = record(1, 4, 40.00);
            prepaid.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
            book->putOrder(prepaid);
            Data::BillPayment out = record(0, 4, 3.00);
            out.setParameter(QStringLiteral("direction"), QStringLiteral("1"));
            out.setParameter(QStringLiteral("desk"), QStringLiteral("2"));
            book->putOrder(out);
        });
        BillAdminDialog &window = *setup.window;
        QVERIFY(setup.openCashPage());
        window.clinicSelect_4->setCurrentIndex(1);
        window.dateToday_4->setChecked(true);
        QCOMPARE(window.deskCombo->currentText(), QStringLiteral("Kassa 2"));
        QVERIFY(setup.filtered(window.filterButton_4, Data::BillPaymentListType));
        QCOMPARE(setup.link.server->requests(Data::BillPaymentListType).last().parameter(QStringLiteral("desk")).toUInt(), 2u);
        // And the demo's own 10.00 of today that came by the bank on the centre's bill 15, and its
        // cash orders of the centre, 50.00 in and 25.00 out, which name no desk.
        QCOMPARE(window.paymentsView->model()->rowCount(), 9);
        // Cash 20.00 and its rounding, the bank's 70.00, 40.00 and 10.00, the prepayment's 5.00,
        // 3.00 out and the demo's 50.00 in, 25.00 out.
        QCOMPARE(window.labelCashTotal_6->text(), QStringLiteral("162.02"));
        QCOMPARE(window.lineEditSalvestaHetkeseis->text(), QStringLiteral("42.02 EUR"));
    }

    // The running balance of all clinics, as a receptionist and a manager of the centre take cash
    // in, pay it out, take a bill's payment in cash and credit a paid bill (a pair of orders that
    // moves the credit to the patient's prepayment): one box, the centre's, whose figure follows
    // each, beginning with the demo's own orders (50.00 in, 25.00 out).
    void theBalanceIsOneBoxAfterEveryCashOrder_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::newRow("receptionist") << qint32(Data::User::ReceptionLevel);
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel);
    }
    void theBalanceIsOneBoxAfterEveryCashOrder()
    {
        QFETCH(qint32, level);
        WindowSetup setup(level, QString(), {{QStringLiteral("Bills/cashBox"), true}});
        setup.setClinic(2);
        BillAdminDialog &window = *setup.window;
        BoxCloser told;
        QVERIFY(setup.openCashPage());
        window.clinicSelect_4->setCurrentIndex(0);
        const auto balance = [&] {
            return setup.filtered(window.filterButton_4, Data::BillPaymentListType) ? window.lineEditSalvestaHetkeseis->text()
                                                                                    : QStringLiteral("no answer");
        };
        QCOMPARE(balance(), QStringLiteral("25 EUR"));
        const auto stored = [&setup](quint32 id) {
            Data::Bill bill;
            setup.link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
            return bill;
        };
        // Each as the user enters it in the cash-order window, for the patient of bill 11.
        const Data::Patient patient = stored(11).patient();
        const auto enter = [&](Data::BillPayment payment, const QString &amount) {
            PaymentDialog dialog(payment, &window);
            dialog.setPatient(patient);
            auto *typed = dialog.findChild<QLineEdit *>(QStringLiteral("paymentAmount"));
            typed->clear();
            QTest::keyClicks(typed, amount);
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("paymentSave")), Qt::LeftButton);
            if (dialog.result() != QDialog::Accepted)
                qWarning() << "not saved:" << told.texts;
            return dialog.result() == QDialog::Accepted;
        };
        QVERIFY(enter(window.cashEntry(QStringLiteral("0")), QStringLiteral("10.00")));
        QCOMPARE(balance(), QStringLiteral("35 EUR"));
        QVERIFY(enter(window.cashEntry(QStringLiteral("1")), QStringLiteral("4.00")));
        QCOMPARE(balance(), QStringLiteral("31 EUR"));
        // A bill of the centre paid in cash.
        Data::BillPayment paid;
        paid.setBillId(11);
        paid.setBillType(0);
        paid.setPaymentType(0);
        paid.setPatientId(quint32(patient.id()));
        paid.setClinicId(2);
        paid.setDate(adminNow.date());
        QVERIFY(enter(paid, QStringLiteral("20.00")));
        QTRY_COMPARE(stored(11).payments().size(), 1);
        QCOMPARE(balance(), QStringLiteral("51 EUR"));
        // A credit of 30.00 on a bill paid in full: out on the note, in as the prepayment.
        const Data::Bill note = setup.putCredited(100.0, 100.0, 30.0);
        QVERIFY(window.followUpEditedBill(note, 0, note));
        int pair = 0;
        setup.link.server->run([&pair](DevServer &server, Store &) {
            for (const Data::BillPayment &order : BillBook::of(server)->orders())
                pair += order.parameter(QStringLiteral("reason")).startsWith(QLatin1String("Kreeditarve")) ? 1 : 0;
            for (const Data::BillPayment &payment : BillBook::of(server)->bill(501).payments())
                pair += payment.billType() == 4 ? 1 : 0;
        });
        QCOMPARE(pair, 2);
        QCOMPARE(balance(), QStringLiteral("51 EUR"));
    }

    // A sales bill's payments: the cash page shows them at once, filtered by the bill number.
    void billPaymentsOnTheCashPage()
    {
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.show();
        QTRY_VERIFY(window.buttonMoney->isVisibleTo(&window));
        const int before = setup.requestsOf(Data::BillPaymentListType);
        emit window.billsCashView_4->showBillPayments(QStringLiteral("AR1013"));
        QCOMPARE(window.tabWidget->currentWidget(), window.tabMoney);
        QCOMPARE(window.billNo_3->text(), QStringLiteral("AR1013"));
        QTRY_COMPARE(setup.requestsOf(Data::BillPaymentListType), before + 1);
        QTRY_VERIFY(!window.loadingOverlay()->isVisible());
        QCOMPARE(setup.link.server->requests(Data::BillPaymentListType).last().parameter(QStringLiteral("billNo")).toString(),
                 QStringLiteral("AR1013"));
        QCOMPARE(window.labelCashRows_6->text(), QStringLiteral("1"));
        QCOMPARE(window.paymentsView->model()->index(0, BillPaymentModel::Amount).data().toString(), QStringLiteral("100.00"));
        // The reports page is the manager's reports.
        window.buttonRep->click();
        QCOMPARE(window.tabWidget->currentWidget(), window.tabRep);
        QVERIFY(window.tabRep->findChild<ManagerReports *>());
    }

    // The local bills and payments tables are shared: the list another window asked for last
    // (the pay window's one patient) is not a page's list until that page's own filter answers.
    void pagesListOnlyTheirOwnAnswer_data()
    {
        QTest::addColumn<bool>("cashPage");
        QTest::newRow("sales bills") << false;
        QTest::newRow("cash page") << true;
    }

    void pagesListOnlyTheirOwnAnswer()
    {
        QFETCH(bool, cashPage);
        WindowSetup setup(4);
        Data::StringMap counters;
        if (cashPage) {
            Data::BillPayment theirs;
            theirs.setPaymentId(9001);
            theirs.setBillNo("KL1");
            theirs.setAmount(50.0);
            CreateTables::createBillsPaymentList(answer(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{theirs})), counters);
        } else {
            Data::Bill theirs;
            theirs.setBillId(9001);
            theirs.setBillNo("1");
            theirs.setPayor(Data::Bill::PatientPayor);
            theirs.setStatus(Data::BillStatus(9001, Data::BillPaid));
            theirs.setBillSum(76.30);
            CreateTables::createBillsList(answer(Data::BillListType, QVariant::fromValue(Data::BillList{theirs})), counters, true);
        }
        QCOMPARE(counters.value(QStringLiteral("rows"), QStringLiteral("1")), QStringLiteral("1"));

        BillAdminDialog &window = *setup.window;
        QAbstractItemModel *list = nullptr;
        QLabel *rows = nullptr;
        QAbstractButton *filter = nullptr;
        if (cashPage) {
            QVERIFY(setup.openCashPage());
            list = window.paymentsView->model();
            rows = window.labelCashRows_6;
            filter = window.filterButton_4;
            window.billNo_3->setText(QStringLiteral("AR1013"));
        } else {
            window.show();
            QTRY_VERIFY(window.buttonCash->isVisibleTo(&window));
            window.buttonCash->click();
            list = window.billsCashView_5->model();
            rows = window.labelCashRows_5;
            filter = window.filterButton_2;
            window.dateAll_2->setChecked(true);
        }
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(rows->text(), QStringLiteral("0"));
        QVERIFY(setup.filtered(filter, cashPage ? Data::BillPaymentListType : Data::BillListType));
        QVERIFY(rows->text().toInt() > 0);
        QCOMPARE(list->rowCount(), rows->text().toInt());
    }

    // A merge writes the merged bill off; a credit is recorded on the credited bill, which becomes
    // paid, and what was paid beyond the rest comes back as a prepayment pair.
    void mergeAndCreditFollowUp_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("credit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("prepayment");
        QTest::addColumn<quint32>("clinic");
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("creditText");
        QTest::newRow("paid in full") << 100.0 << 30.0 << 5 << QStringLiteral("30.00") << 3u << 100.0 << QStringLiteral("30.00");
        QTest::newRow("paid 80, a clinic of two desks")
            << 80.0 << 30.0 << 5 << QStringLiteral("10.00") << 2u << 100.0 << QStringLiteral("30.00");
        QTest::newRow("paid 60, credit 90") << 60.0 << 90.0 << 5 << QStringLiteral("50.00") << 3u << 100.0 << QStringLiteral("90.00");
        QTest::newRow("nothing paid") << 0.0 << 30.0 << 2 << QString() << 3u << 100.0 << QStringLiteral("30.00");
        // Past six digits the credited amount keeps its cents and its size.
        QTest::newRow("a large credit") << 0.0 << 12345.67 << 2 << QString() << 3u << 123456.78 << QStringLiteral("12345.67");
        QTest::newRow("a credit past a million")
            << 0.0 << 1234567.89 << 2 << QString() << 3u << 2000000.0 << QStringLiteral("1234567.89");
    }

    // A credit note or a merge whose editor was left without saving books nothing: the credited
    // bill keeps its figures, no cash orders are made and the merged bill is not written off.
    void unstoredCreditNoteFollowsNothing()
    {
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.show();
        Data::Bill parent;
        setup.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            parent = book->bill(10);
            parent.setBillId(500);
            parent.setStatus(Data::BillStatus(500, 5));
            parent.setBillPatientPaid(100.0);
            Data::BillPayment payment;
            payment.setPaymentId(book->takePaymentId());
            payment.setBillId(500);
            payment.setPaymentType(0);
            payment.setAmount(100.0);
            parent.setPayments({payment});
            book->put(parent);
        });
        Data::Bill note = parent;
        note.setBillId(0);
        note.setBillPatientPaid(-100.0);
        note.setPayments({});
        note.setAction(Data::BillNewAction);
        Data::StringMap link;
        link.insert(QStringLiteral("credit"), QStringLiteral("1"));
        link.insert(QStringLiteral("parentId"), QStringLiteral("500"));
        note.setParameters(link);
        const int pushes = setup.link.server->pushedRecords(Data::BillPaymentListType).size();
        const int bills = setup.link.server->pushedRecords(Data::BillType).size();
        const auto changesAsked = [&setup] {
            return setup.link.server->requests(Data::BillType).size() + setup.link.server->requests(Data::BillStatusType).size();
        };
        const int asked = changesAsked();
        BoxCloser closer;
        const bool followed = window.followUpEditedBill(note, 17, note);
        Data::Bill credited, merged;
        setup.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            credited = book->bill(500);
            merged = book->bill(17);
        });
        QVERIFY(credited.parameter(QStringLiteral("creditId")).isEmpty());
        QVERIFY(credited.parameter(QStringLiteral("creditAmnt")).isEmpty());
        QVERIFY(merged.status().status() != Data::BillWrittenOff);
        QCOMPARE(setup.link.server->pushedRecords(Data::BillPaymentListType).size(), pushes);
        QCOMPARE(setup.link.server->pushedRecords(Data::BillType).size(), bills);
        QCOMPARE(changesAsked(), asked);
        QVERIFY(closer.texts.isEmpty());
        QVERIFY(!followed);
    }

    void mergeAndCreditFollowUp()
    {
        QFETCH(double, paid);
        QFETCH(double, credit);
        QFETCH(int, status);
        QFETCH(QString, prepayment);
        QFETCH(quint32, clinic);
        QFETCH(double, due);
        QFETCH(QString, creditText);
        WindowSetup setup(4);
        setup.setClinic(clinic);
        BillAdminDialog &window = *setup.window;
        window.show();
        const Data::Bill note = setup.putCredited(due, paid, credit);
        Data::Bill edited = note;
        edited.setBillNo("H123");
        const auto stores = [&setup] {
            QList<Data::Request> found;
            for (const Data::Request &request : setup.link.server->requests(Data::BillPaymentListType)) {
                if (request.action() == Data::AddAction)
                    found << request;
            }
            return found;
        };
        const int pushes = setup.link.server->pushedRecords(Data::BillPaymentListType).size();
        const int stored = stores().size();
        BoxCloser closer;
        QVERIFY(window.followUpEditedBill(edited, 17, note));
        Data::Bill merged, credited;
        Data::BillPaymentList orders;
        setup.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            merged = book->bill(17);
            credited = book->bill(500);
            orders = book->orders();
        });
        QCOMPARE(merged.status().status(), 4);
        QCOMPARE(merged.status().reason(), QStringLiteral("liidetud arvega nr H123"));
        QCOMPARE(credited.parameter(QStringLiteral("creditId")), QStringLiteral("501"));
        QCOMPARE(credited.parameter(QStringLiteral("creditAmnt")), creditText);
        QCOMPARE(credited.status().status(), status);
        // The pair goes in one store, awaited; nothing of it as a push.
        QCOMPARE(setup.link.server->pushedRecords(Data::BillPaymentListType).size(), pushes);
        const QList<Data::Request> sent = stores().mid(stored);
        if (prepayment.isEmpty()) {
            QVERIFY(sent.isEmpty());
            QVERIFY(closer.texts.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        const Data::BillPaymentList pair = sent.first().parameter(QStringLiteral("data")).value<Data::BillPaymentList>();
        QCOMPARE(pair.size(), 2);
        QCOMPARE(pair.at(0).billId(), 501u);
        QCOMPARE(pair.at(0).parameter(QStringLiteral("direction")), QStringLiteral("1"));
        QCOMPARE(pair.at(1).billId(), 0u);
        QCOMPARE(pair.at(1).parameter(QStringLiteral("direction")), QStringLiteral("0"));
        QCOMPARE(pair.at(1).parameter(QStringLiteral("cBy")), QStringLiteral("9"));
        for (const Data::BillPayment &payment : pair) {
            QCOMPARE(QString::number(payment.amount(), 'f', 2), prepayment);
            QCOMPARE(payment.billType(), 4);
            QCOMPARE(payment.clinicId(), quint16(clinic));
            QCOMPARE(payment.parameter(QStringLiteral("reason")), QStringLiteral("Kreeditarve kanne arvele K1501"));
            // Only a clinic of several desks names one.
            QCOMPARE(payment.parameters().contains(QStringLiteral("desk")), clinic == 2);
        }
        // The server keeps both: the expense on the credit bill, the prepayment on no bill.
        setup.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            QCOMPARE(book->bill(501).payments().size(), 1);
            orders = book->orders();
        });
        QCOMPARE(std::count_if(orders.cbegin(), orders.cend(), [](const Data::BillPayment &order) {
                     return order.parameter(QStringLiteral("reason")) == QLatin1String("Kreeditarve kanne arvele K1501");
                 }),
                 1);
        QTRY_COMPARE(closer.texts.size(), 1);
        QCOMPARE(closer.texts.first(), QStringLiteral("Patsiendile koostati kasutamata ettemaks summas: %1").arg(prepayment));
    }

    void creditFollowUpWithoutAnAnswer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("received");
        QTest::newRow("credited bill, answer lost") << int(Data::BillType) << true;
        QTest::newRow("credited bill, never received") << int(Data::BillType) << false;
        QTest::newRow("prepayment pair, answer lost") << int(Data::BillPaymentListType) << true;
        QTest::newRow("prepayment pair, never received") << int(Data::BillPaymentListType) << false;
    }

    // A credit note's follow-up whose answer never came is told as not known, not as lost; the
    // bill read again decides whether it is sent once more, and the credit and the prepayment pair
    // are each stored once.
    void creditFollowUpWithoutAnAnswer()
    {
        QFETCH(int, type);
        QFETCH(bool, received);
        WindowSetup setup(4);
        setup.setClinic(3);
        BillAdminDialog &window = *setup.window;
        window.show();
        const Data::Bill note = setup.putCredited(100.0, 100.0, 30.0);
        DroppedAnswer dropped(*setup.link.server, *setup.link.socket, type, received);
        BoxCloser closer;
        const bool followed = window.followUpEditedBill(note, 0, note);
        QVERIFY(followed);
        Data::Bill credited;
        Data::BillPaymentList onNote, orders;
        setup.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            credited = book->bill(500);
            onNote = book->bill(501).payments();
            orders = book->orders();
        });
        QCOMPARE(credited.parameter(QStringLiteral("creditId")), QStringLiteral("501"));
        QCOMPARE(credited.parameter(QStringLiteral("creditAmnt")), QStringLiteral("30.00"));
        QCOMPARE(credited.status().status(), 5);
        const QString reason = QStringLiteral("Kreeditarve kanne arvele K1501");
        QCOMPARE(int(std::count_if(onNote.cbegin(), onNote.cend(),
                                   [&](const Data::BillPayment &p) { return p.parameter(QStringLiteral("reason")) == reason; })),
                 1);
        QCOMPARE(int(std::count_if(orders.cbegin(), orders.cend(),
                                   [&](const Data::BillPayment &p) { return p.parameter(QStringLiteral("reason")) == reason; })),
                 1);
        QCOMPARE(dropped.sent(), received ? 1 : 2);
        const QString done = QStringLiteral("Patsiendile koostati kasutamata ettemaks summas: 30.00");
        QTRY_COMPARE(closer.texts.size(), received ? 2 : 1);
        const QString unknown = QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n");
        if (received) {
            QCOMPARE(closer.texts, (QStringList{unknown + QStringLiteral("Arve loeti uuesti: muudatus on serveris."), done}));
            QCOMPARE(dropped.asked, QStringList());
        } else {
            QCOMPARE(closer.texts, QStringList{done});
            QCOMPARE(dropped.asked, QStringList{unknown + QStringLiteral("Arve loeti uuesti: muudatust serveris ei ole. "
                                                                 "Kas saadan muudatuse uuesti?")});
        }
    }

    // The packages of the year, or of every year since 2008, per state with counts and totals.
    void packagesListedPerState()
    {
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.show();
        QVERIFY(window.buttonHKPacks->isVisibleTo(&window));
        window.buttonHKPacks->click();
        QCOMPARE(window.tabWidget->currentWidget(), window.tabHKPacks);
        QVERIFY(window.dateThisYearOnly_3->isChecked());
        // Clinics not locked per user: no clinic choice, no clinic column.
        QVERIFY(!window.HKSelect_2->isVisibleTo(&window));
        QVERIFY(window.HKPackageView_1->isColumnHidden(5));
        const int logs = setup.requestsOf(Data::LogDataClientActionType);
        window.filterButton_3->click();
        QVERIFY(!window.loadingOverlay()->isVisible());
        QTRY_COMPARE(window.HKPackageRows_1->text(), QStringLiteral("2"));
        Data::Request request = setup.link.server->requests(Data::HKPackageListType).last();
        QCOMPARE(request.parameter(QStringLiteral("dateFrom")).toDate(), QDate(2024, 1, 1));
        QCOMPARE(request.parameter(QStringLiteral("dateTo")).toDate(), adminNow.date());
        QVERIFY(request.parameter(QStringLiteral("function")).toString().isEmpty());
        QTRY_COMPARE(setup.requestsOf(Data::LogDataClientActionType), logs + 1);
        QCOMPARE(setup.link.server->requests(Data::LogDataClientActionType).last().parameter(QStringLiteral("data"))
                     .value<Data::LogDataRow>().dataClass(),
                 QStringLiteral("Arved (TK pakid)"));
        QCOMPARE(window.HKPackageTotal_1->text(), QStringLiteral("730.50"));
        // Kroons converted, the credit package negative.
        QCOMPARE(window.HKPackageRows_2->text(), QStringLiteral("3"));
        QCOMPARE(window.HKPackageTotal_2->text(), QStringLiteral("485.25"));
        QCOMPARE(window.hkPacketsTabWidget->tabText(1), QStringLiteral("Edastatud (3)"));
        // December's cancelled package is of last year.
        QCOMPARE(window.HKPackageRows_3->text(), QStringLiteral("0"));
        QCOMPARE(window.hkPacketsTabWidget->tabText(4), QStringLiteral("Proteesi koondarved (1)"));
        QVERIFY(!window.hkPacketsTabWidget->isTabEnabled(4));

        window.dateAll_3->setChecked(true);
        window.filterButton_3->click();
        QTRY_COMPARE(window.HKPackageRows_3->text(), QStringLiteral("1"));
        QCOMPARE(setup.link.server->requests(Data::HKPackageListType).last().parameter(QStringLiteral("dateFrom")).toDate(),
                 QDate(2008, 1, 1));
        QCOMPARE(window.HKPackageTotal_3->text(), QStringLiteral("95.00"));
        window.packageId->setText(QStringLiteral("P202403"));
        QTest::keyClick(window.packageId, Qt::Key_Return);
        QTRY_COMPARE(window.HKPackageRows_1->text(), QStringLiteral("1"));
        QCOMPARE(window.HKPackageRows_2->text(), QStringLiteral("0"));
        QCOMPARE(window.HKPackageTotal_2->text(), QStringLiteral("0.00"));
    }

    // Every shown column of the four package lists is as wide as its title: "Koostamise kuupäev"
    // is not cut, with the clinic column or without.
    void packageTitlesShowWhole_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("clinics not locked") << false;
        QTest::newRow("clinics locked") << true;
    }

    void packageTitlesShowWhole()
    {
        QFETCH(bool, locked);
        WindowSetup setup(4, QString(), {{QStringLiteral("Clinics/locked"), locked}});
        BillAdminDialog &window = *setup.window;
        window.resize(1600, 1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.buttonHKPacks->click();
        window.filterButton_3->click();
        QTRY_COMPARE(window.HKPackageRows_1->text(), QStringLiteral("2"));
        for (QTreeView *list : {window.HKPackageView_1, window.HKPackageView_2, window.HKPackageView_3, window.HKPackageView_4}) {
            QCOMPARE(list->isColumnHidden(5), !locked);
            const QString cut = LayoutCheck::cutTitles(list->header());
            QVERIFY2(cut.isEmpty(), qPrintable(list->objectName() + QStringLiteral(": ") + cut));
        }
    }

    void packagesHelp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("secure") << QStringLiteral("https://abi.example/tk-pakid") << true;
        QTest::newRow("plain") << QStringLiteral("http://abi.example/tk-pakid") << false;
        QTest::newRow("a file") << QStringLiteral("file:///etc/passwd") << false;
    }

    // The help on sending packages opens a secure address of the settings, or is not offered.
    void packagesHelp()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        static QList<QUrl> opened;
        opened.clear();
        UrlHandler::setDesktopOpener([](const QUrl &url) {
            opened << url;
            return true;
        });
        WindowSetup setup(8, QString(), {{QStringLiteral("Help/fundPackages"), address}});
        BillAdminDialog &window = *setup.window;
        window.show();
        window.buttonHKPacks->click();
        QCOMPARE(window.help_HKBillsButton_2->isEnabled(), opens);
        window.on_help_HKBillsButton_2_clicked();
        UrlHandler::setDesktopOpener(nullptr);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(opened.first(), QUrl(address));
    }

    // A merged bill the server does not write off: the user is told why and the lists are left alone.
    void mergeNotReachingTheServer()
    {
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        window.show();
        // The merged bill the editor stored.
        Data::Bill edited;
        edited.setBillId(77);
        edited.setBillNo("H123");
        BoxCloser closer;
        QVERIFY(!window.followUpEditedBill(edited, 9999, edited));
        QTRY_COMPARE(closer.texts, QStringList{QStringLiteral("Server ei salvestanud muudatust: Arvet ei leitud")});
    }

    // The cash printout's heading names the chosen clinic, doctor, patient and pay kind in that
    // order; without the bills' sum it has one total.
    void cashPrintoutData()
    {
        WindowSetup setup(4);
        BillAdminDialog &window = *setup.window;
        QVERIFY(setup.openCashPage());
        window.dateFrom_4->setDate(QDate(2024, 3, 1));
        window.dateTo_4->setDate(QDate(2024, 3, 9));
        window.clinicSelect_4->setCurrentIndex(0);
        window.doctorSelect_44->setCurrentIndex(0);
        QVariantMap data = window.paymentListPrintData();
        QCOMPARE(data.value(QStringLiteral("title")).toString(), QStringLiteral("Kassa 01.03.2024 - 09.03.2024"));
        QCOMPARE(data.value(QStringLiteral("total")).toInt(), 7);
        QCOMPARE(data.value(QStringLiteral("total2")).toInt(), 9);
        QVERIFY(!data.contains(QStringLiteral("title2")));

        Data::Patient known;
        setup.link.server->run([&known](DevServer &server, Store &) { known = BillBook::of(server)->bills().first().patient(); });
        known.setFetchType(Data::Patient::FetchType(2));
        setup.model->patientListModel()->remember(known);
        window.patientSelect_4->selectPatient(quint32(known.id()));
        window.clinicSelect_4->setCurrentIndex(1);
        window.doctorSelect_44->setCurrentIndex(2);
        {
            QMutexLocker lock(&setup.link.host.mutex);
            setup.link.host.serverValues.insert("Bills/hideSum", true);
        }
        data = window.paymentListPrintData();
        // The doctor by name, first name first, whatever order the list shows.
        QCOMPARE(window.doctorSelect_44->model()->index(2, 0).data().toInt(), 3);
        QCOMPARE(data.value(QStringLiteral("title2")).toString(),
                 QStringLiteral("Kliinik: Kliinik 2, Raviarst: Arst Nr 3, Patsient: %1").arg(known.fullName(false)));
        QVERIFY(!data.contains(QStringLiteral("total2")));
    }

    // A company text that names one payor company narrows the sales bills to its bills; a text
    // that names none sends no company.
    void salesBillsOfACompany()
    {
        WindowSetup setup(4);
        Data::CompanyList companies;
        for (const auto &entry : QList<QPair<int, QString>>{{1, QStringLiteral("Kindlustus AS")}, {2, QStringLiteral("Hambaabi OÜ")}}) {
            Data::Company company;
            company.setId(quint32(entry.first));
            company.setName(entry.second);
            companies << company;
        }
        setup.model->companyModel()->setCompanies(companies);
        quint32 billId = 0;
        setup.link.server->run([&billId](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            for (Data::Bill bill : book->bills()) {
                if (bill.payor() != Data::Bill::HealthInsuranceFundPayor && bill.status().status() == Data::BillPaid) {
                    bill.setCompanyRegNo("12345678");
                    book->put(bill);
                    billId = bill.billId();
                    break;
                }
            }
        });
        BillAdminDialog &window = *setup.window;
        window.show();
        QTRY_VERIFY(window.buttonCash->isVisibleTo(&window));
        window.buttonCash->click();
        window.dateAll_2->setChecked(true);
        window.companySelect->setText(QStringLiteral("Hambaabi"));
        QVERIFY(setup.filtered(window.filterButton_2, Data::BillListType));
        QCOMPARE(setup.link.server->requests(Data::BillListType).last().parameter(QStringLiteral("patientPayorCompanyId")).toInt(), 2);
        QCOMPARE(window.companySelect->text(), QStringLiteral("Hambaabi OÜ"));
        QCOMPARE(window.labelCashRows_5->text(), QStringLiteral("1"));
        QCOMPARE(window.billsCashView_5->model()->index(0, BillsAdminModel::Id).data().toUInt(), billId);
        window.companySelect->setText(QStringLiteral("Apteek"));
        QVERIFY(setup.filtered(window.filterButton_2, Data::BillListType));
        QVERIFY(!setup.link.server->requests(Data::BillListType).last().parameters().contains(QStringLiteral("patientPayorCompanyId")));
        QVERIFY(window.labelCashRows_5->text().toInt() > 1);
    }

    // A receptionist looks back as many weeks as the firm allows on the cash page; a manager
    // any time.
    void cashPeriodLimit_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QDate>("earliest");
        QTest::newRow("receptionist") << qint32(Data::User::ReceptionLevel) << adminNow.date().addDays(-14);
        QTest::newRow("receptionist and manager") << qint32(Data::User::ReceptionLevel | Data::User::ManagerLevel) << QDate(1752, 9, 14);
    }

    void cashPeriodLimit()
    {
        QFETCH(int, level);
        QFETCH(QDate, earliest);
        WindowSetup setup(level, QString(), {{QStringLiteral("Bills/filterPeriod"), 2}});
        BillAdminDialog &window = *setup.window;
        QVERIFY(setup.openCashPage());
        QCOMPARE(window.dateFrom_4->minimumDate(), earliest);
        QCOMPARE(window.dateTo_4->minimumDate(), earliest);
    }

    // A clinic manager of a firm that locks clinics per user chooses among the managed clinics.
    void managedClinics_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("clinics");
        QTest::newRow("locked") << true << QStringList{QStringLiteral("Kliinik 3"), QStringLiteral("Kliinik 5")};
        QTest::newRow("not locked") << false
                                    << QStringList{QString(), QStringLiteral("Kliinik 2"), QStringLiteral("Kliinik 3"),
                                                   QStringLiteral("Kliinik 4"), QStringLiteral("Kliinik 5")};
    }

    void managedClinics()
    {
        QFETCH(bool, locked);
        QFETCH(QStringList, clinics);
        WindowSetup setup(4, QString(), {{QStringLiteral("Clinics/locked"), locked}}, QStringLiteral("5,3"));
        BillAdminDialog &window = *setup.window;
        QVERIFY(Socket::user().isClinicManager());
        QVERIFY(setup.openCashPage());
        window.buttonCash->click();
        window.buttonHK->click();
        for (QComboBox *combo : {window.clinicSelect, window.clinicSelect_2, window.clinicSelect_4}) {
            QStringList shown;
            for (int row = 0; row < combo->count(); ++row)
                shown << combo->itemText(row);
            QCOMPARE(shown, clinics);
        }
    }

    void visibility_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("viewOnly");
        QTest::addColumn<bool>("fund");
        QTest::addColumn<bool>("sales");
        QTest::addColumn<bool>("doctorLocked");
        QTest::newRow("receptionist") << qint32(Data::User::ReceptionLevel) << QString() << false << true << false;
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << QString() << true << true << true;
        QTest::newRow("doctor and manager") << qint32(Data::User::DoctorLevel | Data::User::ManagerLevel) << QString() << true << true << false;
        QTest::newRow("fund bills only") << qint32(Data::User::ManagerLevel) << QStringLiteral("true") << true << false << false;
    }

    void visibility()
    {
        QFETCH(int, level);
        QFETCH(QString, viewOnly);
        QFETCH(bool, fund);
        QFETCH(bool, sales);
        QFETCH(bool, doctorLocked);
        WindowSetup setup(level, viewOnly);
        BillAdminDialog &window = *setup.window;
        window.show();
        QCOMPARE(window.buttonHK->isVisibleTo(&window), fund);
        QCOMPARE(window.buttonHKPacks->isVisibleTo(&window), fund && (level & (Data::User::ManagerLevel | Data::User::BillsLevel)) != 0);
        QTRY_VERIFY(window.userRecordRead());
        QCOMPARE(window.buttonCash->isVisibleTo(&window), sales);
        QCOMPARE(window.buttonMoney->isVisibleTo(&window), sales);
        QCOMPARE(window.buttonRep->isVisibleTo(&window), sales);
        QCOMPARE(!window.doctorSelect->isEnabled(), doctorLocked);
        if (doctorLocked)
            QCOMPARE(window.doctorSelect->model()->index(window.doctorSelect->currentIndex(), 0).data().toInt(), 9);
    }

    // The window opens on the page the user left when she is offered it, else on the first page
    // she has a button for; no page she has no button for is shown, neither before her record has
    // come (which offers the sales, cash and reports pages) nor after. -1: no page at all.
    void opensOnAnOfferedPage_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("viewOnly");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        const int reception = Data::User::ReceptionLevel;
        const int doctor = Data::User::DoctorLevel;
        const int manager = Data::User::ManagerLevel;
        QTest::newRow("receptionist, first time") << reception << QString() << 0 << -1 << 2;
        QTest::newRow("receptionist, left on the cash page") << reception << QString() << 3 << -1 << 3;
        QTest::newRow("receptionist, left on the packages") << reception << QString() << 1 << -1 << 2;
        QTest::newRow("receptionist, Fund bills only") << reception << QStringLiteral("true") << 0 << -1 << -1;
        QTest::newRow("doctor, first time") << doctor << QString() << 0 << 0 << 0;
        QTest::newRow("doctor, left on the packages") << doctor << QString() << 1 << 0 << 0;
        QTest::newRow("doctor, left on the reports") << doctor << QString() << 4 << 0 << 4;
        QTest::newRow("manager, left on the packages") << manager << QString() << 1 << 1 << 1;
        QTest::newRow("manager, Fund bills only, left on the sales") << manager << QStringLiteral("true") << 2 << 0 << 0;
    }

    void opensOnAnOfferedPage()
    {
        QFETCH(int, level);
        QFETCH(QString, viewOnly);
        QFETCH(int, stored);
        QFETCH(int, before);
        QFETCH(int, after);
        WindowSetup setup(level, viewOnly, {{QStringLiteral("BillAdminDialog/tabWidget"), stored}}, QString(), true);
        BillAdminDialog &window = *setup.window;
        const QList<QAbstractButton *> buttons{window.buttonHK, window.buttonHKPacks, window.buttonCash,
                                               window.buttonMoney, window.buttonRep};
        // The page shown, -1 for none; a page shown without its button fails.
        const auto shownPage = [&]() -> int {
            if (!window.tabWidget->isVisibleTo(&window))
                return -1;
            const int page = window.tabWidget->currentIndex();
            if (!buttons.at(page)->isVisibleTo(&window))
                return -100 - page;
            return buttons.at(page)->isChecked() ? page : -200 - page;
        };
        window.show();
        QCoreApplication::processEvents();
        QVERIFY(!window.userRecordRead());
        QCOMPARE(shownPage(), before);
        // The request may still be on its way to the server: the kept answer is sent once it is there.
        QTRY_VERIFY([&] {
            setup.link.server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
            return window.userRecordRead();
        }());
        QCOMPARE(shownPage(), after);
    }
};

} // namespace

QTEST_MAIN(BillAdminTest)
#include "tst_billadmin.moc"
