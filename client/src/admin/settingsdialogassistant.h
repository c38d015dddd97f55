#pragma once

#include "data/stream/request.h"

#include <QWidget>

#include <memory>

namespace Ui {
class SettingsDialogAssistant;
}

class AssistantFilterModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// The assistants and technicians of the practice (request 96): a list over the shared assistant
// model and a form for one person. Answers change the shared model, so every assistant choice
// of the program follows at once.
class SettingsDialogAssistant : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsDialogAssistant(QWidget *parent = nullptr);
    ~SettingsDialogAssistant() override;

    void loadPage();
    bool isEditing() const { return m_editing; }
    void setEditMode(bool edit);
    void sendAssistantRequest(const Data::Request &request);

signals:
    void enableTab(bool enable);

public slots:
    void addAssistant();
    void editAssistant();
    void deleteAssistant();
    void saveAssistant();

public:
    QTreeView *view = nullptr;
    QWidget *data = nullptr;
    QLineEdit *firstName = nullptr, *lastName = nullptr, *personalCode = nullptr, *code = nullptr;
    QLabel *firstNameLabel = nullptr, *lastNameLabel = nullptr, *personalCodeLabel = nullptr;
    QComboBox *type = nullptr;
    QPushButton *addButton = nullptr, *editButton = nullptr, *deleteButton = nullptr, *resetButton = nullptr,
                *saveButton = nullptr, *cancelButton = nullptr;

private:
    std::unique_ptr<Ui::SettingsDialogAssistant> m_form;
    AssistantFilterModel *m_proxy = nullptr;
    bool m_editing = false;
};
