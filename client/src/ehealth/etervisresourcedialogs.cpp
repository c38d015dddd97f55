/*
 * Runs the dialogs that add and change an e-booking resource. Both fill their combo boxes from the
 * local cache, show an overlay while a save is running and end it through the same helpers: the
 * dialog closes when the server took the save and otherwise stays open with a warning. Adding
 * collects single parameters from the widgets, with clinic, speciality and service depending on
 * each other in that order. Changing starts with setResource(), which must come before a save
 * because the record it stores is edited in place and sent back.
 */
#include "client/src/ehealth/etervisresource_p.h"
#include "client/src/ehealth/etervisresourceadddialog.h"
#include "client/src/ehealth/etervisresourceeditdialog.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"
#include "ui_etervisresourceadd.h"
#include "ui_etervisresourceedit.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QSqlError>
#include <QtDebug>

namespace {

// A save waits this long for the national register through the server.
constexpr int ResourceSaveTimeoutMs = 10000;

// The placeholder takes a speciality code already reduced by reducedCode(), so the services table
// is matched on letters and digits alone.
const char *const ResourceServicesQuery = "SELECT code, name FROM services WHERE speciality = ? ORDER BY name";

// The overlay is a child of the dialog, which deletes it. It starts hidden, and its cancel button
// is switched off, so a running save cannot be broken off from it.
LoadingOverlay *resourceSaveOverlay(QDialog *dialog)
{
    auto *overlay = new LoadingOverlay(dialog);
    overlay->hide();
    overlay->setTitle(QObject::tr("Ressursi talletamine"));
    overlay->setSubTitle(QObject::tr("Palun oota"));
    overlay->setCancelVisible(false);
    return overlay;
}

// The add and the edit dialog end a save alike: accepted unless the server refused it.
void finishResourceSave(QDialog *dialog, LoadingOverlay *overlay, const Data::Response &response)
{
    overlay->hide();
    // Any status other than failed counts as success. On failure the dialog is not closed, so the
    // input stays and the user can save again.
    if (response.status() != Data::StatusFailed) {
        dialog->accept();
        return;
    }
    Notifier::warning(dialog, QString(), EtervisResources::failureText(QObject::tr("Ressursi talletamine nurjus!"), response));
}

// Used when the request ended without a response, so there is no server text to add to the
// warning.
void cancelResourceSave(QDialog *dialog, LoadingOverlay *overlay)
{
    overlay->hide();
    Notifier::warning(dialog, QString(), QObject::tr("Ressursi talletamine nurjus!"));
}

// A failed query is only logged; the user gets no message.
void fillServices(SqlQueryComboBoxModel *services, const QString &specialityCode)
{
    if (!services->setQuery(QLatin1String(ResourceServicesQuery), {EtervisResources::reducedCode(specialityCode)}))
        qWarning() << "Could not query services:" << services->lastError();
}

// The id of the online-booking reason of the combo's current row; empty without one.
QString onlineReasonId(QComboBox *combo)
{
    const int row = combo->currentIndex();
    if (row < 0 || !combo->model())
        return QString();
    // The id is read from column 0, while the combo box shows column 1, so currentData() would
    // look at the wrong column here.
    return combo->model()->index(row, 0).data().toString();
}

// Without a cache model the combo box keeps its own empty model, and onlineReasonId() then finds
// no row and returns an empty text.
void showOnlineReasons(QComboBox *combo)
{
    if (Model *model = Model::instance()) {
        combo->setModel(model->hpAppReasonsComboModel());
        combo->setModelColumn(1);
    }
}

} // namespace

namespace EtervisResources {

QString reducedCode(const QString &code)
{
    QString reduced;
    reduced.reserve(code.size());
    for (const QChar c : code) {
        const ushort u = c.unicode();
        // The ranges are spelled out because QChar's own letter and digit tests also accept
        // characters outside ASCII. "E-12.a" becomes "E12a", and "Ü7" becomes "7".
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            reduced.append(c);
    }
    return reduced;
}

Data::Request request(int action)
{
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), action);
    request.setParameter(QStringLiteral("clinic2"), QVariant(Model::issuerClinic().regNo()));
    return request;
}

QString failureText(const QString &failure, const Data::Response &response)
{
    return failure + QStringLiteral("\n\n\t") + response.data().toString();
}

} // namespace EtervisResources

// ---- adding ----

EtervisResourceAddDialogPrivate::EtervisResourceAddDialogPrivate(EtervisResourceAddDialog *dialog)
    : dialog(dialog), ui(new Ui::EtervisResourceAdd)
{
    // Comes first, since it creates the widgets that all the lines below use.
    ui->setupUi(dialog);
    overlay = resourceSaveOverlay(dialog);
    specialities = new SqlQueryComboBoxModel(dialog);
    services = new SqlQueryComboBoxModel(dialog);
    // "No" is the starting answer to both questions, so a save sends false for each unless the
    // user chooses "Yes".
    ui->onlineChangeNo->setChecked(true);
    ui->onlineRejectNo->setChecked(true);
    if (Model *model = Model::instance()) {
        ui->clinic->setModel(model->clinicListModel());
        ui->clinic->setModelColumn(1);
    }
    ui->speciality->setModel(specialities);
    ui->service->setModel(services);
    showOnlineReasons(ui->onlineService);

    // Slots run in the order they were connected, so on a change of clinic the specialities are
    // renewed before the services are looked up for the current one.
    connect(ui->clinic, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EtervisResourceAddDialogPrivate::updateSpecialitiesModel);
    connect(ui->clinic, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EtervisResourceAddDialogPrivate::updateServicesModel);
    connect(ui->speciality, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EtervisResourceAddDialogPrivate::updateServicesModel);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &EtervisResourceAddDialogPrivate::saveResource);
    // The clinic list was set before the connections were made, so a row it selected reached no
    // slot; this call loads the specialities for it.
    updateSpecialitiesModel();
}

EtervisResourceAddDialogPrivate::~EtervisResourceAddDialogPrivate()
{
    // This frees only the structure of pointers; the widgets themselves belong to the dialog.
    delete ui;
}

// Goes from the clinic to its doctors, from them to their speciality codes, and from those to the
// descriptions; DISTINCT keeps a speciality shared by several doctors from being listed twice.
// With no clinic selected the id is 0.
void EtervisResourceAddDialogPrivate::updateSpecialitiesModel()
{
    const uint clinicId = ui->clinic->currentData(Qt::UserRole).toUInt();
    const bool ok = specialities->setQuery(
        QStringLiteral("SELECT DISTINCT code, desc1 FROM specialities WHERE code IN (SELECT speciality FROM DoctorList "
                       "WHERE id IN (SELECT userId FROM DoctorClinicList WHERE clinicId = ?)) ORDER BY desc1"),
        {clinicId});
    if (!ok)
        qWarning() << "Could not query specialities:" << specialities->lastError();
}

void EtervisResourceAddDialogPrivate::updateServicesModel()
{
    fillServices(services, ui->speciality->currentData(Qt::UserRole).toString());
}

void EtervisResourceAddDialogPrivate::saveResource()
{
    // Shown before sending; both ways a save can end hide it again.
    overlay->show();
    Data::Request request = EtervisResources::request(25);
    request.setParameter(QStringLiteral("clinicId"), ui->clinic->currentData(Qt::UserRole).toUInt());
    // The service code goes out as the cache holds it, whereas the speciality code further down is
    // reduced first.
    request.setParameter(QStringLiteral("service[code]"), QVariant(ui->service->currentData(Qt::UserRole).toString()));
    request.setParameter(QStringLiteral("service[desc]"), QVariant(ui->desc->text()));
    request.setParameter(QStringLiteral("speciality"),
                         QVariant(EtervisResources::reducedCode(ui->speciality->currentData(Qt::UserRole).toString())));
    // Through a variant: the empty row's "0" and an empty text are sent, not dropped.
    request.setParameter(QStringLiteral("service[online]"), QVariant(onlineReasonId(ui->onlineService)));
    request.setParameter(QStringLiteral("service[change]"), ui->onlineChangeYes->isChecked());
    // The text is sent whether "Yes" or "No" is chosen, and the flag above tells the two apart;
    // the reject text below works alike.
    request.setParameter(QStringLiteral("service[changeText]"),
                         QVariant::fromValue(ui->onlineServiceChangeText->languageTexts()));
    request.setParameter(QStringLiteral("service[reject]"), ui->onlineRejectYes->isChecked());
    request.setParameter(QStringLiteral("service[rejectText]"),
                         QVariant::fromValue(ui->onlineServiceRejectText->languageTexts()));
    request.setParameter(QStringLiteral("service[freeText]"), QVariant::fromValue(ui->onlineServiceFreeText->languageTexts()));
    request.setParameter(QStringLiteral("service[patientText]"),
                         QVariant::fromValue(ui->onlineServicePatientText->languageTexts()));
    request.setParameter(QStringLiteral("service[text]"), QVariant::fromValue(ui->onlineServiceText->languageTexts()));
    // An answer, including a refusal, goes to receiveSaveResponse(), which checks the status; a
    // request that ends cancelled goes to receiveSaveCancel(). Both have to hide the overlay, or
    // it would keep covering the form.
    Socket::instance()
        ->send(request, ResourceSaveTimeoutMs)
        .then(this, &EtervisResourceAddDialogPrivate::receiveSaveResponse)
        .onCanceled(this, &EtervisResourceAddDialogPrivate::receiveSaveCancel);
}

void EtervisResourceAddDialogPrivate::receiveSaveResponse(Data::Response response)
{
    finishResourceSave(dialog, overlay, response);
}

void EtervisResourceAddDialogPrivate::receiveSaveCancel()
{
    cancelResourceSave(dialog, overlay);
}

EtervisResourceAddDialog::EtervisResourceAddDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d(new EtervisResourceAddDialogPrivate(this))
{
}

EtervisResourceAddDialog::~EtervisResourceAddDialog()
{
    // Done before the QDialog base destroys the child widgets, so signals they send while going
    // away no longer reach the private object.
    delete d;
}

void EtervisResourceAddDialog::setClinic(uint clinicId)
{
    QAbstractItemModel *clinics = d->ui->clinic->model();
    for (int row = 0; clinics && row < clinics->rowCount(); ++row) {
        // Column 1 is the column the combo box shows, so this is the same id that currentData()
        // gives when saving. Selecting another row also renews the specialities and services
        // through the connections.
        if (clinics->index(row, 1).data(Qt::UserRole).toUInt() == clinicId) {
            d->ui->clinic->setCurrentIndex(row);
            return;
        }
    }
}

// ---- changing ----

EtervisResourceEditDialogPrivate::EtervisResourceEditDialogPrivate(EtervisResourceEditDialog *dialog)
    : ui(new Ui::EtervisResourceEdit), dialog(dialog)
{
    ui->setupUi(dialog);
    overlay = resourceSaveOverlay(dialog);
    services = new SqlQueryComboBoxModel(dialog);
    ui->onlineChangeNo->setChecked(true);
    ui->onlineRejectNo->setChecked(true);
    // The model has no rows yet: the services depend on the speciality of the resource, which
    // arrives with setResource().
    ui->service->setModel(services);
    showOnlineReasons(ui->onlineService);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &EtervisResourceEditDialogPrivate::saveResource);
}

EtervisResourceEditDialogPrivate::~EtervisResourceEditDialogPrivate()
{
    delete ui;
}

void EtervisResourceEditDialogPrivate::updateServicesModel()
{
    // The speciality is fixed while changing a resource, so this comes from the record and not
    // from a combo box.
    fillServices(services, resource.specialityCode());
}

void EtervisResourceEditDialogPrivate::saveResource()
{
    overlay->show();
    // Only the fields with an input are overwritten; the clinic and the speciality go back as
    // setResource() received them. After a failed save the record keeps the new values, and the
    // next attempt writes all of these fields again from the form.
    resource.setServiceCode(ui->service->currentData(Qt::UserRole).toString());
    resource.setServiceDescription(ui->desc->text());
    resource.setOnlineCode(onlineReasonId(ui->onlineService));
    resource.setOnlineChange(ui->onlineChangeYes->isChecked());
    resource.setOnlineReject(ui->onlineRejectYes->isChecked());
    resource.setOnlineServiceChangeText(ui->onlineServiceChangeText->languageTexts());
    resource.setOnlineServiceRejectText(ui->onlineServiceRejectText->languageTexts());
    resource.setOnlineServiceFreeText(ui->onlineServiceFreeText->languageTexts());
    resource.setOnlineServicePatientText(ui->onlineServicePatientText->languageTexts());
    resource.setOnlineServiceText(ui->onlineServiceText->languageTexts());
    Data::Request request = EtervisResources::request(31);
    // The record travels whole as one parameter, unlike adding, where each field has its own.
    request.setParameter(QStringLiteral("resource"), QVariant::fromValue(resource));
    Socket::instance()
        ->send(request, ResourceSaveTimeoutMs)
        .then(this, &EtervisResourceEditDialogPrivate::receiveSaveResponse)
        .onCanceled(this, &EtervisResourceEditDialogPrivate::receiveSaveCancel);
}

void EtervisResourceEditDialogPrivate::receiveSaveResponse(Data::Response response)
{
    finishResourceSave(dialog, overlay, response);
}

void EtervisResourceEditDialogPrivate::receiveSaveCancel()
{
    cancelResourceSave(dialog, overlay);
}

EtervisResourceEditDialog::EtervisResourceEditDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d(new EtervisResourceEditDialogPrivate(this))
{
}

EtervisResourceEditDialog::~EtervisResourceEditDialog()
{
    delete d;
}

void EtervisResourceEditDialog::setResource(const Data::EtervisResource &resource)
{
    // The order matters: the services are queried by the speciality of the stored record, and the
    // search for the service code needs those rows in place.
    d->resource = resource;
    d->updateServicesModel();
    const int service = d->ui->service->findData(resource.serviceCode(), Qt::UserRole, Qt::MatchExactly);
    if (service >= 0)
        d->ui->service->setCurrentIndex(service);
    d->ui->clinic->setText(ClinicListModel::clinic(resource.clinicId()).name());
    d->ui->speciality->setText(resource.specialityName());
    d->ui->desc->setText(resource.serviceDescription());
    // Stays -1 when no reason matches, which clears the selection, so a save then sends an empty
    // code. With the ids "0", "3" and "7" in the list, the code "7" gives row 2.
    int online = -1;
    // Compared as texts: an empty code is no reason, not the empty row's 0.
    if (QAbstractItemModel *reasons = d->ui->onlineService->model()) {
        // The test of online in the loop condition ends the search at the first match.
        for (int row = 0; row < reasons->rowCount() && online < 0; ++row) {
            if (reasons->index(row, 0).data(Qt::EditRole).toString() == resource.onlineCode())
                online = row;
        }
    }
    d->ui->onlineService->setCurrentIndex(online);
    if (resource.onlineChange())
        d->ui->onlineChangeYes->setChecked(true);
    if (resource.onlineReject())
        d->ui->onlineRejectYes->setChecked(true);
    // These five texts are the ones saveResource() reads back; a text left out here would be
    // overwritten by whatever its input holds.
    d->ui->onlineServiceChangeText->setLanguageTexts(resource.onlineServiceChangeText());
    d->ui->onlineServiceRejectText->setLanguageTexts(resource.onlineServiceRejectText());
    d->ui->onlineServiceFreeText->setLanguageTexts(resource.onlineServiceFreeText());
    d->ui->onlineServicePatientText->setLanguageTexts(resource.onlineServicePatientText());
    d->ui->onlineServiceText->setLanguageTexts(resource.onlineServiceText());
}
