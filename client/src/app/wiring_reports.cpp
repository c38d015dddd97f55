// The reports: the windows behind a report's linked cells, each run modally.

#include "client/src/app/wiring.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/reports/reportview.h"

#include <QModelIndex>

namespace Install {

// Gathers the callbacks for a report's linked cells in a local ReportHooks and installs the filled
// set in one call at the end. Each callback blocks in exec(), so the report gets control back only
// after the window has closed.
void reports(Application &)
{
    ReportHooks reportHooks;
    reportHooks.openAppoint = [](QWidget *parent, const Data::Appoint &visit) {
        AppointDialog dialog(parent);
        dialog.setAppoint(visit, QModelIndex());
        dialog.exec();
    };
    reportHooks.openPatient = [](QWidget *parent, const Data::Patient &patient) {
        // With WA_DeleteOnClose the card is gone once exec() returns, so nothing may use the
        // pointer after that call.
        auto *card = new PatientDialog(parent);
        card->setAttribute(Qt::WA_DeleteOnClose);
        card->setPatient(patient, false, false);
        card->exec();
    };
    reportHooks.openBill = [](QWidget *parent, const Data::Appoint &visit, const Data::Bill &bill) {
        BillDialog editor(visit, bill, false, false, parent);
        editor.exec();
    };
    reportHooks.openPayment = [](QWidget *parent, const Data::BillPayment &payment) {
        PaymentDialog dialog(payment, parent);
        dialog.exec();
    };
    ReportHooks::install(reportHooks);
}

} // namespace Install
