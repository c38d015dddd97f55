#pragma once

#include "client/src/kit/persistentdialog.h"
#include "data/records/setting.h"

#include <QByteArray>
#include <QVariant>

class HKLimitsView;
class QButtonGroup;
class QStackedWidget;
class QToolButton;
class SettingsDialogClinics;
class SettingsDialogCompany;
class SettingsDialogUser;
class SettingsDialogAssistant;
class SettingsDialogIpAccess;
class SettingsWidgetHelper;

// The system settings window "Seaded": a column of page buttons (button id = page index) and
// the pages in `tabWidget`. A page is built on its first loadPage and filled on every one; a
// page in an edit mode locks the other buttons. The window opens on the company.
class SettingsDialog : public PersistentDialog
{
    Q_OBJECT

public:
    enum Page { Company = 0, Clinics, Users, Assistants, IpAccess, Own, Reports };
    static constexpr int ReportSlots = 50;
    static constexpr int FundLimitsTimeoutMs = 30000;

    explicit SettingsDialog(QWidget *parent = nullptr);

    int currentPage() const;
    QToolButton *pageButton(int index) const;
    SettingsDialogCompany *companyPage() const { return m_company; }
    SettingsDialogClinics *clinicsPage() const { return m_clinics; }
    SettingsDialogUser *usersPage() const { return m_users; }
    SettingsDialogAssistant *assistantsPage() const { return m_assistants; }
    SettingsDialogIpAccess *ipAccessPage() const { return m_ipAccess; }
    QWidget *ownPage() const { return m_own; }
    QWidget *reportsPage() const { return m_reports; }
    // The Fund's quarterly limits on the settings page, asked for each time the page opens.
    HKLimitsView *fundLimits() const { return m_fundLimits; }

    // The firm's switches and the report slots: read again, written.
    void loadOwnSettings();
    void saveOwnSettings();
    void loadFundLimits();

signals:
    void refreshSettings(const QByteArray &key);

public slots:
    void currentChanged(int index);
    void setTabsEnabled(bool enabled);
    void refreshClinics();
    void settingsValueChanged(const QByteArray &key, Data::SettingLevels level, const QVariant &value);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildOwnPage();
    QWidget *buildReportsPage();
    void applyIpAccessButton();
    // The clinic lock's box is open to whoever may write the lock now; a shut box shows the lock
    // as the firm has it, so that saving the page does not write it back.
    void applyClinicLock();

    QButtonGroup *m_buttons;
    QStackedWidget *m_stack;
    SettingsDialogCompany *m_company;
    SettingsDialogClinics *m_clinics;
    SettingsDialogUser *m_users;
    SettingsDialogAssistant *m_assistants = nullptr;
    SettingsDialogIpAccess *m_ipAccess = nullptr;
    QWidget *m_own;
    QWidget *m_reports;
    HKLimitsView *m_fundLimits = nullptr;
    SettingsWidgetHelper *m_ownHelper;
    SettingsWidgetHelper *m_reportsHelper;
};
