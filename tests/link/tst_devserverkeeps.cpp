// The stand-in program keeps what it acknowledged: records saved before the process is killed
// (SIGKILL, no chance to write anything more) read back the same from a new process on the same
// data folder, and the numbering goes on from where it stopped.

#include "tests/support/devserverprogram.h"
#include "tests/support/signallog.h"

#include "data/core/personalcode.h"
#include "data/core/stringmap.h"
#include "data/core/tojson.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/records/contract.h"
#include "data/records/etervis.h"
#include "data/records/favorites.h"
#include "data/records/image.h"
#include "data/records/ipaccess.h"
#include "data/records/material.h"
#include "data/records/message.h"
#include "data/records/patient.h"
#include "data/records/price.h"
#include "data/records/proof.h"
#include "data/records/region.h"
#include "data/records/treatmentplan.h"
#include "data/records/sms.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/medicalrecords.h"
#include "devserver/moneyfiles.h"
#include "devserver/store.h"
#include "devserver/supplier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QJsonObject>

#include <memory>

namespace {

// A workstation signed in to the program on `port`.
struct Workstation
{
    // Declared before the socket, which is given its address: members are destroyed in reverse
    // order, so the host outlives the socket.
    FakeHost host;
    std::unique_ptr<Socket> socket;

    // The user's notice threads: an empty list asks, the threads come back as a bare list.
    Data::MessageList notices()
    {
        // The question and its answer are not paired by a request id, so the answer is recognised
        // by its type among the notifications. If none comes before the wait ends, the result is
        // an empty list and not an error.
        Data::MessageList threads;
        bool answered = false;
        // Ends the connection on return, so the lambda cannot run later with references to locals
        // that are gone.
        QObject context;
        QObject::connect(socket.get(), &Socket::receivedNotification, &context, [&](const QVariant &value) {
            if (value.userType() == qMetaTypeId<Data::MessageList>()) {
                threads = value.value<Data::MessageList>();
                answered = true;
            }
        });
        // Written after the connection is made, so that a quick answer is not missed.
        socket->write(QVariant::fromValue(Data::MessageList()));
        LinkFixture::waitFor([&] { return answered; });
        return threads;
    }

    // Signs in in two steps, each with its own wait: first the link must be connected, then the
    // server must accept the user. A false result may mean either step, and the socket exists in
    // both cases.
    bool signIn(quint16 port, const QString &user)
    {
        // The settings are filled in before the socket is made and started, so it finds the
        // address of this process.
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), port);
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        socket = std::make_unique<Socket>(&host);
        socket->start();
        if (!LinkFixture::waitFor([&] { return socket->linkState() == Socket::Connected; }))
            return false;
        socket->loginWithPassword(user, "zuvelo");
        return LinkFixture::waitFor([&] { return socket->isAuthorized(); });
    }

    // The link's own limit of 10 s is shorter than the 12 s waited here, so a missing answer
    // normally shows as the link's failed response. The empty Response is the fallback if the
    // future itself does not finish.
    Data::Response ask(const Data::Request &request)
    {
        return socket->send(request, 10000).waitForResult(12000, Data::Response());
    }

    // Sets no action, which suits the list queries and the other requests told apart by their type
    // and parameters alone.
    Data::Response ask(int type, const QVariantMap &parameters)
    {
        Data::Request request(type);
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            request.setParameter(it.key(), it.value());
        return ask(request);
    }
};

// Gives a record as compact JSON so that two reads can be compared byte for byte. A default record
// also gives some JSON, so equal bytes alone do not prove that a record was found; the test checks
// known texts as well.
template <class Record>
QByteArray json(const Record &record)
{
    return QJsonDocument(record.toJson(Data::FullTypedJson).toObject()).toJson(QJsonDocument::Compact);
}

// Every row is dated today and has a multiplier of 1, so a row's worth is amount times price: 2 at
// 17.50 makes 35.00. The bill's sum is not worked out here; the callers set it.
Data::BillRow billRow(int order, const char *code, double amount, double price)
{
    Data::BillRow row;
    row.setRowOrder(quint8(order));
    row.setServiceCode(code);
    row.setServiceDesc(QStringLiteral("Täidis"));
    row.setAmount(amount);
    row.setMultiplier1(1);
    row.setPrice(price);
    row.setVisitDate(QDate::currentDate());
    return row;
}

// Two of the demo goods "A10", of which three are in stock when the store is new.
Data::Bill goodsBill()
{
    // The sum is 2 × 4.00 = 8.00. The first such bill takes the stock from three to one, so the
    // same bill after the restart asks for more than is left and must be refused.
    Data::Bill bill;
    bill.setType(Data::Bill::GoodsBill);
    bill.setPayor(Data::Bill::PatientPayor);
    bill.setSerialNo("K");
    bill.setBillStarted(QDate::currentDate());
    Data::BillRow goods = billRow(1, "A10", 2, 4.00);
    // The server names the goods by this description when it refuses the bill, so the expected map
    // at the end of the test uses the same word.
    goods.setServiceDesc(QStringLiteral("Hambaniit"));
    bill.setRows({goods});
    bill.setBillSum(8.00);
    return bill;
}

// The rows make 30.00 + 2 × 17.50 = 65.00, the same as the sum and the part paid by the patient.
// It is sent once before the kill and once after the restart, to compare the numbers the server
// gives.
Data::Bill patientBill()
{
    Data::Patient patient;
    patient.setCommonId(3);
    patient.setFirstName(QStringLiteral("Kadri"));
    patient.setLastName(QStringLiteral("Sepp"));
    Data::Bill bill;
    bill.setPayor(Data::Bill::PatientPayor);
    bill.setSerialNo("K");
    bill.setPatient(patient);
    bill.setBillStarted(QDate::currentDate());
    bill.setRows({billRow(1, "A100", 1, 30.00), billRow(2, "B200", 2, 17.50)});
    bill.setBillSum(65.00);
    bill.setBillPatientPaid(65.00);
    return bill;
}

// What one workstation saved and read back before the kill.
struct Saved
{
    // The bill as the server returned it, with the id and number it was given, not as it was sent.
    Data::Bill bill;
    // The ids and references are filled in while saving. Those that readBack asks or searches by
    // must be set before it runs.
    quint32 cardPayment = 0;
    quint32 giftCard = 0;
    QList<quint32> giftCardsAtOnce;
    quint32 contract = 0;
    quint32 message = 0;
    quint32 picture = 0;
    quint32 massMessage = 0;
    int benefitPurchase = 0;
    int benefitPending = 0;
    // These hold what readBack got, as bytes. The copy used after the restart is compared with
    // them one by one.
    QByteArray billRead, paymentRead, giftCardRead, contractRead, messageRead, planRead, certificateRead, pictureRead, pictureFile, noticeRead;
    QByteArray templateRead, massMessageRead, reminderRead, adverseEventRead;
    QByteArray resourceRead, practitionersRead, materialRead, templateDocumentRead;
    // Only the number of templates is kept: one was added and a demo one deleted, so a deleted one
    // that came back would change it.
    int templateDocuments = 0;
    quint32 phrase = 0;
    QByteArray etervisDocumentsRead, etervisLogRead;
    // Half of the referral's identifier; readBack joins it with the fixed root to ask for the
    // answers.
    QString answeredReferral;
    QByteArray medicalResourcesRead, referralsRead, referralAnswersRead;
};

// One call of the national medical-record service through the practice server: its body.
QByteArray medicalRecords(Workstation &desk, const char *method, const QString &endpoint, const QJsonObject &body,
                          int *status = nullptr)
{
    // The HTTP call is wrapped in one request: method, path and JSON body go as parameters, and
    // the service's status code and body come back as parameters too. That status code is separate
    // from the status of the response itself, and a missing one reads as 0.
    Data::Request call(Data::MedicalRecordManagerRequest);
    call.setParameter(QStringLiteral("httpMethod"), QString::fromLatin1(method));
    call.setParameter(QStringLiteral("endpoint"), endpoint);
    call.setParameter(QStringLiteral("requestBody"), QVariant(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    const Data::Response answer = desk.ask(call);
    // The status is optional, since the queries are judged by their body alone.
    if (status)
        *status = answer.parameter(QStringLiteral("statusCode")).toInt();
    return answer.parameter(QStringLiteral("responseBody")).toByteArray();
}

// The e-consultations sent to the demo orthodontics centre.
QByteArray orthodonticReferrals(Workstation &desk)
{
    // Used twice: to find a referral to answer, and in readBack to see its state after the answer.
    return medicalRecords(desk, "POST", QStringLiteral("/v1/referral/list-query/organization"),
                          {{QStringLiteral("inquirerOrganizationCode"), QStringLiteral("90000002")}});
}

// A favourite phrase of the signed-in user added: its id.
quint32 addPhrase(Workstation &desk, const QString &text)
{
    // The id comes back as a parameter and not in the data. A refused or unanswered request gives
    // 0, which the test checks for right after the first phrase.
    Data::Favorites phrase;
    phrase.setTypeId(1);
    phrase.setText(text);
    Data::Request add(Data::FavoritesType, QString());
    add.setAction(Data::AddAction);
    add.setParameter(QStringLiteral("data"), QVariant::fromValue(phrase));
    return desk.ask(add).parameter(QStringLiteral("id")).toUInt();
}

// The e-booking register's resources of demo clinic 3, and those of the one described "Pärnu kabinet".
Data::EtervisResource parnuResource(Workstation &desk)
{
    // Action 26 lists the resources of one clinic. The search goes by the description that the
    // change request set, so a hit also shows that the change was kept.
    Data::Request list(Data::XteeType, QString());
    list.setParameter(QStringLiteral("action"), 26);
    list.setParameter(QStringLiteral("clinicId"), 3u);
    for (const Data::EtervisResource &resource : desk.ask(list).data().value<Data::EtervisResourceList>()) {
        if (resource.serviceDescription() == QStringLiteral("Pärnu kabinet"))
            return resource;
    }
    // Nothing found gives an empty resource; its JSON then lacks the expected text and the check
    // before the kill fails.
    return Data::EtervisResource();
}

// Each record as a client reads it back.
void readBack(Workstation &desk, Saved &saved)
{
    // Runs once before the kill and once after the restart, with the same ids, so the two results
    // can be compared. Where a list comes back empty, value(0) gives a default record instead of
    // failing.
    saved.billRead = json(desk.ask(Data::BillListType, {{QStringLiteral("billId"), saved.bill.billId()}})
                              .data().value<Data::BillList>().value(0));
    saved.paymentRead = json(desk.ask(Data::BillPaymentListType, {{QStringLiteral("paymentId"), saved.cardPayment}})
                                 .data().value<Data::BillPaymentList>().value(0));
    // The gift card is asked for with the "KK" mark that it was stored with.
    saved.giftCardRead = json(desk.ask(Data::BillPaymentListType, {{QStringLiteral("KK"), 1}, {QStringLiteral("paymentId"), saved.giftCard}})
                                  .data().value<Data::BillPaymentList>().value(0));
    saved.contractRead = json(desk.ask(Data::ContractListType, {{QStringLiteral("contractId"), saved.contract}})
                                  .data().value<Data::ContractList>().value(0));
    QByteArray message;
    // Taken by value, because the fields that change with time are reset before the record is
    // turned into JSON.
    for (Data::SMS sms : desk.ask(Data::SMSListType, {{QStringLiteral("patient"), 3u}}).data().value<Data::SMSList>()) {
        // Its delivery goes on by the clock; what was queued must not change.
        if (quint32(sms.id()) == saved.message) {
            sms.setResult(0);
            sms.setUTime(QDateTime());
            message = json(sms);
        }
    }
    // Assigned from a local that starts empty, so a message that is not found leaves nothing from
    // an earlier read.
    saved.messageRead = message;
    for (const Data::Image &image : desk.ask(Data::ImageListType, {{QStringLiteral("patientId"), 3u}}).data().value<Data::ImageList>()) {
        if (quint32(image.id()) == saved.picture)
            saved.pictureRead = json(image);
    }
    // The file's bytes are asked for apart from the record, so a picture whose record survived
    // without its content would be noticed.
    saved.pictureFile = desk.ask(Data::ImageType, {{QStringLiteral("id"), saved.picture}}).data().toByteArray();
    // Cleared first because the struct may be a copy of the earlier one: a notice that is gone
    // would otherwise keep its old bytes and compare as equal.
    saved.noticeRead.clear();
    for (const Data::Message &thread : desk.notices()) {
        // The notice was pushed without an answer, so no id is known and its text identifies it.
        // The test for empty data comes first, since first() must not be called on an empty list.
        if (!thread.data().isEmpty() && thread.data().first().message.startsWith(QStringLiteral("Palun helista")))
            saved.noticeRead = json(thread);
    }
    // The "id" asked for here, and for the certificate in the next read, is that of the patient:
    // 3, for whom both were saved.
    saved.planRead = json(desk.ask(Data::TreatmentListType, {{QStringLiteral("id"), 3u}}).data().value<Data::TreatmentPlanList>().value(0));
    saved.certificateRead = json(desk.ask(Data::ProofListType, {{QStringLiteral("id"), 3u}}).data().value<Data::ProofList>().value(0));
    saved.templateRead.clear();
    for (const Data::MessageTemplate &kept : desk.ask(Data::MessageTemplateListType, {}).data().value<Data::MessageTemplateList>()) {
        // Templates are pushed and give the sender no id, so this one is found by its name.
        if (kept.name() == QStringLiteral("Kontrollkutse"))
            saved.templateRead = json(kept);
    }
    saved.massMessageRead.clear();
    for (const Data::MassMessage &sent : desk.ask(Data::MassMessageListType, {}).data().value<Data::MassMessageList>()) {
        // The mass message was sent with an awaited answer, so it is found by the id from that
        // answer.
        if (quint32(sent.id()) == saved.massMessage)
            saved.massMessageRead = json(sent);
    }
    saved.reminderRead.clear();
    for (const Data::Reminder &reminder : desk.ask(Data::ReminderListType, {}).data().value<Data::ReminderList>()) {
        if (reminder.reminderText() == QStringLiteral("Tellida jäljendimass"))
            saved.reminderRead = json(reminder);
    }
    // The id of the resource found here is also what the practitioners below are asked by.
    const Data::EtervisResource resource = parnuResource(desk);
    saved.resourceRead = QJsonDocument(resource.toJson(Data::FullTypedJson).toObject()).toJson(QJsonDocument::Compact);
    Data::Request practitioners(Data::XteeType, QString());
    practitioners.setParameter(QStringLiteral("action"), 29);
    practitioners.setParameter(QStringLiteral("id"), QVariant::fromValue(resource.resourceId()));
    saved.practitionersRead.clear();
    // All practitioners are joined in the order received, so a lost or added one, or a changed
    // order, alters the bytes.
    for (const Data::EtervisResourceDoctor &doctor : desk.ask(practitioners).data().value<Data::EtervisResourceDoctorList>())
        saved.practitionersRead += QJsonDocument(doctor.toJson(Data::FullTypedJson).toObject()).toJson(QJsonDocument::Compact);
    saved.materialRead.clear();
    for (const Data::Material &material : desk.ask(Data::MaterialListType, {}).data().value<Data::MaterialList>()) {
        if (material.description() == QStringLiteral("Kummikindad XL"))
            saved.materialRead = json(material);
    }
    const Data::DocumentList documents = desk.ask(Data::DocumentListType, {}).data().value<Data::DocumentList>();
    // Counted over the whole list, whatever the titles, before the added template is picked out
    // below.
    saved.templateDocuments = documents.size();
    saved.templateDocumentRead.clear();
    for (const Data::Document &document : documents) {
        if (document.titleText() == QStringLiteral("Kontrollvisiidi teatis"))
            saved.templateDocumentRead = json(document);
    }
    // The four lists by state: not confirmed, being forwarded, forwarded, failed.
    const Data::StringMap states(desk.ask(Data::XteeListType, {}).data().toByteArray());
    // The separator keeps the borders between the lists visible, so a document that moved to the
    // neighbouring list would change the result even if the texts were the same.
    saved.etervisDocumentsRead = QStringList(states.values()).join(QLatin1String("\n----\n")).toUtf8();
    saved.etervisLogRead.clear();
    // The whole log is joined and not only the entries the test caused, so the demo entries have
    // to stay the same as well.
    for (const Data::EtervisRow &row : desk.ask(Data::EtervisListType, {}).data().value<Data::EtervisRowList>())
        saved.etervisLogRead += json(row);
    // The organization code is the one under which the test registers its resource.
    saved.medicalResourcesRead = medicalRecords(desk, "POST", QStringLiteral("/v1/medical-resource/query"),
                                                {{QStringLiteral("resourceOrganizationCode"), QStringLiteral("12345678")}});
    saved.referralsRead = orthodonticReferrals(desk);
    // A referral is identified by a root and an extension together; the extension is the one
    // remembered when the referral was answered.
    saved.referralAnswersRead = medicalRecords(
        desk, "POST", QStringLiteral("/v1/referral-answer/list-query"),
        {{QStringLiteral("referralId"), QJsonObject{{QStringLiteral("root"), MedicalRecords::ReferralRoot},
                                                     {QStringLiteral("extension"), saved.answeredReferral}}}});
    // Incidents come back as a map and not as a record type, so the map is turned into JSON
    // directly.
    Data::Request incidents(Data::AdverseEventType, 0, QVariant());
    incidents.setParameter(QStringLiteral("patientId"), 3u);
    saved.adverseEventRead = QJsonDocument(QJsonObject::fromVariantMap(desk.ask(incidents).data().toMap())).toJson(QJsonDocument::Compact);
}

// The sport-benefit service's calculation for one unit of a service (20.00) for one person, at
// demo clinic 2 (which has the service's key): its reference and what the balance covers.
QPair<int, double> sportBenefit(Workstation &desk)
{
    // The setup request comes first and names the clinic; the calculation that follows gives no
    // clinic of its own.
    desk.ask(Data::StebbyApiSetup, {{QStringLiteral("clinicId"), 2u}});
    const QVariantList services{QVariantMap{{QStringLiteral("code"), QStringLiteral("A100")}, {QStringLiteral("amount"), 1}}};
    const QVariantMap data = desk.ask(Data::StebbyPurchaseCalculation,
                                      {{QStringLiteral("patientId"), QStringLiteral("49003030002")}, {QStringLiteral("billsData"), services}})
                                 .parameter(QStringLiteral("data")).toMap();
    // The second value is the smaller of the price and the balance. With 30.00 at the start and
    // each purchase confirmed, three calculations give 20.00, 10.00 and 0.00.
    return {data.value(QStringLiteral("purchaseReferenceId")).toInt(), data.value(QStringLiteral("totalAvailable")).toDouble()};
}

} // namespace

// One test counts the rows of the store over two ordinary starts. The other saves records through
// a signed-in client, reads them back, kills the process, looks into its folder directly, then
// starts a new process and compares a second read with the first. The later checks depend on the
// earlier steps: bill numbers, stock and the benefit balance carry on from what was saved before
// the kill.
class TestDevServerKeeps : public QObject
{
    Q_OBJECT

private slots:
    // The records travel in QVariants, both over the link and in the store opened directly, so
    // their types are registered before either test.
    void initTestCase() { Data::registerTypes(); }

    // The demo data goes into a new store once: a start on a folder that holds it adds nothing.
    void aRestartAloneAddsNothing()
    {
        // One folder serves both starts; the second has to find what the first left.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        // Reads the database file directly, and is called only when the process has finished. A
        // file that cannot be opened gives an empty map.
        const auto rowsPerTable = [&data] {
            QMap<QString, qint64> rows;
            {
                // The inner block matters: the database handle and its queries must be gone before
                // removeDatabase, or Qt warns that the connection is still in use.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("keeps-count"));
                db.setDatabaseName(data.filePath(QStringLiteral("devserver.sqlite")));
                if (db.open()) {
                    for (const QString &table : db.tables()) {
                        QSqlQuery count(db);
                        // A table name cannot be bound as a value in SQL, so it is put into the
                        // text, in quotes.
                        if (count.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)) && count.next())
                            rows.insert(table, count.value(0).toLongLong());
                    }
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("keeps-count"));
            return rows;
        };
        QMap<QString, qint64> first;
        // The first pass records the counts after the demo data went in, the second compares its
        // own with them. A start that added the demo data again would show as higher counts.
        for (int start = 0; start < 2; ++start) {
            StandInProcess server;
            QVERIFY(startProgram(server, data) != 0);
            // An ordinary request to stop, unlike the kill in the other test.
            server.terminate();
            QVERIFY(server.waitForFinished(10000));
            if (start == 0) {
                first = rowsPerTable();
                // Shows that the count did read a filled store; without it two empty maps would
                // compare as equal.
                QVERIFY(first.value(QStringLiteral("toothVisits")) > 0);
            } else {
                QCOMPARE(rowsPerTable(), first);
            }
        }
    }

    void acknowledgedRecordsOutliveAKill()
    {
        // Declared first and so destroyed last: the folder stays until both processes and the
        // store opened between them are done with it.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        Saved saved;
        // A price file's product units, pushed as the import does.
        Data::Price unit;
        // The unit is looked for again after the kill among the pushes the store kept, where its
        // sub-code must still read "tk".
        unit.setCode("A10");
        unit.setSubCode("tk");
        const Data::PriceList products{unit};
        {
            // This block holds the first process and its client, so both are gone before the
            // folder is opened by anyone else.
            StandInProcess server;
            const quint16 port = startProgram(server, data);
            // A port of 0 is how startProgram reports that the server did not come up.
            QVERIFY(port != 0);
            Workstation desk;
            QVERIFY(desk.signIn(port, QStringLiteral("jaan")));

            // 8 is the add action, here and in the other requests below that pass it as a number.
            const Data::Response added = desk.ask(Data::Request(Data::BillType, 8, QVariant::fromValue(patientBill())));
            QCOMPARE(added.status(), int(Data::StatusSuccess));
            // The answer's copy is kept because it has the id and the number given by the server,
            // which the reads and the numbering check at the end need.
            saved.bill = added.data().value<Data::Bill>();
            QVERIFY(saved.bill.billId() != 0);
            QCOMPARE(saved.bill.rows().size(), 2);

            Data::BillPayment card;
            // Ties the payment to the bill just made, so the server's answer to the bill has to
            // come first.
            card.setBillId(saved.bill.billId());
            card.setPatientId(3);
            card.setPaymentType(1);
            card.setBillPaymentType(2);
            card.setDate(QDate::currentDate());
            card.setAmount(65.00);
            // The terminal's details are free parameters of the payment. The transaction number is
            // the text later looked for in what was read back.
            Data::StringMap terminal;
            terminal.insert(QStringLiteral("transactionId"), QStringLiteral("9001"));
            terminal.insert(QStringLiteral("checkNumber"), QStringLiteral("000777"));
            card.setParameters(terminal);
            Data::BillPayment gift;
            gift.setPatientId(4);
            gift.setPaymentType(1);
            gift.setDate(QDate::currentDate());
            gift.setAmount(50.00);
            // The "KK" parameter marks this payment as a gift card; it has no bill.
            Data::StringMap giftCard;
            giftCard.insert(QStringLiteral("KK"), QStringLiteral("1"));
            gift.setParameters(giftCard);
            // Goes over pointers so that each local payment is replaced by the server's copy,
            // which has the id.
            for (Data::BillPayment *payment : {&card, &gift}) {
                const Data::Response paid = desk.ask(
                    Data::Request(Data::BillPaymentListType, 8, QVariant::fromValue(Data::BillPaymentList{*payment})));
                QCOMPARE(paid.status(), int(Data::StatusSuccess));
                *payment = paid.data().value<Data::BillPaymentList>().value(0);
                QVERIFY(payment->paymentId() != 0);
            }
            saved.cardPayment = card.paymentId();
            saved.giftCard = gift.paymentId();
            // Numbered cards sold together are stored as one list, each with an id of its own.
            Data::BillPayment another = gift;
            // The copy comes from a stored card and would carry its id; 0 presents it as a new
            // payment. Three equal copies go in one list, so only the ids given by the server tell
            // them apart.
            another.setPaymentId(0);
            const Data::Response sold = desk.ask(
                Data::Request(Data::BillPaymentListType, 8, QVariant::fromValue(Data::BillPaymentList{another, another, another})));
            QCOMPARE(sold.status(), int(Data::StatusSuccess));
            for (const Data::BillPayment &card : sold.data().value<Data::BillPaymentList>())
                saved.giftCardsAtOnce << card.paymentId();
            QCOMPARE(saved.giftCardsAtOnce.size(), 3);
            QVERIFY(saved.giftCardsAtOnce.first() > saved.giftCard);
            // Three ids in a row: if the first is 12, the last is 14. The last one is compared
            // again after the restart with the id of a later payment.
            QCOMPARE(saved.giftCardsAtOnce.last(), saved.giftCardsAtOnce.first() + 2);

            Data::Contract contract;
            contract.setPatientId(3);
            contract.setDoctorId(2);
            contract.setAmount(300);
            contract.setPayorName(QStringLiteral("Kadri Sepp"));
            Data::BillPart part;
            // One instalment, due in a month, covers the whole amount of 300.
            part.setPayDate(QDate::currentDate().addMonths(1));
            part.setPayAmount(300);
            contract.setPList({part});
            const Data::Response contracted = desk.ask(Data::Request(Data::ContractListType, 8, QVariant::fromValue(contract)));
            QCOMPARE(contracted.status(), int(Data::StatusSuccess));
            saved.contract = contracted.data().value<Data::Contract>().contractId();
            QVERIFY(saved.contract != 0);

            Data::SMS sms;
            sms.setType(1);
            sms.setTargetPatientId(3);
            sms.setSendTo("kadri.sepp@example.ee");
            sms.setSubject(QStringLiteral("Meeldetuletus"));
            sms.setText(QStringLiteral("Teie arve on tasutud."));
            QCOMPARE(desk.ask(Data::Request(Data::SMSSendType, 8, QVariant::fromValue(sms))).status(), int(Data::StatusSuccess));
            // The new message is taken to be the one with the highest id in the patient's list,
            // since the answer to the sending is checked only for its status.
            for (const Data::SMS &queued : desk.ask(Data::SMSListType, {{QStringLiteral("patient"), 3u}}).data().value<Data::SMSList>())
                saved.message = qMax(saved.message, quint32(queued.id()));
            QVERIFY(saved.message != 0);

            Data::TreatmentPlan plan;
            plan.setPatientId(3);
            plan.setType(1);
            plan.setObjective(QStringLiteral("Hamba säilitamine"));
            QCOMPARE(desk.ask(Data::Request(Data::TreatmentType, 8, QVariant::fromValue(plan))).status(), int(Data::StatusSuccess));
            Data::Image picture;
            picture.setPatientId(3);
            picture.setTypeId(4);
            picture.setShortDesc(QStringLiteral("Naeratus"));
            picture.setParam("format", "PNG");
            Data::Request savePicture(Data::ImageType, 8, QVariant::fromValue(picture));
            // The bytes go as a parameter beside the record, and are read back by a request of
            // their own.
            savePicture.setParameter(QStringLiteral("image"), QVariant(QByteArray("\x89PNG\r\n\x1a\nkept bytes")));
            const Data::Response pictured = desk.ask(savePicture);
            QCOMPARE(pictured.status(), int(Data::StatusSuccess));
            saved.picture = quint32(pictured.data().value<Data::Image>().id());
            QVERIFY(saved.picture != 0);
            // A notice to the doctor, pushed as a bare record.
            Data::Message notice;
            notice.setFlag(1);
            // Addressed to doctor 2, and read back through the notice threads of the user signed
            // in here.
            notice.setReceivers({2});
            Data::Message::MessageData line;
            line.message = QStringLiteral("Palun helista patsiendile");
            notice.setData(Data::Message::DataList({line}));
            // Only the handing over to the link can be checked here. That the server kept the
            // notice shows in readBack, which looks for its text.
            QVERIFY(desk.socket->write(QVariant::fromValue(notice)));
            // A certificate is pushed; the reads that follow come after it.
            Data::Proof certificate;
            certificate.m_clientId = 3;
            certificate.m_doctorId = 2;
            certificate.m_date = QDate::currentDate();
            certificate.m_output = QStringLiteral("Tööandja");
            // Sent in the form of a response, with no answer awaited; the template and the
            // reminder below go the same way.
            QVERIFY(desk.socket->write(Data::Response(Data::ProofType, QVariant::fromValue(certificate)).toVariant()));

            // The communication window's records: a template and a reminder pushed, a mass
            // message sent; and an incident report.
            Data::MessageTemplate kept;
            kept.setName(QStringLiteral("Kontrollkutse"));
            // Subject and text are kept by language code, so the words alone are not the whole of
            // the record.
            kept.setSubject({{"EST", QStringLiteral("Kontroll")}});
            kept.setText({{"EST", QStringLiteral("Aeg on kontrolliks")}});
            QVERIFY(desk.socket->write(Data::Response(Data::MessageTemplateType, QVariant::fromValue(kept)).toVariant()));
            Data::Reminder reminder;
            reminder.setReminderDate(QDate::currentDate().addDays(3));
            reminder.setReminderTime(QTime(9, 30));
            reminder.setReminderText(QStringLiteral("Tellida jäljendimass"));
            QVERIFY(desk.socket->write(Data::Response(Data::ReminderListType, QVariant::fromValue(reminder)).toVariant()));
            Data::MassMessage mass;
            mass.setText(Data::EstonianLanguage, QStringLiteral("Kliinik kolib"));
            // This one is asked and not pushed, because its id is needed to find it again.
            Data::Request send(Data::MassMessageType, 8, QVariant());
            send.setParameter(QStringLiteral("data"), QVariant::fromValue(mass));
            const Data::Response sent = desk.ask(send);
            QCOMPARE(sent.status(), int(Data::StatusSuccess));
            saved.massMessage = quint32(sent.data().value<Data::MassMessage>().id());
            QVERIFY(saved.massMessage != 0);
            Data::Request incident(Data::AdverseEventType, 8, QVariant());
            // The incident belongs to patient 3, by whom readBack asks for the incidents.
            incident.setParameter(QStringLiteral("patientId"), 3u);
            incident.setParameter(QStringLiteral("detectedDate"), QDate::currentDate());
            incident.setParameter(QStringLiteral("note"), QStringLiteral("Patsient minestas toolis"));
            QCOMPARE(desk.ask(incident).status(), int(Data::StatusSuccess));

            // Takes two of the three "A10" and also uses up a bill number. Both count after the
            // restart: one piece is left, and the next patient bill's number is two higher.
            QCOMPARE(desk.ask(Data::Request(Data::BillType, 8, QVariant::fromValue(goodsBill()))).status(), int(Data::StatusSuccess));
            // A sport-benefit purchase of 20.00 confirmed: 10.00 of the person's 30.00 are left.
            const QPair<int, double> benefit = sportBenefit(desk);
            // The price of 20.00 is covered in full, as the balance is still 30.00.
            QCOMPARE(benefit.second, 20.00);
            saved.benefitPurchase = benefit.first;
            QCOMPARE(desk.ask(Data::StebbyPurchaseConfirmation, {{QStringLiteral("purchaseReferenceId"), benefit.first}}).status(),
                     int(Data::StatusSuccess));
            // A second one is calculated (the 10.00 left), to be confirmed after the restart.
            const QPair<int, double> pending = sportBenefit(desk);
            QCOMPARE(pending.second, 10.00);
            saved.benefitPending = pending.first;

            // The e-booking register: a resource added, bound to a doctor and changed; a demo one
            // of clinic 2 without practitioners cancelled.
            Data::Request resource(Data::XteeType, QString());
            // Action 25 adds a resource. The ones that follow are 28 to bind a doctor, 31 to
            // change, 26 to list and 27 to cancel.
            resource.setParameter(QStringLiteral("action"), 25);
            resource.setParameter(QStringLiteral("clinicId"), 3u);
            resource.setParameter(QStringLiteral("speciality"), QStringLiteral("D01"));
            resource.setParameter(QStringLiteral("service[code]"), QStringLiteral("7001"));
            resource.setParameter(QStringLiteral("service[desc]"), QStringLiteral("Pärnu"));
            const Data::Response registered = desk.ask(resource);
            QCOMPARE(registered.status(), int(Data::StatusSuccess));
            // The server's copy is used from here on, so that the bind and the change name the
            // resource it registered.
            Data::EtervisResource made = registered.data().value<Data::EtervisResource>();
            Data::Request bind(Data::XteeType, QString());
            bind.setParameter(QStringLiteral("action"), 28);
            bind.setParameter(QStringLiteral("resource"), QVariant::fromValue(made));
            bind.setParameter(QStringLiteral("doctorId"), 2u);
            QCOMPARE(desk.ask(bind).status(), int(Data::StatusSuccess));
            // Changes the description from "Pärnu" to the text by which parnuResource finds it;
            // without this step the reads would come back empty.
            made.setServiceDescription(QStringLiteral("Pärnu kabinet"));
            Data::Request change(Data::XteeType, QString());
            change.setParameter(QStringLiteral("action"), 31);
            change.setParameter(QStringLiteral("resource"), QVariant::fromValue(made));
            QCOMPARE(desk.ask(change).status(), int(Data::StatusSuccess));
            Data::Request clinic2(Data::XteeType, QString());
            clinic2.setParameter(QStringLiteral("action"), 26);
            clinic2.setParameter(QStringLiteral("clinicId"), 2u);
            const Data::EtervisResourceList demoResources = desk.ask(clinic2).data().value<Data::EtervisResourceList>();
            // Fixes the starting point: two now, one after the cancel, and still one after the
            // restart.
            QCOMPARE(demoResources.size(), 2);
            Data::Request cancel(Data::XteeType, QString());
            cancel.setParameter(QStringLiteral("action"), 27);
            cancel.setParameter(QStringLiteral("resource"), QVariant::fromValue(demoResources.last()));
            QCOMPARE(desk.ask(cancel).status(), int(Data::StatusSuccess));

            // The supplier's side: a clinic material made, an order-confirmation mail written
            // (no answer is awaited); the money files: a product list pushed, an export script run.
            Data::Material material;
            material.setCode("KL-XL");
            material.setDescription(QStringLiteral("Kummikindad XL"));
            Data::Request makeMaterial(Data::MaterialType, 8, QVariant());
            // The record goes as the "data" parameter, while the request's own data stays empty.
            makeMaterial.setParameter(QStringLiteral("data"), QVariant::fromValue(material));
            QCOMPARE(desk.ask(makeMaterial).status(), int(Data::StatusSuccess));
            Data::SMS confirmation;
            confirmation.setType(1);
            confirmation.setResult(100);
            confirmation.setSendTo("tellimused@cito.example");
            confirmation.setSubject(QStringLiteral("Tellimuse kinnitus"));
            confirmation.setText(QStringLiteral("Tellimus 42 on kinnitatud"));
            Data::Request mail(Data::SMSSendType, 8, QVariant());
            mail.setParameter(QStringLiteral("data"), QVariant::fromValue(confirmation));
            // With no answer to wait for, the mail's arrival is checked only in the store, after
            // the kill.
            QVERIFY(desk.socket->write(mail.toVariant()));
            Data::Response productUnits(Data::ImportExportType, QVariant::fromValue(products), QString());
            // The "type" parameter tells what the pushed list is, and has to be kept together with
            // the list.
            productUnits.setParameter(QStringLiteral("type"), QStringLiteral("productUnit"));
            QVERIFY(desk.socket->write(productUnits.toVariant()));
            // The script's name and both dates must be found again in the list of runs, in this
            // order.
            QCOMPARE(desk.ask(Data::RunScriptType, {{QStringLiteral("script"), QStringLiteral("exportBills.php")},
                                                    {QStringLiteral("params"), QStringList{QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31")}}})
                         .status(),
                     int(Data::StatusSuccess));

            // A manager's document template, and a demo one deleted; a favourite phrase.
            Data::Document visitNotice;
            visitNotice.setType(4);
            visitNotice.setTitle(QStringLiteral("Kontrollvisiidi teatis"));
            visitNotice.setText(QStringLiteral("<p>Aeg on kontrolliks, [patientName].</p>"));
            Data::Request saveTemplate(Data::DocumentType, QString());
            saveTemplate.setAction(Data::AddAction);
            saveTemplate.setParameter(QStringLiteral("data"), QVariant::fromValue(visitNotice));
            QCOMPARE(desk.ask(saveTemplate).status(), int(Data::StatusSuccess));
            // Deleting needs the record as the server holds it, so the list is fetched first and
            // the template picked by its title.
            for (const Data::Document &document : desk.ask(Data::DocumentListType, {}).data().value<Data::DocumentList>()) {
                if (document.titleText() != QStringLiteral("Ravijuhis"))
                    continue;
                Data::Request removeTemplate(Data::DocumentType, QString());
                removeTemplate.setAction(Data::DeleteAction);
                removeTemplate.setParameter(QStringLiteral("data"), QVariant::fromValue(document));
                QCOMPARE(desk.ask(removeTemplate).status(), int(Data::StatusSuccess));
            }
            // The id is kept to show that a phrase added after the restart gets a higher one.
            saved.phrase = addPhrase(desk, QStringLiteral("Igeme põletik"));
            QVERIFY(saved.phrase != 0);

            // The e-health log: a document confirmed goes to forwarding with an exchange of its
            // own; an exchange being forwarded is sent again.
            Data::Request confirmDocument(Data::XteeType, QString());
            // Action 14 confirms the document whose id follows. The same id is later looked for in
            // the lists by state, and must be there both before and after the kill.
            confirmDocument.setParameter(QStringLiteral("action"), 14);
            confirmDocument.setParameter(QStringLiteral("id"), QStringLiteral("2|502|9003|2|1"));
            confirmDocument.setParameter(QStringLiteral("clinic2"), QVariant(QByteArray("90001234")));
            confirmDocument.setParameter(QStringLiteral("list"), QStringLiteral("visiit"));
            QCOMPARE(desk.ask(confirmDocument).status(), int(Data::StatusSuccess));
            Data::Request resend(Data::XteeType, QString());
            // Action 47 sends an exchange again, named by its number in the log.
            resend.setParameter(QStringLiteral("action"), 47);
            resend.setParameter(QStringLiteral("etervisId"), QStringLiteral("7001"));
            QCOMPARE(desk.ask(resend).status(), int(Data::StatusSuccess));

            // The national medical records: a resource of the practice registered; a demo
            // e-consultation answered.
            int status = 0;
            medicalRecords(desk, "POST", QStringLiteral("/v1/medical-resource/submission"),
                           {{QStringLiteral("resourceName"), QStringLiteral("Pärnu ortodontia")},
                            {QStringLiteral("organization"), QJsonObject{{QStringLiteral("registrationCode"), QStringLiteral("12345678")}}},
                            {QStringLiteral("service"), QJsonObject{{QStringLiteral("code"), QStringLiteral("7101")}}}},
                           &status);
            // 201 is HTTP's "Created"; it is the service's own status, handed on by the server.
            QCOMPARE(status, 201);
            const QJsonArray inbox = QJsonDocument::fromJson(orthodonticReferrals(desk)).object().value(QLatin1String("referrals")).toArray();
            // The first referral is taken below, so an empty list has to stop the test here.
            QVERIFY(!inbox.isEmpty());
            // The identifier is used whole in the answer; only its extension is kept for the later
            // query.
            const QJsonObject referralId = inbox.first().toObject().value(QLatin1String("referralId")).toObject();
            saved.answeredReferral = referralId.value(QLatin1String("extension")).toString();
            // Ten digits without the last one; the check digit is computed and added when the
            // request is built, so the personal code is well formed.
            const QString code = QStringLiteral("4850615012");
            medicalRecords(desk, "POST", QStringLiteral("/v1/referral-answer/submission/e-consultation"),
                           {{QStringLiteral("referralId"), referralId},
                            {QStringLiteral("patient"),
                             QJsonObject{{QStringLiteral("idDocument"),
                                          QJsonObject{{QStringLiteral("country"), QStringLiteral("EST")},
                                                      {QStringLiteral("idCode"), code + QString::number(Data::personalCodeCheckDigit(code))}}}}},
                            {QStringLiteral("decision"), QJsonObject{{QStringLiteral("type"), QStringLiteral("accepted")},
                                                                     {QStringLiteral("explanation"), QStringLiteral("Vajab breketeid")}}}},
                           &status);
            QCOMPARE(status, 201);

            // Comes after all the saves and before the kill: what is read here is what the new
            // process has to give back.
            readBack(desk, saved);
            // Each read found its record: its own texts are there.
            const QList<QPair<const QByteArray *, QString>> found{
                {&saved.billRead, QStringLiteral("Täidis")},          {&saved.paymentRead, QStringLiteral("9001")},
                {&saved.giftCardRead, QStringLiteral("\"KK\"")},      {&saved.contractRead, QStringLiteral("Kadri Sepp")},
                {&saved.messageRead, QStringLiteral("kadri.sepp@")}, {&saved.planRead, QStringLiteral("Hamba säilitamine")},
                {&saved.certificateRead, QStringLiteral("Tööandja")}, {&saved.pictureRead, QStringLiteral("Naeratus")},
                {&saved.pictureFile, QStringLiteral("kept bytes")}, {&saved.noticeRead, QStringLiteral("Palun helista")},
                {&saved.templateRead, QStringLiteral("Aeg on kontrolliks")}, {&saved.massMessageRead, QStringLiteral("Kliinik kolib")},
                {&saved.reminderRead, QStringLiteral("Tellida jäljendimass")},
                {&saved.adverseEventRead, QStringLiteral("Patsient minestas toolis")},
                {&saved.resourceRead, QStringLiteral("Pärnu kabinet")}, {&saved.practitionersRead, QStringLiteral("PR-")},
                {&saved.materialRead, QStringLiteral("KL-XL")}, {&saved.templateDocumentRead, QStringLiteral("Aeg on kontrolliks")},
                {&saved.etervisLogRead, QStringLiteral("7100")}, {&saved.etervisDocumentsRead, QStringLiteral("2|502|9003|2|1")},
                {&saved.medicalResourcesRead, QStringLiteral("Pärnu ortodontia")}, {&saved.referralsRead, QStringLiteral("completed")},
                {&saved.referralAnswersRead, QStringLiteral("answerId")}};
            // Needed for the comparison after the restart to mean something: a read that failed
            // both times would give the same bytes twice and pass.
            for (const auto &read : found)
                QVERIFY2(QString::fromUtf8(*read.first).contains(read.second), qPrintable(read.second));

            server.kill(); // SIGKILL: nothing more is written
            QVERIFY(server.waitForFinished(10000));
            // Confirms that the process was ended by the kill and had not already finished in the
            // ordinary way.
            QCOMPARE(server.exitStatus(), QProcess::CrashExit);
        }

        // What no client reads back, as the stand-in finds it in the folder it was killed on.
        {
            // Opens the database file directly, without the server program. The block closes it
            // again before the next process starts on the same folder.
            Store kept(data.filePath(QStringLiteral("devserver.sqlite")));
            DevServer keeper(&kept);
            const QList<Data::SMS> mails = SupplierRelay::of(keeper)->mails();
            // One only: the message to the patient went by the same request type but does not
            // belong among the supplier's mails.
            QCOMPARE(mails.size(), 1);
            QCOMPARE(mails.first().subject(), QStringLiteral("Tellimuse kinnitus"));
            QCOMPARE(mails.first().text(), QStringLiteral("Tellimus 42 on kinnitatud"));
            const QList<Data::Response> pushes = MoneyFiles::of(keeper)->importPushes();
            // One product list was pushed, so one push is kept, with its parameter and its records
            // both readable.
            QCOMPARE(pushes.size(), 1);
            QCOMPARE(pushes.first().parameter(QStringLiteral("type")).toString(), QStringLiteral("productUnit"));
            QCOMPARE(pushes.first().data().value<Data::PriceList>().value(0).subCode(), QByteArray("tk"));
            const QList<QPair<QString, QStringList>> runs = MoneyFiles::of(keeper)->scriptRuns();
            QCOMPARE(runs.size(), 1);
            QCOMPARE(runs.first().first, QStringLiteral("exportBills.php"));
            // The inner brackets are needed: the commas in the braced list would otherwise split
            // the macro's arguments.
            QCOMPARE(runs.first().second, (QStringList{QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31")}));
        }

        // A new process on the folder of the killed one; whatever it knows of the records it has
        // from there.
        StandInProcess again;
        const quint16 port = startProgram(again, data);
        QVERIFY(port != 0);
        Workstation desk;
        // The same user as before, since the notices and the favourite phrases belong to the
        // signed-in user.
        QVERIFY(desk.signIn(port, QStringLiteral("jaan")));
        // Starts as a copy because readBack needs the ids in it; the reads then replace the copied
        // bytes.
        Saved after = saved;
        readBack(desk, after);
        QCOMPARE(after.billRead, saved.billRead);
        QCOMPARE(after.paymentRead, saved.paymentRead);
        QCOMPARE(after.giftCardRead, saved.giftCardRead);
        QCOMPARE(after.contractRead, saved.contractRead);
        // The delivery result and time were reset in both reads, so only what was queued is
        // compared.
        QCOMPARE(after.messageRead, saved.messageRead);
        QCOMPARE(after.planRead, saved.planRead);
        QCOMPARE(after.certificateRead, saved.certificateRead);
        QCOMPARE(after.pictureRead, saved.pictureRead);
        QCOMPARE(after.pictureFile, saved.pictureFile);
        QCOMPARE(after.noticeRead, saved.noticeRead);
        QCOMPARE(after.templateRead, saved.templateRead);
        QCOMPARE(after.massMessageRead, saved.massMessageRead);
        QCOMPARE(after.reminderRead, saved.reminderRead);
        QCOMPARE(after.adverseEventRead, saved.adverseEventRead);
        QCOMPARE(after.resourceRead, saved.resourceRead);
        QCOMPARE(after.practitionersRead, saved.practitionersRead);
        QCOMPARE(after.materialRead, saved.materialRead);
        QCOMPARE(after.templateDocumentRead, saved.templateDocumentRead);
        QCOMPARE(after.etervisDocumentsRead, saved.etervisDocumentsRead);
        QCOMPARE(after.etervisLogRead, saved.etervisLogRead);
        QCOMPARE(after.medicalResourcesRead, saved.medicalResourcesRead);
        // Includes the answered referral's state, which has to be "completed" still.
        QCOMPARE(after.referralsRead, saved.referralsRead);
        QCOMPARE(after.referralAnswersRead, saved.referralAnswersRead);
        // The deleted demo template stays deleted; a new phrase gets an id none had before.
        QCOMPARE(after.templateDocuments, saved.templateDocuments);
        // Higher and not merely different: the numbering must go on and not start again from what
        // happens to be free.
        QVERIFY(addPhrase(desk, QStringLiteral("Hammas on tundlik")) > saved.phrase);
        // The cancelled demo resource stays cancelled: the demo resources went into the store once.
        Data::Request clinic2(Data::XteeType, QString());
        clinic2.setParameter(QStringLiteral("action"), 26);
        clinic2.setParameter(QStringLiteral("clinicId"), 2u);
        // Two demo resources less the cancelled one. Had the demo data been put in again, there
        // would be two.
        QCOMPARE(desk.ask(clinic2).data().value<Data::EtervisResourceList>().size(), 1);

        // The next bill of the same run gets the next number, not one already given.
        const Data::Response next = desk.ask(Data::Request(Data::BillType, 8, QVariant::fromValue(patientBill())));
        QCOMPARE(next.status(), int(Data::StatusSuccess));
        const Data::Bill nextBill = next.data().value<Data::Bill>();
        QVERIFY(nextBill.billId() > saved.bill.billId());
        // The goods bill came between the two patient bills: if the first had number 100, the
        // goods bill took 101 and this one gets 102.
        QCOMPARE(nextBill.billNo().toLongLong(), saved.bill.billNo().toLongLong() + 2);
        // A payment after the restart takes an id after those of the cards stored together.
        Data::BillPayment later;
        later.setPatientId(4);
        later.setPaymentType(1);
        later.setDate(QDate::currentDate());
        later.setAmount(5.00);
        const Data::Response paidLater = desk.ask(Data::Request(Data::BillPaymentListType, 8, QVariant::fromValue(Data::BillPaymentList{later})));
        QCOMPARE(paidLater.status(), int(Data::StatusSuccess));
        // Compared with the last of the three cards, not the first: a numbering that counted their
        // list as one payment would give an id already in use.
        QVERIFY(paidLater.data().value<Data::BillPaymentList>().value(0).paymentId() > saved.giftCardsAtOnce.last());
        // The sport benefit spent before the kill stays spent, its purchase confirmed once; the
        // one only calculated is confirmed now, and nothing of the balance is left.
        QCOMPARE(desk.ask(Data::StebbyPurchaseConfirmation, {{QStringLiteral("purchaseReferenceId"), saved.benefitPurchase}}).status(),
                 int(Data::StatusFailed));
        // Confirming by the old reference works only if the calculation itself, and not just the
        // finished purchases, was kept.
        QCOMPARE(desk.ask(Data::StebbyPurchaseConfirmation, {{QStringLiteral("purchaseReferenceId"), saved.benefitPending}}).status(),
                 int(Data::StatusSuccess));
        const QPair<int, double> benefit = sportBenefit(desk);
        // References go on rising over the restart as well, so an old one cannot come to mean a
        // new calculation.
        QVERIFY(benefit.first > saved.benefitPending);
        // 30.00 less 20.00 less 10.00: both purchases have been taken off the balance.
        QCOMPARE(benefit.second, 0.00);
        // The goods sold before the kill stay off the stock: one "A10" is left of three.
        const Data::Response shortOfGoods = desk.ask(Data::Request(Data::BillType, 8, QVariant::fromValue(goodsBill())));
        // The bill wants two and one is left, so it is refused as a whole.
        QCOMPARE(shortOfGoods.status(), int(Data::StatusFailed));
        // The map gives the number still in stock under the goods' description: 3 - 2 = 1.
        QCOMPARE(shortOfGoods.parameter(QStringLiteral("problematicItems")).toMap(),
                 (QVariantMap{{QStringLiteral("Hambaniit"), 1}}));
        // An ordinary stop, waited for so that the process is gone before its folder is removed.
        again.terminate();
        QVERIFY(again.waitForFinished(10000));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestDevServerKeeps)
#include "tst_devserverkeeps.moc"
