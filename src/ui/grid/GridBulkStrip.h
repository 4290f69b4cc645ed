#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QVariantAnimation;

// The strip under a bulk grid's cells (the bulk bar): a head in the name column's width on the
// right and a row of inputs beside it, one under each chosen column and as wide. The user does
// not scroll the inputs: the grid keeps their sideways offset on its cells' offset. It appears
// and goes with a 240 ms size animation; what its head and inputs hold is the grid's.
class GridBulkStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 66;
    static constexpr int kAnimationMs = 240;

    explicit GridBulkStrip(QWidget *parent = nullptr);

    // The head (count, apply, close); the strip takes it over.
    void setHead(QWidget *head);
    QWidget *head() const { return m_head; }
    void setHeadWidth(int width);
    // One input per column, of the columns' widths, in column order from the right. The
    // strip takes them over; the ones before are deleted.
    void setInputs(const QList<QWidget *> &inputs, const QList<int> &widths);
    QList<QWidget *> inputs() const { return m_inputs; }
    QScrollArea *area() const { return m_area; }
    // The controller of the inputs' sideways offset.
    QScrollBar *controller() const;

    // Shows or hides the strip, animated when it is on screen.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row = nullptr;
    QWidget *m_headBox = nullptr;
    QWidget *m_head = nullptr;
    QScrollArea *m_area = nullptr;
    QWidget *m_cells = nullptr;
    QList<QWidget *> m_inputs;
    QVariantAnimation *m_anim = nullptr;
    bool m_shown = false;
};

// The strip's head as the bulk grids make it: the count in bold over a row of buttons that
// starts with the apply button. While the name column is collapsed (isCollapsed), the count is
// hidden and the apply button shows only its icon.
class GridBulkHead : public QWidget
{
public:
    GridBulkHead(const QIcon &applyIcon, const QString &applyText, QWidget *parent = nullptr);

    QLabel *count() const { return m_count; }
    QPushButton *apply() const { return m_apply; }
    // A button after the ones before it in the row.
    void addButton(QWidget *button);
    std::function<bool()> isCollapsed;
    void follow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_count = nullptr;
    QPushButton *m_apply = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QString m_applyText;
};
