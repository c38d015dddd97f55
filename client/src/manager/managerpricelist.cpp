// The manager's price-list page: the versions, the seven kinds of lists edited in place, the save
// that pushes every changed row and closes once the server's list shows them, print, PDF and CSV.

#include "client/src/bills/clinicpricemodels.h"
#include "client/src/bills/datawidgetmapper.h"
#include "client/src/bills/priceentry.h"
#include "client/src/bills/pricelistmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/cache/pricelistmodels.h"
#include "client/src/kit/comboboxitemdelegate.h"
#include "client/src/kit/userfiles.h"
#include "client/src/kit/griddelegate.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/manager/measuredtextdelegate.h"
#include "client/src/print/print.h"
#include "client/src/reports/managerreports.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_managerdialog.h"

#include <QHeaderView>
#include <QSet>
#include <QStandardItemModel>
#include <QTreeView>

#include <cmath>

namespace {

// Keeps the price page's state in a few places that must agree: the row chosen in the version box,
// the local price tables, and a model per tree view. Choosing a version moves the mapper, whose
// column 0 tells the five standard lists what to load. An edit in one of the lists reaches
// priceEdited, which enables the save button. Saving pushes the rows, fetches the list again,
// rewrites the local tables and compares what came back. Printing and CSV find the shown tree
// through properties stored on each tab page, so setPriceTabProperties must have run first.
int &priceRefreshTimeout()
{
    // Handed out by reference, so setPriceRefreshTimeout writes the same value that the save and
    // the discard read; 30000 ms is 30 seconds.
    static int ms = 30000;
    return ms;
}

// One tab of the page. The view is the tree's object name, used for findChild; kind and
// firstCategory are passed to PriceListModel for the standard lists.
struct PricePage
{
    const char *view;
    // Only marked for translation here; tr() in setPriceTabProperties translates it, so the table
    // can stay a constant.
    const char *title;
    quint8 kind;
    quint8 firstCategory;
};

// By position in the form ("realIndex").
const PricePage PricePages[] = {
    {"treeType1", QT_TRANSLATE_NOOP("ManagerDialog", "Hinnakiri - hambaravi"), 1, 2},
    {"treeType2", QT_TRANSLATE_NOOP("ManagerDialog", "Hinnakiri - hambaproteesid"), 2, 1},
    {"treeType3", QT_TRANSLATE_NOOP("ManagerDialog", "Hinnakiri - ortodontia"), 3, 0},
    {"treeType4", QT_TRANSLATE_NOOP("ManagerDialog", "Hinnakiri - näo- ja lõualuukirurgia"), 4, 0},
    {"treeType5", QT_TRANSLATE_NOOP("ManagerDialog", "Hinnakiri - TK üldine"), 5, 0},
    {"treeTypeUser", QT_TRANSLATE_NOOP("ManagerDialog", "Hinnakiri - kasutaja defineeritud"), 10, 0},
    {"goodsTree", QT_TRANSLATE_NOOP("ManagerDialog", "Hinnakiri - kaubad"), 20, 0},
};
// The first five rows of PricePages get a new PriceListModel on every load; the last two lists
// have model classes of their own.
constexpr int StandardPriceViews = 5;

// Whether the server's list holds the pushed record as it was sent: its name, deletion and every
// price of it (a deleted code that the server dropped counts as kept).
bool cameBack(const Data::Price &sent, const Data::PriceList &list)
{
    // Tells a code the list lacks altogether from one that is there with other values; only the
    // first can count as a finished deletion.
    bool any = false;
    for (const Data::Price &stored : list) {
        if (stored.code() != sent.code() || stored.type() != sent.type())
            continue;
        any = true;
        // The list may hold several rows of one code and type, so a mismatch moves on to the next
        // row instead of failing at once.
        if (stored.deleted() != sent.deleted() || stored.name() != sent.name())
            continue;
        bool same = true;
        // Prices are keyed by version and then by clinic. Only those that were sent are compared;
        // further prices in the stored row do not matter.
        const Data::Price::Prices prices = sent.prices();
        for (auto version = prices.cbegin(); version != prices.cend() && same; ++version) {
            for (auto clinic = version->cbegin(); clinic != version->cend(); ++clinic) {
                // Compares to within half a cent: 12.50 sent and 12.504 stored agree, 12.50 and
                // 12.51 do not.
                if (std::fabs(stored.price(version.key(), clinic.key()) - clinic.value()) >= 0.005) {
                    same = false;
                    break;
                }
            }
        }
        if (same)
            return true;
    }
    return !any && sent.deleted();
}

} // namespace

// Sets one value for the whole process; it applies to requests sent after the call.
void ManagerDialog::setPriceRefreshTimeout(int ms)
{
    priceRefreshTimeout() = ms;
}

// Shows each rate as a whole percentage and keeps the fraction under Qt::UserRole: 0.09 is shown
// as 9. The model belongs to the given parent and owns its items.
QAbstractItemModel *ManagerDialog::vatRateModel(QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (double rate : {0.0, 0.09, 0.22, 0.24}) {
        auto *item = new QStandardItem(QString::number(std::round(rate * 100)));
        item->setData(rate, Qt::UserRole);
        model->appendRow(item);
    }
    return model;
}

// Sets up the version box, its mapper and the custom price fields. The mapper has to exist before
// the box gets its model, because on_priceDate_currentIndexChanged returns at once without it and
// no list would be loaded.
void ManagerDialog::preparePriceList()
{
    m_priceMasterModel = new PriceListMasterModel(this);
    m_priceMapper = new DataWidgetMapper(m_priceMasterModel, this);
    m_priceMapper->addMapping(ui->priceSign, 2);
    m_priceMapper->addMapping(ui->priceComment, 3);
    m_priceMapper->addMapping(ui->priceCoef, 5);
    if (Model *cache = Model::instance()) {
        ui->customPriceGroup->setModel(cache->priceGroupsModel());
        ui->customPriceGroup->setModelColumn(1);
        ui->customPriceGroup->setCurrentIndex(0);
    }
    ui->customPriceHKCode->setCompleter(new PriceListCompleter(1, false, true, this));
    // Giving the box its model selects the first version, which loads it.
    ui->priceDate->setModel(m_priceMasterModel);
    ui->priceDate->setModelColumn(1);
    ui->priceDate->setCurrentIndex(0);
}

// Reads column 0 of the mapper's current row, and gives 0 while there is no mapper. The result is
// a quint8, so version numbers have to stay within 0 to 255.
quint8 ManagerDialog::priceVersion() const
{
    return m_priceMapper ? quint8(m_priceMapper->data(0).toUInt()) : 0;
}

// Does nothing when the mapper already stands on this row, so selecting the same version again
// does not rebuild the lists.
void ManagerDialog::on_priceDate_currentIndexChanged(int index)
{
    if (!m_priceMapper || index == m_priceMapper->currentIndex())
        return;
    // Must come before the lists are loaded: loadPriceListViews asks priceVersion, which reads the
    // mapper's current row.
    m_priceMapper->setCurrentIndex(index);
    setPriceTabProperties();
    loadPriceListViews();
}

// Labels each page with its tree's name and its title. The order of the pages here must match the
// rows of PricePages, or a page would print and export under another list's title.
void ManagerDialog::setPriceTabProperties()
{
    // Pages removed in specialty mode keep their properties: they belong to the page widget.
    const QList<QWidget *> pages{ui->tab_165, ui->tab_15, ui->tab_14, ui->tab_12, ui->tab_2, ui->tab_24, ui->tab_25};
    for (int i = 0; i < pages.size(); ++i) {
        pages.at(i)->setProperty("realIndex", i);
        pages.at(i)->setProperty("repTitle", tr(PricePages[i].title));
        pages.at(i)->setProperty("view", QString::fromLatin1(PricePages[i].view));
    }
}

// Rebuilds the standard lists for the current version, creates the other two on the first call,
// and takes out the tabs that specialty mode hides. It runs on a version change, after a save and
// after a discard.
void ManagerDialog::loadPriceListViews()
{
    const bool specialties = ManagerDialog::specialtiesEnabled();
    const bool surgery = Socket::value("Specialtys/NLKirurgia", Data::FirmLevel, false).toBool();
    const QList<QTreeView *> standard{ui->treeType1, ui->treeType2, ui->treeType3, ui->treeType4, ui->treeType5};
    const QList<QWidget *> standardPages{ui->tab_165, ui->tab_15, ui->tab_14, ui->tab_12, ui->tab_2};
    QList<QWidget *> hidden;
    // Specialty mode drops the first three lists, and the fourth as well unless the surgery
    // setting is on; the fifth always stays.
    if (specialties) {
        hidden << ui->tab_165 << ui->tab_15 << ui->tab_14;
        if (!surgery)
            hidden << ui->tab_12;
    }
    const quint8 version = priceVersion();
    for (int i = 0; i < StandardPriceViews; ++i) {
        if (hidden.contains(standardPages.at(i)))
            continue;
        QTreeView *view = standard.at(i);
        // The view still uses the old model until setModel below, so its deletion waits for the
        // event loop. Without it, each version shown would leave a model behind until the dialog
        // goes.
        if (QAbstractItemModel *old = view->model())
            old->deleteLater();
        auto *model = new PriceListModel(version, PricePages[i].kind, PricePages[i].firstCategory, this);
        // Its columns are sized to their contents at every version shown.
        if (!qobject_cast<MeasuredTextDelegate *>(view->itemDelegate()))
            view->setItemDelegate(new MeasuredTextDelegate(view));
        // The model comes before the widths, since the header has no columns to size without one.
        view->setModel(model);
        view->setColumnWidth(0, 300);
        view->setColumnWidth(1, 50);
        view->setColumnWidth(2, 50);
        view->expandToDepth(0);
        // Starts at 1, so the name column keeps its 300 pixels while the others fit their
        // contents.
        for (int c = 1; c < model->columnCount(); ++c)
            view->resizeColumnToContents(c);
        // Each load makes a new model and so needs a new connection; the old one ends with the
        // model it belonged to.
        connect(model, &QAbstractItemModel::dataChanged, this, &ManagerDialog::priceEdited);
    }

    // The firm's codes and the goods carry the prices of version 0 whatever version is shown.
    const auto vatColumns = [this](QTreeView *view, AbstractVatPricesModel *model, int firstPrice) {
        // The view does not take ownership of a delegate, so both delegates get it as parent; the
        // list of rates belongs to the combo delegate in turn.
        auto *combo = new ComboBoxItemDelegate(view);
        combo->setModel(vatRateModel(combo));
        auto *grid = new GridDelegate(view);
        grid->setLines(GridDelegate::Left);
        for (int c = 1; c < model->columnCount(); ++c) {
            view->resizeColumnToContents(c);
            if (c < firstPrice)
                continue;
            // From firstPrice on, price and VAT columns alternate. With firstPrice 3, columns 3, 5
            // and 7 get the grid line and columns 4, 6 and 8 the rate box.
            if ((c - firstPrice) % 2 == 0) {
                view->setItemDelegateForColumn(c, grid);
            } else {
                view->setItemDelegateForColumn(c, combo);
                view->header()->setSectionResizeMode(c, QHeaderView::Interactive);
                view->setColumnWidth(c, 80);
            }
        }
        connect(model, &QAbstractItemModel::dataChanged, this, &ManagerDialog::priceEdited);
    };
    // Built on the first call only, so later loads do not add a second set of delegates or a
    // second dataChanged connection.
    if (!ui->treeTypeUser->model()) {
        auto *model = new PriceListCustomModel(this);
        ui->treeTypeUser->setModel(model);
        ui->treeTypeUser->setColumnWidth(0, 250);
        ui->treeTypeUser->setColumnWidth(1, 50);
        ui->treeTypeUser->setColumnWidth(2, 50);
        ui->treeTypeUser->expandToDepth(0);
        vatColumns(ui->treeTypeUser, model, 3);
    }
    if (!ui->goodsTree->model()) {
        auto *model = new GoodsModel(this);
        ui->goodsTree->setModel(model);
        ui->goodsTree->setColumnWidth(0, 250);
        ui->goodsTree->setColumnWidth(1, 50);
        ui->goodsTree->expandAll();
        vatColumns(ui->goodsTree, model, 2);
    }

    for (QWidget *page : qAsConst(hidden)) {
        // Removing a tab does not delete its page, and indexOf gives -1 for one already removed,
        // so repeated loads pass over it.
        const int at = ui->tabWidgetPrice->indexOf(page);
        if (at >= 0)
            ui->tabWidgetPrice->removeTab(at);
    }
}

void ManagerDialog::priceEdited()
{
    ui->buttonSavePrices->setEnabled(true);
}

// Pushes the changes through one PriceListModel, then asks for the whole list again so that
// priceListSaved can check the outcome.
void ManagerDialog::on_buttonSavePrices_clicked()
{
    PriceListModel *model = nullptr;
    // Only tabs still present are searched, and the first PriceListModel found is used. The cast
    // gives null for an empty view, and the search goes on.
    for (int i = 0; i < ui->tabWidgetPrice->count() && !model; ++i) {
        const QString name = ui->tabWidgetPrice->widget(i)->property("view").toString();
        if (auto *view = ui->tabWidgetPrice->findChild<QTreeView *>(name))
            model = qobject_cast<PriceListModel *>(view->model());
    }
    if (!model)
        model = new PriceListModel(priceVersion(), 1, 2, this);
    Data::PriceList sent;
    // A push that could not go out keeps the marks, and the user has been told.
    if (!model->savePrices(this, &sent))
        return;
    // Disabled as soon as the push is out, so a second click cannot repeat it while the list is on
    // its way; the next edit enables it again.
    ui->buttonSavePrices->setEnabled(false);
    Socket *link = Socket::instance();
    if (!link)
        return;
    // The pushed rows are copied into the handler, because the local list does not outlive this
    // function.
    link->send(Data::Request(Data::PriceListType), priceRefreshTimeout())
        .then(this, [this, sent](const Data::Response &answer) { priceListSaved(sent, answer); });
}

// Checks the push against the fetched list: the dialog closes when every sent row is found there,
// and otherwise stays open and names the codes that are not.
void ManagerDialog::priceListSaved(const Data::PriceList &sent, const Data::Response &answer)
{
    const bool answered = answer.status() == Data::StatusSuccess && !answer.data().isNull();
    if (answered) {
        // The local tables are rewritten before loadPriceListViews below builds new models.
        CreateTables tables(nullptr);
        tables.createPriceList(answer);
    }
    const Data::PriceList stored = answer.data().value<Data::PriceList>();
    // A code moved to another group goes out twice, its old row deleted and its new one live; the
    // server keeps the live one.
    QSet<QPair<quint8, QByteArray>> live;
    // Collects the live rows first, so the order in which a moved code's two rows were sent does
    // not matter to the check below.
    for (const Data::Price &price : sent) {
        if (!price.deleted())
            live.insert(qMakePair(price.type(), price.code()));
    }
    QStringList missing;
    for (const Data::Price &price : sent) {
        if (price.deleted() && live.contains(qMakePair(price.type(), price.code())))
            continue;
        // Without a usable answer nothing can be confirmed, so every row checked here is reported.
        if (!answered || !cameBack(price, stored))
            missing << QString::fromUtf8(price.code());
    }
    if (answered)
        loadPriceListViews();
    if (missing.isEmpty()) {
        close();
        return;
    }
    // One code may be sent under several types; the message names it once.
    missing.removeDuplicates();
    Notifier::warning(this, tr("Hinnakirja salvestamine"), tr("Serveris ei salvestunud: %1").arg(missing.join(QStringLiteral(", "))));
}

// Drops the local edits by loading the server's list over them, waiting for the answer. The save
// button is disabled only once that has worked.
void ManagerDialog::discardPriceChanges()
{
    Socket *link = Socket::instance();
    const Data::Response answer =
        link ? link->call(this, Data::Request(Data::PriceListType), priceRefreshTimeout()) : Data::Response();
    if (answer.status() != Data::StatusSuccess || answer.data().isNull()) {
        // The edits stay in the local tables, still marked; the save remains possible.
        Notifier::warning(this, tr("Hinnakirja salvestamine"), tr("Hinnakirja laadimine ebaõnnestus, muudatused on alles."));
        return;
    }
    CreateTables tables(nullptr);
    tables.createPriceList(answer);
    loadPriceListViews();
    ui->buttonSavePrices->setEnabled(false);
}

QString ManagerDialog::shownPriceTitle() const
{
    QWidget *page = ui->tabWidgetPrice->currentWidget();
    return page ? page->property("repTitle").toString() : QString();
}

// Finds the tree by the name stored on the page; null when there is no tab, and the callers check
// for that.
QTreeView *ManagerDialog::shownPriceView() const
{
    QWidget *page = ui->tabWidgetPrice->currentWidget();
    if (!page)
        return nullptr;
    return ui->tabWidgetPrice->findChild<QTreeView *>(page->property("view").toString());
}

// Shared by the print and PDF buttons, which differ only in mode.
void ManagerDialog::printPriceList(int mode)
{
    QTreeView *view = shownPriceView();
    if (!view)
        return;
    QVariantMap map;
    map.insert(QStringLiteral("title"), shownPriceTitle());
    // A PDF is always landscape. Other output turns landscape from three rows in the clinic list;
    // two rows stay portrait.
    const bool manyClinics = Model::instance() && Model::instance()->clinicListModel()->rowCount() > 2;
    map.insert(QStringLiteral("landscape"),
               mode == Print::PdfFile || manyClinics ? QStringLiteral("true") : QStringLiteral("false"));
    map.insert(QStringLiteral("total"), 11);
    if (Print *print = Print::instance())
        print->printTable(view, map, mode);
}

void ManagerDialog::on_printPriceList_clicked()
{
    printPriceList(Print::UserMode);
}

void ManagerDialog::on_savePriceListPDF_clicked()
{
    printPriceList(Print::PdfFile);
}

// Builds the text from the shown tree: a title line, a header line, then up to three levels of
// rows. Each cell ends with a semicolon, the last one too. The result is empty only when there is
// no view or model.
QByteArray ManagerDialog::priceListCsv() const
{
    QTreeView *view = shownPriceView();
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return QByteArray();
    // This also opens every branch on screen, and they stay open after the export.
    view->expandAll();
    // The header and all rows go through this one list of columns, so the cells stay under their
    // headings when some are hidden.
    QVector<int> shown;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!view->isColumnHidden(c))
            shown << c;
    }
    QString text = ManagerReports::csvCell(shownPriceTitle()) + QLatin1Char('\n');
    for (int c : qAsConst(shown))
        text += ManagerReports::csvCell(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + QLatin1Char(';');
    text += QLatin1Char('\n');
    const auto writeRow = [&](int row, const QModelIndex &parent, int depth) {
        // One tab per level before the first cell marks the nesting: none for a group, one for its
        // children, two for theirs.
        text += QString(depth, QLatin1Char('\t'));
        for (int c : qAsConst(shown))
            text += ManagerReports::csvCell(model->index(row, c, parent).data(Qt::DisplayRole).toString()) + QLatin1Char(';');
        text += QLatin1Char('\n');
    };
    for (int r = 0; r < model->rowCount(); ++r) {
        // Skipping a hidden group skips everything below it as well; deeper rows are written
        // without this test.
        if (view->isRowHidden(r, QModelIndex()))
            continue;
        writeRow(r, QModelIndex(), 0);
        const QModelIndex group = model->index(r, 0);
        for (int k = 0; k < model->rowCount(group); ++k) {
            writeRow(k, group, 1);
            const QModelIndex child = model->index(k, 0, group);
            for (int g = 0; g < model->rowCount(child); ++g)
                writeRow(g, child, 2);
        }
    }
    return text.toUtf8();
}

void ManagerDialog::on_savePriceListCSV_clicked()
{
    const QByteArray text = priceListCsv();
    // Even an empty list has its title line, so empty text means there was no list to export.
    if (text.isEmpty())
        return;
    const QString start = UserFiles::offeredPath(Socket::value("Reports/saveFile", Data::UserLevel, QString()).toString(),
                                                 QStringLiteral("list.csv"));
    const QString path = ModalDialogs::saveFileName(nullptr, tr("Salvesta fail"), start, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    std::unique_ptr<QIODevice> device = ManagerReports::openFile(path);
    QString error;
    // The device is tested first, so writeCsv is not called without one. It reports its own error;
    // a file that did not open gets its text below.
    if (!device || !ManagerReports::writeCsv(device.get(), text, &error)) {
        if (!device)
            error = tr("faili ei saa avada");
        Notifier::warning(this, tr("Salvesta fail"), tr("Faili salvestamine ebaõnnestus: %1").arg(error));
        return;
    }
    // The next dialog starts from the last file that was written.
    if (Socket *link = Socket::instance())
        link->setValue("Reports/saveFile", Data::UserLevel, path);
}

void ManagerDialog::on_priceSignLink_clicked()
{
    if (!m_priceMapper)
        return;
    // Column 4 of the version row holds the link. It is trimmed because strict parsing does not
    // accept stray blanks around it.
    const QUrl url(m_priceMapper->data(4).toString().trimmed(), QUrl::StrictMode);
    // Lowered so that the comparison ignores case. Text without a scheme parses as a path with an
    // empty host and is turned away below.
    const QString scheme = url.scheme().toLower();
    // The decree's address comes from the shared price list: only web pages are opened.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Notifier::warning(this, tr("Link määrusele"), tr("Link peab algama http:// või https://"));
        return;
    }
    UrlHandler::openOnDesktop(url);
}
