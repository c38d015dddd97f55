#pragma once

// The bill pages' sums and the bill discount change their text at each keystroke. A line edit
// repaints itself whole at every change of its text or cursor: the style's panel with its
// antialiased frame, over what its parents draw beneath the rounded corners. Only the text, the
// cursor and the selection move, and the edit draws them inside its contents, so a change of
// text alone repaints that rectangle; whatever else changed meanwhile (the state, the palette,
// the style, the frame...) repaints the whole edit as before.
// Where the style's panel covers the contents whatever lies beneath (the same pixels over black
// and over white), the parents need not paint beneath them either: the edit then repaints its
// contents alone, as an opaque widget does.

#include "client/src/kit/lineedit.h"

#include <QFont>
#include <QSize>
#include <QMargins>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QStyle>

#include <functional>

class QEvent;
class QPainter;
class QLineEdit;
class QPaintEvent;

// A repaint of a part that the widget covers whatever lies beneath, painted by the widget alone:
// the parents do not paint beneath it. Anything else the widget is asked to repaint meanwhile
// is painted again with the parents. Watches the widget's events as its child.
class AloneRepaint : public QObject
{
    Q_OBJECT

public:
    // Keys typed into an edit move its text alone; a tab bar's keys may switch tabs.
    enum Events { AnyEvent, TypingEvents };
    AloneRepaint(QWidget *widget, Events keeping);

    void repaint(const QRect &part);
    bool active() const { return m_active; }
    // Whether none of the widget is cut by its parents' edges: the parents paint where it is cut.
    static bool wholeShown(const QWidget *widget);
    // Whether `paint`, on a picture of `size` at `ratio`, covers `part` whatever lies beneath:
    // the same pixels over black and over white.
    static bool coversWhateverBeneath(const QSize &size, qreal ratio, const QRect &part,
                                      const std::function<void(QPainter &)> &paint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void end();

    QWidget *m_widget;
    Events m_keeping;
    bool m_active = false;
    QRect m_part;
};

// How an edit repaints its text alone (a child of the edit, made at its first change).
class TextRepaint : public QObject
{
    Q_OBJECT

public:
    // Everything the edit draws outside the rectangle of its text from.
    struct Look {
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QPalette palette;
        QFont font;
        int lineWidth = 0;
        int midLineWidth = 0;
        int features = 0;
        const QStyle *style = nullptr;
        QString styleSheet;
        QMargins textMargins;
        int alignment = 0;
        int echoMode = 0;
        bool frame = false;
        bool visible = false;
        bool autoFill = false;
        int backgroundRole = 0;
        qreal pixelRatio = 1;

        bool operator==(const Look &other) const;
    };

    static Look lookOf(const QLineEdit *field);
    // Where the edit draws its text, cursor and selection, in its own coordinates.
    static QRect textArea(const QLineEdit *field);
    static TextRepaint *of(QLineEdit *field);

    // After a change of text alone: the contents, painted over by the edit alone where its look
    // allows.
    void repaintText(const Look &look);

private:
    explicit TextRepaint(QLineEdit *field);
    // Whether the panel covers the contents of an edit of this look whatever lies beneath.
    bool coversContents(const Look &look);

    QLineEdit *m_field;
    AloneRepaint *m_alone;
    bool m_known = false;
    Look m_knownLook;
    bool m_covers = false;
};

// Around a change of a field's text (and its cursor and selection): repaints what the change
// needs repainted.
class TextChange
{
public:
    explicit TextChange(QLineEdit *field);
    ~TextChange();

    TextChange(const TextChange &) = delete;
    TextChange &operator=(const TextChange &) = delete;

private:
    QLineEdit *m_field = nullptr;
    TextRepaint::Look m_look;
};

// The bill discount: a keystroke changes its text alone.
class BillDiscountEdit : public LineEditDot
{
    Q_OBJECT

public:
    using LineEditDot::LineEditDot;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
