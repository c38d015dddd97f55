#pragma once

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPointer>

class QWidget;

// A measuring item: the points it keeps travel as bytes with the picture (measuresData). Its points
// are pixels of the picture as loaded; the item's own transform places them over the picture as
// shown, however it is zoomed, turned or mirrored.
class AbstractMeasureItem : public QGraphicsItem
{
public:
    explicit AbstractMeasureItem(QGraphicsItem *parent = nullptr);

    virtual void fromData(const QByteArray &data) = 0;
    virtual QByteArray toData() const = 0;

    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    // Millimetres per picture pixel.
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }

protected:
    // A label kept at screen size whatever the zoom: a white box with a black frame, centred on
    // `centre` (scene coordinates); `padding` is added to the text's width.
    static void drawLabel(QPainter *painter, const QPointF &centre, const QString &text, int padding);

    bool m_highlighted = false;
    double m_scale = 0.025;
};

// An angle through three points; the vertex is the second.
class AngleItem : public AbstractMeasureItem
{
public:
    enum { Type = UserType + 10 };
    explicit AngleItem(QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void fromData(const QByteArray &data) override;
    QByteArray toData() const override;

    quint8 count() const { return m_count; }
    QPointF point(int index) const { return m_points[index]; }
    void setPoint(int index, const QPointF &point);
    void addPoint(const QPointF &point);
    // Whole degrees at the second point, never above 180; -1 while fewer than two points are placed.
    int angle() const;
    QString label() const;

private:
    quint8 m_count = 0;
    QPointF m_points[3];
};

// A calibration or length line.
class LineItem : public AbstractMeasureItem
{
public:
    enum { Type = UserType + 2 };
    explicit LineItem(QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void fromData(const QByteArray &data) override;
    QByteArray toData() const override;

    QLineF line() const { return m_line; }
    void setLine(const QLineF &line);
    void setP2(const QPointF &point);
    bool showLength() const { return m_showLength; }
    void setShowLength(bool show) { m_showLength = show; }
    // "10.0 mm": the length through the calibration.
    QString label() const;

private:
    QLineF m_line{QPointF(0, 0), QPointF(0, 0)};
    bool m_showLength = true;
};

// A reference line across the whole picture through two points; two picked lines show the angle
// between them.
class OrtoLineItem : public AbstractMeasureItem
{
public:
    enum { Type = UserType + 9 };
    explicit OrtoLineItem(QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override { return m_band; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void fromData(const QByteArray &) override {}
    QByteArray toData() const override { return QByteArray(); }

    void setP1(const QPointF &point) { m_p1 = point; }
    QPointF p1() const { return m_p1; }
    QPointF p2() const { return m_p2; }
    // The second point: the line is extended to the borders of `bounds` (the picture).
    void setP2(const QPointF &point, const QRectF &bounds);
    QLineF spanLine() const { return m_spanLine; }
    // Measures the angle to `other` from the picks `pick` on this line and `otherPick` on the other.
    void measureAngleTo(OrtoLineItem *other, const QPointF &pick, const QPointF &otherPick);
    OrtoLineItem *partner() const { return m_partner; }
    void clearPartner() { m_partner = nullptr; }
    int angle() const { return m_angle; }

private:
    QPointF m_p1;
    QPointF m_p2;
    QLineF m_spanLine;
    QPainterPath m_band;
    OrtoLineItem *m_partner = nullptr;
    int m_angle = 0;
    QPointF m_labelPos;
    QRectF m_bounds;
};

// The magnifier: 200 device pixels wide at any zoom, showing the picture under its central half
// twice as large.
class LensItem : public QGraphicsItem
{
public:
    explicit LensItem(const QImage &image, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void setImage(const QImage &image);
    QRectF rect() const { return m_rect; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QRectF m_rect{0, 0, 200, 200};
    QImage m_image;
};

// The arrows at the left and right edge of the view that step to the previous or next picture.
class ArrowItem : public QGraphicsItem
{
public:
    explicit ArrowItem(bool right, QGraphicsItem *parent = nullptr);

    // Drawn in the viewport's coordinates wherever the view is scrolled: any exposed part of the
    // scene shows it.
    QRectF boundingRect() const override { return QRectF(-1e7, -1e7, 2e7, 2e7); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    bool isRight() const { return m_right; }

private:
    bool m_right;
};

// The scene of the picture viewer: the picture as background and the measuring tools on it. The
// background is the picture as shown (zoomed, turned); the measurements keep to the picture's own
// pixels, which `pictureTransform` maps onto the background.
class PictureScene : public QGraphicsScene
{
    Q_OBJECT

public:
    enum Mode { NoMode = -1, Calibrate = 0, Angle = 1, Length = 2, LineAngle = 3, ReferenceLine = 4, Lens = 5 };

    explicit PictureScene(QObject *parent = nullptr);
    ~PictureScene() override;

    void setView(QWidget *view) { m_view = view; }
    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    // Where a pixel of the picture lies on the picture shown; every measurement follows it.
    void setPictureTransform(const QTransform &toShown);
    QTransform pictureTransform() const { return m_toShown; }
    // Measurement bytes with every point mapped through `transform` (records of unknown kinds kept).
    static QByteArray mappedMeasuresData(const QByteArray &data, const QTransform &transform);
    void setMode(int mode);
    int mode() const { return m_mode; }
    double calibration() const { return m_calibration; }
    // fromLine: `value` is the real length in millimetres of the last calibration line.
    void setCalibration(double value, bool fromLine);
    QByteArray measuresData() const;
    void setMeasuresData(const QByteArray &data);
    bool hasMeasures() const { return !m_measures.isEmpty(); }
    void clearMeasures();
    QList<AbstractMeasureItem *> measures() const { return m_measures; }
    LensItem *lens() const { return m_lens; }
    ArrowItem *leftArrow() const { return m_leftArrow; }
    ArrowItem *rightArrow() const { return m_rightArrow; }

signals:
    void calibrateValue(double val);
    void getLastPicture();
    void getNextPicture();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void dropUnfinished();
    void updateArrows(const QPoint &screenPos);
    void hideArrows();
    // Adds a measuring item in the picture's coordinates.
    void adopt(AbstractMeasureItem *item);
    QPointF picturePos(const QPointF &scenePos) const { return m_toPicture.map(scenePos); }
    QRectF pictureRect() const { return m_toPicture.mapRect(sceneRect()); }

    QImage m_image;
    QTransform m_toShown;
    QTransform m_toPicture;
    int m_mode = NoMode;
    double m_calibration = 0.025;
    QList<AbstractMeasureItem *> m_measures;
    LensItem *m_lens = nullptr;
    AngleItem *m_pendingAngle = nullptr;
    LineItem *m_calibrationLine = nullptr;
    LineItem *m_pendingLine = nullptr;
    OrtoLineItem *m_pendingItem = nullptr;
    QPointF m_pendingPos;
    ArrowItem *m_leftArrow = nullptr;
    ArrowItem *m_rightArrow = nullptr;
    QPointer<QWidget> m_view;
};
