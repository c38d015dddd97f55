/*
 * Edits two lists of code mappings, codes per user ("project codes") and codes per price list
 * entry ("product codes"), in one widget driven by a state machine. Its states idle, hold a chosen
 * row, add or edit; buttons and list clicks move between them, and the states enable the controls
 * and send the saves. A save or deletion leaves its state by an event posted to the machine once
 * the server's answer bears it out, and entering the first state again reloads the list. The kind
 * chosen in the box decides which request, table layout and checks apply. Rows are read back from
 * the view's model by column number, so the column order set while loading matters to the code
 * that validates and saves.
 */
#include "client/src/manager/importexportsettingswidget.h"

#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/kit/multiplesortfilterproxymodel.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/records/exportoption.h"
#include "data/records/price.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_importexportsettingswidget.h"

#include <QAbstractTransition>
#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QSignalTransition>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStateMachine>
#include <QVBoxLayout>

namespace {

// A save may wait this long for its answer before it counts as failed.
constexpr int MappingSaveMs = 30000;
// Used both as the filter when the list is loaded and as the type of each entry sent, so that a
// saved entry turns up in the list loaded after it.
const QByteArray ProjectKind = QByteArrayLiteral("doctorCode");

// Lets a posted event, rather than a signal, move the machine. The target is set where the
// transition is created; onTransition stays empty because the work is done in onEntry of the
// target state.
class RecordSavedTransition : public QAbstractTransition
{
public:
    using QAbstractTransition::QAbstractTransition;

protected:
    // The type is compared before any cast, so this may be called with whatever event reaches the
    // state.
    bool eventTest(QEvent *event) override { return event->type() == RecordSavedEvent::Kind; }
    void onTransition(QEvent *) override {}
};

// The counterpart for deletions. Its separate event type keeps a deletion from being taken for a
// save: the selected state listens for this one, the add and edit states for the other.
class RecordDeletedTransition : public QAbstractTransition
{
public:
    using QAbstractTransition::QAbstractTransition;

protected:
    bool eventTest(QEvent *event) override { return event->type() == RecordDeletedEvent::Kind; }
    void onTransition(QEvent *) override {}
};

// Takes the place of an answer that never came, so that a missing connection or a cancelled
// request goes through the same handler as a refusal from the server.
Data::Response failedMapping() { return Data::Response(QString()); }

// Sends a request 99 and hands its answer (a failure when nothing came) to `done`.
void sendOption(QObject *context, int action, const Data::ExportOption &option,
                const std::function<void(const Data::Response &)> &done, const QString &moveFrom = QString())
{
    Socket *link = Socket::instance();
    // Here `done` runs before sendOption returns, unlike the other paths, so a caller must have
    // its own state in order before calling.
    if (!link) {
        done(failedMapping());
        return;
    }
    Data::Request request(Data::ExportOptionsType, action, QVariant::fromValue(option), QString());
    // A code moving to another user is still the old user's until the old entry goes.
    if (!moveFrom.isEmpty())
        request.setParameter(QStringLiteral("moveFrom"), moveFrom);
    Future<Data::Response> reply = link->send(request, MappingSaveMs);
    // The cancel handler is given no context object, so it checks for itself that the state which
    // asked still exists before calling `done`.
    QPointer<QObject> guard(context);
    reply.then(context, done);
    reply.onCanceled([guard, done] {
        if (guard)
            done(failedMapping());
    });
}

// User and code together name an entry, so a deletion has to be built with the values the entry
// was listed with, not with what the fields hold now.
Data::ExportOption projectOption(const QString &user, const QString &code)
{
    Data::ExportOption option;
    option.m_type = ProjectKind;
    option.m_zuvelo = user;
    option.m_other = code;
    return option;
}

// Returns an empty string for a missing model and also for a row of -1, since an invalid index has
// no data. Callers can therefore pass currentIndex().row() without checking it first. The row is
// one of the view's model, that is, of the sorted proxy, not of the source.
QString cellText(const QAbstractItemModel *model, int row, int column)
{
    return model ? model->index(row, column).data().toString() : QString();
}

} // namespace

// The widget is not usable until init() has built the machine; the constructor prepares just the
// form.
ImportExportSettingsWidget::ImportExportSettingsWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ImportExportSettingsWidget)
{
    ui->setupUi(this);
    // The order of these two items is relied on by projectCodes(), which takes index 0 for project
    // codes.
    ui->chooseCodeType->addItem(tr("Projektikoodid"));
    ui->chooseCodeType->addItem(tr("Toote koodid"));
    ui->status->hide();
    // Connected after the items are added, because adding the first one changes the current text
    // and would load the list at once. The first load comes from InitState::onEntry instead.
    connect(ui->chooseCodeType, &QComboBox::currentTextChanged, this, [this] { loadList(); });
}

ImportExportSettingsWidget::~ImportExportSettingsWidget()
{
    delete ui;
}

// The dialog lives on the stack and owns the widget, so the machine, its states and the list
// models go with it when exec() returns. Handlers of answers still on their way find their
// QPointer cleared.
void ImportExportSettingsWidget::openDialog(QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Projekti/toote koodid"));
    dialog.setMinimumSize(750, 500);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *widget = new ImportExportSettingsWidget(&dialog);
    layout->addWidget(widget);
    widget->init();
    dialog.exec();
}

bool ImportExportSettingsWidget::projectCodes() const
{
    return ui->chooseCodeType->currentIndex() == 0;
}

// Call once, after the constructor: it creates the machine and wires the form's buttons to the
// states. The states do the work on entry and exit, the transitions here merely say which control
// leads where.
void ImportExportSettingsWidget::init()
{
    m_machine = new QStateMachine(this);
    auto *init = new InitState(this);
    auto *selected = new SelectedState(this, m_machine);
    auto *add = new AddState(this, m_machine);
    auto *edit = new EditState(this, m_machine);

    init->addTransition(ui->addRow, &QPushButton::clicked, add);
    // A double click on an idle list arrives as a click first, which enters the selected state,
    // and then as a double click, which opens the row for editing from there.
    init->addTransition(ui->importExportList, &QTreeView::clicked, selected);
    selected->addTransition(ui->addRow, &QPushButton::clicked, add);
    selected->addTransition(ui->editRow, &QPushButton::clicked, edit);
    selected->addTransition(ui->importExportList, &QTreeView::doubleClicked, edit);
    // Going back to the initial state reloads the list, and the new model leaves no row current.
    selected->addTransition(ui->cancel, &QPushButton::clicked, init);
    auto *deleted = new RecordDeletedTransition;
    deleted->setTargetState(init);
    selected->addTransition(deleted);
    // Stays in the state: the transition has no target and only runs the slot.
    auto *deleteRow = new QSignalTransition(ui->deleteRow, &QPushButton::clicked);
    selected->addTransition(deleteRow);
    // Asking, sending and reporting a failure all happen while the machine stays in the selected
    // state; the posted deletion event is what leaves it.
    connect(deleteRow, &QSignalTransition::triggered, selected, &SelectedState::deleteRecordRequest);

    add->addTransition(ui->cancel, &QPushButton::clicked, init);
    auto *addSaved = new RecordSavedTransition;
    addSaved->setTargetState(init);
    add->addTransition(addSaved);
    // Stays in the state: the transition has no target and only runs the slot.
    auto *addSave = new QSignalTransition(ui->saveRow, &QPushButton::clicked);
    add->addTransition(addSave);
    // As the state is not left, its onEntry does not run again, and what the user typed survives a
    // refused save.
    connect(addSave, &QSignalTransition::triggered, add, &AddState::saveNewRecordRequest);

    edit->addTransition(ui->cancel, &QPushButton::clicked, init);
    auto *editSaved = new RecordSavedTransition;
    editSaved->setTargetState(init);
    edit->addTransition(editSaved);
    // Stays in the state: the transition has no target and only runs the slot.
    auto *editSave = new QSignalTransition(ui->saveRow, &QPushButton::clicked);
    edit->addTransition(editSave);
    connect(editSave, &QSignalTransition::triggered, edit, &EditState::saveEditedRecordRequest);

    for (QAbstractState *state : {static_cast<QAbstractState *>(init), static_cast<QAbstractState *>(selected),
                                  static_cast<QAbstractState *>(add), static_cast<QAbstractState *>(edit)})
        m_machine->addState(state);
    m_machine->setInitialState(init);
    // The machine enters its initial state when control is back in the event loop, so in
    // openDialog the first loadList() runs inside exec().
    m_machine->start();
}

// Asks the server for the list of the chosen kind. Called on each entry to the initial state and
// whenever the kind is switched; without a connection the old list stays.
void ImportExportSettingsWidget::loadList()
{
    Socket *link = Socket::instance();
    if (!link)
        return;
    // Drops answers overtaken by a later load. If the user switches from project to product codes
    // and back, loads 1, 2 and 3 are under way; answer 1 is of the right kind again, but its
    // serial no longer equals 3, so it is ignored.
    const int serial = ++m_loadSerial;
    QPointer<ImportExportSettingsWidget> self(this);
    if (projectCodes()) {
        Data::Request request(Data::ExportOptionsType, QString());
        request.setParameter(QStringLiteral("fieldType"), QString::fromLatin1(ProjectKind));
        link->send(request).then(this, [self, serial](const Data::Response &answer) {
            if (self && serial == self->m_loadSerial && self->projectCodes())
                self->getExportOptions(answer);
        });
    } else {
        Data::Request request(Data::ImportExportType, QString());
        request.setParameter(QStringLiteral("dataType"), QStringLiteral("serviceProduct"));
        link->send(request).then(this, [self, serial](const Data::Response &answer) {
            if (self && serial == self->m_loadSerial && !self->projectCodes())
                self->getImportExport(answer);
        });
    }
}

// Shows the project codes by way of the local database: the answer is stored in a table, and the
// query joins it with the users to get their names. An entry whose user is not in DoctorList is
// not listed.
void ImportExportSettingsWidget::getExportOptions(const Data::Response &answer)
{
    if (answer.status() != Data::StatusSuccess) {
        showError(tr("Projektikoodide laadimine ebaõnnestus"));
        return;
    }
    CreateTables::createExportOptionsTable(answer);
    auto *model = new QSqlQueryModel(this);
    // Other methods depend on this column order: 0 is the user's id, 2 and 3 the names, 4 the
    // project code.
    model->setQuery(QStringLiteral("SELECT zuveloValue, dataType, lastName, firstName, otherValue FROM ExportOptions, "
                                   "DoctorList WHERE DoctorList.id = ExportOptions.zuveloValue"));
    model->setHeaderData(2, Qt::Horizontal, tr("Perekonnanimi"));
    model->setHeaderData(3, Qt::Horizontal, tr("Eesnimi"));
    model->setHeaderData(4, Qt::Horizontal, tr("Projektikood"));
    auto *proxy = new MultipleSortFilterProxyModel(this);
    // Without a search text every row passes.
    proxy->setFilterColumn(0);
    proxy->setSourceModel(model);
    ui->importExportList->setModel(proxy);
    ui->importExportList->setSortingEnabled(true);
    // Hidden columns stay in the model, so cellText can still read the user's id from column 0.
    ui->importExportList->setColumnHidden(0, true);
    ui->importExportList->setColumnHidden(1, true);
    const int column = ui->importExportList->header()->sortIndicatorSection();
    // Keeps the user's sorting over a reload, unless it points at a hidden column. A sort by
    // column 3 stays as it is, while one by column 0, perhaps left from the product list, becomes
    // column 2 ascending.
    if (column <= 1)
        ui->importExportList->sortByColumn(2, Qt::AscendingOrder);
    else
        ui->importExportList->sortByColumn(column, ui->importExportList->header()->sortIndicatorOrder());
    // The old proxy and source go after the view has been given the new model, so the view is
    // never left showing a deleted one.
    if (m_proxy)
        m_proxy->deleteLater();
    if (m_source)
        m_source->deleteLater();
    m_proxy = proxy;
    m_source = model;
}

// Shows the product codes straight from the answer, a map from price list code to a list holding
// the code at 0 and the description at 1. A short list gives empty cells, since value() returns an
// invalid variant past the end.
void ImportExportSettingsWidget::getImportExport(const Data::Response &answer)
{
    if (!answer.data().isValid())
        return;
    const QVariantMap products = answer.data().toMap();
    auto *model = new QStandardItemModel(0, 3, this);
    model->setHorizontalHeaderLabels({tr("Hinnakirja kood"), tr("Kood"), tr("Kirjeldus")});
    // Codes the local price list does not know (any more) stand out.
    const QColor unknown(255, 0, 0, 30);
    for (auto it = products.constBegin(); it != products.constEnd(); ++it) {
        const QVariantList values = it.value().toList();
        QList<QStandardItem *> row{new QStandardItem(it.key()), new QStandardItem(values.value(0).toString()),
                                   new QStandardItem(values.value(1).toString().trimmed())};
        if (!priceListCodeExists(it.key())) {
            for (QStandardItem *item : row)
                item->setBackground(unknown);
        }
        model->appendRow(row);
    }
    auto *proxy = new MultipleSortFilterProxyModel(this);
    // Without a search text every row passes.
    proxy->setFilterColumn(0);
    proxy->setSourceModel(model);
    ui->importExportList->setModel(proxy);
    ui->importExportList->setIndentation(0);
    // The project list hides these two columns in the same view; here they hold the codes.
    ui->importExportList->setColumnHidden(0, false);
    ui->importExportList->setColumnHidden(1, false);
    ui->importExportList->setSortingEnabled(true);
    if (m_proxy)
        m_proxy->deleteLater();
    if (m_source)
        m_source->deleteLater();
    m_proxy = proxy;
    m_source = model;
}

void ImportExportSettingsWidget::showError(const QString &text)
{
    // The text is put into markup, so it is escaped first: a name or code containing "<" would
    // otherwise be read as a tag.
    ui->status->setText(QStringLiteral("<font color=\"red\">%1</font>").arg(text.toHtmlEscaped()));
    ui->status->show();
}

void ImportExportSettingsWidget::markInvalid(const QString &text, QLabel *label, QWidget *field)
{
    // Must come before the rest: it resets the labels from the last failed check and hides the
    // status line, which showError then shows again.
    clearMarks();
    label->setStyleSheet(QStringLiteral("color: red;"));
    field->setFocus();
    showError(text);
}

void ImportExportSettingsWidget::clearMarks()
{
    for (QFrame *frame : {ui->projectCodeFields, ui->itemCodeFields}) {
        for (QLabel *label : frame->findChildren<QLabel *>())
            label->setStyleSheet(QString());
    }
    ui->status->hide();
}

// Column 0 holds the price list code in the product list and the user's id in the project list, so
// the result serves both the duplicate check and fillUsers. With `exceptCurrent` the current row's
// value is left out: for rows A1, B2, C3 with B2 current, the result is A1, C3.
QStringList ImportExportSettingsWidget::listedCodes(bool exceptCurrent) const
{
    QStringList codes;
    const QAbstractItemModel *model = ui->importExportList->model();
    if (!model)
        return codes;
    const QString current = cellText(model, ui->importExportList->currentIndex().row(), 0);
    // Without a current row `current` is empty; this flag keeps that from matching a row whose
    // code is empty.
    const bool hasCurrent = ui->importExportList->currentIndex().isValid();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString code = cellText(model, row, 0);
        if (exceptCurrent && hasCurrent && code == current)
            continue;
        codes << code;
    }
    return codes;
}

// Stops at the first failed check and marks that field, so one problem is shown at a time. When
// editing, the row's own code does not count as a duplicate, otherwise no change to a listed row
// would pass.
bool ImportExportSettingsWidget::validateProductCode(bool editing)
{
    const QString code = ui->code->text().trimmed();
    if (code.isEmpty()) {
        markInvalid(tr("Hinnakirja kood peab olema sisestatud"), ui->codeLabel, ui->code);
        return false;
    }
    if (listedCodes(editing).contains(code)) {
        markInvalid(tr("Hinnakirja kood eksisteerib juba"), ui->codeLabel, ui->code);
        return false;
    }
    if (ui->subCode->text().trimmed().isEmpty()) {
        markInvalid(tr("Kood peab olema sisestatud"), ui->subCodeLabel, ui->subCode);
        return false;
    }
    if (ui->description->text().trimmed().isEmpty()) {
        markInvalid(tr("Kirjeldus peab olema sisestatud"), ui->descrLabel, ui->description);
        return false;
    }
    return true;
}

bool ImportExportSettingsWidget::validateProjectCode()
{
    const QAbstractItemModel *users = ui->chooseUserBox->model();
    // The id 0 belongs to the blank first row that fillUsers puts in. A box with no current row
    // gives an empty text, which also converts to 0, so both cases count as no user chosen.
    if (!users || users->index(ui->chooseUserBox->currentIndex(), 0).data().toUInt() == 0) {
        markInvalid(tr("Kasutaja peab olema valitud"), ui->userLabel, ui->chooseUserBox);
        return false;
    }
    const QString code = ui->otherValue->text();
    if (code.trimmed().isEmpty()) {
        markInvalid(tr("Projektikood peab olema lisatud"), ui->ohterValueLabel, ui->otherValue);
        return false;
    }
    const QAbstractItemModel *list = ui->importExportList->model();
    // The first row with the same code decides. When it is the selected row the code is that
    // entry's own and may stay; otherwise the message names the user who holds it. AddState clears
    // the selection on entry, so there a match is refused.
    for (int row = 0; list && row < list->rowCount(); ++row) {
        if (cellText(list, row, 4) != code)
            continue;
        const QModelIndex current = ui->importExportList->currentIndex();
        if (ui->importExportList->selectionModel() && ui->importExportList->selectionModel()->hasSelection()
            && current.isValid() && cellText(list, current.row(), 4) == code)
            return true;
        markInvalid(tr("Projektikood on juba seotud kasutajaga %1 %2").arg(cellText(list, row, 2), cellText(list, row, 3)),
                    ui->ohterValueLabel, ui->otherValue);
        return false;
    }
    return true;
}

// Offers the users who have no project code yet, and `keep`, the user whose entry is being edited.
// With users 4, 5 and 6 of whom 4 and 5 are listed, an empty `keep` offers 6, and "5" offers 5 and
// 6.
void ImportExportSettingsWidget::fillUsers(const QString &keep)
{
    const QStringList listed = listedCodes(false);
    // The box deletes the model it had when that is its child: the list made here last time.
    auto *users = new QStandardItemModel(0, 2, ui->chooseUserBox);
    // A blank choice at index 0, so that a user has to be picked deliberately.
    users->appendRow({new QStandardItem(QStringLiteral("0")), new QStandardItem(QString())});
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT id, lastName, firstName FROM DoctorList ORDER BY lastName, firstName"))) {
        while (query.next()) {
            const QString id = query.value(0).toString();
            if (listed.contains(id) && id != keep)
                continue;
            users->appendRow({new QStandardItem(id),
                              new QStandardItem(QStringLiteral("%1 %2").arg(query.value(1).toString(), query.value(2).toString()))});
        }
    }
    ui->chooseUserBox->setModel(users);
    // The box shows the names, while the ids stay in column 0, where the validation and the saving
    // read them.
    ui->chooseUserBox->setModelColumn(1);
    ui->chooseUserBox->setCurrentIndex(0);
}

// Sends one product code change and then checks it against a freshly loaded list. `event` is the
// type to post on success: it must be the one the current state has a transition for.
void ImportExportSettingsWidget::pushProduct(int action, const QByteArray &code, const QByteArray &subCode,
                                             const QString &name, QEvent::Type event)
{
    Socket *link = Socket::instance();
    Data::Price price;
    price.setCode(code);
    // A deletion is sent with the price list code alone, and the name goes out with an addition
    // only; a change carries the two codes.
    if (action != Data::DeleteAction)
        price.setSubCode(subCode);
    if (action == Data::AddAction)
        price.setName(name);
    Data::Response push(Data::ImportExportType, QVariant::fromValue(Data::PriceList{price}));
    push.setAction(action);
    push.setParameter(QStringLiteral("type"), QStringLiteral("serviceProduct"));
    if (!link || !link->write(push.toVariant())) {
        showError(tr("Toote koodi salvestamine ebaõnnestus."));
        return;
    }
    // The push has no answer: the server's list says whether it took the change.
    Data::Request reload(Data::ImportExportType, QString());
    reload.setParameter(QStringLiteral("dataType"), QStringLiteral("serviceProduct"));
    QPointer<ImportExportSettingsWidget> self(this);
    const QString key = QString::fromLatin1(code);
    const QString expected = QString::fromLatin1(subCode);
    Future<Data::Response> reply = link->send(reload, MappingSaveMs);
    reply.then(this, [self, action, key, expected, event](const Data::Response &answer) {
        if (!self)
            return;
        const QVariantMap products = answer.data().toMap();
        // For a deletion the key must be gone, otherwise its first value must be the code sent:
        // after changing A1 to X9 the list must hold X9 under A1. The status is checked as well,
        // because a failed answer with no data would look like a successful deletion.
        const bool shown = answer.status() == Data::StatusSuccess
                           && (action == Data::DeleteAction
                                   ? !products.contains(key)
                                   : products.value(key).toList().value(0).toString() == expected);
        if (shown)
            self->m_machine->postEvent(event == RecordSavedEvent::Kind ? static_cast<QEvent *>(new RecordSavedEvent)
                                                                      : new RecordDeletedEvent);
        else
            self->showError(tr("Toote koodi salvestamine ebaõnnestus."));
    });
    reply.onCanceled([self] {
        if (self)
            self->showError(tr("Toote koodi salvestamine ebaõnnestus."));
    });
}

namespace {

// Adding and changing a row: only saving and cancelling stay, the list and the code kind are locked.
void lockForEditing(Ui::ImportExportSettingsWidget *ui)
{
    ui->addRow->setEnabled(false);
    ui->editRow->setEnabled(false);
    ui->deleteRow->setEnabled(false);
    ui->saveRow->setEnabled(true);
    ui->cancel->setEnabled(true);
    // With the list and the kind box disabled, the current row and projectCodes() cannot be
    // changed by the user between opening the fields and saving them.
    ui->importExportList->setEnabled(false);
    ui->chooseCodeType->setEnabled(false);
    ui->chooseUserBox->setEnabled(true);
}

} // namespace

// Sets the form for browsing and reloads the list. It is also where a successful save or deletion
// ends, which is how its result becomes visible.
void InitState::onEntry(QEvent *)
{
    Ui::ImportExportSettingsWidget *ui = m_widget->form();
    ui->addRow->setEnabled(true);
    ui->editRow->setEnabled(false);
    ui->deleteRow->setEnabled(false);
    ui->saveRow->setEnabled(false);
    ui->cancel->setEnabled(false);
    ui->importExportList->setEnabled(true);
    ui->chooseCodeType->setEnabled(true);
    ui->projectCodeFields->setVisible(false);
    ui->itemCodeFields->setVisible(false);
    ui->status->setVisible(false);
    m_widget->loadList();
}

// Leaves the kind box as it was, enabled by the initial state, and does not load anything, so the
// clicked row stays current.
void SelectedState::onEntry(QEvent *)
{
    Ui::ImportExportSettingsWidget *ui = m_widget->form();
    ui->addRow->setEnabled(true);
    ui->editRow->setEnabled(true);
    ui->deleteRow->setEnabled(true);
    ui->saveRow->setEnabled(false);
    ui->cancel->setEnabled(true);
    ui->projectCodeFields->setVisible(false);
    ui->itemCodeFields->setVisible(false);
}

void SelectedState::deleteRecordRequest()
{
    Ui::ImportExportSettingsWidget *ui = m_widget->form();
    const QModelIndex current = ui->importExportList->currentIndex();
    // The list may have been replaced since the row was clicked, for instance by switching the
    // kind, and then no row is current.
    if (!current.isValid())
        return;
    if (Questions::ask(m_widget->window(), QObject::tr("Kirje kustutamine"), QObject::tr("Oled kindel, et soovid kirje kustutada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QAbstractItemModel *list = ui->importExportList->model();
    if (!m_widget->projectCodes()) {
        // Product codes take the push route, which posts the deletion event itself; project codes
        // below get a direct answer.
        m_widget->pushProduct(Data::DeleteAction, cellText(list, current.row(), 0).toLatin1(), QByteArray(), QString(),
                              RecordDeletedEvent::Kind);
        return;
    }
    QPointer<SelectedState> self(this);
    sendOption(this, Data::DeleteAction, projectOption(cellText(list, current.row(), 0), cellText(list, current.row(), 4)),
               [self](const Data::Response &answer) {
                   if (self)
                       self->deleteRecordResponse(answer);
               });
}

// On failure the machine stays in the selected state with the row still chosen, so the deletion
// can be tried again.
void SelectedState::deleteRecordResponse(const Data::Response &answer)
{
    if (answer.status() != Data::StatusSuccess) {
        m_widget->showError(QStringLiteral("Kirje kustutamine ebaõnnestus"));
        return;
    }
    m_machine->postEvent(new RecordDeletedEvent);
}

void AddState::onEntry(QEvent *)
{
    Ui::ImportExportSettingsWidget *ui = m_widget->form();
    lockForEditing(ui);
    if (m_widget->projectCodes()) {
        ui->projectCodeFields->setVisible(true);
        m_widget->fillUsers(QString());
        // validateProjectCode lets the selected row's code pass as unchanged; a row left selected
        // here would let a new entry take that row's code.
        ui->importExportList->clearSelection();
        ui->importExportList->setCurrentIndex(QModelIndex());
        ui->otherValue->clear();
    } else {
        ui->code->clear();
        ui->subCode->clear();
        ui->description->clear();
        // EditState disables these two fields and does not enable them again on leaving, so adding
        // has to.
        ui->code->setEnabled(true);
        ui->description->setEnabled(true);
        ui->itemCodeFields->setVisible(true);
    }
}

void AddState::onExit(QEvent *)
{
    // Runs on cancelling and on saving alike, so red labels and the error text do not carry over
    // to the next state.
    m_widget->clearMarks();
}

void AddState::saveNewRecordRequest()
{
    Ui::ImportExportSettingsWidget *ui = m_widget->form();
    if (!m_widget->projectCodes()) {
        if (m_widget->validateProductCode(false))
            m_widget->pushProduct(Data::AddAction, ui->code->text().toLatin1(), ui->subCode->text().toLatin1(),
                                  ui->description->text(), RecordSavedEvent::Kind);
        return;
    }
    if (!m_widget->validateProjectCode())
        return;
    // Read after the validation, which has made sure that the chosen row has an id other than 0.
    const QString user = ui->chooseUserBox->model()->index(ui->chooseUserBox->currentIndex(), 0).data().toString();
    QPointer<AddState> self(this);
    sendOption(this, Data::AddAction, projectOption(user, ui->otherValue->text()), [self](const Data::Response &answer) {
        if (self)
            self->saveNewRecordResponse(answer);
    });
}

// After a failure the add state stays active with its fields filled; success goes through the
// event, so the list is reloaded on the way back.
void AddState::saveNewRecordResponse(const Data::Response &answer)
{
    if (answer.status() != Data::StatusSuccess) {
        m_widget->showError(QStringLiteral("Uue kirje lisamine ebaõnnestus"));
        return;
    }
    m_machine->postEvent(new RecordSavedEvent);
}

// Fills the fields from the current row, which stays current because lockForEditing disables the
// list.
void EditState::onEntry(QEvent *)
{
    Ui::ImportExportSettingsWidget *ui = m_widget->form();
    lockForEditing(ui);
    const QAbstractItemModel *list = ui->importExportList->model();
    const int row = ui->importExportList->currentIndex().row();
    if (m_widget->projectCodes()) {
        ui->projectCodeFields->setVisible(true);
        // Kept for the save: they tell whether the user was changed, and they name the old entry
        // if it has to be removed.
        m_openedUser = cellText(list, row, 0);
        m_openedCode = cellText(list, row, 4);
        m_widget->fillUsers(m_openedUser);
        const QAbstractItemModel *users = ui->chooseUserBox->model();
        // With no matching row the box is left without a choice, which validateProjectCode
        // refuses.
        int found = -1;
        for (int r = 0; r < users->rowCount(); ++r) {
            if (users->index(r, 0).data().toInt() == m_openedUser.toInt())
                found = r;
        }
        ui->chooseUserBox->setCurrentIndex(found);
        ui->otherValue->setText(m_openedCode);
    } else {
        ui->code->setText(cellText(list, row, 0));
        ui->subCode->setText(cellText(list, row, 1));
        ui->description->setText(cellText(list, row, 2));
        // The price list code is the key the change is stored under, and the description is not
        // sent with a change, so just the other code can be edited.
        ui->code->setEnabled(false);
        ui->description->setEnabled(false);
        ui->itemCodeFields->setVisible(true);
    }
}

void EditState::onExit(QEvent *)
{
    // Clears the selection even when editing is cancelled, so no row looks chosen in the initial
    // state, where editing and deleting are disabled.
    m_widget->form()->importExportList->clearSelection();
    m_widget->clearMarks();
}

bool EditState::userChanged() const
{
    Ui::ImportExportSettingsWidget *ui = m_widget->form();
    const QAbstractItemModel *users = ui->chooseUserBox->model();
    const QString chosen = users ? users->index(ui->chooseUserBox->currentIndex(), 0).data().toString() : QString();
    return chosen != m_openedUser;
}

// Saves in one step or two. With the same user the entry is changed in place. With another, say 5
// replaced by 8, an entry is added for 8 with `moveFrom` set to 5, and the answer to that starts
// the deletion of the entry of 5.
void EditState::saveEditedRecordRequest()
{
    Ui::ImportExportSettingsWidget *ui = m_widget->form();
    if (!m_widget->projectCodes()) {
        if (m_widget->validateProductCode(true))
            m_widget->pushProduct(Data::ChangeAction, ui->code->text().toLatin1(), ui->subCode->text().toLatin1(), QString(),
                                  RecordSavedEvent::Kind);
        return;
    }
    if (!m_widget->validateProjectCode())
        return;
    const QString user = ui->chooseUserBox->model()->index(ui->chooseUserBox->currentIndex(), 0).data().toString();
    QPointer<EditState> self(this);
    const bool moved = userChanged();
    sendOption(
        this, moved ? Data::AddAction : Data::ChangeAction, projectOption(user, ui->otherValue->text()),
        [self](const Data::Response &answer) {
            if (self)
                self->saveEditedRecordResponse(answer);
        },
        moved ? m_openedUser : QString());
}

// Handles the answer to the first step. For an unchanged user that ends the save; for a new one
// the saved event waits until the old entry's deletion is answered too.
void EditState::saveEditedRecordResponse(const Data::Response &answer)
{
    if (answer.status() != Data::StatusSuccess) {
        m_widget->showError(QStringLiteral("Kirje muutmine ebaõnnestus"));
        return;
    }
    if (!userChanged()) {
        m_machine->postEvent(new RecordSavedEvent);
        return;
    }
    // The entry now belongs to the new user: the old user's entry goes.
    QPointer<EditState> self(this);
    // Uses the user and code remembered on entry, since the fields already describe the new entry.
    sendOption(this, Data::DeleteAction, projectOption(m_openedUser, m_openedCode), [self](const Data::Response &reply) {
        if (self)
            self->deleteRecordResponse(reply);
    });
}

// Last step of moving a code to another user. It posts the saved event, not the deletion event,
// because the edit state has a transition for the former alone.
void EditState::deleteRecordResponse(const Data::Response &answer)
{
    if (answer.status() != Data::StatusSuccess) {
        m_widget->showError(QStringLiteral("Vana kirje eemaldamine ebaõnnestus"));
        return;
    }
    m_machine->postEvent(new RecordSavedEvent);
}
