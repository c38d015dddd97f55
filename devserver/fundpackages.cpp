#include "devserver/fundpackages.h"

#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "devserver/server.h"

namespace {

void logPackageRefusal(const ServerSession *session, const QString &what)
{
    qInfo().noquote() << QStringLiteral("packages: refused from user %1: %2").arg(session->user().id()).arg(what);
}

bool mayChangePackages(const ServerSession *session)
{
    return session->user().level() & (0x4 | 0x8);
}

} // namespace

FundPackages::FundPackages(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("fundPackages"));
}

FundPackages *FundPackages::of(DevServer &server)
{
    if (auto *existing = server.findChild<FundPackages *>(QStringLiteral("fundPackages"), Qt::FindDirectChildrenOnly))
        return existing;
    return new FundPackages(server);
}

quint32 FundPackages::add(Data::HKPackage package, const QList<quint32> &billIds)
{
    QMutexLocker lock(&m_mutex);
    const quint32 id = m_packages.isEmpty() ? 1 : m_packages.lastKey() + 1;
    package.setId(id);
    Data::HKPackageStatus status = package.status();
    // A credit package's status names the credited package; the new one keeps it.
    if (status.packageId() == 0)
        status.setPackageId(id);
    package.setStatus(status);
    if (package.code().isEmpty())
        package.setCode(QByteArray::number(id));
    m_packages.insert(id, package);
    QList<quint32> bills = billIds;
    for (const Data::BillStatus &listed : package.list())
        if (!bills.contains(listed.billId()))
            bills << listed.billId();
    m_bills.insert(id, bills);
    return id;
}

Data::HKPackage FundPackages::package(quint32 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_packages.value(id);
}

Data::HKPackageList FundPackages::packages() const
{
    QMutexLocker lock(&m_mutex);
    return Data::HKPackageList(m_packages.values());
}

QList<quint32> FundPackages::billIds(quint32 packageId) const
{
    QMutexLocker lock(&m_mutex);
    return m_bills.value(packageId);
}

void FundPackages::setFiles(quint32 packageId, const QMap<QByteArray, QByteArray> &files)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(packageId, files);
}

QMap<QByteArray, QByteArray> FundPackages::files(quint32 packageId) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.value(packageId);
}

void FundPackages::setStatus(quint32 packageId, int status)
{
    QMutexLocker lock(&m_mutex);
    if (!m_packages.contains(packageId))
        return;
    Data::HKPackage package = m_packages.value(packageId);
    Data::HKPackageStatus state = package.status();
    state.setPackageId(packageId);
    state.setStatus(status);
    package.setStatus(state);
    m_packages.insert(packageId, package);
}

void installFundPackages(DevServer &server)
{
    FundPackages *packages = FundPackages::of(server);
    BillBook *book = BillBook::of(server);
    DevServer *self = &server;
    const DevServer::Handler billLists = server.handler(Data::BillListType);
    server.setHandler(Data::BillListType, [self, packages, book, billLists](ServerSession *session, const Data::Request &request) {
        const QVariant packId = request.parameter(QStringLiteral("packId"));
        if (!packId.isValid() || session->user().id() == 0 || request.parameter(QStringLiteral("billId")).isValid()) {
            if (billLists)
                billLists(session, request);
            return;
        }
        Data::BillList found;
        for (quint32 id : packages->billIds(packId.toUInt())) {
            const Data::Bill bill = book->bill(id);
            if (bill.billId() != 0)
                found << bill;
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(found)));
    });
    const DevServer::Handler packageLists = server.handler(Data::HKPackageListType);
    server.setHandler(Data::HKPackageListType, [self, packages, packageLists](ServerSession *session, const Data::Request &request) {
        const QVariant packageId = request.parameter(QStringLiteral("packageId"));
        if (!packageId.isValid() || session->user().id() == 0) {
            if (packageLists)
                packageLists(session, request);
            else
                self->answer(session, refusal(request, QStringLiteral("Pakkide nimekiri puudub")));
            return;
        }
        Data::HKPackageList found;
        const Data::HKPackage package = packages->package(packageId.toUInt());
        if (package.id() != 0)
            found << package;
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(found)));
    });
    server.setHandler(Data::HKPackageGenerateType, [self, packages](ServerSession *session, const Data::Request &request) {
        if (session->user().id() == 0) {
            self->answer(session, refusal(request, QStringLiteral("Sisselogimine puudub")));
            return;
        }
        const quint32 id = request.parameter(QStringLiteral("packId")).toUInt();
        Data::HKPackageList generated;
        Data::HKPackage package = packages->package(id);
        if (package.id() != 0) {
            package.setFiles(packages->files(id));
            generated << package;
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(generated)));
    });
    server.setPushHandler(Data::HKPackageStatusType, [packages](ServerSession *session, const Data::Response &record) {
        const Data::HKPackageStatus status = record.data().value<Data::HKPackageStatus>();
        if (!mayChangePackages(session))
            return logPackageRefusal(session, QStringLiteral("status of package %1").arg(status.packageId()));
        packages->setStatus(status.packageId(), status.status());
    });
    server.setPushHandler(Data::HKPackageType, [packages](ServerSession *session, const Data::Response &record) {
        const Data::HKPackage package = record.data().value<Data::HKPackage>();
        if (!mayChangePackages(session))
            return logPackageRefusal(session, QStringLiteral("a new package"));
        packages->add(package);
    });
    server.setPushHandler(Data::BillStatusListType, [book](ServerSession *session, const Data::Response &record) {
        if (!mayChangePackages(session))
            return logPackageRefusal(session, QStringLiteral("bill statuses"));
        for (const Data::BillStatus &status : record.data().value<Data::BillStatusList>()) {
            Data::Bill bill = book->bill(status.billId());
            if (bill.billId() == 0)
                continue;
            bill.setStatus(Data::BillStatus(bill.billId(), status.status()));
            book->put(bill);
        }
    });
}

void seedDemoFundPackages(DevServer &server)
{
    FundPackages *packages = FundPackages::of(server);
    QList<quint32> fundBills;
    for (const Data::Bill &bill : BillBook::of(server)->bills()) {
        if (bill.payor() == Data::Bill::HealthInsuranceFundPayor && bill.status().status() == 7)
            fundBills << bill.billId();
    }
    std::sort(fundBills.begin(), fundBills.end());
    const QDate today = server.now().date();
    for (int state : {0, 1}) {
        Data::HKPackage package;
        package.setHKCode("TK01");
        package.setDateCreated(today);
        package.setDateFrom(QDate(today.year(), today.month(), 1).addMonths(-1 + state));
        package.setDateTo(QDate(today.year(), today.month(), 1).addMonths(state).addDays(-1));
        Data::HKPackageStatus status;
        status.setStatus(state);
        package.setStatus(status);
        const QList<quint32> bills = fundBills.mid(state * 3, 3);
        const quint32 id = packages->add(package, bills);
        packages->setFiles(id, {{QByteArray("pakk%1.xml").replace("%1", QByteArray::number(id)),
                                 QByteArray("<?xml version=\"1.0\"?><pakk nr=\"") + QByteArray::number(id) + "\"/>"},
                                {QByteArray("saateleht.txt"), QByteArray("Pakk ") + QByteArray::number(id) + "\n"}});
    }
}
