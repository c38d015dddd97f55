/*
 * Drives the kit's edit fields through program calls, simulated keys and simulated mouse clicks,
 * and compares their text, margins, validators and opened links. Functions ending in _data fill a
 * table, and QtTest runs the function of the same base name once for each row. One catcher stands
 * in for the desktop during the whole run and is emptied before each run, so a link test can also
 * prove that nothing was opened. A test sets up its kind, step or country first and then acts,
 * because the result depends on that setting.
 */
#include "client/src/kit/lineedit.h"

#include <QCalendarWidget>
#include <QDesktopServices>
#include <QRegExpValidator>
#include <QtTest>

// Takes the links that the edits hand to the desktop, so no program is started.
class LineUrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Holds links in order of arrival. init() empties it, so a test sees only its own links.
    QList<QUrl> urls;

public slots:
    // Must stay a slot taking one QUrl: QDesktopServices finds it by the name "open" at run time,
    // so a rename would compile and then deliver nothing.
    void open(const QUrl &url) { urls.append(url); }
};

class LineEditsTest : public QObject
{
    Q_OBJECT

private:
    LineUrlCatcher m_catcher;

    // Gives a point 15 pixels in from the right edge at half height. A 200 by 24 edit gives (185,
    // 12). It reads the current size, so resize the edit before calling it.
    static QPoint icon(const QWidget &edit) { return QPoint(edit.width() - 15, edit.height() / 2); }

private slots:
    void initTestCase()
    {
        // Handlers are registered for the whole process, so once is enough. Keep this list equal
        // to the one in cleanupTestCase().
        for (const char *scheme : {"callto", "mailto", "http"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "open");
    }

    void cleanupTestCase()
    {
        // The catcher is a member of the test object, so its registrations are taken back before
        // it is destroyed.
        for (const char *scheme : {"callto", "mailto", "http"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // QtTest calls this before each test function and also before each data row.
    void init() { m_catcher.urls.clear(); }

    void programTextIsCleaned_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("shown");
        // The plus sign and both blanks go, and the digits close up.
        QTest::newRow("mobile") << 4 << "+372 5123 4567" << "37251234567";
        QTest::newRow("mobile already clean") << 4 << "5123*4567" << "5123*4567";
        QTest::newRow("e-mail") << 2 << " <mari.tamm@example.ee>, " << "mari.tamm@example.ee";
        // Only the colon is dropped. The word before it stays and joins the address.
        QTest::newRow("e-mail with colon") << 2 << "mailto:mari@example.ee" << "mailtomari@example.ee";
        // The comma survives here because it separates two numbers, while the blanks go.
        QTest::newRow("phone list") << 6 << "5123 4567, 6123 456" << "51234567,6123456";
        QTest::newRow("phone has no clean-up") << 1 << "+372 5123" << "+372 5123";
        QTest::newRow("plain") << 0 << "+372 <x>" << "+372 <x>";
    }

    void programTextIsCleaned()
    {
        QFETCH(int, kind);
        QFETCH(QString, set);
        QFETCH(QString, shown);
        LineEdit edit;
        edit.setType(kind);
        // The text comes after the kind, so the row shows what setText() does under that kind.
        edit.setText(set);
        QCOMPARE(edit.text(), shown);
    }

    void cleanedCursorStaysAfterCleanedFirstPart()
    {
        LineEdit edit;
        edit.setType(LineEdit::Mobile);
        edit.setText(QStringLiteral("5123"));
        // With the cursor at 2 the insertion below would make "51+ 23", so a refusal has to keep
        // both halves in place.
        edit.setCursorPosition(2);
        edit.insert(QStringLiteral("+ "));
        // Typing that the validator refuses never reaches the text.
        QCOMPARE(edit.text(), QStringLiteral("5123"));
        // Text set by the program is cleaned, where the same characters inserted as typing were
        // refused.
        edit.setText(QStringLiteral("+372 51"));
        QCOMPARE(edit.text(), QStringLiteral("37251"));
        // Five is the length of the cleaned "37251". The raw text had seven characters, so a
        // position counted there would lie past the end.
        QCOMPARE(edit.cursorPosition(), 5);
    }

    void iconKeepsTextClear()
    {
        LineEdit edit;
        // The caller's own margins are set before any icon exists. They are the base to which the
        // icon's room is added and to which the edit must return.
        edit.setTextMargins(2, 1, 4, 1);
        edit.setType(LineEdit::Email);
        // Right margin 4 plus 16 for the icon gives 20. The other three sides keep their values.
        QCOMPARE(edit.textMargins(), QMargins(2, 1, 20, 1));
        edit.setType(LineEdit::WeekNumber);
        // Going from one icon kind to another must not add the room twice, which would give 36.
        QCOMPARE(edit.textMargins(), QMargins(2, 1, 20, 1));
        edit.setType(LineEdit::Plain);
        QCOMPARE(edit.textMargins(), QMargins(2, 1, 4, 1));
    }

    void kindChangeReplacesValidator()
    {
        LineEdit edit;
        edit.setType(LineEdit::Mobile);
        QVERIFY(edit.validator());
        edit.setType(LineEdit::Phone);
        // A validator left over from the previous kind would go on refusing text here.
        QVERIFY(!edit.validator());
        edit.setType(LineEdit::Email);
        const auto *validator = qobject_cast<const QRegExpValidator *>(edit.validator());
        QVERIFY(validator);
        // validate() takes both arguments by non-const reference, so they have to be variables.
        QString text = QStringLiteral("a@b.ee");
        int position = 0;
        QCOMPARE(validator->validate(text, position), QValidator::Acceptable);
        edit.setType(7);
        QVERIFY(!edit.validator());
    }

    void iconClickOpens_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // An empty url means that the click must open nothing.
        QTest::addColumn<QString>("url");
        QTest::newRow("phone") << 1 << "5551234" << "callto://5551234";
        QTest::newRow("mobile") << 4 << "5551234" << "callto://5551234";
        QTest::newRow("e-mail") << 2 << "mari@example.ee" << "mailto:mari@example.ee";
        QTest::newRow("web page") << 3 << "www.example.ee" << "http://www.example.ee";
        // Same kind as the first row: without text there is no link.
        QTest::newRow("empty phone") << 1 << "" << "";
        // Even one number opens nothing in the list kind.
        QTest::newRow("phone list") << 6 << "5551234" << "";
        QTest::newRow("plain") << 0 << "5551234" << "";
    }

    void iconClickOpens()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, url);
        LineEdit edit;
        edit.setType(kind);
        edit.setText(text);
        // icon() reads the width, so the size is fixed before the click.
        edit.resize(200, 24);
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, icon(edit));
        if (url.isEmpty()) {
            QVERIFY(m_catcher.urls.isEmpty());
        } else {
            // The size check comes first because a failed QCOMPARE leaves the function, so first()
            // is not called on an empty list.
            QCOMPARE(m_catcher.urls.size(), 1);
            QCOMPARE(m_catcher.urls.first(), QUrl(url, QUrl::TolerantMode));
        }
    }

    void pressOnIconReleaseOutsideOpensNothing()
    {
        LineEdit edit;
        edit.setType(LineEdit::Phone);
        edit.setText(QStringLiteral("5551234"));
        edit.resize(200, 24);
        // Press at (185, 12), release at (20, 12): a click counts only when both ends are on the
        // icon.
        QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, icon(edit));
        QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
        QVERIFY(m_catcher.urls.isEmpty());
        // A press elsewhere and a release on the icon does not open either.
        QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
        QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, icon(edit));
        QVERIFY(m_catcher.urls.isEmpty());
    }

    void weekPickerOnEmptyWeekEdit()
    {
        QWidget window;
        LineEdit edit(&window);
        edit.setType(LineEdit::WeekNumber);
        edit.resize(200, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, icon(edit));
        QCalendarWidget *picker = nullptr;
        // The test has no pointer to the calendar, so it looks through the top-level widgets. The
        // visibility check passes over a calendar that exists but is not open.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *calendar = qobject_cast<QCalendarWidget *>(top); calendar && calendar->isVisible())
                picker = calendar;
        }
        QVERIFY(picker);
        // ISO weeks begin on Monday, so each row of the calendar is one whole week.
        QCOMPARE(picker->firstDayOfWeek(), Qt::Monday);
        // Selecting a date from code does not emit clicked(), so the signal is emitted by hand
        // below to stand for the user's click.
        picker->setSelectedDate(QDate(2024, 12, 30));
        emit picker->clicked(QDate(2024, 12, 30));
        // ISO week: 30 December 2024 lies in week 1 of 2025.
        QCOMPARE(edit.text(), QStringLiteral("1"));
        QVERIFY(m_catcher.urls.isEmpty());
    }

    void commaBecomesPoint()
    {
        LineEditDot edit;
        // Keys arrive one at a time, so each partial text such as "-" and "-12." has to be
        // accepted on the way.
        QTest::keyClicks(&edit, QStringLiteral("-12,5%"));
        QCOMPARE(edit.text(), QStringLiteral("-12.5%"));
        // The text already has its point and ends in a percent sign, so neither the comma nor the
        // digit may get in.
        QTest::keyClicks(&edit, QStringLiteral(",7"));
        QCOMPARE(edit.text(), QStringLiteral("-12.5%"));
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("1.5,"));
        QCOMPARE(edit.text(), QStringLiteral("1.5"));
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("12,"));
        QCOMPARE(edit.text(), QStringLiteral("12."));
        // The cursor must stand after the replaced character, or the next digit would land before
        // the point.
        QCOMPARE(edit.cursorPosition(), 3);
    }

    void zipDependsOnCountry_data()
    {
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("text");
        // Holds a QValidator::State as int. The value -1 is none of its states and marks a row
        // where no validator is expected.
        QTest::addColumn<int>("state");
        QTest::newRow("five digits") << 49 << "10115" << int(QValidator::Acceptable);
        QTest::newRow("four digits") << 49 << "1011" << int(QValidator::Intermediate);
        // Five digits, yet too low a number. Intermediate lets the user go on editing but does not
        // count as a finished entry.
        QTest::newRow("below range") << 49 << "09999" << int(QValidator::Intermediate);
        QTest::newRow("letters") << 49 << "1011a" << int(QValidator::Invalid);
        QTest::newRow("other country") << 50 << "SW1A 1AA" << -1;
    }

    void zipDependsOnCountry()
    {
        QFETCH(int, country);
        QFETCH(QString, text);
        QFETCH(int, state);
        LineEditZip edit;
        edit.setCountry(quint8(country));
        if (state < 0) {
            QVERIFY(!edit.validator());
            QCOMPARE(edit.maxLength(), 32);
            // Leaves early because there is no validator to call in this row.
            return;
        }
        QCOMPARE(edit.maxLength(), 5);
        int position = text.size();
        QCOMPARE(int(edit.validator()->validate(text, position)), state);
    }

    void spinBoxTakesMultiplesOfStep()
    {
        SpinBox box;
        // This mode switches the multiples rule on; the end of the test turns it off again.
        box.setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        box.setRange(0, 240);
        box.setSingleStep(15);
        box.setSuffix(QStringLiteral(" m"));
        QString text = QStringLiteral("37 m");
        int position = 2;
        // Intermediate rather than Invalid, because a refused value could not be typed through on
        // the way to a valid one, such as 3 before 30.
        QCOMPARE(box.validate(text, position), QValidator::Intermediate);
        QCOMPARE(text, QStringLiteral("37 m"));
        // 37 is 7 above 30 and 8 below 45, so the nearest multiple is 30.
        box.fixup(text);
        QCOMPARE(text, QStringLiteral("30 m"));
        text = QStringLiteral("45 m");
        QCOMPARE(box.validate(text, position), QValidator::Acceptable);
        // Below the range and without the suffix: fixup() has to bring the value up to 0 and write
        // the suffix itself.
        text = QStringLiteral("-7");
        box.fixup(text);
        QCOMPARE(text, QStringLiteral("0 m"));

        // Without the correction mode every value is taken.
        box.setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
        text = QStringLiteral("37 m");
        QCOMPARE(box.validate(text, position), QValidator::Acceptable);
    }

    void timeEditSteps_data()
    {
        QTest::addColumn<QTime>("step");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QTime>("result");
        const QTime quarter(0, 15);
        QTest::newRow("up") << quarter << QTime(10, 50) << 1 << QTime(11, 5);
        QTest::newRow("down") << quarter << QTime(10, 50) << -1 << QTime(10, 35);
        // 10 minus 15 borrows an hour, giving 55 minutes, but the hour stops at 0 instead of going
        // back to 23.
        QTest::newRow("not below midnight") << quarter << QTime(0, 10) << -1 << QTime(0, 55);
        // 23:50 plus 15 minutes would be 24:05, which is no time of day, so the value stays.
        QTest::newRow("not past the day") << quarter << QTime(23, 50) << 1 << QTime(23, 50);
        // Two steps of 30 seconds take off a full minute, which borrows through the minutes from
        // the hour.
        QTest::newRow("seconds borrow") << QTime(0, 0, 30) << QTime(10, 0, 30) << -2 << QTime(9, 59, 30);
        QTest::newRow("seconds borrow whole") << QTime(0, 0, 30) << QTime(10, 0, 0) << -2 << QTime(9, 59, 0);
        // 30 plus 45 seconds is 75, so 15 remain and one minute carries; 59 plus 1 then carries
        // into the hour.
        QTest::newRow("seconds carry") << QTime(0, 0, 45) << QTime(10, 59, 30) << 1 << QTime(11, 0, 15);
        QTest::newRow("hours") << QTime(1, 0) << QTime(22, 15) << 1 << QTime(23, 15);
    }

    void timeEditSteps()
    {
        QFETCH(QTime, step);
        QFETCH(QTime, start);
        QFETCH(int, steps);
        QFETCH(QTime, result);
        TimeEdit edit;
        edit.setDisplayFormat(QStringLiteral("HH:mm:ss"));
        edit.setStep(step);
        edit.setTime(start);
        edit.stepBy(steps);
        QCOMPARE(edit.time(), result);
    }

    void timeEditWithoutStepUsesPlatformStepping()
    {
        TimeEdit edit;
        edit.setDisplayFormat(QStringLiteral("HH:mm"));
        edit.setTime(QTime(10, 50));
        // With no step set, QDateTimeEdit moves the current section, so the hour is chosen here.
        // The display format comes first because it defines which sections exist.
        edit.setCurrentSection(QDateTimeEdit::HourSection);
        edit.stepBy(1);
        QCOMPARE(edit.time(), QTime(11, 50));
    }
};

// The moc output is included below because the Q_OBJECT classes are declared in this source file
// and not in a header.
QTEST_MAIN(LineEditsTest)
#include "tst_lineedits.moc"
