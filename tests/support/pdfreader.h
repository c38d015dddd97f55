#pragma once

// Reads a PDF back for the printout tests: page sizes in points, the words with their boxes (in
// points from the page's top left) and rotation in reading order, and a page as a picture. Tests
// assert what a page shows, never whole pages.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

namespace Poppler {
class Document;
}

struct PdfWord
{
    QString text;
    QRectF box;
    // Quarter turns clockwise: 0 upright, 3 reading from the bottom up.
    int rotation = 0;
};

class PdfReader
{
public:
    explicit PdfReader(const QByteArray &bytes);
    static PdfReader fromFile(const QString &path);
    PdfReader(PdfReader &&) noexcept;
    ~PdfReader();

    bool isValid() const;
    int pageCount() const;
    QSizeF pageSize(int page) const;
    QList<PdfWord> words(int page) const;
    // The words of a page joined by blanks.
    QString text(int page) const;
    // The words of a page one line of text each, top down: words whose tops are within two points,
    // left to right.
    QStringList lines(int page) const;
    // The first word equal to the text; a null box when there is none.
    PdfWord word(int page, const QString &text) const;
    // The words that make up a phrase, the first box holding its first word.
    QList<PdfWord> phrase(int page, const QString &text) const;
    // At 72 dpi one pixel is one point.
    QImage image(int page, double dpi = 72) const;

private:
    std::unique_ptr<Poppler::Document> m_document;
};
