#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPageSize>
#include <QPdfWriter>

#include <memory>

namespace bench {

// A PDF written into memory at 72 dpi with no page margins: the sheet the bare sides of the
// printing benchmarks paint on. `bytes` holds the document once the painter has ended.
struct BarePdf
{
    explicit BarePdf(const QPageSize &page = QPageSize(QPageSize::A4))
    {
        buffer.open(QIODevice::WriteOnly);
        writer = std::make_unique<QPdfWriter>(&buffer);
        writer->setResolution(72);
        writer->setPageSize(page);
        writer->setPageMargins(QMarginsF());
    }

    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
};

} // namespace bench
