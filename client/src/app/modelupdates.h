#pragma once

#include "data/records/material.h"
#include "data/records/patient.h"
#include "data/records/user.h"
#include "data/stream/response.h"

#include <QObject>

// The shared models that keep pushed records and the answers of the code-table refresh that
// belong to them. The local cache's models implement it; until they are installed pushed
// company, patient and user records wait for the next refresh of the code tables.
class ModelUpdates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    virtual void updateCompany(const Data::Response &response) = 0;
    virtual void updatePatient(const Data::Response &response) = 0;
    // A patient an answer carried (a visit list's complete ones, a record's attached ones): the
    // patient list keeps it, so that it is not asked for again.
    virtual void rememberPatient(const Data::Patient &patient) = 0;
    virtual void updateUser(const Data::User &user) = 0;
    virtual void applyModelAnswer(const Data::Response &response) = 0;
    // A material the server pushed; never sent back.
    virtual void applyPushedMaterial(const Data::Material &material) = 0;
};
