#include "tools/screens/SumTextField.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/TextController.h"
#include "tools/SumEngine.h"
#include "tools/SumFormat.h"
#include "tools/SumTask.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QGlyphRun>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QShortcut>
#include <QStaticText>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <utility>

namespace {

SumPauseClock *&sumFieldClock()
{
    static SumPauseClock *clock = nullptr;
    return clock;
}

// Wide enough for the input and the card side by side.
constexpr int kSumFieldTwoColumnWidth = 860;
// The tape's list at most this high; it scrolls beyond.
constexpr int kSumTapeHeight = 220;

// What the worker hands back: the encoded result, or why it failed.
struct SumWorkerReply
{
    SumMap encoded;
    QString error;
    bool ok = false;
};

QFont sumFieldMonospace(int pixels, bool bold = false)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QIcon sumFieldSpinner(int frame, const QColor &color)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 3.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawArc(QRectF(5, 5, 22, 22), -frame * 30 * 16, 270 * 16);
    return QIcon(pm);
}

QToolButton *sumFieldIconButton(MyIcons::Kind kind, const QString &tip, const QString &name)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setIcon(MyIcons::icon(kind, MyColors::text_gray()));
    b->setIconSize(QSize(20, 20));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The input's lines one and a half times their height apart. The plain editor's own layout
// takes a line's height from its font and ignores a block's line height, so the lines it has
// laid out are moved apart here, a quarter of a line above each and a quarter below, whenever
// the editor asks where a block stands (before painting it, placing the cursor or finding a
// click); a block laid out again starts from the editor's own places and is moved again.
class SumInputLayout : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    static constexpr qreal kLineHeight = 1.5;

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        QRectF r = QPlainTextDocumentLayout::blockBoundingRect(block);
        QTextLayout *tl = block.layout();
        const int n = tl ? tl->lineCount() : 0;
        if (!block.isVisible() || n == 0)
            return r;
        const qreal first = tl->lineAt(0).height();
        const qreal firstTop = first * (kLineHeight - 1) / 2;
        qreal y = 0;
        if (!qFuzzyCompare(tl->lineAt(0).y() + 1, firstTop + 1)) {
            // As the editor laid it out: spread.
            for (int i = 0; i < n; ++i) {
                QTextLine line = tl->lineAt(i);
                const qreal h = line.height();
                line.setPosition(QPointF(line.x(), y + h * (kLineHeight - 1) / 2));
                y += h * kLineHeight;
            }
        } else {
            for (int i = 0; i < n; ++i)
                y += tl->lineAt(i).height() * kLineHeight;
        }
        if (!block.next().isValid())
            y += document()->documentMargin();
        r.setHeight(y);
        return r;
    }
};

// The input's box: a rounded white panel with a thin frame, thicker in the attention colour while
// the input has the focus, painted by hand around the text area. A style sheet would paint the
// text area's ground through the style-sheet painter, and the frame with it, on every keystroke;
// here the text area fills its own ground and a key redraws only the lines it changed.
class SumInputEdit : public QPlainTextEdit
{
public:
    // The frame's pixel and the padding inside it.
    static constexpr int kInset = 7;

    SumInputEdit()
    {
        setFrameShape(QFrame::NoFrame);
        setViewportMargins(kInset, kInset, kInset, kInset);
        QPalette pal = palette();
        pal.setColor(QPalette::Base, MyColors::bg_white());
        pal.setColor(QPalette::Text, MyColors::text_black());
        setPalette(pal);
        viewport()->setAutoFillBackground(true);
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const bool focused = hasFocus();
            const qreal pen = focused ? 2 : 1;
            p.setPen(QPen(focused ? MyColors::color_attention() : MyColors::bg_gray(), pen));
            p.setBrush(MyColors::bg_white());
            p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 8, 8);
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        default:
            break;
        }
        return QPlainTextEdit::event(event);
    }
};

// The result card's ground: a rounded white panel with a thin frame, painted by hand so that
// the card's children keep the plain style.
class SumCardFrame : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        // While typing only the figures inside change: their rectangles are filled plainly, and
        // the rounded border is drawn only over the parts that reach it.
        const int edge = 13;
        const QRect inner = rect().adjusted(edge, edge, -edge, -edge);
        QRegion border;
        for (const QRect &r : event->region()) {
            if (inner.contains(r))
                p.fillRect(r, MyColors::bg_white());
            else
                border += r;
        }
        if (border.isEmpty())
            return;
        p.setClipRegion(border);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(MyColors::bg_gray(), 1));
        p.setBrush(MyColors::bg_white());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// One segment of text on one line, laid out again only when its text, font or direction changes.
// A figure (digits, group and decimal marks, signs) is set from glyphs looked up once for each
// character of the font: figures need no shaping, and the chips' figures change on every key.
class SumTextSegment
{
public:
    // True when anything changed.
    bool set(const QString &text, const QFont &font, Qt::LayoutDirection direction)
    {
        if (m_ready && text == m_text && font == m_font && direction == m_direction)
            return false;
        m_ready = true;
        m_text = text;
        m_font = font;
        m_direction = direction;
        m_figure = direction == Qt::LeftToRight && !text.isEmpty() && setGlyphs();
        if (m_figure)
            return true;
        m_layout.clearLayout();
        m_layout.setText(text);
        m_layout.setFont(font);
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        m_layout.setTextOption(option);
        m_layout.setCacheEnabled(true);
        m_layout.beginLayout();
        QTextLine line = m_layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(1e6);
            line.setPosition(QPointF(0, 0));
            // Blanks at either end count: the segments stand side by side.
            m_advance = text.isEmpty() ? 0 : line.horizontalAdvance();
            m_ascent = line.ascent();
            m_descent = line.descent();
            m_left = line.naturalTextRect().left();
        }
        m_layout.endLayout();
        return true;
    }
    const QString &text() const { return m_text; }
    qreal advance() const { return m_advance; }
    qreal ascent() const { return m_ascent; }
    qreal descent() const { return m_descent; }
    // Drawn from `left`, its baseline at `baseline`.
    void draw(QPainter *p, qreal left, qreal baseline) const
    {
        if (m_text.isEmpty())
            return;
        if (m_figure)
            p->drawGlyphRun(QPointF(left, baseline), m_run);
        else
            m_layout.draw(p, QPointF(left - m_left, baseline - m_ascent));
    }

private:
    // The figure set glyph by glyph in the font's own glyphs; false when it cannot be.
    bool setGlyphs()
    {
        QList<quint32> glyphs;
        QList<qreal> advances;
        if (!m_glyphSource.lookUp(m_font, m_text, glyphs, advances))
            return false;
        QList<QPointF> positions;
        positions.reserve(advances.size());
        qreal x = 0;
        for (const qreal advance : std::as_const(advances)) {
            positions << QPointF(x, 0);
            x += advance;
        }
        m_run = QGlyphRun();
        m_run.setRawFont(m_glyphSource.rawFont());
        m_run.setGlyphIndexes(glyphs);
        m_run.setPositions(positions);
        m_advance = x;
        m_ascent = m_glyphSource.rawFont().ascent();
        m_descent = m_glyphSource.rawFont().descent();
        m_left = 0;
        return true;
    }

    bool m_ready = false;
    QString m_text;
    QFont m_font;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    bool m_figure = false;
    QTextLayout m_layout;
    SumFigureGlyphs m_glyphSource;
    QGlyphRun m_run;
    qreal m_advance = 0;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    qreal m_left = 0;
};

// A chip: an icon and a small label in the chip's colour on a rounded, lightly tinted ground.
// It draws its text itself: the chips change on every key, and a label would measure its text
// again for every layout that asks, and lay the window out again around it even when its size
// stays the same. Its text is kept in three segments, the words before the figure, the figure
// (between the isolates that keep it left to right) and the words after it, each laid out only
// when it changes: while typing only the figure does, and figures need none of the shaping the
// Persian words take.
class SumTextField::_Chip : public QWidget
{
public:
    // `ground`: the colour the chip stands on.
    _Chip(const QString &name, std::function<QColor()> ground, QWidget *parent = nullptr)
        : QWidget(parent), m_ground(std::move(ground))
    {
        setObjectName(name);
        // It paints every pixel, its corners in the colour it stands on.
        setAttribute(Qt::WA_OpaquePaintEvent);
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layOut();
    }

    void set(const QString &text, std::optional<MyIcons::Kind> icon, std::optional<QColor> color)
    {
        const QColor was = m_color;
        m_color = color.value_or(MyColors::text_gray());
        // The label reads on the tinted ground it is painted on.
        const QColor under = m_ground();
        QColor ink = m_ink;
        if (m_color != was || under != m_under || !m_ink.isValid()) {
            m_under = under;
            const double a = 0.10;
            const QColor tinted = QColor::fromRgbF(under.redF() * (1 - a) + m_color.redF() * a,
                                                   under.greenF() * (1 - a) + m_color.greenF() * a,
                                                   under.blueF() * (1 - a) + m_color.blueF() * a);
            ink = MyColors::legibleOn(m_color, tinted);
        }
        bool changed = m_color != was;
        if (icon != m_iconKind || ink != m_ink) {
            m_iconKind = icon;
            m_icon = icon ? MyIcons::icon(*icon, ink).pixmap(kIcon, kIcon) : QPixmap();
            changed = true;
        }
        if (ink != m_ink) {
            m_ink = ink;
            changed = true;
        }
        const bool onlyText = !changed;
        if (text != m_text) {
            m_text = text;
            changed = true;
        }
        if (!changed)
            return;
        const QSize oldSize = m_size;
        const QString oldBefore = m_segments[0].text();
        const QString oldAfter = m_segments[2].text();
        const QRect oldFigure = figureRect();
        const qreal oldAdvance = m_segments[1].advance();
        layOut();
        // Only what changed is drawn again: while typing, mostly the figure alone, when nothing
        // after it moves.
        if (onlyText && m_size == oldSize && m_segments[0].text() == oldBefore && m_segments[2].text() == oldAfter
            && (m_segments[1].advance() == oldAdvance || oldAfter.isEmpty()))
            update(oldFigure.united(figureRect()));
        else
            update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // From the start of the chip (its right in a right-to-left window): the icon, then the
        // words before the figure, the figure and the words after it. All but the figure is
        // drawn once for each size, colour and words and kept as a picture: the chips are
        // painted on every key, and a rounded, antialiased ground and shaped Persian words cost
        // more than the figure on them.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int start = rtl ? width() - kMarginX : kMarginX;
        const int x = m_iconKind ? (rtl ? start - kIcon - kGap : start + kIcon + kGap) : start;
        const qreal ascent = qMax(qMax(m_segments[0].ascent(), m_segments[1].ascent()), m_segments[2].ascent());
        const qreal descent = qMax(qMax(m_segments[0].descent(), m_segments[1].descent()), m_segments[2].descent());
        const qreal baseline = (height() - (ascent + descent)) / 2.0 + ascent;
        qreal left[3];
        qreal at = x;
        for (int i = 0; i < 3; ++i) {
            left[i] = rtl ? at - m_segments[i].advance() : at;
            at = rtl ? left[i] : left[i] + m_segments[i].advance();
        }
        const qreal dpr = devicePixelRatioF();
        const QColor ground = m_ground();
        const FaceKey key{size(),  m_color, m_ink, ground,  dpr, m_iconKind, m_segments[0].text(), m_segments[2].text(),
                          left[0], left[2], rtl,   baseline};
        if (!(key == m_faceKey)) {
            m_faceKey = key;
            m_face = QPixmap(size() * dpr);
            m_face.setDevicePixelRatio(dpr);
            // On the colour it stands on, so that nothing under it is drawn again with it.
            m_face.fill(ground);
            QPainter g(&m_face);
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(QPen(MyColors::withAlpha(m_color, 0.35), 1));
            g.setBrush(MyColors::withAlpha(m_color, 0.10));
            g.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            if (m_iconKind)
                g.drawPixmap(rtl ? start - kIcon : start, (height() - kIcon) / 2, m_icon);
            g.setRenderHint(QPainter::Antialiasing, false);
            g.setPen(m_ink);
            g.setFont(font());
            m_segments[0].draw(&g, left[0], baseline);
            m_segments[2].draw(&g, left[2], baseline);
        }
        QPainter p(this);
        p.drawPixmap(0, 0, m_face);
        p.setPen(m_ink);
        m_segments[1].draw(&p, left[1], baseline);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
            layOut();
        QWidget::changeEvent(event);
    }

private:
    static constexpr int kIcon = 14;
    static constexpr int kGap = 4;
    static constexpr int kMarginX = 8;
    static constexpr int kMarginY = 3;

    // Where the figure is drawn, with room for what its glyphs draw beyond their advances.
    QRect figureRect() const
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int start = rtl ? width() - kMarginX : kMarginX;
        const qreal x = m_iconKind ? (rtl ? start - kIcon - kGap : start + kIcon + kGap) : start;
        const qreal left = rtl ? x - m_segments[0].advance() - m_segments[1].advance() : x + m_segments[0].advance();
        return QRectF(left, 0, m_segments[1].advance(), height()).toAlignedRect().adjusted(-2, 0, 2, 0);
    }

    // The segments laid out, each on its own line; the size asked of the layouts follows them, and
    // they hear of it only when it changes.
    void layOut()
    {
        const qsizetype open = m_text.indexOf(QChar(0x2066));
        const qsizetype close = open < 0 ? -1 : m_text.indexOf(QChar(0x2069), open);
        const Qt::LayoutDirection dir = layoutDirection();
        if (close < 0) {
            m_segments[0].set(m_text, font(), dir);
            m_segments[1].set(QString(), font(), Qt::LeftToRight);
            m_segments[2].set(QString(), font(), dir);
        } else {
            m_segments[0].set(m_text.left(open), font(), dir);
            m_segments[1].set(m_text.mid(open + 1, close - open - 1), font(), Qt::LeftToRight);
            m_segments[2].set(m_text.mid(close + 1), font(), dir);
        }
        qreal width = 0;
        for (const SumTextSegment &segment : m_segments)
            width += segment.advance();
        const int textWidth = qCeil(width);
        // As tall as a label of the font: measured once for each font.
        if (m_heightFont != font()) {
            m_heightFont = font();
            m_textHeight =
                QFontMetrics(font())
                    .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::TextSingleLine, QStringLiteral("0"))
                    .height();
        }
        const int textHeight = m_textHeight;
        const QSize size((m_iconKind ? kIcon + kGap : 0) + textWidth + 2 * kMarginX,
                         qMax(kIcon, textHeight) + 2 * kMarginY);
        if (size != m_size) {
            m_size = size;
            updateGeometry();
        }
    }

    QString m_text;
    QFont m_heightFont;
    int m_textHeight = 0;
    SumTextSegment m_segments[3];
    // What the kept picture of the chip shows.
    struct FaceKey
    {
        QSize size;
        QColor color;
        QColor ink;
        QColor ground;
        qreal dpr = 0;
        std::optional<MyIcons::Kind> icon;
        QString before;
        QString after;
        qreal beforeAt = 0;
        qreal afterAt = 0;
        bool rtl = false;
        qreal baseline = 0;
        bool operator==(const FaceKey &) const = default;
    };
    QPixmap m_face;
    FaceKey m_faceKey;
    QSize m_size;
    QPixmap m_icon;
    QColor m_color;
    QColor m_under;
    QColor m_ink;
    std::optional<MyIcons::Kind> m_iconKind;
    std::function<QColor()> m_ground;
};

// The tape's rows, made as the list asks for them.
class SumTapeModel : public QAbstractTableModel
{
public:
    SumTapeModel(SumTextField *field, QObject *parent) : QAbstractTableModel(parent), m_field(field) { }

    void reset(const QList<SumEntry> &entries, const QStringList &headers)
    {
        beginResetModel();
        m_entries = entries;
        m_headers = headers;
        endResetModel();
    }

    // Takes the new entries as changes to the rows already shown: only the rows that differ are
    // told, and rows come or go at the end. A keystroke changes one number and the running totals
    // after it, so a list showing the start of a long tape draws nothing again when typing at
    // its end. `digitsChanged`: every figure is written anew (Persian digits turned on or off).
    void update(const QList<SumEntry> &entries, const QStringList &headers, bool digitsChanged)
    {
        if (headers != m_headers) {
            reset(entries, headers);
            return;
        }
        const int oldCount = int(m_entries.size());
        const int newCount = int(entries.size());
        const int common = qMin(oldCount, newCount);
        // From the start, an entry with the token of the one shown is the same entry: a value
        // follows from its token and the total before it, and the totals before it are the same
        // while every entry before it is (the options stay for the life of the field). Only the
        // tokens are compared, not the exact values.
        int first = 0;
        if (!digitsChanged)
            while (first < common && m_entries.at(first).raw == entries.at(first).raw)
                ++first;
        int last = common - 1;
        if (!digitsChanged)
            while (last >= first && m_entries.at(last) == entries.at(last))
                --last;
        if (newCount < oldCount) {
            beginRemoveRows({}, newCount, oldCount - 1);
            m_entries.erase(m_entries.begin() + newCount, m_entries.end());
            endRemoveRows();
        }
        for (int i = first; i <= last; ++i)
            m_entries[i] = entries.at(i);
        if (first <= last)
            emit dataChanged(index(first, 0), index(last, 2), {Qt::DisplayRole});
        if (newCount > oldCount) {
            beginInsertRows({}, oldCount, newCount - 1);
            m_entries.append(entries.mid(oldCount));
            endInsertRows();
        }
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headers.value(section);
        return {};
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_entries.size())
            return {};
        const SumEntry &e = m_entries.at(index.row());
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0:
                return m_field->_num(e.index);
            case 1: {
                const QString shown = m_field->_fmt(e.value);
                if (e.raw != shown && e.raw != SumFormat::plain(e.value))
                    return QString(shown + QStringLiteral("  ( ") + e.raw + QStringLiteral(" )"));
                return shown;
            }
            case 2:
                return m_field->_fmt(e.running);
            }
        }
        if (role == Qt::TextAlignmentRole)
            return index.column() == 0 ? int(Qt::AlignCenter) : int(Qt::AlignVCenter | Qt::AlignLeft);
        return {};
    }

private:
    SumTextField *m_field;
    QList<SumEntry> m_entries;
    QStringList m_headers;
};

// The tape's cells: one line each, cut at the right with an ellipsis, as the view's own
// delegate draws them, but from laid-out texts kept between keystrokes. The stock delegate
// lays every cell's text out afresh on each paint, which was most of a keystroke's cost; while
// typing, most cells show what they showed before.
class SumTapeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // The background and the focus frame as the stock delegate draws them, when there is
        // one (the tape selects nothing and has no alternating rows); no text.
        const QString text = opt.text;
        opt.text.clear();
        const bool plainCell = opt.backgroundBrush.style() == Qt::NoBrush
                               && !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus))
                               && !(opt.features & QStyleOptionViewItem::Alternate);
        if (!plainCell)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, p, widget);
        if (text.isEmpty())
            return;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect box = opt.rect.adjusted(margin, 0, -margin, 0);
        if (box.width() <= 0)
            return;
        const QStaticText &laid = laidOut(text, opt.font, box.width());
        const QSizeF size = laid.size();
        const QRect at = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment,
                                             QSize(qCeil(size.width()), qCeil(size.height())), box);
        p->save();
        p->setFont(opt.font);
        p->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                    QPalette::Text));
        p->setClipRect(box, Qt::IntersectClip);
        p->drawStaticText(at.topLeft(), laid);
        p->restore();
    }

private:
    const QStaticText &laidOut(const QString &text, const QFont &font, int width) const
    {
        if (font != m_font) {
            m_font = font;
            m_cache.clear();
        }
        // The cells of one tape are few; a long session of typing would otherwise keep every
        // figure it ever showed.
        if (m_cache.size() > 4096)
            m_cache.clear();
        const QString key = QString::number(width) + u'|' + text;
        auto it = m_cache.find(key);
        if (it == m_cache.end()) {
            const QFontMetrics fm(font);
            QStaticText st(fm.horizontalAdvance(text) > width ? fm.elidedText(text, Qt::ElideRight, width) : text);
            st.setTextFormat(Qt::PlainText);
            // Figures and their tokens read left to right, as the view is laid out.
            QTextOption to(Qt::AlignLeft | Qt::AlignAbsolute);
            to.setTextDirection(Qt::LeftToRight);
            st.setTextOption(to);
            st.prepare(QTransform(), font);
            it = m_cache.insert(key, st);
        }
        return *it;
    }

    mutable QFont m_font;
    mutable QHash<QString, QStaticText> m_cache;
};

// The tape's scroll bar. A row more or less in a long tape changes the bar's range but seldom the
// handle by a pixel; the stock bar draws itself again on every change of its range, which typing
// at the end of a long text did on each key. It is drawn again only when it would look different.
class SumTapeScrollBar : public QScrollBar
{
public:
    SumTapeScrollBar() : QScrollBar(Qt::Vertical) { }

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderRangeChange && m_shown && *m_shown == look())
            return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent *event) override
    {
        m_shown = look();
        QScrollBar::paintEvent(event);
    }

private:
    // What the bar shows: where its handle stands and whether there is anything to scroll.
    std::pair<QRect, bool> look() const
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
                minimum() < maximum()};
    }

    std::optional<std::pair<QRect, bool>> m_shown;
};

// The tape's list. Rows coming or going below the rows in sight change only the scroll bar:
// the stock view lays out and draws every row in sight again when the count changes, which
// typing a new number at the end of a long text did on every key.
class SumTapeTable : public QTableView
{
public:
    SumTapeTable()
    {
        disconnect(verticalHeader(), &QHeaderView::sectionCountChanged, this, nullptr);
        connect(verticalHeader(), &QHeaderView::sectionCountChanged, this,
                [this](int oldCount, int newCount) { countChanged(oldCount, newCount); });
    }

private:
    void countChanged(int oldCount, int newCount)
    {
        const int lastInSight = rowAt(viewport()->height() - 1);
        if (lastInSight >= 0 && qMin(oldCount, newCount) > lastInSight + 1) {
            updateRange(newCount);
            return;
        }
        rowCountChanged(oldCount, newCount);
    }
    // The scroll bar's range for `count` rows, as the view sets it when it scrolls by rows: the
    // rows that fit in sight at the bottom make its page. Its rows are all of one height (the
    // tape fixes them), so they are not measured one by one; nothing else of the view's
    // geometry changes with rows below those in sight.
    void updateRange(int count)
    {
        const int rowHeight = verticalHeader()->defaultSectionSize();
        if (verticalScrollMode() != ScrollPerItem || verticalHeader()->sectionResizeMode(0) != QHeaderView::Fixed
            || rowHeight <= 0) {
            updateGeometries();
            return;
        }
        const int rows = qMin(count, viewport()->height() / rowHeight);
        QScrollBar *bar = verticalScrollBar();
        if (rows > 0) {
            bar->setRange(0, count - rows);
            bar->setPageStep(rows);
        } else {
            bar->setPageStep(1);
            bar->setRange(0, count - 1);
        }
    }
};

// The tape: the list of every number with its running total, and the note when it was cut.
class SumTextField::_Tape : public QWidget
{
public:
    _Tape(SumTextField *field) : QWidget(field)
    {
        setObjectName(QStringLiteral("sumTape"));
        auto *l = Boxes::column(this, {0, 6, 0, 0}, 4);
        view = new SumTapeTable;
        view->setVerticalScrollBar(new SumTapeScrollBar);
        view->setObjectName(QStringLiteral("sumTapeList"));
        model = new SumTapeModel(field, view);
        view->setModel(model);
        view->setItemDelegate(new SumTapeDelegate(view));
        view->setLayoutDirection(Qt::LeftToRight);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(26);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // The index column is as wide as the largest index the tape keeps, so that no row is
        // read to size it: the list makes only the rows it shows.
        view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        view->horizontalHeader()->setResizeContentsPrecision(0);
        view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        view->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setTextElideMode(Qt::ElideRight);
        view->setWordWrap(false);
        view->setMaximumHeight(kSumTapeHeight);
        view->setFont(sumFieldMonospace(13));
        view->horizontalHeader()->resizeSection(0, QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("0000"))
                                                       + 16);
        note = new QLabel;
        note->setObjectName(QStringLiteral("sumTapeTruncated"));
        note->setWordWrap(true);
        l->addWidget(view);
        l->addWidget(note);
    }
    // Colours through the palette: a style sheet would send every cell through the slower
    // style-sheet painter on each keystroke.
    void restyle()
    {
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, MyColors::bg_white());
        pal.setColor(QPalette::Window, MyColors::bg_white());
        pal.setColor(QPalette::Text, MyColors::text_black());
        pal.setColor(QPalette::WindowText, MyColors::text_black());
        pal.setColor(QPalette::Button, MyColors::bg_light());
        pal.setColor(QPalette::ButtonText, MyColors::text_gray());
        pal.setColor(QPalette::Mid, MyColors::bg_gray());
        pal.setColor(QPalette::Dark, MyColors::bg_gray());
        view->setPalette(pal);
        view->horizontalHeader()->setPalette(pal);
        view->setFrameShape(QFrame::NoFrame);
        QPalette np = note->palette();
        np.setColor(QPalette::WindowText, MyColors::legibleOn(MyColors::color_attention(), MyColors::bg_white()));
        note->setPalette(np);
    }

    QTableView *view = nullptr;
    SumTapeModel *model = nullptr;
    QLabel *note = nullptr;
};

int SumManualClock::start(int ms, std::function<void()> fire)
{
    const int handle = m_next++;
    m_due.insert(handle, {m_now + ms, std::move(fire)});
    return handle;
}

void SumManualClock::cancel(int handle) { m_due.remove(handle); }

void SumManualClock::advance(int ms)
{
    const qint64 until = m_now + ms;
    for (;;) {
        int first = 0;
        qint64 at = until + 1;
        for (auto it = m_due.cbegin(); it != m_due.cend(); ++it)
            if (it->at < at) {
                at = it->at;
                first = it.key();
            }
        if (!first)
            break;
        m_now = at;
        std::function<void()> fire = m_due.take(first).fire;
        fire();
    }
    m_now = until;
}

void SumTextField::setClock(SumPauseClock *clock) { sumFieldClock() = clock; }

SumTextField::SumTextField(Config config, QWidget *parent) : QWidget(parent), m_cfg(std::move(config))
{
    setObjectName(QStringLiteral("SumTextField"));
    const SumTextFieldStrings &t = m_cfg.texts;
    m_ctrl = m_cfg.controller;

    // The input.
    m_input = new SumInputEdit;
    {
        auto *doc = new QTextDocument(m_input);
        doc->setDocumentLayout(new SumInputLayout(doc));
        m_input->setDocument(doc);
    }
    m_input->setObjectName(QStringLiteral("sumInput"));
    m_input->setLayoutDirection(Qt::LeftToRight);
    m_input->setFont(sumFieldMonospace(15));
    m_input->setTabChangesFocus(true);
    m_input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_input->installEventFilter(this);
    m_hint = new QLabel(t.hint, m_input->viewport());
    m_hint->setObjectName(QStringLiteral("sumInputHint"));
    m_hint->setLayoutDirection(Qt::RightToLeft);
    m_hint->setWordWrap(true);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setFont(QFont(QStringLiteral("IRANYekanX"), 9));
    {
        QPalette pal = m_hint->palette();
        pal.setColor(QPalette::WindowText, MyColors::hint());
        m_hint->setPalette(pal);
    }
    m_input->viewport()->installEventFilter(this);

    // The status row.
    m_calc = new QPushButton;
    m_calc->setObjectName(QStringLiteral("sumCalculate"));
    m_calc->setCursor(Qt::PointingHandCursor);
    connect(m_calc, &QPushButton::clicked, this, [this] { _calculate(); });
    m_spin = new QTimer(this);
    m_spin->setInterval(80);
    connect(m_spin, &QTimer::timeout, this, [this] {
        ++m_spinFrame;
        m_calc->setIcon(sumFieldSpinner(m_spinFrame, MyColors::text_always_white()));
    });
    m_modeChip = new _Chip(QStringLiteral("sumModeChip"), [] { return MyColors::bg_light(); });
    m_lengthChip = new _Chip(QStringLiteral("sumLengthChip"), [] { return MyColors::bg_light(); });
    m_sortBtn = sumFieldIconButton(MyIcons::Kind::SortArrows, t.sort, QStringLiteral("sumSort"));
    m_pasteBtn = sumFieldIconButton(MyIcons::Kind::Download, t.paste, QStringLiteral("sumPaste"));
    m_clearBtn = sumFieldIconButton(MyIcons::Kind::Delete, t.clear, QStringLiteral("sumClear"));
    connect(m_sortBtn, &QToolButton::clicked, this, [this] { _askSort(); });
    connect(m_pasteBtn, &QToolButton::clicked, this, [this] { _paste(); });
    connect(m_clearBtn, &QToolButton::clicked, this, [this] { _clear(); });
    auto [status, sl] = Boxes::namedRow(QStringLiteral("sumStatusRow"), {0, 6, 0, 6}, 6);
    sl->addWidget(m_calc);
    sl->addWidget(m_modeChip);
    sl->addWidget(m_lengthChip);
    sl->addStretch(1);
    sl->addWidget(m_sortBtn);
    sl->addWidget(m_pasteBtn);
    sl->addWidget(m_clearBtn);

    auto *inputColumn = new QWidget;
    auto *il = Boxes::column(inputColumn, {0, 0, 0, 0}, 0);
    il->addWidget(m_input);
    il->addWidget(status);
    il->addStretch(1);

    // The result card.
    m_card = new SumCardFrame;
    m_card->setObjectName(QStringLiteral("sumCard"));
    auto *cl = Boxes::column(m_card, {14, 10, 14, 12}, 8);
    auto *head = new QHBoxLayout;
    m_sumTitle = new QLabel(t.sum);
    m_sumTitle->setObjectName(QStringLiteral("sumTitle"));
    {
        QPalette pal = m_sumTitle->palette();
        pal.setColor(QPalette::WindowText, MyColors::text_gray());
        m_sumTitle->setPalette(pal);
    }
    m_copyBtn = sumFieldIconButton(MyIcons::Kind::Copy, t.copyResult, QStringLiteral("sumCopyResult"));
    connect(m_copyBtn, &QToolButton::clicked, this, [this] { copySum(); });
    head->addWidget(m_sumTitle);
    head->addStretch(1);
    head->addWidget(m_copyBtn);
    cl->addLayout(head);
    m_sumLabel = new SumFigureLabel;
    m_sumLabel->setObjectName(QStringLiteral("sumValue"));
    m_sumLabel->setLayoutDirection(Qt::LeftToRight);
    {
        QFont f = sumFieldMonospace(30, true);
        m_sumLabel->setFont(f);
        QPalette pal = m_sumLabel->palette();
        pal.setColor(QPalette::WindowText, MyColors::text_black());
        // Its own ground, the card's: the card is not drawn again under a new sum.
        pal.setColor(QPalette::Window, MyColors::bg_white());
        m_sumLabel->setPalette(pal);
        m_sumLabel->setAutoFillBackground(true);
    }
    cl->addWidget(m_sumLabel);
    m_chipsBox = new QWidget;
    m_chipsBox->setObjectName(QStringLiteral("sumChips"));
    m_chips = new FlowLayout(m_chipsBox, 6, 6);
    m_chips->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(m_chipsBox);
    for (const QString &name :
         {QStringLiteral("sumChipCount"), QStringLiteral("sumChipAverage"), QStringLiteral("sumChipMin"),
          QStringLiteral("sumChipMax"), QStringLiteral("sumChipInvalid")}) {
        auto *chip = new _Chip(name, [] { return MyColors::bg_white(); });
        m_chips->addWidget(chip);
        m_resultChips << chip;
    }
    auto *tapeRow = new QHBoxLayout;
    m_tapeBtn = new QPushButton(t.tape);
    m_tapeBtn->setObjectName(QStringLiteral("sumTapeToggle"));
    m_tapeBtn->setFlat(true);
    m_tapeBtn->setCursor(Qt::PointingHandCursor);
    m_tapeBtn->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;border:none;padding:4px 8px;}")
            .arg(MyColors::css(MyColors::legibleOn(MyColors::color_attention(), MyColors::bg_white()))));
    connect(m_tapeBtn, &QPushButton::clicked, this, [this] { setTapeOpen(!m_tapeOpen); });
    m_copyTableBtn = sumFieldIconButton(MyIcons::Kind::Copy, t.copyTable, QStringLiteral("sumCopyTable"));
    connect(m_copyTableBtn, &QToolButton::clicked, this, [this] { copyTable(); });
    tapeRow->addWidget(m_tapeBtn);
    tapeRow->addWidget(m_copyTableBtn);
    tapeRow->addStretch(1);
    cl->addLayout(tapeRow);
    m_tapeBox = new _Tape(this);
    m_tapeView = m_tapeBox->view;
    m_truncNote = m_tapeBox->note;
    m_truncNote->setText(t.truncated);
    m_tapeBox->restyle();
    cl->addWidget(m_tapeBox);

    auto *cardColumn = new QWidget;
    auto *kl = Boxes::column(cardColumn, {0, 0, 0, 0});
    kl->addWidget(m_card);
    kl->addStretch(1);

    m_columns = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(12);
    m_columns->addWidget(inputColumn, 1);
    m_columns->addWidget(cardColumn, 1);

    // Ctrl+Enter and Meta+Enter calculate at once (handled in the filter); Ctrl+Shift+C copies
    // the sum and Ctrl+Shift+V pastes as the paste button does.
    auto *copyKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    copyKeys->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copyKeys, &QShortcut::activated, this, [this] { copySum(); });
    auto *pasteKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this);
    pasteKeys->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pasteKeys, &QShortcut::activated, this, [this] { _paste(); });

    // Start: the controller's text as it stands.
    const QString text = m_ctrl ? m_ctrl->text() : QString();
    m_lastText = text;
    showTextInInput(text);
    m_length = int(text.size());
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        if (m_syncing || !m_ctrl)
            return;
        m_fromInput = true;
        m_pushedText = m_input->toPlainText();
        m_ctrl->setText(m_pushedText);
        m_fromInput = false;
        m_pushedText.clear();
    });
    connect(m_input, &QPlainTextEdit::blockCountChanged, this, [this] { fitInputHeight(); });
    connect(m_input, &QPlainTextEdit::cursorPositionChanged, this, [this] { keepShapesOfEditedLine(); });
    keepShapesOfEditedLine();
    if (m_ctrl)
        connect(m_ctrl, &TextController::textChanged, this, [this](const QString &now) {
            // The input's own edits come back here holding what it shows already.
            if (!(m_fromInput && now == m_pushedText) && now != m_input->toPlainText())
                showTextInInput(now);
            _onTextChanged();
        });
    if (!text.isEmpty() && text.size() <= m_cfg.autoLimit) {
        QPointer<SumTextField> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->_calculate();
        });
    } else if (!text.isEmpty()) {
        m_needsCalc = true;
    }
    fitInputHeight();
    redrawStatus();
    redrawCard();
    redrawTape();
    placeColumns();
    // The input takes the focus once the field is shown.
    QPointer<QPlainTextEdit> input(m_input);
    QTimer::singleShot(0, this, [input] {
        if (input && input->isVisible())
            input->setFocus();
    });
}

SumTextField::~SumTextField()
{
    cancelPause();
    // Results still coming belong to no one now.
    ++m_generation;
}

void SumTextField::setPersianDigits(bool on)
{
    if (m_cfg.persianDigits == on)
        return;
    m_cfg.persianDigits = on;
    redrawStatus();
    redrawCard();
    redrawTape();
}

QString SumTextField::_num(qint64 n) const
{
    const QString digits = QString::number(n);
    return m_cfg.persianDigits ? SumFormat::toPersianDigits(digits) : digits;
}

QString SumTextField::_fmt(const Decimal &value) const { return SumFormat::grouped(value, m_cfg.persianDigits); }

void SumTextField::showTextInInput(const QString &text)
{
    m_syncing = true;
    m_input->setPlainText(text);
    // Line height 1.5 on every line in the block format as well; the plain editor ignores it,
    // and SumInputLayout sets the lines apart.
    QTextCursor all(m_input->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat bf;
    bf.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(bf);
    QTextCursor end(m_input->document());
    end.movePosition(QTextCursor::End);
    m_input->setTextCursor(end);
    m_syncing = false;
    m_hint->setVisible(text.isEmpty());
    fitInputHeight();
}

// The editor lays a paragraph out again after each key and then shapes the lines it draws once
// more, and once more for the cursor, since it keeps no shapes between them. The paragraph the
// cursor stands in, the one being typed into, keeps them; the others stay as the editor has them,
// so a long text holds no more than one paragraph's shapes.
void SumTextField::keepShapesOfEditedLine()
{
    const QTextBlock block = m_input->textCursor().block();
    if (block.blockNumber() == m_shapedBlock)
        return;
    const QTextBlock previous = m_input->document()->findBlockByNumber(m_shapedBlock);
    if (previous.isValid() && previous.layout())
        previous.layout()->setCacheEnabled(false);
    m_shapedBlock = block.blockNumber();
    constexpr int kLongestKept = 4000;
    if (block.isValid() && block.layout() && block.length() <= kLongestKept)
        block.layout()->setCacheEnabled(true);
}

void SumTextField::fitInputHeight()
{
    const int line = qRound(QFontMetrics(m_input->font()).lineSpacing() * 1.5);
    const int lines = qBound(m_cfg.minLines, m_input->document()->blockCount(), m_cfg.maxLines);
    m_input->setFixedHeight(lines * line + 24);
}

void SumTextField::_onTextChanged()
{
    const QString text = m_ctrl ? m_ctrl->text() : QString();
    if (text == m_lastText)
        return;
    m_lastText = text;
    m_hint->setVisible(text.isEmpty());
    setLength(int(text.size()));
    setNeedsCalculation(true);
    cancelPause();
    if (text.size() > m_cfg.autoLimit)
        return;
    QPointer<SumTextField> self(this);
    auto fire = [self] {
        if (!self)
            return;
        self->m_pauseHandle = 0;
        self->_calculate();
    };
    if (SumPauseClock *clock = sumFieldClock()) {
        m_pauseHandle = clock->start(m_cfg.pauseMs, fire);
    } else {
        if (!m_pauseTimer) {
            m_pauseTimer = new QTimer(this);
            m_pauseTimer->setSingleShot(true);
            connect(m_pauseTimer, &QTimer::timeout, this, [this] {
                m_pauseHandle = 0;
                _calculate();
            });
        }
        m_pauseTimer->start(m_cfg.pauseMs);
        m_pauseHandle = -1;
    }
}

void SumTextField::cancelPause()
{
    if (m_pauseHandle > 0 && sumFieldClock())
        sumFieldClock()->cancel(m_pauseHandle);
    if (m_pauseTimer)
        m_pauseTimer->stop();
    m_pauseHandle = 0;
}

void SumTextField::_calculate()
{
    const QString text = m_ctrl ? m_ctrl->text() : QString();
    const int generation = ++m_generation;
    setBusy(true);
    if (text.size() <= m_cfg.inlineLimit) {
        try {
            finishCalculation(generation, SumTask::parse(text, m_cfg.options), QString());
        } catch (const std::exception &e) {
            finishCalculation(generation, std::nullopt, QString::fromUtf8(e.what()));
        } catch (...) {
            finishCalculation(generation, std::nullopt, QStringLiteral("unknown error"));
        }
        return;
    }
    const SumMap args{{QStringLiteral("text"), text},
                      {QStringLiteral("opt"), QVariant::fromValue(m_cfg.options.encode())}};
    auto *watcher = new QFutureWatcher<SumWorkerReply>(this);
    connect(watcher, &QFutureWatcher<SumWorkerReply>::finished, this, [this, watcher, generation] {
        const SumWorkerReply reply = watcher->result();
        watcher->deleteLater();
        if (!reply.ok) {
            finishCalculation(generation, std::nullopt, reply.error);
            return;
        }
        const std::optional<SumResult> decoded = SumResult::decode(reply.encoded);
        finishCalculation(generation, decoded,
                          decoded ? QString() : QStringLiteral("the worker's result did not read back"));
    });
    watcher->setFuture(QtConcurrent::run([args] {
        SumWorkerReply reply;
        try {
            reply.encoded = SumTask::_sumTaskEncoded(args);
            reply.ok = true;
        } catch (const std::exception &e) {
            reply.error = QString::fromUtf8(e.what());
        } catch (...) {
            reply.error = QStringLiteral("unknown error");
        }
        return reply;
    }));
}

void SumTextField::finishCalculation(int generation, const std::optional<SumResult> &result, const QString &error)
{
    if (generation != m_generation)
        return;
    if (result) {
        setResult(*result);
        setNeedsCalculation(false);
        if (m_cfg.onResult)
            m_cfg.onResult(*result);
    } else {
        // The previous result stays; the text still waits for a sum.
        qWarning("Smart sum failed: %s", qPrintable(error));
    }
    setBusy(false);
}

void SumTextField::setResult(const SumResult &result)
{
    m_result = result;
    if (m_result.entries.isEmpty())
        m_tapeOpen = false;
    redrawCard();
    redrawTape();
}

void SumTextField::setNeedsCalculation(bool on)
{
    if (m_needsCalc == on)
        return;
    m_needsCalc = on;
    redrawStatus();
}

void SumTextField::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    redrawStatus();
}

void SumTextField::setLength(int length)
{
    if (m_length == length)
        return;
    m_length = length;
    redrawStatus();
}

void SumTextField::setTapeOpen(bool open)
{
    open = open && !m_result.entries.isEmpty();
    if (m_tapeOpen == open)
        return;
    m_tapeOpen = open;
    redrawCard();
    redrawTape();
}

void SumTextField::redrawStatus()
{
    const SumTextFieldStrings &t = m_cfg.texts;
    const bool longText = m_length > m_cfg.autoLimit;
    m_calc->setVisible(longText);
    if (longText) {
        m_calc->setText(m_needsCalc ? t.calculate : t.upToDate);
        m_calc->setEnabled(m_needsCalc && !m_busy);
        const QColor accent = MyColors::color_attention();
        const QColor ground = m_calc->isEnabled() ? accent : MyColors::bg_gray();
        const QColor ink = MyColors::textOn(ground);
        m_calc->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;"
                                             "padding:5px 12px;}")
                                  .arg(MyColors::css(ground), MyColors::css(ink)));
        if (m_busy) {
            if (!m_spin->isActive())
                m_spin->start();
            m_calc->setIcon(sumFieldSpinner(m_spinFrame, ink));
        } else {
            m_spin->stop();
            m_calc->setIcon(MyIcons::icon(m_needsCalc ? MyIcons::Kind::Calculator : MyIcons::Kind::Check, ink));
        }
    } else {
        m_spin->stop();
    }
    if (longText)
        m_modeChip->set(t.longText, MyIcons::Kind::Pause, MyColors::color_attention());
    else
        m_modeChip->set(t.autoCalc, MyIcons::Kind::Sparkle, MyColors::green());
    m_lengthChip->set(QChar(0x2066) + _num(m_length) + QChar(0x2069) + QLatin1Char(' ') + t.chars, std::nullopt,
                      std::nullopt);
}

void SumTextField::redrawCard()
{
    const SumTextFieldStrings &t = m_cfg.texts;
    const SumResult &r = m_result;
    m_sumLabel->setText(_fmt(r.sum));
    const QString sep = QStringLiteral(": ");
    // Each figure kept left to right inside the right-to-left chip.
    const auto ltr = [](const QString &figure) -> QString { return QChar(0x2066) + figure + QChar(0x2069); };
    m_resultChips[0]->set(t.count + sep + ltr(_num(r.count)), MyIcons::Kind::ListNumbered, std::nullopt);
    const std::optional<Decimal> avg = r.count > 0 ? r.average() : std::nullopt;
    m_resultChips[1]->setVisible(avg.has_value());
    if (avg)
        m_resultChips[1]->set(t.average + sep + ltr(_fmt(*avg)), MyIcons::Kind::BalanceScale, std::nullopt);
    m_resultChips[2]->setVisible(r.min.has_value());
    if (r.min)
        m_resultChips[2]->set(t.min + sep + ltr(_fmt(*r.min)), MyIcons::Kind::ArrowDown, std::nullopt);
    m_resultChips[3]->setVisible(r.max.has_value());
    if (r.max)
        m_resultChips[3]->set(t.max + sep + ltr(_fmt(*r.max)), MyIcons::Kind::ArrowUp, std::nullopt);
    m_resultChips[4]->setVisible(r.invalidCount > 0);
    if (r.invalidCount > 0) {
        m_resultChips[4]->set(t.invalid + sep + ltr(_num(r.invalidCount)), MyIcons::Kind::Warning, MyColors::red());
        m_resultChips[4]->setToolTip(r.invalid.join(QStringLiteral("  |  ")));
    }
    const bool hasTape = !r.entries.isEmpty();
    m_tapeBtn->setVisible(hasTape);
    if (m_tapeArrow != int(m_tapeOpen) + 1) {
        m_tapeArrow = int(m_tapeOpen) + 1;
        m_tapeBtn->setIcon(MyIcons::icon(m_tapeOpen ? MyIcons::Kind::ExpandLess : MyIcons::Kind::ExpandMore,
                                         MyColors::legibleOn(MyColors::color_attention(), MyColors::bg_white())));
    }
    m_copyTableBtn->setVisible(hasTape && m_tapeOpen);
}

void SumTextField::redrawTape()
{
    m_tapeBox->setVisible(m_tapeOpen);
    if (!m_tapeOpen) {
        m_tapeBox->model->reset({}, {});
        return;
    }
    const SumTextFieldStrings &t = m_cfg.texts;
    m_tapeBox->model->update(m_result.entries, {QString(), t.amount, t.running}, m_tapeDigits != m_cfg.persianDigits);
    m_tapeDigits = m_cfg.persianDigits;
    m_truncNote->setVisible(m_result.truncated);
}

QWidget *SumTextField::modeChip() const { return m_modeChip; }

QWidget *SumTextField::lengthChip() const { return m_lengthChip; }

QWidget *SumTextField::resultChip(const QString &label) const
{
    const SumTextFieldStrings &t = m_cfg.texts;
    const QStringList labels{t.count, t.average, t.min, t.max, t.invalid};
    const int i = int(labels.indexOf(label));
    return i < 0 ? nullptr : m_resultChips.value(i);
}

QString SumTextField::chipText(QWidget *chip) const
{
    auto *c = static_cast<_Chip *>(chip);
    return c ? c->text() : QString();
}

void SumTextField::_copy(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    if (isVisible())
        Common::showSnackBar(m_cfg.texts.copied, MyIcons::Kind::Copy);
}

void SumTextField::copySum() { _copy(SumFormat::plain(m_result.sum)); }

void SumTextField::copyTable() { _copy(_tapeAsTsv()); }

QString SumTextField::_tapeAsTsv() const
{
    const SumTextFieldStrings &t = m_cfg.texts;
    bool expressions = false;
    for (const SumEntry &e : m_result.entries)
        if (e.raw != SumFormat::plain(e.value)) {
            expressions = true;
            break;
        }
    const QChar tab(u'\t');
    QString out;
    out += expressions ? QStringList{QStringLiteral("#"), t.expression, t.amount, t.running}.join(tab)
                       : QStringList{QStringLiteral("#"), t.amount, t.running}.join(tab);
    out += QLatin1Char('\n');
    for (const SumEntry &e : m_result.entries) {
        const QString value = SumFormat::stripZeros(e.value.toString());
        const QString running = SumFormat::stripZeros(e.running.toString());
        QStringList line{QString::number(e.index)};
        if (expressions)
            line << (e.raw == SumFormat::plain(e.value) ? QString() : e.raw);
        line << value << running;
        out += line.join(tab) + QLatin1Char('\n');
    }
    return out;
}

void SumTextField::_paste()
{
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty() || !m_ctrl)
        return;
    const QString now = m_ctrl->text();
    m_ctrl->setText(now.isEmpty() ? clip : now + QLatin1Char('\n') + clip);
    QTextCursor end(m_input->document());
    end.movePosition(QTextCursor::End);
    m_input->setTextCursor(end);
}

void SumTextField::_clear()
{
    if (m_ctrl)
        m_ctrl->clear();
    cancelPause();
    ++m_generation;
    setBusy(false);
    setResult(SumResult::empty);
    setNeedsCalculation(false);
}

void SumTextField::_askSort()
{
    if (!m_ctrl || m_ctrl->text().trimmed().isEmpty())
        return;
    const SumTextFieldStrings &t = m_cfg.texts;
    QPointer<SumTextField> self(this);
    MyPopup::AlertOptions o;
    o.desc = t.sortMessage;
    o.yes = t.sortDescending;
    o.no = t.sortAscending;
    o.title_icon = MyPopup::TitleIcon(MyIcons::Kind::SortArrows);
    o.yes_work = [self] {
        if (self)
            self->sortNow(true);
    };
    o.no_work = [self] {
        if (self)
            self->sortNow(false);
    };
    MyBtn::Options bo;
    bo.type = 3;
    auto *cancel = new MyBtn([] { MyPopup::closeTopmost(); }, t.cancel, bo);
    cancel->setObjectName(QStringLiteral("sumSortCancel"));
    o.extraBtns = cancel;
    MyPopupDialog *dialog = MyPopup::dialogAlert(t.sortTitle, o);
    if (dialog)
        dialog->setLayoutDirection(Qt::RightToLeft);
}

void SumTextField::sortNow(bool descending)
{
    if (!m_ctrl)
        return;
    const QString sorted = SumEngine::sortedText(m_ctrl->text(), descending, m_cfg.options);
    if (sorted.isEmpty())
        return;
    m_ctrl->setText(sorted);
    QTextCursor end(m_input->document());
    end.movePosition(QTextCursor::End);
    m_input->setTextCursor(end);
    cancelPause();
    _calculate();
}

bool SumTextField::eventFilter(QObject *watched, QEvent *event)
{
    // The field's own copy and paste keys come before the box's.
    if (watched == m_input && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && (key->key() == Qt::Key_C || key->key() == Qt::Key_V)) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                key->key() == Qt::Key_C ? copySum() : _paste();
            return true;
        }
    }
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            cancelPause();
            _calculate();
            return true;
        }
    }
    if (watched == m_input->viewport() && event->type() == QEvent::Resize)
        m_hint->setGeometry(m_input->viewport()
                                ->rect()
                                .adjusted(4, 4, -4, -4)
                                .intersected(QRect(4, 4, m_input->viewport()->width() - 8, 60)));
    return QWidget::eventFilter(watched, event);
}

void SumTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumns();
}

void SumTextField::placeColumns()
{
    const bool wide = width() >= kSumFieldTwoColumnWidth;
    if (wide == m_sideBySide && m_columns->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_sideBySide = wide;
    // In the right-to-left page the first column, the input, stands on the right.
    m_columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}
