/*
 * Shows a list page and an editor page for reminders and sends their changes to the server. The
 * editor, the completion mark and the deletion all end in sendReminder, which writes one record
 * and then requests the list, from whose answer the local table is refilled before the model
 * selects again. The record's action tells a change (1) from a deletion (2). openEditor must run
 * before saveReminder, because the saved record starts from the copy it leaves in m_reminder.
 */
#include "client/src/messaging/reminderswidget.h"

#include "client/src/cache/createtables.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/messagelists.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_reminderswidget.h"

#include <QHeaderView>
#include <QMenu>
#include <QSqlQuery>

// Outside any namespace: the resource initialisers are declared at global scope.
static void initReminderIcons()
{
    Q_INIT_RESOURCE(messaging);
    Q_INIT_RESOURCE(kit);
}

namespace {

// Empty unless setMenuRun has filled it; showContextMenu then pops the menu up itself. Being a
// function's static, it is made on first use and shared by all widgets of this class.
std::function<void(QMenu *, const QPoint &)> &menuRun()
{
    static std::function<void(QMenu *, const QPoint &)> run;
    return run;
}

} // namespace

RemindersWidget::RemindersWidget(QWidget *parent) : QStackedWidget(parent), ui(new Ui::RemindersWidget)
{
    initReminderIcons();
    m_menu = new QMenu(this);
    // The login fills the table; without it (no answer yet) the model still needs its columns.
    QSqlQuery probe;
    if (!probe.exec(QStringLiteral("SELECT 1 FROM reminderList LIMIT 1")))
        CreateTables::createReminderTable(Data::Response(Data::ReminderListType, QVariant::fromValue(Data::ReminderList())));
    m_model = new ReminderModel(this);
    ui->setupUi(this);
    setCurrentWidget(ui->page_list);
    ui->tableView->setModel(m_model);
    // Columns 3 to 6 stay visible: 3, 4 and 5 are fitted to their contents, and 6 stretches.
    for (int column : {0, 1, 2, 7, 8})
        ui->tableView->hideColumn(column);
    fitColumns();
    ui->tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The last columns are hidden: the text is the one that takes the rest of the width.
    QHeaderView *header = ui->tableView->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(6, QHeaderView::Stretch);

    connect(ui->tableView, &QWidget::customContextMenuRequested, this, &RemindersWidget::showContextMenu);
    connect(ui->btn_openEditor, &QPushButton::clicked, this, [this] { openEditor(Data::Reminder()); });
    connect(ui->btn_save, &QPushButton::clicked, this, &RemindersWidget::saveReminder);
    connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { setCurrentWidget(ui->page_list); });
    connect(ui->checkBox_showAll, &QCheckBox::stateChanged, this, [this](int state) {
        // The set of rows changes here, and with it the widest cell, so the widths are measured
        // again.
        m_model->setShowCompleted(state != Qt::Unchecked);
        fitColumns();
    });
    connect(ui->checkBox_useTime, &QCheckBox::stateChanged, this, [this](int state) {
        // More than looks: saveReminder reads the hidden state of timeEdit to decide whether the
        // reminder has a time at all.
        ui->label_time->setVisible(state != Qt::Unchecked);
        ui->timeEdit->setVisible(state != Qt::Unchecked);
    });
}

RemindersWidget::~RemindersWidget()
{
    delete ui;
}

void RemindersWidget::setMenuRun(const std::function<void(QMenu *, const QPoint &)> &run)
{
    menuRun() = run;
}

bool RemindersWidget::hasReminders() const
{
    return ui->tableView->model() && ui->tableView->model()->rowCount() > 0;
}

void RemindersWidget::fitColumns()
{
    // By the rows only: the hidden header's column names would make the short columns wide.
    for (int column : {3, 4, 5})
        ui->tableView->setColumnWidth(column, static_cast<QAbstractItemView *>(ui->tableView)->sizeHintForColumn(column));
}

void RemindersWidget::addMenuAction(const QString &image, const QString &text, const std::function<void()> &run)
{
    QAction *action = m_menu->addAction(QIcon(image), text);
    connect(action, &QAction::triggered, this, run);
}

void RemindersWidget::showContextMenu(const QPoint &position)
{
    const QModelIndex index = ui->tableView->indexAt(position);
    if (!index.isValid())
        return;
    // One menu serves every row. Clearing deletes the actions it owns together with their
    // connections, so no entry for an earlier row can run.
    m_menu->clear();
    // A copy, which the actions capture by value: they act on this reminder even if the model is
    // reloaded while the menu is open.
    const Data::Reminder reminder = m_model->reminder(index.row());
    if (reminder.completed()) {
        addMenuAction(QStringLiteral(":/images/images/undo_16x16.png"), tr("Märgi mittetehtuks"),
                      [this, reminder] { setReminderCompleted(reminder, false); });
    } else {
        addMenuAction(QStringLiteral(":/images/images/check_16x16.png"), tr("Märgi tehtuks"),
                      [this, reminder] { setReminderCompleted(reminder, true); });
        addMenuAction(QStringLiteral(":/images/images/replace_16x16.png"), tr("Muuda"), [this, reminder] { openEditor(reminder); });
    }
    addMenuAction(QStringLiteral(":/images/images/delete_16x16.png"), tr("Kustuta"), [this, reminder] { deleteReminder(reminder); });
    const QPoint at = ui->tableView->viewport()->mapToGlobal(position);
    if (menuRun())
        menuRun()(m_menu, at);
    else
        m_menu->popup(at);
}

void RemindersWidget::openEditor(const Data::Reminder &reminder)
{
    const QDateTime now = Socket::dateTime();
    ui->dateEdit->setDate(reminder.reminderDate().isValid() ? reminder.reminderDate() : now.date());
    ui->timeEdit->setTime(reminder.reminderTime().isValid() ? reminder.reminderTime() : now.time());
    ui->checkBox_useTime->setChecked(reminder.reminderTime().isValid());
    ui->checkBox_important->setChecked(reminder.important());
    ui->textEdit->setPlainText(reminder.reminderText());
    // The copy keeps the id and whatever the editor has no field for. An id of 0 means a new
    // reminder, whose action stays as the record came; an existing one is marked as a change.
    m_reminder = reminder;
    if (m_reminder.reminderId() != 0)
        m_reminder.setAction(1);
    setCurrentWidget(ui->page_edit);
}

void RemindersWidget::saveReminder()
{
    Data::Reminder reminder = m_reminder;
    reminder.setImportant(ui->checkBox_important->isChecked());
    reminder.setReminderText(ui->textEdit->toPlainText().trimmed());
    // isHidden tells whether the field itself was hidden by the check box; isVisible would also be
    // false whenever a parent is not shown. A null QTime stands for a reminder without a time, and
    // openEditor reads it back that way.
    reminder.setReminderTime(ui->timeEdit->isHidden() ? QTime() : ui->timeEdit->time());
    reminder.setReminderDate(ui->dateEdit->date());
    // The server keeps no reminder of nothing: the user is told why, and the editor stays.
    const QString refusal = reminder.refusal();
    if (!refusal.isEmpty()) {
        Notifier::warning(this, tr("Meeldetuletus"), refusal);
        return;
    }
    sendReminder(reminder);
}

void RemindersWidget::setReminderCompleted(Data::Reminder reminder, bool completed)
{
    // The parameter is the method's own copy, so the row in the model stays as it is until the
    // server's answer is read.
    reminder.setCompleted(completed);
    reminder.setAction(1);
    sendReminder(reminder);
}

void RemindersWidget::deleteReminder(Data::Reminder reminder)
{
    if (Questions::ask(this, tr("Meeldetuletuse kustutamine"), tr("Kustutatud meeldetuletusi ei ole hiljem võimalik vaadata? "),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    reminder.setAction(2);
    sendReminder(reminder);
}

void RemindersWidget::sendReminder(const Data::Reminder &reminder)
{
    Socket *link = m_link ? m_link : Socket::instance();
    if (!link)
        return;
    // A change that did not go out is not waited for: the user is told, and the editor keeps
    // what was typed for another try.
    if (!link->write(Data::Response(Data::ReminderListType, QVariant::fromValue(reminder), QString()).toVariant())) {
        Notifier::warning(this, tr("No connection"), LinkTexts::linkDown());
        return;
    }
    // Asked for only after the write was accepted, so that the answer can already hold the change.
    // The first argument ties the continuation to this widget, whose members it uses.
    link->send(Data::Request(Data::ReminderListType, QString()), 20000).then(this, [this](const Data::Response &response) {
        // A failed answer says nothing of the reminders: the list stays as it was.
        if (response.status() == Data::StatusSuccess)
            CreateTables::createReminderTable(response);
        else
            Notifier::warning(this, tr("Viga"), tr("Andmete laadimine ebaõnnestus"));
        // Runs for a failed answer too: the change has gone out by then, so the editor closes
        // either way and the table is shown with what it holds.
        m_model->select();
        fitColumns();
        setCurrentWidget(ui->page_list);
        emit reloaded();
    });
}
