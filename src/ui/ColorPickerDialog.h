#pragma once

#include "ui/ColorPicker.h"

#include <QColor>
#include <QDialog>

#include <functional>

// The colour dialog: the colour picker (hue across and value down on its palette, saturation
// on the slider under it, by default) and the button "انتخاب رنگ", which hands the last colour
// the picker reported to the caller as colorToHex text. The opacity stays as the picker leaves
// it. Closing the dialog any other way hands nothing.
class ColorPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ColorPickerDialog(const QColor &initial, QWidget *parent = nullptr,
                               Picker mode = Picker::paletteSaturation);

    static constexpr int pickerWidth = 300;

    QColor currentColor() const { return m_color; }
    // The chosen colour, and the picker started over from it.
    void setCurrentColor(const QColor &color);

    ColorPicker *picker() const { return m_picker; }

signals:
    void picked(const QString &hex);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    ColorPicker *m_picker = nullptr;
};

namespace MyColors {

// Opens the colour dialog (window-modal) over parent and answers it; a transparent initial
// colour starts at indigo. onPicked receives 8 hexadecimal digits.
ColorPickerDialog *color_picker(QWidget *parent, const QColor &initial, std::function<void(const QString &)> onPicked);

} // namespace MyColors
