// The image editor on a 4000 × 3000 photograph: one step of the brightness slider (the preview,
// on the editor's copy of the view's size) and the final apply of the same setting to the full
// picture, each against a bare QImage pass doing the same colour change on a copy of the same
// size.

#include "common/Measure.h"
#include "db/ImageEdit.h"
#include "ui/ImageEditorCanvas.h"
#include "ui/MyCrop.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>

#include <cstdio>

namespace {

QImage photograph()
{
    QImage img(4000, 3000, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, QColor(200, 120, 40));
    g.setColorAt(0.5, QColor(40, 160, 200));
    g.setColorAt(1, QColor(30, 40, 60));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(240, 230, 210));
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPoint(100 * i, 75 * i), 180, 120);
    return img;
}

// The bare pass: brightness added to a copy, the same arithmetic as the editor's. A change
// of each channel by itself is one table of 256 values, worked out once per pass, as any
// plain colour change is written.
QImage brighter(const QImage &src, int value)
{
    // Written into a new picture of the same size in one pass (a copy changed in place would
    // walk the pixels twice).
    QImage img(src.size(), src.format());
    const float add = value / 100.f * 0.4f;
    int table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = int(std::clamp(c / 255.f + add, 0.f, 1.f) * 255.f + 0.5f);
    for (int y = 0; y < img.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = from[x];
            line[x] = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], qAlpha(p));
        }
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QImage photo = photograph();
    QByteArray bytes;
    {
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        photo.save(&b, "PNG", 90);
    }
    MyCrop editor({.imageBytes = bytes});
    editor.resize(1280, 900);
    editor.show();
    app.processEvents();
    // A photograph this large is decoded in the background: until it has arrived there is no
    // preview, and a slider step would change nothing.
    QElapsedTimer decoding;
    decoding.start();
    while (editor.editorCanvas()->preview().isNull() && decoding.elapsed() < 60000)
        app.processEvents(QEventLoop::AllEvents, 20);
    editor.setTune(ImageTune::Brightness, 1, false);
    const QImage view = editor.editorCanvas()->preview();
    std::printf("editor_view %d x %d px\n", view.width(), view.height());
    if (view.isNull()) {
        std::fprintf(stderr, "the photograph never reached the editor\n");
        return 1;
    }

    int step = 0;
    volatile qint64 sink = 0;
    measure::compare(
        "editor_tune_preview", 15, [] {}, [&] { editor.setTune(ImageTune::Brightness, 10 + (++step % 40), false); },
        [&] { sink = sink + brighter(view, 10 + (step % 40)).width(); });

    ImageEdit::State s;
    s.tune.v[ImageTune::Brightness] = 30;
    measure::compare(
        "editor_tune_apply", 5, [] {}, [&] { sink = sink + ImageEdit::render(photo, s).width(); },
        [&] { sink = sink + brighter(photo, 30).width(); });
    return 0;
}
