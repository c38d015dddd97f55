#pragma once

#include "client/src/kit/persistentdialog.h"
#include "data/records/ipaccess.h"

#include <QPair>

#include <memory>

namespace Ui {
class IpAccessDialog;
}

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

// One IP access rule: for whom (a user or all), from which addresses, restricting which login
// methods. It sends nothing: the rules page takes what Save built.
class IpAccessDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit IpAccessDialog(QWidget *parent = nullptr);
    ~IpAccessDialog() override;

    void setIpAccess(const Data::IpAccess &access);
    // Whether Save completed, and the rule it built.
    QPair<bool, Data::IpAccess> ipAccess() const { return {m_saved, m_access}; }

    // Four parts, each a whole number 0 to 255 or "*".
    static bool isValidIpAddress(const QString &text);

public slots:
    void save();
    void addAddress();

public:
    QGroupBox *groupBoxUser = nullptr, *groupBoxIpList = nullptr;
    QComboBox *user = nullptr;
    QCheckBox *checkBoxAllUsers = nullptr;
    QListWidget *ipList = nullptr, *methods = nullptr;
    QPushButton *buttonAdd = nullptr, *buttonRemove = nullptr;
    QLabel *labelWarnWildcard = nullptr;
    QToolButton *buttonSave = nullptr, *buttonCancel = nullptr;

private:
    std::unique_ptr<Ui::IpAccessDialog> m_form;
    bool m_saved = false;
    Data::IpAccess m_access;
    // The rule's own code when it names nobody of the list: an edit must keep it.
    QString m_keptSsid;
};
