/*
 * Registers JSON conversion functions under a parameter name, where setting a name again replaces
 * its earlier function.
 */
#include "data/records/parameters.h"

namespace Data {

Parameters::~Parameters() = default;

void Parameters::setWriter(const QString &name, const Writer &writer)
{
    writers.insert(name, writer);
}

void Parameters::setReader(const QString &name, const Reader &reader)
{
    readers.insert(name, reader);
}

} // namespace Data
