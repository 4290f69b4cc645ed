#pragma once

#include <QString>
#include <QTextLayout>
#include <QWidget>

// A figure shown large, centred, left to right and selectable: the smart sum's total. It keeps
// one text layout, made again only when the figure or the width changes, and draws and selects
// on it; a label with selectable text holds a whole text document that it fills and lays out
// again on every change, which the sum does on every key. A figure wider than the widget breaks
// onto further lines anywhere. The layouts around it hear of it only when its size changes.
class SumFigureLabel : public QWidget
{
public:
    explicit SumFigureLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The selected part of the figure, empty when nothing is selected.
    QString selectedText() const;
    void selectAll();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Lays the figure out in lines of at most `width` pixels; returns the number of lines.
    int layOut(QTextLayout &layout, qreal width) const;
    void relayout();
    // Where the layout is drawn: its lines centred in the widget's width by the layout, the
    // block of them in its height.
    QPointF lineOrigin() const;
    int positionAt(const QPoint &point) const;
    void setSelection(int anchor, int cursor);
    void copySelection() const;
    void measure();

    QString m_text;
    QTextLayout m_layout;
    int m_laidWidth = -1;
    qreal m_lineHeight = 0;
    qreal m_naturalWidth = 0;
    int m_lines = 1;
    QSize m_hint;
    QSize m_minimum;
    mutable int m_hfwWidth = -1;
    mutable int m_hfw = -1;
    int m_anchor = 0;
    int m_cursor = 0;
};
