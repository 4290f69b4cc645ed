#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <QTextLine>

#include <array>
#include <cmath>
#include <optional>

// The heights a label's wrapped text takes at the last few widths a layout asked for. A layout
// pass asks every label for its height at each width it tries, and a rich text is laid out
// afresh for every such question; the answers stay valid while the text and everything that
// shapes it (font, margins, indent, wrapping, direction) stay the same.
class LabelHeights
{
public:
    std::optional<int> find(const QLabel &label, int width) const
    {
        if (!sameShape(label))
            return std::nullopt;
        for (const Entry &e : m_entries)
            if (e.width == width && e.height >= 0)
                return e.height;
        return std::nullopt;
    }

    void store(const QLabel &label, int width, int height) const
    {
        if (!sameShape(label)) {
            m_entries.fill({});
            m_unwrapped.reset();
            m_shape = Shape::of(label);
        }
        m_entries[m_next] = {width, height};
        m_next = (m_next + 1) % m_entries.size();
    }

    void clear() const
    {
        m_entries.fill({});
        m_unwrapped.reset();
        m_shape.reset();
    }

    // What the text takes on its lines as written: the widest line's width and the lines'
    // height, and its widest word (all with the label's margins).
    struct Unwrapped
    {
        int width = 0;
        int height = 0;
        int word = 0;
    };
    // The widest word of a laid-out line of `text`: the room between each word's two ends.
    static qreal widestWord(const QTextLine &line, const QString &text)
    {
        qreal widest = 0;
        const int end = line.textStart() + line.textLength();
        for (int i = line.textStart(); i < end;) {
            while (i < end && text.at(i).isSpace())
                ++i;
            const int start = i;
            while (i < end && !text.at(i).isSpace())
                ++i;
            if (i > start)
                widest = std::max(widest, std::abs(line.cursorToX(i) - line.cursorToX(start)));
        }
        return widest;
    }

    std::optional<Unwrapped> unwrapped(const QLabel &label) const
    {
        return sameShape(label) ? m_unwrapped : std::nullopt;
    }
    void storeUnwrapped(const QLabel &label, const Unwrapped &u) const
    {
        if (!sameShape(label)) {
            m_entries.fill({});
            m_shape = Shape::of(label);
        }
        m_unwrapped = u;
    }

private:
    struct Entry
    {
        int width = -1;
        int height = -1;
    };
    struct Shape
    {
        QString text;
        Qt::TextFormat format;
        QFont font;
        QMargins contents;
        int margin;
        int indent;
        bool wrap;
        Qt::LayoutDirection direction;

        static Shape of(const QLabel &l)
        {
            return {l.text(),   l.textFormat(), l.font(),     l.contentsMargins(),
                    l.margin(), l.indent(),     l.wordWrap(), l.layoutDirection()};
        }
        bool operator==(const Shape &o) const
        {
            return format == o.format && margin == o.margin && indent == o.indent && wrap == o.wrap
                   && direction == o.direction && contents == o.contents && text == o.text && font == o.font;
        }
    };

    bool sameShape(const QLabel &label) const { return m_shape && *m_shape == Shape::of(label); }

    mutable std::optional<Shape> m_shape;
    mutable std::optional<Unwrapped> m_unwrapped;
    mutable std::array<Entry, 4> m_entries{};
    mutable size_t m_next = 0;
};
