#pragma once

// The "Diagnoosid" page of the personal settings (the page widget tabRhk): the catalogue and
// the user's favourite diagnoses side by side, a search over the catalogue and a live example
// of the chart's diagnosis field. The form is built the first time the page is shown.

#include <QWidget>

#include <memory>

namespace Ui {
class RhkSettings;
}
class RhkModel;
class UserRhkModel;

class RhkSettings : public QWidget
{
    Q_OBJECT

public:
    explicit RhkSettings(QWidget *parent = nullptr);
    ~RhkSettings() override;

    // Called each time the page becomes current; builds the form the first time only.
    void setupPage();
    bool isBuilt() const { return m_ui != nullptr; }
    RhkModel *catalogue() const { return m_catalogue; }
    UserRhkModel *favourites() const { return m_favourites; }

public slots:
    void setRhkFilter();

private:
    std::unique_ptr<Ui::RhkSettings> m_ui;
    RhkModel *m_catalogue = nullptr;
    UserRhkModel *m_favourites = nullptr;
};
