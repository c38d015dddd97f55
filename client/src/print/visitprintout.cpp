/*
 * Prints a patient's visit record as A4 pages, with the keys in the caller's map deciding which
 * parts appear. Content is first laid out in m_scene, with m_y as the running vertical position
 * that the methods share. When a page is full, finishPage adds the footer, renders the scene to
 * the painter, empties it and returns the top position, which the caller stores in m_y. printData
 * sets up the painter, fonts and flags, draws the heading, then runs charts, entries and images in
 * that order. The order matters because the chart step sets m_chartPlaced, which the entries read
 * to decide whether they begin on a new page.
 */
#include "client/src/print/visitprintout.h"

#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/endomodel.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/link/socket.h"
#include "client/src/print/printtranslation.h"
#include "data/records/appoint.h"
#include "data/records/image.h"
#include "data/records/tooth.h"
#include "data/records/toothvisit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QPrinter>
#include <QTextDocument>

namespace {

// Besides formatting printed dates, this is the form in which visit_date is compared as text in
// printEntries: "05.03.2024" selects that day, while "5.3.2024" would match nothing.
const QString VisitDateFormat = QStringLiteral("dd.MM.yyyy");

// Joins a list with "<br/>" and passes other values through as text. The column lambda in
// printOrtoAnamnesis escapes the whole result and then turns exactly "&lt;br/&gt;" back into a
// break, so the separator here must keep that spelling. For example, the answers "a<b" and "c" end
// up as "a&lt;b<br/>c".
QString listText(const QVariant &value)
{
    if (value.type() == QVariant::StringList || value.type() == QVariant::List)
        return value.toStringList().join(QStringLiteral("<br/>"));
    return value.toString();
}

// Tells a complete HTML document from ordinary text by its opening, ignoring leading white space
// and letter case. A fragment such as "<b>x</b>" does not count, so its tags are printed as typed.
bool isWholeDocument(const QString &text)
{
    // Fourteen characters are exactly the length of "<!doctype html", the longer of the two
    // openings, so a long text is not lowercased in full.
    const QString start = text.trimmed().left(14).toLower();
    return start.startsWith(QLatin1String("<!doctype html")) || start.startsWith(QLatin1String("<html"));
}

} // namespace

VisitPrintOut::VisitPrintOut() = default;

VisitPrintOut::~VisitPrintOut() = default;

// Text that is not a complete document goes in as plain text, so characters such as "<" and "&" in
// a note are shown and not read as markup.
void VisitPrintOut::setRecordText(QTextDocument *document, const QString &text)
{
    if (isWholeDocument(text))
        document->setHtml(text);
    else
        document->setPlainText(text);
}

// Draws the text at the current m_y and returns its height, but leaves m_y alone; the caller adds
// the result plus whatever gap it wants. The scene takes ownership of the item, which is deleted
// when finishPage clears the scene.
int VisitPrintOut::placeTextBlock(const QString &text, int x, int width, const QFont &font)
{
    auto *item = new QGraphicsTextItem;
    item->setFont(font);
    item->document()->setDefaultFont(font);
    setRecordText(item->document(), text);
    // The wrapping width must be set before the height is read below, because the number of lines
    // depends on it.
    item->setTextWidth(width);
    item->setPos(x, m_y);
    m_scene.addItem(item);
    return int(item->document()->size().height());
}

// m_width is used as the x coordinate of the right edge, not as a distance from m_left, so the
// rule is inset by 5 at both ends. A pen width of 0 is cosmetic in Qt: one pixel wide at any
// scale.
void VisitPrintOut::greyRule()
{
    QGraphicsLineItem *line = m_scene.addLine(m_left + 5, m_y, m_width - 5, m_y);
    QPen pen(QBrush(Qt::gray), 0, Qt::DotLine);
    line->setPen(pen);
}

// Scales the picture up or down to the space between m_left and m_width, keeping its proportions,
// and returns the new height without moving m_y. With 800 units available, a 400 by 200 picture is
// drawn 800 by 400 and 400 is returned.
int VisitPrintOut::placeScaled(const QPixmap &picture)
{
    // The lower bound of 1 keeps the target width positive if the margins leave no room.
    const QPixmap scaled = picture.scaledToWidth(qMax(1, m_width - m_left), Qt::SmoothTransformation);
    QGraphicsPixmapItem *item = m_scene.addPixmap(scaled);
    item->setTransformationMode(Qt::SmoothTransformation);
    item->setPos(m_left, m_y);
    return scaled.height();
}

// Completes the page held in the scene and returns the position where the next one starts, so
// callers that go on drawing must assign the result to m_y. With newPage false no further sheet is
// begun, which is how the last page is finished without a blank one after it.
int VisitPrintOut::finishPage(QPrinter *printer, QGraphicsScene *scene, bool newPage, bool footer)
{
    const QRect page = pageRect();
    if (footer) {
        const QFont font = QApplication::font();
        // Places a text so that its lower edge rests on the bottom of the page, whatever the
        // height of the application font.
        const auto bottomText = [&](const QString &text, int x) {
            QGraphicsSimpleTextItem *item = scene->addSimpleText(text, font);
            item->setPos(x, page.bottom() - item->boundingRect().height());
            return item;
        };
        // The number is raised before use and printData resets it to 0, so the first footer shows
        // 1.
        bottomText(tr("Lehekülg %1").arg(++m_pageNumber), m_left + 5);
        // The day stays whole on the page even where 50 pixels are too few for it.
        const QString day = Socket::dateTime().date().toString(VisitDateFormat);
        // The smaller x wins. With m_width 794, a right edge of 793 and a date 60 wide, the choice
        // is between 744 and 731, so the date starts at 731 and ends 2 short of the edge.
        bottomText(day, qMin(m_width - 50, page.right() - QFontMetrics(font).horizontalAdvance(day) - 2));
        const int width = QFontMetrics(m_painter.font(), printer).horizontalAdvance(m_patientLabel);
        bottomText(m_patientLabel, m_width / 2 - width / 2);
    }
    if (m_painter.isActive()) {
        // The scene rectangle was set to the page rectangle in printData, so source and target
        // have the same size and the layout is not rescaled here.
        scene->render(&m_painter, QRectF(0, 0, page.width(), page.height()), scene->sceneRect(),
                      Qt::KeepAspectRatio);
        if (newPage)
            printer->newPage();
    }
    // Deletes the items, so no item pointer may be used after a call to finishPage. The scene
    // rectangle was set explicitly and survives for the next page.
    scene->clear();
    return m_top;
}

// Expects a QVariantMap in data. If the painter cannot start on the printer, it returns before
// anything is laid out.
void VisitPrintOut::printData(QPrinter *printer, const QVariant &data)
{
    // Size and orientation are set before the painter begins, since the page rectangle read
    // further down depends on them.
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    if (!m_painter.begin(printer))
        return;
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    initPage(printer);
    const QRect page = pageRect();
    m_width = page.width();
    m_height = page.height();
    // Remembers the starting position as the top of each later page, so it has to be taken before
    // the heading moves m_y.
    m_top = m_y;

    m_baseFont = QFont(QStringLiteral("Arial"), 8);
    m_painter.setFont(m_baseFont);
    m_headingFont = m_baseFont;
    m_headingFont.setPointSize(12);
    m_headingFont.setBold(true);
    m_sectionFont = QFont(QStringLiteral("Segoe Print"), 10);
    // Scene, page number and flags are reset so that a second print from the same object does not
    // inherit anything from the first.
    m_scene.clear();
    m_scene.setSceneRect(page);
    m_pageNumber = 0;
    m_chartPlaced = false;
    m_somethingPrinted = false;
    const QVariantMap map = data.toMap();

    // A named local lives until printData returns, so it spans the tr() calls made here and in the
    // methods called below.
    const PrintTranslation translation(map.value(QStringLiteral("language")).toString(), map.contains("language"));

    const Data::Appoint appoint = map.value(QStringLiteral("appoint")).value<Data::Appoint>();
    const Data::Patient patient = appoint.appPat();
    // The label is used in the heading and again in each footer, so it must be complete before the
    // first finishPage. With the patient key present it reads "name (code)", otherwise just the
    // name.
    m_patientLabel = patient.fullName(false);
    if (map.contains(QStringLiteral("patient")))
        m_patientLabel = QStringLiteral("%1 (%2)").arg(m_patientLabel, utf8Text(patient.patientCode()));

    m_scene.addSimpleText(tr("Ravikaart: %1").arg(m_patientLabel), m_headingFont)->setPos(m_left, m_y);
    if (map.contains(QStringLiteral("patient"))) {
        m_y = int(m_y + 20 * m_scale);
        m_scene.addSimpleText(tr("Aadress: %1, %2").arg(patient.address(), RegionModel::name(patient.regionCode())),
                              m_baseFont)
            ->setPos(m_left, m_y);
    }
    if (map.contains(QStringLiteral("company"))) {
        // Undoes the step made for the address line, so the issuer's block on the right starts
        // level with the heading on the left.
        if (map.contains(QStringLiteral("patient")))
            m_y = int(m_y - 20 * m_scale);
        // An appointment with an id uses its own clinic; one without an id falls back to the
        // clinic of the current session.
        const quint16 clinicId = appoint.id() != 0 ? appoint.appClinicId() : quint16(Socket::clinic().id());
        const Data::Clinic issuer = Model::billingClinic(clinicId, true);
        const QStringList lines{
            issuer.name(),
            QStringLiteral("Tegevusluba: %1 Telefon: %2").arg(utf8Text(issuer.licenceNo()), utf8Text(issuer.phone1())),
            QStringLiteral("Registrikood: %1").arg(utf8Text(issuer.regNo())),
            QStringLiteral("Aadress: %1, %2").arg(issuer.address(), RegionModel::name(issuer.city()))};
        // The four lines stand at offsets 0, 15, 30 and 45. The 45 added afterwards brings m_y
        // level with the last of them, and the general step of 25 then clears it.
        for (int i = 0; i < lines.size(); ++i)
            m_scene.addSimpleText(lines.at(i), m_baseFont)->setPos(m_width - 230, m_y + 15 * i);
        m_y += 45;
    }
    m_y += 25;

    if (map.contains(QStringLiteral("anamnesis"))) {
        m_scene.addSimpleText(tr("Anamnees"), m_sectionFont)->setPos(m_left + 5, m_y);
        m_y = int(m_y + 24 * m_scale);
        greyRule();
        m_y -= 2;
        // A little air between the anamnesis and what follows it.
        m_y += placeTextBlock(map.value(QStringLiteral("anamnesis")).toString(), m_left + 5, m_width - 100, m_baseFont) + 10;
        // Tells printCharts that the first page already holds content, so the orthodontic part
        // begins on a fresh one.
        m_somethingPrinted = true;
    }

    printCharts(map);
    printEntries(map);
    printImages(map);
    // Renders whatever the last section left in the scene. This must come before the painter ends,
    // because finishPage renders only while the painter is active.
    finishPage(printer, &m_scene, false, true);
    m_painter.end();
}

// Places the picture parts in a fixed order: the chart with its legend, the two "paro" pictures,
// the orthodontic part and its anamnesis. A missing key yields a null pixmap or an empty map, and
// that part is skipped.
void VisitPrintOut::printCharts(const QVariantMap &map)
{
    const QPixmap scene = map.value(QStringLiteral("scene")).value<QPixmap>();
    if (!scene.isNull()) {
        m_y += placeScaled(scene);
        m_chartPlaced = true;
        m_somethingPrinted = true;
    }
    if (m_chartPlaced && map.contains(QStringLiteral("actions"))) {
        QFont bold = m_baseFont;
        bold.setBold(true);
        m_scene.addSimpleText(tr("Legend"), bold)->setPos(m_left, m_y);
        m_y += 20;
        const QVariantMap actions = map.value(QStringLiteral("actions")).toMap();
        // QVariantMap iterates in key order, so groups and their entries come out sorted by key,
        // not in the order they were inserted.
        for (auto group = actions.cbegin(); group != actions.cend(); ++group) {
            QGraphicsSimpleTextItem *caption = m_scene.addSimpleText(group.key(), m_baseFont);
            caption->setPos(m_left, m_y);
            // A caption wider than the indent pushes its entries to the right instead of under them.
            const int indent = qMax(20, int(caption->boundingRect().width()) + 8);
            const QVariantMap entries = group.value().toMap();
            for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
                // The first entry shares the line of its caption and each further one moves down
                // 14. A group of three therefore takes 14 + 14 + 16 = 44.
                if (entry != entries.cbegin())
                    m_y += 14;
                const QString value = entry.value().toString();
                // A value of "0" prints the key alone; a value of "3" with the key "x" prints "3 -
                // x".
                const QString text = value != QLatin1String("0") ? value + QStringLiteral(" - ") + entry.key() : entry.key();
                m_scene.addSimpleText(text, m_baseFont)->setPos(m_left + indent, m_y);
            }
            m_y += 16;
            // Checked after a whole group, so the entries of one group are not split between
            // pages.
            if (m_y > m_height - 100)
                m_y = finishPage(m_printer, &m_scene, true, true);
        }
    }
    for (const char *key : {"paroUpper", "paroLower"}) {
        const QPixmap paro = map.value(QLatin1String(key)).value<QPixmap>();
        if (paro.isNull())
            continue;
        // Each of these pictures gets a page of its own, and the null check above comes first so
        // that a missing one does not cost an empty sheet.
        m_y = finishPage(m_printer, &m_scene, true, true);
        m_y += placeScaled(paro);
        m_somethingPrinted = true;
    }
    const QPixmap orto = map.value(QStringLiteral("orto")).value<QPixmap>();
    if (!orto.isNull()) {
        // If nothing has been printed yet, the section stays on the first page below the heading.
        if (m_somethingPrinted)
            m_y = finishPage(m_printer, &m_scene, true, true);
        m_scene.addSimpleText(tr("Hambumus"), m_headingFont)->setPos(m_left, m_y);
        m_y += 25;
        m_y += placeScaled(orto) + 20;
        if (map.contains(QStringLiteral("modeltop")) || map.contains(QStringLiteral("modelbottom"))) {
            m_scene.addSimpleText(tr("Mudelianalüüs"), m_headingFont)->setPos(m_left, m_y);
            m_y += 25;
            const QPixmap top = map.value(QStringLiteral("modeltop")).value<QPixmap>();
            const QPixmap bottom = map.value(QStringLiteral("modelbottom")).value<QPixmap>();
            if (!top.isNull())
                m_scene.addPixmap(top)->setPos(m_left, m_y);
            if (!bottom.isNull())
                m_scene.addPixmap(bottom)->setPos(m_left + 220, m_y);
            // A fixed step that applies whether one or both model pictures are there; they stand
            // side by side at their own size.
            m_y += 180;
        }
        if (map.contains(QStringLiteral("ortocomment"))) {
            m_scene.addSimpleText(tr("Märkused"), m_headingFont)->setPos(m_left + 5, m_y);
            m_y += 25;
            m_y += placeTextBlock(map.value(QStringLiteral("ortocomment")).toString(), m_left + 5, m_width - 100,
                                  m_baseFont) -
                   21;
        }
    }
    const QVariantMap anamnesis = map.value(QStringLiteral("ortoanamnesis")).toMap();
    if (!anamnesis.isEmpty())
        printOrtoAnamnesis(anamnesis);
}

// Lays the answers out in two columns on a new page. m_y is the position of the left column and
// right that of the other, and the notes follow below the longer one.
void VisitPrintOut::printOrtoAnamnesis(const QVariantMap &anamnesis)
{
    m_y = finishPage(m_printer, &m_scene, true, true);
    m_scene.addSimpleText(tr("Anamnees"), m_headingFont)->setPos(m_left, m_y);
    m_y += 25;
    QFont labelFont = m_baseFont;
    labelFont.setUnderline(true);
    // y is taken by reference, so each call moves just the column it was given and the next label
    // lands below the previous answer.
    const auto column = [&](int x, int &y, const QString &label, const char *key) {
        m_scene.addSimpleText(label, labelFont)->setPos(x, y);
        y += 18;
        auto *item = new QGraphicsTextItem;
        item->setFont(m_baseFont);
        item->document()->setDefaultFont(m_baseFont);
        setRecordText(item->document(), QString());
        // The answers are the form's own choices and lines, one a line.
        item->document()->setHtml(listText(anamnesis.value(QLatin1String(key))).toHtmlEscaped().replace(
            QStringLiteral("&lt;br/&gt;"), QStringLiteral("<br/>")));
        item->setTextWidth(300);
        item->setPos(x + 5, y);
        m_scene.addItem(item);
        y += int(item->document()->size().height()) + 10;
    };
    // Copied before the first call moves m_y, so both columns start at the same height.
    int right = m_y;
    column(m_left, m_y, tr("Peapõhjus"), "mainreason");
    column(m_left, m_y, tr("Muu info"), "otherreason");
    column(m_left, m_y, tr("Motivatsioon"), "motivation");
    column(m_left, m_y, tr("Liigesekaebused"), "liiges");
    column(m_left + 350, right, tr("Intraoralis"), "intraoralis");
    column(m_left + 350, right, tr("Extraoralis"), "extraoralis");
    m_y = qMax(m_y, right);
    if (anamnesis.contains(QStringLiteral("q2notes"))) {
        m_scene.addSimpleText(tr("Märkused"), labelFont)->setPos(m_left, m_y);
        m_y += 18;
        // The entries that follow start below the notes, as after the other text blocks.
        m_y += placeTextBlock(anamnesis.value(QStringLiteral("q2notes")).toString(), m_left + 5, m_width - 100,
                              m_baseFont) +
               10;
    }
}

// Draws just the two vertical sides of an entry's frame. The heading box closes it at the top and
// printEntries draws the bottom line.
void VisitPrintOut::frameSides(int top, int bottom)
{
    m_scene.addLine(m_left, top, m_left, bottom);
    m_scene.addLine(m_width, top, m_width, bottom);
}

// Prints a titled text inside an entry's frame, or nothing at all, not even the title, if the text
// is blank. The text is measured in a separate document first, so that a page break can be made
// before anything is drawn. frameTop is a reference because such a break restarts the frame on the
// new page.
void VisitPrintOut::textBlock(const QString &text, const QString &title, int &frameTop)
{
    QString source = text;
    // Escaping has to come before the line breaks are inserted, or the inserted tags would be
    // escaped as well.
    if (!isWholeDocument(source))
        source = source.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    QTextDocument document;
    document.setDefaultFont(m_painter.font());
    document.setHtml(source);
    // Tests the visible text and not the source, since an HTML document can be full of tags and
    // still show nothing.
    if (document.toPlainText().trimmed().isEmpty())
        return;
    // Width and font must stay the same as for the item drawn below, otherwise the measured height
    // would not fit it.
    document.setTextWidth(m_width - 100);
    const int height = int(document.size().height());
    if (height > m_height - m_y) {
        // The sides on the old page have to be drawn before finishPage renders and clears it; the
        // frame then continues from the top of the new page.
        frameSides(frameTop, m_height - 25);
        m_y = finishPage(m_printer, &m_scene, true, true);
        frameTop = m_y;
    }
    m_y += 15;
    m_scene.addSimpleText(title, m_sectionFont)->setPos(m_left + 5, m_y);
    m_y += 24;
    greyRule();
    m_y -= 2;
    auto *item = new QGraphicsTextItem;
    item->setFont(m_painter.font());
    item->document()->setDefaultFont(m_painter.font());
    item->document()->setHtml(source);
    item->setTextWidth(m_width - 100);
    item->setPos(m_left + 5, m_y);
    m_scene.addItem(item);
    m_y += height - 21;
}

// Prints the visits that have content and, if visit_date is given, fall on that day. Neighbouring
// entries with the same appointment and author share one heading box and one frame, so the result
// depends on the order of the list.
void VisitPrintOut::printEntries(const QVariantMap &map)
{
    const Data::ToothVisitList visits = map.value(QStringLiteral("visits")).value<Data::ToothVisitList>();
    if (visits.isEmpty())
        return;
    QFont entryFont(QStringLiteral("Arial"));
    entryFont.setPixelSize(12);
    // textBlock takes its font from the painter, so this has to be set before the first entry is
    // drawn.
    m_painter.setFont(entryFont);
    m_headingFont = entryFont;
    m_headingFont.setPixelSize(14);
    m_headingFont.setBold(true);
    const QFontMetrics entryMetrics(entryFont);
    const QFontMetrics headingMetrics(m_headingFont);
    const QFontMetrics sectionMetrics(m_sectionFont);

    const QString onlyDate = map.value(QStringLiteral("visit_date")).toString();
    const bool showTeeth = map.value(QStringLiteral("showTeeth")).toBool();
    const auto qualifies = [&](const Data::ToothVisit &visit) {
        return visit.hasContent() &&
               (onlyDate.isEmpty() || onlyDate == visit.appoint().appDate().toString(VisitDateFormat));
    };
    // The page is broken only if at least one entry will be printed; otherwise the chart would be
    // followed by an empty page.
    if (m_chartPlaced && std::any_of(visits.cbegin(), visits.cend(), qualifies))
        m_y = finishPage(m_printer, &m_scene, true, true);

    quint16 lastAuthor = 0;
    int frameTop = m_y;
    for (int i = 0; i < visits.size(); ++i) {
        const Data::ToothVisit &visit = visits.at(i);
        // Begins a new page when fewer than 200 units are left, so that a heading is not stranded
        // at the foot of a page.
        if (m_y > m_height - 200)
            m_y = finishPage(m_printer, &m_scene, true, true);
        if (!qualifies(visit))
            continue;
        const quint16 author = visit.createdBy();
        const Data::Appoint appoint = visit.appoint();
        // Three entries of one appointment by authors 5, 5 and 7 give headings above the first and
        // the third. Testing i == 0 first keeps the index i - 1 from being read out of range.
        const bool opens = i == 0 || visits.at(i - 1).appoint().id() != appoint.id() || author != lastAuthor;
        if (opens) {
            m_scene.addRect(m_left, m_y, m_width - m_left, 20);
            m_y -= 2;
            const Data::User doctor = Model::doctor(author, false);
            const int x0 = m_left + 10;
            const QString dateLabel = tr("Kuupäev: ");
            const QString date = appoint.appDate().toString(VisitDateFormat);
            const QString authorLabel = tr("Visiidi koostas: ");
            m_scene.addSimpleText(dateLabel, entryFont)->setPos(x0, m_y);
            const int x1 = x0 + entryMetrics.horizontalAdvance(dateLabel) + 5;
            m_scene.addSimpleText(date, m_headingFont)->setPos(x1, m_y);
            const int x2 = x1 + entryMetrics.horizontalAdvance(date) + 30;
            m_scene.addSimpleText(authorLabel, entryFont)->setPos(x2, m_y);
            m_scene
                .addSimpleText(doctor.displayName(false) + QStringLiteral(", ") + utf8Text(doctor.license()),
                               m_headingFont)
                ->setPos(x2 + entryMetrics.horizontalAdvance(authorLabel) + 5, m_y);
            // m_y was raised by 2 after the box was drawn, so the sides begin 2 units inside the
            // box and leave no gap beneath it.
            frameTop = m_y + 20;
        }
        m_y += 25;
        int x = m_left + 10;
        // Becomes true once teeth, surfaces or canals have put something on the line; without it
        // the diagnoses use that line instead of leaving it blank.
        bool firstLine = false;
        const QList<quint8> teeth = visit.toothList();
        if (!teeth.isEmpty()) {
            const QString text = visit.toothListText();
            const int width = headingMetrics.horizontalAdvance(text);
            m_scene.addSimpleText(text, m_headingFont)->setPos(x, m_y);
            m_scene.addRect(x, m_y + 2, width + 6, 20);
            x += width + 15;
            firstLine = true;
        } else if (showTeeth) {
            const QString text = tr("Üldine");
            m_scene.addSimpleText(text, m_headingFont)->setPos(x, m_y);
            x = m_left + headingMetrics.horizontalAdvance(text) + 15;
            firstLine = true;
        }
        // Number 0 stands in when the entry names no tooth, which lets the canal step below run
        // the same way in both cases.
        Data::Tooth tooth(teeth.isEmpty() ? quint8(0) : teeth.first());
        if (!teeth.isEmpty()) {
            // The object id is set before the tooth is handed to SharedToothData, and the surfaces
            // are read only after that call.
            if (!visit.objectList().isEmpty())
                tooth.setObjectId(visit.objectList().first());
            SharedToothData::toothActionsByToothDateTime(&tooth, appoint, 2);
            const QString sides = tooth.sidesText();
            if (!sides.isEmpty()) {
                const QString text = tr("pinnad: %1").arg(sides);
                m_scene.addSimpleText(text, entryFont)->setPos(x, m_y);
                x += entryMetrics.horizontalAdvance(text) + 20;
                firstLine = true;
            }
        }
        EndoModel endo;
        endo.setTooth(&tooth);
        QStringList canals;
        // A canal is listed if either value is filled in. A row headed "A" with length 21 and
        // widening 30 prints as "A (21/30)", and with the length alone as "A (21/)".
        for (int row = 0; row < endo.rowCount(); ++row) {
            const QString length = endo.index(row, 0).data().toString();
            const QString widening = endo.index(row, 1).data().toString();
            if (!length.isEmpty() || !widening.isEmpty())
                canals << QStringLiteral("%1 (%2/%3)")
                              .arg(endo.headerData(row, Qt::Vertical).toString(), length, widening);
        }
        // The model was given the address of a local variable, so it is detached as soon as its
        // rows have been read.
        endo.setTooth(nullptr);
        if (!canals.isEmpty()) {
            m_scene.addSimpleText(tr("endo: %1").arg(canals.join(QLatin1Char(','))), entryFont)->setPos(x, m_y);
            firstLine = true;
        }
        if (firstLine)
            m_y += 20;

        // Each diagnosis takes one line of 20, with the description cut to 100 characters and put
        // in lower case.
        const auto diagnosis = [&](const QString &code, const QString &description) {
            m_scene.addSimpleText(code + QStringLiteral(" - ") + description.left(100).toLower(), entryFont)
                ->setPos(m_left + 5, m_y);
            m_y += 20;
        };
        // An entry coded "CUSTOM" gets no main diagnosis line. The additional ones come from the
        // numbered keys, diag2 with desc2 up to diag4 with desc4, and empty codes are skipped.
        if (visit.rhkCode() != "CUSTOM")
            diagnosis(utf8Text(visit.rhkCode()), visit.rhkDescription());
        for (int n = 2; n <= 4; ++n) {
            const QString code = visit.mapValue(QStringLiteral("diag%1").arg(n));
            if (!code.isEmpty())
                diagnosis(code, visit.mapValue(QStringLiteral("desc%1").arg(n)));
        }

        // The entry keeps its codes and materials in hashes: they print in code order.
        QList<Data::BillRow> codes;
        for (const Data::BillRowList &rows : visit.HKCodes())
            codes << rows;
        // A stable sort keeps rows with the same code in the order in which they were collected.
        std::stable_sort(codes.begin(), codes.end(), [](const Data::BillRow &a, const Data::BillRow &b) {
            return a.serviceCode() < b.serviceCode();
        });
        if (!codes.isEmpty()) {
            const QString codeLabel = tr("Kood");
            m_scene.addSimpleText(codeLabel, m_sectionFont)->setPos(m_left + 5, m_y);
            const int xd = m_left + 40 + sectionMetrics.horizontalAdvance(codeLabel);
            m_scene.addSimpleText(tr("Kirjeldus"), m_sectionFont)->setPos(xd, m_y);
            m_y += 24;
            greyRule();
            m_y -= 2;
            // xd + room equals m_width - m_left, so the descriptions are fitted to a right margin
            // as wide as the left one.
            const int room = m_width - m_left - xd;
            bool first = true;
            {
                for (const Data::BillRow &row : qAsConst(codes)) {
                    // The step comes before each row except the first, so after the loop m_y is
                    // still on the last row and the next section adds its own distance.
                    if (!first)
                        m_y += entryMetrics.height();
                    first = false;
                    // The 'g' format drops trailing zeros: an amount of 1.0 prints as "1 x code"
                    // and 1.5 as "1.5 x code".
                    m_scene
                        .addSimpleText(QStringLiteral("%1 x %2")
                                           .arg(QString::number(row.amount(), 'g', 6), utf8Text(row.serviceCode())),
                                       entryFont)
                        ->setPos(m_left + 5, m_y);
                    QString description = row.serviceDesc();
                    bool cut = false;
                    // Shortens by one character at a time until the text fits. The check for empty
                    // text ends the loop even when room is zero or negative.
                    while (!description.isEmpty() && entryMetrics.horizontalAdvance(description) > room) {
                        description.chop(1);
                        cut = true;
                    }
                    if (cut)
                        description += QStringLiteral("...");
                    m_scene.addSimpleText(description, entryFont)->setPos(xd, m_y);
                }
            }
        }
        QList<Data::ToothMaterial> used;
        for (const Data::ToothMaterialList &list : visit.materials())
            used << list;
        std::stable_sort(used.begin(), used.end(),
                         [](const Data::ToothMaterial &a, const Data::ToothMaterial &b) { return a.code() < b.code(); });
        // Sorted by code but printed by description, joined with commas on a single line.
        QStringList materials;
        for (const Data::ToothMaterial &material : qAsConst(used))
            materials << material.desc();
        if (!materials.isEmpty()) {
            m_y += 12;
            m_scene.addSimpleText(tr("Materjalid"), m_sectionFont)->setPos(m_left + 5, m_y);
            m_y += 24;
            greyRule();
            m_y -= 2;
            m_scene.addSimpleText(materials.join(QStringLiteral(", ")), entryFont)->setPos(m_left + 5, m_y);
        }

        // Each call may finish the page and move both m_y and frameTop, so the frame's sides are
        // drawn only after the last text block.
        textBlock(visit.comment(), tr("Märkused"), frameTop);
        if (ChartSession::specialties()) {
            textBlock(visit.blob("visitAnamnesisText").text(), tr("Anamnees, kaebus"), frameTop);
            textBlock(visit.blob("visitObjectiveText").text(), tr("Objektiivne leid, üldseisund"), frameTop);
        }

        const int bottom = m_y - 25 + m_top;
        frameSides(frameTop, bottom);
        // The counterpart of opens, looking ahead instead of back. The test for the last index
        // comes first so that i + 1 is read only when it exists. A closing entry gets the bottom
        // line and a gap of 50, others a gap of 10.
        const bool closes = i == visits.size() - 1 || visits.at(i + 1).appoint().id() != appoint.id() ||
                            visits.at(i + 1).createdBy() != author;
        if (closes) {
            m_scene.addLine(m_left, bottom, m_width, bottom);
            m_y += 50;
        } else {
            m_y += 10;
        }
        // Reached only by printed entries, so it holds the author of the last one printed and not
        // of a skipped one.
        lastAuthor = author;
    }
}

// Stacks the pictures below one another, each scaled to the width between the margins, starting a
// new page when too little height is left.
void VisitPrintOut::printImages(const QVariantMap &map)
{
    if (!map.contains(QStringLiteral("images")))
        return;
    const Data::ImageList images = map.value(QStringLiteral("images")).value<Data::ImageList>();
    for (const Data::Image &image : images) {
        QPixmap picture;
        const bool loaded = picture.load(image.imagePath());
        const int need = loaded ? picture.height() : 100;
        if (m_y > m_height - need)
            m_y = finishPage(m_printer, &m_scene, true, true);
        // A file that could not be loaded draws nothing, and the loop goes on with the next image.
        if (loaded)
            m_y += placeScaled(picture);
    }
}
