/*
 * Shows the context's shared basket model through a name filter, and takes totals and button
 * states from the basket manager's header. Two signals drive it: headerChanged refreshes buttons
 * and totals, and a changed selection fills the product panel, whose closing clears the selection
 * again. Emptying and ordering both cover the tab with the overlay, then end in a response handler
 * or, when the future is cancelled, in actionFailed, which reloads lines and header.
 */
#include "client/src/ordering/materialsorderbaskettabwidget.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/numericviewdelegate.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citodialogs.h"
#include "client/src/ordering/citosettings.h"
#include "ui_materialsorderbaskettab.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>

namespace {
std::function<bool(CitoBasketConfirmDialog *)> &confirmHook()
{
    static std::function<bool(CitoBasketConfirmDialog *)> hook;
    return hook;
}
} // namespace

MaterialsOrderBasketTabWidget::MaterialsOrderBasketTabWidget(CitoContext *context, QWidget *parent)
    : QWidget(parent), ui(new Ui::MaterialsOrderBasketTab), m_context(context)
{
    ui->setupUi(this);
    // Rows of the view are proxy rows: a row number taken from the view must not be used on the
    // basket model directly.
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(context->basketItemsModel());
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setFilterKeyColumn(CitoBasketItemsModel::NameColumn);
    ui->items->setModel(m_proxy);

    // Columns can be hidden only once the model is set, since the header has no sections before
    // that. Hidden ones can still be read, as the product id is.
    ui->items->hideColumn(CitoBasketItemsModel::IdColumn);
    ui->items->hideColumn(CitoBasketItemsModel::ProductIdColumn);
    ui->items->horizontalHeader()->setSectionResizeMode(CitoBasketItemsModel::NameColumn, QHeaderView::Stretch);
    for (int column = CitoBasketItemsModel::DiscountColumn; column <= CitoBasketItemsModel::SumColumn; ++column) {
        if (column != CitoBasketItemsModel::ProducerColumn)
            ui->items->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    ui->items->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);

    ui->productDetails->setContext(context);
    ui->productDetails->hide();

    m_quantityDelegate = new CitoBasketQuantityViewDelegate(this);
    m_quantityDelegate->setContext(context);
    m_quantityDelegate->setIdColumn(CitoBasketItemsModel::ProductIdColumn);
    m_quantityDelegate->setQuantityColumn(CitoBasketItemsModel::QuantityColumn);
    for (int column : {CitoBasketItemsModel::NameColumn, CitoBasketItemsModel::QuantityColumn, CitoBasketItemsModel::DiscountColumn,
                       CitoBasketItemsModel::ProducerColumn, CitoBasketItemsModel::PriceColumn, CitoBasketItemsModel::SumColumn})
        ui->items->setItemDelegateForColumn(column, m_quantityDelegate);

    m_overlay = new LoadingOverlay(this);
    m_overlay->hide();

    CitoBasketManager *manager = context->basketManager();
    connect(manager, &CitoBasketManager::headerChanged, this, &MaterialsOrderBasketTabWidget::updateButtons);
    connect(manager, &CitoBasketManager::headerChanged, this, &MaterialsOrderBasketTabWidget::updatePriceline);
    // setModel creates the selection model, so this connection has to follow it; setting another
    // model later would leave it on the old selection model.
    connect(ui->items->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MaterialsOrderBasketTabWidget::showCurrentProductDetails);
    connect(ui->productDetails, &CitoProductDetailsWidget::visibilityChanged, this,
            &MaterialsOrderBasketTabWidget::productDetailsVisibilityChanged);
    // The signal reports only later changes, so the present header is applied once by hand.
    updateButtons();
    updatePriceline();
}

MaterialsOrderBasketTabWidget::~MaterialsOrderBasketTabWidget()
{
    delete ui;
}

void MaterialsOrderBasketTabWidget::setConfirmHook(const std::function<bool(CitoBasketConfirmDialog *)> &hook)
{
    confirmHook() = hook;
}

void MaterialsOrderBasketTabWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The model is shared through the context and changes from elsewhere too, such as when the
    // back-orders tab fills the basket, so every showing reloads it.
    m_context->basketItemsModel()->reload();
}

void MaterialsOrderBasketTabWidget::on_filter_textChanged(const QString &text)
{
    // Matches the text literally anywhere in the name, so a typed dot or bracket is no pattern; an
    // empty text shows every line.
    m_proxy->setFilterFixedString(text);
}

void MaterialsOrderBasketTabWidget::updateButtons()
{
    // Counted from the header, not from the visible rows: a filter that hides every line leaves
    // both buttons enabled.
    const bool lines = m_context->basketManager()->header().itemCount() != 0;
    ui->confirmButton->setEnabled(lines);
    ui->emptyButton->setEnabled(lines);
}

void MaterialsOrderBasketTabWidget::updatePriceline()
{
    const Data::Cito::BasketHeader header = m_context->basketManager()->header();
    // The header gives the discount and the final sum; the list price is the two added. A discount
    // of 5 and a total of 45 show as 50.00, 5.00 and 45.00.
    const double discount = double(header.discountSum());
    const double total = double(header.totalSum());
    const QString separator = QStringLiteral("&nbsp;&nbsp;<span style=\"color: palette(mid)\">/</span>&nbsp;&nbsp;");
    const QString line = QStringLiteral("%1: <b>%4</b>") + separator + QStringLiteral("%2: <b>%5</b>") + separator
        + QStringLiteral("%3: <b>%6</b>");
    // The three labels fill %1 to %3 in one call, then each number takes the lowest marker left,
    // %4 to %6, so the order of the calls matters.
    ui->priceline->setText(line.arg(tr("tavahind"), tr("soodustus"), tr("hind teile"))
                               .arg(discount + total, 2, 'f', 2)
                               .arg(discount, 2, 'f', 2)
                               .arg(total, 2, 'f', 2));
}

void MaterialsOrderBasketTabWidget::showCurrentProductDetails()
{
    // selectedRows names only rows selected in full. With none, the panel keeps its state, so the
    // clearing done by productDetailsVisibilityChanged ends here.
    const QModelIndexList rows = ui->items->selectionModel()->selectedRows(CitoBasketItemsModel::ProductIdColumn);
    if (rows.isEmpty())
        return;
    ui->productDetails->setProductId(rows.first().data(Qt::EditRole).toLongLong());
    ui->productDetails->show();
}

void MaterialsOrderBasketTabWidget::productDetailsVisibilityChanged(bool visible)
{
    // Without this, clicking the same line again would change no selection and the closed panel
    // would stay closed.
    if (!visible)
        ui->items->selectionModel()->clearSelection();
}

void MaterialsOrderBasketTabWidget::actionFailed(const QString &text)
{
    // The overlay goes first, so the message does not appear over a tab still marked busy.
    m_overlay->hide();
    // The basket is as the supplier holds it: shown again from there.
    m_context->basketItemsModel()->reload();
    m_context->basketManager()->reloadHeader();
    Questions::warn(this, tr("Viga"), text);
}

void MaterialsOrderBasketTabWidget::on_emptyButton_clicked()
{
    if (Questions::ask(this, tr("Ostukorvi tühjendamine"), tr("Kas tõesti soovid ostukorvi tühjendada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    m_overlay->setTitle(tr("Ostukorvi tühjendamine..."));
    m_overlay->show();
    // A cancelled future skips the then handler and reaches onCanceled, so the overlay is removed
    // on that path too.
    m_context->basketManager()
        ->emptyBasket()
        .then(this, &MaterialsOrderBasketTabWidget::handleBasketEmptyResponse)
        .onCanceled(this, [this] { actionFailed(tr("Ostukorvi tühjendamine nurjus")); });
}

void MaterialsOrderBasketTabWidget::on_confirmButton_clicked()
{
    CitoSettings *registry = CitoSettings::instance();
    // A total equal to the minimum passes: with 50 enforced, 49.99 is refused and 50.00 goes on. A
    // minimum within 0.000000000001 of zero counts as none.
    const double minimum = registry->minimumOrderSum();
    if (registry->minimumOrderEnforced() && qAbs(minimum) > 0.000000000001
        && minimum > double(m_context->basketManager()->header().totalSum())) {
        Questions::warn(nullptr, tr("Tellimuse kinnitamine..."), registry->minimumOrderText());
        return;
    }
    // The overlay comes up only after acceptance, so a rejected dialog leaves nothing to undo.
    CitoBasketConfirmDialog dialog;
    dialog.setClinicName(m_context->currentClient().name());
    const bool accepted = confirmHook() ? confirmHook()(&dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    m_overlay->setTitle(tr("Tellimuse kinnitamine..."));
    m_overlay->show();
    m_context->basketManager()
        ->submit(dialog.userMessage())
        .then(this, &MaterialsOrderBasketTabWidget::handleBasketSubmitResponse)
        .onCanceled(this, [this] { actionFailed(tr("Tellimuse kinnitamine nurjus")); });
}

void MaterialsOrderBasketTabWidget::handleBasketEmptyResponse(const Data::Cito::BasketEmptyResponse &response)
{
    // No answer at all: the lines the model dropped are still at the supplier.
    if (response.message().isEmpty()) {
        actionFailed(tr("Ostukorvi tühjendamine nurjus"));
        return;
    }
    ToastWidget::showMessage(window(), response.message(), 5000);
    m_overlay->hide();
}

void MaterialsOrderBasketTabWidget::handleBasketSubmitResponse(const Data::Cito::BasketSubmitResponse &response)
{
    if (!response.ok()) {
        // The response's own reason is preferred; the general text stands in only when that is
        // empty.
        actionFailed(response.message().isEmpty() ? tr("Tellimuse kinnitamine nurjus") : response.message());
        return;
    }
    if (!response.message().isEmpty())
        ToastWidget::showMessage(window(), response.message(), 5000);
    m_overlay->hide();
}
