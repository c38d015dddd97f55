// The per-login working folder: the user's own, owner-only, emptied at start.

#include "client/src/cache/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
int modeOf(const QString &path)
{
    struct stat info;
    // lstat looks at the path itself, so a link reports its own mode and not that of its target. A
    // path that can't be examined gives -1, which equals no expected mode.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type and the set-id and sticky bits: a folder stored as 040700
    // compares as 0700.
    return int(info.st_mode & 0777);
}

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}
} // namespace

class TestTempFolder : public QObject
{
    Q_OBJECT

private slots:
    void createdOwnerOnly()
    {
        QTemporaryDir system;
        const QString path = prepareTemporaryFolder(system.path(), QStringLiteral("mari"));
        QCOMPARE(path, QDir(system.path()).filePath(QStringLiteral("zuvelo_client-mari")));
        QCOMPARE(modeOf(path), 0700);
        // Another user's name gives another folder.
        QVERIFY(prepareTemporaryFolder(system.path(), QStringLiteral("kati")) != path);
    }

    void emptiedAndTightenedAtStart()
    {
        QTemporaryDir system;
        const QString path = QDir(system.path()).filePath(QStringLiteral("zuvelo_client-mari"));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/logos")));
        QVERIFY(touch(path + QStringLiteral("/logo2.png")));
        QVERIFY(touch(path + QStringLiteral("/logos/old.png")));
        QVERIFY(touch(system.path() + QStringLiteral("/outside.txt")));
        QVERIFY(QFile::link(system.path() + QStringLiteral("/outside.txt"), path + QStringLiteral("/link")));
        // Qt keeps owner, user, group and other in separate hex digits, so 0x7777 becomes mode
        // 0777 on disk. The folder therefore starts wide open, and the 0700 below can only come
        // from the call under test.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x7777)));

        QCOMPARE(prepareTemporaryFolder(system.path(), QStringLiteral("mari")), path);
        QCOMPARE(modeOf(path), 0700);
        // Hidden and System widen the listing to dot files and dangling links, so no leftover goes
        // unnoticed. Without NoDotAndDotDot the list would hold "." and ".." and never be empty.
        QVERIFY(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
        // A link inside is removed, not followed.
        QVERIFY(QFile::exists(system.path() + QStringLiteral("/outside.txt")));
    }

    void refusedWhenNotAPlainFolder_data()
    {
        QTest::addColumn<bool>("symlink");
        QTest::newRow("a link to another folder") << true;
        QTest::newRow("a file") << false;
    }

    void refusedWhenNotAPlainFolder()
    {
        QFETCH(bool, symlink);
        QTemporaryDir system;
        QTemporaryDir elsewhere;
        QVERIFY(touch(elsewhere.path() + QStringLiteral("/keep.txt")));
        const QString path = QDir(system.path()).filePath(QStringLiteral("zuvelo_client-mari"));
        if (symlink)
            QVERIFY(QFile::link(elsewhere.path(), path));
        else
            QVERIFY(touch(path));
        // Has to precede the call: QtTest fails the test if the announced warning never arrives.
        QTest::ignoreMessage(QtWarningMsg, "temporary folder refused: not a plain folder");
        QVERIFY(prepareTemporaryFolder(system.path(), QStringLiteral("mari")).isEmpty());
        // In the link row this proves that the refusal came before any emptying, as the link leads
        // to the folder holding this file.
        QVERIFY(QFile::exists(elsewhere.path() + QStringLiteral("/keep.txt")));
    }

    // Characters that could leave the system folder are not taken from the user's name.
    void userNameCannotLeaveTheFolder()
    {
        QTemporaryDir system;
        const QString path = prepareTemporaryFolder(system.path(), QStringLiteral("../../etc"));
        // An odd name still gets a folder; an empty path is how a refusal is reported.
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).dir().absolutePath(), QDir(system.path()).absolutePath());
    }
};

QTEST_GUILESS_MAIN(TestTempFolder)
#include "tst_tempfolder.moc"
