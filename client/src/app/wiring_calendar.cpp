// The calendar, the schedules and the reservations: the visit menu's printing, messages, payments
// and notices, the schedules behind the grid and the reserved cells' opener.

#include "client/src/app/wiring.h"

#include "client/src/calendar/appointhooks.h"
#include "client/src/messaging/notificationwidget.h"
#include "client/src/messaging/smshandler.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/print/print.h"
#include "client/src/reservations/reservations.h"
#include "client/src/schedules/schedules.h"

namespace Install {

void calendar(Application &)
{
    installSchedules();
    Reservations::install();
    AppointHooks printing;
    printing.print = [](int type, const QVariant &data) {
        if (Print *print = Print::instance())
            print->print(type, data, Print::UserMode);
    };
    printing.messagePanel = [](QWidget *parent, const Data::Patient &patient, const Data::Appoint &appoint,
                               const std::function<void()> &sent) {
        auto *panel = new SMSWidget(parent, true);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->handler()->setAppoint(appoint);
        panel->setPatient(patient);
        if (sent)
            QObject::connect(panel->handler(), &SmsHandler::messageSent, panel, sent);
        panel->show();
    };
    printing.payBills = &BillPayDialog::run;
    // The calendar's "Saada arstile teade": a notice about the visit's patient to its doctor.
    printing.notifyUser = [](QWidget *parent, uint patientId, int receiverId) {
        auto *notice = new NotificationWidget(parent, patientId);
        if (receiverId > 0)
            notice->setReceiver(uint(receiverId));
        notice->open();
    };
    printing.documentsPanel = &placeDocumentsPanel;
    AppointHooks::install(printing);
}

} // namespace Install
