#pragma once

#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QDialog>

class CitoBasketImportResultsModel;
class CitoContext;
class LoadingOverlay;

namespace Ui {
class MaterialsBasketImport;
}

// Puts the products of an earlier order into the basket again (the server does it, request
// 161) and shows per product what went in; missing quantities may become back orders.
class MaterialsBasketImportDialog : public QDialog
{
    Q_OBJECT

public:
    MaterialsBasketImportDialog(CitoContext *context, QWidget *parent = nullptr);
    ~MaterialsBasketImportDialog() override;

    void importOrder(const QString &orderId);
    CitoBasketImportResultsModel *model() const { return m_model; }
    LoadingOverlay *overlay() const { return m_overlay; }

private slots:
    void on_noBackOrder_stateChanged(int state);
    void on_buttonBox_accepted();
    void receiveClient(const Data::Cito::Client &client);
    void receiveResponse(const Data::Response &response);

private:
    Ui::MaterialsBasketImport *ui;
    CitoContext *m_context;
    LoadingOverlay *m_overlay;
    CitoBasketImportResultsModel *m_model;
};
