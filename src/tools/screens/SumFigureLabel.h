#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <utility>

// The glyphs of one font for the characters of figures (digits, group and decimal marks, signs),
// each looked up once: figures need no shaping, and the smart sum's figures change on every key.
class SumFigureGlyphs
{
public:
    // The glyphs of `text` in `font` with the advance of each; false when a character is not a
    // figure's or the font has no glyph of its own for it (another font would stand in).
    bool lookUp(const QFont &font, QStringView text, QList<quint32> &glyphs, QList<qreal> &advances);
    const QRawFont &rawFont() const { return m_raw; }

private:
    QFont m_font;
    bool m_ready = false;
    QRawFont m_raw;
    QHash<char16_t, std::pair<quint32, qreal>> m_cache;
};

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
    // The same from the figure's glyphs: where each line starts.
    QList<int> breakGlyphs(qreal width) const;
    // Where the glyphs of a line start, the line centred.
    qreal glyphLineLeft(int line) const;
    void paintGlyphs(QPainter &p);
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
    // Set from glyphs (most figures) or, when a character needs another font, laid out.
    bool m_glyphMode = false;
    SumFigureGlyphs m_glyphSource;
    QList<quint32> m_glyphs;
    // Where each character starts on one long line, and after the last one its end.
    QList<qreal> m_x;
    QList<int> m_lineStarts;
    qreal m_ascent = 0;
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
