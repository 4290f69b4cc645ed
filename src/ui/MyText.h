#pragma once

#include "core/Markup.h"
#include "ui/LabelHeights.h"

#include <QColor>
#include <QLabel>
#include <QTextLayout>

class QPainter;
#include <optional>

struct MyTextOptions
{
    Qt::Alignment align = Qt::AlignRight | Qt::AlignAbsolute;
    bool bold = false;
    bool very_bold = false;
    std::optional<QColor> color{};
    std::optional<double> size{};
    double height = 1.5;
    int maxLines = 0; // 0: unlimited
    Qt::TextElideMode overflow = Qt::ElideNone;
    int max_lenght = 0;
    bool selectable = false;
    bool showOnlyEng = false;
    Qt::LayoutDirection textDirection = Qt::RightToLeft;
    // A grouped number too wide for its line breaks after one of its group separators (the
    // rest goes on the next line) instead of running past the edge.
    bool breakDigitGroups = false;
    // Shown exactly as it stands, the program's tags too: texts from outside (a server's
    // message) must not style themselves.
    bool plain = false;
};

// The program's one control for showing text. Texts with the program's markup tags are shown
// as styled pieces; everything else, and every piece's text, is shown as plain text (escaped),
// so names and notes from data can never run HTML. Unless the text can be selected, the
// control lays its lines out and paints them itself, without a rich-text document.
class MyText : public QLabel
{
    Q_OBJECT
public:
    using Options = MyTextOptions;

    explicit MyText(const QString &text = {}, const Options &options = Options{}, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString sourceText() const { return m_source; }
    void setOptions(const Options &options);
    const Options &options() const { return m_opt; }
    // Rebuilds from the current display choices (after the settings change them).
    void rebuild();

    // What the last build showed: the pieces of a marked-up text (none on the plain path),
    // the text of the plain path, and the base style. A marked-up text that is not selectable
    // holds its pieces' characters as the label's text, styled by ranges.
    const QList<Markup::Struct> &segments() const { return m_segments; }
    bool isMarkup() const { return m_markup; }
    QString shownPlainText() const { return m_plain; }
    Markup::Style baseStyle() const;

    QString faEn(const QString &text) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void applyLineLimit();
    // A single line that is cut with an ellipsis takes its text again for the width it has.
    void elideToWidth();
    // Unless selectable, the control lays its lines out itself, each line `height` times the
    // font size high (a marked-up line, times its largest piece's size): a label would give
    // every line the font's own height.
    bool paintsLines() const;
    qreal lineHeight() const;
    // A line in `font`: `height` times its size, and at least its letters' ink.
    qreal lineHeightFor(const QFont &font) const;
    // The height of the shown text laid out in `width` (on its lines as written unless `wrap`);
    // draws it too when given a painter, and gives the widest line's and word's own widths
    // when asked.
    qreal layOutLines(qreal width, QPainter *painter = nullptr, const QRectF &box = {}, qreal *widest = nullptr,
                      bool wrap = true, qreal *widestWord = nullptr) const;
    // The room the text takes unwrapped, measured once for its shape.
    LabelHeights::Unwrapped unwrapped() const;
    // The width a label of this text and font asks for when wrapped (its trial of about 80
    // characters, then half and a quarter of that), measured as the label does.
    int wrappedHintWidth() const;

    QString m_source;
    Options m_opt;
    QList<Markup::Struct> m_segments;
    bool m_markup = false;
    QString m_plain;
    QList<QTextLayout::FormatRange> m_formats;
    LabelHeights m_heights;
};
