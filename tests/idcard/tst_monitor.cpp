/*
 * Runs an IDManager against a scripted FakePcsc with a short period and checks which reader events
 * its monitor reports and which card data it keeps. Tests that watch events collect them through
 * watch() in m_events, which init() empties beforehand, and roundsPass() gives the monitor several
 * rounds in which an unwanted event could show up. The fake is built before the manager that
 * points to it, so the manager is destroyed first. The signing tests go through IDManager and
 * IDManagerSigner, with and without a card that was read.
 */
#include "idcard/idmanager.h"
#include "idcard/idmanagersigner.h"
#include "tests/idcard/cardfixtures.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
const QString monitorReader = QStringLiteral("Reader 0");
const int period = 20;
} // namespace

class TestMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listing_data();
    void listing();
    void cardReadOnceThenRemoved();
    void unpluggingClearsCard();
    void unknownAtrIgnored();
    void failingCardRetried();
    void signWithoutCard();
    void signWithKeptCard();
    void stopWithinOnePeriod();

private:
    void watch(IDManager *manager);
    // Waits until the monitor has finished a few more rounds.
    bool roundsPass(FakePcsc &pcsc, int rounds = 3);

    // Events in order of arrival since the test began. The tests compare the full list, so a
    // repeated or extra event fails them too.
    QList<int> m_events;
    QByteArray m_auth;
    QByteArray m_sign;
};

void TestMonitor::initTestCase()
{
    m_auth = Fixture::readFile(QFINDTESTDATA("data/auth_rsa.der"));
    m_sign = Fixture::readFile(QFINDTESTDATA("data/sign_ec.der"));
}

void TestMonitor::init() { m_events.clear(); }

void TestMonitor::watch(IDManager *manager)
{
    // The context object makes Qt queue the call when the signal comes from another thread, so the
    // list is changed on the test's thread alone. Such an event is seen only once the event loop
    // has run, which is why tests call processEvents() before they look.
    connect(manager, &IDManager::readerEvent, this, [this](IDManager::ReaderEvent event) { m_events << event; });
}

bool TestMonitor::roundsPass(FakePcsc &pcsc, int rounds)
{
    // One more than asked, because a listing can be counted while its round is still going on.
    // From 5 listings and 3 rounds the target is 9: when the ninth begins, rounds six to eight are
    // over.
    const int target = pcsc.listings.loadAcquire() + rounds + 1;
    return QTest::qWaitFor([&] { return pcsc.listings.loadAcquire() >= target; }, 5000);
}

void TestMonitor::listing_data()
{
    QTest::addColumn<int>("listResult");
    QTest::addColumn<bool>("noReader");
    QTest::newRow("empty listing") << 0 << true;
    QTest::newRow("listing error") << int(Pcsc::NoService) << false;
}

void TestMonitor::listing()
{
    QFETCH(int, listResult);
    QFETCH(bool, noReader);
    FakePcsc pcsc;
    pcsc.listResult = listResult;
    IDManager manager(&pcsc, period);
    watch(&manager);
    manager.start();
    QVERIFY(roundsPass(pcsc));
    QCoreApplication::processEvents();
    if (noReader) {
        // NoReader is repeated in later rounds and not just told on a change, so three rounds
        // leave at least three of them.
        QVERIFY(m_events.size() >= 3);
        QCOMPARE(m_events.count(IDManager::NoReader), m_events.size());
    } else {
        // A failed listing is no proof that the readers are gone, so it must not be told as
        // NoReader.
        QVERIFY(m_events.isEmpty());
    }
}

void TestMonitor::cardReadOnceThenRemoved()
{
    FakePcsc pcsc;
    pcsc.addReader(monitorReader);
    pcsc.insert(monitorReader, Fixture::eid(m_auth, m_sign));
    IDManager manager(&pcsc, period);
    watch(&manager);
    manager.start();
    QTRY_COMPARE(m_events, QList<int>{IDManager::CardRead});
    QCOMPARE(manager.cardData().kind(), 0);
    // Counted after the card was read: later rounds must not send it a single command while it
    // stays in the reader.
    const int transmits = pcsc.transmits();
    QVERIFY(roundsPass(pcsc));
    QCoreApplication::processEvents();
    QCOMPARE(m_events, QList<int>{IDManager::CardRead});
    QCOMPARE(pcsc.transmits(), transmits);

    // A copy taken before the ejection. It must keep its values after the manager has dropped its
    // own data, as the surname check below shows.
    const CardData before = manager.cardData();
    pcsc.eject(monitorReader);
    QTRY_COMPARE(m_events, (QList<int>{IDManager::CardRead, IDManager::CardRemoved}));
    QVERIFY(manager.cardData().isNull());
    QCOMPARE(before.surname(), QStringLiteral("MÄNNIK"));

    pcsc.insert(monitorReader, Fixture::eid(m_auth, m_sign));
    QTRY_COMPARE(m_events, (QList<int>{IDManager::CardRead, IDManager::CardRemoved, IDManager::CardRead}));
}

void TestMonitor::unpluggingClearsCard()
{
    FakePcsc pcsc;
    // An empty reader listed ahead of the one with the card. It also stays behind when the other
    // is unplugged, so CardRemoved is expected and no NoReader follows.
    pcsc.addReader(QStringLiteral("Other"));
    pcsc.addReader(monitorReader);
    pcsc.insert(monitorReader, Fixture::idemia(m_auth, m_sign));
    IDManager manager(&pcsc, period);
    watch(&manager);
    manager.start();
    QTRY_COMPARE(m_events, QList<int>{IDManager::CardRead});
    QCOMPARE(manager.cardData().kind(), 1);
    pcsc.removeReader(monitorReader);
    QTRY_COMPARE(m_events, (QList<int>{IDManager::CardRead, IDManager::CardRemoved}));
    QVERIFY(roundsPass(pcsc));
    QCoreApplication::processEvents();
    QCOMPARE(m_events.size(), 2);
}

void TestMonitor::unknownAtrIgnored()
{
    FakePcsc pcsc;
    auto card = std::make_shared<FakeCard>();
    card->atr = hexBytes("3B8F8001804F0CA000000306030001000000006A");
    pcsc.addReader(monitorReader);
    pcsc.insert(monitorReader, card);
    IDManager manager(&pcsc, period);
    watch(&manager);
    manager.start();
    QVERIFY(roundsPass(pcsc));
    QCoreApplication::processEvents();
    QVERIFY(m_events.isEmpty());
    // The ATR alone rules the card out, before any command is sent to it.
    QCOMPARE(pcsc.transmits(), 0);
}

void TestMonitor::failingCardRetried()
{
    FakePcsc pcsc;
    auto card = Fixture::thales(m_auth, m_sign);
    // With 6A82 for this one command the whole read fails: no event is sent and no partial data is
    // kept.
    card->on("00A40200025004", {"6A82"});
    pcsc.addReader(monitorReader);
    pcsc.insert(monitorReader, card);
    IDManager manager(&pcsc, period);
    watch(&manager);
    manager.start();
    QVERIFY(roundsPass(pcsc));
    // A count that grows after this point proves that a card which could not be read is tried
    // again in later rounds.
    const int afterFirstRounds = pcsc.sent().count("00A40200025004");
    QVERIFY(roundsPass(pcsc));
    QVERIFY(pcsc.sent().count("00A40200025004") > afterFirstRounds);
    QCoreApplication::processEvents();
    QVERIFY(m_events.isEmpty());
    QVERIFY(manager.cardData().isNull());

    pcsc.insert(monitorReader, Fixture::thales(m_auth, m_sign));
    QTRY_COMPARE(m_events, QList<int>{IDManager::CardRead});
    QCOMPARE(manager.cardData().kind(), 2);
}

void TestMonitor::signWithoutCard()
{
    FakePcsc pcsc;
    IDManager manager(&pcsc, period);
    // The context is opened by hand since the monitor is not started here. Without a card sign()
    // returns an empty status word, which pinStatus() turns into 3.
    QVERIFY(manager.establishContext());
    const CardResponse response = manager.sign(2, 3, QStringLiteral("12345"), QByteArray(48, 'a'), QSsl::Rsa);
    QVERIFY(response.sw.isEmpty());
    QCOMPARE(response.pinStatus(), 3);
    QCOMPARE(pcsc.transmits(), 0);

    IDManagerSigner signer(&manager);
    QCOMPARE(signer.cardKind(), -1);
    const IdCardSignature signature = signer.sign(1, 0, QStringLiteral("1234"), QByteArray(20, 'a'), QSsl::Rsa);
    QVERIFY(!signature.ok());
    QCOMPARE(signature.status, 3);
}

void TestMonitor::signWithKeptCard()
{
    FakePcsc pcsc;
    pcsc.addReader(monitorReader);
    auto card = Fixture::thales(m_auth, m_sign);
    card->fallback = "9000";
    card->on("002A9E9A00", {"5151" "9000"});
    // PIN1 1234 as four digits and eight zero bytes, which makes the length byte 0C (12). The
    // answer 63C1 must come out as status 1 with no signature.
    card->on("002000810C3132333400000000000000" "00", {"63C1"});
    pcsc.insert(monitorReader, card);
    IDManager manager(&pcsc, period);
    watch(&manager);
    manager.start();
    QTRY_COMPARE(m_events, QList<int>{IDManager::CardRead});

    IDManagerSigner signer(&manager);
    QCOMPARE(signer.cardKind(), 2);
    IdCardSignature signature = signer.sign(2, 3, QStringLiteral("12345"), QByteArray(48, 'a'), QSsl::Ec);
    QVERIFY(signature.ok());
    QCOMPARE(signature.statusWord, QByteArray("9000"));
    QCOMPARE(signature.signature, QByteArray("\x51\x51"));
    QCOMPARE(signature.certificate, m_sign);

    signature = signer.sign(1, 2, QStringLiteral("1234"), QByteArray(32, 'a'), QSsl::Ec);
    QVERIFY(!signature.ok());
    QCOMPARE(signature.status, 1);
    QVERIFY(signature.signature.isEmpty());
}

void TestMonitor::stopWithinOnePeriod()
{
    FakePcsc pcsc;
    const int longPeriod = 5000;
    QElapsedTimer timer;
    {
        IDManager manager(&pcsc, longPeriod);
        manager.start();
        // Waits for the first listing, so that stop() meets a monitor at work and not one still
        // starting.
        QTRY_VERIFY(pcsc.listings.loadAcquire() >= 1);
        timer.start();
        manager.stop();
    }
    // The inner block has ended, so the time covers stop() and the destructor. Both together must
    // take less than the 5000 ms that a full wait between rounds would last.
    QVERIFY(timer.elapsed() < longPeriod);
}

QTEST_GUILESS_MAIN(TestMonitor)
#include "tst_monitor.moc"
