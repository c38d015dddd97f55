#include "client/src/kit/modaldialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

ModalDialogs::Handlers &installedHandlers()
{
    static ModalDialogs::Handlers handlers;
    return handlers;
}

} // namespace

namespace ModalDialogs {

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
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    dialog.setWindowTitle(title);
    dialog.exec();
}

QStringList printerNames()
{
    if (installedHandlers().printerNames)
        return installedHandlers().printerNames();
    return QPrinterInfo::availablePrinterNames();
}

bool usePrinter(QPrinter *printer, const QString &name)
{
    if (installedHandlers().usePrinter)
        return installedHandlers().usePrinter(printer, name);
    const QString chosen = name.isEmpty() ? QPrinterInfo::defaultPrinterName() : name;
    if (chosen.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(chosen))
        return false;
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setPrinterName(chosen);
    return printer->isValid();
}

void install(const Handlers &handlers)
{
    installedHandlers() = handlers;
}

} // namespace ModalDialogs
