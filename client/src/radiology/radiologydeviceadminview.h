#pragma once

// The administrator's list of the radiology devices in one clinic's rooms, kept on the practice
// server (request 233): add, change and delete through the device editor. Room ids and device
// ids must be unique across all clinics, so the whole firm's list is read and only the clinic's
// devices shown.

#include "client/lib/future/future.h"
#include "data/records/xraydata.h"
#include "data/stream/response.h"

#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class LoadingOverlay;
class RadiologyDeviceTableModel;

namespace Ui {
class RadiologyDeviceAdminView;
}

class RadiologyDeviceAdminView : public QWidget
{
    Q_OBJECT

public:
    explicit RadiologyDeviceAdminView(QWidget *parent = nullptr);
    ~RadiologyDeviceAdminView() override;

    // Every call reloads the list, also for the same clinic.
    void setClinicId(int clinicId);
    int clinicId() const { return m_clinicId; }
    QSet<QString> usedRoomIds() const { return m_usedRoomIds; }
    QSet<QString> usedDeviceIds() const { return m_usedDeviceIds; }
    RadiologyDeviceTableModel *model() const { return m_model; }
    LoadingOverlay *overlay() const { return m_overlay; }
    Ui::RadiologyDeviceAdminView *form() const { return ui.get(); }

signals:
    void clinicChanged();

private:
    void refresh();
    void receiveDevices(const Data::Response &response);
    void setDevices(const Data::RadiologyDeviceList &devices);
    std::optional<Data::RadiologyDevice> selectedDevice() const;
    void openAddEditor();
    void openModifyEditor();
    void deleteSelectedDevice();
    void addDevice(const Data::RadiologyDevice &device);
    void modifyDevice(const QString &oldRoomId, const Data::RadiologyDevice &device);
    Future<bool> sendAddDevice(const Data::RadiologyDevice &device);
    void reportMove(bool gone, bool put, const QString &oldRoomId, const QString &newRoomId);
    Future<bool> sendModifyDevice(const Data::RadiologyDevice &device);
    Future<bool> sendDeleteDevice(const QString &roomId);
    void reportAddResult(bool ok);
    void reportModifyResult(bool ok);
    void reportDeleteResult(bool ok);
    void report(bool ok, const QString &success, const QString &failure);

    std::unique_ptr<Ui::RadiologyDeviceAdminView> ui;
    int m_clinicId = 0;
    QSet<QString> m_usedRoomIds;
    QSet<QString> m_usedDeviceIds;
    RadiologyDeviceTableModel *m_model;
    LoadingOverlay *m_overlay;
};
