#pragma once

#include <QObject>

#include <functional>

class QHeaderView;
class QPainter;
class QVariantAnimation;

// The corner cell of the product grid over its name column: after the select-all box (a child
// widget of the header, at its leading edge) the name column's title in bold, which fades out
// over 240 ms while the column is collapsed and back when it opens, and at the far end a grey
// chevron pointing left while collapsed and right while expanded. It paints the name column's
// header in place of the style's section; a click on the header is the chevron's.
class BACornerCell : public QObject
{
public:
    static constexpr int kFadeMs = 240;
    static constexpr int kBoxWidth = 28;

    static BACornerCell *install(QHeaderView *header, std::function<bool()> collapsed);
    // The title's strength: 1 shown, 0 gone, between while fading.
    double titleOpacity() const { return m_opacity; }
    // Where the chevron is drawn in the header.
    QRectF chevronRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BACornerCell(QHeaderView *header, std::function<bool()> collapsed);
    void follow(bool collapsed);

    QHeaderView *m_header;
    std::function<bool()> m_collapsed;
    QVariantAnimation *m_fade = nullptr;
    bool m_wasCollapsed = false;
    double m_opacity = 1;
};
