#pragma once

#include <QEasingCurve>
#include <QWidget>

class QVariantAnimation;

// Reveals or hides its child by animating its height (and/or width) between 0 and full.
class AnimatedClipRect : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool horizontal = false;
        bool vertical = true;
        Qt::Alignment alignment = Qt::AlignCenter;
        int openMs = 200;
        int closeMs = 500;
        QEasingCurve openCurve = QEasingCurve::Linear;
        QEasingCurve closeCurve = QEasingCurve::Linear;
    };

    AnimatedClipRect(QWidget *child, bool open, const Options &options, QWidget *parent = nullptr);
    AnimatedClipRect(QWidget *child, bool open, QWidget *parent = nullptr)
        : AnimatedClipRect(child, open, Options{}, parent)
    {
    }

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    double progress() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(double value);
    int knownWidth() const;

    QWidget *m_child;
    Options m_opt;
    bool m_open;
    double m_value;
    QVariantAnimation *m_anim;
    bool m_placed = false; // resized at least once
};
