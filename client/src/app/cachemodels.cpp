/*
 * Hands pushed records and model answers on to the models of one shared Model, keeping no data of
 * its own. Answers split by type in applyModelAnswer(); the other slots each go straight to one
 * model.
 */
#include "client/src/app/cachemodels.h"

#include "client/src/cache/companymodel.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/materialmodel.h"
#include "client/src/cache/model.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/stream/requesttype.h"

#include <QDebug>

// The Model is a child of this object, so a pointer from model() must not outlive it.
CacheModels::CacheModels(QObject *parent) : ModelUpdates(parent), m_model(new Model(this))
{
}

void CacheModels::updateCompany(const Data::Response &response)
{
    m_model->companyModel()->update(response);
}

void CacheModels::updatePatient(const Data::Response &response)
{
    m_model->patientListModel()->update(response);
}

void CacheModels::rememberPatient(const Data::Patient &patient)
{
    m_model->patientListModel()->remember(patient);
}

void CacheModels::applyPushedMaterial(const Data::Material &material)
{
    m_model->materialModel()->applyFromServer(material);
}

void CacheModels::updateUser(const Data::User &user)
{
    m_model->doctorListModel()->update(user);
}

void CacheModels::applyModelAnswer(const Data::Response &response)
{
    // A patient list is unpacked for the patient model, and the return keeps it from
    // Model::applyAnswer() too.
    if (response.type() == Data::PatientListType) {
        qDebug() << "Patients list received";
        m_model->patientListModel()->applySearchAnswer(response.data().value<Data::PatientList>());
        return;
    }
    m_model->applyAnswer(response);
}
