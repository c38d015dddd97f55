/*
 * Lists pictures for a view, filtered by type and tooth, and paints their thumbnail tiles.
 * m_images holds the received pictures and m_rows shares the same objects for the rows shown, so a
 * change made through one is seen through both. setList() fills m_images, applyFilter() builds
 * m_rows and asks for missing thumbnails with requestThumbnail, and setThumbnail() writes the
 * answer to a temporary file and has the row repainted. tile() reads that file and caches the
 * result by path, so replacing or removing a file goes with dropCached() while the model lives.
 */
#include "client/src/pictures/imagemodel.h"

#include "client/src/cache/tempfolder.h"
#include "client/src/link/socket.h"
#include "client/src/pictures/picturedecode.h"
#include "client/src/pictures/picturesdialog.h"
#include "data/stream/requesttype.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSize>
#include <QTemporaryFile>

#include <algorithm>

namespace {

const char *const MimeType = "application/x-data_image";

// Built on first use, so it is ready whichever function asks first, and returned by reference so
// that callers can assign to it.
QString &folderSetting()
{
    static QString folder;
    return folder;
}

// Thumbnails left by a model that was never destroyed (a crash aside, the program's end) go at exit.
void removeThumbnails()
{
    const QString folder = folderSetting();
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("thumb-*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        dir.remove(name);
}

void removeThumbnailsAtExit()
{
    // The flag keeps the routine from being added again at each call; Qt runs it when the
    // application object is destroyed.
    static bool registered = false;
    if (!registered) {
        registered = true;
        qAddPostRoutine(removeThumbnails);
    }
}

QString userName()
{
    QString name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name;
}

} // namespace

ImageModel::ImageModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Painting on a pixmap needs a QGuiApplication, so the model can only be constructed after one
    // exists.
    m_noPreviewPixmap = textTile(tr("Eelvaade\npuudub"));
    m_loadingPixmap = textTile(tr("Laen\neelvaadet"));
    m_typeNames = {
        {0, tr("Puudu")},
        {1, tr("Intraoraalne")},
        {2, tr("Panoraam")},
        {3, tr("Külgülesvõte")},
        {4, tr("Digipilt")},
        {5, tr("Muu")},
        {10, tr("Rindkerest loom külili")},
        {11, tr("Rindkerest loom selili")},
        {12, tr("DV Rindkerest loom rinnaku peal")},
    };
}

ImageModel::~ImageModel()
{
    // The thumbnails are patient pictures: they go with the model.
    for (const Stored &image : qAsConst(m_images)) {
        if (!image->thumbnailPath().isEmpty())
            QFile::remove(image->thumbnailPath());
    }
}

void ImageModel::setTemporaryFolder(const QString &folder)
{
    folderSetting() = folder;
    removeThumbnailsAtExit();
}

// The folder is checked at each call, so one that was deleted while the program runs is prepared
// anew.
QString ImageModel::temporaryFolder()
{
    QString &folder = folderSetting();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = prepareTemporaryFolder(QDir::tempPath(), userName());
    removeThumbnailsAtExit();
    return folder;
}

QPixmap ImageModel::textTile(const QString &text) const
{
    QPixmap pixmap(100, 100);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    return pixmap;
}

int ImageModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a picture, and pictures have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

Qt::ItemFlags ImageModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList ImageModel::mimeTypes() const
{
    return {QString::fromLatin1(MimeType)};
}

QMimeData *ImageModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty() || mimeTypes().isEmpty())
        return nullptr;
    // The ids go out as comma-separated text: pictures 12 and 15 give "12,15," and the chop below
    // leaves "12,15". With no usable index the text stays empty and the chop does nothing.
    QByteArray ids;
    for (const QModelIndex &index : indexes) {
        if (!index.isValid() || index.row() >= m_rows.size())
            continue;
        ids += QByteArray::number(m_rows.at(index.row())->id()) + ',';
    }
    ids.chop(1);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(MimeType), ids);
    return mime;
}

QVariant ImageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    // A reference to the stored object, not a copy: tile() looks the picture up in
    // m_pendingThumbnails by its address.
    const Data::Image &image = *m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // A picture of 3 May 2024 with the tooth list "36" is labelled "05.24 36"; without teeth
        // it is labelled "03.05.2024".
        const QByteArray teeth = image.param("toothList");
        if (!teeth.isEmpty())
            return QStringLiteral("%1 %2").arg(image.createDate().toString(QStringLiteral("MM.yy")),
                                               QString::fromUtf8(teeth));
        return image.createDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    case Qt::DecorationRole:
        return tile(image);
    case Qt::ToolTipRole:
        return toolTip(image);
    case Qt::ForegroundRole:
        return QColor(Qt::white);
    case Qt::SizeHintRole:
        return QSize(110, 140);
    case Qt::UserRole:
        return QVariant::fromValue(image);
    default:
        return QVariant();
    }
}

// The quarter turns and mirroring of the image's stored view, without its zoom and place: the
// tile shows the picture the way it opens.
QTransform ImageModel::orientationOf(const Data::Image &image)
{
    const QTransform view = PicturesDialog::withoutZoom(PicturesDialog::transformOf(image));
    // Rounding turns the tiny remainders of a computed quarter turn into exact 0, 1 or -1, so that
    // the comparison with a cached orientation and isIdentity() work. The shift is left at 0
    // because QImage::transformed() places its result by itself.
    return QTransform(qRound(view.m11()), qRound(view.m12()), qRound(view.m21()), qRound(view.m22()), 0, 0);
}

// A picture with a thumbnail path gets a 100 x 100 tile from that file; one with a null path gets
// a text tile or a standing placeholder. The orientation is part of the cache check, so turning a
// picture repaints its tile although the file is the same.
QPixmap ImageModel::tile(const Data::Image &image) const
{
    const QString path = image.thumbnailPath();
    if (!path.isNull()) {
        // The thumbnail files are this model's own: it drops a file's tile whenever it writes or
        // removes the file, so a painted tile costs no file-system call.
        const QTransform orientation = orientationOf(image);
        auto cached = m_tiles.constFind(path);
        if (cached != m_tiles.constEnd() && cached->orientation == orientation)
            return cached->pixmap;
        QPixmap canvas(100, 100);
        canvas.fill(Qt::black);
        const QFileInfo info(path);
        // A missing file gives a black tile that is not cached, so the next paint looks for the
        // file again. A file that is there but cannot be decoded also gives a black tile, and that
        // one is cached.
        if (path.isEmpty() || !info.isFile())
            return canvas;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            file.close();
            QImage decoded = decodePicture(bytes);
            if (!orientation.isIdentity() && !decoded.isNull())
                decoded = decoded.transformed(orientation);
            const QPixmap picture = QPixmap::fromImage(decoded);
            if (!picture.isNull()) {
                QPainter painter(&canvas);
                // Centred without scaling: an 80 x 60 picture is drawn at (10, 20), while one 120
                // wide starts at -10 and loses 10 pixels on either side.
                painter.drawPixmap(QPointF(50 - picture.width() / 2.0, 50 - picture.height() / 2.0), picture);
            }
        }
        m_tiles.insert(path, CachedTile{info.lastModified(), info.size(), orientation, canvas});
        return canvas;
    }
    // From here there is no thumbnail file. A short description or a format is shown as text even
    // while a request is pending; the loading tile is left for pictures with neither.
    const QByteArray format = image.param("format");
    const QByteArray fileName = image.param("fName");
    if (!image.shortDesc().isEmpty())
        return textTile(tr("%1\n\nFail: %2")
                            .arg(image.shortDesc(), QString::fromUtf8(fileName.isEmpty() ? format : fileName)));
    if (!format.isEmpty()) {
        if (!fileName.isEmpty())
            return textTile(tr("%1\n\nFail: %2").arg(image.shortDesc(), QString::fromUtf8(fileName)));
        return textTile(tr("Eelvaade\npuudub\n\nFail: %1").arg(QString::fromUtf8(format)));
    }
    if (m_pendingThumbnails.contains(&image))
        return m_loadingPixmap;
    return m_noPreviewPixmap;
}

QString ImageModel::toolTip(const Data::Image &image) const
{
    QStringList lines;
    if (!image.shortDesc().isEmpty())
        lines << tr("Lühikirjeldus: ") + image.shortDesc();
    // A type without an entry in m_typeNames leaves the name blank.
    lines << tr("Tüüp: ") + m_typeNames.value(uchar(image.typeId()));
    if (image.typeId() == 5) {
        if (!image.param("format").isEmpty())
            lines << tr("Faili tüüp: ") + QString::fromUtf8(image.param("format"));
        if (!image.param("fName").isEmpty())
            lines << tr("Faili nimi: ") + QString::fromUtf8(image.param("fName"));
    }
    if (!image.param("toothList").isEmpty())
        lines << tr("Hambad: ") + QString::fromUtf8(image.param("toothList"));
    if (!image.createDate().isNull())
        lines << tr("Kuupäev: ") + image.createDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (!image.company().isEmpty())
        lines << tr("Firma: ") + image.company();
    if (!image.param("uuid").isEmpty())
        lines << tr("UUID: ") + QString::fromUtf8(image.param("uuid"));
    if (!image.longDesc().isEmpty())
        lines << tr("Kommentaar: ") + image.longDesc();
    if (image.params().contains("romexis"))
        lines << QStringLiteral("Romexis");
    // The setting is looked up only for pictures whose PP parameter is "true".
    if (image.param("PP") == "true"
        && Socket::value("images/Pildipank", Data::FirmLevel, false).toBool())
        lines << QStringLiteral("See pilt on edastatud riiklikku Pildipanka");
    return lines.join(QLatin1Char('\n'));
}

// Empties only the rows shown. m_images and the thumbnail files stay, so the next applyFilter()
// brings the rows back.
void ImageModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

Data::ImageList ImageModel::images() const
{
    Data::ImageList list;
    for (const Stored &image : m_images)
        list.append(*image);
    return list;
}

// Counts in m_images, so the current filter does not change the result. Here type 0 means the
// total, unlike in setFilter(), where 7 lets every type through and 0 selects pictures of type 0.
int ImageModel::count(uchar typeId) const
{
    if (typeId == 0)
        return m_images.size();
    return int(std::count_if(m_images.cbegin(), m_images.cend(),
                             [typeId](const Stored &image) { return image->typeId() == typeId; }));
}

Data::Request ImageModel::imageRequest(const QModelIndex &index)
{
    // The picture is a copy taken through data(), so the index may also come from a proxy model
    // that passes the role on.
    const Data::Image image = index.data(Qt::UserRole).value<Data::Image>();
    Data::Request request(Data::ImageType, QString());
    request.setParameter(QStringLiteral("id"), uint(image.id()));
    request.setParameter(QStringLiteral("uuid"), QVariant(image.param("uuid")));
    request.setParameter(QStringLiteral("format"), QVariant(image.param("format")));
    request.setParameter(QStringLiteral("fName"), QVariant(image.param("fName")));
    request.setParameter(QStringLiteral("thumbnail"), false);
    return request;
}

// Compares addresses, not ids, since several new pictures may share id 0. Gives -1 for a picture
// the filter hides.
int ImageModel::rowOf(const Data::Image *image) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).get() == image)
            return row;
    }
    return -1;
}

void ImageModel::askThumbnail(const Stored &image)
{
    // One request at a time per image: filtering again while the answer is on its way asks nothing.
    if (m_pendingThumbnails.contains(image.get()))
        return;
    // Marked before the signal goes out, so that an answer arriving while the signal is still
    // being handled finds the mark and can clear it.
    m_pendingThumbnails.insert(image.get());
    emit requestThumbnail(*image);
}

void ImageModel::applyFilter()
{
    beginResetModel();
    m_rows.clear();
    // The tooth number is sought as text: filter 36 shows pictures whose toothList contains "36".
    // Filter 0 shows them whatever their teeth.
    const QByteArray tooth = QByteArray::number(m_toothFilter);
    for (const Stored &image : qAsConst(m_images)) {
        const bool type = m_typeFilter == 7 || image->typeId() == m_typeFilter;
        const bool teeth = m_toothFilter == 0 || image->param("toothList").contains(tooth);
        if (type && teeth)
            m_rows.append(image);
    }
    endResetModel();
    // Asking emits a signal, and its receiver may call back into the model and change m_rows. The
    // loop runs over its own copy, which also keeps the pictures alive.
    const QVector<Stored> rows = m_rows;
    for (const Stored &image : rows) {
        if (image->thumbnailPath().isEmpty())
            askThumbnail(image);
    }
}

void ImageModel::setFilter(uchar toothId, uchar typeId)
{
    m_toothFilter = toothId;
    m_typeFilter = typeId;
    applyFilter();
}

// A picture whose id is already held is ignored; id 0 is not compared, so several unsaved pictures
// can be added. The new one is shown in the first row whatever the filter, until applyFilter()
// next runs.
void ImageModel::addItem(const Data::Image &item)
{
    if (item.id() != 0) {
        for (const Stored &image : qAsConst(m_images)) {
            if (image->id() == item.id())
                return;
        }
    }
    auto stored = std::make_shared<Data::Image>(item);
    m_images.append(stored);
    // The announced range must match the prepend below: one new row at position 0.
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(stored);
    endInsertRows();
    if (item.param("format").isEmpty())
        askThumbnail(stored);
}

// The id is the one the picture has had so far; the item may bring a new one. The stored object is
// changed in place, so its thumbnail path and any pending request stay valid. The filter is not
// run again: a picture whose type changed keeps its row until the next applyFilter().
void ImageModel::changedItem(uint id, const Data::Image &item)
{
    for (const Stored &image : qAsConst(m_images)) {
        if (uint(image->id()) != id)
            continue;
        image->setId(quint32(item.id()));
        image->setShortDesc(item.shortDesc());
        image->setLongDesc(item.longDesc());
        image->setParams(item.params());
        image->setTypeId(item.typeId());
        image->setCreateDate(item.createDate());
        image->setSaveDate(item.saveDate());
        const int row = rowOf(image.get());
        if (row >= 0)
            emit dataChanged(index(row), index(row));
        return;
    }
}

void ImageModel::removeItem(const Data::Image &item)
{
    const QByteArray uuid = item.param("uuid");
    // The uuid decides when the item has one; the id is compared only without it.
    auto match = std::find_if(m_images.begin(), m_images.end(), [&](const Stored &image) {
        return uuid.isEmpty() ? image->id() == item.id() : image->param("uuid") == uuid;
    });
    if (match == m_images.end())
        return;
    // The mark must go before the object does: a later picture could be allocated at the same
    // address and would then seem to be already asked for.
    m_pendingThumbnails.remove(match->get());
    // Its thumbnail is a patient's picture: it goes with the image.
    const QString thumbnail = (*match)->thumbnailPath();
    dropCached(thumbnail);
    if (!thumbnail.isEmpty())
        QFile::remove(thumbnail);
    // The iterator is invalid from here on. m_rows still shares the object until applyFilter()
    // rebuilds the rows.
    m_images.erase(match);
    applyFilter();
}

void ImageModel::setList(const Data::Response &list)
{
    const Data::ImageList received = list.data().value<Data::ImageList>();
    // Rows are emptied inside this reset and filled again by the one in applyFilter(), so the
    // sorting in between happens while views see no rows.
    beginResetModel();
    m_rows.clear();
    for (const Stored &image : qAsConst(m_images)) {
        if (!image->thumbnailPath().isEmpty()) {
            dropCached(image->thumbnailPath());
            QFile::remove(image->thumbnailPath());
        }
    }
    m_pendingThumbnails.clear();
    m_images.clear();
    for (const Data::Image &image : received)
        m_images.append(std::make_shared<Data::Image>(image));
    endResetModel();
    // Newest first; pictures without a valid date go last, and equal dates keep the server's order.
    std::stable_sort(m_images.begin(), m_images.end(), [](const Stored &a, const Stored &b) {
        const bool aValid = a->createDate().isValid();
        const bool bValid = b->createDate().isValid();
        if (aValid != bValid)
            return aValid;
        // Two undated pictures must compare as equal; a sort needs an ordering in which neither
        // comes before the other.
        if (!aValid)
            return false;
        return a->createDate().toMSecsSinceEpoch() > b->createDate().toMSecsSinceEpoch();
    });
    applyFilter();
    emit imagesReceived();
}

// Takes the server's answer for one picture. A failed or empty answer still clears the pending
// mark, so the tile stops showing as loading and a later applyFilter() asks again. An answer for a
// picture no longer held is dropped.
void ImageModel::setThumbnail(const Data::Response &answer)
{
    const uint id = answer.parameter(QStringLiteral("id")).toUInt();
    const QByteArray uuid = answer.parameter(QStringLiteral("uuid")).toByteArray();
    Stored found;
    for (const Stored &image : qAsConst(m_images)) {
        // Id 0 and an empty uuid match nothing, or an answer lacking one of them could land on an
        // unsaved picture.
        if ((id != 0 && uint(image->id()) == id) || (!uuid.isEmpty() && image->param("uuid") == uuid)) {
            found = image;
            break;
        }
    }
    if (!found)
        return;
    m_pendingThumbnails.remove(found.get());
    const QByteArray bytes = answer.data().toByteArray();
    const int row = rowOf(found.get());
    if (answer.status() == Data::StatusSuccess && !bytes.isEmpty()) {
        const QString folder = temporaryFolder();
        if (!folder.isEmpty()) {
            QTemporaryFile file(folder + QStringLiteral("/thumb-XXXXXX"));
            // The file must outlive this local object. It is deleted later with its picture, with
            // the model, or at exit by removeThumbnails(), which finds it by the "thumb-" prefix.
            file.setAutoRemove(false);
            if (file.open()) {
                if (file.write(bytes) > 0) {
                    // A second answer for the same image replaces the first file.
                    if (!found->thumbnailPath().isEmpty() && found->thumbnailPath() != file.fileName()) {
                        dropCached(found->thumbnailPath());
                        QFile::remove(found->thumbnailPath());
                    }
                    found->setThumbnailPath(file.fileName());
                }
                file.close();
            }
        }
    }
    // Announced after the file is closed, so that a repaint reads the complete thumbnail and not a
    // part still in the write buffer.
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

void ImageModel::dropCached(const QString &path) const
{
    if (!path.isEmpty())
        m_tiles.remove(path);
}
