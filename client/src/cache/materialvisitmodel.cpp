/*
 * Lists the materials linked to one visit type and serves them to views as a flat table.
 * setupModelData() does the work: it reads the matching rows and their links in a single
 * statement, builds the records and swaps them in within one model reset. The other methods answer
 * from m_materials and m_unitNames as that call left them, so a change in the tables shows only
 * after it runs again. A row number is the position in m_materials.
 */
#include "client/src/cache/materialvisitmodel.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/materialmodel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

MaterialVisitModel::MaterialVisitModel(QObject *parent) : QAbstractItemModel(parent)
{
    // A new model is set up for visit type 0 until a caller asks for another one.
    setupModelData(0);
}

MaterialVisitModel::~MaterialVisitModel() = default;

void MaterialVisitModel::setupModelData(quint8 visitType)
{
    // Every path after this must reach endResetModel(), the early return on a failed query
    // included, or attached views stay in the middle of a reset.
    beginResetModel();
    m_materials.clear();
    m_unitNames.clear();
    m_visitType = visitType;
    // The links of all listed materials come in the same statement, not one query per material;
    // a material linked twice to the visit type is still listed once.
    CreateTables::createMaterialTables();
    QSqlQuery query;
    // EXISTS picks the materials linked to the bound visit type, while the subselect gathers all
    // visit types of the same code, not just the bound one.
    query.prepare(QStringLiteral(
        "SELECT m.id, m.code, m.description, m.alias, m.rate, m.unit, m.isCito, "
        "(SELECT group_concat(DISTINCT t.visitType) FROM Materials_byVisitType AS t WHERE t.code = m.code) "
        "FROM Materials AS m "
        "WHERE EXISTS (SELECT 1 FROM Materials_byVisitType AS v WHERE v.code = m.code AND v.visitType = ?) "
        "ORDER BY LOWER(m.description) ASC"));
    query.addBindValue(int(visitType));
    if (!query.exec()) {
        qDebug() << "Could not list the materials of a visit type" << query.lastError().text();
        endResetModel();
        return;
    }
    while (query.next()) {
        Data::Material material;
        material.setId(query.value(0).toUInt());
        // Codes are stored and compared as text.
        material.setCode(query.value(1).toString().toUtf8());
        material.setDescription(query.value(2).toString());
        material.setAlias(query.value(3).toString());
        material.setRate(query.value(4).toByteArray());
        material.setUnit(query.value(5).toByteArray());
        material.setCito(query.value(6).toBool());
        QSet<quint8> types;
        // The link column arrives as one text, so "1,3" becomes the set {1, 3}; SkipEmptyParts
        // keeps an empty text from adding a 0.
        for (const QString &type : query.value(7).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            types.insert(quint8(type.toUInt()));
        material.setWorkTypes(types);
        m_materials.append(material);
    }
    m_unitNames = MaterialModel::unitNames();
    endResetModel();
}

Data::Material MaterialVisitModel::material(const QModelIndex &index) const
{
    // An index of another model or one past the end, kept from a longer list, gives an empty
    // record.
    if (!index.isValid() || index.model() != this || index.row() >= m_materials.size())
        return {};
    return m_materials.at(index.row());
}

QModelIndex MaterialVisitModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_materials.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex MaterialVisitModel::parent(const QModelIndex &) const
{
    return {};
}

int MaterialVisitModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_materials.size();
}

int MaterialVisitModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MaterialVisitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_materials.size())
        return {};
    const Data::Material &material = m_materials.at(index.row());
    // The name cell shows the alias when there is one, so the tooltip carries the full
    // description.
    if (role == Qt::ToolTipRole)
        return index.column() == NameColumn ? QVariant(material.description()) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case CodeColumn: return QString::fromUtf8(material.code());
    case NameColumn: return material.alias().isEmpty() ? material.description() : material.alias();
    // A unit missing from the names is shown by its code.
    case UnitColumn: return m_unitNames.value(material.unit(), QString::fromUtf8(material.unit()));
    case RateColumn: return QString::fromUtf8(material.rate());
    default: return {};
    }
}

QVariant MaterialVisitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CodeColumn: return tr("Kood");
    case NameColumn: return tr("Nimetus");
    case UnitColumn: return tr("Ühik");
    case RateColumn: return tr("Kulu");
    default: return {};
    }
}
