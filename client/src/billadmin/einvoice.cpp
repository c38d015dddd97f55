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
    const auto carried = [](QChar c) {
        const ushort u = c.unicode();
        return u >= 0x20 ? (u != 0xFFFE && u != 0xFFFF) : (u == '\t' || u == '\n' || u == '\r');
    };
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

// A writer that lays the elements out one a line, indented by tabs, as the accounting programs
// expect; `inline` blocks stay on one line. It writes what an XML stream writer would write (texts
// escaped, attributes' blanks too, an element closed at once when nothing went into it) straight
// onto the end of the file's text: a month's file is some hundred thousand elements.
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
    void leaf(const QString &name, const QString &text)
    {
        indent();
        textElement(name, text);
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
        start(name);
        this->attribute(attribute, value);
        m_out->append(QLatin1String("/>"));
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
        m_out->append(QLatin1Char('<'));
        m_out->append(name);
        m_names.append(name);
        m_tagOpen = true;
    }
    void end()
    {
        if (m_tagOpen) {
            m_out->append(QLatin1String("/>"));
            m_tagOpen = false;
        } else {
            m_out->append(QLatin1String("</"));
            m_out->append(m_names.last());
            m_out->append(QLatin1Char('>'));
        }
        m_names.removeLast();
    }
    void indent()
    {
        finishTag();
        for (int level = 0; level < m_depth; ++level)
            m_out->append(QLatin1Char('\t'));
    }
    void newLine()
    {
        finishTag();
        m_out->append(QLatin1Char('\n'));
    }
    void setDepth(int depth) { m_depth = depth; }

private:
    void textElement(const QString &name, const QString &text)
    {
        start(name);
        finishTag();
        escaped(xmlText(text), false);
        end();
    }
    void attribute(const QString &name, const QString &value)
    {
        m_out->append(QLatin1Char(' '));
        m_out->append(name);
        m_out->append(QLatin1String("=\""));
        escaped(value, true);
        m_out->append(QLatin1Char('"'));
    }
    void finishTag()
    {
        if (m_tagOpen) {
            m_out->append(QLatin1Char('>'));
            m_tagOpen = false;
        }
    }
    // The markup characters as entities; in an attribute the blanks that its reader would fold too.
    void escaped(const QString &text, bool inAttribute)
    {
        const QChar *begin = text.constData();
        const QChar *run = begin;
        const QChar *const stop = begin + text.size();
        for (const QChar *c = begin; c != stop; ++c) {
            QLatin1String entity;
            switch (c->unicode()) {
            case '<': entity = QLatin1String("&lt;"); break;
            case '>': entity = QLatin1String("&gt;"); break;
            case '&': entity = QLatin1String("&amp;"); break;
            case '"': entity = QLatin1String("&quot;"); break;
            case '\t': entity = inAttribute ? QLatin1String("&#9;") : QLatin1String(); break;
            case '\n': entity = inAttribute ? QLatin1String("&#10;") : QLatin1String(); break;
            case '\r': entity = inAttribute ? QLatin1String("&#13;") : QLatin1String(); break;
            default: break;
            }
            if (entity.isEmpty())
                continue;
            m_out->append(run, int(c - run));
            m_out->append(entity);
            run = c + 1;
        }
        m_out->append(run, int(stop - run));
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
    // The fixed form, not a pattern read again for each of a month's dates.
    return date.toString(Qt::ISODate);
}

// A quantity as the bill holds it, or a unit price as the row is reckoned with, up to the four
// decimals the standard's type takes (0.333 stays 0.333), at least two.
QString fourDecimals(double value)
{
    QString text = QString::number(Money::round(value, 4), 'f', 4);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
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
    // The patterns are compiled once: an export checks a month of bills.
    static const QRegularExpression referencePattern(QStringLiteral("^[0-9]{1,20}$"));
    static const QRegularExpression ratePattern(QStringLiteral("^-?([0-9]+(\\.[0-9]{0,2})?|\\.[0-9]{1,2})$"));
    static const QRegularExpression accountPattern(QStringLiteral("^[0-9A-Z]{0,35}$"));
    static const QRegularExpression descriptionPattern(QStringLiteral("^[\\x{20}-\\x{FF}\\x{160}\\x{161}\\x{17D}\\x{17E}]{0,210}$"));
    if (!reference.isEmpty() && !referencePattern.match(reference).hasMatch())
        problems << label + QStringLiteral("viitenumber \"%1\" ei ole kuni 20-kohaline number").arg(reference);
    if (!bill.billStarted().isValid())
        problems << label + QStringLiteral("arve kuupäev puudub");
    if (!parties.fineRate.isEmpty()
        && !ratePattern.match(parties.fineRate).hasMatch())
        problems << label + QStringLiteral("viivise määr \"%1\" ei ole kuni kahe komakohaga arv").arg(parties.fineRate);
    const QString account = Iban::electronic(parties.account);
    if (!accountPattern.match(account).hasMatch())
        problems << label + QStringLiteral("kliiniku pangakonto \"%1\" ei sobi e-arvele (kuni 35 numbrit ja suurtähte)").arg(account);
    // Every invoice is written payable: without the clinic's account it could not be paid by bank.
    if (account.isEmpty())
        problems << label + QStringLiteral("kliiniku pangakonto puudub, arvet ei saa ülekandega tasuda");
    const QString description = QStringLiteral("Arve number ") + number;
    if (!descriptionPattern.match(xmlText(description)).hasMatch())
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

void appendInvoice(QString *document, const Data::Bill &bill, double paidByPatient, const QString &defaultPaymentType,
                   bool standardBooks, const Parties &parties)
{
    const QString clinicName = bill.clinic().name();
    const QString clinicRegNo = QString::fromLatin1(bill.clinic().regNo());
    const QString reference = bill.parameter(QStringLiteral("ref"));

    // Every figure is the bill's as its one rule states it (data/records/billfigures.h): each row's
    // entry adds up to its total, and the entries to the invoice's sums.
    const Data::BillFigureRules rules = Data::billFigureRules(bill, parties.decimals);
    const Data::BillSums sums = Data::billSums(bill.rows(), bill.billDiscount(), rules);

    InvoiceWriter w(document);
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
    for (const Data::BillRow &row : bill.rows()) {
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
    w.leaf(QStringLiteral("PaymentDescription"), QStringLiteral("Arve number ") + billNumber(bill));
    w.leaf(QStringLiteral("Payable"), QStringLiteral("YES"));
    w.optional(QStringLiteral("PayDueDate"), isoDate(bill.payDate()));
    // What the buyer is asked is the invoice's total: the bill's as the editor stores it.
    w.leaf(QStringLiteral("PaymentTotalSum"), cents(sums.total()));
    w.leaf(QStringLiteral("PayerName"), parties.buyerName);
    w.leaf(QStringLiteral("PaymentId"), billNumber(bill));
    w.leaf(QStringLiteral("PayToAccount"), Iban::electronic(parties.account));
    w.leaf(QStringLiteral("PayToName"), clinicName);
    w.close();
    w.close();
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
