#pragma once

// What the bills administration asks the Fund for when it makes a summary invoice of
// prosthetics bills (order mode) or views benefit bills: the period, the kind and the clinic.

#include <QDialog>

namespace Ui {
class HKProteesOrder;
}

class HKProteesOrder : public QDialog
{
    Q_OBJECT

public:
    HKProteesOrder(bool benefitBills, QWidget *parent = nullptr);
    ~HKProteesOrder() override;

    // What the opener reads after acceptance: "prh_jk" for the current month, else "prh_ek".
    QString periodKind() const;
    // "ZH" adult treatment, "ZP" the 2018 prosthetics benefit, else "PRH".
    QString orderType() const;

private slots:
    void on_btnCancel_clicked();
    void on_btnOrder_clicked();
    void on_radioThis_toggled(bool checked);
    void on_radioPrev_toggled(bool checked);

private:
    Ui::HKProteesOrder *ui;
};
