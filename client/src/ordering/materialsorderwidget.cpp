/*
 * Builds the ordering tabs for a context and keeps their titles, the overlays and the status line
 * in step with its signals. setContext drops the old connections and pages before making new ones;
 * without an enabled context it shows the setup page and leaves the tab pointers null, which is
 * why slots test them first. While the window is visible a timer pings the service, and the answer
 * tells who else has the view open. Links for signing and help are handled in handleUrl, web links
 * by the base class.
 */
#include "client/src/ordering/materialsorderwidget.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/frozentableview.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/ordering/citodialogs.h"
#include "client/src/ordering/citosigndialog.h"
#include "client/src/ordering/materialsorderbackorderstabwidget.h"
#include "client/src/ordering/materialsorderbaskettabwidget.h"
#include "client/src/ordering/materialsorderdetailstabwidget.h"
#include "client/src/ordering/materialsorderorderstabwidget.h"
#include "client/src/ordering/materialsorderproductstabwidget.h"
#include "client/src/ordering/materialsorderrightstabwidget.h"
#include "client/src/ordering/ui_materialsorder.h"
#include "data/records/clinic.h"
#include "data/stream/requesttype.h"

#include <QDate>
#include <QMessageBox>
#include <QTabBar>

namespace {

// The links written out in updateStatusLine and handleUnsignedDocuments repeat these values;
// change them together or handleUrl will drop those links.
const QLatin1String ProgramScheme("x-zuvelo");
const QLatin1String SignAuthority("sign.cito.zuvelo");
const QLatin1String SupportAuthority("support.cito.zuvelo");

} // namespace

MaterialsOrderWidget::MaterialsOrderWidget(QWidget *parent)
    : QWidget(parent), UrlHandler(nullptr), ui(new Ui::MaterialsOrder)
{
    ui->setupUi(this);
    // Empties the form's tab widget, since setContext adds the real pages; removeTab detaches a
    // page without deleting it.
    while (ui->tabWidget->count() > 0)
        ui->tabWidget->removeTab(0);
    FloatWidget::makeFloating(ui->floater);
    m_unavailable = new LoadingOverlay(this);
    m_unavailable->setTitle(tr("Teenus ei ole ajutiselt saadaval"));
    m_unavailable->setSubTitle(tr("Palun proovi mõne aja pärast uuesti."));
    m_unavailable->hide();
    m_setup = new CitoSetupWidget(this);
    m_setup->hide();
    updateStatusLine();
    m_pingTimer = new QTimer(this);
    m_pingTimer->setObjectName(QStringLiteral("pingTimer"));
    connect(m_pingTimer, &QTimer::timeout, this, &MaterialsOrderWidget::ping);
    connect(ui->statusLine, &QLabel::linkActivated, this, [this](const QString &link) { handleUrl(QUrl(link)); });
}

MaterialsOrderWidget::~MaterialsOrderWidget()
{
    delete ui;
}

void MaterialsOrderWidget::addFixedTab(QWidget *page, const QString &title)
{
    const int index = ui->tabWidget->addTab(page, title);
    // Only the order documents' tabs close.
    for (auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        if (QWidget *button = ui->tabWidget->tabBar()->tabButton(index, side)) {
            ui->tabWidget->tabBar()->setTabButton(index, side, nullptr);
            button->deleteLater();
        }
    }
}

void MaterialsOrderWidget::setContext(CitoContext *context)
{
    // The same context again changes nothing, so open document tabs survive. A null context always
    // goes on, so that the setup page appears.
    if (context == m_context && context)
        return;
    // The old context may live on; its signals must not reach the window once other pages are in
    // place.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Goes backwards because each removal shifts the indexes after it. deleteLater lets a page
    // finish a call it may still be in.
    for (int index = ui->tabWidget->count() - 1; index >= 0; --index) {
        QWidget *page = ui->tabWidget->widget(index);
        ui->tabWidget->removeTab(index);
        page->deleteLater();
    }
    m_products = nullptr;
    m_basket = nullptr;
    m_backOrders = nullptr;
    m_orders = nullptr;
    m_rights = nullptr;

    // A disabled context is treated like none: m_context stays null, so ping and openOrderDetails
    // do nothing.
    if (!context || !context->isEnabled()) {
        m_context = nullptr;
        m_setup->show();
        m_setup->raise();
        return;
    }
    m_unavailable->hide();
    m_setup->hide();
    m_context = context;
    // Clears an error left from earlier before statusChanged is connected, so this window does not
    // hear of the reset.
    if (context->status() == CitoContext::UpstreamError)
        context->reset();

    m_products = new MaterialsOrderProductsTabWidget(context, ui->tabWidget);
    addFixedTab(m_products, tr("Tooted"));
    m_basket = new MaterialsOrderBasketTabWidget(context, ui->tabWidget);
    addFixedTab(m_basket, tr("Ostukorv"));
    m_backOrders = new MaterialsOrderBackOrdersTabWidget(context, ui->tabWidget);
    addFixedTab(m_backOrders, tr("Järeltellimused"));
    m_orders = new MaterialsOrderOrdersTabWidget(context, ui->tabWidget);
    addFixedTab(m_orders, tr("Tellimused"));
    // For other users m_rights stays null and the tab does not exist.
    if (Socket::user().level() & Data::User::ManagerLevel) {
        m_rights = new MaterialsOrderRightsTabWidget(context, ui->tabWidget);
        addFixedTab(m_rights, tr("Tellimuste õigused"));
    }
    // Back orders stay closed until the client's record arrives and receiveClient opens them if
    // allowed.
    ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(m_backOrders), false);
    context->client().then(this, [this, context](const Data::Cito::Client &client) {
        // The answer may come after a switch of context. The captured pointer is only compared
        // here, and an answer for a former context is ignored.
        if (m_context == context)
            receiveClient(client);
    });

    m_connections << connect(context, &CitoContext::statusChanged, this, &MaterialsOrderWidget::contextStatusChanged);
    m_connections << connect(context->basketManager(), &CitoBasketManager::headerChanged, this,
                             &MaterialsOrderWidget::updateTotalPrice);
    m_connections << connect(context->basketManager(), &CitoBasketManager::unsignedDocuments, this,
                             &MaterialsOrderWidget::handleUnsignedDocuments);
    m_connections << connect(context->backOrderManager(), &CitoBackOrderManager::ordersCountChanged, this,
                             &MaterialsOrderWidget::setBackOrdersCount);
    m_connections << connect(m_orders, &MaterialsOrderOrdersTabWidget::orderDetailsRequested, this,
                             &MaterialsOrderWidget::openOrderDetails);
    // Sets the title from the header the basket manager already holds, without waiting for its
    // next headerChanged.
    updateTotalPrice();
}

void MaterialsOrderWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer first fires after 5 seconds, so the direct ping() fills the status line sooner.
    m_pingTimer->start(5000);
    ping();
}

void MaterialsOrderWidget::hideEvent(QHideEvent *event)
{
    m_pingTimer->stop();
    QWidget::hideEvent(event);
}

void MaterialsOrderWidget::ping()
{
    // One question at a time: a slow service is not asked again before it answered.
    if (!m_context || m_pinging)
        return;
    // Set before sending, so that even an immediate answer finds the flag set and clears it.
    m_pinging = true;
    const Data::Request request(Data::CitoPingType);
    CitoContext *context = m_context;
    context->send(request).then(this, [this](const Data::Response &response) {
        m_pinging = false;
        receivePong(response);
    });
}

void MaterialsOrderWidget::receivePong(const Data::Response &response)
{
    // The list is rebuilt from each answer; one without the parameter gives an empty list, and the
    // note on other viewers disappears. With users 5, 7 and 9 and the login 7, two viewers remain.
    m_viewers.clear();
    const Data::ClinicIdList users = response.parameter(QStringLiteral("users")).value<Data::ClinicIdList>();
    const quint32 self = quint32(Socket::user().id());
    Model *model = Model::instance();
    for (quint32 id : users) {
        if (id == self)
            continue;
        const Data::User user = model && model->doctorListModel() ? model->doctorListModel()->user(quint16(id), false)
                                                                  : Data::User();
        m_viewers << QStringLiteral("%1 %2").arg(user.firstName(), user.lastName());
    }
    updateStatusLine();
}

void MaterialsOrderWidget::updateStatusLine()
{
    QStringList parts;
    parts << QStringLiteral("<a href=\"x-zuvelo://support.cito.zuvelo\"><b>%1</b></a>").arg(tr("tellimise abi"));
    if (!m_viewers.isEmpty()) {
        parts << QStringLiteral("<b>%1</b>").arg(tr("Vaade avatud veel %1 kasutajal").arg(m_viewers.size()));
        ui->statusLine->setToolTip(tr("Vaade avatud kasutajatel: %1").arg(m_viewers.join(QStringLiteral(", ")).toHtmlEscaped()));
    } else {
        ui->statusLine->setToolTip(QString());
    }
    ui->statusLine->setText(
        parts.join(QStringLiteral("&nbsp;&nbsp;<span style=\"color:palette(mid)\">/</span>&nbsp;&nbsp;")));
}

void MaterialsOrderWidget::receiveClient(const Data::Cito::Client &client)
{
    // Looks the tab up by its page, not by a fixed number, as the position is not stored anywhere.
    if (m_backOrders)
        ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(m_backOrders), client.backOrdersAllowed());
}

void MaterialsOrderWidget::contextStatusChanged(CitoContext::Status status)
{
    if (status == CitoContext::UpstreamError) {
        m_unavailable->show();
        // raise() is needed because pages created after the overlay could otherwise lie above it.
        m_unavailable->raise();
    } else {
        m_unavailable->hide();
    }
}

void MaterialsOrderWidget::updateTotalPrice()
{
    if (!m_basket || !m_context)
        return;
    QString title = tr("Ostukorv");
    const double total = double(m_context->basketManager()->header().totalSum());
    // The sum is a floating-point value, so a tiny remainder counts as zero. A total of 12.5 gives
    // "Ostukorv (12.50 EUR)", an empty basket the plain title; starting from the plain title keeps
    // old sums from piling up.
    if (qAbs(total) > 1e-12)
        title += QStringLiteral(" (%1 EUR)").arg(QString::number(total, 'f', 2));
    ui->tabWidget->setTabText(ui->tabWidget->indexOf(m_basket), title);
}

void MaterialsOrderWidget::setBackOrdersCount(int count)
{
    if (!m_backOrders)
        return;
    QString title = tr("Järeltellimused");
    if (count != 0)
        title += QStringLiteral(" (%1)").arg(count);
    ui->tabWidget->setTabText(ui->tabWidget->indexOf(m_backOrders), title);
}

void MaterialsOrderWidget::handleUnsignedDocuments(const QStringList &documentIds)
{
    // Only a single document goes straight to signing; none or several lead to the day's list in
    // the orders tab.
    if (documentIds.size() == 1) {
        // Queued: the signing runs modally, and the confirmed order's e-mail and new materials
        // must not wait for it.
        const QUrl link(QStringLiteral("x-zuvelo://sign.cito.zuvelo?") + documentIds.first());
        QMetaObject::invokeMethod(this, [this, link] { handleUrl(link); }, Qt::QueuedConnection);
        return;
    }
    if (!m_orders)
        return;
    ui->tabWidget->setCurrentWidget(m_orders);
    // The orders of the program's day, the server's, whatever the workstation's clock says.
    m_orders->showDay(Socket::dateTime().date());
}

void MaterialsOrderWidget::openOrderDetails(const QString &documentId)
{
    // One tab for each document: an open one is brought to the front instead of being loaded
    // again. The cast gives null for the fixed tabs, which are skipped.
    for (int index = 0; index < ui->tabWidget->count(); ++index) {
        auto *details = qobject_cast<MaterialsOrderDetailsTabWidget *>(ui->tabWidget->widget(index));
        if (details && details->documentId() == documentId) {
            ui->tabWidget->setCurrentIndex(index);
            return;
        }
    }
    if (!m_context)
        return;
    auto *details = new MaterialsOrderDetailsTabWidget(this);
    details->setContext(m_context);
    details->showDocument(documentId);
    const int index = ui->tabWidget->addTab(details, tr("Dokument"));
    ui->tabWidget->setCurrentIndex(index);
    // The header arrives later, and the user may have closed the tab by then; the guard turns null
    // when the page is deleted. Until the number is known the title is just "Dokument".
    QPointer<MaterialsOrderDetailsTabWidget> guard(details);
    m_context->documentHeader(documentId).then(this, [this, guard](const Data::Cito::DocumentHeader &header) {
        if (!guard || header.number().isEmpty())
            return;
        ui->tabWidget->setTabText(ui->tabWidget->indexOf(guard), tr("Dokument %1").arg(header.number()));
    });
}

void MaterialsOrderWidget::on_tabWidget_tabCloseRequested(int index)
{
    QWidget *page = ui->tabWidget->widget(index);
    if (!page)
        return;
    // Moves to the left neighbour before the removal, so the tab widget does not choose by itself.
    // The first document opened for a manager sits right after the rights tab: closing it at index
    // 5 selects index 4, and the check below moves on to the orders.
    ui->tabWidget->setCurrentIndex(index - 1);
    ui->tabWidget->removeTab(index);
    // removeTab only detaches the page, so it has to be deleted here.
    delete page;
    if (m_rights && m_orders && ui->tabWidget->currentWidget() == m_rights)
        ui->tabWidget->setCurrentWidget(m_orders);
}

bool MaterialsOrderWidget::handleUrl(const QUrl &url)
{
    const bool ours = url.scheme().compare(ProgramScheme, Qt::CaseInsensitive) == 0;
    if (ours && url.authority().compare(SignAuthority, Qt::CaseInsensitive) == 0) {
        const QString documentId = url.query(QUrl::FullyDecoded);
        CitoSignDialog dialog(m_context, this);
        dialog.loadDocument(documentId);
        if (dialog.exec() == QDialog::Accepted)
            ToastWidget::showMessage(window(), tr("Tellimus allkirjastatud!"), 5000);
        // Reloads after a cancelled signing too. The pointer is tested after exec(), whose event
        // loop may have let setContext replace or drop the tabs.
        if (m_orders)
            m_orders->reload();
        return true;
    }
    if (ours && url.authority().compare(SupportAuthority, Qt::CaseInsensitive) == 0) {
        const QString tallinn = Socket::value("Cito/helpPhoneTallinn", Data::FirmLevel).toString();
        const QString tartu = Socket::value("Cito/helpPhoneTartu", Data::FirmLevel).toString();
        Notifier::information(this, tr("Tellimise abi"),
                              tr("Tellimise abi telefonidel:\n\n  %1 (Tallinn)\n  %2 (Tartu)").arg(tallinn, tartu));
        return true;
    }
    // Only web links leave the program; any other scheme could start a local program.
    if (ours || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        qWarning("ordering: a link of scheme %s dropped", qPrintable(url.scheme()));
        return false;
    }
    return UrlHandler::handleUrl(url);
}
