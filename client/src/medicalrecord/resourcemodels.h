#pragma once

#include "client/src/medicalrecord/comboboxmodel.h"
#include "client/src/medicalrecord/medicalresources.h"

namespace Zuvelo {

// Service providers are shown by their organisation: two resources of one organisation read alike.
class ServiceProvidersModel : public ComboBoxModel<MedicalResourcesListItem>
{
    Q_OBJECT

public:
    explicit ServiceProvidersModel(QObject *parent = nullptr);
    QString displayText(const MedicalResourcesListItem &record) const override;
};

class ResourceDoctorsModel : public ComboBoxModel<Practitioner>
{
    Q_OBJECT

public:
    explicit ResourceDoctorsModel(QObject *parent = nullptr);
    QString displayText(const Practitioner &record) const override;
};

// Catalogue services: an e-consultation service reads as its qualifier's name and the code it
// shares with every other, "3039"; a service without qualifiers by its own name.
class ServicesModel : public ComboBoxModel<MedicalService>
{
    Q_OBJECT

public:
    explicit ServicesModel(QObject *parent = nullptr);
    QString displayText(const MedicalService &record) const override;
};

// Ambulatory specialties, "name (code)".
class SpecialtiesModel : public ComboBoxModel<MedicalSpecialty>
{
    Q_OBJECT

public:
    explicit SpecialtiesModel(QObject *parent = nullptr);
    QString displayText(const MedicalSpecialty &record) const override;
};

} // namespace Zuvelo
