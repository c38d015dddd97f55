/*
 * Keeps the bill packages in a map attached to the server's store and answers the package list
 * request from it. One book per server is reached through FundPackageBook::of. The handler takes a
 * request only when it carries both packageCode and dateFrom; any other goes to the handler
 * installed before it. Filtering runs on a copy of the packages, so m_mutex is held only while the
 * map itself is read or written.
 */
#include "devserver/fundpackages.h"

#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/server.h"

#include <QMutexLocker>

FundPackageBook::FundPackageBook(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("fundPackages"));
    // Remembered for seed, which fills the book only when attach reported a new store.
    m_newStore = m_packages.attach(server.store(), QStringLiteral("fundPackages"));
}

FundPackageBook *FundPackageBook::of(DevServer &server)
{
    // Found again by the object name the constructor sets; as a child of the server, the book is
    // deleted with it.
    if (auto *existing = server.findChild<FundPackageBook *>(QStringLiteral("fundPackages"), Qt::FindDirectChildrenOnly))
        return existing;
    return new FundPackageBook(server);
}

// Returns a copy taken under the lock, so a caller can loop over it while another thread calls
// put.
Data::HKPackageList FundPackageBook::packages() const
{
    QMutexLocker lock(&m_mutex);
    Data::HKPackageList list;
    for (const Data::HKPackage &package : m_packages)
        list << package;
    return list;
}

void FundPackageBook::put(const Data::HKPackage &package)
{
    QMutexLocker lock(&m_mutex);
    m_packages.insert(package.id(), package);
}

void FundPackageBook::seed(const QDate &today)
{
    if (!m_newStore)
        return;
    // Cleared first, so a second call adds nothing. No lock is held here because put takes m_mutex
    // itself, and a QMutex is not recursive by default.
    m_newStore = false;
    const struct
    {
        int status;
        int monthsAgo;
        int clinic;
        double total;
        const char *cur;
        bool credit;
    } demo[] = {{0, 0, 2, 420.50, "EUR", false}, {0, 1, 3, 310.00, "EUR", false}, {1, 1, 2, 515.25, "EUR", false},
                {1, 2, 2, 156.47, "EEK", false}, {1, 2, 3, 40.00, "EUR", true},    {2, 3, 2, 95.00, "EUR", false},
                {4, 1, 2, 260.00, "EUR", false}};
    quint32 id = 0;
    for (const auto &row : demo) {
        Data::HKPackage package;
        package.setId(++id);
        // With today 2 May 2024 the first row gets month 1 May, created 2 May (the 3rd would lie
        // ahead), a period of 1 to 30 April and the code P2024051: year, two-digit month, id.
        const QDate month = QDate(today.year(), today.month(), 1).addMonths(-row.monthsAgo);
        package.setDateCreated(month.addDays(2) > today ? today : month.addDays(2));
        package.setDateFrom(month.addMonths(-1));
        package.setDateTo(month.addDays(-1));
        package.setCode(QByteArray("P") + QByteArray::number(month.year()) + QByteArray::number(month.month()).rightJustified(2, '0')
                        + QByteArray::number(id));
        package.setTotal(row.total);
        Data::HKPackageStatus status;
        status.setPackageId(id);
        status.setStatus(row.status);
        package.setStatus(status);
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("clinic"), QStringLiteral("Kliinik %1").arg(row.clinic));
        parameters.insert(QStringLiteral("clinicId"), QString::number(row.clinic));
        parameters.insert(QStringLiteral("cur"), QString::fromLatin1(row.cur));
        parameters.insert(QStringLiteral("credit"), row.credit ? QStringLiteral("1") : QStringLiteral("0"));
        parameters.insert(QStringLiteral("approved"), row.status == Data::HKPackageStatus::Sent ? QStringLiteral("1") : QStringLiteral("0"));
        package.setParameters(parameters);
        put(package);
    }
}

namespace {

// An absent parameter turns into an empty text and so counts as no choice, like 0.
bool packageKeyChosen(const QVariant &key)
{
    const QString text = key.toString();
    return !text.isEmpty() && text != QLatin1String("0");
}

} // namespace

void installFundPackages(DevServer &server)
{
    DevServer *self = &server;
    FundPackageBook *book = FundPackageBook::of(server);
    const DevServer::Handler earlier = server.takeOver(Data::HKPackageListType);
    server.setHandler(Data::HKPackageListType, [self, book, earlier](ServerSession *session, const Data::Request &request) {
        const QVariantMap parameters = request.parameters();
        if (!parameters.contains(QStringLiteral("packageCode")) || !parameters.contains(QStringLiteral("dateFrom"))) {
            if (earlier)
                earlier(session, request);
            else
                self->answer(session, refusal(request, QStringLiteral("Tundmatu päring")));
            return;
        }
        // A date that is missing or cannot be converted is invalid and sets no bound; valid bounds
        // include their own day.
        const QDate from = parameters.value(QStringLiteral("dateFrom")).toDate();
        const QDate to = parameters.value(QStringLiteral("dateTo")).toDate();
        const QVariant clinic = parameters.value(QStringLiteral("clinic"));
        const QString code = parameters.value(QStringLiteral("packageCode")).toString().trimmed();
        Data::HKPackageList found;
        for (const Data::HKPackage &package : book->packages()) {
            if ((from.isValid() && package.dateCreated() < from) || (to.isValid() && package.dateCreated() > to))
                continue;
            // Compared as text, since seed stores clinicId as a decimal string.
            if (packageKeyChosen(clinic) && package.parameters().value(QStringLiteral("clinicId")) != clinic.toString())
                continue;
            if (!code.isEmpty() && !QString::fromUtf8(package.code()).contains(code, Qt::CaseInsensitive))
                continue;
            found << package;
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(found)));
    }, DevServer::Access::reads() | server.accessOf(Data::HKPackageListType));
}
