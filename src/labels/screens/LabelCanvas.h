#pragma once

#include "pdf/LabelTemplateLayout.h"
#include "pdf/MyPaper.h"

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QHash>
#include <QImage>
#include <QTransform>
#include <QLineF>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QGraphicsRectItem;
class QGraphicsScene;
class QVariantAnimation;
class _CanvasElement;
class _LabelCanvas;

// The millimetre grid behind the label: a 1-pixel line every 5 mm (at least every 10 pixels),
// counted from the label's top-left corner. The lines it works out are kept, and the canvas
// works them out again only when the scale differs from the painter it replaces.
struct _CanvasGridPainter
{
    double pixelsPerMm = 0;

    double step() const;
    QList<QLineF> lines(const QSizeF &size) const;
    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const _CanvasGridPainter &old) const { return pixelsPerMm != old.pixelsPerMm; }
};

// The barcode's stand-in on the canvas: 23 bars of fixed relative widths, centred, as high as
// the box.
struct _BarcodeSample
{
    static const QList<int> &widths();
    static void paint(QPainter &p, const QRectF &box);
};

// One of the three round handles on the corners of the selected element, 44 × 44 pixels at
// any zoom. A press and release without movement is a tap; a movement starts a drag.
class _ElementHandle : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(double diameter READ diameter WRITE setDiameter)
public:
    enum class Icon { Close, RotateRight, OpenInFull };

    _ElementHandle(Icon icon, const QString &tooltip, std::function<void()> onTap,
                   std::function<void(QPointF screenPos)> onPanStart,
                   std::function<void(QPointF sceneDelta, QPointF screenPos)> onPanUpdate,
                   std::function<void()> onPanEnd, QGraphicsItem *parent = nullptr);

    Icon icon;
    QString tooltip;
    std::function<void()> onTap;
    std::function<void(QPointF)> onPanStart;
    std::function<void(QPointF, QPointF)> onPanUpdate;
    std::function<void()> onPanEnd;

    // _ElementHandleState: both false whenever the handle is shown anew.
    bool _hovered = false;
    bool _dragging = false;
    void _setHovered(bool hovered);
    void _finishDrag();
    // Shows or hides the handle; a handle shown again starts with both flags false.
    void setShown(bool shown);

    double diameter() const { return m_diameter; }
    void setDiameter(double d);
    QColor fill() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;
    bool sceneEvent(QEvent *e) override;

private:
    void setDragging(bool dragging);
    double m_diameter = 24;
    QVariantAnimation *m_grow = nullptr;
    QPointF m_pressScreen;
    bool m_pressed = false;
};

// The element's body: its unscaled, unturned box takes every press, while its frame and sample
// are drawn scaled and turned about its centre.
class _CanvasElementBody : public QGraphicsItem
{
public:
    explicit _CanvasElementBody(_CanvasElement *owner);
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override;

    // The unscaled box (w × h pixels) and what its scaled, turned drawing covers.
    void setBox(QSizeF box, QRectF drawnBox);

    QSizeF size;
    QRectF drawn;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *e) override;
    bool sceneEvent(QEvent *e) override;

private:
    void endDrag();
    _CanvasElement *m_owner;
    QPointF m_pressScreen;
    bool m_pressed = false;
    bool m_dragging = false;
};

// One visible element of the layout: a view box at the element's place with room around the
// body for its turned, scaled drawing and its handles. It is kept across redraws and updated
// in place; distances it reports are pixels of the canvas scale.
class _CanvasElement : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit _CanvasElement(_LabelCanvas *canvas);
    ~_CanvasElement() override;

    LabelTemplateElement element;
    double pixelsPerMm = 1;
    double originX = 0, originY = 0;
    bool selected = false;
    std::function<void()> onTap;
    std::function<void(double dx, double dy)> onMove;
    std::function<void()> onHide;
    std::function<void(double degrees)> onRotate;
    std::function<void(double dw, double dh)> onResize;
    std::function<void(QPoint screenPos)> onContextMenu;

    // Takes the element's new values; redraws only what changed.
    void setElement(const LabelTemplateElement &e, double s, double ox, double oy, bool isSelected);
    // Draws the body and handles again, as after a change of theme.
    void refresh();

    // The geometry of the Part's formulas, in the canvas's scene pixels.
    double w() const { return m_w; }
    double h() const { return m_h; }
    double gx() const { return m_gx; }
    double gy() const { return m_gy; }
    QPointF centre() const { return QPointF(m_gx + m_w / 2, m_gy + m_h / 2); } // in the view box
    QPointF handlePosition(bool right, bool bottom) const; // top-left of the handle's target
    _ElementHandle *handle(int corner) const { return m_handles[corner]; } // 0 hide, 1 turn, 2 size

    static QString _sample(const LabelTemplateElement &e);
    static Qt::Alignment _alignment(const QString &alignment);

    // _CanvasElementState
    _CanvasElementBody *_bodyKey = nullptr;
    std::optional<double> _lastAngle;
    std::optional<double> _angleAt(QPointF globalPoint) const;
    void _startRotation(QPointF globalPoint);
    void _updateRotation(QPointF globalPoint);

    QRectF boundingRect() const override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { }

    // The frame and sample of the body, w × h at the origin, unscaled and unturned.
    void paintBody(QPainter &p) const;

private:
    friend class _CanvasElementBody;
    void placeHandles();
    void dragStarted();
    void dragFinished();

    _LabelCanvas *m_canvas;
    double m_w = 0, m_h = 0, m_gx = 24, m_gy = 24;
    _ElementHandle *m_handles[3] = {};
    // The text sample's face and measured size, kept while text and font stay.
    QString m_text;
    QFont m_font;
    QSizeF m_textSize;
};

// The designer's working label at the largest scale that fits, on a millimetre grid, with the
// content frame and every visible element; taps, drags, keys and the context menu become the
// owner's callbacks in millimetres and degrees. It holds nothing of the template: the owner
// applies each change and hands the new state back through setState.
class _LabelCanvas : public QGraphicsView
{
    Q_OBJECT
public:
    explicit _LabelCanvas(QWidget *parent = nullptr);
    ~_LabelCanvas() override;

    // The designer's callbacks; a position is the index in the whole element list.
    std::function<void(std::optional<int> position)> onSelect;
    std::function<void(int position, double dxMm, double dyMm)> onMove;
    std::function<void(int position)> onHide;
    std::function<void(int position, double degrees)> onRotate;
    std::function<void(int position, double dwMm, double dhMm)> onResize;
    // Delete and the context menu's "حذف مورد".
    std::function<void(int position)> onRemove;

    // The owner's state at every redraw: items are updated in place, none rebuilt.
    void setState(const MyPaper &paper, const LabelTemplateLayout &layout, std::optional<int> selectedIndex);

    const MyPaper &paper() const { return m_paper; }
    std::optional<int> selectedIndex() const { return m_selected; }

    // Fitting: pixels per millimetre of a label in a space of that size.
    static double fitScale(QSizeF space, double lableWidth, double lableHeight);
    // A width or height that is not a finite number above 0 is drawn as 1 mm.
    static double usableMm(double mm);
    double pixelsPerMm() const { return m_s; }
    QSizeF labelSize() const { return m_labelSize; } // pixels at the fitted scale
    QRectF contentRect() const; // the content frame, in scene pixels from the label's corner
    const QGraphicsRectItem *contentFrame() const { return m_frame; }
    double gridStep() const { return m_grid.step(); }
    int gridPaints() const { return m_gridPaints; }
    int paints() const { return m_paints; }

    // The element view of a position, or null when that element is hidden or absent.
    _CanvasElement *elementView(int position) const;
    int visibleCount() const;

    // Zoom over the fitted scale, 1 to 8.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom, std::optional<QPoint> anchor = std::nullopt);
    static constexpr double maxZoom = 8;

    // Viewport pixels of a point given in pixels from the label's top-left corner, at the
    // current zoom and scroll.
    QPoint viewPointOf(QPointF labelPoint) const;

signals:
    // A drag on an element or a handle begins and ends: the owner makes one undo step of it.
    void dragStarted();
    void dragFinished();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void drawBackground(QPainter *p, const QRectF &rect) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class _CanvasElement;
    friend class _CanvasElementBody;
    void relayout();
    void applyState();
    void rebuildBackground();
    // The label's shadow, paper, grid and edge where they meet `exposed` (scene pixels).
    void paintBackground(QPainter &p, const QRectF &exposed) const;
    void showElementMenu(_CanvasElement *view, QPoint screenPos);
    void beginDrag();
    void endDrag();
    bool selectNeighbour(bool next);
    int positionOf(const _CanvasElement *view) const;

    MyPaper m_paper;
    LabelTemplateLayout m_layout;
    std::optional<int> m_selected;

    QGraphicsScene *m_scene;
    QGraphicsRectItem *m_frame;
    // Element views by the field's key and the element's rank among those of that key.
    QHash<QPair<QString, int>, _CanvasElement *> m_views;
    QList<_CanvasElement *> m_byPosition; // null for hidden elements

    double m_s = 1;
    QSizeF m_labelSize;
    double m_zoom = 1;
    _CanvasGridPainter m_grid;
    QList<QLineF> m_gridLines;
    QSizeF m_backgroundSize;
    bool m_backgroundBuilt = false;
    int m_gridPaints = 0;
    int m_paints = 0;
    bool m_inDrag = false;
    QColor m_accent;
    // The viewport's background as last drawn, with the transform and colour it was drawn in.
    QImage m_keptBackground;
    QRect m_keptArea; // the viewport in the window
    QTransform m_keptTransform;
    QColor m_keptBackdrop;

public:
    // Tests: the background drawn at every paint instead of copied from the kept one.
    static inline bool _drawBackgroundStraight = false;
};
