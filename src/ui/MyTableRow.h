#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// One line of a label/value table. Entries are shared objects so that one entry listed twice
// is recognised (it keeps the background of its first position).
struct MyTableRow
{
    QString title;
    std::optional<QString> value; // may carry inline markup
    std::optional<QString> extra;
    QColor color;
    std::optional<double> titleWidth;
    std::function<void()> onClick;
    QWidget *valueWidget = nullptr;
    // Puts a widget in the value's place. The row owns its value widget until a table shows it:
    // the one there before (the text a line was made with) is deleted.
    void setValueWidget(QWidget *widget)
    {
        if (widget != valueWidget)
            delete valueWidget;
        valueWidget = widget;
    }
    QWidget *extraRow = nullptr;
    bool isDivider = false;
    QString tooltip;
    QIcon icon;

    using Ptr = std::shared_ptr<MyTableRow>;
    static Ptr divider()
    {
        auto r = std::make_shared<MyTableRow>();
        r->isDivider = true;
        return r;
    }

    // A line of a record's view: the title in a column titleWidth wide, the value (a text, or a
    // widget in its place) in the theme's text colour, whatever the frame's palette.
    static Ptr line(const QString &title, const QString &value, std::function<void()> onClick = {},
                    double titleWidth = 140);
    static Ptr line(const QString &title, QWidget *value, std::function<void()> onClick = {}, double titleWidth = 140);

    // The table: one line per entry, in order.
    static QWidget *myTable(const QList<Ptr> &rows, QWidget *parent = nullptr);
};

// One drawn line of myTable (a separator or a label/value line).
class MyTableLine : public QWidget
{
    Q_OBJECT
public:
    MyTableLine(MyTableRow::Ptr row, const QColor &background, QWidget *parent = nullptr);
    QColor background() const { return m_bg; }
    const MyTableRow &row() const { return *m_row; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    MyTableRow::Ptr m_row;
    QColor m_bg;
};
