#pragma once

// Small text helpers that windows of several areas share: XML answers read into maps, money
// amounts with a decimal comma, the e-health diagnosis texts and the counting of SMS parts.

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

class QDomNode;

namespace Data {

// The children of the node as a map: an element holding only text gives its name and trimmed
// text; an element holding records gives one map per record under its name (a multi-valued
// entry); an element holding simple values gives one map of them; an empty element gives nothing.
QVariantMap xmlToVariantMap(const QDomNode &node);

// The amount with a decimal comma; a null text for an amount that is zero in practice.
QString numberText(double value, int decimals);
// The amount typed by the user, with a decimal comma or point; 0 when it is not a number.
double textNumber(const QString &text);

bool isDiagnosisKind(quint8 kind);
QString diagnosisKindText(quint8 kind);
// Only the e-health type codes, compared case-sensitively.
bool isDiagnosisType(const QString &code);
// The text of a known type code; any other code comes back unchanged.
QString diagnosisTypeText(const QString &code);

// The text with the typographic quotes, accents, dash and Estonian letters that the GSM
// alphabet lacks replaced by their nearest GSM characters, one for one.
QString toGsmText(const QString &text);
// The number of SMS parts the text needs: GSM 7-bit when every character allows it (the
// extension characters count twice), else UCS-2.
int smsPartCount(const QString &text);

// Whether a dotted version ("3.27.2") is older than another ("3.28"), compared part by part as
// numbers, so that "3.100.0" is newer than "3.28".
bool versionBelow(const QString &version, const QString &minimum);

// The digits of the text, in order (a phone number's search key).
QString digitsOf(const QByteArray &text);
// A LIKE pattern (escape character "\\") that matches texts beginning with the text taken literally.
QString likePrefix(const QString &text);

} // namespace Data
