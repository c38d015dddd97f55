// The users page against the stand-in server: the list with deleted users, adding with a
// password, changing the level, the failed-login counter, deleting and restoring, a pushed change
// during an edit, the server's refusal of a right the writer may not grant, and no trace of a
// password after a save.

#include "client/src/admin/settingsdialog.h"
#include "client/src/admin/ipaccessdialog.h"
#include "client/src/admin/settingsdialogassistant.h"
#include "client/src/admin/settingsdialogipaccess.h"
#include "client/src/cache/assistantmodel.h"
#include "client/src/admin/settingsdialoguser.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "data/core/password.h"
#include "data/stream/requesttype.h"
#include "devserver/appointments.h"
#include "devserver/demodata.h"
#include "devserver/supplier.h"
#include "devserver/users.h"
#include "devserver/xtee.h"
#include "tests/admin/adminfixture.h"
#include "tests/support/devserverthread.h"
#include "tests/support/linkfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

// Grows for the whole run, from the moment initTestCase installs keepLog. noTraceOfThePassword
// searches it line by line, so anything that empties it earlier would weaken that check.
QStringList s_log;
// The handler that was active before keepLog. It is null when Qt used its default one, which is
// why keepLog tests it before passing a message on; cleanupTestCase installs it again.
QtMessageHandler s_previous = nullptr;

void keepLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    s_log << message;
    if (s_previous)
        s_previous(type, context, message);
}

// Searches column 5, the user name, and returns -1 when no row holds it. A row number is good only
// until the list changes, so after a save, a deletion or a push the row has to be looked up again.
int rowOf(const QAbstractItemModel *model, const QString &userName)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 5).data().toString() == userName)
            return row;
    }
    return -1;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and these tests lean on one
// another through the shared server and dialog. addWithPassword creates "uno", changeLevel takes
// him from level 2 to 9, and the failed-login, rights and deletion tests need him to exist. Moving
// a slot or running one alone can therefore fail without any change in the client. The demo ids
// used below are 2 for mari, 3 for kati and 7 for hooldus.
class UsersRoundTripTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CacheDatabase> m_cache;
    // The tests reach its store and request handlers through run(), which hands them to a
    // function. The log of received requests is read with requests(); the tests do not empty it,
    // so they compare counts taken before and after a step or look at the last entry.
    std::unique_ptr<DevServerThread> m_server;
    // Each host is declared before the socket that gets its address. Members are destroyed in
    // reverse order, so the host is still there when its socket goes.
    LevelHost m_host;
    FakeHost m_otherHost;
    std::unique_ptr<Socket> m_other;
    FakeHost m_receptionHost;
    std::unique_ptr<Socket> m_reception;
    std::unique_ptr<Socket> m_socket;
    std::unique_ptr<Model> m_model;
    std::unique_ptr<SettingsDialog> m_dialog;
    // Points at the page of m_dialog and is not owned here, so it must not be used after m_dialog
    // is reset.
    SettingsDialogUser *m_users = nullptr;
    // Users pushed to the second workstation, in order of arrival. The list is never cleared, so a
    // test notes its size before the step that should cause a push.
    QList<Data::User> m_otherSaw;
    // What the replaced question box answers. A test that sets No has to put Yes back, because
    // ipAccessRules and deleteAndRestore count on the confirmation.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    // Text of the last question asked. It stays until the next question overwrites it, so a test
    // clears it first where an old text could be mistaken for a new one.
    QString m_question;

    // The port is read from the running server, so m_server has to exist first. initTestCase fills
    // each host before making the socket that uses it.
    void point(FakeHost &host)
    {
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), m_server->port());
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        host.settings.insert(QStringLiteral("Server/timeout"), 30);
    }

    // The login is sent only once the link is connected; if that does not happen in time the
    // function returns false without trying. One password serves each account because seedDemoData
    // was given the same one for the demo users.
    bool login(Socket &socket, const QString &name)
    {
        socket.start();
        if (!LinkFixture::waitFor([&] { return socket.linkState() == Socket::Connected; }))
            return false;
        socket.loginWithPassword(name, QStringLiteral("zuvelo"));
        return LinkFixture::waitFor([&] { return socket.isAuthorized(); });
    }

    // Reads the server's own record rather than the client's copy, so a test can tell a stored
    // change from one that is merely shown. The function passed to run() writes to a local
    // variable by reference, so this relies on run() returning after that function has finished.
    Data::User stored(quint32 id)
    {
        Data::User user;
        m_server->run([&](DevServer &, Store &store) { user = store.user(id); });
        return user;
    }

    // The model behind the page's view, not m_model's doctorListModel(). Deleted users are missing
    // here but can still be found in the other one. The tests read the user name from column 5 and
    // the level from column 7.
    const QAbstractItemModel *list() const { return m_users->view->model(); }

    // editUser() works on the view's current row, so the row is chosen first. The form opens only
    // after the server has given the user's record, hence the wait. Returns false when the user is
    // not listed or the form does not open in time.
    bool open(const QString &userName)
    {
        const int row = rowOf(list(), userName);
        if (row < 0)
            return false;
        m_users->view->setCurrentIndex(list()->index(row, 1));
        m_users->editUser();
        return LinkFixture::waitFor([this] { return m_users->isEditing(); });
    }

    // Waits for any status text and then compares it, so a refused save returns false at once
    // instead of using up the wait. A text left by an earlier save would count as the new answer,
    // so clear the status before saving again.
    bool saved()
    {
        return LinkFixture::waitFor([this] { return !m_users->status->text().isEmpty(); })
            && m_users->status->text() == QStringLiteral("Salvestamine õnnestus");
    }

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // Installed before the sockets and the dialog are made, so that messages from the logins
        // onward are among those searched for the password.
        s_previous = qInstallMessageHandler(keepLog);
        m_cache = std::make_unique<CacheDatabase>();
        cacheTables();
        m_server = std::make_unique<DevServerThread>();
        // Demo data and request handlers are in place before the first client connects, so no
        // login or list request can meet a half-prepared server.
        m_server->run([](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            installXtee(server);
            installSupplier(server);
            installUsers(server);
        });
        point(m_otherHost);
        point(m_host);
        // The other workstation is made first: the link's statics answer for the last one made.
        m_other = std::make_unique<Socket>(&m_otherHost);
        // Connected before this socket logs in, so no push to the second workstation is missed.
        connect(m_other.get(), &Socket::receivedUser, this, [this](const Data::User &user) { m_otherSaw << user; });
        point(m_receptionHost);
        m_reception = std::make_unique<Socket>(&m_receptionHost);
        m_socket = std::make_unique<Socket>(&m_host);
        m_model = std::make_unique<Model>();
        connect(m_socket.get(), &Socket::receivedUser, m_model->doctorListModel(), &DoctorListModel::update);
        QVERIFY(login(*m_other, QStringLiteral("jaan")));
        QVERIFY(login(*m_reception, QStringLiteral("kati")));
        QVERIFY(login(*m_socket, QStringLiteral("admin")));
        QVERIFY(LinkFixture::waitFor([] { return Socket::user().level() == (Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel); }));
        // Stands in for the message box, which would otherwise wait for a click and stop the run.
        // It records the text and returns m_answer. A test that installs its own function has to
        // install this one again, as assistants() does.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            m_question = text;
            return m_answer;
        });
        m_dialog = std::make_unique<SettingsDialog>();
        m_dialog->show();
        m_dialog->currentChanged(SettingsDialog::Users);
        m_users = m_dialog->usersPage();
        // The rows come from the server after the page is shown. Later tests look users up by row
        // and assume the list is already filled.
        QVERIFY(LinkFixture::waitFor([this] { return list()->rowCount() > 0; }));
    }

    // Takes things down against the direction of use: first the question function, which captures
    // this object, then the dialog, the model, the sockets, the server and the cache. The message
    // handler goes back last, so messages from the teardown still pass through keepLog.
    void cleanupTestCase()
    {
        Questions::setAsk(Questions::Ask());
        m_dialog.reset();
        m_model.reset();
        m_socket.reset();
        m_other.reset();
        m_reception.reset();
        m_server.reset();
        m_cache.reset();
        qInstallMessageHandler(s_previous);
    }

    void listHoldsDeletedUsersWithoutDigests()
    {
        QVERIFY(rowOf(list(), QStringLiteral("mari")) >= 0);
        QVERIFY(rowOf(list(), QStringLiteral("hooldus")) >= 0);
        // A deleted user is hidden from the page's list but kept in the model, where the personal
        // code finds him. deleteAndRestore needs that lookup to offer the old account again.
        QCOMPARE(rowOf(list(), QStringLiteral("peeter")), -1);
        QCOMPARE(m_model->doctorListModel()->deletedUserBySsid(QStringLiteral("37605030299")).userName(),
                 QStringLiteral("peeter"));
        const QList<Data::Request> sent = m_server->requests(Data::UserListType);
        QVERIFY(!sent.isEmpty());
        // Column 6 has to be empty in each row, deleted users or not: the list must not carry
        // password digests to the client.
        for (int row = 0; row < list()->rowCount(); ++row)
            QVERIFY(list()->index(row, 6).data().toString().isEmpty());
    }

    void registerChecks()
    {
        // Counts the register queries with this action number that the server has received so far.
        // The comparison adds 1 for a match and 0 otherwise. Earlier queries stay in the count, so
        // only the difference between two calls means anything.
        const auto registerAsks = [this](int action) {
            int count = 0;
            for (const Data::Request &request : m_server->requests(Data::XteeType))
                count += request.parameter(QStringLiteral("action")).toInt() == action;
            return count;
        };
        m_users->addUser();
        // addUser() preselects a speciality. It and the profile selection are emptied here, so
        // that the values checked below can only have come from the register's answer.
        m_users->speciality->setCurrentIndex(-1);
        m_users->profile->selectionModel()->clearSelection();
        const int before = registerAsks(21);
        m_users->SS->setFocus();
        // Typed key by key, because the query should start from typing. These are ten digits, one
        // short of a whole personal code, so nothing may be asked yet; the "9" typed below
        // completes it.
        QTest::keyClicks(m_users->SS, QStringLiteral("3800101000"));
        // A query wrongly sent at ten digits could still be on its way. The round trip lets it
        // reach the server before the count is compared.
        QVERIFY(LinkFixture::roundTrip(Socket::instance()));
        QCOMPARE(registerAsks(21), before);
        QTest::keyClicks(m_users->SS, QStringLiteral("9"));
        QVERIFY(LinkFixture::waitFor([this] { return m_users->lastName->text() == QLatin1String("Uus"); }));
        // Exactly one query for the completed code: a second one, for example from a later change
        // of the same field, would fail here.
        QCOMPARE(registerAsks(21), before + 1);
        QCOMPARE(m_users->firstName->text(), QStringLiteral("Uno"));
        QCOMPARE(m_users->license->text(), QStringLiteral("D23456"));
        QCOMPARE(m_users->speciality->model()->index(m_users->speciality->currentIndex(), 0).data().toString(),
                 QStringLiteral("E440"));
        QStringList profiles;
        for (const QModelIndex &index : m_users->profile->selectionModel()->selectedIndexes())
            profiles << m_users->profile->model()->index(index.row(), 0).data().toString();
        QVERIFY2(profiles.contains(QStringLiteral("A36")), qPrintable(profiles.join(QLatin1Char(','))));

        // Not in the register: the insured-person query fills nothing it does not know.
        const int insured = registerAsks(37);
        m_users->SS->setText(QStringLiteral("47001010008"));
        m_users->ssidReload->click();
        QVERIFY(LinkFixture::waitFor([&] { return registerAsks(37) > insured; }));

        // At saving the names must be the register's; its names are told only to the service level.
        m_users->SS->setText(QStringLiteral("38001010009"));
        m_users->firstName->setText(QStringLiteral("Uno"));
        m_users->lastName->setText(QStringLiteral("Uusk"));
        // The result is an empty string when the names agree and otherwise the message to show.
        // "Uusk" against the register's "Uus" gives the message, and correcting the surname below
        // gives the empty string.
        QCOMPARE(m_users->matchNameSsidByTAM(), QStringLiteral("Isikukood ei kattu nimega."));
        // Adds the service level for a single call. The level that initTestCase waited for is put
        // back right after it, since the remaining tests run as an administrator without the
        // service right.
        m_host.setUser(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel, Socket::user().id());
        QCOMPARE(m_users->matchNameSsidByTAM(), QStringLiteral("Isikukood ei kattu nimega. TAM Päringu vastus: UUS, UNO"));
        m_host.setUser(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel, Socket::user().id());
        m_users->lastName->setText(QStringLiteral("Uus"));
        QCOMPARE(m_users->matchNameSsidByTAM(), QString());
        m_users->cancel();
    }

    // A new user starts with the dentist's speciality, wherever the list holds it.
    void newUserStartsAsADentist()
    {
        QSqlQueryModel *specialities = m_model->specialitiesModel();
        QSqlQuery table;
        // A speciality named before the dentist's takes the list's first row.
        QVERIFY(table.exec(QStringLiteral("INSERT INTO specialities (code, desc1) VALUES ('A100', 'Anestesioloog')")));
        // A QSqlQueryModel keeps the result of its last query and does not notice new rows in the
        // table. Setting the same query text again runs it anew.
        specialities->setQuery(specialities->query().lastQuery());
        // Makes sure the dentist's speciality is no longer in the first row. Without this, a form
        // that simply picked row 0 could pass the test.
        QCOMPARE(specialities->index(0, 0).data().toString(), QStringLiteral("A100"));
        m_users->addUser();
        // The choice is read now but compared at the very end. A failed QCOMPARE leaves the
        // function at once, and by then the form is closed and the extra speciality is gone from
        // the table and the model.
        const QString chosen = m_users->speciality->model()->index(m_users->speciality->currentIndex(), 0).data().toString();
        m_users->cancel();
        QVERIFY(table.exec(QStringLiteral("DELETE FROM specialities WHERE code = 'A100'")));
        specialities->setQuery(specialities->query().lastQuery());
        QCOMPARE(chosen, QStringLiteral("E430"));
    }

    void addWithPassword()
    {
        const int before = list()->rowCount();
        m_users->addUser();
        m_users->firstName->setText(QStringLiteral("Uno"));
        m_users->lastName->setText(QStringLiteral("Uus"));
        m_users->SS->setText(QStringLiteral("38001010009"));
        m_users->username->setText(QStringLiteral("uno"));
        m_users->email->setText(QStringLiteral("uno@kliinik.ee"));
        // Typed with a small letter on purpose; the request checked below must carry "B23456".
        m_users->license->setText(QStringLiteral("b23456"));
        m_users->password->setText(QStringLiteral("Salasona1"));
        m_users->passwordAgain->setText(QStringLiteral("Salasona1"));
        // Counted before saving, because the push to the other workstation may arrive before the
        // save's own answer does.
        const int othersBefore = m_otherSaw.size();
        m_users->saveUser();
        QVERIFY(saved());
        // Looks at the request the server received, not at the form: the password travels as its
        // digest, the code in capitals, and a new user has level 2 unless another is chosen.
        const Data::User sent = m_server->requests(Data::UserType).last().parameter(QStringLiteral("data")).value<Data::User>();
        QCOMPARE(sent.userPwd(), Data::passwordDigest(QStringLiteral("Salasona1")));
        QCOMPARE(sent.license(), QByteArray("B23456"));
        QCOMPARE(sent.level(), 2);
        QVERIFY(m_users->password->text().isEmpty());
        QVERIFY(m_users->passwordAgain->text().isEmpty());
        QVERIFY(LinkFixture::waitFor([&] { return list()->rowCount() == before + 1; }));
        QVERIFY(LinkFixture::waitFor([&] { return m_otherSaw.size() > othersBefore; }));
        QCOMPARE(m_otherSaw.last().userName(), QStringLiteral("uno"));
        // The push tells other workstations about the new user but must leave out the password
        // digest.
        QVERIFY(m_otherSaw.last().userPwd().isEmpty());

        // The new user signs in with the password: the stand-in compares its salted hash.
        quint32 signedIn = 0;
        // Asks the store directly with the digest that was sent, without a further socket. An id
        // of 0 means the sign-in was not accepted.
        m_server->run([&](DevServer &, Store &store) { signedIn = store.authenticate(QStringLiteral("uno"), sent.userPwd()).id(); });
        QVERIFY(signedIn != 0);
    }

    // Has to run after addWithPassword, since without that save there would be nothing to find.
    // The log and the cache files are searched for both the clear password and its digest, because
    // either one would be a trace.
    void noTraceOfThePassword()
    {
        const QByteArray digest = Data::passwordDigest(QStringLiteral("Salasona1"));
        for (const QString &line : qAsConst(s_log)) {
            QVERIFY2(!line.contains(QLatin1String("Salasona1")), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String(digest)), qPrintable(line));
        }
        // Goes through the files of the cache directory and its subdirectories as raw bytes, so a
        // value left inside a database file is found even if no table shows it any more.
        QDirIterator files(m_cache->dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY(!bytes.contains("Salasona1"));
            QVERIFY(!bytes.contains(digest));
        }
        for (const auto &value : qAsConst(m_host.stored))
            QVERIFY(!value.toString().contains(QLatin1String("Salasona1")));
    }

    void changeLevel()
    {
        QVERIFY(open(QStringLiteral("uno")));
        QCOMPARE(m_users->SS->text(), QStringLiteral("38001010009"));
        QVERIFY(m_users->SS->isReadOnly());
        QVERIFY(m_users->privilege2->isChecked());
        // The level is a sum of the chosen privileges. The user starts at 2; choosing 1 takes the
        // place of 2, and 8 is added to it, so the result is 1 + 8 = 9 and not 11.
        m_users->privilege1->click();
        m_users->privilege8->click();
        m_users->status->clear();
        m_users->saveUser();
        QVERIFY(saved());
        const int row = rowOf(list(), QStringLiteral("uno"));
        // The row is searched again on each pass, because the list may be rebuilt or reordered
        // while the change arrives. A number taken once could point at another user.
        QVERIFY(LinkFixture::waitFor([&] { return list()->index(rowOf(list(), QStringLiteral("uno")), 7).data(Qt::EditRole).toInt() == 9; }));
        QVERIFY(row >= 0);
        const Data::User user = m_model->doctorListModel()->userByName(QStringLiteral("uno"));
        QCOMPARE(stored(user.id()).level(), 9);
        // An empty password keeps the stored one.
        QVERIFY(m_server->requests(Data::UserType).last().parameter(QStringLiteral("data")).value<Data::User>().userPwd().isEmpty());
    }

    void failedLoginCounterReset()
    {
        const quint32 id = m_model->doctorListModel()->userByName(QStringLiteral("uno")).id();
        // Writes the counter straight into the store, as if three sign-ins had failed. The form is
        // opened afterwards, so the record it reads from the server already holds the 3.
        m_server->run([id](DevServer &, Store &store) {
            Data::User user = store.user(id);
            user.setParam(QStringLiteral("authFailCount"), 3);
            store.saveUser(user, QByteArray());
        });
        QVERIFY(open(QStringLiteral("uno")));
        QVERIFY(!m_users->authFailFrame->isHidden());
        QCOMPARE(m_users->authFailLabel->text(), QStringLiteral("Vigaste sisenemiskatsete arv 3, ligipääs keelatud!"));
        // With the link down the reset never leaves: said so, the counter stays in view.
        {
            FakeHost offlineHost;
            // A socket that is never started serves as the link that is down. It takes the place
            // of the shared instance for one click only.
            Socket offline(&offlineHost);
            Socket::makeInstance(&offline);
            m_question.clear();
            m_users->authFailReset->click();
            // The real socket is put back before anything is checked. A failed check leaves the
            // function and destroys the local socket, and the shared instance must not point at it
            // then.
            Socket::makeInstance(m_socket.get());
            QCOMPARE(m_question, LinkTexts::linkDown());
            QVERIFY(!m_users->authFailFrame->isHidden());
        }
        m_users->authFailReset->click();
        QVERIFY(m_users->authFailFrame->isHidden());
        // The frame disappears with the click, but the store is changed by the server, so its
        // counter is waited for rather than compared at once.
        QVERIFY(LinkFixture::waitFor([&] { return stored(id).param(QStringLiteral("authFailCount")).toInt() == 0; }));
        m_users->cancel();
    }

    void pushDuringAnEditKeepsIt()
    {
        QVERIFY(open(QStringLiteral("mari")));
        // An unsaved word that exists nowhere but in the form. If the push made the page reload
        // its fields, the word would be lost and the check below would show it.
        m_users->occupation->setText(QStringLiteral("pooleli"));
        // The other workstation's manager renames kati.
        Data::User kati = stored(3);
        kati.setFirstName(QStringLiteral("Katrin"));
        Data::Request change(Data::UserType, Data::ChangeAction, QVariant());
        change.setParameter(QStringLiteral("data"), QVariant::fromValue(kati));
        // The wait for the result is a second longer than the request's own limit of 5000 ms, so a
        // request without an answer ends by its own limit first.
        QCOMPARE(m_other->send(change, 5000).waitForResult(6000, Data::Response()).status(), int(Data::StatusSuccess));
        // Once the new name is in the model, the push has certainly been handled. Checking the
        // form earlier could pass simply because nothing had arrived yet.
        QVERIFY(LinkFixture::waitFor([&] { return m_model->doctorListModel()->user(3).firstName() == QLatin1String("Katrin"); }));
        QVERIFY(m_users->isEditing());
        QCOMPARE(m_users->occupation->text(), QStringLiteral("pooleli"));
        QCOMPARE(m_users->firstName->text(), QStringLiteral("Mari"));
        m_users->cancel();
        QVERIFY(!m_users->isEditing());
    }

    // The demo's doctor writes prescriptions from the start: she has a doctor's code.
    void demoDoctorHasADoctorsCode()
    {
        QCOMPARE(stored(2).license(), QByteArray("D54321"));
        QVERIFY(open(QStringLiteral("mari")));
        QCOMPARE(m_users->license->text(), QStringLiteral("D54321"));
        m_users->cancel();
    }

    void rightsAreTheServers()
    {
        // Granting the administrator right needs the service level: the form stays as typed.
        QVERIFY(open(QStringLiteral("uno")));
        // The box is enabled by hand so that the click counts and the right is really sent. What
        // is tested is the server's refusal, not the form's own lock.
        m_users->privilege64->setEnabled(true);
        m_users->privilege64->click();
        m_users->occupation->setText(QStringLiteral("juhataja"));
        m_users->status->clear();
        m_users->saveUser();
        QVERIFY(LinkFixture::waitFor([this] { return !m_users->status->text().isEmpty(); }));
        QCOMPARE(m_users->status->text(), QStringLiteral("<font color=\"red\">Salvestamine ebaõnnestus</font>"));
        QVERIFY(m_users->isEditing());
        QCOMPARE(m_users->occupation->text(), QStringLiteral("juhataja"));
        const quint32 id = m_model->doctorListModel()->userByName(QStringLiteral("uno")).id();
        // Tests the administrator bit alone, so the check holds whatever other rights the user has
        // from the earlier tests.
        QCOMPARE(stored(id).level() & Data::User::AdministratorLevel, 0);
        m_users->cancel();

        // A reception user may not read another user's record or write users at all.
        Socket *reception = m_reception.get();
        Data::Request read(Data::UserType);
        read.setParameter(QStringLiteral("userId"), 2u);
        QCOMPARE(reception->send(read, 5000).waitForResult(6000, Data::Response()).status(), int(Data::StatusFailed));
        // The user with id 3 tries to raise her own level. The request goes through her own socket
        // without any form, so nothing but the server can stop it, and the stored level must still
        // be 1 afterwards.
        Data::User self = stored(3);
        self.setLevel(Data::User::ManagerLevel | Data::User::AdministratorLevel);
        Data::Request raise(Data::UserType, Data::ChangeAction, QVariant());
        raise.setParameter(QStringLiteral("data"), QVariant::fromValue(self));
        QCOMPARE(reception->send(raise, 5000).waitForResult(6000, Data::Response()).status(), int(Data::StatusFailed));
        QCOMPARE(stored(3).level(), 1);
    }

    void assistants()
    {
        Data::AssistantList stored;
        m_server->run([&](DevServer &, Store &store) { stored = storedAssistants(store); });
        // Setting the whole list under Qt::UserRole with an invalid index fills the model in one
        // step. The rows come from the server's store, so both sides start out equal.
        m_model->assistantModel()->setData(QModelIndex(), QVariant::fromValue(stored), Qt::UserRole);
        m_dialog->pageButton(SettingsDialog::Assistants)->click();
        SettingsDialogAssistant *page = m_dialog->assistantsPage();
        const QAbstractItemModel *shown = page->view->model();
        // The one who left and the blank row are not listed.
        QCOMPARE(shown->rowCount(), 3);
        QVERIFY(page->editButton->isHidden() || !page->editButton->isEnabled());

        page->addAssistant();
        // While an assistant is being edited, the buttons to other pages are disabled, so the edit
        // cannot be left half done.
        QVERIFY(!m_dialog->pageButton(SettingsDialog::Users)->isEnabled());
        page->saveAssistant();
        // One missing field is marked at a time: with the whole form empty the first name turns
        // red and the last name does not yet.
        QCOMPARE(page->firstNameLabel->styleSheet(), QStringLiteral("color: red;"));
        QVERIFY(page->lastNameLabel->styleSheet().isEmpty());
        page->firstName->setText(QStringLiteral("Aadu"));
        page->lastName->setText(QStringLiteral("Aab"));
        // The leading space makes the code unacceptable. The mark moves from the first name to the
        // personal code, which shows that an earlier mark is removed once its field is filled.
        page->personalCode->setText(QStringLiteral(" 49001010001"));
        page->saveAssistant();
        QVERIFY(page->firstNameLabel->styleSheet().isEmpty());
        QCOMPARE(page->personalCodeLabel->styleSheet(), QStringLiteral("color: red;"));

        // A refused save keeps the form and the list.
        DevServer::Handler saved;
        m_server->run([&](DevServer &server, Store &) {
            // takeOver() hands out the handler in use, so it can be put back after the refusal.
            // Without that, the later save in this test would be refused as well.
            saved = server.takeOver(Data::AssistantType);
            server.setHandler(Data::AssistantType, [&server](ServerSession *session, const Data::Request &request) {
                server.answer(session, answerTo(request, Data::StatusFailed));
            });
        });
        QStringList warnings;
        Questions::setAsk([&warnings](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) {
            warnings << title + QLatin1Char('|') + text;
            return QMessageBox::Ok;
        });
        page->personalCode->setText(QStringLiteral("49001010001"));
        page->saveAssistant();
        QCOMPARE(warnings, QStringList{"Assistendid|Salvestamine ebaõnnestus"});
        QVERIFY(page->isEditing());
        QCOMPARE(shown->rowCount(), 3);
        m_server->run([&](DevServer &server, Store &) { server.setHandler(Data::AssistantType, saved); });

        page->type->setCurrentIndex(1);
        page->saveAssistant();
        // There is no wait here: the checks rely on saveAssistant() having dealt with the server's
        // answer by the time it returns.
        QVERIFY(!page->isEditing());
        QCOMPARE(shown->rowCount(), 4);
        // The page shows the new assistant in its first row, while the server's list holds her
        // last. That is why index 0 is checked here and last() is used on the stored list.
        QCOMPARE(shown->index(0, 3).data().toString(), QStringLiteral("Aab"));
        const Data::Request sent = m_server->requests(Data::AssistantType).last();
        QCOMPARE(sent.action(), int(Data::AddAction));
        Data::AssistantList after;
        m_server->run([&](DevServer &, Store &store) { after = storedAssistants(store); });
        QCOMPARE(after.last().lastName(), QStringLiteral("Aab"));
        QCOMPARE(after.last().type(), 1);
        QVERIFY(shown->index(0, 0).data().toInt() > 0);

        // Deleting takes the row away on the server's word.
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
        page->view->setCurrentIndex(shown->index(0, 2));
        page->deleteAssistant();
        QCOMPARE(shown->rowCount(), 3);
        m_server->run([&](DevServer &, Store &store) { after = storedAssistants(store); });
        // The server keeps the record and marks it as deleted; only the page's list goes from 4
        // rows back to 3.
        QVERIFY(after.last().deleted());
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            m_question = text;
            return m_answer;
        });
        m_dialog->pageButton(SettingsDialog::Users)->click();
    }

    void ipAccessRules()
    {
        m_dialog->currentChanged(SettingsDialog::IpAccess);
        SettingsDialogIpAccess *page = m_dialog->ipAccessPage();
        QVERIFY(LinkFixture::waitFor([page] { return page->treeWidget->topLevelItemCount() == 2; }));
        QVERIFY(LinkFixture::waitFor([page] { return page->localIp->text() == QLatin1String("127.0.0.1"); }));
        // Reads the row from the tree on each call, because the items may be replaced when the
        // rule list is loaded again.
        const auto rowTexts = [page](int row) {
            QTreeWidgetItem *item = page->treeWidget->topLevelItem(row);
            return QStringList{item->text(0), item->text(1), item->text(2)};
        };
        QCOMPARE(rowTexts(0), (QStringList{"kõik kasutajad", "kõik lubatud", "Parool"}));
        QCOMPARE(rowTexts(1), (QStringList{"Mari Maasikas", "127.0.0.1, 192.168.1.*", "ID-kaart, Mobiil-ID"}));

        // A second rule for mari adds its address and its method to hers.
        SettingsDialogIpAccess::setDialogRun([](IpAccessDialog *dialog) {
            // Runs in place of showing the dialog, which would wait for a person. It picks the
            // user by the personal code in column 0, adds one address, ticks the fifth method,
            // shown as "Smart-ID" in the list, and saves.
            const QAbstractItemModel *users = dialog->user->model();
            for (int row = 0; row < users->rowCount(); ++row) {
                if (users->index(row, 0).data().toString() == QLatin1String("48001010005"))
                    dialog->user->setCurrentIndex(row);
            }
            dialog->addAddress();
            dialog->ipList->item(0)->setText(QStringLiteral("10.0.0.1"));
            dialog->methods->item(4)->setCheckState(Qt::Checked);
            dialog->save();
        });
        const int reads = m_server->requests(Data::IpAccessListType).size();
        page->addRule();
        // After a rule is added the page reads the list again. The wait is for that new read, so
        // the texts compared next are the server's merged rule and not the page's own guess.
        QVERIFY(LinkFixture::waitFor([&] { return m_server->requests(Data::IpAccessListType).size() > reads; }));
        QVERIFY(LinkFixture::waitFor([&] { return rowTexts(1).at(1) == QLatin1String("127.0.0.1, 192.168.1.*, 10.0.0.1"); }));
        QCOMPARE(rowTexts(1).at(2), QStringLiteral("ID-kaart, Mobiil-ID, Smart-ID"));
        QCOMPARE(page->treeWidget->topLevelItemCount(), 2);
        const Data::Request sent = m_server->requests(Data::IpAccessType).last();
        QCOMPARE(sent.action(), int(Data::NoAction));
        QVERIFY(page->failure->isHidden());

        // A rule the server does not take is reported, and the list shows the server's.
        Data::IpAccess bad;
        bad.setSsid(QStringLiteral("37605030299"));
        bad.setIpList({QStringLiteral("a.b.c.d")});
        // Goes past the dialog and hands the rule straight to the page, so it is the server that
        // turns the malformed address down.
        page->storeNewIpAccess(bad);
        QVERIFY(LinkFixture::waitFor([page] { return !page->failure->isHidden(); }));
        QCOMPARE(page->failure->text(), QStringLiteral("Muudatus ei jõudnud serverisse."));
        QCOMPARE(page->treeWidget->topLevelItemCount(), 2);

        // Removing asks first; Yes sends action 7.
        page->treeWidget->setCurrentItem(page->treeWidget->topLevelItem(1));
        const int writes = m_server->requests(Data::IpAccessType).size();
        const int listed = m_server->requests(Data::IpAccessListType).size();
        page->removeRule();
        QVERIFY(LinkFixture::waitFor([&] { return m_server->requests(Data::IpAccessListType).size() > listed; }));
        // Removing sends exactly one write. The confirmation comes from the shared question
        // function, which answers Yes here.
        QCOMPARE(m_server->requests(Data::IpAccessType).size(), writes + 1);
        QCOMPARE(m_server->requests(Data::IpAccessType).last().action(), int(Data::DeleteAction));
        QVERIFY(LinkFixture::waitFor([page] { return page->treeWidget->topLevelItemCount() == 1 && page->failure->isHidden(); }));
        // An empty function ends the replacement made above, so a later dialog is not filled in by
        // this test's code.
        SettingsDialogIpAccess::setDialogRun(SettingsDialogIpAccess::DialogRun());
        m_dialog->pageButton(SettingsDialog::Users)->click();
    }

    // A rule list the server does not give (refused, or not within the page's 20 seconds) is
    // said, not shown as a list without rules. The test ends the page's wait itself instead of
    // waiting it out.
    void ipRuleListNotGivenIsSaid_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("refused") << true;
        QTest::newRow("not answered in 20 s") << false;
    }

    void ipRuleListNotGivenIsSaid()
    {
        QFETCH(bool, answered);
        DevServer::Handler rules;
        m_server->run([&](DevServer &server, Store &) {
            rules = server.takeOver(Data::IpAccessListType);
            if (answered) {
                server.setHandler(Data::IpAccessListType, [&server](ServerSession *session, const Data::Request &request) {
                    server.answer(session, answerTo(request, Data::StatusFailed));
                });
            } else {
                // The request is kept without an answer, which leaves the page waiting just as it
                // would with a server that does not reply.
                server.hold(Data::IpAccessListType);
            }
        });
        const int asked = m_server->requests(Data::IpAccessListType).size();
        // The page reads its rules when it is first shown.
        SettingsDialog dialog;
        // A dialog of its own is needed: the page of m_dialog has already loaded its rules in
        // ipAccessRules.
        dialog.currentChanged(SettingsDialog::IpAccess);
        SettingsDialogIpAccess *page = dialog.ipAccessPage();
        // The outcomes are kept in variables and checked at the end. A QVERIFY that failed here
        // would leave before the server has its own handler back, and the following tests would
        // fail with it.
        bool waited = true;
        if (!answered) {
            // Nothing is said while the server may still answer; the page's own wait ends it.
            waited = LinkFixture::waitFor([&] { return m_server->requests(Data::IpAccessListType).size() > asked; })
                && page->failure->isHidden()
                && m_socket->expireWaiting(Data::IpAccessListType) == QList<int>{20000};
        }
        const bool said = LinkFixture::waitFor([page] { return !page->failure->isHidden(); });
        // Releases the held request and puts the real handler back, in both the refused and the
        // unanswered case, before any check can end the test.
        m_server->run([&](DevServer &server, Store &) {
            server.release(Data::IpAccessListType);
            server.setHandler(Data::IpAccessListType, rules);
        });
        QVERIFY(waited);
        QVERIFY(said);
        QCOMPARE(page->failure->text(), QStringLiteral("IP reeglite laadimine ebaõnnestus."));
        QCOMPARE(page->treeWidget->topLevelItemCount(), 0);
    }

    // A user the server does not give is not opened: the page says so instead of editing a copy.
    void userRecordNotGivenIsNotOpened()
    {
        DevServer::Handler users;
        m_server->run([&](DevServer &server, Store &) {
            users = server.takeOver(Data::UserType);
            // Refuses only the reading of a single user: no action, with a userId. Everything else
            // goes on to the handler taken over above, so the list and other user requests keep
            // working.
            server.setHandler(Data::UserType, [&server, users](ServerSession *session, const Data::Request &request) {
                if (request.action() == Data::NoAction && request.parameters().contains(QStringLiteral("userId")))
                    return server.answer(session, answerTo(request, Data::StatusFailed));
                users(session, request);
            });
        });
        const int row = rowOf(list(), QStringLiteral("mari"));
        QVERIFY(row >= 0);
        m_users->view->setCurrentIndex(list()->index(row, 1));
        m_users->editUser();
        // Kept in a variable so that the normal handler is back on the server before a failed
        // check can end the test.
        const bool said = LinkFixture::waitFor(
            [this] { return m_users->status->text().contains(QStringLiteral("Kasutaja andmete laadimine ebaõnnestus.")); });
        m_server->run([&](DevServer &server, Store &) { server.setHandler(Data::UserType, users); });
        QVERIFY(said);
        QVERIFY(!m_users->isEditing());
    }

    void deletingADoctorWithVisits()
    {
        // Three coming visits of hooldus on two days, one cancelled (status 6) on a third.
        m_server->run([](DevServer &, Store &store) {
            const QDate today = QDate::currentDate();
            // Pairs of days from today and appointment status. Two visits share the third day, so
            // the question has to name that date once, and the cancelled one on the seventh day
            // must not be named at all.
            const QList<QPair<int, int>> visits = {{3, 1}, {3, 1}, {5, 2}, {7, 6}};
            for (const auto &visit : visits) {
                Data::Appoint appoint;
                appoint.setAppDate(today.addDays(visit.first));
                appoint.setAppStart(QTime(9, 0));
                appoint.setAppDoc(7);
                appoint.setAppStatusId(quint8(visit.second));
                storeAppointment(store, appoint);
            }
        });
        m_users->view->setCurrentIndex(list()->index(rowOf(list(), QStringLiteral("hooldus")), 1));
        const int saves = m_server->requests(Data::UserType).size();
        m_answer = QMessageBox::No;
        m_users->deleteUser();
        QVERIFY2(m_question.startsWith(QLatin1String("Sellel arstil on tulevikus visiite!")), qPrintable(m_question));
        QVERIFY(m_question.endsWith(QLatin1String("Kas oled kindel, et soovid arsti \"Hugo Hooldaja\" kustutada?\n")));
        // The text searched for is 15 characters long, counting the line break, the space and the
        // tab, so this is where the first date begins. The dates end at the next empty line and
        // are separated by a line break and a tab.
        const int from = m_question.indexOf(QStringLiteral("Kuupäevadel:\n \t")) + 15;
        const QStringList dates = m_question.mid(from, m_question.indexOf(QLatin1String("\n\n"), from) - from)
                                      .split(QStringLiteral("\n\t"));
        const QDate today = QDate::currentDate();
        QVERIFY2(dates.size() == 2, qPrintable(m_question));
        QCOMPARE(dates, (QStringList{today.addDays(3).toString(QStringLiteral("dd.MM.yyyy")),
                                     today.addDays(5).toString(QStringLiteral("dd.MM.yyyy"))}));
        // The answer was No, so no user request may have been sent since the count was taken.
        QCOMPARE(m_server->requests(Data::UserType).size(), saves);
        const Data::Request asked = m_server->requests(Data::ClientAppointListType).last();
        QCOMPARE(asked.parameter(QStringLiteral("doctorId")).toUInt(), 7u);

        // "Coming" is by the server's clock: four days ahead of this workstation's, the visits of
        // the third day are past.
        {
            QMutexLocker lock(&m_host.mutex);
            // The host's clock is changed under its mutex. With today + 4 as the server's date,
            // the visits on day 3 are past and only day 5 is left to be named.
            m_host.serverTime = QDateTime(today.addDays(4), QTime(12, 0));
        }
        m_users->deleteUser();
        {
            QMutexLocker lock(&m_host.mutex);
            m_host.serverTime = QDateTime();
        }
        // The date asked from is the server's and not this computer's, which shows that the past
        // visits are left out of the question by the request's own starting date.
        QCOMPARE(m_server->requests(Data::ClientAppointListType).last().parameter(QStringLiteral("fromDate")).toDate(),
                 today.addDays(4));
        QVERIFY2(m_question.contains(QStringLiteral("Kuupäevadel:\n \t%1\n\n").arg(today.addDays(5).toString(QStringLiteral("dd.MM.yyyy")))),
                 qPrintable(m_question));
        QCOMPARE(m_server->requests(Data::UserType).size(), saves);

        // A check that fails is said to have failed.
        DevServer::Handler saved;
        m_server->run([&](DevServer &server, Store &) {
            saved = server.takeOver(Data::ClientAppointListType);
            server.setHandler(Data::ClientAppointListType, [&server](ServerSession *session, const Data::Request &request) {
                server.answer(session, answerTo(request, Data::StatusFailed));
            });
        });
        // A failed check must not look like a doctor without visits. The user is still asked, in
        // other words, and the answer No still keeps the record untouched.
        m_users->deleteUser();
        QCOMPARE(m_question, QStringLiteral("Tulevaste visiitide kontroll ebaõnnestus. Kas kustutada siiski?"));
        m_server->run([&](DevServer &server, Store &) { server.setHandler(Data::ClientAppointListType, saved); });
        QCOMPARE(m_server->requests(Data::UserType).size(), saves);
        // Back to Yes for the tests that follow; deleteAndRestore also sets it for itself.
        m_answer = QMessageBox::Yes;
    }

    void deleteAndRestore()
    {
        const quint32 id = m_model->doctorListModel()->userByName(QStringLiteral("uno")).id();
        const int row = rowOf(list(), QStringLiteral("uno"));
        m_users->view->setCurrentIndex(list()->index(row, 1));
        m_answer = QMessageBox::Yes;
        m_users->status->clear();
        m_users->deleteUser();
        // This user has no coming visits, so the short question appears without a list of dates.
        QCOMPARE(m_question, QStringLiteral("Oled kindel, et soovid kasutaja \"Uno Uus\" kustutada?"));
        QVERIFY(saved());
        QVERIFY(LinkFixture::waitFor([&] { return rowOf(list(), QStringLiteral("uno")) < 0; }));
        // Deleting marks the record and keeps it, so the same id can be brought back further down.
        QCOMPARE(stored(id).param(QStringLiteral("deleted")).toInt(), 1);

        // A new user with the code of the deleted one: Yes restores the old account, and only that.
        m_users->refreshList();
        // The form can only offer the old account if the client knows of the deleted user, so the
        // refreshed list has to arrive before the new user is typed in.
        QVERIFY(LinkFixture::waitFor([&] { return m_model->doctorListModel()->deletedUserBySsid(QStringLiteral("38001010009")).id() == id; }));
        const int saves = m_server->requests(Data::UserType).size();
        m_users->addUser();
        m_users->SS->setText(QStringLiteral("38001010009"));
        m_users->firstName->setText(QStringLiteral("Uno"));
        m_users->lastName->setText(QStringLiteral("Uus"));
        m_users->saveUser();
        QVERIFY(LinkFixture::waitFor([&] { return rowOf(list(), QStringLiteral("uno")) >= 0; }));
        QCOMPARE(stored(id).param(QStringLiteral("deleted")).toInt(), 0);
        // One user request in all: the restore takes the place of adding, so no second account
        // with the same personal code is created. The id checked above is the old one.
        QCOMPARE(m_server->requests(Data::UserType).size(), saves + 1);
        // The pushed change can show the row before the restore's own answer closes the form.
        QVERIFY(LinkFixture::waitFor([&] { return !m_users->isEditing(); }));
    }
};

// Makes the application object that widgets need and runs the private slots in order. The class is
// declared in this .cpp file and uses Q_OBJECT, so the .moc file has to be included after it.
QTEST_MAIN(UsersRoundTripTest)
#include "tst_usersroundtrip.moc"
