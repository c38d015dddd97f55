/*
 * Shows the details of one product in a side panel and signals when the panel opens or closes.
 * setProductId shows the panel and starts the request; receiveProduct fills the labels, offers and
 * photo pages if the answer fits the id asked last, and receiveProductCanceled puts a failure text
 * into the loading label. The private object holds the form, the context and the last product
 * received, which the full text dialog reads.
 */
#include "client/src/ordering/citoproductdetailswidget.h"
#include "client/src/ordering/citotexts.h"
#include "client/src/kit/frozentableview.h"
#include "client/src/kit/imagewidget.h"
#include "client/src/kit/textdialog.h"
#include "client/src/ordering/citocontext.h"
#include "ui_citoproductdetails.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

CitoProductDetailsWidgetPrivate::CitoProductDetailsWidgetPrivate(CitoProductDetailsWidget *panel)
    : q(panel), ui(new Ui::CitoProductDetails)
{}

CitoProductDetailsWidgetPrivate::~CitoProductDetailsWidgetPrivate()
{
    delete ui;
}

void CitoProductDetailsWidgetPrivate::loadProduct(qint64 id)
{
    // Set before the early return, so that productId() gives the id asked for even without a
    // context. The product member keeps the former product until an answer arrives.
    requestedId = id;
    ui->info->hide();
    ui->photo->hide();
    ui->photoControls->hide();
    ui->loadingLabel->setText(CitoProductDetailsWidget::tr("Toote info laadimine..."));
    ui->loadingLabel->show();
    if (!context)
        return;
    context->product(id)
        .then(this, &CitoProductDetailsWidgetPrivate::receiveProduct)
        .onCanceled(this, &CitoProductDetailsWidgetPrivate::receiveProductCanceled);
}

void CitoProductDetailsWidgetPrivate::setElidedText(QLabel *label, const QString &text)
{
    const QFontMetrics metrics(label->font());
    // Cuts the text only for a label that does not wrap, already has a width and is too narrow.
    // The full text then goes to the tooltip, which is cleared otherwise so that an earlier
    // product's tooltip does not linger.
    if (!label->wordWrap() && label->width() > 0 && metrics.horizontalAdvance(text) > label->width()) {
        label->setText(metrics.elidedText(text, Qt::ElideRight, label->width()));
        label->setToolTip(text);
    } else {
        label->setText(text);
        label->setToolTip(QString());
    }
}

void CitoProductDetailsWidgetPrivate::receiveProduct(const Data::Cito::Product &answer)
{
    // When 7 and then 9 were asked for, a late answer for 7 is dropped here.
    if (answer.id() != requestedId)
        return;
    ui->info->show();
    ui->loadingLabel->hide();
    setElidedText(ui->expirationDate, CitoTexts::date(answer.expirationDate()));
    setElidedText(ui->scancode, answer.scancode());
    setElidedText(ui->storingRequirements, answer.storingRequirements());
    // The last percent sign has no digit after it and stays as text, so 20 gives 20%.
    setElidedText(ui->vat, QStringLiteral("%1%").arg(answer.vatPercent()));
    setElidedText(ui->group, answer.groupName());
    setElidedText(ui->minWholesalePack, answer.minWholesalePack());
    setElidedText(ui->multiPack, answer.multiPack());
    setElidedText(ui->catalogueCode, answer.catalogueCode());

    const int photoCount = answer.photos().size();
    bool cut = false;
    const QString info = CitoProductDetailsWidget::infoHtml(
        answer.link(), answer.infoText(),
        photoCount > 0 ? CitoProductDetailsWidget::InfoLimitWithPhotos : CitoProductDetailsWidget::InfoLimit, &cut);
    ui->infoText->setText(info);
    ui->infoTextMore->setVisible(cut);
    ui->infoBox->setVisible(!info.isEmpty());

    QStringList offers;
    for (const Data::Cito::SpecialOffer &offer : answer.specialOffers()) {
        QString line = QStringLiteral("%1 - %2").arg(CitoTexts::date(offer.startDate()), CitoTexts::date(offer.endDate()));
        // The offers go into one label as HTML, so the conditions are escaped and a tag in them
        // shows as plain text.
        if (!offer.conditions().isEmpty())
            line += QStringLiteral("<br /><br />Tingimused: %1<br />").arg(offer.conditions().toHtmlEscaped());
        offers.append(line);
    }
    ui->specialOffers->setText(offers.join(QStringLiteral("<br />")));
    ui->specialOffersBox->setVisible(answer.hasSpecialOffers());

    ui->photoControls->setVisible(photoCount > 1);
    ui->photo->setVisible(photoCount > 0);
    // Takes page 0 each time, as the others move up. removeWidget does not delete the page, so its
    // deletion is requested separately.
    while (ui->photo->count() > 0) {
        QWidget *page = ui->photo->widget(0);
        ui->photo->removeWidget(page);
        page->deleteLater();
    }
    for (const QString &address : answer.photos())
        ui->photo->addWidget(new ImageWidget(QUrl(address, QUrl::TolerantMode), q));
    if (photoCount > 0)
        showPhoto(0);
    // Kept for showFullText, which needs the whole text while the label holds only the cut and
    // escaped one.
    product = answer;
}

void CitoProductDetailsWidgetPrivate::receiveProductCanceled()
{
    ui->loadingLabel->setText(CitoProductDetailsWidget::tr("Toote info laadimine nurjus"));
}

void CitoProductDetailsWidgetPrivate::linkActivated(const QString &url)
{
    const QUrl link(url, QUrl::TolerantMode);
    if (CitoProductDetailsWidget::isOpenableLink(link))
        QDesktopServices::openUrl(link);
}

void CitoProductDetailsWidgetPrivate::showFullText()
{
    TextDialog dialog(product.infoText(), q);
    dialog.exec();
}

// An index out of range is ignored, so nextPhoto and prevPhoto need no check of their own. With 3
// photos, index 2 shows 3/3 and leaves only the previous button enabled.
void CitoProductDetailsWidgetPrivate::showPhoto(int index)
{
    const int count = ui->photo->count();
    if (index < 0 || index >= count)
        return;
    ui->photo->setCurrentIndex(index);
    ui->photoNum->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
    ui->nextButton->setEnabled(index + 1 != count);
    ui->prevButton->setEnabled(index != 0);
}

void CitoProductDetailsWidgetPrivate::nextPhoto()
{
    showPhoto(ui->photo->currentIndex() + 1);
}

void CitoProductDetailsWidgetPrivate::prevPhoto()
{
    showPhoto(ui->photo->currentIndex() - 1);
}

CitoProductDetailsWidget::CitoProductDetailsWidget(QWidget *parent) : QWidget(parent), d(new CitoProductDetailsWidgetPrivate(this))
{
    // The resources are registered before setupUi, so that images the form names in them can be
    // found while it is built.
    Q_INIT_RESOURCE(kit);
    Q_INIT_RESOURCE(ordering);
    d->ui->setupUi(this);
    FloatWidget::makeFloating(d->ui->closeHolder);
    connect(d->ui->infoText, &QLabel::linkActivated, d, &CitoProductDetailsWidgetPrivate::linkActivated);
    connect(d->ui->infoTextMore, &QLabel::linkActivated, d, &CitoProductDetailsWidgetPrivate::showFullText);
    connect(d->ui->nextButton, &QAbstractButton::clicked, d, &CitoProductDetailsWidgetPrivate::nextPhoto);
    connect(d->ui->prevButton, &QAbstractButton::clicked, d, &CitoProductDetailsWidgetPrivate::prevPhoto);
    connect(d->ui->closeButton, &QAbstractButton::clicked, this, &QWidget::hide);
}

CitoProductDetailsWidget::~CitoProductDetailsWidget()
{
    delete d;
}

void CitoProductDetailsWidget::setContext(CitoContext *context)
{
    d->context = context;
}

void CitoProductDetailsWidget::setProductId(qint64 id)
{
    show();
    d->loadProduct(id);
}

bool CitoProductDetailsWidget::isOpenableLink(const QUrl &url)
{
    // A host is required as well: https:page is a valid URL without a host and is refused.
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

QString CitoProductDetailsWidget::infoHtml(const QString &link, const QString &text, int limit, bool *cut)
{
    QStringList parts;
    if (!link.isEmpty()) {
        const QUrl url(link, QUrl::TolerantMode);
        // Only a web link becomes a link; anything else is shown as text.
        if (isOpenableLink(url)) {
            // Encoded and then escaped, so that a quote in the address cannot end the href
            // attribute.
            const QString href = url.toString(QUrl::FullyEncoded).toHtmlEscaped();
            parts.append(QStringLiteral("<a href=\"%1\">%2</a>").arg(href, link.toHtmlEscaped()));
        } else {
            parts.append(link.toHtmlEscaped());
        }
    }
    *cut = false;
    QString info = text.trimmed();
    if (!info.isEmpty()) {
        // The text is cut before it is escaped, so that an escaped character is never split. With
        // a limit of 127, a text of 127 characters stays whole and one of 128 becomes 127
        // characters and an ellipsis.
        if (info.size() > limit) {
            info = info.left(limit) + QChar(0x2026);
            *cut = true;
        }
        // Escaping comes first; the other way round the inserted line breaks would be escaped too.
        parts.append(info.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br />")));
    }
    return parts.join(QStringLiteral("<br /><br />"));
}

// Runs also when a tab or window around the panel is shown again, so visibilityChanged(true) can
// come twice with no false between.
void CitoProductDetailsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit visibilityChanged(true);
}

void CitoProductDetailsWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only the panel's own hiding counts, not a tab or window hidden around it.
    if (isHidden())
        emit visibilityChanged(false);
}
