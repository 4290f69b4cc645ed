#pragma once

#include "core/ColorModel.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;

// The picking views of the colour picker (ColorPicker) other than the swatch grid, and the
// gradient slider and two-dimensional palette they are made of. A view holds only what its
// owner last gave it and reports every change at once; the owner gives it the resulting colour
// back. Gradients and positions run left to right whatever the text direction; only the
// caption rows follow it.

// The marker of the slider thumb, the palette and the wheel: a white ring with a thin black
// edge inside and out.
void drawMarkerRing(QPainter &p, QPointF at);

// A gradient track with a round thumb. Only drag steps act (a press or a tap changes nothing);
// the mouse wheel and, when focused, the arrow keys step by 1 % of the range, Page Up / Down by
// 10 %.
class SliderPicker : public QWidget
{
    Q_OBJECT
public:
    SliderPicker(double value, double min, double max, QList<QRgb> colors, std::function<void(double)> onChanged,
                 QWidget *parent = nullptr);

    double value() const { return m_value; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    const QList<QRgb> &colors() const { return m_colors; }
    void setValue(double value);
    void setColors(const QList<QRgb> &colors);

    double getRatio() const;
    // Reports the value at the ratio, clamped to the range.
    void setRatio(double ratio);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void onPanUpdate(QPointF at);
    void step(double fraction);

    double m_value, m_min, m_max;
    QList<QRgb> m_colors;
    std::function<void(double)> m_onChanged;
    bool m_dragging = false;
    int m_wheelRest = 0;
};

// The caption over a slider: the title at the start of the row, the value at its end.
class SliderTitle : public QWidget
{
    Q_OBJECT
public:
    SliderTitle(const QString &title, const QString &valueText, QWidget *parent = nullptr);
    void setValueText(const QString &text);
    QString valueText() const;

private:
    QLabel *m_title, *m_value;
};

// A two-dimensional gradient with a marker, on the widget's contents rectangle (the marker
// may reach over it into the margins). A press, a drag start and every drag step report
// the pointer's position on the axes, clamped to them; the mouse wheel and the arrow keys move
// it by 1 % of an axis, Page Up / Down by 10 % along the vertical one.
class PalettePicker : public QWidget
{
    Q_OBJECT
public:
    PalettePicker(QPointF position, PaletteAxes axes, QList<QRgb> horizontalColors, QList<QRgb> verticalColors,
                  std::function<void(QPointF)> onChanged, QWidget *parent = nullptr);

    QPointF position() const { return m_position; }
    const PaletteAxes &axes() const { return m_axes; }
    void setPosition(QPointF position);
    void setHorizontalColors(const QList<QRgb> &colors);
    const QList<QRgb> &horizontalColors() const { return m_horizontal; }
    const QList<QRgb> &verticalColors() const { return m_vertical; }
    QPointF positionToRatio() const;
    // Reports the position for a pointer at the point, in this widget's frame.
    void ratioToPosition(QPointF point);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void step(double dx, double dy);

    QPointF m_position;
    PaletteAxes m_axes;
    QList<QRgb> m_horizontal, m_vertical;
    std::function<void(QPointF)> m_onChanged;
    QPoint m_wheelRest;
    QPixmap m_gradients;
    bool m_gradientsValid = false;
};

// Hue, saturation and value sliders, each with its caption ("H", "S", "L").
class HSVPicker : public QWidget
{
    Q_OBJECT
public:
    HSVPicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged, QWidget *parent = nullptr);
    void setColor(const HSVColor &color);

    static QList<QRgb> hueColors(const HSVColor &c);
    static QList<QRgb> saturationColors(const HSVColor &c);
    static QList<QRgb> valueColors(const HSVColor &c);

    SliderPicker *slider(int i) const { return m_sliders[i]; }
    SliderTitle *title(int i) const { return m_titles[i]; }

private:
    HSVColor m_color;
    std::function<void(const HSVColor &)> m_onChanged;
    SliderPicker *m_sliders[3];
    SliderTitle *m_titles[3];
};

// Red, green and blue sliders with their captions.
class RGBPicker : public QWidget
{
    Q_OBJECT
public:
    RGBPicker(QRgb color, std::function<void(QRgb)> onChanged, QWidget *parent = nullptr);
    void setColor(QRgb color);

    SliderPicker *slider(int i) const { return m_sliders[i]; }
    SliderTitle *title(int i) const { return m_titles[i]; }

private:
    QRgb m_color;
    std::function<void(QRgb)> m_onChanged;
    SliderPicker *m_sliders[3];
    SliderTitle *m_titles[3];
};

// A palette 280 high over one slider: the three palette views share this frame and differ in
// what their two axes and their slider set.
class PaletteSliderPicker : public QWidget
{
    Q_OBJECT
public:
    void setColor(const HSVColor &color);
    PalettePicker *palette() const { return m_palette; }
    SliderPicker *slider() const { return m_slider; }

protected:
    PaletteSliderPicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged, double rightValue,
                        QList<QRgb> verticalColors, double sliderMax, QWidget *parent);
    // Fills the palette and the slider from m_color.
    virtual void refresh() = 0;
    virtual HSVColor fromPalette(QPointF xy) const = 0;
    virtual HSVColor fromSlider(double v) const = 0;

    HSVColor m_color;
    std::function<void(const HSVColor &)> m_onChanged;
    PalettePicker *m_palette;
    SliderPicker *m_slider;
};

// Saturation across and value down, a hue slider below.
class PaletteHuePicker : public PaletteSliderPicker
{
    Q_OBJECT
public:
    PaletteHuePicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged, QWidget *parent = nullptr);

protected:
    void refresh() override;
    HSVColor fromPalette(QPointF xy) const override { return {m_color.alpha, m_color.hue, xy.x(), xy.y()}; }
    HSVColor fromSlider(double v) const override { return m_color.withHue(v); }
};

// Hue across and value down, a saturation slider below: the picker of the shared colour dialog.
class PaletteSaturationPicker : public PaletteSliderPicker
{
    Q_OBJECT
public:
    PaletteSaturationPicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged,
                            QWidget *parent = nullptr);

protected:
    void refresh() override;
    HSVColor fromPalette(QPointF xy) const override { return {m_color.alpha, xy.x(), m_color.saturation, xy.y()}; }
    HSVColor fromSlider(double v) const override { return m_color.withSaturation(v); }
};

// Hue across and saturation down, a value slider below.
class PaletteValuePicker : public PaletteSliderPicker
{
    Q_OBJECT
public:
    PaletteValuePicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged,
                       QWidget *parent = nullptr);

protected:
    void refresh() override;
    HSVColor fromPalette(QPointF xy) const override { return {m_color.alpha, xy.x(), xy.y(), m_color.value}; }
    HSVColor fromSlider(double v) const override { return m_color.withValue(v); }
};

// The hue ring about a saturation-value square. A drag that starts inside the square sets
// saturation and value; any other drag turns the hue, to the end of the drag.
class WheelPicker : public QWidget
{
    Q_OBJECT
public:
    WheelPicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged, QWidget *parent = nullptr);
    void setColor(const HSVColor &color);

    bool draggingRing() const { return m_draggingRing; }
    bool draggingSquare() const { return m_draggingSquare; }
    // The painting area, below the top inset, in this widget's frame.
    QRectF area() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void onPanStart(QPointF v);
    void onPanUpdate(QPointF v);
    QPointF vectorOf(QPointF local) const;

    HSVColor m_color;
    std::function<void(const HSVColor &)> m_onChanged;
    bool m_pressed = false, m_started = false;
    bool m_draggingRing = false, m_draggingSquare = false;
};
