#pragma once

#include <QWidget>

class BadgesViewDelegate;
class CitoBasketQuantityViewDelegate;
class CitoContext;
class CitoOrderProductGroupsModel;
class CitoOrderProductsModel;

namespace Ui {
class MaterialsOrderProductsTab;
}

// The catalogue tab of the ordering window: the supplier's groups (those with basket lines in
// bold with their count), the products of the chosen group with search, stock, novelty and
// period filters and the special offers, and the selected product's side bar. Quantities typed
// into the "Kogus" column go into the basket.
class MaterialsOrderProductsTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MaterialsOrderProductsTabWidget(CitoContext *context, QWidget *parent = nullptr);
    ~MaterialsOrderProductsTabWidget() override;

    CitoOrderProductsModel *productsModel() const { return m_productsModel; }
    CitoOrderProductGroupsModel *groupsModel() const { return m_groupsModel; }

public slots:
    void expandDefaultGroups();
    void showCurrentProductDetails();
    void showMatchingProducts();
    void showErrorDialog(const QString &text);
    void updateSort(int section, Qt::SortOrder order);

private slots:
    void on_productDetails_visibilityChanged(bool visible);
    void on_toggleGroups_linkActivated();
    void on_showDiscountProducts_clicked();

private:
    Ui::MaterialsOrderProductsTab *ui;
    CitoContext *m_context;
    bool m_showSpecialsOnce = false;
    CitoOrderProductsModel *m_productsModel;
    CitoOrderProductGroupsModel *m_groupsModel;
    CitoBasketQuantityViewDelegate *m_quantityDelegate;
    BadgesViewDelegate *m_badgesDelegate;
};
