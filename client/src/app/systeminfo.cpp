/*
 * Shows the sessions connected to the server in a sortable, filterable table and sends requests
 * about the chosen ones. Each status that arrives over the socket goes to SystemInfoModel, which
 * merges it into its list by hash, and a sorting proxy passes the rows on to the view. The window
 * asks for the stream when it is built and ends it when it closes, so the socket connection must
 * be in place before the start request. Actions read the selected socket ids, ask for confirmation
 * and then write one request per session.
 */
#include "client/src/app/systeminfo.h"
#include "client/src/calendar/calendarmodel.h"

#include "client/src/app/application.h"
#include "client/src/app/modalbox.h"
#include "client/src/messaging/broadcastmessagedialog.h"
#include "client/src/link/socket.h"
#include "data/core/enumtexts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

// ---- SystemInfoModel ----

SystemInfoModel::SystemInfoModel(QObject *parent) : QAbstractTableModel(parent) {}

// The order must match the Column enum, because headerData looks a caption up by section and the
// filter box uses its own index as the column: entry 3 is "Database", and so is Column 3.
QStringList SystemInfoModel::headers()
{
    return {QStringLiteral("Host"),      QStringLiteral("Socket ID"),      QStringLiteral("UserName"),
            QStringLiteral("Database"),  QStringLiteral("Clinic Id"),      QStringLiteral("Client Version"),
            QStringLiteral("Timestamp"), QStringLiteral("Status"),         QStringLiteral("Resolution"),
            QStringLiteral("Auth method")};
}

int SystemInfoModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent, which would be a cell, has no rows beneath it.
    return parent.isValid() ? 0 : m_items.size();
}

int SystemInfoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SystemInfoModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const Data::ClientStatus &item = m_items.at(index.row());
    switch (index.column()) {
    case Host:
        return item.host().toString();
    case SocketId:
        return item.socketId();
    case UserName:
        return item.user().userName();
    case Database:
        return item.database();
    case ClinicId:
        return item.clinicId();
    case ClientVersion:
        return item.clientVersion();
    case Timestamp:
        return item.timestamp();
    case Status:
        return item.status();
    case Resolution:
        // A screen 1920 wide and 1080 high reads "1920x1080"; as text it also sorts and filters as
        // text.
        return QStringLiteral("%1x%2").arg(item.screenResolution().width()).arg(item.screenResolution().height());
    case AuthMethod:
        return Data::authMethodText(item.authMethod());
    default:
        return QVariant();
    }
}

QVariant SystemInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    // value() gives an empty string for a section outside the list, where at() would assert.
    return headers().value(section);
}

Qt::ItemFlags SystemInfoModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

// Merges one status into the list: an unknown hash appends a row, a known one overwrites its row
// in place, and a known one with the deletion status removes it. The begin and end calls must
// enclose each change of m_items so that the proxy's row mapping stays in step.
void SystemInfoModel::updateStatus(const Data::ClientStatus &item)
{
    int row = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).hash() == item.hash()) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        // A deletion or an update of a session never seen has nothing to act on.
        if (item.host().toString().isEmpty())
            return;
        // First and last are the same index because one row is added: with 3 sessions held, the
        // new one becomes row 3.
        beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
        m_items.append(item);
        endInsertRows();
        return;
    }
    // This status text is the marker for a session that has ended, so the comparison depends on
    // its exact spelling.
    if (item.status() == "Object deleted") {
        beginRemoveRows(QModelIndex(), row, row);
        m_items.removeAt(row);
        endRemoveRows();
        return;
    }
    m_items[row] = item;
    // The range covers the full row, since any field may differ; the dynamic proxy then filters
    // and sorts that row again.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// ---- SystemInfoWidget ----

namespace {

QIcon iconOf(const char *resource, QStyle::StandardPixmap fallback, QStyle *style)
{
    const QString path = QString::fromLatin1(resource);
    return QFile::exists(path) ? QIcon(path) : style->standardIcon(fallback);
}

// Builds a request with the given parameters and hands it to the socket without waiting for a
// reply. When there is no socket instance the request is dropped silently.
void writeRequest(int type, const QVariantMap &parameters)
{
    Data::Request request(type, QString());
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        request.setParameter(it.key(), it.value());
    if (Socket *socket = Socket::instance())
        socket->write(request.toVariant());
}

} // namespace

SystemInfoWidget::SystemInfoWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool),
      m_model(nullptr),
      m_proxy(new QSortFilterProxyModel(this)),
      m_view(new QTreeView(this)),
      m_filterColumn(new QComboBox(this)),
      m_filterText(new QLineEdit(this)),
      m_count(new QLabel(this))
{
    // Closing destroys the window, so it must live on the heap and pointers to it must not be used
    // after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(1200, 500);
    setWindowTitle(tr("Süsteemiinfo"));

    m_model = new SystemInfoModel(m_view);
    m_proxy->setSourceModel(m_model);
    m_proxy->setDynamicSortFilter(true);
    m_view->setModel(m_proxy);
    m_view->setRootIsDecorated(false);
    m_view->setSortingEnabled(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Has to follow setModel, as the header has no sections before that. Columns 0 to 6 fit their
    // contents; Status and those after it keep the default mode.
    for (int column = 0; column <= SystemInfoModel::Timestamp; ++column)
        m_view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_view->installEventFilter(this);

    // One row per button: the icon resource, the style's icon used if that resource is absent, the
    // tool tip and the slot a click calls.
    struct ToolButton
    {
        const char *icon;
        QStyle::StandardPixmap fallback;
        QString toolTip;
        void (SystemInfoWidget::*slot)();
    };
    const ToolButton tools[] = {
        {":/images/images/magnifyng_glass_24.png", QStyle::SP_FileDialogContentsView, QString(),
         &SystemInfoWidget::hideApps},
        {":/images/images/replace_16x16.png", QStyle::SP_BrowserStop, QStringLiteral("Kill"), &SystemInfoWidget::kill},
        {":/images/images/delete_12x12.png", QStyle::SP_DialogCloseButton, QStringLiteral("Close Zuvelo"),
         &SystemInfoWidget::closeClient},
        {":/images/images/tv.png", QStyle::SP_ComputerIcon, QStringLiteral("Open TeamViewer"),
         &SystemInfoWidget::tvClient},
        {":/images/images/mail_32x32.png", QStyle::SP_MessageBoxInformation, QStringLiteral("Broadcast a message"),
         &SystemInfoWidget::showBroadcastDialog},
    };

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_filterColumn);
    bottom->addWidget(m_filterText);
    bottom->addWidget(m_count);
    bottom->addStretch();
    for (const ToolButton &tool : tools) {
        auto *button = new QPushButton(iconOf(tool.icon, tool.fallback, style()), QString(), this);
        button->setToolTip(tool.toolTip);
        connect(button, &QPushButton::clicked, this, tool.slot);
        bottom->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->addWidget(m_view);
    layout->addLayout(bottom);

    // Other users get these controls hidden rather than left out, because updateFilter and
    // updateCount use them regardless.
    const bool privileged = Socket::user().level() & Data::User::ServiceLevel;
    m_filterColumn->setVisible(privileged);
    m_filterText->setVisible(privileged);
    m_count->setVisible(privileged);

    if (Socket *socket = Socket::instance())
        connect(socket, &Socket::receivedClientStatus, m_model, &SystemInfoModel::updateStatus);
    // Listening to the proxy catches filter changes as well as sessions coming and going, since
    // both insert or remove proxy rows.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &SystemInfoWidget::updateCount);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &SystemInfoWidget::updateCount);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &SystemInfoWidget::updateCount);
    connect(m_filterColumn, qOverload<int>(&QComboBox::currentIndexChanged), this, &SystemInfoWidget::updateFilter);
    connect(m_filterText, &QLineEdit::textChanged, this, &SystemInfoWidget::updateFilter);
    // Filling the empty box moves its index from -1 to 0, which runs updateFilter through the
    // connection above. The filter is therefore set before the first session arrives, so this must
    // stay below the connects.
    m_filterColumn->addItems(SystemInfoModel::headers());
    updateCount();

    writeRequest(Data::SystemInfoType, {{QStringLiteral("start"), true}});
}

void SystemInfoWidget::closeEvent(QCloseEvent *event)
{
    // A window can receive more than one close event; the flag keeps the stop request to one.
    if (!m_stopped) {
        m_stopped = true;
        writeRequest(Data::SystemInfoType, {{QStringLiteral("stop"), true}});
    }
    QWidget::closeEvent(event);
}

bool SystemInfoWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Delete)) {
        kill();
        // Returning true consumes the key press, so the view does not handle it too.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SystemInfoWidget::updateCount()
{
    // With 10 sessions held and 3 passing the filter, this reads "Kokku: 3/10".
    m_count->setText(tr("Kokku: %1/%2").arg(m_proxy->rowCount()).arg(m_model->rowCount()));
}

// Applies the chosen column and text as a case-sensitive substring match: "Ann" on UserName keeps
// "Anna" but not "anna". For users without the service level, the column and text are then
// overridden below.
void SystemInfoWidget::updateFilter()
{
    m_proxy->setFilterKeyColumn(m_filterColumn->currentIndex());
    m_proxy->setFilterCaseSensitivity(Qt::CaseSensitive);
    m_proxy->setFilterFixedString(m_filterText->text());
    // Without the right to see every session, only the sessions of one's own database show.
    if (!(Socket::user().level() & Data::User::ServiceLevel)) {
        m_proxy->setFilterKeyColumn(SystemInfoModel::Database);
        const Socket *socket = Socket::instance();
        m_proxy->setFilterFixedString(socket ? QString::fromUtf8(socket->database()) : QString());
    }
}

QStringList SystemInfoWidget::selectedSocketIds() const
{
    QStringList ids;
    // selectedRows yields one index per fully selected row, already in the SocketId column. These
    // are proxy indexes, and data() on them reads through to the model.
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows(SystemInfoModel::SocketId))
        ids << index.data().toString();
    return ids;
}

void SystemInfoWidget::askAndSend(const QString &title, const QString &text, int requestType, const QStringList &ids)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel, this);
    // With Cancel as the default, a stray Enter sends nothing.
    box.setDefaultButton(QMessageBox::Cancel);
    ModalBox::exec(&box);
    // No clicked button means the box went away without an answer, which counts as a cancel.
    if (box.clickedButton() == box.button(QMessageBox::Cancel) || !box.clickedButton())
        return;
    // Selecting sessions 7 and 9 writes two requests, each with a single id.
    for (const QString &id : ids)
        writeRequest(requestType, {{QStringLiteral("id"), id}});
}

void SystemInfoWidget::showBroadcastDialog()
{
    BroadcastMessageDialog dialog(this);
    dialog.exec();
}

void SystemInfoWidget::kill()
{
    // The ids are copied before the question opens, so statuses arriving or rows moving meanwhile
    // cannot change which sessions are acted on.
    const QStringList ids = selectedSocketIds();
    if (ids.isEmpty())
        return;
    askAndSend(tr("Ühenduse katkestamine"),
               tr("Oled sa kindel, et tahad katkestada ühendused \"%1\"").arg(ids.join(QLatin1Char(','))),
               Data::KillConnection, ids);
}

void SystemInfoWidget::closeClient()
{
    const QStringList ids = selectedSocketIds();
    if (ids.isEmpty())
        return;
    askAndSend(tr("Ühenduse lõpetamine"), tr("Oled sa kindel, et tahad sulgeda Zuvelot %1").arg(ids.join(QLatin1Char(','))),
               Data::CloseConnection, ids);
}

void SystemInfoWidget::tvClient()
{
    const QStringList ids = selectedSocketIds();
    if (ids.isEmpty())
        return;
    // Unlike kill and closeClient, this action takes exactly one session, so a larger selection is
    // turned down before the question.
    if (ids.size() > 1) {
        QMessageBox box(QMessageBox::Warning, tr("Süsteemiinfo"), tr("Vali üks rida korraga"), QMessageBox::Ok, this);
        ModalBox::exec(&box);
        return;
    }
    askAndSend(tr("Süsteemiinfo"), tr("Oled sa kindel, et tahad TeamVieweri käivitada?"), Data::TeamViewerType, ids);
}

// Acts on this client, not on the selected sessions: the value toggleHideApps returns is passed
// straight to the calendar model.
void SystemInfoWidget::hideApps()
{
    if (Application *application = Application::instance())
        CalendarModel::setHideAppointments(application->toggleHideApps());
}
