#pragma once

// The catalogue of tooth-chart actions, read once from the local cache, with the group names,
// the active selection of each chart menu and the charts' hover line.

#include "data/records/tooth.h"
#include "data/records/toothactions.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QObject>

// A chart's teeth: chart position 0 (the whole mouth) to 32 -> the record; not owned.
typedef QMap<quint8, Data::Tooth *> ToothDataList;

// The colour of an action: its colour bytes as Latin-1 text up to the first zero byte.
QColor toothActionColor(const Data::ToothActions &action);

void initChartResources();

class SharedToothData : public QObject
{
    Q_OBJECT

public:
    // Reads the catalogue from the default database connection; instance() keeps the one the
    // charts share.
    explicit SharedToothData(QObject *parent = nullptr);
    ~SharedToothData() override;

    // Null once the program's instance has been destroyed.
    static SharedToothData *instance();

    QList<Data::ToothActions> chartItemActions() const { return m_chartItemActions; }
    QList<Data::ToothActions> actions() const { return m_actions; }
    Data::ToothActions action(quint8 actionGroup, quint8 actionId) const;
    Data::ToothActions toothAction(const Data::Tooth *tooth, quint8 actionGroup, quint8 sideId) const;
    QString groupName(quint8 actionGroup) const { return m_groupNames.value(actionGroup); }

    static Data::ToothActions findAction(const QList<Data::ToothActions> &list, quint8 actionGroup, quint8 actionId);
    static Data::ToothActions findToothAction(const QList<Data::ToothActions> &list, const Data::Tooth *tooth,
                                              quint8 actionGroup, quint8 sideId);
    static QHash<quint8, Data::ToothActions> actionsOfGroup(const QList<Data::ToothActions> &list, quint8 actionGroup);

    static void setActiveSelection(quint8 menuId, const QList<Data::ToothActions> &selection);
    static QList<Data::ToothActions> activeSelection(quint8 menuId);
    static void clearActiveSelections();
    // The hover line names every action of the menu's active selection, in the order the next
    // plain click applies them, and follows each change of the selection while the pointer rests.
    static void showHoverInfo(quint8 menuId, quint8 sideId);
    static void clearHoverInfo();
    // "aktiivne valik: " with the descriptions of the selection joined by " + "; empty for none.
    static QString activeChoiceText(const QList<Data::ToothActions> &selection);

    static void toothActionsByToothDateTime(Data::Tooth *tooth, const Data::Appoint &appoint, quint8 typeId);
    static ToothDataList createToothMap();
    static void resetToothMap(const ToothDataList &teeth, quint8 age);

signals:
    void updateLabel(const QString &msg);

private:
    void removePenCursor();

    QList<Data::ToothActions> m_chartItemActions;
    QList<Data::ToothActions> m_actions;
    QMap<quint8, QString> m_groupNames;
    QHash<quint8, QList<Data::ToothActions>> m_activeSelections;
    // The pen cursor this object pushed on the override stack and has not removed yet.
    bool m_penCursorSet = false;
    // The menu and side the pointer rests on (-1: none), so that the line follows the selection.
    int m_hoverMenu = -1;
    quint8 m_hoverSide = 0;
};
