/*
 * Shows a clinic document for editing in one of two roles, fixed by the constructor used. With a
 * patient, the template's placeholders are filled, and saving prints the edited text to PDF and
 * uploads it as an image record. With a list view, the dialog edits the template of the current
 * row and sends it as a template save. Saving and cancelling both run through done(), which starts
 * a request and leaves the dialog open; the answer's method then closes it or reports the failure.
 * Requests go through sendTracked(), and a template save whose answer was lost is settled before a
 * changed one is sent.
 */
#include "client/src/tooth/documentdialog.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/enumtexts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One time-out shared by the requests of this dialog, handed out by reference so that setTimeout()
// can overwrite it. It applies to requests sent afterwards; one already on its way keeps the value
// it was sent with.
int &timeoutMs()
{
    static int ms = 60000;
    return ms;
}

const QString Title = QStringLiteral("Zuvelo");

// A document of record values shown and printed as they are: nothing it names is fetched, from
// the disk or the network.
class ClosedDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// Reads a byte field up to its first zero byte, or whole when it has none: "AB\0\0" gives "AB".
// Without the cut the zero bytes would end up in the document's text.
QString utf8(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

QString joinedAddress(const QString &line, const QString &region)
{
    return line + QStringLiteral(", ") + region;
}

} // namespace

void DocumentDialog::setTimeout(int ms)
{
    timeoutMs() = ms;
}

void DocumentDialog::setUpCommon()
{
    // The dialog deletes itself once it is closed, so an opener must not go on using a plain
    // pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(800, 200);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_textEdit = new FavoriteEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    // Set before any content is loaded, so that whatever the template's HTML refers to already
    // meets the closed loadResource(). The editor is the document's parent and deletes it.
    m_textEdit->setDocument(new ClosedDocument(m_textEdit));
    m_textEdit->setFavoriteToolbar(true);
    m_textEdit->setMinimumSize(750, 400);
    m_textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The visit document. m_view and m_mapper stay null here, and done() recognises this role by the
// document's id not being 0, so a document passed in needs a real id.
DocumentDialog::DocumentDialog(unsigned patientId, const Data::Document &document, QWidget *parent)
    : QDialog(parent), m_document(document), m_patientId(patientId)
{
    setUpCommon();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Data::documentTypeText(document.type()), this));
    layout->addWidget(new QLabel(document.titleText(), this));
    layout->addWidget(m_textEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const Data::Clinic clinic = Socket::clinic();
    const Data::User user = Socket::user();
    const QString filled = fillTemplate(document.text(), clinic.id(), user.id(), patientId, Data::Appoint());
    // A template may be HTML or plain text. Plain text given to setHtml() would lose its line
    // breaks, so the kind is decided from the filled text.
    if (Qt::mightBeRichText(filled))
        m_textEdit->setHtml(filled);
    else
        m_textEdit->setPlainText(filled);
    adjustSize();
}

// The template editor. m_document stays empty, which sends done() into its second half. The view
// must have a model and must outlive the dialog, since its rows are read and written until the
// end.
DocumentDialog::DocumentDialog(QAbstractItemView *view, QWidget *parent) : QDialog(parent), m_view(view)
{
    setUpCommon();
    m_typeCombo = new QComboBox(this);
    m_typeCombo->setObjectName(QStringLiteral("typeCombo"));
    // The types are added in ascending order from 0, so an item's index equals its type number.
    // The mapper relies on this when it sets currentIndex from the type column; an item added out
    // of order would show the wrong type.
    for (quint8 kind = 0; kind <= 4; ++kind)
        m_typeCombo->addItem(Data::documentTypeText(kind), int(kind));
    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
    m_uploadButton = new QToolButton(this);
    m_uploadButton->setObjectName(QStringLiteral("uploadButton"));
    m_uploadButton->setText(tr("Vali fail üleslaadimiseks"));
    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName(QStringLiteral("fileLabel"));
    m_downloadButton = new QToolButton(this);
    m_downloadButton->setObjectName(QStringLiteral("downloadButton"));
    m_downloadButton->setText(tr("Lae dokument alla"));
    connect(m_uploadButton, &QToolButton::clicked, this, [this] {
        // The label doubles as the storage of the chosen path: done() reads the file named there.
        // Cancelling the file dialog returns an empty path and keeps the earlier choice.
        const QString path = ModalDialogs::openFileName(this, QString(), QDir::homePath(), QStringLiteral("*.pdf"));
        if (!path.isEmpty())
            m_fileLabel->setText(path);
    });
    connect(m_downloadButton, &QToolButton::clicked, this, &DocumentDialog::downloadFile);

    auto *layout = new QVBoxLayout(this);
    for (QWidget *widget : {static_cast<QWidget *>(m_typeCombo), static_cast<QWidget *>(m_titleEdit),
                            static_cast<QWidget *>(m_textEdit), static_cast<QWidget *>(m_downloadButton),
                            static_cast<QWidget *>(m_uploadButton), static_cast<QWidget *>(m_fileLabel)})
        layout->addWidget(widget);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    m_mapper = new QDataWidgetMapper(this);
    // The mapper serves for loading the row into the widgets. Edits stay in the widgets until the
    // server has confirmed them; documentSaveDone() then writes the answer's record to the row.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    // The order matters: setModel() drops existing mappings, so it comes before addMapping(), and
    // setCurrentIndex() comes last because it is what fills the mapped widgets.
    m_mapper->setModel(view->model());
    m_mapper->addMapping(m_typeCombo, 1, "currentIndex");
    m_mapper->addMapping(m_titleEdit, 2);
    m_mapper->addMapping(m_textEdit, 3, "html");
    m_mapper->setCurrentIndex(view->currentIndex().row());
    // Connected after the mapper has filled the combo box, so loading the row does not run
    // typeChanged(). The starting visibility is set by the block below instead.
    connect(m_typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DocumentDialog::typeChanged);

    const Data::Document current = currentTemplate();
    // A template not yet stored has nothing to download. Choosing type 2 later brings the upload
    // controls back through typeChanged().
    if (current.id() == 0) {
        m_downloadButton->hide();
        m_uploadButton->hide();
        m_fileLabel->hide();
    } else if (current.type() == 2) {
        // Type 2 is kept as a file instead of text, so the editor goes and the upload and download
        // controls stay.
        m_textEdit->hide();
    } else {
        m_downloadButton->hide();
        m_uploadButton->hide();
        m_fileLabel->hide();
    }
}

DocumentDialog::~DocumentDialog()
{
    // The overlay may be a child of the parent's window and would then outlive the dialog. If that
    // window was destroyed first, the QPointer is null and the delete does nothing.
    delete m_overlay;
}

// Reads the record afresh from column 0 of the mapped row, so after a save it is the server's
// version. Without a view, or when the row's index is invalid, the result is an empty document,
// which callers take as a new one by its id 0.
Data::Document DocumentDialog::currentTemplate() const
{
    if (!m_view || !m_mapper)
        return Data::Document();
    return m_view->model()->index(m_mapper->currentIndex(), 0).data(Qt::UserRole).value<Data::Document>();
}

void DocumentDialog::critical(const QString &text)
{
    Notifier::critical(this, Title, text);
}

// Works by plain text replacement over the whole template, one placeholder after another. Names
// must match exactly, including case; a bracketed word that is not in the list stays in the text
// as it stands.
QString DocumentDialog::fillTemplate(QString text, int clinicId, int userId, unsigned patientId,
                                     const Data::Appoint &appoint)
{
    const Data::Clinic company = Model::billingClinic(quint16(clinicId), true);
    const Data::Clinic clinic = ClinicListModel::clinic(uint(clinicId));
    const Data::Patient patient = Model::instance()->patientListModel()->patient(patientId, 2);
    const Data::User doctor = Model::doctor(quint16(userId), false);
    // value(0) returns an empty account when the list has none, so the bank placeholders become
    // empty text instead of the access running past the end.
    const Data::ClinicBankAccount companyBank = company.accounts().value(0);
    const Data::ClinicBankAccount clinicBank = clinic.accounts().value(0);
    // The two patient addresses differ in their second part: "[patientAddress]" takes the name of
    // the patient's city, "[patientAddr]" that of the region code.
    QList<QPair<QString, QString>> values = {
        {QStringLiteral("[companyName]"), company.name()},
        {QStringLiteral("[companyLicenseNo]"), utf8(company.licenceNo())},
        {QStringLiteral("[companyRegNo]"), utf8(company.regNo())},
        {QStringLiteral("[companyVat]"), utf8(company.vatNo())},
        {QStringLiteral("[companyAddr]"), company.address()},
        {QStringLiteral("[companyZip]"), company.zip()},
        {QStringLiteral("[companyCity]"), RegionModel::name(company.city())},
        {QStringLiteral("[companyVillage]"), RegionModel::name(company.village())},
        {QStringLiteral("[companyPhone]"), utf8(company.phone1())},
        {QStringLiteral("[companyEmail]"), utf8(company.email())},
        {QStringLiteral("[companyBankName1]"), companyBank.name()},
        {QStringLiteral("[companyBankAcc1]"), utf8(companyBank.account())},
        {QStringLiteral("[companyBankIban1]"), utf8(companyBank.iban())},
        {QStringLiteral("[companyBankSwift1]"), utf8(companyBank.swift())},
        {QStringLiteral("[patientName]"), patient.fullName(false)},
        {QStringLiteral("[patientSSID]"), utf8(patient.patientCode())},
        {QStringLiteral("[doctorName]"), doctor.displayName(false)},
        {QStringLiteral("[patientAddress]"), joinedAddress(patient.address(), RegionModel::name(patient.city()))},
        {QStringLiteral("[patientPhone]"), utf8(patient.cell())},
        {QStringLiteral("[patientEmail]"), utf8(patient.email())},
        {QStringLiteral("[patientAddr]"), joinedAddress(patient.address(), RegionModel::name(patient.regionCode()))},
        {QStringLiteral("[patientDOB]"), patient.birthDate().toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("[today]"), Socket::dateTime().date().toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("[clinicName]"), clinic.name()},
        {QStringLiteral("[clinicLicenseNo]"), utf8(clinic.licenceNo())},
        {QStringLiteral("[clinicRegNo]"), utf8(clinic.regNo())},
        {QStringLiteral("[clinicVat]"), utf8(clinic.vatNo())},
        {QStringLiteral("[clinicAddr]"), clinic.address()},
        {QStringLiteral("[clinicZip]"), clinic.zip()},
        {QStringLiteral("[clinicCity]"), RegionModel::name(clinic.city())},
        {QStringLiteral("[clinicPhone]"), utf8(clinic.phone1())},
        {QStringLiteral("[clinicEmail]"), utf8(clinic.email())},
        {QStringLiteral("[clinicBankName1]"), clinicBank.name()},
        {QStringLiteral("[clinicBankAcc1]"), utf8(clinicBank.account())},
        {QStringLiteral("[clinicBankIban1]"), utf8(clinicBank.iban())},
        {QStringLiteral("[clinicBankSwift1]"), utf8(clinicBank.swift())},
    };
    // With an appointment id of 0 these two pairs are not added, so "[visitDate]" and
    // "[visitTime]" remain visible in the text.
    if (appoint.appId() != 0) {
        values << qMakePair(QStringLiteral("[visitDate]"), appoint.appDate().toString(QStringLiteral("dd.MM.yyyy")));
        values << qMakePair(QStringLiteral("[visitTime]"), appoint.appStart().toString(QStringLiteral("HH:mm")));
    }
    // A record's text is text: a name or an address never becomes markup of the document.
    for (const auto &value : values)
        text.replace(value.first, value.second.toHtmlEscaped(), Qt::CaseSensitive);
    return text;
}

// Each request waits under the link's own time-out: a save's answer that did not come in time
// leaves the link's table, so that the same save sent again keeps its first request id.
void DocumentDialog::sendTracked(const Data::Request &request, Answer slot)
{
    // Noted before sending, so that awaiting() is already true when the answer arrives. The entry
    // is taken out before the method runs, which lets that method, or a done() after it, see the
    // request as finished.
    m_awaited.append(slot);
    Socket::instance()->send(request, timeoutMs()).then(this, [this, slot](const Data::Response &response) {
        m_awaited.removeOne(slot);
        (this->*slot)(response);
    });
}

bool DocumentDialog::awaiting(Answer slot) const
{
    return m_awaited.contains(slot);
}

// The buttons, Escape and closing the window all end up here, since QDialog's accept() and
// reject() call done(). Closing for real goes through the qualified QDialog::done(); calling
// done() from an answer would start another save.
void DocumentDialog::done(int result)
{
    if (m_document.id() != 0) {
        // While the upload is awaited, saving again and cancelling are both ignored, so the
        // picture is not sent twice and the dialog is still there for the answer. Otherwise a
        // result of 0 closes without saving.
        const bool uploading = awaiting(&DocumentDialog::recievedDocumentSave);
        if (result == 0 || uploading) {
            if (result == 0 && !uploading)
                QDialog::done(0);
            return;
        }
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX.pdf"));
        // Opening is what creates the file and settles its unique name, which the printer needs
        // below. On failure the dialog stays open with the edited text.
        if (!file.open())
            return;
        {
            // The inner block ends the printer before the file is read, so the PDF is completely
            // written by then.
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file.fileName());
            ClosedDocument printed;
            printed.setHtml(m_textEdit->toHtml());
            printed.print(&printer);
        }
        // The printer wrote through the file's name, not through this handle, so the handle is put
        // back to the start and then reads what now lies there.
        file.seek(0);
        const QByteArray pdf = file.readAll();
        Data::Image image;
        image.setPatientId(m_patientId);
        image.setTypeId(5);
        image.setShortDesc(m_document.titleText());
        image.setCreateDate(Socket::dateTime());
        // The format comes from the temporary file's suffix: a name ending in ".pdf" gives "PDF".
        image.setParam("format", QFileInfo(file.fileName()).suffix().toUpper().toLatin1());
        Data::Request request(Data::ImageType, Data::AddAction, QVariant::fromValue(image), QString());
        request.setParameter(QStringLiteral("image"), QVariant(pdf));
        // The bytes are already in memory and travel in the request, so the patient's document
        // need not stay on disk while the answer is awaited.
        file.remove();
        // Made on the first upload and reused when a failed one is tried again. It covers the
        // parent's window, or the dialog itself when there is no parent.
        if (!m_overlay) {
            m_overlay = new LoadingOverlay(parentWidget() ? parentWidget()->window() : this);
            m_overlay->setTitle(tr("Palun oodake. Salvestan dokumenti serverisse..."));
        }
        m_overlay->show();
        sendTracked(request, &DocumentDialog::recievedDocumentSave);
        return;
    }

    // From here on the template editor. While a save is awaited, a cancel is ignored too, because
    // the answer still has to update the row.
    if (m_saving)
        return;
    Data::Document document = currentTemplate();
    // The row may still hold id 0 although a lost save did store the template. Taking the learned
    // id makes this save a change instead of a second addition.
    if (document.id() == 0)
        document.setId(m_learned.id());
    if (result == QDialog::Accepted) {
        Data::Request request(Data::DocumentType, QString());
        request.setAction(document.id() == 0 ? Data::AddAction : Data::ChangeAction);
        document.setType(quint8(m_typeCombo->currentData().toInt()));
        document.setTitle(m_titleEdit->text());
        // A file template carries no text. If an existing one is saved without choosing a file,
        // the blob parameters are left out and only the record is sent; a new one cannot be saved
        // without a file.
        if (document.type() == 2) {
            document.setText(QString());
            if (m_fileLabel->text().isEmpty()) {
                if (document.id() == 0) {
                    critical(tr("Palun valige fail üleslaadimiseks"));
                    return;
                }
            } else {
                QFile file(m_fileLabel->text());
                if (!file.open(QIODevice::ReadOnly)) {
                    critical(tr("Faili lugemine ebaõnnestus"));
                    return;
                }
                request.setParameter(QStringLiteral("blobUpdated"), true);
                request.setParameter(QStringLiteral("blob"), QVariant(file.readAll()));
            }
        } else {
            document.setText(m_textEdit->toHtml());
        }
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(document));
        // Set after the checks above, because their early returns must leave the dialog usable:
        // from here only an answer's method clears the flag.
        m_saving = true;
        // A save whose answer was lost may have been stored. Saved again as it was, it goes under
        // its first id and the server answers from its memory; changed, the lost one is learned
        // first, and the change then changes what it stored: never a second template.
        if (m_saves.unknown() && !m_saves.isSame(request)) {
            m_afterLearning = request;
            sendTracked(m_saves.first(), &DocumentDialog::lostSaveLearned);
            return;
        }
        sendTracked(m_saves.next(request), &DocumentDialog::documentSaveDone);
        return;
    }
    // Cancelled. A row whose record still has id 0 was not stored by the server, so it is taken
    // out of the list.
    if (m_view) {
        // A new template a lost save did store stays in the list as the server holds it.
        if (m_learned.id() != 0)
            m_view->model()->setData(m_view->model()->index(m_mapper->currentIndex(), 0),
                                     QVariant::fromValue(m_learned), Qt::UserRole);
        else if (document.id() == 0)
            m_view->model()->removeRows(m_mapper->currentIndex(), 1);
    }
    QDialog::done(result);
}

// Second step of saving a changed template after a lost answer: the repeated first save has been
// answered, and the change kept in m_afterLearning can go. m_saving stays true across both
// requests, so the dialog cannot close in between.
void DocumentDialog::lostSaveLearned(Data::Response response)
{
    // Still no answer: settle() is not called, so the first save remains open and the next attempt
    // can ask for its outcome again.
    if (!SaveAttempts::answered(response)) {
        m_saving = false;
        critical(tr("Dokumendi salvestamine ebaõnnestus"));
        return;
    }
    m_saves.settle();
    Data::Request request = m_afterLearning;
    m_afterLearning = Data::Request();
    Data::Document document = request.parameter(QStringLiteral("data")).value<Data::Document>();
    const Data::Document stored = response.parameter(QStringLiteral("data")).value<Data::Document>();
    // Example: a new template was stored under id 42 but the answer was lost, and the title was
    // then edited. The waiting request becomes a change of 42. If the first save was refused, the
    // request goes out as it was, still an addition.
    if (response.status() == Data::StatusSuccess && document.id() == 0 && stored.id() != 0) {
        m_learned = stored;
        document.setId(stored.id());
        request.setAction(Data::ChangeAction);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(document));
    }
    sendTracked(m_saves.next(request), &DocumentDialog::documentSaveDone);
}

void DocumentDialog::documentSaveDone(Data::Response response)
{
    m_saving = false;
    // A refusal is an answer as well and settles the save. Without an answer the attempt stays
    // open, so that the next done() can tell a repeated save from a changed one.
    if (SaveAttempts::answered(response))
        m_saves.settle();
    if (response.status() == Data::StatusSuccess) {
        // The row takes the server's record, not the widgets' contents, so a new template receives
        // its id here.
        m_view->model()->setData(m_view->model()->index(m_mapper->currentIndex(), 0),
                                 response.parameter(QStringLiteral("data")), Qt::UserRole);
        QDialog::done(1);
        return;
    }
    critical(tr("Dokumendi salvestamine ebaõnnestus"));
}

void DocumentDialog::recievedDocumentSave(Data::Response response)
{
    if (m_overlay)
        m_overlay->hide();
    if (response.status() != Data::StatusSuccess) {
        // The edited document stays open, so that it can be saved again.
        Notifier::warning(this, Title, tr("Dokumendi üleslaadimine ebaõnnestus"));
        return;
    }
    QDialog::done(1);
}

// Shows the controls that fit the chosen type. Hiding the editor does not clear it, so text typed
// before a switch to type 2 is back after switching away again.
void DocumentDialog::typeChanged(int index)
{
    const int kind = m_typeCombo->itemData(index).toInt();
    if (kind == 2) {
        m_textEdit->hide();
        m_uploadButton->show();
        m_fileLabel->show();
        const Data::Document current = currentTemplate();
        // Depends on the stored record, not on the choice: a template stored as type 1 and
        // switched to 2 has no file to fetch yet.
        m_downloadButton->setVisible(current.id() != 0 && current.type() == 2);
    } else {
        m_downloadButton->hide();
        m_uploadButton->hide();
        m_fileLabel->hide();
        m_textEdit->show();
    }
    adjustSize();
}

void DocumentDialog::downloadFile()
{
    Data::Request request(Data::DocumentBlobType, QString());
    request.setAction(Data::NoAction);
    request.setParameter(QStringLiteral("id"), currentTemplate().id());
    m_downloadButton->setText(tr("Laen alla..."));
    // Disabled until the answer, so one download runs at a time; downloadFileDone() enables it
    // again whatever the outcome.
    m_downloadButton->setEnabled(false);
    sendTracked(request, &DocumentDialog::downloadFileDone);
}

void DocumentDialog::downloadFileDone(Data::Response response)
{
    m_downloadButton->setText(tr("Lae dokument alla"));
    m_downloadButton->setEnabled(true);
    if (response.status() != Data::StatusSuccess) {
        critical(tr("Dokumendi allalaadimine ebaõnnestus"));
        return;
    }
    const QString proposed = QDir::homePath() + QDir::separator() + currentTemplate().titleText() + QStringLiteral(".pdf");
    const QString path = ModalDialogs::saveFileName(this, tr("Dokumendi allalaadimine õnnestus"), proposed,
                                                    QStringLiteral("*.pdf"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // QFile buffers what is written, so a full disk may show up as late as flush(). Checking it
    // keeps the success message from appearing for an incomplete file.
    if (!file.open(QIODevice::WriteOnly) || file.write(response.data().toByteArray()) < 0 || !file.flush()) {
        critical(tr("Dokumendi salvestamine ebaõnnestus"));
        return;
    }
    file.close();
    Notifier::information(this, Title, tr("Dokumendi salvestamine õnnestus"));
}
