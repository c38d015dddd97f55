#pragma once

// What the chart needs of the application around it, set by the application at start: the
// firm's language of descriptions, the specialist mode, the workstation's interface language and
// the print service. Tests set their own.

#include "client/src/kit/hooktable.h"
#include <QString>
#include <QVariant>

#include <functional>

struct ChartSession : Wiring::Listed<ChartSession>
{
    std::function<bool()> specialtiesEnabled;
    // The local setting "Client/language" ("et" when unset).
    std::function<QString()> language;
    // The print service: printout type, its data, mode (4 a PDF file, 0 the printout's stored mode).
    std::function<void(int type, const QVariant &data, int mode)> print;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("specialtiesEnabled", specialtiesEnabled);
        t.member("language", language);
        t.member("print", print);
        return t;
    }

    static ChartSession &instance();
    static bool specialties();
    static QString clientLanguage();
};
