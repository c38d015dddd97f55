#pragma once

// The waiting list beside the calendar: visits in status 0 or 10 that wait for a time or a
// doctor, of the calendar's doctors and days, filtered and sorted as the user chose. It follows
// every list the relay announces; context and option changes within one 100 ms tick cause one
// reload. Entries are dragged into the grid, and grid visits dropped here wait again.

#include "data/records/appoint.h"

#include <QAbstractListModel>
#include <QDate>
#include <QSet>
#include <QTimer>
#include <QVector>

class AppointManager;

class WaitingListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Filter bits: with a doctor, without one, with a date, without one.
    enum Filter { WithDoctor = 1, WithoutDoctor = 4, WithDate = 8, WithoutDate = 16, AllFilters = 29 };

    // Visits come from the relay given, else from the program's.
    explicit WaitingListModel(QObject *parent = nullptr, AppointManager *relay = nullptr);

    void setDateRange(const QDate &from, const QDate &to);
    void setDoctors(const QSet<int> &doctors);
    void setDefaultDoctor(int doctorId) { m_defaultDoctor = doctorId; }
    void setUseDefaultDoctor(bool use) { m_useDefaultDoctor = use; }
    QSet<int> doctors() const { return m_doctors; }
    int defaultDoctor() const { return m_defaultDoctor; }
    bool useDefaultDoctor() const { return m_useDefaultDoctor; }
    QDate dateFrom() const { return m_dateFrom; }
    QDate dateTo() const { return m_dateTo; }

    int filters() const { return m_filters; }
    int sorting() const { return m_sorting; }
    quint8 sortTag() const { return m_sortTag; }
    // Each stores (level 2) and reloads only on a change.
    void setFilters(int filters);
    void setSorting(int mode, quint8 tag);

    // Whether a visit belongs in the list by the filters and the calendar's context.
    bool belongs(const Data::Appoint &appoint) const;
    QString sortKey(const Data::Appoint &appoint) const;
    // The request 2 parameters of a reload.
    QVariantMap reloadParameters() const;
    bool isEnabled() const { return m_enabled; }
    Data::AppointList appoints() const { return m_appoints; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex &index) const override;
    bool setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void tryReload();
    void appointListChanged(const Data::AppointList &list);

private:
    QString toolTip(const Data::Appoint &appoint) const;
    // One announced visit: inserted, moved, changed in place or removed, so that the view
    // repaints only its rows.
    void takeOne(const Data::Appoint &appoint);

    AppointManager *m_relay;
    Data::AppointList m_appoints;
    QVector<QString> m_keys; // the sort key of each row
    QDate m_dateFrom;
    QDate m_dateTo;
    QSet<int> m_doctors;
    int m_defaultDoctor = 0;
    bool m_useDefaultDoctor = false;
    bool m_dirty = true;
    bool m_enabled = false;
    QTimer m_timer;
    int m_filters = 0;
    int m_sorting = 0;
    quint8 m_sortTag = 0;
    // The entry of the last drag: the view clears the dragged row after a move, by then perhaps
    // another entry's row (the drop's own announcement may have taken the entry out already).
    mutable quint32 m_draggedId = 0;
};
