#pragma once

// The received notice threads in a panel that slides in at the main window's right edge: kept
// current from the server's pushes, read and unread marks, removal, the unread count as a badge
// on the main window's notification action, and tray messages for new notices.

#include "client/src/kit/slidingpanel.h"
#include "data/records/message.h"

#include <QModelIndexList>
#include <QWidget>

#include <functional>

namespace Ui {
class NotificationList;
}
class NotificationModel;
class QPropertyAnimation;
class QSystemTrayIcon;
class Socket;

class NotificationList : public QWidget, public SlidingPanel
{
    Q_OBJECT

public:
    // link: the workstation's link (the program's when none).
    NotificationList(QWidget *parent, QSystemTrayIcon *tray, Socket *link = nullptr);
    ~NotificationList() override;

    void slide(bool shown) override { setVisibleAnimate(shown); }

    NotificationModel *model() const { return m_model; }
    Ui::NotificationList *form() const { return ui; }
    int unreadCount() const;
    // The pixmap of the notification action with the unread count's badge.
    static QPixmap badgePixmap(int count);
    // The tray text of a newly pushed thread: who sent it and its text cut at 50 characters.
    static QString trayText(const Data::Message &message);

    // How a thread opens; tests replace the dialog.
    using ThreadOpener = std::function<void(QWidget *parent, const Data::Message *thread)>;
    static void setThreadOpener(const ThreadOpener &opener);

public slots:
    void setVisibleAnimate(bool visible);
    void setVisibleAnimate();
    void notification(const QVariant &message);
    void on_add_clicked();
    void on_list_doubleClicked(const QModelIndex &index);
    void on_list_pressed(const QModelIndex &index);
    void on_remove_clicked();
    void on_markAsRead_clicked();
    void on_showAll_clicked();

    void markRead(const QModelIndexList &indexes);
    void markUnread(const QModelIndexList &indexes);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void storeMessage(const Data::Message &message);
    void updateUnreadBadge(bool firstLoad);
    bool write(const Data::Message &thread, quint8 flag);
    void showTray(const QString &text, int msecs);
    QModelIndexList selectedRows() const;

    Ui::NotificationList *ui;
    NotificationModel *m_model;
    QSystemTrayIcon *m_tray;
    Socket *m_link;
    QPropertyAnimation *m_animation;
    bool m_firstLoad = true;
};
