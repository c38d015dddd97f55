// The report text parsed into tables, the report rows' kinds, and the CSV writer's file.

#include "client/src/kit/csvreader.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/reports/managerreports.h"
#include "client/src/reports/reportmodels.h"
#include "client/src/reports/reportview.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFont>
#include <QProcess>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// The installed handlers stay in force until the next install. A chooser that captures locals by
// reference therefore has to be replaced before those locals go, as csvFileByHand does by
// installing empty Handlers.
template <class F>
void chooseModelFile(F chooser)
{
    ModalDialogs::Handlers dialogs;
    dialogs.saveFileName = chooser;
    ModalDialogs::install(dialogs);
}

// Markers inside a report cell. In Text↑42↓7 the part before the up arrow is shown, and 42 (the
// link's kind) and 7 (its id) become the link; a leading right arrow asks for right alignment.
const QString Up(QChar(0x2191));
const QString Down(QChar(0x2193));
const QString Right(QChar(0x2192));

// A device that takes `room` bytes and then fails.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room) : m_room(room) {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // A write larger than the room is cut short, not refused: with room 10, a write of 100 returns
    // 10 and leaves m_room at 0, and the next call returns -1. A caller meets a short count first
    // and the error only afterwards.
    qint64 writeData(const char *, qint64 length) override
    {
        if (m_room <= 0) {
            setErrorString(QStringLiteral("Kettal pole ruumi"));
            return -1;
        }
        const qint64 taken = qMin(length, m_room);
        m_room -= taken;
        return taken;
    }

private:
    // Bytes still accepted. It is lowered by no more than its own value, so a device that starts
    // at zero or above does not go below zero.
    qint64 m_room;
};

// A flat model that hands out its rows ten at a time.
class SteppedModel : public QStandardItemModel
{
public:
    // Loads the first step at once, so a view starts with at most ten rows. The virtual call made
    // in the constructor reaches this class's own fetchMore.
    explicit SteppedModel(int rows) : m_total(rows)
    {
        setHorizontalHeaderLabels({QStringLiteral("Nr")});
        fetchMore(QModelIndex());
    }
    // Only the top level can grow. With 35 rows in all this answers true at 10, 20 and 30 rows and
    // false at 35.
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && rowCount() < m_total; }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid())
            return;
        // rowCount() is read again on each pass because appendRow changes it. That also cuts the
        // last step short: from 30 of 35 rows it adds five, with the texts 31 to 35.
        for (int i = 0; i < 10 && rowCount() < m_total; ++i)
            appendRow(new QStandardItem(QString::number(rowCount() + 1)));
    }

private:
    int m_total;
};

} // namespace

// The slots run in one process, so whatever a slot changes globally (name lookups, report hooks,
// dialog handlers, the file size limit, the signal handler) has to be put back, or later slots
// would run with it.
class TestReportModels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with cells() by name and runs that slot once per row. The raw text goes
    // into a CSV line as it stands, so a comma meant for the cell needs its backslash.
    void cells_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QStringList>("link");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("escaped comma") << "a\\,b" << "a,b" << int(Qt::AlignLeft) << QStringList() << false;
        // The arrow is taken off the shown text and the cell is aligned right.
        QTest::newRow("right marker") << Right + "12" << "12" << int(Qt::AlignRight) << QStringList() << false;
        // A space between digits, a leading minus and a leading point still make a number, which
        // goes right. The date and the number with a decimal comma below are text and stay left.
        QTest::newRow("spaced number") << "1 234.5" << "1 234.5" << int(Qt::AlignRight) << QStringList() << false;
        QTest::newRow("negative number") << "-12.50" << "-12.50" << int(Qt::AlignRight) << QStringList() << false;
        QTest::newRow("leading point") << ".5" << ".5" << int(Qt::AlignRight) << QStringList() << false;
        QTest::newRow("date") << "2024-03-15" << "2024-03-15" << int(Qt::AlignLeft) << QStringList() << false;
        QTest::newRow("word") << "Mari" << "Mari" << int(Qt::AlignLeft) << QStringList() << false;
        QTest::newRow("empty") << "" << "" << int(Qt::AlignLeft) << QStringList() << false;
        QTest::newRow("decimal comma") << "1234\\,5" << "1234,5" << int(Qt::AlignLeft) << QStringList() << false;
        QTest::newRow("link") << "Text" + Up + "42" + Down + "7" << "Text" << int(Qt::AlignLeft) << QStringList{"42", "7"} << true;
        // One link part is kept in the edit role but is not enough for an underline; the row above
        // has both parts and gets one.
        QTest::newRow("kind without id") << "Text" + Up + "42" << "Text" << int(Qt::AlignLeft) << QStringList{"42"} << false;
        // With nothing before the up arrow there is no text to carry a link, so the marker is
        // dropped and the rest, down arrow included, is shown as plain text.
        QTest::newRow("starts with link") << Up + "42" + Down + "7" << "42" + Down + "7" << int(Qt::AlignLeft) << QStringList() << false;
    }

    void cells()
    {
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        QFETCH(int, alignment);
        QFETCH(QStringList, link);
        QFETCH(bool, underlined);
        CSVTableModel model;
        // Attached before the load, so the tester also checks the signals the model sends while
        // its contents change, and reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.loadData(QStringLiteral("A,B\n") + raw + QStringLiteral(",x\n"));
        const QModelIndex cell = model.index(0, 0);
        QCOMPARE(cell.data().toString(), shown);
        QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), alignment);
        QCOMPARE(cell.data(Qt::EditRole).toStringList(), link);
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().underline(), underlined);
    }

    void linesAndHeaders()
    {
        CSVTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.loadData(QStringLiteral("A\\,1,B,C\n1,2\n\n4,5,6,7\n"));
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("A,1"));
        // A section past the last column falls back to Qt's default header, the section number
        // plus one: 5 gives 6.
        QCOMPARE(model.headerData(5, Qt::Horizontal).toInt(), 6);
        QCOMPARE(model.index(0, 2).data().toString(), QString());
        QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("6"));
    }

    // A failed response becomes a table of one message: an empty first header, Viga as the second,
    // and a row whose first field is 0, which is drawn bold.
    void failureGivesTheErrorTable()
    {
        ReportsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Data::Response failed;
        failed.setStatus(Data::StatusFailed);
        failed.setData(QStringLiteral("Skript puudub, vaata logi"));
        model.loadData(failed);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Viga"));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("0"));
        // The comma of the message stays in its one cell.
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Skript puudub, vaata logi"));
        QVERIFY(model.index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    }

    void rowKinds()
    {
        int doctorLookups = 0;
        // The lookups are shared by the whole class, and the first one captures a local counter by
        // reference. They have to be cleared before this slot returns.
        ReportsModel::setNameLookups(
            [&doctorLookups](quint32 id) {
                ++doctorLookups;
                return id == 2 ? QStringLiteral("Mari Maasikas") : QString();
            },
            [](quint32 id) { return id == 3 ? QStringLiteral("Tartu kliinik") : QString(); });
        ReportsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first field decides how a row is read. Kind 1 takes the second field as a doctor's
        // id and kind 2 as a clinic's, so 1,2 gives Mari Maasikas and 2,3 gives Tartu kliinik;
        // kind 4 leaves its 2 as it is.
        model.loadData(QStringLiteral("K,Nimi,Summa\n1,2,→5\n1,abc,1\n2,3,2\n3,Kokku,8\n,Tühi,0\n4\\,5,x,1\n|,y,1\n4,2,1\n"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Mari Maasikas"));
        // The text abc is no id, so it counts as 0 and, having no name, is shown as 0.
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("0"));
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("Tartu kliinik"));
        QCOMPARE(model.index(7, 1).data().toString(), QStringLiteral("2"));
        // The raw field is the number 2, which alone would go right; once it is replaced by a name
        // the cell goes left.
        QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
        // Names are looked up once per id and load, whatever the views ask.
        for (int i = 0; i < 5; ++i)
            model.index(0, 1).data();
        // Row 1 is a doctor row too, yet the count is 1: its id 0 does not reach the lookup.
        QCOMPARE(doctorLookups, 1);
        // Reads the third column, which holds no name, and checks the whole total-row font: bold,
        // Arial, 10 points.
        const auto bold = [&model](int row) {
            const QFont font = model.index(row, 2).data(Qt::FontRole).value<QFont>();
            return font.bold() && font.family() == QLatin1String("Arial") && font.pointSize() == 10;
        };
        QVERIFY(!bold(0));
        // Kind 3 is bold and so is an empty first field. A first field that is no plain number,
        // such as 4,5 or a bar, is not.
        QVERIFY(bold(3));
        QVERIFY(bold(4));
        QVERIFY(!bold(5));
        QVERIFY(!bold(6));
        QVERIFY(!bold(7));
        ReportsModel::setNameLookups(nullptr, nullptr);
    }

    // A link is offered (underlined) only when its window is installed.
    void linksOfferedByInstalledWindows()
    {
        ReportsModel model;
        // Loaded before the hooks are installed: the underline has to follow the hooks in force
        // when the font is asked for, not those at load time.
        model.loadData(QStringLiteral("K,A,B\n4,a") + Up + "42" + Down + "7,b" + Up + "50" + Down + "3\n");
        ReportHooks hooks;
        hooks.openBill = [](QWidget *, const Data::Appoint &, const Data::Bill &) {};
        ReportHooks::install(hooks);
        // Kind 42 is the one openBill serves. Kind 50 in the next cell has no window installed
        // here, so it stays plain although its link is complete.
        QVERIFY(model.index(0, 1).data(Qt::FontRole).value<QFont>().underline());
        QVERIFY(!model.index(0, 2).data(Qt::FontRole).value<QFont>().underline());
        ReportHooks::install(ReportHooks());
    }

    // Groups keep the order in which they first appear, while rows inside a group come last first:
    // A holds 3, then 1. The grouping field is gone from the child rows, so their column 0 is X.
    void treeGroupsRowsByTheirFirstField()
    {
        CSVTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.loadData(QStringLiteral("G,X\nA,1\nB,2\nA,3\n"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("A"));
        QCOMPARE(model.index(0, 0, model.index(0, 0)).data().toString(), QStringLiteral("3"));
        QCOMPARE(model.index(1, 0, model.index(0, 0)).data().toString(), QStringLiteral("1"));
        QCOMPARE(model.index(0, 0, model.index(1, 0)).data().toString(), QStringLiteral("2"));
    }

    // ---- the CSV writer ----

    void csvFileByHand()
    {
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({"Summa", "Peidus", "Tekst"});
        // Each row tries one rule: two decimals get a decimal comma (12.50, 0.00, -3.50) but 0.0,
        // 1.2.3 and the date do not. A separator, quote or line break brings quotes, and a leading
        // =, @ or + brings an apostrophe.
        const QList<QStringList> rows = {{"12.50", "x", "a;b"}, {"0.00", "x", "a\"b"}, {"0.0", "x", "rida\nteine"},
                                         {"2024-05-01", "x", "vanker\rtagasi"}, {"1.2.3", "x", "=SUM(A1)"},
                                         {"-3.50", "x", "@nimi"}, {"peidetud", "x", ""}};
        for (const QStringList &texts : rows) {
            QList<QStandardItem *> items;
            for (const QString &text : texts)
                items << new QStandardItem(text);
            model.appendRow(items);
        }
        // A child row is written, its own child (the third level) is not.
        QStandardItem *child = new QStandardItem(QStringLiteral("laps"));
        child->appendRow(new QStandardItem(QStringLiteral("lapselaps")));
        model.item(0)->appendRow({child, new QStandardItem(QStringLiteral("x")), new QStandardItem(QStringLiteral("+x"))});
        QTreeView view;
        view.setModel(&model);
        // What the view hides must not reach the file: the x column here, and the row peidetud
        // below.
        view.setColumnHidden(1, true);
        view.setRowHidden(6, QModelIndex(), true);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("raport.csv"));
        // A wrong caption or filter yields no path. Nothing is then written at the expected place,
        // and opening the file below fails.
        chooseModelFile([&](QWidget *, const QString &caption, const QString &, const QString &filter) {
            return caption == QLatin1String("Salvesta fail") && filter == QLatin1String("CSV (*.csv)") ? path : QString();
        });
        ManagerReports::saveCSV(&view, QStringLiteral("raport.csv"));
        // Done before the first check, since a failing QVERIFY returns from the slot while the
        // chooser still refers to its locals.
        ModalDialogs::install(ModalDialogs::Handlers());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The UTF-8 mark comes first and each row ends with a separator. The child row follows its
        // parent directly, and -3,50 gets no apostrophe although it starts with a minus.
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "Summa;Tekst;\n"
                                    "12,50;\"a;b\";\n"
                                    "laps;'+x;\n"
                                    "0,00;\"a\"\"b\";\n"
                                    "0.0;\"rida\nteine\";\n"
                                    "2024-05-01;\"vanker\rtagasi\";\n"
                                    "1.2.3;'=SUM(A1);\n"
                                    "-3,50;'@nimi;\n";
        QCOMPARE(bytes, expected);

        // Both readers give back the cells as shown.
        const QList<QStringList> shown = {{"Summa", "Tekst"},       {"12,50", "a;b"},         {"laps", "'+x"},
                                          {"0,00", "a\"b"},         {"0.0", "rida\nteine"},   {"2024-05-01", "vanker\rtagasi"},
                                          {"1.2.3", "'=SUM(A1)"}, {"-3,50", "'@nimi"}};
        // readAll left the position at the end; 3 is the first byte after the mark, which would
        // otherwise stick to the first header.
        file.seek(3);
        CsvReader reader(&file, "UTF-8");
        QList<QStringList> read;
        while (!reader.atEnd())
            read << reader.readRow();
        QCOMPARE(read, shown);

        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // utf-8-sig drops the mark, newline='' keeps the line breaks inside quoted cells
        // unchanged, and r[:-1] removes the empty field after the closing separator.
        QProcess process;
        process.start(python, {QStringLiteral("-c"),
                               QStringLiteral("import csv,json,sys\n"
                                              "rows=[r[:-1] for r in csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline=''),delimiter=';')]\n"
                                              "print(json.dumps(rows))"),
                               path});
        QVERIFY(process.waitForFinished(20000));
        const QJsonArray pythonRows = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
        // Compared first, so that the loop below indexes only rows that exist.
        QCOMPARE(pythonRows.size(), shown.size());
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(pythonRows.at(i).toVariant().toStringList(), shown.at(i));
    }

    // The view starts with ten rows, so the writer has to fetch the rest itself. As 35 is no
    // multiple of ten, the last, partial step is covered too.
    void modelFetchingInStepsIsWrittenWhole()
    {
        SteppedModel model(35);
        QTreeView view;
        view.setModel(&model);
        int rows = 0;
        const QByteArray text = ManagerReports::csvText(&view, &rows);
        QCOMPARE(rows, 35);
        QVERIFY(text.endsWith("\n35;\n"));
    }

    void emptyModelGivesTheMarkAndOneLine()
    {
        QStandardItemModel model;
        QTreeView view;
        view.setModel(&model);
        QBuffer buffer;
        QString error;
        // The buffer is handed over unopened, so writeCsv has to open it. A model without columns
        // still gives the three bytes of the mark and one line end.
        QVERIFY(ManagerReports::writeCsv(&buffer, ManagerReports::csvText(&view), &error));
        QCOMPARE(buffer.data(), QByteArray("\xEF\xBB\xBF\n"));
    }

    void deviceFailingAfterSomeBytes()
    {
        FailingDevice device(10);
        QVERIFY(device.open(QIODevice::WriteOnly));
        QString error;
        // Ten of the hundred bytes are taken, which must not pass for success; the message has to
        // be the device's own.
        QVERIFY(!ManagerReports::writeCsv(&device, QByteArray(100, 'x'), &error));
        QCOMPARE(error, QStringLiteral("Kettal pole ruumi"));
    }

    // A disk that takes only the start of the report (full, or over a quota) leaves no file, not a
    // cut one; the earlier file of that name stays as it was.
    void fullDiskLeavesTheFileAsItWas()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("aruanne.csv"));
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("vana");
        }
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Only the soft limit is lowered. The hard one is copied unchanged, so the process may
        // raise the soft limit again afterwards.
        rlimit small = before;
        small.rlim_cur = 64;
        // Past the limit a write fails with EFBIG instead of the signal ending the process.
        const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        QString error;
        bool written = true;
        {
            // The inner block ends the QSaveFile before the folder is listed: its destructor
            // discards an uncommitted temporary file.
            QSaveFile file(path);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            // 5000 bytes are well over the limit of 64. QSaveFile may hold them in its buffer, so
            // the error can show as late as the flush or the commit.
            written = ManagerReports::writeCsv(&file, QByteArray(5000, 'x'), &error);
            setrlimit(RLIMIT_FSIZE, &before);
        }
        std::signal(SIGXFSZ, signalBefore);
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("vana"));
        // Hidden and system entries are listed as well, so that a leftover temporary file would
        // show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("aruanne.csv")});
    }
};

// The tree views need a full QApplication, which this macro creates in a widgets build.
QTEST_MAIN(TestReportModels)
#include "tst_reportmodels.moc"
