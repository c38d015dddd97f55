#pragma once

// The drawn picture of one tooth, composed from the tooth document's elements by its recorded
// actions: crown, roots, canals, implant, prosthesis, bridge parts and marks.

#include "client/src/chart/sharedtoothdata.h"

#include <QBrush>
#include <QGraphicsItem>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPainterPath>
#include <QPointer>

class ToothContextMenu;
class ToothRenderer;

class AbstractGraphicsToothItem : public QGraphicsItem
{
public:
    explicit AbstractGraphicsToothItem(QObject *renderer, QGraphicsItem *parent = nullptr);
    ~AbstractGraphicsToothItem() override;

    virtual void setTooth(Data::Tooth *tooth);
    Data::Tooth *tooth() const { return m_tooth; }
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    bool isMirrored() const { return m_mirrored; }

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override;

protected:
    QRectF m_rect = QRectF(0, 0, 44, 117);
    bool m_active = true;
    ToothRenderer *m_renderer;
    QPainterPath m_shape;
    Data::Tooth *m_tooth = nullptr;
    bool m_mirrored = false;
};

class GraphicsToothItem : public AbstractGraphicsToothItem
{
public:
    GraphicsToothItem(QObject *renderer, QGraphicsItem *parent = nullptr);
    ~GraphicsToothItem() override;

    void setTooth(Data::Tooth *tooth) override;
    virtual void rebuild();
    void setCollapsed(bool collapsed);
    QRectF toothRect() const { return m_toothRect; }
    QRectF crownRect() const { return m_crownRect; }
    QRectF pictureRect() const { return m_pictureRect; }
    bool isUnshifted() const;

    // What the last composition chose, as the painting uses it.
    struct Composition
    {
        bool crossed;
        QString bridgeLeftId, bridgeRightId, link1Id, link2Id, prosthesisId, ponticId, tipId;
        QString prosthesisColor, bridgeColor, link1Color, link2Color;
        QPainterPath crownPath, crownBandPath, rootPath, canalPath;
        QBrush canalBrush;
        QColor crownColor, crownBandColor;
    };
    Composition composition() const;
    // The texts written beside the tooth in the visit charts (item data 1).
    QStringList labels() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    bool sceneEvent(QEvent *event) override;

private:
    void drawPicture(QPainter *painter);
    void paintPicture(QPainter *painter, bool grid);
    // The grid alone, as the picture starts: a changed record draws the tooth over a copy.
    QImage gridPicture(const QSize &size, QPainter::RenderHints hints);
    void drawGrid(QPainter *painter);
    void drawCrownLayer(QPainter *painter);
    void drawOutlined(QPainter *painter, const QPainterPath &path, const QString &element, const QBrush &brush);
    int menuAt(const QPointF &pos) const;

    QMap<quint16, quint8> m_lastSideActions;
    quint8 m_lastToothId = 0;
    QPointer<ToothContextMenu> m_menu;
    QRectF m_toothRect = QRectF(0, 0, 44, 117);
    QRectF m_crownRect = QRectF(0, 0, 44, 36.5625);
    QRectF m_pictureRect = QRectF(0, 0, 44, 117);
    bool m_collapsed = false;
    bool m_crossed = false;
    QString m_jaw;
    QString m_width;
    quint8 m_crownState = 0;
    quint8 m_link1Value = 0;
    quint8 m_link2Value = 0;
    QString m_bridgeLeftId, m_bridgeRightId, m_link1Id, m_link2Id, m_prosthesisId, m_ponticId, m_tipId;
    QString m_prosthesisColor, m_bridgeColor, m_link1Color, m_link2Color;
    QPainterPath m_crownPath, m_crownBandPath, m_rootPath, m_canalPath;
    // The elements the root and crown paths are, while no cut changed them.
    QString m_rootElement, m_crownElement;
    QBrush m_canalBrush;
    QColor m_crownColor, m_crownBandColor;
    // The grid and tooth as last drawn, at the device's resolution.
    struct Picture
    {
        QImage image;
        bool valid = false;
        bool grid = false;
        QPen pen;
        QPainter::RenderHints hints;
    } m_picture;
};
