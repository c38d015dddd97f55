/*
 * Builds the demo catalogues of diagnoses, procedures and visit types from fixed tables, and keeps
 * each user's favourite diagnoses in the store's database. Diagnosis ids are not written in the
 * tables but counted while the list is built, so they depend on the order of the rows. The
 * favourites refer to diagnoses by those ids. A push writes one mark for the signed-in user, and
 * the refresh starts from the default favourites, lays the user's stored marks over them and sends
 * what is still marked.
 */
#include "devserver/diagnoses.h"

#include "data/stream/requesttype.h"
#include "devserver/codetables.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

#include <QMap>
#include <QSqlQuery>

namespace {

// A heading of the catalogue. Its code must be exactly three characters, because demoDiagnoses
// uses it as the prefix that gathers the items and add() cuts the category out of an item at that
// length.
struct Category
{
    const char *code, *est, *lat;
};

// A named diagnosis under a category. It holds no link to its category apart from the first three
// characters of its code.
struct Item
{
    const char *code, *est, *lat;
};

// Three-character categories; each also gets its ".8" and ".9" items.
const Category Categories[] = {
    {"K00", "Hammaste arengu ja lõikumise häired", "Disordines evolutionis et eruptionis dentium"},
    {"K01", "Peetunud ja impakteerunud hambad", "Dentes retenti et impacti"},
    {"K02", "Hambakaaries", "Caries dentium"},
    {"K03", "Hammaste kõvakoe muud haigused", "Morbi alii textuum durorum dentium"},
    {"K04", "Pulbi ja periapikaalsete kudede haigused", "Morbi pulpae et textuum periapicalium"},
    {"K05", "Gingiviit ja parodondi haigused", "Gingivitis et morbi periodontii"},
    {"K06", "Igeme ja hambutu alveolaarjätke muud häired", "Disordines alii gingivae et processus alveolaris edentuli"},
    {"K07", "Hambaproteeside ja lõualuude anomaaliad", "Anomaliae dentofaciales"},
    {"K08", "Hammaste ja tugistruktuuride muud häired", "Disordines alii dentium et structurarum sustentantium"},
    {"K09", "Suupiirkonna tsüstid", "Cystae regionis oris"},
    {"K10", "Lõualuude muud haigused", "Morbi alii maxillarum"},
    {"K11", "Süljenäärmete haigused", "Morbi glandularum salivarium"},
    {"K12", "Stomatiit ja sellega seotud kahjustused", "Stomatitis et laesiones affines"},
    {"K13", "Huule ja suu limaskesta muud haigused", "Morbi alii labii et mucosae oris"},
    {"K14", "Keele haigused", "Morbi linguae"},
    {"B00", "Herpesviirusinfektsioonid", "Infectiones herpeticae"},
    {"B37", "Kandidoos", "Candidiasis"},
    {"C00", "Huule pahaloomuline kasvaja", "Neoplasma malignum labii"},
    {"C02", "Keele muude osade pahaloomuline kasvaja", "Neoplasma malignum partium aliarum linguae"},
    {"C03", "Igeme pahaloomuline kasvaja", "Neoplasma malignum gingivae"},
    {"C06", "Suu muude osade pahaloomuline kasvaja", "Neoplasma malignum partium aliarum oris"},
    {"D10", "Suu ja neelu healoomuline kasvaja", "Neoplasma benignum oris et pharyngis"},
    {"D16", "Luu ja liigesekõhre healoomuline kasvaja", "Neoplasma benignum ossis et cartilaginis articularis"},
    {"E83", "Mineraalide ainevahetuse häired", "Disordines metabolismi mineralium"},
    {"G50", "Kolmiknärvi häired", "Disordines nervi trigemini"},
    {"G51", "Näonärvi häired", "Disordines nervi facialis"},
    {"J01", "Äge sinusiit", "Sinusitis acuta"},
    {"J32", "Krooniline sinusiit", "Sinusitis chronica"},
    {"L43", "Lame lihhen", "Lichen planus"},
    {"M26", "Hambumuse anomaaliad", "Anomaliae occlusionis"},
    {"M27", "Lõualuude muud haigused", "Morbi alii maxillarum"},
    {"Q35", "Suulaelõhe", "Palatoschisis"},
    {"Q36", "Huulelõhe", "Cheiloschisis"},
    {"Q38", "Keele, suu ja neelu muud väärarendid", "Malformationes aliae linguae, oris et pharyngis"},
    {"R68", "Muud üldsümptomid ja -tunnused", "Symptomata et signa generalia alia"},
    {"S00", "Pea pindmine vigastus", "Laesio superficialis capitis"},
    {"S01", "Pea lahtine haav", "Vulnus apertum capitis"},
    {"S02", "Kolju ja näoluude murd", "Fractura cranii et ossium faciei"},
    {"S03", "Pea liigeste ja sidemete nihestus ja venitus", "Luxatio et distorsio articulationum capitis"},
    {"T18", "Võõrkeha seedetraktis", "Corpus alienum in tractu digestivo"},
    {"T88", "Kirurgilise ja ravitoime muud tüsistused", "Complicationes aliae curae chirurgicae et medicae"},
    {"V43", "Sõiduauto kasutaja vigastus kokkupõrkes", "Occupans autocineti laesus in collisione"},
    {"W01", "Kukkumine libisemise või komistamise tagajärjel", "Casus ex lapsu vel offensione"},
    {"W18", "Muu kukkumine samal tasapinnal", "Casus alius in eodem plano"},
    {"W22", "Löök vastu muud eset", "Ictus contra obiectum aliud"},
    {"W50", "Teise isiku löök, hoop või hammustus", "Ictus, pulsus vel morsus ab alio"},
    {"X58", "Kokkupuude muude täpsustatud teguritega", "Expositio factoribus aliis specificatis"},
    {"X59", "Kokkupuude täpsustamata teguriga", "Expositio factori non specificato"},
    {"Y04", "Kallaletung kehalise jõuga", "Impetus vi corporali"},
    {"Y60", "Lõikus, torge või verejooks ravi ajal", "Incisio, punctio vel haemorrhagia inter curam"},
    {"Y84", "Muud meditsiinilised protseduurid tüsistuse põhjusena", "Procedurae medicae aliae causa complicationis"},
    {"Z01", "Muud eriuuringud", "Examinationes speciales aliae"},
    {"Z09", "Järelkontroll pärast ravi", "Examinatio sequens post curam"},
    {"Z29", "Muud profülaktilised meetmed", "Mensurae prophylacticae aliae"},
    {"Z46", "Muude seadiste sobitamine ja kohandamine", "Adaptatio et accommodatio instrumentorum aliorum"},
    {"Z48", "Muu kirurgiline järelravi", "Cura chirurgica sequens alia"},
    {"Z96", "Muude funktsionaalsete implantaatide olemasolu", "Praesentia implantatorum functionalium aliorum"},
};

// An item reaches the catalogue only through a category whose code begins its own, so a row here
// without a matching row in Categories is never listed. Items of one category appear in the order
// they have here.
const Item Items[] = {
    {"K00.0", "Anodontia", "Anodontia"},
    {"K00.1", "Üleliigsed hambad", "Dentes supernumerarii"},
    {"K00.2", "Hammaste suuruse ja kuju anomaaliad", "Anomaliae magnitudinis et formae dentium"},
    {"K00.3", "Laigulised hambad", "Dentes maculati"},
    {"K00.4", "Hambamoodustuse häired", "Disordines formationis dentium"},
    {"K00.6", "Hammaste lõikumise häired", "Disordines eruptionis dentium"},
    {"K01.0", "Peetunud hambad", "Dentes retenti"},
    {"K01.1", "Impakteerunud hambad", "Dentes impacti"},
    {"K02.0", "Emailikaaries", "Caries enameli"},
    {"K02.1", "Dentiinikaaries", "Caries dentini"},
    {"K02.2", "Tsemendikaaries", "Caries cementi"},
    {"K02.3", "Peatunud kaaries", "Caries arrestata"},
    {"K02.4", "Odontoklaasia", "Odontoclasia"},
    {"K02.5", "Pulpi avanemisega kaaries", "Caries cum pulpa aperta"},
    {"K03.0", "Hammaste liigne kulumine", "Attritio dentium excessiva"},
    {"K03.1", "Hammaste abrasioon", "Abrasio dentium"},
    {"K03.2", "Hammaste erosioon", "Erosio dentium"},
    {"K03.3", "Hammaste patoloogiline resorptsioon", "Resorptio pathologica dentium"},
    {"K03.6", "Hambakatt", "Depositiones in dentibus"},
    {"K03.7", "Hammaste kõvakoe värvuse muutused pärast lõikumist", "Mutationes coloris textuum durorum post eruptionem"},
    {"K04.0", "Pulpiit", "Pulpitis"},
    {"K04.1", "Pulbi nekroos", "Necrosis pulpae"},
    {"K04.2", "Pulbi degeneratsioon", "Degeneratio pulpae"},
    {"K04.4", "Äge apikaalne periodontiit", "Periodontitis apicalis acuta"},
    {"K04.5", "Krooniline apikaalne periodontiit", "Periodontitis apicalis chronica"},
    {"K04.6", "Periapikaalne abstsess fistuliga", "Abscessus periapicalis cum fistula"},
    {"K04.7", "Periapikaalne abstsess fistulita", "Abscessus periapicalis sine fistula"},
    {"K04.8", "Radikulaarne tsüst", "Cysta radicularis"},
    {"K05.0", "Äge gingiviit", "Gingivitis acuta"},
    {"K05.1", "Krooniline gingiviit", "Gingivitis chronica"},
    {"K05.2", "Äge parodontiit", "Periodontitis acuta"},
    {"K05.3", "Krooniline parodontiit", "Periodontitis chronica"},
    {"K05.4", "Parodontoos", "Periodontosis"},
    {"K06.0", "Igemete taandumine", "Recessio gingivae"},
    {"K06.1", "Igemete hüperplaasia", "Hyperplasia gingivae"},
    {"K07.2", "Hambakaarte suhte anomaaliad", "Anomaliae relationis arcuum dentalium"},
    {"K07.3", "Hammaste asendi anomaaliad", "Anomaliae positionis dentium"},
    {"K07.6", "Alalõualiigese häired", "Disordines articulationis temporomandibularis"},
    {"K08.1", "Hammaste kaotus õnnetuse, ekstraktsiooni või parodondihaiguse tõttu",
     "Amissio dentium ex accidente, extractione vel morbo periodontii"},
    {"K08.2", "Hambutu alveolaarjätke atroofia", "Atrophia processus alveolaris edentuli"},
    {"K08.3", "Hambajuure jääk", "Radix dentis retenta"},
    {"K09.0", "Odontogeensed arengutsüstid", "Cystae odontogenicae evolutionis"},
    {"K10.2", "Lõualuude põletikulised seisundid", "Status inflammatorii maxillarum"},
    {"K10.3", "Alveooli põletik", "Alveolitis maxillarum"},
    {"K12.0", "Korduvad suu aftid", "Aphthae oris recidivantes"},
    {"K12.2", "Suu flegmoon ja abstsess", "Phlegmone et abscessus oris"},
    {"K13.0", "Huulte haigused", "Morbi labiorum"},
    {"K13.2", "Leukoplaakia", "Leukoplakia"},
    {"K14.0", "Glossiit", "Glossitis"},
    {"S02.5", "Hamba murd", "Fractura dentis"},
    {"S03.2", "Hamba nihestus", "Luxatio dentis"},
    {"Z01.2", "Hambauuring", "Examinatio dentalis"},
    {"Z46.3", "Hambaproteesi sobitamine ja kohandamine", "Adaptatio et accommodatio prothesis dentalis"},
    {"Z96.5", "Hambajuure ja lõualuu implantaatide olemasolu", "Praesentia implantatorum radicis dentis et mandibulae"},
};

// Derives the grouping fields from the code alone. "K02.1" gets number and subsection "K02" and
// section "K00-K99"; the category row "K02" gets the same three, since its first three characters
// are the whole code. The section is thus simply the whole letter.
void add(Data::Rhk10List &list, quint32 id, const QByteArray &item, const QString &est, const QString &lat)
{
    Data::Rhk10 rhk;
    rhk.setRhkId(id);
    rhk.setRhkNumber(item.left(3));
    rhk.setRhkCode(item);
    rhk.setRhkSubSectionCode(item.left(3));
    rhk.setRhkSectionCode(item.left(1) + "00-" + item.left(1) + "99");
    rhk.setRhkItem(item);
    rhk.setRhkEst(est);
    rhk.setRhkLat(lat);
    list << rhk;
}

// Gives a fresh query on the store's database, so that each handler call works with its own
// statement and bound values.
QSqlQuery diagnosisQuery(DevServer *server)
{
    return QSqlQuery(server->store()->database());
}

} // namespace

// Lists each category followed by its named items and the two general ones. Ids run from 1 without
// gaps and come out the same on every call, because the tables are constant. Stored favourites
// hold these ids, so a row put in the middle moves all later ids and lets old marks point at other
// diagnoses; a new category at the end of Categories moves none.
Data::Rhk10List demoDiagnoses()
{
    Data::Rhk10List list;
    quint32 id = 1;
    // K00 takes ids 1 to 9: itself, six named items, ".8" and ".9". K01 follows with 10 to 14, so
    // K02 is 15, K02.0 is 16 and K02.1 is 17.
    for (const Category &category : Categories) {
        const QByteArray code(category.code);
        const QString est = QString::fromUtf8(category.est);
        const QString lat = QString::fromUtf8(category.lat);
        add(list, id++, code, est, lat);
        // The whole item table is searched for each category, so items need not stand in the order
        // of the categories.
        for (const Item &item : Items) {
            if (QByteArray(item.code).startsWith(code))
                add(list, id++, item.code, QString::fromUtf8(item.est), QString::fromUtf8(item.lat));
        }
        // The general items are made from the category's own names. B37 has no named items and so
        // gives three rows: "B37", "B37.8" as "Kandidoos, muu täpsustatud" and "B37.9" as
        // "Kandidoos, täpsustamata".
        add(list, id++, code + ".8", est + QStringLiteral(", muu täpsustatud"), lat + QStringLiteral(", alia specificata"));
        add(list, id++, code + ".9", est + QStringLiteral(", täpsustamata"), lat + QStringLiteral(", non specificata"));
    }
    return list;
}

// Each row holds code, name and description. Several rows share a name, such as the three for
// "Hamba täidis", so only the code tells them apart.
Data::NomescoList demoNomescoCodes()
{
    const char *const codes[][3] = {
        {"EBA00", "Hamba täidis", "Ühe pinna täidis"},
        {"EBA10", "Hamba täidis", "Kahe pinna täidis"},
        {"EBA20", "Hamba täidis", "Kolme või enama pinna täidis"},
        {"EBB00", "Hamba taastamine", "Krooni taastamine komposiitmaterjaliga"},
        {"EBC10", "Kroon", "Metallkeraamiline kroon"},
        {"EBC20", "Kroon", "Keraamiline kroon"},
        {"EDA10", "Juureravi", "Ühe kanaliga hammas"},
        {"EDA20", "Juureravi", "Kahe kanaliga hammas"},
        {"EDA30", "Juureravi", "Kolme või enama kanaliga hammas"},
        {"EDB00", "Juureravi kordus", "Varem ravitud kanali ümberravi"},
        {"EGA00", "Hamba eemaldamine", "Lihtne ekstraktsioon"},
        {"EGA10", "Hamba eemaldamine", "Kirurgiline ekstraktsioon"},
        {"EGC00", "Implantaat", "Implantaadi paigaldamine"},
        {"EHA00", "Parodondi ravi", "Hambakivi eemaldamine"},
        {"EHB10", "Parodondi ravi", "Juurte silumine"},
        {"EJA00", "Proteesimine", "Osaline eemaldatav protees"},
        {"EJB00", "Proteesimine", "Täisprotees"},
        {"EKA00", "Ortodontia", "Eemaldatav aparaat"},
        {"EKB00", "Ortodontia", "Fikseeritud aparaat"},
        {"XAA00", "Uuring", "Hammaste läbivaatus"},
    };
    Data::NomescoList list;
    for (const auto &code : codes) {
        Data::Nomesco nomesco;
        nomesco.setCode(code[0]);
        nomesco.setName(QString::fromUtf8(code[1]));
        nomesco.setDesc(QString::fromUtf8(code[2]));
        list << nomesco;
    }
    return list;
}

// Finds the favourites by code instead of naming ids, so they stay right when the tables change
// and the ids move. With the present tables the result is 17, 34 and 46 for K02.1, K04.0 and
// K05.1. The catalogue is built anew on each call.
QList<int> demoFavouriteDiagnoses()
{
    QList<int> ids;
    for (const Data::Rhk10 &rhk : demoDiagnoses()) {
        // A code that is no longer in the catalogue simply yields no favourite.
        if (rhk.rhkItem() == "K02.1" || rhk.rhkItem() == "K04.0" || rhk.rhkItem() == "K05.1")
            ids << int(rhk.rhkId());
    }
    return ids;
}

// All columns are text, numbers included. Rows 3 and 4 name row 1 as their parent, and 0 as a
// parent matches no row's code. The clinics column appears both as a single number and as a list
// with a comma at each end, as in ",2,3,", so a reader of it has to accept both forms.
QList<QStringList> demoVisitTypes()
{
    return {{"1", "Ravi", "#e0f0ff", "1", "0", "0"},
            {"2", "Kontroll", "", "2", "1", "0"},
            {"3", "Täidised", "#fff5d0", "3", "0", "1"},
            {"4", "Juureravi", "#ffe4e1", "4", "0", "1"},
            {"5", "Kirurgia", "#e8ffe8", "5", ",2,3,", "0"},
            {"6", "Proteesimine", "", "6", "2", "0"}};
}

// Creates the table first, because both handlers query it without checking that it is there. The
// handlers keep a pointer to the server, so it has to live as long as they can be called.
void installDiagnoses(DevServer &server)
{
    DevServer *self = &server;
    // An existing table is left as it is, so marks survive a restart when the database does. The
    // primary key allows one row per user and diagnosis.
    QSqlQuery create = diagnosisQuery(self);
    // Both marks are kept: a cleared mark must also hide a favourite the user started with.
    create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS rhkFavourites (userId INTEGER NOT NULL, rhkId INTEGER NOT NULL, "
                               "value INTEGER NOT NULL, PRIMARY KEY (userId, rhkId))"));

    server.setPushHandler(Data::RhkFavoriteType, [self](ServerSession *session, const Data::Response &record) {
        // The type of the record is checked before it is unpacked: value() on a variant of another
        // type would give a default-made favourite instead of an error.
        const QString missing = WriteChecks::missingRecord(record.data(), qMetaTypeId<Data::RhkFavorite>());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "diagnosis favourites", missing);
        const Data::RhkFavorite favourite = record.data().value<Data::RhkFavorite>();
        // Catalogue ids start at 1, so zero or less cannot mean a diagnosis.
        if (favourite.rhkId() <= 0)
            return WriteChecks::refused(session, "diagnosis favourites", QStringLiteral("no diagnosis"));
        QSqlQuery query = diagnosisQuery(self);
        // Thanks to the primary key a later mark replaces the earlier one for the same user and
        // diagnosis, so the table holds the last state and not a history.
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO rhkFavourites VALUES (?, ?, ?)"));
        // The user comes from the session and not from the pushed record, so a push changes only
        // the sender's own marks.
        query.addBindValue(session->user().id());
        query.addBindValue(favourite.rhkId());
        // Whatever number was pushed, the row keeps 1 for marked and 0 for cleared; a value of 5
        // is stored as 1, a negative one as 0.
        query.addBindValue(favourite.value() > 0 ? 1 : 0);
        query.exec();
    }, CarriedRecord::of<Data::RhkFavorite>(), DevServer::Pushers::Everyone); // each user's own favourites, in his settings window

    server.setHandler(Data::RhkFavoritesListType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        // The favourites answer goes out with no parameters.
        response.setParameters({});
        // Maps a diagnosis id to whether it is marked. The defaults go in first and the stored
        // rows after them, since insert() replaces the value of an existing key; in the other
        // order a cleared default would come back. The map also keeps the answer sorted by id.
        QMap<int, bool> marks;
        for (int id : demoFavouriteDiagnoses())
            marks.insert(id, true);
        QSqlQuery query = diagnosisQuery(self);
        query.prepare(QStringLiteral("SELECT rhkId, value FROM rhkFavourites WHERE userId = ?"));
        query.addBindValue(session->user().id());
        query.exec();
        // A user who cleared 17 and marked 20 ends with 17 false and 20, 34 and 46 true. A user
        // without rows keeps the three defaults.
        while (query.next())
            marks.insert(query.value(0).toInt(), query.value(1).toInt() > 0);
        Data::RhkFavoritesList favourites;
        for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
            // Cleared marks are left out of the answer altogether, so the list holds favourites
            // only, each with the value 1.
            if (it.value())
                favourites << Data::RhkFavorite(it.key(), 1);
        }
        response.setStatus(Data::StatusSuccess);
        response.setTimestamp(codeTablesStamp());
        response.setData(QVariant::fromValue(favourites));
        self->answer(session, response);
    }, DevServer::Access::reads());
}
