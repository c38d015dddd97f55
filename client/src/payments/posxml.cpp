/*
 * Builds a card terminal's XML requests as byte strings and reads its answers back into a
 * caller-owned `State`. Requests are fixed text with a few values joined in unescaped, so the one
 * text value, the STAN, is checked before use. `apply` takes one answer at a time, finds its kind
 * by element name, writes what it learned into the `State` and returns what the caller should do
 * next. Nothing is remembered here between calls: the same `State` has to be passed for all
 * answers of one exchange, and its `done` flag tells when the result is final.
 */
#include "client/src/payments/posxml.h"

#include "data/core/cardmask.h"
#include "data/core/money.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QHostAddress>
#include <QRegularExpression>

namespace PosXml {

namespace {

const char Head[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?> <PosXML version=\"7.1.0\">";
const char Tail[] = "</PosXML>";

// `body` goes in as it is, without escaping, so callers may pass only markup they built from
// constants, numbers or checked text.
QByteArray document(const QByteArray &body)
{
    return QByteArray(Head) + body + Tail;
}

QString tr(const char *text)
{
    // Translations are looked up under the "TerminalDialog" context; with another context name the
    // existing ones would no longer be found.
    return QCoreApplication::translate("TerminalDialog", text);
}

// Searches at every depth, not just under the root, and gives a null element when the name is
// absent, so callers test `isNull()`.
QDomElement first(const QDomDocument &doc, const QString &name)
{
    return doc.elementsByTagName(name).item(0).toElement();
}

// Flat view of the direct children: a repeated tag keeps its last value, and text of deeper
// elements is merged into that of their parent.
Data::StringMap childMap(const QDomElement &element)
{
    Data::StringMap map;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        map.insert(child.tagName(), child.text());
    return map;
}

// Records a failure found on this side under code "-1", which has no row in `codeText`. It leaves
// `done` alone, so a caller that wants the exchange to end must set it itself.
void fail(State &state, const QString &text)
{
    state.transaction.setReturnCode("-1");
    state.transaction.setReturnText(text);
}

// Steps of a reversal's or refund's answer: true when it ended the reading.
bool reversal(const QDomElement &element, State &state, bool *nothing)
{
    // An empty answer element ends the reading but changes nothing in the state, so `done` stays
    // as it was.
    if (!element.hasChildNodes()) {
        *nothing = true;
        return true;
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // Only the first ReturnCode counts. Without one the function returns false and `apply`
        // goes on to look for the other kinds.
        if (child.tagName() != QLatin1String("ReturnCode"))
            continue;
        const QByteArray code = child.text().toUtf8();
        state.transaction.setReturnCode(code);
        if (code != "0")
            state.transaction.setReturnText(codeText(code));
        state.done = true;
        return true;
    }
    return false;
}

} // namespace

QByteArray statusRequest()
{
    return document("<GetTerminalStatusRequest></GetTerminalStatusRequest>");
}

QByteArray parametersRequest()
{
    return document("<GetParametersRequest></GetParametersRequest>");
}

QByteArray setNameRequest()
{
    return document("<SetParametersRequest><XMLECRName>Zuvelo v2.0</XMLECRName></SetParametersRequest>");
}

QByteArray cancelRequest()
{
    return document("<CancelAllOperationsRequest></CancelAllOperationsRequest>");
}

QByteArray transactionRequest(qint64 cents, bool printReceipt)
{
    return document("<TransactionRequest><Amount>" + QByteArray::number(cents)
                    + "</Amount><CurrencyName>EUR</CurrencyName><PrintReceipt>" + (printReceipt ? "1" : "2")
                    + "</PrintReceipt><ReturnReceipts>64</ReturnReceipts><Timeout>120</Timeout></TransactionRequest>");
}

QByteArray reverseRequest(const QString &stan, bool printReceipt)
{
    // The STAN is pasted into the XML below, so a refused one gives an empty array instead of a
    // document; callers have to test for that before sending.
    if (!validStan(stan))
        return QByteArray();
    return document(QByteArray("<ReverseTransactionRequest><CurrencyName>EUR</CurrencyName><ForcedAction>0</ForcedAction>"
                               "<PartialReversal>0</PartialReversal><PrintReceipt>")
                    + (printReceipt ? "1" : "2") + "</PrintReceipt><ReturnReceipts>64</ReturnReceipts><TransactionSTAN>"
                    + stan.toLatin1() + "</TransactionSTAN></ReverseTransactionRequest>");
}

qint64 cents(double euros)
{
    return Money::toCents(euros);
}

bool validStan(const QString &stan)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    return digits.match(stan).hasMatch();
}

bool validHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    // Address literals are tried first because the colons of an IPv6 address would not match the
    // name pattern below.
    if (!QHostAddress(host).isNull())
        return true;
    // The lookahead limits the whole name to 253 characters; each dot-separated label has 1 to 63
    // (1 + 61 + 1) and neither starts nor ends with a hyphen. "pos-1.local" passes, "-pos" and
    // "pos_1" do not.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return name.match(host).hasMatch();
}

bool validPort(const QString &port)
{
    bool ok = false;
    const int value = port.trimmed().toInt(&ok);
    // "0" and "65536" convert but fall outside the range; "" and "80a" already fail in `toInt`.
    return ok && value >= 1 && value <= 65535;
}

QString codeText(const QByteArray &code)
{
    // Text that is not a number converts to 0, which has no row, so it comes back unchanged, as
    // does a number without a row such as 32777.
    switch (code.toInt()) {
    case 32769: return tr("XML message error");
    case 32770: return tr("Wrong XML message version");
    case 32771: return tr("Incorrect parameter in the XML message");
    case 32772: return tr("Communication problem");
    case 32773: return tr("XML syntax error");
    case 32774: return tr("Technical error");
    case 32775: return tr("Sequence error");
    case 32776: return tr("Timeout. Could not perform operation within specified time period");
    case 32778: return tr("Transaction failed");
    case 32779: return tr("Operation can not be performed, try again");
    case 32780: return tr("Disconnected from the client");
    case 32781: return tr("Specified transaction missing");
    case 32782: return tr("Operation cancelled manually");
    case 32783: return tr("This command is not supported by POS (for example because of terminal configuration)");
    case 32784: return tr("ID card PIN error");
    case 32785: return tr("Smartcard reader error");
    case 32786: return tr("Amount error");
    case 32787: return tr("Currency error");
    default: return QString::fromUtf8(code);
    }
}

namespace {
// A code has a row when `codeText` gives back something other than the code itself: "32778" does,
// "5" does not.
bool hasCodeText(const QByteArray &code)
{
    return !code.isEmpty() && codeText(code) != QString::fromUtf8(code);
}
} // namespace

// The order of the checks matters: `first` looks at every depth, so an Error element anywhere in
// the answer wins over the kinds tested after it.
Next apply(const QByteArray &body, State &state)
{
    QDomDocument doc;
    QString parseError;
    if (!doc.setContent(body, &parseError)) {
        // The quoted text stops at the first zero byte, so whatever follows it in the buffer is
        // not shown.
        const int zero = body.indexOf('\0');
        // The text goes to the user and into the log: card data in a broken answer stays out of both.
        fail(state, tr("Viga terminali vastuse lugemisel!\n%1")
                        .arg(CardMask::forLog(QString::fromUtf8(zero < 0 ? body : body.left(zero)))));
        state.done = true;
        return Next::Nothing;
    }
    const QDomElement error = first(doc, QStringLiteral("Error"));
    if (!error.isNull()) {
        // Not the end: the payment runs on until it answers, is stopped or times out.
        const QByteArray code = error.text().toUtf8();
        state.transaction.setReturnCode(code);
        state.transaction.setReturnText(codeText(code));
        return Next::Nothing;
    }
    for (const char *name : {"ReverseTransactionResponse", "RefundTransactionResponse"}) {
        const QDomElement element = first(doc, QLatin1String(name));
        bool nothing = false;
        if (!element.isNull() && reversal(element, state, &nothing))
            return Next::Nothing;
    }
    // A status answer touches only `ready` and `notReadyText`; it never sets `done` or the
    // transaction's code.
    const QDomElement status = first(doc, QStringLiteral("GetTerminalStatusResponse"));
    if (!status.isNull()) {
        if (!status.hasChildNodes())
            return Next::Nothing;
        const QDomElement notReady = status.firstChildElement(QStringLiteral("NotReadyForTransaction"));
        if (notReady.isNull()) {
            state.ready = true;
        } else if (notReady.text() == QLatin1String("34")) {
            state.notReadyText = tr("Printer out of paper");
        } else {
            state.notReadyText = tr("Terminal not ready for transaction. Error code: %1").arg(notReady.text());
        }
        return Next::Nothing;
    }
    // The element's presence is enough here; its content is not read and the state stays
    // unchanged.
    for (const char *name : {"CancelAllOperationsResponse", "SetParametersResponse", "GetParametersResponse"}) {
        if (!first(doc, QLatin1String(name)).isNull())
            return Next::Close;
    }
    const QDomElement readCard = first(doc, QStringLiteral("ReadCardResponse"));
    if (!readCard.isNull()) {
        const QByteArray code = readCard.firstChildElement(QStringLiteral("ReturnCode")).text().toUtf8();
        // Both codes ask for the payment request again, so nothing is stored and the exchange
        // stays open. Any other code, a missing one included, ends it.
        if (code == "0" || code == "1")
            return Next::Resend;
        state.transaction.setReturnCode(code);
        state.transaction.setReturnText(codeText(code));
        state.done = true;
        return Next::Nothing;
    }
    const QString noNode = tr("Viga terminali vastuse lugemisel!\nEi leitud TransactionResponse node'si.");
    const QDomElement fallback = first(doc, QStringLiteral("FallbackTransactionRequest"));
    if (!fallback.isNull()) {
        if (!fallback.hasChildNodes()) {
            fail(state, noNode);
            return Next::Nothing;
        }
        for (QDomElement child = fallback.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("ReturnCode")) {
                state.transaction.setReturnCode(child.text().toUtf8());
            } else if (child.tagName() == QLatin1String("Reason")) {
                QString text = child.text();
                // Relies on ReturnCode standing before Reason: 32778 followed by an empty Reason
                // gives "Transaction failed". A code without a row leaves the text empty, and the
                // loop goes on.
                const QByteArray code = state.transaction.returnCode();
                if (text.isEmpty() && hasCodeText(code))
                    text = codeText(code);
                state.transaction.setReturnText(text);
            }
            if (!state.transaction.returnText().isEmpty()) {
                state.done = true;
                return Next::Nothing;
            }
        }
    }
    // Also reached when a fallback element gave no text, so the same document may still supply the
    // result here.
    const QDomElement response = first(doc, QStringLiteral("TransactionResponse"));
    if (response.isNull()) {
        fail(state, tr("Viga terminali vastuse lugemisel!\nEi leitud TransactionResponse sisu."));
        return Next::Nothing;
    }
    if (!response.hasChildNodes()) {
        fail(state, noNode);
        return Next::Nothing;
    }
    Data::Transaction &t = state.transaction;
    for (QDomElement child = response.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("ReturnCode"))
            t.setReturnCode(child.text().toUtf8());
        else if (tag == QLatin1String("Reason"))
            t.setReturnText(child.text());
        else if (tag == QLatin1String("TransactionData"))
            t.setTransactionData(childMap(child));
        else if (tag == QLatin1String("CardData"))
            t.setCardData(childMap(child));
        else if (tag == QLatin1String("TerminalData"))
            t.setTerminalData(childMap(child));
        // A refusal is complete once it has a code and a reason, and later children are then
        // skipped. With code "0" the loop runs to the end, so the transaction, card and terminal
        // data are all collected.
        if (t.returnCode() != "0" && !t.returnText().isEmpty())
            break;
    }
    // A refusal without a Reason takes its text from the table: 32782 gives "Operation cancelled
    // manually", while a code without a row becomes its own text.
    if (t.returnCode() != "0" && t.returnText().isEmpty())
        t.setReturnText(codeText(t.returnCode()));
    state.done = true;
    return Next::Nothing;
}

} // namespace PosXml
