/*
 * Keeps the panel's list of notice threads in step with the server. Pushes arrive in
 * notification(), which stores them in the model, sorts it and redraws the unread badge. What the
 * user does goes the other way: the change is sent with write(), put into the model, and the badge
 * is counted anew. A thread's flag carries its state, 1 for unread and 2 for read, and the same
 * field tells the server what to do. The link may be null, so code that sends has to check it or
 * go through write().
 */
#include "client/src/messaging/notificationlist.h"

#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/notification.h"
#include "client/src/messaging/notificationmodel.h"
#include "client/src/messaging/notificationwidget.h"
#include "ui_notificationlist.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSystemTrayIcon>

// Outside any namespace: the resource initialisers are declared at global scope.
static void initListIcons()
{
    // Resources in a static library are not registered by themselves. Calling this again does no
    // harm, so both users of the icons simply call it.
    Q_INIT_RESOURCE(messaging);
    Q_INIT_RESOURCE(kit);
}

namespace {

NotificationList::ThreadOpener &threadOpener()
{
    static NotificationList::ThreadOpener opener;
    return opener;
}

} // namespace

// Without a link from the caller the program's own is taken. That may be null too, and then the
// panel works on its local rows alone.
NotificationList::NotificationList(QWidget *parent, QSystemTrayIcon *tray, Socket *link)
    : QWidget(parent), ui(new Ui::NotificationList), m_tray(tray), m_link(link ? link : Socket::instance())
{
    initListIcons();
    ui->setupUi(this);
    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setDuration(250);

    m_model = new NotificationModel(this, false);
    ui->list->setModel(m_model);
    ui->list->setSortingEnabled(true);
    // The hidden column holds the unread mark. unreadCount() reads it and the marking methods
    // write it, so it must stay in the model.
    ui->list->hideColumn(2);
    QHeaderView *header = ui->list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSortIndicator(1, Qt::DescendingOrder);
    // sortRows() goes by these two fields after each push, so they have to agree with the arrow in
    // the header: newest first.
    m_model->m_sortColumn = 1;
    m_model->m_sortOrder = Qt::DescendingOrder;

    if (m_link) {
        connect(m_link, &Socket::receivedNotification, this, &NotificationList::notification);
        m_link->write(QVariant::fromValue(Data::MessageList()));
    }
}

NotificationList::~NotificationList()
{
    delete ui;
}

void NotificationList::setThreadOpener(const ThreadOpener &opener)
{
    threadOpener() = opener;
}

// Sends the thread without its entries, as the id and the flag are what matters here. The flags
// sent are 2 for read, 3 for removed and 5 for unread. The caller's thread is left as it was;
// false means there is no link or the link did not take the message.
bool NotificationList::write(const Data::Message &thread, quint8 flag)
{
    Data::Message copy = thread;
    copy.setData({});
    copy.setFlag(flag);
    return m_link && m_link->write(QVariant::fromValue(copy));
}

void NotificationList::showTray(const QString &text, int msecs)
{
    // Several tray messages may appear before one is clicked. The unique connection lets them
    // share one click, which opens the panel.
    if (m_tray) {
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, qOverload<>(&NotificationList::setVisibleAnimate),
                Qt::UniqueConnection);
    }
    Notification::showTrayMessage(m_tray, QStringLiteral("Zuvelo"), text, msecs);
}

void NotificationList::setVisibleAnimate()
{
    setVisibleAnimate(true);
}

void NotificationList::setVisibleAnimate(bool visible)
{
    // Done before the early return, so that a panel opened by hand also ends the waiting for a
    // tray click.
    if (m_tray)
        disconnect(m_tray, &QSystemTrayIcon::messageClicked, this, qOverload<>(&NotificationList::setVisibleAnimate));
    if (visible == isVisible())
        return;
    // The panel is 250 wide and stays at the right edge while its height grows. In a parent of
    // 1000 by 600 it goes from (750, 0, 250, 0) to (750, 0, 250, 600); closing plays the same
    // values backwards.
    const QWidget *owner = parentWidget();
    const int width = owner ? owner->width() : 250;
    const int height = owner ? owner->height() : 0;
    m_animation->stop();
    m_animation->setStartValue(QRect(width - 250, 0, 250, 0));
    m_animation->setEndValue(QRect(width - 250, 0, 250, height));
    m_animation->setDirection(visible ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_animation->start();
    if (visible) {
        // The connection left from the last closing has to go, or the panel would hide itself as
        // soon as it had slid in.
        disconnect(m_animation, &QAbstractAnimation::finished, this, &QWidget::hide);
        show();
    } else {
        // Hiding waits for the end of the animation; hidden at once, the panel would vanish
        // without sliding.
        connect(m_animation, &QAbstractAnimation::finished, this, &QWidget::hide, Qt::UniqueConnection);
    }
}

QString NotificationList::trayText(const Data::Message &message)
{
    const Data::Message::DataList entries = message.data();
    // A thread without entries names no one.
    if (entries.isEmpty())
        return tr("Teil on uus teade");
    // The tray shows text: the stored entry without its markup.
    QString text = NotificationWidget::entryText(entries.last().message);
    // Exactly 50 characters stay whole; 51 become the first 50 and three dots.
    if (text.size() > 50)
        text = text.left(50) + QStringLiteral("...");
    QString name;
    if (Model *shared = Model::instance()) {
        // The sender's id is searched in column 0 and the name read from column 1 of the same row.
        // Without a shared model, a hit or a name, the general text is used, and the message's
        // wording is not shown either.
        QSqlQueryModelEx *doctors = shared->doctorsQueryModel(0, {}, QStringLiteral("lastname|firstname"));
        const QModelIndexList hits = doctors->match(doctors->index(0, 0), Qt::DisplayRole, entries.last().fromId, 1,
                                                    Qt::MatchExactly | Qt::MatchRecursive);
        if (!hits.isEmpty())
            name = doctors->index(hits.first().row(), 1).data().toString();
    }
    if (name.isEmpty())
        return tr("Teil on uus teade");
    // Both values go in with one arg() call. In two calls a "%2" inside the name would be taken
    // for the place of the text.
    return tr("%1 saatis teate:\n%2").arg(name, text);
}

void NotificationList::storeMessage(const Data::Message &message)
{
    // One thread has one row: a known id is rewritten in place, a new one goes to the end. The
    // caller sorts afterwards.
    const int stored = m_model->rowOfThread(message.id());
    if (stored >= 0) {
        m_model->setData(m_model->index(stored, 0), QVariant::fromValue(message), Qt::EditRole);
        return;
    }
    const int row = m_model->rowCount();
    m_model->insertRows(row, 1);
    m_model->setData(m_model->index(row, 0), QVariant::fromValue(message), Qt::EditRole);
}

void NotificationList::notification(const QVariant &message)
{
    if (message.userType() == Data::MessageListMetaTypeId) {
        m_model->storeThreads(message.value<Data::MessageList>());
        // The flag is read before it is cleared, so the tray tells the number of unread threads
        // for the first list and not for later ones.
        const bool first = m_firstLoad;
        m_firstLoad = false;
        updateUnreadBadge(first);
        m_model->sortRows(true);
        return;
    }
    if (message.userType() != Data::MessageMetaTypeId)
        return;
    const Data::Message thread = message.value<Data::Message>();
    // Flag 4 is the server's order to drop the thread. Nothing is sent back, and an id that is not
    // listed is no error.
    if (thread.flag() == 4) {
        const int row = m_model->rowOfThread(thread.id());
        if (row >= 0)
            m_model->removeRows(row, 1);
        updateUnreadBadge(false);
        return;
    }
    storeMessage(thread);
    // A push with another flag, such as a thread marked read, updates its row without a tray
    // message.
    if (thread.flag() == 1)
        showTray(trayText(thread), 10000);
    // A new entry changes the thread's time and so perhaps its place.
    m_model->sortRows(true);
    updateUnreadBadge(false);
}

int NotificationList::unreadCount() const
{
    int count = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->index(row, 2).data().toBool())
            ++count;
    }
    return count;
}

QPixmap NotificationList::badgePixmap(int count)
{
    // This method is static and may run before any panel was constructed.
    initListIcons();
    QPixmap pixmap(QStringLiteral(":/images/images/mail_32x32.png"));
    if (count < 1 || pixmap.isNull())
        return pixmap;
    // The badge sits in the lower right corner, larger for two digits but with smaller type. On a
    // 32 pixel icon, 5 gets a circle of 24 at (8, 8) with 24 pixel type; 12 gets one of 29 at (3,
    // 3) with 21 pixel type.
    const double scale = count < 10 ? 0.75 : 0.9;
    const int width = qRound(pixmap.width() * scale);
    const int height = qRound(pixmap.height() * scale);
    const QRect badge(pixmap.width() - width, pixmap.height() - height, width, height);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawEllipse(badge);
    QFont font;
    font.setWeight(75);
    font.setPixelSize(count < 10 ? height : int(height * 0.75));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    return pixmap;
}

void NotificationList::updateUnreadBadge(bool firstLoad)
{
    // The first action added to this widget carries the badge. Without one, the window alert and
    // the tray message are left out as well.
    if (actions().isEmpty())
        return;
    const int count = unreadCount();
    if (count >= 1) {
        // A duration of 0 keeps the alert on until the window is activated.
        QApplication::alert(window(), 0);
        if (firstLoad)
            showTray(tr("Teil on %1 lugemata %2").arg(count).arg(count == 1 ? tr("teade") : tr("teadet")), 5000);
    }
    actions().first()->setIcon(QIcon(badgePixmap(count)));
}

QModelIndexList NotificationList::selectedRows() const
{
    return ui->list->selectionModel() ? ui->list->selectionModel()->selectedRows(0) : QModelIndexList();
}

void NotificationList::markRead(const QModelIndexList &indexes)
{
    for (const QModelIndex &index : indexes) {
        Data::Message thread = index.data(Qt::UserRole).value<Data::Message>();
        // Threads that are already read are passed over, so a mixed selection sends nothing
        // needless to the server.
        if (thread.flag() != 1)
            continue;
        thread.setFlag(2);
        write(thread, 2);
        m_model->setData(m_model->index(index.row(), 2), false, Qt::EditRole);
        // The stored thread must get the new flag too: the next marking decides by the flag in
        // Qt::UserRole, not by column 2. setData() does not sort, so the remaining indexes still
        // point at their rows.
        m_model->setData(m_model->index(index.row(), 0), QVariant::fromValue(thread), Qt::EditRole);
    }
    updateUnreadBadge(false);
    ui->list->clearSelection();
}

void NotificationList::markUnread(const QModelIndexList &indexes)
{
    for (const QModelIndex &index : indexes) {
        Data::Message thread = index.data(Qt::UserRole).value<Data::Message>();
        if (thread.flag() != 2)
            continue;
        thread.setFlag(1);
        m_model->setData(m_model->index(index.row(), 2), true, Qt::EditRole);
        m_model->setData(m_model->index(index.row(), 0), QVariant::fromValue(thread), Qt::EditRole);
        // The request to the server is 5, while the row keeps 1, the flag of an unread thread.
        write(thread, 5);
    }
    updateUnreadBadge(false);
    ui->list->clearSelection();
}

void NotificationList::on_add_clicked()
{
    if (threadOpener()) {
        // A null thread asks the opener for a new notice.
        threadOpener()(this, nullptr);
        return;
    }
    auto *dialog = new NotificationWidget(this, 0);
    dialog->setLink(m_link);
    dialog->open();
}

void NotificationList::on_list_doubleClicked(const QModelIndex &index)
{
    // The keyboard can bring an invalid index here when no row is current; its value is empty and
    // the method ends.
    const QVariant value = index.data(Qt::UserRole);
    if (value.userType() != Data::MessageMetaTypeId)
        return;
    const Data::Message thread = value.value<Data::Message>();
    if (threadOpener()) {
        threadOpener()(this, &thread);
    } else {
        auto *dialog = new NotificationWidget(thread, this);
        dialog->setLink(m_link);
        dialog->open();
    }
    // Opening an unread thread marks it read, with the same steps as markRead() but without
    // clearing the selection.
    if (thread.flag() == 1) {
        Data::Message read = thread;
        read.setFlag(2);
        write(read, 2);
        m_model->setData(m_model->index(index.row(), 2), false, Qt::EditRole);
        m_model->setData(m_model->index(index.row(), 0), QVariant::fromValue(read), Qt::EditRole);
        updateUnreadBadge(false);
    }
}

void NotificationList::on_list_pressed(const QModelIndex &index)
{
    Q_UNUSED(index)
    if (QApplication::mouseButtons() != Qt::RightButton)
        return;
    QMenu menu(this);
    QAction *read = menu.addAction(tr("&Märgi sõnumid loetuks"));
    read->setStatusTip(tr("Märgi sõnumid loetuks"));
    read->setData(1);
    QAction *unread = menu.addAction(tr("&Märgi sõnumid mitteloetuks"));
    unread->setStatusTip(tr("Märgi sõnumid mitteloetuks"));
    unread->setData(2);
    // exec() returns null when the menu is closed without a choice. The menu acts on all selected
    // rows, not just on the pressed one.
    QAction *chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    if (chosen->data().toInt() == 1)
        markRead(selectedRows());
    else
        markUnread(selectedRows());
}

void NotificationList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        on_list_doubleClicked(ui->list->currentIndex());
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        on_remove_clicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void NotificationList::on_markAsRead_clicked()
{
    const QModelIndexList rows = selectedRows();
    if (rows.isEmpty())
        return;
    if (Questions::ask(this, QStringLiteral("Zuvelo"), tr("Kas soovite valitud teated märkida loetuks?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::No)
        return;
    markRead(rows);
}

void NotificationList::on_remove_clicked()
{
    const QModelIndexList rows = selectedRows();
    if (rows.isEmpty())
        return;
    if (Questions::ask(this, QStringLiteral("Zuvelo"), tr("Kas soovite valitud teated nimekirjast eemaldada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::No)
        return;
    // The server is told first and the rows go afterwards, so the indexes stay valid while they
    // are read. If the second of three threads cannot be sent, the first is still removed and the
    // other two stay.
    QList<int> positions;
    for (const QModelIndex &index : rows) {
        // A thread the server was not told of stays: it would come back with the next list.
        if (!write(index.data(Qt::UserRole).value<Data::Message>(), 3)) {
            Questions::warn(this, tr("No connection"), LinkTexts::linkDown());
            break;
        }
        positions << index.row();
    }
    // From the bottom up, so that the rows still to go keep their places.
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    for (int row : positions)
        m_model->removeRows(row, 1);
    updateUnreadBadge(false);
}

void NotificationList::on_showAll_clicked()
{
    // The answer comes later as a pushed list and fills the emptied model. The request differs
    // from the constructor's empty list by holding one default message.
    m_model->clear();
    if (m_link)
        m_link->write(QVariant::fromValue(Data::MessageList{Data::Message()}));
}
