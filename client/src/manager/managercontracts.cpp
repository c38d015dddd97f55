// The general page's bills for contract clients: the due instalments of the payment contracts
// (107 up to the end of the server's month) and the monthly run that composes, approves and
// optionally e-mails one bill per instalment in a bill editor that is never shown, then records
// the bill on its instalment (push 48). The run re-reads the contracts right before it starts,
// so an instalment billed meanwhile elsewhere is not billed twice, and checks afterwards that
// every new bill reached its instalment.

#include "client/lib/future/localwait.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/contractsmodels.h"
#include "client/src/cache/lookupmemo.h"
#include "client/src/cache/model.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/messaging/messagetemplates.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/print/print.h"
#include "client/src/reports/managerreports.h"
#include "data/records/bill.h"
#include "data/records/clinic.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billfigures.h"
#include "ui_managerdialog.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSqlQueryModel>

#include <optional>
#include <utility>

namespace {

constexpr int ContractListWaitMs = 120000;
// How long the run waits for a bill's answer beyond the request's own time-out, which ends the
// wait first; this only stands in for a timer that could not run.
constexpr int BillAnswerMarginMs = 5000;
// Bills started before this belong to books already exported.
const QDate ContractExportedBefore(2011, 9, 1);

ManagerDialog::MailQuestion &mailQuestion()
{
    static ManagerDialog::MailQuestion question;
    return question;
}

QDate endOfServerMonth()
{
    const QDate today = Socket::dateTime().date();
    return QDate(today.year(), today.month(), today.daysInMonth());
}

// The question of the run: whether to mail the bills and with which template.
ManagerDialog::MailChoice askMailChoice()
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Arvete koostamine"),
                    QObject::tr("Kas soovite saata automaatseid e-maile?"), QMessageBox::Yes | QMessageBox::No);
    auto *grid = new QGridLayout;
    auto *templates = new QComboBox(&box);
    auto *model = new QSqlQueryModel(templates);
    model->setQuery(QStringLiteral("SELECT 0, '' UNION SELECT id, name FROM messageTemplates ORDER BY 2"));
    templates->setModel(model);
    templates->setModelColumn(1);
    auto *subject = new QLineEdit(&box);
    subject->setReadOnly(true);
    auto *text = new QPlainTextEdit(&box);
    text->setReadOnly(true);
    text->setFixedSize(400, 400);
    grid->addWidget(new QLabel(QObject::tr("Vali mall: "), &box), 0, 0);
    grid->addWidget(templates, 0, 1);
    grid->addWidget(new QLabel(QObject::tr("E-maili pealkiri: "), &box), 1, 0);
    grid->addWidget(subject, 1, 1);
    grid->addWidget(new QLabel(QObject::tr("E-maili sisu: "), &box), 2, 0, Qt::AlignTop);
    grid->addWidget(text, 2, 1);
    if (auto *layout = qobject_cast<QGridLayout *>(box.layout()))
        layout->addLayout(grid, 1, 1, 1, 3);
    quint32 chosen = 0;
    QObject::connect(templates, QOverload<int>::of(&QComboBox::currentIndexChanged), &box, [&](int row) {
        chosen = model->index(row, 0).data().toUInt();
        const Data::MessageTemplate found = chosen ? MessageTemplatesModel::templateById(int(chosen)) : Data::MessageTemplate();
        subject->setText(chosen ? found.subject().value("EST") : QString());
        text->setPlainText(chosen ? found.text().value("EST") : QString());
    });
    templates->setCurrentIndex(0);
    const bool yes = box.exec() == QMessageBox::Yes;
    return {yes, chosen};
}

} // namespace

void ManagerDialog::setMailQuestion(const MailQuestion &question)
{
    mailQuestion() = question;
}

void ManagerDialog::prepareContracts()
{
    m_contractsModel = new ContractsManagerModel(this);
    ui->viewContracts->setModel(m_contractsModel);
    ui->viewContracts->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->contractsNotice->hide();
    m_busyOverlay = new LoadingOverlay(this);
    m_busyOverlay->setTitle(tr("Toimub andmete salvestamine/laadimine!"));
    m_busyOverlay->hide();
}

bool ManagerDialog::loadContracts(Data::ContractList *all)
{
    Socket *link = Socket::instance();
    if (!link)
        return false;
    // Shown for the list unless the run shows it already: hiding it only to show it again lays
    // it out twice.
    const bool ownOverlay = m_busyOverlay->isHidden();
    if (ownOverlay)
        m_busyOverlay->show();
    const QDate monthEnd = endOfServerMonth();
    Data::Request request(Data::ContractListType, QString());
    request.setParameter(QStringLiteral("dateTo"), monthEnd);
    const Data::Response answer = link->call(this, request, ContractListWaitMs);
    if (ownOverlay)
        m_busyOverlay->hide();
    if (answer.status() != Data::StatusSuccess)
        return false;
    const Data::ContractList contracts = answer.data().value<Data::ContractList>();
    m_contractsModel->setContracts(contracts, monthEnd);
    if (all)
        *all = contracts;
    // No silent cap: the user learns that the list holds only the first instalments.
    if (m_contractsModel->overflow() > 0) {
        ui->contractsNotice->setText(tr("Nimekirjas on %1 esimest osamakset; ülejäänud tulevad järgmisel koostamisel.")
                                         .arg(m_contractsModel->rowCount()));
        ui->contractsNotice->show();
    } else {
        ui->contractsNotice->hide();
    }
    return true;
}

void ManagerDialog::on_btnContractsAdd_clicked()
{
    loadContracts();
}

void ManagerDialog::on_btnContractsApprove_clicked()
{
    if (m_contractRun || m_contractsModel->rowCount() == 0)
        return;
    m_contractRun = true;
    ui->btnContractsApprove->setEnabled(false);
    const auto finish = [this] {
        m_busyOverlay->hide();
        m_contractRun = false;
        ui->btnContractsApprove->setEnabled(true);
    };
    m_busyOverlay->setSubTitle(tr("Arvete koostamine.\nPalun oodake..."));
    m_busyOverlay->show();

    const MailChoice choice = mailQuestion() ? mailQuestion()() : askMailChoice();
    Data::MessageTemplate mailTemplate;
    if (choice.yes) {
        if (choice.templateId == 0) {
            Notifier::warning(nullptr, tr("Arvete kinnitamine"), tr("E-maili mall on valimata!"));
            return finish();
        }
        mailTemplate = MessageTemplatesModel::templateById(int(choice.templateId));
        if (mailTemplate.subject().value("EST").isEmpty()) {
            Notifier::warning(nullptr, tr("Arvete kinnitamine"), tr("E-maili pealkiri on seadistamata!"));
            return finish();
        }
    }

    // The run works on what the server holds now: an instalment billed meanwhile is skipped.
    if (!loadContracts()) {
        Notifier::warning(this, tr("Arvete kinnitamine"), tr("Lepingute laadimine ebaõnnestus."));
        return finish();
    }
    QList<Data::Contract> entries;
    for (int row = 0; row < m_contractsModel->rowCount(); ++row)
        entries << m_contractsModel->index(row, 0).data(Qt::UserRole).value<Data::Contract>();

    const QDate monthEnd = endOfServerMonth();
    const QString firmCode = Socket::value("Bills/caseCode", Data::FirmLevel, QString()).toString();
    QHash<QString, QString> codeNames;
    QHash<quint32, Data::Bill> made; // part id -> the bill made for it
    Model *shared = Model::instance();
    Socket *link = Socket::instance();
    BillDialog *editor = nullptr;

    // Each contract's first instalment due by the month's end and not billed yet.
    QList<QPair<Data::Contract, Data::BillPart>> due;
    for (const Data::Contract &contract : entries) {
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
            contractLists.insert(patientId, link->send(request, ContractListWaitMs));
        }
        // The first bill's two are awaited before the rest are asked: the server sends the answers
        // to requests that came together when it has made them all, and the editor, built on the
        // first bill, would wait for every patient's instead of being built meanwhile.
        if (place == 0) {
            patients.value(patientId).waitForResult(shared->patientListModel()->waitTimeout(), Data::Patient());
            if (link)
                contractLists.value(patientId).waitForResult(ContractListWaitMs, Data::Response(QString()));
        }
    }
    const BillDialog::ContractLists askedLists = [contractLists](quint32 patientId, Data::Response &answer) {
        const auto asked = contractLists.constFind(patientId);
        if (asked == contractLists.constEnd())
            return false;
        answer = asked->waitForResult(ContractListWaitMs, Data::Response(QString()));
        return true;
    };
    // The clinics and doctors do not change during the run: each is looked up once, here and in
    // the editor.
    const LookupMemo keepLookups;
    // Every instalment the run leaves without a bill, and why: the manager must not believe it
    // billed.
    // Keyed by the instalment's place in the run, so that they are named in the run's order
    // whenever their answers came.
    QMap<int, QString> unbilled;
    const auto leftUnbilled = [&unbilled](int place, const Data::Contract &contract, const Data::BillPart &part,
                                          const QString &why) {
        unbilled.insert(place, QStringLiteral("%1%2 %3 (%4)")
                                   .arg(contract.bCPref())
                                   .arg(contract.contractId())
                                   .arg(part.payDate().toString(QStringLiteral("dd.MM.yyyy")), why));
    };
    const auto tellUnbilled = [this, &unbilled] {
        if (!unbilled.isEmpty())
            Notifier::warning(this, tr("Arvete kinnitamine"),
                              tr("Osamakse jäi arveta: %1").arg(QStringList(unbilled.values()).join(QStringLiteral("; "))));
    };
    // A stored bill goes on its instalment (push 48, no answer: the re-read list tells).
    const auto linkToInstalment = [&made, link](Data::BillPart part, const Data::Bill &saved) {
        part.setBillId(saved.billId());
        Data::StringMap partParameters = part.parameters();
        partParameters.insert(QStringLiteral("billNo"), QString::fromLatin1(Data::billPrefixedNumber(saved)));
        part.setParameters(partParameters);
        made.insert(part.partId(), saved);
        if (link)
            link->write(Data::Response(Data::BillPartListType, QVariant::fromValue(Data::BillPartList{part})).toVariant());
    };

    // A run that mails nothing sends each bill's save without waiting for its answer: the server
    // stores one bill while the editor composes the next, and the answers are taken in the order
    // the bills went, so that they are numbered as one after another. A mail is made of the bill
    // as the server stored it, from the editor that holds it: a run that mails waits for each.
    struct Sending
    {
        int place = 0;
        Data::Contract contract;
        Data::BillPart part;
        Data::Bill sent;
        Future<Data::Response> answer;
        QElapsedTimer clock;
        int timeoutMs = 0;
    };
    QList<Sending> sending;
    std::optional<Sending> handedOn;
    const BillDialog::PageStore storeLater = [&handedOn, link](const Data::Request &request, int timeoutMs) {
        Sending sent;
        sent.sent = request.parameter(QStringLiteral("data")).value<Data::Bill>();
        sent.timeoutMs = timeoutMs;
        sent.clock.start();
        sent.answer = link->send(request, timeoutMs);
        handedOn = sent;
    };
    const auto answerOf = [this](const Sending &sent) {
        if (!sent.answer.isFinished()) {
            LocalWait wait(this);
            wait.until(sent.answer, qMax<qint64>(0, sent.timeoutMs - sent.clock.elapsed()) + BillAnswerMarginMs);
        }
    };
    const auto takeAnswers = [&] {
        // The server answers in the order asked: once the last bill's answer is there, the others
        // mostly are too, and are not waited for one by one.
        if (!sending.isEmpty())
            answerOf(sending.last());
        for (Sending &sent : sending) {
            answerOf(sent);
            const bool answered = sent.answer.isFinished() && !sent.answer.isCanceled() && sent.answer.resultCount() > 0;
            const Data::Response answer = answered ? sent.answer.resultAt(0) : Data::Response(QString());
            const bool unknown = answer.status() != Data::StatusSuccess
                                 && (sent.clock.elapsed() >= sent.timeoutMs || link->linkState() != Socket::Connected);
            Data::Bill saved;
            if (editor->takeStoreAnswer(sent.sent, answer, unknown, saved) && saved.billId() != 0)
                linkToInstalment(sent.part, saved);
            else
                leftUnbilled(sent.place, sent.contract, sent.part, tr("arvet ei salvestatud"));
        }
        sending.clear();
    };

    bool noServiceCode = false;
    for (int place = 0; place < due.size(); ++place) {
        const Data::Contract &contract = due.at(place).first;
        const Data::BillPart part = due.at(place).second;
        const Data::Clinic issuer = Model::billingClinic(quint16(contract.clinicId()), false);
        const QString clinicCode = issuer.parameter(QStringLiteral("CaseCode")).toString();
        const QString code = clinicCode.isEmpty() ? firmCode : clinicCode;
        if (code.isEmpty()) {
            noServiceCode = true;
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
        bill.setExported(monthStart < ContractExportedBefore);
        Data::StringMap parameters = bill.parameters();
        parameters.insert(QStringLiteral("contractId"), QString::number(contract.contractId()));
        parameters.insert(QStringLiteral("manualAdd"), QStringLiteral("true"));
        bill.setParameters(parameters);

        const auto asked = patients.constFind(quint32(contract.patientId()));
        const Data::Patient patient = asked == patients.constEnd()
                                          ? Data::Patient()
                                          : asked->waitForResult(shared->patientListModel()->waitTimeout(), Data::Patient());
        if (patient.id() == 0) {
            leftUnbilled(place, contract, part, tr("patsiendi andmeid ei saadud"));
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
            if (!choice.yes)
                editor->setPageStore(storeLater);
        }
        if (!editor->isConstructed() || !editor->patientRows()) {
            leftUnbilled(place, contract, part, tr("arveakent ei saanud avada"));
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
            handedOn->place = place;
            handedOn->contract = contract;
            handedOn->part = part;
            sending << *std::exchange(handedOn, std::nullopt);
            continue;
        }
        const Data::Bill saved = editor->bill();
        if (saved.billId() != 0) {
            if (choice.yes && contract.sMapValue(QStringLiteral("noEmail")) != QLatin1String("true"))
                editor->sendBillEmail(contract.sMapValue(QStringLiteral("cEmail")), int(choice.templateId));
            linkToInstalment(part, saved);
        } else {
            leftUnbilled(place, contract, part, tr("arvet ei salvestatud"));
        }
    }
    takeAnswers();
    if (editor)
        editor->deleteLater();
    if (noServiceCode) {
        Notifier::warning(this, tr("Arvete kinnitamine"), tr("Teenuse kood on sisestamata!"));
        tellUnbilled();
        return finish();
    }

    finish();
    tellUnbilled();
    if (made.isEmpty()) {
        loadContracts();
        return;
    }
    // The push has no answer: the re-read contracts tell whether each bill reached its
    // instalment, also one the list, full of instalments billed, has no room for.
    QStringList unmarked;
    Data::ContractList reread;
    if (loadContracts(&reread)) {
        QSet<quint32> marked;
        for (const Data::Contract &contract : qAsConst(reread)) {
            for (const Data::BillPart &listed : contract.pList()) {
                if (made.contains(listed.partId()) && listed.billId() == made.value(listed.partId()).billId())
                    marked.insert(listed.partId());
            }
        }
        for (auto it = made.constBegin(); it != made.constEnd(); ++it) {
            if (!marked.contains(it.key()))
                unmarked << QString::fromLatin1(Data::billPrefixedNumber(it.value()));
        }
    } else {
        for (const Data::Bill &bill : made)
            unmarked << QString::fromLatin1(Data::billPrefixedNumber(bill));
    }
    if (!unmarked.isEmpty())
        Notifier::warning(this, tr("Arvete kinnitamine"),
                          tr("Arve on tehtud, kuid osamaksele märkimata: %1").arg(unmarked.join(QStringLiteral(", "))));
}

void ManagerDialog::on_contractsPrint_clicked()
{
    if (Print *print = Print::instance())
        print->printTable(ui->viewContracts, QVariantMap{{QStringLiteral("title"), tr("Arved lepingulistele klientidele")}},
                          Print::Preview);
}

void ManagerDialog::on_contractsPDF_clicked()
{
    if (Print *print = Print::instance())
        print->printTable(ui->viewContracts, QVariantMap{{QStringLiteral("title"), tr("Arved lepingulistele klientidele")}},
                          Print::PdfFile);
}

void ManagerDialog::on_contractsCSV_clicked()
{
    ManagerReports::saveCSV(ui->viewContracts, ManagerReports::csvFileName(QStringLiteral("lepingud")));
}
