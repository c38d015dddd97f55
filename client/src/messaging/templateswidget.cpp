/*
 * Lists the practice's message templates and edits one at a time, with a tab per language. A
 * clicked row fills the form; Add or Change enters edit mode, in which the list is disabled; Save
 * and Delete build a record and hand it to push(), which writes it to the link and asks for the
 * list again. The answer reaches setList(), which on success rewrites the local table and
 * refreshes the shared model, and then leaves edit mode. Languages, columns and tabs are matched
 * by position alone.
 */
#include "client/src/messaging/templateswidget.h"

#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/kit/multiplesortfilterproxymodel.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/messagetemplates.h"
#include "data/records/favorites.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_templatestabitemwidget.h"
#include "ui_templateswidget.h"

#include <QHeaderView>

// Outside any namespace: the resource's initialiser is declared at global scope.
static void initTemplateIcons()
{
    Q_INIT_RESOURCE(kit);
}

namespace {

// One index runs through this array, the two column arrays and the tabs: index 2 is "RUS", text
// column 5, subject column 9 and the third tab. The loops count to 5, so a further language means
// extending all of them together.
const QByteArray Languages[] = {"EST", "ENG", "RUS", "FIN", "SWE"};
// Columns of the templates model per language, in tab order.
const int TextColumns[] = {2, 4, 5, 6, 7};
const int SubjectColumns[] = {3, 8, 9, 10, 11};
// The settings of the automatic notifications that name a template.
const char *const TemplateSettings[] = {"SMSSettings/smsComboBox",         "SMSSettings/smsCheckDiff0Template",
                                        "SMSSettings/smsCheckDiff1Template", "SMSSettings/emailComboBox",
                                        "SMSSettings/emailCheckDiff0Template", "SMSSettings/emailCheckDiff1Template"};

} // namespace

TemplatesTabItemWidget::TemplatesTabItemWidget(QWidget *parent) : QWidget(parent), ui(new Ui::TemplatesTabItemWidget)
{
    ui->setupUi(this);
}

TemplatesTabItemWidget::~TemplatesTabItemWidget()
{
    delete ui;
}

QLineEdit *TemplatesTabItemWidget::titleEdit() const
{
    return ui->title;
}

QPlainTextEdit *TemplatesTabItemWidget::textEdit() const
{
    return ui->text;
}

void TemplatesTabItemWidget::clear()
{
    ui->title->clear();
    ui->text->clear();
}

TemplatesWidget::TemplatesWidget(QWidget *parent) : QWidget(parent) {}

TemplatesWidget::~TemplatesWidget()
{
    delete ui;
}

// Null before ensureLoaded(), for an index outside the tabs, or for a page of another type. The
// loops here rely on pages 0 to 4 being language tabs.
TemplatesTabItemWidget *TemplatesWidget::languageTab(int language) const
{
    return ui ? qobject_cast<TemplatesTabItemWidget *>(ui->tabs->widget(language)) : nullptr;
}

void TemplatesWidget::ensureLoaded()
{
    if (ui)
        return;
    initTemplateIcons();
    ui = new Ui::TemplatesWidget;
    ui->setupUi(this);
    m_proxy = new MultipleSortFilterProxyModel(this);
    // No filter is typed here: the name column with an empty pattern keeps every row.
    m_proxy->setFilterColumn(1);
    if (Model *shared = Model::instance())
        m_proxy->setSourceModel(shared->messageTemplatesModel());
    ui->view->setModel(m_proxy);
    ui->view->setSortingEnabled(true);
    ui->view->sortByColumn(1, Qt::AscendingOrder);
    ui->view->hideColumn(0);
    // The name and the Estonian text stay visible. Hidden columns remain in the model, where
    // on_view_clicked() and the save and delete slots read them.
    for (int column = 3; column <= 11; ++column)
        ui->view->hideColumn(column);
    ui->view->setColumnWidth(1, 200);
    ui->view->setColumnWidth(2, 40);
    ui->view->header()->setSectionResizeMode(QHeaderView::Fixed);
    for (int language = 0; language < 5; ++language)
        connect(languageTab(language)->textEdit(), &QPlainTextEdit::textChanged, this, &TemplatesWidget::updateCharCount);
    setEditMode(false);
}

// Needs ui, so ensureLoaded() comes first. Disabling the list while editing keeps the user from
// moving to another row, and on_buttonSave_clicked() relies on the current row to find the
// template being changed.
void TemplatesWidget::setEditMode(bool editing)
{
    for (QWidget *widget : {static_cast<QWidget *>(ui->name), static_cast<QWidget *>(ui->nameLabel),
                            static_cast<QWidget *>(ui->charCountLabel), static_cast<QWidget *>(ui->markerBox),
                            static_cast<QWidget *>(ui->buttonCancel), static_cast<QWidget *>(ui->buttonSave)})
        widget->setEnabled(editing);
    for (int language = 0; language < 5; ++language)
        languageTab(language)->setEnabled(editing);
    ui->buttonAdd->setEnabled(!editing);
    ui->view->setEnabled(!editing);
    const bool current = ui->view->currentIndex().isValid();
    ui->buttonChange->setEnabled(current);
    ui->buttonDelete->setEnabled(current);
}

void TemplatesWidget::on_buttonAdd_clicked()
{
    m_changeMode = false;
    setEditMode(true);
    ui->view->clearSelection();
    ui->view->setCurrentIndex(QModelIndex());
    ui->name->clear();
    for (int language = 0; language < 5; ++language)
        languageTab(language)->clear();
    // Last, because emptying the text fields runs updateCharCount(), which would leave a 0 here.
    ui->charCount->clear();
}

void TemplatesWidget::on_buttonChange_clicked()
{
    // The form keeps what on_view_clicked() put in it; Save later uses this flag to send a change
    // instead of a new template.
    m_changeMode = true;
    setEditMode(true);
}

void TemplatesWidget::on_buttonCancel_clicked()
{
    setEditMode(false);
}

void TemplatesWidget::on_view_clicked(const QModelIndex &i)
{
    if (!i.isValid())
        return;
    ui->charCount->clear();
    // Rows are addressed through the proxy, since the clicked row follows the sort order and not
    // the source model's.
    const auto cell = [&](int column, int role) { return m_proxy->index(i.row(), column).data(role).toString(); };
    ui->name->setText(cell(1, Qt::DisplayRole));
    for (int language = 0; language < 5; ++language) {
        languageTab(language)->titleEdit()->setText(cell(SubjectColumns[language], Qt::DisplayRole));
        languageTab(language)->textEdit()->setPlainText(cell(TextColumns[language], Qt::EditRole));
    }
    ui->buttonChange->setEnabled(true);
    ui->buttonDelete->setEnabled(true);
    updateCharCount();
}

// True means the template was written to the link, not that the server accepted it. On false the
// callers return early, so the form stays as it was.
bool TemplatesWidget::push(const QVariant &messageTemplate)
{
    Socket *link = m_link ? m_link : Socket::instance();
    // A template that did not go out is not left as saved: the user is told, the form keeps it.
    if (!link || !link->write(Data::Response(Data::MessageTemplateType, messageTemplate, QString()).toVariant())) {
        Notifier::warning(this, tr("No connection"), LinkTexts::linkDown());
        return false;
    }
    link->sendTo(Data::Request(Data::MessageTemplateListType, QString()), this, &TemplatesWidget::setList);
    return true;
}

void TemplatesWidget::on_buttonSave_clicked()
{
    const QModelIndex current = ui->view->currentIndex();
    if (m_changeMode && !current.isValid())
        return;
    const QString name = ui->name->text().trimmed();
    // Counted after trimming: " A " has one character and is refused.
    if (name.size() < 2) {
        Notifier::critical(nullptr, tr("Viga malli salvestamisel"), tr("Malli nimi peab olema vähemalt 2 tähemärki pikk"));
        return;
    }
    // Action 0 with id 0 stands for a new template; changing the one with id 17 sends action 1 and
    // id 17, and a deletion sends action 2.
    Data::MessageTemplate messageTemplate;
    messageTemplate.setAction(0);
    messageTemplate.setId(0);
    QMap<QByteArray, QString> texts;
    QMap<QByteArray, QString> subjects;
    for (int language = 0; language < 5; ++language) {
        texts.insert(Languages[language], languageTab(language)->textEdit()->toPlainText());
        subjects.insert(Languages[language], languageTab(language)->titleEdit()->text());
    }
    messageTemplate.setText(texts);
    messageTemplate.setSubject(subjects);
    messageTemplate.setName(name);
    if (m_changeMode) {
        messageTemplate.setAction(1);
        messageTemplate.setId(qint32(m_proxy->index(current.row(), 0).data(Qt::EditRole).toUInt()));
    }
    if (!push(QVariant::fromValue(messageTemplate)))
        return;
    setEditMode(false);
}

void TemplatesWidget::on_buttonDelete_clicked()
{
    const QModelIndex current = ui->view->currentIndex();
    if (!current.isValid())
        return;
    const uint id = m_proxy->index(current.row(), 0).data(Qt::EditRole).toUInt();
    QVariantMap used;
    // Gathers the firm-level values of the six notification settings that name a template. If a
    // gathered value equals this id, the user is warned and nothing is sent.
    for (const char *key : TemplateSettings) {
        const QVariantMap found = Socket::values(Data::FirmLevel, QString::fromLatin1(key));
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            used.insert(it.key(), it.value());
    }
    for (const QVariant &value : qAsConst(used)) {
        if (value == QVariant(id)) {
            Notifier::warning(this, tr("Malli kustutamine"), tr("Kasutuses olevat malli ei saa kustutada!"));
            return;
        }
    }
    Data::MessageTemplate gone;
    gone.setId(qint32(id));
    gone.setAction(2);
    if (!push(QVariant::fromValue(gone)))
        return;
    // With no current row, the next setEditMode() disables Change and Delete.
    ui->view->clearSelection();
    ui->view->setCurrentIndex(QModelIndex());
}

void TemplatesWidget::setList(const Data::Response &r)
{
    // A list that did not come says nothing of the templates: the ones shown stay.
    if (r.status() == Data::StatusSuccess) {
        CreateTables::createMessageTemplatesTable(r);
        if (Model *shared = Model::instance())
            shared->messageTemplatesModel()->refresh();
    } else {
        Notifier::warning(this, tr("Viga"), tr("Andmete laadimine ebaõnnestus"));
    }
    // Runs for a failed answer as well: the buttons are set anew and listeners are told either
    // way.
    setEditMode(false);
    emit messagesChanged();
}

void TemplatesWidget::on_markerLabel_linkActivated(const QString &link)
{
    auto *tab = qobject_cast<TemplatesTabItemWidget *>(ui->tabs->currentWidget());
    if (!tab)
        return;
    // The link's target is the mark itself. Without focus in the subject it goes to the text; in
    // both, a selection is replaced.
    if (tab->titleEdit()->hasFocus())
        tab->titleEdit()->insert(link);
    else
        tab->textEdit()->insertPlainText(link);
}

void TemplatesWidget::on_tabs_currentChanged(int)
{
    updateCharCount();
}

void TemplatesWidget::updateCharCount()
{
    if (!ui)
        return;
    auto *tab = qobject_cast<TemplatesTabItemWidget *>(ui->tabs->currentWidget());
    // Counts UTF-16 units of the raw text, marks as written: "{pfirst}" adds 8 whatever the name's
    // length. The subject is not counted.
    ui->charCount->setText(tab ? QString::number(tab->textEdit()->toPlainText().size()) : QString());
}
