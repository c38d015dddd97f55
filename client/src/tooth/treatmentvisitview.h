#pragma once

// The planned visits of a graphic plan as cards: a menu adds, describes, re-tooths, splits and
// deletes them, and a click on a card's price opens the work-code picker for that visit. Every
// change goes out as the whole list (`visitsUpdate`), which the price tree shows.

#include "data/records/billparts.h"
#include "data/records/toothvisit.h"
#include "data/records/treatmentplan.h"

#include <QHash>
#include <QListView>

#include <functional>

class QDialog;
class QMenu;
class TreatmentViewModel;

class TreatmentVisitView : public QListView
{
    Q_OBJECT

public:
    // The menu's actions, as their data.
    enum MenuAction { DeleteVisit = 0, SplitVisit = 1, DescribeVisit = 2, ChangeTeeth = 3, AddGeneral = 4 };

    explicit TreatmentVisitView(QWidget *parent = nullptr);
    ~TreatmentVisitView() override;

    TreatmentViewModel *visitModel() const { return m_model; }
    void setPlan(const Data::TreatmentPlan &plan) { m_plan = plan; }
    Data::TreatmentPlan plan() const { return m_plan; }
    Data::ToothVisitList visits() const;
    // Carries out a menu action on the visit of `index` (invalid: only adding a general visit).
    void runMenuAction(int action, const QModelIndex &index);

    // Tests choose from the menu instead of running it (null: dismissed), and answer the tooth,
    // description and price dialogs (the dialog is set up; returning ends it as closed).
    static void setMenuRun(const std::function<QAction *(QMenu *menu)> &run);
    static void setDialogRun(const std::function<void(QDialog *dialog)> &run);

signals:
    void visitsUpdate(Data::ToothVisitList visits);
    void calculate();

public slots:
    void codesSelected(QHash<quint8, Data::BillRowList> codes, QHash<QByteArray, quint8> list);
    void priceClicked(const QModelIndex &index);
    void setVisit(int row, Data::ToothVisit visit);
    void updatePriceView();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void changeTeeth(const QModelIndex &index, Data::ToothVisit visit);
    void describe(const QModelIndex &index, Data::ToothVisit visit);

    TreatmentViewModel *m_model;
    Data::TreatmentPlan m_plan;
    int m_pricedRow = -1;
};
