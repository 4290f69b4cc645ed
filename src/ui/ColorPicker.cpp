/*
 * Lets the user choose a colour in one mode picked at construction and keeps the head, the view
 * and the owner in step. The hex field and the views report through callbacks into m_state, whose
 * result goes to apply; apply tells the owner, then rebuild pushes the state back into the preview
 * disc, the hex field and the view. Because m_state is the one source for that refresh, a new
 * control should report into it rather than update its neighbours directly. The swatch list is a
 * scroll area around a grid that paints its own cells and reports clicks by index.
 */
#include "ColorPicker.h"

#include "core/MyColors.h"
#include "ui/ColorPickerViews.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr QRgb kSwatchBorder = 0xFF9E9E9E;

// The head's disc: a faint dark edge, then the colour inside a white one. A transparent colour
// leaves only the two edges.
class PreviewDisc : public QWidget
{
public:
    // The colour is asked for at each paint, so a change needs only an update() of the disc.
    explicit PreviewDisc(std::function<QRgb()> color) : m_color(std::move(color)) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor::fromRgba(0x42000000), 1));
        p.drawEllipse(QRectF(0.5, 0.5, 31, 31));
        // A pen 3 wide centred 2.5 from the edge covers 1 to 4, so the white ring begins exactly
        // where the dark edge, covering 0 to 1, ends.
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(QColor::fromRgba(m_color()));
        p.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    }

private:
    std::function<QRgb()> m_color;
};

} // namespace

// ---- HexPicker

HexPicker::HexPicker(QRgb color, std::function<void(QRgb)> onChanged, QWidget *parent)
    : QWidget(parent), m_color(color), m_onChanged(std::move(onChanged)), m_field(new QLineEdit)
{
    const QColor ink = MyColors::text_always_white();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_field->setObjectName(QStringLiteral("hex"));
    m_field->setFrame(false);
    m_field->setMaxLength(8);
    m_field->setPlaceholderText(QStringLiteral("کد رنگ"));
    QFont f = m_field->font();
    f.setPixelSize(18);
    m_field->setFont(f);
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Text, ink);
    pal.setColor(QPalette::PlaceholderText, MyColors::withAlpha(ink, 0.5));
    pal.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(pal);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Lets eventFilter see Enter and Esc before the field handles them.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    auto *hash = new QLabel(QStringLiteral("#"));
    QFont hf = hash->font();
    hf.setPixelSize(24);
    hash->setFont(hf);
    QPalette hp = hash->palette();
    hp.setColor(QPalette::WindowText, ink);
    hash->setPalette(hp);
    row->addWidget(hash);
    alignToEnd();
    setColor(color);
}

// AlignAbsolute stops Qt from swapping left and right itself. In a right-to-left row the "#" lies
// left of the field, so the text goes left. The result depends on the direction at the time of the
// call, which is why changeEvent calls this again.
void HexPicker::alignToEnd()
{
    // The digits stand at the end of the row, beside the "#". The field would take the end from
    // its own text, which is always left to right; the row's direction decides.
    m_field->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
                          | (layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight));
}

void HexPicker::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToEnd();
    QWidget::changeEvent(event);
}

// Does not call m_onChanged, so the picker can push its colour back here after a change without
// starting another.
void HexPicker::setColor(QRgb color)
{
    m_color = color;
    m_field->setText(Hex::colorToString(color));
}

// Passes the current colour along with the text and leaves m_color alone; the field shows the
// outcome once the owner calls setColor.
void HexPicker::textOnSubmitted(const QString &text)
{
    if (m_onChanged)
        m_onChanged(Hex::textOnChenged(text, m_color));
}

bool HexPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter applies the text here and goes no further: in a dialog it would also press the
        // dialog's button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            textOnSubmitted(m_field->text());
            return true;
        }
        // Esc first puts the colour's text back; with nothing to put back it closes as usual.
        if (key == Qt::Key_Escape && m_field->text() != Hex::colorToString(m_color)) {
            m_field->setText(Hex::colorToString(m_color));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- SwatchGrid

SwatchGrid::SwatchGrid(std::function<void(int)> onClick, QWidget *parent)
    : QWidget(parent), m_onClick(std::move(onClick))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// Takes the outer margins and the gaps between columns off the width and shares out the rest. At
// width 462 that is (462 - 8 - 12) / 4 = 110, with the remainder left unused.
int SwatchGrid::cellSize() const { return std::max(1, (width() - 2 * spacing - (columns - 1) * spacing) / columns); }

int SwatchGrid::heightForWidth(int width) const
{
    // The same sum as cellSize, but for a proposed width. The two must agree, or the rows painted
    // would not fit the height given here.
    const int cell = std::max(1, (width - 2 * spacing - (columns - 1) * spacing) / columns);
    // Rounds up so that a part-filled last row counts: 10 swatches make (10 + 3) / 4 = 3 rows.
    const int rows = int((ColorModel::swatches().size() + columns - 1) / columns);
    return 2 * spacing + rows * cell + (rows - 1) * spacing;
}

QRect SwatchGrid::cellRect(int index) const
{
    const int cell = cellSize();
    int col = index % columns;
    // Rows fill in the direction of the text around the grid.
    if (layoutDirection() == Qt::RightToLeft)
        col = columns - 1 - col;
    // With cells of 110, index 5 is row 1, column 1, so it starts at 4 + 114 = 118 both across and
    // down. In a right-to-left layout its column becomes 2 and it starts at 232 across.
    return QRect(spacing + col * (cell + spacing), spacing + (index / columns) * (cell + spacing), cell, cell);
}

int SwatchGrid::indexAt(QPoint at) const
{
    const qsizetype n = ColorModel::swatches().size();
    const int cell = cellSize();
    // The height alone gives the row, so only that row's cells are tested. A point in the top
    // margin also gives row 0, as the division rounds toward zero, but contains() then rejects it,
    // as it does points in the gaps.
    const int row = (at.y() - spacing) / (cell + spacing);
    for (int c = 0; c < columns; ++c) {
        const int index = row * columns + c;
        if (index >= 0 && index < n && cellRect(index).contains(at))
            return index;
    }
    return -1;
}

// Clamping lets the key handler pass plain sums: Up from index 1 asks for -3 and lands on 0. An
// unchanged index returns early, so currentMoved is sent only for a real move.
void SwatchGrid::setCurrent(int index)
{
    index = std::clamp(index, 0, int(ColorModel::swatches().size()) - 1);
    if (index == m_current)
        return;
    m_current = index;
    update();
    emit currentMoved(cellRect(index));
}

void SwatchGrid::buildListView(QPainter &p, int index) const
{
    const QRgb color = ColorModel::swatches().at(index);
    const QRectF cell = cellRect(index);
    const QRectF disc = cell.adjusted(8.5, 8.5, -8.5, -8.5);
    if (index == m_pressed) {
        // The press shows a ripple in the cell's own colour.
        p.setPen(Qt::NoPen);
        // The ripple is never stronger than the colour itself, so a fully transparent swatch shows
        // none.
        p.setBrush(MyColors::withAlpha(QColor::fromRgba(color), std::min(0.45, qAlpha(color) / 255.0)));
        // The ripple reaches 6 beyond the disc and the focus ring below about 5. Both stay inside
        // the 8.5 inset, so a cell never paints over its neighbour.
        p.drawEllipse(disc.center(), disc.width() / 2 + 6, disc.height() / 2 + 6);
    }
    p.setPen(QPen(QColor::fromRgba(kSwatchBorder), 1));
    p.setBrush(QColor::fromRgba(color));
    p.drawEllipse(disc);
    if (index == m_current && hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(MyColors::text_always_white(), 2));
        p.drawEllipse(disc.adjusted(-4, -4, 4, 4));
    }
}

void SwatchGrid::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(ColorModel::swatches().size());
    // Only cells touching the exposed area are drawn, which keeps scrolling cheap.
    for (int i = 0; i < n; ++i)
        if (cellRect(i).intersects(e->rect()))
            buildListView(p, i);
}

void SwatchGrid::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The press only marks the cell and makes it current; the click is reported on release.
    m_pressed = indexAt(e->position().toPoint());
    if (m_pressed >= 0)
        setCurrent(m_pressed);
    update();
}

void SwatchGrid::mouseReleaseEvent(QMouseEvent *e)
{
    // Cleared first, so the ripple ends wherever the button is let go. A press on cell 5 released
    // over cell 6 reports nothing.
    const int pressed = std::exchange(m_pressed, -1);
    update();
    if (e->button() == Qt::LeftButton && pressed >= 0 && indexAt(e->position().toPoint()) == pressed && m_onClick)
        m_onClick(pressed);
}

void SwatchGrid::keyPressEvent(QKeyEvent *e)
{
    // Indexes grow leftwards in a right-to-left layout, so the Right key has to step back by one
    // there to move right on screen.
    const int across = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    switch (e->key()) {
    case Qt::Key_Right:
        setCurrent(m_current + across);
        break;
    case Qt::Key_Left:
        setCurrent(m_current - across);
        break;
    case Qt::Key_Down:
        setCurrent(m_current + columns);
        break;
    case Qt::Key_Up:
        setCurrent(m_current - columns);
        break;
    case Qt::Key_Home:
        setCurrent(0);
        break;
    case Qt::Key_End:
        setCurrent(int(ColorModel::swatches().size()) - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_onClick)
            m_onClick(m_current);
        break;
    default:
        // The base class ignores keys it has no use for, so they travel on to the parent; those
        // handled above are accepted and stop here.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

// ---- SwatchesPicker

SwatchesPicker::SwatchesPicker(std::function<void(QRgb)> onChanged, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)),
      m_grid(new SwatchGrid([this](int i) { itemClick(ColorModel::swatches().at(i)); })), m_scroll(new QScrollArea)
{
    setMaximumWidth(470);
    setFixedHeight(333);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is always longer than the box: the bar stays, and the cells' width with it.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The grid stands on the dialog's dark panel in both themes: a light bar shows on it.
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(MyColors::css(MyColors::withAlpha(MyColors::text_always_white(), 0.45))));
    m_scroll->setWidget(m_grid);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns the grid's background filling on.
    m_grid->setAutoFillBackground(false);
    box->addWidget(m_scroll);
    connect(m_grid, &SwatchGrid::currentMoved, this, [this](const QRect &cell) {
        // The vertical margin of one cell height around the centre brings the whole cell into
        // view, not just its middle, when the keys walk past the edge.
        m_scroll->ensureVisible(cell.center().x(), cell.center().y(), 0, cell.height());
    });
}

void SwatchesPicker::itemClick(QRgb color)
{
    if (m_onChanged)
        m_onChanged(color);
}

void SwatchesPicker::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The scroll area does not resize its widget by default, so the grid is sized here. A scroll
    // area 470 wide with a bar of 8 leaves 462, and the height then follows from that width.
    const int w = std::max(1, m_scroll->width() - m_scroll->verticalScrollBar()->sizeHint().width());
    m_grid->setFixedSize(w, m_grid->heightForWidth(w));
}

// ---- ColorPicker

ColorPicker::ColorPicker(std::function<void(QRgb)> onChanged, QRgb color, Picker initialMode,
                         PickerOrientation orientation, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_state(color), m_orientation(orientation)
{
    const auto hsvReport = [this](const HSVColor &hsv) { apply(m_state._updateHSVColor(hsv)); };
    // Each view is told its colour again after every change; none keeps one of its own.
    const auto hsvView = [this, hsvReport](auto *make) {
        return [this, hsvReport, make]() -> QWidget * {
            auto *view = make(m_state.hsv(), hsvReport);
            // Captured here while the view's concrete type is known; m_view keeps only a QWidget
            // pointer, which has no setColor. The view is a child of the picker, so the pointer
            // stays good as long as the view is kept.
            m_refreshView = [this, view] { view->setColor(m_state.hsv()); };
            return view;
        };
    };
    // These are recipes: only the chosen mode's builder runs, and running it also sets
    // m_refreshView.
    _pickers = {
        {Picker::swatches,
         [this]() -> QWidget * {
             // The swatch list takes no colour, so there is nothing to refresh.
             m_refreshView = [] {};
             return new SwatchesPicker([this](QRgb c) { apply(m_state._updateColor(c)); });
         }},
        {Picker::rgb,
         [this]() -> QWidget * {
             auto *view = new RGBPicker(m_state.color(), [this](QRgb c) { apply(m_state._colorOnChanged(c)); });
             m_refreshView = [this, view] { view->setColor(m_state.color()); };
             return view;
         }},
        {Picker::hsv, hsvView(+[](const HSVColor &c, std::function<void(const HSVColor &)> r) {
             return new HSVPicker(c, std::move(r));
         })},
        {Picker::wheel, hsvView(+[](const HSVColor &c, std::function<void(const HSVColor &)> r) {
             return new WheelPicker(c, std::move(r));
         })},
        {Picker::paletteHue, hsvView(+[](const HSVColor &c, std::function<void(const HSVColor &)> r) {
             return new PaletteHuePicker(c, std::move(r));
         })},
        {Picker::paletteSaturation, hsvView(+[](const HSVColor &c, std::function<void(const HSVColor &)> r) {
             return new PaletteSaturationPicker(c, std::move(r));
         })},
        {Picker::paletteValue, hsvView(+[](const HSVColor &c, std::function<void(const HSVColor &)> r) {
             return new PaletteValuePicker(c, std::move(r));
         })},
    };
    // Matches by mode rather than by position, so the list's order is free. If no entry matched,
    // _index would stay 0, the first one.
    for (size_t i = 0; i < _pickers.size(); ++i)
        if (_pickers[i].mode == initialMode) {
            _index = i;
            break;
        }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHead());
    m_view = _pickers[_index].builder();
    m_view->setParent(this);
    // Centred across the picker; all but the wheel take the width they are given.
    if (!qobject_cast<WheelPicker *>(m_view))
        m_view->setSizePolicy(QSizePolicy::Expanding, m_view->sizePolicy().verticalPolicy());
    column->addWidget(m_view, 0, Qt::AlignHCenter);
}

// Also sets m_preview and m_hex, which rebuild uses without a null check, so the head must exist
// before a colour is applied.
QWidget *ColorPicker::_buildHead()
{
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("head"));
    head->setFixedHeight(50);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(22);
    m_preview = new PreviewDisc([this] { return m_state.color(); });
    m_preview->setObjectName(QStringLiteral("preview"));
    row->addWidget(m_preview, 0, Qt::AlignVCenter);
    m_hex = new HexPicker(m_state.color(), [this](QRgb c) { apply(m_state._colorOnChanged(c)); });
    row->addWidget(m_hex, 1);
    return head;
}

// The callers have already updated m_state while working out the argument. The owner hears first;
// if it calls setColor in response, the rebuild that follows shows that newer state.
void ColorPicker::apply(QRgb color)
{
    if (m_onChanged)
        m_onChanged(color);
    rebuild();
}

void ColorPicker::rebuild()
{
    m_preview->update();
    m_hex->setColor(m_state.color());
    if (m_refreshView)
        m_refreshView();
}

void ColorPicker::setColor(QRgb color)
{
    // Replaces the whole state, so nothing carried over from earlier choices remains.
    m_state = ColorPickerState(color);
    rebuild();
}
