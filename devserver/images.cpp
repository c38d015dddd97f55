#include "devserver/images.h"

#include "data/stream/requesttype.h"
#include "devserver/server.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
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
    for (int row = 0; row < 2; ++row) {
        const double y = row == 0 ? h * 0.28 : h * 0.58;
        for (int i = 0; i < teeth; ++i) {
            const double x = w * 0.15 + i * (w * 0.7 / teeth);
            const double arch = std::sin(M_PI * (i + 0.5) / teeth) * h * 0.06 * (row == 0 ? -1 : 1);
            QLinearGradient tooth(0, y, 0, y + h * 0.14);
            tooth.setColorAt(0, QColor(235, 235, 235));
            tooth.setColorAt(1, QColor(150, 150, 150));
            painter.setBrush(tooth);
            painter.drawRoundedRect(QRectF(x + w * 0.004, y + arch, w * 0.7 / teeth - w * 0.008, h * 0.14), w * 0.006,
                                    w * 0.006);
        }
    }
    painter.setPen(QColor(200, 200, 200));
    QFont font = painter.font();
    font.setPixelSize(int(h * 0.03));
    painter.setFont(font);
    painter.drawText(QRectF(w * 0.02, h * 0.9, w * 0.5, h * 0.08), Qt::AlignLeft, QStringLiteral("R"));
    painter.drawText(QRectF(w * 0.48, h * 0.9, w * 0.5, h * 0.08), Qt::AlignRight, QStringLiteral("L"));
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
    for (int i = 0; i < 8; ++i)
        painter.drawRoundedRect(QRectF(w * (0.12 + i * 0.095), h * 0.35, w * 0.085, h * 0.3), w * 0.02, w * 0.02);
    return image;
}

QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QMutex demoMutex;

} // namespace

ImageBank::ImageBank(DevServer &server)
    : QObject(&server)
{
    setObjectName(QStringLiteral("images"));
}

ImageBank *ImageBank::of(DevServer &server)
{
    if (auto *existing = server.findChild<ImageBank *>(QStringLiteral("images"), Qt::FindDirectChildrenOnly))
        return existing;
    return new ImageBank(server);
}

QByteArray ImageBank::demoFile(const QByteArray &kind)
{
    static QHash<QByteArray, QByteArray> made;
    QMutexLocker lock(&demoMutex);
    auto found = made.constFind(kind);
    if (found != made.constEnd())
        return *found;
    QByteArray bytes;
    if (kind == "pano")
        bytes = encode(xray(QSize(4000, 3000), 16), "JPG", 85);
    else if (kind == "intra")
        bytes = encode(xray(QSize(1200, 900), 4).convertToFormat(QImage::Format_Grayscale8), "PNG");
    else if (kind == "ceph")
        bytes = encode(xray(QSize(2000, 1600), 8), "PNG");
    else if (kind == "photo")
        bytes = encode(photo(QSize(1600, 1200)), "JPG", 90);
    made.insert(kind, bytes);
    return bytes;
}

QByteArray ImageBank::scaledThumbnail(const QByteArray &file)
{
    const QImage image = QImage::fromData(file);
    if (image.isNull())
        return QByteArray();
    return encode(image.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation), "PNG");
}

void ImageBank::add(quint32 patientId, const Data::Image &image, const QByteArray &file, const QByteArray &thumbnail)
{
    Data::Image stored = image;
    stored.setPatientId(patientId);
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
        const quint32 id = patientId * 100 + quint32(k);
        image.setId(id);
        image.setPatientId(patientId);
        image.setTypeId(demo.typeId);
        image.setCreateDate(now.addDays(-demo.daysAgo));
        image.setSaveDate(now.addDays(-demo.daysAgo));
        image.setShortDesc(QString::fromUtf8(demo.shortDesc));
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
            entry.makeFile = [kind] { return ImageBank::demoFile(kind); };
        }
        entry.image = image;
        m_entries.insert(id, entry);
        m_byPatient[patientId].append(id);
        ++k;
    }
}

Data::ImageList ImageBank::imagesOf(quint32 patientId)
{
    if (!m_byPatient.contains(patientId) && patientId != 0)
        addDemoImages(patientId);
    Data::ImageList list;
    for (quint32 id : m_byPatient.value(patientId))
        list.append(m_entries.value(id).image);
    return list;
}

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

void installImages(DevServer &server)
{
    DevServer *self = &server;
    ImageBank *bank = ImageBank::of(server);
    server.setHandler(Data::ImageListType, [self, bank](ServerSession *session, const Data::Request &request) {
        if (session->user().id() == 0) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        Data::ImageList list = bank->imagesOf(request.parameter(QStringLiteral("patientId")).toUInt());
        const quint32 appointId = request.parameter(QStringLiteral("appointId")).toUInt();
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
    });
    server.setHandler(Data::ImageType, [self, bank](ServerSession *session, const Data::Request &request) {
        const QVariant id = request.parameter(QStringLiteral("id"));
        const QVariant uuid = request.parameter(QStringLiteral("uuid"));
        const bool thumbnail = request.parameter(QStringLiteral("thumbnail")).toBool();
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
        if (session->user().id() == 0) {
            reply(Data::StatusFailed, QByteArray(), nullptr);
            return;
        }
        ImageBank::Entry *entry = bank->find(id.toUInt(), uuid.toByteArray());
        if (!entry) {
            reply(Data::StatusFailed, QByteArray(), nullptr);
            return;
        }
        if (entry->file.isEmpty() && entry->makeFile)
            entry->file = entry->makeFile();
        if (!thumbnail) {
            reply(Data::StatusSuccess, entry->file, entry);
            return;
        }
        if (entry->thumbnail.isEmpty())
            entry->thumbnail = ImageBank::scaledThumbnail(entry->file);
        reply(entry->thumbnail.isEmpty() ? Data::StatusFailed : Data::StatusSuccess, entry->thumbnail, entry);
    });
}
