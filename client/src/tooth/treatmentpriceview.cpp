/*
 * Shows the price model as a tree and passes its priceChanged signal on unchanged. The model is
 * set before column 0 gets its stretch mode, as the header has no sections until then;
 * visitsUpdate() expands again because a model reset collapses the tree.
 */
#include "client/src/tooth/treatmentpriceview.h"

#include "client/src/tooth/treatmentpricemodel.h"

#include <QHeaderView>

TreatmentPriceView::TreatmentPriceView(QWidget *parent) : QTreeView(parent), m_model(new TreatmentPriceModel(this))
{
    setModel(m_model);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_model, &TreatmentPriceModel::priceChanged, this, &TreatmentPriceView::priceChanged);
}

TreatmentPriceView::~TreatmentPriceView() = default;

void TreatmentPriceView::visitsUpdate(Data::ToothVisitList list)
{
    m_model->setVisits(list);
    expandAll();
}
