#pragma once

// The stand-in server's patient pictures: the image lists of request 47 (five demo pictures for
// every patient: a 4000x3000 panoramic JPEG, intra-oral and cephalometric PNGs, a photo and a
// document) and the files and thumbnails of request 46, found by "id" or "uuid" (both echoed);
// a picture without a stored thumbnail gets one scaled from its file. Request 46 also stores
// (8), changes (6) and deletes (7) pictures: a picture forwarded to the image bank ("PP") needs a
// valid personal code and doctor codes, and a delete is refused unless the user is a manager or administrator
// or saved the picture within `visitDays` days of the server's clock; never a Romexis picture.
// Forwarded pictures make the image-bank log (47 with "fetchLogs"); 120 counts the microscope's
// accession numbers per day; 25 with "xrayDoctorId" lists a doctor's visits of a date range.

#include "data/records/image.h"
#include "devserver/storedrecords.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

class DevServer;
class Store;

class ImageBank : public QObject
{
    Q_OBJECT

public:
    static ImageBank *of(DevServer &server);
    ~ImageBank() override;

    // Adds a picture of a patient (its id must be new), as the demo ones, for this run only: the
    // pictures of tests and benchmarks. An empty thumbnail is scaled on demand.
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
    // Stores a new picture for its patient: a new id and uuid, the saver and the server's time.
    Data::Image store(Data::Image image, quint32 userId, const QDateTime &now, const QByteArray &file,
                      const QByteArray &thumbnail);
    bool remove(quint32 id, const QByteArray &uuid);
    // Keeps a changed picture's record (its file stays).
    void keep(const Entry &entry);
    // The pictures forwarded to the image bank, of one patient or (0) of all.
    Data::ImageList logs(quint32 patientId) const;
    // The next value of a counter ("type", "var"), from 1.
    int nextCount(const QString &type, const QString &var);

    // Days within which users neither managers nor administrators may delete the pictures they saved.
    int visitDays = 2;
    // Tests: the next save fails with this exception name (and its message).
    QString failNextSave;

private:
    void addDemoImages(quint32 patientId);
    // Writes that the patients listed since were shown the demo pictures.
    void noteShown();
    void keepNew(const Entry &entry);
    // Kept in the server's store: the pictures stored or changed through it (records, files
    // and thumbnails by id), the ids deleted (demo ones too), the image-bank log and the counters.
    // The demo pictures themselves are made again, the same, for a patient's first list.
    StoredCounter m_nextId;
    StoredMap<quint32, Data::Image> m_log;
    StoredMap<QString, int> m_counters;
    StoredMap<quint32, Data::Image> m_keptImages;
    StoredMap<quint32, QByteArray> m_keptFiles;
    StoredMap<quint32, QByteArray> m_keptThumbnails;
    StoredMap<quint32, bool> m_removed;
    // Patients whose pictures began with the demo ones (true) or with pictures added before
    // any list (false); the demo pictures are made again once per run.
    StoredMap<quint32, bool> m_demoPatients;
    QSet<quint32> m_demoMade;
    // Listed, shown the demo pictures, and not yet written so.
    QSet<quint32> m_shownUnwritten;
    QTimer m_noteTimer;
    Store *m_store = nullptr;

    explicit ImageBank(DevServer &server);

    QHash<quint32, QList<quint32>> m_byPatient;
    QHash<quint32, Entry> m_entries;
};

void installImages(DevServer &server);
