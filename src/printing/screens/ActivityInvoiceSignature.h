#pragma once

#include "core/ScreenHooks.h"
#include "printing/SignatureDrawing.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

class MyBtn;

// The drawing area of the signature pad: a white rounded box that takes mouse, touch and
// stylus input and paints the drawing clipped to its shape.
class SignatureArea : public QWidget
{
    Q_OBJECT
public:
    SignatureArea(SignatureDrawing &drawing, QWidget *parent = nullptr);

    // The size the drawing is captured at, in logical pixels.
    QSize drawingSize() const { return size(); }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    bool event(QEvent *event) override;

private:
    SignatureDrawing &m_drawing;
};

// The pad on which the shop's signature is drawn with a finger, the mouse or a stylus; saving
// stores the drawing as the signature picture and closes the pad with the answer true.
class ActivityInvoiceSignature : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityInvoiceSignature(const ScreenHooks::Args &args = {}, QWidget *parent = nullptr);

    static void install();

    void build();
    void _clear();
    void _save();

    SignatureDrawing &drawing() { return m_drawing; }
    SignatureArea *area() const { return m_area; }
    bool saving() const { return m_saving; }

    // Where the picture is encoded (tests make it fail); the default is the drawing's PNG.
    using Encoder = std::function<std::optional<QByteArray>(const SignatureDrawing &, const QSizeF &, double ratio)>;
    static void setEncoder(Encoder encoder);

private:
    void refreshButtons();

    ScreenHooks::Args m_args;
    SignatureDrawing m_drawing;
    SignatureArea *m_area = nullptr;
    MyBtn *m_clear = nullptr;
    MyBtn *m_save = nullptr;
    QIcon m_saveIcon;
    bool m_saving = false;
};
