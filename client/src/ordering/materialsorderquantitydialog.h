#pragma once

#include "data/supplier/citorecords.h"

#include <QDialog>

#include <functional>

namespace Ui {
class MaterialsOrderQuantityDialog;
}

// The split of a refused basket quantity: what the supplier can sell from stock now and the
// rest as a back order.
class MaterialsOrderQuantityDialog : public QDialog
{
    Q_OBJECT

public:
    enum Choice { NoChoice = 0, Canceled = 1, Accepted = 2 };

    explicit MaterialsOrderQuantityDialog(QWidget *parent = nullptr);
    ~MaterialsOrderQuantityDialog() override;

    void setChangeResponse(const Data::Cito::BasketItemChangeResponse &response);
    void setWantedQuantity(int quantity);
    int quantity() const;
    int backOrderQuantity() const;
    int choice() const { return m_choice; }

    // Runs the dialog modally, or hands it to the hook a test installed (null: exec).
    static void run(MaterialsOrderQuantityDialog *dialog);
    static void setRunHook(const std::function<void(MaterialsOrderQuantityDialog *)> &hook);

private slots:
    void on_buttons_accepted();
    void on_buttons_rejected();

private:
    Ui::MaterialsOrderQuantityDialog *ui;
    int m_choice = NoChoice;
    int m_availableQuantity = 0;
};
