// The favourite services page "Teenused": the services of a price-list category on the left, filtered by code
// and name, the user's favourites (local favourites of type 43, sent to the server by the model) on the right.

#include "client/src/usersettings/usersettingsdialog.h"

#include "client/src/bills/clinicpricemodels.h"
#include "client/src/bills/pricelistmodel.h"
#include "client/src/bills/pricelookups.h"
#include "client/src/kit/favoritemodel.h"
#include "client/src/kit/multiplesortfilterproxymodel.h"
#include "client/src/link/socket.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Favourite services are the favourites of this type; the code is the alias, the name the text.
constexpr uchar FavoriteServiceType = 43;

} // namespace

// Builds the widgets and connections only. The category list, both views' models and the
// favourites stay empty until loadServicesPage fills them, so building the page reads neither
// settings nor price lists.
QWidget *UserSettingsDialog::buildServicesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabServices"));
    auto *pageLayout = new QHBoxLayout(page);

    auto *servicesBox = new QGroupBox(tr("Teenused"), page);
    servicesBox->setObjectName(QStringLiteral("servicesBox"));
    auto *servicesLayout = new QVBoxLayout(servicesBox);
    m_serviceCategories = new QComboBox(servicesBox);
    m_serviceCategories->setObjectName(QStringLiteral("serviceCategories"));
    servicesLayout->addWidget(m_serviceCategories);
    m_services = new QTreeView(servicesBox);
    m_services->setObjectName(QStringLiteral("servicesThreeView"));
    // Without this policy the view would not emit customContextMenuRequested, and
    // servicesCustomContextMenu would not be called.
    m_services->setContextMenuPolicy(Qt::CustomContextMenu);
    servicesLayout->addWidget(m_services, 1);
    auto *searchGroup = new QGroupBox(tr("Otsi teenust koodi või kirjelduse järgi"), servicesBox);
    searchGroup->setObjectName(QStringLiteral("horizontalGroupBox"));
    auto *searchBox = new QHBoxLayout(searchGroup);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    auto *codeLabel = new QLabel(tr("Kood"), searchGroup);
    codeLabel->setObjectName(QStringLiteral("serviceSearchCodeLabel"));
    m_serviceCode = new QLineEdit(searchGroup);
    m_serviceCode->setObjectName(QStringLiteral("serviceSearchCode"));
    m_serviceCode->setFixedWidth(60);
    auto *descLabel = new QLabel(tr("Kirjeldus"), searchGroup);
    descLabel->setObjectName(QStringLiteral("serviceSearchDescLabel"));
    m_serviceDesc = new QLineEdit(searchGroup);
    m_serviceDesc->setObjectName(QStringLiteral("serviceSearchDesc"));
    auto *clear = new QPushButton(tr("Puhasta väljad"), searchGroup);
    clear->setObjectName(QStringLiteral("clearServiceSearchButton"));
    searchBox->addWidget(codeLabel);
    searchBox->addWidget(m_serviceCode);
    searchBox->addWidget(descLabel);
    searchBox->addWidget(m_serviceDesc, 1);
    searchBox->addWidget(clear);
    servicesLayout->addWidget(searchGroup);
    pageLayout->addWidget(servicesBox, 1);

    auto *favoritesBox = new QGroupBox(tr("Minu lemmik teenused"), page);
    favoritesBox->setObjectName(QStringLiteral("favoriteServicesBox"));
    auto *favoritesLayout = new QVBoxLayout(favoritesBox);
    auto *help = new QLabel(tr("Teenuse lisamiseks lemmikute hulka tee vasakus veerus teenusel paremklõps ja vali "
                               "\"lisa lemmikute hulka\" või tee teenusel topeltklõps. Eemaldamiseks tee paremas "
                               "veerus teenusel paremklõps ja vali \"eemaldage lemmikutest\" või tee sellel topeltklõps."),
                            favoritesBox);
    help->setObjectName(QStringLiteral("favoriteServicesLabel"));
    help->setWordWrap(true);
    favoritesLayout->addWidget(help);
    m_favoriteServices = new QTreeView(favoritesBox);
    m_favoriteServices->setObjectName(QStringLiteral("favoriteServicesThreeView"));
    m_favoriteServices->setContextMenuPolicy(Qt::CustomContextMenu);
    m_favoriteServices->setRootIsDecorated(false);
    favoritesLayout->addWidget(m_favoriteServices, 1);
    pageLayout->addWidget(favoritesBox, 1);

    // Both proxies are created once without a source and belong to the dialog.
    // changeServiceCategory swaps the source of this one, loadServicesPage that of
    // m_favoritesProxy.
    m_servicesProxy = new MultipleSortFilterProxyModel(this);
    m_servicesProxy->setFilterColumn(0);
    m_servicesProxy->setFilterColumn(1);
    // The filter reads the two search fields at the moment a row is tested and keeps no copy of
    // their text. The fields therefore have to exist before the proxy gets its first source, and
    // an edit shows in the list only after a refilter.
    m_servicesProxy->addRowFilter([this](int row, const QModelIndex &parent) { return serviceRowShown(row, parent); });
    m_favoritesProxy = new MultipleSortFilterProxyModel(this);
    m_favoritesProxy->setFilterColumn(FavoriteModel::Alias);
    m_favoritesProxy->addFilterColumn(FavoriteModel::Text);

    // The category and both search fields share one slot. The text that the signals carry is
    // dropped; the slot reads the widgets itself and tells a new category from a new search by
    // comparing source models.
    connect(m_serviceCategories, &QComboBox::currentTextChanged, this, &UserSettingsDialog::changeServiceCategory);
    connect(m_serviceCode, &QLineEdit::textChanged, this, &UserSettingsDialog::changeServiceCategory);
    connect(m_serviceDesc, &QLineEdit::textChanged, this, &UserSettingsDialog::changeServiceCategory);
    // A double click first makes the clicked row current, which is what the slot works on; the
    // index sent with the signal is not used.
    connect(m_services, &QTreeView::doubleClicked, this, &UserSettingsDialog::moveServiceToFavorites);
    connect(m_favoriteServices, &QTreeView::doubleClicked, this, &UserSettingsDialog::removeServiceFromFavorites);
    connect(m_services, &QWidget::customContextMenuRequested, this, &UserSettingsDialog::servicesCustomContextMenu);
    connect(m_favoriteServices, &QWidget::customContextMenuRequested, this,
            &UserSettingsDialog::favoriteServicesCustomContextMenu);
    connect(clear, &QPushButton::clicked, this, [this] {
        // One refilter for the whole clearing, not one per field.
        const QSignalBlocker codeBlock(m_serviceCode), descBlock(m_serviceDesc);
        m_serviceCode->clear();
        m_serviceDesc->clear();
        // The blocked fields sent no textChanged, so the refilter has to be asked for here.
        changeServiceCategory();
    });
    return page;
}

// Runs on each visit. The favourites model is replaced every time, while the category list is
// filled on the first visit alone, so a changed specialty setting does not alter the categories of
// a window that has already filled them.
void UserSettingsDialog::loadServicesPage()
{
    const bool specialties = Socket::value("Specialtys/enabled", Data::FirmLevel, false).toBool();
    const bool surgery = Socket::value("Specialtys/NLKirurgia", Data::FirmLevel, false).toBool();

    // A fresh read of the favourites each visit; the proxy stays.
    FavoriteModel *old = m_favorites;
    m_favorites = new FavoriteModel(FavoriteServiceType, this);
    // The proxy moves to the new model before the old one is deleted, so it is not left pointing
    // at a destroyed source in between.
    m_favoritesProxy->setSourceModel(m_favorites);
    delete old;

    if (m_serviceCategories->count() == 0) {
        // Adding the first item to an empty combo box makes it current and emits
        // currentTextChanged. Blocked here, the signal cannot start changeServiceCategory on a
        // half-filled list; the call after the filling does that work once.
        const QSignalBlocker block(m_serviceCategories);
        // The list in force on the server's date, as the bills price by.
        const quint8 master = Prices::currentPriceListMasterId(Socket::dateTime().date());
        // One row per price-list category: the label to translate, the two numbers handed to
        // PriceListModel, and whether the firm's settings let it show.
        struct Category
        {
            const char *label;
            quint8 type;
            quint8 minCat;
            bool shown;
        };
        // With specialties off all five categories are shown. With specialties on, "TK üldine"
        // remains, joined by "Näo- ja lõualuukirurgia" if the surgery setting is on as well.
        // QT_TR_NOOP only marks the labels for translation; tr() in the loop below translates
        // them.
        const Category categories[] = {
            {QT_TR_NOOP("Hambaravi"), 1, 2, !specialties},
            {QT_TR_NOOP("Hambaproteesid"), 2, 1, !specialties},
            {QT_TR_NOOP("Ortodontia"), 3, 0, !specialties},
            {QT_TR_NOOP("Näo- ja lõualuukirurgia"), 4, 0, !specialties || surgery},
            {QT_TR_NOOP("TK üldine"), 5, 0, true},
        };
        auto add = [this](const QString &label, QAbstractItemModel *model) {
            // Each item carries its model as a QObject pointer, because changeServiceCategory
            // reads it back as exactly that type. The models are children of the dialog and live
            // as long as it does, so switching categories does not build them again.
            m_serviceCategories->addItem(label, QVariant::fromValue(static_cast<QObject *>(model)));
        };
        for (const Category &category : categories) {
            if (category.shown)
                add(tr(category.label), new PriceListModel(master, category.type, category.minCat, this));
        }
        add(tr("Firma koodid"), new PriceListCustomModel(this));
        add(tr("Kaubad"), new GoodsModel(this));
    }
    // Needed on later visits too, when the combo box is left as it was and sends no signal.
    changeServiceCategory();
    refreshFavoriteServices();
}

// Shows the chosen category, or refilters it if it is already the source. A new source is filtered
// with the current search texts as well, so a search carries over from one category to the next.
void UserSettingsDialog::changeServiceCategory()
{
    // An empty combo box gives an invalid variant, which becomes a null pointer here, and the
    // views are left alone.
    auto *model = qobject_cast<QAbstractItemModel *>(m_serviceCategories->currentData().value<QObject *>());
    if (!model)
        return;
    if (m_servicesProxy->sourceModel() != model) {
        m_servicesProxy->setSourceModel(model);
        // The view gets the proxy on the first call, after the proxy has a source. Later category
        // changes swap the source beneath it, and the view keeps its model.
        if (m_services->model() != m_servicesProxy) {
            m_services->setModel(m_servicesProxy);
            m_services->setSortingEnabled(true);
        }
        // Source order until the user sorts.
        m_services->header()->setSortIndicator(-1, Qt::AscendingOrder);
        m_servicesProxy->sort(-1);
        m_services->header()->setStretchLastSection(false);
        // A header section can be given a resize mode only once it exists, so this follows the
        // model. The layout is set again for each new source: the name in column 0 takes the free
        // width, the code in column 1 gets 70 pixels.
        m_services->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        m_services->setColumnWidth(1, 70);
        // Columns 0 and 1 stay visible and the rest are hidden; in a model of four columns, 2 and
        // 3 disappear. Columns are also shown explicitly, since the previous category may have had
        // other ones hidden.
        for (int column = 0; column < model->columnCount(); ++column)
            m_services->setColumnHidden(column, column >= 2);
    } else {
        m_servicesProxy->refilter();
    }
    // Depth 0 opens the top-level rows, so the services directly under them are visible after each
    // category change or search.
    m_services->expandToDepth(0);
}

// Row test for m_servicesProxy, working on source rows. Both searches must match, ignoring case:
// with "24" as code and "kroon" as name, code 52405 passes the first test and is then shown only
// if its name contains "kroon".
bool UserSettingsDialog::serviceRowShown(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *model = m_servicesProxy->sourceModel();
    const QString code = model->index(sourceRow, 1, sourceParent).data().toString();
    // A row without a code is not a service that could be searched, so it stays whatever is typed,
    // and the rows under it are tested on their own.
    if (code.trimmed().isEmpty())
        return true;
    // The searches apply as typed, spaces included; only a search of spaces alone asks nothing.
    const QString codeSearch = m_serviceCode->text();
    if (!codeSearch.trimmed().isEmpty() && !code.contains(codeSearch, Qt::CaseInsensitive))
        return false;
    const QString nameSearch = m_serviceDesc->text();
    if (nameSearch.trimmed().isEmpty())
        return true;
    return model->index(sourceRow, 0, sourceParent).data().toString().contains(nameSearch, Qt::CaseInsensitive);
}

// Dresses the favourites view after each change. Titles and hidden columns are set again each time
// because loadServicesPage may just have given the proxy a new source model. The sort returns to
// ascending code, replacing an order the user picked.
void UserSettingsDialog::refreshFavoriteServices()
{
    if (m_favoriteServices->model() != m_favoritesProxy)
        m_favoriteServices->setModel(m_favoritesProxy);
    m_favoritesProxy->setHeaderData(FavoriteModel::Alias, Qt::Horizontal, tr("Kood"));
    m_favoritesProxy->setHeaderData(FavoriteModel::Text, Qt::Horizontal, tr("Nimetus"));
    for (int column : {FavoriteModel::LocalId, FavoriteModel::Id, FavoriteModel::TypeId, FavoriteModel::Order,
                       FavoriteModel::Altered})
        m_favoriteServices->setColumnHidden(column, true);
    m_favoriteServices->setSortingEnabled(true);
    m_favoriteServices->sortByColumn(FavoriteModel::Alias, Qt::AscendingOrder);
}

// Searches the favourites model itself, not the proxy, so sorting or filtering of the view has no
// effect on the answer. The comparison is exact and case-sensitive.
bool UserSettingsDialog::isFavoriteService(const QString &code) const
{
    if (!m_favorites)
        return false;
    for (int row = 0; row < m_favorites->rowCount(); ++row) {
        if (m_favorites->index(row, FavoriteModel::Alias).data().toString() == code)
            return true;
    }
    return false;
}

// Adds the current service of the left view. Used by both the double click and the context menu,
// so it repeats the menu's checks: a row without a code or one already among the favourites is
// ignored.
void UserSettingsDialog::moveServiceToFavorites()
{
    const QModelIndex current = m_services->currentIndex();
    if (!current.isValid() || !m_favorites)
        return;
    const QString name = current.sibling(current.row(), 0).data().toString();
    const QString code = current.sibling(current.row(), 1).data().toString();
    if (code.isEmpty() || isFavoriteService(code))
        return;
    // Appends: with three favourites in rows 0 to 2 the new one goes to row 3. If the model
    // refuses the row, nothing is written.
    const int row = m_favorites->rowCount();
    if (!m_favorites->insertRow(row))
        return;
    m_favorites->setData(m_favorites->index(row, FavoriteModel::Alias), code);
    // The text last: it gives the row its type and marks it for the server.
    m_favorites->setData(m_favorites->index(row, FavoriteModel::Text), name);
    m_favorites->submit();
    refreshFavoriteServices();
}

void UserSettingsDialog::removeServiceFromFavorites()
{
    const QModelIndex current = m_favoriteServices->currentIndex();
    if (!current.isValid() || !m_favorites)
        return;
    // The view shows the proxy's sorted rows, so its row number is not the model's. The first row
    // on screen may be row 5 of m_favorites, and removing without the mapping would take out
    // another favourite.
    m_favorites->removeRows(m_favoritesProxy->mapToSource(current).row(), 1);
    m_favorites->select();
    refreshFavoriteServices();
}

void UserSettingsDialog::servicesCustomContextMenu(const QPoint &pos)
{
    // The position comes in the viewport's coordinates, as indexAt expects. Mapping it to the
    // screen must also go through the viewport, or the menu would be off by the height of the
    // header.
    const QModelIndex index = m_services->indexAt(pos);
    if (!index.isValid())
        return;
    // The menu's action takes no index and works on the current row, so the row under the cursor
    // is made current first.
    m_services->setCurrentIndex(index);
    const QString code = index.sibling(index.row(), 1).data().toString();
    // No menu opens where adding would do nothing.
    if (code.isEmpty() || isFavoriteService(code))
        return;
    QMenu menu(this);
    menu.addAction(QIcon(QStringLiteral(":/images/images/check_16x16.png")), tr("&Lisa lemmikute hulka"), this,
                   &UserSettingsDialog::moveServiceToFavorites);
    menu.exec(m_services->viewport()->mapToGlobal(pos));
}

void UserSettingsDialog::favoriteServicesCustomContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_favoriteServices->indexAt(pos);
    if (!index.isValid())
        return;
    // removeServiceFromFavorites reads the current row, so it has to be the one under the cursor
    // before the menu opens.
    m_favoriteServices->setCurrentIndex(index);
    QMenu menu(this);
    menu.addAction(QIcon(QStringLiteral(":/images/images/delete_16x16.png")), tr("&Eemalda lemmikutest"), this,
                   &UserSettingsDialog::removeServiceFromFavorites);
    menu.exec(m_favoriteServices->viewport()->mapToGlobal(pos));
}
