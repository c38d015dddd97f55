// A doctor's online-booking rules and reasons: the reasons model's texts and flags, the
// assignment selection, the duration editor, and the page itself against the stand-in.

#include "client/src/booking/hpappreasonassignment.h"
#include "client/src/booking/manageronlinebookingsettings.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/model.h"
#include "data/core/registry.h"
#include "devserver/clinics.h"
#include "devserver/onlinebooking.h"
#include "tests/reports/reportsfixture.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// Remembers the order in which the page stores its settings.
class BookingHost : public ReportsHost
{
public:
    void setValue(const QByteArray &key, int level, const QVariant &value) override
    {
        ReportsHost::setValue(key, level, value);
        QMutexLocker lock(&mutex);
        order << key;
    }
    // Keys in the order they were written, with repeats kept. Comparing the whole list therefore
    // proves the sequence and also that no key was written twice.
    QList<QByteArray> order;
};

// Reasons: 1 own, 30 min, profiles A66; 2 global, 45 min, A66 or A36; 3 own, length 0; 4 global
// for A68 only; 5 without profiles.
void createReasons()
{
    QSqlQuery query;
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS hpAppReasons (`global` TINYINT(1), `reasonID` INTEGER PRIMARY KEY, "
        "`name` VARCHAR(64), `nameEn` VARCHAR(64), `nameRu` VARCHAR(64), `nameFi` VARCHAR(64), `length` SMALLINT(5), "
        "`notifyDoctor` TINYINT(1), `notifyRegistrar` TINYINT(1), `profiles` VARCHAR(50), `sorting` VARCHAR(128), "
        "`params` VARCHAR(128))"));
    // The first column holds 1 for a clinic's own reason and 0 for a global one, the reverse of
    // what its name suggests. The sorting values start with that same digit, so the rows sort as
    // 2, 4, 1, 3, 5. All five rows go in with one statement.
    query.exec(QStringLiteral(
        "INSERT INTO hpAppReasons VALUES "
        "(1, 1, 'Läbivaatus', NULL, NULL, NULL, 30, 0, 1, 'A66', '11', 'pCode=7001&x=1'), "
        "(0, 2, 'Hambavalu', NULL, NULL, NULL, 45, 1, 2, 'A66,A36', '02', 'vana'), "
        "(1, 3, 'Tühi', NULL, NULL, NULL, 0, 2, 0, 'A66', '13', ''), "
        "(0, 4, 'Ortodont', NULL, NULL, NULL, 30, 3, 0, 'A68', '04', ''), "
        "(1, 5, 'Kõigile', NULL, NULL, NULL, 20, 0, 0, '', '15', '')"));
}

// Everything a page needs around it: cache tables, settings host, a server in its own thread, a
// logged-in socket and the model with two doctors. Members are destroyed in reverse order, so the
// model and the socket go before the server, the host the socket points to and the cache. Keep
// that order when adding members.
struct BookingFixture
{
    CacheDatabase cache;
    BookingHost host;
    std::unique_ptr<DevServerThread> server;
    std::unique_ptr<Socket> socket;
    std::unique_ptr<Model> model;

    // Passing false builds the same surroundings with online booking switched off. A QVERIFY that
    // fails in here records the failure and returns from the constructor only; the test body that
    // created the fixture still goes on.
    explicit BookingFixture(bool enabled = true)
    {
        host.setLevel(Data::User::ManagerLevel);
        host.set("HP/enabled", enabled);
        server = std::make_unique<DevServerThread>();
        // Fills the server's store with the account that logs in below, the doctors and the
        // clinic, and installs the online-booking handling. User id, name and password must agree
        // with the login at the end of the constructor.
        server->run([](DevServer &devServer, Store &store) {
            Data::User user;
            user.setId(4);
            user.setUserName(QStringLiteral("juhataja"));
            user.setLevel(Data::User::ManagerLevel);
            store.addUser(user, QStringLiteral("zuvelo"));
            // The doctors and the clinic whose reasons the pages keep are the practice's.
            DevServerThread::addColleagues(store, {12, 13});
            Data::Clinic clinic;
            clinic.setId(5);
            clinic.setName(QStringLiteral("Tartu"));
            storeClinic(store, clinic);
            installOnlineBooking(devServer);
        });
        // The port is asked from the server after run(), and the connection settings are all in
        // the host before the socket is created on it.
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), server->port());
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        host.settings.insert(QStringLiteral("Server/timeout"), 30);
        socket = std::make_unique<Socket>(&host);
        // The reasons are in the table before the model and any page are built, so whatever reads
        // them finds all five rows.
        createReasons();
        model = std::make_unique<Model>();
        Data::User doctor;
        doctor.setId(12);
        doctor.setFirstName(QStringLiteral("Mari"));
        // Of the two profiles only A36 occurs among the reasons, in reason 2. A99 matches nothing
        // and shows that one common profile is enough. Doctor 13 gets no profile parameter at all.
        doctor.setParam(QStringLiteral("profile"), QStringLiteral("A36,A99"));
        Data::User noProfiles;
        noProfiles.setId(13);
        model->doctorListModel()->setUsers({doctor, noProfiles});
        socket->start();
        // Login is sent only once the link is up, and the constructor ends only when the socket is
        // authorized, so tests can use a page at once without waiting themselves.
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        socket->loginWithPassword(QStringLiteral("juhataja"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }

    // Loading and saving assignments both use this list type, so the result mixes the two in order
    // of arrival. After one load and one save it holds the load, the save and the load that
    // follows the save.
    QList<Data::Request> assignmentRequests()
    {
        return server->requests(Data::HPAppReasonAssignmentListType);
    }
};

template <class W>
W *pageChild(QWidget *page, const char *name)
{
    return page->findChild<W *>(QLatin1String(name));
}

// Looks the reason up by its id in column 1, since row numbers depend on sorting and filtering.
// Returns -1 when the reason isn't there.
int rowOf(QAbstractItemModel *model, int reasonId)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 1).data(Qt::EditRole).toInt() == reasonId)
            return row;
    }
    return -1;
}

// The page hides rows in the view and leaves them in the model, so the visibility has to be asked
// from the view row by row. The ids are sorted to make the result independent of display order.
QList<int> shownReasons(QTreeView *view)
{
    QList<int> shown;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (!view->isRowHidden(row, QModelIndex()))
            shown << view->model()->index(row, 1).data(Qt::EditRole).toInt();
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

// Takes the id column of the selected rows and sorts it, because the selection model returns rows
// in no order a test could rely on. Hidden rows are not left out here.
QList<int> selectedReasons(QTreeView *view)
{
    QList<int> selected;
    for (const QModelIndex &index : view->selectionModel()->selectedRows(1))
        selected << index.data().toInt();
    std::sort(selected.begin(), selected.end());
    return selected;
}

} // namespace

// QtTest runs the private slots as tests. Each one builds its own cache, or a whole
// BookingFixture, so no state passes from one to the next and they can run singly.
class TestOnlineBooking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // Each row names a reason id and a column, the text shown, and the raw value the model must
    // still give. Notify value 3 reads the same as 2, so anything from two up is expected as
    // "alati". For params the display picks out the pCode value, 7001 from "pCode=7001&x=1", while
    // "vana", which has no pCode, is shown whole.
    void reasonTexts_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("own reason is not global") << 1 << 0 << "ei" << QVariant(1);
        QTest::newRow("global reason") << 2 << 0 << "jah" << QVariant(0);
        QTest::newRow("length") << 2 << 6 << "45 m" << QVariant(45);
        QTest::newRow("notify never") << 1 << 7 << "mitte kunagi" << QVariant(0);
        QTest::newRow("notify when shorter") << 2 << 7 << "kestus < nominaalkestus" << QVariant(1);
        QTest::newRow("notify always") << 3 << 7 << "alati" << QVariant(2);
        QTest::newRow("notify above two") << 4 << 7 << "alati" << QVariant(3);
        QTest::newRow("price code") << 1 << 11 << "7001" << QVariant(QStringLiteral("pCode=7001&x=1"));
        QTest::newRow("params without one") << 2 << 11 << "vana" << QVariant(QStringLiteral("vana"));
        QTest::newRow("name") << 2 << 2 << "Hambavalu" << QVariant(QStringLiteral("Hambavalu"));
    }
    void reasonTexts()
    {
        QFETCH(int, reason);
        QFETCH(int, column);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        CacheDatabase cache;
        createReasons();
        HPAppReasonModel model(false);
        // Watches the model for breaches of the item model contract while the test uses it and
        // reports them as test failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex index = model.index(rowOf(&model, reason), column);
        QCOMPARE(index.data().toString(), shown);
        // Both raw roles are compared as strings, so the number type the database driver returns
        // doesn't matter.
        QCOMPARE(index.data(Qt::UserRole).toString(), stored.toString());
        QCOMPARE(index.data(Qt::EditRole).toString(), stored.toString());
    }

    void reasonFlagsOrderAndFilter()
    {
        CacheDatabase cache;
        createReasons();
        // The argument chooses the use: false gives the plain list, true the assignment variant,
        // whose length column can be edited.
        HPAppReasonModel list(false);
        HPAppReasonModel assignment(true);
        QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester assignmentTester(&assignment, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list.flags(QModelIndex()), Qt::NoItemFlags);
        QCOMPARE(list.flags(list.index(0, 6)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // In the assignment variant the length cell is editable but not selectable, while the
        // other cells stay selectable and read-only.
        QCOMPARE(assignment.flags(assignment.index(0, 6)), Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QCOMPARE(assignment.flags(assignment.index(0, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Sorted by the sort key: the global ones ("0…") first.
        QCOMPARE(list.index(0, 1).data().toInt(), 2);
        QCOMPARE(list.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Nominaalkestus"));
        // A length typed in stays in the model, not in the table.
        QVERIFY(assignment.setData(assignment.index(0, 6), 50, Qt::EditRole));
        // Row 0 is reason 2, so 50 now stands over the table's 45. The query below reads the table
        // directly to show that 45 is still there.
        QCOMPARE(assignment.index(0, 6).data(Qt::EditRole).toInt(), 50);
        QSqlQuery query(QStringLiteral("SELECT length FROM hpAppReasons WHERE reasonID = 2"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 45);
        // Titles a view set survive a reselect.
        assignment.setHeaderData(6, Qt::Horizontal, QStringLiteral("Pikkus"));
        // Selecting again reads the table anew: the typed 50 is dropped and 45 comes back, but the
        // title set by hand stays.
        assignment.select();
        QCOMPARE(assignment.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Pikkus"));
        QCOMPARE(assignment.index(0, 6).data(Qt::EditRole).toInt(), 45);

        // Hiding the global ones removes reasons 2 and 4 from the model itself, leaving 1, 3 and
        // 5. The loop checks that the rows left all carry 1 in column 0. Switching it off brings
        // back all five.
        list.setHideGlobal(true);
        QCOMPARE(list.rowCount(), 3);
        for (int row = 0; row < list.rowCount(); ++row)
            QCOMPARE(list.index(row, 0).data(Qt::EditRole).toInt(), 1);
        list.setHideGlobal(false);
        QCOMPARE(list.rowCount(), 5);
    }

    void assignmentsSelectAndReadBack()
    {
        CacheDatabase cache;
        createReasons();
        HPAppReasonModel model(true);
        HPAppReasonAssignmentSelectionModel selection(&model);
        auto assignment = [](quint16 reason, quint16 length) {
            Data::HPAppReasonAssignment a;
            a.setReasonId(reason);
            a.setHplength(length);
            return a;
        };
        // Three cases in one call: reason 2 comes with its own length of 50, reason 1 with length
        // 0, which leaves the nominal 30 in place, and reason 99 isn't in the table and is
        // skipped. Two rows end up selected.
        selection.setAssignments({assignment(2, 50), assignment(1, 0), assignment(99, 20)});
        QCOMPARE(selection.selectedRows().size(), 2);
        QCOMPARE(model.index(rowOf(&model, 2), 6).data(Qt::EditRole).toInt(), 50);
        QCOMPARE(model.index(rowOf(&model, 1), 6).data(Qt::EditRole).toInt(), 30);
        // The clinic and user of the result come from these arguments; the assignments put in had
        // neither. The lengths are read from the model, so reason 1 returns as 30 and not as the 0
        // it came with.
        const Data::HPAppReasonAssignmentList back = selection.assignments(5, 12);
        QCOMPARE(back.size(), 2);
        // Collected by reason id so that the order of the returned list plays no part in the
        // comparison.
        QMap<int, int> lengths;
        for (const Data::HPAppReasonAssignment &a : back) {
            QCOMPARE(a.clinicId(), quint16(5));
            QCOMPARE(a.userId(), 12);
            lengths.insert(a.reasonId(), a.hplength());
        }
        QCOMPARE(lengths, (QMap<int, int>{{1, 30}, {2, 50}}));
        // An empty list replaces the earlier selection and so clears it.
        selection.setAssignments({});
        QVERIFY(!selection.hasSelection());
    }

    void durationEditorSteps()
    {
        BookingFixture f;
        // The interval has to be set before the editor is created, as it becomes the editor's
        // step.
        f.host.set("Calendar/interval", 15);
        HPLineEdit edit;
        QCOMPARE(edit.maximum(), 240);
        QCOMPARE(edit.singleStep(), 15);
        QCOMPARE(edit.suffix(), QStringLiteral(" m"));
        edit.show();
        // With everything selected the typed digits replace the old content.
        edit.selectAll();
        QTest::keyClicks(&edit, QStringLiteral("37"));
        QTest::keyClick(&edit, Qt::Key_Return);
        // Typed 37 becomes 30, a multiple of the 15-minute step. As 30 is also the nearer
        // neighbour, 7 away against 8 for 45, this input doesn't distinguish rounding down from
        // rounding to nearest.
        QCOMPARE(edit.value(), 30);
        // The delegate fills it from the edit role.
        HPAppReasonModel model(true);
        HPRowEdit delegate;
        // Created without a parent, so the test owns the editor and deletes it at the end.
        QWidget *editor = delegate.createEditor(nullptr, QStyleOptionViewItem(), model.index(0, 6));
        delegate.setEditorData(editor, model.index(rowOf(&model, 2), 6));
        QCOMPARE(qobject_cast<HPLineEdit *>(editor)->value(), 45);
        delete editor;
    }

    void pageLoadsDefaultsAndSavesInOrder()
    {
        BookingFixture f;
        ManagerOnlineBookingSettings page(0);
        QVERIFY(page.isInitialised());
        // Clinic and user are set first, and reload() then fetches for that pair. Nothing is
        // stored for it yet, so the values checked below are the defaults.
        page.setClinicId(5);
        page.setUserId(12);
        page.reload();
        QCOMPARE(pageChild<QSpinBox>(&page, "hpMinDays")->value(), 1);
        QCOMPARE(pageChild<QSpinBox>(&page, "hpMinMinutes")->value(), 60);
        QCOMPARE(pageChild<QSpinBox>(&page, "hpMaxDays")->value(), 90);
        QCOMPARE(pageChild<QSpinBox>(&page, "hpMinPatientAge")->value(), 0);
        QVERIFY(pageChild<QCheckBox>(&page, "hpComments")->isChecked());
        // Filling the widgets from the settings must not count as a change by the user, so the
        // save button stays off after a load.
        QVERIFY(!pageChild<QToolButton>(&page, "btnHPSave")->isEnabled());
        const Data::Request listed = f.assignmentRequests().value(0);
        QCOMPARE(listed.parameter(QStringLiteral("clinicID")).toInt(), 5);
        QCOMPARE(listed.parameter(QStringLiteral("userID")).toInt(), 12);

        // Reasons with a length and one of the doctor's profiles (A36, A99).
        auto *view = pageChild<QTreeView>(&page, "hpAppReasonAssignments");
        // Reason 2 shares A36 with the doctor. Reasons 1 and 4 have only other profiles, reason 3
        // also has length 0, and reason 5 without profiles is not offered to a doctor who has
        // some.
        QCOMPARE(shownReasons(view), (QList<int>{2}));
        QCOMPARE(view->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Pikkus"));

        pageChild<QSpinBox>(&page, "hpMinDays")->setValue(3);
        QVERIFY(pageChild<QToolButton>(&page, "btnHPSave")->isEnabled());
        view->selectionModel()->select(view->model()->index(rowOf(view->model(), 2), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Writes the new length straight into the view's model, as an editor would, in place of
        // the nominal 45.
        view->model()->setData(view->model()->index(rowOf(view->model(), 2), 6), 60);
        pageChild<QToolButton>(&page, "btnHPSave")->click();

        QCOMPARE(f.host.stored.value("HP/5/12/minDays").toInt(), 3);
        // The complete list in its exact sequence. A setting added to the page, removed or moved
        // fails here until the list is changed to match. Keys are built as HP, clinic, user, name.
        QCOMPARE(f.host.order,
                 (QList<QByteArray>{"HP/5/12/minDays", "HP/5/12/minMinutes", "HP/5/12/maxDays", "HP/5/12/maxSlots",
                                    "HP/5/12/maxSlotsShow", "HP/5/12/workWebAllowed", "HP/5/12/minWebPatientAge",
                                    "HP/5/12/displayJobInWeb", "HP/5/12/workAllowed", "HP/5/12/firstAidAllowed",
                                    "HP/5/12/comments", "HP/5/12/HKQueueStart", "HP/5/12/adultHyvitis",
                                    "HP/5/12/protHyvitis", "HP/5/12/allowHolidays"}));
        // The stored types are part of the contract too: this one is kept as a bool, while
        // comments, also a check box, is kept as an integer.
        QCOMPARE(f.host.stored.value("HP/5/12/displayJobInWeb").type(), QVariant::Bool);
        QCOMPARE(f.host.stored.value("HP/5/12/comments").type(), QVariant::Int);
        // Request 0 was the first load, so the save is number 1. It names its parameters clinic
        // and user, where the load uses clinicID and userID.
        const Data::Request saved = f.assignmentRequests().value(1);
        QCOMPARE(saved.action(), int(Data::ChangeAction));
        QCOMPARE(saved.parameter(QStringLiteral("clinic")).toInt(), 5);
        QCOMPARE(saved.parameter(QStringLiteral("user")).toInt(), 12);
        // Loaded again after saving: what the server holds.
        QCOMPARE(f.assignmentRequests().size(), 3);
        QVERIFY(!pageChild<QToolButton>(&page, "btnHPSave")->isEnabled());
        // The load after saving reads the reasons anew, so the selection and the 60 can only have
        // come back from the server; the table still says 45.
        QCOMPARE(selectedReasons(view), (QList<int>{2}));
        QCOMPARE(view->model()->index(rowOf(view->model(), 2), 6).data(Qt::EditRole).toInt(), 60);

        // Another page (another manager) sees the same; a doctor without profiles only the
        // reason without profiles.
        ManagerOnlineBookingSettings other(0);
        other.setClinicId(5);
        other.setUserId(12);
        other.reload();
        QCOMPARE(pageChild<QSpinBox>(&other, "hpMinDays")->value(), 3);
        auto *otherView = pageChild<QTreeView>(&other, "hpAppReasonAssignments");
        QCOMPARE(selectedReasons(otherView), (QList<int>{2}));
        other.setUserId(13);
        other.reload();
        QCOMPARE(shownReasons(otherView), (QList<int>{5}));
        QVERIFY(selectedReasons(otherView).isEmpty());
    }

    // With version two of the work schedule the page offers a list of slot types, and the chosen
    // codes are stored as one comma-separated setting.
    void slotTypesOfVersionTwo()
    {
        BookingFixture f;
        QSqlQuery query;
        query.exec(QStringLiteral("CREATE TABLE appSlotTypes (code CHAR, desc1 CHAR, desc2 CHAR, desc3 CHAR, desc4 CHAR)"));
        // The third description is the code kept in the setting and the fourth is the sort key.
        // The keys 2, 10 and 1 put Veeb first and Esmaabi last, which holds only when they are
        // compared as numbers; as text 10 would come before 2.
        query.exec(QStringLiteral("INSERT INTO appSlotTypes VALUES ('1', 'Tööaeg', 'w', 'WORK', '2'), "
                                  "('2', 'Esmaabi', 'f', 'AID', '10'), ('3', 'Veeb', 'v', 'WEB', '1')"));
        f.host.set("WorkSchedule/v2enabled", true);
        // The empty entry and the lower-case "aid" add nothing to the selection: of four entries
        // two items end up selected, AID and WEB.
        f.host.set("HP/5/12/appWorkTypes", QStringLiteral("AID,,WEB,aid"));
        f.host.set("HP/1/12/appWorkTypes", QStringLiteral("AID"));
        ManagerOnlineBookingSettings page(0);
        page.setWorkTypeMode(1);
        auto *types = pageChild<QListWidget>(&page, "appSlotTypes");
        QCOMPARE(types->count(), 3);
        QCOMPARE(types->item(0)->text(), QStringLiteral("Veeb"));
        QCOMPARE(types->item(2)->text(), QStringLiteral("Esmaabi"));
        page.setClinicId(5);
        page.setUserId(12);
        page.reload();
        QCOMPARE(types->selectedItems().size(), 2);
        QVERIFY(types->item(0)->isSelected() && types->item(2)->isSelected());
        page.setClinicId(1);
        page.reload();
        // Clinic 1 has AID stored for the same doctor, yet nothing is selected for it, and what
        // was selected for clinic 5 is gone as well.
        QVERIFY(types->selectedItems().isEmpty());

        page.setClinicId(5);
        page.reload();
        types->item(1)->setSelected(true);
        // Forgets earlier writes, so the checks below see only what this save stores.
        f.host.order.clear();
        page.on_btnHPSave_clicked();
        QVERIFY(f.host.order.contains("HP/5/12/appWorkTypes"));
        // In this mode the two separate permissions, which the ordinary save writes, are left
        // alone.
        QVERIFY(!f.host.order.contains("HP/5/12/workAllowed"));
        QVERIFY(!f.host.order.contains("HP/5/12/firstAidAllowed"));
        // Sorted before comparing, as the order of the codes in the setting isn't fixed here. The
        // saved value has lost the empty entry and the lower-case one and gained WORK.
        QStringList saved = f.host.stored.value("HP/5/12/appWorkTypes").toString().split(QLatin1Char(','));
        saved.sort();
        QCOMPARE(saved, (QStringList{QStringLiteral("AID"), QStringLiteral("WEB"), QStringLiteral("WORK")}));
    }

    // The page as painted: the one reason that fits the doctor at the top of its list with its
    // length written, nothing of the hidden ones under it. ZUVELO_SCREENSHOTS names a folder to
    // keep the picture in.
    void reasonsPicture()
    {
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        BookingFixture f;
        ManagerOnlineBookingSettings page(0);
        page.setClinicId(5);
        page.setUserId(12);
        page.reload();
        page.show();
        const QImage picture = page.grab().toImage();
        auto *view = pageChild<QTreeView>(&page, "hpAppReasonAssignments");
        const QRgb base = view->viewport()->palette().color(QPalette::Base).rgb();
        // The share of the viewport rectangle's pixels not in the list's base colour.
        const auto ink = [&](const QRect &inView) {
            const QRect rect(view->viewport()->mapTo(&page, inView.topLeft()), inView.size());
            int inked = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x)
                    inked += picture.pixel(x, y) != base;
            }
            return double(inked) / (rect.width() * rect.height());
        };
        const QRect length = view->visualRect(view->model()->index(rowOf(view->model(), 2), 6));
        // Top 0 means that no hidden row takes up space above the reason.
        QCOMPARE(length.top(), 0);
        // "45 m"
        QVERIFY(ink(length) > 0.02);
        // The area from just below the row to the viewport's lower edge. With a row covering 0 to
        // 19 in a viewport 200 high, it starts at 20 and is 180 high. The height check keeps the
        // division in ink from meeting an empty area.
        const QRect rest(0, length.bottom() + 1, view->viewport()->width(), view->viewport()->height() - length.bottom() - 1);
        QVERIFY(rest.height() > 0);
        // Exactly zero: a single pixel of another colour, such as text from a hidden row, fails
        // it.
        QCOMPARE(ink(rest), 0.0);
        if (!folder.isEmpty())
            QVERIFY(picture.save(folder + QStringLiteral("/online-booking-page.png")));
    }

    void disabledOnlineBooking()
    {
        BookingFixture f(false);
        // A stored value that must not turn up: after reload the spin box shows 0, neither this 7
        // nor the usual default of 1, and no assignments are requested from the server.
        f.host.set("HP/5/12/minDays", 7);
        ManagerOnlineBookingSettings page(0);
        QVERIFY(!page.onlineBookingEnabled());
        page.setClinicId(5);
        page.setUserId(12);
        page.setButtonsEnabled(false);
        page.reload();
        QCOMPARE(pageChild<QSpinBox>(&page, "hpMinDays")->value(), 0);
        QVERIFY(f.assignmentRequests().isEmpty());
        // Changing a booking setting leaves the save button off here, while the minimum patient
        // age still turns it on.
        pageChild<QSpinBox>(&page, "hpMinDays")->setValue(4);
        QVERIFY(!pageChild<QToolButton>(&page, "btnHPSave")->isEnabled());
        pageChild<QSpinBox>(&page, "hpMinPatientAge")->setValue(12);
        QVERIFY(pageChild<QToolButton>(&page, "btnHPSave")->isEnabled());
        page.setSettingsEnabled(false);
        QVERIFY(!pageChild<QGroupBox>(&page, "hpWidgets")->isEnabled());
    }
};

// Supplies main() with the application object that the widgets need before any of them is created.
QTEST_MAIN(TestOnlineBooking)
#include "tst_onlinebooking.moc"
