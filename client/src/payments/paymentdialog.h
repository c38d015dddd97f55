#pragma once

// One payment or cash order: shown, entered, changed (stored as a new record naming the old one
// in "parentId"), printed or deleted; a card payment deleted on its own day can be reversed at
// the terminal first.

#include "client/src/kit/persistentdialog.h"
#include "data/records/billparts.h"
#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QStringList>

#include <memory>

namespace Ui {
class PaymentDialog;
}

class PaymentDialog : public PersistentDialog
{
    Q_OBJECT

public:
    PaymentDialog(const Data::BillPayment &payment, QWidget *parent = nullptr);
    ~PaymentDialog() override;

    bool m_noSplit = false;
    bool m_prepayPending = true;
    bool m_hidePrePayTypes = false;

    void disableWidgets(const QStringList &names);
    // Reloads the pay-type choice; with `m_hidePrePayTypes` the prepayment kinds follow the firm's
    // "Pay/prePayEnabled". The record's own kind is chosen; the prepayment kind (3) is fixed.
    void resetPayTypesModel();
    Data::BillPayment payment() const { return m_payment; }

public slots:
    void setPatient(const Data::Patient &patient);
    // A cash order's employee: the user chosen in "Vali töötaja" names the order instead of a patient.
    void setUser();
    void setQuickList(const Data::Response &response);

private slots:
    void on_paymentChange_clicked();
    void on_paymentSave_clicked();
    void on_paymentPrint_clicked();
    void on_paymentDelete_clicked();
    void on_paymentType_currentIndexChanged();

private:
    bool save(bool wait);
    // Whether the deletion goes on; `reversed` tells whether the terminal refunded the card.
    bool reverseCard(bool *reversed);
    int chosenCode() const;
    quint16 chosenClinic() const;
    bool isOrder() const { return m_payment.billType() == 4; }

    Data::BillPayment m_payment;
    Data::Patient m_patient;
    quint32 m_transactionId = 0;

    std::unique_ptr<Ui::PaymentDialog> ui;
};
