#pragma once

// The bill administration window "Arved": the Fund's bills and the sales bills behind a toolbar,
// each page filtered on the server (request 42) and listed per state from the local bill tables,
// with counts and totals per state.

#include "client/src/kit/hooktable.h"
#include "client/src/kit/persistentdialog.h"
#include "client/src/link/saveattempts.h"
#include "data/records/appoint.h"
#include "data/records/billparts.h"
#include "data/records/healthfund.h"
#include "data/stream/response.h"

#include <functional>
#include <memory>

#include <QDate>
#include <QDomElement>
#include <QHash>
#include <QMetaMethod>
#include <QSet>
#include <QUrl>
#include <QVector>

#include <functional>

#include "ui_billadmindialog.h"

class BillDialog;
class BillsAdminView;
class BillPaymentModel;
class ManagerReports;
class LoadingOverlay;
class MispXteeDialog;
class QAbstractItemView;
class QButtonGroup;
class QComboBox;
class QRadioButton;

namespace Data {
class Bill;
class BillList;
}

class BillAdminDialog : public PersistentDialog, public Ui::billAdminDialog
{
    Q_OBJECT

public:
    explicit BillAdminDialog(QWidget *parent = nullptr);
    ~BillAdminDialog() override;

    // The window's bill lists, as each window is built from them: a list by its name in the form,
    // the bills it lists (payor and status: a Data::BillStatusCode or BillsAdminModel::ClosedBills)
    // and the entries of its menu whose work reaches the window (BillsAdminView::heardSignals:
    // the entries of the third kind, the credit note's and the merge's hand-offs) that the window
    // hears of it. The start-up check reads the same table.
    struct BillList
    {
        const char *name;
        Data::Bill::Payors payor;
        int status;
        QList<BillsAdminView::Entry> heard;
    };
    static QVector<BillList> &billLists();
    // How the window hears an entry of a list: each signal of the entry (BillsAdminView::heardSignals)
    // joined to the window's own work. The table is data, a signal and the member that does its
    // work, so the start-up check reads it without a window; the window's one loop connects it.
    struct Connection
    {
        QMetaMethod signal;
        std::function<void(BillsAdminView *list, BillAdminDialog *window)> join;
    };
    template <typename Signal, typename Slot>
    static Connection connection(Signal signal, Slot slot)
    {
        return {QMetaMethod::fromSignal(signal),
                [signal, slot](BillsAdminView *list, BillAdminDialog *window) { connect(list, signal, window, slot); }};
    }
    static QHash<BillsAdminView::Entry, QVector<Connection>> &hearings();
    // What the check names: every entry a list offers and the window does not hear (as
    // "<list>.<entry>"), and each signal of a heard entry that the table joins to nothing (as
    // "<entry>.<signal>").
    static HookTable unheardEntries();

    // The seven period choices of a page, in the order of its radio buttons.
    enum Period { All, Today, ThisMonth, FromLastMonth, Yesterday, LastMonth, Last4Months };
    // The dates a period choice stands for on the given day; `All` reaches back as many years
    // of 367 days as the filter limit allows.
    static QPair<QDate, QDate> periodDates(Period period, const QDate &today, int limitYears);

    // The payment of the rest of a listed sales bill ("paid with options"); an empty payment
    // (bill id 0) when the row has no bill.
    static Data::BillPayment paymentForRow(const QAbstractItemModel *model, int row, const QDate &today);

    // The sum of a Fund package list (columns of HKPackages: 6 total, 8 currency, 9 credit) in
    // euros, every row fetched: kroons converted, credit packages counted negative.
    static double packageListTotal(QAbstractItemModel *model);

    // The visit the bill editor opens a listed bill with: its first row's visit, else none.
    static Data::Appoint billAppointment(const Data::Bill &bill);

    // The cash page's balance field for a balance answer: "00.00" when nothing was found, the
    // amount with six significant digits and " EUR" for one row, "andmed puuduvad" otherwise.
    static QString balanceText(const Data::QuickList &balance);

    // The unused prepayment a credit leaves: what the patient paid beyond the bill's due less
    // every credit, less what earlier credits already returned; 0 when nothing is over.
    static double creditPrepayment(double due, double paid, double earlierCredits, double credit);

    // After the editor stored `result` for the bill `edited` of a list: the bill merged into it
    // (`oldBillId`) written off, the credited bill's credit and the patient's unused prepayment.
    // False when a change did not reach the server (the user was told).
    bool followUpEditedBill(const Data::Bill &edited, uint oldBillId, const Data::Bill &result);

    // What the cash page's printout is given: title, totals and the heading of its filters.
    QVariantMap paymentListPrintData();

    // A cash-desk entry of no bill ("direction" "0" in, "1" out), as the cash page's buttons start it.
    Data::BillPayment cashEntry(const QString &direction) const;

    // The cash desk's entries outside any bill. Their buttons are connected here, whether the
    // form carries them or the page makes them.
    void on_addCashPaymentIn_clicked();
    void on_addCashPaymentOut_clicked();
    void on_addGiftCard_clicked();

    int filterMaxPeriod() const { return m_filterMaxPeriod; }
    LoadingOverlay *loadingOverlay() const { return m_loadingOverlay; }
    // Whether the answer to the user's record has come (read or refused).
    bool userRecordRead() const { return m_userRecordRead; }

signals:
    // The cash page's payments were asked to refresh (after an entry was added, changed or deleted).
    void paymentsRefreshed();

public slots:
    void tabChanged(int index);
    void userDataReceived(const Data::Response &response);
    void setHKBillList(const Data::Response &response);
    void setBillList(const Data::Response &response);
    void refreshView(int payor);
    void showBill(const Data::Bill &bill);

    void on_filterButton_clicked();
    void on_filterButton_2_clicked();
    // The payor companies the sales filter's company field completes.
    void patientCompanyListUpdated();

    // ---- the cash page ----
    void setUpMoneyTab();
    void on_filterButton_4_clicked();
    void setBillPaymentList2(const Data::Response &response);
    void updateCurrentBalanceCash();
    Data::QuickList getCurrentBalanceCash();
    void on_pushButtonSalvestaHetkeseis_clicked();
    void showPayment(const Data::BillPayment &payment);
    void showBillPayments(const QString &billNo);
    void on_printPayment_clicked(bool pdf);
    void on_savePayment_clicked();
    void on_savePaymentCSV_clicked();

    // ---- the Fund's packages ----
    void on_filterButton_3_clicked();
    void setHKPackageList(const Data::Response &response);
    void on_help_HKBillsButton_2_clicked();

    // ---- a bill edited from a list, and what its saving leaves to do ----
    void editBill(const Data::Bill &bill, uint oldBillId = 0);

    // The Fund's answers and the transmission (billadminfund.cpp).
    void receivedResponse(const Data::Response &response);
    void on_btnHKPackRTA_clicked();

public:
    // The package actions and the contract and summary-invoice queries (billadminpacks.cpp,
    // billadmintrees.cpp) act on the packages page's widgets, found by their names; each is
    // connected to its button when the page has one (connectFundButtons).
    void on_HKPackageSend_clicked();
    void on_btnCancelPack_clicked();
    void on_btnCancelPack_2_clicked();
    void on_btnMarkComposed_clicked();
    void on_btnSavePack_clicked();
    void on_btnCreditPack_clicked();
    // Whether every file of the package landed in the chosen folder.
    bool getHKPackage(uint packId, ushort clinicId, bool save = false);
    void on_btnHKOrderDefault_clicked();
    void on_btnHKOrderContract_clicked();
    void on_btnHKOrderDefaultPrint_clicked();
    void on_btnHKOrderDefaultPDF_clicked();
    void on_btnHKOrderDefaultCSV_clicked();
    void on_btnHKOrderRaviPrint_clicked();
    void on_btnHKOrderRaviPDF_clicked();
    void on_btnHKOrderRaviCSV_clicked();
    // The Fund's summary bills: benefit mode (`ravi`) or a prosthetics summary package.
    void on_btnHKOrder_clicked(bool ravi);
    void on_btnHKOrder_clicked();
    void on_btnHKOrderRavi_clicked();
    // The summary bill of the selected package (HKPACK) and its prosthetics bills (HKBILL).
    void printHKPack();
    void on_printProthesisBills_clicked();
    void on_printProthesisBills_2_clicked();

public:
    // The fund register's login page: "Bills/HKRegisterUrl" (https only) with "/auth/index.asp".
    static QUrl fundRegisterLoginUrl();
    // Tests answer the transmission's question (Yes/No and the "Testimine" box).
    using SendQuestion = std::function<bool(QWidget *parent, const QString &text, bool *test)>;
    static void setSendQuestion(const SendQuestion &question);
    // Tests choose the credit package's bills instead of the list box (the lines offered in;
    // the chosen lines out; an empty list cancels).
    using CreditChoice = std::function<QStringList(const QStringList &lines)>;
    static void setCreditChoice(const CreditChoice &choice);
    // Tests answer the contract and summary-invoice dialogs: the data map out, false cancels.
    using QueryChoice = std::function<bool(QDialog *dialog, QVariantMap *data)>;
    static void setQueryChoice(const QueryChoice &choice);
    MispXteeDialog *xteeDialog() const { return m_xteeDialog; }

    // The accounting exports (billadminexports.cpp): the sales bills as an e-invoice file for
    // Merit or StandardBooks, and the server's Hansaraama file. Plain members, connected to their
    // buttons by setUpExports (as slots the form would connect them a second time by name).
    void exportBillsXML(bool standardBooks = false);
    void on_exportMeritXML_clicked();
    void on_exportStandardBooks_clicked();
    void on_exportHansa_clicked();
    void on_exportOptions_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The chosen tab's bold title fits its tab, whatever count a list's title carries.
    static void fitTabTitles(QTabWidget *tabs);
    void setUpHKTab();
    void setUpCashTab();
    void setUpBillList(BillsAdminView *view, int payor, int listCode);
    BillsAdminView *billList(const BillList &entry) const;
    void connectPeriod(const QString &suffix, QDateEdit *from, QDateEdit *to);
    // A doctor-only user gets the own row, fixed; others the saved row.
    void chooseDoctor(QComboBox *combo);
    // True when the period may be sent: narrowed by a patient or a bill number, or short enough.
    bool periodAllowed(const QDate &from, const QDate &to, bool narrowed);
    void payFromList(BillsAdminView *view);
    // The list whose "paid with options" entry was chosen pays its current row.
    void payFromSendingList();
    // A credit note's or a merge's hand-off: the bill to edit and save.
    void editHandedBill(const Data::Bill &bill);
    // Print, PDF and CSV of the eleven bill lists.
    void connectListOutputs();
    void printList(BillsAdminView *view, const QString &title, bool fund, bool pdf);
    void logFilter(const QString &area, const Data::Request &request);
    // True when the answer is the list of `type` and came; a failed list keeps the rows the lists
    // showed and says so.
    bool listArrived(const Data::Response &response, int type);
    // The clinics a bill or cash page offers: a clinic manager of a firm that locks clinics per
    // user gets the managed clinics only, everyone else every clinic after the "all" row.
    static QAbstractItemModel *clinicChoices();
    // A shared code list under an empty "all" first row, for the selectors that may narrow nothing.
    QAbstractItemModel *withAllRow(QAbstractItemModel *shared);
    // The cash desks of the signed-in clinic, refilled when the clinic changed since the last fill.
    void refreshDeskChoice();
    void setUpReportsTab();
    void setUpPackagesTab();
    void setUpExports();

    // Fund: the transmission's bills by id and what is still queued (billadminfund.cpp).
    void connectFundButtons();
    MispXteeDialog *fundFrame(const QString &title);
    // The clinic the Fund sees: the user's or the company's, or with "Clinics/locked" the one
    // the selector names when it has a registry code.
    Data::Clinic fundQueryClinic(const QComboBox *selector) const;
    static const CreditChoice &creditChoice();
    static bool runQueryDialog(QDialog *dialog, QVariantMap *data);
    void printFundTree(const char *viewName, bool summary, int mode);
    void sendNextBatch(const QByteArray &ssid, bool first);
    void takeResponse(const Data::Response &response);
    void handleBillAnswer(const QDomElement &response, const Data::Response &answer);
    void handleContracts(const QDomElement &response, const Data::Response &answer);
    void handleContractAddition(const QDomElement &response, const Data::Response &answer);
    void handleSummaryBills(const QDomElement &response);
    QAbstractItemView *packageList(int subTab) const;
    void refreshPackages();
    bool pushPackageStatus(uint packId, int status);
    void openFundRegister();

    MispXteeDialog *m_xteeDialog = nullptr;
    QList<QPair<quint32, QString>> m_rtaBills; // bill id and the Fund's number, in queue order
    // Behind a pointer, so that this header only declares a bill (the files that open the window are not
    // compiled again with every change to bill.h).
    std::unique_ptr<Data::BillList> m_rtaQueue;
    // The next batch goes to the Fund while this one's bills are read and marked; its answer,
    // should it come before they are, waits here.
    bool m_markingBatch = false;
    QList<Data::Response> m_heldAnswers;
    // A package's cancel across its tries: its bills' statuses, then its own.
    SaveAttempts m_packageBillsBack;
    SaveAttempts m_packageCancel;
    void setUpCashDeskButtons();
    void refreshPayments();

    QButtonGroup *m_pageButtons = nullptr;
    LoadingOverlay *m_loadingOverlay = nullptr;
    BillPaymentModel *m_paymentsModel = nullptr;
    ManagerReports *m_reports = nullptr;
    QSet<int> m_visitedPages;
    int m_filterMaxPeriod = 2;
    bool m_userRecordRead = false;

    // The page the window opens on: the one the user left when its button shows, else the first
    // page she is offered; -1 while none is (her record may still be on its way).
    int offeredPage() const;
    void showOfferedPage();
    int m_storedPage = 0;
    // The page shown in place of the stored one until the user's record has come; -1 for none.
    int m_standInPage = -1;
};
