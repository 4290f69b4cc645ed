/*
 * Applies colour adjustments, preset filters, blur and pixelation to a 32-bit copy of a picture.
 * For tune, a Tuner turns the slider values into factors once and runs two groups of colour
 * stages, with sharpening between them because it needs neighbouring pixels from gaussianBlur.
 * Colour stages work on values from 0 to 1 in straight ARGB, while the blur and pixelate average
 * premultiplied pixels and convert back at the end. The order of the Adjust enum is the order of
 * processing, so changing it alters the result and the ranges passed to select.
 */
#include "core/ImageTune.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ImageTune {

namespace {

struct Rgb
{
    float r, g, b;
};

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
inline void clamp(Rgb &c)
{
    c.r = clamp01(c.r);
    c.g = clamp01(c.g);
    c.b = clamp01(c.b);
}
inline float luma709(const Rgb &c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
// Adding a half rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. Clamping first keeps
// the result within 0 to 255.
inline int to8(float v) { return int(clamp01(v) * 255.f + 0.5f); }

// Hue, saturation and lightness all come out in 0 to 1, provided the colour is already in that
// range. A grey has no hue, so it gets 0 for both hue and saturation, which also avoids dividing
// by a zero spread.
void toHsl(const Rgb &c, float &h, float &s, float &l)
{
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    l = (mx + mn) / 2;
    const float d = mx - mn;
    if (d <= 1e-6f) {
        h = s = 0;
        return;
    }
    s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
    // The hue is counted in sixths of a turn from the strongest channel. Adding 6 keeps the red
    // case from going negative: (1, 0, 0.5) gives -0.5 + 6 = 5.5, or about 0.917 after the
    // division.
    if (mx == c.r)
        h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    h /= 6;
}

// Evaluates one channel at its place on the hue circle. fromHsl shifts the hue by a third of a
// turn either way, so t can leave 0 to 1 by less than a turn and one correction is enough.
float hueToRgb(float p, float q, float t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.f / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5f)
        return q;
    if (t < 2.f / 3)
        return p + (q - p) * (2.f / 3 - t) * 6;
    return p;
}

Rgb fromHsl(float h, float s, float l)
{
    if (s <= 0)
        return {l, l, l};
    // q is the strongest channel and p the weakest. For h = 0, s = 1, l = 0.5 they are 1 and 0,
    // which makes pure red.
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    return {hueToRgb(p, q, h + 1.f / 3), hueToRgb(p, q, h), hueToRgb(p, q, h - 1.f / 3)};
}

// Needs a 32-bit image, since each row is read as QRgb. The callback may leave a channel outside 0
// to 1 because to8 clamps it on the way back; alpha is copied from the source pixel.
template <class F>
void eachPixel(QImage &img, F &&f)
{
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            Rgb c{qRed(p) / 255.f, qGreen(p) / 255.f, qBlue(p) / 255.f};
            f(c);
            line[x] = qRgba(to8(c.r), to8(c.g), to8(c.b), qAlpha(p));
        }
    }
}

// The constants of one tune run, worked out once.
struct Tuner
{
    // Stage numbers picked by select, in ascending order; only the first `count` entries are
    // valid.
    int active[AdjustCount];
    int count = 0;
    float t[AdjustCount];
    float exposure = 1, hm[9] = {};

    explicit Tuner(const Values &v)
    {
        for (int i = 0; i < AdjustCount; ++i)
            t[i] = std::clamp(v.v[i], -100, 100) / 100.f;
        // A full slider is one and a half stops: about 2.83 times the light at +100 and 0.35 times
        // at -100.
        exposure = std::exp2(t[Exposure] * 1.5f);
        // The slider spans half a turn either way. Each row of the matrix sums to 1 at every
        // angle, so greys keep their value, and at angle 0 the matrix is the identity.
        const double a = t[Hue] * std::numbers::pi;
        const float cs = float(std::cos(a)), sn = float(std::sin(a));
        const float m[9] = {
            0.213f + cs * 0.787f - sn * 0.213f, 0.715f - cs * 0.715f - sn * 0.715f, 0.072f - cs * 0.072f + sn * 0.928f,
            0.213f - cs * 0.213f + sn * 0.143f, 0.715f + cs * 0.285f + sn * 0.140f, 0.072f - cs * 0.072f - sn * 0.283f,
            0.213f - cs * 0.213f - sn * 0.787f, 0.715f - cs * 0.715f + sn * 0.715f, 0.072f + cs * 0.928f + sn * 0.072f};
        std::copy(m, m + 9, hm);
    }

    // Selects the half-open range [from, to) and leaves out sliders at 0. It starts the list
    // afresh, so one Tuner can serve several runs.
    void select(int from, int to)
    {
        count = 0;
        for (int i = from; i < to; ++i)
            if (t[i] != 0.f)
                active[count++] = i;
    }

    // Whether every selected stage changes each channel on its own, so that the whole run
    // can be a table per channel.
    bool perChannel() const
    {
        // These three stages compute a channel from the other channels as well. A new stage that
        // does so must be listed here, or run would use tables that cannot express it.
        for (int k = 0; k < count; ++k)
            if (active[k] == Saturation || active[k] == Hue || active[k] == Luminance)
                return false;
        return true;
    }

    void run(QImage &img) const
    {
        if (!count)
            return;
        if (!perChannel()) {
            eachPixel(img, [this](Rgb &c) { apply(c); });
            return;
        }
        int lut[3][256];
        for (int v = 0; v < 256; ++v) {
            // One grey input fills all three tables, because no selected stage looks across
            // channels here. The tables still differ, since Temperature moves red and blue in
            // opposite directions.
            Rgb c{v / 255.f, v / 255.f, v / 255.f};
            apply(c);
            lut[0][v] = to8(c.r);
            lut[1][v] = to8(c.g);
            lut[2][v] = to8(c.b);
        }
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = line[x];
                line[x] = qRgba(lut[0][qRed(p)], lut[1][qGreen(p)], lut[2][qBlue(p)], qAlpha(p));
            }
        }
    }

    void apply(Rgb &c) const
    {
        for (int k = 0; k < count; ++k) {
            const int i = active[k];
            const float x = t[i];
            switch (i) {
            case Brightness:
                c.r += x * 0.4f;
                c.g += x * 0.4f;
                c.b += x * 0.4f;
                break;
            case Contrast: {
                // The slope runs from 0 to 2 around mid grey: at +100 a value of 0.6 becomes 0.7,
                // and at -100 everything becomes 0.5.
                const float f = 1 + x;
                c = {(c.r - 0.5f) * f + 0.5f, (c.g - 0.5f) * f + 0.5f, (c.b - 0.5f) * f + 0.5f};
                break;
            }
            case Saturation: {
                // At -100 the factor is 0 and only the luma is left, so the picture turns grey; at
                // +100 the distance from the luma doubles.
                const float y = luma709(c), f = 1 + x;
                c = {y + (c.r - y) * f, y + (c.g - y) * f, y + (c.b - y) * f};
                break;
            }
            case Exposure:
                c = {c.r * exposure, c.g * exposure, c.b * exposure};
                break;
            case Hue:
                c = {hm[0] * c.r + hm[1] * c.g + hm[2] * c.b, hm[3] * c.r + hm[4] * c.g + hm[5] * c.b,
                     hm[6] * c.r + hm[7] * c.g + hm[8] * c.b};
                break;
            case Temperature:
                c.r += x * 0.15f;
                c.b -= x * 0.15f;
                break;
            case Fade: {
                // Towards mid grey; below zero away from it.
                const float f = x * 0.7f;
                c = {c.r + (0.5f - c.r) * f, c.g + (0.5f - c.g) * f, c.b + (0.5f - c.b) * f};
                break;
            }
            case Luminance: {
                float h, s, l;
                toHsl(c, h, s, l);
                c = fromHsl(h, s, clamp01(l * (1 + x)));
                break;
            }
            default:
                break;
            }
            // Clamped after each stage, so the next one, toHsl above all, gets values from 0 to 1.
            // What a stage pushes past white is lost: 0.8 with full Brightness is 1.2, stored as
            // 1, and a later darker stage starts from 1.
            clamp(c);
        }
    }
};

QImage argb(const QImage &picture)
{
    return picture.format() == QImage::Format_ARGB32 ? picture.copy() : picture.convertToFormat(QImage::Format_ARGB32);
}

// Box sizes whose three passes approximate a Gaussian of sigma.
std::array<int, 3> boxesForGauss(double sigma)
{
    // Three box passes of width w have a variance of 3(w² - 1) / 12; solving that for sigma² gives
    // the ideal width. It is rounded down to an odd number so that a box has a centre pixel, and m
    // passes use that width while the others use the next odd one. Sigma 5 gives 10.05, so 9 and
    // 11, with m = round(1.5) = 2: boxes of 9, 9 and 11.
    const double wIdeal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(wIdeal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - 3 * wl * wl - 4 * 3 * wl - 3 * 3) / (-4.0 * wl - 4);
    const int m = int(std::round(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i)
        sizes[i] = i < m ? wl : wu;
    return sizes;
}

// One box pass along rows (or columns) of premultiplied pixels, edges extended.
void boxPass(const QImage &src, QImage &dst, int r, bool horizontal)
{
    // src and dst must be different images of the same size and format: the sliding sum still
    // reads source pixels behind the one being written, and the stride of src is used for both.
    const int w = src.width(), h = src.height();
    const int len = horizontal ? w : h, lines = horizontal ? h : w;
    const int stride = int(src.bytesPerLine() / 4);
    const auto *in = reinterpret_cast<const QRgb *>(src.constBits());
    auto *out = reinterpret_cast<QRgb *>(dst.bits());
    const int step = horizontal ? 1 : stride;
    const int d = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        const int base = horizontal ? l * stride : l;
        auto at = [&](int i) { return in[base + std::clamp(i, 0, len - 1) * step]; };
        int sa = 0, sr = 0, sg = 0, sb = 0;
        for (int i = -r; i <= r; ++i) {
            const QRgb p = at(i);
            sa += qAlpha(p);
            sr += qRed(p);
            sg += qGreen(p);
            sb += qBlue(p);
        }
        for (int i = 0; i < len; ++i) {
            // Adding r, which is half of d rounded down, rounds to the nearest value: with r = 1 a
            // sum of 5 gives 6 / 3 = 2.
            out[base + i * step] = qRgba((sr + r) / d, (sg + r) / d, (sb + r) / d, (sa + r) / d);
            // The window moves by one pixel, gaining one on the far side and losing one on the
            // near side, so the cost per pixel does not depend on r.
            const QRgb add = at(i + r + 1), drop = at(i - r);
            sa += qAlpha(add) - qAlpha(drop);
            sr += qRed(add) - qRed(drop);
            sg += qGreen(add) - qGreen(drop);
            sb += qBlue(add) - qBlue(drop);
        }
    }
}

} // namespace

bool Values::isNeutral() const
{
    return std::all_of(v.begin(), v.end(), [](int x) { return x == 0; });
}

QImage tune(const QImage &picture, const Values &values, double scale)
{
    QImage img = argb(picture);
    if (values.isNeutral() || img.isNull())
        return img;
    Tuner tuner(values);
    // Runs the stages before Sharpness; those after it follow once the sharpening is done.
    tuner.select(Brightness, Sharpness);
    tuner.run(img);
    if (tuner.t[Sharpness] != 0.f) {
        // Unsharp mask: away from a blurred copy to sharpen, towards it to soften.
        const QImage soft = gaussianBlur(img, std::max(1.0, 3.0 * scale));
        const float x = tuner.t[Sharpness];
        // Softening stops at -1, where mix returns exactly the blurred value. Sharpening goes to
        // 1.5: a channel of 120 over a blurred 100 becomes 120 + 1.5 × 20 = 150.
        const float amount = x > 0 ? x * 1.5f : x;
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(soft.constScanLine(y));
            for (int i = 0; i < img.width(); ++i) {
                const QRgb p = line[i], q = b[i];
                auto mix = [&](int c, int s) { return std::clamp(int(std::lround(c + amount * (c - s))), 0, 255); };
                line[i] = qRgba(mix(qRed(p), qRed(q)), mix(qGreen(p), qGreen(q)), mix(qBlue(p), qBlue(q)), qAlpha(p));
            }
        }
    }
    tuner.select(Fade, AdjustCount);
    tuner.run(img);
    return img;
}

// A name's position in this list is the index that filter switches on, so the two must change
// together.
const QStringList &filterNames()
{
    static const QStringList names = {
        QStringLiteral("None"),          QStringLiteral("Grayscale"), QStringLiteral("Sepia"), QStringLiteral("Invert"),
        QStringLiteral("Vintage"),       QStringLiteral("Warm"),      QStringLiteral("Cool"),  QStringLiteral("Fade"),
        QStringLiteral("High Contrast"), QStringLiteral("Noir")};
    return names;
}

QImage filter(const QImage &picture, int index)
{
    QImage img = argb(picture);
    auto gray = [](const Rgb &c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
    // Bright colours exceed 1 here (white gives a red of 1.351); they are clamped only when the
    // pixel is stored.
    auto sepia = [](const Rgb &c) {
        return Rgb{0.393f * c.r + 0.769f * c.g + 0.189f * c.b, 0.349f * c.r + 0.686f * c.g + 0.168f * c.b,
                   0.272f * c.r + 0.534f * c.g + 0.131f * c.b};
    };
    switch (index) {
    case 1: // Grayscale
        eachPixel(img, [&](Rgb &c) { c.r = c.g = c.b = gray(c); });
        break;
    case 2:
        eachPixel(img, [&](Rgb &c) { c = sepia(c); });
        break;
    case 3: // Invert
        eachPixel(img, [](Rgb &c) { c = {1 - c.r, 1 - c.g, 1 - c.b}; });
        break;
    case 4: // Vintage: half sepia, lifted blacks, a warm cast
        eachPixel(img, [&](Rgb &c) {
            const Rgb s = sepia(c);
            c = {(c.r + s.r) / 2 * 0.85f + 0.1f, (c.g + s.g) / 2 * 0.85f + 0.07f, (c.b + s.b) / 2 * 0.85f + 0.03f};
        });
        break;
    case 5: // Warm
        eachPixel(img, [](Rgb &c) { c = {c.r * 1.1f + 0.04f, c.g * 1.02f, c.b * 0.88f}; });
        break;
    case 6: // Cool
        eachPixel(img, [](Rgb &c) { c = {c.r * 0.88f, c.g * 1.02f, c.b * 1.1f + 0.04f}; });
        break;
    case 7: // Fade: less saturated, towards a light grey
        eachPixel(img, [&](Rgb &c) {
            const float y = gray(c);
            c = {(y + (c.r - y) * 0.7f) * 0.8f + 0.12f, (y + (c.g - y) * 0.7f) * 0.8f + 0.12f,
                 (y + (c.b - y) * 0.7f) * 0.8f + 0.12f};
        });
        break;
    case 8: // High Contrast
        eachPixel(img, [](Rgb &c) {
            // Values up to 0.1875 end at black and those from 0.8125 at white.
            c = {(c.r - 0.5f) * 1.6f + 0.5f, (c.g - 0.5f) * 1.6f + 0.5f, (c.b - 0.5f) * 1.6f + 0.5f};
        });
        break;
    case 9: // Noir: grey with deep blacks
        eachPixel(img, [&](Rgb &c) {
            // A grey of 0.2 or less ends at black: (0.2 - 0.5) × 1.5 + 0.45 = 0.
            const float y = (gray(c) - 0.5f) * 1.5f + 0.45f;
            c = {y, y, y};
        });
        break;
    // Index 0 and any unknown index return the converted copy unchanged.
    default:
        break;
    }
    return img;
}

QImage gaussianBlur(const QImage &picture, double radius)
{
    if (radius < 0.5 || picture.isNull())
        return argb(picture);
    // Averaging premultiplied pixels weights each colour by its alpha, so the hidden colour of
    // transparent pixels does not bleed into the edges.
    QImage a = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage b(a.size(), a.format());
    // Each round goes from a to b along the rows and back to a along the columns, so a holds the
    // result even when a box of width 1 is skipped.
    for (int box : boxesForGauss(radius / 2)) {
        const int r = (box - 1) / 2;
        if (r <= 0)
            continue;
        boxPass(a, b, r, true);
        boxPass(b, a, r, false);
    }
    return a.convertToFormat(QImage::Format_ARGB32);
}

QImage pixelate(const QImage &picture, int block)
{
    QImage img = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    block = std::max(1, block);
    if (block == 1 || img.isNull())
        return img.convertToFormat(QImage::Format_ARGB32);
    for (int by = 0; by < img.height(); by += block) {
        for (int bx = 0; bx < img.width(); bx += block) {
            // Blocks at the right and bottom edges are cut to the picture: a width of 10 with
            // blocks of 4 gives 4, 4 and 2. The average divides by the real pixel count.
            const int ex = std::min(bx + block, img.width()), ey = std::min(by + block, img.height());
            // 64 bits, because 255 times the pixels of a very large block exceeds an int.
            qint64 sa = 0, sr = 0, sg = 0, sb = 0;
            for (int y = by; y < ey; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = bx; x < ex; ++x) {
                    sa += qAlpha(line[x]);
                    sr += qRed(line[x]);
                    sg += qGreen(line[x]);
                    sb += qBlue(line[x]);
                }
            }
            const qint64 n = qint64(ex - bx) * (ey - by);
            const QRgb avg = qRgba(int(sr / n), int(sg / n), int(sb / n), int(sa / n));
            for (int y = by; y < ey; ++y) {
                auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
                std::fill(line + bx, line + ex, avg);
            }
        }
    }
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace ImageTune
