#include "client/src/kit/loadingoverlay.h"

#include "ui_loadingoverlay.h"

#include <QEvent>
#include <QStack>

Overlay::Overlay(QWidget *parent) : QWidget(parent)
{
    parent->installEventFilter(this);
    setColor(QColor(255, 255, 255, 196));
    place();
    m_showTimer.setSingleShot(true);
    // QWidget's own show: a delayed show does not force the parent's repaint.
    connect(&m_showTimer, &QTimer::timeout, this, [this] { QWidget::show(); });
}

Overlay::~Overlay() = default;

void Overlay::setColor(const QColor &color)
{
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, QPalette::Window, color);
    setAutoFillBackground(true);
    setPalette(palette);
}

void Overlay::showDelayed(int msec)
{
    if (isVisible())
        return;
    m_showTimer.start(msec);
}

void Overlay::hide()
{
    m_showTimer.stop();
    QWidget::hide();
}

void Overlay::place()
{
    const QWidget *parent = parentWidget();
    setGeometry(1, 1, parent->width() - 2, parent->height() - 2);
}

bool Overlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return false;
}

void Overlay::showEvent(QShowEvent *event)
{
    m_showTimer.stop();
    place();
    setFocus(Qt::PopupFocusReason);
    QWidget::showEvent(event);
}

void Overlay::hideEvent(QHideEvent *event)
{
    m_showTimer.stop();
    QWidget::hideEvent(event);
}

namespace {

// Paints a label of the layer at once where its text was and is. The label takes the new text's
// size first, not when the layout's request comes: a longer text would be cut to the old width.
void repaintOverlayText(QWidget *overlay, QWidget *label, const QRect &before)
{
    overlay->layout()->activate();
    overlay->repaint(before | label->geometry());
}

} // namespace

LoadingOverlay::LoadingOverlay(QWidget *parent) : Overlay(parent), ui(new Ui::LoadingOverlay)
{
    ui->setupUi(this);
    // The form's designed size never counts: the layer always covers its parent.
    place();
    ui->subTitle->hide();
    ui->buttonCancel->hide();
}

LoadingOverlay::~LoadingOverlay() = default;

QString LoadingOverlay::title() const { return ui->label->text(); }

QString LoadingOverlay::subTitle() const { return ui->subTitle->text(); }

void LoadingOverlay::setTitle(const QString &title)
{
    const QRect before = ui->label->geometry();
    ui->label->setText(title);
    // A hidden layer is painted when shown; a shown one only where its text was and is, not the
    // whole window beneath it (a transmission changes it for every batch).
    if (isVisible())
        repaintOverlayText(this, ui->label, before);
}

void LoadingOverlay::setSubTitle(const QString &subTitle)
{
    const bool wasShown = !ui->subTitle->isHidden();
    const bool shown = !subTitle.isEmpty();
    const QRect before = ui->subTitle->geometry();
    ui->subTitle->setText(subTitle);
    ui->subTitle->setVisible(shown);
    if (!isVisible())
        return;
    if (wasShown != shown) {
        layout()->activate();
        window()->repaint(); // the layer's lines move
    } else if (shown) {
        repaintOverlayText(this, ui->subTitle, before);
    }
}

void LoadingOverlay::setCancelVisible(bool visible, const QString &text)
{
    ui->buttonCancel->setVisible(visible);
    if (!text.isEmpty())
        ui->buttonCancel->setText(text);
}

void LoadingOverlay::show()
{
    QWidget::show();
    parentWidget()->repaint();
}

void LoadingOverlay::on_buttonCancel_clicked()
{
    Overlay::hide();
    emit cancelled();
}

struct LoadingOverlayStacker::Private
{
    LoadingOverlay *overlay = nullptr;
    QStack<QString> titles;
    QStack<QString> subTitles;
};

LoadingOverlayStacker::LoadingOverlayStacker(LoadingOverlay *overlay, QObject *parent)
    : QObject(parent), d(new Private)
{
    d->overlay = overlay;
    d->overlay->Overlay::hide();
}

LoadingOverlayStacker::~LoadingOverlayStacker() = default;

void LoadingOverlayStacker::push(const QString &title, const QString &subTitle)
{
    d->titles.push(title);
    d->subTitles.push(subTitle);
    showTop();
}

void LoadingOverlayStacker::pop()
{
    if (d->titles.isEmpty())
        return;
    d->titles.pop();
    d->subTitles.pop();
    showTop();
}

void LoadingOverlayStacker::showTop()
{
    if (d->titles.isEmpty()) {
        d->overlay->Overlay::hide();
        return;
    }
    d->overlay->setTitle(d->titles.top());
    d->overlay->setSubTitle(d->subTitles.top());
    d->overlay->show();
}
