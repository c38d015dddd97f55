#pragma once

// The Fund's bill packages as the bill administration window lists them (69): created between
// "dateFrom" and "dateTo", narrowed by "clinic" and "packageCode" (the "all" row, empty or 0,
// narrows nothing). Demo: packages of every state of the last months, one of them in kroons and
// one a credit package. Other questions of 69 go on.

#include <QDate>
#include <QMutex>
#include <QObject>

#include "data/records/healthfund.h"
#include "devserver/storedrecords.h"

class DevServer;

class FundPackageBook : public QObject
{
    Q_OBJECT

public:
    static FundPackageBook *of(DevServer &server);

    Data::HKPackageList packages() const;
    void put(const Data::HKPackage &package);
    // The demo packages, into a new store only.
    void seed(const QDate &today);

private:
    explicit FundPackageBook(DevServer &server);

    mutable QMutex m_mutex;
    StoredMap<quint32, Data::HKPackage> m_packages;
    bool m_newStore = false;
};

void installFundPackages(DevServer &server);
