#pragma once

#include <QWidget>

class QHBoxLayout;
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
