/*
 * Shows the IP access rules held by the server as rows of a tree, one rule to a row, and lets the
 * user add, edit and remove them. loadPage builds the form once and asks for the list and the
 * workstation's address; the answers come later through setData and receiveIpInfo. A change alters
 * the row first, then goes to the server through write, and reload fetches the list again to
 * compare it with what was sent. The tree is thus redrawn from the server's answer, and failure
 * shows a text when the two do not agree.
 */
#include "client/src/admin/settingsdialogipaccess.h"
#include "ui_settingsdialogipaccess.h"

#include "client/src/admin/ipaccessdialog.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/core/enumtexts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The first loading of the list, the address question and the reading back after a write share
// this limit for the answer.
const int AnswerMs = 20000;

// A function-local static, so the replacement set by setDialogRun holds for every page. While it
// is empty, runDialog opens the dialog modally with exec().
SettingsDialogIpAccess::DialogRun &dialogRun()
{
    static SettingsDialogIpAccess::DialogRun run;
    return run;
}

void runDialog(IpAccessDialog *dialog)
{
    if (dialogRun())
        dialogRun()(dialog);
    else
        dialog->exec();
}

// Keeps the order of a and appends what b adds: {A, B} with {B, C} gives {A, B, C}.
QStringList merged(const QStringList &a, const QStringList &b)
{
    QStringList all = a;
    for (const QString &address : b) {
        if (!all.contains(address))
            all << address;
    }
    return all;
}

} // namespace

void TreeWidgetItem::setAccess(const Data::IpAccess &access)
{
    m_access = access;
    setText(0, access.ssid() == QLatin1String("*") ? SettingsDialogIpAccess::tr("kõik kasutajad")
                                                   : SettingsDialogIpAccess::userNameBySsid(access.ssid()));
    const QStringList addresses = access.ipList();
    // A "*" anywhere in the list outranks the single addresses beside it, and an empty list is
    // shown as everything forbidden, not as a rule without limits.
    if (addresses.contains(QStringLiteral("*")))
        setText(1, SettingsDialogIpAccess::tr("kõik lubatud"));
    else if (addresses.isEmpty())
        setText(1, SettingsDialogIpAccess::tr("kõik keelatud"));
    else
        setText(1, addresses.join(QStringLiteral(", ")));
    QList<int> numbers;
    for (Data::AuthMethod method : access.methods())
        numbers << int(method);
    // Sorted so that the same methods give the same text in whatever order methods() hands them
    // out.
    std::sort(numbers.begin(), numbers.end());
    QStringList texts;
    for (int number : numbers)
        texts << Data::authMethodText(number);
    setText(2, texts.join(QStringLiteral(", ")));
}

SettingsDialogIpAccess::SettingsDialogIpAccess(QWidget *parent) : QWidget(parent) {}

SettingsDialogIpAccess::~SettingsDialogIpAccess() = default;

void SettingsDialogIpAccess::setDialogRun(const DialogRun &run)
{
    dialogRun() = run;
}

// Compares the whole code with column 4 of the user list. Without a Model, or for a code no user
// has, the code itself is returned, so the row still says whom it concerns.
QString SettingsDialogIpAccess::userNameBySsid(const QString &ssid)
{
    if (Model *model = Model::instance()) {
        const DoctorListModel *users = model->doctorListModel();
        for (int row = 0; row < users->rowCount(); ++row) {
            if (users->index(row, 4).data().toString() == ssid)
                return users->index(row, 1).data().toString() + QLatin1Char(' ') + users->index(row, 2).data().toString();
        }
    }
    return ssid;
}

void SettingsDialogIpAccess::loadPage()
{
    // treeWidget is null until the form is built, so it also marks the page as loaded: a second
    // call neither connects the buttons twice nor asks the server again.
    if (treeWidget)
        return;
    m_form = std::make_unique<Ui::SettingsDialogIpAccess>();
    m_form->setupUi(this);
    localIp = m_form->localIp;
    failure = m_form->failure;
    failure->hide();
    treeWidget = m_form->treeWidget;
    treeWidget->setColumnCount(3);
    treeWidget->setHeaderLabels({tr("Kasutaja"), tr("IP aadressid"), tr("Autentimise meetodid")});
    treeWidget->header()->setMinimumSectionSize(60);
    treeWidget->header()->setStretchLastSection(true);
    m_form->layout->setStretchFactor(treeWidget, 1);
    buttonAdd = m_form->buttonAdd;
    buttonRemove = m_form->buttonRemove;
    buttonEdit = m_form->buttonEdit;
    connect(buttonAdd, &QPushButton::clicked, this, &SettingsDialogIpAccess::addRule);
    connect(buttonEdit, &QPushButton::clicked, this, &SettingsDialogIpAccess::editRule);
    connect(buttonRemove, &QPushButton::clicked, this, &SettingsDialogIpAccess::removeRule);
    connect(treeWidget, &QTreeWidget::itemDoubleClicked, this, &SettingsDialogIpAccess::editRule);
    // Edit and remove work on a row, so their buttons follow the selection. They go off again when
    // a redrawn list has dropped it.
    connect(treeWidget, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool selected = !treeWidget->selectedItems().isEmpty();
        buttonRemove->setEnabled(selected);
        buttonEdit->setEnabled(selected);
    });
    m_overlay = new LoadingOverlay(this);

    Socket *socket = Socket::instance();
    if (socket) {
        m_overlay->show();
        socket->send(Data::Request(Data::IpAccessListType), AnswerMs).then(this, [this](const Data::Response &response) {
            m_overlay->hide();
            if (response.status() != Data::StatusSuccess)
                return showFailure(tr("IP reeglite laadimine ebaõnnestus."));
            setData(response);
        });
        socket->send(Data::Request(Data::IpInfoType), AnswerMs).then(this, [this](const Data::Response &response) {
            receiveIpInfo(response);
        });
    }
    emit enableTab(true);
}

void SettingsDialogIpAccess::showFailure(const QString &text)
{
    failure->setText(text);
    failure->show();
}

// clear() deletes the row items, so a TreeWidgetItem pointer taken before this call must not be
// used after it. A new item enters the tree through its constructor.
void SettingsDialogIpAccess::setData(const Data::Response &response)
{
    treeWidget->clear();
    for (const Data::IpAccess &access : response.data().value<Data::IpAccessList>()) {
        auto *item = new TreeWidgetItem(treeWidget);
        item->setAccess(access);
    }
    treeWidget->resizeColumnToContents(0);
    if (m_overlay)
        m_overlay->hide();
}

void SettingsDialogIpAccess::receiveIpInfo(const Data::Response &response)
{
    if (response.status() == Data::StatusSuccess)
        localIp->setText(response.parameter(QStringLiteral("ipv4")).toString());
}

void SettingsDialogIpAccess::storeNewIpAccess(const Data::IpAccess &access)
{
    Data::IpAccess result = access;
    TreeWidgetItem *row = nullptr;
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        // The cast relies on this class putting nothing but TreeWidgetItem objects in the tree.
        auto *item = static_cast<TreeWidgetItem *>(treeWidget->topLevelItem(i));
        if (item->m_access.ssid() == access.ssid()) {
            row = item;
            break;
        }
    }
    if (row) {
        // A second rule for the same user adds to the first: addresses and methods alike.
        result = row->m_access;
        result.setIpList(merged(result.ipList(), access.ipList()));
        result.setMethods(result.methods() | access.methods());
    } else {
        row = new TreeWidgetItem(treeWidget);
    }
    row->setAccess(result);
    write(result, Data::NoAction);
}

void SettingsDialogIpAccess::addRule()
{
    treeWidget->clearSelection();
    IpAccessDialog dialog;
    runDialog(&dialog);
    // The first half of the pair tells whether there is a rule to store; when it is false nothing
    // is shown or sent.
    const QPair<bool, Data::IpAccess> made = dialog.ipAccess();
    if (made.first)
        storeNewIpAccess(made.second);
}

void SettingsDialogIpAccess::editRule()
{
    auto *row = static_cast<TreeWidgetItem *>(treeWidget->currentItem());
    if (!row)
        return;
    IpAccessDialog dialog;
    dialog.setIpAccess(row->m_access);
    runDialog(&dialog);
    const QPair<bool, Data::IpAccess> made = dialog.ipAccess();
    if (!made.first)
        return;
    row->setAccess(made.second);
    write(made.second, Data::NoAction);
}

void SettingsDialogIpAccess::removeRule()
{
    auto *row = static_cast<TreeWidgetItem *>(treeWidget->currentItem());
    if (!row)
        return;
    if (Questions::ask(nullptr, tr("IP-põhine ligipääs"), tr("Kas tõesti soovite valitud rea eemaldada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Copied before the row is deleted, because the rule lives inside the row and write still
    // needs it. Deleting the item also takes it out of the tree.
    const Data::IpAccess access = row->m_access;
    delete row;
    treeWidget->clearSelection();
    write(access, Data::DeleteAction);
}

// A successful socket write shows that the request left, not that the server accepted it, so
// reload makes the real check. When nothing could be sent, the message appears at once and the row
// keeps the unsent change.
void SettingsDialogIpAccess::write(const Data::IpAccess &access, int action)
{
    failure->hide();
    Socket *socket = Socket::instance();
    Data::Request request(Data::IpAccessType, action, QVariant::fromValue(access));
    if (!socket || !socket->write(request.toVariant()))
        return showFailure(tr("Muudatus ei jõudnud serverisse."));
    reload(access, action);
}

void SettingsDialogIpAccess::reload(const Data::IpAccess &expected, int action)
{
    Socket::instance()->send(Data::Request(Data::IpAccessListType), AnswerMs)
        .then(this, [this, expected, action](const Data::Response &response) {
            if (response.status() != Data::StatusSuccess)
                return showFailure(tr("Muudatus ei jõudnud serverisse."));
            const Data::IpAccessList rules = response.data().value<Data::IpAccessList>();
            // A delete counts as done until a rule with the same ssid turns up, a store as undone
            // until one turns up that equals the rule sent. If the addresses went out as {A, B}
            // and the list returns {A} for that user, arrived stays false and the message is
            // shown.
            bool arrived = action == Data::DeleteAction;
            for (const Data::IpAccess &rule : rules) {
                if (rule.ssid() == expected.ssid())
                    arrived = action == Data::DeleteAction ? false : rule == expected;
            }
            // The list shows what the server holds, whatever came of the change.
            setData(response);
            if (!arrived)
                showFailure(tr("Muudatus ei jõudnud serverisse."));
        });
}
