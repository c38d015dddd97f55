/*
 * Answers the requests and pushes that read and change Fund packages, and keeps which bills and
 * which preset files belong to a package. The package records live in FundPackageBook and the
 * bills in BillBook; FundPackageContents adds two stored maps keyed by package id and guarded by
 * its mutex. Installing wraps the list handlers registered so far, so those have to be in place
 * first. Changes arrive either as a push, which is only logged when refused, or as a request,
 * which is answered with the stored records or a reason. Seeding gives the demo packages their
 * bills once, on a new store.
 */
#include "devserver/fundpackageactions.h"

#include "data/records/rights.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"
#include "devserver/bills.h"
#include "devserver/fundpackages.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"

#include <QXmlStreamWriter>

namespace {

// The push handlers send no answer, so for a refused push this log line is the only trace.
void logPackageRefusal(const ServerSession *session, const QString &what)
{
    qInfo().noquote() << QStringLiteral("packages: refused from user %1: %2").arg(session->user().id()).arg(what);
}

bool mayChangePackages(const ServerSession *session)
{
    return Data::Rights::mayChangeFundPackages(Data::Rights::writerOf(session->user()));
}

// Goes through whole cents, the same conversion the package total is summed with, so the printed
// bill sums add up to the printed total.
QString packageAmount(double amount)
{
    return Money::text(Money::toCents(amount));
}

// The package as the Fund takes it: every bill with its patient, rows and sum under the package's
// number, sender and total; and a cover sheet that lists the same. A package without bills has no
// files: there is nothing to send.
QMap<QByteArray, QByteArray> generatedPackageFiles(const Data::HKPackage &package, const Data::BillList &bills,
                                                   const QByteArray &regNo)
{
    if (bills.isEmpty())
        return {};
    // Summed as integers so that no floating-point error builds up: 33.33, 33.33 and 33.34 give
    // 3333 + 3333 + 3334 = 10000 cents. The figure comes from the bills passed in, not from the
    // package's stored total.
    qint64 total = 0;
    for (const Data::Bill &bill : bills)
        total += Money::toCents(bill.billSum());
    const QString code = QString::fromUtf8(package.code());
    // The currency is only a label taken from the package's parameters, EUR when absent or empty;
    // no amount is converted.
    const QString given = package.parameters().value(QStringLiteral("cur"));
    const QString currency = given.isEmpty() ? QStringLiteral("EUR") : given;
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("pakk"));
    writer.writeAttribute(QStringLiteral("number"), code);
    writer.writeAttribute(QStringLiteral("saatja"), QString::fromUtf8(regNo));
    writer.writeAttribute(QStringLiteral("algus"), package.dateFrom().toString(Qt::ISODate));
    writer.writeAttribute(QStringLiteral("lopp"), package.dateTo().toString(Qt::ISODate));
    writer.writeAttribute(QStringLiteral("valuuta"), currency);
    // QXmlStreamWriter takes attributes only before the element gets any content, so the count and
    // total must be known before the first bill is written. That is why the sum has a loop of its
    // own above.
    writer.writeAttribute(QStringLiteral("arveid"), QString::number(bills.size()));
    writer.writeAttribute(QStringLiteral("summa"), Money::text(total));
    QString cover = QStringLiteral("Tervisekassa pakk %1\nSaatja registrikood: %2\nPeriood: %3 - %4\n\n")
                        .arg(code, QString::fromUtf8(regNo), package.dateFrom().toString(QStringLiteral("dd.MM.yyyy")),
                             package.dateTo().toString(QStringLiteral("dd.MM.yyyy")));
    // One pass feeds both files, so the XML and the cover sheet list the same bills in the same
    // order with the same sum text.
    for (const Data::Bill &bill : bills) {
        const QString number = QString::fromUtf8(Data::billSerialNumber(bill));
        const QString sum = packageAmount(bill.billSum());
        writer.writeStartElement(QStringLiteral("arve"));
        writer.writeAttribute(QStringLiteral("number"), number);
        writer.writeAttribute(QStringLiteral("kuupaev"), bill.billClosed().toString(Qt::ISODate));
        writer.writeAttribute(QStringLiteral("summa"), sum);
        writer.writeStartElement(QStringLiteral("patsient"));
        writer.writeAttribute(QStringLiteral("isikukood"), QString::fromLatin1(bill.patient().patientCode()));
        writer.writeAttribute(QStringLiteral("nimi"), bill.patient().firstName() + QLatin1Char(' ') + bill.patient().lastName());
        writer.writeEndElement();
        for (const Data::BillRow &row : bill.rows()) {
            writer.writeStartElement(QStringLiteral("teenus"));
            writer.writeAttribute(QStringLiteral("kood"), QString::fromUtf8(row.serviceCode()));
            writer.writeAttribute(QStringLiteral("nimetus"), row.serviceDesc());
            writer.writeAttribute(QStringLiteral("kogus"), QString::number(row.amount()));
            // The price goes out as the row holds it, not multiplied by the count written beside
            // it.
            writer.writeAttribute(QStringLiteral("hind"), packageAmount(row.price()));
            writer.writeEndElement();
        }
        writer.writeEndElement();
        cover += QStringLiteral("%1\t%2\t%3\n").arg(number, bill.billClosed().toString(QStringLiteral("dd.MM.yyyy")), sum);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    // The first arg() fills %1, the lowest marker; the two-string form then fills %2 and %3 in one
    // go, so a percent sign in the currency cannot be taken for a marker.
    cover += QStringLiteral("\nArveid: %1\nKokku: %2 %3\n").arg(bills.size()).arg(Money::text(total), currency);
    // add() gives a package without a code its id as code, so such a package with id 7 yields
    // pakk_7.xml.
    return {{"pakk_" + package.code() + ".xml", xml}, {"saateleht.txt", cover.toUtf8()}};
}

} // namespace

// The server is the QObject parent and deletes this object with itself. The object name is what
// of() searches for, so the two strings must stay the same. The result of attaching the bill map
// is kept for takeNewStore().
FundPackageContents::FundPackageContents(DevServer &server) : QObject(&server), m_server(&server)
{
    setObjectName(QStringLiteral("fundPackageContents"));
    m_newStore = m_bills.attach(server.store(), QStringLiteral("fundPackageBills"));
    m_files.attach(server.store(), QStringLiteral("fundPackageFiles"));
}

// Reads and clears the flag under one lock, so at most one caller is ever told that the store is
// new.
bool FundPackageContents::takeNewStore()
{
    QMutexLocker lock(&m_mutex);
    const bool fresh = m_newStore;
    m_newStore = false;
    return fresh;
}

// Finds the one instance among the server's direct children, or makes it on the first call. All
// users must come through here: a second instance would have its own mutex and would not see the
// first one's lock.
FundPackageContents *FundPackageContents::of(DevServer &server)
{
    if (auto *existing = server.findChild<FundPackageContents *>(QStringLiteral("fundPackageContents"), Qt::FindDirectChildrenOnly))
        return existing;
    return new FundPackageContents(server);
}

// Stores a new package and returns its id; an id the caller had set is overwritten. The mutex is
// held from choosing the id until the bills are stored, so two calls at once cannot choose the
// same one.
quint32 FundPackageContents::add(Data::HKPackage package, const QList<quint32> &billIds)
{
    FundPackageBook *book = FundPackageBook::of(*m_server);
    QMutexLocker lock(&m_mutex);
    // One above the highest id in use: an empty book gives 1, ids 3 and 7 give 8. Gaps are not
    // filled.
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
    // Bills can come from the argument, from the package's own list or from both. Listed ones are
    // added only when not there yet: 5, 6 as the argument and 6, 7 in the list give 5, 6, 7.
    QList<quint32> bills = billIds;
    for (const Data::BillStatus &listed : package.list())
        if (!bills.contains(listed.billId()))
            bills << listed.billId();
    m_bills.insert(id, bills);
    return id;
}

// An unknown id gives a default-made package, which callers recognise by its id of 0. No lock is
// taken, as this reads only the package book and neither of the two maps.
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

// Returns a copy made under the lock, so callers can loop over it while another call changes the
// map. An unknown package gives an empty list.
QList<quint32> FundPackageContents::billIds(quint32 packageId) const
{
    QMutexLocker lock(&m_mutex);
    return m_bills.value(packageId);
}

// Replaces the whole list; neither the package nor the bills are checked for existence.
void FundPackageContents::setBills(quint32 packageId, const QList<quint32> &billIds)
{
    QMutexLocker lock(&m_mutex);
    m_bills.insert(packageId, billIds);
}

// Files set here are handed out instead of generated ones. Setting an empty map brings generation
// back, because the generate handler tests for emptiness.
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

// Changes a copy and puts it back, so the package's other fields stay as they were. An unknown
// package is passed over silently; handlers that must log or answer that case look the package up
// first.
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
    // The former handler has to be taken before the new one is set, since the lambda keeps it and
    // passes on the requests it does not answer itself. Its access is likewise read before the
    // replacement and joined to plain reading.
    const DevServer::Handler billLists = server.takeOver(Data::BillListType);
    server.setHandler(Data::BillListType, [self, packages, book, billLists](ServerSession *session, const Data::Request &request) {
        const QVariant packId = request.parameter(QStringLiteral("packId"));
        // Only a request with "packId" and no "billId" asks for a package's bills; with both, the
        // former handler gets it.
        if (!packId.isValid() || request.parameter(QStringLiteral("billId")).isValid()) {
            if (billLists)
                billLists(session, request);
            return;
        }
        Data::BillList found;
        // Keeps the package's order and leaves out bills the book no longer has: 5, 6, 7 with 6
        // gone answers 5, 7. An unknown package is a success with an empty list.
        for (quint32 id : packages->billIds(packId.toUInt())) {
            const Data::Bill bill = book->bill(id);
            if (bill.billId() != 0)
                found << bill;
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(found)));
    }, DevServer::Access::reads() | server.accessOf(Data::BillListType));
    const DevServer::Handler packageLists = server.takeOver(Data::HKPackageListType);
    server.setHandler(Data::HKPackageListType, [self, packages, packageLists](ServerSession *session, const Data::Request &request) {
        const QVariant packageId = request.parameter(QStringLiteral("packageId"));
        if (!packageId.isValid()) {
            if (packageLists)
                packageLists(session, request);
            else
                self->answer(session, refusal(request, QStringLiteral("Pakkide nimekiri puudub")));
            return;
        }
        // Holds one package or none; an unknown id is answered as a success with an empty list,
        // not as a refusal.
        Data::HKPackageList found;
        const Data::HKPackage package = packages->package(packageId.toUInt());
        if (package.id() != 0)
            found << package;
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(found)));
    }, DevServer::Access::reads() | server.accessOf(Data::HKPackageListType));
    server.setHandler(Data::HKPackageGenerateType, [self, packages, book](ServerSession *session, const Data::Request &request) {
        // A missing or unreadable "packId" becomes 0, which the id test below treats as not found,
        // so the answer is an empty list.
        const quint32 id = request.parameter(QStringLiteral("packId")).toUInt();
        Data::HKPackageList generated;
        Data::HKPackage package = packages->package(id);
        if (package.id() != 0) {
            // Made anew on every call from the package's bills as they are now; files a test
            // set for the package are handed out as they are.
            QMap<QByteArray, QByteArray> files = packages->files(id);
            if (files.isEmpty()) {
                Data::BillList bills;
                for (quint32 billId : packages->billIds(id)) {
                    const Data::Bill bill = book->bill(billId);
                    if (bill.billId() != 0)
                        bills << bill;
                }
                // The sender's registry code comes from the request, not from the package or the
                // server. If none of the bills are found, the package is still answered, but
                // without files.
                files = generatedPackageFiles(package, bills, request.parameter(QStringLiteral("regNo")).toByteArray());
            }
            package.setFiles(files);
            generated << package;
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(generated)));
    }, DevServer::Access::reads());
    server.setPushHandler(Data::HKPackageStatusType, [packages](ServerSession *session, const Data::Response &record) {
        const Data::HKPackageStatus status = record.data().value<Data::HKPackageStatus>();
        if (!mayChangePackages(session))
            return logPackageRefusal(session, QStringLiteral("status of package %1").arg(status.packageId()));
        // value() yields a default-made record when the data holds another type, so this check
        // must come before anything is stored.
        const QString missing = WriteChecks::missingRecord(record.data(), qMetaTypeId<Data::HKPackageStatus>());
        if (!missing.isEmpty())
            return logPackageRefusal(session, missing);
        // setStatus() would ignore an unknown package without a word; looking it up here gets the
        // refusal logged.
        if (packages->package(status.packageId()).id() == 0)
            return logPackageRefusal(session, QStringLiteral("status of missing package %1").arg(status.packageId()));
        packages->setStatus(status.packageId(), status.status());
    }, CarriedRecord::of<Data::HKPackageStatus>());
    // A package's status asked as a change (6) is answered with the package as it is stored now,
    // or the reason it was refused, so that a client that got no answer can tell by its re-read.
    server.setHandler(Data::HKPackageStatusType, [self, packages](ServerSession *session, const Data::Request &request) {
        const Data::HKPackageStatus status = request.parameter(QStringLiteral("data")).value<Data::HKPackageStatus>();
        if (request.action() != Data::ChangeAction)
            return self->answer(session, refusal(request, QStringLiteral("Tundmatu tegevus")));
        if (!mayChangePackages(session)) {
            logPackageRefusal(session, QStringLiteral("status of package %1").arg(status.packageId()));
            return self->answer(session, refusal(request, QStringLiteral("Puuduvad õigused")));
        }
        if (packages->package(status.packageId()).id() == 0)
            return self->answer(session, refusal(request, QStringLiteral("Pakki ei leitud")));
        // Only the status number is taken from the client's record. The package is then read again
        // for the answer, so the client sees what was stored rather than what it sent.
        packages->setStatus(status.packageId(), status.status());
        self->answer(session, answerTo(request, Data::StatusSuccess,
                                       QVariant::fromValue(Data::HKPackageList(QList<Data::HKPackage>{packages->package(status.packageId())}))));
    }, DevServer::Access::writesOn({Data::ChangeAction}).takes<Data::HKPackageStatus>());
    server.setPushHandler(Data::HKPackageType, [self, packages](ServerSession *session, const Data::Response &record) {
        const Data::HKPackage package = record.data().value<Data::HKPackage>();
        if (!mayChangePackages(session))
            return logPackageRefusal(session, QStringLiteral("a new package"));
        const QString missing = WriteChecks::missingRecord(record.data(), qMetaTypeId<Data::HKPackage>());
        if (!missing.isEmpty())
            return logPackageRefusal(session, missing);
        // A package holds bills the server holds.
        for (const Data::BillStatus &bill : package.list()) {
            // One unknown bill refuses the whole package. All bills are checked before add() runs,
            // so nothing is stored by halves.
            const QString unknown = WriteChecks::unknownReference(*self, {{"arve", WriteChecks::Named::Bill, bill.billId()}});
            if (!unknown.isEmpty())
                return logPackageRefusal(session, unknown);
        }
        // The bills come from the package's own list, as no ids are passed. The id add() chooses
        // is not sent back from here.
        packages->add(package);
    }, CarriedRecord::of<Data::HKPackage>());
    server.setPushHandler(Data::BillStatusListType, [book](ServerSession *session, const Data::Response &record) {
        if (!mayChangePackages(session))
            return logPackageRefusal(session, QStringLiteral("bill statuses"));
        const QString missing = WriteChecks::missingRecords<Data::BillStatusList>(record.data());
        if (!missing.isEmpty())
            return logPackageRefusal(session, missing);
        // Bills are taken one at a time and unknown ones skipped, unlike in the request form
        // below: statuses for 5, 99 and 6 with no bill 99 still change 5 and 6.
        for (const Data::BillStatus &status : record.data().value<Data::BillStatusList>()) {
            Data::Bill bill = book->bill(status.billId());
            if (bill.billId() == 0)
                continue;
            // A new status is built from the bill's id and the status number alone; anything else
            // in the sent record is dropped.
            bill.setStatus(Data::BillStatus(bill.billId(), status.status()));
            book->put(bill);
        }
    }, CarriedRecord::of<Data::BillStatusList>());
    // The statuses asked as a change (6): every bill's or none, answered with the bills as they
    // are stored now.
    server.setHandler(Data::BillStatusListType, [self, book](ServerSession *session, const Data::Request &request) {
        if (request.action() != Data::ChangeAction)
            return self->answer(session, refusal(request, QStringLiteral("Tundmatu tegevus")));
        if (!mayChangePackages(session)) {
            logPackageRefusal(session, QStringLiteral("bill statuses"));
            return self->answer(session, refusal(request, QStringLiteral("Puuduvad õigused")));
        }
        const QString missing = WriteChecks::missingRecords<Data::BillStatusList>(request.parameter(QStringLiteral("data")));
        if (!missing.isEmpty())
            return self->answer(session, refusal(request, missing));
        const Data::BillStatusList statuses = request.parameter(QStringLiteral("data")).value<Data::BillStatusList>();
        // This pass only checks, and writing starts after it. With 5, 99 and 6 sent and no bill
        // 99, the answer names 99 and bill 5 is left unchanged, which merging the two loops would
        // break.
        for (const Data::BillStatus &status : statuses) {
            if (book->bill(status.billId()).billId() == 0)
                return self->answer(session, refusal(request, QStringLiteral("Tundmatu arve %1").arg(status.billId())));
        }
        Data::BillList stored;
        for (const Data::BillStatus &status : statuses) {
            Data::Bill bill = book->bill(status.billId());
            bill.setStatus(Data::BillStatus(bill.billId(), status.status()));
            book->put(bill);
            // Read back from the book after the put, so the answer shows the stored bill. A bill
            // named twice is changed twice and appears twice.
            stored << book->bill(bill.billId());
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(stored)));
    }, DevServer::Access::writesOn({Data::ChangeAction}).takes<Data::BillStatusList>());
}

void seedDemoFundPackageContents(DevServer &server)
{
    // Each demo package holds Fund bills of its own whose sums make up its total: sent ones, or
    // not sent in the cancelled package. The prosthetics summary package holds none.
    FundPackageContents *contents = FundPackageContents::of(server);
    // This call uses up the flag, so the demo packages must already be in the package book; seeded
    // before them, the loop below would find nothing and a later call would return here.
    if (!contents->takeNewStore())
        return;
    BillBook *book = BillBook::of(server);
    // Lives to the end of the function, so all the writes below fall within it.
    StoreBatch batch(server.store());
    // New bills are numbered from above the highest stored id so that they overwrite none: with 40
    // as the highest, the first gets id 41 and bill number 2041.
    quint32 nextId = 0;
    for (const Data::Bill &bill : book->bills())
        nextId = qMax(nextId, bill.billId());
    quint32 patientId = 1;
    for (const Data::HKPackage &package : contents->packages()) {
        const int status = package.status().status();
        if (status == Data::HKPackageStatus::ProstheticsSummary)
            continue;
        const qint64 total = Money::toCents(package.total());
        // The total is in cents, so packages of 3.00 or more get three bills and smaller ones a
        // single bill.
        const int count = total >= 300 ? 3 : 1;
        QList<quint32> ids;
        qint64 left = total;
        for (int i = 0; i < count; ++i) {
            // The last bill takes what is left, so the parts make up the total exactly: 10000
            // cents split into 3333, 3333 and 3334.
            const qint64 cents = i == count - 1 ? left : total / count;
            left -= cents;
            // Bills close 3, 10 and 17 days after the package's start: for one starting on 1
            // March, on the 4th, 11th and 18th.
            const QDate closed = package.dateFrom().addDays(3 + 7 * i);
            Data::Bill bill(++nextId);
            bill.setType(Data::Bill::FundBill);
            bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
            bill.setStatus(Data::BillStatus(nextId, status == Data::HKPackageStatus::Cancelled ? Data::BillApproved : Data::BillSentToFund));
            bill.setSerialNo("TK");
            bill.setBillNo(QByteArray::number(2000 + nextId));
            bill.setBillStarted(closed);
            bill.setBillClosed(closed);
            bill.setPayDate(closed.addDays(14));
            bill.setPatient(storedPatient(*server.store(), patientId));
            // Goes round patients 1 to 12, since 12 % 12 + 1 is 1 again, and runs on from one
            // package to the next.
            patientId = patientId % 12 + 1;
            Data::BillRow row;
            row.setRowOrder(1);
            row.setServiceCode("7001");
            row.setServiceDesc(QStringLiteral("Hambaravi"));
            // A single row with count and multiplier 1 and the bill's whole sum as its price keeps
            // the row and the bill sum in agreement.
            row.setAmount(1);
            row.setMultiplier1(1);
            row.setPrice(double(cents) / 100.0);
            row.setVisitDate(closed);
            bill.setRows({row});
            bill.setBillSum(double(cents) / 100.0);
            book->put(bill);
            ids << nextId;
        }
        // The package is already stored, so only its bill list is set; add() would store it again
        // under a new id.
        contents->setBills(quint32(package.id()), ids);
    }
}
