/*
 * Offers the reasons from the local table as radio buttons and, once one is chosen, either
 * releases a web hold on the server or writes the visit as deleted. A reason's code is its button
 * id, so the checked id goes straight into the visit. The change is made on a copy that replaces
 * m_appoint after success, so deleteReasonId gives the new reason only once the dialog is
 * accepted.
 */
#include "client/src/calendar/appointdeletedialog.h"

#include "ui_appointdeletedialog.h"

#include "client/src/calendar/appointmanager.h"
#include "client/src/kit/notifier.h"
#include "client/src/calendar/pixmaps.h"
#include "client/src/kit/kitresources.h"
#include "client/src/link/socket.h"
#include "client/src/link/linktexts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QRadioButton>
#include <QSqlQuery>

AppointDeleteDialog::AppointDeleteDialog(const Data::Appoint &appoint, QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::AppointDelete), m_appoint(appoint)
{
    // The icons of the form live in the kit and the calendar resources.
    initKitResources();
    Pixmaps::instance();
    ui->setupUi(this);
    ui->smsWarning->setVisible(appoint.smsResult() == 403 || appoint.smsResult() == 404);
    QSqlQuery query;
    // If the query fails there are no buttons, and accepting then ends in the warning about a
    // missing reason.
    if (query.exec(QStringLiteral("SELECT desc1, code FROM appDReasons"))) {
        while (query.next()) {
            auto *button = new QRadioButton(query.value(0).toString(), ui->reasons);
            m_reasons.addButton(button, int(query.value(1).toUInt()));
            ui->reasonsLayout->addWidget(button);
        }
    }
}

AppointDeleteDialog::~AppointDeleteDialog()
{
    delete ui;
}

void AppointDeleteDialog::on_buttonBox_accepted()
{
    if (!m_reasons.checkedButton()) {
        Notifier::warning(this, tr("Visiidi tühistamine"), tr("Visiidi tühistamise põhjus valimata."));
        return;
    }
    Data::Appoint deleted = m_appoint;
    deleted.setDeleteReasonId(quint8(m_reasons.checkedId()));
    deleted.setAction(1);
    const QString hash = deleted.parameter(QStringLiteral("hash"));
    bool released = false;
    // Needs both a missing patient and a hash. The call waits up to 30 seconds; without a link or
    // a success answer, released stays false and the ordinary write below is tried.
    if (deleted.patientId() == 0 && !hash.isEmpty()) {
        if (Socket *link = Socket::instance()) {
            Data::Request release(Data::HPTemporaryRemoveType, Data::DeleteAction, QVariantMap{{QString(), hash}}, QStringLiteral("releaseHold"));
            released = link->call(this, release, 30000).status() == Data::StatusSuccess;
        }
    }
    if (!released && AppointManager::instance()->write(deleted).isCanceled()) {
        // Nothing went out: the visit stays as it was and the dialog open.
        Notifier::warning(this, tr("Visiidi tühistamine"), LinkTexts::linkDown());
        return;
    }
    m_appoint = deleted;
    accept();
}
