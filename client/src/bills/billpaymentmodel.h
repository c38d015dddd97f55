#pragma once

// The payments of the bills in view, over the per-login table bills_payment that the caller
// refills from a payments answer (request 50) before it selects again.

#include <QSqlTableModel>

class BillPaymentModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum Column {
        PaymentId = 0, ClinicId, PatientId, Ssid, BillNo, PaymentType, BillType, Date, Amount, BillPayType, BillSum,
        DeskId, Text, CheckNo, Bank, Reason
    };

    explicit BillPaymentModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
