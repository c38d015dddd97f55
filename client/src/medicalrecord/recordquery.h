#pragma once

// The clinical document of a referral, an answer or an e-consultation, asked from the
// medical-record service by its id, and the readers of a received document's patient and id.

#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/referralrecords.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>

namespace Zuvelo {

struct RecordQuery
{
    QString inquirerOrganizationCode;
    IdDocument patientId;
    ItemId recordId;

    QJsonObject toJson() const;
};

class RecordQueryManager : public QObject
{
    Q_OBJECT

public:
    struct RecordResponse
    {
        bool ok = false;
        QByteArray record; // the document's XML, UTF-8
        QString error;
    };

    RecordQueryManager(MedicalRecordManagerClient *client, QObject *parent = nullptr);

    Future<RecordResponse> queryRecord(const RecordQuery &query);
    static RecordResponse toRecordResponse(const MedicalRecordManagerClient::ServiceResponse &response);

private:
    MedicalRecordManagerClient *m_client;
};

// A received CDA document, parsed once for any number of questions. The paths match elements
// and attributes in any namespace; where several nodes match, the first in document order
// counts. No network, no external entities, no other document is ever read.
class CdaDocument
{
public:
    explicit CdaDocument(const QByteArray &xml);
    ~CdaDocument();

    // False when the bytes are not a well-formed document.
    bool isValid() const;
    // The results of an XQuery over the document as texts; empty when the query is not valid.
    QStringList evaluate(const QString &query) const;
    QString evaluateFirst(const QString &query) const;

    // The patient of the document's patient role, from the patient's own elements: the role's
    // ids and telecoms, the patient's name, gender and birth time. No address is read.
    ReferralPatient patient() const;
    ItemId documentId() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

QStringList evaluateXQuery(const QByteArray &xml, const QString &query);
QString evaluateXQueryFirst(const QByteArray &xml, const QString &query);
ReferralPatient readCdaPatient(const QByteArray &xml);
ItemId readCdaDocumentId(const QByteArray &xml);
// The last "tel:" and the last "mailto:" address of the telecom values.
ContactInfo splitTelecoms(const QStringList &values);

} // namespace Zuvelo
