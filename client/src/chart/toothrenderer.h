#pragma once

// Draws the tooth pictures of every chart from the one tooth document: elements unchanged,
// elements with their paths recoloured, and element outlines as painter paths.

#include <QCache>
#include <QHash>
#include <QVector>
#include <QFile>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>

class QXmlStreamReader;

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

    // How often the document was looked into for what was not cached (once per cache miss).
    int documentScans() const { return m_scans; }

private:
    // Positions the reader on the start tag of the group or path with that id.
    bool findElement(QXmlStreamReader &reader, const QString &elementId, int from = 0);
    void rewind(QXmlStreamReader &reader);
    bool drawPlainGroup(const QString &elementId, const QString &fill, const QSize &size, QPixmap &pixmap);
    int elementEnd(int tag) const;

    QFile m_file;
    QByteArray m_document;
    // Where each id's attribute stands in the document, in document order: read in one pass at
    // the first look-up, so that an element drawn for the first time is not searched for from
    // the document's start.
    QHash<QByteArray, QVector<int>> m_idOffsets;
    QByteArray m_fragment;
    const QString m_groupTag = QStringLiteral("g");
    const QString m_pathTag = QStringLiteral("path");
    QCache<QString, QPainterPath> m_pathCache;
    QCache<QString, QPixmap> m_pixmapCache;
    QCache<QString, QPainterPath> m_outlineCache;
    QSvgRenderer *m_elementRenderer;
    int m_scans = 0;
};
