#pragma once

#include <QEasingCurve>
#include <QWidget>

#include <memory>

class QVariantAnimation;
class QWidgetItemV2;

// Reveals or hides its child by animating its height (and/or width) between 0 and full.
// Animating the height only, it is as tall as its child at the width it is given (height for
// width), so a layout places it, wrapped texts and all, in the same pass as everything else;
// outside a layout it sizes itself.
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
    { }
    ~AnimatedClipRect() override;

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    double progress() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void apply(double value);
    int knownWidth() const;
    // Only the height animates: the height follows the width.
    bool followsWidth() const { return m_opt.vertical && !m_opt.horizontal; }
    bool inLayout() const;
    void placeChild();

    QWidget *m_child;
    Options m_opt;
    bool m_open;
    double m_value;
    QVariantAnimation *m_anim;
    bool m_placed = false; // resized at least once
    // The child's sizes as a layout keeps them: dropped by the child whenever its geometry
    // changes (the child is in no layout of its own, so this item is the one it tells).
    std::unique_ptr<QWidgetItemV2> m_item;
};
