#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHeaderView;

// The marks over a bulk grid's headers, drawn on top of the header's own title: in each column
// header the sign of its tools (three dots at its far end) and, on the sort column, the arrow
// of the direction; in the corner over the name column the chevron that collapses or expands
// it. The marks take no clicks: the header under them keeps them.
class BEHeaderMarks : public QWidget
{
public:
    struct Sort
    {
        QString key;
        bool ascending = true;
    };
    // The sort column and direction, none without a sort; and the key of a header section.
    using SortOf = std::function<std::optional<Sort>()>;
    using KeyOf = std::function<QString(int section)>;

    // Over the cells' header.
    BEHeaderMarks(QHeaderView *header, SortOf sortOf, KeyOf keyOf);
    // Over the corner: the chevron, pointing left while collapsed.
    BEHeaderMarks(QHeaderView *corner, std::function<bool()> collapsed);

    // The marks' places in the header's viewport (tests, gallery).
    QRect moreRect(int section) const;
    QRect arrowRect(int section) const;
    QRect chevronRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<QHeaderView> m_header;
    SortOf m_sortOf;
    KeyOf m_keyOf;
    std::function<bool()> m_collapsed;
};
