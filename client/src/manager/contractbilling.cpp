#include "client/src/manager/contractbilling.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/billeditor/billpagesave.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/contractsmodels.h"
#include "client/src/cache/lookupmemo.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/records/billfigures.h"
#include "data/records/clinic.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QCoreApplication>

#include <optional>
#include <utility>

namespace {

constexpr int ContractListsWaitMs = 120000;
// Bills started before this belong to books already exported.
const QDate ContractsExportedBefore(2011, 9, 1);

QString runText(const char *text)
{
    return QCoreApplication::translate("ManagerDialog", text);
}

// A bill of the run whose save went out: the instalment it is for and its save.
struct BillSent
{
    int place = 0;
    Data::Contract contract;
    Data::BillPart part;
    BillPageSave::Sending save;
};

} // namespace

ContractBilling::ContractBilling(QWidget *parent, const Options &options) : m_parent(parent), m_options(options) {}

void ContractBilling::leaveUnbilled(int place, const Data::Contract &contract, const Data::BillPart &part, const QString &why)
{
    m_unbilled.insert(place, QStringLiteral("%1%2 %3 (%4)")
                                 .arg(contract.bCPref())
                                 .arg(contract.contractId())
                                 .arg(part.payDate().toString(QStringLiteral("dd.MM.yyyy")), why));
}

void ContractBilling::linkToInstalment(Data::BillPart part, const Data::Bill &saved)
{
    // No answer: the contracts read again tell.
    part.setBillId(saved.billId());
    Data::StringMap partParameters = part.parameters();
    partParameters.insert(QStringLiteral("billNo"), QString::fromLatin1(Data::billPrefixedNumber(saved)));
    part.setParameters(partParameters);
    m_made.insert(part.partId(), saved);
    if (Socket *link = Socket::instance())
        link->write(Data::Response(Data::BillPartListType, QVariant::fromValue(Data::BillPartList{part})).toVariant());
}

void ContractBilling::run(const QList<Data::Contract> &contracts)
{
    const QDate monthEnd = m_options.monthEnd;
    QHash<QString, QString> codeNames;
    Model *shared = Model::instance();
    Socket *link = Socket::instance();
    BillDialog *editor = nullptr;

    // Each contract's first instalment due by the month's end and not billed yet.
    QList<QPair<Data::Contract, Data::BillPart>> due;
    for (const Data::Contract &contract : contracts) {
        for (const Data::BillPart &candidate : contract.pList()) {
            if (ContractsManagerModel::awaitsBill(candidate, monthEnd)) {
                due.append(qMakePair(contract, candidate));
                break;
            }
        }
    }

    // Each patient's record and contract list are asked for at once before the first bill: the
    // server answers them while the bills are composed, instead of one waited round trip after
    // another per bill. The contract lists hold no instalments, which the run changes.
    QHash<quint32, Future<Data::Patient>> patients;
    QHash<quint32, Future<Data::Response>> contractLists;
    for (int place = 0; place < due.size(); ++place) {
        const quint32 patientId = quint32(due.at(place).first.patientId());
        if (patients.contains(patientId) || !shared)
            continue;
        patients.insert(patientId, shared->patientListModel()->patientFuture(patientId, 2));
        if (link) {
            Data::Request request(Data::ContractListType);
            request.setParameter(QStringLiteral("id"), patientId);
            contractLists.insert(patientId, link->send(request, ContractListsWaitMs));
        }
        // The first bill's two are awaited before the rest are asked: the server sends the answers
        // to requests that came together when it has made them all, and the editor, built on the
        // first bill, would wait for every patient's instead of being built meanwhile.
        if (place == 0) {
            patients.value(patientId).waitForResult(shared->patientListModel()->waitTimeout(), Data::Patient());
            if (link)
                contractLists.value(patientId).waitForResult(ContractListsWaitMs, Data::Response(QString()));
        }
    }
    const BillDialog::ContractLists askedLists = [contractLists](quint32 patientId, Data::Response &answer) {
        const auto asked = contractLists.constFind(patientId);
        if (asked == contractLists.constEnd())
            return false;
        answer = asked->waitForResult(ContractListsWaitMs, Data::Response(QString()));
        return true;
    };
    // The clinics and doctors do not change during the run: each is looked up once, here and in
    // the editor.
    const LookupMemo keepLookups;

    // A run that mails nothing sends each bill's save without waiting for its answer: the server
    // stores one bill while the editor composes the next, and the answers are taken in the order
    // the bills went, so that they are numbered as one after another. A mail is made of the bill
    // as the server stored it, from the editor that holds it: a run that mails waits for each.
    QList<BillSent> sending;
    std::optional<BillPageSave::Sending> handedOn;
    const BillDialog::PageStore storeLater = [&handedOn](const BillPageSave::Sending &save) { handedOn = save; };
    const auto takeAnswers = [&] {
        for (BillSent &sent : sending) {
            Data::Bill saved;
            const BillChanges::Outcome outcome = BillPageSave::take(m_parent, sent.save, saved);
            if (outcome == BillChanges::Outcome::Stored && saved.billId() != 0)
                linkToInstalment(sent.part, saved);
            else if (outcome == BillChanges::Outcome::Unknown)
                leaveUnbilled(sent.place, sent.contract, sent.part, runText("pole teada, kas arve salvestati"));
            else
                leaveUnbilled(sent.place, sent.contract, sent.part, runText("arvet ei salvestatud"));
        }
        sending.clear();
    };

    for (int place = 0; place < due.size(); ++place) {
        const Data::Contract &contract = due.at(place).first;
        const Data::BillPart part = due.at(place).second;
        const Data::Clinic issuer = Model::billingClinic(quint16(contract.clinicId()), false);
        const QString clinicCode = issuer.parameter(QStringLiteral("CaseCode")).toString();
        const QString code = clinicCode.isEmpty() ? m_options.firmCode : clinicCode;
        if (code.isEmpty()) {
            m_lacksServiceCode = true;
            break;
        }

        const QDate monthStart(part.payDate().year(), part.payDate().month(), 1);
        Data::Bill bill;
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setBillStarted(monthStart);
        bill.setBillClosed(monthStart);
        bill.setPayDate(part.payDate());
        bill.setDoctor(Model::doctor(quint16(contract.doctorId()), false));
        bill.setClinic(issuer);
        QHash<quint8, Data::DiagnoseHash> diagnoses;
        diagnoses.insert(1, Data::DiagnoseHash({{QByteArray(), QByteArrayLiteral("-")}}));
        bill.setDiagnoses(diagnoses);
        bill.setExported(monthStart < ContractsExportedBefore);
        Data::StringMap parameters = bill.parameters();
        parameters.insert(QStringLiteral("contractId"), QString::number(contract.contractId()));
        parameters.insert(QStringLiteral("manualAdd"), QStringLiteral("true"));
        bill.setParameters(parameters);

        const auto asked = patients.constFind(quint32(contract.patientId()));
        const Data::Patient patient = asked == patients.constEnd()
                                          ? Data::Patient()
                                          : asked->waitForResult(shared->patientListModel()->waitTimeout(), Data::Patient());
        if (patient.id() == 0) {
            leaveUnbilled(place, contract, part, runText("patsiendi andmeid ei saadud"));
            continue;
        }
        Data::Appoint visit;
        visit.setAppPat(patient);
        visit.setAppDate(monthEnd);

        // One hidden editor for the whole run, opened again on each bill: building its form costs
        // many times the bill's save.
        if (!editor || !editor->reopen(visit, bill)) {
            if (editor)
                editor->deleteLater();
            BillDialog::RunOptions run;
            run.contractLists = askedLists;
            run.unattended = true;
            editor = new BillDialog(visit, bill, false, false, nullptr, &run);
            // The hidden editor closes after every bill; as a window of its own it would walk
            // every widget of the program each time, looking for the last window left open.
            editor->setAttribute(Qt::WA_QuitOnClose, false);
            if (!m_options.mail)
                editor->setPageStore(storeLater);
        }
        if (!editor->isConstructed() || !editor->patientRows()) {
            leaveUnbilled(place, contract, part, runText("arveakent ei saanud avada"));
            continue;
        }
        if (!codeNames.contains(code))
            codeNames.insert(code, Model::priceListItemName(code));
        Data::BillRow row;
        row.setServiceCode(code.toLatin1());
        row.setServiceDesc(codeNames.value(code));
        row.setAmount(1.0);
        row.setPrice(part.payAmount());
        row.setVisitDate(monthEnd);
        editor->patientRows()->appendRow(row);
        editor->patientRows()->recalcTotal();
        editor->on_billApprove_clicked();
        if (handedOn) {
            sending << BillSent{place, contract, part, *std::exchange(handedOn, std::nullopt)};
            continue;
        }
        const Data::Bill saved = editor->bill();
        if (saved.billId() != 0) {
            if (m_options.mail && contract.sMapValue(QStringLiteral("noEmail")) != QLatin1String("true"))
                editor->sendBillEmail(contract.sMapValue(QStringLiteral("cEmail")), int(m_options.templateId));
            linkToInstalment(part, saved);
        } else {
            leaveUnbilled(place, contract, part, runText("arvet ei salvestatud"));
        }
    }
    takeAnswers();
    if (editor)
        editor->deleteLater();
}
