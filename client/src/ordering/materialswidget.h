#pragma once

#include "client/src/ordering/citocontext.h"
#include "data/records/material.h"

#include <QList>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

class CitoProductsModel;
class FlatTreeProxyModel;
class MaterialModel;
class MaterialSortFilterProxyModel;

namespace Ui {
class MaterialsWidget;
}

// The clinic's own materials beside the supplier's catalogue: products are taken over into the
// clinic's list, materials are made by hand, changed and removed, and their visit types ticked
// in the list. Without a set-up ordering context only the clinic's list shows.
class MaterialsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MaterialsWidget(QWidget *parent = nullptr);
    ~MaterialsWidget() override;

    void setCitoContext(CitoContext *context);

signals:
    // Every product of a take-over has been answered (stored or not).
    void takeOverFinished();

private slots:
    void on_productSearch_textChanged();
    void on_productGroup_currentIndexChanged(int index);
    void on_buttonInclude_clicked();
    void on_buttonRemove_clicked();
    void on_buttonModify_clicked();
    void on_materials_activated(const QModelIndex &index);
    void updateProductsListViewSelection();
    void updateCompanyListViewSelection();
    void selectDefaultGroup();
    void updateFilters();
    void showNewMaterialDialog();
    void showMaterialEditDialog(const Data::Material &material);
    void contextStatusChanged(CitoContext::Status status);

private:
    void setupMaterialsView();
    void saveMaterial(const Data::Material &material);
    // Stores the next material of a take-over once the previous one is answered.
    void takeOverNext(QList<Data::Material> pending, QStringList failed);

    Ui::MaterialsWidget *ui;
    CitoContext *m_context = nullptr;
    QList<QMetaObject::Connection> m_connections;
    FlatTreeProxyModel *m_groupsModel = nullptr;
    CitoProductsModel *m_productsModel = nullptr;
    MaterialSortFilterProxyModel *m_proxy = nullptr;
    MaterialModel *m_materialModel = nullptr;
    QTimer *m_searchTimer;
    class LoadingOverlay *m_busy = nullptr;
};
