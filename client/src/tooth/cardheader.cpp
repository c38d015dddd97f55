/*
 * Fills the insurance lines of the card's header and shows the list of overdue bills. The
 * insurance query answers through a signal: queryInsuredStatus() starts it, setInjuredStatus()
 * stores and displays the answer, and insuredStatus goes out only for a valid one. The debts list
 * gets a fresh model at each showDebts() call.
 */
#include "client/src/tooth/cardheader.h"

#include "client/src/cache/regionmodel.h"
#include "client/src/patients/patientinsurance.h"

#include "client/src/bills/billsmodel.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/link/socket.h"
#include "client/src/payments/billsdebtlistwidget.h"
#include "data/records/setting.h"
#include "data/records/billstatus.h"

#include <QLabel>

ToothCardHeader::ToothCardHeader(const Data::Appoint &appoint, QWidget *header, QWidget *card)
    : QObject(card), m_appoint(appoint), m_header(header), m_card(card)
{
}

// Null when the header or the named label is missing, so callers check the result before using it.
QLabel *ToothCardHeader::label(const char *name) const
{
    return m_header ? m_header->findChild<QLabel *>(QLatin1String(name)) : nullptr;
}

void ToothCardHeader::queryInsuredStatus()
{
    const Data::Patient patient = m_appoint.appPat();
    const bool fund = Socket::value("Company/HK", Data::FirmLevel, true).toBool();
    if (fund && patient.country() == RegionModel::HomeCountry && patient.est()) {
        // Owned by this object, so a query still open goes away with the header.
        auto *query = new Xtee::Injured(QString::fromLatin1(patient.patientCode()), this);
        connect(query, &Xtee::Injured::receivedResponse, this, &ToothCardHeader::setInjuredStatus);
        return;
    }
    for (const char *name : {"labelInjured", "labelInjuredValue"})
        if (QLabel *line = label(name))
            line->hide();
}

bool ToothCardHeader::pensioner(const Data::Injured &injured, const Data::Patient &patient)
{
    return PatientInsurance::elevatedBenefit(injured, patient);
}

void ToothCardHeader::setInjuredStatus(const Data::Response &response)
{
    m_injured = response.data().value<Data::Injured>();
    QLabel *value = label("labelInjuredValue");
    if (value)
        value->setText(m_injured.status());
    const bool valid = !m_injured.ssid().isEmpty() && m_injured.status() == QLatin1String("Kehtib");
    if (!valid) {
        // Appended so that the label's own style rules stay in force. The red text is seen only
        // when the answer has a personal code; without one both lines are hidden just below.
        if (value)
            value->setStyleSheet(value->styleSheet() + QStringLiteral(";color: red; font-weight: bold;"));
        if (m_injured.ssid().isEmpty()) {
            for (const char *name : {"labelInjured", "labelInjuredValue"})
                if (QLabel *line = label(name))
                    line->hide();
        }
        return;
    }
    emit insuredStatus(m_injured.ssid(), pensioner(m_injured, m_appoint.appPat()));
}

QWidget *ToothCardHeader::showDebts()
{
    if (!m_debtList)
        return nullptr;
    auto *model = new BillsModel(nullptr, m_appoint, Socket::user());
    // Narrows the model's own filter instead of replacing it.
    model->setFilter(model->filter()
                     + QStringLiteral(" AND payDate < CURRENT_TIMESTAMP AND status = %1").arg(Data::BillApproved));
    model->select();
    if (model->rowCount() == 0) {
        // The model has no parent yet, so it must be deleted by hand on this path.
        delete model;
        m_debtList->hide();
        return nullptr;
    }
    BillsView *view = m_debtList->billsView();
    // A view does not own its model: the old one is released here, after the event loop resumes,
    // and the new one is given the view as parent.
    if (QAbstractItemModel *old = view->model())
        old->deleteLater();
    model->setParent(view);
    view->setModel(model);
    view->setColumnHidden(BillsModel::Payor, true);
    view->setColumnHidden(BillsModel::Status, true);
    // Beside the debt label, in the card's coordinates.
    if (QLabel *debt = label("debtLabel")) {
        // mapTo() needs an ancestor of the label. A label 80 wide at (20, 40) in the card puts the
        // list at (111, 40).
        QWidget *card = m_debtList->parentWidget() ? m_debtList->parentWidget() : m_card;
        m_debtList->move(debt->mapTo(card, QPoint(debt->width() + 11, 0)));
    }
    m_debtList->show();
    m_debtList->raise();
    return m_debtList;
}
