// The free-slot search panel: its lengths, the request it builds and what the stand-in answers,
// the period picked and handed on, and where the panel slides to.

#include "client/src/schedules/timeslotsearchdialog.h"
#include "client/src/slotsearch/workscheduleslotsearch.h"
#include "devserver/appointments.h"
#include "devserver/schedules.h"
#include "devserver/server.h"
#include "tests/schedules/schedulefixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "ui_timeslotsearchdialog.h"
#include "ui_workscheduleslotsearch.h"

#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// A signed-in workstation whose firm settings the test sets.
struct Workstation
{
    CalendarHost host;
    std::unique_ptr<Socket> socket;

    Workstation(LinkFixture &link, const QString &user)
    {
        host.settings = link.host.settings;
        Data::Clinic clinic;
        clinic.setId(2);
        host.currentClinic = clinic;
        Data::User signedIn;
        signedIn.setId(user == QLatin1String("mari") ? 2 : 3);
        signedIn.setLevel(0x02);
        host.currentUser = signedIn;
        host.serverTime = QDateTime(QDate(2026, 3, 2), QTime(8, 0));
        socket = std::make_unique<Socket>(&host);
        socket->start();
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        socket->loginWithPassword(user, QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }
};

QStringList boxTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

class TestFreeSlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }
    void init()
    {
        m_fixture = std::make_unique<ScheduleFixture>();
        m_boxes = std::make_unique<RecordingNotifier>();
    }
    void cleanup()
    {
        m_boxes.reset();
        m_link.reset();
        m_fixture.reset();
    }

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
        QTest::newRow("absent") << QVariant() << quarters;
        QTest::newRow("zero counts as 15") << QVariant(0) << quarters;
        QTest::newRow("negative counts as 15") << QVariant(-10) << quarters;
    }

    void lengthsInCalendarIntervals()
    {
        QFETCH(QVariant, interval);
        QFETCH(QStringList, lengths);
        if (interval.isValid())
            m_fixture->host.set("Calendar/interval", interval);
        QWidget window;
        WorkScheduleSlotSearch panel(&window);
        QCOMPARE(boxTexts(panel.ui->comboBoxMinLen), lengths);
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
        m_fixture->host.set("Calendar/interval", 60);
        QWidget window;
        WorkScheduleSlotSearch panel(&window);
        QCOMPARE(panel.ui->comboBoxMinLen->count(), 3);
        panel.serviceStackLengthChange(2);
        QCOMPARE(panel.ui->comboBoxMinLen->currentIndex(), 1);
        QCOMPARE(panel.ui->comboBoxMinLen->count(), 3);
        panel.serviceStackLengthChange(4);
        QCOMPARE(panel.ui->comboBoxMinLen->count(), 4);
        QCOMPARE(panel.ui->comboBoxMinLen->currentText(), QStringLiteral("4 h 0 min"));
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
        panel.clinicBox()->addItem(QStringLiteral("Kõik kliinikud"), -1);
        panel.clinicBox()->addItem(QStringLiteral("Kesklinna Hambakliinik"), 2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(boxTexts(panel.ui->comboBoxDoc), (QStringList{"   ", "Karu Kati", "Maasikas Mari", "Tamm Jaan"}));
        QCOMPARE(panel.ui->comboBoxDoc->itemData(0).toInt(), -1);
        QCOMPARE(panel.ui->comboBoxDoc->itemData(2).toInt(), 2);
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
        panel.hide();
        window.show();
        panel.setVisibleAnimate(true);
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.animation()->startValue().toRect(), QRect(QPoint(1000, 800), QPoint(999, 799)));
        QCOMPARE(panel.animation()->endValue().toRect(), QRect(QPoint(620, 325), QPoint(982, 749)));
        QCOMPARE(panel.animation()->endValue().toRect().size(), QSize(363, 425));
        panel.animation()->setCurrentTime(panel.animation()->duration());
        QCOMPARE(panel.geometry(), QRect(QPoint(620, 325), QPoint(982, 749)));

        // Showing a shown panel starts nothing.
        panel.animation()->stop();
        panel.setVisibleAnimate(true);
        QCOMPARE(panel.animation()->state(), QAbstractAnimation::Stopped);

        // A drag moves it; hiding shrinks it into the corner, the next show ends where it was dragged.
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), panel.mapToGlobal(QPoint(10, 10)) - QPoint(200, 100),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &move);
        QCOMPARE(panel.pos(), QPoint(420, 225));
        panel.setVisibleAnimate(false);
        QCOMPARE(panel.animation()->direction(), QAbstractAnimation::Backward);
        panel.animation()->setCurrentTime(0);
        QTRY_VERIFY(panel.isHidden());
        panel.setVisibleAnimate(true);
        QCOMPARE(panel.animation()->endValue().toRect(), QRect(QPoint(420, 225), QSize(363, 425)));
    }

    void tooShortASearchAsksNothing()
    {
        QWidget window;
        WorkScheduleSlotSearch panel(&window);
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
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), 0x02);
        m_link->server->run([](DevServer &server, Store &) {
            installAppointments(server);
            installWorkSchedules(server);
        });
        Workstation station(*m_link, QStringLiteral("mari"));
        station.host.set("WorkSchedule/v2searchRange", 3);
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
        panel.ui->comboBoxMinLen->setCurrentIndex(1);
        panel.ui->dateTill->setDate(QDate(2026, 3, 2));
        panel.on_buttonSearch_clicked();
        QVERIFY(panel.searchDialog()->isVisible());
        QVERIFY(LinkFixture::waitFor([&] { return panel.searchDialog()->resultModel()->rowCount() > 0; }));

        const Data::Request sent = m_link->server->requests(Data::WorkScheduleSlotsType).value(0);
        QCOMPARE(sent.parameter(QStringLiteral("userId")), QVariant(QStringLiteral("-1")));
        QCOMPARE(sent.parameter(QStringLiteral("clinicId")).toInt(), -1);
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
        panel.ui->listWidgetVisitType->item(2)->setSelected(true);
        panel.ui->listWidgetVisitType->item(0)->setSelected(true);
        panel.groupBox()->setCurrentIndex(1);
        panel.ui->comboBoxDoc->setCurrentIndex(panel.ui->comboBoxDoc->findData(2));
        panel.on_buttonSearch_clicked();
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
        panel.searchDialog()->slot_rowClicked(table->model()->index(0, 0));
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked[0][0].toDate(), QDate(2026, 3, 2));
        QCOMPARE(picked[0][1].toInt(), 2);
        QCOMPARE(picked[0][2].toTime(), QTime(9, 0));
        QCOMPARE(picked[0][4].toInt(), 2);
        QVERIFY(!panel.searchDialog()->isVisible());
    }

private:
    std::unique_ptr<ScheduleFixture> m_fixture;
    std::unique_ptr<RecordingNotifier> m_boxes;
    std::unique_ptr<LinkFixture> m_link;
};

QTEST_MAIN(TestFreeSlots)
#include "tst_freeslots.moc"
