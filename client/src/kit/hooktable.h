#pragma once

// The names of a hook table's members that nobody set. Each table lists every member once (a member
// meant to stay unset through `unset`, with its reason beside it, a test seam with a default of
// the area's through `seam`), so the application's wiring check
// can name what the running program left unwired; `listsAll` checks that a member added later is
// listed, and that none is listed twice in place of another.
// A hook is a function (unset while empty), a pointer (unset while null) or a list the application
// fills (unset while empty).

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

class HookTable
{
public:
    template <class Hook>
    HookTable &member(const char *name, const Hook &hook)
    {
        place(hook);
        if (!isSet(hook))
            m_unset << QString::fromLatin1(name);
        return *this;
    }
    // A member that stays unset in the program (the reason is written beside the call).
    template <class Hook>
    HookTable &unset(const char *, const Hook &hook)
    {
        place(hook);
        return *this;
    }
    // A test seam, no hook: the area has a default of its own, which a test replaces.
    template <class Hook>
    HookTable &seam(const char *, const Hook &hook)
    {
        place(hook);
        return *this;
    }
    // One missing piece that is no member (a registration by key, a connection): named as given.
    HookTable &missing(const QString &name)
    {
        m_unset << name;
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
    // Whether the table's members all were listed, each once: together they fill the table's size
    // without overlap (hooks are functions, pointers and implicitly shared lists, all of a pointer's
    // alignment, so a struct of them has no padding).
    template <class Table>
    bool listsAll() const
    {
        std::vector<std::pair<std::uintptr_t, std::size_t>> places = m_places;
        std::sort(places.begin(), places.end());
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (i > 0 && places[i - 1].first + places[i - 1].second != places[i].first)
                return false;
            bytes += places[i].second;
        }
        return bytes == sizeof(Table);
    }

private:
    template <class Hook>
    void place(const Hook &hook)
    {
        m_places.emplace_back(reinterpret_cast<std::uintptr_t>(&hook), sizeof(Hook));
    }
    template <class Hook>
    static bool isSet(const Hook &hook)
    {
        if constexpr (std::is_constructible<bool, const Hook &>::value)
            return bool(hook);
        else
            return !hook.isEmpty();
    }

    QStringList m_unset;
    std::vector<std::pair<std::uintptr_t, std::size_t>> m_places;
};
