#pragma once

// The names of a hook table's members that nobody set. Each table lists every member once (a member
// meant to stay unset through `unset`, with its reason beside it, a test seam with a default of
// the area's through `seam`), so the application's wiring check
// can name what the running program left unwired; `fills` checks that a member added later is
// listed, and that none is listed twice in place of another.
// A hook is a function (unset while empty), a pointer (unset while null) or a list the application
// fills (unset while empty).
//
// A hook struct derives from `Wiring::Listed<itself>` and makes its table from itself:
//     struct BillHooks : Wiring::Listed<BillHooks> { ...; HookTable table() const { HookTable t(*this); ... } };
// Its line in the one list of the application's wiring, ZUVELO_WIRED_TABLE (client/src/kit/wiring.h),
// stands beside the definition of its installed instance and is what the struct's constructor asks
// for: a struct left out of the list does not link.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Wiring {

// The base of every hook struct. Making one calls `tableRegistered`, which only the struct's own
// ZUVELO_WIRED_TABLE line defines: every program that makes the struct fails to link without it,
// naming `Wiring::tableRegistered(<the struct> const*)`.
template <class Struct>
struct Listed
{
    Listed() { tableRegistered(static_cast<const Struct *>(nullptr)); }

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// One function of the namespace per struct, not a template: the registration line defines it.
#pragma GCC diagnostic ignored "-Wnon-template-friend"
#endif
    friend bool tableRegistered(const Struct *);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
};

} // namespace Wiring

class HookTable
{
public:
    // The table of a hook struct, made from the struct itself (a struct that is no `Listed` one
    // has no table).
    template <class Struct>
    explicit HookTable(const Wiring::Listed<Struct> &hooks)
        : m_owner(reinterpret_cast<std::uintptr_t>(static_cast<const Struct *>(&hooks))), m_ownerSize(sizeof(Struct))
    {
    }
    // A table of hooks that belong to no struct: static hooks, registrations, a window's own hooks.
    static HookTable standalone() { return HookTable(); }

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
    // Whether this is the table of the struct at `owner` and lists each of its members once: together
    // they fill the struct without overlap (hooks are functions, pointers and implicitly shared
    // lists, all of a pointer's alignment, so a struct of them has no padding).
    bool fills(const void *owner) const
    {
        if (m_ownerSize == 0 || m_owner != reinterpret_cast<std::uintptr_t>(owner))
            return false;
        std::vector<std::pair<std::uintptr_t, std::size_t>> places = m_places;
        std::sort(places.begin(), places.end());
        std::uintptr_t next = m_owner;
        for (const auto &place : places) {
            if (place.first != next)
                return false;
            next += place.second;
        }
        return next == m_owner + m_ownerSize;
    }

private:
    HookTable() = default;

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

    std::uintptr_t m_owner = 0;
    std::size_t m_ownerSize = 0;
    QStringList m_unset;
    std::vector<std::pair<std::uintptr_t, std::size_t>> m_places;
};
