#pragma once

// What every write the stand-in stores goes through, by request or by push: the writer as the
// shared rules see him and the firm's settings those rules read. The rules themselves are the
// data library's (data/records/rights.h), the same the client asks.

#include "data/records/rights.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

class DevServer;
class ServerSession;

namespace Data {
class Request;
class User;
} // namespace Data

namespace WriteChecks {

// The session's signed-in user.
Data::Rights::Writer writer(const ServerSession *session);
// The session's user as the store keeps him now (what an administrator changed of him since his
// login rules his next write). False when the store could not be read: then `request`, when
// given, is answered as a server error, never as a user without rights.
bool storedWriter(DevServer &server, ServerSession *session, const Data::Request *request, Data::User *writer);
// The reason given for a request the store could not serve.
QString storeFailure();
// A firm-wide setting as the firm has it now: what an administrator stored, else the demo value,
// else `defaultValue`. Every rule of the stand-in that reads the firm's settings reads them here.
QVariant firmSetting(DevServer &server, const QByteArray &key, const QVariant &defaultValue = QVariant());
// A setting list: the text split at "," with empty parts dropped.
QStringList firmList(DevServer &server, const QByteArray &key);
// The references a record names, as the store holds them (0 names none).
bool knownUser(DevServer &server, quint32 id);
bool knownClinic(DevServer &server, quint32 id);
bool knownPatient(DevServer &server, quint32 id);
bool knownBill(DevServer &server, quint32 id);
// One id a record names: what it is to the record, in the words a refusal gives the user
// ("arst", "patsient" ...), what it must name, and the id.
enum class Named { User, Patient, Clinic, Bill };
struct Reference
{
    const char *role;
    Named kind;
    quint32 id;
};
// The refusal of a record with an id that names nothing the server holds ("Tundmatu arst
// 9999"); empty when each names a stored record or is 0. Whether a record may go without one of
// them is the record's own rule.
QString unknownReference(DevServer &server, std::initializer_list<Reference> references);
// The same refusal for the many records of one request: each id is looked up once, and the
// clinics are read once, however many records name them.
class KnownReferences
{
public:
    explicit KnownReferences(DevServer &server) : m_server(server) {}
    bool known(Named kind, quint32 id);
    QString unknown(std::initializer_list<Reference> references);

private:
    DevServer &m_server;
    bool m_clinicsRead = false;
    QSet<quint32> m_clinics;
    QHash<QPair<int, quint32>, bool> m_known;
};
// The one rule by which no record is made from nothing, for a request's "data" and a push's
// record alike: the write carries a record of its type, and one that holds something (a record
// equal to its type's default, such as an unnamed clinic or a cash order of no sum, bill or
// patient, is none). The refusal's reason, in the words the user is shown; empty when it does.
QString missingRecord(const QVariant &data, int metaType);
// The reason given for a record that is its type's default.
QString emptyRecordReason();
// The same for a list of records: of its type, with records (but a list that replaces another
// whole, which may be emptied), none of them its type's default.
enum class EmptyList { Refused, Allowed };
template<class List>
QString missingRecords(const QVariant &data, EmptyList empty = EmptyList::Refused)
{
    if (data.userType() != qMetaTypeId<List>())
        return missingRecord(data, qMetaTypeId<List>());
    const List list = data.value<List>();
    if (list.isEmpty() && empty == EmptyList::Refused)
        return emptyRecordReason();
    for (const auto &record : list) {
        const QString missing = missingRecord(QVariant::fromValue(record), qMetaTypeId<typename List::value_type>());
        if (!missing.isEmpty())
            return missing;
    }
    return QString();
}
// Receptionists may open and write referrals and prescriptions.
bool receptionistsSeeSensitive(DevServer &server);
// Logs a refused write of this kind.
void refused(const ServerSession *session, const char *kind, const QString &why);

} // namespace WriteChecks
