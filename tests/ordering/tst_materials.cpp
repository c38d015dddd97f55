// The materials window: the ordering page, the clinic's materials page, the material form and
// the window around them, against the stand-in link with scripted answers.

#include "tests/support/imagecompare.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/materialmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/ordering/citodialogs.h"
#include "client/src/ordering/citosettings.h"
#include "client/src/ordering/citosigndialog.h"
#include "client/src/ordering/materialformdialog.h"
#include "client/src/ordering/materialsdialog.h"
#include "client/src/ordering/citopickordersmodel.h"
#include "client/src/ordering/materialsorderorderstabwidget.h"
#include "client/src/ordering/materialsorderwidget.h"
#include "client/src/ordering/materialswidget.h"
#include "data/records/healthfund.h"
#include "data/stream/requesttype.h"
#include "tests/ordering/orderingfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

using namespace Data::Cito;

namespace {

// Drives the ordering and materials windows over a signed-in link whose server gives the answers
// each test has scripted, or over a local cache alone where no server is needed. The helpers below
// prepare the clinics, the supplier's account and the cached tables. The tests then find child
// widgets by object name, click them or emit the managers' signals directly, and read the outcome
// from tabs, labels, stacked pages and recorded boxes. Whatever depends on an answer is checked
// with a waiting macro, the rest at once. Addresses the code opens land in this list instead of a
// browser.
QList<QUrl> s_opened;
// Installed as the desktop opener by init(). It returns true, as an opener that succeeded would,
// so the caller treats the address as opened.
bool recordOpen(const QUrl &url)
{
    s_opened << url;
    return true;
}

// Clinic 2 orders (client number and a username), clinic 3 does not; the firm's switch is on.
void orderingClinics(OrderingFixture &f)
{
    // These values sit on the client's host. The two telephone numbers are the ones the support
    // box must quote later.
    f.link.host.serverValues.insert("Cito/username", QStringLiteral("kesklinn"));
    f.link.host.serverValues.insert("Cito/helpPhoneTallinn", QStringLiteral("6 000 001"));
    f.link.host.serverValues.insert("Cito/helpPhoneTartu", QStringLiteral("7 000 002"));
    // Clinic 2 is also the session's clinic in the fixture. The list is replaced as a whole, so
    // clinics left by an earlier test are gone.
    OrderingFixture::setClinics({OrderingFixture::clinic(1, {}),
                                 OrderingFixture::clinic(2, {{QStringLiteral("Cito/clientId"), 1001}}),
                                 OrderingFixture::clinic(3, {})});
}

// Answers the account request for clinic 2, whose client number is the same 1001. The flag decides
// whether the back orders tab gets enabled.
void scriptClient(OrderingFixture &f, bool backOrders)
{
    Client client;
    client.setId(1001);
    client.setName(QStringLiteral("Kesklinna Hambaravi"));
    client.setBackOrdersAllowed(backOrders);
    f.scriptRecord(Data::CitoClientType, client);
}

// The type in the lookup matters: in the materials window the name "tabWidget" belongs to a
// QStackedWidget, so this helper is meant for the ordering page.
QTabWidget *tabsOf(QWidget *page)
{
    return page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
}

QStringList tabTitles(QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Tells the overlays of a page apart by title and looks only at direct children, so one inside a
// tab is not picked up. Returns null when the page has none with that title.
LoadingOverlay *unavailableLayer(QWidget *page)
{
    for (LoadingOverlay *overlay : page->findChildren<LoadingOverlay *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (overlay->title() == QStringLiteral("Teenus ei ole ajutiselt saadaval"))
            return overlay;
    }
    return nullptr;
}

// Every text the modal window shows in its labels and item views.
QStringList shownTexts(QWidget *window)
{
    // Collects label texts first, then every cell of the top-level rows of each view. Hidden
    // labels are included, so a match shows that the text is present, not that it can be seen.
    QStringList texts;
    for (QLabel *label : window->findChildren<QLabel *>())
        texts << label->text();
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = view->model();
        // A view may have no model yet; the test in the loop condition skips it.
        for (int row = 0; model && row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->index(row, column).data().toString();
    }
    return texts;
}

// The clinic materials' tables: gloves (not orderable), a saliva ejector with a short name and
// its own unit that the unit table lacks.
void materialTables()
{
    // The values are id, code, description, alias, rate, unit and the orderable flag. 'KL-1' is
    // linked to visit type 3 and 'SP-1' to none; unit 'pk' is left out of the units on purpose.
    OrderingFixture::materialTables("(1, 'KL-1', 'Kummikindad', '', '2', 'tk', 0), "
                                    "(2, 'SP-1', 'Süljeimur', 'Imur', '0.5', 'pk', 1)",
                                    "(3, 'KL-1')", "('tk', 'tükk'), ('g', 'gramm')");
}

// Answers questions for as long as it lives and keeps their texts. The callback points to this
// object, so it must not be copied or moved, and it must still exist when a question is asked.
struct AskRecorder
{
    QStringList texts;
    // No by default, so a test that only checks the wording changes no data.
    QMessageBox::StandardButton answer = QMessageBox::No;
    AskRecorder()
    {
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            texts << text;
            return answer;
        });
    }
    // An empty callback removes the one that points here.
    ~AskRecorder() { Questions::setAsk(Questions::Ask()); }
};

} // namespace

// Each test builds its own fixture or cache as locals. Their order counts: the cache and link come
// first, then the tables, then the models and windows that use them, so that destruction runs the
// other way.
class TestMaterials : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The list is shared by all tests and would otherwise still hold addresses opened by an
        // earlier one.
        s_opened.clear();
        UrlHandler::setDesktopOpener(&recordOpen);
    }
    void cleanup() { UrlHandler::setDesktopOpener(nullptr); }

    // ---- the ordering page ----

    void orderingPageBuildsTheTabsOfItsContext_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("titles");
        const QStringList four{"Tooted", "Ostukorv", "Järeltellimused", "Tellimused"};
        // Qt Test demands that a value's type match its column, so the level enum is cast to the
        // int declared above.
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << four;
        // The levels are bits: a user who is both doctor and manager gets the four common tabs and
        // the rights tab after them.
        QTest::newRow("manager") << qint32(Data::User::DoctorLevel | Data::User::ManagerLevel) << (four + QStringList{"Tellimuste õigused"});
    }
    void orderingPageBuildsTheTabsOfItsContext()
    {
        QFETCH(int, level);
        QFETCH(QStringList, titles);
        OrderingFixture f(level);
        QVERIFY(f.signedIn());
        orderingClinics(f);
        scriptClient(f, true);
        CitoContext context(2);
        MaterialsOrderWidget page;
        QTabWidget *tabs = tabsOf(&page);
        // The page has no tabs until it is given a context.
        QCOMPARE(tabs->count(), 0);

        page.setContext(&context);
        QCOMPARE(tabTitles(tabs), titles);
        // The fixed tabs must not be closable. Both sides are checked because the style decides
        // where a close button sits.
        for (int i = 0; i < tabs->count(); ++i) {
            QVERIFY(!tabs->tabBar()->tabButton(i, QTabBar::RightSide));
            QVERIFY(!tabs->tabBar()->tabButton(i, QTabBar::LeftSide));
        }
        // The supplier's account opens the back orders.
        QTRY_VERIFY(tabs->isTabEnabled(2));

        // Setting the same context again must not rebuild the tabs, or the user would lose what is
        // open in them. The unchanged pointer of the first tab proves it.
        QWidget *first = tabs->widget(0);
        page.setContext(&context);
        QCOMPARE(tabs->widget(0), first);
    }

    void orderingPageTitlesFollowTheBasketAndBackOrders()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        // An account without back orders: their tab title may still change, but the tab has to
        // stay disabled.
        scriptClient(f, false);
        BasketHeader header;
        header.setItemCount(3);
        header.setTotalSum(12.5f);
        f.scriptRecord(Data::CitoBasketHeaderType, header);
        CitoContext context(2);
        MaterialsOrderWidget page;
        page.setContext(&context);
        QTabWidget *tabs = tabsOf(&page);
        // No basket header has been asked for by the test yet, so the title carries no sum.
        QCOMPARE(tabs->tabText(1), QStringLiteral("Ostukorv"));
        context.basketManager()->reloadHeader();
        // The sum is shown with two decimals: 12.5 becomes "12.50". The item count of 3 does not
        // appear.
        QTRY_COMPARE(tabs->tabText(1), QStringLiteral("Ostukorv (12.50 EUR)"));

        // Emitting the manager's signal directly tests the title without scripting a back order
        // list: 3 gives "(3)", and 0 takes the brackets away again.
        emit context.backOrderManager()->ordersCountChanged(3);
        QCOMPARE(tabs->tabText(2), QStringLiteral("Järeltellimused (3)"));
        emit context.backOrderManager()->ordersCountChanged(0);
        QCOMPARE(tabs->tabText(2), QStringLiteral("Järeltellimused"));
        // An account without back orders keeps their tab off.
        QVERIFY(f.waitForRequests(Data::CitoClientType, 1));
        // The wait above ends when the server has received the request; this gives events pending
        // on the client's side a turn before the tab is checked.
        QTest::qWait(0);
        QVERIFY(!tabs->isTabEnabled(2));
    }

    void orderingPageCoversItselfWhenTheServiceFailsOrIsNotSetUp()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        scriptClient(f, true);
        // Both contexts live through the whole test, so that the first can still send signals
        // after the page has moved to the second.
        CitoContext ordering(2);
        CitoContext notSetUp(3);
        MaterialsOrderWidget page;
        page.resize(800, 500);
        // isVisible() is false for a child of a hidden parent, so the page has to be shown before
        // the overlay can be checked.
        page.show();
        page.setContext(&ordering);
        LoadingOverlay *unavailable = unavailableLayer(&page);
        QVERIFY(unavailable);
        QVERIFY(!unavailable->isVisible());
        emit ordering.statusChanged(CitoContext::UpstreamError);
        QVERIFY(unavailable->isVisible());
        emit ordering.statusChanged(CitoContext::Online);
        QVERIFY(!unavailable->isVisible());

        // For a clinic that cannot order, the tabs go, the setup page appears and context()
        // becomes null, even though a context was passed in.
        page.setContext(&notSetUp);
        QCOMPARE(tabsOf(&page)->count(), 0);
        QVERIFY(page.findChild<CitoSetupWidget *>()->isVisible());
        QVERIFY(!page.context());
        // Nothing of the clinic left behind reaches the page any more.
        emit ordering.statusChanged(CitoContext::UpstreamError);
        QVERIFY(!unavailable->isVisible());
    }

    void orderingPageShowsTheServersDayOfUnsignedOrders()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        scriptClient(f, true);
        // Ten minutes before midnight on a fixed past day: a page that took the day from the
        // computer's own clock would show another one.
        f.link.host.serverTime = QDateTime(QDate(2024, 3, 31), QTime(23, 50));
        CitoContext context(2);
        MaterialsOrderWidget page;
        page.setContext(&context);
        QTabWidget *tabs = tabsOf(&page);
        auto *orders = page.findChild<MaterialsOrderOrdersTabWidget *>();
        QVERIFY(orders);
        // Moves the list to another day first, so that the jump to the server's day is a visible
        // change.
        orders->showDay(QDate(2024, 1, 15));
        emit context.basketManager()->unsignedDocuments({QStringLiteral("1"), QStringLiteral("2")});
        QCOMPARE(tabs->currentWidget(), orders);
        // Both ends of the range are the same date, so exactly one day is shown.
        QCOMPARE(orders->model()->from(), QDate(2024, 3, 31));
        QCOMPARE(orders->model()->to(), QDate(2024, 3, 31));
    }

    void orderingPageReusesAndClosesDetailTabs()
    {
        // A manager has five fixed tabs, at indexes 0 to 4, so the first document opens at index
        // 5.
        OrderingFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        QVERIFY(f.signedIn());
        orderingClinics(f);
        scriptClient(f, true);
        CitoContext context(2);
        DocumentHeader header;
        header.setId(QStringLiteral("D-1"));
        header.setNumber(QStringLiteral("T-100"));
        // The title's number comes from this cached header. D-1 becomes "Dokument T-100", while
        // D-2, which is not cached, is just "Dokument".
        context.cacheDocumentHeader(header);
        MaterialsOrderWidget page;
        page.setContext(&context);
        QTabWidget *tabs = tabsOf(&page);
        page.openOrderDetails(QStringLiteral("D-1"));
        QCOMPARE(tabs->count(), 6);
        QCOMPARE(tabs->tabText(5), QStringLiteral("Dokument T-100"));
        QVERIFY(tabs->tabBar()->tabButton(5, QTabBar::RightSide) || tabs->tabBar()->tabButton(5, QTabBar::LeftSide));
        page.openOrderDetails(QStringLiteral("D-2"));
        QCOMPARE(tabs->tabText(6), QStringLiteral("Dokument"));
        tabs->setCurrentIndex(0);
        // Opening D-1 a second time goes back to its tab: the count stays at 5 + 2 = 7 and index 5
        // becomes current.
        page.openOrderDetails(QStringLiteral("D-1"));
        QCOMPARE(tabs->count(), 7);
        QCOMPARE(tabs->currentIndex(), 5);

        // The higher index is closed first; closing 5 first would move D-2 down from 6 to 5.
        page.on_tabWidget_tabCloseRequested(6);
        page.on_tabWidget_tabCloseRequested(5);
        QCOMPARE(tabs->count(), 5);
        // After the last document closes, the page returns to the orders tab at index 3, not to
        // its nearest neighbour, the rights tab at index 4.
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Tellimused"));
    }

    void orderingPagePingsWhileShownAndNamesTheOthers()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        scriptClient(f, true);
        // The viewers' names are looked up in this model's list of users; the ping answer carries
        // only ids.
        Model models;
        Data::User kati;
        kati.setId(5);
        kati.setFirstName(QStringLiteral("Kati"));
        kati.setLastName(QStringLiteral("Kask"));
        Data::User mari;
        mari.setId(2);
        mari.setFirstName(QStringLiteral("Mari"));
        mari.setLastName(QStringLiteral("Maasikas"));
        models.doctorListModel()->setUsers({kati, mari});
        f.script(Data::CitoPingType, [](const Data::Request &request) {
            Data::Response response(request);
            response.setStatus(4);
            // User 2 is the page's own user and is dropped, 5 is Kati, and 99 is not in the list.
            // That leaves two viewers.
            response.setParameter(QStringLiteral("users"), QVariant::fromValue(Data::ClinicIdList{2, 5, 99}));
            return response;
        });
        CitoContext context(2);
        MaterialsOrderWidget page;
        page.setContext(&context);
        auto *timer = page.findChild<QTimer *>(QStringLiteral("pingTimer"));
        QVERIFY(timer);
        // Setting a context alone must not start the pinging; showing the page does.
        QVERIFY(!timer->isActive());
        QVERIFY(f.requests(Data::CitoPingType).isEmpty());
        page.show();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 5000);
        QVERIFY(f.waitForRequests(Data::CitoPingType, 1));
        // The page's own user is not a viewer; an unknown one still counts, without a name.
        QTRY_COMPARE(page.viewers(), (QStringList{QStringLiteral("Kati Kask"), QStringLiteral(" ")}));
        auto *status = page.findChild<QLabel *>(QStringLiteral("statusLine"));
        QVERIFY(status->text().contains(QStringLiteral("Vaade avatud veel 2 kasutajal")));
        QVERIFY(status->text().contains(QStringLiteral("tellimise abi")));
        // The two blanks at the end are right: ", " separates the names, and the unknown user's
        // name is the single blank between an empty first and last name.
        QCOMPARE(status->toolTip(), QStringLiteral("Vaade avatud kasutajatel: Kati Kask,  "));
        // A hidden page must stop pinging, or the user would go on being counted as a viewer.
        page.hide();
        QVERIFY(!timer->isActive());

        // A failed ping carries nobody.
        page.receivePong(Data::Response(Data::Request(Data::CitoPingType)));
        QVERIFY(!status->text().contains(QStringLiteral("Vaade avatud")));
        QCOMPARE(status->toolTip(), QString());
    }

    void orderingPageLinks()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        scriptClient(f, true);
        RecordingNotifier notifier;
        CitoContext context(2);
        MaterialsOrderWidget page;
        page.setContext(&context);

        // QUrl puts scheme and host into lower case, so a link in mixed case must work like the
        // plain one.
        QVERIFY(page.handleUrl(QUrl(QStringLiteral("X-Zuvelo://Support.Cito.Zuvelo"))));
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().title, QStringLiteral("Tellimise abi"));
        // The numbers are those set by orderingClinics().
        QCOMPARE(notifier.boxes.first().text,
                 QStringLiteral("Tellimise abi telefonidel:\n\n  6 000 001 (Tallinn)\n  7 000 002 (Tartu)"));

        // Other schemes and an unknown host under the program's own scheme are turned down:
        // handleUrl() returns false and nothing reaches the desktop opener.
        for (const char *link : {"javascript:alert(1)", "file:///etc/passwd", "x-zuvelo://other.zuvelo?1"})
            QVERIFY2(!page.handleUrl(QUrl(QString::fromLatin1(link))), link);
        QVERIFY(s_opened.isEmpty());
        QVERIFY(page.handleUrl(QUrl(QStringLiteral("https://tellimine.example/abi"))));
        QCOMPARE(s_opened, (QList<QUrl>{QUrl(QStringLiteral("https://tellimine.example/abi"))}));

        // Both forms of the signing link name the same document.
        DocumentHeader header;
        // The blank in the id makes the test cover decoding: the link's "D%207" has to be turned
        // back into "D 7" to find the document.
        header.setId(QStringLiteral("D 7"));
        header.setNumber(QStringLiteral("N-77"));
        context.cacheDocumentHeader(header);
        // The second form has a slash before the query, which gives the address a path of "/"
        // where the first has an empty one.
        for (const char *link : {"x-zuvelo://sign.cito.zuvelo?D%207", "x-zuvelo://sign.cito.zuvelo/?D%207"}) {
            QStringList seen;
            bool modal = false;
            // Queued before handleUrl() is called, because that call does not return while the
            // modal dialog is open. The lambda runs inside the dialog's own event loop.
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(QApplication::activeModalWidget() || qobject_cast<CitoSignDialog *>(QApplication::activeModalWidget()));
                auto *dialog = qobject_cast<CitoSignDialog *>(QApplication::activeModalWidget());
                modal = dialog != nullptr;
                if (dialog) {
                    QTRY_VERIFY(shownTexts(dialog).join(QLatin1Char('|')).contains(QStringLiteral("N-77")));
                    // The texts are copied while the dialog still exists; the checks come only
                    // after it has closed.
                    seen = shownTexts(dialog);
                    // Closing the dialog is what lets handleUrl() return to the test.
                    dialog->reject();
                }
            });
            QVERIFY(page.handleUrl(QUrl(QString::fromLatin1(link))));
            QVERIFY2(modal, link);
            QVERIFY2(seen.join(QLatin1Char('|')).contains(QStringLiteral("N-77")), link);
        }
    }

    // ---- the material form ----

    void materialFormKeepsWhatItDoesNotShow()
    {
        CacheDatabase cache;
        FakeHost host;
        // The socket is not started: this test needs only the local cache and no server.
        Socket socket(&host);
        materialTables();
        Model models;
        RecordingNotifier notifier;

        MaterialFormDialog form;
        auto *save = form.findChild<QDialogButtonBox *>(QStringLiteral("buttons"))->button(QDialogButtonBox::Save);
        auto *name = form.findChild<QLineEdit *>(QStringLiteral("description"));
        auto *groups = form.findChild<QListWidget *>(QStringLiteral("groups"));
        // One row for each of the four visit types in the cached table: 1, 3, 4 and 6.
        QCOMPARE(groups->count(), 4);
        save->click();
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Materjali nimetus peab olema täidetud."));
        // Rejected is also a dialog's initial result, so this shows that Save without a name did
        // not accept the form.
        QCOMPARE(form.result(), int(QDialog::Rejected));

        // A new material takes the first unit and the rate 1.
        name->setText(QStringLiteral(" "));
        // Row 1 is the second visit type, whose code is 3; that is why the saved work types are
        // {3} and not {1}.
        groups->item(1)->setCheckState(Qt::Checked);
        save->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // A single blank passes as a name and is kept untrimmed.
        QCOMPARE(form.material().description(), QStringLiteral(" "));
        QCOMPARE(form.material().rate(), QByteArray("1"));
        // 'tk' is the first row of the units table.
        QCOMPARE(form.material().unit(), QByteArray("tk"));
        QCOMPARE(form.material().workTypes(), (QSet<quint8>{3}));

        // An ordered material: short name shown, name read-only; its own rate and unit stay.
        MaterialFormDialog edit;
        Data::Material ejector = models.materialModel()->materialByCode("SP-1");
        // 'pk' has no entry among the units the form can offer, so saving must hand back the
        // material's own unit and not the first in the list.
        QCOMPARE(ejector.unit(), QByteArray("pk"));
        edit.setMaterial(ejector);
        // Shown so that isVisible() tells whether the form hides the field; it would be false for
        // an unshown dialog in any case.
        edit.show();
        auto *alias = edit.findChild<QLineEdit *>(QStringLiteral("alias"));
        auto *editName = edit.findChild<QLineEdit *>(QStringLiteral("description"));
        QVERIFY(alias->isVisible());
        QVERIFY(editName->isReadOnly());
        QVERIFY(!editName->isEnabled());
        alias->setText(QStringLiteral("Imur 2"));
        auto *editGroups = edit.findChild<QListWidget *>(QStringLiteral("groups"));
        // Activating a group row toggles it.
        emit editGroups->activated(editGroups->model()->index(0, 0));
        QCOMPARE(editGroups->item(0)->checkState(), Qt::Checked);
        emit editGroups->activated(editGroups->model()->index(0, 0));
        QCOMPARE(editGroups->item(0)->checkState(), Qt::Unchecked);
        edit.findChild<QDialogButtonBox *>(QStringLiteral("buttons"))->button(QDialogButtonBox::Save)->click();
        QCOMPARE(edit.material().alias(), QStringLiteral("Imur 2"));
        // Unit, rate, code and the orderable flag were not edited and must come through the form
        // unchanged; losing the code would cut the tie to the supplier's product.
        QCOMPARE(edit.material().unit(), QByteArray("pk"));
        QCOMPARE(edit.material().rate(), QByteArray("0.5"));
        QCOMPARE(edit.material().code(), QByteArray("SP-1"));
        QVERIFY(edit.material().cito());

        // A hand-made material hides the short name but keeps it.
        MaterialFormDialog own;
        Data::Material gloves = models.materialModel()->materialByCode("KL-1");
        // Set on this copy only, not in the cache, to give the form a value that it holds but does
        // not show.
        gloves.setAlias(QStringLiteral("KK"));
        own.setMaterial(gloves);
        own.show();
        QVERIFY(!own.findChild<QLineEdit *>(QStringLiteral("alias"))->isVisible());
        QVERIFY(own.findChild<QLineEdit *>(QStringLiteral("description"))->isEnabled());
        own.findChild<QDialogButtonBox *>(QStringLiteral("buttons"))->button(QDialogButtonBox::Save)->click();
        QCOMPARE(own.material().alias(), QStringLiteral("KK"));
        // The visit type comes from the link table and survives a save in which no group was
        // touched.
        QCOMPARE(own.material().workTypes(), (QSet<quint8>{3}));
    }

    // ---- the materials page ----

    void materialsPageShowsTheCatalogueOnlyForOrderingClinics()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        // The tables are filled before the models are created, so that the models find the rows.
        materialTables();
        Model models;
        CitoContext ordering(2);
        CitoContext notSetUp(3);
        MaterialsWidget page;
        page.show();
        auto *catalogue = page.findChild<QWidget *>(QStringLiteral("groupProducts"));
        auto *newButton = page.findChild<QPushButton *>(QStringLiteral("buttonNew"));
        auto *link = page.findChild<QLabel *>(QStringLiteral("customLabel"));
        auto *stack = page.findChild<QStackedWidget *>(QStringLiteral("stack"));
        // Without a context, the page starts as it does for a clinic that cannot order: no
        // catalogue, and materials are entered by hand.
        QVERIFY(!catalogue->isVisible());
        QVERIFY(newButton->isVisible());

        page.setCitoContext(&ordering);
        QVERIFY(catalogue->isVisible());
        QVERIFY(!newButton->isVisible());
        QVERIFY(link->isVisible());
        // An outage swaps only the page within the stack, and coming back online restores the
        // products.
        emit ordering.statusChanged(CitoContext::UpstreamError);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageUnavailable"));
        emit ordering.statusChanged(CitoContext::Online);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageProducts"));

        page.setCitoContext(&notSetUp);
        QVERIFY(!catalogue->isVisible());
        QVERIFY(newButton->isVisible());
        QVERIFY(!link->isVisible());
        // The signal comes from the clinic the page has left. If the page were still connected to
        // it, the products would be covered by another clinic's outage.
        emit ordering.statusChanged(CitoContext::UpstreamError);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageProducts"));

        // Only the name and the visit-type columns show.
        auto *table = page.findChild<QTableView *>(QStringLiteral("materials"));
        QStringList shown;
        // Hidden columns are found by asking the view, since the model still has them. Column 2 is
        // the name, and 6 to 9 are the four visit types.
        for (int column = 0; column < table->model()->columnCount(); ++column)
            if (!table->isColumnHidden(column))
                shown << QString::number(column);
        QCOMPARE(shown, (QStringList{"2", "6", "7", "8", "9"}));
    }

    void materialsPageSearchWaitsForTheTyping()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        materialTables();
        Model models;
        // Empty lists are enough, as only the number of requests is counted here.
        f.scriptRecord(Data::CitoProductListType, ProductList());
        f.scriptRecord(Data::CitoProductGroupListType, ProductGroupList());
        CitoContext context(2);
        MaterialsWidget page;
        page.setCitoContext(&context);
        page.show();
        QVERIFY(f.waitForRequests(Data::CitoProductListType, 1));
        // Requests made while the page was opening are taken as the starting point, so only those
        // caused by typing are counted.
        const int before = f.requests(Data::CitoProductListType).size();
        // Three keys are typed in a row. Without the delay each could send its own request; with
        // it the server gets one more in all.
        QTest::keyClicks(page.findChild<QLineEdit *>(QStringLiteral("productSearch")), QStringLiteral("kom"));
        auto *timer = page.findChild<QTimer *>(QStringLiteral("searchTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 300);
        QTRY_VERIFY(!timer->isActive());
        QVERIFY(f.waitForRequests(Data::CitoProductListType, before + 1));
        // The wait above accepts more requests than asked for; this comparison is what rules out a
        // second one.
        QCOMPARE(f.requests(Data::CitoProductListType).size(), before + 1);
    }

    void materialsPageTakesProductsOverOneAfterAnother()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        materialTables();
        Model models;
        RecordingNotifier notifier;
        QList<Product> items;
        // Each product takes a different path: KL-1 is already in the clinic's list, DE-2 is new,
        // the third has no code, and NN-4 is refused by the server.
        for (auto [id, name, code] : {std::make_tuple(1, "Kummikindad M", "KL-1"), std::make_tuple(2, "Komposiit A2", "DE-2"),
                                      std::make_tuple(3, "Nimeta", ""), std::make_tuple(4, "Lõng", "NN-4")}) {
            Product product;
            product.setId(id);
            product.setName(QString::fromUtf8(name));
            product.setCode(QString::fromLatin1(code));
            items << product;
        }
        ProductList products(items);
        products.setTotal(items.size());
        f.scriptRecord(Data::CitoProductListType, products);
        f.scriptRecord(Data::CitoProductGroupListType, ProductGroupList());
        quint32 nextId = 700;
        // Plays the server's part in saving a material: it gives out an id and returns the record
        // with status 4, or status 3 without data for a refusal.
        f.script(Data::MaterialType, [&nextId](const Data::Request &request) {
            Data::Material material = request.parameter(QStringLiteral("data")).value<Data::Material>();
            Data::Response response(request);
            // The server refuses yarn.
            if (material.code() == "NN-4") {
                response.setStatus(3);
                return response;
            }
            material.setId(nextId++);
            response.setStatus(4);
            response.setData(QVariant::fromValue(material));
            return response;
        });
        CitoContext context(2);
        MaterialsWidget page;
        page.setCitoContext(&context);
        page.show();
        auto *list = page.findChild<QListView *>(QStringLiteral("products"));
        // The products arrive from the server, so rows can be selected only after this wait.
        QTRY_COMPARE(list->model()->rowCount(), 4);
        auto *include = page.findChild<QPushButton *>(QStringLiteral("buttonInclude"));
        QVERIFY(!include->isEnabled());
        // Select without Clear adds each row to the selection, so all four end up selected.
        for (int row = 0; row < 4; ++row)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(include->isEnabled());
        // The spy is connected before the click, so the signal is caught even if it comes during
        // the click.
        QSignalSpy finished(&page, &MaterialsWidget::takeOverFinished);
        include->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 8000);
        // The duplicate gets a box of its own, while the products that could not be added are
        // gathered into one closing box, each with its reason.
        QCOMPARE(notifier.boxes.size(), 2);
        QCOMPARE(notifier.boxes.at(0).text, QStringLiteral("Selline materjal on juba kliiniku nimekirjas: Kummikindad M"));
        QCOMPARE(notifier.boxes.at(1).text, QStringLiteral("Järgnevaid materjale ei lisatud:\n\n\tNimeta: Tootel puudub kood"
                                                            "\n\tLõng: Materjali salvestamine nurjus"));
        // Only DE-2 and NN-4 are sent. The duplicate and the product without a code are stopped in
        // the client.
        QCOMPARE(f.requests(Data::MaterialType).size(), 2);
        // The new material is found in the local model too, under the product's name and marked as
        // orderable.
        const Data::Material composite = models.materialModel()->materialByCode("DE-2");
        QCOMPARE(composite.description(), QStringLiteral("Komposiit A2"));
        QVERIFY(composite.cito());
        QVERIFY(!list->selectionModel()->hasSelection());
    }

    void materialsPageAsksOnceBeforeRemoving()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        materialTables();
        Model models;
        AskRecorder ask;
        MaterialsWidget page;
        page.show();
        auto *table = page.findChild<QTableView *>(QStringLiteral("materials"));
        auto *remove = page.findChild<QPushButton *>(QStringLiteral("buttonRemove"));
        QVERIFY(!remove->isEnabled());
        // The list goes by the name shown: the short name where there is one.
        QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("Imur"));
        // Row 0 is the saliva ejector, since "Imur" sorts before "Kummikindad". The question below
        // names it by its full description all the same.
        table->selectRow(0);
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(ask.texts, QStringList{QStringLiteral("Kas olete kindel, et soovite valitud materjalid eemaldada?\n\n\tSüljeimur")});
        // The recorder answered No, so both materials are still there.
        QCOMPARE(models.materialModel()->rowCount(), 2);
    }

    // ---- the window ----

    void windowSizeFollowsTheMainWindow_data()
    {
        QTest::addColumn<QSize>("main");
        QTest::addColumn<QSize>("expected");
        // The large window gets 80% of the main window's width and 70% of its height. The same
        // shares of the small one would be 800 by 490, and the expected 900 by 550 is larger than
        // that.
        QTest::newRow("small") << QSize(1000, 700) << QSize(900, 550);
        QTest::newRow("large") << QSize(1600, 1000) << QSize(1280, 700);
    }
    void windowSizeFollowsTheMainWindow()
    {
        QFETCH(QSize, main);
        QFETCH(QSize, expected);
        CacheDatabase cache;
        FakeHost host;
        Socket socket(&host);
        materialTables();
        Model models;
        QWidget mainWindow;
        mainWindow.resize(main);
        MaterialsDialog window(&mainWindow);
        QCOMPARE(window.size(), expected);
        QCOMPARE(window.windowTitle(), QStringLiteral("Materjalide haldus"));
        // Carries out pending deleteLater() calls. No event loop has run yet, so without this a
        // status bar already marked for deletion would still be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.findChild<QStatusBar *>());
    }

    void windowBindsTheSessionClinicAndReportsTheCodeCentre()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        materialTables();
        Model models;
        RecordingNotifier notifier;
        scriptClient(f, true);
        f.script(Data::CitoSyncCodesType, [](const Data::Request &request) {
            Data::Response response(request);
            response.setStatus(4);
            // Three codes for the three ways a line is written: SP-1 has a short name, KL-1 has
            // only a description, and XX-9 is not in the material list.
            response.setParameter(QStringLiteral("assignedMaterials"), QStringList{"SP-1", "KL-1", "XX-9"});
            return response;
        });
        Data::Material ejector;
        ejector.setCode("SP-1");
        ejector.setAlias(QStringLiteral("Imur"));
        ejector.setDescription(QStringLiteral("Süljeimur"));
        Data::Material gloves;
        gloves.setCode("KL-1");
        gloves.setDescription(QStringLiteral("Kummikindad"));
        // The server's material list holds the same two materials as the cached tables, so the
        // names are found from either.
        f.scriptRecord(Data::MaterialListType, Data::MaterialList{ejector, gloves});
        f.script(Data::QuickListType, [](const Data::Request &request) {
            QMap<QByteArray, QVariant> values;
            // Holds markup and a web address together, so that escaping and link making are
            // checked in one label.
            values.insert("magnumText", QStringLiteral("Vähemalt 25 EUR <b>https://tellimine.example/x</b>"));
            values.insert("magnumMinSum", 25.0);
            values.insert("magnumMinReq", true);
            Data::QuickList list;
            list.setValues(values);
            Data::Response response(request);
            response.setStatus(4);
            response.setData(QVariant::fromValue(list));
            return response;
        });
        // The settings are one object shared by all tests. Clearing the minimum first makes sure
        // that the 25 checked below comes from this test's answer.
        CitoSettings::instance()->setMinimumOrder(QString(), 0, false);
        QWidget mainWindow;
        MaterialsDialog window(&mainWindow);
        window.show();
        // The same object is expected, not an equal one: the window uses the context the settings
        // keep for clinic 2.
        QCOMPARE(window.context(), CitoSettings::instance()->context(2));
        QTRY_COMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().title, QStringLiteral("Info"));
        // A short name is followed by the description in brackets, a material without one appears
        // by description alone, and an unknown one by its code.
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Järgnevad materjalid seoti koodikeskusega:\n"
                                                              "\n\tImur (Süljeimur)\n\tKummikindad\n\tXX-9"));
        QTRY_COMPARE(CitoSettings::instance()->minimumOrderSum(), 25.0);
        QVERIFY(CitoSettings::instance()->minimumOrderEnforced());
        // The supplier's markup shows as text; only the web address is a link.
        QLabel *minimum = nullptr;
        for (QLabel *label : window.findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("Vähemalt")))
                minimum = label;
        QVERIFY(minimum);
        auto *bar = window.findChild<QToolBar *>(QStringLiteral("toolBar"));
        // A widget in a toolbar is shown and hidden through its action, so the action for the
        // label has to be found to check whether it is on.
        QAction *minimumAction = nullptr;
        for (QAction *action : bar->actions())
            if (bar->widgetForAction(action) == minimum)
                minimumAction = action;
        QVERIFY(minimumAction && minimumAction->isVisible());
        QVERIFY(minimum->text().contains(QStringLiteral("&lt;b&gt;")));
        QVERIFY(minimum->text().contains(QStringLiteral("<a href=\"https://tellimine.example/x\">")));

        // Another clinic chosen, then the window closed and shown again: the session's clinic.
        auto *clinics = window.findChild<QToolBar *>(QStringLiteral("toolBar"))->findChild<QComboBox *>();
        QVERIFY(clinics);
        // Index 1 is clinic 3, which cannot order. The window must hide the order action and turn
        // to stacked page 1, the materials.
        clinics->setCurrentIndex(1);
        QCOMPARE(window.context()->clinicId(), 3);
        QVERIFY(!window.findChild<QAction *>(QStringLiteral("actionOrder"))->isVisible());
        QCOMPARE(window.findChild<QStackedWidget *>(QStringLiteral("tabWidget"))->currentIndex(), 1);
        // Closing only hides the window. Showing it again goes back to clinic 2, so a choice made
        // for another clinic does not linger.
        window.close();
        window.show();
        QCOMPARE(window.context()->clinicId(), 2);
        QVERIFY(window.findChild<QAction *>(QStringLiteral("actionOrder"))->isVisible());
        // The second synchronisation answered the same: one box per answer.
        QTRY_COMPARE(notifier.boxes.size(), 2);
    }

    void windowWithoutOrderingShowsOnlyMaterials()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        // Switches ordering off for the whole firm, although clinic 2 still has its client number.
        f.link.host.serverValues.insert("Cito/enabled", false);
        materialTables();
        Model models;
        QWidget mainWindow;
        MaterialsDialog window(&mainWindow);
        window.show();
        QVERIFY(window.findChild<QToolBar *>(QStringLiteral("toolBar"))->isHidden());
        QCOMPARE(window.findChild<QStackedWidget *>(QStringLiteral("tabWidget"))->currentIndex(), 1);
        // Waiting for a request the window does send gives the next check its meaning: the window
        // has been at work and still has not asked for the codes.
        QVERIFY(f.waitForRequests(Data::QuickListType, 1));
        QVERIFY(f.requests(Data::CitoSyncCodesType).isEmpty());
    }

    void windowBasketIconAndNotices()
    {
        OrderingFixture f;
        QVERIFY(f.signedIn());
        orderingClinics(f);
        materialTables();
        Model models;
        scriptClient(f, true);
        BasketHeader header;
        header.setItemCount(3);
        f.scriptRecord(Data::CitoBasketHeaderType, header);
        QWidget mainWindow;
        MaterialsDialog window(&mainWindow);
        window.show();
        QAction *order = window.findChild<QAction *>(QStringLiteral("actionOrder"));
        // Both pictures are converted to the format used for the drawn icon, so that the
        // comparison looks at pixels and not at storage formats.
        const QImage empty = QImage(QStringLiteral(":/images/images/shopping_basket_empty_48x48.png")).convertToFormat(QImage::Format_ARGB32);
        const QImage full = QImage(QStringLiteral(":/images/images/shopping_basket_48x48.png")).convertToFormat(QImage::Format_ARGB32);
        // If a picture failed to load or the two looked alike, the icon checks below would prove
        // nothing.
        QVERIFY(!empty.isNull() && !full.isNull() && !ImageCompare::difference(empty, full, 8).isEmpty());
        // Draws the icon anew at each call, so the waiting check sees the change when it comes.
        auto shown = [order] { return order->icon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32); };
        QVERIFY2(ImageCompare::difference(shown(), empty).isEmpty(), qPrintable(ImageCompare::difference(shown(), empty)));
        // The header with 3 items is fetched only now; until it arrives the icon stays that of an
        // empty basket.
        window.context()->basketManager()->reloadHeader();
        QTRY_VERIFY2(ImageCompare::difference(shown(), full).isEmpty(), qPrintable(ImageCompare::difference(shown(), full)));

        emit window.context()->basketManager()->materialsCreated();
        // Gathers the toasts afresh at each call, because the second appears only after the second
        // signal.
        auto toasts = [&window] {
            QStringList texts;
            for (ToastWidget *toast : window.findChildren<ToastWidget *>())
                for (QLabel *label : toast->findChildren<QLabel *>())
                    texts << label->text();
            return texts;
        };
        QVERIFY(toasts().contains(QStringLiteral("Uued materjalid lisati automaatselt kliiniku nimekirja")));
        emit window.context()->backOrderManager()->backorderInStock();
        QVERIFY(toasts().contains(QStringLiteral("Teie järeltellimustes on tooteid, mis on lattu jõudnud!")));
    }
};

QTEST_MAIN(TestMaterials)
#include "tst_materials.moc"
