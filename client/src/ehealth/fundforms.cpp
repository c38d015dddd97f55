/*
 * Fills combo boxes from cached data and reads one firm-level switch.
 */
#include "client/src/ehealth/fundforms.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"

#include <QComboBox>
#include <QSqlQueryModel>

void setUpClinicChoice(QComboBox *box)
{
    if (Model *model = Model::instance())
        box->setModel(model->clinicsComboModel());
    // Must precede findText(), which searches the column set here.
    box->setModelColumn(1);
    const QString session = Socket::clinic().name();
    // MatchFixedString ignores case; an empty or unknown session name gives -1, so no clinic is
    // chosen.
    box->setCurrentIndex(session.isEmpty() ? -1 : box->findText(session, Qt::MatchFixedString));
}

void fillRtaCodes(QComboBox *box, const QString &group)
{
    const Data::StringMap codes = Model::rtaCodes(group, true, QString());
    for (auto it = codes.constBegin(); it != codes.constEnd(); ++it)
        box->addItem(it.value(), it.key());
}

bool clinicsLocked()
{
    return Socket::value("Clinics/locked", Data::FirmLevel, false).toBool();
}
