/*
 * Plain value types carry the data and convert one way each: what is asked or ordered writes JSON,
 * what is listed reads it. The two managers pair these types with client calls and return futures
 * of a result that holds a success flag beside the data or an error text. Callers test the flag
 * first, since an empty list is also a valid answer.
 */
#pragma once

// The national register of medical resources: which resources offer given services, which
// doctors work in one, and registering and removing a resource of the own organisation.

#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/referralrecords.h"
#include "client/src/medicalrecord/servicejson.h"

#include <QObject>

namespace Zuvelo {

struct MedicalResourceQuery
{
    QString inquirerOrganizationCode;
    QString resourceOrganizationCode; // empty: any organisation
    QList<MedicalService> services;   // empty: no service filter

    QJsonObject toJson() const;
};

struct MedicalResourcesListItem
{
    ItemId resourceId;
    QString resourceName;
    Organization organization;
    QList<MedicalService> services;

    static MedicalResourcesListItem fromJson(const QJsonValue &value);
};

struct Practitioner
{
    QString healthWorkerCode;
    PersonName name;

    static Practitioner fromJson(const QJsonValue &value);
};

class MedicalResourceQueryManager : public QObject
{
    Q_OBJECT

public:
    // Starts out as a failure with no text, so code that fills it must set success itself.
    template <class T>
    struct Response
    {
        bool success = false;
        QList<T> items;
        QString errorMessage;
    };

    MedicalResourceQueryManager(MedicalRecordManagerClient *client, QObject *parent = nullptr);

    Future<Response<MedicalResourcesListItem>> queryResources(const MedicalResourceQuery &query);
    Future<Response<Practitioner>> queryDoctors(const ItemId &resourceId);

    static QJsonObject doctorsBody(const ItemId &resourceId);
    template <class T>
    static Response<T> toResponse(const MedicalRecordManagerClient::ServiceResponse &response, const char *key);

private:
    // Borrowed, not deleted here: the client has to live as long as queries are made through this
    // manager.
    MedicalRecordManagerClient *m_client;
};

// Registers one service per resource, although a listed resource may hold several. Code that
// deletes a resource has to allow for the latter.
struct MedicalResourceSubmission
{
    QString resourceName;
    MedicalService service;
    Organization organization;

    QJsonObject toJson() const;
};

// The id and name come from a listed resource; the organisation code is supplied by the caller.
struct MedicalResourceDeletion
{
    ItemId resourceId;
    QString resourceName;
    QString resourceOrganizationCode;

    QJsonObject toJson() const;
};

class MedicalResourceRequestManager : public QObject
{
    Q_OBJECT

public:
    struct SubmissionResponse
    {
        bool success = false;
        ItemId resourceId;
        QString errorMessage;
    };
    using DeletionResponse = DeletionResult;

    MedicalResourceRequestManager(MedicalRecordManagerClient *client, QObject *parent = nullptr);

    Future<SubmissionResponse> submitResource(const MedicalResourceSubmission &submission);
    Future<DeletionResponse> deleteResource(const MedicalResourceDeletion &deletion);

private:
    // Borrowed like the query manager's client, and used at each submission and deletion.
    MedicalRecordManagerClient *m_client;
};

} // namespace Zuvelo
