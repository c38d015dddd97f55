// The manager's document templates: the list of 109 (and its failure), adding and editing through
// the installed editor, and deleting the selected rows on the stand-in, one request each.

#include "client/src/manager/managerdialog.h"
#include "data/records/image.h"
#include "data/stream/requesttype.h"
#include "devserver/documents.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QtTest>

namespace {

QTreeView *documentView(ManagerDialog &window)
{
    return window.findChild<QTreeView *>(QStringLiteral("documentView"));
}

QAbstractButton *documentButton(ManagerDialog &window, const char *name)
{
    return window.findChild<QAbstractButton *>(QLatin1String(name));
}

// Walks the model's own column numbers and skips hidden ones, so the result lists visible titles
// in model order. The view must already have a model; the caller checks that first.
QStringList shownTitles(QTreeView *view)
{
    QStringList titles;
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (!view->isColumnHidden(c))
            titles << view->model()->headerData(c, Qt::Horizontal).toString();
    }
    return titles;
}

// Installs a static editor hook that opens nothing and only notes the view's current row. The
// lambda captures this, so the destructor must remove it; a hook left behind would write into a
// dead object and would also break noEditorNoEditing, which needs none installed.
struct EditorRuns
{
    QList<int> rows;
    EditorRuns()
    {
        ManagerDialog::setTemplateEditor([this](QAbstractItemView *view, QWidget *) { rows << view->currentIndex().row(); });
    }
    ~EditorRuns() { ManagerDialog::setTemplateEditor(nullptr); }
};

} // namespace

// Each test declares the fixture and notifier before its windows, so the windows are destroyed
// first.
class TestManagerDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // Without an answer the buttons wait; a failed list says so and shows the empty two columns.
    void failedList()
    {
        ReportsFixture fixture;
        fixture.offline();
        RecordingNotifier notifier;
        EditorRuns editor;
        ManagerDialog window;
        // The failure arrives through the event loop, so this polls; first() below needs the one
        // box to exist.
        QTRY_COMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Dokumendide laadimine ebaõnnestus."));
        QTreeView *view = documentView(window);
        QVERIFY(view->model());
        QCOMPARE(view->model()->rowCount(), 0);
        QCOMPARE(shownTitles(view), (QStringList{QStringLiteral("Tüüp"), QStringLiteral("Nimi")}));
        // Nothing selected: "Muuda" does nothing; "Lisa" adds "Pealkiri" and edits it.
        documentButton(window, "documentEdit")->click();
        QVERIFY(editor.rows.isEmpty());
        documentButton(window, "documentAdd")->click();
        // The list was empty, so the new row is 0, and it must be the view's current row by the
        // time the editor is called.
        QCOMPARE(editor.rows, QList<int>{0});
        // Column 2 is the model's number, not the visible position: only two columns are shown,
        // yet the title is the third.
        QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("Pealkiri"));
    }

    // Without an installed editor adding and changing stay off.
    void noEditorNoEditing()
    {
        ReportsFixture fixture;
        fixture.offline();
        RecordingNotifier notifier;
        ManagerDialog window;
        // Until the list has loaded or failed the buttons are off anyway, so checking them earlier
        // would prove nothing about the editor.
        QTRY_VERIFY(documentView(window)->model());
        QVERIFY(!documentButton(window, "documentAdd")->isEnabled());
        QVERIFY(!documentButton(window, "documentEdit")->isEnabled());
        QVERIFY(documentButton(window, "documentRemove")->isEnabled());
    }

    // Every selected row is one delete (108 action 7), the lowest last; a refused row stays
    // and is named.
    void deleteSelected_data()
    {
        // The column type must match QFETCH's type exactly, hence the qint32 casts of the levels
        // in the rows.
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << true;
        QTest::newRow("no right") << qint32(Data::User::DoctorLevel) << false;
    }
    void deleteSelected()
    {
        QFETCH(qint32, level);
        QFETCH(bool, deleted);
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("mari"), level, [](DevServer &server, Store &) {
            installDocuments(server);
            addDemoDocuments(server);
        }));
        RecordingNotifier notifier;
        ManagerDialog window;
        QTreeView *view = documentView(window);
        // Rows 0, 1 and 2 are read below, so fewer than three would yield invalid indexes.
        QTRY_VERIFY(view->model() && view->model()->rowCount() >= 3);
        QVERIFY(notifier.boxes.isEmpty());
        QAbstractItemModel *model = view->model();
        const int before = model->rowCount();
        // The records are copied out now, because row numbers shift once the deletion runs.
        const Data::Document first = model->index(0, 0).data(Qt::UserRole).value<Data::Document>();
        const Data::Document third = model->index(2, 0).data(Qt::UserRole).value<Data::Document>();
        const Data::Document second = model->index(1, 0).data(Qt::UserRole).value<Data::Document>();
        view->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Select adds to the selection, keeping row 0; row 1 stays unselected between them to show
        // that the gap is left alone.
        view->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        documentButton(window, "documentRemove")->click();

        // Read straight after the click without waiting, so both deletes must have been sent
        // before click() returns.
        const QList<Data::Request> sent = fixture.server->requests(Data::DocumentType);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).action(), int(Data::DeleteAction));
        // Row 2 goes before row 0: deleting row 0 first would move the old row 2 to 1 and make the
        // remembered number wrong.
        QCOMPARE(sent.at(0).parameter(QStringLiteral("data")).value<Data::Document>().id(), third.id());
        QCOMPARE(sent.at(1).parameter(QStringLiteral("data")).value<Data::Document>().id(), first.id());
        if (deleted) {
            QCOMPARE(model->rowCount(), before - 2);
            // With rows 0 and 2 gone, the old row 1 moves up to 0.
            QCOMPARE(model->index(0, 0).data(Qt::UserRole).value<Data::Document>().id(), second.id());
            QVERIFY(notifier.boxes.isEmpty());
        } else {
            QCOMPARE(model->rowCount(), before);
            // One box per refused row: the first refusal does not stop the second delete, and the
            // first box names row 2's document, which was tried first.
            QCOMPARE(notifier.boxes.size(), 2);
            QCOMPARE(notifier.boxes.first().text, QStringLiteral("Dokumendi %1 kustutamine ebaõnnestus.").arg(third.title()));
        }
        // The server's list agrees.
        ManagerDialog again;
        // A new window loads its own list, so the count does not come from the first window's
        // model.
        QTRY_VERIFY(documentView(again)->model());
        QCOMPARE(documentView(again)->model()->rowCount(), deleted ? before - 2 : before);
    }
};

QTEST_MAIN(TestManagerDocuments)
#include "tst_managerdocuments.moc"
