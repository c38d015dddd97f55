/*
 * Plays the Fund's side of the bill exchange: it takes a query's service name, finds the bill the
 * query is about, looks up the outcome set for that bill and builds the matching XML reply or
 * failure. Two request types lead here, one answered directly and one only after a signature over
 * a digest handed out in a first pass. Both share one Exchange, whose mutex guards the pending
 * digests and the reads of the FundExchange settings. Services it does not know go on to the
 * handlers that were registered before it.
 */
#include "devserver/fundexchange.h"

#include "data/core/stringmap.h"
#include "data/records/bill.h"
#include "data/stream/requesttype.h"
#include "data/records/billfigures.h"
#include "devserver/bills.h"
#include "devserver/server.h"
#include "devserver/xtee.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QRandomGenerator>

#include <memory>

namespace {

// Decides what is answered here and what goes on to the earlier handlers. The last branch of
// Exchange::answer() tests no name and takes whatever is left, which is HKbill; a service added to
// this list without a branch of its own would get HKbill's reply.
const QStringList Services{QStringLiteral("rta_bill"), QStringLiteral("rta_tyista"), QStringLiteral("rta_detail"),
                           QStringLiteral("HKorder"), QStringLiteral("HKbill"), QStringLiteral("rta_leping"),
                           QStringLiteral("rta_leping_lisa"), QStringLiteral("rta_koondarve")};

// The benefit summary bills of a period: two bills of K-2, one cancelled; K-1 with one
// bill; K-3 whose only bill is cancelled.
const char benefitOrderReply[] =
    "<arved>"
    "<arve><koondarve_number>K-2</koondarve_number><arve_number>A1</arve_number><arve_kuupaev>2024-01-03</arve_kuupaev>"
    "<hyv_summa>30</hyv_summa><arve_tyhistatud>false</arve_tyhistatud></arve>"
    "<arve><koondarve_number>K-1</koondarve_number><arve_number>A2</arve_number><arve_kuupaev>2024-01-04</arve_kuupaev>"
    "<hyv_summa>12.5</hyv_summa></arve>"
    "<arve><koondarve_number>K-2</koondarve_number><arve_number>A3</arve_number><arve_kuupaev>2024-01-05</arve_kuupaev>"
    "<hyv_summa>20</hyv_summa><arve_tyhistatud>true</arve_tyhistatud></arve>"
    "<arve><koondarve_number>K-3</koondarve_number><arve_number>A4</arve_number><arve_kuupaev>2024-01-06</arve_kuupaev>"
    "<hyv_summa>8</hyv_summa><arve_tyhistatud>true</arve_tyhistatud></arve>"
    "</arved>";

// A prosthetics draft: three base documents, one without its sum.
const char prostheticsOrderReply[] =
    "<mustandi_id>M-501</mustandi_id><mustandi_summa>350.75</mustandi_summa><alusdokumendid>"
    "<item><alusdokumendi_number>P-2</alusdokumendi_number><alusdokumendi_summa>150.75</alusdokumendi_summa></item>"
    "<item><alusdokumendi_number>P-1</alusdokumendi_number><alusdokumendi_summa>200</alusdokumendi_summa></item>"
    "<item><alusdokumendi_number>P-3</alusdokumendi_number></item>"
    "</alusdokumendid>";

// The clinic's contract with the Fund: one contract with two money additions (the later one
// of the second half-year) and one without any, which the window leaves out.
const char contractsReply[] =
    "<lepingud>"
    "<leping><lepinguNr>L-2024-1</lepinguNr><kehtibAlatesKp>2024-01-01</kehtibAlatesKp>"
    "<kehtibKuniKp>2024-12-31</kehtibKuniKp>"
    "<rahalisedLisad><lepinguLiik>HAMBA</lepinguLiik><aasta>2024</aasta><poolaasta>1</poolaasta>"
    "<nimi>Hambaravi</nimi></rahalisedLisad>"
    "<rahalisedLisad><lepinguLiik>PROT</lepinguLiik><aasta>2024</aasta><poolaasta>2</poolaasta>"
    "<nimi>Proteesimine</nimi></rahalisedLisad>"
    "</leping>"
    "<leping><lepinguNr>L-2024-2</lepinguNr><kehtibAlatesKp>2024-01-01</kehtibAlatesKp>"
    "<kehtibKuniKp>2024-06-30</kehtibKuniKp></leping>"
    "</lepingud>";

// The details of a money addition: its total line, a row and a row under that row.
const char additionReply[] =
    "<rahalineLisaDetail>"
    "<rida><reaId>1</reaId><rjArv>12.000</rjArv><summa>3400.5</summa>"
    "<tegelikAasta><rjArv>1.0005</rjArv><summa>120.25</summa></tegelikAasta></rida>"
    "<rida><reaId>10</reaId><teenusKoht><nimi>Tallinna kabinet</nimi></teenusKoht>"
    "<eriala><kood>E310</kood><nimi>Hambaarst</nimi></eriala><rjArv>8.000</rjArv><summa>2000</summa>"
    "<tegelikAasta><rjArv>1.000</rjArv><summa>100</summa></tegelikAasta></rida>"
    "<rida><reaId>11</reaId><ylemineId>10</ylemineId><teenusKoht><nimi>Tartu kabinet</nimi></teenusKoht>"
    "<eriala><kood>E320</kood><nimi>Ortodont</nimi></eriala><rjArv>4.000</rjArv><summa>1400.5</summa>"
    "<tegelikAasta><rjArv>0</rjArv><summa>20.25</summa></tegelikAasta></rida>"
    "</rahalineLisaDetail>";

// Four bills: three of one summary invoice and one of another, the second summary's bill
// second in the answer.
const char summaryReply[] =
    "<raviarved>"
    "<arve><arveHkId>HK1</arveHkId><arveNumber>H101</arveNumber><lepingupartner>Demo Kliinik</lepingupartner>"
    "<loodudKp>2024-01-05</loodudKp><arveSumma>12.5</arveSumma><arveldus><ka><kaNumber>KA-7</kaNumber>"
    "<kaTyyp>1</kaTyyp><kaKp>2024-02-01</kaKp><kaKuluperiood>2024-01</kaKuluperiood></ka></arveldus></arve>"
    "<arve><arveHkId>HK2</arveHkId><arveNumber>H102</arveNumber><lepingupartner>Demo Kliinik</lepingupartner>"
    "<loodudKp>2024-01-06</loodudKp><arveSumma>100</arveSumma><arveldus><ka><kaNumber>KA-9</kaNumber>"
    "<kaTyyp>ZZ</kaTyyp><kaKp>2024-02-03</kaKp><kaKuluperiood>2024-01</kaKuluperiood></ka></arveldus></arve>"
    "<arve><arveHkId>HK3</arveHkId><arveNumber>H103</arveNumber><lepingupartner>Demo Kliinik</lepingupartner>"
    "<loodudKp>2024-01-07</loodudKp><arveSumma>7.5</arveSumma><arveldus><ka><kaNumber>KA-7</kaNumber>"
    "<kaTyyp>2</kaTyyp><kaKp>2024-02-01</kaKp><kaKuluperiood>2024-01</kaKuluperiood></ka></arveldus></arve>"
    "<arve><arveHkId>HK4</arveHkId><arveNumber>H104</arveNumber><lepingupartner>Demo Kliinik</lepingupartner>"
    "<loodudKp>2024-01-08</loodudKp><arveSumma>x</arveSumma><arveldus><ka><kaNumber>KA-7</kaNumber>"
    "<kaTyyp>1</kaTyyp><kaKp>2024-02-01</kaKp><kaKuluperiood>2024-01</kaKuluperiood></ka></arveldus></arve>"
    "</raviarved>";

// Fixed notation with two decimals and a point, whatever the locale: 12.5 becomes "12.50".
QString amountText(double amount)
{
    return QString::number(amount, 'f', 2);
}

// The body goes in unescaped, so it must already be well-formed XML. It is the only argument,
// which means that a percent sign inside it is not taken for a placeholder.
QByteArray rtaEnvelope(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><vastus><response>%1</response>"
                          "</vastus></Body></Envelope>")
        .arg(body)
        .toUtf8();
}

// Carries the text as the answer's data and nothing else. Refusals from within answer() go through
// its failure lambda, which adds the service name and "ssid".
Data::Response failed(const Data::Request &request, const QString &text)
{
    Data::Response response = answerTo(request, Data::StatusFailed);
    response.setData(text);
    return response;
}

// Neither pointer is owned. The mutex is not recursive and outcomeOf() takes it, so the code here
// holds it only in short blocks and calls no other method meanwhile.
struct Exchange
{
    DevServer *server;
    FundExchange *fund;
    QMutex mutex;
    QHash<int, QByteArray> challenges; // by session: the digest its last first pass must sign

    // The bill a query is about, as the server stores it (the query's own when unknown).
    Data::Bill billOf(const QString &list, const Data::Request &request)
    {
        Data::Bill asked;
        const QVariant data = request.parameter(QStringLiteral("data"));
        if (list == QLatin1String("HKbill")) {
            asked = request.parameter(QStringLiteral("bill")).value<Data::Bill>();
        } else if (list == QLatin1String("HKorder")) {
            // This query carries no bill, only a serial number, so the book is searched for a bill
            // with that number whose payor is the Fund. A number that is not found leaves a
            // default bill.
            const QString number = data.value<Data::StringMap>().value(QStringLiteral("billno"));
            for (const Data::Bill &bill : BillBook::of(*server)->bills()) {
                if (bill.payor() == Data::Bill::HealthInsuranceFundPayor && QString::fromUtf8(Data::billSerialNumber(bill)) == number)
                    return bill;
            }
            return asked;
        } else if (data.canConvert<Data::BillList>() && !data.value<Data::BillList>().isEmpty()) {
            // A batch is represented by its first bill here; the rta_bill branch goes through the
            // rest itself.
            asked = data.value<Data::BillList>().first();
        } else {
            asked = data.value<Data::Bill>();
        }
        // The stored bill wins over the one sent, so sums and numbers in the reply are the
        // server's. Id 0 from the book means it does not know the bill.
        const Data::Bill stored = BillBook::of(*server)->bill(asked.billId());
        return stored.billId() != 0 ? stored : asked;
    }

    // A bill without an entry counts as accepted, so only those that should fare otherwise need
    // one.
    FundExchange::Outcome outcomeOf(const Data::Bill &bill)
    {
        QMutexLocker lock(&mutex);
        return fund->outcomes.value(bill.billId(), FundExchange::Accepted);
    }

    // The bill and its outcome are worked out first for every service, though the fixed replies
    // below do not use them. The order of the branches matters: an HKorder with an "orderType"
    // must be caught before the one that asks about a single bill.
    Data::Response answer(const QString &list, const Data::Request &request)
    {
        const Data::Bill bill = billOf(list, request);
        const FundExchange::Outcome outcome = outcomeOf(bill);
        const QString number = QString::fromUtf8(Data::billSerialNumber(bill));
        const QString fundId = QStringLiteral("HK%1").arg(bill.billId());
        // A differing sum is 10 lower but not below zero: 50 is answered as 40, and 6 as 0.
        const double paid = outcome == FundExchange::SumDiffers ? qMax(0.0, bill.billSum() - 10.0) : bill.billSum();
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("list"), list);
        response.setParameter(QStringLiteral("ssid"), request.parameter(QStringLiteral("ssid")));
        // The presence of "orderType" tells a query for a whole order from one about a bill. "ZH"
        // gets the benefit bills; any other value gets the prosthetics draft.
        if (list == QLatin1String("HKorder") && request.parameter(QStringLiteral("orderType")).isValid()) {
            const bool benefit = request.parameter(QStringLiteral("orderType")).toString() == QLatin1String("ZH");
            response.setParameter(QStringLiteral("content"),
                                  xteeEnvelope(QString::fromUtf8(benefit ? benefitOrderReply : prostheticsOrderReply)));
            QMutexLocker lock(&mutex);
            // The note goes along as the answer's data, next to the content, so the client gets
            // both.
            if (!fund->orderNote.isEmpty())
                response.setData(fund->orderNote);
            return response;
        }
        if (list == QLatin1String("rta_leping") || list == QLatin1String("rta_leping_lisa") || list == QLatin1String("rta_koondarve")) {
            // The query's data comes back with the answer, as the relay echoes it.
            response.setParameter(QStringLiteral("data"), request.parameter(QStringLiteral("data")));
            // These replies are the same whatever the query asked for; the query's own data is
            // only echoed.
            const char *reply = list == QLatin1String("rta_leping") ? contractsReply
                                : list == QLatin1String("rta_leping_lisa") ? additionReply
                                                                            : summaryReply;
            response.setParameter(QStringLiteral("content"), rtaEnvelope(QString::fromUtf8(reply)));
            return response;
        }
        // Builds a fresh response with the failed status, so whatever was set on the successful
        // one is dropped. The service name and "ssid" are set again for that reason.
        const auto failure = [&](const QString &text) {
            Data::Response refused = failed(request, text);
            refused.setParameter(QStringLiteral("list"), list);
            refused.setParameter(QStringLiteral("ssid"), request.parameter(QStringLiteral("ssid")));
            return refused;
        };
        QString body;
        if (list == QLatin1String("rta_bill")) {
            const QVariant data = request.parameter(QStringLiteral("data"));
            Data::BillList batch = data.canConvert<Data::BillList>() ? data.value<Data::BillList>() : Data::BillList();
            // Covers a bill sent on its own as well as an empty list: both fall back to the bill
            // found above.
            if (batch.isEmpty())
                batch << bill;
            QString items;
            for (const Data::Bill &asked : qAsConst(batch)) {
                // Looked up again for each bill, because billOf() has resolved only the first of a
                // batch.
                const Data::Bill stored = BillBook::of(*server)->bill(asked.billId());
                const Data::Bill one = stored.billId() != 0 ? stored : asked;
                const FundExchange::Outcome its = outcomeOf(one);
                // This outcome and the two after it refuse the whole batch, not one bill. If the
                // second of three bills is refused, the item already built for the first is
                // discarded and the third is not looked at.
                if (its == FundExchange::AlreadyThere)
                    return failure(QStringLiteral("E: 084 Sama numbriga arve on juba esitatud"));
                if (its == FundExchange::Refused)
                    return failure(QStringLiteral("E: 120 Arve andmed on vigased"));
                if (its == FundExchange::Missing)
                    return failure(QStringLiteral("Teenuse vastus Puudub"));
                const QString itsNumber = QString::fromUtf8(Data::billSerialNumber(one));
                // The bill is passed over without an item while the rest of the batch is still
                // answered. With a single such bill the list comes back empty.
                if (its == FundExchange::NoBill)
                    continue;
                // A fault that belongs to one bill: its item has an empty Fund id and a list of
                // errors, and the other bills keep their items. The second message holds escaped
                // markup, so once the XML is parsed its text contains a literal <b> that the
                // reader has to treat as text.
                if (its == FundExchange::Faulty) {
                    items += QStringLiteral("<item><arveNumber>%1</arveNumber><arveHkId/><vead>"
                                            "<item><tyyp>E</tyyp><kood>120</kood><teade>Isikukood on vigane</teade></item>"
                                            "<item><tyyp>E</tyyp><kood>121</kood><teade>Teenuse kood &lt;b&gt;puudub&lt;/b&gt;</teade></item>"
                                            "</vead></item>")
                                 .arg(itsNumber.toHtmlEscaped());
                    continue;
                }
                // The same rule as for "paid" above, applied to this bill's own outcome and sum.
                const double itsPaid = its == FundExchange::SumDiffers ? qMax(0.0, one.billSum() - 10.0) : one.billSum();
                QString kind;
                {
                    QMutexLocker lock(&mutex);
                    kind = fund->coefficientKind;
                }
                // A coefficient comes only with a differing sum. The sum is not calculated from
                // it: a bill of 100 is answered as 90.00 beside a coefficient of 0.85.
                const QString coefficients = its == FundExchange::SumDiffers
                                                 ? QStringLiteral("<lepinguKoefitsiendid><item><koefitsiendiLiik>%1</koefitsiendiLiik>"
                                                                  "<koefitsiendiVaartus>0.85</koefitsiendiVaartus></item></lepinguKoefitsiendid>")
                                                       .arg(kind.toHtmlEscaped())
                                                 : QString();
                items += QStringLiteral("<item><arveNumber>%1</arveNumber><arveHkId>HK%2</arveHkId><raviarveVastus>"
                                        "<arveSummad><arveSumma>%3</arveSumma></arveSummad>%4</raviarveVastus></item>")
                             .arg(itsNumber.toHtmlEscaped())
                             .arg(one.billId())
                             .arg(amountText(itsPaid), coefficients);
            }
            body = QStringLiteral("<raviarved>%1</raviarved>").arg(items);
        } else if (list == QLatin1String("rta_tyista")) {
            if (outcome == FundExchange::Unknown)
                return failure(QStringLiteral("E: 092 Arvet ei leitud"));
            if (outcome == FundExchange::Refused)
                return failure(QStringLiteral("E: 091 Arve on juba tühistatud"));
            // The cancelled bill is named by its Fund id alone, so bill 15 comes back as HK15.
            // NoBill leaves the list empty but is still a successful answer, unlike the two
            // failures above.
            const QString item = outcome == FundExchange::NoBill ? QString()
                                                                  : QStringLiteral("<item><arveHkId>%1</arveHkId></item>").arg(fundId);
            body = QStringLiteral("<raviarveTyhistused>%1</raviarveTyhistused>").arg(item);
        } else if (list == QLatin1String("rta_detail")) {
            // Only an unknown bill fails here. Other outcomes get the details, and with SumDiffers
            // the sum is the lowered one, which agrees with what rta_bill answered.
            if (outcome == FundExchange::Unknown)
                return failure(QStringLiteral("E: 005 Arvet ei leitud"));
            body = QStringLiteral("<raviarve><arveNumber>%1</arveNumber><arveHkId>%2</arveHkId><arveSummad><arveSumma>%3"
                                  "</arveSumma></arveSummad><arveStaatus>ESITATUD</arveStaatus></raviarve>")
                       .arg(number, fundId, amountText(paid));
        } else if (list == QLatin1String("HKorder")) {
            if (outcome == FundExchange::Unknown)
                return failure(QStringLiteral("ZHYMSG.040 Arvet ei leitud"));
            // The mark has three states: "true" for a cancelled bill, "false" for the rest, and no
            // element at all for NoCancelMark, so a reader can meet a reply without it.
            QString cancelled;
            if (outcome != FundExchange::NoCancelMark)
                cancelled = QStringLiteral("<arve_tyhistatud>%1</arve_tyhistatud>")
                                .arg(outcome == FundExchange::Cancelled ? QStringLiteral("true") : QStringLiteral("false"));
            // The summary invoice number is made from the bill's id, so each bill has one of its
            // own: bill 15 is on K-15.
            const QString item = outcome == FundExchange::NoBill
                                     ? QString()
                                     : QStringLiteral("<item><arve_number>%1</arve_number><koondarve_number>K-%2</koondarve_number>"
                                                      "<hyv_summa>%3</hyv_summa>%4</item>")
                                           .arg(number)
                                           .arg(bill.billId())
                                           .arg(amountText(paid), cancelled);
            body = QStringLiteral("<arved>%1</arved>").arg(item);
        } else {
            if (outcome == FundExchange::AlreadyThere)
                return failure(QStringLiteral("ZHYE01.052 Sellise numbriga arve on juba olemas"));
            // Returns before any envelope is made, so the answer has its service name and "ssid"
            // but no "content" parameter.
            if (outcome == FundExchange::NoContent)
                return response;
            // A refusal by this service is an ordinary answer whose body says the bill was not
            // saved, lists the faults and leaves the sum empty. The same outcome in rta_bill gives
            // a failed response instead.
            const QString faults = outcome == FundExchange::Refused
                                       ? QStringLiteral("<arve_salvestatud>false</arve_salvestatud><vead>"
                                                        "<viga><kood>ZHY01</kood><teade>Isikul puudub hüvitise jääk</teade></viga>"
                                                        "<viga><kood>ZHY02</kood><teade>Teenuse kood on vale</teade></viga></vead>")
                                       : QStringLiteral("<arve_salvestatud>true</arve_salvestatud>");
            body = QStringLiteral("<arved><item><hyv_summa>%1</hyv_summa>%2</item></arved>")
                       .arg(outcome == FundExchange::Refused ? QString() : amountText(paid), faults);
        }
        // The RTA services answer in the X-tee document style: the reply below "response".
        if (list.startsWith(QLatin1String("rta_")))
            response.setParameter(QStringLiteral("content"), rtaEnvelope(body));
        else
            response.setParameter(QStringLiteral("content"), xteeEnvelope(body));
        return response;
    }

    // The ID-card route: a digest of the bill to sign first, the answer only for a signature
    // over it by the card whose certificate came along.
    Data::Response signedAnswer(int session, const QString &list, const Data::Request &request)
    {
        // Needed in both passes: the first refuses early without it, and the second checks the
        // signature against it.
        const QByteArray certificate = request.parameter(QStringLiteral("cert")).toByteArray();
        if (certificate.isEmpty())
            return failed(request, QStringLiteral("Allkirjastaja sertifikaat puudub"));
        // A missing or unreadable "action" converts to 0, so anything but 2 starts a new first
        // pass.
        if (request.parameter(QStringLiteral("action")).toInt() != 2) {
            const Data::Bill bill = billOf(list, request);
            QCryptographicHash hash(QCryptographicHash::Sha1);
            // The separators keep neighbouring fields apart; without them id 1 with number 23 and
            // id 12 with number 3 would feed the hash the same bytes.
            hash.addData(QByteArray::number(bill.billId()) + '|' + Data::billSerialNumber(bill) + '|'
                         + QByteArray::number(bill.billSum(), 'f', 2) + '|');
            // Random bytes make each digest different even for an unchanged bill, so a signature
            // made for an earlier digest does not match a later one.
            const quint64 nonce = QRandomGenerator::system()->generate64();
            hash.addData(reinterpret_cast<const char *>(&nonce), sizeof nonce);
            const QByteArray digest = hash.result();
            {
                QMutexLocker lock(&mutex);
                // One digest is kept for each session: a second first pass replaces the digest of
                // the one before it, which can then no longer be answered.
                challenges.insert(session, digest);
            }
            Data::Response response = answerTo(request);
            response.setData(digest.toBase64());
            return response;
        }
        QByteArray digest;
        {
            QMutexLocker lock(&mutex);
            // take() also removes the digest, so it is good for one attempt. After a signature
            // that does not verify, the client has to begin with the first pass again.
            digest = challenges.take(session);
        }
        const QByteArray signature = QByteArray::fromBase64(request.parameter(QStringLiteral("value")).toByteArray());
        // The empty digest is tested first: it means this session has no first pass waiting, and
        // there is nothing to verify against.
        if (digest.isEmpty() || !verifyDigestSignature(certificate, digest, signature))
            return failed(request, QStringLiteral("Allkiri ei ole kehtiv"));
        return answer(list, request);
    }
};

} // namespace

FundExchange::FundExchange(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("fundExchange"));
}

// Finds the object by the name its constructor sets and makes it on the first call. The server is
// its parent and deletes it, so callers must not.
FundExchange *FundExchange::of(DevServer &server)
{
    if (auto *existing = server.findChild<FundExchange *>(QStringLiteral("fundExchange"), Qt::FindDirectChildrenOnly))
        return existing;
    return new FundExchange(server);
}

// The handlers registered so far are taken over and kept as fallbacks, so those for other services
// must be installed before this runs.
void installFundExchange(DevServer &server)
{
    // Made now, not at a first read: a request that reads writes nothing.
    BillBook::of(server);
    // A treatment bill sent to the Fund, and its cancellation, are the Fund's records; the other
    // services only ask.
    const DevServer::Access fundSubmissions =
        DevServer::Access::writesWith(QStringLiteral("list"), {QStringLiteral("rta_bill"), QStringLiteral("rta_tyista")});
    // Both handlers hold this pointer, so they work on the same mutex and settings, and the
    // Exchange lives as long as either of them.
    auto exchange = std::make_shared<Exchange>();
    exchange->server = &server;
    exchange->fund = FundExchange::of(server);
    DevServer *self = &server;
    const DevServer::Handler direct = server.takeOver(Data::XteeType);
    const DevServer::Handler signedQueries = server.takeOver(Data::MISPType);
    // The access rules are joined with those already in force, because requests for other services
    // still pass through this handler to the earlier one and need its rules.
    server.setHandler(Data::XteeType, [self, exchange, direct](ServerSession *session, const Data::Request &request) {
        const QString list = request.parameter(QStringLiteral("list")).toString();
        if (!Services.contains(list)) {
            if (direct)
                direct(session, request);
            return;
        }
        self->answer(session, exchange->answer(list, request));
    }, fundSubmissions | server.accessOf(Data::XteeType));
    server.setHandler(Data::MISPType, [self, exchange, signedQueries](ServerSession *session, const Data::Request &request) {
        const QString list = request.parameter(QStringLiteral("list")).toString();
        if (!Services.contains(list)) {
            if (signedQueries)
                signedQueries(session, request);
            return;
        }
        // The session's id ties the two passes together: a digest handed out to one session cannot
        // be answered from another.
        self->answer(session, exchange->signedAnswer(int(session->id()), list, request));
    }, fundSubmissions | server.accessOf(Data::MISPType));
}
