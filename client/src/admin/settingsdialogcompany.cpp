/*
 * Shows and edits the firm's own record, which is kept as clinic 1, together with its bank
 * accounts, logo and five firm-level switches. The widgets are built on the first loadPage, and
 * showCompany copies the cached record into them. One button turns editing on and, pressed again,
 * runs save, which checks the form, fills m_company and sends it to the server through
 * saveCompany. After a stored change the clinic list is requested anew, and clinicsArrived
 * refreshes the cache, the record and the form. The enableTab signal keeps the other pages locked
 * while the form is edited or no company exists.
 */
#include "client/src/admin/settingsdialogcompany.h"

#include "client/src/admin/clinicforms.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_settingsdialogcompany.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>

namespace {

// Matched by position with the `switches` arrays in showCompany and save, so the three lists must
// keep the same order and length. Index 1, for example, ties "Company/HK2" to inputCompanyHK2,
// unchecked by default.
const struct
{
    // Name of the setting, read and written at Data::FirmLevel; byDefault is handed to
    // Socket::value as its fallback.
    const char *key;
    bool byDefault;
} Switches[] = {{"Company/HK", true}, {"Company/HK2", false}, {"Company/HKNo", false}, {"Company/HKHyvitis", false},
                {"Company/HKPHyvitis", false}};

} // namespace

// Leaves `ui` null, which showCompany and isEditing check for; the widgets come with loadPage.
SettingsDialogCompany::SettingsDialogCompany(QWidget *parent) : QWidget(parent) {}

// Defaulted here, where the generated form header is included, because std::unique_ptr needs the
// complete type to delete the form.
SettingsDialogCompany::~SettingsDialogCompany() = default;

// Must run before the page's other actions, as they use the widgets. A repeated call returns at
// once, so it neither rebuilds the form nor overwrites what is being typed.
void SettingsDialogCompany::loadPage()
{
    if (ui)
        return;
    // `ui` is set before setupUi because slots named on_object_signal are connected there by name
    // and may fire as soon as the boxes are filled. Renaming a widget in the form cuts off its
    // slot.
    ui = std::make_unique<Ui::SettingsDialogCompany>();
    ui->setupUi(this);
    ui->inputCompanyPhone->setType(LineEdit::PhoneList);
    ui->inputCompanyEmail->setType(LineEdit::Email);
    ui->inputCompanyWww->setType(LineEdit::WebPage);
    if (Model *model = Model::instance()) {
        new RegionView(ui->inputCompanyCountry, ui->inputCompanyState, ui->inputCompanyCity, ui->inputCompanyVillage,
                       model->regionModel(), model->regionOtherModel(), this);
        // After the chain is made: the first country the box takes must fill the counties.
        ui->inputCompanyCountry->setModel(model->countryModel());
    }
    // An id of 0 means that no company is stored yet: the other pages stay locked, and save will
    // add the record instead of changing it.
    m_company = ClinicListModel::clinic(1);
    showCompany();
    emit enableTab(m_company.id() != 0);
}

// The text of the change button is the only record of the mode, so setEditMode,
// on_buttonCompanyChange_clicked and this test must use the same translated word.
bool SettingsDialogCompany::isEditing() const
{
    return ui && ui->buttonCompanyChange->text() == tr("Salvesta");
}

// Replaces whatever stands in the form with m_company, so unsaved typing is lost. Does nothing
// until the page is built.
void SettingsDialogCompany::showCompany()
{
    if (!ui)
        return;
    ui->inputCompanyName->setText(m_company.name());
    ui->inputCompanyRegNo->setText(ClinicForms::bytesText(m_company.regNo()));
    ui->inputCompanyVatNo->setText(ClinicForms::bytesText(m_company.vatNo()));
    ui->inputCompanyVatAll->setChecked(m_company.parameter(QStringLiteral("vatAll")).toBool());
    ui->inputCompanyLicenceNo->setText(ClinicForms::bytesText(m_company.licenceNo()));
    ui->inputCompanyAddress->setText(m_company.address());
    ui->inputCompanyZip->setText(m_company.zip());
    ui->inputCompanyPhone->setText(ClinicForms::bytesText(m_company.phone1()));
    ui->inputCompanyFax->setText(ClinicForms::bytesText(m_company.phone2()));
    ui->inputCompanyEmail->setText(ClinicForms::bytesText(m_company.email()));
    ui->inputCompanyWww->setText(ClinicForms::bytesText(m_company.www()));
    // In a record from the cache the logo field holds a file path, while save puts the file's
    // contents into the same field. That is why the path is kept apart in m_logoPath.
    m_logoPath = QString::fromUtf8(m_company.logo());
    showLogo();
    // Country, county, city and village are selected in this order because each box offers the
    // places within the one before it.
    ClinicForms::selectCode(ui->inputCompanyCountry, m_company.country());
    ClinicForms::selectCode(ui->inputCompanyState, m_company.state());
    ClinicForms::selectCode(ui->inputCompanyCity, m_company.city());
    ClinicForms::selectCode(ui->inputCompanyVillage, m_company.village());
    ui->inputCompanyUseLogo->setChecked(m_company.useLogo() != 0);
    // The first call creates the bank model, owned by the list view; later calls only read the
    // rows again, which keeps the hidden columns as set.
    if (auto *banks = qobject_cast<ClinicBankModel *>(ui->listCompanyBankAccounts->model())) {
        banks->select();
    } else {
        auto *model = new ClinicBankModel(1, ui->listCompanyBankAccounts);
        ui->listCompanyBankAccounts->setModel(model);
        for (int column : {0, 1, 4})
            ui->listCompanyBankAccounts->setColumnHidden(column, true);
    }
    QAbstractButton *switches[] = {ui->inputCompanyHK, ui->inputCompanyHK2, ui->inputCompanyHKNo, ui->inputCompanyHyvitis,
                                   ui->inputCompanyPHyvitis};
    for (int i = 0; i < 5; ++i)
        switches[i]->setChecked(Socket::value(Switches[i].key, Data::FirmLevel, Switches[i].byDefault).toBool());
}

void SettingsDialogCompany::showLogo()
{
    ui->labelCompanyLogo->setPixmap(m_logoPath.isEmpty() ? QPixmap() : QPixmap(m_logoPath));
}

// Switches the whole form between viewing and editing by walking its child widgets, so a field
// added to the form follows without a change here.
void SettingsDialogCompany::setEditMode(bool on)
{
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        // The combo boxes' own line edits follow their boxes.
        if (!qobject_cast<QComboBox *>(edit->parentWidget()))
            edit->setEnabled(on);
    }
    for (QComboBox *box : findChildren<QComboBox *>())
        box->setEnabled(on);
    // The change button stays enabled since it is the way into editing, and buttons inside the
    // bank table's rows are left to the table.
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (button != ui->buttonCompanyChange && button->parentWidget() != ui->listCompanyBankAccounts->viewport())
            button->setEnabled(on);
    }
    ui->listCompanyBankAccounts->setEnabled(on);
    ui->buttonCompanyChange->setText(on ? tr("Salvesta") : tr("Muuda"));
    ui->inputCompanyName->setFocus();
    // While editing the other pages are locked in any case; afterwards they open only if the
    // company has an id.
    emit enableTab(on ? false : m_company.id() != 0);
}

void SettingsDialogCompany::on_buttonCompanyChange_clicked()
{
    if (ui->buttonCompanyChange->text() != tr("Salvesta")) {
        setEditMode(true);
        return;
    }
    save();
}

// Returns true when the condition is bad, after warning and moving the focus to the field. In save
// the calls are joined with ||, so the first failure stops the chain and the user sees one message
// at a time.
bool SettingsDialogCompany::checkAndWarn(bool condition, const QString &message, QWidget *field)
{
    if (!condition)
        return false;
    Questions::warn(this, tr("Firma salvestamine"), message);
    field->setFocus();
    return true;
}

// Runs the checks first and returns at the first failure with the form still in edit mode. County
// and city are demanded only for RegionModel::HomeCountry; the village may stay empty.
void SettingsDialogCompany::save()
{
    const quint16 country = ClinicForms::code(ui->inputCompanyCountry);
    // Names are trimmed before they count as given.
    if (checkAndWarn(ui->inputCompanyName->text().trimmed().isEmpty(), tr("Firma nimi sisestamata"), ui->inputCompanyName)
        || checkAndWarn(ui->inputCompanyRegNo->text().isEmpty(), tr("Registrikood sisestamata"), ui->inputCompanyRegNo)
        || checkAndWarn(ui->inputCompanyLicenceNo->text().isEmpty(), tr("Litsentsi number sisestamata"),
                        ui->inputCompanyLicenceNo)
        || checkAndWarn(country == 0, tr("Riik sisestamata"), ui->inputCompanyCountry)
        || checkAndWarn(ui->inputCompanyAddress->text().isEmpty(), tr("Aadress sisestamata"), ui->inputCompanyAddress)
        || checkAndWarn(ui->inputCompanyZip->text().isEmpty(), tr("Postiindeks sisestamata"), ui->inputCompanyZip)
        || checkAndWarn(ui->inputCompanyPhone->text().isEmpty(), tr("Telefon sisestamata"), ui->inputCompanyPhone)
        || checkAndWarn(country == RegionModel::HomeCountry && ClinicForms::code(ui->inputCompanyState) == 0, tr("Maakond sisestamata"),
                        ui->inputCompanyState)
        || checkAndWarn(country == RegionModel::HomeCountry && ClinicForms::code(ui->inputCompanyCity) == 0, tr("Linn sisestamata"), ui->inputCompanyCity))
        return;
    QAbstractItemModel *banks = ui->listCompanyBankAccounts->model();
    // An edited cell is written before the rows are read.
    if (auto *table = qobject_cast<ClinicBankModel *>(banks))
        table->submitAll();
    bool empty = false;
    // A negative result means that no bad row was found. The `empty` flag tells a row with missing
    // text from one with a wrong IBAN or SWIFT, and so picks the message.
    if (ClinicForms::firstBadBankRow(banks, &empty) >= 0) {
        checkAndWarn(true, empty ? tr("Panga nimi ja konto number ei saa olla tühi") : tr("Kontrollige IBAN ja SWIFT koodi"),
                     ui->listCompanyBankAccounts);
        return;
    }
    // These fields are stored as Latin-1 bytes, so a character outside ASCII is refused here and
    // not altered on the way.
    if (QLineEdit *field = ClinicForms::firstNonAscii({ui->inputCompanyRegNo, ui->inputCompanyVatNo,
                                                      ui->inputCompanyLicenceNo, ui->inputCompanyPhone,
                                                      ui->inputCompanyFax, ui->inputCompanyEmail, ui->inputCompanyWww})) {
        const QString label = field == ui->inputCompanyWww ? QStringLiteral("WWW") : field->objectName();
        QString name = label;
        // The user is shown the field's visible label: inputCompanyPhone leads to
        // labelCompanyPhone, whose text is taken without the asterisk. If no such widget exists,
        // the name set above remains.
        if (auto *row = findChild<QWidget *>(field->objectName().replace(QLatin1String("input"), QLatin1String("label"))))
            name = row->property("text").toString().remove(QLatin1Char('*')).trimmed();
        checkAndWarn(true, tr("Väljal %1 on lubamatu märk").arg(name), field);
        return;
    }

    Socket *socket = Socket::instance();
    QAbstractButton *switches[] = {ui->inputCompanyHK, ui->inputCompanyHK2, ui->inputCompanyHKNo, ui->inputCompanyHyvitis,
                                   ui->inputCompanyPHyvitis};
    if (socket) {
        for (int i = 0; i < 5; ++i)
            socket->setValue(Switches[i].key, Data::FirmLevel, switches[i]->isChecked());
    }

    m_company.setName(ui->inputCompanyName->text().trimmed());
    m_company.setRegNo(ClinicForms::latin1(ui->inputCompanyRegNo));
    m_company.setVatNo(ClinicForms::latin1(ui->inputCompanyVatNo));
    m_company.setParameter(QStringLiteral("vatAll"), ui->inputCompanyVatAll->isChecked());
    m_company.setLicenceNo(ClinicForms::latin1(ui->inputCompanyLicenceNo));
    m_company.setCountry(country);
    m_company.setState(ClinicForms::code(ui->inputCompanyState));
    m_company.setCity(ClinicForms::code(ui->inputCompanyCity));
    m_company.setVillage(ClinicForms::code(ui->inputCompanyVillage));
    m_company.setAddress(ui->inputCompanyAddress->text().trimmed());
    m_company.setZip(QString::fromUtf8(ClinicForms::latin1(ui->inputCompanyZip)));
    m_company.setPhone1(ClinicForms::latin1(ui->inputCompanyPhone));
    m_company.setPhone2(ClinicForms::latin1(ui->inputCompanyFax));
    m_company.setEmail(ClinicForms::latin1(ui->inputCompanyEmail));
    m_company.setWww(ClinicForms::latin1(ui->inputCompanyWww));
    // The contents of the file are sent, not its path. m_logoPath stays untouched, so a second
    // attempt after a refusal reads the same file again.
    QFile logo(m_logoPath);
    if (!m_logoPath.isEmpty() && logo.open(QIODevice::ReadOnly))
        m_company.setLogo(logo.readAll());
    m_company.setUseLogo(ui->inputCompanyUseLogo->isChecked() ? 1 : 0);
    // The account list is rebuilt from the table and replaces the one in the record. Columns 2 to
    // 5 are name, account number, IBAN and SWIFT; column 4 is read although the view hides it.
    Data::ClinicBankAccountList accounts;
    for (int row = 0; row < banks->rowCount(); ++row) {
        Data::ClinicBankAccount account;
        account.setName(banks->index(row, 2).data().toString());
        account.setAccount(banks->index(row, 3).data().toString().trimmed().toLatin1());
        account.setIban(banks->index(row, 4).data().toString().trimmed().toLatin1());
        account.setSwift(banks->index(row, 5).data().toString().trimmed().toLatin1());
        accounts << account;
    }
    m_company.setAccounts(accounts);

    if (m_company.id() != 0) {
        // A refused change keeps the form editing, so that nothing typed is lost.
        if (!saveCompany(m_company, Data::ChangeAction)) {
            Questions::warn(this, tr("Firma salvestamine"), tr("Firma salvestamine ebaõnnestus"));
            return;
        }
    } else {
        // A new company takes id 1, the number loadPage and clinicsArrived look it up by. On
        // failure the id returns to 0, so the next attempt is an add again and not a change.
        m_company.setId(1);
        if (!saveCompany(m_company, Data::AddAction)) {
            m_company.setId(0);
            Questions::warn(this, tr("Firma salvestamine"), tr("Firma salvestamine ebaõnnestus"));
            return;
        }
        // The firm's first clinic: the company's name, address and contacts.
        Data::Clinic first = m_company;
        // The registration, VAT and licence numbers, the logo and the bank accounts belong to the
        // company, so they are emptied in this copy; m_company itself keeps them.
        first.setRegNo(QByteArray());
        first.setVatNo(QByteArray());
        first.setLicenceNo(QByteArray());
        first.setLogo(QByteArray());
        first.setParameter(QStringLiteral("vatAll"), false);
        first.setAccounts({});
        saveCompany(first, Data::AddAction);
    }
    // Filled in from the company's county only while the setting is empty, so a value already
    // chosen is not overwritten by later saves.
    if (socket && Socket::value("Bills/HKPack", Data::FirmLevel).toByteArray().isEmpty())
        socket->setValue("Bills/HKPack", Data::FirmLevel, RegionModel::insuranceRegion(m_company.state()));
    setEditMode(false);
}

// Sends the record and waits for the answer, at most ClinicForms::SaveTimeoutMs. Returns false
// without a connection or on any status but success; on success it also asks for the fresh clinic
// list.
bool SettingsDialogCompany::saveCompany(const Data::Clinic &company, int action)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return false;
    Data::Request request(Data::ClinicType, QString());
    request.setAction(action);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(company));
    // Only the server's success is a save: a slow answer of a record with its logo is waited for.
    const Data::Response answer = socket->call(this, request, ClinicForms::SaveTimeoutMs);
    if (answer.status() != Data::StatusSuccess)
        return false;
    requestClinics();
    return true;
}

// The answer comes later to clinicsArrived, so the cache and the form are still the old ones when
// this returns.
void SettingsDialogCompany::requestClinics()
{
    if (Socket *socket = Socket::instance())
        socket->sendTo(Data::Request(Data::ClinicListType, QString()), this, &SettingsDialogCompany::clinicsArrived);
}

// Typed values stay visible until the requested list arrives and showCompany overwrites them with
// the stored record.
void SettingsDialogCompany::on_buttonCompanyCancel_clicked()
{
    setEditMode(false);
    requestClinics();
}

// The cache is updated first, because the record is then read from it. The other pages are
// unlocked only if the form is not being edited when the list comes.
void SettingsDialogCompany::clinicsArrived(const Data::Response &response)
{
    // A failed answer carries no list: the tables and the form stay as they are.
    if (!ClinicListModel::updateClinics(response))
        return;
    m_company = ClinicListModel::clinic(1);
    showCompany();
    emit refreshClinics();
    emit enableTab(m_company.id() != 0 && !isEditing());
}

void SettingsDialogCompany::on_buttonCompanyBankAdd_clicked()
{
    auto *model = qobject_cast<ClinicBankModel *>(ui->listCompanyBankAccounts->model());
    if (!model)
        return;
    // The row count before the insert is the index of the new last row: with three accounts the
    // new one gets row 3. Its name cell is opened for typing at once.
    const int row = model->rowCount();
    if (!model->insertRows(row, 1))
        return;
    const QModelIndex name = model->index(row, 2);
    ui->listCompanyBankAccounts->setCurrentIndex(name);
    ui->listCompanyBankAccounts->edit(name);
}

// Without a selected row nothing happens. After a successful removal the rows are read again, so
// that the view matches the table.
void SettingsDialogCompany::on_buttonCompanyBankDelete_clicked()
{
    auto *model = qobject_cast<ClinicBankModel *>(ui->listCompanyBankAccounts->model());
    const QModelIndex current = ui->listCompanyBankAccounts->currentIndex();
    if (!model || !current.isValid())
        return;
    if (model->removeRows(current.row(), 1))
        model->select();
}

void SettingsDialogCompany::on_inputCompanyAddLogo_clicked()
{
    const QString chosen = ClinicForms::askLogoFile(this);
    if (!chosen.isEmpty())
        chooseLogo(chosen);
}

// The picture is redrawn only if takeLogo accepts the file; otherwise the logo shown before stays.
void SettingsDialogCompany::chooseLogo(const QString &chosen)
{
    if (ClinicForms::takeLogo(chosen, m_logoPath))
        showLogo();
}

// Both the path and the bytes in the record must be cleared: save writes the logo only when a path
// is set, so with the path alone emptied the old logo would be sent again.
void SettingsDialogCompany::on_inputCompanyDeleteLogo_clicked()
{
    m_logoPath.clear();
    ui->labelCompanyLogo->setPixmap(QPixmap());
    m_company.setLogo(QByteArray());
}

// Also runs when showCompany or the model sets the country, not just on a user's choice. With no
// country selected the code is 0. The settings group is visible only for RegionModel::HomeCountry.
void SettingsDialogCompany::on_inputCompanyCountry_currentIndexChanged(int index)
{
    const uint country = ui->inputCompanyCountry->itemData(index, Qt::UserRole).toUInt();
    ui->inputCompanyZip->setCountry(quint8(country));
    ui->groupCompanySettings->setVisible(country == RegionModel::HomeCountry);
}
