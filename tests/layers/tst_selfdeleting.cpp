// A window that deletes itself when closed frees itself: a close deletes it from the event loop
// and Qt 5's QDialog::exec() deletes it as it returns. Kept by anything else as well (on the
// stack, as a member, in an owning pointer, or deleted by its opener after its run) it is freed a
// second time and the program ends with whatever the user typed elsewhere. The compiler sees none
// of this, so the sources are read: the classes that switch the attribute on for themselves (in a
// constructor or a set-up function), the classes made from them, and every place the program
// keeps one of them, unless that place switches the attribute off before running it.

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtTest>

namespace {

struct ProgramSource
{
    QString path;
    QString text;
};

// Line comments go: a class named in a comment is no use of it. (A string holding "//" loses the
// rest of its line, which never holds a window's declaration here.)
QString withoutComments(const QString &text)
{
    static const QRegularExpression comment(QStringLiteral("(^|[^:\"])//[^\\n]*"));
    QString stripped = text;
    stripped.replace(comment, QStringLiteral("\\1"));
    return stripped;
}

QList<ProgramSource> readProgramSources()
{
    QList<ProgramSource> sources;
    for (const char *folder : {"client", "devserver", "idcard", "supplier"}) {
        QDirIterator it(QStringLiteral(ZUVELO_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                sources << ProgramSource{file.fileName().mid(int(qstrlen(ZUVELO_SOURCE_DIR)) + 1),
                                         withoutComments(QString::fromUtf8(file.readAll()))};
        }
    }
    return sources;
}

int lineOf(const QString &text, int at)
{
    return text.left(at).count(QLatin1Char('\n')) + 1;
}

// "line: the line as written", for the place at `at`.
QString placeOf(const QString &text, int at)
{
    const int start = text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
    const int end = text.indexOf(QLatin1Char('\n'), at);
    return QStringLiteral("%1: %2").arg(lineOf(text, at)).arg(text.mid(start, end < 0 ? -1 : end - start).trimmed());
}

// The classes whose constructor or set-up function (setUp, setUpCommon...) switches the attribute
// on for the window itself, with the place that does it.
QMap<QString, QString> selfDeletingIn(const QList<ProgramSource> &sources)
{
    static const QRegularExpression onItself(
        QStringLiteral("(?<![\\w.>])(?:this->)?setAttribute\\(\\s*Qt::WA_DeleteOnClose\\s*(?:,\\s*true\\s*)?\\)"));
    // A member function's definition starts at the line's start: "Class::name(" after its type.
    static const QRegularExpression definition(QStringLiteral("^(?:[\\w:<>,*&]+[ \\t]+)*(\\w+)::(~?\\w+)\\s*\\("),
                                               QRegularExpression::MultilineOption);
    QMap<QString, QString> classes;
    for (const ProgramSource &source : sources) {
        for (auto it = onItself.globalMatch(source.text); it.hasNext();) {
            const int at = it.next().capturedStart();
            QString owner;
            QString function;
            for (auto def = definition.globalMatch(source.text.left(at)); def.hasNext();) {
                const QRegularExpressionMatch found = def.next();
                owner = found.captured(1);
                function = found.captured(2);
            }
            if (!owner.isEmpty() && (function == owner || function.startsWith(QLatin1String("setUp"))))
                classes.insert(owner, source.path + QLatin1Char(':') + QString::number(lineOf(source.text, at)));
        }
    }
    // A class made from one of them deletes itself too.
    static const QRegularExpression derived(QStringLiteral("\\bclass\\s+(\\w+)\\s*(?:final\\s*)?:(?!:)\\s*([^{;]*)\\{"));
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProgramSource &source : sources) {
            for (auto it = derived.globalMatch(source.text); it.hasNext();) {
                const QRegularExpressionMatch found = it.next();
                if (classes.contains(found.captured(1)))
                    continue;
                for (const QString &base : found.captured(2).split(QLatin1Char(','))) {
                    const QString name = base.simplified().section(QLatin1Char(' '), -1).section(QStringLiteral("::"), -1);
                    if (classes.contains(name)) {
                        classes.insert(found.captured(1), classes.value(name) + QStringLiteral(" (through ") + name + QLatin1Char(')'));
                        grew = true;
                        break;
                    }
                }
            }
        }
    }
    return classes;
}

// Where `text` keeps a window of one of `classes` other than through a pointer it leaves to the
// window: "line: what", one per place.
QStringList keptWindows(const QString &text, const QSet<QString> &classes)
{
    QStringList found;
    if (classes.isEmpty())
        return found;
    QStringList names(classes.cbegin(), classes.cend());
    std::sort(names.begin(), names.end());
    const QString alternatives = names.join(QLatin1Char('|'));
    // An object of the class itself (a local or a member): its name follows the type, without
    // the * or & of a pointer or reference. A QObject cannot be returned by value, so a function
    // declared so is no false catch.
    const QRegularExpression object(QStringLiteral("(?<![\\w:*&<])(?:%1)\\s+(?!final\\b)(\\w+)\\s*[({;=]").arg(alternatives));
    const QRegularExpression owning(
        QStringLiteral("\\b(?:std::unique_ptr|std::shared_ptr|QScopedPointer|QSharedPointer|std::make_unique|std::make_shared)"
                       "\\s*<\\s*(?!Ui::)(?:\\w+::)*(?:%1)\\s*[,>]")
            .arg(alternatives));
    const QRegularExpression made(QStringLiteral("\\b(\\w+)\\s*=\\s*new\\s+(?!Ui::)(?:\\w+::)*(?:%1)\\b").arg(alternatives));
    const auto switchedOffBeforeRun = [&text](const QString &name, int from) {
        // The opener keeps it: the attribute off before the window runs (or the helper that does both).
        const QRegularExpression off(
            QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*setAttribute\\(\\s*Qt::WA_DeleteOnClose\\s*,\\s*false\\s*\\)|\\bModalRun::owned\\(\\s*\\*?%1\\s*\\)").arg(name));
        const QRegularExpression run(QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*(?:exec|show\\w*|open|close|done|accept|reject)\\s*\\(").arg(name));
        const QRegularExpressionMatch switched = off.match(text, from);
        if (!switched.hasMatch())
            return false;
        const QRegularExpressionMatch ran = run.match(text, from);
        return !ran.hasMatch() || ran.capturedStart() > switched.capturedStart();
    };
    for (auto it = object.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!switchedOffBeforeRun(match.captured(1), match.capturedEnd()))
            found << placeOf(text, match.capturedStart());
    }
    for (auto it = owning.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found << placeOf(text, match.capturedStart());
    }
    // Made with new, run, and deleted by its opener as well.
    for (auto it = made.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const QRegularExpression run(QStringLiteral("\\b%1\\s*->\\s*(?:exec|show\\w*|open)\\s*\\(").arg(name));
        const QRegularExpression freed(QStringLiteral("\\bdelete\\s+%1\\s*;").arg(name));
        const QRegularExpressionMatch ran = run.match(text, match.capturedEnd());
        if (!ran.hasMatch())
            continue;
        const QRegularExpressionMatch deleted = freed.match(text, ran.capturedEnd());
        // Within the same function: no definition starts between the run and the delete.
        static const QRegularExpression nextDefinition(QStringLiteral("\\n[^\\s}#/][^\\n]*\\("));
        const QRegularExpressionMatch boundary = nextDefinition.match(text, ran.capturedEnd());
        if (deleted.hasMatch() && (!boundary.hasMatch() || boundary.capturedStart() > deleted.capturedStart())
            && !switchedOffBeforeRun(name, match.capturedEnd()))
            found << placeOf(text, deleted.capturedStart());
    }
    return found;
}

} // namespace

class TestSelfDeleting : public QObject
{
    Q_OBJECT

private slots:
    void theClassesAreFound()
    {
        const QMap<QString, QString> classes = selfDeletingIn(readProgramSources());
        // The rule sees a constructor's and a set-up function's switch: these are among them.
        for (const char *known : {"DocumentDialog", "BillQuickDialog", "ToothDialog", "PicturesDialog", "BillPayDialog", "ManagerDialog",
                                  "UserSettingsDialog", "TimeSlotNote", "FavoritePopup", "PrintSchedule"})
            QVERIFY2(classes.contains(QLatin1String(known)), known);
        const QMap<QString, QString> sample = selfDeletingIn(
            {{QStringLiteral("a.cpp"), QStringLiteral("Base::Base(QWidget *parent)\n    : QDialog(parent)\n{\n    setAttribute(Qt::WA_DeleteOnClose);\n}\n"
                                                      "void Other::open()\n{\n    auto *w = new Panel;\n    w->setAttribute(Qt::WA_DeleteOnClose);\n}\n"
                                                      "void Kept::setUpCommon()\n{\n    setAttribute(Qt::WA_DeleteOnClose, true);\n}\n"
                                                      "void Plain::later()\n{\n    setAttribute(Qt::WA_DeleteOnClose);\n}\n")},
             {QStringLiteral("b.h"), QStringLiteral("class Made final : public Base\n{\n};\nclass Unrelated : public QDialog\n{\n};\n")}});
        QCOMPARE(sample.keys().join(QLatin1Char(' ')), QStringLiteral("Base Kept Made"));
    }

    void noOpenerKeepsOne_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kept");
        // The two openers that ended the program, as they stood.
        QTest::newRow("the treatment document on the stack")
            << QStringLiteral("    DocumentDialog dialog(m_patientId, document, m_card);\n"
                              "    const int filed = documentEditorRun() ? documentEditorRun()(&dialog) : dialog.exec();\n")
            << 1;
        QTest::newRow("the quick bill on the stack")
            << QStringLiteral("        BillQuickDialog dialog(parent);\n        dialog.setAppoint(appoint);\n        dialog.exec();\n") << 1;
        QTest::newRow("a member") << QStringLiteral("class Owner\n{\n    BillQuickDialog m_quick;\n};\n") << 1;
        QTest::newRow("a member made in braces") << QStringLiteral("    ToothDialog m_card{appoint};\n") << 1;
        QTest::newRow("owning pointers")
            << QStringLiteral("std::unique_ptr<DocumentDialog> dialog(new DocumentDialog(view));\nQScopedPointer<BillQuickDialog> quick;\n"
                              "auto pay = std::make_unique<Zuvelo::BillQuickDialog>(nullptr);\n")
            << 3;
        QTest::newRow("run and deleted by its opener")
            << QStringLiteral("void A::b()\n{\n    auto *dialog = new DocumentDialog(view);\n    dialog->exec();\n    delete dialog;\n}\n") << 1;
        QTest::newRow("switched off only after its run")
            << QStringLiteral("    BillQuickDialog dialog(parent);\n    dialog.exec();\n    dialog.setAttribute(Qt::WA_DeleteOnClose, false);\n") << 1;
        // What may be: made with new and left to itself, kept with the attribute off, pointers it owns itself.
        QTest::newRow("made with new and left to itself")
            << QStringLiteral("    auto *dialog = new DocumentDialog(m_patientId, document, m_card);\n    return ModalRun::selfDeleting(dialog);\n"
                              "    QPointer<DocumentDialog> guard(new DocumentDialog(view));\n    DocumentDialog *current = nullptr;\n"
                              "    void opened(DocumentDialog &dialog);\n    const DocumentDialog &shown = *dialog;\n")
            << 0;
        QTest::newRow("kept with the attribute off before its run")
            << QStringLiteral("    BillQuickDialog dialog(parent);\n    dialog.setAttribute(Qt::WA_DeleteOnClose, false);\n    dialog.exec();\n"
                              "    BillQuickDialog other(parent);\n    other.setAppoint(appoint);\n    ModalRun::owned(other);\n")
            << 0;
        QTest::newRow("a delete before it ever ran, and class names alone")
            << QStringLiteral("void A::b()\n{\n    auto *window = new DocumentDialog(view);\n    if (!ready) {\n        delete window;\n        return;\n    }\n"
                              "    window->show();\n}\nclass BillQuickDialog final : public PersistentDialog\nDocumentDialog::DocumentDialog(QWidget *parent)\n")
            << 0;
    }

    void noOpenerKeepsOne()
    {
        QFETCH(QString, code);
        QFETCH(int, kept);
        const QSet<QString> windows{QStringLiteral("DocumentDialog"), QStringLiteral("BillQuickDialog"), QStringLiteral("ToothDialog")};
        const QStringList found = keptWindows(withoutComments(code), windows);
        QVERIFY2(found.size() == kept, qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The program's own code: no window that deletes itself is kept by anyone else.
    void theProgramKeepsNone()
    {
        const QList<ProgramSource> sources = readProgramSources();
        QVERIFY2(sources.size() > 100, qPrintable(QStringLiteral("no sources read under ") + QStringLiteral(ZUVELO_SOURCE_DIR)));
        const QMap<QString, QString> classes = selfDeletingIn(sources);
        const QSet<QString> names(classes.keyBegin(), classes.keyEnd());
        QStringList kept;
        for (const ProgramSource &source : sources) {
            for (const QString &place : keptWindows(source.text, names))
                kept << source.path + QLatin1Char(':') + place;
        }
        QVERIFY2(kept.isEmpty(), qPrintable(QStringLiteral("windows that delete themselves on close, kept by their opener too:\n")
                                            + kept.join(QLatin1Char('\n'))));
    }
};

QTEST_APPLESS_MAIN(TestSelfDeleting)
#include "tst_selfdeleting.moc"
