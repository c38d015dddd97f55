/*
 * Reads a bank statement with libxml2 into plain string records. read() parses the bytes, refuses
 * documents with a DTD, finds which message the document holds and, for a statement, walks its
 * Stmt, Ntry and TxDtls elements. The helpers above it follow paths of local names: camtNodes()
 * finds the elements to loop over, and camtValue() and camtFirstValue() fetch text below them.
 * Amounts and dates stay as written, and a missing value becomes an empty string.
 */
#include "client/src/payors/camtstatement.h"

#include <QStringList>

#include <libxml/parser.h>

#include <memory>

namespace {

// A path of local names below a node ("NtryDtls/TxDtls/Refs/AcctSvcrRef", "Amt/@Ccy"): the
// namespace and any prefix are not looked at, as the statement's version is not.
using CamtPath = QList<QByteArray>;

// "Amt/@Ccy" becomes the two steps "Amt" and "@Ccy"; a step that starts with @ names an attribute
// and has to be the last one.
CamtPath camtPath(const char *steps)
{
    return QByteArray(steps).split('/');
}

// libxml2 keeps a declared prefix apart from the name, so an element written ns2:Ntry matches
// "Ntry". The comparison is case-sensitive.
bool camtNamed(const xmlNode *node, const QByteArray &name)
{
    return node->name && qstrcmp(reinterpret_cast<const char *>(node->name), name.constData()) == 0;
}

// The string values of every node the path reaches from `node`, in document order.
void camtCollect(xmlNodePtr node, const CamtPath &path, int step, QStringList *values)
{
    const QByteArray &name = path.at(step);
    const bool last = step == path.size() - 1;
    // An attribute step needs an element as its node. The document node, where the full paths
    // start, has no attribute list.
    if (name.startsWith('@')) {
        const QByteArray attribute = name.mid(1);
        for (xmlAttrPtr a = node->properties; a; a = a->next) {
            // The cast works because xmlAttr and xmlNode begin with the same fields, the name
            // among them.
            if (!camtNamed(reinterpret_cast<const xmlNode *>(a), attribute))
                continue;
            // xmlNodeGetContent() returns a copy that belongs to the caller, so it is freed once
            // QString has taken the text.
            xmlChar *text = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            values->append(QString::fromUtf8(reinterpret_cast<const char *>(text)));
            xmlFree(text);
        }
        return;
    }
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !camtNamed(child, name))
            continue;
        if (!last) {
            // Each matching child is followed, not just the first, so repeated elements at any
            // level add their values.
            camtCollect(child, path, step + 1, values);
            continue;
        }
        // For an element this is the text of everything below it, nested elements included.
        xmlChar *text = xmlNodeGetContent(child);
        values->append(QString::fromUtf8(reinterpret_cast<const char *>(text)));
        xmlFree(text);
    }
}

// The values joined by single blanks, trimmed: what the statement's queries give.
QString camtValue(xmlNodePtr node, const CamtPath &path)
{
    // Two Ustrd elements holding "Arve 12" and "mai" give "Arve 12 mai". No match gives an empty
    // string, the same as an empty element.
    QStringList values;
    camtCollect(node, path, 0, &values);
    return values.join(QLatin1Char(' ')).trimmed();
}

// Tries the paths in order and stops at the first text that is not empty. For a status written as
// plain BOOK inside Sts, the Cd and Prtry paths give nothing and the last path, Sts itself, gives
// "BOOK".
QString camtFirstValue(xmlNodePtr node, const QList<CamtPath> &paths)
{
    for (const CamtPath &path : paths) {
        const QString value = camtValue(node, path);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// Finds elements only, in document order and across all matching parents. The pointers belong to
// the parsed document and are valid only while it lives.
QList<xmlNodePtr> camtNodes(xmlNodePtr node, const CamtPath &path, int step = 0)
{
    QList<xmlNodePtr> found;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !camtNamed(child, path.at(step)))
            continue;
        if (step == path.size() - 1)
            found << child;
        else
            found += camtNodes(child, path, step + 1);
    }
    return found;
}

} // namespace

namespace Camt053 {

// Takes the message as read() leaves it. An unknown name is shown as it stands, so "Foo" gives
// "XML sõnum Foo".
QString messageName(const QString &message)
{
    if (message == QLatin1String("BkToCstmrDbtCdtNtfctn"))
        return QStringLiteral("pangateatis (camt.054)");
    if (message == QLatin1String("BkToCstmrAcctRpt"))
        return QStringLiteral("kontoaruanne (camt.052)");
    if (message == QLatin1String(StatementMessage))
        return QStringLiteral("kontoväljavõte (camt.053)");
    if (message.isEmpty())
        return QStringLiteral("tühi XML dokument");
    return QStringLiteral("XML sõnum %1").arg(message);
}

bool read(const QByteArray &bytes, Statement *statement, QString *error)
{
    *statement = Statement();
    // The parser context is kept in a variable because the error text and line are read from it
    // when parsing fails.
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!parser) {
        *error = QStringLiteral("XML lugeja puudub");
        return false;
    }
    // No network, no entity substitution, no DTD loading: the file comes from outside.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Malformed input gives null and no partial tree, since the options do not ask for recovery.
    // The document needs its own owner: freeing the context does not free it.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlCtxtReadMemory(parser.get(), bytes.constData(), bytes.size(), "statement.xml", nullptr, options), xmlFreeDoc);
    if (!doc) {
        const xmlError *last = &parser->lastError;
        *error = QStringLiteral("rida %1: %2")
                     .arg(last->line)
                     .arg(last->message ? QString::fromUtf8(last->message).trimmed() : QStringLiteral("vigane XML"));
        return false;
    }
    // Any document type declaration sets intSubset, even one that declares nothing, so the file is
    // refused before a value is read from it.
    if (doc->intSubset || doc->extSubset) {
        *error = QStringLiteral("dokumenditüübi (DTD) kirjeldusega faili ei loeta");
        return false;
    }
    // The document node's child is the Document element itself: the paths start at it.
    xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc.get());
    // Comments and processing instructions may stand beside the root element and are skipped. A
    // Document without a child element leaves the message empty.
    for (xmlNodePtr root = top->children; root && statement->message.isEmpty(); root = root->next) {
        if (root->type != XML_ELEMENT_NODE)
            continue;
        if (!camtNamed(root, QByteArrayLiteral("Document"))) {
            // A foreign root is kept in angle brackets, which tells it apart from a message name
            // found below Document.
            statement->message = QStringLiteral("<%1>").arg(QString::fromUtf8(reinterpret_cast<const char *>(root->name)));
            break;
        }
        for (xmlNodePtr child = root->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                statement->message = QString::fromUtf8(reinterpret_cast<const char *>(child->name));
                break;
            }
        }
    }
    // Another kind of message is still a successful read with no entries, so the caller has to
    // check isStatement() as well as the return value.
    if (!statement->isStatement())
        return true;
    statement->msgId = camtValue(top, camtPath("Document/BkToCstmrStmt/GrpHdr/MsgId"));

    // Built once, before the loops. The paths are relative, and amount, currency and creditDebit
    // serve both an entry and a transaction in it.
    const CamtPath ntryRef = camtPath("NtryRef"), amount = camtPath("Amt"), currency = camtPath("Amt/@Ccy"),
                   entryRef = camtPath("AcctSvcrRef"), creditDebit = camtPath("CdtDbtInd"), reversal = camtPath("RvslInd"),
                   txAmount = camtPath("AmtDtls/TxAmt/Amt"), txCurrency = camtPath("AmtDtls/TxAmt/Amt/@Ccy"),
                   acctSvcrRef = camtPath("Refs/AcctSvcrRef"), unstructured = camtPath("RmtInf/Ustrd"),
                   reference = camtPath("RmtInf/Strd/CdtrRefInf/Ref");
    // Each value at the first of its paths that gives one: the older versions' place first.
    const QList<CamtPath> bookingDate = {camtPath("BookgDt/Dt"), camtPath("BookgDt/DtTm")},
                          valueDate = {camtPath("ValDt/Dt"), camtPath("ValDt/DtTm")},
                          status = {camtPath("Sts/Cd"), camtPath("Sts/Prtry"), camtPath("Sts")},
                          debtorName = {camtPath("RltdPties/Dbtr/Nm"), camtPath("RltdPties/Dbtr/Pty/Nm")},
                          privateId = {camtPath("RltdPties/Dbtr/Id/PrvtId/Othr/Id"),
                                       camtPath("RltdPties/Dbtr/Pty/Id/PrvtId/Othr/Id")},
                          orgId = {camtPath("RltdPties/Dbtr/Id/OrgId/Othr/Id"),
                                   camtPath("RltdPties/Dbtr/Pty/Id/OrgId/Othr/Id")},
                          ultimateName = {camtPath("RltdPties/UltmtDbtr/Nm"), camtPath("RltdPties/UltmtDbtr/Pty/Nm")},
                          ultimatePrivateId = {camtPath("RltdPties/UltmtDbtr/Id/PrvtId/Othr/Id"),
                                               camtPath("RltdPties/UltmtDbtr/Pty/Id/PrvtId/Othr/Id")},
                          ultimateOrgId = {camtPath("RltdPties/UltmtDbtr/Id/OrgId/Othr/Id"),
                                           camtPath("RltdPties/UltmtDbtr/Pty/Id/OrgId/Othr/Id")},
                          debtorAccount = {camtPath("RltdPties/DbtrAcct/Id/IBAN"),
                                           camtPath("RltdPties/DbtrAcct/Id/Othr/Id")};
    // A message may hold several statements. Their entries go into one list, so each entry carries
    // the account and owner of its own statement.
    for (xmlNodePtr stmt : camtNodes(top, camtPath("Document/BkToCstmrStmt/Stmt"))) {
        const QString iban = camtValue(stmt, camtPath("Acct/Id/IBAN"));
        const QString owner = camtValue(stmt, camtPath("Acct/Ownr/Id/OrgId/Othr/Id"));
        for (xmlNodePtr node : camtNodes(stmt, camtPath("Ntry"))) {
            Entry entry;
            entry.accountIban = iban;
            entry.ownerRegCode = owner;
            entry.ntryRef = camtValue(node, ntryRef);
            entry.amount = camtValue(node, amount);
            entry.currency = camtValue(node, currency);
            entry.bookingDate = camtFirstValue(node, bookingDate);
            entry.valueDate = camtFirstValue(node, valueDate);
            entry.acctSvcrRef = camtValue(node, entryRef);
            entry.creditDebit = camtValue(node, creditDebit);
            entry.status = camtFirstValue(node, status);
            const QString reversed = camtValue(node, reversal);
            // XML booleans may be written as true or 1, and both count. A missing element gives an
            // empty string and so false.
            entry.reversal = reversed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || reversed == QLatin1String("1");
            // An entry may have several NtryDtls, each with several TxDtls; the path flattens them
            // into one list.
            for (xmlNodePtr details : camtNodes(node, camtPath("NtryDtls/TxDtls"))) {
                Transaction transaction;
                transaction.amount = camtValue(details, txAmount);
                transaction.currency = camtValue(details, txCurrency);
                // Amount and currency are replaced together, so that both come from the same
                // element. Without TxAmt, an Amt of 12.50 with Ccy EUR gives "12.50" and "EUR".
                if (transaction.amount.isEmpty()) {
                    transaction.amount = camtValue(details, amount);
                    transaction.currency = camtValue(details, currency);
                }
                transaction.creditDebit = camtValue(details, creditDebit);
                transaction.acctSvcrRef = camtValue(details, acctSvcrRef);
                transaction.debtorName = camtFirstValue(details, debtorName);
                transaction.debtorPrivateId = camtFirstValue(details, privateId);
                transaction.debtorOrgId = camtFirstValue(details, orgId);
                // The ultimate debtor replaces the debtor as a whole only when name and both codes
                // are empty. A debtor with a name but no code keeps its codes empty, so that
                // another party's code is not joined to that name.
                if (transaction.debtorName.isEmpty() && transaction.debtorPrivateId.isEmpty()
                    && transaction.debtorOrgId.isEmpty()) {
                    transaction.debtorName = camtFirstValue(details, ultimateName);
                    transaction.debtorPrivateId = camtFirstValue(details, ultimatePrivateId);
                    transaction.debtorOrgId = camtFirstValue(details, ultimateOrgId);
                } else if (transaction.debtorName.isEmpty()) {
                    // A debtor given by its code alone: the payment names the party it was made
                    // for, and a line without any name cannot be told apart by the clerk.
                    transaction.debtorName = camtFirstValue(details, ultimateName);
                }
                transaction.unstructured = camtValue(details, unstructured);
                transaction.reference = camtValue(details, reference);
                transaction.debtorAccount = camtFirstValue(details, debtorAccount);
                entry.transactions << transaction;
            }
            // Keeps a loop over transactions from passing over an entry without details; the
            // amount then stands on the entry alone.
            if (entry.transactions.isEmpty())
                entry.transactions << Transaction();
            statement->entries << entry;
        }
    }
    return true;
}

} // namespace Camt053
