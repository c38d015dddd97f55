#include "data/core/textutil.h"

#include <QDomNode>
#include <QDomNodeList>
#include <QHash>
#include <QMultiMap>
#include <QSet>
#include <QVersionNumber>

#include <cmath>

namespace Data {

namespace {

QString trimmedElementText(const QDomNode &node)
{
    return node.toElement().text().trimmed();
}

} // namespace

QVariantMap xmlToVariantMap(const QDomNode &node)
{
    // A multi-map, since an element holding records adds one value per record under its name.
    QMultiMap<QString, QVariant> map;
    const QDomNodeList children = node.childNodes();
    for (int i = 0; i < children.count(); ++i) {
        const QDomNode child = children.at(i);
        const QDomNodeList grandChildren = child.childNodes();
        if (grandChildren.count() == 1 && !child.firstChild().hasChildNodes()) {
            map.replace(child.nodeName(), trimmedElementText(child));
        } else if (child.hasChildNodes()) {
            if (child.firstChild().childNodes().count() > 1) {
                for (int j = 0; j < grandChildren.count(); ++j)
                    map.insert(child.nodeName(), xmlToVariantMap(grandChildren.at(j)));
            } else {
                QVariantMap values;
                for (int j = 0; j < grandChildren.count(); ++j) {
                    const QDomNode value = grandChildren.at(j);
                    values.insert(value.nodeName(), trimmedElementText(value));
                }
                map.insert(child.nodeName(), values);
            }
        }
    }
    return map;
}

QString numberText(double value, int decimals)
{
    if (std::fabs(value) <= 1e-12)
        return QString();
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

double textNumber(const QString &text)
{
    return text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

bool isDiagnosisKind(quint8 kind)
{
    return kind >= 1 && kind <= 3;
}

QString diagnosisKindText(quint8 kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("esmashaigestumine");
    case 2:
        return QStringLiteral("korduvhaigestumine");
    case 3:
        return QStringLiteral("esialgne diagnoos");
    default:
        return QString::number(kind);
    }
}

namespace {

const QHash<QString, QString> &diagnosisTypeTexts()
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("MAIN"), QStringLiteral("põhihaigus")},
        {QStringLiteral("MAIN_COMPL"), QStringLiteral("põhihaiguse tüsistus")},
        {QStringLiteral("BY_ILLNESS"), QStringLiteral("kaasuv haigus")},
        {QStringLiteral("ALLERGY"), QStringLiteral("allergia")},
        {QStringLiteral("IMMCTR"), QStringLiteral("immuniseerimise vastunäidustus")},
        {QStringLiteral("IMMEFF"), QStringLiteral("immuniseerimise kõrvalnäht")},
        {QStringLiteral("OUTER"), QStringLiteral("välispõhjus")},
        {QStringLiteral("TNM"), QStringLiteral("vähkkasvaja diagnoosi TNM-i näitajad")},
    };
    return texts;
}

} // namespace

bool versionBelow(const QString &version, const QString &minimum)
{
    return QVersionNumber::fromString(version) < QVersionNumber::fromString(minimum);
}

bool isDiagnosisType(const QString &code)
{
    return diagnosisTypeTexts().contains(code);
}

QString diagnosisTypeText(const QString &code)
{
    return diagnosisTypeTexts().value(code, code);
}

QString toGsmText(const QString &text)
{
    QString gsm = text;
    gsm.replace(QChar(0x201E), QLatin1Char('"'));
    gsm.replace(QChar(0x201C), QLatin1Char('"'));
    gsm.replace(QChar(0x00B4), QLatin1Char('\''));
    gsm.replace(QChar(0x0060), QLatin1Char('\''));
    gsm.replace(QChar(0x2013), QLatin1Char('-'));
    gsm.replace(QChar(0x0160), QLatin1Char('S'));
    gsm.replace(QChar(0x017D), QLatin1Char('Z'));
    gsm.replace(QChar(0x0161), QLatin1Char('s'));
    gsm.replace(QChar(0x017E), QLatin1Char('z'));
    // Estonian õ has no GSM letter; ò is the nearest one that keeps the message in 7 bits.
    gsm.replace(QChar(0x00F5), QChar(0x00F2));
    gsm.replace(QChar(0x00D5), QChar(0x00F2));
    return gsm;
}

namespace {

// The GSM 7-bit default alphabet in code order. Code 0x09 is the capital Ç in the standard,
// but phones show it as the small ç, so that is the letter kept; the escape code 0x1B is held
// as a no-break space, which then fits in a GSM message as one position.
const QSet<QChar> &gsmAlphabet()
{
    static const QSet<QChar> set = [] {
        static const char16_t codes[128] = {
            u'@',    u'£',    u'$',    u'¥',    u'è',    u'é',    u'ù',    u'ì',
            u'ò',    u'ç',    u'\n',   u'Ø',    u'ø',    u'\r',   u'Å',    u'å',
            u'Δ',    u'_',    u'Φ',    u'Γ',    u'Λ',    u'Ω',    u'Π',    u'Ψ',
            u'Σ',    u'Θ',    u'Ξ',    0x00A0,  u'Æ',    u'æ',    u'ß',    u'É',
            u' ',    u'!',    u'"',    u'#',    u'¤',    u'%',    u'&',    u'\'',
            u'(',    u')',    u'*',    u'+',    u',',    u'-',    u'.',    u'/',
            u'0',    u'1',    u'2',    u'3',    u'4',    u'5',    u'6',    u'7',
            u'8',    u'9',    u':',    u';',    u'<',    u'=',    u'>',    u'?',
            u'¡',    u'A',    u'B',    u'C',    u'D',    u'E',    u'F',    u'G',
            u'H',    u'I',    u'J',    u'K',    u'L',    u'M',    u'N',    u'O',
            u'P',    u'Q',    u'R',    u'S',    u'T',    u'U',    u'V',    u'W',
            u'X',    u'Y',    u'Z',    u'Ä',    u'Ö',    u'Ñ',    u'Ü',    u'§',
            u'¿',    u'a',    u'b',    u'c',    u'd',    u'e',    u'f',    u'g',
            u'h',    u'i',    u'j',    u'k',    u'l',    u'm',    u'n',    u'o',
            u'p',    u'q',    u'r',    u's',    u't',    u'u',    u'v',    u'w',
            u'x',    u'y',    u'z',    u'ä',    u'ö',    u'ñ',    u'ü',    u'à',
        };
        QSet<QChar> chars;
        chars.reserve(128);
        for (char16_t code : codes)
            chars.insert(QChar(code));
        return chars;
    }();
    return set;
}

// Reached through the escape code, so each takes two positions. Form feed, also behind the
// escape code, is deliberately not among them.
const QSet<QChar> &gsmExtension()
{
    static const QSet<QChar> set{
        QChar(u'|'), QChar(u'^'), QChar(0x20AC), QChar(u'{'), QChar(u'}'),
        QChar(u'['), QChar(u']'), QChar(u'~'),   QChar(u'\\'),
    };
    return set;
}

} // namespace

int smsPartCount(const QString &text)
{
    const QString gsm = toGsmText(text);
    const QSet<QChar> &alphabet = gsmAlphabet();
    const QSet<QChar> &extension = gsmExtension();
    int extensionCount = 0;
    bool ucs2 = false;
    for (const QChar c : gsm) {
        if (extension.contains(c)) {
            ++extensionCount;
        } else if (!alphabet.contains(c)) {
            ucs2 = true;
            break;
        }
    }
    int length = 0;
    int partSize = 0;
    if (ucs2) {
        length = gsm.size();
        partSize = length <= 70 ? 70 : 67;
    } else {
        length = gsm.size() + extensionCount;
        partSize = length <= 160 ? 160 : 153;
    }
    // Single precision on purpose: the counts stored with earlier messages were made this way.
    return int(std::ceil(float(length) / float(partSize)));
}

QString digitsOf(const QByteArray &text)
{
    QString result;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            result += QLatin1Char(c);
    }
    return result;
}

QString likePrefix(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped + QLatin1Char('%');
}

} // namespace Data
