// Selling 100 numbered gift cards in the gift-card window against the stand-in over TLS: from
// "Salvesta" to the cards stored (one counter call per card, then the list stored at once),
// beside the same 100 counter calls and one store of the same cards made by bare code over the
// same link in the same run.

#include "bench/benchtiming.h"
#include "client/src/bills/billpricing.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/payors/giftcarddialog.h"
#include "data/records/setting.h"
#include "data/stream/serializer.h"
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

// The dialog's spin box, the bare loop and the size checks all take this number, so both sides
// always sell the same amount.
const int Cards = 100;

// Fixed answers stand in for the real price lookup: price 25, coefficient 1, no VAT. The bare sale
// writes the amount 25 itself, so a price changed here has to be changed there too, or sameCards()
// finds the two cards different.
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
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    // Info and debug messages are dropped, so that writing them adds no time to either side.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    CacheDatabase cache;
    LinkFixture link;
    // The name and password must match those given to loginWithPassword() below.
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
    // The login finishes asynchronously. The sale and the bare requests must not start before the
    // session is authorized, so this waits for it.
    if (!LinkFixture::waitFor([&] { return link.socket->isAuthorized(); })) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    {
        // The host's values are changed under its mutex, and the braces release the lock before
        // setClinic() is called on the same host.
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert("Modules/giftCardNum", true);
        // KK25 ties the set-up together: the same code stands in the PriceList row, in the object
        // names prepare() looks for and in the gcode of the bare card.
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

    // Declared outside the lambdas because prepare() replaces the dialog, sell() saves it and
    // sameCards() still reads its saved cards afterwards.
    std::unique_ptr<GiftCardDialog> dialog;
    // Every sale gets a new dialog, filled in here and not in sell(), so that building the window
    // stays apart from the sale itself.
    const auto prepare = [&] {
        Data::BillPayment payment;
        payment.setClinicId(2);
        payment.setDate(Socket::dateTime().date());
        dialog = std::make_unique<GiftCardDialog>(payment);
        dialog->form()->clinicName->setCurrentIndex(1);
        // The widgets are found by object names ending in the code, and findChild() returns null
        // for a name that does not exist. The settings and the price list above therefore have to
        // be in place first.
        dialog->form()->boxGoods->findChild<QCheckBox *>(QStringLiteral("goods_KK25"))->click();
        dialog->form()->boxGoods->findChild<QSpinBox *>(QStringLiteral("input_KK25"))->setValue(Cards);
    };
    int sold = 0;
    const auto sell = [&] {
        // The sale is counted as the growth of savedCards(), read as soon as the save handler
        // returns, so the handler must have finished storing by then. Growth from 0 to 100 gives
        // sold = 100; a smaller number ends the program, so a partial sale never enters the
        // figures.
        const int before = dialog->savedCards().size();
        dialog->on_paymentSave_clicked(false);
        sold = dialog->savedCards().size() - before;
        if (sold != Cards) {
            std::fprintf(stderr, "sold %d cards of %d\n", sold, Cards);
            std::exit(1);
        }
    };
    // The bare sale: the same counter calls, then the same cards stored by the same request.
    Data::BillPaymentList bareStored;
    // The fields common to all cards are set once and only the number changes in the loop. They
    // have to match what the dialog stores, as sameCards() compares the whole card.
    const auto bare = [&] {
        const QDate today = Socket::dateTime().date();
        Data::BillPayment card;
        card.setClinicId(2);
        card.setAmount(25);
        card.setAction(1);
        card.setPaymentType(0);
        card.setDate(today);
        // Valid for one year, kept as day.month.year text. For 29 February addYears() gives 28
        // February.
        card.setParameter(QStringLiteral("validDate"), today.addYears(1).toString(QStringLiteral("dd.MM.yyyy")));
        card.setParameter(QStringLiteral("name"), QString());
        card.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
        card.setParameter(QStringLiteral("KK"), QStringLiteral("1"));
        card.setParameter(QStringLiteral("gcode"), QStringLiteral("KK25"));
        card.setParameter(QStringLiteral("cBy"), QString::number(Socket::user().id()));
        Data::BillPaymentList cards;
        for (int i = 0; i < Cards; ++i) {
            Data::Request counter(Data::CounterType, 0, QVariant(), QString());
            counter.setParameter(QStringLiteral("type"), QStringLiteral("KK"));
            counter.setParameter(QStringLiteral("var"), QStringLiteral("0"));
            // Each counter call is answered before the next is sent, so the bare side pays for 100
            // full round trips one after another.
            const Data::Response answer = link.socket->call(&app, counter, 10000);
            if (answer.status() != Data::StatusSuccess) {
                std::fprintf(stderr, "the counter did not answer\n");
                std::exit(1);
            }
            // The number from the counter goes into "reason", the field by which sameCards() finds
            // a sold card again.
            card.setParameter(QStringLiteral("reason"), QString::number(answer.data().toUInt()));
            cards << card;
        }
        Data::Request store(Data::BillPaymentListType, Data::AddAction, QVariant(), QString());
        store.setParameter(QStringLiteral("data"), QVariant::fromValue(cards));
        const Data::Response answer = link.socket->wait(store, 10000);
        // The answer carries the cards as stored. Their count proves that the whole list was kept,
        // and the first one serves sameCards() as the sample.
        bareStored = answer.data().value<Data::BillPaymentList>();
        if (answer.status() != Data::StatusSuccess || bareStored.size() != Cards) {
            std::fprintf(stderr, "the bare store failed\n");
            std::exit(1);
        }
    };
    // Both store the same cards: a card of each, as the stand-in keeps it, alike but for its id and number.
    const auto sameCards = [&] {
        Data::Request read(Data::BillPaymentListType, QString());
        read.setParameter(QStringLiteral("id"), QVariant(0u));
        read.setParameter(QStringLiteral("KK"), 1);
        const Data::Response answer = link.socket->wait(read, 10000);
        // Saved cards are keyed by their number. sell() has already made sure there are 100 of
        // them, so a first key exists.
        const QString sold = dialog->savedCards().firstKey();
        // Stays a default payment when no stored card has that number; the test of paymentId()
        // below then makes the comparison fail.
        Data::BillPayment programs;
        for (const Data::BillPayment &payment : answer.data().value<Data::BillPaymentList>()) {
            if (payment.parameter(QStringLiteral("reason")) == sold)
                programs = payment;
        }
        // The card is taken by value, so blanking its id and number leaves the caller's card as it
        // was. What remains is compared as serialized bytes, which covers every field the stream
        // writes.
        const auto seen = [](Data::BillPayment card) {
            card.setPaymentId(0);
            card.setParameter(QStringLiteral("reason"), QString());
            return Data::Stream::QtSerializer().image(QVariant::fromValue(card));
        };
        return programs.paymentId() != 0 && seen(programs) == seen(bareStored.first());
    };
    prepare();
    sell(); // warm
    bare();
    // Sold again, warm: the signed-in user's record may reach the link's host only after the first sale.
    prepare();
    sell();
    if (!sameCards()) {
        std::fprintf(stderr, "the bare cards differ from the sold ones\n");
        return 1;
    }
    // Seven turns: the first figure belongs to sell, the second to bare.
    const QPair<double, double> times = Bench::medianInTurns(7, prepare, sell, bare);
    // For example, 260 ms against 200 ms prints a ratio of 1.30. The ratio is only printed; it
    // does not change the exit code.
    std::printf("selling %d numbered gift cards: %.1f ms, %d bare counter calls and one store of the cards %.1f ms, "
                "ratio %.2f (goal <= 1.3)\n",
                Cards, times.first, Cards, times.second, times.first / times.second);
    // The global pointer refers to a local of main(), so it is cleared while that object still
    // exists.
    setBillPricing(nullptr);
    return 0;
}
