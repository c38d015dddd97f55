#pragma once

// The payments list under the bill lists: a left click opens a payment; its menu (on the
// current row) opens, deletes (with the card reversal of a same-day card payment) and links a
// cash order to an unpaid bill of the patient. The view never edits the table: each change is
// pushed, confirmed by a re-read, and reported with refreshView for the window to reload.

#include "data/records/billparts.h"

#include <QTreeView>

class BillPaymentView : public QTreeView
{
    Q_OBJECT

public:
    // What the menu's entries carry.
    enum Entry { Open = 0, Delete = 1, LinkToBill = 2 };

    explicit BillPaymentView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // The entries of the current row's menu (text, entry); empty when no menu is shown.
    QList<QPair<QString, int>> menuEntries() const;
    // Carries out an entry on the current row's payment, as the menu does once it has closed.
    void runEntry(int entry);

    // The cash order's title: its "no", else the prefix of its direction, "-" and its id.
    static QString orderTitle(const Data::BillPayment &order);

signals:
    void refreshView();
    void showPayment(const Data::BillPayment &payment);

public slots:
    void on_this_clicked(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    quint32 currentPaymentId() const;
    void deletePayment(Data::BillPayment payment);
    // False (with the user told) when the reversal was refused and the user stops.
    bool reverseCardPayment(const Data::BillPayment &payment, bool *reversed);
    void linkOrder(const Data::BillPayment &order);

    Qt::MouseButton m_mouseButton = Qt::NoButton;
};
