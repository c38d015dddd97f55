// The connected-clients view: the merge of the pushed sessions, the filter by rights, and the
// session commands, which the stand-in carries out only for support staff.

#include "tests/app/supporttesting.h"

#include "client/src/app/systeminfo.h"
#include "data/core/enumtexts.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace {

// Builds a session as the server would push it. An empty host leaves the host unset, which is the
// case of a session with nothing to show; the fixed screen size is what the resolution column is
// checked against.
Data::ClientStatus session(const QByteArray &hash, const QString &host, qint64 socketId,
                           const QByteArray &database = "demo", const QByteArray &status = "Connected")
{
    Data::ClientStatus item;
    item.setHash(hash);
    if (!host.isEmpty())
        item.setHost(QHostAddress(host));
    item.setSocketId(socketId);
    item.setDatabase(database);
    item.setStatus(status);
    item.setScreenResolution(QSize(1920, 1080));
    return item;
}

// Gives the "id" of each recorded request of one type, in the order of the server's list. Callers
// that don't care about order must sort.
QStringList requestIds(SupportLink &link, int type)
{
    QStringList ids;
    for (const Data::Request &request : link.server->requests(type))
        ids << request.parameter(QStringLiteral("id")).toString();
    return ids;
}

// Takes rows of the proxy, not of the model, and adds them to the selection without clearing it.
// Selecting {1, 2} and later {0} therefore leaves three rows selected.
void selectRows(SystemInfoWidget &widget, const QList<int> &rows)
{
    for (int row : rows)
        widget.view()->selectionModel()->select(widget.proxy()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// Tests the model alone with made-up sessions first, then the whole widget over a signed-in link.
// In the widget tests the client's own session arrives from the server, so each waits for one row
// before it pushes more sessions straight into the model or selects rows. What a command did is
// read from the server's request list, or from the messages the server sent back to the client.
class TestSystemInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void pushesMergeByHash()
    {
        SystemInfoModel model;
        model.updateStatus(session("a", QStringLiteral("10.0.0.1"), 1));
        // The same hash with another host and socket updates the row in place; the host column
        // then shows the later address.
        model.updateStatus(session("a", QStringLiteral("10.0.0.2"), 2));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, SystemInfoModel::Host).data().toString(), QStringLiteral("10.0.0.2"));
        QCOMPARE(model.index(0, SystemInfoModel::Resolution).data().toString(), QStringLiteral("1920x1080"));
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
        QCOMPARE(model.headerData(9, Qt::Horizontal).toString(), QStringLiteral("Auth method"));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        // The table is flat: a cell used as parent must report no children.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);

        // Unknown and without a host: nothing to show.
        model.updateStatus(session("b", QString(), 3));
        QCOMPARE(model.rowCount(), 1);
        // Unknown with a host is shown even when it says it is gone.
        model.updateStatus(session("c", QStringLiteral("10.0.0.3"), 4, "demo", "Object deleted"));
        QCOMPARE(model.rowCount(), 2);
        // A known session that says it is deleted loses its row. Of "a" and "c" just "c" is left,
        // so row 0 now holds socket 4.
        model.updateStatus(session("a", QStringLiteral("10.0.0.2"), 2, "demo", "Object deleted"));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, SystemInfoModel::SocketId).data().toLongLong(), 4);
    }

    void supportStaffSeeEverySessionAndStopTheFeedOnce()
    {
        SupportLink link;
        QVERIFY(link.signIn(Data::User::DoctorLevel | Data::User::ServiceLevel));
        // Made on the heap because closing the widget deletes it, as the guard below checks; on
        // the stack it would be destroyed twice.
        auto *widget = new SystemInfoWidget;
        QVERIFY(!widget->filterColumn()->isHidden());
        QVERIFY(!widget->countLabel()->isHidden());
        QCOMPARE(widget->filterColumn()->count(), 10);
        // The stand-in streams the sessions it holds: this one.
        QVERIFY(LinkFixture::waitFor([&] { return widget->model()->rowCount() == 1; }));
        QCOMPARE(widget->countLabel()->text(), QStringLiteral("Kokku: 1/1"));
        // What the client told of itself at login.
        const auto cell = [widget](int column) { return widget->model()->index(0, column).data().toString(); };
        QCOMPARE(cell(SystemInfoModel::ClientVersion), QStringLiteral("2.10.38.260810"));
        QCOMPARE(cell(SystemInfoModel::AuthMethod), Data::authMethodText(Data::PasswordAuthMethod));
        // Pushed directly into the model, so the label must follow without any answer from the
        // server. It reads shown/total, here 2/2.
        widget->model()->updateStatus(session("x", QStringLiteral("10.0.0.9"), 99, "other"));
        QCOMPARE(widget->countLabel()->text(), QStringLiteral("Kokku: 2/2"));
        widget->resize(1200, 500);
        widget->show();
        QVERIFY(widget->grab().save(QDir::temp().filePath(QStringLiteral("zuvelo-systeminfo.png"))));
        // The entries of the column box follow the model's columns, so a column number serves as
        // the index.
        widget->filterColumn()->setCurrentIndex(SystemInfoModel::Database);
        widget->filterText()->setText(QStringLiteral("oth"));
        // "oth" is found in "other" but not in the client's own database name: one row shown of
        // two.
        QCOMPARE(widget->countLabel()->text(), QStringLiteral("Kokku: 1/2"));
        widget->filterText()->setText(QStringLiteral("OTH"));
        // The filter is case sensitive: "OTH" does not match "other", and no row is left.
        QCOMPARE(widget->proxy()->rowCount(), 0);

        QPointer<SystemInfoWidget> guard(widget);
        widget->close();
        QTRY_VERIFY(guard.isNull());
        // One request starts the feed and one, sent on closing, stops it; the list keeps them in
        // that order.
        QVERIFY(LinkFixture::waitFor([&] {
            return link.server->requests(Data::SystemInfoType).size() == 2;
        }));
        const QList<Data::Request> feed = link.server->requests(Data::SystemInfoType);
        QVERIFY(feed.at(0).parameter(QStringLiteral("start")).toBool());
        QVERIFY(feed.at(1).parameter(QStringLiteral("stop")).toBool());
        QVERIFY(feed.at(1).parameters().contains(QStringLiteral("function")));
    }

    void othersSeeOnlyTheirDatabase()
    {
        SupportLink link;
        link.server->run([](DevServer &server, Store &) {
            server.setDatabases({{QStringLiteral("demo"), QStringLiteral("Demo kliinik")}});
        });
        // An administrator is offered the view without the service level.
        QVERIFY(link.signIn(Data::User::AdministratorLevel));
        SystemInfoWidget widget;
        QVERIFY(widget.filterColumn()->isHidden());
        QVERIFY(widget.filterText()->isHidden());
        QVERIFY(widget.countLabel()->isHidden());
        const QByteArray own = link.socket->database();
        // Every byte array contains the empty one, so with an empty name the check at the end
        // would pass for any row.
        QVERIFY(!own.isEmpty());
        QVERIFY(LinkFixture::waitFor([&] { return widget.model()->rowCount() == 1; }));
        widget.model()->updateStatus(session("y", QStringLiteral("10.0.0.8"), 98, "elsewhere"));
        widget.model()->updateStatus(session("z", QStringLiteral("10.0.0.7"), 97, own));
        // The model keeps all three sessions; hiding those of other databases is the proxy's work,
        // which leaves the client's own and "z".
        QCOMPARE(widget.model()->rowCount(), 3);
        // Typing in the hidden filter changes nothing.
        widget.filterText()->setText(QStringLiteral("10.0.0.8"));
        QCOMPARE(widget.proxy()->rowCount(), 2);
        for (int row = 0; row < widget.proxy()->rowCount(); ++row)
            QVERIFY(widget.proxy()->index(row, SystemInfoModel::Database).data().toByteArray().contains(own));
    }

    void deleteKeyAsksOnceAndCutsEachSession()
    {
        SupportLink link;
        QVERIFY(link.signIn(Data::User::DoctorLevel | Data::User::ServiceLevel));
        SystemInfoWidget widget;
        QVERIFY(LinkFixture::waitFor([&] { return widget.model()->rowCount() == 1; }));
        widget.model()->updateStatus(session("p", QStringLiteral("10.0.0.5"), 501));
        widget.model()->updateStatus(session("q", QStringLiteral("10.0.0.6"), 502));
        BoxAnswerer boxes;
        // Set before the key press, because the box is asked and answered while keyClick() is
        // still running.
        boxes.answer = QStringLiteral("&Cancel");
        selectRows(widget, {1, 2});
        QTest::keyClick(widget.view(), Qt::Key_Delete);
        QCOMPARE(boxes.asked.size(), 1);
        // Without waiting for this answer, a request sent in spite of the cancel might not be
        // listed yet.
        QVERIFY(LinkFixture::roundTrip(link.socket.get()));
        QCOMPARE(link.server->requests(Data::KillConnection).size(), 0);

        boxes.answer = QStringLiteral("&OK");
        // Rows 1 and 2 are still selected after the cancel, so this makes three.
        selectRows(widget, {0});
        // Read before the key press, which asks the server to cut this very session too.
        const QString own = widget.proxy()->index(0, SystemInfoModel::SocketId).data().toString();
        QTest::keyClick(widget.view(), Qt::Key_Delete);
        QCOMPARE(boxes.asked.size(), 2);
        QCOMPARE(boxes.asked.last().title, QStringLiteral("Ühenduse katkestamine"));
        QVERIFY(boxes.asked.last().text.startsWith(QStringLiteral("Oled sa kindel, et tahad katkestada ühendused \"")));
        // Takes the part between the first two quotation marks: a text ending in "7,501,502"
        // within quotes gives the three ids 7, 501 and 502.
        QStringList named = boxes.asked.last().text.section(QLatin1Char('"'), 1, 1).split(QLatin1Char(','));
        QCOMPARE(named.size(), 3);
        // Three sessions make three requests, each with one id, though the question was asked
        // once.
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::KillConnection).size() == 3; }));
        QStringList sent = requestIds(link, Data::KillConnection);
        // Both lists are sorted as text, since the order of the requests is not part of the check.
        sent.sort();
        QStringList expected{own, QStringLiteral("501"), QStringLiteral("502")};
        expected.sort();
        QCOMPARE(sent, expected);
        named.sort();
        // The question must name the same socket ids that are then sent.
        QCOMPARE(named, expected);
    }

    void remoteSupportWantsOneRow()
    {
        SupportLink link;
        QVERIFY(link.signIn(Data::User::DoctorLevel | Data::User::ServiceLevel));
        SystemInfoWidget widget;
        QVERIFY(LinkFixture::waitFor([&] { return widget.model()->rowCount() == 1; }));
        widget.model()->updateStatus(session("p", QStringLiteral("10.0.0.5"), 501));
        BoxAnswerer boxes;
        // With two rows selected the command must stop at the box asking for a single row.
        selectRows(widget, {0, 1});
        widget.tvClient();
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked.first().text, QStringLiteral("Vali üks rida korraga"));

        // One row, this workstation: the stand-in tells it to start its remote-support tool.
        widget.view()->clearSelection();
        // selectRows() only adds, so without the clearing before it both rows would stay selected
        // and the same refusal would come again.
        selectRows(widget, {0});
        widget.tvClient();
        QCOMPARE(boxes.asked.last().text, QStringLiteral("Oled sa kindel, et tahad TeamVieweri käivitada?"));
        QVERIFY(LinkFixture::waitFor([&] {
            // Locked anew for each look and released in between, so that incoming messages can be
            // added while the test waits.
            QMutexLocker lock(&link.host.mutex);
            return !link.host.serverMessages.isEmpty();
        }));
        // Held to the end of the test. Being declared after the link, the lock is released before
        // the mutex it refers to is destroyed.
        QMutexLocker lock(&link.host.mutex);
        QCOMPARE(link.host.serverMessages.first().type(), 12);
        QCOMPARE(link.host.serverMessages.first().parameters().value(QStringLiteral("message")).toString(),
                 QStringLiteral("open"));
    }

    void theServerRefusesSessionCommandsWithoutTheRight()
    {
        SupportLink link;
        // Offered the view, but no support staff.
        QVERIFY(link.signIn(Data::User::AdministratorLevel));
        SystemInfoWidget widget;
        QVERIFY(LinkFixture::waitFor([&] { return widget.model()->rowCount() == 1; }));
        BoxAnswerer boxes;
        selectRows(widget, {0});
        widget.closeClient();
        QCOMPARE(boxes.asked.last().title, QStringLiteral("Ühenduse lõpetamine"));
        // The list shows that the request arrived, not that it was carried out: a refused command
        // is recorded as well.
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::CloseConnection).size() == 1; }));
        // Its refusal, and any message it would have caused, came before this answer.
        QVERIFY(LinkFixture::roundTrip(link.socket.get()));
        {
            // The inner block releases this lock before the second half of the test starts.
            QMutexLocker lock(&link.host.mutex);
            QVERIFY(link.host.serverMessages.isEmpty());
        }
        // With the right the same command closes the client.
        SupportLink staff;
        QVERIFY(staff.signIn(0x82));
        SystemInfoWidget staffWidget;
        QVERIFY(LinkFixture::waitFor([&] { return staffWidget.model()->rowCount() == 1; }));
        // The box answerer made above is still in scope and serves this command as well.
        selectRows(staffWidget, {0});
        staffWidget.closeClient();
        QVERIFY(LinkFixture::waitFor([&] {
            QMutexLocker lock(&staff.host.mutex);
            return !staff.host.serverMessages.isEmpty();
        }));
        QMutexLocker lock(&staff.host.mutex);
        // The message type tells the commands apart: closing gives 11 here, while the
        // remote-support command gives 12.
        QCOMPARE(staff.host.serverMessages.first().type(), 11);
    }
};

QTEST_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
