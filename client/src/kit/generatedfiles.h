#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// A file the program wrote for the user to look at (a patient's document, a contract's PDF) is handed
// to the desktop's viewer here. When the desktop cannot open it, the window says so instead of showing
// nothing. The file belongs to the window: it is removed when the window closes or goes, so that no
// patient data stays behind in the temporary folder.
namespace GeneratedFiles {

// Whether the desktop took the file. The file is the window's from now on, opened or not.
bool open(QWidget *window, const QString &path);

// The files a window holds now.
QStringList held(const QWidget *window);

// Removes the window's files at once.
void removeAll(QWidget *window);

} // namespace GeneratedFiles
