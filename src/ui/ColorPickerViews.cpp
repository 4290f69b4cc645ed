/*
 * Draws the picking controls and turns mouse, wheel and key input into new values or colours.
 * Input never changes a control's own value: it computes a candidate and passes it to m_onChanged,
 * and the display moves only when the owner calls the matching setter. The setters do not report,
 * so handing a colour back cannot start a loop. The composite views build on SliderPicker and
 * PalettePicker, derive the new colour from their current m_color and refill their children in
 * setColor. Steps start from the stored value, so repeated steps add up only if the owner answers
 * each report at once.
 */
#include "ColorPickerViews.h"

#include "core/MyColors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace {

constexpr QRgb kViewBorder = 0xFF9E9E9E;
// Seven stops 60 degrees apart, with red at both ends so that the hue circle closes. WheelPicker
// reads indexes 0 to 6, so the length must stay seven.
const QList<QRgb> kHueRainbow{0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF, 0xFFFF00FF, 0xFFFF0000};

// Spreads the colours evenly from 0 to 1: three colours land at 0, 0.5 and 1. A single colour is
// put at 0, which avoids dividing by zero, and an empty list adds no stops.
void pickerGradientStops(QGradient &g, const QList<QRgb> &colors)
{
    const int n = int(colors.size());
    for (int i = 0; i < n; ++i)
        g.setColorAt(n == 1 ? 0 : double(i) / (n - 1), QColor::fromRgba(colors[i]));
}

// Whole wheel notches of a delta, keeping the rest for the next event (high-resolution wheels
// send fractions of a notch).
int pickerWheelNotches(int &rest, int delta)
{
    rest += delta;
    // Division truncates towards zero, so both directions behave alike: deltas of 50, 50 and 50
    // give 0, 0 and 1 notch with 30 left, and -150 gives -1 with -30 left.
    const int notches = rest / 120;
    rest -= notches * 120;
    return notches;
}

QColor pickerCaptionColor(double opacity) { return MyColors::withAlpha(MyColors::text_always_white(), opacity); }

// The fields run alpha, hue, saturation, value: this is the opaque hue at full strength.
HSVColor pickerPureHue(double hue) { return {1, hue, 1, 1}; }

} // namespace

void drawMarkerRing(QPainter &p, QPointF at)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Both strokes are centred on radius 12: black covers 9 to 15 and white then covers 10 to 14,
    // which leaves one unit of black on either side. White has to be drawn second.
    p.setPen(QPen(Qt::black, 6));
    p.drawEllipse(at, 12, 12);
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(at, 12, 12);
    p.restore();
}

// ---- SliderPicker

SliderPicker::SliderPicker(double value, double min, double max, QList<QRgb> colors,
                           std::function<void(double)> onChanged, QWidget *parent)
    : QWidget(parent), m_value(value), m_min(min), m_max(max), m_colors(std::move(colors)),
      m_onChanged(std::move(onChanged))
{
    setFixedHeight(int(SliderGeometry::height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// Only stores and repaints, without calling m_onChanged, so an owner may call it from inside its
// own change callback.
void SliderPicker::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void SliderPicker::setColors(const QList<QRgb> &colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    update();
}

double SliderPicker::getRatio() const { return SliderGeometry::getRatio(m_value, m_min, m_max); }

// Leaves m_value as it is; the thumb moves when the owner answers with setValue.
void SliderPicker::setRatio(double ratio)
{
    if (m_onChanged)
        m_onChanged(SliderGeometry::setRatio(ratio, m_min, m_max));
}

QSize SliderPicker::sizeHint() const { return {300, int(SliderGeometry::height)}; }

void SliderPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    // The half-unit inset puts the one-unit border on whole pixels and keeps it inside the widget;
    // the track is centred in the widget's height.
    const QRectF track(0.5, (SliderGeometry::height - SliderGeometry::trackHeight) / 2 + 0.5, w - 1,
                       SliderGeometry::trackHeight - 1);
    QLinearGradient g(track.left(), 0, track.right(), 0);
    pickerGradientStops(g, m_colors);
    p.setBrush(g);
    p.setPen(QPen(QColor::fromRgba(kViewBorder), 1));
    p.drawRoundedRect(track, 20, 20);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(MyColors::text_always_white(), 1, Qt::DotLine));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), 20, 20);
    }
    // Drawn last so that the thumb lies over the track and the focus outline.
    drawMarkerRing(p, QPointF(SliderGeometry::thumbCentre(getRatio(), w), SliderGeometry::height / 2));
}

void SliderPicker::mousePressEvent(QMouseEvent *e)
{
    // A press alone changes nothing: only the steps of a drag move the value.
    m_dragging = e->button() == Qt::LeftButton;
    e->accept();
}

void SliderPicker::mouseMoveEvent(QMouseEvent *e)
{
    // Both tests are needed: m_dragging says the last press here was the left button, and
    // buttons() says it is still held.
    if (m_dragging && (e->buttons() & Qt::LeftButton))
        onPanUpdate(e->position());
}

void SliderPicker::mouseReleaseEvent(QMouseEvent *) { m_dragging = false; }

void SliderPicker::onPanUpdate(QPointF at)
{
    // A slider laid out to nothing has no ratio to give.
    if (const std::optional<double> ratio = SliderGeometry::dragRatio(at.x(), width()))
        setRatio(*ratio);
}

// The fraction is a share of the range, not of the value: on 0 to 360, 0.01 adds 3.6, and from 358
// the sum 361.6 is clamped to 360. std::clamp requires m_min to be no greater than m_max.
void SliderPicker::step(double fraction)
{
    if (m_onChanged)
        m_onChanged(std::clamp(m_value + fraction * (m_max - m_min), m_min, m_max));
}

void SliderPicker::wheelEvent(QWheelEvent *e)
{
    const QPoint d = e->angleDelta();
    // Horizontal movement counts only when there is no vertical movement, and with its sign
    // turned. Both kinds share one remainder.
    int notches = pickerWheelNotches(m_wheelRest, d.y() != 0 ? d.y() : -d.x());
    // One call per notch, so each step starts from the value the owner set in answer to the
    // previous one and is clamped on its own.
    for (; notches > 0; --notches)
        step(0.01);
    for (; notches < 0; ++notches)
        step(-0.01);
    e->accept();
}

void SliderPicker::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        step(0.01);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        step(-0.01);
        break;
    case Qt::Key_PageUp:
        step(0.1);
        break;
    case Qt::Key_PageDown:
        step(-0.1);
        break;
    default:
        // Keys not used here go to the base class, and the return skips accept() so that they can
        // still reach the parent.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

// ---- SliderTitle

SliderTitle::SliderTitle(const QString &title, const QString &valueText, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title)), m_value(new QLabel(valueText))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 0);
    row->setAlignment(Qt::AlignBottom);
    QFont f = font();
    f.setPixelSize(18);
    f.setWeight(QFont::Medium);
    // Both labels share the font; the title is dimmed to 0.7 opacity while the value keeps full
    // strength.
    for (QLabel *l : {m_title, m_value}) {
        l->setFont(f);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, pickerCaptionColor(l == m_title ? 0.7 : 1.0));
        l->setPalette(pal);
    }
    m_value->setObjectName(QStringLiteral("valueText"));
    // The labels were created without a parent; adding them to this widget's layout makes the
    // widget own them.
    row->addWidget(m_title, 0, Qt::AlignBottom);
    row->addStretch();
    row->addWidget(m_value, 0, Qt::AlignBottom);
}

void SliderTitle::setValueText(const QString &text) { m_value->setText(text); }

QString SliderTitle::valueText() const { return m_value->text(); }

// ---- PalettePicker

PalettePicker::PalettePicker(QPointF position, PaletteAxes axes, QList<QRgb> horizontalColors,
                             QList<QRgb> verticalColors, std::function<void(QPointF)> onChanged, QWidget *parent)
    : QWidget(parent), m_position(position), m_axes(axes), m_horizontal(std::move(horizontalColors)),
      m_vertical(std::move(verticalColors)), m_onChanged(std::move(onChanged))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The marker is not part of the cached gradient picture, so a move needs a repaint but leaves
// m_gradientsValid alone.
void PalettePicker::setPosition(QPointF position)
{
    if (position == m_position)
        return;
    m_position = position;
    update();
}

void PalettePicker::setHorizontalColors(const QList<QRgb> &colors)
{
    if (colors == m_horizontal)
        return;
    m_horizontal = colors;
    // Without this the next paint would reuse the picture made from the old colours, since its
    // size has not changed.
    m_gradientsValid = false;
    update();
}

QPointF PalettePicker::positionToRatio() const { return PaletteGeometry::positionToRatio(m_position, m_axes); }

void PalettePicker::ratioToPosition(QPointF point)
{
    // A palette laid out to nothing has no position to give.
    const QRect surface = contentsRect();
    // The pointer arrives in the widget's frame, while the geometry works from the corner of the
    // contents rectangle, so the margins are subtracted first.
    const std::optional<QPointF> at =
        PaletteGeometry::pointerPosition(point - QPointF(surface.topLeft()), surface.size(), m_axes);
    if (at && m_onChanged)
        m_onChanged(*at);
}

void PalettePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF surface = contentsRect();
    // The two gradients change only with their colours or the size: a drag step redraws the
    // marker over the kept picture.
    const qreal dpr = devicePixelRatioF();
    // The cache is measured in device pixels, so moving to a screen with another scale factor also
    // rebuilds it.
    const QSize pixels = (surface.size() * dpr).toSize();
    if (m_gradients.size() != pixels || m_gradients.devicePixelRatio() != dpr) {
        m_gradients = QPixmap(pixels);
        m_gradients.setDevicePixelRatio(dpr);
        m_gradientsValid = false;
    }
    // An empty pixmap cannot be painted on. The flag then stays false, and the picture is drawn
    // once the widget has a size.
    if (!m_gradientsValid && !pixels.isEmpty()) {
        // A new pixmap has undefined contents, and a kept one still holds the old gradients;
        // clearing also leaves the rounded corners transparent.
        m_gradients.fill(Qt::transparent);
        QPainter g(&m_gradients);
        g.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(QPointF(0, 0), surface.size()).adjusted(0.5, 0.5, -0.5, -0.5);
        g.setPen(QPen(QColor::fromRgba(kViewBorder), 1));
        // The horizontal colours go down first and the vertical ones over them. A vertical list
        // that starts at 0x00000000 therefore shows the plain horizontal colours along the top and
        // covers them towards the bottom.
        QLinearGradient across(box.topLeft(), box.topRight());
        pickerGradientStops(across, m_horizontal);
        g.setBrush(across);
        g.drawRoundedRect(box, 6, 6);
        QLinearGradient down(box.topLeft(), box.bottomLeft());
        pickerGradientStops(down, m_vertical);
        g.setBrush(down);
        g.drawRoundedRect(box, 6, 6);
        m_gradientsValid = true;
    }
    p.drawPixmap(surface.topLeft(), m_gradients);
    p.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(MyColors::text_always_white(), 1, Qt::DotLine));
        p.drawRoundedRect(surface.adjusted(-1, -1, 1, 1), 6, 6);
    }
    const QPointF r = positionToRatio();
    // The ratios are scaled by the contents rectangle, not the widget, so the ring's centre
    // follows the painted gradients.
    drawMarkerRing(p, surface.topLeft() + QPointF(surface.width() * r.x(), surface.height() * r.y()));
}

void PalettePicker::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        ratioToPosition(e->position());
}

void PalettePicker::mouseMoveEvent(QMouseEvent *e)
{
    if (e->buttons() & Qt::LeftButton)
        ratioToPosition(e->position());
}

void PalettePicker::step(double dx, double dy)
{
    if (!m_onChanged)
        return;
    // An axis may run downwards in value, as with 1 at the top and 0 at the bottom, and std::clamp
    // needs its lower bound first, so the ends are sorted here.
    const double xLo = std::min(m_axes.leftValue, m_axes.rightValue),
                 xHi = std::max(m_axes.leftValue, m_axes.rightValue);
    const double yLo = std::min(m_axes.topValue, m_axes.bottomValue),
                 yHi = std::max(m_axes.topValue, m_axes.bottomValue);
    // The signed spans make positive dx go right and positive dy go up whichever way an axis runs.
    // With 0 at the left and 360 at the right, dx of 0.01 adds 3.6; with 1 at the top and 0 at the
    // bottom, dy of 0.1 adds 0.1.
    const double x = std::clamp(m_position.x() + dx * (m_axes.rightValue - m_axes.leftValue), xLo, xHi);
    const double y = std::clamp(m_position.y() + dy * (m_axes.topValue - m_axes.bottomValue), yLo, yHi);
    m_onChanged(QPointF(x, y));
}

void PalettePicker::wheelEvent(QWheelEvent *e)
{
    const QPoint d = e->angleDelta();
    // Each direction keeps its own remainder, so a slanted scroll on a touchpad does not mix the
    // two; the horizontal sign is turned as in SliderPicker.
    int right = pickerWheelNotches(m_wheelRest.rx(), -d.x());
    int up = pickerWheelNotches(m_wheelRest.ry(), d.y());
    for (; up > 0; --up)
        step(0, 0.01);
    for (; up < 0; ++up)
        step(0, -0.01);
    for (; right > 0; --right)
        step(0.01, 0);
    for (; right < 0; ++right)
        step(-0.01, 0);
    e->accept();
}

void PalettePicker::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Right:
        step(0.01, 0);
        break;
    case Qt::Key_Left:
        step(-0.01, 0);
        break;
    case Qt::Key_Up:
        step(0, 0.01);
        break;
    case Qt::Key_Down:
        step(0, -0.01);
        break;
    case Qt::Key_PageUp:
        step(0, 0.1);
        break;
    case Qt::Key_PageDown:
        step(0, -0.1);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

// ---- Caption-and-slider columns

namespace {

// Plain pointers for the caller to keep; the widgets belong to the widget that holds the column
// layout.
struct PickerSliderRow
{
    SliderTitle *title;
    SliderPicker *slider;
};

PickerSliderRow addPickerSliderRow(QVBoxLayout *column, const QString &title, double max,
                                   std::function<void(double)> onChanged)
{
    auto *caption = new SliderTitle(title, {});
    // Value and colours are placeholders until the owner's setColor fills them. The column must
    // already be installed on a widget, which then becomes the parent of both.
    auto *slider = new SliderPicker(0, 0, max, {}, std::move(onChanged));
    column->addWidget(caption);
    column->addWidget(slider);
    return {caption, slider};
}

// Cuts instead of rounding: 59.9 reads 59, and a saturation of 0.29 times 100 is just under 29 in
// floating point and reads 28.
QString pickerCutText(double v) { return QString::number(qint64(std::trunc(v))) + QChar(0x00BA); }

} // namespace

HSVPicker::HSVPicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged, QWidget *parent)
    : QWidget(parent), m_color(color), m_onChanged(std::move(onChanged))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Copied into each slider's callback, so it outlives this constructor. The callbacks read
    // m_color when they run and so change one component of the latest colour.
    const auto report = [this](HSVColor c) {
        if (m_onChanged)
            m_onChanged(c);
    };
    const PickerSliderRow rows[3] = {
        addPickerSliderRow(column, QStringLiteral("H"), 360, [this, report](double v) { report(m_color.withHue(v)); }),
        addPickerSliderRow(column, QStringLiteral("S"), 1,
                           [this, report](double v) { report(m_color.withSaturation(v)); }),
        addPickerSliderRow(column, QStringLiteral("L"), 1, [this, report](double v) { report(m_color.withValue(v)); }),
    };
    // The arrays have to be filled before setColor below, which dereferences all three titles and
    // sliders.
    for (int i = 0; i < 3; ++i) {
        m_titles[i] = rows[i].title;
        m_sliders[i] = rows[i].slider;
    }
    setColor(color);
}

QList<QRgb> HSVPicker::hueColors(const HSVColor &c)
{
    QList<QRgb> l;
    // The last stop is hue 0 again, so the track ends in the same red it starts with. Saturation,
    // value and alpha come from c, which makes the whole track grey when saturation is 0.
    for (double h : {0, 60, 120, 180, 240, 300, 0})
        l << ColorModel::toColor(c.withHue(h));
    return l;
}

QList<QRgb> HSVPicker::saturationColors(const HSVColor &c)
{
    return {ColorModel::toColor(c.withSaturation(0)), ColorModel::toColor(c.withSaturation(1))};
}

QList<QRgb> HSVPicker::valueColors(const HSVColor &c)
{
    return {ColorModel::toColor(c.withValue(0)), ColorModel::toColor(c.withValue(1))};
}

void HSVPicker::setColor(const HSVColor &color)
{
    m_color = color;
    m_titles[0]->setValueText(pickerCutText(color.hue));
    m_titles[1]->setValueText(pickerCutText(color.saturation * 100));
    m_titles[2]->setValueText(pickerCutText(color.value * 100));
    m_sliders[0]->setValue(color.hue);
    m_sliders[1]->setValue(color.saturation);
    m_sliders[2]->setValue(color.value);
    // Each track shows the other components as well, so a change to one of them recolours all
    // three.
    m_sliders[0]->setColors(hueColors(color));
    m_sliders[1]->setColors(saturationColors(color));
    m_sliders[2]->setColors(valueColors(color));
}

namespace {

QRgb pickerWithChannel(QRgb c, int which, int v)
{
    // qRgba keeps only the low eight bits of a channel, so 256 would wrap to 0 without the clamp.
    // Alpha is carried over in each branch.
    v = std::clamp(v, 0, 255);
    switch (which) {
    case 0:
        return qRgba(v, qGreen(c), qBlue(c), qAlpha(c));
    case 1:
        return qRgba(qRed(c), v, qBlue(c), qAlpha(c));
    default:
        return qRgba(qRed(c), qGreen(c), v, qAlpha(c));
    }
}

int pickerChannelOf(QRgb c, int which) { return which == 0 ? qRed(c) : which == 1 ? qGreen(c) : qBlue(c); }

} // namespace

RGBPicker::RGBPicker(QRgb color, std::function<void(QRgb)> onChanged, QWidget *parent)
    : QWidget(parent), m_color(color), m_onChanged(std::move(onChanged))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString titles[3] = {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")};
    for (int i = 0; i < 3; ++i) {
        // The channel takes the whole part of the slider's value.
        const PickerSliderRow row = addPickerSliderRow(column, titles[i], 255, [this, i](double v) {
            // The index is captured by value, giving each slider its own channel. A slider value
            // of 12.55 sets the channel to 12.
            if (m_onChanged)
                m_onChanged(pickerWithChannel(m_color, i, int(std::trunc(v))));
        });
        m_titles[i] = row.title;
        m_sliders[i] = row.slider;
    }
    setColor(color);
}

void RGBPicker::setColor(QRgb color)
{
    m_color = color;
    // Each track runs from its channel at 0 to its channel at 255 with the others fixed: for
    // 0xFF204060 the green track goes from 0xFF200060 to 0xFF20FF60.
    for (int i = 0; i < 3; ++i) {
        m_titles[i]->setValueText(QString::number(pickerChannelOf(color, i)));
        m_sliders[i]->setValue(pickerChannelOf(color, i));
        m_sliders[i]->setColors({pickerWithChannel(color, i, 0), pickerWithChannel(color, i, 255)});
    }
}

// ---- Palette views

PaletteSliderPicker::PaletteSliderPicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged,
                                         double rightValue, QList<QRgb> verticalColors, double sliderMax,
                                         QWidget *parent)
    : QWidget(parent), m_color(color), m_onChanged(std::move(onChanged))
{
    // refresh() is not called here because it is pure virtual and the derived part does not exist
    // yet; each derived constructor calls it. The callbacks below reach fromPalette and fromSlider
    // only on later input.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_palette =
        new PalettePicker({}, PaletteAxes{0, rightValue, 1, 0}, {}, std::move(verticalColors), [this](QPointF xy) {
            if (m_onChanged)
                m_onChanged(fromPalette(xy));
        });
    // The marker may stand out over the palette's edge, into the inset around it.
    m_palette->setFixedHeight(280);
    // With a height of 280, the top and bottom margins of 20 leave a gradient 240 high.
    m_palette->setContentsMargins(12, 20, 12, 20);
    column->addWidget(m_palette);
    m_slider = new SliderPicker(0, 0, sliderMax, {}, [this](double v) {
        if (m_onChanged)
            m_onChanged(fromSlider(v));
    });
    column->addWidget(m_slider);
}

void PaletteSliderPicker::setColor(const HSVColor &color)
{
    m_color = color;
    refresh();
}

PaletteHuePicker::PaletteHuePicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged,
                                   QWidget *parent)
    : PaletteSliderPicker(color, std::move(onChanged), 1, {0x00000000, 0xFF000000}, 360, parent)
{
    refresh();
}

void PaletteHuePicker::refresh()
{
    // The order must match fromPalette, which reads x as saturation and y as value; otherwise the
    // marker would jump away from the pointer.
    m_palette->setPosition({m_color.saturation, m_color.value});
    // Across runs from white to the pure hue, and the transparent-to-black overlay supplies the
    // value, so only a hue change alters these colours.
    m_palette->setHorizontalColors({0xFFFFFFFF, ColorModel::toColor(pickerPureHue(m_color.hue))});
    m_slider->setValue(m_color.hue);
    m_slider->setColors(HSVPicker::hueColors(m_color));
}

PaletteSaturationPicker::PaletteSaturationPicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged,
                                                 QWidget *parent)
    : PaletteSliderPicker(color, std::move(onChanged), 360, {0x00000000, 0xFF000000}, 1, parent)
{
    // The rainbow does not depend on the current colour, so it is set once here and refresh()
    // leaves it alone.
    m_palette->setHorizontalColors(kHueRainbow);
    refresh();
}

void PaletteSaturationPicker::refresh()
{
    m_palette->setPosition({m_color.hue, m_color.value}); // hueValueOffset
    // Saturation shows only on the slider; the palette keeps its fully saturated rainbow whatever
    // the colour is.
    m_slider->setValue(m_color.saturation);
    m_slider->setColors(HSVPicker::saturationColors(m_color));
}

PaletteValuePicker::PaletteValuePicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged,
                                       QWidget *parent)
    : PaletteSliderPicker(color, std::move(onChanged), 360, {0x00000000, 0xFFFFFFFF}, 1, parent)
{
    // Here the vertical overlay ends in white, not black, because moving down lowers saturation
    // instead of value.
    m_palette->setHorizontalColors(kHueRainbow);
    refresh();
}

void PaletteValuePicker::refresh()
{
    m_palette->setPosition({m_color.hue, m_color.saturation});
    m_slider->setValue(m_color.value);
    // The track starts at opaque black and ends at the current hue and saturation at full value.
    m_slider->setColors({0xFF000000, ColorModel::toColor(m_color.withValue(1))});
}

// ---- WheelPicker

WheelPicker::WheelPicker(const HSVColor &color, std::function<void(const HSVColor &)> onChanged, QWidget *parent)
    : QWidget(parent), m_color(color), m_onChanged(std::move(onChanged))
{
    setFixedSize(240, 240);
    setCursor(Qt::CrossCursor);
}

void WheelPicker::setColor(const HSVColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QRectF WheelPicker::area() const
{
    return QRectF(0, WheelGeometry::topInset, width(), height() - WheelGeometry::topInset);
}

void WheelPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the coordinates start at the area's corner, the frame in which the
    // WheelGeometry results are used; vectorOf removes the same offset from pointer positions.
    p.translate(area().topLeft());
    const QSizeF size = area().size();
    const QPointF c = WheelGeometry::centre(size);
    const double r = WheelGeometry::radio(size);
    const double a = WheelGeometry::halfSide(r);

    // Qt's sweep runs counter-clockwise on screen: the hues go in backwards so that the colour
    // at θ degrees clockwise from the right is hue θ.
    QConicalGradient sweep(c, 0);
    // Yellow, at index 1, goes to 1 - 1/6, which is 300 degrees counter-clockwise and so 60
    // degrees clockwise. Red sits at both 0 and 1, so there is no seam.
    for (int i = 0; i <= 6; ++i)
        sweep.setColorAt(1 - i / 6.0, QColor::fromRgba(kHueRainbow[i]));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(sweep), WheelGeometry::ringWidth));
    p.drawEllipse(c, r, r);

    const QColor hairline = QColor::fromRgba(kViewBorder);
    p.setPen(QPen(hairline, 1));
    p.drawEllipse(c, r - 8, r - 8);
    p.drawEllipse(c, r + 8, r + 8);

    const QRectF square(c.x() - a, c.y() - a, 2 * a, 2 * a);
    // Two layers make the square: white to the pure hue across, then transparent to black down.
    // The top right corner is the pure hue and the bottom edge is black.
    QLinearGradient across(square.topLeft(), square.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromRgba(ColorModel::toColor(pickerPureHue(m_color.hue))));
    QLinearGradient down(square.topLeft(), square.bottomLeft());
    down.setColorAt(0, Qt::transparent);
    down.setColorAt(1, Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(across);
    p.drawRoundedRect(square, 4, 4);
    p.setBrush(down);
    p.drawRoundedRect(square, 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(hairline, 1));
    p.drawRoundedRect(square, 4, 4);

    // The added full turn leaves the direction unchanged; the factor converts degrees to radians.
    drawMarkerRing(p, WheelGeometry::hueToVector(c, (m_color.hue + 360) * std::numbers::pi / 180, r));
    drawMarkerRing(p, WheelGeometry::squareMarker(c, a, m_color));
}

// Gives the pointer as an offset from the wheel's centre, the form that the hit test and the hue
// calculation take.
QPointF WheelPicker::vectorOf(QPointF local) const
{
    return local - area().topLeft() - WheelGeometry::centre(area().size());
}

void WheelPicker::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A press only arms the drag and forgets the last target; the first move decides between ring
    // and square, so a plain click reports nothing.
    m_pressed = true;
    m_started = false;
    m_draggingRing = m_draggingSquare = false;
}

void WheelPicker::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed || !(e->buttons() & Qt::LeftButton))
        return;
    const QPointF v = vectorOf(e->position());
    if (!m_started) {
        m_started = true;
        onPanStart(v);
    } else {
        onPanUpdate(v);
    }
}

// The ring and square flags survive the release and are cleared by the next left press, so the
// accessors still tell what the last drag set.
void WheelPicker::mouseReleaseEvent(QMouseEvent *) { m_pressed = false; }

void WheelPicker::onPanStart(QPointF v)
{
    const double a = WheelGeometry::halfSide(WheelGeometry::radio(area().size()));
    // Decided once per drag: a pointer that later crosses the square's edge keeps changing what it
    // started with. Anything outside the square counts as the ring, even the gap between them.
    m_draggingSquare = WheelGeometry::insideSquare(v, a);
    m_draggingRing = !m_draggingSquare;
    // The first move is applied at once, so it is not lost in choosing the target.
    onPanUpdate(v);
}

void WheelPicker::onPanUpdate(QPointF v)
{
    if (!m_onChanged)
        return;
    if (m_draggingRing)
        m_onChanged(m_color.withHue(WheelGeometry::vectorToHue(v)));
    else if (m_draggingSquare)
        m_onChanged(
            WheelGeometry::squareColor(v, WheelGeometry::halfSide(WheelGeometry::radio(area().size())), m_color));
}
