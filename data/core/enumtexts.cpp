/*
 * Turns codes into the texts shown for them and carries the login method through streams. Most
 * functions are a switch from a number to an Estonian source text, translated at the time of the
 * call, with a default that gives every unlisted number a text too. An unknown code is therefore
 * never reported as an error. The source text is also the key under which a translation is found,
 * so rewording one loses its translations until they are updated.
 */
#include "data/core/enumtexts.h"

#include <QObject>

namespace Data {

namespace {

// Marked for the translation files under "QObject"; translated when the map is built, so a
// language chosen later is honoured.
const char *const areaSourceTexts[] = {
    QT_TRANSLATE_NOOP("QObject", "Anamnees"),
    QT_TRANSLATE_NOOP("QObject", "Arve"),
    QT_TRANSLATE_NOOP("QObject", "Arve staatus"),
    QT_TRANSLATE_NOOP("QObject", "Arve tasumine"),
    QT_TRANSLATE_NOOP("QObject", "Arved (Haigekassa)"),
    QT_TRANSLATE_NOOP("QObject", "Arved (HK pakid)"),
    QT_TRANSLATE_NOOP("QObject", "Arved (Kassa)"),
    QT_TRANSLATE_NOOP("QObject", "Arved (Raportid)"),
    QT_TRANSLATE_NOOP("QObject", "Arved (Salvesta CSV)"),
    QT_TRANSLATE_NOOP("QObject", "Assistent"),
    QT_TRANSLATE_NOOP("QObject", "Digilugu"),
    QT_TRANSLATE_NOOP("QObject", "Dokument"),
    QT_TRANSLATE_NOOP("QObject", "Firma"),
    QT_TRANSLATE_NOOP("QObject", "Hambad"),
    QT_TRANSLATE_NOOP("QObject", "Hinnakirjad"),
    QT_TRANSLATE_NOOP("QObject", "Kaardimakse info"),
    QT_TRANSLATE_NOOP("QObject", "Kasutaja"),
    QT_TRANSLATE_NOOP("QObject", "Kasutajad"),
    QT_TRANSLATE_NOOP("QObject", "Kliendiinfo"),
    QT_TRANSLATE_NOOP("QObject", "Kliinik"),
    QT_TRANSLATE_NOOP("QObject", "Lemmik"),
    QT_TRANSLATE_NOOP("QObject", "Lemmikud"),
    QT_TRANSLATE_NOOP("QObject", "Leping"),
    QT_TRANSLATE_NOOP("QObject", "Logide filtreerimine"),
    QT_TRANSLATE_NOOP("QObject", "Maksed"),
    QT_TRANSLATE_NOOP("QObject", "Materjal"),
    QT_TRANSLATE_NOOP("QObject", "Materjalid"),
    QT_TRANSLATE_NOOP("QObject", "Meeldetuletus"),
    QT_TRANSLATE_NOOP("QObject", "Müügiarved"),
    QT_TRANSLATE_NOOP("QObject", "Pildiriba"),
    QT_TRANSLATE_NOOP("QObject", "Pilt"),
    QT_TRANSLATE_NOOP("QObject", "Profiil"),
    QT_TRANSLATE_NOOP("QObject", "Põhjuse koodid"),
    QT_TRANSLATE_NOOP("QObject", "Ravikaart"),
    QT_TRANSLATE_NOOP("QObject", "Ravikanded"),
    QT_TRANSLATE_NOOP("QObject", "Raviplaan"),
    QT_TRANSLATE_NOOP("QObject", "Raviteenuste arve"),
    QT_TRANSLATE_NOOP("QObject", "Retsept"),
    QT_TRANSLATE_NOOP("QObject", "Saatekiri"),
    QT_TRANSLATE_NOOP("QObject", "Salvesta CSV"),
    QT_TRANSLATE_NOOP("QObject", "Seade"),
    QT_TRANSLATE_NOOP("QObject", "SMS ja e-kirjad"),
    QT_TRANSLATE_NOOP("QObject", "Teatemall"),
    QT_TRANSLATE_NOOP("QObject", "Tõend"),
    QT_TRANSLATE_NOOP("QObject", "Töögraafikud"),
    QT_TRANSLATE_NOOP("QObject", "Töövõimetusleht"),
    QT_TRANSLATE_NOOP("QObject", "Visiidi põhjus"),
    QT_TRANSLATE_NOOP("QObject", "Visiit"),
    QT_TRANSLATE_NOOP("QObject", "API aadressi kopeerimine"),
    QT_TRANSLATE_NOOP("QObject", "API võtme vaatamine"),
    QT_TRANSLATE_NOOP("QObject", "API võtme kopeerimine"),
    QT_TRANSLATE_NOOP("QObject", "API võtme uuendamine"),
    QT_TRANSLATE_NOOP("QObject", "Isikukoodi kuvamine"),
    QT_TRANSLATE_NOOP("QObject", "Emaili kuvamine"),
    QT_TRANSLATE_NOOP("QObject", "Hüvitis määra kuvamine"),
    QT_TRANSLATE_NOOP("QObject", "Telefoni nr kuvamine"),
    QT_TRANSLATE_NOOP("QObject", "Patsiendi andmete kuvamine"),
    QT_TRANSLATE_NOOP("QObject", "POJU"),
};

} // namespace

StringMap areaNames()
{
    StringMap names;
    // The key stays the Estonian text in every language and only the value changes. It is decoded
    // as UTF-8, so this file must be saved as UTF-8 for names such as "Müügiarved". Without a
    // loaded translation, key and value are the same.
    for (const char *area : areaSourceTexts)
        names.insert(QString::fromUtf8(area), QObject::tr(area));
    return names;
}

// The parameter is one byte: a wider number is cut before the switch sees it, so 256 would arrive
// as 0 and give the text of kind 0 instead of the unknown one.
QString documentTypeText(quint8 kind)
{
    switch (kind) {
    case 0:
        return QObject::tr("Leping");
    case 1:
        return QObject::tr("Ravijuhis");
    case 2:
        return QObject::tr("Ravijuhis (PDF)");
    case 3:
        return QObject::tr("Ravidokument");
    case 4:
        return QObject::tr("Visiidi teatis");
    default:
        return QObject::tr("Teadmata");
    }
}

// Takes a plain int, so a number outside the enumeration can be passed as it came. NoAuthMethod
// has no case of its own: 0 and an unknown number such as 7 give the same text.
QString authMethodText(int method)
{
    switch (method) {
    case PasswordAuthMethod:
        return QObject::tr("Parool");
    case IdCardAuthMethod:
        return QObject::tr("ID-kaart");
    case MobileIdAuthMethod:
        return QObject::tr("Mobiil-ID");
    case ActiveDirectoryAuthMethod:
        return QObject::tr("Active Directory");
    case SmartIdAuthMethod:
        return QObject::tr("Smart-ID");
    case ApiAuthMethod:
        return QObject::tr("Api");
    default:
        return QObject::tr("Puudub");
    }
}

QDataStream &operator<<(QDataStream &stream, AuthMethod method)
{
    // The cast selects the stream's 64-bit operator, which fixes the width at eight bytes; writing
    // `method` itself would call this operator again.
    return stream << qint64(method);
}

QDataStream &operator>>(QDataStream &stream, AuthMethod &method)
{
    qint64 value = 0;
    stream >> value;
    // Keeps the low 32 bits: 4294967298 (2^32 + 2) is read as 2, IdCardAuthMethod. The number is
    // not checked against the enumeration, so 7 is stored as 7. A stream that ends too early gives
    // 0, NoAuthMethod, and only the stream's status tells that apart from a real 0.
    method = AuthMethod(qint32(value));
    return stream;
}

// Code 4 is the only success; 5 to 14 are failures, and any other number, 0 to 3 included, reads
// as an unknown error. Decide by the code and not by the text: the text of 5 also says that the
// user was identified, though the login failed.
QString authenticationStatusText(int code)
{
    switch (code) {
    case 4:
        return QObject::tr("Kasutaja tuvastatud");
    case 5:
        return QObject::tr("Autentimine ebaõnnestus - kasutaja tuvastatud, kuid Mobiil-ID sertifikaat ei ole kehtiv");
    case 6:
        return QObject::tr("Autentimine ebaõnnestus - telefonilt ei saabunud vastust");
    case 7:
        return QObject::tr("Autentimine ebaõnnestus - katkestatud kasutaja poolt");
    case 8:
        return QObject::tr("Autentimine ebaõnnestus - Mobiil-ID funktsionaalsus ei ole veel kasutatav");
    case 9:
        return QObject::tr("Autentimine ebaõnnestus - telefon ei ole levialas või on välja lülitatud");
    case 10:
        // The two literals join into one source text before translation, so the break may move,
        // but the joined text, with its space between the words, has to stay the same.
        return QObject::tr("Autentimine ebaõnnestus - muu sõnumi saatmise viga (telefon ei suuda sõnumit vastu "
                           "võtta või on sõnumikeskus häiritud)");
    case 11:
        return QObject::tr("Autentimine ebaõnnestus - rakenduse viga");
    case 12:
        return QObject::tr("Autentimine ebaõnnestus - teenuse tehniline viga");
    case 13:
        return QObject::tr("Autentimine ebaõnnestus - sertifikaat tühistatud või peatatud");
    case 14:
        return QObject::tr("Autentimine ebaõnnestus - teenusel puudub OCSP ligipääs");
    default:
        return QObject::tr("teadmata viga");
    }
}

// Any number other than 1 and 2 gives the last code, so a new edition needs a case of its own here
// or it takes the names of edition 0.
QString editionCode(int edition)
{
    switch (edition) {
    case 1:
        return QStringLiteral("VET");
    case 2:
        return QStringLiteral("DOCTOR");
    default:
        return QStringLiteral("ZUVELO");
    }
}

} // namespace Data
