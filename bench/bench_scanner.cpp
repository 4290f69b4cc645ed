// One video frame through the scanner's decoder: a 1280 × 720 frame holding an EAN-13 in the
// scan window, and one without a code, each cropped to the window (480 × 480 pixels of the
// frame) and read with the decoder's formats and settings, against bare ReadBarcodes on an
// ImageView of the same crop with the same settings. Also the whole frame read bare, for scale.

#include "BarcodePictures.h"
#include "common/Measure.h"
#include "tools/BarcodeDecoder.h"

#include <QGuiApplication>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <cstdio>

namespace {

constexpr int kFrames = 20; // per sample

// The decoder's settings (tools/BarcodeDecoder.cpp), written out for the bare side.
ZXing::DecodeHints bareHints()
{
    ZXing::DecodeHints h;
    h.setFormats(ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::UPCA
                 | ZXing::BarcodeFormat::UPCE | ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code93
                 | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::Codabar
                 | ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::Aztec
                 | ZXing::BarcodeFormat::PDF417);
    h.setTryHarder(true);
    h.setTryRotate(true);
    h.setMaxNumberOfSymbols(8);
    return h;
}

int bareRead(const QImage &frame, const QRect &crop, const ZXing::DecodeHints &hints)
{
    const ZXing::ImageView view(frame.constBits(), frame.width(), frame.height(), ZXing::ImageFormat::BGRX,
                                int(frame.bytesPerLine()));
    return int(ZXing::ReadBarcodes(view.cropped(crop.x(), crop.y(), crop.width(), crop.height()), hints).size());
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QImage withCode =
        BarcodePictures::frame(BarcodePictures::Kind::Ean13, QStringLiteral("5901234123457"), {1280, 720}, 300);
    const QImage without = BarcodePictures::blank({1280, 720});
    const QRect crop(400, 120, 480, 480);
    const QSize limit(1280, 720);
    const ZXing::DecodeHints hints = bareHints();
    if (BarcodeDecoding::decode(withCode, crop) != QStringList{QStringLiteral("5901234123457")}
        || bareRead(withCode, crop, hints) != 1) {
        std::fprintf(stderr, "the frame's code is not read\n");
        return 1;
    }
    volatile int sink = 0;
    for (const auto &[name, frame] :
         {std::pair<const char *, const QImage *>{"scan_frame", &withCode}, {"scan_frame_empty", &without}}) {
        std::vector<double> ours, bare;
        for (int r = 0; r < 11; ++r) {
            ours.push_back(measure::timeMs([&] {
                for (int i = 0; i < kFrames; ++i) {
                    const BarcodeDecoding::Prepared p = BarcodeDecoding::prepare(*frame, crop, limit);
                    sink = sink + int(BarcodeDecoding::decode(p.frame, p.crop).size());
                }
            }));
            bare.push_back(measure::timeMs([&] {
                for (int i = 0; i < kFrames; ++i)
                    sink = sink + bareRead(*frame, crop, hints);
            }));
        }
        const double o = measure::median(ours) / kFrames, b = measure::median(bare) / kFrames;
        std::printf("%s %.3f ms\n", name, o);
        std::printf("%s_bare %.3f ms\n", name, b);
        std::printf("ratio %s %.2f\n", name, o / b);
    }
    std::vector<double> whole;
    for (int r = 0; r < 5; ++r)
        whole.push_back(measure::timeMs([&] {
            for (int i = 0; i < 5; ++i)
                sink = sink + bareRead(withCode, withCode.rect(), hints);
        }));
    std::printf("scan_whole_frame_bare %.3f ms\n", measure::median(whole) / 5);
    return 0;
}
