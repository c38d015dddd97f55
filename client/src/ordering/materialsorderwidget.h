/*
 * Declares a page that is both a QWidget and a UrlHandler, so that one object can sit in a window
 * and be handed links. Its work hangs on one CitoContext, and news arrives through slots that take
 * responses, client records, status values and counts. Each tab page has its own guarded pointer.
 */
#pragma once

#include "client/src/kit/urlhandler.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class CitoSetupWidget;
class LoadingOverlay;
class MaterialsOrderBackOrdersTabWidget;
class MaterialsOrderBasketTabWidget;
class MaterialsOrderOrdersTabWidget;
class MaterialsOrderProductsTabWidget;
class MaterialsOrderRightsTabWidget;

namespace Ui {
class MaterialsOrder;
}

// The ordering page of the materials window: the tabs of one clinic's ordering context, who else
// has the page open, the detail tab of each order document, and the program's own signing and
// help links.
class MaterialsOrderWidget : public QWidget, public UrlHandler
{
    Q_OBJECT

public:
    explicit MaterialsOrderWidget(QWidget *parent = nullptr);
    ~MaterialsOrderWidget() override;

    void setContext(CitoContext *context);
    // Null until a context has been set.
    CitoContext *context() const { return m_context; }
    QStringList viewers() const { return m_viewers; }

    bool handleUrl(const QUrl &url) override;

public slots:
    void ping();
    void receivePong(const Data::Response &response);
    void receiveClient(const Data::Cito::Client &client);
    void contextStatusChanged(CitoContext::Status status);
    void updateTotalPrice();
    void setBackOrdersCount(int count);
    void handleUnsignedDocuments(const QStringList &documentIds);
    void openOrderDetails(const QString &documentId);
    // The name follows the pattern that QMetaObject::connectSlotsByName() matches, so renaming the
    // slot or the form's tab widget has to be done on both sides.
    void on_tabWidget_tabCloseRequested(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateStatusLine();
    void addFixedTab(QWidget *page, const QString &title);

    Ui::MaterialsOrder *ui;
    CitoContext *m_context = nullptr;
    // Connection handles allow single connections to be undone without cutting everything else
    // between the same two objects.
    QList<QMetaObject::Connection> m_connections;
    LoadingOverlay *m_unavailable = nullptr;
    CitoSetupWidget *m_setup = nullptr;
    // These QPointers turn null by themselves when a tab page is deleted, so each needs a null
    // check before use.
    QPointer<MaterialsOrderProductsTabWidget> m_products;
    QPointer<MaterialsOrderBasketTabWidget> m_basket;
    QPointer<MaterialsOrderBackOrdersTabWidget> m_backOrders;
    QPointer<MaterialsOrderOrdersTabWidget> m_orders;
    QPointer<MaterialsOrderRightsTabWidget> m_rights;
    QTimer *m_pingTimer;
    QStringList m_viewers;
    bool m_pinging = false;
};
