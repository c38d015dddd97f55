/*
 * Collects the answers and pictures of an orthodontic referral, checks them and renders them as
 * Estonian text blocks. The clinic's account, looked up once while the form is built, decides
 * whether the picture part is in use. A picture goes from the file dialog through a size check
 * and, for PNG, a conversion into m_images, keyed by slot number; its preview is made separately.
 * validate() shows error labels, and signals wired in the constructor hide them again as the user
 * edits. The text methods read the widgets directly and write an unanswered question as "ei", so
 * validate() has to return an empty list before their output is used.
 */
#include "client/src/medicalrecord/orthoeconsultform.h"

#include "client/src/kit/modaldialogs.h"
#include "client/src/link/socket.h"
#include "client/src/kit/dicomimage.h"
#include "data/records/clinic.h"
#include "ui_orthoeconsultform.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include "client/src/kit/wiring.h"

namespace Zuvelo {

namespace {

// Despite the key's name, the stored value is the full path of the file chosen last, not its
// directory.
const QString ImageDirKey = QStringLiteral("OrthoEConsultForm/ImgDir");
// Serves both after a heading and between items, so the first item gets its dash the same way as
// the rest.
const QString ItemPrefix = QStringLiteral("\n- ");
const QString BlockSeparator = QStringLiteral("\n\n");
const QString SectionSeparator = QStringLiteral("\n\n===\n\n");

// Holds the function set by setImageBankAccount(). It has to be installed before a form is
// constructed, because the constructor asks it once and keeps the answer in m_imageBank.
Wiring::StaticHook<std::function<QString(unsigned)>> accountLookupHook("OrthoEConsultForm", "imageBankAccount");

std::function<QString(unsigned)> &accountLookup()
{
    return *accountLookupHook;
}

QString imageDialogPath()
{
    const QString path = QSettings().value(ImageDirKey).toString();
    // A remembered file that has since been moved, deleted or made unreadable falls back to the
    // user's pictures folder.
    if (!path.isEmpty() && QFileInfo(path).isReadable())
        return path;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// Transparent areas become white: the image bank takes JPEG only.
QByteArray convertToJpeg(const QByteArray &content)
{
    // Bytes that cannot be decoded give an empty array, which is how the caller recognises a
    // failed conversion.
    QImage decoded;
    if (!decoded.loadFromData(content))
        return {};
    QImage flat(decoded.size(), QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the white fill must come before the drawing;
    // transparent pixels then let it show through.
    flat.fill(Qt::white);
    {
        // The painter lives in its own scope so that it has finished with the image before the
        // image is saved below.
        QPainter painter(&flat);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, decoded);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!flat.save(&buffer, "JPG", 100))
        return {};
    return bytes;
}

void showPreview(const QImage &image, QLabel *label, const QString &path)
{
    // A null image is the sign that no preview could be made; the label then names the file
    // instead, so the user still sees which one was chosen.
    if (image.isNull()) {
        label->setText(OrthoEConsultForm::tr("Puudub eelvaade:\n") + path);
        return;
    }
    // The picture is fitted inside the label without distortion: 4000 x 3000 pixels in a 200 x 100
    // label become 133 x 100.
    label->setPixmap(QPixmap::fromImage(image.scaled(label->width(), label->height(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QString plain(const QPlainTextEdit *edit)
{
    return edit->toPlainText();
}

} // namespace

void OrthoEConsultForm::setImageBankAccount(std::function<QString(unsigned)> account)
{
    accountLookup() = std::move(account);
}


QString OrthoEConsultForm::imageBankAccount(unsigned clinicId)
{
    // With no lookup installed the account is empty, which the constructor treats as a clinic
    // without an image bank.
    return accountLookup() ? accountLookup()(clinicId) : QString();
}

OrthoEConsultForm::OrthoEConsultForm(QWidget *parent) : QWidget(parent), ui(new Ui::OrthoEConsultForm)
{
    ui->setupUi(this);
    // A row's position here is the slot number used by selectImage(), removeImage(), m_images and
    // m_generation. It also sets the order of pictures in images() and of picture errors in
    // validate(), so moving a row changes both.
    m_slots = {
        {ui->groupBox_4, ui->label_panoramicXrayError, ui->label_panoramicXray, ui->btn_setPanoramicXray, ui->btn_removePanoramicXray},
        {ui->groupBox_11, ui->label_fullOcclusionError, ui->label_fullOcclusion, ui->btn_setFullOcclusion, ui->btn_removeFullOcclusion},
        {ui->groupBox_12, ui->label_frontMinimalError, ui->label_frontMinimal, ui->btn_setFrontMinimal, ui->btn_removeFrontMinimal},
        {ui->groupBox_13, ui->label_lateralRightError, ui->label_lateralRight, ui->btn_setLateralRight, ui->btn_removeLateralRight},
        {ui->groupBox_14, ui->label_lateralLeftError, ui->label_lateralLeft, ui->btn_setLateralLeft, ui->btn_removeLateralLeft},
        {ui->groupBox_15, ui->label_upperArchError, ui->label_upperArch, ui->btn_setUpperArch, ui->btn_removeUpperArch},
        {ui->groupBox_16, ui->label_lowerArchError, ui->label_lowerArch, ui->btn_setLowerArch, ui->btn_removeLowerArch},
        {ui->groupBox_18, ui->label_frontFaceError, ui->label_frontFace, ui->btn_setFrontFace, ui->btn_removeFrontFace},
        {ui->groupBox_19, ui->label_frontSmileError, ui->label_frontSmile, ui->btn_setFrontSmile, ui->btn_removeFrontSmile},
        {ui->groupBox_20, ui->label_postureError, ui->label_posture, ui->btn_setPosture, ui->btn_removePosture},
    };
    // One counter per row of m_slots. ImageSlots must match the number of rows, since
    // selectImage() and removeImage() index m_generation after checking only against m_slots.
    for (int i = 0; i < ImageSlots; ++i)
        m_generation.append(0);

    for (QLabel *label : {ui->label_problemError, ui->label_questionError, ui->label_hygieneError,
                          ui->label_restoredDentitionError, ui->label_functionalAbnormalitiesError,
                          ui->label_oralAbnormalitiesError, ui->label_tmlAbnormalitiesError, ui->label_patientConsentError,
                          ui->label_repNameError, ui->label_cooperativePatientError})
        label->hide();
    for (const Slot &slot : qAsConst(m_slots))
        slot.error->hide();

    // An edit hides the error without checking the field again; the next validate() shows it again
    // if the field is still empty.
    connect(ui->textEdit_problem, &QPlainTextEdit::textChanged, ui->label_problemError, &QWidget::hide);
    connect(ui->textEdit_question, &QPlainTextEdit::textChanged, ui->label_questionError, &QWidget::hide);
    connect(ui->textEdit_hygiene, &QPlainTextEdit::textChanged, ui->label_hygieneError, &QWidget::hide);
    const QList<QPair<QList<QRadioButton *>, QLabel *>> pairs{
        {{ui->radioBtn_restoredDentitionYes, ui->radioBtn_restoredDentitionNo}, ui->label_restoredDentitionError},
        {{ui->radioBtn_functionalAbnormalitiesYes, ui->radioBtn_functionalAbnormalitiesNo}, ui->label_functionalAbnormalitiesError},
        {{ui->radioBtn_oralAbnormalitiesYes, ui->radioBtn_oralAbnormalitiesNo}, ui->label_oralAbnormalitiesError},
        {{ui->radioBtn_tmlAbnormalitiesYes, ui->radioBtn_tmlAbnormalitiesNo}, ui->label_tmlAbnormalitiesError},
        {{ui->radioBtn_cooperativePatientYes, ui->radioBtn_cooperativePatientNo}, ui->label_cooperativePatientError},
    };
    // clicked comes from the user's action and not from setChecked(), so an answer set by code
    // leaves its error label as it is.
    for (const auto &pair : pairs)
        for (QRadioButton *button : pair.first)
            connect(button, &QRadioButton::clicked, pair.second, &QWidget::hide);
    connect(ui->lineEdit_repName, &QLineEdit::textChanged, ui->label_repNameError, &QWidget::hide);
    // Toggling in either direction clears the name error, because unchecking the box removes the
    // need for a name.
    connect(ui->groupBox_repConsent, &QGroupBox::toggled, ui->label_repNameError, &QWidget::hide);
    connect(ui->checkBox_patientConsent, &QCheckBox::toggled, ui->label_patientConsentError, &QWidget::hide);
    // These connections must stay ahead of the ones to selectImage() below. Qt runs slots in the
    // order they were connected, so the old error is hidden first and a "too large" message shown
    // by selectImage() stays visible.
    for (const Slot &slot : qAsConst(m_slots))
        connect(slot.choose, &QAbstractButton::clicked, slot.error, &QWidget::hide);

    m_imageBank = !imageBankAccount(Socket::clinic().id()).isEmpty();
    if (m_imageBank) {
        for (int i = 0; i < m_slots.size(); ++i) {
            // The slot number is captured by value, so each button keeps its own after the loop
            // has moved on.
            connect(m_slots.at(i).choose, &QAbstractButton::clicked, this, [this, i] { selectImage(i); });
            connect(m_slots.at(i).remove, &QAbstractButton::clicked, this, [this, i] { removeImage(i); });
            m_slots.at(i).preview->hide();
            m_slots.at(i).remove->hide();
        }
        ui->label_pildipankDisabled->hide();
    } else {
        // The buttons stay unconnected here and validate() skips the pictures, so a clinic without
        // an account can still complete the form.
        ui->groupBox_images->hide();
    }
}

OrthoEConsultForm::~OrthoEConsultForm()
{
    delete ui;
}

// Cancelling the dialog or picking a file that is too large leaves the slot's earlier picture and
// preview untouched, since m_images is changed only after those checks.
void OrthoEConsultForm::selectImage(int slot)
{
    if (slot < 0 || slot >= m_slots.size())
        return;
    const Slot &widgets = m_slots.at(slot);
    const QString path = ModalDialogs::openFileName(this, tr("Vali pilt"), imageDialogPath(),
                                                    tr("Images (*.jpg *.jpeg *.png *.dcm *.dicom)"));
    if (path.isEmpty())
        return;
    // Remembered before the size check, so after a refusal the next dialog starts from the same
    // place.
    QSettings().setValue(ImageDirKey, path);
    // A picture is held whole in memory and sent in one frame: one far beyond a photo's size is
    // refused here rather than failing the transfer.
    if (QFileInfo(path).size() > MaxImageBytes) {
        // The limit is 52,428,800 bytes, and a file of exactly that size is still accepted. The
        // text is set here because validate() uses the same label for a missing picture.
        widgets.error->setText(tr("Pilt on liiga suur (üle 50 MB)."));
        widgets.error->show();
        return;
    }
    QByteArray content;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    // Counted up before the formats part ways, so a JPEG or PNG choice also outdates a DICOM
    // preview still on its way. If a DICOM file is choice 1 and a JPEG follows as choice 2, the
    // late preview carries 1, no longer matches and is dropped.
    const int generation = ++m_generation[slot];

    if (isDicomFile(content)) {
        // The DICOM bytes are stored unchanged and at once; the extracted image serves the preview
        // alone, so the slot counts as filled even while the preview is loading or when it fails.
        m_images.insert(slot, content);
        widgets.preview->show();
        widgets.remove->show();
        widgets.preview->setText(tr("DICOM pildi eelvaate laadimine"));
        // The label is held weakly because the image arrives later; the callback checks that it
        // still exists before drawing on it.
        QPointer<QLabel> preview(widgets.preview);
        extractDicomImage(content).then(this, [this, preview, path, slot, generation](const QImage &image) {
            if (preview && m_generation.value(slot) == generation)
                showPreview(image, preview, path);
        });
        return;
    }

    // The format is read from the bytes and not from the file name, so a PNG saved with a .jpg
    // suffix is converted too.
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    const QString format = QString::fromLatin1(QImageReader(&buffer).format()).toLower();
    // The buffer works directly on content, so it is closed before content may be replaced by the
    // converted bytes.
    buffer.close();
    if (format == QLatin1String("png")) {
        const QByteArray jpeg = convertToJpeg(content);
        if (!jpeg.isEmpty())
            content = jpeg;
    }
    m_images.insert(slot, content);
    widgets.preview->show();
    widgets.remove->show();
    // The preview is decoded from the bytes just stored, so it shows a converted picture with its
    // white background. The file itself is tried only when that fails, and if both fail
    // showPreview() writes the path.
    QImage image = QImage::fromData(content);
    if (image.isNull())
        image = QImage(path);
    showPreview(image, widgets.preview, path);
}

void OrthoEConsultForm::removeImage(int slot)
{
    if (slot < 0 || slot >= m_slots.size())
        return;
    m_images.remove(slot);
    // Counting up here keeps a DICOM preview still being extracted from being drawn into the
    // emptied slot.
    ++m_generation[slot];
    m_slots.at(slot).preview->hide();
    m_slots.at(slot).remove->hide();
}

// Checks every field in one pass instead of stopping at the first error, so the user sees all that
// is missing. Labels of fields that now pass are not hidden here; the constructor's connections do
// that when the field is edited.
QList<QWidget *> OrthoEConsultForm::validate()
{
    QList<QWidget *> shown;
    // Showing a label and recording it happen together, so the returned list matches what this
    // call put on screen.
    const auto fail = [&shown](QLabel *label, const QString &message) {
        label->setText(message);
        label->show();
        shown.append(label);
    };
    if (ui->textEdit_problem->toPlainText().isEmpty())
        fail(ui->label_problemError, tr("Puudub probleemi kirjeldus"));
    if (ui->textEdit_question->toPlainText().isEmpty())
        fail(ui->label_questionError, tr("Puudub küsimus ortodondile"));
    if (ui->textEdit_hygiene->toPlainText().isEmpty())
        fail(ui->label_hygieneError, tr("Puudub suuhügieeni kirjeldus"));
    const QList<QPair<QPair<QRadioButton *, QRadioButton *>, QLabel *>> pairs{
        {{ui->radioBtn_restoredDentitionYes, ui->radioBtn_restoredDentitionNo}, ui->label_restoredDentitionError},
        {{ui->radioBtn_functionalAbnormalitiesYes, ui->radioBtn_functionalAbnormalitiesNo}, ui->label_functionalAbnormalitiesError},
        {{ui->radioBtn_oralAbnormalitiesYes, ui->radioBtn_oralAbnormalitiesNo}, ui->label_oralAbnormalitiesError},
        {{ui->radioBtn_tmlAbnormalitiesYes, ui->radioBtn_tmlAbnormalitiesNo}, ui->label_tmlAbnormalitiesError},
    };
    // Neither button checked means unanswered, which is kept apart here from an answer of "no".
    for (const auto &pair : pairs)
        if (!pair.first.first->isChecked() && !pair.first.second->isChecked())
            fail(pair.second, tr("Vastusevalik tegemata"));
    if (!ui->checkBox_patientConsent->isChecked())
        fail(ui->label_patientConsentError, tr("Puudub patsiendi nõusolek e-konsultatsiooniks"));
    // The representative's name is required only while the representative's consent box is
    // checked.
    if (ui->groupBox_repConsent->isChecked() && ui->lineEdit_repName->text().isEmpty())
        fail(ui->label_repNameError, tr("Puudub patsiendi esindaja nimi"));
    if (!ui->radioBtn_cooperativePatientYes->isChecked() && !ui->radioBtn_cooperativePatientNo->isChecked())
        fail(ui->label_cooperativePatientError, tr("Vastusevalik tegemata"));
    // With an image bank every slot is mandatory; a slot counts as filled once m_images has an
    // entry for it.
    if (m_imageBank)
        for (int i = 0; i < m_slots.size(); ++i)
            if (!m_images.contains(i))
                fail(m_slots.at(i).error, tr("Pilt valimata"));
    return shown;
}

QList<QByteArray> OrthoEConsultForm::images() const
{
    // QMap returns values in ascending key order, which is slot order. Empty slots leave no gap:
    // with only slots 0 and 3 filled the list has two entries, so an index equals the slot number
    // only when all slots are filled.
    return m_images.values();
}

QString OrthoEConsultForm::purposeText() const
{
    return QStringLiteral("Probleemi kirjeldus:\n") + plain(ui->textEdit_problem) + BlockSeparator
           + QStringLiteral("Küsimus ortodondile:\n") + plain(ui->textEdit_question);
}

// Builds up to two blocks, the checked items and the free text, and returns an empty string when
// both are missing, which lets anamnesisText() drop the section. With A and B checked and "x"
// typed, the medications read "Ravimid:\n- A\n- B\n\nRavimite lisainfo:\nx".
QString OrthoEConsultForm::checkListText(const QGroupBox *box, const QString &heading, const QString &extraHeading,
                                         const QPlainTextEdit *extra) const
{
    QStringList checked;
    // The search covers nested children of the box, so a check box added to the group in the .ui
    // file joins the text by itself, under the caption it has on screen.
    for (const QCheckBox *check : box->findChildren<QCheckBox *>())
        if (check->isChecked())
            checked.append(check->text());
    QStringList parts;
    if (!checked.isEmpty())
        parts.append(heading + ItemPrefix + checked.join(ItemPrefix));
    if (!plain(extra).isEmpty())
        parts.append(extraHeading + plain(extra));
    return parts.join(BlockSeparator);
}

QString OrthoEConsultForm::illnessesText() const
{
    return checkListText(ui->groupBox_illnesses, QStringLiteral("Kroonilised ja akuutsed haigused:"),
                         QStringLiteral("Haiguste lisainfo:\n"), ui->textEdit_illnesses);
}

QString OrthoEConsultForm::medicationsText() const
{
    return checkListText(ui->groupBox_medications, QStringLiteral("Ravimid:"), QStringLiteral("Ravimite lisainfo:\n"),
                         ui->textEdit_medications);
}

QString OrthoEConsultForm::allergiesText() const
{
    return checkListText(ui->groupBox_allergies, QStringLiteral("Allergiad:"), QStringLiteral("Allergiate lisainfo:\n"),
                         ui->textEdit_allergies);
}

QString OrthoEConsultForm::treatmentText() const
{
    const QList<QPair<QString, const QPlainTextEdit *>> items{
        {QStringLiteral("Hambaravi"), ui->textEdit_dentalCare},
        {QStringLiteral("Paroravi"), ui->plainTextEdit_gumTreatment},
        {QStringLiteral("Kiurgiline ravi"), ui->textEdit_surgicalTreatment},
        {QStringLiteral("Proteetiline ravi"), ui->textEdit_prostheticTreatment},
        {QStringLiteral("Ravi lisainfo"), ui->textEdit_treatmentComment},
    };
    QStringList parts;
    // An empty field is left out together with its heading; with nothing filled in the result is
    // empty and the anamnesis has no treatment section.
    for (const auto &entry : items)
        if (!plain(entry.second).isEmpty())
            parts.append(entry.first + QStringLiteral(":\n") + plain(entry.second));
    return parts.join(BlockSeparator);
}

QString OrthoEConsultForm::answerLine(const QLabel *question, const QRadioButton *yes)
{
    return question->text() + QStringLiteral(": ") + (yes->isChecked() ? QStringLiteral("jah") : QStringLiteral("ei"));
}

QString OrthoEConsultForm::anamnesisText() const
{
    QStringList sections;
    // Skipping empty texts keeps two section separators from standing next to each other.
    const auto optional = [&sections](const QString &text) {
        if (!text.isEmpty())
            sections.append(text);
    };
    optional(illnessesText());
    optional(medicationsText());
    optional(allergiesText());
    if (!plain(ui->textEdit_traumas).isEmpty())
        sections.append(QStringLiteral("Traumad:\n") + plain(ui->textEdit_traumas));
    // Added without a check for emptiness, since validate() already insists on this field.
    sections.append(QStringLiteral("Patsiendi suuhügieen:\n") + plain(ui->textEdit_hygiene));
    // The extra headings begin with a blank line because they continue the answer's own section
    // instead of starting a new one.
    const QList<std::tuple<const QLabel *, const QRadioButton *, QString, const QPlainTextEdit *>> findings{
        {ui->label_restoredDentition, ui->radioBtn_restoredDentitionYes, QStringLiteral("\n\nHammaskonna lisainfo:\n"),
         ui->textEdit_restoredDentition},
        {ui->label_functionalAbnormalities, ui->radioBtn_functionalAbnormalitiesYes,
         QStringLiteral("\n\nFunktsioonianomaaliate lisainfo:\n"), ui->textEdit_functionalAbnormalities},
        {ui->label_oralAbnormalities, ui->radioBtn_oralAbnormalitiesYes,
         QStringLiteral("\n\nKeele-, põse-, huulekidade anomaaliate lisainfo:\n"), ui->textEdit_oralAbnormalities},
        {ui->label_tmlAbnormalities, ui->radioBtn_tmlAbnormalitiesYes, QStringLiteral("\n\nTML kaebuste lisainfo:\n"),
         ui->textEdit_tmlAbnormalities},
    };
    // Each finding gives one section whatever the answer. A "yes" with the note "x" on jaw
    // complaints gives the question, ": jah", a blank line, "TML kaebuste lisainfo:" and x on the
    // next line.
    for (const auto &finding : findings) {
        QString section = answerLine(std::get<0>(finding), std::get<1>(finding));
        if (!plain(std::get<3>(finding)).isEmpty())
            section += std::get<2>(finding) + plain(std::get<3>(finding));
        sections.append(section);
    }
    // A spin box always holds a number, so this line is always present and validate() has nothing
    // to check for it.
    sections.append(QStringLiteral("Sagitaalne lahi: ") + QString::number(ui->spinBox_sagittalGap->value()) + QStringLiteral(" mm"));
    optional(treatmentText());
    return sections.join(SectionSeparator);
}

// The result has two lines, or three with a representative, whose line then comes first; a caller
// cannot rely on a fixed index for the patient's consent.
QStringList OrthoEConsultForm::consentTexts() const
{
    QStringList lines;
    if (ui->groupBox_repConsent->isChecked())
        lines.append(QStringLiteral("Patsiendi esindaja, ") + ui->lineEdit_repName->text()
                     + QStringLiteral(", on nõus e-konsultatsiooniks."));
    lines.append(ui->checkBox_patientConsent->text() + QStringLiteral(": ")
                 + (ui->checkBox_patientConsent->isChecked() ? QStringLiteral("jah") : QStringLiteral("ei")));
    lines.append(answerLine(ui->label_cooperativePatient, ui->radioBtn_cooperativePatientYes));
    return lines;
}

} // namespace Zuvelo
