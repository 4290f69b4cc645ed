#pragma once

#include "ui/LabelHeights.h"

#include <QLabel>

// A label whose text wraps, remembering the heights it gave for the last few widths: a layout
// pass asks each label for its height at every width it tries, and a plain label lays its text
// out afresh for every question. The answers are dropped when the text or anything that shapes
// it changes.
class WrappedLabel : public QLabel
{
public:
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    int heightForWidth(int width) const override
    {
        if (const std::optional<int> known = m_heights.find(*this, width))
            return *known;
        const int height = QLabel::heightForWidth(width);
        m_heights.store(*this, width, height);
        return height;
    }

private:
    LabelHeights m_heights;
};
