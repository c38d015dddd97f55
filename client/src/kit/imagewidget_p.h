#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QUrl>

class ImageWidget;
class QGraphicsItemGroup;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QNetworkAccessManager;
class QNetworkReply;

class ImageWidgetPrivate : public QObject
{
    Q_OBJECT

public:
    explicit ImageWidgetPrivate(ImageWidget *view);

    // Builds the picture and the hover overlay for the view's width (nothing when it has it).
    void buildItems();
    // Shows the middle band of a picture taller than the view, or centres a shorter one.
    void layoutScene();

    ImageWidget *view;
    QNetworkAccessManager *manager;
    QUrl url;
    QImage image;
    QPixmap pixmap;
    QGraphicsPixmapItem *picture = nullptr;
    QGraphicsItemGroup *overlay = nullptr;
    QGraphicsScene *scene;

public slots:
    void netFinished(QNetworkReply *reply);
};
