#pragma once

#include "data/supplier/citorecords.h"

#include <QWidget>

class CitoContext;
class CitoProductDetailsWidget;
class QLabel;

namespace Ui {
class CitoProductDetails;
}

class CitoProductDetailsWidgetPrivate : public QObject
{
    Q_OBJECT

public:
    explicit CitoProductDetailsWidgetPrivate(CitoProductDetailsWidget *panel);
    ~CitoProductDetailsWidgetPrivate() override;

    void loadProduct(qint64 id);
    void showPhoto(int index);
    void setElidedText(QLabel *label, const QString &text);

public slots:
    void receiveProduct(const Data::Cito::Product &product);
    void receiveProductCanceled();
    void linkActivated(const QString &url);
    void showFullText();
    void nextPhoto();
    void prevPhoto();

public:
    CitoProductDetailsWidget *q;
    Ui::CitoProductDetails *ui;
    CitoContext *context = nullptr;
    Data::Cito::Product product;
    qint64 requestedId = 0;
};

// The side bar of one catalogue product: special offers, the product's facts, a link to its page,
// the info text cut short (with a way to read all of it) and its photos. Only the answer for the
// product asked last is shown.
class CitoProductDetailsWidget : public QWidget
{
    Q_OBJECT

public:
    // The info text is cut after this many characters, shorter beside photos.
    static constexpr int InfoLimitWithPhotos = 127;
    static constexpr int InfoLimit = 300;

    explicit CitoProductDetailsWidget(QWidget *parent = nullptr);
    ~CitoProductDetailsWidget() override;

    void setContext(CitoContext *context);
    // Shows the panel and loads the product.
    void setProductId(qint64 id);
    qint64 productId() const { return d->requestedId; }
    Data::Cito::Product product() const { return d->product; }

    // Only web links of the supplier open; any other scheme could start a local program.
    static bool isOpenableLink(const QUrl &url);
    // The info text as the panel shows it: plain text escaped, line breaks kept, cut at `limit`.
    static QString infoHtml(const QString &link, const QString &text, int limit, bool *cut);

signals:
    void visibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class CitoProductDetailsWidgetPrivate;
    CitoProductDetailsWidgetPrivate *d;
};
