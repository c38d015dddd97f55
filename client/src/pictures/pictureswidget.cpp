/*
 * Shows a patient's pictures as a strip of tiles, lets the user open, save and delete them, and
 * takes in new ones from files, the clipboard and imaging devices. m_params holds the patient,
 * appointment and clinic ids from which requests and new records are built, so they must be set
 * before sendRequest or an intake. Files to add travel as one heap list: a dialog gets it, and
 * what remains comes back through takeNextFiles and waits in m_pendingFiles for the next round.
 * New pictures reach the model from server answers, the dialogs' newItem, StoredPictures and
 * Romexis. Device functions come from ImagingSources::installed() and may be unset, so they are
 * tested before they are called.
 */
#include "client/src/pictures/pictureswidget.h"

#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/dicom/dicomfile.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/imagingsources.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/picturesfiledialog.h"
#include "client/src/pictures/picturessave.h"
#include "client/src/settings/settings.h"
#include "data/records/appoint.h"
#include "data/records/rights.h"
#include "data/records/xraydata.h"
#include "data/stream/requesttype.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataStream>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QImageReader>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtEndian>

#include <utility>

// Holds the strip's state and widgets. The widgets, groups and model are deleted by Qt through
// their parents; m_pendingFiles has no parent and is freed in the destructor.
class PicturesWidgetPrivate
{
public:
    // The tooth the strip is filtered by. With 0, imageTemplate writes no tooth list into new
    // records.
    int m_tooth = 0;
    // A device's bridge is being made or started; it may wait for its program meanwhile.
    bool m_startingDevice = false;
    ImageModel *m_model = nullptr;
    // The keys used here are "patientId", "appointId", "clinicId" and "appoint"; the last is
    // filled in by setAppoint when the server answers.
    QHash<QString, QVariant> m_params;
    // The teeth are borrowed from the caller of setTeeth and are not deleted here, so they must
    // stay alive as long as the strip may open a dialog.
    QMap<quint8, Data::Tooth *> m_teeth;
    QButtonGroup *m_sourceGroup = nullptr;
    QButtonGroup *m_driverGroup = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    // A file dialog runs: the next file waits until it has returned.
    bool m_inModal = false;
    // Owned by the strip while it waits; addPendingFiles passes the ownership on.
    QStringList *m_pendingFiles = nullptr;

    QWidget *buttonWidget = nullptr;
    QHBoxLayout *buttonLayout = nullptr;
    QComboBox *comboBoxAnimal = nullptr;
    QToolButton *expandWidget = nullptr;
    QToolButton *buttonSettings = nullptr;
    QToolButton *openFile = nullptr;
    QToolButton *openDicomdir = nullptr;
    QToolButton *openClipboard = nullptr;
    QToolButton *openKDIS = nullptr;
    QToolButton *openRomexis = nullptr;
    QToolButton *openWeb1000 = nullptr;
    QToolButton *showBridgeLog = nullptr;
    QToolButton *open3DSubmission = nullptr;
    QToolButton *openTAVQ = nullptr;
    QComboBox *type = nullptr;
    QToolButton *reload = nullptr;
    QListView *content = nullptr;
};

namespace {

// Where the answer with an image goes: shown, or saved to a file.
using ImageAnswer = void (PicturesWidget::*)(const Data::Response &);

// A static inside the function, so all strips share the one replacement and it exists from the
// first use on.
PicturesWidget::DialogRun &dialogRun()
{
    static PicturesWidget::DialogRun run;
    return run;
}

PicturesWidget::UrlOpener &urlOpener()
{
    static PicturesWidget::UrlOpener open;
    return open;
}

// A function set through setDialogRun takes over completely. Otherwise a modal dialog blocks until
// it is closed and gives its result, while the other kind returns 0 at once, before the user has
// done anything.
int runDialog(QDialog *dialog, bool modal)
{
    if (dialogRun())
        return dialogRun()(dialog, modal);
    if (modal)
        return dialog->exec();
    dialog->show();
    return 0;
}

bool openUrl(const QUrl &url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

Data::Patient patientOf(uint id)
{
    if (!Model::instance() || id == 0)
        return Data::Patient();
    return Model::instance()->patientListModel()->patient(id, 2);
}

// Zero bytes behind the text would end up in file names, program arguments and the microscope's
// form: "123" followed by zero bytes gives "123".
QString codeText(const QByteArray &code)
{
    const int zero = code.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? code : code.left(zero));
}

void removeFilesFolder()
{
    const QString folder = PicturesWidget::filesFolder();
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

// A format from the server names a file's suffix: letters and digits only.
QString safeFormat(const QString &format)
{
    // "../Exe 1" becomes "Exe1". At most ten characters remain, the case is kept, and the result
    // may be empty; callers then look at the content with detectedFormat.
    QString plain;
    for (const QChar c : format) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            plain += c;
    }
    return plain.left(10);
}

// A file name from the server, reduced to a name within one folder.
QString safeBaseName(const QString &name)
{
    // "C:\a\..\b.png" gives "b.png". A name that ends in a slash gives an empty result, and
    // selectedImageFiles then uses just the format as suffix.
    QString base = name;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    base.remove(QStringLiteral(".."));
    base.remove(QChar(0));
    return base.trimmed();
}

// A new file in the strip's folder from a pattern "XXXXXX<rest>"; its path, empty on failure.
QString writeTemporary(const QString &rest, const QByteArray &bytes)
{
    const QString folder = PicturesWidget::filesFolder();
    if (folder.isEmpty())
        return QString();
    QTemporaryFile file(folder + QStringLiteral("/XXXXXX") + rest);
    // The path is used by other programs and dialogs after this object is gone, so the object must
    // not remove the file. The whole folder is removed when the application ends.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const qint64 written = file.write(bytes);
    file.close();
    // Empty bytes count as a failure too, since 0 are written. A file cut short, as on a full
    // disk, is removed so that no caller opens it.
    if (written <= 0 || written != bytes.size()) {
        file.remove();
        return QString();
    }
    return file.fileName();
}

// Judges the content, not a name. Data that Qt's image plugins do not recognise gives an empty
// string.
QString detectedFormat(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QImageReader::imageFormat(&buffer));
}

QString sourceFilter()
{
    return QObject::tr("Pildid (*.bmp *.png *.jpg *.jpeg *.jpe *.jfif *.tif *.tiff *.pano *.DICOM *.dcm)");
}

QString startFolder(const QString &key)
{
    // The remembered folder may no longer exist, for instance on a removed drive; the user's
    // pictures folder is used then, as it is when nothing is stored.
    const QString folder = Socket::value(key.toLatin1(), Data::UserLevel).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return folder;
}

void storeUserValue(const QByteArray &key, const QVariant &value)
{
    if (Socket *socket = Socket::instance())
        socket->setValue(key, Data::UserLevel, value);
}

// The named resource, else the style's picture of the same meaning (the program's own pictures
// live with the application).
QIcon iconOf(const QString &path, QStyle::StandardPixmap fallback)
{
    if (QFile::exists(path))
        return QIcon(path);
    return QApplication::style()->standardIcon(fallback);
}

QToolButton *toolButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &toolTip,
                        const QString &text = QString())
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setIconSize(QSize(24, 24));
    }
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    if (!text.isEmpty()) {
        button->setText(text);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    return button;
}

} // namespace

// Builds the buttons, the view and the model and connects them. The driver group and the type
// entries must exist before updateDeviceButtons and setCounts run at the end. The visibility of
// the bank buttons is settled here once, while the device buttons can change later through
// updateDeviceButtons.
PicturesWidget::PicturesWidget(QWidget *parent)
    : QWidget(parent)
    , d(new PicturesWidgetPrivate)
{
    setObjectName(QStringLiteral("PicturesWidget"));
    resize(874, 185);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("PicturesWidgetLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    d->buttonWidget = new QWidget(this);
    d->buttonWidget->setObjectName(QStringLiteral("buttonWidget"));
    d->buttonLayout = new QHBoxLayout(d->buttonWidget);
    d->buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
    d->buttonLayout->setSpacing(2);
    d->buttonLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *row = d->buttonWidget;

    d->comboBoxAnimal = new QComboBox(row);
    d->comboBoxAnimal->setObjectName(QStringLiteral("comboBoxAnimal"));
    d->expandWidget = toolButton(row, QStringLiteral("expandWidget"), iconOf(QStringLiteral(":/images/images/film_32x32.png"), QStyle::SP_FileDialogContentsView),
                                 tr("Näita/peida patsiendiga seotud röntgen- ja digipilte"));
    d->expandWidget->setCheckable(true);
    d->expandWidget->setText(tr("Peida pildiriba"));
    d->expandWidget->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    d->buttonSettings = toolButton(row, QStringLiteral("buttonSettings"),
                                   iconOf(QStringLiteral(":/images/images/settings_24x24.png"), QStyle::SP_FileDialogDetailedView), tr("Seaded"));
    d->openFile = toolButton(row, QStringLiteral("openFile"), iconOf(QStringLiteral(":/images/images/folder_24x24.png"), QStyle::SP_DirOpenIcon),
                             tr("Lisa pilt arvutist"));
    d->openDicomdir = toolButton(row, QStringLiteral("openDicomdir"),
                                 iconOf(QStringLiteral(":/images/images/folder_cubes_24x24.png"), QStyle::SP_DirLinkIcon), tr("Lisa DICOMDIR arvutist"));
    d->openClipboard = toolButton(row, QStringLiteral("openClipboard"), iconOf(QStringLiteral(":/images/images/paste_24.png"), QStyle::SP_FileLinkIcon),
                                  tr("Lisa pilt puhvrist"));
    d->openKDIS = toolButton(row, QStringLiteral("openKDIS"), iconOf(QStringLiteral(":/xray_logo/kodak"), QStyle::SP_ComputerIcon), tr("Kodak"));
    d->openRomexis = toolButton(row, QStringLiteral("openRomexis"), iconOf(QStringLiteral(":/xray_logo/romexis"), QStyle::SP_ComputerIcon),
                                tr("Romexis"));
    d->openWeb1000 = toolButton(row, QStringLiteral("openWeb1000"), QIcon(), QString(), tr("Pildipank"));
    d->showBridgeLog = toolButton(row, QStringLiteral("showBridgeLog"), QIcon(), QString(), tr("Pildipanga logi"));
    d->open3DSubmission = toolButton(row, QStringLiteral("open3DSubmission"), QIcon(), QString(),
                                     tr("Arhiveeri 3D"));
    d->openTAVQ = toolButton(row, QStringLiteral("openTAVQ"), QIcon(), QString(), tr("mikroskoop"));
    d->type = new QComboBox(row);
    d->type->setObjectName(QStringLiteral("type"));
    d->reload = toolButton(row, QStringLiteral("reload"), iconOf(QStringLiteral(":/images/images/refresh_24x24.png"), QStyle::SP_BrowserReload),
                           tr("Uuenda"));
    for (QWidget *widget :
         {static_cast<QWidget *>(d->comboBoxAnimal), static_cast<QWidget *>(d->expandWidget),
          static_cast<QWidget *>(d->buttonSettings), static_cast<QWidget *>(d->openFile),
          static_cast<QWidget *>(d->openDicomdir), static_cast<QWidget *>(d->openClipboard),
          static_cast<QWidget *>(d->openKDIS), static_cast<QWidget *>(d->openRomexis),
          static_cast<QWidget *>(d->openWeb1000), static_cast<QWidget *>(d->showBridgeLog),
          static_cast<QWidget *>(d->open3DSubmission), static_cast<QWidget *>(d->openTAVQ),
          static_cast<QWidget *>(d->type)})
        d->buttonLayout->addWidget(widget);
    d->buttonLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    d->buttonLayout->addWidget(d->reload);
    layout->addWidget(d->buttonWidget);

    d->content = new QListView(this);
    d->content->setObjectName(QStringLiteral("content"));
    d->content->setViewMode(QListView::IconMode);
    d->content->setFlow(QListView::LeftToRight);
    d->content->setWrapping(false);
    d->content->setMovement(QListView::Static);
    d->content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->content->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->content->setContextMenuPolicy(Qt::CustomContextMenu);
    d->content->setUniformItemSizes(true);
    d->content->setIconSize(QSize(100, 100));
    // Black under the tiles, white text on a chosen tile: through the palette, since a style
    // sheet would route every tile's painting through the style-sheet style.
    QPalette tiles = d->content->palette();
    tiles.setColor(QPalette::Base, Qt::black);
    tiles.setColor(QPalette::Text, Qt::white);
    tiles.setColor(QPalette::HighlightedText, Qt::white);
    d->content->setPalette(tiles);
    layout->addWidget(d->content);

    d->m_sourceGroup = new QButtonGroup(this);
    // The number is the action that addImage receives when the button is clicked, so this list and
    // the cases there must be changed together.
    const QList<QPair<QToolButton *, int>> sources = {{d->openFile, 0},    {d->openDicomdir, 1}, {d->openWeb1000, 2},
                                                      {d->openKDIS, 3},    {d->openClipboard, 4}, {d->openTAVQ, 5},
                                                      {d->openRomexis, 6}, {d->showBridgeLog, 7}};
    for (const auto &source : sources)
        d->m_sourceGroup->addButton(source.first, source.second);
    connect(d->m_sourceGroup, &QButtonGroup::idClicked, this, &PicturesWidget::addImage);

    d->open3DSubmission->setVisible(PicturesSession::imageBankAccount(0) && bool(ImagingSources::installed().upload3d));
    connect(d->open3DSubmission, &QToolButton::clicked, this, &PicturesWidget::open3DSubmissionDialog);
    const bool bank = imageBankAllowed();
    d->openWeb1000->setVisible(bank);
    d->showBridgeLog->setVisible(bank);
    connect(d->reload, &QToolButton::clicked, this, &PicturesWidget::sendRequest);
    connect(d->expandWidget, &QToolButton::toggled, this, &PicturesWidget::setExpand);
    connect(d->buttonSettings, &QToolButton::clicked, this, &PicturesWidget::on_buttonSettings_clicked);

    d->m_driverGroup = new QButtonGroup(this);
    connect(d->m_driverGroup, &QButtonGroup::idClicked, this, &PicturesWidget::addDriverImage);

    d->m_model = new ImageModel(d->content);
    connect(d->m_model, &ImageModel::requestThumbnail, this, &PicturesWidget::requestThumbnail);
    connect(d->m_model, &QAbstractItemModel::modelReset, this, &PicturesWidget::setCounts);
    connect(d->m_model, &QAbstractItemModel::rowsInserted, this, &PicturesWidget::setCounts);
    connect(d->m_model, &QAbstractItemModel::rowsRemoved, this, &PicturesWidget::setCounts);
    connect(d->m_model, &ImageModel::imagesReceived, this, &PicturesWidget::imagesReceived);
    // A picture of this patient stored from elsewhere in the program joins the strip at once.
    connect(StoredPictures::instance(), &StoredPictures::stored, this, [this](const Data::Image &image) {
        // Without the tests for 0, a record without a patient would match a strip without one. A
        // picture saved through this strip's own file dialog arrives here as well as through
        // newItem, so addItem is called twice for it.
        const uint patientId = d->m_params.value(QStringLiteral("patientId")).toUInt();
        if (image.id() != 0 && patientId != 0 && uint(image.patientId()) == patientId)
            d->m_model->addItem(image);
    });
    d->content->setModel(d->m_model);
    connect(d->content, &QWidget::customContextMenuRequested, this, &PicturesWidget::contextMenu);
    connect(d->content, &QAbstractItemView::doubleClicked, this, &PicturesWidget::on_content_doubleClicked);
    // Lets eventFilter see the view's key presses before the view itself does.
    d->content->installEventFilter(this);

    d->openTAVQ->setVisible(Socket::value("TAVQ/mikroskoop", Data::FirmLevel, false).toBool());
    d->comboBoxAnimal->hide();

    // setCounts pairs these entries with its filters by row, so the order here and there must
    // agree. The number is the item's data, which setFilter and setToothFilter hand to the model.
    const QList<QPair<QString, int>> entries = {{tr("Kõik"), 7},  {tr("Intraoraalne"), 1}, {tr("Panoraam"), 2},
                                                {tr("Foto"), 4},  {tr("Külgülesvõte"), 3}, {tr("Muu"), 5}};
    for (const auto &entry : entries)
        d->type->addItem(entry.first, entry.second);
    connect(d->type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PicturesWidget::setFilter);
    updateDeviceButtons();
    setCounts();
}

// A list may still be waiting for a queued addPendingFiles, and Qt drops such a call when its
// receiver is destroyed; the list is freed here instead.
PicturesWidget::~PicturesWidget()
{
    delete d->m_pendingFiles;
    delete d;
}

ImageModel *PicturesWidget::model() const
{
    return d->m_model;
}

QListView *PicturesWidget::content() const
{
    return d->content;
}

QComboBox *PicturesWidget::typeBox() const
{
    return d->type;
}

void PicturesWidget::setDialogRun(const DialogRun &run)
{
    dialogRun() = run;
}

void PicturesWidget::setUrlOpener(const UrlOpener &open)
{
    urlOpener() = open;
}

// Creates the folder when it is needed. An empty result means that there is none to be had, which
// writeTemporary passes on as its own failure.
QString PicturesWidget::filesFolder()
{
    const QString base = ImageModel::temporaryFolder();
    if (base.isEmpty())
        return QString();
    const QString folder = base + QStringLiteral("/files");
    static bool registered = false;
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return QString();
        // On Unix-like systems this keeps other accounts of the computer out of the folder, where
        // patients' pictures lie as plain files.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The flag is shared by all strips. qAddPostRoutine runs a function as often as it was
    // registered, so the clean-up is registered once.
    if (!registered) {
        registered = true;
        qAddPostRoutine(removeFilesFolder);
    }
    return folder;
}

// The list of what may go to the desktop's own programs. An answer of another type is offered for
// saving by openImage, and a file on disk of another type is not opened. Case does not matter, and
// an empty format is not on the list.
bool PicturesWidget::opensOutside(const QString &format)
{
    static const QStringList allowed = {
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),
        QStringLiteral("jfif"), QStringLiteral("bmp"),  QStringLiteral("gif"),  QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("pdf"),  QStringLiteral("dcm"),  QStringLiteral("dicom"),
        QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),  QStringLiteral("xlsx"),
        QStringLiteral("ppt"),  QStringLiteral("pptx"), QStringLiteral("odt"),  QStringLiteral("ods"),
        QStringLiteral("odp"),  QStringLiteral("rtf"),  QStringLiteral("txt"),  QStringLiteral("csv")};
    return allowed.contains(format.toLower());
}

void PicturesWidget::setParameter(const QString &key, const QVariant &value)
{
    d->m_params.insert(key, value);
}

QVariant PicturesWidget::parameter(const QString &key) const
{
    return d->m_params.value(key);
}

// With the patient's id gone, pictures announced by StoredPictures are ignored until a new id is
// set. The tooth filter and the teeth stay as they are.
void PicturesWidget::clear()
{
    d->m_model->clear();
    d->m_params.clear();
}

void PicturesWidget::hideExpandButton()
{
    d->expandWidget->hide();
}

bool PicturesWidget::isExpanded() const
{
    return d->expandWidget->isChecked();
}

// Called by the button's toggled signal as well as directly, so it brings the button, its text and
// the view into one state whichever way it came.
void PicturesWidget::setExpand(bool expand)
{
    {
        // Without the blocker setChecked would emit toggled, which calls this method again, and
        // expand would be emitted twice.
        const QSignalBlocker blocker(d->expandWidget);
        d->expandWidget->setChecked(expand);
    }
    d->expandWidget->setText(expand ? tr("Peida pildiriba") : tr("Näita pildiriba"));
    d->content->setVisible(expand);
    emit this->expand(expand);
}

// The model gets the tooth and the type together. This method reads the current type and setFilter
// reads the stored tooth, so changing one keeps the other.
void PicturesWidget::setToothFilter(int tooth)
{
    d->m_tooth = tooth;
    d->m_model->setFilter(uchar(tooth), uchar(d->type->currentData().toUInt()));
}

void PicturesWidget::setTeeth(const QMap<quint8, Data::Tooth *> &teeth)
{
    if (teeth == d->m_teeth)
        return;
    d->m_teeth = teeth;
}

int PicturesWidget::imageCount() const
{
    return d->m_model->rowCount();
}

Data::ImageList PicturesWidget::images() const
{
    return d->m_model->images();
}

// Makes the strip a picker: a click adds a tile to the selection or takes it out, and
// selectedImageFiles later fetches what is selected.
void PicturesWidget::setAttachmentMode()
{
    d->buttonWidget->hide();
    d->content->setSelectionMode(QAbstractItemView::MultiSelection);
}

// The firm's switch comes first. With it on, a user with the service level passes, and so does one
// without the reception level. Reception passes just when "Image/pildipankReg" is false; its
// default of true keeps reception out.
bool PicturesWidget::imageBankAllowed()
{
    if (!Socket::value("Image/pildipank", Data::FirmLevel, false).toBool())
        return false;
    const qint32 level = Socket::user().level();
    return (level & Data::User::ServiceLevel) || !(level & Data::User::ReceptionLevel) || !Socket::value("Image/pildipankReg", Data::FirmLevel, true).toBool();
}

// Runs at construction and again after the settings dialog was accepted, so the old device buttons
// are deleted first. A button's id is its index in sources.devices(), by which addDriverImage
// finds the device again.
void PicturesWidget::updateDeviceButtons()
{
    const ImagingSources &sources = ImagingSources::installed();
    const bool kodakPath = !Socket::value("KDIS/path", Data::FirmLevel).toString().isEmpty();
    d->openKDIS->setVisible(kodakPath || ImagingSources::isSourceEnabled(QStringLiteral("Kodak")));
    d->openRomexis->setVisible(sources.openRomexis && sources.romexisAvailable && sources.romexisAvailable());
    d->buttonSettings->setVisible(bool(sources.settingsDialog));
    for (QAbstractButton *button : d->m_driverGroup->buttons()) {
        d->m_driverGroup->removeButton(button);
        delete button;
    }
    if (!sources.devices)
        return;
    const QList<ImagingDevice> devices = sources.devices();
    for (int i = 0; i < devices.size(); ++i) {
        auto *button = new QPushButton(devices.at(i).name, d->buttonWidget);
        button->setObjectName(QStringLiteral("device%1").arg(i));
        d->m_driverGroup->addButton(button, i);
        d->buttonLayout->addWidget(button);
    }
    // One call of submitDevices serves all three names, so the loop stops at the first enabled
    // one.
    for (const char *name : {"Planmeca", "Twain", "Fimet"}) {
        if (ImagingSources::isSourceEnabled(QString::fromLatin1(name))) {
            if (sources.submitDevices)
                sources.submitDevices();
            break;
        }
    }
}

// The appointment is asked for when there is one, and its answer goes to setAppoint. The same
// request object is then turned into the request for the picture list, whose answer goes straight
// to the model. Both are asynchronous, so the old tiles stay until the model gets the answer.
void PicturesWidget::sendRequest()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    Data::Request request(Data::ClientAppointListType, QString());
    const QVariant appointId = d->m_params.value(QStringLiteral("appointId"));
    if (appointId.isValid() && appointId.toInt() != 0) {
        request.setParameter(QStringLiteral("appointId"), appointId);
        socket->sendTo(request, this, &PicturesWidget::setAppoint);
    }
    request.setType(Data::ImageListType);
    request.setParameter(QStringLiteral("patientId"), d->m_params.value(QStringLiteral("patientId")));
    socket->sendTo(request, d->m_model, &ImageModel::setList);
}

// Kept as it came; askMicroscope and sendPollerNotification convert it when they need it. Until
// the answer is here they work without an appointment.
void PicturesWidget::setAppoint(const Data::Response &resp)
{
    d->m_params.insert(QStringLiteral("appoint"), resp.data());
}

// Sent when the model asks for a thumbnail, and answered to the model directly. Both id and uuid
// are given because a record may have just one of them, as menuEntries also allows for.
void PicturesWidget::requestThumbnail(const Data::Image &image)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    Data::Request request(Data::ImageType, QString());
    request.setParameter(QStringLiteral("id"), uint(image.id()));
    request.setParameter(QStringLiteral("uuid"), QVariant(image.param("uuid")));
    request.setParameter(QStringLiteral("thumbnail"), true);
    socket->sendTo(request, d->m_model, &ImageModel::setThumbnail);
}

// The text is rebuilt from the part before " (", so the counts do not pile up: "Foto (3)" is cut
// to "Foto" and becomes "Foto (4)". The limit of 6 keeps the index inside the filters.
void PicturesWidget::setCounts()
{
    static const int filters[] = {0, 1, 2, 4, 3, 5};
    for (int i = 0; i < d->type->count() && i < 6; ++i) {
        const QString name = d->type->itemText(i).section(QStringLiteral(" ("), 0, 0);
        d->type->setItemText(i, QStringLiteral("%1 (%2)").arg(name).arg(d->m_model->count(uchar(filters[i]))));
    }
}

void PicturesWidget::setFilter()
{
    d->m_model->setFilter(uchar(d->m_tooth), uchar(d->type->currentData().toUInt()));
}

// Runs when the model reports a received list. dropRomexis is called before the checks below, so
// it also runs for a folded strip or a workstation where Romexis is not asked.
void PicturesWidget::imagesReceived()
{
    const ImagingSources &sources = ImagingSources::installed();
    if (sources.dropRomexis)
        sources.dropRomexis(this);
    // A strip folded away (the card's hidden tiles) asks Romexis nothing.
    if (d->content->isHidden() || !sources.romexisImages || !sources.romexisAvailable || !sources.romexisAvailable()
        || !Settings().value(QStringLiteral("Romexis/romexisRunOnShow"), false).toBool())
        return;
    const uint patientId = d->m_params.value(QStringLiteral("patientId")).toUInt();
    if (patientId == 0)
        return;
    // The pictures may arrive after the strip is gone. The QPointer turns null when the model is
    // deleted, and the callback then does nothing.
    QPointer<ImageModel> model = d->m_model;
    sources.romexisImages(this, patientOf(patientId), [model](const Data::Image &image) {
        if (model)
            model->addItem(image);
    });
}

// True means that the picture belongs to Romexis, not that it was shown: it is returned after a
// failed fetch too, so callers do not ask the server for it. The full picture comes as a record
// with a file path, which the Data::Image overloads of openImage and saveImage read.
bool PicturesWidget::openRomexisImage(const Data::Image &image, bool save)
{
    const ImagingSources &sources = ImagingSources::installed();
    if (image.param("romexis") != "true" || !sources.romexisImage)
        return false;
    Data::Image full;
    if (sources.romexisImage(this, patientOf(d->m_params.value(QStringLiteral("patientId")).toUInt()), image, &full)) {
        if (save)
            saveImage(full);
        else
            openImage(full);
    }
    return true;
}

// A Romexis picture is fetched from there. Pictures, and records without a format, open in the
// viewer, while another file is fetched from the server and passed to openImage. The keyboard and
// menu entry 0 come here as well.
void PicturesWidget::on_content_doubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const Data::Image image = index.data(Qt::UserRole).value<Data::Image>();
    if (openRomexisImage(image, false))
        return;
    if (image.isImage() || image.param("format").isEmpty()) {
        auto *viewer = new PicturesDialog(index, d->m_model, d->m_teeth, parentWidget());
        connect(viewer, &PicturesDialog::changedItem, d->m_model, &ImageModel::changedItem);
        runDialog(viewer, false);
        return;
    }
    if (Socket *socket = Socket::instance())
        socket->sendTo(ImageModel::imageRequest(index), this, &PicturesWidget::openImage);
}

void PicturesWidget::on_buttonSettings_clicked()
{
    const ImagingSources &sources = ImagingSources::installed();
    if (sources.settingsDialog && sources.settingsDialog(nullptr))
        updateDeviceButtons();
}

// ---- the current tile: menu, keyboard, open, save, delete ----

Data::Image PicturesWidget::currentImage() const
{
    // Without a current tile the index is invalid and the record is empty; callers recognise that
    // by id 0 together with an empty uuid.
    return d->content->currentIndex().data(Qt::UserRole).value<Data::Image>();
}

// The keyboard's rule: the user's own picture, saved less than "Bills/visitDays" days ago. With 2
// days a picture saved 47 hours ago may go, one saved exactly 48 hours ago may not. An invalid
// save date refuses.
bool PicturesWidget::mayDeleteOwn(const Data::Image &image) const
{
    const int days = Socket::value("Bills/visitDays", Data::FirmLevel, 2).toInt();
    return image.userId() == Socket::user().id() && image.saveDate().isValid()
           && Socket::dateTime().addDays(-days) < image.saveDate();
}

// The menu's rule, decided by Data::Rights. The keyboard asks mayDeleteOwn instead, so the two
// ways can answer differently for the same picture.
bool PicturesWidget::mayDelete(const Data::Image &image) const
{
    const int days = Socket::value("Bills/visitDays", Data::FirmLevel, 2).toInt();
    return Data::Rights::mayDeleteImage(Data::Rights::writerOf(Socket::user()), quint32(image.userId()), image.saveDate(),
                                        !image.param("romexis").isNull(), Socket::dateTime(), days);
}

// The numbers index the texts in contextMenu and the cases in menuAction. The DICOM entries 3 and
// 4 need a uuid, and 5 needs the right to delete. An empty record gives no entries, and then no
// menu opens.
QList<int> PicturesWidget::menuEntries() const
{
    const Data::Image image = currentImage();
    if (image.id() == 0 && image.param("uuid").isEmpty())
        return {};
    QList<int> entries = {0, 1, 2};
    if (!image.param("uuid").isEmpty())
        entries << 3 << 4;
    if (mayDelete(image))
        entries << 5;
    return entries;
}

void PicturesWidget::contextMenu()
{
    const QList<int> entries = menuEntries();
    if (entries.isEmpty())
        return;
    static const char *const texts[] = {"Ava Zuvelos", "Ava programmiga", "Salvesta arvutisse",
                                        "Ava DICOM", "Salvesta DICOM", "Kustuta"};
    QMenu menu(this);
    for (int entry : entries) {
        QAction *action = menu.addAction(tr(texts[entry]));
        action->setData(entry);
        if (entry == 5)
            action->setIcon(QIcon(QStringLiteral(":/images/images/delete_16x16.png")));
    }
    QAction *chosen = menu.exec(QCursor::pos());
    if (chosen)
        menuAction(chosen->data().toInt());
}

void PicturesWidget::menuAction(int entry)
{
    const QModelIndex index = d->content->currentIndex();
    const Data::Image image = currentImage();
    Socket *socket = Socket::instance();
    switch (entry) {
    case 0:
        on_content_doubleClicked(index);
        break;
    case 1:
    case 2:
        if (openRomexisImage(image, entry == 2))
            break;
        // The member function chosen here decides whether the answer is opened or saved. The casts
        // are needed because openImage and saveImage each have two overloads.
        if (socket)
            socket->sendTo(ImageModel::imageRequest(index), this, entry == 1 ? ImageAnswer(&PicturesWidget::openImage) : ImageAnswer(&PicturesWidget::saveImage));
        break;
    case 3:
    case 4: {
        Data::Request request = ImageModel::imageRequest(index);
        // A request without a format asks for "dcm" here, while one that names a format keeps it.
        if (request.parameter(QStringLiteral("format")).toString().isEmpty())
            request.setParameter(QStringLiteral("format"), QStringLiteral("dcm"));
        request.setParameter(QStringLiteral("dicom"), true);
        if (socket)
            socket->sendTo(request, this, entry == 3 ? ImageAnswer(&PicturesWidget::openImage) : ImageAnswer(&PicturesWidget::saveImage));
        break;
    }
    case 5: {
        // The right is tested again at the moment of deleting: time passes while the menu is open,
        // and the right depends on the picture's age.
        if (!menuEntries().contains(5))
            return;
        const QString text = image.param("PP") == "true"
                                 ? tr("See pilt on edastatud riiklikku Pildipanka. Zuvelos kustutamine ei kustuta "
                                      "pilti riiklikus Pildipangas.\nKas soovite valitud pilti kustutada? Pilt kaob "
                                      "andmebaasist jäädavalt.")
                                 : tr("Kas soovite valitud pilti kustutada? Pilt kaob andmebaasist jäädavalt.");
        if (Questions::ask(nullptr, QStringLiteral("Zuvelo"), text, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::No)
            == QMessageBox::Yes)
            deleteImage(image, 20000, nullptr);
        break;
    }
    default:
        break;
    }
}

// Blocks for up to waitMs and does not ask the user, which is the caller's duty. The tile
// disappears after the server has confirmed, and the record in the answer tells which one to
// remove; on failure the strip stays as it was.
bool PicturesWidget::deleteImage(const Data::Image &image, int waitMs, QWidget *messageParent)
{
    Data::Request request(Data::ImageType, QString());
    request.setAction(Data::DeleteAction);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(image));
    const Data::Response answer = Socket::instance() ? Socket::instance()->wait(request, waitMs) : Data::Response();
    if (answer.status() == Data::StatusSuccess) {
        d->m_model->removeItem(answer.data().value<Data::Image>());
        return true;
    }
    qDebug() << "Delete waited and got status" << answer.status();
    Notifier::warning(messageParent, QStringLiteral("Zuvelo"), tr("Pildi kustutamine ebaõnnestus"));
    return false;
}

// With no picture current, the view's key presses are swallowed. After opening or deleting, the
// event still goes on to the view, but it ends here when the user declines the deletion.
bool PicturesWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != d->content || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const Data::Image image = currentImage();
    if (image.id() == 0 && image.param("uuid").isEmpty())
        return true;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        on_content_doubleClicked(d->content->currentIndex());
    } else if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        if (mayDeleteOwn(image)) {
            if (Questions::ask(this, QStringLiteral("Zuvelo"),
                               tr("Kas soovite valitud pilti kustutada? Pilt kaob andmebaasist jäädavalt."),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
                return true;
            deleteImage(image, 1000, this);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// An answer without bytes is dropped without a message. The format comes from the answer or, if
// that names none, from the content, and decides whether the file is opened or offered for saving.
void PicturesWidget::openImage(const Data::Response &img)
{
    const QByteArray bytes = img.data().toByteArray();
    if (bytes.isEmpty())
        return;
    QString format = safeFormat(img.parameter(QStringLiteral("format")).toString());
    if (format.isEmpty())
        format = detectedFormat(bytes).toLower();
    // A file of a type that runs or acts when opened is only offered for saving.
    if (!opensOutside(format)) {
        saveImage(img);
        return;
    }
    // The suffix matters because the desktop picks the program by it.
    const QString path = writeTemporary(QStringLiteral(".") + format, bytes);
    if (!path.isEmpty())
        openUrl(QUrl::fromLocalFile(path));
}

// For a picture that already lies on disk, such as one fetched from Romexis. It is opened where it
// is, without a copy in the strip's folder.
void PicturesWidget::openImage(const Data::Image &img)
{
    if (!img.imagePath().isEmpty() && opensOutside(QFileInfo(img.imagePath()).suffix()))
        openUrl(QUrl::fromLocalFile(img.imagePath()));
}

void PicturesWidget::saveImage(const Data::Response &img)
{
    const QByteArray bytes = img.data().toByteArray();
    if (img.status() != Data::StatusSuccess || bytes.isEmpty()) {
        Notifier::warning(this, QStringLiteral("Zuvelo"), tr("Pildi laadimine ebaõnnestus."));
        return;
    }
    QString format = safeFormat(img.parameter(QStringLiteral("format")).toString());
    if (format.isEmpty())
        format = detectedFormat(bytes).toLower();
    const QString folder = startFolder(QStringLiteral("PictureWidget/lastPath"));
    // The proposed name joins folder, patient and code: folder "/p", name "A B", code "123" and
    // format "png" give "/p/A B 123.png".
    const Data::Patient patient = patientOf(d->m_params.value(QStringLiteral("patientId")).toUInt());
    const QString proposed = QStringLiteral("%1/%2 %3.%4")
                                 .arg(folder, patient.fullName(false), codeText(patient.patientCode()), format);
    const QString name = ModalDialogs::saveFileName(this, tr("Salvesta fail"), proposed,
                                                    tr("Tüüp (*.%1)").arg(format));
    if (name.isEmpty())
        return;
    // Remembered before the file is written, so the next chooser starts here even if the writing
    // fails.
    storeUserValue("PictureWidget/lastPath", QFileInfo(name).absolutePath());
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Wraps the file as if the server had sent it, so the other overload does the naming, the asking
// and the writing. A file that cannot be read ends this without a message.
void PicturesWidget::saveImage(const Data::Image &img)
{
    QFile source(img.imagePath());
    if (!source.open(QIODevice::ReadOnly))
        return;
    Data::Response response;
    response.setStatus(Data::StatusSuccess);
    response.setData(source.readAll());
    static const char *const formats[] = {"TIF", "JPG", "BMP", "PNG", "DCM"};
    // "romexisFormat" 1 to 4 pick JPG, BMP, PNG and DCM. A missing value converts to 0 and gives
    // TIF, and so does a number outside that range.
    const int kind = img.param("romexisFormat").toInt();
    response.setParameter(QStringLiteral("format"), QString::fromLatin1(formats[kind >= 1 && kind <= 4 ? kind : 0]));
    saveImage(response);
}

// Fetches the selected pictures one after another, blocking up to a second for each. One that does
// not arrive gives empty bytes, which writeTemporary refuses, so the result can be shorter than
// the selection.
QStringList PicturesWidget::selectedImageFiles()
{
    QStringList paths;
    Socket *socket = Socket::instance();
    if (!socket || !d->content->selectionModel())
        return paths;
    const QModelIndexList selected = d->content->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        const Data::Response answer = socket->wait(ImageModel::imageRequest(index), 1000);
        const QByteArray bytes = answer.data().toByteArray();
        QString format = safeFormat(answer.parameter(QStringLiteral("format")).toString());
        if (format.isEmpty())
            format = detectedFormat(bytes).toLower();
        // With the name "a.png" from the server the file ends in "_a.png" behind its unique part,
        // so equal names do not collide. Without a name just the format follows, as in ".png".
        const QString name = safeBaseName(answer.parameter(QStringLiteral("fName")).toString());
        const QString path = writeTemporary(name.isEmpty() ? QStringLiteral(".") + format : QStringLiteral("_") + name,
                                            bytes);
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

// ---- the image-bank log ----

void PicturesWidget::showImageBankLog(QWidget *parent, uint patientId)
{
    // Patient id 0 leaves the parameter out and asks for the log of all patients; the window title
    // below follows the same test.
    Data::Request request(Data::ImageListType, QString());
    if (patientId != 0)
        request.setParameter(QStringLiteral("patientId"), patientId);
    request.setParameter(QStringLiteral("fetchLogs"), true);
    const Data::Response answer = Socket::instance() ? Socket::instance()->wait(request, 5000) : Data::Response();
    if (answer.status() != Data::StatusSuccess) {
        Notifier::warning(parent, tr("Viga"), tr("Pildipanga logide pärimine ebaõnnestus!"));
        return;
    }
    const Data::ImageList list = answer.data().value<Data::ImageList>();
    // Lives on the stack, so it has to run modally: shown without waiting, it would be destroyed
    // when this method returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("imageBankLog"));
    dialog.setWindowTitle(patientId != 0 ? tr("Pildipanga Edastuste Logi (Patsient)")
                                         : tr("Pildipanga Edastuste Logi (Kõik)"));
    dialog.resize(850, 400);
    auto *table = new QTableWidget(list.size(), 5, &dialog);
    table->setObjectName(QStringLiteral("logTable"));
    table->setHorizontalHeaderLabels(
        {tr("Patsient (Isikukood)"), tr("AccNr"), tr("Modaliteet"), tr("Uuringu aeg"), tr("Edastamise aeg")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Remembers the codes by patient id, since the log may list one patient in many rows and each
    // lookup goes through the patient model.
    QHash<uint, QString> codes;
    for (int row = 0; row < list.size(); ++row) {
        const Data::Image &image = list.at(row);
        const uint id = uint(image.patientId());
        if (!codes.contains(id))
            codes.insert(id, codeText(patientOf(id).patientCode()));
        const QString code = codes.value(id);
        QString modality = QString::fromUtf8(image.param("modality"));
        if (modality.isEmpty()) {
            // Stands in when the entry has no modality of its own: types 1 to 4 give IO, OP, TM
            // and XC, and anything else, such as 0 or 5, gives CT.
            static const char *const byType[] = {"CT", "IO", "OP", "TM", "XC"};
            const int type = image.typeId();
            modality = QString::fromLatin1(byType[type >= 1 && type <= 4 ? type : 0]);
        }
        // The save date is shown as the time of sending; an entry without a valid one shows its
        // creation date instead.
        const QDateTime sent = image.saveDate().isValid() ? image.saveDate() : image.createDate();
        // A patient whose code is not known appears by id, so the row can still be told apart.
        const QStringList cells = {code.isEmpty() ? QString::number(id) : code, QString::fromUtf8(image.param("accNr")),
                                   modality, image.createDate().toString(QStringLiteral("dd.MM.yyyy")),
                                   sent.toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    runDialog(&dialog, true);
}

// ---- intake ----

Data::Image PicturesWidget::imageTemplate() const
{
    // The starting record for pictures from files, the clipboard and devices; callers set the type
    // where they know it. A parameter that is missing becomes 0. The filtered tooth is preset, so
    // a picture added while looking at tooth 18 belongs to it unless changed.
    Data::Image image;
    image.setPatientId(d->m_params.value(QStringLiteral("patientId")).toUInt());
    image.setAppointId(d->m_params.value(QStringLiteral("appointId")).toUInt());
    image.setParam("clinicId", QByteArray::number(d->m_params.value(QStringLiteral("clinicId")).toInt()));
    if (d->m_tooth != 0)
        image.setParam("toothList", QByteArray::number(d->m_tooth));
    return image;
}

// Takes over the list: it is freed when empty, parked while a file dialog runs, or passed to a
// dialog. What the dialog leaves comes back through takeNextFiles and a queued addPendingFiles, so
// several files are offered one by one from the end of the list.
void PicturesWidget::addNextImageFromFile(QStringList *files)
{
    if (!files)
        return;
    if (d->m_inModal) {
        // std::exchange gives back the list that waited before, and that one is freed. The
        // comparison keeps the same list from being deleted and stored at once.
        if (d->m_pendingFiles != files)
            delete std::exchange(d->m_pendingFiles, files);
        return;
    }
    if (files->isEmpty()) {
        delete files;
        return;
    }
    Data::Image image = imageTemplate();
    // Looks at the path without removing it, because the file dialog's constructor takes it off
    // itself. Removing it here as well would skip a file.
    const QString path = files->last();
    storeUserValue("PictureWidget/lastPath", QFileInfo(path).absolutePath());
    static const QStringList pictures = {QStringLiteral("bmp"), QStringLiteral("png"),  QStringLiteral("jpg"),
                                         QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("jfif"),
                                         QStringLiteral("tif"), QStringLiteral("tiff")};
    // The next file's dialog opens once this one has returned: never one modal loop in another.
    if (pictures.contains(QFileInfo(path).suffix().toLower())) {
        // Picture files start as type 4, the "Foto" entry of the type box.
        image.setTypeId(4);
        auto *viewer = new PicturesDialog(files, d->m_teeth, parentWidget());
        viewer->setImageRecord(image);
        connect(viewer, &PicturesDialog::newItem, d->m_model, &ImageModel::addItem);
        connect(viewer, &PicturesDialog::nextFile, this, &PicturesWidget::takeNextFiles);
        runDialog(viewer, false);
        return;
    }
    auto *dialog = new PicturesFileDialog(files, image, d->m_teeth, parentWidget());
    connect(dialog, &PicturesFileDialog::newItem, d->m_model, &ImageModel::addItem);
    connect(dialog, &PicturesFileDialog::nextFile, this, &PicturesWidget::takeNextFiles);
    // The dialog emits nextFile while runDialog is still on the stack. With the flag set
    // takeNextFiles just parks the list, and the next round is queued below once the dialog has
    // returned.
    d->m_inModal = true;
    runDialog(dialog, true);
    d->m_inModal = false;
    // Events for the dialog may still be pending, hence the deferred deletion. The list is not
    // freed with it, since a closed dialog has handed it on.
    dialog->deleteLater();
    if (d->m_pendingFiles)
        QMetaObject::invokeMethod(this, &PicturesWidget::addPendingFiles, Qt::QueuedConnection);
}

// Receives the remaining files from a closing dialog and owns them from then on. After a viewer,
// which does not set m_inModal, the next round is queued from here, so the viewer finishes
// emitting before another dialog opens.
void PicturesWidget::takeNextFiles(QStringList *files)
{
    if (!files)
        return;
    if (d->m_pendingFiles != files)
        delete std::exchange(d->m_pendingFiles, files);
    // The next file's dialog opens once the one that handed it on has returned.
    if (!d->m_inModal)
        QMetaObject::invokeMethod(this, &PicturesWidget::addPendingFiles, Qt::QueuedConnection);
}

// The list is taken out before it is passed on, so a second queued call finds null and does
// nothing.
void PicturesWidget::addPendingFiles()
{
    if (QStringList *files = std::exchange(d->m_pendingFiles, nullptr))
        addNextImageFromFile(files);
}

void PicturesWidget::addImage(int action)
{
    switch (action) {
    case 0: {
        const QString pictures = sourceFilter();
        const QString others = tr("Muud failid (*.*)");
        // The filter used last is put first, where the chooser starts. It is remembered as its
        // translated text, so after a change of language a stored "other files" no longer matches
        // and the picture filter comes first.
        const QString last = Socket::value("PictureWidget/lastFilter", Data::UserLevel, pictures).toString();
        const QString filters = last == others ? others + QStringLiteral(";;") + pictures
                                               : pictures + QStringLiteral(";;") + others;
        const QString file = ModalDialogs::openFileName(this, tr("Lisa pilt"),
                                                        startFolder(QStringLiteral("PictureWidget/lastPath")), filters);
        if (file.isEmpty())
            return;
        // The chooser tells the file, not the filter: a file outside the picture types was
        // found under "Muud failid".
        static const QStringList listed = {QStringLiteral("bmp"), QStringLiteral("png"),  QStringLiteral("jpg"),
                                           QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("jfif"),
                                           QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("pano"),
                                           QStringLiteral("dicom"), QStringLiteral("dcm")};
        storeUserValue("PictureWidget/lastFilter", listed.contains(QFileInfo(file).suffix().toLower()) ? pictures : others);
        // The list belongs to addNextImageFromFile from here on.
        addNextImageFromFile(new QStringList{file});
        break;
    }
    case 1: {
        const QString folder = ModalDialogs::existingDirectory(this, tr("Lisa DICOMDIR"),
                                                               startFolder(QStringLiteral("PictureWidget/lastPath")));
        if (folder.isEmpty())
            return;
        const QStringList files = Dicom::dicomDirFiles(folder);
        // Two cases end up here, and the message tells them apart: the folder has a DICOMDIR but
        // no DICOM file was found through it, or it has no DICOMDIR at all.
        if (files.isEmpty()) {
            const QString listing = QDir(folder).filePath(QStringLiteral("DICOMDIR"));
            Notifier::warning(this, tr("Lisa DICOMDIR"),
                              Dicom::isDicomFile(listing)
                                  ? tr("Failist %1 ega selle kaustast ei leitud ühtegi DICOM faili.")
                                        .arg(QDir::toNativeSeparators(listing))
                                  : tr("Kaustas %1 ei ole DICOMDIR faili.").arg(QDir::toNativeSeparators(folder)));
            return;
        }
        addNextImageFromFile(new QStringList(files));
        break;
    }
    case 2:
        openPortal();
        break;
    case 3:
        startKodak();
        break;
    case 4:
        handleClipboard(imageTemplate());
        break;
    case 5:
        askMicroscope();
        break;
    case 6:
        if (ImagingSources::installed().openRomexis)
            ImagingSources::installed().openRomexis(this, patientOf(d->m_params.value(QStringLiteral("patientId")).toUInt()));
        break;
    case 7:
        showImageBankLog(this, d->m_params.value(QStringLiteral("patientId")).toUInt());
        break;
    default:
        break;
    }
}

// Asks the server for the patient's address in the portal and opens it. When the bank is switched
// off for the firm, or the request fails without an "ERROR" text, the configured start page opens
// instead.
void PicturesWidget::openPortal()
{
    const QUrl base(Socket::value("Image/pildipankUrl", Data::FirmLevel, QStringLiteral("https://pildipank.ee"))
                        .toString());
    if (!Socket::value("Image/pildipank", Data::FirmLevel, false).toBool()) {
        openUrl(base);
        return;
    }
    const Data::Patient patient = patientOf(d->m_params.value(QStringLiteral("patientId")).toUInt());
    Data::Request request(Data::HTTPType, QString());
    request.setParameter(QStringLiteral("ssid"), codeText(patient.patientCode()));
    request.setParameter(QStringLiteral("clinicId"), int(Socket::clinic().id()));
    request.setParameter(QStringLiteral("type"), QStringLiteral("pildipank"));
    const Data::Response answer = Socket::instance() ? Socket::instance()->wait(request, 5000) : Data::Response();
    const QString text = answer.data().toString();
    if (answer.status() == Data::StatusSuccess) {
        const QUrl address(text);
        // The portal is a web address; anything else is not handed to the desktop.
        if (address.scheme() == QLatin1String("https"))
            openUrl(address);
        return;
    }
    if (text.contains(QLatin1String("ERROR"))) {
        // "user" is looked for before "patient", so a text that contains both is reported as a
        // wrong account. An error with neither is shown as it came.
        const QString message = text.contains(QLatin1String("user"))
                                    ? tr("Pildipanga kasutaja või parool on vigane!")
                                    : text.contains(QLatin1String("patient"))
                                          ? tr("Sellel patsiendil puuduvad pildid või isikukood on vigane!")
                                          : text;
        Notifier::warning(parentWidget(), tr("Pildipank"), message);
        return;
    }
    openUrl(base);
}

// Starts the workstation's Kodak program on the patient's image folder. Nothing is started unless
// the source is enabled and both paths are set on this computer. Watching the folder and telling
// the transfer program are extras with switches of their own.
void PicturesWidget::startKodak()
{
    const Data::Patient patient = patientOf(d->m_params.value(QStringLiteral("patientId")).toUInt());
    Settings settings;
    const QString program = settings.value(QStringLiteral("Kodak/TWPath")).toString();
    const QString imagesPath = settings.value(QStringLiteral("Kodak/ImagesPath")).toString();
    // The program a workstation runs is named on the workstation, never by a firm-wide setting.
    if (!ImagingSources::isSourceEnabled(QStringLiteral("Kodak")) || program.isEmpty() || imagesPath.isEmpty()) {
        Notifier::warning(parentWidget(), tr("Kodak"),
                          tr("Kodaki programm on selles arvutis seadistamata (Kodak/TWPath ja Kodak/ImagesPath)."));
        return;
    }
    const QString code = codeText(patient.patientCode());
    // "Kodak/DirType" set to "ID", which is also the default, names the folder by patient id:
    // images path "X" and id 42 give "X/42" with the platform's separator. Any other value names
    // it by the patient's code.
    const QString folder = imagesPath + QDir::separator()
                           + (settings.value(QStringLiteral("Kodak/DirType"), QStringLiteral("ID")).toString()
                                      == QLatin1String("ID")
                                  ? QString::number(patient.id())
                                  : code);
    const ImagingSources &sources = ImagingSources::installed();
    // Needs both the workstation's and the firm's switch. It comes before the program starts, so
    // the folder is being watched when the first picture can arrive.
    if (sources.watchFolder && settings.value(QStringLiteral("Kodak/Poller")).toBool()
        && Socket::value("Image/kodakPoller", Data::FirmLevel, false).toBool()) {
        const bool only3d = settings.value(QStringLiteral("Kodak/3dFiles"), false).toBool();
        qDebug() << "The only3dFile bool: " << only3d;
        sources.watchFolder(folder, uint(patient.id()), d->m_params.value(QStringLiteral("appointId")).toUInt(),
                            d->m_params.value(QStringLiteral("clinicId")).toInt(), only3d, d->m_teeth);
    }
    QStringList arguments;
    // The newer form gives each value a switch of its own, while the older one packs them into one
    // argument such as "-N 123 A B". Each list element reaches the program as one argument, so
    // spaces in a name do not split it.
    if (settings.value(QStringLiteral("Kodak/TWNewVersion"), false).toBool())
        arguments = QStringList{QStringLiteral("-P") + folder, QStringLiteral("-N") + patient.firstName(),
                                QStringLiteral("-F") + patient.lastName(), QStringLiteral("-S") + code};
    else
        arguments = QStringList{QStringLiteral("-P") + folder,
                                QStringLiteral("-N %1 %2 %3").arg(code, patient.firstName(), patient.lastName())};
    // The log names the program only: the arguments carry the patient.
    qInfo() << "TW.exe detached twpath=" << program;
    if (!QProcess::startDetached(program, arguments))
        Notifier::warning(parentWidget(), tr("Kodak"), tr("Kodaki programmi käivitamine ebaõnnestus."));
    // No picture exists at this point, so the message carries the folder and the patient with
    // empty picture bytes and an empty record.
    if (ImagingSources::isSourceEnabled(QStringLiteral("Transfer"))
        && settings.value(QStringLiteral("Transfer/ulvapix"), false).toBool())
        sendPollerNotification(folder, uint(patient.id()), QByteArray(), Data::Image());
}

// Copied files come as URLs, of which the local ones are taken; a web address is skipped. A copied
// picture has no file, so it is written to the strip's folder first, because the dialogs work from
// paths. URLs are looked at before picture data.
void PicturesWidget::handleClipboard(const Data::Image &data)
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || (!mime->hasUrls() && !mime->hasImage()))
        return;
    auto *files = new QStringList;
    if (mime->hasUrls()) {
        for (const QUrl &url : mime->urls()) {
            if (url.isLocalFile())
                *files << url.toLocalFile();
        }
    } else {
        const QImage picture = qvariant_cast<QImage>(mime->imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // An empty path covers both failures, the encoding as PNG and the writing of the file.
        const QString path = picture.save(&buffer, "PNG") ? writeTemporary(QStringLiteral(".png"), bytes) : QString();
        if (path.isEmpty()) {
            delete files;
            Notifier::warning(this, tr("Pildi lisamine"), tr("Pildi lisamine ebaõnnestus"));
            return;
        }
        *files << path;
    }
    if (files->isEmpty()) {
        delete files;
        return;
    }
    Data::Image image = data;
    image.setTypeId(4);
    // The viewer owns the list from here. What it hands back goes through takeNextFiles, where the
    // next dialog is chosen by the file's suffix.
    auto *viewer = new PicturesDialog(files, d->m_teeth, this);
    viewer->setImageRecord(image);
    connect(viewer, &PicturesDialog::newItem, d->m_model, &ImageModel::addItem);
    connect(viewer, &PicturesDialog::nextFile, this, &PicturesWidget::takeNextFiles);
    runDialog(viewer, false);
}

// Sends an order for the patient to the microscope service as a web form. The local checks come
// first and the counter last before the form, so an order that the settings or the patient rule
// out does not ask for a number. The result arrives later in netFinished.
void PicturesWidget::askMicroscope()
{
    const Data::Patient patient = patientOf(d->m_params.value(QStringLiteral("patientId")).toUInt());
    const QString host = Socket::value("TAVQ/host", Data::FirmLevel).toString();
    const QString ae = Socket::value("TAVQ/ae", Data::FirmLevel).toString();
    const QString service = Socket::value("TAVQ/service", Data::FirmLevel).toString();
    const QString code = codeText(patient.patientCode());
    QString message;
    if (host.isEmpty() || ae.isEmpty() || service.isEmpty())
        message = tr("Mikroskoobi seadistused on sisestamata!");
    else if (code.isEmpty())
        message = tr("Patsiendil puudub isikukood!");
    else if (QUrl(host).scheme() != QLatin1String("https"))
        // The form carries the patient: it goes over verified TLS only.
        message = tr("Mikroskoobi aadress peab algama https://");
    if (!message.isEmpty()) {
        Notifier::warning(nullptr, tr("Mikroskoop"), message);
        return;
    }
    // Created at the first order and kept, so its signals are connected once. Connecting them for
    // each order would report one error several times.
    if (!d->m_network) {
        d->m_network = new QNetworkAccessManager(this);
        connect(d->m_network, &QNetworkAccessManager::finished, this, &PicturesWidget::netFinished);
        connect(d->m_network, &QNetworkAccessManager::sslErrors, this, &PicturesWidget::netSslErrors);
    }
    Data::User doctor = Socket::user();
    const Data::Appoint appoint = d->m_params.value(QStringLiteral("appoint")).value<Data::Appoint>();
    // The doctor of the visit goes before the signed-in user. The user stays when no appointment
    // has been loaded or its doctor is not found.
    if (appoint.appDoc() != 0 && Model::instance()) {
        const Data::User visitDoctor = Model::doctor(appoint.appDoc(), false);
        if (visitDoctor.id() != 0)
            doctor = visitDoctor;
    }
    const QDateTime now = Socket::dateTime();
    Data::Request counter(Data::CounterType, QString());
    counter.setParameter(QStringLiteral("type"), QStringLiteral("TAVQ"));
    counter.setParameter(QStringLiteral("var"), now.toString(QStringLiteral("yyMMdd")));
    const Data::Response answer = Socket::instance() ? Socket::instance()->wait(counter, 3000) : Data::Response();
    const QString count = answer.data().toString().trimmed();
    bool number = false;
    // Empty or non-numeric text sets number to false and stops the order; without the test it
    // would convert to 0 and go out as 000.
    count.toInt(&number);
    if (answer.status() != Data::StatusSuccess || !number) {
        Notifier::warning(nullptr, tr("Mikroskoop"), tr("Loenduri päring ebaõnnestus."));
        return;
    }
    const QString prefix = Socket::value("TAVQ/accPrefix", Data::FirmLevel, QStringLiteral("ZUVTAVQ")).toString();
    QUrlQuery form;
    // The order number joins at most seven characters of the prefix, six digits of the date and
    // the count padded to three: "ZUVTAVQ" with a count of 7 ends in 007 and has 16 characters. A
    // count above 999 is not cut and makes the number longer.
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("isikukood"), code},
        {QStringLiteral("nimi"), patient.lastName()},
        {QStringLiteral("eesnimi"), patient.firstName()},
        {QStringLiteral("synnikuup"), patient.birthDate().toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("sugu"), patient.gender() == 2 ? QStringLiteral("M") : QStringLiteral("N")},
        {QStringLiteral("anrsymb"),
         prefix.left(7) + now.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(count.toInt(), 3, 10, QLatin1Char('0'))},
        {QStringLiteral("shiffer"), service},
        {QStringLiteral("cr"), QStringLiteral("GM")},
        {QStringLiteral("aetitle"), ae},
        {QStringLiteral("alguskp"), now.toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("alguskell"), now.toString(QStringLiteral("HH:mm"))},
        // The service takes the doctor's names the other way round from the patient's.
        {QStringLiteral("arst_nimi"), doctor.firstName()},
        {QStringLiteral("arst_eesnimi"), doctor.lastName()},
        {QStringLiteral("arstkood"), QString::fromLatin1(doctor.license())}};
    // Names and values are encoded one by one, so an "&" or "=" in a name cannot split the form.
    // "+" goes out as "%2B", since a form decoder would read a bare one as a space.
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    QNetworkRequest request{QUrl(host)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Zuvelo"));
    d->m_network->post(request, body);
}

// Runs for failed orders too, including those stopped by a certificate error; a successful one
// gives no message. The reply is still emitting its signal here, hence the deferred deletion.
void PicturesWidget::netFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        Notifier::warning(nullptr, tr("Mikroskoop"), reply->errorString());
}

void PicturesWidget::netSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    // Certificate errors are never ignored: the reply ends with its error in netFinished.
    Q_UNUSED(reply)
    Q_UNUSED(errors)
}

// Runs one acquisition: ends the earlier ones, makes the bridge, prepares the patient and connects
// a viewer before the device starts, since the bridge may report during start. The picture comes
// later through receivedImage.
void PicturesWidget::addDriverImage(int action)
{
    const ImagingSources &sources = ImagingSources::installed();
    if (!sources.devices || !sources.bridge)
        return;
    const QList<ImagingDevice> devices = sources.devices();
    // The action is an index into a list that has just been read again and may have become shorter
    // since the buttons were made.
    if (action < 0 || action >= devices.size())
        return;
    const QVariantMap device = devices.at(action).settings;
    // A bridge that waits for its device's program lets the program's events in, a click on a
    // device button too. The acquisition under way goes on; the second one is refused, since the
    // bridge and viewer of the first, in use below that wait, may not be ended under it.
    if (d->m_startingDevice)
        return;
    for (XRay *bridge : findChildren<XRay *>()) {
        if (bridge->waiting())
            return;
    }
    // Clears the flag on every way out, so an early return cannot leave the device buttons refused
    // for good. The successful way clears it earlier, before the progress box, so the flag does
    // not stay set through that modal loop.
    struct Starting
    {
        bool &flag;
        ~Starting() { flag = false; }
    } starting{d->m_startingDevice};
    d->m_startingDevice = true;
    // Ended at once: a later deletion would wait out the progress box's modal loop below, and an
    // earlier bridge, still polling its device there, could take this acquisition's picture and leave
    // the box with nothing to close it.
    QList<QPointer<QObject>> earlier;
    for (XRay *bridge : findChildren<XRay *>())
        earlier << bridge;
    for (PicturesDialog *viewer : findChildren<PicturesDialog *>())
        earlier << viewer;
    // Deleting one object may delete another in the list, such as a child. Its QPointer is null by
    // then, and deleting null does nothing.
    for (const QPointer<QObject> &object : qAsConst(earlier))
        delete object.data();
    XRay *bridge = sources.bridge(device, this);
    if (!bridge)
        return;
    if (sources.preparePatient)
        sources.preparePatient(bridge, patientOf(d->m_params.value(QStringLiteral("patientId")).toUInt()));
    // Read after both making the bridge and preparing the patient, so an error text left by either
    // step stops the acquisition before a viewer is made.
    if (!bridge->errorText().isEmpty()) {
        Notifier::warning(this, tr("Seadme aktiveerimine"), bridge->errorText());
        bridge->deleteLater();
        return;
    }
    Data::Image image = imageTemplate();
    image.setTypeId(device.value(QStringLiteral("type"), 1).toInt());
    auto *viewer = new PicturesDialog(d->m_teeth, this);
    viewer->setImageRecord(image);
    const QString driver = device.value(QStringLiteral("driver")).toString();
    // A device that shows its own window reports there; the progress dialog would only cover it.
    const QVariant ui = device.value(QStringLiteral("ui"));
    // A device without a "ui" setting counts as showing its own window.
    const bool ownWindow = !ui.isValid() || ui.toBool();
    QProgressDialog *progress = nullptr;
    // Planmeca and Fimet get the box whatever "ui" says, Twain and PlanmecaUI when "ui" is false,
    // and other drivers get none; progress stays null for them.
    if (driver == QLatin1String("Planmeca") || driver == QLatin1String("Fimet")
        || ((driver == QLatin1String("Twain") || driver == QLatin1String("PlanmecaUI")) && !ownWindow)) {
        progress = new QProgressDialog(viewer);
        connect(bridge, &XRay::message, progress, &QProgressDialog::setLabelText);
        connect(bridge, &XRay::progress, progress, &QProgressDialog::setValue);
        connect(bridge, &XRay::range, progress, &QProgressDialog::setRange);
        // Deleting the box also ends the modal loop it runs in at the end of this method.
        connect(bridge, &XRay::receivedImage, progress, &QObject::deleteLater);
        connect(progress, &QProgressDialog::canceled, bridge, &XRay::canceled);
    }
    connect(bridge, &XRay::receivedImage, viewer, QOverload<const QString &>::of(&PicturesDialog::setImage));
    connect(viewer, &PicturesDialog::newItem, d->m_model, &ImageModel::addItem);
    // Saving the picture ends the bridge. Without a save it stays a child of the strip until the
    // next acquisition deletes it or the strip goes.
    connect(viewer, &PicturesDialog::newItem, bridge, &QObject::deleteLater);
    // A bridge tells why it could not start through its messages, before start returns.
    QString reason;
    // The lambda writes to a local variable by reference, so the connection must be cut before
    // this method returns. This is done right after start, whether it succeeded or not.
    QMetaObject::Connection reasons = connect(bridge, &XRay::message, this, [&reason](const QString &text) { reason = text; });
    const bool started = bridge->start();
    disconnect(reasons);
    if (!started) {
        // The last message heard during start says the most about the failure; the bridge's own
        // error text is used when there was none.
        Notifier::warning(this, tr("Seadme aktiveerimine"), reason.isEmpty() ? bridge->errorText() : reason);
        bridge->deleteLater();
        viewer->deleteLater();
        delete progress;
        return;
    }
    d->m_startingDevice = false;
    if (progress)
        runDialog(progress, true);
}

bool PicturesWidget::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // A TWAIN source talks to the window that enabled it through native messages.
    const ImagingSources &sources = ImagingSources::installed();
    // True tells Qt that the message is dealt with; otherwise it goes the usual way.
    if (sources.nativeEvent && sources.nativeEvent(this, message))
        return true;
    return QWidget::nativeEvent(eventType, message, result);
}

void PicturesWidget::open3DSubmissionDialog()
{
    const ImagingSources &sources = ImagingSources::installed();
    if (!sources.upload3d)
        return;
    sources.upload3d(patientOf(d->m_params.value(QStringLiteral("patientId")).toUInt()),
                     d->m_params.value(QStringLiteral("appointId")).toUInt(), window());
}

// ---- the hand-over to the local image-transfer program ----

void PicturesWidget::sendPollerNotification(const QString &path, uint patientId, const QByteArray &img,
                                            const Data::Image &imgData)
{
    // Hands the path, patient, user, company and appointment to the transfer program over a local
    // connection. It blocks up to three seconds for the connection, but does not wait for a reply
    // after sending.
    const QString title = tr("ULVAPIX pildi laadimine");
    const QString host = Settings().value(QStringLiteral("Transfer/ulvapixHost"), QStringLiteral("127.0.0.1")).toString();
    // The record carries the patient, the user and the company: it never leaves this computer.
    const QHostAddress address(host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host);
    // QHostAddress reads numeric addresses and looks up no names, hence the translation of
    // "localhost" above. Any other name gives a null address and is refused here.
    if (address.isNull() || !address.isLoopback()) {
        Notifier::warning(nullptr, title,
                          tr("Pildiedastusprogramm peab töötama selles arvutis (Transfer/ulvapixHost)."));
        return;
    }
    // Has no parent, so the transfer can go on after the strip is closed. The connections at the
    // end, or the failure branch below, take care of its deletion.
    auto *socket = new QTcpSocket;
    socket->connectToHost(address, 9654);
    if (!socket->waitForConnected(3000)) {
        delete socket;
        Notifier::warning(nullptr, title,
                          tr("Automaatne pildilaadimine ei tööta!\nPalun kontrollige, et ulvapix.exe töötaks."));
        return;
    }
    Data::XrayData xray;
    xray.m_path = path;
    xray.m_patient = patientOf(patientId);
    if (Model::instance()) {
        // The change is made on a local copy: street, region and postal code are joined into the
        // one address text that is sent, and the model's company record keeps its own.
        Data::Clinic company = Model::company();
        company.setAddress(QStringLiteral("%1, %2, %3")
                               .arg(company.address(), RegionModel::name(company.regionCode()), company.zip()));
        xray.m_clinic = company;
    }
    xray.m_user = Socket::user();
    xray.m_image = img;
    xray.m_imageData = imgData;
    // The appointment may not have been loaded yet; the record is then sent with an empty one.
    const QVariant appoint = d->m_params.value(QStringLiteral("appoint"));
    if (appoint.canConvert<Data::Appoint>())
        xray.m_appoint = appoint.value<Data::Appoint>();
    QByteArray stream;
    {
        QDataStream out(&stream, QIODevice::WriteOnly);
        // A fixed version keeps the byte layout independent of the Qt this program is built with.
        // The receiver must read with the same one, so the number cannot be changed on this side
        // alone.
        out.setVersion(12);
        out << QVariant::fromValue(xray);
    }
    // The frame is a length of four bytes, lowest first, followed by the compressed block. The
    // length does not count itself: a block of 300 bytes starts with 2C 01 00 00 and makes a frame
    // of 304 bytes.
    const QByteArray block = qCompress(stream);
    QByteArray frame(4, '\0');
    qToLittleEndian<quint32>(quint32(block.size()), frame.data());
    frame += block;
    socket->write(frame);
    socket->flush();
    // Bytes that flush could not send leave through the event loop, so the socket must live on
    // after this method. Whichever signal comes first deletes it, and a second deleteLater does no
    // harm.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
}
