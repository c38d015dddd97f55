#include "devserver/fundexchange.h"

#include "data/core/stringmap.h"
#include "data/records/bill.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "devserver/server.h"
#include "devserver/xtee.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QRandomGenerator>

#include <memory>

namespace {

const QStringList Services{QStringLiteral("rta_bill"), QStringLiteral("rta_tyista"), QStringLiteral("rta_detail"),
                           QStringLiteral("HKorder"), QStringLiteral("HKbill")};

QString amountText(double amount)
{
    return QString::number(amount, 'f', 2);
}

Data::Response failed(const Data::Request &request, const QString &text)
{
    Data::Response response = answerTo(request, Data::StatusFailed);
    response.setData(text);
    return response;
}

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
            const QString number = data.value<Data::StringMap>().value(QStringLiteral("billno"));
            for (const Data::Bill &bill : BillBook::of(*server)->bills()) {
                if (bill.payor() == Data::Bill::HealthInsuranceFundPayor && QString::fromUtf8(bill.serialNo() + bill.billNo()) == number)
                    return bill;
            }
            return asked;
        } else if (data.canConvert<Data::BillList>() && !data.value<Data::BillList>().isEmpty()) {
            asked = data.value<Data::BillList>().first();
        } else {
            asked = data.value<Data::Bill>();
        }
        const Data::Bill stored = BillBook::of(*server)->bill(asked.billId());
        return stored.billId() != 0 ? stored : asked;
    }

    FundExchange::Outcome outcomeOf(const Data::Bill &bill)
    {
        QMutexLocker lock(&mutex);
        return fund->outcomes.value(bill.billId(), FundExchange::Accepted);
    }

    Data::Response answer(const QString &list, const Data::Request &request)
    {
        const Data::Bill bill = billOf(list, request);
        const FundExchange::Outcome outcome = outcomeOf(bill);
        const QString number = QString::fromUtf8(bill.serialNo() + bill.billNo());
        const QString fundId = QStringLiteral("HK%1").arg(bill.billId());
        const double paid = outcome == FundExchange::SumDiffers ? qMax(0.0, bill.billSum() - 10.0) : bill.billSum();
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("list"), list);
        response.setParameter(QStringLiteral("ssid"), request.parameter(QStringLiteral("ssid")));
        const auto failure = [&](const QString &text) {
            Data::Response refused = failed(request, text);
            refused.setParameter(QStringLiteral("list"), list);
            refused.setParameter(QStringLiteral("ssid"), request.parameter(QStringLiteral("ssid")));
            return refused;
        };
        QString body;
        if (list == QLatin1String("rta_bill")) {
            if (outcome == FundExchange::AlreadyThere)
                return failure(QStringLiteral("E: 084 Sama numbriga arve on juba esitatud"));
            if (outcome == FundExchange::Refused)
                return failure(QStringLiteral("E: 120 Arve andmed on vigased"));
            QString item;
            if (outcome != FundExchange::NoBill) {
                const QString coefficients = outcome == FundExchange::SumDiffers
                                                 ? QStringLiteral("<lepinguKoefitsiendid><item><koefitsiendiLiik>ZLKF</koefitsiendiLiik>"
                                                                  "<koefitsiendiVaartus>0.85</koefitsiendiVaartus></item></lepinguKoefitsiendid>")
                                                 : QString();
                item = QStringLiteral("<item><arveNumber>%1</arveNumber><arveHkId>%2</arveHkId><raviarveVastus>"
                                      "<arveSummad><arveSumma>%3</arveSumma></arveSummad>%4</raviarveVastus></item>")
                           .arg(number, fundId, amountText(paid), coefficients);
            }
            body = QStringLiteral("<raviarved>%1</raviarved>").arg(item);
        } else if (list == QLatin1String("rta_tyista")) {
            if (outcome == FundExchange::Unknown)
                return failure(QStringLiteral("E: 092 Arvet ei leitud"));
            if (outcome == FundExchange::Refused)
                return failure(QStringLiteral("E: 091 Arve on juba tühistatud"));
            const QString item = outcome == FundExchange::NoBill ? QString()
                                                                  : QStringLiteral("<item><arveHkId>%1</arveHkId></item>").arg(fundId);
            body = QStringLiteral("<raviarveTyhistused>%1</raviarveTyhistused>").arg(item);
        } else if (list == QLatin1String("rta_detail")) {
            if (outcome == FundExchange::Unknown)
                return failure(QStringLiteral("E: 005 Arvet ei leitud"));
            body = QStringLiteral("<raviarve><arveNumber>%1</arveNumber><arveHkId>%2</arveHkId><arveSummad><arveSumma>%3"
                                  "</arveSumma></arveSummad><arveStaatus>ESITATUD</arveStaatus></raviarve>")
                       .arg(number, fundId, amountText(paid));
        } else if (list == QLatin1String("HKorder")) {
            if (outcome == FundExchange::Unknown)
                return failure(QStringLiteral("ZHYMSG.040 Arvet ei leitud"));
            QString cancelled;
            if (outcome != FundExchange::NoCancelMark)
                cancelled = QStringLiteral("<arve_tyhistatud>%1</arve_tyhistatud>")
                                .arg(outcome == FundExchange::Cancelled ? QStringLiteral("true") : QStringLiteral("false"));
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
            if (outcome == FundExchange::NoContent)
                return response;
            const QString faults = outcome == FundExchange::Refused
                                       ? QStringLiteral("<arve_salvestatud>false</arve_salvestatud><vead>"
                                                        "<viga><kood>ZHY01</kood><teade>Isikul puudub hüvitise jääk</teade></viga>"
                                                        "<viga><kood>ZHY02</kood><teade>Teenuse kood on vale</teade></viga></vead>")
                                       : QStringLiteral("<arve_salvestatud>true</arve_salvestatud>");
            body = QStringLiteral("<arved><item><hyv_summa>%1</hyv_summa>%2</item></arved>")
                       .arg(outcome == FundExchange::Refused ? QString() : amountText(paid), faults);
        }
        response.setParameter(QStringLiteral("content"), xteeEnvelope(body));
        return response;
    }

    // The ID-card route: a digest of the bill to sign first, the answer only for a signature
    // over it by the card whose certificate came along.
    Data::Response signedAnswer(int session, const QString &list, const Data::Request &request)
    {
        const QByteArray certificate = request.parameter(QStringLiteral("cert")).toByteArray();
        if (certificate.isEmpty())
            return failed(request, QStringLiteral("Allkirjastaja sertifikaat puudub"));
        if (request.parameter(QStringLiteral("action")).toInt() != 2) {
            const Data::Bill bill = billOf(list, request);
            QCryptographicHash hash(QCryptographicHash::Sha1);
            hash.addData(QByteArray::number(bill.billId()) + '|' + bill.serialNo() + bill.billNo() + '|'
                         + QByteArray::number(bill.billSum(), 'f', 2) + '|');
            const quint64 nonce = QRandomGenerator::system()->generate64();
            hash.addData(reinterpret_cast<const char *>(&nonce), sizeof nonce);
            const QByteArray digest = hash.result();
            {
                QMutexLocker lock(&mutex);
                challenges.insert(session, digest);
            }
            Data::Response response = answerTo(request);
            response.setData(digest.toBase64());
            return response;
        }
        QByteArray digest;
        {
            QMutexLocker lock(&mutex);
            digest = challenges.take(session);
        }
        const QByteArray signature = QByteArray::fromBase64(request.parameter(QStringLiteral("value")).toByteArray());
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

FundExchange *FundExchange::of(DevServer &server)
{
    if (auto *existing = server.findChild<FundExchange *>(QStringLiteral("fundExchange"), Qt::FindDirectChildrenOnly))
        return existing;
    return new FundExchange(server);
}

void installFundExchange(DevServer &server)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->server = &server;
    exchange->fund = FundExchange::of(server);
    DevServer *self = &server;
    const DevServer::Handler direct = server.handler(Data::XteeType);
    const DevServer::Handler signedQueries = server.handler(Data::MISPType);
    server.setHandler(Data::XteeType, [self, exchange, direct](ServerSession *session, const Data::Request &request) {
        const QString list = request.parameter(QStringLiteral("list")).toString();
        if (!Services.contains(list) || session->user().id() == 0) {
            if (direct)
                direct(session, request);
            return;
        }
        self->answer(session, exchange->answer(list, request));
    });
    server.setHandler(Data::MISPType, [self, exchange, signedQueries](ServerSession *session, const Data::Request &request) {
        const QString list = request.parameter(QStringLiteral("list")).toString();
        if (!Services.contains(list) || session->user().id() == 0) {
            if (signedQueries)
                signedQueries(session, request);
            return;
        }
        self->answer(session, exchange->signedAnswer(int(session->id()), list, request));
    });
}
