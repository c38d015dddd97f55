// The "Veeb" page: the online-booking portal's API key and address, its seven firm options and
// the visit reasons it offers. The key is a secret: it is shown only on request, masked again
// when the page is left, and taken off the clipboard a minute after a copy.

#include "client/src/cache/createtables.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_managerdialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSqlQueryModel>
#include <QTimer>

namespace {

// Handed to each waiting call of this page, in askWeb and sendHPAppReason. The reason list is
// fetched through sendTo, which gets no limit from here.
constexpr int WebRequestMs = 5000;
// How long a copied key may stay on the clipboard.
constexpr int ApiKeyClipboardMs = 60000;
// Put in the label in place of the key, both when a key is known to exist and when a shown key is
// hidden again.
const QString MaskedKey = QStringLiteral("***");

// A function-local static, so it is built on first use and setLater may run before any dialog
// exists. It is shared by all dialogs of the process and starts out empty, which runLater takes as
// "use the Qt timer".
ManagerDialog::Later &laterRun()
{
    static ManagerDialog::Later later;
    return later;
}

// The context object bounds the wait: with QTimer::singleShot, run is dropped if the context is
// destroyed before the time is up. Pick a context that lives at least as long as the work is
// needed.
void runLater(int ms, QObject *context, const std::function<void()> &run)
{
    if (laterRun())
        laterRun()(ms, context, run);
    else
        QTimer::singleShot(ms, context, run);
}

// The key and address requests carry their operation as a parameter without a value.
Data::Response askWeb(QObject *context, int type, int action, const QString &operation)
{
    // Without a connection the callers still get a Response, so they need one status check and no
    // separate test for a missing link.
    Socket *link = Socket::instance();
    if (!link)
        return Data::Response(QString());
    Data::Request request(type, action, QVariant(), QString());
    request.setParameter(operation, QVariant());
    return link->call(context, request, WebRequestMs);
}

// The seven options in the order they are stored.
struct WebOption
{
    // The settings key, read and written at firm level.
    const char *key;
    bool flag;
    // The value passed to Socket::value as the fallback when the option is loaded.
    int defaultValue;
};
// The position in this table ties three arrays together: widgets[] in loadOnlineBookingSettings,
// values[] in on_hpMiscSettingsSave_clicked and this one. Index 4, for example, is
// HP/disableWebCancel here and the disableWebCancel box in both others. An option added or moved
// must change in all three, and the loops' bound of 7 with them.
const WebOption WebOptions[] = {{"HP/manyVisitsNotifyEnabled", true, 0}, {"HP/manyVisitsNotifyCount", false, 1},
                                {"HP/hpHideGlobal", true, 0},            {"HP/allowHolidaysGlobal", true, 0},
                                {"HP/disableWebCancel", true, 0},        {"HP/patientAppLimit", false, 0},
                                {"HP/minAge", false, 0}};

} // namespace

// Replaces the timer for all dialogs at once, from the next runLater call on. An empty function
// brings the Qt timer back.
void ManagerDialog::setLater(const Later &later)
{
    laterRun() = later;
}

void ManagerDialog::prepareOnlineBooking()
{
    loadOnlineBookingSettings();

    // This asks just whether a key exists: the status decides and the answer's data is not read,
    // so the key does not reach the label while the page is being prepared.
    const Data::Response check = askWeb(this, Data::HPAPIKeyType, 0, QStringLiteral("Hp_Api_key_exists"));
    if (check.status() == Data::StatusSuccess) {
        ui->hpAPIKeyLabel->setText(MaskedKey);
        // The enabled copy button doubles as the mark that a key exists; on_hpAPIKeyNew_clicked
        // reads it to decide whether to warn.
        ui->hpAPIKeyCopy->setEnabled(true);
    } else {
        ui->hpAPIKeyLabel->clear();
    }

    // Without the cache model the options and the key state are still in place, but the reason
    // list and its form stay unprepared.
    Model *model = Model::instance();
    if (!model)
        return;
    HPAppReasonModel *reasons = model->hpAppReasonModel();
    reasons->setHideGlobal(Socket::value("HP/hpHideGlobal", Data::FirmLevel, 0).toInt() != 0);
    ui->hpAppReasonView->setModel(reasons);
    // Columns can be hidden only after setModel, because the header has no sections before it.
    // Hiding affects the view alone: on_hpAppReasonView_doubleClicked still reads the profile
    // codes from column 9 of the model.
    ui->hpAppReasonView->setColumnHidden(9, true);
    ui->hpAppReasonView->setColumnHidden(10, true);
    ui->hpAppReasonView->setColumnHidden(11, false);
    ui->hpAppReasonView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->hpAppReasonProfiles->setModel(model->appProfilesModel());
    // The list shows column 1, while the codes that are saved come from column 0 of the same rows.
    ui->hpAppReasonProfiles->setModelColumn(1);
    // The arrows move by the calendar's interval, so with the fallback of 15 they go 15, 30, 45.
    // Typed values are not bound to that step.
    ui->hpAppReasonLength->setSingleStep(Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt());
    resetHPAppReasonForm();
}

// Runs when the page is prepared, after a save and on cancel, so it is also the way unsaved edits
// are thrown away.
void ManagerDialog::loadOnlineBookingSettings()
{
    // Same order as WebOptions; the loop pairs them by index.
    QWidget *widgets[] = {ui->hpManyVisitsNotifyEnabled, ui->hpManyVisitsNotifyCount, ui->hpHideGlobal, ui->hpHolidays,
                          ui->disableWebCancel,          ui->patientAppLimit,         ui->minAge};
    for (int i = 0; i < 7; ++i) {
        const QVariant stored = Socket::value(WebOptions[i].key, Data::FirmLevel, WebOptions[i].defaultValue);
        // The widget's own class decides how the stored value is converted: a check box takes a
        // bool, a spin box an int.
        if (auto *box = qobject_cast<QCheckBox *>(widgets[i]))
            box->setChecked(stored.toBool());
        else if (auto *spin = qobject_cast<QSpinBox *>(widgets[i]))
            spin->setValue(stored.toInt());
    }
    // Must come last. Setting a widget to a different value emits its change signal, and the slots
    // for those signals enable the save button; disabling it earlier would leave it on with
    // nothing edited.
    ui->hpMiscSettingsSave->setEnabled(false);
}

// Does nothing unless the key is in plain view. That keeps an empty label empty: without the test,
// a firm with no key would get the mask and seem to have one.
void ManagerDialog::maskApiKey()
{
    if (!m_apiKeyShown)
        return;
    m_apiKeyShown = false;
    ui->hpAPIKeyLabel->setText(MaskedKey);
}

void ManagerDialog::on_hpAPIKeySee_clicked()
{
    // The key is asked for at each press and kept nowhere but in the label. If the request fails,
    // the label stays as it was.
    const Data::Response answer = askWeb(this, Data::HPAPIKeyType, 14, QStringLiteral("Hp_API_key_setup"));
    if (answer.status() != Data::StatusSuccess)
        return;
    ui->hpAPIKeyLabel->setText(answer.data().toString());
    // Lets maskApiKey know there is something to hide; any code that puts the key in the label has
    // to set it.
    m_apiKeyShown = true;
    ui->hpAPIKeyCopy->setEnabled(true);
}

void ManagerDialog::on_hpAPIKeyNew_clicked()
{
    // The warning is needed only when an existing key would be replaced, since programs using it
    // stop working. A first key is made without a question, and "No" is the preset answer.
    if (ui->hpAPIKeyCopy->isEnabled()) {
        const QMessageBox::StandardButton answer = Questions::ask(
            this, tr("API võtme uuendamine"),
            tr("Kui te loote uue võtme, kõik rakendused, mis kasutavad praeguse võtme ei hakka enam tööle.\nKas olete kindel?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    const Data::Response answer = askWeb(this, Data::HPAPIKeyType, 6, QStringLiteral("Hp_API_key_new"));
    if (answer.status() != Data::StatusSuccess)
        return;
    // The new key appears in plain text at once, so it is flagged as shown just as in
    // on_hpAPIKeySee_clicked.
    ui->hpAPIKeyLabel->setText(answer.data().toString());
    m_apiKeyShown = true;
    ui->hpAPIKeyCopy->setEnabled(true);
}

// Fetches the key afresh instead of reading the label, which may hold the mask. The label and
// m_apiKeyShown are left alone, so a masked key stays masked on screen.
void ManagerDialog::on_hpAPIKeyCopy_clicked()
{
    const Data::Response answer = askWeb(this, Data::HPAPIKeyType, 18, QStringLiteral("Hp_API_key_copy"));
    const QString key = answer.data().toString();
    // An empty key counts as missing even when the request succeeds; otherwise the clipboard would
    // be overwritten with nothing and the user told it worked.
    if (answer.status() != Data::StatusSuccess || key.isEmpty()) {
        Notifier::information(this, tr("Viga"), tr("API võti on puudu"));
        return;
    }
    QGuiApplication::clipboard()->setText(key);
    // Only our own copy is taken away: whatever the user copied since stays.
    runLater(ApiKeyClipboardMs, QGuiApplication::clipboard(), [key] {
        // The clipboard is the timer's context, not the dialog, so the key is taken off even if
        // the dialog is closed within the minute. The lambda therefore holds its own copy of the
        // key and touches no member.
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->text() == key)
            clipboard->clear();
    });
    Notifier::information(this, tr("Valmis"), tr("Võti kopeeritud lõikelauale"));
}

// The address is no secret, so no timed removal follows this copy.
void ManagerDialog::on_hpAPIHostCopy_clicked()
{
    const Data::Response answer = askWeb(this, Data::HPAPIHostType, 18, QStringLiteral("Hp_API_host_copy"));
    if (answer.status() != Data::StatusSuccess)
        return;
    QGuiApplication::clipboard()->setText(answer.data().toString());
    Notifier::information(this, tr("Valmis"), tr("API hostinimi kopeeritud lõikelauale"));
}

// Like the slots below, it sends nothing: an edit merely makes saving possible. It also fires when
// loadOnlineBookingSettings fills the widgets.
void ManagerDialog::on_hpManyVisitsNotifyEnabled_stateChanged(int) { ui->hpMiscSettingsSave->setEnabled(true); }
void ManagerDialog::on_hpManyVisitsNotifyCount_valueChanged(int) { ui->hpMiscSettingsSave->setEnabled(true); }
void ManagerDialog::on_hpHolidays_stateChanged(int) { ui->hpMiscSettingsSave->setEnabled(true); }
void ManagerDialog::on_disableWebCancel_stateChanged(int) { ui->hpMiscSettingsSave->setEnabled(true); }
void ManagerDialog::on_patientAppLimit_valueChanged(int) { ui->hpMiscSettingsSave->setEnabled(true); }
void ManagerDialog::on_minAge_valueChanged(int) { ui->hpMiscSettingsSave->setEnabled(true); }

// The reason list follows the box at once, before anything is saved. Cancelling reloads the stored
// value, and if that flips the box, this slot runs again and puts the list back.
void ManagerDialog::on_hpHideGlobal_stateChanged(int state)
{
    if (Model *model = Model::instance())
        model->hpAppReasonModel()->setHideGlobal(state == Qt::Checked);
    ui->hpMiscSettingsSave->setEnabled(true);
}

void ManagerDialog::on_hpMiscSettingsSave_clicked()
{
    Socket *link = Socket::instance();
    if (link) {
        // Same order as WebOptions: values[5], the patientAppLimit number, is written under
        // HP/patientAppLimit.
        const QVariant values[] = {ui->hpManyVisitsNotifyEnabled->isChecked(), ui->hpManyVisitsNotifyCount->value(),
                                   ui->hpHideGlobal->isChecked(),              ui->hpHolidays->isChecked(),
                                   ui->disableWebCancel->isChecked(),          ui->patientAppLimit->value(),
                                   ui->minAge->value()};
        for (int i = 0; i < 7; ++i)
            link->setValue(WebOptions[i].key, Data::FirmLevel, values[i]);
    }
    // Shows what Socket::value now returns, not what was typed, and turns the save button off.
    // Without a connection this replaces the edits with the stored values.
    loadOnlineBookingSettings();
}

void ManagerDialog::on_hpMiscSettingsCancel_clicked()
{
    loadOnlineBookingSettings();
}

void ManagerDialog::on_hpAppReasonView_doubleClicked(const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    // An invalid index has no model. A disabled view means a reason is already being edited, and
    // loading another would overwrite m_hpReason under the open form.
    if (!model || !ui->hpAppReasonView->isEnabled())
        return;
    const int row = index.row();
    auto cell = [&](int column, int role) { return model->index(row, column).data(role); };
    m_hpReason.setLocal(cell(0, Qt::EditRole).toInt() == 1);
    m_hpReason.setId(quint16(cell(1, Qt::EditRole).toUInt()));
    QMap<QByteArray, QString> names;
    const char *languages[] = {"et", "en", "ru", "fi"};
    // Names sit in columns 2 to 5 in the order of languages[]: i = 2 reads column 4 as "ru". A
    // NULL name is left out of the map and later shows as an empty field.
    for (int i = 0; i < 4; ++i) {
        const QVariant name = cell(2 + i, Qt::EditRole);
        if (!name.isNull())
            names.insert(languages[i], name.toString());
    }
    m_hpReason.setLanguages(names);
    m_hpReason.setLength(quint16(cell(6, Qt::EditRole).toUInt()));
    m_hpReason.setNotifyDoctor(quint8(cell(7, Qt::EditRole).toUInt()));
    m_hpReason.setNotifyRegistrar(quint8(cell(8, Qt::EditRole).toUInt()));
    const QString profiles = cell(9, Qt::EditRole).toString();
    // Splitting an empty string would give a list with one empty code, hence the separate case.
    // "A1,B2" gives two codes.
    m_hpReason.setProfiles(profiles.isEmpty() ? QStringList() : profiles.split(QLatin1Char(',')));
    m_hpReason.setParam(Data::StringMap(cell(11, Qt::EditRole).toString().toUtf8()));
    ui->hpAppReasonBtnEdit->setEnabled(true);
    ui->hpAppReasonBtnEdit->setText(tr("Salvesta"));
    // Only a local reason can be removed; the edit form locks the names and profiles of the others
    // by the same flag.
    ui->hpAppReasonBtnRemove->setEnabled(m_hpReason.local());
    // Enter the edit state.
    on_hpAppReasonBtnEdit_clicked();
}

// Copies the form into m_hpReason for adding and changing. On false the record already holds the
// typed names, length, notifications and price code, but its profiles are unchanged, and the
// caller must not send it.
bool ManagerDialog::readHPAppReasonForm()
{
    // Starts from the record's present map, so a name in a language without a field here is kept.
    QMap<QByteArray, QString> names = m_hpReason.languages();
    const QLineEdit *fields[] = {ui->hpAppReasonName, ui->hpAppReasonNameEn, ui->hpAppReasonNameRu, ui->hpAppReasonNameFi};
    const char *languages[] = {"et", "en", "ru", "fi"};
    for (int i = 0; i < 4; ++i)
        names.insert(languages[i], fields[i]->text());
    m_hpReason.setLanguages(names);
    m_hpReason.setLength(quint16(ui->hpAppReasonLength->value()));
    // The position in the combo box is itself the stored value, so reordering its items would
    // change the meaning of saved reasons.
    m_hpReason.setNotifyDoctor(quint8(ui->hpAppReasonNotifyDoctor->currentIndex()));
    m_hpReason.setNotifyRegistrar(quint8(ui->hpAppReasonNotifyReg->currentIndex()));
    // Only pCode is replaced; other parameters of the record go back to the server as they came.
    Data::StringMap param = m_hpReason.param();
    param.insert(QStringLiteral("pCode"), ui->hpAppReasonPriceCode->text());
    m_hpReason.setParam(param);

    QStringList codes;
    if (QItemSelectionModel *selection = ui->hpAppReasonProfiles->selectionModel()) {
        QModelIndexList rows = selection->selectedRows(0);
        // Selection order depends on the clicks. Sorting by model position gives the same code
        // list for the same choice.
        std::sort(rows.begin(), rows.end());
        for (const QModelIndex &row : rows)
            codes << row.data(Qt::DisplayRole).toString();
    }
    if (codes.isEmpty()) {
        Notifier::warning(this, tr("Viga"), tr("Palun valige profiil(e)."));
        return false;
    }
    m_hpReason.setProfiles(codes);
    return true;
}

// Shared by add, change and delete: m_hpReason goes out whole and the call waits for the answer.
// What the record must hold is up to the caller.
void ManagerDialog::sendHPAppReason(int action)
{
    Socket *link = Socket::instance();
    const Data::Response answer =
        link ? link->call(this,
                          Data::Request(Data::HPAppReasonType, action, QVariant::fromValue(m_hpReason), QString()),
                          WebRequestMs)
             : Data::Response(QString());
    if (answer.status() != Data::StatusSuccess) {
        // The typed form and the edit state stay, so nothing is lost.
        Notifier::warning(this, tr("Viga"), tr("Visiidipõhjuse salvestamine ebaõnnestus."));
        return;
    }
    // The list comes back later through refreshHPAppReasonList; the form is reset at once without
    // waiting for it.
    if (link)
        link->sendTo(Data::Request(Data::HPAppReasonListType, Data::NoAction, QVariant(), QString()), this,
                     &ManagerDialog::refreshHPAppReasonList);
    resetHPAppReasonForm();
}

void ManagerDialog::on_hpAppReasonBtnAdd_clicked()
{
    // Zero marks the record as one without an id yet.
    m_hpReason.setId(0);
    if (!readHPAppReasonForm())
        return;
    sendHPAppReason(Data::AddAction);
}

void ManagerDialog::on_hpAppReasonBtnEdit_clicked()
{
    // One button, two roles, told apart by whether the list is enabled. Enabled means not editing:
    // fill the form and lock the list. Disabled means the form is open, and the press saves it.
    if (ui->hpAppReasonView->isEnabled()) {
        ui->hpAppReasonView->setEnabled(false);
        ui->hpAppReasonBtnAdd->setEnabled(false);
        // For a reason that is not local the names and profiles are locked, while length,
        // notifications and price code stay editable.
        const bool local = m_hpReason.local();
        for (QWidget *field : {static_cast<QWidget *>(ui->hpAppReasonName), static_cast<QWidget *>(ui->hpAppReasonNameEn),
                               static_cast<QWidget *>(ui->hpAppReasonNameRu), static_cast<QWidget *>(ui->hpAppReasonNameFi),
                               static_cast<QWidget *>(ui->hpAppReasonProfiles)})
            field->setEnabled(local);
        const QMap<QByteArray, QString> names = m_hpReason.languages();
        ui->hpAppReasonName->setText(names.value("et"));
        ui->hpAppReasonNameEn->setText(names.value("en"));
        ui->hpAppReasonNameRu->setText(names.value("ru"));
        ui->hpAppReasonNameFi->setText(names.value("fi"));
        ui->hpAppReasonLength->setValue(m_hpReason.length());
        ui->hpAppReasonNotifyDoctor->setCurrentIndex(m_hpReason.notifyDoctor());
        ui->hpAppReasonNotifyReg->setCurrentIndex(m_hpReason.notifyRegistrar());
        ui->hpAppReasonPriceCode->setText(m_hpReason.param().value(QStringLiteral("pCode")));
        // A profile is found by its exact code: "A3" must not select "A36".
        QAbstractItemModel *profiles = ui->hpAppReasonProfiles->model();
        QItemSelectionModel *selection = ui->hpAppReasonProfiles->selectionModel();
        if (profiles && selection) {
            selection->clearSelection();
            for (const QString &code : m_hpReason.profiles()) {
                for (int row = 0; row < profiles->rowCount(); ++row) {
                    if (profiles->index(row, 0).data().toString() == code) {
                        // The Rows flag widens the selection to the whole row. readHPAppReasonForm
                        // needs that, because selectedRows counts a row only when all its columns
                        // are selected.
                        selection->select(profiles->index(row, 1),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
                        break;
                    }
                }
            }
        }
        return;
    }
    if (!readHPAppReasonForm())
        return;
    sendHPAppReason(Data::ChangeAction);
}

// Sends the record as it stands in m_hpReason without reading the form, so no profile needs to be
// selected. No question is asked first.
void ManagerDialog::on_hpAppReasonBtnRemove_clicked()
{
    sendHPAppReason(Data::DeleteAction);
}

void ManagerDialog::on_hpAppReasonBtnCancel_clicked()
{
    resetHPAppReasonForm();
}

// Returns to the state for adding, after a successful send, on cancel and when the page is
// prepared.
void ManagerDialog::resetHPAppReasonForm()
{
    m_hpReason.setId(0);
    // Enabling the list is what ends the edit state, as on_hpAppReasonBtnEdit_clicked goes by it.
    ui->hpAppReasonView->setEnabled(true);
    ui->hpAppReasonBtnAdd->setEnabled(true);
    ui->hpAppReasonBtnEdit->setEnabled(false);
    ui->hpAppReasonBtnEdit->setText(tr("Muuda"));
    ui->hpAppReasonBtnRemove->setEnabled(false);
    if (QItemSelectionModel *selection = ui->hpAppReasonView->selectionModel())
        selection->clearSelection();
    if (QItemSelectionModel *selection = ui->hpAppReasonProfiles->selectionModel())
        selection->clearSelection();
    for (QLineEdit *field : {ui->hpAppReasonName, ui->hpAppReasonNameEn, ui->hpAppReasonNameRu, ui->hpAppReasonNameFi,
                             ui->hpAppReasonPriceCode}) {
        field->clear();
        // Undoes the lock that editing a non-local reason puts on the name fields.
        field->setEnabled(true);
    }
    ui->hpAppReasonLength->setValue(15);
    ui->hpAppReasonNotifyDoctor->setCurrentIndex(0);
    ui->hpAppReasonNotifyReg->setCurrentIndex(0);
    ui->hpAppReasonProfiles->setEnabled(true);
}

void ManagerDialog::refreshHPAppReasonList(const Data::Response &answer)
{
    if (answer.status() != Data::StatusSuccess)
        return;
    // The cached table is rewritten first, then the model selects from it; the other way round the
    // view would show the former rows.
    CreateTables::createHPAppReasonsList(answer);
    if (Model *model = Model::instance())
        model->hpAppReasonModel()->select();
    // The answer may arrive after another edit has begun. Resetting the view touches neither
    // m_hpReason nor the form.
    ui->hpAppReasonView->reset();
}
