/*
 * Checks the input fields a user types into: dates, names, a clickable label, a combo box and a
 * search line. Most tests build a new field, feed it text or keys and compare what it shows and
 * holds. Fields are not handed their settings: one Socket over m_host lasts for the whole run, and
 * a test writes to the host before the field needs the value. The stored settings are emptied
 * before each test and each data row, so a lock set in one does not reach the next.
 */
#include "client/src/kit/capitallineedit.h"
#include "client/src/kit/clickablelabel.h"
#include "client/src/kit/combobox.h"
#include "client/src/kit/dateedit.h"
#include "client/src/kit/lineeditsearch.h"
#include "client/src/link/socket.h"
#include "tests/support/fakehost.h"

#include <QVBoxLayout>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QCompleter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Server-side settings by level, as the application keeps them.
class InputSettingsHost : public FakeHost
{
public:
    // Keyed by level and name together, so a value stored for the user is not found when the
    // firm's is asked for.
    QHash<QPair<int, QByteArray>, QVariant> values;

    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        return values.value({level, key}, defaultValue);
    }
};


// Types any text, letters outside ASCII too, as key presses that carry the text.
void type(QWidget *widget, const QString &text)
{
    // The key code says nothing of the letter; the line edit inserts the text that comes with it,
    // which is how "õ" gets through.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class InputWidgetsTest : public QObject
{
    Q_OBJECT

private:
    InputSettingsHost m_host;
    // Holds a pointer to m_host, so it is deleted in cleanupTestCase, before the host goes with
    // the test object.
    Socket *m_socket = nullptr;

private slots:
    void initTestCase() { m_socket = new Socket(&m_host); }
    void cleanupTestCase() { delete m_socket; }
    // Empties the settings only. A test that changes the server time has to put it back itself.
    void init() { m_host.values.clear(); }

    void dateEditValidation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        // Invalid means the key is refused, Intermediate that typing may go on. Four digits in a
        // row can still be the start of a year; a fifth cannot belong to any part of a date.
        QTest::newRow("five digits in a row") << "05062" << int(QValidator::Invalid);
        QTest::newRow("four digits") << "0506" << int(QValidator::Intermediate);
        // The longest date, "01.02.2024", has ten characters.
        QTest::newRow("eleven characters") << "01.02.2024x" << int(QValidator::Invalid);
        QTest::newRow("day first") << "01.02.2024" << int(QValidator::Acceptable);
        QTest::newRow("short parts") << "1.2.2024" << int(QValidator::Acceptable);
        QTest::newRow("year first") << "2024-06-05" << int(QValidator::Acceptable);
        // Accepted as text although it gives no date: the parsing test below expects the null date
        // for the same input.
        QTest::newRow("two-digit year while typing") << "06.05.24" << int(QValidator::Acceptable);
        // An empty field is a complete answer: it stands for no date.
        QTest::newRow("empty") << "" << int(QValidator::Acceptable);
        // Not refused, so that a part can be deleted and typed again in the middle of a date.
        QTest::newRow("empty middle part") << "1..2024" << int(QValidator::Intermediate);
        QTest::newRow("unfinished") << "01.02." << int(QValidator::Intermediate);
    }

    void dateEditValidation()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        DateEdit edit;
        // validate() takes the position by reference, so it needs a variable; the end of the text
        // is where the cursor stands after typing.
        int position = text.size();
        QCOMPARE(int(edit.validate(text, position)), state);
    }

    void dateEditParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("short parts") << "1.2.2024" << QDate(2024, 2, 1);
        QTest::newRow("padded") << "01.02.2024" << QDate(2024, 2, 1);
        // A four-digit first part is read as the year, and the month follows it: 1 February.
        QTest::newRow("year first, short") << "2024.2.1" << QDate(2024, 2, 1);
        QTest::newRow("year first, dashes") << "2024-06-05" << QDate(2024, 6, 5);
        // Day first with slashes too: 5 June, not 6 May.
        QTest::newRow("slashes") << "5/6/2024" << QDate(2024, 6, 5);
        QTest::newRow("two-digit year") << "06.05.24" << DateEdit::nullDate();
        QTest::newRow("empty") << "" << DateEdit::nullDate();
        QTest::newRow("empty middle part") << "1..2024" << DateEdit::nullDate();
        // Well formed but not in the calendar, so it ends as the null date instead of being moved
        // to a nearby day.
        QTest::newRow("no such day") << "31.02.2024" << DateEdit::nullDate();
        QTest::newRow("two parts") << "02.2024" << DateEdit::nullDate();
    }

    void dateEditParsing()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        DateEdit edit;
        QCOMPARE(edit.dateTimeFromText(text).date(), date);
    }

    // Typed key by key into an empty field, as a receptionist enters a birth date.
    void dateEditTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("date");
        QTest::newRow("short day and month") << "1.2.2024" << "1.2.2024" << QDate(2024, 2, 1);
        QTest::newRow("full") << "01.02.2024" << "01.02.2024" << QDate(2024, 2, 1);
        QTest::newRow("year first") << "2024.2.1" << "2024.2.1" << QDate(2024, 2, 1);
        QTest::newRow("dashes") << "2024-06-05" << "2024-06-05" << QDate(2024, 6, 5);
        // The fifth key is dropped and "0506" stays, which is not yet a date.
        QTest::newRow("fifth digit in a row refused") << "05062" << "0506" << DateEdit::nullDate();
    }

    void dateEditTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, date);
        DateEdit edit;
        // The null date shows as an empty text, so the keys below start from nothing.
        edit.setDate(DateEdit::nullDate());
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        QTest::keyClicks(&edit, typed);
        // The text stays as typed while the field has the focus: "1.2.2024" is not padded to
        // "01.02.2024", though the date is already known.
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.date(), date);
    }

    // Entered by Tab a filled field is selected whole, so that typing replaces the date.
    void dateEditTabSelectsTheDate()
    {
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *edit = new DateEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(edit);
        edit->setDate(QDate(2024, 2, 1));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(edit->hasFocus());
        // A plain Qt date edit would select one section, such as the day, and the typed date would
        // then not replace the whole.
        QCOMPARE(edit->findChild<QLineEdit *>()->selectedText(), QStringLiteral("01.02.2024"));
        QTest::keyClicks(edit, QStringLiteral("3.4.2025"));
        QCOMPARE(edit->date(), QDate(2025, 4, 3));
    }

    void dateEditNullDateShowsEmpty()
    {
        DateEdit edit;
        // The lowest date a Qt date edit starts with; the bill tests below use it as the sign that
        // no lock applies.
        QCOMPARE(edit.minimumDate(), QDate(1752, 9, 14));
        edit.setDate(QDate(2024, 2, 1));
        QCOMPARE(edit.text(), QStringLiteral("01.02.2024"));
        edit.setDate(DateEdit::nullDate());
        QCOMPARE(edit.text(), QString());
    }

    void billDateLock_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDate>("minimum");
        const QDate platform(1752, 9, 14);
        QTest::newRow("unset") << QByteArray() << QVariant() << platform;
        QTest::newRow("lock") << QByteArray("Bills/filterDateLock") << QVariant(QDate(2024, 3, 1)) << QDate(2024, 3, 1);
        // A lock may be stored as ISO text as well as a date.
        QTest::newRow("lock as text") << QByteArray("Bills/filterDateLock") << QVariant(QStringLiteral("2024-03-01"))
                                      << QDate(2024, 3, 1);
        QTest::newRow("unreadable") << QByteArray("Bills/filterDateLock") << QVariant(QStringLiteral("x")) << platform;
        // Qt's date edits do not go below the year 100, so such a lock leaves the minimum where it
        // was.
        QTest::newRow("before year 100") << QByteArray("Bills/filterDateLock") << QVariant(QDate(99, 1, 1))
                                         << platform;
        // The HK lock belongs to the other bill field and must not affect this one.
        QTest::newRow("other lock only") << QByteArray("Bills/filterDateLockHK") << QVariant(QDate(2024, 3, 1))
                                         << platform;
    }

    void billDateLock()
    {
        QFETCH(QByteArray, key);
        QFETCH(QVariant, stored);
        QFETCH(QDate, minimum);
        // The empty key marks the row without a stored value; the host then answers with the
        // caller's default.
        if (!key.isEmpty())
            m_host.values.insert({int(Data::FirmLevel), key}, stored);
        DateEditBill edit;
        QCOMPARE(edit.minimumDate(), minimum);
        edit.setDate(QDate(2024, 2, 15));
        // A date before the minimum is raised to it: with the lock of 1 March, 15 February becomes
        // 1 March. Without a lock it stays 15 February.
        QCOMPARE(edit.date(), qMax(minimum, QDate(2024, 2, 15)));
    }

    void billHkDateLock()
    {
        m_host.values.insert({int(Data::FirmLevel), QByteArray("Bills/filterDateLockHK")}, QDate(2023, 1, 1));
        m_host.values.insert({int(Data::UserLevel), QByteArray("Bills/filterDateLock")}, QDate(2024, 1, 1));
        DateEditBillHK hk;
        QCOMPARE(hk.minimumDate(), QDate(2023, 1, 1));
        // The lock is the firm's: a user-level value does not count.
        DateEditBill bill;
        QCOMPARE(bill.minimumDate(), QDate(1752, 9, 14));
    }

    void dateEditUiOpensOnServerDate()
    {
        // Half an hour before midnight: a time zone shift forward by one hour would already give
        // 18 May.
        m_host.serverTime = QDateTime(QDate(2023, 5, 17), QTime(23, 30));
        DateEditUi edit;
        QCOMPARE(edit.displayFormat(), QStringLiteral("dd.MM.yyyy"));
        QVERIFY(edit.calendarPopup());
        QVERIFY(!edit.property("currentDate").toBool());
        QVERIFY(edit.setProperty("currentDate", true));
        // Switching the property on puts the server's date in the field. Switching it off again
        // below leaves that date in place.
        QCOMPARE(edit.date(), QDate(2023, 5, 17));
        QVERIFY(edit.property("currentDate").toBool());
        edit.setProperty("currentDate", false);
        QCOMPARE(edit.date(), QDate(2023, 5, 17));
        // init() does not reset this, so later tests would otherwise see it.
        m_host.serverTime = QDateTime();
    }

    void dateEditUiCalendarStartsOnMondayWhenOpened()
    {
        DateEditUi edit;
        // A locale whose weeks start on Sunday: Monday comes from the edit itself.
        edit.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        edit.resize(140, 28);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // The calendar is made on first opening. calendarWidget() would create it when asked, so
        // the test looks for a child instead and calls that function only afterwards.
        QVERIFY(!edit.findChild<QCalendarWidget *>());
        // Eight pixels from the right edge lies the arrow that opens the calendar.
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit.width() - 8, edit.height() / 2));
        auto *calendar = edit.findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        QCOMPARE(edit.calendarWidget(), calendar);
        calendar->window()->close();
    }

    void capitalLineEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lower") << "tamm" << "Tamm";
        QTest::newRow("estonian lower") << "õun" << "Õun";
        QTest::newRow("already upper") << "Õun" << "Õun";
        QTest::newRow("digit first") << "1abc" << "1abc";
    }

    void capitalLineEdit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CapitalLineEdit edit;
        type(&edit, typed);
        QCOMPARE(edit.text(), shown);
        // Putting in the capital must not move the cursor away from the end of what was typed.
        QCOMPARE(edit.cursorPosition(), shown.size());
    }

    void capitalLineEditKeepsCursorAndProgramText()
    {
        CapitalLineEdit edit;
        // Text set by the program keeps its small letter. Only a typed key brings the capital,
        // even when it lands elsewhere: x at position 2 makes "Taxmm", with the cursor after the
        // x.
        edit.setText(QStringLiteral("tamm"));
        QCOMPARE(edit.text(), QStringLiteral("tamm"));
        edit.setCursorPosition(2);
        QTest::keyClick(&edit, Qt::Key_X);
        QCOMPARE(edit.text(), QStringLiteral("Taxmm"));
        QCOMPARE(edit.cursorPosition(), 3);
    }

    void clickableLabel()
    {
        ClickableLabel label;
        QSignalSpy clicked(&label, &ClickableLabel::clicked);
        QTest::mouseClick(&label, Qt::RightButton);
        QTest::mouseClick(&label, Qt::LeftButton);
        // Both buttons count, hence two.
        QCOMPARE(clicked.count(), 2);
    }

    void comboBoxSelectsByColumn()
    {
        QStandardItemModel model;
        for (const auto &row : {QStringList{"Alfa", "a1"}, QStringList{"Beeta", "b2"}, QStringList{"Gamma", "c3"}})
            model.appendRow({new QStandardItem(row[0]), new QStandardItem(row[1])});
        ComboBox box;
        box.setModel(&model);
        // Looks up entries by the second column while the box goes on showing the first: "c3"
        // selects "Gamma".
        box.setDataColumn(1);
        box.setCurrentColumnData(QStringLiteral("c3"));
        QCOMPARE(box.currentIndex(), 2);
        QCOMPARE(box.currentText(), QStringLiteral("Gamma"));
        QCOMPARE(box.currentColumnData(), QVariant(QStringLiteral("c3")));
        box.setCurrentColumnData(QStringLiteral("zz"));
        // An unknown value falls back to the first entry, not to no entry.
        QCOMPARE(box.currentIndex(), 0);
        // With -1 the lookup goes by the shown text instead of a data column.
        box.setDataColumn(-1);
        box.setCurrentColumnData(QStringLiteral("Beeta"));
        QCOMPARE(box.currentIndex(), 1);
    }

    void searchMatchesOneEntry()
    {
        LineEditSearch edit;
        QStringList list{QStringLiteral("Other"), QStringLiteral("AS Foobar"), QStringLiteral("AS Foo")};
        QList<QVariant> data{30, 20, 10};
        edit.setSearchList(list, data);

        edit.setText(QStringLiteral("AS Foo"));
        // Two entries contain "AS Foo", so the text is ambiguous and gives no data, even though
        // one of them equals it exactly.
        QCOMPARE(edit.styleSheet(), QStringLiteral("background-color: yellow"));
        QVERIFY(!edit.getSelectionUserData().isValid());

        edit.setText(QStringLiteral("bar"));
        QCOMPARE(edit.styleSheet(), QStringLiteral("background-color: white"));
        QCOMPARE(edit.text(), QStringLiteral("bar"));
        // Emitted by hand in place of Enter or leaving the field. Until then the typed "bar"
        // stays; now its single match is written out in full.
        emit edit.editingFinished();
        QCOMPARE(edit.text(), QStringLiteral("AS Foobar"));
        QCOMPARE(edit.getSelectionUserData(), QVariant(20));

        edit.setText(QStringLiteral("oth"));
        // Asking for the data completes the text as well: "oth" becomes "Other" without
        // editingFinished. Letter case does not matter.
        QCOMPARE(edit.getSelectionUserData(), QVariant(30));
        QCOMPARE(edit.text(), QStringLiteral("Other"));

        edit.clear();
        QCOMPARE(edit.styleSheet(), QStringLiteral("background-color: white"));
        QVERIFY(!edit.getSelectionUserData().isValid());
    }

    void searchKeepsDataOnMismatch()
    {
        LineEditSearch edit;
        QStringList list{QStringLiteral("A"), QStringLiteral("B")};
        QList<QVariant> data{1, 2};
        edit.setSearchList(list, data);
        QStringList longer{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QList<QVariant> shorter{7, 8};
        // Must be announced before the call that prints it, and the test fails if the message does
        // not come.
        QTest::ignoreMessage(QtDebugMsg, "LineEditSearch: user data size mismatch");
        edit.setSearchList(longer, shorter);
        edit.setText(QStringLiteral("b"));
        // The longer list was taken but the data of the wrong size was not: "b" still gives 2, not
        // 8. "C" is in the new list at row 2, beyond the two values kept, so it has no data.
        QCOMPARE(edit.getSelectionUserData(), QVariant(2));
        edit.setText(QStringLiteral("c"));
        QTest::ignoreMessage(QtDebugMsg, "LineEditSearch: getSelectionUserData row out of bounds");
        QVERIFY(!edit.getSelectionUserData().isValid());
    }

    void searchAltEmptiesAndShowsFullList()
    {
        LineEditSearch edit;
        QStringList list{QStringLiteral("AS Foo"), QStringLiteral("AS Foobar")};
        QList<QVariant> data;
        edit.setSearchList(list, data);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setText(QStringLiteral("Foo"));
        QTest::keyClick(&edit, Qt::Key_Alt);
        QCOMPARE(edit.text(), QString());
        // The list may open a moment after the key, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(edit.completer()->popup()->isVisible(), 15000);
        QCOMPARE(edit.completer()->completionCount(), 2);
        // Unfiltered, so the list does not depend on what was typed before.
        QCOMPARE(edit.completer()->completionMode(), QCompleter::UnfilteredPopupCompletion);
    }
};

QTEST_MAIN(InputWidgetsTest)
#include "tst_inputwidgets.moc"
