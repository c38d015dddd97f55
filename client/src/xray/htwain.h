#pragma once

// The bridge to any TWAIN device: opens the named (or default) source, lets it run its own
// dialog and writes the native transfer's bitmap as a BMP file for the picture dialog.

#include "client/src/pictures/imagingsources.h"
#include "client/src/xray/twainmanager.h"

#include <QStringList>

class QWidget;

class HTwain : public XRay
{
    Q_OBJECT

public:
    explicit HTwain(const QVariantMap &settings, QObject *parent = nullptr);
    ~HTwain() override;

    bool start() override;
    // A native window message of the strip's window; true when the source took it.
    bool processEvent(void *message);

    QStringList listSources();
    QString defaultSource();

    int state() const { return m_state; }
    quint16 returnCode() const { return m_returnCode; }

    // The BMP file of a device-independent bitmap (header, colour table, pixels); empty when the
    // bitmap is shorter than its header says.
    static QByteArray bitmapFile(const QByteArray &dib);
    // The bytes of a bitmap by its header: header, colour table and pixels.
    static qint64 bitmapBytes(const char *header);
    static int colourTableBytes(quint16 bitCount, quint32 coloursUsed);

private:
    quint16 call(Twain::Identity *destination, quint32 group, quint16 dat, quint16 msg, void *data);
    bool openManager();
    bool selectSource();
    bool setCapability(quint16 capability, quint16 itemType, quint32 value);
    bool enableSource(bool modal);
    void closeSource();
    void transferImage();
    void *parentHandle() const;

    std::unique_ptr<Twain::Manager> m_manager;
    Twain::Identity m_identity{};
    Twain::Identity m_source{};
    quint16 m_returnCode = 0;
    int m_state = 1;
};
