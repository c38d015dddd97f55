#pragma once

// Records a signal's emissions on the thread that made the log. Unlike QSignalSpy, which
// records on the emitting thread, it is safe for signals of the link, which come from the
// link's own thread.

#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QVariant>

#include <type_traits>

class SignalLog : public QObject
{
public:
    template <class Sender, class... Args>
    SignalLog(Sender *sender, void (Sender::*signal)(Args...))
    {
        QObject::connect(sender, signal, this, [this](Args... args) {
            m_calls.append(QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...});
        });
    }

    int count() const { return m_calls.size(); }
    QVariantList at(int index) const { return m_calls.at(index); }
    QVariantList last() const { return m_calls.last(); }
    QList<QVariantList>::const_iterator begin() const { return m_calls.begin(); }
    QList<QVariantList>::const_iterator end() const { return m_calls.end(); }

    // True once a further emission arrived within the time.
    bool wait(int timeoutMs = 15000)
    {
        const int before = m_calls.size();
        QElapsedTimer timer;
        timer.start();
        while (m_calls.size() == before && timer.elapsed() < timeoutMs)
            QTest::qWait(5);
        return m_calls.size() > before;
    }

    // How many emissions carried, first, a record whose type() is `type` (for signals of responses).
    template <class Record>
    int countOf(int type) const
    {
        int count = 0;
        for (const QVariantList &arguments : m_calls)
            count += arguments.value(0).template value<Record>().type() == type;
        return count;
    }

private:
    QList<QVariantList> m_calls;
};
