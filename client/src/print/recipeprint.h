#pragma once

// Fills a paper prescription form: the values of a Data::Recipe at fixed places of an A5 page and
// crosses in the boxes that match its codes; the form itself is on the paper.

#include "client/src/print/printinterface.h"

class RecipePrint : public PrintInterface
{
    Q_OBJECT

public:
    void printData(QPrinter *printer, const QVariant &data) override;

    // The x of the discount cross from the form's origin.
    static int discountCrossOffset(quint8 discountCode);
};
