#include "client/src/billadmin/einvoice.h"

#include "data/core/iban.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/records/billfigures.h"

#include <QFile>
#include <QMap>
#include <QVector>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <cmath>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

// The schema travels in the library's resources, which a static library registers only when asked.
static void registerEInvoiceSchema()
{
    Q_INIT_RESOURCE(billadmin);
}

namespace {

// Texts from records may hold control characters XML cannot carry (a pasted name, a scanner's
// code); they are left out rather than making the whole file one the accounting program refuses.
QString xmlText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x20 ? (u != 0xFFFE && u != 0xFFFF) : (u == '\t' || u == '\n' || u == '\r'))
            clean += c;
    }
    return clean;
}

// A writer that lays the elements out one a line, indented by tabs, as the accounting programs
// expect; `inline` blocks stay on one line.
class InvoiceWriter
{
public:
    explicit InvoiceWriter(QString *out, int depth = 0) : m_xml(out), m_depth(depth) {}

    void open(const QString &name, const QList<QPair<QString, QString>> &attributes = {})
    {
        indent();
        m_xml.writeStartElement(name);
        for (const auto &attribute : attributes)
            m_xml.writeAttribute(attribute.first, xmlText(attribute.second));
        newLine();
        ++m_depth;
    }
    void close()
    {
        --m_depth;
        indent();
        m_xml.writeEndElement();
        newLine();
    }
    void leaf(const QString &name, const QString &text)
    {
        indent();
        m_xml.writeTextElement(name, xmlText(text));
        newLine();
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
        m_xml.writeEmptyElement(name);
        m_xml.writeAttribute(attribute, value);
        newLine();
    }
    // Several elements on one line: each (name, text) a leaf, "<" opens and ">" closes a level.
    void line(const QList<QPair<QString, QString>> &items)
    {
        indent();
        for (const auto &item : items) {
            if (item.first == QLatin1String("<"))
                m_xml.writeStartElement(item.second);
            else if (item.first == QLatin1String(">"))
                m_xml.writeEndElement();
            else
                m_xml.writeTextElement(item.first, xmlText(item.second));
        }
        newLine();
    }
    QXmlStreamWriter &xml() { return m_xml; }
    void indent() { m_xml.writeCharacters(QString(m_depth, QLatin1Char('\t'))); }
    void newLine() { m_xml.writeCharacters(QStringLiteral("\n")); }

private:
    QXmlStreamWriter m_xml;
    int m_depth;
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
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A quantity or unit price as the bill holds it, up to the four decimals the standard's type
// takes (0.333 stays 0.333), at least two.
QString fourDecimals(double value)
{
    QString text = QString::number(Money::round(value, 4), 'f', 4);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

// The bill's own discount in cents: "10%" of the bill's sum, else an amount; 0 without one.
qint64 billDiscountCents(const Data::Bill &bill)
{
    return Money::toCents(Money::readDiscount(bill.billDiscount()).of(bill.billSum()));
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

// The row's VAT rate, a fraction as the rows keep it (0.22 for 22 %); none counts as exempt.
double rowRate(const Data::BillRow &row)
{
    const QString rateText = row.parameters().value(QStringLiteral("vatPercent"));
    return rateText.isEmpty() ? 0.0 : rateText.toDouble();
}

// The row's own discount: a share of its amount, or an amount off each unit, as the bill's own
// rows take it.
qint64 rowDiscountCents(const Data::BillRow &row)
{
    if (row.multiplier2().trimmed().isEmpty())
        return 0;
    const Money::Discount discount = Money::readDiscount(row.multiplier2());
    if (discount.percent)
        return Money::toCents(discount.of(Money::toCents(row.price() * row.amount()) / 100.0));
    return Money::toCents(discount.value * row.amount());
}

// VAT is due on what the row costs after its discount.
qint64 rowVatCents(const Data::BillRow &row)
{
    const double rate = rowRate(row);
    if (qFuzzyIsNull(rate))
        return 0;
    const qint64 base = Money::toCents(row.price() * row.amount()) - rowDiscountCents(row);
    return Money::toCents(base / 100.0 * rate);
}

// The rows of one VAT rate (0 for the exempt ones): what they cost after their own discounts,
// and their VAT.
struct RateShare
{
    double rate = 0;
    qint64 base = 0;
    qint64 vat = 0;
};

QMap<qint64, RateShare> rateShares(const Data::BillRowList &rows)
{
    QMap<qint64, RateShare> shares;
    for (const Data::BillRow &row : rows) {
        const double rate = rowRate(row);
        RateShare &share = shares[qFuzzyIsNull(rate) ? 0 : qint64(std::llround(rate * 10000))];
        share.rate = qFuzzyIsNull(rate) ? 0.0 : rate;
        share.base += Money::toCents(row.price() * row.amount()) - rowDiscountCents(row);
        share.vat += rowVatCents(row);
    }
    return shares;
}

// The VAT the bill discount takes off, as the bill editor takes it (a per-cent discount that share
// of the VAT, an amount the VAT in proportion): the invoice asks what the bill asks.
qint64 billDiscountVatCents(const Data::Bill &bill, qint64 basesCents, qint64 vatCents)
{
    if (bill.billDiscount().trimmed().isEmpty() || vatCents == 0)
        return 0;
    const double after =
        Money::afterDiscount(vatCents / 100.0, bill.billDiscount(), bill.isCredit(), basesCents / 100.0, 2);
    return vatCents - Money::toCents(after);
}

// The bill discount as entries of the rate groups it comes off, in proportion to what each
// group costs; the last group takes what the shares leave, so that they add up to the discount.
QVector<RateShare> billDiscountEntries(const Data::Bill &bill)
{
    const QMap<qint64, RateShare> shares = rateShares(bill.rows());
    qint64 bases = 0;
    qint64 vat = 0;
    for (const RateShare &share : shares) {
        bases += share.base;
        vat += share.vat;
    }
    const qint64 discount = billDiscountCents(bill);
    const qint64 vatOff = billDiscountVatCents(bill, bases, vat);
    QVector<RateShare> entries;
    if (bases == 0 || vatOff == 0) {
        // No VAT comes off: one exempt entry, as a bill of exempt rows has it.
        entries.append(RateShare{0.0, discount, 0});
        return entries;
    }
    qint64 discountLeft = discount;
    qint64 vatLeft = vatOff;
    int taxedLeft = 0;
    for (const RateShare &share : shares)
        taxedLeft += share.vat != 0 ? 1 : 0;
    int left = shares.size();
    for (const RateShare &share : shares) {
        --left;
        if (share.base == 0 && left > 0)
            continue;
        RateShare entry;
        entry.rate = share.rate;
        entry.base = left == 0 ? discountLeft : qint64(std::llround(double(discount) * share.base / bases));
        discountLeft -= entry.base;
        if (share.vat != 0) {
            --taxedLeft;
            entry.vat = taxedLeft == 0 ? vatLeft : qint64(std::llround(double(vatOff) * share.vat / vat));
            vatLeft -= entry.vat;
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace

namespace EInvoice {

qint64 totalCents(const Data::Bill &bill)
{
    // The bill's sum is before VAT: the invoice's total adds the VAT of its rows, less what the
    // bill discount takes off it.
    qint64 vat = 0;
    for (const Data::BillRow &row : bill.rows())
        vat += rowVatCents(row);
    qint64 vatOff = 0;
    for (const RateShare &entry : billDiscountEntries(bill))
        vatOff += entry.vat;
    return Money::toCents(bill.billSum()) - billDiscountCents(bill) + vat - vatOff;
}

QString fineRate(const QString &setting, bool standardBooks)
{
    // The standard's type is a number: the per-cent sign is the element's meaning, not its value.
    Q_UNUSED(standardBooks)
    QString rate = setting;
    rate.replace(QLatin1Char(','), QLatin1Char('.'));
    rate.remove(QLatin1Char('%'));
    rate.remove(QRegularExpression(QStringLiteral("\\s")));
    return rate;
}

QStringList invoiceProblems(const Data::Bill &bill, const Parties &parties)
{
    const QString number = billNumber(bill);
    const QString label = QStringLiteral("Arve %1: ").arg(number.isEmpty() ? QString::number(bill.billId()) : number);
    QStringList problems;
    // Lengths are in characters, as the schema counts them, of the text as it is written.
    const auto tooLong = [&](const QString &text, int limit, const QString &field) {
        if (xmlText(text).toUcs4().size() > limit)
            problems << label + QStringLiteral("%1 on pikem kui %2 märki").arg(field).arg(limit);
    };
    const QString clinicName = bill.clinic().name();
    tooLong(clinicName, 100, QStringLiteral("kliiniku nimi"));
    tooLong(QString::fromLatin1(bill.clinic().regNo()), 15, QStringLiteral("kliiniku registrikood"));
    tooLong(QString::fromLatin1(bill.clinic().vatNo()), 15, QStringLiteral("kliiniku KMKR number"));
    if (!parties.sellerCity.isEmpty() && !bill.clinic().address().isEmpty()) {
        tooLong(bill.clinic().address(), 100, QStringLiteral("kliiniku aadress"));
        tooLong(parties.sellerCity, 100, QStringLiteral("kliiniku linn"));
        tooLong(bill.clinic().zip(), 10, QStringLiteral("kliiniku postiindeks"));
    }
    tooLong(parties.buyerName, 100, QStringLiteral("ostja nimi"));
    tooLong(parties.buyerRegNo, 15, QStringLiteral("ostja registrikood"));
    tooLong(number, 100, QStringLiteral("arve number"));
    tooLong(bill.parameter(QStringLiteral("bComm")).trimmed(), 100, QStringLiteral("kommentaar"));
    const QString reference = bill.parameter(QStringLiteral("ref"));
    if (!reference.isEmpty() && !QRegularExpression(QStringLiteral("^[0-9]{1,20}$")).match(reference).hasMatch())
        problems << label + QStringLiteral("viitenumber \"%1\" ei ole kuni 20-kohaline number").arg(reference);
    if (!bill.billStarted().isValid())
        problems << label + QStringLiteral("arve kuupäev puudub");
    if (!parties.fineRate.isEmpty()
        && !QRegularExpression(QStringLiteral("^-?([0-9]+(\\.[0-9]{0,2})?|\\.[0-9]{1,2})$")).match(parties.fineRate).hasMatch())
        problems << label + QStringLiteral("viivise määr \"%1\" ei ole kuni kahe komakohaga arv").arg(parties.fineRate);
    const QString account = Iban::electronic(parties.account);
    if (!QRegularExpression(QStringLiteral("^[0-9A-Z]{0,35}$")).match(account).hasMatch())
        problems << label + QStringLiteral("kliiniku pangakonto \"%1\" ei sobi e-arvele (kuni 35 numbrit ja suurtähte)").arg(account);
    const QString description = QStringLiteral("Arve number ") + number;
    if (!QRegularExpression(QStringLiteral("^[\\x{20}-\\x{FF}\\x{160}\\x{161}\\x{17D}\\x{17E}]{0,210}$"))
             .match(xmlText(description))
             .hasMatch())
        problems << label + QStringLiteral("makse selgitus \"%1\" ei sobi e-arvele").arg(description);
    if (bill.rows().isEmpty())
        problems << label + QStringLiteral("arvel ei ole ridu");
    int rowNo = 0;
    for (const Data::BillRow &row : bill.rows()) {
        ++rowNo;
        tooLong(QString::fromLatin1(row.serviceCode()), 20, QStringLiteral("rea %1 teenuse kood").arg(rowNo));
        if (xmlText(row.serviceDesc()).isEmpty())
            problems << label + QStringLiteral("rea %1 kirjeldus puudub").arg(rowNo);
        tooLong(row.serviceDesc(), 500, QStringLiteral("rea %1 kirjeldus").arg(rowNo));
    }
    return problems;
}

QString invoiceElement(const Data::Bill &bill, double paidByPatient, const QString &defaultPaymentType,
                       bool standardBooks, const Parties &parties)
{
    const QString clinicName = bill.clinic().name();
    const QString clinicRegNo = QString::fromLatin1(bill.clinic().regNo());
    const QString reference = bill.parameter(QStringLiteral("ref"));

    // The rows go first into their own text while the sums are added up: the sums come before them.
    QString rowsText;
    qint64 basesCents = 0;
    qint64 vatCents = 0;
    int rowNo = 0;
    {
        InvoiceWriter rows(&rowsText, 2);
        for (const Data::BillRow &row : bill.rows()) {
            const qint64 amount = Money::toCents(row.price() * row.amount());
            const double rate = rowRate(row);
            const bool exempt = qFuzzyIsNull(rate);
            rows.open(QStringLiteral("ItemEntry"));
            rows.leaf(QStringLiteral("RowNo"), QString::number(++rowNo));
            rows.optional(QStringLiteral("SellerProductId"), QString::fromLatin1(row.serviceCode()));
            rows.leaf(QStringLiteral("Description"), row.serviceDesc());
            rows.optional(QStringLiteral("EAN"), QString::fromLatin1(row.serviceCode()));
            rows.line({{QStringLiteral("<"), QStringLiteral("ItemDetailInfo")},
                       {QStringLiteral("ItemAmount"), fourDecimals(row.amount())},
                       {QStringLiteral("ItemPrice"), fourDecimals(row.price())},
                       {QStringLiteral(">"), QString()}});
            rows.leaf(QStringLiteral("ItemSum"), cents(amount));
            const qint64 discount = rowDiscountCents(row);
            if (!row.multiplier2().trimmed().isEmpty()) {
                const Money::Discount rowDiscount = Money::readDiscount(row.multiplier2());
                rows.open(QStringLiteral("Addition"), {{QStringLiteral("addCode"), QStringLiteral("DSC")}});
                rows.leaf(QStringLiteral("AddContent"), QStringLiteral("Soodustus"));
                if (rowDiscount.percent)
                    rows.leaf(QStringLiteral("AddRate"), fourDecimals(rowDiscount.value / 100.0));
                rows.leaf(QStringLiteral("AddSum"), cents(-discount));
                rows.close();
            }
            const qint64 base = amount - discount;
            const qint64 vat = rowVatCents(row);
            writeVat(rows, exempt, base, rate, vat);
            rows.leaf(QStringLiteral("ItemTotal"), cents(base + vat));
            rows.close();
            basesCents += base;
            vatCents += vat;
        }
        const qint64 discount = billDiscountCents(bill);
        if (!bill.billDiscount().trimmed().isEmpty()) {
            const QString fundShare = bill.parameter(QStringLiteral("HKd"));
            const bool fund = bill.parameters().contains(QStringLiteral("HKd")) && !qFuzzyIsNull(fundShare.toDouble());
            // The discount lowers the taxed sums too: an entry per VAT rate it comes off, with the
            // VAT it takes off, so that the invoice's VAT and total are the bill's.
            for (const RateShare &entry : billDiscountEntries(bill)) {
                const bool exempt = entry.vat == 0 && qFuzzyIsNull(entry.rate);
                rows.open(QStringLiteral("ItemEntry"));
                rows.leaf(QStringLiteral("RowNo"), QString::number(++rowNo));
                rows.optional(QStringLiteral("SellerProductId"), fund ? QString() : QStringLiteral("PTDSC"));
                rows.leaf(QStringLiteral("Description"),
                          fund ? QStringLiteral("Tervisekassa hüvitis") : QStringLiteral("Soodustus"));
                rows.optional(QStringLiteral("EAN"), fund ? QString() : QStringLiteral("PTDSC"));
                rows.line({{QStringLiteral("<"), QStringLiteral("ItemDetailInfo")},
                           {QStringLiteral("ItemAmount"), QStringLiteral("1")},
                           {QStringLiteral("ItemPrice"), cents(-entry.base)},
                           {QStringLiteral(">"), QString()}});
                rows.leaf(QStringLiteral("ItemSum"), cents(-entry.base));
                writeVat(rows, exempt, -entry.base, entry.rate, -entry.vat);
                rows.leaf(QStringLiteral("ItemTotal"), cents(-entry.base - entry.vat));
                rows.close();
                vatCents -= entry.vat;
            }
        }
        basesCents -= discount;
    }
    const qint64 totalCents = EInvoice::totalCents(bill);

    QString out;
    InvoiceWriter w(&out);
    w.open(QStringLiteral("Invoice"), {{QStringLiteral("sellerRegnumber"), clinicRegNo},
                                       {QStringLiteral("invoiceId"), QString::number(bill.billId())},
                                       {QStringLiteral("regNumber"), parties.buyerRegNo}});
    w.open(QStringLiteral("InvoiceParties"));
    w.open(QStringLiteral("SellerParty"));
    w.leaf(QStringLiteral("Name"), clinicName);
    w.leaf(QStringLiteral("RegNumber"), clinicRegNo);
    w.optional(QStringLiteral("VATRegNumber"), QString::fromLatin1(bill.clinic().vatNo()));
    if (!parties.sellerCity.isEmpty() && !bill.clinic().address().isEmpty())
        w.line({{QStringLiteral("<"), QStringLiteral("ContactData")},
                {QStringLiteral("<"), QStringLiteral("LegalAddress")},
                {QStringLiteral("PostalAddress1"), bill.clinic().address()},
                {QStringLiteral("City"), parties.sellerCity},
                {QStringLiteral("PostalCode"), bill.clinic().zip()},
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
    w.leaf(QStringLiteral("InvoiceNumber"), billNumber(bill));
    w.optional(QStringLiteral("InvoiceContentText"), bill.parameter(QStringLiteral("bComm")).trimmed());
    w.optional(QStringLiteral("PaymentReferenceNumber"), reference);
    if (!standardBooks && paidByPatient > 0)
        w.leaf(QStringLiteral("PaymentMethod"), QString::number(defaultPaymentType.toInt()));
    w.leaf(QStringLiteral("InvoiceDate"), isoDate(bill.billStarted()));
    w.optional(QStringLiteral("DueDate"), isoDate(bill.payDate()));
    w.optional(QStringLiteral("FineRatePerDay"), parties.fineRate);
    if (paidByPatient > 0) {
        writeExtension(w, QStringLiteral("Currency"), QStringLiteral("EUR"));
        writeExtension(w, QStringLiteral("PaidAmount"), Money::amountText(paidByPatient));
        if (bill.payDate().isValid())
            writeExtension(w, QStringLiteral("PaymDueDate"), isoDate(bill.payDate()));
    }
    writeExtension(w, QStringLiteral("TransDate"), isoDate(bill.billClosed()));
    w.close();

    w.open(QStringLiteral("InvoiceSumGroup"));
    w.leaf(QStringLiteral("InvoiceSum"), cents(basesCents));
    w.leaf(QStringLiteral("TotalVATSum"), cents(vatCents));
    w.leaf(QStringLiteral("TotalSum"), cents(totalCents));
    w.leaf(QStringLiteral("Currency"), QStringLiteral("EUR"));
    w.close();

    // Both start tags on one line, the rows below them, both end tags on one line.
    w.indent();
    w.xml().writeStartElement(QStringLiteral("InvoiceItem"));
    w.xml().writeStartElement(QStringLiteral("InvoiceItemGroup"));
    w.newLine();
    // The rows were written by a writer of their own, indented two levels: they go in as they are.
    out += rowsText;
    w.indent();
    w.xml().writeEndElement();
    w.xml().writeEndElement();
    w.newLine();

    w.open(QStringLiteral("PaymentInfo"));
    w.leaf(QStringLiteral("Currency"), QStringLiteral("EUR"));
    w.optional(QStringLiteral("PaymentRefId"), reference);
    w.leaf(QStringLiteral("PaymentDescription"), QStringLiteral("Arve number ") + billNumber(bill));
    w.leaf(QStringLiteral("Payable"), QStringLiteral("YES"));
    w.optional(QStringLiteral("PayDueDate"), isoDate(bill.payDate()));
    w.leaf(QStringLiteral("PaymentTotalSum"), Money::amountText(bill.billPatientPaid()));
    w.leaf(QStringLiteral("PayerName"), parties.buyerName);
    w.leaf(QStringLiteral("PaymentId"), billNumber(bill));
    w.leaf(QStringLiteral("PayToAccount"), Iban::electronic(parties.account));
    w.leaf(QStringLiteral("PayToName"), clinicName);
    w.close();
    w.close();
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
    xmlDocPtr doc = xmlReadMemory(document.constData(), document.size(), "e-invoice.xml", "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        problems << QStringLiteral("the file is not well-formed XML");
    } else {
        xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(validator, collectSchemaProblem, &problems);
        if (xmlSchemaValidateDoc(validator, doc) != 0 && problems.isEmpty())
            problems << QStringLiteral("the file does not match the e-invoice schema");
        xmlSchemaFreeValidCtxt(validator);
        xmlFreeDoc(doc);
    }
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
