/*
 * Sends the chosen CT files of one patient to the server as a session, driven by signals that
 * build() connects to slots. Files are checked as they enter the list. Submitting creates a
 * session, then the queued files go one after another, chunk by chunk, and the empty queue
 * completes the session. The next step starts from the successful answer to the one before it. A
 * failed step or a close by the user goes through sessionFailed to abortSession, and finish()
 * reports the outcome once.
 */
#include "client/src/xray/dicom3dsubmissiondialog.h"

#include "client/src/xray/dicom3dsubmissiondialog_p.h"

#include "client/src/dicom/dicomfile.h"
#include "client/src/dicom/dicomnesting.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/link/socket.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/pildipankdocinput.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMovie>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTemporaryDir>

// Q_INIT_RESOURCE must be used outside any namespace, so this function stands at file level and
// not with the helpers below.
static void initXrayResources()
{
    Q_INIT_RESOURCE(xray);
}

namespace {

// Shared by all windows of the process and read at each sendStep, so a change applies from the
// next request on.
int stepTimeoutMs = 60000;

// Cuts at the first NUL: the bytes "AB\0C" become "AB", and bytes without a NUL are taken whole.
QString latin1UpToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}

// The copies carrying the patient's code live in an owner-only folder of this run, removed at exit.
QString copyFolder()
{
    // Made at the first call and kept for the run. If making it failed, later calls return the
    // empty string too, and preparedFile then fails the file.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zuvelo-3d-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

} // namespace

Dicom3DSubmissionDialog::Dicom3DSubmissionDialog(const Data::Patient &patient, uint appointmentId, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::Dicom3DSubmissionDialog)
    , m_patient(patient)
    , m_appointmentId(appointmentId)
{
    build();
}

Dicom3DSubmissionDialog::Dicom3DSubmissionDialog(const Data::Patient &patient, uint appointmentId,
                                                 const QStringList &files, bool addFilesWhenShown, bool lockFileList,
                                                 QWidget *parent)
    : Dicom3DSubmissionDialog(patient, appointmentId, parent)
{
    // This takes the choice from the user only: addFiles itself still accepts files, which the
    // lines below rely on.
    if (lockFileList) {
        ui->btn_addFile->hide();
        ui->btn_removeFile->hide();
        ui->label_guide->hide();
    }
    // Handed-over files are checked against the patient too: a scan saved into the wrong
    // patient's folder must not reach the bank under this patient unasked.
    if (addFilesWhenShown) {
        // showEvent emits dialogShown at every show, so the connection is cut on the first one;
        // otherwise the files would be gone through again each time. The list is captured by value
        // because the constructor's argument may be gone by then.
        m_shownConnection = connect(this, &Dicom3DSubmissionDialog::dialogShown, this, [this, files] {
            disconnect(m_shownConnection);
            addFiles(files, true);
        });
    } else {
        addFiles(files, true);
    }
}

Dicom3DSubmissionDialog::~Dicom3DSubmissionDialog()
{
    // A window destroyed in the middle of a file has no later step that would delete the copy.
    dropCopy();
}

void Dicom3DSubmissionDialog::setStepTimeout(int ms)
{
    stepTimeoutMs = ms;
}

void Dicom3DSubmissionDialog::build()
{
    // The resources must be registered before the movie below looks for its file under ":/xray/".
    initXrayResources();
    qRegisterMetaType<UploadContext>();
    ui->setupUi(this);
    ui->btn_minimize->hide();
    ui->widget_progress->hide();
    ui->widget_loadingMsg->hide();
    ui->widget_uploadProgress->hide();
    ui->listWidget_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *movie = new QMovie(QStringLiteral(":/xray/spinner-30px.gif"), QByteArray(), this);
    ui->label_loadingGif->setMovie(movie);
    movie->start();
    m_progressTimer.setSingleShot(true);
    connect(&m_progressTimer, &QTimer::timeout, this, &Dicom3DSubmissionDialog::onProgressTimeout);

    // The code is kept as the item's data and goes out as procedureCode. The first entry has an
    // empty code, which validateForm takes as no choice made.
    const QList<QPair<QString, QString>> procedures = {
        {tr("(valimata)"), QString()},
        {tr("Hambad koonuskimp"), QStringLiteral("KTKPE008")},
        {tr("Näokolju koonuskimp"), QStringLiteral("KTKPE001")},
        {tr("Lõualuud koonuskimp"), QStringLiteral("KTKPE004")},
        {tr("Ülalõualuu koonuskimp"), QStringLiteral("KTKPE005")},
        {tr("Alalõualuu koonuskimp"), QStringLiteral("KTKPE006")},
        {tr("Alalõualuuliiges koonuskimp"), QStringLiteral("KTKPE007")},
    };
    for (const auto &procedure : procedures)
        ui->comboBox_procedures->addItem(procedure.first, procedure.second);

    ui->label_patientName->setText(QStringLiteral("%1 %2").arg(m_patient.lastName(), m_patient.firstName()));
    ui->label_patientId->setText(patientCode());
    ui->label_guide->setText(
        tr("Kui uuringu ülesvõte on jaotatud mitmesse DICOM faili (igas failis üks kiht), siis lisa kõik uuringu "
           "failid.\nSamas kaustas olevad failid saab valida kasutades klahve %1 või hoida all SHIFT klahvi hiirega "
           "valides.")
            .arg(QStringLiteral("CTRL+A")));

    connect(ui->btn_addFile, &QPushButton::clicked, this, &Dicom3DSubmissionDialog::onAddFileClicked);
    connect(ui->btn_removeFile, &QPushButton::clicked, this, &Dicom3DSubmissionDialog::onRemoveFileClicked);
    connect(ui->btn_submit, &QPushButton::clicked, this, &Dicom3DSubmissionDialog::onSubmitClicked);
    connect(ui->btn_minimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    // Both sessionCreated and fileSubmitted lead to uploadNextFile, so the first file and the
    // later ones take the same path. chunkUploaded loops within a file, and fileUploaded leaves
    // that loop. These are direct calls within one thread: the slot has run when emit returns.
    connect(this, &Dicom3DSubmissionDialog::sessionCreated, this, &Dicom3DSubmissionDialog::uploadNextFile);
    connect(this, &Dicom3DSubmissionDialog::fileSubmitted, this, &Dicom3DSubmissionDialog::uploadNextFile);
    connect(this, &Dicom3DSubmissionDialog::chunkUploaded, this, &Dicom3DSubmissionDialog::onChunkUploaded);
    connect(this, &Dicom3DSubmissionDialog::fileUploaded, this, &Dicom3DSubmissionDialog::submitFile);
    connect(this, &Dicom3DSubmissionDialog::allSubmitted, this, &Dicom3DSubmissionDialog::completeSession);
    connect(this, &Dicom3DSubmissionDialog::sessionFailed, this, &Dicom3DSubmissionDialog::abortSession);
    adjustSize();
}

QString Dicom3DSubmissionDialog::patientCode() const
{
    return latin1UpToNul(m_patient.patientCode());
}

QStringList Dicom3DSubmissionDialog::files() const
{
    QStringList list;
    for (int i = 0; i < ui->listWidget_files->count(); ++i)
        list << ui->listWidget_files->item(i)->text();
    return list;
}

// ---- choosing the files ----

QString Dicom3DSubmissionDialog::lastFilesDir() const
{
    const QString stored = QSettings().value(QStringLiteral("Dicom3DSubmissionDialog/FilesDir")).toString();
    // The remembered folder may have been removed since; the dialog then opens in the user's
    // pictures folder.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

void Dicom3DSubmissionDialog::onAddFileClicked()
{
    const QStringList chosen =
        ModalDialogs::openFileNames(this, tr("Vali DICOM failid"), lastFilesDir(), tr("Images (*.dicom *.dcm)"));
    if (chosen.isEmpty())
        return;
    // Stored before the files are checked, so after a refused batch the dialog still reopens in
    // the same folder.
    QSettings().setValue(QStringLiteral("Dicom3DSubmissionDialog/FilesDir"), QFileInfo(chosen.first()).absolutePath());
    addFiles(chosen, true);
}

// Works in two passes: the first only reads and asks, the second writes the series, m_files and
// the list widget together. The early returns are all in the first pass, so they leave the window
// as it was.
void Dicom3DSubmissionDialog::addFiles(const QStringList &paths, bool patientCheck)
{
    QStringList accepted;
    // The batch's series is remembered only once the batch is added: a refused batch leaves
    // nothing behind that would refuse the next, correct one.
    QString seriesUid = m_seriesUid;
    for (const QString &path : paths) {
        // A path already listed, or given twice in this batch, is skipped without a message.
        if (m_files.contains(path) || accepted.contains(path))
            continue;
        accepted << path;
        // The first series found binds the files after it: with files of series A, A and B the
        // third fails and none of the three is added.
        const QStringList errors = validateFile(path, &seriesUid);
        if (!errors.isEmpty()) {
            showValidationErrors(tr("Fail '%1' ei sobi").arg(path), errors);
            return;
        }
        if (patientCheck) {
            const QString code = readPatientCode(path);
            if (code != patientCode()) {
                const QString question =
                    tr("Failis olev patsiendi isikukood (%1) erineb valitud patsiendi isikukoodist (%2).\nFaili andmed "
                       "kirjutatakse üle patsiendi andmetega.\n\nKas soovite jätkata faili lisamisega?")
                        .arg(code, patientCode());
                // No is the default button, and any answer but Yes drops the whole batch.
                if (Questions::ask(this, QString(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                    != QMessageBox::Yes)
                    return;
                // One Yes covers the rest of this batch. The parameter is a copy, so the next
                // batch asks afresh.
                patientCheck = false;
            }
        }
    }
    m_seriesUid = seriesUid;
    for (const QString &path : qAsConst(accepted)) {
        m_files.insert(path);
        ui->listWidget_files->addItem(path);
    }
    ui->label_fileCount->setText(QString::number(m_files.size()));
}

void Dicom3DSubmissionDialog::onRemoveFileClicked()
{
    const QList<QListWidgetItem *> selected = ui->listWidget_files->selectedItems();
    for (QListWidgetItem *item : selected) {
        // The path must leave m_files while the item's text can still be read. Deleting a
        // QListWidgetItem also takes it out of its list widget.
        m_files.remove(item->text());
        delete item;
    }
    // With the last file gone, files of another series may be added; while one remains, its series
    // still binds.
    if (m_files.isEmpty())
        m_seriesUid.clear();
    ui->label_fileCount->setText(QString::number(m_files.size()));
}

// Returns every objection to one file, or an empty list when it fits; a file that does not read
// gets that single error. The series is written to the caller's variable and not to m_seriesUid,
// so addFiles can discard it with the batch.
QStringList Dicom3DSubmissionDialog::validateFile(const QString &path, QString *seriesUid) const
{
    QFile file(path);
    // A file nested past the limit is one that does not read: no value of it is taken.
    if (!file.open(QIODevice::ReadOnly) || !Dicom::nestsWithinLimit(path))
        return {tr("Faili ei saa lugeda")};
    QStringList errors;
    if (Dicom::valueText(Dicom::readDicomTag(0x0008, 0x0060, "CS", file)) != QLatin1String("CT"))
        errors << tr("Modaliteet ei ole CT (computer tomography)");
    // Tag (0020,000E) is the DICOM Series Instance UID, which the slices of one series share.
    const QString series = Dicom::valueText(Dicom::readDicomTag(0x0020, 0x000E, "UI", file));
    if (!seriesUid->isEmpty() && *seriesUid != series)
        errors << tr("Lisatud failid on erinevast uuringust. Palun kontrolli, et valitud failid kuuluvad sama "
                     "ülesvõtte alla.");
    if (seriesUid->isEmpty())
        *seriesUid = series;
    return errors;
}

QString Dicom3DSubmissionDialog::readPatientCode(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Tag (0010,0020) is the DICOM Patient ID. addFiles compares it to warn the user, and
    // preparedFile compares it again to decide whether a copy is needed.
    return Dicom::valueText(Dicom::readDicomTag(0x0010, 0x0020, "LO", file));
}

void Dicom3DSubmissionDialog::showValidationErrors(const QString &title, const QStringList &errors)
{
    Notifier::warning(this, tr("Valideerimine"), title + QStringLiteral(":\n- ") + errors.join(QStringLiteral("\n- ")));
}

QStringList Dicom3DSubmissionDialog::validateForm() const
{
    QStringList errors;
    if (m_files.isEmpty())
        errors << tr("Ühtegi faili ei ole valitud");
    if (ui->comboBox_procedures->currentData().toString().isEmpty())
        errors << tr("Protseduur valimata");
    errors << ui->ppDocInput->validate();
    return errors;
}

// ---- the session ----

Data::Request Dicom3DSubmissionDialog::request(const QString &task) const
{
    Data::Request request(Data::Dicom3DSubmission, QString());
    request.setParameter(QStringLiteral("task"), task);
    // The id comes with the answer to createSession, so requests for the other tasks must be built
    // after that answer.
    if (task != QLatin1String("createSession"))
        request.setParameter(QStringLiteral("sessionId"), m_sessionId);
    return request;
}

Data::Request Dicom3DSubmissionDialog::createSessionRequest() const
{
    Data::Request request = this->request(QStringLiteral("createSession"));
    const QString account = PicturesSession::imageBankAccountNumber(quint32(Socket::clinic().id()));
    request.setParameter(QStringLiteral("accPrefix"), account.left(4));
    request.setParameter(QStringLiteral("studyReason"), ui->plainTextEdit_studyReason->toPlainText());
    request.setParameter(QStringLiteral("studyAnswer"), ui->plainTextEdit_studyAnswer->toPlainText());
    request.setParameter(QStringLiteral("patientId"), QVariant(uint(m_patient.id())));
    request.setParameter(QStringLiteral("procedureCode"), ui->comboBox_procedures->currentData().toString());
    request.setParameter(QStringLiteral("appointmentId"), QVariant(m_appointmentId));
    auto doctor = [](const PildipankDoctor &d) {
        return QVariantMap{{QStringLiteral("firstName"), d.firstName},
                           {QStringLiteral("lastName"), d.lastName},
                           {QStringLiteral("code"), d.code}};
    };
    // With no orderer chosen the parameter is left out altogether, not sent with empty fields; the
    // same holds for the reporter.
    if (const auto orderer = ui->ppDocInput->orderer())
        request.setParameter(QStringLiteral("orderer"), doctor(*orderer));
    if (const auto reporter = ui->ppDocInput->reporter())
        request.setParameter(QStringLiteral("reporter"), doctor(*reporter));
    return request;
}

void Dicom3DSubmissionDialog::sendStep(const Data::Request &step, const std::function<void(const Data::Response &)> &handle)
{
    // The answer is handled from the event loop: an answer that is there before the continuation
    // is attached would otherwise run the next step inside this one, and a study of many files
    // would nest every step of the session on the stack.
    Socket::instance()->send(step, stepTimeoutMs).then(this, [this, handle](const Data::Response &response) {
        // The handler is copied into both lambdas because the caller's function object may be gone
        // when the answer comes. With this as context, the timer call is dropped if the window is
        // destroyed first.
        QTimer::singleShot(0, this, [handle, response] { handle(response); });
    });
}

void Dicom3DSubmissionDialog::onSubmitClicked()
{
    if (m_submitCheck) {
        const QString refusal = m_submitCheck();
        if (!refusal.isEmpty()) {
            Notifier::warning(this, windowTitle(), refusal);
            return;
        }
    }
    const QStringList errors = validateForm();
    if (!errors.isEmpty()) {
        showValidationErrors(tr("Uuringu info on puudulik"), errors);
        return;
    }
    // m_files stays complete, since updateQueueMessage works out the sent count from both sizes. A
    // QSet has no defined order, so the files need not go in the order of the list.
    m_queue = m_files.values();
    ui->widget_form->hide();
    ui->btn_submit->hide();
    ui->btn_minimize->show();
    ui->widget_progress->show();
    adjustSize();
    const Data::Request create = createSessionRequest();
    showLoadingMessage(tr("Uuringu loomine"));
    sendStep(create, [this](const Data::Response &response) {
        ui->widget_loadingMsg->hide();
        if (response.status() == Data::StatusSuccess) {
            // Both members must be set before the emit, which runs uploadNextFile at once: its
            // requests carry the id, and closeEvent treats a close as a cancel from here on.
            m_sessionActive = true;
            m_sessionId = response.parameter(QStringLiteral("sessionId")).toString();
            emit sessionCreated();
        } else {
            emit sessionFailed(tr("Uuringu loomine ebaõnnestus"));
        }
    });
}

void Dicom3DSubmissionDialog::uploadNextFile()
{
    // The file before this one has been submitted, so its copy is no longer needed.
    dropCopy();
    updateQueueMessage();
    if (m_queue.isEmpty()) {
        emit allSubmitted();
        return;
    }
    const QString path = m_queue.takeFirst();
    UploadContext info;
    // The server gets the original's name even when a copy, whose own name has a prefix, is read.
    info.fileName = QFileInfo(path).fileName();
    info.filePath = preparedFile(path);
    if (info.filePath.isEmpty()) {
        emit sessionFailed(tr("Faili %1 üleslaadimine ebaõnnestus").arg(info.fileName));
        return;
    }
    // Measured on the file really sent, because a copy with another patient code may differ in
    // length.
    info.fileSize = QFileInfo(info.filePath).size();
    // At offset 0 this starts the file through the same path that an answered chunk takes.
    onChunkUploaded(info);
}

QString Dicom3DSubmissionDialog::preparedFile(const QString &path)
{
    // The user agreed that the file's data are overwritten with the patient's: the bank gets a
    // copy carrying the patient's code, and the file on the disk stays as the device wrote it.
    if (readPatientCode(path) == patientCode())
        return path;
    const QString folder = copyFolder();
    if (folder.isEmpty())
        return QString();
    // The window's address in the name keeps two windows apart when they send files of the same
    // name. m_copy is set before the copying, so that dropCopy can also delete a half-written
    // file.
    m_copy = QDir(folder).filePath(QStringLiteral("%1-%2").arg(quintptr(this)).arg(QFileInfo(path).fileName()));
    QFile::remove(m_copy);
    if (!Dicom::copyWithPatientId(path, m_copy, m_patient.patientCode())) {
        dropCopy();
        return QString();
    }
    return m_copy;
}

void Dicom3DSubmissionDialog::dropCopy()
{
    // m_copy only ever names a file in the copy folder, so the original is not touched here.
    // Clearing it turns a repeated call into a no-op.
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
    m_copy.clear();
}

void Dicom3DSubmissionDialog::onChunkUploaded(UploadContext info)
{
    // An answer to a chunk may still arrive after the session was aborted; it must not set off
    // another chunk.
    if (m_aborted)
        return;
    updateUploadProgress(info);
    // A file of 2500000 bytes goes as 1048576, 1048576 and 402848 bytes; after the third the
    // offset equals the size and the file is handed to submitFile.
    if (info.offset >= info.fileSize)
        emit fileUploaded(info.fileName);
    else
        storeChunk(info);
}

void Dicom3DSubmissionDialog::storeChunk(UploadContext info)
{
    const QString failure = tr("Faili %1 üleslaadimine ebaõnnestus").arg(info.fileName);
    QByteArray data;
    {
        // Opened anew for each chunk and closed at the end of this block, so no file handle is
        // held while waiting for the server.
        QFile file(info.filePath);
        if (file.open(QIODevice::ReadOnly) && file.seek(info.offset))
            data = file.read(ChunkSize);
    }
    // The offset is below the size here, so no data means the file cannot be read or has become
    // shorter. Going on would repeat the same offset without end.
    if (data.isEmpty()) {
        emit sessionFailed(failure);
        return;
    }
    info.offset += data.size();
    Data::Request chunk = request(QStringLiteral("storeChunk"));
    // The request carries no offset or chunk number, so the chunks of a file must go in order,
    // each after the answer to the last.
    chunk.setParameter(QStringLiteral("fileName"), info.fileName);
    chunk.setParameter(QStringLiteral("data"), QVariant(data));
    sendStep(chunk, [this, info, failure](const Data::Response &response) {
        if (response.status() == Data::StatusSuccess)
            emit chunkUploaded(info);
        else
            emit sessionFailed(failure);
    });
}

void Dicom3DSubmissionDialog::submitFile(const QString &fileName)
{
    Data::Request submit = request(QStringLiteral("submitToPacs"));
    submit.setParameter(QStringLiteral("fileName"), fileName);
    sendStep(submit, [this, fileName](const Data::Response &response) {
        if (response.status() == Data::StatusSuccess)
            emit fileSubmitted();
        else
            emit sessionFailed(tr("Faili %1 saatmine Pildipanka ebaõnnestus").arg(fileName));
    });
}

void Dicom3DSubmissionDialog::completeSession()
{
    showLoadingMessage(tr("Uuringu lõpetamine"));
    sendStep(request(QStringLiteral("completeSession")), [this](const Data::Response &response) {
            ui->widget_loadingMsg->hide();
            // Only a completed session counts as sent: the poller then marks the scan done.
            if (response.status() == Data::StatusSuccess) {
                Notifier::information(this, QString(), tr("Uuring edastatud"));
                finish(true);
            } else {
                // m_sessionActive is still true here; without this flag, closing the window during
                // the message would count as a cancel and start an abort.
                m_aborted = true;
                Notifier::critical(this, QString(), tr("Uuringu lõpetamine ebaõnnestus"));
                finish(false);
            }
        });
}

void Dicom3DSubmissionDialog::abortSession(const QString &err)
{
    // Set before the message is shown, so that an answer arriving from now on finds the session
    // aborted.
    m_aborted = true;
    m_progressTimer.stop();
    ui->widget_loadingMsg->hide();
    Notifier::critical(this, QString(), err);
    dropCopy();
    // Without an id no session was made, and there is nothing to cancel on the server.
    if (m_sessionId.isEmpty()) {
        finish(false);
        return;
    }
    showLoadingMessage(tr("Uuringu tühistamine"));
    // The answer's status is not looked at: the session ends as not submitted either way.
    sendStep(request(QStringLiteral("abortSession")), [this](const Data::Response &) { finish(false); });
}

void Dicom3DSubmissionDialog::finish(bool submitted)
{
    // Must come before close(), or closeEvent would see an active session and report a cancel even
    // after a successful submission.
    m_sessionActive = false;
    if (m_finished)
        return;
    m_finished = true;
    emit sessionFinished(submitted);
    close();
}

void Dicom3DSubmissionDialog::closeEvent(QCloseEvent *event)
{
    // abortSession runs before the base class handles the close, and the answer to its request
    // reaches finish() later. The m_aborted test keeps a second close from aborting again.
    if (m_sessionActive && !m_aborted)
        emit sessionFailed(tr("Kasutaja katkestas uuringu edastamise"));
    QMainWindow::closeEvent(event);
}

void Dicom3DSubmissionDialog::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window; the size the user gave it is kept then.
    if (!event->spontaneous())
        fitToScreen();
    QMainWindow::showEvent(event);
    emit dialogShown();
}

// The form's area is designed at least 650 high: with the title, the patient and the buttons
// that is taller than a 1366 x 768 screen holds, and would leave the buttons below its edge. There
// the form's area gives way, its fields scrolling within it; where the design fits it is kept.
void Dicom3DSubmissionDialog::fitToScreen()
{
    const QSize room = WindowPlacement::room(this);
    if (room.isEmpty())
        return;
    QScrollArea *form = ui->widget_form;
    // If the window needs 800 and the room is 720, over is 80 and a form minimum of 650 drops to
    // 570, but not below the form's own size hint. A form hidden during the upload is left alone.
    const int over = minimumSizeHint().height() - room.height();
    if (over > 0 && form->isVisibleTo(this)) {
        form->setMinimumHeight(qMax(form->minimumSizeHint().height(), form->minimumHeight() - over));
        // The layouts must work out the new minimum now, because minimumHeight() below would
        // otherwise still give the old one.
        centralWidget()->layout()->activate();
        layout()->activate();
    }
    if (height() > room.height())
        resize(width(), qMax(room.height(), minimumHeight()));
    WindowPlacement::keepWithinScreen(this);
}

// ---- progress ----

void Dicom3DSubmissionDialog::showLoadingMessage(const QString &text)
{
    ui->widget_loadingMsg->show();
    ui->label_loadingMsg->setText(text);
    ui->label_loadingMsg->adjustSize();
}

void Dicom3DSubmissionDialog::updateQueueMessage()
{
    if (m_queue.isEmpty()) {
        ui->widget_loadingMsg->hide();
        return;
    }
    // With 5 files and 3 in the queue this shows 3 to send and 2 sent. uploadNextFile calls it
    // before taking a file off the queue, so the file about to go still counts as unsent.
    showLoadingMessage(tr("<b>Saatmisel</b>: %1<br><b>Saadetud</b>: %2")
                           .arg(m_queue.size())
                           .arg(m_files.size() - m_queue.size()));
}

void Dicom3DSubmissionDialog::updateUploadProgress(const UploadContext &info)
{
    // The bar counts in int: large volumes are shown in KiB.
    const int shift = info.fileSize > std::numeric_limits<int>::max() ? 10 : 0;
    // Tested before the offset of 0, so that an empty file counts as finished and starts no timer.
    if (info.offset == info.fileSize) {
        m_progressTimer.stop();
        ui->widget_uploadProgress->hide();
        return;
    }
    if (info.offset == 0) {
        m_progressTimer.start(1000);
        ui->widget_uploadProgress->hide();
        ui->label_upload->setText(tr("Faili %1 üleslaadimine").arg(info.fileName));
        // A file of 3221225472 bytes is beyond int, so it is shifted by 10 and the maximum becomes
        // 3145728. The value set below must use the same shift.
        ui->progressBar_upload->setMaximum(int(info.fileSize >> shift));
    }
    ui->progressBar_upload->setValue(int(info.offset >> shift));
}

// For a file of 10485760 bytes the half is 5242880: with four chunks sent (4194304) the bar
// appears, with five it stays hidden. The timer fires at most once per file, so this is not
// decided again.
void Dicom3DSubmissionDialog::onProgressTimeout()
{
    // A file more than half sent after a second never shows its bar: small files do not flicker.
    if (ui->progressBar_upload->value() < ui->progressBar_upload->maximum() / 2)
        ui->widget_uploadProgress->show();
}
