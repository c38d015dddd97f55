#include "devserver/fundpackageactions.h"

#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "devserver/fundpackages.h"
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

FundPackageContents::FundPackageContents(DevServer &server) : QObject(&server), m_server(&server)
{
    setObjectName(QStringLiteral("fundPackageContents"));
}

FundPackageContents *FundPackageContents::of(DevServer &server)
{
    if (auto *existing = server.findChild<FundPackageContents *>(QStringLiteral("fundPackageContents"), Qt::FindDirectChildrenOnly))
        return existing;
    return new FundPackageContents(server);
}

quint32 FundPackageContents::add(Data::HKPackage package, const QList<quint32> &billIds)
{
    FundPackageBook *book = FundPackageBook::of(*m_server);
    QMutexLocker lock(&m_mutex);
    quint32 id = 1;
    for (const Data::HKPackage &stored : book->packages())
        id = qMax(id, quint32(stored.id()) + 1);
    package.setId(id);
    Data::HKPackageStatus status = package.status();
    // A credit package's status names the credited package; the new one keeps it.
    if (status.packageId() == 0)
        status.setPackageId(id);
    package.setStatus(status);
    if (package.code().isEmpty())
        package.setCode(QByteArray::number(id));
    book->put(package);
    QList<quint32> bills = billIds;
    for (const Data::BillStatus &listed : package.list())
        if (!bills.contains(listed.billId()))
            bills << listed.billId();
    m_bills.insert(id, bills);
    return id;
}

Data::HKPackage FundPackageContents::package(quint32 id) const
{
    for (const Data::HKPackage &package : FundPackageBook::of(*m_server)->packages())
        if (quint32(package.id()) == id)
            return package;
    return Data::HKPackage();
}

Data::HKPackageList FundPackageContents::packages() const
{
    return FundPackageBook::of(*m_server)->packages();
}

QList<quint32> FundPackageContents::billIds(quint32 packageId) const
{
    QMutexLocker lock(&m_mutex);
    return m_bills.value(packageId);
}

void FundPackageContents::setBills(quint32 packageId, const QList<quint32> &billIds)
{
    QMutexLocker lock(&m_mutex);
    m_bills.insert(packageId, billIds);
}

void FundPackageContents::setFiles(quint32 packageId, const QMap<QByteArray, QByteArray> &files)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(packageId, files);
}

QMap<QByteArray, QByteArray> FundPackageContents::files(quint32 packageId) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.value(packageId);
}

void FundPackageContents::setStatus(quint32 packageId, int status)
{
    Data::HKPackage stored = package(packageId);
    if (stored.id() == 0)
        return;
    Data::HKPackageStatus state = stored.status();
    state.setPackageId(packageId);
    state.setStatus(status);
    stored.setStatus(state);
    FundPackageBook::of(*m_server)->put(stored);
}

void installFundPackageActions(DevServer &server)
{
    FundPackageContents *packages = FundPackageContents::of(server);
    BillBook *book = BillBook::of(server);
    DevServer *self = &server;
    const DevServer::Handler billLists = server.handler(Data::BillListType);
    server.setHandler(Data::BillListType, [self, packages, book, billLists](ServerSession *session, const Data::Request &request) {
        const QVariant packId = request.parameter(QStringLiteral("packId"));
        if (!packId.isValid() || request.parameter(QStringLiteral("billId")).isValid()) {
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
        if (!packageId.isValid()) {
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

void seedDemoFundPackageContents(DevServer &server)
{
    FundPackageContents *contents = FundPackageContents::of(server);
    QList<quint32> fundBills;
    for (const Data::Bill &bill : BillBook::of(server)->bills()) {
        if (bill.payor() == Data::Bill::HealthInsuranceFundPayor && bill.status().status() == 7)
            fundBills << bill.billId();
    }
    std::sort(fundBills.begin(), fundBills.end());
    int next = 0;
    for (const Data::HKPackage &package : contents->packages()) {
        const quint32 id = quint32(package.id());
        if (package.status().status() != 4) {
            contents->setBills(id, fundBills.mid(next, 3));
            next += 3;
        }
        const QByteArray number = QByteArray::number(id);
        contents->setFiles(id, {{"pakk" + number + ".xml", "<?xml version=\"1.0\"?><pakk nr=\"" + number + "\"/>"},
                                {"saateleht.txt", "Pakk " + number + "\n"}});
    }
}
