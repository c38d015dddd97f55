/*
 * Edits the practice's assistants through a sorted list and a form for one person. `loadPage`
 * builds the widgets once, and the buttons then move the page between browsing and editing through
 * `setEditMode`. The view's current index is the shared state that decides whether a save adds a
 * person or changes one. Add, change and delete all go through `sendAssistantRequest`, which
 * touches the model after the server has confirmed and then returns to browsing.
 */
#include "client/src/admin/settingsdialogassistant.h"
#include "ui_settingsdialogassistant.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/core/personalcode.h"
#include "data/records/setting.h"
#include "data/stream/requesttype.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

SettingsDialogAssistant::SettingsDialogAssistant(QWidget *parent) : QWidget(parent) {}

SettingsDialogAssistant::~SettingsDialogAssistant() = default;

void SettingsDialogAssistant::loadPage()
{
    // `view` doubles as the mark that the page is built. Later calls return here, so connections
    // and type entries are not made twice.
    if (view)
        return;
    m_form = std::make_unique<Ui::SettingsDialogAssistant>();
    m_form->setupUi(this);
    // The public pointers are null until this point, so methods that use the widgets need
    // `loadPage` to have run.
    view = m_form->view;
    data = m_form->data;
    firstName = m_form->firstName;
    lastName = m_form->lastName;
    personalCode = m_form->personalCode;
    code = m_form->code;
    type = m_form->type;
    firstNameLabel = m_form->firstNameLabel;
    lastNameLabel = m_form->lastNameLabel;
    personalCodeLabel = m_form->personalCodeLabel;
    addButton = m_form->addAssistant;
    editButton = m_form->editAssistant;
    deleteButton = m_form->deleteAssistant;
    resetButton = m_form->reset;
    saveButton = m_form->saveAssistant;
    cancelButton = m_form->cancel;
    m_form->layout->setStretchFactor(view, 1);
    // Without the shared model the view has no model and `m_proxy` stays null; the code below
    // allows for both.
    if (Model *model = Model::instance()) {
        m_proxy = new AssistantFilterModel(false, model->assistantModel(), view);
        view->setModel(m_proxy);
        for (int column : {0, 1, 7})
            view->setColumnHidden(column, true);
    }
    view->setSortingEnabled(true);
    view->header()->setSortIndicatorShown(true);
    view->sortByColumn(3, Qt::AscendingOrder);
    // A click changes the selection, and this call recomputes the buttons that depend on it.
    connect(view, &QTreeView::clicked, this, [this] { setEditMode(false); });

    // The position is the stored type: 0 for "Assistent", 1 for "Tehnik". Reordering the entries
    // would change the meaning of saved records.
    type->addItems({tr("Assistent"), tr("Tehnik")});
    connect(addButton, &QPushButton::clicked, this, &SettingsDialogAssistant::addAssistant);
    connect(editButton, &QPushButton::clicked, this, &SettingsDialogAssistant::editAssistant);
    connect(deleteButton, &QPushButton::clicked, this, &SettingsDialogAssistant::deleteAssistant);
    connect(saveButton, &QPushButton::clicked, this, &SettingsDialogAssistant::saveAssistant);
    connect(cancelButton, &QPushButton::clicked, this, [this] { setEditMode(false); });
    connect(resetButton, &QPushButton::clicked, this, [this] {
        view->clearSelection();
        setEditMode(false);
    });
    setEditMode(false);
}

// The one place that switches between list and form. The list is shut during an edit so that the
// current index, which `saveAssistant` reads, stays on the person being edited.
void SettingsDialogAssistant::setEditMode(bool edit)
{
    m_editing = edit;
    data->setVisible(edit);
    view->setEnabled(!edit);
    if (edit)
        firstName->setFocus();
    addButton->setEnabled(!edit);
    // A view without a model has no selection model, hence the null test before asking for a
    // selection.
    const bool selected = view->selectionModel() && view->selectionModel()->hasSelection();
    editButton->setEnabled(!edit && selected);
    deleteButton->setEnabled(!edit && selected);
    resetButton->setEnabled(!edit && selected);
    saveButton->setEnabled(edit);
    cancelButton->setEnabled(edit);
    emit enableTab(!edit);
}

void SettingsDialogAssistant::addAssistant()
{
    // The current index is cleared as well as the selection. They are separate in Qt, and a
    // leftover current index would make `saveAssistant` change that person instead of adding one.
    view->setCurrentIndex(QModelIndex());
    view->clearSelection();
    for (QLineEdit *edit : {firstName, lastName, personalCode, code})
        edit->clear();
    type->setCurrentIndex(0);
    setEditMode(true);
}

void SettingsDialogAssistant::editAssistant()
{
    if (!view->currentIndex().isValid())
        return;
    const Data::Assistant assistant(view->currentIndex().data(Qt::UserRole));
    firstName->setText(assistant.firstName());
    lastName->setText(assistant.lastName());
    personalCode->setText(assistant.personalCode());
    code->setText(assistant.code());
    // A stored type other than 1 is shown as the first entry, and saving then writes 0.
    type->setCurrentIndex(assistant.type() == 1 ? 1 : 0);
    setEditMode(true);
}

void SettingsDialogAssistant::deleteAssistant()
{
    if (!view->currentIndex().isValid())
        return;
    const Data::Assistant assistant(view->currentIndex().data(Qt::UserRole));
    const QMessageBox::StandardButton answer = Questions::ask(
        this, tr("Kasutaja kustutamine"),
        tr("Oled kindel, et soovid assistendi \"%1 %2\" kustutada?").arg(assistant.firstName(), assistant.lastName()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No)
        return;
    sendAssistantRequest(Data::Request(Data::AssistantType, Data::DeleteAction, assistant.toVariant()));
}

void SettingsDialogAssistant::saveAssistant()
{
    // Clears the red marks of the previous attempt, so only the field that fails now is marked.
    for (QLabel *label : data->findChildren<QLabel *>())
        label->setStyleSheet(QString());
    // Marks the label and moves the focus. It returns nothing, which lets each check below end the
    // save with `return fail(...)`, at the first bad field.
    const auto fail = [](QLabel *label, QWidget *field) {
        label->setStyleSheet(QStringLiteral("color: red;"));
        field->setFocus();
    };
    if (firstName->text().trimmed().isEmpty())
        return fail(firstNameLabel, firstName);
    if (lastName->text().trimmed().isEmpty())
        return fail(lastNameLabel, lastName);
    if (!Data::isValidPersonalCode(personalCode->text()))
        return fail(personalCodeLabel, personalCode);
    // A change starts from the stored record, so what the form does not show is sent back as it
    // was. An added person starts from an empty record.
    Data::Assistant assistant;
    if (view->currentIndex().isValid())
        assistant = Data::Assistant(view->currentIndex().data(Qt::UserRole));
    assistant.setFirstName(firstName->text().trimmed());
    assistant.setLastName(lastName->text().trimmed());
    assistant.setPersonalCode(personalCode->text().trimmed());
    assistant.setCode(code->text().trimmed());
    assistant.setType(type->currentIndex());
    // The id tells the two cases apart: an empty record has 0 and is added, another id is changed.
    const int action = assistant.id() != 0 ? Data::ChangeAction : Data::AddAction;
    sendAssistantRequest(Data::Request(Data::AssistantType, action, assistant.toVariant()));
}

void SettingsDialogAssistant::sendAssistantRequest(const Data::Request &request)
{
    Socket *socket = Socket::instance();
    // With no socket an empty response takes the same failure path as a refused request.
    const Data::Response response = socket ? socket->call(this, request, 5000) : Data::Response();
    // Leaves before `setEditMode(false)`, so after a failed save the form stays open with what was
    // typed.
    if (response.status() != Data::StatusSuccess) {
        Questions::ask(this, tr("Assistendid"), tr("Salvestamine ebaõnnestus"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const Data::Assistant stored(response.data());
    QAbstractItemModel *source = m_proxy ? m_proxy->sourceModel() : nullptr;
    // The action in the answer, not in the request, decides how the model is updated.
    switch (response.action()) {
    case Data::ChangeAction:
        // A valid current index implies that the view has a model, and the only one it gets is
        // `m_proxy`, so the pointer is not null here.
        if (view->currentIndex().isValid())
            m_proxy->setData(view->currentIndex(), stored.toVariant(), Qt::UserRole);
        break;
    case Data::DeleteAction:
        // Looks the person up by id in column 0 of the source model, so the proxy's sorting does
        // not matter. The loop ends at the removal, because the rows after it have moved up.
        for (int row = 0; source && row < source->rowCount(); ++row) {
            if (source->index(row, 0).data().toInt() == stored.id()) {
                source->removeRow(row);
                break;
            }
        }
        break;
    case Data::AddAction:
        if (source) {
            const int row = source->rowCount();
            source->insertRow(row);
            source->setData(source->index(row, 0), stored.toVariant(), Qt::UserRole);
            // Makes the proxy filter and sort again, now that the appended row has its data.
            m_proxy->invalidate();
        }
        break;
    default: break;
    }
    setEditMode(false);
}
