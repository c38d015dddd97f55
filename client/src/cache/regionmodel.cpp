/*
 * Serves region names and codes from two cached tables and shows them as trees in four dependent
 * combo boxes. setRegions() rewrites a table and resets its model; loadChildren() turns the rows
 * into nodes recursively, and the shared RegionTreeModel code maps Qt indexes onto those nodes by
 * raw pointer. RegionModel holds its whole tree at once, while RegionOtherModel holds one country
 * at a time, filled by loadCountry(). RegionView picks the model by the chosen country, lists the
 * children of one box in the next, and puts the choice back after a refill.
 */
#include "client/src/cache/regionmodel.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/lookupmemo.h"
#include "client/src/cache/model.h"

#include <QComboBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>

namespace {

quint8 nextLevel(quint8 level)
{
    // Level 2 is skipped: the tree goes from 1 to 3 and from 3 to 4.
    return level == 1 ? 3 : quint8(level + 1);
}

// Levels 4 and 5 are listed together.
quint8 secondLevel(quint8 level)
{
    return level == 4 ? 5 : level;
}

QString nameById(const char *sql, quint16 id)
{
    // A run of bills names the same few regions for every bill: read once while it keeps its lookups.
    const std::optional<QList<QVariantList>> rows = LookupMemo::rows(QLatin1String(sql), {int(id)});
    // A failed look-up and an unknown id both give an empty string.
    return rows && !rows->isEmpty() ? rows->first().value(0).toString() : QString();
}


} // namespace

template <typename Node>
Node *RegionTreeModel<Node>::nodeOf(const QModelIndex &index) const
{
    // The invalid index stands for the hidden root, as Qt models expect. A valid one carries its
    // node's address, so it must not be used after a reset has freed the nodes.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root;
}

template <typename Node>
QModelIndex RegionTreeModel<Node>::index(int row, int column, const QModelIndex &parent) const
{
    Node *node = nodeOf(parent);
    // Only column 0 has children, hence the test on the parent's column.
    if (!node || column < 0 || column >= columnCount(parent) || row < 0 || row >= node->children.size()
        || parent.column() > 0)
        return QModelIndex();
    return this->createIndex(row, column, node->children.at(row));
}

template <typename Node>
QModelIndex RegionTreeModel<Node>::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    Node *node = static_cast<Node *>(child.internalPointer())->parent;
    // A node directly under the root reports no parent, which keeps the root itself out of sight.
    if (!node || node == m_root || !node->parent)
        return QModelIndex();
    // The row is the parent node's own place among its siblings, found by a linear search. The
    // column is 0 because children hang there.
    return this->createIndex(node->parent->children.indexOf(node), 0, node);
}

template <typename Node>
int RegionTreeModel<Node>::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    Node *node = nodeOf(parent);
    return node ? node->children.size() : 0;
}

template <typename Node>
int RegionTreeModel<Node>::columnCount(const QModelIndex &parent) const
{
    // Six columns, matching the cases in data() and headerData(). An invalid parent has column -1
    // and passes the test.
    return m_root && parent.column() <= 0 ? 6 : 0;
}

// The template's members are defined in this source file, so the two node types used must be
// instantiated here for other sources to link.
template class RegionTreeModel<RegionNode>;
template class RegionTreeModel<RegionOtherNode>;

// ---- RegionModel ----

RegionModel::RegionModel(QObject *parent) : RegionTreeModel(parent)
{
    m_root = new RegionNode;
    loadChildren(0, 1, m_root);
}

void RegionModel::loadChildren(quint16 parentId, quint8 level, RegionNode *parent)
{
    // Every list that is loaded starts with a blank row, so a combo box can show that nothing is
    // chosen. The first real region is therefore row 1.
    parent->appendChild(Data::Region());
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT name,id,code,level,insuranceId FROM RegionList "
                                 "WHERE (level=? OR level=?) AND parent=? ORDER BY name ASC"));
    // Level 3 asks for 3 or 3, while level 4 asks for 4 or 5, so both kinds come in one list
    // sorted by name.
    query.bindValue(0, int(level));
    query.bindValue(1, int(secondLevel(level)));
    query.bindValue(2, int(parentId));
    if (!query.exec())
        return;
    // The rows are read to the end before any recursion, so no read stays open while the deeper
    // levels run their own queries.
    QList<Data::Region> rows;
    while (query.next()) {
        Data::Region region;
        region.setName(query.value(0).toString());
        region.setId(quint16(query.value(1).toUInt()));
        region.setCode(quint16(query.value(2).toUInt()));
        region.setLevel(quint8(query.value(3).toUInt()));
        region.setInsuranceId(quint8(query.value(4).toUInt()));
        region.setParent(parentId);
        rows << region;
    }
    for (const Data::Region &region : qAsConst(rows)) {
        RegionNode *node = parent->appendChild(region);
        // Regions of level 4 and 5 are leaves. The tree is thus at most three deep: level 1, level
        // 3, then 4 and 5 together.
        if (region.level() < 4)
            loadChildren(quint16(region.id()), nextLevel(region.level()), node);
    }
}

void RegionModel::setRegions(const Data::RegionList &regions)
{
    QSqlDatabase db = QSqlDatabase::database();
    // Emptying and filling share one transaction, so the old list is not lost if the work is cut
    // short before the commit.
    db.transaction();
    QSqlQuery query;
    query.exec(QStringLiteral("\nCREATE TABLE IF NOT EXISTS RegionList (\n\tid INT UNSIGNED PRIMARY KEY,\n\tcode INT NOT NULL,\n"
                              "\tname CHAR NOT NULL,\n\tparent INT NOT NULL,\n\tlevel INT NOT NULL,\n\tinsuranceId INT NOT NULL\n)\n"));
    query.exec(QStringLiteral("DELETE FROM RegionList"));
    // No columns are named, so the bound positions must follow the column order of the CREATE
    // statement above.
    query.prepare(QStringLiteral("INSERT INTO RegionList VALUES(?,?,?,?,?,?)"));
    for (const Data::Region &region : regions) {
        query.bindValue(0, int(quint16(region.id())));
        query.bindValue(1, int(region.code()));
        query.bindValue(2, region.name());
        query.bindValue(3, int(region.parent()));
        query.bindValue(4, int(region.level()));
        query.bindValue(5, int(region.insuranceId()));
        query.exec();
    }
    QSqlQuery index;
    // Fits the filter of loadChildren(), which asks by parent and level once for each inner node.
    index.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS RegionFilter ON RegionList (parent,level)"));
    db.commit();
    // Comes after the commit because it reads the table back to build the tree.
    reload();
}

void RegionModel::reload()
{
    // Must precede the delete: it emits modelAboutToBeReset, on which RegionView::rememberChoice()
    // still reads the old nodes.
    beginResetModel();
    delete m_root;
    m_root = new RegionNode;
    loadChildren(0, 1, m_root);
    endResetModel();
}

int RegionModel::code(quint16 id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT code FROM RegionList WHERE id=? LIMIT 1"));
    query.bindValue(0, int(id));
    if (query.exec() && query.next())
        return query.value(0).toInt();
    // Tells an unknown id or a failed query apart from a stored code of 0.
    return -1;
}

QString RegionModel::name(quint16 id)
{
    return nameById("SELECT name FROM RegionList WHERE id=? LIMIT 1", id);
}

QString RegionModel::regionName(quint16 id, quint16 country)
{
    // The country alone decides which table is asked; an id missing there is not sought in the
    // other one.
    return country == HomeCountry ? name(id) : RegionOtherModel::name(id);
}

QByteArray RegionModel::insuranceRegion(quint16 id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("\nSELECT appInsRegions.desc3 FROM RegionList, appInsRegions\n"
                                 "WHERE RegionList.id=? AND RegionList.insuranceId=appInsRegions.desc1 LIMIT 1\n"));
    query.bindValue(0, int(id));
    if (query.exec() && query.next())
        return query.value(0).toByteArray();
    // Also the answer when the region exists but its insuranceId has no match in appInsRegions.
    return QByteArrayLiteral("01");
}

Data::RawAddress RegionModel::toRawAddress(const Data::Address &address)
{
    Data::RawAddress raw;
    raw.setCountry(name(address.country()));
    raw.setCounty(name(address.state()));
    raw.setCity(name(address.city()));
    raw.setLine(address.address());
    raw.setPostalCode(address.zip());
    return raw;
}

QVariant RegionModel::data(const QModelIndex &index, int role) const
{
    RegionNode *node = nodeOf(index);
    if (!node)
        return QVariant();
    const Data::Region &region = node->record;
    // The id is given for any column, and RegionView finds and compares choices by it.
    if (role == Qt::UserRole)
        return uint(quint16(region.id()));
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0: return region.name();
    case 1: return uint(quint16(region.id()));
    case 2: return uint(region.code());
    // A top row reports 0, the same value that loadChildren() starts from as the parent id.
    case 3: return node->parent && node->parent != m_root ? uint(quint16(node->parent->record.id())) : 0u;
    case 4: return uint(region.level());
    case 5: return uint(region.insuranceId());
    default: return QVariant();
    }
}

QVariant RegionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("Name");
    case 1: return tr("Id");
    case 2: return tr("Code");
    case 3: return tr("Parent");
    case 4: return tr("Level");
    case 5: return tr("Insurance Id");
    default: return QVariant();
    }
}

// ---- RegionOtherModel ----

RegionOtherModel::RegionOtherModel(QObject *parent) : RegionTreeModel(parent)
{
    // The tree stays empty until loadCountry() is called.
    m_root = new RegionOtherNode;
}

QByteArray RegionOtherModel::country() const
{
    // The root's record carries the loaded country; before loadCountry(), or after setRegions(),
    // it is a default record.
    return m_root ? m_root->record.country() : QByteArray();
}

// Works as in RegionModel, but children are linked by the parent's code instead of its id, and no
// blank row is added here. The country is read from the parent node, so that node's record must
// have it set before the call.
void RegionOtherModel::loadChildren(const QByteArray &parentCode, quint8 level, RegionOtherNode *parent)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT name,id,code,country,level FROM RegionOtherList "
                                 "WHERE (level=? OR level=?) AND parent=? AND country=? ORDER BY name ASC"));
    query.bindValue(0, int(level));
    query.bindValue(1, int(secondLevel(level)));
    // A null byte array would be bound as NULL, and a comparison with NULL matches no row. The
    // value stays a byte array because SQLite never treats a blob as equal to text, and
    // setRegions() stores the parent as bytes.
    query.bindValue(2, parentCode.isNull() ? QByteArray("") : parentCode);
    query.bindValue(3, parent->record.country());
    if (!query.exec())
        return;
    QList<Data::RegionOther> rows;
    while (query.next()) {
        Data::RegionOther region;
        region.setName(query.value(0).toString());
        region.setId(quint16(query.value(1).toUInt()));
        region.setCode(query.value(2).toByteArray());
        region.setCountry(query.value(3).toByteArray());
        region.setLevel(quint8(query.value(4).toUInt()));
        region.setParent(parentCode);
        rows << region;
    }
    for (const Data::RegionOther &region : qAsConst(rows)) {
        RegionOtherNode *node = parent->appendChild(region);
        if (region.level() < 4)
            loadChildren(region.code(), nextLevel(region.level()), node);
    }
}

void RegionOtherModel::setRegions(const Data::RegionOtherList &regions)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery query;
    query.exec(QStringLiteral("\nCREATE TABLE IF NOT EXISTS RegionOtherList (\n\tid INT UNSIGNED PRIMARY KEY,\n"
                              "\tcountry CHAR NOT NULL,\n\tcode CHAR NOT NULL,\n\tname CHAR NOT NULL,\n"
                              "\tparent CHAR NOT NULL,\n\tlevel INT NOT NULL\n)\n"));
    query.exec(QStringLiteral("DELETE FROM RegionOtherList"));
    query.prepare(QStringLiteral("INSERT INTO RegionOtherList VALUES(?,?,?,?,?,?)"));
    for (const Data::RegionOther &region : regions) {
        query.bindValue(0, int(quint16(region.id())));
        query.bindValue(1, region.country());
        query.bindValue(2, region.code());
        query.bindValue(3, region.name());
        // Empty bytes, not NULL: the top level has an empty parent code.
        query.bindValue(4, region.parent().isNull() ? QByteArray("") : region.parent());
        query.bindValue(5, int(region.level()));
        query.exec();
    }
    QSqlQuery index;
    index.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS RegionOtherFilter ON RegionOtherList (country,parent,level)"));
    db.commit();
    // Unlike RegionModel, the tree is left empty rather than rebuilt; a country has to be loaded
    // again to see the new rows.
    beginResetModel();
    delete m_root;
    m_root = new RegionOtherNode;
    endResetModel();
}

void RegionOtherModel::loadCountry(const QByteArray &code2)
{
    beginResetModel();
    delete m_root;
    Data::RegionOther root;
    // Set before loadChildren(), whose query takes the country from this record.
    root.setCountry(code2);
    m_root = new RegionOtherNode(root);
    // Only the top list gets a blank row. Below it, row 0 is already a real region.
    m_root->appendChild(Data::RegionOther());
    loadChildren(QByteArray(""), 1, m_root);
    endResetModel();
}

QString RegionOtherModel::name(quint16 id)
{
    return nameById("SELECT name FROM RegionOtherList WHERE id=? LIMIT 1", id);
}

QVariant RegionOtherModel::data(const QModelIndex &index, int role) const
{
    RegionOtherNode *node = nodeOf(index);
    // The root is the one node without a parent, so an invalid index gets no data.
    if (!node || !node->parent)
        return QVariant();
    const Data::RegionOther &region = node->record;
    if (role == Qt::UserRole)
        return uint(quint16(region.id()));
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0: return region.name();
    case 1: return uint(quint16(region.id()));
    case 2: return region.code();
    case 3: return node->parent != m_root ? uint(quint16(node->parent->record.id())) : 0u;
    case 4: return uint(region.level());
    case 5: return region.country();
    default: return QVariant();
    }
}

QVariant RegionOtherModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("Name");
    case 1: return tr("Id");
    case 2: return tr("Code");
    case 3: return tr("Parent");
    case 4: return tr("Level");
    case 5: return tr("Country");
    default: return QVariant();
    }
}

// ---- RegionView ----

RegionView::RegionView(QComboBox *country, QComboBox *state, QComboBox *city, QComboBox *village,
                       RegionModel *regions, RegionOtherModel *otherRegions, QObject *parent)
    : QObject(parent), m_country(country), m_state(state), m_city(city), m_village(village), m_regions(regions),
      m_otherRegions(otherRegions)
{
    // This signal stays silent when the text does not change, which is why restoreChoice() may
    // call the slot itself.
    if (m_country)
        connect(m_country, &QComboBox::currentTextChanged, this, &RegionView::countryChanged);
    if (m_state)
        connect(m_state, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &RegionView::stateChanged);
    if (m_city)
        connect(m_city, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &RegionView::cityChanged);
    // An empty model the lower boxes show while nothing is chosen above; it outlives their model changes.
    QComboBox *spareFrom = m_city ? m_city.data() : m_state.data();
    if (spareFrom) {
        m_empty = spareFrom->model();
        // A combo box deletes a model it is the parent of once another is set. Taking over
        // ownership keeps this one alive for showChildren().
        m_empty->setParent(this);
    } else {
        m_empty = new QStandardItemModel(this);
    }
    QList<QAbstractItemModel *> refilled{m_regions};
    // These two models are refilled while the boxes are in use. m_otherRegions is not watched,
    // since countryChanged() resets it in the normal course of a choice.
    if (Model *shared = Model::instance())
        refilled << shared->countryModel();
    for (QAbstractItemModel *model : refilled) {
        if (!model)
            continue;
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &RegionView::rememberChoice);
        // After every box has reacted to the reset itself.
        connect(model, &QAbstractItemModel::modelReset, this, &RegionView::restoreChoice, Qt::QueuedConnection);
    }
}

void RegionView::rememberChoice()
{
    // The first reset wins. If regions and countries are both refilled before the queued restore
    // runs, the second reset would only see boxes the first has already disturbed.
    if (m_restoring || !m_kept.isEmpty() || !m_country)
        return;
    // A missing box or one without a choice is kept as an invalid value, so the list always has
    // four entries, one for each level.
    for (QComboBox *box : {m_country.data(), m_state.data(), m_city.data(), m_village.data()})
        m_kept << (box && box->currentIndex() >= 0 ? box->currentData(Qt::UserRole) : QVariant());
}

void RegionView::restoreChoice()
{
    if (m_kept.isEmpty())
        return;
    // Taken and cleared first, so a second queued call finds nothing to do and a later reset can
    // save a new choice.
    const QVariantList kept = m_kept;
    m_kept.clear();
    m_restoring = true;
    // Top down: each choice lists the children the next box is chosen from.
    const QList<QComboBox *> boxes{m_country.data(), m_state.data(), m_city.data(), m_village.data()};
    for (int level = 0; level < boxes.size(); ++level) {
        QComboBox *box = boxes.at(level);
        // Without a choice at this level the lower ones have no list to be found in.
        if (!box || !kept.at(level).isValid())
            break;
        const int row = box->findData(kept.at(level), Qt::UserRole, Qt::MatchExactly);
        // The entry is gone from the new list. If the city was removed, country and state are
        // restored and the city box stays as stateChanged() left it.
        if (row < 0)
            break;
        // Setting a row that is already current emits nothing, so the slot is called by hand to
        // list the children again. The last box has nothing below it and needs no such call.
        if (box->currentIndex() == row && level == 0)
            countryChanged(box->currentText());
        else if (box->currentIndex() == row && level == 1)
            stateChanged(row);
        else if (box->currentIndex() == row && level == 2)
            cityChanged(row);
        else
            box->setCurrentIndex(row);
    }
    m_restoring = false;
}

bool RegionView::isHomeCountry() const
{
    return m_country && quint16(m_country->currentData(Qt::UserRole).toUInt()) == RegionModel::HomeCountry;
}

void RegionView::countryChanged(const QString &)
{
    if (!m_state || !m_country)
        return;
    const quint16 id = quint16(m_country->currentData(Qt::UserRole).toUInt());
    if (id == RegionModel::HomeCountry) {
        // The home country's tree is already complete, so only the model is switched.
        m_state->setModel(m_regions);
    } else {
        Data::Country country;
        if (Model *shared = Model::instance())
            country = shared->countryModel()->country(id);
        m_otherRegions->loadCountry(country.m_code2);
        m_state->setModel(m_otherRegions);
    }
    // The model has changed, so the list has to start at its top level.
    m_state->setRootModelIndex(QModelIndex());
    // Row 0 is the blank entry in both models. An index change here reaches stateChanged(), which
    // refills the boxes below.
    m_state->setCurrentIndex(0);
}

void RegionView::showChildren(QComboBox *from, int index, QComboBox *to)
{
    if (!to || !from)
        return;
    // Row numbers count from the box's own root index, not from the top of the model. An index of
    // -1, for an empty box, gives an invalid result.
    const QModelIndex chosen = from->model()->index(index, 0, from->rootModelIndex());
    if (chosen.isValid()) {
        to->setModel(isHomeCountry() ? static_cast<QAbstractItemModel *>(m_regions) : m_otherRegions);
        // The index belongs to the model, so it can only be set after setModel(). The blank row is
        // valid too but has no children, so the lower box then comes up empty.
        to->setRootModelIndex(chosen);
    } else {
        to->setModel(m_empty);
        to->setRootModelIndex(QModelIndex());
    }
    // Selects the first row if there is one. When this is the city box, the change passes on to
    // cityChanged() and so to the village box.
    to->setCurrentIndex(0);
}

void RegionView::stateChanged(int index)
{
    showChildren(m_state, index, m_city);
}

void RegionView::cityChanged(int index)
{
    // The chain ends here, as the constructor connects no slot to the village box.
    showChildren(m_city, index, m_village);
}
