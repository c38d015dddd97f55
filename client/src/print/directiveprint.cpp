/*
 * Prints a directive as one of three sheets, chosen by its type: a referral with tick boxes for
 * imaging, a sleep study report, or a general referral that also has a digital form. printData
 * prepares the painter, the page geometry and the three fonts, and the sheets rely on all of these
 * being set. Each sheet works downwards with a y position, using small helpers for labels, values,
 * rules and boxes. Texts of varying length are measured before they are drawn, because what
 * follows is placed by their height, and the general and sleep sheets also start a new page by it.
 */
#include "client/src/print/directiveprint.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/jsonquery.h"
#include "data/records/directive.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPrinter>

// The box images live in this static library's resources, which are registered only when asked.
static void initPrintResources()
{
    // The macro declares a function at the scope where it stands and does not work inside a
    // namespace, so this wrapper has to stay outside the unnamed namespace below.
    Q_INIT_RESOURCE(print);
}

namespace {

// A parameter key of the directive with the text printed for it. The text is UTF-8 and has to go
// through QString::fromUtf8, or its Estonian letters break.
struct Sentence
{
    const char *key;
    const char *text;
};

// The used sensors are listed on the sleep sheet in the order of this table, whatever the order of
// the parameters.
const Sentence sensors[] = {{"checkBox_EEG", "EEG"},
                            {"checkBox_EOG", "EOG"},
                            {"checkBox_EMG", "EMG"},
                            {"checkBox_EKG", "EKG"},
                            {"checkBox_ninasuu", "ninasuu õhuvool(flowpressure)"},
                            {"checkBox_rindkere", "rindkere hingamisliigutused"},
                            {"checkBox_norskamis", "norskamisheli"},
                            {"checkBox_kehaasend", "kehaasend"},
                            {"checkBox_pulssoks", "pulssoksümeetria"},
                            {"checkBox_jasemeliigutused", "jäsemeliigutused"},
                            {"checkBox_videoka", "video"}};

// The measurement rows, each with its own page test.
const Sentence measurements[] = {
    {"lineEdit_esimene_virgumine_p2rast_uinumist_min_9", "Esimene virgumine pärast uinumist (min): %1"},
    {"lineEdit_une_efektiivsus_10", "Une efektiivsus (%): %1"},
    {"lineEdit_2rkamiste_arv_une_jooksul_11", "Ärkamiste arv une jooksul: %1"},
    {"lineEdit_n1_faasile_eelnev_periood_min_12", "N1 faasile eelnev periood (min): %1"},
    {"lineEdit_n2_faasile_eelnev_periood_min_13", "N2 faasile eelnev periood (min): %1"},
    {"lineEdit_n3_faasile_eelnev_periood_min_14", "N3 faasile eelnev periood (min): %1"},
    {"lineEdit_rem_faasile_eelnev_periood_min_15", "REM faasile eelnev periood (min): %1"},
    {"lineEdit_uuringul_salvestatud_unestaadiumite_proportsioonid_16",
     "Uuringul salvestatud unestaadiumite proportsioonid %-des: %1"},
    {"lineEdit_n1_osakaal__17", "N1 osakaal (%): %1"},
    {"lineEdit_n2_osakaal__18", "N2 osakaal (%): %1"},
    {"lineEdit_n3_osakaal__19", "N3 osakaal (%): %1"},
    {"lineEdit_rem_osakaal__20", "REM osakaal (%): %1"},
    {"lineEdit_ahi_apnoe_h_popnoede_arv_hes_unetunnis_h__21", "AHI (apnoe-hüpopnoede arv ühes unetunnis /h): %1"},
    {"lineEdit_obstruktiivsed_apnoe_episoodid_h__22", "Obstruktiivsed  apnoe episoodid (/h): %1"},
    {"lineEdit_tsentraalsed_apnoe_episoodid_h__23", "Tsentraalsed apnoe episoodid (/h): %1"},
    {"lineEdit_h_popnoe_episoodid_h__24", "Hüpopnoe episoodid (/h): %1"},
    {"lineEdit_odi_h__25", "ODI (/h): %1"},
    {"lineEdit_keskmine_hapniku_osar_hu_langus__26", "Keskmine hapniku osarõhu langus (%): %1"},
    {"lineEdit_madalaim_hapniku_osar_hu_langus__27", "Madalaim hapniku osarõhu langus (%): %1"},
    {"lineEdit_k_rgeim_s_damel_gi_sagedus_l_ki_minutis__28", "Kõrgeim südamelöögi sagedus (lööki minutis): %1"},
    {"lineEdit_madalaim_s_damel_gi_sagedus_l_ki_minutis__29", "Madalaim südamelöögi sagedus (lööki minutis): %1"},
    {"lineEdit_brad_kardia_tahh_kardia_indeks__30", "Bradükardia tahhükardia indeks: %1"},
    {"lineEdit_oks_hemoglobiini_keskmine_tase__31", "Oksühemoglobiini  keskmine tase (%): %1"},
    {"lineEdit_madalaim_oks_hemoglobiini_tase__32", "Madalaim oksühemoglobiini tase (%): %1"},
    {"lineEdit_norskamise_episoode__33", "Norskamise episoode (%): %1"},
    {"lineEdit_norskamise_puhune_p_hiline_kehaasend__34", "Norskamise puhune põhiline kehaasend: %1"},
    {"lineEdit_j_semete_liigutuste_arv_h__35", "Jäsemete liigutuste arv (/h): %1"},
    {"lineEdit_plms_h__36", "PLMS (/h): %1"}};

// Shared by measuring and drawing: if the two used different flags, lines would wrap differently
// and the measured heights would be wrong.
const int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Fits a logo into 140 by 110 scaled units and keeps its proportions. At scale 1 a 400 x 200 image
// becomes 140 x 70, while a 400 x 400 one first becomes 140 x 140 and is then cut back to 110 x
// 110. Smaller images are enlarged to the full width. An empty path or a file that does not load
// gives a null pixmap, which callers must test for.
QPixmap scaledLogo(const QString &path, double scale)
{
    QPixmap logo;
    if (path.isEmpty() || !logo.load(path))
        return QPixmap();
    logo = logo.scaledToWidth(int(140 * scale), Qt::SmoothTransformation);
    if (logo.height() > 110 * scale)
        logo = logo.scaledToHeight(int(110 * scale), Qt::SmoothTransformation);
    return logo;
}

} // namespace

// Only text that reads as the decimal number 2 is a tick; "1", "true" and empty text are not.
bool DirectivePrint::isTicked(const QString &value)
{
    bool ok = false;
    return value.toInt(&ok, 10) == 2 && ok;
}

// The largest y a sheet may use, before the callers take off their own bottom margins. On A5 the
// drawing is turned, so y runs across the paper and its width is the limit instead of its height.
int DirectivePrint::pageLimit() const
{
    const QRect page = m_printer->pageRect(QPrinter::DevicePixel).toRect();
    return m_a5 ? page.right() - page.left() : page.bottom() - page.top();
}

void DirectivePrint::rule(int y)
{
    // A default pen is set each time, so a rule does not depend on what was drawn before it.
    m_painter.setPen(QPen());
    m_painter.drawLine(m_x, y, m_right, y);
}

void DirectivePrint::label(int x, int y, const QString &text)
{
    m_painter.setFont(m_bold);
    m_painter.drawText(x, y, text);
}

void DirectivePrint::value(int x, int y, const QString &text)
{
    m_painter.setFont(m_regular);
    m_painter.drawText(x, y, text);
}

void DirectivePrint::box(int x, int y, bool ticked)
{
    // A QRect made from two points includes both, so this is 12 x 12, the size of the images. The
    // pixmaps must have been loaded before the first call.
    m_painter.drawPixmap(QRect(QPoint(x, y), QPoint(x + 11, y + 11)), ticked ? m_tickedBox : m_emptyBox);
}

// Gives the height the text needs when wrapped to the width. The result may be larger than the
// height passed in, and the callers rely on that to let their areas grow.
int DirectivePrint::measure(const QFont &font, int width, int height, const QString &text) const
{
    const QFontMetrics metrics(font, m_printer);
    return metrics.boundingRect(QRect(0, 0, width, height), TextFlags, text).height();
}

void DirectivePrint::printData(QPrinter *printer, const QVariant &data)
{
    const Data::Directive directive = data.value<Data::Directive>();
    // A5 is left as it is here; it is handled by turning the painter once the page is open.
    if (printer->pageLayout().pageSize().id() == QPageSize::A4)
        printer->setPageOrientation(QPageLayout::Portrait);
    if (!m_painter.begin(printer))
        return;
    initPage(printer);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_page = printer->pageRect(QPrinter::DevicePixel).toRect();
    m_x = m_page.left() + 10;
    m_a5 = printer->pageLayout().pageSize().id() == QPageSize::A5;
    // Has to come before a sheet loads its box images from the resource paths.
    initPrintResources();
    if (m_a5) {
        // A point (x, y) now lands at (y, m_pageHeight - x) on the paper. Lines run along the long
        // side, so the right edge is computed from the page height with a margin of 10.
        m_painter.translate(0, m_pageHeight);
        m_painter.rotate(-90);
        m_right = m_pageHeight - m_x - 10;
    }
    m_regular = m_painter.font();
    m_regular.setFamily(QStringLiteral("Arial"));
    // The sheet's columns are measured for the 8-point face of the workstations it was drawn on;
    // a larger default font would run the labels into their values.
    m_regular.setPointSize(8);
    // The bold and title fonts are copies of the regular one, so the family and size must be set
    // before this. The title comes out at 8 + 3 = 11 points.
    m_bold = m_regular;
    m_bold.setWeight(75);
    m_title = m_bold;
    m_title.setPointSize(m_bold.pointSize() + 3);

    switch (directive.type()) {
    case 1:
        diagnosticsSheet(directive);
        break;
    case 3:
        sleepSheet(directive);
        break;
    // Type 4 also comes here and is told apart inside generalSheet; unknown types get the plain
    // referral.
    default:
        generalSheet(directive);
        break;
    }
    m_painter.end();
}

void DirectivePrint::header(const Data::Directive &directive)
{
    const int y0 = m_page.top() + 50;
    const QPixmap logo = scaledLogo(PrintInterface::utf8Text(Model::issuerClinic().logo()), m_scale);
    if (!logo.isNull())
        m_painter.drawPixmap(m_x, y0 - 10, logo);
    // Without a logo the width is 0 and both columns move left to the margin. At scale 1 a logo
    // 140 wide puts the labels at m_x + 150 and the values at m_x + 265.
    const int w = logo.isNull() ? 0 : logo.width();
    const int labelX = m_x + w + 10;
    const int valueX = int(m_x + w + 125 * m_scale);
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("Tervishoiuasutus"), directive.companyName()},
        {QStringLiteral("Tegevusloa nr"), utf8Text(directive.companyLicNo())},
        {QStringLiteral("Aadress"), directive.companyAddress()},
        {QStringLiteral("E-post"), utf8Text(directive.companyEmail())},
        {QStringLiteral("Suunava arsti nimi"), directive.doctorName()},
        {QStringLiteral("Kood"), utf8Text(directive.doctorCode())}};
    for (int i = 0; i < rows.size(); ++i) {
        label(labelX, y0 + 20 * i, rows.at(i).first);
        value(valueX, y0 + 20 * i, rows.at(i).second);
    }
    // Shares the line of the doctor's code: that is the sixth row, at y0 + 20 * 5. Callers count
    // on y0 + 100 being the lowest text line of the header.
    label(int(m_x + w + 180 * m_scale), y0 + 100, QStringLiteral("Telefoni nr"));
    value(int(m_x + w + 245 * m_scale), y0 + 100, utf8Text(directive.doctorPhone()));
}

// Draws three rows with baselines at y, y + 20 and y + 40. A sheet that continues below has to add
// those 40 itself, since nothing is returned.
void DirectivePrint::patientBlock(const Data::Directive &directive, int y)
{
    label(m_x, y, QStringLiteral("Patsiendi nimi"));
    label(s(230) + m_x, y, QStringLiteral("Vanus"));
    label(int(m_x + 300 * m_scale), y, QStringLiteral("Isikukood"));
    value(int(m_x + 90 * m_scale), y, directive.clientName());
    value(int(m_x + 270 * m_scale), y, QString::number(directive.clientAge()));
    value(int(m_x + 360 * m_scale), y, utf8Text(directive.clientSSID()));
    label(m_x, y + 20, QStringLiteral("Elukoht"));
    value(int(m_x + 90 * m_scale), y + 20, directive.clientAddress());
    label(m_x, y + 40, QStringLiteral("Tervisekassa"));
    value(int(m_x + 90 * m_scale), y + 40,
          QStringLiteral("%1 %2").arg(utf8Text(directive.clientHKCode()), directive.clientHKName()));
}

void DirectivePrint::footer(const Data::Directive &directive, int y)
{
    label(m_x, y, QStringLiteral("Kuupäev"));
    label(int(m_x + 200 * m_scale), y, QStringLiteral("Allkiri"));
    value(int(m_x + 60 * m_scale), y, directive.createdTime().date().toString(QStringLiteral("dd.MM.yyyy")));
}

void DirectivePrint::diagnosticsSheet(const Data::Directive &directive)
{
    const int y0 = m_page.top() + 50;
    header(directive);
    rule(y0 + 115);
    m_painter.setFont(m_title);
    m_painter.drawText(m_x, y0 + 140, QStringLiteral("SAATEKIRI "));
    rule(y0 + 155);
    patientBlock(directive, y0 + 175);
    label(m_x, y0 + 270, QStringLiteral("Diagnostika"));
    value(int(m_x + 90 * m_scale), y0 + 270,
          QStringLiteral("%1 %2").arg(utf8Text(directive.diagnose()), directive.diagnoseDesc()));
    rule(y0 + 285);

    // Loaded before the first item is drawn, because box paints whichever of the two pixmaps is
    // current.
    m_emptyBox = QPixmap(QStringLiteral(":/print/images/box_12x12.png"));
    m_tickedBox = QPixmap(QStringLiteral(":/print/images/checked_12x12.png"));
    const int a = m_x + 25;
    const int b = int(a + 100 * m_scale);
    const int rightLabel = int(a + 100 * m_scale + 25);
    const int lowerLabel = int(m_x + 50 + 100 * m_scale);
    const auto ticked = [&](const char *key) { return isTicked(directive.parameter(QLatin1String(key))); };
    // The y of an item is the top of its box. Text is placed by its baseline, so 12 is added to
    // bring it level with the bottom of the 12-unit box.
    const auto item = [&](int x, int labelX, int y, const char *key, const QString &text) {
        box(x, y, ticked(key));
        label(labelX, y + 12, text);
    };
    const auto free = [&](int x, int y, const char *key) { value(x, y + 12, directive.parameter(QLatin1String(key))); };

    // From here y steps by 15 between lines of one group and by 25 between groups. A new item has
    // to move y itself, as item and free leave it unchanged.
    int y = y0 + 300;
    item(m_x, a, y, "optg", QStringLiteral("OPTG"));
    item(b, rightLabel, y, "ptg_segment", QStringLiteral("PTG segment"));
    free(int(a + 100 * m_scale + 25 + 100), y, "ptg_segment_text");
    y += 15;
    item(b, rightLabel, y, "ptg_bitw", QStringLiteral("PTG bitw"));
    free(int(a + 200 * m_scale + 25), y, "pth_bitw_text");
    y += 15;
    item(b, rightLabel, y, "ptg_tolgend", QStringLiteral("ülesvõtte tõlgendamine"));
    y += 25;
    item(m_x, a, y, "ceph", QStringLiteral("CEPH"));
    item(b, rightLabel, y, "ceph_moodis", QStringLiteral("mõõdistus"));
    free(int(a + 200 * m_scale + 25), y, "ceph_m_text");
    y += 15;
    item(b, rightLabel, y, "ceph_ylesv", QStringLiteral("ülesvõtte tõlgendamine"));
    y += 25;
    item(m_x, a, y, "3d", QStringLiteral("3d"));
    free(int(a + 100 * m_scale), y, "3d_desc");
    // The resolution gets a line of its own, 15 below the label of the row above, and only when
    // the 3d box is ticked. The extra 20 pushes down everything that follows. An unknown
    // resolution prints no text but still takes the space.
    if (ticked("3d")) {
        const QString resolution = directive.parameter(QStringLiteral("3d_reso"));
        QString text;
        if (resolution == QLatin1String("korge"))
            text = QStringLiteral("Kõrge resolutsioon");
        else if (resolution == QLatin1String("standard"))
            text = QStringLiteral("Standardresolutsioon");
        else if (resolution == QLatin1String("madal"))
            text = QStringLiteral("Madal resolutsioon");
        label(a, y + 27, text);
        y += 20;
    }
    y += 25;
    item(m_x, a, y, "checkBox_TMJ", QStringLiteral("TMJ"));
    item(b, rightLabel, y, "checkBox_TMJ_suu_maks", QStringLiteral("Suu maksimaalselt avatud"));
    y += 15;
    item(b, rightLabel, y, "checkBox_TMJ_suu_pool", QStringLiteral("Suu pooleldi avatud"));
    y += 15;
    item(m_x, a, y, "checkBox_TMJ_yles_tolgend", QStringLiteral("ülesvõtte tõlgendamine"));
    y += 25;
    item(m_x, a, y, "pa_ulesvott", QStringLiteral("PA ülesvõte"));
    item(int(m_x + 125 * m_scale), lowerLabel, y, "ap_ulesvott", QStringLiteral("AP ülesvõte"));
    y += 15;
    item(m_x, a, y, "ap_pa_tolgend", QStringLiteral("ülesvõtte tõlgendamine"));
    y += 25;
    item(m_x, a, y, "fotod", QStringLiteral("Fotod"));
    item(b, lowerLabel, y, "f_suusis", QStringLiteral("suusisesed"));
    y += 15;
    item(b, lowerLabel, y, "f_suuval", QStringLiteral("suuvälised"));
    y += 25;
    item(m_x, a, y, "mudelid", QStringLiteral("Mudelid"));
    item(b, lowerLabel, y, "mudelid_ulem", QStringLiteral("ülemised"));
    const Sentence models[] = {{"mudelid_alum", "alumised"},
                               {"mudelid_valjaloikega", "väljalõikega"},
                               {"mudelid_valjaloiketa", "ilma väljalõiketa"},
                               {"mudelid_3shape", "3Shape modelleerimine"}};
    // Each pass steps down before drawing, because the first model row already stands at the
    // current y.
    for (const Sentence &model : models) {
        y += 15;
        item(b, lowerLabel, y, model.key, QString::fromUtf8(model.text));
    }

    label(m_x, y + 50, QStringLiteral("MÄRKUSED"));
    const QString remarks = directive.parameter(QStringLiteral("markused"));
    QRect area(m_x, y + 60, s(630), s(290));
    // The area is never lower than 290 scaled units, so short remarks leave the footer in its
    // usual place, and only longer ones push it down.
    area.setHeight(qMax(area.height(), measure(m_bold, area.width(), area.height(), remarks)));
    m_painter.setFont(m_regular);
    m_painter.drawText(area, TextFlags, remarks);
    footer(directive, area.top() + area.height() + 45);
}

void DirectivePrint::generalSheet(const Data::Directive &directive)
{
    const int y0 = m_page.top() + 50;
    header(directive);
    const int y1 = int(y0 + 100 + 15 * m_scale);
    rule(y1);
    // The digital form takes most of its upper rows from the JSON parameters and prints those that
    // have a text; the plain form always prints its four fixed rows.
    const bool digital = directive.type() == 4;
    const QJsonValue json(directive.jsonParams());
    const auto path = [&](const char *text) { return JsonQuery::text(QLatin1String(text), json); };
    QString title = QStringLiteral("SAATEKIRI (uuringule, konsultatsioonile, statsionaarsele ravile)");
    if (digital && !path("digiTypeExtName").isEmpty())
        title = path("digiTypeExtName");
    m_painter.setFont(m_title);
    m_painter.drawText(m_x, y1 + 25, title);
    rule(y1 + 40);
    int y = y1 + 40;

    if (digital) {
        // Steps down first and then draws, so y is the baseline of the last row printed whenever
        // this returns. The code after both branches depends on that.
        const auto row = [&](const QString &name, const QString &text) {
            y += 20;
            label(m_x, y, name);
            value(int(m_x + 140 * m_scale), y, text);
        };
        if (!path("service.specialityCode").isEmpty()) {
            row(QStringLiteral("Eriala"),
                QStringLiteral("%1 %2").arg(path("service.specialityCode"), path("service.specialityName")));
            // The service name is looked at only when a speciality code is present; without the
            // code neither row appears.
            if (!path("service.name").isEmpty())
                row(QStringLiteral("Teenus"), path("service.name"));
        }
        if (!path("doctor.specialityName").isEmpty())
            row(QStringLiteral("Eriala"), path("doctor.specialityName"));
        if (!path("doctor.firstName").isEmpty())
            row(QStringLiteral("Arst"), QStringLiteral("%1 %2 %3")
                                            .arg(path("doctor.license"), path("doctor.firstName"), path("doctor.lastName")));
        if (!path("company.name").isEmpty()) {
            // Empty parts are left out so that no stray commas appear: a line and a city without a
            // county give "name: line, city".
            QStringList place;
            for (const char *part : {"location.line", "location.city", "location.county"})
                if (!path(part).isEmpty())
                    place << path(part);
            row(QStringLiteral("Firma/asukoht"),
                QStringLiteral("%1: %2").arg(path("company.name"), place.join(QStringLiteral(", "))));
        }
        if (!path("service.hkname").isEmpty())
            row(QStringLiteral("Teenus"), path("service.hkname"));
        row(QStringLiteral("Suunamise eesmärk"), directive.directStudy());
    } else {
        const QList<QPair<QString, QString>> rows{
            {QStringLiteral("Suunatud asutuse nimetus, aadress"), directive.directCompany()},
            {QStringLiteral("Uuring ( kiiruuring / kiirvastus )"), directive.directStudy()},
            {QStringLiteral("Konsultatsiooni arsti nimi, eriala"), directive.directConsultation()},
            {QStringLiteral("Statsionaarne ravi kuupäev, osakond"), directive.directTreatment()}};
        for (int i = 0; i < rows.size(); ++i) {
            label(m_x, y + 20 * (i + 1), rows.at(i).first);
            value(int(m_x + 210 * m_scale), y + 20 * (i + 1), rows.at(i).second);
        }
        // Four rows of 20 bring y to the last baseline, the same state the digital branch leaves
        // behind.
        y += 80;
    }

    rule(y + 15);
    patientBlock(directive, y + 35);
    // The patient block starts at y + 35 and its third row is 40 lower, so y is again the last
    // baseline drawn.
    y += 75;
    const Data::StringMap parameters = directive.parameters();
    const Sentence contacts[] = {{"clientPhone", "Telefoni nr"}, {"clientEmail", "E-post"}};
    for (const Sentence &contact : contacts) {
        // The test is for the key and not for its text: a contact stored empty still gets its
        // label and its 20 units.
        if (!parameters.contains(QLatin1String(contact.key)))
            continue;
        y += 20;
        label(m_x, y, QString::fromUtf8(contact.text));
        value(int(m_x + 90 * m_scale), y, parameters.value(QLatin1String(contact.key)));
    }
    rule(y + 15);
    const int yd = y + 35;
    label(m_x, yd, QStringLiteral("Diagnoos"));
    // Decides where the rule goes, at c + 15. One diagnosis or none leaves it at yd + 15. With
    // three, the last one stands at yd + 30, c becomes yd + 25 and the rule falls at yd + 40, 10
    // below the last line.
    int c = yd;
    if (digital) {
        const QJsonArray diagnoses = directive.jsonParams().value(QStringLiteral("diagnoses")).toArray();
        for (int i = 0; i < diagnoses.size(); ++i) {
            const QJsonValue element = diagnoses.at(i);
            value(int(m_x + 90 * m_scale), yd + 15 * i,
                  QStringLiteral("%1 %2").arg(JsonQuery::text(QStringLiteral("rhk10.code"), element),
                                              JsonQuery::text(QStringLiteral("rhk10.name"), element)));
        }
        // The rule closes the block below its last diagnosis.
        if (diagnoses.size() >= 2)
            c = yd + 15 * (diagnoses.size() - 1) - 5;
    } else {
        value(int(m_x + 90 * m_scale), yd,
              QStringLiteral("%1 %2").arg(utf8Text(directive.diagnose()), directive.diagnoseDesc()));
    }
    rule(c + 15);
    label(m_x, c + 35, QStringLiteral("Anamnees, staatus"));
    const int width = m_x + m_right - 1 - m_x;
    const int t = c + 40;
    // Measured first, since the rule and all that follows it hang on the height of this text.
    const int h = measure(m_regular, width, s(50), directive.anamnesis());
    m_painter.setFont(m_regular);
    m_painter.drawText(QRect(m_x, t, width, h), TextFlags, directive.anamnesis());
    const int anamnesisRule = t + h + 5;
    rule(anamnesisRule);

    int u = anamnesisRule + 20;
    const int h2 = measure(m_regular, width, s(50), directive.eval());
    // The 29 keeps room for the closing rule and the footer, so that they stay on the same page as
    // the text. With a limit of 1000 and a text 100 high, a start at 871 still fits and 872 moves
    // to a new page.
    if (u > pageLimit() - h2 - 29) {
        m_printer->newPage();
        u = m_page.top() + 50;
    }
    label(m_x, u, QStringLiteral("Analüüsid, uuringud"));
    m_painter.setFont(m_regular);
    m_painter.drawText(QRect(m_x, u + 5, width, h2), TextFlags, directive.eval());
    const int evalRule = u + 5 + h2 + 5;
    rule(evalRule);
    footer(directive, evalRule + 20);
}

void DirectivePrint::sleepSheet(const Data::Directive &directive)
{
    const int top = m_page.top();
    const auto parameter = [&](const char *key) { return directive.parameter(QLatin1String(key)); };
    const QPixmap logo = scaledLogo(Socket::value("Directive/sleepCentreLogo", Data::FirmLevel, QString()).toString(), m_scale);
    // Centred on 320 scaled units from the margin: at scale 1 a logo 140 wide starts at m_x + 250
    // and ends at m_x + 390. The text below starts at a fixed height, with or without a logo.
    if (!logo.isNull())
        m_painter.drawPixmap(int(320 * m_scale - logo.width() / 2 + m_x), top + 40, logo);

    int y = top + 190;
    value(m_x, y, QStringLiteral("Patsiendi nimi: "));
    value(int(m_x + 230 * m_scale), y, QStringLiteral("Vanus: "));
    value(int(m_x + 300 * m_scale), y, QStringLiteral("Isikukood:"));
    value(int(m_x + 90 * m_scale), y, directive.clientName());
    value(int(m_x + 270 * m_scale), y, QString::number(directive.clientAge()));
    value(int(m_x + 360 * m_scale), y, utf8Text(directive.clientSSID()));

    y += 40;
    // Built as a list and joined, so that a missing centre name does not leave a double space.
    QStringList heading{QStringLiteral("Polüsomnograafilise uuringu vastus")};
    const QString centre = Socket::value("Directive/sleepCentreName", Data::FirmLevel, QString()).toString();
    if (!centre.isEmpty())
        heading << centre;
    heading << QStringLiteral("Keskuses teostatud %1 uuringule.").arg(parameter("dateEdit_uuringu_kuupaev"));
    value(m_x, y, heading.join(QLatin1Char(' ')));
    y += 15;
    value(m_x, y, QStringLiteral("Uneuuringu skoorimine: %1.").arg(parameter("lineEdit_tehniku_nimi_3")));
    y += 15;
    value(m_x, y, QStringLiteral("Kokkuvõte ja ravisoovitused: dr. %1.").arg(parameter("lineEdit_arsti_nimi_4")));
    y += 15;
    value(m_x, y, QStringLiteral("Uuringu läbivaatamise aeg: %1").arg(parameter("dateEdit_l2biv_kuupaev")));
    y += 15;

    // A text box: at least 100 high, growing with its text; the next line follows the text.
    const auto textBox = [&](int boxTop, const QString &text, bool pageTest) {
        QRect area(m_x, boxTop, s(630), s(100));
        const int h = measure(m_regular, area.width(), area.height(), text);
        area.setHeight(qMax(area.height(), h));
        // The test uses the full box, not just its text. At scale 1 with a limit of 1040, a short
        // text at 900 has its box end at 1000, which is past 991, so it moves to the next page.
        // The returned value then belongs to the new page, and callers must go on from it.
        if (pageTest && area.top() + area.height() > pageLimit() - 49) {
            m_printer->newPage();
            area.moveTop(m_page.top() + 50);
        }
        m_painter.setFont(m_regular);
        m_painter.drawText(area, TextFlags, text);
        return area.top() + h;
    };
    QStringList used;
    // Any number above 0 counts here, which is wider than isTicked with its exact 2.
    for (const Sentence &sensor : sensors)
        if (parameter(sensor.key).toInt() > 0)
            used << QString::fromUtf8(sensor.text);
    y = textBox(y, QStringLiteral("Polüsomnograafiliseks uuringuks kasutatud andurid: %1").arg(used.join(QStringLiteral(", "))),
                false) +
        15;
    y = textBox(y,
                QStringLiteral("Ülevaade patsiendi unealastest kaebustest ja tervislikust seisundist: %1")
                    .arg(parameter("textEdit_ylev_unealastest_kaebustest")),
                false) +
        25;
    // Split by hand into two calls, because text drawn at a point does not wrap.
    value(m_x, y, QStringLiteral("Kokkuvõte uneuuringust: Uneuuring planeeritud uneaegsete hingamishäirete "));
    value(m_x, y + 15, QStringLiteral("raskusastme, liigutushäirete täpsustamiseks ning ravi määramiseks."));
    y += 35;
    value(m_x, y, QStringLiteral("Ülduneaeg (h): %1").arg(parameter("lineEdit_ylduneaeg_h_8")));

    // Moves y to the next line and, when that line would enter the bottom margin of 49, starts a
    // new page and continues 50 below its top. It changes the y of the sheet, so the lines after
    // it follow on the right page.
    const auto measurement = [&](const QString &text) {
        y += 15;
        if (y > pageLimit() - 49) {
            m_printer->newPage();
            y = m_page.top() + 50;
        }
        value(m_x, y, text);
    };
    // Every row is printed, also when its parameter has no text. Only "%1" is replaced; the
    // percent signs in labels such as "(%)" stay.
    for (const Sentence &row : measurements)
        measurement(QString::fromUtf8(row.text).replace(QStringLiteral("%1"), parameter(row.key)));
    // Both values go in with one call, so a "%2" inside the evening value is not taken for the
    // place of the morning one.
    measurement(QStringLiteral("Mõõdetud vererõhk (mmHg) õhtul: %1 ; hommikul: %2")
                    .arg(parameter("lineEdit_verer_hk_mmhg_htul_37"), parameter("lineEdit_verer_hk_mmhg_hommikul_38")));
    y += 15;
    // These boxes come after a list of varying page position, so each tests for the page end. Each
    // starts 15 below the text of the one before, not below its box.
    y = textBox(y, QStringLiteral("Järeldus: %1").arg(parameter("textEdit_j2reldus")), true) + 15;
    y = textBox(y, QStringLiteral("Raviplaan: %1").arg(parameter("textEdit_raviplaan")), true) + 15;
    textBox(y, parameter("textEdit_signatuur"), true);
}
