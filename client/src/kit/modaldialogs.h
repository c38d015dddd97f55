#pragma once

// The modal file and print dialogs of the program, and the workstation's printers, go through
// here, so that tests choose the path or the printer instead of blocking on a dialog. Every file
// chooser of the program uses it.

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

namespace ModalDialogs {

struct Handlers
{
    // The chosen path; empty when cancelled.
    std::function<QString(QWidget *parent, const QString &caption, const QString &path, const QString &filter)>
        saveFileName;
    std::function<QString(QWidget *parent, const QString &caption, const QString &path, const QString &filter)>
        openFileName;
    std::function<QString(QWidget *parent, const QString &caption, const QString &path)> existingDirectory;
    // Several files at once; empty when cancelled.
    std::function<QStringList(QWidget *parent, const QString &caption, const QString &path, const QString &filter)>
        openFileNames;
    // The print dialog on the printer; true when the user chose to print.
    std::function<bool(QPrinter *printer, QWidget *parent)> printDialog;
    // The print preview on the printer, titled; paint draws the pages whenever the preview asks.
    std::function<void(QPrinter *printer, const QString &title, const std::function<void(QPrinter *)> &paint)>
        preview;
    // The names of the installed printers.
    std::function<QStringList()> printerNames;
    // Directs the printer to the named printer (empty: the default one); false when there is none.
    std::function<bool(QPrinter *printer, const QString &name)> usePrinter;
};

QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
QString openFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
QString existingDirectory(QWidget *parent, const QString &caption, const QString &path);
QStringList openFileNames(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
bool printDialog(QPrinter *printer, QWidget *parent);
void preview(QPrinter *printer, const QString &title, const std::function<void(QPrinter *)> &paint);
QStringList printerNames();
bool usePrinter(QPrinter *printer, const QString &name);

// Members left empty fall back to the platform's dialogs and printers; an empty set restores
// them all.
void install(const Handlers &handlers);

} // namespace ModalDialogs
