#pragma once

#include <QImage>
#include <QStringList>

#include <array>

// The picture-wide changes of the image editor: the tune sliders, the colour filters, the
// Gaussian blur of the whole picture and the pixelation that the paint tools use. Each works
// on a copy and returns it in Format_ARGB32; the alpha channel is kept.
namespace ImageTune {

// The tune sliders, in the order in which they are applied.
enum Adjust { Brightness, Contrast, Saturation, Exposure, Hue, Temperature, Sharpness, Fade, Luminance, AdjustCount };

// Each slider from -100 to +100; 0 leaves the picture unchanged.
struct Values
{
    std::array<int, AdjustCount> v{};

    bool isNeutral() const;
    bool operator==(const Values &) const = default;
};

// `scale` is the size of this picture against the full picture (1 for the full picture, less
// for a preview copy), so that the sharpness radius covers the same part of the picture.
QImage tune(const QImage &picture, const Values &values, double scale = 1.0);

// "None", "Grayscale", "Sepia", "Invert", "Vintage", "Warm", "Cool", "Fade", "High Contrast", "Noir".
const QStringList &filterNames();
QImage filter(const QImage &picture, int index);

// Gaussian blur; radius in pixels of this picture (sigma half of it), approximated by three
// box passes so that the time does not grow with the radius. A radius under 0.5 changes nothing.
QImage gaussianBlur(const QImage &picture, double radius);

// Squares of `block` pixels, each filled with its average colour.
QImage pixelate(const QImage &picture, int block);

} // namespace ImageTune
