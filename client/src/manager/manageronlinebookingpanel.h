#pragma once

// The online-booking settings of one doctor and clinic as a panel beside the manager's weekly
// page. The online-booking area makes it through the factory it sets on `ManagerDialog`; until one
// is set the page has no panel.

#include <QWidget>

#include <functional>

class ManagerOnlineBookingPanel : public QWidget
{
public:
    using QWidget::QWidget;

    // 0 beside the weekly grid, 1 beside the profiles.
    virtual void setPageKind(int kind) = 0;
    virtual void setUserId(quint16 userId) = 0;
    virtual void setClinicId(quint16 clinicId) = 0;
    // Shows the stored settings again, dropping unsaved edits.
    virtual void reload() = 0;
    // Marks the doctor's stored visit kinds for online booking.
    virtual void selectAppWorkTypes() = 0;

    using Factory = std::function<ManagerOnlineBookingPanel *(int kind, QWidget *parent)>;
};
