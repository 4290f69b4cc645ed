// One drag step on the colour dialog's palette: the step's report applied by the picker, then
// the head (preview and field) and the palette with its two gradients and marker repainted,
// against a bare QPainter loop drawing the same two gradients, border and marker ring into an
// image of the palette's size. A second figure adds the saturation slider, which a step also
// repaints.

#include "common/Measure.h"
#include "ui/ColorPickerDialog.h"
#include "ui/ColorPickerViews.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kSteps = 40; // per sample

void bareFrame(QImage &img, double x)
{
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
    QLinearGradient across(box.topLeft(), box.topRight());
    const QRgb rainbow[] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF, 0xFFFF00FF, 0xFFFF0000};
    for (int i = 0; i < 7; ++i)
        across.setColorAt(i / 6.0, QColor::fromRgba(rainbow[i]));
    p.setBrush(across);
    p.drawRoundedRect(box, 6, 6);
    QLinearGradient down(box.topLeft(), box.bottomLeft());
    down.setColorAt(0, Qt::transparent);
    down.setColorAt(1, Qt::black);
    p.setBrush(down);
    p.drawRoundedRect(box, 6, 6);
    p.setBrush(Qt::NoBrush);
    const QPointF at(x, img.height() / 2.0);
    p.setPen(QPen(Qt::black, 6));
    p.drawEllipse(at, 12, 12);
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(at, 12, 12);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QColor chosen;
    ColorPickerDialog dialog(QColor::fromRgba(0xFF3F51B5));
    dialog.show();
    app.processEvents();
    auto *view = qobject_cast<PaletteSaturationPicker *>(dialog.picker()->view());
    PalettePicker *palette = view->palette();
    QWidget *head = dialog.picker()->findChild<QWidget *>(QStringLiteral("head"));
    const QSize surface = palette->contentsRect().size();
    std::printf("palette %d x %d px\n", surface.width(), surface.height());

    int step = 0;
    const auto dragStep = [&] {
        ++step;
        const QPointF at((step * 7) % palette->width(), (step * 5) % palette->height());
        QMouseEvent e(QEvent::MouseMove, at, palette->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(palette, &e);
    };
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), palette->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(palette, &press);
    }
    QImage img(surface, QImage::Format_ARGB32_Premultiplied);
    volatile int sink = 0;
    // Alternating samples of kSteps steps each; the figures are per step.
    std::vector<double> ours, bare, withSlider;
    for (int r = 0; r < 15; ++r) {
        ours.push_back(measure::timeMs([&] {
            for (int i = 0; i < kSteps; ++i) {
                dragStep();
                head->repaint();
                palette->repaint();
            }
        }));
        bare.push_back(measure::timeMs([&] {
            for (int i = 0; i < kSteps; ++i) {
                bareFrame(img, (step * 7 + i) % img.width());
                sink = sink + img.pixel(1, 1);
            }
        }));
        withSlider.push_back(measure::timeMs([&] {
            for (int i = 0; i < kSteps; ++i) {
                dragStep();
                head->repaint();
                palette->repaint();
                view->slider()->repaint();
            }
        }));
    }
    const double o = measure::median(ours) / kSteps, b = measure::median(bare) / kSteps;
    std::printf("color_picker_drag %.3f ms\n", o);
    std::printf("color_picker_drag_bare %.3f ms\n", b);
    std::printf("ratio color_picker_drag %.2f\n", o / b);
    std::printf("color_picker_drag_with_slider %.3f ms\n", measure::median(withSlider) / kSteps);
    chosen = dialog.currentColor();
    return chosen.isValid() ? 0 : 1;
}
