/*
 * Shows and edits one clinic at a time, together with its bank accounts, its doctors and the
 * settings of outside services. `showClinic` copies a record into the form and sets `m_clinicId`,
 * which the other methods use as the current clinic, 0 meaning one not yet added. Saving runs
 * `validate`, `clinicFromForm` and `saveClinic`, and then asks the server for a new list. Lists
 * and users that arrive later pass through `clinicsArrived` or `updateData`, which leave a form
 * being edited alone. Changes to a doctor's clinics are written without waiting, so `confirmLinks`
 * watches the cache for their effect.
 */
#include "client/src/admin/settingsdialogclinics.h"

#include "client/src/admin/adminsession.h"
#include "client/src/admin/clinicforms.h"
#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/kit/briefbox.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/emptyitemproxymodel.h"
#include "client/src/kit/multiplesortfilterproxymodel.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/records/appoint.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "data/records/workschedule.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_settingsdialogclinics.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyle>
#include <QTimer>
#include <QtDebug>

namespace {

// The visit check before a deletion waits for its answer, so it gets the shorter limit; requests
// about the sport-benefit service run in the background behind a wait box.
constexpr int VisitCheckTimeoutMs = 5000;
constexpr int StebbyTimeoutMs = 10000;
// How long a user's removal from a clinic may take to come back as the server's pushes.
int s_removalConfirmMs = 10000;
// Stands in a field for a secret that is set but not shown. The save code compares the field with
// this exact text to tell an untouched secret from a new one.
const QString SecretMask = QStringLiteral("****************");
// Each pair is a clinic parameter and the object name of its field. `showClinic` adds "IsSet" to
// the parameter name to learn whether a secret exists, and finds the field by name, so renaming a
// field in the form means changing it here.
const char *const SecretKeys[][2] = {{"Images/password", "inputClinicImagesPassword"},
                                     {"CitoCodes/password", "citoCodesPassword"}};

// Puts the clinic id into a per-clinic setting name: "HP/%1/hkVisitLimit" with 7 gives
// "HP/7/hkVisitLimit".
QString setting(const char *format, uint id)
{
    return QString::fromLatin1(format).arg(id);
}

// The same name as bytes, the form in which the socket's settings are addressed.
QByteArray key(const char *format, uint id)
{
    return setting(format, id).toLatin1();
}

// The level is a set of bits, so several names may apply: reception and manager together give
// "registratuur/juhataja". With none of the three bits the text is empty.
QString levelText(int level)
{
    QStringList names;
    if (level & Data::User::ReceptionLevel)
        names << QStringLiteral("registratuur");
    if (level & Data::User::DoctorLevel)
        names << QStringLiteral("raviarst");
    if (level & Data::User::ManagerLevel)
        names << QStringLiteral("juhataja");
    return names.join(QLatin1Char('/'));
}

} // namespace

// Must stay below `SecretMask`: objects in one source file are initialized in order of definition,
// and this one copies the other.
const QString SettingsDialogClinics::Mask = SecretMask;

// Applies to waits started afterwards. A timer already running in `confirmLinks` keeps the time it
// was started with.
void SettingsDialogClinics::setRemovalConfirmMs(int ms)
{
    s_removalConfirmMs = ms;
}

SettingsDialogClinics::SettingsDialogClinics(QWidget *parent) : QWidget(parent) {}

SettingsDialogClinics::~SettingsDialogClinics() = default;

// Builds the page on the first call, with `ui` as the mark that this is done. Later calls only
// bring the sport-benefit tab in line with the firm's setting, so opening the page again does not
// reread the form.
void SettingsDialogClinics::loadPage()
{
    const bool hideSport = Socket::value("Bills/hideSportID", Data::FirmLevel, false).toBool();
    if (ui) {
        hideStebbyOption(hideSport);
        return;
    }
    ui = std::make_unique<Ui::SettingsDialogClinics>();
    // `setupUi` also connects the slots named `on_<object>_<signal>`. Renaming such a slot or its
    // widget cuts the connection without a compile error.
    ui->setupUi(this);
    ui->stackClinicDoctor->setCurrentIndex(0);
    ui->tabClinicData->setCurrentIndex(0);
    ui->tabWidget->setCurrentIndex(0);
    ui->addInfoTab->setCurrentIndex(0);
    ui->clinicMessage->hide();
    if (Socket::value("Clinics/locked", Data::FirmLevel, false).toBool())
        ui->hkCTypeWidget->hide();
    ui->inputClinicPhone->setType(LineEdit::PhoneList);
    ui->inputClinicEmail->setType(LineEdit::Email);

    // The button ids are the stored logo choice, 0 to 2; `showClinic` selects by id and
    // `clinicFromForm` reads `checkedId` back.
    m_logoGroup = new QButtonGroup(this);
    m_logoGroup->addButton(ui->inputClinicUseLogo0, 0);
    m_logoGroup->addButton(ui->inputClinicUseLogo1, 1);
    m_logoGroup->addButton(ui->inputClinicUseLogo2, 2);
    on_clinicCompany_toggled(false);

    Model *model = Model::instance();
    if (model) {
        new RegionView(ui->inputClinicCountry, ui->inputClinicState, ui->inputClinicCity, ui->inputClinicVillage,
                       model->regionModel(), model->regionOtherModel(), this);
        // After the chain is made: the first country the box takes must fill the counties.
        ui->inputClinicCountry->setModel(model->countryModel());
        ui->inputClinicGroup->setModel(model->clinicGroupsComboModel());
        ui->inputClinicGroup->setModelColumn(1);
        m_clinicModel = model->clinicListModel();
    } else {
        // Without the shared cache the page makes its own list model, so the code below can use
        // `m_clinicModel` without a null test.
        m_clinicModel = new ClinicListModel(this);
    }
    ui->listClinicNames->setModel(m_clinicModel);
    ui->listClinicNames->setModelColumn(1);
    // Each choice in this tab is a clinic from the same list. The box's object name serves as the
    // parameter under which its clinic id is stored.
    for (QComboBox *box : ui->tabHK->findChildren<QComboBox *>()) {
        box->setModel(m_clinicModel);
        box->setModelColumn(1);
    }

    ui->cb_detSpeciality->clear();
    const Data::StringMap specialities = Model::rtaCodes(QStringLiteral("speciality"), true, QString());
    for (auto it = specialities.cbegin(); it != specialities.cend(); ++it)
        ui->cb_detSpeciality->addItem(QStringLiteral("%1 - %2").arg(it.key(), it.value()), it.key());
    // The item data holds the bare code and the text holds the code with its name. `findData`
    // gives -1 when the code is not in the table, which leaves the box without a choice.
    ui->cb_detSpeciality->setCurrentIndex(ui->cb_detSpeciality->findData(QStringLiteral("79100001")));
    ui->cb_detTreatmentType->clear();
    // `ABS` makes the codes sort as numbers, so 2 comes before 10, where sorting by text would put
    // 10 first. Equal numbers fall back to text order.
    QSqlQuery types(QStringLiteral("SELECT desc2, desc3 FROM RTA WHERE desc1='apptype' ORDER BY ABS(desc2),desc2"));
    while (types.next())
        ui->cb_detTreatmentType->addItem(QStringLiteral("%1 - %2").arg(types.value(0).toString(), types.value(1).toString()),
                                         types.value(0).toString());
    ui->cb_detTreatmentType->setCurrentIndex(ui->cb_detTreatmentType->findData(QStringLiteral("1")));

    m_bankModel = new ClinicBankModel(1, ui->clinicBankAccounts);
    ui->clinicBankAccounts->setModel(m_bankModel);
    // These columns are hidden, not dropped: `clinicFromForm` still reads the IBAN from column 4
    // and sends it.
    for (int column : {0, 1, 4})
        ui->clinicBankAccounts->setColumnHidden(column, true);

    m_doctorsModel = new QSqlQueryModel(this);
    m_doctorsProxy = new MultipleSortFilterProxyModel(this);
    // The view shows the proxy, so its row numbers are sorted rows. Handlers must read through
    // `m_doctorsProxy`, not through the query model.
    m_doctorsProxy->setSourceModel(m_doctorsModel);
    m_doctorsProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_doctorsProxy->setFilterColumn(1);
    ui->listClinicDoctors->setModel(m_doctorsProxy);
    ui->listClinicDoctors->sortByColumn(1, Qt::AscendingOrder);

    if (model) {
        // The choice list filters the shared doctor list. Its rows differ from the source's, which
        // is why saving goes through `mapToSource`.
        m_selectModel = new DoctorFilterModel(2, this);
        m_selectModel->setSourceModel(model->doctorListModel());
        m_selectModel->setSortCaseSensitivity(Qt::CaseInsensitive);
        ui->selectDoctorsView->sortByColumn(0, Qt::AscendingOrder);
        ui->selectDoctorsView->setSortingEnabled(true);
        ui->selectDoctorsView->setModel(m_selectModel);
        for (int column = 0; column < m_selectModel->columnCount(); ++column) {
            // Leaves columns 1, 2, 7 and those after 20 visible. Column 0 is hidden but still
            // holds the user id that `showSelection` reads.
            if (column == 0 || (column >= 3 && column <= 6) || (column >= 8 && column <= 20))
                ui->selectDoctorsView->setColumnHidden(column, true);
        }
    }

    const AdminSession &session = AdminSession::instance();
    // The three hooks are used together: a context, a client list that loads in it, and a way to
    // give it a user. Unless all three are present `m_citoContext` is not made, and later code
    // tests it before using the supplier.
    if (session.supplierContext && session.supplierClients && session.setSupplierUser) {
        m_citoContext = session.supplierContext(this);
        m_citoClients = session.supplierClients(m_citoContext, [this] { supplierClientsLoaded(); });
    }
    if (m_citoClients) {
        // Puts an empty entry in front of the supplier's clients, so row 0 means that no client is
        // chosen.
        auto *withEmpty = new EmptyItemProxyModel(this);
        withEmpty->setSourceModel(m_citoClients);
        ui->citoClientId->setModel(withEmpty);
        ui->citoClientId->setModelColumn(1);
    }
    ui->citoClientId->setEnabled(false);
    // The page watches this field to learn when the user leaves it; see `eventFilter`.
    ui->citoUsername->installEventFilter(this);

    if (session.radiologyDeviceView) {
        m_radiologyView = session.radiologyDeviceView(ui->tabRadiology);
        m_radiologyView->setObjectName(QStringLiteral("radDevAdminView"));
        ui->gridLayout_16->addWidget(m_radiologyView, 0, 0);
    }
    // The tab is shown only if a device view was made for it.
    ui->tabClinicData->setTabVisible(ui->tabClinicData->indexOf(ui->tabRadiology), !m_radiologyView.isNull());

    // Opens on the clinic the user is working in. `selectClinic` needs the models, the logo group
    // and the supplier context, so it comes after them.
    selectClinic(Socket::clinic().id());
    const QModelIndex current = ui->listClinicNames->currentIndex();
    if (current.isValid())
        m_clinicId = uint(m_clinicModel->clinicAt(current.row()).id());
    // A push of the users can change which doctors belong to this clinic, so the page is read
    // again; `updateData` decides whether that may happen now.
    if (model)
        connect(model->doctorListModel(), &DoctorListModel::dataUpdated, this, &SettingsDialogClinics::updateData);
    setEditMode(false);
    ui->widgetHKCoefOther->setVisible(session.specialties());
    // Takes an optional sign, digits and an optional fraction after a point. "59.437" and "-24.75"
    // match; "59,4" and ".5" do not.
    auto *coordinates = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^((\\-?|\\+?)?\\d+(\\.\\d+)?)$")), this);
    ui->latFld->setValidator(coordinates);
    ui->lonFld->setValidator(coordinates);
    connect(ui->buttonClinicColor, &QPushButton::clicked, this, &SettingsDialogClinics::chooseColour);
    ui->buttonClinicColor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->buttonClinicColor, &QWidget::customContextMenuRequested, this, &SettingsDialogClinics::colourMenu);

    setStebbyApi();
    setStebbyStatusIndicator(QStringLiteral(":/images/images/exclamation_black_32x32.png"), tr("Olek: Pole testitud"));
    ui->StebbyStatusIndicatorHelp_tb->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    ui->StebbyStatusIndicatorHelp_tb->setText(QString());
    // `textEdited` reports typing and not `setText`, so putting the mask in does not shut the test
    // button. Typed text does, until the key has been saved.
    connect(ui->StebbyApiKey_l, &QLineEdit::textEdited, this, [this] {
        ui->StebbyStatusIndicator_pb->setEnabled(false);
        ui->StebbyStatusIndicator_pb->setToolTip(tr("Palun Salvesta API võti enne testimist"));
    });
    // Read after `setStebbyApi` has filled the field. A mask counts as text, so a key that is
    // already stored can be tested straight away.
    ui->StebbyStatusIndicator_pb->setEnabled(!ui->StebbyApiKey_l->text().trimmed().isEmpty());
    ui->StebbyStatusIndicatorHelp_tb->setToolTip(tr("Palun salvesta API võti enne testimist."));
    connect(ui->StebbyStatusIndicatorHelp_tb, &QToolButton::clicked, this, [this] {
        QMessageBox box(QMessageBox::Information, QString(), tr("Abi: API testimine"), QMessageBox::Ok, this);
        box.setInformativeText(tr("Selleks, et testida ühendust Stebby serveriga, peate esmalt sisestama korrektse API "
                                  "võtme ja vajutama 'Salvesta'.\n\nPärast salvestamist muutub nupp aktiivseks."));
        box.exec();
    });
    hideStebbyOption(hideSport);
}

// Hides the tab without removing it, so its index and fields stay valid and a later call can bring
// it back.
void SettingsDialogClinics::hideStebbyOption(bool hide)
{
    if (!ui || !ui->tabClinicData || !ui->tabStebbySettings) {
        qDebug("[Error]: UI components are not initialized properly.");
        return;
    }
    const int index = ui->tabClinicData->indexOf(ui->tabStebbySettings);
    if (index >= 0)
        ui->tabClinicData->setTabVisible(index, !hide);
}

// The button's palette is where the chosen colour is kept until the save; before the page is built
// the result is an invalid colour.
QColor SettingsDialogClinics::clinicColour() const
{
    return ui ? ui->buttonClinicColor->palette().color(QPalette::Button) : QColor();
}

void SettingsDialogClinics::setColour(const QColor &colour)
{
    QPalette palette = ui->buttonClinicColor->palette();
    // Set for every state of the button, so the colour looks the same and reads back the same when
    // the button is disabled or the window is inactive.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Button, QBrush(colour, Qt::SolidPattern));
    ui->buttonClinicColor->setPalette(palette);
}

void SettingsDialogClinics::showLogo()
{
    QPixmap logo(m_logoPath);
    // Logos are only shrunk, keeping their proportions: 300 by 200 becomes 150 by 100, while 100
    // by 80 stays as it is. A path that gives no image sets a null pixmap, which empties the
    // preview.
    if (!logo.isNull() && (logo.width() > 150 || logo.height() > 150))
        logo = logo.scaled(150, 150, Qt::KeepAspectRatio, Qt::FastTransformation);
    ui->labelClinicLogo->setPixmap(logo);
}

// Fills every part of the page from one record and makes it the current clinic. An empty record is
// allowed: it clears the form and sets the id to 0. Whatever was typed is overwritten, so callers
// that react to pushes must check first that no clinic is being edited.
void SettingsDialogClinics::showClinic(const Data::Clinic &c)
{
    // Kept as the stored state beside the form. `clinicFromForm` takes the supplier client from
    // it, and `supplierClientsLoaded` finds its wanted row in it, so it is set before the supplier
    // user is given below.
    m_clinic = c;
    ui->clinicMessage->hide();
    m_clinicId = uint(c.id());
    // A colour reset belongs to the clinic it was chosen for and must not carry over to the next
    // one.
    m_colourReset = false;
    ui->inputClinicName->setText(c.name());
    ui->inputClinicRegNo->setText(ClinicForms::bytesText(c.regNo()));
    ui->clinicSpecial->setChecked(c.parameter(QStringLiteral("special")).toBool());
    ui->inputClinicVatNo->setText(ClinicForms::bytesText(c.vatNo()));
    ui->inputClinicVatAll->setChecked(c.parameter(QStringLiteral("vatAll")).toBool());
    ui->inputClinicLicenceNo->setText(ClinicForms::bytesText(c.licenceNo()));
    ui->inputClinicJurName->setText(c.parameter(QStringLiteral("bname")).toString());
    ui->inputClinicImagesUsername->setText(c.parameter(QStringLiteral("Images/username")).toString());
    // The secret itself is not put in the field. If "Images/passwordIsSet" is true the field shows
    // the mask; otherwise it is empty.
    for (const auto &secret : SecretKeys) {
        auto *field = findChild<QLineEdit *>(QLatin1String(secret[1]));
        field->setText(c.parameter(QLatin1String(secret[0]) + QStringLiteral("IsSet")).toBool() ? SecretMask : QString());
    }
    // A clinic without its own value here falls back to the firm's setting.
    ui->inputImagesPildipank->setChecked(
        c.parameter(QStringLiteral("Images/pildipank"), Socket::value("images/Pildipank", Data::FirmLevel)).toBool());
    ui->inputImagesAccNr->setText(
        c.parameter(QStringLiteral("Images/accNr"), Socket::value("images/AccNr", Data::FirmLevel)).toString());
    // From the country down to the village, because a choice in one box fills the next one; a
    // lower code can be selected only once its list is there.
    ClinicForms::selectCode(ui->inputClinicCountry, c.country());
    ClinicForms::selectCode(ui->inputClinicState, c.state());
    ClinicForms::selectCode(ui->inputClinicCity, c.city());
    ClinicForms::selectCode(ui->inputClinicVillage, c.village());
    ui->inputClinicAddress->setText(c.address());
    ui->inputClinicZip->setText(c.zip());
    ui->inputClinicPhone->setText(ClinicForms::bytesText(c.phone1()));
    ui->inputClinicFax->setText(ClinicForms::bytesText(c.phone2()));
    ui->inputClinicEmail->setText(ClinicForms::bytesText(c.email()));
    m_logoPath = QString::fromUtf8(c.logo());
    showLogo();
    // An unknown choice number has no button, and then the earlier choice stays checked.
    if (QAbstractButton *button = m_logoGroup->button(c.useLogo()))
        button->setChecked(true);
    ui->inputClinicBillPrefix->setText(c.parameter(QStringLiteral("BillPrefix")).toString());
    ui->inputClinicBillAddl->setPlainText(c.parameter(QStringLiteral("BillText")).toString());
    ui->inputClinicMissedCode->setText(c.parameter(QStringLiteral("MissedCode")).toString());
    ui->inputClinicCaseCode->setText(c.parameter(QStringLiteral("CaseCode")).toString());
    ui->inputClinicServiceCode->setText(c.parameter(QStringLiteral("ServiceCode")).toString());
    ui->inputClinicServiceCodeExclude->setText(c.parameter(QStringLiteral("ServiceCodeExclude")).toString());
    ui->clinicSMS->setText(c.parameter(QStringLiteral("SMS")).toString());
    ui->clinicFreeText->setText(c.parameter(QStringLiteral("SMSFreeText")).toString());
    ui->tabHKlabel->setText(tr("Tervisekassa arveid esitatakse \"%1\" andmetega").arg(c.name()));
    ui->useHKSelectedClinic->setChecked(c.parameter(QStringLiteral("HKUseSelectedClinic")).toBool());
    // A box whose parameter the clinic does not have shows the clinic itself. The stored id is
    // turned into a row, since the box works by position in the clinic list.
    for (QComboBox *box : ui->tabHK->findChildren<QComboBox *>()) {
        const uint id = c.parameter(box->objectName(), c.id()).toUInt();
        box->setCurrentIndex(m_clinicModel->indexOfClinic(id).row());
    }
    for (QCheckBox *box : ui->tabHK->findChildren<QCheckBox *>())
        box->setChecked(c.parameter(box->objectName(), false).toBool());
    ui->inputClinicServiceCodeHK->setChecked(c.parameter(QStringLiteral("ServiceCodeHK")).toBool());
    ui->inputClinicServiceCodeExcludeHK->setChecked(c.parameter(QStringLiteral("ServiceCodeExcludeHK")).toBool());
    ui->inputClinicHKVisitCode->setText(c.parameter(QStringLiteral("HKVisitCode")).toString());
    ui->inputClinicHKVisitCodeA->setText(c.parameter(QStringLiteral("HKVisitCodeA")).toString());
    ui->cb_detSpeciality->setCurrentIndex(
        ui->cb_detSpeciality->findData(c.parameter(QStringLiteral("DetaineeSpeciality"), QStringLiteral("79100001")).toString()));
    ui->cb_detTreatmentType->setCurrentIndex(
        ui->cb_detTreatmentType->findData(c.parameter(QStringLiteral("DetaineeTreatmentType"), QStringLiteral("1")).toString()));
    ui->chk_detaineeTreatment->setChecked(c.parameter(QStringLiteral("DetaineeTreatment")).toBool());
    ui->chk_mobileClinic->setChecked(c.parameter(QStringLiteral("MobileClinic")).toBool());
    ui->clinicHKcoef->setText(c.parameter(QStringLiteral("HKcoef")).toString());
    ui->clinicHKcoefR->setText(c.parameter(QStringLiteral("HKcoefA66")).toString());
    ui->clinicHKcoef3->setText(c.parameter(QStringLiteral("HKcoefA663")).toString());
    ui->clinicHKcoefO->setText(c.parameter(QStringLiteral("HKcoefA68")).toString());
    ui->clinicHKcoefS->setText(c.parameter(QStringLiteral("HKcoefA36")).toString());
    for (QLineEdit *field : ui->widgetHKCoefOther->findChildren<QLineEdit *>())
        field->setText(c.parameter(field->objectName()).toString());
    // The visit limit is offered only to a firm with the Fund setting on; its value is filled in
    // either case.
    const bool fund = Socket::value("Company/HK", Data::FirmLevel, false).toBool();
    ui->hpHkVisitLimit->setVisible(fund);
    ui->hpHkVisitLimitLbl->setVisible(fund);
    ui->hpHkVisitLimit->setValue(Socket::value(key("HP/%1/hkVisitLimit", m_clinicId), Data::FirmLevel, -1).toInt());
    ui->hpUseClinicName->setChecked(Socket::value(key("HP/%1/useClinicName", m_clinicId), Data::FirmLevel, false).toBool());
    ui->hkSendReminderCopy->setChecked(Socket::value(key("HP/%1/sendReminderCopy", m_clinicId), Data::FirmLevel, true).toBool());
    // Signals are held back so that filling the field does not run `on_citoUsername_textChanged`.
    // The same clearing and locking of the client box is done openly below.
    ui->citoUsername->blockSignals(true);
    ui->citoUsername->setText(c.parameter(QStringLiteral("Cito/username")).toString());
    ui->citoUsername->blockSignals(false);
    ui->citoClientId->setCurrentIndex(-1);
    const QString colour = Socket::value(key("Clinics/color%1", m_clinicId), Data::FirmLevel, QString()).toString();
    // Without a stored colour the button takes the page's own button colour, not the colour of the
    // clinic shown before.
    setColour(colour.isEmpty() ? palette().color(QPalette::Button) : QColor(colour));
    // The clinic's own supplier user comes first, then the firm's.
    QString supplierUser = c.parameter(QStringLiteral("Cito/username")).toString();
    if (supplierUser.isEmpty())
        supplierUser = Socket::value("Cito/username", Data::FirmLevel).toString();
    // Locked before the user is handed over, because `supplierClientsLoaded` unlocks the box when
    // the client list arrives. In the opposite order a list that came at once would be locked
    // again.
    ui->citoClientId->setEnabled(false);
    if (m_citoContext)
        AdminSession::instance().setSupplierUser(m_citoContext, supplierUser, int(m_clinicId));
    ui->citoCodesUsername->setText(c.parameter(QStringLiteral("CitoCodes/username")).toString());
    // The company part has no flag of its own: a register or VAT number means it is in use. With
    // neither, the toggle handler below also clears the company name that was just filled in.
    const bool legal = !ui->inputClinicRegNo->text().isEmpty() || !ui->inputClinicVatNo->text().isEmpty();
    ui->clinicCompany->setChecked(legal);
    ui->frameClinicCompany->setEnabled(legal);
    on_clinicCompany_toggled(legal);
    m_bankModel->setClinicId(m_clinicId);
    // The column order is relied on elsewhere: 0 and 1 are the names, and 2 is the user id that
    // the click and removal handlers read. Deleted users are left out.
    QSqlQuery doctors;
    doctors.prepare(QStringLiteral("\nSELECT d.firstName, d.lastName, d.id, d.ssID, d.licenseNo, d.userName, d.groupId\n"
                                   "FROM DoctorList d JOIN DoctorClinicList c ON(c.userId=d.id)\n"
                                   "WHERE c.clinicId=? AND d.deleted=0\n"));
    doctors.bindValue(0, m_clinicId);
    doctors.exec();
    m_doctorsModel->setQuery(doctors);
    m_doctorsModel->setHeaderData(0, Qt::Horizontal, tr("Eesnimi"));
    m_doctorsModel->setHeaderData(1, Qt::Horizontal, tr("Perekonnanimi"));
    // The rest is needed for lookups but not for the eye, so the view shows just the two names.
    for (int column = 2; column <= 6; ++column)
        ui->listClinicDoctors->setColumnHidden(column, true);
    QAbstractItemModel *groups = ui->inputClinicGroup->model();
    // A choice of groups makes sense only with at least two rows, so otherwise the box and its
    // label are hidden.
    const bool grouped = groups && groups->rowCount() >= 2;
    ui->inputClinicGroup->setVisible(grouped);
    ui->labelClinicGroup->setVisible(grouped);
    if (grouped) {
        // If the stored group is no longer in the list, row 0 is chosen.
        int row = 0;
        const int wanted = c.parameter(QStringLiteral("ClinicActiveGroup")).toInt();
        for (int r = 0; r < groups->rowCount(); ++r) {
            if (groups->index(r, 0).data().toInt() == wanted) {
                row = r;
                break;
            }
        }
        ui->inputClinicGroup->setCurrentIndex(row);
    }
    setClinicAdditionalInfoParams(c);
    if (m_radiologyView && AdminSession::instance().setRadiologyClinic)
        AdminSession::instance().setRadiologyClinic(m_radiologyView, int(m_clinicId));
    // Comes after `m_clinicId` is set, because the key's flag is looked up by clinic id.
    setStebbyApi();
}

// Finds the clinic by id and shows it. An id that is not in the list, such as 0 after cancelling a
// new clinic, falls back to the first row; an empty list gives an empty record.
void SettingsDialogClinics::selectClinic(uint id)
{
    QModelIndex index;
    for (int row = 0; row < m_clinicModel->rowCount(); ++row) {
        if (m_clinicModel->index(row, 0).data(Qt::EditRole).toUInt() == id) {
            index = m_clinicModel->index(row, 1);
            break;
        }
    }
    if (!index.isValid())
        index = m_clinicModel->index(0, 1);
    // Setting the current index does not emit `clicked`, so the record has to be shown explicitly
    // below.
    ui->listClinicNames->setCurrentIndex(index);
    ui->stackClinicDoctor->setCurrentIndex(0);
    showClinic(index.isValid() ? m_clinicModel->clinicAt(index.row()) : Data::Clinic());
    // The list of doctors has just been filled again, so no doctor counts as chosen yet.
    ui->buttonClinicDoctorsRemove->setEnabled(false);
}

void SettingsDialogClinics::on_listClinicNames_clicked(const QModelIndex &index)
{
    ui->stackClinicDoctor->setCurrentIndex(0);
    showClinic(m_clinicModel->clinicAt(index.row()));
    ui->buttonClinicDoctorsRemove->setEnabled(false);
}

// Switches the whole page between viewing and editing. The fields follow `edit`, while the lists
// and the add and remove buttons go the opposite way, so another clinic cannot be picked under an
// open form. `enableTab` makes the window lock its page buttons as well.
void SettingsDialogClinics::setEditMode(bool edit)
{
    m_editing = edit;
    emit enableTab(!edit);
    for (QWidget *widget : {static_cast<QWidget *>(ui->StebbyApiKey_l), ui->clinicInputs, ui->tabSettings, ui->tabClinicCompany,
                            static_cast<QWidget *>(ui->inputClinicLicenceNo), ui->tabBank, ui->tabHKType, ui->tabHKCoef,
                            ui->tabBills, ui->tabSMS})
        widget->setEnabled(edit);
    // The materials tab needs the supplier module as well as the edit mode.
    ui->tabMaterials->setEnabled(edit && Socket::value("Cito/enabled", Data::FirmLevel, true).toBool());
    for (QWidget *widget : {ui->tabRadiology, static_cast<QWidget *>(ui->clinicBankAccounts),
                            static_cast<QWidget *>(ui->clinicBankAdd), static_cast<QWidget *>(ui->clinicBankDelete)})
        widget->setEnabled(edit);
    // Must follow the enabling of the tabs, because the handler asks whether the check box is
    // enabled, and a widget inside a disabled parent counts as disabled.
    on_useHKSelectedClinic_toggled(ui->useHKSelectedClinic->isChecked());
    for (QWidget *widget : {static_cast<QWidget *>(ui->lblPrecLoc), static_cast<QWidget *>(ui->latLbl),
                            static_cast<QWidget *>(ui->latFld), static_cast<QWidget *>(ui->lonLbl),
                            static_cast<QWidget *>(ui->lonFld), static_cast<QWidget *>(ui->googlePlaceIdLbl),
                            static_cast<QWidget *>(ui->googlePlaceIdFld), ui->tab_add_info_est, ui->tab_add_info_en,
                            ui->tab_add_info_ru, ui->tab_add_info_fi, ui->tab_add_info_sw})
        widget->setEnabled(edit);
    if (edit)
        ui->inputClinicName->setFocus();
    // The caption is also the state that `on_buttonClinicDataChange_clicked` tests, so the word
    // "Salvesta" must be the same in both places.
    ui->buttonClinicDataChange->setText(edit ? tr("Salvesta") : tr("Muuda"));
    ui->buttonClinicDataCancel->setEnabled(edit);
    for (QWidget *widget : {static_cast<QWidget *>(ui->buttonClinicNamesAdd), static_cast<QWidget *>(ui->buttonClinicNamesRemove),
                            static_cast<QWidget *>(ui->buttonClinicDoctorsAdd), static_cast<QWidget *>(ui->listClinicNames),
                            static_cast<QWidget *>(ui->listClinicDoctors)})
        widget->setEnabled(!edit);
    if (edit)
        ui->buttonClinicDoctorsRemove->setEnabled(false);
    // The tab goes on the first call; afterwards `indexOf` gives -1 and nothing more is removed.
    // `removeTab` does not delete the page, so code that reads the boxes in `ui->tabHK` keeps
    // working.
    if (!AdminSession::instance().estonian()) {
        const int index = ui->tabClinicData->indexOf(ui->tabHK);
        if (index >= 0)
            ui->tabClinicData->removeTab(index);
    }
}

void SettingsDialogClinics::on_useHKSelectedClinic_toggled(bool)
{
    // The clinic choices are open only while editing and with the box ticked. The argument is
    // ignored, because `setEditMode` also calls this to apply the current state.
    const bool on = ui->useHKSelectedClinic->isEnabled() && ui->useHKSelectedClinic->isChecked();
    for (QComboBox *box : ui->tabHK->findChildren<QComboBox *>())
        box->setEnabled(on);
    for (QCheckBox *box : ui->tabHK->findChildren<QCheckBox *>())
        box->setEnabled(on);
    // The loop may have shut this box along with the others, and then it could not be ticked
    // again. Under a disabled parent it stays disabled all the same.
    ui->useHKSelectedClinic->setEnabled(true);
}

// Collects the coordinates and the information fields in several languages. A field takes part by
// having a `paramsKey` property, so one can be added in the form without code here.
void SettingsDialogClinics::getClinicAdditionalInfoParams(Data::Clinic &c)
{
    c.setParameter(QStringLiteral("longitude"), ui->lonFld->text());
    c.setParameter(QStringLiteral("latitude"), ui->latFld->text());
    c.setParameter(QStringLiteral("googlePlaceId"), ui->googlePlaceIdFld->text());
    for (QWidget *widget : ui->addInfoTab->findChildren<QWidget *>()) {
        const QString key = widget->property("paramsKey").toString();
        if (key.isEmpty())
            continue;
        // The exact class name is compared, so a subclass of `QLineEdit` is passed over even if it
        // has a key. A match makes the `static_cast` below correct.
        const QByteArray kind = widget->metaObject()->className();
        if (kind == "QLineEdit")
            c.setParameter(key, static_cast<QLineEdit *>(widget)->text());
        else if (kind == "QPlainTextEdit")
            c.setParameter(key, static_cast<QPlainTextEdit *>(widget)->toPlainText());
    }
}

// The mirror of the method above. Both must use the same names and handle the same widget classes,
// or a value would be saved and not shown again.
void SettingsDialogClinics::setClinicAdditionalInfoParams(const Data::Clinic &c)
{
    ui->lonFld->setText(c.parameter(QStringLiteral("longitude")).toString());
    ui->latFld->setText(c.parameter(QStringLiteral("latitude")).toString());
    ui->googlePlaceIdFld->setText(c.parameter(QStringLiteral("googlePlaceId")).toString());
    for (QWidget *widget : ui->addInfoTab->findChildren<QWidget *>()) {
        const QString key = widget->property("paramsKey").toString();
        if (key.isEmpty())
            continue;
        const QByteArray kind = widget->metaObject()->className();
        if (kind == "QLineEdit")
            static_cast<QLineEdit *>(widget)->setText(c.parameter(key).toString());
        else if (kind == "QPlainTextEdit")
            static_cast<QPlainTextEdit *>(widget)->setPlainText(c.parameter(key).toString());
    }
}

// Called when users or clinics have changed elsewhere, possibly before the page is built, in which
// case there is nothing to refresh.
void SettingsDialogClinics::updateData()
{
    if (!ui)
        return;
    // A clinic being edited (a new one too) keeps what was typed, its Fund choices and its bank
    // rows: a pushed user must not read the form back from the tables. The edit's end reads them.
    if (m_editing && ui->stackClinicDoctor->currentIndex() == 0)
        return;
    // The models are reread before the record is shown, because `showClinic` looks up rows in the
    // clinic list to set the Fund boxes.
    m_clinicModel->select();
    m_bankModel->select();
    showStoredClinic();
}

// A list without the clinic this page has just added (an answer or push that left the server
// before the clinic was added) keeps the page: showing its empty record would forget which clinic
// this is. Any other clinic missing from a list is gone and leaves the page.
void SettingsDialogClinics::showStoredClinic()
{
    // An id of 0 in the result means the clinic was not found. Suppose clinic 12 was just added: a
    // list without it leaves the page alone, the first list with it ends this protection below,
    // and a later list without it clears the page.
    const Data::Clinic stored = ClinicListModel::clinic(m_clinicId);
    if (stored.id() == 0 && m_clinicId != 0 && m_clinicId == m_addedClinicId)
        return;
    if (stored.id() != 0 && stored.id() == int(m_addedClinicId))
        m_addedClinicId = 0;
    showClinic(stored);
}

// The answer comes later, through `clinicsArrived`; callers must not expect the list to be new on
// return.
void SettingsDialogClinics::requestClinics()
{
    if (Socket *socket = Socket::instance())
        socket->sendTo(Data::Request(Data::ClinicListType, QString()), this, &SettingsDialogClinics::clinicsArrived);
}

void SettingsDialogClinics::clinicsArrived(const Data::Response &response)
{
    // A failed answer carries no list: the tables and the form stay as they are.
    if (!ClinicListModel::updateClinics(response))
        return;
    // During an edit the tables are updated but the form is left as typed.
    if (ui && !m_editing) {
        m_clinicModel->select();
        m_bankModel->select();
        showStoredClinic();
    }
    // Sent also when the form was not refreshed, because other parts of the program show the
    // clinics too. The window answers by calling `updateData` on this page.
    emit refreshClinics();
}

// Edit mode ends first, so that the answer to `requestClinics` may refresh the form. The typed
// data is dropped at once by showing the stored record; for a clinic that was never saved the id
// is 0 and the first clinic appears.
void SettingsDialogClinics::on_buttonClinicDataCancel_clicked()
{
    setEditMode(false);
    selectClinic(m_clinicId);
    requestClinics();
    setStebbyApi();
}

bool SettingsDialogClinics::eventFilter(QObject *watched, QEvent *event)
{
    // The supplier user is set when the focus leaves the field, so a half-typed name is not looked
    // up at each key. The event is still passed on, since the line edit needs it too.
    if (ui && watched == ui->citoUsername && event->type() == QEvent::FocusOut && m_citoContext)
        AdminSession::instance().setSupplierUser(m_citoContext, ui->citoUsername->text(), m_clinic.id());
    return QWidget::eventFilter(watched, event);
}

// ---- saving ----

bool SettingsDialogClinics::checkAndWarn(bool condition, const QString &message, QWidget *field)
{
    // Returns the condition itself, which lets the checks be joined with `||`: the first one that
    // is true warns, and the rest do not run.
    if (!condition)
        return false;
    Questions::warn(this, tr("Kliiniku salvestamine"), message);
    field->setFocus();
    // The data may be scrolled away from the field the user is sent to.
    ui->clinicDataScroll->ensureWidgetVisible(field);
    return true;
}

// Checks the form from top to bottom and returns false after telling the user why. It also commits
// the bank rows being edited, so it must run before `clinicFromForm` reads them.
bool SettingsDialogClinics::validate()
{
    const int country = ClinicForms::code(ui->inputClinicCountry);
    if (checkAndWarn(ui->inputClinicName->text().trimmed().isEmpty(), tr("Kliiniku nimi sisestamata"), ui->inputClinicName)
        || checkAndWarn(country == 0, tr("Riik sisestamata"), ui->inputClinicCountry)
        || checkAndWarn(ui->inputClinicAddress->text().isEmpty(), tr("Aadress sisestamata"), ui->inputClinicAddress)
        || checkAndWarn(ui->inputClinicZip->text().isEmpty(), tr("Postiindeks sisestamata"), ui->inputClinicZip)
        || checkAndWarn(ui->inputClinicPhone->text().isEmpty(), tr("Telefon sisestamata"), ui->inputClinicPhone))
        return false;
    // County and town are asked for only in the home country.
    if (country == RegionModel::HomeCountry
        && (checkAndWarn(ClinicForms::code(ui->inputClinicState) == 0, tr("Maakond sisestamata"), ui->inputClinicState)
            || checkAndWarn(ClinicForms::code(ui->inputClinicCity) == 0, tr("Linn sisestamata"), ui->inputClinicCity)))
        return false;
    // Rows still being edited are handed to the model first; the check would otherwise see the old
    // values.
    m_bankModel->submitAll();
    bool empty = false;
    // A result of 0 or more is the bad row. `empty` tells a missing name or number from a wrong
    // code and so picks the message.
    if (ClinicForms::firstBadBankRow(m_bankModel, &empty) >= 0) {
        checkAndWarn(true, empty ? tr("Panga nimi ja konto number ei saa olla tühi") : tr("Kontrollige IBAN ja SWIFT koodi"),
                     ui->clinicBankAccounts);
        return false;
    }
    for (QChar c : ui->clinicSMS->text().trimmed()) {
        // Only ASCII is allowed in the sender's name: "õ" is 245 and is refused.
        if (c.unicode() > 127) {
            checkAndWarn(true, tr("Kliiniku põhine SMS saatja nimi peab olema ladina tähestikus ning ei tohi kasutada "
                                  "täpitähti."),
                         ui->clinicSMS);
            return false;
        }
    }
    // Compares the trimmed name exactly, so a different letter case counts as another name. An
    // existing clinic skips its own row by id; a new one, with id 0, is compared with every row.
    const QString name = ui->inputClinicName->text().trimmed();
    for (int row = 0; row < m_clinicModel->rowCount(); ++row) {
        if (m_clinicModel->index(row, 1).data(Qt::EditRole).toString() == name
            && (m_clinicId == 0 || uint(m_clinicModel->clinicAt(row).id()) != m_clinicId)) {
            checkAndWarn(true, tr("Sellise nimega kliinik on juba kasutusel"), ui->inputClinicName);
            return false;
        }
    }
    if (ui->clinicCompany->isChecked()) {
        // Both results are taken before deciding, so a company with neither number gets both
        // warnings and the focus ends on the licence field.
        const bool noRegNo = checkAndWarn(ui->inputClinicRegNo->text().isEmpty(), tr("Registrikood sisestamata"),
                                          ui->inputClinicRegNo);
        const bool noLicence = checkAndWarn(ui->inputClinicLicenceNo->text().isEmpty(), tr("Litsentsi number sisestamata"),
                                            ui->inputClinicLicenceNo);
        if (noRegNo || noLicence)
            return false;
    }
    // These fields are sent as single-byte text, so other characters are refused here before they
    // are converted.
    const QList<QLineEdit *> byteFields = {ui->inputClinicPhone, ui->inputClinicFax, ui->inputClinicEmail,
                                           ui->inputClinicRegNo, ui->inputClinicVatNo, ui->inputClinicLicenceNo};
    if (QLineEdit *field = ClinicForms::firstNonAscii(byteFields)) {
        QString label = field->objectName();
        // The message names the field by its label, found by name: "inputClinicPhone" leads to
        // "labelClinicPhone", and the "*" of a required field is cut off. Without such a label the
        // object name is shown.
        const QString labelName = QString(label).replace(QLatin1String("input"), QLatin1String("label"));
        if (auto *named = findChild<QLabel *>(labelName))
            label = named->text().remove(QLatin1Char('*')).trimmed();
        checkAndWarn(true, tr("Väljal %1 on lubamatu märk").arg(label), field);
        return false;
    }
    return true;
}

// Builds a new record from the form instead of changing `m_clinic`. A parameter that is not set
// here is therefore absent from what is sent, so a new field must be added both here and in
// `showClinic`.
Data::Clinic SettingsDialogClinics::clinicFromForm()
{
    Data::Clinic c;
    c.setId(m_clinicId);
    c.setName(ui->inputClinicName->text().trimmed());
    c.setCountry(quint16(ClinicForms::code(ui->inputClinicCountry)));
    c.setState(quint16(ClinicForms::code(ui->inputClinicState)));
    c.setCity(quint16(ClinicForms::code(ui->inputClinicCity)));
    c.setVillage(quint16(ClinicForms::code(ui->inputClinicVillage)));
    c.setAddress(ui->inputClinicAddress->text().trimmed());
    c.setZip(ui->inputClinicZip->text().trimmed());
    c.setPhone1(ClinicForms::latin1(ui->inputClinicPhone));
    c.setPhone2(ClinicForms::latin1(ui->inputClinicFax));
    c.setEmail(ClinicForms::latin1(ui->inputClinicEmail));
    c.setRegNo(ClinicForms::latin1(ui->inputClinicRegNo));
    c.setVatNo(ClinicForms::latin1(ui->inputClinicVatNo));
    c.setLicenceNo(ClinicForms::latin1(ui->inputClinicLicenceNo));
    // The form holds a path, and the file's contents are sent. An empty path or a file that cannot
    // be opened gives an empty logo.
    QFile logo(m_logoPath);
    c.setLogo(!m_logoPath.isEmpty() && logo.open(QIODevice::ReadOnly) ? logo.readAll() : QByteArray());
    c.setUseLogo(quint8(m_logoGroup->checkedId()));
    Data::ClinicBankAccountList accounts;
    // Columns 2 to 5 are name, account, IBAN and SWIFT, hidden ones included.
    for (int row = 0; row < m_bankModel->rowCount(); ++row) {
        Data::ClinicBankAccount account;
        account.setName(m_bankModel->index(row, 2).data().toString());
        account.setAccount(m_bankModel->index(row, 3).data().toString().trimmed().toLatin1());
        account.setIban(m_bankModel->index(row, 4).data().toString().trimmed().toLatin1());
        account.setSwift(m_bankModel->index(row, 5).data().toString().trimmed().toLatin1());
        accounts << account;
    }
    c.setAccounts(accounts);

    c.setParameter(QStringLiteral("special"), ui->clinicSpecial->isChecked());
    c.setParameter(QStringLiteral("vatAll"), ui->inputClinicVatAll->isChecked());
    c.setParameter(QStringLiteral("bname"), ui->inputClinicJurName->text().trimmed());
    c.setParameter(QStringLiteral("Images/username"), ui->inputClinicImagesUsername->text().trimmed());
    c.setParameter(QStringLiteral("Images/pildipank"), ui->inputImagesPildipank->isChecked());
    c.setParameter(QStringLiteral("Images/accNr"), ui->inputImagesAccNr->text().trimmed());
    c.setParameter(QStringLiteral("Cito/username"), ui->citoUsername->text().trimmed());
    // The box is enabled only once its list has loaded. Row 0 is the empty entry, so a client id
    // is read from row 1 on and 0 is sent otherwise.
    if (ui->citoClientId->isEnabled()) {
        const int row = ui->citoClientId->currentIndex();
        QAbstractItemModel *clients = ui->citoClientId->model();
        c.setParameter(QStringLiteral("Cito/clientId"), row > 0 && clients ? clients->index(row, 0).data().toInt() : 0);
    } else if (m_clinic.parameters().contains(QStringLiteral("Cito/clientId"))) {
        // The list has not loaded (or the supplier is not there): the stored client stays.
        c.setParameter(QStringLiteral("Cito/clientId"), m_clinic.parameter(QStringLiteral("Cito/clientId")));
    }
    c.setParameter(QStringLiteral("CitoCodes/username"), ui->citoCodesUsername->text().trimmed());
    // Secrets: the mask left as it was is no change, and the server keeps what it has.
    if (ui->inputClinicImagesPassword->text() != SecretMask)
        c.setParameter(QStringLiteral("Images/password"), ui->inputClinicImagesPassword->text().trimmed());
    if (ui->citoCodesPassword->text() != SecretMask)
        c.setParameter(QStringLiteral("CitoCodes/password"), ui->citoCodesPassword->text());
    // The detailed Fund choices are sent only when the box is ticked; without it just the flag
    // goes.
    c.setParameter(QStringLiteral("HKUseSelectedClinic"), ui->useHKSelectedClinic->isChecked());
    if (ui->useHKSelectedClinic->isChecked()) {
        for (QCheckBox *box : ui->tabHK->findChildren<QCheckBox *>())
            c.setParameter(box->objectName(), box->isChecked());
        for (QComboBox *box : ui->tabHK->findChildren<QComboBox *>()) {
            const int row = box->currentIndex();
            // The boxes share `m_clinicModel`, so a box's row is also the model's row, and column
            // 0 gives the clinic id. No choice gives an empty value.
            c.setParameter(box->objectName(), row >= 0 ? m_clinicModel->index(row, 0).data() : QVariant());
        }
    }
    c.setParameter(QStringLiteral("BillPrefix"), ui->inputClinicBillPrefix->text());
    c.setParameter(QStringLiteral("ServiceCode"), ui->inputClinicServiceCode->text());
    c.setParameter(QStringLiteral("ServiceCodeHK"), ui->inputClinicServiceCodeHK->isChecked());
    c.setParameter(QStringLiteral("ServiceCodeExclude"), ui->inputClinicServiceCodeExclude->text());
    c.setParameter(QStringLiteral("ServiceCodeExcludeHK"), ui->inputClinicServiceCodeExcludeHK->isChecked());
    c.setParameter(QStringLiteral("MissedCode"), ui->inputClinicMissedCode->text());
    c.setParameter(QStringLiteral("HKVisitCode"), ui->inputClinicHKVisitCode->text());
    c.setParameter(QStringLiteral("HKVisitCodeA"), ui->inputClinicHKVisitCodeA->text());
    c.setParameter(QStringLiteral("CaseCode"), ui->inputClinicCaseCode->text());
    c.setParameter(QStringLiteral("BillText"), ui->inputClinicBillAddl->toPlainText());
    c.setParameter(QStringLiteral("MobileClinic"), ui->chk_mobileClinic->isChecked());
    c.setParameter(QStringLiteral("DetaineeTreatment"), ui->chk_detaineeTreatment->isChecked());
    c.setParameter(QStringLiteral("DetaineeSpeciality"), ui->cb_detSpeciality->currentData().toString());
    c.setParameter(QStringLiteral("DetaineeTreatmentType"), ui->cb_detTreatmentType->currentData().toString());
    c.setParameter(QStringLiteral("HKcoef"), ui->clinicHKcoef->text());
    c.setParameter(QStringLiteral("HKcoefA66"), ui->clinicHKcoefR->text());
    c.setParameter(QStringLiteral("HKcoefA663"), ui->clinicHKcoef3->text());
    c.setParameter(QStringLiteral("HKcoefA68"), ui->clinicHKcoefO->text());
    c.setParameter(QStringLiteral("HKcoefA36"), ui->clinicHKcoefS->text());
    for (QLineEdit *field : ui->widgetHKCoefOther->findChildren<QLineEdit *>())
        c.setParameter(field->objectName(), field->text());
    c.setParameter(QStringLiteral("SMS"), ui->clinicSMS->text());
    c.setParameter(QStringLiteral("SMSFreeText"), ui->clinicFreeText->text());
    if (!ui->inputClinicGroup->currentText().isEmpty() && ui->inputClinicGroup->model())
        c.setParameter(QStringLiteral("ClinicActiveGroup"),
                       ui->inputClinicGroup->model()->index(ui->inputClinicGroup->currentIndex(), 0).data().toInt());
    // Last in the record: the coordinates and language texts, read by property instead of by
    // field.
    getClinicAdditionalInfoParams(c);
    return c;
}

// These values are firm settings with the clinic id in their names, not part of the clinic record.
// They need a real id, so for a new clinic they are written after the server has given one.
void SettingsDialogClinics::storeBookingSettings(uint id)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    socket->setValue(key("HP/%1/hkVisitLimit", id), Data::FirmLevel, ui->hpHkVisitLimit->value());
    socket->setValue(key("HP/%1/useClinicName", id), Data::FirmLevel, ui->hpUseClinicName->isChecked() ? 1 : 0);
    socket->setValue(key("HP/%1/sendReminderCopy", id), Data::FirmLevel, ui->hkSendReminderCopy->isChecked() ? 1 : 0);
}

void SettingsDialogClinics::on_buttonClinicDataChange_clicked()
{
    // One button has two jobs: the first press opens the form and the second saves it.
    if (ui->buttonClinicDataChange->text() != tr("Salvesta")) {
        setEditMode(true);
        return;
    }
    if (!validate())
        return;
    const Data::Clinic c = clinicFromForm();
    // An existing clinic already has the id these settings need. A new one has them stored by
    // `saveClinic` after the answer.
    if (m_clinicId != 0) {
        storeBookingSettings(m_clinicId);
        // The key is saved only if its tab is in front, so saving another tab does not send it.
        if (ui->tabClinicData->currentWidget() == ui->tabStebbySettings)
            saveStebbyApiKey();
    }
    saveClinic(c, m_clinicId != 0 ? Data::ChangeAction : Data::AddAction);
}

// Sends an add, a change or a deletion and waits for the answer. On failure it returns before
// leaving edit mode, so typed data stays and can be saved again.
bool SettingsDialogClinics::saveClinic(const Data::Clinic &clinic, int action)
{
    Socket *socket = Socket::instance();
    // Stays empty without a socket and then meets the same test as a refused save.
    Data::Response answer;
    if (socket) {
        Data::Request request(Data::ClinicType, QString());
        request.setAction(action);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(clinic));
        answer = socket->call(this, request, ClinicForms::SaveTimeoutMs);
    }
    ui->clinicMessage->show();
    // Only the server's success counts: a time-out or a lost link is no save.
    if (answer.status() != Data::StatusSuccess) {
        ui->clinicMessage->setText(tr("Kliiniku salvestamine ebaõnnestus"));
        return false;
    }
    ui->clinicMessage->setText(tr("Kliiniku salvestamine õnnestus"));
    // The tab, the colour and the reset flag are read before the page is switched, because the
    // steps after this can replace them: `showClinic` sets `m_colourReset` back to false and
    // repaints the button.
    const bool stebbyCurrent = ui->tabClinicData->currentWidget() == ui->tabStebbySettings;
    const QColor colour = clinicColour();
    const bool reset = m_colourReset;
    setEditMode(false);
    // The server's answer gives the id, and for a new clinic this is where it is first known. The
    // settings stored below are named by it.
    m_clinicId = action == Data::DeleteAction ? 0u : uint(Data::Clinic(answer.data()).id());
    if (action == Data::DeleteAction)
        showClinic(Data::Clinic());
    if (action == Data::AddAction) {
        // Lets `showStoredClinic` keep this clinic on the page if a list sent before the addition
        // arrives late.
        m_addedClinicId = m_clinicId;
        storeBookingSettings(m_clinicId);
        if (stebbyCurrent)
            saveStebbyApiKey();
    }
    // The colour is a setting beside the clinic record. A reset writes an empty value, not the
    // pale colour the button shows meanwhile.
    if (socket && action != Data::DeleteAction) {
        if (reset)
            socket->setValue(key("Clinics/color%1", m_clinicId), Data::FirmLevel, QVariant());
        else
            socket->setValue(key("Clinics/color%1", m_clinicId), Data::FirmLevel, colour.name());
    }
    requestClinics();
    return true;
}

// ---- adding and deleting ----

void SettingsDialogClinics::on_buttonClinicNamesAdd_clicked()
{
    ui->stackClinicDoctor->setCurrentIndex(0);
    ui->listClinicNames->clearSelection();
    // The new record has id 0, and `showClinic` carries that into `m_clinicId`. The id makes the
    // later save an addition and lets the name check compare with every clinic.
    Data::Clinic clinic;
    clinic.setName(tr("Uus kliinik"));
    clinic.setCountry(Model::company().country());
    showClinic(clinic);
    ui->inputClinicName->setFocus();
    setEditMode(true);
}

void SettingsDialogClinics::on_buttonClinicNamesRemove_clicked()
{
    // Reads the stored record, not the form, so what is sent for deletion is the clinic as it was
    // last received. A clinic that is not stored has nothing to delete.
    const Data::Clinic clinic = ClinicListModel::clinic(m_clinicId);
    if (clinic.id() == 0)
        return;
    Data::Request request(Data::ClientAppointListType, QString());
    request.setParameter(QStringLiteral("clinicId"), uint(clinic.id()));
    // The server's day: a wrong clock of the workstation must not hide coming visits.
    request.setParameter(QStringLiteral("date[from]"), Socket::dateTime().date());
    request.setParameter(QStringLiteral("limit"), 10);
    request.setParameter(QStringLiteral("statusNotIn"), QVariant::fromValue(QList<uchar>{6, 7, 9}));
    Data::Response answer;
    if (Socket *socket = Socket::instance())
        answer = socket->call(this, request, VisitCheckTimeoutMs);
    QStringList dates;
    // Several visits on one day give one date. A failed answer holds no list, so the loop does
    // nothing and the status decides the question below.
    for (const Data::Appoint &visit : answer.data().value<Data::AppointList>()) {
        const QString date = visit.appDate().toString(QStringLiteral("dd.MM.yyyy"));
        if (!dates.contains(date) && dates.size() < 10)
            dates << date;
    }
    // A failed check is told to the user as such, so that an empty list of dates is not taken to
    // mean that there are no visits.
    QString question;
    if (answer.status() != Data::StatusSuccess)
        question = tr("Tulevaste visiitide kontroll ebaõnnestus. Kas kustutada siiski?");
    else if (dates.isEmpty())
        question = tr("Oled kindel, et soovid kliiniku \"%1\" kustutada?").arg(clinic.name());
    else
        question = tr("Sellel kliinikul on tulevikus visiite!\n\nKui kliinik on kustutatud siis pole võimalik tuleviku "
                      "visiite enam kalendris vaadata.\nKuupäevadel:\n \t%2\n\nKas oled kindel, et soovid kliiniku \"%1\" "
                      "kustutada?\n")
                       .arg(clinic.name(), dates.join(QStringLiteral("\n\t")));
    // "No" is the default button, and an answer other than "Yes" stops the deletion.
    if (Questions::ask(this, tr("Kliiniku kustutamine"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    saveClinic(clinic, Data::DeleteAction);
}

// ---- doctors of the clinic ----

void SettingsDialogClinics::on_listClinicDoctors_clicked(const QModelIndex &index)
{
    // The stack has three pages: 0 is the clinic form, 1 the choice of doctors to add, 2 the
    // details of one doctor.
    ui->stackClinicDoctor->setCurrentIndex(2);
    ui->buttonClinicDoctorsRemove->setEnabled(true);
    // The clicked row is a sorted row, so the id is read through the proxy from hidden column 2.
    const quint16 id = quint16(m_doctorsProxy->index(index.row(), 2).data().toUInt());
    Model *model = Model::instance();
    if (!model)
        return;
    const Data::User user = model->doctorListModel()->user(id);
    // The user found must have the id that was asked for; otherwise the fields are left as they
    // are.
    if (quint16(user.id()) != id)
        return;
    ui->clinicDocFirst->setText(user.firstName());
    ui->clinicDocLast->setText(user.lastName());
    ui->clinicDocSs->setText(ClinicForms::bytesText(user.ssid()));
    ui->clinicDocLic->setText(ClinicForms::bytesText(user.license()));
    ui->clinicDocUser->setText(user.userName());
    ui->clinicDocLevel->setText(levelText(user.level()));
}

// Opens the choice of doctors and hides those already in the clinic. Rows are hidden by their
// present position, so this must be called again after the links or the list change.
void SettingsDialogClinics::showSelection()
{
    ui->stackClinicDoctor->setCurrentIndex(1);
    QSet<quint16> linked;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT userId FROM DoctorClinicList WHERE clinicId=:clinicId"));
    query.bindValue(QStringLiteral(":clinicId"), m_clinicId);
    if (query.exec()) {
        while (query.next())
            linked.insert(quint16(query.value(0).toUInt()));
    }
    QAbstractItemModel *model = ui->selectDoctorsView->model();
    if (!model)
        return;
    // Both answers are set for each row, so a doctor who has left the clinic becomes visible
    // again.
    for (int row = 0; row < model->rowCount(); ++row)
        ui->selectDoctorsView->setRowHidden(row, QModelIndex(), linked.contains(quint16(model->index(row, 0).data().toUInt())));
}

void SettingsDialogClinics::on_buttonClinicDoctorsAdd_clicked()
{
    // Locks the lists and the window's other pages while doctors are chosen. With page 1 in front
    // `updateData` still refreshes, since no clinic form is being edited.
    setEditMode(true);
    showSelection();
}

void SettingsDialogClinics::on_selectDoctorsView_entered(const QModelIndex &)
{
    // Saving is possible only with at least one doctor selected.
    ui->buttonDoctorDataSave->setEnabled(ui->selectDoctorsView->selectionModel()
                                         && ui->selectDoctorsView->selectionModel()->hasSelection());
}

void SettingsDialogClinics::on_selectDoctorsView_clicked(const QModelIndex &index)
{
    on_selectDoctorsView_entered(index);
}

void SettingsDialogClinics::on_buttonDoctorDataSave_clicked()
{
    Model *model = Model::instance();
    // A clinic without an id cannot be linked to. The model test makes sure that the selected
    // indexes belong to the proxy used for mapping.
    if (m_clinicId == 0 || !m_selectModel || ui->selectDoctorsView->model() != m_selectModel || !model)
        return;
    Socket *socket = Socket::instance();
    QList<quint16> added;
    for (const QModelIndex &index : ui->selectDoctorsView->selectionModel()->selectedRows(0)) {
        // The whole user record is copied and sent back with one clinic more, so the user's other
        // clinics must stay in the list.
        Data::User user = model->doctorListModel()->userAt(m_selectModel->mapToSource(index).row());
        QList<quint16> clinics = user.clinics();
        // A doctor who is already linked is skipped, which avoids a double entry and a wait for a
        // change that was not sent.
        if (clinics.contains(quint16(m_clinicId)))
            continue;
        clinics << quint16(m_clinicId);
        user.setClinics(clinics);
        Data::Request request(Data::UserType, QString());
        request.setAction(Data::ChangeAction);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(user));
        if (socket)
            socket->write(request.toVariant());
        added << quint16(user.id());
    }
    // `selectClinic` brings page 0 to the front, so the selection is opened again after it and
    // more doctors can be added.
    selectClinic(m_clinicId);
    showSelection();
    // `write` gives no answer, so success is judged from the users the server pushes back.
    if (!added.isEmpty())
        confirmLinks(added, m_clinicId, true, tr("Kasutaja lisamine kliinikusse"));
}

void SettingsDialogClinics::on_buttonDoctorDataCancel_clicked()
{
    // Page 0 and browsing come back before the record is reread, as after cancelling a clinic
    // edit.
    ui->stackClinicDoctor->setCurrentIndex(0);
    setEditMode(false);
    selectClinic(m_clinicId);
    requestClinics();
    setStebbyApi();
}

void SettingsDialogClinics::on_buttonClinicDoctorsRemove_clicked()
{
    const QModelIndex current = ui->listClinicDoctors->currentIndex();
    Model *model = Model::instance();
    if (!current.isValid() || !model)
        return;
    const quint16 userId = quint16(m_doctorsProxy->index(current.row(), 2).data().toUInt());
    const QString name = QStringLiteral("%1 %2").arg(m_doctorsProxy->index(current.row(), 0).data().toString(),
                                                     m_doctorsProxy->index(current.row(), 1).data().toString());
    // One row is enough to know that a schedule exists. A query that fails counts as no schedule,
    // and then neither the extra warning nor the schedule message is sent.
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT workType FROM workSchedule WHERE userId=? AND clinicId=? LIMIT 1"));
    query.bindValue(0, userId);
    query.bindValue(1, m_clinicId);
    const bool scheduled = query.exec() && query.next();
    QString question = tr("Oled kindel, et soovid kasutaja \"%1\" kliinikust kustutada?").arg(name);
    if (scheduled)
        question += QLatin1Char('\n') + tr("Kasutaja eemaldamisel kustutatakse ka tema tööplaan selles kliinikus.");
    if (Questions::ask(this, tr("Kasutaja eemaldamine kliinikust"), question, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No)
        != QMessageBox::Yes)
        return;
    Socket *socket = Socket::instance();
    if (scheduled) {
        QSqlQuery rows;
        // The user's rows from all clinics are sent, not just this clinic's. With rows in clinics
        // 3 and 5 and a removal from 3, the rows of 3 go out with type 1 and those of 5 with the
        // type they had.
        rows.prepare(QStringLiteral("SELECT * FROM workSchedule WHERE userId=?"));
        rows.bindValue(0, userId);
        if (rows.exec()) {
            Data::WorkScheduleItemList items;
            while (rows.next()) {
                Data::WorkScheduleItem item;
                item.setUserId(quint16(rows.value(QStringLiteral("userId")).toUInt()));
                const uint clinic = rows.value(QStringLiteral("clinicId")).toUInt();
                item.setClinicId(quint16(clinic));
                item.setWeekDay(rows.value(QStringLiteral("weekDay")).toByteArray());
                item.setDate(rows.value(QStringLiteral("workDate")).toDate());
                item.setTime(QTime::fromString(rows.value(QStringLiteral("workTime")).toString(), QStringLiteral("hh:mm")));
                item.setType(clinic == m_clinicId ? Data::WorkScheduleItem::Types(1)
                                                  : Data::WorkScheduleItem::Types(rows.value(QStringLiteral("workType")).toInt()));
                items << item;
            }
            Data::Response schedule(Data::WorkScheduleListType, QVariant::fromValue(items));
            if (socket)
                socket->write(schedule.toVariant());
        }
    }
    // The user record is read after the question was answered, so it is the one now in the cache.
    Data::User user = model->doctorListModel()->user(userId);
    QList<quint16> clinics = user.clinics();
    clinics.removeAll(quint16(m_clinicId));
    user.setClinics(clinics);
    Data::Request change(Data::UserType, QString());
    change.setAction(Data::ChangeAction);
    change.setParameter(QStringLiteral("data"), QVariant::fromValue(user));
    Data::Request removal(Data::XteeType, QString());
    removal.setParameter(QStringLiteral("action"), 30);
    removal.setParameter(QStringLiteral("clinicId"), m_clinicId);
    removal.setParameter(QStringLiteral("doctorId"), uint(userId));
    if (socket) {
        // The changed user goes before the removal request; both go after the schedule.
        socket->write(change.toVariant());
        socket->write(removal.toVariant());
    }
    selectClinic(m_clinicId);
    ui->buttonClinicDoctorsRemove->setEnabled(false);
    // Waits for the opposite of an addition: the user must come back without this clinic.
    confirmLinks({userId}, m_clinicId, false, tr("Kasutaja eemaldamine kliinikust"));
}

// A change of the users' clinics is done when the server's pushes of the users reach the cache: a
// change the server drops or refuses (the link down, no right to it) never comes back.
void SettingsDialogClinics::confirmLinks(const QList<quint16> &userIds, uint clinicId, bool linked, const QString &title)
{
    // Not tested for null here: both callers return early when there is no model.
    Model *model = Model::instance();
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // True once every listed user is in the wanted state. If users 4 and 9 were added and the
    // first push brings only 4, the wait goes on. The values are captured by copy because the
    // lambda outlives this call.
    const auto done = [model, userIds, clinicId, linked] {
        for (quint16 userId : userIds) {
            if (model->doctorListModel()->user(userId).clinics().contains(quint16(clinicId)) != linked)
                return false;
        }
        return true;
    };
    // The handle is known only after `connect` returns, yet the lambda needs it to disconnect
    // itself. The shared object lets both lambdas reach it and lives as long as they do.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(model->doctorListModel(), &DoctorListModel::dataUpdated, timer, [timer, done, connection] {
        // Success ends the wait silently: listening stops, and the timer is stopped before it can
        // warn.
        if (done()) {
            disconnect(*connection);
            timer->stop();
            timer->deleteLater();
        }
    });
    connect(timer, &QTimer::timeout, this, [this, timer, connection, done, title] {
        // Listening ends before the message is shown, so a push that arrives while the user reads
        // it cannot touch this timer again.
        disconnect(*connection);
        timer->deleteLater();
        // One last look, in case the cache already has the change.
        if (done())
            return;
        Questions::warn(this, title, tr("Muudatus ei jõudnud serverisse."));
        // Remembered first, because `selectClinic` goes back to page 0.
        const bool choosing = ui->stackClinicDoctor->currentIndex() == 1;
        requestClinics();
        selectClinic(m_clinicId);
        // A selection still open stays open, showing again who is not in the clinic.
        if (choosing)
            showSelection();
    });
    timer->start(s_removalConfirmMs);
}

// ---- settings tab handlers ----

void SettingsDialogClinics::on_inputClinicAddLogo_clicked()
{
    const QString chosen = ClinicForms::askLogoFile(this);
    // An empty name means that no file was chosen, and the present logo stays.
    if (!chosen.isEmpty())
        chooseLogo(chosen);
}

void SettingsDialogClinics::chooseLogo(const QString &chosen)
{
    // The preview is redrawn only if the file was accepted.
    if (ClinicForms::takeLogo(chosen, m_logoPath))
        showLogo();
}

void SettingsDialogClinics::on_inputClinicDeleteLogo_clicked()
{
    // With the path empty, `clinicFromForm` sends an empty logo, so the removal takes effect on
    // saving.
    m_logoPath.clear();
    ui->labelClinicLogo->setPixmap(QPixmap());
}

void SettingsDialogClinics::chooseColour()
{
    const QString before = clinicColour().name();
    // Cancelling gives an invalid colour. The comparison uses names of the form "#rrggbb", which
    // carry no transparency, and choosing the same colour changes nothing.
    const QColor chosen = QColorDialog::getColor(QColor(before), nullptr, QString());
    if (chosen.isValid() && chosen.name() != before) {
        setColour(QColor(chosen.name()));
        // A new colour cancels an earlier reset; `saveClinic` would otherwise store the empty
        // value.
        m_colourReset = false;
    }
}

void SettingsDialogClinics::colourMenu(const QPoint &)
{
    QMenu menu;
    menu.setToolTipsVisible(true);
    QAction *reset = menu.addAction(QIcon(QStringLiteral(":/images/images/folder_24x24.png")), tr("&Kustuta"));
    reset->setToolTip(tr("Kustuta valitud värv. Kui värvi pole valitud näidatakse hallikas-valget."));
    // Closing the menu without a choice returns null, which is not `reset`.
    if (menu.exec(QCursor::pos()) == reset) {
        // White with alpha 192, for display only; the flag below makes the save clear the stored
        // colour.
        setColour(QColor::fromRgba(0xC0FFFFFF));
        m_colourReset = true;
    }
}

// Leaving the company state empties its three fields, so a number hidden behind a disabled frame
// is not saved. `loadPage` and `showClinic` also call this to set the starting state.
void SettingsDialogClinics::on_clinicCompany_toggled(bool on)
{
    ui->frameClinicCompany->setEnabled(on);
    if (!on) {
        ui->inputClinicRegNo->clear();
        ui->inputClinicVatNo->clear();
        ui->inputClinicJurName->clear();
    }
}

void SettingsDialogClinics::on_clinicBankAdd_clicked()
{
    const int row = m_bankModel->rowCount();
    if (!m_bankModel->insertRows(row, 1))
        return;
    // The new row is opened for typing at the bank's name, column 2, which is the first visible
    // one.
    const QModelIndex name = m_bankModel->index(row, 2);
    ui->clinicBankAccounts->setCurrentIndex(name);
    ui->clinicBankAccounts->edit(name);
}

void SettingsDialogClinics::on_clinicBankDelete_clicked()
{
    const QModelIndex current = ui->clinicBankAccounts->currentIndex();
    if (!current.isValid())
        return;
    // The model is read again only after a successful removal, so the view shows the rows that
    // remain.
    if (m_bankModel->removeRows(current.row(), 1))
        m_bankModel->select();
}

void SettingsDialogClinics::on_inputClinicCountry_currentIndexChanged(int index)
{
    // The postcode field is told the country so that it can follow that country's rules; the code
    // is the item's user data.
    ui->inputClinicZip->setCountry(quint8(ui->inputClinicCountry->itemData(index, Qt::UserRole).toUInt()));
}

void SettingsDialogClinics::on_citoUsername_textChanged()
{
    if (auto *clients = ui->citoClientId->model()) {
        // The list follows its source; until the source reloads, no row is offered.
        ui->citoClientId->setCurrentIndex(-1);
        Q_UNUSED(clients)
    }
    // A changed user name makes the client list out of date. While the box is shut,
    // `clinicFromForm` sends the stored client instead of reading a row from it.
    ui->citoClientId->setEnabled(false);
}

// The supplier's callback when its clients are ready. For a clinic with id 0 the box stays shut.
void SettingsDialogClinics::supplierClientsLoaded()
{
    if (m_clinic.id() == 0)
        return;
    ui->citoClientId->setEnabled(true);
    const int wanted = m_clinic.parameter(QStringLiteral("Cito/clientId")).toInt();
    QAbstractItemModel *model = ui->citoClientId->model();
    // Falls back to the empty entry when the stored client is not in the list.
    int row = 0;
    for (int r = 0; model && r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toInt() == wanted) {
            row = r;
            break;
        }
    }
    ui->citoClientId->setCurrentIndex(row);
}

// ---- the sport-benefit service ----

bool SettingsDialogClinics::setStebbyApi()
{
    // Shows whether the current clinic has a key and returns the same. Only a flag is read, so the
    // field gets the mask and not the key; without a key it is emptied.
    if (!Socket::instance()) {
        qDebug("[ERROR] Socket instance is null.");
        return false;
    }
    if (Socket::value(key("HP/%1/isStebbyApiKeySet", m_clinicId), Data::FirmLevel, false).toBool()) {
        ui->StebbyApiKey_l->setText(SecretMask);
        ui->StebbyStatusIndicator_pb->setEnabled(true);
        return true;
    }
    ui->StebbyApiKey_l->clear();
    return false;
}

void SettingsDialogClinics::setStebbyStatusIndicator(const QString &picture, const QString &text)
{
    if (!ui || !ui->StebbyStatusIndicatorImage_l || !ui->StebbyStatusIndicatorText_l) {
        qDebug("[ERROR]: UI components are not initialized properly.");
        return;
    }
    // Picture and text are replaced together, so the pair on show belongs to one state.
    ui->StebbyStatusIndicatorImage_l->clear();
    ui->StebbyStatusIndicatorImage_l->setPixmap(QPixmap(picture));
    ui->StebbyStatusIndicatorText_l->clear();
    ui->StebbyStatusIndicatorText_l->setText(text);
}

// Sends a newly typed key and then asks the server to set the service up with it. An empty field
// is accepted: it clears the flag and sends an empty key.
void SettingsDialogClinics::saveStebbyApiKey()
{
    if (!ui || !ui->StebbyApiKey_l)
        return;
    const QString text = ui->StebbyApiKey_l->text();
    Socket *socket = Socket::instance();
    // After this, text that differs from the mask is known to have a socket, and the mask itself
    // returns below, so `socket` is not null when it is used.
    if (text != SecretMask && !socket)
        return;
    // The asterisk test also catches a mask that was partly typed over, such as "****abc", which
    // would otherwise be sent as a key.
    if (text == SecretMask || text.contains(QLatin1Char('*'))) {
        Questions::warn(this, tr("Stebby API"), tr("API võti on vale."));
        setStebbyApi();
        return;
    }
    socket->setValue(key("HP/%1/isStebbyApiKeySet", m_clinicId), Data::FirmLevel, !text.isEmpty());
    // The key goes to the server alone: it is kept in no settings of this workstation.
    Data::Request request(Data::SettingType, QString());
    request.setAction(Data::ChangeAction);
    request.setParameter(QStringLiteral("data"),
                         QVariant::fromValue(Data::Setting(Data::FirmLevel, key("HP/%1/stebbyApiKey", m_clinicId), text)));
    // Written before the setup request, so that the server is sent the key before it is told to
    // use it.
    socket->write(request.toVariant());
    sendStebbyApiSetup(m_clinicId, false);
    // The typed key is covered as soon as it has been sent, without waiting for the answer.
    maskStebbyApiKey();
}

void SettingsDialogClinics::maskStebbyApiKey()
{
    // An empty field stays empty, since a mask would claim that a key exists.
    if (ui && !ui->StebbyApiKey_l->text().isEmpty() && ui->StebbyApiKey_l->text() != SecretMask)
        ui->StebbyApiKey_l->setText(SecretMask);
}

// Asks the server to set up the service for one clinic. With `test` true, a success goes on to the
// connection check; after a save, it ends quietly.
void SettingsDialogClinics::sendStebbyApiSetup(uint clinicId, bool test)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    Data::Request request(Data::StebbyApiSetup, QString());
    request.setParameter(QStringLiteral("clinicId"), clinicId);
    QProgressDialog *dialog = Activation::showWaitBox(this, test ? tr("Kontrollin ühendust...") : tr("Salvestan API võtit..."));
    // The answer may come after the page is closed, so the page is reached through a guarded
    // pointer that is tested first.
    QPointer<SettingsDialogClinics> self(this);
    socket->send(request, StebbyTimeoutMs).then(this, [self, dialog, test](const Data::Response &answer) {
        if (!self)
            return;
        // The test button opens again whether the setup succeeded or not, so the user can try once
        // more.
        self->ui->StebbyStatusIndicator_pb->setEnabled(true);
        dialog->close();
        dialog->deleteLater();
        if (answer.status() == Data::StatusSuccess) {
            if (test)
                self->checkStebbyConnection();
            return;
        }
        const QVariantMap data = answer.data().toMap();
        const QString error = data.value(QStringLiteral("error")).toString();
        const QString message = data.value(QStringLiteral("message")).toString();
        const QString none = tr("(puudub)");
        // An empty code or message is shown as "(puudub)", so the user sees that the server gave
        // none.
        Questions::warn(self, tr("Ebaõnnestus"), tr("Ebaõnnestus uuendada API võtit."),
                        tr("Palun kontrollige, et API võti on korrektne ja proovige uuesti."),
                        tr("Veakood: %1\nVeateade: %2").arg(error.isEmpty() ? none : error, message.isEmpty() ? none : message));
    });
}

void SettingsDialogClinics::checkStebbyConnection()
{
    Socket *socket = Socket::instance();
    if (!socket) {
        Questions::warn(this, tr("Ebaõnnestus"), tr("Ei saanud serveriga ühendust"));
        return;
    }
    // Shown until the answer comes, so an earlier result is not taken for the new one.
    setStebbyStatusIndicator(QStringLiteral(":images/images/mc_loading_16.png"), tr("Olek: Kontrollin ühendust"));
    QProgressDialog *dialog = Activation::showWaitBox(this, tr("Kontrollin ühendust..."));
    QPointer<SettingsDialogClinics> self(this);
    socket->send(Data::Request(Data::StebbyConnectionCheck, QString()), StebbyTimeoutMs)
        .then(this, [self, dialog](const Data::Response &answer) {
            if (!self)
                return;
            dialog->close();
            dialog->deleteLater();
            // Three outcomes: success, a failure reported as such, and any other status, which is
            // shown as an unknown error.
            if (answer.status() == Data::StatusSuccess)
                self->setStebbyStatusIndicator(QStringLiteral(":images/images/check_48x48.png"), tr("Olek: Ühendus toimub"));
            else if (answer.status() == Data::StatusFailed)
                self->setStebbyStatusIndicator(QStringLiteral(":images/images/delete_48x48.png"), tr("Olek: Ühendus katkenud"));
            else
                self->setStebbyStatusIndicator(QStringLiteral(":images/images/delete_48x48.png"), tr("Olek: Tundmatu viga"));
        });
}

void SettingsDialogClinics::on_StebbyStatusIndicator_pb_clicked()
{
    if (!ui) {
        QMessageBox box(QMessageBox::Warning, tr("Ebaõnnestus"), tr("Ebaõnnestus API Staatust kontrollida."), QMessageBox::Ok, this);
        box.setDetailedText(tr("Probleem programmi sisene!(Unknown issue)"));
        box.exec();
        return;
    }
    // Setup comes first with the stored key; the connection itself is checked only if that
    // succeeds.
    sendStebbyApiSetup(m_clinicId, true);
}
