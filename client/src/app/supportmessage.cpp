/*
 * A panel for sending a problem report to user support, which slides in from the lower right
 * corner of its parent. setShown drives both directions: opening saves a screenshot to a file and
 * links to it, closing deletes the file. Sending reads that file again, so it must still be there
 * for the picture to go along. The answer is handled in a continuation that lifts the overlay and,
 * on success, clears the fields.
 */
#include "client/src/app/supportmessage.h"

#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

JIRA::JIRA(QWidget *parent) : QWidget(parent), m_animation(new QPropertyAnimation(this, "geometry", this))
{
    setObjectName(QStringLiteral("JIRADialog"));
    resize(486, 426);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("JIRA"));
    setStyleSheet(QStringLiteral("QFrame {border: 1px solid black;} QLabel { border: 0px;}"));

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);

    buttonClose = new QToolButton(frame);
    buttonClose->setObjectName(QStringLiteral("buttonClose"));
    buttonClose->setText(tr("Sulge"));
    buttonClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    buttonClose->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(buttonClose);
    grid->addLayout(top, 0, 0, 1, 3);

    grid->addWidget(new QLabel(tr("Ekraanipilt"), frame), 1, 0);
    screenshotLabel = new QLabel(frame);
    screenshotLabel->setObjectName(QStringLiteral("screenshotLabel"));
    screenshotLabel->setTextFormat(Qt::RichText);
    grid->addWidget(screenshotLabel, 1, 1, 1, 2);

    grid->addWidget(new QLabel(tr("Pealkiri"), frame), 2, 0);
    header = new QLineEdit(frame);
    header->setObjectName(QStringLiteral("header"));
    grid->addWidget(header, 2, 1, 1, 2);

    grid->addWidget(new QLabel(tr("Kommentaar"), frame), 3, 0, 1, 2);
    comment = new QTextEdit(frame);
    comment->setObjectName(QStringLiteral("comment"));
    comment->setAcceptRichText(false);
    grid->addWidget(comment, 4, 0, 2, 3);
    grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);

    sendToJira = new QPushButton(tr("Saada teade kasutajatoele"), frame);
    sendToJira->setObjectName(QStringLiteral("sendToJira"));
    QFont font = sendToJira->font();
    font.setPointSize(12);
    sendToJira->setFont(font);
    sendToJira->setIconSize(QSize(25, 25));
    sendToJira->setLayoutDirection(Qt::RightToLeft);
    sendToJira->setFlat(false);
    grid->addWidget(sendToJira, 7, 0, 1, 3);

    // The slots are connected by hand although their names follow Qt's on_object_signal pattern;
    // calling connectSlotsByName as well would run them twice per click.
    connect(buttonClose, &QToolButton::clicked, this, &JIRA::on_buttonClose_clicked);
    connect(screenshotLabel, &QLabel::linkActivated, this, &JIRA::on_screenshotLabel_linkActivated);
    connect(sendToJira, &QPushButton::clicked, this, &JIRA::on_sendToJira_clicked);

    m_animation->setDuration(250);
    m_overlay = new LoadingOverlay(this);
    m_overlay->setTitle(tr("Teate saatmine..."));
    m_overlay->hide();
}

JIRA::~JIRA()
{
    // Covers a panel destroyed while open, which would otherwise leave its picture behind. Before
    // the first setShown the path is empty and nothing is removed.
    removeScreenshot();
}

void JIRA::setShown(bool show)
{
    if (isVisible() == show)
        return;
    const QWidget *owner = parentWidget();
    const QSize area = owner ? owner->size() : size();
    m_animation->stop();
    // Both directions use the same two values: an empty rectangle at the parent's lower right
    // corner, and the place the user last dragged the panel to, or else a 400 by 400 square in
    // that corner. For a parent of 1280 by 800 that is (1280, 800, 0, 0) and (880, 400, 400, 400).
    m_animation->setStartValue(QRect(area.width(), area.height(), 0, 0));
    m_animation->setEndValue(m_movedGeometry.isValid() ? m_movedGeometry
                                                       : QRect(area.width() - 400, area.height() - 400, 400, 400));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::currentPath();
    // The name is fixed, so a new picture overwrites one left there before.
    m_screenshotPath = folder + QStringLiteral("/zuvelo_screenshot.png");
    // Drops the connection made by an earlier closing; otherwise the panel would hide itself at
    // the end of its opening.
    disconnect(m_animation, &QPropertyAnimation::finished, this, &QWidget::hide);
    if (show) {
        m_animation->setDirection(QAbstractAnimation::Forward);
        QWidget::show();
        raise();
        takeScreenshot();
        screenshotLabel->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(m_screenshotPath.toHtmlEscaped()));
    } else {
        m_animation->setDirection(QAbstractAnimation::Backward);
        // Hiding waits for the end of the run, or the closing would not be seen. Started from the
        // stopped state, a backward animation begins at its end value.
        connect(m_animation, &QPropertyAnimation::finished, this, &QWidget::hide);
        removeScreenshot();
    }
    m_animation->start();
}

void JIRA::takeScreenshot()
{
    QScreen *screen = nullptr;
    // The window handle is missing until the native window exists; the primary screen is used
    // then. With no screen at all, no picture is taken.
    if (window()->windowHandle())
        screen = window()->windowHandle()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Window 0 means the whole screen, so other programs visible on it are in the picture too.
    screen->grabWindow(0).save(m_screenshotPath);
}

void JIRA::removeScreenshot()
{
    if (!m_screenshotPath.isEmpty() && QFile::exists(m_screenshotPath))
        QFile::remove(m_screenshotPath);
}

void JIRA::on_buttonClose_clicked()
{
    setShown(false);
}

void JIRA::on_screenshotLabel_linkActivated(const QString &link)
{
    if (QFile::exists(link))
        QDesktopServices::openUrl(QUrl::fromLocalFile(link));
}

void JIRA::on_sendToJira_clicked()
{
    const QString title = tr("Teate saatmine");
    const Data::User user = Socket::user();
    if (user.email().isEmpty()) {
        Notifier::information(nullptr, title, tr("Teate saatmiseks peab olema kasutajal seadistatud email!"));
        return;
    }
    // The title, by contrast, may be left empty.
    if (comment->toPlainText().isEmpty()) {
        Notifier::information(nullptr, title, tr("Kommentaar puudub!"));
        return;
    }
    m_overlay->show();
    QByteArray file;
    QFile screenshot(m_screenshotPath);
    // A missing or unreadable picture leaves the array empty, and the report is still sent.
    if (screenshot.exists() && screenshot.open(QIODevice::ReadOnly))
        file = screenshot.readAll();

    Data::Request request(Data::JiraType, QString());
    request.setParameter(QStringLiteral("email"), QVariant(user.email()));
    request.setParameter(QStringLiteral("name"), user.displayName(false));
    request.setParameter(QStringLiteral("header"), header->text());
    request.setParameter(QStringLiteral("comment"), comment->toPlainText());
    request.setParameter(QStringLiteral("file"), QVariant(file));
    request.setParameter(QStringLiteral("fileName"), QFileInfo(m_screenshotPath).fileName());
    Socket *socket = Socket::instance();
    if (!socket) {
        m_overlay->hide();
        return;
    }
    socket->send(request, 20000).then(this, [this, title](const Data::Response &answer) {
        m_overlay->hide();
        // The fields are cleared only on success, so after an error the user can send the same
        // text again.
        if (answer.status() == Data::StatusSuccess) {
            header->clear();
            comment->clear();
            Notifier::information(nullptr, title, tr("Teade saadetud kasutajatoele!"));
        } else {
            Notifier::warning(nullptr, title, tr("Viga teate saatmisel!\n%1").arg(answer.data().toString()));
        }
    });
}

void JIRA::mousePressEvent(QMouseEvent *event)
{
    m_dragX = event->pos().x();
    m_dragY = event->pos().y();
    QWidget::mousePressEvent(event);
}

void JIRA::mouseMoveEvent(QMouseEvent *event)
{
    // Taking the press point off the cursor gives the new top left corner: pressed at (30, 10)
    // with the cursor now at (630, 410) gives (600, 400). move counts from the parent, hence the
    // mapping.
    const QPoint global = event->globalPos() - QPoint(m_dragX, m_dragY);
    move(parentWidget() ? parentWidget()->mapFromGlobal(global) : global);
    // setShown opens the panel here from now on.
    m_movedGeometry = geometry();
    QWidget::mouseMoveEvent(event);
}
