// The stand-in's handler table says of every request type whether it writes. Each request type
// that reads is served while another program holds the store's write lock, and a save sent
// meanwhile is stored once the lock ends; a user with no level ("Piiratud õigused") makes no
// write, by request or by push, but those every signed-in user makes of his own. Both go over
// every type of the table, so that a new handler is in them.

#include "data/records/anamnesis.h"
#include "data/records/billparts.h"
#include "data/records/clinic.h"
#include "data/records/directive.h"
#include "data/records/directiveanswer.h"
#include "data/records/exportoption.h"
#include "data/records/favorites.h"
#include "data/records/healthfund.h"
#include "data/records/hpappreason.h"
#include "data/records/image.h"
#include "data/records/ipaccess.h"
#include "data/records/material.h"
#include "data/records/message.h"
#include "data/records/patient.h"
#include "data/records/price.h"
#include "data/records/proof.h"
#include "data/records/region.h"
#include "data/records/reserved.h"
#include "data/records/setting.h"
#include "data/records/sms.h"
#include "data/records/toothvisit.h"
#include "data/records/transaction.h"
#include "data/records/user.h"
#include "data/records/workschedule.h"
#include "data/stream/requesttype.h"
#include "devserver/cashdesk.h"
#include "devserver/install.h"
#include "tests/support/linkfixture.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr qint32 NoLevel = 0;
// Every bit the level has: the handlers that read do so for this user, not refuse him.
constexpr qint32 AllRights = 0xC7;

// A workstation of its own, signed in to the stand-in.
struct Desk
{
    FakeHost host;
    std::unique_ptr<Socket> socket;

    bool signIn(quint16 port, const QString &name)
    {
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), port);
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        host.settings.insert(QStringLiteral("Server/timeout"), 30);
        socket = std::make_unique<Socket>(&host);
        socket->start();
        if (!LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }))
            return false;
        socket->loginWithPassword(name, QStringLiteral("zuvelo"));
        return LinkFixture::waitFor([this] { return socket->isAuthorized(); });
    }

    Data::Response ask(const Data::Request &request) { return socket->send(request, 10000).waitForResult(12000, Data::Response()); }
};

void addUser(Store &store, quint32 id, const QString &name, qint32 level)
{
    Data::User user;
    user.setId(id);
    user.setUserName(name);
    user.setLevel(level);
    store.addUser(user, QStringLiteral("zuvelo"));
}

// The types the stand-in's thread reports handled, in order.
struct HandledLog
{
    QMutex mutex;
    QList<int> types;

    void add(int type)
    {
        QMutexLocker lock(&mutex);
        types << type;
    }
    QList<int> taken()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(types, {});
    }
};

// Each table the store holds, as a digest of its rows.
QMap<QString, QByteArray> tableDigests(Store &store)
{
    QSqlQuery tables(store.database());
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    QMap<QString, QByteArray> digests;
    for (const QString &name : qAsConst(names)) {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        QSqlQuery rows(store.database());
        rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        while (rows.next()) {
            for (int i = 0; i < rows.record().count(); ++i)
                digest.addData(rows.value(i).toString().toUtf8() + '\x1f');
        }
        digests.insert(name, digest.result());
    }
    return digests;
}

// The tables whose rows changed, and those made, but for the remembered answers of saves (and
// SQLite's own numbering of them): a save answered keeps its answer, whatever it stored.
QStringList changedTables(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.key() == QLatin1String("answered") || it.key() == QLatin1String("sqlite_sequence"))
            continue;
        if (!before.contains(it.key()))
            changed << it.key() + QStringLiteral(" made");
        else if (before.value(it.key()) != it.value())
            changed << it.key();
    }
    return changed;
}

// Everything the store holds, as one digest.
QByteArray storeDigest(Store &store)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QSqlQuery tables(store.database());
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &name : qAsConst(names)) {
        QSqlQuery rows(store.database());
        rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        digest.addData(name.toUtf8());
        while (rows.next()) {
            for (int i = 0; i < rows.record().count(); ++i)
                digest.addData(rows.value(i).toString().toUtf8() + '\x1f');
        }
    }
    return digest.result();
}

QString typeNames(const QList<int> &types)
{
    QStringList names;
    for (int type : types)
        names << QStringLiteral("%1 (%2)").arg(Data::requestTypeName(type)).arg(type);
    return names.join(QStringLiteral(", "));
}

Data::Patient patientToSave()
{
    Data::Patient patient;
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Tamm"));
    patient.setPatientCode("49403136526");
    return patient;
}

// A write sent with no record, and, where the table names the record it carries, with one
// of that type that holds nothing (a list: of one such item).
QVariantList sentRecords(const CarriedRecord &record)
{
    QVariantList records{QVariant()};
    if (!record.isNone())
        records << record.empty();
    return records;
}

// The reason a refusal gives, in whichever of its forms the feature answers.
QString reasonOf(const Data::Response &response)
{
    for (const char *key : {"error", "cause", "message", "reason"}) {
        const QString text = response.parameter(QLatin1String(key)).toString();
        if (!text.trimmed().isEmpty())
            return text;
    }
    return response.data().type() == QVariant::String ? response.data().toString() : QString();
}

// Whether the stand-in logged a refusal since the last look: a refused push is only logged.
class RefusalLog
{
public:
    RefusalLog()
    {
        s_log = this;
        m_previous = qInstallMessageHandler(&RefusalLog::note);
    }
    ~RefusalLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    bool take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_refused, false);
    }

private:
    static void note(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (RefusalLog *log = s_log) {
            if (text.contains(QLatin1String("refused"), Qt::CaseInsensitive)) {
                QMutexLocker lock(&log->m_mutex);
                log->m_refused = true;
            }
            log->m_previous(type, context, text);
        }
    }
    static inline RefusalLog *s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
    QMutex m_mutex;
    bool m_refused = false;
};

} // namespace

class TestHandlerAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // With the store's file locked by another connection for writing (another program on it),
    // a request of every type that reads is served before the lock ends, one after another on
    // one connection (a read that waited would hold back every read behind it), while a patient
    // saved from another desk waits and is stored once the lock is gone. Only the patient
    // search and look-up, the settings and the tables' time stamps were served so; every other
    // request waited for the lock.
    void everyReadGoesOnWhileAnotherProgramWrites()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("store.sqlite"));
        DevServerThread server(QStringLiteral("server"), path);
        auto handled = std::make_shared<HandledLog>();
        bool started = false;
        QList<int> reading;
        server.run([&](DevServer &dev, Store &store) {
            started = installStandIn(dev, StandInOptions());
            addUser(store, 50, QStringLiteral("lugeja"), AllRights);
            addUser(store, 51, QStringLiteral("kirjutaja"), 0x01);
            for (int type : dev.handledTypes()) {
                if (!dev.accessOf(type).writes(Data::Request(type)))
                    reading << type;
            }
            QObject::connect(&dev, &DevServer::requestHandled, &dev, [handled](int type) { handled->add(type); });
        });
        QVERIFY(started);
        std::sort(reading.begin(), reading.end());
        // The lists and look-ups of every area.
        QVERIFY2(reading.size() > 100, qPrintable(typeNames(reading)));

        Desk reader;
        Desk writer;
        QVERIFY(reader.signIn(server.port(), QStringLiteral("lugeja")));
        QVERIFY(writer.signIn(server.port(), QStringLiteral("kirjutaja")));
        // An offer whose time has run out: the list shows it expired.
        Data::Reserved offer;
        offer.setPatientID(1);
        const Data::Response made = writer.ask(Data::Request(Data::ReserveType, Data::AddAction, QVariant::fromValue(offer), QString()));
        QCOMPARE(made.status(), int(Data::StatusSuccess));
        offer = made.data().value<Data::Reserved>();
        offer.setFirstExpiresEpoch(QDateTime::currentSecsSinceEpoch() - 3600);
        QCOMPARE(writer.ask(Data::Request(Data::ReserveType, Data::ChangeAction, QVariant::fromValue(offer), QString())).status(),
                 int(Data::StatusSuccess));
        auto patients = [&] {
            int count = 0;
            server.run([&](DevServer &, Store &store) {
                QSqlQuery query(store.database());
                query.exec(QStringLiteral("SELECT count(*) FROM patients"));
                count = query.next() ? query.value(0).toInt() : -1;
            });
            return count;
        };
        const int before = patients();
        auto picturesNoted = [&] {
            int noted = 0;
            server.run([&](DevServer &, Store &store) {
                QSqlQuery query(store.database());
                query.exec(QStringLiteral("SELECT count(*) FROM kept_demoPicturePatients"));
                noted = query.next() ? query.value(0).toInt() : -1;
            });
            return noted;
        };
        const int notedBefore = picturesNoted();
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("handleraccess-locker"));
            locker.setDatabaseName(path);
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            handled->taken();
            const Future<Data::Response> save =
                writer.socket->send(Data::Request(Data::PatientType, Data::AddAction, QVariant::fromValue(patientToSave()), QString()), 60000);
            for (int type : qAsConst(reading)) {
                Data::Request read(type);
                // A patient's first picture list, which notes that he was shown the demo pictures.
                if (type == Data::ImageListType)
                    read.setParameter(QStringLiteral("patientId"), 4u);
                reader.socket->send(read, 60000);
            }
            QList<int> served;
            const bool all = LinkFixture::waitFor([&] {
                served += handled->taken();
                return std::all_of(reading.cbegin(), reading.cend(), [&](int type) { return served.contains(type); });
            });
            QList<int> waiting;
            for (int type : qAsConst(reading)) {
                if (!served.contains(type))
                    waiting << type;
            }
            QVERIFY2(all, qPrintable(QStringLiteral("waiting for the lock: ") + typeNames(waiting)));
            // The lock is still held, and the save waits for it.
            QVERIFY(!locker.transaction());
            QVERIFY(!save.isFinished());
            QCOMPARE(patients(), before);
            QCOMPARE(picturesNoted(), notedBefore);
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            QCOMPARE(save.waitForResult(30000, Data::Response()).status(), int(Data::StatusSuccess));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("handleraccess-locker"));
        QCOMPARE(patients(), before + 1);
        // What the picture list noted is written once the lock is gone.
        QVERIFY(LinkFixture::waitFor([&] { return picturesNoted() == notedBefore + 1; }));
        const Data::Response offers = reader.ask(Data::Request(Data::ReserveTypeListType));
        const Data::ReservedList listed = offers.data().value<Data::ReservedList>();
        QVERIFY(std::any_of(listed.cbegin(), listed.cend(), [&](const Data::Reserved &listedOffer) {
            return listedOffer.id() == offer.id() && listedOffer.status() == Data::Reserved::Expired;
        }));
    }

    // Every write of the table, sent by a user with no level: refused before its handler runs,
    // answered as a failure, and nothing of it stored; the records he pushes are applied by no
    // handler either. What every signed-in user writes of his own reaches its handler.
    void levelZeroWritesNothing()
    {
        DevServerThread server;
        auto ran = std::make_shared<HandledLog>();
        auto pushed = std::make_shared<HandledLog>();
        bool started = false;
        QList<HandlerAccess::Example> writes;
        QList<int> pushKinds;
        QList<int> everyonePushes;
        server.run([&](DevServer &dev, Store &store) {
            started = installStandIn(dev, StandInOptions());
            addUser(store, 60, QStringLiteral("piiratud"), NoLevel);
            // Each handler notes that it ran, and runs on.
            for (int type : dev.handledTypes()) {
                const DevServer::Access access = dev.accessOf(type);
                writes += access.writeExamples(type);
                const DevServer::Handler handler = dev.takeOver(type);
                dev.setHandler(type, [ran, handler, type](ServerSession *session, const Data::Request &request) {
                    ran->add(type);
                    handler(session, request);
                }, access);
            }
            for (int type : dev.pushedTypes()) {
                const DevServer::Pushers pushers = dev.pushersOf(type);
                (pushers == DevServer::Pushers::Everyone ? everyonePushes : pushKinds) << type;
                const DevServer::PushHandler handler = dev.takeOverPush(type);
                dev.setPushHandler(type, [pushed, handler, type](ServerSession *session, const Data::Response &record) {
                    pushed->add(type);
                    handler(session, record);
                }, pushers);
            }
        });
        QVERIFY(started);
        QList<HandlerAccess::Example> ownWrites;
        QList<HandlerAccess::Example> refused;
        for (const HandlerAccess::Example &write : qAsConst(writes))
            (write.forEveryone ? ownWrites : refused) << write;
        // Saves, changes and deletions of every area, the national services' submissions.
        QVERIFY(refused.size() > 80);
        Desk desk;
        QVERIFY(desk.signIn(server.port(), QStringLiteral("piiratud")));
        // What the link asks by itself after its login (the settings, its log lines) is in.
        QVERIFY(LinkFixture::roundTrip(desk.socket.get()));
        ran->taken();
        QByteArray before;
        server.run([&](DevServer &, Store &store) { before = storeDigest(store); });

        QList<QPair<HandlerAccess::Example, Future<Data::Response>>> sent;
        for (const HandlerAccess::Example &write : qAsConst(refused))
            sent << qMakePair(write, desk.socket->send(write.request, 10000));
        for (int kind : qAsConst(pushKinds))
            QVERIFY(desk.socket->write(Data::Response(kind, QVariant()).toVariant()));
        QVERIFY(desk.socket->write(QVariant::fromValue(Data::Message())));
        // The round trip's own request is a log line, which every user writes.
        QVERIFY(LinkFixture::roundTrip(desk.socket.get()));
        QList<int> handlersRan = ran->taken();
        handlersRan.removeAll(Data::LogMessageType);
        for (const auto &write : qAsConst(sent)) {
            const Data::Response answer = write.second.waitForResult(12000, Data::Response());
            QVERIFY2(answer.status() == Data::StatusFailed,
                     qPrintable(QStringLiteral("%1 action %2 %3: status %4")
                                    .arg(typeNames({write.first.request.type()}))
                                    .arg(write.first.request.action())
                                    .arg(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(write.first.request.parameters())).toJson(QJsonDocument::Compact)))
                                    .arg(answer.status())));
        }
        QVERIFY2(handlersRan.isEmpty(), qPrintable(QStringLiteral("handlers that ran: ") + typeNames(handlersRan)));
        QVERIFY2(pushed->types.isEmpty(), qPrintable(QStringLiteral("pushes applied: ") + typeNames(pushed->types)));
        QByteArray after;
        server.run([&](DevServer &, Store &store) { after = storeDigest(store); });
        QVERIFY(after == before);

        // His own: the handler runs (and its own rules keep him to what is his).
        for (const HandlerAccess::Example &write : qAsConst(ownWrites))
            desk.socket->send(write.request, 10000);
        for (int kind : qAsConst(everyonePushes))
            QVERIFY(desk.socket->write(Data::Response(kind, QVariant()).toVariant()));
        QVERIFY(LinkFixture::roundTrip(desk.socket.get()));
        QList<int> own;
        for (const HandlerAccess::Example &write : qAsConst(ownWrites))
            own << write.request.type();
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        QList<int> ranOwn = ran->taken();
        std::sort(ranOwn.begin(), ranOwn.end());
        ranOwn.erase(std::unique(ranOwn.begin(), ranOwn.end()), ranOwn.end());
        QCOMPARE(typeNames(ranOwn), typeNames(own));
        QList<int> pushedOwn = pushed->taken();
        std::sort(pushedOwn.begin(), pushedOwn.end());
        std::sort(everyonePushes.begin(), everyonePushes.end());
        QCOMPARE(typeNames(pushedOwn), typeNames(everyonePushes));
    }

    // Every write of the table, with each action it takes, and every kind of pushed record, sent
    // by a user of every right with no record and with a record of the type the table says it
    // carries that holds nothing (its default, a list of one default item): refused, the request answered with its reason, the push logged with it, and
    // nothing stored, no table made. A company with an empty name, registry code and address was
    // stored so, an empty mass message queued, an unnamed clinic and a document template added, a
    // cash order of 0.00 and a card transaction kept, a Fund package made of nothing, the price
    // list's stamp moved, an import kept, a referral and its answer of no patient stored, a blank
    // row put into the action log, and a refused booking-reason list made its table.
    void noRecordIsMadeFromNothing()
    {
        DevServerThread server;
        bool started = false;
        QList<HandlerAccess::Example> writes;
        QMap<int, CarriedRecord> pushKinds;
        server.run([&](DevServer &dev, Store &store) {
            started = installStandIn(dev, StandInOptions());
            addUser(store, 61, QStringLiteral("juhataja"), AllRights);
            for (int type : dev.handledTypes()) {
                // What these keep is no record made of what they are sent: the log lines, a new
                // visit's id (taken before the visit is written), the microscope's count of the
                // day, the run of an export script.
                if (type == Data::LogMessageType || type == Data::AppointType || type == Data::CounterType
                    || type == Data::RunScriptType)
                    continue;
                const HandlerAccess access = dev.accessOf(type);
                // Every action the type writes with, besides the one its example has.
                QSet<int> actions;
                for (const HandlerAccess::Example &write : access.writeExamples(type)) {
                    for (int action : {write.request.action(), 0, int(Data::ChangeAction), int(Data::DeleteAction), int(Data::AddAction)}) {
                        HandlerAccess::Example other = write;
                        other.request.setAction(action);
                        const QString key = QStringLiteral("%1 %2").arg(action).arg(QString::fromUtf8(
                            QJsonDocument(QJsonObject::fromVariantMap(other.request.parameters())).toJson(QJsonDocument::Compact)));
                        if (access.writes(other.request) && !actions.contains(qHash(key))) {
                            actions.insert(qHash(key));
                            other.record = access.recordOf(other.request);
                            writes << other;
                        }
                    }
                }
            }
            for (int kind : dev.pushedTypes())
                pushKinds.insert(kind, dev.pushRecordOf(kind));
        });
        QVERIFY(started);
        QVERIFY(writes.size() > 120);
        RefusalLog log;
        Desk desk;
        QVERIFY(desk.signIn(server.port(), QStringLiteral("juhataja")));
        QVERIFY(LinkFixture::roundTrip(desk.socket.get()));
        auto digest = [&] {
            QMap<QString, QByteArray> now;
            server.run([&](DevServer &, Store &store) { now = tableDigests(store); });
            return now;
        };
        QMap<QString, QByteArray> before = digest();
        QStringList faults;
        int defaults = 0;
        QList<Data::Response> companies;
        QObject::connect(desk.socket.get(), &Socket::receivedCompany, desk.socket.get(),
                         [&companies](const Data::Response &company) { companies << company; });
        for (const HandlerAccess::Example &write : qAsConst(writes)) {
            for (const QVariant &record : sentRecords(write.record)) {
                if (record.isValid())
                    ++defaults;
                Data::Request sent = write.request;
                QVariantMap parameters = sent.parameters();
                parameters.remove(QStringLiteral("data"));
                if (record.isValid())
                    parameters.insert(QStringLiteral("data"), record);
                sent.setParameters(parameters);
                const Future<Data::Response> answer = desk.socket->send(sent, 10000);
                QVERIFY(LinkFixture::roundTrip(desk.socket.get()));
                const QString what = QStringLiteral("request %1 action %2 %3%4")
                                         .arg(typeNames({sent.type()}))
                                         .arg(sent.action())
                                         .arg(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(write.request.parameters()))
                                                                    .toJson(QJsonDocument::Compact)))
                                         .arg(record.isValid() ? QStringLiteral(" with a default %1").arg(QLatin1String(record.typeName()))
                                                               : QStringLiteral(" with no record"));
                const QMap<QString, QByteArray> after = digest();
                const QStringList changed = changedTables(before, after);
                before = after;
                if (!changed.isEmpty()) {
                    faults << QStringLiteral("%1: stored (%2)").arg(what, changed.join(QStringLiteral(", ")));
                    continue;
                }
                // A write of no record type (its parameters say what it does) stores nothing;
                // one that carries a record is refused by the record's rule, with its reason.
                if (write.record.isNone())
                    continue;
                // Answers come in the order asked: the round trip's came, so this one's did. The
                // link hands a company's answer to the cache, not to its caller.
                Data::Response result;
                if (answer.isFinished())
                    result = answer.waitForResult(0, Data::Response());
                else if (sent.type() == Data::CompanyType && companies.size() == 1)
                    result = companies.takeFirst();
                else {
                    faults << QStringLiteral("%1: not answered").arg(what);
                    continue;
                }
                companies.clear();
                if (result.status() == Data::StatusSuccess)
                    faults << QStringLiteral("%1: answered as done").arg(what);
                else if (reasonOf(result).isEmpty())
                    faults << QStringLiteral("%1: refused without its reason").arg(what);
            }
        }
        QVERIFY(defaults > 40);
        for (auto kind = pushKinds.cbegin(); kind != pushKinds.cend(); ++kind) {
            for (const QVariant &record : sentRecords(kind.value())) {
                log.take();
                QVERIFY(desk.socket->write(Data::Response(kind.key(), record).toVariant()));
                QVERIFY(LinkFixture::roundTrip(desk.socket.get()));
                const QString what = QStringLiteral("push %1%2").arg(typeNames({kind.key()}))
                                         .arg(record.isValid() ? QStringLiteral(" with a default %1").arg(QLatin1String(record.typeName()))
                                                               : QStringLiteral(" with no record"));
                const QMap<QString, QByteArray> after = digest();
                const QStringList changed = changedTables(before, after);
                before = after;
                if (!changed.isEmpty())
                    faults << QStringLiteral("%1: stored (%2)").arg(what, changed.join(QStringLiteral(", ")));
                else if (!kind.value().isNone() && !log.take())
                    faults << QStringLiteral("%1: refused without its reason").arg(what);
            }
        }
        for (const QString &fault : qAsConst(faults))
            qWarning("made from nothing: %s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 writes not refused with their reason").arg(faults.size())));
    }

    // What every signed-in user writes, as the table marks it: his record and password, his own
    // settings and favourites, the log of what he did and of the program's faults, a message to
    // the maker's support, his reminders.
    void ownWritesAreTheUsersOwn()
    {
        DevServerThread server;
        QStringList own;
        server.run([&](DevServer &dev, Store &) {
            QVERIFY(installStandIn(dev, StandInOptions()));
            for (int type : dev.handledTypes()) {
                for (const HandlerAccess::Example &write : dev.accessOf(type).writeExamples(type)) {
                    if (write.forEveryone)
                        own << QStringLiteral("request %1 action %2").arg(type).arg(write.request.action());
                }
            }
            for (int type : dev.pushedTypes()) {
                if (dev.pushersOf(type) == DevServer::Pushers::Everyone)
                    own << QStringLiteral("push %1").arg(type);
            }
        });
        own.sort();
        own.removeDuplicates();
        const QStringList expected{
            QStringLiteral("push %1").arg(Data::ReminderListType),
            QStringLiteral("push %1").arg(Data::RhkFavoriteType),
            QStringLiteral("request %1 action %2").arg(Data::UserType).arg(Data::ChangeAction),
            QStringLiteral("request %1 action %2").arg(Data::FavoritesType).arg(Data::ChangeAction),
            QStringLiteral("request %1 action %2").arg(Data::FavoritesType).arg(Data::DeleteAction),
            QStringLiteral("request %1 action %2").arg(Data::FavoritesType).arg(Data::AddAction),
            QStringLiteral("request %1 action 0").arg(Data::SettingType),
            QStringLiteral("request %1 action 0").arg(Data::LogMessageType),
            QStringLiteral("request %1 action 0").arg(Data::LogDataClientActionType),
            QStringLiteral("request %1 action 0").arg(Data::JiraType),
        };
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(own, sorted);
    }

    // The writes a user with no level once made because their handlers had no check of their
    // own: a saved cash position and a text message. A receptionist's are stored, which shows the
    // request is a real one.
    void levelZeroSavesNoCashPositionNorMessage_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no level saves the cash position") << NoLevel << "cash" << false;
        QTest::newRow("receptionist saves the cash position") << 0x01 << "cash" << true;
        QTest::newRow("no level sends a text message") << NoLevel << "sms" << false;
        QTest::newRow("receptionist sends a text message") << 0x01 << "sms" << true;
        QTest::newRow("no level stores his own setting") << NoLevel << "setting" << true;
    }

    void levelZeroSavesNoCashPositionNorMessage()
    {
        QFETCH(int, level);
        QFETCH(QString, write);
        QFETCH(bool, stored);
        DevServerThread server;
        server.run([&](DevServer &dev, Store &store) {
            QVERIFY(installStandIn(dev, StandInOptions()));
            addUser(store, 70, QStringLiteral("kassa"), level);
        });
        Desk desk;
        QVERIFY(desk.signIn(server.port(), QStringLiteral("kassa")));
        auto kept = [&] {
            int count = 0;
            server.run([&](DevServer &dev, Store &store) {
                if (write == QLatin1String("cash")) {
                    count = CashDeskBook::of(dev)->savedBalances().size();
                    return;
                }
                QSqlQuery query(store.database());
                query.exec(write == QLatin1String("sms")
                               ? QStringLiteral("SELECT count(*) FROM messageQueue")
                               : QStringLiteral("SELECT count(*) FROM kept_settings"));
                count = query.next() ? query.value(0).toInt() : -1;
            });
            return count;
        };
        const int before = kept();
        Data::Request request;
        if (write == QLatin1String("cash")) {
            request = Data::Request(Data::CurrentBalanceCashType);
            request.setAction(Data::AddAction);
            request.setParameter(QStringLiteral("clinicId"), 2);
            request.setParameter(QStringLiteral("balance"), 125.5);
        } else if (write == QLatin1String("sms")) {
            Data::SMS sms;
            sms.setSendTo("+37251234567");
            sms.setText(QStringLiteral("Teie visiit on homme kell 10"));
            request = Data::Request(Data::SMSSendType, QVariant::fromValue(sms), QString());
        } else {
            request = Data::Request(Data::SettingType, QVariant::fromValue(Data::Setting(Data::UserLevel, "Calendar/visibleinterval", 30)), QString());
        }
        const Data::Response answer = desk.ask(request);
        QCOMPARE(answer.status() == Data::StatusSuccess, stored);
        QCOMPARE(kept(), before + (stored ? 1 : 0));
    }
};

QTEST_GUILESS_MAIN(TestHandlerAccess)
#include "tst_handleraccess.moc"
