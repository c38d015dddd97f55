/*
 * Builds the row from an open button, which carries a spinner and the badge, and a stop button;
 * clicks are only passed on as signals. notifyNewImage raises the count and starts the blink
 * timer, whose ticks flip m_blinkOn and repaint through paintBlink. resetCounter clears the count
 * but leaves a running blink alone.
 */
#include "client/src/xray/xraypollerwidget.h"

#include "client/src/kit/kitresources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QTimer>
#include <QToolButton>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the unnamed
// one.
static void initXrayRowResources()
{
    Q_INIT_RESOURCE(xray);
}

namespace {

// The open button's palette before the first blink of the process: what a blink returns to.
QPalette &normalPalette()
{
    static QPalette palette;
    return palette;
}
bool normalPaletteTaken = false;

} // namespace

XRayPollerWidget::XRayPollerWidget(QWidget *parent)
    : QWidget(parent)
{
    initXrayRowResources();
    initKitResources();
    m_open = new QToolButton(this);
    m_open->setObjectName(QStringLiteral("openButton"));
    m_open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_open->setText(QStringLiteral("Processing..."));
    auto *movie = new QMovie(QStringLiteral(":/xray/spinner-30px.gif"), QByteArray(), this);
    // A tool button does not play a movie by itself, so each frame is set as its icon.
    connect(movie, &QMovie::frameChanged, m_open, [this, movie] { m_open->setIcon(QIcon(movie->currentPixmap())); });
    movie->start();

    m_stop = new QToolButton(this);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    m_stop->setIcon(QIcon(QStringLiteral(":/images/images/delete_16x16.png")));
    m_stop->setFixedWidth(32);

    m_badge = new QLabel(QStringLiteral("0"), m_open);
    m_badge->setObjectName(QStringLiteral("badge"));
    m_badge->setFixedSize(20, 20);
    m_badge->setAlignment(Qt::AlignCenter);
    // The radius of 10 is half the fixed size of 20, which makes the badge round.
    m_badge->setStyleSheet(QStringLiteral("background-color: #ffaaaa; color: white; font-weight: bold; "
                                          "border-radius: 10px; min-width: 20px; padding: 1px;"));
    m_badge->hide();
    auto *inside = new QHBoxLayout(m_open);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addStretch();
    inside->addWidget(m_badge);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_open, 1);
    layout->addWidget(m_stop);
    // Runs from the event loop, after the constructor's caller has finished, and gives both
    // buttons the stop button's height. With this as context, the call is dropped if the row is
    // deleted first.
    QTimer::singleShot(0, this, [this] {
        const int height = m_stop->sizeHint().height();
        m_open->setFixedHeight(height);
        m_stop->setFixedHeight(height);
    });
    connect(m_open, &QToolButton::clicked, this, &XRayPollerWidget::openClicked);
    connect(m_stop, &QToolButton::clicked, this, &XRayPollerWidget::stopClicked);
}

XRayPollerWidget::~XRayPollerWidget() = default;

void XRayPollerWidget::setText(const QString &text)
{
    m_open->setText(text);
}

QString XRayPollerWidget::text() const
{
    return m_open->text();
}

bool XRayPollerWidget::isBlinking() const
{
    return m_blinkTimer && m_blinkTimer->isActive();
}

void XRayPollerWidget::paintBlink()
{
    const QColor colour = m_blinkOn ? QColor(QStringLiteral("#aaffaa"))
                                    : normalPalette().color(QPalette::Current, QPalette::Button);
    // Starts from the button's current palette and replaces the Button role alone, so the other
    // colours stay.
    QPalette palette = m_open->palette();
    palette.setBrush(QPalette::All, QPalette::Button, QBrush(colour, Qt::SolidPattern));
    m_open->setPalette(palette);
    m_open->setAutoFillBackground(true);
    m_open->update();
}

void XRayPollerWidget::notifyNewImage()
{
    // Must happen before the first paintBlink, or the blink's green could be kept as the normal
    // colour. All rows share the one saved palette.
    if (!normalPaletteTaken) {
        normalPalette() = m_open->palette();
        normalPaletteTaken = true;
    }
    if (!m_blinkTimer) {
        m_blinkTimer = new QTimer(this);
        connect(m_blinkTimer, &QTimer::timeout, this, [this] {
            m_blinkOn = !m_blinkOn;
            paintBlink();
        });
    }
    // The first colour change comes with the first tick, half a second after the call; a single
    // notification gives about ten ticks before the stop.
    m_blinkTimer->start(500);
    QTimer::singleShot(5000, Qt::CoarseTimer, this, [this] {
        m_blinkTimer->stop();
        m_open->setPalette(normalPalette());
        m_open->update();
    });
    ++m_count;
    m_badge->setText(QString::number(m_count));
    m_badge->show();
}

void XRayPollerWidget::resetCounter()
{
    // The badge keeps its old number while hidden; notifyNewImage writes the new one before
    // showing it again.
    m_count = 0;
    m_badge->hide();
}
