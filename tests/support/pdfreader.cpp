/*
 * Loads PDF bytes through Poppler and answers queries about single pages. The text queries all
 * build on words(), which extracts the page anew on each call. The document pointer stays null
 * when loading fails, so queries check it first and return empty values.
 */
#include "tests/support/pdfreader.h"

#include <algorithm>

#include <poppler-qt5.h>

#include <QFile>

PdfReader::PdfReader(const QByteArray &bytes)
{
    m_document.reset(Poppler::Document::loadFromData(bytes));
    // A document still locked by a password is dropped, so it counts as invalid.
    if (m_document && m_document->isLocked())
        m_document.reset();
}

PdfReader PdfReader::fromFile(const QString &path)
{
    QFile file(path);
    return PdfReader(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

// Defaulted here because unique_ptr needs the complete Poppler::Document to delete it, and the
// header only declares it.
PdfReader::PdfReader(PdfReader &&) noexcept = default;
PdfReader::~PdfReader() = default;

bool PdfReader::isValid() const
{
    return m_document != nullptr;
}

int PdfReader::pageCount() const
{
    return m_document ? m_document->numPages() : 0;
}

QSizeF PdfReader::pageSize(int page) const
{
    if (!m_document)
        return QSizeF();
    std::unique_ptr<Poppler::Page> p(m_document->page(page));
    return p ? p->pageSizeF() : QSizeF();
}

QList<PdfWord> PdfReader::words(int page) const
{
    QList<PdfWord> result;
    if (!m_document)
        return result;
    std::unique_ptr<Poppler::Page> p(m_document->page(page));
    if (!p)
        return result;
    const QList<Poppler::TextBox *> boxes = p->textList();
    for (Poppler::TextBox *box : boxes) {
        // The binding gives no rotation: the run of the characters tells it.
        int rotation = 0;
        // A word of one character has no run to measure and keeps rotation 0.
        const int last = box->text().size() - 1;
        if (last > 0) {
            const QPointF run = box->charBoundingBox(last).center() - box->charBoundingBox(0).center();
            // With y growing downwards, a run of (0, 40) gives 1 and (0, -40) gives 3.
            if (qAbs(run.y()) > qAbs(run.x()))
                rotation = run.y() > 0 ? 1 : 3;
            else if (run.x() < 0)
                rotation = 2;
        }
        result.append(PdfWord{box->text(), box->boundingBox(), rotation});
        // textList() leaves its boxes to the caller to free.
        delete box;
    }
    return result;
}

QString PdfReader::text(int page) const
{
    QStringList texts;
    for (const PdfWord &word : words(page))
        texts << word.text;
    return texts.join(QLatin1Char(' '));
}

QStringList PdfReader::lines(int page) const
{
    QList<PdfWord> sorted = words(page);
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord &a, const PdfWord &b) {
        if (qAbs(a.box.top() - b.box.top()) > 2.0)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    QStringList result;
    // Lies far above the page so that the first word opens a line, as last() below needs a
    // non-empty list.
    double top = -100;
    for (const PdfWord &word : qAsConst(sorted)) {
        // Measured from the line's first word: after a top of 100, 101.5 joins the line but 102.5
        // starts a new one.
        if (qAbs(word.box.top() - top) > 2.0) {
            result.append(word.text);
            top = word.box.top();
        } else {
            result.last() += QLatin1Char(' ') + word.text;
        }
    }
    return result;
}

PdfWord PdfReader::word(int page, const QString &text) const
{
    for (const PdfWord &word : words(page)) {
        if (word.text == text)
            return word;
    }
    return PdfWord();
}

QList<PdfWord> PdfReader::phrase(int page, const QString &text) const
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QList<PdfWord> all = words(page);
    // Parts must match consecutive words in the order of words(), not of lines(). A blank text
    // matches at once with no words, so the result is empty.
    for (int i = 0; i + parts.size() <= all.size(); ++i) {
        bool match = true;
        for (int j = 0; j < parts.size() && match; ++j)
            match = all.at(i + j).text == parts.at(j);
        if (match)
            return all.mid(i, parts.size());
    }
    return {};
}

QImage PdfReader::image(int page, double dpi) const
{
    if (!m_document)
        return QImage();
    std::unique_ptr<Poppler::Page> p(m_document->page(page));
    return p ? p->renderToImage(dpi, dpi) : QImage();
}
