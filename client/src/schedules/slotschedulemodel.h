#pragma once

// The manager's drawing surface of a doctor's time-slot pattern in one clinic: fourteen day
// columns (Monday to Sunday of a first and a second week) by the rows of the calendar's day
// grid. The model loads the pattern of a date from the local timeslots table and keeps the slot
// painted in each cell; the view paints the chosen type into clicked or selected cells, folds
// rows by a zoom factor and hands the painted cells over as slots one calendar row long.

#include "client/src/schedules/schedulegrid.h"

#include <QDate>
#include <QSet>

#include <functional>

class SlotScheduleModel : public ScheduleGridModel
{
    Q_OBJECT

public:
    explicit SlotScheduleModel(QObject *parent = nullptr);
    ~SlotScheduleModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Stores a slot in the cell (edit role only) and tells the views.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

    void setUserId(quint16 id) { m_userId = id; }
    void setClinicId(quint16 id) { m_clinicId = id; }
    // Stores the pattern date and loads.
    void setDate(const QDate &date);
    QDate date() const { return m_date; }
    quint16 userId() const { return m_userId; }
    quint16 clinicId() const { return m_clinicId; }

    // A copy of a cell's slot with its row's times, the model's clinic and the pattern date.
    Data::WorkScheduleTimeSlot getSlotWithInfo(const QModelIndex &index) const;

    QStringList m_dayNames;
    QHash<QModelIndex, Data::WorkScheduleTimeSlot> m_slots;
    // Conflict texts by cell; the manager window fills and clears them.
    QHash<QModelIndex, QString> m_conflicts;
    QDate m_date;
    quint16 m_userId = 0;
    quint16 m_clinicId = 0;
    bool m_twoWeeks = false;

public slots:
    // Reloads the pattern (an empty grid without doctor, clinic or date).
    void setFields();

protected:
    QVariant dayHeader(int section) const override;
};

class SlotScheduleView : public ScheduleGridView
{
    Q_OBJECT

public:
    // Asks for a text (office description, room); tests answer it instead of the message box.
    using TextQuestion = std::function<QString(QWidget *parent, const QString &title)>;
    static void setTextQuestion(const TextQuestion &question);

    explicit SlotScheduleView(QWidget *parent = nullptr);
    ~SlotScheduleView() override;

    SlotScheduleModel *slotModel() const { return m_model; }
    // The type clicks paint (0 paints nothing); asks for the office's description and the working
    // types' room, and sets the cursor.
    void setSlotType(int type);
    int slotType() const { return m_slotType; }
    void setClinicId(quint16 id) { m_clinicId = id; }
    int collapseFactor() const { return m_collapse; }
    // The painted cells since the last reload, each one calendar row long.
    Data::WorkScheduleTimeSlotList changedSlots() const;

public slots:
    void selChange(const QModelIndex &current);
    void viewClicked(const QModelIndex &index);
    void setCollapseFactor(int factor);
    void modelResetOccured();
    void expandCollapse(int row);

protected:
    void paintCell(const QModelIndex &index) override { viewClicked(index); }

private:
    void applyCollapse();
    QString askText(const QString &title);

    SlotScheduleModel *m_model;
    QSet<QPair<int, int>> m_changed;
    int m_slotType = 0;
    QString m_desc;
    QString m_room;
    quint16 m_clinicId = 0;
    int m_collapse = 1;
};
