/*
 * Gives each language its three-letter code and its Qt locale, lists the languages and moves one
 * over a data stream. Both lookups treat a value they don't know as Estonian, so they have an
 * answer for whatever the stream reader yields.
 */
#include "data/records/language.h"

namespace Data {

QByteArray languageCode(Language language)
{
    switch (language) {
    case EnglishLanguage:
        return QByteArrayLiteral("ENG");
    case RussianLanguage:
        return QByteArrayLiteral("RUS");
    case FinnishLanguage:
        return QByteArrayLiteral("FIN");
    case SwedishLanguage:
        return QByteArrayLiteral("SWE");
    case EstonianLanguage:
    default:
        return QByteArrayLiteral("EST");
    }
}

QLocale languageLocale(Language language)
{
    switch (language) {
    case EnglishLanguage:
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case RussianLanguage:
        return QLocale(QLocale::Russian, QLocale::Russia);
    case FinnishLanguage:
        return QLocale(QLocale::Finnish, QLocale::Finland);
    case SwedishLanguage:
        return QLocale(QLocale::Swedish, QLocale::Sweden);
    case EstonianLanguage:
    default:
        return QLocale(QLocale::Estonian, QLocale::Estonia);
    }
}

QList<Language> languages()
{
    return {EstonianLanguage, EnglishLanguage, RussianLanguage, FinnishLanguage, SwedishLanguage};
}

QDataStream &operator<<(QDataStream &stream, Language language)
{
    // The enum is based on int, so the cast is what makes it a single byte.
    return stream << quint8(language);
}

QDataStream &operator>>(QDataStream &stream, Language &language)
{
    quint8 value = 0;
    stream >> value;
    // A byte outside the enum is kept: 9 stays 9, and languageCode then gives EST.
    language = Language(value);
    return stream;
}

} // namespace Data
