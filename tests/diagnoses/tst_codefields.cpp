// The RHK-10 code fields: the form check, the capital letter, the completer with the
// favourites first, leaving the field, the external-cause field, the description read-out and
// the code cell of a diagnosis list.

#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/diagnoses/diagnoselistmodel.h"
#include "client/src/diagnoses/diagnoselistwidget.h"
#include "client/src/diagnoses/rhkcompleter.h"
#include "tests/diagnoses/diagnosesfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

namespace {

// Takes the current row but reads column 1, the code, because the current index may lie in another
// column. Without a current row it gives an empty string.
QString currentCode(QCompleter *completer)
{
    const QModelIndex current = completer->popup()->currentIndex();
    return completer->popup()->model()->index(current.row(), 1).data().toString();
}

// Lists what the popup's model holds; laidOutCodes() tells what the view really draws.
QStringList popupCodes(QCompleter *completer)
{
    return DiagnosesFixture::codes(completer->popup()->model());
}

// The rows the popup has laid out, top to bottom: what it draws, not what its model holds.
QStringList laidOutCodes(const QTreeView *popup)
{
    QStringList out;
    // indexBelow() follows the view's own layout and not the model, so rows the view has not laid
    // out are missed, which is just what the tests want to find out.
    for (QModelIndex row = popup->model()->index(0, 1); row.isValid(); row = popup->indexBelow(row))
        out << row.data().toString();
    return out;
}

} // namespace

class TestCodeFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // The three states decide what a keystroke does. Acceptable is a finished code, Intermediate
    // lets the user type on, and Invalid refuses the character.
    void formOfTheCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("three characters") << QStringLiteral("K02") << int(QValidator::Acceptable);
        QTest::newRow("lower case with dot") << QStringLiteral("k02.1") << int(QValidator::Acceptable);
        QTest::newRow("a or b third") << QStringLiteral("C0b") << int(QValidator::Acceptable);
        // Eight characters is the longest form, so the same text with one more is invalid further
        // down.
        QTest::newRow("eight characters") << QStringLiteral("K02.1a2b") << int(QValidator::Acceptable);
        // K0 can still become a code, so it must not be refused, or no code could be typed at all.
        QTest::newRow("unfinished") << QStringLiteral("K0") << int(QValidator::Intermediate);
        QTest::newRow("leading digit") << QStringLiteral("1") << int(QValidator::Invalid);
        QTest::newRow("ninth character") << QStringLiteral("K02.1a2b3") << int(QValidator::Invalid);
        QTest::newRow("third not a digit, a or b") << QStringLiteral("K0c") << int(QValidator::Invalid);
        QTest::newRow("fourth a dash") << QStringLiteral("K02-") << int(QValidator::Invalid);
    }

    void formOfTheCode()
    {
        QFETCH(QString, text);
        DiagnosesFixture f;
        PlainDiagnoseEdit field;
        // validate() takes the position by reference, so it needs a variable and cannot be given
        // the size directly.
        int position = text.size();
        QTEST(int(field.validator()->validate(text, position)), "state");
    }

    void onlyTheFirstTypedLetterBecomesCapital()
    {
        DiagnosesFixture f;
        PlainDiagnoseEdit field;
        // Only the leading k is raised; the a that follows the digits stays small.
        QTest::keyClicks(&field, QStringLiteral("k02.1a"));
        QCOMPARE(field.text(), QStringLiteral("K02.1a"));
        // The 2 and the b bring the text to eight characters. The 3 would be the ninth, so the
        // validator refuses it and the text ends with b.
        QTest::keyClicks(&field, QStringLiteral("2b3"));
        QCOMPARE(field.text(), QStringLiteral("K02.1a2b"));

        // setText() is not typing, so the text is taken as it is and the small letter stays.
        PlainDiagnoseEdit set;
        set.setText(QStringLiteral("k02"));
        QCOMPARE(set.text(), QStringLiteral("k02"));
    }

    void descriptionFollowsTheCompleter()
    {
        DiagnosesFixture f;
        PlainDiagnoseEdit field;
        QSignalSpy descriptions(&field, &PlainDiagnoseEdit::descriptionChanged);
        // K0 begins several codes but is none itself. The field still sends a description, an
        // empty one, so that a shown text does not outlive its code.
        QTest::keyClicks(&field, QStringLiteral("K0"));
        QVERIFY(!descriptions.isEmpty());
        QCOMPARE(descriptions.last().first().toString(), QString());
        QTest::keyClicks(&field, QStringLiteral("2.1"));
        QCOMPARE(descriptions.last().first().toString(), QStringLiteral("Dentiinikaaries"));
        // With the whole code typed, the field knows the row behind it: K02.1 has id 2.
        QCOMPARE(field.rhkId(), 2);
        QCOMPARE(field.completer()->popup()->size(), QSize(400, 250));
        // The tick box sits in the strip above the rows, not over the first of them.
        auto *rhk = static_cast<RhkCompleter *>(field.completer());
        QVERIFY(rhk->checkBox()->isVisible());
        QVERIFY(rhk->checkBox()->geometry().bottom() < rhk->popupView()->viewport()->geometry().top());
        QVERIFY(rhk->checkBox()->geometry().top() >= 0);
    }

    // Each completion resets the popup's model and looks the typed code up: once per typed character.
    void aTypedCharacterCompletesOnce()
    {
        DiagnosesFixture f;
        PlainDiagnoseEdit field;
        // The first character goes in before the spy is made, so that the completer and its model
        // exist by then. The spy therefore counts only the two characters that follow.
        QTest::keyClicks(&field, QStringLiteral("k"));
        QVERIFY(field.completer());
        QSignalSpy resets(field.completer()->completionModel(), &QAbstractItemModel::modelReset);
        QTest::keyClicks(&field, QStringLiteral("02"));
        // One reset for the 0 and one for the 2. A higher count would mean that a key press is
        // handled twice.
        QCOMPARE(resets.size(), 2);
        QCOMPARE(field.completer()->completionPrefix(), QStringLiteral("K02"));
        QVERIFY(field.completer()->popup()->isVisible());
        // The row marked in the popup and the completer's own idea of the current completion must
        // be the same, or choosing would take another code than the one shown.
        QCOMPARE(currentCode(field.completer()), field.completer()->currentCompletion());
        QVERIFY(currentCode(field.completer()).startsWith(QStringLiteral("K02")));
        // Shortcuts and editing keys still take the line edit's way.
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        // The popup is open, yet Ctrl+A still selects the field's text, and Backspace then deletes
        // the whole selection.
        QCOMPARE(field.selectedText(), QStringLiteral("K02"));
        QTest::keyClick(&field, Qt::Key_Backspace);
        QVERIFY(field.text().isEmpty());
    }

    // The popup keeps its rows through keystrokes, which change none of them, and lays them out
    // again when the list they come from changes under it.
    void thePopupDrawsTheRowsOfItsList()
    {
        DiagnosesFixture f;
        PlainDiagnoseEdit field;
        field.show();
        QTest::keyClicks(&field, QStringLiteral("k"));
        auto *rhk = static_cast<RhkCompleter *>(field.completer());
        const QTreeView *popup = rhk->popupView();
        const QStringList favourites{"K02.1", "X59"};
        const QStringList catalogue{"K02", "K02.1", "K04.0", "K05.1", "W01", "X59", "Z01.2"};
        // X59 is listed although k was typed. The typed text does not filter the popup, it only
        // moves the current row.
        QCOMPARE(laidOutCodes(popup), favourites);
        QTest::keyClicks(&field, QStringLiteral("0"));
        QCOMPARE(laidOutCodes(popup), favourites);
        // Clearing the box changes the source from the favourites to the whole catalogue while the
        // popup is open.
        rhk->checkBox()->setChecked(false);
        QCOMPARE(laidOutCodes(popup), catalogue);
        QTest::keyClicks(&field, QStringLiteral("4"));
        QCOMPARE(laidOutCodes(popup), catalogue);
        // The field now holds K04, so the current row moves to K04.0 while the rows stay the same.
        QCOMPARE(currentCode(rhk), QStringLiteral("K04.0"));

        rhk->checkBox()->setChecked(true);
        // Id 7 is K05.1. It must appear in the open popup, at its place in code order, without
        // another keystroke.
        f.model->userRhkModel()->setFavorite(7, true);
        QVERIFY(popup->isVisible());
        QCOMPARE(laidOutCodes(popup), (QStringList{"K02.1", "K05.1", "X59"}));
        // Backspace and 5 turn K04 into K05, which brings the current row to the new favourite and
        // shows that the completer works with the changed list.
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClicks(&field, QStringLiteral("5"));
        QCOMPARE(currentCode(rhk), QStringLiteral("K05.1"));
        // Taking rows away has to be followed as well. With K02.1 and K05.1 gone, only X59 is
        // left.
        f.model->userRhkModel()->setFavorite(2, false);
        f.model->userRhkModel()->setFavorite(7, false);
        QCOMPARE(laidOutCodes(popup), QStringList{"X59"});
    }

    // Two ways to be unknown: K0 is not finished, while A99 has a proper form but no row in the
    // catalogue. Both end in an empty field.
    void leavingAnUnknownCodeClearsTheField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("description");
        QTest::newRow("unfinished") << QStringLiteral("K0") << QString() << QString();
        QTest::newRow("not in the catalogue") << QStringLiteral("A99") << QString() << QString();
        QTest::newRow("known") << QStringLiteral("K02.1") << QStringLiteral("K02.1") << QStringLiteral("Dentiinikaaries");
    }

    void leavingAnUnknownCodeClearsTheField()
    {
        QFETCH(QString, typed);
        DiagnosesFixture f;
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *field = new PlainDiagnoseEdit(&window);
        // The second field gives the focus somewhere to go.
        auto *other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus moves between fields only in an active window, so the test waits for that before
        // it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTest::keyClicks(field, typed);
        // The popup is closed first, so that the focus change is an ordinary one from field to
        // field.
        field->completer()->popup()->hide();
        // The spy is made after the typing and so sees only what leaving the field sends. For a
        // known code the description must be sent again, not just left standing.
        QSignalSpy descriptions(field, &PlainDiagnoseEdit::descriptionChanged);
        other->setFocus();
        QTRY_VERIFY(!field->hasFocus());
        QTEST(field->text(), "kept");
        QVERIFY(!descriptions.isEmpty());
        QTEST(descriptions.last().first().toString(), "description");
    }

    void clickIntoAnEmptyField_data()
    {
        QTest::addColumn<bool>("specialties");
        QTest::newRow("specialties off") << false;
        QTest::newRow("specialties on") << true;
    }

    void clickIntoAnEmptyField()
    {
        QFETCH(bool, specialties);
        DiagnosesFixture f(true, specialties);
        // This field is the yardstick: it shows which row is current when the user types K by
        // hand.
        PlainDiagnoseEdit typed;
        typed.show();
        QTest::keyClicks(&typed, QStringLiteral("K"));

        PlainDiagnoseEdit field;
        field.show();
        // With specialties off, a click into the empty field acts as if K had been typed, and the
        // popup opens at the same row. With specialties on, the click changes nothing and opens
        // nothing.
        QTest::mouseClick(&field, Qt::LeftButton);
        if (specialties) {
            QVERIFY(field.text().isEmpty());
            QVERIFY(!field.completer()->popup()->isVisible());
            return;
        }
        QCOMPARE(field.text(), QStringLiteral("K"));
        QVERIFY(field.completer()->popup()->isVisible());
        QCOMPARE(currentCode(field.completer()), currentCode(typed.completer()));
        QVERIFY(currentCode(field.completer()).startsWith(QLatin1Char('K')));
    }

    void clickOnAChosenCodeCentresItsRow()
    {
        DiagnosesFixture f;
        auto *completerOwner = new PlainDiagnoseEdit;
        QScopedPointer<PlainDiagnoseEdit> field(completerOwner);
        field->show();
        QTest::keyClicks(field.data(), QStringLiteral("X59"));
        // The code is complete, so the field holds the id of X59 before the popup is closed.
        QCOMPARE(field->rhkId(), 5);
        field->completer()->popup()->hide();
        // The click must open the popup again and find the row of the code already in the field,
        // not start at the top of the list.
        QTest::mouseClick(field.data(), Qt::LeftButton);
        QVERIFY(field->completer()->popup()->isVisible());
        QCOMPARE(currentCode(field->completer()), QStringLiteral("X59"));
    }

    void externalCauseFieldOffersOnlyItsCodes_data()
    {
        QTest::addColumn<QList<int>>("favourites");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("boxShown");
        // Of the favourites K02.1 and X59 only the second is an external cause, so the field
        // offers it alone and shows the box for switching to the catalogue.
        QTest::newRow("a favourite among them") << QList<int>{2, 5} << QStringList{"X59"} << true;
        // K02.1 is no external cause, so there is no favourite to offer. The field falls back to
        // the catalogue, and the box is hidden as there is nothing to switch to.
        QTest::newRow("no favourite among them") << QList<int>{2} << QStringList{"V43", "W01", "X59", "Y04", "Z01.2"} << false;
    }

    void externalCauseFieldOffersOnlyItsCodes()
    {
        QFETCH(QList<int>, favourites);
        DiagnosesFixture f;
        // The fixture has already stored two favourites. They are removed so that the data row
        // alone decides.
        QVERIFY(CacheDatabase::exec(QStringLiteral("DELETE FROM RhkFavorites")));
        for (int id : favourites)
            QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO RhkFavorites VALUES(%1, 1)").arg(id)));
        // The extra rows go in before the field is created, so that they are part of the list it
        // offers. V43 and Y04 widen the range of first letters.
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO RhkList VALUES(20, 'V43', 'Sõiduauto', 'Autocinetum')")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO RhkList VALUES(21, 'Y04', 'Kallaletung', 'Impetus')")));
        // A code with a small first letter must not be offered. It is missing from the expected
        // lists of both data rows.
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO RhkList VALUES(22, 'x01', 'Väike täht', 'Littera')")));

        OtherDiagnoseEdit field;
        field.show();
        QTest::mouseClick(&field, Qt::LeftButton);
        auto *completer = qobject_cast<OtherRhkCompleter *>(field.completer());
        QVERIFY(completer);
        QVERIFY(completer->popup()->isVisible());
        QTEST(popupCodes(completer), "offered");
        QTEST(!completer->checkBox()->isHidden(), "boxShown");
        // Asking for the catalogue gives the same five codes in both cases, with the box cleared
        // to match. The limit to external causes thus holds for both sources.
        completer->setModelType(true, false);
        QCOMPARE(popupCodes(completer), (QStringList{"V43", "W01", "X59", "Y04", "Z01.2"}));
        QVERIFY(!completer->checkBox()->isChecked());
    }

    void favouritesFirstThenTheCatalogue()
    {
        DiagnosesFixture f;
        RhkCompleter completer(nullptr);
        QLineEdit owner;
        // A completer places its popup at a widget, so it needs one before the popup can open.
        completer.setWidget(&owner);
        completer.setModelType(false, false);
        QCOMPARE(completer.model(), static_cast<QAbstractItemModel *>(f.model->userRhkModel()));
        QVERIFY(completer.checkBox()->isChecked());
        // Clearing the box does two things: it puts the catalogue in place of the favourites and
        // opens the popup to show it.
        completer.checkBox()->setChecked(false);
        QCOMPARE(completer.model(), static_cast<QAbstractItemModel *>(f.model->rhkModel()));
        QVERIFY(completer.popup()->isVisible());
        completer.popup()->hide();
        completer.setModelType(true, true);
        QVERIFY(!completer.popup()->isVisible());
        QVERIFY(completer.popupView()->isColumnHidden(0) && completer.popupView()->isColumnHidden(3));

        // No favourites: the catalogue, and a box the user has just ticked stays ticked.
        QVERIFY(CacheDatabase::exec(QStringLiteral("UPDATE rhkView SET favourite = 0")));
        // The statement above went past the model, which still holds the old rows until it selects
        // again.
        f.model->userRhkModel()->select();
        RhkCompleter fresh(nullptr);
        fresh.setWidget(&owner);
        // The box is ticked with its signals blocked, so the tick itself does not switch the list.
        // What follows is the work of setModelType() alone.
        fresh.checkBox()->blockSignals(true);
        fresh.checkBox()->setChecked(true);
        fresh.checkBox()->blockSignals(false);
        fresh.setModelType(false, false);
        // Favourites were asked for, but there are none, so the catalogue is used. The tick is
        // left alone, or the box would seem to jump back under the user's hand.
        QCOMPARE(fresh.model(), static_cast<QAbstractItemModel *>(f.model->rhkModel()));
        QVERIFY(fresh.checkBox()->isChecked());
    }

    void descriptionReadOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Twenty characters are the limit and are shown in full. With 21, the first 20 are shown,
        // followed by three dots.
        QTest::newRow("20 characters") << QStringLiteral("12345678901234567890") << QStringLiteral("12345678901234567890");
        QTest::newRow("21 characters") << QStringLiteral("123456789012345678901") << QStringLiteral("12345678901234567890...");
        QTest::newRow("empty") << QString() << QString();
    }

    void descriptionReadOut()
    {
        QFETCH(QString, text);
        PlainDiagnoseDescEdit readOut;
        readOut.setDescText(text);
        QTEST(readOut.text(), "shown");
        // The tool tip keeps the uncut text, so nothing is lost to the reader.
        QCOMPARE(readOut.toolTip(), text);
    }

    void listCellStoresOnlyAChosenRow()
    {
        DiagnosesFixture f;
        DiagnoseListModel list;
        QAbstractItemModelTester tester(&list);
        list.appendRow();
        QWidget host;
        DiagnoseRowDelegate delegate(&host);
        const QModelIndex cell = list.index(0, 0);
        // The delegate is used without a view, so the test itself creates the editor, stores from
        // it and deletes it.
        QWidget *editor = delegate.createEditor(&host, QStyleOptionViewItem(), cell);
        auto *line = qobject_cast<QLineEdit *>(editor);
        QVERIFY(line);
        QCOMPARE(line->completer(), static_cast<QCompleter *>(delegate.completer()));

        // Typed text that no row stands behind is never stored, and an activation then clears it.
        line->setText(QStringLiteral("K0"));
        // The activation comes with a bare text and no row was highlighted before it, so there is
        // nothing to take and the cell's text is cleared.
        emit delegate.completer()->activated(QStringLiteral("K0"));
        QVERIFY(line->text().isEmpty());
        delegate.setModelData(editor, &list, cell);
        QVERIFY(list.index(0, 0).data().toString().isEmpty());

        // The spy keeps the signal's arguments: their types are registered.
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
        QSignalSpy layout(&list, &QAbstractItemModel::layoutChanged);
        const QAbstractItemModel *offered = delegate.completer()->completionModel();
        // Highlighting hands over a row of the offered list. Its first row is K02.1, the first of
        // the favourites, and column 1 holds the code.
        emit delegate.completer()->highlighted(offered->index(0, 1));
        delegate.setModelData(editor, &list, cell);
        // Code and description are both filled from the highlighted row, though the line itself
        // was empty.
        QCOMPARE(list.index(0, 0).data().toString(), QStringLiteral("K02.1"));
        QCOMPARE(list.index(0, 1).data().toString(), QStringLiteral("Dentiinikaaries"));
        QCOMPARE(layout.count(), 1);
        // Storing uses the highlighted code up, so a later store cannot take an old choice again.
        QVERIFY(delegate.highlightedCode().isEmpty());
        delete editor;
    }

    // The cell's popup holds the pointer: a click on another field of the window closes it and
    // gives that field the focus, so that what is typed next lands there, not in the cell.
    void aClickBesideTheCellsPopupMovesTheTyping()
    {
        DiagnosesFixture f;
        // Message boxes are recorded instead of shown. The last check relies on this to prove that
        // the click raised none.
        RecordingNotifier notifier;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *purpose = new QPlainTextEdit(&window);
        auto *list = new DiagnoseListWidget(&window);
        layout->addWidget(purpose);
        layout->addWidget(list);
        window.resize(700, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Adding a row opens its code cell for typing at once, which is why the editor can be
        // found below as the widget with the focus.
        list->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(cell);
        QTest::keyClicks(cell, QStringLiteral("K02.1"));
        QCompleter *completer = cell->completer();
        QVERIFY(completer && completer->popup()->isVisible());

        // The window system hands a press outside an open popup to the popup itself.
        const QPoint aim = purpose->viewport()->mapToGlobal(purpose->viewport()->rect().center());
        QTest::mouseClick(completer->popup(), Qt::LeftButton, {}, completer->popup()->mapFromGlobal(aim));
        QVERIFY(!completer->popup()->isVisible());
        // Closing the popup is not enough: the same click must also bring the focus to the field
        // under it, or the next keys would still go to the cell.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(purpose));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("radioloog, dr P"));
        QCOMPARE(purpose->toPlainText(), QStringLiteral("radioloog, dr P"));
        // The code typed before the click is kept in the row.
        QCOMPARE(list->toJson().toArray().first().toObject().value(QStringLiteral("rhk10")).toObject().value(QStringLiteral("code")).toString(),
                 QStringLiteral("K02.1"));
        QVERIFY(notifier.boxes.isEmpty());
    }

    // A whole code typed and left with Tab: a known one is stored with its description, an unknown
    // one is refused with a word.
    void listCellTakesATypedCode()
    {
        DiagnosesFixture f;
        RecordingNotifier notifier;
        DiagnoseListModel list;
        list.appendRow();
        QWidget host;
        DiagnoseRowDelegate delegate(&host);
        const QModelIndex cell = list.index(0, 0);
        QWidget *editor = delegate.createEditor(&host, QStyleOptionViewItem(), cell);
        auto *line = qobject_cast<QLineEdit *>(editor);
        // K99.9 has the proper form but is not in the catalogue, so only the look-up on storing
        // can refuse it. No row was highlighted, so the typed text is all there is to go by.
        line->setText(QStringLiteral("K99.9"));
        delegate.setModelData(editor, &list, cell);
        QVERIFY(list.index(0, 0).data().toString().isEmpty());
        QCOMPARE(notifier.boxes.size(), 1);
        // The message names the refused code, so the user knows which one was dropped from the
        // cell.
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("RHK-10 koodi K99.9 ei ole diagnooside loendis."));

        // setText() leaves the small k as it is, but the cell ends up with K02.1: the letter is
        // raised on the way into the list. The look-ups are exact and would not find k02.1.
        line->setText(QStringLiteral("k02.1"));
        delegate.setModelData(editor, &list, cell);
        QCOMPARE(list.index(0, 0).data().toString(), QStringLiteral("K02.1"));
        QCOMPARE(list.index(0, 1).data().toString(), QStringLiteral("Dentiinikaaries"));
        // Still the one box from the refused code, so storing a known code is silent.
        QCOMPARE(notifier.boxes.size(), 1);
        delete editor;
    }
};

// The tests show windows and move the focus between them, so they need a full QApplication and a
// platform that can activate a window.
QTEST_MAIN(TestCodeFields)
#include "tst_codefields.moc"
