#pragma once

// The online-booking rules of one doctor in one clinic, as the manager's window shows them:
// firm-wide settings under "HP/<clinic>/<user>/", and the reasons the doctor accepts with their
// lengths (request 117).

#include "client/src/manager/manageronlinebookingpanel.h"

#include <QScopedPointer>

namespace Ui {
class ManagerOnlineBookingSettings;
}

class ManagerOnlineBookingSettings : public ManagerOnlineBookingPanel
{
    Q_OBJECT

public:
    // Mode 0 and 2: classic work schedules; 1: the slot types of version-2 schedules.
    explicit ManagerOnlineBookingSettings(int mode, QWidget *parent = nullptr);
    ~ManagerOnlineBookingSettings() override;

    void setClinicId(quint16 clinicId) override;
    void setUserId(quint16 userId) override;
    // As "Tühista": the stored values again.
    void reload() override;
    void setWorkTypeMode(int mode);
    // Marks the stored slot types (only for a clinic above 1 and a doctor).
    void loadAppWorkTypes();
    void setButtonsEnabled(bool enabled);
    void setSettingsEnabled(bool enabled);
    bool isInitialised() const { return m_initialised; }
    bool onlineBookingEnabled() const { return m_onlineBookingEnabled; }

    void setPageKind(int kind) override { setWorkTypeMode(kind); }
    void selectAppWorkTypes() override { loadAppWorkTypes(); }

public slots:
    void on_btnHPCancel_clicked();
    void on_btnHPSave_clicked();
    void hpSettingsChanged();
    void on_hpMinPatientAge_valueChanged(int value);
    void on_hpShowOccupationInWeb_stateChanged(int state);

private:
    void setupReasonView();
    void loadSlotTypes();
    QByteArray key(const char *name) const;

    QScopedPointer<Ui::ManagerOnlineBookingSettings> ui;
    quint16 m_clinicId = 0;
    quint16 m_userId = 0;
    bool m_onlineBookingEnabled = false;
    bool m_initialised = false;
};
