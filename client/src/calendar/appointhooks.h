#pragma once

// The windows that the visit dialog, the visit menu and the calendar open in areas built above
// the calendar (the treatment card, printing and the document templates, messages, the card's
// documents panel, the picture strip, the Fund's benefit widget). Each is a hook that the area
// owning the window sets once at start; an unset hook leaves its button or menu entry disabled.
// The insured-status query and the visit-fee box come from PatientInsurance.

#include "client/src/kit/hooktable.h"
#include "data/records/appoint.h"
#include "data/records/billparts.h"
#include "data/records/image.h"
#include "data/records/patient.h"

#include <functional>

namespace Data {
class Bill;
}

class QObject;
class QWidget;

struct AppointHooks : Wiring::Listed<AppointHooks>
{
    // Brings forward or opens the treatment card of the visit's patient.
    std::function<QWidget *(const Data::Appoint &appoint)> openToothDialog;
    // The document templates of a type (4: visit notice).
    std::function<QList<Data::Document>(int type)> documents;
    // A template's text filled for a clinic, doctor, patient and visit.
    std::function<QString(const QString &text, int clinicId, int doctorId, uint patientId, const Data::Appoint &appoint)>
        fillDocumentTemplate;
    // Prints a printout of a type (13: the given text as a plain document).
    std::function<void(int type, const QVariant &data)> print;
    // Opens the patient's message panel about the visit without waiting; `sent` runs when a
    // message went out from it.
    std::function<void(QWidget *parent, const Data::Patient &patient, const Data::Appoint &appoint,
                       const std::function<void()> &sent)>
        messagePanel;
    // Hands the visit to the documents panel of a patient card (its place: PatientDialog::documentsPlace).
    std::function<void(QWidget *card, const Data::Appoint &appoint)> documentsPanel;
    // The picture strip of a visit (its expand button hidden), loaded for the patient, the visit and the clinic.
    std::function<QWidget *(QWidget *parent, uint patientId, uint appointId, uint clinicId)> picturesStrip;
    // The Fund's benefit widget; `limits` receives its treatment and prosthetics amounts and
    // the kind of the treatment amount once the benefit list is loaded.
    std::function<QWidget *(QWidget *parent)> benefitWidget;
    std::function<void(QWidget *widget, const QString &personalCode, bool pensionerRate,
                       const std::function<void(double ravi, double prot, const QByteArray &type)> &limits)>
        loadBenefit;

    // The payment window of a visit's bills, run modally; `billPaid` gets the visit and the ids of
    // the bills paid in it.
    std::function<void(QWidget *parent, const Data::Appoint &appoint,
                       const std::function<void(const Data::Appoint &appoint, const QList<int> &billsPaid)> &billPaid)>
        payBills;
    // The bill editor for a visit, run modally with the rows added to the bill; the bill it stored
    // (with its id and patient), or a bill without either when nothing was saved. `salesBill`: the
    // sales bill of the calendar's menu.
    std::function<Data::Bill(QWidget *parent, const Data::Appoint &appoint, const Data::Bill &bill, bool salesBill,
                             const Data::BillRowList &rows)>
        billEditor;
    // The clinic price of a price-list code on a date (0 when it has none).
    std::function<double(const QByteArray &code, int clinicId, const QDate &date)> codePrice;
    // The editor of a notification about a patient to a user, opened window-modal.
    std::function<void(QWidget *parent, uint patientId, int receiverId)> notifyUser;
    // The national health-record window's digital-referral query for a patient, run modally.
    std::function<void(QWidget *parent, const Data::Patient &patient)> healthRecords;
    // Orders a radiology study for the visit (modal), and whether the worklist is offered now;
    // the menu shows its entry only while both are set and the second says yes.
    std::function<void(QWidget *parent, const Data::Appoint &appoint)> orderRadiology;
    std::function<bool()> radiologyOffered;
    // Both radiology hooks set and the worklist offered now.
    bool radiologyOrderOffered() const { return orderRadiology && radiologyOffered && radiologyOffered(); }

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("openToothDialog", openToothDialog);
        t.member("documents", documents);
        t.member("fillDocumentTemplate", fillDocumentTemplate);
        t.member("print", print);
        t.member("messagePanel", messagePanel);
        t.member("documentsPanel", documentsPanel);
        t.member("picturesStrip", picturesStrip);
        t.member("benefitWidget", benefitWidget);
        t.member("loadBenefit", loadBenefit);
        t.member("payBills", payBills);
        t.member("billEditor", billEditor);
        t.member("codePrice", codePrice);
        t.member("notifyUser", notifyUser);
        t.member("healthRecords", healthRecords);
        t.member("orderRadiology", orderRadiology);
        t.member("radiologyOffered", radiologyOffered);
        return t;
    }
    QStringList unsetMembers() const { return table().names(); }

    static const AppointHooks &installed();
    // Parts left empty stay unset.
    static void install(const AppointHooks &hooks);
    // Unsets every hook (the areas that set them are gone).
    static void clear();
};
