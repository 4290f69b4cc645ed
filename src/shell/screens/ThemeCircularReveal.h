#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// The theme change shown as a growing circle: a picture of the window in the old theme is
// laid over it, the theme switches underneath, and a hole centred on the control that started
// the change grows until the new theme shows everywhere.
namespace ThemeCircularReveal {

constexpr int durationMs = 650;

// centre: in window coordinates. Without a window to cover, the theme switches at once and
// `finished` runs at once. `finished` may be empty.
void play(QPoint centre, QWidget *context, std::function<void()> switchTheme, std::function<void()> finished = {});

// The centre of a control's drawn area in its window; the window's middle when it has none.
QPoint centreOf(QWidget *control);

} // namespace ThemeCircularReveal

// The overlay that runs one reveal: it lets every pointer event through to the controls
// beneath, and deletes itself when the circle has reached the farthest corner.
class ThemeRevealLayer : public QWidget
{
    Q_OBJECT
public:
    ThemeRevealLayer(QWidget *cover, const QPixmap &picture, QPointF centre, std::function<void()> finished);
    ~ThemeRevealLayer() override;

    double progress() const { return m_progress; }
    void setProgress(double eased);
    QPointF centre() const { return m_centre; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QPointF m_centre;
    double m_progress = 0;
    QVariantAnimation *m_animation = nullptr;
    std::function<void()> m_finished;
};
