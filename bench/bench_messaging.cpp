// The communication window and the notice panel over 10,000 records, each beside a baseline
// measured in the same run:
// - the sent-messages page: the list answer (62) of 10,000 messages until the six counted tabs
//   are set and the current list painted, beside a plain prepared insert of the same rows and a
//   bare QTableView over a QSqlQueryModel fetched to the end;
// - the notice panel: 10,000 threads pushed in one list until the sorted panel is painted, beside
//   the fastest plain model of the same threads in a bare QTreeView: each thread's last message
//   and time kept in a vector sorted by time, its texts made when a row is painted or measured,
//   the columns sized as the panel's (the text stretched, the time fitted to its texts).

#include "bench/benchtiming.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/messaging/notificationlist.h"
#include "client/src/messaging/notificationmodel.h"
#include "client/src/messaging/smslistwidget.h"
#include "data/core/registry.h"
#include "data/records/sms.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QHeaderView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The notices as the fastest plain model holds them: each thread's last sender and time, newest
// first, the texts made only for the rows a view paints.
class PlainThreadModel : public QAbstractTableModel
{
public:
    struct Row
    {
        QDateTime time;
        quint32 from = 0;
    };
    explicit PlainThreadModel(const Data::MessageList &threads)
    {
        m_rows.reserve(size_t(threads.size()));
        for (const Data::Message &thread : threads) {
            const Data::Message::MessageData last = thread.data().last();
            m_rows.push_back({last.time, quint32(last.fromId)});
        }
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) { return a.time > b.time; });
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        const Row &row = m_rows[size_t(index.row())];
        if (index.column() == 0)
            return QStringLiteral("Saatja: %1\nMeeldetuletus").arg(row.from);
        return row.time.toString(QStringLiteral("dd.MM.yyyy\nhh:mm"));
    }

private:
    std::vector<Row> m_rows;
};

const int Records = 10000;
const int Rounds = 7;
const QDateTime Start(QDate(2026, 1, 1), QTime(8, 0));

Data::SMSList messages()
{
    static const int results[] = {404, 99, 13, 403, 99, 405};
    Data::SMSList list;
    for (int i = 1; i <= Records; ++i) {
        Data::SMS sms;
        sms.setId(i);
        sms.setTargetPatientId(1000 + i % 1700);
        sms.setType(i % 6 >= 3 ? 1 : 0);
        sms.setResult(results[i % 6]);
        sms.setUserId(quint16(2 + i % 3));
        sms.setSendTo(QByteArray("3725") + QByteArray::number(1000000 + i));
        sms.setSender(QStringLiteral("Hambaravi"));
        sms.setSubject(QStringLiteral("Visiidi meeldetuletus %1").arg(i));
        sms.setText(QStringLiteral("Tere! Teil on visiit homme kell 10:00.\nArst Mari Maasikas, Kesklinna kliinik."));
        sms.setUTime(Start.addSecs(i * 60));
        sms.setCTime(Start.addSecs(i * 60));
        list << sms;
    }
    return list;
}

Data::MessageList threads()
{
    Data::MessageList list;
    for (int i = 1; i <= Records; ++i) {
        Data::Message thread;
        thread.setId(quint32(i));
        thread.setTopicId(quint16(1 + i % 2));
        thread.setFlag(i % 4 == 0 ? 1 : 2);
        thread.setReceivers({2, 3});
        Data::Message::MessageData entry;
        entry.messageId = quint32(i);
        entry.fromId = quint32(2 + i % 3);
        entry.time = Start.addSecs(i * 37);
        entry.message = QStringLiteral("Palun helista patsiendile tagasi %1").arg(i);
        thread.setData(Data::Message::DataList{entry});
        list << thread;
    }
    return list;
}

Data::User user(qint32 id, const char *first, const char *last)
{
    Data::User u;
    u.setId(id);
    u.setFirstName(QString::fromUtf8(first));
    u.setLastName(QString::fromUtf8(last));
    u.setLevel(Data::User::DoctorLevel);
    return u;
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
    // The cache as the application opens it: its lists' temporary tables are kept in memory.
    QSqlQuery(QStringLiteral("PRAGMA temp_store = MEMORY"));
    Model model;
    model.doctorListModel()->setUsers({user(2, "Mari", "Maasikas"), user(3, "Kati", "Karu"), user(4, "Jaan", "Tamm")});
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE messageTopic (id CHAR, topic CHAR)"));
    query.exec(QStringLiteral("INSERT INTO messageTopic VALUES ('1', 'Meeldetuletus'), ('2', 'Patsient')"));

    // ---- the sent-messages page ----
    const Data::SMSList list = messages();
    Data::Response answer(Data::SMSListType, QVariant::fromValue(list));
    answer.setStatus(Data::StatusSuccess);
    SMSListWidget page;
    page.resize(1000, 700);
    page.ensureLoaded();
    page.show();
    QTableView bareView;
    bareView.resize(1000, 700);
    bareView.show();
    query.exec(QStringLiteral("CREATE TABLE bareMessages (id INTEGER, patient INTEGER, type INTEGER, result INTEGER, "
                              "sendTo TEXT, sender TEXT, body TEXT, uTime TEXT)"));
    QApplication::processEvents();
    std::unique_ptr<QSqlQueryModel> bareModel;
    const auto listed = Bench::medianInTurns(
        Rounds,
        [&] {
            page.setSMSList(answer);
            page.repaint();
        },
        [&] {
            bareView.setModel(nullptr);
            bareModel.reset();
            QSqlDatabase::database().transaction();
            QSqlQuery clear(QStringLiteral("DELETE FROM bareMessages"));
            QSqlQuery insert;
            insert.prepare(QStringLiteral("INSERT INTO bareMessages VALUES (?,?,?,?,?,?,?,?)"));
            for (const Data::SMS &sms : list) {
                insert.addBindValue(sms.id());
                insert.addBindValue(sms.targetPatientId());
                insert.addBindValue(sms.type());
                insert.addBindValue(sms.result());
                insert.addBindValue(QString::fromUtf8(sms.sendTo()));
                insert.addBindValue(sms.sender());
                insert.addBindValue(sms.text());
                insert.addBindValue(sms.uTime().toString(Qt::ISODate));
                insert.exec();
            }
            QSqlDatabase::database().commit();
            bareModel = std::make_unique<QSqlQueryModel>();
            bareModel->setQuery(QStringLiteral("SELECT * FROM bareMessages ORDER BY uTime DESC"));
            while (bareModel->canFetchMore())
                bareModel->fetchMore();
            bareView.setModel(bareModel.get());
            bareView.repaint();
        });

    // ---- the notice panel ----
    const QVariant pushed = QVariant::fromValue(threads());
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QTreeView bareTree(&window);
    bareTree.resize(250, 700);
    bareTree.header()->setStretchLastSection(false);
    QApplication::processEvents();
    std::unique_ptr<NotificationList> panel;
    bool complete = true;
    std::unique_ptr<PlainThreadModel> bareThreads;
    const auto shown = Bench::medianInTurns(
        Rounds,
        // A new panel, made untimed as the application makes its panel before the first push.
        [&] {
            panel.reset();
            panel = std::make_unique<NotificationList>(&window, nullptr);
            panel->setGeometry(750, 0, 250, 700);
            bareTree.hide();
        },
        [&] {
            panel->show();
            panel->notification(pushed);
            panel->repaint();
            complete = complete && panel->model()->rowCount() == Records;
        },
        [&] {
            bareTree.setModel(nullptr);
            bareThreads = std::make_unique<PlainThreadModel>(pushed.value<Data::MessageList>());
            bareTree.setModel(bareThreads.get());
            // Laid out as the panel's list: the text stretched, the time as wide as its texts.
            bareTree.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
            bareTree.header()->setSectionResizeMode(0, QHeaderView::Stretch);
            bareTree.show();
            bareTree.repaint();
        });
    if (!complete)
        std::printf("the panel did not take every thread\n");

    std::printf("sent messages: a list of %d until six counted tabs are painted: %.1f ms, a prepared insert and a bare "
                "QTableView over a QSqlQueryModel %.1f ms, ratio %.2f (goal <= 1.5)\n",
                Records, listed.first, listed.second, listed.first / listed.second);
    std::printf("notices: %d threads pushed until the sorted panel is painted: %.1f ms, a plain sorted model in "
                "a bare QTreeView %.1f ms, ratio %.2f (goal <= 1.5)\n",
                Records, shown.first, shown.second, shown.first / shown.second);
    return 0;
}
