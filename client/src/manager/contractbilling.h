#pragma once

// The month's bills for contract clients: each contract's first instalment due by the end of the
// server's month and not billed yet gets one bill, composed and approved in a bill editor that is
// never shown, optionally e-mailed, and recorded on its instalment (push 48). A run that mails
// nothing sends each bill without waiting for its answer and takes the answers up after; a bill
// whose answer is lost is resolved by its request as the editor's own save is (`BillPageSave`).
// Not a widget: the manager's window asks the questions and tells what was left.

#include "data/records/bill.h"
#include "data/records/contract.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

class ContractBilling
{
public:
    struct Options
    {
        // The end of the server's month: what is due by then is billed.
        QDate monthEnd;
        // The service code of the bills' row when the clinic names none ("Bills/caseCode").
        QString firmCode;
        // Mail each bill with this template, where the contract allows it.
        bool mail = false;
        quint32 templateId = 0;
    };

    ContractBilling(QWidget *parent, const Options &options);

    // Bills the contracts' due instalments, in the list's order.
    void run(const QList<Data::Contract> &contracts);

    // The bills made, by the id of the instalment each is for.
    const QHash<quint32, Data::Bill> &made() const { return m_made; }
    // Each instalment left without a bill, and why, in the run's order.
    QStringList unbilled() const { return m_unbilled.values(); }
    // The run stopped at a clinic with no service code for its bills, nor the firm's.
    bool lacksServiceCode() const { return m_lacksServiceCode; }

private:
    QWidget *m_parent;
    Options m_options;
    QHash<quint32, Data::Bill> m_made;
    // Keyed by the instalment's place in the run, so that they are named in the run's order
    // whenever their answers came.
    QMap<int, QString> m_unbilled;
    bool m_lacksServiceCode = false;

    void leaveUnbilled(int place, const Data::Contract &contract, const Data::BillPart &part, const QString &why);
    void linkToInstalment(Data::BillPart part, const Data::Bill &saved);
};
