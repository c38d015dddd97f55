// The free-slot search panel: its lengths, the request it builds and what the stand-in answers,
// the period picked and handed on, and where the panel slides to. The reservations it leads to:
// the reservation dialog's countdown, slot table, removal, save and clean-up, the offer e-mail
// and the list that reopens a reservation, against the stand-in.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/reservationcells.h"
#include "client/src/kit/questions.h"
#include "client/src/messaging/messagetemplates.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/reservations/managereservwidget.h"
#include "client/src/reservations/reservations.h"
#include "client/src/reservations/reservedlistmodel.h"
#include "client/src/reservations/reserveslots.h"
#include "client/src/schedules/timeslotsearchdialog.h"
#include "client/src/slotsearch/servicestack.h"
#include "client/src/slotsearch/workscheduleslotsearch.h"
#include "devserver/appointments.h"
#include "devserver/patients.h"
#include "devserver/schedules.h"
#include "devserver/server.h"
#include "tests/schedules/schedulefixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "ui_managereservwidget.h"
#include "ui_reserveslots.h"
#include "ui_servicestack.h"
#include "ui_timeslotsearchdialog.h"
#include "ui_workscheduleslotsearch.h"

#include <QAbstractItemModelTester>
#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QStyleHints>
#include <QtTest>

namespace {

// A signed-in workstation whose firm settings the test sets.
struct Workstation
{
    // Declared before the socket so that it outlives it: members are destroyed in reverse order,
    // and the socket is built with a pointer to this host.
    CalendarHost host;
    std::unique_ptr<Socket> socket;

    // Takes the link's settings, signs in as the named user and waits until that has worked. The
    // name decides the id: "mari" becomes user 2, any other name user 3, so a test must add its
    // user to the test server under the same id, as "kati" is added under 3.
    Workstation(LinkFixture &link, const QString &user)
    {
        host.settings = link.host.settings;
        Data::Clinic clinic;
        clinic.setId(2);
        host.currentClinic = clinic;
        Data::User signedIn;
        signedIn.setId(user == QLatin1String("mari") ? 2 : 3);
        signedIn.setLevel(Data::User::DoctorLevel);
        host.currentUser = signedIn;
        // Monday 2 March 2026, an hour before the test server's working day begins at 9:00. The
        // panel's first dates and the filter on past periods count from this clock, so the
        // expected dates below hold whatever day the test runs.
        host.serverTime = QDateTime(QDate(2026, 3, 2), QTime(8, 0));
        socket = std::make_unique<Socket>(&host);
        socket->start();
        // The password may go out only over a link that is up, hence the first wait. The second
        // lets a test send requests as soon as the constructor is done.
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        socket->loginWithPassword(user, QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }
};

// A held period as the server hands it back.
QVariantMap heldSlot(int row, const QString &hash, int status = -1)
{
    // The row number moves the start by half an hour each: row 0 is 9:00, row 2 is 9:00 + 3600 s =
    // 10:00. Duration and length agree: 2 intervals of 15 minutes make the 30 minutes given in
    // slotDurMin.
    QVariantMap slot{{QStringLiteral("row"), row},
                     {QStringLiteral("slotClinicName"), QStringLiteral("Kesklinna Hambakliinik")},
                     {QStringLiteral("slotDocName"), QStringLiteral("Mari Maasikas")},
                     {QStringLiteral("slotDate"), QDate(2026, 3, 9)},
                     {QStringLiteral("slotTime"), QTime(9, 0).addSecs(row * 1800)},
                     {QStringLiteral("slotDurMin"), 30},
                     {QStringLiteral("slotClinic"), 2},
                     {QStringLiteral("slotDoc"), 2},
                     {QStringLiteral("interval"), 15},
                     {QStringLiteral("length"), 2},
                     {QStringLiteral("hash"), hash}};
    // A negative status leaves the key out altogether, which is the case of a period without a
    // status. The slot table test relies on this to tell an uncoloured row from the coloured ones.
    if (status >= 0)
        slot.insert(QStringLiteral("status"), status);
    return slot;
}

// Builds reservation 7 of patient 5 with slotCount half-hour periods whose hashes are h0, h1 and
// so on. A firstExpires of 0 stands for a reservation with no end time set yet; expiresInMin is
// the hold time asked for, in minutes, and must fit 16 bits.
Data::Reserved reservation(int status, int slotCount, qint64 firstExpires = 0, int expiresInMin = 0)
{
    Data::Reserved reserved;
    reserved.setId(7);
    reserved.setPatientID(5);
    reserved.setStatus(status);
    reserved.setFirstExpiresEpoch(firstExpires);
    reserved.setExpiresInMin(quint16(expiresInMin));
    QVariantMap slotMap;
    // The keys are numbers written as text, and a QVariantMap sorts by key text. With eleven
    // periods the order is 0, 1, 10, 2 and so on, not the order of insertion.
    for (int row = 0; row < slotCount; ++row)
        slotMap.insert(QString::number(row), heldSlot(row, QStringLiteral("h%1").arg(row)));
    reserved.setAppList(slotMap);
    return reserved;
}

// Puts one Estonian template with id 5 into the template table by way of a server answer, as the
// client would receive it. Call it before building a dialog: the tests then pick the template as
// entry 1, entry 0 being the empty choice.
void offerTemplate(const QString &text)
{
    Data::MessageTemplate offer;
    offer.setId(5);
    offer.setName(QStringLiteral("Aegade pakkumine"));
    offer.setSubject({{"EST", QStringLiteral("Teie broneeringuajad {knimi}")}});
    offer.setText({{"EST", text}});
    Data::Response answer(Data::MessageTemplateListType, QVariant::fromValue(Data::MessageTemplateList{offer}));
    answer.setStatus(Data::StatusSuccess);
    CreateTables::createMessageTemplatesTable(answer);
    // The table has been rewritten behind the shared model's back, so the model has to read it
    // again before a dialog can offer the template.
    Model::instance()->messageTemplatesModel()->refresh();
}

// The clinic's extra services: code, name, group, length, price, prepayment and performers;
// Kati (ann), Mari (mari) and the nurse Liis (liis).
void serviceTables()
{
    // The last column names the performers, either by user name (ann, mari, liis) or by the group
    // code ODE, which the picker shows as the nurses. Service 1004 has none, and 1006 also names a
    // user who does not exist. Six services belong to RAVI and one to ANALÜÜSID; the group counts
    // checked later follow from that.
    ModelFixture::codeTable(QStringLiteral("priceList_additional"), 9,
                            {{"1", "1001", "Konsultatsioon", "RAVI", "", "30", "20", "1", "", "ART_TEOSTAJA=ann,ODE"},
                             {"2", "1002", "Plomm", "RAVI", "", "40", "45", "0", "", "ART_TEOSTAJA=mari"},
                             {"3", "1003", "Hügieen", "RAVI", "", "45", "30", "0", "", "ART_TEOSTAJA=ODE"},
                             {"4", "2001", "Vereanalüüs", "ANALÜÜSID", "", "10", "5", "0", "", "ART_TEOSTAJA=mari"},
                             {"5", "1004", "Röntgen", "RAVI", "", "15", "10", "0", "", ""},
                             {"6", "1005", "Kroon", "RAVI", "", "60", "300", "1", "", "ART_TEOSTAJA=ann"},
                             {"7", "1006", "Valgendamine", "RAVI", "", "30", "80", "0", "", "ART_TEOSTAJA=liis,kadunud"}});
    // A price per doctor: the picker asks for doctor 0 only.
    ModelFixture::codeTable(QStringLiteral("priceList_addPrices"), 5,
                            {{"1", "0", "99.5", "1001", "", QVariant()}, {"2", "2", "1", "1002", "", QVariant()}});
    // The fifth text of each person is the speciality. Liis has N500, and this is what ties her to
    // the nurses' group ODE in the picker, although no service lists her and ODE together.
    Data::UserList users;
    for (const auto &person : QList<QStringList>{{"2", "mari", "Mari", "Maasikas", ""},
                                                 {"3", "ann", "Kati", "Karu", ""},
                                                 {"4", "liis", "Liis", "Lepp", "N500"}}) {
        Data::User user;
        user.setId(person.at(0).toUInt());
        user.setUserName(person.at(1));
        user.setFirstName(person.at(2));
        user.setLastName(person.at(3));
        user.setLevel(Data::User::DoctorLevel);
        user.setClinics({2});
        // An empty speciality is not stored, so Mari and Kati have no such parameter at all rather
        // than an empty one.
        if (!person.at(4).isEmpty())
            user.setParam(QStringLiteral("speciality"), person.at(4));
        users << user;
    }
    Model::instance()->doctorListModel()->setUsers(users);
}

// Codes in the order shown. Only top-level rows are services; their children are performers and
// are left out.
QStringList listedCodes(const ServiceStack &picker)
{
    QStringList codes;
    for (int row = 0; row < picker.ui->doctorSelect->topLevelItemCount(); ++row)
        codes << picker.ui->doctorSelect->topLevelItem(row)->text(0);
    return codes;
}

// Chooses a service the way a click does: the row is made current first, because the picker's slot
// is handed the tree's current index. The code must be among the rows listed at the moment, so a
// group has to be selected beforehand.
void choose(ServiceStack &picker, const QString &code)
{
    QTreeWidget *tree = picker.ui->doctorSelect;
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        if (tree->topLevelItem(row)->text(0) == code) {
            tree->setCurrentItem(tree->topLevelItem(row));
            picker.doctorItemSelected(tree->currentIndex());
            // Choosing narrows the list, which can change or remove rows of this tree. The loop
            // therefore ends here and touches no item after the slot has run.
            return;
        }
    }
    // Names the code in the failure text, since the line reported is this one and not that of the
    // test which asked for it.
    QFAIL(qPrintable(QStringLiteral("%1 is not listed").arg(code)));
}

QStringList boxTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so the
// fixtures held in the members are new every time. The link to a test server is made only by the
// tests that talk to one; in the others m_link stays null.
class TestFreeSlots : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init(), so the data types are registered before any fixture,
    // socket or signal spy handles them.
    void initTestCase() { Data::registerTypes(); }
    void init()
    {
        // Made first and released last: the notifier and the link of a test are gone before the
        // fixture that they run on.
        m_fixture = std::make_unique<ScheduleFixture>();
        m_boxes = std::make_unique<RecordingNotifier>();
    }
    void cleanup()
    {
        // The factory is static and would outlive the test that installed it. Clearing it here
        // rather than at the end of that test also covers a test that stops at a failed check.
        TimeSlotSearchDialog::setReservationFactory({});
        m_boxes.reset();
        m_link.reset();
        m_fixture.reset();
    }

    // The panel offers multiples of the calendar interval up to three hours. An interval of 15
    // gives 12 entries, the last one exactly 180 minutes; 25 gives 7, since 7 x 25 = 175 still
    // fits and 200 does not.
    void lengthsInCalendarIntervals_data()
    {
        QTest::addColumn<QVariant>("interval");
        QTest::addColumn<QStringList>("lengths");
        const QStringList quarters{"15 min", "30 min", "45 min", "1 h 0 min", "1 h 15 min", "1 h 30 min",
                                   "1 h 45 min", "2 h 0 min", "2 h 15 min", "2 h 30 min", "2 h 45 min", "3 h 0 min"};
        QTest::newRow("15") << QVariant(15) << quarters;
        QTest::newRow("25") << QVariant(25)
                            << QStringList{"25 min", "50 min", "1 h 15 min", "1 h 40 min", "2 h 5 min", "2 h 30 min",
                                           "2 h 55 min"};
        // An invalid QVariant makes the test leave the setting alone, so this row covers a firm
        // that has no interval configured, apart from the rows with an unusable value.
        QTest::newRow("absent") << QVariant() << quarters;
        QTest::newRow("zero counts as 15") << QVariant(0) << quarters;
        QTest::newRow("negative counts as 15") << QVariant(-10) << quarters;
    }

    void lengthsInCalendarIntervals()
    {
        QFETCH(QVariant, interval);
        QFETCH(QStringList, lengths);
        // The setting has to be in place before the panel is built, because the list of lengths is
        // expected right after construction.
        if (interval.isValid())
            m_fixture->host.set("Calendar/interval", interval);
        QWidget window;
        WorkScheduleSlotSearch panel(&window);
        QCOMPARE(boxTexts(panel.ui->comboBoxMinLen), lengths);
        // Entries carry their length in minutes. For 25 the second one holds 50; for 0 and -10 the
        // interval reported by the panel must itself be 15, which makes it 30.
        QCOMPARE(panel.ui->comboBoxMinLen->itemData(1).toInt(), 2 * panel.interval());
        QVERIFY(panel.ui->selectServiceStack->isHidden());
        QVERIFY(panel.ui->doctorList->isHidden());
        // The work-time types in their order, each with the text the server filters by.
        QCOMPARE(panel.ui->listWidgetVisitType->count(), 3);
        QCOMPARE(panel.ui->listWidgetVisitType->item(2)->text(), QStringLiteral("Veebiaeg"));
        QCOMPARE(panel.ui->listWidgetVisitType->item(2)->data(Qt::UserRole).toString(), QStringLiteral("Veeb"));
    }

    void serviceLengthsPickOrAddTheirEntry()
    {
        // With hourly intervals the box starts with 1, 2 and 3 hours, few enough for a service to
        // need more than the longest of them.
        m_fixture->host.set("Calendar/interval", 60);
        QWidget window;
        WorkScheduleSlotSearch panel(&window);
        QCOMPARE(panel.ui->comboBoxMinLen->count(), 3);
        // The argument counts intervals, not minutes: 2 x 60 = 120 minutes is already listed as
        // entry 1, so that entry is selected and nothing is added.
        panel.serviceStackLengthChange(2);
        QCOMPARE(panel.ui->comboBoxMinLen->currentIndex(), 1);
        QCOMPARE(panel.ui->comboBoxMinLen->count(), 3);
        // 4 x 60 = 240 minutes lies beyond the listed three hours, so an entry is appended and
        // becomes current.
        panel.serviceStackLengthChange(4);
        QCOMPARE(panel.ui->comboBoxMinLen->count(), 4);
        QCOMPARE(panel.ui->comboBoxMinLen->currentText(), QStringLiteral("4 h 0 min"));
        // A length of 0 matches no entry and must not add one either: the box is left without a
        // choice until the closing search dialog puts it back on its first entry.
        panel.serviceStackLengthChange(0);
        QCOMPARE(panel.ui->comboBoxMinLen->currentIndex(), -1);
        panel.searchDialogClosed(0);
        QCOMPARE(panel.ui->comboBoxMinLen->currentIndex(), 0);
    }

    void clinicChoiceListsItsDoctors()
    {
        QWidget window;
        WorkScheduleSlotSearch panel(&window);
        QSignalSpy changed(&panel, &WorkScheduleSlotSearch::clinicSelectionChanged);
        // The first item added to an empty combo box becomes current by itself and so reports a
        // change. The second leaves the current item alone, which is why one signal is expected
        // after two additions.
        panel.clinicBox()->addItem(QStringLiteral("Kõik kliinikud"), -1);
        panel.clinicBox()->addItem(QStringLiteral("Kesklinna Hambakliinik"), 2);
        QCOMPARE(changed.size(), 1);
        // Doctors are listed surname first and sorted by it, behind a blank entry with the value
        // -1 that stands for any doctor. In that order Mari, user 2, is entry 2.
        QCOMPARE(boxTexts(panel.ui->comboBoxDoc), (QStringList{"   ", "Karu Kati", "Maasikas Mari", "Tamm Jaan"}));
        QCOMPARE(panel.ui->comboBoxDoc->itemData(0).toInt(), -1);
        QCOMPARE(panel.ui->comboBoxDoc->itemData(2).toInt(), 2);
        // A doctor is chosen first so that the reset caused by the group choice below can be seen;
        // on the blank entry the check would pass without any reset.
        panel.ui->comboBoxDoc->setCurrentIndex(2);
        panel.groupBox()->addItem(QStringLiteral("Kõik arstid"), 0);
        panel.groupBox()->addItem(QStringLiteral("Lapsed"), 1);
        panel.groupBox()->setCurrentIndex(1);
        QCOMPARE(panel.ui->comboBoxDoc->currentIndex(), 0); // a group choice means any doctor
    }

    void slidesFromTheCornerAndStaysWhereDragged()
    {
        QWidget window;
        window.resize(1000, 800);
        WorkScheduleSlotSearch panel(&window);
        // A child that has been hidden explicitly stays hidden when its window is shown. Without
        // this the panel would appear with the window and setVisibleAnimate would find it shown
        // already.
        panel.hide();
        window.show();
        panel.setVisibleAnimate(true);
        QVERIFY(panel.isVisible());
        // QRect takes its two corners as inclusive, so a right edge one less than the left makes a
        // width of 1000 - 1000 = 0. The slide thus starts from an empty rectangle at the window's
        // bottom right corner.
        QCOMPARE(panel.animation()->startValue().toRect(), QRect(QPoint(1000, 800), QPoint(999, 799)));
        // Inclusive corners again: 982 - 620 + 1 = 363 wide and 749 - 325 + 1 = 425 high. In the
        // window of 1000 x 800 this leaves 17 pixels free on the right and 50 below.
        QCOMPARE(panel.animation()->endValue().toRect(), QRect(QPoint(620, 325), QPoint(982, 749)));
        QCOMPARE(panel.animation()->endValue().toRect().size(), QSize(363, 425));
        // Jumps to the end of the slide instead of waiting for it, which keeps the test
        // independent of timer speed.
        panel.animation()->setCurrentTime(panel.animation()->duration());
        QCOMPARE(panel.geometry(), QRect(QPoint(620, 325), QPoint(982, 749)));

        // Showing a shown panel starts nothing.
        panel.animation()->stop();
        panel.setVisibleAnimate(true);
        QCOMPARE(panel.animation()->state(), QAbstractAnimation::Stopped);

        // A drag moves it; hiding shrinks it into the corner, the next show ends where it was dragged.
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(10, 10));
        // Built by hand because the drag is judged by the global position: the pointer is still at
        // (10, 10) in panel coordinates but 200 pixels to the left and 100 up on the screen. That
        // moves the panel from (620, 325) to (420, 225).
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), panel.mapToGlobal(QPoint(10, 10)) - QPoint(200, 100),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &move);
        QCOMPARE(panel.pos(), QPoint(420, 225));
        // Hiding plays the same animation backwards, so the panel must not be hidden yet at this
        // point; it goes when the animation has run down.
        panel.setVisibleAnimate(false);
        QCOMPARE(panel.animation()->direction(), QAbstractAnimation::Backward);
        // For an animation that runs backwards, time 0 is the end, and reaching it stops the
        // animation. The panel's hiding follows from that, hence the short wait in the next check.
        panel.animation()->setCurrentTime(0);
        QTRY_VERIFY(panel.isHidden());
        panel.setVisibleAnimate(true);
        // The end of the slide is taken from where the drag left the panel, with its size
        // unchanged, and no longer from the window's corner.
        QCOMPARE(panel.animation()->endValue().toRect(), QRect(QPoint(420, 225), QSize(363, 425)));
    }

    // The panel floats over the calendar: what lies beneath does not show between its labels.
    void panelHidesWhatLiesBeneath()
    {
        QWidget window;
        window.resize(1000, 800);
        // Everything under the panel is painted pure red, the window as well as the child widget
        // that fills it, so a single red pixel inside the panel's area proves a gap.
        QPalette red = window.palette();
        red.setColor(QPalette::Window, Qt::red);
        window.setPalette(red);
        window.setAutoFillBackground(true);
        auto *beneath = new QWidget(&window);
        beneath->setGeometry(window.rect());
        beneath->setAutoFillBackground(true);
        WorkScheduleSlotSearch panel(&window);
        // Child widgets inherit their parent's palette, so the panel would paint its own
        // background red as well. A plain grey of its own lets the red stand only for what lies
        // beneath.
        QPalette plain = panel.palette();
        plain.setColor(QPalette::Window, QColor(240, 240, 240));
        panel.setPalette(plain);
        panel.setGeometry(QRect(QPoint(620, 325), QSize(363, 425)));
        panel.show();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage picture = window.grab().toImage();
        int redPixels = 0;
        // Samples every third pixel in both directions, from 5 pixels inside the panel's top left
        // corner at (620, 325) to about 5 short of the opposite one, so the frame at the edge
        // stays out of it.
        for (int y = 330; y < 745; y += 3) {
            for (int x = 625; x < 978; x += 3)
                redPixels += picture.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
        }
        QCOMPARE(redPixels, 0);
    }

    void tooShortASearchAsksNothing()
    {
        QWidget window;
        WorkScheduleSlotSearch panel(&window);
        // With no entries the box has no current length at all. The search has to stop at its own
        // length check: one message, and no result list opened.
        panel.ui->comboBoxMinLen->clear();
        panel.on_buttonSearch_clicked();
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].title, QStringLiteral("Miinimum pikkus"));
        QCOMPARE(m_boxes->boxes[0].text, QStringLiteral("Otsingu aja miinimum pikkus liiga lühike!"));
        QVERIFY(!panel.searchDialog()->isVisible());
    }

    void searchAndPickAgainstTheStandIn()
    {
        m_link = std::make_unique<LinkFixture>();
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        // The test server answers a type of request only when a handler for it is installed, so
        // both the appointments and the work schedules are set up before the workstation connects.
        m_link->server->run([](DevServer &server, Store &) {
            installAppointments(server);
            installWorkSchedules(server);
        });
        Workstation station(*m_link, QStringLiteral("mari"));
        // The range is in days and counts from the server's date: 2 March + 3 gives 5 March as the
        // last day searched. The panel reads it while it is built, so it must be set first.
        station.host.set("WorkSchedule/v2searchRange", 3);
        // Cuts the doctor list down to Mari and assigns her to clinic 2, so that she is still
        // offered once that clinic is chosen below.
        Data::User mari = Model::doctor(2, false);
        mari.setClinics({2});
        Model::instance()->doctorListModel()->setUsers({mari});
        QWidget window;
        window.resize(1000, 800);
        WorkScheduleSlotSearch panel(&window);
        QCOMPARE(panel.ui->dateFrom->date(), QDate(2026, 3, 2));
        QCOMPARE(panel.ui->dateTill->date(), QDate(2026, 3, 5));
        panel.clinicBox()->addItem(QStringLiteral("Kõik kliinikud"), -1);
        panel.clinicBox()->addItem(QStringLiteral("Kesklinna Hambakliinik"), 2);
        panel.groupBox()->addItem(QStringLiteral("Kõik arstid"), 0);
        // Entry 1 is 30 minutes, which has to travel as 1800: the request counts the minimum
        // length in seconds.
        panel.ui->comboBoxMinLen->setCurrentIndex(1);
        panel.ui->dateTill->setDate(QDate(2026, 3, 2));
        panel.on_buttonSearch_clicked();
        QVERIFY(panel.searchDialog()->isVisible());
        // The result list opens at once, but its rows come with the answer, so the test has to
        // wait for them before reading the request record and the table.
        QVERIFY(LinkFixture::waitFor([&] { return panel.searchDialog()->resultModel()->rowCount() > 0; }));

        const Data::Request sent = m_link->server->requests(Data::WorkScheduleSlotsType).value(0);
        // With the blank doctor entry the id goes out as the text "-1", not as a number. The
        // comparison is made against a text QVariant so that a change of type would show.
        QCOMPARE(sent.parameter(QStringLiteral("userId")), QVariant(QStringLiteral("-1")));
        QCOMPARE(sent.parameter(QStringLiteral("clinicId")).toInt(), -1);
        // Group 0 means all doctors and is expressed by leaving the key out, whereas an empty
        // choice of types is sent as an empty list under its key.
        QVERIFY(!sent.parameters().contains(QStringLiteral("groupId")));
        QVERIFY(sent.parameters().contains(QStringLiteral("textColList")));
        QVERIFY(sent.parameter(QStringLiteral("textColList")).toStringList().isEmpty());
        QCOMPARE(sent.parameter(QStringLiteral("minVisitLen")).toInt(), 1800);
        QCOMPARE(sent.parameter(QStringLiteral("ffa")), QVariant(false));
        QCOMPARE(sent.parameter(QStringLiteral("dateFrom")).toDate(), QDate(2026, 3, 2));

        // A chosen doctor, group and type travel as the server reads them.
        panel.clinicBox()->setCurrentIndex(1);
        panel.ui->comboBoxDoc->setCurrentIndex(panel.ui->comboBoxDoc->findData(2));
        panel.groupBox()->addItem(QStringLiteral("Lapsed"), 1);
        // The third type is selected before the first on purpose: the list sent below reads Veeb,
        // Ravi, the order of selection here and not that of the list.
        panel.ui->listWidgetVisitType->item(2)->setSelected(true);
        panel.ui->listWidgetVisitType->item(0)->setSelected(true);
        panel.groupBox()->setCurrentIndex(1);
        // The group choice just above has put the doctor box back to its blank entry, so Mari is
        // picked again. Without this line the request would carry "-1" instead of her id.
        panel.ui->comboBoxDoc->setCurrentIndex(panel.ui->comboBoxDoc->findData(2));
        panel.on_buttonSearch_clicked();
        // The list may still hold rows from the first search, so the wait is for the second
        // request to reach the server rather than for rows to appear.
        QVERIFY(LinkFixture::waitFor([&] { return m_link->server->requests(Data::WorkScheduleSlotsType).size() == 2; }));
        const Data::Request chosen = m_link->server->requests(Data::WorkScheduleSlotsType).value(1);
        QCOMPARE(chosen.parameter(QStringLiteral("userId")), QVariant(QStringLiteral("2")));
        QCOMPARE(chosen.parameter(QStringLiteral("groupId")).toInt(), 1);
        QCOMPARE(chosen.parameter(QStringLiteral("clinicId")).toInt(), 2);
        QCOMPARE(chosen.parameter(QStringLiteral("textColList")).toStringList(), (QStringList{"Veeb", "Ravi"}));
        QVERIFY(LinkFixture::waitFor([&] { return panel.searchDialog()->resultModel()->rowCount() > 0; }));

        // A click on a found period hands it on through the panel.
        QSignalSpy picked(&panel, &WorkScheduleSlotSearch::selected);
        QTableView *table = panel.searchDialog()->form()->tableView;
        table->selectRow(0);
        // The slot is called directly with an index of the table's own model, since that is what
        // the view would hand over on a click.
        panel.searchDialog()->slot_rowClicked(table->model()->index(0, 0));
        QCOMPARE(picked.size(), 1);
        // Positions in the signal count: 0 is the date, 2 the start time. Argument 3, the length
        // in minutes, is checked in the test of a search during the day.
        QCOMPARE(picked[0][0].toDate(), QDate(2026, 3, 2));
        QCOMPARE(picked[0][1].toInt(), 2);
        QCOMPARE(picked[0][2].toTime(), QTime(9, 0));
        QCOMPARE(picked[0][4].toInt(), 2);
        // A period is taken with a single click, and the list closes itself as part of that.
        QVERIFY(!panel.searchDialog()->isVisible());
    }


    // Free periods are offered as the server's clock stands: one that has ended is not free to
    // book; one that runs is offered from its first row not yet begun.
    void offeredAroundNow_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("lastStart");
        QTest::addColumn<QTime>("offered"); // invalid: not offered
        const QDate monday(2026, 3, 2);
        // Joins a day and a clock time into one moment; the seconds default to 0 and are given
        // only where they decide the case.
        const auto at = [](const QDate &day, int h, int m, int s = 0) { return QDateTime(day, QTime(h, m, s)); };
        QTest::newRow("before the day's periods") << at(monday, 8, 0) << monday << QTime(9, 0) << QTime(12, 15) << QTime(9, 0);
        QTest::newRow("at its start") << at(monday, 9, 0) << monday << QTime(9, 0) << QTime(12, 15) << QTime(9, 0);
        // The rows of a period lie 15 minutes apart. At 10:07:30 the row of 10:00 has begun, so
        // the next one, 10:15, is the first offered.
        QTest::newRow("inside, between rows") << at(monday, 10, 7, 30) << monday << QTime(9, 0) << QTime(12, 15) << QTime(10, 15);
        QTest::newRow("inside, on a row") << at(monday, 10, 15) << monday << QTime(9, 0) << QTime(12, 15) << QTime(10, 15);
        // One second is enough to count a row as begun: at 10:15:00 it is still offered, at
        // 10:15:01 the offer moves on to 10:30.
        QTest::newRow("inside, a second into a row") << at(monday, 10, 15, 1) << monday << QTime(9, 0) << QTime(12, 15) << QTime(10, 30);
        // Rows are counted from the period's own start and not from the full hour: 9:10, then
        // 9:25. At 9:20 the answer is therefore 9:25, where rounding to clock quarters would give
        // 9:30.
        QTest::newRow("rows off the clock's quarters") << at(monday, 9, 20) << monday << QTime(9, 10) << QTime(11, 55) << QTime(9, 25);
        // lastStart is the start of the last row, not the end of the period. At 12:20 that row,
        // 12:15, has begun and nothing is left to offer, although it runs on until 12:30.
        QTest::newRow("its last row begun") << at(monday, 12, 20) << monday << QTime(9, 0) << QTime(12, 15) << QTime();
        QTest::newRow("its last row ahead") << at(monday, 12, 14) << monday << QTime(9, 0) << QTime(12, 15) << QTime(12, 15);
        QTest::newRow("after all, at 19:25") << at(monday, 19, 25) << monday << QTime(9, 0) << QTime(12, 15) << QTime();
        QTest::newRow("a later day, at 19:25") << at(monday, 19, 25) << monday.addDays(1) << QTime(9, 0) << QTime(12, 15) << QTime(9, 0);
        QTest::newRow("an earlier day") << at(monday, 8, 0) << monday.addDays(-1) << QTime(9, 0) << QTime(16, 45) << QTime();
        // The date is compared before the time. Ten past midnight is earlier than 9:00 on the
        // clock, yet yesterday's period is over and must not come back.
        QTest::newRow("yesterday's, after midnight") << at(monday.addDays(1), 0, 10) << monday << QTime(9, 0) << QTime(16, 45) << QTime();
        QTest::newRow("today's, after midnight") << at(monday.addDays(1), 0, 10) << monday.addDays(1) << QTime(9, 0) << QTime(16, 45)
                                                 << QTime(9, 0);
        // The row after 23:45 would be midnight, which as a QTime wraps to 00:00 and compares as
        // earlier than the last row. The step must not be taken for a valid start, so nothing is
        // offered.
        QTest::newRow("running at midnight's step") << at(monday, 23, 50) << monday << QTime(23, 0) << QTime(23, 45) << QTime();
    }
    void offeredAroundNow()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, date);
        QFETCH(QTime, start);
        QFETCH(QTime, lastStart);
        QFETCH(QTime, offered);
        // The function is static and gets the clock and the interval as arguments, so the cases
        // need neither a server nor a dialog.
        const std::optional<QTime> from = TimeSlotSearchDialog::offeredFrom(date, start, lastStart, now, 15);
        // Checked first because it covers both outcomes: an invalid time in the data means that no
        // value may come back, and only an existing value can be compared below.
        QCOMPARE(from.has_value(), offered.isValid());
        if (from)
            QCOMPARE(*from, offered);
    }

    // Against the stand-in at 10:07 of a Monday: that day's free time is listed from 10:15 with
    // what is left of it, the next day's whole; nothing of the morning that has gone.
    void aSearchDuringTheDayOffersNoPastTime()
    {
        m_link = std::make_unique<LinkFixture>();
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        m_link->server->run([](DevServer &server, Store &) {
            installAppointments(server);
            installWorkSchedules(server);
        });
        Workstation station(*m_link, QStringLiteral("mari"));
        {
            // The socket is running by now, so the clock is changed under the host's mutex. The
            // constructor of Workstation could set it without a lock because no socket existed
            // then.
            QMutexLocker lock(&station.host.mutex);
            station.host.serverTime = QDateTime(QDate(2026, 3, 2), QTime(10, 7, 30));
        }
        Data::User mari = Model::doctor(2, false);
        mari.setClinics({2});
        Model::instance()->doctorListModel()->setUsers({mari});
        QWidget window;
        window.resize(1000, 800);
        WorkScheduleSlotSearch panel(&window);
        // The only entry added, so it becomes current at once and fills the doctor list; that is
        // why Mari can be looked up two lines further on.
        panel.clinicBox()->addItem(QStringLiteral("Kesklinna Hambakliinik"), 2);
        panel.groupBox()->addItem(QStringLiteral("Kõik arstid"), 0);
        panel.ui->comboBoxDoc->setCurrentIndex(panel.ui->comboBoxDoc->findData(2));
        panel.ui->dateFrom->setDate(QDate(2026, 3, 2));
        panel.ui->dateTill->setDate(QDate(2026, 3, 3));
        panel.on_buttonSearch_clicked();
        QStandardItemModel *rows = panel.searchDialog()->resultModel();
        QVERIFY(LinkFixture::waitFor([&] { return rows->rowCount() > 0; }));
        // Joins the columns for date, start, shown time and minutes into one text per row.
        // Expected are 10:15 to 17:00, which is 6 h 45 min or 405 minutes, for the running day,
        // and 9:00 to 17:00, 480 minutes, for the next.
        QStringList listed;
        for (int row = 0; row < rows->rowCount(); ++row)
            listed << QStringLiteral("%1 %2 %3 %4").arg(rows->item(row, 1)->text(), rows->item(row, 2)->text(), rows->item(row, 5)->text(),
                                                        rows->item(row, 8)->text());
        // The stand-in's day: 09:00 to 17:00, its last row at 16:45.
        QCOMPARE(listed, (QStringList{"2026-03-02 10:15:00 10:15 405", "2026-03-03 09:00:00 09:00 480"}));
        QSignalSpy picked(&panel, &WorkScheduleSlotSearch::selected);
        QTableView *table = panel.searchDialog()->form()->tableView;
        table->selectRow(0);
        panel.searchDialog()->slot_rowClicked(table->model()->index(0, 0));
        QCOMPARE(picked.size(), 1);
        // What is handed on is the shortened period. If the original start were passed, the
        // calendar would receive 9:00, a time already gone.
        QCOMPARE(picked[0][2].toTime(), QTime(10, 15));
        // The length is what remains of the period, 405 minutes, and not the minimum length that
        // was searched for.
        QCOMPARE(picked[0][3].toInt(), 405);
    }


    // ---- the reservation dialog ----

    void holdTimeInWholeHours_data()
    {
        QTest::addColumn<int>("expiresInMin");
        QTest::addColumn<QVariant>("defaultHours");
        QTest::addColumn<int>("hours");
        // A hold time of 0 minutes stands for none given. Then the firm's default counts, or one
        // hour if the firm has set nothing.
        QTest::newRow("none: the default of 1") << 0 << QVariant() << 1;
        QTest::newRow("none: the firm's default") << 0 << QVariant(5) << 5;
        // A week is 7 x 24 = 168 hours, and a larger default is cut down to it.
        QTest::newRow("none: at most a week") << 0 << QVariant(500) << 168;
        // The reservation's own time wins over the default of 3, and the part of an hour is
        // dropped: 90 / 60 gives 1.
        QTest::newRow("90 minutes: 1 hour") << 90 << QVariant(3) << 1;
        QTest::newRow("3 hours") << 180 << QVariant() << 3;
    }

    void holdTimeInWholeHours()
    {
        QFETCH(int, expiresInMin);
        QFETCH(QVariant, defaultHours);
        QFETCH(int, hours);
        if (defaultHours.isValid())
            m_fixture->host.set("ReserveSlots/defTimeout", defaultHours);
        ReserveSlots dialog(nullptr, reservation(1, 1, 0, expiresInMin), true);
        QCOMPARE(dialog.form()->label->text(), QStringLiteral("Säilita reserveeringuid"));
        QCOMPARE(dialog.form()->reservTimeout->value(), hours);
        // The dialog writes the whole hours back into the reservation, so the 90 minutes given
        // become 60 when it is saved. The largest case, 168 x 60 = 10080, still fits the 16-bit
        // field.
        QCOMPARE(int(dialog.reserved().expiresInMin()), hours * 60);
        // A change in the box must reach the reservation at once, since reserved() is read without
        // any button pressed.
        dialog.form()->reservTimeout->setValue(7);
        QCOMPARE(int(dialog.reserved().expiresInMin()), 7 * 60);
    }

    void countdownByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expiresInSecs");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("timer");
        QTest::newRow("sent, 10 minutes left") << 1 << 600 << false << "Aega jäänud: 10 min" << false << true;
        // Remaining time counts in whole minutes, so 59 seconds are 0 and the text already says
        // expired. The dialog is not locked by that: its status is still 1, and locking at opening
        // goes by status.
        QTest::newRow("sent, 59 seconds left") << 1 << 59 << false << "Aegunud" << false << false;
        QTest::newRow("expired") << 2 << -3600 << false << "Aegunud" << true << false;
        QTest::newRow("booked") << 3 << -60 << false << "Broneeritud" << true << false;
        // This row and the next have the same status and no end time; they differ only in whether
        // the dialog is adding a reservation, and that decides the wording.
        QTest::newRow("cancelled while adding") << 4 << 0 << true << "Tühistatud lisamisel" << true << false;
        QTest::newRow("cancelled") << 4 << 0 << false << "Tühistatud" << true << false;
        // Without an end time there is nothing to show yet, but the timer has to run all the same,
        // because the hold on the periods is counted down while the dialog is open.
        QTest::newRow("unsent: no label before the first tick") << 1 << 0 << false << "" << false << true;
        // A status the dialog does not know locks it, the cautious side, and shows no text.
        QTest::newRow("unknown status") << 9 << 0 << false << "" << true << false;
    }

    void countdownByStatus()
    {
        QFETCH(int, status);
        QFETCH(int, expiresInSecs);
        QFETCH(bool, adding);
        QFETCH(QString, label);
        QFETCH(bool, readOnly);
        QFETCH(bool, timer);
        const QDateTime now = m_fixture->host.serverTime;
        // An offset of 0 is turned into an end time of 0, meaning none set, and not into an end at
        // this very moment.
        const qint64 expiry = expiresInSecs != 0 ? now.addSecs(expiresInSecs).toSecsSinceEpoch() : 0;
        ReserveSlots dialog(nullptr, reservation(status, 2, expiry), adding);
        QCOMPARE(dialog.form()->timeRemaining->text(), label);
        QCOMPARE(dialog.isReadOnly(), readOnly);
        QCOMPARE(dialog.timerRunning(), timer);
        // The hold time can be chosen only while no end time is fixed; once one is set the group
        // is disabled, even if the dialog is not read-only.
        QCOMPARE(dialog.form()->groupBox_2->isEnabled(), expiry == 0);
        QCOMPARE(dialog.form()->sendReserveSlots->isEnabled(), !readOnly);
        QCOMPARE(dialog.form()->reservedTab->isTabEnabled(1), !readOnly);
        // A click on a row is what enables the remove button. In a read-only dialog the same click
        // must leave it disabled.
        dialog.on_slotList_clicked(dialog.slotModel()->index(0, 1));
        QCOMPARE(dialog.form()->removeSlot->isEnabled(), !readOnly);
    }

    void countdownRunsOut()
    {
        // Adding: the dialog gives up at the minute the hold ends.
        ReserveSlots adding(nullptr, reservation(0, 1), true);
        // Stands in for the minutes the server allows. The label follows at once, without waiting
        // for a tick.
        adding.setMinutesLeft(2);
        QCOMPARE(adding.form()->timeRemaining->text(), QStringLiteral("Aega jäänud: 2 min"));
        // One tick is one minute. Calling it directly replaces the timer: 2 becomes 1 and the
        // dialog stays open, the next one makes it 0.
        adding.tick();
        QCOMPARE(adding.result(), 0);
        QCOMPARE(adding.form()->timeRemaining->text(), QStringLiteral("Aega jäänud: 1 min"));
        // Created after the first tick, so the single signal counted belongs to the tick that
        // reaches 0.
        QSignalSpy rejected(&adding, &QDialog::rejected);
        adding.tick();
        QCOMPARE(rejected.size(), 1);
        QVERIFY(!adding.timerRunning());

        // A stored one is locked and reads "Aegunud".
        const qint64 expiry = m_fixture->host.serverTime.addSecs(90).toSecsSinceEpoch();
        // A stored reservation with 90 seconds to go counts one whole minute, so a single tick is
        // enough to bring it to its end.
        ReserveSlots stored(nullptr, reservation(1, 1, expiry), false);
        QCOMPARE(stored.minutesLeft(), 1);
        QVERIFY(stored.timerRunning());
        stored.tick();
        // Unlike the adding dialog, a stored one stays open when time runs out; it is locked
        // instead, and cancelling is no longer possible either.
        QVERIFY(stored.isReadOnly());
        QVERIFY(!stored.form()->cancelReserv->isEnabled());
        QCOMPARE(stored.form()->timeRemaining->text(), QStringLiteral("Aegunud"));
        QVERIFY(!stored.timerRunning());
    }

    void slotTableFollowsTheKeysTextOrder()
    {
        // Eleven periods are the smallest number that has a two-digit key, "10", which sorts
        // between "1" and "2".
        Data::Reserved reserved = reservation(1, 11);
        QVariantMap slotMap = reserved.appList();
        // Inserting under an existing key replaces that period, so the count stays at 11 while
        // keys 1, 2 and 3 receive a status each.
        slotMap.insert(QStringLiteral("1"), heldSlot(1, QStringLiteral("h1"), 1));
        slotMap.insert(QStringLiteral("2"), heldSlot(2, QStringLiteral("h2"), 3));
        slotMap.insert(QStringLiteral("3"), heldSlot(3, QStringLiteral("h3"), 4));
        reserved.setAppList(slotMap);
        ReserveSlots dialog(nullptr, reserved, false);
        QStandardItemModel *table = dialog.slotModel();
        QCOMPARE(table->rowCount(), 11);
        QCOMPARE(table->columnCount(), 13);
        QStringList order;
        for (int row = 0; row < 4; ++row)
            order << table->item(row, 0)->text();
        // The first column shows the map key. Row 3 of the table is therefore the period with key
        // "2", and the colour checks below have to be read with that shift.
        QCOMPARE(order, (QStringList{"0", "1", "10", "2"}));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("09.03.2026"));
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("09:00"));
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("30min"));
        QCOMPARE(table->item(0, 10)->text(), QStringLiteral("h0"));
        QVERIFY(!table->item(0, 1)->data(Qt::BackgroundRole).isValid());
        // Row 1 is key "1" with status 1 and is green. The first column, which holds the key and
        // is hidden, gets no colour.
        QCOMPARE(table->item(1, 2)->data(Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#abfd9f"));
        QVERIFY(!table->item(1, 0)->data(Qt::BackgroundRole).isValid());
        // Row 3 holds key "2", whose status is 3, so it has the yellow that the reservation list
        // uses for booked ones.
        QCOMPARE(table->item(3, 1)->data(Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#f9f9c1"));
        // Hidden columns keep values the dialog works with, among them the key in 0 and the hash
        // in 10. They must stay in the model, as removal and saving need the hash.
        for (int column : {0, 6, 7, 8, 9, 10, 11, 12})
            QVERIFY(dialog.form()->slotList->isColumnHidden(column));
        QVERIFY(!dialog.form()->slotList->isColumnHidden(3));
        QCOMPARE(dialog.form()->sendReserveSlots->text(), QStringLiteral("Salvesta"));

        // A reservation without periods cannot be sent, even while adding.
        ReserveSlots empty(nullptr, reservation(1, 0), true);
        QVERIFY(!empty.form()->sendReserveSlots->isEnabled());
    }

    void sendChecksStopBeforeAnythingGoesOut()
    {
        offerTemplate(QStringLiteral("Tere {pfirst}!\n{reservedList}"));
        ReserveSlots dialog(nullptr, reservation(0, 1), true);
        // Presses send and gives back the text of the last message, or an empty text if none came.
        // The boxes are cleared first so that a message left from an earlier step cannot pass for
        // a new one.
        const auto refusal = [&] {
            m_boxes->boxes.clear();
            dialog.on_sendReserveSlots_clicked();
            return m_boxes->boxes.isEmpty() ? QString() : m_boxes->boxes.last().text;
        };
        // The checks come one after another: template, subject, empty address, malformed address.
        // Each step below repairs one and breaks the next, so their order shows as well.
        QCOMPARE(refusal(), QStringLiteral("Reserveeringu saatmiseks peab olema valitud mall!"));
        dialog.form()->emailTempl->setCurrentIndex(1);
        dialog.form()->emailSubPreview->clear();
        QCOMPARE(refusal(), QStringLiteral("E-maili pealkiri ei tohi olla tühi!"));
        dialog.form()->emailSubPreview->setText(QStringLiteral("Ajad"));
        dialog.form()->patEmail->clear();
        QCOMPARE(refusal(), QStringLiteral("Saatja ega saaja e-maili ei tohi olla tühi!"));
        dialog.form()->patEmail->setText(QStringLiteral("mari@example.ee"));
        // The first line alone would be a good address. The break and the further header line
        // behind it have to make the whole text count as malformed, or it could end up as an
        // additional header of the mail.
        dialog.form()->replyToEmail->setText(QStringLiteral("kliinik@example.ee\nBcc: keegi@example.ee"));
        QCOMPARE(refusal(), QStringLiteral("Saatja või saaja e-maili aadress ei ole korrektne!"));
        QCOMPARE(m_boxes->boxes.last().title, QStringLiteral("Katkestatud!"));
        // The dialog has not been accepted by any of the attempts, so the user can correct the
        // input and try again.
        QCOMPARE(dialog.result(), 0);
    }

    void unlistedPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("known only") << "Tere {pfirst} {plast}, {reservedList}{cemail}" << QStringList();
        // Every occurrence is listed, so a mark used twice appears twice; {kp} is known and drops
        // out.
        QTest::newRow("repeated") << "{x} ja {x} ning {kp}" << QStringList{"{x}", "{x}"};
        // Reported although the patient tags do fill this mark, as the test of the message tags
        // shows. A template that uses it therefore raises the question about unknown marks.
        QTest::newRow("refNo is filled, yet unlisted") << "Viide {refNo}" << QStringList{"{refNo}"};
        QTest::newRow("case counts") << "{PFirst}" << QStringList{"{PFirst}"};
        // Only a run of word characters directly between the braces counts; a blank or a hyphen
        // turns it into ordinary text that is neither filled nor reported.
        QTest::newRow("not a mark") << "{ pfirst } {a-b}" << QStringList();
    }

    void unlistedPlaceholders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, marks);
        QCOMPARE(ReserveSlots::unlistedPlaceholders(text), marks);
    }

    void previewFillsEscapedValues()
    {
        Data::Clinic clinic = m_fixture->host.currentClinic;
        clinic.setName(QStringLiteral("Kesklinna Hambakliinik"));
        m_fixture->host.currentClinic = clinic;
        offerTemplate(QStringLiteral("Tere {pfirst} {plast}!\n{reservedList}Teenused: {reservedServices}Summa {reservedSum} {odd}"));
        QStringList asked;
        // The hook below holds this variable by reference, so the user's answer can be changed
        // from No to Yes later without installing another hook.
        QMessageBox::StandardButton answer = QMessageBox::No;
        Questions::setAsk([&](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons buttons,
                              QMessageBox::StandardButton) {
            asked << text;
            // The answer is given only if the question really offers that button. A question
            // without Yes or No would return NoButton and make the checks fail.
            return buttons.testFlag(answer) ? answer : QMessageBox::NoButton;
        });
        Data::Reserved reserved = reservation(0, 2);
        // The service name contains an angle bracket, to show that names from the price list are
        // escaped just like patient names.
        reserved.setSelectedCodes({{QStringLiteral("7001"), QStringLiteral("Plomm <2 pinda>")}});
        reserved.setParameter(QStringLiteral("sum"), QStringLiteral("45.5"));
        ReserveSlots dialog(nullptr, reserved, true);
        Data::Patient patient;
        patient.setCommonId(5);
        patient.setFirstName(QStringLiteral("<b>Mari</b>"));
        patient.setLastName(QStringLiteral("Maasikas & Co"));
        dialog.setPatient(patient);

        // An unknown mark asks; No leaves the preview empty.
        dialog.form()->emailTempl->setCurrentIndex(1);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0], QStringLiteral("Sõnum sisaldab märke, mida ei saa asendada: {odd}\nKas soovite siiski jätkata?"));
        QVERIFY(dialog.form()->emailPreview->toPlainText().isEmpty());
        // Nothing is kept of a refused preview, so a body with unfilled marks cannot be sent by
        // mistake after a No.
        QVERIFY(dialog.emailBody().isEmpty());

        answer = QMessageBox::Yes;
        // Fills the template again for the same choice; the question is asked once more and now
        // answered with Yes.
        dialog.refreshEmailPreview();
        const QString body = dialog.emailBody();
        // The values are escaped while the template's own line break becomes a br tag. Escaping
        // after filling would damage the tags, escaping nothing would turn the name into markup.
        QVERIFY2(body.contains(QStringLiteral("Tere &lt;b&gt;Mari&lt;/b&gt; Maasikas &amp; Co!<br>")), qPrintable(body));
        QVERIFY(!body.contains(QStringLiteral("<b>Mari")));
        // The periods are numbered from 1 and linked by their hash alone in the preview; the full
        // address appears only in the mail that goes out. The times 9:00 and 9:30 come from rows 0
        // and 1 of heldSlot.
        QVERIFY(body.contains(QStringLiteral("1) <a href=\"/h0\">09.03.2026 - 09:00</a><br>\n2) <a href=\"/h1\">09.03.2026 - 09:30</a>")));
        QVERIFY(body.contains(QStringLiteral("Plomm &lt;2 pinda&gt;<br>")));
        // The sum arrives as the text 45.5 and is written with two decimals. After a Yes the
        // unknown mark stays in the text as it is.
        QVERIFY(body.contains(QStringLiteral("Summa 45.50 {odd}")));
        QCOMPARE(dialog.form()->emailSubPreview->text(), QStringLiteral("Teie broneeringuajad {knimi}")); // not filled
        // Read back as plain text, the preview shows the name as it was typed, because the rich
        // text view resolves the entities again.
        QVERIFY(dialog.form()->emailPreview->toPlainText().contains(QStringLiteral("Tere <b>Mari</b> Maasikas & Co!")));

        // A stored template id that no longer exists leaves the choice empty.
        m_fixture->host.set("ReserveSlots/template", 99, 1);
        ReserveSlots other(nullptr, reserved, true);
        // The choice falls back to the empty entry, and with no template there is nothing to
        // preview.
        QCOMPARE(other.form()->emailTempl->currentIndex(), 0);
        QVERIFY(other.form()->emailPreview->toPlainText().isEmpty());
        // The hook refers to local variables of this test and would be left with dangling
        // references if it stayed installed.
        Questions::setAsk({});
    }

    void reservationListRows()
    {
        ReservedListModel model;
        // Watches the model through the whole test and reports broken signals or indexes, above
        // all while setList exchanges the rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Status"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        const qint64 expiry = QDateTime(QDate(2026, 3, 4), QTime(12, 30)).toSecsSinceEpoch();
        Data::ReservedList list;
        // Pairs of status and end time. Status 4 comes twice on purpose: without an end time it
        // was cancelled while being added, with one it was cancelled later, and the texts expected
        // below differ.
        for (const auto &row : QList<QPair<int, qint64>>{{1, expiry}, {2, expiry}, {3, expiry}, {4, 0}, {4, expiry}, {0, 0}}) {
            Data::Reserved reserved = reservation(row.first, 1, row.second);
            reserved.setParameter(QStringLiteral("patName"), QStringLiteral("Mari Maasikas"));
            list << reserved;
        }
        model.setList(list);
        QCOMPARE(model.rowCount(), 6);
        // Vertical headers count from 1, so section 5 is row number 6.
        QCOMPARE(model.headerData(5, Qt::Vertical).toInt(), 6);
        QCOMPARE(model.data(model.index(0, 0)).toUInt(), 7u);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Mari Maasikas"));
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("04.03.2026 12:30:00"));
        // An end time of 0 shows as an empty cell and not as the first second of 1970.
        QCOMPARE(model.data(model.index(3, 3)).toString(), QString());
        const QStringList statuses{"Aktiivne", "Aegunud", "Broneeritud", "Lisamine tühistatud", "Tühistatud", "Mitteaktiivne"};
        const QStringList colours{"#abfd9f", "#fed9c0", "#f9f9c1", "#fed9c0", "#fed9c0", ""};
        for (int row = 0; row < 6; ++row) {
            QCOMPARE(model.data(model.index(row, 4)).toString(), statuses[row]);
            const QVariant colour = model.data(model.index(row, 2), Qt::BackgroundRole);
            QCOMPARE(colour.isValid() ? colour.value<QColor>().name() : QString(), colours[row]);
        }
        // Column 6 is past the last one, so index() itself is invalid and data() has to answer it
        // with an empty value.
        QVERIFY(!model.data(model.index(0, 6)).isValid());
    }


    // The stand-in's free periods leave out every quarter a stored visit takes: one that starts
    // before nine and runs into it, one of two quarters, one running past the day's end; a
    // deleted visit and another doctor's take nothing.
    void freePeriodsLeaveTheStoredVisitsOut()
    {
        m_link = std::make_unique<LinkFixture>();
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        m_link->addUser(3, QStringLiteral("kati"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        m_link->server->run([](DevServer &server, Store &store) {
            installAppointments(server);
            installWorkSchedules(server);
            // Stores a visit of the given number of quarter hours on the searched Monday. The
            // status defaults to 1; 6 marks a deleted visit.
            const auto visit = [&store](quint16 doctor, const QTime &start, quint8 quarters, int status = 1) {
                Data::Appoint appoint;
                appoint.setAppDate(QDate(2026, 3, 2));
                appoint.setAppStart(start);
                appoint.setAppDoc(doctor);
                appoint.setAppClinicId(2);
                appoint.setAppLength(quarters);
                appoint.setAppStatusId(quint8(status));
                storeAppointment(store, appoint);
            };
            // From 8:50 to 9:05, so it takes the quarter of 9:00 although it starts before the
            // working day. The first free row is therefore 9:15.
            visit(2, QTime(8, 50), 1);
            // Takes 9:30 and 9:45 and leaves 9:15 as a free period of one row between two visits.
            visit(2, QTime(9, 30), 2);
            // From 16:30 to 17:30, past the end of the day at 17:00. The last free row is the one
            // at 16:15.
            visit(2, QTime(16, 30), 4);
            visit(2, QTime(12, 0), 4, 6);
            visit(3, QTime(11, 0), 4);
        });
        // Signed in as another user than the doctor searched for, so the visits of doctor 2 count
        // whoever is asking.
        Workstation station(*m_link, QStringLiteral("kati"));
        Data::Request request(Data::WorkScheduleSlotsType);
        request.setParameter(QStringLiteral("dateFrom"), QDate(2026, 3, 2));
        request.setParameter(QStringLiteral("dateTill"), QDate(2026, 3, 2));
        request.setParameter(QStringLiteral("clinicId"), 2);
        request.setParameter(QStringLiteral("userId"), QStringLiteral("2"));
        const Data::Response answer = station.socket->wait(request, 10000);
        QCOMPARE(answer.status(), Data::StatusSuccess);
        QStringList periods;
        // endTime is the start of the last free row, not the moment the period ends. A period of a
        // single row thus reads 09:15-09:15:00.
        for (const Data::WorkScheduleItem &period : answer.data().value<Data::WorkScheduleItemList>())
            periods << QStringLiteral("%1 %2-%3").arg(QString::number(period.userId()), period.text(),
                                                      period.parameters().value(QStringLiteral("endTime")));
        QCOMPARE(periods, (QStringList{"2 09:15-09:15:00", "2 10:00-16:15:00"}));
    }

    void reservationRoundTrip()
    {
        m_link = std::make_unique<LinkFixture>();
        m_link->addUser(3, QStringLiteral("kati"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        quint32 patientId = 0;
        // run() has finished by the time it returns: the id written by reference here is used
        // right afterwards. The same holds for the other blocks that read the store.
        m_link->server->run([&patientId](DevServer &server, Store &store) {
            installAppointments(server);
            installPatients(server);
            installWorkSchedules(server);
            Data::Patient patient;
            // The first name contains markup so that the whole way to the mail can be checked for
            // escaping. The patient given to the search dialog later repeats it, with the id the
            // store has assigned.
            patient.setFirstName(QStringLiteral("<b>Mari</b>"));
            patient.setLastName(QStringLiteral("Maasikas"));
            patient.setEmail("mari@example.ee");
            patientId = storePatient(store, patient).id();
        });
        Workstation station(*m_link, QStringLiteral("kati"));
        offerTemplate(QStringLiteral("Tere {pfirst}!\n{reservedList}Kehtib kuni {reservedExpires}."));
        Reservations::install();
        // Shortens the reading of the server's request record. value(0) below takes the first
        // request of a type, last() the latest one.
        const auto requests = [this](int type) { return m_link->server->requests(type); };

        // Kept for the whole test: the first reservation uses result rows 0 and 1, the one that
        // fails at the end rows 2 and 3.
        TimeSlotSearchDialog search;
        Data::Request request(Data::WorkScheduleSlotsType);
        request.setParameter(QStringLiteral("dateFrom"), QDate(2026, 3, 2));
        request.setParameter(QStringLiteral("dateTill"), QDate(2026, 3, 2));
        request.setParameter(QStringLiteral("clinicId"), 2);
        request.setParameter(QStringLiteral("userId"), QStringLiteral("2"));
        request.setParameter(QStringLiteral("minVisitLen"), 1800);
        search.search(request);
        QVERIFY(LinkFixture::waitFor([&] { return search.resultModel()->rowCount() > 0; }));

        // Adding: two periods held, one taken off again, the rest saved and offered by e-mail.
        QStringList heldBefore;
        QString shownBefore;
        // The hook takes the place of the dialog's modal run, which would block the test. It works
        // the form as a user would and returns the dialog's result to the code that opened it.
        ReserveSlots::setRunHook([&](ReserveSlots *dialog) {
            Ui::ReserveSlots *form = dialog->form();
            const int rows = dialog->slotModel()->rowCount();
            // Without both holds the steps below would reach for rows that do not exist, so the
            // dialog is rejected and the checks after the hook fail instead.
            if (rows != 2)
                return int(QDialog::Rejected);
            // Column 10 is the hash that names a hold at the server. Both are noted now because
            // the second row is about to be removed.
            heldBefore << dialog->slotModel()->item(0, 10)->text() << dialog->slotModel()->item(1, 10)->text();
            shownBefore = QStringLiteral("%1 %2 %3").arg(dialog->slotModel()->item(0, 3)->text(),
                                                         dialog->slotModel()->item(0, 4)->text(),
                                                         dialog->slotModel()->item(0, 2)->text());
            form->slotList->setCurrentIndex(dialog->slotModel()->index(1, 1));
            // The click handler enables the remove button for the chosen row. Without it the next
            // click() would do nothing, as a disabled button ignores it.
            dialog->on_slotList_clicked(dialog->slotModel()->index(1, 1));
            form->removeSlot->click();
            form->emailTempl->setCurrentIndex(1);
            form->replyToEmail->setText(QStringLiteral("kati@kliinik.ee"));
            form->sendReserveSlots->click();
            return dialog->result();
        });
        Data::Patient patient;
        patient.setCommonId(patientId);
        patient.setFirstName(QStringLiteral("<b>Mari</b>"));
        patient.setLastName(QStringLiteral("Maasikas"));
        patient.setEmail("mari@example.ee");
        search.setPatient(patient);
        // One index per row is enough to choose a period. Holding them happens in the next call,
        // which also opens the dialog and so runs the hook.
        search.selectedSlots({search.resultModel()->index(0, 0), search.resultModel()->index(1, 0)});
        search.on_reserveSlots_clicked();
        QCOMPARE(heldBefore.size(), 2);
        QCOMPARE(m_boxes->boxes.last().title, QStringLiteral("Edukas reserveerimine"));

        const Data::Request removed = requests(Data::HPTemporaryRemoveType).value(0);
        QCOMPARE(removed.action(), 7);
        // Only the hash of the second period, the one taken off, goes out, under a fresh key "0".
        // With realDelete set the hold is given up for good, so another user can take the time.
        QCOMPARE(removed.parameter(QStringLiteral("data")).toMap(), (QVariantMap{{QStringLiteral("0"), heldBefore[1]}}));
        QVERIFY(removed.parameter(QStringLiteral("realDelete")).toBool());
        const Data::Request extended = requests(Data::HPTemporaryExtendType).value(0);
        // No hold time was set, so the default of one hour applies and is sent as 60 minutes.
        QCOMPARE(extended.parameter(QStringLiteral("timeout")).toInt(), 60);
        // After the removal one period is left. It carries the texts for date, start and doctor
        // next to the original values, which is why slotDate is still a date while appDate is a
        // text.
        const QVariantMap sentSlot = extended.parameter(QStringLiteral("data")).toMap().value(QStringLiteral("0")).toMap();
        QCOMPARE(sentSlot.value(QStringLiteral("hash")).toString(), heldBefore[0]);
        QCOMPARE(sentSlot.value(QStringLiteral("appDate")).toString(), QStringLiteral("02.03.2026"));
        QCOMPARE(sentSlot.value(QStringLiteral("appStart")).toString(), QStringLiteral("09:00"));
        QCOMPARE(sentSlot.value(QStringLiteral("doctorID")).toString(), QStringLiteral("2"));
        QCOMPARE(sentSlot.value(QStringLiteral("slotDate")).toDate(), QDate(2026, 3, 2));
        const Data::Request saved = requests(Data::ReserveType).last();
        QCOMPARE(saved.action(), 6);
        // The first save has to write the periods too. Only a reservation already stored is saved
        // with its master record alone, as the reopening below shows.
        QVERIFY(!saved.parameter(QStringLiteral("updateOnlyMaster")).toBool());
        // The message about the saved hold comes before the one about success, so it is the last
        // but one.
        QCOMPARE(m_boxes->boxes.at(m_boxes->boxes.size() - 2).title, QStringLiteral("Salvestatud"));
        QVERIFY2(m_boxes->boxes.at(m_boxes->boxes.size() - 2).text.startsWith(QStringLiteral("Reserveering aegub ")),
                 qPrintable(m_boxes->boxes.at(m_boxes->boxes.size() - 2).text));
        // The id of the template just used is remembered at settings level 1, and a dialog opened
        // later starts with it. The reopening below depends on this.
        QCOMPARE(station.host.levels[1].value("ReserveSlots/template").toInt(), 5);

        // The stand-in keeps one held period and the mail, from its own address, the name escaped.
        Data::Reserved stored;
        Data::SMSList mails;
        QStringList held;
        Data::AppointList day;
        m_link->server->run([&](DevServer &server, Store &store) {
            stored = storedReservation(store, 1);
            mails = reservationMails(store);
            held = heldHashes(server);
        });
        // Numbers start at 1 in the new store, so this is the reservation just made.
        QCOMPARE(stored.status(), int(Data::Reserved::Active));
        QVERIFY(stored.firstExpiresEpoch() > 0);
        // The removed hold is gone at the server as well, not just from the table in the dialog.
        QCOMPARE(held, QStringList{heldBefore[0]});
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails[0].sendTo(), QByteArray("mari@example.ee"));
        // The sender is the server's own address; the one the user typed travels as the reply
        // address, so answers still reach the clinic.
        QCOMPARE(mails[0].from(), QByteArray("broneering@zuvelo.example"));
        QCOMPARE(mails[0].parameters().value(QStringLiteral("replyTo")).toString(), QStringLiteral("kati@kliinik.ee"));
        QVERIFY2(mails[0].text().contains(QStringLiteral("Tere &lt;b&gt;Mari&lt;/b&gt;!")), qPrintable(mails[0].text()));
        // In the mail the link is complete and ends with the hash of the kept period, unlike the
        // short form in the preview.
        QVERIFY(mails[0].text().contains(QStringLiteral("<a href=\"https://broneeri.zuvelo.example/reserved/%1\">02.03.2026 - 09:00</a>")
                                             .arg(heldBefore[0])));

        // The calendar's day lists the held period as a reserved cell.
        Data::Request dayList(Data::AppointListType, QString());
        dayList.setParameter(QStringLiteral("fromDate"), QDate(2026, 3, 2));
        dayList.setParameter(QStringLiteral("toDate"), QDate(2026, 3, 2));
        dayList.setParameter(QStringLiteral("doctorId"), 2);
        day = station.socket->wait(dayList, 5000).data().value<Data::AppointList>();
        QCOMPARE(day.size(), 1);
        // The parameter holds the reservation's number as text. The calendar uses it to know which
        // reservation a cell opens.
        QCOMPARE(day[0].parameter(QStringLiteral("reserv")), QStringLiteral("1"));
        QCOMPARE(day[0].appStart(), QTime(9, 0));
        // The cell does not name the patient; id 0 means none, although the reservation has one.
        QCOMPARE(day[0].appPat().id(), 0u);

        // The list reopens it with its period; a stored one saves its master record only and
        // asks before mailing again.
        ManageReservWidget list;
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->data(list.model()->index(0, 4)).toString(), QStringLiteral("Aktiivne"));
        // The list shows plain text, so the name appears as stored and unescaped.
        QCOMPARE(list.model()->data(list.model()->index(0, 1)).toString(), QStringLiteral("<b>Mari</b> Maasikas"));
        QStringList reopened;
        QStringList asked;
        // Notes the title of each question and answers No, which here means that the reservation
        // is saved without sending the mail again.
        Questions::setAsk([&asked](QWidget *, const QString &title, const QString &, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            asked << title;
            return QMessageBox::No;
        });
        // Replaces the earlier hook, which expects two rows and would reject this dialog with its
        // single one.
        ReserveSlots::setRunHook([&](ReserveSlots *dialog) {
            QStandardItemModel *table = dialog->slotModel();
            for (int row = 0; row < table->rowCount(); ++row)
                reopened << QStringLiteral("%1 %2 %3").arg(table->item(row, 3)->text(), table->item(row, 4)->text(),
                                                            table->item(row, 2)->text());
            // Both values must be there without any input: the template from the remembered
            // setting and the address from the patient the list has loaded.
            if (dialog->form()->emailTempl->currentIndex() != 1 || dialog->form()->patEmail->text().isEmpty())
                return int(QDialog::Rejected);
            dialog->form()->replyToEmail->setText(QStringLiteral("kati@kliinik.ee"));
            dialog->form()->sendReserveSlots->click();
            return dialog->result();
        });
        // Counted before the click, so that equality afterwards proves that saving a stored
        // reservation does not prolong its holds.
        const int extendsBefore = requests(Data::HPTemporaryExtendType).size();
        list.on_reservedList_clicked(list.model()->index(0, 1));
        QCOMPARE(reopened, QStringList{shownBefore});
        QVERIFY(shownBefore.startsWith(QStringLiteral("02.03.2026 09:00 ")));
        QCOMPARE(requests(Data::HPTemporaryExtendType).size(), extendsBefore);
        QVERIFY(requests(Data::ReserveType).last().parameter(QStringLiteral("updateOnlyMaster")).toBool());
        QCOMPARE(asked, QStringList{QStringLiteral("Saada teavitus e-mail")});
        // Read from the store again, because after the No there must still be the single mail from
        // the first save.
        m_link->server->run([&](DevServer &, Store &store) { mails = reservationMails(store); });
        QCOMPARE(mails.size(), 1);

        // A hold that cannot be kept: the save stops and everything held is released.
        m_link->server->run([](DevServer &server, Store &) {
            // From here on the server refuses to prolong any hold. The replacement goes with the
            // link in cleanup(), so it reaches no other test.
            server.setHandler(Data::HPTemporaryExtendType, [&server](ServerSession *session, const Data::Request &request) {
                Data::Response refused(request);
                refused.setStatus(Data::StatusFailed);
                server.answer(session, refused);
            });
        });
        QStringList released;
        // The hashes are noted before sending, as the clean-up after the refusal is compared with
        // them.
        ReserveSlots::setRunHook([&](ReserveSlots *dialog) {
            for (int row = 0; row < dialog->slotModel()->rowCount(); ++row)
                released << dialog->slotModel()->item(row, 10)->text();
            dialog->form()->emailTempl->setCurrentIndex(1);
            dialog->form()->replyToEmail->setText(QStringLiteral("kati@kliinik.ee"));
            dialog->form()->sendReserveSlots->click();
            return dialog->result();
        });
        search.setPatient(patient);
        // Rows 2 and 3 are still free, since the first reservation used 0 and 1.
        search.selectedSlots({search.resultModel()->index(2, 0), search.resultModel()->index(3, 0)});
        search.on_reserveSlots_clicked();
        QCOMPARE(released.size(), 2);
        const Data::Request cleanup = requests(Data::HPTemporaryRemoveType).last();
        // Both holds are released in one request, keyed from "0" in table order.
        QCOMPARE(cleanup.parameter(QStringLiteral("data")).toMap(),
                 (QVariantMap{{QStringLiteral("0"), released[0]}, {QStringLiteral("1"), released[1]}}));
        // A clean-up leaves realDelete out, unlike the removal of one period by the user above.
        QVERIFY(!cleanup.parameters().contains(QStringLiteral("realDelete")));
        const Data::Request cancelled = requests(Data::ReserveType).last();
        QCOMPARE(cancelled.action(), 7);
        // Action 7 with cancelAll withdraws the reservation as a whole, so no active one remains
        // without periods.
        QVERIFY(cancelled.parameter(QStringLiteral("cancelAll")).toBool());
        int status = -1;
        m_link->server->run([&](DevServer &server, Store &store) {
            status = storedReservationStatus(store, 2);
            held = heldHashes(server);
        });
        QCOMPARE(status, int(Data::Reserved::Cancelled));
        // The clean-up may touch only its own holds: the period of the first reservation is still
        // held.
        QCOMPARE(held, QStringList{heldBefore[0]});
        // Further messages may follow the one about the failed save, so all of them are searched
        // instead of the last.
        QVERIFY(std::any_of(m_boxes->boxes.cbegin(), m_boxes->boxes.cend(), [](const RecordingNotifier::Box &box) {
            return box.text == QStringLiteral("Reserveeringu salvestamisel esines tõrge!");
        }));
        // The server refuses a message to an address that is none: the user reads why.
        ReserveSlots mailer(nullptr, reservation(1, 1), false);
        Data::SMS bad;
        bad.setType(1);
        bad.setResult(100);
        bad.setDataType(8);
        // The text has no at sign and so is no address. The request is sent directly with
        // sendMessage, past the dialog's own check, so that the refusal comes from the server.
        bad.setSendTo("mari at example");
        bad.setFrom("kati@kliinik.ee");
        bad.setParameters({{QStringLiteral("html"), true}});
        QVERIFY(!mailer.sendMessage(bad));
        // The text shown is built from status 13, the code with which the server turns such a
        // message down.
        QCOMPARE(m_boxes->boxes.last().text, QStringLiteral("Viga teate saatmisel: %1").arg(SMSModel::statusText(13)));
        m_link->server->run([&](DevServer &, Store &store) { mails = reservationMails(store); });
        QCOMPARE(mails.size(), 1);
        // Both hooks are static and refer to locals of this test, so they are taken out before
        // those go out of scope.
        ReserveSlots::setRunHook({});
        Questions::setAsk({});
    }

    void templatesByIdReadEveryLanguage()
    {
        Data::MessageTemplate stored;
        stored.setId(12);
        stored.setName(QStringLiteral("Pakkumine"));
        // Subject and text have different sets of languages on purpose: each has to be read on its
        // own, and a language present in one only must not be lost.
        stored.setSubject({{"EST", QStringLiteral("Ajad")}, {"RUS", QStringLiteral("Время")}, {"SWE", QStringLiteral("Tider")}});
        stored.setText({{"EST", QStringLiteral("Tere")}, {"FIN", QStringLiteral("Hei")}});
        Data::Response answer(Data::MessageTemplateListType, QVariant::fromValue(Data::MessageTemplateList{stored}));
        answer.setStatus(Data::StatusSuccess);
        CreateTables::createMessageTemplatesTable(answer);
        // Looked up before the shared model is refreshed, so the answer comes from the table and
        // not from rows the model holds.
        const Data::MessageTemplate read = MessageTemplatesModel::templateById(12);
        QCOMPARE(read.id(), 12);
        QCOMPARE(read.name(), QStringLiteral("Pakkumine"));
        QCOMPARE(read.subject().value("RUS"), QStringLiteral("Время"));
        QCOMPARE(read.subject().value("SWE"), QStringLiteral("Tider"));
        QCOMPARE(read.text().value("FIN"), QStringLiteral("Hei"));
        // An unknown id gives an empty template with id 0, which callers can test for.
        QCOMPARE(MessageTemplatesModel::templateById(13).id(), 0);
        MessageTemplatesModel *model = Model::instance()->messageTemplatesModel();
        model->refresh();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Pakkumine"));
        QCOMPARE(model->columnCount(), 12);
    }


    // ---- the service picker ----

    void pickerGroupsAndPerformers()
    {
        // The tables have to be filled first, since a picker lists its groups as soon as it is
        // built.
        serviceTables();
        ServiceStack picker;
        QTreeWidget *groups = picker.ui->doctorSpecialty;
        // The entry for all services comes first, then the groups by name, each with its count: 1
        // + 6 = 7.
        QCOMPARE(groups->topLevelItemCount(), 3);
        QCOMPARE(groups->topLevelItem(0)->text(0), QStringLiteral("KÕIK TEENUSED (7)"));
        QCOMPARE(groups->topLevelItem(1)->text(0), QStringLiteral("ANALÜÜSID (1)"));
        QCOMPARE(groups->topLevelItem(2)->text(0), QStringLiteral("RAVI (6)"));
        QVERIFY(!picker.ui->searchService->isEnabled() || groups->selectedItems().isEmpty());
        groups->setCurrentItem(groups->topLevelItem(0));
        QVERIFY(picker.ui->searchService->isEnabled());
        // Sorted by service name and not by code, beginning with Hügieen (1003) and Konsultatsioon
        // (1001). The row numbers used below follow this order.
        QCOMPARE(listedCodes(picker), (QStringList{"1003", "1001", "1005", "1002", "1004", "1006", "2001"}));
        QTreeWidgetItem *consultation = picker.ui->doctorSelect->topLevelItem(1);
        // The price for doctor 0 replaces the 20 of the price list.
        QCOMPARE(consultation->text(3), QStringLiteral("99.50")); // the price of doctor 0
        QCOMPARE(consultation->text(4), QStringLiteral("JAH"));
        QCOMPARE(consultation->childCount(), 2);
        QCOMPARE(consultation->child(0)->text(1), QStringLiteral("Kati Karu"));
        QCOMPARE(consultation->child(1)->text(1), QStringLiteral("Õed"));
        // The child shows the group's name but keeps the code, which is what performers are
        // compared by.
        QCOMPARE(consultation->child(1)->data(1, Qt::UserRole).toString(), QStringLiteral("ODE"));
        QVERIFY(consultation->child(0)->font(1).bold());
        QCOMPARE(picker.ui->doctorSelect->topLevelItem(3)->text(3), QStringLiteral("45.00")); // doctor 2's price stays out
        QTreeWidgetItem *whitening = picker.ui->doctorSelect->topLevelItem(5);
        // A performer who is no longer a user is still shown, with the user name, rather than
        // dropped silently.
        QCOMPARE(whitening->child(1)->text(1), QStringLiteral("Ei ole kasutajat: kadunud"));
        // Analyses are open to everybody, whatever their performers say.
        QCOMPARE(picker.ui->doctorSelect->topLevelItem(6)->childCount(), 0);

        // Blanks around the text and the case of letters are ignored, and the name is searched as
        // well as the code.
        picker.ui->searchService->setText(QStringLiteral("  plomm "));
        QCOMPARE(listedCodes(picker), QStringList{"1002"});
        picker.ui->searchService->setText(QStringLiteral("100"));
        // Matches the codes 1001 to 1006; 2001 does not contain 100.
        QCOMPARE(listedCodes(picker).size(), 6);
    }

    void pickerNarrowsToCommonPerformers()
    {
        serviceTables();
        QMessageBox box;
        // A child of the message box, which deletes it, so no delete is needed here. The picker
        // also writes the names of the possible performers into the text of this box.
        auto *picker = new ServiceStack(&box);
        QSignalSpy lengths(picker, &ServiceStack::lengthChange);
        picker->ui->doctorSpecialty->setCurrentItem(picker->ui->doctorSpecialty->topLevelItem(0));
        choose(*picker, QStringLiteral("1001")); // Kati and the nurses
        // The first choice sets the candidates to the performers of that service. Each further one
        // keeps those that both have in common.
        QCOMPARE(QStringList(picker->doctors().keys()).size(), 2);
        QVERIFY(picker->doctors().contains(QStringLiteral("ann")));
        QVERIFY(picker->doctors().contains(QStringLiteral("ODE")));
        QCOMPARE(box.text(), QStringLiteral("Vali teenused - Kati Karu, Õed (N500)"));
        // Mari's filling goes; the nurses' hygiene and the whitening of the nurse Liis stay.
        QCOMPARE(listedCodes(*picker), (QStringList{"1003", "1001", "1005", "1004", "1006", "2001"}));
        // The counts in the group list follow the narrowed list: seven less Mari's filling.
        QCOMPARE(picker->ui->doctorSpecialty->topLevelItem(0)->text(0), QStringLiteral("KÕIK TEENUSED (6)"));
        QCOMPARE(lengths.size(), 1);
        // 30 minutes are 2 intervals of 15; the signal counts intervals, which is what
        // serviceStackLengthChange of the panel expects.
        QCOMPARE(lengths[0][0].toInt(), 2);

        // A second choice of the same service must neither add a row nor count its price and
        // length twice.
        choose(*picker, QStringLiteral("1001")); // already chosen
        QCOMPARE(picker->ui->doctorSelected->topLevelItemCount(), 1);

        choose(*picker, QStringLiteral("1003")); // the nurses only
        QVERIFY(picker->isNarrowing());
        // {ann, ODE} and {ODE} have only ODE in common.
        QCOMPARE(QStringList(picker->doctors().keys()), QStringList{"ODE"});
        QCOMPARE(box.text(), QStringLiteral("Vali teenused - Õed (N500)"));
        // Now 1005 (Kati) and 1006 are gone, since neither names ODE. The services without
        // performers, 1004 and the analysis 2001, remain open to whoever is left.
        QCOMPARE(listedCodes(*picker), (QStringList{"1003", "1001", "1004", "2001"}));

        // A service without performers carries the candidates of its moment.
        choose(*picker, QStringLiteral("1004"));
        QCOMPARE(picker->ui->doctorSelected->topLevelItem(2)->text(0), QStringLiteral("1004")); // by name
        QCOMPARE(picker->ui->doctorSelected->topLevelItem(2)->data(0, Qt::UserRole).toStringList(), QStringList{"ODE"});
        // Consultation at the price of doctor 0, hygiene and X-ray: 99.5 + 30 + 10 = 139.5.
        QCOMPARE(picker->totalPrice(), 99.5 + 30 + 10);
        QCOMPARE(picker->ui->doctorCost->text(), QStringLiteral("Maksumus: 139.50"));

        // Taking the first two off leaves the row that carries the nurses.
        picker->doctorItemUnSelected(picker->ui->doctorSelected->model()->index(1, 0));
        // Row 1 was taken off before row 0, so the remaining index still points at the row meant;
        // the other way round the second row would have moved up.
        picker->doctorItemUnSelected(picker->ui->doctorSelected->model()->index(0, 0));
        QCOMPARE(picker->ui->doctorSelected->topLevelItemCount(), 1);
        // The remaining service has no performers of its own. The candidates come from the list
        // stored in its row, so they do not widen again when the others go.
        QCOMPARE(QStringList(picker->doctors().keys()), QStringList{"ODE"});
        // A single chosen service has nothing to be narrowed against.
        QVERIFY(!picker->isNarrowing());

        // Two services whose performers share nobody leave no candidates.
        ServiceStack other(nullptr);
        auto *second = new ServiceStack(&box);
        second->ui->doctorSpecialty->setCurrentItem(second->ui->doctorSpecialty->topLevelItem(0));
        choose(*second, QStringLiteral("1002"));
        QCOMPARE(box.text(), QStringLiteral("Vali teenused - Mari Maasikas"));
        second->ui->searchService->clear();
        // Clears the candidates so that the list shows every service again. Otherwise 1005 would
        // be filtered out after Mari's filling and could not be chosen at all.
        second->setDoctors({});
        second->ui->doctorSpecialty->setCurrentItem(second->ui->doctorSpecialty->topLevelItem(0));
        second->doctorSpecialityChanged(false);
        choose(*second, QStringLiteral("1005"));
        // Mari for the first and Kati for the second service: nothing in common, so the candidates
        // are empty and the title falls back to its plain form.
        QVERIFY(second->doctors().isEmpty());
        QCOMPARE(box.text(), QStringLiteral("Vali teenused"));
    }

    void pickerLengthInIntervals()
    {
        serviceTables();
        ServiceStack picker;
        QSignalSpy lengths(&picker, &ServiceStack::lengthChange);
        picker.setParameter(QStringLiteral("docCodes"), QStringLiteral("1002"));
        // Chooses the services named in docCodes without reporting a length, so opening the picker
        // with an earlier choice does not change the panel. Only the explicit call below reports
        // it.
        picker.setupCodes();
        QCOMPARE(lengths.size(), 0);
        // The filling takes 40 minutes, shown as whole intervals: 40 / 15 gives 2, and 2 x 15 =
        // 30.
        QCOMPARE(picker.ui->doctorDuration->text(), QStringLiteral("Kestvus: 30 min"));
        picker.calculateSpeciality(true);
        QCOMPARE(lengths.size(), 1);
        QCOMPARE(lengths[0][0].toInt(), 2);

        ServiceStack analysis;
        QSignalSpy none(&analysis, &ServiceStack::lengthChange);
        // The second code is not in the price list and is skipped, leaving one chosen service.
        analysis.setParameter(QStringLiteral("docCodes"), QStringLiteral("2001,puudub"));
        analysis.setupCodes();
        analysis.calculateSpeciality(true);
        // 10 minutes are less than one interval, so no length is reported, and the duration is
        // shown as it stands instead of being rounded down to 0.
        QCOMPARE(none.size(), 0);
        QCOMPARE(analysis.ui->doctorDuration->text(), QStringLiteral("Kestvus: 10 min"));
        QCOMPARE(analysis.ui->doctorSelected->topLevelItemCount(), 1);
    }

    void panelServiceChoice()
    {
        serviceTables();
        QWidget window;
        WorkScheduleSlotSearch panel(&window);
        // The doctor list is filled by hand, each entry with the user id in UserRole; that id is
        // what the panel matches the performers against.
        auto *nurse = new QListWidgetItem(QStringLiteral("Lepp Liis"), panel.ui->doctorList);
        nurse->setData(Qt::UserRole, 4);
        new QListWidgetItem(QStringLiteral("Maasikas Mari"), panel.ui->doctorList);
        panel.ui->doctorList->item(1)->setData(Qt::UserRole, 2);
        QString boxText;
        bool billHidden = false;
        // Takes the place of running the box. The picker is worked from inside it, and the value
        // returned is treated as the button the user pressed.
        WorkScheduleSlotSearch::setServiceChoiceRun([&](QMessageBox *box, ServiceStack *picker) {
            // Read inside the hook and checked outside, because box and picker belong to the
            // panel's call and may be gone when it returns.
            billHidden = picker->ui->docAddBill->isHidden();
            picker->ui->doctorSpecialty->setCurrentItem(picker->ui->doctorSpecialty->topLevelItem(0));
            choose(*picker, QStringLiteral("1003")); // 45 minutes, the nurses
            boxText = box->text();
            return int(QMessageBox::Ok);
        });
        panel.on_selectServiceStack_clicked();
        QVERIFY(billHidden);
        QCOMPARE(boxText, QStringLiteral("Vali teenused - Õed (N500)"));
        QCOMPARE(panel.services(), (QVariantMap{{QStringLiteral("1003"), QStringLiteral("Hügieen")}}));
        QCOMPARE(panel.servicesSum(), 30.0);
        // 45 minutes are 3 intervals of 15, which the box already lists.
        QCOMPARE(panel.ui->comboBoxMinLen->currentData().toInt(), 45);
        QCOMPARE(panel.ui->selectServiceStack->text(), QStringLiteral("Vali teenused (1)"));
        // The service names only the group ODE. Liis is selected because her speciality N500 makes
        // her one of the nurses.
        QCOMPARE(panel.ui->doctorList->selectedItems(), QList<QListWidgetItem *>{nurse});
        QVERIFY(m_boxes->boxes.isEmpty());

        // Mari's filling when she is not in the doctor list: a warning, the choice kept.
        delete panel.ui->doctorList->takeItem(1);
        // Clears what the first round selected, so that the second one starts without chosen
        // doctors.
        panel.ui->doctorList->clearSelection();
        WorkScheduleSlotSearch::setServiceChoiceRun([&](QMessageBox *, ServiceStack *picker) {
            picker->ui->doctorSpecialty->setCurrentItem(picker->ui->doctorSpecialty->topLevelItem(0));
            choose(*picker, QStringLiteral("1002"));
            return int(QMessageBox::Ok);
        });
        panel.on_selectServiceStack_clicked();
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].title, QStringLiteral("Teenuse pakkujaid ei leitud!"));
        QVERIFY(panel.services().contains(QStringLiteral("1002")));

        // Cancel forgets the choice. Without chosen doctors the box opens asking for the services.
        panel.ui->doctorList->clearSelection();
        // The hook only reads the text and cancels, so the empty result below comes from the
        // cancelling and not from an empty choice.
        WorkScheduleSlotSearch::setServiceChoiceRun([&boxText](QMessageBox *box, ServiceStack *) {
            boxText = box->text();
            return int(QMessageBox::Cancel);
        });
        panel.on_selectServiceStack_clicked();
        QCOMPARE(boxText, QStringLiteral("Vali teenused"));
        QVERIFY(panel.services().isEmpty());
        QCOMPARE(panel.ui->selectServiceStack->text(), QStringLiteral("Vali teenused"));
        QCOMPARE(panel.ui->comboBoxMinLen->currentIndex(), 0);
        // The hook is static and captures a local by reference, so it must not stay installed
        // after this test.
        WorkScheduleSlotSearch::setServiceChoiceRun({});
    }


    // Draws the panel and the dialogs with full tables, saves the pictures in the temporary folder
    // for viewing, and checks single pixels whose colour carries a meaning.
    void screenshots()
    {
        serviceTables();
        offerTemplate(QStringLiteral("Tere {pfirst}!\n{reservedList}"));
        QWidget window;
        window.resize(1000, 800);
        // Shown before the panel is made: a child added to a visible window stays hidden until it
        // is shown, so the slide below really starts.
        window.show();
        WorkScheduleSlotSearch panel(&window);
        panel.clinicBox()->addItem(QStringLiteral("Kõik kliinikud"), -1);
        panel.clinicBox()->addItem(QStringLiteral("Kesklinna Hambakliinik"), 2);
        panel.groupBox()->addItem(QStringLiteral("Kõik arstid"), 0);
        panel.setVisibleAnimate(true);
        // The picture is wanted at full size, so the slide is taken to its end at once.
        panel.animation()->setCurrentTime(panel.animation()->duration());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage panelPicture = panel.grab().toImage();
        panelPicture.save(QDir::temp().filePath(QStringLiteral("zuvelo-slotpanel.png")));
        // grab() returns device pixels, so this size holds for a device pixel ratio of 1.
        QCOMPARE(panelPicture.size(), QSize(363, 425));
        // The frame's black border around the panel.
        QCOMPARE(panelPicture.pixelColor(panelPicture.width() / 2, 0).name(), QStringLiteral("#000000"));

        // An hour ahead of the fixture's clock, which gives the 60 minutes checked on the label
        // below.
        Data::Reserved reserved = reservation(1, 3, m_fixture->host.serverTime.addSecs(3600).toSecsSinceEpoch());
        QVariantMap slotMap = reserved.appList();
        slotMap.insert(QStringLiteral("1"), heldSlot(1, QStringLiteral("h1"), 1));
        reserved.setAppList(slotMap);
        ReserveSlots dialog(nullptr, reserved, false);
        Data::Patient patient;
        patient.setCommonId(5);
        patient.setFirstName(QStringLiteral("Mari"));
        patient.setLastName(QStringLiteral("Maasikas"));
        patient.setEmail("mari@example.ee");
        dialog.setPatient(patient);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage dialogPicture = dialog.grab().toImage();
        dialogPicture.save(QDir::temp().filePath(QStringLiteral("zuvelo-reserveslots.png")));
        QTableView *slotTable = dialog.form()->slotList;
        const QImage table = slotTable->viewport()->grab().toImage();
        // Two pixels in from the cell's corner miss both the grid line and the text. Row 1 is the
        // period that was given status 1, hence the green.
        QCOMPARE(table.pixelColor(slotTable->visualRect(dialog.slotModel()->index(1, 2)).topLeft() + QPoint(2, 2)).name(), QStringLiteral("#abfd9f"));
        QCOMPARE(dialog.form()->timeRemaining->text(), QStringLiteral("Aega jäänud: 60 min"));

        ReservedListModel model;
        Data::ReservedList list;
        // Status 4 gets no end time, so the picture includes the one cancelled while it was being
        // added.
        for (int status : {1, 2, 3, 4})
            list << reservation(status, 1, status == 4 ? 0 : m_fixture->host.serverTime.toSecsSinceEpoch());
        model.setList(list);
        QTableView view;
        view.setModel(&model);
        view.resize(700, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage listPicture = view.viewport()->grab().toImage();
        listPicture.save(QDir::temp().filePath(QStringLiteral("zuvelo-reservations.png")));
        // Row 2 has status 3, booked, and is yellow across the row; a column other than the status
        // is sampled to show that.
        QCOMPARE(listPicture.pixelColor(view.visualRect(model.index(2, 1)).topLeft() + QPoint(2, 2)).name(), QStringLiteral("#f9f9c1"));

        ServiceStack picker;
        picker.resize(800, 500);
        picker.ui->doctorSpecialty->setCurrentItem(picker.ui->doctorSpecialty->topLevelItem(0));
        choose(picker, QStringLiteral("1001"));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        picker.grab().save(QDir::temp().filePath(QStringLiteral("zuvelo-servicestack.png")));
        QCOMPARE(picker.ui->doctorDuration->text(), QStringLiteral("Kestvus: 30 min"));
    }


    void reservedCellOpensItsReservation()
    {
        Calendar calendar;
        // The index is invalid if the calendar has no cell for that time, so it is checked before
        // it is used.
        const QModelIndex cell = showReservation(calendar);
        QVERIFY(cell.isValid());
        QList<quint32> opened;
        // Records the number instead of opening a dialog, which would block the test.
        ReservationCells::setOpener([&opened](QWidget *, quint32 id) { opened << id; });
        emit calendar.clicked(cell);
        QCOMPARE(opened, QList<quint32>{7u});
        // The free cell beside it opens nothing.
        emit calendar.clicked(cell.sibling(cell.row() + 4, cell.column()));
        // Four rows further down lies beyond the two rows the reservation takes, so the count must
        // stay at 1.
        QCOMPARE(opened.size(), 1);
        ReservationCells::setOpener({});
    }


    // A period is taken on its first click and the list closes at once onto the calendar beneath,
    // where a cell opens another patient's reservation. A second press at that spot, the rest of
    // a double-click (the window system sends it as a press followed by a double-click event) or
    // a press long after, opens nothing until the pointer has really moved.
    void doubleClickedPeriodOpensNothingBeneath()
    {
        Calendar calendar;
        const QModelIndex cell = showReservation(calendar);
        QVERIFY(cell.isValid());
        calendar.resize(900, 700);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        // Has to come before visualRect, because scrolling changes where the cell lies in the
        // viewport.
        calendar.scrollTo(cell);
        const QPoint spot = calendar.visualRect(cell).center();
        QList<quint32> opened;
        ReservationCells::setOpener([&opened](QWidget *, quint32 id) { opened << id; });
        TimeSlotSearchDialog list;
        QList<QStandardItem *> row;
        // One text per column of the result list, by hand, as no server is involved. The date in
        // column 1, the start in 2 and the minutes in 8 have the form a real search gives.
        for (const char *text : {"02.03.2026", "2026-03-02", "09:00:00", "Kesklinna Hambakliinik", "Mari Maasikas", "09:00",
                                 "", "30 minutit", "30", "2", "2"})
            row << new QStandardItem(QString::fromLatin1(text));
        list.resultModel()->appendRow(row);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Tells that the period was taken, apart from what the calendar beneath does with the same
        // click.
        QSignalSpy picked(&list, &TimeSlotSearchDialog::selected);
        QTableView *table = list.form()->tableView;
        const QPoint result = table->visualRect(list.resultModel()->index(0, 0)).center();
        // The list lies over the calendar, its period over the reserved cell.
        list.move(list.pos() + calendar.viewport()->mapToGlobal(spot) - table->viewport()->mapToGlobal(result));
        // The window system may move the window later than asked, so the test waits until both
        // points really coincide on the screen.
        QTRY_COMPARE(table->viewport()->mapToGlobal(result), calendar.viewport()->mapToGlobal(spot));
        const int doubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        // Far enough after the last stamp used by Qt Test that the first press cannot be joined
        // with an earlier one into a double-click.
        const int start = QTest::lastMouseTimestamp + 10 * doubleClick;
        // Through the window system's own path, which tells a double-click from its stamps and
        // moves the pointer to a press somewhere else first.
        const auto send = [](QWidget *target, QEvent::Type type, const QPoint &at, int stamp) {
            // These are the buttons held after the event: the left one for a press, none for a
            // release or a move.
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons();
            // The window gets the position in its own coordinates and on the screen. The button
            // that changed is the left one, or none for a move, which Qt would otherwise not
            // accept as plain movement.
            qt_handleMouseEvent(target->window()->windowHandle(), target->mapTo(target->window(), at), target->mapToGlobal(at),
                                held, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type, Qt::NoModifier, stamp);
        };
        // Press and release 40 ms apart make one click, after which the list has handed on its
        // period and closed.
        send(table->viewport(), QEvent::MouseButtonPress, result, start);
        send(table->viewport(), QEvent::MouseButtonRelease, result, start + 40);
        QCOMPARE(picked.size(), 1);
        QVERIFY(!list.isVisible());
        QVERIFY(opened.isEmpty());
        // 120 ms after the first press: with an interval of 400 ms, for instance, this is the
        // second half of a double-click, now landing on the calendar.
        send(calendar.viewport(), QEvent::MouseButtonPress, spot, start + 120);
        send(calendar.viewport(), QEvent::MouseButtonRelease, spot, start + 160);
        QVERIFY(opened.isEmpty());
        // A press long after, the pointer resting (a move of no length between).
        send(calendar.viewport(), QEvent::MouseMove, spot, start + 160 + doubleClick);
        // Two intervals after the last release it is no longer a double-click. The cell still
        // stays shut, so the rule cannot rest on time alone.
        send(calendar.viewport(), QEvent::MouseButtonPress, spot, start + 160 + 2 * doubleClick);
        send(calendar.viewport(), QEvent::MouseButtonRelease, spot, start + 200 + 2 * doubleClick);
        QVERIFY(opened.isEmpty());
        // Moved away and back: the cell opens.
        const int away = 2 * QApplication::startDragDistance();
        // Twice the drag distance counts as a real movement, in contrast to the move of no length
        // before. After it the same spot opens the reservation again.
        send(calendar.viewport(), QEvent::MouseMove, spot + QPoint(away, 0), start + 200 + 3 * doubleClick);
        send(calendar.viewport(), QEvent::MouseMove, spot, start + 220 + 3 * doubleClick);
        send(calendar.viewport(), QEvent::MouseButtonPress, spot, start + 240 + 3 * doubleClick);
        send(calendar.viewport(), QEvent::MouseButtonRelease, spot, start + 280 + 3 * doubleClick);
        QCOMPARE(opened, QList<quint32>{7u});
        // The events sent here bypass Qt Test's own clock. Setting it ahead keeps the mouse events
        // of later tests from being stamped earlier than these.
        QTest::lastMouseTimestamp = start + 280 + 6 * doubleClick;
        ReservationCells::setOpener({});
    }

    void messageTagsFillTheirMarks()
    {
        // Two entries are needed because the marks draw on both: {fnimi} and {cemail} come from
        // the company, {knimi} and the directions from the clinic.
        Data::Clinic company;
        company.setId(1);
        company.setName(QStringLiteral("Demo <Hambaravi> OÜ"));
        company.setEmail("info@demo.ee");
        Data::Clinic clinic;
        clinic.setId(2);
        clinic.setName(QStringLiteral("Kesklinna kliinik"));
        // Directions exist in English and Russian only, so the Finnish patient below shows the
        // fallback.
        clinic.setParameter(QStringLiteral("arriveEn"), QStringLiteral("Second floor"));
        clinic.setParameter(QStringLiteral("arriveRu"), QStringLiteral("Второй этаж"));
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, clinic}));
        Data::Patient patient;
        patient.setCommonId(123);
        patient.setFirstName(QStringLiteral("Mari"));
        // Language 2 picks the Russian directions, the text stored under arriveRu.
        patient.setLanguage(2);
        // The last argument asks for escaping: the brackets in the company's name come out as
        // entities, as needed in a mail sent as HTML.
        const QString filled = SMSWidget::updateClinicTags(QStringLiteral("{fnimi}|{knimi}|{cemail}|{cdirections}"), clinic,
                                                             patient, true);
        QCOMPARE(filled, QStringLiteral("Demo &lt;Hambaravi&gt; OÜ|Kesklinna kliinik|info@demo.ee|Второй этаж"));
        patient.setLanguage(3); // Finnish directions missing: the English ones
        QCOMPARE(SMSWidget::updateClinicTags(QStringLiteral("{cdirections}"), clinic, patient), QStringLiteral("Second floor"));
        // Without a patient there is no language to choose by, and the mark stays in the text
        // unfilled.
        QCOMPARE(SMSWidget::updateClinicTags(QStringLiteral("{cdirections}"), clinic, Data::Patient()),
                 QStringLiteral("{cdirections}"));

        // The reference number is the patient's id followed by a check digit: the weighted sum 28
        // lacks 2 to the next ten, so 123 becomes 1232. {kp} is the day and month of the fixture's
        // clock.
        QCOMPARE(SMSWidget::updatePatientTags(QStringLiteral("{kp} {pfirst} {refNo}"), patient),
                 QStringLiteral("04.03 Mari 1232")); // 7-3-1: 3x7 + 2x3 + 1x1 = 28

        // Not yet sent: the hold time from now by the server's clock.
        Data::Reserved reserved = reservation(0, 1, 0, 90);
        // The fixture's clock stands at 10:00 on 4 March, and 90 minutes later is 11:30. The sum
        // has not been set, so its mark is replaced by nothing.
        QCOMPARE(SMSWidget::updateReservedTags(QStringLiteral("{reservedExpires}|{reservedSum}"), reserved),
                 QStringLiteral("04.03.2026 11:30|"));
        const QDateTime expiry(QDate(2026, 3, 5), QTime(8, 15));
        // Once an end time is stored it wins over the hold time, which is still 90 minutes here.
        reserved.setFirstExpiresEpoch(expiry.toSecsSinceEpoch());
        QCOMPARE(SMSWidget::updateReservedTags(QStringLiteral("{reservedExpires}"), reserved), QStringLiteral("05.03.2026 08:15"));
    }

private:
    // Mari's week of 2 March 2026 with reservation 7 (patient 5) held on Wednesday at 9:00: its cell.
    static QModelIndex showReservation(Calendar &calendar)
    {
        // Only id and surname are needed: the calendar is told to show doctor 2, and the held
        // period below names the same id.
        Data::User mari;
        mari.setId(2);
        mari.setLastName(QStringLiteral("Maasikas"));
        calendar.doctorsChanged({mari}, true, {QStringLiteral("2")});
        calendar.setDateCalendar(QDate(2026, 3, 2));
        Data::Appoint held(2000000101u, QDate(2026, 3, 4), Data::Patient(), 2);
        // Date, doctor and start decide which cell indexOf finds, so the start has to be set
        // before the lookup.
        held.setAppStart(QTime(9, 0));
        held.setAppLength(2);
        held.setAppStatusId(1);
        // This number is what the opener receives on a click, hence the 7 the tests expect.
        held.setParameter(QStringLiteral("reserv"), QStringLiteral("7"));
        held.setParameter(QStringLiteral("patient"), QStringLiteral("5"));
        // Invalid when the shown week has no such cell. Nothing is stored then, and the invalid
        // index goes back to the test, which checks it.
        const QModelIndex cell = calendar.calendarModel()->indexOf(held);
        if (cell.isValid())
            calendar.calendarModel()->updateApp(held, cell);
        return cell;
    }

    // Declared first so that it is destroyed last, in line with the order in cleanup().
    std::unique_ptr<ScheduleFixture> m_fixture;
    std::unique_ptr<RecordingNotifier> m_boxes;
    std::unique_ptr<LinkFixture> m_link;
};

// Supplies main() with an application object, which the widgets need. The moc file is included
// after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestFreeSlots)
#include "tst_freeslots.moc"
