#pragma once

#include "client/src/app/modelupdates.h"

class Model;

// The local cache's shared models as the application's receiver of pushed records and of the
// code-table answers that belong to them.
class CacheModels : public ModelUpdates
{
    Q_OBJECT

public:
    explicit CacheModels(QObject *parent = nullptr);

    Model *model() const { return m_model; }

public slots:
    void updateCompany(const Data::Response &response) override;
    void updatePatient(const Data::Response &response) override;
    void rememberPatient(const Data::Patient &patient) override;
    void updateUser(const Data::User &user) override;
    void applyModelAnswer(const Data::Response &response) override;
    // Into the clinic's materials list and the cache.
    void applyPushedMaterial(const Data::Material &material) override;

private:
    Model *m_model;
};
