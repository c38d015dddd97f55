#pragma once

#include <QGraphicsView>
#include <QPointer>
#include <QUrl>

class ImageWidgetPrivate;
class QLabel;

// A picture downloaded from a URL, scaled to the view's width and centred vertically; under the
// mouse it is blurred under a magnifier and shown whole in a frameless window; a click opens
// the URL on the desktop.
class ImageWidget : public QGraphicsView
{
    Q_OBJECT

public:
    ImageWidget(const QUrl &url, QWidget *parent = nullptr);
    ~ImageWidget() override;

    QUrl url() const;
    QImage image() const;
    QPixmap scaledPixmap() const;
    QGraphicsItem *pictureItem() const;
    QGraphicsItem *overlayItem() const;
    QLabel *popup() const;

signals:
    // The download ended (with a picture or not).
    void finished();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class ImageWidgetPrivate;
    ImageWidgetPrivate *d;
    QPointer<QLabel> m_popup;
};
