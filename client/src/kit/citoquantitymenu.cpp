/*
 * Collects quantities in a set, which drops duplicates, and turns them into a sorted menu. The
 * range is tested as a value is added, so setRange() has to come before add() and addAround();
 * values already in the set stay.
 */
#include "client/src/kit/citoquantitymenu.h"

#include <QMenu>

#include <algorithm>

void CitoQuantityMenu::add(qint64 value)
{
    if (value >= m_minimum && value <= m_maximum)
        m_values.insert(value);
}

void CitoQuantityMenu::setRange(qint64 minimum, qint64 maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void CitoQuantityMenu::addAround(qint64 value, int count)
{
    // The step grows with the value: 250 with a count of 3 steps by 10 and offers 220 to 270,
    // because k stops before count.
    const qint64 step = value > 10000 ? 1000 : value > 1000 ? 100 : value > 100 ? 10 : 1;
    for (qint64 k = -count; k < count; ++k)
        add(value + k * step);
}

void CitoQuantityMenu::setCurrent(qint64 value)
{
    m_hasCurrent = true;
    m_current = value;
}

QMenu *CitoQuantityMenu::createMenu() const
{
    QList<qint64> values = m_values.values();
    std::sort(values.begin(), values.end());
    auto *menu = new QMenu;
    for (qint64 value : values) {
        QAction *action = menu->addAction(QString::number(value));
        action->setData(value);
        // A current value that is not in the set is not added; the menu then has no checked entry.
        if (m_hasCurrent && value == m_current) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    return menu;
}
