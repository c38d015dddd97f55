/*
 * Draws the pictures of a tooth chart in code: one SVG document of named parts, and QImage icons,
 * cursors, face and arch pictures and large single teeth. For the SVG, the add functions take
 * measures from the Geometry tables, build path text with PathData through a transform, and append
 * it under an id to a Document, which svgDocument() wraps in a header. The raster functions paint
 * with QPainter on a fresh image. In the ToothArtwork namespace, the names functions list what can
 * be asked for, and an unknown name gives a null image or empty bytes. Nothing is cached.
 */
#include "client/src/chart/artwork/toothartwork.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace {

// Height of the box for tooth and jaw parts. y grows downward, so an upright drawing has its root
// tip at a small y and its biting edge near 115; a lower tooth is the same drawing with y replaced
// by 117 - y.
const double Height = 117;
const double Cej = 82;     // the cemento-enamel junction of an upper tooth: the periodontal reference line
const double Edge = 115;   // the biting edge of an upper tooth

// Two decimals with the trailing zeros trimmed: 44 gives "44", 9.5 gives "9.5" and 34.75 stays as
// it is.
QString num(double v)
{
    // Format 'f' with precision 2 writes the decimal point each time, so the trimming of zeros
    // stops there: "100.00" ends as "100", not as "1".
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A tiny negative result of a transform, say -0.001, is printed as "-0.00" and trimmed to
    // "-0"; it is written as plain "0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Path data in absolute commands, each point mapped through one transform: every drawing is
// made once as an upper right-side tooth and flipped or scaled into its other forms.
class PathData
{
public:
    explicit PathData(const QTransform &t = QTransform()) : m_t(t) {}
    // The drawing calls return the object itself, so an outline can be chained in one statement.
    // An M after a Z starts a further closed shape within the same path.
    PathData &M(double x, double y) { return cmd('M', {{x, y}}); }
    PathData &L(double x, double y) { return cmd('L', {{x, y}}); }
    PathData &C(double x1, double y1, double x2, double y2, double x, double y)
    {
        return cmd('C', {{x1, y1}, {x2, y2}, {x, y}});
    }
    PathData &Z()
    {
        m_d += QStringLiteral("Z");
        return *this;
    }
    QString text() const { return m_d; }

private:
    // Takes the points in the order SVG expects them: one for M and L, two control points and the
    // end point for C. Mapping control points like end points gives the exact mapped curve,
    // because the transforms used are affine.
    PathData &cmd(char c, std::initializer_list<QPointF> points)
    {
        // A blank is needed before a letter except at the very start and after Z:
        // M(1,2).L(3,4).Z().M(5,6) gives "M1,2 L3,4ZM5,6".
        if (!m_d.isEmpty() && !m_d.endsWith(QLatin1Char('Z')))
            m_d += QLatin1Char(' ');
        m_d += QLatin1Char(c);
        bool first = true;
        for (const QPointF &p : points) {
            const QPointF q = m_t.map(p);
            if (!first)
                m_d += QLatin1Char(' ');
            m_d += num(q.x()) + QLatin1Char(',') + num(q.y());
            first = false;
        }
        return *this;
    }

    QTransform m_t;
    QString m_d;
};

// The shape of one permanent tooth, in the coordinates of an upper tooth.
struct Geometry
{
    // Half of this is the x of the tooth's axis, from which the path functions measure left and
    // right.
    double width;  // of the picture box
    double edge;   // half width of the crown at the biting edge
    double neck;   // half width at the neck
    // The red dot of addTooth() reaches one unit beyond this, to apex - 1, so even the smallest
    // value in the tables, 3, keeps it inside the box.
    double apex;   // y of the root tip
    // The tables hold 1 or 2 here. The view with three roots is a separate path that addTooth()
    // picks by tooth number.
    int roots;     // roots seen from the front
    bool pointed;  // a canine's cusp
};

// Expects a permanent number. Quadrants 1 and 2 read the upper table and everything else the lower
// one, so a deciduous number has to go through permanentModel() first: 55 passed directly would
// get lower measures.
Geometry geometry(int n)
{
    const bool upper = n / 10 == 1 || n / 10 == 2;
    static const Geometry top[8] = {{44, 15, 11, 8, 1, false},  {44, 13, 10, 12, 1, false}, {44, 12, 11, 3, 1, true},
                                    {44, 14, 11, 10, 1, false}, {44, 14, 11, 10, 1, false}, {52, 20, 17, 8, 2, false},
                                    {52, 19, 16, 10, 2, false}, {52, 18, 15, 14, 2, false}};
    static const Geometry bottom[8] = {{44, 11, 9, 10, 1, false},  {44, 12, 9.5, 10, 1, false}, {44, 13, 11, 4, 1, true},
                                       {44, 13, 11, 8, 1, false},  {44, 14, 11, 8, 1, false},   {52, 21, 17, 10, 2, false},
                                       {52, 20, 16, 12, 2, false}, {52, 19, 15, 16, 2, false}};
    // The clamp keeps the index within 0 to 7: 16 gives 5, while a last digit of 0 or 9 falls back
    // to the first or the eighth tooth.
    const int unit = qBound(1, n % 10, 8) - 1;
    return upper ? top[unit] : bottom[unit];
}

// Quadrants 1 and 2 (permanent) and 5 and 6 (deciduous) are upper; any other number counts as
// lower.
bool isUpperNumber(int n)
{
    const int q = n / 10;
    return q == 1 || q == 2 || q == 5 || q == 6;
}

// The permanent drawing a deciduous tooth is made from: incisors and canines of the same place,
// the two molars from the first and second permanent molars.
int permanentModel(int n)
{
    if (n < 50)
        return n;
    // Deciduous numbers end up on the right side whatever their own side: 51 gives 11, 54 gives 16
    // and 85 gives 47.
    const int jaw = isUpperNumber(n) ? 10 : 40;
    const int unit = n % 10;
    return jaw + (unit <= 3 ? unit : unit + 2);
}

// Maps the drawing of the model tooth into the box of tooth n: deciduous teeth are scaled copies
// toward the biting edge, lower teeth are flipped upside down.
QTransform toothTransform(int n)
{
    QTransform t;
    if (n > 50) {
        // The model's own width is needed, since its middle is what gets moved to x 22, the middle
        // of the 44 wide deciduous box. Qt applies the left factor of a product first: move axis
        // and edge to the origin, scale, move back. For 55, made from 17, x 26 becomes 22, the
        // neck at y 82 becomes 90.25, and the edge stays at 115.
        const double modelWidth = geometry(permanentModel(n)).width;
        t = QTransform::fromTranslate(-modelWidth / 2, -Edge) * QTransform::fromScale(0.8, 0.75)
            * QTransform::fromTranslate(22, Edge);
    }
    // The flip has to come last, because the scaling above keeps the edge of the upright drawing
    // in place. An edge at y 115 then lands at y 2.
    if (!isUpperNumber(n))
        t = t * QTransform(1, 0, 0, -1, 0, Height);
    return t;
}

// Deciduous molars get the narrow box too: their 52 wide model shrinks to 41.6, which fits into
// 44.
double boxWidth(int n)
{
    return n > 50 ? 44 : geometry(n).width;
}

// The outline starts at the left side of the neck, runs down to the biting edge, across it and up
// the right side, and closes along the neck line. The coordinates are those of the upright model
// tooth; only the transform knows the final box.
QString crownPath(const Geometry &g, const QTransform &t)
{
    const double cx = g.width / 2, e = g.edge, c = g.neck;
    PathData p(t);
    p.M(cx - c, Cej).C(cx - c - 1, 92, cx - e, 98, cx - e, 106).C(cx - e, 112, cx - e + 3, Edge, cx - e + 6, Edge);
    // Three forms of biting edge: a cusp that reaches y 116.5 for a canine, two bulges with a dip
    // to y 113 between them for a tooth with two roots, and a straight line otherwise.
    if (g.pointed)
        p.L(cx, 116.5).L(cx + e - 6, Edge);
    else if (g.roots > 1)
        p.C(cx - e / 2, 116, cx - 2, 113, cx, 113).C(cx + 2, 113, cx + e / 2, 116, cx + e - 6, Edge);
    else
        p.L(cx + e - 6, Edge);
    p.C(cx + e - 3, Edge, cx + e, 112, cx + e, 106).C(cx + e, 98, cx + c + 1, 92, cx + c, Cej).Z();
    return p.text();
}

// The root starts at y 84, beyond the crown's neck line at 82, so the two shapes overlap instead
// of leaving a gap. It is one unit narrower than the neck on either side. The last curve has its
// control points at apex but only comes within half a unit of it: with apex 8 the tip is drawn at
// 8.5.
QString singleRoot(double cx, double c, double apex, const QTransform &t)
{
    PathData p(t);
    p.M(cx - c + 1, 84).C(cx - c + 1, 55, cx - 5, 25, cx - 1.5, apex + 2).C(cx - 0.5, apex, cx + 0.5, apex, cx + 1.5, apex + 2)
        .C(cx + 5, 25, cx + c - 1, 55, cx + c - 1, 84).Z();
    return p.text();
}

QString twoRoots(double cx, double c, double apex, const QTransform &t)
{
    // The roots part at (cx, 58), and their tips lie between l + 4 and l + 11 and between r - 11
    // and r - 4. For tooth 16 l is 10 and r is 42, so the tips span 14 to 21 and 31 to 38.
    // canals() and the dots in addTooth() repeat these offsets and have to move along with them.
    const double l = cx - c + 1, r = cx + c - 1;
    PathData p(t);
    p.M(l, 84).C(l - 1, 60, l + 1, 35, l + 4, apex + 3).C(l + 6, apex - 1, l + 10, apex, l + 11, apex + 5)
        .C(cx - 5, 35, cx - 2, 50, cx, 58).C(cx + 2, 50, cx + 5, 35, r - 11, apex + 5)
        .C(r - 10, apex, r - 6, apex - 1, r - 4, apex + 3).C(r - 1, 35, r + 1, 60, r, 84).Z();
    return p.text();
}

// Seen from the tongue: three roots of an upper molar.
QString threeRoots(double cx, double c, double apex, const QTransform &t)
{
    // The middle root is the longest: its curve peaks at apex + 0.5, those of the outer two at
    // apex + 5. The roots part at y 56, four units to either side of the axis.
    const double l = cx - c + 1, r = cx + c - 1;
    PathData p(t);
    p.M(l, 84).C(l - 1, 60, l + 1, 40, l + 3, apex + 8).C(l + 4, apex + 4, l + 7, apex + 4, l + 8, apex + 8)
        .C(l + 9, 40, cx - 6, 50, cx - 4, 56).C(cx - 4, 40, cx - 3, 20, cx - 1.5, apex + 2)
        .C(cx - 0.5, apex, cx + 0.5, apex, cx + 1.5, apex + 2).C(cx + 3, 20, cx + 4, 40, cx + 4, 56)
        .C(cx + 6, 50, r - 9, 40, r - 8, apex + 8).C(r - 7, apex + 4, r - 4, apex + 4, r - 3, apex + 8)
        .C(r - 1, 40, r + 1, 60, r, 84).Z();
    return p.text();
}

// Thin tapering strips that start at y 84, where the roots start, and end eight or nine units
// before the apex, inside the root outlines. Two strips go into one path when there are two roots.
QString canals(const Geometry &g, const QTransform &t)
{
    const double cx = g.width / 2, apex = g.apex;
    PathData p(t);
    if (g.roots > 1) {
        const double l = cx - g.neck + 1, r = cx + g.neck - 1;
        p.M(cx - 5, 84).L(l + 6.5, apex + 9).L(l + 8, apex + 9).L(cx - 3, 84).Z();
        p.M(cx + 3, 84).L(r - 8, apex + 9).L(r - 6.5, apex + 9).L(cx + 5, 84).Z();
    } else {
        p.M(cx - 2, 84).L(cx - 0.8, apex + 8).L(cx + 0.8, apex + 8).L(cx + 2, 84).Z();
    }
    return p.text();
}

// Adds a round dot made of two cubic curves. A cubic whose control points are both k away from its
// chord peaks at 3/4 k, hence the factor 4/3: for r = 3 the controls lie 4 away and the curve
// reaches 3. The returned text is that of the whole path p, including what was in it before.
QString blob(PathData &p, double x, double y, double r)
{
    p.M(x - r, y).C(x - r, y - r * 4 / 3, x + r, y - r * 4 / 3, x + r, y).C(x + r, y + r * 4 / 3, x - r, y + r * 4 / 3, x - r, y).Z();
    return p.text();
}

// Collects SVG elements in call order, which is also their painting order, so later ones cover
// earlier ones. Values are inserted without XML escaping; ids and attributes must not contain
// quotes, ampersands or angle brackets.
class Document
{
public:
    // With an empty id the attribute is left out, which suits parts that belong to a named group.
    // The text in extra is placed directly after the fill attribute and so has to begin with a
    // blank.
    void path(const QString &id, const QString &d, const QString &fill = QStringLiteral("#ffffff"),
              const QString &extra = QString())
    {
        m_text += QStringLiteral("<path");
        if (!id.isEmpty())
            m_text += QStringLiteral(" id=\"%1\"").arg(id);
        // The call of arg() with three values replaces all markers in one pass, so a percent sign
        // inside one value is not mistaken for the marker of the next.
        m_text += QStringLiteral(" fill=\"%1\"%2 d=\"%3\"/>\n").arg(fill, extra, d);
    }
    // A drawn group: its frame spans the whole box, so that drawing it into a rectangle places
    // the parts where they stand in the box.
    void beginGroup(const QString &id, double w, double h)
    {
        m_text += QStringLiteral("<g id=\"%1\">\n<rect x=\"0\" y=\"0\" width=\"%2\" height=\"%3\" fill=\"none\" stroke=\"none\"/>\n")
                      .arg(id, num(w), num(h));
    }
    // Nothing checks the nesting: each beginGroup() needs its own endGroup(), or the XML is no
    // longer well formed.
    void endGroup() { m_text += QStringLiteral("</g>\n"); }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The leading blank separates it from the fill attribute that Document::path() writes before it.
const QString Outline = QStringLiteral(" stroke=\"#000000\" stroke-width=\"1\"");

void addTooth(Document &doc, int n)
{
    // Two coordinate systems meet here. g and cx belong to the model tooth and are only used in
    // paths drawn through t; w is the final box and is used untransformed for the group frames.
    // For 55 the model is 17 with g.width 52 and cx 26, while w is 44.
    const int model = permanentModel(n);
    Geometry g = geometry(model);
    const QTransform t = toothTransform(n);
    const double w = boxWidth(n);
    const QString id = QString::number(n);
    const double cx = g.width / 2;

    doc.path(id + QStringLiteral("_crown"), crownPath(g, t));
    doc.path(id + QStringLiteral("_root"),
             g.roots > 1 ? twoRoots(cx, g.neck, g.apex, t) : singleRoot(cx, g.neck, g.apex, t));
    doc.path(id + QStringLiteral("_canal"), canals(g, t), QStringLiteral("#ffffff"));
    // Teeth with a second root view. 14 has one root in the first view and two here; the upper
    // molars and 55, whose model is 17, show three.
    if (n == 14 || n == 16 || n == 17 || n == 18 || n == 55)
        doc.path(id + QStringLiteral("_root_side2"),
                 n == 14 ? twoRoots(cx, g.neck, g.apex, t) : threeRoots(cx, g.neck, g.apex, t));

    doc.beginGroup(id + QStringLiteral("_tip"), w, Height);
    // The dots are centred on the tips that twoRoots() draws: for tooth 16 the left one is at 26 -
    // 17 + 8.5 = 17.5, halfway between 14 and 21. Both go into the one path that is read through
    // tip.text(), so the return value of blob() is not needed.
    PathData tip(t);
    if (g.roots > 1) {
        blob(tip, cx - g.neck + 8.5, g.apex + 2, 3);
        blob(tip, cx + g.neck - 8.5, g.apex + 2, 3);
    } else {
        blob(tip, cx, g.apex + 2, 3);
    }
    doc.path(QString(), tip.text(), QStringLiteral("#e00000"));
    doc.endGroup();

    doc.beginGroup(id + QStringLiteral("_bridge_left"), w, Height);
    // A band from the side of the box to three units inside the crown's widest part, so that no
    // gap shows beside the crown. For tooth 11 it runs from x 0 to 10, while the crown begins at
    // 7. The right band mirrors it.
    PathData left(t);
    left.M(0, 92).L(cx - g.edge + 3, 92).L(cx - g.edge + 3, 106).L(0, 106).Z();
    doc.path(QString(), left.text(), QStringLiteral("#b0b0b0"));
    doc.endGroup();

    doc.beginGroup(id + QStringLiteral("_bridge_right"), w, Height);
    PathData right(t);
    right.M(cx + g.edge - 3, 92).L(g.width, 92).L(g.width, 106).L(cx + g.edge - 3, 106).Z();
    doc.path(QString(), right.text(), QStringLiteral("#b0b0b0"));
    doc.endGroup();

    doc.beginGroup(id + QStringLiteral("_m"), w, Height);
    // The same outline as the crown above, but with its own grey fill and stroke, and in a framed
    // group.
    doc.path(QString(), crownPath(g, t), QStringLiteral("#b0b0b0"), Outline);
    doc.endGroup();
}

// The same flip as at the end of toothTransform(), without the deciduous scaling, for parts that
// are drawn at full size.
QTransform jawTransform(bool upper)
{
    return upper ? QTransform() : QTransform(1, 0, 0, -1, 0, Height);
}

// Called once for each combination of jaw and width; the two words make up the ids, as in
// imp_top_wide. The crown measures come from teeth 16 and 14 above, 46 and 44 below.
void addJawParts(Document &doc, bool upper, bool wide)
{
    const QString jaw = upper ? QStringLiteral("top") : QStringLiteral("bottom");
    const QString width = wide ? QStringLiteral("wide") : QStringLiteral("narrow");
    const double w = wide ? 52 : 44, cx = w / 2;
    const QTransform t = jawTransform(upper);
    const Geometry g = geometry(upper ? (wide ? 16 : 14) : (wide ? 46 : 44));

    PathData implant(t);
    implant.M(cx - 4, 84);
    // The left flank from the neck toward the tip: y takes 78, 72 and so on to 18, with ridges at
    // 81, 75 down to 21.
    for (double y = 78; y > 14; y -= 6)
        implant.L(cx - 5.5, y + 3).L(cx - 4, y);
    implant.L(cx - 4, 14).C(cx - 4, 10, cx - 2, 8, cx, 8).C(cx + 2, 8, cx + 4, 10, cx + 4, 14);
    // The right flank runs back to the neck with y from 14 to 74 and ridges at 17, 23 up to 77.
    // They do not face the left ones, which gives the slant of a thread.
    for (double y = 14; y < 78; y += 6)
        implant.L(cx + 5.5, y + 3).L(cx + 4, y + 6);
    implant.L(cx + 4, 84).Z();
    doc.path(QStringLiteral("imp_%1_%2").arg(jaw, width), implant.text());

    doc.beginGroup(QStringLiteral("prostheses_%1_%2").arg(jaw, width), w, Height);
    // The gum is written first so that the crown covers it. Its curved border reaches y 89, beyond
    // the crown's neck at 82, so no gap opens between them.
    PathData gum(t);
    gum.M(0, 70).L(w, 70).L(w, 86).C(w - 8, 90, 8, 90, 0, 86).Z();
    doc.path(QString(), gum.text(), QStringLiteral("#f4a6b4"));
    Geometry crown = g;
    // crownPath() takes its axis from the width, so it has to match the frame. The four model
    // teeth already have w as their width.
    crown.width = w;
    doc.path(QString(), crownPath(crown, t), QStringLiteral("#ffffff"), Outline);
    doc.endGroup();

    for (int group : {94, 95}) {
        doc.beginGroup(QStringLiteral("lock_%1_%2_%3").arg(jaw, width).arg(group), w, Height);
        PathData lock(t);
        // 94 sits on the right of the crown and 95 on the left. Each starts two units inside the
        // crown's edge and ends one unit before the side of the box.
        if (group == 94)
            lock.M(cx + g.edge - 2, 95).L(w - 1, 95).L(w - 1, 104).L(cx + g.edge - 2, 104).Z();
        else
            lock.M(1, 95).L(cx - g.edge + 2, 95).L(cx - g.edge + 2, 104).L(1, 104).Z();
        doc.path(QString(), lock.text(), QStringLiteral("#707070"));
        doc.endGroup();
    }

    // The connections exist for the wide box only, which is why their ids carry no width:
    // connect_top_10_1 and connect_top_10_2.
    if (!wide)
        return;
    // The connections of group 10: one bar along the neck, or two.
    for (int value : {1, 2}) {
        doc.beginGroup(QStringLiteral("connect_%1_10_%2").arg(jaw).arg(value), w, Height);
        PathData bar(t);
        bar.M(0, 78).L(w, 78).L(w, 82).L(0, 82).Z();
        // The second bar is a further closed shape in the same path, so both share one fill.
        if (value == 2)
            bar.M(0, 70).L(w, 70).L(w, 74).L(0, 74).Z();
        doc.path(QString(), bar.text(), QStringLiteral("#3060c0"));
        doc.endGroup();
    }
}

// The five surfaces as seen from the biting side: 1 in the centre, 2 toward the midline (right),
// 4 away from it (left), 3 toward the cheek (top for upper teeth), 5 toward the tongue.
void addSurfaces(Document &doc, int n)
{
    // Drawn without a transform: the lower jaw differs in which surface stands on top, not by a
    // flip. In a 52 wide box the centre field spans x 15.6 to 36.4 and y 14 to 30, and the other
    // four fill the ring around it up to a margin of 2.
    const double w = boxWidth(n), h = 44;
    const double il = w * 0.3, ir = w * 0.7, it = 14, ib = 30, mid = w / 2;
    const bool upper = isUpperNumber(n);
    const int unit = n % 10;
    const bool front = unit <= 3;
    // Deciduous teeth have their molars at 4 and 5, permanent ones from 6 on.
    const bool molar = n > 50 ? unit >= 4 : unit >= 6;
    // Surfaces that are written as two halves: the centre of incisors and canines, and the centre,
    // cheek and tongue surfaces of molars. For premolars the list stays empty.
    QList<int> halved;
    if (front)
        halved = {1};
    else if (molar)
        halved = {1, 3, 5};
    // In a lower tooth the cheek side is at the bottom, so 3 and 5 change places.
    const int topSurface = upper ? 3 : 5, bottomSurface = upper ? 5 : 3;

    auto emitSurface = [&](int s, const QString &d) {
        doc.path(QStringLiteral("side_%1_%2").arg(n).arg(s), d, QStringLiteral("#ffffff"));
    };
    // The half has the number of the surface it lies beside: 2 for the right half and 4 for the
    // left.
    auto emitHalf = [&](int s, int half, const QString &d) {
        doc.path(QStringLiteral("side_%1_%2_%3").arg(n).arg(s).arg(half), d, QStringLiteral("#ffffff"));
    };
    auto quad = [](QPointF a, QPointF b, QPointF c, QPointF d) {
        PathData p;
        p.M(a.x(), a.y()).L(b.x(), b.y()).L(c.x(), c.y()).L(d.x(), d.y()).Z();
        return p.text();
    };
    // Handles the centre and the surfaces at the top and bottom; anything that is neither 1 nor
    // topSurface is taken as the bottom one. The loop below therefore deals with 2 and 4 before
    // calling it.
    auto shape = [&](int s, double x0, double x1) -> QString {
        // the part of surface s between x0 and x1
        if (s == 1)
            return quad({qMax(x0, il), it}, {qMin(x1, ir), it}, {qMin(x1, ir), ib}, {qMax(x0, il), ib});
        const bool top = s == topSurface;
        const double yOut = top ? 2 : h - 2, yIn = top ? it : ib;
        // Clamping the inner corners gives slanted ends at the sides and an upright cut in the
        // middle. For the right half of a top surface in a 52 wide box, x0 = 26 and x1 = 50 give
        // the corners (26,2), (50,2), (36.4,14) and (26,14).
        auto inner = [&](double x) { return qBound(il, x, ir); };
        auto outer = [&](double x) { return x <= 2 ? 2.0 : (x >= w - 2 ? w - 2 : x); };
        return quad({outer(x0), yOut}, {outer(x1), yOut}, {inner(x1), yIn}, {inner(x0), yIn});
    };
    for (int s = 1; s <= 5; ++s) {
        if (s == 2) {
            emitSurface(2, quad({w - 2, 2}, {w - 2, h - 2}, {ir, ib}, {ir, it}));
            continue;
        }
        if (s == 4) {
            emitSurface(4, quad({2, 2}, {il, it}, {il, ib}, {2, h - 2}));
            continue;
        }
        Q_UNUSED(bottomSurface)
        if (halved.contains(s)) {
            emitHalf(s, 2, shape(s, mid, w - 2));
            emitHalf(s, 4, shape(s, 2, mid));
        } else {
            emitSurface(s, shape(s, 2, w - 2));
        }
    }
}

// The last digit of m has to be 1 to 8; unlike in geometry(), nothing clamps the index. Quadrant 1
// reads the upper row and quadrant 4 the lower one.
double occlusionWidth(int m)
{
    static const double top[8] = {28, 26, 30, 32, 32, 44, 44, 42};
    static const double bottom[8] = {24, 26, 28, 30, 30, 42, 42, 40};
    const int unit = m % 10 - 1;
    return isUpperNumber(m) ? top[unit] : bottom[unit];
}

// Simplified teeth that fill their own narrow box, with widths independent of the Geometry tables.
// Crown and root overlap between y 72 and 74. The parts keep ids of their own inside the group,
// such as 11_group_crown.
void addOcclusionTooth(Document &doc, int m)
{
    const double w = occlusionWidth(m), cx = w / 2;
    const QTransform t = jawTransform(isUpperNumber(m));
    const QString id = QString::number(m) + QStringLiteral("_group");
    doc.beginGroup(id, w, Height);
    PathData crown(t);
    crown.M(2, 72).C(1, 90, 3, 108, cx - 3, 114).L(cx + 3, 114).C(w - 3, 108, w - 1, 90, w - 2, 72).Z();
    doc.path(id + QStringLiteral("_crown"), crown.text());
    PathData root(t);
    root.M(4, 74).C(4, 40, cx - 3, 12, cx, 10).C(cx + 3, 12, w - 4, 40, w - 4, 74).Z();
    doc.path(id + QStringLiteral("_root"), root.text());
    PathData line(t);
    line.M(3, 100).L(w - 3, 100);
    doc.path(id + QStringLiteral("_line"), line.text(), QStringLiteral("none"));
    doc.endGroup();
}

void addOrtoTeeth(Document &doc)
{
    for (int n : {11, 21, 41, 31}) {
        // These drawings are 60 units high, so the lower teeth are flipped about that height
        // rather than the 117 of the other parts. Left and right teeth of a jaw have identical
        // paths.
        const QTransform t = n < 30 ? QTransform() : QTransform(1, 0, 0, -1, 0, 60);
        PathData p(t);
        p.M(10, 1).C(20, 5, 24, 25, 22, 40).C(21, 50, 16, 58, 12, 59).C(8, 52, 6, 30, 4, 12).C(4, 5, 6, 1, 10, 1).Z();
        doc.path(QStringLiteral("%1_orto").arg(n), p.text());
    }
}

void addFurcations(Document &doc)
{
    // roots becomes part of the ids, width is the box, and regions lists the id endings in the
    // order they are laid out from left to right.
    struct Kind { int roots; double width; QStringList regions; };
    const Kind kinds[] = {{3, 52, {QStringLiteral("1_3"), QStringLiteral("2_1"), QStringLiteral("2_2"), QStringLiteral("3_1"),
                                   QStringLiteral("3_2"), QStringLiteral("4_1"), QStringLiteral("4_2")}},
                          {2, 52, {QStringLiteral("1_2"), QStringLiteral("3_1"), QStringLiteral("5_1")}},
                          {4, 44, {QStringLiteral("1_2"), QStringLiteral("2_1"), QStringLiteral("4_1")}}};
    for (const Kind &k : kinds) {
        const QString base = QStringLiteral("furcations_%1").arg(k.roots);
        const double w = k.width;
        doc.beginGroup(base, w, 44);
        PathData trunk;
        trunk.M(4, 4).L(w - 4, 4).L(w - 4, 40).L(w / 2 + 3, 40).L(w / 2, 22).L(w / 2 - 3, 40).L(4, 40).Z();
        doc.path(QString(), trunk.text(), QStringLiteral("none"), Outline);
        doc.endGroup();
        for (int i = 0; i < k.regions.size(); ++i) {
            PathData region;
            // The regions share the width between margins of 3 in equal steps, with a gap of one
            // unit after each. Seven regions in a 52 wide box give steps of 46 / 7, about 6.57,
            // and fields about 5.57 wide.
            const double x = 3 + i * (w - 6) / k.regions.size();
            const double rw = (w - 6) / k.regions.size() - 1;
            region.M(x, 24).L(x + rw, 24).L(x + rw, 36).L(x, 36).Z();
            doc.path(base + QLatin1Char('_') + k.regions.at(i), region.text(), QStringLiteral("#ffffff"));
        }
        // The wedge grows by 6 with each degree: degree 2 is 12 high with its point at y 30,
        // degree 5 is 30 high with its point at y 12. Degree ids end in one number and region ids
        // in two, so furcations_3_2 and furcations_3_2_1 stay distinct.
        for (int degree = 2; degree <= 5; ++degree) {
            doc.beginGroup(base + QStringLiteral("_%1").arg(degree), w, 44);
            PathData mark;
            const double depth = 6 + 6 * (degree - 1);
            mark.M(w / 2 - 6, 42).L(w / 2 + 6, 42).L(w / 2, 42 - depth).Z();
            doc.path(QString(), mark.text(), QStringLiteral("#c00000"));
            doc.endGroup();
        }
    }
}

// The right-side teeth that get their own SVG parts: quadrants 1 and 4, and 5 and 8 for the
// deciduous ones. addTooth() and addSurfaces() both run over this list, so their ids cover the
// same teeth.
const QList<int> &pictureTeeth()
{
    static const QList<int> teeth = {11, 12, 13, 14, 15, 16, 17, 18, 41, 42, 43, 44, 45, 46, 47, 48,
                                     51, 52, 53, 54, 55, 81, 82, 83, 84, 85};
    return teeth;
}

// Icons and cursors ------------------------------------------------------------------------------

QPainterPath toothGlyph(const QRectF &r)
{
    // Crown up and two pointed roots down, with all points given as fractions of r, so that icons
    // and cursors of different sizes can share the shape.
    QPainterPath p;
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    p.moveTo(x + w * 0.15, y + h * 0.1);
    p.cubicTo(x + w * 0.35, y, x + w * 0.65, y, x + w * 0.85, y + h * 0.1);
    p.cubicTo(x + w, y + h * 0.3, x + w * 0.85, y + h * 0.5, x + w * 0.8, y + h * 0.6);
    p.lineTo(x + w * 0.7, y + h);
    p.lineTo(x + w * 0.55, y + h * 0.65);
    p.lineTo(x + w * 0.45, y + h * 0.65);
    p.lineTo(x + w * 0.3, y + h);
    p.lineTo(x + w * 0.2, y + h * 0.6);
    p.cubicTo(x + w * 0.15, y + h * 0.5, x, y + h * 0.3, x + w * 0.15, y + h * 0.1);
    p.closeSubpath();
    return p;
}

// A new QImage has undefined pixels; without the fill, whatever the drawing leaves free would show
// random content instead of being transparent.
QImage blank(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage pen()
{
    QImage image = blank(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The hot spot is the tip at (1, 1).
    QPolygonF body;
    body << QPointF(1, 1) << QPointF(9, 4) << QPointF(30, 25) << QPointF(25, 30) << QPointF(4, 9);
    p.setPen(QPen(QColor(0x50, 0, 0), 1));
    p.setBrush(QColor(0xd0, 0x10, 0x10));
    p.drawPolygon(body);
    p.setBrush(QColor(0xf0, 0xd0, 0xa0));
    // The tip reuses the first, second and last corner of the body and is painted over it, so the
    // two meet without a gap.
    p.drawPolygon(QPolygonF() << QPointF(1, 1) << QPointF(9, 4) << QPointF(4, 9));
    return image;
}

// The endodontic tools, all with their working point at the bottom left (3, 30) of 32 pixels.
QImage pin(int size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The coordinates below are those of a 32 pixel picture; the painter scales them to the
    // requested size, and pen widths along with them.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 30), QPointF(17, 16));
    p.setPen(QPen(QColor(0x70, 0, 0), 1));
    p.setBrush(QColor(0xe0, 0x10, 0x10));
    p.drawEllipse(QPointF(21, 11), 8, 8);
    p.setBrush(QColor(0xff, 0xa0, 0xa0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(18.5, 8.5), 2.5, 2.5);
    return image;
}

QImage pencil(int size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 24 the factor is 0.75, which puts the working point at (2.25, 22.5).
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(0x40, 0x30, 0), 1));
    p.setBrush(QColor(0xf0, 0xc0, 0x20));
    p.drawPolygon(QPolygonF() << QPointF(9, 19) << QPointF(24, 4) << QPointF(29, 9) << QPointF(14, 24));
    p.setBrush(QColor(0xf0, 0xd0, 0xa0));
    p.drawPolygon(QPolygonF() << QPointF(3, 30) << QPointF(9, 19) << QPointF(14, 24));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawPolygon(QPolygonF() << QPointF(3, 30) << QPointF(5, 26) << QPointF(7, 28));
    p.setBrush(QColor(0xe0, 0x80, 0x90));
    p.drawPolygon(QPolygonF() << QPointF(24, 4) << QPointF(26, 2) << QPointF(31, 7) << QPointF(29, 9));
    return image;
}

QImage eraser()
{
    QImage image = blank(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x60), 1));
    p.setBrush(QColor(0x40, 0x70, 0xd0));
    // The blue and the pink part share the edge from (12,17) to (19,24).
    p.drawPolygon(QPolygonF() << QPointF(12, 17) << QPointF(24, 5) << QPointF(31, 12) << QPointF(19, 24));
    p.setBrush(QColor(0xff, 0xc0, 0xc8));
    p.drawPolygon(QPolygonF() << QPointF(3, 26) << QPointF(12, 17) << QPointF(19, 24) << QPointF(10, 33));
    return image;
}

QImage toothCursor(bool adult)
{
    QImage image = blank(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    // The arrow points to (1, 1). The tooth is painted afterwards and starts at x 8 or 12, clear
    // of that corner.
    p.drawLine(QPointF(1, 1), QPointF(8, 8));
    p.drawLine(QPointF(1, 1), QPointF(6, 1));
    p.drawLine(QPointF(1, 1), QPointF(1, 6));
    p.setBrush(adult ? QColor(Qt::white) : QColor(0xff, 0xb5, 0xc5));
    p.drawPath(toothGlyph(adult ? QRectF(8, 6, 22, 24) : QRectF(12, 12, 16, 18)));
    return image;
}

// A magnifying glass with a plus (zoom in) or a minus (zoom out) in its lens.
QImage zoomIcon(bool in)
{
    QImage image = blank(16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 3, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, which covers its inner end at the rim.
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(QColor(0x20, 0x30, 0x60), 1.5));
    p.setBrush(QColor(0xe0, 0xf0, 0xff));
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (in)
        p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
    return image;
}

// The name becomes the middle of the picture name, as in toothmenu_crown_16x16. The colour
// includes its alpha byte, which has to be ff for an opaque picture.
struct MenuIcon { const char *name; QRgb colour; int mark; };

// The pictures of the demo catalogue's actions. mark: 0 plain tooth in the colour, 1 crossed,
// 2 crown only coloured, 3 root only coloured, 4 a screw, 5 a bar, 6 a broken corner, 7 a letter.
const MenuIcon menuIcons[] = {
    {"extraction", 0xffc00000, 1}, {"missing", 0xff808080, 1}, {"crown", 0xffffd700, 2},
    {"bridge", 0xffb0b0b0, 5},     {"implant", 0xff7090b0, 4}, {"prosthesis", 0xfff4a6b4, 2},
    {"canal", 0xff3060c0, 3},      {"root", 0xffc08040, 3},    {"fracture", 0xffe06000, 6},
    {"wear", 0xffa0a0ff, 6},       {"label", 0xff008000, 7},   {"connect", 0xff3060c0, 5},
    {"lock", 0xff707070, 5},       {"cross", 0xffff0000, 1},   {"shift", 0xff40a040, 0}};

QImage menuIcon(const MenuIcon &icon)
{
    QImage image = blank(16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(icon.colour);
    const QPainterPath tooth = toothGlyph(QRectF(2, 1, 12, 14));
    p.setPen(QPen(Qt::black, 1));
    // Only mark 0 colours the whole tooth. The other marks start from a white one and add their
    // colour in the switch.
    p.setBrush(icon.mark == 0 ? colour : QColor(Qt::white));
    p.drawPath(tooth);
    switch (icon.mark) {
    case 1:
        p.setPen(QPen(colour, 2));
        p.drawLine(QPointF(2, 2), QPointF(14, 14));
        p.drawLine(QPointF(14, 2), QPointF(2, 14));
        break;
    case 2:
        // The clip limits the second painting of the same tooth to the upper half, so the colour
        // follows the outline exactly. Mark 3 does the same from y 9 down for the roots.
        p.setClipRect(QRectF(0, 0, 16, 8));
        p.setBrush(colour);
        p.drawPath(tooth);
        break;
    case 3:
        p.setClipRect(QRectF(0, 9, 16, 7));
        p.setBrush(colour);
        p.drawPath(tooth);
        break;
    case 4:
        p.setPen(QPen(colour, 2));
        for (int y = 9; y <= 15; y += 2)
            p.drawLine(QPointF(6, y), QPointF(10, y));
        break;
    case 5:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRect(QRectF(0, 5, 16, 3));
        break;
    case 6:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF() << QPointF(9, 1) << QPointF(15, 1) << QPointF(15, 7));
        break;
    case 7:
        p.setPen(QPen(colour, 1.5));
        p.drawLine(QPointF(5, 4), QPointF(5, 10));
        p.drawLine(QPointF(5, 10), QPointF(10, 10));
        break;
    default:
        break;
    }
    return image;
}

// Pictures of the occlusion chart ----------------------------------------------------------------

// The face in profile, looking right: forehead, nose, lips and chin on a white ground. Its three
// parts are bands of this one drawing, cut where the boundaries of the face item meet.
const int FaceWidth = 110;
// First row and height of each part. Neighbours share one row, 39 and 78, and the last band ends
// at 78 + 40 = 118, the height of the picture in wholeFace(). Rows beyond that height would be
// copied as black.
const int FaceBands[3][2] = {{0, 40}, {39, 40}, {78, 40}};

QImage wholeFace()
{
    QImage image(FaceWidth, 118, QImage::Format_RGB32);
    // The ground has to be filled before painting, because the face leaves the area to its right
    // free.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.moveTo(0, 0);
    face.lineTo(60, 0);
    face.cubicTo(72, 4, 78, 14, 79, 26);   // forehead
    face.cubicTo(80, 32, 76, 36, 78, 40);  // brow and the root of the nose
    face.cubicTo(84, 50, 92, 60, 96, 68);  // the bridge down to the tip
    face.cubicTo(97, 72, 92, 76, 84, 77);  // under the nose
    face.cubicTo(86, 82, 88, 86, 86, 89);  // upper lip
    face.cubicTo(84, 91, 83, 92, 85, 95);  // between the lips
    face.cubicTo(86, 99, 83, 102, 78, 103); // lower lip
    face.cubicTo(76, 106, 80, 110, 80, 113); // chin
    face.cubicTo(78, 117, 70, 118, 60, 118);
    face.lineTo(0, 118);
    face.closeSubpath();
    p.setPen(QPen(QColor(0x60, 0x40, 0x30), 1.5));
    p.setBrush(QColor(0xf3, 0xd6, 0xbf));
    p.drawPath(face);
    // Eye, eyebrow, nostril and the corner of the mouth.
    p.setPen(QPen(QColor(0x50, 0x38, 0x28), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(58, 42), QPointF(71, 41));
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x50, 0x38, 0x28), 1.2));
    p.drawEllipse(QPointF(65, 48), 5, 2.5);
    p.setBrush(QColor(0x40, 0x60, 0x90));
    p.drawEllipse(QPointF(67, 48), 1.8, 1.8);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
    // starting at 180 and spanning 180 gives the lower half of the ellipse.
    p.drawArc(QRectF(80, 68, 8, 6), 180 * 16, 180 * 16);
    p.drawLine(QPointF(80, 95), QPointF(84, 94));
    // The ear and the hair line.
    p.drawEllipse(QRectF(22, 44, 12, 20));
    p.setPen(QPen(QColor(0x70, 0x50, 0x30), 3));
    // The ellipse is centred on the top border of the picture, so just its lower part, from 200 to
    // 320 degrees, is drawn as the hair line.
    p.drawArc(QRectF(10, -20, 70, 40), 200 * 16, 120 * 16);
    return image;
}

// part has to be 0, 1 or 2. The whole face is painted for each call, so the parts match where they
// meet.
QImage facePart(int part)
{
    return wholeFace().copy(0, FaceBands[part][0], FaceWidth, FaceBands[part][1]);
}

// Both arches from the biting side, the upper arch above with its front at the top, the lower
// below with its front at the bottom; the label points of the eight segments stay free.
QImage arches()
{
    QImage image(150, 190, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (bool upper : {true, false}) {
        // The two centres lie four pixels apart, which keeps the arches separate. With ry 58 the
        // upper front is at y 35 and the lower one at y 155.
        const QPointF centre(75, upper ? 93 : 97);
        const double rx = 38, ry = 58;
        // The gum under the teeth.
        QPainterPath gum;
        for (int i = 0; i <= 40; ++i) {
            // Forty steps of 4 degrees, from 10 to 170. The sine is subtracted for the upper arch
            // and added for the lower, so each bulges away from the middle of the picture.
            const double a = (10 + i * 4) * M_PI / 180;
            const QPointF point(centre.x() - rx * std::cos(a), centre.y() + (upper ? -1 : 1) * ry * std::sin(a));
            if (i == 0)
                gum.moveTo(point);
            else
                gum.lineTo(point);
        }
        p.setPen(QPen(QColor(0xf0, 0xb0, 0xb8), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(gum);
        // Sixteen teeth, the molars wide and the incisors narrow.
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
        p.setBrush(QColor(0xfb, 0xf8, 0xee));
        const double widths[8] = {3.2, 3.0, 3.4, 3.6, 3.8, 5.2, 5.0, 4.6};
        for (int side = 0; side < 2; ++side) {
            for (int k = 0; k < 8; ++k) {
                // k counts from the midline to the back: 85 degrees for the first tooth, 11.5 for
                // the eighth. Side 0 mirrors the angle and lies in the right half of the picture.
                const double deg = 85 - k * 10.5;
                const double a = (side == 0 ? 180 - deg : deg) * M_PI / 180;
                const QPointF point(centre.x() - rx * std::cos(a), centre.y() + (upper ? -1 : 1) * ry * std::sin(a));
                // Saving and restoring keeps the shift and rotation of one tooth from adding to
                // the next.
                p.save();
                p.translate(point);
                p.rotate((side == 0 ? -1 : 1) * (upper ? 1 : -1) * (90 - deg) * 0.8);
                p.drawEllipse(QRectF(-widths[k], -4.5, 2 * widths[k], 9));
                p.restore();
            }
        }
    }
    return image;
}

// Takes the image by value, so setting the resolution leaves the caller's image alone; 3780 dots
// per metre are about 96 per inch. JPEG has no transparency, which fits the filled RGB32 pictures
// passed in here.
QByteArray jpeg(QImage image)
{
    // The resolution goes into the file: fixed, so that no screen changes the bytes.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return bytes;
}

// One tooth drawn large, crown up, with its roots and canals: the picture the endodontic marks
// are drawn on. roots: 1 to 3; wide: a molar's crown.
QImage detailedToothPicture(int roots, bool wide, bool curved)
{
    QImage image(360, 489, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf1, 0xea));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double crownHalf = wide ? 120 : 80;
    const double cx = 180;
    // Roots first, the crown covers their tops.
    const double spread = roots == 1 ? 0 : (wide ? 150 : 90);
    for (int r = 0; r < roots; ++r) {
        // Roots are spread evenly about the axis: three wide ones stand at x 105, 180 and 255, two
        // narrow ones at 135 and 225. A single root is handled apart, since roots - 1 would be a
        // division by zero.
        const double x = roots == 1 ? cx : cx - spread / 2 + spread * r / (roots - 1);
        // Curved roots lean outward by 25. A root on the axis is not left of cx and so leans
        // right: for tooth18 the tips are at x 80, 205 and 280.
        const double tipX = x + (curved ? (x < cx ? -25 : 25) : 0);
        const double half = roots == 1 ? 45 : 32;
        QPainterPath root;
        root.moveTo(x - half, 190);
        root.cubicTo(x - half, 320, tipX - 12, 420, tipX, 462);
        root.cubicTo(tipX + 12, 420, x + half, 320, x + half, 190);
        root.closeSubpath();
        p.setPen(QPen(QColor(0x8a, 0x7a, 0x60), 3));
        p.setBrush(QColor(0xf0, 0xe6, 0xcc));
        p.drawPath(root);
        // The canal: a thin dark line from the pulp chamber to the apex.
        QPainterPath canal;
        canal.moveTo(x, 200);
        canal.cubicTo(x, 320, tipX - 3, 410, tipX, 455);
        p.setPen(QPen(QColor(0xb0, 0x50, 0x50), 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(canal);
    }
    // Painted after the roots, so it hides their tops and the upper ends of the canals; the canals
    // show only below the crown's lower border.
    QPainterPath crown;
    crown.moveTo(cx - crownHalf + 10, 220);
    crown.cubicTo(cx - crownHalf - 10, 150, cx - crownHalf, 40, cx - crownHalf * 0.6, 28);
    crown.cubicTo(cx - crownHalf * 0.2, 18, cx + crownHalf * 0.2, 18, cx + crownHalf * 0.6, 28);
    crown.cubicTo(cx + crownHalf, 40, cx + crownHalf + 10, 150, cx + crownHalf - 10, 220);
    crown.cubicTo(cx + crownHalf * 0.4, 235, cx - crownHalf * 0.4, 235, cx - crownHalf + 10, 220);
    p.setPen(QPen(QColor(0x70, 0x70, 0x78), 3));
    p.setBrush(QColor(0xfc, 0xfc, 0xff));
    p.drawPath(crown);
    // The pulp chamber.
    p.setPen(QPen(QColor(0xb0, 0x50, 0x50), 2));
    p.setBrush(QColor(0xf0, 0xc0, 0xc0));
    p.drawRoundedRect(QRectF(cx - crownHalf * 0.45, 140, crownHalf * 0.9, 60), 20, 20);
    return image;
}

// One row of the table of large pictures. The name is the key for detailedTooth(), the other
// members go straight to detailedToothPicture().
struct DetailedTooth
{
    const char *name;
    int roots;
    bool wide, curved;
};

// The demo data's right-side permanent teeth: upper 11-18, lower 41-48, and a second type of
// 14 and 46.
const DetailedTooth detailedTeeth[] = {
    {"tooth11", 1, false, false}, {"tooth12", 1, false, false}, {"tooth13", 1, false, false},
    {"tooth14", 2, false, false}, {"tooth14b", 1, false, false}, {"tooth15", 1, false, false},
    {"tooth16", 3, true, false},  {"tooth17", 3, true, false},  {"tooth18", 3, true, true},
    {"tooth41", 1, false, false}, {"tooth42", 1, false, false}, {"tooth43", 1, false, false},
    {"tooth44", 1, false, false}, {"tooth45", 1, false, false}, {"tooth46", 2, true, false},
    {"tooth46b", 3, true, false}, {"tooth47", 2, true, false},  {"tooth48", 2, true, true}};

} // namespace

namespace ToothArtwork {

QStringList detailedToothNames()
{
    QStringList names;
    for (const DetailedTooth &tooth : detailedTeeth)
        names << QString::fromLatin1(tooth.name);
    return names;
}

// Looks the name up in the table and paints the tooth anew. A name that is not in the table gives
// a null image.
QImage detailedTooth(const QString &name)
{
    for (const DetailedTooth &tooth : detailedTeeth)
        if (name == QLatin1String(tooth.name))
            return detailedToothPicture(tooth.roots, tooth.wide, tooth.curved);
    return QImage();
}

// Returns empty bytes for an unknown name instead of trying to encode a null image.
QByteArray detailedToothBytes(const QString &name)
{
    const QImage image = detailedTooth(name);
    return image.isNull() ? QByteArray() : jpeg(image);
}


// All parts are drawn from the same origin and lie on top of each other, so each is useful only
// when taken by its id, which has to be unique. The viewBox has the size of the largest tooth box,
// 52 by 117.
QByteArray svgDocument()
{
    Document doc;
    for (int n : pictureTeeth())
        addTooth(doc, n);
    for (bool upper : {true, false})
        for (bool wide : {true, false})
            addJawParts(doc, upper, wide);
    for (int n : pictureTeeth())
        addSurfaces(doc, n);
    for (int m : {11, 12, 13, 14, 15, 16, 17, 18, 41, 42, 43, 44, 45, 46, 47, 48})
        addOcclusionTooth(doc, m);
    addOrtoTeeth(doc);
    addFurcations(doc);

    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"52\" height=\"117\" "
                                  "viewBox=\"0 0 52 117\">\n<g id=\"doc\">\n");
    text += doc.text();
    text += QStringLiteral("</g>\n</svg>\n");
    return text.toUtf8();
}

QStringList menuImageNames()
{
    QStringList names;
    for (const MenuIcon &icon : menuIcons)
        names << QString::fromLatin1(icon.name);
    return names;
}

// These are names that picture() answers. A new fixed picture has to be added in both functions,
// while a new row in menuIcons reaches both by itself.
QStringList pictureNames()
{
    QStringList names = {QStringLiteral("pen_red_32x32"), QStringLiteral("adult_tooth_32x32"),
                         QStringLiteral("child_tooth_32x32"), QStringLiteral("zoom_in_16x16"),
                         QStringLiteral("zoom_out_16x16"), QStringLiteral("pin2_red_32x32"),
                         QStringLiteral("pencil_32x32"), QStringLiteral("pencil_24x24"),
                         QStringLiteral("eraser_32x32")};
    for (const QString &name : menuImageNames())
        names << QStringLiteral("toothmenu_%1_16x16").arg(name);
    return names;
}

// Sizes are part of the name, not a parameter: pencil_24x24 paints the pencil at 24 pixels. An
// unknown name falls through to a null image.
QImage picture(const QString &name)
{
    if (name == QLatin1String("pen_red_32x32"))
        return pen();
    if (name == QLatin1String("adult_tooth_32x32"))
        return toothCursor(true);
    if (name == QLatin1String("child_tooth_32x32"))
        return toothCursor(false);
    if (name == QLatin1String("zoom_in_16x16") || name == QLatin1String("zoom_out_16x16"))
        return zoomIcon(name == QLatin1String("zoom_in_16x16"));
    if (name == QLatin1String("pin2_red_32x32"))
        return pin(32);
    if (name == QLatin1String("pencil_32x32") || name == QLatin1String("pencil_24x24"))
        return pencil(name == QLatin1String("pencil_32x32") ? 32 : 24);
    if (name == QLatin1String("eraser_32x32"))
        return eraser();
    for (const MenuIcon &icon : menuIcons)
        if (name == QStringLiteral("toothmenu_%1_16x16").arg(QString::fromLatin1(icon.name)))
            return menuIcon(icon);
    return QImage();
}

QStringList photoNames()
{
    return {QStringLiteral("head_1"), QStringLiteral("head_2"), QStringLiteral("head_3"), QStringLiteral("orto_teeth")};
}

// The names count the face parts from 1 and the bands from 0, so head_1 is part 0, the forehead.
QImage photo(const QString &name)
{
    if (name == QLatin1String("orto_teeth"))
        return arches();
    for (int part = 0; part < 3; ++part)
        if (name == QStringLiteral("head_%1").arg(part + 1))
            return facePart(part);
    return QImage();
}

// Same rule as detailedToothBytes(): an unknown name gives an empty array, a known one the JPEG
// file content.
QByteArray photoBytes(const QString &name)
{
    const QImage image = photo(name);
    return image.isNull() ? QByteArray() : jpeg(image);
}

} // namespace ToothArtwork
