#include "pdf/PdfBarcode.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <exception>

namespace pdf {

namespace {

QList<bool> code128Modules(const QString &text)
{
    QList<bool> out;
    if (text.isEmpty())
        return out;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::Code128);
        writer.setMargin(0);
        // Width 1: the writer's own width, one pixel per module.
        const ZXing::BitMatrix m = writer.encode(text.toStdWString(), 1, 1);
        for (int x = 0; x < m.width(); ++x)
            out << m.get(x, 0);
    } catch (const std::exception &) {
        return {};
    }
    return out;
}

// The modules of the texts met lately: a sheet prints each barcode many times (copies of a
// label), and encoding it is the bars' dearest part. Kept per thread, as documents may be
// written away from the screen's thread; emptied when it grows large.
QList<bool> pdfBarcodeKnownModules(const QString &text)
{
    thread_local QHash<QString, QList<bool>> known;
    if (const auto it = known.constFind(text); it != known.constEnd())
        return *it;
    if (known.size() >= 4096)
        known.clear();
    const QList<bool> modules = code128Modules(text);
    known.insert(text, modules);
    return modules;
}

} // namespace

Code128::Code128(QString text, double width, double height, std::optional<QFont> digitsFont, double digitsPoints)
    : m_text(std::move(text)), m_w(width), m_h(height), m_font(std::move(digitsFont)), m_points(digitsPoints),
      m_modules(pdfBarcodeKnownModules(m_text))
{
    if (m_font)
        m_digits = std::make_shared<Text>(m_text, *m_font, m_points, Qt::black, Qt::AlignHCenter);
}

double Code128::layout(const Context &c, double width)
{
    m_width = std::min(width, m_w);
    m_height = m_h;
    if (m_digits)
        m_height += m_digits->layout(c, m_width);
    return m_height;
}

double Code128::layoutToHeight(const Context &c, double width, double height)
{
    m_width = std::min(width, m_w);
    const double digits = m_digits ? m_digits->layout(c, m_width) : 0;
    m_h = std::max(0.0, height - digits);
    m_height = m_h + digits;
    return m_height;
}

void Code128::paint(QPainter &p, const QPointF &topLeft) const
{
    const double barsHeight = m_h;
    if (!m_modules.isEmpty()) {
        const double module = m_width / m_modules.size();
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // Each run of black modules as one rectangle: no hairline gaps between neighbours.
        for (qsizetype i = 0; i < m_modules.size();) {
            if (!m_modules[i]) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < m_modules.size() && m_modules[j])
                ++j;
            p.drawRect(QRectF(topLeft.x() + i * module, topLeft.y(), (j - i) * module, barsHeight));
            i = j;
        }
        p.restore();
    }
    if (m_digits)
        m_digits->paint(p, topLeft + QPointF(0, barsHeight));
}

QrCode::QrCode(const QString &text, double width, double height)
    : m_w(width), m_h(height), m_modules(QrImage::modules(text))
{ }

double QrCode::layout(const Context &, double width)
{
    m_width = std::min(width, m_w);
    m_height = m_h;
    return m_height;
}

void QrCode::paint(QPainter &p, const QPointF &topLeft) const
{
    if (m_modules.isEmpty())
        return;
    const double side = std::min(m_width, m_height);
    if (side <= 0)
        return;
    const double module = side / m_modules.side;
    const QPointF origin = topLeft + QPointF((m_width - side) / 2, (m_height - side) / 2);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Each row's run of dark modules as one rectangle: no hairline seams inside a run.
    for (int y = 0; y < m_modules.side; ++y) {
        const qsizetype row = qsizetype(y) * m_modules.side;
        for (int x = 0; x < m_modules.side;) {
            if (!m_modules.dark[row + x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < m_modules.side && m_modules.dark[row + end])
                ++end;
            p.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, (end - x) * module, module));
            x = end;
        }
    }
    p.restore();
}

} // namespace pdf
