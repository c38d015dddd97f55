// The calendar's cell painting, read back from the pixels of an offscreen image: card frames,
// the tag band, marker places, titles and the blocks of time slots.

#include "client/src/calendar/calendardelegate.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/calendarschedules.h"
#include "client/src/calendar/pixmaps.h"
#include "client/src/patients/patientlistmodel.h"
#include "tests/calendar/calendarfixture.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Visits, slots, notes and the model's scope all share this one date; a visit on another day would
// fall outside the scope that paintVisit() looks it up in.
const QDate PaintedWednesday(2026, 3, 4);
const QColor Frame(141, 163, 90);
// The fill expected for status 1, which paintedVisit() uses by default.
const QColor Booked(QStringLiteral("#F9F9C1"));

// Compares red, green and blue separately and ignores alpha, so antialiasing and rounding may
// shift a channel by up to the tolerance. Booked (249, 249, 193) and the lunch fill (254, 252,
// 171) stay distinct even at 20, because their blues differ by 22.
bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixels in the rectangle that are not the fill.
int ink(const QImage &image, const QRect &area, const QColor &fill)
{
    // QRect's right and bottom are inclusive, so QRect(6, 3, 13, 13) covers x 6 to 18 and y 3 to
    // 15, 169 pixels. The area must lie inside the image: pixelColor() outside it warns and
    // returns an invalid colour, which would be counted as ink on a light fill.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += !near(image.pixelColor(x, y), fill, 20);
    }
    return count;
}

// A visit for patient 7 with user 2, the same user id that Painting puts in the model's scope.
// Units and status are narrowed to quint8, so both must stay within 0 to 255.
Data::Appoint paintedVisit(quint32 id, int units, int status = 1)
{
    Data::Patient patient;
    patient.setCommonId(7);
    patient.setFirstName(QStringLiteral("Kristiina"));
    patient.setLastName(QStringLiteral("Pärn"));
    patient.setFetchType(Data::Patient::CalendarFetch);
    Data::Appoint appoint(id, PaintedWednesday, patient, 2);
    appoint.setAppStart(QTime(8, 0));
    appoint.setAppLength(quint8(units));
    appoint.setAppStatusId(quint8(status));
    return appoint;
}

// The doctor's working morning on Wednesday, in room 101.
void installRoomSlot()
{
    Data::WorkScheduleTimeSlot slot;
    slot.setSlotType(Data::WorkScheduleTimeSlot::Work);
    slot.setSlotStartTime(QTime(7, 0));
    slot.setSlotEndTime(QTime(12, 0));
    slot.setSlotDate(PaintedWednesday);
    slot.setUserId(2);
    slot.setSlotRoom(QStringLiteral("101"));
    const Data::WorkScheduleTimeSlotList list{slot};
    CalendarSchedules schedules;
    // The lambda keeps its own copy of the list, because the local one is gone when this function
    // returns. It ignores its arguments and gives the same slot for every request. The provider
    // outlives the calling test, so callers install an empty one once they have painted.
    schedules.timeSlots = [list](const QStringList &, const QDate &) { return list; };
    CalendarSchedules::install(schedules);
}

// Member order matters: the fixture is built before the model and destroyed after it, and the
// delegate, which is given a pointer to the model, is destroyed first.
struct Painting
{
    CalendarFixture fixture;
    CalendarModel model;
    std::unique_ptr<CalendarDelegate> delegate;

    Painting()
    {
        CalendarFixture::statusTable();
        Data::User doctor;
        doctor.setId(2);
        model.setScope(PaintedWednesday, false, {doctor});
        delegate = std::make_unique<CalendarDelegate>(false, nullptr, &model);
    }

    // Paints one cell into an image of exactly its size. The cell's rectangle starts at (0, 0), so
    // pixel coordinates in the tests are also coordinates within the cell.
    QImage paint(const QModelIndex &index, const QSize &size, bool selected = false)
    {
        QImage image(size, QImage::Format_ARGB32);
        // A new QImage has undefined contents. The white fill also makes the margin that the card
        // leaves uncovered recognisable in the frame checks.
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), size);
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        // Pure blue is far from the frame, the white margin and the card fills, so a highlighted
        // pixel can't be mistaken for one of them.
        option.palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
        QPainter painter(&image);
        delegate->beginPaintPass();
        delegate->paint(&painter, option, index);
        return image;
    }

    // Hands the visit to the model first, since the delegate paints from an index and not from the
    // visit itself. Tests repaint a changed visit by passing it again with the same id.
    QImage paintVisit(const Data::Appoint &appoint, const QSize &size = QSize(200, 60), bool selected = false)
    {
        model.appointListChanged({appoint});
        return paint(model.indexOf(appoint), size, selected);
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration and calls a test once for each row of its
// _data slot. Each painting test builds its own Painting, so host settings don't carry over, but
// an installed CalendarSchedules does and has to be replaced by the test that set it.
class TestCalendarPainting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void picturesAreReadOnceAndScaled()
    {
        // Compares addresses: both calls must return the same object, which is what lets the
        // pictures be read once.
        QCOMPARE(&Pixmaps::instance(), &Pixmaps::instance());
        for (int i = 0; i < Pixmaps::PictureCount; ++i) {
            const QPixmap &picture = Pixmaps::instance().picture(Pixmaps::Picture(i));
            QVERIFY2(!picture.isNull(), qPrintable(Pixmaps::resource(Pixmaps::Picture(i))));
            QCOMPARE(picture.size(), QSize(13, 13));
        }
        // The result is a pointer to the shared pixmap, not a copy, so it must equal the address
        // of apple(). Slot types without a picture give null, which callers have to check.
        QCOMPARE(Pixmaps::instance().getSlotTypeImg_v3(Data::WorkScheduleTimeSlot::Lunch), &Pixmaps::instance().apple());
        QCOMPARE(Pixmaps::instance().getSlotTypeImg_v3(Data::WorkScheduleTimeSlot::Work), nullptr);
        // Must come before the call that logs. Qt Test fails the test if the announced message
        // never arrives, so this also checks that the Other type is reported.
        QTest::ignoreMessage(QtDebugMsg, "getSlotTypeImg:undefined slot type img");
        QCOMPARE(Pixmaps::instance().getSlotTypeImg_v3(Data::WorkScheduleTimeSlot::Other), nullptr);
    }

    void frameIsTwoOrFourPixels()
    {
        Painting p;
        const QImage plain = p.paintVisit(paintedVisit(1, 1));
        // Row 30 is halfway down the 60-pixel cell, away from the rounded corners, so the samples
        // cross the straight side edges: white margin at 0, frame at 1, fill at 100.
        QVERIFY(near(plain.pixelColor(1, 30), Frame));
        QVERIFY(near(plain.pixelColor(0, 30), Qt::white));
        QVERIFY(near(plain.pixelColor(100, 30), Booked));
        // The right edge is inclusive: the card ends at 199 - 2.
        QVERIFY(near(plain.pixelColor(197, 30), Frame));
        QVERIFY(near(plain.pixelColor(198, 30), Qt::white));
        const QImage selected = p.paintVisit(paintedVisit(1, 1), QSize(200, 60), true);
        QVERIFY(near(selected.pixelColor(0, 30), Frame));
        QVERIFY(near(selected.pixelColor(1, 30), Frame));
        QVERIFY(near(selected.pixelColor(198, 30), Frame));
        QVERIFY(near(selected.pixelColor(199, 30), QColor(0, 0, 255)));
        // The highlight shows only outside the rounded corners.
        QVERIFY(near(selected.pixelColor(0, 0), QColor(0, 0, 255)));
        // Selection changes the frame, but the fill must keep its status colour and not take on
        // the highlight.
        QVERIFY(near(selected.pixelColor(100, 30), Booked));
    }

    void unknownStatusIsGrey()
    {
        Painting p;
        // Status 42 stands for an id without a colour of its own. Light grey is (192, 192, 192),
        // the same as the #C0C0C0 expected for status 0 in rightMarkersStepLeft(), so the fill
        // alone doesn't tell the two apart.
        const QImage image = p.paintVisit(paintedVisit(1, 1, 42));
        QVERIFY(near(image.pixelColor(100, 30), QColor(Qt::lightGray)));
    }

    void tagBand_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("band");
        // All three rows carry the same tag. Only the booked visit of two units shows the band: a
        // single unit has no room below its first share, and status 2 suppresses it even at two
        // units.
        QTest::newRow("booked, two units") << 2 << 1 << true;
        QTest::newRow("one unit") << 1 << 1 << false;
        QTest::newRow("active") << 2 << 2 << false;
    }
    void tagBand()
    {
        QFETCH(int, units);
        QFETCH(int, status);
        QFETCH(bool, band);
        Painting p;
        p.fixture.host.set("Tags/color3", QStringLiteral("#FF0000"));
        p.fixture.host.set("Tags/letter3", QStringLiteral("A"));
        Data::Appoint appoint = paintedVisit(1, units, status);
        // The number ties the parts together: parameter ill3 on the visit picks up Tags/color3 and
        // Tags/letter3 from the host settings.
        appoint.setParameter(QStringLiteral("ill3"), QStringLiteral("1"));
        const QImage image = p.paintVisit(appoint, QSize(200, 80));
        // The band starts one unit's share below the top.
        QCOMPARE(near(image.pixelColor(100, 60), Qt::red), band);
        // With two units in 80 pixels one share is 40, so y = 30 lies above the band and y = 60
        // inside it. The upper part must stay free of the tag colour in every row.
        QVERIFY(!near(image.pixelColor(100, 30), Qt::red));
    }

    void twoTagsMakeAGradient()
    {
        Painting p;
        p.fixture.host.set("Tags/color0", QStringLiteral("#FF0000"));
        p.fixture.host.set("Tags/color1", QStringLiteral("#0000FF"));
        Data::Appoint appoint = paintedVisit(1, 2);
        appoint.setParameter(QStringLiteral("ill0"), QStringLiteral("1"));
        appoint.setParameter(QStringLiteral("ill1"), QStringLiteral("1"));
        const QImage image = p.paintVisit(appoint, QSize(200, 80));
        // The colours blend from left to right in tag order. A linear blend over 200 pixels is 5%
        // along at x = 10, about 242 red and 13 blue, and the mirror image at x = 190; the limits
        // of 200 and 60 leave room for the card's edges.
        QVERIFY(image.pixelColor(10, 60).red() > 200 && image.pixelColor(10, 60).blue() < 60);
        QVERIFY(image.pixelColor(190, 60).blue() > 200 && image.pixelColor(190, 60).red() < 60);
    }

    void rightMarkersStepLeft()
    {
        Painting p;
        Data::Appoint appoint = paintedVisit(1, 1, 0);
        appoint.setSmsResult(404);
        const QImage image = p.paintVisit(appoint);
        const QColor waiting(QStringLiteral("#C0C0C0"));
        // Waiting: the clock 17 from the right edge, then the SMS marker 15 further.
        QVERIFY(ink(image, QRect(199 - 17, 3, 13, 13), waiting) > 10);
        QVERIFY(ink(image, QRect(199 - 32, 3, 13, 13), waiting) > 10);
        // The next place to the left, x 147 to 162, must be bare: there is no third marker, and
        // the title doesn't reach this far.
        QCOMPARE(ink(image, QRect(199 - 52, 3, 16, 13), waiting), 0);
        // The first picture relies on the SMS marker being shown without this setting. Switching
        // it off on the same Painting shows that the next paint takes up the change.
        p.fixture.host.set("Calendar/icon_sms", false);
        const QImage without = p.paintVisit(appoint);
        QCOMPARE(ink(without, QRect(199 - 32, 3, 13, 13), waiting), 0);
    }

    void leftMarkers()
    {
        Painting p;
        p.fixture.host.set("Calendar/icon_kid", true);
        Data::Appoint appoint = paintedVisit(1, 1);
        Data::Patient patient = appoint.appPat();
        // With both names empty no name is drawn near the marker's box, so ink there comes from
        // the marker.
        patient.setFirstName(QString());
        patient.setLastName(QString());
        patient.setPatientCode("!");
        appoint.setAppPat(patient);
        QImage image = p.paintVisit(appoint);
        QVERIFY(ink(image, QRect(6, 3, 13, 13), Booked) > 10);
        // A child: its marker, never together with the missing code's.
        patient.setPatientCode(QByteArray());
        patient.setBirthDate(PaintedWednesday.addYears(-8));
        appoint.setAppPat(patient);
        // Puts the server's clock on the visit's day, which makes the patient exactly eight years
        // old whatever day the test is run.
        p.fixture.host.serverTime = QDateTime(PaintedWednesday, QTime(10, 0));
        image = p.paintVisit(appoint);
        QVERIFY(ink(image, QRect(6, 3, 13, 13), Booked) > 10);
        // With neither condition left the same box must be empty, which confirms that the two
        // earlier counts came from markers and not from something always drawn there.
        patient.setBirthDate(QDate());
        appoint.setAppPat(patient);
        image = p.paintVisit(appoint);
        QCOMPARE(ink(image, QRect(6, 3, 13, 13), Booked), 0);
    }

    void titles_data()
    {
        QTest::addColumn<quint32>("patientId");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("conceal");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("title");
        // The u suffix is needed because Qt Test requires the value's type to match the quint32
        // column exactly. The leading blank in the expected title is what remains in front of the
        // name when the type is empty.
        QTest::newRow("name") << 7u << "" << false << 400 << " Kristiina Pärn";
        QTest::newRow("name shortened") << 7u << "" << false << 60 << "K. Pärn";
        QTest::newRow("type in front") << 7u << "T" << false << 400 << "T - Kristiina Pärn";
        QTest::newRow("type, shortened") << 7u << "T" << false << 60 << "T -K. Pärn";
        // The concealed text is returned whole even when only 10 pixels are available; it has no
        // short form.
        QTest::newRow("concealed") << 7u << "" << true << 10 << "(varjatud)";
        // Patient id 0 marks a visit still being added, and that title wins over concealment.
        QTest::newRow("being added") << 0u << "" << true << 400 << "Visiit lisamisel";
        QTest::newRow("being added, narrow") << 0u << "" << false << 40 << "V lisamisel";
    }
    void titles()
    {
        QFETCH(quint32, patientId);
        QFETCH(QString, type);
        QFETCH(bool, conceal);
        QFETCH(int, room);
        QFETCH(QString, title);
        Painting p;
        Data::Appoint appoint = paintedVisit(1, 1);
        Data::Patient patient = appoint.appPat();
        patient.setCommonId(patientId);
        appoint.setAppPat(patient);
        appoint.setParameter(QStringLiteral("type"), type);
        p.delegate->setConcealPatients(conceal);
        QFont font;
        // A size in pixels keeps the text's height independent of the screen's resolution, so the
        // 400 and 60 pixel rooms fall clearly on either side of the full name's width.
        font.setPixelSize(12);
        QCOMPARE(p.delegate->title(appoint, QFontMetrics(font), room), title);
    }

    void reservationWithoutACachedPatient()
    {
        Painting p;
        Data::Appoint appoint = paintedVisit(1, 1);
        appoint.setAppPat(Data::Patient());
        appoint.setParameter(QStringLiteral("reserv"), QStringLiteral("1"));
        QFont font;
        font.setPixelSize(12);
        QCOMPARE(p.delegate->title(appoint, QFontMetrics(font), 400), QStringLiteral("Reserveeritud"));
        Data::Patient holder;
        holder.setCommonId(12);
        holder.setFirstName(QStringLiteral("Ants"));
        holder.setLastName(QStringLiteral("Aas"));
        holder.setFetchType(Data::Patient::FullFetch);
        // The holder goes into the patient list of the fixture's model, not of p.model. The visit
        // itself carries only the id 12 as a parameter, and the title gets the name by that id.
        p.fixture.model->patientListModel()->remember(holder);
        appoint.setParameter(QStringLiteral("patient"), QStringLiteral("12"));
        QCOMPARE(p.delegate->title(appoint, QFontMetrics(font), 400), QStringLiteral("Reserveeritud (Ants Aas)"));
        QCOMPARE(p.delegate->title(appoint, QFontMetrics(font), 60), QStringLiteral("R. (A. Aas)"));
    }

    void slotBlocksShowTheirHeadingOnce()
    {
        Data::WorkScheduleTimeSlot slot;
        slot.setSlotType(Data::WorkScheduleTimeSlot::Lunch);
        slot.setSlotStartTime(QTime(12, 0));
        slot.setSlotEndTime(QTime(13, 0));
        slot.setSlotDate(PaintedWednesday);
        slot.setUserId(2);
        const Data::WorkScheduleTimeSlotList list{slot};
        CalendarSchedules schedules;
        schedules.timeSlots = [list](const QStringList &, const QDate &) { return list; };
        CalendarSchedules::install(schedules);
        Painting p;
        p.model.loadTimeSlots(212);
        const QColor lunch(QStringLiteral("#FEFCAB"));
        // Rows are quarter hours from 7:00: row 20 is 20 * 15 = 300 minutes later, 12:00, where
        // the lunch begins, and row 21 is 12:15, inside the same block.
        const QImage first = p.paint(p.model.index(20, 0), QSize(200, 30));
        const QImage second = p.paint(p.model.index(21, 0), QSize(200, 30));
        QVERIFY(near(second.pixelColor(100, 15), lunch));
        // Zero ink over the whole cell means that a continuing row has no picture, no text and no
        // line, just the fill.
        QCOMPARE(ink(second, QRect(0, 0, 200, 30), lunch), 0);
        // The first row: picture at (5, 3) and the top line.
        QVERIFY(ink(first, QRect(5, 3, 13, 13), lunch) > 10);
        QVERIFY(!near(first.pixelColor(100, 0), lunch));
        // A note above starts a new block.
        Data::WorkScheduleTimeSlotNote note;
        note.setId(3);
        note.setUserId(2);
        note.setSlotDate(PaintedWednesday);
        note.setSlotStartTime(QTime(12, 0));
        note.setSlotEndTime(QTime(12, 15));
        // The note takes row 20, so row 21 no longer follows a row of its own block and has to
        // show the heading itself.
        p.model.updateSlotNote(note, p.model.index(20, 0));
        const QImage afterNote = p.paint(p.model.index(21, 0), QSize(200, 30));
        QVERIFY(ink(afterNote, QRect(5, 3, 13, 13), lunch) > 10);
        // The installed provider outlives this test, so an empty one replaces it for the tests
        // that follow.
        schedules.timeSlots = [](const QStringList &, const QDate &) { return Data::WorkScheduleTimeSlotList(); };
        CalendarSchedules::install(schedules);
    }

    // The room in the card's corner is never drawn through the title or the comment: the text
    // that reaches the corner stops short of it.
    void roomKeepsItsCorner_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("comment");
        // In a card of one row the room shares its line with the title, in one of two rows with
        // the comment. The comment's 120 characters are far wider than the 200-pixel card, so it
        // would run through the corner if it weren't cut short.
        QTest::newRow("one row, the title") << 1 << QString();
        QTest::newRow("two rows, the comment") << 2 << QStringLiteral("ja ").repeated(40);
    }

    void roomKeepsItsCorner()
    {
        QFETCH(int, units);
        QFETCH(QString, comment);
        installRoomSlot();
        Painting p;
        p.model.loadTimeSlots(212);
        Data::Appoint appoint = paintedVisit(1, units);
        Data::Patient patient = appoint.appPat();
        // Long enough to reach the corner even when the first name is cut to an initial.
        patient.setLastName(QStringLiteral("Pärn-Kuusemäe-Tammelaan-Lõhmusoja"));
        appoint.setAppPat(patient);
        appoint.setAppComment(comment);
        const QSize size(200, 20 * units);
        const QImage image = p.paintVisit(appoint, size);
        // The schedule is reset before the checks, because a failing QVERIFY or QCOMPARE returns
        // at once and would leave the room slot installed for later tests.
        CalendarSchedules schedules;
        schedules.timeSlots = [](const QStringList &, const QDate &) { return Data::WorkScheduleTimeSlotList(); };
        CalendarSchedules::install(schedules);

        // The room's text, right-aligned at the card's bottom; its line of text above the bottom.
        const int roomWidth = QFontMetrics(QFont(), &image).horizontalAdvance(QStringLiteral("RUUM: 101"));
        const int roomLeft = size.width() - 3 - roomWidth;
        const QRect roomLine(roomLeft, size.height() - 16, roomWidth, 12);
        // The card's own colour: the commonest one in the picture.
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        }
        QRgb commonest = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            // value() returns 0 for a colour that isn't there and inserts nothing, so the hash
            // stays unchanged during the loop and the first entry replaces the initial 0.
            if (it.value() > counts.value(commonest))
                commonest = it.key();
        }
        const QColor fill = QColor::fromRgb(commonest);
        QVERIFY(ink(image, roomLine, fill) > 10);
        // Just left of the room the line is empty: the title or comment ended before it.
        QCOMPARE(ink(image, QRect(roomLeft - 4, size.height() - 16, 4, 12), fill), 0);
        // ...and they are there, on the left.
        QVERIFY(ink(image, QRect(10, size.height() - 16, 60, 12), fill) > 20);
    }

    // A card too narrow for a readable title beside the room shows the visit as without one.
    void narrowCardLeavesTheRoomOut()
    {
        const Data::Appoint appoint = paintedVisit(1, 1);
        const QSize size(90, 20);
        QImage withoutRoom;
        {
            // This Painting loads no slots and is destroyed, with its fixture, before the second
            // one is built.
            Painting p;
            withoutRoom = p.paintVisit(appoint, size);
        }
        installRoomSlot();
        Painting p;
        p.model.loadTimeSlots(212);
        // Proves that the room did reach the visit's cell. Otherwise the two pictures would match
        // simply because neither had a room.
        QCOMPARE(p.model.timeSlotAt(p.model.indexOf(appoint)).slotRoom(), QStringLiteral("101"));
        const QImage withRoom = p.paintVisit(appoint, size);
        CalendarSchedules schedules;
        schedules.timeSlots = [](const QStringList &, const QDate &) { return Data::WorkScheduleTimeSlotList(); };
        CalendarSchedules::install(schedules);
        // QImage compares pixel by pixel, so the title must also have the same width and
        // shortening as on a card without a room.
        QCOMPARE(withRoom, withoutRoom);
    }

    void emptyCellsKeepTheShading()
    {
        Painting p;
        const QImage image = p.paint(p.model.index(0, 0), QSize(100, 20));
        // The tolerance of 4 holds the shade itself: #EAF1E4 is (234, 241, 228), and the default
        // of 12 would still accept (246, 253, 240), which is nearly white.
        QVERIFY(near(image.pixelColor(50, 10), QColor(QStringLiteral("#EAF1E4")), 4));
    }
};

// Creates the application object before the tests run; the pixmaps and font metrics used here need
// one.
QTEST_MAIN(TestCalendarPainting)
#include "tst_calendarpainting.moc"
