#pragma once

// One doctor's weekly work schedule as a grid: seven weekday columns by the rows of the
// calendar's day grid. The owner picks a kind with its tool buttons and the view paints it into
// the cells clicked or dragged over; the owner walks m_items to save and reloads to drop changes.
// The calendar takes a date's entries and the kinds' colours from the model's statics.

#include "client/src/schedules/schedulegrid.h"

class WorkScheduleModel : public ScheduleGridModel
{
public:
    explicit WorkScheduleModel(QObject *parent = nullptr);
    ~WorkScheduleModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Stores an entry in the cell (edit role only) and tells the views.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The weekly rows of a user (dated rows and "EMP" rows stay out).
    void load(int userId);
    quint16 userId() const { return m_userId; }

    // The entries that apply to those users on a date in the session's clinic: dated ones first;
    // a weekly entry overridden by a dated empty row of its time comes back dated, as "EMP".
    static Data::WorkScheduleItemList itemsForDate(const QStringList &userIds, const QDate &date);
    // Kinds 3, 5 and 6 from the user's colour settings, the others fixed.
    static QColor typeColor(int type);
    static QColor defaultTypeColor(int type);

    quint16 m_userId = 0;
    // The painted and loaded cells; the owners read it to save the week.
    QHash<QModelIndex, Data::WorkScheduleItem> m_items;

protected:
    QVariant dayHeader(int section) const override;
};

class WorkScheduleView : public ScheduleGridView
{
    Q_OBJECT

public:
    explicit WorkScheduleView(QWidget *parent = nullptr);
    ~WorkScheduleView() override;

    WorkScheduleModel *scheduleModel() const { return m_model; }
    // The kind a click paints; drops the selection without painting it and sets the cursor.
    void setType(int type);
    int type() const { return m_type; }

    // The clinic painted entries name; the owner sets it from its clinic choice.
    quint16 m_clinicId = 0;

public slots:
    void selChange(const QModelIndex &current);
    void viewClicked(const QModelIndex &index);

protected:
    void paintCell(const QModelIndex &index) override { viewClicked(index); }

private:
    WorkScheduleModel *m_model;
    int m_type = 0;
};
