#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

class QLabel;

// The colour dialog: a palette of every hue (across) and saturation (down) at the brightness
// of the slider under it, and the button "انتخاب رنگ", which hands the chosen colour to the
// caller as colorToHex text. The colour's opacity is kept as it came. Closing the dialog any
// other way hands nothing.
class ColorPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ColorPickerDialog(const QColor &initial, QWidget *parent = nullptr);

    QColor currentColor() const { return m_color; }
    void setCurrentColor(const QColor &color);

    QWidget *palette() const { return m_palette; }
    QWidget *valueSlider() const { return m_value; }

signals:
    void picked(const QString &hex);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void changed(); // from the palette or the slider

    QColor m_color;
    qreal m_hue = 0, m_sat = 0, m_val = 1; // kept apart: a grey or black colour has no hue of its own
    QWidget *m_palette = nullptr;
    QWidget *m_value = nullptr;
    QLabel *m_preview = nullptr;
};

namespace MyColors {

// Opens the colour dialog (window-modal) over parent and answers it; a transparent initial
// colour starts at indigo. onPicked receives 8 hexadecimal digits.
ColorPickerDialog *color_picker(QWidget *parent, const QColor &initial, std::function<void(const QString &)> onPicked);

} // namespace MyColors
