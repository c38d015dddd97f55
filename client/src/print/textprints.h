#pragma once

// Rich text printed through the text document's own paging: the document of a text edit as the
// user sees it (TextEditPrint, images wider than the page scaled down on a copy), and a text
// given as data (TextPrint, the visit notice).

#include "client/src/print/printinterface.h"

class TextEditPrint : public PrintInterface
{
    Q_OBJECT

public:
    // Option "landscape" "true" turns the page.
    void printWidget(QPrinter *printer, const QVariant &data, QWidget *widget) override;
};

class TextPrint : public PrintInterface
{
    Q_OBJECT

public:
    void printData(QPrinter *printer, const QVariant &data) override;
};
