/*
 * Keeps the clinics as serialised records in the store's database, with their secret parameters in
 * a side table. A save runs through takeSecrets, which moves the secrets out, and then
 * writeClinic; what clients get runs through forClients, which adds only flags that a secret is
 * set. installClinics seeds the tables and then sets the handlers, several of which take over an
 * earlier one and pass on requests that are not theirs. Handlers that change data first check the
 * stored writer and the right to clinics. The two sport-benefit handlers share the clinic last set
 * up by each session.
 */
#include "devserver/clinics.h"

#include "data/records/appoint.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "data/stream/requesttype.h"
#include "devserver/appointments.h"
#include "devserver/codetables.h"
#include "devserver/firmsettings.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtDebug>

#include <memory>

namespace {

// Parameters the server keeps and never hands out: clients see only whether they are set.
const QStringList SecretKeys = {QStringLiteral("Images/password"), QStringLiteral("CitoCodes/password")};
// The captured digits are the clinic id: "HP/2/azfpehAmpTwv" gives 3. The anchors leave longer
// keys that merely contain this text as ordinary settings.
const QRegularExpression StebbyKey(QStringLiteral("^HP/(\\d+)/stebbyApiKey$"));

QByteArray serialised(const Data::Clinic &clinic)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The records outlive the running program, so the stream version is pinned: with the default,
    // a newer Qt could write or read them differently. deserialised() must name the same version.
    stream.setVersion(QDataStream::Qt_5_15);
    stream << clinic;
    return bytes;
}

Data::Clinic deserialised(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    // Has to be set before the first read, and to the version serialised() wrote with.
    stream.setVersion(QDataStream::Qt_5_15);
    Data::Clinic clinic;
    stream >> clinic;
    return clinic;
}

// Shapes only: the server runs without a GUI application, so without fonts.
QByteArray demoLogo(const QColor &colour)
{
    QImage image(300, 100, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(10, 10, 80, 80), 20, 20);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(28, 24, 44, 34));
    painter.drawRect(QRectF(32, 44, 12, 32));
    painter.drawRect(QRectF(56, 44, 12, 32));
    painter.setBrush(colour.darker(130));
    // Three bars at heights 22, 44 and 66, with widths 170, 130 and 90, stand in for lines of
    // text.
    for (int bar = 0; bar < 3; ++bar)
        painter.drawRect(QRectF(110, 22 + bar * 22, 170 - bar * 40, 12));
    // The painter must let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An account as the firm's settings keep it: the IBAN in both fields.
Data::ClinicBankAccount demoAccount(const QString &bank, const QByteArray &iban, const QByteArray &swift)
{
    Data::ClinicBankAccount account;
    account.setName(bank);
    account.setAccount(iban);
    account.setIban(iban);
    account.setSwift(swift);
    return account;
}

// Creates the tables and fills them only while there are no clinics, so it can be called before
// any read or write. saveClinic refuses to delete clinic 1, so deleting clinics there does not
// empty the table and bring the demo data back.
void seedClinics(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS clinics (id INTEGER PRIMARY KEY, record BLOB)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS clinicSecrets (clinicId INTEGER, key TEXT, value TEXT, "
                              "PRIMARY KEY (clinicId, key))"));
    if (query.exec(QStringLiteral("SELECT count(*) FROM clinics")) && query.next() && query.value(0).toInt() > 0)
        return;
    Data::ClinicList list = demoClinics();
    for (Data::Clinic &clinic : list) {
        // Region ids of the demo region table: Harju 1, Tallinn 4, its centre 6; Tartu 2 and 5;
        // Pärnu 3 and 7.
        clinic.setCountry(49);
        // The default region for the list; clinic 3 is moved to Tartu below.
        clinic.setState(1);
        clinic.setCity(4);
        // Id 1 is the company, as saveClinic treats it; the other ids are its clinics.
        if (clinic.id() == 1) {
            clinic.setLogo(demoLogo(QColor(0x2a, 0x7f, 0xb8)));
            clinic.setUseLogo(1);
            clinic.setLicenceNo("L12345");
            clinic.setAddress(QStringLiteral("Tartu mnt 1"));
            clinic.setVillage(6);
            clinic.setZip(QStringLiteral("10115"));
            clinic.setPhone1("+3726000000");
            Data::ClinicBankAccountList accounts = clinic.accounts();
            Data::ClinicBankAccount second;
            second.setName(QStringLiteral("Teine Pank"));
            second.setAccount("EE471000001020145685");
            second.setSwift("EEUHEE2X");
            accounts << second;
            // Accounts from the demo list may have only an IBAN, which is copied to the empty
            // account field. The second account above already has its number and is left as it is.
            for (Data::ClinicBankAccount &account : accounts) {
                if (account.account().isEmpty())
                    account.setAccount(account.iban());
            }
            clinic.setAccounts(accounts);
        } else {
            clinic.setCountry(49);
            clinic.setLicenceNo(QByteArray("L-") + QByteArray::number(clinic.id()));
            // Each of these choices gives the second value to any id but 2, so a further clinic in
            // the demo list would need values of its own.
            clinic.setAddress(clinic.id() == 2 ? QStringLiteral("Narva mnt 2") : QStringLiteral("Riia 10"));
            clinic.setZip(clinic.id() == 2 ? QStringLiteral("10117") : QStringLiteral("51004"));
            if (clinic.id() == 3) {
                clinic.setState(2);
                clinic.setCity(5);
            }
            // A prefix ending in a letter: run together with the number ("KL" and 1 give "KL1"),
            // a digit at its end would read as the number's ("K2" and 1, "K21").
            clinic.setParameter(QStringLiteral("BillPrefix"), clinic.id() == 2 ? QStringLiteral("KL") : QStringLiteral("TR"));
            clinic.setParameter(QStringLiteral("SMS"), QStringLiteral("Demo%1").arg(clinic.id()));
            clinic.setParameter(QStringLiteral("hoursEt"), QStringLiteral("E-R 8-18"));
            // Each clinic is paid to its own account: the bills and e-invoices name it.
            clinic.setAccounts({clinic.id() == 2 ? demoAccount(QStringLiteral("Demo Pank"), "EE982200221033554467", "HABAEE2X")
                                                 : demoAccount(QStringLiteral("Teine Pank"), "EE321000102200334474", "EEUHEE2X")});
        }
    }
    Data::Clinic parnu;
    // The id is fixed, so the demo list must not use 4 itself: the plain INSERT below would fail
    // on the repeated primary key.
    parnu.setId(4);
    parnu.setName(QStringLiteral("Pärnu kliinik"));
    parnu.setCountry(49);
    parnu.setState(3);
    parnu.setCity(7);
    parnu.setLicenceNo("L-4");
    parnu.setAddress(QStringLiteral("Rüütli 5"));
    parnu.setZip(QStringLiteral("80010"));
    parnu.setPhone1("+3724400001");
    parnu.setParameter(QStringLiteral("BillPrefix"), QStringLiteral("P"));
    parnu.setParameter(QStringLiteral("hoursEt"), QStringLiteral("E-N 9-17"));
    parnu.setParameter(QStringLiteral("arriveEt"), QStringLiteral("Bussijaamast 5 minutit"));
    parnu.setAccounts({demoAccount(QStringLiteral("Kolmas Pank"), "EE117700770004561231", "LHVBEE22")});
    list << parnu;
    // Prepared once and run for each clinic; after exec() the positional binding starts again at
    // the first placeholder.
    query.prepare(QStringLiteral("INSERT INTO clinics (id, record) VALUES (?, ?)"));
    for (const Data::Clinic &clinic : list) {
        query.addBindValue(clinic.id());
        query.addBindValue(serialised(clinic));
        query.exec();
    }
}

// The records as kept, in id order and without the "IsSet" flags; pass them through forClients
// before they go to a workstation.
Data::ClinicList stored(Store &store)
{
    seedClinics(store);
    Data::ClinicList list;
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("SELECT record FROM clinics ORDER BY id"));
    while (query.next())
        list << deserialised(query.value(0).toByteArray());
    return list;
}

// A failed query gives an empty hash, the same as a clinic without secrets, and a missing key
// reads as empty text.
QHash<QString, QString> secrets(Store &store, uint clinicId)
{
    QHash<QString, QString> values;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT key, value FROM clinicSecrets WHERE clinicId = ?"));
    query.addBindValue(clinicId);
    if (query.exec()) {
        while (query.next())
            values.insert(query.value(0).toString(), query.value(1).toString());
    }
    return values;
}

void putSecret(Store &store, uint clinicId, const QString &key, const QString &value)
{
    QSqlQuery query(store.database());
    // An empty value is never stored: the row goes, so "not set" has one form in the table.
    if (value.isEmpty()) {
        query.prepare(QStringLiteral("DELETE FROM clinicSecrets WHERE clinicId = ? AND key = ?"));
        query.addBindValue(clinicId);
        query.addBindValue(key);
    } else {
        // The primary key is clinic and key together, so REPLACE leaves one row for each pair.
        query.prepare(QStringLiteral("REPLACE INTO clinicSecrets (clinicId, key, value) VALUES (?, ?, ?)"));
        query.addBindValue(clinicId);
        query.addBindValue(key);
        query.addBindValue(value);
    }
    query.exec();
}

// Works on its own copy, so the caller's clinic is unchanged. With a stored "CitoCodes/password"
// the client gets "CitoCodes/passwordIsSet" as true and no password; without one it gets neither.
// The sport-benefit key is not in SecretKeys, so no flag is made for it here.
Data::Clinic forClients(Store &store, Data::Clinic clinic)
{
    const QHash<QString, QString> kept = secrets(store, uint(clinic.id()));
    QVariantMap parameters = clinic.parameters();
    for (const QString &key : SecretKeys) {
        parameters.remove(key);
        if (!kept.value(key).isEmpty())
            parameters.insert(key + QStringLiteral("IsSet"), true);
    }
    clinic.setParameters(parameters);
    return clinic;
}

// The one place where the right is decided, from the writer's stored record, the lock setting and
// the list of supermanagers; a missing lock setting counts as unlocked.
bool writesClinics(DevServer &server, const Data::User &user)
{
    return Data::Rights::mayWriteClinics(Data::Rights::writerOf(user), WriteChecks::firmSetting(server, "Clinics/locked", false).toBool(),
                                         WriteChecks::firmList(server, "Supermanagers/userList"));
}

// The reason goes only to the log; the client gets a bare failed status. Where the user should
// read the reason, refusal() is used instead.
void refuseClinic(DevServer *server, ServerSession *session, const Data::Request &request, const QString &why)
{
    qInfo().noquote() << QStringLiteral("clinics: refused from user %1: %2").arg(session->user().id()).arg(why);
    server->answer(session, answerTo(request, Data::StatusFailed));
}

bool nameTaken(const Data::ClinicList &clinics, const QString &name, int exceptId)
{
    for (const Data::Clinic &clinic : clinics) {
        // The company (id 1) is left out, so a clinic may bear the company's name, as its copy
        // does. exceptId lets a changed clinic keep its own name. The comparison is exact, so the
        // caller trims the name first.
        if (clinic.id() > 1 && clinic.id() != exceptId && clinic.name() == name)
            return true;
    }
    return false;
}

// Inserts or overwrites by id and stores the record just as given, so the secrets must have been
// taken out before.
void writeClinic(Store &store, const Data::Clinic &clinic)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("REPLACE INTO clinics (id, record) VALUES (?, ?)"));
    query.addBindValue(clinic.id());
    query.addBindValue(serialised(clinic));
    query.exec();
}

// Secrets leave the record for the side table: a key the client left out keeps the stored value
// (the form shows only a mask), an empty one clears it.
Data::Clinic takeSecrets(Store &store, Data::Clinic clinic)
{
    QVariantMap parameters = clinic.parameters();
    for (const QString &key : SecretKeys) {
        // Stored under the clinic's id, which therefore has to be final before this is called.
        if (parameters.contains(key))
            putSecret(store, uint(clinic.id()), key, parameters.value(key).toString());
        parameters.remove(key);
        // A client may send back the flag it was given. forClients only adds flags, so one kept in
        // the record would still say "set" after the secret was cleared.
        parameters.remove(key + QStringLiteral("IsSet"));
    }
    clinic.setParameters(parameters);
    return clinic;
}

void saveClinic(DevServer *server, ServerSession *session, const Data::Request &request)
{
    Store &store = *server->store();
    Data::User writer;
    if (!WriteChecks::storedWriter(*server, session, &request, &writer))
        return;
    if (!writesClinics(*server, writer))
        return refuseClinic(server, session, request, QStringLiteral("no right to clinics"));
    // Checked before the value is read: value() on a variant of another type gives an empty
    // Clinic, which would then be handled as if the client had sent it.
    const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::Clinic>());
    if (!missing.isEmpty()) {
        WriteChecks::refused(session, "clinics", missing);
        return server->answer(session, refusal(request, missing));
    }
    Data::Clinic clinic = request.parameter(QStringLiteral("data")).value<Data::Clinic>();
    clinic.setName(clinic.name().trimmed());
    // One snapshot, read before any change, serves the lookups, the choice of a new id and the
    // name check.
    const Data::ClinicList clinics = stored(store);
    const auto find = [&clinics](int id) {
        for (const Data::Clinic &c : clinics) {
            if (c.id() == id)
                return c;
        }
        // An unknown id gives an empty clinic; callers recognise it by its id, 0.
        return Data::Clinic();
    };
    const int action = request.action();
    if (action == Data::DeleteAction) {
        // The company cannot be deleted, nor a clinic that is not in the snapshot.
        if (clinic.id() <= 1 || find(clinic.id()).id() == 0)
            return refuseClinic(server, session, request, QStringLiteral("delete of clinic %1").arg(clinic.id()));
        QSqlQuery query(store.database());
        query.prepare(QStringLiteral("DELETE FROM clinics WHERE id = ?"));
        query.addBindValue(clinic.id());
        query.exec();
        // The secrets must go with the clinic because ids come back: after deleting 4 from 1 to 4,
        // the next new clinic gets 4 again and would inherit them.
        query.prepare(QStringLiteral("DELETE FROM clinicSecrets WHERE clinicId = ?"));
        query.addBindValue(clinic.id());
        query.exec();
        Data::Response answer = answerTo(request);
        // The snapshot still holds the deleted record, so the answer can carry it.
        answer.setData(QVariant::fromValue(find(clinic.id())));
        return server->answer(session, answer);
    }
    if (action != Data::AddAction && action != Data::ChangeAction)
        return refuseClinic(server, session, request, QStringLiteral("action %1").arg(action));
    const bool companyExists = find(1).id() == 1;
    if (action == Data::AddAction) {
        // The first record with id 1 is the company; a later one (the company's copy the first
        // save sends) becomes a clinic like any new one.
        if (clinic.id() != 1 || companyExists) {
            // One above the highest id, whatever id the client sent: 1, 2 and 4 give 5, and the
            // gap at 3 stays. Starting from 2 keeps id 1 for the company.
            int next = 2;
            for (const Data::Clinic &c : clinics)
                next = qMax(next, c.id() + 1);
            clinic.setId(quint32(next));
        }
    } else if (find(clinic.id()).id() == 0) {
        // Without this check REPLACE would quietly create a clinic from a change.
        return refuseClinic(server, session, request, QStringLiteral("change of missing clinic %1").arg(clinic.id()));
    }
    // Comes after the id is settled, so that a changed clinic is not compared with itself.
    if (clinic.id() > 1 && nameTaken(clinics, clinic.name(), clinic.id()))
        return refuseClinic(server, session, request, QStringLiteral("name %1 taken").arg(clinic.name()));
    // Comes after the last refusal, so a refused save leaves the stored secrets alone, and before
    // the write, so they do not get into the record.
    clinic = takeSecrets(store, clinic);
    writeClinic(store, clinic);
    Data::Response answer = answerTo(request);
    // The answer has the same form as the clinic lists, with flags in place of secrets.
    answer.setData(QVariant::fromValue(forClients(store, clinic)));
    server->answer(session, answer);
}

// A clinic's coming visits, asked before it is deleted.
void clinicVisits(DevServer *server, ServerSession *session, const Data::Request &request)
{
    Store &store = *server->store();
    Data::User writer;
    if (!WriteChecks::storedWriter(*server, session, &request, &writer))
        return;
    if (!writesClinics(*server, writer))
        return refuseClinic(server, session, request, QStringLiteral("visit list"));
    const uint clinicId = request.parameter(QStringLiteral("clinicId")).toUInt();
    const QDate from = request.parameter(QStringLiteral("date[from]")).toDate();
    // A missing limit reads as 0 and becomes 1; 500 becomes 100.
    const int limit = qBound(1, request.parameter(QStringLiteral("limit")).toInt(), 100);
    QList<quint8> excluded;
    const QVariant statuses = request.parameter(QStringLiteral("statusNotIn"));
    if (statuses.canConvert<QList<quint8>>())
        excluded = statuses.value<QList<quint8>>();
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT id FROM appointments WHERE day >= ? AND deleted = 0 ORDER BY day, id"));
    // Days are compared as ISO text, where the order of the text is the order of the dates.
    // Without a valid start the list begins today by the server's clock.
    query.addBindValue((from.isValid() ? from : server->now().date()).toString(Qt::ISODate));
    Data::AppointList visits;
    if (query.exec()) {
        // The limit counts visits that match, not rows read. Clinic and status are known only from
        // the loaded appointment, so a LIMIT in the query would cut the list too early.
        while (query.next() && visits.size() < limit) {
            const Data::Appoint visit = storedAppointment(store, query.value(0).toUInt());
            if (visit.appClinicId() == clinicId && !excluded.contains(visit.appStatusId()))
                visits << visit;
        }
    }
    Data::Response answer = answerTo(request);
    answer.setData(QVariant::fromValue(visits));
    server->answer(session, answer);
}

// What the sport-benefit service answers for a key: the demo key works, any other is refused.
struct StebbyState
{
    QMutex mutex;
    // The clinic each session set up last: the connection check names none.
    QHash<int, uint> lastClinic;
};

} // namespace

// Empty when the clinic has no such secret.
QString clinicSecret(Store &store, uint clinicId, const QString &key)
{
    return secrets(store, clinicId).value(key);
}

// An empty value removes the secret.
void setClinicSecret(Store &store, uint clinicId, const QString &key, const QString &value)
{
    putSecret(store, clinicId, key, value);
}

void storeClinic(Store &store, const Data::Clinic &clinic)
{
    // Seeding comes first: besides creating the tables, it must see them empty, or this one record
    // would keep the demo clinics from ever being added.
    seedClinics(store);
    // Checks neither rights nor names and assigns no id; the caller must have done that.
    writeClinic(store, takeSecrets(store, clinic));
}

Data::ClinicList clientClinics(Store &store)
{
    Data::ClinicList list;
    for (const Data::Clinic &clinic : stored(store))
        list << forClients(store, clinic);
    return list;
}

void installClinics(DevServer &server)
{
    DevServer *self = &server;
    // The sport-benefit handlers read the secrets without seeding, so the tables have to exist
    // before any handler runs.
    seedClinics(*server.store());
    // Made now, not at a first read: a request that reads writes nothing.
    SettingBook::of(server);
    // Held by both sport-benefit handlers, so it lives as long as either of them.
    auto stebby = std::make_shared<StebbyState>();

    server.setHandler(Data::ClinicType, [self](ServerSession *session, const Data::Request &request) {
        saveClinic(self, session, request);
    }, DevServer::Access::writes().takes<Data::Clinic>());

    const DevServer::Handler earlierVisits = server.takeOver(Data::ClientAppointListType);
    server.setHandler(Data::ClientAppointListType, [self, earlierVisits](ServerSession *session, const Data::Request &request) {
        // A "clinicId" marks the question as this one. Without it the earlier handler answers, if
        // there is one.
        if (!request.parameter(QStringLiteral("clinicId")).isValid() && earlierVisits)
            return earlierVisits(session, request);
        clinicVisits(self, session, request);
    }, DevServer::Access::reads() | server.accessOf(Data::ClientAppointListType));

    // The removal of a user from a clinic: the clinic leaves the user's list, every workstation
    // gets the user.
    const DevServer::Handler earlierXtee = server.takeOver(Data::XteeType);
    server.setHandler(Data::XteeType, [self, earlierXtee](ServerSession *session, const Data::Request &request) {
        // Action 30 without "doctorId" is the e-booking register's removal of a practitioner.
        if (request.parameter(QStringLiteral("action")).toInt() != 30 || !request.parameter(QStringLiteral("doctorId")).isValid()) {
            if (earlierXtee)
                earlierXtee(session, request);
            return;
        }
        Store &store = *self->store();
        Data::User writer;
        // Nothing on this path answers the request: a refusal or an unknown user just ends it, and
        // success shows as the broadcast below.
        if (!WriteChecks::storedWriter(*self, session, nullptr, &writer))
            return;
        if (!writesClinics(*self, writer)) {
            qInfo().noquote() << QStringLiteral("clinics: removal from a clinic refused from user %1").arg(session->user().id());
            return;
        }
        Data::User user = store.user(request.parameter(QStringLiteral("doctorId")).toUInt());
        if (user.id() == 0)
            return;
        const quint16 clinicId = quint16(request.parameter(QStringLiteral("clinicId")).toUInt());
        QList<quint16> clinics = user.clinics();
        // A count of 0 means the user was not in that clinic; then nothing is saved or sent.
        if (clinics.removeAll(clinicId) == 0)
            return;
        user.setClinics(clinics);
        store.saveUser(user, QByteArray());
        // Read back so that the workstations get the user as stored. The password and cert are
        // blanked only on this copy, after the save; done earlier, the blanks would be what is
        // saved.
        Data::User listed = store.user(user.id());
        listed.setUserPwd(QByteArray());
        listed.setCert(QByteArray());
        Data::Response push(Data::UserBroadcastType, QVariant::fromValue(listed));
        push.setStatus(Data::StatusSuccess);
        // Converted once, as every session is sent the same value.
        const QVariant value = push.toVariant();
        for (ServerSession *client : self->sessions()) {
            // Sessions without a user (id 0) get nothing.
            if (client->user().id() != 0)
                client->send(value);
        }
    }, DevServer::Access::writesWith(QStringLiteral("action"), {30}) | server.accessOf(Data::XteeType));

    // The key arrives as a firm-wide setting; it is kept apart from the settings, which
    // workstations read back.
    const DevServer::Handler earlierSetting = server.takeOver(Data::SettingType);
    server.setHandler(Data::SettingType, [self, earlierSetting](ServerSession *session, const Data::Request &request) {
        const Data::Setting setting = request.parameter(QStringLiteral("data")).value<Data::Setting>();
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::Setting>());
        if (!missing.isEmpty()) {
            WriteChecks::refused(session, "settings", missing);
            return self->answer(session, refusal(request, missing));
        }
        const QRegularExpressionMatch match = StebbyKey.match(QString::fromLatin1(setting.key()));
        // Any other setting goes on to the earlier handler, having passed the same check of its
        // record.
        if (!match.hasMatch()) {
            if (earlierSetting)
                earlierSetting(session, request);
            return;
        }
        Store &store = *self->store();
        Data::User writer;
        if (!WriteChecks::storedWriter(*self, session, &request, &writer))
            return;
        if (!writesClinics(*self, writer))
            return refuseClinic(self, session, request, QStringLiteral("sport-benefit key"));
        // "HP/2/azfpehAmpTwv" is kept as the secret "stebbyApiKey" of clinic 3, and an empty value
        // removes it. The earlier handler is not called, so the key does not reach the settings by
        // this way.
        putSecret(store, match.captured(1).toUInt(), QStringLiteral("stebbyApiKey"), setting.value().toString());
        self->answer(session, answerTo(request));
    }, DevServer::Access::writes().takes<Data::Setting>() | server.accessOf(Data::SettingType));

    // Whether the clinic has a key is asked by the pay window too, at every desk: it reveals nothing
    // of the key.
    server.setHandler(Data::StebbyApiSetup, [self, stebby](ServerSession *session, const Data::Request &request) {
        Store &store = *self->store();
        const uint clinicId = request.parameter(QStringLiteral("clinicId")).toUInt();
        const QString key = secrets(store, clinicId).value(QStringLiteral("stebbyApiKey"));
        {
            // Noted before the key is looked at, so a following connection check asks about this
            // clinic even when the setup fails for want of a key.
            QMutexLocker lock(&stebby->mutex);
            stebby->lastClinic.insert(session->id(), clinicId);
        }
        if (key.isEmpty()) {
            Data::Response answer = answerTo(request, Data::StatusFailed);
            answer.setData(QVariantMap{{QStringLiteral("error"), QStringLiteral("NO_KEY")},
                                       {QStringLiteral("message"), QStringLiteral("Kliinikul pole API võtit")},
                                       {QStringLiteral("errorMsg"), QStringLiteral("Kliinikul pole API võtit")}});
            return self->answer(session, answer);
        }
        // A plain success: that a key exists is all the client learns.
        self->answer(session, answerTo(request));
    }, DevServer::Access::reads());

    server.setHandler(Data::StebbyConnectionCheck, [self, stebby](ServerSession *session, const Data::Request &request) {
        Store &store = *self->store();
        uint clinicId = 0;
        {
            QMutexLocker lock(&stebby->mutex);
            // A session that has set up no clinic gets 0 here, and the secrets of clinic 0 are
            // looked up.
            clinicId = stebby->lastClinic.value(session->id());
        }
        const QString key = secrets(store, clinicId).value(QStringLiteral("stebbyApiKey"));
        // The stored key is only compared with the demo key; no outside service is asked.
        self->answer(session, answerTo(request, key == demoStebbyKey() ? Data::StatusSuccess : Data::StatusFailed));
    }, DevServer::Access::reads());
}
