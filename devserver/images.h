#pragma once

// The stand-in server's patient pictures: the image lists of request 47 (five demo pictures for
// every patient: a 4000x3000 panoramic JPEG, intra-oral and cephalometric PNGs, a photo and a
// document) and the files and thumbnails of request 46, found by "id" or "uuid" (both echoed);
// a picture without a stored thumbnail gets one scaled from its file.

#include "data/records/image.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>

#include <functional>

class DevServer;

class ImageBank : public QObject
{
    Q_OBJECT

public:
    static ImageBank *of(DevServer &server);

    // Stores a picture of a patient (its id must be new); an empty thumbnail is scaled on demand.
    void add(quint32 patientId, const Data::Image &image, const QByteArray &file,
             const QByteArray &thumbnail = QByteArray());
    Data::ImageList imagesOf(quint32 patientId);
    // The bytes of a demo picture kind, made once: "pano" (4000x3000 JPEG), "intra", "ceph", "photo".
    static QByteArray demoFile(const QByteArray &kind);

    struct Entry
    {
        Data::Image image;
        QByteArray file;
        std::function<QByteArray()> makeFile;
        QByteArray thumbnail;
    };
    Entry *find(quint32 id, const QByteArray &uuid);
    static QByteArray scaledThumbnail(const QByteArray &file);

private:
    explicit ImageBank(DevServer &server);
    void addDemoImages(quint32 patientId);

    QHash<quint32, QList<quint32>> m_byPatient;
    QHash<quint32, Entry> m_entries;
};

void installImages(DevServer &server);
