#pragma once

// What the bill administration window does with a Fund package on the stand-in: the bills of a
// package (42 by "packId", other 42s go on), a package by "packageId" (69), its files made from its
// bills (75 by "packId": the package with its bills, patients, rows and sums, and a cover sheet), and the pushed package statuses (76), bill statuses (64) and new packages (68:
// credit and prosthetics summary packages). A package's cancel asks its bill statuses (64) and
// its status (76) as changes (6), each answered with what is stored or the reason it was refused.
// The packages themselves are `FundPackageBook`'s. Package changes come only from users with
// level bit 4 or 8; others are logged and dropped, or refused when asked.

#include "data/records/healthfund.h"
#include "devserver/storedrecords.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>

class DevServer;

class FundPackageContents : public QObject
{
    Q_OBJECT

public:
    static FundPackageContents *of(DevServer &server);

    // Stores a new package in the book with its bills (its status list's bills too); its id.
    quint32 add(Data::HKPackage package, const QList<quint32> &billIds = {});
    Data::HKPackage package(quint32 id) const;
    Data::HKPackageList packages() const;
    QList<quint32> billIds(quint32 packageId) const;
    void setBills(quint32 packageId, const QList<quint32> &billIds);
    // Files a package hands out as they are (75) instead of those made from its bills.
    void setFiles(quint32 packageId, const QMap<QByteArray, QByteArray> &files);
    QMap<QByteArray, QByteArray> files(quint32 packageId) const;
    void setStatus(quint32 packageId, int status);
    // True until the demo contents went into a new store.
    bool takeNewStore();

private:
    explicit FundPackageContents(DevServer &server);

    DevServer *m_server;
    mutable QMutex m_mutex;
    StoredMap<quint32, QList<quint32>> m_bills;
    StoredMap<quint32, QMap<QByteArray, QByteArray>> m_files;
    bool m_newStore = false;
};

// After installBills, installBillAdmin and installFundPackages.
void installFundPackageActions(DevServer &server);
// The demo packages' bills: Fund bills of their own whose sums make up each package's total.
void seedDemoFundPackageContents(DevServer &server);
