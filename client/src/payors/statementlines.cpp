/*
 * Keeps the one registered StatementLines pointer that set() stores and instance() returns; a
 * destroyed object clears it only if registered.
 */
#include "client/src/payors/statementlines.h"

namespace {
StatementLines *&registered()
{
    static StatementLines *lines = nullptr;
    return lines;
}
} // namespace

StatementLines::~StatementLines()
{
    if (registered() == this)
        registered() = nullptr;
}

StatementLines *StatementLines::instance()
{
    return registered();
}

void StatementLines::set(StatementLines *lines)
{
    registered() = lines;
}
