#pragma once

// The bill printout: the A4 bill's header (issuer, recipient, accounts), the small bill printed
// twice side by side on a sheet, and the Finnish bill. The print operation that fills the members
// and chooses the form builds on these; its texts go through this class's catalogue, installed
// in the patient's language while it prints.

#include "client/src/print/printinterface.h"
#include "data/records/billfigures.h"
#include "data/records/billparts.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"

#include <QMap>
#include <QVector>

#include <memory>

namespace Data {
class Bill;
class BillList;
}

class BILLPRINTOUT : public PrintInterface
{
    Q_OBJECT

public:
    BILLPRINTOUT();
    ~BILLPRINTOUT() override;

    // Chooses the layout (Finnish, confirmed, small, receipt or the standard bill) and prints
    // every page. What it needs of the server is fetched at the first call for a bill and reused
    // by the preview's repaints.
    void printData(QPrinter *printer, const QVariant &data) override;

    // The top of the A4 form; m_y ends below the recipient, m_leftColumnEnd below the issuer.
    void printHeader();
    // The whole small form, twice on each sheet; ends the painter.
    void printSmallBill(const Data::Bill &bill, double balance, const Data::Clinic &issuer,
                        const Data::Patient &listedPatient);
    // The whole Finnish form; ends the painter.
    void printFinnishBill(const QVariant &data, QPrinter *printer);

    // The totals column, payments, notes and card receipts below the rows of the standard bill.
    void printFooter();
    // The full-page layout with the payer's confirmation; ends the painter.
    void printConfirmedBill(const QVariant &data, QPrinter *printer);
    // The 80 mm cash-register receipt; ends the painter.
    void printReceipt(const Data::Bill &bill, const Data::Clinic &clinic);
    // The line position moves down by units at the printer's scale.
    void advance(int units) { m_y = int(m_y + units * m_scale); }

    // The patient's earlier bills still to pay, due no later than this one (request 42).
    static Data::BillList previousUnpaidBills(const Data::Bill &bill, const Data::Patient &patient);
    // The label language of a patient's language value: "et", "en", "ru", "fi", "se" or "lv".
    static QString languageCode(int language);
    // The firm-wide registry codes of the firms that get the confirmed layout and that print no
    // issue time; empty means no firm.
    static QByteArray confirmedFirm();
    static QByteArray noIssueTimeFirm();

    // A bill's money as every layout prints it, in cents: the bill's one rule of its figures
    // (data/records/billfigures.h) at the firm's decimals of amounts, as the bill editor and the
    // e-invoice state it. Each row's price is the unit it is reckoned with, its sum that unit times
    // the quantity; a discount never takes an ordinary bill below zero.
    struct Figures
    {
        QVector<Data::BillRowFigures> rows;
        Data::BillSums sums;
        // The rows at their prices, before any discount ("Visiidi maksumus").
        qint64 listed = 0;
        // The VAT-free rows' net and the VAT by its rate in whole per cent, after the bill discount.
        qint64 vatFree = 0;
        QMap<int, qint64> vatByRate;
        // What the rows' own discounts and the bill discount take off the net.
        qint64 discount() const { return listed - sums.net(); }
    };
    static Figures figures(const Data::Bill &bill);
    // The label of the Finnish VAT line: the rate the rows share, or none when they differ.
    static QString finnishVatLabel(const Data::BillRowList &rows);

    // The bills are kept in billprintout.cpp and named here by reference, so that this header only declares a
    // bill (the print area's other files are not compiled again with every change to bill.h).
    struct Bills;
    std::unique_ptr<Bills> m_bills;
    Data::Bill &m_bill;
    Data::BillList &m_earlierBills;
    Data::Clinic m_issuer;
    Data::Patient m_listedPatient;
    QString m_language = QStringLiteral("et");
    int m_leftColumnEnd = 0;
    double m_balance = 0;
    // Filled by the standard body, read by the footer.
    QList<QDate> m_visitDates;
    Figures m_figures;
    // The bill whose server data (balance, patient, earlier debts) is already here.
    QByteArray m_fetchedFor;
    bool m_fetched = false;

private:
    void fetchServerData();
    void printStandardBill();
    void renderLastPage();
    void printPreviousDebts(const Data::BillList &bills);
    void total(const QString &label, const QString &value, const QFont &font);
    int textLines(const QString &text, int width) const;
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
