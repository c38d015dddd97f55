// The gift-card window against the stand-in (and the stand-in terminal): the form by the firm's
// settings, the checks before a sale, the sale's bill and how its money falls into payments and
// prepayments, the cards numbered by the server's counter, what a store whose answer was lost or
// refused tells and keeps, and the cash page's entries.

#include "client/src/billadmin/billadmindialog.h"
#include "client/src/bills/billpricing.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/bills/billhooks.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/terminaldialog.h"
#include "client/src/payors/giftcarddialog.h"
#include "client/src/print/print.h"
#include "data/core/money.h"
#include "devserver/bills.h"
#include "devserver/giftcards.h"
#include "devserver/images.h"
#include "devserver/messages.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "tests/cache/cachetesthost.h"
#include "tests/payments/terminalthread.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/linkfixture.h"
#include "tests/support/pdfreader.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The one moment the tests run at. GiftSetup gives it to the server's clock and to the host's
// server time, so the window and the server agree on the day. Expected values follow from it: a
// validity one year on is 10.03.2027, the year in a card number is 2026, and "yesterday" is
// 09.03.2026.
const QDateTime giftNow(QDate(2026, 3, 10), QTime(10, 0));
// The patient that newSale() puts on a sale. Some tests also name it as the bill recipient in
// "Modules/giftCardBills"; others use patient 2 there, so that buyer and recipient differ.
constexpr quint32 BuyerId = 1;

// Prices of the cached list as the clinic reads them.
class GiftPricing : public BillPricing
{
public:
    // Price texts by code, filled by addCode(). A code that was not added reads as an empty
    // string, not as zero.
    QHash<QByteArray, QString> prices;
    QString clinicPriceForCode(const QByteArray &code, int, int, const QByteArray &, const QDate &) const override
    {
        return prices.value(code);
    }
    // A coefficient of 1 here and no VAT below keep a bill's sum equal to price times quantity, so
    // two KK50 and one KK25 come to exactly 125.00.
    QString fundCoefficient(const QDate &, const QByteArray &, const QByteArray &, const QString &, int) const override
    {
        return QStringLiteral("1");
    }
    double vatPercentForCode(const QByteArray &, int) const override { return 0; }
};

// The world of one test: cache, server, logged-in link, models and the replaced questions. Tests
// create it first and the dialog after it, so the dialog is destroyed while all of this still
// stands. Members are destroyed in reverse order, so the pricing and the model go before the link
// and the cache they were set up on.
struct GiftSetup
{
    CacheDatabase cache;
    LinkFixture link;
    // Held by pointer because it is built in the middle of the constructor, after the login and
    // after the clinic is set on the host.
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;
    GiftPricing pricing;
    // The print or e-mail question's answer: a button index, -1 "Katkesta".
    int choice = 2;
    // The texts of the print or e-mail questions in the order they were asked. The e-mail test
    // reads the first one to see which question the sale put.
    QStringList choices;
    // The yes/no questions asked, each answered "Ei".
    QStringList questions;
    // Ids of the cash orders the server already holds before a test sells anything. prepayments()
    // leaves them out, so a test sees what its own sale made.
    QSet<quint32> demoOrders;

    // The level is the signed-in user's rights. Most tests take the manager; the deletion tests
    // pass a receptionist, whose rights depend on the card's day.
    explicit GiftSetup(qint32 level = Data::User::ManagerLevel)
    {
        // Id 9 must match the DoctorList row inserted further down and the id waited for after the
        // login: the bill's doctor and the cards' "cBy" parameter are compared with it.
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        // The other issuer the sale may name is the practice's.
        link.addUser(21, QStringLiteral("rein"), QStringLiteral("zuvelo"));
        link.server->run([](DevServer &server, Store &store) {
            server.setClock([] { return giftNow; });
            seedDemoPatients(store);
            installPatients(server);
            installBills(server);
            installPayments(server);
            installImages(server);
        });
        // Taken after the installs above, which bring in the demo orders, and before any sale. Run
        // later, it would count a test's own prepayment as a demo order and prepayments() would
        // hide it.
        link.server->run([this](DevServer &server, Store &) {
            for (const Data::BillPayment &order : BillBook::of(server)->orders())
                demoOrders.insert(order.paymentId());
        });
        link.host.serverTime = giftNow;
        if (!link.connect())
            qWarning() << "no link";
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // Being authorized is not enough: the user's own record must have arrived too, since the
        // windows work with its id and level. Neither warning stops the construction, so a test
        // without a link fails at some later check; look for these lines first.
        if (!LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; }))
            qWarning() << "no login";
        Data::Clinic clinic;
        clinic.setId(2);
        // The e-mails go out from the clinic's address.
        clinic.setEmail("kliinik@example.ee");
        link.host.setClinic(clinic);
        model = std::make_unique<Model>();
        model->patientListModel()->setWaitTimeout(2000);
        // Two clinics, and just clinic 2 carries a licence number. Clinic 3 serves the refusal for
        // a clinic without one, and the absence of a clinic with id 1 means that no company
        // licence can stand in for it.
        Data::ClinicList clinics;
        for (int id : {2, 3}) {
            Data::Clinic one;
            one.setId(quint32(id));
            one.setName(QStringLiteral("Kliinik %1").arg(id));
            if (id == 2)
                one.setLicenceNo("L-2");
            clinics << one;
        }
        ClinicListModel::setClinics(QVariant::fromValue(clinics));
        // Called for its effect, its result is dropped. The INSERT into DoctorList below has no
        // CREATE TABLE before it, unlike PriceList, payTypes and CashDesk, so it relies on the
        // table being there by then.
        model->doctorListModel();
        QSqlQuery query;
        query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId, deleted) "
                                  "VALUES (9, 'Tiina', 'Test', 2, 0), (21, 'Rein', 'Raud', 2, 0)"));
        // addCode() inserts by position, so the column order here is part of its contract: code,
        // name, cat, subCat, type, sideCount, deleted.
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS PriceList (code TEXT, name TEXT, cat INTEGER, subCat INTEGER, "
                                  "type INTEGER, sideCount INTEGER, deleted INTEGER)"));
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS payTypes (code TEXT, desc1 TEXT)"));
        // The codes come back in the expected values: kindsOf() writes a cash payment of 50 as
        // "0:50.00", a transfer as "1:..." and a card payment as "2:...". The names are what the
        // tests look up in the pay kind combo.
        query.exec(QStringLiteral("INSERT INTO payTypes VALUES ('0', 'Sularaha'), ('1', 'Ülekanne'), ('2', 'Kaart')"));
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CashDesk (id INTEGER, name TEXT, clinic INTEGER)"));
        addCode("KK50", 50.00);
        addCode("KK25", 25.00);
        addCode("KK30", 30.00);
        // The pricing is handed over as a plain pointer to a member, so the destructor has to take
        // it back before the member is gone.
        setBillPricing(&pricing);
        // The starting settings are quantity mode with three codes. A test that needs others calls
        // setFirm() before it builds the dialog, which lays out its form by these values.
        setFirm("Modules/giftCardCodes", QStringLiteral("KK50,KK25,KK30"));
        setFirm("Modules/giftCardNum", true);
        // Stands in for the modal question, which would otherwise wait for a click. The answer is
        // read from the member at the time of the question, so a test may set it at any point
        // before the sale.
        BillPayDialog::setChoiceRun([this](QWidget *, const QString &, const QString &text, const QStringList &) {
            choices << text;
            return choice;
        });
        // Recording the question and answering "Ei" is the default. Tests that need "Jah" install
        // their own function after this constructor has run; the destructor removes whichever is
        // in place.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions << text;
            return QMessageBox::No;
        });
        TerminalDialog::setTimings(20, 1500, 2000);
    }

    // The pricing, the choice and the question are set through static functions and outlive a
    // test, while the functions installed here hold this object. They are cleared in the
    // destructor's body, which runs before the members are destroyed, so nothing is left pointing
    // into a dead setup.
    ~GiftSetup()
    {
        setBillPricing(nullptr);
        BillPayDialog::setChoiceRun({});
        Questions::setAsk({});
    }

    // Puts a code in both places the form draws on: the price list row that lets the code appear
    // and the price behind it. The price passes through cents, so 25.00 becomes 2500 and then its
    // text, with no rounding left over from the double.
    void addCode(const char *code, double price)
    {
        QSqlQuery query;
        query.prepare(QStringLiteral("INSERT INTO PriceList VALUES (?, ?, 1, 1, 20, 0, 0)"));
        query.addBindValue(QLatin1String(code));
        query.addBindValue(QStringLiteral("Kinkekaart %1").arg(QLatin1String(code)));
        query.exec();
        pricing.prices.insert(code, Money::shortText(Money::toCents(price)));
    }

    // Firm settings are shared with the link's host, hence its mutex. The same key set twice keeps
    // the later value, which is how tests override the constructor's settings.
    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }

    // A sale not yet stored: it has no payment id, which is what separates it from a recorded
    // card. Bill type 4 with direction "0" is a cash receipt, the same pair the prepayments are
    // checked for.
    Data::BillPayment newSale() const
    {
        Data::BillPayment payment;
        payment.setClinicId(2);
        payment.setDate(giftNow.date());
        payment.setBillType(4);
        payment.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
        payment.setPatientId(BuyerId);
        return payment;
    }

    // Reads the cards from the server's own book, not from the window, so a test proves what was
    // stored. A card is an order with "KK" set to "1". The order of the result is not defined;
    // tests that compare numbers sort them first.
    Data::BillPaymentList cards()
    {
        Data::BillPaymentList found;
        link.server->run([&](DevServer &server, Store &) {
            for (const Data::BillPayment &order : BillBook::of(server)->orders()) {
                if (order.parameter(QStringLiteral("KK")) == QLatin1String("1"))
                    found << order;
            }
        });
        return found;
    }

    // The cash orders the test made: the demo's are older.
    Data::BillPaymentList prepayments()
    {
        // What is neither a card nor a demo order is money taken beyond the bill. With 70.00 given
        // on a sale of 50.00, this holds one order of 20.00.
        Data::BillPaymentList found;
        link.server->run([&](DevServer &server, Store &) {
            for (const Data::BillPayment &order : BillBook::of(server)->orders()) {
                if (order.parameter(QStringLiteral("KK")).isEmpty() && !demoOrders.contains(order.paymentId()))
                    found << order;
            }
        });
        return found;
    }

    // Just the goods bills, the type a gift-card sale makes. Tests that expect exactly one rely on
    // the demo bills being of other types.
    Data::BillList bills()
    {
        Data::BillList found;
        link.server->run([&](DevServer &server, Store &) {
            for (const Data::Bill &bill : BillBook::of(server)->bills()) {
                if (bill.type() == Data::Bill::GoodsBill)
                    found << bill;
            }
        });
        return found;
    }

    // Counts from the start of the setup. A test that cares about one press takes the count before
    // it and compares the difference.
    int counterCalls() { return link.server->requests(Data::CounterType).size(); }

    // Picks a code as a user would. The widgets are found by name, "goods_KK50" for the tick and
    // "input_KK50" for the quantity. In number mode the input is a line edit, so no spin box is
    // found and the quantity is left out. A failed QVERIFY2 leaves this helper alone; the calling
    // test runs on.
    static void tick(GiftCardDialog &dialog, const QString &code, int quantity = 1)
    {
        auto *box = dialog.form()->boxGoods->findChild<QCheckBox *>(QStringLiteral("goods_") + code);
        QVERIFY2(box, qPrintable(code));
        // click() also emits clicked(), which setChecked() would not, so the form reacts as it
        // does to the mouse. The spin box is looked up after it.
        box->click();
        if (auto *spin = dialog.form()->boxGoods->findChild<QSpinBox *>(QStringLiteral("input_") + code))
            spin->setValue(quantity);
    }

    // Typed key by key because QLineEdit emits textEdited for typing and not for setText(). Part
    // two's share follows what is typed here. An empty text just clears the field.
    static void typeAmount(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

QStringList kindsOf(const Data::BillPaymentList &payments)
{
    QStringList out;
    for (const Data::BillPayment &p : payments)
        out << QStringLiteral("%1:%2").arg(p.paymentType()).arg(Money::amountText(p.amount()));
    return out;
}

// Ends with a line break because the window joins a second sentence to it: the offer to send again
// in a question, or the advice to look the cards over in a message. The tests search for it as a
// prefix. It must be defined before giftSendAgain, which is built from it when the program starts.
const QString giftUnknown = QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n");
// What a store of new records whose answer is lost asks: only its request tells its outcome.
const QString giftSendAgain = giftUnknown
    + QStringLiteral("Kas saadan muudatuse uuesti? Kui server selle juba salvestas, ei salvesta ta seda teist korda.");

// The cash orders (or the bills) a sale prints, each as a PDF file of its own: the numbers they
// show, and what each page says.
class PrintedOrders
{
public:
    // Sends the named form to a PDF file and answers the "save as" dialog with a new name each
    // time: kassa0.pdf, then kassa1.pdf, since the size is read before the name is added. It has
    // to exist before the sale prints, or the real dialog would open.
    explicit PrintedOrders(GiftSetup &setup, const QByteArray &form = "CASHORDER")
    {
        setup.setFirm("print/" + form, int(Print::PdfFile));
        ModalDialogs::Handlers handlers;
        handlers.saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) {
            m_files << m_folder.filePath(QStringLiteral("kassa%1.pdf").arg(m_files.size()));
            return m_files.last();
        };
        ModalDialogs::install(handlers);
    }
    // The installed handler holds this object, so it is removed along with it.
    ~PrintedOrders() { ModalDialogs::install({}); }

    // Looks at the first page of each file. A page without a cash order number gives an empty
    // string instead of being skipped, so an unexpected print still makes the list differ from the
    // expected one.
    QStringList numbers() const
    {
        QStringList found;
        for (const QString &file : m_files)
            found << QRegularExpression(QStringLiteral("KO-\\d+")).match(PdfReader::fromFile(file).text(0)).captured(0);
        return found;
    }

    // One entry for each page over the files in print order, so a size of 1 says that one file
    // with one page was printed.
    QStringList texts() const
    {
        QStringList found;
        for (const QString &file : m_files) {
            const PdfReader pdf = PdfReader::fromFile(file);
            for (int page = 0; page < pdf.pageCount(); ++page)
                found << pdf.text(page);
        }
        return found;
    }

private:
    Print m_print;
    // Removed with its files when the object goes, so the PDFs have to be read while it lives.
    QTemporaryDir m_folder;
    QStringList m_files;
};

// The program's log while it lives, each line handed on to the handler below.
class LoggedLines
{
public:
    // The handler is a plain function pointer with no object behind it, which is why the state is
    // static. One instance at a time: a second one would take record() itself as the handler
    // before it, and a line would then be handed round without end.
    LoggedLines() { s_previous = qInstallMessageHandler(&LoggedLines::record); }
    ~LoggedLines() { qInstallMessageHandler(s_previous); }

    // Returns a copy made under the lock, because messages can arrive from other threads while a
    // test walks through the lines.
    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Keeps the text and then passes the line on, so the test's normal output is unchanged. The
    // lock covers the append alone and is free again before the earlier handler runs, so writing
    // out one line does not hold up another thread's.
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines << text;
        }
        if (s_previous)
            s_previous(type, context, text);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

} // namespace

// The tests share nothing but the settings folder; a test builds its own GiftSetup, and so its own
// server and cache, for each data row. The dialogs are driven through their slots and form without
// being shown, except where a modal window is itself the subject. What was stored is then read
// from the server.
class GiftCardTest : public QObject
{
    Q_OBJECT

private slots:
    // Once before the tests: the records travel inside QVariant and over the link, which needs
    // their types registered.
    void initTestCase() { Data::registerTypes(); }

    // Runs before each test and data row. It points the INI settings at the temporary folder, so
    // values such as "Terminal/IP" and "Terminal/Log" are not written to the machine's own
    // settings. The folder is the same for the whole run, so a value one test writes stays for the
    // next unless it is removed.
    void init()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settings.path() + "/system");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path() + "/user");
    }

    // Amounts are in cents. Part one is used up first, part two pays what is left, and what either
    // gives beyond that is its own rest. Both parts therefore add up again: first plus firstRest
    // is what part one gave.
    void split_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("one");
        QTest::addColumn<int>("two");
        QTest::addColumn<QList<int>>("expected"); // first, second, first's rest, second's rest
        QTest::newRow("cash 50 on 50") << 5000 << 5000 << 0 << QList<int>{5000, 0, 0, 0};
        QTest::newRow("cash 70 on 50") << 5000 << 7000 << 0 << QList<int>{5000, 0, 2000, 0};
        QTest::newRow("30 and 20 on 50") << 5000 << 3000 << 2000 << QList<int>{3000, 2000, 0, 0};
        // Part one pays 3000, which leaves 2000 of 5000. Part two gave 4000, so 2000 of it pays
        // the sale and 2000 is its rest.
        QTest::newRow("30 and 40 on 50") << 5000 << 3000 << 4000 << QList<int>{3000, 2000, 0, 2000};
        // In doubles 0.10 + 0.20 is not equal to 0.30. In cents 10 + 20 is exactly 30, and no
        // stray rest appears.
        QTest::newRow("0.10 and 0.20 on 0.30") << 30 << 10 << 20 << QList<int>{10, 20, 0, 0};
        QTest::newRow("transfer") << 5000 << 0 << 0 << QList<int>{0, 0, 0, 0};
        // A short payment is no error for the split: 2000 stays open and is not reported in the
        // result. Finding the unpaid remainder is left to the caller.
        QTest::newRow("part one alone short") << 5000 << 3000 << 0 << QList<int>{3000, 0, 0, 0};
        // Part one alone covers 5000 and has 1000 over. Nothing is left for part two, so its 500
        // goes whole to its rest.
        QTest::newRow("part one covers, part two all rest") << 5000 << 6000 << 500 << QList<int>{5000, 0, 1000, 500};
    }

    void split()
    {
        QFETCH(int, total);
        QFETCH(int, one);
        QFETCH(int, two);
        QFETCH(QList<int>, expected);
        const GiftCards::Split got = GiftCards::split(total, one, two);
        // Compared as one list, so a failing row shows the four amounts together.
        QCOMPARE((QList<int>{int(got.first), int(got.second), int(got.firstRest), int(got.secondRest)}), expected);
    }

    // The year is put directly in front of the counter's number: 2026 and 15 give "202615". In
    // bills mode a text follows the number after a space, which is why the sale tests cut the
    // first word out of a card's "reason".
    void cardNumbers_data()
    {
        QTest::addColumn<bool>("withYear");
        QTest::addColumn<bool>("bills");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << false << false << "15";
        QTest::newRow("year, no padding") << true << false << "202615";
        QTest::newRow("bills mode") << false << true << "15 kinkekaardi ettemaks";
    }

    void cardNumbers()
    {
        QFETCH(bool, withYear);
        QFETCH(bool, bills);
        QFETCH(QString, expected);
        QCOMPARE(GiftCards::cardNumber(15, withYear, 2026, bills), expected);
        // Independent of the data row: a single digit gets no leading zero, so 7 gives "20267" and
        // not "202607".
        QCOMPARE(GiftCards::cardNumber(7, true, 2026, false), QStringLiteral("20267"));
    }

    // The goods rows: only codes of the price list under the clinic's prefixes, a header alone
    // for an empty list, the quantity's range, the part two's share and the validity.
    void form_data()
    {
        // XX1 is in the setting but not in the price list, so it gets no row. With the prefixes
        // "KK5,ZZ", KK50 starts with the first one, KK25 and KK30 with neither, and a prefix that
        // matches nothing does no harm. An empty prefix text filters nothing.
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("prefixes");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("all known") << "KK50,KK25,XX1" << QString() << QStringList{"KK50", "KK25"};
        QTest::newRow("prefix") << "KK50,KK25,KK30" << "KK5,ZZ" << QStringList{"KK50"};
        QTest::newRow("empty list") << QString() << QString() << QStringList{};
    }

    void form()
    {
        QFETCH(QString, codes);
        QFETCH(QString, prefixes);
        QFETCH(QStringList, rows);
        GiftSetup s;
        s.setFirm("Modules/giftCardCodes", codes);
        // Replaces the clinic the setup gave the host with one that carries the prefixes. It has
        // to be done before the dialog is built, since the rows are laid out there.
        Data::Clinic clinic;
        clinic.setId(2);
        clinic.setParameter(QStringLiteral("ServiceCode"), prefixes);
        s.link.host.setClinic(clinic);
        GiftCardDialog dialog(s.newSale());
        QStringList shown;
        // The six characters cut off are "goods_", so "goods_KK50" leaves the code. The list is
        // compared in order, which also checks that the rows follow the setting.
        for (QCheckBox *box : dialog.form()->boxGoods->findChildren<QCheckBox *>())
            shown << box->objectName().mid(6);
        QCOMPARE(shown, rows);
        auto *grid = qobject_cast<QGridLayout *>(dialog.form()->boxGoods->layout());
        QVERIFY(grid);
        // One row more than the codes is the header, so an empty list still has one row. The
        // fourth column's heading reads "Kogus" because the setup runs in quantity mode.
        QCOMPARE(grid->rowCount(), rows.size() + 1);
        QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(0, 3)->widget())->text(), QStringLiteral("Kogus"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Kinkekaart"));
        // A new card starts out valid for a year from the server's day: 10.03.2026 gives
        // 10.03.2027.
        QCOMPARE(dialog.form()->validDate->date(), giftNow.date().addYears(1));
        // isHidden() and not isVisible(): the dialog is never shown here, so isVisible() would be
        // false for each of its widgets and would prove nothing. The same holds for the other
        // hidden checks on an unshown window.
        QVERIFY(dialog.form()->cardNumber->isHidden());
        if (rows.isEmpty())
            return;
        // Two of the first code: 2 x 50.00 is 100.00, and 2 x 25.00 would be 50.00. In quantity
        // mode the selection holds the quantity under the code; for a recorded card it holds the
        // card's number there.
        GiftSetup::tick(dialog, rows.first(), 2);
        auto *spin = dialog.form()->boxGoods->findChild<QSpinBox *>(QStringLiteral("input_") + rows.first());
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 10000);
        QCOMPARE(dialog.form()->paymentAmount->text(), rows.first() == "KK50" ? QStringLiteral("100.00") : QStringLiteral("50.00"));
        QCOMPARE(dialog.selection().value(rows.first()).toInt(), 2);
        // Unticked, the code leaves the sale.
        dialog.form()->boxGoods->findChild<QCheckBox *>(QStringLiteral("goods_") + rows.first())->click();
        QVERIFY(dialog.selection().isEmpty());
        QCOMPARE(dialog.form()->paymentAmount->text(), QStringLiteral("0.00"));
    }

    // Naming a recipient in "Modules/giftCardBills" puts the window into bills mode, where the
    // amount can be paid in two parts and the old row of buttons is hidden.
    void partTwoShare()
    {
        GiftSetup s;
        s.setFirm("Modules/giftCardBills", BuyerId);
        GiftCardDialog dialog(s.newSale());
        GiftSetup::tick(dialog, QStringLiteral("KK50"), 2);
        QCOMPARE(dialog.form()->paymentAmount->text(), QStringLiteral("100.00"));
        // Part two follows part one as it is typed: 100.00 less 30 leaves 70.00. Once part one
        // covers the whole amount, the field is emptied instead of showing 0.00.
        GiftSetup::typeAmount(dialog.form()->patientAmount, QStringLiteral("30"));
        QCOMPARE(dialog.form()->patientAmount_2->text(), QStringLiteral("70.00"));
        GiftSetup::typeAmount(dialog.form()->patientAmount, QStringLiteral("100"));
        QCOMPARE(dialog.form()->patientAmount_2->text(), QString());
        // The configured bill recipient pays no transfer; another recipient may.
        QVERIFY(dialog.form()->methodTransfer->isHidden());
        Data::Patient other;
        other.setCommonId(2);
        dialog.setBillPatient(other);
        QVERIFY(!dialog.form()->methodTransfer->isHidden());
        QVERIFY(dialog.form()->btnSaveEmail->isHidden());
        QVERIFY(dialog.form()->buttonsOld->isHidden());
    }

    // A receptionist may delete a card of the same day. The rule on earlier days holds while
    // "Bills/regDeleteToday" is on.
    void recordedCard_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("todayOnly");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("receptionist, earlier day") << qint32(Data::User::ReceptionLevel) << true << 1 << false;
        QTest::newRow("receptionist, today") << qint32(Data::User::ReceptionLevel) << true << 0 << true;
        QTest::newRow("receptionist, rule off") << qint32(Data::User::ReceptionLevel) << false << 1 << true;
        // The levels are bits that combine. The right to bills, added to the receptionist's, lifts
        // the limit to the same day.
        QTest::newRow("receptionist and bills") << qint32(Data::User::ReceptionLevel | Data::User::BillsLevel) << true << 1 << true;
    }

    void recordedCard()
    {
        QFETCH(qint32, level);
        QFETCH(bool, todayOnly);
        QFETCH(int, daysAgo);
        QFETCH(bool, deletable);
        GiftSetup s(level);
        s.setFirm("Bills/regDeleteToday", todayOnly);
        Data::BillPayment card = s.newSale();
        // A payment id is what makes the window treat the card as recorded. The card is not put on
        // the server, since the test reads the form and stores nothing.
        card.setPaymentId(55);
        card.setDate(giftNow.date().addDays(-daysAgo));
        card.setParameter(QStringLiteral("KK"), QStringLiteral("1"));
        card.setParameter(QStringLiteral("gcode"), QStringLiteral("KK50"));
        card.setParameter(QStringLiteral("reason"), QStringLiteral("20261"));
        GiftCardDialog dialog(card);
        QCOMPARE(dialog.form()->paymentDelete->isEnabled(), deletable);
        // Changing is open in each of the rows; the day's rule restricts deletion alone.
        QVERIFY(dialog.form()->paymentChange->isEnabled());
        QCOMPARE(dialog.form()->cardNumber->text(), QStringLiteral("20261"));
        // No stored validity: the form's own start.
        QCOMPARE(dialog.form()->validDate->date(), QDate(2019, 1, 1));
        // For a recorded card the selection carries the card's number under its code, where a new
        // sale in quantity mode carries how many are sold.
        QCOMPARE(dialog.selection().value(QStringLiteral("KK50")).toString(), QStringLiteral("20261"));
    }

    // A recorded card changed: the same card with its new validity, no second card.
    void changeCard()
    {
        GiftSetup s;
        Data::BillPayment card = s.newSale();
        card.setAmount(25);
        card.setParameter(QStringLiteral("KK"), QStringLiteral("1"));
        card.setParameter(QStringLiteral("gcode"), QStringLiteral("KK25"));
        card.setParameter(QStringLiteral("reason"), QStringLiteral("41"));
        card.setParameter(QStringLiteral("validDate"), QStringLiteral("10.03.2027"));
        // The card is put straight into the server's book under an id taken from it, and the same
        // id is set on the test's copy. The window and the server then speak of one card, and a
        // save can be checked as a change to it.
        s.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            card.setPaymentId(book->takePaymentId());
            book->putOrder(card);
        });
        GiftCardDialog dialog(card);
        QCOMPARE(dialog.form()->validDate->date(), QDate(2027, 3, 10));
        // A recorded card opens locked. The change button has to be pressed before the date can be
        // edited and saved.
        QVERIFY(!dialog.form()->validDate->isEnabled());
        dialog.on_paymentChange_clicked();
        dialog.form()->validDate->setDate(QDate(2027, 6, 1));
        // The card was stored without a pay kind, and a save is refused while none is chosen, as
        // plainChecks() shows.
        dialog.form()->paymentType->setCurrentIndex(dialog.form()->paymentType->findText(QStringLiteral("Sularaha")));
        // The counter gives numbers to new cards. A change must leave it alone, or the card would
        // lose its number 41 and the counter would skip one.
        const int calls = s.counterCalls();
        dialog.on_paymentSave_clicked(false);
        QCOMPARE(s.counterCalls(), calls);
        const Data::BillPaymentList cards = s.cards();
        // The list still holds one card, under the id it had. Its "parentId" names that same id.
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().paymentId(), card.paymentId());
        QCOMPARE(cards.first().parameter(QStringLiteral("validDate")), QStringLiteral("01.06.2027"));
        QCOMPARE(cards.first().parameter(QStringLiteral("reason")), QStringLiteral("41"));
        QCOMPARE(cards.first().parameter(QStringLiteral("parentId")), QString::number(card.paymentId()));
        // Read again by its id, the card is the changed one.
        Data::Request reread(Data::BillPaymentListType);
        reread.setParameter(QStringLiteral("paymentId"), card.paymentId());
        const Data::BillPaymentList found = s.link.socket->wait(reread, 5000).data().value<Data::BillPaymentList>();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().parameter(QStringLiteral("validDate")), QStringLiteral("01.06.2027"));
    }

    // A listed gift card opens in the gift-card window, even one paid in cash; deleting it there
    // removes it on the server and refreshes the list.
    void openAndDelete()
    {
        GiftSetup s;
        Data::BillPayment card = s.newSale();
        card.setAmount(25);
        card.setParameter(QStringLiteral("KK"), QStringLiteral("1"));
        card.setParameter(QStringLiteral("gcode"), QStringLiteral("KK25"));
        card.setParameter(QStringLiteral("reason"), QStringLiteral("7"));
        s.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            card.setPaymentId(book->takePaymentId());
            book->putOrder(card);
        });
        // Takes the place of the setup's "Ei", since the deletion asks first. It has to come after
        // the setup, whose constructor installs its own answer.
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
        BillAdminDialog window;
        QSignalSpy refreshed(&window, &BillAdminDialog::paymentsRefreshed);
        QString opened;
        QTimer driver;
        // showPayment() opens a modal window and does not return until that is closed, so the
        // steps inside it are run from a timer, which still fires in the modal window's event
        // loop. It polls until the gift-card window is the active one.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<GiftCardDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before anything else: the deletion waits for answers in an event loop of its
            // own, and a running timer would enter this function again in the middle of it.
            driver.stop();
            opened = dialog->form()->cardNumber->text();
            // A failure here leaves the timer's function and not the test, and the window would
            // stay open. The checks after showPayment() are those of the test itself.
            QVERIFY(dialog->form()->paymentDelete->isEnabled());
            dialog->on_paymentDelete_clicked();
        });
        driver.start(10);
        window.showPayment(card);
        QCOMPARE(opened, QStringLiteral("7"));
        QVERIFY(s.cards().isEmpty());
        QVERIFY(refreshed.size() >= 1);
    }

    // A deletion counts once the card, read again, is gone; a re-read that gets no answer tells
    // nothing, and the user hears that the outcome is not known, not that the deletion was lost.
    void deletionReadAgain_data()
    {
        // What is told is written as "title|text", the form the boxes are joined into below.
        // Without an answer there is no refresh, because the window does not know whether its list
        // is out of date.
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("answered") << true << QString() << 1;
        QTest::newRow("no answer")
            << false
            << "Kinkekaardi kustutamine|" + giftUnknown
                   + "Kinkekaarte ei õnnestunud uuesti lugeda. Palun vaadake kinkekaardid üle, kui ühendus taastub."
            << 0;
    }

    void deletionReadAgain()
    {
        QFETCH(bool, answered);
        QFETCH(QString, told);
        QFETCH(int, refreshes);
        GiftSetup s;
        Data::BillPayment card = s.newSale();
        card.setAmount(25);
        card.setParameter(QStringLiteral("KK"), QStringLiteral("1"));
        card.setParameter(QStringLiteral("gcode"), QStringLiteral("KK25"));
        card.setParameter(QStringLiteral("reason"), QStringLiteral("7"));
        s.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            card.setPaymentId(book->takePaymentId());
            book->putOrder(card);
            if (answered)
                return;
            // The deletion is applied; the re-read after it gets no answer.
            const DevServer::PushHandler apply = server.takeOverPush(Data::BillPaymentListType);
            DevServer *self = &server;
            server.setPushHandler(Data::BillPaymentListType, [apply, self](ServerSession *session, const Data::Response &record) {
                apply(session, record);
                self->hold(Data::BillPaymentListType);
            });
        });
        // Counted before the deletion, so the timer can tell the re-read from any earlier request
        // of the same type.
        const int before = s.link.server->requests(Data::BillPaymentListType).size();
        QTimer expire;
        expire.setInterval(5);
        // Ends the held read at once instead of waiting for it to time out. It first waits until
        // the server has seen a new read, then expires what the client is waiting for. It stops
        // when something was really expired, because a first try may come too early.
        QObject::connect(&expire, &QTimer::timeout, [&] {
            if (s.link.server->requests(Data::BillPaymentListType).size() > before
                && !s.link.socket->expireWaiting(Data::BillPaymentListType).isEmpty())
                expire.stop();
        });
        if (!answered)
            expire.start();
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
        GiftCardDialog dialog(card);
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.on_paymentDelete_clicked();
        // Holds in both rows: even where the user hears that the outcome is not known, the server
        // did delete the card. The message therefore must not claim that the deletion was lost.
        QVERIFY(s.cards().isEmpty());
        QCOMPARE(refreshed.size(), refreshes);
        QStringList boxes;
        for (const RecordingNotifier::Box &box : qAsConst(s.notifier.boxes))
            boxes << box.title + QLatin1Char('|') + box.text;
        QCOMPARE(boxes, told.isEmpty() ? QStringList() : QStringList{told});
    }

    // The stand-in keeps the rule whatever the window offered.
    void deletionRuleOnServer()
    {
        GiftSetup s(Data::User::ReceptionLevel);
        // The rule is set on both sides separately: here for the window, and in the server's book
        // below. The window's setting disables the button; the book's flag makes the server
        // refuse.
        s.setFirm("Bills/regDeleteToday", true);
        Data::BillPayment old = s.newSale();
        old.setDate(giftNow.date().addDays(-1));
        old.setParameter(QStringLiteral("KK"), QStringLiteral("1"));
        s.link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            book->regDeleteToday = true;
            old.setPaymentId(book->takePaymentId());
            book->putOrder(old);
        });
        GiftCardDialog dialog(old);
        QVERIFY(!dialog.form()->paymentDelete->isEnabled());
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        // Calling the slot goes past the disabled button, so the request reaches the server, which
        // then has to refuse it by itself. The card stays and no refresh is sent.
        dialog.on_paymentDelete_clicked();
        QCOMPARE(s.cards().size(), 1);
        QCOMPARE(refreshed.size(), 0);
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Muudatus ei jõudnud serverisse."));
    }

    // The rows leave out more than one thing where they can, so the message shows which check
    // comes first. The first row has no method, no clinic and no goods, and the method is what the
    // user hears of.
    void checks_data()
    {
        QTest::addColumn<bool>("method");
        // 0 is the combo's empty row. Any other value means that the clinic is looked up by the
        // name built from clinicId, so the number itself is not used as a row.
        QTest::addColumn<int>("clinicRow");
        QTest::addColumn<bool>("goods");
        QTest::addColumn<QString>("companyLicence");
        QTest::addColumn<uint>("clinicId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no method before all") << false << 0 << false << QString() << 2u
                                              << "Arve tasumine|Ühtegi makseviisi ei ole valitud.";
        QTest::newRow("no clinic") << true << 0 << true << QString() << 2u << "Makse salvestamine|Kliinik peab olema valitud.";
        QTest::newRow("no amount") << true << 1 << false << QString() << 2u << "Kinkekaardi salvestamine|Summa puudub või on vigane.";
        // Clinic 3 has no licence number in the setup's list, and that list has no company to fall
        // back on.
        QTest::newRow("no licence") << true << 2 << true << QString() << 3u
                                    << "Kinkekaardi salvestamine|Kliiniku tegevusloa number pole seadistatud.";
        // The clinic with id 1 counts as the company. Its licence is used when the chosen clinic
        // has none, so this row is the one that sells; an empty expectation stands for that.
        QTest::newRow("company's licence") << true << 2 << true << QStringLiteral("L-FIRM") << 3u << QString();
    }

    void checks()
    {
        QFETCH(bool, method);
        QFETCH(int, clinicRow);
        QFETCH(bool, goods);
        QFETCH(QString, companyLicence);
        QFETCH(uint, clinicId);
        QFETCH(QString, expected);
        GiftSetup s;
        // The clinic, licence and amount checks run here on the bills-mode button. plainChecks()
        // does the same for the plain sale, whose messages and order differ.
        s.setFirm("Modules/giftCardBills", BuyerId);
        // No method ticked at the start.
        s.setFirm("Pay/defCash", method);
        // Replaces the setup's clinic list with one where neither clinic 2 nor clinic 3 has a
        // licence, so the licence on the bill can have come from the company alone. This has to be
        // done before the dialog fills its combo.
        if (!companyLicence.isEmpty()) {
            Data::Clinic company;
            company.setId(1);
            company.setLicenceNo(companyLicence.toLatin1());
            Data::ClinicList clinics{company};
            for (int id : {2, 3}) {
                Data::Clinic one;
                one.setId(quint32(id));
                one.setName(QStringLiteral("Kliinik %1").arg(id));
                clinics << one;
            }
            ClinicListModel::setClinics(QVariant::fromValue(clinics));
        }
        GiftCardDialog dialog(s.newSale());
        if (!method) {
            dialog.form()->clinicName->setCurrentIndex(0);
        } else {
            // The combo lists the clinics by name after the empty row.
            const int row = clinicRow == 0 ? 0 : dialog.form()->clinicName->findText(QStringLiteral("Kliinik %1").arg(clinicId));
            dialog.form()->clinicName->setCurrentIndex(row);
        }
        if (goods)
            GiftSetup::tick(dialog, QStringLiteral("KK25"));
        dialog.on_btnSave_clicked();
        // The row that passes its checks goes through to a stored bill, and its licence must be
        // the company's.
        if (expected.isEmpty()) {
            QTRY_COMPARE(s.bills().size(), 1);
            QCOMPARE(s.bills().first().clinic().licenceNo(), QByteArray("L-FIRM"));
            return;
        }
        QVERIFY(!s.notifier.boxes.isEmpty());
        QCOMPARE(s.notifier.boxes.first().title + "|" + s.notifier.boxes.first().text, expected);
        // Exactly one message and no bill request: the checks stop at the first failure and come
        // before anything is sent to the server.
        QCOMPARE(s.notifier.boxes.size(), 1);
        QVERIFY(s.link.server->requests(Data::BillType).isEmpty());
    }

    // The payment split against the stand-in on a sale of 50.00.
    void payments_data()
    {
        // A part is written as "radio button name, space, amount", and the test splits it at the
        // space. Status 5 is a paid bill, 2 one that is confirmed but not paid.
        QTest::addColumn<QString>("one");     // part one's method and amount
        QTest::addColumn<QString>("two");     // part two's, empty: one part
        QTest::addColumn<QString>("receipt"); // part two's receipt
        QTest::addColumn<QStringList>("paid");
        QTest::addColumn<QStringList>("prepaid");
        QTest::addColumn<int>("status");
        QTest::newRow("cash 50") << "methodCash 50" << QString() << QString() << QStringList{"0:50.00"} << QStringList{} << 5;
        // 50.00 of the 70 pays the bill. The other 20.00 is kept as a prepayment of the same pay
        // kind, in a cash order of its own.
        QTest::newRow("cash 70") << "methodCash 70" << QString() << QString() << QStringList{"0:50.00"}
                                 << QStringList{"0:20.00"} << 5;
        // The card payment comes first in the bill although it was part two, so the expected list
        // begins with "2:20.00".
        QTest::newRow("cash 30, card 20") << "methodCash 30" << "methodCard_2 20" << "123456"
                                          << QStringList{"2:20.00", "0:30.00"} << QStringList{} << 5;
        // Cash pays 30.00 and the card owes 20.00 of the remaining sum. The card's other 20.00
        // becomes a prepayment by card, "2:20.00", and the bill is paid in full.
        QTest::newRow("cash 30, card 40") << "methodCash 30" << "methodCard_2 40" << "654321"
                                          << QStringList{"2:20.00", "0:30.00"} << QStringList{"2:20.00"} << 5;
        // A transfer brings no money yet, so the payment is stored with 0.00 and the bill stays at
        // status 2. The cards are stored all the same.
        QTest::newRow("transfer") << "methodTransfer 0" << QString() << QString() << QStringList{"1:0.00"} << QStringList{} << 2;
    }

    void payments()
    {
        QFETCH(QString, one);
        QFETCH(QString, two);
        QFETCH(QString, receipt);
        QFETCH(QStringList, paid);
        QFETCH(QStringList, prepaid);
        QFETCH(int, status);
        GiftSetup s;
        // The recipient is patient 2 while the buyer is patient 1, so the two roles cannot be
        // mixed up unnoticed.
        s.setFirm("Modules/giftCardBills", 2);
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK50"));
        dialog.findChild<QRadioButton *>(one.section(' ', 0, 0))->setChecked(true);
        GiftSetup::typeAmount(dialog.form()->patientAmount, one.section(' ', 1, 1));
        if (!two.isEmpty()) {
            dialog.form()->boxSecond->setChecked(true);
            dialog.findChild<QRadioButton *>(two.section(' ', 0, 0))->setChecked(true);
            // Set outright to replace the share the form worked out. After 30 on a sale of 50.00
            // the form itself proposes 20.00, and the overpaid row needs 40.
            dialog.form()->patientAmount_2->setText(two.section(' ', 1, 1));
            dialog.form()->methodCardText2->setText(receipt);
        }
        dialog.on_btnSave_clicked();
        // refreshView comes at the end of a finished sale, so waiting for it also waits for the
        // bill, the payments and the cards read below.
        QTRY_COMPARE(refreshed.size(), 1);
        const Data::BillList bills = s.bills();
        QCOMPARE(bills.size(), 1);
        const Data::Bill bill = bills.first();
        QCOMPARE(kindsOf(bill.payments()), paid);
        QCOMPARE(bill.status().status(), status);
        QCOMPARE(kindsOf(s.prepayments()), prepaid);
        for (const Data::BillPayment &order : s.prepayments()) {
            QCOMPARE(order.billType(), 4);
            QCOMPARE(order.parameter(QStringLiteral("direction")), QStringLiteral("0"));
        }
        // The receipt belongs to the card payment, which is the first in the bill whichever part
        // it was entered in.
        if (!receipt.isEmpty())
            QCOMPARE(bill.payments().first().parameter(QStringLiteral("checkNumber")), receipt);
        // The sale's bill: a sales bill of the day, confirmed, its rows in code order.
        QCOMPARE(bill.type(), 2);
        QCOMPARE(bill.appType(), QByteArray("0"));
        QCOMPARE(bill.rows().size(), 1);
        QCOMPARE(bill.rows().first().serviceCode(), QByteArray("KK50"));
        QCOMPARE(s.cards().size(), 1);
        QCOMPARE(s.cards().first().parameter(QStringLiteral("billId")), QString::number(bill.billId()));
        // Paid on its pay date: the closing mark follows the status.
        QCOMPARE(s.link.server->pushedRecords(Data::BillPaymentIDType).size(), status == 5 ? 1 : 0);
    }

    // The bill: type 2, status 2, rows in code order with their quantities; paid in part the
    // cards wait, and the second press pays the rest on the same bill.
    void billAndSecondPress()
    {
        // Covers a sale paid by two presses of the same button. The dialog stays the same object
        // in between, since it is the one that knows the bill already made.
        GiftSetup s;
        s.setFirm("Modules/giftCardBills", 2);
        // Makes the bill's prefix the four digits of the year, "2026", which is checked below.
        s.setFirm("Bills/prefix4", true);
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK50"), 2);
        GiftSetup::tick(dialog, QStringLiteral("KK25"));
        QCOMPARE(dialog.form()->paymentAmount->text(), QStringLiteral("125.00"));
        // 100 of 125.00 with no second part leaves 25.00 open. The bill and this payment are
        // stored; the cards are held back until the bill is paid in full.
        GiftSetup::typeAmount(dialog.form()->patientAmount, QStringLiteral("100"));
        dialog.on_btnSave_clicked();
        QTRY_VERIFY(!s.notifier.boxes.isEmpty());
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Arvest jäi tasumata 25.00 EUR. Kinkekaarte ei salvestatud."));
        QCOMPARE(s.bills().size(), 1);
        Data::Bill bill = s.bills().first();
        QCOMPARE(bill.status().status(), 2);
        QCOMPARE(bill.rows().size(), 2);
        // KK50 was ticked first, yet KK25 is the first row: the bill goes by code and not by the
        // order of ticking.
        QCOMPARE(bill.rows().at(0).serviceCode(), QByteArray("KK25"));
        QCOMPARE(bill.rows().at(0).amount(), 1.0);
        QCOMPARE(bill.rows().at(1).serviceCode(), QByteArray("KK50"));
        QCOMPARE(bill.rows().at(1).amount(), 2.0);
        QCOMPARE(bill.billSum(), 125.0);
        QCOMPARE(bill.billPrefix(), QByteArray("2026"));
        QCOMPARE(bill.payDate(), giftNow.date());
        QCOMPARE(bill.clinic().licenceNo(), QByteArray("L-2"));
        QCOMPARE(quint32(bill.doctor().id()), 9u);
        QVERIFY(s.cards().isEmpty());
        QCOMPARE(refreshed.size(), 0);
        // The window sets the amount to the unpaid remainder, so pressing again pays 25.00 and not
        // 100 once more.
        QCOMPARE(dialog.form()->patientAmount->text(), QStringLiteral("25.00"));
        // Paid on another day than the bill's pay date: paid, but no closing-day mark.
        dialog.form()->paymentDate->setDate(giftNow.date().addDays(-1));
        dialog.on_btnSave_clicked();
        QTRY_COMPARE(refreshed.size(), 1);
        // Still the one request from the first press. The second adds its payment to the existing
        // bill instead of making another.
        QCOMPARE(s.link.server->requests(Data::BillType).size(), 1);
        bill = s.bills().first();
        QCOMPARE(kindsOf(bill.payments()), (QStringList{"0:100.00", "0:25.00"}));
        QCOMPARE(bill.status().status(), 5);
        // Two KK50 and one KK25, stored together once the remainder was paid.
        QCOMPARE(s.cards().size(), 3);
        QVERIFY(s.link.server->pushedRecords(Data::BillPaymentIDType).isEmpty());
    }

    void receiptRequired()
    {
        // No terminal is set up, so the receipt number is typed by hand and checked by the firm's
        // rule. "12345" has five digits where six are needed.
        GiftSetup s;
        s.setFirm("Modules/giftCardBills", 2);
        s.setFirm("Bills/checkNumberRequired", true);
        GiftCardDialog dialog(s.newSale());
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK50"));
        dialog.form()->methodCard->setChecked(true);
        dialog.form()->methodCardText->setText(QStringLiteral("12345"));
        dialog.on_btnSave_clicked();
        QTRY_VERIFY(!s.notifier.boxes.isEmpty());
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Kviitungi number peab olema 6 kohaline"));
        // The bill already exists at this point: the receipt is checked after the bill is stored
        // and before any payment is. The bill is left unpaid and no card is made.
        QVERIFY(s.bills().first().payments().isEmpty());
        QVERIFY(s.cards().isEmpty());
    }

    void terminal_data()
    {
        QTest::addColumn<bool>("ready");
        // Held as an int because the data columns take registered types, and turned back into the
        // script below.
        QTest::addColumn<int>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("not ready") << false << int(TerminalSimulator::Approve) << "Ühenduse loomine kaardimakse terminaliga ebaõnnestus.";
        QTest::newRow("declined") << true << int(TerminalSimulator::Decline) << "Keeldutud";
        QTest::newRow("approved") << true << int(TerminalSimulator::Approve) << QString();
    }

    void terminal()
    {
        QFETCH(bool, ready);
        QFETCH(int, script);
        QFETCH(QString, message);
        GiftSetup s;
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        s.setFirm("Modules/giftCardBills", 2);
        // The terminal is there but does not answer the question about its state. The window then
        // gives up before it charges, so the script queued below is not used in that row.
        if (!ready)
            terminal->setSilentStatus(true);
        // Scripts are taken in the order they are queued, one for each charge.
        terminal->queue(TerminalSimulator::Script(script));
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK50"));
        dialog.form()->methodCard->setChecked(true);
        dialog.on_btnSave_clicked();
        if (!message.isEmpty()) {
            QTRY_VERIFY(!s.notifier.boxes.isEmpty());
            QVERIFY2(s.notifier.boxes.last().text.contains(message), qPrintable(s.notifier.boxes.last().text));
            if (!ready)
                QCOMPARE(s.notifier.boxes.last().text,
                         QStringLiteral("Ühenduse loomine kaardimakse terminaliga ebaõnnestus.\n\nTerminal: 127.0.0.1:%1").arg(terminal.port()));
            // The bill is stored before the terminal is asked, so a refusal leaves it without
            // payments and the sale without cards.
            QVERIFY(s.bills().first().payments().isEmpty());
            QVERIFY(s.cards().isEmpty());
            return;
        }
        QTRY_COMPARE(refreshed.size(), 1);
        const Data::BillPayment paid = s.bills().first().payments().first();
        QCOMPARE(kindsOf({paid}), QStringList{"2:50.00"});
        // Waited for separately: the card transaction is sent on its own, and the sale's refresh
        // does not prove that it has arrived.
        QTRY_COMPARE(s.link.server->pushedRecords(Data::TransactionType).size(), 1);
        Data::TransactionList transactions;
        s.link.server->run([&](DevServer &server, Store &) { transactions = PaymentBook::of(server)->transactions(); });
        QCOMPARE(transactions.size(), 1);
        // The transaction names the payment by the id the server gave it, so it can be sent only
        // after the payment has been stored. Its "Stan" is what the payment keeps as its receipt
        // number.
        QCOMPARE(transactions.first().paymentId(), paid.paymentId());
        QCOMPARE(paid.parameter(QStringLiteral("checkNumber")), transactions.first().transactionData().value(QStringLiteral("Stan")));
    }

    // The stand-in terminal answers with the whole card number; a sale paid by card keeps it by
    // its last four digits only: the card transaction the server stores, the bill printed with
    // its card receipt and the terminal's log lines.
    void theCardNumberIsKeptByItsLastFourDigits()
    {
        const QString whole = QStringLiteral("4111111111111234");
        GiftSetup s;
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        s.setFirm("Modules/giftCardBills", 2);
        SettingsSystem().setValue(QStringLiteral("Terminal/Log"), true);
        // Removed through a guard because a failed check returns from the test early, and the
        // settings folder is shared with the tests that follow.
        const auto logOff = qScopeGuard([] { SettingsSystem().remove(QStringLiteral("Terminal/Log")); });
        s.choice = 0; // "Jah (1 koopia)"
        // The printer and the log are both set up before the dialog, so that nothing the sale
        // prints or logs can slip by them.
        PrintedOrders printed(s, "BILL");
        LoggedLines log;
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK50"));
        dialog.form()->methodCard->setChecked(true);
        dialog.on_btnSave_clicked();
        QTRY_COMPARE(refreshed.size(), 1);
        // Charged amounts are in cents, so 50.00 is 5000.
        QCOMPARE(terminal->charged(), QList<qint64>{5000});

        QTRY_COMPARE(s.link.server->pushedRecords(Data::TransactionType).size(), 1);
        Data::TransactionList transactions;
        s.link.server->run([&](DevServer &server, Store &) { transactions = PaymentBook::of(server)->transactions(); });
        QCOMPARE(transactions.size(), 1);
        // Twelve stars and the last four digits keep the number's length of sixteen.
        QCOMPARE(transactions.first().cardData().value(QStringLiteral("Pan")), QStringLiteral("************1234"));
        // The number could reach the server in any of the three sets of values, so they are all
        // searched and not just the "Pan" field.
        for (const Data::StringMap &values : {transactions.first().cardData(), transactions.first().transactionData(),
                                              transactions.first().terminalData()}) {
            for (const QString &value : values)
                QVERIFY2(!value.contains(whole), qPrintable(value));
        }

        const QStringList pages = printed.texts();
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages.first().contains(QStringLiteral("Maksekaart: VISA ************1234")), qPrintable(pages.first()));
        QVERIFY(!pages.first().contains(whole));

        const QStringList lines = log.lines();
        // Proves that the terminal's answer was logged at all. Without such a line the search
        // after it would pass on an empty log.
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) { return line.contains(QLatin1String("TERMINAL RESP")); }));
        for (const QString &line : lines)
            QVERIFY2(!line.contains(whole), qPrintable(line));
    }

    // "..." as the terminal's address is no terminal: the typed receipt's rules apply instead.
    void dotsAreNoTerminal()
    {
        GiftSetup s;
        TerminalThread terminal;
        // Written after the terminal is set up and before the dialog exists, so it is the address
        // the sale finds.
        SettingsSystem().setValue(QStringLiteral("Terminal/IP"), QStringLiteral("..."));
        s.setFirm("Modules/terminalIngenico", true);
        s.setFirm("Modules/giftCardBills", 2);
        // Makes the fallback visible: with the typed receipt required and none entered, the user
        // is asked for the receipt instead of seeing a connection error.
        s.setFirm("Bills/checkNumberRequired", true);
        GiftCardDialog dialog(s.newSale());
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK50"));
        dialog.form()->methodCard->setChecked(true);
        dialog.on_btnSave_clicked();
        QTRY_VERIFY(!s.notifier.boxes.isEmpty());
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Kaardimakse puhul on vaja sisestada kviitungi number"));
        // Not a single message went to the terminal, so the address was rejected before any
        // attempt to connect.
        QVERIFY(terminal->received().isEmpty());
    }

    // The server does not store the payment after the card was charged: the STAN stays, and the
    // next press stores it with its transaction without a second charge.
    void failedStoreRetried()
    {
        GiftSetup s;
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        s.setFirm("Modules/giftCardBills", 2);
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK25"));
        dialog.form()->methodCard->setChecked(true);
        // Just the storing of payments is refused. The bill still goes through, which is how the
        // charge comes to be made before the failure.
        s.link.server->run([](DevServer &server, Store &) { PaymentBook::of(server)->setFailStores(true); });
        dialog.on_btnSave_clicked();
        QTRY_VERIFY(!s.notifier.boxes.isEmpty());
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Server ei salvestanud muudatust: Makseid ei saanud salvestada"));
        QCOMPARE(terminal->charged(), QList<qint64>{2500});
        // The number the terminal gave stays in the receipt field. It is the sign that this part
        // has been charged already.
        QVERIFY(!dialog.form()->methodCardText->text().isEmpty());
        QVERIFY(s.cards().isEmpty());
        s.link.server->run([](DevServer &server, Store &) { PaymentBook::of(server)->setFailStores(false); });
        dialog.on_btnSave_clicked();
        QTRY_COMPARE(refreshed.size(), 1);
        // The same single charge as after the first press. A second entry here would mean that the
        // customer paid twice.
        QCOMPARE(terminal->charged(), QList<qint64>{2500});
        QCOMPARE(kindsOf(s.bills().first().payments()), QStringList{"2:25.00"});
        QTRY_COMPARE(s.link.server->pushedRecords(Data::TransactionType).size(), 1);
        Data::TransactionList transactions;
        s.link.server->run([&](DevServer &server, Store &) { transactions = PaymentBook::of(server)->transactions(); });
        QCOMPARE(transactions.first().paymentId(), s.bills().first().payments().first().paymentId());
        // One bill request over both presses: the retry goes on with the bill from the first.
        QCOMPARE(s.link.server->requests(Data::BillType).size(), 1);
    }

    // Part one approved, part two declined: part one is recorded, the rest told, no card yet.
    void secondCardDeclined()
    {
        GiftSetup s;
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        s.setFirm("Modules/giftCardBills", 2);
        // Approve for part one, decline for part two, used in that order.
        terminal->queue(TerminalSimulator::Approve);
        terminal->queue(TerminalSimulator::Decline);
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK50"));
        dialog.form()->methodCard->setChecked(true);
        GiftSetup::typeAmount(dialog.form()->patientAmount, QStringLiteral("30"));
        dialog.form()->boxSecond->setChecked(true);
        dialog.form()->methodCard_2->setChecked(true);
        // The form's own proposal: 50.00 less the 30 typed in part one.
        QCOMPARE(dialog.form()->patientAmount_2->text(), QStringLiteral("20.00"));
        dialog.on_btnSave_clicked();
        // value(0) gives an empty bill while the list is still empty, where first() would not be
        // allowed. The check is repeated until it holds, so it has to stand an early look.
        QTRY_COMPARE(kindsOf(s.bills().value(0).payments()), QStringList{"2:30.00"});
        QTRY_VERIFY(std::any_of(s.notifier.boxes.cbegin(), s.notifier.boxes.cend(), [](const RecordingNotifier::Box &box) {
            return box.text == QStringLiteral("Arvest jäi tasumata 20.00 EUR. Kinkekaarte ei salvestatud.");
        }));
        QCOMPARE(s.bills().first().status().status(), 2);
        QVERIFY(s.cards().isEmpty());
        QCOMPARE(refreshed.size(), 0);
        // The declined 2000 is not among the charges. The one transaction below belongs to the
        // approved part.
        QCOMPARE(terminal->charged(), QList<qint64>{3000});
        QTRY_COMPARE(s.link.server->pushedRecords(Data::TransactionType).size(), 1);
    }

    // Money the terminal took is recorded even when the question is cancelled.
    void approvedThenCancelled()
    {
        GiftSetup s;
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        s.setFirm("Modules/giftCardBills", 2);
        // -1 cancels the question that follows the charge. A cancelled question can stop printing,
        // but the 25.00 already taken must be stored with its transaction.
        s.choice = -1;
        GiftCardDialog dialog(s.newSale());
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK25"));
        dialog.form()->methodCard->setChecked(true);
        dialog.on_btnSave_clicked();
        QTRY_COMPARE(kindsOf(s.bills().value(0).payments()), QStringList{"2:25.00"});
        QTRY_COMPARE(s.link.server->pushedRecords(Data::TransactionType).size(), 1);
    }

    // A store of the sale whose answer never came is not told as lost: the outcome is not known,
    // and only the store's request tells it, never the records alike the server holds. The user
    // is asked, and the store sent again under its first id is kept once: answered from the
    // server's first answer when it was kept, stored now when it was never received; a payment
    // alike stored before is not taken for it. A bills-mode sale's payments (and the prepayment
    // of what was given beyond the bill), a plain sale's cards.
    void saleWithoutAnAnswer_data()
    {
        // With "plain" the cards are sold without a bill, so there is one store, of the cards. A
        // bills-mode sale stores the payments first and then the cards.
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("before"); // paid by a press before, stored with its answer
        QTest::addColumn<QString>("given");
        // True means that the server stored the records and the answer was lost; false means that
        // the store did not reach it. The user is told the same in both cases, since the window
        // cannot tell them apart.
        QTest::addColumn<bool>("received");
        // Three in bills mode: the payments, the payments sent again, the cards. Two in a plain
        // sale: the cards and the cards again. A prepayment adds none, as it goes out with the
        // payments.
        QTest::addColumn<int>("sent");       // stores the server got from the press
        QTest::addColumn<QStringList>("paid");
        QTest::addColumn<QStringList>("prepaid");
        QTest::newRow("payments, answer lost")
            << false << QString() << "50" << true << 3 << QStringList{"0:50.00"} << QStringList{};
        QTest::newRow("payments, never received")
            << false << QString() << "50" << false << 3 << QStringList{"0:50.00"} << QStringList{};
        QTest::newRow("with a prepayment, answer lost")
            << false << QString() << "70" << true << 3 << QStringList{"0:50.00"} << QStringList{"0:20.00"};
        QTest::newRow("with a prepayment, never received")
            << false << QString() << "70" << false << 3 << QStringList{"0:50.00"} << QStringList{"0:20.00"};
        // The bill already holds one cash payment of 25 when the lost one is sent. If the window
        // looked for a matching payment, it would take the earlier one for it and 25.00 would be
        // missing; two equal payments are the right result.
        QTest::newRow("a payment alike before, never received")
            << false << "25" << "25" << false << 3 << QStringList{"0:25.00", "0:25.00"} << QStringList{};
        QTest::newRow("cards, answer lost") << true << QString() << QString() << true << 2 << QStringList{} << QStringList{};
        QTest::newRow("cards, never received")
            << true << QString() << QString() << false << 2 << QStringList{} << QStringList{};
    }

    void saleWithoutAnAnswer()
    {
        QFETCH(bool, plain);
        QFETCH(QString, before);
        QFETCH(QString, given);
        QFETCH(bool, received);
        QFETCH(int, sent);
        QFETCH(QStringList, paid);
        QFETCH(QStringList, prepaid);
        GiftSetup s;
        s.link.server->run([](DevServer &server, Store &) { installGiftCards(server); });
        if (!plain)
            s.setFirm("Modules/giftCardBills", 2);
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        if (plain) {
            dialog.form()->paymentType->setCurrentIndex(dialog.form()->paymentType->findText(QStringLiteral("Sularaha")));
            GiftSetup::tick(dialog, QStringLiteral("KK25"), 3);
        } else {
            GiftSetup::tick(dialog, QStringLiteral("KK50"));
            dialog.form()->methodCash->setChecked(true);
        }
        // The earlier press pays half of 50.00, which leaves a message about the remainder. Both
        // are waited for and the message is cleared, so the checks below see what the press under
        // test said.
        if (!before.isEmpty()) {
            GiftSetup::typeAmount(dialog.form()->patientAmount, before);
            dialog.on_btnSave_clicked();
            QTRY_COMPARE(kindsOf(s.bills().value(0).payments()).size(), 1);
            QTRY_VERIFY(!s.notifier.boxes.isEmpty());
            s.notifier.boxes.clear();
        }
        PrintedOrders printed(s);
        // Put in place after the earlier press and directly before the one under test, so it
        // counts and drops nothing of what came before.
        DroppedAnswer dropped(*s.link.server, *s.link.socket, Data::BillPaymentListType, received);
        if (plain) {
            dialog.on_paymentSave_clicked(false);
        } else {
            GiftSetup::typeAmount(dialog.form()->patientAmount, given);
            dialog.on_btnSave_clicked();
        }
        QTRY_COMPARE(refreshed.size(), 1);
        QStringList boxes;
        for (const RecordingNotifier::Box &box : qAsConst(s.notifier.boxes))
            boxes << box.title + QLatin1Char('|') + box.text;
        QStringList unknownAsked;
        // Other questions may be asked during a sale. Those about an unknown outcome are picked
        // out by how they begin.
        for (const QString &question : qAsConst(dropped.asked)) {
            if (question.startsWith(giftUnknown))
                unknownAsked << question;
        }
        // Two things a message must not say: that the change was lost, which is not known, and
        // that the outcome is unknown, which is asked as a question and settled by sending again.
        QVERIFY2(!boxes.join(QLatin1Char('\n')).contains(QStringLiteral("Muudatus ei jõudnud serverisse.")), qPrintable(boxes.join('\n')));
        QVERIFY2(!boxes.join(QLatin1Char('\n')).contains(giftUnknown), qPrintable(boxes.join('\n')));
        QCOMPARE(unknownAsked, QStringList{giftSendAgain});
        // What the server holds: each record once, the cards numbered once.
        QCOMPARE(dropped.sent(), sent);
        QStringList numbers;
        // In bills mode the number is followed by a text, as in "1 kinkekaardi ettemaks", so the
        // first word is taken. For a plain card the first word is the whole value.
        for (const Data::BillPayment &card : s.cards())
            numbers << card.parameter(QStringLiteral("reason")).section(QLatin1Char(' '), 0, 0);
        numbers.sort();
        QCOMPARE(kindsOf(s.prepayments()), prepaid);
        // The prepayment's cash order printed is the one the server holds, by its number.
        QStringList orders;
        for (const Data::BillPayment &order : s.prepayments())
            orders << QStringLiteral("KO-%1").arg(order.paymentId());
        QCOMPARE(printed.numbers(), orders);
        if (plain) {
            QCOMPARE(numbers, (QStringList{"1", "2", "3"}));
            // Sending again uses the numbers already drawn. Three cards cost three calls; a sale
            // built anew would cost six.
            QCOMPARE(s.counterCalls(), 3);
            QVERIFY(s.bills().isEmpty());
        } else {
            QCOMPARE(s.bills().size(), 1);
            QCOMPARE(kindsOf(s.bills().first().payments()), paid);
            QCOMPARE(s.bills().first().status().status(), 5);
            QCOMPARE(numbers, QStringList{"1"});
        }
    }

    // The store's answer did not come and the user does not send it again ("Ei"): the sale stays,
    // nothing is told as stored. Saved again, the same store goes out under its first id, which
    // the server answers from its first answer: the payments are booked once, the cards keep
    // their numbers and are stored once.
    void secondSaveAfterNoAnswer_data()
    {
        QTest::addColumn<bool>("plain");
        // Which store loses its answer: in bills mode 0 is the payments and 1 the cards, in a
        // plain sale 0 is the cards.
        QTest::addColumn<int>("store");   // the sale's store whose answer is lost, from 0
        // Stores the server really carried out over both presses: payments and cards are 2, plain
        // cards 1. A store answered from its first answer does not count again, so a higher number
        // would mean a double booking.
        QTest::addColumn<int>("applied"); // the stores the server ran in all
        QTest::newRow("payments") << false << 0 << 2;
        QTest::newRow("cards of a paid bill") << false << 1 << 2;
        QTest::newRow("plain cards") << true << 0 << 1;
    }

    void secondSaveAfterNoAnswer()
    {
        QFETCH(bool, plain);
        QFETCH(int, store);
        QFETCH(int, applied);
        GiftSetup s;
        s.link.server->run([](DevServer &server, Store &) { installGiftCards(server); });
        if (!plain)
            s.setFirm("Modules/giftCardBills", 2);
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        // In place before the first save. It counts the stores the server applied and keeps the
        // answers back until release().
        LostAnswerAndReread lost(*s.link.server, *s.link.socket, Data::BillPaymentListType, Data::BillPaymentListType, store);
        const auto save = [&] {
            if (plain)
                dialog.on_paymentSave_clicked(false);
            else
                dialog.on_btnSave_clicked();
        };
        if (plain) {
            dialog.form()->paymentType->setCurrentIndex(dialog.form()->paymentType->findText(QStringLiteral("Sularaha")));
            GiftSetup::tick(dialog, QStringLiteral("KK25"), 2);
        } else {
            // Two cards of 25.00, paid with exactly 50, so there is no remainder and no prepayment
            // to cloud the counts.
            GiftSetup::tick(dialog, QStringLiteral("KK25"), 2);
            dialog.form()->methodCash->setChecked(true);
            GiftSetup::typeAmount(dialog.form()->patientAmount, QStringLiteral("50"));
        }
        save();
        // The setup's own question function is in use here: it records the text and answers "Ei".
        QCOMPARE(s.questions.filter(giftUnknown), QStringList{giftSendAgain});
        for (const RecordingNotifier::Box &box : qAsConst(s.notifier.boxes))
            QVERIFY2(!box.text.contains(giftUnknown), qPrintable(box.text));
        QCOMPARE(refreshed.size(), 0);
        // The lost store was applied as well as those before it: for store 1 these are the
        // payments and the cards, 2 in all. The server has the records although the window cannot
        // know it.
        QCOMPARE(lost.applied(), store + 1);

        // The link is back; the user saves again.
        lost.release();
        s.notifier.boxes.clear();
        // The plain sale goes through its change button before it is saved again; in bills mode
        // the same button is simply pressed once more.
        if (plain)
            dialog.on_paymentChange_clicked();
        save();
        QTRY_COMPARE(refreshed.size(), 1);
        QCOMPARE(lost.applied(), applied);
        QStringList numbers;
        for (const Data::BillPayment &card : s.cards())
            numbers << card.parameter(QStringLiteral("reason")).section(QLatin1Char(' '), 0, 0);
        numbers.sort();
        QCOMPARE(numbers, (QStringList{"1", "2"}));
        // Two cards and two calls over both saves, so the second save kept the numbers drawn for
        // the first.
        QCOMPARE(s.counterCalls(), 2);
        if (!plain) {
            QCOMPARE(s.bills().size(), 1);
            QCOMPARE(kindsOf(s.bills().first().payments()), QStringList{"0:50.00"});
            QCOMPARE(s.bills().first().status().status(), 5);
        }
    }

    // The sale's bill whose answer never came: only its request tells, never the recipient's
    // bills alike. Kept, its answer lost, or never received: the user is asked, the bill sent
    // again under its first id is made once, and the sale goes on with it; a bill alike of an
    // earlier sale, or one that another workstation stored for the same recipient while the
    // answer was lost, is not taken for it. Not sent again ("Ei"): the sale stays; the next press
    // is the same bill under its first id, made once, and the sale goes on with it.
    void saleBillWithoutAnAnswer_data()
    {
        // "kept": stored, answer lost. "dropped": did not reach the server. "declined": answer
        // lost and the user says "Ei". "alike": answer lost while an equal bill of another sale is
        // stored beside it.
        QTest::addColumn<QString>("loss"); // "kept", "dropped", "declined", "alike"
        QTest::addColumn<bool>("before");  // an earlier sale alike, paid by transfer
        QTest::newRow("answer lost") << "kept" << false;
        QTest::newRow("never received") << "dropped" << false;
        QTest::newRow("a bill alike before, never received") << "dropped" << true;
        QTest::newRow("a bill alike stored meanwhile, answer lost") << "alike" << false;
        QTest::newRow("not sent again") << "declined" << false;
    }

    void saleBillWithoutAnAnswer()
    {
        QFETCH(QString, loss);
        QFETCH(bool, before);
        GiftSetup s;
        s.setFirm("Modules/giftCardBills", 2);
        const auto sell = [&s](GiftCardDialog &dialog, const char *method) {
            dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
            GiftSetup::tick(dialog, QStringLiteral("KK50"));
            dialog.findChild<QRadioButton *>(QLatin1String(method))->setChecked(true);
            GiftSetup::typeAmount(dialog.form()->patientAmount, QStringLiteral("50"));
        };
        // The id of the bill that must not be mistaken for the sale's. It is shared because in the
        // "alike" case the server's side fills it in later, from a function that holds its own
        // reference. 0 means that there is none.
        auto alikeId = std::make_shared<quint32>(0);
        // A finished sale of the same content to the same recipient. Being paid by transfer, it
        // leaves a bill whose one payment is 0.00, which tells it apart from the sale's bill later
        // on.
        if (before) {
            GiftCardDialog first(s.newSale());
            QSignalSpy done(&first, &GiftCardDialog::refreshView);
            sell(first, "methodTransfer");
            first.on_btnSave_clicked();
            QTRY_COMPARE(done.size(), 1);
            QCOMPARE(s.bills().size(), 1);
            *alikeId = s.bills().first().billId();
            s.notifier.boxes.clear();
        }
        // Counts the requests that add a bill. Other actions on the same type, if there are any,
        // are left out.
        const auto bills = [&s] {
            int count = 0;
            for (const Data::Request &request : s.link.server->requests(Data::BillType))
                count += request.action() == Data::AddAction ? 1 : 0;
            return count;
        };
        const int sentBefore = bills();
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        sell(dialog, "methodCash");
        // At most one of the three is set, by the row's kind of loss. It is made after the form
        // has been filled in and before the press, and it lives to the end of the test because its
        // record of the questions is read later.
        std::unique_ptr<DroppedAnswer> dropped;
        std::unique_ptr<LostAnswerAndReread> declined;
        std::unique_ptr<LostAnswerBesideAlike> alike;
        if (loss == QLatin1String("declined")) {
            declined = std::make_unique<LostAnswerAndReread>(*s.link.server, *s.link.socket, Data::BillType, Data::BillListType);
        } else if (loss == QLatin1String("alike")) {
            // Another workstation sells the recipient a card alike: a bill of the same content.
            alike = std::make_unique<LostAnswerBesideAlike>(*s.link.server, *s.link.socket, Data::BillType, [alikeId](DevServer &server) {
                BillBook *book = BillBook::of(server);
                // The highest id is the bill the sale has just stored. Its copy gets the next id
                // and goes in without a payment, so by content the two cannot be told apart.
                Data::Bill newest;
                for (const Data::Bill &bill : book->bills())
                    newest = bill.billId() > newest.billId() ? bill : newest;
                Data::Bill other = newest;
                other.setBillId(newest.billId() + 1);
                // A status carries the id of its bill, so the copy needs one of its own with the
                // same value.
                other.setStatus(Data::BillStatus(other.billId(), newest.status().status()));
                book->put(other);
                *alikeId = other.billId();
            });
        } else {
            dropped = std::make_unique<DroppedAnswer>(*s.link.server, *s.link.socket, Data::BillType, loss == QLatin1String("kept"));
        }
        dialog.on_btnSave_clicked();
        // What the user was told: only that the outcome is not known, asked to send it again.
        QStringList boxes;
        for (const RecordingNotifier::Box &box : qAsConst(s.notifier.boxes))
            boxes << box.title + QLatin1Char('|') + box.text;
        // The helpers for "dropped" and "alike" answer the question themselves and keep its text.
        // In the declined case the setup's function is asked and answers "Ei".
        const QStringList asked = dropped ? dropped->asked : alike ? alike->asked : s.questions;
        // After "Ei" one bill was sent, nothing is paid and no card exists. The second press then
        // sends the bill again, and applied() of 1 shows that the server made it once.
        if (declined) {
            // Not known to be made: nothing is paid, and the sale stays for the next press.
            QCOMPARE(bills() - sentBefore, 1);
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
            QCOMPARE(refreshed.size(), 0);
            QVERIFY(s.cards().isEmpty());
            declined->release();
            dialog.on_btnSave_clicked();
            QCOMPARE(declined->applied(), 1);
        }
        QTRY_COMPARE(refreshed.size(), 1);
        // What the server holds: the sale's bill once, paid, its card stored; the bill alike as
        // it was.
        Data::BillList made, others;
        // Sorts the goods bills into the sale's own and the one alike, by the id noted above.
        for (const Data::Bill &bill : s.bills())
            (bill.billId() == *alikeId ? others : made) << bill;
        QCOMPARE(made.size(), 1);
        QCOMPARE(kindsOf(made.first().payments()), QStringList{"0:50.00"});
        QCOMPARE(made.first().status().status(), 5);
        // The earlier bill still has its transfer alone, so the sale's 50.00 in cash was not
        // booked on it.
        if (before)
            QCOMPARE(kindsOf(others.value(0).payments()), QStringList{"1:0.00"});
        if (alike)
            QCOMPARE(kindsOf(others.value(0).payments()), QStringList{});
        // Cards are counted by the bill they name, since the earlier sale has a card of its own on
        // the server.
        int cards = 0;
        for (const Data::BillPayment &card : s.cards())
            cards += card.parameter(QStringLiteral("billId")) == QString::number(made.first().billId()) ? 1 : 0;
        QCOMPARE(cards, 1);
        // The first sending and the second one, whether that came from the question or from the
        // next press.
        QCOMPARE(bills() - sentBefore, 2);
        QVERIFY2(!boxes.join(QLatin1Char('\n')).contains(giftUnknown), qPrintable(boxes.join('\n')));
        QCOMPARE(asked, QStringList{giftSendAgain});
    }

    // A refused store is told with the server's reason; nothing of it is kept.
    void storeRefused_data()
    {
        // The heading of the message follows the kind of sale: paying a bill in one, saving a gift
        // card in the other. The reason after it is the server's own.
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("told");
        QTest::newRow("payments") << false << "Arve tasumine|Server ei salvestanud muudatust: Makseid ei saanud salvestada";
        QTest::newRow("cards") << true << "Kinkekaardi salvestamine|Server ei salvestanud muudatust: Makseid ei saanud salvestada";
    }

    void storeRefused()
    {
        QFETCH(bool, plain);
        QFETCH(QString, told);
        GiftSetup s;
        if (!plain)
            s.setFirm("Modules/giftCardBills", 2);
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        s.link.server->run([](DevServer &server, Store &) { PaymentBook::of(server)->setFailStores(true); });
        GiftSetup::tick(dialog, QStringLiteral("KK25"));
        if (plain) {
            dialog.form()->paymentType->setCurrentIndex(dialog.form()->paymentType->findText(QStringLiteral("Sularaha")));
            dialog.on_paymentSave_clicked(false);
        } else {
            dialog.form()->methodCash->setChecked(true);
            dialog.on_btnSave_clicked();
        }
        QTRY_VERIFY(!s.notifier.boxes.isEmpty());
        QCOMPARE(s.notifier.boxes.last().title + QLatin1Char('|') + s.notifier.boxes.last().text, told);
        QCOMPARE(refreshed.size(), 0);
        QVERIFY(s.cards().isEmpty());
        // The bill was made before the payments were refused and is left without any.
        if (!plain)
            QVERIFY(s.bills().first().payments().isEmpty());
    }

    // Cards of quantity mode: one counter call per card, one "gcode", numbers by year; none at
    // all when the counter fails.
    void cards_data()
    {
        // In number mode the user types the number and the counter is not asked. In quantity mode
        // one call is made for each card.
        QTest::addColumn<bool>("quantityMode");
        QTest::addColumn<bool>("withYear");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("counterFails");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("calls");
        QTest::newRow("three numbered") << true << false << giftNow.date() << false << QStringList{"1", "2", "3"} << "EUR" << 3;
        QTest::newRow("year") << true << true << giftNow.date() << false << QStringList{"20261", "20262", "20263"} << "EUR" << 3;
        // The currency follows the payment's date and not today's: 31.12.2010 was the last day
        // before Estonia took the euro, so the card is in kroons.
        QTest::newRow("kroons") << true << false << QDate(2010, 12, 31) << false << QStringList{"1", "2", "3"} << "EEK" << 3;
        QTest::newRow("number mode") << false << false << giftNow.date() << false << QStringList{"A-77"} << "EUR" << 0;
        // Three cards are wanted, yet there is one call: the first failure ends the sale, and
        // nothing is stored.
        QTest::newRow("counter fails") << true << false << giftNow.date() << true << QStringList{} << QString() << 1;
    }

    void cards()
    {
        QFETCH(bool, quantityMode);
        QFETCH(bool, withYear);
        QFETCH(QDate, date);
        QFETCH(bool, counterFails);
        QFETCH(QStringList, reasons);
        QFETCH(QString, currency);
        QFETCH(int, calls);
        GiftSetup s;
        s.setFirm("Modules/giftCardNum", quantityMode);
        s.setFirm("Modules/giftCardYear", withYear);
        if (counterFails) {
            // Takes the place of the counter's handler and answers each request as failed. The
            // request is still counted, so the test can see that the window did not go on asking.
            s.link.server->run([](DevServer &server, Store &) {
                DevServer *self = &server;
                server.setHandler(Data::CounterType, [self](ServerSession *session, const Data::Request &request) {
                    self->answer(session, answerTo(request, Data::StatusFailed));
                });
            });
        }
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        dialog.form()->paymentType->setCurrentIndex(dialog.form()->paymentType->findText(QStringLiteral("Sularaha")));
        dialog.form()->paymentDate->setDate(date);
        GiftSetup::tick(dialog, QStringLiteral("KK25"), 3);
        // Issued by another employee than the one signed in.
        dialog.form()->selectUserOut->setCurrentIndex(dialog.form()->selectUserOut->findText(QStringLiteral("Raud Rein")));
        // The spaces around the number are there on purpose: the stored number is "A-77". In this
        // mode the input is a line edit and the quantity of 3 given above has no effect, so one
        // card is made.
        if (!quantityMode)
            dialog.form()->boxGoods->findChild<QLineEdit *>(QStringLiteral("input_KK25"))->setText(QStringLiteral(" A-77 "));
        const int before = s.counterCalls();
        dialog.on_paymentSave_clicked(false);
        QCOMPARE(s.counterCalls() - before, calls);
        QStringList stored;
        for (const Data::BillPayment &card : s.cards()) {
            stored << card.parameter(QStringLiteral("reason"));
            QCOMPARE(card.parameter(QStringLiteral("gcode")), QStringLiteral("KK25"));
            QCOMPARE(card.parameter(QStringLiteral("cur")), currency);
            QCOMPARE(card.amount(), 25.0);
            QCOMPARE(card.patientId(), BuyerId);
            // Two people are kept: the card's own field names the issuer chosen in the form, 21,
            // and the "cBy" parameter the signed-in user, 9.
            QCOMPARE(card.cBy(), quint16(21));
            QCOMPARE(card.parameter(QStringLiteral("cBy")), QStringLiteral("9"));
        }
        // The server keeps its orders unordered.
        stored.sort();
        QCOMPARE(stored, reasons);
        QCOMPARE(refreshed.size(), reasons.isEmpty() ? 0 : 1);
        // A failed counter is told, and numbered cards are listed in a message with number and
        // price, such as "3 (25€)". With a number typed by hand there is nothing to tell, so no
        // box appears.
        if (counterFails)
            QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Kinkekaardi numbri saamine ebaõnnestus."));
        else if (quantityMode)
            QVERIFY(s.notifier.boxes.last().text.contains(reasons.last() + QStringLiteral(" (25€)<br>")));
        else
            QVERIFY(s.notifier.boxes.isEmpty());
    }

    // The plain sale's checks, in their order.
    void plainChecks_data()
    {
        // Each row leaves out what the later checks want as well, so the message shows the order:
        // clinic, pay kind, amount.
        QTest::addColumn<bool>("clinic");
        QTest::addColumn<bool>("kind");
        QTest::addColumn<bool>("goods");
        QTest::addColumn<QString>("expected");
        QTest::newRow("clinic first") << false << false << false << "Makse salvestamine|Kliinik peab olema valitud.";
        QTest::newRow("pay kind") << true << false << false << "Makse salvestamine|Makseviis peab olema täidetud.";
        QTest::newRow("amount") << true << true << false << "Kinkekaardi salvestamine|Summa puudub või on vigane.";
    }

    void plainChecks()
    {
        QFETCH(bool, clinic);
        QFETCH(bool, kind);
        QFETCH(bool, goods);
        QFETCH(QString, expected);
        GiftSetup s;
        GiftCardDialog dialog(s.newSale());
        dialog.form()->clinicName->setCurrentIndex(clinic ? dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")) : 0);
        // -1 clears the combo, which stands for no pay kind at all; 0 is its first entry.
        dialog.form()->paymentType->setCurrentIndex(kind ? 0 : -1);
        if (goods)
            GiftSetup::tick(dialog, QStringLiteral("KK25"));
        dialog.on_paymentSave_clicked(false);
        QCOMPARE(s.notifier.boxes.size(), 1);
        QCOMPARE(s.notifier.boxes.first().title + "|" + s.notifier.boxes.first().text, expected);
        // The button must be usable again after a refusal, so that the user can correct the form
        // and save. The counter was not asked, so no number is lost on a refused sale.
        QVERIFY(dialog.form()->paymentSave->isEnabled());
        QCOMPARE(s.counterCalls(), 0);
    }

    void numberModeNeedsNumbers()
    {
        GiftSetup s;
        s.setFirm("Modules/giftCardNum", false);
        GiftCardDialog dialog(s.newSale());
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        dialog.form()->paymentType->setCurrentIndex(1);
        // KK50 is ticked first and KK25 second, and neither has a number. The message names KK25,
        // so the check goes by code.
        GiftSetup::tick(dialog, QStringLiteral("KK50"));
        GiftSetup::tick(dialog, QStringLiteral("KK25"));
        QCOMPARE(dialog.form()->paymentAmount->text(), QStringLiteral("75.00"));
        dialog.on_paymentSave_clicked(false);
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Kinkekaardi ( KK25 ) numbri väli peab olema täidetud!"));
        QVERIFY(s.cards().isEmpty());
    }

    // The cash page's entries: receipt or payout, a prepayment kind of the server's day, the
    // user's desk only where the clinic has several, the gift cards' patient.
    void cashEntries_data()
    {
        // The user's desk is 4 in each row. It is written on an entry when the clinic has two
        // desks; with one or none the entry leaves it empty.
        QTest::addColumn<int>("desks");
        QTest::addColumn<QString>("desk");
        QTest::newRow("one desk") << 1 << QString();
        QTest::newRow("two desks") << 2 << "4";
        QTest::newRow("none") << 0 << QString();
    }

    void cashEntries()
    {
        QFETCH(int, desks);
        QFETCH(QString, desk);
        GiftSetup s;
        // The desks belong to clinic 2, the current one. With none wanted the loop does not run
        // and the table stays empty.
        for (int i = 1; i <= desks; ++i)
            QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO CashDesk VALUES (%1, 'Kassa %1', 2)").arg(i)));
        {
            QMutexLocker lock(&s.link.host.mutex);
            s.link.host.serverValues.insert("Pay/desk", 4);
        }
        BillAdminDialog window;
        // "0" is money received and "1" money paid out. The two entries are alike in everything
        // else that is checked.
        for (const QString &direction : {QStringLiteral("0"), QStringLiteral("1")}) {
            const Data::BillPayment entry = window.cashEntry(direction);
            QCOMPARE(entry.parameter(QStringLiteral("direction")), direction);
            QCOMPARE(entry.billType(), 4);
            QCOMPARE(entry.date(), giftNow.date());
            QCOMPARE(entry.clinicId(), quint16(2));
            QCOMPARE(entry.parameter(QStringLiteral("desk")), desk);
            QCOMPARE(entry.parameter(QStringLiteral("cur")), QStringLiteral("EUR"));
        }
    }

    // "Kinkekaardi müümine" opens the window on the gift cards' patient; a sale refreshes the list.
    void giftCardButton()
    {
        GiftSetup s;
        // The button is shown by this setting. The next one names the patient the cards are sold
        // to, as text, the way a firm setting may arrive.
        s.setFirm("Modules/giftCard", true);
        s.setFirm("Modules/giftCardPatient", QStringLiteral("1"));
        BillAdminDialog window;
        auto *button = window.findChild<QToolButton *>(QStringLiteral("addGiftCard"));
        QVERIFY(button);
        QVERIFY(!button->isHidden());
        QVERIFY(window.findChild<QToolButton *>(QStringLiteral("addCashPaymentIn")));
        QVERIFY(window.findChild<QToolButton *>(QStringLiteral("addCashPaymentOut")));
        QSignalSpy refreshed(&window, &BillAdminDialog::paymentsRefreshed);
        Data::BillPayment opened;
        QTimer driver;
        // click() does not return while the window is open, so the sale is made from a timer
        // inside it, as in openAndDelete(). The payment is copied first, because the window is
        // gone when the checks run.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<GiftCardDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            driver.stop();
            opened = dialog->giftPayment();
            dialog->form()->clinicName->setCurrentIndex(dialog->form()->clinicName->findText(QStringLiteral("Kliinik 2")));
            dialog->form()->paymentType->setCurrentIndex(1);
            GiftSetup::tick(*dialog, QStringLiteral("KK50"), 2);
            dialog->on_paymentSave_clicked(false);
        });
        driver.start(10);
        button->click();
        QCOMPARE(opened.patientId(), BuyerId);
        QCOMPARE(opened.parameter(QStringLiteral("direction")), QStringLiteral("0"));
        QCOMPARE(s.cards().size(), 2);
        // One refresh for the whole sale, although two cards were stored.
        QCOMPARE(refreshed.size(), 1);
    }

    // "Maksa ja saada e-mailile": the stored bill re-read, its PDF attached by its number, sent
    // through the server with the bill's own outcome told.
    void email_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("told");
        QTest::newRow("sent") << false << "Arve saadetud!";
        // The expected text is made by the same function the program uses for a status it was
        // given, so the test follows the wording if that changes.
        QTest::newRow("refused") << true << QStringLiteral("Viga teate saatmisel: %1").arg(SMSModel::statusText(999));
    }

    void email()
    {
        QFETCH(bool, failing);
        QFETCH(QString, told);
        GiftSetup s;
        s.link.server->run([failing](DevServer &server, Store &) {
            installMessages(server);
            setMessageQueueFailing(server, failing);
        });
        // The PDF is replaced with a short text that ends in the bill's number. The attachment can
        // then be compared byte for byte, and it proves which bill was sent. The hooks are global,
        // so they are put back after the sale.
        BillHooks hooks;
        hooks.billPdf = [](const Data::Bill &bill) { return QByteArray("%PDF-1.4 bill ") + bill.billNo(); };
        BillHooks::install(hooks);
        // Patient 1 has an e-mail address.
        s.setFirm("Modules/giftCardBills", 1);
        // The first button of the question, which here agrees to the e-mail.
        s.choice = 0;
        GiftCardDialog dialog(s.newSale());
        QVERIFY(!dialog.form()->btnSaveEmail->isHidden());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK25"));
        QTimer sender;
        // The mail window is modal as well. It is recognised by its object name, so any other
        // modal window on the way there is left alone.
        QObject::connect(&sender, &QTimer::timeout, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!window || window->objectName() != QLatin1String("giftCardMail"))
                return;
            sender.stop();
            window->findChild<SMSFormWidget *>()->prepareMessages();
            // A form that refused to prepare leaves its window open: the test ends it.
            if (window->isVisible()) {
                for (const RecordingNotifier::Box &box : s.notifier.boxes)
                    qWarning() << "refused:" << box.text;
                window->reject();
            }
        });
        sender.start(10);
        dialog.on_btnSaveEmail_clicked();
        // The sale counts as finished whether or not the mail went out; a refused mail changes
        // what is told and not what was sold.
        QTRY_COMPARE(refreshed.size(), 1);
        BillHooks::install(BillHooks());
        QVERIFY(s.choices.first().startsWith(QStringLiteral("Kas soovite arve e-mailile saata?")));
        const Data::Bill bill = s.bills().first();
        const QList<Data::Request> sent = s.link.server->requests(Data::SMSSendType);
        QCOMPARE(sent.size(), 1);
        const Data::SMS mail = sent.first().parameter(QStringLiteral("data")).value<Data::SMS>();
        QCOMPARE(mail.type(), 1);
        QCOMPARE(mail.subject(), QStringLiteral("Arve"));
        QCOMPARE(mail.sendTo(), QByteArray("mari.tamm@example.ee"));
        QCOMPARE(mail.attachments().size(), 1);
        QCOMPARE(mail.attachments().first().name(), QStringLiteral("arve_%1.pdf").arg(QString::fromLatin1(bill.billNo())));
        QCOMPARE(mail.attachments().first().mimeType(), QStringLiteral("application/pdf"));
        QCOMPARE(mail.attachments().first().data(), QByteArray("%PDF-1.4 bill ") + bill.billNo());
        // Searched among the boxes, because the sale may tell of other things too.
        QVERIFY(std::any_of(s.notifier.boxes.cbegin(), s.notifier.boxes.cend(),
                            [&](const RecordingNotifier::Box &box) { return box.text == told; }));
        // The bill was re-read by its id before the mail.
        const QList<Data::Request> reads = s.link.server->requests(Data::BillListType);
        // The read may be one of several of this type, so one is looked for that names the bill's
        // id.
        QVERIFY(std::any_of(reads.cbegin(), reads.cend(),
                            [&](const Data::Request &r) { return r.parameter(QStringLiteral("billId")).toUInt() == bill.billId(); }));
    }

    // A bill recipient without an address still gets the form: an e-mail sent from it without
    // an address is refused in the gift card's words and nothing goes out; a firm's e-invoice
    // alone marks the bill with the operator's id and sends no e-mail.
    void mailWithoutAddress_data()
    {
        QTest::addColumn<bool>("einvoice");
        QTest::newRow("e-mail without an address") << false;
        QTest::newRow("e-invoice only") << true;
    }

    void mailWithoutAddress()
    {
        QFETCH(bool, einvoice);
        GiftSetup s;
        s.link.server->run([](DevServer &server, Store &) { installMessages(server); });
        // One recipient for both rows: a person with first and last name, or a firm with a name
        // and a code. Neither gets an e-mail address.
        Data::Patient recipient;
        recipient.setLastName(einvoice ? QStringLiteral("Firma OÜ") : QStringLiteral("Kask"));
        recipient.setFirstName(einvoice ? QString() : QStringLiteral("Kalle"));
        recipient.setIsComp(einvoice);
        recipient.setEst(!einvoice);
        recipient.setPatientCode(einvoice ? "10000001" : "");
        // Storing gives the recipient its id, which the setting below needs, so this has to come
        // first.
        s.link.server->run([&](DevServer &, Store &store) { recipient = storePatient(store, recipient); });
        QVERIFY(recipient.id() != 0);
        BillHooks hooks;
        hooks.billPdf = [](const Data::Bill &bill) { return QByteArray("%PDF-1.4 bill ") + bill.billNo(); };
        BillHooks::install(hooks);
        s.setFirm("Modules/giftCardBills", recipient.id());
        s.setFirm("EInvoice/earveldaja", true);
        s.choice = 0;
        GiftCardDialog dialog(s.newSale());
        QSignalSpy refreshed(&dialog, &GiftCardDialog::refreshView);
        dialog.form()->clinicName->setCurrentIndex(dialog.form()->clinicName->findText(QStringLiteral("Kliinik 2")));
        GiftSetup::tick(dialog, QStringLiteral("KK25"));
        // A value no address field would hold. If the mail window did not open, it would remain
        // and the comparison with an empty address would fail.
        QString shownAddress = QStringLiteral("not shown");
        bool einvoiceOffered = false;
        bool formStayed = false;
        QTimer sender;
        QObject::connect(&sender, &QTimer::timeout, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!window || window->objectName() != QLatin1String("giftCardMail"))
                return;
            sender.stop();
            auto *form = window->findChild<SMSFormWidget *>();
            auto *channel = form->findChild<QGroupBox *>(QStringLiteral("einvoiceGroupBox"));
            auto *operatorCode = form->findChild<QLabel *>(QStringLiteral("einvoiceOperator"));
            shownAddress = form->findChild<QLineEdit *>(QStringLiteral("msgEmail"))->text();
            einvoiceOffered = !channel->isHidden();
            if (einvoice) {
                // Ticking the channel starts a question about the recipient's operator. The form
                // must not be sent before the answer has filled in the code, so it is waited for.
                channel->setChecked(true);
                LinkFixture::waitFor([&] { return !operatorCode->text().isEmpty(); });
            }
            form->prepareMessages();
            // The e-invoice closes the form once the operator has taken it; a refusal keeps it.
            if (einvoice)
                LinkFixture::waitFor([&] { return !window->isVisible(); });
            // Noted before the window is closed by hand, so the two ways of ending can be told
            // apart: a refusal leaves the form open, an e-invoice that was taken closes it. The
            // reject() lets the sale finish in the first case.
            formStayed = window->isVisible();
            if (window->isVisible())
                window->reject();
        });
        sender.start(10);
        dialog.on_btnSaveEmail_clicked();
        QTRY_COMPARE(refreshed.size(), 1);
        BillHooks::install(BillHooks());
        QCOMPARE(shownAddress, QString());
        // The e-invoice is offered to the firm and not to the private person, though the firm
        // setting is on for both.
        QCOMPARE(einvoiceOffered, einvoice);
        // No e-mail goes out in either row: the person has no address, and the firm's bill went by
        // e-invoice. The operator's id on the bill is the trace the latter leaves.
        QCOMPARE(s.link.server->requests(Data::SMSSendType).size(), 0);
        const Data::Bill bill = s.bills().first();
        if (einvoice) {
            QVERIFY(!formStayed);
            QVERIFY(bill.parameter(QStringLiteral("einvoiceid")).startsWith(QStringLiteral("EA-")));
            QVERIFY(std::none_of(s.notifier.boxes.cbegin(), s.notifier.boxes.cend(), [](const RecordingNotifier::Box &box) {
                return box.text == QStringLiteral("Puudub patsiendi e-posti aadress");
            }));
        } else {
            QVERIFY(formStayed);
            QVERIFY(bill.parameter(QStringLiteral("einvoiceid")).isEmpty());
            QVERIFY(std::any_of(s.notifier.boxes.cbegin(), s.notifier.boxes.cend(), [](const RecordingNotifier::Box &box) {
                return box.title == QStringLiteral("E-posti saatmine") && box.text == QStringLiteral("Puudub patsiendi e-posti aadress");
            }));
        }
    }

private:
    // The folder behind the settings paths set in init(). It lives as long as the test object and
    // is deleted with it.
    QTemporaryDir m_settings;
};

// Supplies a main() with a QApplication, which the dialogs need. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(GiftCardTest)
#include "tst_giftcard.moc"
