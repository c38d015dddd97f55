/*
 * Runs the picture viewer: it loads a picture from a file or the server, renders it and lets the
 * user zoom, measure, crop and compare pictures in four quadrants. m_record carries the state: the
 * tools write transform, filter, invert and calibration into it, and showImage reads them back,
 * renders m_image and hands the result to the scene. For a picture from the server, setImageRecord
 * fills the fields first and the answer then brings the pixels. Rendering can let other events in,
 * even the dialog's deletion, so callers that go on after showImage test what it returns.
 */
#include "client/src/pictures/picturesdialog.h"

#include "client/src/cache/model.h"
#include "client/src/kit/dicomimage.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/picturedecode.h"
#include "client/src/pictures/pictureeffect.h"
#include "client/src/pictures/pictureicons.h"
#include "client/src/pictures/picturescene.h"
#include "client/src/pictures/picturesdialog_p.h"
#include "data/stream/picturelimit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include "client/src/kit/windowplacement.h"
#include "client/src/kit/wiring.h"

namespace {

// Drops are accepted by this type alone. The dropped bytes are just tested for being there; the
// picture shown is the list's current one.
const char *const ImageMime = "application/x-data_image";

PicturesSession &session()
{
    static PicturesSession installed;
    return installed;
}

QPixmap loadingPlaceholder()
{
    QPixmap pixmap(200, 30);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, PicturesDialog::tr("Laen pilti serverist..."));
    return pixmap;
}

// A picture that is not coming says why, where it would have been shown.
QPixmap unavailablePlaceholder(const QString &reason)
{
    const QFont font = QApplication::font();
    // Measured with the same font and flags as the drawing below, wrapped at 560 pixels, so the
    // text fits its frame: a text of 300 by 40 gets a pixmap of 324 by 52, and a short one at
    // least 200 by 30.
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, 560, 400), Qt::AlignCenter | Qt::TextWordWrap, reason);
    QPixmap pixmap(qMax(200, needed.width() + 24), qMax(30, needed.height() + 12));
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter | Qt::TextWordWrap, reason);
    return pixmap;
}

// Both keys are compared, so records that share an id, such as 0, are told apart by their uuid.
bool sameRecord(const Data::Image &a, const Data::Image &b)
{
    return a.id() == b.id() && a.param("uuid") == b.param("uuid");
}

// Whether the picture rendered through `transform` stays within the picture limit: a zoom that
// would need gigabytes is not rendered.
bool renderable(const QTransform &transform, const QSize &picture)
{
    // The bounding rectangle counts, so a turned picture is judged by the size it takes up once
    // turned. 1000 by 800 under a scale of 1.25 is tested as 1250 by 1000.
    const QRectF mapped = transform.mapRect(QRectF(QPointF(0, 0), QSizeF(picture)));
    return Data::Stream::pictureSizeWithinLimit(qint64(std::ceil(mapped.width())), qint64(std::ceil(mapped.height())));
}

// Marks a record whose measurements and calibration are in pixels of the picture as loaded.
const QByteArray MeasureSpace = QByteArrayLiteral("measureSpace");
const QByteArray PicturePixels = QByteArrayLiteral("picture");

// An earlier record's measurements were drawn on the picture as shown, and their lengths read in
// its pixels. Read as shown through the transform stored with them (the one they were most likely
// drawn under), they come back over what was measured; the calibration is carried over by the same
// scale, so that each length keeps the millimetres it was labelled with.
void takeShownMeasures(Data::Image &record, const QTransform &stored, const QSize &picture)
{
    // QImage moves a transformed picture so that it starts at (0, 0); trueMatrix includes that
    // shift, and without it the points of a turned or mirrored picture would land beside it.
    const QTransform shown = QImage::trueMatrix(stored, picture.width(), picture.height());
    bool invertible = false;
    const QTransform back = shown.inverted(&invertible);
    // Nothing was drawn under a transform too large to render: such a record is read as it is.
    if (!invertible || picture.isEmpty() || !renderable(stored, picture))
        return;
    const QByteArray measure = record.param("measure");
    if (!measure.isEmpty())
        record.setParam("measure", PictureScene::mappedMeasuresData(measure, back));
    bool number = false;
    const double calibrate = record.param("calibrate").toDouble(&number);
    const double perShownPixel = number && calibrate > 0 ? calibrate : 0.025;
    // The root of the determinant is the length scale, whatever the turn or mirroring. Shown at
    // half size with 0.05 mm per shown pixel, the record gets 0.025: a line of 200 shown pixels
    // becomes 400 and still reads 10.0 mm.
    const double scale = std::sqrt(std::abs(shown.m11() * shown.m22() - shown.m12() * shown.m21()));
    if (scale > 0)
        record.setParam("calibrate", QByteArray::number(perShownPixel * scale, 'g', 6));
}

int flagOf(const Data::Image &image, const QByteArray &key)
{
    return image.param(key).toInt();
}

} // namespace

// ---- PicturesSession ----

const PicturesSession &PicturesSession::installed()
{
    return session();
}

// Replaces the whole set of hooks. One left empty falls back to the default in the method that
// uses it: no account, an empty number, no specialties, or a message box.
void PicturesSession::install(const PicturesSession &installed)
{
    session() = installed;
}

bool PicturesSession::imageBankAccount(quint32 clinicId)
{
    return session().hasImageBankAccount ? session().hasImageBankAccount(clinicId) : false;
}

QString PicturesSession::imageBankAccountNumber(quint32 clinicId)
{
    return session().imageBankAccountOf ? session().imageBankAccountOf(clinicId) : QString();
}

bool PicturesSession::specialties()
{
    return session().specialtiesEnabled ? session().specialtiesEnabled() : false;
}

bool PicturesSession::confirm(QWidget *parent, const QString &title, const QString &text)
{
    if (session().ask)
        return session().ask(parent, title, text);
    return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

// ---- WideMenuProxyStyle ----

int WideMenuProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == QStyle::PM_MenuButtonIndicator)
        return 35;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// ---- CropDimmer ----

CropDimmer::CropDimmer(QWidget *view, QRubberBand *band, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_band(band)
{
    // The dimmer covers the view, so without this the presses and moves that shape the selection
    // would not reach the viewport below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

CropDimmer::~CropDimmer() = default;

void CropDimmer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.translate(-2, -2);
    QPainterPath path;
    // With this rule an area covered by both rectangles counts as outside: the band inside the
    // widget's rectangle stays clear, and the rest is darkened.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(rect());
    const QRect band = m_band->geometry();
    path.addRect(band.x(), band.y(), band.width(), band.height());
    painter.fillPath(path, QColor(32, 32, 32, 192));
}

// ---- PicturesDialog ----

PicturesDialog::PicturesDialog(const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent)
    : PersistentDialog(parent)
    , m_d(new PicturesDialogPrivate(this))
{
    setUp(true, nullptr, teeth);
    m_d->ui.inputCreateDate->setDateTime(Socket::dateTime());
}

PicturesDialog::PicturesDialog(const Data::Image &image, const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent)
    : PersistentDialog(parent)
    , m_d(new PicturesDialogPrivate(this))
{
    setUp(true, nullptr, teeth);
    // The record comes before the picture because showImage takes the transform and settings from
    // it, and the window is shown before rendering so that the viewport has the size the picture
    // is fitted to.
    setImageRecord(image);
    show();
    m_d->m_fileName = image.imagePath();
    QFile file(m_d->m_fileName);
    if (file.open(QIODevice::ReadOnly)) {
        file.close();
        m_d->m_image = readPictureFile(m_d->m_fileName);
        showImage(true);
    }
}

PicturesDialog::PicturesDialog(const QModelIndex &index, QAbstractItemModel *model,
                               const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent)
    : PersistentDialog(parent)
    , m_d(new PicturesDialogPrivate(this))
{
    setUp(false, model, teeth);
    QListView *list = m_d->ui.images;
    const QModelIndex current = list->model() ? list->model()->index(index.row(), index.column()) : QModelIndex();
    list->setCurrentIndex(current);
    connect(list, &QWidget::customContextMenuRequested, this, &PicturesDialog::showMenu);
    connect(list, &QAbstractItemView::doubleClicked, this,
            static_cast<void (PicturesDialog::*)(const QModelIndex &)>(&PicturesDialog::setImage));
    // Runs when control is back in the event loop, so the constructor is finished and the caller
    // can show the window before the picture is requested.
    QMetaObject::invokeMethod(this, [this, current] { setImage(current); }, Qt::QueuedConnection);
}

PicturesDialog::PicturesDialog(QStringList *files, const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent)
    : PersistentDialog(parent)
    , m_d(new PicturesDialogPrivate(this))
{
    setUp(true, nullptr, teeth);
    m_d->ui.inputCreateDate->setDateTime(Socket::dateTime());
    // From here the list belongs to the dialog, whose destructor deletes it. Names are taken from
    // the end, so the last file is shown first.
    m_d->m_files = files;
    if (files && !files->isEmpty()) {
        const QString name = files->takeLast();
        QMetaObject::invokeMethod(this, [this, name] { setImage(name); }, Qt::QueuedConnection);
    }
}

PicturesDialog::~PicturesDialog()
{
    // The files still to come were not handed on: the viewer went before it was closed.
    delete m_d->m_files;
}

// Shared by the four constructors. With newImage the describing fields, type buttons, saving and
// cropping are open; otherwise they are locked or hidden, and the model supplies the list of
// pictures and its paging. The scene made here has to exist before setImageRecord or showImage is
// called.
void PicturesDialog::setUp(bool newImage, QAbstractItemModel *model, const QMap<quint8, Data::Tooth *> &teeth)
{
    PicturesDialogPrivate *d = m_d;
    Ui::PicturesDialog &ui = d->ui;
    ui.setupUi(this);
    d->m_newImage = newImage;
    for (auto it = teeth.cbegin(); it != teeth.cend(); ++it) {
        // Null teeth are dropped here, so a null from m_teeth further down simply means there is
        // none at that position.
        if (it.value())
            d->m_teeth.insert(it.key(), it.value());
    }
    d->m_model = model;

    // Each resize restarts this timer, so the picture is rendered anew once the window has been
    // still for 100 ms and not at every step. The conditions are tested again on expiry, since the
    // user may have zoomed or the picture may have been cleared meanwhile.
    d->m_refitTimer = new QTimer(this);
    d->m_refitTimer->setSingleShot(true);
    connect(d->m_refitTimer, &QTimer::timeout, this, [this] {
        if (!m_d->m_userZoom && !m_d->m_image.isNull())
            setAction(9);
    });

    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    ui.measureOrtoAngle->hide();
    ui.measureOrtoLine->hide();
    ui.images->setModel(model);
    ui.images->setWrapping(false);
    // The describing fields stand beside the picture, as wide as they need: below it they took
    // most of a window's height from the picture.
    ui.splitter->setStretchFactor(0, 1);
    ui.splitter->setStretchFactor(1, 0);
    ui.singleLayout->setStretchFactor(ui.splitter, 1);
    ui.inputShortDesc->setMinimumHeight(48);
    ui.inputLongDesc->setMinimumHeight(48);
    ui.frameHl7Info->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Texts of the type buttons and the footer are never cut: the teeth and the spacer give way.
    for (QWidget *widget : {static_cast<QWidget *>(ui.type1), static_cast<QWidget *>(ui.type2),
                            static_cast<QWidget *>(ui.type3), static_cast<QWidget *>(ui.type4),
                            static_cast<QWidget *>(ui.type5), static_cast<QWidget *>(ui.inputSavePP),
                            static_cast<QWidget *>(ui.buttonSaveOnDisk)})
        widget->setSizePolicy(QSizePolicy::Minimum, widget->sizePolicy().verticalPolicy());
    for (QAbstractButton *button : ui.visitToothGroup->buttons()) {
        button->setMinimumWidth(20);
        button->setMaximumWidth(24);
    }
    for (QLCDNumber *lcd : {ui.brightnessLcd, ui.contrastLcd}) {
        lcd->setDigitCount(4);
        lcd->setMinimumSize(64, 26);
    }
    applyPictureIcons(ui);

    d->m_scene = new PictureScene(this);
    ui.pictureView->setScene(d->m_scene);
    connect(d->m_scene, &PictureScene::calibrateValue, ui.calibrationEdit, &QDoubleSpinBox::setValue);
    // Without a view the scene shows no arrows and emits no paging signals, so a new picture has
    // neither.
    if (model) {
        d->m_scene->setView(ui.pictureView);
        connect(d->m_scene, &PictureScene::getLastPicture, this, [this] { step(-1); });
        connect(d->m_scene, &PictureScene::getNextPicture, this, [this] { step(1); });
    }

    ui.pictureView->installEventFilter(this);
    ui.pictureView->viewport()->installEventFilter(this);
    for (QLabel *label : {ui.ortoPicture_1, ui.ortoPicture_2, ui.ortoPicture_3, ui.ortoPicture_4})
        label->installEventFilter(this);

    d->m_modeGroup = new QButtonGroup(this);
    d->m_modeGroup->addButton(ui.modeSingle, 0);
    d->m_modeGroup->addButton(ui.modeOrto, 1);
    connect(d->m_modeGroup, &QButtonGroup::idClicked, this, &PicturesDialog::setMode);

    d->m_measureGroup = new QButtonGroup(this);
    // Not exclusive, so that a second click can switch the active tool off; checkedId() is then
    // -1, which is PictureScene::NoMode. The other ids are the scene's mode values too, and
    // setMeasure unchecks the remaining buttons itself.
    d->m_measureGroup->setExclusive(false);
    d->m_measureGroup->addButton(ui.measureCalibrate, 0);
    d->m_measureGroup->addButton(ui.measureAngle, 1);
    d->m_measureGroup->addButton(ui.measureLine, 2);
    d->m_measureGroup->addButton(ui.zoomLens, 5);
    connect(d->m_measureGroup, &QButtonGroup::idClicked, this, &PicturesDialog::setMeasure);

    d->m_cropGroup = new QButtonGroup(this);
    d->m_cropGroup->setExclusive(false);
    d->m_cropGroup->addButton(ui.crop, 10);
    d->m_cropGroup->addButton(ui.cropClear, 11);
    connect(d->m_cropGroup, &QButtonGroup::idClicked, this, &PicturesDialog::crop);

    d->m_typeGroup = new QButtonGroup(this);
    d->m_typeGroup->setExclusive(true);
    d->m_typeGroup->addButton(ui.type1, 1);
    d->m_typeGroup->addButton(ui.type2, 2);
    d->m_typeGroup->addButton(ui.type3, 3);
    d->m_typeGroup->addButton(ui.type4, 4);
    d->m_typeGroup->addButton(ui.type5, 5);

    d->m_actionGroup = new QButtonGroup(this);
    // The position in this list is the id that setAction switches on: 0 is imageFilter and 9 is
    // zoomFitToView, which the refit timer also uses. Inserting a button in the middle would shift
    // the later ones.
    const QList<QAbstractButton *> actions = {ui.imageFilter, ui.flipHorizontally, ui.flipVertically,
                                              ui.imageInvertColors, ui.rotateLeft, ui.rotateRight,
                                              ui.zoomIn, ui.zoomOut, ui.zoom11, ui.zoomFitToView};
    for (int id = 0; id < actions.size(); ++id)
        d->m_actionGroup->addButton(actions.at(id), id);
    connect(d->m_actionGroup, &QButtonGroup::idClicked, this, &PicturesDialog::setAction);

    connect(ui.fullScreenButton, &QAbstractButton::clicked, this, &PicturesDialog::fullScreen);
    for (QSlider *slider : {ui.brightnessSlider, ui.contrastSlider})
        connect(slider, &QSlider::valueChanged, this, static_cast<void (PicturesDialog::*)()>(&PicturesDialog::showImage));
    connect(ui.brightnessSlider, &QSlider::valueChanged, ui.brightnessLcd, static_cast<void (QLCDNumber::*)(int)>(&QLCDNumber::display));
    connect(ui.contrastSlider, &QSlider::valueChanged, ui.contrastLcd, static_cast<void (QLCDNumber::*)(int)>(&QLCDNumber::display));
    connect(ui.buttonCancel, &QAbstractButton::clicked, this, &PicturesDialog::reject);
    // A proxy takes its base style over (as parent and as the base's proxy): given the shared
    // application style it would own that and bend every widget's metrics. It gets a base of
    // its own, and the button owns it.
    auto *wideMenu = new WideMenuProxyStyle(QStyleFactory::create(QApplication::style()->objectName()));
    wideMenu->setParent(ui.buttonSave);
    ui.buttonSave->setStyle(wideMenu);

    for (QWidget *widget : {static_cast<QWidget *>(ui.cropTitle), static_cast<QWidget *>(ui.crop),
                            static_cast<QWidget *>(ui.cropClear), static_cast<QWidget *>(ui.cropLine)})
        widget->setVisible(newImage);
    // Enabled just while a crop is under way; setMode and setImage read this state to know whether
    // there is one to end.
    ui.cropClear->setEnabled(false);

    ui.stackedWidget->setCurrentIndex(0);
    ui.tabWidget->setCurrentIndex(0);
    ui.modeSingle->hide();
    ui.modeOrto->show();

    const QList<QAbstractButton *> toothButtons = ui.visitToothGroup->buttons();
    for (QAbstractButton *button : toothButtons) {
        // The number after the prefix is the key in m_teeth: "toothButton_11" gives 11. The
        // button's text then becomes the tooth's id, and it is this text that setImageRecord
        // compares with the stored list.
        const quint8 position = quint8(button->objectName().mid(int(qstrlen("toothButton_"))).toUInt());
        Data::Tooth *tooth = d->m_teeth.value(position);
        if (tooth) {
            button->setVisible(tooth->hasValidPosition());
            button->setText(QString::number(tooth->toothId()));
        }
    }

    ui.teethGroupBox->setEnabled(newImage);
    ui.teethGroupBox->setVisible(!PicturesSession::specialties());
    ui.inputShortDesc->setEnabled(newImage);
    ui.inputLongDesc->setEnabled(newImage);
    ui.inputCreateDate->setEnabled(newImage);
    for (QWidget *widget : {static_cast<QWidget *>(ui.buttonSave), static_cast<QWidget *>(ui.buttonCancel),
                            static_cast<QWidget *>(ui.type1), static_cast<QWidget *>(ui.type2),
                            static_cast<QWidget *>(ui.type3), static_cast<QWidget *>(ui.type4),
                            static_cast<QWidget *>(ui.type5)})
        widget->setVisible(newImage);
    ui.activeTypeTextLabel->setVisible(!newImage);
    if (newImage) {
        ui.modeOrto->hide();
        ui.tabWidget->removeTab(ui.tabWidget->indexOf(ui.tabImages));
    }

    // The band is a child of the view and the dimmer fills the view through the layout, so both
    // use the same coordinates and the dimmer can cut out the band's geometry directly.
    d->m_rubberBand = new QRubberBand(QRubberBand::Rectangle, ui.pictureView);
    d->m_rubberBand->hide();
    auto *dimmerLayout = new QVBoxLayout(ui.pictureView);
    dimmerLayout->setContentsMargins(0, 0, 0, 0);
    dimmerLayout->setSpacing(0);
    d->m_dimmer = new CropDimmer(ui.pictureView, d->m_rubberBand, ui.pictureView);
    dimmerLayout->addWidget(d->m_dimmer);
    d->m_dimmer->hide();
    setUpSaving();
}

void PicturesDialog::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    // As designed (1032 x 778, at least 720 high) the window is taller than a 1366 x 768 screen
    // leaves above its panel: fitted, the picture's view is lower and the picture is fitted to it.
    WindowPlacement::fitMinimumToScreen(this);
    WindowPlacement::keepWithinScreen(this);
    // A state saved while the fields stood below the picture brings that back with its sizes.
    m_d->ui.splitter->setOrientation(Qt::Horizontal);
    fitInfoFrame();
}

// The describing fields get the least width they can take; the rest is the picture's.
void PicturesDialog::fitInfoFrame()
{
    QSplitter *splitter = m_d->ui.splitter;
    const QList<int> sizes = splitter->sizes();
    // Narrows and never widens: sizes of 600 and 400 with a hint of 300 become 700 and 300; a
    // frame that is already narrower stays as it is.
    const int info = m_d->ui.frameHl7Info->minimumSizeHint().width();
    if (sizes.size() == 2 && sizes.at(1) > info)
        splitter->setSizes({sizes.at(0) + sizes.at(1) - info, info});
}

PictureScene *PicturesDialog::scene() const
{
    return m_d->m_scene;
}

Data::Image PicturesDialog::record() const
{
    return m_d->m_record;
}

QImage PicturesDialog::image() const
{
    return m_d->m_image;
}

// A missing or damaged value gives the identity, so the picture is shown unturned at its own size
// instead of failing.
QTransform PicturesDialog::transformOf(const Data::Image &image)
{
    const QByteArray bytes = image.param("transform");
    if (bytes.isEmpty())
        return QTransform();
    QDataStream in(bytes);
    QTransform transform;
    in >> transform;
    if (in.status() != QDataStream::Ok)
        return QTransform();
    return transform;
}

QByteArray PicturesDialog::transformBytes(const QTransform &transform)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << transform;
    return bytes;
}

// Takes the zoom out and keeps turn and mirroring: under a quarter turn at half size the unit
// square maps to 0.5 by 0.5, so scaling by 2 leaves the turn alone. A transform that flattens the
// square is returned unchanged, which avoids a division by zero.
QTransform PicturesDialog::withoutZoom(const QTransform &transform)
{
    const QRectF unit = transform.mapRect(QRectF(0, 0, 1, 1));
    QTransform result = transform;
    if (unit.width() > 0 && unit.height() > 0)
        result.scale(1.0 / unit.width(), 1.0 / unit.height());
    return result;
}

// The smaller ratio wins, so the whole picture is visible: 2000 by 1000 in 800 by 600 gives 0.4.
// Small pictures are enlarged, 400 by 300 giving 2. An empty picture gives 1.
double PicturesDialog::fitScale(const QSize &picture, const QSize &viewport)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return 1.0;
    return qMin(double(viewport.height()) / picture.height(), double(viewport.width()) / picture.width());
}

// Fills the dialog from a record, without its pixels. The measurements of the previous record are
// removed here, and the new ones wait for the first showImage, because older records can be
// converted only when the picture's size is known.
void PicturesDialog::setImageRecord(const Data::Image &image)
{
    PicturesDialogPrivate *d = m_d;
    Ui::PicturesDialog &ui = d->ui;
    d->m_scene->clearMeasures();
    d->m_measuresShown = false;
    d->m_record = image;
    // True for a record without the marker that has measurements or a calibration. The marker is
    // set below although the conversion is still to come, so m_shownMeasures carries the need for
    // it until showImage.
    d->m_shownMeasures = image.param(MeasureSpace) != PicturePixels
                         && (!image.param("measure").isEmpty() || !image.param("calibrate").isEmpty());
    // Kept apart because showImage may replace the record's transform by a fitted one before
    // takeShownMeasures needs the original.
    d->m_storedTransform = transformOf(image);
    d->m_record.setParam(MeasureSpace, PicturePixels);

    if (image.patientId() != 0 && Model::instance()) {
        const Data::Patient patient = Model::instance()->patientListModel()->patient(uint(image.patientId()), 2);
        setWindowTitle(QStringLiteral("%1 - %2 %3")
                           .arg(tr("Pilt"), patient.fullName(false), QString::fromLatin1(patient.patientCode())));
    }

    const QStringList teeth = QString::fromUtf8(image.param("toothList")).split(QLatin1Char(','));
    for (QAbstractButton *button : ui.visitToothGroup->buttons())
        button->setChecked(teeth.contains(button->text()));

    // An unknown type gives null, and then no button ends up checked. An exclusive group would
    // refuse to uncheck its last button, so the rule is lifted for the loop.
    QAbstractButton *type = d->m_typeGroup->button(image.typeId());
    d->m_typeGroup->setExclusive(false);
    for (QAbstractButton *button : d->m_typeGroup->buttons())
        button->setChecked(button == type);
    d->m_typeGroup->setExclusive(true);
    ui.activeTypeTextLabel->setText(type ? type->text() : QString());

    {
        // Signals are held back because each change would start a rendering with the settings half
        // filled in. The number displays normally follow those signals, so they are set by hand
        // after the block.
        const QSignalBlocker brightness(ui.brightnessSlider);
        const QSignalBlocker contrast(ui.contrastSlider);
        ui.brightnessSlider->setValue(image.param("brightness").toInt());
        ui.contrastSlider->setValue(image.param("contrast").toInt());
    }
    ui.brightnessLcd->display(ui.brightnessSlider->value());
    ui.contrastLcd->display(ui.contrastSlider->value());

    const QHash<QByteArray, QByteArray> params = image.params();
    ui.inputShortDesc->setPlainText(params.contains("originalShortDesc")
                                        ? QString::fromUtf8(params.value("originalShortDesc"))
                                        : image.shortDesc());
    ui.inputLongDesc->setPlainText(params.contains("originalLongDesc")
                                       ? QString::fromUtf8(params.value("originalLongDesc"))
                                       : image.longDesc());
    ui.inputCreateDate->setDateTime(image.createDate());

    if (image.param("PP") == "true")
        ui.inputSavePP->setChecked(true);
    else
        ui.inputSavePP->setChecked(PicturesSession::imageBankAccount(image.param("clinicId").toUInt()));
    ui.inputSaveDate->setText(image.saveDate().isNull() ? QString()
                                                         : image.saveDate().toString(QStringLiteral("dd.MM.yyyy")));

    // Any of the three shows that the record has been saved before. The doctor fields are hidden
    // for a saved record without PP and shown for a new one or one with it.
    const bool stored = image.id() != 0 || !image.param("uuid").isEmpty() || image.saveDate().isValid();
    const bool bankFieldsShown = !ui.ppDocInput->isHidden();
    if (stored && image.param("PP") != "true") {
        ui.ppDocInput->hide();
    } else {
        ui.ppDocInput->show();
        ui.ppDocInput->setEnabled(true);
        // Reads the parameters built from the prefix, such as "orderingDoctorFirstName"; without a
        // first name there is no doctor, whatever the other two hold.
        auto doctor = [&image](const char *prefix) -> std::optional<PildipankDoctor> {
            const QByteArray p(prefix);
            const QString first = QString::fromUtf8(image.param(p + "DoctorFirstName"));
            if (first.isEmpty())
                return std::nullopt;
            return PildipankDoctor{first, QString::fromUtf8(image.param(p + "DoctorLastName")),
                                             QString::fromUtf8(image.param(p + "DoctorLicenceNumber"))};
        };
        ui.ppDocInput->setOrderer(doctor("ordering"));
        ui.ppDocInput->setReporter(doctor("reporting"));
    }
    if (bankFieldsShown != !ui.ppDocInput->isHidden() && isVisible())
        fitInfoFrame();
    // Taken last, when each field holds the record's value, so that it describes the record as
    // opened.
    d->m_openedState = editState();
}

// On the single page this takes the record at once and asks the server for the pixels, which
// setImage(Data::Response) receives. On the quadrant page it picks the first empty quadrant: with
// 1 and 2 filled it is 3, and with none empty it is 1 again.
void PicturesDialog::setImage(const QModelIndex &index)
{
    PicturesDialogPrivate *d = m_d;
    if (d->ui.stackedWidget->currentIndex() == 0) {
        setImageRecord(index.data(Qt::UserRole).value<Data::Image>());
        // A null m_image makes showImage do nothing, so moving a slider cannot bring back the
        // previous picture while the new one is on its way.
        d->m_image = QImage();
        d->m_unavailable.clear();
        d->m_scene->setImage(loadingPlaceholder().toImage());
        if (Socket::instance())
            Socket::instance()->sendTo(ImageModel::imageRequest(index), this, &PicturesDialog::setImage);
        return;
    }
    const QList<QLabel *> labels = {d->ui.ortoPicture_1, d->ui.ortoPicture_2, d->ui.ortoPicture_3,
                                    d->ui.ortoPicture_4};
    uchar sector = 1;
    for (int i = 0; i < labels.size(); ++i) {
        if (labels.at(i)->pixmap(Qt::ReturnByValue).isNull()) {
            sector = uchar(i + 1);
            break;
        }
    }
    setImage(sector);
}

void PicturesDialog::setImage(const QString &filename)
{
    show();
    m_d->m_fileName = filename;
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return;
    file.close();
    m_d->m_image = readPictureFile(filename);
    // False means the dialog was deleted while rendering, so no member may be touched.
    if (!showImage(true))
        return;
    m_d->m_openedState = editState();
}

void PicturesDialog::setImage(const Data::Response &response)
{
    // An answer for a picture the user has already paged past is not this record's picture.
    const QVariant id = response.parameter(QStringLiteral("id"));
    // Parameters the answer lacks are not compared. With record 8 open, an answer carrying id 7 is
    // dropped.
    const QByteArray uuid = response.parameter(QStringLiteral("uuid")).toByteArray();
    if ((id.isValid() && id.toUInt() != uint(m_d->m_record.id()))
        || (!uuid.isEmpty() && uuid != m_d->m_record.param("uuid")))
        return;
    readPicture(response, [this](const QImage &picture, const QString &reason) {
        if (picture.isNull()) {
            showUnavailable(reason);
            return;
        }
        m_d->m_image = picture;
        showImage(true);
    });
}

// Calls `shown` with a picture, or with a null picture and the reason; since a reason is passed
// along with a good picture too, the receiver has to test the picture. For a DICOM file the call
// comes later, and not at all if another record is open by then.
void PicturesDialog::readPicture(const Data::Response &response,
                                 const std::function<void(const QImage &, const QString &)> &shown)
{
    const QByteArray bytes = response.data().toByteArray();
    if (response.status() != Data::StatusSuccess || bytes.isEmpty()) {
        shown(QImage(), tr("Pilti ei õnnestunud serverist laadida."));
        return;
    }
    const QImage picture = decodePicture(bytes);
    // A decoded picture is used whatever the file is; rendering by the server is left for DICOM
    // files that decodePicture cannot read.
    if (!picture.isNull() || !Zuvelo::isDicomFile(bytes)) {
        shown(picture, tr("Pilti ei saa näidata: fail ei ole loetav pilt."));
        return;
    }
    // The client reads no DICOM pixels itself: the practice server renders the file.
    const Data::Image asked = m_d->m_record;
    Zuvelo::extractDicomImage(bytes).then(this, [this, asked, shown](const QImage &rendered) {
        if (!sameRecord(asked, m_d->m_record))
            return;
        shown(rendered, tr("DICOM-pilti ei õnnestunud näidata: server ei saatnud selle eelvaadet."));
    });
}

// Clearing m_image keeps the reason on screen, as showImage and the refit timer do nothing without
// a picture.
void PicturesDialog::showUnavailable(const QString &reason)
{
    m_d->m_image = QImage();
    m_d->m_unavailable = reason;
    m_d->m_scene->setImage(unavailablePlaceholder(reason).toImage());
}

// 0 is the single view, 1 to 4 are the quadrants, and larger values are ignored. What is shown is
// the list's current picture. Before a change of page, a crop under way is ended by clicking its
// clear button, which also enables the locked tools again.
void PicturesDialog::setImage(uchar sector)
{
    PicturesDialogPrivate *d = m_d;
    Ui::PicturesDialog &ui = d->ui;
    if (sector > 4)
        return;
    if (sector == 0) {
        if (ui.stackedWidget->currentIndex() == 1) {
            if (d->m_newImage && ui.cropClear->isEnabled())
                ui.cropClear->click();
            for (QWidget *widget : {static_cast<QWidget *>(ui.cropTitle), static_cast<QWidget *>(ui.crop),
                                    static_cast<QWidget *>(ui.cropClear), static_cast<QWidget *>(ui.cropLine)})
                widget->setVisible(d->m_newImage);
            ui.stackedWidget->setCurrentIndex(0);
            ui.tabWidget->setCurrentIndex(0);
            ui.modeSingle->hide();
            ui.modeOrto->show();
        }
        setImage(ui.images->currentIndex());
        return;
    }
    if (d->m_newImage && ui.cropClear->isEnabled())
        ui.cropClear->click();
    for (QWidget *widget : {static_cast<QWidget *>(ui.cropTitle), static_cast<QWidget *>(ui.crop),
                            static_cast<QWidget *>(ui.cropClear), static_cast<QWidget *>(ui.cropLine)})
        widget->hide();
    ui.stackedWidget->setCurrentIndex(1);
    const int imagesTab = ui.tabWidget->indexOf(ui.tabImages);
    if (imagesTab >= 0)
        ui.tabWidget->setCurrentIndex(imagesTab);
    ui.modeSingle->show();
    ui.modeOrto->hide();
    QLabel *label = findChild<QLabel *>(QStringLiteral("ortoPicture_%1").arg(sector));
    if (label)
        label->setPixmap(loadingPlaceholder());
    d->m_ortoSector = sector;
    if (Socket::instance())
        Socket::instance()->sendTo(ImageModel::imageRequest(ui.images->currentIndex()), this,
                                   &PicturesDialog::setOrtoImage);
}

void PicturesDialog::setOrtoImage(const Data::Response &response)
{
    const int sector = (m_d->m_ortoSector >= 2 && m_d->m_ortoSector <= 4) ? m_d->m_ortoSector : 1;
    // A QPointer because the picture of a DICOM file may come after the window, and the label with
    // it, is gone.
    QPointer<QLabel> label = findChild<QLabel *>(QStringLiteral("ortoPicture_%1").arg(sector));
    m_d->m_ortoSector = 0;
    readPicture(response, [label](const QImage &picture, const QString &reason) {
        if (!label)
            return;
        if (picture.isNull())
            label->setPixmap(unavailablePlaceholder(reason));
        else
            label->setPixmap(QPixmap::fromImage(picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
    });
}

void PicturesDialog::setMode(int mode)
{
    PicturesDialogPrivate *d = m_d;
    Ui::PicturesDialog &ui = d->ui;
    if (d->m_newImage && ui.cropClear->isEnabled())
        ui.cropClear->click();
    const bool cropTools = mode == 0 && d->m_newImage;
    for (QWidget *widget : {static_cast<QWidget *>(ui.cropTitle), static_cast<QWidget *>(ui.crop),
                            static_cast<QWidget *>(ui.cropClear), static_cast<QWidget *>(ui.cropLine)})
        widget->setVisible(cropTools);
    ui.stackedWidget->setCurrentIndex(mode);
    ui.tabWidget->setCurrentIndex(mode);
    ui.modeSingle->setVisible(mode == 1);
    ui.modeOrto->setVisible(mode == 0);
}

void PicturesDialog::showImage()
{
    showImage(false);
}

// Renders m_image with the record's transform and flags and the sliders' values, and shows the
// result. Returns false just when the dialog was deleted meanwhile; with no picture, or when a
// rendering is already running, it returns true without drawing.
bool PicturesDialog::showImage(bool firstLoad)
{
    PicturesDialogPrivate *d = m_d;
    if (d->m_image.isNull())
        return true;
    if (d->m_rendering) {
        // A call that arrives while process() runs leaves a mark, and the running call starts
        // again at its end. However many calls come during one rendering, they lead to one repeat,
        // and a first load among them is not forgotten.
        d->m_renderAgain = true;
        d->m_renderAgainFirst = d->m_renderAgainFirst || firstLoad;
        return true;
    }
    QGraphicsView *view = d->ui.pictureView;
    QTransform transform = transformOf(d->m_record);
    // A stored enlargement is kept; otherwise the zoom is chosen anew, at 1 if the picture fits
    // the viewport and reduced to fit if not. A picture of 3000 by 2000 in 900 by 600 gets 0.3. A
    // quarter turn gives m11 = 0, so turned pictures are fitted anew as well, keeping their turn.
    if (firstLoad && transform.m11() <= 1.0) {
        transform = withoutZoom(transform);
        const QRect picture(QPoint(0, 0), d->m_image.size());
        if (!QRect(QPoint(0, 0), view->viewport()->size()).contains(picture)) {
            const double scale = fitScale(d->m_image.size(), view->maximumViewportSize());
            transform.scale(scale, scale);
        }
        d->m_record.setParam("transform", transformBytes(transform));
    }
    if (!renderable(transform, d->m_image.size())) {
        // A stored transform beyond the limit (another workstation's, or a damaged record): fitted.
        transform = withoutZoom(transform);
        const double scale = fitScale(d->m_image.size(), view->maximumViewportSize());
        transform.scale(scale, scale);
        d->m_record.setParam("transform", transformBytes(transform));
    }

    // Rendering can let other events run, and closing the window deletes it; the pointer tells
    // after the block whether `this` still exists.
    QPointer<PicturesDialog> guard(this);
    QImage result;
    {
        PictureEffect effect(d->m_image);
        // Direct, so that `result` is filled at the moment of the signal and not by a later event,
        // when this local would be gone.
        connect(&effect, &PictureEffect::processedImage, &effect, [&result](QImage &image) { result = image; },
                Qt::DirectConnection);
        effect.setTransform(transform);
        effect.setBrightnessContrast(d->ui.brightnessSlider->value(), d->ui.contrastSlider->value());
        effect.setSharpen(flagOf(d->m_record, "filter") != 0);
        effect.setInvert(flagOf(d->m_record, "invert") != 0);
        d->m_rendering = true;
        effect.process();
    }
    if (!guard)
        return false;
    d->m_rendering = false;
    if (d->m_renderAgain) {
        // Newer settings came in while this one rendered: only the newest is shown.
        const bool again = d->m_renderAgainFirst;
        d->m_renderAgain = false;
        d->m_renderAgainFirst = false;
        return showImage(again);
    }
    // trueMatrix adds the shift that brings a turned or mirrored picture back to (0, 0), so the
    // measurements land on the background as it is drawn.
    d->m_scene->setPictureTransform(QImage::trueMatrix(transform, d->m_image.width(), d->m_image.height()));
    d->m_scene->setImage(result);
    if (!d->m_measuresShown) {
        // Once per record: later renderings keep what the user has drawn since. The conversion
        // comes before both reads below, as it rewrites "measure" and "calibrate" in the record.
        d->m_measuresShown = true;
        if (d->m_shownMeasures)
            takeShownMeasures(d->m_record, d->m_storedTransform, d->m_image.size());
        d->m_shownMeasures = false;
        d->m_scene->setMeasuresData(d->m_record.param("measure"));
    }
    bool number = false;
    const double calibrate = d->m_record.param("calibrate").toDouble(&number);
    // After the measures are loaded, so that their lines take the calibration; a missing,
    // unreadable or non-positive value gives 0.025 mm per pixel.
    d->m_scene->setCalibration(number && calibrate > 0 ? calibrate : 0.025, false);
    emit imageShown();
    return true;
}

void PicturesDialog::step(int delta)
{
    QListView *list = m_d->ui.images;
    QAbstractItemModel *model = list->model();
    if (!model || model->rowCount() == 0)
        return;
    const int rows = model->rowCount();
    int row = list->currentIndex().isValid() ? list->currentIndex().row() : 0;
    // Wraps at both ends. C++ keeps the sign in a remainder, hence the added rows: from row 0 of 5
    // a step of -1 gives -1, then 4.
    row = ((row + delta) % rows + rows) % rows;
    const QModelIndex next = model->index(row, 0);
    list->setCurrentIndex(next);
    setImage(next);
}

void PicturesDialog::showMenu()
{
    QMenu menu(this);
    QAction *open = menu.addAction(QIcon(pictureIcon(QStringLiteral("folder_24x24"))), tr("&Ava"));
    open->setStatusTip(tr("Ava pilt aknas"));
    open->setData(0);
    for (int n = 1; n <= 4; ++n) {
        QAction *action = menu.addAction(QIcon(pictureIcon(QStringLiteral("4_images_%1_24x24").arg(n))),
                                         tr("&Ava pilt kvadrandis (%1)").arg(n));
        action->setStatusTip(tr("Ava pilt ortodontiareziimis kvadrandis nr. %1").arg(n));
        action->setData(n);
    }
    QAction *chosen = menu.exec(QCursor::pos());
    if (chosen)
        setImage(uchar(chosen->data().toInt()));
}

void PicturesDialog::fullScreen()
{
    Ui::PicturesDialog &ui = m_d->ui;
    // Full screen here is the maximized window without its header, comment and footer frames; the
    // same button leads back, and isMaximized() tells the two states apart.
    if (isMaximized()) {
        ui.headerFrame->show();
        ui.commentFrame->show();
        ui.footerFrame->show();
        ui.fullScreenButton->setIcon(pictureIcon(QStringLiteral("fit_to_size_32x32")));
        ui.fullScreenButton->setText(tr("Täisekraan"));
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
        showNormal();
    } else {
        ui.headerFrame->hide();
        ui.commentFrame->hide();
        ui.footerFrame->hide();
        ui.fullScreenButton->setIcon(pictureIcon(QStringLiteral("shrink_to_size_32x32")));
        ui.fullScreenButton->setText(tr("Aknavaade"));
        showMaximized();
    }
}

// ---- tools ----

void PicturesDialog::setAction(int action)
{
    PicturesDialogPrivate *d = m_d;
    // Any action but the fit counts as the user's own choice, and while that stands, resizing the
    // window does not refit the picture.
    d->m_userZoom = action != 9;
    QTransform transform = transformOf(d->m_record);
    switch (action) {
    case 0:
        d->m_record.setParam("filter", flagOf(d->m_record, "filter") == 0 ? "1" : "0");
        break;
    case 1:
        transform.rotate(180, Qt::YAxis);
        break;
    case 2:
        transform.rotate(180, Qt::XAxis);
        break;
    case 3:
        d->m_record.setParam("invert", flagOf(d->m_record, "invert") == 0 ? "1" : "0");
        break;
    case 4:
        transform.rotate(-90, Qt::ZAxis);
        break;
    case 5:
        transform.rotate(90, Qt::ZAxis);
        break;
    case 6:
        // No further zoom once the rendered picture would exceed the picture limit.
        if (renderable(QTransform(transform).scale(1.25, 1.25), d->m_image.size()))
            transform.scale(1.25, 1.25);
        break;
    case 7:
        // The inverse of the step in: 1.25 times 0.8 is 1, so one step each way restores the size.
        transform.scale(0.8, 0.8);
        break;
    case 8:
        transform = withoutZoom(transform);
        break;
    case 9: {
        transform = withoutZoom(transform);
        if (d->m_image.width() > 0 && d->m_image.height() > 0) {
            const double scale = fitScale(d->m_image.size(), d->ui.pictureView->maximumViewportSize());
            transform.scale(scale, scale);
        }
        break;
    }
    default:
        break;
    }
    d->m_record.setParam("transform", transformBytes(transform));
    showImage(false);
}

void PicturesDialog::setMeasure(int id)
{
    PicturesDialogPrivate *d = m_d;
    Ui::PicturesDialog &ui = d->ui;
    for (QAbstractButton *button : d->m_measureGroup->buttons()) {
        if (d->m_measureGroup->id(button) != id)
            button->setChecked(false);
    }
    // Has to run before setMode, which deletes the calibration line. The scene is still in the old
    // mode here, so this happens when calibrating ends, also by a second click on its button: a
    // line of 400 pixels and an entry of 20 give 0.05 mm per pixel.
    if (d->m_scene->mode() == PictureScene::Calibrate) {
        d->m_scene->setCalibration(ui.calibrationEdit->value(), true);
        d->m_record.setParam("calibrate", QByteArray::number(d->m_scene->calibration(), 'g', 6));
    }
    if (id == 5 && ui.zoomLens->isChecked())
        ui.pictureView->setCursor(Qt::CrossCursor);
    else
        ui.pictureView->unsetCursor();
    d->m_scene->setMode(d->m_measureGroup->checkedId());
    ui.calibrationEdit->setEnabled(d->m_scene->mode() == PictureScene::Calibrate);
}

// Works in two clicks of the crop button. The first removes the measurements, locks the other
// tools and fits the picture; the mouse handling in eventFilter then shapes the band, and the
// second click cuts along it. Id 11 gives up without cutting.
void PicturesDialog::crop(int id)
{
    PicturesDialogPrivate *d = m_d;
    Ui::PicturesDialog &ui = d->ui;
    const QList<QWidget *> tools = {ui.measureAngle, ui.measureLine, ui.measureCalibrate, ui.zoomLens,
                                    ui.rotateLeft, ui.rotateRight, ui.flipHorizontally, ui.flipVertically,
                                    ui.imageInvertColors, ui.imageFilter, ui.modeOrto};
    auto finish = [&] {
        ui.pictureView->unsetCursor();
        d->m_rubberBand->hide();
        d->m_dimmer->hide();
        ui.crop->setChecked(false);
        ui.cropClear->setEnabled(false);
        for (QWidget *tool : tools)
            tool->setEnabled(true);
    };
    if (id == 11) {
        finish();
        return;
    }
    if (id != 10)
        return;
    if (!d->m_rubberBand->isVisible()) {
        if (!ui.crop->isChecked())
            return; // the second click of "Lõika" before a selection ends the selecting
        if (d->m_scene->hasMeasures()
            && !PicturesSession::confirm(this, QStringLiteral("Zuvelo"),
                                         tr("Kas soovite pilti lõigata? Olemasolevad mõõtmised kaovad jäädavalt."))) {
            ui.crop->setChecked(false);
            return;
        }
        // Switched off by click() so that setMeasure runs: it takes over a calibration in progress
        // and puts the scene into NoMode before the measures go.
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(ui.zoomLens), static_cast<QAbstractButton *>(ui.measureAngle),
                                        static_cast<QAbstractButton *>(ui.measureLine), static_cast<QAbstractButton *>(ui.measureCalibrate)}) {
            if (button->isChecked())
                button->click();
        }
        d->m_scene->clearMeasures();
        d->m_scene->clearFocus();
        d->m_scene->clearSelection();
        for (QWidget *tool : tools)
            tool->setEnabled(false);
        // A fresh transform without turn or mirroring, so the picture's axes agree with the view's
        // and the cut needs just a factor for each direction.
        QTransform fit;
        if (d->m_image.width() > 0 && d->m_image.height() > 0) {
            const QSize viewport = ui.pictureView->viewport()->size();
            const double scale = qMin(double(viewport.width()) / d->m_image.width(),
                                      double(viewport.height()) / d->m_image.height());
            fit.scale(scale, scale);
        }
        d->m_record.setParam("transform", transformBytes(fit));
        if (!showImage(true))
            return;
        ui.cropClear->setEnabled(true);
        ui.pictureView->setCursor(Qt::CrossCursor);
        return;
    }
    // The cut: the selection in view coordinates to pixels of the picture as loaded.
    const QRectF sceneRect = d->m_scene->sceneRect();
    if (sceneRect.width() > 0 && sceneRect.height() > 0 && !d->m_image.isNull()) {
        // Loaded pixels per scene pixel: a picture 3000 wide shown 900 wide gives 3.33, so a
        // selection starting at scene x 90 starts at pixel 300.
        const double sx = d->m_image.width() / sceneRect.width();
        const double sy = d->m_image.height() / sceneRect.height();
        const QRect band = d->m_rubberBand->geometry();
        QPointF topLeft = ui.pictureView->mapToScene(band.topLeft());
        QPointF bottomRight = ui.pictureView->mapToScene(band.bottomRight());
        topLeft.setX(qMax(0.0, topLeft.x()) * sx);
        topLeft.setY(qMax(0.0, topLeft.y()) * sy);
        bottomRight.setX(qMin(sceneRect.width(), bottomRight.x()) * sx);
        bottomRight.setY(qMin(sceneRect.height(), bottomRight.y()) * sy);
        // A QRect made from two points includes the second, so a selection reaching the right or
        // bottom edge comes out one pixel too far; the intersection takes that back. An empty cut
        // leaves the picture as it is.
        const QRect cut = QRect(topLeft.toPoint(), bottomRight.toPoint()).intersected(d->m_image.rect());
        if (!cut.isEmpty()) {
            d->m_image = d->m_image.copy(cut);
            if (!showImage(true))
                return;
            d->m_cropped = true;
        }
    }
    finish();
}

// Serves the view and the quadrant labels: it takes pictures dropped on them, starts the refit
// after a resize and shapes the crop selection. Handled drags return true and go no further; mouse
// events go on to the view as well, where the scene has no tool active while cropping.
bool PicturesDialog::eventFilter(QObject *watched, QEvent *event)
{
    PicturesDialogPrivate *d = m_d;
    Ui::PicturesDialog &ui = d->ui;
    QWidget *viewport = ui.pictureView->viewport();
    const bool dropTarget = watched == viewport || watched == ui.ortoPicture_1 || watched == ui.ortoPicture_2
        || watched == ui.ortoPicture_3 || watched == ui.ortoPicture_4;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (dropTarget) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (drag->mimeData()->hasFormat(QString::fromLatin1(ImageMime))) {
                drag->acceptProposedAction();
                return true;
            }
        }
        break;
    case QEvent::DragLeave:
        if (dropTarget) {
            event->accept();
            return true;
        }
        break;
    case QEvent::Drop:
        if (dropTarget) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasFormat(QString::fromLatin1(ImageMime))
                && !drop->mimeData()->data(QString::fromLatin1(ImageMime)).isEmpty()) {
                drop->acceptProposedAction();
                uchar sector = 0;
                // The quadrant is the last character of the label's name, so "ortoPicture_3" gives
                // 3; the viewport stands for 0, the single view.
                if (watched != viewport)
                    sector = uchar(watched->objectName().right(1).toUInt());
                setImage(sector);
                return true;
            }
        }
        break;
    case QEvent::Resize:
        if (watched == ui.pictureView || watched == viewport) {
            auto *resize = static_cast<QResizeEvent *>(event);
            // The first layout has no valid old size and is skipped. During a crop a new fit would
            // move the picture under the selection, and a zoom chosen by the user is left alone.
            if (resize->oldSize().isValid() && resize->oldSize() != resize->size() && !ui.crop->isChecked()
                && !d->m_image.isNull() && !d->m_userZoom)
                d->m_refitTimer->start(100);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched == viewport) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint pos = mouse->pos();
            QRubberBand *band = d->m_rubberBand;
            if (ui.crop->isChecked()) {
                if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                    // The corner that stays put while the other follows the mouse. A press within
                    // about 16 pixels of a corner of the band sets it to the opposite corner, so
                    // the selection is resized; elsewhere a new one begins.
                    d->m_cropAnchor = pos;
                    bool corner = false;
                    if (band->isVisible()) {
                        const QRect g = band->geometry();
                        const QList<QPair<QPoint, QPoint>> corners = {{g.topLeft(), g.bottomRight()},
                                                                      {g.bottomRight(), g.topLeft()},
                                                                      {g.topRight(), g.bottomLeft()},
                                                                      {g.bottomLeft(), g.topRight()}};
                        for (const auto &c : corners) {
                            if (QRect(c.first - QPoint(16, 16), QSize(32, 32)).contains(pos)) {
                                d->m_cropAnchor = c.second;
                                band->setGeometry(QRect(d->m_cropAnchor, pos).normalized());
                                corner = true;
                                break;
                            }
                        }
                    }
                    if (!corner)
                        band->setGeometry(QRect(pos, QSize()));
                    d->m_dragging = true;
                } else if (event->type() == QEvent::MouseMove) {
                    if (d->m_dragging) {
                        band->setGeometry(QRect(d->m_cropAnchor, pos).normalized());
                        // First shown by a move, so a press alone makes no selection; crop() takes
                        // a visible band as the sign that there is something to cut.
                        band->show();
                        d->m_dimmer->show();
                        d->m_dimmer->update();
                        ui.pictureView->setCursor(Qt::CrossCursor);
                    } else if (band->isVisible()) {
                        const QRect g = band->geometry();
                        auto near = [&pos](const QPoint &corner) {
                            return QRect(corner - QPoint(12, 12), QSize(24, 24)).contains(pos);
                        };
                        if (near(g.topLeft()) || near(g.bottomRight()))
                            ui.pictureView->setCursor(Qt::SizeFDiagCursor);
                        else if (near(g.topRight()) || near(g.bottomLeft()))
                            ui.pictureView->setCursor(Qt::SizeBDiagCursor);
                        else
                            ui.pictureView->setCursor(Qt::CrossCursor);
                    }
                } else if (event->type() == QEvent::MouseButtonRelease) {
                    d->m_dragging = false;
                }
            } else if (ui.zoomLens->isChecked()) {
                // The scene shows its lens from press to release, and the cursor would lie over
                // its middle.
                if (event->type() == QEvent::MouseButtonPress)
                    ui.pictureView->setCursor(Qt::BlankCursor);
                else if (event->type() == QEvent::MouseButtonRelease)
                    ui.pictureView->setCursor(Qt::CrossCursor);
            }
        }
        break;
    default:
        break;
    }
    return PersistentDialog::eventFilter(watched, event);
}

ZUVELO_WIRED_TABLE("PicturesSession", PicturesSession::installed())
