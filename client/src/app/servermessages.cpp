/*
 * Acts on the messages the server pushes: process picks a handler by the message's type number,
 * and the handler shows a box, fetches a file or ends the program. Effects outside the link mostly
 * go through m_environment, whose functions can be replaced through environment(). The update
 * notice runs in two steps that share state in the tray icon: showUpdateNotice stores the change
 * log as its tool tip and marks it, and trayMessageClicked later reads both. A forced update goes
 * straight from its box to downloadUpdate, which ends the program whether or not the new version
 * was installed.
 */
#include "client/src/app/servermessages.h"

#include "client/src/app/maintainerdialog.h"
#include "client/src/app/modalbox.h"
#include "client/src/app/remotesupport.h"
#include "client/src/app/updatefile.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTextDocumentFragment>
#include <QTextEdit>

// Fills in defaults that the owner may replace through environment(). downloadStarting,
// downloadProgress and stopCardMonitor stay empty here and are tested before use; the other
// functions are called unchecked, so a replacement must not be empty, as calling an empty
// std::function throws.
ServerMessages::ServerMessages(QSystemTrayIcon *tray, QObject *parent) : QObject(parent), m_tray(tray)
{
    m_environment.programPath = [] { return QCoreApplication::applicationFilePath(); };
    m_environment.start = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    m_environment.quit = [](int code) { QCoreApplication::exit(code); };
    m_environment.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_environment.showTrayMessage = [this](const QString &title, const QString &text, int msecs) {
        if (m_tray)
            m_tray->showMessage(title, text, QSystemTrayIcon::Information, msecs);
    };
    m_environment.mainWindow = [] { return static_cast<QWidget *>(nullptr); };
    m_environment.openMaintainer = [] { ZuveloMaintainerDialog::showDialog(nullptr); };
    m_environment.userValue = [](const QByteArray &key, const QVariant &defaultValue) {
        return Socket::value(key, Data::UserLevel, defaultValue);
    };
    m_environment.setUserValue = [](const QByteArray &key, const QVariant &value) {
        if (Socket *socket = Socket::instance())
            socket->setValue(key, Data::UserLevel, value);
    };
}

QUrl ServerMessages::webPage()
{
    return QUrl(Settings().value(QStringLiteral("Support/webPage"), QStringLiteral("https://www.zuvelo.ee/")).toString());
}

void ServerMessages::openOutsideLink(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https"))
        m_environment.openUrl(url);
    else if (!url.isEmpty())
        qWarning() << "Not opening a link that is not https:" << url.scheme();
}

void ServerMessages::process(const Data::ServerMessage &message)
{
    switch (message.type()) {
    case 8:
        showUpdateNotice(message);
        break;
    case 9:
        forcedUpdate(message);
        break;
    case 11:
        m_environment.quit(0);
        break;
    case 12:
        remoteSupport(message);
        break;
    case 13:
        maintenanceStop();
        break;
    case 14:
        userMessage(message);
        break;
    case 15:
        checkProgramHash(message);
        break;
    default:
        break;
    }
}

// ---- update notice ----

QList<ServerMessages::ChangeLogEntry> ServerMessages::newerReleases(const QByteArray &json)
{
    QList<ChangeLogEntry> entries;
    const QJsonArray releases = QJsonDocument::fromJson(json).array();
    for (const QJsonValue &value : releases) {
        const QJsonObject release = value.toObject();
        const QJsonObject title = release.value(QStringLiteral("title")).toObject();
        if (release.isEmpty() || !title.contains(QStringLiteral("rendered")))
            continue;
        const QString version = title.value(QStringLiteral("rendered")).toString();
        const QStringList parts = version.split(QLatin1Char('.'));
        // The build is the fourth dotted part: "1.2.3.260811" gives 260811, which is above
        // OwnBuild (260810) and is kept, while "1.2.3.260810" is not. With fewer than four parts
        // the build is empty and converts to 0.
        const QString build = parts.size() >= 4 ? parts.at(3) : QString();
        bool unsignedOk = false;
        bool signedOk = false;
        const uint unsignedBuild = build.toUInt(&unsignedOk);
        const int signedBuild = build.toInt(&signedOk);
        // toUInt returns 0 for text that is no number or is negative, and signedOk is false for
        // one too large for an int, such as 3000000000; those entries are skipped.
        if (unsignedBuild == 0 || !signedOk || signedBuild <= OwnBuild)
            continue;
        ChangeLogEntry entry;
        entry.version = version;
        // Only the first ten characters count: "2030-01-05T08:00:00" becomes "05.01.2030". An
        // unreadable date leaves the field empty but keeps the entry.
        const QDate date = QDate::fromString(release.value(QStringLiteral("date")).toString().left(10),
                                             QStringLiteral("yyyy-MM-dd"));
        entry.date = date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        entry.content = release.value(QStringLiteral("content")).toObject().value(QStringLiteral("rendered")).toString();
        entries.append(entry);
    }
    return entries;
}

QString ServerMessages::noticeText(const QList<ChangeLogEntry> &entries)
{
    QString text = tr("Programmi uuendus on saadaval!\n");
    for (const ChangeLogEntry &entry : entries)
        text += QStringLiteral("%1 - %2\n").arg(entry.version, entry.date);
    return text;
}

QString ServerMessages::changeLogHtml(const QList<ChangeLogEntry> &entries)
{
    QString html;
    for (const ChangeLogEntry &entry : entries) {
        // The notes come from outside: shown as their plain text, so that no markup of theirs
        // (remote images, links) reaches the text area.
        const QString notes = QTextDocumentFragment::fromHtml(entry.content)
                                  .toPlainText()
                                  .remove(QChar::ObjectReplacementCharacter)
                                  .toHtmlEscaped();
        // The line breaks are put in after the escaping, or their tags would be escaped as well.
        // arg with several texts fills all places in one pass, so a "%1" inside the notes stays as
        // it is.
        html += QStringLiteral("<b><u>%1 - %2</u></b><br>%3<br>")
                    .arg(entry.version.toHtmlEscaped(), entry.date, QString(notes).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    return html;
}

void ServerMessages::showUpdateNotice(const Data::ServerMessage &message)
{
    // The check box in trayMessageClicked sets this same key to false; a user with no stored value
    // gets notices.
    if (!m_environment.userValue("Settings/changelog", true).toBool())
        return;
    const QVariant data = message.parameters().value(QStringLiteral("data"));
    if (data.isNull())
        return;
    const QList<ChangeLogEntry> entries = newerReleases(data.toByteArray());
    if (entries.isEmpty() || !m_tray)
        return;
    // The tool tip doubles as the store for the change log, and the property tells
    // trayMessageClicked that the message on show is an update notice. Without both, a click opens
    // nothing.
    m_tray->setToolTip(changeLogHtml(entries));
    m_tray->setProperty("propertyType", QStringLiteral("update"));
    m_environment.showTrayMessage(QStringLiteral("Zuvelo"), noticeText(entries), 30000);
}

void ServerMessages::trayMessageClicked()
{
    if (!m_tray || m_tray->toolTip().isEmpty() || m_tray->property("propertyType").toString() != QLatin1String("update"))
        return;
    // Uses up the mark, so further clicks do nothing until showUpdateNotice sets it again; the
    // tool tip stays.
    m_tray->setProperty("propertyType", QString());

    QMessageBox box(QMessageBox::Information, tr("Zuvelo uuendus"), QString(), QMessageBox::Ok);
    QPushButton *update = box.addButton(tr("Soovin uuendada"), QMessageBox::ActionRole);
    auto *optOut = new QCheckBox(tr("Ära näita rohkem uuenduste teateid"), &box);
    box.setCheckBox(optOut);
    auto *notes = new QTextEdit(&box);
    notes->setObjectName(QStringLiteral("changeLog"));
    notes->setReadOnly(true);
    notes->setMinimumSize(600, 500);
    notes->setHtml(m_tray->toolTip());
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(notes, 0, 2);
    ModalBox::exec(&box);
    if (box.clickedButton() == update)
        openOutsideLink(webPage());
    // Read whichever button closed the box, so a user can opt out and still go to the web page.
    if (optOut->isChecked())
        m_environment.setUserValue("Settings/changelog", false);
}

// ---- forced update ----

void ServerMessages::forcedUpdate(const Data::ServerMessage &message)
{
    // The box offers one button and its result is not read: however it is closed, the update goes
    // on.
    QMessageBox box(QMessageBox::Question, tr("Versiooniuuendus"), tr("Programmi uuendamine vajalik."),
                    QMessageBox::NoButton);
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.addButton(tr("Alusta programmi uuendamist"), QMessageBox::ActionRole);
    auto *text = new QPlainTextEdit(&box);
    text->setObjectName(QStringLiteral("updateMessage"));
    text->setReadOnly(true);
    text->setMinimumSize(400, 300);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text->setPlainText(message.parameters().value(QStringLiteral("message")).toString().trimmed());
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(text, 1, 2);
    ModalBox::exec(&box);
    const QString url = message.parameters().value(QStringLiteral("url")).toString();
    // The link is opened in addition to the download, not in its place; one that is not https is
    // only logged.
    if (!url.isEmpty())
        openOutsideLink(QUrl(url, QUrl::TolerantMode));
    downloadUpdate();
}

// Fetches the new program over the socket, waiting up to 300000 ms (five minutes), checks it,
// installs it at the running program's path and starts it. A failed download or installation is
// reported, and either way the method ends in quit.
void ServerMessages::downloadUpdate()
{
    if (m_environment.downloadStarting)
        m_environment.downloadStarting();
    Socket *socket = Socket::instance();
    QMetaObject::Connection progress;
    if (socket && m_environment.downloadProgress)
        progress = connect(socket, &Socket::downloadProgress, this, m_environment.downloadProgress);
    const Data::Response answer =
        socket ? socket->wait(Data::Request(Data::VersionType, QString()), 300000) : Data::Response(QString());
    // Ends the progress reports with this wait, so later transfers on the shared socket do not
    // reach the handler. If nothing was connected, the default Connection makes this a no-op.
    disconnect(progress);
    const QByteArray bytes = answer.data().toByteArray();
    const QString title = tr("Programmi uuendamine");
    // The check comes before install, so an empty or mismatching download never replaces the
    // program file.
    if (bytes.isEmpty() || !UpdateFile::digestMatches(bytes, answer)) {
        Notifier::warning(nullptr, title, tr("Programmi allalaadimine ebaõnnestus!\nPalun proovige uuesti."));
    } else {
        const QString program = m_environment.programPath();
        if (UpdateFile::install(program, bytes))
            m_environment.start(program, {QStringLiteral("--secondary")});
        else
            Notifier::warning(nullptr, title, tr("Programmi uuendamine ebaõnnestus!\nPalun proovige uuesti."));
    }
    // An out-of-date client never keeps running once the update was required.
    m_environment.quit(0);
}

// ---- remote support ----

void ServerMessages::remoteSupport(const Data::ServerMessage &message)
{
    const QVariantMap parameters = message.parameters();
    if (parameters.value(QStringLiteral("message")).toString() != QLatin1String("open"))
        return;
    // Someone else is about to see and steer this screen: only when its user agrees.
    QMessageBox consent(QMessageBox::Question, tr("Kaugabi"),
                        tr("Kasutajatugi soovib alustada kaugabi seanssi.\nKas lubate kaugabi programmi käivitada?"),
                        QMessageBox::Yes | QMessageBox::No, m_environment.mainWindow());
    consent.setDefaultButton(QMessageBox::No);
    ModalBox::exec(&consent);
    // Only a click on Yes goes on; closing the box counts as a refusal, and with No as the default
    // the Enter key refuses too.
    if (consent.clickedButton() != consent.button(QMessageBox::Yes))
        return;
    auto *label = new QLabel(tr("Kasutajatoe programmi allalaadimine.\nPalun oodake..."));
    label->setStyleSheet(
        QStringLiteral("background: white; border: 1px solid gray; font-size: 14px; padding-left: 20px;"));
    label->setFixedSize(300, 70);
    label->show();
    // A local tool, not RemoteSupportTool::instance(), so the name and time from this message do
    // not carry over to the remote-support window.
    RemoteSupportTool tool;
    if (parameters.contains(QStringLiteral("fName")) && !parameters.value(QStringLiteral("fName")).toString().isEmpty())
        tool.setFileName(parameters.value(QStringLiteral("fName")).toString());
    if (parameters.contains(QStringLiteral("fTime")))
        tool.setFileTime(parameters.value(QStringLiteral("fTime")).toDateTime());
    // launch may block while it downloads, so the label is shown first; having no parent, it is
    // deleted by hand afterwards.
    if (!tool.launch())
        Notifier::warning(nullptr, tr("Kasutajatoe programmi allalaadimine"),
                          tr("Allalaadimine ebaõnnestus!\nPalun proovige uuesti."));
    delete label;
}

// ---- maintenance, messages, program digest ----

void ServerMessages::maintenanceStop()
{
    if (m_environment.stopCardMonitor)
        m_environment.stopCardMonitor();
    // Done before the notice, so that leaving the server does not wait for the user to answer.
    if (Socket *socket = Socket::instance())
        socket->maintenanceDisconnect();
    Notifier::warning(nullptr, QStringLiteral("Zuvelo"), tr("Hetkel toimuvad Zuvelo programmi hooldustööd!"));
    m_environment.quit(0);
}

void ServerMessages::userMessage(const Data::ServerMessage &message)
{
    const QVariantMap parameters = message.parameters();
    // Both texts are filled in one pass, so a "%2" in the sender's name is not replaced by the
    // message.
    QMessageBox box(QMessageBox::Information, QString(),
                    tr("%1 saatis teile teate!\n\n%2")
                        .arg(parameters.value(QStringLiteral("from")).toString(),
                             parameters.value(QStringLiteral("message")).toString()),
                    QMessageBox::Ok, m_environment.mainWindow());
    // Another user's words: never read as markup.
    box.setTextFormat(Qt::PlainText);
    ModalBox::exec(&box);
}

void ServerMessages::checkProgramHash(const Data::ServerMessage &message)
{
    QString local = UpdateFile::sha1Hex(m_environment.programPath());
    // A program that could not be hashed counts as an empty digest, which matches only a missing
    // or empty "sha1"; any other value leads to the maintainer.
    if (local == QLatin1String("ERROR"))
        local.clear();
    if (local.toLatin1() == message.parameters().value(QStringLiteral("sha1")).toByteArray())
        return;
    if (!ZuveloMaintainerDialog::isShown())
        m_environment.openMaintainer();
}
