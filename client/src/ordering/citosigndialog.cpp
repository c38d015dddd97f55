/*
 * Drives the signing of one order as a chain of asynchronous steps, each covered by a loading
 * message. Showing the dialog starts the licence check, and loadDocument fetches the order's PDF
 * and adds it to the base signing dialog. Accepting does not close the window: it sends the signed
 * container, and the reply decides between the base accept and reject. The private object holds
 * the order's header between loading and sending, so a document has to be loaded before submit has
 * an id to send.
 */
#include "client/src/ordering/citosigndialog.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/requesttype.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTimer>

namespace {
constexpr int LicenceTimeoutMs = 20000;

// Cuts a byte field at its first zero byte before decoding, so the five bytes "123" plus two zeros
// give "123". Without a zero byte the whole field is decoded.
QString textUpToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}
} // namespace

class CitoSignDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit CitoSignDialogPrivate(CitoSignDialog *dialog, CitoContext *context)
        : q(dialog), context(context), overlay(new LoadingOverlay(dialog)), stacker(new LoadingOverlayStacker(overlay, dialog))
    {
    }

    void submit(const QByteArray &container);
    void checkLicence();
    QString licenceRegistryCode() const;

public slots:
    void receiveSubmitResponse(const Data::Response &response);
    void receiveDocumentHeader(const Data::Cito::DocumentHeader &header);
    void receiveTamResponse(const Data::Response &response);
    void rejectWithError(const QString &text);

public:
    CitoSignDialog *q;
    CitoContext *context;
    LoadingOverlay *overlay;
    LoadingOverlayStacker *stacker;
    // Filled when the order has been loaded; submit takes the document id from it.
    Data::Cito::DocumentHeader header;
    bool licenceChecked = false;
};

// The number 12/34 A gives tellimus-12-34-A.pdf: the slash and the space each become a hyphen, so
// the number cannot add a folder to the name.
QString CitoSignDialog::fileNameFor(const QString &documentNumber)
{
    static const QRegularExpression unsafe(QStringLiteral("[^0-9A-Za-z+_-]"));
    QString number = documentNumber;
    number.replace(unsafe, QStringLiteral("-"));
    return QStringLiteral("tellimus-%1.pdf").arg(number);
}

void CitoSignDialogPrivate::receiveDocumentHeader(const Data::Cito::DocumentHeader &newHeader)
{
    Data::FileData file;
    file.setName(CitoSignDialog::fileNameFor(newHeader.number()));
    file.setMimeType(QStringLiteral("application/pdf"));
    file.setData(newHeader.pdfContent());
    q->addDocument(file);
    header = newHeader;
    stacker->pop();
}

// The clinic's own code is used just when the clinic has both a registry number and a licence
// number; otherwise the company's code stands in.
QString CitoSignDialogPrivate::licenceRegistryCode() const
{
    const Data::Clinic clinic = ClinicListModel::clinic(uint(context->clinicId()));
    if (clinic.hasRegNoAndLicenceNo())
        return textUpToNul(clinic.regNo());
    return textUpToNul(Model::company().regNo());
}

// The message pushed here is popped by receiveTamResponse once a licence code is found. The
// failure paths leave it up, because they end in closing the dialog.
void CitoSignDialogPrivate::checkLicence()
{
    stacker->push(CitoSignDialog::tr("Palun oota"), CitoSignDialog::tr("Arsti litsentsi kontrollimine"));
    Data::Request request(Data::XteeType);
    request.setParameter(QStringLiteral("action"), QVariant(int(21)));
    request.setParameter(QStringLiteral("clinic2"), licenceRegistryCode());
    request.setParameter(QStringLiteral("list"), QStringLiteral("TAMIsik"));
    request.setParameter(QStringLiteral("ssid"), textUpToNul(Socket::user().ssid()));
    Socket *socket = Socket::instance();
    if (!socket) {
        rejectWithError(CitoSignDialog::tr("Arsti litsentsi kontroll nurjus."));
        return;
    }
    socket->send(request, LicenceTimeoutMs).then(this, &CitoSignDialogPrivate::receiveTamResponse);
}

void CitoSignDialogPrivate::receiveTamResponse(const Data::Response &response)
{
    if (response.status() == Data::StatusFailed) {
        rejectWithError(CitoSignDialog::tr("Arsti litsentsi kontroll nurjus.") + QStringLiteral("\n\n")
                        + response.data().toString());
        return;
    }
    QDomDocument document;
    QString code;
    // A reply that is not XML is no proof of a licence either.
    if (document.setContent(response.parameter(QStringLiteral("content")).toByteArray(), false)) {
        // A missing element yields a null element whose text is empty, so an incomplete reply
        // leaves the code empty and ends in the rejection below.
        const QDomElement person = document.elementsByTagName(QStringLiteral("registriisik")).item(0).toElement();
        code = person.elementsByTagName(QStringLiteral("registrikood")).item(0).toElement().text();
    }
    if (code.isEmpty()) {
        rejectWithError(CitoSignDialog::tr("Puudub kehtiv arsti litsents!"));
        return;
    }
    stacker->pop();
}

void CitoSignDialogPrivate::rejectWithError(const QString &text)
{
    Notifier::warning(q, CitoSignDialog::tr("Viga"), CitoSignDialog::tr("Dokumentide allkirjastamine ei ole lubatud: %1").arg(text));
    // The rejection waits for the event loop, because without a socket this method runs inside
    // showEvent, while the dialog is still being shown. With q as the timer's context, nothing is
    // called once the dialog is gone.
    QTimer::singleShot(0, q, &QDialog::reject);
}

void CitoSignDialogPrivate::submit(const QByteArray &container)
{
    if (container.isEmpty())
        return;
    stacker->push(CitoSignDialog::tr("Palun oota"), CitoSignDialog::tr("Dokumentide edastamine"));
    Data::Request request(Data::CitoSignedDocumentType);
    request.setParameter(QStringLiteral("documentId"), header.id());
    request.setParameter(QStringLiteral("documentBody"), QVariant(container));
    context->send(request).then(this, &CitoSignDialogPrivate::receiveSubmitResponse);
}

void CitoSignDialogPrivate::receiveSubmitResponse(const Data::Response &response)
{
    // Popped before the outcome is examined, so the sending message disappears on success and on
    // failure alike.
    stacker->pop();
    const Data::Cito::Response answer = response.data().value<Data::Cito::Response>();
    if (answer.ok()) {
        // The base class version is called by name: the overridden accept would send the container
        // a second time instead of closing the dialog.
        q->SignDialog::accept();
        return;
    }
    QString text = CitoSignDialog::tr("Allkirjastatud dokumendi edastamisel esines tõrge.");
    if (!answer.message().isEmpty())
        text += QStringLiteral("\n\n\t") + answer.message();
    Notifier::warning(q, CitoSignDialog::tr("Tõrge"), text);
    q->reject();
}

CitoSignDialog::CitoSignDialog(CitoContext *context, QWidget *parent)
    : SignDialog(parent), d(new CitoSignDialogPrivate(this, context))
{
    setInfo(tr("Ravimite tellimus tuleb enne edastamist allkirjastada."));
}

CitoSignDialog::~CitoSignDialog()
{
    delete d;
}

void CitoSignDialog::loadDocument(const QString &documentId)
{
    d->stacker->push(tr("Palun oota"), tr("Dokumentide laadimine"));
    d->context->documentHeader(documentId).then(d, &CitoSignDialogPrivate::receiveDocumentHeader);
}

void CitoSignDialog::showEvent(QShowEvent *event)
{
    SignDialog::showEvent(event);
    // Every database checks the licence; the server checks it again when the order arrives.
    if (!d->licenceChecked) {
        // Set before the check starts, so showing the same dialog again does not send another
        // licence request.
        d->licenceChecked = true;
        d->checkLicence();
    }
}

void CitoSignDialog::submit(const QByteArray &container)
{
    d->submit(container);
}

// Confirming only starts the sending. The dialog closes later, in receiveSubmitResponse, and with
// an empty container it simply stays open.
void CitoSignDialog::accept()
{
    submit(containerData());
}

#include "citosigndialog.moc"
