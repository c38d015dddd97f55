/*
 * Draws the application in Fusion with its own palette, error borders, read-only fields, selected
 * item panels and header sections. The drawing overrides handle their special cases and pass the
 * rest to baseStyle(). Widgets steer them through properties such as "hasError", read while
 * painting, so a changed mark shows at the next repaint. setHeaderView() and setHeaderColor() work
 * as a pair: the flat header colour needs both.
 */
#include "client/src/kit/defaultstyle.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>

namespace {

// The highlight, window and button brushes in polish() derive from this colour, so a change here
// shifts them together.
const QColor Selection(QStringLiteral("#DFE7C7"));
const QColor SelectedPanel(QStringLiteral("#B6C58D"));
const QColor ErrorBorder(QStringLiteral("#E02020"));

// A field marked invalid; the line edit inside a date or spin box counts for its box.
bool hasError(const QWidget *widget)
{
    if (!widget)
        return false;
    if (widget->property("hasError").toBool())
        return true;
    const QWidget *parent = widget->parentWidget();
    return parent && (parent->inherits("QAbstractSpinBox") || parent->inherits("QComboBox"))
        && parent->property("hasError").toBool();
}

void drawErrorBorder(QPainter *painter, const QRect &rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(ErrorBorder, 2));
    // The pen is 2 wide and centred on the line, so moving the edges in by 1 keeps the border
    // inside. A 100 by 20 field at 0,0 gives a 98 by 18 rectangle at 1,1, whose stroke covers
    // exactly the field.
    painter->drawRect(rect.adjusted(1, 1, -1, -1));
    painter->restore();
}

} // namespace

DefaultStyle::DefaultStyle() : QProxyStyle(static_cast<QStyle *>(nullptr))
{
    // The proxy takes ownership of the Fusion style.
    setBaseStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

DefaultStyle::~DefaultStyle() = default;

void DefaultStyle::setHeaderView(QWidget *view)
{
    m_headerView = view;
}

void DefaultStyle::setHeaderColor(const QColor &color)
{
    m_headerColor = color;
}

DefaultStyle *DefaultStyle::instance()
{
    QStyle *style = QApplication::style();
    // The result is null when the application's style is not itself a DefaultStyle, so callers
    // have to test it.
    if (auto *proxy = qobject_cast<DefaultStyle *>(style))
        return proxy;
    return nullptr;
}

void DefaultStyle::polish(QPalette &palette)
{
    // Only the roles set here change; the rest of the incoming palette stays. darker(105) divides
    // the brightness by 1.05, which sets disabled fields slightly apart from the window around
    // them.
    palette.setBrush(QPalette::All, QPalette::Highlight, Selection);
    palette.setBrush(QPalette::All, QPalette::HighlightedText, QColor(Qt::black));
    palette.setBrush(QPalette::Disabled, QPalette::Base, Selection.darker(105));
    palette.setBrush(QPalette::Disabled, QPalette::Button, Selection.darker(105));
    palette.setBrush(QPalette::Disabled, QPalette::Window, Selection.darker(105));
    palette.setBrush(QPalette::Disabled, QPalette::Text, QColor(Qt::black).lighter(105));
    palette.setBrush(QPalette::Active, QPalette::Button, Selection.lighter(105));
    palette.setBrush(QPalette::Active, QPalette::Window, Selection);
    palette.setBrush(QPalette::Inactive, QPalette::Button, Selection);
    palette.setBrush(QPalette::Inactive, QPalette::Window, Selection);
}

void DefaultStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element == PE_PanelLineEdit) {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (frame && widget) {
            QStyleOptionFrame copy(*frame);
            // A read-only field is still enabled and would get the base of an editable one.
            // Putting the disabled base into the active and inactive groups of the copy makes it
            // look locked, with or without focus.
            if (widget->property("isInput").toBool() && widget->property("readOnly").toBool()) {
                const QBrush disabledBase = copy.palette.brush(QPalette::Disabled, QPalette::Base);
                copy.palette.setBrush(QPalette::Active, QPalette::Base, disabledBase);
                copy.palette.setBrush(QPalette::Inactive, QPalette::Base, disabledBase);
            }
            baseStyle()->drawPrimitive(element, &copy, painter, widget);
            // Drawn after the panel, which would otherwise paint over the border.
            if (hasError(widget))
                drawErrorBorder(painter, copy.rect);
            return;
        }
    } else if (element == PE_PanelItemViewItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        // A flat fill replaces the base style's selection only where the selection covers the
        // decoration too; other items fall through to the base style.
        if (item && item->showDecorationSelected && (item->state & State_Selected)) {
            painter->fillRect(item->rect, SelectedPanel);
            return;
        }
    }
    baseStyle()->drawPrimitive(element, option, painter, widget);
}

void DefaultStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                      const QWidget *widget) const
{
    baseStyle()->drawComplexControl(control, option, painter, widget);
    // The border goes over the finished control. The line edit inside the box paints its own panel
    // and finds the same mark through hasError().
    if ((control == CC_ComboBox || control == CC_SpinBox) && widget && widget->property("hasError").toBool())
        drawErrorBorder(painter, option->rect);
}

void DefaultStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == CE_MenuItem && !(option->state & State_Enabled)) {
        // Disabled fields keep black text to stay readable, but an entry of a menu that cannot be
        // chosen must look so: it takes Fusion's own grey.
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            QStyleOptionMenuItem copy(*item);
            // The option's palette may carry the black disabled text that polish() sets, so the
            // grey is taken from the base style's standard palette.
            const QPalette standard = baseStyle()->standardPalette();
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                copy.palette.setBrush(QPalette::Disabled, role, standard.brush(QPalette::Disabled, role));
            baseStyle()->drawControl(element, &copy, painter, widget);
            return;
        }
    }
    if (element != CE_HeaderSection) {
        baseStyle()->drawControl(element, option, painter, widget);
        return;
    }
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    if (!header)
        return;
    // The painter is shared with the caller, so both ways out after this point have to call
    // restore().
    painter->save();
    painter->setPen(Qt::NoPen);
    QObject *parent = widget ? widget->parent() : nullptr;
    // A header's parent is its view, so m_headerView is compared with the parent and not with the
    // header itself. An invalid colour leaves the view with the gradient.
    if (m_headerView && parent == m_headerView.data() && m_headerColor.isValid()) {
        painter->setBrush(m_headerColor);
        painter->drawRect(header->rect);
        painter->restore();
        return;
    }
    const bool horizontal = header->orientation == Qt::Horizontal;
    // The gradient spans 20 pixels from the painter's origin, downwards for a horizontal header
    // and to the right for a vertical one; beyond that the last colour continues.
    QLinearGradient gradient(0, 0, horizontal ? 0 : 20, horizontal ? 20 : 0);
    bool highlighted = false;
    // The weight of the painter's font decides the highlight: above 57 a vertical header gets it
    // at once, a horizontal one only when its parent is a table with single selection.
    if (painter->font().weight() > 57) {
        if (!horizontal) {
            highlighted = true;
        } else if (auto *table = qobject_cast<const QTableView *>(parent)) {
            highlighted = table->selectionMode() == QAbstractItemView::SingleSelection;
        }
    }
    if (highlighted) {
        gradient.setColorAt(0, QColor(QStringLiteral("#F8CE69")));
        gradient.setColorAt(1, QColor(QStringLiteral("#EDE7D0")));
    } else {
        gradient.setColorAt(0, QColor(QStringLiteral("#8DA35A")));
        // The last stop lies at 0.7 of 20 pixels, so the colour is even from pixel 14 on.
        gradient.setColorAt(0.7, QColor(QStringLiteral("#C5D297")));
    }
    painter->setBrush(gradient);
    painter->drawRect(header->rect);
    painter->restore();
}

QSize DefaultStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    QSize result = baseStyle()->sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // Menu entries are 2 pixels lower than the base style makes them, 24 becoming 22, while
        // separators keep their height.
        if (item && item->menuItemType != QStyleOptionMenuItem::Separator)
            result.setHeight(result.height() - 2);
    }
    return result;
}
