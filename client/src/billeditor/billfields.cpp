/*
 * Limits what a keystroke in a line edit repaints to the edit's contents, and spares painting the
 * parents beneath when the edit's own panel hides them. A TextChange on the stack around the key
 * handling holds the edit's updates back and compares its look before and after. If the look
 * stayed, the TextRepaint kept as the edit's child repaints the contents only, through its
 * AloneRepaint where the panel proves opaque there. That one marks the widget opaque for a single
 * paint and, as its event filter, takes the mark off again.
 */
#include "client/src/billeditor/billfields.h"

#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {

// The edit's own style option, as its paint event builds it.
struct FieldOption : QLineEdit
{
    static QStyleOptionFrame of(const QLineEdit *field)
    {
        QStyleOptionFrame option;
        (field->*(&FieldOption::initStyleOption))(&option);
        return option;
    }
};

} // namespace

// Decides whether a narrow repaint will do and whether the cached opacity answer holds. QPalette's
// own comparison ignores the current colour group, so that is compared separately.
bool TextRepaint::Look::operator==(const Look &other) const
{
    return rect == other.rect && state == other.state && direction == other.direction && palette == other.palette
           && palette.currentColorGroup() == other.palette.currentColorGroup() && font == other.font
           && lineWidth == other.lineWidth && midLineWidth == other.midLineWidth && features == other.features
           && style == other.style && styleSheet == other.styleSheet && textMargins == other.textMargins
           && alignment == other.alignment && echoMode == other.echoMode && frame == other.frame
           && visible == other.visible && autoFill == other.autoFill && backgroundRole == other.backgroundRole
           && pixelRatio == other.pixelRatio;
}

TextRepaint::Look TextRepaint::lookOf(const QLineEdit *field)
{
    const QStyleOptionFrame option = FieldOption::of(field);
    Look look;
    look.rect = option.rect;
    look.state = option.state;
    look.direction = option.direction;
    look.palette = option.palette;
    look.font = field->font();
    look.lineWidth = option.lineWidth;
    look.midLineWidth = option.midLineWidth;
    look.features = int(option.features);
    look.style = field->style();
    look.styleSheet = field->styleSheet();
    look.textMargins = field->textMargins();
    look.alignment = int(field->alignment());
    look.echoMode = int(field->echoMode());
    look.frame = field->hasFrame();
    look.visible = field->isVisible();
    look.autoFill = field->autoFillBackground();
    look.backgroundRole = int(field->backgroundRole());
    look.pixelRatio = field->devicePixelRatioF();
    return look;
}

QRect TextRepaint::textArea(const QLineEdit *field)
{
    // The edit clips its text to its contents less its margins: the contents hold it.
    const QStyleOptionFrame option = FieldOption::of(field);
    return field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
}

// Painting the panel twice is dear, so the answer is kept for the last look. The panel is painted
// from the field as it is now: `look` must be its present look.
bool TextRepaint::coversContents(const Look &look)
{
    if (m_known && m_knownLook == look)
        return m_covers;
    // The panel as the edit paints it.
    const QStyleOptionFrame option = FieldOption::of(m_field);
    const bool covers = AloneRepaint::coversWhateverBeneath(m_field->size(), look.pixelRatio, textArea(m_field),
                                                            [this, &option](QPainter &painter) {
                                                                m_field->style()->drawPrimitive(QStyle::PE_PanelLineEdit,
                                                                                                &option, &painter, m_field);
                                                            });
    m_known = true;
    m_knownLook = look;
    m_covers = covers;
    return covers;
}

TextRepaint::TextRepaint(QLineEdit *field)
    : QObject(field), m_field(field), m_alone(new AloneRepaint(field, AloneRepaint::TypingEvents))
{
}

// One per edit, found again among its direct children: a second would switch the same opaque
// attribute with a state of its own.
TextRepaint *TextRepaint::of(QLineEdit *field)
{
    if (auto *known = field->findChild<TextRepaint *>(QString(), Qt::FindDirectChildrenOnly))
        return known;
    return new TextRepaint(field);
}

void TextRepaint::repaintText(const Look &look)
{
    const QRect area = textArea(m_field);
    // While a lone repaint is pending, the checks that began it are not made again; the new area
    // just joins it.
    if (m_alone->active() || (AloneRepaint::wholeShown(m_field) && coversContents(look)))
        m_alone->repaint(area);
    else
        m_field->update(area);
}

AloneRepaint::AloneRepaint(QWidget *widget, Events keeping) : QObject(widget), m_widget(widget), m_keeping(keeping)
{
    widget->installEventFilter(this);
}

void AloneRepaint::repaint(const QRect &part)
{
    if (!m_active) {
        m_active = true;
        m_part = part;
        m_widget->setAttribute(Qt::WA_OpaquePaintEvent, true);
    } else {
        // The bounding rectangle of both: x 0-9 and 20-29 give 0-29, all painted in one go.
        m_part |= part;
    }
    m_widget->update(part);
}

// Paints the same thing over black and over white: a pixel equal in both lets nothing through,
// while a half-transparent one differs. An empty part counts as not covered.
bool AloneRepaint::coversWhateverBeneath(const QSize &size, qreal ratio, const QRect &part,
                                         const std::function<void(QPainter &)> &paint)
{
    QImage overBlack(size * ratio, QImage::Format_ARGB32_Premultiplied);
    overBlack.setDevicePixelRatio(ratio);
    QImage overWhite = overBlack;
    overBlack.fill(Qt::black);
    overWhite.fill(Qt::white);
    for (QImage *picture : {&overBlack, &overWhite}) {
        QPainter painter(picture);
        paint(painter);
    }
    // In device pixels: at ratio 1.5 a part 100 by 20 is 150 by 30. Rounding may reach past the
    // picture, so it is cut to it before the scan lines are read.
    const QRect pixels = QRect(part.topLeft() * ratio, part.size() * ratio).intersected(overBlack.rect());
    bool covers = !pixels.isEmpty();
    for (int y = pixels.top(); covers && y <= pixels.bottom(); ++y) {
        const auto *black = reinterpret_cast<const QRgb *>(overBlack.constScanLine(y));
        const auto *white = reinterpret_cast<const QRgb *>(overWhite.constScanLine(y));
        for (int x = pixels.left(); covers && x <= pixels.right(); ++x)
            covers = black[x] == white[x];
    }
    return covers;
}

// Walks up to the window, moving the rectangle into each parent's coordinates: an edit 20 wide at
// x 90 in a parent 100 wide sticks out, so false. Siblings lying over the widget are not looked
// at.
bool AloneRepaint::wholeShown(const QWidget *widget)
{
    QRect shown = widget->rect();
    for (const QWidget *at = widget; !at->isWindow() && at->parentWidget(); at = at->parentWidget()) {
        shown.translate(at->pos());
        if (!at->parentWidget()->rect().contains(shown))
            return false;
    }
    return true;
}

void AloneRepaint::end()
{
    m_active = false;
    m_widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool AloneRepaint::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_active || watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        // The parents painted beneath or not by now.
        const QRect part = m_part;
        end();
        // Something else asked for a repaint of more than the part in the meantime (a parent's
        // repaint over the widget): it is painted again with the parents beneath.
        // Asked for now, it would be taken for done with this paint.
        if (!static_cast<QPaintEvent *>(event)->region().subtracted(QRegion(part)).isEmpty()) {
            QWidget *widget = m_widget;
            QMetaObject::invokeMethod(widget, [widget] { widget->update(); }, Qt::QueuedConnection);
        }
        return false;
    }
    // What paints nothing, or (typed into an edit) moves only its text, cursor or selection.
    case QEvent::Timer:
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethodQuery:
        if (m_keeping != TypingEvents)
            end();
        return false;
    default:
        // Any other event may change the look, so the exemption ends; the update already asked for
        // stays pending and is painted with the parents beneath.
        end();
        return false;
    }
}

TextChange::TextChange(QLineEdit *field)
{
    // A hidden edit paints nothing, and one whose updates are held already repaints when they
    // are let go.
    if (!field->isVisible() || !field->updatesEnabled())
        return;
    m_field = field;
    m_look = TextRepaint::lookOf(field);
    // Not setUpdatesEnabled(false): enabling again repaints the whole edit.
    field->setAttribute(Qt::WA_UpdatesDisabled, true);
}

TextChange::~TextChange()
{
    if (!m_field)
        return;
    // Must come before the updates below, which Qt ignores while the attribute is set.
    m_field->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (!(TextRepaint::lookOf(m_field) == m_look)) {
        m_field->update();
        return;
    }
    TextRepaint::of(m_field)->repaintText(m_look);
}

void BillDiscountEdit::keyPressEvent(QKeyEvent *event)
{
    // Needs its name: it lives until the base class has handled the key, and its destructor then
    // asks for the repaint.
    TextChange change(this);
    LineEditDot::keyPressEvent(event);
}
