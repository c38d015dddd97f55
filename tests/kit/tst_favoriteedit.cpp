// The favourite phrases editor: the text edit's menu, insertion, automatic capitals, languages
// and links; the phrase editor window; the tag line edit.

#include "client/src/cache/createtables.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/favoritemodel.h"
#include "client/src/kit/favoritepopup.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/tagsedit.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "data/records/favorites.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/fakehost.h"

#include <QActionGroup>
#include <QScreen>
#include <QCompleter>
#include <QDataWidgetMapper>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

namespace {

// Runs the phrase text edit, the phrase editor window and the tag line edit against a favoriteList
// table in the cache database. Two phrases of type 5 are loaded anew before each test and each
// data row, so changes made by one do not reach the next. Results are read back from the widgets,
// from the table by SQL, or from two recorders: a host that keeps settings in a hash and a
// notifier that keeps messages. Host, socket and notifier live for the whole run, so a test that
// stores settings empties the hash at its end, and the window test empties the messages before it
// compares them.
class EditNotifier : public Notifier
{
public:
    // Joins title and text with a bar, so one string comparison covers both; the kind and the
    // widget are not recorded.
    void show(Kind, QWidget *, const QString &title, const QString &text) override { shown.append(title + QLatin1Char('|') + text); }
    QStringList shown;
};

// Server-side settings kept in memory.
class SettingsHost : public FakeHost
{
public:
    // Looks up name and level together: a name stored at another level is a miss and gives the
    // caller's default. With an empty hash the edit therefore works with its own defaults.
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        return stored.value(qMakePair(key, level), defaultValue);
    }
    void setValue(const QByteArray &key, int level, const QVariant &value) override { stored.insert(qMakePair(key, level), value); }
    // Tests write here directly to set up a setting before an edit reads it, and read it to see
    // what an edit has stored.
    QHash<QPair<QByteArray, int>, QVariant> stored;
};

// Replaces the link dialog with a preset answer, so that textToLink runs through without a user.
// An empty linkAnswer plays the cancelled dialog.
class AnsweringEdit : public FavoriteEdit
{
public:
    QString linkAnswer;
    // The address offered to the dialog in each call, in order; it shows whether an existing link
    // was found under the cursor.
    QStringList asked;
protected:
    QString askLink(const QString &current) override
    {
        asked.append(current);
        return linkAnswer;
    }
};

// Builds an unsaved phrase with id 0. Type 5 is fixed here because the tests open their widgets
// with setFavoriteId(5); another type would not be listed.
Data::Favorites phrase(const QString &alias, const QString &text, quint16 order = 0)
{
    Data::Favorites f(0);
    f.setTypeId(5);
    f.setAlias(alias);
    f.setText(text);
    f.setOrder(order);
    return f;
}

// 85 characters long, so a menu title limited to 60 has to cut it, here inside the word
// "kasutada".
const QString longText = QStringLiteral("Patsiendil soovitati hambaid pesta kaks korda päevas ja kasutada hambaniiti iga päev.");

// Turns a menu into a list of titles with "|" for each separator, so that one comparison checks
// titles, order and grouping.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *action : actions)
        out.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return out;
}

// Reads the order from the table and not from a model, so it shows what was really written. It
// takes the first row with this text; -1 means no such row or a failed query, which cannot be
// mistaken for a count of uses.
int forderOf(const QString &text)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT forder FROM favoriteList WHERE text = ?"));
    query.addBindValue(text);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestFavoriteEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<CacheDatabase> cache;
    // Declared before the socket, which is given its address, so that it is also destroyed after
    // it.
    SettingsHost host;
    std::unique_ptr<Socket> socket;
    EditNotifier notifier;

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // No test of this class signs in, so no server confirms a saved phrase. That is why the
        // checks below expect new phrases with altered = 1.
        socket = std::make_unique<Socket>(&host);
        Notifier::setInstance(&notifier);
    }
    void cleanupTestCase()
    {
        // The notifier is a member of this object and is registered by address, so it is taken out
        // before the object goes away.
        Notifier::setInstance(nullptr);
        socket.reset();
    }

    void init()
    {
        cache = std::make_unique<CacheDatabase>();
        // The answer to request 28 fills the table. "kontr" starts with order 2, so one use must
        // give 3; the long phrase has no alias and order 0.
        QVERIFY(CreateTables::createFavoriteList(answer(28, QVariant::fromValue(Data::FavoritesList{
            phrase(QStringLiteral("kontr"), QStringLiteral("Kontrollvisiit 6 kuu pärast."), 2), phrase(QString(), longText)}))));
    }
    // The local edits and models of a test are already destroyed when this runs, so they go before
    // the database they read.
    void cleanup() { cache.reset(); }

    // Takes the menu through three states: no type set, a type with phrases, and selected text.
    // The entries are appended to the caller's menu, so each state gets a menu of its own.
    void menuListsThePhrases()
    {
        FavoriteEdit edit;
        QMenu none;
        edit.addFavoriteEntries(&none);
        QCOMPARE(texts(none.actions()), QStringList{QStringLiteral("Näita tööriistariba")});

        edit.setFavoriteId(5);
        QVERIFY(edit.model());
        QMenu menu;
        edit.addFavoriteEntries(&menu);
        QCOMPARE(texts(menu.actions()), (QStringList{QStringLiteral("|"), QStringLiteral("Lemmikud"), QStringLiteral("Näita tööriistariba")}));
        // Index 0 is the separator, so the favourites submenu hangs on action 1.
        QMenu *favourites = menu.actions().at(1)->menu();
        // Sorted by alias: the empty alias first, shown by 60 characters of its text.
        QCOMPARE(texts(favourites->actions()), (QStringList{longText.left(60), QStringLiteral("kontr"), QStringLiteral("|"),
                                                             QStringLiteral("Muuda lemmikuid"), QStringLiteral("Automaatne suurtäht")}));
        // The entry for automatic capitals comes last. Nothing is stored for type 5 here, so the
        // tick shows the default, which is on.
        QVERIFY(favourites->actions().last()->isChecked());

        edit.setPlainText(QStringLiteral("Valu puudub"));
        edit.selectAll();
        QMenu selected;
        edit.addFavoriteEntries(&selected);
        // Only the presence of the entry matters here, not its place. It needs a selection, which
        // the menu before did not have.
        QVERIFY(texts(selected.actions().at(1)->menu()->actions()).contains(QStringLiteral("Lisa märgistatud tekst lemmikute alla")));
    }

    // Inserting sets the phrase off with blanks and adds one to its order in the table.
    void insertingCountsTheUse()
    {
        FavoriteEdit edit;
        edit.setFavoriteId(5);
        edit.setPlainText(QStringLiteral("Algus"));
        edit.moveCursor(QTextCursor::End);
        QAction entry(QStringLiteral("kontr"));
        entry.setData(1);
        edit.insertFavoriteText(&entry);
        // "Algus" ends without a blank, so one is put before the phrase and another after it,
        // ready for further typing.
        QCOMPARE(edit.toPlainText(), QStringLiteral("Algus Kontrollvisiit 6 kuu pärast. "));
        QCOMPARE(forderOf(QStringLiteral("Kontrollvisiit 6 kuu pärast.")), 3);
        // -1 stands for no phrase: the call must leave the text as it was.
        entry.setData(-1);
        edit.insertFavoriteText(&entry);
        QCOMPARE(edit.toPlainText(), QStringLiteral("Algus Kontrollvisiit 6 kuu pärast. "));
    }

    // A selection becomes a phrase of the edit's type. Without a selection add() does nothing, and
    // the two phrases from init remain.
    void addingTheSelection()
    {
        FavoriteEdit edit;
        edit.setFavoriteId(5);
        edit.setPlainText(QStringLiteral("Igemed veritsevad"));
        edit.add(); // nothing selected
        QCOMPARE(edit.model()->rowCount(), 2);
        edit.selectAll();
        edit.add();
        // coalesce writes a missing alias as the word NULL, which tells it from an empty string.
        // The row is marked altered because it still has to go to the server.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT typeId, coalesce(alias, 'NULL'), altered FROM favoriteList "
                                                    "WHERE text = 'Igemed veritsevad'")),
                 (QList<QVariantList>{{5, QStringLiteral("NULL"), 1}}));
    }

    // Each row gives the text before the cursor, the key typed, the setting and the result. The
    // rule looks back from the cursor over blanks: in "Tere. " it meets the full stop and gives
    // "A", in "Tere " it meets "e" and leaves "a". The start of the field counts like the end of a
    // sentence.
    void autoCaps_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty field") << QString() << QStringLiteral("a") << true << QStringLiteral("A");
        QTest::newRow("after a full stop and a blank") << QStringLiteral("Tere. ") << QStringLiteral("a") << true << QStringLiteral("Tere. A");
        QTest::newRow("after a question mark and blanks") << QStringLiteral("Kas?  \t") << QStringLiteral("j") << true << QStringLiteral("Kas?  \tJ");
        // No blank is needed between the mark and the letter.
        QTest::newRow("after an exclamation mark") << QStringLiteral("Jah!") << QStringLiteral("k") << true << QStringLiteral("Jah!K");
        QTest::newRow("an Estonian letter") << QStringLiteral("Tere. ") << QStringLiteral("ä") << true << QStringLiteral("Tere. Ä");
        QTest::newRow("after a word and a blank") << QStringLiteral("Tere ") << QStringLiteral("a") << true << QStringLiteral("Tere a");
        // Guards the edge next to the empty field: one letter before the cursor is already enough
        // to keep the typed letter small.
        QTest::newRow("at position 1 after a letter") << QStringLiteral("x") << QStringLiteral("a") << true << QStringLiteral("xa");
        // The field's first character counts as well.
        QTest::newRow("after a full stop at index 0") << QStringLiteral(". ") << QStringLiteral("a") << true << QStringLiteral(". A");
        // A digit has no capital form, so it must come through unchanged even where a capital is
        // due.
        QTest::newRow("a digit") << QString() << QStringLiteral("1") << true << QStringLiteral("1");
        QTest::newRow("capitals off") << QString() << QStringLiteral("a") << false << QStringLiteral("a");
    }

    void autoCaps()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(bool, on);
        QFETCH(QString, after);
        // The name ends in the type number, and the value is stored before the edit exists, so
        // that setFavoriteId(5) below finds it.
        host.stored.insert(qMakePair(QByteArray("Favorites/useCaps+5"), int(Data::UserLevel)), on);
        FavoriteEdit edit;
        edit.setFavoriteId(5);
        QCOMPARE(edit.autoCaps(), on);
        edit.setPlainText(before);
        edit.moveCursor(QTextCursor::End);
        // The key code is 0, so only the event's text says what was typed; this also allows a
        // letter such as "ä" without a keyboard layout.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(&edit, &press);
        // Delivers key presses still queued for the edit, so that the comparison sees the text
        // after them.
        QCoreApplication::sendPostedEvents(&edit, QEvent::KeyPress);
        QCoreApplication::processEvents();
        QCOMPARE(edit.toPlainText(), after);
        host.stored.clear();
    }

    // The setting belongs to the type and not to one widget: a second edit of type 7 has to read
    // the stored false. Type 7 has no phrases, and capitals work without them.
    void togglingCapsIsStoredForTheType()
    {
        FavoriteEdit edit;
        edit.setFavoriteId(7);
        QVERIFY(edit.autoCaps());
        edit.changeAutoCaps();
        QCOMPARE(host.stored.value(qMakePair(QByteArray("Favorites/useCaps+7"), int(Data::UserLevel))), QVariant(false));
        FavoriteEdit other;
        other.setFavoriteId(7);
        QVERIFY(!other.autoCaps());
        host.stored.clear();
    }

    // Blanks around each code are dropped and the first code becomes the current language: " en,
    // et ,ru " is kept as "en,et,ru" with "en" current. If the first entry is empty, the current
    // language falls back to "et".
    void languagesList_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("current");
        QTest::newRow("blanks after commas") << QStringLiteral(" en, et ,ru ") << QStringLiteral("en,et,ru") << QStringLiteral("en");
        // The empty entry is kept in the list, and the language falls back to "et" although "en"
        // is named after it.
        QTest::newRow("leading comma") << QStringLiteral(",en") << QStringLiteral(",en") << QStringLiteral("et");
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("et");
    }

    void languagesList()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QString, current);
        FavoriteEdit edit;
        // Set by name through the property system. Were the property not declared, Qt would keep a
        // dynamic one with the string untouched, and the row with blanks would fail.
        edit.setProperty("FavoriteLanguages", value);
        QCOMPARE(edit.property("FavoriteLanguages").toString(), stored);
        QCOMPARE(edit.currentLanguage(), current);
    }

    // The edit keeps one text for each language and swaps them when a flag is pressed. The window
    // has to be shown, since a child widget is visible only when its parents are.
    void switchingLanguages()
    {
        QWidget window;
        window.resize(400, 200);
        auto *edit = new FavoriteEdit(&window);
        edit->setGeometry(10, 40, 300, 120);
        edit->setFavoriteLanguages(QStringLiteral("et,xx,en"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolBar *bar = edit->languageBar();
        QVERIFY(bar);
        // No flag for "xx": no button.
        QCOMPARE(bar->actions().size(), 2);
        QCOMPARE(bar->actions().at(0)->data().toString(), QStringLiteral("et"));
        QVERIFY(bar->actions().at(0)->isChecked());

        // The blanks at both ends are there to be lost: the text is trimmed when it is put away,
        // so "Hammas terve." comes back.
        edit->setPlainText(QStringLiteral("  Hammas terve.  "));
        bar->actions().at(1)->trigger();
        QCOMPARE(edit->currentLanguage(), QStringLiteral("en"));
        QCOMPARE(edit->toPlainText(), QString());
        edit->setPlainText(QStringLiteral("Tooth healthy."));
        // The English text was typed after the last switch, so the map must also take in what
        // stands in the edit at this moment.
        const Data::StringMap all = edit->languageTexts();
        QCOMPARE(all.value(QStringLiteral("et")), QStringLiteral("Hammas terve."));
        QCOMPARE(all.value(QStringLiteral("en")), QStringLiteral("Tooth healthy."));
        bar->actions().at(0)->trigger();
        QCOMPARE(edit->toPlainText(), QStringLiteral("Hammas terve."));

        // The map has no text for "et", the current language, so the edit has to become empty and
        // not keep the old Estonian text.
        edit->setLanguageTexts(Data::StringMap(QMap<QString, QString>{{QStringLiteral("en"), QStringLiteral("New")}}));
        QCOMPARE(edit->toPlainText(), QString());
        // The language bar is a widget of its own and has to follow the edit when it is hidden and
        // shown again.
        edit->hide();
        QVERIFY(!bar->isVisible());
        edit->show();
        QVERIFY(bar->isVisible());
    }

    // textToLink works on the word under the cursor when nothing is selected. In "vaata juhendit"
    // the second word covers indexes 6 to 13, so position 8 lies inside it.
    void cancelledLinkDialogRemovesTheLink()
    {
        AnsweringEdit edit;
        edit.setFavoriteToolbar(true);
        edit.setPlainText(QStringLiteral("vaata juhendit"));
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(8);
        edit.setTextCursor(cursor);
        edit.linkAnswer = QStringLiteral("https://example.test/juhend");
        edit.textToLink();
        QTextCursor inWord(edit.document());
        inWord.setPosition(10);
        // Without a selection, charFormat describes the character before the cursor: position 10
        // reads index 9, still inside the linked word.
        QVERIFY(inWord.charFormat().isAnchor());
        QCOMPARE(inWord.charFormat().anchorHref(), QStringLiteral("https://example.test/juhend"));

        edit.linkAnswer = QString(); // the dialog cancelled
        edit.textToLink();
        // The second call must offer the address already set, or the user would start from an
        // empty field.
        QCOMPARE(edit.asked.last(), QStringLiteral("https://example.test/juhend"));
        inWord.setPosition(10);
        QVERIFY(!inWord.charFormat().isAnchor());
        // The anchor flag and the address are separate properties of the format, so both have to
        // be gone.
        QVERIFY(inWord.charFormat().anchorHref().isEmpty());
    }

    // The bar belongs to the window, not to the edit, so it can stand outside the edit's
    // rectangle. showToolbarButtons is a toggle: the first call shows the bar and the last one
    // hides it.
    void formattingToolbar()
    {
        QWidget window;
        window.resize(520, 260);
        auto *edit = new FavoriteEdit(&window);
        edit->setGeometry(10, 60, 400, 150);
        edit->setFavoriteId(5);
        edit->setFavoriteToolbar(true);
        edit->setFavoriteLanguages(QStringLiteral("et,en,ru"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->showToolbarButtons();
        QToolBar *bar = edit->toolbar();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->parentWidget(), &window);
        QStringList names;
        // Only entries with a title are compared, so separators and entries with just an icon do
        // not affect the expected list.
        for (QAction *action : bar->actions()) {
            if (!action->text().isEmpty())
                names.append(action->text());
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline"),
                                     QStringLiteral("Text color"), QStringLiteral("Indent"), QStringLiteral("Link"),
                                     QStringLiteral("Peida tööriistariba")}));
        edit->setPlainText(QStringLiteral("Põletik möödunud"));
        QTextCursor cursor = edit->textCursor();
        // Position 2 lies in "Põletik" with nothing selected, so bold has to spread over that word
        // and stop there. Position 3 below still reads this word, while position 12 reads the "d"
        // at index 11 of "möödunud".
        cursor.setPosition(2);
        edit->setTextCursor(cursor);
        bar->actions().at(0)->trigger(); // bold on the word under the cursor
        QTextCursor probe(edit->document());
        probe.setPosition(3);
        QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
        probe.setPosition(12);
        QVERIFY(probe.charFormat().fontWeight() != int(QFont::Bold));
        const QString out = QDir::temp().filePath(QStringLiteral("zuvelo-kit-favoriteedit.png"));
        QVERIFY(window.grab().save(out));
        edit->showToolbarButtons();
        QVERIFY(!bar->isVisible());
    }

    // The window starts 320 pixels left of the screen's last column and the edit 200 pixels
    // further in, which leaves 120 to the right of the edit's left side. A wider bar aligned with
    // the edit would run off the screen, so it has to move left.
    void toolbarStaysOnTheScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QWidget window;
        window.setGeometry(screen.right() - 320, screen.top() + 100, 300, 200);
        auto *edit = new FavoriteEdit(&window);
        edit->setGeometry(200, 60, 90, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->showToolbarButtons();
        QToolBar *bar = edit->toolbar();
        // The precondition of the test: a bar of 120 pixels or less would fit without moving, and
        // the next check would prove nothing about the edge.
        QVERIFY(bar->width() > 120);
        // QRect::right() is the last column inside the rectangle, so the bar's last column, width
        // - 1, is compared with it.
        const QPoint right = bar->mapToGlobal(QPoint(bar->width() - 1, 0));
        QCOMPARE(right.x(), screen.right());
        // The edit's top is at 60 in the window, so the bar stands 35 pixels above it.
        QCOMPARE(bar->y(), 25);
    }

    // One window goes through adding, cancelling, changing and deleting, and each step builds on
    // the rows left by the one before: 2 phrases at the start, 3 after the add, 3 after the
    // cancel, 2 after the deletion.
    void popupAddsChangesAndDeletes()
    {
        FavoriteModel model(5);
        auto *popup = new FavoritePopup(&model);
        // Becomes null when the window is destroyed; the last check uses it to see that closing
        // the window also deletes it.
        QPointer<FavoritePopup> guard(popup);
        // The window's widgets are found by object name. A renamed widget gives a null pointer,
        // and the check after this block stops the test before it is used.
        struct
        {
            QGroupBox *listGroupBox, *addFavoriteGroupBox;
            QTreeView *itemView;
            QPushButton *buttonAdd, *buttonModify, *buttonDelete, *buttonCancel, *buttonSave;
            QLineEdit *inputAlias;
            QPlainTextEdit *inputText;
        } form{popup->findChild<QGroupBox *>(QStringLiteral("listGroupBox")),
               popup->findChild<QGroupBox *>(QStringLiteral("addFavoriteGroupBox")),
               popup->findChild<QTreeView *>(QStringLiteral("itemView")),
               popup->findChild<QPushButton *>(QStringLiteral("buttonAdd")),
               popup->findChild<QPushButton *>(QStringLiteral("buttonModify")),
               popup->findChild<QPushButton *>(QStringLiteral("buttonDelete")),
               popup->findChild<QPushButton *>(QStringLiteral("buttonCancel")),
               popup->findChild<QPushButton *>(QStringLiteral("buttonSave")),
               popup->findChild<QLineEdit *>(QStringLiteral("inputAlias")),
               popup->findChild<QPlainTextEdit *>(QStringLiteral("inputText"))};
        auto *ui = &form;
        QVERIFY(ui->listGroupBox && ui->addFavoriteGroupBox && ui->itemView && ui->buttonAdd && ui->buttonModify
                && ui->buttonDelete && ui->buttonCancel && ui->buttonSave && ui->inputAlias && ui->inputText);
        QCOMPARE(ui->inputAlias->maxLength(), 12);
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QCOMPARE(popup->windowTitle(), QStringLiteral("Muuda lemmikuid"));
        QVERIFY(ui->addFavoriteGroupBox->isHidden());
        QVERIFY(!ui->buttonDelete->isEnabled());
        // Columns 3 and 4 are the short description and the content.
        QVERIFY(ui->itemView->isColumnHidden(0) && !ui->itemView->isColumnHidden(3) && !ui->itemView->isColumnHidden(4));

        ui->buttonAdd->click();
        QVERIFY(!ui->listGroupBox->isEnabled());
        QVERIFY(ui->addFavoriteGroupBox->isVisible());
        // Blanks alone count as an empty phrase: saving is refused with a message and the form
        // stays open for another try.
        ui->inputText->setPlainText(QStringLiteral("   "));
        // The notifier is shared by the whole run, so earlier messages are dropped before an exact
        // comparison.
        notifier.shown.clear();
        ui->buttonSave->click();
        QCOMPARE(notifier.shown, QStringList{QStringLiteral("Lemmiku salvestamine|Lemmiku kirjeldus ei saa olla tühi!")});
        QVERIFY(ui->addFavoriteGroupBox->isVisible());
        ui->inputAlias->setText(QStringLiteral("hügieen"));
        ui->inputText->setPlainText(QStringLiteral("Suuhügieen hea."));
        const QString out = QDir::temp().filePath(QStringLiteral("zuvelo-kit-favoritepopup.png"));
        QVERIFY(popup->grab().save(out));
        ui->buttonSave->click();
        QVERIFY(ui->listGroupBox->isEnabled());
        QVERIFY(ui->addFavoriteGroupBox->isHidden());
        // The type was never entered in the form; it comes from the model, which was opened for
        // type 5.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT alias, typeId, altered FROM favoriteList WHERE text = 'Suuhügieen hea.'")),
                 (QList<QVariantList>{{QStringLiteral("hügieen"), 5, 1}}));

        // Add, then cancel: nothing is left behind.
        ui->buttonAdd->click();
        ui->inputText->setPlainText(QStringLiteral("Ei jää alles"));
        ui->buttonCancel->click();
        QVERIFY(ui->addFavoriteGroupBox->isHidden());
        // The two phrases from init and "hügieen". Table and model are both counted, as a row left
        // over in either would be an error.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM favoriteList")).toInt(), 3);
        QCOMPARE(model.rowCount(), 3);

        // Muuda on a clicked row shows its fields; delete removes it.
        const QModelIndex kontr = model.match(model.index(0, FavoriteModel::Alias), Qt::DisplayRole, QStringLiteral("kontr")).value(0);
        QVERIFY(kontr.isValid());
        // Picks the row as a mouse click would, which is what enables the delete button.
        popup->clickOnIndex(kontr);
        QVERIFY(ui->buttonDelete->isEnabled());
        ui->buttonModify->click();
        QCOMPARE(ui->inputAlias->text(), QStringLiteral("kontr"));
        QCOMPARE(ui->inputText->toPlainText(), QStringLiteral("Kontrollvisiit 6 kuu pärast."));
        ui->buttonCancel->click();
        ui->buttonDelete->click();
        // The row clicked is the row deleted, although the list was re-read in between.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT coalesce(alias, 'NULL') FROM favoriteList ORDER BY localId")),
                 (QList<QVariantList>{{QStringLiteral("NULL")}, {QStringLiteral("hügieen")}}));

        popup->close();
        // A deferred deletion is not carried out by plain event processing at this level, so it is
        // flushed by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    // The field holds tags separated by commas, and only the part after the last comma is
    // completed. "implantaat, Kon" gives the prefix "Kon"; the chosen phrase replaces just that
    // part, and its order goes from 2 to 3.
    void tagsCompleteAndCount()
    {
        TagsEdit edit;
        QVERIFY(!edit.model());
        edit.setFavoriteId(5);
        QVERIFY(edit.model());
        // Tags complete on the phrase text, not on the alias.
        QCOMPARE(edit.completer()->completionColumn(), int(FavoriteModel::Text));
        edit.setText(QStringLiteral("implantaat, Kon"));
        edit.complete(edit.text());
        QCOMPARE(edit.completer()->completionPrefix(), QStringLiteral("Kon"));
        // Returns false when there is no match, so this also proves that "Kon" finds a phrase.
        QVERIFY(edit.completer()->setCurrentRow(0));
        edit.insertCompletion(edit.completer()->currentCompletion());
        QCOMPARE(edit.text(), QStringLiteral("implantaat, Kontrollvisiit 6 kuu pärast."));
        QCOMPARE(forderOf(QStringLiteral("Kontrollvisiit 6 kuu pärast.")), 3);

        // A trailing separator gives no prefix.
        edit.completer()->setCompletionPrefix(QStringLiteral("x"));
        edit.complete(QStringLiteral("hammas, "));
        QCOMPARE(edit.completer()->completionPrefix(), QStringLiteral("x"));
    }

    // The menu offers the entry only with a selection. Adding needs a type as well, and it stores
    // the selected text without the blanks around it.
    void tagsAddTheSelection()
    {
        TagsEdit edit;
        // contextMenu hands the menu over to the caller, which has to delete it.
        std::unique_ptr<QMenu> plain(edit.contextMenu());
        QVERIFY(!texts(plain->actions()).contains(QStringLiteral("Lisa tag")));
        edit.setText(QStringLiteral("  igemepõletik "));
        edit.selectAll();
        std::unique_ptr<QMenu> menu(edit.contextMenu());
        QCOMPARE(texts(menu->actions()).last(), QStringLiteral("Lisa tag"));
        edit.addTag(); // type 0: no model, nothing happens
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM favoriteList")).toInt(), 2);
        edit.setFavoriteId(5);
        // Selected anew, so that the result does not depend on what the calls above did to the
        // selection.
        edit.selectAll();
        edit.addTag();
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT typeId, altered FROM favoriteList WHERE text = 'igemepõletik'")),
                 (QList<QVariantList>{{5, 1}}));
    }
};

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFavoriteEdit)
#include "tst_favoriteedit.moc"
