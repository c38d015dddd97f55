/*
 * A dialog that shows a notice thread and sends a reply, or composes a new thread. Each
 * constructor builds the models, connects the group counts, preselects and locks receivers, and
 * then switches userSelection on so that later clicks obey the locks. Sending runs from verify()
 * through a queued accept() into done(), which builds the outgoing message from the fields and the
 * selection and writes it to the socket. Closing goes through confirmClose(), and the dialog
 * deletes itself afterwards, so it must be created on the heap. Cards and appointments are opened
 * through the shared NotificationHooks.
 */
#include "client/src/messaging/notificationwidget.h"

#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/notificationreceivers.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/records/appoint.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_notificationwidget.h"

#include <QCloseEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include "client/src/kit/wiring.h"

// Outside any namespace: the resource's initialiser is declared at global scope.
static void initNoticeIcons()
{
    Q_INIT_RESOURCE(messaging);
}

namespace {

// One question for the whole process; while it is empty, confirmClose() shows its own message box.
std::function<bool(QWidget *)> &closeQuestion()
{
    static std::function<bool(QWidget *)> question;
    return question;
}

int &appointmentTimeout()
{
    static int ms = 5000;
    return ms;
}

// The stored text of an entry as plain text: its line breaks, and the five entities the
// composer writes.
QStringList storedLines(const QString &stored)
{
    QStringList lines = stored.split(QStringLiteral("<br>"));
    for (QString &line : lines) {
        line.replace(QLatin1String("&lt;"), QLatin1String("<"));
        line.replace(QLatin1String("&gt;"), QLatin1String(">"));
        line.replace(QLatin1String("&quot;"), QLatin1String("\""));
        line.replace(QLatin1String("&#39;"), QLatin1String("'"));
        // The ampersand has to come last. A typed "&lt;" is stored as "&amp;lt;", and this order
        // gives back "&lt;"; with the ampersand first, the result would be decoded a second time
        // into "<".
        line.replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return lines;
}

} // namespace

// The table is shared by all dialogs, and its entries may be empty, so callers test a hook before
// they use it.
NotificationHooks &NotificationHooks::installed()
{
    static NotificationHooks hooks;
    return hooks;
}

bool canOpenTreatmentCard()
{
    if (Socket::user().level() & Data::User::DoctorLevel)
        return true;
    return Socket::value("ToothDialog/showReg", Data::FirmLevel, false).toBool();
}

NotificationWidget::NotificationWidget(const Data::Message &message, QWidget *parent)
    : QDialog(parent), ui(new Ui::NotificationWidget), m_message(message)
{
    initNoticeIcons();
    ui->setupUi(this);
    if (m_message.patient().id() != 0 && PatientListModel::shared())
        m_message.setPatient(PatientListModel::shared()->patient(uint(m_message.patient().id()), 2));
    // Reads the patient from m_message to set the buttons, so the patient has to be settled before
    // this call.
    initModels(false);
    // Connected before the first selection below, or the group counts would miss the preselected
    // receivers.
    connect(m_selection, &QItemSelectionModel::selectionChanged, m_receiversModel, &NotificationReceiversModel::updateGroups);

    const uint patientId = uint(m_message.patient().id());
    if (patientId != 0)
        ui->patient->selectPatient(patientId);
    // A patient with an id but no name is shown as deleted. This must follow initModels(), which
    // may have enabled both buttons on the strength of the id alone.
    if (m_message.patient().fullName(false).trimmed().isEmpty()) {
        if (patientId != 0)
            ui->patient->setText(tr("Kustutatud patsient"));
        ui->patientInfo->setEnabled(false);
        ui->patientCard->setEnabled(false);
    }
    const int topic = ui->topic->findData(m_message.topicId(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (topic >= 0)
        ui->topic->setCurrentIndex(topic);
    ui->tags->setText(m_message.tags());
    for (quint32 receiver : m_message.receivers()) {
        const QModelIndex index = m_receiversModel->indexOfUser(int(receiver));
        if (!index.isValid())
            continue;
        NotificationReceiversModel::node(index)->locked = true;
        m_selection->select(index, QItemSelectionModel::Select);
    }
    // From here on select() applies the locks and expands groups; during the preselection above it
    // passed requests straight through.
    m_selection->userSelection = true;
    ui->messages->setHtml(threadHtml());
    connect(ui->messages, &QTextBrowser::anchorClicked, this, &NotificationWidget::anchorClicked);
    ui->receivers->expandAll();
    connect(ui->send, &QPushButton::clicked, this, &NotificationWidget::verify);
    // Queued, so the scrolling runs from the event loop after construction, when the text's scroll
    // range can be known.
    QMetaObject::invokeMethod(this, &NotificationWidget::scrollToBottom, Qt::QueuedConnection);
}

NotificationWidget::NotificationWidget(QWidget *parent, uint patientId) : QDialog(parent), ui(new Ui::NotificationWidget)
{
    initNoticeIcons();
    ui->setupUi(this);
    initModels(true);
    connect(m_selection, &QItemSelectionModel::selectionChanged, m_receiversModel, &NotificationReceiversModel::updateGroups);
    connect(ui->send, &QPushButton::clicked, this, &NotificationWidget::verify);
    connect(ui->patient, &SearchPatientEdit::selected, this, &NotificationWidget::patient_changed);
    // A new thread has no thread to show.
    ui->verticalLayout->removeWidget(ui->messages);
    delete ui->messages;
    // The null pointer is what scrollToBottom() tests.
    ui->messages = nullptr;
    // The author always receives the thread.
    const quint32 self = quint32(Socket::user().id());
    m_message.setReceivers({self});
    const QModelIndex own = m_receiversModel->indexOfUser(int(self));
    if (own.isValid()) {
        NotificationReceiversModel::node(own)->locked = true;
        m_selection->select(own, QItemSelectionModel::Select);
    }
    m_selection->userSelection = true;
    if (patientId != 0)
        ui->patient->selectPatient(patientId);
    ui->receivers->expandAll();
}

NotificationWidget::~NotificationWidget()
{
    delete ui;
}

// Expects ui to be set up. The models are children of widgets in the dialog or are tied to the
// receivers model, and the callers make their connections afterwards.
void NotificationWidget::initModels(bool newThread)
{
    m_receiversModel = new NotificationReceiversModel(ui->receivers);
    ui->receivers->setModel(m_receiversModel);
    m_selection = new NotificationReceiverSelectionModel(m_receiversModel);
    // Must follow setModel(), which gives the view a fresh selection model of its own and would
    // replace this one.
    ui->receivers->setSelectionModel(m_selection);
    // The topic's id has to be readable under Qt::UserRole, where the constructor looks a topic up
    // and done() reads the chosen one.
    auto *topics = new QSqlQueryModelEx(1, ui->topic);
    topics->setQuery(QStringLiteral("SELECT topic, id FROM messageTopic"));
    ui->topic->setModel(topics);
    if (!newThread) {
        ui->patient->setEnabled(false);
        const bool hasPatient = m_message.patient().id() != 0;
        const NotificationHooks &hooks = NotificationHooks::installed();
        ui->patientInfo->setEnabled(hasPatient && hooks.openPatientCard);
        ui->patientCard->setEnabled(hasPatient && canOpenTreatmentCard() && hooks.openTreatmentCard);
        ui->topic->setEnabled(false);
        ui->tags->setReadOnly(true);
        ui->message->setFocus();
    }
    // The hidden field still holds the tags: done() reads them from it for a new thread.
    ui->tags->hide();
    ui->tagsLabel->hide();
}

// Adds a locked receiver to those already selected. An id that is not among the offered users
// changes no selection, and done() takes the receivers from the selection, not from the list
// stored here.
void NotificationWidget::setReceiver(uint userId)
{
    m_message.setReceivers({quint32(userId)});
    const QModelIndex index = m_receiversModel->indexOfUser(int(userId));
    if (index.isValid()) {
        // Switched off so that the request reaches Qt unchanged, even if the user is locked
        // already.
        m_selection->userSelection = false;
        m_selection->select(index, QItemSelectionModel::Select);
        NotificationReceiversModel::node(index)->locked = true;
    }
    m_selection->userSelection = true;
}

// Escaping comes before the line breaks, or the <br> marks would be escaped as well. "a<b" and "c"
// on two lines become "a&lt;b<br>c", which entryText() turns back.
QString NotificationWidget::entryHtml(const QString &plainText)
{
    return plainText.trimmed().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString NotificationWidget::entryText(const QString &stored)
{
    return storedLines(stored).join(QLatin1Char('\n'));
}

QString NotificationWidget::threadHtml() const
{
    QString html = QStringLiteral("<style>.alt { background-color: #eee; } p { padding-left: 3px; } </style>");
    bool alternate = true;
    for (const Data::Message::MessageData &entry : m_message.data()) {
        // Flips before any entry is left out: the first entry is plain, the second grey, and an
        // omitted entry still uses up its turn.
        alternate = !alternate;
        QString sender;
        if (entry.fromId == 0) {
            sender = tr("Server");
        } else {
            // The name comes from the receivers tree, so an entry whose author is not offered
            // there is left out of the thread.
            const QModelIndex index = m_receiversModel->indexOfUser(int(entry.fromId));
            if (!index.isValid())
                continue;
            sender = index.data().toString();
        }
        // Whoever wrote the entry, it is shown as text: only its line breaks stay markup.
        QStringList lines = storedLines(entry.message);
        for (QString &line : lines)
            line = line.toHtmlEscaped();
        const QString cls = alternate ? QStringLiteral(" class=\"alt\"") : QString();
        // This form of arg() fills all four places in one pass, so a "%1" typed in a message stays
        // as it is.
        html += QStringLiteral("<p%1><span%1><b>%2 (%3)</b></span><br>%4</p>")
                    .arg(cls, sender.toHtmlEscaped(), QLocale().toString(entry.time, QStringLiteral("dd.MM.yyyy hh:mm")), lines.join(QStringLiteral("<br>")));
    }
    return html;
}

void NotificationWidget::scrollToBottom()
{
    if (ui->messages)
        ui->messages->verticalScrollBar()->setValue(ui->messages->verticalScrollBar()->maximum());
}

uint NotificationWidget::ipv4toDecimal(const QString &ipv4)
{
    const QStringList parts = ipv4.split(QLatin1Char('.'));
    if (parts.size() == 4) {
        quint64 value = 0;
        for (const QString &part : parts)
            value = value * 256 + part.toUInt();
        return uint(value);
    }
    return ipv4.toUInt();
}

void NotificationWidget::anchorClicked(const QUrl &url)
{
    if (url.scheme() != QLatin1String("appointment"))
        return;
    const uint appointmentId = ipv4toDecimal(url.host(QUrl::FullyDecoded));
    const NotificationHooks &hooks = NotificationHooks::installed();
    // Tested before the request, so no call is made when its answer could not be shown.
    if (!hooks.openAppointment)
        return;
    Data::Request request(Data::ClientAppointListType, QString());
    request.setParameter(QStringLiteral("appointId"), appointmentId);
    Socket *link = m_link ? m_link : Socket::instance();
    Data::Appoint appoint;
    if (link) {
        // Waits for the answer up to the timeout. On a failure, an empty list or a zero id, the
        // hook below still runs, with a default appointment.
        const Data::Response response = link->call(this, request, appointmentTimeout());
        const auto list = response.data().value<Data::AppointList>();
        if (response.status() == Data::StatusSuccess && !list.isEmpty() && list.first().id() != 0)
            appoint = list.first();
    }
    hooks.openAppointment(this, appoint);
}

// The patient chosen in the field wins; the message's own patient serves while the field holds
// none.
Data::Patient NotificationWidget::shownPatient() const
{
    return ui->patient->patient().id() != 0 ? ui->patient->patient() : m_message.patient();
}

void NotificationWidget::patient_changed(const Data::Patient &pat)
{
    // Stricter than initModels(): a patient without a name leaves both buttons disabled.
    const bool named = pat.id() != 0 && !pat.fullName(false).trimmed().isEmpty();
    const NotificationHooks &hooks = NotificationHooks::installed();
    ui->patientInfo->setEnabled(named && hooks.openPatientCard);
    ui->patientCard->setEnabled(named && canOpenTreatmentCard() && hooks.openTreatmentCard);
}

void NotificationWidget::on_patientInfo_clicked()
{
    const NotificationHooks &hooks = NotificationHooks::installed();
    if (hooks.openPatientCard)
        hooks.openPatientCard(this, shownPatient());
}

void NotificationWidget::on_patientCard_clicked()
{
    const NotificationHooks &hooks = NotificationHooks::installed();
    if (!hooks.openTreatmentCard)
        return;
    // Read once, so that date and start time belong to the same moment even around midnight.
    const QDateTime now = Socket::dateTime();
    Data::Appoint appoint(0, shownPatient());
    appoint.setAppDate(now.date());
    appoint.setAppStart(now.time());
    if (hooks.issuerClinic)
        appoint.setAppClinicId(hooks.issuerClinic());
    hooks.openTreatmentCard(this, appoint);
}

void NotificationWidget::verify()
{
    // A text of blanks is no notice.
    if (ui->message->toPlainText().trimmed().isEmpty()) {
        Questions::warn(this, tr("Viga"), tr("Viga teate saatmisel:") + QLatin1Char('\n') + tr("Teate text ei tohi olla tühi."));
        return;
    }
    // Queued, so the click handler returns first. accept() then calls done() with a non-zero
    // result, and the sending happens there.
    QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

// A non-zero result sends the notice first; zero just closes. m_finished keeps a second call from
// sending the same notice again.
void NotificationWidget::done(int result)
{
    if (result != 0 && !m_finished) {
        // Works on a copy, so a failed write leaves m_message unchanged and the user can press
        // send again.
        Data::Message sent = m_message;
        // A reply keeps the topic, patient and tags of its thread; a new thread, with id 0, takes
        // them from the fields.
        if (m_message.id() == 0) {
            sent.setTopicId(quint16(ui->topic->currentIndex() >= 0 ? ui->topic->currentData(Qt::UserRole).toUInt() : 0));
            sent.setPatient(ui->patient->patient());
            sent.setTags(ui->tags->text());
        }
        Data::Message::MessageData entry;
        entry.message = entryHtml(ui->message->toPlainText());
        // Replaces the entries copied from the thread, so the new text alone is sent and not the
        // history.
        sent.setData(Data::Message::DataList{entry});
        sent.setFlag(1);
        QList<quint32> receivers;
        for (const QModelIndex &index : m_selection->selectedIndexes()) {
            const int userId = index.data(Qt::UserRole).toInt();
            // Groups carry -1 and are dropped here if one is selected.
            if (userId > 0)
                receivers << quint32(userId);
        }
        sent.setReceivers(receivers);
        Socket *link = m_link ? m_link : Socket::instance();
        // A notice that did not go out is not closed away: the user is told and keeps the text.
        if (!link || !link->write(QVariant::fromValue(sent))) {
            Questions::warn(this, tr("No connection"), LinkTexts::linkDown());
            return;
        }
        m_finished = true;
    }
    QDialog::done(result);
    deleteLater();
}

// Returns true when the dialog may close. Fewer than five characters, blanks included, are given
// up without asking: "tere" closes at once, "tere!" brings the question.
bool NotificationWidget::confirmClose()
{
    if (ui->message->toPlainText().size() < 5)
        return true;
    if (closeQuestion())
        return closeQuestion()(this);
    QMessageBox box(QMessageBox::Question, tr("Kas soovite teated sulgeda?"), tr("Sulgemisel koostatud teade ei salvestu."),
                    QMessageBox::NoButton, this);
    QPushButton *close = box.addButton(tr("Sulgen teated"), QMessageBox::ActionRole);
    box.addButton(tr("Katkestan"), QMessageBox::ActionRole);
    box.exec();
    // Any way out of the box other than the first button keeps the dialog open.
    return box.clickedButton() == close;
}

// Does not call QDialog's own handler, which would go through reject() and ask the user a second
// time.
void NotificationWidget::closeEvent(QCloseEvent *e)
{
    if (!confirmClose()) {
        e->ignore();
        return;
    }
    e->accept();
    // This path bypasses done(), so the deletion is scheduled here; after a finished send done()
    // has scheduled it already.
    if (!m_finished)
        deleteLater();
}

void NotificationWidget::reject()
{
    // The zero result makes done() skip the sending.
    if (confirmClose())
        done(0);
}

// Applies to all dialogs, open ones included; an empty function brings the message box back.
void NotificationWidget::setCloseQuestion(const std::function<bool(QWidget *)> &question)
{
    closeQuestion() = question;
}

// In milliseconds, read anew at each click on an appointment link.
void NotificationWidget::setAppointmentTimeout(int ms)
{
    appointmentTimeout() = ms;
}

ZUVELO_WIRED_TABLE("NotificationHooks", NotificationHooks::installed())
