#pragma once

// The price tree of a graphic plan: each planned visit with its work codes, prices, discounts,
// quantities and sums. An edit of a code goes back to the visit list through `priceChanged`.

#include "data/records/toothvisit.h"

#include <QTreeView>

class TreatmentPriceModel;

class TreatmentPriceView : public QTreeView
{
    Q_OBJECT

public:
    explicit TreatmentPriceView(QWidget *parent = nullptr);
    ~TreatmentPriceView() override;

    TreatmentPriceModel *priceModel() const { return m_model; }

signals:
    void priceChanged(int row, Data::ToothVisit visit);

public slots:
    void visitsUpdate(Data::ToothVisitList list);

private:
    TreatmentPriceModel *m_model;
};
