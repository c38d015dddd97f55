#include "client/src/kit/modaldialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

ModalDialogs::Handlers &installed()
{
    static ModalDialogs::Handlers handlers;
    return handlers;
}

} // namespace

namespace ModalDialogs {

QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    if (installed().saveFileName)
        return installed().saveFileName(parent, caption, path, filter);
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    if (installed().openFileName)
        return installed().openFileName(parent, caption, path, filter);
    return QFileDialog::getOpenFileName(parent, caption, path, filter);
}

QStringList openFileNames(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    if (installed().openFileNames)
        return installed().openFileNames(parent, caption, path, filter);
    return QFileDialog::getOpenFileNames(parent, caption, path, filter);
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &path)
{
    if (installed().existingDirectory)
        return installed().existingDirectory(parent, caption, path);
    return QFileDialog::getExistingDirectory(parent, caption, path);
}

bool printDialog(QPrinter *printer, QWidget *parent)
{
    if (installed().printDialog)
        return installed().printDialog(printer, parent);
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void preview(QPrinter *printer, const QString &title, const std::function<void(QPrinter *)> &paint)
{
    if (installed().preview) {
        installed().preview(printer, title, paint);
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
    if (installed().printerNames)
        return installed().printerNames();
    return QPrinterInfo::availablePrinterNames();
}

bool usePrinter(QPrinter *printer, const QString &name)
{
    if (installed().usePrinter)
        return installed().usePrinter(printer, name);
    const QString chosen = name.isEmpty() ? QPrinterInfo::defaultPrinterName() : name;
    if (chosen.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(chosen))
        return false;
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setPrinterName(chosen);
    return printer->isValid();
}

void install(const Handlers &handlers)
{
    installed() = handlers;
}

} // namespace ModalDialogs
