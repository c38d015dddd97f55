#pragma once

// Draws the tooth pictures of every chart from the one tooth document: elements unchanged,
// elements with their paths recoloured, and element outlines as painter paths.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QVarLengthArray>
#include <QVector>
#include <QBuffer>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>
#include <QXmlStreamReader>


// Fills path from SVG path data (M L H V C S Q T Z, either case); stops at any other command,
// the arcs included, keeping what was built.
void parsePathData(const QString &data, QPainterPath &path);

class ToothRenderer : public QSvgRenderer
{
    Q_OBJECT

public:
    explicit ToothRenderer(QObject *parent = nullptr);
    ~ToothRenderer() override;

    using QSvgRenderer::render;
    // Draws the element into bounds with every path inside it filled in fill.
    void render(QPainter *painter, const QString &elementId, const QRectF &bounds, const QString &fill);
    QPainterPath path(const QString &elementId);
    // The element's path as a pen of that width (square caps, bevel joins) strokes it at that
    // device scale, as a path to fill: stroking a tooth's curves is most of what drawing its
    // picture costs, and a changed tooth is drawn again from the same few elements.
    QPainterPath outline(const QString &elementId, qreal width, qreal scale);

    // The grids the tooth items start their pictures from, by all they are drawn from: every
    // tooth of a jaw and a width has the same, and a chart's first paint drew it for each tooth.
    QImage grid(const QByteArray &key) const;
    void keepGrid(const QByteArray &key, const QImage &grid);

    // How often the document was looked into for what was not cached (once per cache miss).
    int documentScans() const { return m_scans; }

private:
    // Positions the reader on the start tag of the group or path with that id.
    bool findElement(QXmlStreamReader &reader, const QString &elementId, int from = 0);
    // Where the tag of that group or path starts; -1 when there is none.
    int elementTag(const QString &elementId, int from = 0);
    bool plainPathTag(int tag, QByteArray &id, QByteArray &data) const;
    void rewind(QXmlStreamReader &reader);
    bool drawPlainGroup(const QString &elementId, const QString &fill, const QSize &size, QPixmap &pixmap);
    int elementEnd(int tag) const;

    QBuffer m_buffer;
    QByteArray m_document;
    // Where each id's attribute stands in the document, in document order: read in one pass at
    // the first look-up, so that an element drawn for the first time is not searched for from
    // the document's start.
    QHash<QByteArray, QVarLengthArray<int, 1>> m_idOffsets;
    QByteArray m_fragment;
    // The reader of single elements, kept: a chart's first paint looks up hundreds of them, and a
    // new reader for each cost more than reading the element.
    QXmlStreamReader m_reader;
    const QString m_groupTag = QStringLiteral("g");
    const QString m_pathTag = QStringLiteral("path");
    QCache<QString, QPainterPath> m_pathCache;
    QCache<QString, QPixmap> m_pixmapCache;
    QCache<QString, QPainterPath> m_outlineCache;
    QCache<QByteArray, QImage> m_gridCache;
    QSvgRenderer *m_elementRenderer;
    int m_scans = 0;
};
