#pragma once

// The bridge to the Romexis imaging software through its bridge library: opens the patient in
// Romexis (selecting, adding or updating them), exports the patient's overview pictures for the
// strip and a full picture on demand.

#include "client/src/pictures/imagingsources.h"
#include "data/records/image.h"

#include <QList>

#include <functional>
#include <memory>

// Romexis's bridge library as the bridge calls it; every call answers a code, 0 for success.
class PmBridge
{
public:
    virtual ~PmBridge();

    virtual quint16 getDbStatus() = 0;
    virtual quint16 setUser(const QByteArray &user, int mode) = 0;
    virtual quint16 selectPatient(const QString &code, qint16 *imageCount) = 0;
    virtual quint16 insertPatient(const QByteArray &code, const QString &lastName, const QString &firstName,
                                  const QByteArray &birthDate, const QByteArray &sex) = 0;
    virtual quint16 updatePatient(const QByteArray &code, const QString &lastName, const QString &firstName,
                                  const QByteArray &birthDate, const QByteArray &sex) = 0;
    virtual quint16 setWindowPlacement() = 0;
    // Fills the 80-byte image-information record.
    virtual quint16 inquireImage(qint16 index, uchar *record, qint16 *value) = 0;
    virtual quint16 getOverviewImageById(quint32 id, quint32 format, const QByteArray &path) = 0;
    virtual quint16 getImageById(quint32 id, quint32 format, const QByteArray &path) = 0;

    // The library of the absolute path in the machine setting "Romexis/pmBridgeLibrary"; null with
    // the reason in `error` when there is none or it lacks one of its functions.
    static std::unique_ptr<PmBridge> load(QString *error);
    static void setFactory(std::function<std::unique_ptr<PmBridge>(QString *error)> factory);
};

struct RomexisImageInfo
{
    int index = 0;
    quint32 imageId = 0;
    quint32 format = 0;
    quint32 date = 0; // the digits of yyyyMMdd
    quint32 time = 0; // the digits of hhmmss
    QString path;     // the exported overview; empty until exported
};

class Romexis : public XRay
{
    Q_OBJECT

public:
    explicit Romexis(const QVariantMap &settings, QObject *parent = nullptr);
    ~Romexis() override;

    bool start() override;
    void openPatient(const QString &firstName, const QString &lastName, const QString &patientCode,
                     const QString &birthDate, const QString &sex, bool withImages);
    Data::Image getImage(const Data::Image &image);

    QList<RomexisImageInfo> images() const { return m_images; }

    using XRay::errorText;
    // The text of a library code, read as a signed 16-bit number.
    static QString errorText(int code);
    static QString formatName(quint32 format);
    // The creation time of a record's date and time digits; a five-digit time is before 10:00.
    static QDateTime imageTime(quint32 date, quint32 time);

signals:
    void newItem(const Data::Image &image);

private:
    QString reserveName(quint32 format) const;
    void exportOverviews();

    std::unique_ptr<PmBridge> m_library;
    QString m_firstName;
    QString m_lastName;
    QString m_patientCode;
    QString m_birthDate;
    QString m_sex;
    QList<RomexisImageInfo> m_images;
};
