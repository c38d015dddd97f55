// The supplier catalogue over 50,000 products through the practice server's relay to the
// supplier's stand-in: a search typed in the catalogue tab to its first page painted, then paging
// to the end; and the recent-period list filtered here. Each beside the same answers fetched with
// CitoContext::send and shown by bare Qt (a QTableView over a QStandardItemModel, a
// QSortFilterProxyModel contains-filter), in the same run.

#include "bench/benchtiming.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citoproductgroupsmodel.h"
#include "client/src/ordering/citoproductsmodel.h"
#include "client/src/ordering/materialsorderproductstabwidget.h"
#include "data/stream/requesttype.h"
#include "devserver/supplier.h"
#include "tests/ordering/orderingfixture.h"
#include "tests/support/supplierthread.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QTreeView>

#include <cstdio>

namespace {

constexpr int CatalogueSize = 50000;

// Polls as Future::waitForResult does, so that both sides wait for their answers alike.
bool waitFor(const std::function<bool()> &condition)
{
    // The condition is tested before the time limit, so one that already holds returns at once
    // without running any events. After 60 seconds the result is false.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 60000)
            return false;
        // Answers and timers are delivered on this thread, so without running events here the
        // condition could not change.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(50);
    }
    return true;
}

// Builds the request for one page of the baseline's search. The first page carries no start at
// all; a call with 50 asks for the rows from 50 on. The group is the one main selects in the tab,
// so the two have to be changed together.
Data::Request pageRequest(int start, const QString &search)
{
    Data::Request request(Data::CitoProductListType);
    if (start != 0)
        request.setParameter(QStringLiteral("start"), start);
    request.setParameter(QStringLiteral("fields"),
                         QStringLiteral("id,name,producer_name,aptcode,price,is_new,vat,discount_percent,has_special_offers"));
    request.setParameter(QStringLiteral("filter[group_id]"), QStringLiteral("DE01"));
    request.setParameter(QStringLiteral("filter[general]"), search);
    // The two unused filters are still set, with an invalid QVariant as their value, rather than
    // left out.
    request.setParameter(QStringLiteral("filter[name]"), QVariant());
    request.setParameter(QStringLiteral("filter[producer_name]"), QVariant());
    request.setParameter(QStringLiteral("filter[in_stock]"), QStringLiteral("all"));
    request.setParameter(QStringLiteral("filter[new]"), false);
    request.setParameter(QStringLiteral("sort[name]"), QStringLiteral("asc"));
    return request;
}

// Adds one row of seven items for each product; the model takes ownership of them. The name has to
// stay in column 1, which the proxy in main filters on.
void appendRows(QStandardItemModel &model, const Data::Cito::ProductList &page)
{
    for (const Data::Cito::Product &product : page) {
        QList<QStandardItem *> row;
        // The sixth column is the price with VAT: 10.00 at 20 percent becomes 10 * (1 + 20 /
        // 100.0), shown as 12.00. Dividing by 100.0 keeps the fraction even for a whole-number
        // percentage.
        row << new QStandardItem(QString::number(product.id())) << new QStandardItem(product.name())
            << new QStandardItem(QString::number(double(product.discountPercent()), 'f', 2)) << new QStandardItem(product.producerName())
            << new QStandardItem(product.code())
            << new QStandardItem(QString::number(double(product.price()) * (1 + product.vatPercent() / 100.0), 'f', 2))
            << new QStandardItem(QStringLiteral("0"));
        model.appendRow(row);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Line buffering brings each result out as soon as it is printed, also when the output goes to
    // a file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    // Keeps info and debug messages from being written while the clock runs.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    SupplierThread supplier(CatalogueSize);
    OrderingFixture f;
    if (!f.signedIn()) {
        std::fprintf(stderr, "no connection to the stand-in server\n");
        return 1;
    }
    // Read here and captured by value, so the lambda run by the server does not touch the supplier
    // object.
    const quint16 port = supplier.port();
    f.link.server->run([port](DevServer &server, Store &) {
        installSupplier(server);
        SupplierRelay *relay = SupplierRelay::of(server);
        relay->setService(QUrl(QStringLiteral("https://localhost:%1").arg(port)), DevServerThread::caFile());
        relay->setCredential(QStringLiteral("kesklinn"), QStringLiteral("kesklinna parool"));
    });
    // Clinic 2 is the one the context below is made for, and its user name is the one the relay
    // was given a credential for.
    OrderingFixture::setClinics({OrderingFixture::clinic(2, {{QStringLiteral("Cito/clientId"), 1001},
                                                             {QStringLiteral("Cito/username"), QStringLiteral("kesklinn")}})});
    // Scripts an empty basket and header before the context and the tab exist, so the records are
    // in place for whatever they ask.
    f.scriptRecord(Data::CitoBasketItemListType, Data::Cito::BasketItemList());
    f.scriptRecord(Data::CitoBasketHeaderType, Data::Cito::BasketHeader());
    CitoContext context(2);

    // The catalogue tab with the fillings group chosen, as the user has it before typing.
    MaterialsOrderProductsTabWidget tab(&context);
    tab.resize(1376, 600);
    // The table has to be visible, or the timed repaint() calls would do nothing.
    tab.show();
    // The three widgets are found by object name. A name changed in the tab has to be changed here
    // too, because findChild returns null when nothing matches.
    auto *groups = tab.findChild<QTreeView *>(QStringLiteral("groups"));
    auto *filter = tab.findChild<QLineEdit *>(QStringLiteral("filter"));
    auto *products = tab.findChild<QTableView *>(QStringLiteral("products"));
    if (!waitFor([&] { return tab.groupsModel()->rowCount() > 0; })) {
        std::fprintf(stderr, "no groups\n");
        return 1;
    }
    // Searches the second level of the tree for the group. The outer loop stops at the first top
    // row that holds it, and the index stays invalid if none does.
    QModelIndex fillings;
    for (int row = 0; row < tab.groupsModel()->rowCount() && !fillings.isValid(); ++row) {
        const QModelIndex top = tab.groupsModel()->index(row, 0);
        for (int child = 0; child < tab.groupsModel()->rowCount(top); ++child) {
            if (tab.groupsModel()->groupId(tab.groupsModel()->index(child, 0, top)) == QLatin1String("DE01"))
                fillings = tab.groupsModel()->index(child, 0, top);
        }
    }
    groups->selectionModel()->select(fillings, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Lets the load for the chosen group finish first, so that it does not count towards the first
    // search.
    waitFor([&] { return !tab.productsModel()->isLoading(); });

    // Searches with hits in the fillings group (the generated composites and burs are there).
    const QStringList searches{QStringLiteral("komposiit"), QStringLiteral("puurid"), QStringLiteral("nr 12")};
    // Each run takes the next text, so the filter really changes: setText with the text already
    // there emits no textChanged. The remainder matters only with more runs than texts.
    int search = 0;
    QList<double> firstTab, allTab, firstBare, allBare;
    int tabRows = 0, bareRows = 0;
    for (int run = 0; run < 3; ++run) {
        const QString text = searches.at(search++ % searches.size());
        // The tab: typed text to the first page painted, then every page.
        {
            QElapsedTimer timer;
            timer.start();
            filter->setText(text);
            // Rows are required as well, so a text without hits would hold this wait until its
            // time limit. Every search in the list therefore needs a match in the group.
            waitFor([&] { return !tab.productsModel()->isLoading() && tab.productsModel()->rowCount() > 0; });
            products->viewport()->repaint();
            // Nanoseconds divided by 1e6 keep the fraction of a millisecond that elapsed() would
            // drop.
            firstTab << timer.nsecsElapsed() / 1e6;
            // Asks for one page at a time and waits for it, as the baseline does. The timer is not
            // restarted, so the full figure includes the first page.
            while (tab.productsModel()->canFetchMore(QModelIndex())) {
                tab.productsModel()->fetchMore(QModelIndex());
                waitFor([&] { return !tab.productsModel()->isLoading(); });
            }
            products->viewport()->repaint();
            allTab << timer.nsecsElapsed() / 1e6;
            tabRows = tab.productsModel()->rowCount();
        }
        // The bare baseline: the same requests through the context, decoded into a plain model.
        {
            QElapsedTimer timer;
            timer.start();
            QStandardItemModel model(0, 7);
            QTableView view;
            view.setModel(&model);
            view.resize(1100, 500);
            view.show();
            // The total of 1 only lets the loop begin; the first answer replaces it. With 120 hits
            // in pages of 50, start goes 50, 100, 120 and the loop ends after three requests.
            int start = 0, total = 1;
            bool first = true;
            while (start < total) {
                const Data::Response answer = context.send(pageRequest(start, text)).waitForResult(10000, Data::Response());
                const auto page = answer.data().value<Data::Cito::ProductList>();
                appendRows(model, page);
                start += page.size();
                // An empty page sets the total to 0 and ends the loop, since start would otherwise
                // stand still and the same page be asked for again.
                total = page.size() == 0 ? 0 : page.total();
                // The first page is painted and timed by itself, to match the tab's first figure.
                if (first) {
                    view.viewport()->repaint();
                    firstBare << timer.nsecsElapsed() / 1e6;
                    first = false;
                }
            }
            view.viewport()->repaint();
            allBare << timer.nsecsElapsed() / 1e6;
            // Holds the count of the last run, like the tab's, so the printed line shows whether
            // both sides reached the same rows.
            bareRows = model.rowCount();
        }
    }
    const double first = Bench::median(firstTab), firstBase = Bench::median(firstBare);
    const double all = Bench::median(allTab), allBase = Bench::median(allBare);
    std::printf("catalogue search, %d products: first page painted %.1f ms vs bare %.1f ms: ratio %.2f (goal <= 1.5)\n", CatalogueSize, first,
                firstBase, first / firstBase);
    std::printf("paging to the end (last search %d rows; bare %d): %.1f ms vs bare %.1f ms: ratio %.2f (goal <= 1.5)\n", tabRows, bareRows, all, allBase,
                all / allBase);

    // The recent-period list: every product of the catalogue, filtered here by a name.
    CitoProductsModel period(&context);
    QTableView periodView;
    periodView.setModel(&period);
    periodView.resize(1100, 500);
    periodView.show();
    QList<double> local, proxied;
    int localRows = 0, proxyRows = 0;
    for (int run = 0; run < 3; ++run) {
        // Taken without a remainder, so there must be at least as many texts as runs.
        const QString text = searches.at(run);
        {
            QElapsedTimer timer;
            timer.start();
            // The filters are set before the fetch, so the rows that arrive are already judged by
            // this run's text.
            period.setFilters({{CitoProductsModel::PeriodFilter, 1}, {CitoProductsModel::GeneralFilter, text}});
            period.fetchMore(QModelIndex());
            // Waits only for the loading to end, so here a text without hits would finish normally
            // with no rows.
            waitFor([&] { return !period.isLoading(); });
            periodView.viewport()->repaint();
            local << timer.nsecsElapsed() / 1e6;
            localRows = period.rowCount();
        }
        {
            QElapsedTimer timer;
            timer.start();
            // Carries no search text: the whole period is fetched, and the proxy does the
            // filtering on this side.
            Data::Request request(Data::CitoPeriodProductListType);
            // Read once, so both ends of the period rest on the same day even around midnight.
            // addMonths keeps to valid dates: 31 March minus one month is the last day of
            // February.
            const QDate today = QDate::currentDate();
            request.setParameter(QStringLiteral("fields"), QStringLiteral("id,name,producer_name,aptcode,price,is_new,vat,discount_percent,in_stock,group_id,has_special_offers"));
            request.setParameter(QStringLiteral("from"), today.addMonths(-1));
            request.setParameter(QStringLiteral("to"), today);
            const Data::Response answer = context.send(request).waitForResult(30000, Data::Response());
            // The model, proxy and view are declared in this order so that they are destroyed in
            // reverse, each before the one it reads from.
            QStandardItemModel model(0, 7);
            appendRows(model, answer.data().value<Data::Cito::ProductList>());
            QSortFilterProxyModel proxy;
            proxy.setSourceModel(&model);
            // Column 1 holds the name; the default, column 0, would search the ids.
            proxy.setFilterKeyColumn(1);
            // The proxy is case-sensitive by default, and a lower-case search would then miss
            // names written with a capital.
            proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
            proxy.setFilterFixedString(text);
            QTableView view;
            view.setModel(&proxy);
            view.resize(1100, 500);
            view.show();
            view.viewport()->repaint();
            proxied << timer.nsecsElapsed() / 1e6;
            // Counts the rows that pass the filter, not those fetched, so it can be compared with
            // the model's count in the printed line.
            proxyRows = proxy.rowCount();
        }
    }
    const double periodMs = Bench::median(local), proxyMs = Bench::median(proxied);
    std::printf("period list of %d products filtered here (last search %d rows; proxy %d): %.1f ms vs QSortFilterProxyModel %.1f ms: ratio %.2f (goal <= 1.5)\n",
                CatalogueSize / 10, localRows, proxyRows, periodMs, proxyMs, periodMs / proxyMs);
    return 0;
}
