#pragma once

// The modal file and print dialogs of the program, and the workstation's printers, go through
// here, so that tests choose the path or the printer instead of blocking on a dialog. Every file
// chooser of the program uses it, and every place that lists or chooses a printer.
//
// Beside the installed printers there is always "PDF-fail", the platform's PDF printer: choosing
// it asks for a file name and the printout is written there as a PDF. On a workstation without
// printers it is the default printer, so that every printout can still be made.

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
    // The names of the installed printers, the default one first (the PDF choice is added above).
    std::function<QStringList()> printerNames;
    // Directs the printer to the named installed printer; false when there is none.
    std::function<bool(QPrinter *printer, const QString &name)> usePrinter;
};

QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
QString openFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
QString existingDirectory(QWidget *parent, const QString &caption, const QString &path);
QStringList openFileNames(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
// The printer choice that writes a PDF file.
extern const QString PdfFilePrinter;

enum class PrinterUse {
    Ready,
    // The user cancelled the file choice (or was told that the file cannot be written).
    Cancelled,
    // No such printer, or it cannot print.
    Missing,
};

// The print dialog; without installed printers the PDF choice is all there is, so its file is
// asked for at once. True when the printer is ready to print.
bool printDialog(QPrinter *printer, QWidget *parent);
void preview(QPrinter *printer, const QString &title, const std::function<void(QPrinter *)> &paint);
// The installed printers followed by the PDF choice.
QStringList printerNames();
// The installed default printer; the PDF choice when there is none.
QString defaultPrinterName();
// Directs the printer to the named printer (empty: the default one). The PDF choice asks for
// the file.
PrinterUse usePrinter(QPrinter *printer, const QString &name);
// Asks for the PDF file, proposing the printer's document name, and directs the printer into it;
// false when the choice was cancelled or the file cannot be written (which is told).
bool usePdfFile(QPrinter *printer);

// Members left empty fall back to the platform's dialogs and printers; an empty set restores
// them all.
void install(const Handlers &handlers);

} // namespace ModalDialogs
