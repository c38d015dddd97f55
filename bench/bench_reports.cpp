// A report answer of 100,000 bill rows x 12 columns to the report view with its columns sized,
// beside a bare SQLite query of the same rows; the report to CSV beside the same cells joined and
// written by plain code; a 100,000-row action-log answer to the sized log beside a plain table
// model over the same rows in a tree view sized to its contents, and Ctrl+A on it beside a bare
// table selecting the same rows. With `--growth` each runs over 1,000,000 rows too.

#include "bench/benchtiming.h"
#include "client/src/reports/logdatalist.h"
#include "client/src/reports/logdatamodel.h"
#include "client/src/reports/managerreports.h"
#include "client/src/reports/reportmodels.h"
#include "client/src/reports/reportview.h"
#include "data/core/registry.h"
#include "data/stream/response.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

namespace {

const int Rows = 100000;
const int Columns = 12;

const QChar Up(0x2191);
const QChar Down(0x2193);
const QChar Right(0x2192);

// The cells of row r, as the report script and the table hold them.
QStringList cells(int r)
{
    return {QStringLiteral("4"),
            QStringLiteral("A-%1").arg(100000 + r),
            QStringLiteral("Patsient %1").arg(r % 977),
            QStringLiteral("%1.%2.2026").arg(r % 28 + 1, 2, 10, QLatin1Char('0')).arg(r % 12 + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("%1.%2").arg(r % 500).arg(r % 100, 2, 10, QLatin1Char('0')),
            QStringLiteral("%1.00").arg(r % 90),
            QStringLiteral("Mari Maasikas"),
            QStringLiteral("Kesklinna kliinik"),
            QStringLiteral("H%1").arg(r % 40),
            QStringLiteral("Täidis, kaks pinda"),
            QStringLiteral("Kaart"),
            QStringLiteral("%1").arg(r)};
}

QString reportText(int rowCount)
{
    QString text = QStringLiteral("Tüüp,Arve,Patsient,Kuupäev,Summa,Tasutud,Arst,Kliinik,Kood,Teenus,Makse,Nr\n");
    for (int r = 0; r < rowCount; ++r) {
        QStringList row = cells(r);
        row[1] += Up + QStringLiteral("42") + Down + QString::number(r + 1);
        row[2] += Up + QStringLiteral("6") + Down + QString::number(r % 977 + 1);
        row[4].prepend(Right);
        row[5].prepend(Right);
        row[9].replace(QLatin1Char(','), QLatin1String("\\,"));
        text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

void fillTable(int rowCount)
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE rows (c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11)"));
    QSqlDatabase::database().transaction();
    query.prepare(QStringLiteral("INSERT INTO rows VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int r = 0; r < rowCount; ++r) {
        const QStringList row = cells(r);
        for (int c = 0; c < Columns; ++c)
            query.bindValue(c, row.at(c));
        query.exec();
    }
    QSqlDatabase::database().commit();
}

// Every value of the rows read as text.
QList<QStringList> bareQuery(int rowCount)
{
    QList<QStringList> rows;
    rows.reserve(rowCount);
    QSqlQuery query;
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT * FROM rows"));
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < Columns; ++c)
            row << query.value(c).toString();
        rows << row;
    }
    return rows;
}

// The report's file as plain code writes it from the cells the view shows: numbers with a decimal
// comma, a text that would start a spreadsheet formula marked as text, a cell holding the separator,
// a quote or a line break quoted; the cells joined by ';' and written whole.
bool plainWrite(const QString &path, const QVector<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        for (QString cell : row) {
            bool number = false;
            const double value = QLocale::c().toDouble(cell, &number);
            if (cell == QLatin1String("0.00") || (number && value != 0))
                cell.replace(QLatin1Char('.'), QLatin1Char(','));
            else if (!number && !cell.isEmpty() && QStringLiteral("=+-@").contains(cell.at(0)))
                cell.prepend(QLatin1Char('\''));
            if (cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n'))
                || cell.contains(QLatin1Char('\r'))) {
                cell.replace(QLatin1String("\""), QLatin1String("\"\""));
                cell = QLatin1Char('"') + cell + QLatin1Char('"');
            }
            text += cell;
            text += QLatin1Char(';');
        }
        text += QLatin1Char('\n');
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("\xEF\xBB\xBF") == 3 && file.write(text.toUtf8()) >= 0 && file.commit();
}

// The cells the report view shows, its titles first, as the user reads them.
QVector<QStringList> shownCells(const QTreeView &view)
{
    const QAbstractItemModel *model = view.model();
    QVector<QStringList> rows;
    rows.reserve(model->rowCount() + 1);
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!view.isColumnHidden(c))
            titles << model->headerData(c, Qt::Horizontal).toString();
    }
    rows << titles;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!view.isColumnHidden(c))
                row << model->index(r, c).data().toString();
        }
        rows << row;
    }
    return rows;
}

bool sameFile(const QString &a, const QString &b)
{
    QFile first(a), second(b);
    return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly) && first.readAll() == second.readAll();
}

Data::LogDataRowList logRows(int rowCount)
{
    Data::LogDataRowList rows;
    rows.reserve(rowCount);
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int r = 0; r < rowCount; ++r) {
        Data::LogDataRow row(quint32(r % 977 + 1), r % 3 ? QStringLiteral("Visiit") : QStringLiteral("Arve"), quint32(r % 5000),
                             quint32(r % 2 ? 14 : 6), QByteArray());
        row.setLogged(quint32(r + 1), 2, QStringLiteral("Mari Maasikas"), QStringLiteral("10.0.0.%1").arg(r % 250),
                      start.addSecs(r * 60), QStringLiteral("Patsient %1").arg(r % 977));
        rows << row;
    }
    return rows;
}

// The plain form of the log's Ctrl+A from no selection: the last row, and the one above it when
// both are of one kind, selected in one call, and the rows in view shown in the colours of the
// kept row's kind and document (none when two are kept), as the log shows them.
class BareLog : public QTableView
{
public:
    explicit BareLog(LogDataModel *model) : m_model(model) { setModel(model); }

    void selectAll() override
    {
        const int last = m_model->rowCount() - 1;
        if (last < 0)
            return;
        const auto type = [this](int row) { return m_model->index(row, LogDataModel::TypeColumn).data().toString(); };
        const QString newest = type(last);
        const int first = last > 0 && newest == type(last - 1) ? last - 1 : last;
        selectionModel()->select(QItemSelection(m_model->index(first, 0), m_model->index(last, 0)),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (first == last)
            m_model->setHighlight(newest.toUtf8(), m_model->index(last, LogDataModel::DocumentColumn).data().toInt(), this);
        else
            m_model->setHighlight(QByteArray(), 0, this);
    }

private:
    LogDataModel *m_model;
};

void sized(QTreeView &view)
{
    view.header()->setStretchLastSection(false);
    view.header()->resizeSections(QHeaderView::ResizeToContents);
}

// The plain form of the log: the answer's rows in a table model that makes a cell's text when the
// view asks for it, in a tree view sized to its contents, the rows' ids hidden as the log's.
class BareLogRows : public QAbstractTableModel
{
public:
    void setRows(const Data::LogDataRowList &rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows.size(); }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 8; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const titles[] = {"Id", "Kasutaja", "IP aadress", "Aeg", "Patsient", "Tüüp", "Dokumendi ID", "Toiming"};
        return role == Qt::DisplayRole && orientation == Qt::Horizontal ? QString::fromUtf8(titles[section]) : QVariant();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        const Data::LogDataRow &row = m_rows.at(index.row());
        switch (index.column()) {
        case 0:
            return int(row.rowId());
        case 1:
            return row.userFullName();
        case 2:
            return row.ipAddress();
        case 3:
            return row.dateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        case 4:
            return row.patientFullName();
        case 5:
            return row.dataClass();
        case 6:
            return row.primaryKey() ? QString::number(row.primaryKey()) : QString();
        default:
            return LogDataModel::actionText(int(row.dataAction()));
        }
    }

private:
    Data::LogDataRowList m_rows;
};

// Whether two models hold the same texts in every cell.
bool sameCells(const QAbstractItemModel &a, const QAbstractItemModel &b)
{
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount())
        return false;
    for (int r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < a.columnCount(); ++c) {
            if (a.index(r, c).data().toString() != b.index(r, c).data().toString())
                return false;
        }
    }
    return true;
}

struct Figures
{
    QPair<double, double> shown, written, logShown, selectAll;
    double csvMb = 0;
    int logRows = 0, kept = 0, bareKept = 0;
};

// Every figure over `rowCount` rows, in a database of their own.
Figures measure(int rowCount)
{
    Figures f;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        fillTable(rowCount);

        Data::Response answer;
        answer.setStatus(Data::StatusSuccess);
        answer.setData(reportText(rowCount));

        ReportView view;
        view.resize(1200, 700);
        view.show();
        f.shown = Bench::medianInTurns(
            5,
            [&] {
                view.reportModel()->loadData(answer);
                view.hideColumn(0);
                sized(view);
                QCoreApplication::processEvents();
            },
            [&] { bareQuery(rowCount); });

        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("raport.csv"));
        const QString plain = dir.filePath(QStringLiteral("plain.csv"));
        const auto writeReport = [&] {
            QSaveFile file(csv);
            QString error;
            ManagerReports::writeCsv(&file, ManagerReports::csvText(&view), &error);
        };
        const QVector<QStringList> cells = shownCells(view);
        // Both write the same file, or the figure says nothing.
        writeReport();
        plainWrite(plain, cells);
        if (!sameFile(csv, plain)) {
            std::fprintf(stderr, "the plain file differs from the report's\n");
            std::exit(1);
        }
        f.written = Bench::medianInTurns(5, writeReport, [&] { plainWrite(plain, cells); });
        f.csvMb = QFileInfo(csv).size() / 1e6;

        Data::Response logAnswer;
        logAnswer.setStatus(Data::StatusSuccess);
        logAnswer.setData(QVariant::fromValue(logRows(rowCount)));
        LogDataList log;
        log.resize(1200, 700);
        log.show();
        BareLogRows bareRows;
        QTreeView bareLog;
        bareLog.setRootIsDecorated(false);
        bareLog.setUniformRowHeights(true);
        bareLog.setAlternatingRowColors(true);
        bareLog.setSelectionMode(QAbstractItemView::MultiSelection);
        bareLog.setSelectionBehavior(QAbstractItemView::SelectRows);
        bareLog.setModel(&bareRows);
        bareLog.hideColumn(0);
        bareLog.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        bareLog.resize(1200, 700);
        bareLog.show();
        const auto bareLoad = [&] {
            bareRows.setRows(logAnswer.data().value<Data::LogDataRowList>());
            QCoreApplication::processEvents();
        };
        // Both show the same texts in every cell, or the figure says nothing.
        log.loadData(logAnswer);
        bareLoad();
        if (!sameCells(*log.model(), bareRows)) {
            std::fprintf(stderr, "the plain log shows other texts than the log\n");
            std::exit(1);
        }
        f.logShown = Bench::medianInTurns(
            5,
            [&] {
                log.loadData(logAnswer);
                QCoreApplication::processEvents();
            },
            bareLoad);

        // Ctrl+A on the log's rows (the log keeps the newest two of a kind) beside a bare QTableView
        // over the same model that selects the same rows; each starts from no selection.
        auto *tree = log.findChild<QTreeView *>(QStringLiteral("logDataTree"));
        BareLog bare(log.model());
        bare.setSelectionMode(QAbstractItemView::MultiSelection);
        bare.setSelectionBehavior(QAbstractItemView::SelectRows);
        bare.resize(1200, 700);
        bare.show();
        const auto controlA = [](QWidget *view) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
            QApplication::sendEvent(view, &press);
            QCoreApplication::processEvents();
        };
        f.selectAll = Bench::medianInTurns(
            5,
            [&] {
                tree->clearSelection();
                bare.clearSelection();
                log.model()->setHighlight(QByteArray(), 0, tree);
                QCoreApplication::processEvents();
            },
            [&] { controlA(tree); }, [&] { controlA(&bare); });
        controlA(tree);
        f.logRows = log.model()->rowCount();
        f.kept = int(tree->selectionModel()->selectedRows().size());
        f.bareKept = int(bare.selectionModel()->selectedRows().size());
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_FONT_DPI", "96");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    ReportsModel::setNameLookups([](quint32 id) { return QStringLiteral("Arst %1").arg(id); },
                                 [](quint32 id) { return QStringLiteral("Kliinik %1").arg(id); });
    const Figures f = measure(Rows);
    const bool growth = Bench::growthAsked(argc, argv);
    const Figures g = growth ? measure(Rows * 10) : Figures();
    const char *size = "1,000,000 rows";
    std::printf("report answer of %d rows x %d columns to the sized view: %.1f ms; bare SQLite query: %.1f ms; ratio %.2f (goal <= 1.5)\n",
                Rows, Columns, f.shown.first, f.shown.second, f.shown.first / f.shown.second);
    if (growth)
        Bench::printGrowth(size, g.shown.first, f.shown.first, g.shown.second, f.shown.second);
    std::printf("the report to CSV: %.1f ms (%.1f MB); the same cells joined and written: %.1f ms; ratio %.2f (goal <= 2)\n",
                f.written.first, f.csvMb, f.written.second, f.written.first / f.written.second);
    if (growth)
        Bench::printGrowth(size, g.written.first, f.written.first, g.written.second, f.written.second);
    std::printf("action-log answer of %d rows to the sized log: %.1f ms; plain table model, sized: %.1f ms; ratio %.2f (goal <= 1.5)\n",
                Rows, f.logShown.first, f.logShown.second, f.logShown.first / f.logShown.second);
    if (growth)
        Bench::printGrowth(size, g.logShown.first, f.logShown.first, g.logShown.second, f.logShown.second);
    std::printf("Ctrl+A on %d log rows: %.1f ms (%d kept); bare QTableView selecting the same: %.1f ms (%d); ratio %.2f (goal <= 1.5)\n",
                f.logRows, f.selectAll.first, f.kept, f.selectAll.second, f.bareKept, f.selectAll.first / f.selectAll.second);
    if (growth)
        Bench::printGrowth(size, g.selectAll.first, f.selectAll.first, g.selectAll.second, f.selectAll.second);
    return 0;
}
