#pragma once

// The window in which a doctor orders a radiology study, looks at one, adds its result
// description and completes it, or cancels it. It shows one study record, offers the devices of
// the performing clinic and the procedures of the chosen device, checks the form, sends the
// worklist request of its mode through the practice server and shows the record the answer
// carries.

#include "client/lib/future/future.h"
#include "client/src/kit/persistentdialog.h"
#include "data/records/patient.h"
#include "data/records/xraydata.h"
#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QJsonValue>
#include <QMap>

#include <memory>
#include <optional>

class LoadingOverlay;
class QToolButton;

namespace Ui {
class RadiologyStudy;
}

namespace Zuvelo {

class RadiologyStudy;

class RadiologyStudyDialog : public PersistentDialog
{
    Q_OBJECT

public:
    enum Mode { ViewMode, OrderMode, DescribeMode, CancelMode };

    struct DevicesResp
    {
        bool ok = false;
        Data::RadiologyDeviceList devices;
    };

    explicit RadiologyStudyDialog(QWidget *parent = nullptr);
    ~RadiologyStudyDialog() override;

    // Shows the record (a caller's record stays the caller's), loads the devices of its
    // performing clinic and switches to ViewMode.
    void setStudy(RadiologyStudy *study);
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    RadiologyStudy *study() const { return m_study; }
    Ui::RadiologyStudy *form() const { return ui.get(); }
    LoadingOverlay *busyLayer() const { return m_busy; }

    // The worklist requests, from the form and the shown record.
    Data::Request buildCreateRequest() const;
    Data::Request buildCompleteRequest() const;
    Data::Request buildCancelRequest() const;
    static Data::Request buildCodesRequest();
    // The first four characters of the ordering clinic's image-bank account, and the device's
    // letter when it has exactly one.
    QString accessionPrefix(const Data::RadiologyDevice &device) const;

    // One clinic's devices (request 233 "getDevices" with "clinicId").
    static Future<DevicesResp> requestDevices(uint clinicId);
    static DevicesResp devicesFromResponse(const Data::Response &response);

    void fillProcedureCodes(const QStringList &codes);
    std::optional<Data::RadiologyDevice> currentDevice() const;

    // Validators: true when the form must not be sent (the message was shown).
    bool validateOrder();
    bool validateDescription();
    QString validateOrderer() const;
    QString validateReporter() const;
    QJsonValue ordererJson() const;
    QJsonValue reporterJson() const;

public slots:
    void handleResponse(const Data::Response &resp);

signals:
    void radiologyStudyListChanged();

private:
    void loadDevices(uint clinicId);
    void receiveDevices(const DevicesResp &answer);
    void onDeviceChanged();
    void loadOrderer();
    void showPatient();
    void sendCurrent();
    void updateStatusLabel();
    QDate today() const;

    QMap<QString, QString> m_codes;
    Data::RadiologyDeviceList m_devices;
    LoadingOverlay *m_busy;
    RadiologyStudy *m_study = nullptr;
    // Records made from answers belong to the dialog.
    std::unique_ptr<RadiologyStudy> m_ownStudy;
    std::unique_ptr<Ui::RadiologyStudy> ui;
    QToolButton *m_sendButton = nullptr;
    Data::Request (RadiologyStudyDialog::*m_builder)() const = nullptr;
    bool (RadiologyStudyDialog::*m_validator)() = nullptr;
    Data::Patient m_shownPatient;
    Mode m_mode = ViewMode;
    bool m_waiting = false;
};

} // namespace Zuvelo

Q_DECLARE_METATYPE(Zuvelo::RadiologyStudyDialog::DevicesResp)
