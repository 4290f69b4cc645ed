#pragma once

#include "core/MyIcons.h"

#include <QColor>
#include <QPushButton>

// A button filled with one colour, corners of radius 8, its glyph and caption drawn together
// in the middle (the glyph on the caption's reading side), as wide as its place allows. Qt's
// style sheets pull glyph and caption apart in a wide right-to-left button; this draws both.
class FilledButton : public QPushButton
{
    Q_OBJECT
public:
    FilledButton(const QString &text, MyIcons::Kind glyph, const QColor &fill, const QColor &textColor,
                 QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MyIcons::Kind m_glyph;
    QColor m_fill;
    QColor m_text;
};
