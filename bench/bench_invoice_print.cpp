// The sheet invoice of a 200-line sale: loaded into the print state and built as a PDF on A4
// portrait in the colour-band template; against a bare PDF writer that paints the same cell
// texts at places worked out beforehand, in the same font.
//   invoice_a4_200 <ms> ms, invoice_a4_200_bare <ms> ms, invoice_a4_200_pages <n>,
//   ratio invoice_a4_200 <x>
// And the roll receipt of a 40-line sale on 80 mm paper: the roll page built, drawn at 203 dpi,
// greyed and packed into the printer's raster bands, against a budget of 100 ms:
//   roll_raster_40 <ms> ms, ratio roll_raster_40 <x>
// With --profile N it only builds the sheet invoice N times (for a profiler) and prints nothing.
#include "InvoiceFixture.h"
#include "TestAccount.h"
#include "common/BarePdf.h"
#include "common/Measure.h"

#include "core/platform/EscPos.h"
#include "printing/MState.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TempEnv env;
    TestAccount acc(QStringLiteral("bench_invoice"));
    const qint64 sale = InvoiceFixture::writeLargeSale(200);

    int pages = 0;
    QByteArray keep;
    QString family;
    QList<RowStruct> rows;
    const auto ours = [&] {
        MState s;
        s.buySellId = sale;
        bool done = false;
        s.initState([&done] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        s.paper.paperType = QStringLiteral("A4");
        s.paper.paperOriation = 0;
        s.selectedTheme = 1;
        s.loadColors();
        QString error;
        const auto pdf = s.getLargeInvoice(&error);
        if (!pdf) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(error));
            std::exit(1);
        }
        keep = *pdf;
        family = s.invoiceFontFamily.value_or(QString());
        rows = s.rows;
        // Pages: "/Type /Page" without the "s" of the page tree.
        pages = int(keep.count("/Type /Page\n")) + int(keep.count("/Type /Page ")) + int(keep.count("/Type /Page>"));
    };
    ours();
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--profile")); at >= 0) {
        const int times = at + 1 < args.size() ? std::max(1, args[at + 1].toInt()) : 50;
        for (int i = 0; i < times; ++i)
            ours();
        return 0;
    }

    const auto bare = [&] {
        bench::BarePdf pdf;
        QPdfWriter &writer = *pdf.writer;
        QPainter p(&writer);
        QFont font(family);
        font.setPointSizeF(10);
        p.setFont(font);
        p.setLayoutDirection(Qt::RightToLeft);
        const double rowHeight = 22, top = 8, bottom = 841 - 30;
        const double colWidth = (595.28 - 16) / 10;
        double y = top;
        for (const RowStruct &r : std::as_const(rows)) {
            if (y + rowHeight > bottom) {
                writer.newPage();
                y = top;
            }
            const QStringList cells{QString(), r.name, r.count,       r.unit, r.fee,
                                    r.sum,     r.off,  r.sumAfterOff, r.tax,  r.rowSum};
            double x = 595.28 - 8;
            for (const QString &c : cells) {
                x -= colWidth;
                p.drawText(QRectF(x, y, colWidth, rowHeight), Qt::AlignCenter, c);
            }
            y += rowHeight;
        }
        p.end();
    };
    measure::compare(
        "invoice_a4_200", 9, [] {}, ours, bare);
    if (qEnvironmentVariableIsSet("KESTROVA_BENCH_KEEP")) {
        QFile out(qEnvironmentVariable("KESTROVA_BENCH_KEEP"));
        if (out.open(QIODevice::WriteOnly))
            out.write(keep);
    }
    std::printf("invoice_a4_200_pages %d\n", pages);
    // The load alone, for reading the figure above.
    std::vector<double> loads;
    for (int i = 0; i < 9; ++i)
        loads.push_back(measure::timeMs([&] {
            MState s;
            s.buySellId = sale;
            bool done = false;
            s.initState([&done] { done = true; });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }));
    std::printf("invoice_a4_200_load %.3f ms\n", measure::median(loads));

    const qint64 receipt = InvoiceFixture::writeLargeSale(40, false);
    MState roll;
    roll.buySellId = receipt;
    bool loaded = false;
    roll.initState([&loaded] { loaded = true; });
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    roll.paper.paperType = QStringLiteral("8cm");
    std::vector<double> rasters;
    qsizetype ticketBytes = 0;
    for (int i = 0; i < 9; ++i)
        rasters.push_back(measure::timeMs([&] {
            QString error;
            const QList<QImage> pictures = roll._rasterizeInvoiceForThermal(80, &error);
            if (pictures.isEmpty()) {
                std::fprintf(stderr, "roll failed: %s\n", qPrintable(error));
                std::exit(1);
            }
            EscPos::Ticket ticket;
            for (const QImage &p : pictures)
                ticket.image(p, MState::escDots(80));
            ticket.cut();
            ticketBytes = ticket.bytes().size();
        }));
    const double rollMs = measure::median(rasters);
    std::printf("roll_raster_40 %.3f ms\n", rollMs);
    std::printf("roll_raster_40_bytes %lld\n", static_cast<long long>(ticketBytes));
    std::printf("ratio roll_raster_40 %.3f\n", rollMs / 100.0);
    return 0;
}
