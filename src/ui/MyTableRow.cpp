#include "ui/MyTableRow.h"

#include "core/Formater.h"
#include "core/KitRules.h"
#include "core/MyColors.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/LabelHeights.h"
#include "ui/MyText.h"
#include "ui/ScreenClose.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// A cell's label: its wrapped text is laid out once for each width a layout tries.
class CellLabel : public QLabel
{
public:
    CellLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { }
    int heightForWidth(int width) const override
    {
        if (const std::optional<int> known = m_heights.find(*this, width))
            return *known;
        int height = 0;
        if (const std::optional<LabelHeights::Unwrapped> u = unwrapped(); u && width >= u->width) {
            height = u->height; // it fits on its one line
        } else if (const QString broken = withBreaks(width); !broken.isEmpty() && textFormat() != Qt::PlainText) {
            height = richTwin(broken).heightForWidth(width);
        } else if (!broken.isEmpty()) {
            const QMargins m = contentsMargins();
            const int inner = width - m.left() - m.right() - 2 * margin();
            height = QFontMetrics(font()).boundingRect(QRect(0, 0, inner, 2000), textFlags(), broken).height() + m.top()
                     + m.bottom() + 2 * margin();
        } else {
            height = QLabel::heightForWidth(width);
        }
        m_heights.store(*this, width, height);
        return height;
    }

    // A label's own hints measure its text several times over. A short plain text on one line
    // takes its own width (a label offers a wrapped text about 80 average characters, and
    // narrower widths down to a quarter of that) and is as narrow as its widest word.
    QSize sizeHint() const override
    {
        const std::optional<LabelHeights::Unwrapped> u = unwrapped();
        const QMargins m = contentsMargins();
        const int sides = m.left() + m.right() + 2 * margin();
        if (u
            && u->width - 1 - sides
                   <= (std::min(QFontMetrics(font()).averageCharWidth() * 80, maximumWidth()) - sides) / 4)
            return {u->width - 1, u->height};
        return QLabel::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        if (const std::optional<LabelHeights::Unwrapped> u = unwrapped())
            return {u->word, u->height};
        return QLabel::minimumSizeHint();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QString broken = withBreaks(width());
        if (broken.isEmpty()) {
            QLabel::paintEvent(event);
            return;
        }
        if (textFormat() != Qt::PlainText) {
            // Drawn by a label like this one that holds the text with those breaks.
            QLabel &twin = richTwin(broken);
            twin.resize(size());
            QPainter p(this);
            twin.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            return;
        }
        // As the label draws a plain text, with the breaks its numbers need.
        QPainter p(this);
        const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        style()->drawItemText(&p, box, textFlags(), palette(), isEnabled(), broken, foregroundRole());
    }

private:
    // The label's own for a plain text: aligned in the text's direction, wrapped.
    int textFlags() const
    {
        const bool rtl = text().isRightToLeft();
        return int(QStyle::visualAlignment(rtl ? Qt::RightToLeft : Qt::LeftToRight, alignment())) | Qt::TextWordWrap
               | Qt::TextExpandTabs | (rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    }

    // A text with a grouped number wider than the label's text at `width`: the text with that
    // number free to break after its group separators; else an empty text.
    QString withBreaks(int width) const
    {
        if (!wordWrap())
            return {};
        const QString t = text();
        const QMargins m = contentsMargins();
        const int inner = width - m.left() - m.right() - 2 * margin();
        if (textFormat() != Qt::PlainText) {
            QList<int> at;
            for (const RichNumber &n : richNumbers(inner))
                if (n.width > inner)
                    at << n.at;
            return at.isEmpty() ? QString() : Formater::withDigitGroupBreaks(t, at);
        }
        const QFontMetricsF fm(font());
        const QList<int> at = Formater::digitGroupBreaks(
            t, [&](qsizetype from, qsizetype to) { return fm.horizontalAdvance(t.mid(from, to - from)) > inner; });
        return at.isEmpty() ? QString() : Formater::withDigitGroupBreaks(t, at);
    }

    // A grouped number of a marked-up text: the places in the text where it may break (just
    // after its group separators) and the width it takes on its line as the label shows it.
    struct RichNumber
    {
        QList<int> at;
        qreal width = 0;
    };

    // The grouped numbers of the marked-up text, outside its tags and entities. Each is measured
    // in the font the text's document gives it only once one of them may be wider than `inner`: a
    // bold letter of the label's font is at least as wide as any the text shows, so numbers
    // narrower than that in bold are taken as they are.
    const QList<RichNumber> &richNumbers(int inner) const
    {
        const QString t = text();
        if (m_numbersOf != t || m_numbersFont != font()) {
            m_numbersOf = t;
            m_numbersFont = font();
            m_numbers.clear();
            m_numbersMeasured = false;
            // What is markup: the tags and the entities.
            QList<bool> markup(t.size(), false);
            for (qsizetype i = 0; i < t.size(); ++i) {
                if (t.at(i) == u'<' || t.at(i) == u'&') {
                    const QChar end = t.at(i) == u'<' ? u'>' : u';';
                    for (; i < t.size(); ++i) {
                        markup[i] = true;
                        if (t.at(i) == end || (end == u';' && t.at(i).isSpace()))
                            break;
                    }
                }
            }
            QFont bold = font();
            bold.setBold(true);
            const QFontMetricsF fm(bold);
            QList<int> at; // the places of the number being read
            const QList<int> all = Formater::digitGroupBreaks(t);
            for (qsizetype k = 0; k < all.size(); ++k) {
                const int i = all[k];
                if (markup[i] || markup[i - 1] || markup[i - 2])
                    continue;
                at << i;
                // The number goes on while the next place follows it in the same run of digits.
                const bool last = k + 1 == all.size() || [&] {
                    for (int j = i; j < all[k + 1]; ++j)
                        if (!t.at(j).isDigit() && t.at(j) != u',' && t.at(j) != QChar(0x066C))
                            return true;
                    return false;
                }();
                if (!last)
                    continue;
                qsizetype from = at.first() - 2, to = i;
                while (from > 0 && !markup[from - 1] && t.at(from - 1).isDigit())
                    --from;
                while (to < t.size() && !markup[to] && (t.at(to).isDigit() || t.at(to) == u'.'))
                    ++to;
                m_numbers.append({at, fm.horizontalAdvance(t.mid(from, to - from))});
                at.clear();
            }
        }
        if (m_numbersMeasured)
            return m_numbers;
        bool mayNotFit = false;
        for (const RichNumber &n : std::as_const(m_numbers))
            mayNotFit = mayNotFit || n.width > inner;
        if (mayNotFit)
            measureRichNumbers();
        return m_numbers;
    }

    // The widths of the numbers in the fonts the text's document gives them.
    void measureRichNumbers() const
    {
        m_numbersMeasured = true;
        QTextDocument doc;
        doc.setDefaultFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        doc.setDefaultTextOption(option);
        doc.setHtml(m_numbersOf);
        const QString plain = doc.toPlainText();
        // The document's own places, word by word; they stand for the text's one for one.
        QList<std::pair<qsizetype, qsizetype>> words;
        const QList<int> places = Formater::digitGroupBreaks(plain, [&](qsizetype from, qsizetype to) {
            words.append({from, to});
            return true;
        });
        qsizetype counted = 0;
        for (const RichNumber &n : std::as_const(m_numbers))
            counted += n.at.size();
        if (counted != places.size()) {
            m_numbers.clear(); // read otherwise than written: the text is left as it is
            return;
        }
        // A word in the font of its first letter (a number keeps one font).
        const auto widthOf = [&](qsizetype from, qsizetype to) -> qreal {
            QTextCursor at(&doc);
            at.setPosition(int(from) + 1);
            return QFontMetricsF(at.charFormat().font()).horizontalAdvance(plain.mid(from, to - from));
        };
        // Each number is as wide as the widest document word holding one of its places.
        qsizetype k = 0;
        for (RichNumber &n : m_numbers) {
            qreal widest = 0;
            for (qsizetype j = 0; j < n.at.size(); ++j, ++k)
                for (const auto &[from, to] : std::as_const(words))
                    if (places[k] >= from && places[k] < to)
                        widest = std::max(widest, widthOf(from, to));
            n.width = widest;
        }
    }

    // A label shaped as this one, never shown, holding `text`: it lays out and draws a marked-up
    // text with the breaks its numbers need as this label would.
    QLabel &richTwin(const QString &text) const
    {
        if (!m_twin)
            m_twin = std::make_unique<QLabel>();
        QLabel &l = *m_twin;
        l.setTextFormat(textFormat());
        l.setWordWrap(true);
        l.setFont(font());
        l.setPalette(palette());
        l.setAlignment(alignment());
        l.setMargin(margin());
        l.setIndent(indent());
        l.setContentsMargins(contentsMargins());
        l.setLayoutDirection(layoutDirection());
        if (l.text() != text)
            l.setText(text);
        return l;
    }

    // A plain text on one line: the width it takes unwrapped (a pixel to spare), its widest
    // word and its height on that line, measured once for its shape.
    std::optional<LabelHeights::Unwrapped> unwrapped() const
    {
        if (textFormat() != Qt::PlainText || !wordWrap() || text().contains(QLatin1Char('\n')))
            return std::nullopt;
        if (const std::optional<LabelHeights::Unwrapped> known = m_heights.unwrapped(*this))
            return known;
        const QMargins m = contentsMargins();
        const int sides = m.left() + m.right() + 2 * margin();
        const QString t = text();
        QTextLayout layout(t, font());
        QTextOption option;
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        qreal widest = 0, word = 0;
        if (line.isValid()) {
            line.setLineWidth(QWIDGETSIZE_MAX);
            widest = line.naturalTextWidth();
            word = LabelHeights::widestWord(line, t);
        }
        layout.endLayout();
        LabelHeights::Unwrapped u;
        u.width = int(std::ceil(widest)) + 1 + sides;
        u.word = int(std::ceil(word)) + sides;
        u.height = QLabel::heightForWidth(QWIDGETSIZE_MAX);
        m_heights.storeUnwrapped(*this, u);
        return u;
    }

    LabelHeights m_heights;
    mutable QString m_numbersOf; // the marked-up text m_numbers were read from
    mutable QFont m_numbersFont;
    mutable QList<RichNumber> m_numbers;
    mutable bool m_numbersMeasured = false;
    mutable std::unique_ptr<QLabel> m_twin;
};

QLabel *cell(const QString &text, const QColor &color, QWidget *parent)
{
    auto *l = new CellLabel(text, parent);
    // A text with nothing rich text would read differently is shown as plain text, without a
    // document to lay it out.
    const bool plain =
        !text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&')) && !text.contains(QLatin1Char('\n'));
    l->setTextFormat(plain ? Qt::PlainText : Qt::RichText);
    l->setWordWrap(true);
    l->setContentsMargins(8, 2, 8, 2);
    // Every cell starts at the right, as the table reads: a phone number or a date is not thrown
    // to the far end of its column for being written left to right.
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    if (color.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
    return l;
}

// A long amount in a value shown by a text control breaks between its digit groups, and the
// line grows to hold its lines, rather than running past the edge of its column.
void breaksDigitGroups(QWidget *w)
{
    auto *text = qobject_cast<MyText *>(w);
    if (!text || text->options().breakDigitGroups)
        return;
    MyText::Options o = text->options();
    o.breakDigitGroups = true;
    text->setOptions(o);
}

} // namespace

MyTableRow::Ptr MyTableRow::line(const QString &title, const QString &value, std::function<void()> onClick,
                                 double titleWidth)
{
    auto r = std::make_shared<MyTableRow>();
    r->title = title;
    r->value = value;
    r->color = MyColors::text_black();
    r->onClick = std::move(onClick);
    r->titleWidth = titleWidth;
    return r;
}

MyTableRow::Ptr MyTableRow::line(const QString &title, QWidget *value, std::function<void()> onClick, double titleWidth)
{
    auto r = line(title, QString(), std::move(onClick), titleWidth);
    r->value.reset();
    r->valueWidget = value;
    return r;
}

QWidget *MyTableRow::myTable(const QList<Ptr> &rows, QWidget *parent)
{
    auto *table = new QWidget(parent);
    table->setObjectName(QStringLiteral("myTable"));
    auto *col = Boxes::column(table, {0, 0, 0, 0}, 0);
    for (const Ptr &r : rows) {
        const int first = int(rows.indexOf(r));
        const QColor bg = KitRules::oddRow(first) ? MyColors::bg_gray() : MyColors::bg_light();
        col->addWidget(new MyTableLine(r, r->isDivider ? QColor() : bg, table));
    }
    return table;
}

MyTableLine::MyTableLine(MyTableRow::Ptr row, const QColor &background, QWidget *parent)
    : QWidget(parent), m_row(std::move(row)), m_bg(background)
{
    setLayoutDirection(Qt::RightToLeft);
    if (m_row->isDivider) {
        setFixedHeight(10);
        return;
    }
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, m_bg);
    setPalette(p);
    auto *hl = Boxes::row(this, {0, 0, 0, 0}, 0);
    if (!m_row->icon.isNull()) {
        auto *icon = new QLabel(this);
        icon->setPixmap(m_row->icon.pixmap(18, 18));
        // 4 on its left and 10 on its right, whatever the direction.
        icon->setContentsMargins(10, 2, 4, 2);
        hl->addWidget(icon);
    }
    QLabel *title = cell(m_row->title, m_row->color, this);
    title->setObjectName(QStringLiteral("title"));
    if (m_row->titleWidth) {
        title->setFixedWidth(int(*m_row->titleWidth));
        hl->addWidget(title);
    } else {
        hl->addWidget(title, 1);
    }
    QWidget *value = m_row->valueWidget;
    if (value)
        value->setParent(this);
    else
        value = cell(m_row->value.value_or(QString()), m_row->color, this);
    breaksDigitGroups(value);
    value->setObjectName(QStringLiteral("value"));
    value->setToolTip(m_row->tooltip);
    // A value that does not grow (a person's picture and name) starts at the right of its
    // column, as a text value does, instead of floating in its middle.
    if (m_row->valueWidget && !(value->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag))
        hl->addWidget(value, 1, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    else
        hl->addWidget(value, 1);
    if (m_row->extraRow || m_row->extra) {
        QWidget *extra = m_row->extraRow;
        if (extra)
            extra->setParent(this);
        else
            extra = cell(*m_row->extra, m_row->color, this);
        breaksDigitGroups(extra);
        extra->setObjectName(QStringLiteral("extra"));
        hl->addWidget(extra, 1);
    }
}

void MyTableLine::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_row->onClick && !m_row->isDivider)
        m_row->onClick();
    QWidget::mouseReleaseEvent(event);
}

void MyTableLine::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_row->isDivider && m_row->value)
        Common::copyToClipboard(*m_row->value);
    QWidget::mouseDoubleClickEvent(event);
}

void MyTableLine::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_row->isDivider)
        return;
    QPainter p(this);
    p.setPen(QPen(MyColors::text_black(), 1));
    p.drawLine(5, height() / 2, width() - 5, height() / 2);
}
