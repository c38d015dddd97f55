/*
 * Keeps the registered maker of terminals in one static hook and calls it on demand; open gives
 * null while the hook is empty.
 */
#include "client/src/bills/cardterminal.h"
#include "client/src/kit/wiring.h"

namespace {
Wiring::StaticHook<CardTerminal::Factory> factoryHook("CardTerminal", "factory");

CardTerminal::Factory &factory()
{
    return *factoryHook;
}
} // namespace

CardTerminal::~CardTerminal() = default;

void CardTerminal::setFactory(const Factory &made)
{
    factory() = made;
}


std::unique_ptr<CardTerminal> CardTerminal::open(QWidget *parent)
{
    return factory() ? factory()(parent) : nullptr;
}
