#pragma once

// The clinic's SMS and e-mail window: a tool bar of five page buttons over the pages statistics,
// sent messages, mass messages, templates and settings. Which pages a user may open depends on
// the user's level; every page builds itself when first shown.

#include <QWidget>

#include <functional>

namespace Ui {
class CommunicationWindow;
}
class QButtonGroup;
class SMSListWidget;
class TemplatesSettingsWidget;
class TemplatesWidget;

class CommunicationWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CommunicationWindow(QWidget *parent = nullptr);
    ~CommunicationWindow() override;

    Ui::CommunicationWindow *form() const { return ui; }
    SMSListWidget *messagesPage() const { return m_messages; }
    TemplatesWidget *templatesPage() const { return m_templates; }
    TemplatesSettingsWidget *settingsPage() const { return m_settings; }
    // A page of another part of the window (mass messages 2): placed
    // under its button, which a user of the right level may then use. Its `load`, when given,
    // runs at each showing (a page builds itself at the first).
    void setPage(int index, QWidget *page, std::function<void()> load = {});

public slots:
    void currentChanged(int index);

private:
    bool mayOpen(int index) const;

    Ui::CommunicationWindow *ui;
    QButtonGroup *m_buttons;
    SMSListWidget *m_messages;
    TemplatesWidget *m_templates;
    TemplatesSettingsWidget *m_settings;
    QWidget *m_pages[5] = {};
    std::function<void()> m_loads[5];
};
