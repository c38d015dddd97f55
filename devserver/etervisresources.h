#pragma once

// The clinics' resources in the national e-booking register and the practitioners bound to
// them, behind request 94: 25 adds, 31 changes, 26 lists a clinic's ("clinicId"), 27 cancels
// (refused with "RCIS-013" while practitioners are bound), 28 binds a user of the firm, 29 lists
// a resource's practitioners and 30 removes one. A list by service ("services") and the
// practitioners of a resource the register does not hold stay with the earlier answers.

#include "data/records/etervis.h"
#include "devserver/storedrecords.h"

#include <QDataStream>
#include <QMutex>
#include <QObject>

class DevServer;

class EtervisResourceBook : public QObject
{
    Q_OBJECT

public:
    static EtervisResourceBook *of(DevServer &server);

    // Tests read and seed them; each resource keeps its practitioners.
    Data::EtervisResourceList resources(quint32 clinicId) const;
    Data::EtervisResourceDoctorList doctors(const Data::OidId &resource) const;
    // A new resource of the firm's company in that clinic; its id.
    Data::OidId add(quint32 clinicId, const QString &specialityCode, const QString &specialityName,
                    const QString &serviceCode, const QString &serviceName, const QString &description);
    Data::OidId bind(const Data::OidId &resource, quint32 userId, const QString &firstName, const QString &lastName);

    // The error the register gives for a resource that still has practitioners.
    static Data::OidId boundDoctorsError();

private:
    explicit EtervisResourceBook(DevServer &server);
    friend void installEtervisResources(DevServer &server);

    friend void seedDemoEtervisResources(DevServer &server);

    struct Entry
    {
        Data::EtervisResource resource;
        Data::EtervisResourceDoctorList doctors;

        friend QDataStream &operator<<(QDataStream &stream, const Entry &entry)
        {
            return stream << entry.resource << entry.doctors;
        }
        friend QDataStream &operator>>(QDataStream &stream, Entry &entry)
        {
            return stream >> entry.resource >> entry.doctors;
        }
    };
    // The key of the resource's entry; 0 when the register holds none.
    quint32 find(const Data::OidId &id) const;
    Data::EtervisResource make(const QJsonObject &json) const;
    // A new resource as the register makes it, not yet kept; its key in `key`.
    Data::EtervisResource newResource(quint32 clinicId, const QString &specialityCode, const QString &specialityName,
                                      const QString &serviceCode, const QString &serviceName, const QString &description,
                                      quint32 *key);

    mutable QMutex m_mutex;
    // Kept in the server's store, each resource under the number its register id was made from,
    // so that a change or a removal finds it whatever came and went before it.
    StoredMap<quint32, Entry> m_entries;
    // The register ids' running number, shared by resources and practitioners.
    StoredCounter m_next;
    bool m_newStore = false;
};

// After installXtee.
void installEtervisResources(DevServer &server);
// Demo resources in clinics 2 and 3, one with a practitioner bound (`./run`).
void seedDemoEtervisResources(DevServer &server);
