#pragma once

#include "data/records/image.h"
#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QTransform>
#include <QVector>

#include <memory>

// The images of one patient or visit as the server delivered them, shown as thumbnail tiles
// filtered by tooth and image type, newest first. The model sends nothing itself: it asks its
// owner for thumbnails (requestThumbnail) and takes the answers through its slots.
class ImageModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ImageModel(QObject *parent = nullptr);
    ~ImageModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    void clear();
    Data::ImageList images() const;
    // 0: every stored image; otherwise those of that type, whatever the filter shows.
    int count(uchar typeId) const;
    uchar toothFilter() const { return m_toothFilter; }
    uchar typeFilter() const { return m_typeFilter; }
    QString typeName(int typeId) const { return m_typeNames.value(uchar(typeId)); }
    // The request that fetches the full file of the image at `index`.
    static Data::Request imageRequest(const QModelIndex &index);

    // Where thumbnail files go: the session's owner-only temporary folder (the application
    // sets it at start-up; until then one is prepared below the system's temporary folder).
    static void setTemporaryFolder(const QString &folder);
    static QString temporaryFolder();

public slots:
    void addItem(const Data::Image &item);
    void changedItem(uint id, const Data::Image &item);
    void removeItem(const Data::Image &item);
    void setFilter(uchar toothId, uchar typeId);
    void setList(const Data::Response &list);
    void setThumbnail(const Data::Response &image);

signals:
    void requestThumbnail(const Data::Image &image);
    void imagesReceived();

private:
    using Stored = std::shared_ptr<Data::Image>;

    void applyFilter();
    void askThumbnail(const Stored &image);
    int rowOf(const Data::Image *image) const;
    static QTransform orientationOf(const Data::Image &image);
    QPixmap tile(const Data::Image &image) const;
    QPixmap textTile(const QString &text) const;
    QString toolTip(const Data::Image &image) const;
    void dropCached(const QString &path) const;

    QPixmap m_noPreviewPixmap;
    QPixmap m_loadingPixmap;
    // Rows point into the stored images, which never move: a row stays valid while its image is stored.
    QVector<Stored> m_rows;
    QVector<Stored> m_images;
    uchar m_toothFilter = 0;
    uchar m_typeFilter = 7;
    QHash<uchar, QString> m_typeNames;
    // Images whose thumbnail was asked for and not answered yet.
    QSet<const Data::Image *> m_pendingThumbnails;
    struct CachedTile
    {
        QDateTime modified;
        qint64 size = 0;
        QTransform orientation;
        QPixmap pixmap;
    };
    // Decoded thumbnails by file: painting a strip must not decode files again.
    mutable QHash<QString, CachedTile> m_tiles;
};
