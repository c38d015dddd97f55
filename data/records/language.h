#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QMetaType>
#include <QString>

namespace Data {

// The languages of patient communication. On the stream a language is one byte.
enum Language : int {
    EstonianLanguage = 0,
    EnglishLanguage = 1,
    RussianLanguage = 2,
    FinnishLanguage = 3,
    SwedishLanguage = 4,
};

// "EST", "ENG", "RUS", "FIN", "SWE"; a value outside the table is taken as Estonian.
QByteArray languageCode(Language language);
QLocale languageLocale(Language language);
// Every language, in the order of their values.
QList<Language> languages();

QDataStream &operator<<(QDataStream &stream, Language language);
QDataStream &operator>>(QDataStream &stream, Language &language);

typedef QMap<Language, QString> LanguageMap;
typedef QMap<Language, int> LanguageMapToInt;

} // namespace Data

Q_DECLARE_METATYPE(Data::Language)
Q_DECLARE_METATYPE(Data::LanguageMap)
Q_DECLARE_METATYPE(Data::LanguageMapToInt)
