#pragma once

// The attendance certificate ("TÕEND"): the form ProofPrintOut filled from a Data::Proof and
// painted onto the page with the widget renderer.

#include "client/src/print/printinterface.h"

class ProofPrint : public PrintInterface
{
    Q_OBJECT

public:
    void printData(QPrinter *printer, const QVariant &data) override;
};
