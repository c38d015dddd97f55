/*
 * Gives a write what it needs to know before anything is stored: who writes, what the firm's
 * settings say, whether the ids it names exist and whether it carries content. The reference and
 * record checks return a reason as text, empty for no objection, and leave the answer to the
 * caller; storedWriter is the one that answers the session itself. KnownReferences remembers each
 * lookup and does not refresh it, so it should live no longer than one request.
 */
#include "devserver/writechecks.h"

#include "data/records/user.h"
#include "data/stream/serializer.h"
#include "devserver/bills.h"
#include "devserver/clinics.h"
#include "devserver/firmsettings.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <algorithm>

#include <QtDebug>

namespace WriteChecks {

// Reads the user the session holds; for changes stored since the login use storedWriter.
Data::Rights::Writer writer(const ServerSession *session)
{
    return Data::Rights::writerOf(session->user());
}

bool storedWriter(DevServer &server, ServerSession *session, const Data::Request *request, Data::User *writer)
{
    // The flag decides, not the user returned: *writer is overwritten on failure too, so it means
    // nothing after false.
    bool failed = false;
    *writer = server.store()->user(session->user().id(), &failed);
    if (!failed)
        return true;
    qWarning().noquote() << QStringLiteral("the store could not read user %1; the request is not served").arg(session->user().id());
    // A push has no request to answer, so for it the log line is the whole trace.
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
    // A stored false or empty text is valid and wins over the default.
    return value.isValid() ? value : defaultValue;
}

QStringList firmList(DevServer &server, const QByteArray &key)
{
    // Parts are not trimmed: "1,,2" gives "1" and "2", but "1, 2" gives "1" and " 2".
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
    return KnownReferences(server).unknown(references);
}

bool KnownReferences::known(Named kind, quint32 id)
{
    if (id == 0)
        return true;
    // The kind belongs to the key, as a patient and a clinic may share an id.
    const QPair<int, quint32> key(int(kind), id);
    const auto kept = m_known.constFind(key);
    if (kept != m_known.constEnd())
        return kept.value();
    bool found = true;
    switch (kind) {
    case Named::User:
        found = knownUser(m_server, id);
        break;
    case Named::Patient:
        found = knownPatient(m_server, id);
        break;
    case Named::Clinic:
        // A flag, not the set's emptiness, so a list without clinics is also read once.
        if (!m_clinicsRead) {
            m_clinicsRead = true;
            for (const Data::Clinic &clinic : clientClinics(*m_server.store()))
                m_clinics.insert(quint32(clinic.id()));
        }
        found = m_clinics.contains(id);
        break;
    case Named::Bill:
        found = knownBill(m_server, id);
        break;
    }
    m_known.insert(key, found);
    return found;
}

QString KnownReferences::unknown(std::initializer_list<Reference> references)
{
    // The first unknown reference ends the search, so the caller's order decides which one is
    // named.
    for (const Reference &reference : references) {
        if (!known(reference.kind, reference.id))
            return QStringLiteral("Tundmatu %1 %2").arg(QString::fromUtf8(reference.role)).arg(reference.id);
    }
    return QString();
}

QString missingRecord(const QVariant &data, int metaType)
{
    if (!data.isValid() || data.userType() != metaType)
        return QStringLiteral("Kirje puudub");
    // Compared as they travel: a record is its type's default when nothing of it says otherwise.
    const Data::Stream::QtSerializer serializer;
    // QVariant(metaType, nullptr) holds a default-constructed value of the type.
    if (serializer.image(data) == serializer.image(QVariant(metaType, nullptr)))
        return emptyRecordReason();
    return QString();
}

QString emptyRecordReason()
{
    return QStringLiteral("Kirje on tühi");
}

bool receptionistsSeeSensitive(DevServer &server)
{
    // Either setting is enough; with neither stored the answer is no.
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
