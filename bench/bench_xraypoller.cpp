// The Kodak folder poller's tick, which runs every second on the GUI thread: a folder of 1,000
// image files, each with its preview in ".csi_data/.version_4.4", after the initial scan. (a)
// every file processed (the usual state: the filter hides them); (b) every file known with its
// tab and its lock. Beside a bare QDir::entryInfoList of the same folder and of the preview
// store, in the same run.

#include "bench/benchtiming.h"
#include "client/src/xray/previewtabwidget.h"
#include "client/src/xray/xraypoller.h"

#include <QApplication>
#include <QBuffer>
#include <QSettings>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int Files = 1000;

bool fill(const QString &folder)
{
    QImage preview(29, 15, QImage::Format_RGB32);
    preview.fill(Qt::gray);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        preview.save(&buffer, "PNG");
    }
    for (int i = 0; i < Files; ++i) {
        const QString name = QStringLiteral("IO_%1.dcm").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray(512, 'x'));
        const QString store = folder + QStringLiteral("/.csi_data/.version_4.4/1@") + name;
        QFile png(store + QStringLiteral("/t.png"));
        if (!QDir().mkpath(store) || !png.open(QIODevice::WriteOnly))
            return false;
        png.write(png.fileName().toUtf8());
    }
    return true;
}

void bareListing(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    const QFileInfoList previews = QDir(folder + QStringLiteral("/.csi_data/.version_4.4"))
                                       .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (entries.size() + previews.size() < Files)
        std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath(QStringLiteral("user")));

    QTemporaryDir processedDir, knownDir;
    if (!fill(processedDir.path()) || !fill(knownDir.path())) {
        std::fprintf(stderr, "cannot write the folders\n");
        return 1;
    }

    // (a) The first poll marks every file processed; later ticks skip them.
    XRayPoller processed(processedDir.path(), 1000, 0, 0, 0, {});
    processed.poll();
    // (b) A folder the poller knew before: every file is new, and gets its tab and lock.
    QFile(knownDir.filePath(QStringLiteral(".zxpproc"))).open(QIODevice::WriteOnly);
    XRayPoller known(knownDir.path(), 1000, 0, 0, 0, {});
    known.poll();
    known.poll();
    if (known.tabWidget()->count() != Files) {
        std::fprintf(stderr, "expected %d tabs, got %d\n", Files, known.tabWidget()->count());
        return 1;
    }

    const int runs = qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 31;
    // In turns with the bare listing; the GUI thread's event loop runs between ticks, as in the
    // program.
    const auto events = [] { QCoreApplication::processEvents(); };
    const QPair<double, double> a =
        Bench::medianInTurns(runs, events, [&] { processed.poll(); }, [&] { bareListing(processedDir.path()); });
    const QPair<double, double> b = Bench::medianInTurns(runs, events, [&] { known.poll(); }, [&] { bareListing(knownDir.path()); });
    const double ta = a.first, tab = a.second, tb = b.first, tbb = b.second;
    std::printf("%-72s %9.2f ms\n", "poller: one tick, 1,000 processed image files with previews", ta);
    std::printf("%-72s %9.2f ms\n", "bare: QDir::entryInfoList of the folder and of the preview store", tab);
    std::printf("ratio %.2f (goal <= 2)\n", ta / tab);
    std::printf("%-72s %9.2f ms\n", "poller: one tick, 1,000 known image files with tabs, locks, previews", tb);
    std::printf("%-72s %9.2f ms\n", "bare: QDir::entryInfoList of the folder and of the preview store", tbb);
    std::printf("ratio %.2f (goal <= 2)\n", tb / tbb);
    return (ta < 50 && tb < 50) ? 0 : 1;
}
