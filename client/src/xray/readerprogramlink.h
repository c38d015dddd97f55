#pragma once

// The X-ray reader program as the bridge sees it: a window to find, named messages to post and
// the reader's own values (its "LastSavedFile" and switches). On this platform the reader is
// reached over a local socket whose name the machine setting "XRayReader/socket" gives; tests
// install a link of their own.

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;

class ReaderProgramLink
{
public:
    struct Message
    {
        QString name;
        qintptr first = 0;
        qintptr second = 0;
    };

    virtual ~ReaderProgramLink();

    // Whether the reader is running.
    virtual bool find() = 0;
    // Posts a named message; false when it could not be delivered.
    virtual bool post(const QString &message, qintptr first, qintptr second) = 0;
    // Posts the messages in order and does not wait for the reader to take them: the last words of
    // a bridge that is going, said where nothing may wait (a destructor).
    virtual void postAndLeave(const QList<Message> &messages);
    // A value of the reader; null when it has none.
    virtual QVariant value(const QString &name) = 0;
    virtual void removeValue(const QString &name) = 0;
    // Whether a call of this link is waiting for the reader now.
    virtual bool waiting() const { return false; }

    // `context`: the object the calls are made for; a call ends when it is destroyed.
    static std::unique_ptr<ReaderProgramLink> create(QObject *context = nullptr);
    // Tests replace how links are made; an empty function restores the socket link.
    static void setFactory(std::function<std::unique_ptr<ReaderProgramLink>()> factory);
};

// The socket link: one line per call, answered by one line. While a call waits, the program's
// windows go on (the event loop runs, as it does while a call to the server waits), up to the
// call's time.
class SocketReaderLink : public ReaderProgramLink
{
public:
    explicit SocketReaderLink(const QString &serverName, QObject *context = nullptr);

    bool find() override;
    bool post(const QString &message, qintptr first, qintptr second) override;
    void postAndLeave(const QList<Message> &messages) override;
    QVariant value(const QString &name) override;
    void removeValue(const QString &name) override;
    bool waiting() const override { return m_waiting; }

    // Ends every waiting call as its time-out would, at once; the time-outs they had (tests).
    static QList<int> expireWaiting();

private:
    QString call(const QString &line);

    QString m_serverName;
    QPointer<QObject> m_context;
    bool m_waiting = false;
};
