#pragma once

// The bill administration window "Arved": the Fund's bills and the sales bills behind a toolbar,
// each page filtered on the server (request 42) and listed per state from the local bill tables,
// with counts and totals per state.

#include "client/src/kit/persistentdialog.h"
#include "data/records/appoint.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/stream/response.h"

#include <QDate>
#include <QSet>

#include "ui_billadmindialog.h"

class BillsAdminView;
class LoadingOverlay;
class QButtonGroup;
class QComboBox;
class QRadioButton;

class BillAdminDialog : public PersistentDialog, public Ui::billAdminDialog
{
    Q_OBJECT

public:
    explicit BillAdminDialog(QWidget *parent = nullptr);
    ~BillAdminDialog() override;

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
    void changeToPaid2();
    void showBill(const Data::Bill &bill);
    void changeToPaid2_2();

    void on_filterButton_clicked();
    void on_filterButton_2_clicked();
    void showPayment(const Data::BillPayment &payment);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUpHKTab();
    void setUpCashTab();
    void setUpBillList(BillsAdminView *view, int payor, int listCode);
    void connectPeriod(const QString &suffix, QDateEdit *from, QDateEdit *to);
    // A doctor-only user gets the own row, fixed; others the saved row.
    void chooseDoctor(QComboBox *combo);
    // True when the period may be sent: narrowed by a patient or a bill number, or short enough.
    bool periodAllowed(const QDate &from, const QDate &to, bool narrowed);
    void payFromList(BillsAdminView *view);
    // Print, PDF and CSV of the eleven bill lists.
    void connectListOutputs();
    void printList(BillsAdminView *view, const QString &title, bool fund, bool pdf);
    void logFilter(const QString &area, const Data::Request &request);
    void setUpCashDeskButtons();
    void refreshPayments();

    QButtonGroup *m_pageButtons = nullptr;
    LoadingOverlay *m_loadingOverlay = nullptr;
    QSet<int> m_visitedPages;
    int m_filterMaxPeriod = 2;
    bool m_userRecordRead = false;
};
