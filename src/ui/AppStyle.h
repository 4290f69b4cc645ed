#pragma once

#include <QProxyStyle>

// The program's one look for what Qt's style draws itself: thin scrollbars in the theme's
// colours, without arrows or bevels, standing where the page's reading direction puts them
// (the left edge of a right-to-left page).
class AppStyle : public QProxyStyle
{
    Q_OBJECT
public:
    AppStyle();

    static constexpr int scrollBarExtent = 8;

    // Makes this the application's style (once) and repaints with the current theme.
    static void install();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &pos,
                                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    // A focused icon button (a bar's back or menu button) shows the kit's focus ring: a round
    // line in the attention colour, as a focused field's border, in place of Qt's frame.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    static constexpr qreal focusRingWidth = 2;
};
