/*
 * Reads another system's price files and sends their rows to the server as price lists. Each
 * import first has readPriceRows check the whole file, so one bad row stops it before anything is
 * sent; the rows then become Data::Price items that pushPriceList writes to the link. The services
 * import goes furthest: it may make several items from a row, marks a replaced entry as deleted
 * and afterwards loads the price list again. It also relies on the local PriceList and
 * ExportOptions tables being filled beforehand.
 */
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/kit/csvreader.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/payors/moneyimports.h"
#include "data/core/money.h"
#include "data/records/price.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

namespace {

const char *const PriceImportTitle = "Andmete import";

QString priceImportTitle()
{
    return QString::fromUtf8(PriceImportTitle);
}

bool priceNumber(const QString &text, double *value = nullptr)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (value)
        *value = ok ? number : 0;
    return ok;
}

// A header line names its columns: none of its fields is a number.
bool priceHeader(const QStringList &fields)
{
    for (const QString &field : fields) {
        if (priceNumber(field))
            return false;
    }
    return true;
}

// The file's rows, blank ones left out, each with its line number; false with the reason (file
// and line named) when a row has a field count outside `counts` or a number that does not read.
bool readPriceRows(const QString &path, const QList<int> &counts, const QList<int> &numberFields,
                   QList<QPair<int, QStringList>> *rows, QWidget *parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Notifier::warning(parent, priceImportTitle(), QStringLiteral("Faili %1 lugemine ebaõnnestus!").arg(path));
        return false;
    }
    CsvReader reader(&file, "ISO 8859-15");
    // Stays true until the first row that is not blank, which is the only one that may be a
    // header. A later row without numbers is checked as data.
    bool first = true;
    // Counts blank and header rows too, so the number in a message is the row's place in the file
    // and not among the kept rows.
    for (int number = 1; !reader.atEnd(); ++number) {
        const QStringList fields = reader.readRow();
        if (fields.join(QString()).trimmed().isEmpty())
            continue;
        const bool header = first && priceHeader(fields);
        first = false;
        if (header)
            continue;
        QString error;
        if (!counts.contains(fields.size())) {
            QStringList allowed;
            for (int count : counts)
                allowed << QString::number(count);
            error = QStringLiteral("%1 välja, peab olema %2").arg(fields.size()).arg(allowed.join(QStringLiteral(" või ")));
        } else {
            for (int index : numberFields) {
                // Which field holds the price depends on the row's form: 3 fields and 5 fields have it third.
                const int at = index < 0 ? (fields.size() > 5 ? 3 : 2) : index;
                // An empty price is not a number and refuses the file. The message counts fields
                // from 1: in a row of 13 fields the price is at index 3 and is named as field 4.
                if (at < fields.size() && !priceNumber(fields.at(at))) {
                    error = QStringLiteral("väli %1 '%2' ei ole arv").arg(at + 1).arg(fields.at(at));
                    break;
                }
            }
        }
        if (!error.isEmpty()) {
            // Only the first bad row is reported. The rows before it are already in the caller's
            // list, so that list is of no use when the result is false.
            Notifier::warning(parent, priceImportTitle(),
                              QStringLiteral("Faili %1 andmete importimine ebaõnnestus!\nrida %2: %3").arg(path).arg(number).arg(error));
            return false;
        }
        rows->append({number, fields});
    }
    // A file that is empty or holds only a header comes here as well, with no rows; the imports
    // take that as done.
    return true;
}

// The result says whether the list was written to the link, not whether the server accepted it.
// The kind goes along as the "type" parameter and tells apart lists sent under the same request
// type, such as "productUnit" and "serviceProduct".
bool pushPriceList(int type, const Data::PriceList &items, const QString &kind)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return false;
    Data::Response push(type, QVariant::fromValue(items), QString());
    push.setParameter(QStringLiteral("type"), kind);
    return socket->write(push.toVariant());
}

// " ära" or "ära " in a name marks a service the other system says not to use.
bool notToUse(const QString &name)
{
    // Lowered first, so "Konsultatsioon ÄRA" is found by the space before the word. A space on one
    // side is enough, which covers the word at the start and at the end of a name.
    const QString lower = name.toLower();
    return lower.contains(QStringLiteral(" ära")) || lower.contains(QStringLiteral("ära "));
}

} // namespace

namespace MoneyImports {

// The type's own mapping wins; the sub-type is looked up only when the type has none. The numbers
// are bound as text, because otherValue is compared with their written form, for example "81".
quint8 mappedVisitType(quint8 type, quint8 subType)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT zuveloValue FROM ExportOptions WHERE dataType='visitType' AND otherValue=? LIMIT 1"));
    query.addBindValue(QString::number(type));
    // A query that fails, for example because the table does not exist yet, is treated like one
    // without a match: the sub-type is tried next and the result is 0 in the end.
    if (query.exec() && query.next())
        return quint8(query.value(0).toUInt());
    query.prepare(QStringLiteral("SELECT zuveloValue FROM ExportOptions WHERE dataType='visitSubType' AND otherValue=? LIMIT 1"));
    query.addBindValue(QString::number(subType));
    if (query.exec() && query.next())
        return quint8(query.value(0).toUInt());
    return 0;
}

// Takes only two of the 20 fields, the first as code and the eighth as sub-code. No field has to
// be a number, hence the empty list of number fields.
bool importProducts(const QString &path, QWidget *parent)
{
    QList<QPair<int, QStringList>> rows;
    if (!readPriceRows(path, {20}, {}, &rows, parent))
        return false;
    Data::PriceList items;
    for (const auto &row : rows) {
        Data::Price item;
        item.setCode(row.second.at(0).toLatin1());
        item.setSubCode(row.second.at(7).toLatin1());
        items << item;
    }
    // With no items the second half is not evaluated, so no empty list is sent and the import
    // still counts as done.
    return items.isEmpty() || pushPriceList(Data::ImportExportType, items, QStringLiteral("productUnit"));
}

bool importServiceProducts(const QString &path, QWidget *parent)
{
    QList<QPair<int, QStringList>> rows;
    if (!readPriceRows(path, {5}, {}, &rows, parent))
        return false;
    Data::PriceList items;
    for (const auto &row : rows) {
        Data::Price item;
        item.setCode(row.second.at(0).toLatin1());
        item.setSubCode(row.second.at(1).toLatin1());
        item.setName(row.second.at(2));
        items << item;
    }
    return items.isEmpty() || pushPriceList(Data::ImportExportType, items, QStringLiteral("serviceProduct"));
}

// Tells three row forms apart by their field count: 3 fields are goods, 4 or 5 a service with an
// optional sub-code and visit type, 13 the other system's full row, which can give two entries.
// Prices have already been checked by readPriceRows, so the results of priceNumber are not tested
// again.
bool importServices(const QString &path, QWidget *parent)
{
    QList<QPair<int, QStringList>> rows;
    // -1: the price field of the row's form.
    if (!readPriceRows(path, {3, 4, 5, 13}, {-1}, &rows, parent))
        return false;
    const Data::Clinic company = Model::company();
    const quint8 companyId = quint8(company.id());
    // Only entries of type 20 get VAT below, and only when the company has a VAT number.
    const bool vatPayer = !company.vatNo().isEmpty();
    // Goods are sold at the standard rate of the day they are listed, as the law has it then.
    const double goodsVat = Money::standardVatRate(Socket::dateTime().date());
    // Prepared once and run again for each row with its own code.
    QSqlQuery replaced;
    replaced.prepare(QStringLiteral("SELECT `id` FROM PriceList WHERE `code`=? AND `deleted`='0' LIMIT 1"));
    Data::PriceList items;
    for (const auto &row : rows) {
        const QStringList &f = row.second;
        Data::Price item;
        item.setCode(f.at(0).trimmed().toLatin1());
        item.setName(f.at(1).trimmed());
        item.setType(10);
        // The entries this row gives. The 13-field form fills the list itself; the shorter forms
        // leave it empty, and the block after the branches adds their single entry.
        QList<Data::Price> made;
        double price = 0;
        if (f.size() == 3) {
            priceNumber(f.at(2), &price);
            item.setType(20);
            if (vatPayer)
                item.setVat(0, 1, goodsVat);
        } else if (f.size() <= 5) {
            priceNumber(f.at(2), &price);
            // Both an empty field and "0" mean that there is no sub-code. The field count is
            // tested first, since a 3-field row never gets here but a 4-field one does and has no
            // fifth field.
            if (f.size() > 3 && !f.at(3).isEmpty() && f.at(3) != QLatin1String("0"))
                item.setSubCode(f.at(3).toLatin1());
            const uint visitType = f.size() > 4 ? f.at(4).toUInt() : 0;
            // Group 7 is used when the row has no fifth field, or when that field is 0, empty or
            // not a number; "3" gives group 3.
            item.addGroup(quint8(visitType == 0 ? 7 : visitType));
        } else {
            // The row is skipped whole: it adds nothing, and an entry already listed under its
            // code is not retired either.
            if (item.name().isEmpty() || notToUse(item.name()))
                continue;
            priceNumber(f.at(3), &price);
            if (!f.at(9).isEmpty())
                item.setSubCode(f.at(9).toLatin1());
            const int otherType = f.at(11).trimmed().toInt();
            const int otherSubType = f.at(12).trimmed().toInt();
            item.addGroup(mappedVisitType(quint8(otherType), quint8(otherSubType)));
            // The prices are set before the item is copied below, so the second entry carries them
            // too.
            item.setPrice(0, 0, price);
            item.setPrice(0, companyId, price);
            made << item;
            Data::Price second = item;
            // Type 81 gives the row twice, as type 10 and as type 20. Type 99, or type 10 with
            // sub-type 9, gives it as type 10 and type 30. Any other type gives one entry.
            if (otherType == 81) {
                second.setType(20);
                if (vatPayer)
                    second.setVat(0, 1, goodsVat);
                made << second;
            } else if (otherType == 99 || (otherType == 10 && otherSubType == 9)) {
                second.setType(30);
                made << second;
            }
        }
        if (made.isEmpty()) {
            item.setPrice(0, 0, price);
            item.setPrice(0, companyId, price);
            made << item;
        }
        replaced.bindValue(0, f.at(0));
        if (replaced.exec() && replaced.next()) {
            // The old entry is retired by sending a copy of the row's last entry with the old id
            // and the deleted mark. A type 81 row whose code is already listed thus gives three
            // items: type 10, type 20 and a deleted copy of the latter.
            Data::Price retired = made.last();
            retired.setId(quint16(replaced.value(0).toUInt()));
            retired.setDeleted(true);
            made << retired;
        }
        for (const Data::Price &one : made)
            items << one;
    }
    if (items.isEmpty())
        return true;
    if (!pushPriceList(Data::PriceListType, items, QStringLiteral("productPrice"))) {
        Notifier::warning(parent, priceImportTitle(), QStringLiteral("Faili %1 hindu ei saadetud serverisse.").arg(path));
        return false;
    }
    // The reload follows the push on the same link, so its answer already holds the new prices.
    Socket *socket = Socket::instance();
    // The socket is not tested again, because pushPriceList returns true only when there was one.
    const Data::Response answer = socket->wait(Data::Request(Data::PriceListType), 60000);
    // False here does not mean that the prices were not sent: they have been written to the link,
    // and only the local list is still the old one.
    if (answer.status() != Data::StatusSuccess) {
        Notifier::warning(parent, priceImportTitle(), QStringLiteral("Hinnakirja uuesti laadimine ebaõnnestus."));
        return false;
    }
    CreateTables tables(nullptr);
    tables.createPriceList(answer);
    return true;
}

} // namespace MoneyImports
