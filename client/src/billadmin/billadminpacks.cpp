// The fund packages of the bill administration window: sending a package and saving its files,
// cancelling, marking composed and crediting it. A cancel is a change the server answers; the
// other changes go to the server as pushes. The package lists are then asked for again.

#include "client/src/billadmin/billadmindialog.h"

#include "client/src/bills/billchanges.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/userfiles.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/saveattempts.h"
#include "client/src/link/socket.h"
#include "client/src/print/print.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace {

// Shared by the handlers here, so the warning about a missing selection reads the same whichever
// button was pressed.
const QString noPackageText = QStringLiteral("Ühtegi pakki ei ole valitud.");

// Reads one cell of the current row as its edit value, not its display text. The list and its
// model must exist, so the handlers check the list first. The columns used here are 0 for the
// package id, 2 and 3 for the period, 4 for the code, 5 for the clinic id, 7 for the status and 9
// for the credit mark; moving a column in the model means changing these numbers too.
QVariant packCell(const QAbstractItemView *list, int column)
{
    return list->model()->index(list->currentIndex().row(), column).data(Qt::EditRole);
}

// Accepts a null list, which packageList() gives when the view is not found. Qt keeps the
// selection and the current index apart, so both are asked: a row may be current without being
// selected, and packCell() reads the current row.
bool packSelected(const QAbstractItemView *list)
{
    return list && list->model() && list->model()->rowCount() > 0 && list->selectionModel()
        && list->selectionModel()->hasSelection() && list->currentIndex().isValid();
}

// The server names the files; only a plain name inside the chosen folder is written.
bool plainPackageFileName(const QString &name)
{
    // Both kinds of slash are refused on every platform, as are an empty name, "." and any name
    // containing "..". So "a.xml" passes, while "sub/a.xml" and "a..xml" do not.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0)) && name != QLatin1String(".");
}

// Asks for the bills of one package, with only the named fields. An empty list may mean an empty
// package, a missing socket or a call that brought no data; the callers can't tell these apart and
// treat them alike.
Data::BillList packageBills(QObject *context, quint32 packId, const QString &fields, int timeoutMs)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return {};
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("packId"), QVariant(uint(packId)));
    request.setParameter(QStringLiteral("fields"), fields);
    return socket->call(context, request, timeoutMs).data().value<Data::BillList>();
}

} // namespace

// Gives the list view of a sub-tab, or null when the number is out of range or the window has no
// such view. Callers pass the result through a null check before they read cells.
QAbstractItemView *BillAdminDialog::packageList(int subTab) const
{
    // The position in this table counts, not the number in the name: HKPackageViewDefault stands
    // at 3, so index 4 gives HKPackageView_4 and index 5 gives HKPackageView_5. A name added in
    // the middle would shift the indexes the handlers pass.
    static const char *const names[] = {"HKPackageView_1", "HKPackageView_2", "HKPackageView_3", "HKPackageViewDefault",
                                        "HKPackageView_4", "HKPackageView_5"};
    if (subTab < 0 || subTab >= int(sizeof names / sizeof *names))
        return nullptr;
    return findChild<QAbstractItemView *>(QLatin1String(names[subTab]));
}

void BillAdminDialog::refreshPackages()
{
    // The package lists are read again through the packages page's own filter.
    on_filterButton_3_clicked();
}

// Sends only the package id and the new status. The result tells the caller whether to go on; the
// lists are not read again here, so a caller that changes a status calls refreshPackages() itself.
bool BillAdminDialog::pushPackageStatus(uint packId, int status)
{
    Data::HKPackageStatus state;
    state.setPackageId(packId);
    state.setStatus(status);
    return BillChanges::push(this, Data::HKPackageStatusType, QVariant::fromValue(state));
}

// Has the server generate the package's files, then writes them to a folder the user picks. The
// save flag changes only the wording of the messages. True means each file was written in full;
// false covers a failure and also a user who closes the folder choice, and
// on_HKPackageSend_clicked() takes the package's status back in both cases.
bool BillAdminDialog::getHKPackage(uint packId, ushort clinicId, bool save)
{
    const QString title = save ? QStringLiteral("Tervisekassa paki salvestamine") : QStringLiteral("Tervisekassa paki edastamine");
    const QString failed =
        save ? QStringLiteral("Tervisekassa paki salvestamine ebaõnnestus.") : QStringLiteral("Tervisekassa paki edastamine ebaõnnestus.");
    // The registry number sent with the request comes from the package's own clinic if that has
    // one. Otherwise the socket's clinic serves, provided it has both a registry and a licence
    // number, and failing that the company.
    Data::Clinic clinic = clinicId != 0 ? ClinicListModel::clinic(clinicId) : Data::Clinic();
    if (clinic.id() == 0 || clinic.regNo().isEmpty())
        clinic = Socket::clinic().hasRegNoAndLicenceNo() ? Socket::clinic() : Model::company();
    Data::Request request(Data::HKPackageGenerateType, QString());
    request.setParameter(QStringLiteral("packId"), QVariant(packId));
    request.setParameter(QStringLiteral("regNo"), QVariant(clinic.regNo()));
    Socket *socket = Socket::instance();
    // The call may take up to 60 seconds. No socket and an answer without data both end as an
    // empty list, which the content check below turns into the failure warning.
    const Data::HKPackageList packages =
        socket ? socket->call(this, request, 60000).data().value<Data::HKPackageList>() : Data::HKPackageList();
    const QMap<QByteArray, QByteArray> generated = packages.isEmpty() ? QMap<QByteArray, QByteArray>() : packages.first().files();
    // One file with content is enough to go on. An answer with no files, or with empty ones only,
    // stops here before the user is asked for a folder.
    const bool anyContent = std::any_of(generated.cbegin(), generated.cend(), [](const QByteArray &content) {
        return !content.isEmpty();
    });
    if (!anyContent) {
        Notifier::warning(this, title, failed);
        return false;
    }
    // Files of a package that holds no bill are no package for the Fund, whatever they say.
    if (packageBills(this, packId, QStringLiteral("billId"), 10000).isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("%1\nPakis ei ole ühtegi arvet.").arg(failed));
        return false;
    }
    const Data::HKPackage package = packages.first();
    // The folder choice opens from the folder this user picked last time, kept as a user level
    // setting.
    const QString start = UserFiles::startFolder(Socket::value("Bills/HKPackDir", Data::UserLevel, QString()).toString());
    const QString folder = ModalDialogs::existingDirectory(
        this, QStringLiteral("Vali kataloog kuhu paki nr \"%1\" koostatud failid salvestatakse").arg(QString::fromUtf8(package.code())),
        start);
    // Closing the folder choice is no error, so no warning is shown, but the caller still gets
    // false because nothing was saved.
    if (folder.isEmpty())
        return false;
    // Stored before the files are written, so the folder is remembered even if some of them fail.
    if (socket)
        socket->setValue("Bills/HKPackDir", Data::UserLevel, folder);
    const QDir target(folder);
    QStringList missing;
    // The map is held in a local variable so that both iterators of the loop belong to the same
    // container.
    const QMap<QByteArray, QByteArray> files = package.files();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString name = QString::fromUtf8(it.key());
        // A refused name is handled like a failed write: it is listed and the loop goes on, so one
        // warning names all the files that were not saved. Files written before or after it stay
        // in the folder.
        if (!plainPackageFileName(name)) {
            missing << name;
            continue;
        }
        QFile file(target.filePath(name));
        // An existing file of the same name is overwritten. write() returns the number of bytes
        // taken, or -1, so a short write counts as a failure, while an empty file passes with 0
        // equal to 0. The flush brings out errors that would otherwise wait in the buffer until
        // close(), which returns nothing.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(it.value()) != it.value().size()
            || !file.flush()) {
            missing << name;
            continue;
        }
        file.close();
    }
    if (!missing.isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("%1\nSalvestamata failid:\n%2").arg(failed, missing.join(QLatin1Char('\n'))));
        return false;
    }
    return true;
}

// Marks the package as sent, then generates and saves its files, and opens the fund register only
// when both succeeded. If the files fail, the status goes back to composed.
void BillAdminDialog::on_HKPackageSend_clicked()
{
    QAbstractItemView *list = packageList(0);
    if (!packSelected(list)) {
        Notifier::warning(this, QStringLiteral("Tervisekassa paki edastamine"), noPackageText);
        return;
    }
    // Both cells are read before refreshPackages(), because reading the lists again can change the
    // selected row these values come from.
    const uint packId = packCell(list, 0).toUInt();
    const ushort clinicId = ushort(packCell(list, 5).toUInt());
    // The status is pushed before the files are asked for; if the push fails, no file is generated
    // and the lists stay as they are.
    if (!pushPackageStatus(packId, Data::HKPackageStatus::Sent))
        return;
    refreshPackages();
    // No further warning is needed here, since getHKPackage() has already told the user about a
    // failure, and a closed folder choice is the user's own decision.
    if (!getHKPackage(packId, clinicId, false)) {
        // Files that did not all land are no package at the Fund: it is composed again.
        pushPackageStatus(packId, Data::HKPackageStatus::Composed);
        refreshPackages();
        return;
    }
    openFundRegister();
}

// Cancels in two steps that depend on each other: the bills return to approved, and only when that
// is stored does the package become cancelled. Each step has its own reread function for the case
// where the server's answer did not arrive.
void BillAdminDialog::on_btnCancelPack_clicked()
{
    const QString title = QStringLiteral("Tervisekassa koondarve tühistamine");
    auto *tabs = findChild<QTabWidget *>(QStringLiteral("hkPacketsTabWidget"));
    // The first sub-tab uses its own list; any other sub-tab, or a window without the tab widget,
    // uses the second one.
    QAbstractItemView *list = packageList(tabs && tabs->currentIndex() == 0 ? 0 : 1);
    if (!packSelected(list)) {
        Notifier::warning(this, title, noPackageText);
        return;
    }
    // No is the default button, so pressing Enter by reflex leaves the package as it is.
    if (Questions::ask(this, title, QStringLiteral("Oled kindel, et soovid valitud paki tühistada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const uint packId = packCell(list, 0).toUInt();
    // The ids are needed to give each bill its new status. Without any bill the package is not
    // cancelled either, since an empty list may also be a failed read.
    const Data::BillList bills = packageBills(this, packId, QStringLiteral("billId"), 10000);
    if (bills.isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("Koondarve tühistamine ebaõnnestus."));
        return;
    }
    Data::BillStatusList statuses;
    for (const Data::Bill &bill : bills)
        statuses << Data::BillStatus(bill.billId(), Data::BillApproved);
    // The bills go back first, then the package: each is a change the server answers. Without
    // its answer the package is read again; sent again, a change is the first attempt's request,
    // which a server that stored it answers from its first answer.
    Socket *socket = Socket::instance();
    BillChanges::Change billsBack;
    billsBack.title = title;
    billsBack.reads = BillChanges::ReadAgain::FundPackage;
    // Decides from the package's present bills whether the change took effect. A failed read is
    // NoAnswer, which says nothing about the change. If two of three bills are approved the result
    // is Missing, as all of them must be.
    billsBack.reread = [this, socket, packId] {
        Data::Request read(Data::BillListType, QString());
        read.setParameter(QStringLiteral("packId"), QVariant(packId));
        read.setParameter(QStringLiteral("fields"), QStringLiteral("billId"));
        const Data::Response answer = socket->call(this, read, BillChanges::ConfirmTimeoutMs);
        if (answer.status() != Data::StatusSuccess)
            return BillChanges::Found::NoAnswer;
        const Data::BillList now = answer.data().value<Data::BillList>();
        // The check for an empty list is needed because all_of is true for an empty range; without
        // it a package with no bills would count as proof that the change was stored.
        return !now.isEmpty() && std::all_of(now.cbegin(), now.cend(), [](const Data::Bill &bill) {
            return bill.status().status() == Data::BillApproved;
        }) ? BillChanges::Found::Shown : BillChanges::Found::Missing;
    };
    // Any outcome but Stored ends the method, so the package is not cancelled while the state of
    // its bills is in doubt. The two steps use separate members for their attempts,
    // m_packageBillsBack here and m_packageCancel below, so that one does not take the other's
    // place.
    if (BillChanges::store(this, Data::Request(Data::BillStatusListType, Data::ChangeAction, QVariant::fromValue(statuses), QString()),
                           m_packageBillsBack, billsBack)
        != BillChanges::Outcome::Stored)
        return;
    Data::HKPackageStatus state;
    state.setPackageId(packId);
    state.setStatus(Data::HKPackageStatus::Cancelled);
    BillChanges::Change cancelled;
    cancelled.title = title;
    cancelled.reads = BillChanges::ReadAgain::FundPackage;
    // Here the package itself is read, by packageId. Exactly one package must come back and its
    // status must be cancelled; an empty list or several packages give Missing.
    cancelled.reread = [this, socket, packId] {
        Data::Request read(Data::HKPackageListType, QString());
        read.setParameter(QStringLiteral("packageId"), QVariant(packId));
        const Data::Response answer = socket->call(this, read, BillChanges::ConfirmTimeoutMs);
        if (answer.status() != Data::StatusSuccess)
            return BillChanges::Found::NoAnswer;
        const Data::HKPackageList package = answer.data().value<Data::HKPackageList>();
        return package.size() == 1 && package.first().status().status() == Data::HKPackageStatus::Cancelled
            ? BillChanges::Found::Shown
            : BillChanges::Found::Missing;
    };
    // If this step is not stored, the bills have already gone back to approved. Pressing the
    // button again runs both steps from the start.
    if (BillChanges::store(this, Data::Request(Data::HKPackageStatusType, Data::ChangeAction, QVariant::fromValue(state), QString()),
                           m_packageCancel, cancelled)
        != BillChanges::Outcome::Stored)
        return;
    refreshPackages();
}

// The second button needs no logic of its own, because the shared handler picks the list from the
// open sub-tab.
void BillAdminDialog::on_btnCancelPack_2_clicked()
{
    on_btnCancelPack_clicked();
}

// Sets a package of the second list back to composed. It only changes the status; no files are
// generated or saved.
void BillAdminDialog::on_btnMarkComposed_clicked()
{
    const QString title = QStringLiteral("Tervisekassa paki salvestamine");
    QAbstractItemView *list = packageList(1);
    if (!packSelected(list)) {
        Notifier::warning(this, title, noPackageText);
        return;
    }
    // A 1 in column 9 marks a credit package, which this action does not take. Saving and
    // crediting make the same check.
    if (packCell(list, 9).toInt() == 1) {
        Notifier::warning(this, QStringLiteral("Kreeditarve"), QStringLiteral("Palun valige pakk, mis ei ole kreedit."));
        return;
    }
    if (Questions::ask(this, title, QStringLiteral("Oled kindel, et soovid valitud paki märkida koostatuks?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (pushPackageStatus(packCell(list, 0).toUInt(), Data::HKPackageStatus::Composed))
        refreshPackages();
}

// Saves the files of an already listed package again without changing its status, so a failure
// here needs nothing undone.
void BillAdminDialog::on_btnSavePack_clicked()
{
    QAbstractItemView *list = packageList(1);
    if (!packSelected(list)) {
        Notifier::warning(this, QStringLiteral("Tervisekassa paki salvestamine"), noPackageText);
        return;
    }
    if (packCell(list, 9).toInt() == 1) {
        Notifier::warning(this, QStringLiteral("Kreeditarve"), QStringLiteral("Palun valige pakk, mis ei ole kreedit."));
        return;
    }
    if (getHKPackage(packCell(list, 0).toUInt(), ushort(packCell(list, 5).toUInt()), true))
        openFundRegister();
}

// Builds a credit package from chosen bills of the selected package, pushes it, and then offers to
// make new open bills from the same ones. The credit is complete before that offer, so declining
// it leaves the credit in place.
void BillAdminDialog::on_btnCreditPack_clicked()
{
    const QString title = QStringLiteral("Kreeditarve koostamine");
    QAbstractItemView *list = packageList(1);
    if (!packSelected(list)) {
        Notifier::warning(this, title, noPackageText);
        return;
    }
    if (packCell(list, 9).toInt() == 1) {
        Notifier::warning(this, QStringLiteral("Kreeditarve"), QStringLiteral("Palun valige pakk, mis ei ole kreedit."));
        return;
    }
    const uint packId = packCell(list, 0).toUInt();
    // The five fields are the ones used below: the id, the two parts of the serial number, the
    // closing date and the sum. These records are therefore partial, and the copies at the end are
    // made from bills read again without a field list.
    const Data::BillList bills =
        packageBills(this, packId, QStringLiteral("billId,billSerialno,billNo,billClosed,billSum"), 10000);
    if (bills.isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("Kreeditarve koostamine ebaõnnestus.\nEi leitud ühtegi arvet."));
        return;
    }
    QStringList lines;
    // The user picks lines of text, so this map leads from the bill number in a line back to the
    // bill.
    QMap<QString, Data::Bill> byNumber;
    for (const Data::Bill &bill : bills) {
        const QString number = QString::fromUtf8(Data::billSerialNumber(bill));
        // The tab separates number and date and is what the lookup below cuts at: "12", a tab and
        // "05.03.2020" gives back "12". Changing the separator here means changing it there.
        lines << number + QLatin1Char('\t') + bill.billClosed().toString(QStringLiteral("dd.MM.yyyy"));
        byNumber.insert(number, bill);
    }
    // The lines sort as text, so number 10 comes before number 9.
    lines.sort();
    QStringList chosen;
    // When a choice function is set, it receives the lines and answers in place of the dialog. It
    // should return lines exactly as given, since they are looked up by their number part.
    if (const CreditChoice &choice = creditChoice()) {
        chosen = choice(lines);
    } else {
        // The list widget lives on the stack of this branch, so the selection can still be read
        // after the question has closed. Any answer but Ok leaves nothing chosen, which ends the
        // method below.
        QListWidget choices;
        choices.setObjectName(QStringLiteral("creditBills"));
        choices.setSelectionMode(QAbstractItemView::MultiSelection);
        choices.addItems(lines);
        if (Questions::askWith(this, QMessageBox::NoIcon, title, QStringLiteral("Vali arved, millele soovid koostada kreeditarve:"),
                               &choices, QMessageBox::Ok | QMessageBox::Cancel, QStringLiteral("Koosta"))
            == QMessageBox::Ok)
            for (const QListWidgetItem *item : choices.selectedItems())
                chosen << item->text();
    }
    if (chosen.isEmpty())
        return;
    Data::HKPackage credit;
    credit.setHKCode(Socket::value("Bills/HKPack", Data::FirmLevel, QByteArray()).toByteArray());
    credit.setDateCreated(Socket::dateTime().date());
    // The credit takes its period and code from the selected row, so it covers the same dates as
    // the package it credits.
    credit.setDateFrom(packCell(list, 2).toDate());
    credit.setDateTo(packCell(list, 3).toDate());
    credit.setCode(packCell(list, 4).toByteArray());
    Data::HKPackageStatus credited;
    // The status object refers to the credited package by its id and repeats the status shown in
    // its row; the status of that package is not changed by this.
    credited.setPackageId(packId);
    credited.setStatus(packCell(list, 7).toInt());
    credit.setStatus(credited);
    // The sum is kept in whole cents, as adding doubles would let rounding errors build up: 0.10
    // and 0.20 are added as 10 and 20 and give exactly 30.
    qint64 cents = 0;
    Data::BillStatusList statuses;
    for (const QString &line : qAsConst(chosen)) {
        // value() gives an empty bill for an unknown number. Its id is 0, so such a line is left
        // out of both the sum and the list.
        const Data::Bill bill = byNumber.value(line.section(QLatin1Char('\t'), 0, 0));
        if (bill.billId() == 0)
            continue;
        cents += Money::toCents(bill.billSum());
        statuses << Data::BillStatus(bill.billId(), Data::BillSentToFund);
    }
    if (statuses.isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("Ei leitud ühtegi arvet."));
        return;
    }
    // The parameters are taken from the credit, extended and set back, so those it already has are
    // kept. The count is the number of bills found, not the number of lines chosen.
    Data::StringMap parameters = credit.parameters();
    parameters.insert(QStringLiteral("credit"), QStringLiteral("1"));
    parameters.insert(QStringLiteral("cnt"), QString::number(statuses.size()));
    // Estonia changed from the kroon to the euro on 1 January 2011. A period ending on 31.12.2010
    // is marked EEK, while one ending on 01.01.2011 gets no currency mark.
    if (credit.dateTo() < QDate(2011, 1, 1))
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EEK"));
    credit.setParameters(parameters);
    // Back from cents to the main unit: 1250 cents become 12.5.
    credit.setTotal(double(cents) / 100.0);
    credit.setList(statuses);
    if (!BillChanges::push(this, Data::HKPackageType, QVariant::fromValue(credit)))
        return;
    refreshPackages();
    // Yes is the default here, unlike in the other questions of the package buttons.
    if (Questions::ask(this, title, QStringLiteral("Kas soovite valitud arvetest koostada uued arved ja need märgitakse kinnitamata?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    Socket *socket = Socket::instance();
    Data::Request request(Data::BillListType, QString());
    // The ids come from the credited bills, so lines skipped above get no copy. Each bill is read
    // in full with its own call.
    for (const Data::BillStatus &status : qAsConst(statuses)) {
        if (!socket)
            break;
        request.setParameter(QStringLiteral("billId"), QVariant(uint(status.billId())));
        const Data::BillList found = socket->call(this, request, 3000).data().value<Data::BillList>();
        // A bill that can't be read as exactly one record is skipped, and the others are still
        // copied.
        if (found.size() != 1 || found.first().billId() == 0)
            continue;
        Data::Bill copy = found.first();
        // Id 0 in both the bill and its status, together with the new-bill action, makes this a
        // separate open bill; with the old id it would refer to the credited one.
        copy.setBillId(0);
        copy.setStatus(Data::BillStatus(0, Data::BillOpen));
        copy.setAction(Data::BillNewAction);
        // A failed push ends the loop. Copies pushed before it remain, and so does the credit
        // package.
        if (!BillChanges::push(this, Data::BillType, QVariant::fromValue(copy)))
            return;
    }
}

// Prints the summary invoice of the selected package. It reads the package first and, unless it is
// a prosthetics summary, also its bills, which must not be empty.
void BillAdminDialog::printHKPack()
{
    const QString title = QStringLiteral("Tervisekassa koondarve koostamine");
    auto *tabs = findChild<QTabWidget *>(QStringLiteral("hkPacketsTabWidget"));
    const int subTab = tabs ? tabs->currentIndex() : 0;
    // Sub-tabs 0 and 1 match their index, while any later one uses index 4, which is
    // HKPackageView_4 in the table of packageList().
    QAbstractItemView *list = packageList(subTab == 0 ? 0 : subTab == 1 ? 1 : 4);
    if (!packSelected(list)) {
        Notifier::warning(this, title, noPackageText);
        return;
    }
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    const uint packId = packCell(list, 0).toUInt();
    Data::Request request(Data::HKPackageListType, QString());
    request.setParameter(QStringLiteral("packageId"), QVariant(packId));
    const Data::HKPackageList packages = socket->call(this, request, 10000).data().value<Data::HKPackageList>();
    if (packages.isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("Koondarve koostamine ebaõnnestus."));
        return;
    }
    Data::HKPackage package = packages.first();
    // A prosthetics summary package prints from its own lines.
    if (package.status().status() != Data::HKPackageStatus::ProstheticsSummary) {
        // The same request is used again with another type. The id is added under a second name,
        // because the package query takes packageId and the bill query takes packId.
        request.setType(Data::BillListType);
        request.setParameter(QStringLiteral("packId"), QVariant(packId));
        const Data::BillList bills = socket->call(this, request, 30000).data().value<Data::BillList>();
        if (bills.isEmpty()) {
            Notifier::warning(this, title, QStringLiteral("Koondarve koostamine ebaõnnestus."));
            return;
        }
        package.setBillList(bills);
    }
    if (Print *printer = Print::instance())
        printer->print(Print::HKPACK, QVariant::fromValue(package), Print::UserMode, nullptr);
}

// Prints those bills of the selected package that the health insurance fund pays and that contain
// at least one row with service code 5999.
void BillAdminDialog::on_printProthesisBills_clicked()
{
    const QString title = QStringLiteral("Proteesiarvete printimine");
    auto *tabs = findChild<QTabWidget *>(QStringLiteral("hkPacketsTabWidget"));
    QAbstractItemView *list = packageList(tabs && tabs->currentIndex() == 0 ? 0 : 1);
    if (!list || !list->model() || list->model()->rowCount() == 0 || !list->selectionModel()
        || !list->selectionModel()->hasSelection()) {
        Notifier::warning(this, title, noPackageText);
        return;
    }
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    const uint packId = packCell(list, 0).toUInt();
    const QString failed = QStringLiteral("Proteesiarvete printimine ebaõnnestus");
    Data::Request request(Data::HKPackageListType, QString());
    request.setParameter(QStringLiteral("packageId"), QVariant(packId));
    // This answer only shows that the package can be read; its content is not used.
    if (socket->call(this, request, 10000).data().value<Data::HKPackageList>().isEmpty()) {
        Notifier::warning(this, title, failed);
        return;
    }
    request.setType(Data::BillListType);
    request.setParameter(QStringLiteral("packId"), QVariant(packId));
    const Data::BillList bills = socket->call(this, request, 30000).data().value<Data::BillList>();
    if (bills.isEmpty()) {
        Notifier::warning(this, title, failed);
        return;
    }
    Data::BillList prostheses;
    for (const Data::Bill &bill : bills) {
        if (bill.payor() != Data::Bill::HealthInsuranceFundPayor)
            continue;
        // The rows are copied into a local list so that begin and end come from the same
        // container. One matching row is enough, and the bill is then added once and printed
        // whole: rows with codes 1001, 5999 and 5999 still give one bill.
        const Data::BillRowList rows = bill.rows();
        if (std::any_of(rows.cbegin(), rows.cend(), [](const Data::BillRow &row) { return row.serviceCode() == "5999"; }))
            prostheses << bill;
    }
    if (prostheses.isEmpty()) {
        Notifier::warning(this, title, QStringLiteral("Pakis ei leidu ühtegi proteesiarvet"));
        return;
    }
    // The number in the question counts bills, not rows, and is known only after the filtering
    // above.
    if (Questions::ask(this, title, QStringLiteral("Pakis on %1 proteesiarvet. Kas soovite need välja printida?").arg(prostheses.size()),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (Print *printer = Print::instance())
        printer->print(Print::HKBILL, QVariant::fromValue(prostheses), Print::UserMode, nullptr);
}

void BillAdminDialog::on_printProthesisBills_2_clicked()
{
    on_printProthesisBills_clicked();
}
