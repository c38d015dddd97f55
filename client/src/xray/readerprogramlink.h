#pragma once

// The X-ray reader program as the bridge sees it: a window to find, named messages to post and
// the reader's own values (its "LastSavedFile" and switches). On this platform the reader is
// reached over a local socket whose name the machine setting "XRayReader/socket" gives; tests
// install a link of their own.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class ReaderProgramLink
{
public:
    virtual ~ReaderProgramLink();

    // Whether the reader is running.
    virtual bool find() = 0;
    // Posts a named message; false when it could not be delivered.
    virtual bool post(const QString &message, qintptr first, qintptr second) = 0;
    // A value of the reader; null when it has none.
    virtual QVariant value(const QString &name) = 0;
    virtual void removeValue(const QString &name) = 0;

    static std::unique_ptr<ReaderProgramLink> create();
    // Tests replace how links are made; an empty function restores the socket link.
    static void setFactory(std::function<std::unique_ptr<ReaderProgramLink>()> factory);
};

// The socket link: one line per call, answered by one line.
class SocketReaderLink : public ReaderProgramLink
{
public:
    explicit SocketReaderLink(const QString &serverName);

    bool find() override;
    bool post(const QString &message, qintptr first, qintptr second) override;
    QVariant value(const QString &name) override;
    void removeValue(const QString &name) override;

private:
    QString call(const QString &line);

    QString m_serverName;
};
