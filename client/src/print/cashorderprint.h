#pragma once

// The cash order of one payment, incoming ("sissetuleku") or outgoing ("väljamineku"), printed
// twice side by side on one sheet, one copy for each party.
//
// Parameters of the payment: "no" (the order number as it is), "direction" (not 0: paid out),
// "quantity" (with a unit price line), "sumTotal" (shown as the amount), "name" (the payer of a
// bill of type 4), "reasons" (comma-separated explanations) or "reason", "desk" (the cash desk).

#include "client/src/print/printinterface.h"

namespace Data {
class BillPayment;
}

class CashOrderPrint : public PrintInterface
{
    Q_OBJECT

public:
    void printData(QPrinter *printer, const QVariant &data) override;

    // "no" when given, else the prefix of the direction, "-" and the payment id.
    static QString orderNumber(const Data::BillPayment &payment);

private:
    void printCopy(const Data::BillPayment &payment, int x, int top);
};
