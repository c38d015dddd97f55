/*
 * Finds, downloads and starts a remote support program. locate() looks for an installed or earlier
 * fetched copy and falls back to a download from the server; RemoteSupportTool::launch() adds the
 * start and, as a last resort, a web page. The dialog takes the same path in steps: once shown, it
 * runs locate() on a pool thread and receives the location in its own launch(). The file name and
 * time kept in the single tool object decide whether an earlier download still counts.
 */
#include "client/src/app/remotesupport.h"

#include "client/lib/future/future.h"
#include "client/src/app/application.h"
#include "client/src/app/updatefile.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

RemoteSupportTool *RemoteSupportTool::instance()
{
    // Made at the first call; C++ guarantees that this happens once even if two threads arrive
    // together.
    static RemoteSupportTool tool;
    return &tool;
}

void RemoteSupportTool::setFileName(const QString &name)
{
    // The server names the file; it may only ever be a name inside our own folder.
    m_fileName = UpdateFile::baseName(name);
}

QString RemoteSupportTool::folder()
{
    const Application *application = Application::instance();
    const QString own = application ? application->temporaryFolder() : QString();
    // The system's temporary folder stands in when there is no Application or it names no folder.
    // download() writes here and findInstalled() looks here, so both must keep using this method.
    return own.isEmpty() ? QDir::tempPath() : own;
}

QUrl RemoteSupportTool::vendorPage()
{
    return QUrl(Settings().value(QStringLiteral("Support/teamViewerPage"),
                                 QStringLiteral("https://www.teamviewer.com/et/download/"))
                    .toString());
}

int RemoteSupportTool::downloadTimeoutMs()
{
    // Five minutes, in milliseconds.
    return 300000;
}

QString RemoteSupportTool::findInstalled() const
{
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("teamviewer"));
    if (!installed.isEmpty())
        return installed;
    if (!m_fileName.isEmpty()) {
        // An earlier download counts unless it is older than the wanted file: with m_fileTime at
        // 12:00, a copy changed at 11:00 is passed over and one changed at 12:00 is used.
        const QFileInfo candidate(folder() + QLatin1Char('/') + m_fileName);
        // An invalid file time never counts as later than the file.
        if (candidate.isFile() && !(m_fileTime.isValid() && candidate.lastModified() < m_fileTime))
            return candidate.absoluteFilePath();
    }
    return QString();
}

// Waits in place for the answer, so the calling thread is held up. An empty return stands for
// every failure alike: no socket, no bytes, a digest that does not match, no file name or a failed
// write.
QString RemoteSupportTool::download()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return QString();
    Data::Request request(Data::TeamViewerDownloadType, QString());
    request.setParameter(QStringLiteral("os"), QStringLiteral("win"));
    request.setParameter(QStringLiteral("bit"), QVariant(QByteArray("32")));
    const Data::Response answer = socket->wait(request, downloadTimeoutMs());
    const QByteArray bytes = answer.data().toByteArray();
    if (bytes.isEmpty() || !UpdateFile::digestMatches(bytes, answer))
        return QString();
    // A name or time that is already set wins; the answer only fills the gaps.
    if (m_fileName.isEmpty())
        setFileName(answer.parameter(QStringLiteral("fName")).toString());
    if (!m_fileTime.isValid())
        m_fileTime = answer.parameter(QStringLiteral("fTime")).toDateTime();
    if (m_fileName.isEmpty())
        return QString();
    const QString target = folder() + QLatin1Char('/') + m_fileName;
    // The execute bits are needed later: start() runs the file as a program only if isExecutable()
    // holds.
    if (!UpdateFile::replace(target, bytes, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
        return QString();
    return target;
}

bool RemoteSupportTool::start(const QString &location)
{
    // An executable is started as a program: the desktop would only show an ELF file.
    const QFileInfo file(location);
    // If the process does not start, control falls through to the desktop, which also gets
    // locations that are not files.
    if (file.isFile() && file.isExecutable() && QProcess::startDetached(file.absoluteFilePath(), {}))
        return true;
    return QDesktopServices::openUrl(QUrl::fromUserInput(location));
}

bool RemoteSupportTool::launch()
{
    QString location = findInstalled();
    if (location.isEmpty())
        location = download();
    if (!location.isEmpty())
        return start(location);
    return QDesktopServices::openUrl(vendorPage());
}

// Touches no widgets, and must stay that way, because startLocating() calls it on a pool thread.
QString RemoteSupportTool::locate()
{
    RemoteSupportTool *tool = instance();
    QString location = tool->findInstalled();
    if (location.isEmpty())
        location = tool->download();
    return location;
}

// ---- TeamViewerDialog ----

TeamViewerDialog::TeamViewerDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TeamViewer"));
    resize(373, 181);
    setWindowTitle(tr("Kaugabi"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *label = new QLabel(tr("Kasutajatoe programmi allalaadimine"), this);
    label->setObjectName(QStringLiteral("label"));
    QFont font = label->font();
    font.setPointSize(13);
    label->setFont(font);
    layout->addWidget(label);
    m_status = new QLabel(tr("Palun oota..."), this);
    m_status->setObjectName(QStringLiteral("status"));
    layout->addWidget(m_status);
    layout->addStretch();
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TeamViewerDialog::~TeamViewerDialog() = default;

void TeamViewerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_status->setText(tr("Allalaadimine..."));
    // The search starts once the dialog is up: a result already there would otherwise close it
    // in the middle of being shown, leaving a modal window that no closing reaches.
    QTimer::singleShot(0, this, &TeamViewerDialog::startLocating);
}

void TeamViewerDialog::startLocating()
{
    // The worker's lambda holds its own reference to this state, so it lives until the result is
    // reported, long after this method has returned.
    auto result = QSharedPointer<QFutureInterface<QString>>::create();
    result->reportStarted();
    QThreadPool::globalInstance()->start([result] {
        result->reportResult(RemoteSupportTool::locate());
        result->reportFinished();
    });
    // The location comes back through a continuation tied to this dialog, so nothing here waits
    // for the download.
    Future<QString>(result->future()).then(this, &TeamViewerDialog::launch);
}

void TeamViewerDialog::launch(const QString &location)
{
    if (location.isEmpty()) {
        // An empty location means neither a copy nor a download was to be had; once the browser
        // has the page, the dialog is done.
        if (QDesktopServices::openUrl(RemoteSupportTool::vendorPage())) {
            close();
            return;
        }
        // Nothing to start and no browser to fetch it with: the user is told what is missing.
        m_status->setText(tr("Kaugabi programmi ei leitud ja veebilehitsejat ei saanud avada.\n"
                             "Laadige TeamViewer aadressilt %1")
                              .arg(RemoteSupportTool::vendorPage().toString()));
        // Lets the user mark the address in the label and copy it.
        m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return;
    }
    m_status->setText(tr("Käivitamine..."));
    if (!RemoteSupportTool::start(location))
        m_status->setText(tr("Kaugabi programmi %1 ei õnnestunud käivitada.").arg(location));
}
