#pragma once

// Paints a tree of widgets, typically a filled form that is never shown, onto an active painter
// such as one begun on a printer: labels as their text and picture, other frames as the toolkit
// renders them, and every other widget only through its children. The caller keeps the root
// alive while the renderer exists and begins and ends the painter itself.

class QPainter;
class QWidget;
class WidgetRendererPrivate;

class WidgetRenderer
{
public:
    explicit WidgetRenderer(QWidget *root);
    ~WidgetRenderer();
    WidgetRenderer(const WidgetRenderer &) = delete;
    WidgetRenderer &operator=(const WidgetRenderer &) = delete;

    // The root lands at its own position in the painter's coordinates.
    void render(QPainter *painter);

private:
    WidgetRendererPrivate *d;
};
