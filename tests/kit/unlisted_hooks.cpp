// A hook struct left out of the wiring's list (no ZUVELO_WIRED_TABLE line): this program must not
// link. Built only by the test kit_unlisted_hooks, which passes when the linker names what is missing.

#include "client/src/kit/hooktable.h"

#include <functional>

struct Unlisted : Wiring::Listed<Unlisted>
{
    std::function<void()> open;

    HookTable table() const
    {
        HookTable t(*this);
        t.member("open", open);
        return t;
    }
};

int main()
{
    const Unlisted hooks;
    return int(hooks.table().names().size());
}
