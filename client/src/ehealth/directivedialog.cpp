/*
 * Shows one referral on a stack with a page for each kind, fills a new one from the patient, the
 * doctor and the clinic, and saves what was typed. m_directive is the shared state: load()
 * prepares it and fills the widgets, and the save methods copy the widgets back into it. The
 * digital page waits for the server to store the referral and can then forward it to the national
 * system; the other pages write the record to the link without waiting for a reply. Printing a new
 * referral saves it first, and m_printAfterSave then decides who closes the dialog.
 */
#include "client/src/ehealth/directivedialog.h"

#include "client/src/bills/clinicpricemodels.h"
#include "client/src/bills/priceitem.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/ehealth/directiveanswerdialog.h"
#include "client/src/ehealth/directivedigiwidget.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/print/print.h"
#include "data/records/directiveanswer.h"
#include "data/records/healthfund.h"
#include "data/records/rawaddress.h"
#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "ui_directivedialog.h"

#include <QCheckBox>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QStackedWidget>
#include <QTextEdit>
#include "client/src/kit/wiring.h"

// Q_INIT_RESOURCE has to be expanded outside any namespace, so this function stands apart from the
// unnamed namespace below and the constructor calls it.
static void initDirectiveResources()
{
    Q_INIT_RESOURCE(ehealth);
}

namespace {

// An address's parts joined by ", "; a missing part leaves no stray comma on the printed referral.
QString addressLine(const QStringList &parts)
{
    QStringList present;
    for (const QString &part : parts) {
        // Trimming decides both whether a part counts and what is written: {"Town", "  ", " Street
        // 1 "} gives "Town, Street 1", and blank parts alone give an empty text.
        if (!part.trimmed().isEmpty())
            present << part.trimmed();
    }
    return present.join(QStringLiteral(", "));
}

// A doctor with this licence and a non-zero residentDoctor() is replaced in fillNew() by the
// doctor that id names, so this value does not end up on such a referral.
const QByteArray DirectiveResidentLicence = "DXXXXX";
// The constructor adds the digital page after the pages of the form file, so this index holds only
// while that file defines pages 0 to 3; a page added there has to move it. load() and
// on_directiveSave_clicked() look for the widget instead, but on_directiveEdit_clicked() compares
// this number.
constexpr int DirectivePageDigi = 4;
constexpr int DirectiveStoreTimeout = 20000;
// sendWaiting() takes this and the next value in milliseconds: forwarding may last a minute, while
// the list of answers is given up after five seconds.
constexpr int DirectiveForwardTimeout = 60000;
constexpr int DirectiveAnswersTimeout = 5000;

// These are only marked for translation here, in the dialog's context; tr() translates them where
// they are used, because a static is set up before a translator can be installed.
const char *const DirectiveSaveTitle = QT_TRANSLATE_NOOP("DirectiveDialog", "Saatekirja salvestamine");
const char *const DirectiveDigiSaveTitle = QT_TRANSLATE_NOOP("DirectiveDialog", "Digisaatekirja salvestamine");

// The imaging page's keys, in the order they are written.
struct DirectiveImagingKey
{
    // The spelling under which referrals hold the value. It often differs from the widget's name,
    // and changing it would make referrals stored under the old key show the field empty.
    const char *key;
    // Object name in the form file. It is looked up at run time and the found widget is used
    // straight away, so it has to match exactly and be of the kind that the next field says.
    const char *widget;
    // True for a check box, kept as the number of its state; false for a line edit, kept as its
    // text.
    bool check;
};

// fillForm() and directiveSaveDiagSaatekiri() both walk this table, so a row added here is shown
// as well as saved.
const DirectiveImagingKey DirectiveImagingKeys[] = {
    {"optg", "checkBox_PTG", true},
    {"ptg_bitw", "checkBox_PTG_bitewing", true},
    {"ptg_segment", "checkBox_PTG_segment", true},
    {"ptg_tolgend", "checkBox_PTG_ylesv_tolgend", true},
    {"pth_bitw_text", "lineEdit_PTG_bitewing_piirkonna_tapsustus", false},
    {"ptg_segment_text", "lineEdit_PTG_segment_piirkonna_tapsustus", false},
    {"ceph", "checkBox_CEPH", true},
    {"ceph_moodis", "checkBox_CEPH_moodistus", true},
    {"ceph_ylesv", "checkBox_CEPH_yles_tolgend", true},
    {"ceph_m_text", "lineEdit_CEPH_moodistuse_tapsustus", false},
    {"checkBox_TMJ", "checkBox_TMJ", true},
    {"checkBox_TMJ_suu_maks", "checkBox_TMJ_suu_maks", true},
    {"checkBox_TMJ_suu_pool", "checkBox_TMJ_suu_pool", true},
    {"checkBox_TMJ_yles_tolgend", "checkBox_TMJ_yles_tolgend", true},
    {"3d", "checkBox_3D", true},
    {"3d_desc", "lineEdit_3D_tapsustus", false},
    {"pa_ulesvott", "checkBox_PA_ulesvott", true},
    {"ap_ulesvott", "checkBox_AP_ulesvott", true},
    {"ap_pa_tolgend", "checkBox_AP_PA_ylesvott_tolgend", true},
    {"fotod", "checkBox_fotod", true},
    {"f_suuval", "checkBox_fotod_suuvalised", true},
    {"f_suusis", "checkBox_fotod_suusisesed", true},
    {"mudelid", "checkBox_mudelid", true},
    {"mudelid_ulem", "checkBox_mudelid_ulemised", true},
    {"mudelid_alum", "checkBox_mudelid_alumised", true},
    {"mudelid_valjaloikega", "checkBox_mudelid_valjaloikega", true},
    {"mudelid_valjaloiketa", "checkBox_mudelid_ilmavaljaloiketa", true},
    {"mudelid_3shape", "checkBox_3Shape_model", true},
};

// On the sleep study page the widget's object name is also the parameter's name, here and in the
// two lists below. Renaming a widget in the form file therefore changes the stored format too, and
// older referrals would lose that field on screen.
const char *const DirectiveSleepChecks[] = {"checkBox_EEG",      "checkBox_EOG",       "checkBox_EMG",
                                            "checkBox_EKG",      "checkBox_ninasuu",   "checkBox_rindkere",
                                            "checkBox_norskamis", "checkBox_kehaasend", "checkBox_pulssoks",
                                            "checkBox_jasemeliigutused", "checkBox_videoka"};
// Kept as "yyyy-MM-dd" texts; fillNew() presets both under the same names with the server's date.
const char *const DirectiveSleepDates[] = {"dateEdit_uuringu_kuupaev", "dateEdit_l2biv_kuupaev"};
// The texts in the order they are written; the first text box sits among the line edits.
const char *const DirectiveSleepTexts[] = {
    "lineEdit_tehniku_nimi_3",
    "lineEdit_arsti_nimi_4",
    "textEdit_ylev_unealastest_kaebustest",
    "lineEdit_ylduneaeg_h_8",
    "lineEdit_esimene_virgumine_p2rast_uinumist_min_9",
    "lineEdit_une_efektiivsus_10",
    "lineEdit_2rkamiste_arv_une_jooksul_11",
    "lineEdit_n1_faasile_eelnev_periood_min_12",
    "lineEdit_n2_faasile_eelnev_periood_min_13",
    "lineEdit_n3_faasile_eelnev_periood_min_14",
    "lineEdit_rem_faasile_eelnev_periood_min_15",
    "lineEdit_uuringul_salvestatud_unestaadiumite_proportsioonid_16",
    "lineEdit_n1_osakaal__17",
    "lineEdit_n2_osakaal__18",
    "lineEdit_n3_osakaal__19",
    "lineEdit_rem_osakaal__20",
    "lineEdit_ahi_apnoe_h_popnoede_arv_hes_unetunnis_h__21",
    "lineEdit_obstruktiivsed_apnoe_episoodid_h__22",
    "lineEdit_tsentraalsed_apnoe_episoodid_h__23",
    "lineEdit_h_popnoe_episoodid_h__24",
    "lineEdit_odi_h__25",
    "lineEdit_keskmine_hapniku_osar_hu_langus__26",
    "lineEdit_madalaim_hapniku_osar_hu_langus__27",
    "lineEdit_k_rgeim_s_damel_gi_sagedus_l_ki_minutis__28",
    "lineEdit_madalaim_s_damel_gi_sagedus_l_ki_minutis__29",
    "lineEdit_brad_kardia_tahh_kardia_indeks__30",
    "lineEdit_oks_hemoglobiini_keskmine_tase__31",
    "lineEdit_madalaim_oks_hemoglobiini_tase__32",
    "lineEdit_norskamise_episoode__33",
    "lineEdit_norskamise_puhune_p_hiline_kehaasend__34",
    "lineEdit_j_semete_liigutuste_arv_h__35",
    "lineEdit_plms_h__36",
    "lineEdit_verer_hk_mmhg_htul_37",
    "lineEdit_verer_hk_mmhg_hommikul_38",
    "textEdit_j2reldus",
    "textEdit_raviplaan",
    "textEdit_signatuur",
};

// The quick bill's studies: the block heads whose tool tips carry the service codes.
const char *const DirectiveBilledStudies[] = {"checkBox_PTG",         "checkBox_CEPH",  "checkBox_3D",
                                              "checkBox_PA_ulesvott", "checkBox_fotod", "checkBox_mudelid"};

// The quick bill comes from outside through setQuickBill(). While it is empty, load() keeps the
// button hidden and the click handler returns at once.
Wiring::StaticHook<DirectiveDialog::QuickBill> installedQuickBillHook("DirectiveDialog", "quickBill");

DirectiveDialog::QuickBill &installedQuickBill()
{
    return *installedQuickBillHook;
}

// A static inside the function is built on first use, so it does not depend on the order in which
// other statics are set up. It starts empty, and openAnswer() then runs the dialog with exec().
DirectiveDialog::AnswerRun &installedAnswerRun()
{
    static DirectiveDialog::AnswerRun run;
    return run;
}

// Writes Qt's state number, so a ticked box is "2" and not "1", and a clear one is "0".
// directiveShowCheck() reads the same numbers back.
QString directiveCheckValue(const QCheckBox *box)
{
    return QString::number(int(box->checkState()));
}

// A parameter the referral lacks arrives as an empty text, fails the conversion and clears the
// box; a number outside 0 to 2, such as "3", does the same.
void directiveShowCheck(QCheckBox *box, const QString &value)
{
    bool ok = false;
    const int state = value.toInt(&ok);
    box->setCheckState(ok && state >= 0 && state <= 2 ? Qt::CheckState(state) : Qt::Unchecked);
}

// A date edit cannot be empty, so a missing or unreadable date leaves the one it already shows.
void directiveShowDate(QDateEdit *edit, const QString &value)
{
    const QDate date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        edit->setDate(date);
}

// The insurer's department is named in a narrow box: its name is read from the start, not
// scrolled to its end as a set text would be.
void directiveShowHKName(QLineEdit *edit, const QString &name)
{
    edit->setText(name);
    edit->setCursorPosition(0);
}

QString directiveText(const QByteArray &bytes)
{
    // Fixed-width fields of older records end at their first zero byte.
    const int end = bytes.indexOf('\0');
    // For example, the bytes "D12", zero, zero give "D12", while a value that fills its field and
    // has no zero byte is taken whole.
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

// The list of sleep study texts mixes both kinds of editor, so the text edit is tried first and
// the line edit second. A name that belongs to neither gives a null text.
QString directivePlain(QObject *owner, const char *name)
{
    if (auto *edit = owner->findChild<QTextEdit *>(QLatin1String(name)))
        return edit->toPlainText();
    if (auto *edit = owner->findChild<QLineEdit *>(QLatin1String(name)))
        return edit->text();
    return QString();
}

// The list must hold at least one value, because its last one is read when all are empty. {"",
// "55", "66"} gives "55".
QString directiveFirstNonEmpty(const QList<QByteArray> &values)
{
    for (const QByteArray &value : values) {
        if (!value.isEmpty())
            return QString::fromUtf8(value);
    }
    // An empty text, not a missing one: the printout shows the line empty.
    const QString last = QString::fromUtf8(values.last());
    return last.isNull() ? QString(QLatin1String("")) : last;
}

} // namespace

DirectiveDialog::DirectiveDialog(const Data::Appoint &appoint, const Data::Directive &directive, QWidget *parent)
    : QDialog(parent), ui(new Ui::directiveDialog), m_appoint(appoint), m_directive(directive)
{
    initDirectiveResources();
    ui->setupUi(this);
    // The digital form is a page of its own, made by its owner and handed to the stack.
    m_digi = new DirectiveDigiWidget(nullptr);
    m_digi->setObjectName(QStringLiteral("pageDigi"));
    // The stack becomes the parent of the digital page and deletes it. The page has to be in place
    // before load(), which may select it and whose walks over the child widgets reach its fields
    // too.
    ui->stackedWidget->addWidget(m_digi);

    m_overlay = new LoadingOverlay(this);
    m_overlay->hide();
    ui->labelDeleted->hide();
    ui->labelEtervis->hide();
    load();
    if (m_directive.type() == 1)
        ui->directiveEdit->hide();
}

DirectiveDialog::~DirectiveDialog()
{
    // This frees only the structure of pointers; the widgets are children of the dialog and are
    // deleted with it.
    delete ui;
}

// Runs from the constructor and again when editing is cancelled, then on the restored backup. The
// order matters: the record is completed or locked first, then shown, then the rights hide the
// edit button, and the switch on the type picks the page and its buttons.
void DirectiveDialog::load()
{
    // Any non-empty value counts as sent, "1" and "2" alike, and the rights check below takes it
    // into account.
    const bool sent = !m_directive.parameter(QStringLiteral("xtee")).isEmpty();
    if (m_directive.directiveId() == 0)
        fillNew();
    else
        lockStored();
    fillForm();
    if (!Data::Rights::mayChangeReferral(Data::Rights::writerOf(Socket::user()), quint32(m_directive.createdBy()), sent)
        || !m_directive.deletedTime().isNull())
        ui->directiveEdit->hide();
    // Both start hidden, so a kind other than the digital one, or a digital referral in a clinic
    // without an OID, never offers them. updateEtervisStatus() makes the final choice.
    ui->btnEtervis->hide();
    ui->btnAnswer->hide();
    ui->directiveQuickBill->setVisible(Socket::value("Directive/quickBill", Data::FirmLevel, false).toBool()
                                       && bool(installedQuickBill()));

    const bool xrayUnit = Socket::value("MOVR/xrayDirective", Data::FirmLevel, false).toBool();
    // Types and page numbers are not the same: type 1 is on page 1, type 3 on page 2, type 2 on
    // page 3, type 4 on the digital page and the rest on page 0. Saving goes by the page and not
    // by the type.
    switch (m_directive.type()) {
    case 1:
        ui->stackedWidget->setCurrentIndex(1);
        break;
    case 3:
        ui->stackedWidget->setCurrentIndex(2);
        ui->directiveEdit->show();
        break;
    case 4: {
        ui->stackedWidget->setCurrentWidget(m_digi);
        m_digi->setDirective(m_directive);
        // Without the OID nothing can be sent, but the rights below still apply.
        if (Socket::value("Xtee/oid", Data::FirmLevel).toString().isEmpty()) {
            Notifier::warning(parentWidget(), tr("Digisaatekiri"),
                              tr("Digisaatekirja edastamiseks peab olema seadistatud E-tervise OID!\n"
                                 "Seda saate teha E-tervis->Seaded alt."));
            break;
        }
        ui->btnEtervis->show();
        ui->btnAnswer->show();
        updateEtervisStatus();
        break;
    }
    // Type 2 has a page of its own only while "MOVR/xrayDirective" is on. With the setting off it
    // falls through and is shown as a general referral on page 0.
    case 2:
        if (xrayUnit) {
            ui->buttonDirectivePrint->hide();
            ui->buttonDirectivePDF->hide();
            ui->directiveQuickBill->hide();
            ui->directiveEdit->show();
            ui->stackedWidget->setCurrentIndex(3);
            break;
        }
        Q_FALLTHROUGH();
    default:
        ui->directiveQuickBill->hide();
        ui->stackedWidget->setCurrentIndex(0);
        break;
    }
    // Has to come last, since lockStored() enables the button for a stored referral. Without a
    // visit (id 0) only an administrator may still cancel one.
    if (!(Socket::user().level() & Data::User::AdministratorLevel) && m_appoint.appId() == 0)
        ui->directiveClear->setEnabled(false);
}

// Copies the patient, the doctor and the clinic into the referral as they are now. The form is
// later filled from these copies, so a stored referral goes on showing what was true when it was
// written, even if the patient has moved since.
void DirectiveDialog::fillNew()
{
    Model *model = Model::instance();
    m_patient = model->patientListModel()->patient(uint(m_appoint.patientId()), 2);

    if (Socket::value("Company/HK", Data::FirmLevel, true).toBool() && m_patient.country() == RegionModel::HomeCountry
        && m_patient.est()) {
        auto *query = new Xtee::Injured(QString::fromLatin1(m_patient.patientCode()), this);
        // The answer comes by signal and may arrive after the form has been filled, which is why
        // setInjuredStatus() updates both the record and the two insurer fields. The query is a
        // child of the dialog and goes with it.
        connect(query, &Xtee::Injured::receivedResponse, this, &DirectiveDialog::setInjuredStatus);
    }

    m_directive.setAppointId(m_appoint.appId());
    m_directive.setClientId(quint32(m_appoint.patientId()));
    m_directive.setClientName(m_patient.fullName(false));
    m_directive.setClientAge(m_patient.age());
    m_directive.setClientAddress(addressLine({RegionModel::name(m_patient.city()), m_patient.address()}));
    m_directive.setClientSSID(m_patient.patientCode());
    m_directive.setParameter(QStringLiteral("clientPhone"),
                             directiveFirstNonEmpty({m_patient.cell(), m_patient.phoneHome(), m_patient.phoneWork()}));
    m_directive.setParameter(QStringLiteral("clientEmail"), QString::fromUtf8(m_patient.email()));
    // The program's "now" is the server's: a workstation with a wrong clock must not date the referral.
    m_directive.setCreatedTime(Socket::dateTime());

    const Data::User signedIn = Socket::user();
    // A signed-in doctor refers in their own name; for anyone else the doctor of the visit is
    // taken.
    Data::User doctor = (signedIn.level() & Data::User::DoctorLevel) ? signedIn : Model::doctor(quint16(m_appoint.appDoc()), false);
    if (doctor.license() == DirectiveResidentLicence && doctor.residentDoctor() != 0)
        doctor = model->doctorListModel()->user(quint16(doctor.residentDoctor()), true);
    m_directive.setDoctorName(doctor.displayName(false));
    m_directive.setDoctorCode(doctor.license());
    m_directive.setDoctorPhone(doctor.phone().toUtf8());

    ui->directiveClear->setEnabled(false);

    const Data::Clinic company = Model::billingClinic(quint16(m_appoint.appClinicId()), true);
    m_directive.setCompanyName(company.name());
    m_directive.setCompanyEmail(company.email());
    m_directive.setCompanyLicNo(company.licenceNo());
    m_directive.setCompanyAddress(addressLine({company.address(), RegionModel::name(company.city()), company.zip()}));
    // The clinic's number stands in only for a doctor without one, so this has to follow the lines
    // that set the doctor's phone.
    if (m_directive.doctorPhone().isEmpty())
        m_directive.setDoctorPhone(company.phone1());

    // Marks the record as a new one; on_directiveClear_clicked() puts 2 here to cancel.
    m_directive.setAction(1);
    ui->buttonDirectivePrint->setText(tr("Salvesta ja prindi"));
    ui->directiveEdit->setEnabled(false);

    // The defaults are written as parameters and not into the widgets, because fillForm() runs
    // after this method and overwrites the widgets from the parameters.
    if (m_directive.type() == 3) {
        const QString today = Socket::dateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        m_directive.setParameter(QStringLiteral("dateEdit_uuringu_kuupaev"), today);
        m_directive.setParameter(QStringLiteral("dateEdit_l2biv_kuupaev"), today);
        // The signer is the one writing, whoever the referring doctor is; the centre's lines follow.
        QString signature = (signedIn.level() & Data::User::DoctorLevel) ? QStringLiteral("Dr ") : QString();
        signature += signedIn.firstName() + QLatin1Char(' ') + signedIn.lastName() + QLatin1Char('\n');
        for (const char *key : {"Directive/sleepCentreName", "Directive/sleepCentreAddress", "Directive/sleepCentreTown",
                                "Directive/sleepCentrePhone"}) {
            const QString line = Socket::value(key, Data::FirmLevel).toString();
            // An empty setting adds no line: with only the centre's name set, a doctor's signature
            // is "Dr First Last", a line break, the name and a last line break.
            if (!line.isEmpty())
                signature += line + QLatin1Char('\n');
        }
        m_directive.setParameter(QStringLiteral("textEdit_signatuur"), signature);
    }
}

// A stored referral opens locked, and on_directiveEdit_clicked() opens it again. Cancelling stays
// possible until the referral has a deletion time.
void DirectiveDialog::lockStored()
{
    ui->directiveSave->setEnabled(false);
    if (!m_directive.deletedTime().isNull()) {
        ui->directiveClear->setEnabled(false);
        if (m_directive.type() == 0)
            ui->labelDeleted->show();
    } else {
        ui->directiveClear->setEnabled(true);
    }
    setFieldsEditable(false, true);
    // fillForm() does not touch the insurer's code and name. A stored referral gets them here, a
    // new one from setInjuredStatus().
    ui->inputClientHK->setText(directiveText(m_directive.clientHKCode()));
    directiveShowHKName(ui->inputClientHKName, m_directive.clientHKName());
}

// Finds the widgets by kind and not by name, so the fields of every page are reached, those of the
// digital page included. Line edits and check boxes are disabled, whereas text edits become
// read-only and can still be scrolled and selected. Radio buttons and combo boxes change only when
// "digital" is set; otherwise they keep the state they had.
void DirectiveDialog::setFieldsEditable(bool editable, bool digital)
{
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        // The line edits inside combo boxes and date edits follow their owners.
        QWidget *owner = edit->parentWidget();
        if (!qobject_cast<QComboBox *>(owner) && !qobject_cast<QAbstractSpinBox *>(owner))
            edit->setEnabled(editable);
    }
    for (QTextEdit *edit : findChildren<QTextEdit *>())
        edit->setReadOnly(!editable);
    for (QCheckBox *box : findChildren<QCheckBox *>())
        box->setEnabled(editable);
    if (digital) {
        for (QRadioButton *button : findChildren<QRadioButton *>())
            button->setEnabled(editable);
        for (QComboBox *box : findChildren<QComboBox *>())
            box->setEnabled(editable);
    }
    // None of the loops above covers date edits, so these two are named one by one.
    ui->dateEdit_uuringu_kuupaev->setEnabled(editable);
    ui->dateEdit_l2biv_kuupaev->setEnabled(editable);
}

// Copies from m_directive to the widgets; the save methods go the other way. The digital page is
// not filled here but by setDirective() in load(). Fields of pages that are not shown are filled
// too, so a key the referral lacks simply leaves its widget clear.
void DirectiveDialog::fillForm()
{
    const Data::Directive &r = m_directive;
    ui->inputClientName->setText(r.clientName());
    ui->inputClientSSID->setText(QString::fromUtf8(r.clientSSID()));
    ui->inputClientAddress->setText(r.clientAddress());
    ui->inputClientAgeYear->setText(QString::number(r.clientAge()));
    ui->inputClientPhone->setText(r.parameter(QStringLiteral("clientPhone")));
    ui->inputClientEmail->setText(r.parameter(QStringLiteral("clientEmail")));
    ui->directCompany->setPlainText(r.directCompany());
    ui->directStudy->setPlainText(r.directStudy());
    ui->directConsultation->setPlainText(r.directConsultation());
    ui->directTreatment->setPlainText(r.directTreatment());
    ui->textDiagnose->setText(QString::fromLatin1(r.diagnose()));
    ui->textDiagnoseDesc->setText(r.diagnoseDesc());
    ui->textAnamnesis->setPlainText(r.anamnesis());
    ui->textEval->setPlainText(r.eval());
    ui->inputDoctorName->setText(r.doctorName());
    ui->inputDoctorCode->setText(directiveText(r.doctorCode()));
    ui->inputDoctorPhone->setText(directiveText(r.doctorPhone()));
    // The creation time is set in fillNew() and no save method reads this field back, so it can
    // only be looked at.
    ui->inputDate->setReadOnly(true);
    ui->inputDate->setText(r.createdTime().date().toString(QStringLiteral("dd.MM.yyyy")));
    ui->inputCompanyName->setText(r.companyName());
    ui->inputCompanyEmail->setText(QString::fromUtf8(r.companyEmail()));
    ui->inputCompayLicNo->setText(QString::fromUtf8(r.companyLicNo()));
    ui->inputCompanyAddress->setText(r.companyAddress());

    for (const DirectiveImagingKey &key : DirectiveImagingKeys) {
        const QString value = r.parameter(QLatin1String(key.key));
        if (key.check)
            directiveShowCheck(findChild<QCheckBox *>(QLatin1String(key.widget)), value);
        else
            findChild<QLineEdit *>(QLatin1String(key.widget))->setText(value);
    }
    ui->textEdit_markused->setPlainText(r.parameter(QStringLiteral("markused")));

    // Only one of the three can be on: the group's exclusivity is lifted while they are cleared.
    const QString reso = r.parameter(QStringLiteral("3d_reso"));
    QRadioButton *const resolutions[] = {ui->radioButton_k6rge_reso, ui->radioButton_stand_reso,
                                         ui->radioButton_madal_reso};
    // An exclusive button that is on ignores setChecked(false). Without lifting the exclusivity, a
    // resolution picked during a cancelled edit would stay on when the backup has none. An empty
    // or unknown value leaves all three off.
    for (QRadioButton *button : resolutions) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    if (reso == QLatin1String("korge"))
        ui->radioButton_k6rge_reso->setChecked(true);
    else if (reso == QLatin1String("standard"))
        ui->radioButton_stand_reso->setChecked(true);
    else if (reso == QLatin1String("madal"))
        ui->radioButton_madal_reso->setChecked(true);

    if (r.type() == 3) {
        for (const char *name : DirectiveSleepChecks)
            directiveShowCheck(findChild<QCheckBox *>(QLatin1String(name)), r.parameter(QLatin1String(name)));
        for (const char *name : DirectiveSleepDates)
            directiveShowDate(findChild<QDateEdit *>(QLatin1String(name)), r.parameter(QLatin1String(name)));
        for (const char *name : DirectiveSleepTexts) {
            const QString value = r.parameter(QLatin1String(name));
            if (auto *edit = findChild<QTextEdit *>(QLatin1String(name)))
                edit->setText(value);
            else
                findChild<QLineEdit *>(QLatin1String(name))->setText(value);
        }
    }

    if (Socket::value("MOVR/xrayDirective", Data::FirmLevel, false).toBool())
        fillXrayPage();
}

// Both lists are rebuilt on each run, because load() runs again after a cancelled edit and would
// otherwise double their rows. Row 0 is left empty in both, and directiveSaveXraySaatekiri() takes
// it as nothing chosen.
void DirectiveDialog::fillXrayPage()
{
    QComboBox *rooms = ui->xray_unit_room;
    rooms->clear();
    rooms->insertItem(0, QString());
    QSqlQueryModel *roomModel = Model::instance()->xrayUnitRoomsModel();
    for (int row = 0; roomModel && row < roomModel->rowCount(); ++row)
        rooms->insertItem(row + 1, roomModel->index(row, 1).data().toString(), roomModel->index(row, 0).data().toInt());

    QComboBox *services = ui->xray_service;
    services->clear();
    const QStringList codes = Socket::value("MOVR/xrayDirectCodes", Data::FirmLevel, QStringLiteral("52405,52406"))
                                  .toString()
                                  .split(QLatin1Char(','));
    services->insertItem(0, QString());
    for (const QString &code : codes) {
        const QString trimmed = code.trimmed();
        // Each code goes in right after the empty row, so the later one ends up first:
        // "52405,52406" gives 52406 and then 52405. The choice is stored and found by the item's
        // data, so the position carries no meaning.
        services->insertItem(1, QStringLiteral("%1 - %2").arg(trimmed, Model::priceListItemName(trimmed)), trimmed);
    }
    PriceListCustomModel prices;
    prices.setVisitType(16);
    for (int row = 0; row < prices.rowCount(); ++row) {
        const PriceItem *item = prices.item(prices.index(row, 0));
        if (!item)
            continue;
        const QString code = QString::fromUtf8(item->price().code());
        services->insertItem(row + 2, QStringLiteral("%1 - %2").arg(code, item->price().name()), code);
    }

    // A new referral, or one whose status text is empty, starts with status "1". It is written
    // into m_directive and not just shown, so the next save sends it along.
    if (m_directive.directiveId() == 0 || m_directive.parameter(QStringLiteral("statusDesc")).isEmpty()) {
        m_directive.setParameter(QStringLiteral("status"), QStringLiteral("1"));
        m_directive.setParameter(QStringLiteral("statusDesc"), tr("Järjekorras"));
    }
    ui->xray_status->setText(m_directive.parameter(QStringLiteral("statusDesc")));
    ui->xray_dx_code->setText(directiveText(m_directive.diagnose()));
    ui->xray_dx_desc->setText(m_directive.diagnoseDesc());
    ui->xray_Reason->setPlainText(m_directive.anamnesis());
    ui->xray_ProcReason->setPlainText(m_directive.eval());
    const Qt::MatchFlags exact = Qt::MatchExactly | Qt::MatchCaseSensitive;
    // The room is stored as text but was put into the list as an integer, so it is converted
    // before the exact comparison; the services are text on both sides.
    rooms->setCurrentIndex(rooms->findData(m_directive.parameter(QStringLiteral("xray_room")).toInt(), Qt::UserRole, exact));
    services->setCurrentIndex(services->findData(m_directive.parameter(QStringLiteral("xray_srv")), Qt::UserRole, exact));
}

void DirectiveDialog::setDiagnose(QByteArray code, const QString &description)
{
    // The opener's diagnosis is for a new referral: a stored one keeps its own, which an
    // opener without a visit (an empty diagnosis) would otherwise blank and a save would lose.
    if (ui->stackedWidget->currentWidget() == m_digi || m_directive.directiveId() != 0)
        return;
    ui->textDiagnose->setText(directiveText(code));
    ui->textDiagnoseDesc->setText(description);
}

// An answer that carries no insurance record converts to a default one. When its code is empty,
// the search for the name is skipped and the name already in the referral is shown.
void DirectiveDialog::setInjuredStatus(Data::Response response)
{
    const Data::Injured injured = response.data().value<Data::Injured>();
    const QByteArray code = injured.hk();
    m_directive.setClientHKCode(code);
    if (!code.isEmpty()) {
        QSqlQueryModel *regions = Model::instance()->appInsRegionsModel();
        // A list without a "desc1" column gives -1 and the loop does not run. Without "desc2" the
        // cell read below is invalid and the name comes out empty.
        const int column = regions ? regions->record().indexOf(QStringLiteral("desc1")) : -1;
        const int nameColumn = regions ? regions->record().indexOf(QStringLiteral("desc2")) : -1;
        for (int row = 0; column >= 0 && row < regions->rowCount(); ++row) {
            // Only the end of the text has to match, so a longer "desc1" that finishes with the
            // code is accepted; the first such row wins.
            if (regions->index(row, column).data().toString().endsWith(QString::fromUtf8(code))) {
                m_directive.setClientHKName(regions->index(row, nameColumn).data().toString());
                break;
            }
        }
    }
    ui->inputClientHK->setText(directiveText(code));
    directiveShowHKName(ui->inputClientHKName, m_directive.clientHKName());
}

// On a referral "xtee" is a text: empty means not sent, "1" sent and "2" on its way. An imported
// referral can be answered but neither forwarded nor cancelled, while one made here is the
// reverse. The sending state goes before the imported one when the label is chosen.
void DirectiveDialog::updateEtervisStatus()
{
    const QString xtee = m_directive.parameter(QStringLiteral("xtee"));
    const bool imported = m_directive.jsonParams().value(QStringLiteral("isImported")).toBool(false);
    QString state;
    if (xtee == QLatin1String("1"))
        state = tr("Digisaatekiri on E-tervisesse edastatud!");
    else if (xtee == QLatin1String("2"))
        state = tr("Digisaatekiri on E-tervisesse edastamisel!");
    else if (imported)
        state = tr("Digisaatekiri on laetud E-tervisest!");
    ui->btnEtervis->setVisible(m_directive.type() == 4 && xtee.isEmpty() && !imported);
    ui->btnAnswer->setVisible(imported);
    ui->directiveClear->setVisible(!imported);
    ui->labelEtervis->setText(state);
    ui->labelEtervis->setVisible(!state.isEmpty());
}

// ---- saving

void DirectiveDialog::refuse(const QString &title, const QString &text, QWidget *focus)
{
    Notifier::warning(this, title, text);
    if (focus)
        focus->setFocus();
    // print() looks at this flag after the save. If a refusal left it set, the referral would be
    // printed and the dialog closed although nothing had been saved.
    m_printAfterSave = false;
}

// True means that the link took the record, not that the server has stored it, as no reply is
// awaited. On false the dialog stays open, and the cleared flag tells print() that the save did
// not go through.
bool DirectiveDialog::push()
{
    Socket *link = Socket::instance();
    const Data::Response record(Data::DirectiveType, QVariant::fromValue(m_directive), QString());
    if (link && link->write(QVariant::fromValue(record)))
        return true;
    // The link drops what it cannot send: say so and keep the dialog with what was typed.
    m_printAfterSave = false;
    Notifier::warning(this, tr(DirectiveSaveTitle),
                      tr("Ühendus serveriga puudub: saatekirja ei saadetud. Sisestatud andmed on alles."));
    return false;
}

// When print() started the save, closing is left to it, because it still has to print m_directive.
void DirectiveDialog::afterSave()
{
    if (!m_printAfterSave)
        accept();
}

// The page on show picks the save method. The digital one differs: directiveSaveDigi() returns
// whether it worked and does not close the dialog itself, because on_btnEtervis_clicked() calls it
// too and still has a request to send.
void DirectiveDialog::on_directiveSave_clicked()
{
    const int page = ui->stackedWidget->currentIndex();
    if (page == 0) {
        directiveSaveSaatekiri();
    } else if (page == 1) {
        directiveSaveDiagSaatekiri();
    } else if (page == 3) {
        directiveSaveXraySaatekiri();
    } else if (page == 2) {
        directiveSavePolysomnoSaatekiri();
    } else if (ui->stackedWidget->currentWidget() == m_digi) {
        if (directiveSaveDigi() && !m_printAfterSave)
            accept();
    }
}

// All checks come before the first value is copied, so a refusal leaves m_directive as it was. The
// first check that fails gives its field the focus.
void DirectiveDialog::directiveSaveSaatekiri()
{
    const QString title = tr(DirectiveSaveTitle);
    if (ui->directCompany->toPlainText().isEmpty())
        return refuse(title, tr("Asutuse nimetus, aadress puudub."), ui->directCompany);
    if (ui->directConsultation->toPlainText().isEmpty())
        return refuse(title, tr("Konsultatsiooni arst,eriala puudub."), ui->directConsultation);
    // Either the code or the description is enough. With the x-ray setting on, both may be blank.
    if (ui->textDiagnose->text().isEmpty() && ui->textDiagnoseDesc->text().isEmpty()
        && !Socket::value("MOVR/xrayDirective", Data::FirmLevel, false).toBool())
        return refuse(title, tr("Diagnoos puudub."), ui->textDiagnose);
    if (ui->textAnamnesis->toPlainText().isEmpty())
        return refuse(title, tr("Anamnees/staatus puudub."), ui->textAnamnesis);

    m_directive.setDirectCompany(ui->directCompany->toPlainText());
    m_directive.setDirectStudy(ui->directStudy->toPlainText());
    m_directive.setDirectConsultation(ui->directConsultation->toPlainText());
    m_directive.setDirectTreatment(ui->directTreatment->toPlainText());
    m_directive.setDiagnose(ui->textDiagnose->text().toLatin1());
    // Only the first 50 characters are kept, as on the x-ray page.
    m_directive.setDiagnoseDesc(ui->textDiagnoseDesc->text().left(50));
    m_directive.setAnamnesis(ui->textAnamnesis->toPlainText());
    m_directive.setEval(ui->textEval->toPlainText());
    if (push())
        afterSave();
}

void DirectiveDialog::directiveSaveDiagSaatekiri()
{
    if (ui->textEdit_markused->toPlainText().size() > 1000)
        return refuse(tr(DirectiveSaveTitle), tr("Markused ei tohi olla pikem kui 1000 tähemärki."),
                      ui->textEdit_markused);
    // The mirror of the loop in fillForm(): the same table, with check boxes written as "0" to "2"
    // and line edits as plain text.
    for (const DirectiveImagingKey &key : DirectiveImagingKeys) {
        const QString value = key.check ? directiveCheckValue(findChild<QCheckBox *>(QLatin1String(key.widget)))
                                        : findChild<QLineEdit *>(QLatin1String(key.widget))->text();
        m_directive.setParameter(QLatin1String(key.key), value);
    }
    m_directive.setParameter(QStringLiteral("markused"), ui->textEdit_markused->toPlainText());
    m_directive.setType(1);
    // When none of the three is chosen, "3d_reso" is not written and keeps the value it had.
    if (ui->radioButton_k6rge_reso->isChecked())
        m_directive.setParameter(QStringLiteral("3d_reso"), QStringLiteral("korge"));
    if (ui->radioButton_madal_reso->isChecked())
        m_directive.setParameter(QStringLiteral("3d_reso"), QStringLiteral("madal"));
    if (ui->radioButton_stand_reso->isChecked())
        m_directive.setParameter(QStringLiteral("3d_reso"), QStringLiteral("standard"));
    if (push())
        afterSave();
}

void DirectiveDialog::directiveSavePolysomnoSaatekiri()
{
    const QString title = tr(DirectiveSaveTitle);
    // The messages are only marked here and translated by tr() in the loop. A text of exactly 250
    // characters passes and 251 is refused, with the focus set to that editor.
    const struct
    {
        QTextEdit *edit;
        const char *text;
    } limited[] = {
        {ui->textEdit_ylev_unealastest_kaebustest,
         QT_TR_NOOP("Ülevaade unealastest kaebustest - teksti maksimum pikkust 250 märki.")},
        {ui->textEdit_j2reldus, QT_TR_NOOP("Järeldus - teksti maksimum pikkust 250 märki.")},
        {ui->textEdit_raviplaan, QT_TR_NOOP("Raviplaan - teksti maksimum pikkust 250 märki.")},
        {ui->textEdit_signatuur, QT_TR_NOOP("Signatuur - teksti maksimum pikkust 250 märki.")},
    };
    for (const auto &field : limited) {
        if (field.edit->toPlainText().size() > 250)
            return refuse(title, tr(field.text), field.edit);
    }
    m_directive.setType(3);
    for (const char *name : DirectiveSleepChecks)
        m_directive.setParameter(QLatin1String(name), directiveCheckValue(findChild<QCheckBox *>(QLatin1String(name))));
    // Has to be the format directiveShowDate() parses; in any other the date would not be read
    // back.
    for (const char *name : DirectiveSleepDates)
        m_directive.setParameter(QLatin1String(name),
                                 findChild<QDateEdit *>(QLatin1String(name))->date().toString(QStringLiteral("yyyy-MM-dd")));
    for (const char *name : DirectiveSleepTexts)
        m_directive.setParameter(QLatin1String(name), directivePlain(this, name));
    if (push())
        afterSave();
}

void DirectiveDialog::directiveSaveXraySaatekiri()
{
    const QString title = tr(DirectiveSaveTitle);
    // Covers two cases: 0 is the empty first row, and -1 is what findData() gives when the stored
    // room is not in the list. The test for the service works the same way.
    if (ui->xray_unit_room->currentIndex() <= 0)
        return refuse(title, tr("Üksus - ruum valimata."), ui->xray_unit_room);
    if (ui->xray_service->currentIndex() <= 0)
        return refuse(title, tr("Uuring valimata."), ui->xray_service);
    if (ui->xray_dx_code->text().isEmpty())
        return refuse(title, tr("Diagnoos."), ui->xray_dx_code);
    if (ui->xray_Reason->toPlainText().size() > 500)
        return refuse(title, tr("Põhjus ei tohi olla pikem kui 500 tähemärki."), ui->xray_Reason);
    if (ui->xray_ProcReason->toPlainText().size() > 500)
        return refuse(title, tr("Uuringu põhjendus ei tohi olla pikem kui 500 tähemärki."), ui->xray_ProcReason);

    // The id and the shown text are both stored, for the room and for the service, so the referral
    // keeps the names as they read when it was saved. The type needs no setting here, since load()
    // opens this page for type 2 alone.
    m_directive.setParameter(QStringLiteral("xray_room"), ui->xray_unit_room->currentData().toString());
    m_directive.setParameter(QStringLiteral("xray_room_desc"), ui->xray_unit_room->currentText());
    m_directive.setParameter(QStringLiteral("xray_srv"), ui->xray_service->currentData().toString());
    m_directive.setParameter(QStringLiteral("xray_srv_desc"), ui->xray_service->currentText());
    m_directive.setParameter(QStringLiteral("clinic"), QString::number(m_appoint.appClinicId()));
    m_directive.setParameter(QStringLiteral("user"), QString::number(Socket::user().id()));
    m_directive.setParameter(QStringLiteral("appdoc"), QString::number(m_appoint.appDoc()));
    m_directive.setParameter(QStringLiteral("appdate"), m_appoint.appDate().toString(QStringLiteral("yyyy-MM-dd")));
    m_directive.setAnamnesis(ui->xray_Reason->toPlainText());
    m_directive.setEval(ui->xray_ProcReason->toPlainText());
    m_directive.setDiagnose(ui->xray_dx_code->text().toLatin1());
    m_directive.setDiagnoseDesc(ui->xray_dx_desc->text().left(50));
    if (push())
        afterSave();
}

// Adds the patient to the digital document, sends it and waits for the answer. It returns true
// only after the server reported success, and m_directive is then taken from that answer, which is
// how a new referral gets the id that forwarding and printing need. The failing paths clear
// m_printAfterSave.
bool DirectiveDialog::directiveSaveDigi()
{
    if (!m_digi->checkValues()) {
        m_printAfterSave = false;
        return false;
    }
    // A work phone does not count here, because "tel" below is built from the mobile number or
    // else the home number.
    if (m_patient.cell().isEmpty() && m_patient.phoneHome().isEmpty() && m_patient.email().isEmpty()) {
        refuse(tr(DirectiveDigiSaveTitle), tr("Patsiendil puudub telefon ja e-mail."), nullptr);
        return false;
    }
    Data::Directive document = m_digi->directive();

    Data::RawAddress address;
    address.setCountry(QStringLiteral("EST"));
    address.setCounty(RegionModel::name(m_patient.state()));
    address.setCity(RegionModel::name(m_patient.city()));
    address.setLine(m_patient.address());
    address.setPostalCode(m_patient.zip());
    const QString code = QString::fromUtf8(m_patient.patientCode());
    // The "oid" names the numbering that the code in "ext" belongs to, one for patients of the
    // home country and another for the rest. The same code is repeated under "ssid".
    QJsonObject patient{
        {QStringLiteral("id"),
         QJsonObject{{QStringLiteral("oid"), m_patient.country() == RegionModel::HomeCountry
                                                 ? QStringLiteral("1.3.6.1.4.1.28284.6.2.2.1")
                                                 : QStringLiteral("1.3.6.1.4.1.28284.6.2.2.16.1")},
                     {QStringLiteral("ext"), code}}},
        {QStringLiteral("ssid"), code},
        {QStringLiteral("firstName"), m_patient.firstName()},
        {QStringLiteral("lastName"), m_patient.lastName()},
        {QStringLiteral("address"), address.toJson()},
        {QStringLiteral("tel"), QString::fromUtf8(m_patient.cell().isEmpty() ? m_patient.phoneHome() : m_patient.cell())},
        {QStringLiteral("email"), QString::fromUtf8(m_patient.email())},
    };
    // The patient is inserted into the document's own parameters, so the other keys from the
    // digital page stay and only an earlier "patient" is replaced.
    QJsonObject params = document.jsonParams();
    params.insert(QStringLiteral("patient"), patient);
    document.setJsonParams(params);
    m_directive = document;

    Data::Request request(Data::DirectiveType, QString());
    // An id other than 0 means that the server already has the referral, so it is changed and not
    // added a second time.
    request.setParameter(QStringLiteral("action"), m_directive.directiveId() != 0 ? Data::ChangeAction : Data::AddAction);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(m_directive));
    Socket *link = Socket::instance();
    const Data::Response answer = link ? link->call(this, request, DirectiveStoreTimeout) : Data::Response();
    if (answer.status() != Data::StatusSuccess) {
        m_printAfterSave = false;
        // The server's reason, or the link's when it never answered.
        const QString reason = answer.data().toString();
        Notifier::warning(this, tr(DirectiveDigiSaveTitle),
                          reason.isEmpty() ? tr("Saatekirja salvestamine ebaõnnestus!")
                                           : tr("Saatekirja salvestamine ebaõnnestus!\n\n%1").arg(reason));
        return false;
    }
    const QVariant data = answer.data();
    if (data.canConvert<Data::Directive>())
        m_directive = data.value<Data::Directive>();
    else
        m_directive = Data::Directive();
    return true;
}

// ---- E-tervis

void DirectiveDialog::on_btnEtervis_clicked()
{
    if (m_directive.type() != 4) {
        Notifier::warning(this, QString(), tr("Ainult digisaatekirju saab E-tervisesse edastada!"));
        return;
    }
    // The request below names the referral only by its id, so a new one is stored first. If that
    // is refused or fails, the user has already been told and nothing is forwarded.
    if (m_directive.directiveId() == 0 && !directiveSaveDigi())
        return;
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), 32);
    request.setParameter(QStringLiteral("directiveId"), m_directive.directiveId());
    request.setParameter(QStringLiteral("clinicId"), uint(Socket::clinic().id()));
    request.setParameter(QStringLiteral("list"), QStringLiteral("saatekiri"));
    sendWaiting(request, tr("Digisaatekirja edastamine E-tervisesse"), DirectiveForwardTimeout,
                &DirectiveDialog::receiveEtervisSaveResponse, &DirectiveDialog::receiveEtervisSaveCancel);
}

// Shared by forwarding and by opening an answer. The overlay is shown before the request leaves,
// and it is the callbacks that take it away, so both the received and the cancelled one must hide
// it.
void DirectiveDialog::sendWaiting(const Data::Request &request, const QString &title, int timeoutMs,
                                  void (DirectiveDialog::*received)(Data::Response),
                                  void (DirectiveDialog::*cancelled)())
{
    m_overlay->setTitle(title);
    m_overlay->setSubTitle(tr("Palun oota"));
    m_overlay->show();
    Socket *link = Socket::instance();
    // Without a link the callback gets a failed response at once, so the caller needs no separate
    // path for it and the overlay does not stay up.
    if (!link) {
        Data::Response failed(request);
        failed.setStatus(Data::StatusFailed);
        (this->*received)(failed);
        return;
    }
    link->send(request, timeoutMs).then(this, received).onCanceled(this, cancelled);
}

void DirectiveDialog::receiveEtervisSaveResponse(Data::Response response)
{
    m_overlay->hide();
    if (response.status() == Data::StatusFailed) {
        Notifier::warning(this, tr("E-tervis"),
                          tr("Saatekirja edastamine E-tervisesse nurjus!") + QStringLiteral("\n\n")
                              + response.data().toString());
        return;
    }
    Notifier::information(this, tr("E-tervis"), tr("Saatekirja edastamine E-tervisesse oli edukas!"));
    // With "2" updateEtervisStatus() hides the forward button and shows that the referral is on
    // its way, so it is not offered for sending twice.
    m_directive.setParameter(QStringLiteral("xtee"), QStringLiteral("2"));
    m_directive.setAction(3);
    updateEtervisStatus();
    accept();
}

// The dialog stays open and "xtee" is left as it was, so forwarding can be tried again.
void DirectiveDialog::receiveEtervisSaveCancel()
{
    m_overlay->hide();
    Notifier::warning(this, tr("E-tervis"), tr("Saatekirja edastamine E-tervisesse katkestatud!"));
}

// ---- answers

void DirectiveDialog::on_btnAnswer_clicked()
{
    if (m_directive.type() != 4) {
        Notifier::warning(this, QString(), tr("Ainult digisaatekirjadele saab vastata!"));
        return;
    }
    Data::Request request(Data::DirectiveAnswerListType, QString());
    request.setParameter(QStringLiteral("directiveId"), m_directive.directiveId());
    sendWaiting(request, tr("Vastuse avamine"), DirectiveAnswersTimeout, &DirectiveDialog::receiveDirectiveAnswer,
                &DirectiveDialog::receiveDirectiveAnswerCancel);
}

// Opens the first answer the server holds, or offers to begin a new one. A new answer is only put
// together here; it is DirectiveAnswerDialog that saves it.
void DirectiveDialog::receiveDirectiveAnswer(Data::Response response)
{
    m_overlay->hide();
    // Without the server's list a new answer could duplicate one it already holds.
    if (response.status() != Data::StatusSuccess) {
        Notifier::warning(this, tr("Digisaatekirja vastus"), tr("Vastuste päring ebaõnnestus!"));
        return;
    }
    const QVariant data = response.data();
    Data::DirectiveAnswerList answers;
    if (data.canConvert<Data::DirectiveAnswerList>())
        answers = data.value<Data::DirectiveAnswerList>();
    // On an empty list value(0) gives a default answer and does not fail; an id of 0 is then taken
    // as no stored answer.
    Data::DirectiveAnswer answer = answers.value(0);
    if (answer.id() == 0) {
        if (Questions::ask(this, tr("Digisaatekirja vastus"),
                           tr("Digisaatekirja vastus puudub. Kas soovite alustada uue vastuse loomist?"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
            != QMessageBox::Yes)
            return;
        // The new answer takes over who referred and the patient from the referral, as the answer
        // dialog shows the referrer from the answer's own parameters. A key the referral lacks is
        // left out, not written empty.
        const QJsonObject jp = m_directive.jsonParams();
        QJsonObject params;
        if (jp.contains(QStringLiteral("directedBy")))
            params.insert(QStringLiteral("directedBy"), jp.value(QStringLiteral("directedBy")));
        QJsonObject directive;
        const QJsonValue storedId = jp.value(QStringLiteral("directiveId"));
        // An id the referral already carries is used as it stands. Otherwise one is made from the
        // clinic's OID and the local number: with the OID "1.2.3" and referral 57 it is {"oid":
        // "1.2.3.2.2.6", "ext": "57"}.
        if (storedId.isObject() && !storedId.toObject().isEmpty()) {
            directive.insert(QStringLiteral("id"), storedId);
        } else {
            directive.insert(QStringLiteral("id"),
                             QJsonObject{{QStringLiteral("oid"), Socket::value("Xtee/oid", Data::FirmLevel).toString()
                                                                     + QStringLiteral(".2.2.6")},
                                         {QStringLiteral("ext"), QString::number(m_directive.directiveId())}});
        }
        if (jp.contains(QStringLiteral("digiTypeExt")))
            directive.insert(QStringLiteral("digiTypeExt"), jp.value(QStringLiteral("digiTypeExt")));
        params.insert(QStringLiteral("directive"), directive);
        if (jp.contains(QStringLiteral("patient")))
            params.insert(QStringLiteral("patient"), jp.value(QStringLiteral("patient")));
        answer = Data::DirectiveAnswer();
        // The answer's own id is not set, so the answer dialog refuses to forward it until it has
        // been saved.
        answer.setDirectiveId(m_directive.directiveId());
        answer.setUserId(Socket::user().id());
        answer.setPatientId(m_directive.clientId());
        answer.setParams(params);
    }
    openAnswer(answer);
}

// The function given here takes the place of exec() in openAnswer(); an empty one brings exec()
// back.
void DirectiveDialog::setAnswerRun(const AnswerRun &run)
{
    installedAnswerRun() = run;
}

void DirectiveDialog::openAnswer(const Data::DirectiveAnswer &answer)
{
    // The dialog lives only until this method returns, so an installed function must not keep a
    // reference to it.
    DirectiveAnswerDialog dialog(this);
    dialog.setDirectiveAnswer(answer);
    if (installedAnswerRun())
        installedAnswerRun()(dialog, answer);
    else
        dialog.exec();
}

void DirectiveDialog::receiveDirectiveAnswerCancel()
{
    m_overlay->hide();
    Notifier::warning(this, tr("Viga"), tr("vastuse avamine nurjus!"));
}

// ---- printing, editing, cancelling, the quick bill

void DirectiveDialog::print(int mode)
{
    Print *printer = Print::instance();
    // A stored referral is printed straight from m_directive, with no save.
    if (m_directive.directiveId() != 0) {
        if (printer)
            printer->print(Print::DIRECTIVE, QVariant::fromValue(m_directive), mode);
        return;
    }
    // The flag is set before the save and read after it: a refused or failed save clears it, so
    // finding it still set means that the referral went out. It also stops the save from closing
    // the dialog, which is done below once the printer has the record.
    m_printAfterSave = true;
    on_directiveSave_clicked();
    if (!m_printAfterSave)
        return;
    if (printer)
        printer->print(Print::DIRECTIVE, QVariant::fromValue(m_directive), mode);
    accept();
}

void DirectiveDialog::on_buttonDirectivePrint_clicked()
{
    print(Print::UserMode);
}

void DirectiveDialog::on_buttonDirectivePDF_clicked()
{
    print(Print::PdfFile);
}

// Works as a switch. The first press keeps a copy of the record and opens the fields; the second
// puts the copy back, loads the form from it and locks the fields again.
void DirectiveDialog::on_directiveEdit_clicked()
{
    const int page = ui->stackedWidget->currentIndex();
    // The sleep study page and the digital page are opened through setFieldsEditable(); the x-ray
    // fields follow m_editing at the end of this method.
    const bool fieldsFollow = page == 2 || page == DirectivePageDigi;
    const bool digital = page == DirectivePageDigi;
    if (!m_editing) {
        m_directiveBackup = m_directive;
        if (fieldsFollow)
            setFieldsEditable(true, false);
        // setFieldsEditable() does not handle push buttons, and with "digital" false it skips
        // combo boxes, so both are opened here. The cancelling branch closes them in the same way.
        if (digital) {
            for (QPushButton *button : m_digi->findChildren<QPushButton *>())
                button->setEnabled(true);
            for (QComboBox *box : findChildren<QComboBox *>())
                box->setEnabled(true);
            m_digi->startEditing();
            // Until now only fillNew() has loaded the patient, so for a stored referral it is
            // fetched here; directiveSaveDigi() needs it for the contact check and the "patient"
            // object.
            m_patient = Model::instance()->patientListModel()->patient(uint(m_appoint.patientId()), 2);
            m_digi->setAction(3);
        }
        m_editing = true;
        ui->directiveSave->setEnabled(true);
        ui->directiveEdit->setText(tr("tühista"));
    } else {
        // The copy has to be back before load(), which reads the type, the rights and the field
        // values from m_directive.
        m_directive = m_directiveBackup;
        load();
        if (m_directive.type() == 1)
            ui->directiveEdit->hide();
        if (fieldsFollow)
            setFieldsEditable(false, false);
        if (digital) {
            for (QPushButton *button : m_digi->findChildren<QPushButton *>())
                button->setEnabled(false);
            for (QComboBox *box : findChildren<QComboBox *>())
                box->setEnabled(false);
        }
        m_editing = false;
        ui->directiveSave->setEnabled(false);
        ui->directiveEdit->setText(tr("muuda"));
    }
    // Has to stay below both branches, as it reads the new value of m_editing. It runs whichever
    // page is shown.
    ui->xray_unit_room->setEnabled(m_editing);
    ui->xray_service->setEnabled(m_editing);
    ui->xray_dx_code->setEnabled(m_editing);
    ui->xray_dx_desc->setEnabled(m_editing);
    ui->xray_Reason->setReadOnly(!m_editing);
    ui->xray_ProcReason->setReadOnly(!m_editing);
}

void DirectiveDialog::on_directiveClear_clicked()
{
    if (Questions::ask(this, tr("Saatekirja tühistamine"), tr("Kas soovite saatekirja tühistada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Kept so that it can be put back when the link is down; otherwise the next save from this
    // dialog would go out as a cancellation.
    const qint32 action = m_directive.action();
    m_directive.setAction(2);
    if (!push()) {
        m_directive.setAction(action);
        return;
    }
    accept();
}

// load() looks at this when a dialog opens, so it has to be installed before that for the button
// to appear.
void DirectiveDialog::setQuickBill(const QuickBill &quickBill)
{
    installedQuickBill() = quickBill;
}


void DirectiveDialog::on_directiveQuickBill_clicked()
{
    if (!installedQuickBill())
        return;
    QStringList clinicCodes = Socket::clinic()
                                  .parameter(QStringLiteral("ServiceCode"))
                                  .toString()
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList codes;
    // Each ticked study adds one entry, taken from the codes in its tool tip. A study with no
    // matching code, or with several, adds an empty entry, so the list is as long as the number of
    // ticked studies.
    for (const char *name : DirectiveBilledStudies) {
        const QCheckBox *box = findChild<QCheckBox *>(QLatin1String(name));
        if (box && box->isChecked())
            codes << parseOrtoCode(box->toolTip(), clinicCodes);
    }
    installedQuickBill()(parentWidget(), m_appoint, codes);
}

// The description that comes with a code is taken over for a new referral only; a stored one keeps
// the text it was saved with. The x-ray field below follows the same rule.
void DirectiveDialog::on_textDiagnose_descriptionChanged(QString text)
{
    if (m_directive.directiveId() == 0)
        ui->textDiagnoseDesc->setText(text);
}

void DirectiveDialog::on_xray_dx_code_descriptionChanged(QString text)
{
    if (m_directive.directiveId() == 0)
        ui->xray_dx_desc->setText(text);
}

// Picks from a comma-separated list the one code that begins with one of the clinic's codes. With
// the list "5240,6100", the clinic code "52" gives "5240", "70" gives nothing, and "52" together
// with "61" matches twice and gives nothing either.
QString DirectiveDialog::parseOrtoCode(QString codes, QStringList &clinicCodes)
{
    const QStringList parts = codes.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
    int count = 0;
    QString result;
    for (const QString &part : parts) {
        for (const QString &clinicCode : clinicCodes) {
            if (part.trimmed().startsWith(clinicCode.trimmed())) {
                // Counts matches and not codes, so a single code that begins with both "52" and
                // "524" counts twice and is dropped as ambiguous.
                ++count;
                result = part;
            }
        }
    }
    if (count < 2)
        return result;
    qDebug() << "@DirectiveDialog::getOrtoCode > 1, not right";
    return QString();
}
