#pragma once

#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QSortFilterProxyModel>
#include <QVector>
#include <QWidget>

#include <memory>

namespace Ui {
class SettingsDialogUser;
}

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeView;

// The user list's name filter: the first and last name, joined by one blank, must contain the
// text, whatever the case. Sorts as a plain QSortFilterProxyModel would, on values read once per
// list: every comparison reading the SQL model again made a long list slow to arrive.
class UserNameFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit UserNameFilterModel(QObject *parent = nullptr);
    void setNameFilter(const QString &text);
    void setSourceModel(QAbstractItemModel *source) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void forgetRead();

    QString m_text;
    // Read from the source on first use after each change of it.
    mutable QVector<QString> m_names;
    mutable QVector<QVariant> m_sortValues;
    mutable int m_sortValuesColumn = -1;
    mutable int m_sortValuesRole = -1;
    QVector<QMetaObject::Connection> m_sourceConnections;
};

// The users page of the settings window: the list of the practice's users and the form of one
// user (data, group and rights, CV and picture), saved on the practice server, which also
// checks the rights. The form is built on the first loadPage.
class SettingsDialogUser : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsDialogUser(QWidget *parent = nullptr);
    ~SettingsDialogUser() override;
    // The file the save will read the picture from (the chosen file's temporary copy).
    QString picturePath() const { return m_imagePath; }

    void loadPage();
    bool isEditing() const { return m_editing; }
    // Pictures and CV texts must stay below this many bytes.
    static constexpr int MaxExtraBytes = 65000;

    // The level the buttons give: 0 for restricted rights, else the sum of the checked bits.
    int levelFromButtons() const;
    void showLevel(int level);
    // Takes a picture file; false (with the reason shown) when it is too large or no picture.
    bool takePicture(const QString &path);

signals:
    void enableTab(bool enable);

public slots:
    void editUser();
    void addUser();
    void cancel();
    void reset();
    void saveUser();
    void deleteUser();
    void setEditMode(bool edit, bool showStatus);
    void alterPrivileges(const QString &id);
    void enableDoctor(bool enable);
    void enableManager(bool enable);
    void applyDocNameFilter();
    void saveStatus(const Data::Response &response);
    void userData(const Data::Response &response);
    void refreshDoctorModel(const Data::Response &response);
    void restoreStatus(const Data::Response &response);
    void usersArrived();
    // Asks the server for the user list, deleted users included (every time the page shows).
    void refreshList();
    bool validUserEmail();
    // Register look-ups by personal code: the firm is Estonian and works with the Fund.
    bool nameFillPossible() const;
    Data::Request tamRequest(const QString &ssid) const;
    void setTAMStatus(const Data::Response &response);
    void setInjuredStatus(const Data::Response &response);
    // Empty when the code belongs to the names typed, else the text to show.
    QString matchNameSsidByTAM();
    QString matchNameSsidByInsured();
    void showValidatorStatus(const QString &message);
    void copySsActionTriggered();
    void copyTableActionTriggered(const QModelIndex &index);
    void showCopiedNotice(int x, int y);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void resetAuthFail();
    void fail(QLabel *label, const QString &message, QWidget *focus);
    void selectCodes(QListView *list, const QString &codes, bool asNumbers);
    QByteArray selectedCodes(QListView *list) const;
    void clearPicture();
    void showPicture(const QByteArray &bytes);
    void removePictureCopy();

    bool m_built = false;
    bool m_editing = false;
    bool m_refreshPending = false;
    bool m_widthsFitted = false;
    quint16 m_editedId = 0;
    QByteArray m_lastSavedSsid;
    QByteArray m_image;
    QString m_imagePath;
    // The chosen picture's copy in the owner-only temporary folder; removed once used.
    QString m_pictureCopy;
    UserNameFilterModel *m_proxy = nullptr;
    std::unique_ptr<Ui::SettingsDialogUser> m_form;

public:
    // The form, reachable by tests as by name.
    QLabel *status = nullptr;
    QLineEdit *nameSearch = nullptr;
    QTreeView *view = nullptr;
    QTabWidget *tabUserData = nullptr;
    QFrame *userFields = nullptr;
    class QToolButton *ssidReload = nullptr;
    QLineEdit *firstName = nullptr, *lastName = nullptr, *SS = nullptr, *username = nullptr, *password = nullptr,
              *passwordAgain = nullptr, *phone = nullptr, *email = nullptr, *license = nullptr, *occupation = nullptr;
    QLabel *firstNameLabel = nullptr, *lastNameLabel = nullptr, *SSLabel = nullptr, *usernameLabel = nullptr,
           *passwordLabel = nullptr, *passwordAgainLabel = nullptr, *phoneLabel = nullptr, *emailLabel = nullptr,
           *licenseLabel = nullptr, *assistantLabel = nullptr, *residentLabel = nullptr, *aliasLabel = nullptr,
           *privilegeLabel = nullptr, *clinicManagerLabel = nullptr, *clinicManagerHKLabel = nullptr,
           *specialityLabel = nullptr, *occupationLabel = nullptr, *profileLabel = nullptr, *groupTagLabel = nullptr,
           *authFailLabel = nullptr, *labelUserImage = nullptr;
    QComboBox *assistant = nullptr, *resident = nullptr, *alias = nullptr, *speciality = nullptr;
    QRadioButton *privilege0 = nullptr, *privilege1 = nullptr, *privilege2 = nullptr;
    QCheckBox *privilege4 = nullptr, *privilege8 = nullptr, *privilege64 = nullptr, *viewOnlyTkBills = nullptr;
    QListView *clinicManager = nullptr, *clinicManagerHK = nullptr, *profile = nullptr, *groupTag = nullptr;
    QFrame *authFailFrame = nullptr;
    QPushButton *authFailReset = nullptr, *addUserButton = nullptr, *editUserButton = nullptr,
                *deleteUserButton = nullptr, *resetButton = nullptr, *saveUserButton = nullptr, *cancelButton = nullptr,
                *uploadImageBtn = nullptr, *deletImageBtn = nullptr;
    QPlainTextEdit *userDesc = nullptr;
    QLabel *copyNotice = nullptr;
};
