// An orthodontic e-consultation's ten 8 MB pictures through the referral window's transfer
// (image session, submission, ten uploads, close) against the stand-in, beside ten bare
// request-215 uploads of the same bytes into one session, five of each in turns; and the longest
// the GUI thread went without running a timer while a transfer ran (the median over the transfers),
// the transfer awaited by an event loop that never sleeps.

#include "bench/benchtiming.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/medicalresources.h"
#include "client/src/medicalrecord/referralcreationdialog.h"
#include "client/src/medicalrecord/referralmanagers.h"
#include "client/src/medicalrecord/orthoeconsultform.h"
#include "data/core/personalcode.h"
#include "data/stream/requesttype.h"
#include "devserver/medicalrecords.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Zuvelo;

namespace {

const int Pictures = 10;
// A multiple of four, because the picture is filled in 32-bit words; a size that is not would
// leave its last bytes uninitialized.
const int PictureBytes = 8 * 1024 * 1024;

// Photos do not compress: random bytes stand for them.
QByteArray picture(quint32 seed)
{
    QByteArray bytes(PictureBytes, Qt::Uninitialized);
    // The seed fixes the bytes, so each run of the program sends the same pictures.
    QRandomGenerator random(seed);
    // The count is in quint32 values, not bytes: 8,388,608 / 4 = 2,097,152 values fill the buffer
    // exactly.
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), PictureBytes / 4);
    return bytes;
}

EConsultationReferral referral()
{
    // The check digit is computed from the first ten digits and appended, giving eleven. Digits
    // two to seven, 850615, agree with the birthdate set below, so change the two together.
    const QString code = QStringLiteral("4850615012") + QString::number(Data::personalCodeCheckDigit(QStringLiteral("4850615012")));
    EConsultationReferral made;
    made.patient.idDocument = {EST, code};
    made.patient.name = {QStringLiteral("Kati"), QStringLiteral("Karu")};
    made.patient.gender = 1;
    made.patient.birthdate = QDate(1985, 6, 15);
    made.authorOrganization.registrationCode = QStringLiteral("10000001");
    MedicalService service;
    service.codeSystem = CodeSystem::FundPriceCodes;
    service.code = QStringLiteral("3039");
    service.qualifiers.append({CodeSystem::EConsultQualifiers, QString(), QStringLiteral("EOD01"), QStringLiteral("Ortodontia")});
    made.requestedService = service;
    made.performerOrganization = Organization{QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")};
    made.mainDiagnosis = {QStringLiteral("K07.2"), QStringLiteral("Anomaalia"), 2};
    // Counted from today, so the referral is unexpired on whatever day the benchmark runs.
    made.expiryDate = QDate::currentDate().addDays(15);
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Data::registerTypes();
    // Info and debug messages are silenced so that writing them takes no time from either side;
    // warnings still show.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    RecordingNotifier notifier;

    LinkFixture link;
    link.addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"));
    // The handlers are installed before the client connects, so the first request already finds
    // them.
    link.server->run([](DevServer &server, Store &) { installMedicalRecords(server); });
    if (!link.connect())
        return 1;
    link.socket->loginWithPassword(QStringLiteral("mari"), "zuvelo");
    if (!LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }))
        return 1;

    // Made once, before any timing, with seeds 1 to 10: the ten pictures differ from each other,
    // and both sides send the same bytes.
    QList<QByteArray> pictures;
    for (int i = 0; i < Pictures; ++i)
        pictures.append(picture(quint32(i + 1)));
    // The hook is static, set once for every window opened below. The bare session names the same
    // account.
    OrthoEConsultForm::setImageBankAccount([](unsigned) { return QStringLiteral("ZUV1001"); });

    MedicalRecordManagerClient client;
    ReferralStateManager states(&client);
    MedicalResourceQueryManager resources(&client);

    // The GUI thread's longest gap between two timer ticks of 5 ms while the transfer runs.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    bool watching = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // A blocked event loop delivers the tick late, and the time since the tick before is the
    // stall: blocked for 80 ms, the next tick reads about 80. An unblocked loop therefore still
    // reads about 5, not 0. The clock restarts on every tick, watched or not.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (watching)
            longestStall = std::max(longestStall, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticker.start(5);

    bool failed = false;
    QList<double> stalls;
    const auto transfer = [&] {
        ReferralCreationDialog window(&states, &resources);
        // Connected before the send, so the signal cannot be missed. A transfer that stops running
        // without it counts as failed.
        QSignalSpy created(&window, &ReferralCreationDialog::created);
        // Reset after the window is built and just before the send, so neither building it nor the
        // time since the last tick is taken for a stall.
        longestStall = 0;
        sinceTick.restart();
        watching = true;
        window.sendEConsultWithImages(referral(), pictures);
        // Woken by events, never asleep: a wait that slept in steps would be counted as a stall.
        failed = failed || !Bench::waitUntil([&] { return !window.transferRunning(); }, 300000) || created.isEmpty();
        watching = false;
        // One value per transfer, whatever number of times the timing helper calls this; the last
        // lines take their count from the list.
        stalls << double(longestStall);
    };
    const auto bare = [&] {
        // The session body comes from the dialog's own builder, so both sides open their session
        // with the same request.
        const MedicalRecordManagerClient::ServiceResponse session =
            client.createEConsultImageSession(ReferralCreationDialog::imageSessionBody(referral().patient, QStringLiteral("ZUV1001")))
                .waitForResult(60000, {});
        const QString sessionId = session.body.value(QLatin1String("sessionId")).toString();
        // One upload at a time: each answer is awaited before the next picture is sent.
        for (const QByteArray &bytes : qAsConst(pictures)) {
            Data::Request request(Data::MedicalRecordManagerRequest, QString());
            request.setParameter(QStringLiteral("eConsultImage"), QVariant(true));
            request.setParameter(QStringLiteral("sessionId"), QVariant(sessionId));
            request.setParameter(QStringLiteral("file"), QVariant(bytes));
            const Data::Response answer = link.socket->call(&ticker, request, 300000);
            // A status code that is missing or not a number reads as 0 and so fails too.
            failed = failed || answer.parameter(QStringLiteral("statusCode")).toInt() != 200;
        }
        // Closing the session belongs to the measured work, as opening it does, because the
        // transfer does both.
        client.deleteEConsultImageSession(sessionId).waitForResult(60000, {});
    };
    // The first time of the pair is the transfer's, the second the bare uploads'.
    const QPair<double, double> times = Bench::medianInTurns(5, transfer, bare);
    // The two lambdas only raise the flag; it is looked at here, before any figure is printed.
    if (failed) {
        std::fprintf(stderr, "a transfer or an upload failed\n");
        return 1;
    }
    std::printf("ten 8 MB pictures through the e-consultation transfer: %.0f ms\n", times.first);
    std::printf("ten bare 215 uploads of the same bytes:                %.0f ms\n", times.second);
    std::printf("transfer: ratio %.2f (goal <= 1.2)\n", times.first / times.second);
    const double stall = Bench::median(stalls);
    std::printf("longest GUI-thread stall during a transfer: median %.0f ms, at most %.0f ms over %d transfers\n", stall,
                *std::max_element(stalls.begin(), stalls.end()), int(stalls.size()));
    // A median stall of 60 ms gives 0.60.
    std::printf("longest stall: ratio %.2f (goal <= 1: the median longest stall over 100 ms)\n", stall / 100.0);
    OrthoEConsultForm::setImageBankAccount(nullptr);
    return 0;
}
