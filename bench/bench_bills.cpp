// The bills administration list over 10,000 cached bills: a switch of the status filter until
// the view has been repainted, then page scrolls, beside a bare QSqlQueryModel in a QTableView
// over the same rows and filters, measured in the same run. The bare view shows what the list
// shows: the same columns, as wide, and rows as high, so both paint the same cells. With
// `--growth` both run over 100,000 bills too.

#include "bench/benchtiming.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsadminview.h"
#include "client/src/cache/workingtables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <functional>

namespace {

const int Bills = 10000;
const int Rounds = 10;
const QList<int> StatusFilters{1, 2, 6, 5, 10};

void fill(int bills)
{
    WorkingTables::createBillsStructure();
    QSqlDatabase::database().transaction();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO bills (id, billSerialNo, billNo, billStarted, billClosed, patientId, "
                                  "patientFirstName, patientLastName, billSum, paydByPatientSum, doctorName, payor, status, "
                                  "doctorId, payDate, paid, defPaymentType, appType, createdBy, createdTime) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QDate first(2023, 1, 1);
    for (int i = 1; i <= bills; ++i) {
        const QDate started = first.addDays(i % 700);
        const QVariantList values{i, QStringLiteral("AR"), QString::number(10000 + i), started.toString(Qt::ISODate),
                                  started.addDays(1).toString(Qt::ISODate), i % 3000, QStringLiteral("Mari"),
                                  QStringLiteral("Tamm%1").arg(i % 977), 100.0 + i % 50, 80.0 + i % 40,
                                  QStringLiteral("Maasikas Mari"), i % 4 == 0 ? 0 : 1, 1 + i % 9, 2 + i % 5,
                                  started.addDays(14).toString(Qt::ISODate), double(i % 60), i % 3, 1 + i % 40, 1 + i % 6,
                                  QDateTime(started, QTime(10, 0)).toString(Qt::ISODate)};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values.at(v));
        insert.exec();
    }
    QSqlDatabase::database().commit();
}

// The same filters as the list's, for the bare model.
QString bareFilter(int status)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    switch (status) {
    case 6: return QStringLiteral("status='2' AND payor='1' AND ifnull(payDate,'') <> '' AND payDate < '%1'").arg(today);
    case 10: return QStringLiteral("status NOT IN ('1', '0') AND payor='1'");
    default: return QStringLiteral("status='%1' AND payor='1'").arg(status);
    }
}

// A bare table laid out as the list is: its hidden columns hidden, the others as wide, rows as
// high, no grid and no row numbers, which the list does not paint either.
class BareView : public QTableView
{
public:
    explicit BareView(const BillsAdminView &list)
    {
        setShowGrid(false);
        verticalHeader()->hide();
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(list.sizeHintForRow(0));
        const int columns = list.model()->columnCount();
        for (int column = 0; column < columns; ++column)
            m_widths.append(list.isColumnHidden(column) ? -1 : list.columnWidth(column));
    }

    void setModel(QAbstractItemModel *model) override
    {
        QTableView::setModel(model);
        for (int column = 0; column < m_widths.size(); ++column) {
            setColumnHidden(column, m_widths.at(column) < 0);
            if (m_widths.at(column) >= 0)
                setColumnWidth(column, m_widths.at(column));
        }
    }

private:
    QVector<int> m_widths;
};

// One round: switches through the filters and scrolls three pages after each.
void round(QAbstractItemView &view, const std::function<QAbstractItemModel *(int status)> &make)
{
    for (int status : StatusFilters) {
        QAbstractItemModel *model = make(status);
        QAbstractItemModel *old = view.model();
        view.setModel(model);
        delete old;
        QApplication::processEvents();
        view.viewport()->repaint();
        for (int page = 0; page < 3; ++page) {
            QScrollBar *bar = view.verticalScrollBar();
            bar->setValue(bar->value() + bar->pageStep());
            QApplication::processEvents();
            view.viewport()->repaint();
        }
    }
}

// The list and the bare view over `bills` bills, in a database of their own: (list, bare) in ms.
QPair<double, double> measure(int bills)
{
    QPair<double, double> times;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        fill(bills);
        // The list's model makes the view; warm up both paths once. The list laid out over one of
        // its filters gives the bare view its columns and rows.
        BillsAdminView listView;
        listView.resize(1200, 700);
        listView.setModel(new BillsAdminModel(Data::Bill::PatientPayor, 2));
        listView.show();
        QApplication::processEvents();

        BareView bareView(listView);
        bareView.resize(1200, 700);
        bareView.show();
        QApplication::processEvents();
        const auto list = [&] { round(listView, [](int status) { return new BillsAdminModel(Data::Bill::PatientPayor, status); }); };
        const auto bare = [&] {
            round(bareView, [](int status) {
                auto *model = new QSqlQueryModel;
                model->setQuery(QStringLiteral("SELECT * FROM billsAdminView WHERE ") + bareFilter(status));
                return model;
            });
        };
        // A round of each in turns, the medians times the rounds.
        const QPair<double, double> each = Bench::medianInTurns(Rounds, list, bare);
        times = qMakePair(each.first * Rounds, each.second * Rounds);
        for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(&listView), static_cast<QAbstractItemView *>(&bareView)}) {
            QAbstractItemModel *last = view->model();
            view->setModel(nullptr);
            delete last;
        }
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QPair<double, double> times = measure(Bills);
    std::printf("%-56s %9.1f ms\n", "bills list: filter switch and 3 page scrolls, x50", times.first);
    std::printf("%-56s %9.1f ms\n", "bare QSqlQueryModel + QTableView, same rows", times.second);
    std::printf("ratio %.2f (goal <= 1.5)\n", times.first / times.second);
    if (Bench::growthAsked(argc, argv)) {
        const QPair<double, double> grown = measure(Bills * 10);
        Bench::printGrowth("100,000 bills", grown.first, times.first, grown.second, times.second);
    }
    return 0;
}
