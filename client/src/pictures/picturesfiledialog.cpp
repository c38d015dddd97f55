/*
 * Builds the form that describes one file from disk and uploads the file together with its record.
 * Both constructors start with buildForm and end in finishSetUp; the one that takes a list runs
 * readDicom in between, so the file's own data is in the widgets before SaveActions takes over the
 * save button. accept fills a copy of m_image from the form, sends it with the bytes and waits for
 * the answer. accept and reject both close through finish, which hands the list of remaining files
 * on through nextFile.
 */
#include "client/src/pictures/picturesfiledialog.h"

#include "client/src/cache/model.h"
#include "client/src/dicom/dicomfile.h"
#include "client/src/kit/dateedit.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/picturessave.h"
#include "client/src/pictures/pildipankdocinput.h"
#include "data/stream/requesttype.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

namespace {

// The code is cut at its first zero byte, because bytes behind the text would make the comparison
// in readDicom fail: "123" followed by zero bytes gives "123". Without a model, or with patient id
// 0, the result is empty.
QString patientCodeOf(const Data::Image &image)
{
    if (!Model::instance() || image.patientId() == 0)
        return QString();
    const QByteArray code = Model::instance()->patientListModel()->patient(uint(image.patientId()), 2).patientCode();
    const int zero = code.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? code : code.left(zero));
}

// The modality a DICOM file is filed under for each picture type.
QByteArray modalityOf(int typeId)
{
    // Types outside 1 to 4, such as the form's preselected 5, fall to "KT".
    switch (typeId) {
    case 1: return "IO";
    case 2: return "OP";
    case 3: return "TM";
    case 4: return "FG";
    default: return "KT";
    }
}

} // namespace

// Takes its path off the shared list, so the list holds just the files still to come when finish
// emits it. A null or empty list leaves m_path empty.
PicturesFileDialog::PicturesFileDialog(QStringList *files, const Data::Image &image,
                                       const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent)
    : PersistentDialog(parent)
    , m_image(image)
    , m_files(files)
{
    buildForm();
    if (files && !files->isEmpty())
        m_path = files->takeLast();
    // Must run after buildForm, whose widgets it presets, and before finishSetUp, which reads the
    // enabled state it leaves on inputSavePP.
    readDicom();
    finishSetUp(teeth);
}

// The dialog owns an empty list here, so finish emits nextFile with null and the destructor frees
// the list. As readDicom does not run, inputSavePP keeps its default enabled state, and the bank
// actions are offered whenever there is an account.
PicturesFileDialog::PicturesFileDialog(const QString &path, const Data::Image &image,
                                       const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent)
    : PersistentDialog(parent)
    , m_image(image)
    , m_path(path)
    , m_files(new QStringList)
    , m_ownsFiles(true)
{
    buildForm();
    finishSetUp(teeth);
    // The path is still shown in the window title.
    fileName->hide();
}

// Once a shared list has been emitted by finish, its receiver owns it; deleting it here too would
// free it under that receiver.
PicturesFileDialog::~PicturesFileDialog()
{
    // A dialog closed hands the files still to come on; one deleted before that keeps them.
    if (m_ownsFiles || !m_closed)
        delete m_files;
}

// Object names carry data in this form: accept reads the type id out of "typeN" and finishSetUp
// reads the chart position out of "toothButton_N". Renaming them breaks the saved type or the
// tooth labels.
void PicturesFileDialog::buildForm()
{
    setObjectName(QStringLiteral("PicturesFileDialog"));
    setWindowTitle(tr("Pilt"));
    resize(700, 730);
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("PictureFileDialogLayout"));

    fileName = new QLabel(this);
    fileName->setObjectName(QStringLiteral("fileName"));
    fileName->setWordWrap(true);
    layout->addWidget(fileName, 0, 0, 1, 2);

    typeBox = new QGroupBox(tr("Pildi tüüp"), this);
    typeBox->setObjectName(QStringLiteral("typeBox"));
    auto *types = new QHBoxLayout(typeBox);
    typeGroup = new QButtonGroup(this);
    // The list order is the order on screen. The number is the type id of the record: readDicom
    // selects a button by it as group id, accept reads it from the object name.
    const QList<QPair<int, QString>> typeTexts = {{5, tr("Muu")},
                                                  {1, tr("Intraoraalne")},
                                                  {2, tr("Panoraam")},
                                                  {4, tr("Foto")},
                                                  {3, tr("Külgülesvõte")}};
    for (const auto &type : typeTexts) {
        auto *button = new QRadioButton(type.second, typeBox);
        button->setObjectName(QStringLiteral("type%1").arg(type.first));
        typeGroup->addButton(button, type.first);
        types->addWidget(button);
    }
    typeGroup->button(5)->setChecked(true);
    layout->addWidget(typeBox, 1, 0, 1, 2);

    teethGroupBox = new QGroupBox(tr("Hambad (ühe pildi saab siduda kuni viie hambaga)"), this);
    teethGroupBox->setObjectName(QStringLiteral("teethGroupBox"));
    auto *teethLayout = new QGridLayout(teethGroupBox);
    teethLayout->setSpacing(1);
    teethButtonGroup = new QButtonGroup(this);
    // Several teeth may be checked at once; the limit of five is kept by setImageTeeth after each
    // click, not by the group.
    teethButtonGroup->setExclusive(false);
    // Chart positions: odd the upper jaw 18..11 21..28, even the lower jaw 48..41 31..38.
    for (int i = 0; i < 16; ++i) {
        // For i = 0 the number is 8, giving 18 at position 1 and 48 at position 2. For i = 8 it is
        // 1, giving 21 at position 17 and 31 at position 18.
        const int quadrantUpper = i < 8 ? 10 : 20;
        const int quadrantLower = i < 8 ? 40 : 30;
        const int number = i < 8 ? 8 - i : i - 7;
        for (int row = 0; row < 2; ++row) {
            const int position = 2 * i + 1 + row;
            auto *button = new QToolButton(teethGroupBox);
            button->setObjectName(QStringLiteral("toothButton_%1").arg(position));
            button->setCheckable(true);
            // The text is data as well: toothList sends the texts of the checked buttons as the
            // picture's teeth.
            button->setText(QString::number((row == 0 ? quadrantUpper : quadrantLower) + number));
            button->setMinimumWidth(28);
            teethButtonGroup->addButton(button);
            teethLayout->addWidget(button, row, i);
        }
    }
    layout->addWidget(teethGroupBox, 2, 0, 1, 2);

    auto *shortLabel = new QLabel(tr("Uuringu eesmärk"), this);
    shortLabel->setObjectName(QStringLiteral("labelShortDesc"));
    inputShortDesc = new QPlainTextEdit(this);
    inputShortDesc->setObjectName(QStringLiteral("inputShortDesc"));
    inputShortDesc->setMaximumHeight(80);
    layout->addWidget(shortLabel, 3, 0, 1, 2);
    layout->addWidget(inputShortDesc, 4, 0, 1, 2);
    auto *longLabel = new QLabel(tr("Vastus"), this);
    longLabel->setObjectName(QStringLiteral("label_2"));
    inputLongDesc = new QPlainTextEdit(this);
    inputLongDesc->setObjectName(QStringLiteral("inputLongDesc"));
    inputLongDesc->setMaximumHeight(80);
    layout->addWidget(longLabel, 5, 0, 1, 2);
    layout->addWidget(inputLongDesc, 6, 0, 1, 2);

    auto *dateLabel = new QLabel(tr("Pilt tehtud"), this);
    dateLabel->setObjectName(QStringLiteral("labelCreateDate"));
    inputCreateDate = new DateEditUi(this);
    inputCreateDate->setObjectName(QStringLiteral("inputCreateDate"));
    inputCreateDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    inputCreateDate->setCalendarPopup(true);
    inputCreateDate->setDate(QDate(2011, 1, 1));
    inputCreateDate->setProperty("currentDate", true);
    layout->addWidget(dateLabel, 7, 0);
    layout->addWidget(inputCreateDate, 7, 1);

    inputSavePP = new QCheckBox(this);
    inputSavePP->setObjectName(QStringLiteral("inputSavePP"));
    layout->addWidget(inputSavePP, 8, 0);
    ppDocInput = new PildipankDocInput(this);
    ppDocInput->setObjectName(QStringLiteral("ppDocInput"));
    layout->addWidget(ppDocInput, 9, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttonSave = new QToolButton(this);
    buttonSave->setObjectName(QStringLiteral("buttonSave"));
    buttonSave->setText(tr("OK"));
    buttonSave->setIcon(QIcon(QStringLiteral(":/images/images/check_48x48.png")));
    buttonSave->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    buttonCancel = new QToolButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setText(tr("Tühista"));
    buttonCancel->setIcon(QIcon(QStringLiteral(":/images/images/undo_48x48.png")));
    buttonCancel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    buttons->addStretch();
    buttons->addWidget(buttonSave);
    buttons->addWidget(buttonCancel);
    layout->addLayout(buttons, 10, 0, 1, 2);
    // The empty row 11 takes the spare height, so the rows above stay together when the window
    // grows.
    layout->setRowStretch(11, 1);
}

// Carries the file's modality, study date and patient code into the form. A differing code is just
// noted in m_mismatch; the question waits for showEvent, when there is a window to cancel. A file
// that is not DICOM, or does not open, gets its bank option disabled.
void PicturesFileDialog::readDicom()
{
    QString information;
    bool dicom = false;
    if (Dicom::isDicomFile(m_path)) {
        const Dicom::File file(m_path);
        if (file.isOpen()) {
            dicom = true;
            const QString name = file.patientName();
            // In DICOM, tag 0008,0060 is the modality and 0010,0020 the patient ID. Upper case
            // makes the comparisons below independent of how the device spelled the modality.
            const QString modality = file.element(0x0008, 0x0060).toUpper();
            m_dicomCode = file.element(0x0010, 0x0020);
            if (!name.isEmpty())
                information = tr("\n\nDICOM fail, patsiendi nimi: %1").arg(name);
            m_patientCode = patientCodeOf(m_image);
            // A code of 20 characters or more is not compared and raises no question. An empty
            // code does count as a mismatch when the patient has one.
            if (m_dicomCode.size() < 20 && m_dicomCode != m_patientCode)
                m_mismatch = true;
            // The modality presets the type of every DICOM file, whoever's code it carries.
            int type = 0;
            if (QStringList{QStringLiteral("CT"), QStringLiteral("RX"), QStringLiteral("PX"), QStringLiteral("OP"),
                            QStringLiteral("KT")}
                    .contains(modality))
                type = 2;
            else if (modality == QLatin1String("IO"))
                type = 1;
            else if (modality == QLatin1String("XC") || modality == QLatin1String("FG"))
                type = 4;
            else if (modality == QLatin1String("CX"))
                type = 3;
            // An unlisted or missing modality leaves the type at 0, so the button checked in
            // buildForm, type 5, stays checked.
            if (type != 0)
                typeGroup->button(type)->setChecked(true);
            // The study date is eight digits with the year first. Missing or malformed text gives
            // an invalid date, and the field keeps its value.
            const QDate studyDate = QDate::fromString(file.element(0x0008, 0x0020), QStringLiteral("yyyyMMdd"));
            if (studyDate.isValid())
                inputCreateDate->setDate(studyDate);
            // The enabled state matters longer than the tick: SaveActions clears and hides the
            // box, while finishSetUp uses isEnabled to decide whether the bank actions are
            // offered.
            const bool account = PicturesSession::imageBankAccount(0);
            inputSavePP->setEnabled(account);
            inputSavePP->setChecked(account);
        }
    }
    if (!dicom) {
        inputSavePP->setEnabled(false);
        inputSavePP->setChecked(false);
    }
    fileName->setText(tr("Fail %1").arg(m_path) + information);
}

void PicturesFileDialog::finishSetUp(const QMap<quint8, Data::Tooth *> &teeth)
{
    setWindowTitle(tr("Fail %1").arg(m_path));
    if (fileName->text().isEmpty())
        fileName->setText(tr("Fail %1").arg(m_path));
    for (QAbstractButton *button : teethButtonGroup->buttons()) {
        // "toothButton_17" gives 17. A position that is missing from the map keeps the standard
        // number from buildForm and stays visible.
        const quint8 position = quint8(button->objectName().mid(int(qstrlen("toothButton_"))).toUInt());
        if (Data::Tooth *tooth = teeth.value(position)) {
            button->setVisible(tooth->hasValidPosition());
            button->setText(QString::number(tooth->toothId()));
        }
    }
    connect(teethButtonGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &PicturesFileDialog::setImageTeeth);
    teethGroupBox->setVisible(!PicturesSession::specialties());
    // Connected before SaveActions is built: when that unticks a ticked box, the change already
    // disables the doctor fields.
    connect(inputSavePP, &QCheckBox::stateChanged, this,
            [this](int state) { ppDocInput->setEnabled(state == Qt::Checked); });
    const bool bankPossible = inputSavePP->isEnabled();
    // SaveActions drops the click connections of buttonSave and makes its own. A connection to
    // accept made before this line would be lost, one made after it would save twice.
    m_saveActions = new SaveActions(buttonSave, inputSavePP, [this] { accept(); }, [this] { storePPOnly(); }, this);
    m_saveActions->setBankOffered(bankPossible);
    connect(buttonCancel, &QAbstractButton::clicked, this, &PicturesFileDialog::reject);
}

// Asks about a differing patient code when the program shows the window. Spontaneous show events,
// such as restoring a minimized window, come from the window system and do not ask.
void PicturesFileDialog::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && m_mismatch) {
        // Cleared before asking, so a further show event during the question cannot ask again.
        m_mismatch = false;
        const QMessageBox::StandardButton answer = Questions::ask(
            nullptr, QStringLiteral("Zuvelo"),
            tr("\nDICOM'is olev isikukood (%1) erineb patsiendi isikukoodist (%2).\n\nKas soovite jätkata faili "
               "lisamisega?")
                .arg(m_dicomCode, m_patientCode),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // The rejection is queued so that the window finishes its show event before finish closes
        // it.
        if (answer != QMessageBox::Yes)
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    PersistentDialog::showEvent(event);
}

// buttonClicked arrives after the button has toggled, so limitTeeth counts the new tick and can
// take back exactly that one.
void PicturesFileDialog::setImageTeeth(QAbstractButton *button)
{
    PictureSaving::limitTeeth(teethButtonGroup, button, this);
}

// The option and the "bridgeOnly" param must be set before accept copies m_image. accept then
// demands the doctors, and on success announces no new picture to the strips.
void PicturesFileDialog::storePPOnly()
{
    inputSavePP->setChecked(true);
    m_image.setParam("bridgeOnly", "true");
    accept();
}

// Runs from checks to record, file bytes and upload. A refused check returns before anything is
// sent and leaves the dialog open; a successful answer ends in finish, any other one warns and
// enables the form again.
void PicturesFileDialog::accept()
{
    if (m_saveCheck) {
        const QString refusal = m_saveCheck();
        if (!refusal.isEmpty()) {
            Notifier::warning(this, QStringLiteral("Zuvelo"), refusal);
            return;
        }
    }
    const bool option = inputSavePP->isChecked();
    Data::Image record = m_image;
    if (option) {
        const QString errors = PictureSaving::doctorErrors(ppDocInput);
        if (!errors.isEmpty()) {
            Notifier::warning(this, QString(), errors);
            return;
        }
        PictureSaving::setDoctors(record, ppDocInput);
    }
    // With specialties the teeth box is hidden and its buttons are not read. Then, and also when
    // no tooth is checked, a "toothList" already in the template stays as it is.
    if (!PicturesSession::specialties()) {
        const QByteArray teeth = PictureSaving::toothList(teethButtonGroup);
        if (!teeth.isEmpty())
            record.setParam("toothList", teeth);
    }
    const QFileInfo info(m_path);
    record.setParam("format", info.suffix().toLower().toUtf8());
    record.setParam("fName", info.fileName().toUtf8());
    record.setShortDesc(inputShortDesc->toPlainText());
    record.setLongDesc(inputLongDesc->toPlainText());
    // "type4" gives type 4.
    for (QAbstractButton *button : typeGroup->buttons()) {
        if (button->isChecked())
            record.setTypeId(button->objectName().mid(4).toInt());
    }
    record.setCreateDate(QDateTime(inputCreateDate->date(), QTime(0, 0)));

    Data::Request request(Data::ImageType, QString());
    request.setAction(Data::AddAction);
    // A file of 209715200 bytes passes, one byte more is refused. The size comes from the file
    // system, before the bytes are loaded into memory.
    if (info.size() > maxUploadBytes) {
        Notifier::warning(this, QStringLiteral("Zuvelo"), tr("Fail on suurem kui 200 MB, seda ei saa üles laadida."));
        return;
    }
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes;
        if (Dicom::isDicomFile(m_path)) {
            // The bank files the picture under the code the file carries: every upload carries
            // the patient's, whatever the device wrote, and the picture's date and kind.
            const QByteArray date = record.createDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
            // The study, series and content dates (0008,0020, 0008,0021 and 0008,0023) all get the
            // record's date, which the user may have changed in the form.
            bytes = Dicom::copyBytes(m_path, {{0x0010, 0x0020, patientCodeOf(record).toLatin1()},
                                              {0x0008, 0x0020, date},
                                              {0x0008, 0x0021, date},
                                              {0x0008, 0x0023, date},
                                              {0x0008, 0x0060, modalityOf(record.typeId())}});
            // Null means the file could not be rewritten with the new elements; its original bytes
            // are not sent in their place.
            if (bytes.isNull()) {
                Notifier::warning(this, QStringLiteral("Zuvelo"),
                                  tr("Faili %1 ei saa üles laadida: see ei ole terviklik DICOM fail.").arg(info.fileName()));
                return;
            }
        } else {
            bytes = file.readAll();
        }
        request.setParameter(QStringLiteral("image"), QVariant(bytes));
    }
    // Must come before the record goes into the request: the QVariant holds a copy, so params set
    // later would not be sent.
    PictureSaving::setBankParams(record, option, true);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(record));

    // The upload may take long: the window stays painted under a busy layer, its input blocked.
    setEnabled(false);
    // reject tests isEnabled, so the disabling above also keeps Escape or the window's close
    // button from ending the dialog during the upload.
    LoadingOverlay overlay(this);
    overlay.setObjectName(QStringLiteral("savingOverlay"));
    overlay.setTitle(tr("Palun oodake. Salvestan faili serverisse..."));
    overlay.show();
    Data::Response answer(request);
    // Set around the call because other events are handled while it waits, and code reached from
    // them can ask isUploading.
    m_uploading = true;
    if (Socket *socket = Socket::instance())
        answer = socket->call(this, request, 300000);
    m_uploading = false;
    overlay.hide();
    // Comes after m_uploading is cleared and before finish, so a listener finds the dialog open
    // and isUploading false.
    emit uploadEnded();
    if (answer.status() == Data::StatusSuccess) {
        // A picture sent to the bank alone does not belong in a strip. Otherwise the record from
        // the answer is passed on, not the one that was sent.
        if (record.param("bridgeOnly") != "true") {
            const Data::Image stored = answer.data().value<Data::Image>();
            emit newItem(stored);
            StoredPictures::instance()->tell(stored);
        }
        finish(QDialog::Accepted);
        return;
    }
    Notifier::warning(this, QStringLiteral("Zuvelo"), tr("Failide üleslaadimine ebaõnnestus"));
    // Without this the dialog could not be closed after a failed upload, since reject ignores a
    // disabled one.
    setEnabled(true);
}

void PicturesFileDialog::reject()
{
    // An upload under way ends the dialog itself; closing the window meanwhile does not.
    if (!isEnabled())
        return;
    finish(QDialog::Rejected);
}

// Works once. A second call would emit nextFile again and give the same list to a receiver twice.
// m_closed is set before done, so from then on the destructor leaves a shared list alone.
void PicturesFileDialog::finish(int result)
{
    if (m_closed)
        return;
    m_closed = true;
    QDialog::done(result);
    // Null tells the receiver that there is no list to take over.
    QStringList *files = m_ownsFiles ? nullptr : m_files;
    emit nextFile(files);
}
