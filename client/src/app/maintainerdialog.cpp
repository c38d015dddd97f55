/*
 * Shows a popup that compares the SHA-1 of the program file with the digest the server reports,
 * and lets the user install the released file, with or without a restart. The constructor asks for
 * the digest alone and decides from it which buttons show and work. A button press then runs
 * startDownload(), the checks in startUpdate(), installUpdate() and, for a restart,
 * restartProgram(), chained through futures. The program path, the process start, the exit and the
 * browser are reached through the functions in environment(), and s_current holds the dialog that
 * showDialog() created last.
 */
#include "client/src/app/maintainerdialog.h"

#include "client/src/app/updatefile.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// A QPointer turns null when its dialog is deleted, so isShown() can still test it after the
// dialog has closed and deleted itself.
QPointer<ZuveloMaintainerDialog> ZuveloMaintainerDialog::s_current;

// Returns a reference to one shared, changeable set of functions, so a caller can swap an entry
// and all later uses see it. The lambdas are matched to the members by position, so their order
// must follow the declaration of Environment.
ZuveloMaintainerDialog::Environment &ZuveloMaintainerDialog::environment()
{
    static Environment environment{
        [] { return QCoreApplication::applicationFilePath(); },
        [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        },
        [](int code) { QCoreApplication::exit(code); },
        [](const QUrl &url) { QDesktopServices::openUrl(url); },
        [](const QString &program) {
            const QFileInfo info(program);
            // Both the file and its directory must be writable. A writable program in a read-only
            // directory gives false, and the dialog then offers the web page instead of the update
            // buttons.
            return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
        },
    };
    return environment;
}

QUrl ZuveloMaintainerDialog::webPage()
{
    return QUrl(Settings().value(QStringLiteral("Support/webPage"), QStringLiteral("https://www.zuvelo.ee/")).toString());
}

ZuveloMaintainerDialog::ZuveloMaintainerDialog(QWidget *parent) : PersistentDialog(parent)
{
    setObjectName(QStringLiteral("ZuveloMaintainerDialog"));
    setWindowTitle(tr("Versiooni info"));
    setMinimumSize(386, 356);
    setWindowFlags(Qt::Popup);
    // showDialog() creates the dialog with new and never deletes it, so closing has to free it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    l_updateAvailable = new QLabel(this);
    l_updateAvailable->setObjectName(QStringLiteral("l_updateAvailable"));
    b_info = new QToolButton(this);
    b_info->setObjectName(QStringLiteral("b_info"));
    b_info->setCheckable(true);
    const QString about = QStringLiteral(":/images/images/about_16x16.png");
    // Falls back to the style's own icon when the resource is not built in, so the button is never
    // blank.
    b_info->setIcon(QFile::exists(about) ? QIcon(about) : style()->standardIcon(QStyle::SP_MessageBoxInformation));
    top->addWidget(l_updateAvailable, 1);
    top->addWidget(b_info);
    layout->addLayout(top);

    f_info = new QFrame(this);
    f_info->setObjectName(QStringLiteral("f_info"));
    f_info->setFrameShape(QFrame::StyledPanel);
    auto *form = new QFormLayout(f_info);
    // Adds one caption and value row and returns the value label, which the caller keeps to fill
    // in later. The text can be selected with the mouse so that a digest or path can be copied.
    const auto addPair = [&](const QString &caption, const char *name) {
        auto *value = new QLabel(f_info);
        value->setObjectName(QLatin1String(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        form->addRow(caption, value);
        return value;
    };
    l_clientVersion = addPair(tr("Zuvelo versioon:"), "l_clientVersion");
    l_clientSha1 = addPair(tr("Zuvelo versiooni räsi:"), "l_clientSha1");
    l_updateSha1 = addPair(tr("Saadaoleva versiooni räsi:"), "l_updateSha1");
    l_clientPath = addPair(tr("Zuvelo rakenduse kataloog:"), "l_clientPath");
    l_clientPathPermissions = addPair(tr("Zuvelo kataloogi uuendamisõigused:"), "l_clientPathPermissions");
    // permissionText() returns HTML with an image and a bold word.
    l_clientPathPermissions->setTextFormat(Qt::RichText);
    layout->addWidget(f_info);

    b_download = new QPushButton(tr("Uuenda"), this);
    b_download->setObjectName(QStringLiteral("b_download"));
    b_launchNew = new QPushButton(tr("Uuenda ja taaskäivita Zuvelo"), this);
    b_launchNew->setObjectName(QStringLiteral("b_launchNew"));
    b_updateManual = new QPushButton(tr("Lae Zuvelo veebist"), this);
    b_updateManual->setObjectName(QStringLiteral("b_updateManual"));
    p_downloadProgress = new QProgressBar(this);
    p_downloadProgress->setObjectName(QStringLiteral("p_downloadProgress"));
    b_close = new QPushButton(tr("Sulge"), this);
    b_close->setObjectName(QStringLiteral("b_close"));
    layout->addStretch();
    for (QWidget *widget : {static_cast<QWidget *>(b_download), static_cast<QWidget *>(b_launchNew),
                            static_cast<QWidget *>(b_updateManual), static_cast<QWidget *>(p_downloadProgress),
                            static_cast<QWidget *>(b_close)})
        layout->addWidget(widget);

    const QString program = environment().programPath();
    const QString localDigest = UpdateFile::sha1Hex(program);
    const bool writable = environment().canReplace(program);

    QString releasedDigest;
    bool service = false;
    if (Socket *socket = Socket::instance()) {
        Data::Request request(Data::VersionType, QString());
        request.setParameter(QStringLiteral("zuveloMaintainer"), true);
        // Asks for the digest without the file; startDownload() leaves this parameter out to get
        // the file itself.
        request.setParameter(QStringLiteral("zuveloMaintainerHashOnly"), true);
        // Sent as false and read back from the answer: only an answer that holds true here counts
        // as a working update service.
        request.setParameter(QStringLiteral("zuveloMaintainerReply"), false);
        const Data::Response answer = socket->call(this, request, 30000);
        releasedDigest = answer.parameter(QStringLiteral("sha1")).toString();
        service = answer.parameter(QStringLiteral("zuveloMaintainerReply")).toBool();
    }
    // Without a socket the released digest stays empty and so differs from a real local digest.
    // That alone must not offer an update, which is why service is checked as well below.
    const bool upToDate = releasedDigest == localDigest;

    l_clientPath->setText(QDir::toNativeSeparators(program));
    l_clientPathPermissions->setText(permissionText(writable));
    l_clientSha1->setText(localDigest);
    l_updateSha1->setText(service ? releasedDigest : QString());
    l_clientVersion->setText(QCoreApplication::applicationVersion());

    // Either the two update buttons or the web button is visible, never both kinds, depending on
    // whether the program file can be replaced.
    b_download->setVisible(writable);
    b_launchNew->setVisible(writable);
    b_updateManual->setVisible(!writable);
    // With service true and digests that differ, the buttons work; with equal digests or no
    // service they stay visible but disabled.
    const bool offered = service && !upToDate;
    b_download->setEnabled(offered);
    b_launchNew->setEnabled(offered);
    b_updateManual->setEnabled(offered);
    p_downloadProgress->hide();
    setStatus(!upToDate, service);

    connect(b_close, &QPushButton::clicked, this, &ZuveloMaintainerDialog::closeAnimated);
    // The returned future is dropped here, because startUpdate() already tells the user about a
    // failure.
    connect(b_download, &QPushButton::clicked, this, [this] { startUpdate(); });
    connect(b_launchNew, &QPushButton::clicked, this, &ZuveloMaintainerDialog::updateAndRestart);
    connect(b_updateManual, &QPushButton::clicked, this, &ZuveloMaintainerDialog::openWebPage);
    connect(b_info, &QToolButton::toggled, this, &ZuveloMaintainerDialog::toggleInfo);
}

ZuveloMaintainerDialog::~ZuveloMaintainerDialog()
{
    // An older dialog may be destroyed after a newer one has taken its place in s_current; the
    // test keeps it from clearing the newer pointer.
    if (s_current == this)
        s_current = nullptr;
}

ZuveloMaintainerDialog *ZuveloMaintainerDialog::current()
{
    return s_current;
}

bool ZuveloMaintainerDialog::isShown()
{
    return s_current && s_current->isVisible();
}

// Works as a toggle: a call while the dialog is visible closes it, otherwise a new one is built,
// with a fresh digest request, and slides into place.
void ZuveloMaintainerDialog::showDialog(QWidget *parent)
{
    if (isShown()) {
        s_current->closeAnimated();
        return;
    }
    auto *dialog = new ZuveloMaintainerDialog(parent);
    s_current = dialog;
    dialog->resize(dialog->sizeHint());
    QWidget *reference = parent ? parent->window() : QApplication::activeWindow();
    if (!reference)
        return;
    const QWidget *anchor = parent ? parent : reference;
    // Puts the dialog's bottom right corner on that of the anchor, in global coordinates.
    QPoint target = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height())) - QPoint(dialog->width(), dialog->height());
    const QRect area(reference->mapToGlobal(QPoint(0, 0)), reference->size());
    target.setX(qMin(target.x(), area.right() - dialog->width()));
    target.setY(qMin(target.y(), area.bottom() - dialog->height()));
    // The left and top limits are applied last, so they win when the window is smaller than the
    // dialog. With a window from x 100 to 399 and a dialog 386 wide, the right limit gives 13 and
    // this line brings it back to 100.
    target.setX(qMax(target.x(), area.left()));
    target.setY(qMax(target.y(), area.top()));
    // A maximum height of 0 folds the details away; toggleInfo() later animates the same property.
    dialog->f_info->setMaximumHeight(dialog->b_info->isChecked() ? dialog->f_info->sizeHint().height() : 0);
    dialog->show();
    auto *animation = new QPropertyAnimation(dialog, "pos", dialog);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(target + QPoint(0, 20));
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Slides the dialog down and closes it only when the animation has finished, since closing deletes
// the dialog and the animation it owns.
void ZuveloMaintainerDialog::closeAnimated()
{
    const QWidget *anchor = parentWidget() ? parentWidget() : QApplication::activeWindow();
    int bottom = y() + height();
    // Without a usable anchor the dialog's own bottom edge is kept, so it just moves 20 pixels
    // down from where it is.
    if (anchor && anchor != this)
        bottom = anchor->mapToGlobal(QPoint(0, anchor->height())).y();
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::InCubic);
    animation->setStartValue(pos());
    // Ends 20 pixels below the place where the dialog's bottom meets the anchor's: with an anchor
    // bottom at 800 and a height of 356, y ends at 464.
    animation->setEndValue(QPoint(x(), bottom - height() + 20));
    connect(animation, &QPropertyAnimation::finished, this, &QWidget::close);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZuveloMaintainerDialog::toggleInfo(bool checked)
{
    auto *animation = new QPropertyAnimation(f_info, "maximumHeight", this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Folding starts from the present height, so the frame does not jump if it is closed while
    // still opening.
    animation->setStartValue(checked ? 0 : f_info->height());
    animation->setEndValue(checked ? f_info->sizeHint().height() : 0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZuveloMaintainerDialog::setStatus(bool updateAvailable, bool serviceAvailable)
{
    QString colour = updateAvailable ? QStringLiteral("#FFAA33") : QStringLiteral("green");
    QString text = updateAvailable ? tr("Rakenduse uuendus on saadaval") : tr("Uuendusi ei ole saadaval");
    // A missing service overrides the first choice, because the constructor also passes
    // updateAvailable as true when no digest arrived.
    if (!serviceAvailable) {
        colour = QStringLiteral("gray");
        text = tr("Uuendamise teenus ei ole kättesaadav");
    }
    l_updateAvailable->setText(QStringLiteral("<b><font color='%1'>%2</font></b>").arg(colour, text));
}

QString ZuveloMaintainerDialog::permissionText(bool writable)
{
    return QStringLiteral("<img src='%1'>&nbsp;<b>%2</b>")
        .arg(writable ? QStringLiteral(":/images/images/check_16x16.png") : QStringLiteral(":/images/images/delete_16x16.png"),
             writable ? tr("Olemas") : tr("Puuduvad"));
}

// Requests the whole released file and returns the future of the answer. It only handles the
// progress bar; checking and installing the bytes is left to startUpdate().
Future<Data::Response> ZuveloMaintainerDialog::startDownload()
{
    p_downloadProgress->setValue(0);
    p_downloadProgress->show();
    Socket *socket = Socket::instance();
    if (!socket)
        return Future<Data::Response>::ready(Data::Response(QString()));
    // The connection is kept so that it can be cut when the answer arrives; otherwise later
    // downloads on the shared socket would go on moving this bar.
    m_progress = connect(socket, &Socket::downloadProgress, this, &ZuveloMaintainerDialog::updateDownloadProgress);
    Data::Request request(Data::VersionType, QString());
    request.setParameter(QStringLiteral("zuveloMaintainer"), true);
    const Future<Data::Response> answer = socket->send(request, 0);
    answer.then(this, [this](const Data::Response &) {
        disconnect(m_progress);
        p_downloadProgress->hide();
    });
    return answer;
}

void ZuveloMaintainerDialog::updateDownloadProgress(qulonglong received, uint total)
{
    // An unknown total would otherwise divide by zero.
    if (total == 0)
        return;
    // Multiplies before dividing, because integer division first would give 0 until the end. 512
    // of 2048 bytes gives 51200 / 2048 = 25, and 1999 of 2000 is cut down to 99.
    const quint64 percent = quint64(received) * 100 / quint64(total);
    p_downloadProgress->setValue(int(percent));
    p_downloadProgress->setFormat(tr("Laadimine %1%").arg(percent));
}

// Returns at once with a future that becomes true only when the new file is installed. The
// callback shares ownership of the promise, which keeps it alive until the download answers.
Future<bool> ZuveloMaintainerDialog::startUpdate()
{
    auto promise = QSharedPointer<QFutureInterface<bool>>::create();
    promise->reportStarted();
    startDownload().then(this, [this, promise](const Data::Response &answer) {
        const QByteArray bytes = answer.data().toByteArray();
        // The order matters: && stops at the first failure, so installUpdate() touches the program
        // file only when there are bytes and they match the digest in the answer.
        const bool installed = !bytes.isEmpty() && UpdateFile::digestMatches(bytes, answer) && installUpdate(bytes);
        if (installed) {
            // The update is in place, so neither button may start it again from this dialog.
            b_download->setEnabled(false);
            b_launchNew->setEnabled(false);
        } else {
            Notifier::warning(nullptr, tr("Programmi uuendamine"),
                              tr("Programmi uuendamine ebaõnnestus!\nPalun proovige uuesti."));
        }
        // Reported on failure too, so that whoever waits on the future, such as
        // updateAndRestart(), always gets an outcome.
        promise->reportResult(installed);
        promise->reportFinished();
    });
    return Future<bool>(promise->future());
}

bool ZuveloMaintainerDialog::installUpdate(const QByteArray &bytes)
{
    return UpdateFile::install(environment().programPath(), bytes);
}

void ZuveloMaintainerDialog::updateAndRestart()
{
    startUpdate().then(this, &ZuveloMaintainerDialog::restartProgram);
}

// Runs after each update attempt started by updateAndRestart(); after a failed one the present
// program simply keeps running.
void ZuveloMaintainerDialog::restartProgram(bool updated)
{
    if (!updated)
        return;
    Notifier::information(nullptr, tr("Programmi uuendamine"),
                          tr("Programmi uuendamine õnnestus!\nProgramm taaskäivitatakse."));
    // The path is the one installUpdate() wrote to, so the new process runs the new file. It is
    // started before the exit is requested, while this process is still running.
    environment().start(environment().programPath(), {QStringLiteral("--secondary")});
    environment().quit(0);
}

void ZuveloMaintainerDialog::openWebPage()
{
    environment().openUrl(webPage());
}
