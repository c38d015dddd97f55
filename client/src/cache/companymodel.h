#pragma once

// The payor companies of the login in the table Company, below a blank row for combo boxes.

#include "data/records/setting.h"
#include "data/stream/response.h"

#include <QSqlQuery>
#include <QSqlQueryModel>

class CompanyModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit CompanyModel(QObject *parent = nullptr);

    void setCompanies(const Data::CompanyList &companies);
    bool isCompanyAlreadyAdded(const Data::Company &company) const;
    // An empty company (id 0) when there is no row.
    Data::Company company(uint id) const;
    Data::CompanyList companies() const;
    static Data::Company companyFromQuery(const QSqlQuery &query);
    void refreshQuery();

signals:
    void companysUpdated();

public slots:
    // One company of an answer of type 102: action 6 changes, 7 deletes, 8 adds.
    void update(const Data::Response &res);
};
