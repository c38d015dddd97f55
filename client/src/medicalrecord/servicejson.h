#pragma once

// Reading the parts of the service's answers that the managers need, where an expected status
// with a body that lacks them is a broken answer rather than an empty success.

#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/referralrecords.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Zuvelo {

// The identifier under `key`: an object with the texts "root" and a non-empty "extension".
bool readRequiredId(const QJsonObject &body, const char *key, ItemId *id);
// The array under `key`.
bool readRequiredArray(const QJsonObject &body, const char *key, QJsonArray *array);

// What a deletion answers: the service's status alone decides, its body is not read.
struct DeletionResult
{
    bool success = false;
    QString errorMessage;
};
DeletionResult toDeletionResult(const MedicalRecordManagerClient::ServiceResponse &response);

// What a submission answers: success with the new record's id under `key`, never without it.
template <class Result>
Result toSubmissionResult(const MedicalRecordManagerClient::ServiceResponse &response, const char *key, ItemId Result::*id)
{
    Result result;
    if (!response.ok)
        result.errorMessage = response.error;
    else if (!readRequiredId(response.body, key, &(result.*id)))
        result.errorMessage = invalidServiceAnswerText();
    else
        result.success = true;
    return result;
}

} // namespace Zuvelo
