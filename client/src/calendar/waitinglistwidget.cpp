/*
 * Shows the waiting list as cards and turns clicks into work on visits. The model holds the
 * entries, filters and sorting; the panel hands the calendar's context down to it and reads a
 * whole visit back from a row through Qt::UserRole. A new entry goes from the patient search,
 * through an id fetched over the socket, to the visit dialog; no code here inserts its row, since
 * the model follows the relay. The options menu works on copies of the model's settings, which go
 * back once an entry is chosen.
 */
#include "client/src/calendar/waitinglistwidget.h"

#include "ui_waitinglistwidget.h"

#include "client/src/calendar/appointcontextmenu.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendardelegate.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/pixmaps.h"
#include "client/src/calendar/waitinglistmodel.h"
#include "client/src/kit/secondclickguard.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/searchpatient.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

WaitingListWidget::WaitingListWidget(QWidget *parent, AppointManager *relay) : QWidget(parent), ui(new Ui::WaitingList)
{
    Pixmaps::instance(); // the calendar's resources (the icons of the form)
    // setupUi also connects slots such as on_list_clicked by name. No connect call here backs that
    // up, so renaming a slot or its form object would leave the click without effect.
    ui->setupUi(this);
    m_model = new WaitingListModel(this, relay);
    m_delegate = new CalendarDelegate(true, this, nullptr);
    ui->list->setModel(m_model);
    ui->list->setItemDelegate(m_delegate);
    // The grid takes drags only from the program's own views.
    ui->list->setProperty(AppointDragSource, true);
    m_releaseSpot = new ReleaseSpot(ui->list->viewport());
}

WaitingListWidget::~WaitingListWidget()
{
    // The form struct is no QObject, so no parent deletes it; the widgets it points to belong to
    // the panel.
    delete ui;
}

QTreeView *WaitingListWidget::list() const
{
    return ui->list;
}

void WaitingListWidget::setDoctorId(int doctorId)
{
    // The model just stores the id, so this call starts no reload.
    m_model->setDefaultDoctor(doctorId);
}

void WaitingListWidget::setDoctorIds(const QList<int> &doctorIds)
{
    // The set drops duplicates and the order of the list.
    m_model->setDoctors(QSet<int>(doctorIds.begin(), doctorIds.end()));
}

void WaitingListWidget::setFilterByDoctors(bool useDefaultDoctor)
{
    // on_addAppoint_clicked reads this flag back to decide whether a new visit gets the default
    // doctor.
    m_model->setUseDefaultDoctor(useDefaultDoctor);
}

void WaitingListWidget::setDateRange(const QDate &from, const QDate &to)
{
    m_model->setDateRange(from, to);
}

void WaitingListWidget::setConcealPatients(bool conceal)
{
    m_delegate->setConcealPatients(conceal);
    // Concealing changes the painting and not the model's data, so no model signal would repaint
    // the cards.
    ui->list->viewport()->update();
}

void WaitingListWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().brush(QPalette::Base));
}

void WaitingListWidget::on_addAppoint_clicked()
{
    auto *search = new SearchPatient(window());
    const int choice = search->execFor(SearchPatient::AddVisit, QString(), QString());
    Data::Patient patient;
    if (choice == SearchPatient::AddNew) {
        PatientDialog card;
        card.setAddVisitOffered(false);
        card.setPatient(Data::Patient(), false, false);
        card.queryInsuredStatus(true);
        card.exec();
        // An id of 0 means the card was left without a stored patient; the empty patient then ends
        // the handler below.
        if (card.patient().id() != 0)
            patient = card.patient();
    } else if (choice == SearchPatient::Chosen && search->patient().id() != 0) {
        patient = search->patient();
    }
    // The chosen patient has been copied by now, and deleting here covers the early returns that
    // follow.
    search->deleteLater();
    Socket *link = Socket::instance();
    if (patient.id() == 0 || !link)
        return;
    Data::Appoint appoint;
    appoint.setAction(2);
    // 10 is one of the two statuses the model counts as waiting, the other being 0.
    appoint.setAppStatusId(10);
    appoint.setAppReasonId(61);
    appoint.setAppPat(patient);
    if (m_model->useDefaultDoctor())
        appoint.setAppDoc(quint16(m_model->defaultDoctor()));
    Data::Request request(Data::AppointType, QString());
    request.setParameter(QStringLiteral("patientId"), patient.id());
    const Data::Response answer = link->send(request, 20000).waitForResult(5000, Data::Response());
    // The visit needs its id before the dialog opens. An answer that is no number gives 0, and the
    // handler stops without a dialog.
    const quint32 id = answer.data().toUInt();
    if (id == 0)
        return;
    appoint.setAppId(id);
    appoint.setAppClinicId(quint16(Socket::clinic().id()));
    appoint.setCreatedBy(quint16(Socket::user().id()));
    appoint.setCreatedDate(Socket::dateTime());
    appoint.setChangedBy(0);
    auto *dialog = new AppointDialog(window());
    dialog->setObjectName(QStringLiteral("waitingAppointDialog"));
    // The buttons are looked up by object name in this one dialog; a name that is not found is
    // passed over.
    for (const char *name : {"buttonSaveAdd", "buttonSaveTooth"}) {
        if (auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(name)))
            button->hide();
    }
    // The dialog runs only if it takes the visit. A visit it has already marked as saved is not
    // written a second time.
    if (dialog->setAppoint(appoint, QModelIndex()) && dialog->exec() == QDialog::Accepted && !dialog->m_saved)
        AppointManager::instance()->write(dialog->m_appoint);
    dialog->deleteLater();
}

void WaitingListWidget::on_list_clicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const Data::Appoint appoint = index.data(Qt::UserRole).value<Data::Appoint>();
    if (appoint.appId() == 0)
        return;
    // The menu is built but not shown: a click runs its default action, the same one the menu
    // would offer.
    AppointContextMenu menu(appoint, this);
    if (!menu.defaultAction())
        return;
    // The entry's window opens under the pointer on the click's release: a second click at that
    // spot would land in it.
    if (const std::optional<QPoint> spot = m_releaseSpot->take())
        SecondClickGuard::arm(this, *spot);
    menu.runAction(menu.defaultAction()->data().toInt());
}

void WaitingListWidget::on_list_customContextMenuRequested(const QPoint &pos)
{
    const QModelIndex index = ui->list->indexAt(pos);
    if (!index.isValid() || Socket::user().level() == 0)
        return;
    const Data::Appoint appoint = index.data(Qt::UserRole).value<Data::Appoint>();
    // An entry without a patient gets no menu, even if it has an id.
    if (appoint.appId() == 0 || appoint.patientId() == 0)
        return;
    AppointContextMenu menu(appoint, this);
    SecondClickGuard::watchMenu(&menu, this);
    // The position is relative to the viewport, as indexAt expects, so it must be mapped from
    // there and not from the list.
    menu.exec(ui->list->viewport()->mapToGlobal(pos));
}

void WaitingListWidget::on_options_clicked()
{
    WaitingListOptionsMenu menu;
    menu.setFilters(m_model->filters());
    menu.setSortMode(m_model->sorting());
    menu.setSortTag(m_model->sortTag());
    SecondClickGuard::watchMenu(&menu, this);
    if (!menu.chooseOptions(ui->options->mapToGlobal(QPoint(ui->options->width(), 0))))
        return;
    // Both settings are handed back whatever was chosen; the setters ignore an unchanged value, so
    // one choice causes no needless reload.
    m_model->setFilters(menu.filters());
    m_model->setSorting(menu.sortMode(), menu.sortTag());
}

// ---- the options menu ----

WaitingListOptionsMenu::WaitingListOptionsMenu(QWidget *parent) : QMenu(parent) {}

void WaitingListOptionsMenu::addCaption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setMargin(3);
    auto *caption = new QWidgetAction(this);
    caption->setDefaultWidget(label);
    // Disabled, the caption cannot be chosen and serves as a heading.
    caption->setEnabled(false);
    addAction(caption);
}

void WaitingListOptionsMenu::build()
{
    // Without this a second build would double the entries.
    clear();
    QList<QAction *> tags;
    for (int tag = 0; tag <= 14; ++tag) {
        const QByteArray n = QByteArray::number(tag);
        const QString name = Socket::value("Tags/name" + n, Data::FirmLevel, QString()).toString();
        const QString letter = Socket::value("Tags/letter" + n, Data::FirmLevel, QString()).toString();
        const QString icon = Socket::value("Tags/icon" + n, Data::FirmLevel, QString()).toString();
        // A name alone does not bring a tag into the menu; it needs a letter or an icon.
        if (letter.isEmpty() && icon.isEmpty())
            continue;
        QStringList text;
        if (!letter.isEmpty())
            text << QStringLiteral("( %1 )").arg(letter);
        if (!name.isEmpty())
            text << name;
        auto *action = new QAction(QIcon(QStringLiteral(":/images/images/") + icon), text.join(QLatin1Char(' ')), this);
        // The kind and the number share one integer: tag 3 is stored as 0x40003, which apply
        // splits again.
        action->setData(tag + TagKind);
        tags << action;
    }
    // Tags are gathered first so that the sorting section, with its default entry, is left out
    // when there are none.
    if (!tags.isEmpty()) {
        addCaption(tr("Järjesta esimesena"));
        addAction(tr("Vaikimisi"))->setData(SortModeKind | 1);
        addActions(tags);
    }
    addCaption(tr("Kuva visiidid, kus"));
    static const struct
    {
        const char *text;
        int bit;
    } filterList[] = {{QT_TR_NOOP("raviarst määratud"), 1}, {QT_TR_NOOP("raviarst määramata"), 4},
                      {QT_TR_NOOP("aeg määratud"), 8},      {QT_TR_NOOP("aeg määramata"), 16}};
    for (const auto &filter : filterList) {
        QAction *action = addAction(tr(filter.text));
        action->setCheckable(true);
        // With filters 25 (1 + 8 + 16) the entry of bit 4 starts unchecked and the other three
        // checked.
        action->setChecked(m_filters & filter.bit);
        action->setData(filter.bit + FilterKind);
    }
}

void WaitingListOptionsMenu::apply(QAction *action)
{
    if (!action)
        return;
    const int data = action->data().toInt();
    const int value = data & 0xFFFF;
    switch (data & 0xFF0000) {
    case FilterKind:
        // The menu has toggled the entry before apply sees it, so this is the new state:
        // unchecking bit 4 turns 29 into 25.
        if (action->isChecked())
            m_filters |= value;
        else
            m_filters &= ~value;
        break;
    case SortModeKind:
        m_sortMode = value;
        break;
    case TagKind:
        // Choosing a tag also switches to mode 2, while the default entry sets mode 1 and keeps
        // the last tag.
        m_sortMode = 2;
        m_sortTag = quint8(value & 0xFF);
        break;
    default:
        break;
    }
}

QAction *WaitingListOptionsMenu::chooseOptions(const QPoint &pos)
{
    // Must be set before exec, because showEvent reads it. A dismissed menu returns null, which
    // apply ignores and the panel takes as no change.
    m_popupPos = pos;
    build();
    QAction *chosen = exec(pos);
    apply(chosen);
    return chosen;
}

void WaitingListOptionsMenu::showEvent(QShowEvent *event)
{
    // The options button sits at the bottom of the panel: the menu opens upwards.
    if (!m_popupPos.isNull())
        move(m_popupPos.x(), m_popupPos.y() - height());
    // With the point at y 700 and a height of 180, the menu has been moved to y 520, its lower
    // edge at the point. A point of (0, 0) counts as null and leaves it where exec put it.
    QMenu::showEvent(event);
}
