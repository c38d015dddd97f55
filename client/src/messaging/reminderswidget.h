#pragma once

// The signed-in user's own reminders (a date, an optional time, an importance mark and a text):
// the list of the local table reminderList and the editor of one reminder. Every change goes to
// the server as one pushed reminder, after which the whole list is asked for again.

#include "data/records/region.h"

#include <QStackedWidget>

#include <functional>

namespace Ui {
class RemindersWidget;
}
class QMenu;
class ReminderModel;
class Socket;

class RemindersWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit RemindersWidget(QWidget *parent = nullptr);
    ~RemindersWidget() override;

    bool hasReminders() const;
    // The link the reminders go out on; the program's by default.
    void setLink(Socket *link) { m_link = link; }

    void showContextMenu(const QPoint &position);
    void openEditor(const Data::Reminder &reminder);
    void saveReminder();
    void setReminderCompleted(Data::Reminder reminder, bool completed);
    void deleteReminder(Data::Reminder reminder);
    void sendReminder(const Data::Reminder &reminder);
    void addMenuAction(const QString &image, const QString &text, const std::function<void()> &run);

    Ui::RemindersWidget *form() const { return ui; }
    ReminderModel *model() const { return m_model; }
    QMenu *menu() const { return m_menu; }
    // Tests look at the context menu instead of running it.
    static void setMenuRun(const std::function<void(QMenu *menu, const QPoint &at)> &run);

signals:
    // The list was read again from the server's answer.
    void reloaded();

private:
    void fitColumns();

    Ui::RemindersWidget *ui;
    QMenu *m_menu;
    ReminderModel *m_model;
    Data::Reminder m_reminder;
    Socket *m_link = nullptr;
};
