// How each place names a bill: a Fund bill and a sales bill through the places that show their
// number, each as it has always shown it (the prefix and the number run together, the Fund's
// serial where the Fund knows the bill, the card's buttons by the payer's own).

#include "client/src/messaging/smswidget.h"
#include "client/src/payors/import20022model.h"
#include "client/src/print/print.h"
#include "client/src/tooth/toothvisitbills.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/billstatus.h"

#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<QString(const Data::Bill &)>)

namespace {

using Place = std::function<QString(const Data::Bill &)>;

// A Fund bill carries a serial and, from its clinic, a prefix too: the places tell them apart.
Data::Bill fundBill()
{
    Data::Bill bill(22);
    bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
    bill.setType(Data::Bill::FundBill);
    bill.setStatus(Data::BillStatus(22, Data::BillApproved));
    bill.setSerialNo("H1");
    bill.setBillPrefix("A");
    bill.setBillNo("25");
    return bill;
}

Data::Bill salesBill()
{
    Data::Bill bill(21);
    bill.setPayor(Data::Bill::PatientPayor);
    bill.setType(Data::Bill::SalesBill);
    bill.setStatus(Data::BillStatus(21, Data::BillApproved));
    bill.setBillPrefix("K");
    bill.setBillNo("21");
    bill.setBillPatientPaid(12.5);
    return bill;
}

class BillNumbersTest : public QObject
{
    Q_OBJECT

private slots:
    void shownNumber_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("fund");
        QTest::addColumn<QString>("sales");
        QTest::newRow("card's bill button") << Place(&VisitBilling::buttonText) << QStringLiteral("TK #H125")
                                            << QStringLiteral("müügi #K21");
        QTest::newRow("card's and diary's bill list")
            << Place([](const Data::Bill &bill) { return QString::fromUtf8(Data::billDisplayNumber(bill)); })
            << QStringLiteral("H125") << QStringLiteral("K21");
        QTest::newRow("bank statement line") << Place(&Import20022Model::billInfo) << QStringLiteral("A25 - 0.00€")
                                             << QStringLiteral("K21 - 12.50€");
        QTest::newRow("message tag")
            << Place([](const Data::Bill &bill) { return SMSWidget::updateBillTags(QStringLiteral("Arve {mtno}"), bill); })
            << QStringLiteral("Arve A25") << QStringLiteral("Arve K21");
        QTest::newRow("bill printout's file")
            << Place([](const Data::Bill &bill) { return Print::documentName(Print::BILL, QVariant::fromValue(bill)); })
            << QStringLiteral("arve_A25") << QStringLiteral("arve_K21");
        QTest::newRow("Fund bill printout's file")
            << Place([](const Data::Bill &bill) {
                   return Print::documentName(Print::HKBILL, QVariant::fromValue(Data::BillList{bill}));
               })
            << QStringLiteral("HKarve_A25") << QStringLiteral("HKarve_K21");
        QTest::newRow("lists, payments, printouts")
            << Place([](const Data::Bill &bill) { return QString::fromUtf8(Data::billPrefixedNumber(bill)); })
            << QStringLiteral("A25") << QStringLiteral("K21");
        QTest::newRow("the Fund's exchanges and packages")
            << Place([](const Data::Bill &bill) { return QString::fromUtf8(Data::billSerialNumber(bill)); })
            << QStringLiteral("H125") << QStringLiteral("21");
    }

    void shownNumber()
    {
        QFETCH(Place, place);
        QFETCH(QString, fund);
        QFETCH(QString, sales);
        QCOMPARE(place(fundBill()), fund);
        QCOMPARE(place(salesBill()), sales);
    }
};

} // namespace

QTEST_MAIN(BillNumbersTest)
#include "tst_billnumbers.moc"
