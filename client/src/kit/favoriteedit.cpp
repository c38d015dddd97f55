/*
 * Extends a text editor with stored phrases in the context menu, automatic capitals at a sentence
 * start, a formatting tool bar and a bar of flags that switches the language of the text. The type
 * given to setFavoriteId selects both the phrase model and the saved capitals setting. The current
 * language's text is edited in the widget while m_texts holds the texts by language, and
 * languageChanged moves text between the two. Set the languages and the rich text flag before the
 * texts, because showing a text depends on both. The two bars are created when first needed, so
 * their pointers can be null.
 */
#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/favoritemodel.h"
#include "client/src/kit/favoritepopup.h"
#include "client/src/link/socket.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTextList>
#include <QToolBar>

namespace {
// The type is written as digits, so type 3 gives "Favorites/useCaps+3".
QByteArray capsKey(uchar type)
{
    return QByteArray("Favorites/useCaps+") + QByteArray::number(type);
}

// The codes listed first are needed because Unicode classes 9 to 13 and 0x85 as control
// characters, which the separator categories below leave out. A line break in plain text is code
// 10, so the search for a sentence end in keyPressEvent also passes over line breaks.
bool isBlank(QChar c)
{
    const ushort u = c.unicode();
    if (u == ' ' || (u >= 9 && u <= 13) || u == 0x85 || u == 0xA0)
        return true;
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}
} // namespace

FavoriteEdit::FavoriteEdit(QWidget *parent) : QTextEdit(parent)
{
    initKitResources();
    setFavoriteId(0);
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Highlight, QColor(QStringLiteral("#B6C58D")));
    setPalette(p);
}

uchar FavoriteEdit::favoriteId() const
{
    return m_type;
}

// Type 0 means no phrases: m_model stays null, and the menu, add and edit check for that. The
// capitals setting is read for type 0 too.
void FavoriteEdit::setFavoriteId(uchar type)
{
    m_type = type;
    // Deletion waits for the event loop, so a call still running on the old model can finish.
    if (m_model)
        m_model->deleteLater();
    m_model = nullptr;
    if (type != 0)
        m_model = new FavoriteModel(type, this);
    m_autoCaps = Socket::value(capsKey(type), Data::UserLevel, true).toBool();
}

bool FavoriteEdit::favoriteToolbar() const
{
    return m_richText;
}

void FavoriteEdit::setFavoriteToolbar(bool richText)
{
    // Stores the flag and nothing more: text already in the editor keeps its form until showText
    // runs again.
    m_richText = richText;
}

QString FavoriteEdit::favoriteLanguages() const
{
    return m_languages;
}

// Takes a comma-separated list of codes and makes the first one current: "en, ru" is kept as
// "en,ru" with "en" current. An empty list leaves "et" as the language under which the text is
// stored.
void FavoriteEdit::setFavoriteLanguages(const QString &languages)
{
    QString value = languages.trimmed();
    value.remove(QLatin1Char(' '));
    m_languages = value;
    const QString first = value.section(QLatin1Char(','), 0, 0);
    m_language = first.isEmpty() ? QStringLiteral("et") : first;
}

QString FavoriteEdit::currentLanguage() const
{
    return m_language;
}

bool FavoriteEdit::autoCaps() const
{
    return m_autoCaps;
}

FavoriteModel *FavoriteEdit::model() const
{
    return m_model;
}

QToolBar *FavoriteEdit::toolbar() const
{
    return m_toolbar;
}

QToolBar *FavoriteEdit::languageBar() const
{
    return m_languageBar;
}

Data::StringMap FavoriteEdit::languageTexts()
{
    // Files the editor's text under the current language first; without this the latest typing
    // would be missing from the result. The editor is refilled on the way, which sends the cursor
    // to the start and clears the undo history.
    languageChanged();
    return Data::StringMap(m_texts);
}

void FavoriteEdit::setLanguageTexts(const Data::StringMap &texts)
{
    // Replaces the stored texts without saving what the editor holds, so call languageTexts first
    // if that text is still wanted.
    m_texts = texts;
    showText(m_texts.value(m_language));
}

void FavoriteEdit::showText(const QString &text)
{
    if (m_richText)
        setHtml(text);
    else
        setPlainText(text);
}

// Phrases carry their model row as action data, while the commands carry none and have their own
// slots. That difference is how the triggered handler below tells them apart, so a command added
// here must not be given data.
void FavoriteEdit::addFavoriteEntries(QMenu *menu)
{
    if (m_model) {
        menu->addSeparator();
        QMenu *favourites = menu->addMenu(QStringLiteral("Lemmikud"));
        for (int row = 0; row < m_model->rowCount(); ++row) {
            QString label = m_model->index(row, FavoriteModel::Alias).data().toString();
            // A phrase without an alias is listed by the first 60 characters of its text.
            if (label.isEmpty())
                label = m_model->index(row, FavoriteModel::Text).data().toString().left(60);
            favourites->addAction(label)->setData(row);
        }
        if (m_model->rowCount() > 0)
            favourites->addSeparator();
        if (textCursor().hasSelection())
            favourites->addAction(QStringLiteral("Lisa märgistatud tekst lemmikute alla"), this, &FavoriteEdit::add);
        favourites->addAction(QStringLiteral("Muuda lemmikuid"), this, &FavoriteEdit::edit);
        QAction *caps = favourites->addAction(QStringLiteral("Automaatne suurtäht"), this, &FavoriteEdit::changeAutoCaps);
        caps->setCheckable(true);
        caps->setChecked(m_autoCaps);
        connect(favourites, &QMenu::triggered, this, [this](QAction *action) {
            if (action->data().isValid())
                insertFavoriteText(action);
        });
    }
    menu->addAction(m_toolbar && m_toolbar->isVisible() ? QStringLiteral("Peida tööriistariba")
                                                        : QStringLiteral("Näita tööriistariba"),
                    this, &FavoriteEdit::showToolbarButtons);
}

void FavoriteEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The caller owns the menu that Qt returns. exec blocks until the menu closes, so deleting it
    // afterwards is in order.
    QMenu *menu = createStandardContextMenu(event->pos());
    addFavoriteEntries(menu);
    menu->exec(event->globalPos());
    delete menu;
}

void FavoriteEdit::add()
{
    // Qt returns paragraph breaks in a selection as the character U+2029, not as a newline, and
    // the phrase is handed to the model in that form.
    const QString selected = textCursor().selectedText();
    if (selected.isEmpty() || !m_model)
        return;
    // The count before the insertion is the index of the new last row: with 4 rows, the phrase
    // goes into row 4.
    const int row = m_model->rowCount();
    m_model->insertRow(row);
    m_model->setData(m_model->index(row, FavoriteModel::Text), selected, Qt::EditRole);
    m_model->submit();
}

void FavoriteEdit::edit()
{
    if (!m_model)
        return;
    auto *popup = new FavoritePopup(m_model, nullptr);
    popup->show();
}

void FavoriteEdit::insertFavoriteText(QAction *action)
{
    const int row = action->data().toInt();
    // The row was noted when the menu was built, so it is checked against the model as it is now.
    if (row < 0 || !m_model || row >= m_model->rowCount())
        return;
    const QString text = m_model->index(row, FavoriteModel::Text).data().toString();
    // Inserting through the cursor replaces a selection. The blanks keep the phrase apart from the
    // words around it.
    textCursor().insertText(QLatin1Char(' ') + text + QLatin1Char(' '));
    const QModelIndex order = m_model->index(row, FavoriteModel::Order);
    // The Order column counts uses: a phrase at 4 goes to 5 when it is inserted.
    m_model->setData(order, order.data().toInt() + 1, Qt::EditRole);
    m_model->submit();
}

void FavoriteEdit::changeAutoCaps()
{
    m_autoCaps = !m_autoCaps;
    // Without a socket the switch still works for this editor, but it is not saved.
    if (Socket *link = Socket::instance())
        link->setValue(capsKey(m_type), Data::UserLevel, m_autoCaps);
}

// Steps in when a lowercase letter is typed at the start of the field or after a sentence end;
// other keys go straight to QTextEdit. The letter is not changed in place: the event is swallowed
// and a new one with the capital is posted to this widget.
void FavoriteEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty() || !m_autoCaps) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    const QChar c = text.at(0);
    const bool lower = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c.unicode() > 127 && c.category() == QChar::Letter_Lowercase);
    if (!lower) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    const QString plain = toPlainText();
    const int position = textCursor().position();
    bool capitalise = position == 0;
    // Back over blanks to the previous character: a sentence end means a capital. The first
    // character of the field counts as well (". a" at the start is a new sentence too).
    for (int i = position - 1; !capitalise && i >= 0 && i < plain.size(); --i) {
        // With "Hi.  " before the cursor, the loop passes two blanks, meets the full stop and asks
        // for a capital. With "Hi, " it stops at the comma and the letter stays small. No blank is
        // required, so a letter typed directly after "Hi." is raised too.
        const QChar before = plain.at(i);
        if (isBlank(before))
            continue;
        if (before == QLatin1Char('.') || before == QLatin1Char('?') || before == QLatin1Char('!'))
            capitalise = true;
        break;
    }
    if (!capitalise) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    event->setModifiers(Qt::ShiftModifier);
    // For "a" the posted event carries "A", which fails the lowercase test above on its second
    // pass and is inserted by QTextEdit. The event must be created with new, since postEvent takes
    // ownership of it.
    QCoreApplication::postEvent(this,
                                new QKeyEvent(event->type(), event->key(), Qt::ShiftModifier, QString(c.toUpper()),
                                              event->isAutoRepeat(), ushort(event->count())),
                                Qt::HighEventPriority);
}

void FavoriteEdit::paintEvent(QPaintEvent *event)
{
    // The base class paints first so that the marks lie on top of the text.
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    QRect box(width() - 18, 2, 16, 16);
    if (m_model) {
        style()->drawItemPixmap(&painter, box, Qt::AlignRight | Qt::AlignTop,
                                QPixmap(QStringLiteral(":/images/images/book_open_16x16.png")));
        // The rich text mark moves below the book; without a model it takes the top place itself.
        box.moveTop(20);
    }
    // In the lower place the mark covers pixel rows 20 to 35, which need a height of at least 36.
    if (m_richText && height() > 35)
        style()->drawItemPixmap(&painter, box, Qt::AlignRight | Qt::AlignTop,
                                QPixmap(QStringLiteral(":/images/images/text_rich_colored_16x16.png")));
}

void FavoriteEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // The language bar stands at the right edge of the editor, so a new width means a new
    // position.
    showLanguages();
}

void FavoriteEdit::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    showLanguages();
}

void FavoriteEdit::hideEvent(QHideEvent *event)
{
    QTextEdit::hideEvent(event);
    // Both bars are children of the window, not of the editor, and would stay on screen without
    // this. Showing the editor again brings back the language bar, while the tool bar waits for
    // the user to ask for it.
    if (m_languageBar)
        m_languageBar->hide();
    if (m_toolbar)
        m_toolbar->hide();
}

// Switches the tool bar on and off, building it on the first call. The bar's own close button and
// the context menu both come here.
void FavoriteEdit::showToolbarButtons()
{
    if (!m_toolbar) {
        connect(this, &QTextEdit::currentCharFormatChanged, this, &FavoriteEdit::textCharFormatChanged);
        connect(this, &QTextEdit::cursorPositionChanged, this, &FavoriteEdit::positionChanged);
        m_toolbar = new QToolBar(window());
        m_toolbar->setStyleSheet(QStringLiteral("QToolBar {border: 1px solid gray; background-color: white;}"));
        auto addAction = [this](const QString &text, const QString &icon, void (FavoriteEdit::*slot)(), bool checkable) {
            QAction *action = m_toolbar->addAction(QIcon(icon), text, this, slot);
            action->setCheckable(checkable);
            return action;
        };
        m_bold = addAction(QStringLiteral("Bold"), QStringLiteral(":/images/images/text_bold_24x24.png"), &FavoriteEdit::textToBold, true);
        m_italic = addAction(QStringLiteral("Italic"), QStringLiteral(":/images/images/text_italics_24x24.png"), &FavoriteEdit::textToItalic, true);
        m_underline = addAction(QStringLiteral("Underline"), QStringLiteral(":/images/images/text_underlined_24x24.png"),
                                &FavoriteEdit::textToUnderline, true);
        m_toolbar->addSeparator();
        addAction(QStringLiteral("Text color"), QStringLiteral(":/images/images/text_palette_24x24.png"), &FavoriteEdit::textToColor, false);
        m_size = new QComboBox(m_toolbar);
        for (int size : QFontDatabase::standardSizes())
            m_size->addItem(QString::number(size));
        // findText gives -1 for a size that is not in the list, and the box then shows no choice.
        m_size->setCurrentIndex(m_size->findText(QString::number(font().pointSize())));
        m_size->setMinimumWidth(40);
        // activated is sent for a choice by the user and not for setCurrentIndex. That lets
        // textCharFormatChanged update the boxes as the cursor moves without reformatting the
        // text.
        connect(m_size, QOverload<const QString &>::of(&QComboBox::activated), this, &FavoriteEdit::textToSize);
        m_toolbar->addWidget(m_size);
        m_font = new QComboBox(m_toolbar);
        m_font->addItems(QFontDatabase().families(QFontDatabase::Latin));
        m_font->setCurrentIndex(m_font->findText(font().family()));
        m_font->setMinimumWidth(60);
        connect(m_font, QOverload<const QString &>::of(&QComboBox::activated), this, &FavoriteEdit::textToFont);
        m_toolbar->addWidget(m_font);
        m_toolbar->addSeparator();
        m_indent = addAction(QStringLiteral("Indent"), QStringLiteral(":/images/images/text_tree_24x24.png"), &FavoriteEdit::textIndentAdd, true);
        m_link = addAction(QStringLiteral("Link"), QStringLiteral(":/images/images/link_24x24.png"), &FavoriteEdit::textToLink, true);
        m_toolbar->addSeparator();
        addAction(QStringLiteral("Peida tööriistariba"), QStringLiteral(":/images/images/close.png"),
                  &FavoriteEdit::showToolbarButtons, false);

        m_toolbar->move(mapTo(window(), QPoint(0, -35)));
        m_toolbar->raise();
        // The size must be settled before the screen check below measures the bar.
        m_toolbar->adjustSize();
        if (QScreen *screen = this->screen()) {
            const QRect available = screen->geometry();
            QRect global(m_toolbar->mapToGlobal(QPoint(0, 0)), m_toolbar->size());
            int dx = 0;
            // On a screen ending at pixel 1919, a bar 300 wide at 1800 ends at 2099, so dx becomes
            // -180 and the bar moves to 1620. The left edge is checked last and wins, so a bar
            // wider than the screen keeps its first buttons in view.
            if (global.right() > available.right())
                dx -= global.right() - available.right();
            global.translate(dx, 0);
            if (global.left() < available.left())
                dx += available.left() - global.left();
            m_toolbar->move(m_toolbar->pos() + QPoint(dx, 0));
        }
        m_toolbar->hide();
    }
    m_toolbar->setVisible(!m_toolbar->isVisible());
}

// Applies the properties set in the format and leaves the others, so making text bold keeps its
// colour. Without a selection the word under the cursor is taken, on a copy of the cursor, so the
// user sees no selection appear. The second merge sets the format for text typed next.
void FavoriteEdit::mergeFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

void FavoriteEdit::textToBold()
{
    QTextCharFormat format;
    // A checkable action has already toggled when its slot runs, so its state is the one the user
    // wants.
    format.setFontWeight(m_bold && m_bold->isChecked() ? QFont::Bold : QFont::Normal);
    mergeFormat(format);
}

void FavoriteEdit::textToItalic()
{
    QTextCharFormat format;
    format.setFontItalic(m_italic && m_italic->isChecked());
    mergeFormat(format);
}

void FavoriteEdit::textToUnderline()
{
    QTextCharFormat format;
    format.setUnderlineStyle(m_underline && m_underline->isChecked() ? QTextCharFormat::SingleUnderline
                                                                      : QTextCharFormat::NoUnderline);
    mergeFormat(format);
}

QColor FavoriteEdit::askColor(const QColor &current)
{
    return QColorDialog::getColor(current, this);
}

QString FavoriteEdit::askLink(const QString &current)
{
    return QInputDialog::getText(nullptr, QStringLiteral("Link"), QStringLiteral("Sisesta link"), QLineEdit::Normal,
                                 current);
}

void FavoriteEdit::textToColor()
{
    const QColor color = askColor(textColor());
    // A cancelled colour dialog returns an invalid colour, and the text stays as it is.
    if (!color.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    mergeFormat(format);
}

void FavoriteEdit::textToFont(const QString &family)
{
    QTextCharFormat format;
    format.setFontFamily(family);
    mergeFormat(format);
}

void FavoriteEdit::textToSize(const QString &size)
{
    const qreal points = size.toDouble();
    // Text that is not a number converts to 0 and is refused here as well.
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeFormat(format);
}

void FavoriteEdit::textToLink()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    // Reading the format at the cursor lets the prompt open with the address already set there.
    QTextCharFormat format = cursor.charFormat();
    const QString answer = askLink(format.anchorHref());
    format.setAnchorHref(answer);
    format.setAnchor(!answer.trimmed().isEmpty());
    if (answer.trimmed().isEmpty()) {
        // A link removed keeps no link look either.
        format.setAnchorHref(QString());
    }
    cursor.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

void FavoriteEdit::textIndentAdd()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    QTextListFormat list;
    // Works as a switch: a list at indent 1 goes to 0, and anything else, plain text or a deeper
    // list, becomes a bulleted list at indent 1.
    if (cursor.currentList() && cursor.currentList()->format().indent() == 1) {
        list.setIndent(0);
    } else {
        list.setIndent(1);
        list.setStyle(QTextListFormat::ListDisc);
    }
    cursor.createList(list);
}

void FavoriteEdit::textCharFormatChanged(const QTextCharFormat &format)
{
    if (!m_toolbar)
        return;
    const QFont f = format.font();
    // setChecked does not emit triggered, so following the cursor here does not run the formatting
    // slots.
    m_bold->setChecked(f.weight() > 57);
    m_italic->setChecked(f.italic());
    m_underline->setChecked(f.underline());
    m_size->setCurrentIndex(m_size->findText(QString::number(f.pointSize())));
    m_font->setCurrentIndex(m_font->findText(f.family()));
}

void FavoriteEdit::positionChanged()
{
    if (!m_indent)
        return;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    if (!cursor.selectedText().isEmpty() && cursor.currentList() && cursor.currentList()->format().indent() != 0)
        m_indent->setChecked(true);
}

// Brings the language bar in line with the editor: hidden with it, otherwise created if needed and
// placed beside it. Resize and show events both call this, so it must bear repeated calls.
void FavoriteEdit::showLanguages()
{
    if (!isVisible()) {
        if (m_languageBar)
            m_languageBar->hide();
        return;
    }
    if (m_languages.isEmpty() && !m_languageBar)
        return;
    // The flags are made once, from the languages known at this moment, so setFavoriteLanguages
    // has to be called before the editor is first shown with a language list.
    if (!m_languageBar) {
        m_languageBar = new QToolBar(window());
        m_languageBar->setOrientation(Qt::Vertical);
        m_languageBar->setIconSize(QSize(14, 14));
        m_languageBar->layout()->setContentsMargins(0, 0, 0, 0);
        m_languageBar->layout()->setSpacing(1);
        m_languageGroup = new QActionGroup(this);
        m_languageGroup->setExclusive(true);
        for (const QString &code : m_languages.split(QLatin1Char(','))) {
            const QString flag = QStringLiteral(":/images/images/flag_%1_16x16.png").arg(code);
            // A code without a flag picture in the resources gets no button, so the user cannot
            // switch to it here.
            if (code.isEmpty() || !QFile::exists(flag))
                continue;
            QAction *action = m_languageBar->addAction(QIcon(flag), QString());
            connect(action, &QAction::triggered, this, &FavoriteEdit::languageChanged);
            action->setData(code);
            action->setToolTip(code);
            action->setCheckable(true);
            action->setChecked(code == m_language);
            m_languageGroup->addAction(action);
        }
        m_languageBar->adjustSize();
    }
    // The bar's parent is the window, so the editor's top right corner is converted to window
    // coordinates, then raised by 5 pixels.
    m_languageBar->move(mapTo(window(), QPoint(width(), -5)));
    m_languageBar->raise();
    m_languageBar->show();
}

void FavoriteEdit::languageChanged()
{
    // The text must be stored before m_language changes, or it would overwrite the text of the new
    // language. Going from "en" to "ru", the editor's text is filed under "en", then "ru" becomes
    // current and its text is shown. Without a checked flag the language stays, and the same text
    // is stored and shown again.
    m_texts.insert(m_language, m_richText ? toHtml() : toPlainText().trimmed());
    if (m_languageGroup && m_languageGroup->checkedAction())
        m_language = m_languageGroup->checkedAction()->data().toString();
    showText(m_texts.value(m_language));
}
