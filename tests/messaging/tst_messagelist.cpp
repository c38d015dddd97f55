// The sent-message list (its statements, texts and colours, the cancel menu), the sender of the
// editor's messages, the patient's message panel, and round trips through the stand-in's queue.

#include "client/src/bills/billmessage.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/messaging/billmail.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smshandler.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/messaging/smswidget.h"
#include "data/records/bill.h"
#include "devserver/messages.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/supplier.h"
#include "tests/calendar/calendarfixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "ui_smsformwidget.h"
#include "ui_smswidget.h"

#include <QAbstractItemModelTester>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A signed-in workstation on the stand-in, whose settings the test sets by level.
struct ListStation
{
    // Declared before the socket, which is built on a pointer to it. Members are destroyed in
    // reverse order, so the host outlives the socket.
    CalendarHost host;
    std::unique_ptr<Socket> socket;

    // Signs in in two waited steps: the login goes out only once the socket is connected, and the
    // constructor is left once the socket is authorized. The server must therefore already be
    // running, which is why tests call startServer() first. The clinic, user and time are set
    // before the Socket exists, so it finds a filled host.
    explicit ListStation(LinkFixture &link)
    {
        host.settings = link.host.settings;
        // Clinic 2 can be looked up here because init() has run listClinics() before the test body
        // starts.
        host.currentClinic = ClinicListModel::clinic(2);
        Data::User signedIn;
        signedIn.setId(2);
        signedIn.setLevel(Data::User::DoctorLevel);
        host.currentUser = signedIn;
        host.serverTime = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
        socket = std::make_unique<Socket>(&host);
        socket->start();
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        // These credentials match the user that startServer() adds under id 2, the same id as the
        // user set on the host above.
        socket->loginWithPassword(QStringLiteral("mari"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }
};

// Replaces the whole clinic list with company 1 and clinic 2. A null sender leaves the clinic's
// SMS parameter unset, which is how a test gets a clinic without a sender of its own. The doctor
// list gets user 2, so messages sent by that user can be shown with a name.
void listClinics(const QString &smsSender = QString())
{
    Data::Clinic company;
    company.setId(1);
    company.setName(QStringLiteral("Demo Hambaravi OÜ"));
    Data::Clinic centre;
    centre.setId(2);
    centre.setName(QStringLiteral("Kesklinna kliinik"));
    if (!smsSender.isNull())
        centre.setParameter(QStringLiteral("SMS"), smsSender);
    ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, centre}));
    Data::User mari;
    mari.setId(2);
    mari.setFirstName(QStringLiteral("Mari"));
    mari.setLastName(QStringLiteral("Maasikas"));
    mari.setLevel(Data::User::DoctorLevel);
    Model::instance()->doctorListModel()->setUsers({mari});
}

// Builds one list row. Type 0 is an SMS and gets a phone number as its address; other types get an
// e-mail address. The record type follows the record id: dataId 55 gives type 1, dataId 0 gives
// type 0, meaning the message is about no record. Both times are set to the same value.
Data::SMS message(quint32 id, quint32 patient, int type, int result, quint16 by, const QDateTime &time, quint32 dataId = 0)
{
    Data::SMS sms;
    sms.setId(id);
    sms.setTargetPatientId(patient);
    sms.setType(type);
    sms.setResult(result);
    sms.setUserId(by);
    sms.setUTime(time);
    sms.setCTime(time);
    sms.setSendTo(type == 0 ? QByteArray("37251234567") : QByteArray("mari@example.ee"));
    sms.setFrom("info@demo.ee");
    sms.setSender(QStringLiteral("Hambaravi"));
    // The line break is there for textsAndColours(), which expects the list to show the text on
    // one line.
    sms.setText(QStringLiteral("Rida üks\nrida kaks"));
    sms.setDataId(dataId);
    sms.setDataType(dataId ? 1 : 0);
    return sms;
}

// Messages of patients 7 and 8 in every state that matters, oldest first.
Data::SMSList messageRows()
{
    // The base of all the times. Each message is 100 seconds younger than the one before, so
    // sorting by time gives one definite order.
    const QDateTime t(QDate(2026, 3, 1), QTime(9, 0));
    // Message 6 is the newest and the only one with an attachment. It is built apart because
    // message() takes no attachments.
    Data::SMS withFile = message(6, 7, 1, 99, 2, t.addSecs(500));
    Data::SMSAttachment file;
    file.setId(41);
    file.setName(QStringLiteral("arve_12.pdf"));
    file.setMimeType(QStringLiteral("application/pdf"));
    withFile.setAttachments({file});
    // The result codes are chosen for the filters: 404 is a delivered SMS, 99 a waiting message,
    // 403 is left out of the failed e-mails, and 405 and 12 count as failed. Message 2 alone has a
    // record id, which makes it the one that cancelMenu() can call back. Changing a code or a
    // patient here changes the expected ids in several tests.
    return {message(1, 7, 0, 404, 0, t), message(2, 7, 0, 99, 2, t.addSecs(100), 55), message(3, 7, 1, 403, 2, t.addSecs(200)),
            message(4, 7, 1, 405, 2, t.addSecs(300)), message(5, 8, 0, 12, 2, t.addSecs(400)), withFile};
}

// Reads the id from column 0 of each row, top to bottom, so a comparison with a list checks the
// order as well as the content.
QList<int> ids(const SMSModel &model)
{
    QList<int> found;
    for (int row = 0; row < model.rowCount(); ++row)
        found << model.index(row, 0).data().toInt();
    return found;
}

// Only the id and the three phone numbers vary. The name and e-mail address are fixed because
// tests compare window titles and the filled-in address with them.
Data::Patient patient(quint32 id, const QByteArray &cell, const QByteArray &work, const QByteArray &home)
{
    Data::Patient p;
    p.setCommonId(id);
    p.setFirstName(QStringLiteral("Mari"));
    p.setLastName(QStringLiteral("Tamm"));
    p.setCell(cell);
    p.setPhoneWork(work);
    p.setPhoneHome(home);
    p.setEmail("mari.tamm@example.ee");
    return p;
}

} // namespace

// Qt Test runs the private slots on one object. A slot ending in _data supplies the rows for the
// slot of the same name, and init() and cleanup() surround each row as well as each plain test.
// State shared by a test and its helpers therefore lives in the three pointers at the end of the
// class, and the link exists only in tests that call startServer().
class TestMessageList : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so the record types are registered before any test
    // passes them around in a QVariant.
    void initTestCase() { Data::registerTypes(); }
    // Gives each test a new host, an empty list of recorded boxes and the default clinics. The
    // last matters because some tests replace the clinic list, which is reached through static
    // functions and would otherwise carry over into the next test.
    void init()
    {
        m_fixture = std::make_unique<CalendarFixture>();
        m_boxes = std::make_unique<RecordingNotifier>();
        listClinics();
        // Each question asked through this hook is answered Yes at once, so no modal box waits for
        // a user who is not there.
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
    }
    // Also runs after a failed test, so the question hook does not stay installed. The objects go
    // in the reverse of the order they were made: the link first, then the boxes, then the
    // fixture. Resetting the link is harmless in tests that never started a server, as the pointer
    // is then null.
    void cleanup()
    {
        Questions::setAsk({});
        m_link.reset();
        m_boxes.reset();
        m_fixture.reset();
    }

    // A patient of 0 means all patients, kind 2 means both SMS and e-mail, and result 0 means any
    // state. Result 666 is not matched as a code: it selects the failed messages by leaving out
    // the delivered and waiting codes. Each row gives a piece of the expected statement and the
    // ids it must find.
    void filters_data()
    {
        QTest::addColumn<int>("patient");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QList<int>>("rows");
        // The e-mails of patient 7 are 3 (403), 4 (405) and 6 (99). Leaving out 403 and 99 leaves
        // only 4.
        QTest::newRow("failed e-mails") << 7 << 1 << 666 << "WHERE `patientID` = '7' AND `type` = '1' AND `result` NOT IN ('403', '99') ORDER"
                                        << QList<int>{4};
        // Patient 7 has two SMS, one with 404 and one with 99, so none is left. The SMS with code
        // 12 belongs to patient 8.
        QTest::newRow("failed sms") << 7 << 0 << 666 << "`result` NOT IN ('404', '99')" << QList<int>{};
        // With both kinds the codes left out are 404 and 99, so e-mail 3 with its 403 is listed
        // beside 5 and 4. With no patient and no kind to test, the result condition comes directly
        // after WHERE.
        QTest::newRow("failed both") << 0 << 2 << 666 << "WHERE `result` NOT IN ('404', '99') ORDER" << QList<int>{5, 4, 3};
        // A plain code is compared for equality: of patient 7's messages, 6 and 2 have 99, and the
        // newer one comes first.
        QTest::newRow("one state") << 7 << 2 << 99 << "WHERE `patientID` = '7' AND `result` = '99' ORDER" << QList<int>{6, 2};
        // With no filter at all the statement has no WHERE, and the rows come out in the reverse
        // of the order messageRows() gives them.
        QTest::newRow("everything") << 0 << 2 << 0 << "FROM `smsList` ORDER BY uTime DESC" << QList<int>{6, 5, 4, 3, 2, 1};
    }
    void filters()
    {
        QFETCH(int, patient);
        QFETCH(int, kind);
        QFETCH(int, result);
        QFETCH(QString, condition);
        QFETCH(QList<int>, rows);
        // The table must be filled before the model is built, because the rows are compared
        // without any reload in between.
        CreateTables::createSMSList(messageRows());
        SMSModel model(patient, kind, result);
        // The tester watches the model for as long as both live and reports a broken model rule as
        // a failure of the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Only a fragment is compared, so the column list may change freely. On failure the full
        // statement is printed.
        QVERIFY2(model.statement().contains(condition), qPrintable(model.statement()));
        QCOMPARE(ids(model), rows);
    }

    // The rows run newest first, so row r holds message 6 - r: row 5 is message 1, row 4 is
    // message 2 and row 0 is message 6. The row numbers below are to be read that way.
    void textsAndColours()
    {
        CreateTables::createSMSList(messageRows());
        SMSModel model(0, 2, 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(ids(model), (QList<int>{6, 5, 4, 3, 2, 1}));
        const auto cell = [&](int row, int column) { return model.index(row, column).data().toString(); };
        // The colour is read from the background of column 3. The checks show that an SMS is
        // coloured by its state, while e-mails 3 (403) and 4 (405) share one colour.
        const auto colour = [&](int row) { return model.index(row, 3).data(Qt::BackgroundRole).value<QBrush>().color().name(); };
        QCOMPARE(colour(5), QStringLiteral("#abfd9f")); // delivered SMS
        QCOMPARE(colour(4), QStringLiteral("#fed9c0")); // waiting SMS
        QCOMPARE(colour(3), QStringLiteral("#fefcab")); // e-mail, whatever its state
        QCOMPARE(colour(2), QStringLiteral("#fefcab"));
        // Message 1 has user id 0, which is shown as an automatic notice. Message 2 has user id 2,
        // whose name comes from the doctor list filled in listClinics().
        QCOMPARE(cell(5, 8), QStringLiteral("automaatne teavitus"));
        QCOMPARE(cell(4, 8), QStringLiteral("Mari Maasikas"));
        QCOMPARE(cell(4, 4), QStringLiteral("Rida üks rida kaks"));
        QCOMPARE(cell(4, 6), QStringLiteral("sms"));
        QCOMPARE(cell(3, 6), QStringLiteral("email"));
        QCOMPARE(cell(4, 7), QStringLiteral("Saatmisel"));
        // Row 1 is message 5 with code 12, which has no text of its own and is shown as unknown.
        QCOMPARE(cell(1, 7), QStringLiteral("Teadmata"));
        // Message 2 is 100 seconds after 09:00, that is 09:01:40, and the list shows it to the
        // minute without rounding up.
        QCOMPARE(cell(4, 9), QStringLiteral("01.03.26 09:01"));
        QCOMPARE(cell(5, 5), QStringLiteral("Hambaravi"));      // an SMS names its sender
        QCOMPARE(cell(3, 5), QStringLiteral("info@demo.ee"));   // an e-mail its address
        QCOMPARE(model.headerData(7, Qt::Horizontal).toString(), QStringLiteral("Olek"));
        // Column 0 holds the id that ids() reads, and it has no heading.
        QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());

        // getSMS() takes a row number, not an id, and returns the record together with its
        // attachments. Row 0 is message 6, the one with a file.
        const Data::SMS full = model.getSMS(0);
        QCOMPARE(full.id(), 6);
        QCOMPARE(full.targetPatientId(), 7u);
        QCOMPARE(full.sendTo(), QByteArray("mari@example.ee"));
        QCOMPARE(full.attachments().size(), 1);
        QCOMPARE(full.attachments().first().name(), QStringLiteral("arve_12.pdf"));
        QCOMPARE(full.attachments().first().id(), 41);
        // Row 1 is message 5, which has no file, so the attachments belong to the row asked for
        // and not to the one read before it.
        QVERIFY(model.getSMS(1).attachments().isEmpty());
    }

    // Pairs result codes with the texts a user sees. Other tests compare whole messages with the
    // texts of 13, 404 and 999, so those have to agree with these rows.
    void statusTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("13") << 13 << "vigane mobiili number.";
        QTest::newRow("404") << 404 << "Kohale toimetatud";
        QTest::newRow("409") << 409 << "Ootel - tel levist väljas, välja lülitatud või SMSi maht telefonis täis";
        QTest::newRow("999") << 999 << "tehniline viga - palun proovige hiljem uuesti.";
        // Only the low 16 bits of a code count: 65536 + 404 is 65940, and its low 16 bits are 404
        // again.
        QTest::newRow("16 bits") << 65536 + 404 << "Kohale toimetatud";
        // Codes without a text fall back to the same word. Among them is 111, the code a call-back
        // writes, which is why a cancelled message reads as unknown in roundTrip().
        for (int unknown : {12, 100, 111, 408})
            QTest::newRow(qPrintable(QString::number(unknown))) << unknown << "Teadmata";
    }
    void statusTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(SMSModel::statusText(code), text);
    }

    // Shows that offering the cancel action and carrying it out follow different conditions. A
    // delivered message is offered nothing, a waiting one gets a menu text naming its kind, and a
    // call-back leaves only for a waiting message that is about a record. Each call-back that is
    // tried asks for the list to be read again, even when it cannot be sent.
    void cancelMenu()
    {
        startServer();
        ListStation station(*m_link);
        // Recording has to be on before the first deleteSMS(), since the checks below read the
        // requests the server has noted.
        m_link->server->run([](DevServer &server, Store &) { server.setRecording(true); });
        CreateTables::createSMSList(messageRows());
        SMSModel model(7, 2, 0);
        SMSManagerView view;
        view.setModel(&model);
        QSignalSpy refreshed(&view, &SMSManagerView::refreshView);
        // Finds the row by message id, as the rows are in order of time. For patient 7 the ids are
        // 6, 4, 3, 2, 1, so message 2 is in row 3.
        const auto select = [&](int id) { view.setCurrentIndex(model.index(ids(model).indexOf(id), 1)); };
        select(1);
        QCOMPARE(view.cancelActionText(), QString());
        select(6);
        QCOMPARE(view.cancelActionText(), QStringLiteral("Kustuta e-mail"));
        // Waiting, but about no record: not called back.
        view.deleteSMS();
        QCOMPARE(refreshed.count(), 0);
        select(2);
        QCOMPARE(view.cancelActionText(), QStringLiteral("Kustuta SMS"));
        view.deleteSMS();
        QCOMPARE(refreshed.count(), 1);
        // The server takes the request in its own time, so the test waits for it to arrive before
        // reading it.
        QVERIFY(LinkFixture::waitFor([&] { return !m_link->server->requests(Data::SMSSendType).isEmpty(); }));
        const Data::SMS sent = m_link->server->requests(Data::SMSSendType).last().parameter(QStringLiteral("data")).value<Data::SMS>();
        QCOMPARE(sent.id(), 2);
        // The call-back is the message itself sent again with result 111.
        QCOMPARE(sent.result(), 111);
        // One request in all: the earlier deleteSMS() on message 6 sent nothing.
        QCOMPARE(m_link->server->requests(Data::SMSSendType).size(), 1);
        QVERIFY(m_boxes->boxes.isEmpty());

        // With the link down the call-back never leaves: the user is told, the list is read again.
        m_link->server.reset();
        // Waits until the socket has noticed that the server is gone. Without this, deleteSMS()
        // could still find the link up and take the other path.
        QVERIFY(LinkFixture::waitFor([&] { return station.socket->linkState() != Socket::Connected; }));
        // Message 2 is still selected here, so this is the same call-back as before, now without a
        // link.
        view.deleteSMS();
        QCOMPARE(refreshed.count(), 2);
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes.first().text, LinkTexts::linkDown());
    }

    // The cell number is taken as it stands. The work number and then the home number are taken
    // only if they look like mobile numbers, and if none fits the field stays empty.
    void recipient_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QByteArray>("work");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("chosen");
        // The cell number wins although the same digits are turned down as a work or home number
        // in the rows below.
        QTest::newRow("cell first") << QByteArray("6123456") << QByteArray("55555555") << QByteArray() << "6123456";
        // Both numbers pass as mobile, and the work number is asked before the home number.
        QTest::newRow("mobile work") << QByteArray() << QByteArray("+37281123456") << QByteArray("51111111") << "+37281123456";
        QTest::newRow("mobile home") << QByteArray() << QByteArray("6123456") << QByteArray("51111111") << "51111111";
        QTest::newRow("landline") << QByteArray() << QByteArray() << QByteArray("6123456") << "";
        // The blank after the country prefix keeps the number from counting as mobile. The next
        // row has the same digits without the blank and is taken unchanged, prefix included.
        QTest::newRow("blank after prefix") << QByteArray() << QByteArray("00372 51234567") << QByteArray() << "";
        QTest::newRow("no blank") << QByteArray() << QByteArray("0037251234567") << QByteArray() << "0037251234567";
    }
    // The handler writes into the form of the editor it is given, so the editor is declared first
    // and outlives it. No server is needed, as choosing a number is done locally.
    void recipient()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, work);
        QFETCH(QByteArray, home);
        QFETCH(QString, chosen);
        SMSFormWidget editor;
        SmsHandler handler(&editor, nullptr);
        handler.setPatient(patient(7, cell, work, home));
        QCOMPARE(editor.form()->smsPhoneNumber->text(), chosen);
        QCOMPARE(editor.form()->msgEmail->text(), QStringLiteral("mari.tamm@example.ee"));
    }

    // The order of choice for the SMS sender is the clinic's own parameter, then the firm's
    // setting, then a built-in name. An invalid QVariant in the second column means the setting is
    // not stored at all.
    void senderAndParameters_data()
    {
        QTest::addColumn<QString>("clinicSender");
        QTest::addColumn<QVariant>("firmSender");
        QTest::addColumn<QString>("sender");
        QTest::newRow("clinic") << "Kesklinn" << QVariant(QStringLiteral("Firma")) << "Kesklinn";
        QTest::newRow("firm") << QString() << QVariant(QStringLiteral("Firma")) << "Firma";
        QTest::newRow("nothing") << QString() << QVariant() << "Hambaravi";
        QTest::newRow("firm empty") << QString() << QVariant(QString(QLatin1String(""))) << "Hambaravi";
    }
    // Sends an SMS and an e-mail with a single call and then reads the two recorded requests,
    // checking what each carries and what it leaves out.
    void senderAndParameters()
    {
        QFETCH(QString, clinicSender);
        QFETCH(QVariant, firmSender);
        QFETCH(QString, sender);
        startServer();
        ListStation station(*m_link);
        // Lists the clinics again, now with the sender of this row. init() had listed them without
        // one.
        listClinics(clinicSender);
        if (firmSender.isValid())
            station.host.set("SMSSettings/smsReq", firmSender);
        m_link->server->run([](DevServer &server, Store &) { server.setRecording(true); });

        SMSWidget panel;
        Data::Appoint visit;
        visit.setAppId(31);
        visit.setAppClinicId(2);
        // The visit is set before the patient here and after the patient in roundTrip(). The
        // messages are tied to the visit in both orders.
        panel.handler()->setAppoint(visit);
        panel.setPatient(patient(7, "51234567", QByteArray(), QByteArray()));
        SMSFormWidget *editor = panel.form()->form;
        // The kind is 0 for SMS, 1 for e-mail and 2 for both. The two flags follow it throughout
        // these tests: (0, true, false), (1, false, true) and (2, true, true).
        editor->setMessageKind(2, true, true);
        editor->form()->smsGroupBox->setChecked(true);
        editor->form()->emailGroupBox->setChecked(true);
        editor->form()->msgTextEdit->setPlainText(QStringLiteral("Tere"));
        editor->form()->msgSubject->setText(QStringLiteral("Teade"));
        editor->form()->input_senderEmailAddress->setText(QStringLiteral("kliinik@demo.ee"));
        editor->form()->input_replyToEmailAddress->setText(QStringLiteral("vastus@demo.ee"));
        QSignalSpy sent(panel.handler(), &SmsHandler::messageSent);
        // Sending is finished when this call returns: the signal count and the requests are read
        // right after it without waiting.
        editor->prepareMessages();
        // Two messages leave but the signal comes once, for the whole sending.
        QCOMPARE(sent.count(), 1);
        QVERIFY(m_boxes->boxes.isEmpty());
        const QList<Data::Request> requests = m_link->server->requests(Data::SMSSendType);
        // The SMS goes out first and the e-mail second, and the indexes below rely on that order.
        QCOMPARE(requests.size(), 2);
        const Data::SMS sms = requests[0].parameter(QStringLiteral("data")).value<Data::SMS>();
        QCOMPARE(sms.type(), 0);
        QCOMPARE(sms.sender(), sender);
        // A new message starts with result 100, a code that statusTexts_data() lists among those
        // without a text.
        QCOMPARE(sms.result(), 100);
        // Type 1 together with id 31 ties the message to the visit set above.
        QCOMPARE(sms.dataType(), 1);
        QCOMPARE(sms.dataId(), 31u);
        QCOMPARE(sms.targetPatientId(), 7u);
        // For an SMS these parameters are missing altogether, not sent empty. The e-mail has the
        // reply-to address but no html, as the text was typed as plain text.
        QVERIFY(!requests[0].parameters().contains(QStringLiteral("html")));
        QVERIFY(!requests[0].parameters().contains(QStringLiteral("replyTo")));
        const Data::SMS mail = requests[1].parameter(QStringLiteral("data")).value<Data::SMS>();
        QCOMPARE(mail.type(), 1);
        QCOMPARE(requests[1].parameter(QStringLiteral("replyTo")).toString(), QStringLiteral("vastus@demo.ee"));
        QVERIFY(!requests[1].parameters().contains(QStringLiteral("html")));
        // Sent: the form is cleared.
        QCOMPARE(editor->form()->msgTextEdit->toPlainText(), QString());
    }

    // Follows three ways a sending can fail: the service refuses the number, the service is down,
    // and there is no link. In each case sendMessage() returns a text through its second argument,
    // and only the editor's path shows a box.
    void failures()
    {
        startServer();
        ListStation station(*m_link);
        SMSWidget panel;
        // The landline reaches the form because a cell number is taken unchecked, so it is the
        // service that turns it down.
        panel.setPatient(patient(7, "6123456", QByteArray(), QByteArray()));
        SMSFormWidget *editor = panel.form()->form;
        editor->setMessageKind(0, true, false);
        editor->form()->msgTextEdit->setPlainText(QStringLiteral("Tere"));
        QSignalSpy sent(panel.handler(), &SmsHandler::messageSent);
        // Counts the settings written so far. An equal count after the failed sending shows that
        // nothing was stored, the reply-to address included.
        const int writes = station.host.writes;
        editor->prepareMessages();
        QCOMPARE(sent.count(), 0);
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].text, QStringLiteral("Viga teate saatmisel: vigane mobiili number."));
        // The text stays for a new attempt, and nothing remembers the reply-to address.
        QCOMPARE(editor->form()->msgTextEdit->toPlainText(), QStringLiteral("Tere"));
        QCOMPARE(station.host.writes, writes);

        // The service down: its own code.
        m_link->server->run([](DevServer &server, Store &) { setMessageQueueFailing(server, true); });
        QString down;
        // Calls the static sender directly, without an editor. The expected text is the one for
        // code 999.
        QVERIFY(!SMSWidget::sendMessage(message(0, 7, 0, 100, 2, QDateTime()), &down));
        QCOMPARE(down, QStringLiteral("tehniline viga - palun proovige hiljem uuesti."));

        // Without a link the answer names no code.
        m_boxes->boxes.clear();
        // Destroying the socket leaves no link at all, and the sending fails at once instead of
        // waiting for an answer.
        station.socket.reset();
        QString error;
        QVERIFY(!SMSWidget::sendMessage(message(0, 7, 0, 100, 2, QDateTime()), &error));
        QCOMPARE(error, QStringLiteral("Teadmata"));
        // sendMessage() puts up no box of its own. Telling the user is left to the caller, who
        // gets the text.
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    // Compares a panel that is its own window with one embedded in a card. Only the window carries
    // the patient's name in its title. The rest follows the two kind filters and what a later
    // answer does to the list.
    void panel()
    {
        startServer();
        ListStation station(*m_link);
        SMSWidget window(nullptr, true);
        QWidget card;
        // The card is its parent and deletes it, so the test must not.
        SMSWidget &embedded = *new SMSWidget(&card, false);
        window.setPatient(patient(7, "51234567", QByteArray(), QByteArray()));
        embedded.setPatient(patient(7, "51234567", QByteArray(), QByteArray()));
        QCOMPARE(window.windowTitle(), QStringLiteral("SMS lühisõnumid ja e-kirjad: Mari Tamm"));
        QCOMPARE(embedded.windowTitle(), QStringLiteral("SMS lühisõnumid ja e-kirjad"));

        // The view has no model until the first answer to setPatient() has arrived, so the model
        // can only be fetched after this wait.
        QVERIFY(LinkFixture::waitFor([&] { return window.form()->emailTreeView->model() != nullptr; }));
        QAbstractItemModel *model = window.form()->emailTreeView->model();
        auto *messages = qobject_cast<SMSModel *>(model);
        QVERIFY(messages);
        // Unticking the only box ticks it again.
        window.form()->filterEmail->click();
        // Both boxes start ticked. Taking e-mail away leaves kind 0, SMS only.
        QCOMPARE(messages->kind(), 0);
        // This click would leave no kind at all, so the box is ticked again and the kind stays 0.
        window.form()->filterSMS->click();
        QVERIFY(window.form()->filterSMS->isChecked());
        QCOMPARE(messages->kind(), 0);
        window.form()->filterEmail->click();
        // E-mail is back beside SMS, which gives kind 2. Unticking SMS next leaves e-mail only,
        // kind 1, and that stays in force for the answers below.
        QCOMPARE(messages->kind(), 2);
        window.form()->filterSMS->click();
        QCOMPARE(messages->kind(), 1);

        // A second answer reloads the model, keeping the kind.
        Data::Response answer(Data::SMSListType, QVariant::fromValue(messageRows()));
        answer.setStatus(Data::StatusSuccess);
        // The answer is handed to the panel directly, so its rows are known exactly and the server
        // plays no part.
        window.setSMSList(answer);
        // The model object stays the same across answers, so pointers to it remain valid. Rows 6,
        // 4 and 3 are the e-mails of messageRows(), because the filter still stands at kind 1.
        QCOMPARE(window.form()->emailTreeView->model(), model);
        QCOMPARE(ids(*messages), (QList<int>{6, 4, 3}));
        // A failed answer keeps what is listed.
        Data::Response failed(Data::SMSListType, QVariant());
        // The status decides, not the value: a failed answer is not read as an empty list.
        failed.setStatus(Data::StatusFailed);
        window.setSMSList(failed);
        QCOMPARE(ids(*messages), (QList<int>{6, 4, 3}));
        // value(0) gives a default box when none was recorded, so a missing message shows up as a
        // failed comparison and not as an index out of range. The other tests use it in the same
        // way.
        QCOMPARE(m_boxes->boxes.value(0).text, QStringLiteral("Sõnumite laadimine ebaõnnestus."));
    }

    void roundTrip()
    {
        startServer();
        const QDateTime start(QDate(2026, 3, 4), QTime(10, 0));
        // The server reads this clock through the function below while the test moves it, hence
        // the atomic value. The function holds its own shared pointer, so the clock lives as long
        // as the server may ask for it.
        auto clock = std::make_shared<QAtomicInteger<qint64>>(start.toMSecsSinceEpoch());
        m_link->server->run([clock](DevServer &server, Store &) {
            server.setClock([clock] { return QDateTime::fromMSecsSinceEpoch(clock->loadAcquire()); });
            // As in ./run: the supplier's order e-mails are told apart from a patient's.
            installSupplier(server);
        });
        ListStation station(*m_link);
        SMSWidget panel(nullptr, true);
        panel.setPatient(patient(7, "51234567", QByteArray(), QByteArray()));
        SMSFormWidget *editor = panel.form()->form;
        Data::Appoint visit;
        visit.setAppId(31);
        visit.setAppClinicId(2);
        panel.handler()->setAppoint(visit);
        editor->setMessageKind(2, true, true);
        editor->form()->smsGroupBox->setChecked(true);
        editor->form()->emailGroupBox->setChecked(true);
        editor->form()->msgTextEdit->setPlainText(QStringLiteral("Tere"));
        editor->form()->msgSubject->setText(QStringLiteral("Teade"));
        editor->form()->input_senderEmailAddress->setText(QStringLiteral("kliinik@demo.ee"));
        editor->prepareMessages();
        QVERIFY(m_boxes->boxes.isEmpty());
        QTreeView *view = panel.form()->emailTreeView;
        // The test never asks for this list: the panel reads it again by itself after a sending.
        QVERIFY(LinkFixture::waitFor([&] { return view->model() && view->model()->rowCount() == 2; }));
        QCOMPARE(view->model()->index(0, 7).data().toString(), QStringLiteral("Saatmisel"));
        QCOMPARE(view->model()->index(1, 7).data().toString(), QStringLiteral("Saatmisel"));

        // The SMS about the visit is called back while it waits.
        auto *messages = qobject_cast<SMSModel *>(view->model());
        // Looks a message up by its type, since the two were sent at the same clock time and their
        // order in the list is not relied on. It returns an empty text when no row has that type.
        const auto stateOf = [&](int type) {
            for (int row = 0; row < messages->rowCount(); ++row) {
                if (messages->getSMS(row).type() == type)
                    return messages->index(row, 7).data().toString();
            }
            return QString();
        };
        // With only two rows, the SMS is in row 1 if it is not in row 0.
        const int smsRow = messages->getSMS(0).type() == 0 ? 0 : 1;
        view->setCurrentIndex(view->model()->index(smsRow, 1));
        // deleteSMS() works on the current row, so the row has to be selected first. The cast
        // relies on the form's view being an SMSManagerView.
        static_cast<SMSManagerView *>(view)->deleteSMS();
        // The call-back stores a code without a text, so the state turns to unknown once the list
        // has been read again.
        QVERIFY(LinkFixture::waitFor([&] { return stateOf(0) == QLatin1String("Teadmata"); }));
        QCOMPARE(stateOf(1), QStringLiteral("Saatmisel"));

        // The delivery service reports the e-mail delivered a while later; the cancelled one stays.
        clock->storeRelease(start.addSecs(60).toMSecsSinceEpoch());
        // The clock has just been moved 60 seconds on. The list must be asked for again, because
        // nothing tells the panel that time has passed.
        panel.getSMSList();
        QVERIFY(LinkFixture::waitFor([&] { return stateOf(1) == QLatin1String("Kohale toimetatud"); }));
        QCOMPARE(stateOf(0), QStringLiteral("Teadmata"));

        // A landline is refused by the service.
        editor->setMessageKind(0, true, false);
        // Overwrites the mobile number that setPatient() had put into the form.
        editor->setPhoneNumber(QStringLiteral("6123456"));
        editor->form()->msgTextEdit->setPlainText(QStringLiteral("Tere"));
        editor->prepareMessages();
        QCOMPARE(m_boxes->boxes.value(0).text, QStringLiteral("Viga teate saatmisel: vigane mobiili number."));
    }

    // Follows a bill from the dialog to the patient's message list. The bill's patient carries
    // only an id, so the address in the editor has to come from the server.
    void billByEmail()
    {
        startServer();
        // startServer() installs only the message side. installPatients() lets the server answer
        // for patients too, which the dialog needs to find the owner's address.
        m_link->server->run([](DevServer &server, Store &store) {
            seedDemoPatients(store);
            installPatients(server);
        });
        ListStation station(*m_link);
        Data::Bill bill(12);
        bill.setBillNo("2026-0042");
        Data::Patient owner;
        owner.setCommonId(1);
        bill.setPatient(owner);
        BillMailDialog dialog(bill, QByteArray("%PDF-1.4 arve"));
        SMSFormWidget *editor = dialog.editor();
        // The address is read straight after the dialog is built, without a wait, so it must be in
        // place when the constructor returns. The same holds for the attached PDF.
        QCOMPARE(editor->form()->msgEmail->text(), QStringLiteral("mari.tamm@example.ee"));
        QCOMPARE(editor->form()->attachments->count(), 1);
        editor->form()->msgTextEdit->setPlainText(QStringLiteral("Teie arve"));
        editor->form()->msgSubject->setText(QStringLiteral("Arve"));
        editor->form()->input_senderEmailAddress->setText(QStringLiteral("kliinik@demo.ee"));
        editor->prepareMessages();
        QVERIFY2(m_boxes->boxes.isEmpty(), qPrintable(m_boxes->boxes.value(0).text));
        // A successful sending closes the dialog by itself, with the accepted result.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // The patient's list names the attachment; a bill without its PDF is not offered.
        SMSWidget panel;
        panel.setPatient(owner);
        QVERIFY(LinkFixture::waitFor([&] { return panel.form()->emailTreeView->model()
                                                  && panel.form()->emailTreeView->model()->rowCount() == 1; }));
        const Data::SMS mail = qobject_cast<SMSModel *>(panel.form()->emailTreeView->model())->getSMS(0);
        QCOMPARE(mail.type(), 1);
        // The file name is made from the bill number: 2026-0042 gives arve_2026-0042.pdf.
        QCOMPARE(mail.attachments().value(0).name(), QStringLiteral("arve_2026-0042.pdf"));
        // With no PDF data the user gets a message and no dialog opens. A modal dialog here would
        // keep the test waiting.
        BillMailDialog::run(nullptr, bill, QByteArray());
        QCOMPARE(m_boxes->boxes.value(0).text, QStringLiteral("Arve PDF-faili ei õnnestunud koostada."));
    }

    // Each row lists the keys stored as true at the user's level. The sender and the reply-to
    // address are chosen separately, and both fall back to the clinic's address.
    void senderChoices_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("replyTo");
        QTest::newRow("nothing stored") << QStringList() << "kliinik@demo.ee" << "kliinik@demo.ee";
        // Two sender keys are stored at once, and the user's own address wins over the clinic's.
        // The reply-to address follows its own key to the company.
        QTest::newRow("user over clinic") << QStringList{"sendUserEmail", "sendClinicEmail", "replyToCompanyEmail"}
                                          << "mari@demo.ee" << "info@demo.ee";
        // The no-reply sender is chosen but has no address, so the next stored choice, the
        // company, is used. noReplySender() is the counterpart with the address set.
        QTest::newRow("no-reply unset") << QStringList{"sendQuorvalentEmail", "sendCompanyEmail"} << "info@demo.ee"
                                        << "kliinik@demo.ee";
    }
    void senderChoices()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, sender);
        QFETCH(QString, replyTo);
        emailAddresses();
        // Level 2 is the user's level, read back below through levels[2]. The other levels seen in
        // this class are 0 for the firm and 1.
        for (const QString &key : stored)
            m_fixture->host.set(("SettingsDialog/" + key).toUtf8(), true, 2);
        SMSFormWidget editor;
        editor.setMessageKind(1, false, true);
        QCOMPARE(editor.form()->input_senderEmailAddress->text(), sender);
        QCOMPARE(editor.form()->input_replyToEmailAddress->text(), replyTo);
        // The choice cannot be picked while no no-reply address is stored.
        QVERIFY(!editor.form()->radioBtn_senderQuorvalent->isEnabled());

        // One click does two things: it fills the address field and stores the choice, both
        // checked below.
        editor.form()->radioBtn_senderCompany->click();
        QCOMPARE(editor.form()->input_senderEmailAddress->text(), QStringLiteral("info@demo.ee"));
        const auto &user = m_fixture->host.levels[2];
        QCOMPARE(user.value("SettingsDialog/sendCompanyEmail").toBool(), true);
        // The fallback given to value() is true, so a key that is missing would fail. The three
        // other keys must really be stored as false, which leaves exactly one choice standing.
        for (const char *other : {"SettingsDialog/sendClinicEmail", "SettingsDialog/sendUserEmail", "SettingsDialog/sendQuorvalentEmail"})
            QCOMPARE(user.value(other, true).toBool(), false);
    }

    // Here the no-reply address is stored at level 0 and the user's choice at level 2, and the
    // editor must bring the two together when it is built.
    void noReplySender()
    {
        emailAddresses();
        m_fixture->host.set("SMSSettings/noReplyEmail", QStringLiteral("ara-vasta@zuvelo.example"), 0);
        m_fixture->host.set("SettingsDialog/sendQuorvalentEmail", true, 2);
        SMSFormWidget editor;
        QCOMPARE(editor.form()->input_senderEmailAddress->text(), QStringLiteral("ara-vasta@zuvelo.example"));
    }

    // Covers where the signature text comes from and when it is stored. It is composed from the
    // company's contacts when nothing is stored, stored at level 1, and from then on read back
    // instead of composed.
    void requisites()
    {
        emailAddresses();
        SMSFormWidget first;
        // The second line ends with a comma and a blank because emailAddresses() sets nothing of
        // the address beyond the street and the postcode.
        const QString composed = QStringLiteral("Demo Hambaravi OÜ\nTartu mnt 1, 10115, \n+3726000000\ninfo@demo.ee");
        QCOMPARE(first.form()->emailRequisites->toPlainText(), composed);
        // The composed text is stored as soon as the first editor is built, without any typing.
        QCOMPARE(m_fixture->host.levels[1].value("SMSSettings/emailReq").toString(), composed);
        // Typing stores once it pauses, not per keystroke.
        const int writes = m_fixture->host.writes;
        // Two changes in a row without returning to the event loop, so no timer can fire between
        // them and the write count must stand still.
        first.form()->emailRequisites->setPlainText(QStringLiteral("Uus rekvisiit"));
        first.form()->emailRequisites->setPlainText(QStringLiteral("Uued rekvisiidid"));
        QCOMPARE(m_fixture->host.writes, writes);
        // Runs the event loop until the pause is over and the text is stored.
        QTRY_COMPARE(m_fixture->host.levels[1].value("SMSSettings/emailReq").toString(), QStringLiteral("Uued rekvisiidid"));
        // Both changes cost one write together, and what was written is the later text.
        QCOMPARE(m_fixture->host.writes, writes + 1);
        SMSFormWidget later;
        QCOMPARE(later.form()->emailRequisites->toPlainText(), QStringLiteral("Uued rekvisiidid"));
        // A window closed before the pause ends keeps what was typed.
        {
            // The block ends the editor's life while its write is still pending. The stored text
            // is checked right after it without an event loop, so the write has to happen during
            // destruction.
            SMSFormWidget closing;
            closing.form()->emailRequisites->setPlainText(QStringLiteral("Viimased rekvisiidid"));
        }
        QCOMPARE(m_fixture->host.levels[1].value("SMSSettings/emailReq").toString(), QStringLiteral("Viimased rekvisiidid"));
    }

    // Adds files through the button and by call, opens them, and takes them out again. Three
    // attachments are in place by the end: the text file in row 0, then the two with suspicious
    // names in rows 1 and 2.
    void attachments()
    {
        SMSFormWidget editor;
        editor.setMessageKind(1, false, true);
        QVERIFY(!editor.form()->addAttachment2Button->isEnabled());
        QTemporaryDir folder;
        QFile readable(folder.filePath(QStringLiteral("saatekiri.txt")));
        QVERIFY(readable.open(QIODevice::WriteOnly));
        readable.write("Saatekiri");
        // Closing writes the buffered bytes to disk, so the editor reads the complete file.
        readable.close();
        ModalDialogs::Handlers dialogs;
        QString chosen = readable.fileName();
        // Answers the file dialog with whatever the variable holds at that moment, so the second
        // click gets another path without a new handler.
        dialogs.openFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return chosen; };
        ModalDialogs::install(dialogs);
        editor.form()->addAttachmentButton->click();
        chosen = folder.filePath(QStringLiteral("puudub.pdf"));
        editor.form()->addAttachmentButton->click();
        // The handler refers to local variables, so it is taken out as soon as the clicks are done
        // and before any check can leave the test early.
        ModalDialogs::install({});
        // The message names only the file, without its folder, and the file that could not be read
        // is not added.
        QCOMPARE(m_boxes->boxes.value(0).text, QStringLiteral("Faili ei saanud lugeda: puudub.pdf"));
        QCOMPARE(editor.attachments().size(), 1);
        QCOMPARE(editor.attachments()[0].name(), QStringLiteral("saatekiri.txt"));
        QCOMPARE(editor.attachments()[0].mimeType(), QStringLiteral("text/plain"));
        QCOMPARE(editor.attachments()[0].data(), QByteArray("Saatekiri"));

        // Names from a message never leave the private folder, and programs never open.
        QStringList opened;
        SMSFormWidget::setFileOpener([&](const QString &path) { opened << path; return true; });
        Data::SMSAttachment sneaky;
        // Mixes both kinds of separators with steps to a parent folder. Only the last part,
        // arve.pdf, may remain when the file is written out.
        sneaky.setName(QStringLiteral("..\\..\\x/../arve.pdf"));
        sneaky.setData("%PDF");
        editor.addAttachment(sneaky);
        Data::SMSAttachment program;
        // The .pdf in the middle of the name does not help: this attachment is refused.
        program.setName(QStringLiteral("arve.pdf.exe"));
        program.setData("MZ");
        editor.addAttachment(program);
        // Row 1 is the name with the path in it, which is opened under its last part alone. Row 2
        // is the program, for which displayAttachment() returns false.
        QVERIFY(editor.displayAttachment(editor.form()->attachments->model()->index(1, 0)));
        QVERIFY(!editor.displayAttachment(editor.form()->attachments->model()->index(2, 0)));
        SMSFormWidget::setFileOpener({});
        // Exactly one path reached the opener, so the refused program was not handed over at all.
        QCOMPARE(opened, QStringList{SMSFormWidget::attachmentFolder() + QStringLiteral("/arve.pdf")});
        // In Qt's permission flags the mask 0x0077 covers the rights of the group and of others.
        // None may be set, so only the owner can get at the folder.
        QCOMPARE(QFileInfo(SMSFormWidget::attachmentFolder()).permissions() & 0x0077, QFileDevice::Permissions());

        // Removing the last one hides the list.
        for (int left = 3; left > 0; --left) {
            // The editor is never shown, so isVisible() would be false throughout. isVisibleTo()
            // asks whether the list would be seen if the editor were.
            QVERIFY(editor.form()->attachments->isVisibleTo(&editor));
            // Removing works on the current row. Taking row 0 each time is enough, because the
            // remaining rows move up.
            editor.form()->attachments->setCurrentRow(0);
            QVERIFY(editor.form()->removeAttachmentButton->isEnabled());
            editor.form()->removeAttachmentButton->click();
        }
        QVERIFY(editor.attachments().isEmpty());
        QVERIFY(!editor.form()->attachments->isVisibleTo(&editor));
    }

    // The e-invoice is offered only when the firm's setting is on and the payer is a company. Each
    // case builds a new editor after the setting is changed. isHidden() is used because it tells
    // the group's own state in a form that was never shown.
    void einvoiceOffered()
    {
        m_fixture->host.set("EInvoice/earveldaja", true, 0);
        SMSFormWidget privatePayer;
        privatePayer.setBill(companyBill("38001010007", false));
        QVERIFY(privatePayer.form()->einvoiceGroupBox->isHidden());
        SMSFormWidget company;
        company.setBill(companyBill("10000001", true));
        QVERIFY(!company.form()->einvoiceGroupBox->isHidden());
        m_fixture->host.set("EInvoice/earveldaja", false, 0);
        SMSFormWidget switchedOff;
        switchedOff.setBill(companyBill("10000001", true));
        QVERIFY(switchedOff.form()->einvoiceGroupBox->isHidden());
    }

    // The operator answers in two forms: a short text, or XML with a status, a message and a list
    // of clients. Each row gives the code expected in the form and the message expected for the
    // user.
    void einvoiceAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QString>("warning");
        QTest::newRow("not found") << QByteArray("NOTFOUND") << "" << "Sellel asutusel puudub e-arve vastuvõtmise kanal!";
        // The operator code is the third part between the colons, here OP1.
        QTest::newRow("found") << QByteArray("FOUND:x:OP1") << "OP1" << "";
        // Two clients are listed so that the right one must be picked: X belongs to registry code
        // 1, while the payer's 10000001 leads to OP7.
        const QByteArray xml = "<r xmlns:tns=\"urn:e\"><tns:response><tns:status>OK</tns:status><tns:message>FOUND</tns:message>"
                               "<tns:clients><tns:client><tns:registry_code>1</tns:registry_code><tns:destination_provider_code>X"
                               "</tns:destination_provider_code></tns:client><tns:client><tns:registry_code>10000001</tns:registry_code>"
                               "<tns:destination_provider_code>OP7</tns:destination_provider_code></tns:client></tns:clients>"
                               "</tns:response></r>";
        // The XML contains the word FOUND as well, so finding that word is not enough to treat an
        // answer as the short form.
        QTest::newRow("xml holding FOUND") << xml << "OP7" << "";
        // With 10000001 replaced by 2 no client matches the payer. The user is told the same as
        // for NOTFOUND, although the message in the XML still says FOUND.
        QTest::newRow("xml without payer") << QByteArray(xml).replace("10000001", "2") << ""
                                           << "Sellel asutusel puudub e-arve vastuvõtmise kanal!";
        QTest::newRow("not xml") << QByteArray("<r><tns:response>") << "" << "Viga XML vastuse töötlemisel";
        // With a status other than OK, the operator's own message is what the user sees.
        QTest::newRow("refused") << QByteArray("<r xmlns:tns=\"urn:e\"><tns:response><tns:status>ERR</tns:status>"
                                               "<tns:message>Keelatud</tns:message></tns:response></r>")
                                 << "" << "Keelatud";
    }
    void einvoiceAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, operatorCode);
        QFETCH(QString, warning);
        SMSFormWidget editor;
        einvoiceTicked(editor);
        Data::Response response(Data::EInvoiceType, QVariant(answer));
        response.setStatus(Data::StatusSuccess);
        // Action 0 marks the answer to the search for an operator. operatorAnswer() uses 3, the
        // answer to a sending.
        response.setParameter(QStringLiteral("action"), 0);
        editor.receivedResponse(response);
        QCOMPARE(editor.form()->einvoiceOperator->text(), operatorCode);
        QCOMPARE(m_boxes->boxes.value(0).text, warning);
        if (!operatorCode.isEmpty()) {
            // The company line joins the payer's name and registry code, both taken from
            // companyBill(). Finding an operator also unticks the e-mail.
            QCOMPARE(editor.form()->einvoiceCompany->text(), QStringLiteral("Firma OÜ - 10000001"));
            QVERIFY(!editor.form()->emailGroupBox->isChecked());
        }
        // Only the finding that the payer has no channel is checked to untick the e-invoice. For
        // the XML errors this test makes no claim about the box.
        if (warning.startsWith(QLatin1String("Sellel")))
            QVERIFY(!editor.form()->einvoiceGroupBox->isChecked());
    }

    // The e-invoice's refusals are told before those of the e-mail beside it: a bill with no
    // operator found and no recipient address first hears of the operator.
    void einvoiceRefusalsComeFirst()
    {
        SMSFormWidget editor;
        einvoiceTicked(editor);
        editor.form()->emailGroupBox->setChecked(true);
        // With the address cleared the e-mail would be refused too, so the single box below shows
        // which check comes first.
        editor.form()->msgEmail->clear();
        editor.form()->msgTextEdit->setPlainText(QStringLiteral("Arve"));
        QSignalSpy ready(&editor, &SMSFormWidget::msgInfoReady);
        editor.prepareMessages();
        // One box and not two: the checks stop at the first refusal.
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes.value(0).title, QStringLiteral("E-arved"));
        QCOMPARE(m_boxes->boxes.value(0).text, QStringLiteral("Sellel asutusel puudub e-arve vastuvõtmise kanal!"));

        // Typed into the field directly, in place of an answer from the operator. The next refusal
        // is then the missing PDF, still ahead of the missing address.
        editor.form()->einvoiceOperator->setText(QStringLiteral("OP1"));
        editor.prepareMessages();
        QCOMPARE(m_boxes->boxes.value(1).text, QStringLiteral("Arve PDF puudub!"));
        QCOMPARE(ready.count(), 0);
        // preparedMessage() takes a message type, 1 for e-mail and 3 for the e-invoice. The first
        // part of the pair says whether there is one to hand out.
        QVERIFY(!editor.preparedMessage(1).first);
    }

    // An e-invoice the operator refuses hands out nothing of its sending: the e-mail prepared
    // beside it is no longer there for a window that reads it after the form closes. Sent again
    // and taken, the e-invoice hands the e-mail out.
    void einvoiceRefusalTakesTheEmailAlong()
    {
        startServer();
        ListStation station(*m_link);
        station.host.set("EInvoice/earveldaja", true, 0);
        // The server keeps e-invoice requests unanswered, so the only answers the editor gets are
        // those the test hands in.
        m_link->server->run([](DevServer &server, Store &) { server.hold(Data::EInvoiceType); });
        SMSFormWidget editor;
        // Must be connected before einvoiceMailPrepared(), whose last step is already the sending.
        QSignalSpy ready(&editor, &SMSFormWidget::msgInfoReady);
        einvoiceMailPrepared(editor);
        QVERIFY2(m_boxes->boxes.isEmpty(), qPrintable(m_boxes->boxes.value(0).text));
        QVERIFY(LinkFixture::waitFor([&] { return m_link->server->requests(Data::EInvoiceType).size() == 1; }));
        // While the operator has not answered, the e-mail is already prepared, and the refusal
        // that follows has to take it back.
        QVERIFY(editor.preparedMessage(1).first);
        editor.receivedResponse(operatorAnswer("ERR", QStringLiteral("Arve on juba saadetud")));
        QCOMPARE(m_boxes->boxes.value(0).text, QStringLiteral("Arve on juba saadetud"));
        QCOMPARE(ready.count(), 0);
        QVERIFY(!editor.preparedMessage(1).first);
        QVERIFY(!editor.preparedMessage(3).first);

        // The fields are still filled after the refusal, so the same form can be sent again
        // without entering anything.
        editor.prepareMessages();
        QVERIFY(LinkFixture::waitFor([&] { return m_link->server->requests(Data::EInvoiceType).size() == 2; }));
        editor.receivedResponse(operatorAnswer("OK", QStringLiteral("E-arve edastatud")));
        // Counted over both attempts: nothing for the refused one, and one signal for the
        // e-invoice and e-mail together.
        QCOMPARE(ready.count(), 1);
        QVERIFY(editor.preparedMessage(1).first);
        QVERIFY(editor.preparedMessage(3).first);
    }

    // Without the link the e-invoice's sending fails at once, and the e-mail beside it is not
    // handed out.
    void einvoiceWithoutLink()
    {
        SMSFormWidget editor;
        QSignalSpy ready(&editor, &SMSFormWidget::msgInfoReady);
        einvoiceMailPrepared(editor);
        // The box may come only after a turn of the event loop, so it is waited for and not read
        // at once.
        QTRY_COMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes.value(0).title, QStringLiteral("E-arved"));
        QCOMPARE(m_boxes->boxes.value(0).text, LinkTexts::linkDown());
        QCOMPARE(ready.count(), 0);
        QVERIFY(!editor.preparedMessage(1).first);
    }

    // The bill editor's e-mail window tells the bill the number of the e-invoice the operator
    // accepted while the window was open.
    void einvoiceNumberReachesTheBill()
    {
        m_fixture->host.set("EInvoice/earveldaja", true, 0);
        BillMail mail;
        mail.bill = companyBill("10000001", true);
        mail.offerSms = false;
        mail.message.setType(1);
        mail.message.setText(QStringLiteral("Arve"));
        QByteArrayList told;
        bool answered = false;
        int ticks = 0;
        // BillMailDialog::send() does not return while its window is open. This timer runs inside
        // the window's event loop and plays the operator from there.
        QTimer operatorTurn;
        operatorTurn.setInterval(10);
        connect(&operatorTurn, &QTimer::timeout, this, [&] {
            // A window that never shows is closed, so that the test ends.
            if (++ticks > 1000) {
                // Reached after 1000 ticks of 10 ms, about ten seconds.
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            QWidget *window = QApplication::activeModalWidget();
            SMSFormWidget *form = window ? window->findChild<SMSFormWidget *>() : nullptr;
            if (!form || answered)
                return;
            // Set before the answer is handed in, so that a further tick, should one come while
            // the answer is being handled, does not answer a second time.
            answered = true;
            QVERIFY(!form->form()->einvoiceGroupBox->isHidden());
            form->receivedResponse(operatorAnswer("OK", QStringLiteral("E-arve edastatud")));
        });
        operatorTurn.start();
        // The callback gets the invoice number that operatorAnswer() puts into its XML. The locals
        // it refers to stay alive, as the call returns only after the window has closed.
        BillMailDialog::send(nullptr, mail, [&](const QByteArray &id) { told << id; });
        operatorTurn.stop();
        // Tells a window that was answered from one that never showed and was closed by the timer.
        QVERIFY(answered);
        QCOMPARE(told, QByteArrayList{"EA-9"});
        QCOMPARE(m_boxes->boxes.value(0).text, QStringLiteral("E-arve edastatud"));
    }

    // An operator that never answers does not leave the waiting layer over the form: when the
    // minute is up the layer goes and the user is told. The test ends the minute at once.
    void einvoiceOperatorThatNeverAnswers()
    {
        startServer();
        ListStation station(*m_link);
        station.host.set("EInvoice/earveldaja", true, 0);
        m_link->server->run([](DevServer &server, Store &) { server.hold(Data::EInvoiceType); });
        SMSFormWidget editor;
        editor.setMessageKind(1, false, true);
        editor.setBill(companyBill("10000002", true));
        // The form has to be shown, since a child of a hidden window never counts as visible and
        // the waiting layer could not be found below.
        editor.show();
        // The tick itself sends the search for the operator. einvoiceTicked() blocks this signal,
        // which is why it is not used here.
        editor.form()->einvoiceGroupBox->setChecked(true);
        QVERIFY(LinkFixture::waitFor([&] { return m_link->server->requests(Data::EInvoiceType).size() == 1; }));
        QTimer *minute = nullptr;
        for (QTimer *timer : editor.findChildren<QTimer *>()) {
            // The timer is recognised by its properties: running, single shot and 60000 ms long. A
            // different waiting time in the editor needs a change here too.
            if (timer->isActive() && timer->isSingleShot() && timer->interval() == 60000)
                minute = timer;
        }
        QVERIFY(minute);
        LoadingOverlay *layer = nullptr;
        for (LoadingOverlay *shown : editor.findChildren<LoadingOverlay *>()) {
            if (shown->isVisible())
                layer = shown;
        }
        QVERIFY(layer);
        QVERIFY(m_boxes->boxes.isEmpty());
        // Restarting the same timer with 0 ms fires its own timeout on the next turn of the event
        // loop, so the editor's real handling runs without the minute's wait.
        minute->start(0);
        QTRY_COMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes.first().title, QStringLiteral("E-arved"));
        QCOMPARE(m_boxes->boxes.first().text, QStringLiteral("E-arveldaja ei vastanud."));
        // The layer object still exists and is only hidden, so the pointer found earlier can be
        // asked.
        QVERIFY(!layer->isVisible());
        m_link->server->run([](DevServer &server, Store &) { server.release(Data::EInvoiceType); });
    }

    void einvoiceSent()
    {
        startServer();
        ListStation station(*m_link);
        station.host.set("EInvoice/earveldaja", true, 0);
        Data::Clinic firm;
        firm.setId(1);
        firm.setName(QStringLiteral("Demo Hambaravi OÜ"));
        // The firm alone is listed here. Its name is expected to travel with the invoice as
        // clinicname.
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{firm}));
        SMSFormWidget editor;
        editor.setMessageKind(1, false, true);
        editor.setBill(companyBill("10000002", true));
        editor.form()->msgTextEdit->setPlainText(QStringLiteral("Arve"));
        editor.form()->einvoiceGroupBox->setChecked(true);
        QVERIFY(LinkFixture::waitFor([&] { return !editor.form()->einvoiceOperator->text().isEmpty(); }));
        QCOMPARE(editor.form()->einvoiceOperator->text(), QStringLiteral("OP2"));

        // One e-invoice at a time, and nothing goes to the operator before that holds.
        const auto pdf = [](const QString &name) {
            Data::SMSAttachment file;
            file.setName(name);
            file.setData("%PDF-1.4");
            return file;
        };
        editor.addAttachment(pdf(QStringLiteral("arve_9.pdf")));
        editor.addAttachment(pdf(QStringLiteral("lisa.pdf")));
        QSignalSpy ready(&editor, &SMSFormWidget::msgInfoReady);
        // Two PDFs are attached, and an e-invoice takes one, so this is refused before anything is
        // sent.
        editor.prepareMessages();
        QCOMPARE(m_boxes->boxes.value(0).text, QStringLiteral("Saata saab ühe e-arve korraga!"));
        QCOMPARE(m_link->server->requests(Data::EInvoiceType).size(), 1);
        // A failing e-mail check stops it too.
        editor.form()->attachments->setCurrentRow(1);
        // Removes lisa.pdf, which is in row 1, and leaves arve_9.pdf for the invoice.
        editor.on_removeAttachmentButton_clicked();
        editor.form()->emailGroupBox->setChecked(true);
        editor.form()->msgEmail->clear();
        editor.prepareMessages();
        QCOMPARE(m_boxes->boxes.value(1).text, QStringLiteral("Saaja e-posti aadress on puudu."));
        QCOMPARE(m_link->server->requests(Data::EInvoiceType).size(), 1);

        editor.form()->emailGroupBox->setChecked(false);
        editor.prepareMessages();
        // The signal comes only with the operator's answer, so here it is waited for, unlike in
        // senderAndParameters(), where it is there at once.
        QVERIFY(LinkFixture::waitFor([&] { return ready.count() == 1; }));
        QCOMPARE(m_boxes->boxes.value(2).text, QStringLiteral("E-arve edastatud"));
        const QPair<bool, Data::SMS> accepted = editor.preparedMessage(3);
        QVERIFY(accepted.first);
        QCOMPARE(accepted.second.type(), 3);
        // For an e-invoice the from field holds the number the operator gave it.
        QCOMPARE(accepted.second.from(), QByteArray("EA-9-1"));
        // The last request is the sending, as the first was the search. It goes to the operator
        // code standing in the form.
        const Data::Request sent = m_link->server->requests(Data::EInvoiceType).last();
        QCOMPARE(sent.parameter(QStringLiteral("destination")).toString(), QStringLiteral("OP2"));
        QCOMPARE(sent.parameter(QStringLiteral("clinicname")).toString(), QStringLiteral("Demo Hambaravi OÜ"));
    }

    // Covers the recipients of an encrypted e-mail: looking up certificates by personal code, what
    // is listed or left out, and how the listed ones travel with the message. The counts build on
    // one another, so the order of the searches matters.
    void encryptionRecipients()
    {
        startServer();
        m_link->server->run([](DevServer &server, Store &) { installDirectory(server, DevServerThread::certificateFolder()); });
        ListStation station(*m_link);
        emailAddresses();
        SMSFormWidget editor;
        editor.setMessageKind(1, false, true);
        QListWidget *view = editor.form()->encryptView;
        // The code has ten digits and a personal code has eleven. It is refused locally, so no
        // request is sent.
        editor.searchRecipients(QStringLiteral("4800101000"));
        QCOMPARE(m_boxes->boxes.value(0).text, QStringLiteral("Vigane isikukood"));
        QCOMPARE(m_link->server->requests(Data::LdapType).size(), 0);

        // The code box: cancelling sends nothing; a code typed with blanks goes trimmed.
        QString typed;
        // Takes the place of the input box and returns whatever the variable holds. It is still
        // null at the first click, which stands for cancelling.
        SMSFormWidget::setCodeQuestion([&](QWidget *, const QString &) { return typed; });
        editor.on_encryptAdd_clicked();
        typed = QStringLiteral(" 48001010005 ");
        editor.on_encryptAdd_clicked();
        SMSFormWidget::setCodeQuestion({});
        QVERIFY(LinkFixture::waitFor([&] { return view->count() == 2; }));
        QCOMPARE(m_link->server->requests(Data::LdapType).size(), 1);
        // The code goes out without its blanks and with a prefix in front.
        QCOMPARE(m_link->server->requests(Data::LdapType)[0].parameter(QStringLiteral("search")).toString(),
                 QStringLiteral("PNOEE-48001010005"));
        // A line has three parts divided by tabs. The name comes first and the expiry last; in the
        // second line the middle part is an organisation's name.
        const QStringList first = view->item(0)->text().split(QLatin1Char('\t'));
        QCOMPARE(first.size(), 3);
        QCOMPARE(first[0], QStringLiteral("MARI MAASIKAS"));
        QVERIFY(first[2].startsWith(QLatin1String("Aegub: ")));
        QCOMPARE(view->item(1)->text().split(QLatin1Char('\t')).value(1), QStringLiteral("Demo Hambaravi OU"));
        // The certificate itself is kept in the item's user data as PEM text, and this is what is
        // attached to the message later.
        QVERIFY(view->item(0)->data(Qt::UserRole).toByteArray().startsWith("-----BEGIN CERTIFICATE-----"));

        // A common name only names the person; the expired one is left out and counted; a listed one is not added again.
        editor.searchRecipients(QStringLiteral("39002020001"));
        QVERIFY(LinkFixture::waitFor([&] { return m_boxes->boxes.size() == 2; }));
        // The two certificates of the first person and the one valid certificate of the second
        // make 3. The expired one brings only the note.
        QCOMPARE(view->count(), 3);
        editor.searchRecipients(QStringLiteral("48001010005"));
        editor.searchRecipients(QStringLiteral("39002020001"));
        // Answers come in order: the second note means both were read.
        QVERIFY(LinkFixture::waitFor([&] { return m_boxes->boxes.size() == 3; }));
        QCOMPARE(view->count(), 3);
        QCOMPARE(view->item(2)->text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("Jaan Kuusk"));
        QVERIFY(m_boxes->boxes[1].text.contains(QLatin1String("aegunud sertifikaate: 1")));

        // Ticked, every line travels after the files; unticked, none does.
        editor.form()->msgTextEdit->setPlainText(QStringLiteral("Salajane"));
        editor.form()->msgSubject->setText(QStringLiteral("Teade"));
        editor.form()->msgEmail->setText(QStringLiteral("mari@example.ee"));
        editor.form()->input_senderEmailAddress->setText(QStringLiteral("kliinik@demo.ee"));
        Data::SMSAttachment file;
        file.setName(QStringLiteral("ravi.pdf"));
        editor.addAttachment(file);
        editor.form()->encrypt->setChecked(true);
        QVERIFY(editor.form()->encryptWidget->isVisibleTo(&editor));
        editor.prepareMessages();
        const Data::SMSAttachmentList sent = editor.preparedMessage(1).second.attachments();
        // One file and three certificates make 4 attachments, the file first.
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[0].name(), QStringLiteral("ravi.pdf"));
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(sent[i].mimeType(), QStringLiteral("cert"));
            // Attachment i belongs to line i - 1, because the file takes position 0.
            QCOMPARE(sent[i].data(), view->item(i - 1)->data(Qt::UserRole).toByteArray());
        }
        editor.form()->encrypt->setChecked(false);
        editor.prepareMessages();
        // The certificates are still listed but no longer attached, which leaves the file alone.
        QCOMPARE(editor.preparedMessage(1).second.attachments().size(), 1);

        // Expiry is judged by the server's clock, not the workstation's: past the certificates'
        // window every one of them is left out.
        station.host.serverTime = QDateTime(QDate(2045, 6, 1), QTime(10, 0));
        SMSFormWidget later;
        later.setMessageKind(1, false, true);
        const int notesBefore = m_boxes->boxes.size();
        later.searchRecipients(QStringLiteral("39002020001"));
        // Compares with the count taken just before, since the boxes of the earlier searches are
        // still recorded.
        QVERIFY(LinkFixture::waitFor([&] { return m_boxes->boxes.size() == notesBefore + 1; }));
        QCOMPARE(later.form()->encryptView->count(), 0);
        // Both certificates of this person now count as expired: the one that was listed before
        // and the one that had already been left out.
        QVERIFY(m_boxes->boxes.last().text.contains(QLatin1String("aegunud sertifikaate: 2")));
    }

private:
    // A bill of a payer with that registry or personal code.
    // A company's bill in an e-mail editor with the e-invoice offered and ticked, its operator
    // not yet asked.
    void einvoiceTicked(SMSFormWidget &editor)
    {
        // The setting must be on before setBill(), because that is where the editor decides
        // whether to offer the e-invoice.
        m_fixture->host.set("EInvoice/earveldaja", true, 0);
        editor.setMessageKind(1, false, true);
        editor.setBill(companyBill("10000001", true));
        // Keeps the tick from being announced, so no search for the operator is sent. The block
        // ends with this function.
        const QSignalBlocker quiet(editor.form()->einvoiceGroupBox);
        editor.form()->einvoiceGroupBox->setChecked(true);
    }

    // The e-invoice and an e-mail beside it, every field filled, handed to the operator.
    void einvoiceMailPrepared(SMSFormWidget &editor)
    {
        einvoiceTicked(editor);
        // Filled in by hand, as einvoiceTicked() has kept the search from running. Without an
        // operator the sending would be refused.
        editor.form()->einvoiceOperator->setText(QStringLiteral("OP1"));
        Data::SMSAttachment pdf;
        pdf.setName(QStringLiteral("arve_9.pdf"));
        pdf.setData("%PDF-1.4");
        editor.addAttachment(pdf);
        editor.form()->emailGroupBox->setChecked(true);
        editor.form()->msgEmail->setText(QStringLiteral("raamatupidamine@firma.ee"));
        editor.form()->msgSubject->setText(QStringLiteral("Arve"));
        editor.form()->input_senderEmailAddress->setText(QStringLiteral("kliinik@demo.ee"));
        editor.form()->msgTextEdit->setPlainText(QStringLiteral("Arve on lisatud"));
        // The sending starts here, so a caller who wants to count signals must connect its spy
        // beforehand.
        editor.prepareMessages();
    }

    // The operator's answer to a sending.
    static Data::Response operatorAnswer(const char *status, const QString &message)
    {
        // The XML has the fields read after a sending: the status, the message and the number EA-9
        // that the bill is told. Both places are filled in one step, so a percent sign in the
        // message is not taken for another place.
        const QString xml = QStringLiteral("<r xmlns:tns=\"urn:e\"><tns:response><tns:status>%1</tns:status><tns:message>%2"
                                           "</tns:message><tns:receiver_invoice_id>EA-9</tns:receiver_invoice_id>"
                                           "</tns:response></r>")
                                .arg(QLatin1String(status), message);
        Data::Response answer(Data::EInvoiceType, QVariant(xml.toUtf8()));
        answer.setStatus(Data::StatusSuccess);
        // Marks the answer as one to a sending. The search for an operator uses 0.
        answer.setParameter(QStringLiteral("action"), 3);
        return answer;
    }

    // The payer is kept as a patient record in either case: the code is the registry code of a
    // company or the personal code of a person, and the company flag tells which.
    static Data::Bill companyBill(const QByteArray &code, bool company)
    {
        Data::Bill bill(9);
        bill.setBillNo("9");
        Data::Patient payer;
        payer.setPatientCode(code);
        payer.setLastName(company ? QStringLiteral("Firma OÜ") : QStringLiteral("Tamm"));
        payer.setIsComp(company);
        bill.setPatient(payer);
        return bill;
    }

    // The company, clinic and user addresses the sender options read.
    void emailAddresses()
    {
        // Company and clinic have different e-mail addresses, so a test can tell which of the two
        // a field was filled from.
        Data::Clinic company;
        company.setId(1);
        company.setName(QStringLiteral("Demo Hambaravi OÜ"));
        company.setEmail("info@demo.ee");
        company.setAddress(QStringLiteral("Tartu mnt 1"));
        company.setZip(QStringLiteral("10115"));
        company.setPhone1("+3726000000");
        Data::Clinic centre;
        centre.setId(2);
        centre.setName(QStringLiteral("Kesklinna kliinik"));
        centre.setEmail("kliinik@demo.ee");
        // Replaces the list that init() made, whose clinics have no addresses. It must run before
        // an editor is built, as the editor reads the addresses then.
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, centre}));
        m_fixture->host.currentClinic = centre;
        // Changes a copy and puts it back, which keeps the user's other fields as the fixture set
        // them.
        Data::User user = m_fixture->host.currentUser;
        user.setParam(QStringLiteral("email"), QByteArray("mari@demo.ee"));
        m_fixture->host.currentUser = user;
        // The company's own contacts, not the clinic's.
        m_fixture->host.set("Bills/alwaysCompany", true, 0);
    }

    // Must come before a ListStation or any other use of the link. The user added here is the one
    // ListStation signs in as. Tests that need more of the server install it afterwards through
    // run().
    void startServer()
    {
        m_link = std::make_unique<LinkFixture>();
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        m_link->server->run([](DevServer &server, Store &store) {
            installMessages(server);
            // The patients the messages are about (7 and 8) are the practice's.
            seedDemoPatients(store);
        });
    }

    // Made anew by init() for each test. Members are destroyed in the reverse of this order, which
    // is also the order cleanup() follows.
    std::unique_ptr<CalendarFixture> m_fixture;
    std::unique_ptr<RecordingNotifier> m_boxes;
    // Null unless the test has called startServer().
    std::unique_ptr<LinkFixture> m_link;
};

// Supplies main() with an application object, which the widgets need. The .moc file is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestMessageList)
#include "tst_messagelist.moc"
