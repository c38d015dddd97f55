/*
 * Builds lists of MedicalService and MedicalSpecialty records from two sources. The four server
 * catalogues take one path: a getter hands queryServices a request type and a reader function, the
 * answer's JSON goes to readCatalogue, and the reader turns each array element into a service
 * before the list is sorted. Ambulatory services and specialties are read synchronously from the
 * local services table instead. Nothing is kept between calls, so each call asks the server or the
 * database again. Failures mostly surface as empty lists, which a caller can't tell from a
 * catalogue without entries.
 */
#include "client/src/medicalrecord/referralservicehandler.h"

#include "client/src/medicalrecord/medicalrecordclient.h"

#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

#include <QDebug>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace Zuvelo {

namespace {
// Goes with CodeSystem::FundPriceCodes wherever that system is set, so eConsultService and
// priceListService name it alike.
const QString FundPriceCodesName = QStringLiteral("Haigekassa hinnakirjakoodid");
} // namespace

// The service itself is fixed, and the element read from the catalogue becomes its single
// qualifier. For example {"code": "A1", "name": "X"} gives a service with code 3039 and one
// qualifier A1 named X.
MedicalService ReferralServiceHandler::eConsultService(const QJsonObject &object)
{
    MedicalService service;
    service.codeSystem = CodeSystem::FundPriceCodes;
    service.codeSystemName = FundPriceCodesName;
    service.code = QStringLiteral("3039");
    service.name = QStringLiteral("Erialadevaheline e-konsultatsioon tervise infosüsteemi vahendusel");
    service.qualifiers.append({CodeSystem::EConsultQualifiers, QStringLiteral("E-konsultatsiooni teenused"),
                               object.value(QLatin1String("code")).toString(),
                               object.value(QLatin1String("name")).toString()});
    return service;
}

// Unlike eConsultService, the element's code and name are the service's own, and the qualifiers
// stay empty.
MedicalService ReferralServiceHandler::inpatientService(const QJsonObject &object)
{
    MedicalService service;
    service.codeSystem = CodeSystem::InpatientServices;
    service.codeSystemName = QStringLiteral("Statsionaarsed ja päevaravi teenused");
    service.code = object.value(QLatin1String("code")).toString();
    service.name = object.value(QLatin1String("name")).toString();
    return service;
}

// Reads both the analysis and the procedure catalogue, whose codes share one code system.
MedicalService ReferralServiceHandler::priceListService(const QJsonObject &object)
{
    MedicalService service;
    service.codeSystem = CodeSystem::FundPriceCodes;
    service.codeSystemName = FundPriceCodesName;
    service.code = object.value(QLatin1String("code")).toString();
    service.name = object.value(QLatin1String("name")).toString();
    return service;
}

QList<MedicalService> ReferralServiceHandler::readCatalogue(const QVariant &data, const RecordReader &reader)
{
    // Data that isn't a JSON array yields an empty array here, and so an empty list rather than an
    // error.
    const QJsonArray array = QJsonDocument::fromJson(data.toByteArray()).array();
    QList<MedicalService> services;
    // An element that isn't an object reaches the reader as an empty object. It isn't skipped: it
    // still adds a service, with empty texts where the code and name would be.
    for (const QJsonValue &element : array)
        services.append(reader(element.toObject()));
    // The comparison has to stay strict (< 0), as std::sort requires; names differing only in
    // letter case count as equal.
    std::sort(services.begin(), services.end(), [](const MedicalService &a, const MedicalService &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return services;
}

Future<QList<MedicalService>> ReferralServiceHandler::queryServices(int type, const RecordReader &reader)
{
    Data::Request request(type, QString());
    // The server's time, as everywhere the client names "now".
    request.setTimestamp(Socket::dateTime());
    // Without a socket the caller gets a finished, empty future, so its continuation works the
    // same way as after an answer.
    Socket *socket = Socket::instance();
    if (!socket)
        return Future<QList<MedicalService>>::ready({});
    // A catalogue that never comes ends as an empty one after a minute, like the windows' calls.
    return socket->send(request, MedicalRecordManagerClient::WindowTimeoutMs).then(
        [reader](const Data::Response &response) { return readCatalogue(response.data(), reader); });
}

Future<QList<MedicalService>> ReferralServiceHandler::getEConsultServices()
{
    return queryServices(Data::EConsultServicesQuery, &eConsultService);
}

Future<QList<MedicalService>> ReferralServiceHandler::getInpatientServices()
{
    return queryServices(Data::StationarytServicesQuery, &inpatientService);
}

Future<QList<MedicalService>> ReferralServiceHandler::getAnalysisServices()
{
    return queryServices(Data::AnalysisServicesQuery, &priceListService);
}

Future<QList<MedicalService>> ReferralServiceHandler::getProcedureServices()
{
    return queryServices(Data::ProcedureServicesQuery, &priceListService);
}

QList<MedicalService> ReferralServiceHandler::getAmbulatoryServices(const QString &specialtyCode)
{
    QSqlQuery query;
    // In SQL a comparison with NULL is never true, so IFNULL is what lets rows without a
    // speciality take part in the match.
    query.prepare(QStringLiteral("\nSELECT code, name\nFROM services\nWHERE IFNULL(speciality, '') = :specialtyCode\n"
                                 "ORDER BY name ASC\n"));
    query.bindValue(QStringLiteral(":specialtyCode"), specialtyCode);
    QList<MedicalService> services;
    if (!query.exec()) {
        qWarning() << "Couldn't get ambulatory services from DB:" << query.lastError();
        return services;
    }
    while (query.next()) {
        MedicalService service;
        service.codeSystem = CodeSystem::AmbulatoryServices;
        service.codeSystemName = QStringLiteral("Ambulatoorsed vastuvõtud");
        service.code = query.value(0).toString();
        service.name = query.value(1).toString();
        services.append(service);
    }
    return services;
}

QList<MedicalSpecialty> ReferralServiceHandler::getAmbulatorySpecialties()
{
    QSqlQuery query;
    // Grouping returns one row per speciality, so a specialty with twenty services is listed once.
    // Rows without a specialityName add nothing to the list.
    query.prepare(QStringLiteral("\nSELECT speciality, specialityName\nFROM services\n"
                                 "WHERE specialityName IS NOT NULL AND specialityName != ''\nGROUP BY speciality\n"
                                 "ORDER BY specialityName ASC\n"));
    QList<MedicalSpecialty> specialties;
    if (!query.exec()) {
        qWarning() << "Couldn't get ambulatory service specialties from DB:" << query.lastError();
        return specialties;
    }
    while (query.next())
        specialties.append({query.value(0).toString(), query.value(1).toString()});
    return specialties;
}

} // namespace Zuvelo
