// The manager's "Veeb" page against the stand-in: the API key's check, reveal, copy (taken off
// the clipboard a minute later) and renewal with their rights and action-log rows, the address
// copy, the seven portal options and the visit reasons' add, change and delete.

#include "client/src/cache/createtables.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/kit/questions.h"
#include "client/src/manager/managerdialog.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/codetables.h"
#include "devserver/onlinebooking.h"
#include "devserver/reports.h"
#include "devserver/reservations.h"
#include "tests/cache/modelfixture.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTreeView>
#include <QtTest>

namespace {

// These tests drive a real ManagerDialog through its widgets, found by object name, while an
// in-process server answers over a socket; they compare what the page shows with what the server
// holds. WebFixture signs the user in and fills the cache, and the recorders stand in for message
// boxes, questions and delayed calls, so nothing blocks or waits a minute. Each page test builds
// the fixture first, then its recorders, then the window, and calls tabChanged(5), whose first
// call makes the page ask about the key. The window is thus destroyed before the things it uses.
// The last test skips the window and sends its requests directly.
template <typename T>
T *webChild(ManagerDialog &window, const char *name)
{
    // The search needs both the name and the type to match, so a widget changed to another class
    // is reported as missing too. Callers use the result unchecked, and the warning then tells
    // which name failed.
    T *child = window.findChild<T *>(QLatin1String(name));
    if (!child)
        qWarning("no %s", name);
    return child;
}

// Box texts in the order they were shown. Tests compare the whole list, so an unexpected extra box
// fails them as well as a missing one.
QStringList webTexts(const RecordingNotifier &notifier)
{
    QStringList texts;
    for (const RecordingNotifier::Box &box : notifier.boxes) {
        // The template list is not this page's.
        if (!box.text.startsWith(QLatin1String("Dokumendi")))
            texts << box.text;
    }
    return texts;
}

// The signed-in user's link to a stand-in with the portal's settings, the reasons in the cache
// and the profiles "A36" (listed first) and "A3".
struct WebFixture
{
    ReportsFixture fixture;
    // A constructor cannot return a failure, so every test checks this before it builds a window.
    // Once false it stays false.
    bool ready = false;

    // The level decides what the server lets the user do; keyExists false starts the server with
    // an empty key.
    WebFixture(qint32 level, bool keyExists)
    {
        // The key is emptied after the online booking is installed, so that the installation
        // cannot put one back. With keyExists true nothing is set here and the key already in
        // place is used.
        ready = fixture.signIn(QStringLiteral("mari"), level, [keyExists](DevServer &server, Store &) {
            installCodeTables(server);
            installReservations(server);
            installReports(server);
            installOnlineBooking(server);
            if (!keyExists)
                setBookingApiKey(server, QString());
        });
        if (!ready)
            return;
        // The order matters twice: "A36" standing before "A3" would expose a match by prefix, and
        // reasons() picks "A3" as row 1.
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1,
                                {{"A36", "Alfa kirurgia"}, {"A3", "Beeta"}, {"A66", "Hambaravi"}, {"A54", "Parodontoloogia"}});
        reloadReasons();
    }

    // Fetches the reasons over the socket, writes them into the cache table and then has the model
    // read that table. A failed answer or a failed write clears ready; the && keeps an earlier
    // failure and skips the write after a bad status.
    void reloadReasons()
    {
        const Data::Response answer =
            fixture.socket->wait(Data::Request(Data::HPAppReasonListType, 0, QVariant(), QString()), 5000);
        ready = ready && answer.status() == Data::StatusSuccess && CreateTables::createHPAppReasonsList(answer);
        fixture.model->hpAppReasonModel()->select();
    }

    // Reads the key inside the server rather than by a request, so the calls here disturb neither
    // the request count in keyCheck() nor the log rows in keyHandling().
    QString serverKey()
    {
        QString key;
        fixture.server->run([&key](DevServer &server, Store &) { key = bookingApiKey(server); });
        return key;
    }

    // The names of the key's log rows, oldest first by id. Rows of other kinds are left out by the
    // prefix, so signing in and the like cannot upset the comparison.
    QStringList logClasses()
    {
        QStringList classes;
        fixture.server->run([&classes](DevServer &server, Store &) {
            QSqlQuery query(server.store()->database());
            query.exec(QStringLiteral("SELECT dataClass FROM actionLogRows WHERE dataClass LIKE 'API%' ORDER BY id"));
            while (query.next())
                classes << query.value(0).toString();
        });
        return classes;
    }
};

// Answers the questions without a modal box, which would otherwise stop the test. The hook is
// shared by the whole program and captures this object, so the destructor has to take it off.
struct AskRecorder
{
    QStringList titles;
    // Read at the moment of each question, so a test can change the answer between two clicks. The
    // default is the one that changes nothing.
    QMessageBox::StandardButton answer = QMessageBox::No;
    AskRecorder()
    {
        Questions::setAsk([this](QWidget *, const QString &title, const QString &, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            titles << title;
            return answer;
        });
    }
    ~AskRecorder() { Questions::setAsk(nullptr); }
};

// Keeps the delayed calls instead of starting timers: a test checks the delay in milliseconds and
// runs the call itself. As with the questions, the hook captures this object and is removed in the
// destructor.
struct LaterRecorder
{
    QList<int> delays;
    QList<std::function<void()>> runs;
    LaterRecorder()
    {
        ManagerDialog::setLater([this](int ms, QObject *, const std::function<void()> &run) {
            delays << ms;
            runs << run;
        });
    }
    ~LaterRecorder() { ManagerDialog::setLater(nullptr); }
};

// Looks the reason up by the id in column 1 and gives -1 when it is not listed. Tests call it
// again after each reload, because a row number found earlier may then belong to another reason.
int reasonRow(QAbstractItemModel *model, int id)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 1).data(Qt::EditRole).toInt() == id)
            return row;
    }
    return -1;
}

// selectedRows() counts a row only when all its columns are selected. The codes are sorted because
// the selection's order depends on how it was made.
QStringList selectedProfiles(QListView *list)
{
    QStringList codes;
    for (const QModelIndex &row : list->selectionModel()->selectedRows(0))
        codes << row.data().toString();
    codes.sort();
    return codes;
}

} // namespace

// Tests get their own server and window, but the clipboard is shared by the whole run, so a test
// that needs it empty must clear it first.
class TestManagerWeb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // The first showing checks for a key; only managers and administrators get an answer.
    void keyCheck_data()
    {
        // The types must match the QFETCH lines exactly, which is why the level's enum values are
        // cast to qint32 in the rows. An empty label stands both for no key and for a refused
        // check.
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("keyExists");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("copyOn");
        QTest::newRow("manager, key") << qint32(Data::User::ManagerLevel) << true << QStringLiteral("***") << true;
        QTest::newRow("administrator, key") << qint32(Data::User::AdministratorLevel) << true << QStringLiteral("***") << true;
        QTest::newRow("manager, no key") << qint32(Data::User::ManagerLevel) << false << QString() << false;
        QTest::newRow("doctor refused") << qint32(Data::User::DoctorLevel) << true << QString() << false;
    }
    void keyCheck()
    {
        QFETCH(qint32, level);
        QFETCH(bool, keyExists);
        QFETCH(QString, label);
        QFETCH(bool, copyOn);
        WebFixture web(level, keyExists);
        QVERIFY(web.ready);
        RecordingNotifier notifier;
        ManagerDialog window;
        // The text before the page is shown for the first time; the check's outcome replaces it,
        // even when that outcome is an empty label.
        QCOMPARE(webChild<QLabel>(window, "hpAPIKeyLabel")->text(), QStringLiteral("API võti puudub"));
        window.tabChanged(5);
        QCOMPARE(webChild<QLabel>(window, "hpAPIKeyLabel")->text(), label);
        QCOMPARE(webChild<QPushButton>(window, "hpAPIKeyCopy")->isEnabled(), copyOn);
        // A doctor cannot read the key either.
        webChild<QPushButton>(window, "hpAPIKeySee")->click();
        const QString shown = webChild<QLabel>(window, "hpAPIKeyLabel")->text();
        // The isEmpty() test is needed for the row without a key: shown and the server's key are
        // then both empty and would compare equal, though nothing was revealed.
        QCOMPARE(!shown.isEmpty() && shown == web.serverKey(), keyExists && level != Data::User::DoctorLevel);
        // The second showing does not ask again.
        window.tabChanged(0);
        window.tabChanged(5);
        // One request is the first showing's check and the other the click on the reveal button. A
        // third would mean that coming back to the page asked again.
        QCOMPARE(web.fixture.server->requests(Data::HPAPIKeyType).size(), 2);
    }

    // Reveal, mask on leaving, copy with the minute's clearing, renewal with its question; each
    // use is in the action log.
    void keyHandling()
    {
        WebFixture web(Data::User::ManagerLevel, true);
        QVERIFY(web.ready);
        RecordingNotifier notifier;
        AskRecorder ask;
        LaterRecorder later;
        ManagerDialog window;
        window.tabChanged(5);
        QLabel *label = webChild<QLabel>(window, "hpAPIKeyLabel");
        const QString key = web.serverKey();
        // Also rules out an empty key, with which the comparisons below would prove nothing.
        QVERIFY(key.size() >= 16);

        webChild<QPushButton>(window, "hpAPIKeySee")->click();
        QCOMPARE(label->text(), key);
        // Leaving the page is what masks the key, so it is checked before the return as well as
        // after it.
        window.tabChanged(0);
        QCOMPARE(label->text(), QStringLiteral("***"));
        window.tabChanged(5);
        QCOMPARE(label->text(), QStringLiteral("***"));

        // The label is masked at this point, so the clipboard must get the real key and not the
        // "***" on the screen.
        webChild<QPushButton>(window, "hpAPIKeyCopy")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), key);
        QCOMPARE(webTexts(notifier), QStringList{QStringLiteral("Võti kopeeritud lõikelauale")});
        QCOMPARE(later.delays, QList<int>{60000});
        // Stands in for the 60000 ms running out: the clipboard still holds the key and is
        // emptied.
        later.runs.first()();
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        // Whatever the user copied since stays.
        webChild<QPushButton>(window, "hpAPIKeyCopy")->click();
        QGuiApplication::clipboard()->setText(QStringLiteral("muu tekst"));
        // The second copy queued its own call, hence last(). It finds "muu tekst" instead of the
        // key and must leave it alone.
        later.runs.last()();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("muu tekst"));

        // Renewal asks while a key is known; No keeps the key.
        webChild<QPushButton>(window, "hpAPIKeyNew")->click();
        QCOMPARE(ask.titles, QStringList{QStringLiteral("API võtme uuendamine")});
        QCOMPARE(web.serverKey(), key);
        // The recorder answered No to the first click; from here the same button goes through with
        // the renewal.
        ask.answer = QMessageBox::Yes;
        webChild<QPushButton>(window, "hpAPIKeyNew")->click();
        const QString renewed = web.serverKey();
        QVERIFY(renewed != key);
        // After a renewal the new key is shown in full, not masked.
        QCOMPARE(label->text(), renewed);

        notifier.boxes.clear();
        webChild<QPushButton>(window, "hpAPIHostCopy")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://broneeri.zuvelo.example"));
        QCOMPARE(webTexts(notifier), QStringList{QStringLiteral("API hostinimi kopeeritud lõikelauale")});

        // One reveal, two copies and one renewal make the four rows. The check on showing the
        // page, the renewal answered with No and the copy of the address leave none.
        QCOMPARE(web.logClasses(), (QStringList{QStringLiteral("API võtme vaatamine"), QStringLiteral("API võtme kopeerimine"),
                                                QStringLiteral("API võtme kopeerimine"), QStringLiteral("API võtme uuendamine")}));
    }

    // Without a key: renewal asks nothing, a copy says the key is missing.
    void noKey()
    {
        WebFixture web(Data::User::ManagerLevel, false);
        QVERIFY(web.ready);
        RecordingNotifier notifier;
        AskRecorder ask;
        LaterRecorder later;
        ManagerDialog window;
        window.tabChanged(5);
        // An earlier test may have left text on the clipboard, which would spoil the check below
        // that nothing was copied.
        QGuiApplication::clipboard()->clear();
        QVERIFY(!webChild<QPushButton>(window, "hpAPIKeyCopy")->isEnabled());
        // The slot is called directly because click() does nothing on a disabled button.
        window.on_hpAPIKeyCopy_clicked();
        QCOMPARE(webTexts(notifier), QStringList{QStringLiteral("API võti on puudu")});
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        webChild<QPushButton>(window, "hpAPIKeyNew")->click();
        // There is no key to lose, so the renewal goes ahead unasked; the recorder's No would have
        // stopped it otherwise.
        QVERIFY(ask.titles.isEmpty());
        QVERIFY(!web.serverKey().isEmpty());
        QCOMPARE(webChild<QLabel>(window, "hpAPIKeyLabel")->text(), web.serverKey());
        QVERIFY(webChild<QPushButton>(window, "hpAPIKeyCopy")->isEnabled());
    }

    // The options load clean, "Salvesta" follows a change, the global reasons hide at once and
    // the seven values are stored firm-wide.
    void options()
    {
        WebFixture web(Data::User::ManagerLevel, true);
        QVERIFY(web.ready);
        // Set before the window is made, so that the page loads these values rather than its own
        // defaults.
        web.fixture.host.set("HP/manyVisitsNotifyCount", 3);
        web.fixture.host.set("HP/minAge", 16);
        RecordingNotifier notifier;
        ManagerDialog window;
        window.tabChanged(5);
        QPushButton *save = webChild<QPushButton>(window, "hpMiscSettingsSave");
        QCOMPARE(webChild<QSpinBox>(window, "hpManyVisitsNotifyCount")->value(), 3);
        QCOMPARE(webChild<QSpinBox>(window, "minAge")->value(), 16);
        // Filling the fields with 3 and 16 must not count as the user's change.
        QVERIFY(!save->isEnabled());

        QTreeView *view = webChild<QTreeView>(window, "hpAppReasonView");
        QCOMPARE(view->model()->rowCount(), 4);
        webChild<QCheckBox>(window, "hpHideGlobal")->setChecked(true);
        QVERIFY(save->isEnabled());
        QCOMPARE(view->model()->rowCount(), 2);
        // Column 0 is 1 for the practice's own reasons, so the two rows left are not global ones.
        for (int row = 0; row < 2; ++row)
            QCOMPARE(view->model()->index(row, 0).data(Qt::EditRole).toInt(), 1);
        // The list follows the check box at once, but the setting is stored only on saving.
        QVERIFY(!web.fixture.host.stored.contains("HP/hpHideGlobal"));

        webChild<QCheckBox>(window, "disableWebCancel")->setChecked(true);
        webChild<QSpinBox>(window, "patientAppLimit")->setValue(2);
        // Made just before the click, so it holds only what the save itself sends. Each entry
        // carries the setting's name and then its level, where 0 is firm-wide.
        QSignalSpy stores(web.fixture.socket.get(), &Socket::valueChanged);
        save->click();
        QStringList order;
        for (const QList<QVariant> &store : stores) {
            order << QString::fromLatin1(store.at(0).toByteArray());
            QCOMPARE(store.at(1).toInt(), 0);
        }
        // A save sends all seven in a fixed order, also those left as they were, such as the
        // minimum age of 16.
        QCOMPARE(order, (QStringList{QStringLiteral("HP/manyVisitsNotifyEnabled"), QStringLiteral("HP/manyVisitsNotifyCount"),
                                     QStringLiteral("HP/hpHideGlobal"), QStringLiteral("HP/allowHolidaysGlobal"),
                                     QStringLiteral("HP/disableWebCancel"), QStringLiteral("HP/patientAppLimit"),
                                     QStringLiteral("HP/minAge")}));
        QVERIFY(!save->isEnabled());
        const QHash<QByteArray, QVariant> firm = web.fixture.host.levels[0];
        QCOMPARE(firm.value("HP/manyVisitsNotifyEnabled"), QVariant(false));
        QCOMPARE(firm.value("HP/manyVisitsNotifyCount"), QVariant(3));
        QCOMPARE(firm.value("HP/hpHideGlobal"), QVariant(true));
        QCOMPARE(firm.value("HP/allowHolidaysGlobal"), QVariant(false));
        QCOMPARE(firm.value("HP/disableWebCancel"), QVariant(true));
        QCOMPARE(firm.value("HP/patientAppLimit"), QVariant(2));
        QCOMPARE(firm.value("HP/minAge"), QVariant(16));
        // The values must not land on the other levels. Level 2 may hold settings of its own, so
        // only one name is looked for there.
        QVERIFY(web.fixture.host.levels[1].isEmpty() && web.fixture.host.levels[2].value("HP/minAge").isNull());

        // "Tühista" returns to what is stored.
        webChild<QSpinBox>(window, "minAge")->setValue(30);
        webChild<QPushButton>(window, "hpMiscSettingsCancel")->click();
        QCOMPARE(webChild<QSpinBox>(window, "minAge")->value(), 16);
        QVERIFY(!save->isEnabled());
        // The filter sits in the cache's model and not in the window, so it is put back here
        // rather than left to go with the dialog.
        web.fixture.model->hpAppReasonModel()->setHideGlobal(false);
    }

    // A global reason opens read-only where the portal owns it; a profile is needed; a refused
    // save keeps the form; the profiles are matched by their exact code.
    void reasons()
    {
        WebFixture web(Data::User::ManagerLevel, true);
        QVERIFY(web.ready);
        RecordingNotifier notifier;
        ManagerDialog window;
        window.tabChanged(5);
        QTreeView *view = webChild<QTreeView>(window, "hpAppReasonView");
        QListView *profiles = webChild<QListView>(window, "hpAppReasonProfiles");
        QLineEdit *name = webChild<QLineEdit>(window, "hpAppReasonName");
        QPushButton *edit = webChild<QPushButton>(window, "hpAppReasonBtnEdit");
        QPushButton *remove = webChild<QPushButton>(window, "hpAppReasonBtnRemove");
        QSpinBox *length = webChild<QSpinBox>(window, "hpAppReasonLength");

        // The global "Hambavalu" (2): names and profiles shown but locked, no deletion.
        const int global = reasonRow(view->model(), 2);
        QVERIFY(global >= 0);
        // Opens the reason as a double click on its name would. The list is locked while a reason
        // is open, and the "Muuda" button turns into "Salvesta" until the form is saved or
        // cancelled.
        window.on_hpAppReasonView_doubleClicked(view->model()->index(global, 2));
        QCOMPARE(name->text(), QStringLiteral("Hambavalu"));
        QVERIFY(!name->isEnabled());
        QVERIFY(!profiles->isEnabled());
        QVERIFY(!remove->isEnabled());
        QVERIFY(!view->isEnabled());
        QCOMPARE(edit->text(), QStringLiteral("Salvesta"));
        QCOMPARE(selectedProfiles(profiles), (QStringList{QStringLiteral("A36"), QStringLiteral("A66")}));
        // Its duration may change; the server keeps its names.
        length->setValue(50);
        name->setText(QStringLiteral("Muudetud"));
        edit->click();
        QVERIFY(view->isEnabled());
        QCOMPARE(edit->text(), QStringLiteral("Muuda"));
        // After a successful save the form returns to its defaults: 15 minutes is the empty form's
        // length, not the 50 just saved.
        QCOMPARE(length->value(), 15);
        QCOMPARE(webChild<QComboBox>(window, "hpAppReasonNotifyDoctor")->currentIndex(), 0);
        QCOMPARE(webChild<QComboBox>(window, "hpAppReasonNotifyReg")->currentIndex(), 0);
        // The list is refreshed after the save returns, so the check is repeated until column 6
        // shows 50. The row is looked up anew on each try, as the reload may move it.
        QTRY_COMPARE(view->model()->index(reasonRow(view->model(), 2), 6).data(Qt::EditRole).toInt(), 50);
        QCOMPARE(view->model()->index(reasonRow(view->model(), 2), 2).data().toString(), QStringLiteral("Hambavalu"));
        const QList<Data::Request> changes = web.fixture.server->requests(Data::HPAppReasonType);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().action(), int(Data::ChangeAction));

        // Adding without a profile warns and sends nothing; with one it is added and listed.
        notifier.boxes.clear();
        name->setText(QStringLiteral("Valgendamine"));
        webChild<QLineEdit>(window, "hpAppReasonPriceCode")->setText(QStringLiteral("7100"));
        webChild<QPushButton>(window, "hpAppReasonBtnAdd")->click();
        QCOMPARE(webTexts(notifier), QStringList{QStringLiteral("Palun valige profiil(e).")});
        QCOMPARE(name->text(), QStringLiteral("Valgendamine"));
        // Row 1 is "A3". The Rows flag selects its whole row, not just the one cell.
        profiles->selectionModel()->select(profiles->model()->index(1, 1),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        webChild<QPushButton>(window, "hpAppReasonBtnAdd")->click();
        // Four reasons and the new one make five; the server gives the new one the id 5.
        QTRY_COMPARE(view->model()->rowCount(), 5);
        const int added = reasonRow(view->model(), 5);
        QVERIFY(added >= 0);
        QCOMPARE(view->model()->index(added, 2).data().toString(), QStringLiteral("Valgendamine"));
        QCOMPARE(view->model()->index(added, 9).data().toString(), QStringLiteral("A3"));
        QCOMPARE(view->model()->index(added, 0).data(Qt::EditRole).toInt(), 1);
        // The form is emptied only after a successful add; the refused try above kept the typed
        // name.
        QVERIFY(name->text().isEmpty());

        // "A3" selects only its own row, not "A36" listed before it.
        window.on_hpAppReasonView_doubleClicked(view->model()->index(added, 2));
        QCOMPARE(selectedProfiles(profiles), QStringList{QStringLiteral("A3")});
        QVERIFY(remove->isEnabled());
        QCOMPARE(webChild<QLineEdit>(window, "hpAppReasonPriceCode")->text(), QStringLiteral("7100"));
        // Saving with no profile stays in the edit state.
        profiles->selectionModel()->clearSelection();
        notifier.boxes.clear();
        edit->click();
        QCOMPARE(webTexts(notifier), QStringList{QStringLiteral("Palun valige profiil(e).")});
        // A locked list means that the reason is still open for editing, so the user can choose a
        // profile and save again.
        QVERIFY(!view->isEnabled());
        webChild<QPushButton>(window, "hpAppReasonBtnCancel")->click();
        QVERIFY(view->isEnabled());

        // Deleted elsewhere meanwhile: the refused deletion says so and keeps the form.
        window.on_hpAppReasonView_doubleClicked(view->model()->index(reasonRow(view->model(), 5), 2));
        remove->click();
        QTRY_COMPARE(view->model()->rowCount(), 4);
        QCOMPARE(reasonRow(view->model(), 5), -1);
        // Puts a reason into the client's cache only, so the server does not know id 77 and
        // refuses to delete it. The values follow the model's columns: 1 in column 0 makes it the
        // practice's own, which leaves deletion enabled, 20 in column 6 is the length and 'A3' in
        // column 9 the profile.
        QSqlQuery().exec(QStringLiteral("INSERT INTO hpAppReasons VALUES (1, 77, 'Kadunud', NULL, NULL, NULL, 20, 0, 0, 'A3', '177', '')"));
        // Reads the cache table again without asking the server, whose list would not contain the
        // added row.
        web.fixture.model->hpAppReasonModel()->select();
        window.on_hpAppReasonView_doubleClicked(view->model()->index(reasonRow(view->model(), 77), 2));
        notifier.boxes.clear();
        remove->click();
        QCOMPARE(webTexts(notifier), QStringList{QStringLiteral("Visiidipõhjuse salvestamine ebaõnnestus.")});
        QCOMPARE(name->text(), QStringLiteral("Kadunud"));
        QVERIFY(!view->isEnabled());

        const QList<Data::Request> sent = web.fixture.server->requests(Data::HPAppReasonType);
        QList<int> actions;
        for (const Data::Request &request : sent)
            actions << request.action();
        // The change of reason 2, the add, the deletion of 5 and the refused deletion of 77. The
        // add and the save without a profile were stopped in the window and do not appear.
        QCOMPARE(actions, (QList<int>{Data::ChangeAction, Data::AddAction, Data::DeleteAction, Data::DeleteAction}));
    }

    // The stand-in itself: a global reason cannot be deleted; a doctor changes none.
    void serverRules_data()
    {
        // Reason 1 is the practice's own and 2 is global; 0 is the id of a reason not yet added.
        QTest::addColumn<qint32>("level");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("status");
        QTest::newRow("manager deletes own") << qint32(Data::User::ManagerLevel) << 1 << int(Data::DeleteAction) << int(Data::StatusSuccess);
        QTest::newRow("manager deletes global") << qint32(Data::User::ManagerLevel) << 2 << int(Data::DeleteAction) << int(Data::StatusFailed);
        QTest::newRow("doctor changes") << qint32(Data::User::DoctorLevel) << 1 << int(Data::ChangeAction) << int(Data::StatusFailed);
        QTest::newRow("doctor adds") << qint32(Data::User::DoctorLevel) << 0 << int(Data::AddAction) << int(Data::StatusFailed);
    }
    void serverRules()
    {
        QFETCH(qint32, level);
        QFETCH(int, id);
        QFETCH(int, action);
        QFETCH(int, status);
        WebFixture web(level, true);
        QVERIFY(web.ready);
        // Sent straight over the socket, past the window's locked fields and buttons, so only the
        // server can refuse it. The profile and the name are the same for all rows, which leaves
        // the level, the id and the action to decide the outcome.
        Data::HPAppReason reason;
        reason.setId(quint16(id));
        reason.setProfiles({QStringLiteral("A66")});
        reason.setLanguages({{"et", QStringLiteral("Uus")}});
        const Data::Response answer = web.fixture.socket->wait(
            Data::Request(Data::HPAppReasonType, action, QVariant::fromValue(reason), QString()), 5000);
        QCOMPARE(answer.status(), status);
    }
};

QTEST_MAIN(TestManagerWeb)
#include "tst_managerweb.moc"
