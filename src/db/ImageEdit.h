#pragma once

#include "core/ImageTune.h"
#include "core/UndoHistory.h"
#include "db/ImageCrop.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QTransform>

// The whole edit of the image editor as one value: the layers drawn over the picture, the
// tune, filter and blur of the picture, and its crop and rotation. The editor keeps a history
// of these values for undo and redo and flattens the last one only when the user confirms.
//
// Layers live in the pixel coordinates of the opened picture (before turning and cropping),
// so they turn, mirror and crop with it. Each layer draws its content around its own origin,
// placed at `pos`, turned by `angle` degrees clockwise and scaled by `scale`.
namespace ImageEdit {

// The drawing tools, in the order of the paint bar.
// The free arrows are drawn by hand with a head at the stroke's start, end or both; the three
// custom shapes (a star, a heart, a triangle) fill the box between two corners as the
// rectangle does.
enum class Paint {
    MoveZoom,
    Free,
    Arrow,
    FreeArrowStart,
    FreeArrowEnd,
    FreeArrowBoth,
    Line,
    Rectangle,
    Circle,
    Dashed,
    DashDot,
    Hexagon,
    Polygon,
    Custom1,
    Custom2,
    Custom3,
    Pixelate,
    Blur,
    Eraser
};

// Text background: none, a box in the text's colour, a dark translucent box.
enum class TextBackground { None, Filled, Translucent };

struct Layer
{
    enum Kind { Stroke, Text, Emoji };
    Kind kind = Stroke;
    int id = 0;
    QPointF pos;
    double angle = 0;
    double scale = 1;
    bool mirror = false; // drawn mirrored, so that it reads right on a mirrored picture

    // Strokes: the tool and its points around the origin (two corners for the box shapes).
    Paint tool = Paint::Free;
    QList<QPointF> points;
    QColor color = Qt::red;
    double width = 4;
    double opacity = 1;
    bool fill = false;

    // Text and emoji.
    QString text;
    QString family;
    double fontSize = 32;
    Qt::Alignment align = Qt::AlignHCenter;
    TextBackground background = TextBackground::None;

    bool operator==(const Layer &) const = default;
};

struct State
{
    QList<Layer> layers;
    ImageTune::Values tune;
    int filter = 0;
    int blur = 0; // Gaussian radius in pixels of the opened picture
    ImageCrop::Edit crop;
    int nextId = 1;

    bool operator==(const State &) const = default;
};
using History = UndoHistory<State>;

bool fillable(Paint tool);
// The tools that paint an effect of the picture under the stroke.
bool isCensor(Paint tool);

// Local content to the opened picture's coordinates.
QTransform layerTransform(const Layer &layer);
// The area a layer covers, in its own coordinates (strokes: the drawn outline).
QPainterPath localShape(const Layer &layer);
QRectF localBounds(const Layer &layer);
// The covered area in the opened picture's coordinates.
QPainterPath shape(const Layer &layer);

// Builds a stroke from points in the opened picture's coordinates; its origin is the centre of
// their bounding box.
Layer makeStroke(Paint tool, const QList<QPointF> &points, const QColor &color, double width, double opacity,
                 bool fill);

// The topmost layer covering a point (opened picture's coordinates), or -1.
int layerAt(const State &state, const QPointF &point, double slack = 0);
int indexOf(const State &state, int id);
// Removes the strokes that a path (already widened) touches; text and emoji stay.
State erase(const State &state, const QPainterPath &area);

// Draws one layer (not a censor stroke) with the painter already in the opened picture's
// coordinates.
void paintLayer(QPainter &painter, const Layer &layer);

// The picture's own changes (tune, filter, blur) on a copy that is `scale` times the opened
// picture's size.
QImage adjusted(const QImage &picture, const State &state, double scale = 1.0);
// The layers drawn over an adjusted picture of `scale` times the opened size.
QImage composite(const QImage &adjustedPicture, const State &state, double scale = 1.0);
// Everything: adjusted, layers, then turned and cropped.
QImage render(const QImage &picture, const State &state);

// Size of the finished picture.
QSize shownSize(const QSize &picture, const ImageCrop::Edit &edit);
// From the finished (turned and cropped) picture's pixels to the opened picture's.
QTransform shownToPicture(const QSize &picture, const ImageCrop::Edit &edit);

} // namespace ImageEdit
