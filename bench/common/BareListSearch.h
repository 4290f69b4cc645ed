#pragma once

// The bare form of one keystroke in a list's search: the list's rows are in memory, read once
// when it opened, each with its searched text in lower case (as the program's lists keep them);
// a keystroke keeps the rows whose text holds the typed text and paints the first screenful of
// them as plain text, two lines a row, on a picture of the window's size. Reading the rows
// again from the file at every keystroke would be work no list does.

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <vector>

namespace bench {

class BareListSearch
{
public:
    void add(const QString &first, const QString &second, const QString &searched)
    {
        m_rows.push_back({first, second, searched.toLower()});
    }
    std::size_t size() const { return m_rows.size(); }

    // The rows kept for `typed`, the first of them painted on `screen`.
    std::size_t keystroke(const QString &typed, QImage &screen)
    {
        const QString needle = typed.toLower();
        m_shown.clear();
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (needle.isEmpty() || m_rows[i].searched.contains(needle))
                m_shown.push_back(i);
        QPainter p(&screen);
        p.fillRect(screen.rect(), Qt::white);
        const QFontMetrics fm = p.fontMetrics();
        const int line = fm.height();
        int y = 0;
        for (std::size_t i : m_shown) {
            if (y >= screen.height())
                break;
            p.drawText(8, y + fm.ascent(), m_rows[i].first);
            p.drawText(8, y + line + fm.ascent(), m_rows[i].second);
            y += 3 * line;
        }
        return m_shown.size();
    }

private:
    struct Row
    {
        QString first, second, searched;
    };
    std::vector<Row> m_rows;
    std::vector<std::size_t> m_shown;
};

} // namespace bench
