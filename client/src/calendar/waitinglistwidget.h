#pragma once

// The waiting-list panel beside the calendar (form "WaitingList"): the entries of its model as
// visit cards, opened with a click, acted on through the visit menu, dragged into the grid; a
// grid visit dropped here waits again. "Lisa visiit" adds an entry for a patient; the options
// button chooses the sorting and the filters.

#include <QDate>
#include <QMenu>
#include <QWidget>

namespace Ui {
class WaitingList;
}

class AppointManager;
class CalendarDelegate;
class ReleaseSpot;
class QTreeView;
class WaitingListModel;

class WaitingListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit WaitingListWidget(QWidget *parent = nullptr, AppointManager *relay = nullptr);
    ~WaitingListWidget() override;

    WaitingListModel *model() const { return m_model; }
    // The main window's context: the doctor a new entry proposes, the calendar's doctors (the
    // list always shows only theirs), and whether the proposed doctor is used.
    void setDoctorId(int doctorId);
    void setDoctorIds(const QList<int> &doctorIds);
    void setFilterByDoctors(bool useDefaultDoctor);
    void setDateRange(const QDate &from, const QDate &to);
    QTreeView *list() const;
    void setConcealPatients(bool conceal);

public slots:
    void on_addAppoint_clicked();
    void on_options_clicked();
    void on_list_customContextMenuRequested(const QPoint &pos);
    void on_list_clicked(const QModelIndex &index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::WaitingList *ui;
    WaitingListModel *m_model;
    CalendarDelegate *m_delegate;
    ReleaseSpot *m_releaseSpot = nullptr;
};

// The options button's menu: "Järjesta esimesena" with the tags that have a letter or an icon,
// and the four filters. It keeps no state between uses: the panel gives it the model's values.
class WaitingListOptionsMenu : public QMenu
{
    Q_OBJECT

public:
    // Kinds in the upper bits of an action's data; the value in the lower 16 bits.
    enum Kind { FilterKind = 0x10000, SortModeKind = 0x20000, TagKind = 0x40000 };

    explicit WaitingListOptionsMenu(QWidget *parent = nullptr);

    void setFilters(int filters) { m_filters = filters; }
    int filters() const { return m_filters; }
    void setSortMode(int mode) { m_sortMode = mode; }
    int sortMode() const { return m_sortMode; }
    void setSortTag(quint8 tag) { m_sortTag = tag; }
    quint8 sortTag() const { return m_sortTag; }

    // Builds the menu, runs it at the point (upwards) and applies the chosen action.
    QAction *chooseOptions(const QPoint &pos);
    // Builds the entries without running (chooseOptions does it first).
    void build();
    // Applies a chosen action to the members.
    void apply(QAction *action);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addCaption(const QString &text);

    QPoint m_popupPos;
    int m_filters = 0;
    int m_sortMode = 0;
    quint8 m_sortTag = 0;
};
