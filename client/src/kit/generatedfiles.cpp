/*
 * Opens generated files on the desktop and deletes them when their window is done with them. Each
 * file is recorded twice: in a keeper object that is a child of the top-level window, and in a
 * program-wide set that is emptied when the application quits. open() records the file before
 * trying to open it, so a failed opening is cleaned up too.
 */
#include "client/src/kit/generatedfiles.h"

#include "client/src/kit/notifier.h"
#include "client/src/kit/urlhandler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QUrl>
#include <QWidget>

namespace {

const char KeeperName[] = "generatedFilesKeeper";

// Every file handed out, so that those of windows still open go when the program ends.
QSet<QString> &allFiles()
{
    static QSet<QString> files;
    static bool hooked = false;
    // The quit hook needs an application object, so it is connected on the first call that finds
    // one, and only once.
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            for (const QString &file : qAsConst(allFiles()))
                QFile::remove(file);
            allFiles().clear();
        });
    }
    return files;
}

// Holds a window's files and removes them when the window is closed (a dialog that ends only
// hides itself) or destroyed.
class Keeper : public QObject
{
public:
    // As a child of the window the keeper is destroyed with it, and its destructor removes the
    // files.
    explicit Keeper(QWidget *window) : QObject(window)
    {
        setObjectName(QLatin1String(KeeperName));
        window->installEventFilter(this);
    }
    ~Keeper() override { removeAll(); }

    QStringList files;

    void removeAll()
    {
        for (const QString &file : qAsConst(files)) {
            QFile::remove(file);
            allFiles().remove(file);
        }
        files.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A spontaneous hide comes from the window system, for example on minimising, and keeps
        // the files.
        if (watched == parent()
            && (event->type() == QEvent::Close || (event->type() == QEvent::Hide && !event->spontaneous())))
            removeAll();
        return false;
    }
};

// The keeper is found by object name and cast without a check, so no other direct child of a
// window may use that name.
Keeper *keeperOf(const QWidget *window, bool make)
{
    if (!window)
        return nullptr;
    auto *keeper = static_cast<Keeper *>(window->findChild<QObject *>(QLatin1String(KeeperName), Qt::FindDirectChildrenOnly));
    if (!keeper && make)
        keeper = new Keeper(const_cast<QWidget *>(window));
    return keeper;
}

} // namespace

namespace GeneratedFiles {

bool open(QWidget *window, const QString &path)
{
    QWidget *owner = window ? window->window() : nullptr;
    // Without a window there is no keeper, and the file stays until the program quits. A path
    // opened twice is listed once.
    if (Keeper *keeper = keeperOf(owner, true); keeper && !keeper->files.contains(path))
        keeper->files << path;
    allFiles().insert(path);
    if (UrlHandler::openOnDesktop(QUrl::fromLocalFile(path)))
        return true;
    Notifier::warning(owner, owner && !owner->windowTitle().isEmpty() ? owner->windowTitle() : QStringLiteral("Zuvelo"),
                      QCoreApplication::translate("GeneratedFiles",
                                                  "Faili ei õnnestunud avada: arvutis pole programmi, mis seda näitaks.\n%1")
                          .arg(path));
    return false;
}

QStringList held(const QWidget *window)
{
    // Asking does not create a keeper; a window without one holds no files.
    const Keeper *keeper = keeperOf(window ? window->window() : nullptr, false);
    return keeper ? keeper->files : QStringList();
}

void removeAll(QWidget *window)
{
    if (Keeper *keeper = keeperOf(window ? window->window() : nullptr, false))
        keeper->removeAll();
}

} // namespace GeneratedFiles
