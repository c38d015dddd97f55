#include "client/src/chart/toothrenderer.h"

#include "client/src/chart/sharedtoothdata.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const char *const DocumentName = ":/svg/images/teeth_optimized.svg";

bool isSeparator(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x09 || u == 0x0a || u == 0x0b || u == 0x0c || u == 0x0d || u == 0x20 || u == 0x85 || u == 0xa0
           || u == ',';
}

class PathReader
{
public:
    explicit PathReader(const QString &data) : m_data(data) {}

    void skipSeparators()
    {
        while (m_pos < m_data.size() && isSeparator(m_data.at(m_pos)))
            ++m_pos;
    }
    bool atEnd()
    {
        skipSeparators();
        return m_pos >= m_data.size();
    }
    // True when a number starts here.
    bool atNumber()
    {
        skipSeparators();
        if (m_pos >= m_data.size())
            return false;
        const QChar c = m_data.at(m_pos);
        return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
    }
    QChar command()
    {
        skipSeparators();
        return m_data.at(m_pos++);
    }
    // A sign, digits with at most one decimal point, an optional exponent; a sign or a second
    // point starts the next number.
    bool number(qreal &value)
    {
        if (!atNumber())
            return false;
        const int start = m_pos;
        if (m_data.at(m_pos) == QLatin1Char('-') || m_data.at(m_pos) == QLatin1Char('+'))
            ++m_pos;
        bool point = false, digits = false;
        while (m_pos < m_data.size()) {
            const QChar c = m_data.at(m_pos);
            if (c.isDigit()) {
                digits = true;
            } else if (c == QLatin1Char('.') && !point) {
                point = true;
            } else {
                break;
            }
            ++m_pos;
        }
        if (digits && m_pos < m_data.size() && (m_data.at(m_pos) == QLatin1Char('e') || m_data.at(m_pos) == QLatin1Char('E'))) {
            int p = m_pos + 1;
            if (p < m_data.size() && (m_data.at(p) == QLatin1Char('-') || m_data.at(p) == QLatin1Char('+')))
                ++p;
            if (p < m_data.size() && m_data.at(p).isDigit()) {
                while (p < m_data.size() && m_data.at(p).isDigit())
                    ++p;
                m_pos = p;
            }
        }
        if (!digits)
            return false;
        // The number's characters as bytes for a conversion without a locale: the C locale's
        // reading of the same text, correctly rounded, at a fraction of its cost per number.
        char text[64];
        const int length = m_pos - start;
        if (length >= int(sizeof(text))) {
            bool ok = false;
            value = QStringRef(&m_data, start, length).toDouble(&ok);
            return ok;
        }
        for (int i = 0; i < length; ++i) {
            const ushort u = m_data.at(start + i).unicode();
            if (u > 0x7f)
                return false;
            text[i] = char(u);
        }
        const char *first = text[0] == '+' ? text + 1 : text;
        double parsed = 0;
        const std::from_chars_result result = std::from_chars(first, text + length, parsed);
        if (result.ec != std::errc() || result.ptr != text + length)
            return false;
        value = parsed;
        return true;
    }
    bool numbers(qreal *values, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!number(values[i]))
                return false;
        return true;
    }

private:
    const QString &m_data;
    int m_pos = 0;
};

} // namespace

void parsePathData(const QString &data, QPainterPath &path)
{
    PathReader reader(data);
    QPointF current, start, lastControl;
    QChar previous;
    while (!reader.atEnd()) {
        QChar cmd;
        if (reader.atNumber()) {
            // Extra coordinate sets repeat the last command; after a move they are lines.
            if (previous.isNull() || previous == QLatin1Char('z') || previous == QLatin1Char('Z'))
                return;
            cmd = previous == QLatin1Char('M') ? QChar(QLatin1Char('L'))
                  : previous == QLatin1Char('m') ? QChar(QLatin1Char('l')) : previous;
        } else {
            cmd = reader.command();
        }
        const bool relative = cmd.isLower();
        const QPointF origin = relative ? current : QPointF();
        qreal v[6];
        switch (cmd.toUpper().toLatin1()) {
        case 'M':
            if (!reader.numbers(v, 2))
                return;
            current = start = origin + QPointF(v[0], v[1]);
            path.moveTo(current);
            break;
        case 'L':
            if (!reader.numbers(v, 2))
                return;
            current = origin + QPointF(v[0], v[1]);
            path.lineTo(current);
            break;
        case 'H':
            if (!reader.numbers(v, 1))
                return;
            current.setX(relative ? current.x() + v[0] : v[0]);
            path.lineTo(current);
            break;
        case 'V':
            if (!reader.numbers(v, 1))
                return;
            current.setY(relative ? current.y() + v[0] : v[0]);
            path.lineTo(current);
            break;
        case 'C':
            if (!reader.numbers(v, 6))
                return;
            lastControl = origin + QPointF(v[2], v[3]);
            path.cubicTo(origin + QPointF(v[0], v[1]), lastControl, origin + QPointF(v[4], v[5]));
            current = origin + QPointF(v[4], v[5]);
            break;
        case 'S': {
            if (!reader.numbers(v, 4))
                return;
            const bool follows = QStringLiteral("CcSs").contains(previous);
            const QPointF c1 = follows ? 2 * current - lastControl : current;
            lastControl = origin + QPointF(v[0], v[1]);
            current = origin + QPointF(v[2], v[3]);
            path.cubicTo(c1, lastControl, current);
            break;
        }
        case 'Q':
            if (!reader.numbers(v, 4))
                return;
            lastControl = origin + QPointF(v[0], v[1]);
            current = origin + QPointF(v[2], v[3]);
            path.quadTo(lastControl, current);
            break;
        case 'T': {
            if (!reader.numbers(v, 2))
                return;
            const bool follows = QStringLiteral("QqTt").contains(previous);
            lastControl = follows ? 2 * current - lastControl : current;
            current = origin + QPointF(v[0], v[1]);
            path.quadTo(lastControl, current);
            break;
        }
        case 'Z':
            path.closeSubpath();
            current = start;
            break;
        default:
            return;
        }
        previous = cmd;
    }
}

ToothRenderer::ToothRenderer(QObject *parent)
    : QSvgRenderer(parent),
      // Every path of the document: a chart's roots, canals, crowns and surfaces come to about
      // 450, and a smaller cache dropped some at every repaint after a change.
      m_pathCache(1000),
      m_pixmapCache(100),
      m_outlineCache(200),
      // Two jaws, two widths, mirrored or not, in the short and the tall form, at a few zooms.
      m_gridCache(32),
      m_elementRenderer(new QSvgRenderer(this))
{
    // The resource is stored compressed: it is read and inflated once, and the renderer and the
    // look-ups here share the bytes.
    initChartResources();
    QFile file(QString::fromLatin1(DocumentName));
    if (file.open(QIODevice::ReadOnly))
        m_document = file.readAll();
    load(m_document);
    m_buffer.setData(m_document);
    m_buffer.open(QIODevice::ReadOnly);
}

ToothRenderer::~ToothRenderer() = default;

QImage ToothRenderer::grid(const QByteArray &key) const
{
    const QImage *grid = m_gridCache.object(key);
    return grid ? *grid : QImage();
}

void ToothRenderer::keepGrid(const QByteArray &key, const QImage &grid)
{
    m_gridCache.insert(key, new QImage(grid), 1);
}

// Where the element whose tag starts there ends (past its end tag or its "/>"); the document's
// end when it is not closed.
int ToothRenderer::elementEnd(int tag) const
{
    int depth = 0;
    for (int at = tag; (at = m_document.indexOf('<', at)) >= 0;) {
        const int close = m_document.indexOf('>', at);
        if (close < 0)
            break;
        const char next = at + 1 < m_document.size() ? m_document.at(at + 1) : '\0';
        if (next == '/')
            --depth;
        else if (next != '!' && next != '?' && m_document.at(close - 1) != '/')
            ++depth;
        at = close + 1;
        if (depth <= 0)
            return at;
    }
    return m_document.size();
}

void ToothRenderer::rewind(QXmlStreamReader &reader)
{
    ++m_scans;
    m_buffer.seek(0);
    reader.setDevice(&m_buffer);
}

// Only a group or a path is matched, however another element's id reads. The id's attribute
// text is looked up first so that the stream reader starts at the element's own tag instead of
// tokenising everything before it.
int ToothRenderer::elementTag(const QString &elementId, int from)
{
    static const QByteArray attribute(" id=\"");
    if (m_idOffsets.isEmpty()) {
        // The ids refer to the document's own bytes, which stay as they are while it is kept.
        m_idOffsets.reserve(1024);
        for (int at = 0; (at = m_document.indexOf(attribute, at)) >= 0;) {
            const int start = at + attribute.size();
            const int end = m_document.indexOf('"', start);
            if (end < 0)
                break;
            m_idOffsets[QByteArray::fromRawData(m_document.constData() + start, end - start)].append(at);
            at = end + 1;
        }
    }
    const auto found = m_idOffsets.constFind(elementId.toUtf8());
    if (found == m_idOffsets.constEnd())
        return -1;
    for (const int at : *found) {
        if (at < from)
            continue;
        const int tag = m_document.lastIndexOf('<', at);
        if (tag < 0)
            return -1;
        // The tag's name runs to the first space.
        const char *name = m_document.constData() + tag + 1;
        const int left = m_document.size() - tag - 1;
        if ((left >= 2 && qstrncmp(name, "g ", 2) == 0) || (left >= 5 && qstrncmp(name, "path ", 5) == 0))
            return tag;
    }
    return -1;
}

bool ToothRenderer::findElement(QXmlStreamReader &reader, const QString &elementId, int from)
{
    const int tag = elementTag(elementId, from);
    if (tag < 0)
        return false;
    // The element alone: the reader decodes all it is given before it reads a token.
    m_fragment = QByteArray::fromRawData(m_document.constData() + tag, elementEnd(tag) - tag);
    reader.clear();
    reader.addData(m_fragment);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.attributes().value(QLatin1String("id")) == elementId;
    return false;
}

// The id and the data of a path tag written plainly, as the document writes its paths: names
// once each, values in double quotes without references. Any other form is left to the stream
// reader, which reads it as XML.
bool ToothRenderer::plainPathTag(int tag, QByteArray &id, QByteArray &data) const
{
    static const char start[] = "<path ";
    const int startSize = int(sizeof(start)) - 1;
    if (tag + startSize > m_document.size() || qstrncmp(m_document.constData() + tag, start, startSize) != 0)
        return false;
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto nameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == ':' || c == '.';
    };
    const int size = m_document.size();
    const char *text = m_document.constData();
    QVarLengthArray<QByteArray, 8> names;
    bool hasId = false;
    for (int at = tag + startSize - 1;;) {
        const int before = at;
        while (at < size && space(text[at]))
            ++at;
        if (at + 1 < size && text[at] == '/' && text[at + 1] == '>')
            return hasId;
        const int name = at;
        while (at < size && nameChar(text[at]))
            ++at;
        if (at == before || at == name || at + 1 >= size || text[at] != '=' || text[at + 1] != '"')
            return false;
        const QByteArray attribute = QByteArray::fromRawData(text + name, at - name);
        if (std::find(names.begin(), names.end(), attribute) != names.end())
            return false;
        names.append(attribute);
        const int value = at + 2;
        const int end = m_document.indexOf('"', value);
        if (end < 0)
            return false;
        for (int i = value; i < end; ++i)
            if (text[i] == '&' || text[i] == '<')
                return false;
        if (attribute == "id") {
            id = QByteArray::fromRawData(text + value, end - value);
            hasId = true;
        } else if (attribute == "d") {
            data = QByteArray::fromRawData(text + value, end - value);
        }
        at = end + 1;
    }
}

QPainterPath ToothRenderer::path(const QString &elementId)
{
    if (QPainterPath *cached = m_pathCache.object(elementId))
        return *cached;
    auto *path = new QPainterPath;
    m_pathCache.insert(elementId, path, 1);
    ++m_scans;
    // A plain path, most of what a chart looks up, is read from its tag; a stream reader set up
    // for each cost more than the path's data.
    const int tag = elementTag(elementId);
    QByteArray id, data;
    if (tag >= 0 && plainPathTag(tag, id, data) && id == elementId.toUtf8()) {
        parsePathData(QString::fromUtf8(data), *path);
        return *path;
    }
    QXmlStreamReader &reader = m_reader;
    if (!findElement(reader, elementId))
        return *path;
    if (reader.name() == m_pathTag) {
        parsePathData(reader.attributes().value(QLatin1String("d")).toString(), *path);
        return *path;
    }
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (reader.name() == m_pathTag) {
                QPainterPath part;
                parsePathData(reader.attributes().value(QLatin1String("d")).toString(), part);
                path->addPath(part);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Invalid) {
            break;
        }
    }
    return *path;
}

QPainterPath ToothRenderer::outline(const QString &elementId, qreal width, qreal scale)
{
    // The width and the scale as they are, without formatting them for every tooth drawn.
    QString key = elementId;
    key.append(QLatin1Char('\0'));
    for (const qreal value : {width, scale})
        key.append(reinterpret_cast<const QChar *>(&value), int(sizeof(qreal) / sizeof(QChar)));
    if (QPainterPath *cached = m_outlineCache.object(key))
        return *cached;
    // A stroker flattens curves to a quarter unit; a painter to a quarter device pixel: the path
    // is stroked at the device's scale and brought back.
    QPainterPathStroker stroker;
    stroker.setWidth(width * scale);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    auto *stroke = new QPainterPath;
    if (scale == 1) {
        *stroke = stroker.createStroke(path(elementId));
    } else {
        const QTransform up = QTransform::fromScale(scale, scale);
        *stroke = up.inverted().map(stroker.createStroke(up.map(path(elementId))));
    }
    const QPainterPath result = *stroke;
    m_outlineCache.insert(key, stroke, 1);
    return result;
}

namespace {

QRect snapped(const QRectF &bounds)
{
    const int left = qRound(bounds.left()), top = qRound(bounds.top());
    return QRect(left, top, qRound(bounds.right()) - left, qRound(bounds.bottom()) - top);
}

} // namespace

// A group of plain paths, beside rectangles that draw nothing and only give it its size, is
// filled here as the SVG renderer fills it from a document of its own: writing such a document
// and reading it again, for every element and colour a chart draws first, cost a changed row of
// teeth more than drawing all the rest of their pictures. Any other group is left to that
// document.
bool ToothRenderer::drawPlainGroup(const QString &elementId, const QString &fill, const QSize &size, QPixmap &pixmap)
{
    static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    static const QRegularExpression pathData(QStringLiteral("^[MmLlHhVvCcSsQqTtZzEe0-9.,+\\-\\s]*$"));
    if (size.isEmpty() || !colour.match(fill).hasMatch())
        return false;
    QXmlStreamReader &reader = m_reader;
    if (!findElement(reader, elementId) || reader.name() != m_groupTag || reader.attributes().size() != 1)
        return false;
    struct Shape
    {
        QPainterPath path;
        QColor stroke;
        qreal width = 1;
    };
    QVector<Shape> shapes;
    // What the group's bounds are made of, while nothing in it is stroked.
    QVector<QRectF> rects;
    bool unmeasured = false;
    const auto only = [](const QXmlStreamAttributes &attributes, std::initializer_list<const char *> names) {
        for (const QXmlStreamAttribute &attribute : attributes)
            if (std::none_of(names.begin(), names.end(),
                             [&attribute](const char *name) { return attribute.qualifiedName() == QLatin1String(name); }))
                return false;
        return true;
    };
    for (int depth = 1; depth > 0;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (depth++ > 1)
                return false;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == QLatin1String("rect")) {
                if (attributes.value(QLatin1String("fill")) != QLatin1String("none") ||
                    attributes.value(QLatin1String("stroke")) != QLatin1String("none") ||
                    !only(attributes, {"x", "y", "width", "height", "fill", "stroke"}))
                    return false;
                qreal r[4] = {0, 0, 0, 0};
                bool plain = true;
                for (int i = 0; i < 4; ++i) {
                    const QStringRef text = attributes.value(QLatin1String(i == 0 ? "x" : i == 1 ? "y" : i == 2 ? "width" : "height"));
                    bool ok = text.isEmpty() && i < 2;
                    if (!text.isEmpty())
                        r[i] = text.toDouble(&ok);
                    plain = plain && ok;
                }
                if (plain)
                    rects << QRectF(r[0], r[1], r[2], r[3]);
                else
                    unmeasured = true;
                break;
            }
            if (reader.name() != m_pathTag || !only(attributes, {"d", "fill", "stroke", "stroke-width"}))
                return false;
            Shape shape;
            const QString data = attributes.value(QLatin1String("d")).toString();
            if (!pathData.match(data).hasMatch())
                return false;
            parsePathData(data, shape.path);
            shape.path.setFillRule(Qt::WindingFill);
            const QString stroke = attributes.value(QLatin1String("stroke")).toString();
            if (!stroke.isEmpty() && stroke != QLatin1String("none")) {
                if (!colour.match(stroke).hasMatch())
                    return false;
                shape.stroke = QColor(stroke);
                if (attributes.hasAttribute(QLatin1String("stroke-width"))) {
                    bool ok = false;
                    shape.width = attributes.value(QLatin1String("stroke-width")).toDouble(&ok);
                    if (!ok || shape.width < 0)
                        return false;
                }
            }
            shapes << shape;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                return false;
            break;
        case QXmlStreamReader::Comment:
            break;
        default:
            return false;
        }
    }

    // The SVG renderer's start: a pen that strokes nothing until a stroke is given, antialiased,
    // and the group's bounds (its own, strokes included) brought onto the picture. They are its
    // shapes' own, a stroked one's with its stroke of that width, joined as the renderer joins
    // them; its look-up of them set up a painter of its own for each group a chart draws first.
    QRectF source;
    if (unmeasured) {
        source = boundsOnElement(elementId);
    } else {
        for (const QRectF &rect : qAsConst(rects))
            source |= rect;
        for (const Shape &shape : qAsConst(shapes)) {
            if (shape.stroke.isValid() && shape.width > 0) {
                QPainterPathStroker stroker;
                stroker.setWidth(shape.width);
                source |= stroker.createStroke(shape.path).boundingRect();
            } else {
                source |= shape.path.boundingRect();
            }
        }
    }
    if (source.isEmpty())
        return false;
    pixmap = QPixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(QPointF(0, 0), QSizeF(size));
    if (source != target) {
        const qreal sx = target.width() / source.width(), sy = target.height() / source.height();
        const QRectF scaled = QTransform::fromScale(sx, sy).mapRect(source);
        painter.translate(target.x() - scaled.x(), target.y() - scaled.y());
        painter.scale(sx, sy);
    }
    const QColor fillColour(fill);
    for (const Shape &shape : qAsConst(shapes)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillColour);
        painter.drawPath(shape.path);
        if (!shape.stroke.isValid() || shape.width == 0)
            continue;
        QPen pen(QBrush(shape.stroke), shape.width, Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
        pen.setMiterLimit(4);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape.path);
    }
    return true;
}

void ToothRenderer::render(QPainter *painter, const QString &elementId, const QRectF &bounds, const QString &fill)
{
    const QString key = QStringLiteral("%1_%2").arg(elementId, fill);
    const QRect target = snapped(bounds);
    if (QPixmap *cached = m_pixmapCache.object(key)) {
        painter->drawPixmap(target, *cached);
        return;
    }
    QPixmap plain;
    if (drawPlainGroup(elementId, fill, target.size(), plain)) {
        ++m_scans;
        m_pixmapCache.insert(key, new QPixmap(plain), 1);
        painter->drawPixmap(target, plain);
        return;
    }

    QByteArray document;
    QXmlStreamWriter writer(&document);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));

    QXmlStreamReader reader;
    rewind(reader);
    int firstGroup = -1;
    // The header: everything before the first group.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartElement && reader.name() == m_groupTag) {
            firstGroup = int(reader.characterOffset());
            break;
        }
        if (token == QXmlStreamReader::StartDocument || token == QXmlStreamReader::EndDocument)
            continue;
        writer.writeCurrentToken(reader);
    }
    // The first group ends the header and is never found itself.
    QXmlStreamReader element;
    if (firstGroup < 0 || !findElement(element, elementId, firstGroup)) {
        writer.writeEndDocument();
        return;
    }
    writer.writeCurrentToken(element);
    int depth = 1;
    while (depth > 0 && !element.atEnd()) {
        const QXmlStreamReader::TokenType token = element.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            for (const QXmlStreamNamespaceDeclaration &ns : element.namespaceDeclarations())
                writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            writer.writeStartElement(element.namespaceUri().toString(), element.name().toString());
            if (element.name() == m_pathTag) {
                for (const QXmlStreamAttribute &attribute : element.attributes())
                    if (attribute.qualifiedName() != QLatin1String("fill"))
                        writer.writeAttribute(attribute);
                writer.writeAttribute(QStringLiteral("fill"), fill);
            } else {
                writer.writeAttributes(element.attributes());
            }
            continue;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
        writer.writeCurrentToken(element);
    }
    writer.writeEndDocument();

    if (!m_elementRenderer->load(document))
        return;
    auto *pixmap = new QPixmap(target.size());
    pixmap->fill(Qt::transparent);
    {
        QPainter pixmapPainter(pixmap);
        m_elementRenderer->render(&pixmapPainter, elementId, QRectF(QPointF(0, 0), QSizeF(target.size())));
    }
    const QPixmap drawn = *pixmap;
    m_pixmapCache.insert(key, pixmap, 1);
    painter->drawPixmap(target, drawn);
}
