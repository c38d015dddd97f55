/*
 * Draws a list of bills with one painter, each bill starting on a new page. printData opens the
 * painter and hands the bills in turn to printBill, which works down the sheet from header to
 * signatures. Both share the running height m_y: text lands at the current height and skipLines or
 * a direct addition moves it on, so the order of the calls is the layout. Within a bill only
 * keepRoom breaks the page, asked before each service row and before the closing block. Column
 * positions are unscaled numbers that x() multiplies by m_scale.
 */
#include "client/src/print/hkbillprintout.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/records/billfigures.h"

#include <QPrinter>

#include <algorithm>

namespace {

// At most six significant digits, trailing zeros dropped: 12.50 prints as "12.5" and 40 as "40".
// The row totals go through Money::amountText instead.
QString amountText(double value)
{
    return QString::number(value, 'g', 6);
}

const QString FundDateFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

// Blanks around the coefficient are trimmed, and the decimal sign must be a point whatever the
// locale. Two units at 10.5 with "1.2" give 2 x 10.5 x 1.2 = 25.2; an empty coefficient, or "1,2",
// fails the conversion and gives 0.
double HKBILLPRINTOUT::rowTotal(double amount, double price, const QByteArray &coefficient)
{
    bool ok = false;
    const double factor = coefficient.trimmed().toDouble(&ok);
    return ok ? amount * price * factor : 0.0;
}

void HKBILLPRINTOUT::printData(QPrinter *printer, const QVariant &data)
{
    const Data::BillList bills = data.value<Data::BillList>();
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    if (!m_painter.begin(printer))
        return;
    initPage(printer);
    m_top = pageRect().top() + 50;
    for (int i = 0; i < bills.size(); ++i) {
        m_y = m_top;
        // The painter begins on a first page of its own, so only the second bill onward asks for
        // another; a break before the first would leave a blank sheet.
        if (i > 0)
            printer->newPage();
        printBill(bills.at(i));
    }
    m_painter.end();
}

// Measures from the current height, so it must be called before the lines are drawn. Lines ending
// exactly 40 above the page height still fit. The column header is repeated only for a caller
// still inside the service rows.
void HKBILLPRINTOUT::keepRoom(int lines, bool header)
{
    if (m_y + lineOffset(lines) <= m_pageHeight - 40)
        return;
    m_printer->newPage();
    m_y = m_top;
    if (header)
        rowsHeader();
}

// The positions are the ones the row loop in printBill uses, so a column has to be moved in both
// places. The normal font is set back at the end because the caller goes straight on with a row,
// also after a break in mid-table.
void HKBILLPRINTOUT::rowsHeader()
{
    m_painter.setFont(m_boldFont);
    drawRule(false);
    m_y = int(m_y + 10 * m_scale);
    drawText(tr("Kuupäev"), x(0));
    drawText(tr("Hambavalem"), x(70));
    drawText(tr("Teenuse nimetus"), x(160));
    drawText(tr("Teenuse kood"), x(400));
    drawText(tr("Hulk"), x(490));
    drawText(tr("koef."), x(520));
    drawText(tr("Hind"), x(560));
    drawText(tr("Kokku"), x(600));
    m_y = int(m_y + 4 * m_scale);
    drawRule(false);
    m_y = int(m_y + 12 * m_scale);
    m_painter.setFont(m_font);
}

void HKBILLPRINTOUT::printBill(const Data::Bill &bill)
{
    // Header.
    m_painter.setFont(m_titleFont);
    drawText(tr("RAVITEENUSTE ARVE"), x(0));
    drawText(bill.billPrefix() + bill.serialNo(), x(420));
    drawText(Data::billPrefixedNumber(bill), x(540));
    m_painter.setFont(m_font);
    drawText(tr("Seeria"), x(380));
    drawText(tr("nr."), x(520));
    skipLines(1);
    m_y = int(m_y + 10 * m_scale);
    m_painter.setFont(m_titleFont);
    drawText("A", x(-20));
    m_painter.setFont(m_font);
    drawText(tr("Esitatakse Tervisekassale"), x(0));
    drawText(tr("Tervisekassa kood"), x(400));
    drawText(Socket::value("Bills/HKPack", Data::FirmLevel, QByteArray()).toByteArray(), x(530));
    skipLines(1);
    drawText(tr("Raviteenuse tüüp "), x(0));
    drawText(bill.appType(), x(200));
    drawText(tr("Vältimatu"), x(260));
    drawText(bill.urgent() ? tr("JAH") : tr("EI"), x(340));
    drawText(tr("Suunanud arst"), x(400));
    drawText(bill.referredByDoctorCode(), x(530));
    skipLines(1);
    drawText(tr("Väljastatud töövõimetusleht "), x(0));
    drawText(bill.noWorkSheet() ? "JAH" : "EI", x(200));
    drawText(tr("Eriala/kood"), x(400));
    drawText(bill.referredByType(), x(530));
    skipLines(1);
    drawRule(true);

    // Patient.
    const Data::Patient patient = bill.patient();
    drawText(tr("Ees- ja perekonnanimi"), x(0));
    drawText(tr("Isikukood"), x(480));
    m_painter.setFont(m_boldFont);
    drawText(patient.firstName() + QLatin1Char(' ') + patient.lastName(), x(150));
    drawText(patient.patientCode(), x(540));
    m_painter.setFont(m_font);
    skipLines(1);
    drawText(tr("Sünniaeg"), x(0));
    drawText(patient.birthDate().toString(FundDateFormat), x(150));
    drawText(tr("Sugu"), x(230));
    // A patient whose sex is not known gets neither letter.
    if (patient.gender() == 1)
        drawText("N", x(270));
    else if (patient.gender() != 0)
        drawText("M", x(270));
    drawText(tr("Aadress"), x(310));
    drawText(patient.address(), x(370));
    skipLines(1);
    drawText(tr("Omavalitusüksuse kood"), x(0));
    drawText(patient.ehakCode(), x(150));
    drawText(tr("Riigi kood"), x(310));
    drawText(bill.patientCountryCode(), x(370));
    skipLines(1);
    drawRule(true);

    // Diagnoses, by kind; within a kind the first code.
    const QHash<quint8, Data::DiagnoseHash> diagnoses = bill.diagnoses();
    // A QHash gives its keys in no fixed order; sorting kinds and codes makes the same bill print
    // the same way each time.
    QList<quint8> kinds = diagnoses.keys();
    std::sort(kinds.begin(), kinds.end());
    const auto firstCode = [](const Data::DiagnoseHash &hash) {
        QList<QByteArray> codes = hash.keys();
        std::sort(codes.begin(), codes.end());
        return codes.isEmpty() ? QByteArray() : codes.first();
    };
    int lines = 0;
    for (quint8 kind : qAsConst(kinds)) {
        const Data::DiagnoseHash hash = diagnoses.value(kind);
        const QByteArray code = firstCode(hash);
        if (hash.isEmpty() || code.isEmpty())
            continue;
        drawText(tr("Diagnoos"), x(0));
        drawText(code, x(100));
        drawText(hash.value(code), x(180));
        skipLines(1);
        ++lines;
    }
    drawText(tr("Välispõhjus"), x(0));
    if (diagnoses.contains(0))
        drawText(firstCode(diagnoses.value(0)), x(100));
    // Climbs back to the first diagnosis line, so that the right-hand column stands beside the
    // diagnoses. The increment then counts the Välispõhjus line as well.
    skipLines(-lines);
    ++lines;
    drawText(tr("Põhieriala"), x(400));
    drawText(bill.appProfile(), x(560));
    skipLines(1);
    drawText(tr("Arve alustatud"), x(400));
    drawText(bill.billStarted().toString(FundDateFormat), x(560));
    skipLines(1);
    drawText(tr("Arve lõpetatud"), x(400));
    drawText(bill.billClosed().toString(FundDateFormat), x(560));
    skipLines(1);
    // The right-hand column has moved down three lines; a longer left side needs the rest. With
    // four diagnoses lines is 5: up 4, down 3 and down 2 more ends just below the Välispõhjus
    // line.
    if (lines >= 4)
        skipLines(lines - 3);

    // Service rows; a long bill goes on under the column header of the next page.
    rowsHeader();
    const Data::BillRowList rows = bill.rows();
    for (const Data::BillRow &row : rows) {
        keepRoom(1, true);
        drawText(row.visitDate().toString(FundDateFormat), x(0));
        drawText(row.toothFormula(), x(70));
        // Cut so that a long description does not run into the code column at 400.
        drawText(row.serviceDesc().left(38), x(160));
        drawText(row.serviceCode(), x(400));
        drawText(amountText(row.amount()), x(490));
        drawText(row.multiplier2(), x(520));
        drawText(amountText(row.price()), x(560));
        drawText(Money::amountText(rowTotal(row.amount(), row.price(), row.multiplier2())), x(600));
        skipLines(1);
    }
    drawRule(false);
    skipLines(1);

    // Totals, issuer and signatures stay together.
    keepRoom(11, false);
    // The closing block moves down nine lines when the technician is printed, eight when not, and
    // draws its last text on the line it ends on. The 11 lines asked for cover that; a line added
    // below has to be counted there too.
    m_painter.setFont(m_titleFont);
    drawText(tr("Arve summa:"), x(460));
    drawText(amountText(bill.billSum()), x(580));
    skipLines(1);
    m_painter.setFont(m_font);
    drawText(tr("Patsiendi makstud summa:"), x(400));
    drawText(amountText(bill.billPatientPaid()), x(580));
    skipLines(2);

    const Data::User doctor = bill.doctor();
    const Data::Clinic clinic = bill.clinic();
    drawText(tr("Äriregistri number:"), x(0));
    drawText(bill.companyRegNo(), x(120));
    drawText(tr("Arve esitanud arst:"), x(360));
    drawText(doctor.displayName(false), x(500));
    skipLines(1);
    drawText(tr("Firma nimetus"), x(0));
    drawText(clinic.name(), x(120));
    drawText(tr("Arsti kood ja eriala: "), x(360));
    drawText(utf8Text(doctor.license()) + QLatin1Char('/') + doctor.params().value(QStringLiteral("speciality")).toString(),
             x(500));
    skipLines(1);
    drawText(tr("Aadress"), x(0));
    drawText(clinic.address(), x(120));
    drawText(tr("Telefon:"), x(360));
    drawText(doctor.phone(), x(500));
    skipLines(1);
    drawText(tr("E-mail:"), x(360));
    drawText(doctor.email(), x(500));
    skipLines(1);
    // Needs both the firm's setting and an "atId" on the bill. An assistant with id 0 counts as
    // not found, and then no line of height is used, so the signature moves up.
    if (Socket::value("Bills/printTechnician", Data::FirmLevel, false).toBool() &&
        bill.parameters().contains(QStringLiteral("atId"))) {
        const Data::Assistant technician = Model::assistant(quint16(bill.parameter(QStringLiteral("atId")).toUInt()), false);
        if (technician.id() != 0) {
            drawText("Tehnik:", x(360));
            drawText(QStringLiteral("%1 %2").arg(technician.firstName(), technician.lastName()), x(500));
            skipLines(1);
        }
    }
    drawText(tr("Allkiri:"), x(100));
    skipLines(1);
    drawText(tr("Pitsat:"), x(400));
}
