#pragma once

#include "data/supplier/citorecords.h"

#include <QWidget>

#include <functional>

class CitoBackOrderItemsModel;
class CitoContext;
class LoadingOverlay;
class QMenu;
class QAction;

namespace Ui {
class MaterialsOrderBackOrdersTab;
}

// The back-orders tab of the ordering window: the clinic's back orders of the last year, with
// raising a product's quantity, cancelling its back order and moving all of them into the basket.
class MaterialsOrderBackOrdersTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MaterialsOrderBackOrdersTabWidget(CitoContext *context, QWidget *parent = nullptr);
    ~MaterialsOrderBackOrdersTabWidget() override;

    CitoBackOrderItemsModel *model() const { return m_model; }
    LoadingOverlay *overlay() const { return m_overlay; }

    // What the tab asks the user, replaceable by tests: the quantity to add (0 for none) and
    // the row menu's chosen action (null for none).
    using AskQuantity = std::function<int(QWidget *parent)>;
    using ChooseAction = std::function<QAction *(QMenu *menu, const QPoint &globalPos)>;
    static void setAskQuantity(const AskQuantity &ask);
    static void setChooseAction(const ChooseAction &choose);

public slots:
    void raiseQuantity(quint32 productId);
    void handleResponse(const Data::Cito::Response &response);
    void handleBasketOrderFillResponse(const Data::Cito::BasketOrderFillResponse &response);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_items_clicked(const QModelIndex &index);
    void on_items_customContextMenuRequested(const QPoint &pos);
    void on_fillBasket_clicked();

private:
    quint32 productOfRow(int row) const;

    Ui::MaterialsOrderBackOrdersTab *ui;
    CitoContext *m_context;
    LoadingOverlay *m_overlay;
    CitoBackOrderItemsModel *m_model;
};
