// The bill editor's amounts: the Fund total, the patient and goods pages' VAT and final sums
// after the bill discount, the page titles with their sums, the approve-and-pay button, the
// discount reason's free text and the amount rules the rest of the editor uses. Every sum is
// added in whole cents; fields show the firm's fixed service decimals.

#include "client/src/billeditor/billdialog.h"

#include "client/src/billeditor/billfields.h"
#include "client/src/billeditor/billtabs.h"
#include "client/src/bills/accessrights.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/setting.h"

#include <QEvent>
#include <QTabBar>
#include <QVector>

namespace {

// A number typed with a point or a comma; anything else counts as 0.
double numberOf(QByteArray text)
{
    return text.trimmed().replace(',', '.').toDouble();
}

} // namespace

int serviceDecimals()
{
    // Money has cents: more decimals than two count as two.
    return qBound(0, Socket::value("Bills/serviceComma", Data::FirmLevel, 2).toInt(), 2);
}

double roundToServiceDecimals(double amount)
{
    return Money::round(amount, serviceDecimals());
}

QString serviceAmountText(double amount)
{
    const int decimals = serviceDecimals();
    return QString::number(Money::round(amount, decimals), 'f', decimals);
}


double applyDiscount(double amount, const QByteArray &discount, bool credit, double reference)
{
    return Money::afterDiscount(amount, discount, credit, reference, serviceDecimals());
}

void BillDialog::setHKTotal(const QString &total, bool eur)
{
    QString shown = total;
    // Without euro rows the model's sum is in kroons, unless the opening marked the bill as one.
    if (!eur && ui.labelTotalHK->text().contains(QLatin1String("EUR")))
        shown = Money::text(Money::fromKroons(total.toDouble()));
    ui.billTotal->setText(shown);
    setTabTitle(ui.tab_tk, shown);
    updateApprovePay();
}

void BillDialog::on_billTotal_textChanged(const QString &text)
{
    onPage(PatientPage, [this, text] { ui.billTotal_HKPaid->setText(text); });
}

void BillDialog::on_billTotal_2_textChanged(const QString &)
{
    on_patientDiscount_textChanged(ui.patientDiscount->text());
}

void BillDialog::on_billTotal_5_textChanged(const QString &)
{
    on_patientDiscount_2_textChanged(ui.patientDiscount_2->text());
}

void BillDialog::on_patientDiscount_textChanged(const QString &discount)
{
    recomputePage(false, discount);
}

void BillDialog::on_patientDiscount_2_textChanged(const QString &discount)
{
    recomputePage(true, discount);
}

// Both pages take a row's own discount off each unit, then the bill discount off the net sum
// and, in the same measure, off the VAT: the bill's one rule (data/records/billfigures.h).
void BillDialog::recomputePage(bool goods, const QString &discount)
{
    QLineEdit *totalField = goods ? ui.billTotal_5 : ui.billTotal_2;
    QLineEdit *vatField = goods ? ui.billTotal_vat2 : ui.billTotal_vat;
    QLineEdit *finalField = goods ? ui.billTotal_6 : ui.billTotal_3;
    const bool credit = m_bill.isCredit();
    const QByteArray billDiscount = discount.toLatin1();
    const int decimals = serviceDecimals();
    qint64 netCents = 0;
    qint64 vatCents = 0;
    if (BillsRowModel *model = goods ? goodsRows() : patientRows()) {
        const RowSums sums = rowSums(model, credit, decimals, goods ? 1 : 0);
        netCents = sums.net;
        vatCents = sums.vat;
    } else {
        netCents = Money::toCents(numberOf(totalField->text().toLatin1()));
    }
    Data::BillFigureRules rules;
    rules.credit = credit;
    rules.decimals = decimals;
    qint64 netOff = 0;
    qint64 vatOff = 0;
    Data::billDiscountOff(netCents, vatCents, billDiscount, rules, &netOff, &vatOff);
    const double vat = (vatCents - vatOff) / 100.0;
    const double total = (netCents - netOff + vatCents - vatOff) / 100.0;
    for (const auto &sum : {qMakePair(vatField, QString::number(vat, 'f', decimals)),
                            qMakePair(finalField, QString::number(total, 'f', decimals))}) {
        TextChange change(sum.first);
        sum.first->setText(sum.second);
    }
    setTabTitle(goods ? ui.tab_products : ui.tab_bill, finalField->text());
    updateApprovePay();
}

BillDialog::RowSums BillDialog::rowSums(BillsRowModel *model, bool credit, int decimals, int page)
{
    RowSums &sums = m_rowSums[page];
    if (sums.model == model && sums.credit == credit && sums.decimals == decimals)
        return sums;
    // Every change of the rows forgets the sums.
    connect(model, &QAbstractItemModel::modelReset, this, &BillDialog::forgetRowSums, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::layoutChanged, this, &BillDialog::forgetRowSums, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::dataChanged, this, &BillDialog::forgetRowSums, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsInserted, this, &BillDialog::forgetRowSums, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &BillDialog::forgetRowSums, Qt::UniqueConnection);
    connect(model, &QObject::destroyed, this, &BillDialog::forgetRowSums, Qt::UniqueConnection);
    sums = RowSums();
    sums.model = model;
    sums.credit = credit;
    sums.decimals = decimals;
    Data::BillFigureRules rules;
    rules.credit = credit;
    rules.decimals = decimals;
    for (const Data::BillRow &row : model->rows()) {
        // A row still being typed counts once it has its code and its text.
        if (row.serviceCode().isEmpty() || row.serviceDesc().isEmpty())
            continue;
        const Data::BillRowFigures figures = Data::billRowFigures(row, rules);
        sums.net += figures.net;
        sums.vat += figures.vat;
    }
    return sums;
}

void BillDialog::forgetRowSums()
{
    m_rowSums[0] = RowSums();
    m_rowSums[1] = RowSums();
}

void BillDialog::setTabTitle(QWidget *page, const QString &total)
{
    const int index = ui.billTab->indexOf(page);
    if (index < 0)
        return;
    const QString title = tr("%1 (%2)").arg(ui.billTab->tabWhatsThis(index), total);
    if (ui.billTab->tabText(index) == title)
        return;
    QTabBar *bar = ui.billTab->tabBar();
    if (!ui.billTab->isVisible() || bar->sizeHint().height() != bar->height()) {
        ui.billTab->setTabText(index, title);
        return;
    }
    // A title typed into changes only the bar: the tab widget's own relayout would repaint every
    // page at each keystroke.
    m_quietLayoutRequest = true;
    if (!bar->updatesEnabled()) {
        bar->setTabText(index, title);
        bar->resize(qMin(bar->sizeHint().width(), ui.billTab->width()), bar->height());
        return;
    }
    // And only its own tab, while no tab moves: the bar would repaint every tab, and the window
    // and the tab widget's frame beneath them.
    QVector<QRect> before;
    for (int tab = 0; tab < bar->count(); ++tab)
        before << bar->tabRect(tab);
    bar->setAttribute(Qt::WA_UpdatesDisabled, true);
    bar->setTabText(index, title);
    bar->setAttribute(Qt::WA_UpdatesDisabled, false);
    bool moved = false;
    for (int tab = 0; tab < bar->count() && !moved; ++tab)
        moved = bar->tabRect(tab) != before.at(tab);
    if (!moved) {
        // Within the tab, only the title's line changed.
        if (auto *billBar = qobject_cast<BillTabBar *>(bar))
            billBar->updateTitle(index);
        else
            bar->update(bar->tabRect(index));
        return;
    }
    bar->update();
    bar->resize(qMin(bar->sizeHint().width(), ui.billTab->width()), bar->height());
}

bool BillDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The bar's own relayout after a title was handled above.
    if (watched == ui.billTab && event->type() == QEvent::LayoutRequest && m_quietLayoutRequest) {
        m_quietLayoutRequest = false;
        return true;
    }
    return PersistentDialog::eventFilter(watched, event);
}

void BillDialog::updateApprovePay()
{
    bool rows = false;
    for (BillsRowModel *model : {patientRows(), goodsRows()}) {
        if (model && model->rowCount() > 0)
            rows = true;
    }
    // Paying needs the payment window, and a bill of a closed period takes no payment from here.
    // The lock reads the firm's settings and the server's date: asked last, only of a bill that
    // could be paid otherwise.
    const bool payable = ui.billApprove->isEnabled() && rows && bool(BillHooks::installed().payBills);
    const bool lockedPeriod = payable && m_bill.payor() != Data::Bill::HealthInsuranceFundPayor
                              && AccessRights::instance()->isBillingLocked(m_bill.billClosed());
    ui.billApprovePay->setEnabled(payable && !lockedPeriod);
}

void BillDialog::discountChanged(int)
{
    ui.editDiscountText->setVisible(ui.discountCombo->currentData().toString().contains(QLatin1String("muu")));
}

void BillDialog::discountChanged2(int)
{
    ui.editDiscountText2->setVisible(ui.discountCombo_2->currentData().toString().contains(QLatin1String("muu")));
}
