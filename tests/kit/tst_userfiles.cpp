// Where a user's exports go and why one could not be written: the folder last used while it still
// is a folder here, else the documents folder; each export's own name in it; the system's reasons
// in Estonian, from real failures of a file's write.

#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/userfiles.h"
#include "client/src/kit/wholefile.h"
#include "tests/support/recordingnotifier.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <utility>

#include <sys/resource.h>

namespace {

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A home of the test's own, with its documents folder.
struct OwnHome
{
    QTemporaryDir dir;
    QByteArray before = qgetenv("HOME");
    OwnHome()
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        QDir(dir.path()).mkpath(QStringLiteral("Documents"));
    }
    ~OwnHome() { qputenv("HOME", before); }
};

} // namespace

class UserFilesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    OwnHome m_home;

    // "<dir>" stands for the test's folder.
    QString expand(const QString &text) const { return QString(text).replace(QStringLiteral("<dir>"), m_dir.path()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(documents(), QDir(m_home.dir.path()).filePath(QStringLiteral("Documents")));
        QFile file(m_dir.filePath(QStringLiteral("arved.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void startFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("none yet") << QString() << false;
        QTest::newRow("another system's drive") << QStringLiteral("c:\\") << false;
        QTest::newRow("a folder here") << QStringLiteral("<dir>") << true;
        QTest::newRow("a folder since removed") << QStringLiteral("<dir>/kadunud") << false;
        QTest::newRow("a file") << QStringLiteral("<dir>/arved.csv") << false;
    }
    void startFolder()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        QCOMPARE(UserFiles::startFolder(expand(stored)), kept ? expand(stored) : documents());
    }

    // An account without a documents folder keeps its files at home.
    void homeWithoutDocuments()
    {
        QVERIFY(QDir(documents()).removeRecursively());
        const QString start = UserFiles::startFolder(QString());
        const QString offered = UserFiles::offeredPath(QString(), QStringLiteral("logi.csv"));
        QVERIFY(QDir().mkpath(documents()));
        QCOMPARE(start, QDir::homePath());
        QCOMPARE(offered, QDir(QDir::homePath()).filePath(QStringLiteral("logi.csv")));
    }

    void offeredPath_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("offered");
        QTest::newRow("nothing saved yet") << QString() << QStringLiteral("<documents>/aruanne-arved.csv");
        QTest::newRow("another list saved there") << QStringLiteral("<dir>/arved.csv") << QStringLiteral("<dir>/aruanne-arved.csv");
        QTest::newRow("a folder chosen there") << QStringLiteral("<dir>") << QStringLiteral("<dir>/aruanne-arved.csv");
        QTest::newRow("its folder gone") << QStringLiteral("<dir>/kadunud/arved.csv") << QStringLiteral("<documents>/aruanne-arved.csv");
        QTest::newRow("another system's path") << QStringLiteral("c:\\arved.csv") << QStringLiteral("<documents>/aruanne-arved.csv");
    }
    void offeredPath()
    {
        QFETCH(QString, last);
        QFETCH(QString, offered);
        QCOMPARE(UserFiles::offeredPath(expand(last), QStringLiteral("aruanne-arved.csv")),
                 expand(offered).replace(QStringLiteral("<documents>"), documents()));
    }

    // Each failure made for real: the reason the user reads is Estonian, and says what went wrong.
    void reasonInTheUsersWords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qulonglong>("sizeLimit"); // the largest file the process may write, 0: any
        QTest::addColumn<QString>("reason");
        QTest::newRow("below a file") << QStringLiteral("<dir>/arved.csv/uus.csv") << 0ULL
                                      << QStringLiteral("tee üks osa ei ole kaust, vaid fail");
        QTest::newRow("in no folder") << QStringLiteral("<dir>/kadunud/uus.csv") << 0ULL << QStringLiteral("sellist kausta ei ole");
        QTest::newRow("a folder's name") << QStringLiteral("<dir>") << 0ULL << QStringLiteral("selle nimega on kaust");
        QTest::newRow("disk full") << QStringLiteral("<dir>/suur.csv") << 64ULL
                                   << QStringLiteral("fail on suurem, kui kettale lubatud");
    }
    void reasonInTheUsersWords()
    {
        QFETCH(QString, path);
        QFETCH(qulonglong, sizeLimit);
        QFETCH(QString, reason);
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit before = limit;
        // Past the limit a write fails with EFBIG instead of the signal ending the process.
        const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        if (sizeLimit) {
            limit.rlim_cur = rlim_t(sizeLimit);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        QString error;
        const bool written = WholeFile::write(expand(path), QByteArray(200, 'x'), &error);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signalBefore);
        QVERIFY(!written);
        QCOMPARE(error, reason);
    }

    // A printout saved as PDF is offered under its own name in the documents folder, then in the
    // folder its last PDF went to; never in whatever folder the program was started from.
    void pdfFileOffered_data()
    {
        QTest::addColumn<QString>("saved");   // the PDF saved before, none when empty
        QTest::addColumn<QString>("offered");
        QTest::newRow("nothing saved yet") << QString() << QStringLiteral("<documents>/tabel.pdf");
        QTest::newRow("one saved in another folder") << QStringLiteral("<dir>/arve_KL1.pdf") << QStringLiteral("<dir>/tabel.pdf");
    }
    void pdfFileOffered()
    {
        QFETCH(QString, saved);
        QFETCH(QString, offered);
        QString shown;
        QString chosen = expand(saved);
        ModalDialogs::Handlers dialogs;
        dialogs.saveFileName = [&](QWidget *, const QString &, const QString &path, const QString &) {
            shown = path;
            return std::exchange(chosen, QString());
        };
        ModalDialogs::install(dialogs);
        QPrinter printer;
        if (!saved.isEmpty()) {
            printer.setDocName(QStringLiteral("arve_KL1"));
            QVERIFY(ModalDialogs::usePdfFile(&printer));
        }
        printer.setDocName(QStringLiteral("tabel"));
        const bool used = ModalDialogs::usePdfFile(&printer);
        ModalDialogs::install({});
        QVERIFY(!used);
        QCOMPARE(shown, expand(offered).replace(QStringLiteral("<documents>"), documents()));
    }

    // A printout's PDF file that cannot be written is told, with the reason in the same words.
    void pdfFileNotWritable()
    {
        RecordingNotifier notifier;
        ModalDialogs::Handlers dialogs;
        const QString below = m_dir.filePath(QStringLiteral("arved.csv/arve.pdf"));
        dialogs.saveFileName = [below](QWidget *, const QString &, const QString &, const QString &) { return below; };
        ModalDialogs::install(dialogs);
        QPrinter printer;
        const bool used = ModalDialogs::usePdfFile(&printer);
        ModalDialogs::install({});
        QVERIFY(!used);
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("Faili salvestamine ebaõnnestus: tee üks osa ei ole kaust, vaid fail"));
    }
};

QTEST_MAIN(UserFilesTest)
#include "tst_userfiles.moc"
