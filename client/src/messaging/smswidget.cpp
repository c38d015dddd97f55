/*
 * Keeps a patient's sent messages listed beside the message editor. Setting the patient, a sent
 * message or a refresh from the view leads to getSMSList(), whose answer setSMSList() writes to
 * the local tables and shows through one SMSModel. The two kind boxes filter that model, and a
 * clicked row goes to a viewer function shared by every panel. The handler holds the patient, so
 * the patient has to be set before a list is requested.
 */
#include "client/src/messaging/smswidget.h"

#include "client/src/cache/createtables.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smshandler.h"
#include "client/src/messaging/smsmodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_smswidget.h"

#include <QButtonGroup>
#include <QShowEvent>
#include "client/src/kit/wiring.h"

namespace {

Wiring::StaticHook<SMSWidget::MessageViewer> messageViewerHook("SMSWidget", "messageViewer");

// Returned by reference so that setMessageViewer() can assign through it; an empty function tests
// false, which is how callers detect that no viewer is set.
SMSWidget::MessageViewer &messageViewer()
{
    return *messageViewerHook;
}

} // namespace

SMSWidget::SMSWidget(QWidget *parent, bool asWindow) : QWidget(parent), ui(new Ui::SMSWidget)
{
    // Comes first: the handler takes ui->form, and setupUi() also connects the slots named
    // on_object_signal by name, so renaming one side breaks the link without a build error.
    ui->setupUi(this);
    m_handler = new SmsHandler(ui->form, this);
    if (asWindow)
        setWindowFlags(windowFlags() | Qt::Window | Qt::WindowMinimizeButtonHint);
    m_filters = new QButtonGroup(this);
    m_filters->setExclusive(false);
    m_filters->addButton(ui->filterSMS, 0);
    m_filters->addButton(ui->filterEmail, 1);
    connect(m_filters, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &SMSWidget::updateFilters);
    // What was just sent is on the server's list only once the handler is done.
    connect(m_handler, &SmsHandler::messageSent, this, &SMSWidget::getSMSList);
    ui->form->m_checkPhone = asWindow;
}

SMSWidget::~SMSWidget()
{
    delete ui;
}

void SMSWidget::setPatient(const Data::Patient &patient)
{
    m_handler->setPatient(patient);
    // Qt::Window is 0x1 and Qt::Dialog 0x3, so an embedded panel, with neither bit, leaves its
    // title alone.
    if (int(windowFlags()) & 0x3)
        setWindowTitle(windowTitle() + QStringLiteral(": ") + patient.fullName(false));
    getSMSList();
}

void SMSWidget::checkPhoneNumber()
{
    ui->form->checkPhoneNumber();
}

bool SMSWidget::sendMessage(const Data::SMS &message, QString *error)
{
    const QString failure = SmsHandler::send(message);
    if (error)
        *error = failure;
    return failure.isEmpty();
}

void SMSWidget::setMessageViewer(const MessageViewer &viewer)
{
    messageViewer() = viewer;
}


bool SMSWidget::viewMessage(const Data::SMS &message)
{
    if (!messageViewer())
        return false;
    messageViewer()(message);
    return true;
}

void SMSWidget::getSMSList()
{
    Socket *link = Socket::instance();
    if (!link)
        return;
    Data::Request request(Data::SMSListType);
    request.setParameter(QStringLiteral("patient"), m_handler->patient().id());
    link->sendTo(request, this, &SMSWidget::setSMSList);
}

void SMSWidget::setSMSList(const Data::Response &response)
{
    // A failed request keeps what is listed: an empty list would read as "nothing was sent".
    if (response.status() != Data::StatusSuccess) {
        Notifier::warning(this, QString(), tr("Sõnumite laadimine ebaõnnestus."));
        return;
    }
    CreateTables::createSMSList(response.data().value<Data::SMSList>());
    // The model is created on the first good answer and reloaded afterwards, so the view keeps its
    // model.
    if (auto *model = qobject_cast<SMSModel *>(ui->emailTreeView->model())) {
        model->reload();
        return;
    }
    // Kind 2 means both SMS and e-mail, the same code updateFilters() uses.
    auto *model = new SMSModel(int(m_handler->patient().id()), 2, 0, this);
    ui->emailTreeView->setModel(model);
    connect(ui->emailTreeView, &SMSManagerView::refreshView, this, &SMSWidget::getSMSList, Qt::UniqueConnection);
}

void SMSWidget::updateFilters(int checkBox)
{
    const bool sms = ui->filterSMS->isChecked();
    const bool email = ui->filterEmail->isChecked();
    int kind = 2;
    if (sms && !email)
        kind = 0;
    else if (email && !sms)
        kind = 1;
    else if (!sms && !email) {
        // At least one kind is always shown: the box just unticked comes back.
        (checkBox == 1 ? ui->filterEmail : ui->filterSMS)->setChecked(true);
        // setChecked() does not emit buttonClicked, so this slot is not entered again. Unticking
        // e-mail (id 1) with SMS already off gives kind 1.
        kind = checkBox == 1 ? 1 : 0;
    }
    if (auto *model = qobject_cast<SMSModel *>(ui->emailTreeView->model()))
        model->setFilter(kind, 0);
}

void SMSWidget::on_emailTreeView_clicked(const QModelIndex &index)
{
    auto *model = qobject_cast<SMSModel *>(ui->emailTreeView->model());
    if (!index.isValid() || !model || !messageViewer())
        return;
    messageViewer()(model->getSMS(index.row()));
}

void SMSWidget::on_form_msgInfoReady()
{
    getSMSList();
}

void SMSWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows keep what is typed: the form is cleared on the first one only.
    if (m_shown)
        return;
    m_shown = true;
    event->accept();
    ui->form->clearForm();
}
