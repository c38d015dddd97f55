/*
 * Runs the ordering window with its two pages, order and materials, which both work on the context
 * of the clinic chosen in the toolbar. Showing the window selects the session's clinic, and a
 * later choice in the box goes through clinicIndexChanged to setContext. That method is the one
 * place where a context is swapped: it moves the pages, the signal connections, the basket icon
 * and the clinic box together. Replies to the code synchronisation and the quick list arrive later
 * and add a message or the minimum-order notice, so the notice's visibility is worked out both
 * when the context changes and when the text arrives.
 */
#include "client/src/ordering/materialsdialog.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citosettings.h"
#include "client/src/ordering/materialsorderwidget.h"
#include "client/src/ordering/materialswidget.h"
#include "client/src/ordering/ui_materialsdialog.h"
#include "data/records/healthfund.h"
#include "data/records/material.h"
#include "data/stream/requesttype.h"

#include "client/src/kit/notifier.h"
#include <QActionGroup>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>

class MaterialsDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit MaterialsDialogPrivate(MaterialsDialog *window);

    void setContext(CitoContext *context);
    void selectClinicRow(int clinicId);

public slots:
    void actionTriggered(QAction *action);
    void clinicIndexChanged(int row);
    void updateOrderTabIcon();
    void updateClinicComboBox();
    void updateWindowSize();
    void handleSyncResponse(const Data::Response &response);
    void materialsCreated();
    void backorderInStock();
    void setQuickList(const Data::Response &response);

public:
    Ui::MaterialsDialog ui;
    MaterialsDialog *q;
    CitoContext *context = nullptr;
    // Holds the connections to the current context's managers, so that setContext can cut exactly
    // these when the clinic changes.
    QList<QMetaObject::Connection> connections;
    // False until the first showEvent; until then changes of the clinic box do not switch the
    // context.
    bool shown = false;
    QComboBox *clinics = nullptr;
    QIcon fullBasket;
    QIcon emptyBasket;
    QLabel *minimumOrder = nullptr;
    QAction *minimumOrderAction = nullptr;
};

MaterialsDialogPrivate::MaterialsDialogPrivate(MaterialsDialog *window) : q(window)
{
    // The resources are registered first because the icon paths just below refer to them.
    Q_INIT_RESOURCE(ordering);
    initKitResources();
    fullBasket = QIcon(QStringLiteral(":/images/images/shopping_basket_48x48.png"));
    emptyBasket = QIcon(QStringLiteral(":/images/images/shopping_basket_empty_48x48.png"));
    ui.setupUi(window);
    // Each page action carries its tab index, 1 for materials and 0 for the order, and
    // actionTriggered passes it straight to the tab widget. Reordering the tabs means changing
    // these numbers and the index tests in setContext.
    ui.actionMaterials->setData(1);
    ui.actionOrder->setData(0);
    ui.tabWidget->setCurrentIndex(0);

    clinics = new QComboBox(ui.toolBar);
    if (Model *model = Model::instance())
        clinics->setModel(model->clinicListModel());
    clinics->setModelColumn(1);
    connect(clinics, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MaterialsDialogPrivate::clinicIndexChanged);
    connect(ui.toolBar, &QToolBar::actionTriggered, this, &MaterialsDialogPrivate::actionTriggered);

    // Creates an expanding filler. One goes before the notice and one after it, so the notice
    // floats between the page buttons and the clinic box at the right edge.
    auto spacer = [this] {
        auto *widget = new QWidget(ui.toolBar);
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return widget;
    };
    ui.toolBar->addWidget(spacer());
    minimumOrder = new QLabel(ui.toolBar);
    minimumOrder->setTextFormat(Qt::RichText);
    // The label must not open links itself: QLabel emits linkActivated only while this setting is
    // off, and the handler below depends on that signal.
    minimumOrder->setOpenExternalLinks(false);
    // Only the supplier's web links open; the notice is the server's text.
    connect(minimumOrder, &QLabel::linkActivated, this, [](const QString &link) {
        const QUrl url(link);
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            UrlHandler::openOnDesktop(url);
    });
    // A widget in a toolbar is shown and hidden through the action that addWidget returns, so this
    // action is kept and the label's own visibility is left alone.
    minimumOrderAction = ui.toolBar->addWidget(minimumOrder);
    minimumOrderAction->setVisible(false);
    ui.toolBar->addWidget(spacer());
    ui.toolBar->addWidget(new QLabel(MaterialsDialog::tr("Aktiivne kliinik:"), ui.toolBar));
    auto *gap = new QWidget(ui.toolBar);
    gap->setMinimumWidth(10);
    gap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ui.toolBar->addWidget(gap);
    ui.toolBar->addWidget(clinics);
    ui.toolBar->setStyleSheet(QStringLiteral("QToolBar { background: #fff; border-bottom: 1px solid palette(mid); }"
                                             "QToolButton { border: 0; border-radius: 2px; }"
                                             "QToolButton::checked { background-color: rgb(197, 210, 151); }"));
    auto *pages = new QActionGroup(this);
    pages->setExclusive(true);
    pages->addAction(ui.actionOrder);
    pages->addAction(ui.actionMaterials);

    // With the firm's switch off the whole toolbar goes, and with it the page buttons and the
    // clinic box.
    if (!CitoSettings::isEnabled())
        ui.toolBar->hide();

    Data::Request quickList(Data::QuickListType);
    quickList.setParameter(QStringLiteral("magnum"), QVariant());
    quickList.setParameter(QStringLiteral("id"), QVariant());
    if (Socket *socket = Socket::instance())
        socket->sendTo(quickList, this, &MaterialsDialogPrivate::setQuickList);
    updateWindowSize();
}

// Looks for the clinic's id in the user data of column 1 and selects the first matching row. If no
// row matches, the selection stays as it is.
void MaterialsDialogPrivate::selectClinicRow(int clinicId)
{
    QAbstractItemModel *model = clinics->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 1).data(Qt::UserRole).toInt() == clinicId) {
            clinics->setCurrentIndex(row);
            return;
        }
    }
}

// Moves the window to another context, or to none. Null is allowed: the pages receive it, the old
// connections are cut, and the rest of the toolbar is left untouched.
void MaterialsDialogPrivate::setContext(CitoContext *value)
{
    // Contexts outlive the window's use of them, so without this the basket of the previous clinic
    // would go on changing the icon and raising messages here.
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
    // Stored before the clinic box is moved below. The box's signal re-enters clinicIndexChanged,
    // which finds the same context already set and stops there instead of calling back.
    context = value;
    ui.pageMaterials->setCitoContext(value);
    ui.pageOrder->setContext(value);
    if (!value)
        return;
    connections << connect(value->basketManager(), &CitoBasketManager::headerChanged, this,
                           &MaterialsDialogPrivate::updateOrderTabIcon);
    connections << connect(value->basketManager(), &CitoBasketManager::materialsCreated, this,
                           &MaterialsDialogPrivate::materialsCreated);
    connections << connect(value->backOrderManager(), &CitoBackOrderManager::backorderInStock, this,
                           &MaterialsDialogPrivate::backorderInStock);
    const bool available = value->isEnabled();
    ui.actionOrder->setVisible(available);
    // Tab 0 is the order page. If it is open when ordering is not available for this clinic, the
    // window moves to the materials, as the button leading to the order page has just been hidden.
    if (!available && ui.tabWidget->currentIndex() == 0) {
        ui.actionMaterials->setChecked(true);
        ui.tabWidget->setCurrentIndex(1);
    }
    updateOrderTabIcon();
    selectClinicRow(value->clinicId());
    if (available) {
        value->send(Data::Request(Data::CitoSyncCodesType))
            .then(this, [this](const Data::Response &response) { handleSyncResponse(response); });
    }
    // The notice needs both an enabled context and a text. If the text has not arrived yet,
    // setQuickList makes the same test when it does.
    minimumOrderAction->setVisible(available && !minimumOrder->text().isEmpty());
}

// Other toolbar actions carry no tab index, so they are ignored.
void MaterialsDialogPrivate::actionTriggered(QAction *action)
{
    if (action == ui.actionOrder || action == ui.actionMaterials)
        ui.tabWidget->setCurrentIndex(action->data().toInt());
}

void MaterialsDialogPrivate::clinicIndexChanged(int row)
{
    // Row -1 means that nothing is selected, and before the first show the box may change merely
    // because it is being set up.
    if (!shown || row < 0)
        return;
    const int id = clinics->model()->index(row, 0).data().toInt();
    if (id == 0)
        return;
    // The settings return the same object for the same clinic, so comparing pointers is enough to
    // tell whether the clinic has really changed.
    CitoContext *chosen = CitoSettings::instance()->context(id);
    if (chosen != context)
        setContext(chosen);
}

void MaterialsDialogPrivate::updateOrderTabIcon()
{
    // Without a context the basket counts as empty.
    const bool items = context && context->basketManager()->header().itemCount() != 0;
    ui.actionOrder->setIcon(items ? fullBasket : emptyBasket);
}

void MaterialsDialogPrivate::updateClinicComboBox()
{
    if (context)
        selectClinicRow(context->clinicId());
}

// Takes 80 % of the main window's width and 70 % of its height, but at least 900 by 550. A main
// window of 1600 by 1000 gives 1280 by 700; one of 1000 by 700 gives 800 by 490, which is raised
// to 900 by 550. Without a parent the minimum is used.
void MaterialsDialogPrivate::updateWindowSize()
{
    QWidget *main = q->parentWidget() ? q->parentWidget()->window() : nullptr;
    const int width = main ? int(main->width() * 0.8) : 0;
    const int height = main ? int(main->height() * 0.7) : 0;
    q->resize(qMax(900, width), qMax(550, height));
}

// The reply lists only the codes that were assigned, so the material list is fetched as well to
// show names. With no codes the user sees no message and no second request is sent.
void MaterialsDialogPrivate::handleSyncResponse(const Data::Response &response)
{
    const QStringList codes = response.parameter(QStringLiteral("assignedMaterials")).toStringList();
    if (codes.isEmpty())
        return;
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    MaterialsDialog *window = q;
    // Dropped with the window.
    socket->send(Data::Request(Data::MaterialListType), 20000).then(q, [window, codes](const Data::Response &answer) {
        // Indexed by code, so each assigned code is found directly; if a code occurs twice in the
        // list, the later material wins.
        QHash<QByteArray, Data::Material> byCode;
        for (const Data::Material &material : answer.data().value<Data::MaterialList>())
            byCode.insert(material.code(), material);
        QString text = MaterialsDialog::tr("Järgnevad materjalid seoti koodikeskusega:") + QLatin1Char('\n');
        for (const QString &code : codes) {
            const Data::Material material = byCode.value(code.toLatin1());
            // The short name comes first with the full name in brackets; a material without a
            // short name shows its full name alone.
            if (!material.alias().isEmpty())
                text += QStringLiteral("\n\t%1 (%2)").arg(material.alias(), material.description());
            else if (!material.description().isEmpty())
                text += QStringLiteral("\n\t%1").arg(material.description());
            else
                // A code the list does not hold is still named, not left as an empty line.
                text += QStringLiteral("\n\t%1").arg(code);
        }
        Notifier::information(window, MaterialsDialog::tr("Info"), text);
    });
}

void MaterialsDialogPrivate::materialsCreated()
{
    ToastWidget::showMessage(q, MaterialsDialog::tr("Uued materjalid lisati automaatselt kliiniku nimekirja"), 6000);
}

void MaterialsDialogPrivate::backorderInStock()
{
    ToastWidget::showMessage(q, MaterialsDialog::tr("Teie järeltellimustes on tooteid, mis on lattu jõudnud!"), 20000);
}

// Turns the quick list into the toolbar notice and the shared minimum-order rule. A reply without
// data, values or text returns early and leaves the notice and the stored rule as they were.
void MaterialsDialogPrivate::setQuickList(const Data::Response &response)
{
    if (!response.data().isValid())
        return;
    const QMap<QByteArray, QVariant> values = response.data().value<Data::QuickList>().values();
    if (values.isEmpty())
        return;
    const QString text = values.value("magnumText").toString();
    if (text.isEmpty())
        return;
    // The supplier's text is shown as text; only its web addresses become links.
    static const QRegularExpression web(QStringLiteral("https?://[^\\s<>\"]+"));
    QString shown;
    int done = 0;
    // Matching runs on the raw text and each piece is escaped afterwards, so the positions stay
    // valid. With an address from position 10 up to 25, characters 0 to 9 are escaped, the link is
    // added, and copying resumes at 25. Escaping the address too keeps an ampersand in it from
    // breaking the markup.
    for (auto it = web.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString address = match.captured().toHtmlEscaped();
        shown += text.mid(done, match.capturedStart() - done).toHtmlEscaped();
        shown += QStringLiteral("<a href=\"%1\">%1</a>").arg(address);
        done = match.capturedEnd();
    }
    // Adds what follows the last address, or the whole text when it holds none.
    shown += text.mid(done).toHtmlEscaped();
    minimumOrder->setText(shown);
    // The settings get the plain text; the version with links belongs to the label alone.
    CitoSettings::instance()->setMinimumOrder(text, values.value("magnumMinSum").toDouble(),
                                              values.value("magnumMinReq").toBool());
    // Without a context the notice stays hidden, and setContext shows it later from the text
    // already in the label.
    if (context)
        minimumOrderAction->setVisible(context->isEnabled() && !minimumOrder->text().isEmpty());
}

MaterialsDialog::MaterialsDialog(QWidget *parent) : QMainWindow(parent), d(new MaterialsDialogPrivate(this))
{
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setStatusBar(nullptr);
}

MaterialsDialog::~MaterialsDialog()
{
    delete d;
}

void MaterialsDialog::setContext(CitoContext *context)
{
    d->setContext(context);
}

CitoContext *MaterialsDialog::context() const
{
    return d->context;
}

MaterialsOrderWidget *MaterialsDialog::orderPage() const
{
    return d->ui.pageOrder;
}

MaterialsWidget *MaterialsDialog::materialsPage() const
{
    return d->ui.pageMaterials;
}

// Each showing starts from the session's clinic, whatever was chosen before. The context used last
// is reset first, while it is still the current one, and setContext then runs even if the clinic
// is the same, which renews the connections and asks for the code synchronisation again.
void MaterialsDialog::showEvent(QShowEvent *event)
{
    d->shown = true;
    if (d->context)
        d->context->reset();
    const int id = Socket::clinic().id();
    setContext(CitoSettings::instance()->context(id));
    d->selectClinicRow(id);
    QMainWindow::showEvent(event);
}

#include "materialsdialog.moc"
