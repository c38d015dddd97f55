#pragma once

// The treatment card's patient header beside its quick facts: the Fund's insured status of the
// patient and the card's debts list of the patient's overdue bills beside the debt label.

#include "client/src/payments/billsdebtlistwidget.h"
#include "data/records/appoint.h"
#include "data/records/healthfund.h"
#include "data/stream/response.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

class ToothCardHeader : public QObject
{
    Q_OBJECT

public:
    // `header` holds the labels "labelInjured", "labelInjuredValue" and "debtLabel"; `card`
    // holds the debts list.
    ToothCardHeader(const Data::Appoint &appoint, QWidget *header, QWidget *card);

    // Asks the Fund when the firm works with it and the patient has an Estonian code; otherwise
    // the insured-status lines go.
    void queryInsuredStatus();
    void setInjuredStatus(const Data::Response &response);
    Data::Injured injured() const { return m_injured; }
    // Whether the patient counts as a pensioner for the Fund's prices (valid status only).
    static bool pensioner(const Data::Injured &injured, const Data::Patient &patient);

    // The card's debts list, a child of the card; the card opens the bill it reports.
    void setDebtList(BillsDebtListWidget *list) { m_debtList = list; }
    // The patient's overdue bills (status 2, pay date passed) in the debts list beside the debt
    // label; nothing when there are none. Null when nothing is shown.
    QWidget *showDebts();

signals:
    // A valid insured status: the personal code and whether the patient is a pensioner.
    void insuredStatus(const QByteArray &ssid, bool pensioner);

private:
    QLabel *label(const char *name) const;

    Data::Appoint m_appoint;
    QWidget *m_header;
    QWidget *m_card;
    Data::Injured m_injured;
    QPointer<BillsDebtListWidget> m_debtList;
};
