#pragma once

#include "data/supplier/citorecords.h"

#include <QWidget>

#include <functional>

class CitoBasketConfirmDialog;
class CitoBasketQuantityViewDelegate;
class CitoContext;
class LoadingOverlay;
class QSortFilterProxyModel;

namespace Ui {
class MaterialsOrderBasketTab;
}

// The basket tab of the ordering window: the basket's lines with a name filter and quantities
// changed in place, the totals, the selected product's side bar, and emptying or ordering the
// basket (the order only when it reaches the supplier's minimum).
class MaterialsOrderBasketTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MaterialsOrderBasketTabWidget(CitoContext *context, QWidget *parent = nullptr);
    ~MaterialsOrderBasketTabWidget() override;

    QSortFilterProxyModel *proxy() const { return m_proxy; }
    LoadingOverlay *overlay() const { return m_overlay; }

    // Runs the order confirmation modally and answers whether it was accepted, or hands it to
    // the hook a test installed (an empty function restores exec).
    static void setConfirmHook(const std::function<bool(CitoBasketConfirmDialog *)> &hook);

public slots:
    void updateButtons();
    void updatePriceline();
    void showCurrentProductDetails();
    void productDetailsVisibilityChanged(bool visible);
    void handleBasketEmptyResponse(const Data::Cito::BasketEmptyResponse &response);
    void handleBasketSubmitResponse(const Data::Cito::BasketSubmitResponse &response);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_filter_textChanged(const QString &text);
    void on_emptyButton_clicked();
    void on_confirmButton_clicked();

private:
    void actionFailed(const QString &text);

    Ui::MaterialsOrderBasketTab *ui;
    CitoContext *m_context;
    QSortFilterProxyModel *m_proxy;
    CitoBasketQuantityViewDelegate *m_quantityDelegate;
    LoadingOverlay *m_overlay;
};
