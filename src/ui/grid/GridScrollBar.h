#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include <QScrollBar>

// The slim scroll bar of a bulk grid: 14 pixels thick, a thumb of at least 46, moved only by
// dragging it. It shows the position of a scroll controller (the hidden QScrollBar of the
// table it belongs to) and hands every drag to a jump callback, which clamps the offset. In a
// right-to-left grid the horizontal thumb stands at the right end at offset 0.
class GridScrollBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kThickness = 14;
    static constexpr int kMinThumb = 46;

    GridScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The controller whose offset is shown; it is followed as it moves or its range changes.
    void setController(QScrollBar *controller);
    QScrollBar *controller() const { return m_controller; }
    // Receives the offset a drag asks for; by default the controller takes it, clamped.
    void setJump(std::function<void(double offset)> jump) { m_jump = std::move(jump); }
    Qt::Orientation orientation() const { return m_orientation; }

    // Where the thumb lies along a track of that length: nothing is drawn unless the content
    // is more than one pixel longer than the viewport and the track has a length.
    struct Thumb
    {
        bool drawn = false;
        double length = 0;
        double free = 0; // the track left beside the thumb
        double position = 0; // from the top, or for a horizontal bar from the right end
    };
    static Thumb thumbOf(double offset, double maxExtent, double viewport, double track);
    // The offset a drag of the thumb by delta pixels (down, or to the right) gives.
    static double dragOffset(Qt::Orientation orientation, double startOffset, double delta, double free,
                             double maxExtent);

    Thumb thumb() const;
    // The thumb's rectangle in the bar; empty when it is not drawn.
    QRect thumbRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double track() const;

    Qt::Orientation m_orientation;
    QPointer<QScrollBar> m_controller;
    std::function<void(double)> m_jump;
    bool m_dragging = false;
    QPointF m_dragStart;
    double m_dragStartOffset = 0;
};
