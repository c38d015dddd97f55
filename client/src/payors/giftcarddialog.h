#pragma once

// The desk's gift-card window: a new sale (plain: a payment of the chosen kind; bills mode: a
// bill to the recipient paid in one or two parts by cash, card terminal or transfer) or a
// recorded gift-card payment to change, print or delete. Cards are stored one payment record per
// card, numbered by the server's counter "KK" in quantity mode.

#include "client/src/link/saveattempts.h"
#include "data/records/billparts.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"
#include "data/records/transaction.h"
#include "data/stream/response.h"

#include <QDialog>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "ui_giftcarddialog.h"

class QButtonGroup;

namespace Data {
class Bill;
class Request;
}

namespace GiftCards {

// How a sale's money falls on its bill, in cents: part one pays first, part two the rest; what
// either part gave beyond the bill becomes that part's prepayment.
struct Split
{
    qint64 first = 0;      // part one's payment of the bill
    qint64 second = 0;     // part two's payment of the bill
    qint64 firstRest = 0;  // part one's excess
    qint64 secondRest = 0; // part two's excess
};

// `total` what the bill still asks; `one`, `two` what the customer gives in each part (a
// transfer gives 0 now).
Split split(qint64 total, qint64 one, qint64 two);

// A card number from the counter: the year and the number run together ("20267"), or the number
// alone; bills mode marks it as a prepayment.
QString cardNumber(quint32 counter, bool withYear, int year, bool billsMode);

} // namespace GiftCards

class GiftCardDialog : public QDialog
{
    Q_OBJECT

public:
    GiftCardDialog(const Data::BillPayment &payment, QWidget *parent = nullptr);
    ~GiftCardDialog() override;

    Ui::GiftCardDialog *form() const { return ui.get(); }
    Data::BillPayment giftPayment() const { return m_payment; }
    Data::Bill bill() const;
    QMap<QString, QVariant> selection() const { return m_selection; }
    QMap<QString, QString> savedCards() const { return m_savedCards; }

    // The sale's total in cents: the chosen codes' prices times their quantities.
    qint64 selectionTotal() const;
    // In number mode every chosen code has its card number; warns about the first that has not.
    bool cardNumbersFilled();

signals:
    void refreshView();

public slots:
    void on_paymentChange_clicked();
    void on_paymentSave_clicked(bool print = false);
    void on_paymentDelete_clicked();
    void on_paymentPrint_clicked();
    void setPatient(const Data::Patient &p);
    void setBillPatient(const Data::Patient &p);
    void on_btnSave_clicked();
    void on_btnSaveEmail_clicked();
    void on_patientAmount_textEdited(const QString &text);

private:
    void prepare();
    void buildGoods();
    void rowToggled(const QString &code, bool ticked);
    void updateTotal();
    QString priceText(const QString &code) const;
    quint16 chosenClinic() const;
    // The checks before a bills-mode payment, in their order; the clinic as the bill carries it.
    bool checkBillSale(Data::Clinic &clinic);
    Data::Bill saleBill(const Data::Clinic &clinic) const;
    // Stores the sale's bill as a new bill and takes the one the server made; false when it is
    // not known to be stored (the user told why).
    bool storeSaleBill(const Data::Clinic &clinic);
    // The payment step after the bill is stored; false when it stopped before anything was paid.
    bool pay();
    // Stores the sale's payments and prepayments as one answered request; the stored records in
    // the order sent.
    bool storeSalePayments(const Data::Request &store, Data::BillPaymentList &stored);
    bool runTerminal(bool needOne, bool needTwo, bool &usedOne, bool &usedTwo, bool &secondFailed);
    bool receiptNumbersOk();
    // Stores the chosen cards (numbered by the counter in quantity mode); false when none was.
    bool saveGiftCards(bool print);
    void printBill();
    void emailBill();
    QVariant comboKeyDesk() const;

    std::unique_ptr<Ui::GiftCardDialog> ui;
    Data::BillPayment m_payment;
    // Behind a pointer, so that this header only declares a bill (the windows that open the gift cards are not
    // compiled again with every change to bill.h).
    std::unique_ptr<Data::Bill> m_bill;
    Data::Patient m_patient;
    QButtonGroup *m_goodsGroup = nullptr;
    QButtonGroup *m_methodGroup = nullptr;
    QButtonGroup *m_methodGroup2 = nullptr;
    QMap<QString, QVariant> m_selection;
    QMap<QString, QString> m_savedCards;
    Data::Transaction m_transaction;
    Data::Transaction m_transaction2;
    bool m_sendEmail = false;
    bool m_quantityMode = false;
    quint32 m_billsPatient = 0;
    // What the recorded payments of this sale's bill have paid so far, in cents.
    qint64 m_billPaid = 0;
    // The bill is paid as far as this sale pays it: what is left to store is the cards.
    bool m_cardsDue = false;
    // The stores of the sale's bill, of the payments and of the cards across their tries: a
    // store sent again after an answer that did not come carries the first id. The card numbers drawn for a store of
    // cards not known to be stored, by code, go out again with the same cards.
    SaveAttempts m_billStore;
    SaveAttempts m_paymentStore;
    SaveAttempts m_cardStore;
    QMap<QString, QStringList> m_drawnNumbers;
};
