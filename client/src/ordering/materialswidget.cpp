/*
 * Shows the clinic's materials through a sorting proxy and, when an enabled ordering context is
 * given, the supplier's products filtered by group and search text. setCitoContext() builds and
 * drops the supplier side as a whole, while the clinic side is set up once in the constructor.
 * Taking products over turns the selected rows into material records first and then stores them
 * one by one through MaterialModel, each answer starting the next. Every stored record comes back
 * through a continuation, where id 0 means that the save failed.
 */
#include "client/src/ordering/materialswidget.h"
#include "client/src/cache/materialmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/checkableviewdelegate.h"
#include "client/src/kit/flattreeproxymodel.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/materialsortfilterproxymodel.h"
#include "client/src/kit/multipledelegate.h"
#include "client/src/ordering/citoproductgroupsmodel.h"
#include "client/src/ordering/citoproductsmodel.h"
#include "client/src/ordering/materialformdialog.h"
#include "client/src/ordering/ui_materialswidget.h"

#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPointer>

MaterialsWidget::MaterialsWidget(QWidget *parent) : QWidget(parent), ui(new Ui::MaterialsWidget)
{
    initKitResources();
    ui->setupUi(this);
    ui->stack->setCurrentWidget(ui->pageProducts);
    // The starting state equals the one that setCitoContext() leaves without an enabled context:
    // no supplier group, no link in the label, but the button for a new material.
    ui->groupProducts->hide();
    ui->customLabel->hide();
    ui->buttonNew->show();
    m_searchTimer = new QTimer(this);
    m_searchTimer->setObjectName(QStringLiteral("searchTimer"));
    // A single-shot timer that is started again on every keystroke fires once, after the typing
    // pauses.
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &QTimer::timeout, this, &MaterialsWidget::updateFilters);
    setupMaterialsView();
    m_busy = new LoadingOverlay(this);
    m_busy->setTitle(tr("Materjalide lisamine"));
    m_busy->hide();
    // Has to follow setupMaterialsView(): setting a model gives the view a new selection model,
    // and a connection to an earlier one would stay silent.
    connect(ui->materials->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MaterialsWidget::updateCompanyListViewSelection);
    connect(ui->customLabel, &QLabel::linkActivated, this, &MaterialsWidget::showNewMaterialDialog);
    connect(ui->buttonNew, &QPushButton::clicked, this, &MaterialsWidget::showNewMaterialDialog);
}

MaterialsWidget::~MaterialsWidget()
{
    delete ui;
}

void MaterialsWidget::setupMaterialsView()
{
    Model *model = Model::instance();
    // Without a Model instance the proxy gets no source and the list stays empty, which is why
    // other methods test m_materialModel.
    m_materialModel = model ? model->materialModel() : nullptr;
    m_proxy = new MaterialSortFilterProxyModel(this);
    if (m_materialModel)
        m_proxy->setSourceModel(m_materialModel);
    ui->materials->addFrozenColumn(MaterialModel::NameColumn);
    ui->materials->setModel(m_proxy);
    // Hidden only in the view. Column 0 is still the one from which the material record of a row
    // is read.
    for (int column : {0, 1, 3, 4, 5})
        ui->materials->setColumnHidden(column, true);
    ui->materials->setColumnWidth(MaterialModel::NameColumn, 180);
    ui->materials->setItemDelegateForColumn(MaterialModel::NameColumn, new MaterialNameDelegate(this));
    ui->materials->setSortingEnabled(true);
    ui->materials->sortByColumn(MaterialModel::NameColumn, Qt::AscendingOrder);
    auto *checkable = new CheckableViewDelegate(this);
    // The column count is read once, so visit type columns added later would get neither a width
    // nor the delegate. A view does not own its delegates, so one shared instance with this widget
    // as parent is enough.
    for (int column = MaterialModel::FirstVisitTypeColumn; column < m_proxy->columnCount(); ++column) {
        ui->materials->resizeColumnToContents(column);
        ui->materials->setItemDelegateForColumn(column, checkable);
    }
}

// Can be called repeatedly. What belonged to the former context is dropped before anything new is
// made, and a null or disabled context leaves only the clinic's list.
void MaterialsWidget::setCitoContext(CitoContext *context)
{
    // Deferred deletion lets a call that is still running inside the old models finish first.
    if (m_groupsModel)
        m_groupsModel->deleteLater();
    if (m_productsModel)
        m_productsModel->deleteLater();
    m_groupsModel = nullptr;
    m_productsModel = nullptr;
    // Without this the former context would go on switching the page shown here.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();

    const bool ok = context && context->isEnabled();
    if (ok) {
        m_groupsModel = new FlatTreeProxyModel(context->productGroupsModel(), this);
        // The group tree has one column, its names.
        m_groupsModel->setColumn(0);
        // Setting the model can already move the current index and so call updateFilters(), which
        // returns at once because m_productsModel is still null at this point.
        ui->productGroup->setModel(m_groupsModel);
        m_productsModel = new CitoProductsModel(context, this);
        ui->products->setModel(m_productsModel);
        ui->products->setModelColumn(CitoProductsModel::NameColumn);
        m_connections << connect(context, &CitoContext::statusChanged, this, &MaterialsWidget::contextStatusChanged);
        // The flat list rebuilds itself on every change of the groups: choose once it has.
        m_connections << connect(m_groupsModel, &QAbstractItemModel::modelReset, this, &MaterialsWidget::selectDefaultGroup);
        // Made after setModel(), which creates the selection model, and renewed for each context
        // for the same reason.
        m_connections << connect(ui->products->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                 &MaterialsWidget::updateProductsListViewSelection);
        // The signal reports later changes only, so the present status is applied by hand.
        contextStatusChanged(context->status());
        selectDefaultGroup();
    }
    ui->groupProducts->setVisible(ok);
    ui->customLabel->setVisible(ok);
    ui->buttonNew->setVisible(!ok);
    ui->buttonInclude->setEnabled(false);
    m_context = context;
}

void MaterialsWidget::contextStatusChanged(CitoContext::Status status)
{
    // Only UpstreamError hides the products; every other status shows them.
    ui->stack->setCurrentWidget(status == CitoContext::UpstreamError ? ui->pageUnavailable : ui->pageProducts);
}

void MaterialsWidget::on_productSearch_textChanged()
{
    // Starting a running timer restarts it: keys at 0, 200 and 400 ms lead to one filter run at
    // 700 ms.
    m_searchTimer->start(300);
}

void MaterialsWidget::on_productGroup_currentIndexChanged(int)
{
    updateFilters();
}

void MaterialsWidget::selectDefaultGroup()
{
    if (ui->productGroup->count() > 0)
        ui->productGroup->setCurrentIndex(0);
}

// Both triggers, the search pause and the change of group, end here, and each run passes on both
// filters together.
void MaterialsWidget::updateFilters()
{
    if (!m_productsModel)
        return;
    // A group change reads the newest search text as well, so a pending timer would only repeat
    // the same work.
    m_searchTimer->stop();
    CitoProductsModel::Filters filters;
    // Without a current row the variant is invalid, and the group filter is passed as an empty id.
    const QVariant group = ui->productGroup->currentIndex() >= 0 ? ui->productGroup->currentData(Qt::UserRole) : QVariant();
    filters.insert(CitoProductsModel::GroupFilter, group.isValid() ? group.value<Data::Cito::ProductGroup>().id() : QString());
    filters.insert(CitoProductsModel::GeneralFilter, ui->productSearch->text());
    m_productsModel->setFilters(filters);
}

void MaterialsWidget::updateProductsListViewSelection()
{
    ui->buttonInclude->setEnabled(ui->products->selectionModel() && ui->products->selectionModel()->hasSelection());
}

void MaterialsWidget::updateCompanyListViewSelection()
{
    const bool selected = !ui->materials->selectionModel()->selectedRows().isEmpty();
    ui->buttonModify->setEnabled(selected);
    ui->buttonRemove->setEnabled(selected);
}

// Sorts the selected products into three outcomes. With one lacking a code, one already listed and
// one new, the first goes to the closing report, the second is warned about at once and only the
// third is stored.
void MaterialsWidget::on_buttonInclude_clicked()
{
    const QModelIndexList rows = ui->products->selectionModel() ? ui->products->selectionModel()->selectedRows(0)
                                                                : QModelIndexList();
    if (rows.isEmpty()) {
        Notifier::warning(this, tr("Materjali lisamine kliiniku nimekirja"),
                             tr("Palun valige vähemalt üks materjal ülevalolevast loetelust"));
        return;
    }
    QList<Data::Material> pending;
    QStringList failed;
    for (const QModelIndex &row : rows) {
        const Data::Cito::Product product = row.data(Qt::UserRole).value<Data::Cito::Product>();
        const QByteArray code = product.code().toUtf8();
        if (code.isEmpty()) {
            // A product without a code could never be told apart from another one in the list.
            failed << tr("%1: Tootel puudub kood").arg(product.name());
            continue;
        }
        // The code of the record found is compared again, so that a result with another code
        // counts as not found.
        if (m_materialModel && m_materialModel->materialByCode(code).code() == code) {
            Notifier::warning(this, tr("Materjali lisamine kliiniku nimekirja"),
                                 tr("Selline materjal on juba kliiniku nimekirjas: %1").arg(product.name()));
            continue;
        }
        Data::Material material;
        material.setDescription(product.name());
        material.setCode(code);
        material.setCito(true);
        pending << material;
    }
    // The products were copied into the lists above, so nothing is lost. Clearing also disables
    // the include button until something is selected again.
    ui->products->selectionModel()->clearSelection();
    // Nothing to store means no overlay, yet takeOverNext() still runs to report the failures and
    // to emit takeOverFinished().
    if (pending.isEmpty()) {
        takeOverNext(pending, failed);
        return;
    }
    m_busy->show();
    takeOverNext(pending, failed);
}

// Carries its state in the arguments instead of members. Three pending materials give four calls,
// with 3, 2, 1 and 0 left, and the last one reports and emits.
void MaterialsWidget::takeOverNext(QList<Data::Material> pending, QStringList failed)
{
    if (pending.isEmpty() || !m_materialModel) {
        m_busy->hide();
        if (!failed.isEmpty())
            Notifier::warning(this, tr("Materjali lisamine kliiniku nimekirja"),
                              tr("Järgnevaid materjale ei lisatud:\n\n\t%1").arg(failed.join(QStringLiteral("\n\t"))));
        emit takeOverFinished();
        return;
    }
    const Data::Material material = pending.takeFirst();
    // One after another, never blocking the window: each waits for the server's answer.
    m_materialModel->setMaterial(material).then(this, [this, pending, failed, material](const Data::Material &stored) {
        QStringList stillFailed = failed;
        // A failed material is noted and the chain goes on, so one refusal does not hold back the
        // rest.
        if (stored.id() == 0)
            stillFailed << tr("%1: Materjali salvestamine nurjus").arg(material.description());
        takeOverNext(pending, stillFailed);
    });
}

void MaterialsWidget::on_buttonRemove_clicked()
{
    QList<Data::Material> chosen;
    QStringList names;
    const QModelIndexList rows = ui->materials->selectionModel()->selectedRows(0);
    for (const QModelIndex &row : rows) {
        // The view's rows are those of the sorted proxy, so they must be mapped before the
        // material model is asked.
        const Data::Material material = m_materialModel->material(m_proxy->mapToSource(row));
        chosen << material;
        names << material.description();
    }
    if (chosen.isEmpty())
        return;
    const auto answer = Questions::ask(
        this, tr("Materjali eemaldamine"),
        tr("Kas olete kindel, et soovite valitud materjalid eemaldada?\n\n\t%1").arg(names.join(QStringLiteral("\n\t"))),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    // Works on copied records, not on indexes, because each removal may shift the rows that the
    // indexes pointed to.
    for (const Data::Material &material : qAsConst(chosen))
        m_materialModel->removeMaterial(material);
}

void MaterialsWidget::on_buttonModify_clicked()
{
    const QModelIndexList rows = ui->materials->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    // With several rows selected only the first is edited.
    showMaterialEditDialog(rows.first().data(Qt::UserRole).value<Data::Material>());
}

void MaterialsWidget::on_materials_activated(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The activated cell may lie in any column, so the record is fetched from column 0 of its row.
    showMaterialEditDialog(m_proxy->index(index.row(), 0).data(Qt::UserRole).value<Data::Material>());
}

void MaterialsWidget::showMaterialEditDialog(const Data::Material &material)
{
    MaterialFormDialog dialog(this);
    dialog.setWindowTitle(tr("Materjali muutmine"));
    dialog.setMaterial(material);
    if (dialog.exec() == QDialog::Accepted)
        saveMaterial(dialog.material());
}

void MaterialsWidget::showNewMaterialDialog()
{
    // exec() runs its own event loop, during which this widget and its child dialog may be
    // destroyed. The guarded pointer then reads null and the dialog is not touched again.
    QPointer<MaterialFormDialog> dialog = new MaterialFormDialog(this);
    dialog->setWindowTitle(tr("Uus materjal"));
    if (dialog->exec() == QDialog::Accepted && dialog)
        saveMaterial(dialog->material());
    if (dialog)
        dialog->deleteLater();
}

void MaterialsWidget::saveMaterial(const Data::Material &material)
{
    if (!m_materialModel)
        return;
    m_materialModel->setMaterial(material).then(this, [this](const Data::Material &stored) {
        if (stored.id() == 0)
            Notifier::warning(this, tr("Viga"), tr("Materjali salvestamine nurjus"));
    });
}
