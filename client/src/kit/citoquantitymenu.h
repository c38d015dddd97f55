#pragma once

#include <QSet>
#include <QtGlobal>

#include <limits>

class QMenu;

// Builds the popup menu of basket quantities: chosen values within a range, ascending.
class CitoQuantityMenu
{
public:
    void add(qint64 value);
    void setRange(qint64 minimum, qint64 maximum);
    void addAround(qint64 value, int count);
    void setCurrent(qint64 value);

    // A new menu without parent; the caller deletes it.
    QMenu *createMenu() const;

private:
    QSet<qint64> m_values;
    qint64 m_minimum = std::numeric_limits<qint64>::min();
    qint64 m_maximum = std::numeric_limits<qint64>::max();
    bool m_hasCurrent = false;
    qint64 m_current = 0;
};
