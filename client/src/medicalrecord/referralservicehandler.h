#pragma once

// The catalogues of services a referral can ask for: four the practice server delivers whole
// (e-consultation, inpatient and day-care, analysis, procedure services) and the ambulatory
// services of the local cache, grouped by specialty.

#include "client/lib/future/future.h"
#include "client/src/medicalrecord/referralrecords.h"

#include <functional>

namespace Zuvelo {

class ReferralServiceHandler
{
public:
    static Future<QList<MedicalService>> getEConsultServices();
    static Future<QList<MedicalService>> getInpatientServices();
    static Future<QList<MedicalService>> getAnalysisServices();
    static Future<QList<MedicalService>> getProcedureServices();
    // From the local table, on the GUI thread's connection.
    static QList<MedicalService> getAmbulatoryServices(const QString &specialtyCode);
    static QList<MedicalSpecialty> getAmbulatorySpecialties();

    using RecordReader = std::function<MedicalService(const QJsonObject &)>;
    static Future<QList<MedicalService>> queryServices(int type, const RecordReader &reader);
    // The answer's data: a JSON array of {"code", "name"}, sorted by name in any letter case.
    static QList<MedicalService> readCatalogue(const QVariant &data, const RecordReader &reader);

    static MedicalService eConsultService(const QJsonObject &object);
    static MedicalService inpatientService(const QJsonObject &object);
    static MedicalService priceListService(const QJsonObject &object);
};

} // namespace Zuvelo
