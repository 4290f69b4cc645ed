#pragma once

#include "core/ColorModel.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QScrollArea;

// The picker's modes, in the order of its mode list.
enum class Picker { swatches, rgb, hsv, wheel, paletteHue, paletteSaturation, paletteValue };
// Accepted for the owners that pass it; the head always stands above the view.
enum class PickerOrientation { portrait, landscape };

// The hexadecimal field of the picker's head: six digits of the colour without its alpha. A
// text is applied only when submitted with Enter; Esc puts back the current colour's text.
class HexPicker : public QWidget
{
    Q_OBJECT
public:
    HexPicker(QRgb color, std::function<void(QRgb)> onChanged, QWidget *parent = nullptr);
    // The field shows the colour's text; text being typed is replaced.
    void setColor(QRgb color);
    QLineEdit *field() const { return m_field; }
    void textOnSubmitted(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void alignToEnd();

    QRgb m_color;
    std::function<void(QRgb)> m_onChanged;
    QLineEdit *m_field;
};

class SwatchGrid;

// The grid of the swatch list, four to a row, scrolling down; a click, or Enter or Space on the
// cell walked to with the arrow keys, passes the cell's colour on.
class SwatchesPicker : public QWidget
{
    Q_OBJECT
public:
    explicit SwatchesPicker(std::function<void(QRgb)> onChanged, QWidget *parent = nullptr);
    void itemClick(QRgb color);
    SwatchGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QSize sizeHint() const override { return {470, 333}; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    std::function<void(QRgb)> m_onChanged;
    SwatchGrid *m_grid;
    QScrollArea *m_scroll;
};

class SwatchGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columns = 4;
    static constexpr int spacing = 4;

    explicit SwatchGrid(std::function<void(int)> onClick, QWidget *parent = nullptr);
    int current() const { return m_current; }
    void setCurrent(int index);
    // The cell of the swatch, in this grid's frame.
    QRect cellRect(int index) const;
    int indexAt(QPoint at) const;
    int cellSize() const;

    // The height of all the rows at a width.
    int heightForWidth(int width) const override;

signals:
    void currentMoved(const QRect &cell);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void buildListView(QPainter &p, int index) const;

    std::function<void(int)> m_onClick;
    int m_current = 0;
    int m_pressed = -1;
};

// One colour, chosen in one of seven views under a head with a preview disc and the
// hexadecimal field. The picker keeps the colour itself and reports each change the user
// makes to onChanged; it has no button of its own and stores nothing.
class ColorPicker : public QWidget
{
    Q_OBJECT
public:
    ColorPicker(std::function<void(QRgb)> onChanged, QRgb color, Picker initialMode, PickerOrientation orientation,
                QWidget *parent = nullptr);

    const ColorPickerState &state() const { return m_state; }
    Picker mode() const { return _pickers[_index].mode; }
    PickerOrientation orientation() const { return m_orientation; }
    QWidget *view() const { return m_view; }
    HexPicker *hexPicker() const { return m_hex; }
    QWidget *preview() const { return m_preview; }
    // Starts over from the colour without reporting it, as a new picker would.
    void setColor(QRgb color);

private:
    struct _IPicker
    {
        Picker mode;
        std::function<QWidget *()> builder;
    };

    QWidget *_buildHead();
    void apply(QRgb color);
    // The head and the view show the state anew.
    void rebuild();

    std::function<void(QRgb)> m_onChanged;
    ColorPickerState m_state;
    std::vector<_IPicker> _pickers;
    size_t _index = 0;
    PickerOrientation m_orientation;
    QWidget *m_preview = nullptr;
    HexPicker *m_hex = nullptr;
    QWidget *m_view = nullptr;
    std::function<void()> m_refreshView;
};
