/*
 * Lists a year of back orders from a model this widget owns and turns clicks and a row menu into
 * requests to the context's back-order manager. Each request answers through a future: raising and
 * cancelling come back to handleResponse, filling the basket to its own handler. Successful
 * answers reset the model, so rows are not edited in place here. The hooks for the quantity and
 * menu questions are static and so shared by all instances.
 */
#include "client/src/ordering/materialsorderbackorderstabwidget.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/numericviewdelegate.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citobackorderitemsmodel.h"
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citodialogs.h"
#include "ui_materialsorderbackorderstab.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>

namespace {
// Returned by reference, so the setter and raiseQuantity reach the same function-local object. An
// empty function means that the real dialog is shown.
MaterialsOrderBackOrdersTabWidget::AskQuantity &askQuantityHook()
{
    static MaterialsOrderBackOrdersTabWidget::AskQuantity hook;
    return hook;
}

MaterialsOrderBackOrdersTabWidget::ChooseAction &chooseActionHook()
{
    static MaterialsOrderBackOrdersTabWidget::ChooseAction hook;
    return hook;
}

// These values travel in QAction::data(), so an injected chooser has to return an action of the
// menu it was given: an action without data reads as 0, which is RaiseAction.
enum MenuAction { RaiseAction = 0, CancelAction = 1 };
constexpr int ToastMs = 5000;
} // namespace

MaterialsOrderBackOrdersTabWidget::MaterialsOrderBackOrdersTabWidget(CitoContext *context, QWidget *parent)
    : QWidget(parent), ui(new Ui::MaterialsOrderBackOrdersTab), m_context(context)
{
    // setupUi also connects slots such as on_items_clicked by their names. Renaming a slot or its
    // form object breaks the link without a compile error.
    ui->setupUi(this);
    m_overlay = new LoadingOverlay(this);
    m_overlay->hide();
    // No parent is given, so the destructor has to delete the model.
    m_model = new CitoBackOrderItemsModel(context);
    const QDate today = Socket::dateTime().date();
    m_model->setPeriod(today.addYears(-1), today);
    ui->items->setModel(m_model);
    ui->items->hideColumn(CitoBackOrderItemsModel::IdColumn);
    ui->items->hideColumn(CitoBackOrderItemsModel::ProductIdColumn);
    ui->items->horizontalHeader()->setSectionResizeMode(CitoBackOrderItemsModel::NameColumn, QHeaderView::Stretch);
    auto *numeric = new NumericViewDelegate(this);
    ui->items->setItemDelegateForColumn(CitoBackOrderItemsModel::PriceColumn, numeric);
    ui->items->setItemDelegateForColumn(CitoBackOrderItemsModel::QuantityColumn, numeric);
    // Quantities, dates and states are shown whole; the name takes the rest.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        for (int column = CitoBackOrderItemsModel::DiscountColumn; column < CitoBackOrderItemsModel::ColumnCount; ++column)
            ui->items->resizeColumnToContents(column);
    });
    // The period is fixed to the last year: the bar stays hidden.
    ui->filters->hide();
}

MaterialsOrderBackOrdersTabWidget::~MaterialsOrderBackOrdersTabWidget()
{
    // The view is a child widget and outlives this body, so it lets go of the model before the
    // model is deleted.
    ui->items->setModel(nullptr);
    delete m_model;
    delete ui;
}

void MaterialsOrderBackOrdersTabWidget::setAskQuantity(const AskQuantity &ask)
{
    askQuantityHook() = ask;
}

void MaterialsOrderBackOrdersTabWidget::setChooseAction(const ChooseAction &choose)
{
    chooseActionHook() = choose;
}

void MaterialsOrderBackOrdersTabWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->reset();
}

quint32 MaterialsOrderBackOrdersTabWidget::productOfRow(int row) const
{
    return m_model->index(row, CitoBackOrderItemsModel::ProductIdColumn).data().toUInt();
}

void MaterialsOrderBackOrdersTabWidget::on_items_clicked(const QModelIndex &index)
{
    if (index.isValid() && index.column() == CitoBackOrderItemsModel::QuantityColumn)
        raiseQuantity(productOfRow(index.row()));
}

void MaterialsOrderBackOrdersTabWidget::raiseQuantity(quint32 productId)
{
    // The number is an amount to add, not the new total: 3 on an order of 5 asks for 3 more. The
    // dialog starts at 0, so accepting it untouched sends nothing, the same as cancelling.
    int quantity = 0;
    if (askQuantityHook()) {
        quantity = askQuantityHook()(this);
    } else {
        bool ok = false;
        quantity = QInputDialog::getInt(this, tr("Suurenda järeltellimuse kogust"),
                                        tr("Sisesta kogus mis järeltellimusele lisada."), 0, 0, 2147483647, 1, &ok);
        if (!ok)
            quantity = 0;
    }
    if (quantity <= 0)
        return;
    m_overlay->show();
    // The widget is the continuation's context: the handler runs in its thread and is not called
    // once the widget is gone.
    m_context->backOrderManager()->addBackOrder(productId, quantity).then(this, &MaterialsOrderBackOrdersTabWidget::handleResponse);
}

void MaterialsOrderBackOrdersTabWidget::on_items_customContextMenuRequested(const QPoint &pos)
{
    // A scroll area reports pos in viewport coordinates, which is what indexAt expects and why the
    // viewport maps it to the screen below.
    const QModelIndex index = ui->items->indexAt(pos);
    // The placeholder row names no product.
    if (!index.isValid() || index.row() >= m_model->rowCount() || !m_model->index(index.row(), 0).data(Qt::UserRole).isValid())
        return;
    QMenu menu(this);
    menu.addAction(tr("Suurenda kogust"))->setData(RaiseAction);
    menu.addAction(tr("Tühista"))->setData(CancelAction);
    const QPoint global = ui->items->viewport()->mapToGlobal(pos);
    QAction *chosen = chooseActionHook() ? chooseActionHook()(&menu, global) : menu.exec(global);
    if (!chosen)
        return;
    const quint32 productId = productOfRow(index.row());
    // Whatever is not RaiseAction cancels the back order, so a third menu entry needs its own
    // branch here.
    if (chosen->data().toInt() == RaiseAction)
        raiseQuantity(productId);
    else
        m_context->backOrderManager()->removeBackOrder(productId).then(this, &MaterialsOrderBackOrdersTabWidget::handleResponse);
}

void MaterialsOrderBackOrdersTabWidget::handleResponse(const Data::Cito::Response &response)
{
    if (response.ok()) {
        m_model->reset();
    } else {
        QString text = tr("Esines tõrge!");
        if (!response.message().isEmpty())
            text += QStringLiteral("\n\n") + response.message();
        Notifier::warning(this, tr("Tõrge"), text);
    }
    m_overlay->hide();
}

void MaterialsOrderBackOrdersTabWidget::on_fillBasket_clicked()
{
    if (Questions::ask(this, QString(), tr("Lisan kõik järeltellimuses olevad tooted ostukorvi?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes)
        return;
    m_context->backOrderManager()->fillBasket().then(this, &MaterialsOrderBackOrdersTabWidget::handleBasketOrderFillResponse);
}

void MaterialsOrderBackOrdersTabWidget::handleBasketOrderFillResponse(const Data::Cito::BasketOrderFillResponse &response)
{
    if (!response.ok()) {
        Notifier::warning(this, tr("Tõrge"), tr("Järeltellimuste ostukorvi lisamine nurjus!\n\n%1").arg(response.message()));
        return;
    }
    // Filling changes the basket as well as the back orders, so the basket model shared through
    // the context is reloaded along with this one.
    m_context->basketItemsModel()->reload();
    m_model->reset();
    if (response.messages().isEmpty()) {
        ToastWidget::showMessage(window(), tr("Järeltellimuse tooted lisati ostukorvi!"), ToastMs);
        return;
    }
    // A successful fill can still carry messages; they take the place of the toast.
    CitoBasketMessagesDialog dialog;
    dialog.setMessages(response.messages());
    CitoBasketMessagesDialog::run(&dialog);
}
