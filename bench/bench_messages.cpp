// The patient message list over 5,000 sent messages of patients not in the patient cache: the
// list model set on its view until painted, and scrolling it page by page, beside a bare
// QTreeView laid out as the list over a QSqlQueryModel of the same shown cells and row colours
// (the first rows compared before timing), measured in the same run. Names of patients
// not cached are asked without waiting, so painting never waits for the server.

#include "bench/benchtiming.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/messaging/smsmodel.h"
#include "data/core/registry.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTreeView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int Messages = 5000;
const int Rounds = 9;

Data::SMSList messages()
{
    Data::SMSList list;
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = 1; i <= Messages; ++i) {
        Data::SMS sms;
        sms.setId(i);
        sms.setTargetPatientId(1000 + i % 1700);
        sms.setType(i % 3 == 0 ? 1 : 0);
        sms.setResult(i % 5 == 0 ? 99 : 404);
        sms.setUserId(quint16(i % 4));
        sms.setSendTo(QByteArray("3725") + QByteArray::number(1000000 + i));
        sms.setSender(QStringLiteral("Hambaravi"));
        sms.setSubject(QStringLiteral("Visiidi meeldetuletus %1").arg(i));
        sms.setText(QStringLiteral("Tere! Teil on visiit homme kell 10:00.\nArst Mari Maasikas, Kesklinna kliinik."));
        sms.setUTime(start.addSecs(i * 60));
        sms.setCTime(start.addSecs(i * 60));
        list << sms;
    }
    return list;
}

// The list's shown columns and texts read plainly, each cell as the list shows it, and the row's
// colour beside them; hidden.
const char *const BareQuery =
    "SELECT `to`, `subject`, replace(`text`, char(10), ' '), CASE WHEN `type` != 0 THEN 'email' ELSE 'sms' END, "
    "CASE `result` WHEN 99 THEN 'Saatmisel' WHEN 403 THEN 'Saadetud' WHEN 404 THEN 'Kohale toimetatud' "
    "ELSE 'Teadmata' END, substr(uTime, 9, 2) || '.' || substr(uTime, 6, 2) || '.' || substr(uTime, 3, 2) || ' ' "
    "|| substr(uTime, 12, 5), `smsCount`, CASE WHEN `type` = 1 THEN '#FEFCAB' WHEN `result` = 404 THEN '#ABFD9F' "
    "ELSE '#FED9C0' END FROM smsList ORDER BY uTime DESC";
const int BareColour = 7;

// A bare model of those cells that gives each row its colour.
class BareModel : public QSqlQueryModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid())
            return QBrush(QColor(QSqlQueryModel::data(index.siblingAtColumn(BareColour)).toString()));
        return QSqlQueryModel::data(index, role);
    }
};

// A bare tree view laid out as the list: the same shown columns, as wide, in the same order.
class BareView : public QTreeView
{
public:
    explicit BareView(const QTreeView &list)
    {
        for (int column = 0; column < list.header()->count(); ++column) {
            if (!list.isColumnHidden(column))
                m_widths << list.columnWidth(column);
        }
    }

    void setModel(QAbstractItemModel *model) override
    {
        QTreeView::setModel(model);
        for (int column = 0; column < m_widths.size(); ++column)
            setColumnWidth(column, m_widths.at(column));
        setColumnHidden(BareColour, true);
    }

private:
    QVector<int> m_widths;
};

// The texts of the first rows as each view shows them, its shown columns in order.
QStringList shownTexts(const QTreeView &view, int rows)
{
    QStringList texts;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < view.model()->columnCount(); ++column) {
            if (!view.isColumnHidden(column))
                texts << view.model()->index(row, column).data().toString();
        }
    }
    return texts;
}

void scrollThrough(QAbstractItemView *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        bar->setValue(value);
        view->viewport()->repaint();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("cache.db")));
    db.open();
    Model model;
    CreateTables::createSMSList(messages());

    SMSView view;
    view.resize(900, 600);
    view.show();
    std::unique_ptr<SMSModel> messagesModel = std::make_unique<SMSModel>(0, 2, 0);
    view.setModel(messagesModel.get());
    BareView bareView(view);
    bareView.resize(900, 600);
    bareView.show();
    std::unique_ptr<BareModel> bareModel = std::make_unique<BareModel>();
    bareModel->setQuery(QLatin1String(BareQuery));
    bareView.setModel(bareModel.get());
    QApplication::processEvents();
    if (shownTexts(view, 50) != shownTexts(bareView, 50)) {
        std::fprintf(stderr, "the bare view shows other texts than the list\n");
        return 1;
    }

    const auto painted = Bench::medianInTurns(
        Rounds,
        [&] {
            messagesModel = std::make_unique<SMSModel>(0, 2, 0);
            view.setModel(messagesModel.get());
            view.viewport()->repaint();
        },
        [&] {
            bareModel = std::make_unique<BareModel>();
            bareModel->setQuery(QLatin1String(BareQuery));
            while (bareModel->canFetchMore())
                bareModel->fetchMore();
            bareView.setModel(bareModel.get());
            bareView.viewport()->repaint();
        });
    const auto scrolled = Bench::medianInTurns(Rounds, [&] { scrollThrough(&view); }, [&] { scrollThrough(&bareView); });

    std::printf("message list of %d, model set until painted: %.1f ms, bare QSqlQueryModel in a QTreeView %.1f ms, "
                "ratio %.2f (goal <= 1.5)\n",
                Messages, painted.first, painted.second, painted.first / painted.second);
    std::printf("scrolling it page by page: %.1f ms, bare %.1f ms, ratio %.2f (goal <= 1.5)\n", scrolled.first, scrolled.second,
                scrolled.first / scrolled.second);
    return 0;
}
