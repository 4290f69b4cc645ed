#pragma once

#include "db/ImageEdit.h"

#include <QImage>
#include <QTransform>
#include <QWidget>

// The picture of the image editor as it will come out, with the interaction of the open tool:
// on the main bar the layers can be tapped, dragged and turned or scaled by their corner
// handle; with the paint tools the pointer draws, erases, or moves and zooms the view.
// Every finished gesture hands a new edit to the page through `committed`.
class ImageEditorCanvas : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Main, Paint, View };

    explicit ImageEditorCanvas(QWidget *parent = nullptr);

    // The finished picture at the view's scale, the size it has at full scale and the map from
    // its full-scale pixels to those of the opened picture.
    void setPicture(const QImage &preview, const QSizeF &fullShown, const QTransform &shownToPicture);
    const QImage &preview() const { return m_preview; }
    void setState(const ImageEdit::State &state);
    // Shown in the middle while there is no picture (preparing, or unreadable).
    void setMessage(const QString &text);
    const QString &message() const { return m_message; }
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    struct PaintSettings
    {
        ImageEdit::Paint tool = ImageEdit::Paint::Free;
        QColor color = QColor(0xe5, 0x39, 0x35);
        double width = 6; // on the screen
        double opacity = 1;
        bool fill = false;
    };
    void setPaintSettings(const PaintSettings &settings);
    const PaintSettings &paintSettings() const { return m_paint; }

    int selectedLayer() const { return m_selected; } // layer id, 0 none
    void select(int layerId);

    // Where the picture is drawn, and the maps between the widget and the opened picture.
    QRectF pictureRect() const;
    QTransform widgetToPicture() const;
    QTransform pictureToWidget() const { return widgetToPicture().inverted(); }
    // The rotate-and-scale handle of the selected layer, in widget coordinates.
    QPointF handlePos() const;

    // Pixels of the opened picture per pixel of the screen.
    double pictureUnitsPerPixel() const;
    double zoom() const { return m_zoom; }
    void resetView();

signals:
    void committed(const ImageEdit::State &state);
    void selectionChanged(int layerId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Drag { None, Pan, Move, Turn, Draw, Erase };
    void finishPolygon();
    ImageEdit::Layer liveStroke() const;

    QImage m_preview;
    QString m_message;
    QSizeF m_fullShown;
    QTransform m_shownToPicture;
    ImageEdit::State m_state;
    Mode m_mode = Mode::Main;
    PaintSettings m_paint;
    int m_selected = 0;
    double m_zoom = 1;
    QPointF m_pan;

    Drag m_drag = Drag::None;
    QPointF m_pressWidget, m_lastWidget;
    ImageEdit::Layer m_pressLayer;
    QList<QPointF> m_points; // the stroke being drawn, in the opened picture's coordinates
    bool m_changed = false;
};
