#pragma once

#include <QString>
#include <QWidget>

// The save question's list of what will change: one line per change (the row's name, the
// column's title, the stored value "  ←  " the new one) in three parts of widths 3 : 2 : 3, the
// first lines only, then how many more there are. It scrolls inside a box at most 210 high.
class BEChangesPreview : public QWidget
{
    Q_OBJECT
public:
    struct Line
    {
        QString name;
        QString title;
        QString values; // old "  ←  " new, as the grid shows them
    };
    static constexpr int kMaxLines = 15;
    static constexpr int kMaxHeight = 210;

    // lines: the first kMaxLines changes; more: how many changes there are beyond them.
    BEChangesPreview(const QList<Line> &lines, int more, QWidget *parent = nullptr);

    int lineCount() const { return int(m_lines.size()); }
    const QList<Line> &lines() const { return m_lines; }
    // The closing line, empty when every change has its line.
    QString moreText() const { return m_more; }

private:
    QList<Line> m_lines;
    QString m_more;
};
