/*
 * Hands rich text to QTextDocument, which breaks it into pages and opens the painter itself. The
 * text edit's document is cloned first, so neither the scaled pictures nor the page size touch
 * what is on screen; the text given as data gets a fresh document.
 */
#include "client/src/print/textprints.h"

#include <QImage>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <memory>

void TextEditPrint::printWidget(QPrinter *printer, const QVariant &data, QWidget *widget)
{
    auto *edit = qobject_cast<QTextEdit *>(widget);
    if (!edit)
        return;
    m_printer = printer;
    if (data.toMap().value(QStringLiteral("landscape")).toString() == QLatin1String("true"))
        printer->setPageOrientation(QPageLayout::Landscape);
    printer->setPageMargins(QMarginsF(12, 10, 12, 10), QPageLayout::Millimeter);
    // Measured after orientation and margins are set, as both change the page.
    const QRect page = pageRect();
    const int width = page.right() - page.left() - 39;
    const int height = page.bottom() - page.top() - 39;

    std::unique_ptr<QTextDocument> copy(edit->document()->clone());
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QVariant resource = copy->resource(QTextDocument::ImageResource, QUrl(name));
            QImage image = resource.value<QImage>();
            // The resource may be held as a pixmap instead; a name that yields neither is left
            // alone.
            if (image.isNull())
                image = resource.value<QPixmap>().toImage();
            if (image.isNull() || image.width() <= width)
                continue;
            // Replaces the picture behind the name without editing the text, so the iterators stay
            // valid. With 700 available, a picture 900 wide becomes 698, and a second use of the
            // same name finds it narrow enough.
            copy->addResource(QTextDocument::ImageResource, QUrl(name),
                              image.scaledToWidth(width - 2, Qt::SmoothTransformation));
        }
    }
    // With a page size set, print keeps the document's own page breaks.
    copy->setPageSize(QSizeF(width, height));
    copy->print(printer);
}

void TextPrint::printData(QPrinter *printer, const QVariant &data)
{
    // A null text prints nothing, while an empty one that isn't null passes.
    if (data.isNull() || (data.type() == QVariant::String && data.toString().isNull()))
        return;
    m_printer = printer;
    if (printer->pageLayout().pageSize().id() == QPageSize::A5)
        printer->setPageOrientation(QPageLayout::Portrait);
    QTextDocument document;
    document.setHtml(data.toString());
    document.print(printer);
}
