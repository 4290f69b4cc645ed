#pragma once

#include <QList>
#include <QWidget>

// The rows of the alerts card, laid out by the width they get: all in one line from 680 on,
// otherwise flowing two or one to a line.
class DashboardAlertRows : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardAlertRows(QWidget *parent = nullptr);

    void addRow(QWidget *row);
    const QList<QWidget *> &rows() const { return m_rows; }
    // Rows in each line at the current width.
    int perLine() const { return m_perLine; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the rows for the width; returns the height they take.
    int place(int width, bool move) const;

    QList<QWidget *> m_rows;
    mutable int m_perLine = 1;
};
