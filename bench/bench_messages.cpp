// The patient message list over 5,000 sent messages of patients not in the patient cache: the
// list model set on its view until painted, and scrolling it page by page, beside a bare
// QTableView over a QSqlQueryModel of the same rows, measured in the same run. Names of patients
// not cached are asked without waiting, so painting never waits for the server.

#include "bench/benchtiming.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/messaging/smsmodel.h"
#include "data/core/registry.h"

#include <QApplication>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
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
    QTableView bareView;
    bareView.resize(900, 600);
    bareView.show();
    QApplication::processEvents();

    std::unique_ptr<SMSModel> messagesModel;
    std::unique_ptr<QSqlQueryModel> bareModel;
    const auto painted = Bench::medianInTurns(
        Rounds,
        [&] {
            messagesModel = std::make_unique<SMSModel>(0, 2, 0);
            view.setModel(messagesModel.get());
            view.viewport()->repaint();
        },
        [&] {
            bareModel = std::make_unique<QSqlQueryModel>();
            bareModel->setQuery(QStringLiteral("SELECT * FROM smsList ORDER BY uTime DESC"));
            while (bareModel->canFetchMore())
                bareModel->fetchMore();
            bareView.setModel(bareModel.get());
            bareView.viewport()->repaint();
        });
    const auto scrolled = Bench::medianInTurns(Rounds, [&] { scrollThrough(&view); }, [&] { scrollThrough(&bareView); });

    std::printf("message list of %d, model set until painted: %.1f ms, bare QSqlQueryModel in a QTableView %.1f ms, "
                "ratio %.2f (goal <= 1.5)\n",
                Messages, painted.first, painted.second, painted.first / painted.second);
    std::printf("scrolling it page by page: %.1f ms, bare %.1f ms, ratio %.2f (goal <= 1.5)\n", scrolled.first, scrolled.second,
                scrolled.first / scrolled.second);
    return 0;
}
