/*
 * Lays out a framed panel with a close button above a bill tree, and turns a click on a row into
 * billClicked with the id from the row's first column. The owner sets the model through
 * billsView(); the panel itself loads nothing. Closing hides the panel and does not destroy it, so
 * the owner can show it again.
 */
#include "client/src/payments/billsdebtlistwidget.h"

#include "client/src/bills/billsmodel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

BillsDebtListWidget::BillsDebtListWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BillsDebtListWidget"));
    resize(660, 200);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    auto *top = new QHBoxLayout;
    top->addStretch();
    auto *close = new QToolButton(frame);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setIcon(QIcon(QStringLiteral(":/images/images/close.png")));
    close->setToolTip(tr("Sulge vaade"));
    top->addWidget(close);
    layout->addLayout(top);
    m_billsView = new BillsView(frame);
    m_billsView->setObjectName(QStringLiteral("billsView"));
    layout->addWidget(m_billsView);
    connect(close, &QToolButton::clicked, this, &BillsDebtListWidget::on_closeButton_clicked);
    connect(m_billsView, &QAbstractItemView::clicked, this, &BillsDebtListWidget::on_billsView_clicked);
}

void BillsDebtListWidget::on_closeButton_clicked()
{
    hide();
}

void BillsDebtListWidget::on_billsView_clicked(const QModelIndex &index)
{
    // The click may land in any column, so the id is read from column 0 of the same row.
    const QModelIndex first = index.model() ? index.sibling(index.row(), 0) : QModelIndex();
    emit billClicked(first.data().toUInt());
}
