// The action-log viewer: its filters as request 185 against the stand-in, the rows' texts and
// highlight, the selection rule, the stored content and the local comparison.

#include "client/src/reports/logdatalist.h"
#include "client/src/reports/logdatamodel.h"
#include "client/src/reports/managerreports.h"
#include "devserver/bills.h"
#include "devserver/appointdetails.h"
#include "devserver/patients.h"
#include "devserver/reports.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// Person, address, time and patient are the same in every row, so rows within a test differ only
// by the arguments. A key of 0 stands for a row without a document.
Data::LogDataRow logRow(quint32 id, const QString &type, quint32 key, quint32 action, const QByteArray &content = QByteArray())
{
    Data::LogDataRow row(0, type, key, action, content);
    row.setLogged(id, 1, QStringLiteral("Anne Administraator"), QStringLiteral("10.0.0.2"),
                  QDateTime(QDate(2026, 3, 30), QTime(9, 15, 7)), QStringLiteral("Mari Tamm"));
    return row;
}

// Finds a widget by object name and type together, and gives null if either differs. The names
// used below must therefore stay in step with those the window gives its widgets.
template <class T>
T *child(QWidget &window, const char *name)
{
    return window.findChild<T *>(QLatin1String(name));
}

// Rows added to the stand-in's log as a given user at given times.
void addRows(ReportsFixture &fixture, const QList<QPair<QDateTime, QString>> &rows)
{
    // The lambda holds the rows by reference, so it relies on run() having finished with them
    // before this function returns.
    fixture.server->run([&rows](DevServer &server, Store &store) {
        Q_UNUSED(server)
        QSqlQuery query(store.database());
        for (const auto &row : rows) {
            // The three placeholders are filled in order: time as ISO text, type, content. User 4,
            // key 7 and action 14 are fixed, so all added rows of one type concern the same
            // document.
            query.prepare(QStringLiteral("INSERT INTO actionLogRows (userId, userName, address, at, patientId, patientName, "
                                         "dataClass, primaryKey, dataAction, result, content) VALUES (4, 'Jaan Tamm', "
                                         "'10.1.1.1', ?, 0, '', ?, 7, 14, '', ?)"));
            query.addBindValue(row.first.toString(Qt::ISODate));
            query.addBindValue(row.second);
            query.addBindValue(QByteArray("{\"a\":1,\"b\":[2,3]}"));
            query.exec();
        }
    });
}

} // namespace

class TestLogDataList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void rowsAndHighlight()
    {
        LogDataModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The rows are picked for the highlight below: the same type without a key, the exact type
        // and key, and the same key under another type.
        model.setRows({logRow(1, "Visiit", 0, 5), logRow(2, "Visiit", 12, 16), logRow(3, "Arve", 12, 14)});
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Dokumendi ID"));
        QVERIFY(!model.headerData(6, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(model.index(0, LogDataModel::TimeColumn).data().toString(), QStringLiteral("30.03.2026 09:15:07"));
        // Key 0 is shown as an empty cell, not as "0".
        QCOMPARE(model.index(0, LogDataModel::DocumentColumn).data().toString(), QString());
        // Action 5 has no word of its own in the list and gets the general one; action 16 is
        // named.
        QCOMPARE(model.index(0, LogDataModel::ActionColumn).data().toString(), QStringLiteral("Muu toiming"));
        QCOMPARE(model.index(1, LogDataModel::ActionColumn).data().toString(), QStringLiteral("Filtreerimine"));
        QCOMPARE(model.index(1, LogDataModel::IdColumn).data().toInt(), 2);
        QVERIFY(!model.index(1, 1).data(Qt::ForegroundRole).isValid());

        QTreeView view;
        view.setModel(&model);
        // Type and key are compared separately. For "Visiit" 12, row 1 matches both and turns
        // green, row 0 shares only the type and keeps its default colour, and row 2 shares only
        // the key and is greyed.
        model.setHighlight("Visiit", 12, &view);
        QCOMPARE(model.index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        QVERIFY(!model.index(0, 3).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model.index(2, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(160, 160, 164));
    }

    void contentAndComparison()
    {
        QCOMPARE(LogDataList::contentText("abc"), QStringLiteral("abc"));
        // The content ends at the first zero byte. The explicit length of 5 is needed, since
        // QByteArray would otherwise stop at that byte itself and the test would prove nothing.
        QCOMPARE(LogDataList::contentText(QByteArray("ab\0cd", 5)), QStringLiteral("ab"));
        // Content that parses as JSON is laid out anew with four-space indents and a closing line
        // break; other text, as above, is shown unchanged.
        QCOMPARE(LogDataList::contentText("{\"a\":1}"), QStringLiteral("{\n    \"a\": 1\n}\n"));
        // "-" marks lines found only in the first text and "+" those only in the second. Where a
        // line is replaced, the new one comes first: "+ x" before "- b".
        QCOMPARE(LogDataList::compareTexts(QStringLiteral("a\nb\nc"), QStringLiteral("a\nx\nc\nd")),
                 QStringLiteral("  a\n+ x\n- b\n  c\n+ d"));
    }

    void filteringAgainstTheStandIn()
    {
        // Declared before the window so that it is destroyed after it: the window still needs the
        // link and the settings host while it goes away.
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("admin"), Data::User::ManagerLevel, [](DevServer &server, Store &) {
            installAppointDetails(server);
            installReports(server);
        }));
        // The first two rows fall in the year before 31 March 2026; the third, from 1 January
        // 2025, lies outside it and must not be listed later.
        addRows(fixture, {{QDateTime(QDate(2026, 3, 30), QTime(8, 0)), "Visiit"},
                          {QDateTime(QDate(2026, 3, 31), QTime(9, 0)), "Arve"},
                          {QDateTime(QDate(2025, 1, 1), QTime(9, 0)), "Arve"}});
        RecordingNotifier notifier;
        LogDataList window;
        // A non-administrator has no choice of the log level.
        QVERIFY(child<QRadioButton>(window, "radioLogErrors")->isHidden());
        auto *from = child<QDateEdit>(window, "dateFrom");
        auto *to = child<QDateEdit>(window, "dateTo");
        // The period starts as the first of the current month up to today, where today is the
        // host's fixed server time of 31 March 2026 and not the machine's date.
        QCOMPARE(from->date(), QDate(2026, 3, 1));
        QCOMPARE(to->date(), QDate(2026, 3, 31));
        // 2024 is a leap year, so this span is 366 + 1 = 367 days, one more than the longest span
        // that passes without a patient.
        from->setDate(QDate(2024, 1, 1));
        to->setDate(QDate(2025, 1, 2));
        window.on_filterButton_clicked();
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text,
                 QStringLiteral("Kui patsient ei ole valitud, siis kuupäevade vahemik ei saa olla pikem kui 1 aasta(t)!"));
        // The window refuses the span itself, before anything is sent. The later use of first() on
        // these requests depends on that.
        QCOMPARE(fixture.server->requests(Data::LogDataRowListType).size(), 0);

        window.on_dateAll_linkActivated();
        // Without a patient, "all" means the longest span allowed: 366 days back from 31 March
        // 2026 is 30 March 2025.
        QCOMPARE(from->date().daysTo(to->date()), 366);
        window.on_filterButton_clicked();
        // The two rows of the year and the viewer's own filtering, kept at the server's time.
        QTRY_COMPARE_WITH_TIMEOUT(window.model()->rowCount(), 3, 10000);
        QVERIFY(child<QToolButton>(window, "filterButton")->isEnabled());
        const Data::Request sent = fixture.server->requests(Data::LogDataRowListType).first();
        QCOMPARE(sent.parameter(QStringLiteral("dateFrom")).userType(), int(QMetaType::QDateTime));
        // The end date is sent as the last second of its day; at midnight it would leave out the
        // rows of 31 March itself, such as the one at 09:00.
        QCOMPARE(sent.parameter(QStringLiteral("dateTo")).toDateTime(), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        QCOMPARE(sent.parameter(QStringLiteral("logLevelErrors")).userType(), int(QMetaType::Bool));
        QCOMPARE(sent.parameter(QStringLiteral("logLevelErrors")).toBool(), false);
        // These five go as strings even when empty, and even though a row's key and action are
        // numbers.
        for (const char *key : {"user", "patient", "docType", "docId", "action"})
            QCOMPARE(sent.parameter(QString::fromLatin1(key)).userType(), int(QMetaType::QString));
        // The viewer logged its filtering first, with its parameters as they went.
        const Data::LogDataRow logged =
            fixture.server->requests(Data::LogDataClientActionType).first().parameter(QStringLiteral("data")).value<Data::LogDataRow>();
        QCOMPARE(logged.dataClass(), QStringLiteral("Logide filtreerimine"));
        const QJsonObject content = QJsonDocument::fromJson(logged.content()).object();
        // The default of true makes a missing or non-boolean value fail, so the check passes only
        // if false was really written.
        QCOMPARE(content.value(QStringLiteral("logLevelErrors")).toBool(true), false);
        QVERIFY(content.contains(QStringLiteral("dateFrom")));

        // Filtered by type: the stand-in answers as sent; its rows show the viewer's own 188 too.
        auto *docType = child<QComboBox>(window, "docTypeSelect");
        // Looks the type up by the item's data, not its text. A type that is not offered would
        // give -1 and clear the choice, and the filter would then not be the one meant.
        docType->setCurrentIndex(docType->findData(QStringLiteral("Logide filtreerimine")));
        window.on_filterButton_clicked();
        // Two rows: the earlier filtering and this one, which is logged before its own list is
        // fetched.
        QTRY_COMPARE_WITH_TIMEOUT(window.model()->rowCount(), 2, 10000);
        QCOMPARE(window.model()->index(0, LogDataModel::TypeColumn).data().toString(), QStringLiteral("Logide filtreerimine"));
        QCOMPARE(window.model()->index(0, LogDataModel::UserColumn).data().toString(), QStringLiteral("admin"));
        // The user and the loopback address show that the row came over the window's own link; the
        // rows put in by addRows() carry 'Jaan Tamm' and 10.1.1.1.
        QCOMPARE(window.model()->index(0, LogDataModel::AddressColumn).data().toString(), QStringLiteral("127.0.0.1"));
    }

    // The area filter offers the teeth's area by its word, between the firm's and the price lists'.
    void areaFilterNamesTheTeeth()
    {
        ReportsFixture fixture;
        fixture.offline();
        LogDataList window;
        auto *docType = child<QComboBox>(window, "docTypeSelect");
        QStringList shown;
        for (int i = 0; i < docType->count(); ++i)
            shown << docType->itemText(i);
        // The count includes the empty first entry, so adding or removing an area changes it.
        QCOMPARE(shown.size(), 59);
        QVERIFY(shown.first().isEmpty());
        // indexOf() gives -1 for a missing text, and -1 + 1 is 0, the empty entry. A missing
        // neighbour therefore cannot satisfy these comparisons by chance.
        QCOMPARE(shown.indexOf(QStringLiteral("Hambad")), shown.indexOf(QStringLiteral("Firma")) + 1);
        QCOMPARE(docType->itemData(shown.indexOf(QStringLiteral("Hambad"))).toString(), QStringLiteral("Hambad"));
        QCOMPARE(shown.indexOf(QStringLiteral("Hinnakirjad")), shown.indexOf(QStringLiteral("Hambad")) + 1);
    }

    void selectionKeepsTwoOfOneKind()
    {
        ReportsFixture fixture;
        fixture.offline();
        LogDataList window;
        Data::Response answer;
        answer.setStatus(Data::StatusSuccess);
        // One "Visiit" and three "Arve" rows, handed straight to loadData(), so the selection rule
        // is tested without a server.
        answer.setData(QVariant::fromValue(Data::LogDataRowList{logRow(1, "Visiit", 5, 14), logRow(2, "Arve", 5, 14),
                                                                logRow(3, "Arve", 6, 14), logRow(4, "Arve", 7, 14)}));
        window.loadData(answer);
        auto *tree = child<QTreeView>(window, "logDataTree");
        QItemSelectionModel *selection = tree->selectionModel();
        // Adds a whole row to what is already selected, as Ctrl+click does; any row that drops out
        // again was removed by the window's own rule.
        const auto select = [&](int row) {
            selection->select(window.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        select(0);
        select(1);
        // Two kinds: only the newer stays, highlighted and openable.
        QCOMPARE(selection->selectedRows().size(), 1);
        QCOMPARE(selection->selectedRows().first().row(), 1);
        QVERIFY(window.openAction()->isEnabled());
        // The highlight follows the single selected row: with an "Arve" selected, the "Visiit" row
        // is greyed.
        QCOMPARE(window.model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(160, 160, 164));
        QVERIFY(window.compareAction()->isEnabled());
        select(2);
        QCOMPARE(selection->selectedRows().size(), 2);
        QVERIFY(!window.openAction()->isEnabled());
        // With two rows selected there is no one document to highlight, so the colours are
        // cleared, and opening, which needs exactly one row, is off.
        QVERIFY(!window.model()->index(0, 1).data(Qt::ForegroundRole).isValid());
        // A third row of the same kind pushes out the one selected longest, row 1, and leaves 2
        // and 3.
        select(3);
        QList<int> rows;
        for (const QModelIndex &index : selection->selectedRows())
            rows << index.row();
        // selectedRows() promises no order, so the rows are sorted before they are compared.
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<int>{2, 3}));

        // A failed list keeps the rows and says so.
        RecordingNotifier notifier;
        Data::Response failed;
        failed.setStatus(Data::StatusFailed);
        window.loadData(failed);
        QCOMPARE(window.model()->rowCount(), 4);
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Logide laadimine ebaõnnestus."));
    }

    // Ctrl+A keeps the last two rows of one kind (the last one of two kinds), in one selection
    // change: the view never holds every row.
    void selectAllKeepsTheNewest_data()
    {
        QTest::addColumn<QString>("lastButOne");
        QTest::addColumn<QList<int>>("kept");
        // The kept values are row numbers from 0: of 40 rows, 38 and 39 are the ones with ids 39
        // and 40.
        QTest::newRow("one kind") << "Arve" << QList<int>{38, 39};
        QTest::newRow("two kinds") << "Visiit" << QList<int>{39};
    }

    void selectAllKeepsTheNewest()
    {
        QFETCH(QString, lastButOne);
        QFETCH(QList<int>, kept);
        ReportsFixture fixture;
        fixture.offline();
        LogDataList window;
        Data::LogDataRowList rows;
        for (quint32 id = 1; id <= 40; ++id)
            rows << logRow(id, id == 39 ? lastButOne : QStringLiteral("Arve"), id, 14);
        Data::Response answer;
        answer.setStatus(Data::StatusSuccess);
        answer.setData(QVariant::fromValue(rows));
        window.loadData(answer);
        window.show();
        auto *tree = child<QTreeView>(window, "logDataTree");
        // Set up after the rows are loaded, so that it counts only the changes caused by the key
        // press.
        QSignalSpy changes(tree->selectionModel(), &QItemSelectionModel::selectionChanged);
        tree->setFocus();
        // The key press goes through the view as a user's would, instead of changing the selection
        // model directly.
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
        QList<int> selected;
        for (const QModelIndex &index : tree->selectionModel()->selectedRows())
            selected << index.row();
        std::sort(selected.begin(), selected.end());
        QCOMPARE(selected, kept);
        // Selecting all 40 rows and trimming them afterwards would also end with the right rows,
        // but with more than one signal.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(window.openAction()->isEnabled(), kept.size() == 1);
    }

    // Ctrl+A over rows already selected: those count as selected before the others, which follow
    // top to bottom, so the rows kept are the last unselected ones, not simply the bottom rows.
    // Kinds: "A" an "Arve" row, "V" a "Visiit" row.
    void selectAllAfterASelection_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("nothing selected, one kind") << "AVAA" << QList<int>{} << QList<int>{2, 3};
        QTest::newRow("nothing selected, two kinds") << "AAAV" << QList<int>{} << QList<int>{3};
        // Row 3 counts as selected first, then 0, 1 and 2 follow. The last is 2, a "V", and the
        // one before it is 1, an "A": two kinds, so only row 2 stays.
        QTest::newRow("last row selected") << "AAVV" << QList<int>{3} << QList<int>{2};
        // The order is 2, 0, 1, 3. The last two, 1 and 3, are both "A" and stay, although row 2
        // lies between them.
        QTest::newRow("row above the last selected") << "AAVA" << QList<int>{2} << QList<int>{1, 3};
        // Row 0 is the only one left to add and so counts as the newest; being of another kind, it
        // replaces both selected rows.
        QTest::newRow("one row left, of another kind") << "VAA" << QList<int>{1, 2} << QList<int>{0};
        QTest::newRow("one row left, of the same kind") << "AAA" << QList<int>{0, 1} << QList<int>{1, 2};
        QTest::newRow("a single row") << "V" << QList<int>{} << QList<int>{0};
        // Nothing is left to add, so the selection stays as it is and no change may be signalled.
        QTest::newRow("every row selected") << "AA" << QList<int>{0, 1} << QList<int>{0, 1};
    }

    void selectAllAfterASelection()
    {
        QFETCH(QString, kinds);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, kept);
        ReportsFixture fixture;
        fixture.offline();
        LogDataList window;
        Data::LogDataRowList rows;
        for (int i = 0; i < kinds.size(); ++i)
            rows << logRow(quint32(i + 1), kinds.at(i) == QLatin1Char('A') ? QStringLiteral("Arve") : QStringLiteral("Visiit"),
                           quint32(i + 1), 14);
        Data::Response answer;
        answer.setStatus(Data::StatusSuccess);
        answer.setData(QVariant::fromValue(rows));
        window.loadData(answer);
        window.show();
        auto *tree = child<QTreeView>(window, "logDataTree");
        QItemSelectionModel *selection = tree->selectionModel();
        for (int row : before)
            selection->select(window.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Confirms that the window's rule left the starting selection whole. A new data row must
        // therefore start with at most two rows, both of one kind.
        QCOMPARE(selection->selectedRows().size(), before.size());
        QSignalSpy changes(selection, &QItemSelectionModel::selectionChanged);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
        QList<int> selected;
        for (const QModelIndex &index : selection->selectedRows())
            selected << index.row();
        std::sort(selected.begin(), selected.end());
        QCOMPARE(selected, kept);
        // Both lists are in ascending order, so they compare directly; they are equal only where
        // every row was selected beforehand.
        QCOMPARE(changes.count(), selected == before ? 0 : 1);
        QCOMPARE(window.openAction()->isEnabled(), kept.size() == 1);
        QCOMPARE(window.compareAction()->isEnabled(), kept.size() == 2);
    }

    void openAndCompareReadTheStoredContents()
    {
        ReportsFixture fixture;
        // The levels are flags joined by "|". The administrator's flag is what makes the log level
        // choice visible below.
        QVERIFY(fixture.signIn(QStringLiteral("admin"), Data::User::ManagerLevel | Data::User::AdministratorLevel, [](DevServer &server, Store &) {
            installAppointDetails(server);
            installReports(server);
        }));
        RecordingNotifier notifier;
        addRows(fixture, {{QDateTime(QDate(2026, 3, 30), QTime(8, 0)), "Visiit"}});
        // A second row for the same type and key, an hour later and with "a" changed from 1 to 2,
        // gives the comparison exactly one differing line.
        fixture.server->run([](DevServer &, Store &store) {
            QSqlQuery query(store.database());
            query.exec(QStringLiteral("INSERT INTO actionLogRows (userId, userName, address, at, patientId, dataClass, primaryKey, "
                                      "dataAction, result, content) VALUES (4, 'Jaan Tamm', '10.1.1.1', '2026-03-30T09:00:00', 0, "
                                      "'Visiit', 7, 6, '', '{\"a\":2,\"b\":[2,3]}')"));
        });
        QStringList shown;
        // The viewer is static and so shared by all windows. It holds a reference to the local
        // list, which is why it is reset at the end of the test.
        LogDataList::setTextViewer([&shown](QWidget *, const QString &, const QString &text) { shown << text; });
        LogDataList window;
        QVERIFY(!child<QRadioButton>(window, "radioLogErrors")->isHidden());
        auto *docType = child<QComboBox>(window, "docTypeSelect");
        docType->setCurrentIndex(docType->findData(QStringLiteral("Visiit")));
        window.on_filterButton_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(window.model()->rowCount(), 2, 10000);
        auto *tree = child<QTreeView>(window, "logDataTree");
        tree->selectionModel()->select(window.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.openJson();
        QCOMPARE(shown.size(), 1);
        // Row 0 is the later entry, with "a" as 2: the list runs from newest to oldest. The text
        // is already there when openJson() returns.
        QCOMPARE(shown.first(), QStringLiteral("{\n    \"a\": 2,\n    \"b\": [\n        2,\n        3\n    ]\n}\n"));
        tree->selectionModel()->select(window.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.compareJson();
        QCOMPARE(shown.size(), 2);
        // The upper row, the newer one, is the first text of the comparison, so its value gets "-"
        // and the older row's gets "+". The spaces are the marker's one plus the four of the JSON
        // indent.
        QVERIFY(shown.last().contains(QStringLiteral("-     \"a\": 2,")));
        QVERIFY(shown.last().contains(QStringLiteral("+     \"a\": 1,")));
        LogDataList::setTextViewer(nullptr);

        // Closing stores the three choices of the user.
        window.close();
        // The host's "stored" holds only what went through setValue(), so the keys prove that
        // closing wrote them. The user's choice has a different key prefix from the other two.
        QVERIFY(fixture.host.stored.contains("EtervisList/userSelect"));
        QVERIFY(fixture.host.stored.contains("LogDataList/patientSelect"));
        QVERIFY(fixture.host.stored.contains("LogDataList/docTypeSelect"));
    }

    // A report run's own log row is what the log lists afterwards, with who ran it and from where.
    void theLogListsTheReportRuns()
    {
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("jaan"), Data::User::ManagerLevel | Data::User::BillsLevel, [](DevServer &server, Store &) {
            installAppointDetails(server);
            installBills(server);
            installReports(server);
        }));
        // The slot is filled before the reports window is built. Its title comes back below as the
        // log type "Arved (Raportid)".
        fixture.host.slot(0, QStringLiteral("Arved"), QStringLiteral("arved"));
        ManagerReports reports;
        reports.on_filterButton_R_clicked();
        // The button being enabled again is the sign that the run is over; only then is its row
        // sure to be in the log.
        QTRY_VERIFY_WITH_TIMEOUT(reports.findChild<QPushButton *>(QStringLiteral("filterButton_R"))->isEnabled(), 10000);
        LogDataList window;
        auto *docType = child<QComboBox>(window, "docTypeSelect");
        docType->setCurrentIndex(docType->findData(QStringLiteral("Arved (Raportid)")));
        window.on_filterButton_clicked();
        // The viewer logs its own filtering too, but under another type, so the filter leaves just
        // the report's row.
        QTRY_COMPARE_WITH_TIMEOUT(window.model()->rowCount(), 1, 10000);
        QCOMPARE(window.model()->index(0, LogDataModel::UserColumn).data().toString(), QStringLiteral("jaan"));
        // This is the clock that signIn() fixes on the server, so the time can be compared to the
        // second.
        QCOMPARE(window.model()->index(0, LogDataModel::TimeColumn).data().toString(), QStringLiteral("31.03.2026 10:00:00"));
        QCOMPARE(window.model()->index(0, LogDataModel::ActionColumn).data().toString(), QStringLiteral("Filtreerimine"));
    }

    // The stand-in keeps the log only for users its rule admits.
    void receptionCannotReadTheLog()
    {
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("kati"), Data::User::ReceptionLevel, [](DevServer &server, Store &) { installReports(server); }));
        RecordingNotifier notifier;
        LogDataList window;
        window.on_filterButton_clicked();
        // The answer arrives through the event loop, hence the wait. A refusal ends in one message
        // box and an empty list.
        QTRY_COMPARE_WITH_TIMEOUT(notifier.boxes.size(), 1, 10000);
        QCOMPARE(window.model()->rowCount(), 0);
    }
};

// The .moc file has to be included after this, because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code from there.
QTEST_MAIN(TestLogDataList)
#include "tst_logdatalist.moc"
