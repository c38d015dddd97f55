// The Fund's query frame against the stand-in: the signed two passes with the ID card and with
// Mobile-ID, the card's refusals, the PIN kept only for follow-ups, the direct X-tee mode and
// the session rule.

#include "client/src/ehealth/fundanswer.h"
#include "client/src/ehealth/fundsigning.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "tests/ehealth/ehealthfixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslCertificate>

namespace {

QByteArray frameCertsFile(const char *name)
{
    QFile file(QDir(DevServerThread::certificateFolder()).filePath(QLatin1String(name)));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The ID card of the demo person: signs with the person's key when the PIN is right.
class FrameCard : public IdCardSigner
{
public:
    // The same key file is handed to the server's relay in FrameFixture; a signature made with
    // another key would not match the key the relay was given.
    QByteArray key = frameCertsFile("person.key");
    QString goodPin = QStringLiteral("1234");
    // Null means no refusal. The test is isNull(), so a value that is empty but not null still
    // counts as a refusal and is returned as the status word.
    QByteArray refusal; // a status word the card answers with instead of signing
    // Filled before the refusal and PIN checks, so an empty list proves that the card was not
    // called at all, not merely that it did not sign.
    QList<int> kinds;
    QList<int> pinTypes;

    int cardKind() const override { return 1; }
    // The order decides the outcome: the call is recorded, then a set refusal wins over even the
    // right PIN, then the PIN is compared, and a signature is made last. The two early returns
    // leave the signature empty, so a caller has to look at the status word as well as at the
    // signature.
    IdCardSignature sign(int pinType, int kind, const QString &pin, const QByteArray &data,
                         QSsl::KeyAlgorithm) override
    {
        kinds << kind;
        pinTypes << pinType;
        IdCardSignature result;
        if (!refusal.isNull()) {
            result.statusWord = refusal;
            return result;
        }
        if (pin != goodPin) {
            result.statusWord = "63C2";
            return result;
        }
        result.statusWord = "9000";
        result.signature = signDigest(key, data);
        return result;
    }
};

// Ties the simulated card, the PIN prompt and the logged-in user to one server. The session
// callbacks read these members when they are called, so a test may change the method, the pins or
// the card's refusal after construction. A frame built while the method was different may already
// carry an error text, so tests set the method before they build the frame.
struct FrameFixture : EHealthFixture
{
    FrameCard card;
    int method = Data::IdCardAuthMethod;
    // A queue of PIN entries, one taken per prompt. A test that expects more than one prompt must
    // add entries; once the queue is empty, a prompt returns a null string, which stands for the
    // user cancelling.
    QStringList pins{QStringLiteral("1234")};
    QStringList prompts;
    QByteArray certificate = QSslCertificate(frameCertsFile("person.crt"), QSsl::Pem).toDer();

    FrameFixture()
    {
        Data::User user;
        user.setId(2);
        user.setSsid("48001010005");
        user.setLicense("D12345");
        link->host.currentUser = user;
        XteeSession session;
        // Returns the current member instead of a fixed value, so tests can switch to Mobile-ID or
        // password login after the session is installed.
        session.authType = [this] { return method; };
        session.loginSsid = [] { return QByteArray("48001010005"); };
        session.signerCertificate = [this] { return certificate; };
        session.mobileNumber = [] { return QStringLiteral("+37255512345"); };
        session.signer = [this]() -> IdCardSigner * { return &card; };
        session.askPin = [this](QWidget *, const QString &prompt) {
            // Recorded before the queue is looked at, so a cancelled prompt is counted too.
            prompts << prompt;
            return pins.isEmpty() ? QString() : pins.takeFirst();
        };
        XteeSession::install(session);
        link->server->run([](DevServer &server, Store &) {
            XteeRelay::of(server)->setPersonKey(frameCertsFile("person.key"));
        });
    }

    // The list runs from the start of the fixture and is not reset between queries. Indexes and
    // sizes in the tests are therefore cumulative: after one signed query of two requests, the
    // next query's first request is at index 2.
    QList<Data::Request> queries(int type) { return link->server->requests(type); }
};

// Waits until the spy holds count signals in total, then returns the one numbered count. The
// number covers the spy's whole life, so the second query on the same frame is awaited with 2;
// passing 1 would return the first answer again at once. On a timeout a default response comes
// back, and the caller's comparison has to catch it.
Data::Response answer(MispXteeDialog &frame, QSignalSpy &spy, int count = 1)
{
    if (!LinkFixture::waitFor([&] { return spy.count() >= count; }))
        return Data::Response();
    return spy.at(count - 1).at(0).value<Data::Response>();
}

// Builds a successful first answer whose data is size equal bytes in Base64. The frame picks the
// hash kind by the decoded length, so the content does not matter.
Data::Response challengeOf(int size)
{
    Data::Response resp;
    resp.setStatus(Data::StatusSuccess);
    resp.setData(QByteArray(size, '\x05').toBase64());
    return resp;
}

} // namespace

// Each test that talks to the server builds its own fixture, so recorded requests and prompts do
// not leak between tests. The fixture is declared before the window and the frame; C++ destroys
// locals in reverse order, so the frame goes while the objects its callbacks use still exist.
class TestXteeFrame : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the first test. The signal spies need the response type registered
    // to store their arguments, which answer() later unpacks.
    void initTestCase() { Data::registerTypes(); }

    // Follows one query through both passes. The first request carries the service's own code, 15,
    // and the certificate but no signature; its answer brings the challenge. The card signs that,
    // and the second request, with action 2, carries the signature. The caller gets a single
    // answer, the one to the second pass.
    void signedQueryTakesTwoPasses()
    {
        FrameFixture f;
        QWidget window;
        MispXteeDialog frame(QStringLiteral("Hüvitis"), &window);
        QVERIFY(frame.errorText().isEmpty());
        QCOMPARE(frame.subTitle(), QStringLiteral("Palun oodake..."));
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        const QByteArray code = f.demoCode(1);
        frame.show();
        frame.setService(33, 15, code, QVariantMap{{QStringLiteral("ssid"), code}});
        frame.sendRequest(true);
        const Data::Response resp = answer(frame, answers);
        QCOMPARE(resp.status(), int(Data::StatusSuccess));
        QVERIFY(frame.errorText().isEmpty());
        QCOMPARE(FundAnswer(resp).text(QStringLiteral("hyv_maar_kood")), QStringLiteral("TAVA"));
        QCOMPARE(resp.parameter(QStringLiteral("list")).toString(), QStringLiteral("HKj22kRavi"));

        const QList<Data::Request> sent = f.queries(Data::MISPType);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].parameter(QStringLiteral("action")).toInt(), 15);
        // Empty because a new frame has no signature yet. The reused frame further down sends its
        // previous signature in this same field.
        QCOMPARE(sent[0].parameter(QStringLiteral("value")).toByteArray(), QByteArray());
        QCOMPARE(sent[0].parameter(QStringLiteral("cert")).toByteArray(), f.certificate);
        QCOMPARE(sent[0].parameter(QStringLiteral("clinic")).toByteArray(), FirmRegNo);
        QCOMPARE(sent[0].parameter(QStringLiteral("user")).toByteArray(), QByteArray("48001010005"));
        QCOMPARE(sent[0].parameter(QStringLiteral("licNo")).toByteArray(), QByteArray("D12345"));
        QCOMPARE(sent[0].parameter(QStringLiteral("ssid")).toByteArray(), code);
        QCOMPARE(sent[1].parameter(QStringLiteral("action")).toInt(), 2);
        QCOMPARE(sent[1].parameter(QStringLiteral("list")).toByteArray(), QByteArray("HKj22kRavi"));
        const QByteArray signature = sent[1].parameter(QStringLiteral("value")).toByteArray();
        QVERIFY(!QByteArray::fromBase64(signature).isEmpty());
        QCOMPARE(f.card.kinds, QList<int>{0}); // SHA-1 for the 20-byte challenge
        QCOMPARE(f.card.pinTypes, QList<int>{1});
        // Waits 200 ms for something that must not happen. A frame that also emitted the first
        // pass's answer would have two signals and fail here.
        QVERIFY(!QTest::qWaitFor([&] { return answers.count() > 1; }, 200));

        // The prompt says what is signed, for whom and on whose behalf; the PIN is not kept.
        QCOMPARE(f.prompts.size(), 1);
        QVERIFY(f.prompts[0].contains(QStringLiteral("HK hyvitis")));
        QVERIFY(f.prompts[0].contains(QString::fromLatin1(code)));
        QVERIFY(f.prompts[0].contains(QStringLiteral("Demo Hambakliinik OÜ")));
        QVERIFY(!frame.holdsPin());

        // A reused frame sends its last signature first.
        f.pins << QStringLiteral("1234");
        frame.setService(8, 8, code, QVariant());
        frame.sendRequest(true);
        answer(frame, answers, 2);
        QCOMPARE(f.queries(Data::MISPType)[2].parameter(QStringLiteral("value")).toByteArray(), signature);
        QCOMPARE(f.queries(Data::MISPType)[2].parameter(QStringLiteral("list")).toByteArray(), QByteArray("HKj22kProt"));
        QCOMPARE(f.prompts.size(), 2);
    }

    // The columns are the X-tee code, the code of the signed service, and the list name and
    // display text they must lead to. In the first row the two codes disagree: 15 alone gives
    // HKj22kRavi, as the second row shows, but 8 is looked up first and gives HKj22kProt. A code
    // of 0 does not select a row.
    void serviceTable_data()
    {
        QTest::addColumn<int>("xtee");
        QTest::addColumn<int>("misp");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("display");
        QTest::newRow("first row by X-tee code") << 8 << 15 << "HKj22kProt" << "HK proteesimine";
        QTest::newRow("by signed code") << 0 << 15 << "HKj22kRavi" << "HK hyvitis";
        QTest::newRow("second pass") << 46 << 2 << "rta_koondarve" << "RTA koondarve";
        QTest::newRow("tvl_valid") << 38 << 17 << "tvl_valid" << "TVL edastamine";
        QTest::newRow("none keeps") << 0 << 0 << "rta_detail" << "RTA arve info";
    }

    void serviceTable()
    {
        QFETCH(int, xtee);
        QFETCH(int, misp);
        QFETCH(QString, list);
        QFETCH(QString, display);
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        // Gives the frame a known starting service. The last data row passes 0 and 0, finds
        // nothing, and must leave the rta_detail and "RTA arve info" set here; in the other rows
        // these values must be replaced.
        frame.setService(45, 23, QByteArray(), QVariant());
        frame.setService(xtee, misp, QByteArray(), QVariant());
        QCOMPARE(QString::fromLatin1(frame.list()), list);
        QCOMPARE(frame.display(), display);
    }

    // Checks which registration number goes into the first pass, over three queries on one frame:
    // the clinic chosen on the frame, then the session's clinic, then the firm's own number.
    void clinicRule()
    {
        FrameFixture f;
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        // Three separate signed queries, three prompts: no query is started from inside an
        // answer's handler, so the PIN is not carried over.
        f.pins = QStringList{QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("1234")};
        Data::Clinic chosen;
        chosen.setId(5);
        chosen.setRegNo("12345678");
        // Used for one query. The second query must send the session's 87654321 although nobody
        // resets this field in between.
        frame.m_clinic = chosen;
        frame.setService(41, 19, QByteArray(), QVariantMap{{QStringLiteral("year"), 2026}});
        frame.sendRequest(true);
        answer(frame, answers);
        // Once only, then the session's clinic when it has both numbers.
        Data::Clinic session;
        session.setId(3);
        session.setRegNo("87654321");
        session.setLicenceNo("L0001");
        f.link->host.currentClinic = session;
        frame.setService(41, 19, QByteArray(), QVariant());
        frame.sendRequest(true);
        answer(frame, answers, 2);
        // With the licence number gone, the registration number 87654321 alone is not enough and
        // the frame falls back to FirmRegNo.
        session.setLicenceNo(QByteArray());
        f.link->host.currentClinic = session;
        frame.setService(41, 19, QByteArray(), QVariant());
        frame.sendRequest(true);
        answer(frame, answers, 3);
        QStringList firstPasses;
        for (const Data::Request &request : f.queries(Data::MISPType)) {
            // Drops the second passes, which carry action 2, so three queries leave three entries
            // instead of six.
            if (request.parameter(QStringLiteral("action")).toInt() != 2)
                firstPasses << request.parameter(QStringLiteral("clinic")).toString();
        }
        QCOMPARE(firstPasses, (QStringList{QStringLiteral("12345678"), QStringLiteral("87654321"),
                                           QString::fromLatin1(FirmRegNo)}));
    }

    // The last digit of 63Cx is the number of tries left, so 63C0 means the same as 6983, a
    // blocked PIN, while 63C1 to 63C3 are a wrong PIN. A 9000 without a signature must count as a
    // failure too, since there is nothing to send in the second pass.
    void cardRefusals_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QString>("text");
        QTest::newRow("6983") << QByteArray("6983") << "PIN1 blokeeritud!";
        QTest::newRow("63C0") << QByteArray("63C0") << "PIN1 blokeeritud!";
        QTest::newRow("63C1") << QByteArray("63C1") << "Vale PIN kood!";
        QTest::newRow("63C2") << QByteArray("63C2") << "Vale PIN kood!";
        QTest::newRow("63C3") << QByteArray("63C3") << "Vale PIN kood!";
        QTest::newRow("9000 without signature") << QByteArray("9000") << "Viga ID-kaardiga suhtlemisel!";
        QTest::newRow("empty") << QByteArray("") << "Viga ID-kaardiga suhtlemisel!";
        QTest::newRow("other") << QByteArray("6A82") << "Viga ID-kaardiga suhtlemisel!";
    }

    // A refusal ends the query after the first pass: one request on the server, the first answer
    // passed to the caller, and an error text that tells the user why. The PIN must be dropped, or
    // a wrong one would be tried again without asking and use up the card's remaining tries.
    void cardRefusals()
    {
        QFETCH(QByteArray, word);
        QFETCH(QString, text);
        FrameFixture f;
        f.card.refusal = word;
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        frame.setService(33, 15, f.demoCode(1), QVariant());
        frame.sendRequest(true);
        const Data::Response first = answer(frame, answers);
        QCOMPARE(frame.errorText(), text);
        QVERIFY(!first.data().toByteArray().isEmpty()); // the first answer is handed on
        QVERIFY(!frame.holdsPin());
        QCOMPARE(f.queries(Data::MISPType).size(), 1);
        // The next query asks for the PIN again.
        f.card.refusal = QByteArray();
        f.pins << QStringLiteral("1234");
        frame.setService(33, 15, f.demoCode(1), QVariant());
        frame.sendRequest(true);
        answer(frame, answers, 2);
        QCOMPARE(f.prompts.size(), 2);
        QVERIFY(frame.errorText().isEmpty());
    }

    // Cancelling the PIN prompt is the one end where the frame emits no answer: it hides itself
    // and the card is not called. A caller must not count on receivedResponse arriving after each
    // sendRequest.
    void cancelledPinHidesWithoutAnswer()
    {
        FrameFixture f;
        f.pins.clear();
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        frame.show();
        // The parent window is never shown, so isVisible() can be false even after show().
        // isHidden() tells whether the frame itself was hidden explicitly, which is what the later
        // check relies on.
        QVERIFY(frame.isVisible() || !frame.isHidden());
        frame.setService(33, 15, f.demoCode(1), QVariant());
        frame.sendRequest(true);
        QVERIFY(LinkFixture::waitFor([&] { return f.prompts.size() == 1; }));
        QVERIFY(frame.isHidden());
        QVERIFY(!answers.wait(200));
        QVERIFY(f.card.kinds.isEmpty());
    }

    // Maps the challenge length to the kind passed to the card: 20 bytes give 0, 32 give 2, 48
    // give 3 and 64 give 4. A kind of -1 marks a length that fits no digest and must be turned
    // down before the user is asked for a PIN.
    void onlyDigestsAreSigned_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("kind");
        QTest::newRow("SHA-1") << 20 << 0;
        QTest::newRow("SHA-256") << 32 << 2;
        QTest::newRow("SHA-384") << 48 << 3;
        QTest::newRow("SHA-512") << 64 << 4;
        QTest::newRow("33 bytes") << 33 << -1;
        QTest::newRow("1 byte") << 1 << -1;
    }

    void onlyDigestsAreSigned()
    {
        QFETCH(int, size);
        QFETCH(int, kind);
        FrameFixture f;
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        frame.setService(33, 15, QByteArray(), QVariant());
        // Feeds the challenge straight into the frame's slot, with no first request sent. The
        // checks below follow without waiting, so the refusal, or the prompt and the signing, must
        // be finished when this call returns.
        frame.receivedRequestStatus(challengeOf(size));
        if (kind < 0) {
            QCOMPARE(answers.count(), 1);
            QCOMPARE(frame.errorText(), QStringLiteral("Andmete signeerimine ebaõnnestus!"));
            QVERIFY(f.card.kinds.isEmpty());
            QVERIFY(f.prompts.isEmpty());
        } else {
            QCOMPARE(f.card.kinds, QList<int>{kind});
            // The stand-in refuses a signature over a challenge it did not give.
            answer(frame, answers);
            QCOMPARE(f.queries(Data::MISPType).last().parameter(QStringLiteral("action")).toInt(), 2);
        }
    }

    // An answer without data has no challenge to sign. It ends the query at once with the same
    // error text as a challenge of the wrong length, and the caller still gets its one answer.
    void noHashEndsTheQuery()
    {
        FrameFixture f;
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        frame.setService(33, 15, QByteArray(), QVariant());
        Data::Response empty;
        empty.setStatus(2);
        frame.receivedRequestStatus(empty);
        QCOMPARE(answers.count(), 1);
        QCOMPARE(frame.errorText(), QStringLiteral("Andmete signeerimine ebaõnnestus!"));
    }

    // Three queries, two of them started inside the handler of the answer before, share one PIN:
    // six requests, one prompt. The second entry in pins is for the fourth query, started after
    // the PIN was dropped.
    void chainOfThreeAsksOnePin()
    {
        FrameFixture f;
        f.pins = QStringList{QStringLiteral("1234"), QStringLiteral("1234")};
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        const QByteArray code = f.demoCode(1);
        int answered = 0;
        QList<bool> heldDuring;
        connect(&frame, &MispXteeDialog::receivedResponse, &frame, [&](const Data::Response &) {
            ++answered;
            // Taken before any follow-up is started, so it shows that the frame still holds the
            // PIN while the handler runs. It must do so even for the third answer, as it cannot
            // yet know whether another query follows.
            heldDuring << frame.holdsPin();
            if (answered < 3) {
                // The chain runs through 33/15, then 8/8, then 41/19. The new query has to be sent
                // before this handler returns, otherwise the PIN is gone and the user is asked
                // again.
                frame.setService(answered == 1 ? 8 : 41, answered == 1 ? 8 : 19, code, QVariant());
                frame.sendRequest(true);
            }
        });
        frame.setService(33, 15, code, QVariant());
        frame.sendRequest(true);
        QVERIFY(LinkFixture::waitFor([&] { return answered == 3; }));
        QCOMPARE(f.prompts.size(), 1);
        QCOMPARE(heldDuring, (QList<bool>{true, true, true}));
        // The PIN goes once the last answer's handling has returned to the event loop.
        QVERIFY(LinkFixture::waitFor([&] { return !frame.holdsPin(); }));
        QCOMPARE(f.queries(Data::MISPType).size(), 6);
        // Without a follow-up the PIN went: the next query asks again.
        frame.setService(33, 15, code, QVariant());
        frame.sendRequest(true);
        QVERIFY(LinkFixture::waitFor([&] { return answered == 4; }));
        QCOMPARE(f.prompts.size(), 2);
    }

    // With Mobile-ID the challenge goes to the phone service, and the frame asks for the status
    // until it completes, then sends the usual second pass. Neither the PIN prompt nor the card
    // may be used on this path.
    void mobileIdSigns()
    {
        FrameFixture f;
        f.method = Data::MobileIdAuthMethod;
        f.link->server->run([](DevServer &server, Store &) { XteeRelay::of(server)->runningPolls = 2; });
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        frame.setTiming(10, 10000);
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        QStringList subtitles;
        frame.setService(8, 8, f.demoCode(1), QVariant());
        frame.sendRequest(true);
        QVERIFY(LinkFixture::waitFor([&] {
            // The control code is shown while the phone is being waited for, so the subtitles are
            // collected on each turn of the wait. Reading the subtitle once after the answer could
            // miss it.
            if (!subtitles.contains(frame.subTitle()))
                subtitles << frame.subTitle();
            return answers.count() == 1;
        }));
        QVERIFY(subtitles.contains(QStringLiteral("Kontrollkood: 0007")));
        QVERIFY(frame.errorText().isEmpty());
        QCOMPARE(answers.at(0).at(0).value<Data::Response>().status(), int(Data::StatusSuccess));
        const QList<Data::Request> mobile = f.queries(Data::MobileType);
        QCOMPARE(mobile.size(), 4); // the hash, two RUNNING polls, COMPLETE
        QCOMPARE(mobile[0].parameter(QStringLiteral("action")).toString(), QStringLiteral("MobileSignHash"));
        QCOMPARE(mobile[0].parameter(QStringLiteral("SKtype")).toString(), QStringLiteral("REST"));
        QCOMPARE(mobile[0].parameter(QStringLiteral("sscode")).toByteArray(), QByteArray("48001010005"));
        QCOMPARE(mobile[0].parameter(QStringLiteral("mobile")).toString(), QStringLiteral("+37255512345"));
        QCOMPARE(mobile[0].parameter(QStringLiteral("display")).toString(), QStringLiteral("HK proteesimine"));
        // The hash is the same 20-byte challenge that the card would sign, sent decoded rather
        // than as Base64 text.
        QCOMPARE(mobile[0].parameter(QStringLiteral("hash")).toByteArray().size(), 20);
        QCOMPARE(mobile[1].parameter(QStringLiteral("action")).toString(), QStringLiteral("GetMobileSignHashStatus"));
        QCOMPARE(f.queries(Data::MISPType).last().parameter(QStringLiteral("action")).toInt(), 2);
        QVERIFY(f.prompts.isEmpty());
        QVERIFY(f.card.kinds.isEmpty());
    }

    // The first row ends at the first status poll with a cancelled result. In the second the
    // result would be OK, but 100000 running polls keep it out of reach, so the frame's time limit
    // has to end the query.
    void mobileIdEnds_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("polls");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancelled") << "USER_CANCELLED" << 0 << "Autentimine ebaõnnestus - katkestatud kasutaja poolt";
        QTest::newRow("too long") << "OK" << 100000 << "Mobiil-ID allkirjastamine aegus";
    }

    void mobileIdEnds()
    {
        QFETCH(QString, result);
        QFETCH(int, polls);
        QFETCH(QString, text);
        FrameFixture f;
        f.method = Data::MobileIdAuthMethod;
        f.link->server->run([=](DevServer &server, Store &) {
            XteeRelay::of(server)->mobileSignResult = result;
            XteeRelay::of(server)->runningPolls = polls;
        });
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        // The small second value makes the time limit arrive soon; mobileIdSigns uses 10000 there
        // so that its polls can finish.
        frame.setTiming(10, 300);
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        frame.setService(8, 8, f.demoCode(1), QVariant());
        frame.sendRequest(true);
        answer(frame, answers);
        QCOMPARE(frame.errorText(), text);
        // One request means that the second pass was not sent: without a phone signature there is
        // nothing to put in it.
        QCOMPARE(f.queries(Data::MISPType).size(), 1);
    }

    void mobileIdOtherState()
    {
        FrameFixture f;
        f.method = Data::MobileIdAuthMethod;
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        Data::Response status;
        status.setStatus(Data::StatusSuccess);
        // The state sits one level down, in a map under "data" inside the response's data. A state
        // that is neither running, complete nor a known result gives the general failure text.
        status.setData(QVariantMap{{QStringLiteral("data"), QVariantMap{{QStringLiteral("state"), QStringLiteral("EXPIRED")}}}});
        frame.receivedMobileStatus(status);
        QCOMPARE(answers.count(), 1);
        QCOMPARE(frame.errorText(), QStringLiteral("Mobiil-ID allkirjastamine ebaõnnestus"));
        // The data still says EXPIRED, yet no error text may result: a failed status is judged
        // before the state is read. The response is handed on and the text of the previous failure
        // is cleared.
        status.setStatus(Data::StatusFailed);
        frame.receivedMobileStatus(status);
        QCOMPARE(answers.count(), 2);
        QVERIFY(frame.errorText().isEmpty());
    }

    // Goes through three configurations under a password login. Each stage builds a new frame
    // after the settings change, because the error text and the mode are checked right after
    // construction.
    void sessionRule()
    {
        FrameFixture f;
        f.method = Data::PasswordAuthMethod;
        QWidget window;
        {
            MispXteeDialog frame(QStringLiteral("x"), &window);
            QCOMPARE(frame.errorText(),
                     QStringLiteral("Päringu sooritamiseks tuleb Zuvelo programmi siseneda ID kaardi või Mobiil - IDga!"));
            QVERIFY(frame.subTitle() != QStringLiteral("Palun oodake..."));
            QVERIFY(!MispXteeDialog::queriesPossible());
        }
        QVERIFY(f.queries(Data::MISPType).isEmpty());
        QVERIFY(f.queries(Data::XteeType).isEmpty());

        // The direct mode: one unsigned request 94.
        f.link->host.serverValues.insert("Xtee/useXtee", true);
        // The direct mode needs both settings. The last stage removes this one while useXtee stays
        // on, and the frame goes back to signing.
        f.link->host.serverValues.insert("Xtee/oid", QStringLiteral("1.3.6.1.4.1.28284"));
        {
            MispXteeDialog frame(QStringLiteral("x"), &window);
            QVERIFY(frame.errorText().isEmpty());
            QVERIFY(frame.usesXtee());
            QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
            frame.setService(33, 15, f.demoCode(1), QVariantMap{{QStringLiteral("ssid"), f.demoCode(1)}});
            frame.sendRequest(true);
            QCOMPARE(FundAnswer(answer(frame, answers)).text(QStringLiteral("hyv_maar_kood")), QStringLiteral("TAVA"));
            const QList<Data::Request> direct = f.queries(Data::XteeType);
            QCOMPARE(direct.size(), 1);
            // The direct request carries the X-tee code 33 as its action, whereas the signed first
            // pass sends 15 for the same service.
            QCOMPARE(direct[0].parameter(QStringLiteral("action")).toInt(), 33);
            QCOMPARE(direct[0].parameter(QStringLiteral("clinic2")).toByteArray(), FirmRegNo);
            QVERIFY(!direct[0].parameters().contains(QStringLiteral("cert")));
            QVERIFY(f.queries(Data::MISPType).isEmpty());
        }
        // "Xtee/useXtee" without an oid: signed, along the ID-card path.
        f.link->host.serverValues.remove("Xtee/oid");
        {
            MispXteeDialog frame(QStringLiteral("x"), &window);
            QVERIFY(!frame.usesXtee());
            QVERIFY(!frame.errorText().isEmpty());
            QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
            // The error text is set, but sendRequest still runs the query in two signed passes.
            // The fixture's one PIN is enough, as the direct stage asked for none.
            frame.setService(33, 15, f.demoCode(1), QVariant());
            frame.sendRequest(true);
            answer(frame, answers);
            QCOMPARE(f.queries(Data::MISPType).size(), 2);
            // Still the one request from the stage before, as the server's list is cumulative;
            // this query added nothing to it.
            QCOMPARE(f.queries(Data::XteeType).size(), 1);
        }
    }

    void failedFirstAnswerIsHandedOn()
    {
        FrameFixture f;
        // The server holds back its reply to the first pass, so the frame's short time limit
        // produces the failed response. The caller receives it as it is, with no error text on the
        // frame, and no PIN is asked for.
        f.link->server->run([](DevServer &server, Store &) { server.hold(Data::MISPType); });
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        frame.setTiming(10, 300);
        QSignalSpy answers(&frame, &MispXteeDialog::receivedResponse);
        frame.setService(33, 15, QByteArray(), QVariant());
        frame.sendRequest(true);
        QCOMPARE(answer(frame, answers).status(), int(Data::StatusFailed));
        QVERIFY(frame.errorText().isEmpty());
        QVERIFY(f.prompts.isEmpty());
    }

    // The error text already exists after construction under a password login, so showError() can
    // be called without any query. It must go through the notifier as a single warning box, which
    // the fixture records instead of showing.
    void showErrorUsesTheNotifier()
    {
        FrameFixture f;
        f.method = Data::PasswordAuthMethod;
        QWidget window;
        MispXteeDialog frame(QStringLiteral("x"), &window);
        frame.showError();
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes[0].title, QStringLiteral("Viga"));
        QCOMPARE(f.notifier.boxes[0].kind, Notifier::Warning);
    }
};

// Supplies main() with the application object that the widgets above need. The .moc file has to be
// included below because the Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_MAIN(TestXteeFrame)
#include "tst_xteeframe.moc"
