/*
 * Runs two dialogs: one works on the resources of a clinic, the other on the doctors bound to a
 * resource. Each server call sent here takes the same path: a numbered request is filled, the
 * overlay is shown, Socket sends it with the common timeout, and a receive method hides the
 * overlay, then reports a failure or goes on with the result. A row's record or id travels in the
 * UserRole of its first cell, so no second list has to be kept in step with the table. Buttons
 * that need a row follow the selection and model resets.
 */
#include "client/src/ehealth/etervisresource_p.h"
#include "client/src/ehealth/etervisresourceadddialog.h"
#include "client/src/ehealth/etervisresourcedoctorsdialog.h"
#include "client/src/ehealth/etervisresourceeditdialog.h"
#include "client/src/ehealth/etervisresourcesettingsdialog.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/comboboxdialog.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "ui_etervisresourcedoctors.h"
#include "ui_etervisresourcesettings.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSqlError>
#include <QStandardItemModel>
#include <QtDebug>

#include <algorithm>

namespace {

// The national register can be slow; its calls end after a minute.
constexpr int ResourceCallTimeoutMs = 60000;

// The object is built on first use and returned by reference, so setRunner() assigns to the same
// one that run() reads.
EtervisResourceSettingsDialog::Runner &resourceDialogRunner()
{
    static EtervisResourceSettingsDialog::Runner runner;
    return runner;
}

// Items are editable by default; clearing the flag keeps a double click from changing the shown
// text. The cell has no owner until appendRow() hands it to the model.
QStandardItem *resourceCell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The dialog is the overlay's parent and deletes it. One overlay serves several calls, so each
// caller sets the title and the cancel button before showing it.
LoadingOverlay *resourceWaitOverlay(QDialog *dialog)
{
    auto *overlay = new LoadingOverlay(dialog);
    overlay->hide();
    overlay->setSubTitle(QObject::tr("Palun oota"));
    return overlay;
}

} // namespace

// ---- the resources of a clinic ----

EtervisResourceSettingsDialogPrivate::EtervisResourceSettingsDialogPrivate(EtervisResourceSettingsDialog *dialog)
    : dialog(dialog), ui(new Ui::EtervisResourceSettings)
{
    ui->setupUi(dialog);
    overlay = resourceWaitOverlay(dialog);
    model = new QStandardItemModel(dialog);
    // setModel() gives the view a new selection model, so it must come before the connect to
    // selectionModel() below; otherwise that connection would miss the one in use.
    ui->treeView->setModel(model);
    if (Model *cache = Model::instance()) {
        ui->clinic->setModel(cache->clinicListModel());
        ui->clinic->setModelColumn(1);
    }

    connect(ui->btnQuery, &QPushButton::clicked, this, &EtervisResourceSettingsDialogPrivate::requestList);
    connect(ui->btnQueryDoctors, &QPushButton::clicked, this, &EtervisResourceSettingsDialogPrivate::showDoctorsDialog);
    connect(overlay, &LoadingOverlay::cancelled, this, &EtervisResourceSettingsDialogPrivate::requestListCancel);
    connect(ui->btnAddResource, &QPushButton::clicked, this, &EtervisResourceSettingsDialogPrivate::addResource);
    connect(ui->btnEditResource, &QPushButton::clicked, this, &EtervisResourceSettingsDialogPrivate::editResource);
    connect(ui->btnDeleteResource, &QPushButton::clicked, this, &EtervisResourceSettingsDialogPrivate::deleteResource);
    connect(ui->btnAssocDoctor, &QPushButton::clicked, this, &EtervisResourceSettingsDialogPrivate::assocDoctor);
    // Connected after the clinic model is set, so filling the box does not run the slot.
    connect(ui->clinic, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EtervisResourceSettingsDialogPrivate::clinicSelectionChanged);
    connect(ui->treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EtervisResourceSettingsDialogPrivate::resourceSelectionChanged);
    // A model reset drops the selection without emitting selectionChanged, so the buttons need
    // this second trigger. The selection model was attached to the model earlier and is already
    // empty when the slot runs.
    connect(model, &QAbstractItemModel::modelReset, this, &EtervisResourceSettingsDialogPrivate::resourceSelectionChanged);
}

EtervisResourceSettingsDialogPrivate::~EtervisResourceSettingsDialogPrivate()
{
    // Frees only the holder of the widget pointers; the widgets, the overlay and the model are
    // children of the dialog and go with it.
    delete ui;
}

uint EtervisResourceSettingsDialogPrivate::chosenClinicId() const
{
    // With no clinic chosen the box returns an invalid variant, which becomes 0.
    return ui->clinic->currentData(Qt::UserRole).toUInt();
}

Data::EtervisResource EtervisResourceSettingsDialogPrivate::selectedResource() const
{
    // selectedRows(0) gives the first-column index of each fully selected row, the cell where
    // receiveListResponse() put the record. With no row a default record is returned, so callers
    // depend on the buttons being disabled without a selection.
    const QModelIndexList rows = ui->treeView->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return Data::EtervisResource();
    const QVariant value = rows.first().data(Qt::UserRole);
    return value.canConvert<Data::EtervisResource>() ? value.value<Data::EtervisResource>() : Data::EtervisResource();
}

void EtervisResourceSettingsDialogPrivate::requestList()
{
    Data::Request request = EtervisResources::request(26);
    request.setParameter(QStringLiteral("clinicId"), chosenClinicId());
    overlay->setTitle(tr("Andmete pärimine"));
    overlay->setCancelVisible(true);
    overlay->show();
    // The reply is kept so that requestListCancel() can reach it. The delete and bind calls keep
    // no reply and therefore hide the cancel button.
    pendingList = Socket::instance()->send(request, ResourceCallTimeoutMs);
    pendingList.then(this, &EtervisResourceSettingsDialogPrivate::receiveListResponse);
}

void EtervisResourceSettingsDialogPrivate::requestListCancel()
{
    pendingList.cancel();
    overlay->hide();
}

void EtervisResourceSettingsDialogPrivate::receiveListResponse(Data::Response response)
{
    overlay->hide();
    // Clearing before the status check means that a failed query leaves an empty table, not the
    // rows of an earlier query. clear() drops the headers too, so they are set again below.
    model->clear();
    if (response.status() == Data::StatusFailed) {
        Notifier::warning(dialog, QString(), EtervisResources::failureText(tr("Päring nurjus!"), response));
        return;
    }
    model->setHorizontalHeaderLabels({tr("Firma"), tr("Kliinik"), tr("Eriala"), tr("Teenus"), tr("Kirjeldus")});
    // If the data holds another type, value() returns an empty list and the table shows only its
    // headers.
    const Data::EtervisResourceList resources = response.data().value<Data::EtervisResourceList>();
    for (const Data::EtervisResource &resource : resources) {
        QStandardItem *company = resourceCell(resource.companyName());
        // The whole record goes with the row, so editing, cancelling and binding can use it
        // without another query.
        company->setData(QVariant::fromValue(resource), Qt::UserRole);
        model->appendRow({company, resourceCell(ClinicListModel::clinic(resource.clinicId()).name()),
                          resourceCell(resource.specialityName()), resourceCell(resource.serviceName()),
                          resourceCell(resource.serviceDescription())});
    }
    for (int column = 0; column < model->columnCount(); ++column)
        ui->treeView->resizeColumnToContents(column);
}

void EtervisResourceSettingsDialogPrivate::resourceSelectionChanged()
{
    // Exactly one row is required: with 0 or 2 rows selected the four buttons are disabled, with 1
    // they are enabled.
    const bool one = ui->treeView->selectionModel()->selectedRows(0).size() == 1;
    for (QPushButton *button : {ui->btnQueryDoctors, ui->btnAssocDoctor, ui->btnEditResource, ui->btnDeleteResource})
        button->setEnabled(one);
}

void EtervisResourceSettingsDialogPrivate::clinicSelectionChanged()
{
    // Rows of the former clinic must not stay under the new choice, because chosenClinicId() can
    // stand in for a resource's clinic in later requests. The new clinic's list is not loaded
    // until the query button is pressed.
    model->clear();
}

void EtervisResourceSettingsDialogPrivate::addResource()
{
    EtervisResourceAddDialog add(dialog);
    add.setClinic(chosenClinicId());
    // A run that is not accepted ends silently. After an accepted one the table stays as it was,
    // without the new resource, until the list is asked for again.
    if (EtervisResourceSettingsDialog::run(&add) != QDialog::Accepted)
        return;
    Notifier::information(dialog, tr("Ressurss lisatud"),
                          tr("Ressursi talletamine õnnestus. Muudatuste nägemiseks pärige ressursside nimekiri uuesti."));
}

void EtervisResourceSettingsDialogPrivate::editResource()
{
    EtervisResourceEditDialog edit(dialog);
    edit.setResource(selectedResource());
    if (EtervisResourceSettingsDialog::run(&edit) != QDialog::Accepted)
        return;
    Notifier::information(dialog, tr("Ressurss muudetud."),
                          tr("Ressursi talletamine õnnestus. Muudatuste nägemiseks pärige ressursside nimekiri uuesti."));
    // The record stored in the row is now out of date and must not be sent again, so the list is
    // emptied; the reset also disables the row buttons.
    model->clear();
}

void EtervisResourceSettingsDialogPrivate::deleteResource()
{
    if (Questions::ask(dialog, tr("Ressursi tühistamine"), tr("Kas oled kindel et soovid valitud ressursi tühistada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    const Data::EtervisResource resource = selectedResource();
    Data::Request request = EtervisResources::request(27);
    request.setParameter(QStringLiteral("resource"), QVariant::fromValue(resource));
    // The resource's own clinic comes first and the chosen one is the fallback: with clinic 5 in
    // the record and 7 in the box 5 is sent, with 0 in the record 7 is sent.
    request.setParameter(QStringLiteral("clinicId"), resource.clinicId() != 0 ? uint(resource.clinicId()) : chosenClinicId());
    overlay->setTitle(tr("Ressursi tühistamine"));
    overlay->setCancelVisible(false);
    overlay->show();
    Socket::instance()
        ->send(request, ResourceCallTimeoutMs)
        .then(this, &EtervisResourceSettingsDialogPrivate::receiveDeleteResourceResponse);
}

void EtervisResourceSettingsDialogPrivate::receiveDeleteResourceResponse(Data::Response response)
{
    overlay->hide();
    if (response.status() == Data::StatusFailed) {
        const QVariant errorValue = response.parameter(QStringLiteral("error"));
        // The failure may carry a coded reason in "error". The one pair of OID and extension
        // tested below gets its own text, about doctors still being bound to the resource; for
        // other failures the text in the response data is shown.
        const Data::OidId error = errorValue.canConvert<Data::OidId>() ? errorValue.value<Data::OidId>() : Data::OidId();
        QString text = response.data().toString();
        if (error.oid() == QLatin1String("1.3.6.1.4.1.28284.6.2.2.19.2") && error.ext() == QLatin1String("RCIS-013"))
            text = tr("Ressursiga on seotud arstid!");
        Notifier::warning(dialog, QString(), tr("Ressursi tühistamine nurjus!") + QStringLiteral("\n\n\t") + text);
        return;
    }
    // Only the cancelled row is taken out, so the rest of the list stays without a new query.
    const QModelIndexList rows = ui->treeView->selectionModel()->selectedRows(0);
    if (!rows.isEmpty() && rows.first().isValid())
        model->removeRow(rows.first().row());
    // Removing the row may have emptied or moved the selection, so the button states are worked
    // out again.
    resourceSelectionChanged();
}

void EtervisResourceSettingsDialogPrivate::assocDoctor()
{
    // The resource and the clinic are read once, before the choice dialog opens, so the doctor
    // query and the later request speak of the same pair.
    const Data::EtervisResource resource = selectedResource();
    const uint clinicId = chosenClinicId();
    const QString speciality = EtervisResources::reducedCode(resource.specialityCode());
    SqlQueryComboBoxModel doctors;
    // A groupId must have the bit of value 2 and must not be 255: 3 passes (3 & 2 = 2), 4 fails (4
    // & 2 = 0), and 255 has the bit but is excluded by the second test. IFNULL keeps a missing
    // first or last name from turning the whole joined name into NULL, and lets a NULL "deleted"
    // count as not deleted. The two placeholders take the clinic and the reduced speciality code,
    // in that order.
    if (!doctors.setQuery(QStringLiteral("SELECT d.id, IFNULL(d.lastName, '') || ' ' || IFNULL(d.firstName, '') AS name "
                                         "FROM DoctorList d JOIN DoctorClinicList c ON c.userId = d.id "
                                         "WHERE (d.groupId & 2) <> 0 AND d.groupId <> 255 AND IFNULL(d.deleted, 0) = 0 "
                                         "AND c.clinicId = ? AND d.speciality = ? ORDER BY name"),
                          {clinicId, speciality}))
        qWarning() << "Could not query doctor list:" << doctors.lastError();
    // Leaving here on an empty list also ensures that row 0, preselected below, exists.
    if (doctors.rowCount() == 0) {
        Notifier::warning(dialog, QString(),
                          tr("Kliinikus \"%1\" ei ole ühtegi sobiva erialaga arsti!").arg(ClinicListModel::clinic(clinicId).name()));
        return;
    }
    // Declared after the doctors model on purpose: locals are destroyed in reverse order, so the
    // box goes before the model it shows.
    ComboBoxDialog choice(dialog);
    choice.setWindowTitle(tr("Seo ressurss arstiga"));
    choice.comboBox()->setModel(&doctors);
    choice.comboBox()->setCurrentIndex(0);
    if (EtervisResourceSettingsDialog::run(&choice) != QDialog::Accepted)
        return;
    const uint doctorId = choice.comboBox()->currentData(Qt::UserRole).toUInt();
    Data::Request request = EtervisResources::request(28);
    request.setParameter(QStringLiteral("resource"), QVariant::fromValue(resource));
    request.setParameter(QStringLiteral("doctorId"), doctorId);
    request.setParameter(QStringLiteral("clinicId"), resource.clinicId() != 0 ? uint(resource.clinicId()) : clinicId);
    overlay->setTitle(tr("Arsti sidumine ressursiga"));
    overlay->setCancelVisible(false);
    overlay->show();
    Socket::instance()
        ->send(request, ResourceCallTimeoutMs)
        .then(this, &EtervisResourceSettingsDialogPrivate::receiveAssocResourceResponse);
}

void EtervisResourceSettingsDialogPrivate::receiveAssocResourceResponse(Data::Response response)
{
    // The table has no column for doctors, so a successful binding changes nothing in it.
    overlay->hide();
    if (response.status() == Data::StatusFailed)
        Notifier::warning(dialog, QString(), EtervisResources::failureText(tr("Ressursi sidumine arstiga nurjus!"), response));
    else
        Notifier::information(dialog, QString(), tr("Ressursi sidumine arstiga õnnestus!"));
}

void EtervisResourceSettingsDialogPrivate::showDoctorsDialog()
{
    // The constructor has already sent the list request when run() starts.
    EtervisResourceDoctorsDialog doctors(selectedResource(), dialog);
    EtervisResourceSettingsDialog::run(&doctors);
}

EtervisResourceSettingsDialog::EtervisResourceSettingsDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d(new EtervisResourceSettingsDialogPrivate(this))
{
}

EtervisResourceSettingsDialog::~EtervisResourceSettingsDialog()
{
    // This runs before the base destructors delete the child widgets and the model, so signals
    // sent during their destruction no longer reach the private object.
    delete d;
}

void EtervisResourceSettingsDialog::setRunner(const Runner &runner)
{
    resourceDialogRunner() = runner;
}

int EtervisResourceSettingsDialog::run(QDialog *dialog)
{
    const Runner &runner = resourceDialogRunner();
    return runner ? runner(dialog) : dialog->exec();
}

// ---- the doctors of a resource ----

EtervisResourceDoctorsDialogPrivate::EtervisResourceDoctorsDialogPrivate(EtervisResourceDoctorsDialog *dialog)
    : dialog(dialog), ui(new Ui::EtervisResourceDoctors)
{
    ui->setupUi(dialog);
    model = new QStandardItemModel(dialog);
    ui->treeView->setModel(model);
    overlay = resourceWaitOverlay(dialog);
    connect(ui->btnDelete, &QPushButton::clicked, this, &EtervisResourceDoctorsDialogPrivate::deleteDoctor);
    connect(overlay, &LoadingOverlay::cancelled, this, &EtervisResourceDoctorsDialogPrivate::requestListCancel);
    connect(model, &QAbstractItemModel::modelReset, this, &EtervisResourceDoctorsDialogPrivate::selectionChanged);
    connect(ui->treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EtervisResourceDoctorsDialogPrivate::selectionChanged);
    // No signal has come yet, so the first state of the delete button is worked out by hand.
    selectionChanged();
}

EtervisResourceDoctorsDialogPrivate::~EtervisResourceDoctorsDialogPrivate()
{
    delete ui;
}

Data::OidId EtervisResourceDoctorsDialogPrivate::selectedDoctorId() const
{
    // The id is stored in the first-name cell. Without a row a default id is returned, and both
    // callers test the result with isValid().
    const QModelIndexList rows = ui->treeView->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return Data::OidId();
    const QVariant value = rows.first().data(Qt::UserRole);
    return value.canConvert<Data::OidId>() ? value.value<Data::OidId>() : Data::OidId();
}

void EtervisResourceDoctorsDialogPrivate::requestList(Data::EtervisResource resource)
{
    // Kept because deleteDoctor() later needs the clinic of this resource.
    this->resource = resource;
    Data::Request request = EtervisResources::request(29);
    request.setParameter(QStringLiteral("id"), QVariant::fromValue(resource.resourceId()));
    request.setParameter(QStringLiteral("name"), QVariant(resource.name()));
    overlay->setTitle(tr("Andmete pärimine"));
    overlay->setCancelVisible(true);
    overlay->show();
    pendingList = Socket::instance()->send(request, ResourceCallTimeoutMs);
    pendingList.then(this, &EtervisResourceDoctorsDialogPrivate::receiveListResponse);
}

void EtervisResourceDoctorsDialogPrivate::requestListCancel()
{
    overlay->hide();
    pendingList.cancel();
    // Without its list the dialog has nothing to work on, so cancelling closes it; cancelling in
    // the resource dialog leaves that one open.
    dialog->reject();
}

void EtervisResourceDoctorsDialogPrivate::receiveListResponse(Data::Response response)
{
    overlay->hide();
    // The reset runs selectionChanged(), so the delete button is updated even when the query
    // failed.
    model->clear();
    if (response.status() == Data::StatusFailed) {
        Notifier::warning(dialog, QString(), EtervisResources::failureText(tr("Päring nurjus!"), response));
        return;
    }
    model->setHorizontalHeaderLabels({tr("Eesnimi"), tr("Perenimi")});
    for (const Data::EtervisResourceDoctor &doctor : response.data().value<Data::EtervisResourceDoctorList>()) {
        QStandardItem *first = resourceCell(doctor.firstName());
        first->setData(QVariant::fromValue(doctor.doctorId()), Qt::UserRole);
        model->appendRow({first, resourceCell(doctor.lastName())});
    }
}

void EtervisResourceDoctorsDialogPrivate::selectionChanged()
{
    ui->btnDelete->setEnabled(selectedDoctorId().isValid());
}

void EtervisResourceDoctorsDialogPrivate::deleteDoctor()
{
    const Data::OidId doctor = selectedDoctorId();
    // Checked again here, so a call that does not come from the enabled button sends nothing
    // either.
    if (!doctor.isValid())
        return;
    Data::Request request = EtervisResources::request(30);
    // Here "id" is the doctor's, while in the list request "id" is the resource's.
    request.setParameter(QStringLiteral("id"), QVariant::fromValue(doctor));
    request.setParameter(QStringLiteral("clinicId"), uint(resource.clinicId()));
    overlay->setTitle(tr("Laadimine"));
    overlay->setCancelVisible(false);
    overlay->show();
    Socket::instance()
        ->send(request, ResourceCallTimeoutMs)
        .then(this, &EtervisResourceDoctorsDialogPrivate::receiveDeleteResponse);
}

void EtervisResourceDoctorsDialogPrivate::receiveDeleteResponse(Data::Response response)
{
    overlay->hide();
    if (response.status() == Data::StatusFailed) {
        Notifier::warning(dialog, QString(), EtervisResources::failureText(tr("Päring nurjus!"), response));
        return;
    }
    // Row numbers are copied first, because removing rows changes the selection being read.
    QList<int> rows;
    for (const QModelIndex &index : ui->treeView->selectionModel()->selectedRows(0))
        rows << index.row();
    // Highest row first: with rows 1 and 3, removing 3 leaves 1 in place, whereas removing 1 first
    // would turn 3 into 2 and the wrong row would go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        model->removeRow(row);
    ui->treeView->selectionModel()->clearSelection();
    selectionChanged();
}

EtervisResourceDoctorsDialog::EtervisResourceDoctorsDialog(const Data::EtervisResource &resource, QWidget *parent,
                                                           Qt::WindowFlags flags)
    : QDialog(parent, flags), d(new EtervisResourceDoctorsDialogPrivate(this))
{
    // Called from the body because d is set only once the private object is complete.
    d->requestList(resource);
}

EtervisResourceDoctorsDialog::~EtervisResourceDoctorsDialog()
{
    delete d;
}
