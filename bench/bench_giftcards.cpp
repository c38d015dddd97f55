// Selling 100 numbered gift cards in the gift-card window against the stand-in over TLS: from
// "Salvesta" to the cards stored (one counter call per card, then the list stored at once),
// beside 100 bare counter calls over the same link in the same run.

#include "bench/benchtiming.h"
#include "client/src/bills/billpricing.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/payors/giftcarddialog.h"
#include "data/records/setting.h"
#include "devserver/bills.h"
#include "devserver/images.h"
#include "devserver/payments.h"
#include "devserver/server.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QCheckBox>
#include <QLoggingCategory>
#include <QSpinBox>
#include <QSqlQuery>

#include <cstdio>

namespace {

const int Cards = 100;

class BenchPricing : public BillPricing
{
public:
    QString clinicPriceForCode(const QByteArray &, int, int, const QByteArray &, const QDate &) const override
    {
        return QStringLiteral("25");
    }
    QString fundCoefficient(const QDate &, const QByteArray &, const QByteArray &, const QString &, int) const override
    {
        return QStringLiteral("1");
    }
    double vatPercentForCode(const QByteArray &, int) const override { return 0; }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    CacheDatabase cache;
    LinkFixture link;
    link.addUser(9, QStringLiteral("kati"), QStringLiteral("zuvelo"), Data::User::ReceptionLevel);
    link.server->run([](DevServer &server, Store &) {
        installBills(server);
        installPayments(server);
        installImages(server);
    });
    if (!link.connect()) {
        std::fprintf(stderr, "no connection to the stand-in server\n");
        return 1;
    }
    link.socket->loginWithPassword(QStringLiteral("kati"), "zuvelo");
    if (!LinkFixture::waitFor([&] { return link.socket->isAuthorized(); })) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert("Modules/giftCardNum", true);
        link.host.serverValues.insert("Modules/giftCardCodes", QStringLiteral("KK25"));
    }
    Data::Clinic clinic;
    clinic.setId(2);
    link.host.setClinic(clinic);
    Model model;
    Data::Clinic named = clinic;
    named.setName(QStringLiteral("Kliinik"));
    ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{named}));
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS PriceList (code TEXT, name TEXT, cat INTEGER, subCat INTEGER, "
                              "type INTEGER, sideCount INTEGER, deleted INTEGER)"));
    query.exec(QStringLiteral("INSERT INTO PriceList VALUES ('KK25', 'Kinkekaart', 1, 1, 20, 0, 0)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS payTypes (code TEXT, desc1 TEXT)"));
    query.exec(QStringLiteral("INSERT INTO payTypes VALUES ('0', 'Sularaha')"));
    BenchPricing pricing;
    setBillPricing(&pricing);
    RecordingNotifier quiet;

    std::unique_ptr<GiftCardDialog> dialog;
    const auto prepare = [&] {
        Data::BillPayment payment;
        payment.setClinicId(2);
        payment.setDate(Socket::dateTime().date());
        dialog = std::make_unique<GiftCardDialog>(payment);
        dialog->form()->clinicName->setCurrentIndex(1);
        dialog->form()->boxGoods->findChild<QCheckBox *>(QStringLiteral("goods_KK25"))->click();
        dialog->form()->boxGoods->findChild<QSpinBox *>(QStringLiteral("input_KK25"))->setValue(Cards);
    };
    int sold = 0;
    const auto sell = [&] {
        const int before = dialog->savedCards().size();
        dialog->on_paymentSave_clicked(false);
        sold = dialog->savedCards().size() - before;
        if (sold != Cards) {
            std::fprintf(stderr, "sold %d cards of %d\n", sold, Cards);
            std::exit(1);
        }
    };
    const auto counters = [&] {
        for (int i = 0; i < Cards; ++i) {
            Data::Request counter(Data::CounterType, 0, QVariant(), QString());
            counter.setParameter(QStringLiteral("type"), QStringLiteral("KK"));
            counter.setParameter(QStringLiteral("var"), QStringLiteral("0"));
            if (link.socket->call(&app, counter, 10000).status() != Data::StatusSuccess) {
                std::fprintf(stderr, "the counter did not answer\n");
                std::exit(1);
            }
        }
    };
    prepare();
    sell(); // warm
    counters();
    const QPair<double, double> times = Bench::medianInTurns(7, prepare, sell, counters);
    std::printf("selling %d numbered gift cards: %.1f ms, %d bare counter calls %.1f ms, ratio %.2f (goal <= 1.3)\n", Cards,
                times.first, Cards, times.second, times.first / times.second);
    setBillPricing(nullptr);
    return 0;
}
