// The bill administration window against the stand-in: the Fund's and the sales bills filtered
// on the server and counted per state, the period rule, the overtime term, the period choices and
// who sees which page.

#include "client/src/billadmin/billadmindialog.h"
#include "data/records/appoint.h"
#include "data/records/setting.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/kit/loadingoverlay.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "devserver/billadmin.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/users.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

namespace {

const QDateTime adminNow(QDate(2024, 3, 9), QTime(12, 0));

// Closes the next message boxes, keeping their texts.
class BoxCloser : public QObject
{
public:
    QStringList texts;

    BoxCloser()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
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
    LinkFixture link;
    std::unique_ptr<Model> model;
    std::unique_ptr<BillAdminDialog> window;

    explicit WindowSetup(qint32 level, const QString &viewOnly = QString())
    {
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        link.server->run([viewOnly](DevServer &server, Store &store) {
            server.setClock([] { return adminNow; });
            installBills(server);
            installUsers(server);
            installPatients(server);
            installBillAdmin(server);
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
        model = std::make_unique<Model>();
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
        window = std::make_unique<BillAdminDialog>();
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
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (editor && editor->isVisible() && editor->inherits("BillDialog")) {
                opened << editor->windowTitle();
                editor->reject();
            }
        });
        closer.start();
        emit window.billsView6->showBill(listed);
        closer.stop();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(setup.requestsOf(Data::BillListType), lists);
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
        QTRY_VERIFY(!window.loadingOverlay()->isVisible());
        for (int row = 0; row < window.billsView6->model()->rowCount(); ++row)
            QCOMPARE(window.billsView6->model()->index(row, BillsAdminModel::PatientCode).data().toString(),
                     QString::fromLatin1(known.patientCode()));
        QVERIFY(window.billsView6->model()->rowCount() > 0);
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
                if (bill.payor() != Data::Bill::HealthInsuranceFundPayor && bill.status().status() == 2) {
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
        QCOMPARE(keys, (QStringList{"tabWidget", "hkTabWidget", "clinicSelect", "doctorSelect", "profileSelect",
                                    "specialitySelect", "RTAspecialitySelect", "cashTabWidget", "clinicSelect_2",
                                    "doctorSelect_2", "payTypeSelect", "profileSelect_2", "specialitySelect_2"}));
        QCOMPARE(saved.first().at(2).toInt(), 2);
        QCOMPARE(saved.at(7).at(2).toInt(), 1);
    }

    void visibility_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("viewOnly");
        QTest::addColumn<bool>("fund");
        QTest::addColumn<bool>("sales");
        QTest::addColumn<bool>("doctorLocked");
        QTest::newRow("receptionist") << 1 << QString() << false << true << false;
        QTest::newRow("doctor") << 2 << QString() << true << true << true;
        QTest::newRow("doctor and manager") << 6 << QString() << true << true << false;
        QTest::newRow("fund bills only") << 4 << QStringLiteral("true") << true << false << false;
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
        QTRY_VERIFY(window.userRecordRead());
        QCOMPARE(window.buttonCash->isVisibleTo(&window), sales);
        QCOMPARE(!window.doctorSelect->isEnabled(), doctorLocked);
        if (doctorLocked)
            QCOMPARE(window.doctorSelect->model()->index(window.doctorSelect->currentIndex(), 0).data().toInt(), 9);
    }
};

} // namespace

QTEST_MAIN(BillAdminTest)
#include "tst_billadmin.moc"
