/*
 * Draws the whole form itself, from frame, captions and grey boxes to the values in them, on one
 * A4 page. printData walks down the page with y as the baseline of the current row, and small
 * helpers place boxes, ticks and dates relative to it. Each value has to be drawn after its box,
 * because the box is a filled rectangle that would cover it. The upper part is filled from the
 * record and from code lists of the model; the lower part comes from a table of captions and
 * boxes.
 */
#include "client/src/print/tvlprint.h"

#include "client/src/cache/model.h"
#include "data/records/tvl.h"

#include <QPrinter>
#include <QSqlQueryModel>
#include <QSqlTableModel>

namespace {

const QColor BoxColour(QStringLiteral("#EAEAEA"));

// The text of column 1 of the one row whose code (column 0) is the given one; null otherwise.
QString codeText(QAbstractItemModel *model, int code)
{
    // Callers pass null when there is no model instance; an empty model has no index (0, 0) to
    // start the search from.
    if (!model || model->rowCount() == 0)
        return QString();
    // One hit at most is asked for, so of rows with the same code the first is used.
    const QModelIndexList hits =
        model->match(model->index(0, 0), Qt::EditRole, code, 1, Qt::MatchExactly);
    if (hits.size() != 1)
        return QString();
    return model->index(hits.first().row(), 1).data().toString();
}

} // namespace

// Takes the baseline of the text that goes into it: at y = 100 the box reaches from 86 to 104.
void TVLPrint::box(int x, int y, int width)
{
    m_painter.fillRect(QRect(x, y - 14, width, 18), BoxColour);
}

// Offsets count from x, so a row can be written down as pairs of offset and width.
void TVLPrint::boxes(int x, int y, const std::vector<Box> &list)
{
    for (const Box &b : list)
        box(x + b.offset, y, b.width);
}

void TVLPrint::value(int x, int y, const QString &text)
{
    m_painter.drawText(x, y, text);
}

void TVLPrint::tick(int x, int y, bool on)
{
    if (on)
        m_painter.drawText(x, y, QStringLiteral("X"));
}

// 1 January 2000 stands for no date and is left out unless always is set. An invalid date also
// prints nothing, as its texts are empty.
void TVLPrint::date(int x, int y, const QDate &date, bool always)
{
    if (!always && date == QDate(2000, 1, 1))
        return;
    value(x, y, date.toString(QStringLiteral("dd")));
    // Steps of 25 match the date boxes at 480, 505 and 530: called with 485, the parts start at
    // 485, 510 and 535, each 5 inside its box.
    value(x + 25, y, date.toString(QStringLiteral("MM")));
    value(x + 50, y, date.toString(QStringLiteral("yyyy")));
}

// One treatment row: the type, the two dates and, at 480, the box for the neglect tick, which the
// caller draws afterwards.
void TVLPrint::period(int x, int y, const QByteArray &type, const QDate &from, const QDate &to)
{
    boxes(x, y, {{10, 30}, {70, 20}, {95, 20}, {120, 40}, {180, 20}, {205, 20}, {230, 40}, {480, 20}});
    value(x + 15, y, utf8Text(type));
    date(x + 75, y, from);
    date(x + 185, y, to);
}

void TVLPrint::printData(QPrinter *printer, const QVariant &data)
{
    const Data::TVL tvl = data.value<Data::TVL>();
    // Set before begin, so the first page already has this layout.
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageSize(QPageSize(QPageSize::A4));
    if (!m_painter.begin(printer))
        return;
    initPage(printer);
    m_painter.setRenderHint(QPainter::TextAntialiasing);

    const QRect page = pageRect();
    // The frame's top is the same as the starting y, which ties the dividing line and the side
    // captions to the rows.
    const QRect frame = page.adjusted(15, 20, -50, -70);
    int y = page.top() + 20;
    int X = m_left;
    QFont font = m_painter.font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    m_painter.setFont(font);

    m_painter.drawRect(frame);
    // Cuts off the narrow strip at the left that holds the two turned captions.
    m_painter.drawLine(X - 4, y, X - 4, frame.bottom());
    // The title step of 18 and 22 rows of 23 bring the last row of the upper part to 524, just
    // above this line at 528. A row added or removed there means moving the line too.
    m_painter.drawLine(frame.left(), y + 528, frame.right(), y + 528);

    X += 2;
    y += 18;
    QFont title = font;
    title.setWeight(QFont::Bold);
    title.setPointSize(11);
    m_painter.setFont(title);
    m_painter.drawText(X, y, QStringLiteral("TÖÖVÕIMETUSLEHT"));
    m_painter.setFont(font);
    m_painter.drawText(X + 450, y, QStringLiteral("Nr."));
    box(X + 480, y, 90);
    value(X + 485, y, utf8Text(tvl.m_number));
    X += 2;

    // Captures by reference, so it follows each later change of y; captured by value, all captions
    // would land in one row.
    auto text = [&](int offset, const QString &caption) { m_painter.drawText(X + offset, y, caption); };
    // One code decides among four ticks; a value other than "1" to "4" leaves them all empty.
    const QString type = utf8Text(tvl.m_type);

    // The doctor's part.
    y += 23;
    text(0, QStringLiteral("Haigusleht"));
    text(125, QStringLiteral("Sünnitusleht"));
    text(305, QStringLiteral("Eeldatav sünnitamiskuupäev"));
    boxes(X, y, {{80, 20}, {230, 20}, {480, 20}, {505, 20}, {530, 40}});
    tick(X + 85, y, type == QLatin1String("1"));
    tick(X + 235, y, type == QLatin1String("2"));

    y += 23;
    text(0, QStringLiteral("Hooldusleht"));
    text(125, QStringLiteral("Lapsendamisleht"));
    boxes(X, y, {{80, 20}, {230, 20}});
    tick(X + 85, y, type == QLatin1String("3"));
    tick(X + 235, y, type == QLatin1String("4"));

    y += 23;
    text(0, QStringLiteral("Esmane"));
    text(125, QStringLiteral("Järg"));
    text(240, QStringLiteral("Esmase lehe töövabastuse alguskuupäev"));
    boxes(X, y, {{80, 20}, {160, 20}, {480, 20}, {505, 20}, {530, 40}});
    // The two ticks exclude each other, so one of them is always set.
    tick(X + 85, y, tvl.m_initial);
    tick(X + 165, y, !tvl.m_initial);
    // always is set here, so even 1 January 2000 is printed.
    date(X + 485, y, tvl.m_date, true);

    y += 23;
    text(0, QStringLiteral("Kindlustatu isikukood"));
    boxes(X, y, {{130, 200}});
    value(X + 135, y, utf8Text(tvl.m_ssId));

    y += 23;
    text(0, QStringLiteral("Eesnimi"));
    text(275, QStringLiteral("Perekonnanimi"));
    boxes(X, y, {{60, 200}, {370, 200}});
    value(X + 65, y, tvl.m_firstName);
    value(X + 375, y, tvl.m_lastName);

    y += 23;
    text(0, QStringLiteral("Hooldatava isikukood"));
    boxes(X, y, {{130, 200}});
    value(X + 135, y, utf8Text(tvl.m_ssId2));

    y += 23;
    text(0, QStringLiteral("Eesnimi"));
    text(275, QStringLiteral("Perekonnanimi"));
    boxes(X, y, {{60, 200}, {370, 200}});
    value(X + 65, y, tvl.m_firstName2);
    value(X + 375, y, tvl.m_lastName2);

    // May be null; the lookups then give an empty text and only the code itself is printed.
    Model *model = Model::instance();
    y += 23;
    text(0, QStringLiteral("Tööst vabastamise põhjus"));
    boxes(X, y, {{160, 20}, {190, 380}});
    value(X + 165, y, QString::number(tvl.m_reason));
    value(X + 195, y, codeText(model ? model->tvlReasonsModel() : nullptr, tvl.m_reason));

    y += 23;
    text(0, QStringLiteral("Ravi liik"));
    text(95, QStringLiteral("Töövabastuse periood"));
    text(315, QStringLiteral("Ravi eiramised:"));
    boxes(X, y, {{480, 20}, {505, 20}, {530, 40}});
    date(X + 485, y, tvl.m_neglectDate);

    // Each of the three rows pairs a treatment period on the left with one kind of neglect on the
    // right, so the four arrays have to keep the same length and order.
    const QString neglects[] = {QStringLiteral("Joove"), QStringLiteral("Muu ravi eiramine"),
                                QStringLiteral("Vastuvõtule mitteilmumine")};
    const QByteArray types[] = {tvl.m_treatmentType1, tvl.m_treatmentType2, tvl.m_treatmentType3};
    const QDate froms[] = {tvl.m_treatmentFrom1, tvl.m_treatmentFrom2, tvl.m_treatmentFrom3};
    const QDate tos[] = {tvl.m_treatmentTo1, tvl.m_treatmentTo2, tvl.m_treatmentTo3};
    for (int i = 0; i < 3; ++i) {
        y += 23;
        // Falls into the gap between the first date's boxes, ending at 160, and the second's,
        // starting at 180.
        text(168, QStringLiteral("-"));
        text(315, neglects[i]);
        period(X, y, types[i], froms[i], tos[i]);
        // The kinds count from 1: 2 ticks the second row, 0 none.
        tick(X + 485, y, tvl.m_neglectType == i + 1);
    }

    y += 23;
    text(0, QStringLiteral("Haigus või vigastus ei ole töövõimetuspensioni määramise põhjuseks"));
    boxes(X, y, {{480, 20}});
    tick(X + 485, y, tvl.m_disability);

    y += 23;
    text(0, QStringLiteral("Otsus lehe lõpetamisel:"));
    text(365, QStringLiteral("Suunatud SKA-sse"));
    boxes(X, y, {{140, 20}, {170, 180}, {480, 20}, {505, 20}, {530, 40}});
    // 0 means no closing reason, and both boxes stay empty.
    if (tvl.m_endReason != 0) {
        value(X + 145, y, QString::number(tvl.m_endReason));
        const QString closing = codeText(model ? model->tvlEndTypeComboModel() : nullptr, tvl.m_endReason);
        // The end date is printed only together with the reason's text; a code missing from the
        // list leaves just its number.
        if (!closing.isNull())
            value(X + 175, y,
                  QStringLiteral("%1 %2").arg(closing, tvl.m_endDate.toString(QStringLiteral("dd.MM.yyyy"))));
    }
    date(X + 485, y, tvl.m_AEKDate);

    y += 23;
    text(0, QStringLiteral("SKA otsuse tegemise kuupäev"));
    text(285, QStringLiteral("SKA otsus pikendada haiguslehte"));
    boxes(X, y, {{180, 20}, {205, 20}, {230, 40}, {480, 20}});
    date(X + 185, y, tvl.m_AEKDecisionDate);
    tick(X + 485, y, tvl.m_AEKDecision);

    y += 23;
    text(0, QStringLiteral("Tervishoiuteenuse osutaja registrikood / isikukood"));
    boxes(X, y, {{280, 200}});
    value(X + 285, y, utf8Text(tvl.m_regNo));

    const std::pair<QString, QString> provider[] = {{QStringLiteral("Nimetus"), tvl.m_name},
                                                    {QStringLiteral("Aadress"), tvl.m_address},
                                                    {QStringLiteral("Telefon"), utf8Text(tvl.m_phone)}};
    for (const auto &row : provider) {
        y += 23;
        text(0, row.first);
        boxes(X, y, {{60, 300}});
        value(X + 65, y, row.second);
    }

    y += 23;
    text(0, QStringLiteral("Lehe välja andnud arsti eriala kood"));
    text(275, QStringLiteral("Arsti registreerimistõendi number"));
    boxes(X, y, {{205, 40}, {475, 80}});
    value(X + 210, y, utf8Text(tvl.m_doctorSpeciality));
    value(X + 480, y, utf8Text(tvl.m_doctorCode));

    y += 23;
    text(0, QStringLiteral("Arsti ees- ja perekonnanimi"));
    text(370, QStringLiteral("Allkiri"));
    boxes(X, y, {{160, 200}});
    value(X + 165, y, tvl.m_doctorName);

    y += 23;
    text(370, QStringLiteral("Pitser"));

    // The employer's part: boxes only, filled in by hand.
    struct Row
    {
        // Distance down from the previous row, added before the row is drawn. The first step of 24
        // leads from 524 to 548, so its box starts at 534, below the dividing line.
        int step;
        // Offset and caption; the literals are UTF-8 bytes and need fromUtf8 when drawn.
        std::vector<std::pair<int, const char *>> texts;
        // Left empty where a row only continues the caption above it.
        std::vector<Box> boxes;
    };
    const Row employer[] = {
        {24, {{0, "Tööandja registrikood / isikukood"}}, {{195, 200}}},
        {23, {{0, "Tööandja nimetus"}}, {{110, 200}}},
        {22, {{0, "Kalendrikuu kokkulepitud töötasu töövabastuse alguspäevale"}, {440, "eurot"}}, {{350, 80}}},
        {18, {{0, "eelnenud päeval"}}, {}},
        {20, {{0, "Tööõnnetuse toimumise / kutsehaigestumise kuupäev"}}, {{460, 20}, {485, 20}, {510, 40}}},
        {22,
         {{0, "Ajutiselt terviseseisundile vastava töö või"}, {448, "-"}},
         {{350, 20}, {375, 20}, {400, 40}, {460, 20}, {485, 20}, {510, 40}}},
        {18, {{0, "kergemale ametikohale üleviimise periood"}}, {}},
        {22, {{0, "Makstav töötasu terviseseisundile vastava töö või"}, {440, "eurot"}}, {{350, 80}}},
        {18, {{0, "kergemale ametikohale üleviimise ajal"}}, {}},
        {22, {{0, "Ajutiselt tööülesannete täitmisest keeldumine või"}}, {{460, 20}, {485, 20}, {510, 40}}},
        {18, {{0, "teenistuskohustuste täitmisest vabastamine"}}, {}},
        {20,
         {{0, "Puudub õigus hüvitisele perioodil"}, {448, "-"}},
         {{350, 20}, {375, 20}, {400, 40}, {460, 20}, {485, 20}, {510, 40}}},
        {22, {{0, "Põhjus:"}, {90, "Puhkus"}, {330, "Hooldusleht puhkuse ajal"}}, {{60, 20}, {300, 20}}},
        {22, {{90, "Ravikindlustuskaitse"}, {330, "Töötamine töövabastuse ajal"}}, {{60, 20}, {300, 20}}},
        {18, {{90, "peatunud"}}, {}},
        {18, {{0, "Kinnitan andmete õigsust:"}, {190, "Kuupäev"}}, {{275, 20}, {300, 20}, {325, 40}}},
        {22, {{0, "Ees- ja perekonnanimi"}, {330, "Allkiri"}}, {{135, 180}, {370, 200}}},
        {22, {{0, "Telefon"}}, {{50, 200}}},
    };
    for (const Row &row : employer) {
        y += row.step;
        for (const auto &caption : row.texts)
            text(caption.first, QString::fromUtf8(caption.second));
        // Drawn after the captions, so a box must not overlap a caption of its row or it would
        // paint over it.
        boxes(X, y, row.boxes);
    }
    m_y = y;

    // From here on a point (u, v) lands at (100 + v, 200 - u) and text runs up the page. With the
    // frame at left 15 and top 20, the captions start at (32, 377) and (32, 817), on either side
    // of the dividing line at 548. This comes last because the turned coordinates would apply to
    // everything drawn after it.
    m_painter.translate(100, 200);
    m_painter.rotate(-90);
    QFont captions = font;
    captions.setPointSize(10);
    m_painter.setFont(captions);
    m_painter.drawText(frame.top() - 197, frame.left() - 83, QStringLiteral("TÄIDAB  ARST"));
    m_painter.drawText(frame.top() - 637, frame.left() - 83, QStringLiteral("TÄIDAB  TÖÖANDJA"));
    m_painter.end();
}
