#pragma once

// The bridge to the X-ray reader program: activates the reader and hands over each image it
// saves after the bridge started, through its folder ("ver" 1) or its "LastSavedFile" (else).

#include "client/src/pictures/imagingsources.h"

#include <QBasicTimer>
#include <QSet>
#include <QStringList>

#include <memory>

class ReaderProgramLink;

class Fimet : public XRay
{
    Q_OBJECT

public:
    explicit Fimet(const QVariantMap &settings, QObject *parent = nullptr);
    ~Fimet() override;

    bool start() override;
    bool waiting() const override;

public slots:
    void canceled() override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void pollFolder();
    void pollLastSaved();
    bool isNew(const QString &path);

    std::unique_ptr<ReaderProgramLink> m_reader;
    bool m_found = false;
    bool m_newInterface = false;
    bool m_folderUsable = true;
    int m_version = 0;
    QString m_folder;
    QBasicTimer m_timer;
    QSet<QString> m_handedOver; // name, size and time of each file given out or there at the start
    QStringList m_toDelete;     // folder files given out, removed once read
};
