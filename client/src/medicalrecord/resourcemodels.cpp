/*
 * Gives each kind of record the one-line text that stands for it in a ComboBoxModel, with a code
 * in brackets to tell entries of the same name apart, except for services without qualifiers.
 */
#include "client/src/medicalrecord/resourcemodels.h"

namespace Zuvelo {

ServiceProvidersModel::ServiceProvidersModel(QObject *parent) : ComboBoxModel(parent) {}

QString ServiceProvidersModel::displayText(const MedicalResourcesListItem &record) const
{
    return QStringLiteral("%1 (%2)").arg(record.organization.name, record.organization.registrationCode);
}

ResourceDoctorsModel::ResourceDoctorsModel(QObject *parent) : ComboBoxModel(parent) {}

QString ResourceDoctorsModel::displayText(const Practitioner &record) const
{
    return QStringLiteral("%1 %2 (%3)").arg(record.name.given, record.name.family, record.healthWorkerCode);
}

ServicesModel::ServicesModel(QObject *parent) : ComboBoxModel(parent) {}

QString ServicesModel::displayText(const MedicalService &record) const
{
    // E-consultation services all share one name and code, so the first qualifier's name
    // distinguishes them: qualifier X shows as "X (3039)".
    if (record.qualifiers.isEmpty())
        return record.name;
    return QStringLiteral("%1 (%2)").arg(record.qualifiers.first().name, record.code);
}

SpecialtiesModel::SpecialtiesModel(QObject *parent) : ComboBoxModel(parent) {}

QString SpecialtiesModel::displayText(const MedicalSpecialty &record) const
{
    return QStringLiteral("%1 (%2)").arg(record.name, record.code);
}

} // namespace Zuvelo
