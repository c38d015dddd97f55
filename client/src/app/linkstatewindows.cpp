#include "client/src/app/linkstatewindows.h"

#include "client/src/admin/ipaccessdialog.h"
#include "client/src/admin/settingsdialog.h"
#include "client/src/anamnesis/proofdialog.h"
#include "client/src/app/linkstatebar.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/ehealth/directiveanswerdialog.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/ehealth/etervissettings.h"
#include "client/src/ehealth/hkproteesorder.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/ehealth/rtacontract.h"
#include "client/src/ehealth/rtaorder.h"
#include "client/src/ehealth/sickleave.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/medicalrecord/econsultanswercreationdialog.h"
#include "client/src/medicalrecord/referralcreationdialog.h"
#include "client/src/messaging/billmail.h"
#include "client/src/messaging/broadcastmessagedialog.h"
#include "client/src/messaging/communicationwindow.h"
#include "client/src/messaging/notificationwidget.h"
#include "client/src/ordering/materialsdialog.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/billquickdialog.h"
#include "client/src/payors/companydialog.h"
#include "client/src/payors/contractswidget.h"
#include "client/src/payors/giftcarddialog.h"
#include "client/src/payors/importexportwindow.h"
#include "client/src/reservations/reserveslots.h"
#include "client/src/schedules/timeslotnote.h"
#include "client/src/schedules/workprofile.h"
#include "client/src/tooth/documentdialog.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/usersettings/usersettingsdialog.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>

namespace {

// The window's own top margin, under the bar's height while the bar shows.
const char BaseTopMargin[] = "_zuvelo_baseTopMargin";
// The window's layout gives up its minimum while the bar shows.
const char SizeKept[] = "_zuvelo_sizeKept";

// The windows in which a user writes something the server is to keep: the visit and its card,
// the patient, bills and payments, the clinic's documents, the e-health documents it confirms,
// referrals, prescriptions and certificates, pictures, the Fund's orders, messages, materials and
// money files, bill lists, schedules, settings and the manager's.
const QMetaObject *const SavingWindows[] = {
    &ToothDialog::staticMetaObject,
    &BillDialog::staticMetaObject,
    &BillPayDialog::staticMetaObject,
    &BillQuickDialog::staticMetaObject,
    &DocumentDialog::staticMetaObject,
    &PatientDialog::staticMetaObject,
    &AppointDialog::staticMetaObject,
    &DirectiveDialog::staticMetaObject,
    &DirectiveAnswerDialog::staticMetaObject,
    &Zuvelo::ReferralCreationDialog::staticMetaObject,
    &Zuvelo::EConsultAnswerCreationDialog::staticMetaObject,
    &ProofDialog::staticMetaObject,
    &SickLeaveDialog::staticMetaObject,
    &GiftCardDialog::staticMetaObject,
    &ContractsWidget::staticMetaObject,
    &CompanyDialog::staticMetaObject,
    &NotificationWidget::staticMetaObject,
    &RecipeDialog::staticMetaObject,
    &BillMailDialog::staticMetaObject,
    &BroadcastMessageDialog::staticMetaObject,
    &CommunicationWindow::staticMetaObject,
    &MaterialsDialog::staticMetaObject,
    &ImportExportWindow::staticMetaObject,
    &ReserveSlots::staticMetaObject,
    &WorkProfile::staticMetaObject,
    &TimeSlotNote::staticMetaObject,
    &UserSettingsDialog::staticMetaObject,
    &SettingsDialog::staticMetaObject,
    &IpAccessDialog::staticMetaObject,
    &EtervisSettings::staticMetaObject,
    &EtervisList::staticMetaObject,
    &ManagerDialog::staticMetaObject,
    &BillAdminDialog::staticMetaObject,
    &PicturesDialog::staticMetaObject,
    &RTAOrder::staticMetaObject,
    &RTAContract::staticMetaObject,
    &HKProteesOrder::staticMetaObject,
};

} // namespace

LinkStateWindows::LinkStateWindows(LinkStateBar *reference, QObject *parent) : QObject(parent), m_reference(reference)
{
    qApp->installEventFilter(this);
}

bool LinkStateWindows::isSavingWindow(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    for (const QMetaObject *saving : SavingWindows) {
        if (window->metaObject()->inherits(saving))
            return true;
    }
    return false;
}

LinkStateBar *LinkStateWindows::barOf(const QWidget *window)
{
    return window ? window->findChild<LinkStateBar *>(QStringLiteral("linkStateBar"), Qt::FindDirectChildrenOnly) : nullptr;
}

bool LinkStateWindows::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the application passes here: two comparisons for all but these.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Resize) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow()) {
            if (type == QEvent::Show)
                attach(widget);
            else if (LinkStateBar *bar = barOf(widget))
                place(widget, bar);
        }
    }
    return QObject::eventFilter(watched, event);
}

void LinkStateWindows::attach(QWidget *window)
{
    if (!m_reference || barOf(window) || !isSavingWindow(window))
        return;
    auto *bar = new LinkStateBar(window);
    bar->setProperty(BaseTopMargin, window->contentsMargins().top());
    // A window opened while the link is down tells of the loss at once.
    bar->follow(*m_reference);
    connect(m_reference, &LinkStateBar::changed, bar, [this, bar] {
        if (m_reference)
            bar->follow(*m_reference);
    });
    connect(bar, &LinkStateBar::changed, window, [window, bar] { place(window, bar); });
    place(window, bar);
}

void LinkStateWindows::place(QWidget *window, LinkStateBar *bar)
{
    // Above the window's layout, which the margin moves down: nothing of the window is covered.
    const int base = bar->property(BaseTopMargin).toInt();
    int height = 0;
    if (!bar->isHidden()) {
        height = bar->heightForWidth(window->width());
        if (height <= 0)
            height = bar->sizeHint().height();
    }
    // A window keeps its size while the bar shows: a maximised card that grew by the bar would
    // reach below the screen. Its layout's minimum is not raised meanwhile (a window of a fixed
    // size grows instead, its layout would not fit).
    QLayout *layout = window->layout();
    const bool kept = bar->property(SizeKept).toBool();
    if (height > 0 && !kept && layout && layout->sizeConstraint() == QLayout::SetDefaultConstraint) {
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        bar->setProperty(SizeKept, true);
    }
    QMargins margins = window->contentsMargins();
    if (margins.top() != base + height) {
        margins.setTop(base + height);
        window->setContentsMargins(margins);
    }
    if (height > 0) {
        bar->setGeometry(0, base, window->width(), height);
        bar->raise();
    } else if (kept && layout) {
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        bar->setProperty(SizeKept, false);
    }
}
