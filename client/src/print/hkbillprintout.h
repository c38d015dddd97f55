#pragma once

// The Health Insurance Fund's bill ("RAVITEENUSTE ARVE"): each bill of the list on pages of its
// own in the fund's fixed layout: the fund and service data, the patient, the diagnoses, the
// service rows with their totals, the issuer and the signature lines.

#include "client/src/print/printinterface.h"

namespace Data {
class Bill;
}

class HKBILLPRINTOUT : public PrintInterface
{
    Q_OBJECT

public:
    void printData(QPrinter *printer, const QVariant &data) override;

    // A row's total: quantity x price x coefficient, 0 when the coefficient is no number.
    static double rowTotal(double amount, double price, const QByteArray &coefficient);

private:
    void printBill(const Data::Bill &bill);
    void rowsHeader();
    // Starts the next page when the lines do not fit above the bottom margin.
    void keepRoom(int lines, bool header);
    int x(int position) const { return int(position * m_scale); }

    int m_top = 0;
};
