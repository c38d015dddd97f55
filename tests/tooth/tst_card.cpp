// The treatment card: where it opens, what it asks the stand-in when it opens, how the answers
// land in the local working tables and what its closing leaves behind.

#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/toothprintdialog.h"
#include "client/src/tooth/toothcardcache.h"
#include "client/src/tooth/toothchartstate.h"
#include "client/src/tooth/toothdialog.h"
#include "data/core/registry.h"
#include "data/records/healthfund.h"
#include "data/records/setting.h"
#include "devserver/appointdetails.h"
#include "devserver/bills.h"
#include "devserver/server.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"
#include "ui_toothdialog.h"
#include "ui_toothvisitwidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QPointer>
#include <QScrollBar>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QDate Today(2026, 3, 10);

Data::Appoint appointOf(quint32 patientId, quint32 appId, quint8 status = 2, bool showNotes = false)
{
    Data::Patient patient;
    patient.setCommonId(patientId);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setShowNotes(showNotes);
    Data::Appoint appoint(appId, Today, patient, 4);
    appoint.setAppStart(QTime(10, 30));
    appoint.setAppStatusId(status);
    return appoint;
}

int count(const QString &sql, quint32 patientId)
{
    QSqlQuery query;
    query.prepare(sql);
    query.addBindValue(patientId);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

struct Linked
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;

    Linked()
    {
        link.addUser(4, QStringLiteral("juhan"), QStringLiteral("zuvelo"), 0x2);
        link.server->run([](DevServer &server, Store &store) {
            installAppointDetails(server);
            installBills(server);
            installToothEntries(server);
            installTreatment(server);
            addDemoTreatment(store, Today);
        });
        if (!link.connect())
            qFatal("no link");
        link.socket->loginWithPassword(QStringLiteral("juhan"), "zuvelo");
        if (!LinkFixture::waitFor([this] { return link.host.user().id() == 4; }))
            qFatal("no login");
        link.host.serverTime = QDateTime(Today, QTime(10, 0));
        model = std::make_unique<Model>();
        CreateTables::createVisitTable();
        CreateTables::createToothImageStructure();
        initChartResources();
    }
};

void addAction(quint32 patientId, quint32 appId, const QDateTime &at, int type, int position, int toothId, int group,
               int side, int action)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO toothImageData (patientID, appID, appDoc, appDateTime, typeID, objectID, "
                                 "toothID, actionGroupID, sideID, actionID) VALUES (?,?,4,?,?,?,?,?,?,?)"));
    for (const QVariant &value : {QVariant(patientId), QVariant(appId), QVariant(at), QVariant(type), QVariant(position),
                                  QVariant(toothId), QVariant(group), QVariant(side), QVariant(action)})
        query.addBindValue(value);
    if (!query.exec())
        qFatal("insert failed");
}

struct Chart
{
    ToothDataList teeth;
    Chart()
    {
        for (quint8 position = 0; position <= 32; ++position) {
            auto *tooth = new Data::Tooth;
            tooth->setObjectId(position);
            teeth.insert(position, tooth);
        }
    }
    ~Chart() { qDeleteAll(teeth); }
};

class TestToothCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void placement_data()
    {
        QTest::addColumn<QRect>("card");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1000, 1000);
        // 45 % of a 100x100 card lies on screen: it stays.
        QTest::newRow("45 % stays") << QRect(955, 0, 100, 100) << QPoint(955, 0);
        QTest::newRow("44 % moves") << QRect(956, 0, 100, 100) << QPoint(450, 250);
        QTest::newRow("off to the left, clamped") << QRect(-5000, 0, 1200, 800) << QPoint(0, 0);
        Q_UNUSED(screen)
    }
    void placement()
    {
        QFETCH(QRect, card);
        QFETCH(QPoint, expected);
        const QRect main(0, 0, 1001, 601); // centre (500, 300)
        const QList<QRect> screens{QRect(0, 0, 1000, 1000)};
        if (card.width() > 1000)
            QCOMPARE(ToothCardPlacement::position(card, screens, QRect(-1000, -1000, 1001, 1001)), expected);
        else
            QCOMPARE(ToothCardPlacement::position(card, screens, main), expected);
    }

    void visitCacheColumns()
    {
        CacheDatabase cache;
        Data::ToothVisit entry;
        Data::Appoint appoint = appointOf(7, 55);
        entry.setAppoint(appoint);
        entry.setId(901);
        entry.addTooth(14);
        entry.setMapValue(QStringLiteral("refId"), QStringLiteral("a b&c=d"));
        entry.addHKCode(2, "7420", QStringLiteral("Plomm"), 0.0, Data::StringMap());
        ToothCardCache::fillVisits(7, {entry}, true);
        QSqlQuery query(QStringLiteral("SELECT createdTime, appointStart, params, toothID FROM toothVisitMasterData"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toLongLong(), 4294967295LL);
        QCOMPARE(query.value(1).toInt(), (10 * 60 + 30) * 60 * 1000);
        QCOMPARE(query.value(2).toString(), QStringLiteral("refId=a%20b%26c%3Dd"));
        QCOMPARE(query.value(3).toInt(), 14);
        QSqlQuery rows(QStringLiteral("SELECT code, dataType, groupType, qty FROM toothVisitData"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("7420"));
        QCOMPARE(rows.value(2).toInt(), 2);
        QCOMPARE(rows.value(3).toDouble(), 1.0);

        // clear = false adds; clear = true replaces the patient's rows only.
        Data::ToothVisit other = entry;
        other.setAppoint(appointOf(8, 56));
        ToothCardCache::fillVisits(8, {other}, false);
        ToothCardCache::fillVisits(7, {entry}, false);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ?"), 7), 2);
        ToothCardCache::fillVisits(7, {}, true);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ?"), 7), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ?"), 8), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitData WHERE patientID = ?"), 8), 1);
        QCOMPARE(ToothCardCache::createdTimeValue(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC)), 1000u);
    }

    void chartCacheOfAnotherPatient()
    {
        CacheDatabase cache;
        Data::Tooth mine;
        mine.setAppoint(appointOf(7, 55));
        mine.setTypeId(1);
        mine.setObjectId(3);
        mine.setSideAction(1, 2, 4);
        mine.setAdditionalValue("note", QStringLiteral("x"));
        ToothCardCache::fillChart(7, {mine}, true);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 7), 1);
        QSqlQuery query(QStringLiteral("SELECT actionGroupID, sideID, actionID FROM toothImageData"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QCOMPARE(query.value(1).toInt(), 2);
        QCOMPARE(query.value(2).toInt(), 4);

        Data::Tooth theirs = mine;
        theirs.setAppoint(appointOf(8, 56));
        ToothCardCache::fillChart(7, {theirs}, true);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 7), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 8), 0);

        // Without the chart permission only the additional values are kept.
        ToothCardCache::fillChart(7, {mine}, false);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 7), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageAdditional WHERE patientID = ?"), 7), 1);
    }

    void openingTraffic()
    {
        Linked f;
        auto *card = new ToothDialog(appointOf(1, 777, 2, true));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        QVERIFY(card->editModeEnabled());

        const QList<Data::Request> entries = f.link.server->requests(Data::ToothVisitType);
        const QList<Data::Request> chart = f.link.server->requests(Data::ToothListType);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(chart.size(), 1);
        QCOMPARE(entries.first().parameter(QStringLiteral("id")).toUInt(), 1u);
        QCOMPARE(chart.first().parameter(QStringLiteral("id")), entries.first().parameter(QStringLiteral("id")));
        const QVariantMap quick = f.link.server->requests(Data::QuickListType).first().parameters();
        QStringList nullKeys;
        for (auto it = quick.begin(); it != quick.end(); ++it)
            if (it.value().isNull())
                nullKeys << it.key();
        nullKeys.sort();
        QCOMPARE(nullKeys, (QStringList{"debt", "debtAmnt", "debtAmount", "last3D", "lastPano", "lastVisit", "nextVisit"}));
        QCOMPARE(f.link.server->requests(Data::BillListType).size(), 1);
        const Data::Request questions = f.link.server->requests(Data::QuestionType).first();
        QVERIFY(!questions.parameters().contains(QStringLiteral("appId")));
        QCOMPARE(questions.parameter(QStringLiteral("appointDate")).toDate(), Today.addDays(1));
        QCOMPARE(f.link.server->requests(Data::PatientBlobType).size(), 1);
        QTRY_VERIFY(!f.link.server->requests(Data::LogDataClientActionType).isEmpty());
        const Data::Request logged = f.link.server->requests(Data::LogDataClientActionType).first();
        QCOMPARE(logged.action(), 6);
        const Data::LogDataRow row = logged.parameter(QStringLiteral("data")).value<Data::LogDataRow>();
        QCOMPARE(row.loggedPatientId(), 1u);
        QCOMPARE(row.dataClass(), QStringLiteral("Ravikaart"));
        QCOMPARE(row.id(), 0);
        QCOMPARE(row.dataAction(), 14u);
        const auto logLines = [&f] {
            QStringList lines;
            f.link.server->run([&lines](DevServer &, Store &store) { lines = clientLogLines(store); });
            return lines;
        };
        QTRY_VERIFY(logLines().contains(QStringLiteral("Create ToothDialog")));

        // The demo history: nine visits, the diary is current and shows their blocks.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ?"), 1), 9);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 1) >= 18);
        QCOMPARE(card->form()->toothToolBox->currentIndex(), 2);
        QCOMPARE(card->visitWidgets().size(), 9);

        // The cached rows stay until the patient's last card closes.
        auto *second = new ToothDialog(appointOf(1, 778));
        QTRY_VERIFY_WITH_TIMEOUT(second->missing().isEmpty(), 10000);
        const int rows = count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 1);
        delete card;
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 1), rows);
        delete second;
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 1), 0);
    }

    void reusedPerPatient()
    {
        Linked f;
        QWidget main;
        ToothCardPlaces::installed().mainWindow = [&main] { return &main; };
        ToothDialog *first = openToothDialog(appointOf(1, 777));
        QTRY_VERIFY_WITH_TIMEOUT(first->missing().isEmpty(), 10000);
        QCOMPARE(openToothDialog(appointOf(1, 779)), first);
        QCOMPARE(first->appoint().appId(), 777u);
        QVERIFY(openToothDialog(appointOf(2, 780)) != first);
        ToothCardPlaces::installed().mainWindow = {};
    }

    void closingWithUnsavedWork()
    {
        Linked f;
        QStringList asked;
        bool agree = false;
        ToothDialog::setCloseQuestionRun([&](const QString &place) {
            asked << place;
            return agree;
        });
        QPointer<ToothDialog> card = new ToothDialog(appointOf(1, 777));
        card->show();
        QTest::keyClick(card, Qt::Key_Escape);
        QVERIFY(asked.isEmpty());
        QTRY_VERIFY(card.isNull());

        card = new ToothDialog(appointOf(1, 777));
        card->show();
        card->lockView(4);
        card->lockView(1);
        QTest::keyClick(card, Qt::Key_Escape);
        QCOMPARE(asked, QStringList{QStringLiteral("raviplaanis")});
        QVERIFY(card->isVisible());
        agree = true;
        QTest::keyClick(card, Qt::Key_Escape);
        QTRY_VERIFY(card.isNull());
        ToothDialog::setCloseQuestionRun({});
    }

    void editModeByStatus()
    {
        CacheDatabase cache;
        initChartResources();
        for (int status = 0; status <= 9; ++status) {
            ToothDialog withId(appointOf(1, 777, quint8(status)));
            QCOMPARE(withId.editModeEnabled(), QList<int>({2, 3, 4, 5, 8}).contains(status));
        }
        ToothDialog withoutId(appointOf(1, 0, 2));
        QVERIFY(!withoutId.editModeEnabled());
        QVERIFY(!withoutId.form()->billAddButton->isEnabled());
    }

    void header_data()
    {
        QTest::addColumn<QVariantMap>("facts");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("red");
        QTest::newRow("debt") << QVariantMap{{"debt", "Jah"}, {"debtAmount", 12.5}, {"debtAmnt", 3}}
                              << "12.50" << "" << true;
        QTest::newRow("prepayment") << QVariantMap{{"debtAmnt", 30}} << "30.00" << "Ettemaks" << false;
        QTest::newRow("no prepayment") << QVariantMap{{"debtAmnt", 0}} << "" << "" << false;
        QTest::newRow("other debt text") << QVariantMap{{"debt", "jah"}, {"debtAmnt", 5}} << "5.00" << "Ettemaks"
                                         << false;
    }
    void header()
    {
        QFETCH(QVariantMap, facts);
        QFETCH(QString, debt);
        QFETCH(QString, caption);
        QFETCH(bool, red);
        CacheDatabase cache;
        initChartResources();
        ToothDialog card(appointOf(1, 777));
        auto *debtLabel = card.findChild<QLabel *>(QStringLiteral("debtLabel"));
        auto *captionLabel = card.findChild<QLabel *>(QStringLiteral("labelDept"));
        QVERIFY(debtLabel && captionLabel);
        const QString captionBefore = captionLabel->text();
        QMap<QByteArray, QVariant> values;
        for (auto it = facts.begin(); it != facts.end(); ++it)
            values.insert(it.key().toUtf8(), it.value());
        Data::QuickList list;
        list.setValues(values);
        card.setQuickList(Data::Response(Data::QuickListType, QVariant::fromValue(list), QString()));
        if (!debt.isEmpty())
            QCOMPARE(debtLabel->text(), debt);
        QCOMPARE(captionLabel->text(), caption.isEmpty() ? captionBefore : caption);
        QCOMPARE(debtLabel->styleSheet().contains(QStringLiteral("color: red")), red);
    }

    void chartAtAMoment_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::newRow("windowed") << false;
        QTest::newRow("grouped") << true;
    }
    void chartAtAMoment()
    {
        QFETCH(bool, grouped);
        CacheDatabase cache;
        CreateTables::createToothImageStructure();
        const QDateTime now(Today, QTime(9, 0));
        // Position 3 (tooth 18) filled at 10:00, crowned at 14:00 and extracted at 23:58 today.
        addAction(1, 10, QDateTime(Today.addDays(-30), QTime(9, 0)), 1, 3, 18, 1, 0, 1);
        addAction(1, 11, QDateTime(Today, QTime(14, 0)), 1, 3, 18, 2, 0, 5);
        addAction(1, 12, QDateTime(Today, QTime(23, 58)), 1, 3, 18, 4, 0, 7);
        // Position 5 (tooth 17): a visit over a status of the same moment.
        addAction(1, 13, QDateTime(Today.addDays(-1), QTime(8, 0)), 1, 5, 17, 6, 1, 1);
        if (!grouped)
            addAction(1, 13, QDateTime(Today.addDays(-1), QTime(8, 0)), 2, 5, 17, 6, 1, 2);
        // Another patient's rows never show.
        addAction(2, 14, QDateTime(Today.addDays(-2), QTime(8, 0)), 1, 3, 18, 8, 0, 3);

        Data::Appoint active = appointOf(1, 20);
        active.setAppStart(QTime(10, 0));
        Chart status, diary;
        ToothChartState::load(status.teeth, 1, 40, 0, active, now, grouped);
        ToothChartState::load(diary.teeth, 1, 40, 2, active, now, grouped);
        QCOMPARE(status.teeth[3]->sideAction(1, 0), quint8(1));
        QCOMPARE(status.teeth[3]->sideAction(2, 0), quint8(0));
        QCOMPARE(diary.teeth[3]->sideAction(2, 0), quint8(5));
        QVERIFY(!diary.teeth[3]->sideActions().contains(4 * 256));
        QVERIFY(!status.teeth[3]->sideActions().contains(8 * 256));
        QCOMPARE(status.teeth[5]->sideAction(6, 1), quint8(1));
        QCOMPARE(diary.teeth[5]->sideAction(6, 1), quint8(grouped ? 1 : 2));
        QCOMPARE(status.teeth[3]->toothId(), quint8(18));

        // A deciduous tooth without records shows its default explicitly.
        Chart child;
        ToothChartState::load(child.teeth, 1, 6, 0, active, now, grouped);
        const quint8 deciduous = child.teeth[9]->toothId();
        QVERIFY(deciduous > 50);
        QVERIFY(child.teeth[9]->sideActions().contains(3 * 256));
    }

    void chartStoredAndReadBack()
    {
        CacheDatabase cache;
        CreateTables::createToothImageStructure();
        Data::Appoint active = appointOf(1, 30);
        Chart written;
        written.teeth[7]->setTypeId(1);
        written.teeth[7]->setToothId(16);
        written.teeth[7]->setSideAction(5, 2, 9);
        written.teeth[7]->setAdditionalValue("note", QStringLiteral("mõra"));
        const Data::ToothList list = ToothChartState::store(written.teeth, active);
        QCOMPARE(list.size(), 33);
        QCOMPARE(list.at(7).appoint().appId(), 30u);
        Chart read;
        ToothChartState::load(read.teeth, 1, 40, 0, active, QDateTime(Today, QTime(9, 0)), false);
        QCOMPARE(read.teeth[7]->sideAction(5, 2), quint8(9));
        QCOMPARE(read.teeth[7]->additionalValue("note").toString(), QStringLiteral("mõra"));
    }

    void printout()
    {
        Linked f;
        auto *card = new ToothDialog(appointOf(1, 777));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        QList<QPair<int, QVariantMap>> printed;
        ChartSession::instance().print = [&printed](int type, const QVariant &data, int) {
            printed << qMakePair(type, data.toMap());
        };
        QList<int> offered;
        bool cancel = true;
        ToothDialog::setPrintChooserRun([&](ToothPrintDialog *chooser) {
            offered.clear();
            for (QAbstractButton *button : chooser->options()->buttons()) {
                offered << chooser->options()->id(button);
                button->setChecked(true);
            }
            QAbstractButton *print = nullptr;
            for (QAbstractButton *button : chooser->buttons())
                if (button->text() == QStringLiteral("Prindi"))
                    print = button;
            (cancel ? chooser->button(QMessageBox::Cancel) : print)->click();
        });
        card->printCard(0);
        QVERIFY(printed.isEmpty());
        QVERIFY(offered.contains(5));
        QVERIFY(offered.contains(0));

        cancel = false;
        card->printCard(0);
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().first, 9);
        const QVariantMap data = printed.first().second;
        QCOMPARE(data.value(QStringLiteral("visits")).value<Data::ToothVisitList>().size(), 9);
        QCOMPARE(data.value(QStringLiteral("appoint")).value<Data::Appoint>().appId(), 777u);
        QVERIFY(data.contains(QStringLiteral("paroUpper")));
        QCOMPARE(data.contains(QStringLiteral("scene")), offered.contains(4));
        QCOMPARE(offered.contains(4), !card->chartIsEmpty());

        // One appointment: only its entries.
        const quint32 first = card->visitWidgets().first()->entries().first().appoint().appId();
        card->printCard(first);
        const Data::ToothVisitList one = printed.last().second.value(QStringLiteral("visits")).value<Data::ToothVisitList>();
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().appoint().appId(), first);
        ToothDialog::setPrintChooserRun({});
        ChartSession::instance().print = {};
        delete card;
    }

    void diaryInBatches()
    {
        CacheDatabase cache;
        initChartResources();
        Model model;
        Data::ToothVisitList history;
        for (int visit = 0; visit < 25; ++visit) {
            Data::ToothVisit entry;
            Data::Appoint appoint = appointOf(1, quint32(600 + visit));
            appoint.setAppDate(Today.addDays(-visit));
            entry.setAppoint(appoint);
            entry.setId(visit + 1);
            entry.addTooth(16);
            history << entry;
            entry.setId(visit + 100);
            history << entry; // two entries of one visit share a block
        }
        QList<quint32> prescribed;
        ToothCardPlaces::installed().prescriptionEditor = [&prescribed](const Data::Appoint &appoint, QWidget *) {
            prescribed << appoint.appId();
        };
        ToothDialog card(appointOf(1, 777, 9));
        card.form()->toothToolBox->setCurrentIndex(2);
        card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
        QCOMPARE(card.visitWidgets().size(), 10);
        // A neighbour's editor opens on the block's visit; an unset one leaves its button disabled.
        Ui::ToothVisitWidget *second = card.visitWidgets().at(1)->form();
        QVERIFY(second->visitRecipe->isEnabled());
        second->visitRecipe->click();
        QCOMPARE(prescribed, QList<quint32>{601});
        QVERIFY(!second->visitDirective->isEnabled());
        QVERIFY(!second->visitDirective->toolTip().isEmpty());
        ToothCardPlaces::installed().prescriptionEditor = {};
        QCOMPARE(card.pendingBlocks(), 15);
        QCOMPARE(card.visitWidgets().first()->entries().size(), 2);
        QCOMPARE(card.visitWidgets().first()->entries().first().appoint().appId(), 600u);
        card.resize(1200, 800);
        card.show();
        QScrollBar *bar = card.form()->visitScroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(card.visitWidgets().size(), 20);
    }

    void diaryFilters()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 9));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        Data::ToothVisitList history;
        const auto add = [&history](quint32 appId, quint16 doctor, quint16 author, quint8 tooth) {
            Data::Patient patient;
            patient.setCommonId(1);
            Data::ToothVisit entry;
            entry.setAppoint(Data::Appoint(appId, Today.addDays(-int(appId % 100)), patient, doctor));
            entry.setId(qint32(history.size() + 1));
            entry.setCreatedBy(author);
            if (tooth)
                entry.addTooth(tooth);
            history << entry;
        };
        add(601, 4, 4, 36);
        add(602, 2, 2, 36);
        add(603, 2, 2, 0);
        add(604, 4, 4, 16);
        card.form()->toothToolBox->setCurrentIndex(2);
        card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
        QComboBox *filter = card.form()->visitFilterToothComboBox;
        QStringList items;
        for (int i = 0; i < filter->count(); ++i)
            items << filter->itemText(i);
        QCOMPARE(items, (QStringList{"kõik (4)", "Üldine (1)", "d16 (1)", "d36 (2)"}));
        QCOMPARE(card.form()->filterMyVisits->text(), QStringLiteral("minu kanded (2)"));
        QVERIFY(card.form()->filterMyVisits->isEnabled());

        const auto shownVisits = [&card] {
            QList<quint32> shown;
            for (ToothVisitWidget *block : card.visitWidgets())
                if (!block->isHidden())
                    shown << block->entries().first().appoint().appId();
            std::sort(shown.begin(), shown.end());
            return shown;
        };
        QCOMPARE(shownVisits().size(), 4);
        // The author's own visit of yesterday can be changed and deleted: the card carries it out.
        for (ToothVisitWidget *block : card.visitWidgets()) {
            if (block->entries().first().appoint().appId() != 601)
                continue;
            QVERIFY(block->hostEditsVisits());
            QVERIFY(!block->form()->btnChange->isHidden());
            QVERIFY(!block->form()->btnDelete->isHidden());
        }
        filter->setCurrentIndex(3);
        QCOMPARE(shownVisits(), (QList<quint32>{601, 602}));
        filter->setCurrentIndex(1);
        QCOMPARE(shownVisits(), (QList<quint32>{603}));
        card.form()->filterMyVisits->setChecked(true);
        QCOMPARE(filter->currentIndex(), 0);
        QVERIFY(!filter->isEnabled());
        QCOMPARE(shownVisits(), (QList<quint32>{601, 604}));
    }

    void eHealthCancellationInPlace()
    {
        Linked f;
        QPointer<ToothDialog> card = new ToothDialog(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        Data::ToothVisitList history;
        for (int i = 0; i < 3; ++i) {
            Data::ToothVisit entry;
            Data::Appoint appoint = appointOf(1, quint32(700 + i));
            appoint.setAppDate(Today.addDays(-i));
            entry.setAppoint(appoint);
            entry.setId(i + 1);
            entry.addTooth(16);
            entry.setMapValue(QStringLiteral("xtee"), QStringLiteral("1"));
            entry.setMapValue(QStringLiteral("xteeId"), QStringLiteral("EE-%1").arg(i));
            history << entry;
        }
        card->form()->toothToolBox->setCurrentIndex(2);
        card->setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
        QCOMPARE(card->visitWidgets().size(), 3);
        ToothVisitWidget *untouched = card->visitWidgets().at(0);
        card->lockView(0); // unsaved work elsewhere on the card survives

        card->updateAfterEtervisNullify(QStringLiteral("id"), {QStringLiteral("2")});
        QTRY_COMPARE(f.link.server->pushedRecords(Data::ToothVisitTypeManager).size(), 1);
        const Data::ToothVisitList pushed =
            f.link.server->pushedRecords(Data::ToothVisitTypeManager).first().data().value<Data::ToothVisitList>();
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().id(), 2);
        QVERIFY(pushed.first().mapValue(QStringLiteral("xteeId")).isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(!card.isNull());
        QCOMPARE(card->visitWidgets().size(), 3);
        QCOMPARE(card->visitWidgets().at(0), untouched);
        QVERIFY(!card->visitWidgets().at(1)->entries().first().isSentToEHealth());
        QVERIFY(card->visitWidgets().at(2)->entries().first().isSentToEHealth());

        card->updateAfterEtervisNullify(QStringLiteral("xteeId"), {QStringLiteral("EE-2")});
        QTRY_COMPARE(f.link.server->pushedRecords(Data::ToothVisitTypeManager).size(), 2);
        QVERIFY(!card->visitWidgets().at(2)->entries().first().isSentToEHealth());
        QVERIFY(card->visitWidgets().at(0)->entries().first().isSentToEHealth());
        card->releaseView(0);
        delete card;
    }

    void openingTimeOut()
    {
        Linked f;
        f.link.server->run([](DevServer &server, Store &) { server.hold(Data::QuestionType); });
        ToothDialog::setLoadTimeout(200);
        ToothDialog card(appointOf(1, 777));
        QTRY_VERIFY(!card.form()->reloadButton->isHidden());
        QCOMPARE(card.missing(), QStringList{QStringLiteral("ankeet")});
        QVERIFY(card.form()->loadStateLabel->text().contains(QStringLiteral("ankeet")));
        f.link.server->run([](DevServer &server, Store &) { server.release(Data::QuestionType); });
        card.form()->reloadButton->click();
        QVERIFY(card.form()->reloadButton->isHidden());
        QTRY_VERIFY(card.missing().isEmpty());
        QVERIFY(card.form()->loadStateLabel->text().isEmpty());
        ToothDialog::setLoadTimeout(30000);
    }

    void statusCycle()
    {
        Linked f;
        QStringList asked;
        ToothDialog::setCloseQuestionRun([&asked](const QString &place) {
            asked << place;
            return false;
        });
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        addAction(1, 700, QDateTime(Today, QTime(8, 0)), 1, 9, 14, 20, 2, 3);
        addAction(1, 700, QDateTime(Today, QTime(8, 0)), 1, 9, 14, 20, 1, 4);
        addAction(1, 700, QDateTime(Today, QTime(8, 0)), 1, 9, 14, 1, 0, 1);
        card.form()->toothToolBox->setCurrentIndex(0);
        QVERIFY(card.form()->statusAddButton->isEnabled());
        card.form()->statusAddButton->click();
        QVERIFY(card.statusOpen());
        QCOMPARE(card.form()->statusAddButton->text(), QStringLiteral("SALVESTA staatus"));
        QTest::keyClick(&card, Qt::Key_Escape);
        QCOMPARE(asked, QStringList{QStringLiteral("staatuses")});
        QVERIFY(card.statusOpen());

        // The answer to 12 is late: the status stays open until it comes.
        f.link.server->run([](DevServer &server, Store &) { server.delay(Data::ToothListType, 1000); });
        card.form()->statusAddButton->click();
        QTRY_COMPARE(f.link.server->pushedRecords(Data::QuestionType).size(), 1);
        QVERIFY(card.statusOpen());
        QVERIFY(!card.form()->statusAddButton->isEnabled());
        QTRY_VERIFY(!card.statusOpen());
        const Data::Request saved = f.link.server->requests(Data::ToothListType).last();
        QCOMPARE(saved.action(), 8);
        const Data::ToothList list = saved.parameter(QStringLiteral("list")).value<Data::ToothList>();
        QCOMPARE(list.size(), 33);
        const Data::Tooth tooth = list.at(9);
        QCOMPARE(tooth.appoint().appId(), 777u);
        QCOMPARE(tooth.sideAction(1, 0), quint8(1));
        QCOMPARE(tooth.sideAction(20, 1), quint8(4));
        QVERIFY(!tooth.sideActions().contains(20 * 256 + 2));
        QCOMPARE(list.at(0).additionalValue("question").toString(), QString());
        ToothDialog::setCloseQuestionRun({});
    }

    void statusChangeableDays_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("changeable");
        QTest::newRow("today") << 0 << true;
        QTest::newRow("yesterday") << 1 << true;
        QTest::newRow("two days ago") << 2 << false;
        QTest::newRow("tomorrow") << -1 << false;
    }
    void statusChangeableDays()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, changeable);
        QCOMPARE(ToothDialog::statusChangeable(Today.addDays(-daysAgo), Today), changeable);
    }

    void anamnesisSummaryKeepsAnswersAsText()
    {
        CacheDatabase cache;
        initChartResources();
        ToothDialog card(appointOf(1, 777));
        Data::Question question;
        question.setQuestionId("q_4");
        question.setPageId(1);
        question.setOptions({{"a_4_o", QStringLiteral("<b>lateks</b> & jood")}});
        Data::QuestionList list(1, 777);
        list << question;
        card.createQuestionList(Data::Response(Data::QuestionType, QVariant::fromValue(list), QString()));
        auto *line = card.findChild<QLineEdit *>(QStringLiteral("a_4_o"));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("<b>lateks</b> & jood"));
        auto *summary = card.findChild<QTextBrowser *>(QStringLiteral("questionsText1"));
        QVERIFY(summary);
        QVERIFY(summary->toPlainText().contains(QStringLiteral("<b>lateks</b> & jood")));
        QVERIFY(summary->toPlainText().contains(QStringLiteral("4. Ülitundlikkus")));
        // The answers go back with the status save.
        bool found = false;
        for (const Data::Question &answer : card.anamnesisAnswers())
            found = found || answer.options().value("a_4_o").toString() == QStringLiteral("<b>lateks</b> & jood");
        QVERIFY(found);
    }

    void notesOnlyWhenFlagged()
    {
        Linked f;
        auto *card = new ToothDialog(appointOf(2, 778, 9));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        QVERIFY(f.link.server->requests(Data::PatientBlobType).isEmpty());
        QVERIFY(!card->editModeEnabled());
        delete card;
    }
};

} // namespace

QTEST_MAIN(TestToothCard)
#include "tst_card.moc"
