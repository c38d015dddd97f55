// The personal settings window against the stand-in server: the frame's pages, the own data's
// checks, the own save (only the page's fields, an administrator's change kept, the new password
// taking the next login) and the preferences' defaults.

#include "client/src/usersettings/usersettingsdialog.h"
#include "client/src/usersettings/printgroup.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/payments/terminaldialog.h"
#include "client/src/settings/settings.h"
#include "client/src/cache/doctorlistmodel.h"
#include "data/stream/requesttype.h"
#include "client/src/cache/createtables.h"
#include "client/src/kit/favoritemodel.h"
#include "client/src/bills/pricelistmodel.h"
#include "data/records/favorites.h"
#include "devserver/codetables.h"
#include "devserver/demodata.h"
#include "devserver/favourites.h"
#include "devserver/users.h"
#include "tests/admin/adminfixture.h"
#include "tests/support/devserverthread.h"
#include "tests/support/linkfixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeView>

namespace {

// The workstation's printers as the modal dialogs report them, for one test.
struct Printers
{
    // The names are captured by value, so the handler does not depend on the caller's list. Just
    // the printer handler is filled in; the others stay default while the object lives.
    explicit Printers(const QStringList &names)
    {
        ModalDialogs::Handlers handlers;
        handlers.printerNames = [names] { return names; };
        ModalDialogs::install(handlers);
    }
    // The handlers are global to the program, so default ones are put back when the test's scope
    // ends, also when a failed check returns early.
    ~Printers() { ModalDialogs::install(ModalDialogs::Handlers()); }
};

// Counts the changes of user records among the requests the server has recorded. The record spans
// the whole run, so a test takes the number before its action and compares it afterwards.
int ownSaves(DevServerThread &server)
{
    int count = 0;
    // The comparison gives 0 or 1, so requests of the same type with another action add nothing.
    for (const Data::Request &request : server.requests(Data::UserType))
        count += request.action() == Data::ChangeAction;
    return count;
}

// The rows a tree shows, depth first: "code name", or the name alone for a group.
QStringList shownRows(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QString code = model->index(row, 1, parent).data().toString();
        // Column 0 holds the name and column 1 the code. A code that is empty or "0" marks a
        // group, so a service reads "7010 Plomm, üks pind" and a group just "Ravi".
        rows << (code.isEmpty() || code == QLatin1String("0") ? index.data().toString()
                                                                : code + QLatin1Char(' ') + index.data().toString());
        // Children hang under the index of column 0, so that index is passed down and not the one
        // of the code column.
        rows << shownRows(model, index);
    }
    return rows;
}

// Searches depth first, a row before its children, and returns the index in the code column. The
// result is invalid when no row carries the code, for example because a filter hides it.
QModelIndex rowOfCode(const QAbstractItemModel *model, const QString &code, const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        if (model->index(row, 1, parent).data().toString() == code)
            return model->index(row, 1, parent);
        // The search goes down through column 0, where the children are, although the match itself
        // is made in column 1.
        const QModelIndex inner = rowOfCode(model, code, model->index(row, 0, parent));
        if (inner.isValid())
            return inner;
    }
    return QModelIndex();
}

// Counts the recorded favourites requests of one action over the whole run, so callers compare it
// with a number taken beforehand.
int favouriteRequests(DevServerThread &server, Data::RequestAction action)
{
    int count = 0;
    for (const Data::Request &request : server.requests(Data::FavoritesType))
        count += request.action() == action;
    return count;
}

} // namespace

// All tests share one server, one cache and one dialog, signed in as mari, whose id is 2. Qt Test
// runs the slots in the order they are declared, and what one test stores is seen by the next, so
// the order matters. Settings land in m_host.stored under an id and a key: 2 for mari's own, 0 for
// the common ones. Most tests change pages through currentChanged(), which reloads the page, and
// then read widgets, m_host.stored or the server's store. A test that opens another socket must
// make m_socket the instance again.
class UserSettingsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CacheDatabase> m_cache;
    std::unique_ptr<DevServerThread> m_server;
    LevelHost m_host;
    std::unique_ptr<Socket> m_socket;
    std::unique_ptr<Model> m_model;
    // A QPointer, so it turns null once the dialog is deleted.
    QPointer<UserSettingsDialog> m_dialog;
    // Holds the settings files written during the run, and removes them when the test object is
    // destroyed.
    QTemporaryDir m_settingsDir;

    // Gives a host the settings a Socket needs to reach the test server. The port and the
    // certificate file come from the running server, so m_server must exist before this is called.
    void point(FakeHost &host)
    {
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), m_server->port());
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        host.settings.insert(QStringLiteral("Server/timeout"), 30);
    }

    // Starts the socket, waits for the link and then for the authorization. It returns false when
    // either wait runs out, and the password is not sent before the link is connected.
    bool login(Socket &socket, const QString &name, const QString &password)
    {
        socket.start();
        if (!LinkFixture::waitFor([&] { return socket.linkState() == Socket::Connected; }))
            return false;
        socket.loginWithPassword(name, password);
        return LinkFixture::waitFor([&] { return socket.isAuthorized(); });
    }

    // Finds a widget of the shared dialog by its object name at any depth. The result is null if
    // the name or the type does not match, and most callers use it without a check, so renaming a
    // widget in the form breaks them.
    template<typename T>
    T *child(const char *name) const
    {
        return m_dialog->findChild<T *>(QLatin1String(name));
    }

    // A valid own form of mari, unlocked.
    void fillValid()
    {
        // Entering the page reloads and locks the form. The wait for the user name makes sure the
        // loaded data is in before the fields are overwritten, else a late load could undo them.
        m_dialog->currentChanged(UserSettingsDialog::Preferences);
        QTRY_COMPARE(child<QLineEdit>("userUsernameInput")->text(), QStringLiteral("mari"));
        // The fields are locked after a load, so the form is unlocked before it is filled.
        m_dialog->on_userChange_clicked();
        child<QLineEdit>("userEmailInput")->setText(QStringLiteral("mari@kliinik.ee"));
        child<QLineEdit>("userLicenseInput")->setText(QStringLiteral("D12345"));
        child<QComboBox>("userSpecialityInput")->setCurrentIndex(0);
        // Profiles that came selected from the server are kept, and the first row is chosen only
        // when there are none. ownSaveKeepsAdministratorsChangesAndTakesTheNewPassword relies on
        // this when it expects the stored profiles unchanged.
        auto *profiles = child<QListView>("userProfileInput");
        if (!profiles->selectionModel()->hasSelection())
            profiles->selectionModel()->select(profiles->model()->index(0, 1), QItemSelectionModel::Select);
    }

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // The workstation's files of this test only.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settingsDir.filePath(QStringLiteral("machine")));
        // Both scopes are redirected, since computerPageMovesOldKeysAndStoresEveryChange writes to
        // the user's and the machine's settings. QSettings applies a path only to objects created
        // after the call, so this comes before anything else reads settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.filePath(QStringLiteral("user")));
        // The cache database and its tables come first, because the fetched lists are written into
        // them further down.
        m_cache = std::make_unique<CacheDatabase>();
        cacheTables();
        m_server = std::make_unique<DevServerThread>();
        // The demo data and the request handlers are put into the server before the first socket
        // connects, so the login already finds its user.
        m_server->run([](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            installUsers(server);
            installCodeTables(server);
            installFavourites(server);
        });
        // Must follow the start of the server, whose port it reads.
        point(m_host);
        m_socket = std::make_unique<Socket>(&m_host);
        m_model = std::make_unique<Model>();
        QVERIFY(login(*m_socket, QStringLiteral("mari"), QStringLiteral("zuvelo")));
        // Being authorized is not taken as having the user record. The id is waited for
        // separately, as the expected settings of this class are stored under 2.
        QVERIFY(LinkFixture::waitFor([] { return Socket::user().id() == 2; }));
        CreateTables tables(nullptr);
        // Sends a bare request of the given type and waits for the answer. The wait of 6000 is
        // longer than the 5000 given to the request, so the request can run out first; a default
        // Response stands for no result.
        const auto fetch = [&](Data::RequestType type) {
            return m_socket->send(Data::Request(type), 5000).waitForResult(6000, Data::Response());
        };
        // Price lists and favourites are written to the cache before the dialog is made, so the
        // services page has rows to offer on its first visit.
        QVERIFY(tables.createPriceListMasterList(fetch(Data::PriceListMasterType)));
        QVERIFY(tables.createPriceList(fetch(Data::PriceListType)));
        QVERIFY(tables.createFavoriteList(fetch(Data::FavoritesListType)));
        // Shown once here and kept open, as later tests need an exposed window for its position
        // and for the rows' rectangles.
        m_dialog = new UserSettingsDialog;
        m_dialog->show();
    }

    void cleanupTestCase()
    {
        // Taken down in the reverse order of the setup: the dialog before the model and the
        // socket, the socket before its server, and the cache last.
        delete m_dialog;
        m_model.reset();
        m_socket.reset();
        m_server.reset();
        m_cache.reset();
    }

    void frameShowsBuiltPagesAndReloadsOwnData()
    {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Kasutaja seaded"));
        QStringList shown;
        // isVisibleTo() tells whether a button would show with the dialog, so buttons hidden on
        // purpose are left out. The order of the found children is part of the expected list.
        for (QToolButton *button : m_dialog->findChild<QFrame *>(QStringLiteral("toolBar"))->findChildren<QToolButton *>()) {
            if (button->isVisibleTo(m_dialog))
                shown << button->text();
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("Minu andmed"), QStringLiteral("Töögraafik"), QStringLiteral("Diagnoosid"),
                               QStringLiteral("Teenused"), QStringLiteral("Printimine")}));
        m_dialog->currentChanged(UserSettingsDialog::Preferences);
        QTRY_COMPARE(child<QLineEdit>("userUsernameInput")->text(), QStringLiteral("mari"));
        QVERIFY(!child<QWidget>("userGroupWidget")->isEnabled());
        m_dialog->on_userChange_clicked();
        QVERIFY(child<QWidget>("userGroupWidget")->isEnabled());
        // An edit that is not saved. Leaving the page and coming back must drop it and lock the
        // form again, with the change button offered and the save button hidden.
        child<QLineEdit>("userPhoneInput")->setText(QStringLiteral("999"));
        m_dialog->currentChanged(UserSettingsDialog::Rhk);
        m_dialog->currentChanged(UserSettingsDialog::Preferences);
        QVERIFY(!child<QWidget>("userGroupWidget")->isEnabled());
        QVERIFY(child<QLineEdit>("userPhoneInput")->text() != QStringLiteral("999"));
        QVERIFY(child<QToolButton>("userChange")->isEnabled());
        QVERIFY(child<QToolButton>("userSave")->isHidden());
    }

    // The services of a category filter by code and name as typed; a double-click or the menu adds a
    // service once (the server is sent the code, then the name), and removes it again.
    void favouriteServices()
    {
        m_dialog->currentChanged(UserSettingsDialog::Services);
        auto *categories = child<QComboBox>("serviceCategories");
        QStringList labels;
        for (int i = 0; i < categories->count(); ++i)
            labels << categories->itemText(i);
        QCOMPARE(labels, (QStringList{QStringLiteral("Hambaravi"), QStringLiteral("Hambaproteesid"), QStringLiteral("Ortodontia"),
                                      QStringLiteral("Näo- ja lõualuukirurgia"), QStringLiteral("TK üldine"),
                                      QStringLiteral("Firma koodid"), QStringLiteral("Kaubad")}));
        // A second visit keeps each category once.
        m_dialog->currentChanged(UserSettingsDialog::Rhk);
        m_dialog->currentChanged(UserSettingsDialog::Services);
        QCOMPARE(categories->count(), 7);

        auto *services = child<QTreeView>("servicesThreeView");
        auto *code = child<QLineEdit>("serviceSearchCode");
        auto *desc = child<QLineEdit>("serviceSearchDesc");
        categories->setCurrentIndex(0);
        // The unfiltered tree is kept as a reference, and clearing the search must bring back
        // exactly these rows.
        const QStringList all = shownRows(services->model());
        QVERIFY2(all.contains(QStringLiteral("7010 Plomm, üks pind")) && all.contains(QStringLiteral("7020 Juureravi")),
                 qPrintable(all.join(QLatin1Char('|'))));
        QVERIFY(!all.contains(QStringLiteral("7001 Läbivaatus"))); // category 1 lies below the dentistry's first
        QVERIFY(services->isColumnHidden(2) && !services->isColumnHidden(1));
        // Only the address is kept, to be compared after the searches.
        QObject *proxy = services->model();

        struct Case
        {
            QString code, desc;
            QStringList codes;
        };
        // Both fields must match: 7020 is Juureravi, so with "plomm" nothing is left. The
        // description ignores case, and a code of nothing but blanks does not limit the result,
        // while " 70" is compared with its blank and finds nothing.
        const QList<Case> cases = {
            {QStringLiteral("701"), QString(), {QStringLiteral("7010"), QStringLiteral("7011")}},
            {QStringLiteral(" 70"), QString(), {}}, // spaces are searched as typed
            {QStringLiteral("   "), QStringLiteral("PLOMM"), {QStringLiteral("7010"), QStringLiteral("7011")}},
            {QString(), QStringLiteral("kaks"), {QStringLiteral("7011")}},
            {QStringLiteral("7020"), QStringLiteral("plomm"), {}},
        };
        for (const Case &c : cases) {
            code->setText(c.code);
            desc->setText(c.desc);
            QStringList codes;
            // shownRows() puts the code first, so a leading digit tells a service from a group,
            // and the part before the first blank is the code: "7011 ..." gives 7011.
            for (const QString &row : shownRows(services->model())) {
                if (row.at(0).isDigit())
                    codes << row.section(QLatin1Char(' '), 0, 0);
            }
            QCOMPARE(codes, c.codes);
            // Groups, which have no code, stay whatever is typed.
            QVERIFY(shownRows(services->model()).contains(QStringLiteral("Ravi")));
        }
        QCOMPARE(services->model(), proxy); // refiltered, never replaced
        child<QPushButton>("clearServiceSearchButton")->click();
        QVERIFY(code->text().isEmpty() && desc->text().isEmpty());
        QCOMPARE(shownRows(services->model()), all);

        // Added by a double-click: code then name, sent once; a second time changes nothing.
        auto *favourites = child<QTreeView>("favoriteServicesThreeView");
        // Taken before the action, as the server's record goes on growing through the run.
        const int adds = favouriteRequests(*m_server, Data::AddAction);
        // moveServiceToFavorites() works on the current row of the tree, so the row is made
        // current first. The search has to be cleared by now, or the row might be filtered out.
        services->setCurrentIndex(rowOfCode(services->model(), QStringLiteral("7010")));
        m_dialog->moveServiceToFavorites();
        QCOMPARE(favourites->model()->rowCount(), 1);
        QCOMPARE(favourites->model()->index(0, FavoriteModel::Alias).data().toString(), QStringLiteral("7010"));
        QCOMPARE(favourites->model()->index(0, FavoriteModel::Text).data().toString(), QStringLiteral("Plomm, üks pind"));
        QCOMPARE(favourites->model()->headerData(FavoriteModel::Alias, Qt::Horizontal).toString(), QStringLiteral("Kood"));
        QVERIFY(favourites->isColumnHidden(FavoriteModel::Id) && !favourites->isColumnHidden(FavoriteModel::Text));
        // The row appears in the list at once, but the request reaches the server's thread later,
        // so its arrival is waited for before the last request is read.
        QVERIFY(LinkFixture::waitFor([&] { return favouriteRequests(*m_server, Data::AddAction) == adds + 1; }));
        const Data::Request added = m_server->requests(Data::FavoritesType).last();
        QCOMPARE(added.action(), Data::AddAction);
        const Data::Favorites sent = added.parameter(QStringLiteral("data")).value<Data::Favorites>();
        QCOMPARE(sent.alias(), QStringLiteral("7010"));
        // The same type number selects the rows of favoriteList in the query further down.
        QCOMPARE(int(sent.typeId()), 43);
        // The current row is still 7010, which is a favourite already, so the list must stay at
        // one row.
        m_dialog->moveServiceToFavorites();
        QCOMPARE(favourites->model()->rowCount(), 1);

        // A favourite has no add menu; another service has one, which adds it.
        const QPoint at = services->visualRect(services->currentIndex()).center();
        m_dialog->servicesCustomContextMenu(at);
        QVERIFY(!QApplication::activePopupWidget());
        services->setCurrentIndex(rowOfCode(services->model(), QStringLiteral("7020")));
        QString offered;
        // The menu call does not return until the menu is closed, so the timer is set beforehand
        // and fires inside the menu's own event loop. It notes the first action's text, triggers
        // it and closes the menu. Without a menu, offered stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                offered = menu->actions().value(0)->text();
                menu->actions().value(0)->trigger();
                menu->close();
            }
        });
        m_dialog->servicesCustomContextMenu(services->visualRect(services->currentIndex()).center());
        QCOMPARE(offered, QStringLiteral("&Lisa lemmikute hulka"));
        QCOMPARE(favourites->model()->rowCount(), 2);

        // The server's id arrives; removing by double-click sends the deletion.
        QVERIFY(LinkFixture::waitFor([&] {
            // Counts the cached favourites of this type that have a positive id. Both added
            // services, 7010 and 7020, must have one before the removal is tried.
            QSqlQuery query(QStringLiteral("SELECT count(*) FROM favoriteList WHERE typeId=43 AND id>0"));
            return query.next() && query.value(0).toInt() == 2;
        }));
        // The page is entered again once the ids are in the table, and only then is a row picked
        // for removal.
        m_dialog->currentChanged(UserSettingsDialog::Services);
        const int deletions = favouriteRequests(*m_server, Data::DeleteAction);
        // removeServiceFromFavorites() takes the current row of the favourites list. The next
        // check makes sure that this is 7010, so that 7020 is the one left.
        favourites->setCurrentIndex(favourites->model()->index(0, FavoriteModel::Alias));
        QCOMPARE(favourites->currentIndex().data().toString(), QStringLiteral("7010"));
        m_dialog->removeServiceFromFavorites();
        QCOMPARE(favourites->model()->rowCount(), 1);
        QCOMPARE(favourites->model()->index(0, FavoriteModel::Alias).data().toString(), QStringLiteral("7020"));
        QVERIFY(LinkFixture::waitFor([&] { return favouriteRequests(*m_server, Data::DeleteAction) == deletions + 1; }));
        // The menu of the favourites list appears only over a favourite.
        m_dialog->favoriteServicesCustomContextMenu(QPoint(5, favourites->viewport()->height() - 2));
        // The point lies two pixels above the lower edge of the list, below its single remaining
        // row, so no favourite is under it.
        QVERIFY(!QApplication::activePopupWidget());
    }

    void favouriteServiceCategoriesInSpecialtyMode()
    {
        // Id 0 holds the settings common to all users. The flag is set before a new dialog is
        // made, because the shared one has already filled its categories.
        m_host.stored.insert({0, QByteArrayLiteral("Specialtys/enabled")}, true);
        QPointer<UserSettingsDialog> dialog = new UserSettingsDialog;
        dialog->currentChanged(UserSettingsDialog::Services);
        auto *categories = dialog->findChild<QComboBox *>(QStringLiteral("serviceCategories"));
        QStringList labels;
        for (int i = 0; i < categories->count(); ++i)
            labels << categories->itemText(i);
        // The flag and the dialog are removed before the comparison, since a failed QCOMPARE
        // returns at once and would leave them to later tests.
        m_host.stored.remove({0, QByteArrayLiteral("Specialtys/enabled")});
        delete dialog;
        // In this mode the four leading categories, Hambaravi to Näo- ja lõualuukirurgia, are not
        // offered, and the other three keep their order.
        QCOMPARE(labels, (QStringList{QStringLiteral("TK üldine"), QStringLiteral("Firma koodid"), QStringLiteral("Kaubad")}));
    }

    // The services offered are those of the price list in force on the server's date, whatever this
    // workstation's clock says: the demo lists start on 1 January 2025 and 1 January 2026.
    void favouriteServicesOfTheServersPriceList()
    {
        // The server's date is put on the other side of 1 January 2026 from the workstation's. A
        // choice made by the local clock would then pick the other price list and fail, in
        // whichever year the test runs.
        const bool workstationIn2026 = QDate::currentDate() >= QDate(2026, 1, 1);
        const QDate serverDay = workstationIn2026 ? QDate(2025, 6, 1) : QDate(2026, 6, 1);
        {
            // The host's time is changed under its mutex. The inner block releases the lock before
            // the dialog is made.
            QMutexLocker lock(&m_host.mutex);
            m_host.serverTime = QDateTime(serverDay, QTime(12, 0));
        }
        QPointer<UserSettingsDialog> dialog = new UserSettingsDialog;
        dialog->currentChanged(UserSettingsDialog::Services);
        auto *categories = dialog->findChild<QComboBox *>(QStringLiteral("serviceCategories"));
        // Each category carries its model as item data, and the first one is checked. If the cast
        // fails, master becomes -1, which matches neither list, so the test fails instead of
        // reading through a null pointer.
        auto *dentistry = qobject_cast<PriceListModel *>(categories->itemData(0).value<QObject *>());
        const int master = dentistry ? int(dentistry->masterId()) : -1;
        {
            QMutexLocker lock(&m_host.mutex);
            // An invalid time takes the set date back, so the following tests do not run on it.
            m_host.serverTime = QDateTime();
        }
        delete dialog;
        // With the server in June 2025 list 1 is expected, and with the server in June 2026 list
        // 2.
        QCOMPARE(master, workstationIn2026 ? 1 : 2);
    }

    // As designed (1200 x 800) the window is larger than a 1366 x 768 screen: shown, it lies
    // within the screen's free area, title bar and frame included, and its pages scroll inside it.
    // (The test screen is 800 x 600.)
    void theWindowKeepsWithinTheScreen()
    {
        // Position and size are read only after the window system has shown the window, as they
        // may still change until then.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.data()));
        const QRect room = m_dialog->screen()->availableGeometry();
        const QSize frame = WindowPlacement::frameAllowance(m_dialog.data());
        // pos() includes the window frame but size() does not, so the allowance for the frame is
        // added to the size to get the whole outer rectangle.
        const QRect framed(m_dialog->pos(), m_dialog->size() + frame);
        QVERIFY2(room.contains(framed), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                       .arg(framed.x()).arg(framed.y()).arg(framed.width())
                                                       .arg(framed.height()).arg(room.width()).arg(room.height())));
        auto *pages = child<QWidget>("scrollArea");
        QVERIFY(pages && pages->isVisible());
        // The scroll area may lie deeper in the dialog, so its corner is mapped to the dialog's
        // coordinates before the two rectangles are compared.
        QVERIFY(m_dialog->rect().contains(QRect(pages->mapTo(m_dialog.data(), QPoint(0, 0)), pages->size())));
    }

    // Every signed-in user keeps her own phone, e-mail and password: the form opens locked,
    // "Muuda" unlocks it, and the save reaches the server, the new password taking the next login.
    void ownRecordOfEveryLevel_data()
    {
        // The types streamed into a row must match the columns exactly, hence 40u for the quint32
        // id and the int() around the level flags.
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<int>("level");
        // Each row has an id and a name of its own, because the test adds the user to the shared
        // server's store.
        QTest::newRow("receptionist") << QStringLiteral("liisa") << 40u << int(Data::User::ReceptionLevel);
        QTest::newRow("manager") << QStringLiteral("toomas") << 41u << int(Data::User::ManagerLevel | Data::User::BillsLevel);
    }

    void ownRecordOfEveryLevel()
    {
        QFETCH(QString, name);
        QFETCH(quint32, id);
        QFETCH(int, level);
        // A user of her own: the save is sent on to mari's session, whose list the other tests read.
        m_server->run([&](DevServer &, Store &store) {
            Data::User user;
            user.setId(id);
            user.setUserName(name);
            user.setFirstName(QStringLiteral("Test"));
            user.setLastName(name);
            user.setLevel(level);
            store.addUser(user, QStringLiteral("zuvelo"));
        });
        // A host of her own keeps this user's stored settings apart from those of mari in m_host.
        FakeHost ownHost;
        point(ownHost);
        Socket own(&ownHost);
        // The dialog has no socket passed to it and works with the current instance, so the new
        // socket is made the instance before the dialog is created.
        Socket::makeInstance(&own);
        QVERIFY(login(own, name, QStringLiteral("zuvelo")));
        QVERIFY(LinkFixture::waitFor([id] { return Socket::user().id() == id; }));
        QPointer<UserSettingsDialog> dialog = new UserSettingsDialog;
        dialog->show();
        // Looks in this test's own dialog, whereas child() would search the shared one.
        const auto field = [&dialog](const char *object) { return dialog->findChild<QLineEdit *>(QLatin1String(object)); };
        QTRY_COMPARE(field("userUsernameInput")->text(), name);
        QVERIFY(!field("userPhoneInput")->isEnabled());
        auto *change = dialog->findChild<QToolButton *>(QStringLiteral("userChange"));
        QVERIFY(change->isEnabled());
        // A real click and not a direct call to the slot, so the button's connection is tested as
        // well.
        QTest::mouseClick(change, Qt::LeftButton);
        for (const char *object : {"userPhoneInput", "userEmailInput", "userPasswordInput", "userPasswordAgainInput"})
            QVERIFY2(field(object)->isEnabled(), object);
        field("userPhoneInput")->setText(QStringLiteral("5550%1").arg(id));
        field("userEmailInput")->setText(name + QStringLiteral("@kliinik.ee"));
        field("userPasswordInput")->setText(QStringLiteral("Uusparool9"));
        field("userPasswordAgainInput")->setText(QStringLiteral("Uusparool9"));
        dialog->on_userSave_clicked();
        // Read without waiting, so on_userSave_clicked() must come back with the server's answer
        // already shown.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("userStatusLabel"))->text(), QStringLiteral("Salvestamine õnnestus"));
        // The dialog goes first, while the socket it works with still exists.
        delete dialog;
        Data::User stored;
        // The store is read inside run(). The checks below rely on the function having finished
        // when run() returns, because it fills the local variable.
        m_server->run([&](DevServer &, Store &store) { stored = store.user(id); });
        // The same pattern as typed above: id 40 gives 555040.
        QCOMPARE(stored.phone(), QStringLiteral("5550%1").arg(id));
        QCOMPARE(stored.param(QStringLiteral("email")).toString(), name + QStringLiteral("@kliinik.ee"));
        FakeHost nextHost;
        point(nextHost);
        // A third connection with a host of its own shows that the server itself takes the new
        // password.
        Socket next(&nextHost);
        QVERIFY(login(next, name, QStringLiteral("Uusparool9")));
        // Both sockets of this test are local and end with it, so the shared one becomes the
        // instance again for the tests that follow.
        Socket::makeInstance(m_socket.get());
    }

    void levelDecidesDoctorFieldsAndUnlocking()
    {
        // Writes the level straight into the server's store and then reopens the page, so the
        // dialog learns of it by its own reload. The licence is written each time, which means
        // that an empty field is the form's decision and not missing data.
        const auto setLevel = [this](qint32 level) {
            m_server->run([level](DevServer &, Store &store) {
                Data::User mari = store.user(2);
                mari.setLevel(level);
                mari.setLicense("D12345");
                store.saveUser(mari, QByteArray());
            });
            m_dialog->currentChanged(UserSettingsDialog::Preferences);
        };
        setLevel(Data::User::ReceptionLevel);
        // The whole group is disabled while the form is locked, so isEnabled() would be false at
        // any level. isEnabledTo() leaves out the group's own state and shows whether the field
        // itself is disabled.
        QTRY_VERIFY(!child<QLineEdit>("userLicenseInput")->isEnabledTo(child<QWidget>("userGroupWidget")));
        QVERIFY(child<QLineEdit>("userLicenseInput")->text().isEmpty());
        QCOMPARE(child<QComboBox>("userSpecialityInput")->currentIndex(), -1);
        // A receptionist has no doctor's fields but may still change the rest of her data.
        QVERIFY(child<QToolButton>("userChange")->isEnabled());
        // With the service flag added to the doctor level the form cannot be unlocked at all, and
        // the stored licence is not shown.
        setLevel(Data::User::DoctorLevel | Data::User::ServiceLevel);
        QTRY_VERIFY(!child<QToolButton>("userChange")->isEnabled());
        QVERIFY(child<QLineEdit>("userLicenseInput")->text().isEmpty());
        // Ends at the plain doctor level, which the later tests need to unlock the form and edit
        // the licence.
        setLevel(Data::User::DoctorLevel);
        QTRY_COMPARE(child<QLineEdit>("userLicenseInput")->text(), QStringLiteral("D12345"));
        QVERIFY(child<QToolButton>("userChange")->isEnabled());
    }

    void printPageHasTwelveKindsBuiltOnce()
    {
        // Must be in place before the print page is entered. This is the shared dialog's first
        // visit to it, and the groups are built then and kept.
        Printers printers({QStringLiteral("Kabinet"), QStringLiteral("Vastuvõtt")});
        m_dialog->currentChanged(UserSettingsDialog::Print);
        const QList<PrintGroup *> groups = m_dialog->findChildren<PrintGroup *>();
        QCOMPARE(groups.size(), 12);
        m_dialog->on_btnPrintChange_clicked();
        QStringList fixed;
        for (PrintGroup *group : groups) {
            QVERIFY(group->isEnabled());
            // Two printers and the PDF choice, which comes last, at index 2.
            QCOMPARE(group->printers()->count(), 3);
            QCOMPARE(group->printers()->itemText(2), QStringLiteral("PDF-fail"));
            QCOMPARE(group->modes()->checkedId(), 0);
            // The recipe alone starts with A5, and the paper size "Kassa" is offered for bills and
            // for no other kind.
            QCOMPARE(group->paperSizes()->currentText(), group->key() == "print/RECIPE" ? QStringLiteral("A5") : QStringLiteral("A4"));
            QCOMPARE(group->paperSizes()->findText(QStringLiteral("Kassa")) >= 0, group->key() == "print/BILL");
            if (!group->paperSizes()->isEnabled())
                fixed << QString::fromLatin1(group->key());
        }
        // The paper size is fixed for these seven of the twelve kinds, listed in the order the
        // groups were built.
        QCOMPARE(fixed, (QStringList{"print/HKBILL", "print/HKPACK", "print/RECIPE", "print/TVL", "print/TABLE",
                                     "print/VISITPRINTOUT", "print/TEXT"}));
        // The first group is the one stored under print/BILL, as the checks after the save show.
        PrintGroup *bills = groups.first();
        bills->modes()->button(2)->setChecked(true);
        bills->printers()->setCurrentIndex(1);
        // Picked by its text, since its place in the list is not known here.
        bills->paperSizes()->setCurrentIndex(bills->paperSizes()->findText(QStringLiteral("Kassa")));
        // Another page and back: the edits stay, no second set of groups.
        m_dialog->currentChanged(UserSettingsDialog::Preferences);
        m_dialog->currentChanged(UserSettingsDialog::Print);
        QCOMPARE(m_dialog->findChildren<PrintGroup *>().size(), 12);
        QCOMPARE(bills->modes()->checkedId(), 2);
        m_dialog->on_btnPrintSave_clicked();
        QVERIFY(!bills->isEnabled());
        // A group is stored under three keys: the plain key holds the print mode, "custom" the
        // printer and "size" the paper. Index 1 above is therefore stored as the name Vastuvõtt.
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("print/BILL")}).toInt(), 2);
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("print/BILLcustom")}).toString(), QStringLiteral("Vastuvõtt"));
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("print/BILLsize")}).toString(), QStringLiteral("Kassa"));
        // The text group was not touched, yet it is stored too, with the values it showed: A4 and
        // the first printer.
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("print/TEXTsize")}).toString(), QStringLiteral("A4"));
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("print/TEXTcustom")}).toString(), QStringLiteral("Kabinet"));
    }

    // Without printers the PDF choice is listed, chosen and stored as the named printer.
    void printPageWithoutPrintersOffersThePdfChoice()
    {
        Printers none({});
        // The shared dialog has already built its groups with two printers, so a new one is needed
        // to see the page with none.
        QPointer<UserSettingsDialog> dialog = new UserSettingsDialog;
        dialog->currentChanged(UserSettingsDialog::Print);
        const QList<PrintGroup *> groups = dialog->findChildren<PrintGroup *>();
        QCOMPARE(groups.size(), 12);
        QCOMPARE(groups.at(5)->printers()->count(), 1);
        QCOMPARE(groups.at(5)->printers()->currentText(), QStringLiteral("PDF-fail"));
        dialog->on_btnPrintChange_clicked();
        dialog->on_btnPrintSave_clicked();
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("print/PROOFcustom")}).toString(), QStringLiteral("PDF-fail"));
        delete dialog;
    }

    void calendarPreferencesDefaultsRangesAndSave()
    {
        // Entering the page twice must not add the visit lengths twice, so the count of 4 is
        // checked after the second visit.
        m_dialog->currentChanged(UserSettingsDialog::WorkPlan);
        m_dialog->currentChanged(UserSettingsDialog::Preferences);
        m_dialog->currentChanged(UserSettingsDialog::WorkPlan);
        auto *length = child<QComboBox>("favVisitLength");
        QCOMPARE(length->count(), 4);
        QCOMPARE(length->currentText(), QStringLiteral("15 min"));
        QVERIFY(!child<QCheckBox>("workFavSatSun")->isChecked());
        QCOMPARE(child<QTimeEdit>("workFavStart")->time(), QTime(7, 0));
        QCOMPARE(child<QTimeEdit>("workFavEnd")->time(), QTime(20, 30));
        QVERIFY(!length->isEnabled());
        m_dialog->on_workFavChange_clicked();
        QVERIFY(length->isEnabled());
        // The start cannot go past 12:00, nor the end before it, so the start is at no time later
        // than the end. 13:00 becomes 12:00 and 11:00 becomes 12:00.
        child<QTimeEdit>("workFavStart")->setTime(QTime(13, 0));
        QCOMPARE(child<QTimeEdit>("workFavStart")->time(), QTime(12, 0));
        child<QTimeEdit>("workFavEnd")->setTime(QTime(11, 0));
        QCOMPARE(child<QTimeEdit>("workFavEnd")->time(), QTime(12, 0));
        // The latest end is 23:55, so 23:59 is cut back to it.
        child<QTimeEdit>("workFavEnd")->setTime(QTime(23, 59));
        QCOMPARE(child<QTimeEdit>("workFavEnd")->time(), QTime(23, 55));
        length->setCurrentIndex(2);
        m_dialog->on_workFavSave_clicked();
        QVERIFY(!length->isEnabled());
        // The stored value is the item's data and not its index: index 2 is stored as 3.
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("workFav/VisitLength")}).toInt(), 3);
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("workFav/End")}).toTime(), QTime(23, 55));
        // A stored length outside 1-4 shows (and would save) the shortest.
        m_host.stored.insert({2, QByteArrayLiteral("workFav/VisitLength")}, 9);
        m_dialog->currentChanged(UserSettingsDialog::WorkPlan);
        QCOMPARE(length->currentData().toInt(), 1);
    }

    // Each work kind but plain work wears the calendar's picture of its slots.
    void colourDialogShowsTheSlotPictures()
    {
        // makeColourDialog() hands the dialog over to the caller, so the smart pointer deletes it
        // when the test ends.
        std::unique_ptr<QDialog> dialog(m_dialog->makeColourDialog());
        const QStringList names = {"WorkWeb", "Office", "Lunch", "FirstAid", "Vacation", "Other"};
        for (const QString &name : names) {
            const QIcon icon = dialog->findChild<QPushButton *>(QStringLiteral("defColor") + name)->icon();
            QVERIFY2(!icon.pixmap(16, 16).isNull(), qPrintable(name));
        }
        QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("defColorWork"))->icon().isNull());
        // The button that opens the dialog shows its palette.
        m_dialog->currentChanged(UserSettingsDialog::WorkPlan);
        QVERIFY(!m_dialog->findChild<QPushButton *>(QStringLiteral("calColPicker"))->icon().pixmap(16, 16).isNull());
    }

    void colourDialogStoresAllSevenOrNothing()
    {
        // A colour saved earlier. The second dialog must show it, and resetting it must replace
        // it.
        m_host.stored.insert({2, QByteArrayLiteral("Cal/calColorLunch")}, QStringLiteral("#112233"));
        // Stands in for the colour picker, so a click gets #445566 at once and no window waits for
        // an answer.
        UserSettingsDialog::setColourChooser([](const QColor &, QWidget *) { return QColor(QStringLiteral("#445566")); });
        // A colour is chosen here and then cancelled, and no key for it may appear in the store.
        std::unique_ptr<QDialog> cancelled(m_dialog->makeColourDialog());
        cancelled->findChild<QPushButton *>(QStringLiteral("calColorWork"))->click();
        cancelled->findChild<QPushButton *>(QStringLiteral("colourCancel"))->click();
        QVERIFY(!m_host.stored.contains({2, QByteArrayLiteral("Cal/calColorWork")}));

        std::unique_ptr<QDialog> dialog(m_dialog->makeColourDialog());
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("calColorLunch"))->palette().color(QPalette::Button).name(),
                 QStringLiteral("#112233"));
        dialog->findChild<QPushButton *>(QStringLiteral("calColorWork"))->click();
        // Resets Lunch from #112233 to its default, #fefcab, while Work has just been given
        // #445566. The other five are left alone.
        dialog->findChild<QPushButton *>(QStringLiteral("defColorLunch"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("colourSave"))->click();
        const QStringList names = {"Work", "WorkWeb", "Office", "Lunch", "FirstAid", "Vacation", "Other"};
        // Saving writes every kind, the untouched ones with their defaults, such as #9e96a9 for
        // Office.
        for (const QString &name : names)
            QVERIFY2(m_host.stored.contains({2, "Cal/calColor" + name.toLatin1()}), qPrintable(name));
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("Cal/calColorWork")}).toString(), QStringLiteral("#445566"));
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("Cal/calColorLunch")}).toString(), QStringLiteral("#fefcab"));
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("Cal/calColorOffice")}).toString(), QStringLiteral("#9e96a9"));
        // The chooser is static and would outlive this test, so it is emptied here.
        UserSettingsDialog::setColourChooser({});
    }

    void computerPageMovesOldKeysAndStoresEveryChange()
    {
        {
            // The old keys lie in the user's settings. The block destroys the object before the
            // dialog is made, so its values are written out by then.
            Settings user;
            user.setValue(QStringLiteral("Terminal/IP"), QStringLiteral("10.1.1.7"));
            user.setValue(QStringLiteral("Terminal/port"), QStringLiteral("5000"));
            user.setValue(QStringLiteral("Terminal/Timeout"), 180);
            // The machine's port stored empty: the mark of a workstation whose keys have not moved.
            SettingsSystem().setValue(QStringLiteral("Terminal/port"), QString());
        }
        // The flag shows the computer page's button. It is read while the dialog is made, so it
        // can be removed straight after, and the shared dialog, made without it, keeps its button
        // hidden.
        m_host.stored.insert({0, QByteArrayLiteral("Modules/terminalIngenico")}, true);
        QPointer<UserSettingsDialog> dialog = new UserSettingsDialog;
        m_host.stored.remove({0, QByteArrayLiteral("Modules/terminalIngenico")});
        QVERIFY(!dialog->findChild<QToolButton *>(QStringLiteral("buttonComputer"))->isHidden());
        QVERIFY(m_dialog->findChild<QToolButton *>(QStringLiteral("buttonComputer"))->isHidden());
        // The first visit moves the keys: afterwards they are in the machine's settings and gone
        // from the user's.
        dialog->currentChanged(UserSettingsDialog::Computer);
        QCOMPARE(SettingsSystem().value(QStringLiteral("Terminal/IP")).toString(), QStringLiteral("10.1.1.7"));
        QCOMPARE(SettingsSystem().value(QStringLiteral("Terminal/Timeout")).toInt(), 180);
        {
            Settings user;
            // With fallbacks on, a key missing from the user's file is looked up in wider ones,
            // and the moved value could still be found there.
            user.setFallbacksEnabled(false);
            QVERIFY(!user.contains(QStringLiteral("Terminal/IP")));
        }
        auto *ip = dialog->findChild<QLineEdit *>(QStringLiteral("terminalIP"));
        auto *port = dialog->findChild<QLineEdit *>(QStringLiteral("terminalPort"));
        QCOMPARE(port->text(), QStringLiteral("5000"));
        // Every visit shows the stored values and rewrites nothing.
        SettingsSystem().setValue(QStringLiteral("Terminal/Timeout"), 240);
        dialog->currentChanged(UserSettingsDialog::Computer);
        QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("terminalTimeout"))->value(), 240);
        QCOMPARE(SettingsSystem().value(QStringLiteral("Terminal/port")).toString(), QStringLiteral("5000"));

        // There is no save button to press here. The key typed after the fourth character turns
        // 5000 into 50001, which must be stored at once.
        port->setFocus();
        port->setCursorPosition(4);
        QTest::keyClick(port, Qt::Key_1);
        QCOMPARE(SettingsSystem().value(QStringLiteral("Terminal/port")).toString(), QStringLiteral("50001"));
        // One changed field writes the whole set, including keys that had no value before.
        for (const char *key : {"Terminal/IP", "Terminal/Check", "Terminal/Log", "Terminal/Timeout"})
            QVERIFY2(SettingsSystem().contains(QLatin1String(key)), key);
        ip->setFocus();
        ip->selectAll();
        QTest::keyClick(ip, Qt::Key_Delete);
        // The input mask keeps its three dots when the field is emptied, and such a field is
        // stored as an empty string, not as the dots.
        QCOMPARE(ip->text(), QStringLiteral("..."));
        QCOMPARE(SettingsSystem().value(QStringLiteral("Terminal/IP")).toString(), QString());

        // No terminal at the address: the warning names it, nothing else happens.
        SettingsSystem().setValue(QStringLiteral("Terminal/IP"), QStringLiteral("127.0.0.1"));
        // Written directly to the settings while the edit fields keep their old text. The warning
        // below names these values, so the button works from what is stored.
        SettingsSystem().setValue(QStringLiteral("Terminal/port"), QStringLiteral("1"));
        // Set before the click, so that the failing connection attempt runs with these values.
        TerminalDialog::setTimings(20, 300, 300);
        QString warning;
        // Takes the place of the message box: it keeps title and text, parted by "|", and answers
        // Ok, so no window blocks the test.
        Questions::setAsk([&](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) {
            warning = title + QLatin1Char('|') + text;
            return QMessageBox::Ok;
        });
        dialog->findChild<QToolButton *>(QStringLiteral("btn_setXMLECRName"))->click();
        // Put back before the comparison, since the function refers to a local variable and a
        // failed QCOMPARE would return past this line.
        Questions::setAsk(Questions::Ask());
        QCOMPARE(warning, QStringLiteral("Toiming katkestatud|Ühenduse loomine terminaliga ebaõnnestus.\n\nTerminal: 127.0.0.1:1"));
        delete dialog;
    }

    void preferencesHaveTheirDefaults()
    {
        // Has to run before the first successful save of the shared dialog, as a save also stores
        // these boxes and the defaults would no longer show.
        m_dialog->currentChanged(UserSettingsDialog::Preferences);
        for (const char *box : {"systemTrayMessages", "visitAuto", "showChangelog"})
            QVERIFY2(child<QCheckBox>(box)->isChecked(), box);
        for (const char *box : {"namesBold", "timeLine", "billFocusRowDesc", "calendarMerge"})
            QVERIFY2(!child<QCheckBox>(box)->isChecked(), box);
        // In specialty mode one default turns around: billFocusRowDesc starts checked. The page is
        // entered again to read the flag.
        m_host.stored.insert({0, QByteArrayLiteral("Specialtys/enabled")}, true);
        m_dialog->currentChanged(UserSettingsDialog::Preferences);
        QVERIFY(child<QCheckBox>("billFocusRowDesc")->isChecked());
        m_host.stored.remove({0, QByteArrayLiteral("Specialtys/enabled")});
    }

    void checksRefuseBeforeSending_data()
    {
        // "again" is used in the password rows alone. "label" names the label that must turn red,
        // which for a differing repeat belongs to the second field.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty e-mail") << "userEmailInput" << "" << "" << "userEmailLabel";
        // Each password row breaks one rule and keeps the others: "Abcdef1" has a capital and a
        // digit but one character too few.
        QTest::newRow("seven characters") << "userPasswordInput" << "Abcdef1" << "Abcdef1" << "userPasswordLabel";
        QTest::newRow("no capital") << "userPasswordInput" << "abcdefg1" << "abcdefg1" << "userPasswordLabel";
        QTest::newRow("no digit") << "userPasswordInput" << "Abcdefgh" << "Abcdefgh" << "userPasswordLabel";
        QTest::newRow("blank at an end") << "userPasswordInput" << "Abcdefg1 " << "Abcdefg1 " << "userPasswordLabel";
        // š lies outside Latin-1, while the rest of the text would pass.
        QTest::newRow("not Latin-1") << "userPasswordInput" << "Abcdefg1š" << "Abcdefg1š" << "userPasswordLabel";
        QTest::newRow("repeat differs") << "userPasswordInput" << "Abcdefg1" << "Abcdefg2" << "userPasswordAgainLabel";
        // A second letter stands where a valid licence such as D12345 has its first digit.
        QTest::newRow("licence shape") << "userLicenseInput" << "DX1234" << "" << "userLicenseLabel";
        QTest::newRow("empty licence") << "userLicenseInput" << "" << "" << "userLicenseLabel";
        QTest::newRow("blank in user name") << "userUsernameInput" << "ma ri" << "" << "userUsernameLabel";
        QTest::newRow("empty first name") << "userFirstInput" << "" << "" << "userFirstLabel";
    }

    void checksRefuseBeforeSending()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, again);
        QFETCH(QString, label);
        // Everything else is made valid first, so only the field under test can cause the refusal.
        fillValid();
        child<QLineEdit>(input.toLatin1().constData())->setText(text);
        if (input == QLatin1String("userPasswordInput"))
            child<QLineEdit>("userPasswordAgainInput")->setText(again);
        // The number of saves must be the same afterwards, which shows that the refusal came from
        // the dialog and nothing was sent.
        const int before = ownSaves(*m_server);
        m_dialog->on_userSave_clicked();
        QCOMPARE(child<QLabel>(label.toLatin1().constData())->styleSheet(), QStringLiteral("color: red;"));
        // After a refusal the form stays unlocked and keeps the text as typed, so it can be
        // corrected.
        QVERIFY(child<QWidget>("userGroupWidget")->isEnabled());
        QCOMPARE(child<QLineEdit>(input.toLatin1().constData())->text(), text);
        QCOMPARE(ownSaves(*m_server), before);
    }

    void licenceIsUpperCased()
    {
        fillValid();
        // A small letter passes the check and is raised, so a12345 is shown as A12345 and the save
        // succeeds.
        child<QLineEdit>("userLicenseInput")->setText(QStringLiteral("a12345"));
        m_dialog->on_userSave_clicked();
        QCOMPARE(child<QLineEdit>("userLicenseInput")->text(), QStringLiteral("A12345"));
        QTRY_COMPARE(child<QLabel>("userStatusLabel")->text(), QStringLiteral("Salvestamine õnnestus"));
    }

    void ownSaveKeepsAdministratorsChangesAndTakesTheNewPassword()
    {
        // The form is loaded and filled once before the record changes behind it, then loaded anew
        // after the change.
        fillValid();
        // An administrator gives mari the manager right after her login.
        m_server->run([](DevServer &, Store &store) {
            // The change is made to the server's store directly. The level and userDesc are not
            // filled in on the form, so a save that sent a whole stale record would show up as a
            // lost level.
            Data::User mari = store.user(2);
            mari.setLevel(Data::User::DoctorLevel | Data::User::ManagerLevel);
            mari.setParam(QStringLiteral("userDesc"), QStringLiteral("CV"));
            store.saveUser(mari, QByteArray());
        });
        fillValid();
        child<QLineEdit>("userPhoneInput")->setText(QStringLiteral("5551234"));
        child<QLineEdit>("userPasswordInput")->setText(QStringLiteral("Uusparool9"));
        child<QLineEdit>("userPasswordAgainInput")->setText(QStringLiteral("Uusparool9"));
        m_dialog->on_userSave_clicked();
        QCOMPARE(child<QLabel>("userStatusLabel")->text(), QStringLiteral("Salvestamine õnnestus"));
        // After a successful save both password fields are emptied and the form is locked again.
        QVERIFY(child<QLineEdit>("userPasswordInput")->text().isEmpty());
        QVERIFY(child<QLineEdit>("userPasswordAgainInput")->text().isEmpty());
        QVERIFY(!child<QWidget>("userGroupWidget")->isEnabled());
        Data::User stored;
        m_server->run([&](DevServer &, Store &store) { stored = store.user(2); });
        QCOMPARE(stored.phone(), QStringLiteral("5551234"));
        QCOMPARE(stored.level(), Data::User::DoctorLevel | Data::User::ManagerLevel);
        // The licence is held as bytes, hence the comparison with a QByteArray.
        QCOMPARE(stored.license(), QByteArray("D12345"));
        // The profiles she left as they were stay as stored.
        QCOMPARE(stored.param(QStringLiteral("profile")).toString(), QStringLiteral("A66,A36"));

        FakeHost otherHost;
        point(otherHost);
        Socket other(&otherHost);
        QVERIFY(login(other, QStringLiteral("mari"), QStringLiteral("Uusparool9")));
        // The second socket is local, so the shared one is made the instance again. The new
        // password stays in force on the server, but the shared session is already signed in.
        Socket::makeInstance(m_socket.get());
    }

    // A changed choice of profiles is saved as chosen, and comes back selected.
    void profileChoiceIsSavedAndReread()
    {
        fillValid();
        auto *profiles = child<QListView>("userProfileInput");
        QAbstractItemModel *model = profiles->model();
        QVERIFY(model->rowCount() >= 2);
        QItemSelection chosen;
        QStringList expected;
        // Column 1 is what gets selected, and column 0 of the same row gives the code that is
        // stored.
        for (int row : {0, 1}) {
            chosen.select(model->index(row, 1), model->index(row, 1));
            expected << model->index(row, 0).data().toString();
        }
        // Both lists are sorted before they are compared, as the order of the stored codes does
        // not matter here.
        expected.sort();
        // If the first two rows were the demo's own profiles, the save would change nothing and
        // the test would prove nothing.
        QVERIFY(expected != (QStringList{QStringLiteral("A36"), QStringLiteral("A66")}));
        // Clears the selection loaded from the server, or the old profiles would be saved along
        // with the two new ones.
        profiles->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
        m_dialog->on_userSave_clicked();
        QCOMPARE(child<QLabel>("userStatusLabel")->text(), QStringLiteral("Salvestamine õnnestus"));
        Data::User stored;
        m_server->run([&](DevServer &, Store &store) { stored = store.user(2); });
        QStringList codes = stored.param(QStringLiteral("profile")).toString().split(QLatin1Char(','));
        codes.sort();
        QCOMPARE(codes, expected);
        m_dialog->currentChanged(UserSettingsDialog::Rhk);
        m_dialog->currentChanged(UserSettingsDialog::Preferences);
        // Counts one index per profile, because single cells of column 1 are selected and not
        // whole rows. The wait covers the reload after the page change.
        QTRY_COMPARE(profiles->selectionModel()->selectedIndexes().size(), 2);
        // Back to what the demo had, for the tests after this one.
        Data::User mari = stored;
        // Starts from the record as just stored, so nothing but the profiles is changed back.
        mari.setParam(QStringLiteral("profile"), QStringLiteral("A66,A36"));
        m_server->run([&](DevServer &, Store &store) { store.saveUser(mari, QByteArray()); });
    }

    void refusedSaveKeepsInputUnlocked()
    {
        fillValid();
        // The local list does not know kati; the server does and refuses the taken name.
        child<QLineEdit>("userUsernameInput")->setText(QStringLiteral("kati"));
        m_dialog->on_userSave_clicked();
        QCOMPARE(child<QLabel>("userStatusLabel")->text(), QStringLiteral("Salvestamine ebaõnnestus"));
        QVERIFY(child<QLabel>("userStatusLabel")->styleSheet().contains(QStringLiteral("red")));
        // A refusal by the server is handled like one by the dialog's own checks: the form stays
        // open with the typed name.
        QVERIFY(child<QWidget>("userGroupWidget")->isEnabled());
        QCOMPARE(child<QLineEdit>("userUsernameInput")->text(), QStringLiteral("kati"));
    }

    void preferencesAreStoredAtUserLevel()
    {
        // Also reloads the form, which the refused save before this left unlocked with a taken
        // name.
        fillValid();
        // Both boxes are set against their defaults: namesBold starts off and visitAuto on.
        child<QCheckBox>("namesBold")->setChecked(true);
        child<QCheckBox>("visitAuto")->setChecked(false);
        m_dialog->on_userSave_clicked();
        // Stored under mari's id 2, not under 0, so the choice applies to her alone.
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("Settings/namesBold")}).toBool(), true);
        QCOMPARE(m_host.stored.value({2, QByteArrayLiteral("Settings/visitAuto")}).toBool(), false);
    }
};

// Creates the application object that widgets need and runs the class. The moc file is included
// below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(UserSettingsTest)
#include "tst_usersettings.moc"
