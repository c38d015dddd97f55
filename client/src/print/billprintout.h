#pragma once

// The bill printout: the A4 bill's header (issuer, recipient, accounts), the small bill printed
// twice side by side on a sheet, and the Finnish bill. The print operation that fills the members
// and chooses the form builds on these; its texts go through this class's catalogue, installed
// in the patient's language while it prints.

#include "client/src/print/printinterface.h"
#include "data/records/bill.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"

class BILLPRINTOUT : public PrintInterface
{
    Q_OBJECT

public:
    BILLPRINTOUT();

    // The top of the A4 form; m_y ends below the recipient, m_leftColumnEnd below the issuer.
    void printHeader();
    // The whole small form, twice on each sheet; ends the painter.
    void printSmallBill(const Data::Bill &bill, double balance, const Data::Clinic &issuer,
                        const Data::Patient &listedPatient);
    // The whole Finnish form; ends the painter.
    void printFinnishBill(const QVariant &data, QPrinter *printer);

    // The discount of a bill whose rows add up to `sum` (both in euros), as the bill's discount
    // text and its sum say: a percentage of the sum, or an amount, plus what the rows exceed the
    // bill's sum by.
    static double discount(const Data::Bill &bill, double sum, double billSum);
    // The label of the Finnish VAT line: the rate the rows share, or none when they differ.
    static QString finnishVatLabel(const Data::BillRowList &rows);

    Data::Bill m_bill;
    Data::Clinic m_issuer;
    Data::Patient m_listedPatient;
    QString m_language = QStringLiteral("et");
    int m_leftColumnEnd = 0;

private:
    int sx(double position) const { return int(position * m_scale); }
    void addWrapped(const QString &text, bool ceilLines, int gap);
    // The small form: a line down, or a new sheet when the page is full.
    void smallLine(int lines = 1);
    void smallSheetNeeds(int lines);
    void renderSmallSheet(bool newSheet);
    void finnishLine(int lines = 1);

    int m_sheetTop = 0;
    int m_sheetLimit = 0;
    QGraphicsItem *m_cutLine = nullptr;
    QGraphicsSimpleTextItem *m_smallTitle = nullptr;
};
