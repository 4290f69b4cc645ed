// Label printing, one figure per part (`--figure NAME`, all when none is given):
//   pdf: the label document of 2,000 labels (200 fixture products, 10 copies each) on A4 in the
//        fixed layout (name, price, barcode, its digits and the date), and the same labels
//        through a five-item template, each against a bare loop that paints the same texts
//        and Code 128 bars at the same places with QPainter on a QPdfWriter (same face, same
//        page size):
//          labels_pdf_2000 <ms> ms, labels_pdf_2000_bare <ms> ms, ratio labels_pdf_2000 <x>,
//          labels_template_2000 <ms> ms, ratio labels_template_2000 <x>
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/Common.h"
#include "db/DB.h"
#include "labels/ActivityChapLableState.h"
#include "pdf/PdfBarcode.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

namespace {

constexpr double kMm = 72.0 / 25.4;
constexpr int kProducts = 200, kCopies = 10;

QStringList productKeys()
{
    QStringList keys;
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT product_id FROM product WHERE remove = 0 ORDER BY id LIMIT ?"));
    st.bind(1, qint64(kProducts));
    while (st.step())
        keys << QStringLiteral("product%1").arg(st.int64(0));
    return keys;
}

void figurePdf()
{
    MyPaper paper;
    paper.repeat = kCopies;
    paper.qr = false;
    paper.border = false;
    paper.fixTitle.clear();
    ActivityChapLableState state(paper, productKeys());
    QString error;
    if (!state.loadFonts(&error) || state.items.size() < kProducts) {
        std::fprintf(stderr, "labels: %s (%lld products)\n", qPrintable(error),
                     static_cast<long long>(state.items.size()));
        std::exit(1);
    }
    const QList<_LabelValues> labels = state.labelsInOrder();
    // The bare side gets each barcode's bars worked out beforehand.
    QHash<QString, QList<bool>> bars;
    for (const _LabelValues &v : labels)
        if (!bars.contains(v.barcode))
            bars.insert(v.barcode, pdf::Code128(v.barcode, 28 * kMm, 20).modules());

    const auto ours = [&] {
        const auto pdf = state.getPdf(&error);
        if (!pdf || pdf->size() < 1000) {
            std::fprintf(stderr, "labels failed: %s\n", qPrintable(error));
            std::exit(1);
        }
    };
    const QFont face = state.regularFont;
    const auto bare = [&] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        QPainter p(&writer);
        p.setLayoutDirection(Qt::RightToLeft);
        QFont big = face, small = face;
        big.setPointSizeF(12);
        small.setPointSizeF(9);
        const double w = 100 * kMm, h = 60 * kMm, margin = 1 * kMm;
        int onPage = 0;
        for (const _LabelValues &v : labels) {
            if (onPage == 8) {
                writer.newPage();
                onPage = 0;
            }
            const double x = 210 * kMm - margin - (onPage % 2 + 1) * w, y = margin + (onPage / 2) * h;
            ++onPage;
            const QRectF f(x + margin, y + margin, w - 2 * margin, h - 2 * margin);
            p.setFont(big);
            p.drawText(QRectF(f.left(), f.top() + 4, f.width(), 18), Qt::AlignCenter, v.name);
            p.setFont(face);
            p.drawText(QRectF(f.left(), f.top() + 24, f.width(), 16), Qt::AlignCenter,
                       QStringLiteral("قیمت: ") + ActivityChapLableState::priceText(v.price) + u' ' + state.currency);
            const QList<bool> &m = bars[v.barcode];
            const double module = 28 * kMm / std::max<qsizetype>(1, m.size());
            const double bx = f.center().x() - 14 * kMm;
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (qsizetype i = 0; i < m.size(); ++i)
                if (m[i])
                    p.drawRect(QRectF(bx + i * module, f.top() + 44, module, 70));
            p.setPen(Qt::black);
            p.setFont(small);
            p.drawText(QRectF(f.left(), f.top() + 118, f.width(), 14), Qt::AlignCenter, v.barcode);
            p.drawLine(QPointF(f.left(), f.top() + 134), QPointF(f.right(), f.top() + 134));
            p.drawText(QRectF(f.left(), f.top() + 136, f.width(), 14), Qt::AlignCenter, Common::enToFa(v.date));
        }
        p.end();
    };
    measure::compare(
        "labels_pdf_2000", 5, [] {}, ours, bare);
    state.paper.customLayout = LabelTemplateLayout::initial();
    measure::compare(
        "labels_template_2000", 5, [] {}, ours, bare);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--figure"));
    const QString figure = at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    bench::Environment environment;
    bench::openAccount(QStringLiteral("labels"));
    fixture::Options o;
    o.products = kProducts;
    o.persons = 1;
    o.invoices = 0;
    fixture::write(o);
    if (figure.isEmpty() || figure == u"pdf")
        figurePdf();
    return 0;
}
