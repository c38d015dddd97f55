/*
 * Keeps the patients' pictures, answers the requests that list, open, add, change and delete them,
 * and also serves the counters and the X-ray room's list of visits. Pictures are held in
 * m_entries, with m_byPatient giving each patient's order, and the kept maps attached to the store
 * bring them back after a restart. A patient without recorded pictures gets a set of drawn demo
 * pictures on the first listing; their files are made only when opened. Since listing must not
 * write, the fact that they were shown waits in m_shownUnwritten until noteShown() or the next
 * store() for that patient records it.
 */
#include "devserver/images.h"

#include "devserver/imagebank.h"

#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/appointments.h"
#include "devserver/store.h"
#include "devserver/writechecks.h"
#include "data/records/appoint.h"
#include "data/records/patient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QUuid>

#include <cmath>

namespace {

// An X-ray-like picture: a dark field, a lighter jaw arch and bright teeth.
QImage xray(const QSize &size, int teeth)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient field(image.rect().center(), size.width() * 0.6);
    field.setColorAt(0, QColor(70, 70, 70));
    field.setColorAt(1, QColor(10, 10, 10));
    painter.fillRect(image.rect(), field);
    const double w = size.width(), h = size.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(110, 110, 110));
    painter.drawEllipse(QRectF(w * 0.1, h * 0.15, w * 0.8, h * 0.7));
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QRectF(w * 0.2, h * 0.3, w * 0.6, h * 0.4));
    // Two rows of teeth, the upper one starting at 0.28 of the height and the lower at 0.58, each
    // tooth 0.14 high before the arch shifts it.
    for (int row = 0; row < 2; ++row) {
        const double y = row == 0 ? h * 0.28 : h * 0.58;
        for (int i = 0; i < teeth; ++i) {
            const double x = w * 0.15 + i * (w * 0.7 / teeth);
            // Bends the row into an arch: the shift is largest in the middle and smallest at the
            // ends, upwards for the upper row and downwards for the lower. With 4 teeth the first
            // moves by sin(22.5°) * 0.06, about 0.023 of the height, and the second by about
            // 0.055.
            const double arch = std::sin(M_PI * (i + 0.5) / teeth) * h * 0.06 * (row == 0 ? -1 : 1);
            QLinearGradient tooth(0, y, 0, y + h * 0.14);
            tooth.setColorAt(0, QColor(235, 235, 235));
            tooth.setColorAt(1, QColor(150, 150, 150));
            painter.setBrush(tooth);
            // Each tooth is narrower than its slot by 0.004 of the width on either side, which
            // leaves a dark gap. With 16 teeth a slot is 0.04375 of the width and the tooth
            // 0.03575.
            painter.drawRoundedRect(QRectF(x + w * 0.004, y + arch, w * 0.7 / teeth - w * 0.008, h * 0.14), w * 0.006,
                                    w * 0.006);
        }
    }
    // The side markers are drawn as strokes, not text: the stand-in has no GUI and so no fonts,
    // and text drawn without them brings the program down.
    const double mark = h * 0.03;
    const double top = h * 0.9;
    // The pen is at least one pixel wide, so that the markers stay visible in a small picture.
    QPen pen(QColor(200, 200, 200), qMax(1.0, mark * 0.12));
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath right;
    const double left = w * 0.02;
    // The letter R in one path: the stem upwards, the bowl, then the leg after a move.
    right.moveTo(left, top + mark);
    right.lineTo(left, top);
    right.lineTo(left + mark * 0.3, top);
    // Half a circle clockwise from its top to its bottom. The arc's box starts at 0.05 of the mark
    // and is 0.5 wide, so its top lies at 0.3, just where the line before it ended; another box
    // would add a joining line.
    right.arcTo(QRectF(left + mark * 0.05, top, mark * 0.5, mark * 0.5), 90, -180);
    right.lineTo(left, top + mark * 0.5);
    right.moveTo(left + mark * 0.25, top + mark * 0.5);
    right.lineTo(left + mark * 0.6, top + mark);
    painter.drawPath(right);
    const double end = w * 0.98;
    // The letter L, placed from its right end so that it stays inside the right edge.
    QPainterPath leftSide;
    leftSide.moveTo(end - mark * 0.6, top);
    leftSide.lineTo(end - mark * 0.6, top + mark);
    leftSide.lineTo(end, top + mark);
    painter.drawPath(leftSide);
    return image;
}

QImage photo(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(240, 200, 190));
    sky.setColorAt(1, QColor(170, 60, 70));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 245, 235));
    const double w = size.width(), h = size.height();
    // Eight teeth at steps of 0.095 of the width, each 0.085 wide: the first starts at 0.12 and
    // the last ends at 0.87.
    for (int i = 0; i < 8; ++i)
        painter.drawRoundedRect(QRectF(w * (0.12 + i * 0.095), h * 0.35, w * 0.085, h * 0.3), w * 0.02, w * 0.02);
    return image;
}

QByteArray encodeImage(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Guards the map of finished demo files in demoFile(). It is held during the drawing too, so that
// two threads asking for the same kind do not both draw it.
QMutex demoMutex;

} // namespace

ImageBank::ImageBank(DevServer &server)
    : QObject(&server)
{
    // of() finds the bank by this name. A different name here would give every caller a new bank
    // over the same stored maps.
    setObjectName(QStringLiteral("images"));
    m_noteTimer.setSingleShot(true);
    connect(&m_noteTimer, &QTimer::timeout, this, &ImageBank::noteShown);
    Store *store = m_store = server.store();
    m_nextId.attach(store, QStringLiteral("pictureIds"), 900001);
    m_log.attach(store, QStringLiteral("pictureBankLog"));
    m_counters.attach(store, QStringLiteral("pictureCounters"));
    m_keptImages.attach(store, QStringLiteral("pictures"));
    m_keptFiles.attach(store, QStringLiteral("pictureFiles"));
    m_keptThumbnails.attach(store, QStringLiteral("pictureThumbnails"));
    m_removed.attach(store, QStringLiteral("removedPictures"));
    m_demoPatients.attach(store, QStringLiteral("demoPicturePatients"));
    // The stored pictures are loaded before the demo pictures below: addDemoImages() leaves the
    // record of an id it finds here and only supplies the file. In the other order a changed demo
    // picture would be listed twice.
    for (const Data::Image &image : m_keptImages) {
        const quint32 id = quint32(image.id());
        m_entries.insert(id, Entry{image, m_keptFiles.value(id), nullptr, m_keptThumbnails.value(id)});
        m_byPatient[quint32(image.patientId())].append(id);
    }
    // A client that listed a patient's pictures before a restart opens and changes them after it
    // without asking the list again: the demo pictures it was shown are there from the start
    // (their files are still made when first asked).
    for (auto it = m_demoPatients.cbegin(); it != m_demoPatients.cend(); ++it) {
        // Marked as made whatever the value is. False means that the patient has pictures of his
        // own and gets no demo ones; true means that the demo pictures were shown and must exist
        // again.
        m_demoMade.insert(it.key());
        if (it.value())
            addDemoImages(it.key());
    }
}

ImageBank::~ImageBank()
{
    // A server that stops before its note's turn has come still keeps that the demo pictures were
    // shown: a client opens them after the restart without listing them again.
    m_noteTimer.stop();
    noteShown();
}

// Writes the record alone, which is enough after a change because a change leaves the file and
// thumbnail as they were. For a demo picture it means that its file is not stored and is drawn
// again after a restart.
void ImageBank::keep(const Entry &entry)
{
    m_keptImages.insert(quint32(entry.image.id()), entry.image);
}

// Writes a new picture with its file, all within one StoreBatch that lives to the end of the
// function. An empty thumbnail is not stored; it is scaled from the file when first asked for.
void ImageBank::keepNew(const Entry &entry)
{
    const quint32 id = quint32(entry.image.id());
    StoreBatch batch(m_store);
    m_removed.remove(id);
    m_keptImages.insert(id, entry.image);
    m_keptFiles.insert(id, entry.file);
    if (!entry.thumbnail.isEmpty())
        m_keptThumbnails.insert(id, entry.thumbnail);
}

ImageBank *ImageBank::of(DevServer &server)
{
    if (auto *existing = server.findChild<ImageBank *>(QStringLiteral("images"), Qt::FindDirectChildrenOnly))
        return existing;
    return new ImageBank(server);
}

// Each kind is drawn once and the bytes are then shared by the demo pictures of all patients and
// all banks in the program. An unknown kind gives empty bytes.
QByteArray ImageBank::demoFile(const QByteArray &kind)
{
    static QHash<QByteArray, QByteArray> made;
    QMutexLocker lock(&demoMutex);
    auto found = made.constFind(kind);
    if (found != made.constEnd())
        return *found;
    QByteArray bytes;
    if (kind == "pano")
        bytes = encodeImage(xray(QSize(4000, 3000), 16), "JPG", 85);
    else if (kind == "intra")
        bytes = encodeImage(xray(QSize(1200, 900), 4).convertToFormat(QImage::Format_Grayscale8), "PNG");
    else if (kind == "ceph")
        bytes = encodeImage(xray(QSize(2000, 1600), 8), "PNG");
    else if (kind == "photo")
        bytes = encodeImage(photo(QSize(1600, 1200)), "JPG", 90);
    made.insert(kind, bytes);
    return bytes;
}

QByteArray ImageBank::scaledThumbnail(const QByteArray &file)
{
    const QImage image = QImage::fromData(file);
    if (image.isNull())
        return QByteArray();
    // The picture is fitted into 100 by 100 with its proportions kept: 4000 by 3000 becomes 100 by
    // 75. Bytes that are no picture, such as the demo PDF, have already returned empty above.
    return encodeImage(image.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation), "PNG");
}

void ImageBank::add(quint32 patientId, const Data::Image &image, const QByteArray &file, const QByteArray &thumbnail)
{
    Data::Image stored = image;
    stored.setPatientId(patientId);
    // A patient whose first picture comes in this way is recorded with false, so a later listing
    // adds no demo pictures. One who was already shown them keeps that standing, whether it is
    // written yet or not. The picture itself goes into memory only, not into the kept maps.
    if (!m_demoPatients.contains(patientId) && !m_shownUnwritten.contains(patientId))
        m_demoPatients.insert(patientId, false);
    m_entries.insert(quint32(stored.id()), Entry{stored, file, nullptr, thumbnail});
    m_byPatient[patientId].append(quint32(stored.id()));
}

void ImageBank::addDemoImages(quint32 patientId)
{
    const QDateTime now = QDateTime::currentDateTime();
    struct Demo
    {
        int typeId;
        const char *kind;
        const char *format;
        const char *teeth;
        int daysAgo;
        const char *shortDesc;
    };
    const Demo demos[] = {
        {2, "pano", "jpg", "", 30, ""},
        {1, "intra", "png", "11,21", 10, ""},
        {4, "photo", "jpg", "14", 5, ""},
        {3, "ceph", "png", "", 60, ""},
        {5, "document", "pdf", "", 2, "Saatekiri"},
    };
    int k = 1;
    for (const Demo &demo : demos) {
        Data::Image image;
        // The id follows from the patient and the place in the table: patient 12 has 1201 to 1205.
        // It must come out the same after a restart, since clients and the stored changes and
        // removals refer to it. Reordering the table would attach those to other pictures.
        const quint32 id = patientId * 100 + quint32(k);
        image.setId(id);
        image.setPatientId(patientId);
        image.setTypeId(demo.typeId);
        // The dates count back from the moment the pictures are made, so an unchanged demo picture
        // is equally old after every restart.
        image.setCreateDate(now.addDays(-demo.daysAgo));
        image.setSaveDate(now.addDays(-demo.daysAgo));
        image.setShortDesc(QString::fromUtf8(demo.shortDesc));
        // A version 5 UUID is computed from the name, here the id, so it too is the same after a
        // restart; a random one would break a client that opens the picture by uuid.
        image.setParam("uuid", QUuid::createUuidV5(QUuid(), QStringLiteral("demo-%1").arg(id)).toByteArray(QUuid::WithoutBraces));
        if (*demo.teeth)
            image.setParam("toothList", demo.teeth);
        Entry entry;
        if (demo.typeId == 5) {
            image.setParam("format", demo.format);
            image.setParam("fName", "saatekiri.pdf");
            entry.file = QByteArrayLiteral("%PDF-1.4\n% Zuvelo demo\n%%EOF\n");
        } else {
            const QByteArray kind(demo.kind);
            // Only the recipe is stored here, and the drawing waits until the picture is opened.
            // The kind is captured by value because the function outlives this loop.
            entry.makeFile = [kind] { return ImageBank::demoFile(kind); };
        }
        entry.image = image;
        // Counted up before the continue statements below; otherwise a deleted or changed picture
        // would shift the ids of those after it.
        ++k;
        // A demo picture deleted stays deleted; one changed keeps its stored record.
        if (m_removed.contains(id))
            continue;
        // The stored record of a changed picture came without its file, which is supplied here.
        // Its id is already in the patient's list, so adding it again would show the picture
        // twice.
        if (m_entries.contains(id)) {
            m_entries[id].file = entry.file;
            m_entries[id].makeFile = entry.makeFile;
            continue;
        }
        m_entries.insert(id, entry);
        m_byPatient[patientId].append(id);
    }
}

Data::ImageList ImageBank::imagesOf(quint32 patientId)
{
    // The demo pictures are settled once per patient and run. A patient not in m_demoPatients gets
    // them and is noted for writing, one recorded with true gets them again, one recorded with
    // false gets none. Patient 0 stands for no patient and is left out.
    if (!m_demoMade.contains(patientId) && patientId != 0) {
        m_demoMade.insert(patientId);
        if (!m_demoPatients.contains(patientId)) {
            // Listing reads: that the patient was shown the demo pictures is written after the
            // answer, in a write of its own, so that no list waits for another program's lock.
            m_shownUnwritten.insert(patientId);
            // A zero timer fires once control is back in the event loop. Patients listed before
            // then are gathered in the set and written together.
            if (!m_noteTimer.isActive())
                m_noteTimer.start(0);
            addDemoImages(patientId);
        } else if (m_demoPatients.value(patientId)) {
            addDemoImages(patientId);
        }
    }
    Data::ImageList list;
    for (quint32 id : m_byPatient.value(patientId))
        list.append(m_entries.value(id).image);
    return list;
}

// The id is tried first, and the uuid when the id is 0 or unknown; the uuid search goes through
// all entries. The pointer leads into m_entries itself, so changes made through it take effect at
// once, and it must not be used after the entry is removed.
ImageBank::Entry *ImageBank::find(quint32 id, const QByteArray &uuid)
{
    if (id != 0) {
        auto found = m_entries.find(id);
        if (found != m_entries.end())
            return &found.value();
    }
    if (!uuid.isEmpty()) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->image.param("uuid") == uuid)
                return &it.value();
        }
    }
    return nullptr;
}

void ImageBank::noteShown()
{
    if (m_shownUnwritten.isEmpty())
        return;
    // A missing store is treated like one that cannot be written: the note is still entered in the
    // map and the set emptied, but no turn is ended, because none was begun.
    const Store::Turn turn = m_store ? m_store->beginTurn() : Store::Turn::Unwritable;
    if (turn == Store::Turn::Busy) {
        // Another connection or program writes: tried again, as a request would be.
        m_noteTimer.start(100);
        return;
    }
    for (quint32 patientId : qAsConst(m_shownUnwritten)) {
        // A value already recorded is left alone, so a false is not turned into true here.
        if (!m_demoPatients.contains(patientId))
            m_demoPatients.insert(patientId, true);
    }
    m_shownUnwritten.clear();
    if (turn == Store::Turn::Begun)
        m_store->endTurn(true);
}

Data::Image ImageBank::store(Data::Image image, quint32 userId, const QDateTime &now, const QByteArray &file,
                             const QByteArray &thumbnail)
{
    const quint32 patientId = quint32(image.patientId());
    // Called for its effect, not its list: the patient's demo pictures are made now and so stand
    // before the new picture. If this is the first time the patient is seen, it also puts him in
    // m_shownUnwritten, which the next step takes up.
    imagesOf(patientId);
    // Within this write already.
    if (m_shownUnwritten.remove(patientId))
        m_demoPatients.insert(patientId, true);
    const quint32 id = m_nextId.take();
    image.setId(id);
    image.setUserId(userId);
    image.setSaveDate(now);
    // The paths and the uuid sent by the client are not kept: the paths are emptied and the
    // picture gets a random uuid of its own. The caller learns the new id and uuid from the
    // returned record.
    image.setThumbnailPath(QString());
    image.setImagePath(QString());
    image.setParam("uuid", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    // The log gets its own copy with the accession number, which the picture itself does not
    // carry: prefix "PP10" and id 900007 give "PP10900007". remove() does not touch the log, so
    // the entry outlasts the picture.
    if (image.param("PP") == "true") {
        Data::Image logged = image;
        logged.setParam("accNr", image.param("accPrefix") + QByteArray::number(id));
        m_log.insert(id, logged);
    }
    // A picture marked bridgeOnly receives an id and, with PP, a log entry, but it is not kept: it
    // appears in no list and cannot be opened.
    if (image.param("bridgeOnly") != "true") {
        const Entry entry{image, file, nullptr, thumbnail};
        m_entries.insert(id, entry);
        m_byPatient[patientId].append(id);
        keepNew(entry);
    }
    return image;
}

bool ImageBank::remove(quint32 id, const QByteArray &uuid)
{
    Entry *entry = find(id, uuid);
    if (!entry)
        return false;
    // The key is copied and the patient's list updated before the entry goes, because the pointer
    // is invalid after m_entries.remove().
    const quint32 key = quint32(entry->image.id());
    m_byPatient[quint32(entry->image.patientId())].removeAll(key);
    m_entries.remove(key);
    StoreBatch batch(m_store);
    // The mark of removal is what keeps a demo picture away: its id is computed anew at each
    // start, and addDemoImages() would otherwise make it again.
    m_removed.insert(key, true);
    m_keptImages.remove(key);
    m_keptFiles.remove(key);
    m_keptThumbnails.remove(key);
    return true;
}

// Patient 0 asks for the log of all patients.
Data::ImageList ImageBank::logs(quint32 patientId) const
{
    Data::ImageList list;
    for (const Data::Image &image : m_log) {
        if (patientId == 0 || quint32(image.patientId()) == patientId)
            list.append(image);
    }
    return list;
}

int ImageBank::nextCount(const QString &type, const QString &var)
{
    // Each pair of type and var has its own count: "a" with "b" counts under "a/b". The new value
    // is stored before it is returned, so that the next call goes on from it.
    const QString key = type + QLatin1Char('/') + var;
    const int next = m_counters.value(key) + 1;
    m_counters.insert(key, next);
    return next;
}

namespace {

// An unknown patient and a failed query both give an empty code, which bankRefusal() then refuses
// because it does not fit the pattern.
QByteArray storedPersonalCode(Store &store, quint32 patientId)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT record FROM patients WHERE id=?"));
    query.addBindValue(patientId);
    if (!query.exec() || !query.next())
        return QByteArray();
    Data::Patient patient;
    patient.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
    return patient.patientCode();
}

// Why the image bank would refuse the picture; empty when it takes it.
QString bankRefusal(Store &store, const Data::Image &image, const QByteArray &file)
{
    if (image.param("PP") != "true")
        return QString();
    // Tests the form only: eleven digits, of which the first is 1 to 8. The check digit is not
    // computed here.
    static const QRegularExpression code(QStringLiteral("^[1-8][0-9]{10}$"));
    const QByteArray personalCode = storedPersonalCode(store, quint32(image.patientId()));
    if (!code.match(QString::fromLatin1(personalCode)).hasMatch())
        return QStringLiteral("InvalidSsidException");
    // The bank files a DICOM file under the code its data carry: another patient's, or none, is refused.
    if (file.size() >= 132 && file.mid(128, 4) == "DICM" && dicomPatientIdOf(file) != personalCode)
        return QStringLiteral("InvalidSsidException");
    // One capital letter and five digits: "D12345" fits, "d12345" and "D1234" do not.
    static const QRegularExpression doctor(QStringLiteral("^[A-Z][0-9]{5}$"));
    for (const char *key : {"orderingDoctorLicenceNumber", "reportingDoctorLicenceNumber"}) {
        const QByteArray value = image.param(key);
        // A licence number that is absent passes, whereas one that is present but empty is
        // refused, since isNull() is true only for the first.
        if (!value.isNull() && !doctor.match(QString::fromLatin1(value)).hasMatch())
            return QStringLiteral("InvalidDoctorCodeException");
    }
    return QString();
}

// The rights rule gets the picture's owner, its save date and whether a "romexis" parameter is
// present; the value of that parameter does not matter, and even an empty one counts.
bool mayDelete(const Data::User &user, const Data::Image &image, const QDateTime &now, int visitDays)
{
    return Data::Rights::mayDeleteImage(Data::Rights::writerOf(user), quint32(image.userId()), image.saveDate(), !image.param("romexis").isNull(),
                                         now, visitDays);
}

// The picture dialogs tell a user with no level by name that he may not save pictures.
Data::Response noLevelPicture(const Data::Request &request)
{
    // The text goes out both as the "message" parameter and as the data, the same shape as the
    // failures of the picture handler below.
    Data::Response response = answerTo(request, Data::StatusFailed);
    const QString message = QStringLiteral("Piltide salvestamise \u00f5igus puudub");
    response.setParameter(QStringLiteral("exception"), QStringLiteral("AccessDeniedException"));
    response.setParameter(QStringLiteral("message"), message);
    response.setData(message);
    return response;
}

} // namespace

void installImages(DevServer &server)
{
    DevServer *self = &server;
    ImageBank *bank = ImageBank::of(server);
    server.setHandler(Data::ImageListType, [self, bank](ServerSession *session, const Data::Request &request) {
        // The log is a separate question: it returns the entries made for the image bank, not the
        // pictures, and does not cause demo pictures to be made.
        if (request.parameter(QStringLiteral("fetchLogs")).toBool()) {
            Data::Response response = answerTo(request, Data::StatusSuccess);
            response.setData(QVariant::fromValue(bank->logs(request.parameter(QStringLiteral("patientId")).toUInt())));
            self->answer(session, response);
            return;
        }
        Data::ImageList list = bank->imagesOf(request.parameter(QStringLiteral("patientId")).toUInt());
        const quint32 appointId = request.parameter(QStringLiteral("appointId")).toUInt();
        // A missing appointId reads as 0 and leaves the list whole; any other value keeps only the
        // pictures of that visit.
        if (appointId != 0) {
            Data::ImageList ofVisit;
            for (const Data::Image &image : list) {
                if (image.appointId() == appointId)
                    ofVisit.append(image);
            }
            list = ofVisit;
        }
        Data::Response response = answerTo(request, Data::StatusSuccess);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads());
    server.setHandler(Data::ImageType, [self, bank](ServerSession *session, const Data::Request &request) {
        const QVariant id = request.parameter(QStringLiteral("id"));
        const QVariant uuid = request.parameter(QStringLiteral("uuid"));
        const bool thumbnail = request.parameter(QStringLiteral("thumbnail")).toBool();
        // The id and uuid are returned as they were asked, not as found: a picture opened by uuid
        // alone is answered with id 0. The bytes go out only with success, while format and name
        // are also sent when just the thumbnail failed.
        auto reply = [&](int status, const QByteArray &bytes, const ImageBank::Entry *entry) {
            Data::Response response = answerTo(request, status);
            response.setParameter(QStringLiteral("id"), id.toUInt());
            response.setParameter(QStringLiteral("uuid"), uuid.toByteArray());
            if (entry) {
                response.setParameter(QStringLiteral("format"), entry->image.param("format"));
                response.setParameter(QStringLiteral("fName"), entry->image.param("fName"));
            }
            if (status == Data::StatusSuccess)
                response.setData(bytes);
            self->answer(session, response);
        };
        const int action = request.action();
        if (action == Data::AddAction || action == Data::ChangeAction || action == Data::DeleteAction) {
            const Data::Image image = request.parameter(QStringLiteral("data")).value<Data::Image>();
            auto fail = [&](const QString &exception, const QString &message) {
                Data::Response response = answerTo(request, Data::StatusFailed);
                response.setParameter(QStringLiteral("exception"), exception);
                response.setParameter(QStringLiteral("message"), message);
                response.setData(message);
                self->answer(session, response);
            };
            auto stored = [&](const Data::Image &record) {
                Data::Response response = answerTo(request, Data::StatusSuccess);
                response.setData(QVariant::fromValue(record));
                self->answer(session, response);
            };
            // A store that cannot be read is the server's failure, which the dialogs show as the
            // failed upload.
            Data::User user;
            if (!WriteChecks::storedWriter(*self, session, nullptr, &user))
                return fail(QStringLiteral("Exception"), WriteChecks::storeFailure());
            if (action == Data::DeleteAction) {
                ImageBank::Entry *entry = bank->find(quint32(image.id()), image.param("uuid"));
                // The right to delete is judged by the stored entry. The owner and save date in
                // the sent record do not count, or a client could make a picture deletable by what
                // it sends.
                if (!entry || !mayDelete(user, entry->image, self->now(), bank->visitDays))
                    return fail(QStringLiteral("Exception"), QStringLiteral("Pilti ei saa kustutada"));
                // A copy, because the entry ceases to exist in remove() and the answer still needs
                // the record.
                const Data::Image deleted = entry->image;
                bank->remove(quint32(deleted.id()), deleted.param("uuid"));
                return stored(deleted);
            }
            // The prepared failure is cleared before it is answered, so it hits one add or change
            // and the next goes through. Deletions have already returned and do not use it up.
            if (!bank->failNextSave.isEmpty()) {
                const QString exception = bank->failNextSave;
                bank->failNextSave.clear();
                return fail(exception, QStringLiteral("Pildipank keeldus"));
            }
            // The bank's rules apply to additions and changes alike and are checked before
            // anything is stored, so a refused picture leaves no trace.
            const QString refusal =
                bankRefusal(*self->store(), image, request.parameter(QStringLiteral("image")).toByteArray());
            if (!refusal.isEmpty())
                return fail(refusal, QStringLiteral("Pildipank keeldus"));
            if (action == Data::ChangeAction) {
                ImageBank::Entry *entry = bank->find(quint32(image.id()), image.param("uuid"));
                if (!entry)
                    return fail(QStringLiteral("Exception"), QStringLiteral("Pilti ei leitud"));
                // The sent record replaces the stored one as a whole, except for the owner and
                // save date, on which mayDelete() rests. Parameters that the client leaves out are
                // therefore lost. A file sent along is not stored.
                Data::Image changed = image;
                changed.setUserId(entry->image.userId());
                changed.setSaveDate(entry->image.saveDate());
                changed.setThumbnailPath(QString());
                entry->image = changed;
                bank->keep(*entry);
                return stored(changed);
            }
            // Only an addition needs these checks of the patient; the missing patient is caught
            // first and so has a message of its own.
            if (quint32(image.patientId()) == 0)
                return fail(QStringLiteral("Exception"), QStringLiteral("Patsient puudub"));
            const QString unknown =
                WriteChecks::unknownReference(*self, {{"patsient", WriteChecks::Named::Patient, quint32(image.patientId())}});
            if (!unknown.isEmpty())
                return fail(QStringLiteral("Exception"), unknown);
            const QByteArray file = request.parameter(QStringLiteral("image")).toByteArray();
            QByteArray thumbnail = request.parameter(QStringLiteral("thumbnail")).toByteArray();
            // The owner is the stored user behind the session and the time is the server's; values
            // for them in the sent record are overwritten in store().
            return stored(bank->store(image, user.id(), self->now(), file, thumbnail));
        }
        ImageBank::Entry *entry = bank->find(id.toUInt(), uuid.toByteArray());
        if (!entry) {
            reply(Data::StatusFailed, QByteArray(), nullptr);
            return;
        }
        // A demo picture's file is made when it is first opened, for a thumbnail as well, and then
        // stays in the entry. Pictures from clients have no makeFile, so an empty file of theirs
        // stays empty.
        if (entry->file.isEmpty() && entry->makeFile)
            entry->file = entry->makeFile();
        if (!thumbnail) {
            reply(Data::StatusSuccess, entry->file, entry);
            return;
        }
        // Scaled once and kept in memory with the entry, not in the store. For a file that is no
        // picture the result stays empty: the request is answered as failed, and the next one
        // tries again.
        if (entry->thumbnail.isEmpty())
            entry->thumbnail = ImageBank::scaledThumbnail(entry->file);
        reply(entry->thumbnail.isEmpty() ? Data::StatusFailed : Data::StatusSuccess, entry->thumbnail, entry);
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}).takes<Data::Image>().refusedAs(noLevelPicture));

    // Asking for a number uses it up, so this question is registered as a write although it only
    // seems to read.
    server.setHandler(Data::CounterType, [self, bank](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request, Data::StatusSuccess);
        response.setData(QString::number(bank->nextCount(request.parameter(QStringLiteral("type")).toString(),
                                                         request.parameter(QStringLiteral("var")).toString())));
        self->answer(session, response);
    }, DevServer::Access::writes());

    // The X-ray room's list: one doctor's visits of a date range; other questions of 25 go on.
    const DevServer::Handler earlierVisits = server.takeOver(Data::ClientAppointListType);
    // The new handler stands in front of the one taken over and calls it for every question
    // without an X-ray doctor. Its access is joined with the one registered before, since both
    // kinds of question now come through this handler.
    server.setHandler(Data::ClientAppointListType, [self, earlierVisits](ServerSession *session,
                                                                       const Data::Request &request) {
        const QVariant doctor = request.parameter(QStringLiteral("xrayDoctorId"));
        if (!doctor.isValid()) {
            // The handler taken over may be empty if none was set before; calling it unchecked
            // would throw.
            if (earlierVisits)
                earlierVisits(session, request);
            else
                self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        const QDate from = request.parameter(QStringLiteral("fromDate")).toDate();
        const QDate to = request.parameter(QStringLiteral("toDate")).toDate();
        QSqlQuery query(self->store()->database());
        // Both ends of the range are included, and a range of one day has the same date twice. The
        // dates are bound as ISO text, whose alphabetical order is also the order in time. The id
        // settles the order within a day.
        query.prepare(QStringLiteral("SELECT id FROM appointments WHERE doctor = ? AND day >= ? AND day <= ? "
                                     "AND deleted = 0 ORDER BY day, id"));
        query.addBindValue(doctor.toUInt());
        query.addBindValue(from.toString(Qt::ISODate));
        query.addBindValue(to.toString(Qt::ISODate));
        Data::AppointList visits;
        if (query.exec()) {
            // The query yields ids only; each visit is then read as a full record by
            // storedAppointment().
            while (query.next())
                visits << storedAppointment(*self->store(), query.value(0).toUInt());
        }
        Data::Response response = answerTo(request, Data::StatusSuccess);
        response.setData(QVariant::fromValue(visits));
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::ClientAppointListType));
}
