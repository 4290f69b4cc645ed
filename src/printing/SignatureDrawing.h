#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>

class QPainter;

// One continuous line of a drawn signature: its points (logical pixels from the drawing area's
// top-left corner) and its width, fixed when the line starts.
struct _SignatureStroke
{
    QList<QPointF> points;
    double width = 4.0;
};

// The drawing of the signature pad: the strokes in the order they were started, the stroke
// each pointer is drawing now (several pointers draw at once, each its own) and a counter
// raised at every change, by which a painter knows it is stale.
class SignatureDrawing
{
public:
    enum class Pointer { Mouse, Touch, Stylus, InvertedStylus, Other };

    // A stylus draws by its pressure, every other pointer 4 wide.
    static double _strokeWidth(Pointer kind, double pressure);

    // A mouse starts a stroke only with exactly its primary button pressed; false otherwise.
    bool _startStroke(int pointerId, Pointer kind, const QPointF &pos, double pressure = 0, bool primaryOnly = true);
    void _continueStroke(int pointerId, const QPointF &pos);
    void _finishStroke(int pointerId);
    void _clear();

    const QList<std::shared_ptr<_SignatureStroke>> &strokes() const { return m_strokes; }
    bool isEmpty() const { return m_strokes.isEmpty(); }
    int changes() const { return m_changes; }

    // Black round-capped lines, a single point as a dot twice the width across; nothing else.
    void paint(QPainter &p) const;
    // The drawing over `size` logical pixels at `pixelRatio`, transparent where nothing was
    // drawn, as PNG; nothing when it cannot be encoded.
    std::optional<QByteArray> toPng(const QSizeF &size, double pixelRatio = 3) const;

private:
    QList<std::shared_ptr<_SignatureStroke>> m_strokes;
    QHash<int, std::shared_ptr<_SignatureStroke>> m_active;
    int m_changes = 0;
};

// What the pad's painter holds: the strokes and the change count it was made at.
class _SignaturePainter
{
public:
    _SignaturePainter(const SignatureDrawing &drawing) : m_drawing(&drawing), m_changes(drawing.changes()) { }
    void paint(QPainter &p) const { m_drawing->paint(p); }
    bool shouldRepaint(const _SignaturePainter &old) const { return old.m_changes != m_changes; }

private:
    const SignatureDrawing *m_drawing;
    int m_changes;
};
