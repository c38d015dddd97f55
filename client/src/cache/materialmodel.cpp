/*
 * Keeps the materials in memory, mirrors them in two SQLite tables and shows them as a flat table
 * whose last columns are check boxes, one for each visit type. setupModelData loads everything;
 * after that place() and takeOut() change the list and the tables together. Edits made here go out
 * through the socket first and are applied only if that succeeds, while applyFromServer applies a
 * material without sending it. The visit types come from another model, and its changes rebuild
 * the check columns.
 */
#include "client/src/cache/materialmodel.h"

#include "client/src/cache/model.h"
#include "client/src/cache/pricelistmodels.h"
#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

#include <QBrush>
#include <QColor>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// materialFromRow reads these columns by position, so the two must change together. The ORDER BY
// is added by the caller.
const QString IdAndFields = QStringLiteral("SELECT id, code, description, alias, rate, unit, isCito FROM Materials");

Data::Material materialFromRow(const QSqlQuery &query)
{
    Data::Material material;
    material.setId(query.value(0).toUInt());
    material.setCode(query.value(1).toString().toUtf8());
    material.setDescription(query.value(2).toString());
    material.setAlias(query.value(3).toString());
    material.setRate(query.value(4).toByteArray());
    material.setUnit(query.value(5).toByteArray());
    material.setCito(query.value(6).toBool());
    return material;
}

} // namespace

MaterialModel::MaterialModel(QObject *parent, QAbstractItemModel *visitTypes) : QAbstractItemModel(parent)
{
    // A caller's own model comes first, then the shared one, and only without both does this model
    // make one, which it owns as parent.
    if (!visitTypes)
        visitTypes = Model::instance() ? static_cast<QAbstractItemModel *>(Model::instance()->priceGroupsModel())
                                       : new PriceGroupsModel(this);
    m_visitTypeModel = visitTypes;
    // The check columns follow the visit types whenever their list is read again.
    connect(visitTypes, &QAbstractItemModel::modelReset, this, &MaterialModel::reloadVisitTypes);
    connect(visitTypes, &QAbstractItemModel::layoutChanged, this, &MaterialModel::reloadVisitTypes);
    connect(visitTypes, &QAbstractItemModel::rowsInserted, this, &MaterialModel::reloadVisitTypes);
    connect(visitTypes, &QAbstractItemModel::rowsRemoved, this, &MaterialModel::reloadVisitTypes);
    connect(visitTypes, &QAbstractItemModel::dataChanged, this, &MaterialModel::reloadVisitTypes);
    setupModelData();
}

MaterialModel::~MaterialModel() = default;

// Fills two parallel lists, type numbers and names, that decide how many check columns there are.
// It must run inside a model reset, as columnCount() changes with it. If the source model is gone,
// both lists stay empty and only the fixed columns remain.
void MaterialModel::readVisitTypes()
{
    m_visitTypes.clear();
    m_visitTypeNames.clear();
    QAbstractItemModel *types = m_visitTypeModel.data();
    if (!types)
        return;
    // Fetching the rest of the list announces rows of its own, which are read right here.
    m_readingVisitTypes = true;
    while (types->canFetchMore(QModelIndex()))
        types->fetchMore(QModelIndex());
    m_readingVisitTypes = false;
    for (int row = 0; row < types->rowCount(); ++row) {
        m_visitTypes.append(quint8(types->index(row, 0).data().toInt()));
        m_visitTypeNames.append(types->index(row, 1).data().toString());
    }
}

// Only the columns are rebuilt. Each material holds its visit types by number, not by column, so
// its ticks stay right when the types move or change in count.
void MaterialModel::reloadVisitTypes()
{
    if (m_readingVisitTypes)
        return;
    beginResetModel();
    readVisitTypes();
    endResetModel();
}

// A failed query gives an empty table of names; data() then shows the unit's code instead.
QHash<QByteArray, QString> MaterialModel::unitNames()
{
    QHash<QByteArray, QString> names;
    QSqlQuery units;
    units.setForwardOnly(true);
    if (units.exec(QStringLiteral("SELECT code, desc2 FROM materialUnits"))) {
        while (units.next())
            names.insert(units.value(0).toByteArray(), units.value(1).toString());
    }
    return names;
}

void MaterialModel::setupModelData()
{
    // The reset starts before the lists are emptied, so no view asks for rows or columns that are
    // half replaced.
    beginResetModel();
    m_materials.clear();
    readVisitTypes();
    m_unitNames = unitNames();
    // Every link in one statement: a query per material would cost a round of SQLite per row.
    QHash<QString, QSet<quint8>> links;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT code, visitType FROM Materials_byVisitType"))) {
        while (query.next())
            links[query.value(0).toString()].insert(quint8(query.value(1).toInt()));
    }
    // place() counts on this order by lower-case description when it looks for the spot of a new
    // material.
    if (query.exec(IdAndFields + QStringLiteral(" ORDER BY LOWER(description) ASC"))) {
        while (query.next()) {
            Data::Material material = materialFromRow(query);
            // Links are keyed by code, not id. A code without links gets an empty set, which
            // data() marks with its own colours.
            material.setWorkTypes(links.value(query.value(1).toString()));
            m_materials.append(material);
        }
    } else {
        qDebug() << "Could not read the materials" << query.lastError().text();
    }
    endResetModel();
}

int MaterialModel::rowOfId(quint32 id) const
{
    for (int row = 0; row < m_materials.size(); ++row) {
        if (m_materials.at(row).id() == id)
            return row;
    }
    return -1;
}

// Adds the material or replaces the one with the same id, then writes it to the tables. A replaced
// row keeps its position even if the name has changed; the next setupModelData sorts it anew.
void MaterialModel::place(const Data::Material &material)
{
    int row = rowOfId(material.id());
    if (row < 0) {
        // Before the first row whose lower-case name is not less than the new one's.
        const QString name = material.description().toLower();
        // With agar and plasma in the list, Blood is compared as blood: agar is less, plasma is
        // not, so it goes in at row 1. A name equal to an existing one lands before it.
        row = 0;
        while (row < m_materials.size() && m_materials.at(row).description().toLower() < name)
            ++row;
        beginInsertRows(QModelIndex(), row, row);
        m_materials.insert(row, material);
        endInsertRows();
    } else {
        m_materials[row] = material;
    }
    storeMaterial(material);
    // A replaced row has no other signal that tells the views to repaint it.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Works for a material that is not in the list as well: the tables are still cleared of it.
void MaterialModel::takeOut(const Data::Material &material)
{
    const int row = rowOfId(material.id());
    QByteArray storedCode;
    if (row >= 0) {
        // The code has to be read before the row is removed. It may differ from the code passed
        // in, for instance A1 here and A2 there, and then the links of both are deleted.
        storedCode = m_materials.at(row).code();
        beginRemoveRows(QModelIndex(), row, row);
        m_materials.remove(row);
        endRemoveRows();
    }
    QSqlQuery query;
    query.prepare(QStringLiteral("DELETE FROM Materials WHERE `id` = ?"));
    query.addBindValue(uint(material.id()));
    query.exec();
    for (const QByteArray &code : {storedCode, material.code()}) {
        if (code.isEmpty())
            continue;
        query.prepare(QStringLiteral("DELETE FROM Materials_byVisitType WHERE `code` = ?"));
        query.addBindValue(QString::fromUtf8(code));
        query.exec();
    }
}

// A material with an id is sent and placed at once, so the future is already finished on return. A
// new one has id 0 and enters the list only when the answer brings its id. Every failure yields a
// default material, so callers should check the result's id for 0.
Future<Data::Material> MaterialModel::setMaterial(const Data::Material &material)
{
    if (material.id() != 0) {
        if (!sendMaterial(material))
            return Future<Data::Material>::ready(Data::Material());
        place(material);
        return Future<Data::Material>::ready(material);
    }
    Socket *socket = Socket::instance();
    if (!socket)
        return Future<Data::Material>::ready(Data::Material());
    // The callback holds a share of this object, which keeps it alive after setMaterial has
    // returned and until the answer has been handled.
    auto stored = QSharedPointer<QFutureInterface<Data::Material>>::create();
    stored->reportStarted();
    // The model may be destroyed while the request is under way; self is then null and the answer
    // is reported without touching the list.
    QPointer<MaterialModel> self(this);
    // The answer is applied on this thread: the cache's connection and the views belong to it.
    socket->send(Data::Request(Data::MaterialType, Data::AddAction, QVariant::fromValue(material)), 5000)
        .then([self, stored](const Data::Response &answer) {
            Data::Material saved;
            if (answer.status() == Data::StatusSuccess)
                saved = answer.data().value<Data::Material>();
            // The material is placed before the result is reported, so whoever waits on the future
            // already finds it in the model.
            if (saved.id() != 0 && self)
                self->place(saved);
            // Reported after a failure too, since a future that never finished would leave its
            // reader waiting.
            stored->reportResult(saved, 0);
            stored->reportFinished();
        });
    return Future<Data::Material>(stored->future());
}

bool MaterialModel::removeMaterial(const Data::Material &material)
{
    if (material.id() == 0)
        return false;
    // The deleted flag is set on a copy that is only sent. The row and its links go once sending
    // has succeeded, so a failed call leaves everything as it was.
    Data::Material removed = material;
    removed.setDeleted(true);
    if (!sendMaterial(removed))
        return false;
    takeOut(material);
    return true;
}

bool MaterialModel::applyFromServer(const Data::Material &material)
{
    if (material.id() == 0)
        return false;
    if (material.deleted())
        takeOut(material);
    else
        place(material);
    return true;
}

Data::Material MaterialModel::material(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_materials.size())
        return {};
    return m_materials.at(index.row());
}

Data::Material MaterialModel::materialByCode(const QByteArray &code) const
{
    for (const Data::Material &material : m_materials) {
        if (material.code() == code)
            return material;
    }
    return {};
}

// Updates or inserts by id, then rewrites the whole set of visit-type links. A failed statement is
// logged and makes the result false, but the remaining ones are still tried.
bool MaterialModel::storeMaterial(const Data::Material &material)
{
    const QString code = QString::fromUtf8(material.code());
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT 1 FROM Materials WHERE `id` = ?"));
    query.addBindValue(uint(material.id()));
    const bool exists = query.exec() && query.next();
    // Ends the SELECT, so that it is no longer reading the table when the same query object goes
    // on to write to it.
    query.finish();
    bool ok;
    if (exists) {
        query.prepare(QStringLiteral("UPDATE Materials SET `code` = ?, `description` = ?, `alias` = ?, `rate` = ?, `unit` = ?, "
                                     "`isCito` = ? WHERE `id` = ?"));
        query.addBindValue(code);
        query.addBindValue(material.description());
        query.addBindValue(material.alias());
        query.addBindValue(material.rate());
        query.addBindValue(material.unit());
        query.addBindValue(material.cito() ? 1 : 0);
        query.addBindValue(uint(material.id()));
        ok = query.exec();
        if (!ok)
            qWarning() << "Could not update material" << query.lastError().text();
    } else {
        query.prepare(QStringLiteral("INSERT INTO Materials (`id`, `code`, `description`, `alias`, `rate`, `unit`, `isCito`) "
                                     "VALUES (?,?,?,?,?,?,?)"));
        query.addBindValue(uint(material.id()));
        query.addBindValue(code);
        query.addBindValue(material.description());
        query.addBindValue(material.alias());
        query.addBindValue(material.rate());
        query.addBindValue(material.unit());
        query.addBindValue(material.cito() ? 1 : 0);
        ok = query.exec();
        if (!ok)
            qWarning() << "Could not insert material" << query.lastError().text();
    }
    // The links are stored under the code, so without one there is nothing to attach them to.
    if (code.isEmpty())
        return ok;
    // An emptied set removes the links too, so that no visit type still offers the material.
    query.prepare(QStringLiteral("DELETE FROM Materials_byVisitType WHERE `code` = ?"));
    query.addBindValue(code);
    if (!query.exec()) {
        qWarning() << "Could not delete material work types" << query.lastError().text();
        ok = false;
    }
    QList<quint8> types = material.workTypes().values();
    // A QSet has no fixed order; sorting makes the links go in by ascending type each time.
    std::sort(types.begin(), types.end());
    query.prepare(QStringLiteral("INSERT INTO Materials_byVisitType (`visitType`, `code`) VALUES (?, ?)"));
    for (quint8 type : types) {
        query.bindValue(0, int(type));
        query.bindValue(1, code);
        if (!query.exec()) {
            qWarning() << "Could not insert material work type" << query.lastError().text();
            ok = false;
        }
    }
    return ok;
}

// Wraps the single material in a list, the form this message type carries. Without a socket the
// result is false, which callers treat like a failed write.
bool MaterialModel::sendMaterial(const Data::Material &material)
{
    Socket *socket = Socket::instance();
    return socket
        && socket->write(Data::Response(Data::MaterialListType, QVariant::fromValue(Data::MaterialList({material}))).toVariant());
}

QModelIndex MaterialModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_materials.size() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex MaterialModel::parent(const QModelIndex &) const
{
    return {};
}

int MaterialModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_materials.size();
}

int MaterialModel::columnCount(const QModelIndex &parent) const
{
    // The check column for m_visitTypes[i] is FirstVisitTypeColumn + i. data(), setData() and
    // headerData() subtract the same offset, so a new fixed column has to come before
    // FirstVisitTypeColumn.
    return parent.isValid() ? 0 : FirstVisitTypeColumn + m_visitTypes.size();
}

QVariant MaterialModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_materials.size())
        return {};
    const Data::Material &material = m_materials.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::BackgroundRole:
        // A material with no visit type gets a pale yellow background and brown text across its
        // whole row.
        return material.workTypes().isEmpty() ? QVariant(QBrush(QColor(0xfc, 0xf8, 0xe3))) : QVariant();
    case Qt::ForegroundRole:
        return material.workTypes().isEmpty() ? QVariant(QBrush(QColor(0x8a, 0x6d, 0x3b))) : QVariant();
    case Qt::CheckStateRole:
        if (column < FirstVisitTypeColumn || column - FirstVisitTypeColumn >= m_visitTypes.size())
            return {};
        return material.workTypes().contains(m_visitTypes.at(column - FirstVisitTypeColumn)) ? Qt::Checked : Qt::Unchecked;
    case MaterialRole:
        return column == IdColumn ? QVariant::fromValue(material) : QVariant();
    case Qt::ToolTipRole:
        // The name column shows the alias in place of the description, so the tooltip brings the
        // description back.
        return column == NameColumn && !material.alias().isEmpty() ? QVariant(material.description()) : QVariant();
    case CornerBrushRole:
        if (column != NameColumn)
            return {};
        // The alias wins: a material with an alias is green whether or not it is cito. Without
        // one, only a material that is not cito gets the orange corner.
        if (!material.alias().isEmpty())
            return QBrush(QColor(0x00, 0xaa, 0x00));
        return material.cito() ? QVariant() : QVariant(QBrush(QColor(0xff, 0x99, 0x00)));
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case CodeColumn: return QString::fromUtf8(material.code());
        case NameColumn: return material.alias().isEmpty() ? material.description() : material.alias();
        case UnitColumn: return m_unitNames.value(material.unit(), QString::fromUtf8(material.unit()));
        case RateColumn: return QString::fromUtf8(material.rate());
        default: return {};
        }
    default:
        return {};
    }
}

bool MaterialModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check columns are edited here; names and codes change through setMaterial.
    if (!index.isValid() || index.model() != this || role != Qt::CheckStateRole || index.column() < FirstVisitTypeColumn
        || index.column() - FirstVisitTypeColumn >= m_visitTypes.size())
        return false;
    // The change is made on a copy and sent first; if sending fails, the list and the tables keep
    // the old tick.
    Data::Material changed = m_materials.at(index.row());
    // Any state other than unchecked, a partial one included, counts as ticked.
    changed.setWorkType(m_visitTypes.at(index.column() - FirstVisitTypeColumn), value.toInt() != Qt::Unchecked);
    if (!sendMaterial(changed))
        return false;
    m_materials[index.row()] = changed;
    storeMaterial(changed);
    // The row's colours depend on whether any visit type is left.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

QVariant MaterialModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CodeColumn: return tr("Kood");
    case NameColumn: return tr("Nimetus");
    case UnitColumn: return tr("Ühik");
    case RateColumn: return tr("Kulu");
    default:
        if (section >= FirstVisitTypeColumn && section - FirstVisitTypeColumn < m_visitTypeNames.size())
            return m_visitTypeNames.at(section - FirstVisitTypeColumn);
        return {};
    }
}

Qt::ItemFlags MaterialModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    // Without this flag a view would draw the box but not let the user toggle it.
    if (index.column() >= FirstVisitTypeColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}
