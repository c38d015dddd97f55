// The general page's bills for contract clients: the due instalments of the payment contracts
// (107 up to the end of the server's month) and the monthly run (`ContractBilling`) that bills
// them. The run re-reads the contracts right before it starts, so an instalment billed meanwhile
// elsewhere is not billed twice, and checks afterwards that every new bill reached its
// instalment.

#include "client/src/bills/contractsmodels.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/manager/contractbilling.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/messaging/messagetemplates.h"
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

    ContractBilling::Options options;
    options.monthEnd = endOfServerMonth();
    options.firmCode = Socket::value("Bills/caseCode", Data::FirmLevel, QString()).toString();
    options.mail = choice.yes;
    options.templateId = choice.templateId;
    ContractBilling billing(this, options);
    billing.run(entries);
    // Every instalment the run leaves without a bill, and why: the manager must not believe it
    // billed.
    const auto tellUnbilled = [this, &billing] {
        if (!billing.unbilled().isEmpty())
            Notifier::warning(this, tr("Arvete kinnitamine"),
                              tr("Osamakse jäi arveta: %1").arg(billing.unbilled().join(QStringLiteral("; "))));
    };
    if (billing.lacksServiceCode()) {
        Notifier::warning(this, tr("Arvete kinnitamine"), tr("Teenuse kood on sisestamata!"));
        tellUnbilled();
        return finish();
    }

    finish();
    tellUnbilled();
    const QHash<quint32, Data::Bill> &made = billing.made();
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
