/*
 * Keeps users in two temporary SQLite tables and shows the active ones through a query model.
 * setUsers() refills both tables and update() writes one user; both commit, then call
 * refreshQuery(), which reloads the rows and emits dataUpdated(). The look-ups by id, name or code
 * query the tables directly, so they also reach users whom the model leaves out, and build their
 * result in userFromRecord(). Both writers empty LookupMemo, where user() may keep what it found.
 * clinicDoctors() and the combo box delegate work on the models that Model holds.
 */
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/lookupmemo.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"

#include <QComboBox>
#include <algorithm>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

// Uses the same placeholder names as UpdateUser, so that one exec() can bind either statement. A
// new column has to be added to both texts, to the table and to exec().
const char *const InsertUser =
    "INSERT INTO DoctorList (id,firstName,lastName,licenseNo,ssID,userName,pwd,groupId,clinicManager,phone,profile,"
    "groupTag,speciality,email,locked,deleted,residentDoctor,assistant,aliasDoctor,dataId,authFailCount,occupation) "
    "VALUES(:id,:firstName,:lastName,:licenseNo,:ssID,:userName,:pwd,:groupId,:clinicManager,:phone,:profile,"
    ":groupTag,:speciality,:email,:locked,:deleted,:residentDoctor,:assistant,:aliasDoctor,:dataId,:authFailCount,"
    ":occupation)";
const char *const UpdateUser =
    "UPDATE DoctorList SET firstName=:firstName,lastName=:lastName,licenseNo=:licenseNo,ssID=:ssID,"
    "userName=:userName,pwd=:pwd,groupId=:groupId,clinicManager=:clinicManager,phone=:phone,profile=:profile,"
    "groupTag=:groupTag,speciality=:speciality,email=:email,locked=:locked,deleted=:deleted,"
    "residentDoctor=:residentDoctor,assistant=:assistant,aliasDoctor=:aliasDoctor,dataId=:dataId,"
    "authFailCount=:authFailCount,occupation=:occupation WHERE id=:id";
// A repeated clinic in a user's list is skipped; the user's other clinics are still written.
const char *const InsertClinic = "INSERT OR IGNORE INTO DoctorClinicList (userId,clinicId) VALUES(:userId,:clinicId)";

// The display text of column 1 of the first row whose column 0 equals the value; invalid when none.
QVariant lookUp(const QAbstractItemModel *model, const QVariant &value)
{
    // An empty model has no index (0, 0) from which match() could start.
    if (!model || model->rowCount() == 0)
        return QVariant();
    const QModelIndexList hits = model->match(model->index(0, 0), Qt::EditRole, value, 1, Qt::MatchExactly);
    if (hits.isEmpty())
        return QVariant();
    return model->index(hits.first().row(), 1).data(Qt::DisplayRole);
}

// Turns a comma-separated list of codes into the names found for them, in the same order. Codes
// without a row are dropped: if "3,9,5" has names A and B for 3 and 5 only, the result is "A,B".
QString codeNames(const QAbstractItemModel *model, const QString &value)
{
    QStringList names;
    for (const QString &part : value.split(QLatin1Char(','))) {
        const QVariant name = lookUp(model, part);
        if (name.isValid())
            names << name.toString();
    }
    return names.join(QLatin1Char(','));
}

} // namespace

DoctorListModel::DoctorListModel(QObject *parent) : QSqlQueryModel(parent)
{
    // An empty list still creates the tables, so queries on them work before the first real list
    // arrives.
    setUsers(Data::UserList());
}

void DoctorListModel::setUsers(const Data::UserList &users)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction around the whole refill spares SQLite a separate commit for each row.
    db.transaction();
    QSqlQuery query;
    // The column order matters, because SELECT * hands it on to the model: data() reads the first
    // and last name at columns 1 and 2, and DoctorFilterModel reads groupId at column 7. A column
    // put in before these would shift them.
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS DoctorList (id INTEGER NOT NULL PRIMARY KEY, firstName CHAR, "
        "lastName CHAR, licenseNo CHAR, ssID CHAR, userName CHAR, pwd CHAR, groupId INTEGER NOT NULL DEFAULT 0, "
        "clinicManager CHAR, phone CHAR, profile CHAR, groupTag CHAR, speciality CHAR, email CHAR, locked INTEGER, "
        "deleted INTEGER, residentDoctor INTEGER, assistant INTEGER, aliasDoctor INTEGER, dataId INTEGER, "
        "authFailCount INTEGER NOT NULL DEFAULT 0, occupation CHAR)"));
    query.exec(QStringLiteral(
        "\nCREATE TEMPORARY TABLE IF NOT EXISTS DoctorClinicList (\n\tuserId INTEGER NOT NULL,\n\tclinicId INTEGER NOT NULL\n)\n"));
    // This index is what makes INSERT OR IGNORE skip a repeated pair of user and clinic; without
    // it the repeats would be stored. It also serves the look-up by userId in userClinics().
    query.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS DoctorClinicListIndex ON DoctorClinicList (userId,clinicId)"));
    LookupMemo::forget();
    query.exec(QStringLiteral("DELETE FROM DoctorList"));
    query.exec(QStringLiteral("DELETE FROM DoctorClinicList"));
    QSqlQuery userQuery;
    userQuery.prepare(QLatin1String(InsertUser));
    QVector<QPair<uint, int>> clinics;
    for (const Data::User &user : users) {
        // A user whose row fails, for instance because its id is already in the list, adds no
        // clinics; the rest of the list is still written.
        if (!exec(userQuery, user))
            continue;
        for (quint16 clinic : user.clinics())
            clinics.append({uint(user.id()), int(clinic)});
    }
    // Clinics have to be in place before refreshQuery(), whose signals may lead listeners to read
    // users together with their clinics.
    insertClinics(clinics);
    db.commit();
    refreshQuery();
}

void DoctorListModel::insertClinics(const QVector<QPair<uint, int>> &clinics)
{
    // A list's clinics go in a few statements of many rows each: each statement run costs as
    // much as its rows, and a list has thousands.
    const int rowsPerStatement = 200;
    QSqlQuery query;
    int prepared = 0;
    for (int first = 0; first < clinics.size(); first += rowsPerStatement) {
        // The last batch may be shorter: 450 pairs run as 200, 200 and 50 rows.
        const int rows = qMin(rowsPerStatement, clinics.size() - first);
        // The text depends only on the number of rows, so it is prepared again just when that
        // changes: for 450 pairs once for 200 rows and once for 50. Each row takes two
        // placeholders, 400 in a full batch, and SQLite limits how many one statement may have.
        if (rows != prepared) {
            QString sql = QStringLiteral("INSERT OR IGNORE INTO DoctorClinicList (userId,clinicId) VALUES (?,?)");
            sql.reserve(sql.size() + 6 * rows);
            for (int row = 1; row < rows; ++row)
                sql += QLatin1String(",(?,?)");
            query.prepare(sql);
            prepared = rows;
        }
        // Values are bound by position, user before clinic. After an exec() addBindValue() starts
        // again at the first placeholder, so a statement that is run again takes the next batch.
        for (int row = first; row < first + rows; ++row) {
            query.addBindValue(clinics.at(row).first);
            query.addBindValue(clinics.at(row).second);
        }
        if (!query.exec())
            qDebug("%s %s", Q_FUNC_INFO, qPrintable(query.lastError().text()));
    }
}

// The clinic statement has to be prepared with :userId and :clinicId. If the user's row fails, no
// clinic is tried; if a clinic fails, the others are still written and the result is false.
bool DoctorListModel::exec(QSqlQuery &userQuery, QSqlQuery &clinicQuery, const Data::User &user)
{
    if (!exec(userQuery, user))
        return false;
    bool ok = true;
    // Bound once, since a bound value stays in place from one exec() to the next; only :clinicId
    // changes in the loop.
    clinicQuery.bindValue(QStringLiteral(":userId"), uint(user.id()));
    for (quint16 clinic : user.clinics()) {
        clinicQuery.bindValue(QStringLiteral(":clinicId"), int(clinic));
        if (!clinicQuery.exec()) {
            qDebug("%s %s", Q_FUNC_INFO, qPrintable(clinicQuery.lastError().text()));
            ok = false;
        }
    }
    return ok;
}

// Binds every placeholder that InsertUser and UpdateUser share, so either can be passed in,
// already prepared. A failure is logged and returned, and the caller decides whether to go on.
bool DoctorListModel::exec(QSqlQuery &userQuery, const Data::User &user)
{
    const auto param = [&user](const char *key) { return user.param(QLatin1String(key)); };
    userQuery.bindValue(QStringLiteral(":id"), uint(user.id()));
    userQuery.bindValue(QStringLiteral(":firstName"), user.firstName());
    userQuery.bindValue(QStringLiteral(":lastName"), user.lastName());
    userQuery.bindValue(QStringLiteral(":licenseNo"), user.license());
    userQuery.bindValue(QStringLiteral(":ssID"), user.ssid());
    userQuery.bindValue(QStringLiteral(":userName"), user.userName());
    // The cache never keeps a password digest.
    userQuery.bindValue(QStringLiteral(":pwd"), QVariant(QVariant::String));
    userQuery.bindValue(QStringLiteral(":groupId"), user.level());
    // Two lists share one column with a semicolon between them: "3,5" and "7" become "3,5;7", and
    // two empty lists become ";". userFromRecord() splits them again, so neither list may contain
    // a semicolon itself.
    userQuery.bindValue(QStringLiteral(":clinicManager"),
                        param("clinicManager").toString() + QLatin1Char(';') + param("clinicManagerHK").toString());
    userQuery.bindValue(QStringLiteral(":phone"), user.phone());
    userQuery.bindValue(QStringLiteral(":profile"), param("profile"));
    userQuery.bindValue(QStringLiteral(":groupTag"), param("groupTag"));
    userQuery.bindValue(QStringLiteral(":speciality"), param("speciality"));
    userQuery.bindValue(QStringLiteral(":email"), param("email"));
    userQuery.bindValue(QStringLiteral(":locked"), user.locked() ? 1 : 0);
    userQuery.bindValue(QStringLiteral(":deleted"), param("deleted").toUInt());
    userQuery.bindValue(QStringLiteral(":residentDoctor"), param("residentDoctor"));
    userQuery.bindValue(QStringLiteral(":assistant"), param("assistant").toInt());
    userQuery.bindValue(QStringLiteral(":aliasDoctor"), param("aliasDoctor"));
    // The "udid" parameter lives in the column dataId; userFromRecord() maps it back.
    userQuery.bindValue(QStringLiteral(":dataId"), param("udid"));
    userQuery.bindValue(QStringLiteral(":authFailCount"), param("authFailCount").toUInt());
    userQuery.bindValue(QStringLiteral(":occupation"), param("occupation").toString());
    if (!userQuery.exec()) {
        qDebug("%s %s", Q_FUNC_INFO, qPrintable(userQuery.lastError().text()));
        return false;
    }
    return true;
}

// Inserts or rewrites one user, depending on whether a row with that id exists. A user now marked
// deleted keeps its row, which user() still finds, but drops out of the model at the refresh.
void DoctorListModel::update(const Data::User &user)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery userQuery, clinicQuery;
    const Data::User existing = this->user(quint16(user.id()), true);
    // user() returns id 0 when there is no row; the id it may put in the first name plays no part
    // here.
    if (existing.id() != 0) {
        // The clinic statement can only add pairs, so the old ones go first. When a user moves
        // from clinics 1 and 2 to 2 and 3, clinic 1 would otherwise remain.
        QSqlQuery remove;
        remove.prepare(QStringLiteral("DELETE FROM DoctorClinicList WHERE userId=:userId"));
        remove.bindValue(QStringLiteral(":userId"), uint(existing.id()));
        remove.exec();
        userQuery.prepare(QLatin1String(UpdateUser));
    } else {
        userQuery.prepare(QLatin1String(InsertUser));
    }
    clinicQuery.prepare(QLatin1String(InsertClinic));
    exec(userQuery, clinicQuery, user);
    db.commit();
    // After the write: the look-up of the user before it kept the old row.
    LookupMemo::forget();
    refreshQuery();
}

// Reloads the active users and sets the column captions again. It neither changes the tables nor
// clears LookupMemo, so a caller that has written must do that first.
void DoctorListModel::refreshQuery()
{
    // Every row in one reset: rows fetched in steps after it reach each sorting proxy over the
    // list (the users page, the doctors' choice lists) as insertions, each sorted in row by row.
    beginResetModel();
    // Leaves out deleted users and those whose groupId is exactly 255; user() and userByName() do
    // not apply the second condition. The order by first name is also the order of an unsorted
    // clinicDoctors() list.
    setQuery(QStringLiteral("SELECT * FROM DoctorList WHERE deleted=0 AND groupId!=255 ORDER BY firstName"));
    // QSqlQueryModel loads a SQLite result in portions, as the driver cannot tell its size in
    // advance. Fetching until nothing is left keeps the later portions inside the reset.
    while (canFetchMore())
        fetchMore();
    endResetModel();
    const QSqlRecord fields = record();
    const QList<QPair<const char *, QString>> captions = {
        {"firstName", tr("Eesnimi")},         {"lastName", tr("Perekonnanimi")}, {"licenseNo", tr("Litsentsi nr")},
        {"ssID", tr("Isikukood")},            {"userName", tr("Kasutajanimi")},  {"groupId", tr("Grupp")},
        {"phone", tr("Telefon")},             {"profile", tr("Profiil")},        {"groupTag", tr("Grupid")},
        {"speciality", tr("Eriala")},         {"residentDoctor", tr("Vastutav arst")},
        {"assistant", tr("Assistent")},       {"aliasDoctor", tr("Aliase arst")}, {"occupation", tr("Amet")}};
    for (const auto &caption : captions) {
        // Captions are tied to field names, not positions; a name that the query does not return
        // gives -1 and is passed over.
        const int column = fields.indexOf(QLatin1String(caption.first));
        if (column >= 0)
            setHeaderData(column, Qt::Horizontal, caption.second, Qt::EditRole);
    }
    // Comes last, so that listeners find both the new rows and their captions.
    emit dataUpdated();
}

// Takes the user from LookupMemo while that is active, otherwise from the table. Code that writes
// DoctorList by another way than setUsers() or update() has to call LookupMemo::forget(), or an
// older copy may be returned here.
Data::User DoctorListModel::user(quint16 id, bool idAsName) const
{
    const bool keep = LookupMemo::active();
    if (keep) {
        const auto kept = LookupMemo::users().constFind(id);
        if (kept != LookupMemo::users().constEnd())
            return kept.value();
    }
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM DoctorList WHERE id=:userId LIMIT 1"));
    query.bindValue(QStringLiteral(":userId"), int(id));
    if (query.exec() && query.next()) {
        // Only users that were found are kept. The result for a missing id depends on idAsName, so
        // it is built anew for each call.
        const Data::User found = userFromRecord(query.record());
        if (keep)
            LookupMemo::users().insert(id, found);
        return found;
    }
    Data::User empty;
    if (idAsName)
        empty.setFirstName(QString::number(id));
    return empty;
}

// The row counts in this model; a row of a proxy has to go through mapToSource() first. A row out
// of range gives a record without values and so a user with id 0.
Data::User DoctorListModel::userAt(int row) const
{
    return userFromRecord(record(row));
}

Data::User DoctorListModel::userByName(const QString &userName) const
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM DoctorList WHERE userName=:userName AND deleted=0  LIMIT 1"));
    query.bindValue(QStringLiteral(":userName"), userName);
    if (query.exec() && query.next())
        return userFromRecord(query.record());
    return Data::User();
}

Data::User DoctorListModel::deletedUserBySsid(const QString &ssid) const
{
    QSqlQuery query;
    // Several deleted accounts may share one code; the highest dataId is taken as the latest.
    query.prepare(QStringLiteral("SELECT * FROM DoctorList WHERE ssID=:ssID AND deleted>0 ORDER BY dataId DESC LIMIT 1"));
    // The column holds the codes as bytes; a text value would never match.
    query.bindValue(QStringLiteral(":ssID"), ssid.toUtf8());
    if (query.exec() && query.next())
        return userFromRecord(query.record());
    return Data::User();
}

// Gives the clinics in no promised order. A failed query gives an empty list, the same as a user
// without clinics.
QList<quint16> DoctorListModel::userClinics(uint userId) const
{
    QList<quint16> clinics;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT clinicId FROM DoctorClinicList WHERE userId=:userId"));
    query.bindValue(QStringLiteral(":userId"), userId);
    if (query.exec()) {
        while (query.next())
            clinics << quint16(query.value(0).toUInt());
    }
    return clinics;
}

// The reverse of exec(), shared by the look-ups and userAt(). It reads fields by name, so the
// record needs the columns of DoctorList, and it runs one more query for the clinics, which counts
// when it is called for many rows.
Data::User DoctorListModel::userFromRecord(const QSqlRecord &record) const
{
    Data::User user;
    const auto value = [&record](const char *name) { return record.value(QLatin1String(name)); };
    user.setId(value("id").toUInt());
    user.setFirstName(value("firstName").toString());
    user.setLastName(value("lastName").toString());
    user.setLicense(value("licenseNo").toByteArray());
    user.setSsid(value("ssID").toByteArray());
    user.setUserName(value("userName").toString());
    user.setUserPwd(value("pwd").toByteArray());
    user.setLevel(value("groupId").toInt());
    user.setPhone(value("phone").toString());
    for (const char *key : {"residentDoctor", "aliasDoctor", "profile", "groupTag", "speciality", "email", "authFailCount"})
        user.setParam(QLatin1String(key), value(key));
    user.setParam(QStringLiteral("assistant"), value("assistant").toInt());
    user.setParam(QStringLiteral("occupation"), value("occupation").toString());
    user.setParam(QStringLiteral("deleted"), value("deleted").toBool());
    user.setParam(QStringLiteral("udid"), value("dataId"));
    // "3,5;7" gives "3,5" and "7". The defaults give an empty text for a part that is not there,
    // as when the column holds no semicolon.
    const QStringList managed = value("clinicManager").toString().split(QLatin1Char(';'));
    user.setParam(QStringLiteral("clinicManager"), managed.value(0, QStringLiteral("")));
    user.setParam(QStringLiteral("clinicManagerHK"), managed.value(1, QStringLiteral("")));
    user.setClinics(userClinics(user.id()));
    return user;
}

// Replaces codes by names for display only. Other roles return the stored value, on which the
// group filter and the search by id below depend.
QVariant DoctorListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QSqlQueryModel::data(index, role);
    const QString field = record().fieldName(index.column());
    const QVariant stored = QSqlQueryModel::data(index, role);
    Model *shared = Model::instance();
    if (field == QLatin1String("groupId")) {
        static const char *const names[] = {"registratuur", "raviarst", "juhataja", "arved"};
        // Each of the four low bits adds one name: 6 has bits 1 and 2 and shows the second and
        // third names with a slash between them. Higher bits show nothing, and 0 gives an empty
        // text.
        const uint group = stored.toUInt();
        QStringList texts;
        for (int bit = 0; bit < 4; ++bit) {
            if (group & (1u << bit))
                texts << tr(names[bit]);
        }
        return texts.join(QLatin1Char('/'));
    }
    if (field == QLatin1String("profile"))
        return shared ? codeNames(shared->appProfilesModel(), stored.toString()) : stored;
    if (field == QLatin1String("groupTag"))
        return shared ? codeNames(shared->appGroupTagsModel(), stored.toString()) : stored;
    if (field == QLatin1String("speciality")) {
        // An unknown speciality shows its stored code, whereas unknown profile and group tag codes
        // vanish from the text.
        const QVariant name = shared ? lookUp(shared->specialitiesModel(), stored.toString()) : QVariant();
        return name.isValid() ? name : stored;
    }
    if (field == QLatin1String("residentDoctor") || field == QLatin1String("aliasDoctor")) {
        const uint id = stored.toUInt();
        if (id == 0)
            return QVariant();
        // Searches column 0 of this model, not the table, so a reference to a deleted user or to
        // one in group 255 shows blank.
        const QModelIndexList hits = match(this->index(0, 0), Qt::EditRole, id, 1, Qt::MatchExactly);
        if (hits.isEmpty())
            return QVariant();
        const int row = hits.first().row();
        return QStringLiteral("%1 %2").arg(QSqlQueryModel::data(this->index(row, 1)).toString(),
                                           QSqlQueryModel::data(this->index(row, 2)).toString());
    }
    if (field == QLatin1String("assistant")) {
        const uint id = stored.toUInt();
        if (id == 0)
            return QVariant();
        const QVariant name = shared ? lookUp(shared->assistantModel(), id) : QVariant();
        return name.isValid() ? name : stored;
    }
    return stored;
}

DoctorFilterModel::DoctorFilterModel(int mask, QObject *parent) : QSortFilterProxyModel(parent), m_mask(mask)
{
    setDynamicSortFilter(true);
}

// Looks at the low eight bits only. With mask 2, group 6 passes as 6 & 2 is 2, while groups 4 and
// 256 give 0 and are hidden. Column 7 has to be groupId; a source without that column keeps all
// its rows.
bool DoctorFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // EditRole is needed for the number, since the display role of DoctorListModel gives the group
    // names.
    const QModelIndex group = sourceModel()->index(sourceRow, 7, sourceParent);
    if (!group.isValid())
        return true;
    return (group.data(Qt::EditRole).toUInt() & 0xff & uint(m_mask) & 0xff) != 0;
}

DoctorItemDelegate::DoctorItemDelegate(QObject *parent) : QItemDelegate(parent) {}

QWidget *DoctorItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    if (Model *shared = Model::instance())
        combo->setModel(shared->usersComboModel());
    combo->setModelColumn(1);
    return combo;
}

void DoctorItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    // The entries carry the user id in UserRole. An id that no entry has leaves the current choice
    // as it is.
    const int row = combo->findData(index.data(Qt::EditRole).toUInt(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        combo->setCurrentIndex(row);
}

void DoctorItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    // With nothing selected, currentData() is invalid and 0 is written.
    model->setData(model->index(index.row(), 4, index.parent()), combo->currentData(Qt::UserRole).toUInt(), Qt::EditRole);
}

// Returns an empty list when there is no Model. Each user costs a query for its clinics, made in
// userAt().
Data::UserList clinicDoctors(int clinicId, bool sorted)
{
    Data::UserList list;
    Model *model = Model::instance();
    if (!model)
        return list;
    DoctorListModel *doctors = model->doctorListModel();
    while (doctors->canFetchMore())
        doctors->fetchMore();
    // Lives only for this loop: a deleteLater() with no event loop after it (at exit, in tests)
    // would never run.
    DoctorFilterModel filter(2);
    // The mask 2 keeps users with bit 1 set, the second group name in DoctorListModel::data():
    // groups 2, 3 and 6 pass, 1 and 4 do not.
    filter.setSourceModel(doctors);
    for (int row = 0; row < filter.rowCount(); ++row) {
        // The proxy's row 0 may be row 5 of the model, so it is mapped back before userAt() reads
        // it.
        const Data::User user = doctors->userAt(filter.mapToSource(filter.index(row, 0)).row());
        if (user.id() == 0 || user.param(QStringLiteral("deleted")).toBool())
            continue;
        // The test for -1 comes first, because as a quint16 it would become clinic 65535.
        if (clinicId == -1 || user.clinics().contains(quint16(clinicId)))
            list << user;
    }
    if (sorted) {
        // A stable sort leaves users with equal names in the order of the model.
        std::stable_sort(list.begin(), list.end(), [](const Data::User &a, const Data::User &b) {
            return (a.lastName() + QLatin1Char(' ') + a.firstName()) < (b.lastName() + QLatin1Char(' ') + b.firstName());
        });
    }
    return list;
}
