/*
 * Paints the viewer's toolbar icons in code instead of loading image files. applyPictureIcons()
 * pairs each button with an icon name, pictureIcon() looks the name up in a cache, and draw()
 * paints it at the first request. draw() goes by the start of the name, so a size suffix does not
 * change the 32x32 result. Pixmaps and the unlocked cache tie all of this to the GUI thread.
 */
#include "client/src/pictures/pictureicons.h"

#include "ui_picturesdialog.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor Ink(40, 70, 120);
const QColor Accent(220, 120, 30);

// The head is built pointing right with its tip at the origin, 6 long and 8 wide, then moved and
// turned about that tip. Since y grows downwards, 90 points down: with the tip at (26, 16) the
// base corners land at (30, 10) and (22, 10).
void arrowHead(QPainter &p, const QPointF &tip, double angleDegrees)
{
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-6, -4);
    head.lineTo(-6, 4);
    head.closeSubpath();
    p.save();
    p.translate(tip);
    p.rotate(angleDegrees);
    // Filled in the pen's colour, so the head matches the line it ends; fillPath() draws no
    // outline that would blunt it.
    p.fillPath(head, p.pen().color());
    p.restore();
}

void picture(QPainter &p, const QRectF &r)
{
    p.setBrush(QColor(230, 240, 250));
    p.drawRect(r);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45);
    hill.lineTo(r.left() + r.width() * 0.65, r.top() + r.height() * 0.7);
    hill.lineTo(r.right(), r.top() + r.height() * 0.35);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.fillPath(hill, QColor(90, 150, 90));
    // The brush is cleared so that shapes drawn later with this painter stay hollow.
    p.setBrush(Qt::NoBrush);
}

void magnifier(QPainter &p, const QString &sign)
{
    p.drawEllipse(QPointF(13, 13), 8, 8);
    // The handle starts about 8.5 from the lens centre, just outside the circle of radius 8.
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    if (!sign.isEmpty()) {
        // Any sign gets the horizontal bar; "+" adds the vertical one.
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
        if (sign == QLatin1String("+"))
            p.drawLine(QPointF(13, 9), QPointF(13, 17));
    }
}

// The branches test prefixes in order, so a longer name must come before a shorter one that begins
// it. A new painter has no brush, which leaves shapes hollow unless a branch sets one.
QPixmap draw(const QString &name)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QString base = name.section(QLatin1Char('_'), 0, -2);
    if (name.startsWith(QLatin1String("1_image"))) {
        picture(p, QRectF(4, 6, 24, 20));
    } else if (name.startsWith(QLatin1String("4_images"))) {
        // The third part of the name picks the cell, counted clockwise from the top left:
        // "4_images_2_48x48" marks the top right one. In "4_images_48x48" that part is "48x48",
        // which converts to 0 and marks none.
        const int highlighted = name.section(QLatin1Char('_'), 2, 2).toInt();
        const QRectF cells[4] = {{3, 3, 12, 12}, {17, 3, 12, 12}, {17, 17, 12, 12}, {3, 17, 12, 12}};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i + 1 == highlighted ? Accent : QColor(230, 240, 250));
            p.drawRect(cells[i]);
        }
    } else if (name.startsWith(QLatin1String("fit_to_size")) || name.startsWith(QLatin1String("shrink_to_size"))) {
        const bool out = name.startsWith(QLatin1String("fit"));
        p.drawRect(QRectF(4, 4, 24, 24));
        const QPointF centre(16, 16);
        for (const QPointF &corner : {QPointF(8, 8), QPointF(24, 8), QPointF(24, 24), QPointF(8, 24)}) {
            const QPointF from = out ? centre + (corner - centre) * 0.3 : corner;
            const QPointF to = out ? corner : centre + (corner - centre) * 0.3;
            p.drawLine(from, to);
        }
    } else if (name.startsWith(QLatin1String("selection_delete"))) {
        p.setPen(QPen(Ink, 2, Qt::DashLine));
        p.drawRect(QRectF(4, 4, 20, 20));
        p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        p.drawLine(QPointF(28, 18), QPointF(18, 28));
    } else if (name.startsWith(QLatin1String("selection"))) {
        p.setPen(QPen(Ink, 2, Qt::DashLine));
        p.drawRect(QRectF(5, 5, 22, 22));
    } else if (name.startsWith(QLatin1String("zoom_in"))) {
        magnifier(p, QStringLiteral("+"));
    } else if (name.startsWith(QLatin1String("zoom_out"))) {
        magnifier(p, QStringLiteral("-"));
    } else if (name.startsWith(QLatin1String("magnifyng_glass"))) {
        magnifier(p, QString());
    } else if (name.startsWith(QLatin1String("view_1_1"))) {
        QFont font = p.font();
        // Sized in pixels so that the text fits the 18 pixel high frame whatever the screen's
        // resolution.
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.drawRect(QRectF(3, 7, 26, 18));
        p.drawText(QRectF(3, 7, 26, 18), Qt::AlignCenter, QStringLiteral("1:1"));
    } else if (name.startsWith(QLatin1String("monitor"))) {
        p.drawRect(QRectF(4, 5, 24, 17));
        p.drawLine(QPointF(16, 22), QPointF(16, 27));
        p.drawLine(QPointF(10, 27), QPointF(22, 27));
    } else if (name.startsWith(QLatin1String("rotate_right")) || name.startsWith(QLatin1String("rotate_left"))) {
        const bool right = name.startsWith(QLatin1String("rotate_right"));
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock. Right runs
        // clockwise from nine o'clock over the top to six; left mirrors it from three o'clock.
        p.drawArc(QRectF(6, 6, 20, 20), right ? 180 * 16 : 0, right ? -270 * 16 : 270 * 16);
        // Both heads sit 180 degrees along their arc, where either turn is heading down, hence 90
        // for both.
        if (right)
            arrowHead(p, QPointF(26, 16), 90);
        else
            arrowHead(p, QPointF(6, 16), 90);
    } else if (name.startsWith(QLatin1String("flip_horizontally"))) {
        p.drawLine(QPointF(16, 3), QPointF(16, 29));
        p.drawPolygon(QPolygonF({QPointF(13, 8), QPointF(4, 24), QPointF(13, 24)}));
        // Set after the first triangle, so only its mirror image (x becomes 32 - x) is filled.
        p.setBrush(Accent);
        p.drawPolygon(QPolygonF({QPointF(19, 8), QPointF(28, 24), QPointF(19, 24)}));
    } else if (name.startsWith(QLatin1String("flip_vertically"))) {
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
        p.drawPolygon(QPolygonF({QPointF(8, 13), QPointF(24, 4), QPointF(24, 13)}));
        p.setBrush(Accent);
        p.drawPolygon(QPolygonF({QPointF(8, 19), QPointF(24, 28), QPointF(24, 19)}));
    } else if (name.startsWith(QLatin1String("film"))) {
        p.setBrush(QColor(50, 50, 50));
        p.drawRect(QRectF(4, 6, 24, 20));
        p.setPen(QPen(Qt::white, 2));
        // Five holes along each edge, at x = 7, 12, 17, 22 and 27.
        for (int x = 7; x < 28; x += 5) {
            p.drawPoint(QPointF(x, 9));
            p.drawPoint(QPointF(x, 23));
        }
    } else if (name.startsWith(QLatin1String("funnel"))) {
        p.setBrush(QColor(230, 240, 250));
        p.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(28, 6), QPointF(18, 17), QPointF(18, 27), QPointF(14, 24),
                                 QPointF(14, 17)}));
    } else if (name.startsWith(QLatin1String("set_square"))) {
        p.drawPolygon(QPolygonF({QPointF(5, 27), QPointF(5, 5), QPointF(27, 27)}));
        // The arc's box is centred on the corner (5, 27), so this quarter circle of radius 8 marks
        // the right angle.
        p.drawArc(QRectF(-3, 19, 16, 16), 0, 90 * 16);
    } else if (name.startsWith(QLatin1String("tape_measure"))) {
        p.drawLine(QPointF(4, 16), QPointF(28, 16));
        // Long and short ticks alternate: x = 4, 12, 20 and 28 leave remainder 4 and get the long
        // one, so the scale begins and ends with it.
        for (int x = 4; x <= 28; x += 4)
            p.drawLine(QPointF(x, 16), QPointF(x, x % 8 == 4 ? 9 : 12));
        arrowHead(p, QPointF(29, 22), 0);
        arrowHead(p, QPointF(3, 22), 180);
        p.drawLine(QPointF(4, 22), QPointF(28, 22));
    } else if (name.startsWith(QLatin1String("drawing_utensils"))) {
        p.drawLine(QPointF(16, 4), QPointF(8, 28));
        p.drawLine(QPointF(16, 4), QPointF(24, 28));
        p.drawEllipse(QPointF(16, 5), 2.5, 2.5);
        // From 200 to 340 degrees the arc passes through the bottom of its box, crossing the legs.
        p.drawArc(QRectF(6, 14, 20, 16), 200 * 16, 140 * 16);
    } else if (name.startsWith(QLatin1String("check"))) {
        p.setPen(QPen(QColor(40, 150, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(13, 25), QPointF(27, 7)}));
    } else if (name.startsWith(QLatin1String("undo"))) {
        // Starts at the top, (17, 8), and runs clockwise round the right side; the line then leads
        // from that start to the arrow head on the left.
        p.drawArc(QRectF(8, 8, 18, 16), 90 * 16, -220 * 16);
        p.drawLine(QPointF(17, 8), QPointF(8, 8));
        arrowHead(p, QPointF(6, 8), 180);
    } else if (name.startsWith(QLatin1String("folder"))) {
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 8), QPointF(15, 11), QPointF(29, 11), QPointF(29, 26),
                                 QPointF(3, 26)}));
    } else {
        // The null pixmap tells pictureIcon() that the name is unknown.
        p.end();
        return QPixmap();
    }
    Q_UNUSED(base)
    return pixmap;
}

} // namespace

QIcon pictureIcon(const QString &name)
{
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(name);
    if (found != icons.constEnd())
        return *found;
    const QPixmap pixmap = draw(name);
    const QIcon icon = pixmap.isNull() ? QIcon() : QIcon(pixmap);
    // Unknown names are stored too, as empty icons, so they are not tried again.
    icons.insert(name, icon);
    return icon;
}

// The form's setupUi() must have run, since the button pointers are used unchecked. Names have to
// match the prefixes in draw() letter for letter, "magnifyng_glass" included; a mismatch reports
// nothing and leaves the button without an icon.
void applyPictureIcons(Ui::PicturesDialog &ui)
{
    const QList<QPair<QAbstractButton *, const char *>> buttons = {
        {ui.modeSingle, "1_image_48x48"},
        {ui.modeOrto, "4_images_48x48"},
        {ui.fullScreenButton, "fit_to_size_32x32"},
        {ui.crop, "selection_24x24"},
        {ui.cropClear, "selection_delete_24x24"},
        {ui.zoomIn, "zoom_in_32x32"},
        {ui.zoomOut, "zoom_out_32x32"},
        {ui.zoom11, "view_1_1_32x32"},
        {ui.zoomFitToView, "monitor_32x32"},
        {ui.zoomLens, "magnifyng_glass_24"},
        {ui.rotateRight, "rotate_right_32x32"},
        {ui.rotateLeft, "rotate_left_32x32"},
        {ui.flipHorizontally, "flip_horizontally_32x32"},
        {ui.flipVertically, "flip_vertically_32x32"},
        {ui.imageInvertColors, "film_24x24"},
        {ui.imageFilter, "funnel_24"},
        {ui.measureAngle, "set_square_32x32"},
        {ui.measureLine, "tape_measure_32x32"},
        {ui.measureCalibrate, "drawing_utensils_32x32"},
        {ui.buttonSave, "check_48x48"},
        {ui.buttonCancel, "undo_48x48"},
    };
    for (const auto &button : buttons)
        button.first->setIcon(pictureIcon(QString::fromLatin1(button.second)));
}
