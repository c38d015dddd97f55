// The floors of the program hold: every include of an area names a header of its own folder or of an
// area it may use (the table cmake/areas.cmake, which links the libraries too, as the build wrote it),
// never one of an area above it or beside it, nor a test's.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtTest>

namespace {
struct Area
{
    QString name;
    QString folder;
    QStringList uses;
};

struct Table
{
    QList<Area> areas;
    QString error;

    const Area *find(const QString &name) const
    {
        for (const Area &area : areas) {
            if (area.name == name)
                return &area;
        }
        return nullptr;
    }

    // The area whose folder holds the path: the deepest one.
    const Area *owner(const QString &path) const
    {
        const Area *found = nullptr;
        for (const Area &area : areas) {
            if (path.startsWith(area.folder + QLatin1Char('/'))
                && (!found || area.folder.size() > found->folder.size()))
                found = &area;
        }
        return found;
    }

    // The areas an area may use: those it names and, through them, theirs.
    QSet<QString> reach(const QString &name) const
    {
        QSet<QString> reached;
        QStringList open{name};
        while (!open.isEmpty()) {
            const Area *area = find(open.takeLast());
            if (!area)
                continue;
            for (const QString &use : area->uses) {
                if (!reached.contains(use)) {
                    reached.insert(use);
                    open.append(use);
                }
            }
        }
        return reached;
    }
};

Table readTable()
{
    Table table;
    QFile file(QStringLiteral(ZUVELO_AREAS_FILE));
    if (!file.open(QIODevice::ReadOnly)) {
        table.error = QStringLiteral("cannot read ") + file.fileName();
        return table;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2) {
            table.error = QStringLiteral("a line without a folder: ") + line;
            return table;
        }
        Area area;
        area.name = words.takeFirst();
        area.folder = words.takeFirst();
        area.uses = words;
        table.areas.append(area);
    }
    if (table.areas.isEmpty())
        table.error = QStringLiteral("no areas in ") + file.fileName();
    return table;
}

const Table &areaTable()
{
    static const Table table = readTable();
    return table;
}

struct Include
{
    QString file; // relative to the source folder
    int line = 0;
    QString path;
};

// The includes of the sources and forms in an area's folder, those of folders of other areas left out.
QList<Include> includesOf(const Table &table, const Area &area)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^\">]+)[\">]"));
    // A form names the headers of its custom widgets; the generated code includes them.
    static const QRegularExpression header(QStringLiteral("<header[^>]*>\\s*([^<\\s]+)\\s*</header>"));
    const QDir root(QStringLiteral(ZUVELO_SOURCE_DIR));
    QList<Include> includes;
    QDirIterator files(root.filePath(area.folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp"),
                                                    QStringLiteral("*.ui")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = root.relativeFilePath(files.next());
        if (table.owner(relative) != &area)
            continue;
        QFile file(root.filePath(relative));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QRegularExpression &pattern = relative.endsWith(QLatin1String(".ui")) ? header : include;
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            const QRegularExpressionMatch match = pattern.match(line);
            if (match.hasMatch())
                includes.append({relative, number, match.captured(1)});
        }
    }
    return includes;
}
} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void table()
    {
        const Table &table = areaTable();
        QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
        const QDir root(QStringLiteral(ZUVELO_SOURCE_DIR));
        QStringList seen;
        for (const Area &area : table.areas) {
            QVERIFY2(root.exists(area.folder), qPrintable(area.name + QStringLiteral(": no folder ") + area.folder));
            for (const QString &use : area.uses) {
                // The build refuses it too: an area uses only the floors below it.
                QVERIFY2(seen.contains(use), qPrintable(area.name + QStringLiteral(" uses ") + use
                                                        + QStringLiteral(", not listed before it")));
            }
            seen.append(area.name);
        }
        int read = 0;
        for (const Area &area : table.areas)
            read += includesOf(table, area).size();
        QVERIFY2(read > 1000, "too few includes read: the folders or the pattern are wrong");
    }

    void includes_data()
    {
        QTest::addColumn<QString>("area");
        for (const Area &area : areaTable().areas)
            QTest::newRow(qPrintable(area.name)) << area.name;
    }

    void includes()
    {
        QFETCH(QString, area);
        const Table &table = areaTable();
        QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
        const Area *self = table.find(area);
        QVERIFY(self);
        const QSet<QString> reach = table.reach(area);
        const QDir root(QStringLiteral(ZUVELO_SOURCE_DIR));
        const QList<Include> includes = includesOf(table, *self);
        QStringList upward;
        for (const Include &include : includes) {
            const Area *owner = table.owner(include.path);
            if (owner) {
                if (owner == self || reach.contains(owner->name))
                    continue;
                upward.append(QStringLiteral("%1:%2 includes %3, of the area %4, which %5 does not use")
                                  .arg(include.file)
                                  .arg(include.line)
                                  .arg(include.path, owner->name, area));
            } else if (include.path.contains(QLatin1Char('/')) && root.exists(include.path)) {
                // A file of the tree outside every area: the tests' support, say.
                upward.append(QStringLiteral("%1:%2 includes %3, which is no area's")
                                  .arg(include.file)
                                  .arg(include.line)
                                  .arg(include.path));
            }
        }
        QVERIFY2(upward.isEmpty(), qPrintable(QLatin1Char('\n') + upward.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
