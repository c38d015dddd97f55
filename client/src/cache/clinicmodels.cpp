/*
 * Keeps the firm's clinics, their bank accounts and their parameters in temporary SQLite tables
 * and serves them to views and lookups. The static setters write a server answer into the tables;
 * the static lookups read rows back and rebuild a whole clinic out of the three tables. The
 * queries run on the default connection, because a temporary table is visible to no connection but
 * the one that made it. The models hold the result of their last select, so they have to be
 * selected again once a setter has run. The logo folder is shared static state and has to be set
 * before clinics are stored, or their logos are left out.
 */
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/lookupmemo.h"
#include "client/src/cache/regionmodel.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QImageReader>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace {

// Shared by the whole process. While it is empty, setClinics neither clears old logo files nor
// writes new ones.
QString s_logoFolder;

// The column order is part of the contract: setClinics inserts without naming columns, and
// ClinicListModel sorts by column 1 and reads the id from column 0. A new column has to be added
// to that INSERT as well.
const char *const CreateClinicList =
    "CREATE TEMPORARY TABLE IF NOT EXISTS ClinicList (id INTEGER PRIMARY KEY AUTOINCREMENT, name CHAR, regNo CHAR, "
    "vatNo CHAR, licenceNo CHAR, country INT UNSIGNED NOT NULL, state INT UNSIGNED NOT NULL, "
    "city INT UNSIGNED NOT NULL, village INT UNSIGNED NOT NULL, address CHAR, zip CHAR, email CHAR, www CHAR, "
    "phone1 CHAR, phone2 CHAR, logoPath CHAR, useLogo INT UNSIGNED NOT NULL)";
// ClinicZeroBankModel joins a row of six literals to SELECT * from this table, so the number of
// columns here and there must stay equal.
const char *const CreateClinicAccounts =
    "CREATE TEMPORARY TABLE IF NOT EXISTS ClinicAccounts (id INTEGER PRIMARY KEY AUTOINCREMENT, clinicId INTEGER, "
    "name CHAR, account CHAR, iban CHAR, swift CHAR)";
// Nothing here stops the same key from being stored twice for one clinic; setClinics relies on
// emptying the table before it inserts.
const char *const CreateClinicParams =
    "CREATE TEMPORARY TABLE IF NOT EXISTS ClinicParams (clinicId INTEGER, `key` CHAR, `value` BLOB)";
// The id is left out so that SQLite numbers the rows. The order of the five values is the one
// appendAccount binds by position.
const char *const InsertAccount = "INSERT INTO ClinicAccounts(clinicId,name,account,iban,swift) VALUES(?,?,?,?,?)";

// Stores a parameter together with its type, so that a number or a list comes back from
// deserialised() as what it was and not as text. The stream version is fixed on both sides;
// changing it in one of them alone could make the bytes unreadable.
QByteArray serialised(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << value;
    return bytes;
}

QVariant deserialised(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    QVariant value;
    stream >> value;
    return value;
}

void removeOldLogos(const QString &folder)
{
    QDir dir(folder);
    // The pattern matches the names writeLogo gives its files. Links and subfolders are left
    // alone, and the list of names is complete before the first file is removed.
    for (const QString &name : dir.entryList({QStringLiteral("logo-*")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden))
        dir.remove(name);
}

// The path of the file the logo went to; null when there is no logo or it could not be written.
QString writeLogo(const QString &folder, const QByteArray &logo)
{
    if (logo.isEmpty() || folder.isEmpty())
        return QString();
    QBuffer buffer;
    buffer.setData(logo);
    buffer.open(QIODevice::ReadOnly);
    // The suffix is taken from the image bytes: a PNG gives a name like logo-Ab12Cd.png. Data in
    // no known image format gives an empty suffix, and the file is still written.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("logo-XXXXXX.") + QString::fromLatin1(format)));
    // QTemporaryFile would otherwise delete the file when this function returns, while the
    // ClinicList row goes on pointing to it. The files stay until removeOldLogos takes them at the
    // next refill.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    // The logo is not empty here, so a result of 0 or -1 means that nothing was written. The empty
    // file is removed so that no row gets a path without an image behind it.
    if (file.write(logo) <= 0) {
        file.remove();
        return QString();
    }
    return file.fileName();
}

// Expects a query already prepared with InsertAccount and can be called again and again on it. A
// row that fails is logged and the caller goes on with the next account.
void appendAccount(QSqlQuery &insert, uint clinicId, const Data::ClinicBankAccount &account)
{
    insert.bindValue(0, clinicId);
    insert.bindValue(1, account.name());
    insert.bindValue(2, account.account());
    insert.bindValue(3, account.iban());
    insert.bindValue(4, account.swift());
    if (!insert.exec())
        qDebug("%s %s", Q_FUNC_INFO, qPrintable(insert.lastError().text()));
}

} // namespace

ClinicListModel::ClinicListModel(QObject *parent) : QSqlTableModel(parent)
{
    // setTable reads the column layout from the database at this moment, so setClinics must have
    // created ClinicList before a model is constructed.
    setTable(QStringLiteral("ClinicList"));
    // Edits stay in the model until submitAll() is called.
    setEditStrategy(OnManualSubmit);
    setSort(1, Qt::AscendingOrder);
    // Leaves out the company, which is row 1; clinicNames() is the call that includes it. Sort and
    // filter are set before select() so that the first load already follows them.
    setFilter(QStringLiteral("id > 1"));
    select();
}

void ClinicListModel::setLogoFolder(const QString &folder)
{
    s_logoFolder = folder;
}

QString ClinicListModel::logoFolder()
{
    return s_logoFolder;
}

// Creates the tables if needed, empties them and fills them again in one transaction, which spares
// a separate commit for each inserted row. The order matters: the tables must exist before the
// deletes and before the inserts are prepared.
void ClinicListModel::setClinics(const QVariant &data)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery query;
    query.exec(QLatin1String(CreateClinicList));
    query.exec(QLatin1String(CreateClinicAccounts));
    query.exec(QLatin1String(CreateClinicParams));
    // clinic() may have kept clinics built from the rows that are about to go. Without this it
    // could go on handing out the old ones.
    LookupMemo::forget();
    query.exec(QStringLiteral("DELETE FROM ClinicList"));
    // The firm-wide accounts come in an answer of their own and stay.
    query.exec(QStringLiteral("DELETE FROM ClinicAccounts WHERE clinicId != 0"));
    query.exec(QStringLiteral("DELETE FROM ClinicParams"));
    // The rows that named these files were deleted just above, and the loop below writes a new
    // file for each clinic that has a logo.
    if (!s_logoFolder.isEmpty())
        removeOldLogos(s_logoFolder);

    QSqlQuery clinics, accounts, params;
    clinics.prepare(QStringLiteral(
        "INSERT INTO ClinicList VALUES(:id,:name,:regNo,:vatNo,:licenceNo,:country,:state,:city,:village,:address,"
        ":zip,:email,:www,:phone1,:phone2,:logoPath,:useLogo)"));
    accounts.prepare(QLatin1String(InsertAccount));
    params.prepare(QStringLiteral("INSERT INTO ClinicParams (clinicId,`key`,`value`) VALUES(:clinicId,:key,:value)"));

    // A variant that holds something else gives an empty list here, and the tables are then left
    // empty. updateClinics checks the type first for that reason.
    const Data::ClinicList list = data.value<Data::ClinicList>();
    for (const Data::Clinic &clinic : list) {
        const uint id = uint(clinic.id());
        clinics.bindValue(QStringLiteral(":id"), id);
        clinics.bindValue(QStringLiteral(":name"), clinic.name());
        clinics.bindValue(QStringLiteral(":regNo"), clinic.regNo());
        clinics.bindValue(QStringLiteral(":vatNo"), clinic.vatNo());
        clinics.bindValue(QStringLiteral(":licenceNo"), clinic.licenceNo());
        clinics.bindValue(QStringLiteral(":country"), int(clinic.country()));
        clinics.bindValue(QStringLiteral(":state"), int(clinic.state()));
        clinics.bindValue(QStringLiteral(":city"), int(clinic.city()));
        clinics.bindValue(QStringLiteral(":village"), int(clinic.village()));
        clinics.bindValue(QStringLiteral(":address"), clinic.address());
        clinics.bindValue(QStringLiteral(":zip"), clinic.zip());
        clinics.bindValue(QStringLiteral(":email"), clinic.email());
        clinics.bindValue(QStringLiteral(":www"), clinic.www());
        clinics.bindValue(QStringLiteral(":phone1"), clinic.phone1());
        clinics.bindValue(QStringLiteral(":phone2"), clinic.phone2());
        // Without a logo file the path is null and the clinic is stored all the same;
        // clinicFromRecord then gives it an empty logo.
        clinics.bindValue(QStringLiteral(":logoPath"), writeLogo(s_logoFolder, clinic.logo()));
        clinics.bindValue(QStringLiteral(":useLogo"), int(clinic.useLogo()));
        if (!clinics.exec())
            qDebug("%s %s", Q_FUNC_INFO, qPrintable(clinics.lastError().text()));

        for (const Data::ClinicBankAccount &account : clinic.accounts())
            appendAccount(accounts, id, account);

        // The map is held in a local so that both iterators belong to the same object, even if
        // parameters() returns a copy. Each entry becomes one row, so a clinic with three
        // parameters gets three rows.
        const QVariantMap parameters = clinic.parameters();
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
            params.bindValue(QStringLiteral(":clinicId"), id);
            params.bindValue(QStringLiteral(":key"), it.key());
            params.bindValue(QStringLiteral(":value"), serialised(it.value()));
            params.exec();
        }
    }
    db.commit();
}

bool ClinicListModel::updateClinics(const Data::Response &response)
{
    // Both conditions are tested before setClinics runs, because that call empties the tables
    // before it looks at the data.
    if (response.status() != Data::StatusSuccess || !response.data().canConvert<Data::ClinicList>())
        return false;
    setClinics(response.data());
    return true;
}

// Handles just the rows with clinic id 0, which setClinics leaves alone in turn, so neither call
// wipes what the other has stored. It creates the table itself because it may run first.
void ClinicListModel::addZeroBanks(const QVariant &data)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery query;
    // Whichever of the two answers comes first, the accounts end up stored once.
    query.exec(QLatin1String(CreateClinicAccounts));
    query.exec(QStringLiteral("DELETE FROM ClinicAccounts WHERE clinicId = 0"));
    QSqlQuery insert;
    insert.prepare(QLatin1String(InsertAccount));
    for (const Data::ClinicBankAccount &account : data.value<Data::ClinicBankAccountList>())
        appendAccount(insert, 0, account);
    db.commit();
}

Data::Clinic ClinicListModel::clinic(uint id)
{
    // Asked once, so that the lookup and the later store follow the same decision. While the memo
    // is not active, each call reads the database.
    const bool keep = LookupMemo::active();
    if (keep) {
        const auto kept = LookupMemo::clinics().constFind(id);
        if (kept != LookupMemo::clinics().constEnd())
            return kept.value();
    }
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM ClinicList WHERE id=? LIMIT 1"));
    query.bindValue(0, id);
    const Data::Clinic found = query.exec() && query.next() ? clinicFromRecord(query.record()) : Data::Clinic();
    // A missing row is remembered too, as an empty clinic, so asking again for an id that does not
    // exist costs no further query.
    if (keep)
        LookupMemo::clinics().insert(id, found);
    return found;
}

bool ClinicListModel::isEstonianFirm(const Data::Clinic &company)
{
    return company.country() == RegionModel::HomeCountry;
}

bool ClinicListModel::isEstonianFirm()
{
    // Goes through clinic(), so while the memo is active the company row is read from the tables
    // once at most until the memo is emptied.
    return isEstonianFirm(clinic(1));
}

Data::Clinic ClinicListModel::clinicByRegNo(const QString &regNo)
{
    QSqlQuery query;
    // The id condition keeps the company from being returned when it shares a registry code with
    // one of its clinics. There is no ORDER BY, so with duplicate codes which row comes back is
    // not fixed.
    query.prepare(QStringLiteral("SELECT * FROM ClinicList WHERE regNo=? AND id > 1 LIMIT 1"));
    // The column holds the code as bytes.
    query.bindValue(0, regNo.toUtf8());
    if (query.exec() && query.next())
        return clinicFromRecord(query.record());
    return Data::Clinic();
}

QString ClinicListModel::bankNameByIban(const QString &iban)
{
    // An empty search text would otherwise match an account that is stored with an empty IBAN. The
    // query below covers the accounts of clinics and the firm-wide ones alike, as it has no
    // condition on the clinic id.
    if (iban.isEmpty())
        return QString();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT name FROM ClinicAccounts WHERE iban=? OR iban=? LIMIT 1"));
    // Older rows hold the account as bytes, newer ones as text.
    query.bindValue(0, iban);
    query.bindValue(1, iban.toUtf8());
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

QString ClinicListModel::clinicName(quint16 id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT name FROM ClinicList WHERE id=?"));
    query.bindValue(0, int(id));
    // The number stands in for a missing row only: id 7 without a row gives "7", while a row with
    // an empty name gives an empty text.
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString::number(id);
}

QMap<quint16, QString> ClinicListModel::clinicNames()
{
    QMap<quint16, QString> names;
    QSqlQuery query;
    // A failed query gives an empty map. The keys are 16 bits wide, so the ids are expected to
    // stay below 65536.
    if (query.exec(QStringLiteral("SELECT id,name FROM ClinicList"))) {
        while (query.next())
            names.insert(quint16(query.value(0).toUInt()), query.value(1).toString());
    }
    return names;
}

// Fields are looked up by name, so a record from the model works as well as one from a SELECT. The
// accounts and parameters come from two further queries by id, which makes this costly for long
// lists.
Data::Clinic ClinicListModel::clinicFromRecord(const QSqlRecord &record)
{
    Data::Clinic clinic;
    const uint id = record.value(QStringLiteral("id")).toUInt();
    clinic.setId(id);
    clinic.setName(record.value(QStringLiteral("name")).toString());
    clinic.setLicenceNo(record.value(QStringLiteral("licenceNo")).toByteArray());
    clinic.setRegNo(record.value(QStringLiteral("regNo")).toByteArray());
    clinic.setVatNo(record.value(QStringLiteral("vatNo")).toByteArray());
    clinic.setCountry(quint16(record.value(QStringLiteral("country")).toUInt()));
    clinic.setState(quint16(record.value(QStringLiteral("state")).toUInt()));
    clinic.setCity(quint16(record.value(QStringLiteral("city")).toUInt()));
    clinic.setVillage(quint16(record.value(QStringLiteral("village")).toUInt()));
    clinic.setAddress(record.value(QStringLiteral("address")).toString());
    QByteArray zip = record.value(QStringLiteral("zip")).toByteArray();
    // The zip may carry padding after its text. Everything from the first zero byte is cut:
    // "10115" followed by two zero bytes has the first at position 5 and becomes "10115".
    const int nul = zip.indexOf('\0');
    if (nul >= 0)
        zip.truncate(nul);
    clinic.setZip(QString::fromUtf8(zip));
    clinic.setEmail(record.value(QStringLiteral("email")).toByteArray());
    clinic.setWww(record.value(QStringLiteral("www")).toByteArray());
    clinic.setPhone1(record.value(QStringLiteral("phone1")).toByteArray());
    clinic.setPhone2(record.value(QStringLiteral("phone2")).toByteArray());
    // A clinic read from the cache carries the path of its logo file, not the image.
    clinic.setLogo(record.value(QStringLiteral("logoPath")).toString().toUtf8());
    clinic.setUseLogo(quint8(record.value(QStringLiteral("useLogo")).toUInt()));

    QSqlQuery accounts;
    accounts.prepare(QStringLiteral("SELECT name,account,iban,swift FROM ClinicAccounts WHERE clinicId=?"));
    accounts.bindValue(0, id);
    // If the query fails, the clinic keeps the accounts it was constructed with; if it succeeds
    // without rows, it gets an empty list.
    if (accounts.exec()) {
        Data::ClinicBankAccountList list;
        while (accounts.next()) {
            Data::ClinicBankAccount account;
            account.setName(accounts.value(0).toString());
            account.setAccount(accounts.value(1).toByteArray());
            account.setIban(accounts.value(2).toByteArray());
            account.setSwift(accounts.value(3).toByteArray());
            list << account;
        }
        clinic.setAccounts(list);
    }

    QSqlQuery params;
    params.prepare(QStringLiteral("SELECT `key`,`value` FROM ClinicParams WHERE clinicId=?"));
    params.bindValue(0, id);
    if (params.exec()) {
        QVariantMap map;
        while (params.next())
            map.insert(params.value(0).toString(), deserialised(params.value(1).toByteArray()));
        clinic.setParameters(map);
    }
    return clinic;
}

Data::Clinic ClinicListModel::clinicAt(int row) const
{
    // The row counts in the model's own order and filter; it is not a clinic id.
    return clinicFromRecord(record(row));
}

QModelIndex ClinicListModel::indexOfClinic(uint id) const
{
    // Walks the rows held by the model. The company is not found here, since the constructor's
    // filter keeps it out, and the result is then an invalid index.
    for (int row = 0; row < rowCount(); ++row) {
        if (record(row).value(0).toUInt() == id)
            return index(row, 0);
    }
    return QModelIndex();
}

QVariant ClinicListModel::data(const QModelIndex &index, int role) const
{
    // Lets a combo box that shows the name column deliver the clinic id as its item data: UserRole
    // on column 1 answers with the value of column 0 in the same row.
    if (role == Qt::UserRole && index.column() == 1)
        return QSqlTableModel::data(this->index(index.row(), 0), Qt::DisplayRole);
    return QSqlTableModel::data(index, role);
}

ClinicBankModel::ClinicBankModel(uint clinicId, QObject *parent) : QSqlTableModel(parent)
{
    setEditStrategy(OnRowChange);
    setTable(QStringLiteral("ClinicAccounts"));
    // Comes after setTable, because the filter, the select and the column headers set there need
    // the table.
    setClinicId(clinicId);
}

void ClinicBankModel::setClinicId(uint clinicId)
{
    m_clinicId = clinicId;
    // The second condition makes id 0 match nothing, as "clinicId=0 AND clinicId>0" cannot be
    // true. The firm-wide accounts can therefore not be edited through this model.
    setFilter(QStringLiteral("clinicId=%1 AND clinicId>0").arg(clinicId));
    select();
    setHeaderData(0, Qt::Horizontal, QStringLiteral("ID"), Qt::EditRole);
    setHeaderData(1, Qt::Horizontal, QStringLiteral("Clinic ID"), Qt::EditRole);
    setHeaderData(2, Qt::Horizontal, tr("Nimi"), Qt::EditRole);
    setHeaderData(3, Qt::Horizontal, tr("IBAN"), Qt::EditRole);
    setHeaderData(4, Qt::Horizontal, tr("IBAN"), Qt::EditRole);
    setHeaderData(5, Qt::Horizontal, tr("SWIFT"), Qt::EditRole);
}

bool ClinicBankModel::insertRows(int row, int count, const QModelIndex &parent)
{
    const bool ok = QSqlTableModel::insertRows(row, count, parent);
    if (ok) {
        // The clinic id is filled in so that the new row belongs to the clinic shown and still
        // passes the filter after it is saved. With OnRowChange, Qt accepts the insertion of one
        // row at a time.
        for (int i = row; i < row + count; ++i) {
            setData(index(i, 1), m_clinicId, Qt::EditRole);
            setData(index(i, 2), QStringLiteral("Panga nimi"), Qt::EditRole);
        }
    }
    return ok;
}

ClinicZeroBankModel::ClinicZeroBankModel(QObject *parent) : QSqlQueryModel(parent)
{
    refresh();
}

void ClinicZeroBankModel::refresh()
{
    // The first SELECT supplies the blank row; its empty name sorts before any non-empty one,
    // which puts it on top. The model does not follow the table, so refresh() has to be called
    // after addZeroBanks.
    setQuery(QStringLiteral("\nSELECT 0,0,'','','','' UNION\nSELECT * FROM ClinicAccounts WHERE clinicId='0' ORDER BY name\n"));
}

QString ClinicZeroBankModel::bankName(const QString &iban)
{
    QSqlQuery query;
    // Unlike ClinicListModel::bankNameByIban, this looks at the firm-wide accounts alone.
    query.prepare(QStringLiteral("SELECT name FROM ClinicAccounts WHERE clinicId='0' AND iban=? LIMIT 1"));
    query.bindValue(0, iban.toUtf8());
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}
