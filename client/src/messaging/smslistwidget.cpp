/*
 * Fetches messages for the chosen filters and spreads them over six tabs. The form is built on the
 * first ensureLoaded, and most slots use it without a test, so that call must come first. The
 * filter button sends listRequest; setSMSList stores the answer in the local table, then fillList
 * builds or reloads one SMSModel per tab. Row actions work on the current row of the current tab,
 * and cancelling a waiting message fetches the list again.
 */
#include "client/src/messaging/smslistwidget.h"

#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/emptyitemproxymodel.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/messagelists.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/records/sms.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_smslistwidget.h"

#include <QAction>
#include <QMenu>
#include "client/src/kit/wiring.h"

// Outside any namespace: the resource's initialiser is declared at global scope.
static void initListPageIcons()
{
    // Registers the icons by hand, which Qt needs when resources are built into a static library,
    // as the linker may drop their initialisers.
    Q_INIT_RESOURCE(messaging);
    Q_INIT_RESOURCE(kit);
}

namespace {

// One tab's title and the kind (0 SMS, 1 e-mail) and status its model is created with. The order
// of Tabs must match the array in list() and the form's tabs, because one index serves all three.
struct ListTab
{
    const char *title;
    int kind;
    int status;
};

// In tab order. The first title differs once a list has been read: the service's own wording.
const ListTab Tabs[] = {{QT_TRANSLATE_NOOP("SMSListWidget", "SMS - kohate toim"), 0, 404},
                        {QT_TRANSLATE_NOOP("SMSListWidget", "SMS - ootel"), 0, 99},
                        {QT_TRANSLATE_NOOP("SMSListWidget", "SMS - vigased"), 0, 666},
                        {QT_TRANSLATE_NOOP("SMSListWidget", "Email - saadetud"), 1, 403},
                        {QT_TRANSLATE_NOOP("SMSListWidget", "Email - ootel"), 1, 99},
                        {QT_TRANSLATE_NOOP("SMSListWidget", "Email - vigased"), 1, 666}};

// Shared by all pages. Set it before ensureLoaded: addListActions reads it once to enable the
// patient action, and a later opener does not enable actions already made.
Wiring::StaticHook<std::function<void(QWidget *, const Data::Patient &)>> patientCardOpenerHook("SMSListWidget", "patientCardOpener");

std::function<void(QWidget *, const Data::Patient &)> &patientCardOpener()
{
    return *patientCardOpenerHook;
}

} // namespace

SMSListWidget::SMSListWidget(QWidget *parent) : QWidget(parent) {}

SMSListWidget::~SMSListWidget()
{
    delete ui;
}

void SMSListWidget::setPatientCardOpener(const std::function<void(QWidget *, const Data::Patient &)> &opener)
{
    patientCardOpener() = opener;
}


QDate SMSListWidget::today() const
{
    return Socket::dateTime().date();
}

// Null before the form is built and for an index outside 0 to 5, such as the -1 of a tab widget
// without a current tab.
SMSManagerView *SMSListWidget::list(int tab) const
{
    if (!ui)
        return nullptr;
    SMSManagerView *lists[] = {ui->SMSListViewSent,  ui->SMSListViewScheduled,  ui->SMSListViewError,
                               ui->EmailListViewSent, ui->EmailListViewScheduled, ui->EmailListViewError};
    return tab >= 0 && tab < 6 ? lists[tab] : nullptr;
}

void SMSListWidget::ensureLoaded()
{
    if (ui)
        return;
    initListPageIcons();
    ui = new Ui::SMSListWidget;
    ui->setupUi(this);
    {
        // setupUi has already connected the date slots by name; blocking both editors keeps them
        // from adjusting each other while the first period is set.
        const QSignalBlocker from(ui->dateFrom);
        const QSignalBlocker to(ui->dateTo);
        ui->dateFrom->setDate(QDate(today().year(), today().month(), 1));
        ui->dateTo->setDate(today());
    }
    if (Model *shared = Model::instance()) {
        ui->doctorSelect->setModel(shared->usersComboModel());
        ui->doctorSelect->setModelColumn(1);
        // Row 0 means no mass message: the index slot and listRequest act only on rows above it.
        auto *massMessages = new EmptyItemProxyModel(ui->massMessage);
        massMessages->setSourceModel(shared->massMessageListModel());
        const QSignalBlocker blocker(ui->massMessage);
        ui->massMessage->setModel(massMessages);
        ui->massMessage->setModelColumn(2);
        ui->massMessage->setCurrentIndex(0);
    }
    // Only tab 1, the waiting SMS, gets the cancel action.
    for (int tab = 0; tab < 6; ++tab)
        addListActions(list(tab), tab == 1);
    m_overlay = new LoadingOverlay(this);
    m_overlay->setTitle(tr("Filtreerin..."));
    m_overlay->setCancelVisible(true, tr("Katkesta"));
    connect(m_overlay, &LoadingOverlay::cancelled, this, &SMSListWidget::cancelWaiting);
    m_overlay->hide();
}

// The actions are stored on the view itself, and listContextMenuRequested shows whatever
// view->actions() holds, so an action added here appears in the menu without further code.
void SMSListWidget::addListActions(SMSManagerView *view, bool withCancel)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto add = [view, this](const char *icon, const QString &text, void (SMSListWidget::*slot)()) {
        auto *action = new QAction(QIcon(QString::fromLatin1(icon)), text, view);
        view->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(":/images/images/comment_32x32.png", tr("Täpsem info"), &SMSListWidget::openCurrentSMSViewDialog);
    add(":/images/images/user1_48x48.png", tr("Kliendi info"), &SMSListWidget::openCurrentPatientDialog)
        ->setEnabled(bool(patientCardOpener()));
    add(":/images/images/mail_add_48x48.png", tr("Saada SMS/e-post"), &SMSListWidget::openCurrentSMSDialog);
    if (withCancel)
        add(":/images/images/undo_48x48.png", tr("Tühista"), &SMSListWidget::cancelCurrentSMS);
    connect(view, &QWidget::customContextMenuRequested, this, &SMSListWidget::listContextMenuRequested);
    // A plain click on a row opens the message too, not just the menu action.
    connect(view, &QAbstractItemView::clicked, this, &SMSListWidget::openCurrentSMSViewDialog);
}

void SMSListWidget::on_dateToday_clicked()
{
    ui->dateTo->setDate(today());
    ui->dateFrom->setDate(today());
}

void SMSListWidget::on_dateThisMonth_clicked()
{
    ui->dateFrom->setDate(QDate(today().year(), today().month(), 1));
    ui->dateTo->setDate(today());
}

void SMSListWidget::on_dateLastMonth_clicked()
{
    // Stepping back from the first of the month handles the year change and short months: in
    // January 2025 it gives 2024-12-01, and the end becomes 2024-12-31.
    const QDate first = QDate(today().year(), today().month(), 1).addMonths(-1);
    ui->dateFrom->setDate(first);
    ui->dateTo->setDate(QDate(first.year(), first.month(), first.daysInMonth()));
}

void SMSListWidget::on_dateAll_clicked()
{
    ui->dateFrom->setDate(QDate(2000, 1, 1));
    ui->dateTo->setDate(today());
}

void SMSListWidget::on_dateFrom_dateChanged(const QDate &date)
{
    // The two date slots keep from <= to by dragging the other end along. With an end of 10 May, a
    // start of 20 May moves the end to 20 May; that fires the other slot, which finds the dates
    // equal and stops, so they cannot loop.
    if (date > ui->dateTo->date())
        ui->dateTo->setDate(date);
}

void SMSListWidget::on_dateTo_dateChanged(const QDate &date)
{
    if (date < ui->dateFrom->date())
        ui->dateFrom->setDate(date);
}

void SMSListWidget::on_massMessage_currentIndexChanged(int index)
{
    // Choosing a mass message only offers to move the period and never fetches. With 1 to 15 May
    // chosen and a message of 20 April, Yes sets both ends to 20 April; any other answer leaves
    // the period, which may then exclude that message.
    if (index <= 0)
        return;
    const QDate date = ui->massMessage->model()->index(index, 2).data(Qt::EditRole).toDateTime().date();
    if (date >= ui->dateFrom->date() && date <= ui->dateTo->date())
        return;
    if (Questions::ask(this, QString(),
                       tr("Valitud massipostituse kuupäev ei kattu valitud perioodiga. Kas soovite perioodi automaatselt uuendada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    ui->dateFrom->setDate(date);
    ui->dateTo->setDate(date);
}

// Reads the form directly, so it needs ensureLoaded first. The user id is always sent, as 0 when
// none is selected; patient, address and mass message are left out when not chosen.
Data::Request SMSListWidget::listRequest() const
{
    Data::Request request(Data::SMSListType, QString());
    request.setParameter(QStringLiteral("dateFrom"), ui->dateFrom->date());
    request.setParameter(QStringLiteral("dateTo"), ui->dateTo->date());
    const int user = ui->doctorSelect->currentIndex();
    request.setParameter(QStringLiteral("userId"),
                         user >= 0 ? ui->doctorSelect->model()->index(user, 0).data(Qt::EditRole).toUInt() : 0u);
    const Data::Patient patient = ui->patientSelect->patient();
    // The text is tested as well, so an emptied box drops the filter even if the control still
    // returns a patient.
    if (!ui->patientSelect->text().isEmpty() && patient.id() != 0)
        request.setParameter(QStringLiteral("patient"), uint(patient.id()));
    const QString to = ui->address->text().trimmed();
    if (!to.isEmpty())
        request.setParameter(QStringLiteral("to"), to);
    const int mass = ui->massMessage->currentIndex();
    if (mass > 0) {
        request.setParameter(QStringLiteral("dataId"), ui->massMessage->model()->index(mass, 0).data(Qt::EditRole).toUInt());
        request.setParameter(QStringLiteral("dataType"), 7);
    }
    request.setParameter(QStringLiteral("pushRelatedPatients"), true);
    return request;
}

void SMSListWidget::on_filterButton_clicked()
{
    Socket *link = m_link ? m_link : Socket::instance();
    if (!link)
        return;
    // The lambda keeps the number its request was sent with. If request 4 follows request 3, the
    // answer to 3 finds m_generation at 4 and is ignored, leaving the overlay up for 4.
    const int generation = ++m_generation;
    // The delay spares the user a flash of the overlay when the answer comes within 300 ms.
    m_overlay->showDelayed(300);
    link->send(listRequest(), m_timeoutMs).then(this, [this, generation](const Data::Response &response) {
        if (generation == m_generation)
            setSMSList(response);
    });
}

void SMSListWidget::cancelWaiting()
{
    // Nothing is recalled from the server; raising the counter just makes the pending answer
    // stale, so the lists stay as they were.
    ++m_generation;
    m_overlay->hide();
}

void SMSListWidget::setSMSList(const Data::Response &res)
{
    m_overlay->hide();
    // Only a list the server gave replaces the one shown.
    if (res.status() != Data::StatusSuccess) {
        Notifier::warning(this, tr("Viga"), tr("Andmete laadimine ebaõnnestus"));
        return;
    }
    // The table must be written before the loop, because fillList gets no data from the response
    // and only reloads or creates models.
    CreateTables::createSMSList(res.data().value<Data::SMSList>());
    // A missing model marks the first successful answer, so the connection is made once. It has to
    // precede the loop, which sets the model; a connection per answer would make one refresh send
    // several requests.
    if (!ui->SMSListViewScheduled->model())
        connect(ui->SMSListViewScheduled, &SMSManagerView::refreshView, this, &SMSListWidget::on_filterButton_clicked);
    for (int tab = 0; tab < 6; ++tab)
        fillList(tab, Tabs[tab].kind, Tabs[tab].status);
}

void SMSListWidget::fillList(int tab, int kind, int status)
{
    SMSManagerView *view = list(tab);
    auto *model = qobject_cast<SMSModel *>(view->model());
    if (model) {
        model->reload();
    } else {
        model = new SMSModel(0, kind, status, this);
        view->setModel(model);
    }
    // Rows arrive in portions and rowCount counts just those fetched, so all are loaded before the
    // title is made. Twelve rows give "SMS - ootel (12)"; an empty list keeps the bare title.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    QString title = tr(Tabs[tab].title);
    if (model->rowCount() > 0)
        title += QStringLiteral(" (%1)").arg(model->rowCount());
    ui->tabs->setTabText(tab, title);
}

SMSManagerView *SMSListWidget::currentList() const
{
    return ui ? list(ui->tabs->currentIndex()) : nullptr;
}

// Takes the patient id from column 2 of the current row. Without a row, an id or the patient list
// it returns an empty patient, which callers recognise by id 0.
Data::Patient SMSListWidget::currentPatient()
{
    SMSManagerView *view = currentList();
    if (!view || !view->model() || !view->currentIndex().isValid())
        return Data::Patient();
    const uint id = view->model()->index(view->currentIndex().row(), 2).data(Qt::EditRole).toUInt();
    PatientListModel *patients = PatientListModel::shared();
    return patients && id != 0 ? patients->patient(id, 2) : Data::Patient();
}

void SMSListWidget::listContextMenuRequested(const QPoint &point)
{
    SMSManagerView *view = qobject_cast<SMSManagerView *>(sender());
    // A direct call has no sender, so the visible tab's list is used.
    if (!view)
        view = currentList();
    if (!view || !view->indexAt(point).isValid())
        return;
    if (currentPatient().id() == 0)
        return;
    // The point is in viewport coordinates, as Qt reports it for scroll areas, hence the mapping
    // through the viewport and not the view.
    QMenu::exec(view->actions(), view->viewport()->mapToGlobal(point), nullptr, view);
}

void SMSListWidget::openCurrentSMSViewDialog()
{
    SMSManagerView *view = currentList();
    auto *model = view ? qobject_cast<SMSModel *>(view->model()) : nullptr;
    if (!model || !view->currentIndex().isValid())
        return;
    SMSWidget::viewMessage(model->getSMS(view->currentIndex().row()));
}

void SMSListWidget::openCurrentPatientDialog()
{
    const Data::Patient patient = currentPatient();
    // The opener is tested again because calling an empty std::function throws.
    if (patient.id() != 0 && patientCardOpener())
        patientCardOpener()(this, patient);
}

void SMSListWidget::openCurrentSMSDialog()
{
    const Data::Patient patient = currentPatient();
    if (patient.id() == 0)
        return;
    auto *panel = new SMSWidget(this, true);
    // Nobody keeps the pointer; the panel deletes itself when closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setPatient(patient);
    panel->show();
}

void SMSListWidget::cancelCurrentSMS()
{
    SMSManagerView *view = currentList();
    auto *model = view ? qobject_cast<SMSModel *>(view->model()) : nullptr;
    if (!model || !view->currentIndex().isValid())
        return;
    Data::SMS sms = model->getSMS(view->currentIndex().row());
    // Only a message about a record (a visit's reminder) can be called back.
    if (sms.id() == 0 || sms.targetPatientId() == 0 || sms.dataId() == 0)
        return;
    // Changes a copy and sends it under the same request type as a new message, with result 111 to
    // tell them apart. The row on screen stays unchanged until the list is read again.
    sms.setResult(111);
    Data::Request request(Data::SMSSendType, QString());
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(sms));
    Socket *link = m_link ? m_link : Socket::instance();
    // A cancel that did not go out leaves the message waiting: the user reads why.
    if (!link || !link->write(request.toVariant())) {
        Notifier::warning(this, tr("No connection"), LinkTexts::linkDown());
        return;
    }
    // On the waiting SMS list this signal is connected to on_filterButton_clicked, so the lists
    // are fetched anew with the current filters.
    emit view->refreshView();
}
