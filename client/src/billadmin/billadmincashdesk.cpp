// The cash page's entries that belong to no bill: cash taken in, cash paid out and gift cards
// sold, and the opening of a recorded cash-desk payment.

#include "client/src/billadmin/billadmindialog.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/payors/giftcarddialog.h"
#include "data/records/setting.h"

#include <QHBoxLayout>
#include <QSqlTableModel>
#include <QToolButton>
#include <QVBoxLayout>

// Each entry gives a button's name, text and slot. A button of that name already on the form is
// only connected; a missing one is made under the same object name, so a later lookup by name
// finds either kind.
void BillAdminDialog::setUpCashDeskButtons()
{
    struct Entry
    {
        const char *name;
        const char *text;
        void (BillAdminDialog::*slot)();
    };
    const Entry entries[] = {
        {"addGiftCard", "Kinkekaardi müümine", &BillAdminDialog::on_addGiftCard_clicked},
        {"addCashPaymentIn", "Lisa kassa sissetulek", &BillAdminDialog::on_addCashPaymentIn_clicked},
        {"addCashPaymentOut", "Lisa kassa väljaminek", &BillAdminDialog::on_addCashPaymentOut_clicked},
    };
    // The bare cash page gets the buttons here.
    QHBoxLayout *row = nullptr;
    for (const Entry &entry : entries) {
        if (auto *formed = findChild<QToolButton *>(QLatin1String(entry.name))) {
            connect(formed, &QToolButton::clicked, this, entry.slot);
            continue;
        }
        // Made at the first missing button only, so a form that has all three gets no extra row.
        if (!row) {
            row = new QHBoxLayout;
            row->setObjectName(QStringLiteral("cashDeskButtons"));
            if (auto *page = qobject_cast<QVBoxLayout *>(tabMoney->layout()))
                page->insertLayout(0, row);
        }
        auto *button = new QToolButton(tabMoney);
        button->setObjectName(QLatin1String(entry.name));
        button->setText(tr(entry.text));
        button->setIcon(QIcon(QStringLiteral(":/images/images/money_32x32.png")));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->addWidget(button);
        connect(button, &QToolButton::clicked, this, entry.slot);
    }
    if (row)
        row->addStretch();
    // Looked up after the loop, so the firm's setting shows or hides the gift card button whether
    // the form or the loop supplied it. Without the setting it stays hidden.
    if (auto *gift = findChild<QToolButton *>(QStringLiteral("addGiftCard")))
        gift->setVisible(Socket::value("Modules/giftCard", Data::FirmLevel, false).toBool());
}

// Common start of the three entries: the callers pass "0" for cash in and for gift cards, "1" for
// cash out.
Data::BillPayment BillAdminDialog::cashEntry(const QString &direction) const
{
    Data::BillPayment payment;
    payment.setClinicId(quint16(Socket::clinic().id()));
    payment.setDate(Socket::dateTime().date());
    payment.setBillType(4);
    payment.setParameter(QStringLiteral("direction"), direction);
    // The user's desk only where the clinic has a choice of desks.
    int desks = 0;
    if (Model *shared = Model::instance())
        desks = shared->cashDeskModel()->rowCount();
    // With no desk or a single one the parameter is left out; with two or more it is the user's
    // setting as text, "0" when none is saved.
    if (desks > 1)
        payment.setParameter(QStringLiteral("desk"), QString::number(Socket::value("Pay/desk", Data::UserLevel, 0).toInt()));
    return payment;
}

void BillAdminDialog::on_addCashPaymentIn_clicked()
{
    PaymentDialog dialog(cashEntry(QStringLiteral("0")), this);
    dialog.m_noSplit = true;
    dialog.m_prepayPending = true;
    dialog.m_hidePrePayTypes = true;
    // Called once the hide flag is set and before the dialog opens. The cash-out entry sets no
    // such flag and makes no such call.
    dialog.resetPayTypesModel();
    if (dialog.exec() == QDialog::Accepted)
        refreshPayments();
}

void BillAdminDialog::on_addCashPaymentOut_clicked()
{
    PaymentDialog dialog(cashEntry(QStringLiteral("1")), this);
    dialog.m_noSplit = true;
    dialog.m_prepayPending = true;
    if (dialog.exec() == QDialog::Accepted)
        refreshPayments();
}

void BillAdminDialog::on_addGiftCard_clicked()
{
    Data::BillPayment payment = cashEntry(QStringLiteral("0"));
    // The patient comes from the firm's setting; a missing setting, or text that is no number,
    // gives 0.
    payment.setPatientId(Socket::value("Modules/giftCardPatient", Data::FirmLevel, QString()).toUInt());
    GiftCardDialog dialog(payment, this);
    connect(&dialog, &GiftCardDialog::refreshView, this, &BillAdminDialog::refreshPayments);
    dialog.exec();
}

void BillAdminDialog::showPayment(const Data::BillPayment &payment)
{
    // A gift card opens in its own window whatever kind of money paid for it.
    if (payment.parameter(QStringLiteral("KK")) == QLatin1String("1")) {
        GiftCardDialog dialog(payment, this);
        connect(&dialog, &GiftCardDialog::refreshView, this, &BillAdminDialog::refreshPayments);
        dialog.exec();
    } else {
        PaymentDialog dialog(payment, this);
        dialog.exec();
    }
    // Runs after either window whatever its result, so a cancelled one refilters too.
    refreshPayments();
}

void BillAdminDialog::refreshPayments()
{
    // The filter handler runs first, so listeners get the signal after that call has returned.
    on_filterButton_4_clicked();
    emit paymentsRefreshed();
}
