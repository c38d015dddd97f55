/*
 * Edits one access record: a user or all users, the allowed IP address patterns and the permitted
 * login methods. The constructor wires the form and fills the user and method lists, setIpAccess
 * loads an existing record into the widgets, and save checks them and builds a new record in
 * m_access. An asterisk stands for "all" in the user code as well as in the address list, and the
 * form shows it as a check box or an unchecked group rather than as text. Cancelling leaves
 * m_access and m_saved as they were.
 */
#include "client/src/admin/ipaccessdialog.h"
#include "ui_ipaccessdialog.h"

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/concatproxymodel.h"
#include "client/src/kit/questions.h"
#include "data/core/enumtexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An address row being typed shows a framed field with a hint: a new empty row is white on white
// otherwise, and "Lisa" seems to do nothing.
class AddressDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setFrame(true);
            line->setPlaceholderText(IpAccessDialog::tr("IP aadress, näiteks 192.168.1.*"));
        }
        return editor;
    }
};

} // namespace

IpAccessDialog::IpAccessDialog(QWidget *parent) : PersistentDialog(parent)
{
    m_form = std::make_unique<Ui::IpAccessDialog>();
    m_form->setupUi(this);
    groupBoxUser = m_form->groupBoxUser;
    user = m_form->user;
    checkBoxAllUsers = m_form->checkBoxAllUsers;
    groupBoxIpList = m_form->groupBoxIpList;
    ipList = m_form->ipList;
    buttonRemove = m_form->buttonRemove;
    buttonAdd = m_form->buttonAdd;
    ipList->setItemDelegate(new AddressDelegate(ipList));
    methods = m_form->methods;
    labelWarnWildcard = m_form->labelWarnWildcard;
    // The toggled connection below acts only on a change of the group box, so the starting state
    // is set by hand.
    labelWarnWildcard->hide();
    buttonCancel = m_form->buttonCancel;
    buttonSave = m_form->buttonSave;
    connect(checkBoxAllUsers, &QCheckBox::toggled, user, &QWidget::setDisabled);
    if (Model *model = Model::instance()) {
        auto *names = new ConcatProxyModel(this);
        names->setSourceModel(model->doctorListModel());
        names->setMainColumn(4);
        names->setColumns({1, 2});
        user->setModel(names);
        user->setModelColumn(1);
    }

    connect(buttonAdd, &QPushButton::clicked, this, &IpAccessDialog::addAddress);
    // Deleting a list item also takes it out of the list, and deleting a null current item does
    // nothing.
    connect(buttonRemove, &QPushButton::clicked, this, [this] { delete ipList->currentItem(); });
    connect(ipList, &QListWidget::itemSelectionChanged, this,
            [this] { buttonRemove->setEnabled(!ipList->selectedItems().isEmpty()); });
    // save() paints bad addresses red; making such a row current again gives it back the normal
    // text colour.
    connect(ipList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (current)
            current->setForeground(palette().text());
    });

    // Walks the enum from its first to its last method by number, so a method added outside this
    // range would get no row. The number is kept as user data, from which loading and saving
    // recover the method.
    for (int method = Data::PasswordAuthMethod; method <= Data::ApiAuthMethod; ++method) {
        auto *item = new QListWidgetItem(Data::authMethodText(method), methods);
        item->setData(Qt::UserRole, method);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // The warning shows while the address list is switched off and hides when it is switched on.
    connect(groupBoxIpList, &QGroupBox::toggled, labelWarnWildcard, &QWidget::setHidden);

    connect(buttonCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(buttonSave, &QToolButton::clicked, this, &IpAccessDialog::save);
}

IpAccessDialog::~IpAccessDialog() = default;

bool IpAccessDialog::isValidIpAddress(const QString &text)
{
    // Empty parts are kept so that 10..0.1 splits into four parts and then fails on the empty one.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part == QLatin1String("*"))
            continue;
        // At most three digits also means that toInt below cannot overflow.
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

void IpAccessDialog::addAddress()
{
    auto *item = new QListWidgetItem(ipList);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ipList->setCurrentItem(item);
    ipList->editItem(item);
}

void IpAccessDialog::setIpAccess(const Data::IpAccess &access)
{
    ipList->clear();
    for (const QString &address : access.ipList()) {
        // The asterisk switches the group box off and gets no row; other addresses beside it are
        // still listed.
        if (address == QLatin1String("*")) {
            groupBoxIpList->setChecked(false);
            continue;
        }
        auto *item = new QListWidgetItem(address, ipList);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // Cleared first, or the code kept from an earlier record would win over the selected user in
    // save().
    m_keptSsid.clear();
    if (access.ssid() == QLatin1String("*")) {
        checkBoxAllUsers->setChecked(true);
    } else {
        int row = -1;
        // The code is matched in column 0, the column save() reads it back from, although the box
        // displays column 1.
        const QAbstractItemModel *users = user->model();
        for (int i = 0; users && i < users->rowCount(); ++i) {
            if (users->index(i, 0).data().toString() == access.ssid()) {
                row = i;
                break;
            }
        }
        if (row >= 0)
            user->setCurrentIndex(row);
        else {
            // A code no listed user has: shown as it is, and kept.
            m_keptSsid = access.ssid();
            user->setEditable(true);
            user->setCurrentText(access.ssid());
        }
    }
    const QSet<Data::AuthMethod> chosen = access.methods();
    for (int row = 0; row < methods->count(); ++row) {
        QListWidgetItem *item = methods->item(row);
        item->setCheckState(chosen.contains(Data::AuthMethod(item->data(Qt::UserRole).toInt())) ? Qt::Checked
                                                                                               : Qt::Unchecked);
    }
    // The user of a loaded record stays fixed; only its addresses and methods can be changed.
    groupBoxUser->setEnabled(false);
}

void IpAccessDialog::save()
{
    // An address still being typed is taken as it stands.
    if (QListWidgetItem *current = ipList->currentItem())
        ipList->closePersistentEditor(current);
    // With no row current, clicking a red row afterwards is a change of current item and so resets
    // its colour.
    ipList->setCurrentItem(nullptr);
    QStringList addresses;
    bool failed = false;
    for (int row = 0; row < ipList->count(); ++row) {
        QListWidgetItem *item = ipList->item(row);
        const QString text = item->text().trimmed();
        // Rows left blank are skipped, neither saved nor reported.
        if (text.isEmpty())
            continue;
        addresses << text;
        // The loop goes on after a bad address, so that one attempt marks all of them.
        if (!isValidIpAddress(text)) {
            item->setForeground(Qt::red);
            failed = true;
        }
    }
    if (failed) {
        ipList->clearSelection();
        Questions::ask(this, tr("Viga"), tr("Märgitud IP aadress on vigane"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QString ssid;
    // All users comes first, then a kept code that no listed user has, then the selected row.
    if (checkBoxAllUsers->isChecked())
        ssid = QStringLiteral("*");
    else if (!m_keptSsid.isEmpty())
        ssid = m_keptSsid;
    else if (user->currentIndex() >= 0)
        ssid = user->model()->index(user->currentIndex(), 0).data().toString();
    // Reached both when no user is selected and when the selected one has no code.
    if (ssid.isEmpty()) {
        Questions::ask(this, tr("Viga"), tr("Valitud kasutajal puudub isikukood"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (!groupBoxIpList->isChecked())
        addresses << QStringLiteral("*");
    QSet<Data::AuthMethod> chosen;
    for (int row = 0; row < methods->count(); ++row) {
        if (methods->item(row)->checkState() == Qt::Checked)
            chosen.insert(Data::AuthMethod(methods->item(row)->data(Qt::UserRole).toInt()));
    }
    // Built from an empty record only after the checks have passed, so a refused save leaves the
    // previous m_access intact.
    m_access = Data::IpAccess();
    m_access.setSsid(ssid);
    m_access.setIpList(addresses);
    m_access.setMethods(chosen);
    m_saved = true;
    accept();
}
