#include "client/src/diagnoses/rhkmodel.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/records/region.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QSet>
#include <QSqlQuery>
#include "client/src/kit/wiring.h"

namespace {

// rhkID, rhkItem, rhkDesc, favourite.
const int RhkColumns = 4;

// Every catalogue model alive on the connection: a rebuilt rhkView must reach them all.
QSet<RhkViewModel *> &liveModels()
{
    static QSet<RhkViewModel *> models;
    return models;
}

const char *const EstonianSelect =
    "SELECT a.rhkID, a.rhkItem, a.rhkEst as 'rhkDesc', 0 as 'favourite' FROM RhkList a WHERE length(a.rhkItem) > 1 "
    "ORDER BY a.rhkItem";
const char *const LatinSelect =
    "SELECT a.rhkID, a.rhkItem, a.rhkLat as 'rhkDesc', 0 as 'favourite' FROM RhkList a WHERE length(a.rhkItem) > 1 "
    "AND a.rhkLat <> '' ORDER BY a.rhkItem";

void reselectShared(const UserRhkModel *done)
{
    if (Model *model = Model::instance()) {
        if (model->userRhkModel() != done)
            model->userRhkModel()->select();
        model->rhkModel()->select();
    }
}

} // namespace

DiagnosesSession &DiagnosesSession::instance()
{
    static DiagnosesSession session;
    return session;
}

bool DiagnosesSession::estonian()
{
    const auto &rule = instance().isEstonian;
    return !rule || rule();
}

bool DiagnosesSession::specialties()
{
    const auto &rule = instance().specialtiesEnabled;
    return rule && rule();
}

// The shared catalogue models belong to the registry like the cache's own; they live in this
// area because the cache library cannot depend on it. One refill serves both: it remakes the
// table, which every live catalogue model then reads.
RhkModel *Model::rhkModel()
{
    if (!m_rhkModel) {
        m_rhkModel = new RhkModel(this);
        if (!m_userRhkModel)
            m_refills.insert(m_rhkModel, [] { RhkModel::rebuildView(); });
    }
    return m_rhkModel;
}

UserRhkModel *Model::userRhkModel()
{
    if (!m_userRhkModel) {
        m_userRhkModel = new UserRhkModel(this);
        if (!m_rhkModel)
            m_refills.insert(m_userRhkModel, [] { RhkModel::rebuildView(); });
    }
    return m_userRhkModel;
}

RhkViewModel::RhkViewModel(const QString &filter, QObject *parent) : QSqlTableModel(parent)
{
    // Every change of the rows passes one of these, before and after it.
    const auto recount = [this] {
        m_rowCount = -1;
        m_columnCount = -1;
    };
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, recount);
    connect(this, &QAbstractItemModel::modelReset, this, recount);
    connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, recount);
    connect(this, &QAbstractItemModel::rowsInserted, this, recount);
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, recount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(this, &QAbstractItemModel::layoutChanged, this, recount);
    connect(this, &QAbstractItemModel::columnsAboutToBeInserted, this, recount);
    connect(this, &QAbstractItemModel::columnsInserted, this, recount);
    connect(this, &QAbstractItemModel::columnsAboutToBeRemoved, this, recount);
    connect(this, &QAbstractItemModel::columnsRemoved, this, recount);
    liveModels().insert(this);
    RhkModel::prepareView();
    setTable(QStringLiteral("rhkView"));
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    if (!filter.isEmpty())
        setFilter(filter);
    select();
}

RhkViewModel::~RhkViewModel()
{
    liveModels().remove(this);
}

bool RhkViewModel::select()
{
    const bool selected = QSqlTableModel::select();
    fetchAll();
    return selected;
}

void RhkViewModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

int RhkViewModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (m_rowCount < 0)
        m_rowCount = QSqlTableModel::rowCount();
    return m_rowCount;
}

int RhkViewModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The table model reads its field record's size at each call.
    if (m_columnCount < 0)
        m_columnCount = QSqlTableModel::columnCount();
    return m_columnCount;
}

QModelIndex RhkViewModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QVariant RhkViewModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::UserRole)
        return QSqlTableModel::data(index.sibling(index.row(), 0), Qt::DisplayRole);
    return QSqlTableModel::data(index, role);
}

Qt::ItemFlags RhkViewModel::flags(const QModelIndex &index) const
{
    // The table model's own answer builds a field record per call, and views and completers
    // ask it for every one of thousands of rows at each keystroke. No column of rhkView is
    // read-only and no row is removed, so its answer is always this one; the rows have no children.
    if (!index.isValid() || index.model() != this || index.column() >= RhkColumns)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

RhkModel::RhkModel(QObject *parent) : RhkViewModel(QString(), parent) {}

void RhkModel::prepareView()
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS rhkView AS ")
               + QLatin1String(DiagnosesSession::estonian() ? EstonianSelect : LatinSelect));
    query.exec(QStringLiteral("UPDATE rhkView SET favourite = (SELECT favorite FROM RhkFavorites WHERE rhkView.rhkID = "
                              "RhkFavorites.rhkID)\nWHERE rhkID IN (SELECT rhkID FROM RhkFavorites)"));
}

void RhkModel::rebuildView()
{
    // A model part-way through its rows holds a statement on the table, and SQLite drops no
    // table under a running statement.
    const QSet<RhkViewModel *> models = liveModels();
    for (RhkViewModel *model : models)
        model->query().finish();
    QSqlQuery query;
    query.exec(QStringLiteral("DROP TABLE IF EXISTS temp.rhkView"));
    prepareView();
    for (RhkViewModel *model : models) {
        // The table's columns were read from the dropped table; read them again.
        const QString filter = model->filter();
        model->setTable(QStringLiteral("rhkView"));
        model->setFilter(filter);
        model->select();
    }
}

void RhkModel::setSearchFilter(const QString &code, const QString &description)
{
    m_searching = true;
    m_code = code;
    m_description = description;
    setFilter(QStringLiteral("rhkItem LIKE ? AND rhkDesc LIKE ?"));
    select();
}

bool RhkModel::select()
{
    if (!m_searching)
        return RhkViewModel::select();
    revertAll();
    QSqlQuery query(database());
    if (query.prepare(selectStatement())) {
        query.addBindValue(m_code + QLatin1Char('%'));
        query.addBindValue(QLatin1Char('%') + m_description + QLatin1Char('%'));
        query.exec();
    }
    setQuery(query);
    fetchAll();
    return query.isActive();
}

bool RhkModel::codeExists(const QString &code)
{
    if (code.size() < 3)
        return false;
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("SELECT rhkID FROM RhkList\nWHERE rhkItem=? LIMIT 1")))
        return false;
    query.addBindValue(code);
    return query.exec() && query.next();
}

QString RhkModel::codeDescription(const QString &code)
{
    if (code.size() < 3)
        return QString();
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("SELECT rhkDesc FROM rhkView WHERE rhkItem=? LIMIT 1")))
        return QString();
    query.addBindValue(code);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

QVariant RhkModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole) {
        if (QSqlTableModel::data(index.sibling(index.row(), 3), Qt::DisplayRole).toInt() != 0)
            return favoriteColor();
        return QSqlTableModel::data(index, role);
    }
    return RhkViewModel::data(index, role);
}

UserRhkModel::UserRhkModel(QObject *parent) : RhkViewModel(QStringLiteral("favourite > 0"), parent) {}

void UserRhkModel::setFavorite(int rhkId, bool favourite)
{
    const int value = favourite ? 1 : 0;
    QSqlQuery query;
    if (query.prepare(QStringLiteral("UPDATE rhkView SET favourite=? WHERE rhkID = ?"))) {
        query.addBindValue(value);
        query.addBindValue(rhkId);
        query.exec();
    }
    // A catalogue model built later in this login applies RhkFavorites again; it must find
    // the mark just set, not the one loaded at login.
    if (query.prepare(QStringLiteral("INSERT OR REPLACE INTO RhkFavorites (rhkID, favorite) VALUES (?, ?)"))) {
        query.addBindValue(rhkId);
        query.addBindValue(value);
        query.exec();
    }

    Data::Response push(Data::RhkFavoriteType, QVariant::fromValue(Data::RhkFavorite(rhkId, value)));
    if (Socket *socket = Socket::instance())
        socket->write(push.toVariant());

    select();
    reselectShared(this);
}

void UserRhkModel::addToFavorites(int Id)
{
    setFavorite(Id, true);
}

void UserRhkModel::removeFromFavorites(int Id)
{
    setFavorite(Id, false);
}

ZUVELO_WIRED_TABLE("DiagnosesSession", DiagnosesSession::instance())
