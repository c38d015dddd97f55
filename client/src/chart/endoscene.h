#pragma once

// The endodontic chart: a detailed picture of one tooth on which the doctor marks reference
// lines (canal tip to the point the working length was measured from) and numbered notes. All
// marks live as coordinates in a working copy of the tooth's side actions until save().

#include "data/records/tooth.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QPointer>

class RefItem : public QGraphicsObject
{
    Q_OBJECT

public:
    RefItem(quint8 index, QGraphicsItem *parent = nullptr) : QGraphicsObject(parent), m_index(index) {}
    ~RefItem() override;

    enum { Type = QGraphicsItem::UserType + 1 };
    int type() const override { return Type; }
    virtual int refType() const = 0;

    quint8 index() const { return m_index; }
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);

protected:
    bool m_hovered = false;
    quint8 m_index = 0;
};

class RefLine : public RefItem
{
    Q_OBJECT

public:
    explicit RefLine(quint8 index, const QLineF &line = QLineF(), QGraphicsItem *parent = nullptr)
        : RefItem(index, parent), m_line(line)
    {
    }
    int refType() const override { return 1; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QLineF line() const { return m_line; }
    void setP1(const QPointF &p);
    void setP2(const QPointF &p);

private:
    QRectF spanned() const;
    QLineF m_line;
};

class RefPoint : public RefItem
{
    Q_OBJECT

public:
    RefPoint(quint8 index, const QPointF &point, QGraphicsItem *parent = nullptr) : RefItem(index, parent), m_point(point) {}
    int refType() const override { return 2; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QPointF point() const { return m_point; }

private:
    QPointF m_point;
};

class EndoScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit EndoScene(QObject *parent = nullptr);
    ~EndoScene() override;

    void setTooth(Data::Tooth *tooth);
    Data::Tooth *tooth() const { return m_tooth; }
    void setToothType(quint8 typeId);
    // The types with a picture for the tooth, by ascending id.
    QList<quint8> toothTypes() const;
    int action() const { return m_action; }

    quint8 value(quint8 group, quint8 side) const;
    bool isModified() const;
    void save();
    // Removes every mark and abandons a line in progress.
    void removeMarks();

    static const int kMaxLines = 8;
    static const int kMaxNotes = 5;

signals:
    void dataChanged(uchar objectId, uchar groupId, uchar sideId);
    void warning(QString msg);

public slots:
    void setAction(int action);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void setWordValue(quint8 group, quint8 side, int value);
    void finishLine(const QPointF &p2);
    int freeIndex(int refType, int limit) const;
    void removeRefItem(QGraphicsItem *item);
    // A position kept inside the picture, so that no coordinate is stored as 0 (which reads as
    // "no mark") and none wraps around.
    QPointF inside(const QPointF &p) const;

    QPointer<RefLine> m_currentLine;
    int m_action = 0;
    QMap<quint16, quint8> m_values;
    QHash<quint8, QString> m_imageNames;
    Data::Tooth *m_tooth = nullptr;
    QPixmap m_background;
};
