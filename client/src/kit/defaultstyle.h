#pragma once

#include <QColor>
#include <QPointer>
#include <QProxyStyle>

// The client's one widget style: Fusion with a pale green selection, green gradient header
// sections (yellow for a highlighted one), a plain header in the clinic's colour for one chosen
// view, read-only input fields drawn like disabled ones, a red border around fields whose
// dynamic property "hasError" is true, and slightly lower menu items, greyed when disabled.
class DefaultStyle : public QProxyStyle
{
    Q_OBJECT

public:
    DefaultStyle();
    ~DefaultStyle() override;

    // The view whose header sections are filled with the header colour; a later call replaces it.
    void setHeaderView(QWidget *view);
    // An invalid colour turns the plain fill off.
    void setHeaderColor(const QColor &color);

    // The running application's style, or null when another style is installed.
    static DefaultStyle *instance();

    using QProxyStyle::polish;
    void polish(QPalette &palette) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;

private:
    QPointer<QWidget> m_headerView;
    QColor m_headerColor;
};
