#pragma once

// The one list of what the application has to wire into the areas: every hook table, static hook
// and registration table adds itself here, beside its own definition, with a check that names what
// is still unset. The application asks `Wiring::unset()` at the end of start-up and after login
// (and refuses to start in a strict build); its guard test asks the same, so there is no second
// list to forget a new hook in.
//
// Beside a hook struct's `installed()`:  ZUVELO_WIRED_TABLE("BillHooks", BillHooks::installed())
// A class's static hook:                 Wiring::StaticHook<Type> hook("SMSWidget", "messageViewer") (below)
// An instance the areas read:            Wiring::StaticHook<Type *> hook("SigningSession", "instance", Wiring::Instance)
// Beside a registration table:           ZUVELO_WIRED(Wiring::Registration, "BillsAdminView", ...)
// A hook struct's check also fails when its `table()` leaves a member out or lists one twice. The
// struct's line is one the compiler keeps: a hook struct (a `Wiring::Listed` one, hooktable.h)
// without it does not link.
//
// Test seams (a dialog's run, a question, a time-out) are not hooks: each has a working default
// and is never listed here.

#include "client/src/kit/hooktable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>

namespace Wiring {

// A struct's member, a class's static hook, a registration by key, an opener of the session
// window, an instance the application installs, a signal of a window's part that the window hears.
enum Kind { Table, Static, Registration, Opener, Instance, Connection };

// What a check found: a table and the names of its unset members.
struct Check
{
    Kind kind;
    const char *name;
    std::function<HookTable()> table;
    // Whether the table lists what it has to (a hook struct's: every member once).
    std::function<bool(const HookTable &table)> complete;
    // Set with the session's main window (after login, never in the X-ray program).
    bool withMainWindow = false;
};

// Adds a check; called by ZUVELO_WIRED before main. Gives true so that it can initialise a constant.
bool add(const Check &check);

// Every unset hook, static hook and registration as "<kind> <table>::<member>", sorted by kind and
// table; those set with the main window only when `mainWindow` says one is there.
QStringList unset(bool mainWindow);

// The word of a kind in the lines above ("hook", "static hook", "registration", "opener",
// "instance", "connection").
QString kindName(Kind kind);

// Whether a missing piece keeps the program from starting: a debug build, a build configured
// with ZUVELO_STRICT_WIRING, or CI=true in the environment.
bool strict();

inline bool alwaysComplete(const HookTable &)
{
    return true;
}

// A static hook of an area's class: a function (or pointer) the application sets once, kept in a
// global of the class's file, which adds itself to the one list as it is made. Declared at file
// scope (never as a function's local static, which would be made only at its first use):
//     Wiring::StaticHook<SMSWidget::MessageViewer> messageViewerHook("SMSWidget", "messageViewer");
template <class Hook>
class StaticHook
{
public:
    StaticHook(const char *owner, const char *member, Kind kind = Static, bool withMainWindow = false)
        : m_member(member)
    {
        add({kind, owner, [this] { return HookTable::standalone().member(m_member, m_hook); }, &alwaysComplete,
             withMainWindow});
    }
    StaticHook(const StaticHook &) = delete;
    StaticHook &operator=(const StaticHook &) = delete;

    Hook &operator*() { return m_hook; }

private:
    const char *m_member;
    Hook m_hook{};
};

} // namespace Wiring

#define ZUVELO_WIRED_CAT2(a, b) a##b
#define ZUVELO_WIRED_CAT(a, b) ZUVELO_WIRED_CAT2(a, b)
// A hook struct's table, `expression` its installed instance: its unset members, and a check that
// `table()` is made from that instance and lists every member once. At file scope, outside every
// namespace: it also defines what the struct's constructor asks for (`Wiring::Listed`).
#define ZUVELO_WIRED_TABLE(name, expression)                                                                         \
    namespace Wiring {                                                                                               \
    bool tableRegistered(const std::decay_t<decltype(expression)> *)                                                 \
    {                                                                                                                \
        return true;                                                                                                 \
    }                                                                                                                \
    }                                                                                                                \
    namespace {                                                                                                      \
    const bool ZUVELO_WIRED_CAT(wired_, __COUNTER__) =                                                               \
        Wiring::add({Wiring::Table, name, [] { return (expression).table(); },                                       \
                     [](const HookTable &table) { return table.fills(&(expression)); }});                            \
    }
// A table of static hooks or of registrations (`kind`), given as an expression of type HookTable.
#define ZUVELO_WIRED(kind, name, expression)                                                                         \
    namespace {                                                                                                      \
    const bool ZUVELO_WIRED_CAT(wired_, __COUNTER__) =                                                               \
        Wiring::add({kind, name, [] { return HookTable(expression); }, &Wiring::alwaysComplete});                    \
    }
// The same for hooks the session's main window sets as it is made.
#define ZUVELO_WIRED_WITH_MAIN_WINDOW(kind, name, expression)                                                        \
    namespace {                                                                                                      \
    const bool ZUVELO_WIRED_CAT(wired_, __COUNTER__) =                                                               \
        Wiring::add({kind, name, [] { return HookTable(expression); }, &Wiring::alwaysComplete, true});              \
    }
