#pragma once

// The summary bill of a Health Insurance Fund package (print type HKPACK) on one A4 page: the
// issuer and the Fund's department, the title with the number and period (or, for a credit
// summary, the credited bills), the number and sum of bills per treatment type, the total in
// words and the compiler. A prosthetics summary package (status 4) counts its lines as type 31.

#include "client/src/print/printinterface.h"

class HKPackPrint : public PrintInterface
{
    Q_OBJECT

public:
    void printData(QPrinter *printer, const QVariant &data) override;
};
