#pragma once

// The state of the server link inside the session window: most desktops have no tray, so a
// lost connection is told over the calendar, with the time it was lost, until it comes back.
// The windows a user saves from show a copy of this bar (LinkStateWindows).

#include <QDateTime>
#include <QLabel>

#include <functional>

class LinkStateBar : public QLabel
{
    Q_OBJECT

public:
    explicit LinkStateBar(QWidget *parent = nullptr);

    // The link's state (Socket::LinkState): 2 lost, 0 connecting again, 1 connected.
    void showLinkState(int state);
    // When the link was lost; invalid while it holds.
    QDateTime lostAt() const { return m_lostAt; }

    // The workstation's clock by default: the server's time stands still while it is away.
    void setClock(const std::function<QDateTime()> &clock) { m_clock = clock; }

    // Tells what `other` tells: the same loss, at the same time, or nothing.
    void follow(const LinkStateBar &other);

signals:
    // What the bar tells may have changed.
    void changed();

private:
    QDateTime m_lostAt;
    std::function<QDateTime()> m_clock;
};
