#pragma once

#include <QCoreApplication>
#include <QString>

namespace BillForm {

// The editor's form is one window drawn in four files (the window and its three pages): its
// captions are looked up under the window's name, whichever file draws them, so that one
// translation of the window names them all.
inline QString text(const char *source, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("billDialog", source, disambiguation);
}

} // namespace BillForm
