/*
 * Lists the users and runs the form that adds, edits, deletes and restores them through requests
 * on the Socket. The list comes from DoctorListModel through UserNameFilterModel, which filters
 * and sorts on cached texts. loadPage must build the widgets first; from then on setEditMode
 * switches between list and form. editUser asks the server for the record and userData fills the
 * form; saveUser checks it field by field and sends it, and saveStatus closes it on success.
 * Personal codes can be looked up in a register, both to fill in names and to check them before a
 * save.
 */
#include "client/src/admin/settingsdialoguser.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/emailaddress.h"

#include "client/src/admin/adminsession.h"
#include "client/src/admin/clinicforms.h"
#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/kit/capitallineedit.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "data/core/password.h"
#include "data/core/personalcode.h"
#include "client/src/patients/personalcode.h"
#include "data/records/appoint.h"
#include "data/records/healthfund.h"
#include "data/records/rights.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_settingsdialoguser.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QImageReader>
#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QDomDocument>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include "client/src/kit/wiring.h"

// A function-local static, built on the first call and kept until the program ends. The page reads
// estonian() from it to choose the licence length and to decide whether personal codes are
// checked.
AdminSession &AdminSession::instance()
{
    static AdminSession session;
    return session;
}

namespace {

// Licence values that several users may share: saveUser skips its duplicate check for them. The
// same five codes stand in the pattern saveUser matches licences against, so a new code has to be
// added in both places.
const char *const PlaceholderLicences[] = {"DXXXXX", "D00000", "DNNNNN", "DEEEEE", "DAAAAA"};

bool isPlaceholderLicence(const QString &licence)
{
    for (const char *code : PlaceholderLicences) {
        if (licence == QLatin1String(code))
            return true;
    }
    return false;
}

// The first character the Latin-1 digest cannot carry, or a null character.
QChar outsideLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return c;
    }
    return QChar();
}

int signedInLevel()
{
    return Socket::user().level();
}

// Null while there is no Model, which is why the callers test the result before they read the
// list.
DoctorListModel *users()
{
    return Model::instance() ? Model::instance()->doctorListModel() : nullptr;
}

// Looks for the value in column 0, the code column, while the boxes show column 1. Without a hit
// the box keeps its present choice, so a caller that wants a default must set it first, as
// userData does with row 0 or -1.
void selectFirstMatch(QComboBox *box, const QVariant &value)
{
    if (!box->model() || box->model()->rowCount() == 0)
        return;
    const QModelIndexList hits = box->model()->match(box->model()->index(0, 0), Qt::EditRole, value, 1, Qt::MatchExactly);
    if (hits.size() == 1)
        box->setCurrentIndex(hits.first().row());
}

// The code of the chosen row, or an invalid QVariant when nothing is chosen. toInt() on that gives
// 0, the value saveUser's check of the resident box treats as not chosen.
QVariant currentCode(const QComboBox *box)
{
    if (box->currentIndex() < 0 || !box->model())
        return QVariant();
    return box->model()->index(box->currentIndex(), 0).data(Qt::EditRole);
}

} // namespace

UserNameFilterModel::UserNameFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // The stored names sort as shown, without the display lookups.
    setSortRole(Qt::EditRole);
}

// An unchanged text returns at once: usersArrived also comes here after a new list, and
// invalidateFilter would test the rows again for nothing.
void UserNameFilterModel::setNameFilter(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidateFilter();
}

// Drops the connections and cached texts of the previous source before taking the next one, so
// that an old source can no longer clear the cache of the new. A null source is allowed and leaves
// no connections.
void UserNameFilterModel::setSourceModel(QAbstractItemModel *source)
{
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    forgetRead();
    // Connected before the base class connects its own: a change is forgotten here before the
    // base class filters and sorts again on it.
    if (source) {
        const auto forget = [this] { forgetRead(); };
        // The caches are indexed by source row, so each signal that can change a row's number or
        // text has to empty them. The row count test in the two readers notices an insertion or a
        // removal, but not a move or a changed cell, where the count stays the same.
        m_sourceConnections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget)
                            << connect(source, &QAbstractItemModel::modelReset, this, forget)
                            << connect(source, &QAbstractItemModel::layoutChanged, this, forget)
                            << connect(source, &QAbstractItemModel::dataChanged, this, forget)
                            << connect(source, &QAbstractItemModel::rowsInserted, this, forget)
                            << connect(source, &QAbstractItemModel::rowsRemoved, this, forget)
                            << connect(source, &QAbstractItemModel::rowsMoved, this, forget)
                            << connect(source, &QAbstractItemModel::columnsInserted, this, forget)
                            << connect(source, &QAbstractItemModel::columnsRemoved, this, forget);
    }
    QSortFilterProxyModel::setSourceModel(source);
}

// Refilling is left to filterAcceptsRow and lessThan, which do it at their next question, so a
// burst of source signals costs no reading. The -1 values match no real column or role and thus
// force lessThan to read afresh.
void UserNameFilterModel::forgetRead()
{
    m_names.clear();
    m_sortValues.clear();
    m_sortValuesColumn = -1;
    m_sortValuesRole = -1;
}

// Finds the text anywhere in column 1, a blank and column 2, without regard to case, so a search
// may run across the blank between the two names. Top-level rows answer from m_names; rows under a
// parent are read directly, as the cache has no place for them.
bool UserNameFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const QAbstractItemModel *source = sourceModel();
    const auto name = [&] {
        return source->index(sourceRow, 1, sourceParent).data(Qt::EditRole).toString() + QLatin1Char(' ')
            + source->index(sourceRow, 2, sourceParent).data(Qt::EditRole).toString();
    };
    if (sourceParent.isValid())
        return name().contains(m_text, Qt::CaseInsensitive);
    const int rows = source->rowCount();
    // A cleared cache has size 0 and so differs from rows, which starts the fill. One pass reads
    // two cells a row, and while the user types on, later filter texts are matched against the
    // strings already held.
    if (m_names.size() != rows) {
        m_names.resize(rows);
        for (int row = 0; row < rows; ++row)
            m_names[row] = source->index(row, 1).data(Qt::EditRole).toString() + QLatin1Char(' ')
                + source->index(row, 2).data(Qt::EditRole).toString();
    }
    return m_names.at(sourceRow).contains(m_text, Qt::CaseInsensitive);
}

// Sorts on values read once per row. With 1000 rows a sort takes some 10,000 comparisons, which
// would read about 20,000 cells through the base class against 1000 here. Child rows, differing
// columns and indexes of another model go to the base class, since the cache holds one column of
// the top level.
bool UserNameFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source || left.model() != source || right.model() != source || left.parent().isValid()
        || right.parent().isValid() || left.column() != right.column())
        return QSortFilterProxyModel::lessThan(left, right);
    const int rows = source->rowCount();
    // The cache serves one column and one role at a time: sorting by another column, or changing
    // the sort role, replaces it.
    if (m_sortValuesColumn != left.column() || m_sortValuesRole != sortRole() || m_sortValues.size() != rows) {
        m_sortValues.resize(rows);
        for (int row = 0; row < rows; ++row)
            m_sortValues[row] = source->index(row, left.column()).data(sortRole());
        m_sortValuesColumn = left.column();
        m_sortValuesRole = sortRole();
    }
    const QVariant &l = m_sortValues.at(left.row());
    const QVariant &r = m_sortValues.at(right.row());
    // The comparison of QSortFilterProxyModel::lessThan, on the values read once.
    if (l.userType() == QMetaType::UnknownType)
        return false;
    // An invalid value sorts after the valid ones. Two invalid values compare as equal, because
    // the test on the left one has already answered false; without that order each would count as
    // less than the other.
    if (r.userType() == QMetaType::UnknownType)
        return true;
    // The type of the left value decides and the right one is converted to it, so the order is
    // sound as long as a column keeps to one type.
    switch (l.userType()) {
    case QMetaType::Int:
        return l.toInt() < r.toInt();
    case QMetaType::UInt:
        return l.toUInt() < r.toUInt();
    case QMetaType::LongLong:
        return l.toLongLong() < r.toLongLong();
    case QMetaType::ULongLong:
        return l.toULongLong() < r.toULongLong();
    case QMetaType::Float:
        return l.toFloat() < r.toFloat();
    case QMetaType::Double:
        return l.toDouble() < r.toDouble();
    case QMetaType::QChar:
        return l.toChar() < r.toChar();
    case QMetaType::QDate:
        return l.toDate() < r.toDate();
    case QMetaType::QTime:
        return l.toTime() < r.toTime();
    case QMetaType::QDateTime:
        return l.toDateTime() < r.toDateTime();
    default:
        // Strings, and types without a case of their own, compare as text. The constructor asked
        // for case-insensitive sorting, which counts when the locale is not used.
        if (isSortLocaleAware())
            return l.toString().localeAwareCompare(r.toString()) < 0;
        return l.toString().compare(r.toString(), sortCaseSensitivity()) < 0;
    }
}

SettingsDialogUser::SettingsDialogUser(QWidget *parent) : QWidget(parent) {}

// A picture copy made by takePicture but not yet saved would otherwise stay on the disk after the
// page is gone.
SettingsDialogUser::~SettingsDialogUser()
{
    removePictureCopy();
}

// Emptying the path afterwards makes a second call do nothing, which matters because clearPicture,
// takePicture, saveUser and the destructor may each come here for the same copy.
void SettingsDialogUser::removePictureCopy()
{
    if (!m_pictureCopy.isEmpty())
        QFile::remove(m_pictureCopy);
    m_pictureCopy.clear();
}

// m_built is what setEditMode, usersArrived, editUser, addUser and deleteUser test, as their
// widgets do not exist before build(). A second call returns at once, so no connection is made
// twice.
void SettingsDialogUser::loadPage()
{
    if (m_built)
        return;
    m_built = true;
    build();
    setEditMode(false, false);
}

void SettingsDialogUser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing asks for the users again. The answer goes to refreshDoctorModel, which touches
    // the shared model and no widget of its own, so this also works before loadPage.
    refreshList();
}

void SettingsDialogUser::refreshList()
{
    if (Socket *socket = Socket::instance())
        socket->sendTo(Data::Request(Data::UserListType), this, &SettingsDialogUser::refreshDoctorModel);
}

// setupUi creates the widgets, so the pointers can be copied into the members only after it. They
// are borrowed: the widgets belong to the page through their Qt parents, while m_form holds the
// structure that names them.
void SettingsDialogUser::build()
{
    m_form = std::make_unique<Ui::SettingsDialogUser>();
    Ui::SettingsDialogUser *f = m_form.get();
    f->setupUi(this);
    status = f->status;
    nameSearch = f->nameSearch;
    view = f->view;
    tabUserData = f->tabUserData;
    userFields = f->userFields;
    ssidReload = f->ssidReload;
    firstName = f->firstName;
    lastName = f->lastName;
    SS = f->SS;
    username = f->username;
    password = f->password;
    passwordAgain = f->passwordAgain;
    phone = f->phone;
    email = f->email;
    license = f->license;
    occupation = f->occupation;
    firstNameLabel = f->firstNameLabel;
    lastNameLabel = f->lastNameLabel;
    SSLabel = f->SSLabel;
    usernameLabel = f->usernameLabel;
    passwordLabel = f->passwordLabel;
    passwordAgainLabel = f->passwordAgainLabel;
    phoneLabel = f->phoneLabel;
    emailLabel = f->emailLabel;
    licenseLabel = f->licenseLabel;
    assistantLabel = f->assistantLabel;
    residentLabel = f->residentLabel;
    aliasLabel = f->aliasLabel;
    privilegeLabel = f->privilegeLabel;
    clinicManagerLabel = f->clinicManagerLabel;
    clinicManagerHKLabel = f->clinicManagerHKLabel;
    specialityLabel = f->specialityLabel;
    occupationLabel = f->occupationLabel;
    profileLabel = f->profileLabel;
    groupTagLabel = f->groupTagLabel;
    authFailLabel = f->authFailLabel;
    labelUserImage = f->labelUserImage;
    assistant = f->assistant;
    resident = f->resident;
    alias = f->alias;
    speciality = f->speciality;
    privilege0 = f->privilege0;
    privilege1 = f->privilege1;
    privilege2 = f->privilege2;
    privilege4 = f->privilege4;
    privilege8 = f->privilege8;
    privilege64 = f->privilege64;
    viewOnlyTkBills = f->viewOnlyTkBills;
    clinicManager = f->clinicManager;
    clinicManagerHK = f->clinicManagerHK;
    profile = f->profile;
    groupTag = f->groupTag;
    authFailFrame = f->authFailFrame;
    authFailReset = f->authFailReset;
    addUserButton = f->addUser;
    editUserButton = f->editUser;
    deleteUserButton = f->deleteUser;
    resetButton = f->reset;
    saveUserButton = f->saveUser;
    cancelButton = f->cancel;
    uploadImageBtn = f->uploadImageBtn;
    deletImageBtn = f->deletImageBtn;
    userDesc = f->userDesc;

    connect(nameSearch, &QLineEdit::textChanged, this, &SettingsDialogUser::applyDocNameFilter);
    m_proxy = new UserNameFilterModel(this);
    if (DoctorListModel *source = users()) {
        m_proxy->setSourceModel(source);
        connect(source, &DoctorListModel::dataUpdated, this, &SettingsDialogUser::usersArrived);
    }
    view->setModel(m_proxy);
    view->setSortingEnabled(true);
    view->sortByColumn(2, Qt::AscendingOrder);
    const bool groupTags = Socket::value("Calendar/useGroupTags", Data::FirmLevel, false).toBool();
    for (int column = 0; column < m_proxy->columnCount(); ++column) {
        // The numbers are columns of the user list. This class reads column 0 as the id, 1 and 2
        // as the names, 3 as the licence, 4 as the personal code and 5 as the user name. A column
        // not named here stays hidden, so one added to the model does not show by itself, and one
        // inserted in between shifts all these numbers.
        static const QList<int> shown = {1, 2, 3, 4, 7, 16, 17, 18, 21};
        view->setColumnHidden(column, !(shown.contains(column) || (column == 11 && groupTags)));
    }
    // Widths are fitted once, to the first rows that arrive: fitting every column at every list
    // change reads every cell of a long list.
    view->header()->setSectionResizeMode(QHeaderView::Interactive);
    // A click on the row already selected gives no selectionChanged; this still refreshes the
    // buttons and hides an old status text.
    connect(view, &QTreeView::clicked, this, [this] { setEditMode(false, false); });
    connect(view, &QTreeView::activated, this, &SettingsDialogUser::editUser);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QTreeView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = view->indexAt(pos);
        if (!index.isValid())
            return;
        QMenu menu(this);
        QAction *copy = menu.addAction(tr("Kopeeri"));
        // exec() returns the chosen action, or null when the menu is dismissed, so closing the
        // menu copies nothing.
        if (menu.exec(view->viewport()->mapToGlobal(pos)) == copy)
            copyTableActionTriggered(index);
    });
    // Connected after setModel, which gives the view a new selection model; connected earlier it
    // would listen to the discarded one. The m_editing test keeps a change of selection from
    // closing an open form.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_editing)
            setEditMode(false, status->isVisible());
    });

    // The notice is a child of the page but in no layout, so showCopiedNotice may place it over
    // the other widgets.
    copyNotice = new QLabel(this);
    copyNotice->setObjectName(QStringLiteral("copyNotice"));
    copyNotice->setStyleSheet(QStringLiteral("QLabel { background-color: white; color: black; border: 1px solid #ccc; "
                                             "padding: 8px; border-radius: 4px; }"));
    copyNotice->hide();
    auto *copySs = new QAction(QIcon(QStringLiteral(":/images/images/copy_16x16.png")), tr("Kopeeri"), SS);
    SS->addAction(copySs, QLineEdit::TrailingPosition);
    connect(copySs, &QAction::triggered, this, &SettingsDialogUser::copySsActionTriggered);
    // QLineEdit makes a tool button for an added action, so the search for it has to follow
    // addAction.
    for (QToolButton *button : SS->findChildren<QToolButton *>())
        button->setCursor(Qt::PointingHandCursor);
    // textEdited comes from typing and not from setText, so filling the form in userData starts no
    // lookup. The question goes out once the typed code is valid, and setTAMStatus fills in what
    // the register knows.
    connect(SS, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (nameFillPossible() && isValidPersonalCode(text) && Socket::instance())
            Socket::instance()->sendTo(tamRequest(text), this, &SettingsDialogUser::setTAMStatus);
    });
    // Asks again for the code already in the field, such as that of a stored user, whose SS is
    // read-only. nameFillPossible is not tested here because alterPrivileges hides the button when
    // it is false.
    connect(ssidReload, &QToolButton::clicked, this, [this] {
        if (isValidPersonalCode(SS->text()) && Socket::instance())
            Socket::instance()->sendTo(tamRequest(SS->text()), this, &SettingsDialogUser::setTAMStatus);
    });
    // Six characters hold one letter with five digits, as in D12345, and also each of the
    // placeholder codes.
    license->setMaxLength(AdminSession::instance().estonian() ? 6 : 32);
    for (QComboBox *box : {assistant, resident, alias})
        box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    speciality->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    const QList<QAbstractButton *> privileges = {privilege0, privilege1, privilege2, privilege4, privilege8, privilege64};
    // The ids alterPrivileges compares are the object names from the form, so a renamed button
    // needs its string changed there too. setChecked does not send clicked, so the changes
    // alterPrivileges makes to other buttons do not call it again.
    for (QAbstractButton *button : privileges)
        connect(button, &QAbstractButton::clicked, this, [this, button] { alterPrivileges(button->objectName()); });
    // stateChanged also follows setChecked, so privilege8 gives way both to a direct click on
    // privilege4 and when privilege64 switches privilege4 on.
    connect(privilege4, &QCheckBox::stateChanged, this, [this](int state) {
        if (state == Qt::Checked && privilege8->isChecked())
            privilege8->setChecked(false);
    });
    connect(authFailReset, &QPushButton::clicked, this, &SettingsDialogUser::resetAuthFail);
    connect(uploadImageBtn, &QPushButton::clicked, this, [this] {
        const QString path = ModalDialogs::openFileName(this, tr("Ava pilt"), QDir::homePath(), tr("(*.png *.jpg)"));
        if (!path.isEmpty())
            takePicture(path);
    });
    connect(deletImageBtn, &QPushButton::clicked, this, [this] {
        // The clearing comes first because clearPicture resets m_image; the other way round the
        // value assigned here would be lost.
        clearPicture();
        // An empty picture is sent, so that the stored one goes.
        m_image = QByteArray("");
    });
    connect(addUserButton, &QPushButton::clicked, this, &SettingsDialogUser::addUser);
    connect(editUserButton, &QPushButton::clicked, this, &SettingsDialogUser::editUser);
    connect(deleteUserButton, &QPushButton::clicked, this, &SettingsDialogUser::deleteUser);
    connect(resetButton, &QPushButton::clicked, this, &SettingsDialogUser::reset);
    connect(saveUserButton, &QPushButton::clicked, this, &SettingsDialogUser::saveUser);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsDialogUser::cancel);

    // Column 0 of these models carries the code and column 1 the text shown; selectFirstMatch,
    // selectCodes and selectedCodes depend on that. Setting a model passes no ownership, so the
    // AssistantFilterModel made here gets the combo box as its parent and goes with it.
    if (Model *model = Model::instance()) {
        for (QListView *view : {clinicManager, clinicManagerHK}) {
            view->setModel(model->clinicListModel());
            view->setModelColumn(1);
        }
        profile->setModel(model->appProfilesModel());
        profile->setModelColumn(1);
        groupTag->setModel(model->appGroupTagsModel());
        groupTag->setModelColumn(1);
        speciality->setModel(model->specialitiesModel());
        speciality->setModelColumn(1);
        for (QComboBox *box : {resident, alias}) {
            box->setModel(model->activeDoctorsComboModel());
            box->setModelColumn(1);
        }
        assistant->setModel(new AssistantFilterModel(true, model->assistantModel(), assistant));
        assistant->setModelColumn(1);
    }
}

// Switches the page between list and form; m_editing and the enabled state of the action buttons
// are set here and nowhere else in the class. While editing, the list and the search are off and
// enableTab(false) goes out, so the user picked for the form stays picked. Calls with false are
// frequent, since they also refresh the three buttons that need a selection.
void SettingsDialogUser::setEditMode(bool edit, bool showStatus)
{
    if (!m_built)
        return;
    m_editing = edit;
    const bool locked = Socket::value("Clinics/locked", Data::FirmLevel, false).toBool();
    for (QWidget *widget : {static_cast<QWidget *>(clinicManagerLabel), static_cast<QWidget *>(clinicManager),
                            static_cast<QWidget *>(clinicManagerHKLabel), static_cast<QWidget *>(clinicManagerHK)})
        widget->setVisible(locked);
    status->setVisible(showStatus);
    userFields->setVisible(edit);
    tabUserData->setVisible(edit);
    // In view mode the list takes the page.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->setRowStretch(3, edit ? 1 : 0);
    view->setEnabled(!edit);
    nameSearch->setEnabled(!edit);
    if (edit)
        firstName->setFocus();
    addUserButton->setEnabled(!edit);
    bool selected = view->selectionModel() && view->selectionModel()->hasSelection();
    // An administrator or the service user is theirs alone to change, in any field.
    if (selected && view->currentIndex().isValid() && users()) {
        // The view's row is a row of the proxy, so the id is read there and the user looked up by
        // id; the bare row number would mean somebody else in a sorted or filtered list. An id of
        // 0 skips the rights question and leaves the buttons on.
        const Data::User chosen = users()->user(quint16(m_proxy->index(view->currentIndex().row(), 0).data().toInt()));
        selected = chosen.id() == 0
            || Data::Rights::mayWriteUser(Data::Rights::writerOf(Socket::user()), chosen, chosen);
    }
    editUserButton->setEnabled(!edit && selected);
    deleteUserButton->setEnabled(!edit && selected);
    resetButton->setEnabled(!edit && selected);
    saveUserButton->setEnabled(edit);
    cancelButton->setEnabled(edit);
    // Leaving the form by any way, saved or cancelled, drops the typed passwords and the picture
    // with its private copy, so that nothing of them turns up for the next user.
    if (!edit) {
        clearPicture();
        password->clear();
        passwordAgain->clear();
    }
    emit enableTab(!edit);
    // A list that arrived during the edit is applied now.
    if (!edit && m_refreshPending) {
        // Cleared before the call, since usersArrived ends in setEditMode(false) again: with the
        // flag still set the two would call each other without end.
        m_refreshPending = false;
        usersArrived();
    }
}

void SettingsDialogUser::applyDocNameFilter()
{
    if (m_proxy)
        m_proxy->setNameFilter(nameSearch->text());
}

// Runs when the model has new users. During an edit it leaves just a mark, because its closing
// setEditMode(false) would shut the form over what is being typed; setEditMode(false) makes up for
// it later.
void SettingsDialogUser::usersArrived()
{
    if (!m_built)
        return;
    if (m_editing) {
        m_refreshPending = true;
        return;
    }
    // Setting the last query once more makes the model run it anew, so the resident and alias
    // boxes, which share this model, get fresh rows.
    if (Model *model = Model::instance())
        model->activeDoctorsComboModel()->setQuery(model->activeDoctorsComboModel()->query().lastQuery());
    // The user saved last is found by personal code, because a new user had no id here when the
    // request was sent. A row hidden by the name filter is not found, and the selection then stays
    // as it was.
    if (!m_lastSavedSsid.isEmpty()) {
        for (int row = 0; row < m_proxy->rowCount(); ++row) {
            const QModelIndex index = m_proxy->index(row, 4);
            if (index.data().toByteArray() == m_lastSavedSsid) {
                view->setCurrentIndex(m_proxy->index(row, 1));
                break;
            }
        }
    }
    applyDocNameFilter();
    if (!m_widthsFitted && m_proxy->rowCount() > 0) {
        m_widthsFitted = true;
        for (int column = 0; column < m_proxy->columnCount(); ++column) {
            if (!view->isColumnHidden(column))
                view->resizeColumnToContents(column);
        }
    }
    // Hands on the present visibility of the status line, so that the text saveStatus put there
    // outlives a list that arrives after it.
    setEditMode(false, status->isVisible());
}

void SettingsDialogUser::showLevel(int level)
{
    // A level with none of these five bits is shown as restricted. BillsLevel is not among the
    // names tested, so it does not lift the restriction by itself.
    const bool restricted = !(level & (Data::User::ReceptionLevel | Data::User::DoctorLevel | Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel));
    // Radio buttons of one group: asking to uncheck the checked one does nothing.
    privilege0->setChecked(restricted);
    privilege1->setChecked(level & Data::User::ReceptionLevel);
    privilege2->setChecked(level & Data::User::DoctorLevel);
    privilege4->setChecked(level & Data::User::ManagerLevel);
    // Set after privilege4, whose stateChanged handler clears this box. In this order a stored
    // level with both bits is shown as it is stored.
    privilege8->setChecked(level & Data::User::BillsLevel);
    privilege64->setChecked(level & Data::User::AdministratorLevel);
    alterPrivileges(QString());
}

// privilege0 outranks the other boxes and gives 0. Otherwise each checked box adds its bit:
// privilege2 with privilege4 and privilege64 gives 2 | 4 | 64 = 70. The service level has no box,
// so saveUser combines the result with the stored level through Data::Rights::savedLevel.
int SettingsDialogUser::levelFromButtons() const
{
    if (privilege0->isChecked())
        return 0;
    int level = 0;
    if (privilege1->isChecked())
        level |= 1;
    if (privilege2->isChecked())
        level |= 2;
    if (privilege4->isChecked())
        level |= 4;
    if (privilege8->isChecked())
        level |= 8;
    if (privilege64->isChecked())
        level |= 64;
    return level;
}

// Keeps the level buttons consistent; id names the one just clicked. showLevel and addUser pass an
// empty id, which brings the enabled states into line without checking or clearing a box, so a
// stored level is not altered here by being shown.
void SettingsDialogUser::alterPrivileges(const QString &id)
{
    // The register's names stand unless the service level changes them.
    if (nameFillPossible() && signedInLevel() < Data::User::ServiceLevel) {
        firstName->setEnabled(false);
        lastName->setEnabled(false);
    }
    // A restricted user loses the three rights below and may be named by hand, so the name fields
    // open again after the lock above. saveUser does not compare such a user's name with the
    // register either.
    if (id == QLatin1String("privilege0") && privilege0->isChecked()) {
        privilege4->setChecked(false);
        privilege8->setChecked(false);
        privilege64->setChecked(false);
        firstName->setEnabled(true);
        lastName->setEnabled(true);
    }
    privilege4->setEnabled(!privilege0->isChecked());
    privilege8->setEnabled(!privilege0->isChecked());
    privilege64->setEnabled(!privilege0->isChecked() && signedInLevel() >= Data::User::ServiceLevel);
    // Called on a change alone: enableDoctor replaces the profile, speciality and doctor choices,
    // so running it at each click would wipe what was entered. The enabled state of licenseLabel
    // serves as the memory of the last setting.
    if (licenseLabel->isEnabled() != privilege2->isChecked())
        enableDoctor(privilege2->isChecked());
    // privilege64 brings privilege4 with it, and below, taking privilege4 away takes privilege64
    // away too. With privilege1 and privilege8 checked and privilege4 off, a click on privilege64
    // ends at 1 | 4 | 64 = 69, because checking privilege4 clears privilege8.
    if (id == QLatin1String("privilege64") && privilege64->isChecked())
        privilege4->setChecked(true);
    if (id == QLatin1String("privilege4") && !privilege4->isChecked())
        privilege64->setChecked(false);
    ssidReload->setVisible(nameFillPossible());
}

// Turns the doctor's fields on with the first rows as defaults, or off with the licence, profile
// and speciality emptied, so these are not saved for somebody who is no doctor. It overwrites
// choices in both directions, so stored values must be filled in after it.
void SettingsDialogUser::enableDoctor(bool enable)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{licenseLabel, profileLabel, specialityLabel, residentLabel,
                                                           assistantLabel, aliasLabel, license, profile, speciality,
                                                           resident, assistant, alias, occupation})
        widget->setEnabled(enable);
    if (enable) {
        if (profile->model() && profile->model()->rowCount() > 0)
            profile->selectionModel()->select(profile->model()->index(0, 1),
                                              QItemSelectionModel::Select | QItemSelectionModel::Current);
        speciality->setCurrentIndex(speciality->count() > 0 ? 0 : -1);
    } else {
        license->clear();
        if (profile->selectionModel())
            profile->selectionModel()->clearSelection();
        speciality->setCurrentIndex(-1);
    }
    for (QComboBox *box : {resident, alias, assistant})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

void SettingsDialogUser::enableManager(bool enable)
{
    for (QWidget *widget : {static_cast<QWidget *>(clinicManager), static_cast<QWidget *>(clinicManagerLabel),
                            static_cast<QWidget *>(clinicManagerHK), static_cast<QWidget *>(clinicManagerHKLabel)})
        widget->setEnabled(enable);
    // The selections go along with the enabling, because saveUser reads both lists through
    // selectedCodes whether they are enabled or not.
    if (!enable) {
        for (QListView *list : {clinicManager, clinicManagerHK}) {
            if (list->selectionModel())
                list->selectionModel()->clearSelection();
        }
    }
}

// Compares a comma-separated list of codes with column 0 and marks a matching row in column 1, the
// one shown. Empty parts are skipped, so an empty list leaves nothing selected. With asNumbers the
// model's code is turned into an int and printed first, so 07 in the model meets 7 in the list.
void SettingsDialogUser::selectCodes(QListView *list, const QString &codes, bool asNumbers)
{
    if (!list->selectionModel() || !list->model())
        return;
    list->selectionModel()->clearSelection();
    const QStringList parts = codes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QVariant code = model->index(row, 0).data();
        const QString text = asNumbers ? QString::number(code.toInt()) : code.toString();
        if (parts.contains(text))
            list->selectionModel()->select(model->index(row, 1), QItemSelectionModel::Select | QItemSelectionModel::Current);
    }
}

// The way back from selectCodes: the selected indexes lie in the shown column, so the code is
// fetched from column 0 of the same row. Rows with the codes 3 and 7 give "3,7", in the order the
// selection lists them; no selection gives an empty array.
QByteArray SettingsDialogUser::selectedCodes(QListView *list) const
{
    QStringList codes;
    if (list->selectionModel()) {
        for (const QModelIndex &index : list->selectionModel()->selectedIndexes())
            codes << list->model()->index(index.row(), 0).data().toString();
    }
    return codes.join(QLatin1Char(',')).toUtf8();
}

// Opens nothing by itself: it asks the server for the record under the id of the current row, and
// userData shows the form when the answer comes.
void SettingsDialogUser::editUser()
{
    if (!m_built || !view->currentIndex().isValid() || !users())
        return;
    const int row = view->currentIndex().row();
    const quint16 id = quint16(m_proxy->index(row, 0).data().toInt());
    const Data::User user = users()->user(id);
    // The one record ever shown is the server's: a user it cannot give is not opened.
    if (Socket *socket = Socket::instance()) {
        Data::Request request(Data::UserType);
        request.setParameter(QStringLiteral("userId"), uint(id));
        // Until the answer arrives no user counts as being edited, so a failed load leaves no
        // earlier id behind for resetAuthFail or saveUser to act on.
        m_editedId = 0;
        socket->sendTo(request, this, &SettingsDialogUser::userData);
    }
    Q_UNUSED(user);
}

// Fills the form from the server's record and opens it as the last step. A failed answer, or a
// record with id 0, leaves the form as it was and puts a message in the status line.
void SettingsDialogUser::userData(const Data::Response &response)
{
    const Data::User user = response.data().value<Data::User>();
    if (response.status() != Data::StatusSuccess || user.id() == 0) {
        showValidatorStatus(tr("Kasutaja andmete laadimine ebaõnnestus."));
        return;
    }
    m_editedId = quint16(user.id());
    // Takes back the red that a failed check may have left on the labels for the previous user.
    for (QLabel *label : userFields->findChildren<QLabel *>())
        label->setStyleSheet(QString());
    firstName->setText(user.firstName());
    lastName->setText(user.lastName());
    SS->setText(QString::fromLatin1(user.ssid()));
    username->setText(user.userName());
    phone->setText(user.phone());
    email->setText(user.param(QStringLiteral("email")).toString());
    password->clear();
    passwordAgain->clear();
    // showLevel can run enableDoctor, which empties the licence or picks first rows, so the
    // licence, speciality and doctor fields are filled below it. Moved up, the stored values would
    // be lost whenever the doctor setting changes from one user to the next.
    showLevel(user.level());
    // The previous user's choices never carry over.
    license->setText(QString::fromLatin1(user.license()));
    occupation->setText(user.param(QStringLiteral("occupation")).toString());
    speciality->setCurrentIndex(-1);
    for (QComboBox *box : {resident, alias, assistant})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    selectFirstMatch(speciality, user.param(QStringLiteral("speciality")));
    selectFirstMatch(resident, user.param(QStringLiteral("residentDoctor")).toInt());
    selectFirstMatch(alias, user.param(QStringLiteral("aliasDoctor")).toInt());
    selectFirstMatch(assistant, user.param(QStringLiteral("assistant")).toInt());
    selectCodes(profile, user.param(QStringLiteral("profile")).toString(), false);
    const bool groupTags = Socket::value("Calendar/useGroupTags", Data::FirmLevel, false).toBool();
    groupTag->setVisible(groupTags);
    groupTag->setEnabled(groupTags);
    groupTagLabel->setVisible(groupTags);
    if (groupTags)
        selectCodes(groupTag, user.param(QStringLiteral("groupTag")).toString(), false);
    else if (groupTag->selectionModel())
        groupTag->selectionModel()->clearSelection();
    selectCodes(clinicManager, user.param(QStringLiteral("clinicManager")).toString(), true);
    selectCodes(clinicManagerHK, user.param(QStringLiteral("clinicManagerHK")).toString(), true);
    // Follows the filling of the two lists: for a user without ManagerLevel it clears them again,
    // so codes still in the record are neither shown nor saved.
    enableManager(user.level() & Data::User::ManagerLevel);
    // Zero hides the frame. One or two failures show the count alone; from three on, the text also
    // says that access is denied.
    const int failures = user.param(QStringLiteral("authFailCount")).toInt();
    if (failures != 0)
        authFailLabel->setText(failures < 3 ? tr("Vigaste sisenemiskatsete arv: %1").arg(failures)
                                            : tr("Vigaste sisenemiskatsete arv %1, ligipääs keelatud!").arg(failures));
    authFailFrame->setVisible(failures != 0);
    tabUserData->setCurrentIndex(0);
    // The picture of the last user goes before the new one is shown. showPicture then puts the
    // stored bytes into m_image, so a save without a new choice sends the same picture back.
    clearPicture();
    const QVariantHash params = user.params();
    if (params.contains(QStringLiteral("userImage")))
        showPicture(params.value(QStringLiteral("userImage")).toByteArray());
    userDesc->setPlainText(params.value(QStringLiteral("userDesc")).toString());
    viewOnlyTkBills->setChecked(params.value(QStringLiteral("viewOnlyTkBills")).toBool());
    // The personal code of a stored user cannot be typed over, but the field stays enabled so that
    // it can be copied. addUser makes it writable again.
    SS->setReadOnly(true);
    SS->setEnabled(true);
    setEditMode(true, false);
}

// Prepares an empty form with defaults for a doctor. The m_editedId of 0 set here later makes
// saveUser start from a default User instead of a cached one.
void SettingsDialogUser::addUser()
{
    if (!m_built)
        return;
    // Both the selection and the current row have to go: setEditMode looks at the selection, while
    // editUser and deleteUser act on currentIndex.
    view->clearSelection();
    view->setCurrentIndex(QModelIndex());
    m_editedId = 0;
    for (QLabel *label : userFields->findChildren<QLabel *>())
        label->setStyleSheet(QString());
    for (QLineEdit *edit : {firstName, lastName, SS, username, password, passwordAgain, phone, email, license, occupation})
        edit->clear();
    // setChecked sends no clicked, so alterPrivileges does not follow from these lines;
    // enableDoctor and alterPrivileges are called explicitly below.
    privilege2->setChecked(true);
    privilege4->setChecked(false);
    privilege8->setChecked(false);
    privilege64->setChecked(false);
    viewOnlyTkBills->setChecked(false);
    if (profile->selectionModel())
        profile->selectionModel()->clearSelection();
    enableDoctor(true);
    alterPrivileges(QString());
    enableManager(false);
    setEditMode(true, false);
    authFailFrame->hide();
    userDesc->clear();
    tabUserData->setCurrentIndex(0);
    clearPicture();
    // A new user is most often a dentist: the speciality starts there when the list has it.
    if (QAbstractItemModel *specialities = speciality->model(); specialities && specialities->rowCount() > 0) {
        // This has to follow enableDoctor(true), which puts the box on row 0. When the list has no
        // such code, that first row stays chosen.
        const QModelIndexList dentist = specialities->match(specialities->index(0, 0), Qt::EditRole, QStringLiteral("E430"),
                                                            1, Qt::MatchFixedString);
        if (!dentist.isEmpty())
            speciality->setCurrentIndex(dentist.first().row());
    }
    SS->setEnabled(true);
    SS->setReadOnly(false);
}

void SettingsDialogUser::cancel()
{
    setEditMode(false, false);
}

void SettingsDialogUser::reset()
{
    // Without forgetting the code, the next list to arrive would select the last saved user again
    // in usersArrived.
    m_lastSavedSsid.clear();
    view->clearSelection();
    setEditMode(false, false);
}

void SettingsDialogUser::resetAuthFail()
{
    // An id of 0 means a new user or a record not yet loaded, so there is nobody whose counter
    // could be reset.
    if (m_editedId == 0)
        return;
    Data::Request request(Data::AuthFailCountResetType);
    request.setParameter(QStringLiteral("userId"), uint(m_editedId));
    // A reset that never left keeps the counter in view, so that the user is not shut out unawares.
    Socket *socket = Socket::instance();
    if (!socket || !socket->write(request.toVariant())) {
        Questions::warn(this, tr("No connection"), LinkTexts::linkDown());
        return;
    }
    authFailFrame->hide();
    status->hide();
}

// clear() leaves m_image null, which saveUser takes as no picture to send: the userImage parameter
// is then left alone.
void SettingsDialogUser::clearPicture()
{
    labelUserImage->clear();
    m_image.clear();
    m_imagePath.clear();
    removePictureCopy();
}

// m_image keeps the bytes even when they cannot be decoded, so an unshown stored picture still
// goes back unchanged on a save. The preview fits into 190 by 150 with its proportions kept: 1900
// by 1000 becomes 190 by 100.
void SettingsDialogUser::showPicture(const QByteArray &bytes)
{
    m_image = bytes;
    QImage image;
    if (image.loadFromData(bytes))
        labelUserImage->setPixmap(QPixmap::fromImage(image.scaled(190, 150, Qt::KeepAspectRatio, Qt::FastTransformation)));
    else
        labelUserImage->clear();
}

// Checks the chosen file, shows it and prepares it for the save. The size is tested before the
// bytes are read, so a huge file is not loaded, and the bytes must decode as an image before they
// replace the present one. When a check fails it returns false and the earlier preview stays.
bool SettingsDialogUser::takePicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showValidatorStatus(tr("Pildifaili ei saa avada"));
        return false;
    }
    if (file.size() >= MaxExtraBytes) {
        Questions::ask(this, tr("Kasutaja pildi lisamine"), tr("Pilt peab olema väiksem kui 64KB."), QMessageBox::Ok,
                       QMessageBox::Ok);
        m_imagePath.clear();
        return false;
    }
    const QByteArray bytes = file.readAll();
    QImage image;
    if (!image.loadFromData(bytes)) {
        showValidatorStatus(tr("Fail ei ole pilt"));
        return false;
    }
    showPicture(bytes);
    // The save reads a private copy: the chosen file may change or go before then.
    removePictureCopy();
    // The chosen file is the fallback: without a private folder, or when the copy cannot be
    // written, saveUser reads the picture from where the user picked it.
    m_imagePath = path;
    const QString folder = ClinicForms::privateTempFolder();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is taken from the bytes and not from the file name, so a PNG image named
    // photo.jpg gets a copy ending in png.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!folder.isEmpty()) {
        QTemporaryFile copy(QDir(folder).filePath(QStringLiteral("user-XXXXXX.") + QString::fromLatin1(format)));
        // The copy has to outlive this block until the save, so its automatic removal is off. From
        // here on removePictureCopy has that duty, and the else branch removes a copy that could
        // not be written.
        copy.setAutoRemove(false);
        if (copy.open() && copy.write(bytes) > 0) {
            copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            m_pictureCopy = copy.fileName();
            m_imagePath = m_pictureCopy;
        } else {
            copy.remove();
        }
    }
    return true;
}

// An address is required, so an empty field fails as a malformed one does. Blanks at either end
// are ignored here and trimmed again when saveUser stores the address.
bool SettingsDialogUser::validUserEmail()
{
    const QString text = email->text().trimmed();
    QString message;
    if (text.isEmpty())
        message = tr("Puudub email");
    else if (!isValidEmail(text))
        message = tr("Vigane email");
    if (message.isEmpty())
        return true;
    emailLabel->setStyleSheet(QStringLiteral("color: red;"));
    showValidatorStatus(message);
    email->setFocus();
    return false;
}

void SettingsDialogUser::showValidatorStatus(const QString &message)
{
    // Escaped because a message can carry outside text, such as names from the register, and a <
    // in it would be read as the start of a tag.
    status->setText(QStringLiteral("<font color=\"red\">%1</font>").arg(message.toHtmlEscaped()));
    status->show();
}

// Returns nothing, so that saveUser can write return fail(...) and stop at the first broken rule,
// with the label red, the reason in the status line and the focus on the field to correct.
void SettingsDialogUser::fail(QLabel *label, const QString &message, QWidget *focus)
{
    label->setStyleSheet(QStringLiteral("color: red;"));
    showValidatorStatus(message);
    focus->setFocus();
}

// The checks run in order and the first failure ends the save. The User is put together after the
// last of them, so no half-checked record is sent. The one way out in the middle is a deleted
// account, which is restored by a request of its own.
void SettingsDialogUser::saveUser()
{
    if (!m_editing)
        return;
    // Measured in UTF-8 bytes and not in characters: a letter such as õ counts as two.
    if (userDesc->toPlainText().toUtf8().size() >= MaxExtraBytes) {
        Questions::ask(this, tr("Kasutaja salvestamine"), tr("Kasutaja CV teksti maht ei tohi ületada 64KB."),
                       QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    DoctorListModel *list = users();
    // For a stored user this is the cached record, otherwise a default User. edited.id() tells the
    // two cases apart in the duplicate checks and in the choice between ChangeAction and
    // AddAction.
    const Data::User edited = m_editedId != 0 && list ? list->user(m_editedId) : Data::User();
    for (QLabel *label : userFields->findChildren<QLabel *>())
        label->setStyleSheet(QString());
    const QString ssid = SS->text();
    if (AdminSession::instance().estonian()) {
        if (!Data::isValidPersonalCode(ssid))
            return fail(SSLabel, tr("Ei ole valiidne Eesti isikukood"), SS);
        // The name is compared for privilege1 and privilege2 when the signed-in user is below the
        // service level. matchNameSsidByTAM waits for the register and returns an empty string
        // when it has no objection.
        if (signedInLevel() < Data::User::ServiceLevel && (privilege1->isChecked() || privilege2->isChecked())) {
            const QString mismatch = matchNameSsidByTAM();
            if (!mismatch.isEmpty())
                return fail(SSLabel, mismatch, SS);
        }
    }

    int hits = 0;
    if (list) {
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->index(row, 4).data().toString() == ssid)
                ++hits;
        }
    }
    // With an unchanged code the user's own row gives one hit, so a second one means a duplicate.
    // With a new or changed code, one hit already belongs to somebody else.
    const bool same = edited.id() != 0 && QString::fromLatin1(edited.ssid()) == ssid;
    if ((same && hits > 1) || (!same && hits > 0))
        return fail(SSLabel, tr("Sellise isikukoodiga arst on juba olemas"), SS);
    // Reached with a code that is not in the list, so it may belong to a deleted user. Answering
    // No, the default, goes on with the ordinary save of the form.
    if (hits == 0 && list) {
        const Data::User deleted = list->deletedUserBySsid(ssid.trimmed());
        if (deleted.id() != 0) {
            const QMessageBox::StandardButton answer = Questions::ask(
                parentWidget(), tr("Kustutatud kasutaja taastamine"),
                tr("Leiti kattuva isikukoodiga kustutatud kasutaja (%1 %2).\nKas taastame endise konto.")
                    .arg(deleted.firstName(), deleted.lastName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer == QMessageBox::Yes) {
                Data::User restored = deleted;
                restored.setParam(QStringLiteral("restore"), true);
                Data::Request request(Data::UserType, Data::ChangeAction, QVariant());
                request.setParameter(QStringLiteral("data"), QVariant::fromValue(restored));
                if (Socket *socket = Socket::instance())
                    socket->sendTo(request, this, &SettingsDialogUser::restoreStatus);
                // The restored account is the user: the form's copy is not sent as well.
                return;
            }
        }
    }
    if (!validUserEmail())
        return;
    if (firstName->text().trimmed().isEmpty())
        return fail(firstNameLabel, tr("Eesnimi on sisestamata"), firstName);
    if (lastName->text().trimmed().isEmpty())
        return fail(lastNameLabel, tr("Perenimi on sisestamata"), lastName);
    static const QRegularExpression blank(QStringLiteral("\\s"));
    if (username->text().isEmpty() || username->text().contains(blank))
        return fail(usernameLabel, tr("Kasutajanimi on sisestamata või sisaldab tühikuid"), username);
    if (list) {
        for (int row = 0; row < list->rowCount(); ++row) {
            // Case is ignored, so User1 collides with user1. The row of the user being edited is
            // no collision, which is why the ids are compared.
            if (list->index(row, 5).data().toString().compare(username->text(), Qt::CaseInsensitive) == 0) {
                if (edited.id() == 0 || list->userAt(row).id() != edited.id())
                    return fail(usernameLabel, tr("Sellise kasutajanimega arst on juba olemas"), username);
                break;
            }
        }
    }
    const QString typed = password->text();
    switch (Data::passwordProblem(typed)) {
    case Data::PasswordProblem::None:
        break;
    case Data::PasswordProblem::Weak:
        return fail(passwordLabel, tr("Parool peab sisaldama numbreid, suur- ja väiketähti ning märke"), password);
    case Data::PasswordProblem::BlankAtEnd:
        return fail(passwordLabel, tr("Parooli alguses ega lõpus ei tohi olla tühikut"), password);
    case Data::PasswordProblem::NotLatin1:
        // The digest is of Latin-1 bytes: any other character would silently become "?".
        return fail(passwordLabel, tr("Paroolis on märk, mida ei saa kasutada: %1").arg(outsideLatin1(typed)), password);
    }
    if (typed != passwordAgain->text()) {
        // fail() colours one label, so that of the repeated password is coloured here first.
        passwordAgainLabel->setStyleSheet(QStringLiteral("color: red;"));
        return fail(passwordLabel, tr("Paroolid ei kattu"), password);
    }
    if (!privilege0->isChecked() && !privilege1->isChecked() && !privilege2->isChecked())
        return fail(privilegeLabel, tr("Kasutaja grupp on valimata"), privilege1);
    // The handler on privilege4 runs when that box changes, so a privilege8 checked afterwards is
    // still on. It is dropped here, before levelFromButtons reads the boxes.
    if (privilege4->isChecked())
        privilege8->setChecked(false);
    if (privilege2->isChecked()) {
        // Raised to capitals in the field itself before the tests, so a typed d12345 meets the
        // pattern, and is stored, as D12345.
        license->setText(license->text().toUpper());
        const QString licence = license->text();
        if (licence.isEmpty() || licence.contains(blank))
            return fail(licenseLabel, tr("Litsentsi number ei saa ega tohi sisalda tühikuid"), license);
        static const QRegularExpression shape(QStringLiteral("^[A-Z]{1}\\d{5}$|DXXXXX|D00000|DNNNNN|DEEEEE|DAAAAA"));
        if (!shape.match(licence).hasMatch())
            return fail(licenseLabel, tr("Vigane litsentsi number"), license);
        // The placeholder codes may stand with many users, so the search for another holder
        // applies to other licences.
        if (list && !isPlaceholderLicence(licence.trimmed())) {
            for (int row = 0; row < list->rowCount(); ++row) {
                if (list->index(row, 3).data().toString().compare(licence, Qt::CaseInsensitive) == 0) {
                    if (edited.id() == 0 || list->userAt(row).id() != edited.id())
                        return fail(licenseLabel, tr("Sellise litsentsiga arst on juba olemas"), license);
                    break;
                }
            }
        }
        if (licence == QLatin1String("DXXXXX") && currentCode(resident).toInt() == 0)
            return fail(residentLabel, tr("Litsentsiga DXXXXX peab olema valitud vastutav arst"), resident);
        if (!profile->selectionModel() || !profile->selectionModel()->hasSelection())
            return fail(profileLabel, tr("Profiil valimata"), profile);
        if (speciality->currentIndex() < 0)
            return fail(specialityLabel, tr("Eriala valimata"), speciality);
    }

    // Starting from the cached record keeps the fields and parameters the form does not handle;
    // those set below replace the old values.
    Data::User user = edited;
    user.setFirstName(firstName->text().trimmed());
    user.setLastName(lastName->text().trimmed());
    user.setPhone(phone->text().trimmed());
    user.setSsid(ssid.trimmed().toLatin1());
    user.setLicense(license->text().trimmed().toLatin1());
    user.setUserName(username->text().trimmed());
    // A field left empty gives an empty array and not the digest of an empty text.
    user.setUserPwd(typed.isEmpty() ? QByteArray() : Data::passwordDigest(typed));
    // The page shows no button for the service level: a service user stays one.
    user.setLevel(Data::Rights::savedLevel(edited.level(), levelFromButtons()));
    if (Model *model = Model::instance()) {
        // With a single clinic there is nothing to choose, so the user is tied to it. With
        // several, the clinics of the cached record stay as they are.
        if (model->clinicListModel()->rowCount() == 1)
            user.setClinics({quint16(model->clinicListModel()->clinicAt(0).id())});
    }
    user.setParam(QStringLiteral("email"), email->text().trimmed());
    user.setParam(QStringLiteral("occupation"), occupation->text().trimmed());
    // After enableDoctor(false) the box stands at -1 and the code is an invalid QVariant, so an
    // earlier speciality is overwritten and not kept for somebody who is no longer a doctor.
    user.setParam(QStringLiteral("speciality"), currentCode(speciality));
    user.setParam(QStringLiteral("residentDoctor"), currentCode(resident).toInt());
    user.setParam(QStringLiteral("aliasDoctor"), currentCode(alias).toInt());
    user.setParam(QStringLiteral("assistant"), currentCode(assistant).toInt());
    user.setParam(QStringLiteral("clinicManager"), selectedCodes(clinicManager));
    user.setParam(QStringLiteral("clinicManagerHK"), selectedCodes(clinicManagerHK));
    user.setParam(QStringLiteral("profile"), selectedCodes(profile));
    // Without group tags the list is hidden and its selection cleared; storing that would erase
    // the tags the record already has, so the parameter is left as cached.
    if (Socket::value("Calendar/useGroupTags", Data::FirmLevel, false).toBool())
        user.setParam(QStringLiteral("groupTag"), selectedCodes(groupTag));
    // A newly picked file comes first. Without one, the bytes held in m_image are used, whether
    // they came from the server, from deletImageBtn or from an earlier try to save.
    QFile picture(m_imagePath);
    if (!m_imagePath.isEmpty() && picture.open(QIODevice::ReadOnly)) {
        // Read once: the copy has served and goes, the bytes stay for a repeated save.
        m_image = picture.readAll();
        user.setParam(QStringLiteral("userImage"), m_image);
        picture.close();
        // The private copy is deleted here, while a file read from the user's own folder stays.
        // Clearing the path sends a repeated save to m_image, since the copy is gone.
        if (m_imagePath == m_pictureCopy) {
            removePictureCopy();
            m_imagePath.clear();
        }
    } else if (!m_image.isNull()) {
        user.setParam(QStringLiteral("userImage"), m_image);
    }
    // Absent keeps the stored CV; an empty one clears it.
    user.setParam(QStringLiteral("userDesc"), userDesc->toPlainText());
    user.setParam(QStringLiteral("viewOnlyTkBills"), viewOnlyTkBills->isChecked());
    // Set before the request is sent, so that usersArrived can select this user in the next list,
    // whichever of the two answers comes first.
    m_lastSavedSsid = user.ssid();

    Data::Request request(Data::UserType, user.id() != 0 ? Data::ChangeAction : Data::AddAction, QVariant());
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(user));
    if (Socket *socket = Socket::instance())
        socket->sendTo(request, this, &SettingsDialogUser::saveStatus);
}

// Takes the answers to both a save and a delete. After a delete the remembered code is dropped, as
// that user should not be looked for in the next list. On failure the form stays as it is, so
// nothing typed is lost and the save can be repeated.
void SettingsDialogUser::saveStatus(const Data::Response &response)
{
    if (response.status() == Data::StatusSuccess) {
        if (response.action() == Data::DeleteAction)
            m_lastSavedSsid.clear();
        status->setText(tr("Salvestamine õnnestus"));
        // Saved: the secrets leave the form at once.
        password->clear();
        passwordAgain->clear();
        setEditMode(false, true);
        return;
    }
    status->setText(QStringLiteral("<font color=\"red\">%1</font>").arg(tr("Salvestamine ebaõnnestus")));
    status->show();
}

// The list is asked for again so that the restored user appears in it. The form closes whether the
// restore worked or not.
void SettingsDialogUser::restoreStatus(const Data::Response &response)
{
    if (response.status() == Data::StatusSuccess) {
        if (Socket *socket = Socket::instance())
            socket->sendTo(Data::Request(Data::UserListType), this, &SettingsDialogUser::refreshDoctorModel);
    } else {
        Questions::ask(this, tr("Viga"), tr("Kasutaja taastamine ebaõnnestus"), QMessageBox::Ok, QMessageBox::Ok);
    }
    setEditMode(false, false);
}

void SettingsDialogUser::refreshDoctorModel(const Data::Response &response)
{
    // A failed answer leaves the users already held; an empty list from it would look like a firm
    // without users.
    if (response.status() != Data::StatusSuccess)
        return;
    if (DoctorListModel *list = users())
        list->setUsers(response.data().value<Data::UserList>());
}

// Asks for coming visits first, words the question by the answer and sends the delete only after a
// Yes. The check is a wait of up to 5000, so the question does not appear before the answer or the
// end of that time.
void SettingsDialogUser::deleteUser()
{
    if (!m_built || !view->currentIndex().isValid() || !users())
        return;
    const quint16 id = quint16(m_proxy->index(view->currentIndex().row(), 0).data().toInt());
    const Data::User user = users()->user(id, false);
    if (user.id() == 0)
        return;
    Data::Request visitsAsked(Data::ClientAppointListType);
    // Coming by the server's clock, as the calendar counts them.
    visitsAsked.setParameter(QStringLiteral("fromDate"), Socket::dateTime().date());
    visitsAsked.setParameter(QStringLiteral("doctorId"), uint(user.id()));
    visitsAsked.setParameter(QStringLiteral("limit"), 10);
    visitsAsked.setParameter(QStringLiteral("statusNotIn"), QVariant::fromValue(QList<quint8>{6, 7, 9}));
    Socket *socket = Socket::instance();
    const Data::Response visits = socket ? socket->wait(visitsAsked, 5000) : Data::Response();
    const QString name = user.displayName(false);
    QString question;
    if (visits.status() != Data::StatusSuccess) {
        // A check that did not answer is no proof of an empty calendar.
        question = tr("Tulevaste visiitide kontroll ebaõnnestus. Kas kustutada siiski?");
    } else {
        QStringList dates;
        for (const Data::Appoint &visit : visits.data().value<Data::AppointList>()) {
            // Each day is named once: three visits on two days give two dates.
            const QString date = visit.appDate().toString(QStringLiteral("dd.MM.yyyy"));
            if (!dates.contains(date) && dates.size() <= 10)
                dates << date;
        }
        // Both values go in with one arg() call, so a "%2" inside a name is not taken for the
        // place of the dates.
        question = dates.isEmpty()
            ? tr("Oled kindel, et soovid kasutaja \"%1\" kustutada?").arg(name)
            : tr("Sellel arstil on tulevikus visiite!\n\nKui arst on kustutatud siis pole võimalik tuleviku visiite enam "
                 "kalendris vaadata.\nKuupäevadel:\n \t%2\n\nKas oled kindel, et soovid arsti \"%1\" kustutada?\n")
                  .arg(name, dates.join(QStringLiteral("\n\t")));
    }
    if (Questions::ask(this, tr("Kasutaja kustutamine"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    Data::Request request(Data::UserType, Data::DeleteAction, QVariant());
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(user));
    if (socket)
        socket->sendTo(request, this, &SettingsDialogUser::saveStatus);
}

// Governs the lookup while typing, the locking of the name fields, the ssidReload button and the
// name check before a save, so that these are on or off together.
bool SettingsDialogUser::nameFillPossible() const
{
    return AdminSession::instance().estonian() && Socket::value("Company/HK", Data::FirmLevel, true).toBool();
}

// The lookups made while typing, by ssidReload and before a save are built here, so they ask the
// same question. The answer is XML that readRegister takes apart.
Data::Request SettingsDialogUser::tamRequest(const QString &ssid) const
{
    Data::Request request(Data::XteeType);
    request.setParameter(QStringLiteral("action"), 21);
    request.setParameter(QStringLiteral("clinic2"), QString::fromLatin1(Model::issuerClinic().regNo()));
    request.setParameter(QStringLiteral("list"), QStringLiteral("TAMIsik"));
    request.setParameter(QStringLiteral("ssid"), ssid);
    return request;
}

namespace {

// parsed and found are kept apart because they lead to different steps: an unreadable reply stops
// the name check with a message, while a readable one without a person sends both callers on to
// the Xtee::Injured lookup.
struct RegisterPerson
{
    bool parsed = false;
    bool found = false;
    QString firstName, lastName, code;
    QStringList specialities;
};

// Takes the first registriisik element and goes through its direct children by tag name. A missing
// tag leaves its string null, which setTAMStatus reads as leaving that field alone. erialad may
// occur several times, and each one with a text is added.
RegisterPerson readRegister(const Data::Response &response)
{
    RegisterPerson person;
    QDomDocument document;
    if (!document.setContent(QString::fromUtf8(response.parameter(QStringLiteral("content")).toByteArray())))
        return person;
    person.parsed = true;
    const QDomElement found = document.elementsByTagName(QStringLiteral("registriisik")).item(0).toElement();
    if (found.isNull())
        return person;
    person.found = true;
    for (QDomElement child = found.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == QLatin1String("eesnimi"))
            person.firstName = child.text();
        else if (name == QLatin1String("perenimi"))
            person.lastName = child.text();
        else if (name == QLatin1String("registrikood"))
            person.code = child.text();
        else if (name == QLatin1String("erialad") && !child.text().isEmpty())
            person.specialities << child.text();
    }
    return person;
}

} // namespace

// Fills the form from the register or, when it does not know the person, with names from a second
// lookup. An unreadable reply changes nothing, so what was typed stays.
void SettingsDialogUser::setTAMStatus(const Data::Response &response)
{
    const RegisterPerson person = readRegister(response);
    if (!person.parsed)
        return;
    if (!person.found) {
        auto *insured = new Xtee::Injured(SS->text(), this);
        // The lookup object is a child of the page and serves one answer. It is removed with
        // deleteLater because it is still sending its signal while this slot runs.
        connect(insured, &Xtee::Injured::receivedResponse, this, [this, insured](const Data::Response &answer) {
            setInjuredStatus(answer);
            insured->deleteLater();
        });
        return;
    }
    if (!person.firstName.isNull())
        firstName->setText(capitalizeName(person.firstName));
    if (!person.lastName.isNull())
        lastName->setText(capitalizeName(person.lastName));
    if (!person.code.isNull())
        license->setText(person.code);
    for (const QString &code : person.specialities) {
        // With several specialities the box ends at the last one its model knows: for E440 and
        // then E450 that is E450.
        selectFirstMatch(speciality, code);
        // Two specialities bring a profile with them, E440 the profile A36 and E450 the profile
        // A68. For the others the profile selection stays as it is.
        const QString profileCode = code == QLatin1String("E440") ? QStringLiteral("A36")
            : code == QLatin1String("E450")                      ? QStringLiteral("A68")
                                                                  : QString();
        if (profileCode.isEmpty() || !profile->model())
            continue;
        const QModelIndexList hits = profile->model()->match(profile->model()->index(0, 0), Qt::EditRole, profileCode, 1,
                                                             Qt::MatchExactly);
        if (hits.size() == 1)
            profile->selectionModel()->select(profile->model()->index(hits.first().row(), 1),
                                              QItemSelectionModel::Select | QItemSelectionModel::Current);
    }
}

void SettingsDialogUser::setInjuredStatus(const Data::Response &response)
{
    const Data::Injured person = response.data().value<Data::Injured>();
    // Both names are needed, so a partial answer overwrites neither field.
    if (person.firstName().isEmpty() || person.lastName().isEmpty())
        return;
    firstName->setText(capitalizeName(person.firstName()));
    lastName->setText(capitalizeName(person.lastName()));
}

// Returns an empty string when the name fits the code or no check applies, otherwise the message
// for the user. It waits for the register, and when the person is not there the second lookup
// waits once more, each with a limit of 1000.
QString SettingsDialogUser::matchNameSsidByTAM()
{
    if (!nameFillPossible())
        return QString();
    Socket *socket = Socket::instance();
    const RegisterPerson person = readRegister(socket ? socket->wait(tamRequest(SS->text()), 1000) : Data::Response());
    if (!person.parsed)
        return tr("Isikukoodi päring ei tagastanud korrektset dokumenti");
    if (!person.found)
        return matchNameSsidByInsured();
    // The register's spelling goes through capitalizeName just as in setTAMStatus, so names filled
    // in from there and left untouched compare equal.
    if (capitalizeName(person.firstName) == firstName->text() && capitalizeName(person.lastName) == lastName->text())
        return QString();
    // The names the register gave are added to the message from the service level up; below it the
    // user learns only that they do not match.
    const QString detail = signedInLevel() >= Data::User::ServiceLevel
        ? tr(" TAM Päringu vastus: %1, %2").arg(person.lastName, person.firstName)
        : QString();
    return tr("Isikukood ei kattu nimega.%1").arg(detail);
}

QString SettingsDialogUser::matchNameSsidByInsured()
{
    const QVariantMap map{{QStringLiteral("ssid"), SS->text()}, {QStringLiteral("date"), Socket::dateTime().date()}};
    Socket *socket = Socket::instance();
    const Data::Response answer =
        socket ? socket->wait(Xtee::makeRequest(Xtee::Injured::Action, QStringLiteral("kindlustatus"), map), 1000)
               : Data::Response();
    const Data::Injured person = answer.data().value<Data::Injured>();
    const QString first = capitalizeName(person.firstName());
    const QString last = capitalizeName(person.lastName());
    // Two empty names would equal two empty fields, so an answer without names counts as a
    // mismatch and not as agreement.
    if (!first.isEmpty() && !last.isEmpty() && first == firstName->text() && last == lastName->text())
        return QString();
    const QString detail = signedInLevel() >= Data::User::ServiceLevel ? tr(" Xtee Päringu vastus: %1, %2").arg(last, first) : QString();
    return tr("Isikukood ei kattu nimega.%1").arg(detail);
}

void SettingsDialogUser::copySsActionTriggered()
{
    QGuiApplication::clipboard()->setText(SS->text());
    const QPoint at = SSLabel->mapTo(this, QPoint(0, 0));
    showCopiedNotice(at.x() + 80, at.y() - 10);
}

void SettingsDialogUser::copyTableActionTriggered(const QModelIndex &index)
{
    // The index comes from the view, so its model is the proxy and the row is the one on the
    // screen. The names and the personal code are copied as shown, separated by blanks.
    const QAbstractItemModel *model = index.model();
    const int row = index.row();
    QGuiApplication::clipboard()->setText(QStringList{model->index(row, 1).data().toString(),
                                                      model->index(row, 2).data().toString(),
                                                      model->index(row, 4).data().toString()}
                                              .join(QLatin1Char(' ')));
    const QPoint at = view->mapTo(this, QPoint(0, view->height()));
    showCopiedNotice(at.x(), at.y() - copyNotice->height());
}

void SettingsDialogUser::showCopiedNotice(int x, int y)
{
    copyNotice->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    copyNotice->setText(tr("Kopeeritud lõikelauale"));
    copyNotice->adjustSize();
    copyNotice->move(x, y);
    copyNotice->show();
    // Raised above its sibling widgets, which could otherwise cover it.
    copyNotice->raise();
    // The label is the context of the timer, so if the page is closed within the four seconds the
    // call to hide it is dropped.
    QTimer::singleShot(4000, Qt::CoarseTimer, copyNotice, &QWidget::hide);
}

// Gives the macro the same object that instance() returns to this page, under the name
// "AdminSession".
ZUVELO_WIRED_TABLE("AdminSession", AdminSession::instance())
