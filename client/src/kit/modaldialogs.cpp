/*
 * Routes each file dialog, print dialog and printer lookup either to an installed handler or to
 * Qt's own. The handlers sit in one shared set that install() replaces and each function consults
 * at the time of its call. The PDF choice is added on top of both kinds of printer list, and
 * printDialog() and usePrinter() send it to usePdfFile(), which asks for the path through
 * saveFileName() and so through the handler as well.
 */
#include "client/src/kit/modaldialogs.h"

#include "client/src/kit/notifier.h"
#include "client/src/kit/userfiles.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

ModalDialogs::Handlers &installedHandlers()
{
    // Built on the first call, so the set is ready whichever function is called first.
    static ModalDialogs::Handlers handlers;
    return handlers;
}

// The real printers; one that happens to bear the PDF choice's name is not told apart from it.
QStringList installedPrinters()
{
    QStringList names = installedHandlers().printerNames ? installedHandlers().printerNames()
                                                        : QPrinterInfo::availablePrinterNames();
    // Removed here because printerNames() appends the PDF choice itself; the list would otherwise
    // show it twice.
    names.removeAll(ModalDialogs::PdfFilePrinter);
    return names;
}

} // namespace

namespace ModalDialogs {

// The header's extern declaration gives this const external linkage. It is built during static
// initialisation, so static objects of other source files cannot count on it in their
// constructors.
const QString PdfFilePrinter = QStringLiteral("PDF-fail");

QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    if (installedHandlers().saveFileName)
        return installedHandlers().saveFileName(parent, caption, path, filter);
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    if (installedHandlers().openFileName)
        return installedHandlers().openFileName(parent, caption, path, filter);
    return QFileDialog::getOpenFileName(parent, caption, path, filter);
}

QStringList openFileNames(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    if (installedHandlers().openFileNames)
        return installedHandlers().openFileNames(parent, caption, path, filter);
    return QFileDialog::getOpenFileNames(parent, caption, path, filter);
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &path)
{
    if (installedHandlers().existingDirectory)
        return installedHandlers().existingDirectory(parent, caption, path);
    return QFileDialog::getExistingDirectory(parent, caption, path);
}

bool printDialog(QPrinter *printer, QWidget *parent)
{
    // Tested before the print handler: with an empty printer list that handler is not called, and
    // the file is asked for instead.
    if (installedPrinters().isEmpty())
        return usePdfFile(printer);
    if (installedHandlers().printDialog)
        return installedHandlers().printDialog(printer, parent);
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void preview(QPrinter *printer, const QString &title, const std::function<void(QPrinter *)> &paint)
{
    if (installedHandlers().preview) {
        installedHandlers().preview(printer, title, paint);
        return;
    }
    QPrintPreviewDialog dialog(printer, nullptr,
                               Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                                   | Qt::WindowCloseButtonHint | Qt::WindowFullscreenButtonHint);
    // paint runs inside exec(), once for each paintRequested signal, so whatever it captured must
    // live until exec() returns.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    dialog.setWindowTitle(title);
    dialog.exec();
}

QStringList printerNames()
{
    return installedPrinters() << PdfFilePrinter;
}

QString defaultPrinterName()
{
    QString name;
    // With a handler the first name is the default, and value(0) gives an empty string for an
    // empty list. Without one, the platform's default counts only if it is also among the
    // available printers.
    if (installedHandlers().printerNames)
        name = installedPrinters().value(0);
    else if (QPrinterInfo::availablePrinterNames().contains(QPrinterInfo::defaultPrinterName()))
        name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() || name == PdfFilePrinter ? PdfFilePrinter : name;
}

PrinterUse usePrinter(QPrinter *printer, const QString &name)
{
    const QString chosen = name.isEmpty() ? defaultPrinterName() : name;
    // Compared before the handler is tried, so the handler never gets the PDF name. With an empty
    // name and no printers, chosen becomes "PDF-fail", and a cancelled file dialog gives
    // Cancelled, not Missing.
    if (chosen == PdfFilePrinter)
        return usePdfFile(printer) ? PrinterUse::Ready : PrinterUse::Cancelled;
    if (installedHandlers().usePrinter)
        return installedHandlers().usePrinter(printer, chosen) ? PrinterUse::Ready : PrinterUse::Missing;
    if (!QPrinterInfo::availablePrinterNames().contains(chosen))
        return PrinterUse::Missing;
    // The same printer object may have been directed into a PDF file earlier, so the native format
    // is set again before the name.
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setPrinterName(chosen);
    return printer->isValid() ? PrinterUse::Ready : PrinterUse::Missing;
}

bool usePdfFile(QPrinter *printer)
{
    const QString title = QStringLiteral("Faili salvestamine");
    // A bare name would open the dialog in the folder the program was started from: the
    // printout's own name goes to the folder of the last PDF, else to the documents folder.
    static QString lastPdf;
    const QString path = saveFileName(nullptr, title,
                                      UserFiles::offeredPath(lastPdf, printer->docName() + QStringLiteral(".pdf")),
                                      QStringLiteral("PDF failid (*.pdf)"));
    if (path.isEmpty())
        return false;
    // A file that cannot be written is told, not printed into nowhere; the trial leaves no empty
    // file behind when the printout then draws nothing.
    QFile file(path);
    // Must be read before open(), because ReadWrite creates a missing file. It does not truncate,
    // so an existing file keeps its content through the trial.
    const bool existed = file.exists();
    if (!file.open(QIODevice::ReadWrite)) {
        Notifier::warning(nullptr, title, QStringLiteral("Faili salvestamine ebaõnnestus: %1").arg(UserFiles::failureReason(&file)));
        return false;
    }
    file.close();
    if (!existed)
        file.remove();
    // Kept only after the trial succeeded: a cancelled or unwritable choice leaves the earlier
    // path as the next proposal.
    lastPdf = QFileInfo(path).absoluteFilePath();
    // Set explicitly, so a path typed without the .pdf suffix is written as a PDF too.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return true;
}

void install(const Handlers &handlers)
{
    installedHandlers() = handlers;
}

} // namespace ModalDialogs
