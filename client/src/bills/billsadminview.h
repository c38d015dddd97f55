#pragma once

// The list widget of the bills administration: one BillsAdminModel in a tree view without
// branches, its column layout, a left click that opens the bill and the menu of actions on the
// current row (not the row under the pointer). Every change is pushed, then the bill is read
// back; only a change the server shows is reported with refreshView.

#include "client/src/kit/hooktable.h"
#include "data/records/bill.h"

#include <QMetaMethod>
#include <QTreeView>

#include <functional>

class BillsAdminModel;
class QMenu;

class BillsAdminView : public QTreeView
{
    Q_OBJECT

public:
    // The menu's entries, in the order the menu lists them.
    enum Entry {
        DeleteFundBill = 1, StartMerge, MergeWith, CreditNotice, MarkSent, MarkNotSent, PaidByTransfer,
        PaidWithOptions, CreditNote, PaidWithoutPayments, UnpaidKeepPayments, DeleteBill, ShowPayments,
        ChangeComment, MoveToNotSent
    };
    Q_ENUM(Entry)

    // The actions that the bill actions feature carries out (Fund marks, merges, credit notes,
    // deletion) are registered here by entry; until one is, its entry is shown disabled. The
    // action gets the view and the bill id the entry was chosen on (the given id of
    // forceHKBill2, else the current row's).
    using BillAction = std::function<void(BillsAdminView *view, quint32 billId)>;
    static void setBillAction(Entry entry, const BillAction &action);
    static bool hasBillAction(Entry entry);
    // How an entry gets its work: its own slot, a registered bill action, or a signal the window
    // around the list connects. Every entry of the second kind without an action is named by the
    // application's wiring check; the window names each list whose entry of the third kind it
    // does not hear.
    enum class Work { Own, Action, Signal };
    static Work workOf(Entry entry);
    static HookTable registeredActions();
    // Whether a list of the payor and status filter offers the entry of the third kind (the rule of
    // fillMenu, for any user's rights).
    static bool offersSignalEntry(Entry entry, int payor, int filter);
    // The signals by which an entry's work reaches the window around the list: the entry's own
    // signal (the third kind), or the hand-off of a registered action that gives the window a
    // bill to edit (a credit note's editBill, a merge's editBill and mergeBill). Empty for the rest.
    static QList<QMetaMethod> heardSignals(Entry entry);
    // Whether a list of the payor and status filter offers an entry with signals the window
    // hears (for any user's rights, as fillMenu offers them).
    static bool offersHeardEntry(Entry entry, int payor, int filter);
    // Whether every signal of the entry is connected.
    bool isHeard(Entry entry) const;

    explicit BillsAdminView(QWidget *parent = nullptr);
    ~BillsAdminView() override;

    // Takes a BillsAdminModel and lays out its columns.
    void setModel(QAbstractItemModel *model) override;
    BillsAdminModel *adminModel() const;

    // Fills the menu of the current row; false when no menu is to be shown (no model, no current
    // row, or a patient bill that could not be fetched). contextMenuEvent opens what it fills.
    bool fillMenu(QMenu &menu);

    // The bill on which a merge was started (id 0 when none) and its number as shown.
    quint32 mergeSourceId() const { return m_mergeSourceId; }
    QString mergeSourceNo() const { return m_mergeSourceNo; }
    void setMergeSource(quint32 billId, const QString &billNo);

    // The id in column 0 of the current row; 0 without one.
    quint32 currentBillId() const;

signals:
    void changeToPaid2();
    void editBill(const Data::Bill &bill);
    void mergeBill(const Data::Bill &bill, uint oldBillId);
    void refreshView(Data::Bill::Payors payor);
    void showBill(const Data::Bill &bill);
    void showBillPayments(const QString &billNo);

public slots:
    void changeComment();
    void changeToPaid();
    void creditBill();
    void creditHKBill();
    void deleteHKBill();
    void forceHKBill();
    void forceHKBill2(uint billId = 0);
    void moveToApproved(uint billId = 0);
    void deleteCashBill();
    void mergeStartHKBill();
    void mergeDeleteHKBill();
    // Merges the started source into the current bill and hands it to the editor (editBill), or
    // with deleteBill for saving and writing the source off (mergeBill).
    void mergeHKBill(bool deleteBill = false);
    void payZeroBill();
    void payZeroBillBack();
    void rowClicked(const QModelIndex &index);
    void showPayments();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool canDeleteBill(const Data::Bill &bill) const;
    // The paid amount of the current row as shown (column 14).
    double shownPaid() const;
    void runAction(Entry entry, quint32 billId);
    // Asks for a one-line text; false when the user cancels.
    bool askText(const QString &title, const QString &label, QString &text);
    void pushStatus(int status, const QString &title, const QString &label);
    void reportDone();

    Qt::MouseButton m_button = Qt::NoButton;
    quint32 m_mergeSourceId = 0;
    QString m_mergeSourceNo;
};
