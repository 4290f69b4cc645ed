// Label printing, one figure per part (`--figure NAME`, all when none is given):
//   pdf: the label document of 2,000 labels (200 fixture products, 10 copies each) on A4 in the
//        fixed layout (name, price, barcode, its digits and the date), and the same labels
//        through a five-item template, each against a bare loop that paints the same texts
//        and Code 128 bars (each run of black modules one rectangle) at the same places with QPainter on a QPdfWriter
//        (same face, same page size; each distinct text laid out once, as the label document keeps its own):
//          labels_pdf_2000 <ms> ms, labels_pdf_2000_bare <ms> ms, ratio labels_pdf_2000 <x>,
//          labels_template_2000 <ms> ms, ratio labels_template_2000 <x>
//        (the template's bare side paints the template's own five items in their boxes)
//   preview: one keystroke in the label width field of the profile editor (shown offscreen at
//        1280 x 800, an A4 profile of 24 labels with every content item on), from the key event
//        to the repainted preview, against a bare QPainter loop that paints the label once
//        (hatching, face, texts, bars, QR code) and sets it 24 times on the paper (painted
//        beforehand, as the preview keeps it) in a lasting image of the paper view's size,
//        where it puts the paper back under the labels' places alone first:
//          label_preview_keystroke <ms> ms, ratio label_preview_keystroke <x>
//   drag: one drag step of one element of the designer's canvas (900 x 600, shown offscreen, the
//        100 x 60 mm label with the five initial items, the date and the QR code), from the
//        mouse-move event through the owner's update with the designer's limits to the repainted
//        view, against a bare QPainter loop that repaints, in a lasting image of the canvas's
//        size, the rectangle the element and its handles left and entered (the label, its grid
//        and frames copied from a lasting image of the background, the seven samples' drawings
//        kept from the start, as the canvas keeps them, and the three handles):
//          designer_drag_step <ms> ms, ratio designer_drag_step <x>
//   thermal: 2,000 thermal labels 60 mm high of an "8cm" profile (72 mm pages, 575 dots a row),
//        from the label document to the bytes handed to a printer transport that only counts
//        them (the label printer's own print, on a printer already connected), against a bare
//        path of the same work: the same texts and bars painted page by page with QPainter on
//        a QPdfWriter, each page drawn at 203 dpi by the same PdfPages, and a plain loop packing
//        it into GS v 0 bytes. Each side runs in a child process of its own (three times), which
//        reports its time and its peak memory (VmHWM):
//          labels_thermal_2000 <ms> ms, labels_thermal_2000_bare <ms> ms,
//          ratio labels_thermal_2000 <x>, labels_thermal_2000_peak <MB> MB,
//          labels_thermal_2000_bare_peak <MB> MB, ratio labels_thermal_2000_peak <x>
//   screen: the product label screen (shown offscreen at 1280 x 800) opened for the same 2,000
//        labels on A4 in the fixed layout, from its constructor to the first page painted in its
//        preview, against the bare sheet above and PdfPages::renderWidth of its first page at
//        the width the preview shows it:
//          label_screen_open <ms> ms, ratio label_screen_open <x>
#include "common/BarePdf.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "db/DB.h"
#include "labels/ActivityChapLableState.h"
#include "labels/LableThermalPrinter.h"
#include "printing/PdfPages.h"
#include "ui/MyPopup.h"
#include "labels/LableSettingForm.h"
#include "labels/PaperPresets.h"
#include "labels/screens/ActivityLableSetting.h"
#include "labels/screens/LabelCanvas.h"
#include "labels/screens/ActivityChapLable.h"
#include "labels/screens/LablePagesPreview.h"
#include "labels/screens/LablePreview.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/MyEditText.h"
#include "pdf/PdfBarcode.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QApplication>
#include <QFontMetricsF>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <memory>
#include <cstdio>

// Under callgrind (--collect-atstart=no), KESTROVA_BENCH_COUNT=ours or bare counts the
// instructions of that side of each figure alone, past its first three calls (those pay for
// fonts and caches once for the program); the calls counted are printed.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#else
#define BENCH_TOGGLE_COUNT() ((void)0)
#endif

namespace {

// Wraps one side of a figure so that callgrind counts its calls past the third.
class BenchCounted
{
public:
    BenchCounted(const char *figure, const char *side)
        : m_figure(figure), m_side(side), m_on(qgetenv("KESTROVA_BENCH_COUNT") == side)
    { }
    ~BenchCounted()
    {
        if (m_on)
            std::printf("%s_%s_counted %d calls\n", m_figure, m_side, m_counted);
    }
    template <typename F>
    auto wrap(F f)
    {
        return [this, f]() mutable {
            const bool count = m_on && ++m_calls > 3;
            if (count)
                BENCH_TOGGLE_COUNT();
            f();
            if (count) {
                BENCH_TOGGLE_COUNT();
                ++m_counted;
            }
        };
    }

private:
    const char *m_figure, *m_side;
    bool m_on;
    int m_calls = 0, m_counted = 0;
};

constexpr double kMm = 72.0 / 25.4;
constexpr int kCopies = 10;
// KESTROVA_BENCH_PRODUCTS gives fewer products (a shorter run under callgrind): 200 by default.
const int kProducts = qEnvironmentVariableIntValue("KESTROVA_BENCH_PRODUCTS") > 0
                          ? qEnvironmentVariableIntValue("KESTROVA_BENCH_PRODUCTS")
                          : 200;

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

// With KESTROVA_BENCH_WRITE naming a folder, the figures write what our side printed there
// (the document and a digest of each page drawn at 150 dpi), to compare two builds' output.
void writeOutput(const char *name, const QByteArray &pdf)
{
    const QString dir = qEnvironmentVariable("KESTROVA_BENCH_WRITE");
    if (dir.isEmpty())
        return;
    QFile f(dir + u'/' + QLatin1String(name) + QStringLiteral(".pdf"));
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
    PdfPages pages;
    if (!pages.load(pdf))
        return;
    QFile digests(dir + u'/' + QLatin1String(name) + QStringLiteral(".pages"));
    if (!digests.open(QIODevice::WriteOnly))
        return;
    for (int i = 0; i < pages.pageCount(); ++i) {
        const QImage page = pages.render(i, 150).convertToFormat(QImage::Format_ARGB32);
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (int y = 0; y < page.height(); ++y)
            h.addData(QByteArrayView(reinterpret_cast<const char *>(page.constScanLine(y)), page.width() * 4));
        digests.write(h.result().toHex() + '\n');
    }
}

// The laid-out texts of one bare document: each distinct text, face and width laid out once
// and drawn centred in its box wherever it comes again, as the label document keeps its own
// laid-out texts (ten copies of each label, the same captions on every one).
class BareLayouts
{
public:
    void draw(QPainter &p, const QRectF &box, const QString &text)
    {
        const QString key = text + QChar(0x1f) + p.font().key() + QChar(0x1f) + QString::number(box.width());
        auto it = m_kept.constFind(key);
        if (it == m_kept.constEnd()) {
            auto layout = std::make_shared<QTextLayout>(text, p.font(), p.device());
            QTextOption option;
            option.setTextDirection(Qt::RightToLeft);
            option.setAlignment(Qt::AlignHCenter | Qt::AlignAbsolute);
            option.setWrapMode(QTextOption::NoWrap);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            QTextLine line = layout->createLine();
            if (line.isValid()) {
                line.setLineWidth(box.width());
                line.setPosition(QPointF(0, 0));
            }
            layout->endLayout();
            it = m_kept.insert(key, layout);
        }
        const QTextLayout &layout = **it;
        layout.draw(&p, QPointF(box.left(), box.center().y() - layout.boundingRect().height() / 2));
    }

private:
    QHash<QString, std::shared_ptr<QTextLayout>> m_kept;
};

// The bare sheets: eight 100 x 60 mm labels an A4 page, two across from the right, painted
// straight on a QPdfWriter; `draw` gets the painter, the kept text layouts, each label and the
// top left corner inside its 1 mm margin.
template <typename Draw>
QByteArray bareLabelSheet(const QList<_LabelValues> &labels, Draw draw)
{
    bench::BarePdf pdf;
    QPainter p(pdf.writer.get());
    p.setLayoutDirection(Qt::RightToLeft);
    BareLayouts texts;
    const double w = 100 * kMm, h = 60 * kMm, margin = 1 * kMm;
    int onPage = 0;
    for (const _LabelValues &v : labels) {
        if (onPage == 8) {
            pdf.writer->newPage();
            onPage = 0;
        }
        const double x = 210 * kMm - margin - (onPage % 2 + 1) * w, y = margin + (onPage / 2) * h;
        ++onPage;
        draw(p, texts, v, QPointF(x + margin, y + margin));
    }
    p.end();
    return pdf.bytes;
}

// The bare side of the label sheet: the same texts and bars at the same places.
QByteArray bareSheet(const QList<_LabelValues> &labels, const QHash<QString, QList<bool>> &bars, const QFont &face,
                     const QString &currency)
{
    QFont big = face, small = face;
    big.setPointSizeF(12);
    small.setPointSizeF(9);
    return bareLabelSheet(labels, [&](QPainter &p, BareLayouts &texts, const _LabelValues &v, const QPointF &inner) {
        const QRectF f(inner, QSizeF(98 * kMm, 58 * kMm));
        p.setFont(big);
        texts.draw(p, QRectF(f.left(), f.top() + 4, f.width(), 18), v.name);
        p.setFont(face);
        texts.draw(p, QRectF(f.left(), f.top() + 24, f.width(), 16),
                   QStringLiteral("قیمت: ") + ActivityChapLableState::priceText(v.price) + u' ' + currency);
        const QList<bool> &m = bars[v.barcode];
        const double module = 28 * kMm / std::max<qsizetype>(1, m.size());
        const double bx = f.center().x() - 14 * kMm;
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (qsizetype i = 0, j = 0; i < m.size(); i = j) {
            for (j = i + 1; m[i] && j < m.size() && m[j];)
                ++j;
            if (m[i])
                p.drawRect(QRectF(bx + i * module, f.top() + 44, (j - i) * module, 70));
        }
        p.setPen(Qt::black);
        p.setFont(small);
        texts.draw(p, QRectF(f.left(), f.top() + 118, f.width(), 14), v.barcode);
        p.drawLine(QPointF(f.left(), f.top() + 134), QPointF(f.right(), f.top() + 134));
        texts.draw(p, QRectF(f.left(), f.top() + 136, f.width(), 14), Common::enToFa(v.date));
    });
}

// The bare side of the template sheet: the same labels in the same places, each item of the
// template painted in its own box (texts centred at their sizes, the bars across their box).
QByteArray bareTemplateSheet(const QList<_LabelValues> &labels, const QHash<QString, QList<bool>> &bars,
                             const LabelTemplateLayout &layout, const QFont &regular, const QFont &light,
                             const QString &currency)
{
    QList<QFont> fonts;
    for (const LabelTemplateElement &e : layout.elements) {
        QFont font = e.bold ? regular : light;
        font.setWeight(e.bold ? QFont::Bold : QFont::Normal);
        font.setPointSizeF(e.fontSize);
        fonts << font;
    }
    return bareLabelSheet(labels, [&](QPainter &p, BareLayouts &texts, const _LabelValues &v, const QPointF &inner) {
        for (qsizetype i = 0; i < layout.elements.size(); ++i) {
            const LabelTemplateElement &e = layout.elements[i];
            const QRectF box(inner + QPointF(e.x * kMm, e.y * kMm), QSizeF(e.width * kMm, e.height * kMm));
            QString text;
            switch (e.field) {
            case LabelField::fixedTitle:
                text = e.text;
                break;
            case LabelField::productName:
                text = v.name;
                break;
            case LabelField::price:
                text = e.text + QStringLiteral(": ") + ActivityChapLableState::priceText(v.price) + u' ' + currency;
                break;
            case LabelField::barcodeText:
                text = Common::faToEn(v.barcode);
                break;
            case LabelField::date:
                text = Common::enToFa(v.date);
                break;
            case LabelField::barcode: {
                const QList<bool> &m = bars[v.barcode];
                const double module = box.width() / std::max<qsizetype>(1, m.size());
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                for (qsizetype k = 0, j = 0; k < m.size(); k = j) {
                    for (j = k + 1; m[k] && j < m.size() && m[j];)
                        ++j;
                    if (m[k])
                        p.drawRect(QRectF(box.left() + k * module, box.top(), (j - k) * module, box.height()));
                }
                continue;
            }
            case LabelField::qr:
                continue;
            }
            p.setPen(Qt::black);
            p.setFont(fonts[i]);
            texts.draw(p, box, text);
        }
    });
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
    if (const auto pdf = state.getPdf(&error))
        writeOutput("labels_pdf_2000", *pdf);
    const QFont face = state.regularFont;
    const auto bare = [&] {
        if (bareSheet(labels, bars, face, state.currency).size() < 1000)
            std::exit(1);
    };
    {
        BenchCounted o("labels_pdf_2000", "ours"), b("labels_pdf_2000", "bare");
        measure::compare(
            "labels_pdf_2000", 5, [] {}, o.wrap(ours), b.wrap(bare));
    }
    state.paper.customLayout = LabelTemplateLayout::initial();
    const auto bareTemplate = [&] {
        if (bareTemplateSheet(labels, bars, *state.paper.customLayout, face, state.lightFont, state.currency).size()
            < 1000)
            std::exit(1);
    };
    if (const auto pdf = state.getPdf(&error))
        writeOutput("labels_template_2000", *pdf);
    BenchCounted o("labels_template_2000", "ours"), b("labels_template_2000", "bare");
    measure::compare(
        "labels_template_2000", 5, [] {}, o.wrap(ours), b.wrap(bareTemplate));
}

void figurePreview()
{
    MyPaper paper;
    paper.name = QStringLiteral("A4 24");
    paper.paperType = QStringLiteral("A4");
    paper.paperTop = paper.paperRight = paper.paperBottom = paper.paperLeft = 5;
    paper.lableWidth = 45;
    paper.lableHeight = 30;
    paper.repeat = 24;
    paper.fixTitle = QStringLiteral("فروشگاه نمونه");
    const QString key = PaperPresets::newKey();
    PaperPresets::store(key, paper);
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = ?"));
    st.bind(1, key);
    st.step();
    const qint64 id = st.int64(0);

    ActivityLableSetting screen(id);
    screen.resize(1280, 800);
    screen.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    LablePreview *preview = screen.preview();
    auto *line = qobject_cast<QLineEdit *>(screen.field(LableSettingForm::LableWidth)->editor());
    if (!line || preview->paper().lableWidth != 45 || preview->figures().labels != 24) {
        std::fprintf(stderr, "preview: the profile did not load\n");
        std::exit(1);
    }
    line->setFocus();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Each keystroke types over the second digit: 45 and 48 in turn.
    bool eight = true;
    const auto prepare = [&] {
        line->setSelection(1, 1);
        QCoreApplication::processEvents();
    };
    const auto ours = [&] {
        const int painted = preview->paints();
        const Qt::Key k = eight ? Qt::Key_8 : Qt::Key_5;
        const QString t = eight ? QStringLiteral("8") : QStringLiteral("5");
        eight = !eight;
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, t);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, t);
        QApplication::sendEvent(line, &press);
        QApplication::sendEvent(line, &release);
        while (preview->paints() == painted)
            QCoreApplication::processEvents();
    };

    // The bare side: the same paper, labels and items, painted straight.
    const LablePreview::Figures f = preview->figures();
    const double c = f.c, pt = c * 25.4 / 72;
    const QList<bool> bars = pdf::Code128(QStringLiteral("1234567890123"), 1, 1).modules();
    const QrImage::Modules qr = QrImage::modules(QStringLiteral("https://kestrova.example/p/1234567890123"));
    const QFont base = preview->font();
    const auto fontOf = [&](double points, int weight) {
        QFont font = base;
        font.setPointSizeF(points * pt * 72.0 / preview->logicalDpiY());
        font.setWeight(QFont::Weight(weight));
        return font;
    };
    const QFont title = fontOf(12, 800), caption = fontOf(8, 800), price = fontOf(10, 800), digits = fontOf(9, 800),
                dateFont = fontOf(9, 700);
    const QString priceText = QStringLiteral("قیمت: 125,000 ") + G::currency();
    const auto hatch = [](QPainter &p, const QRectF &box, const QColor &colour, double spacing) {
        p.save();
        p.setClipRect(box);
        p.setPen(QPen(colour, 1));
        for (double x = -box.height(); x < box.width(); x += spacing)
            p.drawLine(QPointF(box.left() + x, box.top()), QPointF(box.left() + x + box.height(), box.bottom()));
        p.restore();
    };
    // The sheet under the labels does not change with the label's width: painted once, as the
    // preview keeps it.
    QImage sheet(preview->paperView()->size(), QImage::Format_ARGB32_Premultiplied);
    {
        sheet.fill(Qt::transparent);
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF paperRect = f.paperRect;
        p.fillRect(paperRect, Qt::white);
        hatch(p, paperRect, QColor(250, 171, 26, 77), 6);
        p.fillRect(f.printable.translated(paperRect.topLeft()), Qt::white);
    }
    QImage shown = sheet.copy();
    QRectF labelsRect;
    for (const QRectF &r0 : f.labelRects)
        labelsRect |= r0.translated(f.paperRect.topLeft());
    const QRect labelsArea = labelsRect.adjusted(-2, -2, 2, 2).toAlignedRect().intersected(sheet.rect());
    // Each keystroke: the one label painted afresh, then set on the sheet at each of its places.
    const auto bare = [&] {
        const QRectF r(QPointF(), f.labelRects.value(0).size());
        QImage label(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        label.fill(Qt::white);
        {
            QPainter p(&label);
            p.setRenderHint(QPainter::Antialiasing);
            p.setLayoutDirection(Qt::RightToLeft);
            hatch(p, r, QColor(96, 125, 139, 71), 5);
            const QRectF face = f.faceRect.translated(r.topLeft());
            p.setPen(QPen(Qt::black, std::max(0.6 * pt, 0.7)));
            p.setBrush(Qt::white);
            p.drawRoundedRect(face, std::max(2 * pt, 1.5), std::max(2 * pt, 1.5));
            p.translate(face.topLeft() + QPointF(std::max(0.4 * c, 0.5), std::max(0.4 * c, 0.5)));
            p.scale(f.contentScale, f.contentScale);
            const double w = f.contentSize.width();
            double y = 2 * pt;
            p.setPen(Qt::black);
            const auto text = [&](const QFont &font, double points, const QString &t) {
                p.setFont(font);
                p.drawText(QRectF(0, y, w, 1.05 * points * pt), Qt::AlignCenter, t);
                y += 1.05 * points * pt;
            };
            text(title, 12, QStringLiteral("فروشگاه نمونه"));
            y += 6 * pt;
            text(title, 12, QStringLiteral("نام کالا"));
            y += 2 * pt;
            const double side = 30 * pt, module = side / qr.side;
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (int i = 0; i < qr.side * qr.side; ++i)
                if (qr.dark[i])
                    p.drawRect(
                        QRectF((w - side) / 2 + (i % qr.side) * module, y + (i / qr.side) * module, module, module));
            y += side + 2 * pt;
            p.setPen(Qt::black);
            text(caption, 8, QStringLiteral("اسکن کن"));
            y += pt;
            text(price, 10, priceText);
            y += pt;
            const double bw = f.barsRect.width(), bm = bw / bars.size();
            p.setPen(Qt::NoPen);
            for (qsizetype i = 0; i < bars.size(); ++i)
                if (bars[i])
                    p.drawRect(QRectF((w - bw) / 2 + i * bm, y, bm, 9 * c));
            y += 9 * c;
            p.setPen(Qt::black);
            text(digits, 9, QStringLiteral("1234567890123"));
            y += pt;
            p.fillRect(QRectF(w * 0.04, y, w * 0.92, std::max(0.6 * pt, 0.6)), Qt::black);
            y += 2 * pt;
            text(dateFont, 9, QStringLiteral("1404/04/26 - 12:30"));
        }
        // The view's picture lasts from keystroke to keystroke: the sheet is put back under
        // the labels' places alone, and the labels are set there.
        QPainter p(&shown);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(labelsArea.topLeft(), sheet, labelsArea);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const QRectF &r0 : f.labelRects)
            p.drawImage(r0.topLeft() + f.paperRect.topLeft(), label);
        p.end();
    };
    BenchCounted o("label_preview_keystroke", "ours"), b("label_preview_keystroke", "bare");
    measure::compare("label_preview_keystroke", 50, prepare, o.wrap(ours), b.wrap(bare));
}

void figureDrag()
{
    MyPaper paper;
    LabelTemplateLayout layout = LabelTemplateLayout::initial();
    LabelTemplateElement date;
    date.field = LabelField::date;
    date.x = 5;
    date.y = 5;
    date.width = 40;
    date.height = 6;
    date.fontSize = 7;
    date.rotation = 10;
    LabelTemplateElement qr;
    qr.field = LabelField::qr;
    qr.x = 70;
    qr.y = 24;
    qr.width = 22;
    qr.height = 22;
    qr.rotation = 30;
    qr.scale = 0.8;
    layout.elements << date << qr;
    std::optional<int> selected = 1;
    const double cw = 98, ch = 58;

    _LabelCanvas canvas;
    const auto redraw = [&] { canvas.setState(paper, layout, selected); };
    canvas.onSelect = [&](std::optional<int> i) {
        selected = i;
        redraw();
    };
    canvas.onMove = [&](int i, double dx, double dy) {
        LabelTemplateElement &e = layout.elements[i];
        e.x = std::clamp(e.x + dx, 0.0, std::max(cw - e.width, 0.0));
        e.y = std::clamp(e.y + dy, 0.0, std::max(ch - e.height, 0.0));
        redraw();
    };
    redraw();
    canvas.resize(900, 600);
    canvas.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    _CanvasElement *view = canvas.elementView(1);
    if (!view || canvas.pixelsPerMm() <= 0) {
        std::fprintf(stderr, "drag: the canvas did not lay out\n");
        std::exit(1);
    }
    QWidget *vp = canvas.viewport();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(type, QPointF(at), QPointF(vp->mapToGlobal(at)), b, bs, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    const QPoint from = canvas.viewPointOf(view->_bodyKey->mapToScene(QPointF(view->w() / 2, view->h() / 2)));
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(6, 0), Qt::NoButton, Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // Each step moves the name 2 mm to the left or back.
    bool left = true;
    const auto ours = [&] {
        const int painted = canvas.paints();
        const double x = layout.elements[1].x;
        send(QEvent::MouseMove, from + QPoint(left ? -4 : 6, 0), Qt::NoButton, Qt::LeftButton);
        left = !left;
        while (canvas.paints() == painted)
            QCoreApplication::processEvents();
        if (layout.elements[1].x == x) {
            std::fprintf(stderr, "drag: the element did not move\n");
            std::exit(1);
        }
    };

    // The bare side: the same label painted straight into an image of the canvas's size.
    const double s = canvas.pixelsPerMm();
    const QSizeF label = canvas.labelSize();
    const QPointF origin((900 - label.width()) / 2, (600 - label.height()) / 2);
    QPicture grid;
    {
        QPainter gp(&grid);
        QPen pen(QColor(0, 0, 0, 0x12), 1);
        pen.setCosmetic(true);
        gp.setPen(pen);
        const double step = std::max(5 * s, 10.0);
        for (double x = step; x < label.width(); x += step)
            gp.drawLine(QPointF(x, 0), QPointF(x, label.height()));
        for (double y = step; y < label.height(); y += step)
            gp.drawLine(QPointF(0, y), QPointF(label.width(), y));
    }
    QFont regular(QStringLiteral("Noto Sans Arabic")), bold = regular;
    regular.setPixelSize(100);
    bold.setPixelSize(100);
    bold.setWeight(QFont::Bold);
    const QList<int> widths = _BarcodeSample::widths();
    // The canvas's items keep their drawing (the bodies in device pixels): each element is
    // painted once into an image of its drawn box, where a step finds it.
    const auto place = [&](const LabelTemplateElement &e) {
        const double w = e.width * s, h = e.height * s;
        QTransform t;
        t.translate(origin.x() + s + e.x * s + w / 2, origin.y() + s + e.y * s + h / 2);
        t.rotate(e.rotation);
        t.scale(e.scale, e.scale);
        t.translate(-w / 2, -h / 2);
        return t;
    };
    const auto paintElement = [&](QPainter &p, int i) {
        const LabelTemplateElement &e = layout.elements[i];
        const double w = e.width * s, h = e.height * s;
        if (i == 1) {
            p.setPen(QPen(MyColors::color_attention(), 1.5));
            QColor fill = MyColors::color_attention();
            fill.setAlphaF(0.12);
            p.setBrush(fill);
            p.drawRect(QRectF(0, 0, w, h));
        }
        const QRectF inner(2, 0, w - 4, h);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        if (e.field == LabelField::barcode) {
            double x = inner.center().x() - inner.width() * 40 / 85 / 2 - 23 * 0.35;
            for (int n : widths) {
                const double bw = std::max(n * inner.width() / 85, 0.7);
                p.drawRect(QRectF(x + 0.35, 0, bw, h));
                x += bw + 0.7;
            }
        } else if (e.field == LabelField::qr) {
            const double side = std::min(inner.width(), inner.height()), m = side / 21;
            for (int r = 0; r < 21; ++r)
                for (int c = 0; c < 21; ++c)
                    if ((r * 7 + c * 11 + r * c) % 3 == 0 || (r < 7 && c < 7))
                        p.drawRect(QRectF(inner.left() + c * m, (h - side) / 2 + r * m, m, m));
        } else {
            const QString text = _CanvasElement::_sample(e);
            const QFont &face = e.bold ? bold : regular;
            const QFontMetricsF fm(face);
            const QSizeF size(fm.horizontalAdvance(text), fm.height());
            const double grow = e.fontSize * s * 1.7 / 100;
            const double fit =
                std::min({1.0, inner.width() / (size.width() * grow), inner.height() / (size.height() * grow)});
            p.translate(inner.center().x() - size.width() * grow * fit / 2,
                        inner.center().y() - size.height() * grow * fit / 2);
            p.scale(grow * fit, grow * fit);
            p.setFont(face);
            p.setPen(Qt::black);
            QTextOption option(Qt::AlignCenter);
            option.setTextDirection(Qt::RightToLeft);
            p.drawText(QRectF(QPointF(), size), text, option);
        }
    };
    QList<QImage> kept;
    QList<QRectF> keptAt;
    for (int i = 0; i < layout.elements.size(); ++i) {
        const LabelTemplateElement &e = layout.elements[i];
        const QTransform t = place(e);
        const QRect box = t.mapRect(QRectF(0, 0, e.width * s, e.height * s)).adjusted(-2, -2, 2, 2).toAlignedRect();
        QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(t * QTransform::fromTranslate(-box.left(), -box.top()));
        paintElement(p, i);
        p.end();
        kept << image;
        keptAt << QRectF(box);
    }
    // The area of the moving element and its three handles when it is `shift` pixels along.
    const LabelTemplateElement moving = layout.elements[1];
    const auto handleCentres = [&](double shift) {
        const QPointF c =
            origin + QPointF(s + moving.x * s + moving.width * s / 2 + shift, s + moving.y * s + moving.height * s / 2);
        const QPointF corners[3] = {{-1, -1}, {1, -1}, {1, 1}};
        QList<QPointF> at;
        for (const QPointF &k : corners)
            at << c + QPointF(k.x() * moving.width * s / 2, k.y() * moving.height * s / 2);
        return at;
    };
    const auto areaAt = [&](double shift) {
        QRegion r(keptAt[1].translated(shift, 0).toAlignedRect());
        for (const QPointF &h : handleCentres(shift))
            r += QRectF(h - QPointF(22, 22), QSizeF(44, 44)).toAlignedRect();
        return r;
    };
    // The window's picture lasts from step to step; a step paints only the rectangle around
    // where the element and its handles were and now are: the background, the kept drawings
    // there, the handles. (Clipped to the exact region of those boxes instead, the same pixels
    // take five times as long.)
    // The background under the elements (the canvas's colour, the label's shadow, paper, grid,
    // edge and content frame) does not change during a drag: painted once into a lasting image,
    // as the canvas keeps it, and copied where a step repaints.
    QImage backdrop(900, 600, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(MyColors::bg_light());
    {
        QPainter p(&backdrop);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(origin);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 0x22));
        p.drawRoundedRect(QRectF(QPointF(0, 3), label).adjusted(-4, -4, 4, 4), 4, 4);
        p.fillRect(QRectF(QPointF(), label), Qt::white);
        p.drawPicture(QPointF(), grid);
        p.setPen(QPen(QColor(0, 0, 0, 0x55), 0.7));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(QPointF(), label));
        p.setPen(QPen(QColor(0, 0, 0, 222), 1.4));
        p.drawRect(QRectF(s, s, 98 * s, 58 * s));
    }
    QImage window = backdrop.copy();
    double shift = 0;
    const double stepPx = 10;
    const auto bare = [&] {
        const double from = shift;
        shift = shift == 0 ? -stepPx : 0;
        const QRegion dirty = areaAt(from) + areaAt(shift);
        QPainter p(&window);
        const QRect box = dirty.boundingRect().intersected(window.rect());
        p.setClipRect(box);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(box.topLeft(), backdrop, box);
        for (int i = 0; i < kept.size(); ++i) {
            const QRectF at = keptAt[i].translated(i == 1 ? shift : 0, 0);
            if (dirty.intersects(at.toAlignedRect()))
                p.drawImage(at.topLeft(), kept[i]);
        }
        const MyIcons::Kind icons[3] = {MyIcons::Kind::Close, MyIcons::Kind::Rotate, MyIcons::Kind::Expand};
        const QList<QPointF> handles = handleCentres(shift);
        for (int k = 0; k < 3; ++k) {
            const QPointF at = handles[k];
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 0x33));
            p.drawEllipse(at + QPointF(0, 1), 13, 13);
            p.setBrush(MyColors::color_attention());
            p.drawEllipse(at, 12, 12);
            MyIcons::paint(icons[k], p, QRectF(at - QPointF(7.5, 7.5), QSizeF(15, 15)), MyColors::text_always_black());
        }
        p.end();
    };
    {
        BenchCounted o("designer_drag_step", "ours"), b("designer_drag_step", "bare");
        measure::compare(
            "designer_drag_step", 200, [] {}, o.wrap(ours), b.wrap(bare));
    }
    send(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
}

// --- thermal ---

// A printer that takes every ticket and only counts its bytes.
class CountingPrinter : public EscPos::Transport
{
public:
    qint64 bytes = 0;
    bool connected = false;
    EscPos::Kind kind() const override { return EscPos::Kind::Other; }
    void scan(int, Found found) override { found(true, {{EscPos::Kind::Other, QStringLiteral("counter"), {}, 0}}, {}); }
    void connectTo(const EscPos::Device &, Done done) override
    {
        connected = true;
        done(true, {});
    }
    QCryptographicHash digest{QCryptographicHash::Sha1};
    void send(const QByteArray &b, Done done) override
    {
        bytes += b.size();
        digest.addData(b);
        done(true, {});
    }
    void disconnectFrom() override { connected = false; }
    bool isConnected() const override { return connected; }
};

MyPaper thermalPaper()
{
    MyPaper paper;
    paper.paperType = QStringLiteral("8cm");
    paper.lableWidth = 70;
    paper.lableHeight = 60;
    paper.repeat = kCopies;
    paper.qr = false;
    paper.fixTitle.clear();
    return paper;
}

qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+)")).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// One side, in this process: prints "side <ms> <peak kB> <bytes>".
int thermalSide(const QString &side)
{
    ActivityChapLableState state(thermalPaper(), productKeys());
    QString error;
    if (!state.loadFonts(&error) || state.items.size() < kProducts) {
        std::fprintf(stderr, "thermal: %s\n", qPrintable(error));
        return 1;
    }
    qint64 bytes = 0;
    QElapsedTimer t;
    if (side == u"ours") {
        CountingPrinter *counter = nullptr;
        EscPos::Manager::setStandardSetup([&counter](EscPos::Manager &m) {
            counter = new CountingPrinter;
            m.addTransport(counter);
        });
        QWidget screen;
        screen.resize(800, 600);
        screen.show();
        LableThermalPrinter::_mgr().connectTo({EscPos::Kind::Other, QStringLiteral("counter"), {}, 0},
                                              [](bool, const EscPos::Error &) {});
        t.start();
        const std::optional<QByteArray> pdf = state.getThermalPdf(&error);
        if (!pdf || pdf->isEmpty()) {
            std::fprintf(stderr, "thermal: %s\n", qPrintable(error));
            return 1;
        }
        bool finished = false;
        LableThermalPrinter::printLabels(&screen, *pdf, false, 80, [&finished] { finished = true; });
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        bytes = counter ? counter->bytes : 0;
        if (const QString dir = qEnvironmentVariable("KESTROVA_BENCH_WRITE"); !dir.isEmpty() && counter) {
            QFile f(dir + QStringLiteral("/labels_thermal_2000.digest"));
            if (f.open(QIODevice::WriteOnly))
                f.write(counter->digest.result().toHex() + '\n');
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        MyPopup::closeTopmost();
        std::printf("side %.3f %lld %lld\n", ms, static_cast<long long>(peakKb()), static_cast<long long>(bytes));
        return bytes > 0 ? 0 : 1;
    }
    const QList<_LabelValues> labels = state.labelsInOrder();
    QHash<QString, QList<bool>> bars;
    for (const _LabelValues &v : labels)
        if (!bars.contains(v.barcode))
            bars.insert(v.barcode, pdf::Code128(v.barcode, 28 * kMm, 20).modules());
    const QFont face = state.regularFont;
    t.start();
    QByteArray pdfBytes;
    {
        bench::BarePdf pdf(QPageSize(QSizeF(72, 60), QPageSize::Millimeter));
        QPdfWriter &writer = *pdf.writer;
        QPainter p(&writer);
        p.setLayoutDirection(Qt::RightToLeft);
        QFont big = face, small = face;
        big.setPointSizeF(12);
        small.setPointSizeF(9);
        bool firstPage = true;
        for (const _LabelValues &v : labels) {
            if (!firstPage)
                writer.newPage();
            firstPage = false;
            const QRectF f(1 * kMm, 1 * kMm, 70 * kMm, 58 * kMm);
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(f, 4, 4);
            p.setFont(big);
            p.drawText(QRectF(f.left(), f.top() + 30, f.width(), 18), Qt::AlignCenter, v.name);
            p.setFont(face);
            p.drawText(QRectF(f.left(), f.top() + 50, f.width(), 16), Qt::AlignCenter,
                       QStringLiteral("قیمت: ") + ActivityChapLableState::priceText(v.price) + u' ' + state.currency);
            const QList<bool> &m = bars[v.barcode];
            const double module = 28 * kMm / std::max<qsizetype>(1, m.size());
            const double bx = f.center().x() - 14 * kMm;
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (qsizetype i = 0, j = 0; i < m.size(); i = j) {
                for (j = i + 1; m[i] && j < m.size() && m[j];)
                    ++j;
                if (m[i])
                    p.drawRect(QRectF(bx + i * module, f.top() + 70, (j - i) * module, 40));
            }
            p.setPen(Qt::black);
            p.setFont(small);
            p.drawText(QRectF(f.left(), f.top() + 112, f.width(), 14), Qt::AlignCenter, v.barcode);
            p.drawLine(QPointF(f.left(), f.top() + 130), QPointF(f.right(), f.top() + 130));
            p.drawText(QRectF(f.left(), f.top() + 134, f.width(), 14), Qt::AlignCenter, Common::enToFa(v.date));
        }
        p.end();
        pdfBytes = pdf.bytes;
    }
    PdfPages pages;
    if (!pages.load(pdfBytes)) {
        std::fprintf(stderr, "thermal: the bare document did not load\n");
        return 1;
    }
    QByteArray out;
    for (int i = 0; i < pages.pageCount(); ++i) {
        const QImage grey = pages.render(i, 203).convertToFormat(QImage::Format_Grayscale8);
        const int w = grey.width(), wb = (w + 7) / 8;
        out.append("\x1b\x61\x31\x1d\x76\x30\x00", 7);
        out.append(char(wb & 0xff)).append(char(wb >> 8));
        out.append(char(grey.height() & 0xff)).append(char(grey.height() >> 8));
        for (int y = 0; y < grey.height(); ++y) {
            const uchar *in = grey.constScanLine(y);
            QByteArray row(wb, '\0');
            for (int x = 0; x < w; ++x)
                if (in[x] < 128)
                    row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
            out.append(row);
        }
        out.append('\n');
    }
    out.append("\x1d\x56\x30", 3);
    bytes = out.size(); // handed to a printer that only counts them
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("side %.3f %lld %lld\n", ms, static_cast<long long>(peakKb()), static_cast<long long>(bytes));
    return 0;
}

void figureThermal(const QString &program)
{
    const auto run = [&program](const char *side, double *ms, double *peakMb) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {QStringLiteral("--figure"), QStringLiteral("thermal"), QStringLiteral("--side"),
                              QString::fromLatin1(side)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "thermal: the %s side failed\n", side);
            std::exit(1);
        }
        const QStringList words = QString::fromLatin1(child.readAllStandardOutput())
                                      .split(u'\n')
                                      .filter(QStringLiteral("side "))
                                      .value(0)
                                      .split(u' ');
        *ms = words.value(1).toDouble();
        *peakMb = words.value(2).toDouble() / 1024;
    };
    std::vector<double> ours, bare, oursPeak, barePeak;
    for (int i = 0; i < 3; ++i) {
        double ms = 0, mb = 0;
        run("ours", &ms, &mb);
        ours.push_back(ms);
        oursPeak.push_back(mb);
        run("bare", &ms, &mb);
        bare.push_back(ms);
        barePeak.push_back(mb);
    }
    const double o = measure::median(ours), b = measure::median(bare);
    const double op = measure::median(oursPeak), bp = measure::median(barePeak);
    std::printf("labels_thermal_2000 %.3f ms\n", o);
    std::printf("labels_thermal_2000_bare %.3f ms\n", b);
    std::printf("ratio labels_thermal_2000 %.2f\n", o / b);
    std::printf("labels_thermal_2000_peak %.1f MB\n", op);
    std::printf("labels_thermal_2000_bare_peak %.1f MB\n", bp);
    std::printf("ratio labels_thermal_2000_peak %.2f\n", op / bp);
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load %s\n", load.readAll().trimmed().constData());
}

// The product label screen opened for 2,000 labels, from its constructor to the first page
// painted in its preview, against the bare sheet and the first page drawn at the same width.
void figureScreen()
{
    MyPaper paper;
    paper.name = QStringLiteral("A4 2000");
    paper.repeat = kCopies;
    paper.qr = false;
    paper.border = false;
    paper.fixTitle.clear();
    const QString key = PaperPresets::newKey();
    PaperPresets::store(key, paper);
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = ?"));
    st.bind(1, key);
    st.step();
    ActivityChapLable::setSelectedProfile(st.int64(0));
    const QStringList keys = productKeys();

    int shownWidth = 0;
    const auto ours = [&] {
        auto *screen = new ActivityChapLable(keys);
        screen->resize(1280, 800);
        screen->show();
        LablePagesPreview *preview = screen->preview();
        while (preview->draws() == 0)
            QCoreApplication::processEvents();
        if (preview->pageCount() != kProducts * kCopies / 8 || screen->state().paper.repeat != kCopies) {
            std::fprintf(stderr, "screen: %d pages\n", preview->pageCount());
            std::exit(1);
        }
        shownWidth = preview->pageRect(0).width();
        delete screen;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    ours(); // the width of the first page as shown, and a warm start for both sides

    ActivityChapLableState state(paper, keys);
    state.loadFonts();
    const QList<_LabelValues> labels = state.labelsInOrder();
    QHash<QString, QList<bool>> bars;
    for (const _LabelValues &v : labels)
        if (!bars.contains(v.barcode))
            bars.insert(v.barcode, pdf::Code128(v.barcode, 28 * kMm, 20).modules());
    const auto bare = [&] {
        PdfPages pages;
        if (!pages.load(bareSheet(labels, bars, state.regularFont, state.currency))
            || pages.renderWidth(0, shownWidth).isNull())
            std::exit(1);
    };
    BenchCounted o("label_screen_open", "ours"), b("label_screen_open", "bare");
    measure::compare(
        "label_screen_open", 5, [] {}, o.wrap(ours), b.wrap(bare));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--figure"));
    const QString figure = at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    const qsizetype sideAt = args.indexOf(QStringLiteral("--side"));
    // The parent of the thermal figure only starts its children.
    if (figure == u"thermal" && sideAt < 0) {
        figureThermal(app.applicationFilePath());
        return 0;
    }
    bench::Environment environment;
    // Output compared between two builds carries the same date and time.
    if (!qEnvironmentVariableIsEmpty("KESTROVA_BENCH_WRITE"))
        MyDate::setClock([] { return QDateTime(QDate(2026, 3, 1), QTime(10, 30)); });
    bench::openAccount(QStringLiteral("labels"));
    fixture::Options o;
    o.products = kProducts;
    o.persons = 1;
    o.invoices = 0;
    fixture::write(o);
    if (figure.isEmpty() || figure == u"pdf")
        figurePdf();
    if (sideAt >= 0 && sideAt + 1 < args.size())
        return thermalSide(args[sideAt + 1]);
    if (figure.isEmpty() || figure == u"preview")
        figurePreview();
    if (figure.isEmpty() || figure == u"drag")
        figureDrag();
    if (figure.isEmpty() || figure == u"screen")
        figureScreen();
    if (figure.isEmpty())
        figureThermal(app.applicationFilePath());
    return 0;
}
