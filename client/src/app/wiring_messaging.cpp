// The messaging area: the notices' windows, one message of the log, the patient card from the
// communication lists and the pictures attached to a message.

#include "client/src/app/wiring.h"

#include "client/src/app/application.h"
#include "client/src/cache/model.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/messaging/notificationwidget.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smslistwidget.h"
#include "client/src/messaging/smsviewdialog.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/tooth/toothdialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QModelIndex>
#include <QVBoxLayout>

namespace Install {

// Hands the messaging classes the callbacks that open windows belonging to the patients, calendar,
// tooth and pictures areas. The four notice hooks are written straight into the installed
// NotificationHooks object, the other three go through static setters. Nothing opens while this
// runs: the lambdas capture nothing and look up the application or the clinic when they are
// called.
void messaging(Application &)
{
    NotificationHooks &notices = NotificationHooks::installed();
    notices.openPatientCard = [](QWidget *parent, const Data::Patient &patient) {
        // show() returns at once, so the card lives on the heap and deletes itself when closed; a
        // local object would vanish as the lambda ends.
        auto *card = new PatientDialog(parent);
        card->setAttribute(Qt::WA_DeleteOnClose);
        card->setPatient(patient, false, false);
        card->show();
    };
    notices.openTreatmentCard = [](QWidget *, const Data::Appoint &appoint) { openToothDialog(appoint); };
    notices.openAppointment = [](QWidget *parent, const Data::Appoint &appoint) {
        AppointDialog dialog(parent);
        // The empty index means that the visit comes without a calendar cell.
        dialog.setAppoint(appoint, QModelIndex());
        dialog.exec();
    };
    // Read again at each call and narrowed to 16 bits, so ids above 65535 would wrap.
    notices.issuerClinic = [] { return quint16(Model::issuerClinic().id()); };
    // One message of the log, from the patient's panel and the communication window's lists.
    SMSWidget::setMessageViewer([](const Data::SMS &message) {
        Application *app = Application::instance();
        // Without an application the viewer opens with no parent.
        SMSViewDialog viewer(message, app ? app->mainWindow() : nullptr);
        viewer.exec();
    });
    SMSListWidget::setPatientCardOpener([](QWidget *parent, const Data::Patient &patient) {
        PatientDialog card(parent);
        card.setPatient(patient, false, false);
        card.exec();
    });
    // The message editor's "Vali failid": the patient's pictures, attached only when confirmed.
    SMSFormWidget::setPictureFilesPicker([](QWidget *, uint patientId, uint appointId) {
        QDialog dialog;
        dialog.setWindowTitle(SMSFormWidget::tr("Vali failid"));
        auto *layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *pictures = new PicturesWidget(&dialog);
        pictures->setAttachmentMode();
        // Both ids go in before sendRequest(), so that the request can carry them.
        pictures->setParameter(QStringLiteral("patientId"), patientId);
        pictures->setParameter(QStringLiteral("appointId"), appointId);
        pictures->sendRequest();
        layout->addWidget(pictures);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        dialog.setMinimumWidth(750);
        // The chosen files are read while the dialog, which owns the pictures widget, still
        // exists. Cancel or closing the window gives an empty list, which attaches nothing.
        return dialog.exec() == QDialog::Accepted ? pictures->selectedImageFiles() : QStringList();
    });
}

} // namespace Install
