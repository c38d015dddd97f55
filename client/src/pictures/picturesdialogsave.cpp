// The viewer's saving: the save actions, the upload of a new or changed picture and the copy
// on disk.

#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/wholefile.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/socket.h"
#include "client/src/pictures/picturedecode.h"
#include "client/src/pictures/picturescene.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/picturesdialog_p.h"
#include "client/src/pictures/picturessave.h"
#include "client/src/cache/model.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/settings/settings.h"
#include "data/stream/requesttype.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QStandardPaths>

namespace {

// The request and the disk copy carry pictures as encoded bytes, so the encoding goes into memory;
// the format is a Qt writer name such as "PNG" or "JPG".
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The label is a child of the parent, which owns it; accept() also keeps it in m_waiting so that
// it can go earlier. The widget it covers must lie inside the parent, because mapTo() converts
// only to an ancestor's coordinates.
QLabel *waitingLabel(QWidget *over, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("savingLabel"));
    label->setStyleSheet(QStringLiteral("border: 1px solid black; background-color: white;"));
    label->resize(300, 30);
    const QPoint centre = over->mapTo(parent, over->rect().center());
    // Half of the 300 by 30 size is taken off, so a centre at (400, 300) puts the top left corner
    // at (250, 285).
    label->move(centre - QPoint(150, 15));
    // A child added to a window already on screen stays hidden until shown, and raise() puts it
    // above its siblings.
    label->show();
    label->raise();
    return label;
}

// The link is down, or went down while the save waited: the answer is the link's own, with no
// word of the server's.
bool linkLost(const Data::Response &response)
{
    // Either parameter means the answer has words of its own, and these are shown rather than the
    // link's text, whatever the link's state is by now.
    if (response.parameter(QStringLiteral("exception")).isValid() || response.parameter(QStringLiteral("message")).isValid())
        return false;
    Socket *link = Socket::instance();
    return !link || link->linkState() != Socket::Connected;
}

// Used in the proposed file name only. An id without a short name gives an empty string, which
// leaves two underscores side by side there.
QString typeShortName(int typeId)
{
    switch (typeId) {
    case 1: return QStringLiteral("intra");
    case 2: return QStringLiteral("pano");
    case 3: return QStringLiteral("cepth");
    case 4: return QStringLiteral("digi");
    default: return QString();
    }
}

} // namespace

// Needs m_typeGroup to exist already: the type is read from it before this method returns.
void PicturesDialog::setUpSaving()
{
    PicturesDialogPrivate *d = m_d;
    Ui::PicturesDialog &ui = d->ui;
    d->m_saveActions = new SaveActions(ui.buttonSave, ui.inputSavePP, [this] { accept(); }, [this] { storePPOnly(); },
                                       this);
    // Reads the group's checked id, not the signal's arguments, since a switch in an exclusive
    // group signals both the button released and the one pressed. With no button checked the id is
    // -1 and the bank stays offered.
    auto followType = [this] {
        const int type = m_d->m_typeGroup->checkedId();
        m_d->m_saveActions->setBankOffered(type != 5);
    };
    connect(d->m_typeGroup, &QButtonGroup::idToggled, this, followType);
    // The signal tells of later changes only, so the type already chosen is applied once by hand.
    followType();
    connect(ui.visitToothGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &PicturesDialog::setImageTeeth);
    connect(ui.inputSavePP, &QCheckBox::toggled, ui.ppDocInput, &QWidget::setEnabled);
}

void PicturesDialog::storePPOnly()
{
    // Ticking the box makes accept() check and store the doctors. Both this and the param must be
    // set before accept(), which copies the record; finishedUpload() reads the param back.
    m_d->ui.inputSavePP->setChecked(true);
    m_d->m_record.setParam("bridgeOnly", "true");
    accept();
}

void PicturesDialog::setImageTeeth(QAbstractButton *button)
{
    PictureSaving::limitTeeth(m_d->ui.visitToothGroup, button, this);
}

// For a new picture this collects the form into the record and sends it; the window closes only in
// finishedUpload(), once the server has agreed. Any other picture just closes, with nothing sent.
void PicturesDialog::accept()
{
    PicturesDialogPrivate *d = m_d;
    Ui::PicturesDialog &ui = d->ui;
    if (!d->m_newImage) {
        QDialog::done(QDialog::Accepted);
        return;
    }
    const bool option = ui.inputSavePP->isChecked();
    // A working copy: a return further down leaves m_record without the form's values.
    Data::Image record = d->m_record;
    if (option) {
        const QString errors = PictureSaving::doctorErrors(ui.ppDocInput);
        if (!errors.isEmpty()) {
            Notifier::warning(this, QString(), errors);
            return;
        }
        PictureSaving::setDoctors(record, ui.ppDocInput);
    }
    const QByteArray teeth = PictureSaving::toothList(ui.visitToothGroup);
    if (!teeth.isEmpty())
        record.setParam("toothList", teeth);
    record.setParam("measure", d->m_scene->measuresData());
    record.setParam("brightness", QByteArray::number(ui.brightnessSlider->value()));
    record.setParam("contrast", QByteArray::number(ui.contrastSlider->value()));
    const QString shortDesc = ui.inputShortDesc->toPlainText();
    const QString longDesc = ui.inputLongDesc->toPlainText();
    record.setShortDesc(shortDesc);
    record.setLongDesc(longDesc);
    record.setParam("originalShortDesc", shortDesc.toUtf8());
    record.setParam("originalLongDesc", longDesc.toUtf8());
    // The group answers -1 when no type is checked; the record then keeps the type it has.
    record.setTypeId(d->m_typeGroup->checkedId() > 0 ? d->m_typeGroup->checkedId() : record.typeId());
    record.setCreateDate(ui.inputCreateDate->dateTime());
    if (option && PicturesSession::imageBankAccount(0))
        PictureSaving::setBankParams(record, true, false);

    Data::Request request(Data::ImageType, QString());
    // A record with an id is already stored, so only its data goes out. With id 0 the picture and
    // its thumbnail go along.
    if (record.id() != 0) {
        request.setAction(Data::ChangeAction);
    } else {
        if (!d->m_cropped && d->m_fileName.isEmpty()) {
            Notifier::warning(this, QStringLiteral("Zuvelo"), tr("Pildi salvestamine ebaõnnestus kuna fail on puudu!\n"));
            return;
        }
        request.setAction(Data::AddAction);
        // A cropped picture is taken from memory, an uncropped one is read again from its file;
        // brightness and contrast travel beside it as params.
        QImage picture = d->m_cropped ? d->m_image : readPictureFile(d->m_fileName);
        if (picture.isNull()) {
            Notifier::warning(this, QStringLiteral("Zuvelo"), tr("Pildi salvestamine ebaõnnestus kuna fail on puudu!\n"));
            return;
        }
        // Made before the upload limit shrinks the picture. The proportions stay: 2000 by 1000
        // becomes 100 by 50.
        request.setParameter(QStringLiteral("thumbnail"),
                             QVariant(encoded(picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::FastTransformation), "PNG")));
        Settings settings;
        const int width = settings.value(QStringLiteral("Upload/width")).toInt();
        const int height = settings.value(QStringLiteral("Upload/height")).toInt();
        // The limit works only when both settings are positive; unset ones read as 0 and leave the
        // size alone. With 2000 by 2000 allowed, 4000 by 3000 becomes 2000 by 1500, and a smaller
        // picture is never enlarged.
        if (width > 0 && height > 0 && (picture.width() > width || picture.height() > height))
            picture = picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A JPEG file stays JPEG; everything else, a picture without a file name included, goes as
        // PNG, which loses nothing.
        const QString suffix = QFileInfo(d->m_fileName).suffix().toLower();
        const char *format = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "JPG" : "PNG";
        request.setParameter(QStringLiteral("image"), QVariant(encoded(picture, format)));
    }
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(record));
    // Not sent is told at once; the window stays open with what was typed and drawn.
    Socket *link = Socket::instance();
    // A missing link object passes this test and is answered at the end of the method.
    if (link && link->linkState() != Socket::Connected) {
        Notifier::warning(this, QStringLiteral("Zuvelo"), LinkTexts::linkDown());
        return;
    }
    // Set before sending, because finishedUpload() takes the id and the bridgeOnly param from
    // m_record.
    d->m_record = record;

    // A disabled window takes no second save while the answer is awaited, and reject() asks no
    // question in that state.
    setEnabled(false);
    delete d->m_waiting;
    d->m_waiting = waitingLabel(ui.pictureView, tr("<center><b>Palun oodake. Salvestan pilti serverisse...</b></center>"),
                                this);
    if (Socket *socket = Socket::instance())
        socket->sendTo(request, this, &PicturesDialog::finishedUpload);
    else
        finishedUpload(Data::Response(request));
}

void PicturesDialog::finishedUpload(const Data::Response &response)
{
    PicturesDialogPrivate *d = m_d;
    if (response.status() == Data::StatusSuccess) {
        const Data::Image stored = response.data().value<Data::Image>();
        if (response.action() == Data::AddAction) {
            // A bridgeOnly picture is announced neither to the dialog's listeners nor to
            // StoredPictures.
            if (d->m_record.param("bridgeOnly") != "true") {
                emit newItem(stored);
                StoredPictures::instance()->tell(stored);
            }
            // The pointer is cleared before the signal, so the caller's list is handed on once
            // only. It is null when the dialog was not opened from a list.
            QStringList *files = d->m_files;
            d->m_files = nullptr;
            emit nextFile(files);
        } else if (response.action() == Data::ChangeAction) {
            emit changedItem(uint(d->m_record.id()), stored);
        }
        // The base class closes the window; accept() is overridden here and would start another
        // save.
        QDialog::done(QDialog::Accepted);
        return;
    }
    Notifier::warning(this, QStringLiteral("Zuvelo"),
                      linkLost(response) ? LinkTexts::linkDown() : PictureSaving::refusalText(response));
    // The window returns to its state before the save, with the input kept for another try. The
    // pointer is nulled because the next accept() deletes it again.
    delete d->m_waiting;
    d->m_waiting = nullptr;
    setEnabled(true);
}

QByteArray PicturesDialog::editState() const
{
    const PicturesDialogPrivate *d = m_d;
    // Zoom is left out, so looking closer does not count as an edit.
    const QTransform turn = withoutZoom(transformOf(d->m_record));
    QByteArray state;
    // Rounding removes the tiny remainders of rotation arithmetic: an unturned picture gives
    // "1,0,0,1," and a quarter turn "0,1,-1,0,".
    for (double value : {turn.m11(), turn.m12(), turn.m21(), turn.m22()})
        state += QByteArray::number(qRound(value)) + ',';
    state += '|' + PictureSaving::toothList(d->ui.visitToothGroup) + '|' + d->ui.inputShortDesc->toPlainText().toUtf8()
             + '|' + d->ui.inputLongDesc->toPlainText().toUtf8() + '|' + d->m_scene->measuresData() + '|'
             + (d->m_cropped ? '1' : '0');
    return state;
}

void PicturesDialog::reject()
{
    // Typed and drawn input is not dropped silently: closing a new picture that was changed asks.
    if (m_d->m_newImage && isEnabled() && !m_d->m_openedState.isNull() && editState() != m_d->m_openedState
        && !PicturesSession::confirm(this, QStringLiteral("Zuvelo"),
                                     tr("Pildil on salvestamata muudatusi. Kas soovite need tühistada?")))
        return;
    QDialog::reject();
    // Cancelling a new picture also hands the list on, so the receiver hears of the files
    // whichever way the window closed.
    QStringList *files = m_d->m_files;
    m_d->m_files = nullptr;
    if (m_d->m_newImage)
        emit nextFile(files);
}

void PicturesDialog::on_buttonSaveOnDisk_clicked()
{
    PicturesDialogPrivate *d = m_d;
    QString folder = Socket::value("PictureDialog/lastPath", Data::UserLevel).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QString lastName;
    if (Model::instance() && d->m_record.patientId() != 0)
        lastName = Model::instance()->patientListModel()->patient(uint(d->m_record.patientId()), 2).lastName();
    // The three values are filled in by one arg() call, so a percent sign with a digit inside a
    // name is not taken for a placeholder.
    const QString proposed = folder + QStringLiteral("/%1_%2_%3")
                                          .arg(lastName, typeShortName(d->m_record.typeId()),
                                               d->m_record.createDate().toString(QStringLiteral("yyyy-MM-dd")));
    QString name = ModalDialogs::saveFileName(
        this, tr("Salvesta faili"), proposed,
        QStringLiteral("JPEG (*.jpg *.jpeg *.jpe *.jfif);;PNG (*.png);;TIFF (*.tif *.tiff);;24-bit Bitmap (*.bmp)"));
    if (name.isEmpty())
        return;
    static const QStringList known = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                      QStringLiteral("jfif"), QStringLiteral("png"), QStringLiteral("tif"),
                                      QStringLiteral("tiff"), QStringLiteral("bmp")};
    QString suffix = QFileInfo(name).suffix().toLower();
    // A missing or unknown suffix gets .jpg added, not replaced: "scan.gif" becomes
    // "scan.gif.jpg". Name and content thus agree.
    if (!known.contains(suffix)) {
        name += QStringLiteral(".jpg");
        suffix = QStringLiteral("jpg");
    }
    const char *format = suffix == QLatin1String("png")                                  ? "PNG"
                         : suffix == QLatin1String("bmp")                                ? "BMP"
                         : suffix == QLatin1String("tif") || suffix == QLatin1String("tiff") ? "TIFF"
                                                                                          : "JPG";
    // Why it failed is told: the encoder's refusal, or the file system's reason for the file.
    QByteArray bytes;
    // Encoding is finished in memory first, so a picture the format refuses never touches the file
    // on disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    QString reason;
    bool written = writer.write(d->m_image);
    if (!written)
        reason = tr("pilti ei saa vormingus %1 kirjutada").arg(QString::fromLatin1(format));
    else
        written = WholeFile::write(name, bytes, &reason);
    if (!written) {
        Notifier::warning(this, QStringLiteral("Zuvelo"), tr("Faili salvestamine ebaõnnestus: %1").arg(reason));
        return;
    }
    // The folder is remembered for the next copy.
    if (Socket *socket = Socket::instance())
        socket->setValue("PictureDialog/lastPath", Data::UserLevel, QFileInfo(name).absolutePath());
}
