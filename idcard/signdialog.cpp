/*
 * Takes a list of documents through signing and ends with the signed container held in memory.
 * Starting to sign checks the login method, the certificate and the person, then asks the server
 * for a container and the data to sign. That data goes either to the ID card or to Smart-ID, which
 * is polled by timer until it completes. Both ways meet in finish(), which sends the signature to
 * the server and has the finished container returned. The container id kept from the first answer
 * ties the two server requests together.
 */
#include "idcard/signdialog.h"

#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/core/enumtexts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "idcard/idmanager.h"
#include "idcard/pindialog.h"
#include "idcard/signdialog_p.h"
#include "idcard/signingsession.h"
#include "ui_signdialog.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>
#include <QUrl>

namespace {

// Applies to the two container requests only; the Smart-ID requests go out through sendTo()
// without it.
const int ContainerTimeoutMs = 20000;

int loginMethod()
{
    // Without an installed session there is no login method and no certificate, so initSigning()
    // stops at its certificate check.
    const SigningSession *session = SigningSession::instance();
    return session ? session->authMethod() : Data::NoAuthMethod;
}

QByteArray signerCertificate()
{
    const SigningSession *session = SigningSession::instance();
    return session ? session->signingCertificate() : QByteArray();
}

// Programs and launchers are never handed to the desktop, whatever a document calls itself.
bool isRunnable(const QString &path)
{
    static const QStringList runnable{
        QStringLiteral("application/x-executable"),     QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),    QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-java-archive"),   QStringLiteral("application/javascript"),
        QStringLiteral("application/x-perl"),           QStringLiteral("text/x-python"),
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // inherits() also matches types derived from a listed one: a file typed text/x-python3 is
    // caught through text/x-python.
    for (const QString &name : runnable)
        if (type.inherits(name))
            return true;
    // Catches files whose type is not in the list but which carry the execute permission.
    return QFileInfo(path).isExecutable();
}

} // namespace

// Both are in milliseconds and are writable statics, so changing one affects every open dialog
// from its next timer start on.
int SignDialogPrivate::firstPollMs = 5000;
int SignDialogPrivate::pollMs = 1000;

SignDialog::SignDialog(QWidget *parent) : QDialog(parent), d(nullptr)
{
    // Must run before the private object calls setupUi(): resources linked in from a static
    // library are not registered by themselves, and the icons would then be missing.
    Q_INIT_RESOURCE(idcard);
    d = new SignDialogPrivate(this);
}

// The private object has no QObject parent, so it must be deleted here. Its temporary directory
// goes with it, and so do the document files written there.
SignDialog::~SignDialog() { delete d; }

void SignDialog::setInfo(const QString &text)
{
    d->ui->infoLabel->setText(text);
    d->ui->infoLabel->setVisible(!text.isEmpty());
}

void SignDialog::addDocument(const Data::FileData &document)
{
    const QString path = d->writeDocumentFile(document);
    // Listed by the name it is signed under, even when its file could not be written: the
    // user sees every document before agreeing to sign.
    auto *item = new QListWidgetItem(d->ui->documentsView);
    item->setText(document.name());
    item->setIcon(QIcon(document.mimeType() == QLatin1String("application/pdf")
                            ? QStringLiteral(":/images/images/pdfIcon.png")
                            : QStringLiteral(":/images/images/document_32x32.png")));
    // showDocument() reads the path back from this role; an empty path leaves the entry listed but
    // not openable.
    item->setData(Qt::UserRole, path);
    // Signing sends these records and not the files on disk, so editing an opened copy does not
    // change what is signed.
    d->documents.append(document);
}

// Empty until receiveContainer() has stored a successful answer.
QByteArray SignDialog::containerData() const { return d->containerData; }

SignDialogPrivate::SignDialogPrivate(SignDialog *dialog)
    : ui(new Ui::SignDialog), q(dialog), overlay(nullptr)
{
    ui->setupUi(q);
    ui->infoLabel->hide();
    overlay = new LoadingOverlay(q);
    overlay->setTitle(tr("Palun oota"));
    overlay->hide();
    // Accepting the first button box starts signing and leaves the dialog open; only the second
    // box, meant for the finished state, accepts the dialog itself.
    connect(ui->signButtonBox, &QDialogButtonBox::accepted, this, &SignDialogPrivate::initSigning);
    connect(ui->signButtonBox, &QDialogButtonBox::rejected, q, &QDialog::reject);
    connect(ui->doneButtonBox, &QDialogButtonBox::accepted, q, &QDialog::accept);
    connect(ui->doneButtonBox, &QDialogButtonBox::rejected, q, &QDialog::reject);
    connect(ui->documentsView, &QListWidget::clicked, this, &SignDialogPrivate::showDocument);
    connect(ui->labelSave, &QLabel::linkActivated, this, &SignDialogPrivate::showContainerSave);
}

SignDialogPrivate::~SignDialogPrivate() { delete ui; }

QByteArray SignDialogPrivate::personalCode(const QString &serialNumber)
{
    return Socket::personalCodeFromSerial(serialNumber);
}

// Returns the absolute path of the written copy, or an empty string when the folder, the name or
// the opening of the file fails. Callers treat the empty string as "listed, but cannot be opened".
QString SignDialogPrivate::writeDocumentFile(const Data::FileData &document)
{
    if (!directory.isValid()) {
        qWarning() << "Temporary directory is not valid:" << directory.errorString();
        return QString();
    }
    // The name comes with the document: only its last part is used, so that the file stays
    // inside the private folder.
    const QString name = QFileInfo(document.name()).fileName();
    // A name such as "docs/" has an empty last part, and "docs/.." has ".."; neither names a file
    // inside the folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        qWarning() << "Document name is not a file name:" << document.name();
        return QString();
    }
    QFile file(directory.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Could not open file for writing: QFileDevice::FileError:" << file.error() << file.errorString();
        return QString();
    }
    file.write(document.data());
    file.close();
    return QFileInfo(file).absoluteFilePath();
}

// Ends a failed attempt. The page is not switched, so once the overlay is hidden the user can
// start signing again, which asks the server for a new container.
void SignDialogPrivate::fail(const QString &text)
{
    Notifier::warning(q, QString(), text);
    overlay->hide();
}

// The overlay goes up before the checks, so every early return has to hide it again; a return that
// forgets this leaves the dialog covered.
void SignDialogPrivate::initSigning()
{
    overlay->setSubTitle(tr("Dokumentide allkirjastamine"));
    overlay->show();

    const Data::User user = Socket::user();
    const QByteArray der = signerCertificate();
    const QSslCertificate certificate(der, QSsl::Der);
    const int method = loginMethod();
    // Tested before the certificate, so that a user with an unsuitable login is told about the
    // login and not about an unreadable card.
    if (method == Data::MobileIdAuthMethod || method == Data::PasswordAuthMethod) {
        Notifier::warning(q, tr("Viga"), tr("Materjalide tellimiseks tuleb programmi siseneda ID-kaardi või Smart-IDga."));
        overlay->hide();
        return;
    }
    if (der.isEmpty() || certificate.isNull()) {
        Notifier::warning(q, tr("Viga"),
                          tr("ID-kaardilt ei suudetud välja lugeda allkirjastamise sertifikaati!\n"
                             "Palun sulgege Zuvelo programm ja proovige uuesti."));
        overlay->hide();
        return;
    }
    // Whatever the login, only the signed-in person signs.
    const QByteArray code = personalCode(certificate.subjectInfo(QSslCertificate::SerialNumber).value(0));
    // The empty test is needed on its own: a certificate without a usable serial number would
    // otherwise match a user whose personal code is empty too.
    if (code.isEmpty() || code != user.ssid()) {
        Notifier::warning(q, tr("Viga"), tr("Allkirjastamiseks kasutatav ID-kaart peab kattuma sisselogitud kasutajaga!"));
        overlay->hide();
        return;
    }

    // First of the two container requests: the server gets the documents and the signer's
    // certificate, and answers with a container id and the data to sign.
    Data::Request request(Data::SignerContainerType, QString());
    request.setAction(Data::AddAction);
    request.setParameter(QStringLiteral("files"), QVariant::fromValue(documents));
    request.setParameter(QStringLiteral("signerCert"), QVariant(der));
    sendContainerRequest(request, &SignDialogPrivate::receiveDataToSign);
}

void SignDialogPrivate::sendContainerRequest(const Data::Request &request,
                                             void (SignDialogPrivate::*answer)(const Data::Response &))
{
    Socket *socket = Socket::instance();
    if (!socket) {
        // With no connection the handler is called at once with a failed response made here, so
        // receiveDataToSign() and receiveContainer() need just one failure path. The handler
        // therefore may run before this method returns.
        Data::Response failed(request);
        failed.setStatus(Data::StatusFailed);
        (this->*answer)(failed);
        return;
    }
    pending = socket->send(request, ContainerTimeoutMs);
    pending.then(this, answer).onCanceled(this, &SignDialogPrivate::receiveCancel);
}

void SignDialogPrivate::receiveDataToSign(const Data::Response &response)
{
    if (response.status() == Data::StatusFailed) {
        qWarning() << "Failed to receive dataToSign:" << response.parameter(QStringLiteral("error")).toString();
        fail(tr("Allkirjastamise alustamine nurjus!"));
        return;
    }
    // Kept as a member because the signature arrives later, after a PIN entry or several polls,
    // and finish() has to name the same container.
    containerId = response.parameter(QStringLiteral("containerId")).toString();
    const QByteArray dataToSign = response.parameter(QStringLiteral("dataToSign")).toByteArray();
    // initSigning() has already turned away Mobile-ID and password logins, so whatever is not
    // Smart-ID is handled as a card login here.
    if (loginMethod() != Data::SmartIdAuthMethod) {
        signWithCard(dataToSign);
        return;
    }
    const SigningSession *session = SigningSession::instance();
    Data::Request request(Data::SmartIDType, QString());
    request.setParameter(QStringLiteral("documentno"), session ? session->smartIdDocumentNumber() : QString());
    request.setParameter(QStringLiteral("datatosign"), QVariant(dataToSign));
    request.setParameter(QStringLiteral("sscode"), QString::fromUtf8(Socket::user().ssid()));
    // The answer comes to the same slot as the status polls, which tells the two apart by the
    // action name.
    request.setParameter(QStringLiteral("action"), QStringLiteral("SmartIDSign"));
    if (Socket *socket = Socket::instance())
        socket->sendTo(request, this, &SignDialogPrivate::recievedSmartIDStatus);
}

void SignDialogPrivate::signWithCard(const QByteArray &dataToSign)
{
    QString pin;
    {
        // The inner block destroys the dialog, and its entry field with it, before the card is
        // used. Cancelling is the user's own choice, so it only hides the overlay and shows no
        // warning.
        PinDialog dialog(PinDialog::Pin2, q);
        if (dialog.exec() != QDialog::Accepted) {
            overlay->hide();
            return;
        }
        pin = dialog.pin();
    }
    const QSslCertificate certificate(signerCertificate(), QSsl::Der);
    const SigningSession *session = SigningSession::instance();
    // The session may supply its own manager; the shared one is used only when no session is
    // installed.
    IDManager *manager = session ? session->idManager() : IDManager::instance();
    const CardResponse answer = manager->sign(2, 3, pin, dataToSign, certificate.publicKey().algorithm());
    // fill() overwrites the digits first, because clear() alone would just let go of the memory
    // that holds them.
    pin.fill(QChar(0));
    pin.clear();
    if (answer.isOk()) {
        finish(answer.data);
        return;
    }
    // A wrong PIN and a blocked one get their own messages; whatever else went wrong is reported
    // as a card communication error.
    switch (answer.pinStatus()) {
    case 1:
        fail(tr("Vale PIN kood!"));
        break;
    case 2:
        // The signature key is behind PIN2.
        fail(tr("PIN2 blokeeritud!"));
        break;
    default:
        fail(tr("Viga ID-kaardiga suhtlemisel!"));
        break;
    }
}

// Common end of the card and the Smart-ID way; takes the signature as raw bytes, not as Base64.
void SignDialogPrivate::finish(const QByteArray &signature)
{
    Data::Request request(Data::SignerContainerType, QString());
    request.setAction(Data::ChangeAction);
    request.setParameter(QStringLiteral("containerId"), containerId);
    request.setParameter(QStringLiteral("signedData"), QVariant(signature));
    // Asks for the container itself in the answer, where receiveContainer() reads it from
    // "containerData".
    request.setParameter(QStringLiteral("returnContainerData"), true);
    sendContainerRequest(request, &SignDialogPrivate::receiveContainer);
}

void SignDialogPrivate::receiveContainer(const Data::Response &response)
{
    if (response.status() == Data::StatusFailed) {
        qWarning() << "Failed to receive signed container:" << response.parameter(QStringLiteral("error")).toString();
        fail(tr("Allkirjastamine nurjus!"));
        return;
    }
    // Stored before the page changes, so the data is in place by the time the confirmation page
    // can be used.
    containerData = response.parameter(QStringLiteral("containerData")).toByteArray();
    overlay->hide();
    ui->stack->setCurrentWidget(ui->pageConfirm);
}

// Reached when either container request is cancelled, so the text speaks of the service and not of
// a particular step.
void SignDialogPrivate::receiveCancel()
{
    fail(tr("Allkirjastamise teenus ei ole ajutiselt saadaval. Palun proovige hiljem uuesti."));
}

void SignDialogPrivate::createSmartIDStatusRequest()
{
    Data::Request request(Data::SmartIDType, QString());
    request.setParameter(QStringLiteral("action"), QStringLiteral("SmartIDStatus"));
    if (Socket *socket = Socket::instance())
        socket->sendTo(request, this, &SignDialogPrivate::recievedSmartIDStatus);
}

// Drives the Smart-ID exchange: the answer to the sign request shows the control code and starts
// the first timer, and each unfinished status answer starts the next. A poll is sent only after
// the previous answer, so polls do not overlap. The timers are bound to this object and die with
// it.
void SignDialogPrivate::recievedSmartIDStatus(const Data::Response &response)
{
    const QString failure = tr("Allkirjastamine nurjus!\n%1");
    if (response.status() != Data::StatusSuccess) {
        QString reason;
        if (response.parameters().contains(QStringLiteral("errorCode"))) {
            const int code = response.parameter(QStringLiteral("errorCode")).toInt();
            reason = code == 203 ? tr("SmartID viga: %1").arg(QStringLiteral("kasutajat ei leitud"))
                                 : QStringLiteral("Network error: %1").arg(code);
        } else {
            reason = response.data().toString();
        }
        // Without a reason (the link was down) the user is still told, instead of being left
        // behind the busy layer.
        fail(reason.isEmpty() ? tr("Allkirjastamine nurjus!") : failure.arg(reason));
        return;
    }
    const QVariantMap data = response.data().toMap();
    const QString action = data.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("SmartIDSign")) {
        // Leading zeros are lost when the code arrives as a number, so 42 is shown as "0042" for
        // comparison with the phone.
        const QString code = data.value(QStringLiteral("code")).toString().rightJustified(4, QLatin1Char('0'));
        overlay->setSubTitle(tr("Kontrollkood: %1\n(allkirjastamine)").arg(code));
        QTimer::singleShot(firstPollMs, this, &SignDialogPrivate::createSmartIDStatusRequest);
        return;
    }
    if (action != QLatin1String("SmartIDStatus"))
        return;
    const QVariantMap status = data.value(QStringLiteral("data")).toMap();
    if (status.value(QStringLiteral("state")).toString() != QLatin1String("COMPLETE")) {
        QTimer::singleShot(pollMs, this, &SignDialogPrivate::createSmartIDStatusRequest);
        return;
    }
    const QString endResult = status.value(QStringLiteral("result")).toMap().value(QStringLiteral("endResult")).toString();
    if (endResult == QLatin1String("OK")) {
        const QString value = status.value(QStringLiteral("signature")).toMap().value(QStringLiteral("value")).toString();
        // The service delivers the signature as Base64 text, while the card gives bytes; decoding
        // here lets finish() treat both alike.
        finish(QByteArray::fromBase64(value.toLatin1()));
        return;
    }
    QString reason;
    if (endResult == QLatin1String("USER_REFUSED"))
        reason = tr("Kasutaja katkestas päringu");
    else if (endResult == QLatin1String("TIMEOUT"))
        reason = tr("Päring aegus");
    else if (endResult == QLatin1String("DOCUMENT_UNUSABLE"))
        reason = tr("Teadmata viga - palun kontrollige telefonis SmartID programmi");
    else if (endResult == QLatin1String("WRONG_VC"))
        reason = tr("Kasutaja sisestas vale koodi");
    else
        reason = endResult; // an outcome this program does not know yet: shown as it came
    // A status without an end result leaves the reason empty, and the plain text then avoids a
    // message ending in a blank line.
    fail(reason.isEmpty() ? tr("Allkirjastamine nurjus!") : failure.arg(reason));
}

void SignDialogPrivate::showDocument(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString path = index.data(Qt::UserRole).toString();
    // Clicks on a document without a written file, or on one that counts as runnable, are ignored
    // without a message.
    if (path.isEmpty() || isRunnable(path))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SignDialogPrivate::showContainerSave()
{
    const QString fileName = QFileDialog::getSaveFileName(q, tr("Salvesta allkirjastatud dokument"),
                                                          QStringLiteral("dokument.bdoc"), tr("Documents (*.bdoc)"));
    if (fileName.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(). After a short
    // write commit() is not reached, so a file already there under that name keeps its old
    // content.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(containerData) != containerData.size() || !file.commit()) {
        qWarning() << "Could not save signed container:" << file.errorString();
        Notifier::warning(q, QString(), tr("Dokumendi salvestamine nurjus!"));
    }
}
