#pragma once

// The pop-up menu of chart actions for one tooth or surface, and the engine that applies a chosen
// action with the rules that tie the action groups of a tooth, its neighbours and its row.

#include "client/src/chart/chartbase.h"
#include "client/src/chart/sharedtoothdata.h"

#include <QHash>
#include <QIcon>
#include <QMenu>

class QActionGroup;

// The picture of an action: a swatch of its colour, or its own menu icon.
QIcon toothActionIcon(const Data::ToothActions &action);

class ToothContextMenu : public QMenu
{
    Q_OBJECT

public:
    ToothContextMenu(int menuId, const ToothDataList &teeth, Data::Tooth *tooth, quint8 side, bool visit,
                     QWidget *parent = nullptr);
    ~ToothContextMenu() override;

    void showAtCursor();
    void applyActions(const QList<Data::ToothActions> &actions, Data::Tooth *tooth, bool nested);
    void applyAction(const Data::ToothActions &action, Data::Tooth *tooth, bool nested);
    void clearTooth(Data::Tooth *tooth, quint8 keepGroup);
    void setSideActionIfChanged(Data::Tooth *tooth, quint8 group, quint8 side, quint8 action);

    void build();
    void updateStates();
    void showGroup(quint8 group, const QList<quint8> &ids = {});

    QAction *titleAction() const { return m_title; }

signals:
    // The changes of one action with all it drags along (neighbours, a whole row), once.
    void changesRecorded(const ToothChanges &changes);
    void redraw();
    void triggerDiagnoses(int rhkId);

public slots:
    void menuItemClicked(QAction *a);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void clearSide(Data::Tooth *tooth, quint8 group, quint8 side);
    void record(Data::Tooth *tooth, quint8 group, quint8 side, quint8 action);
    void beginAction() { ++m_actionDepth; }
    void endAction();
    void applyCatalogueAction(quint8 group, quint8 id, Data::Tooth *tooth);
    void applyRules(const Data::ToothActions &action, Data::Tooth *tooth, bool nested);
    void clearToothSides(Data::Tooth *tooth, quint8 keepGroup);
    Data::Tooth *neighbour(const Data::Tooth *tooth, int step) const;

    bool m_suppressNext = false;
    int m_actionDepth = 0;
    ToothChanges m_pending;
    bool m_isSubmenu;
    bool m_visit;
    quint8 m_side;
    int m_menuId;
    Data::Tooth *m_tooth;
    QHash<quint8, QActionGroup *> m_groups;
    ToothDataList m_teeth;
    QList<Data::ToothActions> m_picked;
    QAction *m_title = nullptr;
    QAction *m_sixthSurface = nullptr;
    QAction *m_seventhSurface = nullptr;
    QAction *m_attrition = nullptr;
    QAction *m_abrasion = nullptr;
    QAction *m_erosion = nullptr;
    QSet<quint8> m_repeatable;
};
