#pragma once

// The stand-in's Health Insurance Fund packages: the packages with their bills, the package
// files it generates (request 75 by "packId"), a package read by "packageId" (69), the bills of
// a package (42 by "packId", other 42s go on), and the pushed package statuses (76), bill
// statuses (64) and new packages (68: credit and prosthetics summary packages). Package changes
// come only from users with level bit 4 or 8; others are logged and dropped.

#include "data/records/healthfund.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>

class DevServer;

class FundPackages : public QObject
{
    Q_OBJECT

public:
    static FundPackages *of(DevServer &server);

    // A package with its bills (their ids); the store gives a new package its id.
    quint32 add(Data::HKPackage package, const QList<quint32> &billIds = {});
    Data::HKPackage package(quint32 id) const;
    Data::HKPackageList packages() const;
    QList<quint32> billIds(quint32 packageId) const;
    // The files generated for a package (75); none: the package has no files.
    void setFiles(quint32 packageId, const QMap<QByteArray, QByteArray> &files);
    QMap<QByteArray, QByteArray> files(quint32 packageId) const;
    void setStatus(quint32 packageId, int status);

private:
    explicit FundPackages(DevServer &server);

    mutable QMutex m_mutex;
    QMap<quint32, Data::HKPackage> m_packages;
    QHash<quint32, QList<quint32>> m_bills;
    QHash<quint32, QMap<QByteArray, QByteArray>> m_files;
};

// After installBills (it takes over 42 by "packId").
void installFundPackages(DevServer &server);
// Two demo packages of the stand-in's Fund bills (composed and sent) with their files.
void seedDemoFundPackages(DevServer &server);
