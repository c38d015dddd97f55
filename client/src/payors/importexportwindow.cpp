/*
 * Lets the user pick files to import and runs their readers, and writes the server's export data
 * into a folder. A chosen file passes a first check in buttonClicked and its path then waits in a
 * line edit; importFiles later hands each filled edit to a MoneyImports reader through a parse
 * method. The parse methods share m_readerFailed, which importFiles clears before the run and
 * turns into m_lastRunSucceeded after it. Exports go the other way: exportFiles saves the user's
 * choices, collects the answers of the server's scripts in memory and only then writes files. The
 * mapping opener is shared by all windows and must be installed before a window is built for its
 * button to be enabled.
 */
#include "client/src/payors/importexportwindow.h"

#include "client/src/cache/createtables.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/userfiles.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/payors/import20022dialog.h"
#include "client/src/payors/import20022model.h"
#include "client/src/payors/moneyimports.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include "ui_importexportwindow.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include "client/src/kit/wiring.h"

namespace {

// Written once a folder has been chosen and read at the next export, so the folder dialog starts
// where the user last saved.
const char *const ExportFolderKey = "Bills/ExportDir";

// Ties together the user setting that remembers a check box, the server script that makes the data
// and the name the file gets after the day. exportFiles walks ExportKinds and its own list of
// check boxes with one index, so an entry added or moved here must be added or moved there too.
struct ExportKind
{
    const char *setting;
    const char *script;
    const char *file;
};

// In the order they are asked for.
const ExportKind ExportKinds[] = {{"Bills/ExportBills", "exportBills.php", "arved.txt"},
                                  {"Bills/ExportBillRows", "exportBillRows.php", "arve_read.txt"},
                                  {"Bills/ExportPayments", "exportPayments.php", "maksed.txt"},
                                  {"Bills/ExportClients", "exportClients.php", "kliendid.txt"},
                                  {"Bills/ExportVisits", "exportVisits.php", "visiidid.txt"}};

} // namespace

namespace {

Wiring::StaticHook<ImportExportWindow::MappingOpener> mappingOpenerHook("ImportExportWindow", "mappingOpener");

// Returns a reference, so setMappingOpener assigns to the same object that canOpenMapping and
// openMapping read.
ImportExportWindow::MappingOpener &mappingOpener()
{
    return *mappingOpenerHook;
}

} // namespace

ImportExportWindow::ImportExportWindow(QWidget *parent) : QWidget(parent), ui(new Ui::ImportExportWidget)
{
    // Without Qt::Window a widget with a parent is drawn inside that parent; the flag makes it a
    // window of its own while the parent still owns it.
    setWindowFlags(windowFlags() | Qt::Window);
    // Closing the window destroys it, so a plain pointer kept by the caller is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);

    // The ids are what buttonClicked acts on: 4 and 5 start the import and the export, the others
    // are the keys of its map of file choosers. An id changed here must be changed there.
    m_buttons = new QButtonGroup(this);
    m_buttons->addButton(ui->importServiceButton, 0);
    m_buttons->addButton(ui->importServiceProductButton, 1);
    m_buttons->addButton(ui->importPaymentButton, 2);
    m_buttons->addButton(ui->importProductButton, 3);
    m_buttons->addButton(ui->uploadFiles, 4);
    m_buttons->addButton(ui->downloadFiles, 5);
    m_buttons->addButton(ui->import20022Button, 6);
    connect(m_buttons, &QButtonGroup::idClicked, this, &ImportExportWindow::buttonClicked);
    // A group of its own, because its id 1 would otherwise be taken for importServiceProductButton
    // in buttonClicked.
    m_statementButtons = new QButtonGroup(this);
    m_statementButtons->addButton(ui->pushButton20022, 1);
    connect(m_statementButtons, &QButtonGroup::idClicked, this, &ImportExportWindow::button20022Clicked);
    // Read once, while the window is built: an opener installed later does not enable the button
    // of a window already open.
    ui->editProjectCodes->setEnabled(canOpenMapping());

    if (Socket *socket = Socket::instance())
        socket->sendTo(Data::Request(Data::ExportOptionsType, QString()), this, &ImportExportWindow::getExportOptions);

    // These boxes show what exportFiles saved for the user at the last export; a kind never saved
    // starts unticked.
    ui->exportBills->setChecked(Socket::value("Bills/ExportBills", Data::UserLevel, false).toBool());
    ui->exportBillRows->setChecked(Socket::value("Bills/ExportBillRows", Data::UserLevel, false).toBool());
    ui->exportPayments->setChecked(Socket::value("Bills/ExportPayments", Data::UserLevel, false).toBool());
    ui->exportClients->setChecked(Socket::value("Bills/ExportClients", Data::UserLevel, false).toBool());
    ui->exportVisits->setChecked(Socket::value("Bills/ExportVisits", Data::UserLevel, false).toBool());
    ui->allFiles->setChecked(Socket::value("Bills/ExportAll", Data::UserLevel, false).toBool());
    // The export period starts as a single day, with both ends on today's date.
    const QDate today = Socket::dateTime().date();
    ui->exportStart->setDate(today);
    ui->exportEnd->setDate(today);
}

// Defined here and not in the header, because unique_ptr can only delete Ui::ImportExportWidget
// where the type is complete, and the header merely declares it.
ImportExportWindow::~ImportExportWindow() = default;

quint8 ImportExportWindow::mappedVisitType(quint8 type, quint8 subType)
{
    return MoneyImports::mappedVisitType(type, subType);
}

// Receives the answer to the request sent by the constructor. The rows matter to the services
// import, where mappedVisitType looks up visit types in ExportOptions.
void ImportExportWindow::getExportOptions(Data::Response resp)
{
    CreateTables::createExportOptionsTable(resp);
}

// Starts the import or export for ids 4 and 5. For the other ids it lets the user choose a file,
// tests its first line and stores the path; nothing is imported until importFiles runs.
void ImportExportWindow::buttonClicked(int id)
{
    if (id == 4) {
        importFiles();
        return;
    }
    if (id == 5) {
        exportFiles();
        return;
    }
    // What one choose button needs: the edit that takes the path, the dialog's filter and the
    // field counts allowed in the first line. An empty counts list means that the number of fields
    // is not tested.
    struct Chooser
    {
        QLineEdit *edit;
        QString filter;
        QList<int> counts;
    };
    const QString text = QStringLiteral("Text files (*.txt);;CSV files (*.csv)");
    const QMap<int, Chooser> choosers = {{0, {ui->importServices, text, {3, 5, 13}}},
                                         {1, {ui->importServiceProduct, text, {5}}},
                                         {2, {ui->importPayments, text, {8}}},
                                         {3, {ui->importProducts, text, {20}}},
                                         {6, {ui->import20022, QStringLiteral("XML files (*.xml)"), {}}}};
    if (!choosers.contains(id))
        return;
    const Chooser chooser = choosers.value(id);
    const QString path = ModalDialogs::openFileName(this, QStringLiteral("Vali fail"), QString(), chooser.filter);
    // Cancelling the dialog is also the way to take a file out of the next import, since
    // importFiles passes over empty edits. The bank statement (id 6) is the exception and keeps
    // its earlier path.
    if (path.isEmpty()) {
        if (id != 6)
            chooser.edit->clear();
        return;
    }
    // Gives -1 for a file that cannot be opened and 0 for an empty one. The empty file passes this
    // test but fails the next, as 0 is in none of the counts lists; for XML only the opening is
    // tested.
    const int fields = MoneyImports::firstLineFields(path);
    if (fields < 0) {
        Notifier::warning(this, QStringLiteral("Fail"), QStringLiteral("Faili lugemine ebaõnnestus!"));
        return;
    }
    // A payments file whose first line has 7 fields stops here, as only 8 is allowed, and the edit
    // keeps the path it had before.
    if (!chooser.counts.isEmpty() && !chooser.counts.contains(fields)) {
        Notifier::warning(this, QStringLiteral("Fail"),
                          QStringLiteral("Olete valinud vale faili või faili struktuur ei ole sobilik!"));
        return;
    }
    chooser.edit->setText(path);
}

// Runs the reader of each filled edit, one after the other. A reader that fails does not stop
// those after it; the failure is only remembered for the closing message and for
// lastRunSucceeded().
void ImportExportWindow::importFiles()
{
    // The import waits for the server on the way: the statement's lines read meanwhile would be
    // asked for before the lines being imported reach it.
    ui->uploadFiles->setEnabled(false);
    ui->pushButton20022->setEnabled(false);
    // Made at the first import and then reused; as a child of the window it is deleted with it.
    if (!m_waitLabel) {
        m_waitLabel = new QLabel(QStringLiteral("Toimub andmete import.\nPalun oodake..."), this);
        m_waitLabel->setStyleSheet(
            QStringLiteral("background: white; border: 1px solid gray; font-size: 14px; padding-left: 20px;"));
        m_waitLabel->move(300, 80);
        m_waitLabel->setFixedSize(300, 80);
    }
    m_waitLabel->show();
    m_waitLabel->raise();
    // The parse methods can only set this flag, so without the reset one failed run would mark
    // every later run of this window as failed.
    m_readerFailed = false;
    int ran = 0;
    // The list order is the run order: products, services, service-products, receipts, statement.
    // Each edit is paired with the method that reads that same edit.
    const QList<QPair<QLineEdit *, void (ImportExportWindow::*)()>> readers = {
        {ui->importProducts, &ImportExportWindow::parseProducts},
        {ui->importServices, &ImportExportWindow::parseServices},
        {ui->importServiceProduct, &ImportExportWindow::parseServiceProduct},
        {ui->importPayments, &ImportExportWindow::parsePayments},
        {ui->import20022, &ImportExportWindow::parse20022}};
    for (const auto &reader : readers) {
        if (reader.first->text().isEmpty())
            continue;
        ++ran;
        (this->*reader.second)();
    }
    // A run without a file does not count as a success. With two files of which one is refused,
    // ran is 2 and m_readerFailed is true, so the result is false.
    m_lastRunSucceeded = ran > 0 && !m_readerFailed;
    // A reader that refused its file has said why; the run is then not reported as done.
    if (ran == 0)
        Notifier::warning(this, QStringLiteral("Andmete import"), QStringLiteral("Ühtegi faili ei ole valitud"));
    else if (!m_readerFailed)
        Notifier::information(this, QStringLiteral("Andmete import"), QStringLiteral("Andmete importimine lõpetatud!"));
    // There is no return above, so a run with no file or with a refused one also comes here and
    // gets its buttons back.
    m_waitLabel->hide();
    ui->uploadFiles->setEnabled(true);
    ui->pushButton20022->setEnabled(true);
}

void ImportExportWindow::parseProducts()
{
    // The or-assignment keeps an earlier reader's failure when this one succeeds, and it still
    // evaluates its right side when the flag is already set, so the import runs either way. The
    // other parse methods work alike.
    m_readerFailed |= !MoneyImports::importProducts(ui->importProducts->text(), this);
}

void ImportExportWindow::parseServices()
{
    m_readerFailed |= !MoneyImports::importServices(ui->importServices->text(), this);
}

void ImportExportWindow::parseServiceProduct()
{
    m_readerFailed |= !MoneyImports::importServiceProducts(ui->importServiceProduct->text(), this);
}

void ImportExportWindow::parsePayments()
{
    m_readerFailed |= !MoneyImports::importReceipts(ui->importPayments->text(), this);
}

void ImportExportWindow::parse20022()
{
    // A statement also counts as failed when a receipt in it could not be booked, so payments may
    // have been sent although the run is marked as failed.
    m_readerFailed |= !MoneyImports::importStatement(ui->import20022->text(), this);
}

// Fetches the statement lines from the server into the local table and opens the dialog on them.
// If the fetch fails, the dialog still opens after the warning, with the lines already held
// locally.
void ImportExportWindow::button20022Clicked(int)
{
    Socket *socket = Socket::instance();
    const Data::Response answer =
        socket ? socket->call(this, Data::Request(Data::BillPayment20022ListType, QString()), 3000) : Data::Response();
    // A failed answer would empty the table of lines the server still holds.
    if (answer.status() == Data::StatusSuccess)
        CreateTables::createBillsPayment20022List(answer);
    else
        Notifier::warning(this, QStringLiteral("Pangaväljavõtte import"),
                          QStringLiteral("Serveri pangaväljavõtte ridu ei õnnestunud lugeda."));
    // The model is read again only after the table has been renewed; in the other order the dialog
    // would show the earlier rows.
    Import20022Model::instance()->select();
    // The dialog has no parent, so it stays open when this window closes, and it deletes itself
    // when it is closed.
    auto *dialog = new Import20022Dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// Connected by its name: setupUi links on_<object>_<signal> slots to the widgets, so renaming the
// slot or the button cuts the link without a compile error.
void ImportExportWindow::on_editProjectCodes_clicked()
{
    openMapping(this);
}

// An empty function is accepted too and takes the opener away again.
void ImportExportWindow::setMappingOpener(const MappingOpener &opener)
{
    mappingOpener() = opener;
}


bool ImportExportWindow::canOpenMapping()
{
    return bool(mappingOpener());
}

void ImportExportWindow::openMapping(QWidget *parent)
{
    // Calling an empty std::function throws, so without an opener the call does nothing.
    if (const MappingOpener &open = mappingOpener())
        open(parent);
}

// Asks for a folder, saves the choices, runs one script for everything or one for each ticked
// kind, and writes the answers. Scripts come before files, so a failed script is reported before
// anything touches the disk.
void ImportExportWindow::exportFiles()
{
    const QString title = QStringLiteral("Andmete eksport");
    // The all-files box does not count as a kind: it only puts the ticked kinds into one file, so
    // at least one of them is needed with it as well.
    const bool anyKind = ui->exportBills->isChecked() || ui->exportBillRows->isChecked() || ui->exportPayments->isChecked()
        || ui->exportClients->isChecked() || ui->exportVisits->isChecked();
    if (!anyKind) {
        Notifier::information(this, title, QStringLiteral("Palun valige failid, mida soovite eksportida!"));
        return;
    }
    QString folder = ModalDialogs::existingDirectory(this, QStringLiteral("Vali kataloog kuhu koostatud failid salvestatakse "),
                                                     UserFiles::startFolder(Socket::value(ExportFolderKey, Data::UserLevel, QString()).toString()));
    // Leaving here, before the settings are stored, means that a cancelled export changes nothing.
    if (folder.isEmpty())
        return;
    Socket *socket = Socket::instance();
    // Must keep the order of ExportKinds, since index i picks from both: box 3 is saved as
    // Bills/ExportClients and runs exportClients.php.
    const QList<QCheckBox *> boxes = {ui->exportBills, ui->exportBillRows, ui->exportPayments, ui->exportClients, ui->exportVisits};
    if (socket) {
        socket->setValue(ExportFolderKey, Data::UserLevel, folder);
        for (int i = 0; i < boxes.size(); ++i)
            socket->setValue(ExportKinds[i].setting, Data::UserLevel, boxes.at(i)->isChecked());
        socket->setValue("Bills/ExportAll", Data::UserLevel, ui->allFiles->isChecked());
    }
    const QStringList dates = {ui->exportStart->date().toString(QStringLiteral("yyyy-MM-dd")),
                               ui->exportEnd->date().toString(QStringLiteral("yyyy-MM-dd"))};
    QMap<QString, QByteArray> files;
    QStringList failures;
    // Runs one script and sorts its answer into one of three outcomes: a failure is noted with the
    // server's text, data is kept under its file name, and an empty success leaves no trace
    // because there was nothing to export.
    const auto run = [&](const QString &script, const QStringList &params, const QString &file) {
        Data::Request request(Data::RunScriptType, QString());
        request.setParameter(QStringLiteral("script"), script);
        request.setParameter(QStringLiteral("params"), params);
        const Data::Response answer = socket ? socket->call(this, request, 30000) : Data::Response();
        if (answer.status() != Data::StatusSuccess) {
            failures << QStringLiteral("%1: %2").arg(file, answer.data().toString());
            return;
        }
        const QByteArray data = answer.data().toByteArray();
        if (!data.isEmpty())
            files.insert(file, data);
    };
    if (ui->allFiles->isChecked()) {
        // After the two dates come five flags. With bills and clients ticked they are 1, 0, 0, 0,
        // 1; the order of boxes would give 1, 0, 0, 1, 0 and so ask for visits in place of
        // clients.
        QStringList params = dates;
        // The flags' order is the script's: bills, bill rows, payments, visits, clients.
        for (QCheckBox *box : {ui->exportBills, ui->exportBillRows, ui->exportPayments, ui->exportVisits, ui->exportClients})
            params << (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        run(QStringLiteral("exportAll.php"), params, QStringLiteral("andmed.txt"));
    } else {
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes.at(i)->isChecked())
                run(QString::fromLatin1(ExportKinds[i].script), dates, QString::fromLatin1(ExportKinds[i].file));
        }
    }
    // A failed script is not "nothing new": the accountant would miss its records.
    if (!failures.isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("Eksport ebaõnnestus.\n%1").arg(failures.join(QLatin1Char('\n'))));
        // Scripts that did succeed still get their files written below; only a run without any
        // data ends here.
        if (files.isEmpty())
            return;
    } else if (files.isEmpty()) {
        Notifier::information(this, title, QStringLiteral("Kõik andmed on juba eksporditud!"));
        return;
    }
    // Qt gives paths with a forward slash also on Windows, and a drive root already ends with one,
    // so both forms are tested before a separator is added.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    // The day goes before the name, as in 20300105_arved.txt. A second export into the same folder
    // on the same day therefore replaces the file of the first.
    const QString day = Socket::dateTime().date().toString(QStringLiteral("yyyyMMdd"));
    QStringList unwritten;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(folder + day + QLatin1Char('_') + it.key());
        // A write that stores fewer bytes than given counts as failed, just like a file that does
        // not open. The loop goes on, so one message names every file that failed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(it.value()) != it.value().size())
            unwritten << QDir::toNativeSeparators(file.fileName());
    }
    if (!unwritten.isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("Neid faile ei õnnestunud kirjutada:\n%1").arg(unwritten.join(QLatin1Char('\n'))));
        return;
    }
    // After a failed script the user has already had a warning, so the files that were written are
    // not announced as a full success.
    if (failures.isEmpty())
        Notifier::information(this, title, QStringLiteral("Eksportfail salvestati edukalt kataloogi %1").arg(folder));
}
