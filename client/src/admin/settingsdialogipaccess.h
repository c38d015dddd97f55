#pragma once

#include "data/records/ipaccess.h"
#include "data/stream/response.h"

#include <QTreeWidgetItem>
#include <QWidget>

#include <memory>

namespace Ui {
class SettingsDialogIpAccess;
}

class LoadingOverlay;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// A row of the rules page: the rule and its three texts.
class TreeWidgetItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    void setAccess(const Data::IpAccess &access);
    Data::IpAccess m_access;
};

// The IP access rules kept on the practice server (145 lists, 144 writes; each write is checked
// by reading the list again) and the workstation's own address as the server sees it (171).
class SettingsDialogIpAccess : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsDialogIpAccess(QWidget *parent = nullptr);
    ~SettingsDialogIpAccess() override;

    void loadPage();
    // The name of the user with exactly this personal code, else the code itself.
    static QString userNameBySsid(const QString &ssid);
    // What the page asks of a dialog: the tests answer in place of a modal run.
    using DialogRun = std::function<void(class IpAccessDialog *dialog)>;
    static void setDialogRun(const DialogRun &run);

signals:
    void enableTab(bool enable);

public slots:
    void setData(const Data::Response &response);
    void receiveIpInfo(const Data::Response &response);
    void storeNewIpAccess(const Data::IpAccess &access);
    void addRule();
    void editRule();
    void removeRule();

public:
    QLabel *localIp = nullptr;
    QLabel *failure = nullptr;
    QTreeWidget *treeWidget = nullptr;
    QPushButton *buttonAdd = nullptr, *buttonRemove = nullptr, *buttonEdit = nullptr;

private:
    std::unique_ptr<Ui::SettingsDialogIpAccess> m_form;
    void write(const Data::IpAccess &access, int action);
    void reload(const Data::IpAccess &expected, int action);
    void showFailure(const QString &text);

    LoadingOverlay *m_overlay = nullptr;
};
