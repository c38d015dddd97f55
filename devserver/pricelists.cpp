/*
 * Serves a price list and its masters to clients and takes in price changes pushed by users with
 * the right to make them. Table priceList keeps one row per price, with the whole record as a
 * blob, and priceListStamp keeps the time of the last push. installPriceLists has to run first: it
 * creates both tables, fills an empty priceList from demoPriceList and registers the handlers. A
 * refresh compares the client's timestamp with the stored stamp and sends either the list or a
 * plain 0, so a push reaches clients through the stamp it writes.
 */
#include "devserver/pricelists.h"

#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/codetables.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"

#include <QBuffer>
#include <QHash>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

QSqlQuery priceQuery(DevServer *server)
{
    return QSqlQuery(server->store()->database());
}

// Level bits that may change the price list: manager and the widest rights.

struct DemoItem
{
    quint8 type;
    quint8 cat;
    quint8 subCat;
    const char *code;
    const char *name;
    qint32 hkType;
    const char *subCode;
    quint8 sideCount;
    QList<quint8> groups;
    // master -> clinic -> (price, vat)
    QList<std::tuple<quint8, quint8, double, double>> prices;
};

// The setters run after fromJson, so their values stand. A price is set even when it is 0, a VAT
// rate only when it is above 0: item 5101 gets 40.0 with 0.24 for clinic 1, but a bare price of 0
// for clinic 3.
Data::Price makePrice(quint16 id, const DemoItem &item)
{
    Data::Price price;
    price.fromJson(QJsonObject{{QStringLiteral("htype"), item.hkType}, {QStringLiteral("sideCount"), item.sideCount}});
    price.setId(id);
    price.setType(item.type);
    price.setCat(item.cat);
    price.setSubCat(item.subCat);
    price.setCode(item.code);
    price.setSubCode(item.subCode);
    price.setName(QString::fromUtf8(item.name));
    for (quint8 group : item.groups)
        price.addGroup(group);
    for (const auto &entry : item.prices) {
        price.setPrice(std::get<0>(entry), std::get<1>(entry), std::get<2>(entry));
        if (std::get<3>(entry) > 0)
            price.setVat(std::get<0>(entry), std::get<1>(entry), std::get<3>(entry));
    }
    return price;
}

// storedList rebuilds a price from these bytes alone. encodePrice and decode both use
// QDataStream's default version and must stay a matching pair, or rows already stored can no
// longer be read.
QByteArray encodePrice(const Data::Price &price)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << price;
    return bytes;
}

Data::Price decode(const QByteArray &bytes)
{
    Data::Price price;
    QDataStream stream(bytes);
    stream >> price;
    return price;
}

// Milliseconds since the epoch, read back as UTC. Until a push has written a row, the list counts
// as being as old as the code tables.
QDateTime storedStamp(DevServer *server)
{
    QSqlQuery query = priceQuery(server);
    if (query.exec(QStringLiteral("SELECT value FROM priceListStamp")) && query.next())
        return QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
    return codeTablesStamp();
}

Data::PriceList storedList(DevServer *server)
{
    Data::PriceList list;
    QSqlQuery query = priceQuery(server);
    query.exec(QStringLiteral("SELECT record FROM priceList ORDER BY id"));
    while (query.next())
        list << decode(query.value(0).toByteArray());
    return list;
}

// A pushed item replaces the stored one of its id, else of its code; a new item gets the next id.
void store(DevServer *server, Data::Price price)
{
    // An id match wins over a code match through the descending sort on "id = ?". In the demo
    // rows, id 0 with code 7001 finds row 2 by its code, while id 3 with code 7001 matches rows 2
    // and 3 and takes row 3. Code 0 is kept out of the code match because several headings share
    // it and would overwrite each other.
    QSqlQuery find = priceQuery(server);
    find.prepare(QStringLiteral("SELECT id FROM priceList WHERE (id = ? AND ? <> 0) OR (code = ? AND code <> '0') "
                                "ORDER BY id = ? DESC LIMIT 1"));
    find.addBindValue(int(price.id()));
    find.addBindValue(int(price.id()));
    find.addBindValue(QString::fromUtf8(price.code()));
    find.addBindValue(int(price.id()));
    if (find.exec() && find.next()) {
        // Set before encodePrice, since storedList takes the id from the record and not from the
        // id column.
        price.setId(quint16(find.value(0).toUInt()));
        QSqlQuery update = priceQuery(server);
        update.prepare(QStringLiteral("UPDATE priceList SET code = ?, record = ? WHERE id = ?"));
        update.addBindValue(QString::fromUtf8(price.code()));
        update.addBindValue(encodePrice(price));
        update.addBindValue(int(price.id()));
        update.exec();
        return;
    }
    // A price that came with an id matching nothing keeps that id. For id 0 it is the highest id
    // plus one: 20 after the 19 demo rows, 1 in an empty table.
    if (price.id() == 0) {
        QSqlQuery next = priceQuery(server);
        next.exec(QStringLiteral("SELECT ifnull(max(id), 0) + 1 FROM priceList"));
        price.setId(quint16(next.next() ? next.value(0).toUInt() : 1));
    }
    QSqlQuery insert = priceQuery(server);
    insert.prepare(QStringLiteral("INSERT INTO priceList (id, code, record) VALUES (?, ?, ?)"));
    insert.addBindValue(int(price.id()));
    insert.addBindValue(QString::fromUtf8(price.code()));
    insert.addBindValue(encodePrice(price));
    insert.exec();
}

// The ids are the master numbers that price entries in demoPriceList start with. The coefficients
// are not applied here: the demo prices are written out already multiplied, as 30.0 under master 1
// and 33.0 under master 2 for code 7001.
Data::PriceListMasterList masters()
{
    auto master = [](int id, const char *from, const char *coef, const char *comment) {
        Data::PriceListMaster m;
        m.fromJson(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("validFrom"), QString::fromLatin1(from)},
                               {QStringLiteral("sign"), QStringLiteral("HK")}, {QStringLiteral("coef"), QString::fromLatin1(coef)},
                               {QStringLiteral("comment"), QString::fromUtf8(comment)}, {QStringLiteral("url"), QString()},
                               {QStringLiteral("imported"), QString::fromLatin1(from)}, {QStringLiteral("list"), QJsonArray()}});
        return m;
    };
    return {master(1, "01.01.2025", "1", "Hinnakiri 2025"), master(2, "01.01.2026", "1.1", "Hinnakiri 2026")};
}

} // namespace

// Ids follow from the position in this list, starting at 1, so a row put in the middle shifts the
// ids after it in a newly filled store. The clinics' own prices stand under master 0, which
// masters() does not list.
Data::PriceList demoPriceList()
{
    // Type 1: the Fund's codes (clinic 0) in two groups with a sub-group; 10: the clinics' own
    // codes standing for fund codes; 20: goods. Clinics 2 and 3, the company 1.
    const QList<DemoItem> items = {
        {1, 1, 0, "0", "Uuringud", 0, "", 0, {2}, {}},
        {1, 1, 0, "7001", "Läbivaatus", 0, "7001", 0, {2}, {{1, 0, 30.0, 0}, {2, 0, 33.0, 0}, {0, 1, 35.0, 0.2}}},
        {1, 1, 0, "7002", "Röntgen", 1, "7002", 0, {2}, {{1, 0, 12.5, 0}, {2, 0, 13.75, 0}}},
        {1, 2, 0, "0", "Ravi", 0, "", 0, {1}, {}},
        {1, 2, 1, "0", "Täidised", 0, "", 0, {3}, {}},
        {1, 2, 1, "7010", "Plomm, üks pind", 2, "7010", 1, {3}, {{1, 0, 45.0, 0}, {2, 0, 49.5, 0}}},
        {1, 2, 1, "7011", "Plomm, kaks pinda", 3, "7011", 1, {3}, {{1, 0, 55.0, 0}, {2, 0, 60.5, 0}}},
        {1, 2, 0, "7020", "Juureravi", 4, "7020", 1, {4}, {{1, 0, 120.0, 0}, {2, 0, 132.0, 0}}},
        {1, 2, 0, "7030", "Proteesi alus", 5, "7030", 0, {6}, {{1, 0, 200.0, 0}, {2, 0, 220.0, 0}}},
        {1, 2, 0, "5999", "Visiiditasu", 0, "5999", 0, {1}, {{0, 0, 5.0, 0}}},
        {10, 1, 0, "5101", "Kliiniku läbivaatus", 0, "7001", 0, {2}, {{0, 1, 40.0, 0.24}, {0, 2, 45.0, 0.24}, {0, 3, 0, 0}}},
        {10, 1, 0, "5102", "Plomm, kliiniku hind", 0, "7010", 0, {3}, {{0, 2, 70.0, 0.09}, {0, 3, 65.0, 0.09}}},
        {10, 1, 0, "5103", "Proteesi osa", 0, "7030", 0, {6}, {{0, 1, 250.0, 0.24}}},
        // The row of the monthly bills of instalment contracts, priced by the instalment.
        {10, 2, 0, "5110", "Raviteenuse osamakse", 0, "", 0, {}, {}},
        {20, 0, 0, "A2", "Hambahari", 0, "", 0, {}, {{0, 1, 4.5, 0.24}, {0, 2, 4.9, 0.24}}},
        {20, 0, 0, "A10", "Hambaniit", 0, "", 0, {}, {{0, 1, 3.2, 0.24}}},
        {20, 0, 0, "B1", "Suuvesi", 0, "", 0, {}, {{0, 1, 6.0, 0.24}}},
        // Gift cards sold at the desk.
        {20, 0, 0, "KK25", "Kinkekaart 25 €", 0, "", 0, {}, {{0, 1, 25.0, 0}, {0, 2, 25.0, 0}, {0, 3, 25.0, 0}}},
        {20, 0, 0, "KK50", "Kinkekaart 50 €", 0, "", 0, {}, {{0, 1, 50.0, 0}, {0, 2, 50.0, 0}, {0, 3, 50.0, 0}}},
    };
    Data::PriceList list;
    quint16 id = 1;
    for (const DemoItem &item : items)
        list << makePrice(id++, item);
    return list;
}

Data::PriceList storedPriceList(DevServer &server)
{
    QSqlQuery query = priceQuery(&server);
    // The count fails while the table does not exist, and that case is treated like an empty
    // table.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM priceList")) || !query.next() || query.value(0).toInt() == 0)
        return demoPriceList();
    return storedList(&server);
}

void installPriceLists(DevServer &server)
{
    DevServer *self = &server;
    QSqlQuery create = priceQuery(self);
    create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS priceList (id INTEGER PRIMARY KEY, code TEXT NOT NULL, "
                               "record BLOB NOT NULL)"));
    create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS priceListStamp (value INTEGER NOT NULL)"));
    QSqlQuery count = priceQuery(self);
    // Filling goes by the row count, so pushed changes in a filled table are kept. store() matches
    // by code too: two demo rows with the same code other than 0 would end up as one.
    if (count.exec(QStringLiteral("SELECT count(*) FROM priceList")) && count.next() && count.value(0).toInt() == 0) {
        for (const Data::Price &price : demoPriceList())
            store(self, price);
    }

    auto answer = [self](ServerSession *session, const Data::Request &request, const QVariant &data,
                         const QDateTime &stamp) {
        Data::Response response(request);
        response.setParameters({});
        response.setStatus(Data::StatusSuccess);
        response.setTimestamp(stamp);
        const QDateTime held = request.timestamp();
        // A client whose timestamp equals or passes the stamp already holds this list and gets 0
        // in its place. Without a valid timestamp it gets the whole list.
        response.setData(held.isValid() && held >= stamp ? QVariant(0) : data);
        self->answer(session, response);
    };
    server.setHandler(Data::PriceListType, [self, answer](ServerSession *session, const Data::Request &request) {
        answer(session, request, QVariant::fromValue(storedList(self)), storedStamp(self));
    }, DevServer::Access::reads());
    server.setHandler(Data::PriceListMasterType, [answer](ServerSession *session, const Data::Request &request) {
        answer(session, request, QVariant::fromValue(masters()), codeTablesStamp());
    }, DevServer::Access::reads());

    server.setPushHandler(Data::PriceListType, [self](ServerSession *session, const Data::Response &record) {
        if (!Data::Rights::mayEditPriceLists(Data::Rights::writerOf(session->user()))) {
            qInfo("price list push refused: user %u lacks the right", session->user().id());
            return;
        }
        const QString missing = WriteChecks::missingRecords<Data::PriceList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "price list", missing);
        const Data::PriceList list = record.data().value<Data::PriceList>();
        // Each price is of a clinic of the firm (0: the Fund's); a list names a few, each asked once.
        QHash<quint8, QString> clinics;
        // Goes through the masters and the clinics under each, and returns the first complaint or
        // an empty string. Empty results are kept in the hash too, so a list with many prices for
        // clinic 2 asks about that clinic once.
        const auto unknownClinic = [&](const Data::Price &price) {
            const Data::Price::Prices prices = price.prices();
            for (auto version = prices.cbegin(); version != prices.cend(); ++version) {
                for (auto clinic = version->keyBegin(); clinic != version->keyEnd(); ++clinic) {
                    if (!clinics.contains(*clinic))
                        clinics.insert(*clinic, WriteChecks::unknownReference(*self, {{"kliinik", WriteChecks::Named::Clinic, *clinic}}));
                    if (!clinics.value(*clinic).isEmpty())
                        return clinics.value(*clinic);
                }
            }
            return QString();
        };
        for (const Data::Price &price : list) {
            const QString unknown = unknownClinic(price);
            if (!unknown.isEmpty()) {
                // One refused price does not end the push; the loop goes on with the others.
                WriteChecks::refused(session, "price list", unknown);
                continue;
            }
            // Headings carry code 0 and cannot be told apart by it, so a push neither adds nor
            // changes them. A price without a code is passed over as well.
            if (!price.code().isEmpty() && price.code() != "0")
                store(self, price);
        }
        QSqlQuery stamp = priceQuery(self);
        // The table is kept at one row, since storedStamp reads just the first row it gets.
        stamp.exec(QStringLiteral("DELETE FROM priceListStamp"));
        stamp.prepare(QStringLiteral("INSERT INTO priceListStamp VALUES (?)"));
        const qint64 next = std::max(self->now().toMSecsSinceEpoch(), storedStamp(self).toMSecsSinceEpoch() + 1000);
        stamp.addBindValue(next);
        stamp.exec();
    }, CarriedRecord::of<Data::PriceList>());
}
