/*
 * Lays out one bill on the printer in one of five layouts, which printData picks by country, firm,
 * settings and output format. The Finnish and the confirmed firm's layouts draw straight with
 * m_painter; the small bill, the receipt and the standard bill put items into m_scene and render
 * it sheet by sheet. m_y is the shared cursor down the page, and each layout ends the painter
 * itself. Sums come from figures() in cents. In the standard bill the header and the rows leave
 * the column end, figures and visit dates that later steps read.
 */
#include "client/src/print/billprintout.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/money.h"
#include "client/src/print/printtranslation.h"
#include "client/src/settings/settings.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QPageSize>
#include <QTextDocument>
#include <QLocale>
#include <QSet>
#include <QPrinter>

#include <cmath>

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// A firm-level switch from the settings; a key that is not set counts as off.
bool flag(const char *key)
{
    return Socket::value(key, Data::FirmLevel, false).toBool();
}

// Sums kept in doubles seldom cancel out exactly: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which
// counts as zero here, while a single cent (0.01) does not.
bool isZero(double value)
{
    return std::fabs(value) <= 1e-12;
}

QString amount(double value)
{
    return Money::amountText(value);
}

// Takes euros as a double, while the overload of the same name takes cents as qint64: 12.5 here
// and 1250 there stand for the same sum. A plain int converts equally well to both and does not
// compile, so a literal zero has to be written 0.0.
QString euros(double value)
{
    return QStringLiteral("%1 EUR").arg(amount(value));
}

// The firm's decimals of amounts, as the bill's one rule takes them: money has cents.
int serviceComma()
{
    // A setting outside the range is pulled into it: 5 becomes 2 and -1 becomes 0. Text that is no
    // number reads as 0, which prints whole euros.
    return qBound(0, Socket::value("Bills/serviceComma", Data::FirmLevel, 2).toInt(), 2);
}

// Rounds by the money rule first and then formats with the same number of decimals, so the
// formatting has nothing left to round. With one decimal set, 12.36 prints as 12.4.
QString price(double value)
{
    const int decimals = serviceComma();
    return QString::number(Money::round(value, decimals), 'f', decimals);
}

// A figure of the bill's one rule in a price or row column: the firm's decimals.
QString cellAmount(qint64 cents)
{
    // The divisor must stay a floating-point number: 1250 cents give 12.5 euros, while an integer
    // 100 would cut them to 12.
    return price(cents / 100.0);
}

// A figure of the bill's one rule in a totals line: two decimals and the currency.
QString euros(qint64 cents)
{
    return QStringLiteral("%1 EUR").arg(Money::text(cents));
}

// A bill without the "cur" parameter counts as a euro bill, as does one in another currency.
bool isEek(const Data::Bill &bill)
{
    return bill.parameter(QStringLiteral("cur")) == QLatin1String("EEK");
}

// Looks the patient up in the cached list. Without a model, a list or an id it returns a default
// record, so callers test id() against 0 before they use the result.
Data::Patient listedPatient(uint id)
{
    Model *model = Model::instance();
    if (!model || !model->patientListModel() || id == 0)
        return Data::Patient();
    return model->patientListModel()->patient(id);
}

// The same lookup for a company that pays the bill. Callers pass the "comp" parameter as it is:
// when it is missing it reads as 0 and the default record comes back, which they take as "no
// company pays".
Data::Company company(uint id)
{
    Model *model = Model::instance();
    if (!model || !model->companyModel() || id == 0)
        return Data::Company();
    return model->companyModel()->company(id);
}

// An address as typed, without the commas of missing parts before it.
QString cleanAddress(QString address)
{
    address = address.trimmed();
    // Each turn drops one leading comma and the spaces after it: ", , Tartu" becomes ", Tartu" and
    // then "Tartu". Commas further in stay, and an address of nothing but commas ends up empty.
    while (address.startsWith(QLatin1Char(',')))
        address = address.mid(1).trimmed();
    return address;
}

// The title a bill's doctor is printed under: the licence's kind, else the firm's own title or
// "Raviarst:".
QString doctorTitle(const QByteArray &licence)
{
    if (licence == "D00000")
        return BILLPRINTOUT::tr("Suuhügienist:");
    if (licence == "DNNNNN")
        return BILLPRINTOUT::tr("Õde:");
    if (licence == "DAAAAA")
        return BILLPRINTOUT::tr("Abiarst:");
    // The colon is added here, so the setting holds the title without one: "Arst" prints as
    // "Arst:". The setting does not touch the three licence codes above, which have returned by
    // now.
    const QString title = Socket::value("Bills/servProvTitle", Data::FirmLevel, QString()).toString();
    return title.isEmpty() ? BILLPRINTOUT::tr("Raviarst:") : QStringLiteral("%1:").arg(title);
}

// The line naming the doctor who answers for a resident doctor; empty when there is none.
QString responsibleDoctorLine(const Data::User &doctor)
{
    // The link to the responsible doctor is read from the cached doctor list, not from the copy
    // the bill carries. A link that leads to no listed doctor gives an empty line, like no link at
    // all.
    const Data::User listed = Model::doctor(quint16(doctor.id()), false);
    if (listed.residentDoctor() == 0)
        return QString();
    const Data::User responsible = Model::doctor(quint16(listed.residentDoctor()), false);
    if (responsible.id() == 0)
        return QString();
    return BILLPRINTOUT::tr("Vastutav arst: %1 (%2)")
        .arg(responsible.displayName(false), PrintInterface::utf8Text(responsible.license()));
}

// The line naming the bill's dental technician, when the firm prints it; empty otherwise.
QString technicianLine(const Data::Bill &bill)
{
    // Two conditions must hold before the lookup: the firm's setting and an "atId" on the bill. An
    // id that no assistant answers to also gives an empty line, so callers only have to test for
    // empty text.
    if (!flag("Bills/printTechnician") || !bill.parameters().contains(QStringLiteral("atId")))
        return QString();
    const quint16 id = quint16(bill.parameter(QStringLiteral("atId")).toUInt());
    const Data::Assistant technician = Model::assistant(id, false);
    if (technician.id() == 0)
        return QString();
    return BILLPRINTOUT::tr("Tehnik: %1 %2").arg(technician.firstName(), technician.lastName());
}

// The visits' dates in the printout's own format, comma-separated; invalid ones left out.
QString visitDatesText(const QList<QDate> &visits, const QString &format, const QLocale &locale)
{
    // The locale decides the month names in a format such as "dd MMM yyyy". When no date is valid
    // the result is empty, and the callers then leave out the whole "Visiidid" text.
    QStringList dates;
    for (const QDate &visit : visits)
        if (visit.isValid())
            dates << locale.toString(visit, format);
    return dates.join(QStringLiteral(", "));
}

} // namespace

// Holds the bill being printed and the patient's earlier unpaid ones. The constructor sets up
// m_bill and m_earlierBills from these two fields through m_bills, so m_bills must be declared
// before them in the class: members are initialised in the order of declaration, not in the order
// of the initialiser list.
struct BILLPRINTOUT::Bills
{
    Data::Bill bill;
    Data::BillList earlierBills;
};

BILLPRINTOUT::BILLPRINTOUT()
    : m_bills(std::make_unique<Bills>()), m_bill(m_bills->bill), m_earlierBills(m_bills->earlierBills)
{
}

// Defined here because the unique_ptr needs the complete Bills type to delete it, and that type is
// complete only in this source file.
BILLPRINTOUT::~BILLPRINTOUT() = default;

// Works out the bill's money once for a whole layout. The rows' figures keep the order of
// bill.rows(), so a layout reads figures.rows.at(i) beside rows.at(i) with the same index. The
// list amounts add up to `listed`, the sum shown before discounts, and the sums per VAT rate are
// split into a VAT-free share and the VAT of each percentage.
BILLPRINTOUT::Figures BILLPRINTOUT::figures(const Data::Bill &bill)
{
    Figures figures;
    const Data::BillFigureRules rules = Data::billFigureRules(bill, serviceComma());
    const Data::BillRowList rows = bill.rows();
    for (const Data::BillRow &row : rows) {
        figures.rows << Data::billRowFigures(row, rules);
        figures.listed += figures.rows.constLast().list;
    }
    figures.sums = Data::billSums(rows, bill.billDiscount(), rules);
    for (const Data::BillRateFigures &group : qAsConst(figures.sums.rates)) {
        // The rate is a fraction, so 0.22 becomes 22. The bill discount's part (netOff, vatOff) is
        // taken off here, so the shares are what is left after it: a zero-rate group with net 5000
        // and netOff 500 adds 4500 cents to vatFree. Groups that round to the same percentage add
        // up in one entry.
        const int percent = int(Money::round(group.rate * 100, 0));
        if (percent == 0)
            figures.vatFree += group.net - group.netOff;
        else
            figures.vatByRate[percent] += group.vat - group.vatOff;
    }
    return figures;
}

QString BILLPRINTOUT::finnishVatLabel(const Data::BillRowList &rows)
{
    QSet<QString> rates;
    for (const Data::BillRow &row : rows) {
        // The rows keep the rate as a fraction; the label shows it in per cent.
        const QString rate = row.parameters().value(QStringLiteral("vatPercent"));
        // The rates are compared as text. Rounding to four decimals first removes the noise of the
        // multiplication by 100, so that equal rates give equal strings: 0.255 becomes "25.5".
        rates.insert(QString::number(Money::round((rate.isEmpty() ? 0.0 : rate.toDouble()) * 100, 4), 'g', 6));
    }
    if (rates.size() != 1)
        return QStringLiteral("ALV");
    return QStringLiteral("ALV %1%").arg(*rates.cbegin());
}

// Writes a value of the recipient column and moves m_y below it, so callers must not add a line of
// their own. Text that fits on one line goes out as a simple text, longer text as a wrapped block.
// `gap` is extra space after a wrapped block and has no effect on a single line.
void BILLPRINTOUT::addWrapped(const QString &text, bool ceilLines, int gap)
{
    const int width = sx(170);
    const QFontMetrics metrics(m_font, m_printer);
    // The rectangle is far taller than the text can need, so only its width shapes the wrapping
    // and the height that comes back is that of the wrapped text.
    const int height = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
                           .height();
    // For a text 50 high and lines of 20, rounding down gives 2 lines and rounding up gives 3. The
    // result is at least 1, so even an empty value takes its line.
    const int lines = ceilLines ? qMax(1, int(std::ceil(double(height) / m_lineHeight))) : qMax(1, height / m_lineHeight);
    if (lines > 1) {
        addTextBlock(text, sx(497), -4, width, Qt::AlignLeft | Qt::AlignTop);
        nextLine(lines);
        m_y += gap;
    } else {
        addText(text, sx(500), m_font);
        nextLine(1);
    }
}

// Draws the title and date, then two columns from the same height: the issuer at the left and the
// recipient at the right. It ends with m_y below the recipient and m_leftColumnEnd below the
// issuer; the caller goes on from the lower of the two. m_language, m_issuer and m_listedPatient
// must be set before the call.
void BILLPRINTOUT::printHeader()
{
    const quint16 clinicId = quint16(m_bill.clinic().id());
    int indent = 0;
    int logoHeight = 0;
    // A wide logo stands above the issuer and pushes both columns down by its height. The ordinary
    // logo stands beside the issuer, whose column then moves 165 units to the right.
    if (flag("Bills/logoUpper")) {
        const int height = addWideLogo(clinicId);
        logoHeight = height != 0 ? int(height * m_scale) : 0;
    } else if (addLogo(clinicId) != 0) {
        indent = sx(165);
    }

    const QString number = QStringLiteral(" %1").arg(utf8Text(Data::billPrefixedNumber(m_bill)));
    // Being a credit note decides the title before the setting for the short name is looked at.
    // The longest title, the Estonian one, starts further left (315) than its translations (440).
    if (m_bill.isCredit())
        addText(tr("KREEDITARVE NR.") + number, sx(400), m_titleFont, true);
    else if (flag("Bills/justBillName"))
        addText(tr("ARVE NR.") + number, sx(410), m_titleFont, true);
    else
        addText(tr("TASULISE TEENUSE ARVE NR.") + number, m_language == QLatin1String("et") ? sx(315) : sx(440),
                m_titleFont, true);
    nextLine(1);
    // A bill that is not closed yet has no closing date and shows the day it was started.
    const QDate date = m_bill.billClosed().isValid() ? m_bill.billClosed() : m_bill.billStarted();
    addText(tr("Arve kuupäev: %1").arg(date.toString(DateFormat)), sx(410), m_boldFont);
    nextLine(1);
    m_y = int(m_y + 10 * m_scale);
    if (logoHeight != 0) {
        // Takes back the line and the 10 units just added and moves down by the logo's height
        // instead, so the columns begin logoHeight below the date line.
        nextLine(-1);
        m_y = int(m_y - 10 * m_scale) + logoHeight;
    }
    addText(m_bill.clinic().name(), indent, m_titleFont);
    addText(tr("Arve saaja"), sx(410), m_titleFont);
    m_y = int(m_y + 2 * m_scale);
    nextLine(1);
    // Both columns start here: m_y comes back to this height once the issuer is written.
    const int top = m_y;

    // The issuer.
    const int valueX = indent + sx(100);
    addText(m_issuer.address(), indent, m_boldFont);
    nextLine(1);
    addText(QStringLiteral("%1 %2").arg(RegionModel::name(m_issuer.city()), m_issuer.zip()), indent, m_boldFont);
    nextLine(2);
    addText(tr("Registrikood:"), indent, m_boldFont);
    addText(utf8Text(m_bill.companyRegNo()), valueX, m_boldFont);
    nextLine(1);
    if (flag("Bills/allLicences")) {
        addText(tr("Tegevusload:"), indent, m_boldFont);
        // Each clinic with a licence gets its own line, with its name since there can be several.
        // A clinic that has no registration number of its own is taken as part of this company and
        // stays in the list.
        const QList<quint16> ids = ClinicListModel::clinicNames().keys();
        for (quint16 id : ids) {
            const Data::Clinic clinic = ClinicListModel::clinic(id);
            if (clinic.licenceNo().isEmpty())
                continue;
            // Another company's clinic does not belong on this company's bill.
            if (!clinic.regNo().isEmpty() && clinic.regNo() != m_bill.companyRegNo())
                continue;
            addText(QStringLiteral("%1 %2 ").arg(utf8Text(clinic.licenceNo()), clinic.name()), valueX, m_boldFont);
            nextLine(1);
        }
    } else {
        // The licence stored with the bill's clinic prints unless the setting asks for the current
        // one. The clinic list's licence replaces it only when it is not empty, so a clinic
        // missing from the list still prints the stored licence.
        QByteArray licence = m_bill.clinic().licenceNo();
        if (flag("Bills/currentLicence")) {
            const Data::Clinic current = ClinicListModel::clinic(clinicId);
            if (current.id() != 0 && !current.licenceNo().isEmpty())
                licence = current.licenceNo();
        }
        addText(tr("Tegevusluba:"), indent, m_boldFont);
        addText(utf8Text(licence), valueX, m_boldFont);
        nextLine(1);
    }
    if (!flag("Bills/noPhoneFax")) {
        addText(tr("Telefon:"), indent, m_boldFont);
        addText(utf8Text(m_issuer.phone1()), valueX, m_boldFont);
        nextLine(1);
        if (!m_issuer.phone2().isEmpty()) {
            addText(tr("Faks:"), indent, m_boldFont);
            addText(utf8Text(m_issuer.phone2()), valueX, m_boldFont);
            nextLine(1);
        }
    }
    // printStoredBill puts "creditBillNo" in when it could read the credited bill. Without the
    // parameter the line is left out, whatever the setting says.
    if (flag("Bills/printCreditedBillNo") && !m_bill.parameter(QStringLiteral("creditBillNo")).isEmpty()) {
        addText(tr("Krediteeritav:"), indent, m_boldFont);
        addText(m_bill.parameter(QStringLiteral("creditBillNo")), valueX, m_boldFont);
        nextLine(1);
    }
    const Data::ClinicBankAccountList accounts = m_issuer.accounts();
    if (!accounts.isEmpty()) {
        addText(tr("Arvelduskonto:"), indent, m_boldFont);
        for (const Data::ClinicBankAccount &account : accounts) {
            // With a logo the bank's name and the account number take a line each. Otherwise they
            // share one line, with the number first: the placeholders are in the order %2 %1.
            if (m_hasLogo) {
                addText(account.name(), valueX, m_boldFont);
                nextLine(1);
                addText(utf8Text(account.account()), valueX, m_boldFont);
                nextLine(1);
            } else {
                addText(QStringLiteral("%2 %1").arg(account.name(), utf8Text(account.account())), valueX, m_boldFont);
                nextLine(1);
            }
            if (!account.iban().isEmpty() || !account.swift().isEmpty()) {
                addText(QStringLiteral("IBAN %1, SWIFT %2").arg(utf8Text(account.iban()), utf8Text(account.swift())),
                        valueX, m_boldFont);
                nextLine(1);
            }
        }
    }
    // The end of the issuer column is kept before m_y goes back up; without it a long list of
    // accounts or licences would run into the table.
    m_leftColumnEnd = m_y;
    m_y = top;

    // The recipient.
    const Data::Company payor = company(m_bill.parameter(QStringLiteral("comp")).toUInt());
    // Stays a default record with id 0 when the bill names no guardian or the patient list does
    // not know the one it names; both cases then print as a bill without a guardian.
    Data::Patient guardian;
    if (m_bill.parameters().contains(QStringLiteral("guardian")))
        guardian = listedPatient(m_bill.parameter(QStringLiteral("guardian")).toUInt());
    const bool hasGuardian = guardian.id() != 0;
    const Data::Patient patient = m_bill.patient();

    addText(tr("nimi:"), sx(415), m_boldFont);
    QString name = patient.fullName(false);
    if (m_bill.parameters().contains(QStringLiteral("name")))
        name = m_bill.parameter(QStringLiteral("name"));
    else if (hasGuardian)
        name = guardian.fullName(false);
    else if (payor.id() != 0)
        name = payor.name();
    addWrapped(name, false, 0);
    // A paying company can ask, by its own "showPatient" parameter, to have the treated patient's
    // name and personal code printed beside its own data.
    if (payor.parameters().value(QStringLiteral("showPatient")).toInt() != 0) {
        addText(tr("patsient:"), sx(415), m_boldFont);
        addWrapped(patient.fullName(false), false, 0);
        addText(tr("isikukood:"), sx(415), m_boldFont);
        addText(utf8Text(patient.patientCode()), sx(500), m_font);
        nextLine(1);
    }
    // "isikukood" needs a person on both counts: no company pays and the patient's record is not
    // itself a company. Otherwise the label is "reg nr".
    addText(payor.id() == 0 && !m_listedPatient.isComp() ? tr("isikukood:") : tr("reg nr:"), sx(415), m_boldFont);
    QByteArray code = patient.patientCode();
    if (payor.id() != 0)
        code = payor.regNo();
    else if (hasGuardian)
        code = guardian.patientCode();
    addText(utf8Text(code), sx(500), m_font);
    nextLine(1);
    if (!flag("Bills/payorNoAddress")) {
        addText(tr("aadress:"), sx(415), m_boldFont);
        QString address = patient.address();
        if (payor.id() != 0)
            address = payor.address();
        else if (hasGuardian)
            address = guardian.address();
        // The address counts its lines rounded up and adds 4 units when it wraps, so the line
        // below keeps clear of it.
        addWrapped(cleanAddress(address), true, 4);
    }
    if (!flag("Bills/payorNoPhone") && payor.id() == 0) {
        addText(tr("telefon:"), sx(415), m_boldFont);
        // The telephone comes from the cached patient record, or the guardian's, and not from the
        // bill's copy, so fetchServerData must have run. The first number found prints, in the
        // order mobile, home, work.
        const Data::Patient &source = hasGuardian ? guardian : m_listedPatient;
        QByteArray phone = source.cell();
        if (phone.isEmpty())
            phone = source.phoneHome();
        if (phone.isEmpty())
            phone = source.phoneWork();
        addText(utf8Text(phone), sx(500), m_font);
        nextLine(1);
    }
    // When a guardian receives the bill, the patient is still named as the one it is about.
    if (hasGuardian) {
        addText(tr("patsient:"), sx(415), m_boldFont);
        addWrapped(patient.fullName(false), false, 0);
    }
}

// Puts the sheet on paper twice, side by side: the layout fills just the left half of m_scene, and
// that half is rendered once for each copy. Afterwards the scene is empty for the next sheet.
// `newSheet` asks for a fresh page after the two copies and must be false for the last sheet, or
// an empty page would follow.
void BILLPRINTOUT::renderSmallSheet(bool newSheet)
{
    const QRect paper = m_printer->paperRect(QPrinter::DevicePixel).toRect();
    const int half = paper.width() / 2;
    // p is the printer's left margin, kept on both sides of each copy. With a paper 2480 wide and
    // p = 100 the half is 1240: the left copy covers 100 to 1140 and the right one 1240 to 2280.
    const int p = m_printer->pageRect(QPrinter::DevicePixel).toRect().left();
    const QRectF source(0, 0, int(m_scene.sceneRect().width() * 0.5), m_scene.sceneRect().height());
    if (m_painter.isActive()) {
        m_scene.render(&m_painter, QRectF(p, 0, half - 2 * p, source.height()), source, Qt::KeepAspectRatio);
        // The right copy: no cut line, and with its own title where the setting asks.
        if (m_cutLine)
            m_cutLine->hide();
        // The title exists only on a bill's first sheet, so the pointer is null on later ones. The
        // left copy is already painted, so the new text shows on the right copy alone.
        if (m_smallTitle && flag("Bills/printSmallNumber"))
            m_smallTitle->setText(tr("MÜÜGIARVE"));
        m_scene.render(&m_painter, QRectF(half, 0, half - 2 * p, source.height()), source, Qt::KeepAspectRatio);
        if (newSheet)
            m_printer->newPage();
    }
    // clear() deletes the scene's items. The two pointers are reset with it, since they would
    // otherwise point to deleted items when the next sheet is rendered.
    m_scene.clear();
    m_cutLine = nullptr;
    m_smallTitle = nullptr;
}

// Moves the cursor down and starts a new sheet once it passes the limit. Text is placed at m_y
// after the move, so what follows goes either on this sheet above the limit or at the top of the
// next.
void BILLPRINTOUT::smallLine(int lines)
{
    m_y += lines * lineOffset(1);
    if (m_y > m_sheetLimit) {
        renderSmallSheet(true);
        m_y = m_sheetTop;
    }
}

// Keeps the next `lines` lines together by changing the sheet before them when they would pass the
// limit. It draws nothing and does not move the cursor otherwise. A block taller than a whole
// sheet is still split by smallLine.
void BILLPRINTOUT::smallSheetNeeds(int lines)
{
    // A sheet that holds nothing yet goes on as it is.
    if (m_y > m_sheetTop && m_y + lineOffset(lines) > m_sheetLimit) {
        renderSmallSheet(true);
        m_y = m_sheetTop;
    }
}

// Draws the half-page bill and ends the painter. The scene gets the size of the whole paper, but
// the layout keeps to its left half, which renderSmallSheet prints twice. The cursor moves through
// smallLine, so the text can go on to further sheets; blocks that must not be split ask for their
// room first.
void BILLPRINTOUT::printSmallBill(const Data::Bill &bill, double balance, const Data::Clinic &issuer,
                                  const Data::Patient &listedPatient)
{
    const QRect paper = m_printer->paperRect(QPrinter::DevicePixel).toRect();
    m_scene.clear();
    m_scene.setSceneRect(QRect(0, 0, paper.width(), paper.height()));
    m_left = 0;
    const int w = paper.width() / 2;
    const int y0 = m_y;
    // A continued sheet starts at the same height as the first. The limit leaves three lines free
    // at the bottom of the paper.
    m_sheetTop = y0;
    m_sheetLimit = paper.height() - lineOffset(3);
    // Places a text at the cursor without moving it, so several texts can share a line; smallLine
    // makes the step.
    const auto text = [this](const QString &value, int x, const QFont &font) {
        m_scene.addSimpleText(value, font)->setPos(sx(x), m_y);
    };

    QPen cut = m_painter.pen();
    cut.setStyle(Qt::DotLine);
    cut.setWidth(1);
    cut.setColor(Qt::lightGray);
    // The cut line and the title are kept as pointers because renderSmallSheet changes them
    // between the left and the right copy.
    m_cutLine = m_scene.addLine(w, y0, w, m_scene.height(), cut);
    m_smallTitle = m_scene.addSimpleText(QStringLiteral("%1 %2").arg(bill.isCredit() ? tr("KREEDITARVE NR.") : tr("ARVE NR."),
                                                                     utf8Text(Data::billPrefixedNumber(bill))),
                                         m_titleFont);
    m_smallTitle->setPos(0, y0);
    // How far the logo in the top right corner reaches below the start of the text. The bill's
    // data, which stand under the logo, later begin that much lower; the issuer at the left is not
    // moved.
    int overhang = 0;
    if (flag("Bills/printSmallLogo")) {
        QPixmap logo = clinicLogo(quint16(bill.clinic().id()));
        if (!logo.isNull()) {
            logo = logo.scaled(sx(100), sx(80), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_scene.addPixmap(logo)->setPos(w - logo.width() - 25, 0);
            overhang = qMax(0, int(logo.height() - (y0 + m_printer->pageLayout().margins().top())));
        }
    }
    smallLine(1);
    m_y = int(m_y + 5 * m_scale);
    // The common top of the two columns: the issuer and the recipient go down from here at the
    // left, the bill's data at the right.
    const int s = m_y;

    // The issuer.
    text(bill.clinic().name(), 0, m_boldFont);
    smallLine(1);
    text(QStringLiteral("%1 %2 %3").arg(issuer.address(), RegionModel::name(issuer.city()), issuer.zip()), 0, m_font);
    smallLine(1);
    const Data::ClinicBankAccountList accounts = issuer.accounts();
    for (const Data::ClinicBankAccount &account : accounts) {
        text(QStringLiteral("%2 %1").arg(account.name(), utf8Text(account.account())), 0, m_font);
        smallLine(1);
    }
    smallLine(1);

    // The recipient.
    const Data::Company payor = company(bill.parameter(QStringLiteral("comp")).toUInt());
    Data::Patient guardian;
    // The leading :: is needed: the parameter listedPatient hides the function of the same name.
    if (bill.parameters().contains(QStringLiteral("guardian")))
        guardian = ::listedPatient(bill.parameter(QStringLiteral("guardian")).toUInt());
    const bool hasGuardian = guardian.id() != 0;
    const Data::Patient patient = bill.patient();
    QString name = patient.fullName(false);
    if (payor.id() != 0)
        name = payor.name();
    else if (hasGuardian)
        name = guardian.fullName(false);
    text(name, 0, m_boldFont);
    smallLine(1);
    if (flag("Bills/printSmallSSID") || patient.isComp()) {
        text(utf8Text(hasGuardian ? guardian.patientCode() : patient.patientCode()), 0, m_font);
    } else {
        QString address = patient.address();
        if (payor.id() != 0)
            address = payor.address();
        else if (hasGuardian)
            address = guardian.address();
        text(cleanAddress(address), 0, m_font);
    }
    smallLine(1);
    // The right column starts again from s, so the end of the left one is kept; the table later
    // begins below whichever column is longer.
    const int recipientEnd = m_y;

    // The bill's data at the right.
    m_y = s + overhang;
    // Writes a label and its value on one line and steps down. The dates pass 312 as the value's
    // place, the other lines take 310.
    const auto pair = [&](const QString &label, const QString &value, int valueX = 310) {
        text(label, 230, m_font);
        text(value, valueX, m_font);
        smallLine(1);
    };
    pair(tr("Registrikood:"), utf8Text(bill.companyRegNo()));
    pair(tr("Tegevusluba:"), utf8Text(bill.clinic().licenceNo()));
    if (!flag("Bills/noPhoneFax"))
        pair(tr("Telefon:"), utf8Text(issuer.phone1()));
    smallLine(1);
    const QDate date = bill.billClosed().isValid() ? bill.billClosed() : bill.billStarted();
    pair(tr("Arve kuupäev:"), date.toString(DateFormat), 312);
    // Due date, interest and reference number concern a bill paid by transfer only. Interest is
    // left out when the firm has set none, the reference number unless its setting is on and the
    // bill has one.
    if (bill.paymentType() == 1) {
        pair(tr("Maksetähtaeg:"), bill.payDate().toString(DateFormat), 312);
        if (!Socket::value("Bills/interest", Data::FirmLevel, QString()).toString().isEmpty())
            pair(tr("Viivis:"), tr("%1% päevas").arg(Socket::value("Bills/interest", Data::FirmLevel, QStringLiteral("0,5")).toString()));
        if (flag("Bills/refNo") && !bill.parameter(QStringLiteral("ref")).isEmpty())
            pair(tr("Viitenumber:"), bill.parameter(QStringLiteral("ref")));
    }
    smallLine(1);
    m_y = qMax(m_y, recipientEnd);
    m_y = int(m_y + 8 * m_scale);

    // The rows; a long bill goes on on the next sheet under the column headings.
    const auto rule = [&] { m_scene.addLine(0, m_y, w - 25, m_y); };
    // A lambda because the headings are drawn again on each sheet the rows go on to.
    const auto headings = [&] {
        rule();
        text(tr("Teenus"), 0, m_font);
        text(tr("Hind"), 280, m_font);
        text(tr("Kogus"), 330, m_font);
        smallLine(1);
        m_y = int(m_y + 4 * m_scale);
        rule();
    };
    headings();
    // The class name is needed in the call: the new variable is also called figures and hides the
    // method from its own initialiser.
    const Figures figures = BILLPRINTOUT::figures(bill);
    const Data::BillSums &sums = figures.sums;
    QList<QDate> visits;
    const Data::BillRowList rows = bill.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const Data::BillRow &row = rows.at(i);
        // The description is wrapped and measured before it joins the scene, so a row that does
        // not fit moves to the next sheet whole.
        auto *description = new QGraphicsTextItem;
        description->setFont(m_font);
        description->setPlainText(row.serviceDesc());
        description->setTextWidth(sx(270));
        // Rounds down because a text item's default margin of 4 above and below adds to its
        // height: two lines of 20 measure 48, and 48 / 20 gives 2.
        const int lines = qMax(1, int(description->boundingRect().height()) / m_lineHeight);
        if (m_y + lineOffset(lines) > m_sheetLimit) {
            // The item is not in the scene yet, so clearing the scene would not free it; a new one
            // is made once the next sheet has its headings.
            delete description;
            renderSmallSheet(true);
            m_y = m_sheetTop;
            headings();
            description = new QGraphicsTextItem;
            description->setFont(m_font);
            description->setPlainText(row.serviceDesc());
            description->setTextWidth(sx(270));
        }
        // The item's margin of 4 puts its text at m_y + 2, level with the price and the quantity,
        // which have no margin and are placed at m_y + 2 directly.
        description->setPos(0, m_y - 2);
        m_scene.addItem(description);
        m_scene.addSimpleText(price(figures.rows.at(i).unit), m_font)->setPos(sx(280), m_y + 2);
        m_scene.addSimpleText(QString::number(row.amount(), 'g', 6), m_font)->setPos(sx(330), m_y + 2);
        smallLine(lines);
        // Each visit date is kept once, in the order of the rows; several services of one visit
        // give one date.
        if (!visits.contains(row.visitDate()))
            visits << row.visitDate();
    }
    m_y = int(m_y + 4 * m_scale);
    rule();
    smallLine(1);

    // The totals, payments, doctor and issuing line stay on one sheet.
    const int paymentsCount = bill.payments().size();
    // A payment can take two lines, its own and the one for money given back, and 16 lines are
    // allowed for the rest: a bill with three payments asks for 22.
    smallSheetNeeds(16 + 2 * paymentsCount);
    const qint64 d = figures.discount();
    const auto total = [&](const QString &label, const QString &value) {
        text(label, 30, m_font);
        text(value, 150, m_font);
    };
    // The fund's share is the bill discount it paid.
    const bool fund = !isZero(bill.parameter(QStringLiteral("HKd")).toDouble());
    // d holds every discount, sums.netOff only the one on the whole bill. With a fund paying, d =
    // 3000 and netOff = 2000 print as a discount of 10.00 and a fund payment of 20.00. When the
    // two are equal, the discount line is dropped. Without a fund, d prints whole as the discount.
    if (d != 0 && bill.type() != Data::Bill::GoodsBill) {
        total(tr("Visiidi maksumus:"), euros(figures.listed));
        if (!fund || d - sums.netOff != 0) {
            smallLine(1);
            total(tr("Soodustus:"), euros(fund ? d - sums.netOff : d));
        }
        if (fund) {
            smallLine(1);
            total(tr("Tervisekassa maksis:"), euros(sums.netOff));
        }
    }
    if (bill.type() == Data::Bill::SalesBill || bill.type() == Data::Bill::GoodsBill) {
        if (d != 0) {
            if (bill.type() == Data::Bill::GoodsBill)
                total(tr("Soodustus:"), euros(d));
            smallLine(1);
        }
        if (sums.net() != 0) {
            total(tr("Summa:"), euros(sums.net()));
            smallLine(1);
        }
        // The VAT-free share, where the bill has rows of both kinds.
        if (figures.vatFree != 0 && figures.vatFree != sums.net()) {
            total(tr("Sh. KM-ta:"), euros(figures.vatFree));
            smallLine(1);
        }
        // VAT prints as one sum here, while the standard bill splits it by rate.
        if (sums.vat() != 0) {
            smallLine(1);
            total(tr("KM:"), euros(sums.vat()));
            smallLine(1);
        }
    }
    // The sign is dropped, so the credited sum is taken off what is due whether it was stored as
    // 40 or as -40.
    const double credited = std::fabs(bill.parameter(QStringLiteral("creditAmnt")).toDouble());
    if (credited > 1e-12) {
        text(tr("Krediteeritud:"), 30, m_font);
        text(euros(credited), 120, m_font);
        smallLine(1);
    }

    double paid = 0;
    // Counts the payments that will print. Those of zero are passed over here and in the loop
    // below alike, so the line with their total appears only when at least two were listed.
    int counted = 0;
    const Data::BillPaymentList payments = bill.payments();
    for (const Data::BillPayment &payment : payments)
        counted += isZero(payment.amount()) ? 0 : 1;
    if (counted == 0) {
        // A bill with nothing to pay does not say that nothing was paid; it only leaves a line.
        if (sums.total() == 0) {
            smallLine(1);
        } else {
            total(tr("Tasutud:"), euros(0.0));
            smallLine(2);
        }
    } else {
        smallLine(1);
        text(tr("Klient tasunud:"), 30, m_font);
        for (const Data::BillPayment &payment : payments) {
            if (isZero(payment.amount()))
                continue;
            double value = payment.amount();
            // Such a payment goes the other way and lowers the sum: 20 is printed and added as
            // -20.
            if (payment.billType() == 4 && payment.parameter(QStringLiteral("direction")) == QLatin1String("1"))
                value = -value;
            double given = 0;
            double back = 0;
            // Both parameters must be there for the money handed over and the money given back to
            // count. For an amount of 15 with pTotal 20 and pBack 5, the line shows 20.00, the
            // next one 5.00 as given back, and `paid` grows by 15.
            if (payment.parameters().contains(QStringLiteral("pTotal")) &&
                payment.parameters().contains(QStringLiteral("pBack"))) {
                given = payment.parameter(QStringLiteral("pTotal")).toDouble();
                back = payment.parameter(QStringLiteral("pBack")).toDouble();
            }
            const QString currency = payment.parameter(QStringLiteral("cur"));
            // A payment without a currency would leave two spaces before the bracket; the replace
            // at the end makes them one.
            text(QStringLiteral("%1 %2 (%3, %4)")
                     .arg(amount(isZero(given) ? value : given), currency, payment.date().toString(QStringLiteral("dd.MM.yy")),
                          Model::payTypeName(quint8(payment.paymentType())))
                     .replace(QStringLiteral("  ("), QStringLiteral(" (")),
                 150, m_font);
            smallLine(1);
            if (!isZero(back)) {
                total(tr("Tagasi antud:"), QStringLiteral("%1 %2").arg(amount(back), currency).trimmed());
                smallLine(1);
            }
            // Payments in kroons are turned into euros before adding, so `paid` is in euros even
            // when the bill has payments in both currencies.
            paid += currency == QLatin1String("EEK") ? value / Money::KroonsPerEuro : value;
        }
        if (counted > 1) {
            total(tr("Kokku tasutud:"), euros(paid));
            smallLine(1);
        }
    }
    // The total is in cents and the other two in euros, hence the division. With a total of 10000
    // cents, 70 paid and 20 credited, 10 is left. An overpaid bill shows 0 here, not a negative
    // sum.
    double due = sums.total() / 100.0 - paid - credited;
    if (isZero(due) || due < 0)
        due = 0;
    text(tr("Tasuda jäänud:"), 10, m_titleFont);
    text(QStringLiteral("%1 EUR ").arg(amount(due)), 150, m_titleFont);
    smallLine(1);
    smallLine(1);
    // A prepayment is shown only when there is one; zero or a negative balance prints nothing.
    if (balance > 0) {
        total(tr("Kliendi ettemaks:"), euros(balance));
        smallLine(1);
        smallLine(1);
    }

    if (bill.type() != Data::Bill::GoodsBill && !flag("Bills/hideDoctor")) {
        const Data::User doctor = bill.doctor();
        const QByteArray licence = doctor.license();
        QString label = doctorTitle(licence);
        QString code = QStringLiteral("(%1)").arg(utf8Text(licence));
        // These codes are not printed in brackets after the doctor's name; the first three that
        // have a title of their own are already told apart by the label.
        if (QList<QByteArray>{"D00000", "DXXXXX", "DNNNNN", "DAAAAA", "DEEEEE"}.contains(licence))
            code.clear();
        // A bill marked with a non-zero "qass" names the person as an assistant, which replaces
        // both the title and the licence.
        if (bill.parameters().contains(QStringLiteral("qass")) && bill.parameter(QStringLiteral("qass")).toInt() != 0) {
            label = tr("Assistent:");
            code.clear();
        }
        text(QStringLiteral("%1 %2 %3").arg(label, doctor.displayName(false), code).trimmed(), 0, m_font);
        smallLine(1);
        const QString responsible = licence != "DXXXXX" ? responsibleDoctorLine(doctor) : QString();
        if (!responsible.isEmpty()) {
            text(responsible, 0, m_font);
            smallLine(1);
        }
        const QString technician = technicianLine(bill);
        if (!technician.isEmpty()) {
            text(technician, 0, m_font);
            smallLine(1);
        }
    }
    if (bill.type() != Data::Bill::GoodsBill && !listedPatient.isComp()) {
        const QString joined = visitDatesText(visits, QStringLiteral("dd MMM yyyy"), QLocale());
        if (!joined.isEmpty())
            text(tr("Visiidid: %1").arg(joined), 0, m_font);
        // The step is made even without valid dates, so the issuing line keeps its distance from
        // what stands above.
        smallLine(1);
    }
    QString issued = tr("Arve väljastas (%1): ").arg(Socket::dateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    if (!flag("Bills/noName"))
        issued += Socket::user().displayName(false);
    text(issued, 0, m_font);

    // The last sheet asks for no new page. The painter is ended here because printData returns
    // straight after this layout.
    renderSmallSheet(false);
    m_painter.end();
}

// The line step of the Finnish layout. It draws straight on the printer, so a page break is just a
// new page and a cursor set back to the top; nothing has to be rendered first. The last three
// lines of a page stay free.
void BILLPRINTOUT::finnishLine(int lines)
{
    m_y += lineOffset(lines);
    if (m_y > m_pageHeight - lineOffset(3)) {
        m_printer->newPage();
        m_y = pageRect().top() + 30;
    }
}

// Draws the Finnish bill with m_painter, which printData has already begun, and ends it. The words
// are fixed Finnish text, not translated, so the patient's language plays no part. The caller
// takes this path before the server is asked, so the layout uses no balance and no earlier bills.
void BILLPRINTOUT::printFinnishBill(const QVariant &data, QPrinter *printer)
{
    const Data::Bill bill = data.value<Data::Bill>();
    m_printer = printer;
    const Data::Clinic company = Model::company();

    // The logo: the company's, or the signed-in clinic's own file.
    QPixmap logo;
    logo.loadFromData(company.logo());
    const Data::Clinic signedIn = Socket::clinic();
    QString logoFile;
    // A clinic with its own registration number and licence uses its own logo. Otherwise useLogo
    // decides: 2 takes the clinic's file, 1 the company's, if the company uses one at all. With
    // any other value the picture stored with the company stays.
    if (!signedIn.regNo().isEmpty() && !signedIn.licenceNo().isEmpty())
        logoFile = utf8Text(signedIn.logo());
    else if (signedIn.useLogo() == 2)
        logoFile = utf8Text(signedIn.logo());
    else if (signedIn.useLogo() == 1 && company.useLogo() != 0)
        logoFile = utf8Text(company.logo());
    if (!logoFile.isEmpty()) {
        // Once a file is named, the stored picture is dropped; a file that cannot be loaded leaves
        // the bill without a logo and the text moves up.
        logo = QPixmap();
        logo.load(logoFile);
    }
    if (!logo.isNull() && m_painter.isActive()) {
        m_painter.drawPixmap(m_left + 260, m_y - 10, logo);
        m_y = int(m_y + 120 * m_scale);
    }

    const Data::Clinic billing = Model::billingClinic(quint16(bill.clinic().id()), true);
    Data::Clinic issuer = company;
    // 201 is the country code that sends a bill to this layout in printData. A billing clinic with
    // that code issues the bill in place of the company. When the company itself has another code,
    // the bill's own clinic takes precedence, provided it has both a registration number and a
    // licence.
    if (billing.country() == 201) {
        issuer = billing;
        if (company.country() != 201) {
            const Data::Clinic listed = ClinicListModel::clinic(bill.clinic().id());
            if (!listed.regNo().isEmpty() && !listed.licenceNo().isEmpty())
                issuer = listed;
        }
    }

    // drawText writes with the painter's current font, so the font is switched around each group
    // of texts.
    m_painter.setFont(m_titleFont);
    finnishLine(1);
    drawText(QStringLiteral("LASKU"), 400);
    drawText(QStringLiteral("LASKUTTAJA"), 0);
    m_painter.setFont(m_font);
    drawText(issuer.name(), 130);
    finnishLine(1);
    drawText(QStringLiteral("OSOITE"), 0);
    drawText(issuer.address(), 130);
    finnishLine(1);
    drawText(issuer.zip(), 130);
    drawText(QStringLiteral("Päivämäära"), 400);
    // A bill that is not closed leaves this place empty, since an invalid date turns into empty
    // text.
    drawText(bill.billClosed().toString(DateFormat), 500);
    finnishLine(1);
    drawText(QStringLiteral("Laskun no"), 400);
    drawText(Data::billPrefixedNumber(bill), 500);
    finnishLine(1);
    drawText(QStringLiteral("Toimitus"), 400);
    switch (bill.paymentType()) {
    case 0:
        drawText(QStringLiteral("käteinen"), 500);
        break;
    case 1:
        drawText(QStringLiteral("tilisiirto"), 500);
        break;
    case 2:
        drawText(QStringLiteral("kortti"), 500);
        break;
    default:
        break;
    }
    finnishLine(1);
    m_painter.setFont(m_titleFont);
    drawText(QStringLiteral("LASKUN SAAJA"), 0);
    m_painter.setFont(m_font);
    drawText(bill.patient().fullName(false), 130);
    drawText(QStringLiteral("Huomautusaika"), 400);
    drawText(QStringLiteral("7 pv"), 500);
    finnishLine(1);
    drawText(QStringLiteral("OSOITE"), 0);
    drawText(cleanAddress(bill.patient().address()), 130);
    drawText(QStringLiteral("Viitteemme"), 400);
    drawText(bill.parameter(QStringLiteral("ref")), 500);
    finnishLine(1);
    drawText(bill.patient().zip(), 130);
    drawText(QStringLiteral("Maksuehdot"), 400);
    // Closed on 1 March and due on 15 March gives 14 days. When either date is missing, the term
    // prints as 0.
    const qint64 days = bill.billClosed().isValid() && bill.payDate().isValid() ? bill.billClosed().daysTo(bill.payDate()) : 0;
    drawText(QStringLiteral("%1 pv netto").arg(days), 500);
    finnishLine(1);
    drawText(QStringLiteral("Viivästyskorko"), 400);
    drawText(QStringLiteral("%1%").arg(Socket::value("Bills/interest", Data::FirmLevel, QStringLiteral("0,5")).toString()), 500);
    finnishLine(1);
    drawText(QStringLiteral("Eräpäivä"), 400);
    drawText(bill.payDate().toString(DateFormat), 500);
    finnishLine(5);

    // The rows print one point smaller; m_font is put back after the table because the totals use
    // it again.
    const QFont saved = m_font;
    m_font.setPointSize(m_font.pointSize() - 1);
    // The headings print in the font the painter has at the call, which is still the normal one;
    // the last line then switches to the smaller m_font for the rows.
    const auto tableHeading = [&] {
        drawRule(false);
        m_y = int(m_y + 10 * m_scale);
        drawText(QStringLiteral("Veloitus"), 5);
        drawText(QStringLiteral("a-hinta"), 450);
        drawText(QStringLiteral("Veroton hinta"), 500);
        m_y = int(m_y + 4 * m_scale);
        drawRule(false);
        m_y = int(m_y + 12 * m_scale);
        m_painter.setFont(m_font);
    };
    tableHeading();
    const Figures figures = BILLPRINTOUT::figures(bill);
    const Data::BillRowList rows = bill.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const Data::BillRow &row = rows.at(i);
        // The rows check the page end themselves instead of using finnishLine, which would start a
        // new page without the table's headings.
        if (m_y > m_pageHeight - lineOffset(3)) {
            // Rows go on on the next sheet under the table's heading.
            m_printer->newPage();
            m_y = pageRect().top() + 30;
            // The painter holds the rows' smaller font by now; with the saved one the repeated
            // headings look like the first ones.
            m_painter.setFont(saved);
            tableHeading();
        }
        drawText(row.serviceDesc(), 5);
        // In euros, as every bill layout prints a kroon-era bill.
        drawText(price(figures.rows.at(i).unit), 450);
        drawText(cellAmount(figures.rows.at(i).list), 500);
        m_y += lineOffset(1);
    }
    m_y = int(m_y - 4 * m_scale);
    drawRule(false);
    finnishLine(1);
    m_font = saved;
    m_painter.setFont(m_font);

    // The totals stay together.
    if (m_y + lineOffset(4) > m_pageHeight - lineOffset(3)) {
        m_printer->newPage();
        m_y = pageRect().top() + 30;
    }
    drawText(QStringLiteral("Veroton yhteensä"), 380);
    drawText(euros(figures.listed), 500);
    m_y += lineOffset(1);
    drawText(QStringLiteral("Alennus"), 380);
    drawText(euros(figures.discount()), 500);
    m_y += lineOffset(1);
    drawText(finnishVatLabel(rows), 380);
    drawText(euros(figures.sums.vat()), 500);
    m_y += lineOffset(1);
    m_painter.setFont(m_boldFont);
    drawText(QStringLiteral("Verollinen hinta"), 380);
    drawText(euros(figures.sums.total()), 500);

    // The footer at its place, or below rows that reach it.
    m_painter.setFont(m_font);
    const Data::ClinicBankAccountList accounts = issuer.accounts();
    // One line for each bank account and three more: an empty one, the registration number and the
    // telephone. Two accounts make five lines.
    const int footerLines = accounts.size() + 3;
    // The footer normally starts at 800. If the totals end so low that two lines below them is,
    // say, 850, it starts there instead; if it would then pass the page end, it goes to 800 on a
    // new page.
    int footer = qMax(800, m_y + lineOffset(2));
    if (footer + lineOffset(footerLines) > m_pageHeight) {
        m_printer->newPage();
        footer = 800;
    }
    m_y = footer;
    if (!accounts.isEmpty()) {
        drawText(QStringLiteral("Tilinumero:"), 0);
        for (const Data::ClinicBankAccount &account : accounts) {
            QString line = QStringLiteral("%1 - %2").arg(account.name(), utf8Text(account.account()));
            if (!account.iban().isEmpty())
                line += QStringLiteral("     IBAN: %1").arg(utf8Text(account.iban()));
            if (!account.swift().isEmpty())
                line += QStringLiteral("     SWIFT: %1").arg(utf8Text(account.swift()));
            drawText(line, 70);
            m_y += lineOffset(1);
        }
    }
    m_y += lineOffset(1);
    drawText(QStringLiteral("Y-tunnus:"), 0);
    drawText(issuer.regNo(), 70);
    m_y += lineOffset(1);
    drawText(QStringLiteral("Puh:"), 0);
    drawText(issuer.phone1(), 70);
    m_painter.end();
}

namespace {

// The VAT rate of a row in whole percent (0.22 -> 22).
int ratePercent(const Data::BillRow &row)
{
    // Rounding comes before the conversion to int because the product can fall just short: 0.29 *
    // 100 is 28.999999999999996, which int alone would cut to 28. A row without the parameter
    // gives 0.
    return int(Money::round(row.parameters().value(QStringLiteral("vatPercent")).toDouble() * 100, 0));
}

// Six significant digits without trailing zeros: 2.0 prints as "2" and 1.50 as "1.5".
QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// Turns the patient's language number into the code used for the translation. Zero and unknown
// numbers give Estonian, so a patient missing from the list gets an Estonian bill.
QString BILLPRINTOUT::languageCode(int language)
{
    switch (language) {
    case 1:
        return QStringLiteral("en");
    case 2:
        return QStringLiteral("ru");
    case 3:
        return QStringLiteral("fi");
    case 4:
        return QStringLiteral("se");
    case 5:
        return QStringLiteral("lv");
    default:
        return QStringLiteral("et");
    }
}

// The registration number of the firm that prints printConfirmedBill. Callers must test for empty
// before they compare: a company without a registration number would otherwise match a setting
// that is not filled in.
QByteArray BILLPRINTOUT::confirmedFirm()
{
    return Socket::value("Bills/confirmedFirmRegNo", Data::FirmLevel, QString()).toString().trimmed().toUtf8();
}

// The firm whose bills leave out the time of issue; printFooter compares it with the company, with
// the same test for empty text.
QByteArray BILLPRINTOUT::noIssueTimeFirm()
{
    return Socket::value("Bills/noIssueTimeRegNo", Data::FirmLevel, QString()).toString().trimmed().toUtf8();
}

// Asks the server for the patient's bills in debt, with their payments, and drops the bill being
// printed, those whose status does not count in sums and those that fall due later than it.
// Without a link, or with an answer of another type, the list is empty and the printout shows no
// earlier debt.
Data::BillList BILLPRINTOUT::previousUnpaidBills(const Data::Bill &bill, const Data::Patient &patient)
{
    Socket *link = Socket::instance();
    if (!link)
        return {};
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("inDebt"), true);
    request.setParameter(QStringLiteral("payments"), true);
    request.setParameter(QStringLiteral("id"), uint(patient.id()));
    const Data::BillList answered = link->wait(request, 5000).data().value<Data::BillList>();
    Data::BillList earlier;
    for (const Data::Bill &other : answered) {
        if (other.billId() == bill.billId() || !Data::countsInSums(other.status().status()))
            continue;
        // A bill without a due date counts as due before every date.
        if (other.payDate().isValid() && bill.payDate().isValid() && other.payDate() > bill.payDate())
            continue;
        // The other way round, a bill being printed without a due date comes before the dated
        // ones, so those are left out and just the undated ones stay.
        if (other.payDate().isValid() && !bill.payDate().isValid())
            continue;
        earlier << other;
    }
    return earlier;
}

// Collects what the layouts need beyond the bill: the balance, the cached patient record and the
// earlier unpaid bills. Printing the same bill for the same patient again on this object reuses
// the answers and does not wait for the server a second time.
void BILLPRINTOUT::fetchServerData()
{
    // The slash keeps the two ids apart: bill 12 of patient 34 and bill 123 of patient 4 would
    // otherwise share the key "1234".
    const QByteArray key = QByteArray::number(m_bill.billId()) + '/' + QByteArray::number(m_bill.patient().id());
    if (m_fetched && key == m_fetchedFor)
        return;
    m_fetched = true;
    m_fetchedFor = key;
    // Set back first, so that a request that fails prints no prepayment rather than the one of the
    // bill before.
    m_balance = 0;
    if (Socket *link = Socket::instance()) {
        Data::Request request(Data::QuickListType, QString());
        request.setParameter(QStringLiteral("balance"), QVariant());
        request.setParameter(QStringLiteral("payor"), 1);
        request.setParameter(QStringLiteral("id"), uint(m_bill.patient().id()));
        const QVariant data = link->wait(request, 3000).data();
        if (data.canConvert<Data::QuickList>()) {
            const QMap<QByteArray, QVariant> values = data.value<Data::QuickList>().values();
            if (values.contains("balance"))
                m_balance = values.value("balance").toDouble();
        }
    }
    // Must come before the earlier bills are asked for, since that request uses this record's id;
    // a patient who is not in the cached list is replaced by the bill's own copy.
    m_listedPatient = listedPatient(m_bill.patient().id());
    m_earlierBills.clear();
    if (flag("Bills/printDebt"))
        m_earlierBills = previousUnpaidBills(m_bill, m_listedPatient.id() != 0 ? m_listedPatient : m_bill.patient());
}

// Starts the painter, reads the bill and hands it to one layout; the first condition that holds
// wins. The two layouts that need no server data are tried first and so never wait for it. After
// the choice each path leaves through a layout that ends the painter, which a new layout must do
// as well.
void BILLPRINTOUT::printData(QPrinter *printer, const QVariant &data)
{
    m_printer = printer;
    m_painter.begin(printer);
    initPage(printer);
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    m_pageCount = 0;
    m_bill = data.value<Data::Bill>();

    const Data::Clinic billClinic = ClinicListModel::clinic(quint16(m_bill.clinic().id()));
    const Data::Clinic company = Model::company();
    // Either one is enough: the company itself or the clinic the bill was made in. A clinic
    // missing from the list is not considered.
    if (company.country() == 201 || (billClinic.id() != 0 && billClinic.country() == 201)) {
        printFinnishBill(data, printer);
        return;
    }
    const QByteArray firm = confirmedFirm();
    if (!firm.isEmpty() && company.regNo() == firm) {
        printConfirmedBill(data, printer);
        return;
    }

    fetchServerData();
    // The language is that of the cached patient record, so it can be set only after
    // fetchServerData.
    m_language = languageCode(m_listedPatient.language());
    // Has to be a named object that lives until the layout is done; a temporary would be gone at
    // the end of this line, before the first tr() of the layout.
    const PrintTranslation translation(m_language);

    m_issuer = Model::billingClinic(quint16(m_bill.clinic().id()), true);
    const uint special = Socket::value("Bills/special", Data::FirmLevel, 0).toUInt();
    // For a bill with a payor other than 0, a special clinic takes the issuer's place. It gets the
    // issuer's id, parameters, address, telephone and e-mail, so the reader sees the usual
    // contacts, while whatever is not copied here stays the special clinic's own. An unknown
    // clinic, or one not marked special, changes nothing.
    if (special != 0 && int(m_bill.payor()) != 0) {
        Data::Clinic s = ClinicListModel::clinic(quint16(special));
        if (s.id() != 0 && s.isSpecial()) {
            s.setId(m_issuer.id());
            s.setParameters(m_issuer.parameters());
            s.setCountry(m_issuer.country());
            s.setState(m_issuer.state());
            s.setCity(m_issuer.city());
            s.setVillage(m_issuer.village());
            s.setAddress(m_issuer.address());
            s.setZip(m_issuer.zip());
            s.setPhone1(m_issuer.phone1());
            s.setEmail(m_issuer.email());
            m_issuer = s;
        }
    }

    // With this setting on, a bill paid by transfer does not use the small layout. A PDF does not
    // either, so with "Bills/printSmall" on, a cash bill prints small on paper and in another
    // layout as a PDF.
    const bool smallTransfer = m_bill.paymentType() == 1 && flag("Bills/printSmallTransfer");
    if (flag("Bills/printSmall") && !smallTransfer && printer->outputFormat() != QPrinter::PdfFormat) {
        printSmallBill(m_bill, m_balance, m_issuer, m_listedPatient);
        return;
    }
    // The paper size is the user's own setting, unlike the firm-wide ones above, so one workplace
    // can print receipts while others print full pages.
    if (Socket::value("print/BILLsize", Data::UserLevel, QStringLiteral("A4")).toString() == QLatin1String("Kassa")) {
        printReceipt(m_bill, billClinic);
        return;
    }
    printStandardBill();
}

// Tells how many lines a text takes when wrapped to `width`, at least 1. It measures with m_font
// as it stands, so the font must be set to the one the text will be drawn with before the call. A
// height of 41 with lines of 20 rounds up to 3 lines.
int BILLPRINTOUT::textLines(const QString &text, int width) const
{
    const QFontMetrics metrics(m_font, m_printer);
    const int height =
        metrics.boundingRect(QRect(0, 0, width, m_lineHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).height();
    return qMax(1, int(std::ceil(double(height) / qMax(1, m_lineHeight))));
}

// Draws the full-page bill: header, terms, table, footer. The order matters: the header leaves the
// end of the issuer column, and the table fills m_figures and m_visitDates, which printFooter
// reads.
void BILLPRINTOUT::printStandardBill()
{
    printHeader();

    // Terms.
    addText(tr("tingimused:"), sx(415), m_boldFont);
    // Both 0 and 99 print as cash. An unknown kind leaves the value empty but still takes its
    // line.
    switch (m_bill.paymentType()) {
    case 0:
    case 99:
        addText(tr("sularaha"), sx(500), m_font);
        break;
    case 1:
        addText(tr("ülekanne"), sx(500), m_font);
        break;
    case 2:
        addText(tr("kaardimakse"), sx(500), m_font);
        break;
    default:
        break;
    }
    nextLine(1);
    if (m_bill.paymentType() == 1) {
        // The value clear of a bold label wider than its column.
        const auto term = [this](const QString &label, const QString &value) {
            QGraphicsSimpleTextItem *shown = addText(label, sx(415), m_boldFont);
            // A label 95 wide ends at 510, so its value starts at 515, 5 units further; a label of
            // 60 leaves the value at 500. Without an item from addText the value keeps to 500 as
            // well.
            const int after = shown ? sx(415) + int(std::ceil(shown->boundingRect().width())) + sx(5) : 0;
            addText(value, qMax(sx(500), after), m_font);
            nextLine(1);
        };
        term(tr("maksetähtaeg:"), m_bill.payDate().toString(DateFormat));
        const QString interest = Socket::value("Bills/interest", Data::FirmLevel, QString()).toString();
        if (!interest.isEmpty())
            term(tr("viivis:"), tr("%1% päevas").arg(interest));
        const QString ref = m_bill.parameter(QStringLiteral("ref"));
        if (flag("Bills/refNo") && !ref.isEmpty())
            term(tr("viitenumber:"), ref);
    }
    // The table starts below the longer of the two columns.
    m_y = qMax(m_y, m_leftColumnEnd);

    // The table head.
    const bool eekColumns = flag("Bills/showEEK");
    const bool teeth = flag("Bills/cashTooth");
    // The kroon price stands where the discount and VAT columns would be, so both give way when
    // kroons are shown.
    const bool rowDiscounts = flag("Bills/rowDiscounts") && !eekColumns;
    const bool vatColumn = !m_issuer.vatNo().isEmpty() && !eekColumns;
    // The tooth column takes 60 units at the left, and the code and the description move right by
    // as much.
    const int t = teeth ? sx(60) : 0;
    const QFont saved = m_font;
    m_font.setPointSize(m_font.pointSize() - 1);
    addLine(9);
    advance(10);
    if (teeth)
        addText(tr("Hambavalem"), 0, m_boldFont);
    addText(tr("kood"), t, m_boldFont);
    addText(tr("kirjeldus"), sx(45) + t, m_boldFont);
    if (rowDiscounts)
        addText(tr("soodustuse %"), sx(380), m_boldFont);
    if (vatColumn)
        addText(tr("KM %"), sx(420), m_boldFont);
    if (eekColumns) {
        addText(tr("hind (EEK)"), sx(380), m_boldFont);
        addText(tr("hind (EUR)"), sx(445), m_boldFont);
        addText(tr("kogus"), sx(510), m_boldFont);
        addText(tr("summa (EUR)"), sx(555), m_boldFont);
    } else {
        addText(tr("hind"), sx(475), m_boldFont);
        addText(tr("kogus"), sx(520), m_boldFont);
        addText(tr("summa"), sx(580), m_boldFont);
    }
    advance(2);
    addLine(QFontMetrics(m_boldFont, m_printer).height() - 1);
    advance(18);

    // Emptied because the object may print more than once; the footer would otherwise list the
    // dates of an earlier bill too.
    m_visitDates.clear();
    m_figures = figures(m_bill);
    const bool eek = isEek(m_bill);
    const auto cell = [this](const QString &text, int x, int width) {
        addTextBlock(text, x, -4, width, Qt::AlignRight);
    };
    const Data::BillRowList rows = m_bill.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const Data::BillRow &row = rows.at(i);
        int teethLines = 1;
        if (teeth) {
            // A space is put after each comma so that a long formula has places to wrap:
            // "11,12,13" is measured as "11, 12, 13". One that fits on a line prints as it was
            // typed.
            QStringList parts = utf8Text(row.toothFormula()).split(QLatin1Char(','));
            for (QString &part : parts)
                part = part.trimmed();
            const QString joined = parts.join(QStringLiteral(", "));
            teethLines = textLines(joined, sx(60));
            if (teethLines == 1)
                addText(utf8Text(row.toothFormula()), 0, m_font);
            else
                addTextBlock(joined, 0, -4, sx(60), Qt::AlignLeft);
        }
        addText(utf8Text(row.serviceCode()), t, m_font);
        // The description gets 310 units when the column at 380 is in use and 370 when it is free.
        const int width = (eekColumns || rowDiscounts) ? 310 : 370;
        const int descLines = textLines(row.serviceDesc(), sx(width));
        if (descLines == 1)
            addText(row.serviceDesc(), sx(45) + t, m_font);
        else
            addTextBlock(row.serviceDesc(), sx(42) + t, -4, sx(width), Qt::AlignLeft);

        const Data::BillRowFigures &money = m_figures.rows.at(i);
        // The kroon column holds the row's own price: as it is on a bill in kroons, multiplied by
        // the exchange rate on a bill in euros.
        const double kroonPrice = eek ? row.price() : row.price() * Money::KroonsPerEuro;
        // The row's discount comes off each unit, as the editor takes it; an amount is in the bill's
        // own currency, as the price is. A zero row has no share to discount.
        const Money::Discount rowDiscount = Money::readDiscount(row.multiplier2());
        // The column shows per cents, so a discount given as an amount is converted: 10 off a
        // price of 40 shows 25.00. The test for a zero price also keeps the division from running
        // by zero.
        const double p = rowDiscount.percent                        ? rowDiscount.value
                         : money.list == 0 || isZero(row.price()) ? 0.0
                                                                  : rowDiscount.value / row.price() * 100;
        const int rate = ratePercent(row);
        if (eekColumns)
            cell(price(kroonPrice), sx(380), sx(60));
        else if (rowDiscounts)
            cell(QString::number(p, 'f', 2), sx(380), sx(35));
        cell(price(money.unit), sx(445), sx(60));
        cell(shortNumber(row.amount()), sx(525), sx(35));
        cell(cellAmount(money.list), sx(557), sx(70));
        if (!m_issuer.vatNo().isEmpty() && rate != 0)
            cell(QString::number(rate), sx(420), sx(25));

        // The row is as high as its taller cell, be it the description or the tooth formula.
        nextLine(qMax(descLines, teethLines));
        // The line goes between rows only; below the last one the footer draws its own.
        if (i + 1 < rows.size()) {
            addLine(1);
            advance(3);
        }

        if (!m_visitDates.contains(row.visitDate()))
            m_visitDates << row.visitDate();
    }
    // Put back before the footer, which both measures and draws with m_font.
    m_font = saved;

    // The footer stays whole: laid out without page breaks, and moved to a new page when it
    // overflowed.
    beginBlock();
    // This can run a second time below, so printFooter has to leave the bill, the figures, the
    // dates and the fonts as it found them.
    printFooter();
    if (endBlock() && retakeBlock())
        printFooter();

    renderLastPage();
}

// Paints what is still in the scene and ends the painter. With the setting for two A5 copies the
// upper half of the page is painted twice, one copy above the other; this holds for A4 paper only
// and not for a PDF.
void BILLPRINTOUT::renderLastPage()
{
    const QRect page = pageRect();
    const QRect paper = m_printer->paperRect(QPrinter::DevicePixel).toRect();
    const int width = page.width();
    const int height = page.height();
    const int paperHeight = paper.height();
    const int left = page.left();
    const bool twoCopies = flag("Bills/print2A5toA4") && m_printer->pageLayout().pageSize().id() == QPageSize::A4 &&
                           m_printer->outputFormat() != QPrinter::PdfFormat;
    if (m_painter.isActive()) {
        const QRectF scene = m_scene.sceneRect();
        if (twoCopies) {
            const int half = paperHeight / 2 - left;
            QPen pen(Qt::lightGray);
            pen.setStyle(Qt::DotLine);
            pen.setWidth(1);
            // The cut line is needed in the upper copy only. Deleting the item takes it out of the
            // scene before the lower copy is painted.
            QGraphicsLineItem *cut = m_scene.addLine(scene.left() + left, scene.top() + half - 22, scene.left() + width,
                                                     scene.top() + half - 22, pen);
            const QRectF source(scene.left(), scene.top(), width - 1, height / 2 - 1);
            m_scene.render(&m_painter, QRectF(left, 20, width, half), source, Qt::KeepAspectRatio);
            delete cut;
            m_scene.render(&m_painter, QRectF(left, half, width, half), source, Qt::KeepAspectRatio);
        } else {
            // The scene shares the painter's coordinates, so the last page lands where the others did.
            m_scene.render(&m_painter, scene, scene, Qt::KeepAspectRatio);
        }
    }
    m_scene.clear();
    m_painter.end();
}

// Writes one line of the totals column, the label ending at 460 and the value starting at 470. It
// does not move the cursor; callers step down themselves.
void BILLPRINTOUT::total(const QString &label, const QString &value, const QFont &font)
{
    addRightText(label, sx(460), font, -5);
    addText(value, sx(470), font);
}

// Writes the doctor, the visits and the issuing lines at the left, then goes back up and writes
// the totals and payments beside them at the right. Below follow earlier debts, the prepayment,
// comments, the clinic's text and the card receipts. The standard bill calls it inside a block
// that may be laid out again, so it depends only on data prepared earlier.
void BILLPRINTOUT::printFooter()
{
    const QFont emphasis = flag("Bills/sumBold") ? m_boldFont : m_titleFont;
    const QFont large = m_titleFont;
    addLine(2);
    nextLine(1);

    // Who treated the patient.
    const Data::User doctor = m_bill.doctor();
    const QByteArray licence = doctor.license();
    if (m_bill.type() != Data::Bill::GoodsBill && !flag("Bills/hideDoctor")) {
        QString name = doctor.displayName(false);
        // These two codes are not printed as a licence number after the name, nor is an empty one.
        if (!licence.isEmpty() && licence != "DXXXXX" && licence != "DEEEEE")
            name += QStringLiteral(" (%1)").arg(utf8Text(licence));
        addText(QStringLiteral("%1 %2").arg(doctorTitle(licence), name), 0, m_font);
        const QString responsible = licence == "DXXXXX" ? responsibleDoctorLine(doctor) : QString();
        if (!responsible.isEmpty()) {
            nextLine(1);
            addText(responsible, 0, m_font);
        }
        nextLine(1);
        const QString technician = technicianLine(m_bill);
        if (!technician.isEmpty()) {
            addText(technician, 0, m_font);
            nextLine(1);
        }
    }

    // Visits.
    if (m_bill.type() != Data::Bill::GoodsBill && !m_listedPatient.isComp()) {
        // QDate's own format reads the system's locale.
        const QString dates = visitDatesText(m_visitDates, DateFormat, QLocale::system());
        if (!dates.isEmpty())
            addText(tr("Visiidid: %1").arg(dates), 0, m_font);
        nextLine(1);
    }

    // Who issued and who received.
    QString issued = tr("Arve väljastas");
    const QByteArray quietFirm = noIssueTimeFirm();
    // The time is left out in two cases: the company is the one named in the setting, or
    // "Bills/noDateTime" is on. An empty setting matches no company.
    if (!(!quietFirm.isEmpty() && Model::company().regNo() == quietFirm) && !flag("Bills/noDateTime"))
        issued += QStringLiteral(" (%1)").arg(Socket::dateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    issued += QStringLiteral(": ");
    if (!flag("Bills/noName"))
        issued += Socket::user().displayName(false);
    addText(issued, 0, m_font);
    nextLine(2);
    addText(tr("Arve võttis vastu:"), 0, m_font);
    nextLine(-3);
    if (m_bill.type() != Data::Bill::GoodsBill && licence == "DXXXXX")
        nextLine(-1);

    // The totals column: the bill's own figures, the fund's share being the bill discount it paid.
    const Data::BillSums &sums = m_figures.sums;
    const qint64 discount = m_figures.discount();
    const bool fund = !isZero(m_bill.parameter(QStringLiteral("HKd")).toDouble());
    if (discount != 0 && m_bill.type() != Data::Bill::GoodsBill) {
        total(tr("Visiidi maksumus:"), euros(m_figures.listed), m_font);
        nextLine(1);
        // With a fund, the discount line shows what is left after the fund's part: 3000 and 2000
        // cents give a discount of 10.00. Nothing left means no line.
        if (!fund || discount - sums.netOff != 0) {
            total(tr("Soodustus:"), euros(fund ? discount - sums.netOff : discount), m_font);
            nextLine(1);
        }
        if (fund) {
            total(tr("Tervisekassa maksis:"), euros(sums.netOff), m_font);
            nextLine(1);
        }
    }
    // When VAT is added on top, the sum before it is not the final one, so the large font goes to
    // "KOKKU" further down and not to "Summa".
    const bool vatOnTop = m_bill.parameter(QStringLiteral("vat")).toDouble() > 0;
    if (m_bill.type() == Data::Bill::SalesBill || m_bill.type() == Data::Bill::GoodsBill) {
        if (m_bill.type() == Data::Bill::GoodsBill && discount != 0) {
            total(tr("Soodustus:"), euros(discount), m_font);
            nextLine(1);
        }
        if (sums.net() != 0) {
            if (flag("Bills/sumBold") && !vatOnTop)
                total(tr("SUMMA:"), euros(sums.net()), large);
            else
                total(tr("Summa:"), euros(sums.net()), m_font);
            nextLine(1);
        }
        // VAT is itemised only for an issuer with a VAT number, one line for each rate that has
        // any VAT after the discount.
        if (!m_issuer.vatNo().isEmpty()) {
            if (m_figures.vatFree != 0) {
                total(tr("Sh. KM-ta:"), euros(m_figures.vatFree), m_font);
                nextLine(1);
            }
            for (auto it = m_figures.vatByRate.cbegin(); it != m_figures.vatByRate.cend(); ++it) {
                if (it.value() == 0)
                    continue;
                total(tr("KM %1%:").arg(it.key()), euros(it.value()), m_font);
                nextLine(1);
            }
        }
    }
    const double credited = std::fabs(m_bill.parameter(QStringLiteral("creditAmnt")).toDouble());
    if (!isZero(credited)) {
        total(tr("Krediteeritud:"), euros(credited), m_font);
        nextLine(1);
    }
    if (vatOnTop && (m_bill.type() == Data::Bill::SalesBill || m_bill.type() == Data::Bill::GoodsBill)) {
        // The total less the credited sum, never below zero: 12400 cents with 124 credited print
        // as 0.
        double all = sums.total() / 100.0 - credited;
        if (isZero(all) || all < 0)
            all = 0;
        total(tr("KOKKU:"), euros(all), flag("Bills/sumBold") ? large : m_font);
        nextLine(1);
    }

    // Payments.
    const Data::BillPaymentList payments = m_bill.payments();
    int counted = 0;
    for (const Data::BillPayment &payment : payments)
        counted += isZero(payment.amount()) ? 0 : 1;
    if (counted == 0) {
        if (sums.total() != 0) {
            total(tr("Tasutud:"), euros(0.0), m_font);
            nextLine(2);
        } else {
            nextLine(1);
        }
    } else {
        nextLine(1);
        // The label goes out without a step down, so the first payment stands on the same line to
        // its right.
        addRightText(tr("Klient tasunud:"), sx(460), m_font, -5);
    }
    double paid = 0;
    const bool noDate = flag("Bills/noPaymentDate");
    for (const Data::BillPayment &payment : payments) {
        if (isZero(payment.amount()))
            continue;
        double tendered = 0;
        double back = 0;
        // As on the small bill, the line shows the money handed over, while the sum paid grows by
        // the payment's amount: 20 given and 5 returned for 15 adds 15.
        if (payment.parameters().contains(QStringLiteral("pTotal")) && payment.parameters().contains(QStringLiteral("pBack"))) {
            tendered = payment.parameter(QStringLiteral("pTotal")).toDouble();
            back = payment.parameter(QStringLiteral("pBack")).toDouble();
        }
        double a = payment.amount();
        if (payment.billType() == 4 && payment.parameter(QStringLiteral("direction")) == QLatin1String("1"))
            a = -a;
        const QString currency = payment.parameter(QStringLiteral("cur"));
        QString line = QStringLiteral("%1 %2\t (").arg(amount(isZero(tendered) ? a : tendered), currency);
        if (!noDate)
            line += payment.date().toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(", ");
        line += Model::payTypeName(quint8(payment.paymentType())) + QLatin1Char(')');
        addText(line, sx(470), m_font);
        nextLine(1);
        if (back > 1e-12) {
            total(tr("Tagasi antud:"), QStringLiteral("%1 %2").arg(amount(back), currency), m_font);
            nextLine(1);
        }
        paid += currency == QLatin1String("EEK") ? a / Money::KroonsPerEuro : a;
    }
    if (counted > 1) {
        total(tr("Kokku tasutud:"), amount(paid), m_font);
        nextLine(1);
    }

    // Left to pay.
    double rest = sums.total() / 100.0 - paid - credited;
    // With this setting the amount to pay includes the earlier bills: 30 for this one and 20 for
    // those make 50. The list was filled under the same setting in fetchServerData.
    if (flag("Bills/printDebt"))
        rest += Data::Bill::totalAmountDue(m_earlierBills, false);
    // Only the noise of the subtraction is flattened, so that a paid bill does not print as a
    // negative zero.
    if (std::fabs(rest) <= 1e-12)
        rest = 0;
    total(tr("TASUDA JÄÄNUD:"), euros(rest), emphasis);

    const double fundLimit = m_bill.parameter(QStringLiteral("HKlimit")).toDouble();
    // The fund's remaining limit is shown only when the fund paid part of this bill and the bill
    // carries a limit.
    if (fund && !isZero(fundLimit)) {
        nextLine(2);
        total(tr("Hüvitise jääk:"), euros(fundLimit), m_font);
    }
    // The second setting hides only the list of earlier bills; their sum is in the amount to pay
    // either way.
    if (flag("Bills/printDebt") && !flag("Bills/printNoDetailedDebt"))
        printPreviousDebts(m_earlierBills);
    nextLine(1);
    if (flag("Bills/showEEK")) {
        addText(QStringLiteral("%1 EEK").arg(amount(rest * Money::KroonsPerEuro)), sx(470), emphasis);
        nextLine(1);
    }
    if (m_balance > 0) {
        nextLine(1);
        addText(tr("Kliendi ettemaks: ") + QStringLiteral("%1 EUR\t").arg(amount(m_balance)), 0, m_font);
    }

    // The comment, only on A4 where it has room.
    const QString comment = m_bill.parameter(QStringLiteral("bComm")).trimmed();
    bool commented = false;
    if (!comment.isEmpty() && m_printer->pageLayout().pageSize().id() == QPageSize::A4 && flag("Bills/printBComm")) {
        nextLine(1);
        addText(tr("Märkused / kommentaarid:"), 0, m_boldFont);
        nextLine(1);
        // Measured at the width the block is drawn with, so the step below it fits the wrapped
        // text; the extra line parts it from what follows.
        const int lines = textLines(comment, sx(600));
        addTextBlock(comment, 0, 0, sx(600), Qt::AlignLeft);
        nextLine(lines + 1);
        commented = true;
    }

    // The clinic's own text, else a note on paying by transfer; both as plain text.
    const QString billText = m_issuer.parameters().value(QStringLiteral("BillText")).toString();
    if (m_bill.status().status() != Data::BillPaid && billText.isEmpty()) {
        QString note = tr("Ülekandega tasumisel palume märkida selgituseks arve numbri!");
        // Where the firm uses reference numbers and the bill has one, a transfer bill asks for
        // that number and other bills print no note. Without a reference number the general note
        // stands.
        if (flag("Bills/refNo") && !m_bill.parameter(QStringLiteral("ref")).isEmpty())
            note = m_bill.paymentType() == 1 ? tr("Ülekandega tasumisel palume märkida viitenumbri ja selgituseks arve numbri!")
                                             : QString();
        if (!note.isEmpty()) {
            // The comment has already left an empty line behind it.
            if (!commented)
                nextLine(1);
            addTextBlock(note, 0, 0, sx(450), Qt::AlignHCenter);
        }
    }
    if (!billText.isEmpty()) {
        const int lines = textLines(billText, sx(600));
        addTextBlock(billText, 0, 0, sx(600), Qt::AlignLeft);
        nextLine(lines);
    }

    // A copy of each card-terminal receipt.
    const Data::TransactionList transactions = m_bill.transactionList();
    // A terminal that prints its own receipt (the workstation's setting) leaves the bill without copies.
    if (flag("Modules/terminalIngenico") && !SettingsSystem().value(QStringLiteral("Terminal/Check")).toBool()
        && !transactions.isEmpty()) {
        const bool a5 = m_printer->pageLayout().pageSize().id() == QPageSize::A5;
        // On A5 the pairs of data share a line, the second part starting at 320. On A4 the second
        // part goes to the next line at the left edge, which is why the line steps below depend on
        // a5.
        const int col2 = a5 ? 320 : 0;
        for (const Data::Transaction &transaction : transactions) {
            const Data::StringMap data = transaction.transactionData();
            const Data::StringMap terminal = transaction.terminalData();
            const Data::StringMap card = transaction.cardData();
            nextLine(2);
            addText(tr("KAARDIMAKSE"), 0, m_font);
            nextLine(1);
            addText(tr("Kviitung: %1").arg(data.value(QStringLiteral("Stan"))), 0, m_font);
            addText(tr("Aeg: %1").arg(data.value(QStringLiteral("DateTime"))), sx(150), m_font);
            if (!a5)
                nextLine(1);
            addText(tr("Terminal: %1").arg(terminal.value(QStringLiteral("ID"))), col2, m_font);
            addText(tr("Kassa: %1").arg(terminal.value(QStringLiteral("PayDesk"))), sx(150) + col2, m_font);
            nextLine(a5 ? 1 : 2);
            addText(tr("Maksekaart: %1  %2  %3")
                        .arg(card.value(QStringLiteral("CardName")), card.value(QStringLiteral("Pan")),
                             card.value(QStringLiteral("Expires"))),
                    0, m_font);
            if (!a5)
                nextLine(1);
            addText(tr("Autoriseerimise nr: %1\t%2")
                        .arg(data.value(QStringLiteral("AuthorizationNo")), data.value(QStringLiteral("Type"))),
                    col2, m_font);
            nextLine(1);
            // The terminal gives the amount in cents: "1250" prints as 12.50.
            addText(tr("Summa: %1 %2")
                        .arg(amount(data.value(QStringLiteral("Amount")).toDouble() / 100),
                             data.value(QStringLiteral("CurrencyName"))),
                    0, m_font);
            if (data.value(QStringLiteral("PINVerified")) == QLatin1String("1")) {
                if (!a5)
                    nextLine(2);
                addText(tr("PIN KONTROLLITUD"), col2, m_font);
            }
        }
    }
}

// Lists the earlier unpaid bills in a small table under the totals. Without such bills nothing is
// drawn, not even the heading. The font is made a point smaller for the table and put back at the
// end, since printFooter goes on writing with it.
void BILLPRINTOUT::printPreviousDebts(const Data::BillList &bills)
{
    if (bills.isEmpty())
        return;
    nextLine(4);
    addText(tr("Varasemad tasumata arved:"), 0, m_font);
    nextLine(1);
    const QFont saved = m_font;
    m_font.setPointSize(m_font.pointSize() - 1);
    addLine(9);
    advance(10);
    addText(tr("arve"), 0, m_boldFont);
    addText(tr("maksetähtaeg"), 45, m_boldFont);
    addText(tr("tasuda jäänud"), 555, m_boldFont);
    addLine(17);
    advance(18);
    for (const Data::Bill &bill : bills) {
        addText(utf8Text(bill.billNo()), 0, m_font);
        addText(bill.payDate().toString(DateFormat), 45, m_font);
        addText(amount(bill.amountDue(false)), 555, m_font);
        nextLine(1);
    }
    m_font = saved;
    addLine(2);
    nextLine(2);
}

// Draws the bill of the firm named in the settings, with a confirmation for the payer to sign. It
// draws with m_painter, which printData has begun, and ends it. Since printData takes this path
// before fetchServerData, the patient's data come from the bill itself.
void BILLPRINTOUT::printConfirmedBill(const QVariant &data, QPrinter *printer)
{
    const Data::Bill bill = data.value<Data::Bill>();
    m_printer = printer;

    // The logo of the clinic the user works in, as the Finnish layout takes it.
    const Data::Clinic company = Model::company();
    const Data::Clinic signedIn = Socket::clinic();
    QString logoFile;
    if (!signedIn.regNo().isEmpty() && !signedIn.licenceNo().isEmpty())
        logoFile = utf8Text(signedIn.logo());
    else if (signedIn.useLogo() == 2)
        logoFile = utf8Text(signedIn.logo());
    else if (signedIn.useLogo() == 1 && company.useLogo() != 0)
        logoFile = utf8Text(company.logo());
    QPixmap logo;
    // Loading is part of the condition: without a file that can be read there is neither a picture
    // nor the space for one.
    if (!logoFile.isEmpty() && logo.load(logoFile) && m_painter.isActive()) {
        m_painter.drawPixmap(m_left + 260, m_y - 10, logo);
        advance(120);
    }

    m_painter.setFont(m_titleFont);
    nextLine(1);
    drawText(tr("Arve nr."), 290);
    drawText(Data::billPrefixedNumber(bill), 350);
    m_painter.setFont(m_font);
    nextLine(2);

    // Sets the painter back to m_font after the bold label, so the value drawn next is in the
    // normal font.
    const auto label = [this](const QString &text, int x) {
        m_painter.setFont(m_boldFont);
        drawText(text, x);
        m_painter.setFont(m_font);
    };
    const Data::Patient patient = bill.patient();
    label(tr("Tellija/maksja:"), 0);
    nextLine(1);
    drawText(QStringLiteral("%1 %2").arg(patient.firstName(), patient.lastName()), 0);
    label(tr("Väljastatud:"), 400);
    // This is the day of printing, not the day the bill was closed.
    drawText(Socket::dateTime().date().toString(DateFormat), 500);
    nextLine(1);
    QString address = QStringLiteral("%1, %2").arg(patient.address(), RegionModel::name(patient.city()));
    if (!patient.zip().isEmpty())
        address += QStringLiteral(", %1").arg(patient.zip());
    drawText(address, 0);
    label(tr("Tingimused:"), 400);
    drawText(Model::payTypeName(quint8(bill.paymentType())), 500);
    nextLine(1);
    if (bill.paymentType() == 1) {
        label(tr("maksetähtaeg:"), 400);
        drawText(bill.payDate().toString(DateFormat), 500);
        nextLine(1);
        label(tr("viivis:"), 400);
        drawText(tr("%1% päevas").arg(Socket::value("Bills/interest", Data::FirmLevel, QStringLiteral("0,5")).toString()), 500);
        nextLine(1);
    }
    nextLine(2);

    const bool eekColumns = flag("Bills/showEEK");
    const QFont saved = m_font;
    // m_font is made smaller for the rows; the headings are bold, and the painter gets the smaller
    // font only after them.
    m_font.setPointSize(m_font.pointSize() - 1);
    m_painter.setFont(m_boldFont);
    drawRule(false);
    advance(10);
    drawText(tr("Nr."), 0);
    drawText(tr("Nimetus"), 20);
    drawText(tr("Kogus"), 520);
    if (eekColumns) {
        drawText(tr("Hind (EEK)"), 390);
        drawText(tr("Hind (EUR)"), 455);
    } else {
        drawText(tr("Hind"), 455);
    }
    drawText(eekColumns ? tr("Summa (EUR)") : tr("Summa"), 565);
    advance(4);
    drawRule(false);
    advance(12);
    m_painter.setFont(m_font);

    const bool eek = isEek(bill);
    const Figures figures = BILLPRINTOUT::figures(bill);
    const Data::BillSums &sums = figures.sums;
    const Data::BillRowList rows = bill.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const Data::BillRow &row = rows.at(i);
        const double kroonPrice = eek ? row.price() : row.price() * Money::KroonsPerEuro;
        drawText(QString::number(i + 1), 0);
        drawText(row.serviceDesc(), 20);
        drawText(shortNumber(row.amount()), 520);
        if (eekColumns)
            drawText(price(kroonPrice), 390);
        drawText(price(figures.rows.at(i).unit), 455);
        drawText(cellAmount(figures.rows.at(i).list), 565);
        nextLine(1);
    }
    advance(-4);
    drawRule(false);
    nextLine(1);
    m_font = saved;
    m_painter.setFont(m_font);

    const qint64 d = figures.discount();
    // The discount prints in one of two places: here with the sum before it, or below, without
    // that sum, for a bill of goods.
    if (d != 0 && bill.type() != Data::Bill::GoodsBill) {
        drawText(tr("Visiidi maksumus:"), 330);
        drawText(euros(figures.listed), 450);
        nextLine(1);
        drawText(tr("Soodustus:"), 370);
        drawText(euros(d), 450);
        nextLine(1);
    }
    if (bill.type() == Data::Bill::GoodsBill) {
        if (d != 0) {
            drawText(tr("Soodustus:"), 370);
            drawText(euros(d), 450);
            nextLine(1);
        }
        if (sums.net() != 0) {
            drawText(tr("Summa:"), 385);
            drawText(euros(sums.net()), 450);
            nextLine(1);
        }
    }
    // The VAT the bill asks on top, that the total holds.
    if (sums.vat() != 0) {
        drawText(tr("KM:"), 385);
        drawText(euros(sums.vat()), 450);
        nextLine(1);
    }
    const double credited = std::fabs(bill.parameter(QStringLiteral("creditAmnt")).toDouble());
    if (!isZero(credited)) {
        drawText(tr("Krediteeritud:"), 370);
        drawText(euros(credited), 450);
        nextLine(1);
    }
    nextLine(2);
    m_painter.setFont(m_titleFont);
    drawText(tr("KOKKU:"), 376);
    // Payments are not taken off here: "KOKKU" is the bill's sum less what was credited, and the
    // payments are listed under it.
    const double due = sums.total() / 100.0 - credited;
    drawText(euros(due), 450);
    nextLine(1);
    if (eekColumns) {
        drawText(QStringLiteral("%1 EEK").arg(amount(due * Money::KroonsPerEuro)), 450);
        nextLine(1);
    }
    m_painter.setFont(m_font);

    const Data::BillPaymentList payments = bill.payments();
    if (!payments.isEmpty()) {
        nextLine(1);
        drawText(tr("Klient maksis:"), 360);
    }
    double paid = 0;
    int printed = 0;
    for (const Data::BillPayment &payment : payments) {
        if (isZero(payment.amount()))
            continue;
        double value = payment.amount();
        if (payment.billType() == 4 && payment.parameter(QStringLiteral("direction")) == QLatin1String("1"))
            value = -value;
        paid += value;
        QString kind;
        switch (payment.paymentType()) {
        case 2:
            kind = tr("kaardimakse");
            break;
        case 0:
            kind = tr("sularaha");
            break;
        case 3:
            kind = tr("ettemaks");
            break;
        // Any kind other than card, cash and prepayment is named a transfer.
        default:
            kind = tr("ülekanne");
            break;
        }
        drawText(QStringLiteral("%1 %2\t (%3, %4)")
                     .arg(amount(value), bill.parameter(QStringLiteral("cur")),
                          payment.date().toString(QStringLiteral("dd.MM.yy")), kind),
                 450);
        nextLine(1);
        ++printed;
    }
    if (printed >= 2) {
        drawText(tr("Kokku makstud:"), 360);
        drawText(euros(paid), 450);
    }

    const Data::Clinic issuer = Model::billingClinic(quint16(bill.clinic().id()), true);
    const Data::ClinicBankAccountList accounts = issuer.accounts();
    // The closing text has a fixed place near the foot of the page, moved up by 22 for each
    // further bank account: one account starts it at 780, three at 736. This leaves room for the
    // account lines at the very end.
    m_y = 780 - 22 * (accounts.size() - 1);
    drawText(tr("Kõik kaubad ja teenused kuuluvad kuni ülekande täieliku teostamiseni kauba müüjale. Käesoleva arve "
                "väljatrükkimine"),
             0);
    nextLine(1);
    drawText(tr("kliendi poolt on Eesti Vabariigi seaduste kohaselt piisav raamatupidamiskande tegemiseks."), 0);
    nextLine(1);
    drawText(tr("Vastavalt Raamatupidamise seaduse §7 p.7 tuleb arve saaja enda poolt allkirjastada."), 0);
    nextLine(1);
    drawText(tr("Arve kehtib ühekordse lepinguna, viivis 0,5% päevas."), 0);
    nextLine(4);
    label(tr("Olen arve kätte saanud ja arvega täielikult nõus:"), 0);
    nextLine(2);
    drawText(tr("Maksja kinnitus:"), 0);
    nextLine(3);
    drawText(QString(75, QLatin1Char('_')), 0);
    nextLine(1);
    drawText(tr("Kuupäev"), 50);
    drawText(tr("nimi"), 200);
    drawText(tr("allkiri"), 500);
    nextLine(3);
    label(tr("Arve väljastas:"), 0);
    nextLine(1);
    if (!flag("Bills/noName"))
        drawText(Socket::user().displayName(false), 0);
    nextLine(3);
    drawRule(true);
    drawText(QStringLiteral("%1 | Reg. nr. %2 | %3 | Telefon: %4")
                 .arg(issuer.name(), utf8Text(issuer.regNo()), issuer.address(), utf8Text(issuer.phone1())),
             0);
    for (const Data::ClinicBankAccount &account : accounts) {
        nextLine(1);
        drawText(QStringLiteral("%1 - a/a %2 | IBAN: %3 | SWIFT: %4")
                     .arg(account.name(), utf8Text(account.account()), utf8Text(account.iban()), utf8Text(account.swift())),
                 0);
    }
    m_painter.end();
}

// Prints the bill for a receipt printer: one narrow column in m_scene, rendered sheet by sheet,
// after which the painter is ended. `clinic` is the bill's clinic from the clinic list, whose
// address, telephone and closing text are used, while the first name and the VAT number are the
// company's.
void BILLPRINTOUT::printReceipt(const Data::Bill &bill, const Data::Clinic &clinic)
{
    const QRect paper = m_printer->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = pageRect();
    m_scene.clear();
    m_scene.setSceneRect(QRect(0, 0, paper.width(), paper.height()));
    m_left = 0;
    // A receipt longer than the paper goes on on the next sheet, in the same columns.
    const auto line = [this, paper, page](int lines) {
        m_y += lineOffset(lines);
        if (m_y > paper.height() - lineOffset(2)) {
            if (m_painter.isActive()) {
                m_scene.render(&m_painter, QRectF(page.left(), 0, m_scene.width() - 2 * page.left(), m_scene.height()),
                               QRectF(0, 0, m_scene.width(), m_scene.height()), Qt::KeepAspectRatio);
                m_printer->newPage();
            }
            m_scene.clear();
            m_y = lineOffset(1);
        }
    };
    const auto text = [this](const QString &value, int x, const QFont &font, int dy = 0) {
        m_scene.addSimpleText(value, font)->setPos(sx(x), m_y + dy);
    };

    int logoSpace = 0;
    if (flag("Bills/printSmallLogo")) {
        QPixmap logo = clinicLogo(quint16(bill.clinic().id()));
        if (!logo.isNull()) {
            logo = logo.scaled(sx(100), sx(80), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_scene.addPixmap(logo)->setPos(int(m_scene.width()) / 2 - logo.width() / 2 - page.left(), 0);
            // The part of the logo that reaches below the first text; the whole receipt moves down
            // by it.
            logoSpace = qMax(0, int(logo.height() - (m_y + m_printer->pageLayout().margins().top())));
        }
    }
    advance(logoSpace);
    line(1);
    advance(5);

    const Data::Clinic company = Model::company();
    text(company.name(), 0, m_font);
    line(1);
    text(clinic.name(), 0, m_font);
    line(1);
    text(QStringLiteral("%1 %2 %3").arg(clinic.address(), RegionModel::name(clinic.city()), clinic.zip()), 0, m_font);
    line(1);
    QString phone = utf8Text(clinic.phone1());
    if (!phone.contains(QLatin1String("+372")))
        phone.prepend(QStringLiteral("+372 "));
    text(phone, 0, m_font);
    line(1);
    text(QStringLiteral("KM number: %1").arg(utf8Text(company.vatNo())), 0, m_font);
    line(1);
    text(QStringLiteral("Registrikood: %1").arg(utf8Text(bill.companyRegNo())), 0, m_font);
    line(2);
    text(QStringLiteral("Arve number: %1").arg(utf8Text(Data::billPrefixedNumber(bill))), 0, m_titleFont);
    text(Socket::dateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")), 200, m_font, 2);
    line(2);

    QString name = bill.patient().fullName(false);
    // The leading :: picks the function, since the variable company declared above hides it.
    const Data::Company payor = ::company(uint(bill.parameter(QStringLiteral("comp")).toInt()));
    // A paying company comes first; the guardian is looked up only when there is none.
    if (payor.id() != 0) {
        name = payor.name();
    } else if (bill.parameters().contains(QStringLiteral("guardian"))) {
        const Data::Patient guardian = listedPatient(bill.parameter(QStringLiteral("guardian")).toUInt());
        if (guardian.id() != 0)
            name = guardian.fullName(false);
    }
    text(QStringLiteral("Klient: %1").arg(name), 0, m_font);
    line(1);
    advance(8);
    text(tr("Artikkel"), 0, m_font);
    text(tr("Kogus"), 130, m_font);
    text(tr("Hind"), 170, m_font);
    text(tr("Summa"), 220, m_font);
    line(1);
    advance(4);
    const auto rule = [this] { m_scene.addLine(0, m_y, m_scene.width() - 25, m_y); };
    rule();

    const bool eek = isEek(bill);
    const Figures figures = BILLPRINTOUT::figures(bill);
    const Data::BillRowList rows = bill.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const Data::BillRow &row = rows.at(i);
        auto *description = new QGraphicsTextItem;
        description->setFont(m_font);
        description->setPlainText(row.serviceDesc());
        description->setTextWidth(sx(115));
        description->setPos(0, m_y - 2);
        m_scene.addItem(description);
        // Measured before line() is called, which may delete the item. It rounds down for the same
        // reason as on the small bill: the item's margins are part of its height.
        const int lines = qMax(1, int(description->boundingRect().height()) / qMax(1, m_lineHeight));
        text(shortNumber(row.amount()), 130, m_font, 2);
        text(price(figures.rows.at(i).unit), 170, m_font, 2);
        text(cellAmount(figures.rows.at(i).list), 220, m_font, 2);
        line(lines);
    }
    advance(4);
    rule();
    line(1);

    const qint64 d = figures.discount();
    // Takes whole cents, so a sum kept in euros has to be converted before it is passed.
    const auto totalLine = [&](const QString &label, qint64 cents, const QFont &font) {
        text(label, 0, font);
        text(euros(cents), 120, font);
    };
    const bool sales = bill.type() == Data::Bill::SalesBill || bill.type() == Data::Bill::GoodsBill;
    if (d != 0 && bill.type() != Data::Bill::GoodsBill) {
        totalLine(tr("Visiidi maksumus:"), figures.listed, m_font);
        line(1);
    }
    if (d != 0) {
        if (sales)
            totalLine(tr("Soodustus:"), d, m_font);
        line(1);
    }
    if (sales && figures.sums.vat() != 0) {
        totalLine(tr("KM:"), figures.sums.vat(), m_font);
        line(1);
    }
    // Despite its name this is the bill's total, with the VAT shown on the line above included.
    const qint64 net = figures.sums.total();
    if (net != 0) {
        totalLine(tr("Summa:"), net, m_titleFont);
        line(1);
    }

    const Data::BillPaymentList payments = bill.payments();
    int counted = 0;
    for (const Data::BillPayment &payment : payments)
        counted += isZero(payment.amount()) ? 0 : 1;
    // On the receipt the payments are taken to be in the bill's currency: it is printed beside
    // them, and it also decides whether they are turned from kroons into euros.
    const QString currency = bill.parameter(QStringLiteral("cur"));
    if (counted == 0) {
        if (net == 0) {
            line(1);
        } else {
            text(tr("Tasutud:"), 0, m_font);
            text(QStringLiteral("0.00 EUR"), 120, m_font);
            line(2);
        }
    } else {
        line(1);
        text(tr("Klient tasunud:"), 0, m_font);
    }
    double paid = 0;
    for (const Data::BillPayment &payment : payments) {
        if (isZero(payment.amount()))
            continue;
        double value = payment.amount();
        if (payment.billType() == 4 && payment.parameter(QStringLiteral("direction")) == QLatin1String("1"))
            value = -value;
        double tendered = 0;
        double back = 0;
        if (payment.parameters().contains(QStringLiteral("pTotal")) && payment.parameters().contains(QStringLiteral("pBack"))) {
            tendered = payment.parameter(QStringLiteral("pTotal")).toDouble();
            back = payment.parameter(QStringLiteral("pBack")).toDouble();
        }
        text(QStringLiteral("%1 %2  (%3, %4)")
                 .arg(amount(isZero(tendered) ? value : tendered), currency,
                      payment.date().toString(QStringLiteral("dd.MM.yy")), Model::payTypeName(quint8(payment.paymentType()))),
             120, m_font);
        line(1);
        if (!isZero(back)) {
            text(tr("Tagasi antud:"), 0, m_font);
            text(QStringLiteral("%1 %2").arg(amount(back), currency), 120, m_font);
            line(1);
        }
        paid += eek ? value / Money::KroonsPerEuro : value;
    }
    if (counted > 1) {
        // `paid` is added up in euros, while totalLine expects cents.
        totalLine(tr("Kokku tasutud:"), Money::toCents(paid), m_font);
        line(1);
    }

    // The clinic's text prints as typed, never as markup.
    const QString billText = clinic.parameters().value(QStringLiteral("BillText")).toString();
    if (!billText.trimmed().isEmpty()) {
        line(1);
        auto *item = new QGraphicsTextItem;
        // Without the margin the item's height is that of the text alone, so the number of lines
        // below can be rounded up without counting one too many.
        item->document()->setDocumentMargin(0);
        item->document()->setDefaultFont(m_font);
        item->setPlainText(billText);
        item->setTextWidth(m_scene.width() - 20);
        item->setPos(0, m_y);
        m_scene.addItem(item);
        // The height is read before line() runs, as its argument; line() may then empty the scene
        // and delete the item.
        line(qMax(1, int(std::ceil(item->boundingRect().height() / qMax(1, m_lineHeight)))));
    }
    line(3);
    // A two-point dot three lines below the last text, so that the printed content reaches down to
    // there.
    m_scene.addSimpleText(QStringLiteral("."), QFont(QStringLiteral("Arial"), 2))->setPos(0, m_y);

    // Paints the last sheet with the same margins as the full sheets in line(), but without asking
    // for a new page.
    if (m_painter.isActive())
        m_scene.render(&m_painter, QRectF(page.left(), 0, m_scene.width() - 2 * page.left(), m_scene.height()),
                       QRectF(0, 0, int(m_scene.width()), int(m_scene.height())), Qt::KeepAspectRatio);
    m_scene.clear();
    m_painter.end();
}
