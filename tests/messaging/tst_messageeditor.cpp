// The message editor: its counts, the refusals and questions of preparing, the records it
// prepares, templates by language and as HTML, and against the stand-in the visit's log entry,
// the debt marks, the number check and the mass-message list.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/kit/questions.h"
#include "client/src/messaging/messagelists.h"
#include "client/src/messaging/messagetemplates.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smswidget.h"
#include "data/records/bill.h"
#include "devserver/appointdetails.h"
#include "devserver/bills.h"
#include "devserver/massmessages.h"
#include "devserver/messages.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "tests/calendar/calendarfixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/onecore.h"
#include "tests/support/recordingnotifier.h"
#include "ui_smsformwidget.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Filled by position as {title, text} in Answerer, so the order of the two fields matters.
struct Question
{
    QString title;
    QString text;
};

// Answers every question with `answer` and keeps what was asked.
struct Answerer
{
    // Questions in the order they were asked. Nothing here empties the list, so a test that goes
    // through prepareMessages() several times counts them all, or clears the list itself as
    // htmlTemplate() does.
    QList<Question> asked;
    // Read when a question comes up, not when the handler is installed, so a test can switch
    // between Yes and No halfway.
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    // The handler is installed for the whole program and holds a pointer to this object, so an
    // Answerer stays where it was built: a copy would not receive the questions. One per test is
    // enough, since a second one would replace the first one's handler.
    Answerer()
    {
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            asked.append({title, text});
            return answer;
        });
    }
    // Without this the handler would outlive the object and the next question would write into a
    // dead list.
    ~Answerer() { Questions::setAsk({}); }
};

// A signed-in workstation on the stand-in.
struct Workstation
{
    // Declared before the socket, which keeps a pointer to it: members are destroyed in reverse
    // order, so the socket goes first.
    CalendarHost host;
    std::unique_ptr<Socket> socket;

    // Returns with the login done, so a test can send requests straight away. startServer() has to
    // come first, because `link` is its fixture and the user must exist there.
    Workstation(LinkFixture &link, const QString &user)
    {
        host.settings = link.host.settings;
        // Looked up in the list that demoClinics() filled in init(), so clinic 2 must already be
        // there.
        host.currentClinic = ClinicListModel::clinic(2);
        Data::User signedIn;
        signedIn.setId(2);
        signedIn.setLevel(Data::User::DoctorLevel);
        host.currentUser = signedIn;
        host.serverTime = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
        socket = std::make_unique<Socket>(&host);
        socket->start();
        // Connecting happens asynchronously; the login is sent only once the socket reports
        // Connected.
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        // The same password startServer() gives the user; the two have to change together.
        socket->loginWithPassword(user, QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }
};

// Takes the route of a server answer: a successful response is written to the local table, and
// then the model is refreshed to show it. The order matters, as a refresh before the write would
// show the earlier rows.
void demoTemplates()
{
    Data::Response answer(Data::MessageTemplateListType, QVariant::fromValue(demoMessageTemplates()));
    answer.setStatus(Data::StatusSuccess);
    CreateTables::createMessageTemplatesTable(answer);
    Model::instance()->messageTemplatesModel()->refresh();
}

// Fills the shared models that the marks are resolved from. Clinic 2 is the one the tests work in,
// so {knimi} becomes "Kesklinna kliinik".
void demoClinics()
{
    Data::Clinic company;
    company.setId(1);
    company.setName(QStringLiteral("Demo Hambaravi OÜ"));
    company.setEmail("info@demo.ee");
    Data::Clinic centre;
    centre.setId(2);
    centre.setName(QStringLiteral("Kesklinna kliinik"));
    centre.setPhone1("+3726000001");
    centre.setAddress(QStringLiteral("Vabaduse väljak 10"));
    // Has to run before the list is built below, because the list takes its own copy of the
    // clinic. visitMessageRoundTrip() looks for one of these texts in the message.
    addArrivalTexts(centre);
    ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, centre}));
    // The only user in the list, with the id that the visits in these tests are given, which is
    // why a visit's text names "Mari Maasikas" as the doctor.
    Data::User mari;
    mari.setId(2);
    mari.setFirstName(QStringLiteral("Mari"));
    mari.setLastName(QStringLiteral("Maasikas"));
    mari.setLevel(Data::User::DoctorLevel);
    Model::instance()->doctorListModel()->setUsers({mari});
}

// The language number picks the template text: 0 gives Estonian, 2 Russian and 4 Swedish, and a
// number without a text, such as 9, falls back to Estonian.
Data::Patient patientRecord(quint32 id, const QString &first, quint8 language)
{
    Data::Patient patient;
    patient.setCommonId(id);
    patient.setFirstName(first);
    patient.setLastName(QStringLiteral("Tamm"));
    patient.setLanguage(language);
    return patient;
}

// Clicks the template row of that name.
void chooseTemplate(SMSFormWidget &form, const QString &name)
{
    QTreeView *view = form.form()->msgTemplatesListView;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        // The name stands in column 1, so that column is both compared and clicked.
        const QModelIndex index = view->model()->index(row, 1);
        if (index.data().toString() == name) {
            view->setCurrentIndex(index);
            // Setting the current index does not emit clicked(), so the slot is called by hand;
            // without it the row would be selected but the text left unfilled.
            form.on_msgTemplatesListView_clicked(index);
            return;
        }
    }
    // Reached when the name is not in the model, for instance when a test added a template but did
    // not refresh the model after writing the table.
    QFAIL(qPrintable(QStringLiteral("no template %1").arg(name)));
}

// A bill of the patient: its sum, VAT and what was paid on it.
Data::Bill debtBill(quint32 id, quint32 patientId, double sum, const QString &vat, double paid,
                    Data::Bill::Payors payor = Data::Bill::PatientPayor, int status = 2)
{
    // What is owed on the bill is sum + VAT - paid: debtBill(9001, 901, 100, "20", 30) leaves 100
    // + 20 - 30 = 90. The VAT comes on top of the sum and travels as text among the parameters.
    Data::Bill bill(id);
    bill.setPatient(patientRecord(patientId, QStringLiteral("Mari"), 0));
    bill.setPayor(payor);
    bill.setBillSum(sum);
    bill.setStatus(Data::BillStatus(id, status));
    Data::StringMap parameters;
    parameters.insert(QStringLiteral("vat"), vat);
    bill.setParameters(parameters);
    // Zero means a bill with no payment at all, not one with a payment of 0.
    if (paid != 0) {
        Data::BillPayment payment;
        payment.setBillId(id);
        payment.setAmount(paid);
        bill.setPayments({payment});
    }
    return bill;
}

} // namespace

// init() and cleanup() give each test its own fixtures and freshly filled models. Tests that talk
// to a server call startServer() themselves and then build a Workstation; the others run without a
// link.
class TestMessageEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), since the records travel inside QVariant from there on.
    void initTestCase() { Data::registerTypes(); }
    // The order counts: the clinic list has to be filled before clinic 2 can be looked up for the
    // host, and the templates are written once the fixture is up.
    void init()
    {
        m_fixture = std::make_unique<CalendarFixture>();
        m_boxes = std::make_unique<RecordingNotifier>();
        demoClinics();
        m_fixture->host.currentClinic = ClinicListModel::clinic(2);
        demoTemplates();
    }
    // Also runs after a failed test. Objects go in the reverse order of their making, the link
    // first; a test's Workstation is a local and is already gone by then. Resetting m_link does
    // nothing in tests that started no server.
    void cleanup()
    {
        m_link.reset();
        m_boxes.reset();
        m_fixture.reset();
    }

    // The rows sit on both sides of the one-message limits: 160 characters in the GSM alphabet, 70
    // as soon as a letter needs the wider encoding. The count turns red only when SMS is chosen
    // and the text needs more than one part.
    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("smsChecked");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("red");
        const QString cyrillic = QStringLiteral("ж");
        QTest::newRow("empty") << QString() << true << 0 << 0 << false;
        QTest::newRow("160 GSM") << QString(160, QLatin1Char('a')) << true << 160 << 1 << false;
        QTest::newRow("161 GSM") << QString(161, QLatin1Char('a')) << true << 161 << 2 << true;
        QTest::newRow("161 GSM, SMS not chosen") << QString(161, QLatin1Char('a')) << false << 161 << 2 << false;
        // The euro sign is in the GSM extension table and takes two places: 2 + 159 = 161 places,
        // hence two parts, while the character count still says 160.
        QTest::newRow("euro and 159") << QStringLiteral("€") + QString(159, QLatin1Char('a')) << true << 160 << 2 << true;
        QTest::newRow("70 Cyrillic") << QString(70, cyrillic.at(0)) << true << 70 << 1 << false;
        // One over the limit of 70. In a split message each part holds 67 such letters, so 71
        // becomes 67 + 4, two parts.
        QTest::newRow("71 Cyrillic") << QString(71, cyrillic.at(0)) << true << 71 << 2 << true;
        // Š is not in the GSM alphabet, yet it must not push the whole text into the wider
        // encoding, where 160 letters would take three parts (67 + 67 + 26). The letter is counted
        // as one GSM place.
        QTest::newRow("Š stays on 160") << QStringLiteral("Š") + QString(159, QLatin1Char('a')) << true << 160 << 1 << false;
        QTest::newRow("õ stays on 160") << QStringLiteral("õ") + QString(159, QLatin1Char('a')) << true << 160 << 1 << false;
    }
    void counts()
    {
        QFETCH(QString, text);
        QFETCH(bool, smsChecked);
        QFETCH(int, characters);
        QFETCH(int, parts);
        QFETCH(bool, red);
        SMSFormWidget form;
        form.form()->smsGroupBox->setChecked(smsChecked);
        // A first text makes the empty row a real change too: the counts have to go back from 1 to
        // 0 instead of just keeping their starting state.
        form.form()->msgTextEdit->setPlainText(QStringLiteral("x"));
        form.form()->msgTextEdit->setPlainText(text);
        QCOMPARE(form.form()->msgCharCount->text(), QString::number(characters));
        QCOMPARE(form.form()->smsCount->text(), QString::number(parts));
        QCOMPARE(form.form()->msgCharCount->styleSheet(), red ? QStringLiteral("color: red; font-weight: bold;") : QString());
    }

    // Each step removes the ground for the previous refusal so that the next one shows. The steps
    // build on each other's form state, so their order cannot be changed freely.
    void refusals()
    {
        SMSFormWidget form;
        QSignalSpy ready(&form, &SMSFormWidget::msgInfoReady);
        // The text of the newest box, or an empty string when none has been shown, so a missing
        // refusal fails the comparison instead of reading from an empty list.
        const auto lastBox = [this] { return m_boxes->boxes.isEmpty() ? QString() : m_boxes->boxes.last().text; };

        form.prepareMessages();
        QCOMPARE(lastBox(), QStringLiteral("Sisu puudub"));

        form.form()->msgTextEdit->setPlainText(QStringLiteral("Tere"));
        form.form()->smsGroupBox->setChecked(false);
        form.prepareMessages();
        QCOMPARE(lastBox(), QStringLiteral("Palun valige, kas soovite saata SMS lühisõnumi, e-kirja või mõlemad."));
        // With the e-invoice offered the choice is between e-mail and e-invoice, whatever the SMS says.
        form.form()->smsGroupBox->setChecked(true);
        // The form is never shown here, so isVisible() stays false for its children; show() and
        // hide() only switch the box's own isHidden() state.
        form.form()->einvoiceGroupBox->show();
        form.prepareMessages();
        QCOMPARE(lastBox(), QStringLiteral("Palun valige, kas soovite saata e-kirja, e-arve või mõlemad."));
        form.form()->einvoiceGroupBox->hide();

        form.form()->emailGroupBox->setChecked(true);
        // The recipient address and the phone number are missing as well at this point, but
        // encryption without recipients is what gets reported.
        form.form()->encrypt->setChecked(true);
        form.prepareMessages();
        QCOMPARE(lastBox(), QStringLiteral("E-mail krüpteerimiseks ei ole valitud ühtegi adressaati!"));
        form.form()->encrypt->setChecked(false);

        // Every chosen channel is checked before anything is prepared: a missing number refuses
        // the e-mail too.
        form.form()->msgEmail->setText(QStringLiteral("mari@demo.ee"));
        form.form()->msgSubject->setText(QStringLiteral("Teema"));
        form.form()->input_senderEmailAddress->setText(QStringLiteral("kliinik@demo.ee"));
        // SMS is still chosen from the e-invoice step and no number was entered, while the e-mail
        // now has all it needs.
        form.prepareMessages();
        QCOMPARE(lastBox(), QStringLiteral("Telefoninumber on puudu."));
        // Now both the address and the number are missing, and the e-mail's refusal is the one
        // shown.
        form.form()->msgEmail->clear();
        form.prepareMessages();
        QCOMPARE(lastBox(), QStringLiteral("Saaja e-posti aadress on puudu."));

        QCOMPARE(ready.count(), 0);
        QVERIFY(!form.preparedMessage(0).first);
        QVERIFY(!form.preparedMessage(1).first);
        // One box for each of the six prepareMessages() calls: a refusal stops at the first reason
        // and does not pile up boxes.
        QCOMPARE(m_boxes->boxes.size(), 6);
    }

    // Marks that cannot be filled do not refuse the message but put a question. No leaves nothing
    // prepared; Yes sends the text with those marks left as they are.
    void unknownMarksAreAskedAbout()
    {
        Answerer questions;
        questions.answer = QMessageBox::No;
        SMSFormWidget form;
        QSignalSpy ready(&form, &SMSFormWidget::msgInfoReady);
        form.setPhoneNumber(QStringLiteral("51234567"));
        form.form()->msgTextEdit->setPlainText(QStringLiteral("{xx} {kp} {mtno} {xx}"));
        form.prepareMessages();
        QCOMPARE(questions.asked.size(), 1);
        // The marks are listed in the order of the text, repeated ones each time, so {xx} comes
        // twice. {kp} is missing from the list because the current date fills it without patient
        // or visit.
        QCOMPARE(questions.asked.first().text,
                 QStringLiteral("Sõnum sisaldab märke, mida ei saa asendada: {xx}, {mtno}, {xx}\nKas soovite siiski jätkata?"));
        QCOMPARE(ready.count(), 0);
        QVERIFY(!form.preparedMessage(0).first);

        // With a patient the visit-less marks, the clinic's and the debt marks are known.
        form.setPatient(patientRecord(9, QStringLiteral("Mari"), 0));
        // Only the visit's mark and the bill's mark remain, in text order.
        QCOMPARE(form.unfillableTags(QStringLiteral("{pfirst}{refNo}{cemail}{cdirections}{liability}{damount}{vkpt}{mtno}")),
                 QStringList{QStringLiteral("{vkpt}")} << QStringLiteral("{mtno}"));

        questions.answer = QMessageBox::Yes;
        form.prepareMessages();
        QCOMPARE(ready.count(), 1);
        // {kp} became the fixture's day, 04.03, while the marks without a value went through
        // untouched.
        QCOMPARE(form.preparedMessage(0).second.text(), QStringLiteral("{xx} 04.03 {mtno} {xx}"));
    }

    // One letter goes out over two channels and each gets its own record: preparedMessage(0) is
    // the SMS, preparedMessage(1) the e-mail. The SMS text is adapted for the phone, and the
    // e-mail gets the requisites.
    void preparedRecords()
    {
        Answerer questions;
        SMSFormWidget form;
        QSignalSpy ready(&form, &SMSFormWidget::msgInfoReady);
        Data::SMS base;
        base.setSender(QStringLiteral("kliinik@demo.ee"));
        base.setTemplateId(0);
        // Type 2 chooses both channels; the prepared records then carry their own type, 1 for the
        // e-mail and 0 for the SMS.
        base.setType(2);
        base.setText(QStringLiteral("Tere {pfirst}, Õie tn {knimi}"));
        base.setSubject(QStringLiteral("Teade"));
        base.setSendTo("mari@demo.ee");
        form.setSMS(base);
        form.setPatient(patientRecord(9, QStringLiteral("Mari"), 0));
        // Blanks inside and around a local number are dropped and 372 is put in front, giving
        // 37251234567 without a question. The number with "+372" and blanks further down does get
        // one.
        form.setPhoneNumber(QStringLiteral(" 5123 4567 "));
        form.form()->emailRequisites->setPlainText(QStringLiteral("Demo Hambaravi\nTel 6000001"));
        form.prepareMessages();
        QCOMPARE(questions.asked.size(), 0);
        QCOMPARE(ready.count(), 1);

        const Data::SMS mail = form.preparedMessage(1).second;
        QVERIFY(form.preparedMessage(1).first);
        QCOMPARE(mail.type(), 1);
        // The requisites follow after an empty line, and only in the e-mail. Õ is kept here.
        QCOMPARE(mail.text(), QStringLiteral("Tere Mari, Õie tn Kesklinna kliinik\n\nDemo Hambaravi\nTel 6000001"));
        QCOMPARE(mail.sendTo(), QByteArray("mari@demo.ee"));
        QCOMPARE(mail.from(), QByteArray("kliinik@demo.ee"));
        QCOMPARE(mail.subject(), QStringLiteral("Teade"));
        QCOMPARE(mail.targetPatientId(), 9u);
        QVERIFY(mail.parameters().contains(QStringLiteral("replyTo")));
        // A plain letter has no "html" parameter at all, rather than one set to false.
        QVERIFY(!mail.parameters().contains(QStringLiteral("html")));

        const Data::SMS sms = form.preparedMessage(0).second;
        QVERIFY(form.preparedMessage(0).first);
        QCOMPARE(sms.type(), 0);
        QCOMPARE(sms.sendTo(), QByteArray("37251234567"));
        // Õ is not in the GSM alphabet and is replaced by ò, which is, so that one letter does not
        // cut the limit from 160 to 70.
        QCOMPARE(sms.text(), QStringLiteral("Tere Mari, òie tn Kesklinna kliinik"));
        // 0 with no visit behind the message; visitMessageRoundTrip() expects 1 together with the
        // visit's id.
        QCOMPARE(sms.dataType(), 0);

        QCOMPARE(form.preparedMessage(2).first, false);
        // A channel that was not prepared hands back an empty record, so `first` has to be looked
        // at before `second` is used.
        QCOMPARE(form.preparedMessage(2).second, Data::SMS());

        // "+372" and a blank: the number is asked about; No prepares nothing.
        questions.answer = QMessageBox::No;
        form.setPhoneNumber(QStringLiteral("+372 5123 4567"));
        form.prepareMessages();
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().title, QStringLiteral("Kontrollige telefoninumbrit"));
        QVERIFY(questions.asked.first().text.startsWith(QStringLiteral("Telefoninumber +372 5123 4567 ei vasta")));
        // Both records were there after the first call. A new attempt drops the earlier ones, so
        // an old message cannot go out after the user said No, and the signal count stays at 1.
        QVERIFY(!form.preparedMessage(0).first);
        QVERIFY(!form.preparedMessage(1).first);
        QCOMPARE(ready.count(), 1);
    }

    void messageKinds()
    {
        SMSFormWidget form;
        // Kind 1 is e-mail alone: the SMS box is hidden and cannot be ticked, and the e-mail is
        // chosen from the start.
        form.setMessageKind(1, false, false);
        QVERIFY(form.form()->smsGroupBox->isHidden());
        QVERIFY(!form.form()->smsGroupBox->isCheckable());
        QVERIFY(form.form()->emailGroupBox->isChecked());
        form.form()->msgTextEdit->setPlainText(QStringLiteral("Arve on lisatud."));
        form.form()->msgEmail->setText(QStringLiteral("mari@demo.ee"));
        form.form()->msgSubject->setText(QStringLiteral("Arve"));
        form.form()->input_senderEmailAddress->setText(QStringLiteral("kliinik@demo.ee"));
        // Works without a phone number, since the hidden SMS channel is not checked.
        form.prepareMessages();
        QVERIFY(form.preparedMessage(1).first);
        QVERIFY(!form.preparedMessage(0).first);

        // Kind 2 offers both channels and chooses neither, even though the e-mail was chosen a
        // moment ago.
        form.setMessageKind(2, false, false);
        QVERIFY(!form.form()->smsGroupBox->isHidden());
        QVERIFY(!form.form()->smsGroupBox->isChecked());
        QVERIFY(!form.form()->emailGroupBox->isChecked());
        QVERIFY(form.form()->smsRestrictionsLabel->isHidden());
        form.form()->msgTextEdit->setPlainText(QString(161, QLatin1Char('a')));
        QCOMPARE(form.form()->msgCharCount->styleSheet(), QString());
        // Choosing SMS after the text is written has to update the colour and the label too,
        // without any edit of the text.
        form.form()->smsGroupBox->setChecked(true);
        QVERIFY(!form.form()->smsRestrictionsLabel->isHidden());
        QCOMPARE(form.form()->msgCharCount->styleSheet(), QStringLiteral("color: red; font-weight: bold;"));

        // Clearing empties the text, counts and attachments.
        Data::SMSAttachment file;
        file.setName(QStringLiteral("arve_12.pdf"));
        Data::SMS withFile;
        withFile.setText(QStringLiteral("Arve"));
        withFile.setAttachments({file});
        form.setSMS(withFile);
        QCOMPARE(form.form()->attachments->count(), 1);
        QVERIFY(!form.form()->attachments->isHidden());
        form.on_cancelButton_clicked();
        QCOMPARE(form.form()->msgTextEdit->toPlainText(), QString());
        // Clearing leaves the label blank, unlike an empty text in counts(), which shows "0".
        QCOMPARE(form.form()->msgCharCount->text(), QString());
        QCOMPARE(form.form()->attachments->count(), 0);
        QVERIFY(form.form()->attachments->isHidden());
    }

    void templatesByLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("subject");
        QTest::newRow("Estonian") << 0 << QStringLiteral("Võlateade 04.03");
        QTest::newRow("Russian") << 2 << QStringLiteral("Напоминание об оплате 04.03");
        QTest::newRow("Swedish") << 4 << QStringLiteral("Betalningspåminnelse 04.03");
        QTest::newRow("unknown") << 9 << QStringLiteral("Võlateade 04.03");
    }
    void templatesByLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, subject);
        SMSFormWidget form;
        form.form()->smsGroupBox->setChecked(false);
        // The patient comes before the template, because the language is taken from the patient
        // when the row is clicked.
        form.setPatient(patientRecord(9, QStringLiteral("Mari"), quint8(language)));
        chooseTemplate(form, QStringLiteral("Võlateade"));
        QCOMPARE(form.form()->msgSubject->text(), subject);
        // Without the server nothing is owed.
        QVERIFY(form.form()->msgTextEdit->toPlainText().contains(QStringLiteral("0.00 EUR")));
        QVERIFY(form.form()->msgTextEdit->toPlainText().contains(QStringLiteral("Mari Tamm")));
        // Clicking a row selects it; messageFromTemplateId() shows the other case, where a
        // template fills the form and the selection stays at -1.
        QVERIFY(form.selectedTemplateId() > 0);
    }

    // A language without a text of its own takes the Estonian one, weekday names included.
    void missingLanguageFallsBackToEstonian()
    {
        Data::MessageTemplateList list = demoMessageTemplates();
        Data::MessageTemplate estonian;
        estonian.setId(6);
        estonian.setName(QStringLiteral("Ainult eesti"));
        // The Russian entry exists but is empty: an empty text counts as missing, just like an
        // absent key.
        estonian.setSubject({{"EST", QStringLiteral("Visiit {vkp}")}, {"RUS", QString()}});
        estonian.setText({{"EST", QStringLiteral("Tulge {vnp}")}, {"RUS", QString()}});
        list << estonian;
        Data::Response answer(Data::MessageTemplateListType, QVariant::fromValue(list));
        answer.setStatus(Data::StatusSuccess);
        CreateTables::createMessageTemplatesTable(answer);
        Model::instance()->messageTemplatesModel()->refresh();

        SMSFormWidget form;
        form.form()->smsGroupBox->setChecked(false);
        // 10 March 2026 is a Tuesday. The patient's language is Russian (2), yet with the Estonian
        // text {vnp} has to become "teisipäev", so the weekday follows the language of the text
        // used and not that of the patient.
        Data::Appoint visit(77, QDate(2026, 3, 10), patientRecord(0, QStringLiteral("Olga"), 2), 2);
        visit.setAppStart(QTime(9, 30));
        visit.setAppClinicId(2);
        form.setAppoint(visit);
        chooseTemplate(form, QStringLiteral("Ainult eesti"));
        QCOMPARE(form.form()->msgSubject->text(), QStringLiteral("Visiit 10.03"));
        QCOMPARE(form.form()->msgTextEdit->toPlainText(), QStringLiteral("Tulge teisipäev"));
        // The same visit with a template that does have a Russian text: now the weekday is
        // "вторник".
        chooseTemplate(form, QStringLiteral("Meeldetuletus"));
        QVERIFY(form.form()->msgTextEdit->toPlainText().startsWith(QStringLiteral("Здравствуйте, Olga! Ваш визит вторник")));
    }

    // Every demo template goes out as an SMS as it is: plain text, no markup for a phone to show,
    // and the editor does not take it for HTML.
    void demoTemplatesArePlainText_data()
    {
        QTest::addColumn<QString>("name");
        for (const Data::MessageTemplate &demo : demoMessageTemplates())
            QTest::newRow(qPrintable(demo.name())) << demo.name();
    }

    void demoTemplatesArePlainText()
    {
        QFETCH(QString, name);
        // Matches an opening or closing tag such as "<br>" or "</a>": after "<" and an optional
        // slash a letter must follow. A comparison like "5 < 7" is therefore not taken for markup.
        static const QRegularExpression tag(QStringLiteral("<\\s*/?\\s*[A-Za-z][^>]*>"));
        for (const Data::MessageTemplate &demo : demoMessageTemplates()) {
            if (demo.name() != name)
                continue;
            // Covers every language of the template, while the form below only shows the Estonian
            // one.
            for (const QString &text : demo.text().values() + demo.subject().values())
                QVERIFY2(!tag.match(text).hasMatch(), qPrintable(text));
        }
        // Answers Yes by default, so the question about unfilled marks does not stop the message.
        Answerer questions;
        SMSFormWidget form;
        form.setPatient(patientRecord(9, QStringLiteral("Mari"), 0));
        form.setPhoneNumber(QStringLiteral("51234567"));
        chooseTemplate(form, name);
        QCOMPARE(form.form()->msgTextEdit->property("isHtmlTempl").toBool(), false);
        // Marks a patient alone cannot fill are let through; only the HTML question matters here.
        form.prepareMessages();
        for (const auto &asked : qAsConst(questions.asked))
            QVERIFY2(asked.title != QStringLiteral("Sõnumis tuvastati HTML"), qPrintable(asked.text));
        // Proves that the message really was prepared, so the check for markup below does not pass
        // on an empty record.
        QVERIFY(form.preparedMessage(0).first);
        QVERIFY(!tag.match(form.preparedMessage(0).second.text()).hasMatch());
    }

    void htmlTemplate()
    {
        // An e-mail template of the clinic's own may carry HTML.
        Data::MessageTemplateList list = demoMessageTemplates();
        Data::MessageTemplate ownTemplate;
        ownTemplate.setId(7);
        ownTemplate.setName(QStringLiteral("Kinnitus e-kirjaga"));
        ownTemplate.setSubject({{"EST", QStringLiteral("Visiidi kinnitus {vkpt}")}});
        // The <br> and <a> in the text are what make the editor treat the template as HTML.
        ownTemplate.setText({{"EST", QStringLiteral("Tere, {pfirst}!<br>Teie visiit {vkpt} kell {vaeg}, arst {varste} {varstp}.<br>"
                                             "<a href=\"https://demo.zuvelo.ee/kinnitus\">Kinnitage visiit</a>")}});
        list << ownTemplate;
        Data::Response answer(Data::MessageTemplateListType, QVariant::fromValue(list));
        answer.setStatus(Data::StatusSuccess);
        CreateTables::createMessageTemplatesTable(answer);
        Model::instance()->messageTemplatesModel()->refresh();

        Answerer questions;
        SMSFormWidget form;
        // A name with markup in it: filled into an HTML template it has to be escaped, so it
        // appears as typed and does not change the letter's layout.
        form.setPatient(patientRecord(9, QStringLiteral("<b>Mari</b>"), 0));
        form.form()->emailGroupBox->setChecked(true);
        form.form()->smsGroupBox->setChecked(false);
        chooseTemplate(form, QStringLiteral("Kinnitus e-kirjaga"));
        const QString shown = form.form()->msgTextEdit->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("<a href=\"https://demo.zuvelo.ee/kinnitus\">")));
        QVERIFY(shown.startsWith(QStringLiteral("Tere, &lt;b&gt;Mari&lt;/b&gt;!<br>")));
        QCOMPARE(form.form()->msgTextEdit->property("isHtmlTempl").toBool(), true);

        form.form()->msgEmail->setText(QStringLiteral("mari@demo.ee"));
        form.form()->input_senderEmailAddress->setText(QStringLiteral("kliinik@demo.ee"));
        form.form()->emailRequisites->setPlainText(QStringLiteral("Demo <OÜ>\nTel"));
        form.prepareMessages();
        const Data::SMS mail = form.preparedMessage(1).second;
        QCOMPARE(mail.parameters().value(QStringLiteral("html")).toBool(), true);
        // In an HTML letter the requisites are escaped and their line breaks become <br>; the
        // empty line before them stays as two newlines.
        QVERIFY(mail.text().endsWith(QStringLiteral("</a>\n\nDemo &lt;OÜ&gt;<br>Tel")));

        // Cleared (as after a send), a letter typed by hand is plain text again.
        form.on_cancelButton_clicked();
        form.form()->msgTextEdit->setPlainText(QStringLiteral("Tere!\nTeie visiit on homme."));
        form.form()->msgSubject->setText(QStringLiteral("Meeldetuletus"));
        form.prepareMessages();
        const Data::SMS typed = form.preparedMessage(1).second;
        QVERIFY(form.preparedMessage(1).first);
        QVERIFY(!typed.parameters().contains(QStringLiteral("html")));
        QCOMPARE(typed.text(), QStringLiteral("Tere!\nTeie visiit on homme.\n\nDemo <OÜ>\nTel"));

        // A plain template is not HTML.
        chooseTemplate(form, QStringLiteral("Võlateade"));
        QCOMPARE(form.form()->msgTextEdit->property("isHtmlTempl").toBool(), false);

        // Without a visit its marks are not filled: asked about, and kept after Yes.
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().text,
                 QStringLiteral("Sõnum sisaldab märke, mida ei saa asendada: {vkpt}, {vaeg}, {varste}, {varstp}\n"
                                "Kas soovite siiski jätkata?"));

        // A link in an SMS is asked about.
        questions.asked.clear();
        questions.answer = QMessageBox::No;
        // No HTML template is in use any more at this point, so the question comes from the text
        // itself and not from the editor's HTML state.
        form.form()->msgTextEdit->setPlainText(QStringLiteral("Vaata <a href=\"https://demo.zuvelo.ee\">siit</a>"));
        form.form()->emailGroupBox->setChecked(false);
        form.form()->smsGroupBox->setChecked(true);
        form.setPhoneNumber(QStringLiteral("51234567"));
        form.prepareMessages();
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().title, QStringLiteral("Sõnumis tuvastati HTML"));
        QVERIFY(!form.preparedMessage(0).first);
    }

    void messageFromTemplateId()
    {
        SMSFormWidget form;
        form.form()->smsGroupBox->setChecked(false);
        Data::SMS base;
        // With a template id and no text, setSMS() fills subject and text from the template. There
        // is no bill, so {mtno} stays as a mark.
        base.setTemplateId(2);
        base.setType(1);
        form.setSMS(base);
        QCOMPARE(form.form()->msgSubject->text(), QStringLiteral("Arve {mtno}"));
        QVERIFY(form.form()->msgTextEdit->toPlainText().startsWith(QStringLiteral("Arve {mtno} summa")));
        QCOMPARE(form.selectedTemplateId(), -1);
        // A text of its own wins over the template.
        base.setText(QStringLiteral("Oma tekst"));
        form.setSMS(base);
        QCOMPARE(form.form()->msgTextEdit->toPlainText(), QStringLiteral("Oma tekst"));
        // The record's own subject is empty and replaces the one the template had filled in
        // before; the two are not mixed.
        QCOMPARE(form.form()->msgSubject->text(), QString());
    }

    void billMessage()
    {
        SMSFormWidget form;
        form.form()->smsGroupBox->setChecked(false);
        // {mtno} joins prefix and number: "A" + "123" = "A123". Nothing has been paid, so the
        // 25.00 is both the sum and the amount still open.
        Data::Bill bill(40);
        bill.setBillPrefix("A");
        bill.setBillNo("123");
        bill.setBillPatientPaid(25);
        bill.setPayDate(QDate(2026, 3, 20));
        Data::Clinic clinic;
        clinic.setId(2);
        bill.setClinic(clinic);
        form.setBill(bill);
        chooseTemplate(form, QStringLiteral("Arve"));
        QCOMPARE(form.form()->msgSubject->text(), QStringLiteral("Arve A123"));
        QVERIFY(form.form()->msgTextEdit->toPlainText().startsWith(
            QStringLiteral("Arve A123 summa 25.00 EUR, maksetähtaeg 20.03.2026, tasumata 25.00 EUR.")));
    }

    // ---- against the stand-in ----

    void visitMessageRoundTrip()
    {
        startServer();
        quint32 patientId = 0;
        // patientId is captured by reference and read right after the call, so this relies on
        // run() returning only when the function is done.
        m_link->server->run([&patientId](DevServer &, Store &store) {
            Data::Patient patient;
            patient.setFirstName(QStringLiteral("Olga"));
            patient.setLastName(QStringLiteral("Ivanova"));
            patient.setLanguage(2);
            patient.setPatientCode("48001010004");
            patientId = quint32(storePatient(store, patient).id());
        });
        Workstation station(*m_link, QStringLiteral("mari"));
        Answerer questions;
        SMSFormWidget form;
        QSignalSpy ready(&form, &SMSFormWidget::msgInfoReady);
        Data::Patient known;
        known.setCommonId(patientId);
        Data::Appoint visit(77, QDate(2026, 3, 10), known, 2);
        visit.setAppStart(QTime(9, 30));
        // The length counts quarter hours: 3 × 15 = 45 minutes, so a visit at 09:30 ends at 10:15.
        visit.setAppLength(3);
        visit.setAppClinicId(2);
        // The visit's copy of the patient carries the language the look-up finds.
        Data::Patient full = known;
        full.setLanguage(2);
        full.setFirstName(QStringLiteral("Olga"));
        visit.setAppPat(full);
        form.setAppoint(visit);
        // setAppoint() alone triggers the log entry, before any template is chosen. It is sent
        // asynchronously, so the test waits for its arrival at the server.
        QVERIFY(LinkFixture::waitFor([&] { return !m_link->server->requests(Data::LogDataClientActionType).isEmpty(); }));
        const Data::LogDataRow logged = m_link->server->requests(Data::LogDataClientActionType)
                                            .last()
                                            .parameter(QStringLiteral("data"))
                                            .value<Data::LogDataRow>();
        QCOMPARE(logged.dataClass(), QStringLiteral("SMS ja e-kirjad"));
        QCOMPARE(logged.dataAction(), 14u);
        QCOMPARE(logged.loggedPatientId(), patientId);

        chooseTemplate(form, QStringLiteral("Meeldetuletus"));
        const QString text = form.form()->msgTextEdit->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("Здравствуйте, Olga! Ваш визит вторник 10.03 в 09:30-10:15 (45 min), врач Mari Maasikas")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Вход со стороны площади Свободы")));
        form.setPhoneNumber(QStringLiteral("51234567"));
        form.prepareMessages();
        QCOMPARE(ready.count(), 1);
        const Data::SMS sms = form.preparedMessage(0).second;
        // The record is tied to the visit it was written for: data type 1 with the visit's id 77.
        QCOMPARE(sms.dataType(), 1);
        QCOMPARE(sms.dataId(), 77u);
        QCOMPARE(sms.targetPatientId(), patientId);
    }

    // {liability} and {damount} are fetched from the server by different requests, and each
    // request is made only when its mark is in the text.
    void debtMarks()
    {
        startServer();
        m_link->server->run([](DevServer &server, Store &) {
            // The book exists because startServer() installed the bills; the function runs against
            // the server's own data.
            BillBook *book = BillBook::of(server);
            // Owed by patient 901 himself: 100 + 20 - 30 = 90 and 10.10 + 2.42 = 12.52, together
            // 102.52. The fund's bill adds 5, for 107.52. The bill with status 4 and the one of
            // patient 902 count in neither sum.
            book->put(debtBill(9001, 901, 100, QStringLiteral("20"), 30));
            book->put(debtBill(9002, 901, 10.10, QStringLiteral("2.42"), 0));
            book->put(debtBill(9003, 901, 5, QStringLiteral("0"), 0, Data::Bill::HealthInsuranceFundPayor));
            book->put(debtBill(9004, 901, 50, QStringLiteral("0"), 0, Data::Bill::PatientPayor, 4));
            book->put(debtBill(9005, 902, 70, QStringLiteral("0"), 0));
        });
        Workstation station(*m_link, QStringLiteral("mari"));
        const Data::Patient patient = patientRecord(901, QStringLiteral("Mari"), 0);

        QCOMPARE(SMSWidget::updateDebtTags(QStringLiteral("Tere"), patient), QStringLiteral("Tere"));
        // A text without debt marks costs no request.
        QCOMPARE(m_link->server->requests(Data::QuickListType).size(), 0);
        QCOMPARE(m_link->server->requests(Data::BillListType).size(), 0);

        // The value comes back from the call itself, so it waits for the server's answer. The
        // fund's 5 is left out, in line with the payor sent in the request.
        QCOMPARE(SMSWidget::updateDebtTags(QStringLiteral("{liability}"), patient), QStringLiteral("102.52"));
        QCOMPARE(m_link->server->requests(Data::BillListType).size(), 0);
        const Data::Request quick = m_link->server->requests(Data::QuickListType).value(0);
        QVERIFY(quick.parameters().contains(QStringLiteral("balance")));
        QCOMPARE(quick.parameter(QStringLiteral("payor")).toInt(), 1);
        QCOMPARE(quick.parameter(QStringLiteral("id")).toInt(), 901);

        // The mark stands twice but is fetched once. This sum includes the fund's bill: 102.52 + 5
        // = 107.52.
        QCOMPARE(SMSWidget::updateDebtTags(QStringLiteral("{damount}|{damount}"), patient), QStringLiteral("107.52|107.52"));
        QCOMPARE(m_link->server->requests(Data::QuickListType).size(), 1);
        QCOMPARE(m_link->server->requests(Data::BillListType).size(), 1);
        const Data::Request bills = m_link->server->requests(Data::BillListType).value(0);
        QCOMPARE(bills.parameter(QStringLiteral("inDebt")).toBool(), true);
        QCOMPARE(bills.parameter(QStringLiteral("payments")).toBool(), true);
        QCOMPARE(bills.parameter(QStringLiteral("id")).toInt(), 901);

        // The editor asks once for the subject and the text together.
        SMSFormWidget form;
        form.form()->smsGroupBox->setChecked(false);
        form.setPatient(patient);
        chooseTemplate(form, QStringLiteral("Võlateade"));
        // Each count goes up by exactly one, from 1 to 2, although subject and text are both
        // filled.
        QCOMPARE(m_link->server->requests(Data::QuickListType).size(), 2);
        QCOMPARE(m_link->server->requests(Data::BillListType).size(), 2);
        QVERIFY(form.form()->msgTextEdit->toPlainText().contains(QStringLiteral("102.52 EUR, tasumata arveid 107.52 EUR")));
    }

    // The check turns a number into its international form, sends it and shows the answer beside
    // the field. It runs only when m_checkPhone is set.
    void numberCheck()
    {
        startServer();
        Workstation station(*m_link, QStringLiteral("mari"));
        SMSFormWidget form;
        QLabel *status = form.form()->smsPhoneStatusLabel;
        // Not asked to check: nothing is sent.
        form.setPhoneNumber(QStringLiteral("5123456"));
        QCOMPARE(m_link->server->requests(Data::CellValidationType).size(), 0);

        form.m_checkPhone = true;
        // Too short to be worth a request: the status stays empty. That nothing was sent shows
        // below, where the first request the server received is the one for the next number.
        form.setPhoneNumber(QStringLiteral("51234"));
        QCOMPARE(status->text(), QString());
        form.setPhoneNumber(QStringLiteral("5123456"));
        QVERIFY(LinkFixture::waitFor([&] { return !status->text().isEmpty(); }));
        // A local number gets +372 in front before it is sent.
        QCOMPARE(m_link->server->requests(Data::CellValidationType).value(0).parameter(QStringLiteral("number")).toString(),
                 QStringLiteral("+3725123456"));
        QCOMPARE(status->text(), QStringLiteral("Telefoni operaator: Telia Eesti"));
        QCOMPARE(status->styleSheet(), QString());

        form.setPhoneNumber(QStringLiteral("50000000"));
        // Waits for this very text, because the label still shows the operator of the previous
        // number until the answer arrives.
        QVERIFY(LinkFixture::waitFor([&] { return status->text() == QLatin1String("Vigane number"); }));
        QCOMPARE(status->styleSheet(), QStringLiteral("color: red; font-weight: bold;"));

        // "00" numbers are checked as they are given: here one the service does not know; its
        // message is shown as text.
        form.setPhoneNumber(QStringLiteral("003581234567"));
        form.checkPhoneNumber();
        QVERIFY(LinkFixture::waitFor([&] { return status->text().startsWith(QLatin1String("Number <")); }));
        // The leading 00 becomes "+", so 003581234567 is sent as +3581234567 and no 372 is added.
        QCOMPARE(m_link->server->requests(Data::CellValidationType).last().parameter(QStringLiteral("number")).toString(),
                 QStringLiteral("+3581234567"));
        // The service's message contains "<"; with QLabel's automatic format it could be read as
        // markup.
        QCOMPARE(status->textFormat(), Qt::PlainText);

        // An answer that is not a JSON object changes nothing.
        Data::Response broken(Data::CellValidationType, QVariant(QByteArray("{\"result\": [tere")));
        form.receivePhoneStatus(broken);
        form.receivePhoneStatus(Data::Response(Data::CellValidationType, QVariant(QByteArray("[1,2]"))));
        QVERIFY(status->text().startsWith(QLatin1String("Number <")));
    }

    void massMessagesFromTheServer()
    {
        startServer();
        Workstation station(*m_link, QStringLiteral("mari"));
        MassMessageListModel *model = Model::instance()->massMessageListModel();
        // Watches the model from here on and reports broken row signals or indexes as test
        // failures, also while the answer is being filled in.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(LinkFixture::waitFor([&] { return model->rowCount() == 2; }));
        // The same id as a row that came from the server: it must not appear a second time, so the
        // count stays at 2.
        Data::MassMessage again;
        again.fromJson(QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("cBy"), 2},
                                   {QStringLiteral("cTime"), QStringLiteral("04.03.2026 10:00:00")}});
        model->insertMassMessage(again, false);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(m_link->server->requests(Data::MassMessageListType).size(), 1);
    }

    // An answer that is already there when the list is being built fills it all the same.
    void massMessagesAnsweredWhileBuilding()
    {
        OneCore core;
        // On several cores the answer would seldom arrive in the middle of the building, so the
        // test means something only when the pinning worked.
        QVERIFY(core.pinned);
        startServer();
        Workstation station(*m_link, QStringLiteral("mari"));
        // Whether the answer gets in during the building depends on scheduling, so a single round
        // would prove little.
        for (int round = 0; round < 20; ++round) {
            core.useSlice();
            // A new model each round, not the shared one; each sends its own request, which gives
            // the 20 counted at the end.
            MassMessageListModel model;
            QVERIFY2(LinkFixture::waitFor([&] { return model.rowCount() == 2; }, 5000),
                     qPrintable(QStringLiteral("round %1: %2 rows").arg(round).arg(model.rowCount())));
        }
        QCOMPARE(m_link->server->requests(Data::MassMessageListType).size(), 20);
    }

    // The editor with a visit's template filled, as the user sees it; ZUVELO_SCREENSHOTS names a
    // folder for the picture.
    void picture()
    {
        SMSFormWidget form;
        Data::Appoint visit(77, QDate(2026, 3, 10), patientRecord(0, QStringLiteral("Mari"), 0), 2);
        visit.setAppStart(QTime(9, 30));
        visit.setAppLength(3);
        visit.setAppClinicId(2);
        Data::Patient patient = visit.appPat();
        // The visit's patient starts with id 0 and gets a real id before setAppoint() sees it.
        patient.setCommonId(1234);
        visit.setAppPat(patient);
        form.setAppoint(visit);
        form.form()->emailGroupBox->setChecked(true);
        form.setPhoneNumber(QStringLiteral("5123 4567"));
        form.setEmail(QStringLiteral("mari.tamm@example.ee"));
        chooseTemplate(form, QStringLiteral("Meeldetuletus"));
        // A fixed size, so that the layout and the pixel checks below do not depend on the
        // window's default size.
        form.resize(740, 928);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage picture = form.grab().toImage();
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        // With the variable unset the folder is empty and nothing is written; the checks run
        // either way.
        if (!folder.isEmpty())
            picture.save(folder + QStringLiteral("/smsformwidget.png"));
        QVERIFY(form.form()->msgTextEdit->toPlainText().contains(QStringLiteral("teisipäev 10.03 kell 09:30-10:15 (45 min)")));
        // The character count of a two-part SMS is red, and the template list stands right of the text.
        QCOMPARE(form.form()->smsCount->text(), QStringLiteral("2"));
        // geometry() is relative to the label's parent, so it is shifted by the parent's position
        // in the form to match the grabbed picture.
        const QRect count = form.form()->msgCharCount->geometry().translated(form.form()->msgCharCount->parentWidget()->mapTo(&form, QPoint()));
        bool red = false;
        for (int x = count.left(); x < count.right() && !red; ++x) {
            for (int y = count.top(); y < count.bottom() && !red; ++y) {
                const QColor c = picture.pixelColor(x, y);
                // One clearly red pixel is enough and ends both loops. Black text fails on the red
                // value and a white background on green and blue, so only coloured digits pass.
                red = c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        }
        QVERIFY(red);
        const QPoint list = form.form()->msgTemplatesListView->mapTo(&form, QPoint());
        const QPoint text = form.form()->msgTextEdit->mapTo(&form, QPoint());
        // The list has to begin where the text field ends; 5 pixels of overlap are allowed.
        QVERIFY(list.x() > text.x() + form.form()->msgTextEdit->width() - 5);
    }

private:
    // Has to run before a Workstation is built. The user has id 2, the same as the signed-in user
    // there and the doctor in demoClinics().
    void startServer()
    {
        m_link = std::make_unique<LinkFixture>();
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        m_link->server->run([](DevServer &server, Store &store) {
            seedDemoPatients(store);
            installPatients(server);
            installAppointDetails(server);
            installBills(server);
            installMessages(server);
            installMassMessages(server);
        });
    }

    std::unique_ptr<CalendarFixture> m_fixture;
    std::unique_ptr<RecordingNotifier> m_boxes;
    // Empty unless the test called startServer(), and dropped again in cleanup(), so no server
    // carries data over to the next test.
    std::unique_ptr<LinkFixture> m_link;
};

// Creates the QApplication the widgets need. The .moc file is included below because the Q_OBJECT
// class is declared in this .cpp and not in a header.
QTEST_MAIN(TestMessageEditor)
#include "tst_messageeditor.moc"
