/*
 * Edits one prescription and takes it to the practice server and on to the Fund. The constructor
 * fills the form from a new prescription (id 0) or a stored one; saving runs checkForm, fillRecipe
 * and store. A digital prescription then goes through a chain in which the handling of one answer
 * sends the next query: interactions, discount, confirmation, and a second store with the Fund's
 * number. m_recipe is shared by all these steps: it is what the server stores, what the queries
 * carry and what the opener reads back. Cancelling a forwarded prescription asks the Fund first
 * and then the server.
 */
#include "client/src/ehealth/recipedialog.h"
#include "ui_recipedialog.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/ehealth/drugpickers.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/kit/formedits.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/lineedit.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/print/print.h"
#include "data/core/xmlpath.h"
#include "data/records/healthfund.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDomDocument>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QScopedValueRollback>
#include <QMessageBox>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableWidget>
#include <QTextDocument>

#include <cmath>

namespace {

const char TitleSave[] = "Retsepti salvestamine";
const char SaveFailed[] = "Viga retsepti salvestamisel serverisse!\nPalun proovige uuesti.";
const char CancelFailed[] = "Viga retsepti tühistamisel!\nPalun proovige uuesti.";
const char NoContent[] = "XMLi sisu puudub";
const char NoBody[] = "XMLi keha puudub";
// A confirmation with neither a prescription nor a reason tells nothing: it is not taken for one.
const char Unreadable[] = "Tervisekassa vastust ei õnnestunud lugeda.";
// A user with this licence prescribes in the name of the doctor that residentDoctor() points to;
// the name, code, speciality and phone are then that doctor's.
const QByteArray ResidentLicence = "DXXXXX";

// One hook for the whole process; while it is empty, cancelling asks with the real input dialog.
RecipeDialog::ReasonChoice &reasonChoice()
{
    static RecipeDialog::ReasonChoice choice;
    return choice;
}

RecipeDialog::DiscountChoice &discountChoice()
{
    static RecipeDialog::DiscountChoice choice;
    return choice;
}

// Six significant digits without trailing zeros: 20.0 gives "20" and 0.125 gives "0.125". Large
// values turn to exponent form, 1234567 becoming "1.23457e+06".
QString number6(double value)
{
    return QString::number(value, 'g', 6);
}

// Guards the package arithmetic: an amount this small counts as missing, because the total is
// divided by it when saving.
bool nonZero(double value)
{
    return std::fabs(value) > 1e-12;
}

// A package's quantity with its unit ("20 tk"), as the catalogue showed it when the drug was picked.
QString packageText(const Data::Drug &drug)
{
    const QString unit = QString::fromUtf8(drug.drugContentUnit()).trimmed();
    return unit.isEmpty() ? number6(drug.drugContentAmount()) : number6(drug.drugContentAmount()) + QLatin1Char(' ') + unit;
}

// Selects the first row whose cell of the column equals the text; without one the choice stays.
void selectRow(QComboBox *box, int column, const QString &text)
{
    QAbstractItemModel *model = box->model();
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, column).data(Qt::EditRole).toString() == text) {
            box->setCurrentIndex(row);
            return;
        }
    }
}

// Column 0 of the code lists holds the stored code, column 1 the text on screen. Without a
// selection the code is empty.
QString rowCode(const QComboBox *box)
{
    if (!box->model() || box->currentIndex() < 0)
        return QString();
    return box->model()->index(box->currentIndex(), 0).data().toString();
}

// Stored texts may be HTML or plain; plain ones go in as such so that their line breaks survive.
void showRichOrPlain(QTextEdit *edit, const QString &text)
{
    if (Qt::mightBeRichText(text))
        edit->setHtml(text);
    else
        edit->setPlainText(text);
}

// The children of the first child element of `body` named `name`, as elements.
QList<QDomElement> childrenOf(const QDomElement &body, const QString &name)
{
    // A missing element gives a null element whose children are null too, so the list is simply
    // empty and callers need no check of their own.
    QList<QDomElement> children;
    for (QDomElement child = body.firstChildElement(name).firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        children << child;
    return children;
}

// Two amounts count as equal when they differ by at most a 10^12th part of the smaller.
bool sameAmount(double a, double b)
{
    // Relative, so it works for large and small amounts alike: 30 and 30.5 differ, since 0.5 times
    // 1e12 is far above 30. Zero equals nothing but zero.
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

void RecipeDialog::setReasonChoice(const ReasonChoice &choice)
{
    reasonChoice() = choice;
}

void RecipeDialog::setDiscountChoice(const DiscountChoice &choice)
{
    discountChoice() = choice;
}

// Prepares the form in two ways, told apart by m_recipeId: a new prescription gets its patient,
// doctor and clinic from the current session, a stored one shows what was saved and starts locked.
// Signals that react to edits are connected at the end, after the fields are filled.
RecipeDialog::RecipeDialog(const Data::Appoint &appoint, const Data::Recipe &recipe, QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::RecipeDialog), m_appoint(appoint), m_recipe(recipe)
{
    initKitResources();
    // Resources linked in from a static library have to be registered by hand; this comes before
    // setupUi so that the form can use them.
    Q_INIT_RESOURCE(ehealth);
    ui->setupUi(this);
    // The stored field is 8 bits wide.
    ui->inputValid->setMaximum(255);
    // The totals come filled with a package's content, which the doctor types over: reached by a
    // click, or by Return in the drug's field.
    selectAllOnFocus(ui->inputTotal);
    selectAllOnFocus(ui->inputTotalDevice);

    for (DrugsEdit *picker : std::initializer_list<DrugsEdit *>{ui->inputAgent, ui->inputDrug, ui->inputDevice,
                                                                ui->inputDeviceGroup})
        connect(picker, &DrugsEdit::drugSelected, this, &RecipeDialog::setDrugInfo);

    ui->labelReason->hide();
    ui->reason->hide();
    ui->noPermitLabel->hide();
    ui->noPermit->hide();
    ui->deviceChangeWidget->hide();

    // The blank row stands for no reason chosen, and checkForm refuses a product prescription
    // while it is selected.
    codeModel(ui->reason, "SELECT '','',0 UNION ALL SELECT desc1,desc2,desc3 FROM drugs_settings WHERE `code` = "
                          "'rets_asend' ORDER BY 3");
    codeModel(ui->noPermit, "SELECT '','',0 UNION ALL SELECT desc1,desc2,desc3 FROM drugs_settings WHERE `code` = "
                            "'loata' ORDER BY 3");
    codeModel(ui->ravikuuriyhikyhik,
              "SELECT desc1, desc2 FROM drugs_settings WHERE `code` = 'dose_unit' ORDER BY ABS(desc3)");
    codeModel(ui->ravikuuriajayhikyhik,
              "SELECT desc1, desc2 FROM drugs_settings WHERE `code` = 'dose_time' ORDER BY desc3");
    codeModel(ui->deviceChangeReason, "SELECT '','',0 UNION ALL SELECT desc1,desc2,desc3 FROM drugs_settings WHERE "
                                      "`code` = 'ms_hyvitamine' ORDER BY 3");

    // The ids are the case labels of recipeCategory. idClicked comes from the user's clicks and
    // not from setChecked, so showStoredDrug has to switch the pages itself.
    m_categories = new QButtonGroup(this);
    m_categories->addButton(ui->recipeTypeDefault, 1);
    m_categories->addButton(ui->recipeTypeNarko, 2);
    m_categories->addButton(ui->recipeTypeEx, 4);
    m_categories->addButton(ui->recipeTypeDevice, 3);
    connect(m_categories, &QButtonGroup::idClicked, this, &RecipeDialog::recipeCategory);

    Model *model = Model::instance();
    if (m_recipe.m_recipeId == 0) {
        m_patient = model->patientListModel()->patient(m_appoint.appPat().id(), 2);
        m_recipe.m_clientFirstName = m_patient.firstName();
        m_recipe.m_clientLastName = m_patient.lastName();
        m_recipe.m_clientName = m_patient.fullName(false);
        m_recipe.m_clientCode = m_patient.patientCode();
        m_recipe.m_clientSex = m_patient.gender();
        m_recipe.m_clientDOB = m_patient.birthDate();
        m_recipe.m_clientCountry = model->countryModel()->country(m_patient.country()).m_code;
        // A warning and no more at this point: the form still opens, and checkForm refuses the
        // save while the code is missing.
        if (m_patient.patientCode().isEmpty())
            Notifier::warning(this, tr("Retsepti koostamine"),
                              tr("Kliendil puudub isikukood.\nPalun sisestage see kliendi seadete all."));
        ui->inputDate->setDate(Socket::dateTime().date());
        ui->inputValid->setValue(60);

        // Fills the fields the doctor sees; fillRecipe takes the same data again at saving.
        Data::User doctor = Socket::user();
        if (doctor.license() == ResidentLicence && doctor.residentDoctor() != 0)
            doctor = model->doctorListModel()->user(quint16(doctor.residentDoctor()), true);
        m_recipe.m_doctorName = doctor.displayName(false);
        m_recipe.m_doctorCode = doctor.license();
        m_recipe.m_doctorSpeciality = doctor.param(QStringLiteral("speciality")).toByteArray();
        m_recipe.m_doctorPhone = doctor.phone().toUtf8();

        const Data::Clinic clinic = Model::billingClinic(m_appoint.appClinicId(), false);
        m_recipe.m_clinicInfo = clinic.name();
        m_recipe.m_clinicRegNo = clinic.regNo();
        if (m_recipe.m_doctorPhone.isEmpty())
            m_recipe.m_doctorPhone = clinic.phone1();

        // These buttons act on a stored prescription. Printing comes back when paper is chosen,
        // since then it saves first.
        ui->recipeClear->setEnabled(false);
        ui->recipeStatus->setEnabled(false);
        ui->recipeChange->setEnabled(false);
        ui->recipePrint->setEnabled(false);
    } else {
        m_patient = m_appoint.appPat();
        ui->inputDate->setDate(m_recipe.m_createdTime.date());
        ui->inputValid->setValue(m_recipe.m_valid);
        m_drug = m_recipe.m_drug;
        // These four flags decide the buttons. A digital prescription stored but not yet forwarded
        // can be forwarded, changed and, without a status, cancelled; once forwarded it can no
        // longer be saved or changed here, but its status can be asked and it can be cancelled. A
        // cancelled one offers none of change, cancel and status.
        const bool cancelled = !m_recipe.m_deletedTime.isNull();
        const bool noStatus = m_recipe.m_status.isEmpty();
        const bool forwarded = m_recipe.m_xtee;
        const bool digital = m_recipe.m_type == 0;
        ui->recipeSave->setEnabled(digital && !forwarded);
        if (digital && !forwarded)
            ui->recipeSave->setText(tr("Edasta Tervisekassasse"));
        ui->recipePrint->setEnabled(!digital);
        ui->recipeClear->setEnabled(!cancelled && noStatus);
        ui->recipeChange->setEnabled(!cancelled && !forwarded);
        ui->recipeStatus->setEnabled(!cancelled && noStatus && forwarded);
        // A stored prescription opens read-only; on_recipeChange_clicked unlocks the fields that
        // may be changed.
        for (QWidget *field : findChildren<QWidget *>()) {
            if (qobject_cast<QLineEdit *>(field) || qobject_cast<QTextEdit *>(field)
                || qobject_cast<QRadioButton *>(field) || qobject_cast<QCheckBox *>(field)
                || qobject_cast<QComboBox *>(field) || qobject_cast<QSpinBox *>(field))
                field->setEnabled(false);
        }
        ui->inputDate->setEnabled(false);
        ui->inputRepeat->setEnabled(false);
        updateReasonFields();
    }

    // The insured-status line.
    const bool fundChecks = Socket::value("Company/HK", Data::FirmLevel, true).toBool()
        || Socket::value("Company/HK2", Data::FirmLevel, false).toBool();
    // The query is meant for patients of the home country in a firm that uses the Fund. A
    // prescription that already has a status shows that instead of asking.
    if (fundChecks && m_patient.country() == RegionModel::HomeCountry && m_patient.est()) {
        if (!m_recipe.m_status.isEmpty()) {
            ui->labelInjured->setText(tr("Staatus: %1").arg(m_recipe.m_status));
        } else {
            // The query is a child of the dialog, so closing the dialog before the answer ends it
            // as well.
            auto *query = new Xtee::Injured(QString::fromLatin1(m_patient.patientCode()), this);
            connect(query, &Xtee::Injured::receivedResponse, this, &RecipeDialog::setInjuredStatus);
        }
    } else {
        ui->labelInjured->hide();
    }

    // The notice of a patient from another member state: a patient of this country is insured
    // here (the insured-status line says how), never "without an EU member state's insurance".
    const Data::Country country = model->countryModel()->country(m_patient.country());
    if (country.m_id != 0 && country.m_el && m_patient.country() != RegionModel::HomeCountry) {
        // "elco" was copied into the prescription when it was written, so a stored one still shows
        // the insurance after the patient's record has changed.
        const bool insured =
            m_patient.hasEuInsurance() || !m_recipe.parameter(QStringLiteral("elco")).isEmpty();
        ui->elLabel->setText(insured
                                 ? tr("Tegemist on EL liikmesriigis kindlustatud patsiendiga!")
                                 : tr("Tegemist on EL liikmesriigi patsiendiga, kuid tal puudub EL liikmesriigi "
                                      "kindlustatus!"));
    } else {
        ui->elLabel->hide();
    }

    // Digital exactly when the query frame could forward it.
    if (!MispXteeDialog::queriesPossible()) {
        ui->typeDigi->setEnabled(false);
        // A new prescription falls back to paper; a stored one keeps the type it was saved with.
        if (m_recipe.m_recipeId == 0)
            ui->typePaper->setChecked(true);
    }

    ui->drugType->setModel(model->drugFormsModel());
    ui->drugType->setModelColumn(1);
    if (m_recipe.m_type == 1 && !ui->typePaper->isChecked())
        ui->typePaper->setChecked(true);

    ui->inputDoctorName->setText(m_recipe.m_doctorName);
    ui->inputDoctorCode->setText(QString::fromUtf8(m_recipe.m_doctorCode.constData()));
    ui->inputDoctorSpeciality->setText(QString::fromUtf8(m_recipe.m_doctorSpeciality.constData()));
    ui->inputClientName->setText(m_recipe.m_clientName);
    ui->inputClientCode->setText(QString::fromUtf8(m_recipe.m_clientCode.constData()));
    ui->inputCompanyName->setText(m_recipe.m_clinicInfo);
    ui->inputCompanyCode->setText(QString::fromUtf8(m_recipe.m_clinicRegNo.constData()));
    ui->inputRecipeId->setText(QString::fromUtf8(m_recipe.m_recipeNumber.constData()));
    ui->inputDiagnosisCode->setText(QString::fromUtf8(m_recipe.m_diagnoseCode.constData()));
    // Some prescriptions carry just the code; the description is then looked up so that it is both
    // shown and saved.
    if (!m_recipe.m_diagnoseCode.isEmpty() && m_recipe.m_diagnoseDesc.isEmpty())
        m_recipe.m_diagnoseDesc = RhkModel::codeDescription(QString::fromUtf8(m_recipe.m_diagnoseCode));
    ui->inputDiagnosisDesc->setText(m_recipe.m_diagnoseDesc);

    showStoredDrug();
    showDosage();

    // Without a visit the prescription cannot be cancelled from here, whatever the flags above
    // allowed.
    if (m_appoint.appId() == 0)
        ui->recipeClear->setEnabled(false);
    // Restored before currentTextChanged is connected, so that it does not rescale the stored
    // validity. m_repeatCount tells rescaleValidity how many dispensings that validity covers.
    if (m_recipe.m_repeat >= 2) {
        const int found = ui->inputRepeat->findText(QString::number(m_recipe.m_repeat), Qt::MatchStartsWith);
        if (found >= 0)
            ui->inputRepeat->setCurrentIndex(found);
        m_repeatCount = m_recipe.m_repeat;
    }

    // Connected after the stored texts are in place, so filling in the code did not overwrite the
    // stored description.
    connect(ui->inputDiagnosisCode, &PlainDiagnoseEdit::descriptionChanged, ui->inputDiagnosisDesc,
            &QLineEdit::setText);
    connect(ui->inputRepeat, &QComboBox::currentTextChanged, this, &RecipeDialog::rescaleValidity);
    // Made last, so that filling in the form lies before the point from which edits are watched.
    m_edits = new FormEdits(this);
}

RecipeDialog::~RecipeDialog()
{
    delete ui;
}

// Closing without saving asks first when the form has unsaved edits. The paths that end in accept
// do not come through here.
void RecipeDialog::reject()
{
    if (!m_edits->mayClose(tr("retseptil")))
        return;
    PersistentDialog::reject();
}

// The model is owned by the dialog. Queries given here must select the code first and the visible
// text second, because rowCode and selectRow rely on that order.
QSqlQueryModel *RecipeDialog::codeModel(QComboBox *box, const char *sql)
{
    auto *model = new QSqlQueryModel(this);
    model->setQuery(QLatin1String(sql));
    box->setModel(model);
    box->setModelColumn(1);
    return model;
}

void RecipeDialog::setDiagnose(const QByteArray &code)
{
    ui->inputDiagnosisCode->setText(QString::fromUtf8(code.constData()));
}

// Call it after setDiagnose, as writeNew does: a descriptionChanged from the code field would
// otherwise replace the given text.
void RecipeDialog::setDiagnoseDescription(const QString &description)
{
    ui->inputDiagnosisDesc->setText(description);
}

// Puts the cursor where a new prescription needs input first: the diagnosis if it is missing, else
// the active substance. A stored one is locked and keeps the default focus.
void RecipeDialog::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    if (m_recipe.m_recipeId != 0)
        return;
    if (ui->inputDiagnosisCode->text().isEmpty())
        ui->inputDiagnosisCode->setFocus();
    else
        ui->inputAgent->setFocus();
}

// Spreads the drug over the page of its type: page 0 for medicines, 1 for extemporaneous ones, 2
// for devices, the same numbers as in recipeCategory. A new prescription passes through as well,
// with an empty drug, and takes the default branch.
void RecipeDialog::showStoredDrug()
{
    const Data::Drug &drug = m_recipe.m_drug;
    ui->inputDiscount->setText(QString::number(m_recipe.m_discountCode));
    ui->deviceChangeWidget->hide();
    switch (drug.type()) {
    case Data::Drug::Extemporaneous:
        selectRow(ui->drugType, 0, QString::number(drug.formId()));
        ui->recipeTypeEx->setChecked(true);
        ui->drugExText->setPlainText(drug.ATCname());
        // For this type the directions live in m_info and the description in the ATC name;
        // fillRecipe writes them back to the same places.
        ui->textDosage->setPlainText(m_recipe.m_info);
        ui->recipeTypeStack->setCurrentIndex(1);
        break;
    case Data::Drug::MedicalDevice: {
        if (!m_recipe.m_status.isEmpty())
            ui->inputDevice->setText(drug.drugName());
        ui->recipeTypeDevice->setChecked(true);
        ui->recipeTypeStack->setCurrentIndex(2);
        showRichOrPlain(ui->textDevice, m_recipe.m_dosage);
        ui->inputDeviceGroup->setText(QStringLiteral("%1 %2").arg(QString::fromUtf8(drug.ATCcode()), drug.ATCname()));
        if (nonZero(drug.drugContentAmount()))
            ui->inputContentAmountDevice->setText(packageText(drug));
        ui->inputTotalDevice->setText(QString::fromUtf8(drug.drugUnitTotal()));
        ui->inputTotalUnitDevice->setText(QString::fromUtf8(drug.drugContentUnit()));
        ui->inputDiscountDevice->setText(QString::number(m_recipe.m_discountCode));
        // A device has no course of treatment; its directions are in textDevice, and checkForm
        // skips the dosage checks for it.
        ui->groupBoxDosage->hide();
        const QString changeReason = m_recipe.parameter(QStringLiteral("devChgReason"));
        ui->deviceChangeWidget->setVisible(!changeReason.isEmpty());
        if (!changeReason.isEmpty())
            selectRow(ui->deviceChangeReason, 0, changeReason);
        break;
    }
    default:
        // One of the two fields is filled: the product name for a prescription by product,
        // otherwise the active substance.
        if (drug.type() == Data::Drug::MedicinalProduct)
            ui->inputDrug->setText(drug.drugName());
        else
            ui->inputAgent->setText(drug.ATCname());
        ui->inputForm->setText(drug.drugForm());
        showRichOrPlain(ui->textDosage, m_recipe.m_dosage);
        if (drug.drugNarco())
            ui->recipeTypeNarko->setChecked(true);
        break;
    }
    ui->inputAgentAmount->setText(QString::fromUtf8(drug.ATCamount()));
    if (nonZero(drug.drugContentAmount()))
        ui->inputContentAmount->setText(packageText(drug));
    ui->inputTotal->setText(QString::fromUtf8(drug.drugUnitTotal()));
    ui->inputTotalUnit->setText(QString::fromUtf8(drug.drugContentUnit()));
}

// Puts the stored course of treatment back. A value that is no longer in a list leaves that list's
// choice as it was.
void RecipeDialog::showDosage()
{
    if (!m_recipe.m_treatmentType.isEmpty()) {
        const int found = ui->ravikuurityyp->findText(m_recipe.m_treatmentType, Qt::MatchExactly);
        if (found >= 0)
            ui->ravikuurityyp->setCurrentIndex(found);
    }
    ui->ravikuuripikkus->setText(m_recipe.m_treatmentLength);
    ui->ravikuuriyhikarv->setText(number6(m_recipe.m_treatmentAmount));
    ui->ravikuuriajayhik->setText(number6(m_recipe.m_treatmentTimes));
    if (!m_recipe.m_treatmentUnit.isEmpty())
        selectRow(ui->ravikuuriyhikyhik, 0, m_recipe.m_treatmentUnit);
    if (!m_recipe.m_treatmentTimeUnit.isEmpty())
        selectRow(ui->ravikuuriajayhikyhik, 0, m_recipe.m_treatmentTimeUnit);

    if (!m_recipe.m_replaceableReason.isEmpty())
        selectRow(ui->reason, 1, m_recipe.m_replaceableReason);
    // Comes after the search by text, so where both are stored the code decides, even if the
    // wording of the reason has changed since.
    if (!m_recipe.m_replaceableCode.isEmpty())
        selectRow(ui->reason, 0, m_recipe.m_replaceableCode);
    const QString licence = m_recipe.parameter(QStringLiteral("licCode"));
    if (!licence.isEmpty())
        selectRow(ui->noPermit, 0, licence);
}

// Reads m_drug, so it must run after m_drug is set. The reason is shown for a product, which is
// also when checkForm demands it; the permit field needs a product without a licence as well.
void RecipeDialog::updateReasonFields()
{
    const bool product = m_drug.type() == Data::Drug::MedicinalProduct;
    ui->labelReason->setVisible(product);
    ui->reason->setVisible(product);
    ui->noPermitLabel->setVisible(product && !m_drug.drugLicenced());
    ui->noPermit->setVisible(product && !m_drug.drugLicenced());
}

void RecipeDialog::setInjuredStatus(Data::Response resp)
{
    const Data::Injured injured = resp.data().value<Data::Injured>();
    ui->labelInjured->setText(tr("Kindlustatus: %1").arg(injured.status()));
    // Red for an answer without a personal code and for any status other than "Kehtib". The colour
    // is appended to the existing style, where the later declaration wins.
    if (injured.ssid().isEmpty() || injured.status() != QLatin1String("Kehtib"))
        ui->labelInjured->setStyleSheet(ui->labelInjured->styleSheet() + QStringLiteral(";color: red;"));
    // Pension details are added when the answer names the person. Both can apply, so the second is
    // appended to the text the first left in the label.
    if (!injured.firstName().isEmpty() && !injured.lastName().isEmpty()) {
        if (injured.pensioner() == "Jah")
            ui->labelInjured->setText(tr("%1    Vanaduspensionär: %2")
                                          .arg(ui->labelInjured->text(), QString::fromLatin1(injured.pensioner())));
        if (injured.tvlPensioner() == "Jah")
            ui->labelInjured->setText(tr("%1    Töövõimetuspensionär: %2")
                                          .arg(ui->labelInjured->text(), QString::fromLatin1(injured.tvlPensioner())));
    }
}

void RecipeDialog::on_typePaper_toggled(bool checked)
{
    if (checked) {
        // An enabled diagnosis field stands for an unlocked form. Without this test, choosing
        // paper while a stored prescription is being loaded would open its number field.
        const bool editable = ui->inputDiagnosisCode->isEnabled();
        ui->inputRecipeId->setEnabled(editable);
        ui->recipePrint->setEnabled(true);
        if (editable)
            ui->inputRecipeId->setFocus();
        ui->recipeSave->setText(tr("Salvesta"));
    } else {
        ui->inputRecipeId->setEnabled(false);
        ui->recipePrint->setEnabled(false);
        ui->recipeSave->setText(tr("Salvesta ja edasta Tervisekassasse"));
    }
}

// Shows the page of the clicked category and clears fields that belong to the others, so that text
// left on a hidden page does not get into the check or the saved prescription.
void RecipeDialog::recipeCategory(int id)
{
    // Takes the list of dispensings to start at one and go up by one: the third entry means three.
    const int dispensings = ui->inputRepeat->currentIndex() + 1;
    switch (id) {
    case 4:
        ui->recipeTypeStack->setCurrentIndex(1);
        ui->inputAgent->clear();
        ui->inputDrug->clear();
        break;
    case 3:
        ui->recipeTypeStack->setCurrentIndex(2);
        ui->inputAgent->clear();
        ui->inputDrug->clear();
        ui->drugExText->clear();
        break;
    case 2:
        // A narcotic prescription gets 30 for each dispensing, so two of them give 60.
        ui->inputValid->setValue(30 * dispensings);
        ui->recipeTypeStack->setCurrentIndex(0);
        ui->drugExText->clear();
        break;
    default:
        // 60 for each dispensing, for a new prescription; a stored one keeps the validity it was
        // saved with.
        if (m_recipe.m_recipeId == 0)
            ui->inputValid->setValue(60 * dispensings);
        ui->recipeTypeStack->setCurrentIndex(0);
        ui->drugExText->clear();
        break;
    }
    ui->groupBoxDosage->setVisible(id != 3);
}

// Keeps the validity of one dispensing and multiplies it by the new number. From one to three, 60
// becomes 3 * (60 / 1) = 180, and back to one 180 / 3 = 60. The division is of whole numbers, so
// 100 over three dispensings returns to 33, and the field caps the result at 255.
void RecipeDialog::rescaleValidity(const QString &)
{
    const int dispensings = ui->inputRepeat->currentIndex() + 1;
    ui->inputValid->setValue(dispensings * (ui->inputValid->value() / std::max(1, m_repeatCount)));
    m_repeatCount = dispensings;
}

// Takes over a pick from one of the four pickers. It clears the fields of the other kinds, so the
// form names a single drug, and prefills the total with the content of one package for the doctor
// to change.
void RecipeDialog::setDrugInfo(const Data::Drug &picked)
{
    // Writing a picker's text makes it hand on the row its list last had current, which may be
    // an older pick than this one: only the pick that started the writing counts.
    if (m_writingDrug)
        return;
    // Returns the flag to false on leaving the method, however that happens.
    const QScopedValueRollback<bool> writing(m_writingDrug, true);
    m_drug = picked;
    // The picked kind is kept apart because m_drug's type is changed below for a device group,
    // while later lines still need to know that it was a group.
    const int kind = picked.type();
    if (kind == Data::Drug::ActiveSubstance) {
        ui->inputDrug->clear();
        ui->inputDevice->clear();
        ui->inputDeviceGroup->clear();
        ui->inputAgent->setText(picked.ATCname());
        ui->inputContentAmount->clear();
        // A substance without package content leaves the total empty, and checkForm then asks for
        // it.
        if (nonZero(picked.drugContentAmount()))
            ui->inputTotal->setText(number6(picked.drugContentAmount()));
        else
            ui->inputTotal->clear();
    } else if (kind == Data::Drug::MedicalDevice || kind == Data::Drug::MedicalDeviceGroup) {
        // A group is prescribed as a device from here on, so the later steps have one type to
        // handle.
        m_drug.setType(Data::Drug::MedicalDevice);
        ui->inputDrug->clear();
        ui->inputAgent->clear();
        ui->inputDevice->setText(picked.drugName());
        ui->inputDeviceGroup->setText(QStringLiteral("%1 %2").arg(QString::fromUtf8(picked.ATCcode()), picked.ATCname()));
        ui->inputContentAmountDevice->setText(QString::fromUtf8(picked.drugUnitTotal()));
        ui->inputTotalDevice->setText(number6(picked.drugContentAmount()));
        ui->inputTotalUnitDevice->setText(QString::fromUtf8(picked.drugContentUnit()));
        // A group names no single product, so the product field filled above and the directions
        // are emptied again.
        if (kind == Data::Drug::MedicalDeviceGroup) {
            ui->inputDevice->clear();
            ui->textDevice->clear();
        } else {
            ui->textDevice->setPlainText(picked.drugName());
        }
        // One package to begin with; saving works out the number again from the total.
        m_drug.setDrugAmount(1);
        m_recipe.m_drug = m_drug;
    } else {
        ui->inputAgent->clear();
        ui->inputDevice->clear();
        ui->inputDeviceGroup->clear();
        ui->inputDrug->setText(picked.drugName());
        ui->inputContentAmount->setText(QString::fromUtf8(picked.drugUnitTotal()));
        ui->inputTotal->setText(number6(picked.drugContentAmount()));
        m_drug.setDrugAmount(1);
        m_recipe.m_drug = m_drug;
    }
    ui->groupBoxDosage->setVisible(m_drug.type() != Data::Drug::MedicalDevice);
    ui->inputForm->setText(m_drug.drugForm());
    ui->inputAgentAmount->setText(QString::fromUtf8(m_drug.ATCamount()));
    ui->inputTotalUnit->setText(QString::fromUtf8(m_drug.drugContentUnit()));
    ui->inputDiscount->setText(QString::fromUtf8(m_drug.drugDiscount()));
    // Last, since it looks at the type and licence of the drug just taken over.
    updateReasonFields();
}

// Also withdraws a pending print: on_recipePrint_clicked looks at the flag after saving and prints
// nothing when the save was refused.
void RecipeDialog::refuseSave(const QString &text, QWidget *focus)
{
    Notifier::warning(this, tr(TitleSave), text);
    if (focus)
        focus->setFocus();
    m_printRequested = false;
}

// Reports the first failed check and puts the cursor in its field. The conditions are worked out
// together while the table is built, so they must not change anything; the order of the rows is
// the order in which the doctor meets the messages. Rows without a field concern settings kept
// outside this dialog.
bool RecipeDialog::checkForm()
{
    const bool medicine = ui->recipeTypeDefault->isChecked() || ui->recipeTypeNarko->isChecked();
    const bool device = ui->recipeTypeDevice->isChecked();
    const auto missingTotal = [](const QLineEdit *edit) {
        return edit->text().isEmpty() || edit->text() == QLatin1String("0");
    };
    struct Check
    {
        bool failed;
        const char *text;
        QWidget *focus;
    };
    const Check checks[] = {
        {ui->inputDiagnosisCode->text().isEmpty(), "Diagnoos puudub.", ui->inputDiagnosisCode},
        {medicine && ui->inputAgent->text().isEmpty() && ui->inputDrug->text().isEmpty(),
         "Retsepti salvestamiseks peab olema sisestatud toimeaine VÕI ravim.", ui->inputAgent},
        {medicine && m_drug.type() == Data::Drug::MedicinalProduct && ui->reason->currentText().isEmpty(),
         "Preparaadi põhise retsepti puhul peab olema valitud asendamatuse põhjus.", ui->reason},
        {medicine && missingTotal(ui->inputTotal), "Ravimi koguhulk on puudu.", ui->inputTotal},
        {device && missingTotal(ui->inputTotalDevice), "Meditsiiniseadme koguhulk on puudu.", ui->inputTotalDevice},
        {ui->recipeTypeEx->isChecked()
             && (ui->drugExText->toPlainText().isEmpty() || ui->textDosage->toPlainText().isEmpty()),
         "Ekstemporaalse retsepti salvestamiseks peab olema sisestatud ravimi kirjeldus ja selgitus.",
         ui->drugExText},
        {!device && ui->ravikuurityyp->currentText().startsWith(QLatin1Char('F'))
             && ui->ravikuuripikkus->text().isEmpty(),
         "Ravikuuri pikkus päevades puudub.", ui->ravikuuripikkus},
        {!device && ui->ravikuuriyhikarv->text().isEmpty(), "Ravikuuri ühikute arv puudub.", ui->ravikuuriyhikarv},
        {!device && ui->ravikuuriyhikyhik->currentText().isEmpty(), "Ravikuuri ühikute arvu ühik puudub.",
         ui->ravikuuriyhikyhik},
        {!device && ui->ravikuuriajayhik->text().isEmpty(), "Ravikuuri ajaühik puudub.", ui->ravikuuriajayhik},
        {!device && ui->ravikuuriajayhikyhik->currentText().isEmpty(), "Ravikuuri ajaühiku ühik puudub.",
         ui->ravikuuriajayhikyhik},
        {m_recipe.m_recipeId == 0 && Socket::user().phone().isEmpty() && m_recipe.m_doctorPhone.isEmpty(),
         "Arsti telefoni number on kohustuslik.\nSelle saate lisada kasutaja seadete all.", nullptr},
        {m_patient.patientCode().isEmpty(), "Kliendil puudub isikukood.\nPalun sisestage see kliendi seadete all.",
         nullptr},
        {m_recipe.m_recipeId == 0 && m_recipe.m_doctorCode.trimmed().isEmpty(),
         "Retsepti koostamiseks puudub arsti kood.\nSelle saate lisada kasutaja seadete all.", nullptr},
    };
    for (const Check &check : checks) {
        if (check.failed) {
            refuseSave(tr(check.text), check.focus);
            return false;
        }
    }
    return true;
}

// Copies the form into m_recipe and m_drug. Run it after checkForm, since it does not test the
// input itself. The drug is not yet put into m_recipe: on_recipeSave_clicked does that once the
// number of packages is known.
void RecipeDialog::fillRecipe()
{
    Model *model = Model::instance();
    m_recipe.m_type = ui->typeDigi->isChecked() ? 0 : 1;
    // 1 for a new prescription and 4 for a changed one; the opener reads it to decide whether to
    // reload.
    m_recipe.m_action = m_recipe.m_recipeId == 0 ? 1 : 4;
    m_recipe.m_recipeNumber = ui->inputRecipeId->text().toLatin1();

    const Data::User user = Socket::user();
    // Patient, doctor and clinic are written into a new prescription once. A later change keeps
    // them as they were, even when another user makes it.
    if (m_recipe.m_recipeId == 0) {
        m_recipe.m_appointId = m_appoint.appId();
        m_recipe.m_clientId = m_appoint.appPat().id();
        m_recipe.m_clientName = m_patient.fullName(false);
        m_recipe.m_clientAgeYear = m_patient.age();
        m_recipe.m_clientAgeMonth = quint8(m_patient.ageMonths());
        m_recipe.m_clientCode = m_patient.patientCode();
        CountryModel *countries = model->countryModel();
        QStringList address;
        // Empty parts are left out, so a patient without a postcode gets street, city and country
        // with no doubled comma.
        for (const QString &part : {m_patient.address(), RegionModel::name(m_patient.city()), m_patient.zip(),
                                    countries->country(m_patient.country()).m_name}) {
            if (!part.isEmpty())
                address << part;
        }
        m_recipe.m_clientAddress = address.join(QStringLiteral(", "));
        m_recipe.m_clientAddressCode = quint16(RegionModel::code(m_patient.regionCode()));

        Data::User doctor = user;
        if (doctor.license() == ResidentLicence && doctor.residentDoctor() != 0)
            doctor = model->doctorListModel()->user(quint16(doctor.residentDoctor()), true);
        m_recipe.m_doctorName = doctor.displayName(false);
        m_recipe.m_doctorCode = doctor.license();
        m_recipe.m_doctorSpeciality = doctor.param(QStringLiteral("speciality")).toByteArray();
        m_recipe.m_doctorPhone = doctor.phone().toLatin1();
        const Data::Clinic session = Socket::clinic();
        // The session's clinic is used if it has both numbers, otherwise the company.
        const Data::Clinic clinic = session.hasRegNoAndLicenceNo() ? session : Model::company();
        if (m_recipe.m_doctorPhone.isEmpty())
            m_recipe.m_doctorPhone = clinic.phone1();
        m_recipe.m_createdBy = quint16(user.id());
        // A paper prescription carries the clinic's full block, with name, address and
        // registration number on lines of their own. A digital one keeps the name set in the
        // constructor.
        if (ui->typePaper->isChecked())
            m_recipe.m_clinicInfo = clinic.name() + QLatin1Char('\n') + clinic.address() + QStringLiteral(", ")
                + RegionModel::name(clinic.city()) + QStringLiteral(", ") + clinic.zip() + QLatin1Char('\n')
                + QString::fromUtf8(clinic.regNo());
        const Data::Country country = countries->country(m_patient.country());
        // For patients from a member state who have that insurance. The patient's record holds the
        // country as an id, while the prescription needs its code, so "elc" is converted and the
        // other keys are copied as they are.
        if (country.m_id != 0 && country.m_el && m_patient.hasEuInsurance()) {
            m_recipe.setParameterOrRemove(
                QStringLiteral("elc"),
                QString::fromLatin1(
                    countries->country(uint(m_patient.parameter(QStringLiteral("elc")).toInt())).m_code));
            for (const char *key : {"elt", "eli", "elf", "elto", "elco", "eln"})
                m_recipe.setParameterOrRemove(QLatin1String(key), m_patient.parameter(QLatin1String(key)));
        }
    }

    m_recipe.m_diagnoseCode = ui->inputDiagnosisCode->text().toLatin1();
    m_recipe.m_diagnoseDesc = ui->inputDiagnosisDesc->text();
    // Text that is no number becomes 0, meaning no discount.
    m_recipe.m_discountCode = quint8(ui->inputDiscount->text().toInt());
    m_recipe.m_noWork = 0;
    m_recipe.m_replaceableReason = ui->reason->currentText();
    m_recipe.m_replaceableCode = rowCode(ui->reason);
    m_recipe.setParameterOrRemove(QStringLiteral("licCode"), rowCode(ui->noPermit));
    // Takes the first character of the entry, so entries must begin with a one-digit number; the
    // constructor finds the stored entry by the same beginning.
    m_recipe.m_repeat = quint8(ui->inputRepeat->currentText().left(1).toInt());
    m_recipe.m_treatmentType = ui->ravikuurityyp->currentText();
    const auto decimal = [](const QLineEdit *edit) { return edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')); };
    m_recipe.m_treatmentLength = decimal(ui->ravikuuripikkus);
    m_recipe.m_treatmentAmount = decimal(ui->ravikuuriyhikarv).toDouble();
    m_recipe.m_treatmentTimes = decimal(ui->ravikuuriajayhik).toDouble();
    m_recipe.m_treatmentUnit = rowCode(ui->ravikuuriyhikyhik);
    m_recipe.m_treatmentTimeUnit = rowCode(ui->ravikuuriajayhikyhik);
    m_recipe.m_valid = quint8(ui->inputValid->value());
    m_drug.setDrugUnitTotal(ui->inputTotal->text().replace(QLatin1Char(','), QLatin1Char('.')).toLatin1());
    // The chosen category has the last word on the drug's type, whatever was picked before.
    if (ui->recipeTypeEx->isChecked()) {
        m_drug.setType(Data::Drug::Extemporaneous);
        m_drug.setFormId(rowCode(ui->drugType).toInt());
        m_drug.setDrugForm(ui->drugType->currentText());
        m_recipe.m_info = ui->textDosage->toPlainText();
        m_drug.setATCname(ui->drugExText->toPlainText());
    } else if (ui->recipeTypeDevice->isChecked()) {
        m_drug.setType(Data::Drug::MedicalDevice);
        // Replaces the total set above, which came from the medicine page.
        m_drug.setDrugUnitTotal(ui->inputTotalDevice->text().replace(QLatin1Char(','), QLatin1Char('.')).toLatin1());
        m_recipe.m_dosage = ui->textDevice->toPlainText();
        // isHidden asks whether the widget itself was hidden, so the answer is right even when the
        // dialog is not on screen at the moment.
        if (!ui->deviceChangeWidget->isHidden())
            m_recipe.setParameterOrRemove(QStringLiteral("devChgReason"), rowCode(ui->deviceChangeReason));
    } else {
        m_recipe.m_dosage = ui->textDosage->toPlainText();
    }
    QByteArray email = user.email();
    if (email.isEmpty())
        email = Model::billingClinic(m_appoint.appClinicId(), false).email();
    m_recipe.setParameter(QStringLiteral("email"), QString::fromUtf8(email));
}

// The server's own reason goes with the failure, so that the doctor knows what to mend before trying again.
QString RecipeDialog::saveFailedText() const
{
    return m_refusal.isEmpty() ? tr(SaveFailed) : tr(SaveFailed) + QStringLiteral("\n\n") + m_refusal;
}

// Sends m_recipe and waits for the answer. True means that the server stored it; on false the form
// stays as it is and m_refusal holds the server's reason, if it gave one. Pass null for `stored`
// when the returned record is not needed.
bool RecipeDialog::store(int action, Data::Recipe *stored)
{
    Socket *link = Socket::instance();
    if (!link)
        return false;
    Data::Request request(Data::RecipeType, action, QVariant::fromValue(m_recipe), QString());
    // A save whose answer was lost may have been stored. Saved again as it was, it goes under its
    // first id and the server answers from its memory; with the form changed, that first save is
    // learned before, and the change then changes what it stored: never a second prescription.
    if (m_saves.unknown() && !m_saves.isSame(request)) {
        const Data::Response first = link->call(this, m_saves.first(), 10000);
        // The earlier save still has no answer, so its outcome remains unknown and nothing new is
        // sent. An older refusal is cleared, since it does not explain this failure.
        if (!SaveAttempts::answered(first)) {
            m_refusal.clear();
            return false;
        }
        m_saves.settle();
        const Data::Recipe was = first.data().value<Data::Recipe>();
        // Example: the first save of a new prescription was in fact stored under id 57. m_recipe
        // takes 57 and action 4, and the request becomes a change of that record. If the first
        // save was refused, the request goes out as it was built.
        if (first.status() == Data::StatusSuccess && m_recipe.m_recipeId == 0 && was.m_recipeId != 0) {
            m_recipe.m_recipeId = was.m_recipeId;
            m_recipe.m_action = 4;
            request = Data::Request(Data::RecipeType, Data::ChangeAction, QVariant::fromValue(m_recipe), QString());
        }
    }
    const Data::Response resp = link->call(this, m_saves.next(request), 10000);
    if (SaveAttempts::answered(resp))
        m_saves.settle();
    m_refusal = resp.status() == Data::StatusSuccess ? QString() : resp.parameter(QStringLiteral("error")).toString();
    if (resp.status() != Data::StatusSuccess)
        return false;
    // What the form holds is stored: closing it now loses nothing (a forwarding may still fail).
    if (m_edits)
        m_edits->reset();
    if (stored)
        *stored = resp.data().value<Data::Recipe>();
    return true;
}

// While a print is pending the dialog stays open, because on_recipePrint_clicked still has to
// print and closes it afterwards.
void RecipeDialog::closeAccepted()
{
    if (m_printRequested)
        return;
    accept();
}

// Checks, collects and stores the form, then starts forwarding a digital prescription. The method
// returns while the first query is under way; the rest happens in receivedResponse and the methods
// it calls.
void RecipeDialog::on_recipeSave_clicked()
{
    if (!checkForm())
        return;
    fillRecipe();
    const int kind = m_drug.type();
    // The number of packages is the total divided by a package's content, so a missing content
    // must stop the save before the division.
    if ((kind == Data::Drug::MedicinalProduct || kind == Data::Drug::MedicalDevice)
        && !nonZero(m_drug.drugContentAmount())) {
        refuseSave(tr("Pakendi sisu kogus puudub, pakendite arvu ei saa arvutada."), nullptr);
        return;
    }
    // Whole packages are prescribed: a total of 30 from packages of 20 is 1.5, rounded up to 2.
    if (kind == Data::Drug::MedicinalProduct || kind == Data::Drug::MedicalDevice)
        m_drug.setDrugAmount(std::ceil(m_drug.drugUnitTotal().toDouble() / m_drug.drugContentAmount()));
    m_recipe.m_drug = m_drug;

    Data::Recipe stored;
    if (!store(m_recipe.m_recipeId == 0 ? Data::AddAction : Data::ChangeAction, &stored)) {
        refuseSave(saveFailedText(), nullptr);
        return;
    }
    if (m_recipe.m_type == 1) {
        closeAccepted();
        return;
    }
    // A digital prescription forwards only once the server stored it.
    if (stored.m_recipeId == 0) {
        refuseSave(tr(SaveFailed), nullptr);
        return;
    }
    // The server's copy brings the id, so pressing save again changes this prescription instead of
    // adding another.
    m_recipe = stored;
    // Already at the Fund: this happens when the store after the confirmation failed and the
    // doctor saves again. Storing was then all that was left to do.
    if (m_recipe.m_xtee) {
        closeAccepted();
        return;
    }
    // If one of the queries fails, the dialog stays open and this button starts the forwarding
    // again.
    ui->recipeSave->setText(tr("Edasta Tervisekassasse"));
    // Interactions concern medicines, so a device goes straight to the discount query.
    const bool device = m_recipe.m_drug.type() == Data::Drug::MedicalDevice;
    if (device)
        sendQuery(tr("Retsepti soodustuse küsimine Tervisekassast."), MispXteeDialog::Query::PrescriptionDiscount, m_recipe.m_clientCode);
    else
        sendQuery(tr("Koostoimete päring Tervisekassast."), MispXteeDialog::Query::PrescriptionInteractions, m_recipe.m_clientCode);
}

void RecipeDialog::sendQuery(const QString &title, MispXteeDialog::Query query, const QByteArray &ssid)
{
    // The frame is made once and kept for the whole chain. Connecting on later calls too would
    // deliver an answer several times.
    if (!m_xteeDialog) {
        m_xteeDialog = new MispXteeDialog(title, this);
        connect(m_xteeDialog, &MispXteeDialog::receivedResponse, this, &RecipeDialog::receivedResponse);
    } else {
        m_xteeDialog->setTitle(title);
    }
    // Failures of earlier queries were cleared when they were shown, so a text found here means
    // that the session cannot query.
    if (!m_xteeDialog->errorText().isEmpty()) {
        showQueryFailure(m_xteeDialog->errorText());
        return;
    }
    m_xteeDialog->show();
    // m_recipe is copied into the query at this moment; changes that the Fund should see, such as
    // m_doctorAgree, must be made before the call.
    m_xteeDialog->setService(query, ssid, QVariant::fromValue(m_recipe));
    m_xteeDialog->sendRequest(true);
}

// Messages belong to the opener's window, or to this dialog when it has no parent. The cast is
// needed because the method is const and callers want a changeable widget.
QWidget *RecipeDialog::answerParent() const
{
    return parentWidget() ? parentWidget()->window() : const_cast<RecipeDialog *>(this);
}

// Clears the error after showing it; left in place, it would make sendQuery refuse the next query
// with the old text.
void RecipeDialog::showQueryFailure(const QString &text)
{
    Notifier::warning(answerParent(), tr("Retseptid"), tr("Retsepti päring ebaõnnestus:\n%1").arg(text));
    if (m_xteeDialog)
        m_xteeDialog->clearQueryError();
}

// Takes the answers of all queries sent from here. It deals with failures common to them, then
// picks the handler by the list name that the frame attaches to the answer.
void RecipeDialog::receivedResponse(Data::Response resp)
{
    m_xteeDialog->hide();
    // There are two signs of failure: the status, with the reason in the data, or a text from the
    // frame, for example when signing failed although the server had answered with success.
    if (resp.status() != Data::StatusSuccess || !m_xteeDialog->errorText().isEmpty()) {
        showQueryFailure(m_xteeDialog->errorText().isEmpty() ? resp.data().toString() : m_xteeDialog->errorText());
        return;
    }
    m_xteeDialog->clearQueryError();
    QDomDocument document;
    // The content is parsed without namespace processing, so elements are found by their tag names
    // as written.
    if (!document.setContent(resp.parameter(QStringLiteral("content")).toString(), false)) {
        showQueryFailure(tr(NoContent));
        return;
    }
    const QDomElement body = document.elementsByTagName(QStringLiteral("keha")).item(0).toElement();
    if (body.isNull()) {
        showQueryFailure(tr(NoBody));
        return;
    }
    const QString list = resp.parameter(QStringLiteral("list")).toString();
    if (list == QLatin1String("retsept_toimeaine"))
        interactionsAnswer(body);
    else if (list == QLatin1String("retsept_soodustus"))
        discountAnswer(body);
    else if (list == QLatin1String("retsept_kinnita"))
        confirmationAnswer(body);
    else if (list == QLatin1String("retsept_staatus"))
        statusAnswer(body);
    else if (list == QLatin1String("retsept_tyhista"))
        cancellationAnswer(body);
}

// First step of the chain. A notice stops the forwarding, apart from the two codes passed over
// here; found interactions are left to the doctor to judge.
void RecipeDialog::interactionsAnswer(const QDomElement &body)
{
    QStringList notices;
    for (const QDomElement &notice : childrenOf(body, QStringLiteral("teated"))) {
        const QString code = Data::xmlPathText(notice, QStringLiteral("kood"));
        if (code != QLatin1String("ZKT.006") && code != QLatin1String("ZKT.005"))
            notices << Data::xmlPathText(notice, QStringLiteral("tekst"));
    }
    if (!notices.isEmpty()) {
        showQueryFailure(notices.join(QLatin1Char('\n')));
        return;
    }
    QStringList interactions;
    for (const QDomElement &interaction : childrenOf(body, QStringLiteral("koostoimed")))
        interactions << Data::xmlPathText(interaction, QStringLiteral("tagajarg"));
    if (!interactions.isEmpty()) {
        const auto answer = Questions::ask(
            answerParent(), tr(TitleSave),
            tr("Retsepti salvestamine õnnestus, kuid leiti koostoimeid:\n\n%1\n\nKas soovite retsepti edastada?")
                .arg(interactions.join(QLatin1Char('\n'))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // On No the prescription stays stored but is not forwarded; the save button can start the
        // forwarding later.
        if (answer != QMessageBox::Yes)
            return;
        // Set before the next query, so that the discount and confirmation queries carry the
        // doctor's consent.
        m_recipe.m_doctorAgree = true;
    }
    sendQuery(tr("Retsepti soodustuse küsimine Tervisekassast."), MispXteeDialog::Query::PrescriptionDiscount, m_recipe.m_clientCode);
}

// Second step. Without a rate it goes straight on to the confirmation, with one it asks for a yes
// or no, and with several it lets the doctor pick a row.
void RecipeDialog::discountAnswer(const QDomElement &body)
{
    QStringList entries;
    for (const QDomElement &rate : childrenOf(body, QStringLiteral("soodusmaar"))) {
        // An entry is rate, condition code and condition text joined by bars, with the quantity as
        // a fourth part when the Fund gave one. parts.value(3) is empty for entries without it.
        QString entry = QStringLiteral("%1|%2|%3").arg(Data::xmlPathText(rate, QStringLiteral("soodusmaar")),
                                                       Data::xmlPathText(rate, QStringLiteral("vajalikud_tingimused")),
                                                       Data::xmlPathText(rate, QStringLiteral("vajalikud_tingimused_text")));
        const QString quantity = Data::xmlPathText(rate, QStringLiteral("meditsiiniseade/kogus"));
        if (!quantity.isEmpty())
            entry += QLatin1Char('|') + quantity;
        entries << entry;
    }
    if (entries.isEmpty()) {
        sendConfirmation();
        return;
    }
    if (entries.size() == 1) {
        applyDiscount(entries.first().split(QLatin1Char('|')));
        const auto answer = Questions::ask(
            answerParent(), tr(TitleSave),
            tr("Retsepti soodustuse protsent on: %1\n\nKas soovite retsepti edastada?").arg(m_recipe.m_discountCode),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            sendConfirmation();
        return;
    }

    // The box lives on the stack and owns the table, so the table must be read before the method
    // ends.
    QMessageBox box(QMessageBox::Information, tr(TitleSave), tr("Vali soodustuse tingimus:"),
                    QMessageBox::Save | QMessageBox::Cancel, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *table = new QTableWidget(entries.size(), 4, &box);
    table->setObjectName(QStringLiteral("discountTable"));
    table->setHorizontalHeaderLabels({tr("Soodustuse %"), tr("Tingimus"), tr("Kirjeldus"), QString()});
    table->verticalHeader()->hide();
    for (int row = 0; row < entries.size(); ++row) {
        const QStringList parts = entries.at(row).split(QLatin1Char('|'));
        table->setItem(row, 0, new QTableWidgetItem(QString::number(parts.value(0).toInt())));
        table->setItem(row, 1, new QTableWidgetItem(parts.value(1)));
        auto *description = new QTableWidgetItem(parts.value(2));
        description->setToolTip(parts.value(2));
        table->setItem(row, 2, description);
        table->setItem(row, 3, new QTableWidgetItem(parts.value(3)));
    }
    table->setColumnWidth(0, 80);
    table->setColumnWidth(1, 60);
    table->setColumnWidth(2, 550);
    // The hidden column carries the quantity, so the selected row holds everything applyDiscount
    // needs.
    table->setColumnHidden(3, true);
    table->setMinimumSize(700, 120);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(table, 1, 2);
    const bool saved = discountChoice() ? discountChoice()(&box, table) : box.exec() == QMessageBox::Save;
    // Saving with no row selected ends like a cancel: nothing is applied and nothing is forwarded.
    if (!saved || table->selectionModel()->selectedRows().isEmpty())
        return;
    const int row = table->currentRow();
    QStringList parts;
    // Reads the row back in the column order 0 to 3, which is the order of the parts that
    // applyDiscount expects.
    for (int column = 0; column < 4; ++column)
        parts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    applyDiscount(parts);
    sendConfirmation();
}

// Medicines and devices have their own discount field; both are written, so the visible page is
// right either way.
void RecipeDialog::showDiscount()
{
    const QString discount = QString::number(m_recipe.m_discountCode);
    ui->inputDiscount->setText(discount);
    ui->inputDiscountDevice->setText(discount);
}

// Takes the four parts of a discount entry into m_recipe and shows the rate. The last part may
// change how many packages are prescribed.
void RecipeDialog::applyDiscount(const QStringList &parts)
{
    m_recipe.m_discountCode = quint8(parts.value(0).toInt());
    m_recipe.setParameterOrRemove(QStringLiteral("discountCode"), parts.value(1));
    m_recipe.setParameterOrRemove(QStringLiteral("discountDesc"), parts.value(2));
    showDiscount();
    const double quantity = parts.value(3).toInt();
    Data::Drug drug = m_recipe.m_drug;
    // A missing quantity reads as 0 and changes nothing. Otherwise the total follows the number of
    // packages: with 2 packages of 20 and a quantity of 3, the amount becomes 3 and the total
    // "60".
    if (quantity != 0 && !sameAmount(quantity, drug.drugAmount())) {
        drug.setDrugAmount(quantity);
        drug.setDrugUnitTotal(QByteArray::number(drug.drugAmount() * drug.drugContentAmount(), 'g', 6));
        m_recipe.m_drug = drug;
    }
}

void RecipeDialog::sendConfirmation()
{
    sendQuery(tr("Retsepti edastamine Tervisekassasse."), MispXteeDialog::Query::PrescriptionConfirm, m_recipe.m_clientCode);
}

// Last step of the chain. A prescription in the answer means that it was issued, and errors beside
// it are just notes; without one the errors decide what happens.
void RecipeDialog::confirmationAnswer(const QDomElement &body)
{
    const QDomNode prescription = body.firstChildElement(QStringLiteral("retsept")).firstChild();
    const QList<QDomElement> errors = childrenOf(body, QStringLiteral("vead"));
    if (!prescription.isNull()) {
        m_recipe.m_recipeNumber = Data::xmlPathText(prescription, QStringLiteral("retseptinumber")).toLatin1();
        m_recipe.m_xtee = true;
        m_recipe.m_action = 4;
        QStringList notes;
        for (const QDomElement &error : errors) {
            const QString code = Data::xmlPathText(error, QStringLiteral("kood"));
            // Of the errors that come with an issued prescription, these two codes are shown to
            // the doctor, after the store has succeeded.
            if (code == QLatin1String("560") || code == QLatin1String("713"))
                notes << Data::xmlPathText(error, QStringLiteral("selgitus"));
            // Issued without a discount: the stored prescription says so, not the rate that was asked for.
            if (code == QLatin1String("560")) {
                m_recipe.m_discountCode = 0;
                m_recipe.setParameterOrRemove(QStringLiteral("discountCode"), QString());
                m_recipe.setParameterOrRemove(QStringLiteral("discountDesc"), QString());
                showDiscount();
            }
        }
        saveAfterConfirmation(notes.join(QLatin1Char('\n')));
        return;
    }
    if (errors.isEmpty()) {
        showQueryFailure(tr(Unreadable));
        return;
    }
    QString message;
    bool changeReason = false;
    for (const QDomElement &error : errors) {
        const QString code = Data::xmlPathText(error, QStringLiteral("kood"));
        const QString explanation = Data::xmlPathText(error, QStringLiteral("selgitus"));
        if (code == QLatin1String("794") || code == QLatin1String("572")) {
            message = explanation;
        } else if (code == QLatin1String("786")) {
            message += QStringLiteral("\n\n") + tr("Kas soovite lisada müügiseadme muutmise põhjuse?");
            // The question is asked when the error has an explanation; the flag is what leads to
            // it below.
            if (!explanation.isEmpty())
                changeReason = true;
        }
    }
    if (changeReason) {
        const auto answer = Questions::ask(answerParent(), tr(TitleSave), message, QMessageBox::Yes | QMessageBox::No,
                                           QMessageBox::Yes);
        // The reason field is made visible so that fillRecipe reads it at the next save, and the
        // form is unlocked. m_recipe is not marked as forwarded on this path, so that save
        // forwards again.
        if (answer == QMessageBox::Yes) {
            ui->deviceChangeWidget->setVisible(true);
            on_recipeChange_clicked();
            ui->deviceChangeReason->setFocus();
        }
        return;
    }
    m_recipe.m_xtee = true;
    m_recipe.m_action = 4;
    saveAfterConfirmation(message);
}

// Stores what the Fund decided. The message is shown after success, since the prescription is
// complete when both sides have it.
void RecipeDialog::saveAfterConfirmation(const QString &message)
{
    if (!store(Data::ChangeAction, nullptr)) {
        // The Fund's number stays in the editor: saving again stores it without a second forwarding.
        Notifier::warning(answerParent(), tr(TitleSave), saveFailedText());
        // fillRecipe takes the number from this field, so it must show the Fund's number;
        // otherwise the next save would overwrite it with what stood there before.
        ui->inputRecipeId->setText(QString::fromLatin1(m_recipe.m_recipeNumber));
        ui->recipeSave->setText(tr("Salvesta"));
        ui->recipeSave->setEnabled(true);
        m_printRequested = false;
        return;
    }
    Notifier::information(answerParent(), tr(TitleSave), tr("Retsepti edastamine õnnestus!\n\n%1").arg(message));
    closeAccepted();
}

// Shows the status to the user and leaves m_recipe as it is.
void RecipeDialog::statusAnswer(const QDomElement &body)
{
    const QString status = Data::xmlPathText(body, QStringLiteral("retseptiinfo/staatus"));
    if (status.isEmpty()) {
        showQueryFailure(tr("Staatus teadmata"));
        return;
    }
    Notifier::warning(answerParent(), tr("Retsepti staatus"),
                      tr("Retsepti staatuse pärimine Tervisekassast õnnestus.\n\nRetsepti staatus on: %1").arg(status));
}

void RecipeDialog::on_recipeStatus_clicked()
{
    if (m_recipe.m_recipeId == 0 || !m_recipe.m_xtee)
        return;
    // Sent without a personal code; the prescription travels in the query's data.
    sendQuery(tr("Retsepti staatuse küsimine Tervisekassast."), MispXteeDialog::Query::PrescriptionStatus, QByteArray());
}

// Cancels after asking for a reason. A prescription that is not forwarded is cancelled on the
// server alone; a forwarded one goes to the Fund, and cancellationAnswer continues from there.
void RecipeDialog::on_recipeClear_clicked()
{
    if (m_recipe.m_recipeId == 0)
        return;
    // The Fund has already cancelled it and just the server's part failed, so neither the reason
    // nor the Fund is asked again.
    if (m_fundCancelled) {
        storeCancellation();
        return;
    }
    // One entry per text; a later row's code wins, and the texts come in code-unit order.
    QMap<QString, QString> reasons;
    QSqlQuery query;
    query.exec(QStringLiteral("SELECT desc1,desc2 FROM drugs_settings WHERE `code` = 'rets_annul' ORDER BY desc3"));
    while (query.next())
        reasons.insert(query.value(1).toString(), query.value(0).toString());
    QString chosen;
    if (reasonChoice()) {
        chosen = reasonChoice()(this, reasons.keys());
    } else {
        bool ok = false;
        chosen = QInputDialog::getItem(this, tr("Retsepti tühistamine"), tr("Tühistamise põhjus:"), reasons.keys(), 0,
                                       false, &ok);
        if (!ok)
            chosen.clear();
    }
    // An empty choice means cancelled. The second test also stops a text that is not in the list,
    // which the hook could return.
    if (chosen.isEmpty() || !reasons.contains(chosen))
        return;
    // Both the text and its code are kept, and set before the query so that they travel with it.
    m_recipe.m_deletedComment = chosen;
    m_recipe.setParameter(QStringLiteral("dcc"), reasons.value(chosen));
    if (m_recipe.m_xtee) {
        sendQuery(tr("Retsepti tühistamine Tervisekassas."), MispXteeDialog::Query::PrescriptionCancel, QByteArray());
        return;
    }
    m_recipe.m_action = 2;
    if (!store(Data::DeleteAction, nullptr)) {
        Notifier::warning(this, tr("Retsepti tühistamine"), tr(CancelFailed));
        return;
    }
    accept();
}

// Remembers that the Fund's part is done before storing, so a failed store can be repeated by the
// cancel button without a second query.
void RecipeDialog::cancellationAnswer(const QDomElement &body)
{
    m_fundCancelled = true;
    QString explanation;
    for (const QDomElement &error : childrenOf(body, QStringLiteral("vead"))) {
        // The explanation of this one code is kept in a member, so that it can still be shown when
        // the store succeeds at a later attempt.
        if (Data::xmlPathText(error, QStringLiteral("kood")) == QLatin1String("709"))
            explanation = Data::xmlPathText(error, QStringLiteral("selgitus"));
    }
    m_cancelExplanation = explanation;
    storeCancellation();
}

// On failure the dialog stays open, so that the user can press cancel again.
void RecipeDialog::storeCancellation()
{
    m_recipe.m_action = 2;
    if (!store(Data::DeleteAction, nullptr)) {
        Notifier::warning(answerParent(), tr("Retsepti tühistamine"), tr(CancelFailed));
        return;
    }
    Notifier::information(answerParent(), tr(TitleSave), tr("Retsepti tühistamine õnnestus!\n\n%1").arg(m_cancelExplanation));
    accept();
}

// Unlocks a stored prescription for changes. It is also called from confirmationAnswer when the
// Fund wants a reason added for a device.
void RecipeDialog::on_recipeChange_clicked()
{
    ui->inputDiagnosisCode->setEnabled(true);
    ui->inputValid->setEnabled(true);
    // Line edits are left out of this loop on purpose of the lock: the patient, doctor and clinic
    // fields stay closed, and those that may change are opened by name below.
    for (QWidget *field : findChildren<QWidget *>()) {
        if (qobject_cast<QTextEdit *>(field) || qobject_cast<QRadioButton *>(field)
            || qobject_cast<QCheckBox *>(field) || qobject_cast<QComboBox *>(field))
            field->setEnabled(true);
    }
    // These act on the prescription as stored, which no longer matches the form once editing
    // starts.
    ui->recipeClear->setEnabled(false);
    ui->recipeStatus->setEnabled(false);
    ui->recipeChange->setEnabled(false);
    ui->recipePrint->setEnabled(false);
    ui->recipeSave->setEnabled(true);
    for (QWidget *field : std::initializer_list<QWidget *>{ui->inputAgent, ui->inputDrug, ui->inputDevice,
                                                           ui->inputTotal, ui->inputTotalDevice, ui->reason,
                                                           ui->inputRepeat, ui->ravikuuriyhikarv,
                                                           ui->ravikuuriajayhik, ui->ravikuuripikkus})
        field->setEnabled(true);
    // The number is typed in for paper; a digital prescription gets its number from the Fund.
    if (ui->typePaper->isChecked())
        ui->inputRecipeId->setEnabled(true);
}

// A stored prescription is printed as it is held. A new one is saved first and printed when the
// save succeeded.
void RecipeDialog::on_recipePrint_clicked()
{
    Print *print = Print::instance();
    if (m_recipe.m_recipeId != 0) {
        if (print)
            print->print(Print::RECIPE, QVariant::fromValue(m_recipe), Print::UserMode, nullptr);
        return;
    }
    // The flag spans the save: it keeps closeAccepted from closing the dialog, and refuseSave
    // clears it. What it holds afterwards tells whether to print.
    m_printRequested = true;
    on_recipeSave_clicked();
    if (!m_printRequested)
        return;
    // The paper path does not take over the server's copy, so the creation time may still be
    // unset; the printout needs a date.
    if (!m_recipe.m_createdTime.date().isValid())
        m_recipe.m_createdTime = Socket::dateTime();
    if (print)
        print->print(Print::RECIPE, QVariant::fromValue(m_recipe), Print::UserMode, nullptr);
    m_printRequested = false;
    accept();
}
