/*
 * Builds the menu for one visit from its patient, its status, the user's level and the installed
 * hooks, and carries out the entry that is picked. The ActionId kept in each action's data joins
 * the two halves: add stores it, exec and runDefaultAction read it back, and runAction switches on
 * it. All of them work on the copy of the visit taken at construction. runAction can also be
 * called without showing the menu, so it tests hooks and delete statuses again instead of relying
 * on what was offered.
 */
#include "client/src/calendar/appointcontextmenu.h"

#include "client/src/cache/model.h"
#include "client/src/calendar/appointdeletedialog.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/pixmaps.h"
#include "client/src/kit/kitresources.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientlistmodel.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>

AppointContextMenu::AppointContextMenu(const Data::Appoint &appoint, QWidget *parent) : QMenu(parent), m_appoint(appoint)
{
    // The icons of the form live in the kit and the calendar resources.
    initKitResources();
    Pixmaps::instance();
    const quint32 level = Socket::user().level();
    const int status = appoint.appStatusId();
    const bool deletable = status == 0 || status == 1 || status == 10;
    const AppointHooks &hooks = AppointHooks::installed();
    // A visit without a patient offers at most deletion. The early return also leaves the menu
    // without a default action, so runDefaultAction then does nothing and returns null.
    if (appoint.patientId() == 0) {
        if (level & (Data::User::ManagerLevel | Data::User::AdministratorLevel))
            add(Delete, tr("&Kustuta"), QStringLiteral("delete"));
        return;
    }
    QAction *tooth = nullptr;
    if ((level & Data::User::DoctorLevel) || Socket::value("ToothDialog/showReg", Data::FirmLevel, false).toBool()) {
        tooth = add(ToothCard, tr("&Ravikaart"), QStringLiteral("tooth_form"));
        tooth->setEnabled(bool(hooks.openToothDialog));
    }
    add(ClientData, tr("&Kliendi andmed"), QStringLiteral("user1"));
    QAction *visit = add(Visit, tr("&Visiit"), QStringLiteral("calendar"));
    add(Pictures, tr("&Pildiriba"), QStringLiteral("film"))->setEnabled(bool(hooks.picturesStrip));
    if (deletable)
        add(Delete, tr("&Kustuta"), QStringLiteral("delete"));
    add(Message, tr("Saada SMS/e-mail"), QStringLiteral("mail_add"))->setEnabled(bool(hooks.messagePanel));
    if (hooks.radiologyOrderOffered())
        add(Radiology, tr("Telli radioloogiline &uuring"), QStringLiteral("film"));
    // The treatment card is the default once the visit is past statuses 0 and 10: a doctor gets it
    // for status 1, but the visit dialog for status 10. Where the card was not offered, tooth is
    // null and the visit dialog is the default.
    setDefaultAction(tooth && status != 0 && status != 10 ? tooth : visit);
}

QAction *AppointContextMenu::add(int id, const QString &text, const QString &icon)
{
    QAction *action = addAction(QIcon(QStringLiteral(":/images/images/%1_16x16.png").arg(icon)), text);
    action->setData(uint(id));
    action->setIconVisibleInMenu(true);
    return action;
}

QAction *AppointContextMenu::actionOf(int id) const
{
    for (QAction *action : actions()) {
        if (action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

// Hides QWidget::window(), which for a popup menu would give the menu itself. Dialogs need the
// window the menu was opened from, or null without a parent.
QWidget *AppointContextMenu::window() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

// Hides QMenu::exec so that showing and running are one step; null means the menu was dismissed
// and nothing ran.
QAction *AppointContextMenu::exec(const QPoint &position)
{
    QAction *chosen = QMenu::exec(position);
    if (chosen)
        runAction(chosen->data().toInt());
    return chosen;
}

QAction *AppointContextMenu::runDefaultAction()
{
    QAction *action = defaultAction();
    if (action)
        runAction(action->data().toInt());
    return action;
}

void AppointContextMenu::runAction(int id)
{
    const AppointHooks &hooks = AppointHooks::installed();
    switch (id) {
    case ClientData: {
        if (m_appoint.patientId() == 0)
            return;
        auto *card = new PatientDialog(window());
        card->setAttribute(Qt::WA_DeleteOnClose);
        card->setPatient(Model::instance()->patientListModel()->patient(uint(m_appoint.patientId()), 2), false, false);
        if (hooks.documentsPanel)
            hooks.documentsPanel(card, m_appoint);
        card->show();
        return;
    }
    case ToothCard:
        if (hooks.openToothDialog)
            hooks.openToothDialog(m_appoint);
        return;
    case Visit: {
        // The invalid index tells the dialog that no calendar cell is known, so it does not look
        // for free time in the grid.
        auto *dialog = new AppointDialog(window());
        dialog->setAppoint(m_appoint, QModelIndex());
        dialog->exec();
        dialog->deleteLater();
        return;
    }
    case Pictures: {
        if (m_appoint.appId() == 0 || !hooks.picturesStrip)
            return;
        // The strip has no parent and is shown without blocking, so it deletes itself on closing.
        auto *strip = new QDialog;
        strip->setAttribute(Qt::WA_DeleteOnClose);
        strip->setWindowTitle(tr("Pildiriba - %1").arg(m_appoint.appPat().fullName(false)));
        strip->setMinimumWidth(750);
        strip->setFixedHeight(200);
        auto *layout = new QHBoxLayout(strip);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(hooks.picturesStrip(strip, uint(m_appoint.patientId()), m_appoint.appId(), m_appoint.appClinicId()));
        strip->show();
        return;
    }
    case Delete: {
        const int status = m_appoint.appStatusId();
        if (m_appoint.appId() == 0 || !(status == 0 || status == 1 || status == 10))
            return;
        AppointDeleteDialog dialog(m_appoint, nullptr);
        dialog.exec();
        return;
    }
    case Message:
        if (hooks.messagePanel)
            hooks.messagePanel(QApplication::activeWindow(),
                               Model::instance()->patientListModel()->patient(uint(m_appoint.patientId()), 2), m_appoint, {});
        return;
    case Radiology:
        if (hooks.radiologyOrderOffered())
            hooks.orderRadiology(window(), m_appoint);
        return;
    default:
        return;
    }
}
