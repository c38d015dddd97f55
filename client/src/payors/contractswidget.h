#pragma once

// "Lepingud": one payment contract of a patient, made, shown, changed, cancelled or deleted: the
// total paid as a first payment and monthly parts, who pays, and the payment schedule.

#include "client/src/kit/persistentdialog.h"
#include "data/records/contract.h"
#include "data/records/patient.h"

#include <QStringList>

#include <memory>

namespace Ui {
class ContractsWidget;
}
class QStandardItemModel;

class ContractsWidget : public PersistentDialog
{
    Q_OBJECT

public:
    ContractsWidget(const Data::Patient &patient, const Data::Contract &contract, bool fromBill, QWidget *parent = nullptr);
    ~ContractsWidget() override;

    // The contract as last stored or changed here; the opener reads it after exec().
    Data::Contract contract() const { return m_contract; }
    QStandardItemModel *schedule() const { return m_model; }

signals:
    void refreshView();

public slots:
    void on_btnCancel_clicked();
    void on_btnCancelContract_clicked();
    void on_btnChange_clicked();
    void on_btnCreate_clicked();
    void on_btnDelete_clicked();
    void on_btnSave_clicked();
    void on_btnShow_clicked();
    void on_contractPayOther_clicked();
    void reCalc();
    void save_clicked(bool close);
    void save_clicked() { save_clicked(true); }
    void viewContextMenu(const QPoint &point);

private:
    void setFormLocked(bool locked);
    // Offers the patient's bills since the contract date for the stored part of the row.
    void linkWithBill(int row);
    // Bills the due part payments (only the first one unless `earlierMonths`) through a hidden
    // bill editor, each approved and stored by itself; false when no service code is set, which
    // stops the save where it stands.
    bool billDueParts(bool earlierMonths, const QDate &today);

    std::unique_ptr<Ui::ContractsWidget> ui;
    Data::Patient m_patient;
    Data::Contract m_contract;
    QStandardItemModel *m_model = nullptr;
    bool m_fromBill = false;
    QStringList m_editableFields;
};
