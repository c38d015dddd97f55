#pragma once

// The pay window: one patient's unpaid bills, chosen and paid in cash, by card at the clinic's
// terminal, by transfer or from the unbound prepayment, in one part or two. Every save stores its
// payments in one awaited request; the bills' statuses, the closing-day marks and the card
// transactions follow only when the server has stored them. A charge made at the terminal is
// either stored, reversed, or its receipt number kept in the window for the next try.

#include "client/src/kit/hooktable.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billowner.h"
#include "client/src/kit/persistentdialog.h"
#include "client/src/link/saveattempts.h"
#include "data/records/appoint.h"
#include "data/records/contract.h"
#include "data/records/billparts.h"
#include "data/records/transaction.h"
#include "data/stream/response.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace Ui {
class BillPayDialog;
}
namespace Data {
class Request;
}

class BillDialog;
class BillPaymentModel;
class BillsAdminModel;
class QAbstractButton;
class QButtonGroup;
class QItemSelection;
class QLineEdit;
class QPushButton;
class QMessageBox;
class QModelIndex;
class QProgressDialog;
class QSqlRecord;
class Socket;
class TerminalDialog;

class BillPayDialog : public PersistentDialog, public BillListOwner
{
    Q_OBJECT

public:
    explicit BillPayDialog(const Data::Appoint &appointment, QWidget *parent = nullptr);
    ~BillPayDialog() override;

    // A typed amount in whole cents (point or comma; anything else counts as 0).
    static qint64 toCents(const QString &text);
    static double centsToEuros(qint64 cents);
    // The kind a card payment is recorded under: the firm's Ellore KKIS kind for a KKIS card the
    // terminal approved, else the code as it is.
    static int cardPayType(int code, const Data::Transaction &transaction);
    // A bill's debt as the list holds it: what the patient pays less what is paid, in cents,
    // kroon bills in euros.
    static qint64 billDebt(const QSqlRecord &record);
    // What is left of a patient's prepayment of one kind.
    static double prePayBalance(quint32 patientId, int code);

    // The print and e-mail question: the index of the chosen button, -1 for "Katkesta".
    using ChoiceRun = std::function<int(QWidget *parent, const QString &title, const QString &text,
                                        const QStringList &buttons)>;
    static void setChoiceRun(const ChoiceRun &run);
    // Asks with these buttons and, unless `cancel` is false, "Katkesta" (through the installed run, if any).
    static int choose(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons,
                      bool cancel = true);

    // The pay-window hook of the bill editor and the calendar: runs the window modally.
    static void run(QWidget *parent, const Data::Appoint &visit, const BillHooks::BillsPaid &paid);

    bool saving() const { return m_saving; }

    // ---- the window's extensions ----
    // What the pay window needs of the payors area, which is built on payments: the gift-card
    // window run modally on a prepared sale (`refresh` after it stored, changed or deleted a
    // card), and the contract editor run modally on a prepared contract, giving back the stored
    // contract (id 0 when none was stored). Unset: their buttons stay disabled.
    struct Extensions : Wiring::Listed<Extensions>
    {
        std::function<void(QWidget *parent, const Data::BillPayment &sale, const std::function<void()> &refresh)> sellGiftCard;
        std::function<Data::Contract(QWidget *parent, const Data::Patient &patient, const Data::Contract &contract)> editContract;

        // Every member by name, for the application's guard: what nobody set is listed.
        HookTable table() const
        {
            HookTable t(*this);
            t.member("sellGiftCard", sellGiftCard);
            t.member("editContract", editContract);
            return t;
        }
    };
    static void installExtensions(const Extensions &extensions);
    static const Extensions &extensions();

    // Tests: the run of the bill editor (default exec; gives the editor's bill afterwards), of the
    // gift-card choice box (default exec; gives the button pressed) and of the copyable message
    // box; the Stebby requests' time limits (10 s, the release 20 s).
    static void setEditorRun(const std::function<Data::Bill(BillDialog &editor)> &run);
    static void setGiftCardBoxRun(const std::function<int(QMessageBox &box)> &run);
    using MessageRun = std::function<void(QWidget *parent, const QString &title, const QString &text, const QString &informative)>;
    static void setMessageRun(const MessageRun &run);
    static void setStebbyTimeout(int ms);

    // The sport-benefit services of the chosen bills: one entry ("code", "amount") per service
    // code in code order, the quantities cut to whole units before they are added.
    QVariantList getBillsListForStebby();
    void updateStebbyState();
    int stebbyReference() const { return m_stebbyReference; }
    QStringList stebbyPurchaseIds() const { return m_stebbyPurchaseIds; }
    double prostheticsLimit() const { return m_protLimit; }

    // A window-modal busy box (no cancel button when `cancelText` is empty); the caller closes it.
    QProgressDialog *showWaitBox(const QString &label, const QString &cancelText);
    // A warning-like box whose "Kopeeri sõnum" puts the informative text on the clipboard.
    static void showCopyableMessage(QWidget *parent, int icon, const QString &title, const QString &text,
                                    const QString &informative);
    // A frameless label centred over the parent that removes itself after `ms`.
    static void showNotice(QWidget *parent, const QString &text, int ms, const QString &styleSheet);
    static QString errorStyle();
    static QString successStyle();

signals:
    void billPaid(const Data::Appoint &appoint, const QList<int> &billsPaid);

public slots:
    void getBillList(bool wait = false);
    void setBillList(const Data::Response &response);
    // A bill editor opened over the window stored bills of the patient.
    void reloadBills() override;
    void getPaymentList(bool limit = true);
    void setBillPaymentList(const Data::Response &response);
    void getQuickList();
    void setQuickList(const Data::Response &response);
    void setRecipeList(const Data::Response &response);
    void setProofList(const Data::Response &response);
    void setTVLList(const Data::Response &response);
    // The Fund's benefit widget reported the patient's limits: a positive prosthetics benefit
    // offers the prosthetics bill and caps it.
    void HKlimit(double ravi, double prot, const QByteArray &raviType);
    // The insured-status answer: the benefit widget gets the person with the elevated-benefit flag.
    void setInjuredStatus(const Data::Response &response);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private slots:
    void on_btnSave_clicked();
    void on_btnSaveEmail_clicked();
    void on_unpaidCheckAll_toggled(bool checked);
    void on_unpaidView_doubleClicked(const QModelIndex &index);
    void on_openPatient_clicked();
    void payType_clicked();
    void splitPayment();
    void on_patientAmount_2_textEdited();
    void on_boxSecond_toggled(bool checked);
    void updateAmounts();
    void showPayment(const Data::BillPayment &payment);
    void on_boxOrderIn_clicked();
    void on_boxOrderOut_clicked();
    void on_checkStebby_tb_clicked();
    void on_addGiftCard_clicked();
    void on_checkGiftCard_clicked();
    void on_addContract_clicked();
    void on_buttonAddBill_clicked();
    void on_buttonProteesBill_clicked();

private:
    struct Chosen
    {
        quint32 id = 0;
        qint64 debt = 0;
        QDate closed;
    };
    enum TerminalStep { Paid, Stopped, FirstOnly };

    void connectForm();
    void addDocumentButton(QPushButton *button);
    static bool mayOpen(const QVariant &document);
    void documentsButtonClicked(QPushButton *button);
    void showVisitBill(quint32 billId);
    void loadPayTypes();
    void setUpPayKinds();
    QList<Chosen> chosenBills() const;
    // The bills chosen now; chosen again, alone, over a list read anew (false when none of them is
    // listed, and then none is chosen).
    QList<quint32> chosenIds() const;
    bool chooseAgain(const QList<quint32> &ids);
    void chooseAfterRead(const QList<quint32> &chosenBefore, bool patientsBills);
    void sumSelectedBills();
    void updateSecondPart(bool fill);
    qint64 updateTotals();
    bool validateChoice();
    bool checkAmountLimits();
    bool askPrintOrEmail(bool &sendEmail, int &copies);
    void payBills(bool sendEmail, int copies);
    TerminalStep payByTerminal(Data::Transaction &first, Data::Transaction &second, bool &usedTerminal);
    bool runTerminalPart(TerminalDialog &terminal, QLineEdit *amount, QLineEdit *receipt, Data::Transaction &out);
    bool reverse(TerminalDialog &terminal, const QString &stan);
    void showTerminalError(const TerminalDialog &terminal);
    bool checkReceiptNumbers();
    Data::BillPayment baseRecord(quint32 billId) const;
    Data::BillPaymentList prepaymentOrders(qint64 rest1, qint64 rest2) const;
    void printBill(quint32 billId);
    void emailBill(quint32 billId);
    void cashOrder(const QString &direction);
    void setAmount(QLineEdit *field, qint64 cents);
    bool mayClose();
    void showPrepayment();
    quint16 clinicId() const;
    bool desksShown() const;
    void connectExtensions();
    void placeBenefitWidget();
    bool stebbyKeySet() const;
    bool stebbyConfirms() const;
    void sendToStebby(Socket &socket, const Data::Request &request, const std::function<void(const Data::Response &)> &done);
    void onStebbyKeyChecked(const Data::Response &answer, QProgressDialog *wait);
    void onStebbyCalculated(const Data::Response &answer, QProgressDialog *wait);
    // Amounts in cents.
    bool askStebbyPrepayment(qint64 available, qint64 toPay, const QString &note);
    void confirmStebbyPurchase(bool sendEmail, int copies);
    void onStebbyConfirmed(const Data::Response &answer, bool sendEmail, int copies);
    void stebbyFailed(const QString &title, const QString &error);
    void takeBackCardPart();
    bool storeBill(const Data::Bill &bill, const std::function<bool(const Data::Bill &)> &shows);
    // Stores the save's payments as one answered request; the stored records in the order sent.
    bool storePayments(const Data::Request &store, const Data::BillPaymentList &records, Data::BillPaymentList &stored);
    Data::Bill runEditor(BillDialog &editor);

    Data::Appoint m_appoint;
    BillsAdminModel *m_bills = nullptr;
    BillPaymentModel *m_paymentsModel = nullptr;
    QButtonGroup *m_payTypeGroup = nullptr;
    QButtonGroup *m_payTypeGroup2 = nullptr;
    qint64 m_total = 0;
    qint64 m_totalRounded = 0;
    qint64 m_rest = 0;
    // The patient's unbound prepayment as the last answer told it.
    qint64 m_prepayment = 0;
    // The first list of the patient's bills was given its preselection; later lists keep the choice.
    bool m_preselected = false;
    // A list of the patient's bills came: a later read that fails keeps its rows.
    bool m_billsRead = false;
    bool m_payBack = false;
    bool m_sendByEmail = false;
    bool m_saving = false;
    // An e-invoice was sent during the save: the window closes when the save is over.
    bool m_closeWhenPaid = false;
    // Card charges whose payments the server has not stored yet, kept for the next try.
    Data::Transaction m_pending1;
    Data::Transaction m_pending2;
    // What those charges paid once a store of them failed: the amounts of the two parts (-1: not
    // known yet) and the bills, fixed by the terminal.
    qint64 m_pendingCents1 = -1;
    qint64 m_pendingCents2 = -1;
    QList<quint32> m_pendingBills;
    // The store of the payments across its tries: a retry after no answer carries the first id.
    SaveAttempts m_paymentStore;
    // The calculated sport-benefit purchase (-1 none) and the ids its confirmation gave, kept
    // until the payments naming them are stored.
    int m_stebbyReference = -1;
    QStringList m_stebbyPurchaseIds;
    double m_protLimit = 0;
    // How the benefit widget takes its person; empty without the widget.
    std::function<void(const QString &personalCode, bool pensioner)> m_benefitPatient;

    std::unique_ptr<Ui::BillPayDialog> ui;
};
