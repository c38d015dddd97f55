// The bill administration window's accounting exports: the confirmed sales bills as one e-invoice
// file for Merit or StandardBooks, and the Hansaraama file the server's script makes.

#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billadmin/einvoice.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/lookupmemo.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/userfiles.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/wholefile.h"
#include "client/src/link/socket.h"
#include "client/src/payors/importexportwindow.h"
#include "client/lib/future/future.h"
#include "data/core/money.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextCodec>
#include <QTextStream>

namespace {

const char *const ExportDirKey = "Bills/ExportDir";
const char *const ExportCaption = "Vali kataloog kuhu koostatud failid salvestatakse ";

// Columns of billsAdminView the export reads.
enum ExportColumn { ExportBillId = 0, ExportPaidByPatient = 16, ExportDefaultPaymentType = 19 };

QString chooseExportFolder(QWidget *parent)
{
    const QString start = UserFiles::startFolder(Socket::value(ExportDirKey, Data::UserLevel, QString()).toString());
    return ModalDialogs::existingDirectory(parent, QString::fromLatin1(ExportCaption), start);
}

void rememberExportFolder(const QString &folder)
{
    if (Socket *socket = Socket::instance())
        socket->setValue(ExportDirKey, Data::UserLevel, folder);
}

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

} // namespace

void BillAdminDialog::setUpExports()
{
    exportMeritXML->setVisible(Socket::value("Modules/meritXML", Data::FirmLevel, false).toBool());
    exportStandardBooks->setVisible(Socket::value("Modules/sbXML", Data::FirmLevel, false).toBool());
    // The Hansaraama file is the firm's module; its code mapping is the manager's or the
    // accountant's.
    const bool hansa = Socket::value("Modules/hansa", Data::FirmLevel, false).toBool();
    const bool mapper = Socket::user().level() & (Data::User::ManagerLevel | Data::User::BillsLevel);
    exportHansa->setVisible(hansa);
    exportOptions->setVisible(hansa && mapper);
    exportOptions->setEnabled(ImportExportWindow::canOpenMapping());
    // The handlers are plain members, not slots, so the form's connection by name never reaches
    // them: each button is connected here, once.
    connect(exportMeritXML, &QAbstractButton::clicked, this, &BillAdminDialog::on_exportMeritXML_clicked);
    connect(exportStandardBooks, &QAbstractButton::clicked, this, &BillAdminDialog::on_exportStandardBooks_clicked);
    connect(exportHansa, &QAbstractButton::clicked, this, &BillAdminDialog::on_exportHansa_clicked);
    connect(exportOptions, &QAbstractButton::clicked, this, &BillAdminDialog::on_exportOptions_clicked);
}

namespace {

// What every invoice of a run shares: the firm's fine rate and decimals, read once, and the
// cities of the clinics, named once each.
struct RunParties
{
    QString fineRate;
    int decimals = 2;
    QHash<quint16, QString> cities;
};

// The buyer, the seller's city, the firm's fine rate and the clinic's account of a bill's invoice.
EInvoice::Parties eInvoiceParties(const Data::Bill &bill, RunParties *run)
{
    EInvoice::Parties parties;
    const Data::Patient patient = bill.patient();
    parties.buyerName = QStringLiteral("%1 %2").arg(patient.lastName(), patient.firstName());
    parties.buyerRegNo = QString::fromLatin1(patient.patientCode());
    const QString comp = bill.parameter(QStringLiteral("comp"));
    Model *model = Model::instance();
    if (!comp.isEmpty() && model && model->companyModel()) {
        uint companyId = comp.toUInt();
        if (companyId == 0)
            companyId = patient.company();
        CompanyModel *companies = model->companyModel();
        for (int row = 0; row < companies->rowCount(); ++row) {
            if (companies->index(row, 0).data(Qt::EditRole).toUInt() != companyId)
                continue;
            parties.buyerName = companies->index(row, 1).data().toString();
            parties.buyerRegNo = QString::fromLatin1(companies->company(companyId).regNo());
            break;
        }
    }
    const Data::Clinic clinic = bill.clinic();
    const quint16 city = clinic.city();
    auto named = run->cities.constFind(city);
    if (named == run->cities.constEnd())
        named = run->cities.insert(city, RegionModel::name(city));
    parties.sellerCity = *named;
    parties.fineRate = run->fineRate;
    const Data::ClinicBankAccountList accounts = clinic.accounts();
    if (!accounts.isEmpty())
        parties.account = QString::fromLatin1(accounts.first().account());
    parties.decimals = run->decimals;
    return parties;
}

} // namespace

void BillAdminDialog::on_exportMeritXML_clicked()
{
    exportBillsXML(false);
}

void BillAdminDialog::on_exportStandardBooks_clicked()
{
    exportBillsXML(true);
}

void BillAdminDialog::exportBillsXML(bool standardBooks)
{
    qDebug() << "[MeritXML] Export initiated.";
    QAbstractItemModel *list = billsCashView_5->model();
    if (!list)
        return;
    while (list->canFetchMore(QModelIndex()))
        list->fetchMore(QModelIndex());
    if (list->rowCount() == 0)
        return;
    QString folder = chooseExportFolder(this);
    if (folder.isEmpty())
        return;
    m_loadingOverlay->setTitle(QStringLiteral("Laadimine..."));
    m_loadingOverlay->show();
    rememberExportFolder(folder);
    folder = withSeparator(folder);

    const QDateTime now = Socket::dateTime();
    // Every bill of a month names the same few cities and clinics: each is read once for the run.
    const LookupMemo keepLookups;
    RunParties run;
    run.fineRate = EInvoice::fineRate(Socket::value("Bills/interest", Data::FirmLevel).toString(), standardBooks);
    run.decimals = serviceDecimals();
    QString document = EInvoice::documentStart(now);
    int invoices = 0;
    qint64 totalCents = 0;
    QStringList missing;
    QStringList refused;
    Socket *socket = Socket::instance();
    // Every bill is asked for at once and the answers taken in the list's order: a month's bills
    // one round trip after another would keep the accountant waiting for the link, not the work.
    struct Listed
    {
        QString billId;
        double paidByPatient;
        QString defaultPaymentType;
        Future<Data::Response> answer;
    };
    QList<Listed> listed;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QVariant billId = list->index(row, ExportBillId).data(Qt::EditRole);
        if (billId.isNull() || billId.toString().isEmpty())
            continue;
        Data::Request request(Data::BillListType, QString());
        request.setParameter(QStringLiteral("billId"), billId);
        listed.append({billId.toString(), list->index(row, ExportPaidByPatient).data(Qt::EditRole).toDouble(),
                       list->index(row, ExportDefaultPaymentType).data(Qt::EditRole).toString(),
                       socket ? socket->send(request, 3000) : Future<Data::Response>()});
    }
    for (const Listed &bill : listed) {
        // A future never sent is cancelled: it gives the empty answer at once.
        const Data::BillList bills = bill.answer.waitForResult(3000, Data::Response()).data().value<Data::BillList>();
        if (bills.size() != 1) {
            missing << bill.billId;
            continue;
        }
        // A deleted bill is listed among the approved ones, but it is no invoice of the books.
        if (bills.first().status().status() == Data::BillDeleted)
            continue;
        // What the standard would refuse is not cut to fit: the bill stays out, named, for the user to mend.
        // The parties are looked up once a bill: the check and the invoice read the same ones.
        const EInvoice::Parties parties = eInvoiceParties(bills.first(), &run);
        const QStringList problems = EInvoice::invoiceProblems(bills.first(), parties);
        if (!problems.isEmpty()) {
            refused += problems;
            continue;
        }
        const qint64 invoiceTotal =
            EInvoice::appendInvoice(&document, bills.first(), bill.paidByPatient, bill.defaultPaymentType, standardBooks, parties);
        // A month's file is megabytes: its room is taken once, by the first invoice's size, not in
        // steps that copy what was written.
        if (invoices == 0)
            document.reserve(int(document.size() * 1.1 * (listed.size() + 1)));
        ++invoices;
        totalCents += invoiceTotal;
    }
    document += EInvoice::documentEnd(invoices, totalCents);
    // A file of no invoice is one the standard refuses: nothing is written then.
    if (invoices == 0) {
        m_loadingOverlay->hide();
        QStringList reasons = refused;
        if (!missing.isEmpty())
            reasons << QStringLiteral("Server ei andnud arveid (id): %1").arg(missing.join(QStringLiteral(", ")));
        Notifier::warning(this, QStringLiteral("Eksport ebaõnnestus"),
                          QStringLiteral("Ühtegi arvet ei eksporditud, faili ei kirjutatud.\n%1").arg(reasons.join(QLatin1Char('\n'))));
        return;
    }

    const QString path = EInvoice::freeFileName(folder, now.date(), standardBooks);
    const QByteArray bytes = document.toUtf8();
    // A file the accounting program would refuse is not written at all.
    const QStringList problems = EInvoice::schemaProblems(bytes);
    if (!problems.isEmpty()) {
        m_loadingOverlay->hide();
        qWarning() << "e-invoice does not match its schema:" << problems;
        Notifier::warning(this, QStringLiteral("Eksport ebaõnnestus"),
                          QStringLiteral("E-arve fail ei vasta skeemile:\n%1").arg(problems.join(QLatin1Char('\n'))));
        return;
    }
    const bool written = WholeFile::write(path, bytes);
    m_loadingOverlay->hide();
    // A file that could not be written, or bills the server did not give, are said: a success
    // box over a short file would have the accountant book a wrong month.
    if (!written) {
        Notifier::warning(this, QStringLiteral("Eksport ebaõnnestus"),
                          QStringLiteral("Faili %1 kirjutamine ebaõnnestus.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!missing.isEmpty() || !refused.isEmpty()) {
        QStringList reasons = refused;
        if (!missing.isEmpty())
            reasons << QStringLiteral("Server ei andnud arveid (id): %1").arg(missing.join(QStringLiteral(", ")));
        Notifier::warning(this, QStringLiteral("Eksport ebaõnnestus"),
                          QStringLiteral("%1\nFaili %2 jäid need arved välja.")
                              .arg(reasons.join(QLatin1Char('\n')), QDir::toNativeSeparators(path)));
        return;
    }
    Notifier::information(this, QStringLiteral("Eksport lõpetatud"), QStringLiteral("Arved eksporditi kataloogi:\n%1").arg(folder));
}

void BillAdminDialog::on_exportHansa_clicked()
{
    QString folder = chooseExportFolder(this);
    if (folder.isEmpty())
        return;
    rememberExportFolder(folder);
    Data::Request request(Data::RunScriptType, QString());
    request.setParameter(QStringLiteral("script"), QStringLiteral("hansaraama.php"));
    request.setParameter(QStringLiteral("params"), QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("1"),
                                                              QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0"),
                                                              QStringLiteral("2"), QStringLiteral("0"), QString()});
    Socket *socket = Socket::instance();
    const Data::Response answer = socket ? socket->call(this, request, 30000) : Data::Response();
    const QString title = QStringLiteral("Hansaraama eksport");
    // A refused or lost run is not "nothing to export": the accountant would wait for bills
    // that never come.
    if (answer.status() != Data::StatusSuccess) {
        Notifier::warning(this, title, QStringLiteral("Eksport ebaõnnestus.\n%1").arg(answer.data().toString()));
        return;
    }
    const QByteArray data = answer.data().toByteArray();
    if (data.isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("Kõik arved on juba eksporditud."));
        return;
    }
    const QString path = EInvoice::freeHansaraamaName(withSeparator(folder), Socket::dateTime().date());
    if (!WholeFile::write(path, data)) {
        Notifier::warning(this, title, QStringLiteral("Faili %1 kirjutamine ebaõnnestus.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    Notifier::information(this, title, QStringLiteral("Andmed salvestati edukalt faili: %1").arg(QDir::toNativeSeparators(path)));
}

void BillAdminDialog::on_exportOptions_clicked()
{
    ImportExportWindow::openMapping(this);
}
