#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

class QLabel;

// The colour dialog: a palette of swatches and the button "انتخاب رنگ", which hands the
// chosen colour to the caller as colorToHex text. Closing it any other way hands nothing.
class ColorPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ColorPickerDialog(const QColor &initial, QWidget *parent = nullptr);

    QColor currentColor() const { return m_color; }
    void setCurrentColor(const QColor &color);

    static QList<QColor> paletteColours();

signals:
    void picked(const QString &hex);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QLabel *m_preview = nullptr;
};

namespace MyColors {

// Opens the colour dialog (window-modal) over parent and answers it; a transparent initial
// colour starts at indigo. onPicked receives 8 hexadecimal digits.
ColorPickerDialog *color_picker(QWidget *parent, const QColor &initial,
                                std::function<void(const QString &)> onPicked);

} // namespace MyColors
