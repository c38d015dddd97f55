/*
 * Downloads a picture once, in the constructor, and shows it scaled in a graphics scene. The
 * private object keeps the full image, the scaled pixmap and two scene items: the plain picture
 * and a hidden overlay with the blurred copy and the magnifier. The end of the download, a resize
 * and a show all lead to buildItems and then layoutScene, so it doesn't matter whether the picture
 * or the final size comes first. Entering and leaving the widget swap the two items and show or
 * hide the popup, which holds the image unscaled.
 */
#include "client/src/kit/imagewidget.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/imagewidget_p.h"

#include <QDesktopServices>
#include <QGraphicsBlurEffect>
#include <QGraphicsItemGroup>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>

namespace {
// The picture blurred, its frayed 5-pixel border cut away and the rest stretched back.
QPixmap blurred(const QPixmap &pixmap)
{
    QGraphicsScene scene;
    auto *item = scene.addPixmap(pixmap);
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    // The item takes ownership of the effect, and the scene owns the item, so both go with the
    // local scene.
    item->setGraphicsEffect(blur);
    QImage result(pixmap.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    scene.render(&painter, QRectF(), QRectF(0, 0, pixmap.width(), pixmap.height()));
    painter.end();
    // A picture of 100 x 80 leaves an inner part of 90 x 70, which is stretched back to 100 x 80.
    // At a width or height of 10 or less nothing would be left, so the blurred picture is returned
    // untrimmed.
    const QRect inner = result.rect().adjusted(5, 5, -5, -5);
    if (inner.isEmpty())
        return QPixmap::fromImage(result);
    return QPixmap::fromImage(result.copy(inner).scaled(pixmap.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
} // namespace

ImageWidgetPrivate::ImageWidgetPrivate(ImageWidget *view)
    : view(view), manager(new QNetworkAccessManager(this)), scene(new QGraphicsScene(this))
{
    view->setScene(scene);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setBackgroundBrush(QBrush(Qt::black, Qt::SolidPattern));
    connect(manager, &QNetworkAccessManager::finished, this, &ImageWidgetPrivate::netFinished);
}

void ImageWidgetPrivate::netFinished(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << reply->errorString();
    } else if (image.loadFromData(reply->readAll())) {
        // The widget may have been shown and resized long before the data came, so the scene is
        // built here too.
        buildItems();
        layoutScene();
    }
    // The reply is still emitting its signal, so it may not be deleted at once.
    reply->deleteLater();
    emit view->finished();
}

void ImageWidgetPrivate::buildItems()
{
    // Only the width counts: a change of height alone keeps the items and leaves the rest to
    // layoutScene.
    if (image.isNull() || (!pixmap.isNull() && pixmap.width() == view->width()))
        return;
    // Scales from the full image, not from the last pixmap, so repeated resizing doesn't add up
    // losses.
    pixmap = QPixmap::fromImage(image.scaledToWidth(view->width(), Qt::SmoothTransformation));
    // Deletes the old items, so picture and overlay point to nothing valid until they are set
    // again below.
    scene->clear();
    picture = scene->addPixmap(pixmap);
    auto *soft = new QGraphicsPixmapItem(blurred(pixmap));
    auto *magnifier = new QGraphicsPixmapItem(QPixmap(QStringLiteral(":/images/images/mc_magnify_32.png")));
    magnifier->setOpacity(0.5);
    const QRectF glass = magnifier->boundingRect();
    magnifier->setPos((pixmap.width() - glass.width()) / 2, (pixmap.height() - glass.height()) / 2);
    overlay = new QGraphicsItemGroup;
    overlay->addToGroup(soft);
    overlay->addToGroup(magnifier);
    overlay->hide();
    scene->addItem(overlay);
}

void ImageWidgetPrivate::layoutScene()
{
    QRectF r = scene->sceneRect();
    // For a scene 300 high from top 0 and a view 100 high, the top moves to 100 and the middle
    // third is shown. For a scene 60 high the top becomes -20, which leaves an equal margin above
    // and below.
    r.setTop(r.top() + (r.height() - view->height()) / 2);
    r.setHeight(view->height() - 2);
    view->setSceneRect(r);
}

ImageWidget::ImageWidget(const QUrl &url, QWidget *parent) : QGraphicsView(parent), d(new ImageWidgetPrivate(this))
{
    initKitResources();
    d->url = url;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::FollowRedirectsAttribute, true);
    d->manager->get(request);
    setMouseTracking(true);
}

ImageWidget::~ImageWidget()
{
    // The popup has no parent, so nothing else deletes it.
    if (m_popup)
        m_popup->deleteLater();
    delete d;
}

QUrl ImageWidget::url() const { return d->url; }
QImage ImageWidget::image() const { return d->image; }
QPixmap ImageWidget::scaledPixmap() const { return d->pixmap; }
QGraphicsItem *ImageWidget::pictureItem() const { return d->picture; }
QGraphicsItem *ImageWidget::overlayItem() const { return d->overlay; }
QLabel *ImageWidget::popup() const { return m_popup; }

void ImageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    QDesktopServices::openUrl(d->url);
}

void ImageWidget::enterEvent(QEvent *event)
{
    QGraphicsView::enterEvent(event);
    // Both are null until a picture has been built, so an early entry leaves the scene alone.
    if (d->picture && d->overlay) {
        d->picture->hide();
        d->overlay->show();
    }
    if (!m_popup) {
        m_popup = new QLabel;
        m_popup->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        m_popup->setStyleSheet(QStringLiteral("border: 1px solid black;"));
    }
    if (!d->image.isNull()) {
        // The picture may have arrived after the first entry.
        if (!m_popup->pixmap() || m_popup->pixmap()->isNull())
            m_popup->setPixmap(QPixmap::fromImage(d->image));
        m_popup->show();
    }
}

void ImageWidget::leaveEvent(QEvent *event)
{
    QGraphicsView::leaveEvent(event);
    if (m_popup)
        m_popup->hide();
    if (d->picture && d->overlay) {
        d->picture->show();
        d->overlay->hide();
    }
}

void ImageWidget::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    d->buildItems();
    d->layoutScene();
}

void ImageWidget::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    d->buildItems();
    d->layoutScene();
}
