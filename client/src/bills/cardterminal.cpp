#include "client/src/bills/cardterminal.h"
#include "client/src/kit/wiring.h"

namespace {
CardTerminal::Factory &factory()
{
    static CardTerminal::Factory made;
    return made;
}
} // namespace

CardTerminal::~CardTerminal() = default;

void CardTerminal::setFactory(const Factory &made)
{
    factory() = made;
}

HookTable CardTerminal::staticHooks()
{
    HookTable t;
    t.member("factory", factory());
    return t;
}

std::unique_ptr<CardTerminal> CardTerminal::open(QWidget *parent)
{
    return factory() ? factory()(parent) : nullptr;
}

ZUVELO_WIRED(Wiring::Static, "CardTerminal", CardTerminal::staticHooks())
