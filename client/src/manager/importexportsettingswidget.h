#pragma once

// The accounting exports' code mappings: users' project codes (request 99, kind "doctorCode")
// and price-list codes' product codes (request 100, "serviceProduct"), listed, added, changed and
// deleted under a state machine (Init, Selected, Add, Edit). A save or deletion counts only when
// the server answered it (project codes) or the reloaded list shows it (product codes, which
// travel as the pushes the server expects).

#include <QEvent>
#include <QState>
#include <QWidget>

#include <functional>

namespace Ui {
class ImportExportSettingsWidget;
}
namespace Data {
class Response;
}
class QAbstractItemModel;
class QLabel;
class QStateMachine;
class MultipleSortFilterProxyModel;

class ImportExportSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ImportExportSettingsWidget(QWidget *parent = nullptr);
    ~ImportExportSettingsWidget() override;

    // The window of the money files opens the mappings here: a modal dialog titled
    // "Projekti/toote koodid" holding a started widget.
    static void openDialog(QWidget *parent);

    void init();
    void loadList();
    void showError(const QString &text);
    void markInvalid(const QString &text, QLabel *label, QWidget *field);
    void clearMarks();
    QStringList listedCodes(bool exceptCurrent) const;
    bool validateProductCode(bool editing);
    bool validateProjectCode();
    bool projectCodes() const;
    // Sends the product-code change and posts `event` when the reloaded list shows it.
    void pushProduct(int action, const QByteArray &code, const QByteArray &subCode, const QString &name, QEvent::Type event);
    // Fills the user box with the users without a project code (and `keep`), after an empty row.
    void fillUsers(const QString &keep);
    QStateMachine *machine() const { return m_machine; }
    Ui::ImportExportSettingsWidget *form() const { return ui; }

public slots:
    void getExportOptions(const Data::Response &answer);
    void getImportExport(const Data::Response &answer);

private:
    Ui::ImportExportSettingsWidget *ui;
    QStateMachine *m_machine = nullptr;
    MultipleSortFilterProxyModel *m_proxy = nullptr;
    QAbstractItemModel *m_source = nullptr;
    // Each load's answer is taken only while it is the latest.
    int m_loadSerial = 0;
};

class RecordSavedEvent : public QEvent
{
public:
    static constexpr QEvent::Type Kind = QEvent::Type(QEvent::User + 1);
    RecordSavedEvent() : QEvent(Kind) {}
};

class RecordDeletedEvent : public QEvent
{
public:
    static constexpr QEvent::Type Kind = QEvent::Type(QEvent::User + 2);
    RecordDeletedEvent() : QEvent(Kind) {}
};

class InitState : public QState
{
    Q_OBJECT
public:
    InitState(ImportExportSettingsWidget *widget, QState *parent = nullptr) : QState(parent), m_widget(widget) {}

protected:
    void onEntry(QEvent *event) override;

private:
    ImportExportSettingsWidget *m_widget;
};

class SelectedState : public QState
{
    Q_OBJECT
public:
    SelectedState(ImportExportSettingsWidget *widget, QStateMachine *machine, QState *parent = nullptr)
        : QState(parent), m_widget(widget), m_machine(machine)
    {
    }

public slots:
    void deleteRecordRequest();
    void deleteRecordResponse(const Data::Response &answer);

protected:
    void onEntry(QEvent *event) override;

private:
    ImportExportSettingsWidget *m_widget;
    QStateMachine *m_machine;
};

class AddState : public QState
{
    Q_OBJECT
public:
    AddState(ImportExportSettingsWidget *widget, QStateMachine *machine, QState *parent = nullptr)
        : QState(parent), m_widget(widget), m_machine(machine)
    {
    }

public slots:
    void saveNewRecordRequest();
    void saveNewRecordResponse(const Data::Response &answer);

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    ImportExportSettingsWidget *m_widget;
    QStateMachine *m_machine;
};

class EditState : public QState
{
    Q_OBJECT
public:
    EditState(ImportExportSettingsWidget *widget, QStateMachine *machine, QState *parent = nullptr)
        : QState(parent), m_widget(widget), m_machine(machine)
    {
    }
    bool userChanged() const;

public slots:
    void saveEditedRecordRequest();
    void saveEditedRecordResponse(const Data::Response &answer);
    void deleteRecordResponse(const Data::Response &answer);

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    ImportExportSettingsWidget *m_widget;
    QStateMachine *m_machine;
    // The entry's user and code as it was opened (the old entry of a user change).
    QString m_openedUser;
    QString m_openedCode;
};
