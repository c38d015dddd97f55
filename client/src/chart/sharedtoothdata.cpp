/*
 * Loads the catalogue of tooth actions from the default database connection into memory and
 * answers lookups from those lists. A single instance, created on first use, also keeps the
 * selection of each menu and the menu and side under the pointer. The selection and hover
 * functions are static, reach that instance through instance() and do nothing once it is gone.
 * Changes to the hovered state end in updateLabel and in the pen cursor being set or removed.
 * Further helpers create, reset and fill the tooth records of a chart.
 */
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/kit/kitresources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QPixmap>
#include <QSqlError>
#include <QSqlQuery>

void initChartResources()
{
    // The lambda runs on the first call alone, so callers may ask for the resources as often as
    // they like.
    static const bool done = [] {
        Q_INIT_RESOURCE(chart);
        initKitResources();
        return true;
    }();
    Q_UNUSED(done)
}

QColor toothActionColor(const Data::ToothActions &action)
{
    const QByteArray bytes = action.color();
    // The bytes may be padded with zeros: "#ff0000" followed by two zero bytes is cut at index 7,
    // as the padding would keep QColor from reading the name.
    const int end = bytes.indexOf('\0');
    return QColor(QString::fromLatin1(end < 0 ? bytes : bytes.left(end)));
}

namespace {

SharedToothData *s_instance = nullptr;

// A row of toothActions in its column order; the chart items' list keeps only the first five.
Data::ToothActions actionFromRow(const QSqlQuery &query, bool full)
{
    // Columns are read by index from SELECT * queries, so the column order of the table matters
    // here. The quint8 casts keep the low eight bits: an id of 256 would become 0.
    Data::ToothActions action;
    action.setActionGroup(quint8(query.value(0).toUInt()));
    action.setActionId(quint8(query.value(1).toUInt()));
    action.setName(query.value(2).toString());
    action.setDesc(query.value(3).toString());
    action.setColor(query.value(4).toByteArray());
    if (!full)
        return action;
    action.setImage(query.value(5).toByteArray());
    action.setRhk(qint16(query.value(6).toInt()));
    action.setHidden(query.value(7).toInt() != 0);
    action.setOrder(quint8(query.value(8).toUInt()));
    action.setMenuId(quint8(query.value(9).toUInt()));
    return action;
}
// Tells "not created yet" from "already destroyed"; without it a late call to instance() would
// build a second object.
bool s_destroyed = false;

} // namespace

SharedToothData::SharedToothData(QObject *parent) : QObject(parent)
{
    // A query that fails leaves its list empty and is not repeated, so the connection must be open
    // before the first call to instance().
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT * from toothActions WHERE actionGroupID IN(20,21,22,23,24,25,26,27,32,71,76)"))) {
        while (query.next())
            m_chartItemActions << actionFromRow(query, false);
    }
    // The inner join drops actions whose group has no row in toothActionGroups, and the sort order
    // becomes the order of the menu entries.
    if (query.exec(QStringLiteral("SELECT a.* from toothActions a JOIN toothActionGroups g ON ( a.actionGroupID = g.code ) "
                                  "ORDER by g.desc3 ASC, a.`order` ASC"))) {
        while (query.next())
            m_actions << actionFromRow(query, true);
    }
    if (query.exec(QStringLiteral("SELECT * from toothActionGroups"))) {
        while (query.next())
            m_groupNames.insert(quint8(query.value(0).toUInt()), query.value(1).toString());
    }
}

SharedToothData::~SharedToothData()
{
    // An object built directly through the public constructor may go without shutting down the
    // shared one.
    if (s_instance == this) {
        s_instance = nullptr;
        s_destroyed = true;
    }
}

SharedToothData *SharedToothData::instance()
{
    if (!s_instance && !s_destroyed && QCoreApplication::instance()) {
        s_instance = new SharedToothData;
        // Gone with the application, before the database connection is closed for good.
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { delete s_instance; });
    }
    return s_instance;
}

Data::ToothActions SharedToothData::action(quint8 actionGroup, quint8 actionId) const
{
    return findAction(m_actions, actionGroup, actionId);
}

Data::ToothActions SharedToothData::toothAction(const Data::Tooth *tooth, quint8 actionGroup, quint8 sideId) const
{
    return findToothAction(m_actions, tooth, actionGroup, sideId);
}

// The first match wins. When there is none the caller gets a default-constructed action, not an
// error.
Data::ToothActions SharedToothData::findAction(const QList<Data::ToothActions> &list, quint8 actionGroup, quint8 actionId)
{
    for (const Data::ToothActions &action : list)
        if (action.actionGroup() == actionGroup && action.actionId() == actionId)
            return action;
    return Data::ToothActions();
}

Data::ToothActions SharedToothData::findToothAction(const QList<Data::ToothActions> &list, const Data::Tooth *tooth,
                                                    quint8 actionGroup, quint8 sideId)
{
    if (!tooth)
        return Data::ToothActions();
    return findAction(list, actionGroup, tooth->sideAction(actionGroup, sideId));
}

// A repeated id replaces the earlier entry, so the last one wins here, while findAction returns
// the first.
QHash<quint8, Data::ToothActions> SharedToothData::actionsOfGroup(const QList<Data::ToothActions> &list, quint8 actionGroup)
{
    QHash<quint8, Data::ToothActions> result;
    for (const Data::ToothActions &action : list)
        if (action.actionGroup() == actionGroup)
            result.insert(action.actionId(), action);
    return result;
}

void SharedToothData::setActiveSelection(quint8 menuId, const QList<Data::ToothActions> &selection)
{
    SharedToothData *shared = instance();
    if (!shared)
        return;
    shared->m_activeSelections.insert(menuId, selection);
    // Picked from the menu over the tooth the pointer still rests on: the next click there
    // applies the new choice, and the line says so before the pointer moves.
    if (shared->m_hoverMenu == menuId)
        showHoverInfo(menuId, shared->m_hoverSide);
}

QList<Data::ToothActions> SharedToothData::activeSelection(quint8 menuId)
{
    SharedToothData *shared = instance();
    return shared ? shared->m_activeSelections.value(menuId) : QList<Data::ToothActions>();
}

void SharedToothData::clearActiveSelections()
{
    SharedToothData *shared = instance();
    if (!shared)
        return;
    shared->m_activeSelections.clear();
    // The check comes before the cast, since -1 would turn into menu 255.
    if (shared->m_hoverMenu >= 0)
        showHoverInfo(quint8(shared->m_hoverMenu), shared->m_hoverSide);
}

QString SharedToothData::activeChoiceText(const QList<Data::ToothActions> &selection)
{
    QStringList names;
    for (const Data::ToothActions &action : selection)
        if (!action.desc().isEmpty())
            names << action.desc();
    return names.isEmpty() ? QString() : tr("aktiivne valik: ") + names.join(QStringLiteral(" + "));
}

void SharedToothData::showHoverInfo(quint8 menuId, quint8 sideId)
{
    SharedToothData *shared = instance();
    if (!shared)
        return;
    // Remembered before the early return below, so that a selection made later can rebuild the
    // line for this spot.
    shared->m_hoverMenu = menuId;
    shared->m_hoverSide = sideId;
    QStringList parts;
    if (sideId != 0)
        parts << tr("pind: ") + Data::toothSideText(sideId);
    const QList<Data::ToothActions> selection = shared->m_activeSelections.value(menuId);
    if (selection.isEmpty()) {
        shared->removePenCursor();
        emit shared->updateLabel(parts.join(QStringLiteral(", ")));
        return;
    }
    // Set once; another window's cursor (a busy cursor) is never replaced.
    if (!QApplication::overrideCursor()) {
        initChartResources();
        QApplication::setOverrideCursor(QCursor(QPixmap(QStringLiteral(":/images/images/pen_red_32x32.png")), 1, 1));
        shared->m_penCursorSet = true;
    }
    const QString choice = activeChoiceText(selection);
    if (!choice.isEmpty())
        parts << choice;
    emit shared->updateLabel(parts.join(QStringLiteral(", ")));
}

void SharedToothData::clearHoverInfo()
{
    SharedToothData *shared = instance();
    if (!shared)
        return;
    // With no menu hovered, a later change of selection no longer brings the line back; the
    // selections themselves stay.
    shared->m_hoverMenu = -1;
    shared->removePenCursor();
    emit shared->updateLabel(QString());
}

// Only the pen cursor set here is removed, never a cursor pushed by someone else.
void SharedToothData::removePenCursor()
{
    if (m_penCursorSet) {
        m_penCursorSet = false;
        QApplication::restoreOverrideCursor();
    }
}

// Rows are laid over what the tooth already holds: sides without a row keep their value, so a
// clean load needs a reset first. A failed query is logged and leaves the tooth unchanged.
void SharedToothData::toothActionsByToothDateTime(Data::Tooth *tooth, const Data::Appoint &appoint, quint8 typeId)
{
    if (!tooth)
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("\nSELECT\n\td.actionGroupID,\n\td.sideID,\n\td.actionID\nFROM\n\ttoothImageData d\n"
                                 "WHERE\n\td.patientId=? AND\n\td.appID=? AND\n\td.objectID=? AND\n\td.typeID=?\n"));
    query.addBindValue(appoint.appPat().id());
    query.addBindValue(appoint.id());
    query.addBindValue(int(tooth->objectId()));
    query.addBindValue(int(typeId));
    if (!query.exec()) {
        qDebug() << __FILE__ << __LINE__ << Q_FUNC_INFO << query.lastError().text();
        return;
    }
    while (query.next())
        tooth->setSideAction(quint8(query.value(0).toUInt()), quint8(query.value(1).toUInt()),
                             quint8(query.value(2).toUInt()));
}

ToothDataList SharedToothData::createToothMap()
{
    // Makes 33 records, keys 0 to 32. The map holds bare pointers and deletes nothing, so freeing
    // them is up to the caller.
    ToothDataList teeth;
    for (int position = 0; position <= 32; ++position) {
        auto *tooth = new Data::Tooth;
        tooth->setObjectId(quint8(position));
        teeth.insert(quint8(position), tooth);
    }
    return teeth;
}

void SharedToothData::resetToothMap(const ToothDataList &teeth, quint8 age)
{
    for (Data::Tooth *tooth : teeth) {
        if (!tooth)
            continue;
        // The records are emptied in place and not replaced, so pointers to them held elsewhere
        // stay valid.
        tooth->renumberForAge(age);
        tooth->setSideActions({});
        tooth->setAdditional({});
    }
}
