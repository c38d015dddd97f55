#include "devserver/writechecks.h"

#include "data/records/user.h"
#include "devserver/bills.h"
#include "devserver/clinics.h"
#include "devserver/firmsettings.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <algorithm>

#include <QtDebug>

namespace WriteChecks {

Data::Rights::Writer writer(const ServerSession *session)
{
    return Data::Rights::writerOf(session->user());
}

bool storedWriter(DevServer &server, ServerSession *session, const Data::Request *request, Data::User *writer)
{
    bool failed = false;
    *writer = server.store()->user(session->user().id(), &failed);
    if (!failed)
        return true;
    qWarning().noquote() << QStringLiteral("the store could not read user %1; the request is not served").arg(session->user().id());
    if (request)
        server.answer(session, refusal(*request, storeFailure()));
    return false;
}

QString storeFailure()
{
    return QStringLiteral("Andmebaasi lugemine ebaõnnestus");
}

QVariant firmSetting(DevServer &server, const QByteArray &key, const QVariant &defaultValue)
{
    const QVariant value = SettingBook::of(server)->firmValue(key);
    return value.isValid() ? value : defaultValue;
}

QStringList firmList(DevServer &server, const QByteArray &key)
{
    return firmSetting(server, key, QString()).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool knownUser(DevServer &server, quint32 id)
{
    return id == 0 || quint32(server.store()->user(id).id()) == id;
}

bool knownClinic(DevServer &server, quint32 id)
{
    if (id == 0)
        return true;
    const Data::ClinicList clinics = clientClinics(*server.store());
    return std::any_of(clinics.cbegin(), clinics.cend(), [id](const Data::Clinic &clinic) { return quint32(clinic.id()) == id; });
}

bool knownPatient(DevServer &server, quint32 id)
{
    return id == 0 || quint32(storedPatient(*server.store(), id).id()) == id;
}

bool knownBill(DevServer &server, quint32 id)
{
    return id == 0 || BillBook::of(server)->holds(id);
}

QString unknownReference(DevServer &server, std::initializer_list<Reference> references)
{
    for (const Reference &reference : references) {
        bool known = true;
        switch (reference.kind) {
        case Named::User:
            known = knownUser(server, reference.id);
            break;
        case Named::Patient:
            known = knownPatient(server, reference.id);
            break;
        case Named::Clinic:
            known = knownClinic(server, reference.id);
            break;
        case Named::Bill:
            known = knownBill(server, reference.id);
            break;
        }
        if (!known)
            return QStringLiteral("Tundmatu %1 %2").arg(QString::fromUtf8(reference.role)).arg(reference.id);
    }
    return QString();
}

bool receptionistsSeeSensitive(DevServer &server)
{
    return firmSetting(server, "allowRegViewSensitiveDocuments", false).toBool()
        || firmSetting(server, "ToothDialog/showReg", false).toBool();
}

void refused(const ServerSession *session, const char *kind, const QString &why)
{
    qInfo().noquote() << QStringLiteral("%1: refused from user %2: %3")
                             .arg(QLatin1String(kind))
                             .arg(session->user().id())
                             .arg(why);
}

} // namespace WriteChecks
