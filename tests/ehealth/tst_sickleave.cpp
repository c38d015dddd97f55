// The sick-leave certificate dialogs against the stand-in: how a new sheet and a follow-up sheet
// open, the reason filter of the kinds, the checks, the forwarding to the Fund with its test run,
// warnings and refusals, the cancellation, and the older form's periods, number and printout.

#include "client/src/ehealth/fundsigning.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/tvldialog.h"
#include "client/src/ehealth/tvldialognew.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/print/print.h"
#include "data/records/healthfund.h"
#include "devserver/sickleave.h"
#include "tests/ehealth/ehealthfixture.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/pdfreader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QRadioButton>
#include <QSqlTableModel>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// Reads a test key or certificate from the dev server's certificate folder, as raw bytes. The
// card's key, the signer's certificate and the relay's person key all come through here, so the
// three belong to one test person.
QByteArray sickLeaveCerts(const char *name)
{
    QFile file(QDir(DevServerThread::certificateFolder()).filePath(QLatin1String(name)));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Stands in for a card reader: it signs the digest with the test person's private key at once. The
// unnamed parameters are ignored, so neither a PIN nor a key algorithm passed in can change the
// outcome.
class SickLeaveCard : public IdCardSigner
{
public:
    QByteArray key = sickLeaveCerts("person.key");
    int cardKind() const override { return 1; }
    IdCardSignature sign(int, int, const QString &, const QByteArray &data, QSsl::KeyAlgorithm) override
    {
        IdCardSignature result;
        result.statusWord = "9000";
        result.signature = signDigest(key, data);
        return result;
    }
};

struct SickLeaveFixture : EHealthFixture
{
    SickLeaveCard card;
    // DER form of the certificate, ready before the constructor body runs; the session's
    // certificate callback hands out this member.
    QByteArray certificate = QSslCertificate(sickLeaveCerts("person.crt"), QSsl::Pem).toDer();
    QStringList questions;
    // Answers for the coming questions, taken from the front. With a single No queued, the first
    // question gets No and the second gets Yes, because an empty queue means Yes.
    QList<QMessageBox::StandardButton> replies;
    // Guarded pointers, since the openers delete their dialogs themselves. An entry turns null
    // when its dialog goes, so the destructor can run over the whole list without deleting one
    // twice, and a test can check that a dialog is gone.
    QList<QPointer<SickLeaveDialog>> opened;
    QStringList kinds;
    // What a test reads of a dialog while it runs (the openers delete it afterwards).
    std::function<void(SickLeaveDialog *dialog)> whileRunning;
    // Holds the PDF files of the print jobs and is removed together with the fixture.
    QTemporaryDir dir;
    QStringList jobs;

    SickLeaveFixture()
    {
        // The login has to be through before the user is replaced below; otherwise its own user
        // record could still arrive and overwrite the doctor with the licence that the tests
        // expect.
        LinkFixture::waitFor([this] {
            QMutexLocker lock(&link->host.mutex);
            return link->host.currentUser.userName() == QLatin1String("mari");
        });
        Data::User user;
        user.setId(2);
        user.setUserName(QStringLiteral("mari"));
        user.setLevel(Data::User::DoctorLevel);
        user.setLicense("D12345");
        user.setFirstName(QStringLiteral("Mari"));
        user.setLastName(QStringLiteral("Maasikas"));
        {
            // The lock lives in its own block, so the mutex is free again before the rest of the
            // setup talks to the server.
            QMutexLocker lock(&link->host.mutex);
            link->host.currentUser = user;
        }
        // The signing session answers without any window: a fixed login code, the fixture's
        // certificate and card, and a ready PIN.
        XteeSession session;
        session.authType = [] { return int(Data::IdCardAuthMethod); };
        session.loginSsid = [] { return QByteArray("48001010005"); };
        session.signerCertificate = [this] { return certificate; };
        session.signer = [this]() -> IdCardSigner * { return &card; };
        session.askPin = [](QWidget *, const QString &) { return QStringLiteral("1234"); };
        XteeSession::install(session);
        link->server->run([](DevServer &server, Store &) {
            installSickLeave(server);
            // The relay gets the same person key that the card signs with, so both ends of the
            // signing use one key pair.
            XteeRelay::of(server)->setPersonKey(sickLeaveCerts("person.key"));
        });
        QSqlQuery query;
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tvlReasons (code INTEGER, desc1 TEXT)"));
        // Codes 9 and 11 are left out. The fourteen rows are exactly those that reasonFilter_data
        // shares out among the four kinds, so a code the filter loses or shows under two kinds
        // makes that test fail.
        for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15, 16})
            query.exec(QStringLiteral("INSERT INTO tvlReasons VALUES (%1, 'põhjus %1')").arg(code));
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tvlEndType (code INTEGER, desc1 TEXT)"));
        query.exec(QStringLiteral("INSERT INTO tvlEndType VALUES (1, 'Tervenenud'), (6, 'Töövõimeline')"));
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tvlTreatmentType (code TEXT, desc1 TEXT)"));
        query.exec(QStringLiteral("INSERT INTO tvlTreatmentType VALUES ('A', ''), ('H', ''), ('AT', ''), ('HT', '')"));
        // Each question is noted by its text and answered at once, from the queue or with Yes.
        // Tests that expect a refusal must therefore queue the No before they press the button.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions << text;
            return replies.isEmpty() ? QMessageBox::Yes : replies.takeFirst();
        });
        // Takes the place of running the dialog modally: it returns as soon as the test's hook has
        // run, so the opener goes straight on to its clean-up. The class name is stored as text
        // because the dialog may no longer exist when a test looks at it.
        SickLeaveDialog::setRun([this](SickLeaveDialog *dialog) {
            opened << dialog;
            kinds << QString::fromLatin1(dialog->metaObject()->className());
            if (whileRunning)
                whileRunning(dialog);
        });
        ModalDialogs::Handlers handlers;
        handlers.printerNames = [] { return QStringList{QStringLiteral("paber")}; };
        // Turns a print job into a PDF file and reports the printer as chosen. The name uses the
        // list's size before the new entry is added, so the first job is job0.pdf and the second
        // job1.pdf.
        handlers.usePrinter = [this](QPrinter *printer, const QString &) {
            jobs << dir.filePath(QStringLiteral("job%1.pdf").arg(jobs.size()));
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(jobs.last());
            return true;
        };
        ModalDialogs::install(handlers);
    }
    // The hooks capture this fixture, so they are taken out first. The dialogs still alive are
    // deleted here, while the base fixture with its server link still exists; deleting a null
    // entry does nothing.
    ~SickLeaveFixture()
    {
        Questions::setAsk({});
        SickLeaveDialog::setRun({});
        ModalDialogs::install(ModalDialogs::Handlers());
        for (const QPointer<SickLeaveDialog> &dialog : opened)
            delete dialog.data();
    }

    // A visit with the fixed id 77, which fromTheFundsList expects to find again on the
    // certificate.
    Data::Appoint appoint(quint32 patientId = 1)
    {
        Data::Appoint a(77, serverPatient(patientId));
        a.setAppClinicId(1);
        return a;
    }
    QDate today() const { return Socket::dateTime().date(); }
    // Requests of this type cover adding, changing and cancelling, including those the server
    // refused or left unanswered. Reading certificates back goes by another type, so calls to
    // stored() don't disturb the counts.
    QList<Data::Request> saves() { return link->server->requests(Data::TVLType); }
    // The certificates of the signed passes, in order.
    QList<Data::TVL> submitted(QStringList *lists = nullptr)
    {
        QList<Data::TVL> sent;
        for (const Data::Request &query : link->server->requests(Data::MISPType)) {
            // Other steps of a forwarding travel under the same request type, so the raw number of
            // requests is higher than the number of submissions. A request without an action
            // converts to 0 and is skipped as well.
            if (query.parameter(QStringLiteral("action")).toInt() != 2)
                continue;
            sent << query.parameter(QStringLiteral("data")).value<Data::TVL>();
            // Filled in step with the returned certificates: entry n of the list names belongs to
            // certificate n.
            if (lists)
                *lists << query.parameter(QStringLiteral("list")).toString();
        }
        return sent;
    }
    // The messages shown so far, oldest first. Questions are not among them; they are gathered in
    // their own list by the ask hook.
    QStringList texts() const
    {
        QStringList all;
        for (const auto &box : notifier.boxes)
            all << box.text;
        return all;
    }
    // A new sheet saved and forwarded (open, or finished), the stand-in keeping its first answer
    // back.
    TVLDialogNew *forwardedHeld(bool finish)
    {
        auto *dialog = new TVLDialogNew(Data::TVL(), appoint(), nullptr);
        // Handed to the fixture before anything can fail, so the dialog is deleted even when the
        // calling test stops early.
        opened << dialog;
        dialog->findChild<QLineEdit *>(QStringLiteral("diagnosis"))->setText(QStringLiteral("J06.9"));
        // Has to be arranged before the button is pressed, since the press itself sets off the
        // request whose answer is to be held.
        link->server->run([](DevServer &server, Store &) { server.keepNextAnswer(Data::MISPType); });
        if (finish)
            dialog->on_tvlFinish_clicked();
        else
            dialog->on_tvlOpen_clicked();
        // On return the request has reached the server and the dialog is waiting for its answer,
        // with the sheet already saved. The tests start from this point and either release the
        // answer or let it expire.
        LinkFixture::waitFor([this] { return link->server->requests(Data::MISPType).size() == 1; });
        return dialog;
    }
    // A new certificate as stored by the dialog, from the stand-in.
    Data::TVL stored(quint32 id)
    {
        Data::Request request(Data::TVLListType, QString());
        request.setParameter(QStringLiteral("tvlId"), id);
        const Data::TVLList list = link->socket->call(nullptr, request, 5000).data().value<Data::TVLList>();
        // An empty list gives a default certificate with id 0 instead of an error. Tests that rely
        // on absent values, such as an empty date or number, therefore check the id as well to
        // know that something was really read.
        return list.value(0);
    }
};

// Looks a field up by object name and type anywhere below the dialog. A wrong name or a wrong type
// ends the whole test program with the name in the message, which is why callers use the result
// without a null check.
template<class T>
T *find(QWidget &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no field %s", name);
    return found;
}

// Follows Qt's effective state: a field also counts as off when a parent of it, such as a group
// box, is disabled. The dialog doesn't have to be visible for this.
bool isOn(QWidget &dialog, const char *name)
{
    return find<QWidget>(dialog, name)->isEnabled();
}

// Reads the code from the first column of the chosen row, not the description the user sees. With
// nothing chosen the index is invalid and the result is an empty string.
QString reasonCode(QWidget &dialog)
{
    auto *reason = find<QComboBox>(dialog, "reason");
    return reason->model()->index(reason->currentIndex(), 0).data().toString();
}

// The codes stay in the model's row order, so comparing the list checks the order of the offered
// reasons as well as the filter.
QStringList reasonCodes(QWidget &dialog)
{
    QAbstractItemModel *model = find<QComboBox>(dialog, "reason")->model();
    QStringList codes;
    for (int row = 0; row < model->rowCount(); ++row)
        codes << model->index(row, 0).data().toString();
    return codes;
}

// A stored certificate of a visit, as the documents panel hands it over.
Data::TVL storedSheet(quint32 id, const QByteArray &number, const QDate &from, const QDate &to)
{
    // A sick leave of type 1 with reason 1 and one treatment period. It is not marked as
    // forwarded, even when a number is given; a test that needs the forwarded state sets m_xtee
    // itself.
    Data::TVL tvl;
    tvl.m_id = id;
    tvl.m_number = number;
    tvl.m_type = "1";
    tvl.m_initial = true;
    tvl.m_reason = 1;
    tvl.m_treatmentType1 = "A";
    tvl.m_treatmentFrom1 = from;
    tvl.m_treatmentTo1 = to;
    tvl.m_clientId = 1;
    tvl.m_ssId = "39001010008";
    // Marks the sheet for the newer dialog. Tests of the older dialog undo this by removing the
    // "isNew" parameter.
    tvl.setNew();
    tvl.setParameter(QStringLiteral("diag"), QStringLiteral("J06.9"));
    return tvl;
}

} // namespace

// Every test builds its own fixture, so questions, messages, requests and stored certificates
// start afresh and the tests don't depend on their order.
class TestSickLeave : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first fixture: certificates and lists of them travel inside QVariants
    // between dialog and server, so their types have to be registered by then.
    void initTestCase() { Data::registerTypes(); }

    void newSheet()
    {
        SickLeaveFixture f;
        TVLDialogNew dialog(Data::TVL(), f.appoint(), nullptr);
        QVERIFY(find<QRadioButton>(dialog, "type1")->isChecked());
        QVERIFY(find<QRadioButton>(dialog, "initial")->isChecked());
        QCOMPARE(find<QDateEdit>(dialog, "treatmentFrom1")->date(), f.today());
        // The proposed end lies seven days after the start, so a sheet from 1 March would run to 8
        // March, eight days with both ends counted.
        QCOMPARE(find<QDateEdit>(dialog, "treatmentTo1")->date(), f.today().addDays(7));
        QCOMPARE(reasonCode(dialog), QStringLiteral("1"));
        QCOMPARE(dialog.tvl().m_treatmentType1, QByteArray("A"));
        QCOMPARE(dialog.tvl().m_action, 1);
        QCOMPARE(dialog.tvl().parameter(QStringLiteral("isNew")), QStringLiteral("true"));
        QCOMPARE(find<QLineEdit>(dialog, "ssID")->text(), QString::fromLatin1(f.demoCode(1)));
        QCOMPARE(find<QLineEdit>(dialog, "code")->text(), QStringLiteral("D12345"));
        QCOMPARE(find<QLineEdit>(dialog, "doctorName")->text(), QStringLiteral("Mari Maasikas"));
        QVERIFY(isOn(dialog, "tvlSave") && isOn(dialog, "tvlOpen") && isOn(dialog, "tvlFinish"));
        QVERIFY(!isOn(dialog, "tvlClear") && !isOn(dialog, "tvlChange") && !isOn(dialog, "tvlNext"));
        // Asks whether the label would show if the dialog did. The dialog is never shown here, so
        // isVisible() would be false in either case and prove nothing.
        QVERIFY(!find<QLabel>(dialog, "labelInfo")->isVisibleTo(&dialog));
    }

    void fromTheFundsList()
    {
        SickLeaveFixture f;
        Data::TVL listed = storedSheet(0, "3100000042", QDate(2024, 3, 1), QDate(2024, 3, 8));
        // Drops the "isNew" mark that storedSheet() set, so that finding it again at the end shows
        // the dialog added it. The diagnosis is a parameter too and has to be put back.
        listed.m_parameters.clear();
        listed.setParameter(QStringLiteral("fromList"), QStringLiteral("true"));
        listed.setParameter(QStringLiteral("diag"), QStringLiteral("J06.9"));
        listed.m_xtee = true;
        listed.m_firstName = QStringLiteral("JAAN");
        TVLDialogNew dialog(listed, f.appoint(), nullptr);
        QVERIFY(!isOn(dialog, "tvlOpen") && isOn(dialog, "tvlFinish") && !isOn(dialog, "tvlClear"));
        // Forwarded and open: no follow-up sheet yet.
        QVERIFY(isOn(dialog, "tvlChange") && !isOn(dialog, "tvlSave") && !isOn(dialog, "tvlNext"));
        QVERIFY(!isOn(dialog, "tvlNumber") && !isOn(dialog, "diagnosis"));
        QCOMPARE(find<QLineEdit>(dialog, "tvlNumber")->text(), QStringLiteral("3100000042"));
        // The list's names stay; the dialog's own issuer and marks are added.
        QCOMPARE(find<QLineEdit>(dialog, "first")->text(), QStringLiteral("JAAN"));
        QCOMPARE(find<QLineEdit>(dialog, "code")->text(), QStringLiteral("D12345"));
        QCOMPARE(dialog.tvl().m_action, 1);
        // The visit's id comes from the appointment handed to the dialog; the listed sheet had
        // none.
        QCOMPARE(dialog.tvl().m_appointId, 77u);
        QCOMPARE(dialog.tvl().parameter(QStringLiteral("isNew")), QStringLiteral("true"));
    }

    void reasonFilter_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("codes");
        QTest::newRow("Haigusleht") << "type1" << "1,2,3,4,5,6,7,8,10";
        QTest::newRow("Sünnitusleht") << "type2" << "15";
        QTest::newRow("Hooldusleht") << "type3" << "12,13,14";
        QTest::newRow("Lapsendamisleht") << "type4" << "16";
    }

    void reasonFilter()
    {
        QFETCH(QString, kind);
        QFETCH(QString, codes);
        SickLeaveFixture f;
        // Both dialogs must sort the reasons alike, so each row of the table runs against the
        // newer and the older form.
        for (bool older : {false, true}) {
            std::unique_ptr<SickLeaveDialog> dialog;
            if (older)
                dialog = std::make_unique<TVLDialog>(Data::TVL(), f.appoint(), nullptr);
            else
                dialog = std::make_unique<TVLDialogNew>(Data::TVL(), f.appoint(), nullptr);
            // A real click is used because it also emits clicked(), even on a kind that is already
            // chosen, as type1 is on a new sheet.
            find<QRadioButton>(*dialog, kind.toLatin1().constData())->click();
            QCOMPARE(reasonCodes(*dialog).join(QLatin1Char(',')), codes);
            // After the switch the first reason of the kind is chosen: 12 for a care leave with
            // 12, 13 and 14.
            QCOMPARE(reasonCode(*dialog), codes.section(QLatin1Char(','), 0, 0));
            QCOMPARE(find<QGroupBox>(*dialog, "hooldatavBox")->isEnabled(), kind == QLatin1String("type3"));
        }
    }

    void storedCareLeaveShowsItsReason()
    {
        SickLeaveFixture f;
        Data::TVL tvl = storedSheet(5, QByteArray(), QDate(2024, 3, 1), QDate(2024, 3, 8));
        tvl.m_type = "3";
        // Reason 13 is the middle one of its kind. A dialog that filtered the list but then fell
        // back to the first row would show 12 and fail.
        tvl.m_reason = 13;
        TVLDialogNew dialog(tvl, f.appoint(), nullptr);
        QVERIFY(find<QRadioButton>(dialog, "type3")->isChecked());
        QCOMPARE(reasonCodes(dialog), QStringList({"12", "13", "14"}));
        QCOMPARE(reasonCode(dialog), QStringLiteral("13"));
        // Stored, not forwarded: viewed until "muuda".
        QVERIFY(!isOn(dialog, "tvlSave") && isOn(dialog, "tvlClear") && isOn(dialog, "tvlChange"));
        QVERIFY(!isOn(dialog, "reason") && !isOn(dialog, "type1"));
        dialog.on_tvlChange_clicked();
        QVERIFY(isOn(dialog, "tvlSave") && !isOn(dialog, "tvlClear") && !isOn(dialog, "tvlChange"));
        // Changing opens the kind for editing, while the reason stays locked at this point.
        QVERIFY(isOn(dialog, "type1") && !isOn(dialog, "reason"));
    }

    void checksBeforeSaving()
    {
        SickLeaveFixture f;
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        // A code without the part after the point is refused, while J06.9 passes below. Comparing
        // the whole list of messages also proves that just one was shown.
        find<QLineEdit>(*dialog, "diagnosis")->setText(QStringLiteral("J06"));
        QVERIFY(!dialog->saveToServer(false));
        QCOMPARE(f.texts(), QStringList{"Diagnoos on kohustuslik"});
        find<QLineEdit>(*dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
        find<QRadioButton>(*dialog, "type3")->click();
        QVERIFY(!dialog->saveToServer(false));
        QCOMPARE(f.texts().last(), QStringLiteral("Hoolduslehe puhul on vaja sisestada hooldatava andmed"));
        // Neither refused attempt may have reached the server; the checks come before the request.
        QVERIFY(f.saves().isEmpty());

        // Leaving the care leave clears the cared-for person, whatever the fields still show.
        find<QLineEdit>(*dialog, "ssID2")->setText(QStringLiteral("51001010006"));
        find<QLineEdit>(*dialog, "first2")->setText(QStringLiteral("Mia"));
        find<QLineEdit>(*dialog, "last2")->setText(QStringLiteral("Tamm"));
        find<QRadioButton>(*dialog, "type1")->click();
        QVERIFY(dialog->saveToServer(false));
        // Read back from the server instead of from the dialog, so the check covers what was
        // really sent and kept.
        const Data::TVL saved = f.stored(dialog->tvl().m_id);
        QVERIFY(saved.m_id != 0);
        QVERIFY(saved.m_ssId2.isEmpty() && saved.m_firstName2.isEmpty());
        QCOMPARE(saved.m_type, QByteArray("1"));
        QCOMPARE(saved.parameter(QStringLiteral("diag")), QStringLiteral("J06.9"));
        QCOMPARE(f.saves().first().action(), int(Data::AddAction));
    }

    void neglectOptions()
    {
        SickLeaveFixture f;
        TVLDialogNew dialog(Data::TVL(), f.appoint(), nullptr);
        auto *first = find<QCheckBox>(dialog, "neglect1");
        auto *second = find<QCheckBox>(dialog, "neglect2");
        // The two options exclude each other: ticking the first takes the tick off the second.
        // Clicking the ticked one again leaves both empty, which a plain pair of radio buttons
        // would not allow.
        second->click();
        first->click();
        QVERIFY(first->isChecked() && !second->isChecked());
        // A date that is surely not today, so the last check can tell that taking the tick off
        // wrote today's date into the field.
        find<QDateEdit>(dialog, "neglectDate")->setDate(QDate(2000, 1, 1));
        first->click();
        QVERIFY(!first->isChecked() && !second->isChecked());
        QCOMPARE(find<QDateEdit>(dialog, "neglectDate")->date(), f.today());
    }

    // The neglect date is stored only with a neglect, and a date edit showing the start value
    // 01.01.2000 is an empty date: nothing anybody entered is stored.
    void neglectDateIsStoredOnlyWithANeglect_data()
    {
        QTest::addColumn<int>("neglect"); // 0: none ticked
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("dated");
        QTest::newRow("none, start value") << 0 << QDate(2000, 1, 1) << 0 << false;
        QTest::newRow("none, a date") << 0 << QDate(2024, 12, 18) << 0 << false;
        QTest::newRow("neglect, a date") << 2 << QDate(2024, 12, 18) << 2 << true;
        // A neglect is stored with its kind even when the date field still shows the start value;
        // just the date stays empty then.
        QTest::newRow("neglect, start value") << 1 << QDate(2000, 1, 1) << 1 << false;
    }
    void neglectDateIsStoredOnlyWithANeglect()
    {
        QFETCH(int, neglect);
        QFETCH(QDate, shown);
        QFETCH(int, type);
        QFETCH(bool, dated);
        SickLeaveFixture f;
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        find<QLineEdit>(*dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
        if (neglect != 0)
            find<QCheckBox>(*dialog, QByteArray("neglect" + QByteArray::number(neglect)).constData())->click();
        // Comes after the click, because clicking an option can rewrite the date, as
        // neglectOptions() shows for taking a tick off.
        find<QDateEdit>(*dialog, "neglectDate")->setDate(shown);
        QVERIFY(dialog->saveToServer(false));
        const Data::TVL saved = f.stored(dialog->tvl().m_id);
        QVERIFY(saved.m_id != 0);
        QCOMPARE(int(saved.m_neglectType), type);
        // An undated row expects a null QDate, not the 01.01.2000 that the field displayed.
        QCOMPARE(saved.m_neglectDate, dated ? shown : QDate());
    }

    void insuredStatus_data()
    {
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Ei") << QByteArray("Ei") << true;
        // The comparison minds the case: "Ei" blocks the sheet, while "ei" and an empty answer
        // leave saving open and show no message.
        QTest::newRow("ei") << QByteArray("ei") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void insuredStatus()
    {
        QFETCH(QByteArray, right);
        QFETCH(bool, refused);
        SickLeaveFixture f;
        TVLDialogNew dialog(Data::TVL(), f.appoint(), nullptr);
        // Messages from opening the dialog are dropped, so the count below belongs to this one
        // answer. The answer is handed straight to the dialog and involves no server.
        f.notifier.boxes.clear();
        Data::Injured injured;
        injured.setTvl(right);
        Data::Response resp;
        resp.setStatus(Data::StatusSuccess);
        resp.setData(QVariant::fromValue(injured));
        dialog.setInjuredStatus(resp);
        QCOMPARE(isOn(dialog, "tvlSave"), !refused);
        QCOMPARE(f.notifier.boxes.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Tervisekassa"));
            QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Sellel patsiendil puudub õigus töövõimetuslehele."));
        }
    }

    void followUpSheets()
    {
        SickLeaveFixture f;
        QWidget window;
        // The panel lies inside the window, so the parent check below can tell the two apart: the
        // follow-up sheet must hang on the top-level window, not on the panel given to the first
        // dialog.
        QWidget panel(&window);
        // Copies of what the follow-up dialog showed. The dialog is deleted once it has run, so
        // its fields can't be read after the click returns.
        struct Seen
        {
            QWidget *parent;
            QDate from, to;
            bool subsequent;
            QString number, initial;
            Data::TVL tvl;
        };
        QList<Seen> seen;
        f.whileRunning = [&seen](SickLeaveDialog *dialog) {
            seen << Seen{dialog->parentWidget(),
                         find<QDateEdit>(*dialog, "treatmentFrom1")->date(),
                         find<QDateEdit>(*dialog, "treatmentTo1")->date(),
                         find<QRadioButton>(*dialog, "subsequent")->isChecked(),
                         find<QLineEdit>(*dialog, "tvlNumber")->text(),
                         find<QLineEdit>(*dialog, "tvlNumberInitial")->text(),
                         dialog->tvl()};
        };
        auto *first = new TVLDialogNew(storedSheet(5, "3100000005", QDate(2024, 3, 1), QDate(2024, 3, 8)), f.appoint(),
                                       &panel);
        QVERIFY(isOn(*first, "tvlNext"));
        first->on_tvlNext_clicked();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].parent, &window);
        // The new period starts the day after the old one ends and lasts to seven days later: an
        // end on 8 March gives 9 to 16 March.
        QCOMPARE(seen[0].from, QDate(2024, 3, 9));
        QCOMPARE(seen[0].to, QDate(2024, 3, 16));
        QVERIFY(seen[0].subsequent);
        QVERIFY(seen[0].number.isEmpty());
        QCOMPARE(seen[0].initial, QStringLiteral("3100000005"));
        // Id 0 means the follow-up will be stored as a new certificate and can't overwrite sheet 5
        // from which it was made.
        QCOMPARE(seen[0].tvl.m_id, 0u);
        QCOMPARE(seen[0].tvl.m_action, 1);
        QCOMPARE(seen[0].tvl.parameter(QStringLiteral("fromList")), QStringLiteral("false"));
        QVERIFY(f.opened.first().isNull());

        // A follow-up of the follow-up keeps the first sheet's number.
        Data::TVL next = seen[0].tvl;
        // Giving the copy an id and a number by hand makes it look stored and forwarded, which
        // saves a round trip to the server. Its number ends in 9 while the first sheet's ends in
        // 5, so the check below shows which of them is carried on.
        next.m_id = 9;
        next.m_number = "3100000009";
        auto *third = new TVLDialogNew(next, f.appoint(), &panel);
        third->on_tvlNext_clicked();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].initial, QStringLiteral("3100000005"));
        // The second sheet ended on 16 March, so the third begins on the 17th.
        QCOMPARE(seen[1].from, QDate(2024, 3, 17));
    }

    void forwardingOpen()
    {
        SickLeaveFixture f;
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        find<QLineEdit>(*dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
        dialog->on_tvlOpen_clicked();
        // The click returns before the Fund has answered. The wait keeps the event loop turning,
        // up to ten seconds, until both passes and the final save are through.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        QStringList lists;
        const QList<Data::TVL> sent = f.submitted(&lists);
        QCOMPARE(lists, QStringList({"tvl_valid", "tvl_valid"}));
        // The test run first, then the same certificate unmarked.
        QVERIFY(sent[0].isTest());
        QVERIFY(!sent[1].isTest());
        // Neither pass carries a number: the sheet gets it with the Fund's answer, so a new sheet
        // has none to send.
        QVERIFY(sent[0].m_number.isEmpty() && sent[1].m_number.isEmpty());
        QVERIFY(f.questions.isEmpty());
        QCOMPARE(f.texts(), QStringList{"Töövõimetuslehe edastamine Tervisekassasse õnnestus!"});
        const Data::TVL tvl = dialog->tvl();
        QCOMPARE(tvl.m_number, QByteArray::number(3100000000u + tvl.m_id));
        QCOMPARE(tvl.m_action, 3);
        QVERIFY(tvl.m_xtee);
        const QList<Data::Request> saves = f.saves();
        // One save before the forwarding, which gives the sheet its id, and one after it, which
        // stores the number and the forwarded mark as a change.
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves[1].action(), int(Data::ChangeAction));
        const Data::TVL stored = f.stored(tvl.m_id);
        QVERIFY(stored.m_xtee);
        QCOMPARE(stored.m_number, tvl.m_number);
        QVERIFY(!stored.isTest());
        // An end reason of 0 is a sheet that is still open; finishing one sets 6.
        QCOMPARE(stored.m_endReason, quint8(0));
    }

    // While the Fund's answer to a forwarding is awaited, Esc and the window's close leave the
    // dialog open: the answer gives the certificate its number and its Fund state.
    void closingWaitsForTheFundsAnswer()
    {
        SickLeaveFixture f;
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        // The dialog must really be on screen here, since both the key press and the checks of
        // visibility depend on it.
        dialog->show();
        find<QLineEdit>(*dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
        f.link->server->run([](DevServer &server, Store &) { server.keepNextAnswer(Data::MISPType); });
        dialog->on_tvlOpen_clicked();
        QTRY_COMPARE(f.link->server->requests(Data::MISPType).size(), 1);
        QTest::keyClick(dialog, Qt::Key_Escape);
        // close() returns false when the dialog turns the close event down.
        QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());
        f.link->server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        QVERIFY(!dialog->isVisible());
        QVERIFY(dialog->tvl().m_xtee);
        QVERIFY(f.stored(dialog->tvl().m_id).m_xtee);

        // Without a forwarding under way the window closes as ever.
        TVLDialogNew idle(Data::TVL(), f.appoint(), nullptr);
        idle.show();
        QTest::keyClick(&idle, Qt::Key_Escape);
        QVERIFY(!idle.isVisible());
        // QDialog starts with the result Rejected, so this line alone would also hold for a window
        // that had ignored the key. The visibility check before it does the real proving.
        QCOMPARE(idle.result(), int(QDialog::Rejected));
    }

    // The Fund took the sheet, but the server did not store its new state (refused, or stored
    // with its answer lost): the dialog keeps the Fund's state and number and says so, and its
    // "salvesta" stores them, under the first request id when the answer was lost, without
    // submitting the sheet again.
    void anUnstoredFundStateIsKeptAndSavedAgain_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("refused") << false;
        QTest::newRow("answer lost") << true;
    }

    void anUnstoredFundStateIsKeptAndSavedAgain()
    {
        QFETCH(bool, lost);
        SickLeaveFixture f;
        TVLDialogNew *dialog = f.forwardedHeld(false);
        QCOMPARE(f.link->server->requests(Data::MISPType).size(), 1);
        const quint32 id = dialog->tvl().m_id;
        // The sheet was saved before the forwarding began, so it already has its id although the
        // Fund's answer is still held back.
        QVERIFY(id != 0);
        const QString failed = QStringLiteral("Viga töövõimetuslehe salvestamisel serverisse!\nPalun proovige uuesti.");
        {
            // Set up only now, after the first save was answered, so the answer it drops belongs
            // to the save of the Fund's state. It ends with this block and lets the later click on
            // "tvlSave" through.
            std::unique_ptr<DroppedAnswer> dropped;
            if (lost)
                dropped = std::make_unique<DroppedAnswer>(*f.link->server, *f.link->socket, Data::TVLType, true);
            // The refusal is set before the kept answer is released, within one visit to the
            // server's thread. The other way round, the dialog could save before the trap was in
            // place.
            f.link->server->run([lost](DevServer &server, Store &) {
                if (!lost)
                    SickLeaveBook::of(server)->failSaves = 1;
                server.sendKeptAnswers();
            });
            QTRY_VERIFY_WITH_TIMEOUT(f.texts().contains(failed), 10000);
        }
        const QByteArray number = QByteArray::number(3100000000u + id);
        // The two cases part here: after a lost answer the server already has the forwarded state,
        // after a refusal it does not. The dialog can't tell them apart and must behave the same
        // in both.
        QCOMPARE(f.stored(id).m_xtee, lost);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(dialog->tvl().m_xtee);
        QCOMPARE(dialog->tvl().m_number, number);
        QCOMPARE(find<QLineEdit>(*dialog, "tvlNumber")->text(), QString::fromLatin1(number));
        QVERIFY(isOn(*dialog, "tvlSave") && !isOn(*dialog, "tvlOpen"));

        find<QToolButton>(*dialog, "tvlSave")->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const Data::TVL stored = f.stored(id);
        QVERIFY(stored.m_xtee);
        QCOMPARE(stored.m_number, number);
        // Still the test run and the one submission from before: saving again doesn't go to the
        // Fund.
        QCOMPARE(f.submitted().size(), 2);
        const QList<Data::Request> saves = f.saves();
        // The new sheet, the failed save of the Fund's state, and its repetition. With a lost
        // answer the repetition carries the same request id, so the server can recognise it; a
        // refused save is sent as a fresh request.
        QCOMPARE(saves.size(), 3);
        QCOMPARE(saves[2].hash() == saves[1].hash(), lost);
    }

    // A test run that fails (here its answer is kept back until the link gives up) leaves no
    // test mark on what the server stores: neither on the Fund state stored after it nor on the
    // sheet saved again.
    void aFailedTestRunStoresNoTestMark_data()
    {
        QTest::addColumn<bool>("finishing");
        QTest::newRow("finishing") << true;
        QTest::newRow("open, then saved") << false;
    }

    void aFailedTestRunStoresNoTestMark()
    {
        QFETCH(bool, finishing);
        SickLeaveFixture f;
        TVLDialogNew *dialog = f.forwardedHeld(finishing);
        QCOMPARE(f.link->server->requests(Data::MISPType).size(), 1);
        // Ends the wait for the Fund at once. A list that isn't empty proves that a request was
        // really waiting.
        QVERIFY(!f.link->socket->expireWaiting(Data::MISPType).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!f.texts().isEmpty()
                                     && f.texts().last().startsWith(QStringLiteral(
                                         "Töövõimetuslehe salvestamine õnnestus, kuid töövõimetuslehe edastamine")),
                                 10000);
        // A failed finishing is saved a second time, since the end reason stored before the
        // forwarding has to be withdrawn. An open sheet has nothing to withdraw and stays at one
        // save.
        QCOMPARE(f.saves().size(), finishing ? 2 : 1);
        if (!finishing) {
            // The open sheet is saved by hand here, because a test mark left behind in the
            // dialog's certificate would reach the server just with the next save.
            find<QToolButton>(*dialog, "tvlSave")->click();
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QCOMPARE(f.saves().size(), 2);
        }
        const Data::TVL stored = f.stored(dialog->tvl().m_id);
        QVERIFY(!stored.isTest());
        QVERIFY(!stored.m_xtee);
        QCOMPARE(stored.m_endReason, quint8(0));
    }

    void fundWarnings_data()
    {
        QTest::addColumn<QString>("diagnosis");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("submissions");
        QTest::addColumn<bool>("accepted");
        // The question exactly as asked, with each warning on a line of its own. It is compared in
        // full, so a change of wording or order in the dialog shows up here.
        const QString twice = QStringLiteral(
            "Töövõimetuslehe edastamisel leidus hoiatusi:\n\nDiagnoos ei vasta lehe liigile\nTöövabastuse periood on "
            "pikem kui tavaliselt\n\nKas soovite lehe ikkagi edastada?");
        // This warning on its own is passed over without a question, and the forwarding runs
        // through both passes.
        QTest::newRow("Z01.002 alone") << DemoSickLeave::OnlyZ01 << true << QStringList() << 2 << true;
        // The check service warns on the test run and on the submission.
        QTest::newRow("two warnings, yes") << DemoSickLeave::TwoWarnings << true << QStringList{twice, twice} << 2 << true;
        // A No after the test run stops everything: one question, one submission, nothing
        // accepted.
        QTest::newRow("two warnings, no") << DemoSickLeave::TwoWarnings << false << QStringList{twice} << 1 << false;
    }

    void fundWarnings()
    {
        QFETCH(QString, diagnosis);
        QFETCH(bool, yes);
        QFETCH(QStringList, asked);
        QFETCH(int, submissions);
        QFETCH(bool, accepted);
        SickLeaveFixture f;
        // Just the first answer is queued. In the row with Yes the second question finds the queue
        // empty and gets the fixture's default, which is Yes too.
        f.replies << (yes ? QMessageBox::Yes : QMessageBox::No);
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        find<QLineEdit>(*dialog, "diagnosis")->setText(diagnosis);
        dialog->on_tvlFinish_clicked();
        // A declined forwarding never reaches Accepted, so there the wait is for its closing
        // message instead.
        if (accepted) {
            QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(f.texts().contains(QStringLiteral("Töövõimetuslehte ei edastatud Tervisekassasse.")),
                                     10000);
        }
        QCOMPARE(f.questions, asked);
        QCOMPARE(f.submitted().size(), submissions);
        const Data::TVL stored = f.stored(dialog->tvl().m_id);
        // A declined finishing is withdrawn and nothing is marked forwarded.
        QCOMPARE(stored.m_xtee, accepted);
        // The end reason 6 written for the finishing stays if the Fund took the sheet; after a No
        // the server must hold 0 again, or the sheet would look finished though nobody received
        // it.
        QCOMPARE(stored.m_endReason, quint8(accepted ? 6 : 0));
        QVERIFY(!stored.isTest());
        if (!accepted) {
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            QVERIFY(stored.m_number.isEmpty());
        }
    }

    void answersWithoutResponse()
    {
        SickLeaveFixture f;
        f.replies << QMessageBox::Yes << QMessageBox::Yes;
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        find<QLineEdit>(*dialog, "diagnosis")->setText(QString::fromLatin1(DemoSickLeave::NoResponse));
        dialog->on_tvlOpen_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        const QString missing = QStringLiteral("Töövõimetuslehe edastamine Tervisekassasse ebaõnnestus!\n\nXMLi response puudub");
        // The message comes once for the test run and once for the submission, as each answer
        // lacks its response. After each, the question follows with an empty list of warnings, and
        // the Yes lets the forwarding go on to its end.
        QCOMPARE(f.texts().count(missing), 2);
        QCOMPARE(f.questions.size(), 2);
        QCOMPARE(f.questions.first(),
                 QStringLiteral("Töövõimetuslehe edastamisel leidus hoiatusi:\n\n\n\nKas soovite lehe ikkagi edastada?"));
    }

    // An answer that is not XML reads as one without warnings.
    void answerNotXml()
    {
        SickLeaveFixture g;
        auto *other = new TVLDialogNew(Data::TVL(), g.appoint(), nullptr);
        g.opened << other;
        find<QLineEdit>(*other, "diagnosis")->setText(QString::fromLatin1(DemoSickLeave::NotXml));
        other->on_tvlOpen_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(other->result(), int(QDialog::Accepted), 10000);
        // Unlike an answer that lacks its response, this one raises no question, and the sheet
        // ends up marked as forwarded.
        QVERIFY(g.questions.isEmpty());
        QCOMPARE(g.submitted().size(), 2);
        QVERIFY(g.stored(other->tvl().m_id).m_xtee);
    }

    void finishingAForwardedSheet()
    {
        SickLeaveFixture f;
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        find<QLineEdit>(*dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
        dialog->on_tvlOpen_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        // Taken from the server, so the second dialog opens what was really stored: forwarded,
        // numbered and without an end reason.
        const Data::TVL open = f.stored(dialog->tvl().m_id);

        // The open forwarded sheet with its number: finished through "tvl".
        auto *again = new TVLDialogNew(open, f.appoint(), nullptr);
        f.opened << again;
        QVERIFY(find<QLabel>(*again, "labelInfo")->isVisibleTo(again));
        QCOMPARE(find<QLabel>(*again, "labelInfo")->text(),
                 QStringLiteral("Töövõimetusleht on Tervisekassasse edastatud aga see on avatud"));
        QVERIFY(!isOn(*again, "tvlOpen") && isOn(*again, "tvlFinish") && !isOn(*again, "tvlNext"));
        again->on_tvlFinish_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(again->result(), int(QDialog::Accepted), 10000);
        QStringList lists;
        f.submitted(&lists);
        // Holds the passes of both dialogs. The first two forwarded the sheet open, under
        // "tvl_valid"; the last two finished the numbered sheet and go under "tvl", again a test
        // run and then the real pass.
        QCOMPARE(lists, QStringList({"tvl_valid", "tvl_valid", "tvl", "tvl"}));
        const Data::TVL finished = f.stored(open.m_id);
        QCOMPARE(finished.m_endReason, quint8(6));
        // Finishing keeps the number the sheet got when it was forwarded open.
        QCOMPARE(finished.m_number, open.m_number);

        TVLDialogNew view(finished, f.appoint(), nullptr);
        QCOMPARE(find<QLabel>(view, "labelInfo")->text(), QStringLiteral("Töövõimetusleht on Tervisekassasse edastatud ja lõpetatud"));
        QVERIFY(!isOn(view, "tvlFinish") && !isOn(view, "tvlChange") && isOn(view, "tvlNext"));
    }

    // "edasta ja lõpeta TVL" whose save did not happen (here its check) leaves the sheet open: the
    // doctor who then forwards it open sends an open sheet.
    void aFinishingNotSavedLeavesTheSheetOpen()
    {
        SickLeaveFixture f;
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        // The diagnosis is still empty, so the check stops the save before anything is sent and
        // the message is there as soon as the call returns.
        dialog->on_tvlFinish_clicked();
        QCOMPARE(f.texts().last(), QStringLiteral("Diagnoos on kohustuslik"));
        // The end reason set for finishing must be taken back. Left at 6, it would travel with the
        // open forwarding below and finish the sheet at the Fund.
        QCOMPARE(dialog->tvl().m_endReason, quint8(0));
        find<QLineEdit>(*dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
        dialog->on_tvlOpen_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        const QList<Data::TVL> sent = f.submitted();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().m_endReason, quint8(0));
        QCOMPARE(f.stored(dialog->tvl().m_id).m_endReason, quint8(0));
    }

    void withoutAnEndDateNothingIsForwarded()
    {
        SickLeaveFixture f;
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        find<QLineEdit>(*dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
        // 01.01.2000 counts as an empty date in these fields, so the sheet now has no end.
        find<QDateEdit>(*dialog, "treatmentTo1")->setDate(QDate(2000, 1, 1));
        dialog->on_tvlOpen_clicked();
        // The sheet is saved and gets its id, but the forwarding stops after that without a
        // message.
        QCOMPARE(f.saves().size(), 1);
        QVERIFY(f.submitted().isEmpty());
        QVERIFY(f.texts().isEmpty());
        QVERIFY(dialog->tvl().m_id != 0);
    }

    void cancellation()
    {
        SickLeaveFixture f;
        auto *dialog = new TVLDialogNew(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        find<QLineEdit>(*dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
        QVERIFY(dialog->saveToServer(false));
        // A second dialog on the stored certificate, as when the sheet is opened again later; its
        // cancel button is on, which it isn't for a sheet just being written.
        TVLDialogNew stored(dialog->tvl(), f.appoint(), nullptr);
        stored.on_tvlClear_clicked();
        QCOMPARE(stored.result(), int(QDialog::Accepted));
        QCOMPARE(stored.tvl().m_action, 2);
        QCOMPARE(f.saves().last().action(), int(Data::DeleteAction));
        QCOMPARE(f.texts().last(),
                 QStringLiteral("Töövõimetuslehe tühistamine õnnestus\n\nTöövõimetusleht tuleb tühistada ka Tervisekassas!"));
        const Data::TVL cancelled = f.stored(dialog->tvl().m_id);
        // A cancelled certificate stays on the server and can still be read; it just bears the
        // date of its cancellation.
        QVERIFY(cancelled.m_deletedDate.isValid());
        TVLDialogNew view(cancelled, f.appoint(), nullptr);
        QVERIFY(!isOn(view, "tvlClear"));
        // The server refuses a second cancellation; the dialog stays.
        TVLDialogNew again(dialog->tvl(), f.appoint(), nullptr);
        again.on_tvlClear_clicked();
        QCOMPARE(again.result(), int(QDialog::Rejected));
        QCOMPARE(f.texts().last(), QStringLiteral("Viga töövõimetuslehe tühistamisel!\nPalun proovige uuesti."));
    }

    // A save the server never answers ends after the dialog's own wait, 30 seconds in the newer
    // dialog and 10 in the older one, with its message; the dialog stays. The test's hook ends the
    // wait at once.
    void unansweredSaveEndsWithItsMessage_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<int>("wait");
        QTest::newRow("newer dialog") << true << 30000;
        QTest::newRow("older dialog") << false << 10000;
    }

    void unansweredSaveEndsWithItsMessage()
    {
        QFETCH(bool, newer);
        QFETCH(int, wait);
        SickLeaveFixture f;
        QList<int> asked;
        // The hook is told the wait the dialog asked for and returns the one to use. Noting 30000
        // or 10000 while waiting 50 milliseconds checks the real length without spending it.
        SickLeaveDialog::setWaitHook([&asked](int ms) {
            asked << ms;
            return 50;
        });
        // Requests of this type reach the server and are counted, but get no answer until they are
        // released below.
        f.link->server->run([](DevServer &server, Store &) { server.hold(Data::TVLType); });
        const int saves = f.saves().size();
        if (newer) {
            TVLDialogNew dialog(Data::TVL(), f.appoint(), nullptr);
            find<QLineEdit>(dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
            QVERIFY(!dialog.saveToServer(true));
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            // Without an answer the dialog must not take the sheet for stored, so its id stays 0.
            QCOMPARE(dialog.tvl().m_id, 0u);
        } else {
            TVLDialog dialog(Data::TVL(), f.appoint(), nullptr);
            find<QLineEdit>(dialog, "diagnosis")->setText(QStringLiteral("J06.9"));
            dialog.on_tvlSave_clicked();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(dialog.tvl().m_id, 0u);
        }
        // The hook writes into a local list, so it is removed before the test ends. The server is
        // released as well, before the results are compared.
        SickLeaveDialog::setWaitHook({});
        f.link->server->run([](DevServer &server, Store &) { server.release(Data::TVLType); });
        QCOMPARE(asked, QList<int>{wait});
        QCOMPARE(f.saves().size(), saves + 1);
        // value() gives an empty string when there are no messages at all, so a missing message
        // shows as a failed comparison and not as a crash.
        QCOMPARE(f.texts().value(f.texts().size() - 1),
                 QStringLiteral("Viga töövõimetuslehe salvestamisel serverisse!\nPalun proovige uuesti."));
    }

    // A cancellation the server made but whose answer was lost: asked again, the dialog tells the
    // cancellation and closes, rather than the server's refusal of a second one.
    void aLostCancellationIsToldWhenAskedAgain()
    {
        SickLeaveFixture f;
        TVLDialogNew first(Data::TVL(), f.appoint(), nullptr);
        find<QLineEdit>(first, "diagnosis")->setText(QStringLiteral("J06.9"));
        QVERIFY(first.saveToServer(false));
        TVLDialogNew stored(first.tvl(), f.appoint(), nullptr);
        f.link->server->run([](DevServer &server, Store &) { server.keepNextAnswer(Data::TVLType); });
        // Counts the cancellations alone; the save that made the sheet goes by the same request
        // type.
        const auto cancellations = [&f] {
            int count = 0;
            for (const Data::Request &request : f.saves())
                count += request.action() == Data::DeleteAction ? 1 : 0;
            return count;
        };
        // The click on "tvlClear" doesn't return until its wait is over, so the test can't act in
        // between. The timer fires inside that wait and ends it from there.
        QTimer expire;
        expire.setInterval(5);
        QObject::connect(&expire, &QTimer::timeout, [&] {
            // The order matters: the wait may be ended only after the server has the cancellation,
            // or there would be no finished cancellation to lose. The timer goes on until a
            // waiting request was really found.
            if (cancellations() > 0 && !f.link->socket->expireWaiting(Data::TVLType).isEmpty())
                expire.stop();
        });
        expire.start();
        find<QToolButton>(stored, "tvlClear")->click();
        QCOMPARE(stored.result(), int(QDialog::Rejected));
        QCOMPARE(f.texts().last(), QStringLiteral("Viga töövõimetuslehe tühistamisel!\nPalun proovige uuesti."));
        // The dialog reported a failure, yet the server did cancel the sheet. This gap is what the
        // second click has to bridge.
        QVERIFY(f.stored(first.tvl().m_id).m_deletedDate.isValid());

        find<QToolButton>(stored, "tvlClear")->click();
        QCOMPARE(cancellations(), 2);
        QCOMPARE(stored.result(), int(QDialog::Accepted));
        QCOMPARE(f.texts().last(),
                 QStringLiteral("Töövõimetuslehe tühistamine õnnestus\n\nTöövõimetusleht tuleb tühistada ka Tervisekassas!"));
    }

    // A save the server stored but whose answer was lost: saved again, the certificate is stored
    // once, in either dialog, also when the form was changed before the second save.
    void aLostSaveIsStoredOnce_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("second");
        QTest::newRow("newer dialog, same form") << true << QStringLiteral("J06.9");
        QTest::newRow("newer dialog, changed form") << true << QStringLiteral("J20.9");
        QTest::newRow("older dialog, same form") << false << QStringLiteral("J06.9");
        QTest::newRow("older dialog, changed form") << false << QStringLiteral("J20.9");
    }

    void aLostSaveIsStoredOnce()
    {
        QFETCH(bool, newer);
        QFETCH(QString, second);
        SickLeaveFixture f;
        // Lists the certificates of patient 1 as the server has them, which shows a duplicate that
        // a look at one id would miss.
        const auto certificates = [&f] {
            Data::Request request(Data::TVLListType, QString());
            request.setParameter(QStringLiteral("id"), 1u);
            return f.link->socket->call(nullptr, request, 5000).data().value<Data::TVLList>();
        };
        // One pointer of the base type serves both dialogs. The cast is needed because the two
        // branches of the conditional have no common type of their own.
        QScopedPointer<SickLeaveDialog> dialog(newer ? static_cast<SickLeaveDialog *>(new TVLDialogNew(Data::TVL(), f.appoint(), nullptr))
                                                     : new TVLDialog(Data::TVL(), f.appoint(), nullptr));
        auto *diagnosis = find<QLineEdit>(*dialog, "diagnosis");
        auto *save = find<QToolButton>(*dialog, "tvlSave");
        {
            DroppedAnswer dropped(*f.link->server, *f.link->socket, Data::TVLType, true);
            diagnosis->setText(QStringLiteral("J06.9"));
            save->click();
            // Confirms that the server did store the sheet and send an answer, which was then
            // dropped on the way.
            QCOMPARE(dropped.sent(), 1);
        }
        QCOMPARE(f.texts().last(), QStringLiteral("Viga töövõimetuslehe salvestamisel serverisse!\nPalun proovige uuesti."));
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(certificates().size(), 1);

        diagnosis->setText(second);
        save->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const Data::TVLList stored = certificates();
        // Still one certificate: the second save updates the first and adds none. It carries the
        // diagnosis last entered, and the dialog ends with the id of that one sheet.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().parameter(QStringLiteral("diag")), second);
        QCOMPARE(dialog->tvl().m_id, stored.first().m_id);
    }

    void openerChoosesTheDialog()
    {
        SickLeaveFixture f;
        Data::TVL older = storedSheet(3, "A1", QDate(2024, 3, 1), QDate(2024, 3, 8));
        // This mark alone decides here: without it the sheet opens in the older dialog, with it in
        // the newer one.
        older.m_parameters.remove(QStringLiteral("isNew"));
        SickLeaveDialog::open(nullptr, older, f.appoint());
        SickLeaveDialog::open(nullptr, storedSheet(4, QByteArray(), QDate(2024, 3, 1), QDate(2024, 3, 8)), f.appoint());
        QCOMPARE(f.kinds, QStringList({"TVLDialog", "TVLDialogNew"}));
        // Deleted once they ran.
        QVERIFY(f.opened[0].isNull() && f.opened[1].isNull());
    }

    // The opener reads the follow-up sheet's certificate when the dialog gave way to one.
    void openerReadsTheFollowUp()
    {
        SickLeaveFixture f;
        int runs = 0;
        f.whileRunning = [&runs](SickLeaveDialog *dialog) {
            // Only the first run asks for a follow-up. The follow-up dialog comes through the same
            // hook, so without the counter each would open another one without end. The cast holds
            // because a sheet marked new opens as TVLDialogNew.
            if (runs++ == 0)
                static_cast<TVLDialogNew *>(dialog)->on_tvlNext_clicked();
        };
        const Data::TVL result
            = SickLeaveDialog::open(nullptr, storedSheet(5, "3100000005", QDate(2024, 3, 1), QDate(2024, 3, 8)), f.appoint());
        QCOMPARE(runs, 2);
        // Sheet 5 went in, but what comes back is the unsaved follow-up with id 0, pointing to the
        // first sheet's number.
        QCOMPARE(result.m_id, 0u);
        QCOMPARE(result.m_action, 1);
        QCOMPARE(result.initialId(), QStringLiteral("3100000005"));
        QCOMPARE(result.m_treatmentFrom1, QDate(2024, 3, 9));
    }

    void olderPeriods()
    {
        SickLeaveFixture f;
        TVLDialog dialog(Data::TVL(), f.appoint(), nullptr);
        QCOMPARE(find<QComboBox>(dialog, "treatment1")->currentText(), QStringLiteral("A"));
        QCOMPARE(find<QDateEdit>(dialog, "treatmentTo1")->date(), f.today().addDays(7));
        // A fixed end makes the second period predictable: choosing its treatment proposes the day
        // after, 9 March, and an end seven days later, 16 March.
        find<QDateEdit>(dialog, "treatmentTo1")->setDate(QDate(2024, 3, 8));
        auto *second = find<QComboBox>(dialog, "treatment2");
        second->setCurrentIndex(second->findText(QStringLiteral("H")));
        QCOMPARE(find<QDateEdit>(dialog, "treatmentFrom2")->date(), QDate(2024, 3, 9));
        QCOMPARE(find<QDateEdit>(dialog, "treatmentTo2")->date(), QDate(2024, 3, 16));
        // Back to no treatment: both dates return to the start value, which stands for an empty
        // date.
        second->setCurrentIndex(0);
        QCOMPARE(find<QDateEdit>(dialog, "treatmentFrom2")->date(), QDate(2000, 1, 1));
        QCOMPARE(find<QDateEdit>(dialog, "treatmentTo2")->date(), QDate(2000, 1, 1));
        auto *ending = find<QComboBox>(dialog, "endReason");
        ending->setCurrentIndex(1);
        QCOMPARE(find<QDateEdit>(dialog, "endDate")->date(), f.today());
        ending->setCurrentIndex(0);
        QCOMPARE(find<QDateEdit>(dialog, "endDate")->date(), QDate(2000, 1, 1));
        // The proposed number, at most 8 characters.
        QTRY_COMPARE(find<QLineEdit>(dialog, "tvlNumber")->text(), QStringLiteral("A1000001"));
        QCOMPARE(find<QLineEdit>(dialog, "tvlNumber")->maxLength(), 8);
        QCOMPARE(f.link->server->requests(Data::QuickListType).size(), 1);

        Data::TVL stored = storedSheet(3, "A77", QDate(2024, 3, 1), QDate(2024, 3, 8));
        stored.m_parameters.remove(QStringLiteral("isNew"));
        stored.m_type = "2";
        stored.m_reason = 15;
        TVLDialog view(stored, f.appoint(), nullptr);
        QCOMPARE(reasonCodes(view), QStringList{"15"});
        QCOMPARE(reasonCode(view), QStringLiteral("15"));
        QCOMPARE(find<QLineEdit>(view, "tvlNumber")->text(), QStringLiteral("A77"));
        QVERIFY(!isOn(view, "tvlSave") && !isOn(view, "treatment1") && isOn(view, "tvlChange"));
        // A stored sheet has its number already, so opening it asks for no proposal and the count
        // stays at one.
        QCOMPARE(f.link->server->requests(Data::QuickListType).size(), 1);
    }

    void olderForwarding()
    {
        SickLeaveFixture f;
        // Meant for the first question alone; the second save then gets the default Yes and goes
        // through.
        f.replies << QMessageBox::No;
        auto *dialog = new TVLDialog(Data::TVL(), f.appoint(), nullptr);
        f.opened << dialog;
        find<QLineEdit>(*dialog, "diagnosis")->setText(QString::fromLatin1(DemoSickLeave::TwoWarnings));
        // Without an end decision the save closes the dialog and forwards nothing.
        dialog->on_tvlSave_clicked();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(f.submitted().isEmpty());

        // The Fund's check of a finished sheet: the warnings are declined, then taken.
        const Data::TVL tvl = dialog->tvl();
        // The certificate is stored by now, so it opens locked and has to be switched to editing
        // before the end reason can be chosen.
        auto *stored = new TVLDialog(tvl, f.appoint(), nullptr);
        f.opened << stored;
        stored->on_tvlChange_clicked();
        find<QComboBox>(*stored, "endReason")->setCurrentIndex(1);
        stored->on_tvlSave_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(f.questions.size(), 1, 10000);
        QVERIFY(f.questions.first().startsWith(QStringLiteral("Töövõimetuslehe valideerimisel leidus hoiatusi:\n\n")));
        QCOMPARE(stored->result(), int(QDialog::Rejected));
        // The No leaves it at the checking pass; nothing was sent under "tvl" yet, and the dialog
        // stays for another try.
        QCOMPARE(f.submitted().size(), 1);
        stored->on_tvlSave_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(stored->result(), int(QDialog::Accepted), 10000);
        QStringList lists;
        f.submitted(&lists);
        // The declined check, the repeated check and the real submission. The older dialog checks
        // under "tvl_valid" and submits under "tvl", whereas the newer one sends both passes of a
        // sheet under the same name.
        QCOMPARE(lists, QStringList({"tvl_valid", "tvl_valid", "tvl"}));
        QVERIFY(f.stored(tvl.m_id).m_xtee);
    }

    void olderPrintout()
    {
        SickLeaveFixture f;
        Print print;
        Data::TVL stored = storedSheet(3, "A77", QDate(2024, 3, 1), QDate(2024, 3, 8));
        stored.m_parameters.remove(QStringLiteral("isNew"));
        stored.m_firstName = QStringLiteral("Jaan");
        stored.m_lastName = QStringLiteral("Tamm");
        TVLDialog view(stored, f.appoint(), nullptr);
        // Shown so that the check after printing can tell whether the dialog stayed open.
        view.show();
        view.on_buttonTVLPrint_clicked();
        QCOMPARE(f.jobs.size(), 1);
        // A stored sheet is printed as it is, without another save.
        QVERIFY(f.saves().isEmpty());
        QVERIFY(view.isVisible());
        const PdfReader pdf = PdfReader::fromFile(f.jobs.first());
        QVERIFY(pdf.text(0).contains(QStringLiteral("Tamm")));

        // A new one is stored first, then printed, and the dialog closes.
        auto *fresh = new TVLDialog(Data::TVL(), f.appoint(), nullptr);
        f.opened << fresh;
        find<QLineEdit>(*fresh, "diagnosis")->setText(QStringLiteral("J06"));
        // The short diagnosis fails the check, so nothing is stored and nothing printed; the job
        // count stays at the one from before.
        fresh->on_buttonTVLPrint_clicked();
        QCOMPARE(f.jobs.size(), 1);
        find<QLineEdit>(*fresh, "diagnosis")->setText(QStringLiteral("J06.9"));
        fresh->on_buttonTVLPrint_clicked();
        // Just the second attempt reached the server, and its print job followed.
        QCOMPARE(f.saves().size(), 1);
        QCOMPARE(f.jobs.size(), 2);
        QCOMPARE(fresh->result(), int(QDialog::Accepted));
    }
};

// Supplies the main function that runs the test slots. The class with Q_OBJECT stands in this
// source file and not in a header, so the moc result has to be included after it for the program
// to link.
QTEST_MAIN(TestSickLeave)
#include "tst_sickleave.moc"
