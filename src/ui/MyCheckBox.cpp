/*
 * Draws and drives three small right-to-left widgets: a check box, a read-only value shown like a
 * text field, and a help box. A click on either the square or the row of the check box ends in
 * toggle(), which flips the stored value, repaints the square and then tells the owner; changes
 * made from code repaint without that call. The options struct is the one source of the state, and
 * the square holds none of its own but reads its owner's when it paints.
 */
#include "ui/MyCheckBox.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/MyIcons.h"
#include "ui/Boxes.h"
#include "ui/MyText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// The clickable square, a child that paints from its owner's options and passes a click on to
// toggle(). It keeps a plain pointer to the owner, which is also its parent widget and so outlives
// it.
class CheckSquare : public QWidget
{
public:
    explicit CheckSquare(MyCheckBox *owner) : QWidget(owner), m_owner(owner)
    {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Accepting the release stops it here. Were it passed up, MyCheckBox::mouseReleaseEvent()
        // would toggle a second time and the click would change nothing.
        e->accept();
        if (m_owner->m_opt.enable && rect().contains(e->position().toPoint()))
            m_owner->toggle();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The margin of 3 leaves a 16 by 16 square inside the 22 by 22 widget, with room for the
        // pen while the click target stays larger.
        MyCheckBox::paintSquare(p, QRectF(rect()).adjusted(3, 3, -3, -3), m_owner->m_opt);
    }

private:
    MyCheckBox *m_owner;
};

MyCheckBox::MyCheckBox(const Options &options, QWidget *parent) : QWidget(parent), m_opt(options)
{
    setLayoutDirection(Qt::RightToLeft);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *row = Boxes::row(this, {0, 0, 0, 0}, 4);
    m_box = new CheckSquare(this);
    row->addWidget(m_box);
    m_text = new MyText;
    row->addWidget(m_text);
    row->addSpacing(6);
    rebuild();
}

// Static and fed by options alone, so it can draw without a widget. The painter's state is saved
// and restored, so callers get their pen, brush and hints back. When disabled, the hint colour
// beats a custom one for border and fill, but not for the tick.
void MyCheckBox::paintSquare(QPainter &p, const QRectF &r, const Options &o)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = o.color.value_or(MyColors::text_black());
    QColor fill = o.color.value_or(MyColors::color_attention());
    if (!o.enable) {
        border = MyColors::hint();
        fill = MyColors::hint();
    }
    if (o.value) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 3, 3);
        QPainterPath tick;
        // The tick is placed in fractions of the square. For the square from 3 to 19 on both axes
        // it runs from (6.52, 11) down to (9.72, 15) and up to (15.8, 7).
        tick.moveTo(r.left() + r.width() * 0.22, r.center().y());
        tick.lineTo(r.left() + r.width() * 0.42, r.bottom() - r.height() * 0.25);
        tick.lineTo(r.right() - r.width() * 0.2, r.top() + r.height() * 0.25);
        p.setPen(QPen(o.checkColor.value_or(MyColors::bg_white()), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(border, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 3, 3);
    }
    p.restore();
}

// Does not call onChanged, so a handler may set the value back without starting a loop.
void MyCheckBox::setValue(bool v)
{
    m_opt.value = v;
    m_box->update();
}

void MyCheckBox::setOptions(const Options &options)
{
    m_opt = options;
    rebuild();
}

void MyCheckBox::rebuild()
{
    MyText::Options t;
    t.bold = m_opt.bold;
    t.color = m_opt.enable ? m_opt.color.value_or(MyColors::text_black()) : MyColors::hint();
    m_text->setOptions(t);
    m_text->setText(m_opt.text);
    m_text->setVisible(!m_opt.text.isEmpty());
    // Qt's own enabled flag stays on even for a disabled box; m_opt.enable is what the mouse
    // handlers and the colours go by.
    setEnabled(true);
    m_box->update();
}

// The new value is stored before the callback runs, so value() already agrees with the argument
// the callback gets.
void MyCheckBox::toggle()
{
    m_opt.value = !m_opt.value;
    m_box->update();
    if (m_opt.onChanged)
        m_opt.onChanged(m_opt.value);
}

void MyCheckBox::mouseReleaseEvent(QMouseEvent *e)
{
    // A release outside the row cancels the click, as the widget that took the press also gets the
    // release wherever the pointer ends.
    if (e->button() == Qt::LeftButton && m_opt.enable && rect().contains(e->position().toPoint()))
        toggle();
    QWidget::mouseReleaseEvent(e);
}

MyTextView::MyTextView(const Options &options, QWidget *parent) : QWidget(parent), m_opt(options)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = Boxes::row(this, {8, 8, 8, 8});
    auto *surface = new QWidget;
    surface->setObjectName(QStringLiteral("textViewSurface"));
    surface->setAttribute(Qt::WA_StyledBackground);
    surface->setStyleSheet(
        QStringLiteral("#textViewSurface{background:%1;border-radius:6px;}").arg(MyColors::bg_gray().name()));
    outer->addWidget(surface);
    auto *row = Boxes::row(surface, {4, 6, 4, 6});
    if (m_opt.prefixIcon)
        row->addWidget(m_opt.prefixIcon);
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    MyText::Options lo;
    lo.size = 12;
    lo.color = MyColors::text_gray();
    m_label = new MyText(m_opt.label, lo);
    m_label->setObjectName(QStringLiteral("textViewLabel"));
    col->addWidget(m_label);
    const bool empty = m_opt.value.isEmpty();
    MyText::Options vo;
    if (empty)
        vo.color = MyColors::text_gray();
    // With an empty value the label takes the value's place in grey, like the placeholder of an
    // empty field, and the small label above is hidden so that it does not appear twice.
    m_value = new MyText(empty ? m_opt.label : m_opt.value, vo);
    m_value->setObjectName(QStringLiteral("textViewValue"));
    col->addWidget(m_value);
    m_label->setVisible(!empty);
    row->addLayout(col, 1);
    if (m_opt.suffixIcon)
        row->addWidget(m_opt.suffixIcon);
    if (m_opt.onTap)
        setCursor(Qt::PointingHandCursor);
}

void MyTextView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_opt.onTap)
        m_opt.onTap();
    QWidget::mouseReleaseEvent(e);
}

MyHelpBox::MyHelpBox(const QString &text, const QStringList &lines, QWidget *parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = Boxes::column(this, {6, 6, 6, 6});
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("helpBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    QColor tint = MyColors::green();
    tint.setAlphaF(0.10f);
    // HexArgb keeps the alpha in the colour's text; the plain name() would drop it and give a
    // solid green.
    box->setStyleSheet(QStringLiteral("#helpBox{background:%1;border-radius:10px;}").arg(tint.name(QColor::HexArgb)));
    outer->addWidget(box);
    auto *col = Boxes::column(box, {8, 8, 8, 8});
    // With neither text nor lines the box stays, empty, so the layout of the screen holds.
    const QStringList shown = lines.isEmpty() ? (text.isEmpty() ? QStringList() : QStringList{text}) : lines;
    // Non-empty lines win and text is then ignored. Two lines give two rows, text alone gives one,
    // and neither gives none; m_rows counts what was built.
    for (const QString &line : shown) {
        auto *row = new QHBoxLayout;
        row->setAlignment(Qt::AlignTop);
        auto *ic = new QLabel;
        ic->setObjectName(QStringLiteral("helpIcon"));
        ic->setPixmap(MyIcons::icon(MyIcons::Kind::Help, MyColors::text_black(), 14).pixmap(14, 14));
        ic->setAlignment(Qt::AlignTop);
        row->addWidget(ic, 0, Qt::AlignTop);
        row->addSpacing(10);
        MyText::Options o;
        o.size = 13;
        auto *t = new MyText(line, o);
        t->setObjectName(QStringLiteral("helpText"));
        t->setWordWrap(true);
        // Ignoring the width hint lets the label take the width that is left and wrap, so a long
        // line does not widen the screen.
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(t, 1);
        col->addLayout(row);
        ++m_rows;
    }
}
