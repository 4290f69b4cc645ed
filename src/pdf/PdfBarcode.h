#pragma once

#include "core/QrImage.h"
#include "pdf/PdfBlocks.h"

namespace pdf {

// A Code 128 barcode drawn as vector bars, black on the page, fitted into a box of the given
// size, with its text under the bars when a font is given. A text that cannot be encoded
// leaves the box empty.
class Code128 : public Block
{
public:
    Code128(QString text, double width, double height, std::optional<QFont> digitsFont = std::nullopt,
            double digitsPoints = 8);
    double naturalWidth(const Context &) const override { return m_w; }
    double layout(const Context &c, double width) override;
    // The bars fill the height left above the digits.
    double layoutToHeight(const Context &c, double width, double height) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;

    // The bars as runs of modules: true for a black module (tests).
    const QList<bool> &modules() const { return m_modules; }

private:
    QString m_text;
    double m_w, m_h;
    std::optional<QFont> m_font;
    double m_points;
    QList<bool> m_modules;
    std::shared_ptr<Text> m_digits;
};

// A QR code of a text drawn as vector squares, black, as large as fits a box of the given size
// and centred in it, crisp at any size; an empty box when the text cannot be a QR code.
class QrCode : public Block
{
public:
    QrCode(const QString &text, double width, double height);
    double naturalWidth(const Context &) const override { return m_w; }
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;
    bool isEmpty() const { return m_modules.isEmpty(); }

private:
    double m_w, m_h;
    QrImage::Modules m_modules;
};

} // namespace pdf
