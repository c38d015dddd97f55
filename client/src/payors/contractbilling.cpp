// The bills of a contract's due part payments, composed in a bill editor that is never shown.

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/payors/contractswidget.h"
#include "data/records/bill.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QLabel>

namespace {

// "p7" gives a week; the fortnight and both month rules give 14 days (the bill's own due-date
// choices do the same); anything else is a number of days, 0 when it is none.
int dueDays(const QByteArray &rule)
{
    if (rule == "p7")
        return 7;
    if (rule == "p14" || rule == "k1" || rule == "k3")
        return 14;
    return rule.trimmed().toInt();
}

// Parts paid before September 2011 belong to books that were already exported.
const QDate ExportedBefore(2011, 9, 1);

} // namespace

bool ContractsWidget::billDueParts(bool earlierMonths, const QDate &today)
{
    auto *busy = new QLabel(tr("Arve(te) koostamine.\nPalun oodake..."), this);
    busy->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray; font-size: 14px; padding-left: 20px;"));
    busy->move(150, 150);
    busy->resize(300, 80);
    busy->show();

    Data::BillPartList due;
    for (const Data::BillPart &part : m_contract.pList()) {
        if (part.payDate() <= today && part.parameters().value(QStringLiteral("billNo")).isEmpty()) {
            due << part;
            if (!earlierMonths)
                break;
        }
    }
    const Data::Clinic issuer = Model::billingClinic(quint16(m_contract.clinicId()), false);
    QString code = Socket::value("Bills/caseCode", Data::FirmLevel, QString()).toString();
    const QString clinicCode = issuer.parameter(QStringLiteral("CaseCode")).toString();
    if (!clinicCode.isEmpty())
        code = clinicCode;
    if (code.isEmpty()) {
        Notifier::warning(this, tr("Arvete kinnitamine"), tr("Teenuse kood on sisestamata!"));
        delete busy;
        return false;
    }

    Data::Patient patient = m_patient;
    if (Model *model = Model::instance()) {
        const Data::Patient known = model->patientListModel()->patient(uint(m_contract.patientId()), 2);
        if (known.id() != 0)
            patient = known;
    }
    Data::Appoint visit;
    visit.setAppPat(patient);
    visit.setAppDate(today);
    const int days = dueDays(Socket::value("Bills/dueDate", Data::FirmLevel, QByteArray("p7")).toByteArray());

    for (Data::BillPart part : due) {
        if (part.partId() == 0)
            continue;
        Data::Bill bill;
        QHash<quint8, Data::DiagnoseHash> diagnoses;
        diagnoses.insert(1, Data::DiagnoseHash({{QByteArray(), QByteArrayLiteral("-")}}));
        bill.setDiagnoses(diagnoses);
        bill.setBillStarted(part.payDate());
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setDoctor(Model::doctor(quint16(m_contract.doctorId()), false));
        bill.setPayDate(part.payDate().addDays(days));
        bill.setClinic(issuer);
        Data::StringMap parameters = bill.parameters();
        parameters.insert(QStringLiteral("contractId"), QString::number(m_contract.contractId()));
        parameters.insert(QStringLiteral("manualAdd"), QStringLiteral("true"));
        bill.setParameters(parameters);
        bill.setExported(part.payDate() < ExportedBefore);

        auto *editor = new BillDialog(visit, bill, false, false, this);
        // An editor that could not open the bill (the patient did not load) said so itself.
        if (!editor->isConstructed() || !editor->patientRows()) {
            editor->deleteLater();
            continue;
        }
        Data::BillRow row;
        row.setAmount(1.0);
        row.setVisitDate(visit.appDate());
        row.setServiceCode(code.toLatin1());
        row.setServiceDesc(Model::priceListItemName(code));
        row.setPrice(part.payAmount());
        editor->patientRows()->appendRow(row);
        editor->patientRows()->recalcTotal();
        editor->on_billApprove_clicked();
        const quint32 billId = editor->bill().billId();
        editor->deleteLater();
        // A bill the editor did not store leaves its part unbilled; the editor said why.
        if (billId == 0)
            continue;
        part.setBillId(billId);
        if (Socket *socket = Socket::instance())
            socket->write(Data::Response(Data::BillPartListType, QVariant::fromValue(Data::BillPartList{part})).toVariant());
        Data::BillPartList parts = m_contract.pList();
        for (Data::BillPart &stored : parts) {
            if (stored.partId() == part.partId())
                stored = part;
        }
        m_contract.setPList(parts);
    }
    delete busy;
    return true;
}
