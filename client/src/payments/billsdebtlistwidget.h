#pragma once

// A small panel listing bills (the owner gives its tree a model) that reports the bill clicked;
// the treatment card shows the patient's overdue bills in it.

#include <QWidget>

class BillsView;
class QModelIndex;

class BillsDebtListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BillsDebtListWidget(QWidget *parent = nullptr);

    BillsView *billsView() const { return m_billsView; }

signals:
    void billClicked(uint billId);

private slots:
    void on_closeButton_clicked();
    void on_billsView_clicked(const QModelIndex &index);

private:
    BillsView *m_billsView = nullptr;
};
