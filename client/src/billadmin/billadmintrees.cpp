// The Fund's contracts and summary invoices on the packages page of the bill administration
// window: the two queries, the trees their answers build, and their print, PDF and CSV.

#include "client/src/billadmin/billadmindialog.h"

#include "client/src/cache/model.h"
#include "client/src/ehealth/hkproteesorder.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/rtacontract.h"
#include "client/src/ehealth/rtaorder.h"
#include "client/src/print/print.h"
#include "client/src/reports/managerreports.h"
#include "client/src/kit/notifier.h"
#include "data/core/money.h"
#include "data/core/xmlpath.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// One hook for the whole program, not one per dialog. Being a static inside the function, it is
// created at first use, and until it is set it is empty and tests as false.
BillAdminDialog::QueryChoice &queryChoiceHook()
{
    static BillAdminDialog::QueryChoice hook;
    return hook;
}

// Makes one item per text, also for empty texts. That matters because handleContractAddition() and
// handleSummaryBills() later set text on cells that start out empty, and a missing item would be a
// null pointer there. The items belong to the caller until appendRow() hands them to the model.
QList<QStandardItem *> textRow(const QStringList &texts)
{
    QList<QStandardItem *> cells;
    for (const QString &text : texts)
        cells << new QStandardItem(text);
    return cells;
}

QString treeDate(const QString &iso)
{
    // Only the first ten characters count, so a time after the date does no harm:
    // "2023-04-05T10:00:00" gives "05.04.2023". A text that is no date gives an empty cell.
    const QDate date = QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A count of treatment cases as a number ("12.000" is 12); a text that is no number stays.
QString caseCount(const QString &text)
{
    bool numeric = false;
    const double value = text.toDouble(&numeric);
    return numeric ? QString::number(value, 'g', 15) : text;
}

// Joins case count and sum into one cell: rjArv "12.000" and summa "350.00" give "12 / 350.00".
// The sum is shown as it came, and missing values leave only the slash.
QString grantedText(const QVariantMap &map)
{
    return caseCount(map.value(QStringLiteral("rjArv")).toString()) + QStringLiteral(" / ")
        + map.value(QStringLiteral("summa")).toString();
}

// Falls back to the code itself when it has no name. handleContracts() writes this text into the
// tree and handleContractAddition() compares with it, so both must form it through this function.
QString halfYearText(const Data::StringMap &names, const QString &code)
{
    return names.contains(code) ? names.value(code) : code;
}

} // namespace

// Connects the buttons of the packages page to their handlers by object name. It is meant to run
// once per window: the connections go to lambdas, so a second run would add another set and each
// click would run its handler twice.
void BillAdminDialog::connectFundButtons()
{
    // Three print buttons share printHKPack(), which finds the right list from the open sub-tab.
    const std::pair<const char *, void (BillAdminDialog::*)()> buttons[] = {
        {"HKPackageSend", &BillAdminDialog::on_HKPackageSend_clicked},
        {"btnCancelPack", &BillAdminDialog::on_btnCancelPack_clicked},
        {"btnCancelPack_2", &BillAdminDialog::on_btnCancelPack_2_clicked},
        {"btnMarkComposed", &BillAdminDialog::on_btnMarkComposed_clicked},
        {"btnSavePack", &BillAdminDialog::on_btnSavePack_clicked},
        {"btnCreditPack", &BillAdminDialog::on_btnCreditPack_clicked},
        {"btnHKOrderDefault", &BillAdminDialog::on_btnHKOrderDefault_clicked},
        {"btnHKOrderContract", &BillAdminDialog::on_btnHKOrderContract_clicked},
        {"btnHKOrderDefaultPrint", &BillAdminDialog::on_btnHKOrderDefaultPrint_clicked},
        {"btnHKOrderDefaultPDF", &BillAdminDialog::on_btnHKOrderDefaultPDF_clicked},
        {"btnHKOrderDefaultCSV", &BillAdminDialog::on_btnHKOrderDefaultCSV_clicked},
        {"btnHKOrderRaviPrint", &BillAdminDialog::on_btnHKOrderRaviPrint_clicked},
        {"btnHKOrderRaviPDF", &BillAdminDialog::on_btnHKOrderRaviPDF_clicked},
        {"btnHKOrderRaviCSV", &BillAdminDialog::on_btnHKOrderRaviCSV_clicked},
        {"btnHKOrderRavi", &BillAdminDialog::on_btnHKOrderRavi_clicked},
        {"printHKPack", &BillAdminDialog::printHKPack},
        {"printHKPack_2", &BillAdminDialog::printHKPack},
        {"printHKPack_3", &BillAdminDialog::printHKPack},
        {"printProthesisBills", &BillAdminDialog::on_printProthesisBills_clicked},
        {"printProthesisBills_2", &BillAdminDialog::on_printProthesisBills_2_clicked},
    };
    for (const auto &button : buttons) {
        // A button missing from the window is passed over silently, so a name misspelt in the
        // table shows only as a button that does nothing.
        if (auto *widget = findChild<QAbstractButton *>(QLatin1String(button.first))) {
            widget->setEnabled(true);
            // The member pointer is copied into the lambda because the table is gone once this
            // method returns.
            connect(widget, &QAbstractButton::clicked, this, [this, slot = button.second] { (this->*slot)(); });
        }
    }
}

// The function set here replaces the query dialogs for all windows from now on. Setting an empty
// one brings the dialogs back.
void BillAdminDialog::setQueryChoice(const QueryChoice &choice)
{
    queryChoiceHook() = choice;
}

// Runs a query dialog and collects its entries into the data map. False means the user cancelled,
// and then the map is not filled. The dialog must still exist after this call, as the callers read
// the chosen clinic from it.
bool BillAdminDialog::runQueryDialog(QDialog *dialog, QVariantMap *data)
{
    // With a hook set, the dialog is not opened; the hook gets it, fills the map itself and
    // decides the result.
    if (queryChoiceHook())
        return queryChoiceHook()(dialog, data);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The entries are read according to the actual class of the dialog. For a class not listed
    // here the map stays as it was and the result is still true.
    if (auto *order = qobject_cast<RTAOrder *>(dialog))
        *data = order->parameters();
    else if (auto *contract = qobject_cast<RTAContract *>(dialog))
        *data = contract->parameters();
    else if (auto *order = qobject_cast<HKProteesOrder *>(dialog)) {
        // This dialog's dates and clinic are read from its child widgets by name. The dates go out
        // as yyyy-MM-dd, whatever format the fields display.
        data->insert(QStringLiteral("dateType"), order->periodKind());
        data->insert(QStringLiteral("orderType"), order->orderType());
        for (const char *name : {"dateFrom", "dateTo"})
            if (const auto *date = order->findChild<QDateEdit *>(QLatin1String(name)))
                data->insert(QLatin1String(name), date->date().toString(QStringLiteral("yyyy-MM-dd")));
        // The value comes from column 0 of the chosen row in the combo box's model, not from the
        // visible text. Without a model or a chosen row no clinic is put in the map.
        if (const auto *clinics = order->findChild<QComboBox *>(QStringLiteral("clinicSelect")))
            if (clinics->model() && clinics->currentIndex() >= 0)
                data->insert(QStringLiteral("clinic"), clinics->model()->index(clinics->currentIndex(), 0).data().toUInt());
    }
    return true;
}

// Asks the user for the terms and sends the query for summary invoices. The answer is built into
// the tree by handleSummaryBills().
void BillAdminDialog::on_btnHKOrderDefault_clicked()
{
    RTAOrder dialog(this);
    QVariantMap data;
    if (!runQueryDialog(&dialog, &data))
        return;
    // Read while the query dialog still exists, because the combo box is its child and goes with
    // it at the end of this method.
    const Data::Clinic clinic = fundQueryClinic(dialog.findChild<QComboBox *>(QStringLiteral("clinicSelect")));
    MispXteeDialog *frame = fundFrame(QStringLiteral("Koondarvete vaatamine"));
    if (auto *view = findChild<QTreeView *>(QStringLiteral("HKPackageViewDefault"))) {
        // The view is emptied before the request goes out, so old rows don't stand there as if
        // they were the new answer. The model is first taken from the view and then deleted later,
        // from the event loop.
        if (QAbstractItemModel *old = view->model()) {
            view->setModel(nullptr);
            old->deleteLater();
        }
    }
    frame->show();
    // The query, its data and the clinic are all set before sendRequest(), which starts the
    // exchange.
    frame->setService(MispXteeDialog::Query::RtaSummaryBill, QByteArray(), data);
    frame->m_clinic = clinic;
    frame->sendRequest(true);
}

// Sends the contracts query. Unlike the summary invoice query it leaves the present tree in the
// view; handleContracts() replaces it once there is a contract to show.
void BillAdminDialog::on_btnHKOrderContract_clicked()
{
    RTAContract dialog(this);
    QVariantMap data;
    if (!runQueryDialog(&dialog, &data))
        return;
    const Data::Clinic clinic = fundQueryClinic(dialog.findChild<QComboBox *>(QStringLiteral("clinicSelect")));
    MispXteeDialog *frame = fundFrame(QStringLiteral("TK lepingu info vaatamine"));
    frame->show();
    frame->setService(MispXteeDialog::Query::RtaContract, QByteArray(), data);
    frame->m_clinic = clinic;
    frame->sendRequest(true);
}

// Builds a new tree with a row for each contract and its additions beneath, then sends one more
// query for each addition. Those answers go to handleContractAddition(), which fills in the
// figures and detail rows.
void BillAdminDialog::handleContracts(const QDomElement &answer, const Data::Response &response)
{
    auto *view = findChild<QTreeView *>(QStringLiteral("HKPackageViewDefault"));
    // Calls on a null node give null nodes again, so an answer without the "lepingud" element and
    // one with an empty element both end in the warning. The tree in the view is left alone in
    // that case.
    const QDomNode first = answer.firstChildElement(QStringLiteral("lepingud")).firstChild();
    if (first.isNull()) {
        Notifier::warning(nullptr, m_xteeDialog->title(), QStringLiteral("Ei leidnud lepinguid"));
        return;
    }
    if (!view)
        return;
    // The view is the model's parent and deletes it when it is itself destroyed. setModel() alone
    // does not take ownership, which is why the replaced model is deleted by hand below.
    auto *tree = new QStandardItemModel(0, 6, view);
    tree->setHorizontalHeaderLabels({QStringLiteral("Lepingu nr"), QStringLiteral("Alates"), QStringLiteral("Kuni"),
                                     QStringLiteral("Eriala"), QStringLiteral("Ravijuhte/Summa"), QStringLiteral("Kasutatud")});
    // The view gets the new model before the old one is deleted, so it does not point to a deleted
    // model at any moment.
    QAbstractItemModel *old = view->model();
    view->setModel(tree);
    if (old && old != tree)
        old->deleteLater();
    const Data::StringMap halfYears = Model::rtaCodes(QStringLiteral("contracttime"), false, QString());
    // The data of the original query comes back with the response. Its version is passed on to the
    // follow-up queries.
    const QVariantMap data = response.parameter(QStringLiteral("data")).toMap();
    // The follow-ups are collected first and sent after the loop, because their answers look for
    // rows in the finished tree.
    QList<QVariantMap> followUps;
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        const QVariantMap contract = Data::xmlElementToMap(node);
        // A contract without any money addition gets no row and no follow-up.
        if (!contract.contains(QStringLiteral("rahalisedLisad")))
            continue;
        const QString number = contract.value(QStringLiteral("lepinguNr")).toString();
        // The first cell of the row is needed again, since the additions are attached to it as
        // children.
        const QList<QStandardItem *> row =
            textRow({number, treeDate(contract.value(QStringLiteral("kehtibAlatesKp")).toString()),
                     treeDate(contract.value(QStringLiteral("kehtibKuniKp")).toString()), QString(), QString(), QString()});
        tree->invisibleRootItem()->appendRow(row);
        // values() gives the last one read first.
        for (const QVariant &entry : contract.values(QStringLiteral("rahalisedLisad"))) {
            QVariantMap addition = entry.toMap();
            const QString kind = addition.value(QStringLiteral("lepinguLiik")).toString();
            // Without a kind the addition could not be found again when its details arrive, so it
            // is neither shown nor asked for.
            if (addition.isEmpty() || kind.isEmpty())
                continue;
            // Kind, year and half-year in the first three cells are also the key by which
            // handleContractAddition() finds this row, so their order and text must match there.
            // The last two cells stay empty until the line with reaId 1 arrives.
            row.first()->appendRow(textRow({kind, addition.value(QStringLiteral("aasta")).toString(),
                                            halfYearText(halfYears, addition.value(QStringLiteral("poolaasta")).toString()),
                                            addition.value(QStringLiteral("nimi")).toString(), QString(), QString()}));
            // The addition's own values serve as the data of its query, completed with version and
            // contract number. They come back with the answer and tell which row it belongs to.
            addition.insert(QStringLiteral("version"), data.value(QStringLiteral("version")));
            addition.insert(QStringLiteral("lepinguNr"), number);
            followUps << addition;
        }
    }
    view->expandAll();
    view->resizeColumnToContents(0);
    // One query for each addition, all through the same dialog: two contracts with three additions
    // each make six queries. setService() is called anew each time, as the data differ.
    for (const QVariantMap &addition : qAsConst(followUps)) {
        m_xteeDialog->show();
        m_xteeDialog->setService(MispXteeDialog::Query::RtaContractAddition, QByteArray(), addition);
        m_xteeDialog->sendRequest(true);
    }
}

// Adds the details of one addition to the tree built by handleContracts(). The query's data,
// returned with the response, name the contract, kind, year and half-year, and the row is found by
// comparing these with the texts in the tree.
void BillAdminDialog::handleContractAddition(const QDomElement &answer, const Data::Response &response)
{
    const QDomNode first = answer.firstChildElement(QStringLiteral("rahalineLisaDetail")).firstChild();
    auto *view = findChild<QTreeView *>(QStringLiteral("HKPackageViewDefault"));
    // The cast gives null when the view has no model, for instance after a new summary invoice
    // query has emptied it. A late answer is then dropped.
    auto *tree = view ? qobject_cast<QStandardItemModel *>(view->model()) : nullptr;
    if (first.isNull() || !tree)
        return;
    const QVariantMap data = response.parameter(QStringLiteral("data")).toMap();
    const Data::StringMap halfYears = Model::rtaCodes(QStringLiteral("contracttime"), false, QString());
    const QString halfYear = halfYearText(halfYears, data.value(QStringLiteral("poolaasta")).toString());
    QStandardItem *root = tree->invisibleRootItem();
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        const QVariantMap detail = Data::xmlElementToMap(node);
        for (int c = 0; c < root->rowCount(); ++c) {
            QStandardItem *contract = root->child(c, 0);
            if (contract->text() != data.value(QStringLiteral("lepinguNr")).toString() || !contract->hasChildren())
                continue;
            for (int j = 0; j < contract->rowCount(); ++j) {
                QStandardItem *addition = contract->child(j, 0);
                // Two additions of one kind and year differ by their half-year.
                if (addition->text() != data.value(QStringLiteral("lepinguLiik")).toString()
                    || contract->child(j, 1)->text() != data.value(QStringLiteral("aasta")).toString()
                    || contract->child(j, 2)->text() != halfYear)
                    continue;
                // The line with reaId 1 gets no row of its own; its figures go into the two empty
                // cells of the addition's row, the granted ones in column 4 and those of
                // "tegelikAasta" in column 5.
                if (detail.value(QStringLiteral("reaId")).toString() == QLatin1String("1")) {
                    contract->child(j, 4)->setText(grantedText(detail));
                    contract->child(j, 5)->setText(grantedText(detail.value(QStringLiteral("tegelikAasta")).toMap()));
                    break;
                }
                const QVariantMap place = detail.value(QStringLiteral("teenusKoht")).toMap();
                const QVariantMap speciality = detail.value(QStringLiteral("eriala")).toMap();
                // The six cells follow the columns of the tree, so the figures stand under the
                // same headings as those of the addition itself.
                const QList<QStandardItem *> cells =
                    textRow({detail.value(QStringLiteral("reaId")).toString(), place.value(QStringLiteral("nimi")).toString(),
                             speciality.value(QStringLiteral("kood")).toString(), speciality.value(QStringLiteral("nimi")).toString(),
                             grantedText(detail), grantedText(detail.value(QStringLiteral("tegelikAasta")).toMap())});
                const QString parentId = detail.value(QStringLiteral("ylemineId")).toString();
                QStandardItem *under = nullptr;
                // A parent id of one character is not looked up, so a line whose parent is "1"
                // goes directly under the addition. An id such as "12" is searched among the
                // addition's direct children, and a parent must have come earlier in the answer to
                // be found.
                if (parentId.size() >= 2) {
                    for (int k = 0; k < addition->rowCount() && !under; ++k)
                        if (addition->child(k, 0)->text() == parentId)
                            under = addition->child(k, 0);
                }
                if (under) {
                    under->appendRow(cells);
                    continue;
                }
                // Reached when there is no parent id to look up or no row matches it: the line is
                // then shown directly under the addition rather than lost.
                addition->appendRow(cells);
                break;
            }
        }
    }
    view->expandAll();
    view->resizeColumnToContents(0);
    view->resizeColumnToContents(3);
}

// Groups the bills of the answer under their summary invoices. Each summary row is made when its
// first bill appears, and its sum grows as further bills are added.
void BillAdminDialog::handleSummaryBills(const QDomElement &answer)
{
    auto *view = findChild<QTreeView *>(QStringLiteral("HKPackageViewDefault"));
    if (!view)
        return;
    // The new tree is set even when the answer has no bills, which shows as headings without rows.
    auto *tree = new QStandardItemModel(0, 9, view);
    tree->setHorizontalHeaderLabels({QStringLiteral("Koondarve info"), QStringLiteral("Number"), QStringLiteral("Koostamise kp"),
                                     QStringLiteral("Kuluperiood"), QStringLiteral("HK ID"), QStringLiteral("Arve number"),
                                     QStringLiteral("Lepingupartner"), QStringLiteral("Edastamise kp"), QStringLiteral("Summa")});
    QAbstractItemModel *old = view->model();
    view->setModel(tree);
    if (old && old != tree)
        old->deleteLater();
    const QDomNode first = answer.firstChildElement(QStringLiteral("raviarved")).firstChild();
    if (first.isNull())
        return;
    const Data::StringMap kinds = Model::rtaCodes(QStringLiteral("packagetype"), false, QString());
    int count = 0;
    qint64 totalCents = 0;
    QStandardItem *root = tree->invisibleRootItem();
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        // A bill without settlement data gives a null node here and an empty summary number.
        const QDomNode settlement = node.firstChildElement(QStringLiteral("arveldus")).firstChild();
        const QString number = settlement.isNull() ? QString() : Data::xmlPathText(settlement, QStringLiteral("kaNumber"));
        QStandardItem *summary = nullptr;
        // Looks for the summary row by the number in column 1, so bills of one summary need not
        // follow each other in the answer.
        for (int r = 0; r < root->rowCount() && !summary; ++r)
            if (root->child(r, 1)->text() == number)
                summary = root->child(r, 0);
        // The last five cells of a summary row start empty. Four belong to the bills beneath, and
        // the ninth receives the running sum.
        if (!summary && !settlement.isNull()) {
            const QString kind = Data::xmlPathText(settlement, QStringLiteral("kaTyyp"));
            const QList<QStandardItem *> row =
                textRow({kinds.contains(kind) ? kinds.value(kind) : kind, number,
                         treeDate(Data::xmlPathText(settlement, QStringLiteral("kaKp"))),
                         Data::xmlPathText(settlement, QStringLiteral("kaKuluperiood")), QString(), QString(), QString(), QString(),
                         QString()});
            root->appendRow(row);
            summary = row.first();
        }
        bool numeric = false;
        double sum = Data::xmlPathText(node, QStringLiteral("arveSumma")).toDouble(&numeric);
        if (!numeric)
            sum = 0;
        if (summary) {
            // A bill leaves the first four columns empty, as those describe the summary above it.
            summary->appendRow(textRow({QString(), QString(), QString(), QString(), Data::xmlPathText(node, QStringLiteral("arveHkId")),
                                        Data::xmlPathText(node, QStringLiteral("arveNumber")),
                                        Data::xmlPathText(node, QStringLiteral("lepingupartner")),
                                        treeDate(Data::xmlPathText(node, QStringLiteral("loodudKp"))), QString::number(sum, 'f', 2)}));
            QStandardItem *sumCell = root->child(summary->row(), 8);
            sumCell->setText(Money::text(Money::toCents(sumCell->text().toDouble()) + Money::toCents(sum)));
        }
        // Count and total cover each bill of the answer, including one without settlement data
        // that found no summary row.
        ++count;
        totalCents += Money::toCents(sum);
    }
    if (auto *rows = findChild<QLabel *>(QStringLiteral("HKPackageRowsDefault")))
        rows->setText(QString::number(count));
    if (auto *total = findChild<QLabel *>(QStringLiteral("HKPackageTotalDefault")))
        total->setText(Money::text(totalCents));
    view->expandAll();
    view->resizeColumnToContents(0);
}

// Prints the named tree in the given print mode; the same code serves paper and PDF. The summary
// flag chooses the title, the layout options and the label the total is taken from.
void BillAdminDialog::printFundTree(const char *viewName, bool summary, int mode)
{
    auto *view = findChild<QTreeView *>(QLatin1String(viewName));
    if (!view)
        return;
    QVariantMap options;
    const QLabel *total = findChild<QLabel *>(summary ? QStringLiteral("HKPackageTotalDefault") : QStringLiteral("HKPackageTotal_5"));
    if (summary) {
        options.insert(QStringLiteral("title"), QStringLiteral("TK koondarved"));
        options.insert(QStringLiteral("landscape"), QStringLiteral("true"));
        options.insert(QStringLiteral("total"), 4);
    } else {
        options.insert(QStringLiteral("title"), QStringLiteral("TK hüvitise koondarved"));
        options.insert(QStringLiteral("total"), 2);
        options.insert(QStringLiteral("boldColumn"), 3);
    }
    // The total is the text shown in the window, not a new calculation. If the label is missing,
    // an empty text is passed.
    options.insert(QStringLiteral("totalSum"), total ? total->text() : QString());
    if (Print *printer = Print::instance())
        printer->printTable(view, options, mode);
}

void BillAdminDialog::on_btnHKOrderDefaultPrint_clicked()
{
    printFundTree("HKPackageViewDefault", true, Print::UserMode);
}

void BillAdminDialog::on_btnHKOrderDefaultPDF_clicked()
{
    printFundTree("HKPackageViewDefault", true, Print::PdfFile);
}

// The CSV is saved from the view itself, without the title and total that printFundTree() adds.
void BillAdminDialog::on_btnHKOrderDefaultCSV_clicked()
{
    if (auto *view = findChild<QTreeView *>(QStringLiteral("HKPackageViewDefault")))
        ManagerReports::saveCSV(view, ManagerReports::csvFileName(QStringLiteral("tk-tellimus")));
}

void BillAdminDialog::on_btnHKOrderRaviPrint_clicked()
{
    printFundTree("HKPackageView_5", false, Print::UserMode);
}

void BillAdminDialog::on_btnHKOrderRaviPDF_clicked()
{
    printFundTree("HKPackageView_5", false, Print::PdfFile);
}

// Uses the same base file name as the summary invoice CSV, with "ravi" as a second part to tell
// them apart.
void BillAdminDialog::on_btnHKOrderRaviCSV_clicked()
{
    if (auto *view = findChild<QTreeView *>(QStringLiteral("HKPackageView_5")))
        ManagerReports::saveCSV(view, ManagerReports::csvFileName(QStringLiteral("tk-tellimus"), QStringLiteral("ravi")));
}
