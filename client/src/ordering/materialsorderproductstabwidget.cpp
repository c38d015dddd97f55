/*
 * Feeds a tree of product groups and a table of products from two models on one CitoContext. A
 * change of group, search text, check box or period ends in showMatchingProducts, which builds a
 * fresh filter set and asks the product model for rows. A reset of the group model selects the
 * first group, and that selection starts the product query; with no group selected nothing is
 * asked. The on_ slots are connected by name inside setupUi, the other signals by hand in the
 * constructor.
 */
#include "client/src/ordering/materialsorderproductstabwidget.h"
#include "client/src/kit/badgesviewdelegate.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/questions.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citoproductgroupsmodel.h"
#include "client/src/ordering/citoproductsmodel.h"
#include "ui_materialsorderproductstab.h"

#include <QHeaderView>
#include <QItemSelectionModel>

MaterialsOrderProductsTabWidget::MaterialsOrderProductsTabWidget(CitoContext *context, QWidget *parent)
    : QWidget(parent), ui(new Ui::MaterialsOrderProductsTab), m_context(context)
{
    // Resources that sit in a static library need this explicit registration, and it comes before
    // setupUi so that the form can already find them.
    Q_INIT_RESOURCE(ordering);
    initKitResources();
    ui->setupUi(this);
    m_groupsModel = new CitoOrderProductGroupsModel(context, this);
    m_productsModel = new CitoOrderProductsModel(context, this);
    // setModel gives each view a new selection model, so the connections to selectionModel()
    // further down must come after these two calls.
    ui->groups->setModel(m_groupsModel);
    ui->products->setModel(m_productsModel);

    ui->products->hideColumn(CitoProductsModel::IdColumn);
    ui->products->horizontalHeader()->setSectionResizeMode(CitoProductsModel::NameColumn, QHeaderView::Stretch);
    // Set before sortIndicatorChanged is connected, so this starting order does not run
    // updateSort.
    ui->products->horizontalHeader()->setSortIndicator(CitoProductsModel::NameColumn, Qt::AscendingOrder);
    ui->products->horizontalHeader()->setSectionsClickable(true);

    ui->productDetails->setContext(context);
    ui->productDetails->hide();

    m_quantityDelegate = new CitoBasketQuantityViewDelegate(this);
    m_badgesDelegate = new BadgesViewDelegate(this);
    // The cast gives both list entries one type; the badges delegate is itself a quantity delegate
    // and needs the same context and columns.
    for (CitoBasketQuantityViewDelegate *delegate : {m_quantityDelegate, static_cast<CitoBasketQuantityViewDelegate *>(m_badgesDelegate)}) {
        delegate->setContext(context);
        delegate->setIdColumn(CitoProductsModel::IdColumn);
        delegate->setQuantityColumn(CitoProductsModel::QuantityColumn);
    }

    // The item data is the number of months handed on as PeriodFilter, 0 for no limit. Filling the
    // box before its signal is connected keeps the first addItem, which moves the current index
    // from -1 to 0, from starting a query.
    ui->showPeriod->addItem(tr("kõik tooted"), 0);
    ui->showPeriod->addItem(tr("viimane 1 kuu"), 1);
    ui->showPeriod->addItem(tr("viimased 3 kuud"), 3);
    ui->showPeriod->addItem(tr("viimased 6 kuud"), 6);
    ui->showPeriod->addItem(tr("viimased 12 kuud"), 12);

    ui->products->setItemDelegateForColumn(CitoProductsModel::NameColumn, m_badgesDelegate);
    for (int column : {CitoProductsModel::DiscountColumn, CitoProductsModel::ProducerColumn, CitoProductsModel::CodeColumn,
                       CitoProductsModel::PriceColumn, CitoProductsModel::QuantityColumn})
        ui->products->setItemDelegateForColumn(column, m_quantityDelegate);

    connect(ui->products->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &MaterialsOrderProductsTabWidget::updateSort);
    connect(m_productsModel, &CitoOrderProductsModel::errorMessage, this, &MaterialsOrderProductsTabWidget::showErrorDialog);
    // Connected after setModel on purpose: slots run in the order of connection, so the view has
    // finished its own reset before groups are expanded and selected.
    connect(m_groupsModel, &QAbstractItemModel::modelReset, this, &MaterialsOrderProductsTabWidget::expandDefaultGroups);
    connect(ui->groups->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MaterialsOrderProductsTabWidget::showMatchingProducts);
    connect(ui->products->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MaterialsOrderProductsTabWidget::showCurrentProductDetails);

    connect(ui->showInStock, &QCheckBox::stateChanged, this, &MaterialsOrderProductsTabWidget::showMatchingProducts);
    connect(ui->showNew, &QCheckBox::stateChanged, this, &MaterialsOrderProductsTabWidget::showMatchingProducts);
    connect(ui->filter, &QLineEdit::textChanged, this, &MaterialsOrderProductsTabWidget::showMatchingProducts);
    connect(ui->showPeriod, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MaterialsOrderProductsTabWidget::showMatchingProducts);
}

MaterialsOrderProductsTabWidget::~MaterialsOrderProductsTabWidget()
{
    delete ui;
}

void MaterialsOrderProductsTabWidget::on_productDetails_visibilityChanged(bool visible)
{
    // Without this a second click on the same product would change no selection and the side bar
    // would stay closed. The clearing calls showCurrentProductDetails, which returns on the empty
    // selection.
    if (!visible)
        ui->products->selectionModel()->clearSelection();
}

void MaterialsOrderProductsTabWidget::on_toggleGroups_linkActivated()
{
    ui->groups->expandAll();
}

void MaterialsOrderProductsTabWidget::on_showDiscountProducts_clicked()
{
    // Holds for one query: showMatchingProducts copies the flag into the filters and clears it, so
    // the next change of a filter shows ordinary products again.
    m_showSpecialsOnce = true;
    showMatchingProducts();
}

void MaterialsOrderProductsTabWidget::expandDefaultGroups()
{
    const int rows = m_groupsModel->rowCount();
    for (int row = 0; row < rows; ++row)
        ui->groups->expand(m_groupsModel->index(row, 0));
    // Selecting the row emits selectionChanged and so loads the first group's products; an empty
    // group model selects nothing.
    if (rows > 0)
        ui->groups->selectionModel()->select(m_groupsModel->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MaterialsOrderProductsTabWidget::showCurrentProductDetails()
{
    // selectedRows reads the hidden id column too, since hiding affects the view and not the
    // model.
    const QModelIndexList rows = ui->products->selectionModel()->selectedRows(CitoProductsModel::IdColumn);
    if (rows.isEmpty())
        return;
    ui->productDetails->setProductId(rows.first().data(Qt::EditRole).toLongLong());
    ui->productDetails->show();
}

void MaterialsOrderProductsTabWidget::showMatchingProducts()
{
    const QModelIndexList groups = ui->groups->selectionModel()->selectedRows();
    if (groups.isEmpty()) {
        ui->productDetails->hide();
        return;
    }
    CitoProductsModel::Filters filters;
    filters.insert(CitoProductsModel::GroupFilter, groups.first().data(Qt::UserRole).value<Data::Cito::ProductGroup>().id());
    filters.insert(CitoProductsModel::GeneralFilter, ui->filter->text().trimmed());
    filters.insert(CitoProductsModel::InStockFilter, ui->showInStock->isChecked());
    filters.insert(CitoProductsModel::NewFilter, ui->showNew->isChecked());
    // Takes the months and not the list position: the third entry, index 2, gives 3.
    filters.insert(CitoProductsModel::PeriodFilter, ui->showPeriod->currentData());
    filters.insert(CitoProductsModel::SpecialsFilter, m_showSpecialsOnce);
    m_showSpecialsOnce = false;
    m_productsModel->setFilters(filters);
    // Asks for the first rows at once instead of leaving that to the view.
    m_productsModel->fetchMore(QModelIndex());
}

void MaterialsOrderProductsTabWidget::showErrorDialog(const QString &text)
{
    Questions::warn(this, tr("Viga"), text);
}

void MaterialsOrderProductsTabWidget::updateSort(int section, Qt::SortOrder order)
{
    if (CitoProductsModel::isSortableColumn(section)) {
        m_productsModel->sort(section, order);
        m_productsModel->fetchMore(QModelIndex());
        return;
    }
    // The header has already moved its arrow to the unsortable column, so it is put back to the
    // model's real order. Unblocked, that would emit sortIndicatorChanged and sort and fetch
    // again.
    QSignalBlocker blocker(ui->products->horizontalHeader());
    ui->products->horizontalHeader()->setSortIndicator(m_productsModel->sortColumn(), m_productsModel->sortOrder());
}
