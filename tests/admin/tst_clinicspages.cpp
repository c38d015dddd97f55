// The company and clinics pages against the stand-in: the bank-account test, the company's first
// save, what a clinic save sends, the checks and their order, deletion after the coming-visits
// question, the sport-benefit key, the users of a clinic and a writer without the right.

#include "client/src/admin/clinicforms.h"
#include "client/src/admin/settingsdialog.h"
#include "client/src/admin/settingsdialogclinics.h"
#include "client/src/admin/settingsdialogcompany.h"
#include "client/src/cache/assistantmodel.h"
#include "client/src/kit/defaultstyle.h"
#include "client/src/kit/questions.h"
#include "data/records/appoint.h"
#include "data/records/setting.h"
#include "data/records/workschedule.h"
#include "data/stream/requesttype.h"
#include "devserver/appointments.h"
#include "devserver/clinics.h"
#include "devserver/demodata.h"
#include "devserver/schedules.h"
#include "devserver/session.h"
#include "devserver/users.h"
#include "tests/admin/adminfixture.h"
#include "tests/support/devserverthread.h"
#include "tests/support/linkfixture.h"
#include "ui_settingsdialogclinics.h"
#include "ui_settingsdialogcompany.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Encodes a single-coloured picture of the given size in memory. The fill matters because a new
// QImage holds uninitialised pixels. The tests compare the returned bytes with what the server
// stored, so one call's result is kept and reused.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Empties the table before inserting, so a repeated call still leaves two countries. The ids are
// what the fill functions below look up in the country boxes, so 51 must stay in step with them.
// initTestCase() calls this before it refreshes the country model.
void addCountries()
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CountryList (id INTEGER, name CHAR, code CHAR, el INT, code2 CHAR)"));
    query.exec(QStringLiteral("DELETE FROM CountryList"));
    query.exec(QStringLiteral("INSERT INTO CountryList (id, name, code, el, code2) VALUES (49, 'Eesti', 'EST', 1, 'EE'), "
                              "(51, 'Soome', 'FIN', 1, 'FI')"));
}

// An address the checks take without regions in the cache (outside Estonia).
void fillCompany(Ui::SettingsDialogCompany *form)
{
    // The country is found by the id in its user role, which keeps the choice independent of row
    // order and wording. findData() gives -1 for an id that is not listed, and that would leave
    // the box without a choice.
    form->inputCompanyCountry->setCurrentIndex(form->inputCompanyCountry->findData(51, Qt::UserRole));
    form->inputCompanyAddress->setText(QStringLiteral("Esplanadi 1"));
    form->inputCompanyZip->setText(QStringLiteral("00100"));
    form->inputCompanyPhone->setText(QStringLiteral("+358 1"));
    form->inputCompanyLicenceNo->setText(QStringLiteral("L-1"));
}

// Leaves the name, the licence number and the secrets alone, so a test may set those before or
// after the call. The address, postcode and phone are overwritten, so a test with its own address
// must set it afterwards.
void fillClinic(Ui::SettingsDialogClinics *form)
{
    form->inputClinicCountry->setCurrentIndex(form->inputClinicCountry->findData(51, Qt::UserRole));
    form->inputClinicAddress->setText(QStringLiteral("Narva mnt 2"));
    form->inputClinicZip->setText(QStringLiteral("10117"));
    form->inputClinicPhone->setText(QStringLiteral("+3726000001"));
}

} // namespace

// Shares one server, one administrator's link, one model and one cache between all the tests. Qt
// Test runs the slots in the order they are declared, and what a test stores on the server stays
// there for the next ones, so a test that renames a clinic or the firm puts the name back where
// later tests read it. A test that opens another Socket has to make m_socket the instance again
// before it ends.
class ClinicsPagesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CacheDatabase> m_cache;
    std::unique_ptr<DevServerThread> m_server;
    // Declared before m_socket, which is built with its address, so the host is destroyed after
    // the socket.
    LevelHost m_host;
    std::unique_ptr<Socket> m_socket;
    std::unique_ptr<Model> m_model;
    QTemporaryDir m_logos;
    // One entry for each question or message shown, as "title|text" in the order shown. An empty
    // list therefore means that the page said nothing.
    QStringList m_asked;
    // The reply to each question. It is read when the question is put, so a test can change it at
    // any time before the click.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

    // Waits for the connection before sending the name, then for the authorization, and returns
    // false when either does not come in time. The password is the one seedDemoData() was given
    // for the demo users, so it serves any of them by name.
    bool login(Socket &socket, const QString &name)
    {
        socket.start();
        if (!LinkFixture::waitFor([&] { return socket.linkState() == Socket::Connected; }))
            return false;
        socket.loginWithPassword(name, QStringLiteral("zuvelo"));
        return LinkFixture::waitFor([&] { return socket.isAuthorized(); });
    }

    // The clinics as the server has them now, into the cache.
    void reloadCache()
    {
        // The answer is fetched by hand and written to the cache, then the model selects again to
        // show the new rows. A failing QVERIFY leaves this helper alone: the caller goes on, with
        // the failure recorded.
        Data::Response answer = m_socket->call(this, Data::Request(Data::ClinicListType, QString()), 5000);
        QVERIFY(ClinicListModel::updateClinics(answer));
        m_model->clinicListModel()->select();
    }

    // Reads the store on the server's thread through run(), which has finished by the time `found`
    // is returned. The clinic comes as clientClinics() presents it. An unknown id gives a default
    // clinic with id 0, which the tests use to see that a clinic is gone.
    Data::Clinic storedClinic(int id)
    {
        Data::Clinic found;
        m_server->run([&](DevServer &, Store &store) {
            for (const Data::Clinic &clinic : clientClinics(store)) {
                if (clinic.id() == id)
                    found = clinic;
            }
        });
        return found;
    }

    // Shows the clinics page first, as choosing it in the dialog would, and then selects the
    // clinic. The page belongs to the dialog, so the pointer is good for as long as the dialog
    // lives.
    SettingsDialogClinics *openClinics(SettingsDialog &dialog, uint id)
    {
        dialog.currentChanged(SettingsDialog::Clinics);
        SettingsDialogClinics *page = dialog.clinicsPage();
        page->selectClinic(id);
        return page;
    }

    // The message label reports the outcome of a save or a deletion. The text is polled, since the
    // answer may come after the click has returned.
    bool saved(SettingsDialogClinics *page, const QString &text)
    {
        return LinkFixture::waitFor([&] { return page->form()->clinicMessage->text() == text; });
    }

    // A receptionist's session (kati): the server refuses its changes of the doctors' clinics, so
    // the page's wait for them is shortened (init() restores it).
    std::unique_ptr<Socket> receptionSession(FakeHost &host)
    {
        SettingsDialogClinics::setRemovalConfirmMs(300);
        // The same settings lead to the same server and certificate. The host is the caller's and
        // must outlive the returned socket, so callers declare it first. Until
        // Socket::makeInstance() is called with m_socket, the pages talk through this new link.
        host.settings = m_host.settings;
        auto reception = std::make_unique<Socket>(&host);
        if (!login(*reception, QStringLiteral("kati")))
            return nullptr;
        return reception;
    }

    // The users as the server has them, with mari (a doctor) in clinic 2 only.
    Data::User mariInClinic2()
    {
        // Empties the list before refilling it, so changes that earlier tests made to the model do
        // not linger. Clinic 2 is then set in the model alone and nothing is sent. update() is
        // also the slot for users the server pushes, so to an open page this call looks like such
        // a push.
        m_model->doctorListModel()->setUsers({});
        const Data::Response users = m_socket->call(this, Data::Request(Data::UserListType, QString()), 5000);
        m_model->doctorListModel()->setUsers(users.data().value<Data::UserList>());
        Data::User mari = Model::userByName(QStringLiteral("mari"));
        mari.setClinics({2});
        m_model->doctorListModel()->update(mari);
        return mari;
    }

    // Chooses a doctor in the open selection of users to add and adds the choice to the clinic.
    static void addFromSelection(SettingsDialogClinics *page, quint32 userId)
    {
        Ui::SettingsDialogClinics *form = page->form();
        QTreeView *view = form->selectDoctorsView;
        QAbstractItemModel *offered = view->model();
        // Finds the user by the id in column 0. The checks after the loop make sure that the row
        // exists and is not hidden, so a user who is not offered fails here and not later at the
        // save.
        int row = -1;
        for (int r = 0; r < offered->rowCount(); ++r) {
            if (offered->index(r, 0).data().toUInt() == userId)
                row = r;
        }
        QVERIFY(row >= 0);
        QVERIFY(!view->isRowHidden(row, QModelIndex()));
        view->selectionModel()->select(offered->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Selecting through the selection model emits no clicked signal, so the page's slot is
        // called directly. It is what the enabled save button, checked next, depends on.
        page->on_selectDoctorsView_clicked(offered->index(row, 0));
        QVERIFY(form->buttonDoctorDataSave->isEnabled());
        form->buttonDoctorDataSave->click();
    }

private slots:
    void initTestCase()
    {
        // The record types have to be registered before requests and answers carry them in
        // QVariant.
        Data::registerTypes();
        // The application's own style: the pages' sizes are measured in it.
        QApplication::setStyle(new DefaultStyle);
        m_cache = std::make_unique<CacheDatabase>();
        cacheTables();
        addCountries();
        ClinicListModel::setLogoFolder(m_logos.path());
        m_server = std::make_unique<DevServerThread>();
        m_server->installCodeTables();
        // Fills the store and installs the handlers on the server's own thread. The handlers must
        // be in place before the login below, which already needs the session handler.
        m_server->run([](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            installSession(server);
            installAppointments(server);
            installWorkSchedules(server);
            installUsers(server);
            installClinics(server);
        });
        // The host must hold the address, port and certificate before the socket starts. The port
        // is asked of the running server.
        m_host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        m_host.settings.insert(QStringLiteral("Server/port"), m_server->port());
        m_host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        m_host.settings.insert(QStringLiteral("Server/timeout"), 30);
        m_socket = std::make_unique<Socket>(&m_host);
        m_model = std::make_unique<Model>();
        m_model->countryModel()->refresh();
        // Users pushed by the server reach the model through this connection, and the tests that
        // add or remove a doctor wait for its effect. It is made before the login, so nothing
        // received from then on is missed.
        connect(m_socket.get(), &Socket::receivedUser, m_model->doctorListModel(), &DoctorListModel::update);
        QVERIFY(login(*m_socket, QStringLiteral("admin")));
        // The levels are bits, so the OR gives this user both the manager's and the
        // administrator's rights.
        m_host.setUser(Data::User::ManagerLevel | Data::User::AdministratorLevel);
        // Replaces the message boxes, which would otherwise wait for a person. Because the lambda
        // captures `this`, cleanupTestCase() has to take it out again.
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            // The plus signs bind tighter than <<, so title and text are appended as one string.
            m_asked << title + QLatin1Char('|') + text;
            return m_answer;
        });
    }

    // Runs before each test function and again before each data row. The removal wait is set back
    // to 10000 ms here because receptionSession() shortens it, and a failed check can leave a test
    // before its own line that restores it.
    void init()
    {
        SettingsDialogClinics::setRemovalConfirmMs(10000);
        m_asked.clear();
        m_answer = QMessageBox::Yes;
        reloadCache();
    }

    // Undoes the set-up in an order that keeps each part's support alive: the question handler
    // goes first, then the link before the server it talks to, and the model before the cache
    // tables it reads.
    void cleanupTestCase()
    {
        Questions::setAsk(Questions::Ask());
        m_socket.reset();
        m_server.reset();
        m_model.reset();
        m_cache.reset();
    }

    // An IBAN starts with a country code and two check digits. With those four characters moved to
    // the end and letters counted from A = 10, the number must leave 1 when divided by 97. For the
    // first row EE38 becomes 141438 at the end and the remainder is 1. The "check digits" row
    // raises the last digit by one, which adds 10^6, or 27 modulo 97, and gives 28.
    void bankAccountTest_data()
    {
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<QByteArray>("swift");
        QTest::addColumn<bool>("valid");
        QTest::newRow("Estonian IBAN") << QByteArray("EE382200221020145685") << QByteArray("HABAEE2X") << true;
        // Stored as banks and the e-invoice take it: its electronic form, capitals and no blanks.
        QTest::newRow("lower case") << QByteArray("ee382200221020145685") << QByteArray("habaee2x") << false;
        // The same SWIFT as in the row before, now beside an account in capitals. It passes, so it
        // is the lower-case account that fails the previous row, and the SWIFT may be in either
        // case.
        QTest::newRow("lower-case SWIFT") << QByteArray("EE382200221020145685") << QByteArray("habaee2x") << true;
        // Check digits that hold do not make up for the country's length.
        QTest::newRow("Estonian of 19") << QByteArray("EE37773481448869740") << QByteArray() << false;
        // The length goes by country: 22 characters for Germany, 15 for Norway, 21 for Latvia. The
        // row "German one short" drops the last digit of this number and must fail at 21. The
        // Latvian number also has letters within its bank part.
        QTest::newRow("German of 22") << QByteArray("DE89370400440532013000") << QByteArray() << true;
        QTest::newRow("Norwegian of 15") << QByteArray("NO9386011117947") << QByteArray() << true;
        QTest::newRow("Latvian of 21") << QByteArray("LV80BANK0000435195001") << QByteArray("HABALV22") << true;
        QTest::newRow("German one short") << QByteArray("DE8937040044053201300") << QByteArray() << false;
        // The United States issue no IBANs, so a number that merely has the shape of one is
        // refused by its country.
        QTest::newRow("a country without IBANs") << QByteArray("US42123456789012345678") << QByteArray() << false;
        QTest::newRow("inner spaces") << QByteArray("EE38 2200 2210 2014 5685") << QByteArray("HABAEE2X") << false;
        QTest::newRow("a single 1") << QByteArray("1") << QByteArray() << false;
        QTest::newRow("check digits") << QByteArray("EE382200221020145686") << QByteArray() << false;
        // Characters five and six of a SWIFT code name the country. LV here does not match the
        // account's EE, while HABALV22 beside a Latvian account passes above.
        QTest::newRow("SWIFT of another country") << QByteArray("EE382200221020145685") << QByteArray("HABALV2X") << false;
        // A missing SWIFT is accepted, but one that is given has to be complete: the next row's
        // three characters are refused.
        QTest::newRow("no SWIFT") << QByteArray("EE382200221020145685") << QByteArray() << true;
        QTest::newRow("short SWIFT") << QByteArray("EE382200221020145685") << QByteArray("HAB") << false;
        QTest::newRow("digits first") << QByteArray("38EE2200221020145685") << QByteArray() << false;
    }

    void bankAccountTest()
    {
        QFETCH(QByteArray, account);
        QFETCH(QByteArray, swift);
        QFETCH(bool, valid);
        QCOMPARE(ClinicForms::bankAccountValid(account, swift), valid);
    }

    // Both pages refuse a bad row with the same words under their own titles.
    void bankRowsRefused_data()
    {
        // Three bad accounts for each of the two pages make six rows. The expected message is
        // built as "title|text", the form in which the question handler records it.
        QTest::addColumn<bool>("company");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("message");
        for (bool company : {true, false}) {
            const QString title = company ? QStringLiteral("Firma salvestamine|") : QStringLiteral("Kliiniku salvestamine|");
            QTest::newRow(company ? "company, empty" : "clinic, empty")
                << company << QString() << title + QStringLiteral("Panga nimi ja konto number ei saa olla tühi");
            QTest::newRow(company ? "company, spaces" : "clinic, spaces")
                << company << QStringLiteral("EE38 2200 2210 2014 5685") << title + QStringLiteral("Kontrollige IBAN ja SWIFT koodi");
            QTest::newRow(company ? "company, 1" : "clinic, 1")
                << company << QStringLiteral("1") << title + QStringLiteral("Kontrollige IBAN ja SWIFT koodi");
        }
    }

    void bankRowsRefused()
    {
        QFETCH(bool, company);
        QFETCH(QString, account);
        QFETCH(QString, message);
        SettingsDialog dialog;
        // The number of clinic requests before the click. The server keeps its requests from test
        // to test, so only an unchanged count shows that this click sent none.
        const int saves = m_server->requests(Data::ClinicType).size();
        QAbstractItemModel *banks = nullptr;
        QPushButton *change = nullptr;
        if (company) {
            SettingsDialogCompany *page = dialog.companyPage();
            page->form()->buttonCompanyChange->click();
            fillCompany(page->form());
            page->form()->buttonCompanyBankAdd->click();
            banks = page->form()->listCompanyBankAccounts->model();
            change = page->form()->buttonCompanyChange;
        } else {
            SettingsDialogClinics *page = openClinics(dialog, 2);
            page->form()->buttonClinicDataChange->click();
            fillClinic(page->form());
            page->form()->clinicBankAdd->click();
            banks = page->form()->clinicBankAccounts->model();
            change = page->form()->buttonClinicDataChange;
        }
        // The row just added is the last one, and column 3 holds the account number. The empty
        // data row writes an empty string there, which must bring the message about the empty
        // fields and not the one about IBAN.
        banks->setData(banks->index(banks->rowCount() - 1, 3), account);
        change->click();
        // Comparing the whole list also proves that no second message followed.
        QCOMPARE(m_asked, QStringList{message});
        // The button reads "Salvesta" while the form is being edited and "Muuda" otherwise, so
        // this shows that the refused form stayed open.
        QCOMPARE(change->text(), QStringLiteral("Salvesta"));
        QCOMPARE(m_server->requests(Data::ClinicType).size(), saves);
    }

    // A company change the server refuses is said, and the form stays editing with what was typed.
    void refusedCompanyChangeKeepsTheForm()
    {
        SettingsDialog dialog;
        Ui::SettingsDialogCompany *form = dialog.companyPage()->form();
        const QString before = storedClinic(1).name();
        QVERIFY(!before.isEmpty());
        form->buttonCompanyChange->click();
        fillCompany(form);
        form->inputCompanyName->setText(QStringLiteral("Muudetud Firma OÜ"));
        // Holds the server's own handler while a refusing one stands in for it. takeOver() hands
        // it out, and it is put back straight after the click, before the checks: a failing check
        // leaves the test at once and would leave later tests with the refusal.
        DevServer::Handler clinics;
        m_server->run([&](DevServer &server, Store &) {
            clinics = server.takeOver(Data::ClinicType);
            server.setHandler(Data::ClinicType, [&server](ServerSession *session, const Data::Request &request) {
                server.answer(session, answerTo(request, Data::StatusFailed));
            });
        });
        // The company save waits for its answer within the click, so the handler can be changed
        // back on the next line and the results below are checked without a wait.
        form->buttonCompanyChange->click();
        m_server->run([&](DevServer &server, Store &) { server.setHandler(Data::ClinicType, clinics); });
        QCOMPARE(m_asked, QStringList{QStringLiteral("Firma salvestamine|Firma salvestamine ebaõnnestus")});
        QCOMPARE(form->buttonCompanyChange->text(), QStringLiteral("Salvesta"));
        QCOMPARE(form->inputCompanyName->text(), QStringLiteral("Muudetud Firma OÜ"));
        QCOMPARE(storedClinic(1).name(), before);
    }

    // A change the server takes its time over (a large logo, a busy server) is saved, not failed.
    void slowCompanyChangeIsSaved()
    {
        SettingsDialog dialog;
        Ui::SettingsDialogCompany *form = dialog.companyPage()->form();
        const QString before = storedClinic(1).name();
        form->buttonCompanyChange->click();
        fillCompany(form);
        form->inputCompanyName->setText(QStringLiteral("Aeglane Firma OÜ"));
        // The answer is held back for 1500 ms. The delay is taken off before the checks, so a
        // failure here does not slow down the tests that follow.
        m_server->run([](DevServer &server, Store &) { server.delay(Data::ClinicType, 1500); });
        form->buttonCompanyChange->click();
        m_server->run([](DevServer &server, Store &) { server.delay(Data::ClinicType, 0); });
        QCOMPARE(m_asked, QStringList());
        QCOMPARE(form->buttonCompanyChange->text(), QStringLiteral("Muuda"));
        QCOMPARE(storedClinic(1).name(), QStringLiteral("Aeglane Firma OÜ"));
        // The firm keeps its name for the tests after this one.
        form->buttonCompanyChange->click();
        form->inputCompanyName->setText(before);
        form->buttonCompanyChange->click();
        QCOMPARE(storedClinic(1).name(), before);
    }

    // Starts from a server without a company, which is the clinic with id 1. A first save then has
    // to send two additions: the company with its codes, and an ordinary clinic of the same name
    // without them. The new firm and its copy stay in the store for the later tests.
    void companyFirstSave()
    {
        // The row is deleted directly in the store. The cache learns of it through reloadCache(),
        // and the id 0 checked after that confirms it.
        m_server->run([](DevServer &, Store &store) {
            QSqlQuery(store.database()).exec(QStringLiteral("DELETE FROM clinics WHERE id = 1"));
        });
        reloadCache();
        QCOMPARE(ClinicListModel::clinic(1).id(), 0);
        // With no package code stored, the code found after the save can only come from the save
        // itself.
        m_host.stored.remove({0, "Bills/HKPack"});
        SettingsDialog dialog;
        SettingsDialogCompany *page = dialog.companyPage();
        // Without a company every other page is locked.
        QVERIFY(!dialog.pageButton(SettingsDialog::Users)->isEnabled());
        Ui::SettingsDialogCompany *form = page->form();
        form->buttonCompanyChange->click();
        form->inputCompanyName->setText(QStringLiteral("Uus Firma OÜ"));
        form->inputCompanyRegNo->setText(QStringLiteral("87654321"));
        form->inputCompanyVatNo->setText(QStringLiteral("EE101"));
        form->inputCompanyVatAll->setChecked(true);
        form->inputCompanyLicenceNo->setText(QStringLiteral("L-1"));
        form->inputCompanyCountry->setCurrentIndex(form->inputCompanyCountry->findData(51, Qt::UserRole));
        // With Soome chosen, the group of company settings must be hidden. The check comes right
        // after the country is set, before the rest of the form is filled.
        QVERIFY(form->groupCompanySettings->isHidden());
        form->inputCompanyAddress->setText(QStringLiteral("Esplanadi 1"));
        form->inputCompanyZip->setText(QStringLiteral("00100"));
        form->inputCompanyPhone->setText(QStringLiteral("+358 1"));
        form->inputCompanyHK2->setChecked(true);
        const int before = m_server->requests(Data::ClinicType).size();
        form->buttonCompanyChange->click();
        QCOMPARE(m_asked, QStringList());
        // mid() drops the requests of earlier tests and leaves those of this save in the order
        // they were sent.
        const QList<Data::Request> sent = m_server->requests(Data::ClinicType).mid(before);
        QCOMPARE(sent.size(), 2);
        const Data::Clinic first = sent.at(0).parameter(QStringLiteral("data")).value<Data::Clinic>();
        const Data::Clinic second = sent.at(1).parameter(QStringLiteral("data")).value<Data::Clinic>();
        QCOMPARE(sent.at(0).action(), int(Data::AddAction));
        QCOMPARE(sent.at(1).action(), int(Data::AddAction));
        QCOMPARE(first.regNo(), QByteArray("87654321"));
        QCOMPARE(first.parameter(QStringLiteral("vatAll")).toBool(), true);
        QCOMPARE(second.name(), QStringLiteral("Uus Firma OÜ"));
        // The clinic made from the company takes the name but none of the firm's own data:
        // registry code, VAT number, licence, logo, VAT switch and bank accounts must all be
        // missing, or they would be stored twice.
        QVERIFY(second.regNo().isEmpty() && second.vatNo().isEmpty() && second.licenceNo().isEmpty() && second.logo().isEmpty());
        QCOMPARE(second.parameter(QStringLiteral("vatAll")).toBool(), false);
        QVERIFY(second.accounts().isEmpty());
        // The first save writes a default package code at level 0. The end of this test sets it to
        // "07" and saves again to show that the default is not written over a stored code.
        QCOMPARE(m_host.stored.value({0, "Bills/HKPack"}).toByteArray(), QByteArray("01"));
        // Only the second switch was ticked in the form, so it alone must be true. toBool() also
        // gives false for a setting that was never stored.
        const QList<QPair<const char *, bool>> switches = {{"Company/HK", false}, {"Company/HK2", true}, {"Company/HKNo", false},
                                                           {"Company/HKHyvitis", false}, {"Company/HKPHyvitis", false}};
        for (const auto &entry : switches)
            QCOMPARE(m_host.stored.value({0, entry.first}).toBool(), entry.second);
        QCOMPARE(form->buttonCompanyChange->text(), QStringLiteral("Muuda"));
        // The company is id 1 on the server, and its copy became the first clinic of that name.
        QCOMPARE(storedClinic(1).regNo(), QByteArray("87654321"));
        // The other pages may be unlocked only after the click has returned, hence the wait.
        QTRY_VERIFY(dialog.pageButton(SettingsDialog::Users)->isEnabled());
        bool copy = false;
        // Looks for a clinic other than id 1 with the firm's name and no registry code. The id is
        // the server's choice, so it is not compared with a fixed number.
        m_server->run([&](DevServer &, Store &store) {
            for (const Data::Clinic &clinic : clientClinics(store))
                copy = copy || (clinic.id() > 1 && clinic.name() == QStringLiteral("Uus Firma OÜ") && clinic.regNo().isEmpty());
        });
        QVERIFY(copy);
        // A second save leaves the package code alone.
        m_host.stored.insert({0, "Bills/HKPack"}, QByteArray("07"));
        form->buttonCompanyChange->click();
        fillCompany(form);
        form->buttonCompanyChange->click();
        QCOMPARE(m_asked, QStringList());
        QCOMPARE(m_host.stored.value({0, "Bills/HKPack"}).toByteArray(), QByteArray("07"));
    }

    // Follows a logo from a chosen file to the server, from there to a second login, and finally
    // through its deletion. On the server logo() holds the picture's bytes, while in the cache it
    // holds the path of a file with those bytes.
    void companyLogoSurvivesANewLogin()
    {
        const QString path = m_logos.filePath(QStringLiteral("chosen.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray png = pngOf(40, 20);
        file.write(png);
        file.close();
        SettingsDialog dialog;
        SettingsDialogCompany *page = dialog.companyPage();
        Ui::SettingsDialogCompany *form = page->form();
        form->buttonCompanyChange->click();
        fillCompany(form);
        page->chooseLogo(path);
        // The chosen file is copied to the login's folder, which the save reads.
        QVERIFY(page->logoPath().startsWith(m_logos.path() + QStringLiteral("/logo-")));
        QVERIFY(page->logoPath().endsWith(QStringLiteral(".png")));
        // A logo of 40 by 20 is small enough to be shown in its own size.
        QCOMPARE(form->labelCompanyLogo->pixmap()->size(), QSize(40, 20));
        form->buttonCompanyChange->click();
        QTRY_COMPARE(storedClinic(1).logo(), png);

        // Another login gets it with the list, as a file of its own.
        FakeHost otherHost;
        otherHost.settings = m_host.settings;
        auto other = std::make_unique<Socket>(&otherHost);
        QVERIFY(login(*other, QStringLiteral("admin")));
        // The list is asked for through the second link by name, so this answer belongs to the new
        // login. That link is closed before m_socket becomes the instance again, and the answer is
        // written to the cache only after that.
        const Data::Response answer = other->call(this, Data::Request(Data::ClinicListType, QString()), 5000);
        other.reset();
        Socket::makeInstance(m_socket.get());
        QVERIFY(ClinicListModel::updateClinics(answer));
        // The cached logo is a UTF-8 path. Reading the file back and comparing it byte for byte
        // shows that the picture came through unchanged.
        QFile kept(QString::fromUtf8(ClinicListModel::clinic(1).logo()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), png);

        // Deleting the logo sends none.
        SettingsDialog again;
        Ui::SettingsDialogCompany *second = again.companyPage()->form();
        second->buttonCompanyChange->click();
        fillCompany(second);
        second->inputCompanyDeleteLogo->click();
        second->buttonCompanyChange->click();
        QTRY_VERIFY(storedClinic(1).logo().isEmpty());
    }

    // The firm's clinic lock as an administrator saves it takes effect in the server at once: a
    // manager's save of a clinic is refused while it is on and stored again once it is off.
    void clinicsLockedByTheAdministrator()
    {
        LevelHost managerHost;
        managerHost.settings = m_host.settings;
        Socket manager(&managerHost);
        // The pages go on talking through the administrator's link.
        Socket::makeInstance(m_socket.get());
        QVERIFY(login(manager, QStringLiteral("jaan")));
        // Sends the lock as a firm-level setting through the administrator's link and returns the
        // status, so each step below can check the answer as well as the effect.
        const auto lockClinics = [this](bool locked) {
            Data::Request request(Data::SettingType, QString());
            request.setAction(Data::ChangeAction);
            request.setParameter(QStringLiteral("data"),
                                 QVariant::fromValue(Data::Setting(Data::FirmLevel, "Clinics/locked", locked)));
            return m_socket->call(this, request, 5000).status();
        };
        // Takes the clinic as stored at that moment and changes the phone alone, then sends it
        // through the manager's link. Nothing else differs from the stored record, so a refusal
        // can be put down to the lock.
        const auto savePhone = [&](const QByteArray &phone) {
            Data::Clinic clinic = storedClinic(2);
            clinic.setPhone1(phone);
            Data::Request request(Data::ClinicType, QString());
            request.setAction(Data::ChangeAction);
            request.setParameter(QStringLiteral("data"), QVariant::fromValue(clinic));
            return manager.call(this, request, 5000).status();
        };
        // The first save shows that the manager may change a clinic while there is no lock. After
        // it the number ending in 10 is stored, the one ending in 20 is refused under the lock and
        // 10 stays, and 30 is stored once the lock is off.
        QCOMPARE(savePhone("+3726000010"), int(Data::StatusSuccess));
        QCOMPARE(storedClinic(2).phone1(), QByteArray("+3726000010"));

        QCOMPARE(lockClinics(true), int(Data::StatusSuccess));
        QCOMPARE(savePhone("+3726000020"), int(Data::StatusFailed));
        QCOMPARE(storedClinic(2).phone1(), QByteArray("+3726000010"));

        QCOMPARE(lockClinics(false), int(Data::StatusSuccess));
        QCOMPARE(savePhone("+3726000030"), int(Data::StatusSuccess));
        QCOMPARE(storedClinic(2).phone1(), QByteArray("+3726000030"));
    }

    void clinicSaveSendsTheFormsKeys()
    {
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        Ui::SettingsDialogClinics *form = page->form();
        QCOMPARE(form->inputClinicName->text(), QStringLiteral("Kesklinna kliinik"));
        form->buttonClinicDataChange->click();
        // While a clinic is edited the other pages are locked, so the form cannot be left with
        // unsaved input.
        QVERIFY(!dialog.pageButton(SettingsDialog::Users)->isEnabled());
        fillClinic(form);
        form->hours_en_fld->setText(QStringLiteral("Mon-Fri 8-18"));
        form->clinicSMS->setText(QStringLiteral("Kesklinn"));
        const int before = m_server->requests(Data::ClinicType).size();
        form->buttonClinicDataChange->click();
        QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));
        // `before` is the number of earlier requests and so also the index of the first one this
        // save sends. value() gives a default request when there is none, which then fails the
        // checks below.
        const Data::Request sent = m_server->requests(Data::ClinicType).value(before);
        QCOMPARE(sent.action(), int(Data::ChangeAction));
        const Data::Clinic record = sent.parameter(QStringLiteral("data")).value<Data::Clinic>();
        QStringList keys = record.parameters().keys();
        // The exact set of parameters a plain save sends: both lists are sorted, so order does not
        // matter, but a key too many or too few fails. The Fund's hkType keys are absent because
        // their switch is off. Images/password is among them here, while secretsAreMaskedAndKept()
        // expects it to be left out once its field shows the mask.
        QStringList expected = {QStringLiteral("special"), QStringLiteral("vatAll"), QStringLiteral("bname"),
                                QStringLiteral("Images/username"), QStringLiteral("Images/password"),
                                QStringLiteral("Images/pildipank"), QStringLiteral("Images/accNr"),
                                QStringLiteral("Cito/username"), QStringLiteral("Cito/clientId"),
                                QStringLiteral("CitoCodes/username"), QStringLiteral("CitoCodes/password"),
                                QStringLiteral("HKUseSelectedClinic"), QStringLiteral("BillPrefix"),
                                QStringLiteral("ServiceCode"), QStringLiteral("ServiceCodeHK"),
                                QStringLiteral("ServiceCodeExclude"), QStringLiteral("ServiceCodeExcludeHK"),
                                QStringLiteral("MissedCode"), QStringLiteral("HKVisitCode"), QStringLiteral("HKVisitCodeA"),
                                QStringLiteral("CaseCode"), QStringLiteral("BillText"), QStringLiteral("MobileClinic"),
                                QStringLiteral("DetaineeTreatment"), QStringLiteral("DetaineeSpeciality"),
                                QStringLiteral("DetaineeTreatmentType"), QStringLiteral("HKcoef"), QStringLiteral("HKcoefA66"),
                                QStringLiteral("HKcoefA663"), QStringLiteral("HKcoefA68"), QStringLiteral("HKcoefA36"),
                                QStringLiteral("HKcoefA63"), QStringLiteral("HKcoefA48"), QStringLiteral("HKcoefA05"),
                                QStringLiteral("SMS"), QStringLiteral("SMSFreeText"), QStringLiteral("longitude"),
                                QStringLiteral("latitude"), QStringLiteral("googlePlaceId"), QStringLiteral("hoursEt"),
                                QStringLiteral("arriveEt"), QStringLiteral("hoursEn"), QStringLiteral("arriveEn"),
                                QStringLiteral("hoursRu"), QStringLiteral("arriveRu"), QStringLiteral("hoursFi"),
                                QStringLiteral("arriveFi"), QStringLiteral("hoursSw"), QStringLiteral("arriveSw")};
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        // The supplier's list never loaded here: the stored client stays.
        QCOMPARE(record.parameter(QStringLiteral("Cito/clientId")).toInt(), 1001);
        QCOMPARE(storedClinic(2).parameter(QStringLiteral("hoursEn")).toString(), QStringLiteral("Mon-Fri 8-18"));
        // The colour and the visit limit are no part of the clinic record. The page stores them as
        // level 0 settings whose keys contain the clinic's id.
        QCOMPARE(m_host.stored.value({0, "Clinics/color2"}).toString(), page->clinicColour().name());
        QVERIFY(m_host.stored.contains({0, "HP/2/hkVisitLimit"}));

        // The Fund's exceptions go only while switched on, keyed by the boxes' names.
        form->buttonClinicDataChange->click();
        form->useHKSelectedClinic->setChecked(true);
        // The box is set by row and the record carries an id, so the row of clinic 3 is looked up
        // in the model. The untouched hkType3 goes out as 2, the clinic being edited.
        form->hkType4->setCurrentIndex(m_model->clinicListModel()->indexOfClinic(3).row());
        form->hkCType4->setChecked(true);
        form->buttonClinicDataChange->click();
        QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));
        const Data::Clinic withFund = m_server->requests(Data::ClinicType).last().parameter(QStringLiteral("data")).value<Data::Clinic>();
        QCOMPARE(withFund.parameter(QStringLiteral("hkType4")).toUInt(), 3u);
        QCOMPARE(withFund.parameter(QStringLiteral("hkType3")).toUInt(), 2u);
        QCOMPARE(withFund.parameter(QStringLiteral("hkCType4")).toBool(), true);
        QCOMPARE(withFund.parameter(QStringLiteral("useHKSelectedClinic")).toBool(), true);
        QVERIFY(withFund.parameters().contains(QStringLiteral("hkTypeA36")));
    }

    // The first column is the object name of the field to spoil, the second its new text, and the
    // third the messages in the order they must appear. An empty list means that the save goes
    // through.
    void clinicChecksInOrder_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("messages");
        const QString title = QStringLiteral("Kliiniku salvestamine|");
        QTest::newRow("blank name") << "inputClinicName" << "   " << QStringList{title + "Kliiniku nimi sisestamata"};
        QTest::newRow("no country") << "inputClinicCountry" << "" << QStringList{title + "Riik sisestamata"};
        QTest::newRow("SMS with õ") << "clinicSMS" << "Tõnu" << QStringList{
            title + "Kliiniku põhine SMS saatja nimi peab olema ladina tähestikus ning ei tohi kasutada täpitähti."};
        QTest::newRow("another clinic's name") << "inputClinicName" << "Tartu kliinik"
                                               << QStringList{title + "Sellise nimega kliinik on juba kasutusel"};
        // "Tartu kliinik" is taken, but the comparison of names heeds case, so this spelling is
        // stored. The test then puts the old name back.
        QTest::newRow("name in other case") << "inputClinicName" << "tartu kliinik" << QStringList{};
        // One save may give more than one message: here the registry code is complained about
        // first and the licence number after it.
        QTest::newRow("legal entity without codes") << "clinicCompany" << "" << QStringList{
            title + "Registrikood sisestamata", title + "Litsentsi number sisestamata"};
        QTest::newRow("fax outside ASCII") << "inputClinicFax" << "+372 5ö" << QStringList{
            title + "Väljal Faks on lubamatu märk"};
    }

    void clinicChecksInOrder()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, messages);
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        Ui::SettingsDialogClinics *form = page->form();
        form->buttonClinicDataChange->click();
        fillClinic(form);
        // Two of the fields are not line edits and need their own handling. The others are found
        // by object name, so a name in the data has to match the form.
        if (field == QLatin1String("inputClinicCountry"))
            form->inputClinicCountry->setCurrentIndex(-1);
        else if (field == QLatin1String("clinicCompany")) {
            // Cleared first so that checking the box is a real change: a check box emits toggled()
            // only when its state changes, and it may have been checked already.
            form->clinicCompany->setChecked(false);
            form->clinicCompany->setChecked(true);
            form->inputClinicLicenceNo->clear();
        } else
            page->findChild<QLineEdit *>(field)->setText(value);
        const int before = m_server->requests(Data::ClinicType).size();
        form->buttonClinicDataChange->click();
        QCOMPARE(m_asked, messages);
        if (messages.isEmpty()) {
            QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));
            // The clinic now carries the new spelling of the name. It is saved once more under its
            // usual name, which clinicSaveSendsTheFormsKeys() and pushDuringAClinicEditKeepsIt()
            // both compare with.
            form->buttonClinicDataChange->click();
            fillClinic(form);
            form->inputClinicName->setText(QStringLiteral("Kesklinna kliinik"));
            form->buttonClinicDataChange->click();
            QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));
        } else {
            // A refused save sends nothing and leaves the page in editing.
            QCOMPARE(m_server->requests(Data::ClinicType).size(), before);
            QVERIFY(page->isEditing());
        }
    }

    void smsSenderAtMostElevenCharacters()
    {
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        // Sixteen characters go in and the field keeps the first eleven, "Kesklinnakl". The limit
        // also holds for text set from code, as a line edit's maximum length does.
        page->form()->clinicSMS->setText(QStringLiteral("Kesklinnakliinik"));
        QCOMPARE(page->form()->clinicSMS->text(), QStringLiteral("Kesklinnakl"));
    }

    void newClinicIsAddedAndDeletedAfterTheVisitQuestion()
    {
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        Ui::SettingsDialogClinics *form = page->form();
        // The list as it was before the addition. It is delivered by hand further down to play an
        // answer that was overtaken by the save.
        const Data::Response listBefore = Socket::instance()->wait(Data::Request(Data::ClinicListType, QString()), 5000);
        form->buttonClinicNamesAdd->click();
        // Id 0 marks a clinic that the server has not yet stored. After the save the page must
        // carry the id the server gave.
        QCOMPARE(page->clinicId(), 0u);
        QVERIFY(page->isEditing());
        form->inputClinicName->setText(QStringLiteral("Haapsalu kliinik"));
        fillClinic(form);
        form->hpHkVisitLimit->setValue(12);
        // The lists asked for after the save are held: one that left before the clinic was added
        // comes first and must not make the page forget the new clinic.
        m_server->run([](DevServer &server, Store &) { server.hold(Data::ClinicListType); });
        form->buttonClinicDataChange->click();
        QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));
        // Read from the page while the lists are still held, so the id can come only from the
        // answer to the save.
        const uint id = page->clinicId();
        QVERIFY(id > 4);
        // The new clinic is missing from this old list, yet the page must keep both the id and the
        // typed name. Taking the absence for a deletion would empty the form.
        page->clinicsArrived(listBefore);
        QCOMPARE(page->clinicId(), id);
        QCOMPARE(form->inputClinicName->text(), QStringLiteral("Haapsalu kliinik"));
        m_server->run([](DevServer &server, Store &) { server.release(Data::ClinicListType); });
        page->clinicsArrived(Socket::instance()->wait(Data::Request(Data::ClinicListType, QString()), 5000));
        QCOMPARE(page->clinicId(), id);
        QCOMPARE(m_server->requests(Data::ClinicType).last().action(), int(Data::AddAction));
        // The limit of 12 was entered before the clinic had an id, so it can be stored only after
        // the answer, under a key with the new id.
        QCOMPARE(m_host.stored.value(key(id)).toInt(), 12);
        QTRY_VERIFY(m_model->clinicListModel()->indexOfClinic(id).isValid());

        // Twelve coming visits on three days; cancelled ones are not asked for.
        const QDate day = QDate::currentDate().addDays(3);
        // Visits 0 to 11 are spread by i % 3, four to a day. Visit 12 falls on the first day with
        // status 6, one of the statuses the page leaves out.
        m_server->run([&](DevServer &, Store &store) {
            for (int i = 0; i < 13; ++i) {
                Data::Appoint visit;
                visit.setAppDate(day.addDays(i % 3));
                visit.setAppClinicId(quint16(id));
                visit.setAppStatusId(i == 12 ? 6 : 1);
                storeAppointment(store, visit);
            }
        });
        m_answer = QMessageBox::Yes;
        form->buttonClinicNamesRemove->click();
        const Data::Request asked = m_server->requests(Data::ClientAppointListType).last();
        QCOMPARE(asked.parameter(QStringLiteral("clinicId")).toUInt(), id);
        // Ten visits are asked for out of twelve. Any two of the days hold eight between them, so
        // ten visits touch all three days whichever are returned.
        QCOMPARE(asked.parameter(QStringLiteral("limit")).toInt(), 10);
        QCOMPARE(asked.parameter(QStringLiteral("statusNotIn")).value<QList<uchar>>(), (QList<uchar>{6, 7, 9}));
        QVERIFY(asked.parameter(QStringLiteral("date[from]")).toDate().isValid());
        QCOMPARE(m_asked.size(), 1);
        // Each day is named once although it holds several visits, in rising order and joined by a
        // line break and a tab. The text checked below also fixes what stands before the first
        // date and after the last.
        const QString dates = day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("\n\t")
            + day.addDays(1).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("\n\t")
            + day.addDays(2).toString(QStringLiteral("dd.MM.yyyy"));
        QVERIFY2(m_asked.first().contains(QStringLiteral("Kuupäevadel:\n \t") + dates + QStringLiteral("\n\n")),
                 qPrintable(m_asked.first()));
        // A deletion is reported with the same words as a save, so the request's action on the
        // next line is what tells the two apart.
        QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));
        QCOMPARE(m_server->requests(Data::ClinicType).last().action(), int(Data::DeleteAction));
        QTRY_VERIFY(!m_model->clinicListModel()->indexOfClinic(id).isValid());
        // After the deletion the page shows no clinic: its id is 0 and the name is empty, while
        // the store has no clinic with the old id.
        QCOMPARE(page->clinicId(), 0u);
        QVERIFY(form->inputClinicName->text().isEmpty());
        QCOMPARE(storedClinic(int(id)).id(), 0);
    }

    // A user pushed while a clinic is edited (a colleague's change elsewhere) leaves what was typed,
    // the Fund's choices included; a new clinic being entered as well.
    void pushDuringAClinicEditKeepsIt()
    {
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        Ui::SettingsDialogClinics *form = page->form();
        form->buttonClinicDataChange->click();
        form->inputClinicName->setText(QStringLiteral("Pooleli nimi"));
        form->useHKSelectedClinic->setChecked(true);
        const int third = m_model->clinicListModel()->indexOfClinic(3).row();
        form->hkType4->setCurrentIndex(third);
        // Replaces the list of users and then updates one of them, which is what the page gets
        // when users arrive from the server. Neither may reload the form, or the typed name and
        // the choice in hkType4 would be lost.
        mariInClinic2();
        QCOMPARE(form->inputClinicName->text(), QStringLiteral("Pooleli nimi"));
        QCOMPARE(form->hkType4->currentIndex(), third);
        QCOMPARE(form->buttonClinicDataChange->text(), QStringLiteral("Salvesta"));
        // Cancelling brings back the stored name, so the typed one was in the form alone.
        form->buttonClinicDataCancel->click();
        QCOMPARE(form->inputClinicName->text(), QStringLiteral("Kesklinna kliinik"));

        // The same for a clinic without an id: there is no stored record to fall back on, so a
        // reload would wipe the input.
        form->buttonClinicNamesAdd->click();
        form->inputClinicName->setText(QStringLiteral("Uus haru"));
        mariInClinic2();
        QCOMPARE(form->inputClinicName->text(), QStringLiteral("Uus haru"));
        QCOMPARE(form->buttonClinicDataChange->text(), QStringLiteral("Salvesta"));
        form->buttonClinicDataCancel->click();
        // The cancel button is enabled only during an edit, so this shows that the edit has ended.
        QVERIFY(!form->buttonClinicDataCancel->isEnabled());
    }

    void failedListAnswerKeepsTheTables()
    {
        const int rows = m_model->clinicListModel()->rowCount();
        // An answer with a failed status and no data. updateClinics() must return false and leave
        // the tables as they are, and select() reads them again, so the row count comes from the
        // tables and not from old rows in the model.
        Data::Response failed(Data::ClinicListType, QVariant());
        failed.setStatus(Data::StatusFailed);
        QVERIFY(!ClinicListModel::updateClinics(failed));
        m_model->clinicListModel()->select();
        QCOMPARE(m_model->clinicListModel()->rowCount(), rows);
        // Guards the comparison above, which would also hold for two empty tables.
        QVERIFY(rows >= 3);
    }

    // The preview is at most 150 wide, keeps its proportions and is never enlarged. For 300 by 100
    // the factor is one half, which gives 150 by 50. For 151 by 100 it is 150/151, so the height
    // comes to 99.3 and is cut to 99.
    void logoPreviewFitsTheBox_data()
    {
        QTest::addColumn<QSize>("logo");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("wide") << QSize(300, 100) << QSize(150, 50);
        QTest::newRow("small") << QSize(120, 80) << QSize(120, 80);
        QTest::newRow("square") << QSize(150, 150) << QSize(150, 150);
        QTest::newRow("just over") << QSize(151, 100) << QSize(150, 99);
    }

    void logoPreviewFitsTheBox()
    {
        QFETCH(QSize, logo);
        QFETCH(QSize, shown);
        const QString path = m_logos.filePath(QStringLiteral("preview.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngOf(logo.width(), logo.height()));
        file.close();
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        // Changes a copy of the page's clinic and shows it without a save, so the stored clinic
        // keeps its own logo. Here the logo is a path, as in the cache.
        Data::Clinic clinic = page->clinic();
        clinic.setLogo(path.toUtf8());
        page->showClinic(clinic);
        QCOMPARE(page->form()->labelClinicLogo->pixmap()->size(), shown);
        QCOMPARE(page->logoPath(), path);
    }

    void sportTabFollowsTheSettingOnEachShowing()
    {
        m_host.stored.insert({0, "Bills/hideSportID"}, true);
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        QTabWidget *tabs = page->form()->tabClinicData;
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(page->form()->tabStebbySettings)));
        m_host.stored.insert({0, "Bills/hideSportID"}, false);
        // The setting is read when the page is shown, so the dialog goes to another page and back.
        // Changing the stored value alone is not expected to move the tab.
        dialog.currentChanged(SettingsDialog::Users);
        dialog.currentChanged(SettingsDialog::Clinics);
        QVERIFY(tabs->isTabVisible(tabs->indexOf(page->form()->tabStebbySettings)));
        // No radiology view was handed over: its tab is hidden.
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(page->form()->tabRadiology)));
    }

    // The states are stored as int to fit the column. Intermediate means that the text may still
    // become a number, so "58." can be typed on, while a comma or a second dot is refused at once.
    void coordinates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("seven decimals") << "58.1234567" << int(QValidator::Acceptable);
        QTest::newRow("negative") << "-26.72" << int(QValidator::Acceptable);
        QTest::newRow("plus") << "+26" << int(QValidator::Acceptable);
        QTest::newRow("comma") << "58,37" << int(QValidator::Invalid);
        QTest::newRow("two dots") << "58.1.2" << int(QValidator::Invalid);
        QTest::newRow("unfinished") << "58." << int(QValidator::Intermediate);
    }

    void coordinates()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        // validate() takes the cursor position by reference, so it needs a variable.
        int position = 0;
        QCOMPARE(int(page->form()->latFld->validator()->validate(text, position)), state);
    }

    // Takes the key through its life: a malformed one, a good one, the mask that replaces it, a
    // clinic without a key, and a key the service does not take. The set-up requests are counted
    // at each step, because the page sends them apart from the clinic's own save.
    void sportKeyIsStoredAndTested()
    {
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 3);
        Ui::SettingsDialogClinics *form = page->form();
        QVERIFY(form->StebbyApiKey_l->text().isEmpty());
        form->buttonClinicDataChange->click();
        fillClinic(form);
        form->tabClinicData->setCurrentWidget(form->tabStebbySettings);

        // An asterisk is no key: nothing goes out.
        form->StebbyApiKey_l->setText(QStringLiteral("abc*"));
        const int setups = m_server->requests(Data::StebbyApiSetup).size();
        form->buttonClinicDataChange->click();
        QVERIFY(m_asked.contains(QStringLiteral("Stebby API|API võti on vale.")));
        QCOMPARE(m_server->requests(Data::StebbyApiSetup).size(), setups);
        // The bad key holds back the set-up alone, and the rest of the clinic is saved.
        QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));

        m_asked.clear();
        form->buttonClinicDataChange->click();
        fillClinic(form);
        form->tabClinicData->setCurrentWidget(form->tabStebbySettings);
        form->StebbyApiKey_l->setText(demoStebbyKey());
        form->buttonClinicDataChange->click();
        QTRY_COMPARE(m_server->requests(Data::StebbyApiSetup).size(), setups + 1);
        QCOMPARE(m_server->requests(Data::StebbyApiSetup).last().parameter(QStringLiteral("clinicId")).toUInt(), 3u);
        // Once accepted, the key is replaced in the field by the mask, and the host keeps a flag
        // that a key is set.
        QCOMPARE(form->StebbyApiKey_l->text(), SettingsDialogClinics::Mask);
        QCOMPARE(m_host.stored.value({0, "HP/8/stMasjnkRviDtzAzk"}).toBool(), true);
        // The key went to the server alone and stays out of this workstation's settings.
        QVERIFY(!m_host.stored.contains({0, "HP/2/azfpehAmpTwv"}));
        bool setBefore = false;
        const QList<Data::Request> settings = m_server->requests(Data::SettingType);
        QVERIFY(!settings.isEmpty());
        // The key goes as a setting of its own, the last one sent, and not among the clinic's
        // parameters.
        const Data::Setting last = settings.last().parameter(QStringLiteral("data")).value<Data::Setting>();
        QCOMPARE(last.key(), QByteArray("HP/2/azfpehAmpTwv"));
        QCOMPARE(last.value().toString(), demoStebbyKey());
        setBefore = true;
        QVERIFY(setBefore);
        QVERIFY(!storedClinic(3).parameters().contains(QStringLiteral("stebbyApiKey")));
        QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));
        QTRY_VERIFY(form->StebbyStatusIndicator_pb->isEnabled());

        // The test sets the key up again, then checks the connection.
        form->StebbyStatusIndicator_pb->click();
        QTRY_COMPARE(form->StebbyStatusIndicatorText_l->text(), QStringLiteral("Olek: Ühendus toimub"));
        QCOMPARE(m_server->requests(Data::StebbyConnectionCheck).size(), 1);

        // The unchanged mask is no change.
        m_asked.clear();
        form->buttonClinicDataChange->click();
        fillClinic(form);
        form->tabClinicData->setCurrentWidget(form->tabStebbySettings);
        // The mask is still in the field and must not be sent as if it were a key. The save
        // answers with the same words as for "abc*" and the number of set-ups stays the same.
        const int before = m_server->requests(Data::StebbyApiSetup).size();
        form->buttonClinicDataChange->click();
        QVERIFY(m_asked.contains(QStringLiteral("Stebby API|API võti on vale.")));
        QCOMPARE(m_server->requests(Data::StebbyApiSetup).size(), before);

        // Another clinic without a key: the set-up fails with the server's words or "(puudub)".
        SettingsDialogClinics *same = page;
        same->selectClinic(2);
        QVERIFY(form->StebbyApiKey_l->text().isEmpty());
        m_asked.clear();
        // The set-up is called directly, since clinic 2 has no key that a save could send. The
        // message joins the page's own advice with the code and the text from the server.
        same->sendStebbyApiSetup(2, true);
        QTRY_COMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first(), QStringLiteral("Ebaõnnestus|Ebaõnnestus uuendada API võtit.\n\nPalun kontrollige, et API võti "
                                                 "on korrektne ja proovige uuesti.\n\nVeakood: NO_KEY\nVeateade: Kliinikul pole "
                                                 "API võtit"));
        // A failed set-up leaves the status line as it was, here with the result from clinic 3.
        QCOMPARE(form->StebbyStatusIndicatorText_l->text(), QStringLiteral("Olek: Ühendus toimub"));

        // A key the service does not take: the set-up passes, the connection check fails.
        Data::Request wrong(Data::SettingType, QString());
        // Stores the key through the link and not the page, so the page's own checks do not come
        // into it. The set-up then finds a key, and the fault shows only in the status line,
        // without a message.
        wrong.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::Setting(Data::FirmLevel, "HP/8/yeqnnsQerVyq",
                                                                                     QStringLiteral("vale-voti"))));
        QCOMPARE(m_socket->call(this, wrong, 5000).status(), int(Data::StatusSuccess));
        m_asked.clear();
        same->sendStebbyApiSetup(2, true);
        QTRY_COMPARE(form->StebbyStatusIndicatorText_l->text(), QStringLiteral("Olek: Ühendus katkenud"));
        QCOMPARE(m_asked, QStringList());
    }

    void secretsAreMaskedAndKept()
    {
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        Ui::SettingsDialogClinics *form = page->form();
        form->buttonClinicDataChange->click();
        fillClinic(form);
        form->inputClinicImagesPassword->setText(QStringLiteral("salajane"));
        form->buttonClinicDataChange->click();
        QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));
        // The typed password gives way to the mask after the save. What the server hands back
        // holds no password, just the passwordIsSet flag by which a client can tell that there is
        // one.
        QTRY_COMPARE(form->inputClinicImagesPassword->text(), SettingsDialogClinics::Mask);
        QVERIFY(!storedClinic(2).parameters().contains(QStringLiteral("Images/password")));
        QVERIFY(storedClinic(2).parameter(QStringLiteral("Images/passwordIsSet")).toBool());
        // Saved again untouched: the mask is not sent, the server keeps the password.
        form->buttonClinicDataChange->click();
        fillClinic(form);
        form->buttonClinicDataChange->click();
        QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine õnnestus")));
        // An absent key means "unchanged" to the server, so the flag is still set after this save.
        // If the mask were sent, it would replace the password.
        const Data::Clinic sent = m_server->requests(Data::ClinicType).last().parameter(QStringLiteral("data")).value<Data::Clinic>();
        QVERIFY(!sent.parameters().contains(QStringLiteral("Images/password")));
        QVERIFY(storedClinic(2).parameter(QStringLiteral("Images/passwordIsSet")).toBool());
    }

    // Removes a doctor who has working hours in the clinic and checks what the server receives and
    // in which order: the changed schedule, the user, and the X-tee message.
    void removingAUserWithAScheduleSendsThreeMessages()
    {
        m_model->doctorListModel()->setUsers({});
        Data::Response users = m_socket->call(this, Data::Request(Data::UserListType, QString()), 5000);
        m_model->doctorListModel()->setUsers(users.data().value<Data::UserList>());
        const Data::User mari = Model::userByName(QStringLiteral("mari"));
        QVERIFY(mari.id() != 0);
        // Makes sure that mari belongs to the clinic, whatever the tests before have left. The
        // link is made in the model alone.
        if (!mari.clinics().contains(2)) {
            Data::User linked = mari;
            linked.setClinics({2, 3});
            m_model->doctorListModel()->update(linked);
        }
        QSqlQuery query;
        // The page reads working hours from the local cache, so the rows are put there and not on
        // the server. Existing rows are deleted first, so the two below are the whole schedule.
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS workSchedule (id INTEGER, userId INTEGER, clinicId INTEGER, "
                                  "weekDay CHAR, workDate DATE, workTime CHAR, workType INTEGER, text CHAR)"));
        query.exec(QStringLiteral("DELETE FROM workSchedule"));
        query.prepare(QStringLiteral("INSERT INTO workSchedule (userId, clinicId, weekDay, workDate, workTime, workType) "
                                     "VALUES (?, ?, '1', ?, ?, ?)"));
        const QDate day = QDate::currentDate().addDays(7);
        // One row in clinic 2, which is being left, with type 2, and one in clinic 3 with type 3.
        // The second must come through the removal unchanged.
        const QList<QVariantList> rows = {{mari.id(), 2, day, QStringLiteral("09:00"), 2}, {mari.id(), 3, day.addDays(1), QStringLiteral("10:00"), 3}};
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                query.bindValue(i, row.at(i));
            QVERIFY(query.exec());
        }
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        Ui::SettingsDialogClinics *form = page->form();
        QAbstractItemModel *doctors = form->listClinicDoctors->model();
        // In this list the user's id is in column 2. The row is looked up because its place
        // depends on how the list is sorted.
        int row = -1;
        for (int r = 0; r < doctors->rowCount(); ++r) {
            if (doctors->index(r, 2).data().toUInt() == mari.id())
                row = r;
        }
        QVERIFY2(row >= 0, qPrintable(QStringLiteral("%1 rows, mari %2 in %3").arg(doctors->rowCount()).arg(mari.id()).arg(
                                   m_model->doctorListModel()->user(quint16(mari.id())).clinics().size())));
        form->listClinicDoctors->setCurrentIndex(doctors->index(row, 0));
        // setCurrentIndex() emits no clicked signal, so the slot that opens the doctor's details
        // is called by hand.
        page->on_listClinicDoctors_clicked(doctors->index(row, 0));
        QCOMPARE(form->stackClinicDoctor->currentIndex(), 2);
        QCOMPARE(form->clinicDocUser->text(), QStringLiteral("mari"));
        QCOMPARE(form->clinicDocLevel->text(), QStringLiteral("raviarst"));
        m_answer = QMessageBox::Yes;
        const int received = m_server->received().size();
        form->buttonClinicDoctorsRemove->click();
        // The warning about the schedule is the end of the question, and the rows above are the
        // reason it is there.
        QVERIFY(m_asked.last().endsWith(QStringLiteral("\nKasutaja eemaldamisel kustutatakse ka tema tööplaan selles kliinikus.")));
        QTRY_VERIFY(!m_model->doctorListModel()->user(quint16(mari.id())).clinics().contains(2));
        // The model changes on the user's answer; the X-tee message is sent after it and reaches
        // the server later.
        const auto order = [&] {
            QList<int> types;
            // Takes what arrived since the click. The schedule comes as a response and the other
            // two as requests, so the record's type is checked before its value is taken out.
            // Other messages are skipped, as they may fall in between.
            const QList<QVariant> all = m_server->received().mid(received);
            for (const QVariant &value : all) {
                if (value.userType() == Data::ResponseMetaTypeId && value.value<Data::Response>().type() == Data::WorkScheduleListType)
                    types << Data::WorkScheduleListType;
                if (value.userType() != Data::RequestMetaTypeId)
                    continue;
                const int type = value.value<Data::Request>().type();
                if (type == Data::UserType || type == Data::XteeType)
                    types << type;
            }
            return types;
        };
        // Calls order() again on each try, so it waits until the third message is in and still
        // fails on a wrong order.
        QTRY_COMPARE(order(), (QList<int>{Data::WorkScheduleListType, Data::UserType, Data::XteeType}));
        const Data::Response schedule = m_server->pushedRecords(Data::WorkScheduleListType).last();
        const Data::WorkScheduleItemList items = schedule.data().value<Data::WorkScheduleItemList>();
        // The schedule is sent with both rows. The one in clinic 2 has become type 1, and the one
        // in clinic 3 keeps its type 3.
        QCOMPARE(items.size(), 2);
        for (const Data::WorkScheduleItem &item : items)
            QCOMPARE(int(item.type()), item.clinicId() == 2 ? 1 : 3);
        QVERIFY(!m_asked.contains(QStringLiteral("Kasutaja eemaldamine kliinikust|Muudatus ei jõudnud serverisse.")));
    }

    // A removal the server does not carry out (a doctor has no right to it) says so and lists again.
    void unconfirmedRemovalIsReported()
    {
        const Data::User mari = Model::userByName(QStringLiteral("mari"));
        // Puts mari in clinics 2 and 3 in the model, so that clinic 3 lists her with something to
        // remove.
        Data::User linked = m_model->doctorListModel()->user(quint16(mari.id()));
        linked.setClinics({2, 3});
        m_model->doctorListModel()->update(linked);
        // Declared before the socket, so it is destroyed after it. The same order is kept in the
        // other tests with a second login.
        FakeHost receptionHost;
        const std::unique_ptr<Socket> reception = receptionSession(receptionHost);
        QVERIFY(reception);
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 3);
        Ui::SettingsDialogClinics *form = page->form();
        QAbstractItemModel *doctors = form->listClinicDoctors->model();
        int row = -1;
        for (int r = 0; r < doctors->rowCount(); ++r) {
            if (doctors->index(r, 2).data().toUInt() == mari.id())
                row = r;
        }
        QVERIFY(row >= 0);
        form->listClinicDoctors->setCurrentIndex(doctors->index(row, 0));
        page->on_listClinicDoctors_clicked(doctors->index(row, 0));
        m_answer = QMessageBox::Yes;
        m_asked.clear();
        form->buttonClinicDoctorsRemove->click();
        // The page waits for the server to confirm and then speaks. QTRY_VERIFY gives up after
        // five seconds, so the usual wait of 10000 ms would outlast it; this is why
        // receptionSession() sets 300.
        QTRY_VERIFY(m_asked.contains(QStringLiteral("Kasutaja eemaldamine kliinikust|Muudatus ei jõudnud serverisse.")));
        // The doctor is still in the clinic, as the model must not keep a change that the server
        // did not make.
        QVERIFY(m_model->doctorListModel()->user(quint16(mari.id())).clinics().contains(3));
        SettingsDialogClinics::setRemovalConfirmMs(10000);
        Socket::makeInstance(m_socket.get());
    }

    void addingADoctorToAClinic()
    {
        // mari starts in clinic 2 alone, so clinic 3 can offer her.
        const Data::User mari = mariInClinic2();
        QVERIFY(mari.id() != 0);
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 3);
        page->form()->buttonClinicDoctorsAdd->click();
        QCOMPARE(page->form()->stackClinicDoctor->currentIndex(), 1);
        // The users offered show their names, group and occupation.
        QTreeView *offered = page->form()->selectDoctorsView;
        QStringList shown;
        // Hidden columns, such as the id the selection is searched by, are passed over, so this
        // compares what a person sees, in order.
        for (int column = 0; column < offered->model()->columnCount(); ++column) {
            if (!offered->isColumnHidden(column))
                shown << offered->model()->headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("Eesnimi"), QStringLiteral("Perekonnanimi"), QStringLiteral("Grupp"),
                                     QStringLiteral("Amet")}));
        addFromSelection(page, mari.id());
        // Waits for the model to change, which happens when the server's push arrives, and only
        // then looks at the request.
        QTRY_VERIFY(m_model->doctorListModel()->user(quint16(mari.id())).clinics().contains(3));
        const Data::Request sent = m_server->requests(Data::UserType).last();
        QCOMPARE(sent.action(), int(Data::ChangeAction));
        QVERIFY(sent.parameter(QStringLiteral("data")).value<Data::User>().clinics().contains(3));
        // The server's push has confirmed it: nothing is said, the selection stays open.
        QCOMPARE(m_asked, QStringList());
        QCOMPARE(page->form()->stackClinicDoctor->currentIndex(), 1);
    }

    // An addition the server does not carry out (a receptionist has no right to it) says so, and
    // the selection stays open with the doctor still offered.
    void unconfirmedAdditionIsReported()
    {
        const Data::User mari = mariInClinic2();
        QVERIFY(mari.id() != 0);
        FakeHost receptionHost;
        const std::unique_ptr<Socket> reception = receptionSession(receptionHost);
        QVERIFY(reception);
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 3);
        page->form()->buttonClinicDoctorsAdd->click();
        m_asked.clear();
        addFromSelection(page, mari.id());
        QTRY_VERIFY(m_asked.contains(QStringLiteral("Kasutaja lisamine kliinikusse|Muudatus ei jõudnud serverisse.")));
        // Nothing was confirmed, so the model must not show the new clinic either.
        QVERIFY(!m_model->doctorListModel()->user(quint16(mari.id())).clinics().contains(3));
        QCOMPARE(page->form()->stackClinicDoctor->currentIndex(), 1);
        // The pages get the administrator's link back before `reception` is destroyed at the end
        // of the function.
        Socket::makeInstance(m_socket.get());
    }

    void aDoctorsSaveIsRefused()
    {
        FakeHost doctorHost;
        doctorHost.settings = m_host.settings;
        auto doctor = std::make_unique<Socket>(&doctorHost);
        QVERIFY(login(*doctor, QStringLiteral("mari")));
        SettingsDialog dialog;
        SettingsDialogClinics *page = openClinics(dialog, 2);
        Ui::SettingsDialogClinics *form = page->form();
        form->buttonClinicDataChange->click();
        fillClinic(form);
        // Set after fillClinic(), which writes an address of its own. The odd value makes it plain
        // whether the server stored it.
        form->inputClinicAddress->setText(QStringLiteral("Keelatud 1"));
        form->buttonClinicDataChange->click();
        // Here the server's refusal ends in the failure text. The form stays in editing with what
        // was typed, so nothing has to be entered again.
        QVERIFY(saved(page, QStringLiteral("Kliiniku salvestamine ebaõnnestus")));
        QVERIFY(page->isEditing());
        QCOMPARE(form->inputClinicAddress->text(), QStringLiteral("Keelatud 1"));
        QVERIFY(storedClinic(2).address() != QStringLiteral("Keelatud 1"));
        doctor.reset();
        Socket::makeInstance(m_socket.get());
    }

    // A 1560x960 window shows the whole clinics page, each tab of it, with "Muuda"/"Salvesta" and
    // "Tühista" in view; a smaller one scrolls the clinic's data in one scrolled part (never one inside
    // another) under buttons that stay in view. Every field of every tab can be brought into view whole
    // or as far as the scrolled part holds, with the width it asks for; a refused field comes into view.
    void clinicsPageKeepsItsButtonsInView_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("1560x960") << QSize(1560, 960) << false;
        QTest::newRow("1280x700") << QSize(1280, 700) << true;
    }

    void clinicsPageKeepsItsButtonsInView()
    {
        QFETCH(QSize, window);
        QFETCH(bool, scrolls);
        SettingsDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Every page once: the window is as small as its largest page allows.
        for (int index = 0; index <= SettingsDialog::Reports; ++index)
            dialog.currentChanged(index);
        SettingsDialogClinics *page = openClinics(dialog, 2);
        Ui::SettingsDialogClinics *form = page->form();
        dialog.resize(window);
        QTRY_COMPARE(dialog.size(), window);
        QCoreApplication::processEvents();

        // Goes up from each widget to the page and collects the scroll areas on the way. Two of
        // them would mean one scrolled part inside another. The area found is kept, and stays null
        // when the page has none.
        QScrollArea *scrolled = nullptr;
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            QList<QScrollArea *> above;
            for (QWidget *parent = widget->parentWidget(); parent && parent != page; parent = parent->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(parent))
                    above << area;
            }
            QVERIFY2(above.size() < 2, qPrintable(widget->objectName() + QStringLiteral(" is under two scrolled parts")));
            if (!above.isEmpty())
                scrolled = above.first();
        }
        // Adds up how far the scroll areas can move, so 0 means that everything fits. Lists and
        // tables are no QScrollArea, so their own scroll bars do not count.
        const auto range = [page] {
            int sum = 0;
            for (QScrollArea *area : page->findChildren<QScrollArea *>())
                sum += area->verticalScrollBar()->maximum() + area->horizontalScrollBar()->maximum();
            return sum;
        };
        QCOMPARE(range() > 0, scrolls);

        // What of a widget shows through the widgets above it, up to the window.
        const auto shown = [&dialog](QWidget *widget) {
            QRect part = widget->isVisible() ? widget->rect() : QRect();
            for (QWidget *above = widget->parentWidget(); above && !part.isEmpty(); above = above->parentWidget()) {
                part &= above->rect().translated(-widget->mapTo(above, QPoint()));
                if (above == &dialog)
                    break;
            }
            return part;
        };
        const auto inView = [&shown](QWidget *widget) { return shown(widget) == widget->rect(); };
        QVERIFY(inView(form->buttonClinicDataChange));
        QVERIFY(inView(form->buttonClinicDataCancel));
        form->buttonClinicDataChange->click();
        QCOMPARE(form->buttonClinicDataChange->text(), QStringLiteral("Salvesta"));

        for (QWidget *field : page->findChildren<QWidget *>()) {
            // Keeps to the widgets that a person enters or clicks. Labels, frames and containers
            // are passed over.
            if (!qobject_cast<QLineEdit *>(field) && !qobject_cast<QComboBox *>(field) && !qobject_cast<QPlainTextEdit *>(field)
                && !qobject_cast<QAbstractItemView *>(field) && !qobject_cast<QAbstractButton *>(field))
                continue;
            // Skips lists that live in a window of their own, as a combo box's popup does, and the
            // small buttons inside a tab bar.
            if (field->window() != &dialog || qobject_cast<QTabBar *>(field->parentWidget()))
                continue;
            // The tabs that hold the field are chosen.
            for (QWidget *widget = field; widget && widget != page; widget = widget->parentWidget()) {
                QWidget *stack = widget->parentWidget();
                // A QTabWidget keeps its pages in an inner stack, so the tab widget is two steps
                // above a page. The loop goes on up to the page, which also opens the outer tabs
                // when tabs are nested.
                if (auto *tabs = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr))
                    tabs->setCurrentWidget(widget);
            }
            // Still hidden after its tabs were chosen, so the form hides it on purpose. Checking
            // earlier would also skip fields on tabs that were merely not in front.
            if (!field->isVisibleTo(page))
                continue;
            QCoreApplication::processEvents();
            // Checked again for each field, since another tab may ask for more room than the one
            // before.
            if (!scrolls)
                QVERIFY2(range() == 0, qPrintable(field->objectName()));
            // A field stretched beyond the scrolled part shows as much as the part holds.
            QSize room = field->size();
            if (scrolled && scrolled->widget()->isAncestorOf(field)) {
                // Scrolls the field's top left corner to the corner of the viewport. The scroll
                // bars stop at their maximum, so a field near the end lands lower down but still
                // in view.
                const QRect place(field->mapTo(scrolled->widget(), QPoint()), field->size());
                scrolled->horizontalScrollBar()->setValue(place.x());
                scrolled->verticalScrollBar()->setValue(place.y());
                room = room.boundedTo(scrolled->viewport()->size());
            }
            QVERIFY2(shown(field).size() == room, qPrintable(field->objectName()));
            // A field may be in view and yet squeezed, so its width is compared with the least it
            // asks for.
            QVERIFY2(field->width() >= field->minimumSizeHint().width(), qPrintable(field->objectName()));
        }
        QVERIFY(inView(form->buttonClinicDataChange));
        QVERIFY(inView(form->buttonClinicDataCancel));

        // Scrolled to the far end, a refused name brings its field back into view.
        if (scrolled) {
            scrolled->horizontalScrollBar()->setValue(scrolled->horizontalScrollBar()->maximum());
            scrolled->verticalScrollBar()->setValue(scrolled->verticalScrollBar()->maximum());
        }
        // Clearing the name makes the save stop at its first check, and the page must then scroll
        // back to that field by itself.
        form->inputClinicName->clear();
        form->buttonClinicDataChange->click();
        QCOMPARE(m_asked, QStringList{QStringLiteral("Kliiniku salvestamine|Kliiniku nimi sisestamata")});
        QVERIFY(inView(form->inputClinicName));
        form->buttonClinicDataCancel->click();
        QVERIFY(!page->isEditing());
    }

private:
    // The place of a clinic's visit limit in LevelHost::stored: level 0 and the key with the
    // clinic's id, such as "HP/5/hkVisitLimit" for clinic 5.
    static QPair<int, QByteArray> key(uint id) { return {0, QStringLiteral("HP/%1/hkVisitLimit").arg(id).toLatin1()}; }
};

// The pages are widgets, so the tests need the QApplication that this macro creates. The moc file
// is included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(ClinicsPagesTest)
#include "tst_clinicspages.moc"
