#include "client/src/tooth/cardheader.h"

#include "client/src/patients/patientinsurance.h"

#include "client/src/bills/billsmodel.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/link/socket.h"
#include "data/records/setting.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

ToothCardHeader::ToothCardHeader(const Data::Appoint &appoint, QWidget *header, QWidget *card)
    : QObject(card), m_appoint(appoint), m_header(header), m_card(card)
{
}

QLabel *ToothCardHeader::label(const char *name) const
{
    return m_header ? m_header->findChild<QLabel *>(QLatin1String(name)) : nullptr;
}

void ToothCardHeader::queryInsuredStatus()
{
    const Data::Patient patient = m_appoint.appPat();
    const bool fund = Socket::value("Company/HK", Data::FirmLevel, true).toBool();
    if (fund && patient.country() == 49 && patient.est()) {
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
    auto *model = new BillsModel(nullptr, m_appoint, Socket::user());
    model->setFilter(model->filter() + QStringLiteral(" AND payDate < CURRENT_TIMESTAMP AND status = 2"));
    model->select();
    if (model->rowCount() == 0) {
        delete model;
        if (m_debts)
            m_debts->hide();
        return nullptr;
    }
    if (!m_debts) {
        m_debts = new QFrame(m_card);
        m_debts->setObjectName(QStringLiteral("debtList"));
        m_debts->setFrameShape(QFrame::Box);
        m_debts->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(m_debts);
        layout->setContentsMargins(2, 2, 2, 2);
        auto *view = new BillsView(m_debts);
        view->setObjectName(QStringLiteral("debtView"));
        layout->addWidget(view);
        m_debts->resize(520, 180);
        connect(view, &QAbstractItemView::clicked, this, [this, view](const QModelIndex &index) {
            const quint32 id = view->model()->index(index.row(), BillsModel::Id).data(Qt::EditRole).toUInt();
            m_debts->hide();
            if (id != 0)
                emit billClicked(id);
        });
    }
    auto *view = m_debts->findChild<BillsView *>(QStringLiteral("debtView"));
    if (QAbstractItemModel *old = view->model())
        old->deleteLater();
    model->setParent(view);
    view->setModel(model);
    view->setColumnHidden(BillsModel::Payor, true);
    view->setColumnHidden(BillsModel::Status, true);
    // Beside the debt label, in the card's coordinates.
    if (QLabel *debt = label("debtLabel")) {
        const QPoint at = debt->mapTo(m_card, QPoint(debt->width() + 11, 0));
        m_debts->move(at);
    }
    m_debts->show();
    m_debts->raise();
    return m_debts;
}
