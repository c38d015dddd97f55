// The prescription editor against the stand-in: how a prescription opens, the validity rules,
// what a drug pick fills in, the checks of the save, the forwarding to the Fund with one PIN,
// the cancellation and the printout.

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/ehealth/drugcatalogue.h"
#include "client/src/ehealth/drugpickers.h"
#include "client/src/ehealth/fundsigning.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/prescriptions.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/print/print.h"
#include "data/records/healthfund.h"
#include "devserver/prescriptions.h"
#include "tests/ehealth/ehealthfixture.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/pdfreader.h"
#include "tests/support/widgetfield.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace {

// Reads a file of the development server's certificate folder whole. The fixture uses it for both
// halves of one identity: person.key signs, and person.crt is shown as the signer's certificate.
QByteArray certsFile(const char *name)
{
    QFile file(QDir(DevServerThread::certificateFolder()).filePath(QLatin1String(name)));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class FakeCard : public IdCardSigner
{
public:
    QByteArray key = certsFile("person.key");
    int cardKind() const override { return 1; }
    // Only the data to sign matters; the other arguments are ignored, so the signature depends on
    // the key and the data alone. The status word 9000 is the smart card code for success, which
    // lets the caller take the signature as made.
    IdCardSignature sign(int, int, const QString &, const QByteArray &data, QSsl::KeyAlgorithm) override
    {
        IdCardSignature result;
        result.statusWord = "9000";
        result.signature = signDigest(key, data);
        return result;
    }
};

// Fills the drug tables through the default database connection, which is what a QSqlQuery built
// without arguments uses. Meant to run once per database: DrugsList has a primary key that rejects
// a repeated row, but the other two tables have none and would hold their rows twice.
void seedPrescriptionTables()
{
    QSqlQuery query;
    // Most columns have no type, which SQLite accepts; a value then keeps the type it was bound
    // with. The column order matters, because the INSERT below names no columns and relies on
    // position.
    query.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS DrugsList (`id` INT UNSIGNED PRIMARY KEY, `name`, `amount`, `license`, `narco`, "
        "`replace`, `discount`, `device`, `atc`, `atcName`, `contentAmount` DOUBLE, `contentUnit`, `formId`, `form`, "
        "`atcAmount`)"));
    query.prepare(QStringLiteral("INSERT INTO DrugsList VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const Data::Drug &drug : demoDrugs()) {
        // One value per column, in the order of the CREATE above: 15 columns, 15 placeholders, 15
        // values. The sixth, for the column replace, is a fixed 0. A column added in one place
        // must be added in all three, at the same position.
        const QVariantList values{drug.drugId(), drug.drugName(), QString::fromUtf8(drug.drugUnitTotal()),
                                  drug.drugLicenced() ? "jah" : "ei", int(drug.drugNarco()), 0,
                                  QString::fromUtf8(drug.drugDiscount()), int(drug.drugDevice()),
                                  QString::fromUtf8(drug.ATCcode()), drug.ATCname(), drug.drugContentAmount(),
                                  QString::fromUtf8(drug.drugContentUnit()), drug.formId(), drug.drugForm(),
                                  QString::fromUtf8(drug.ATCamount())};
        // Binding by index overwrites all 15 placeholders each round, so nothing of the previous
        // drug is left in the prepared query.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        query.exec();
    }
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS drugs_settings (code, desc1, desc2, desc3)"));
    query.prepare(QStringLiteral("INSERT INTO drugs_settings VALUES(?,?,?,?)"));
    for (const QVariantHash &row : demoDrugSettings()) {
        // Here the values are bound by order of the calls instead of by index. That works in a
        // loop because exec() sets the counter back, so the next row starts at the first
        // placeholder again.
        for (const char *key : {"code", "desc1", "desc2", "desc3"})
            query.addBindValue(row.value(QLatin1String(key)));
        query.exec();
    }
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS drugs_ravimvorm (code, desc1)"));
    // The forms behind the "drugType" choice, deliberately not in order of code or name. Tests
    // rely on code 4 being "geel": storedKinds opens a preparation with form 4, and
    // extemporaneousAndDevice expects "geel" and 4 when no form was picked.
    query.exec(QStringLiteral("INSERT INTO drugs_ravimvorm VALUES ('1','tablett'),('4','geel'),('2','suuvesi')"));
}

struct EditorFixture : EHealthFixture
{
    FakeCard card;
    // The session reads this through a lambda at each call, so a test may change it after the
    // fixture is built. It has to be set before the dialog opens to affect how the form opens. The
    // default is the ID card, which offers the digital kind.
    int method = Data::IdCardAuthMethod;
    // Counts the PIN prompts. forwardingWithOneDiscount expects 1 although the forwarding sends
    // six Fund requests.
    int pinsAsked = 0;
    // The PEM file converted to DER, the binary form the session hands out. It belongs to the key
    // FakeCard signs with.
    QByteArray certificate = QSslCertificate(certsFile("person.crt"), QSsl::Pem).toDer();
    // Texts of the questions asked, oldest first; the title and the buttons are not kept.
    QStringList questions;
    // Answers for the coming questions, taken from the front. Once the list is empty each question
    // is answered Yes, so a test only lists replies up to the last one that must differ.
    QList<QMessageBox::StandardButton> replies;
    // The reasons offered at the latest cancellation. A test may clear the list and find it still
    // empty later, which shows that the choice was not offered again.
    QStringList reasonsOffered;
    // The text returned as the chosen reason when a cancellation asks for one; set it before the
    // click.
    QString reasonAnswer;
    // Holds the printed PDFs and removes them with the fixture, so a test must read a job while
    // the fixture is alive.
    QTemporaryDir dir;
    // Paths of the printed files, one for each time a printer was requested. Its size therefore
    // tells how many printouts were started.
    QStringList jobs;

    EditorFixture()
    {
        // The login's own user record arrives queued; ours replaces it afterwards.
        LinkFixture::waitFor([this] {
            // currentUser is guarded by the host's mutex. The lock is taken anew for each check
            // and released after it, so the queued record can be written between two checks.
            QMutexLocker lock(&link->host.mutex);
            return link->host.currentUser.userName() == QLatin1String("mari");
        });
        // Several tests compare against these values: the licence D12345 and the phone 5551234
        // appear in a new prescription. The personal code is the same one that the session below
        // reports as loginSsid.
        Data::User user;
        user.setId(2);
        user.setSsid("48001010005");
        user.setUserName(QStringLiteral("mari"));
        user.setLevel(Data::User::DoctorLevel);
        user.setLicense("D12345");
        user.setPhone(QStringLiteral("5551234"));
        user.setFirstName(QStringLiteral("Mari"));
        user.setLastName(QStringLiteral("Maasikas"));
        {
            // The braces limit the lock to this one assignment, so the mutex is free again before
            // the session and the server are set up.
            QMutexLocker lock(&link->host.mutex);
            link->host.currentUser = user;
        }
        XteeSession session;
        session.authType = [this] { return method; };
        session.loginSsid = [] { return QByteArray("48001010005"); };
        session.signerCertificate = [this] { return certificate; };
        session.mobileNumber = [] { return QStringLiteral("+37255512345"); };
        // Hands out a pointer to the fixture's own card; the receiver must not delete it or use it
        // after the fixture is gone.
        session.signer = [this]() -> IdCardSigner * { return &card; };
        // Answers at once with a fixed PIN. FakeCard does not check it, so what matters for the
        // tests is the count.
        session.askPin = [this](QWidget *, const QString &) {
            ++pinsAsked;
            return QStringLiteral("1234");
        };
        XteeSession::install(session);
        // Server objects are reached through run() instead of being touched directly from the
        // test. Prescriptions are installed first, then the relay gets the same person.key that
        // the card signs with.
        link->server->run([](DevServer &server, Store &) {
            installPrescriptions(server);
            XteeRelay::of(server)->setPersonKey(certsFile("person.key"));
        });
        seedPrescriptionTables();
        // Replaces the modal question box, which would otherwise wait for a user. The text is
        // recorded before the reply is chosen, so questions is also right when the answer is No.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions << text;
            return replies.isEmpty() ? QMessageBox::Yes : replies.takeFirst();
        });
        // Replaces the choice of a cancellation reason: keeps what was offered and returns the
        // answer prepared by the test.
        RecipeDialog::setReasonChoice([this](QWidget *, const QStringList &reasons) {
            reasonsOffered = reasons;
            return reasonAnswer;
        });
        ModalDialogs::Handlers handlers;
        handlers.printerNames = [] { return QStringList{QStringLiteral("paber")}; };
        // Turns each print job into a PDF in the temporary folder. The number in the name is the
        // size of the list before the path is added, so the first job is job0.pdf and the second
        // job1.pdf. Returning true lets the printing go on.
        handlers.usePrinter = [this](QPrinter *printer, const QString &) {
            jobs << dir.filePath(QStringLiteral("job%1.pdf").arg(jobs.size()));
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(jobs.last());
            return true;
        };
        ModalDialogs::install(handlers);
    }
    ~EditorFixture()
    {
        // The hooks hold pointers to this fixture, so they are emptied before its members go. The
        // discount choice is emptied too, although the constructor does not set it:
        // forwardingWithAChooser installs one that refers to its own local variables.
        Questions::setAsk({});
        RecipeDialog::setReasonChoice({});
        RecipeDialog::setDiscountChoice({});
        ModalDialogs::install(ModalDialogs::Handlers());
    }

    Data::Appoint appoint(quint32 patientId = 1)
    {
        Data::Appoint a(77, serverPatient(patientId));
        a.setAppClinicId(1);
        return a;
    }
    // Sets a server setting in the cached values, under the mutex that guards them. The tests call
    // it before building the dialog, so the value is there when the form opens.
    void setValue(const char *key, const QVariant &value)
    {
        QMutexLocker lock(&link->host.mutex);
        link->host.serverValues.insert(key, value);
    }
    // All prescription requests the server received, oldest first. Cancellations are among them,
    // so tests look at the action: 8 stores a new prescription, 6 stores a known one again, 7
    // cancels.
    QList<Data::Request> saves() { return link->server->requests(Data::RecipeType); }
    // Requests meant for the Fund. One query appears here twice, because it takes two passes: a
    // complete forwarding with three queries gives six entries.
    QList<Data::Request> fundQueries() { return link->server->requests(Data::MISPType); }
    // The texts of the message boxes shown so far, oldest first. Comparing the whole list also
    // proves that no further box appeared.
    QStringList texts() const
    {
        QStringList all;
        for (const auto &box : notifier.boxes)
            all << box.text;
        return all;
    }
    // Reads the server's own record of a prescription from its database, not the client's copy. An
    // id that is not there gives a default Recipe rather than an error, so a caller should also
    // check a field that a stored one must have.
    Data::Recipe storedRecipe(quint32 id)
    {
        Data::Recipe found;
        // The result is filled by reference and returned right after, which relies on run() having
        // finished its work when it comes back.
        link->server->run([&](DevServer &, Store &store) {
            QSqlQuery query(store.database());
            query.prepare(QStringLiteral("SELECT record FROM prescriptions WHERE id=?"));
            query.addBindValue(id);
            if (query.exec() && query.next())
                found.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        });
        return found;
    }
};

// The text of a line edit found by its object name, which is how the tests reach the dialog's
// fields.
QString text(QWidget &dialog, const char *name)
{
    return field<QLineEdit>(dialog, name)->text();
}

// isEnabled() also answers false when a parent widget is disabled, so a field counts as closed
// whether it or its group was closed.
bool enabled(QWidget &dialog, const char *name)
{
    return field<QWidget>(dialog, name)->isEnabled();
}

// A new ordinary prescription of a catalogue product, filled so that every check passes.
void fillProduct(RecipeDialog &dialog, quint32 drugId)
{
    // The order matters little here except that the drug brings its own data: setDrugInfo fills
    // the total from the package, 20 for Ibuprofen, so a test wanting another total must set it
    // after this call. The number of units per dose is not set, because the form already has a
    // value for it; saveChecks clears that one.
    field<QLineEdit>(dialog, "inputDiagnosisCode")->setText(QStringLiteral("K02.1"));
    dialog.setDrugInfo(drugFromDrugsList(drugId, Data::Drug::MedicinalProduct));
    // Index 0 means no reason chosen and would be refused for a product; index 1 is the first real
    // reason.
    field<QComboBox>(dialog, "reason")->setCurrentIndex(1);
    field<QLineEdit>(dialog, "ravikuuripikkus")->setText(QStringLiteral("5"));
    field<QLineEdit>(dialog, "ravikuuriajayhik")->setText(QStringLiteral("3"));
}

// A new device prescription that passes the checks. The category must be clicked here, because
// picking a device through setDrugInfo does not change the category, as the end of drugChoice
// shows.
void fillDevice(RecipeDialog &dialog, quint32 drugId)
{
    field<QLineEdit>(dialog, "inputDiagnosisCode")->setText(QStringLiteral("K08.1"));
    field<QRadioButton>(dialog, "recipeTypeDevice")->click();
    dialog.setDrugInfo(drugFromDrugsList(drugId, Data::Drug::MedicalDevice));
}

// A prescription as it comes back from the server: digital, for Ibuprofen. Tests change single
// fields afterwards, for example m_type to 1 for a paper one.
Data::Recipe storedDigital(quint32 id, bool forwarded)
{
    Data::Recipe recipe;
    recipe.m_recipeId = id;
    recipe.m_type = 0;
    recipe.m_xtee = forwarded;
    // Deliberately not 60, the value of a new prescription, so a form showing 90 has taken it from
    // the record.
    recipe.m_valid = 90;
    recipe.m_clientCode = "39001010008";
    recipe.m_diagnoseCode = "K02.1";
    recipe.m_createdTime = QDateTime(QDate(2026, 5, 1), QTime(10, 0));
    Data::Drug drug = drugFromDrugsList(DemoDrugs::Ibuprofen, Data::Drug::MedicinalProduct);
    recipe.m_drug = drug;
    return recipe;
}

} // namespace

// Each test builds its own EditorFixture, so nothing carries over between them. A slot named like
// a test with _data added supplies its rows, and Qt runs the test once per row.
class TestPrescriptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // The login method decides whether the digital kind is offered, not the X-tee setting: with a
    // password it is missing with the setting off and on, while the ID card and Mobile-ID rows
    // have it with the setting off.
    void opening_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("useXtee");
        QTest::addColumn<bool>("digital");
        QTest::addColumn<QString>("saveText");
        QTest::newRow("password without X-tee") << int(Data::PasswordAuthMethod) << false << false << "Salvesta";
        QTest::newRow("password, X-tee without oid") << int(Data::PasswordAuthMethod) << true << false << "Salvesta";
        // The text contains a line break as long as the form has just been opened. After switching
        // to paper and back the same text stands on one line, which the end of opening() checks.
        QTest::newRow("ID card") << int(Data::IdCardAuthMethod) << false << true << "Salvesta ja edasta\nTervisekassasse";
        QTest::newRow("Mobile-ID") << int(Data::MobileIdAuthMethod) << false << true
                                   << "Salvesta ja edasta\nTervisekassasse";
    }

    void opening()
    {
        QFETCH(int, method);
        QFETCH(bool, useXtee);
        QFETCH(bool, digital);
        QFETCH(QString, saveText);
        EditorFixture f;
        // Must come before the dialog is built, because the form is laid out for the method found
        // at that moment.
        f.method = method;
        f.setValue("Xtee/useXtee", useXtee);
        RecipeDialog dialog(f.appoint(), Data::Recipe());
        QCOMPARE(dialog.objectName(), QStringLiteral("recipeDialog"));
        QCOMPARE(enabled(dialog, "typeDigi"), digital);
        QCOMPARE(field<QRadioButton>(dialog, "typePaper")->isChecked(), !digital);
        QCOMPARE(enabled(dialog, "inputRecipeId"), !digital);
        QCOMPARE(enabled(dialog, "recipePrint"), !digital);
        QCOMPARE(field<QToolButton>(dialog, "recipeSave")->text(), saveText);
        // Cancelling, asking the status and changing need a stored prescription, so a new one has
        // all three closed.
        QVERIFY(!enabled(dialog, "recipeClear") && !enabled(dialog, "recipeStatus") && !enabled(dialog, "recipeChange"));
        QCOMPARE(field<QSpinBox>(dialog, "inputValid")->value(), 60);
        QCOMPARE(text(dialog, "inputDoctorCode"), QStringLiteral("D12345"));
        QCOMPARE(text(dialog, "inputClientCode"), QString::fromLatin1(f.demoCode(1)));
        // The phone is read from the prescription itself, so it is already entered at opening, not
        // first at the save.
        QCOMPARE(dialog.recipe().m_doctorPhone, QByteArray("5551234"));

        // Back to digital (where offered): one line.
        if (digital) {
            field<QRadioButton>(dialog, "typePaper")->setChecked(true);
            QCOMPARE(field<QToolButton>(dialog, "recipeSave")->text(), QStringLiteral("Salvesta"));
            field<QRadioButton>(dialog, "typeDigi")->setChecked(true);
            QCOMPARE(field<QToolButton>(dialog, "recipeSave")->text(), QStringLiteral("Salvesta ja edasta Tervisekassasse"));
        }
    }

    // What each kind of stored prescription still allows. Forwarded, it can be cancelled and its
    // status asked; with a status known or once cancelled, none of the four buttons is left; a
    // paper one can be printed, cancelled and changed.
    void storedStates_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("forwarded");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("save");   // "" disabled, else its text
        // One digit per button in the order print, clear, change, status. For example "0110" means
        // that only cancelling and changing are open. The loop in storedStates must visit the
        // buttons in the same order.
        QTest::addColumn<QString>("buttons"); // print clear change status: 1 enabled
        QTest::newRow("digital, not forwarded") << 0 << false << false << "" << "Edasta Tervisekassasse" << "0110";
        QTest::newRow("digital, forwarded") << 0 << true << false << "" << "" << "0101";
        QTest::newRow("forwarded with status") << 0 << true << false << "VÄLJA OSTMATA" << "" << "0000";
        QTest::newRow("cancelled") << 0 << true << true << "" << "" << "0000";
        QTest::newRow("paper") << 1 << false << false << "" << "" << "1110";
    }

    void storedStates()
    {
        QFETCH(int, type);
        QFETCH(bool, forwarded);
        QFETCH(bool, cancelled);
        QFETCH(QString, status);
        QFETCH(QString, save);
        QFETCH(QString, buttons);
        EditorFixture f;
        f.setValue("Company/HK", true);
        Data::Recipe recipe = storedDigital(9, forwarded);
        recipe.m_type = type;
        recipe.m_status = status;
        if (cancelled)
            recipe.m_deletedTime = QDateTime(QDate(2026, 5, 2), QTime(8, 0));
        // Counted before the dialog is built, so that a later comparison shows whether opening the
        // form sent a request.
        const int insuredQueries = f.link->server->requests(Data::XteeType).size();
        RecipeDialog dialog(f.appoint(), recipe);
        QCOMPARE(enabled(dialog, "recipeSave"), !save.isEmpty());
        if (!save.isEmpty())
            QCOMPARE(field<QToolButton>(dialog, "recipeSave")->text(), save);
        QString states;
        for (const char *name : {"recipePrint", "recipeClear", "recipeChange", "recipeStatus"})
            states += enabled(dialog, name) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(states, buttons);
        // Opened from the record the input fields are closed; they open only through the change
        // button.
        QVERIFY(!enabled(dialog, "inputDiagnosisCode") && !enabled(dialog, "inputRepeat") && !enabled(dialog, "inputDate"));
        QCOMPARE(field<QSpinBox>(dialog, "inputValid")->value(), 90);
        QCOMPARE(text(dialog, "inputDrug"), QStringLiteral("Ibuprofen Zuvelo"));
        QCOMPARE(text(dialog, "inputDiscount"), QStringLiteral("0"));
        // A known status is shown instead of asking the Fund again.
        if (!status.isEmpty()) {
            QCOMPARE(field<QLabel>(dialog, "labelInjured")->text(), QStringLiteral("Staatus: ") + status);
            // Waits for an exchange with the server before counting, so a request sent while
            // opening would have arrived by now and could not be missed.
            QVERIFY(LinkFixture::roundTrip(f.link->socket.get()));
            QCOMPARE(f.link->server->requests(Data::XteeType).size(), insuredQueries);
        }
    }

    // The line is red unless the status is exactly "Kehtib" and the answer carries a personal
    // code. Both comparisons are exact in case: "kehtib" turns the line red, and "jah" does not
    // add the pensioner part while "Jah" does.
    void insuredLine_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QByteArray>("ssid");
        QTest::addColumn<QByteArray>("pensioner");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("red");
        QTest::newRow("valid") << "Kehtib" << QByteArray("39001010008") << QByteArray("Ei") << "Kindlustatus: Kehtib" << false;
        QTest::newRow("lower case") << "kehtib" << QByteArray("39001010008") << QByteArray("Ei") << "Kindlustatus: kehtib" << true;
        QTest::newRow("no code") << "Kehtib" << QByteArray() << QByteArray("Ei") << "Kindlustatus: Kehtib" << true;
        QTest::newRow("pensioner") << "Kehtib" << QByteArray("39001010008") << QByteArray("Jah")
                                   << "Kindlustatus: Kehtib    Vanaduspensionär: Jah" << false;
        QTest::newRow("pensioner in lower case") << "Kehtib" << QByteArray("39001010008") << QByteArray("jah")
                                                 << "Kindlustatus: Kehtib" << false;
    }

    void insuredLine()
    {
        QFETCH(QString, status);
        QFETCH(QByteArray, ssid);
        QFETCH(QByteArray, pensioner);
        QFETCH(QString, shown);
        QFETCH(bool, red);
        EditorFixture f;
        RecipeDialog dialog(f.appoint(), Data::Recipe());
        Data::Injured injured;
        injured.setStatus(status);
        injured.setSsid(ssid);
        injured.setFirstName(QStringLiteral("MARI"));
        injured.setLastName(QStringLiteral("TAMM"));
        injured.setPensioner(pensioner);
        Data::Response resp;
        resp.setData(QVariant::fromValue(injured));
        dialog.setInjuredStatus(resp);
        auto *line = field<QLabel>(dialog, "labelInjured");
        QCOMPARE(line->text(), shown);
        // Only the end of the style sheet is compared, because the red is added behind whatever
        // style the label has already.
        QCOMPARE(line->styleSheet().endsWith(QStringLiteral(";color: red;")), red);
    }

    void doctorAndPhone()
    {
        EditorFixture f;
        f.link->server->run([](DevServer &, Store &store) {
            Data::User resident;
            resident.setId(9);
            resident.setUserName(QStringLiteral("jaan"));
            resident.setLicense("D99999");
            store.addUser(resident, QStringLiteral("x"));
        });
        // A placeholder licence without a supervising doctor writes in the user's own name.
        f.link->host.currentUser.setLicense("DXXXXX");
        f.link->host.currentUser.setPhone(QString());
        RecipeDialog own(f.appoint(), Data::Recipe());
        // Checked before the user is changed again: the dialog takes doctor and phone when it
        // opens.
        QCOMPARE(own.recipe().m_doctorCode, QByteArray("DXXXXX"));
        // A doctor without a phone gives the clinic's.
        QCOMPARE(own.recipe().m_doctorPhone, Model::billingClinic(1, false).phone1());

        // With a supervising doctor the prescription is written in that doctor's name.
        Data::User supervisor;
        supervisor.setId(9);
        supervisor.setFirstName(QStringLiteral("Jaan"));
        supervisor.setLastName(QStringLiteral("Tamm"));
        supervisor.setLicense("D99999");
        supervisor.setPhone(QStringLiteral("5559999"));
        // The supervisor is looked up in this cached list by the id from the user's residentDoctor
        // setting, so both must say 9. Code, name and phone then all come from the supervisor, not
        // from the logged-in user.
        f.model->doctorListModel()->setUsers(Data::UserList{supervisor});
        f.link->host.currentUser.setParam(QStringLiteral("residentDoctor"), 9);
        RecipeDialog supervised(f.appoint(), Data::Recipe());
        QCOMPARE(supervised.recipe().m_doctorCode, QByteArray("D99999"));
        QCOMPARE(supervised.recipe().m_doctorName, QStringLiteral("Jaan Tamm"));
        QCOMPARE(supervised.recipe().m_doctorPhone, QByteArray("5559999"));
    }

    // Country codes 49, 70 and 80 match the rows that euNotice puts into CountryList. The notice
    // needs a member state other than Estonia; which of the two texts appears depends on the
    // insurance keys of the patient and the prescription.
    void euNotice_data()
    {
        QTest::addColumn<quint16>("country");
        QTest::addColumn<QStringList>("patientKeys");
        QTest::addColumn<bool>("recipeElco");
        QTest::addColumn<QString>("insuredHere"); // the Fund's answer on the insured-status line
        QTest::addColumn<QString>("notice");      // empty: hidden
        const QStringList all{"elc", "elt", "elto", "elco"};
        const QString insured = QStringLiteral("Tegemist on EL liikmesriigis kindlustatud patsiendiga!");
        const QString uninsured =
            QStringLiteral("Tegemist on EL liikmesriigi patsiendiga, kuid tal puudub EL liikmesriigi kindlustatus!");
        // Estonia is a member state too, but its patients are insured (or not) here.
        QTest::newRow("Estonian, not insured") << quint16(49) << QStringList() << false << "" << QString();
        QTest::newRow("Estonian, insured") << quint16(49) << QStringList() << false << "Kehtib" << QString();
        QTest::newRow("Finnish without EU insurance") << quint16(70) << QStringList() << false << "" << uninsured;
        QTest::newRow("Finnish with EU insurance") << quint16(70) << all << false << "" << insured;
        // Three of the four keys are not enough; the missing one is elco.
        QTest::newRow("a key missing") << quint16(70) << QStringList{"elc", "elt", "elto"} << false << "" << uninsured;
        // The patient has just elc here, and the prescription carries an elco of its own. That is
        // expected to count as insured.
        QTest::newRow("the prescription's elco") << quint16(70) << QStringList{"elc"} << true << "" << insured;
        // All four keys are present, but the country's el flag is 0, so nothing is shown. The flag
        // is checked apart from the insurance.
        QTest::newRow("not a member state") << quint16(80) << all << false << "" << QString();
    }

    void euNotice()
    {
        QFETCH(quint16, country);
        QFETCH(QStringList, patientKeys);
        QFETCH(bool, recipeElco);
        QFETCH(QString, insuredHere);
        QFETCH(QString, notice);
        EditorFixture f;
        f.setValue("Company/HK", true);
        QSqlQuery query;
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CountryList (id INTEGER, name, code, el, code2)"));
        // The fourth column marks the member states: 1 for Estonia and Finland, 0 for Norway.
        query.exec(QStringLiteral(
            "INSERT INTO CountryList VALUES (49,'Eesti','EST',1,'EE'),(70,'Soome','FIN',1,'FI'),(80,'Norra','NOR',0,'NO')"));
        // The rows were written directly to the database, so the model has to read the table again
        // before the dialog asks it about a country.
        f.model->countryModel()->refresh();
        Data::Patient patient = f.serverPatient(1);
        patient.setCountry(country);
        patient.setEst(country == 49);
        // Any key gets the same filled-in value; the rows differ only in which keys are there.
        for (const QString &key : patientKeys)
            patient.setParameter(key, QStringLiteral("70"));
        Data::Recipe recipe = storedDigital(4, false);
        if (recipeElco)
            recipe.setParameter(QStringLiteral("elco"), QStringLiteral("FI"));
        RecipeDialog dialog(Data::Appoint(77, patient), recipe);
        if (!insuredHere.isEmpty()) {
            Data::Injured injured;
            injured.setStatus(insuredHere);
            injured.setSsid(patient.patientCode());
            Data::Response resp;
            resp.setData(QVariant::fromValue(injured));
            dialog.setInjuredStatus(resp);
            // Makes sure that the insured answer reached the form, so a hidden notice is not just
            // the result of an answer that was ignored.
            QCOMPARE(field<QLabel>(dialog, "labelInjured")->text(), QStringLiteral("Kindlustatus: ") + insuredHere);
        }
        auto *label = field<QLabel>(dialog, "elLabel");
        // isHidden() is used because the dialog is not shown: isVisible() would be false for every
        // child, whatever the form decided.
        QCOMPARE(label->isHidden(), notice.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(label->text(), notice);
    }

    // The days follow the repeat choice: 60 for the first entry, 120 for the second, 180 for the
    // third. A narcotic prescription drops to 60, and going back to the ordinary kind gives the
    // 120 of the repeat chosen before.
    void validity()
    {
        EditorFixture f;
        RecipeDialog dialog(f.appoint(), Data::Recipe());
        auto *valid = field<QSpinBox>(dialog, "inputValid");
        auto *repeat = field<QComboBox>(dialog, "inputRepeat");
        QCOMPARE(valid->value(), 60);
        repeat->setCurrentIndex(1);
        QCOMPARE(valid->value(), 120);
        repeat->setCurrentIndex(2);
        QCOMPARE(valid->value(), 180);
        repeat->setCurrentIndex(0);
        QCOMPARE(valid->value(), 60);
        repeat->setCurrentIndex(1);
        field<QRadioButton>(dialog, "recipeTypeNarko")->click();
        QCOMPARE(valid->value(), 60);
        field<QRadioButton>(dialog, "recipeTypeDefault")->click();
        QCOMPARE(valid->value(), 120);
        // A value typed by hand is scaled, not replaced by the default. The numbers fit a
        // whole-number division by the old count and a multiplication by the new one: 45 / 2 gives
        // 22, and 22 * 3 gives 66.
        valid->setValue(45);
        repeat->setCurrentIndex(2);
        QCOMPARE(valid->value(), 66);
        // The stored field is 8 bits wide.
        QCOMPARE(valid->maximum(), 255);
        valid->setValue(200);
        // The old 200 must be selected, so that the typed digits replace it. A spin box refuses a
        // digit that would pass its maximum: "2" and "25" are accepted, the "6" is not, and the
        // value stays within 255.
        valid->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(valid, QStringLiteral("256"));
        QVERIFY(valid->value() <= 255);
    }

    void drugChoice()
    {
        EditorFixture f;
        RecipeDialog dialog(f.appoint(), Data::Recipe());
        // The product field is a picker whose pick fills the editor.
        auto *picker = field<DrugsDrugEdit>(dialog, "inputDrug");
        auto *list = picker->completer();
        // Setting text from code does not start a completion, as typing would, so the prefix is
        // given to the completer by hand.
        list->setCompletionPrefix(QStringLiteral("ibuprofen"));
        QVERIFY(list->completionCount() > 0);
        picker->setText(QStringLiteral("ibuprofen"));
        // Making a row of the popup current stands for the user's pick; the form is then expected
        // to show the product's name without a call of setDrugInfo.
        list->popup()->setCurrentIndex(list->completionModel()->index(0, 0));
        QCOMPARE(text(dialog, "inputDrug"), QStringLiteral("Ibuprofen Zuvelo"));
        for (const char *name : {"inputAgent", "inputDevice", "inputDeviceGroup"})
            QVERIFY(qobject_cast<DrugsEdit *>(field<QLineEdit>(dialog, name)));

        // From here on the drug is handed in directly. The same dialog is used throughout, so each
        // step also shows that the fields left by the previous pick were emptied or replaced.
        dialog.setDrugInfo(drugFromDrugsList(DemoDrugs::Ibuprofen, Data::Drug::MedicinalProduct));
        QCOMPARE(text(dialog, "inputDrug"), QStringLiteral("Ibuprofen Zuvelo"));
        QCOMPARE(text(dialog, "inputContentAmount"), QStringLiteral("20 tk"));
        QCOMPARE(text(dialog, "inputTotal"), QStringLiteral("20"));
        QVERIFY(!field<QWidget>(dialog, "reason")->isHidden());
        QVERIFY(field<QWidget>(dialog, "noPermit")->isHidden());
        QCOMPARE(dialog.recipe().m_drug.drugId(), quint32(DemoDrugs::Ibuprofen));

        // An ingredient after a product: the product's fields empty, the reasons hidden, the
        // prescription's drug unchanged until saved.
        dialog.setDrugInfo(drugFromDrugsList(DemoDrugs::Chlorhexidine, Data::Drug::ActiveSubstance));
        QCOMPARE(text(dialog, "inputDrug"), QString());
        QCOMPARE(text(dialog, "inputAgent"), QStringLiteral("kloorheksidiin"));
        QCOMPARE(text(dialog, "inputContentAmount"), QString());
        QCOMPARE(text(dialog, "inputDiscount"), QStringLiteral("100_1"));
        QVERIFY(field<QWidget>(dialog, "reason")->isHidden());
        // Still Ibuprofen: the picked ingredient is on the form only, unlike the product above,
        // which the prescription held at once.
        QCOMPARE(dialog.recipe().m_drug.drugId(), quint32(DemoDrugs::Ibuprofen));

        // Content 0: an ingredient empties the total, a product shows "0".
        dialog.setDrugInfo(drugFromDrugsList(DemoDrugs::EmptyPackage, Data::Drug::ActiveSubstance));
        QCOMPARE(text(dialog, "inputTotal"), QString());
        dialog.setDrugInfo(drugFromDrugsList(DemoDrugs::EmptyPackage, Data::Drug::MedicinalProduct));
        QCOMPARE(text(dialog, "inputTotal"), QStringLiteral("0"));

        // Without marketing authorisation both reasons show.
        dialog.setDrugInfo(drugFromDrugsList(DemoDrugs::Unlicensed, Data::Drug::MedicinalProduct));
        QVERIFY(!field<QWidget>(dialog, "reason")->isHidden());
        QVERIFY(!field<QWidget>(dialog, "noPermit")->isHidden());

        // A group picked earlier from its list does not come back when a device of another group
        // writes its own group's name.
        auto *groups = field<DrugsDeviceGroupEdit>(dialog, "inputDeviceGroup");
        // The same detour as for the product: the prefix is set by hand and the first match of the
        // popup is picked, here a group starting with 1201. The device that follows belongs to
        // group 1202.
        groups->completer()->setCompletionPrefix(QStringLiteral("1201"));
        groups->setText(QStringLiteral("1201"));
        groups->completer()->popup()->setCurrentIndex(groups->completer()->completionModel()->index(0, 0));
        QVERIFY(text(dialog, "inputDeviceGroup").startsWith(QStringLiteral("1201")));
        dialog.setDrugInfo(drugFromDrugsList(DemoDrugs::DentureCleaner, Data::Drug::MedicalDevice));
        QCOMPARE(text(dialog, "inputDevice"), QStringLiteral("Proteesi puhastustabletid"));
        QVERIFY(text(dialog, "inputDeviceGroup").startsWith(QStringLiteral("1202")));

        // A device group becomes a device without a name; a device writes its name as explanation.
        dialog.setDrugInfo(drugFromDrugsList(DemoDrugs::DentureCream, Data::Drug::MedicalDevice));
        QCOMPARE(field<QTextEdit>(dialog, "textDevice")->toPlainText(), QStringLiteral("Proteesikreem 40 g"));
        dialog.setDrugInfo(drugFromDrugsList(DemoDrugs::DentureCream, Data::Drug::MedicalDeviceGroup));
        QCOMPARE(text(dialog, "inputDevice"), QString());
        QCOMPARE(text(dialog, "inputDeviceGroup"), QStringLiteral("1201 Hambaproteesi kinnitusvahendid"));
        QCOMPARE(field<QTextEdit>(dialog, "textDevice")->toPlainText(), QString());
        QVERIFY(field<QWidget>(dialog, "groupBoxDosage")->isHidden());
        // A picked group is kept with the type of a device; the record has no separate group type
        // here.
        QCOMPARE(dialog.recipe().m_drug.type(), int(Data::Drug::MedicalDevice));

        // A pick changes no category.
        QVERIFY(field<QRadioButton>(dialog, "recipeTypeDefault")->isChecked());
    }

    void storedKinds()
    {
        EditorFixture f;
        Data::Recipe ex = storedDigital(4, false);
        // The preparation is not from the catalogue: the form is found through formId 4, which the
        // seeded table names "geel".
        Data::Drug preparation;
        preparation.setType(Data::Drug::Extemporaneous);
        preparation.setFormId(4);
        preparation.setATCname(QStringLiteral("Salv"));
        ex.m_drug = preparation;
        // For a preparation the stored m_info is what appears in the dosage field.
        ex.m_info = QStringLiteral("Kanda õhuke kiht");
        RecipeDialog exDialog(f.appoint(), ex);
        QVERIFY(field<QRadioButton>(exDialog, "recipeTypeEx")->isChecked());
        QCOMPARE(field<QStackedWidget>(exDialog, "recipeTypeStack")->currentIndex(), 1);
        QCOMPARE(field<QComboBox>(exDialog, "drugType")->currentText(), QStringLiteral("geel"));
        QCOMPARE(field<QTextEdit>(exDialog, "textDosage")->toPlainText(), QStringLiteral("Kanda õhuke kiht"));

        Data::Recipe product = storedDigital(5, false);
        // The text and the code name different reasons on purpose. The form must show "Ravi
        // katkestamise oht", the entry of the code RAVI, so the code decides and not the text.
        product.m_replaceableReason = QStringLiteral("Allergia abiainele");
        product.m_replaceableCode = QStringLiteral("RAVI");
        product.m_repeat = 3;
        RecipeDialog productDialog(f.appoint(), product);
        QCOMPARE(field<QComboBox>(productDialog, "reason")->currentText(), QStringLiteral("Ravi katkestamise oht"));
        QCOMPARE(field<QComboBox>(productDialog, "inputRepeat")->currentText(), QStringLiteral("3 korda"));

        Data::Recipe device = storedDigital(6, false);
        device.m_drug = drugFromDrugsList(DemoDrugs::DentureCream, Data::Drug::MedicalDevice);
        // Here too the record holds a code and the form shows the text that belongs to it. A
        // stored reason also makes the otherwise optional row visible.
        device.setParameter(QStringLiteral("devChgReason"), QStringLiteral("VAJADUS"));
        RecipeDialog deviceDialog(f.appoint(), device);
        QCOMPARE(text(deviceDialog, "inputDevice"), QString()); // no status yet
        QVERIFY(!field<QWidget>(deviceDialog, "deviceChangeWidget")->isHidden());
        QCOMPARE(field<QComboBox>(deviceDialog, "deviceChangeReason")->currentText(), QStringLiteral("Patsiendi vajadus"));
    }

    // Each row spoils one thing in a form that would pass, so the message must come from that
    // check. The first column is mostly the object name of the field to clear; "content", "phone"
    // and "licence" are words that saveChecks handles itself.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("message");
        QTest::newRow("diagnosis") << "inputDiagnosisCode" << "Diagnoos puudub.";
        QTest::newRow("drug") << "inputDrug" << "Retsepti salvestamiseks peab olema sisestatud toimeaine VÕI ravim.";
        QTest::newRow("reason") << "reason" << "Preparaadi põhise retsepti puhul peab olema valitud asendamatuse põhjus.";
        QTest::newRow("total 0") << "inputTotal" << "Ravimi koguhulk on puudu.";
        QTest::newRow("length") << "ravikuuripikkus" << "Ravikuuri pikkus päevades puudub.";
        QTest::newRow("units") << "ravikuuriyhikarv" << "Ravikuuri ühikute arv puudub.";
        QTest::newRow("time unit") << "ravikuuriajayhik" << "Ravikuuri ajaühik puudub.";
        QTest::newRow("content 0") << "content" << "Pakendi sisu kogus puudub, pakendite arvu ei saa arvutada.";
        QTest::newRow("phone") << "phone" << "Arsti telefoni number on kohustuslik.\nSelle saate lisada kasutaja seadete all.";
        QTest::newRow("doctor code") << "licence" << "Retsepti koostamiseks puudub arsti kood.\nSelle saate lisada kasutaja seadete all.";
    }

    void saveChecks()
    {
        QFETCH(QString, spoil);
        QFETCH(QString, message);
        EditorFixture f;
        // Phone and licence belong to the user and are read when the dialog opens, so they have to
        // be removed before it is built. The other rows spoil the finished form instead.
        if (spoil == QLatin1String("phone")) {
            // Neither the doctor nor the clinic gives a number: the cache's clinic has no phone.
            QMutexLocker lock(&f.link->host.mutex);
            f.link->host.currentUser.setPhone(QString());
        }
        if (spoil == QLatin1String("licence")) {
            QMutexLocker lock(&f.link->host.mutex);
            f.link->host.currentUser.setLicense(QByteArray());
        }
        RecipeDialog dialog(f.appoint(), Data::Recipe());
        // EmptyPackage has content 0, which would also leave the total at 0. The total is
        // therefore set to 3 below, so that the check of the total passes and the one for the
        // package content is reached.
        fillProduct(dialog, spoil == QLatin1String("content") ? DemoDrugs::EmptyPackage : DemoDrugs::Ibuprofen);
        if (spoil == QLatin1String("content"))
            field<QLineEdit>(dialog, "inputTotal")->setText(QStringLiteral("3"));
        else if (spoil == QLatin1String("reason"))
            field<QComboBox>(dialog, "reason")->setCurrentIndex(0);
        else if (spoil == QLatin1String("inputTotal"))
            field<QLineEdit>(dialog, "inputTotal")->setText(QStringLiteral("0"));
        else if (spoil == QLatin1String("inputDrug"))
            field<QLineEdit>(dialog, "inputDrug")->clear();
        else if (spoil != QLatin1String("phone") && spoil != QLatin1String("licence"))
            field<QLineEdit>(dialog, spoil.toLatin1().constData())->clear();
        if (spoil == QLatin1String("phone"))
            QVERIFY(dialog.recipe().m_doctorPhone.isEmpty());
        // Kept to show that a refused save leaves the entered treatment length as it was.
        const QString before = text(dialog, "ravikuuripikkus");
        dialog.on_recipeSave_clicked();
        // Exactly one message: the save stops at the first check that fails and does not go on to
        // the server.
        QCOMPARE(f.texts(), QStringList{message});
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Retsepti salvestamine"));
        QCOMPARE(f.saves().size(), 0);
        QCOMPARE(text(dialog, "ravikuuripikkus"), before);
        // The dialog is not shown in this test, so it is the result 0 that tells it was not
        // accepted.
        QVERIFY(dialog.isVisible() || dialog.result() == 0);
    }

    void extemporaneousAndDevice()
    {
        EditorFixture f;
        f.method = Data::PasswordAuthMethod; // paper: stored without forwarding
        RecipeDialog ex(f.appoint(), Data::Recipe());
        field<QLineEdit>(ex, "inputDiagnosisCode")->setText(QStringLiteral("K02.1"));
        field<QRadioButton>(ex, "recipeTypeEx")->click();
        // Diagnosis and treatment length are filled in, so the refusal that follows can only be
        // about the missing description.
        field<QLineEdit>(ex, "ravikuuripikkus")->setText(QStringLiteral("5"));
        ex.on_recipeSave_clicked();
        QCOMPARE(f.texts().value(0),
                 QStringLiteral("Ekstemporaalse retsepti salvestamiseks peab olema sisestatud ravimi kirjeldus ja selgitus."));
        field<QTextEdit>(ex, "drugExText")->setPlainText(QStringLiteral("Salv"));
        field<QTextEdit>(ex, "textDosage")->setPlainText(QStringLiteral("Õhtul"));
        // Typed with a decimal comma; the stored total below has a point, "0.5".
        field<QLineEdit>(ex, "inputTotal")->setText(QStringLiteral("0,5"));
        ex.on_recipeSave_clicked();
        QTRY_COMPARE(ex.result(), int(QDialog::Accepted));
        const Data::Recipe stored = f.saves().last().parameter(QStringLiteral("data")).value<Data::Recipe>();
        QCOMPARE(stored.m_drug.type(), int(Data::Drug::Extemporaneous));
        QCOMPARE(stored.m_drug.drugUnitTotal(), QByteArray("0.5"));
        QCOMPARE(stored.m_drug.drugForm(), QStringLiteral("geel"));
        QCOMPARE(stored.m_drug.formId(), 4);
        // Type 1 is paper, which follows from the password login; action 1 marks the prescription
        // as new, and the request for it has action 8.
        QCOMPARE(stored.m_type, 1);
        QCOMPARE(stored.m_action, 1);
        QCOMPARE(f.saves().last().action(), 8);

        // A device skips the dosage checks.
        RecipeDialog device(f.appoint(), Data::Recipe());
        fillDevice(device, DemoDrugs::DentureCream);
        // For a product this empty field would stop the save with "Ravikuuri ühikute arv puudub.",
        // the row "units" of saveChecks.
        field<QLineEdit>(device, "ravikuuriyhikarv")->clear();
        device.on_recipeSave_clicked();
        QTRY_COMPARE(device.result(), int(QDialog::Accepted));
        const Data::Recipe deviceStored = f.saves().last().parameter(QStringLiteral("data")).value<Data::Recipe>();
        QCOMPARE(deviceStored.m_drug.type(), int(Data::Drug::MedicalDevice));
        QCOMPARE(deviceStored.m_drug.drugAmount(), 1.0);
    }

    void failedSaveKeepsTheInput()
    {
        EditorFixture f;
        // One failure is ordered, so it is used up by the first save; the second attempt meets the
        // other fault set further down.
        f.link->server->run([](DevServer &server, Store &) { PrescriptionBook::of(server)->failSaves = 1; });
        RecipeDialog dialog(f.appoint(), Data::Recipe());
        fillProduct(dialog, DemoDrugs::Ibuprofen);
        dialog.on_recipeSave_clicked();
        // The server's reason goes with the warning.
        QCOMPARE(f.texts(), QStringList{"Viga retsepti salvestamisel serverisse!\nPalun proovige uuesti.\n\nSalvestamine ebaõnnestus"});
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(text(dialog, "inputDrug"), QStringLiteral("Ibuprofen Zuvelo"));
        // Storing comes before forwarding. When the server refuses, nothing may have reached the
        // Fund, or it would hold a prescription that the server does not know.
        QVERIFY(f.fundQueries().isEmpty());

        // A digital save answered without a stored prescription forwards nothing either.
        f.link->server->run([](DevServer &server, Store &) { PrescriptionBook::of(server)->answerWithoutRecord = 1; });
        dialog.on_recipeSave_clicked();
        QCOMPARE(f.texts().size(), 2);
        // The same warning, this time without a reason behind it, since the answer gave none.
        QCOMPARE(f.texts().last(), QStringLiteral("Viga retsepti salvestamisel serverisse!\nPalun proovige uuesti."));
        QVERIFY(f.fundQueries().isEmpty());
        QCOMPARE(dialog.result(), 0);
    }

    void totalTypedReplacesTheFilledIn_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<QString>("edit");
        QTest::newRow("Ravimi koguhulk") << false << "inputTotal";
        QTest::newRow("Seadmete koguhulk") << true << "inputTotalDevice";
    }

    void totalTypedReplacesTheFilledIn()
    {
        QFETCH(bool, device);
        QFETCH(QString, edit);
        EditorFixture f;
        RecipeDialog dialog(f.appoint(), Data::Recipe());
        if (device)
            fillDevice(dialog, DemoDrugs::DentureCream);
        else
            fillProduct(dialog, DemoDrugs::Ibuprofen);
        dialog.show();
        // Focus events reach only the active window, so without activation the click would not
        // select the filled-in text.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *total = field<QLineEdit>(dialog, qPrintable(edit));
        QVERIFY(total->isVisible());
        const QString filled = total->text();
        QVERIFY(!filled.isEmpty());
        // The focus is put elsewhere first, because it is the entering of the field that selects
        // its content.
        field<QLineEdit>(dialog, "inputDiagnosisCode")->setFocus();
        QTRY_VERIFY(!total->hasFocus());
        // The click lands right of the filled-in package content, where the cursor would stay.
        const QPoint afterText(total->width() - 8, total->height() / 2);
        QTest::mouseClick(total, Qt::LeftButton, {}, afterText);
        QVERIFY(total->hasFocus());
        QTest::keyClicks(total, QStringLiteral("50"));
        // For Ibuprofen the field held 20. If the click had placed the cursor behind it, the typed
        // text would have given 2050.
        QCOMPARE(total->text(), QStringLiteral("50"));
        // Once in the field, a click places the cursor as usual.
        QTest::mouseClick(total, Qt::LeftButton, {}, afterText);
        QTest::keyClicks(total, QStringLiteral("0"));
        QCOMPARE(total->text(), QStringLiteral("500"));

        // Return in the drug's field hands the focus on to the total, picked and filled in anew:
        // what is typed replaces that.
        if (!device) {
            auto *drug = field<QLineEdit>(dialog, "inputDrug");
            drug->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(drug->hasFocus());
            // Picks the drug again, which puts the package's total back in place of the typed 500.
            // Return then moves on to the total, and 40 must replace the 20 instead of following
            // it.
            dialog.setDrugInfo(drugFromDrugsList(DemoDrugs::Ibuprofen, Data::Drug::MedicinalProduct));
            QTest::keyClick(drug, Qt::Key_Return);
            QVERIFY(total->hasFocus());
            QCOMPARE(total->text(), filled);
            QTest::keyClicks(total, QStringLiteral("40"));
            QCOMPARE(total->text(), QStringLiteral("40"));
        }
    }

    void forwardingWithOneDiscount()
    {
        EditorFixture f;
        QWidget window;
        // The window owns the dialog and deletes it. As it is declared after the fixture, both are
        // gone before the fixture takes its hooks away. The dialog can still be read after it was
        // accepted.
        auto *dialog = new RecipeDialog(f.appoint(), Data::Recipe(), &window);
        fillProduct(*dialog, DemoDrugs::Ibuprofen);
        // Set after fillProduct, which entered the package's 20. The 50 makes the number of
        // packages a rounded one, checked below.
        field<QLineEdit>(*dialog, "inputTotal")->setText(QStringLiteral("50"));
        // What the open form says while each box is read: the rate asked about, then the Fund's
        // "without a discount".
        QStringList discountShown;
        // Replaces the fixture's hook to read the form at the moment of the question. It still
        // adds to f.questions, so the fixture's list stays complete.
        Questions::setAsk([&](QWidget *, const QString &, const QString &question, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) {
            f.questions << question;
            discountShown << text(*dialog, "inputDiscount");
            return QMessageBox::Yes;
        });
        f.notifier.shown = [&](const RecordingNotifier::Box &) { discountShown << text(*dialog, "inputDiscount"); };
        // A typed 100 that must not survive: the Fund's rate replaces it before the question is
        // asked, so the first value seen is 50.
        field<QLineEdit>(*dialog, "inputDiscount")->setText(QStringLiteral("100"));
        dialog->on_recipeSave_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        // The hook refers to local variables of this test, so it is removed as soon as the
        // messages have been shown.
        f.notifier.shown = {};
        // ZKT.005 alone asks nothing; the one discount condition asks with its rate.
        QCOMPARE(f.questions, QStringList{"Retsepti soodustuse protsent on: 50\n\nKas soovite retsepti edastada?"});
        QCOMPARE(f.texts(), QStringList{"Retsepti edastamine õnnestus!\n\nRetsept on väljastatud soodustuseta"});
        QCOMPARE(discountShown, QStringList({"50", "0"}));
        // One PIN for the whole forwarding, although the six requests listed at the end were sent.
        QCOMPARE(f.pinsAsked, 1);
        const Data::Recipe recipe = dialog->recipe();
        QVERIFY(recipe.m_xtee);
        QCOMPARE(recipe.m_action, 4);
        QCOMPARE(recipe.m_recipeNumber, QByteArray::number(1012000000u + recipe.m_recipeId));
        // Issued without a discount (560): stored so, and the reopened form shows it.
        QCOMPARE(recipe.m_discountCode, quint8(0));
        // Whole packages, rounded up: 50 / 20 is 2.5, so 3.
        QCOMPARE(recipe.m_drug.drugAmount(), 3.0); // 50 of 20 a package
        const QList<Data::Request> saves = f.saves();
        // Two saves: the first, before the Fund is asked, gives the prescription its id; the
        // second stores the number and the forwarded mark.
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves[0].action(), 8);
        QCOMPARE(saves[1].action(), 6);
        const Data::Recipe stored = f.storedRecipe(recipe.m_recipeId);
        QVERIFY(stored.m_xtee);
        QCOMPARE(stored.m_recipeNumber, recipe.m_recipeNumber);
        QCOMPARE(stored.m_clientCode, f.demoCode(1));
        QCOMPARE(stored.m_discountCode, quint8(0));
        RecipeDialog reopened(f.appoint(), stored);
        QCOMPARE(text(reopened, "inputDiscount"), QStringLiteral("0"));
        QCOMPARE(text(reopened, "inputContentAmount"), QStringLiteral("20 tk"));
        QStringList lists;
        for (const Data::Request &query : f.fundQueries())
            lists << query.parameter(QStringLiteral("list")).toString();
        // Three queries in this order, each in two passes: the substance check, the discount and
        // the confirmation.
        QCOMPARE(lists, QStringList({"retsept_toimeaine", "retsept_toimeaine", "retsept_soodustus", "retsept_soodustus",
                                     "retsept_kinnita", "retsept_kinnita"}));
    }

    void forwardingWithAChooser()
    {
        EditorFixture f;
        QWidget window;
        auto *dialog = new RecipeDialog(f.appoint(), Data::Recipe(), &window);
        QList<int> widths;
        bool hidden = false;
        // Stands in for the discount list. Selecting row 1 and returning true equals choosing the
        // second line and confirming; the hidden fourth column is noted because the user must not
        // see it.
        RecipeDialog::setDiscountChoice([&](QMessageBox *, QTableWidget *table) {
            widths << table->columnWidth(0) << table->columnWidth(1) << table->columnWidth(2);
            hidden = table->isColumnHidden(3);
            table->selectRow(1);
            return true;
        });
        fillProduct(*dialog, DemoDrugs::Chlorhexidine);
        dialog->on_recipeSave_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        QCOMPARE(widths, QList<int>({80, 60, 550}));
        QVERIFY(hidden);
        // Choosing a line is already the doctor's decision, so the rate is not asked about again.
        QVERIFY(f.questions.isEmpty());
        QCOMPARE(dialog->recipe().m_discountCode, quint8(50));
        QCOMPARE(dialog->recipe().parameter(QStringLiteral("discountDesc")), QStringLiteral("Muu kindlustatud isik"));
        QCOMPARE(f.texts(), QStringList{"Retsepti edastamine õnnestus!\n\nSoodustingimus on kontrollimata"});
    }

    void interactionsAsk()
    {
        EditorFixture f;
        QWidget window;
        auto *dialog = new RecipeDialog(f.appoint(), Data::Recipe(), &window);
        fillProduct(*dialog, DemoDrugs::Amoxicillin);
        // Refuses only the first question. The next attempt finds the list empty and is answered
        // Yes.
        f.replies << QMessageBox::No;
        dialog->on_recipeSave_clicked();
        QTRY_COMPARE(f.questions.size(), 1);
        QVERIFY(f.questions[0].startsWith(QStringLiteral("Retsepti salvestamine õnnestus, kuid leiti koostoimeid:\n\n"
                                                         "Metotreksaadi toksilisuse suurenemine")));
        // Gives a wrongly continued forwarding the time to show before the form is checked: it
        // must still be open and not marked as forwarded.
        QVERIFY(LinkFixture::roundTrip(f.link->socket.get()));
        QCOMPARE(dialog->result(), 0);
        QVERIFY(!dialog->recipe().m_xtee);
        QCOMPARE(field<QToolButton>(*dialog, "recipeSave")->text(), QStringLiteral("Edasta Tervisekassasse"));
        // Forwarding again stores it again and goes on when the doctor agrees.
        dialog->on_recipeSave_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        QVERIFY(dialog->recipe().m_doctorAgree);
        // The first attempt stored with 8 and stopped at the question. The second stored the known
        // prescription with 6 and, after the Fund confirmed, once more with 6.
        QCOMPARE(f.saves().size(), 3); // 8, 6 again, 6 with the number
        QCOMPARE(f.saves()[1].action(), 6);
    }

    // A paper prescription the server stored but whose answer was lost: saved again, it is stored
    // once, also when the dosage was changed before the second save.
    void aLostSaveIsStoredOnce_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("same form") << QStringLiteral("1 tablett 3 korda päevas");
        QTest::newRow("changed form") << QStringLiteral("1 tablett 2 korda päevas");
    }

    void aLostSaveIsStoredOnce()
    {
        QFETCH(QString, second);
        EditorFixture f;
        // The dosages of all records on the server. The test compares sizes before and after, so
        // records that were there already do not disturb it, and the last dosage tells which
        // version was kept.
        const auto stored = [&f] {
            QStringList dosages;
            f.link->server->run([&](DevServer &, Store &store) {
                QSqlQuery query(store.database());
                query.exec(QStringLiteral("SELECT record FROM prescriptions"));
                while (query.next()) {
                    Data::Recipe recipe;
                    recipe.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
                    dosages << recipe.m_dosage;
                }
            });
            return dosages;
        };
        const QStringList before = stored();
        QWidget window;
        auto *dialog = new RecipeDialog(f.appoint(), Data::Recipe(), &window);
        fillProduct(*dialog, DemoDrugs::Ibuprofen);
        // Paper, so the save ends with the server's answer and no Fund query takes part.
        field<QRadioButton>(*dialog, "typePaper")->setChecked(true);
        auto *dosage = dialog->findChild<QTextEdit *>(QStringLiteral("textDosage"));
        QVERIFY(dosage);
        dosage->setPlainText(QStringLiteral("1 tablett 3 korda päevas"));
        {
            // The answer is dropped only within these braces, so the second save gets its answer.
            // The server has stored the prescription while the client believes that the save
            // failed.
            DroppedAnswer dropped(*f.link->server, *f.link->socket, Data::RecipeType, true);
            dialog->on_recipeSave_clicked();
            QCOMPARE(dropped.sent(), 1);
        }
        QVERIFY(f.texts().last().startsWith(QStringLiteral("Viga retsepti salvestamisel serverisse!")));
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(stored().size(), before.size() + 1);

        dosage->setPlainText(second);
        dialog->on_recipeSave_clicked();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const QStringList after = stored();
        // Still one record more than at the start: the repeated save was recognised as the same
        // prescription and replaced it, so the changed dosage is the one that stays.
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(after.last(), second);
    }

    void fundRefusalsMarkNothing_data()
    {
        QTest::addColumn<quint32>("drug");
        QTest::addColumn<QString>("message");
        QTest::newRow("notice") << quint32(DemoDrugs::Metronidazole)
                                << "Retsepti päring ebaõnnestus:\nPatsiendil on toimeainele vastunäidustus";
        QTest::newRow("answer that is no XML") << quint32(DemoDrugs::Diclofenac)
                                               << "Retsepti päring ebaõnnestus:\nXMLi sisu puudub";
        QTest::newRow("answer without its body") << quint32(DemoDrugs::Naproxen)
                                                 << "Retsepti päring ebaõnnestus:\nXMLi keha puudub";
    }

    void fundRefusalsMarkNothing()
    {
        QFETCH(quint32, drug);
        QFETCH(QString, message);
        EditorFixture f;
        QWidget window;
        auto *dialog = new RecipeDialog(f.appoint(), Data::Recipe(), &window);
        fillProduct(*dialog, drug);
        dialog->on_recipeSave_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(f.texts().size(), 1, 10000);
        QCOMPARE(f.texts().first(), message);
        QCOMPARE(dialog->result(), 0);
        QVERIFY(!dialog->recipe().m_xtee);
        // The refusal comes after the first save, so the prescription has its id and remains
        // stored, only not forwarded. The single save proves that no second one with a number
        // followed, and the button offers forwarding again.
        QVERIFY(dialog->recipe().m_recipeId != 0);
        QVERIFY(!f.storedRecipe(dialog->recipe().m_recipeId).m_xtee);
        QCOMPARE(f.saves().size(), 1);
        QVERIFY(enabled(*dialog, "recipeSave"));
        QCOMPARE(field<QToolButton>(*dialog, "recipeSave")->text(), QStringLiteral("Edasta Tervisekassasse"));
    }

    void saleUnitReason()
    {
        EditorFixture f;
        QWidget window;
        auto *dialog = new RecipeDialog(f.appoint(), Data::Recipe(), &window);
        fillDevice(*dialog, DemoDrugs::DentureCleaner);
        dialog->on_recipeSave_clicked();
        // Both questions get the default Yes. The second Yes means that the doctor wants to add a
        // reason, so this attempt ends in the open form and forwards nothing.
        QTRY_COMPARE_WITH_TIMEOUT(f.questions.size(), 2, 10000);
        QCOMPARE(f.questions[0], QStringLiteral("Retsepti soodustuse protsent on: 90\n\nKas soovite retsepti edastada?"));
        QCOMPARE(f.questions[1], QStringLiteral("\n\nKas soovite lisada müügiseadme muutmise põhjuse?"));
        QVERIFY(!field<QWidget>(*dialog, "deviceChangeWidget")->isHidden());
        QVERIFY(enabled(*dialog, "deviceChangeReason"));
        QVERIFY(!dialog->recipe().m_xtee);
        QCOMPARE(f.saves().size(), 1);
        // The quantity of the discount answer (2 packages of 30) went into the prescription.
        QCOMPARE(dialog->recipe().m_drug.drugAmount(), 2.0);
        // 2 packages of 30 make the total of 60.
        QCOMPARE(dialog->recipe().m_drug.drugUnitTotal(), QByteArray("60"));

        // Index 1 is the first real reason, stored under the code PAKEND. With it filled in the
        // same button completes the forwarding.
        field<QComboBox>(*dialog, "deviceChangeReason")->setCurrentIndex(1);
        dialog->on_recipeSave_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->result(), int(QDialog::Accepted), 10000);
        QVERIFY(dialog->recipe().m_xtee);
        QCOMPARE(dialog->recipe().parameter(QStringLiteral("devChgReason")), QStringLiteral("PAKEND"));
    }

    void cancelNotForwarded()
    {
        EditorFixture f;
        f.method = Data::PasswordAuthMethod;
        // Stored first, so that the stand-in knows it.
        RecipeDialog writer(f.appoint(), Data::Recipe());
        fillProduct(writer, DemoDrugs::Ibuprofen);
        // Opened under a password login, the form is a paper one with the digital kind closed. It
        // is opened by hand and the login switched to the ID card before the kind is changed, so
        // that the save below forwards.
        field<QRadioButton>(writer, "typeDigi")->setEnabled(true);
        f.method = Data::IdCardAuthMethod;
        field<QRadioButton>(writer, "typeDigi")->setChecked(true);
        f.link->server->run([](DevServer &server, Store &) { PrescriptionBook::of(server)->failSaves = 0; });
        writer.on_recipeSave_clicked();
        QTRY_VERIFY(writer.recipe().m_recipeId != 0);
        const quint32 id = writer.recipe().m_recipeId;
        QTRY_COMPARE_WITH_TIMEOUT(writer.result(), int(QDialog::Accepted), 10000);

        Data::Recipe unforwarded = f.storedRecipe(id);
        // Changed in the local copy only: the server has it as forwarded, but the dialog goes by
        // the record it is given and must treat it as not forwarded.
        unforwarded.m_xtee = false;
        f.reasonAnswer = QStringLiteral("Patsiendi soov");
        RecipeDialog dialog(f.appoint(), unforwarded);
        // Counted before the click; the number must not grow, because the Fund has nothing to
        // cancel.
        const int queries = f.fundQueries().size();
        dialog.on_recipeClear_clicked();
        QCOMPARE(f.reasonsOffered, QStringList({"Muu põhjus", "Patsiendi soov", "Viga retseptil"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.fundQueries().size(), queries);
        const Data::Request cancel = f.saves().last();
        // The request has action 7 while the record inside carries action 2. The chosen text goes
        // along as the comment, and its code as dcc.
        QCOMPARE(cancel.action(), 7);
        const Data::Recipe sent = cancel.parameter(QStringLiteral("data")).value<Data::Recipe>();
        QCOMPARE(sent.m_action, 2);
        QCOMPARE(sent.parameter(QStringLiteral("dcc")), QStringLiteral("PATSIENT"));
        QCOMPARE(sent.m_deletedComment, QStringLiteral("Patsiendi soov"));
        QVERIFY(!f.storedRecipe(id).m_deletedTime.isNull());
    }

    void cancelForwardedRetriesOnlyTheServer()
    {
        EditorFixture f;
        QWidget window;
        auto *writer = new RecipeDialog(f.appoint(), Data::Recipe(), &window);
        fillProduct(*writer, DemoDrugs::Ibuprofen);
        writer->on_recipeSave_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(writer->result(), int(QDialog::Accepted), 10000);
        const Data::Recipe forwarded = f.storedRecipe(writer->recipe().m_recipeId);
        QVERIFY(forwarded.m_xtee);

        // Forgets the message of the successful forwarding, so the next box is the first in the
        // list.
        f.notifier.boxes.clear();
        f.reasonAnswer = QStringLiteral("Viga retseptil");
        // Only the server's part will fail. The Fund cancels first, and that cannot be repeated,
        // so the dialog must remember it.
        f.link->server->run([](DevServer &server, Store &) { PrescriptionBook::of(server)->failSaves = 1; });
        auto *dialog = new RecipeDialog(f.appoint(), forwarded, &window);
        QVERIFY(enabled(*dialog, "recipeStatus"));
        dialog->on_recipeClear_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(f.texts().size(), 1, 10000);
        QCOMPARE(f.texts().first(), QStringLiteral("Viga retsepti tühistamisel!\nPalun proovige uuesti."));
        // Set once the Fund has cancelled. The next click then skips the question for a reason and
        // the Fund, and repeats only the save.
        QVERIFY(dialog->fundCancelled());
        // Counts the Fund's cancellation requests among all queries, since those of the forwarding
        // are in the same list.
        const auto cancellations = [&] {
            int count = 0;
            for (const Data::Request &query : f.fundQueries())
                count += query.parameter(QStringLiteral("list")).toString() == QLatin1String("retsept_tyhista");
            return count;
        };
        QCOMPARE(cancellations(), 2); // both passes of one query
        // Emptied so that it can show whether the second click asked for the reason again.
        f.reasonsOffered.clear();
        dialog->on_recipeClear_clicked();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(cancellations(), 2);
        QVERIFY(f.reasonsOffered.isEmpty());
        // The Fund's own text still appears after the second click, so its answer was kept from
        // the first one.
        QCOMPARE(f.texts().last(), QStringLiteral("Retsepti tühistamine õnnestus!\n\nRetsept on tühistatud"));
        QCOMPARE(f.saves().last().action(), 7);
        // The text listed once; the later row's code went with it.
        const Data::Recipe sent = f.saves().last().parameter(QStringLiteral("data")).value<Data::Recipe>();
        QCOMPARE(sent.parameter(QStringLiteral("dcc")), QStringLiteral("VIGA2"));
        QCOMPARE(sent.m_action, 2);
    }

    void statusQuery()
    {
        EditorFixture f;
        QWidget window;
        Data::Recipe stored = storedDigital(3, false);
        auto *notForwarded = new RecipeDialog(f.appoint(), stored, &window);
        notForwarded->on_recipeStatus_clicked();
        // Nothing was forwarded, so there is no status to ask for and no query dialog is created.
        QVERIFY(!notForwarded->xteeDialog());
        stored.m_xtee = true;
        auto *dialog = new RecipeDialog(f.appoint(), stored, &window);
        dialog->on_recipeStatus_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(f.texts().size(), 1, 10000);
        QCOMPARE(f.texts().first(),
                 QStringLiteral("Retsepti staatuse pärimine Tervisekassast õnnestus.\n\nRetsepti staatus on: VÄLJA OSTMATA"));
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Retsepti staatus"));
    }

    void openedById()
    {
        EditorFixture f;
        f.method = Data::PasswordAuthMethod;
        Data::Recipe written;
        QString passedDiagnosis;
        // Replaces the modal run of the editor: the function gets the finished dialog, acts as the
        // user and returns the dialog's result. It refers to local variables, so it is replaced
        // further down and finally taken away.
        Prescriptions::setRun([&](RecipeDialog &dialog) {
            // Read before fillProduct, which writes K02.1 over the diagnosis that was passed in.
            passedDiagnosis = text(dialog, "inputDiagnosisCode") + QLatin1Char(' ') + text(dialog, "inputDiagnosisDesc");
            fillProduct(dialog, DemoDrugs::Lidocaine);
            field<QLineEdit>(dialog, "inputRecipeId")->setText(QStringLiteral("P-1"));
            dialog.on_recipeSave_clicked();
            return dialog.result();
        });
        written = Prescriptions::writeNew(nullptr, f.appoint(), "K05.1", QStringLiteral("Gingiviit"));
        QCOMPARE(written.m_action, 1);
        QCOMPARE(passedDiagnosis, QStringLiteral("K05.1 Gingiviit"));
        const QList<Data::Request> saves = f.saves();
        QCOMPARE(saves.size(), 1);
        const quint32 id = 1; // the stand-in's first

        // From a bill: no visit, so the prescription's own patient is loaded.
        QString shownPatient;
        QString shownNumber;
        Prescriptions::setRun([&](RecipeDialog &dialog) {
            shownPatient = text(dialog, "inputClientCode");
            shownNumber = text(dialog, "inputRecipeId");
            // 0 is the result of a dialog closed without saving; the prescription was only looked
            // at.
            return 0;
        });
        const auto opened = Prescriptions::openStored(nullptr, Data::Appoint(), id);
        Prescriptions::setRun({});
        QVERIFY(opened.has_value());
        QCOMPARE(opened->m_recipeId, id);
        QCOMPARE(shownPatient, QString::fromLatin1(f.demoCode(1)));
        QCOMPARE(shownNumber, QStringLiteral("P-1"));
        // An unknown id ends with a message before any editor opens, so this works although the
        // replacement has been removed.
        QVERIFY(!Prescriptions::openStored(nullptr, Data::Appoint(), 999).has_value());
        QCOMPARE(f.texts().last(), QStringLiteral("Retsepti ei leitud serverist."));

        // Changed by another doctor, it keeps the patient, doctor and clinic it was written with.
        f.link->host.currentUser.setLicense("D77777");
        RecipeDialog change(f.appoint(), *opened);
        change.on_recipeChange_clicked();
        QVERIFY(enabled(change, "ravikuuripikkus"));
        field<QLineEdit>(change, "ravikuuripikkus")->setText(QStringLiteral("7"));
        change.on_recipeSave_clicked();
        QCOMPARE(change.result(), int(QDialog::Accepted));
        const Data::Request changed = f.saves().last();
        QCOMPARE(changed.action(), 6);
        const Data::Recipe sent = changed.parameter(QStringLiteral("data")).value<Data::Recipe>();
        // A changed prescription carries action 4, a new one 1; the request for it is 6 instead of
        // 8.
        QCOMPARE(sent.m_action, 4);
        QCOMPARE(sent.m_treatmentLength, QStringLiteral("7"));
        QCOMPARE(sent.m_doctorCode, QByteArray("D12345"));
        QCOMPARE(sent.m_clientCode, opened->m_clientCode);
        QCOMPARE(sent.m_clinicInfo, opened->m_clinicInfo);
        QCOMPARE(f.storedRecipe(id).m_doctorCode, QByteArray("D12345"));
    }

    void printing()
    {
        EditorFixture f;
        f.method = Data::PasswordAuthMethod;
        Print print;
        RecipeDialog dialog(f.appoint(), Data::Recipe());
        QVERIFY(enabled(dialog, "recipePrint"));
        // Checks first: nothing printed.
        dialog.on_recipePrint_clicked();
        QCOMPARE(f.texts(), QStringList{"Diagnoos puudub."});
        QVERIFY(f.jobs.isEmpty());

        fillProduct(dialog, DemoDrugs::Ibuprofen);
        field<QLineEdit>(dialog, "inputRecipeId")->setText(QStringLiteral("P-77"));
        dialog.on_recipePrint_clicked();
        // Printing a new paper prescription also stores it: one save, one print job, and the form
        // closes.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.saves().size(), 1);
        QCOMPARE(f.jobs.size(), 1);
        const PdfReader pdf = PdfReader::fromFile(f.jobs.first());
        QVERIFY(pdf.text(0).contains(QStringLiteral("K02.1")));
        QVERIFY(pdf.text(0).contains(QString::fromLatin1(f.demoCode(1))));

        Data::Recipe paper = storedDigital(12, false);
        paper.m_type = 1;
        RecipeDialog stored(f.appoint(), paper);
        // Shown so that the last line can tell that the form stayed open. A stored one is only
        // printed: the job count rises to 2 and the saves remain at 1.
        stored.show();
        stored.on_recipePrint_clicked();
        QCOMPARE(f.jobs.size(), 2);
        QCOMPARE(f.saves().size(), 1);
        QVERIFY(stored.isVisible());
    }

    // Typing into "Toimeaine" lists the matching substances under the field, the list as high as
    // its header and rows and never over the field; with nothing matching there is no list.
    void substanceList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("ibuprofeen") << "ibuprofeen" << QStringList{"ibuprofeen"};
        // A match may lie anywhere in the name, so "i" finds "amoksitsilliin" as well as
        // "ibuprofeen". The expected names are in alphabetical order.
        QTest::newRow("a letter of many") << "i"
                                          << QStringList{"amoksitsilliin", "diklofenak", "ibuprofeen", "kloorheksidiin",
                                                         "lidokaiin", "metronidasool", "muud ained"};
        QTest::newRow("nothing matching") << "xyz" << QStringList();
    }

    void substanceList()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        EditorFixture f;
        RecipeDialog dialog(f.appoint(), Data::Recipe());
        dialog.resize(700, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *agent = field<DrugsAgentEdit>(dialog, "inputAgent");
        agent->setFocus();
        // Real key presses are needed here, because a completer reacts to typing and not to text
        // set by code.
        QTest::keyClicks(agent, typed);
        auto *list = qobject_cast<DrugsCompleter *>(agent->completer());
        QVERIFY(list);
        QTreeView *popup = list->popupView();
        if (listed.isEmpty()) {
            QVERIFY(!popup->isVisible());
            return;
        }
        QTRY_VERIFY(popup->isVisible());
        QAbstractItemModel *rows = popup->model();
        QStringList shown;
        for (int row = 0; row < rows->rowCount(); ++row) {
            // Column 1 holds the names of the substances, so both the text and the position are
            // taken from there.
            shown << rows->index(row, 1).data().toString();
            // Every row is drawn inside the list.
            QVERIFY(popup->viewport()->rect().contains(popup->visualRect(rows->index(row, 1))));
        }
        QCOMPARE(shown, listed);
        // The greatest height allowed: the header, one row height per match, the frame above and
        // below, and two pixels to spare.
        const int rowsHeight = listed.size() * popup->sizeHintForRow(0);
        QVERIFY2(popup->height() <= popup->header()->height() + rowsHeight + 2 * popup->frameWidth() + 2,
                 qPrintable(QString::number(popup->height())));
        QCOMPARE(popup->width(), 650);
        // The list is a window of its own, so both rectangles must be in screen coordinates before
        // their overlap means anything.
        const QRect typedIn(agent->mapToGlobal(QPoint(0, 0)), agent->size());
        // The completer lets the list overlap the field's bottom frame by two pixels, no more.
        QVERIFY((popup->geometry() & typedIn).height() <= 2);
    }

    // Closing without saving asks exactly when the user changed something, whichever way the
    // window is closed; "Ctrl+W" closes as the program's "Sulge aken" does (through reject).
    void closingAsksWhenTyped_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asks");
        // Three ways of closing times two cases give six rows; the named rows below add special
        // cases, each with one way.
        for (const char *way : {"Esc", "X", "Ctrl+W"}) {
            QTest::addRow("%s, nothing", way) << way << "" << false;
            QTest::addRow("%s, diagnosis typed", way) << way << "diagnosis" << true;
        }
        QTest::newRow("Esc, substance typed") << "Esc" << "substance" << true;
        // The form asks by comparing what is in it, not by remembering that a key was pressed:
        // text that was typed and removed again counts as no change.
        QTest::newRow("X, typed and erased") << "X" << "erased" << false;
        QTest::newRow("Ctrl+W, category clicked") << "Ctrl+W" << "category" << true;
        // A diagnosis entered by the program through setDiagnose is not the user's change.
        QTest::newRow("X, diagnosis passed in") << "X" << "passed in" << false;
        QTest::newRow("Esc, stored and changed with nothing typed") << "Esc" << "stored" << false;
        QTest::newRow("Esc, stored, typed after Muuda") << "Esc" << "stored typed" << true;
    }

    void closingAsksWhenTyped()
    {
        QFETCH(QString, way);
        QFETCH(QString, change);
        QFETCH(bool, asks);
        EditorFixture f;
        f.method = Data::PasswordAuthMethod;
        const bool stored = change.startsWith(QLatin1String("stored"));
        Data::Recipe recipe;
        if (stored) {
            recipe = storedDigital(8, false);
            // Paper, which suits the password login and leaves the change button open.
            recipe.m_type = 1;
        }
        RecipeDialog dialog(f.appoint(), recipe);
        if (change == QLatin1String("passed in"))
            dialog.setDiagnose("K02.1");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *diagnosis = field<QLineEdit>(dialog, "inputDiagnosisCode");
        if (stored) {
            dialog.on_recipeChange_clicked();
            QVERIFY(diagnosis->isEnabled());
        }
        if (change == QLatin1String("diagnosis") || change == QLatin1String("stored typed")) {
            QTest::keyClicks(diagnosis, QStringLiteral("K04"));
        } else if (change == QLatin1String("substance")) {
            QTest::keyClicks(field<QLineEdit>(dialog, "inputAgent"), QStringLiteral("ibuprofeen"));
        } else if (change == QLatin1String("erased")) {
            // Two characters and two backspaces, so the field is empty again as at the start.
            QTest::keyClicks(diagnosis, QStringLiteral("K0"));
            QTest::keyClick(diagnosis, Qt::Key_Backspace);
            QTest::keyClick(diagnosis, Qt::Key_Backspace);
        } else if (change == QLatin1String("category")) {
            QTest::mouseClick(field<QRadioButton>(dialog, "recipeTypeEx"), Qt::LeftButton);
            QCOMPARE(field<QStackedWidget>(dialog, "recipeTypeStack")->currentIndex(), 1);
        }
        // The three ways in one place, since the close is tried twice with different answers.
        const auto closeOnce = [&] {
            if (way == QLatin1String("Esc")) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else if (way == QLatin1String("X")) {
                // As the window system's close button sends it: notify, unlike sendEvent, keeps it
                // spontaneous.
                QCloseEvent close;
                QSpontaneKeyEvent::setSpontaneous(&close);
                qApp->notify(&dialog, &close);
            } else {
                dialog.reject();
            }
        };
        f.questions.clear();
        // No means to stay in the form. In the rows that ask nothing the reply is simply not used.
        f.replies = {QMessageBox::No};
        closeOnce();
        QCOMPARE(f.questions.size(), asks ? 1 : 0);
        // The form stays open exactly when it asked, since the answer was No.
        QCOMPARE(dialog.isVisible(), asks);
        if (!asks) {
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            return;
        }
        QVERIFY(f.questions.first().startsWith(QStringLiteral("Olete muutnud andmeid retseptil")));
        // Answered yes, the typed text is given up.
        f.replies = {QMessageBox::Yes};
        closeOnce();
        QCOMPARE(f.questions.size(), 2);
        QVERIFY(!dialog.isVisible());
        // Giving up the text stores nothing, neither at the refused close nor at the final one.
        QCOMPARE(f.saves().size(), 0);
    }
};

// Creates the QApplication that the widgets need and runs the slots. The class with Q_OBJECT
// stands in this source file and not in a header, so its moc output has to be included after it.
QTEST_MAIN(TestPrescriptions)
#include "tst_prescriptions.moc"
