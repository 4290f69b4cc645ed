/*
 * Shows pending changes as self-painted rows in a transparent scroll area, closed by a label when
 * more remain. The constructor does the whole job: it keeps a shortened copy of the lines, makes a
 * row widget for each kept one, then sizes the scroll box to the finished column. Nothing is
 * refreshed afterwards, so a different list needs a new widget. A row works out its three boxes
 * from its current width whenever it paints.
 */
#include "bulk/screens/BEChangesPreview.h"

#include "bulk/BEText.h"
#include "core/MyColors.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One line of the preview, painted: the three parts right to left, each cut with an ellipsis.
class BEChangesPreviewLine : public QWidget
{
public:
    BEChangesPreviewLine(const BEChangesPreview::Line &line, QWidget *parent) : QWidget(parent), m_line(line)
    {
        // The row has no layout or size hint of its own: this height is what the column adds up.
        setFixedHeight(26);
        // The tooltip carries the full text, since painting may cut any of the three parts.
        setToolTip(line.name + QStringLiteral(" — ") + line.title + QStringLiteral(": ") + line.values);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int w = width();
        const int gap = 6;
        // At w = 380 a unit is (380 - 12) / 8 = 46: name at x 242, title at 144, values from 0 to
        // a width of 138. Pixels lost in the division fall to the values.
        const int unit = (w - 2 * gap) / 8;
        // From the right edge: name (3), title (2), values (3).
        const QRect nameBox(w - 3 * unit, 0, 3 * unit, height());
        const QRect titleBox(nameBox.left() - gap - 2 * unit, 0, 2 * unit, height());
        const QRect valuesBox(0, 0, titleBox.left() - gap, height());
        const QColor white = MyColors::text_always_white();
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(false);
        p.setFont(f);
        const QFontMetrics fm(f);
        // AlignAbsolute keeps "right" on the right; without it a right-to-left direction mirrors
        // the alignment.
        const Qt::Alignment align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        p.setPen(white);
        p.drawText(nameBox, align, fm.elidedText(m_line.name, Qt::ElideRight, nameBox.width()));
        QColor faint = white;
        faint.setAlpha(179);
        p.setPen(faint);
        p.drawText(titleBox, align, fm.elidedText(m_line.title, Qt::ElideRight, titleBox.width()));
        QFont bold = f;
        bold.setPixelSize(11);
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(white);
        // Keeps the old value on the right of the arrow, whatever script the values begin with.
        p.setLayoutDirection(Qt::RightToLeft);
        p.drawText(valuesBox, align, QFontMetrics(bold).elidedText(m_line.values, Qt::ElideRight, valuesBox.width()));
    }

private:
    BEChangesPreview::Line m_line;
};

} // namespace

// The caller must count what lies beyond kMaxLines: for 40 changes, more is 25. Surplus lines are
// dropped without being added to it.
BEChangesPreview::BEChangesPreview(const QList<Line> &lines, int more, QWidget *parent)
    : QWidget(parent), m_lines(lines.mid(0, kMaxLines))
{
    setObjectName(QStringLiteral("beChangesPreview"));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(380); // the dialog's widest body: the three parts get room before they are cut
    if (more > 0)
        m_more = BEText::moreChanges(more);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 0, 8, 4);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("beChangesPreviewScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const Line &line : std::as_const(m_lines))
        column->addWidget(new BEChangesPreviewLine(line, list));
    if (!m_more.isEmpty()) {
        auto *last = new QLabel(m_more, list);
        last->setObjectName(QStringLiteral("beChangesMore"));
        QFont f = last->font();
        f.setPixelSize(12);
        last->setFont(f);
        QColor c = MyColors::text_always_white();
        c.setAlphaF(0.7);
        QPalette pal = last->palette();
        pal.setColor(QPalette::WindowText, c);
        last->setPalette(pal);
        last->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        column->addWidget(last);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    list->adjustSize();
    // Without the closing label, seven rows need about 194 and fit; eight need at least 222, so
    // the box stops at 210 and scrolls.
    scroll->setFixedHeight(qMin(kMaxHeight, list->sizeHint().height()));
    outer->addWidget(scroll);
}
