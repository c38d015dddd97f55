#include "client/src/billadmin/einvoice.h"

#include "data/core/iban.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/records/billfigures.h"

#include <QFile>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <optional>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>

// The schema travels in the library's resources, which a static library registers only when asked.
static void registerEInvoiceSchema()
{
    Q_INIT_RESOURCE(billadmin);
}

namespace {

// Texts from records may hold control characters XML cannot carry (a pasted name, a scanner's
// code); they are left out rather than making the whole file one the accounting program refuses.
bool carried(QChar c)
{
    const ushort u = c.unicode();
    return u >= 0x20 ? (u != 0xFFFE && u != 0xFFFF) : (u == '\t' || u == '\n' || u == '\r');
}

QString xmlText(const QString &text)
{
    // Nearly every text is clean: it is taken as it is, not copied.
    if (std::all_of(text.cbegin(), text.cend(), carried))
        return text;
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (carried(c))
            clean += c;
    }
    return clean;
}

// The characters of a text as the file carries it, counted as the schema counts them: a
// surrogate pair is one character, a lone half one too. Counted in place: a month's bills have
// some twenty texts each to measure.
int writtenLength(const QString &text)
{
    int length = 0;
    bool afterHigh = false;
    for (const QChar c : text) {
        if (!carried(c))
            continue;
        if (afterHigh && c.isLowSurrogate()) {
            afterHigh = false;
            continue;
        }
        afterHigh = c.isHighSurrogate();
        ++length;
    }
    return length;
}

// A writer that lays the elements out one a line, indented by tabs, as the accounting programs
// expect; `inline` blocks stay on one line. It writes what an XML stream writer would write (texts
// escaped, attributes' blanks too, an element closed at once when nothing went into it) straight
// onto the end of the file's text: a month's file is some hundred thousand elements, so each piece
// is measured first and written into room taken at once, not appended a character at a time.
class InvoiceWriter
{
public:
    using Pairs = std::initializer_list<QPair<QString, QString>>;

    explicit InvoiceWriter(QString *out, int depth = 0) : m_out(out), m_depth(depth) {}

    void open(const QString &name, Pairs attributes = {})
    {
        indent();
        start(name);
        for (const auto &attribute : attributes)
            this->attribute(attribute.first, xmlText(attribute.second));
        newLine();
        ++m_depth;
    }
    void close()
    {
        --m_depth;
        indent();
        end();
        newLine();
    }
    // An element of text on a line of its own.
    void leaf(const QString &name, const QString &text)
    {
        finishTag();
        const QString clean = xmlText(text);
        QChar *to = room(m_depth + elementLength(name, clean) + 1);
        to = std::fill_n(to, m_depth, QLatin1Char('\t'));
        to = element(to, name, clean);
        *to = QLatin1Char('\n');
    }
    // An element the standard lets out: an empty one it would refuse, or take for a value.
    void optional(const QString &name, const QString &text)
    {
        if (!text.isEmpty())
            leaf(name, text);
    }
    void empty(const QString &name, const QString &attribute, const QString &value)
    {
        indent();
        start(name);
        this->attribute(attribute, value);
        put(room(2), QLatin1String("/>"));
        m_tagOpen = false;
        m_names.removeLast();
        newLine();
    }
    // Several elements on one line: each (name, text) a leaf, "<" opens and ">" closes a level.
    void line(Pairs items)
    {
        indent();
        for (const auto &item : items) {
            if (item.first == QLatin1String("<"))
                start(item.second);
            else if (item.first == QLatin1String(">"))
                end();
            else
                textElement(item.first, item.second);
        }
        newLine();
    }
    void start(const QString &name)
    {
        finishTag();
        QChar *to = room(1 + name.size());
        *to = QLatin1Char('<');
        put(to + 1, name);
        m_names.append(name);
        m_tagOpen = true;
    }
    void end()
    {
        if (m_tagOpen) {
            put(room(2), QLatin1String("/>"));
            m_tagOpen = false;
        } else {
            const QString &name = m_names.last();
            QChar *to = put(room(3 + name.size()), QLatin1String("</"));
            *put(to, name) = QLatin1Char('>');
        }
        m_names.removeLast();
    }
    void indent()
    {
        finishTag();
        std::fill_n(room(m_depth), m_depth, QLatin1Char('\t'));
    }
    void newLine()
    {
        finishTag();
        *room(1) = QLatin1Char('\n');
    }
    void setDepth(int depth) { m_depth = depth; }

private:
    // Room for `count` more characters at the end of the text, to be written in place; the text
    // grows by its own steps, so that a file without a reserve still grows in few copies.
    QChar *room(int count)
    {
        const int at = m_out->size();
        m_out->resize(at + count);
        return m_out->data() + at;
    }
    static QChar *put(QChar *to, const QString &text)
    {
        return std::copy(text.cbegin(), text.cend(), to);
    }
    static QChar *put(QChar *to, QLatin1String text)
    {
        for (const char c : text)
            *to++ = QLatin1Char(c);
        return to;
    }
    // The reference a character is written as, or none when it stands as it is; in an attribute
    // the blanks too, which its reader would fold.
    static QLatin1String entity(QChar c, bool inAttribute)
    {
        switch (c.unicode()) {
        case '<': return QLatin1String("&lt;");
        case '>': return QLatin1String("&gt;");
        case '&': return QLatin1String("&amp;");
        case '"': return QLatin1String("&quot;");
        case '\t': return inAttribute ? QLatin1String("&#9;") : QLatin1String();
        case '\n': return inAttribute ? QLatin1String("&#10;") : QLatin1String();
        case '\r': return inAttribute ? QLatin1String("&#13;") : QLatin1String();
        default: return QLatin1String();
        }
    }
    static int escapedLength(const QString &text, bool inAttribute)
    {
        int length = text.size();
        for (const QChar c : text) {
            const QLatin1String reference = entity(c, inAttribute);
            if (!reference.isEmpty())
                length += reference.size() - 1;
        }
        return length;
    }
    static QChar *putEscaped(QChar *to, const QString &text, bool inAttribute)
    {
        for (const QChar c : text) {
            const QLatin1String reference = entity(c, inAttribute);
            if (reference.isEmpty())
                *to++ = c;
            else
                to = put(to, reference);
        }
        return to;
    }
    // "<name>text</name>", the text already cleaned.
    static int elementLength(const QString &name, const QString &clean)
    {
        return 2 * name.size() + escapedLength(clean, false) + 5;
    }
    static QChar *element(QChar *to, const QString &name, const QString &clean)
    {
        *to++ = QLatin1Char('<');
        to = put(to, name);
        *to++ = QLatin1Char('>');
        to = putEscaped(to, clean, false);
        to = put(to, QLatin1String("</"));
        to = put(to, name);
        *to++ = QLatin1Char('>');
        return to;
    }
    void textElement(const QString &name, const QString &text)
    {
        finishTag();
        const QString clean = xmlText(text);
        element(room(elementLength(name, clean)), name, clean);
    }
    void attribute(const QString &name, const QString &value)
    {
        QChar *to = room(name.size() + escapedLength(value, true) + 4);
        *to++ = QLatin1Char(' ');
        to = put(to, name);
        to = put(to, QLatin1String("=\""));
        to = putEscaped(to, value, true);
        *to = QLatin1Char('"');
    }
    void finishTag()
    {
        if (m_tagOpen) {
            *room(1) = QLatin1Char('>');
            m_tagOpen = false;
        }
    }

    QString *m_out;
    int m_depth;
    QVarLengthArray<QString, 8> m_names;
    bool m_tagOpen = false;
};

QString cents(qint64 value)
{
    return Money::text(value);
}

QString billNumber(const Data::Bill &bill)
{
    return QString::fromLatin1(Data::billPrefixedNumber(bill));
}

QString isoDate(const QDate &date)
{
    // The fixed form by hand: a month's bills have five dates each. Years the form has no four
    // digits for (and no date) are left to Qt, which writes nothing for them.
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 0 || year > 9999)
        return date.toString(Qt::ISODate);
    const char text[10] = {char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                           char('0' + year % 10),   '-',
                           char('0' + month / 10), char('0' + month % 10), '-',
                           char('0' + day / 10),    char('0' + day % 10)};
    return QString::fromLatin1(text, 10);
}

// A quantity as the bill holds it, or a unit price as the row is reckoned with, up to the four
// decimals the standard's type takes (0.333 stays 0.333), at least two.
QString fourDecimals(double value)
{
    const double rounded = Money::round(value, 4);
    // Written by hand from the whole ten-thousandths: QString::number is slow for a month's rows.
    // The nearest double of such a figure below 10^11 is its own ten-thousandths to the digit;
    // larger ones (and no number at all) are left to Qt.
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 1e11) {
        QString text = QString::number(rounded, 'f', 4);
        while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
            text.chop(1);
        return text;
    }
    const qint64 tenThousandths = std::llround(rounded * 10000);
    quint64 rest = tenThousandths < 0 ? 0 - quint64(tenThousandths) : quint64(tenThousandths);
    char digits[24];
    char *const end = digits + sizeof digits;
    char *first = end;
    // At least two decimals, the zeros after them dropped.
    int decimals = 4;
    while (decimals > 2 && rest % 10 == 0) {
        rest /= 10;
        --decimals;
    }
    for (int i = 0; i < decimals; ++i) {
        *--first = char('0' + rest % 10);
        rest /= 10;
    }
    *--first = '.';
    do {
        *--first = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    // A figure that rounds to nothing has no sign.
    if (tenThousandths < 0)
        *--first = '-';
    return QString::fromLatin1(first, int(end - first));
}

void writeVat(InvoiceWriter &w, bool exempt, qint64 base, double rate, qint64 vat)
{
    w.open(QStringLiteral("VAT"), {{QStringLiteral("vatId"), exempt ? QStringLiteral("TAXEX") : QStringLiteral("TAX")}});
    w.leaf(QStringLiteral("SumBeforeVAT"), cents(base));
    w.leaf(QStringLiteral("VATRate"), exempt ? QStringLiteral("0.00") : cents(qint64(std::llround(rate * 100)) * 100));
    w.leaf(QStringLiteral("VATSum"), exempt ? QStringLiteral("0.00") : cents(vat));
    w.leaf(QStringLiteral("Currency"), QStringLiteral("EUR"));
    w.close();
}

void writeExtension(InvoiceWriter &w, const QString &name, const QString &content)
{
    w.open(QStringLiteral("Extension"));
    w.leaf(QStringLiteral("InformationName"), name);
    w.leaf(QStringLiteral("InformationContent"), content);
    w.close();
}

void collectSchemaProblem(void *context, xmlErrorPtr error)
{
    if (error && error->message)
        static_cast<QStringList *>(context)->append(
            QStringLiteral("%1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed()));
}

QString freeName(const QString &pattern)
{
    for (int counter = 1;; ++counter) {
        const QString name = pattern.arg(counter);
        if (!QFile::exists(name))
            return name;
    }
}

// A row's discount as the share the standard's `AddRate` carries, p / 100 in two decimals at
// most; none when it is no share or needs more decimals (12.5 % is 0.125): `AddSum` alone then
// says what came off.
std::optional<QString> addRate(const Data::BillRow &row)
{
    const Money::Discount discount = Money::readDiscount(row.multiplier2());
    if (!discount.percent)
        return std::nullopt;
    // p / 100 in hundredths is p itself: a whole number of per cent fits.
    const double hundredths = Money::round(discount.value, 6);
    if (std::fabs(hundredths - std::round(hundredths)) > 1e-9)
        return std::nullopt;
    return cents(qint64(std::llround(hundredths)));
}

} // namespace

namespace EInvoice {

qint64 totalCents(const Data::Bill &bill, int decimals)
{
    return Data::billSums(bill, decimals).total();
}

QString fineRate(const QString &setting, bool standardBooks)
{
    // The standard's type is a number: the per-cent sign is the element's meaning, not its value.
    Q_UNUSED(standardBooks)
    QString rate = setting;
    rate.replace(QLatin1Char(','), QLatin1Char('.'));
    rate.remove(QLatin1Char('%'));
    static const QRegularExpression space(QStringLiteral("\\s"));
    rate.remove(space);
    return rate;
}

QStringList invoiceProblems(const Data::Bill &bill, const Parties &parties)
{
    const QString number = billNumber(bill);
    QStringList problems;
    // The bill's name leads each message; it is made only for a bill that has one.
    const auto fault = [&](const QString &message) {
        problems << QStringLiteral("Arve %1: ").arg(number.isEmpty() ? QString::number(bill.billId()) : number) + message;
    };
    // Lengths are in characters, as the schema counts them, of the text as it is written. A row's
    // field names its row (`row` above 0): the name is made only for a text that is too long.
    const auto tooLong = [&](const QString &text, int limit, QLatin1String field, int row = 0) {
        if (writtenLength(text) > limit)
            fault(QStringLiteral("%1 on pikem kui %2 märki").arg(row > 0 ? QString(field).arg(row) : QString(field)).arg(limit));
    };
    const Data::Clinic clinic = bill.clinic();
    const QString clinicName = clinic.name();
    tooLong(clinicName, 100, QLatin1String("kliiniku nimi"));
    tooLong(QString::fromLatin1(clinic.regNo()), 15, QLatin1String("kliiniku registrikood"));
    tooLong(QString::fromLatin1(clinic.vatNo()), 15, QLatin1String("kliiniku KMKR number"));
    if (!parties.sellerCity.isEmpty() && !clinic.address().isEmpty()) {
        tooLong(clinic.address(), 100, QLatin1String("kliiniku aadress"));
        tooLong(parties.sellerCity, 100, QLatin1String("kliiniku linn"));
        tooLong(clinic.zip(), 10, QLatin1String("kliiniku postiindeks"));
    }
    tooLong(parties.buyerName, 100, QLatin1String("ostja nimi"));
    tooLong(parties.buyerRegNo, 15, QLatin1String("ostja registrikood"));
    tooLong(number, 100, QLatin1String("arve number"));
    tooLong(bill.parameter(QStringLiteral("bComm")).trimmed(), 100, QLatin1String("kommentaar"));
    const QString reference = bill.parameter(QStringLiteral("ref"));
    // The patterns are compiled once: an export checks a month of bills.
    static const QRegularExpression referencePattern(QStringLiteral("^[0-9]{1,20}$"));
    static const QRegularExpression ratePattern(QStringLiteral("^-?([0-9]+(\\.[0-9]{0,2})?|\\.[0-9]{1,2})$"));
    static const QRegularExpression accountPattern(QStringLiteral("^[0-9A-Z]{0,35}$"));
    static const QRegularExpression descriptionPattern(QStringLiteral("^[\\x{20}-\\x{FF}\\x{160}\\x{161}\\x{17D}\\x{17E}]{0,210}$"));
    if (!reference.isEmpty() && !referencePattern.match(reference).hasMatch())
        fault(QStringLiteral("viitenumber \"%1\" ei ole kuni 20-kohaline number").arg(reference));
    if (!bill.billStarted().isValid())
        fault(QStringLiteral("arve kuupäev puudub"));
    if (!parties.fineRate.isEmpty()
        && !ratePattern.match(parties.fineRate).hasMatch())
        fault(QStringLiteral("viivise määr \"%1\" ei ole kuni kahe komakohaga arv").arg(parties.fineRate));
    const QString account = Iban::electronic(parties.account);
    if (!accountPattern.match(account).hasMatch())
        fault(QStringLiteral("kliiniku pangakonto \"%1\" ei sobi e-arvele (kuni 35 numbrit ja suurtähte)").arg(account));
    // Every invoice is written payable: without the clinic's account it could not be paid by bank.
    if (account.isEmpty())
        fault(QStringLiteral("kliiniku pangakonto puudub, arvet ei saa ülekandega tasuda"));
    const QString description = QStringLiteral("Arve number ") + number;
    if (!descriptionPattern.match(xmlText(description)).hasMatch())
        fault(QStringLiteral("makse selgitus \"%1\" ei sobi e-arvele").arg(description));
    // Read through a const list: a loop over the bill's own would copy it to walk it.
    const Data::BillRowList rows = bill.rows();
    if (rows.isEmpty())
        fault(QStringLiteral("arvel ei ole ridu"));
    int rowNo = 0;
    for (const Data::BillRow &row : rows) {
        ++rowNo;
        tooLong(QString::fromLatin1(row.serviceCode()), 20, QLatin1String("rea %1 teenuse kood"), rowNo);
        if (xmlText(row.serviceDesc()).isEmpty())
            fault(QStringLiteral("rea %1 kirjeldus puudub").arg(rowNo));
        tooLong(row.serviceDesc(), 500, QLatin1String("rea %1 kirjeldus"), rowNo);
    }
    return problems;
}

qint64 appendInvoice(QString *document, const Data::Bill &bill, double paidByPatient, const QString &defaultPaymentType,
                     bool standardBooks, const Parties &parties)
{
    const Data::Clinic clinic = bill.clinic();
    const QString clinicName = clinic.name();
    const QString clinicRegNo = QString::fromLatin1(clinic.regNo());
    const QString reference = bill.parameter(QStringLiteral("ref"));
    const QString number = billNumber(bill);
    const QString payDate = isoDate(bill.payDate());
    // Read through a const list: a loop over the bill's own would copy it to walk it.
    const Data::BillRowList rows = bill.rows();

    // Every figure is the bill's as its one rule states it (data/records/billfigures.h): each row's
    // entry adds up to its total, and the entries to the invoice's sums.
    const Data::BillFigureRules rules = Data::billFigureRules(bill, parties.decimals);
    const Data::BillSums sums = Data::billSums(rows, bill.billDiscount(), rules);

    InvoiceWriter w(document);
    w.open(QStringLiteral("Invoice"), {{QStringLiteral("sellerRegnumber"), clinicRegNo},
                                       {QStringLiteral("invoiceId"), QString::number(bill.billId())},
                                       {QStringLiteral("regNumber"), parties.buyerRegNo}});
    w.open(QStringLiteral("InvoiceParties"));
    w.open(QStringLiteral("SellerParty"));
    w.leaf(QStringLiteral("Name"), clinicName);
    w.leaf(QStringLiteral("RegNumber"), clinicRegNo);
    w.optional(QStringLiteral("VATRegNumber"), QString::fromLatin1(clinic.vatNo()));
    if (!parties.sellerCity.isEmpty() && !clinic.address().isEmpty())
        w.line({{QStringLiteral("<"), QStringLiteral("ContactData")},
                {QStringLiteral("<"), QStringLiteral("LegalAddress")},
                {QStringLiteral("PostalAddress1"), clinic.address()},
                {QStringLiteral("City"), parties.sellerCity},
                {QStringLiteral("PostalCode"), clinic.zip()},
                {QStringLiteral("Country"), QStringLiteral("EE")},
                {QStringLiteral(">"), QString()},
                {QStringLiteral(">"), QString()}});
    w.close();
    w.open(QStringLiteral("BuyerParty"));
    w.leaf(QStringLiteral("Name"), parties.buyerName);
    w.optional(QStringLiteral("RegNumber"), parties.buyerRegNo);
    w.line({{QStringLiteral("<"), QStringLiteral("ContactData")},
            {QStringLiteral("<"), QStringLiteral("LegalAddress")},
            {QStringLiteral("PostalAddress1"), QString()},
            {QStringLiteral("City"), QString()},
            {QStringLiteral("PostalCode"), QString()},
            {QStringLiteral("Country"), QStringLiteral("EE")},
            {QStringLiteral(">"), QString()},
            {QStringLiteral(">"), QString()}});
    w.close();
    w.close();

    w.open(QStringLiteral("InvoiceInformation"));
    w.empty(QStringLiteral("Type"), QStringLiteral("type"), QStringLiteral("DEB"));
    w.leaf(QStringLiteral("DocumentName"), QStringLiteral("ARVE"));
    w.leaf(QStringLiteral("InvoiceNumber"), number);
    w.optional(QStringLiteral("InvoiceContentText"), bill.parameter(QStringLiteral("bComm")).trimmed());
    w.optional(QStringLiteral("PaymentReferenceNumber"), reference);
    if (!standardBooks && paidByPatient > 0)
        w.leaf(QStringLiteral("PaymentMethod"), QString::number(defaultPaymentType.toInt()));
    w.leaf(QStringLiteral("InvoiceDate"), isoDate(bill.billStarted()));
    w.optional(QStringLiteral("DueDate"), payDate);
    w.optional(QStringLiteral("FineRatePerDay"), parties.fineRate);
    if (paidByPatient > 0) {
        writeExtension(w, QStringLiteral("Currency"), QStringLiteral("EUR"));
        writeExtension(w, QStringLiteral("PaidAmount"), Money::amountText(paidByPatient));
        if (bill.payDate().isValid())
            writeExtension(w, QStringLiteral("PaymDueDate"), payDate);
    }
    writeExtension(w, QStringLiteral("TransDate"), isoDate(bill.billClosed()));
    w.close();

    w.open(QStringLiteral("InvoiceSumGroup"));
    w.leaf(QStringLiteral("InvoiceSum"), cents(sums.net()));
    w.leaf(QStringLiteral("TotalVATSum"), cents(sums.vat()));
    w.leaf(QStringLiteral("TotalSum"), cents(sums.total()));
    w.leaf(QStringLiteral("Currency"), QStringLiteral("EUR"));
    w.close();

    // Both start tags on one line, the rows below them, both end tags on one line.
    w.indent();
    w.start(QStringLiteral("InvoiceItem"));
    w.start(QStringLiteral("InvoiceItemGroup"));
    w.newLine();
    // The rows stand two levels in under the tags' line.
    w.setDepth(2);
    int rowNo = 0;
    for (const Data::BillRow &row : rows) {
        // The unit as the row is reckoned with, so that it times the quantity is the row's sum.
        const Data::BillRowFigures figures = Data::billRowFigures(row, rules);
        const bool exempt = qFuzzyIsNull(figures.rate);
        w.open(QStringLiteral("ItemEntry"));
        w.leaf(QStringLiteral("RowNo"), QString::number(++rowNo));
        w.optional(QStringLiteral("SellerProductId"), QString::fromLatin1(row.serviceCode()));
        w.leaf(QStringLiteral("Description"), row.serviceDesc());
        w.optional(QStringLiteral("EAN"), QString::fromLatin1(row.serviceCode()));
        w.line({{QStringLiteral("<"), QStringLiteral("ItemDetailInfo")},
                {QStringLiteral("ItemAmount"), fourDecimals(row.amount())},
                {QStringLiteral("ItemPrice"), fourDecimals(figures.unit)},
                {QStringLiteral(">"), QString()}});
        w.leaf(QStringLiteral("ItemSum"), cents(figures.list));
        if (!row.multiplier2().trimmed().isEmpty() || figures.discount() != 0) {
            w.open(QStringLiteral("Addition"), {{QStringLiteral("addCode"), QStringLiteral("DSC")}});
            w.leaf(QStringLiteral("AddContent"), QStringLiteral("Soodustus"));
            if (const std::optional<QString> rate = addRate(row))
                w.leaf(QStringLiteral("AddRate"), *rate);
            w.leaf(QStringLiteral("AddSum"), cents(-figures.discount()));
            w.close();
        }
        writeVat(w, exempt, figures.net, figures.rate, figures.vat);
        w.leaf(QStringLiteral("ItemTotal"), cents(figures.total()));
        w.close();
    }
    if (!bill.billDiscount().trimmed().isEmpty()) {
        const QString fundShare = bill.parameter(QStringLiteral("HKd"));
        const bool fund = bill.parameters().contains(QStringLiteral("HKd")) && !qFuzzyIsNull(fundShare.toDouble());
        // The discount lowers the taxed sums too: an entry per VAT rate it comes off, with the
        // VAT it takes off, so that the invoice's VAT and total are the bill's.
        for (const Data::BillRateFigures &entry : sums.rates) {
            if (entry.netOff == 0 && entry.vatOff == 0)
                continue;
            const bool exempt = qFuzzyIsNull(entry.rate);
            w.open(QStringLiteral("ItemEntry"));
            w.leaf(QStringLiteral("RowNo"), QString::number(++rowNo));
            w.optional(QStringLiteral("SellerProductId"), fund ? QString() : QStringLiteral("PTDSC"));
            w.leaf(QStringLiteral("Description"), fund ? QStringLiteral("Tervisekassa hüvitis") : QStringLiteral("Soodustus"));
            w.optional(QStringLiteral("EAN"), fund ? QString() : QStringLiteral("PTDSC"));
            w.line({{QStringLiteral("<"), QStringLiteral("ItemDetailInfo")},
                    {QStringLiteral("ItemAmount"), QStringLiteral("1")},
                    {QStringLiteral("ItemPrice"), cents(-entry.netOff)},
                    {QStringLiteral(">"), QString()}});
            w.leaf(QStringLiteral("ItemSum"), cents(-entry.netOff));
            writeVat(w, exempt, -entry.netOff, entry.rate, -entry.vatOff);
            w.leaf(QStringLiteral("ItemTotal"), cents(-entry.netOff - entry.vatOff));
            w.close();
        }
    }
    w.setDepth(1);
    w.indent();
    w.end();
    w.end();
    w.newLine();

    w.open(QStringLiteral("PaymentInfo"));
    w.leaf(QStringLiteral("Currency"), QStringLiteral("EUR"));
    w.optional(QStringLiteral("PaymentRefId"), reference);
    w.leaf(QStringLiteral("PaymentDescription"), QStringLiteral("Arve number ") + number);
    w.leaf(QStringLiteral("Payable"), QStringLiteral("YES"));
    w.optional(QStringLiteral("PayDueDate"), payDate);
    // What the buyer is asked is the invoice's total: the bill's as the editor stores it.
    w.leaf(QStringLiteral("PaymentTotalSum"), cents(sums.total()));
    w.leaf(QStringLiteral("PayerName"), parties.buyerName);
    w.leaf(QStringLiteral("PaymentId"), number);
    w.leaf(QStringLiteral("PayToAccount"), Iban::electronic(parties.account));
    w.leaf(QStringLiteral("PayToName"), clinicName);
    w.close();
    w.close();
    return sums.total();
}

QString invoiceElement(const Data::Bill &bill, double paidByPatient, const QString &defaultPaymentType,
                       bool standardBooks, const Parties &parties)
{
    QString out;
    appendInvoice(&out, bill, paidByPatient, defaultPaymentType, standardBooks, parties);
    return out;
}

QString documentStart(const QDateTime &now)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<E_Invoice xsi:noNamespaceSchemaLocation=\"e-invoice_ver1.2.xsd\" "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n");
    InvoiceWriter w(&out);
    w.open(QStringLiteral("Header"));
    w.leaf(QStringLiteral("Date"), now.date().toString(QStringLiteral("yyyy-MM-dd")));
    w.leaf(QStringLiteral("FileId"), now.toString(QStringLiteral("yyMMddHHmmss")));
    w.leaf(QStringLiteral("Version"), QStringLiteral("1.2"));
    w.close();
    return out;
}

QString documentEnd(int invoices, qint64 totalCents)
{
    QString out;
    InvoiceWriter w(&out);
    w.open(QStringLiteral("Footer"));
    w.leaf(QStringLiteral("TotalNumberInvoices"), QString::number(invoices));
    w.leaf(QStringLiteral("TotalAmount"), cents(totalCents));
    w.close();
    return out + QStringLiteral("</E_Invoice>");
}

QStringList schemaProblems(const QByteArray &document)
{
    QStringList problems;
    registerEInvoiceSchema();
    QFile schemaFile(QStringLiteral(":/billadmin/schema/e-invoice_ver1.2.xsd"));
    if (!schemaFile.open(QIODevice::ReadOnly))
        return {QStringLiteral("the e-invoice schema is missing")};
    const QByteArray schemaText = schemaFile.readAll();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(schemaText.constData(), schemaText.size());
    xmlSchemaSetParserStructuredErrors(parser, collectSchemaProblem, &problems);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        return problems.isEmpty() ? QStringList{QStringLiteral("the e-invoice schema does not parse")} : problems;
    // The file is our own, but it is read as any outside XML: no network, no entities, no DTD.
    // It is checked as it is read, not built into a tree first: a month's file is some hundred
    // thousand elements, each a node to make and to free again.
    xmlTextReaderPtr reader = xmlReaderForMemory(document.constData(), document.size(), "e-invoice.xml", "UTF-8",
                                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
    int result = -1;
    if (reader && validator) {
        xmlSchemaSetValidStructuredErrors(validator, collectSchemaProblem, &problems);
        if (xmlTextReaderSchemaValidateCtxt(reader, validator, 0) == 0) {
            while ((result = xmlTextReaderRead(reader)) == 1) {
            }
        }
    }
    // The reader stops at the first fault of the XML itself, which the schema has no word for.
    if (result != 0 && problems.isEmpty())
        problems << QStringLiteral("the file is not well-formed XML");
    else if (result == 0 && xmlTextReaderIsValid(reader) != 1 && problems.isEmpty())
        problems << QStringLiteral("the file does not match the e-invoice schema");
    if (reader)
        xmlFreeTextReader(reader);
    if (validator)
        xmlSchemaFreeValidCtxt(validator);
    xmlSchemaFree(schema);
    return problems;
}

QString freeFileName(const QString &folder, const QDate &day, bool standardBooks)
{
    return freeName(folder + day.toString(QStringLiteral("yyyy-MM-dd"))
                    + (standardBooks ? QStringLiteral("_sb_%1.xml") : QStringLiteral("_merit_%1.xml")));
}

QString freeHansaraamaName(const QString &folder, const QDate &day)
{
    return freeName(folder + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_import_%1.txt"));
}

} // namespace EInvoice
