#pragma once

// A print manager over a throw-away cache whose link statics answer from a stand-in application
// (the user's "print/" settings, the server time), with the modal dialogs answered by the test
// and a stand-in printer that writes each printed job as a PDF file.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/link/socket.h"
#include "client/src/print/print.h"
#include "client/src/print/printinterface.h"
#include "data/core/registry.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/fakehost.h"
#include "tests/support/messagewatch.h"
#include "tests/support/pdfreader.h"
#include "tests/support/recordingnotifier.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

struct PrintFixture
{
    CacheDatabase cache;
    FakeHost host;
    Socket socket{&host};
    std::unique_ptr<Model> model{new Model};
    Print print;
    RecordingNotifier notifier;
    QTemporaryDir dir;

    // The save-file dialog: what it was asked (caption, proposed path, filter) and answers.
    QList<QStringList> saveAsked;
    QString saveAnswer;
    // The print dialog: how often it was shown and whether it prints.
    int printDialogs = 0;
    bool printDialogAccepts = false;
    // The preview: its titles; it paints once onto a PDF file of the title's name.
    QStringList previews;
    // The stand-in printers (the machine has none) and the jobs they took, by printer name.
    QStringList printers;
    QStringList jobs;

    PrintFixture()
    {
        Data::registerTypes();
        ModalDialogs::Handlers handlers;
        handlers.saveFileName = [this](QWidget *, const QString &caption, const QString &path,
                                       const QString &filter) {
            // The printout's own name; its folder is the user's (the last PDF's or the documents folder).
            saveAsked.append({caption, QFileInfo(path).fileName(), filter});
            return saveAnswer;
        };
        handlers.printDialog = [this](QPrinter *printer, QWidget *) {
            ++printDialogs;
            if (printDialogAccepts)
                toStandInPrinter(printer, QStringLiteral("dialog"));
            return printDialogAccepts;
        };
        handlers.preview = [this](QPrinter *printer, const QString &title,
                                  const std::function<void(QPrinter *)> &paint) {
            previews.append(title);
            toStandInPrinter(printer, QStringLiteral("preview"));
            paint(printer);
        };
        handlers.printerNames = [this] { return printers; };
        handlers.usePrinter = [this](QPrinter *printer, const QString &name) {
            const QString chosen = name.isEmpty() && !printers.isEmpty() ? printers.first() : name;
            if (!printers.contains(chosen))
                return false;
            toStandInPrinter(printer, chosen);
            return true;
        };
        ModalDialogs::install(handlers);
    }

    ~PrintFixture() { ModalDialogs::install(ModalDialogs::Handlers()); }

    void toStandInPrinter(QPrinter *printer, const QString &job)
    {
        jobs.append(job);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(jobFile(job));
    }

    QString jobFile(const QString &job) const { return dir.filePath(job + QStringLiteral(".pdf")); }
    PdfReader job(const QString &name) const { return PdfReader::fromFile(jobFile(name)); }

    void setUserValue(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&host.mutex);
        host.serverValues.insert(key, value);
    }

    // A printer as the manager makes them, writing a PDF file.
    std::unique_ptr<QPrinter> pdfPrinter(const QString &name)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(jobFile(name));
        return printer;
    }
};

// Printouts lay out at 96 dpi, where one screen pixel is one device pixel (m_scale 1).
#define PRINT_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qputenv("QT_FONT_DPI", "96");                                                              \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return MessageWatch::exec(&test, argc, argv);                                              \
    }

// Device pixels at 96 dpi in PDF points.
inline double points(double pixels)
{
    return pixels * 72.0 / 96.0;
}
