// The Fund's bill packages on their page: the packages of a year or of every year since 2008,
// narrowed by clinic and package number, listed per package state with counts and totals.

#include "client/src/billadmin/billadmindialog.h"

#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/hkmodels.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "data/records/setting.h"
#include "client/src/kit/notifier.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QMessageBox>
#include <QUrl>

namespace {

// Ties one package state to the widgets that show it. The pointers are borrowed from the dialog,
// tab is an index in hkPacketsTabWidget, and text needs a %1 for the row count.
struct PackageList
{
    HKPackageView *view;
    QLabel *rows;
    QLabel *total;
    int tab;
    quint8 status;
    const char *text;
};

// The help page on sending packages: a secure address from the firm's settings, else none.
QUrl fundPackagesHelp()
{
    const QUrl address(Socket::value(QByteArray("Help/fundPackages"), Data::FirmLevel, QString()).toString());
    // QUrl lowers the scheme, so "HTTPS" passes as well; plain http or an address without a host
    // does not.
    if (address.isValid() && address.scheme() == QLatin1String("https") && !address.host().isEmpty())
        return address;
    return QUrl();
}

} // namespace

// Must run before a package list arrives, because setHKPackageList fills only views that already
// have an HKPackageModel.
void BillAdminDialog::setUpPackagesTab()
{
    help_HKBillsButton_2->setEnabled(!fundPackagesHelp().isEmpty());
    dateThisYearOnly_3->setChecked(true);
    if (Model *shared = Model::instance()) {
        // The combo shows column 1 of the shared clinics model; the filter later reads column 0 of
        // the same row as the value to send.
        HKSelect_2->setModel(shared->clinicsComboModel());
        HKSelect_2->setModelColumn(1);
    }
    const bool locked = Socket::value(QByteArray("Clinics/locked"), Data::FirmLevel, false).toBool();
    const QList<QPair<HKPackageView *, quint8>> lists{
        {HKPackageView_1, 0}, {HKPackageView_2, 1}, {HKPackageView_3, 2}, {HKPackageView_4, 4}};
    for (const auto &list : lists) {
        // Each model is bound to one state when created and belongs to the dialog.
        list.first->setModel(new HKPackageModel(list.second, this));
        // The column follows the same setting as the clinic chooser hidden below.
        list.first->setColumnHidden(5, !locked);
    }
    // These two exceptions to the common layout come after setModel, since columns exist only once
    // a view has a model.
    HKPackageView_1->setColumnHidden(9, true);
    HKPackageView_4->setColumnHidden(10, false);
    if (!locked) {
        HKSelect_2->hide();
        HKSelect_2label->hide();
    }
}

// Only sends the request; the lists change later, when the answer reaches setHKPackageList.
void BillAdminDialog::on_filterButton_3_clicked()
{
    Data::Request request(Data::HKPackageListType, Data::NoAction, QVariant(), QString());
    const QDate today = Socket::dateTime().date();
    // "All" packages start where the program's other "all" periods do.
    request.setParameter(QStringLiteral("dateFrom"),
                         QVariant(dateAll_3->isChecked() ? QDate(2008, 1, 1) : QDate(today.year(), 1, 1)));
    // With today as 15 May 2024 the period is 1 January to 15 May 2024, or from 1 January 2008
    // when all are asked for.
    request.setParameter(QStringLiteral("dateTo"), QVariant(today));
    // Stays an invalid QVariant when no clinic is selected; the parameter is set even then.
    QVariant clinic;
    if (HKSelect_2->model() && HKSelect_2->currentIndex() >= 0)
        clinic = HKSelect_2->model()->index(HKSelect_2->currentIndex(), 0).data();
    request.setParameter(QStringLiteral("clinic"), clinic);
    request.setParameter(QStringLiteral("packageCode"), QVariant(packageId->text()));
    logFilter(QStringLiteral("Arved (TK pakid)"), request);
    if (Socket *socket = Socket::instance())
        socket->sendTo(request, this, &BillAdminDialog::setHKPackageList);
}

void BillAdminDialog::setHKPackageList(const Data::Response &response)
{
    if (!listArrived(response, Data::HKPackageListType))
        return;
    // The answer has to be stored before the loop, whose select() calls make the models read their
    // rows again.
    CreateTables::createHKPackageList(response);
    const PackageList lists[] = {
        {HKPackageView_1, HKPackageRows_1, HKPackageTotal_1, 0, 0, "Koostatud (%1)"},
        {HKPackageView_2, HKPackageRows_2, HKPackageTotal_2, 1, 1, "Edastatud (%1)"},
        {HKPackageView_3, HKPackageRows_3, HKPackageTotal_3, 2, 2, "Tühistatud (%1)"},
        {HKPackageView_4, HKPackageRows_4, HKPackageTotal_4, 4, 4, "Proteesi koondarved (%1)"},
    };
    for (const PackageList &list : lists) {
        auto *model = qobject_cast<HKPackageModel *>(list.view->model());
        // A view with another model, or none, is skipped and its labels and tab title stay as they
        // were.
        if (!model)
            continue;
        // The total and the count are taken from the model, so it has to be reloaded first.
        model->select();
        list.total->setText(QString::number(packageListTotal(model), 'f', 2));
        list.rows->setText(QString::number(model->rowCount()));
        // Twelve rows in the first list give "Koostatud (12)".
        hkPacketsTabWidget->setTabText(list.tab, tr(list.text).arg(model->rowCount()));
    }
    // Done once, after every title has its final count.
    fitTabTitles(hkPacketsTabWidget);
}

void BillAdminDialog::on_help_HKBillsButton_2_clicked()
{
    // The setting is read again on each click, so a change made since the tab was set up is
    // respected.
    const QUrl address = fundPackagesHelp();
    if (!address.isEmpty())
        UrlHandler::openOnDesktop(address);
}
