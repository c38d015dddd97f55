#pragma once

// Lists of 32-bit ids travel in a QVariant under the name "Data::ClinicIdList". Qt names every
// QList of a known type itself on first use ("QList<uint>"); this declaration replaces that for
// QList<quint32> in the whole program, so it must be seen before any use of the type as a
// meta-type (a QVariant, a test column, a queued argument). A file that used it without would
// compile Qt's own definition: two definitions of one type's id in one program, of which the
// linker keeps either, and clang refuses the later declaration when both meet in one batch.
// Every header that hands such a list out includes this one, and so does every test file first
// (tests/support/testmain.h).

#include <QList>
#include <QMetaType>

namespace Data {

// Clinic ids (and other ids) as 32-bit numbers.
typedef QList<quint32> ClinicIdList;

} // namespace Data

Q_DECLARE_METATYPE(Data::ClinicIdList)
