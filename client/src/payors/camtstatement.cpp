#include "client/src/payors/camtstatement.h"

#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <memory>

namespace {

// "A/B/@c" as an XPath that matches the elements by local name only.
QByteArray localPath(const char *steps, bool absolute)
{
    QByteArray path;
    for (const QByteArray &step : QByteArray(steps).split('/')) {
        if (!path.isEmpty() || absolute)
            path += '/';
        path += step.startsWith('@') ? step : "*[local-name()='" + step + "']";
    }
    return path;
}

struct CompiledPath
{
    explicit CompiledPath(const QByteArray &path) : expression(xmlXPathCompile(reinterpret_cast<const xmlChar *>(path.constData()))) {}
    ~CompiledPath() { xmlXPathFreeCompExpr(expression); }
    Q_DISABLE_COPY(CompiledPath)
    xmlXPathCompExprPtr expression;
};

// The string values of every node found, joined by single blanks, trimmed.
QString joinedValues(xmlXPathContextPtr context, const CompiledPath &path)
{
    xmlXPathObjectPtr result = xmlXPathCompiledEval(path.expression, context);
    if (!result)
        return QString();
    QStringList values;
    if (result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlChar *text = xmlXPathCastNodeToString(result->nodesetval->nodeTab[i]);
            values << QString::fromUtf8(reinterpret_cast<const char *>(text));
            xmlFree(text);
        }
    }
    xmlXPathFreeObject(result);
    return values.join(QLatin1Char(' ')).trimmed();
}

} // namespace

namespace Camt053 {

bool read(const QByteArray &bytes, Statement *statement, QString *error)
{
    *statement = Statement();
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!parser) {
        *error = QStringLiteral("XML lugeja puudub");
        return false;
    }
    // No network, no entity substitution, no DTD loading: the file comes from outside.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlCtxtReadMemory(parser.get(), bytes.constData(), bytes.size(), "statement.xml", nullptr, options), xmlFreeDoc);
    if (!doc) {
        const xmlError *last = &parser->lastError;
        *error = QStringLiteral("rida %1: %2")
                     .arg(last->line)
                     .arg(last->message ? QString::fromUtf8(last->message).trimmed() : QStringLiteral("vigane XML"));
        return false;
    }
    if (doc->intSubset || doc->extSubset) {
        *error = QStringLiteral("dokumenditüübi (DTD) kirjeldusega faili ei loeta");
        return false;
    }
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> context(xmlXPathNewContext(doc.get()), xmlXPathFreeContext);
    const auto value = [&context](const char *steps) {
        return joinedValues(context.get(), CompiledPath(localPath(steps, true)));
    };
    statement->msgId = value("Document/BkToCstmrStmt/GrpHdr/MsgId");
    statement->iban = value("Document/BkToCstmrStmt/Stmt/Acct/Id/IBAN");
    statement->ownerRegCode = value("Document/BkToCstmrStmt/Stmt/Acct/Ownr/Id/OrgId/Othr/Id");

    // Compiled once: a month's statement holds thousands of entries.
    const CompiledPath ntryRef(localPath("NtryRef", false)), amount(localPath("Amt", false)),
        currency(localPath("Amt/@Ccy", false)), bookingDate(localPath("BookgDt/Dt", false)),
        valueDate(localPath("ValDt/Dt", false)), acctSvcrRef(localPath("NtryDtls/TxDtls/Refs/AcctSvcrRef", false)),
        debtorName(localPath("NtryDtls/TxDtls/RltdPties/Dbtr/Nm", false)),
        privateId(localPath("NtryDtls/TxDtls/RltdPties/Dbtr/Id/PrvtId/Othr/Id", false)),
        orgId(localPath("NtryDtls/TxDtls/RltdPties/Dbtr/Id/OrgId/Othr/Id", false)),
        unstructured(localPath("NtryDtls/TxDtls/RmtInf/Ustrd", false)),
        reference(localPath("NtryDtls/TxDtls/RmtInf/Strd/CdtrRefInf/Ref", false)), creditDebit(localPath("CdtDbtInd", false)),
        debtorIban(localPath("NtryDtls/TxDtls/RltdPties/DbtrAcct/Id/IBAN", false));

    const QByteArray entriesPath = localPath("Document/BkToCstmrStmt/Stmt/Ntry", true);
    xmlXPathObjectPtr entries = xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(entriesPath.constData()), context.get());
    if (entries && entries->type == XPATH_NODESET && entries->nodesetval) {
        for (int i = 0; i < entries->nodesetval->nodeNr; ++i) {
            context->node = entries->nodesetval->nodeTab[i];
            xmlXPathContextPtr c = context.get();
            Entry entry;
            entry.ntryRef = joinedValues(c, ntryRef);
            entry.amount = joinedValues(c, amount);
            entry.currency = joinedValues(c, currency);
            entry.bookingDate = joinedValues(c, bookingDate);
            entry.valueDate = joinedValues(c, valueDate);
            entry.acctSvcrRef = joinedValues(c, acctSvcrRef);
            entry.debtorName = joinedValues(c, debtorName);
            entry.debtorPrivateId = joinedValues(c, privateId);
            entry.debtorOrgId = joinedValues(c, orgId);
            entry.unstructured = joinedValues(c, unstructured);
            entry.reference = joinedValues(c, reference);
            entry.creditDebit = joinedValues(c, creditDebit);
            entry.debtorIban = joinedValues(c, debtorIban);
            statement->entries << entry;
        }
    }
    xmlXPathFreeObject(entries);
    return true;
}

} // namespace Camt053
