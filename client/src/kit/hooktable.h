#pragma once

// The names of a hook table's members that nobody set. Each table lists every member once (a member
// meant to stay unset through `unset`, with its reason beside it), so the application's guard can
// name what the running program left unwired; `listsAll` checks that a member added later is listed.

#include <QString>
#include <QStringList>

#include <functional>

class HookTable
{
public:
    template <class Hook>
    HookTable &member(const char *name, const Hook &hook)
    {
        ++m_listed;
        if (!hook)
            m_unset << QString::fromLatin1(name);
        return *this;
    }
    // A member that stays unset in the program (the reason is written beside the call).
    template <class Hook>
    HookTable &unset(const char *, const Hook &)
    {
        ++m_listed;
        return *this;
    }
    QStringList names() const { return m_unset; }
    // Whether the table holds exactly as many hooks as were listed (every hook is a std::function,
    // which has one size whatever its signature).
    template <class Table>
    bool listsAll() const
    {
        return sizeof(Table) == std::size_t(m_listed) * sizeof(std::function<void()>);
    }

private:
    QStringList m_unset;
    int m_listed = 0;
};
