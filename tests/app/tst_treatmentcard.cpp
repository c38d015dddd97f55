// The treatment card in the whole program against the demo practice, as the doctor meets it: a
// visit's card is left by Ctrl+W ("Sulge aken"), Esc or the window's X and asks first exactly when
// an entry holds something typed; the work-code picker ticks a code with one click of the mouse
// and the entry's sum follows, also for an entry opened with "Muuda"; a saved crown shows on the
// chart and counts as filled; the visit window's "Salvesta ja ava ravikaart" for a visit taken
// into the chair gives a card that allows entries.

#include "tests/app/cardtesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/mainwindow.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/chart/chartbase.h"
#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/chart/toothstatusview.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisitbills.h"
#include "data/records/bill.h"
#include "data/records/billstatus.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "data/core/personalcode.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/store.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBox>
#include <QTreeView>
#include <QtTest>

namespace {

class TestTreatmentCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void closeAsksOnlyWhenChanged_data();
    void closeAsksOnlyWhenChanged();
    void oneClickTicksACode();
    void changedEntrySumFollowsItsServices();
    void childsChangedEntryCountsTheClinicsService();
    void savedCrownIsDrawnAndFilled();
    void sideMenuFieldsComeBackFromTheServer();
    void visitDialogOpensTheActiveVisitsCard();
    void billStatusGoesOutOnTheCalendarsVisit();

private:
    // The visit's card, shown and active, on its diary.
    QPointer<ToothDialog> openCard();
    // Ends a card the test left open, losing what it holds.
    void dispose(QPointer<ToothDialog> &card);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<DevServerThread> m_server;
    std::unique_ptr<AppRun> m_run;
    Data::Appoint m_visit;
    quint8 m_fillingType = 0;
};

} // namespace

void TestTreatmentCard::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    ApplicationSeams seams;
    seams.beforeLinkStart = cardPracticeStart(m_server);
    m_run = std::make_unique<AppRun>(QStringList(), seams, false);
    QVERIFY((*m_run)->isInitialized());
    QVERIFY(logInToSession(*m_run, QStringLiteral("mari")));
    const quint16 doctor = quint16(Socket::user().id());
    // One of the doctor's demo visits of today with a patient, taken into the chair.
    m_visit = todaysVisitInChair(m_server.get(), doctor);
    QVERIFY(m_visit.appId() != 0);
    // An entry the doctor saved at the visit earlier today: hers to change ("Muuda").
    Data::ToothVisit entry;
    entry.setAppoint(m_visit);
    entry.addTooth(16);
    entry.prependObject(5);
    entry.setRhkCode("K02.1");
    entry.setComment(QStringLiteral("Täidis"));
    entry.setCommentC(QStringLiteral("Patsient talus hästi."));
    entry.setCreatedBy(doctor);
    entry.setMapValue(QStringLiteral("cBy"), QString::number(doctor));
    // The clinic's filling "5102" under its work type, without a price, as the card's working
    // tables give a stored entry back.
    QSqlQuery type;
    QVERIFY(type.exec(QStringLiteral("SELECT visitTypeID FROM PriceListVisitTypes WHERE code = '5102' LIMIT 1")) && type.next());
    m_fillingType = quint8(type.value(0).toUInt());
    entry.addHKCode(m_fillingType, "5102", QStringLiteral("Plomm, kliiniku hind"), 1.0, Data::StringMap());
    m_server->run([&entry](DevServer &, Store &store) { addToothEntry(store, entry); });
}

void TestTreatmentCard::cleanupTestCase()
{
    ToothDialog::setCloseQuestionRun(nullptr);
    m_server.reset();
    m_run.reset();
    m_home.reset();
}

QPointer<ToothDialog> TestTreatmentCard::openCard()
{
    return openCardOnDiary(m_visit);
}

void TestTreatmentCard::dispose(QPointer<ToothDialog> &card)
{
    if (!card)
        return;
    ToothDialog::setCloseQuestionRun([](const QString &) { return true; });
    card->close();
    QTRY_VERIFY(card.isNull());
}

void TestTreatmentCard::closeAsksOnlyWhenChanged_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("asks");
    for (const char *way : {"Ctrl+W", "Esc", "X"}) {
        QTest::addRow("%s, entry with typed text", way) << way << "typed" << true;
        QTest::addRow("%s, nothing changed", way) << way << "untouched" << false;
        QTest::addRow("%s, \"Muuda\" without edits", way) << way << "opened" << false;
        QTest::addRow("%s, \"Muuda\" and a changed comment", way) << way << "changed" << true;
    }
}

void TestTreatmentCard::closeAsksOnlyWhenChanged()
{
    QFETCH(QString, way);
    QFETCH(QString, state);
    QFETCH(bool, asks);
    QStringList asked;
    ToothDialog::setCloseQuestionRun([&asked](const QString &place) {
        asked << place;
        return false; // "Katkestan"
    });
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    ToothVisitEditor *editor = card->visitEditor();
    if (state == QLatin1String("typed")) {
        QCOMPARE(startCardEntry(card), editor);
        auto *comment = editor->findChild<QTextEdit *>(QStringLiteral("visitAddComment"));
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("Kaaries ravitud"));
    } else if (state == QLatin1String("opened") || state == QLatin1String("changed")) {
        // "Muuda" on the doctor's own newest visit of the diary.
        QPushButton *change = nullptr;
        for (ToothVisitWidget *block : card->visitWidgets()) {
            auto *button = block->findChild<QPushButton *>(QStringLiteral("btnChange"));
            if (button && button->isVisibleTo(block) && button->isEnabled()) {
                change = button;
                break;
            }
        }
        QVERIFY2(change, "the demo history holds a visit of the doctor's own to change");
        change->click();
        QVERIFY(editor->isVisible());
        if (state == QLatin1String("changed")) {
            auto *internal = editor->findChild<QTextEdit *>(QStringLiteral("visitAddCommentC"));
            internal->setFocus();
            QTest::keyClicks(internal, QStringLiteral(" Kontroll 6 kuu parast."));
        }
    }
    // The focus in the card, so that the program's "Sulge aken" (Ctrl+W) belongs to its window.
    card->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(card));
    card->findChild<QToolBox *>(QStringLiteral("toothToolBox"))->setFocus();
    QTRY_VERIFY(card && [&card] {
        for (QAction *action : card->actions())
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_W))
                return true;
        return false;
    }());

    if (way == QLatin1String("Ctrl+W"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    else if (way == QLatin1String("Esc"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        card->close();

    if (asks) {
        QCOMPARE(asked, QStringList{QStringLiteral("ravikandel")});
        // "Katkestan" keeps the card and what was typed.
        QVERIFY(card);
        QVERIFY(card->isVisible());
        QVERIFY(editor->isVisible());
        QVERIFY(editor->hasChanges());
        dispose(card);
    } else {
        QTRY_VERIFY(card.isNull());
        QCOMPARE(asked, QStringList());
    }
    ToothDialog::setCloseQuestionRun(nullptr);
}

void TestTreatmentCard::oneClickTicksACode()
{
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    QVERIFY(startCardEntry(card));
    WorkMaterialsView *picker = card->visitEditor()->picker();
    QTreeView *codes = picker->codesView();
    QTreeView *types = picker->workTypesView();
    // The work type that lists the clinic's filling "5102" (70.00).
    QModelIndex code;
    for (int page : {1, 0}) {
        picker->changeServices(page);
        for (int row = 0; row < types->model()->rowCount() && !code.isValid(); ++row) {
            const QModelIndex type = types->model()->index(row, 1);
            types->scrollTo(type);
            QTest::mouseClick(types->viewport(), Qt::LeftButton, Qt::NoModifier, types->visualRect(type).center());
            const QModelIndexList hits =
                codes->model()->match(codes->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("5102"), 1, Qt::MatchExactly);
            if (!hits.isEmpty())
                code = hits.first();
        }
        if (code.isValid())
            break;
    }
    QVERIFY2(code.isValid(), "the demo price list offers 5102");
    QCOMPARE(code.siblingAtColumn(1).data().toString(), QStringLiteral("70.00"));
    QVERIFY(!codes->selectionModel()->isSelected(code));

    // One click on the code's check box ticks it, and the sum follows.
    codes->scrollTo(code);
    const QRect box = codes->visualRect(code);
    QTest::mouseClick(codes->viewport(), Qt::LeftButton, Qt::NoModifier, box.topLeft() + QPoint(6, box.height() / 2));
    QTRY_VERIFY(codes->selectionModel()->isSelected(code));
    QTRY_COMPARE(picker->sumEdit(0)->text(), QStringLiteral("70.00"));
    // A second click unticks it.
    QTest::mouseClick(codes->viewport(), Qt::LeftButton, Qt::NoModifier, box.topLeft() + QPoint(6, box.height() / 2));
    QTRY_VERIFY(!codes->selectionModel()->isSelected(code));
    QTRY_COMPARE(picker->sumEdit(0)->text(), QStringLiteral("0.00"));
    dispose(card);
}

void TestTreatmentCard::changedEntrySumFollowsItsServices()
{
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    QPushButton *change = nullptr;
    for (ToothVisitWidget *block : card->visitWidgets()) {
        auto *button = block->findChild<QPushButton *>(QStringLiteral("btnChange"));
        if (button && button->isVisibleTo(block) && button->isEnabled()) {
            change = button;
            break;
        }
    }
    QVERIFY(change);
    change->click();
    WorkMaterialsView *picker = card->visitEditor()->picker();
    // The entry's service is counted at the list's price as soon as the entry opens.
    QCOMPARE(picker->sumEdit(0)->text(), QStringLiteral("70.00"));
    // Its work type shown, it is ticked.
    QTreeView *types = picker->workTypesView();
    const QModelIndexList typeRows =
        types->model()->match(types->model()->index(0, 0), Qt::DisplayRole, int(m_fillingType), 1, Qt::MatchExactly);
    QVERIFY(!typeRows.isEmpty());
    const QModelIndex typeRow = typeRows.first().siblingAtColumn(1);
    types->scrollTo(typeRow);
    QTest::mouseClick(types->viewport(), Qt::LeftButton, Qt::NoModifier, types->visualRect(typeRow).center());
    QTRY_COMPARE(picker->currentWorkType(), m_fillingType);
    QTreeView *codes = picker->codesView();
    const QModelIndexList hits =
        codes->model()->match(codes->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("5102"), 1, Qt::MatchExactly);
    QVERIFY(!hits.isEmpty());
    const QModelIndex code = hits.first();
    QVERIFY(codes->selectionModel()->isSelected(code));
    QCOMPARE(picker->sumEdit(0)->text(), QStringLiteral("70.00"));
    // One click each way, and the sum follows.
    codes->scrollTo(code);
    const QRect box = codes->visualRect(code);
    const QPoint at = box.topLeft() + QPoint(6, box.height() / 2);
    QTest::mouseClick(codes->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(!codes->selectionModel()->isSelected(code));
    QCOMPARE(picker->sumEdit(0)->text(), QStringLiteral("0.00"));
    QTest::mouseClick(codes->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(codes->selectionModel()->isSelected(code));
    QCOMPARE(picker->sumEdit(0)->text(), QStringLiteral("70.00"));
    QCOMPARE(card->visitEditor()->picker()->codes().value(m_fillingType).size(), 1);
    dispose(card);
}

// A child's entry: the card opens on the Fund's codes, which do not list the clinic's filling the
// entry holds, and the entry opened with "Muuda" counts it at the clinic's price all the same.
void TestTreatmentCard::childsChangedEntryCountsTheClinicsService()
{
    const quint16 doctor = quint16(Socket::user().id());
    Data::Appoint visit;
    m_server->run([&](DevServer &stand, Store &store) {
        const QDate today = stand.now().date();
        const QDate birth = today.addYears(-10);
        const QString firstTen = QStringLiteral("6") + birth.toString(QStringLiteral("yyMMdd")) + QStringLiteral("042");
        Data::Patient child;
        child.setFirstName(QStringLiteral("Laura"));
        child.setLastName(QStringLiteral("Lepik"));
        child.setGender(1);
        child.setBirthDate(birth);
        child.setPatientCode((firstTen + QString::number(Data::personalCodeCheckDigit(firstTen))).toLatin1());
        child.setCountry(49);
        child.setDoctorId(doctor);
        child = storePatient(store, child);
        Data::Appoint appoint(0, today, child, doctor);
        appoint.setAppStart(QTime(18, 0));
        appoint.setAppLength(1);
        appoint.setAppClinicId(2);
        appoint.setAppProfile("A66");
        appoint.setAppStatusId(2);
        visit = storeAppointment(store, appoint);
        visit.setAppPat(child);
        Data::ToothVisit entry;
        entry.setAppoint(visit);
        entry.addTooth(36);
        entry.setComment(QStringLiteral("Täidis"));
        entry.setCreatedBy(doctor);
        entry.setMapValue(QStringLiteral("cBy"), QString::number(doctor));
        entry.addHKCode(m_fillingType, "5102", QStringLiteral("Plomm, kliiniku hind"), 1.0, Data::StringMap());
        addToothEntry(store, entry);
    });
    QVERIFY(visit.appId() != 0);
    QPointer<ToothDialog> card = openCardOnDiary(visit);
    QVERIFY(card);
    QPushButton *change = nullptr;
    for (ToothVisitWidget *block : card->visitWidgets()) {
        auto *button = block->findChild<QPushButton *>(QStringLiteral("btnChange"));
        if (button && button->isVisibleTo(block) && button->isEnabled())
            change = button;
    }
    QVERIFY(change);
    change->click();
    WorkMaterialsView *picker = card->visitEditor()->picker();
    QCOMPARE(picker->page(), 0);
    QCOMPARE(picker->sumEdit(0)->text(), QStringLiteral("70.00"));
    dispose(card);
}

namespace {
// The mean colour of an image's pixels inside a path, and how many there were.
QColor meanColour(const QImage &image, const QPainterPath &path, int *count)
{
    qint64 red = 0, green = 0, blue = 0;
    *count = 0;
    const QRect bounds = path.boundingRect().toAlignedRect().intersected(image.rect());
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            if (!path.contains(QPointF(x + 0.5, y + 0.5)))
                continue;
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
            ++*count;
        }
    }
    return *count ? QColor(int(red / *count), int(green / *count), int(blue / *count)) : QColor();
}
} // namespace

void TestTreatmentCard::savedCrownIsDrawnAndFilled()
{
    const auto index = [](ToothDialog *card, const char *name) {
        return card->findChild<QLineEdit *>(QLatin1String(name))->text().toInt();
    };
    const auto statusChart = [](ToothDialog *card) -> QGraphicsView * {
        card->findChild<QToolBox *>(QStringLiteral("toothToolBox"))->setCurrentIndex(0);
        auto *chart = card->findChild<ToothStatusView *>();
        chart->setCurrentIndex(0);
        return chart->view(0);
    };
    // The patient in the chair is the first of today's demo visits, another one on another
    // weekday, and the demo's history may have filled tooth 36 or 46 before: the test needs both
    // untouched, so that the crown is the one work on them.
    bool cleared = false;
    m_server->run([this, &cleared](DevServer &, Store &store) {
        QSqlQuery clear(store.database());
        clear.prepare(QStringLiteral("DELETE FROM chartRecords WHERE patientId = ? AND objectId IN (6, 28)"));
        clear.addBindValue(quint32(m_visit.patientId()));
        cleared = clear.exec();
    });
    QVERIFY(cleared);
    // The indices of the patient's chart as it is, tooth 36 without a crown.
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    QTRY_VERIFY(statusChart(card)->scene() && !statusChart(card)->scene()->items().isEmpty());
    const int dmf = index(card, "formula_DMF");
    const int dt = index(card, "formula_DT");
    dispose(card);

    // A ceramic crown ("Keraamiline kroon (KK)", group 4 action 2) on tooth 36 in the patient's
    // status of today, as the card's status save stores it.
    Data::Tooth crowned;
    crowned.setObjectId(28);
    crowned.setToothId(36);
    crowned.setTypeId(1);
    crowned.setSideAction(4, 0, 2);
    crowned.setAppoint(m_visit);
    m_server->run([&crowned](DevServer &, Store &store) { addChartRecord(store, crowned); });

    card = openCard();
    QVERIFY(card);
    QGraphicsView *view = statusChart(card);
    QTRY_VERIFY(view->scene() && !view->scene()->items().isEmpty());
    // Tooth 36 and its twin 46 on the other side, which has no crown.
    GraphicsToothItem *crown = nullptr, *bare = nullptr;
    for (QGraphicsItem *item : view->scene()->items()) {
        if (auto *tooth = dynamic_cast<GraphicsToothItem *>(item)) {
            if (tooth->tooth() && tooth->tooth()->objectId() == 28)
                crown = tooth;
            else if (tooth->tooth() && tooth->tooth()->objectId() == 6)
                bare = tooth;
        }
    }
    QVERIFY(crown && bare);
    QTRY_COMPARE(crown->tooth()->groupAction(4), quint8(2));
    QVERIFY(bare->tooth()->groupAction(4) == 0);
    const QImage picture = view->viewport()->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
        picture.save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/crown-chart.png"));
    const QPainterPath crownArea = view->mapFromScene(crown->mapToScene(crown->composition().crownPath));
    const QPainterPath bareArea = view->mapFromScene(bare->mapToScene(bare->composition().crownPath));
    int crownPixels = 0, barePixels = 0;
    const QColor crownColour = meanColour(picture, crownArea, &crownPixels);
    const QColor bareColour = meanColour(picture, bareArea, &barePixels);
    QVERIFY2(crownPixels > 100 && barePixels > 100, qPrintable(QStringLiteral("%1 %2").arg(crownPixels).arg(barePixels)));
    // The crown shows in its catalogue colour, plainly apart from a tooth without one (grey).
    const QColor catalogue = toothActionColor(SharedToothData::instance()->action(4, 2));
    const QString seen = QStringLiteral("crown %1, bare %2, catalogue %3")
                             .arg(crownColour.name(), bareColour.name(), catalogue.name());
    QVERIFY2(bareColour.hsvSaturation() < 20, qPrintable(seen));
    QVERIFY2(crownColour.hsvSaturation() > 60, qPrintable(seen));
    QVERIFY2(qAbs(crownColour.hsvHue() - catalogue.hsvHue()) < 15, qPrintable(seen));

    // The indices count the crowned tooth as filled: in DMF, not as decayed.
    QTRY_COMPARE(index(card, "formula_DMF"), dmf + 1);
    QCOMPARE(index(card, "formula_DT"), dt);
    dispose(card);
}

void TestTreatmentCard::sideMenuFieldsComeBackFromTheServer()
{
    QPointer<ToothDialog> card = openCard();
    QVERIFY(card);
    // Every answer in: a late chart answer would take the card back to its diary.
    QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
    auto *views = card->findChild<QToolBox *>(QStringLiteral("toothToolBox"));
    auto *charts = card->findChild<ToothStatusView *>();
    const auto field = [&card](const char *name) { return card->findChild<QWidget *>(QLatin1String(name)); };
    const auto line = [&card](const char *name) { return card->findChild<QLineEdit *>(QLatin1String(name)); };
    const auto text = [&card](const char *name) { return card->findChild<QTextEdit *>(QLatin1String(name)); };
    const auto page = [&card] {
        return card->findChild<ToothMenu *>()->findChild<QStackedWidget *>(QStringLiteral("stack"))->currentWidget()->objectName();
    };
    // The doctor opens a status of the visit (a new one, or the visit's own changed).
    views->setCurrentIndex(0);
    charts->setCurrentIndex(0);
    QTRY_VERIFY(charts->view(0)->scene() && !charts->view(0)->scene()->items().isEmpty());
    auto *add = card->findChild<QPushButton *>(QStringLiteral("statusAddButton"));
    auto *change = card->findChild<QPushButton *>(QStringLiteral("statusChangeButton"));
    QPushButton *open = add->isEnabled() ? add : change;
    QVERIFY(open->isEnabled());
    open->click();
    QVERIFY(card->statusOpen());

    // The chart's diagnosis and comment on the overview page.
    QCOMPARE(page(), QStringLiteral("multiToothPage"));
    line("sMainDiag")->clear();
    QTest::keyClicks(line("sMainDiag"), QStringLiteral("K05.1"));
    text("statusMultiComments")->clear();
    QTest::keyClicks(text("statusMultiComments"), QStringLiteral("Igemed punetavad"));

    // Tooth 14, pointed at on the chart: its page, its diagnosis and comment.
    const auto toothItem = [](QGraphicsView *view, int position) -> GraphicsToothItem * {
        for (QGraphicsItem *item : view->scene()->items())
            if (auto *tooth = dynamic_cast<GraphicsToothItem *>(item))
                if (tooth->tooth() && tooth->tooth()->objectId() == position)
                    return tooth;
        return nullptr;
    };
    GraphicsToothItem *fourteen = toothItem(charts->view(0), 9);
    QVERIFY(fourteen);
    emit static_cast<AbstractToothScene *>(charts->view(0)->scene())->activateObject(fourteen->tooth());
    QCOMPARE(page(), QStringLiteral("singleToothPage"));
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("toothNumLabel"))->text(), QStringLiteral("14"));
    line("mainDiagnoses")->clear();
    QTest::keyClicks(line("mainDiagnoses"), QStringLiteral("K02.1"));
    text("statusComments")->clear();
    QTest::keyClicks(text("statusComments"), QStringLiteral("Lohk distaalselt"));

    // The periodontal page's comment.
    charts->setCurrentIndex(1);
    QCOMPARE(page(), QStringLiteral("paroPage"));
    text("paroComments")->clear();
    QTest::keyClicks(text("paroComments"), QStringLiteral("Taskud 4 mm"));

    // The orthodontic page: a tooth's width in the model analysis and the model number.
    charts->setCurrentIndex(3);
    QCOMPARE(page(), QStringLiteral("ortoPage"));
    card->findChild<QTabWidget *>(QStringLiteral("ortoTabWidget"))->setCurrentWidget(field("ortoTabWidthHeight"));
    line("orto_w_16")->clear();
    line("orto_w_16")->setFocus();
    QTest::keyClicks(line("orto_w_16"), QStringLiteral("9"));
    QTest::keyClick(line("orto_w_16"), Qt::Key_Tab);
    QTRY_VERIFY(!line("orto_w_16")->hasFocus());
    QCOMPARE(charts->scene(0)->teeth().value(16)->sideAction(103, 0), quint8(9));
    line("ortoModelNo")->clear();
    QTest::keyClicks(line("ortoModelNo"), QStringLiteral("M-77"));

    open->click();
    QTRY_VERIFY(!card->statusOpen());
    QVERIFY(card->closeGuard().unsavedPlace().isEmpty());
    QStringList asked;
    ToothDialog::setCloseQuestionRun([&asked](const QString &place) {
        asked << place;
        return true;
    });
    card->close();
    QTRY_VERIFY(card.isNull());
    QCOMPARE(asked, QStringList());
    // The card's local rows went with it: what shows next comes from the stand-in.
    QSqlQuery rows;
    rows.prepare(QStringLiteral("SELECT COUNT(*) FROM toothImageAdditional WHERE patientID = ?"));
    rows.addBindValue(m_visit.patientId());
    QVERIFY(rows.exec() && rows.next());
    QCOMPARE(rows.value(0).toInt(), 0);

    card = openCard();
    QVERIFY(card);
    QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
    views = card->findChild<QToolBox *>(QStringLiteral("toothToolBox"));
    charts = card->findChild<ToothStatusView *>();
    views->setCurrentIndex(0);
    charts->setCurrentIndex(0);
    QTRY_COMPARE(text("statusMultiComments")->toPlainText(), QStringLiteral("Igemed punetavad"));
    QCOMPARE(line("sMainDiag")->text(), QStringLiteral("K05.1"));
    QTRY_VERIFY(charts->view(0)->scene() && toothItem(charts->view(0), 9));
    emit static_cast<AbstractToothScene *>(charts->view(0)->scene())->activateObject(toothItem(charts->view(0), 9)->tooth());
    QCOMPARE(line("mainDiagnoses")->text(), QStringLiteral("K02.1"));
    QCOMPARE(text("statusComments")->toPlainText(), QStringLiteral("Lohk distaalselt"));
    charts->setCurrentIndex(1);
    QCOMPARE(text("paroComments")->toPlainText(), QStringLiteral("Taskud 4 mm"));
    charts->setCurrentIndex(3);
    QCOMPARE(line("ortoModelNo")->text(), QStringLiteral("M-77"));
    QCOMPARE(line("orto_w_16")->text(), QStringLiteral("9"));
    dispose(card);
    ToothDialog::setCloseQuestionRun(nullptr);
}

void TestTreatmentCard::visitDialogOpensTheActiveVisitsCard()
{
    // A booked visit ("Broneeritud") of today of another of the doctor's patients.
    const quint16 doctor = quint16(Socket::user().id());
    Data::Appoint booked;
    m_server->run([&](DevServer &stand, Store &store) {
        const QDate today = stand.now().date();
        for (const Data::Appoint &candidate : doctorAppointments(store, today, today, {doctor})) {
            if (candidate.patientId() != 0 && candidate.patientId() != m_visit.patientId() && candidate.appStatusId() == 1) {
                booked = candidate;
                booked.setAppPat(storedPatient(store, quint32(candidate.patientId())));
                break;
            }
        }
    });
    QVERIFY2(booked.appId() != 0, "the demo day holds a booked visit");
    const auto cardsOfPatient = [&booked] {
        QList<ToothDialog *> cards;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *card = qobject_cast<ToothDialog *>(window);
            if (card && card->isVisible() && card->appoint().patientId() == booked.patientId())
                cards << card;
        }
        return cards;
    };

    // The card opened from the calendar before the patient is in the chair: read only.
    QPointer<ToothDialog> before = openToothDialog(booked);
    QVERIFY(before);
    QVERIFY(!before->editModeEnabled());
    QVERIFY(!before->findChild<QPushButton *>(QStringLiteral("visitAddButton"))->isEnabled());

    // The visit window: "Aktiivne", then "Salvesta ja ava ravikaart".
    Calendar *calendar = (*m_run)->sessionWindow()->form()->calendar;
    bool shown = false;
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &shown] {
        auto *dialog = qobject_cast<AppointDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        shown = true;
        auto *statuses = namedChild<QListWidget>(dialog, "inputAppStatus");
        for (int row = 0; row < statuses->count(); ++row) {
            if (statuses->item(row)->data(Qt::UserRole).toInt() == 2) {
                statuses->setCurrentRow(row);
                statuses->item(row)->setSelected(true);
            }
        }
        namedChild<QPushButton>(dialog, "buttonSaveTooth")->click();
    });
    poll->start();
    m_run->answer = QMessageBox::Yes;
    calendar->showAppointDialog(booked);
    m_run->answer = QMessageBox::Cancel;
    QVERIFY(shown);

    // The patient's card now allows entries; the read-only one is gone.
    QTRY_VERIFY(before.isNull());
    QTRY_COMPARE(cardsOfPatient().size(), 1);
    QPointer<ToothDialog> after = cardsOfPatient().first();
    QCOMPARE(after->appoint().appId(), booked.appId());
    QCOMPARE(int(after->appoint().appStatusId()), 2);
    QVERIFY(after->editModeEnabled());
    QTRY_VERIFY(after->findChild<QPushButton *>(QStringLiteral("visitAddButton"))->isEnabled());
    dispose(after);
}

// A card opened from the calendar sets its visit's status after a bill on the visit as the
// calendar shows it now (here with a comment another workstation gave it since); a card opened
// without the calendar sets none.
void TestTreatmentCard::billStatusGoesOutOnTheCalendarsVisit()
{
    CalendarModel *model = (*m_run)->sessionWindow()->form()->calendar->calendarModel();
    QVERIFY(model);
    const auto cellOfVisit = [model, this] {
        const QHash<QModelIndex, Data::Appoint> shown = model->appoints();
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (it.value().appId() == m_visit.appId())
                return it.key();
        return QModelIndex();
    };
    QTRY_VERIFY(cellOfVisit().isValid());
    Data::Appoint shown = model->appoints().value(cellOfVisit());
    shown.setAppComment(QStringLiteral("Toodi kalendris edasi"));
    model->updateApp(shown, cellOfVisit());
    const auto stored = [this] {
        Data::Appoint visit;
        m_server->run([&visit, this](DevServer &, Store &store) { visit = storedAppointment(store, m_visit.appId()); });
        return visit;
    };
    QPointer<ToothDialog> card = qobject_cast<ToothDialog *>(AppointHooks::installed().openToothDialog(m_visit));
    QVERIFY(card);
    QVERIFY(bool(card->billing()->calendar()));
    Data::Bill open(4711);
    open.setStatus(Data::BillStatus(4711, 1));
    card->billing()->updateCalendarFromBill(open);
    QTRY_COMPARE(int(stored().appStatusId()), 3);
    QCOMPARE(stored().appComment(), QStringLiteral("Toodi kalendris edasi"));
    QCOMPARE(int(model->appoints().value(cellOfVisit()).appStatusId()), 3);
    dispose(card);

    QPointer<ToothDialog> alone = openToothDialog(m_visit);
    QVERIFY(alone);
    QVERIFY(!alone->billing()->calendar());
    dispose(alone);
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestTreatmentCard)
#include "tst_treatmentcard.moc"
