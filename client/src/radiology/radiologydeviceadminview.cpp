/*
 * Shows the devices of one clinic and sends the administrator's changes to the server. A change of
 * clinic triggers a refresh, whose answer fills the table with the clinic's own devices and the
 * used-id sets with those of every device received. The editors get these sets and hand a checked
 * device back through their saved signal. Adding, changing and deleting each show the overlay,
 * send a request and end in a report that hides the overlay, tells the user the outcome and, after
 * success, reads the list again.
 */
#include "client/src/radiology/radiologydeviceadminview.h"

#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/radiology/radiologydeviceeditor.h"
#include "client/src/radiology/radiologydevicetablemodel.h"
#include "client/src/radiology/radiologyworklist.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include "ui_radiologydeviceadminview.h"

#include <QPointer>

namespace {

// All requests of this view share one type; the "task" parameter tells them apart. Callers add the
// parameters of their task before sending.
Data::Request deviceRequest(const QString &task)
{
    Data::Request request(Data::RadiologyDeviceType, QString());
    request.setParameter(QStringLiteral("task"), task);
    return request;
}

// Reduces an answer to yes or no: any status other than StatusSuccess counts as failure, and the
// rest of the response is dropped.
Future<bool> succeeded(const Data::Request &request)
{
    return radiologySend(request).then([](const Data::Response &response) { return response.status() == Data::StatusSuccess; });
}

} // namespace

RadiologyDeviceAdminView::RadiologyDeviceAdminView(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::RadiologyDeviceAdminView>()),
      m_model(new RadiologyDeviceTableModel(this))
{
    ui->setupUi(this);
    m_overlay = new LoadingOverlay(this);
    m_overlay->hide();
    ui->tableView->setModel(m_model);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Raised above the form's widgets, so that it covers them whenever it is shown.
    m_overlay->raise();
    connect(ui->btn_add, &QPushButton::clicked, this, &RadiologyDeviceAdminView::openAddEditor);
    connect(ui->btn_modify, &QPushButton::clicked, this, &RadiologyDeviceAdminView::openModifyEditor);
    connect(ui->btn_delete, &QPushButton::clicked, this, &RadiologyDeviceAdminView::deleteSelectedDevice);
    // This connection is what loads the list: nothing is requested until setClinicId is first
    // called.
    connect(this, &RadiologyDeviceAdminView::clinicChanged, this, &RadiologyDeviceAdminView::refresh);
}

// Defined here because the unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
RadiologyDeviceAdminView::~RadiologyDeviceAdminView() = default;

void RadiologyDeviceAdminView::setClinicId(int clinicId)
{
    // Stored before the signal, since setDevices filters the answer by this id.
    m_clinicId = clinicId;
    emit clinicChanged();
}

void RadiologyDeviceAdminView::refresh()
{
    m_overlay->setTitle(tr("Seadmete pärimine"));
    m_overlay->show();
    // Without a clinic id: the ids must be unique across every clinic of the firm.
    radiologySend(deviceRequest(QStringLiteral("getDevices"))).then(this, &RadiologyDeviceAdminView::receiveDevices);
}

// After a failed request the table and the used-id sets keep what they held before.
void RadiologyDeviceAdminView::receiveDevices(const Data::Response &response)
{
    m_overlay->hide();
    if (response.status() != Data::StatusSuccess) {
        Notifier::warning(this, QString(), tr("Seadmete päring ebaõnnestus"));
        return;
    }
    setDevices(response.parameter(QStringLiteral("devices")).value<Data::RadiologyDeviceList>());
}

// The whole list serves two purposes. With clinic 3 chosen and devices in clinics 3, 3 and 5, the
// table gets two rows, while the sets get the ids of all three devices.
void RadiologyDeviceAdminView::setDevices(const Data::RadiologyDeviceList &devices)
{
    Data::RadiologyDeviceList own;
    for (const Data::RadiologyDevice &device : devices) {
        if (int(device.clinicId()) == m_clinicId)
            own.append(device);
    }
    m_model->setDevices(own);
    ui->tableView->resizeColumnsToContents();
    // Rebuilt from nothing on each load, so that the ids of a deleted or moved device become free
    // again.
    m_usedRoomIds.clear();
    m_usedDeviceIds.clear();
    for (const Data::RadiologyDevice &device : devices) {
        m_usedRoomIds.insert(device.roomId());
        m_usedDeviceIds.insert(device.deviceId());
    }
}

// Gives nothing when no row is selected, and the callers then do nothing. The view shows m_model
// directly, without a sorting proxy, so the view's row number is also the model's.
std::optional<Data::RadiologyDevice> RadiologyDeviceAdminView::selectedDevice() const
{
    const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows(0);
    if (rows.size() != 1)
        return std::nullopt;
    return m_model->device(rows.first().row());
}

void RadiologyDeviceAdminView::openAddEditor()
{
    auto *editor = new RadiologyDeviceEditor(m_clinicId, m_usedRoomIds, m_usedDeviceIds, this);
    connect(editor, &RadiologyDeviceEditor::saved, this, &RadiologyDeviceAdminView::addDevice);
    // open() returns at once and nobody here keeps the pointer, so the dialog is deleted when it
    // closes; its result comes only through the saved signal.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
}

void RadiologyDeviceAdminView::openModifyEditor()
{
    const std::optional<Data::RadiologyDevice> device = selectedDevice();
    if (!device)
        return;
    // Kept from before the edit: the user may change the room, and the server's old entry is
    // deleted by this id.
    const QString oldRoomId = device->roomId();
    // The device's own ids are taken out of copies of the sets. Otherwise saving it with only a
    // new name would be refused because its room and device ids are already in use.
    QSet<QString> rooms = m_usedRoomIds;
    rooms.remove(device->roomId());
    QSet<QString> devices = m_usedDeviceIds;
    devices.remove(device->deviceId());
    auto *editor = new RadiologyDeviceEditor(*device, rooms, devices, this);
    // The signal carries only the edited device, so the lambda adds the old room id.
    connect(editor, &RadiologyDeviceEditor::saved, this,
            [this, oldRoomId](const Data::RadiologyDevice &edited) { modifyDevice(oldRoomId, edited); });
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
}

void RadiologyDeviceAdminView::deleteSelectedDevice()
{
    const std::optional<Data::RadiologyDevice> device = selectedDevice();
    if (!device)
        return;
    m_overlay->setTitle(tr("Seadme kustutamine"));
    m_overlay->show();
    sendDeleteDevice(device->roomId()).then(this, &RadiologyDeviceAdminView::reportDeleteResult);
}

void RadiologyDeviceAdminView::addDevice(const Data::RadiologyDevice &device)
{
    m_overlay->setTitle(tr("Seadme lisamine"));
    m_overlay->show();
    sendAddDevice(device).then(this, &RadiologyDeviceAdminView::reportAddResult);
}

void RadiologyDeviceAdminView::modifyDevice(const QString &oldRoomId, const Data::RadiologyDevice &device)
{
    m_overlay->setTitle(tr("Seadme muutmine"));
    m_overlay->show();
    // With the room unchanged one request is enough, also when the device id, name or procedures
    // differ.
    if (device.roomId() == oldRoomId) {
        sendModifyDevice(device).then(this, &RadiologyDeviceAdminView::reportModifyResult);
        return;
    }
    // A device moved to another room: the old room is deleted and the new one added right after
    // it on the same link. Both answers are awaited, so that a step that fails alone is named.
    const Future<bool> deleted = sendDeleteDevice(oldRoomId);
    const Future<bool> added = sendAddDevice(device);
    // Copied because the continuations can run after this method has returned, when the device
    // reference may no longer be valid.
    const QString newRoomId = device.roomId();
    // The second wait is nested in the first, so reportMove runs once, with both results,
    // whichever answer comes first.
    deleted.then(this, [this, added, oldRoomId, newRoomId](bool gone) {
        added.then(this, [this, gone, oldRoomId, newRoomId](bool put) { reportMove(gone, put, oldRoomId, newRoomId); });
    });
}

void RadiologyDeviceAdminView::reportMove(bool gone, bool put, const QString &oldRoomId, const QString &newRoomId)
{
    // Equal results need no special message: both steps done is a successful change, both failed
    // is a failed one that left the device where it was. Only a half-done move goes on to the
    // warning below.
    if (gone == put) {
        reportModifyResult(put);
        return;
    }
    // This path does not go through report, so it has to hide the overlay itself.
    m_overlay->hide();
    Notifier::warning(this, QString(),
                      gone ? tr("Seade kustutati ruumist %1, kuid ruumi %2 lisamine ebaõnnestus: seade ei ole "
                                "praegu üheski ruumis.").arg(oldRoomId, newRoomId)
                           : tr("Seade lisati ruumi %2, kuid ruumist %1 kustutamine ebaõnnestus: seade on praegu "
                                "mõlemas ruumis.").arg(oldRoomId, newRoomId));
    // The list shows the registry as it now is.
    refresh();
}

Future<bool> RadiologyDeviceAdminView::sendAddDevice(const Data::RadiologyDevice &device)
{
    Data::Request request = deviceRequest(QStringLiteral("addDevice"));
    request.setParameter(QStringLiteral("device"), QVariant::fromValue(device));
    return succeeded(request);
}

Future<bool> RadiologyDeviceAdminView::sendModifyDevice(const Data::RadiologyDevice &device)
{
    Data::Request request = deviceRequest(QStringLiteral("modifyDevice"));
    request.setParameter(QStringLiteral("device"), QVariant::fromValue(device));
    return succeeded(request);
}

// The room id alone names the device to delete; the device id is not sent.
Future<bool> RadiologyDeviceAdminView::sendDeleteDevice(const QString &roomId)
{
    Data::Request request = deviceRequest(QStringLiteral("deleteDevice"));
    request.setParameter(QStringLiteral("roomId"), roomId);
    return succeeded(request);
}

// The common end of a change. The overlay is hidden first for either outcome, and the refresh
// after success shows it again with its own title. After a failure the list is not read again.
void RadiologyDeviceAdminView::report(bool ok, const QString &success, const QString &failure)
{
    m_overlay->hide();
    if (!ok) {
        Notifier::warning(this, QString(), failure);
        return;
    }
    // The list is read again only after the user has seen the message.
    Notifier::information(this, QString(), success);
    refresh();
}

// The reload after success also puts the new device's ids into the used sets, so the next editor
// refuses them.
void RadiologyDeviceAdminView::reportAddResult(bool ok)
{
    report(ok, tr("Seadme lisamine õnnestus"), tr("Seadme lisamine ebaõnnestus"));
}

// Also ends a move between rooms whose two steps had the same result, so the user gets one message
// for the whole change.
void RadiologyDeviceAdminView::reportModifyResult(bool ok)
{
    report(ok, tr("Seadme muutmine õnnestus"), tr("Seadme muutmine ebaõnnestus"));
}

void RadiologyDeviceAdminView::reportDeleteResult(bool ok)
{
    report(ok, tr("Seadme kustutamine õnnestus"), tr("Seadme kustutamine ebaõnnestus"));
}
