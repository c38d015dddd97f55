#pragma once

// The names of a hook table's members that nobody set. Each table lists every member once (a member
// meant to stay unset through `unset`, with its reason beside it), so the application's guard can
// name what the running program left unwired; `listsAll` checks that a member added later is listed.
// A hook is a function (unset while empty), a pointer (unset while null) or a list the application
// fills (unset while empty).

#include <QString>
#include <QStringList>

#include <cstddef>
#include <type_traits>

class HookTable
{
public:
    template <class Hook>
    HookTable &member(const char *name, const Hook &hook)
    {
        m_bytes += sizeof(Hook);
        if (!isSet(hook))
            m_unset << QString::fromLatin1(name);
        return *this;
    }
    // A member that stays unset in the program (the reason is written beside the call).
    template <class Hook>
    HookTable &unset(const char *, const Hook &)
    {
        m_bytes += sizeof(Hook);
        return *this;
    }
    // The members of another table, their names after `prefix` ("ManagerDialog::").
    HookTable &merge(const QString &prefix, const HookTable &other)
    {
        for (const QString &name : other.m_unset)
            m_unset << prefix + name;
        return *this;
    }
    QStringList names() const { return m_unset; }
    // Whether the table's members all were listed: together they fill the table's size (hooks are
    // functions, pointers and implicitly shared lists, all of a pointer's alignment, so a struct of
    // them has no padding).
    template <class Table>
    bool listsAll() const
    {
        return sizeof(Table) == m_bytes;
    }

private:
    template <class Hook>
    static bool isSet(const Hook &hook)
    {
        if constexpr (std::is_constructible<bool, const Hook &>::value)
            return bool(hook);
        else
            return !hook.isEmpty();
    }

    QStringList m_unset;
    std::size_t m_bytes = 0;
};
