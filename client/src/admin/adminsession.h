#pragma once

#include "client/src/kit/hooktable.h"
#include <QString>

#include <functional>

class QAbstractItemModel;
class QObject;
class QWidget;

// What the settings pages take of the session and of other areas, handed over by the
// application: whether the firm is Estonian (personal codes checked, six-character licences),
// whether the specialties are on, and the clinics page's radiology devices and supplier accounts.
struct AdminSession : Wiring::Listed<AdminSession>
{
    std::function<bool()> isEstonian;
    std::function<bool()> specialtiesEnabled;

    // The clinics page's tab "Radioloogia": a view of one clinic's devices, and how it is told the
    // clinic. Unset: the tab is hidden.
    std::function<QWidget *(QWidget *parent)> radiologyDeviceView;
    std::function<void(QWidget *view, int clinicId)> setRadiologyClinic;

    // The supplier's client accounts for a username being typed: a context owned by the parent,
    // its list (column 0 the client number, column 1 the name; `loaded` called after each load
    // while the context lives) and how it is pointed at a username and clinic. Unset: the list
    // stays off and a clinic's stored client is kept.
    std::function<QObject *(QObject *parent)> supplierContext;
    std::function<QAbstractItemModel *(QObject *context, const std::function<void()> &loaded)> supplierClients;
    std::function<void(QObject *context, const QString &username, int clinicId)> setSupplierUser;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("isEstonian", isEstonian);
        t.member("specialtiesEnabled", specialtiesEnabled);
        t.member("radiologyDeviceView", radiologyDeviceView);
        t.member("setRadiologyClinic", setRadiologyClinic);
        t.member("supplierContext", supplierContext);
        t.member("supplierClients", supplierClients);
        t.member("setSupplierUser", setSupplierUser);
        return t;
    }

    static AdminSession &instance();
    bool estonian() const { return isEstonian ? isEstonian() : true; }
    bool specialties() const { return specialtiesEnabled ? specialtiesEnabled() : false; }
};
