#pragma once

#include "labels/screens/LabelCanvas.h"

#include <QList>
#include <QString>
#include <QWidget>

// A stand-in for the designer around the label canvas: it owns the template, applies each
// callback with the designer's limits (positions kept in the content area, sizes at least
// 4 × 3 mm, turns between −180 and 180 degrees), records the calls and hands the canvas the new
// state, as the designer does at every redraw.
class LabelCanvasHost : public QWidget
{
public:
    struct Call
    {
        QString name; // "select", "move", "hide", "rotate", "resize", "remove"
        int position = -1; // -1: none (a cleared selection)
        double a = 0, b = 0;
    };

    explicit LabelCanvasHost(MyPaper paper = {}, LabelTemplateLayout layout = LabelTemplateLayout::initial(),
                             QWidget *parent = nullptr);

    _LabelCanvas *canvas() const { return m_canvas; }
    MyPaper paper;
    LabelTemplateLayout layout;
    std::optional<int> selected;
    QList<Call> calls;
    int dragsStarted = 0, dragsFinished = 0;

    double contentWidth() const;
    double contentHeight() const;
    // Hands the canvas the current state.
    void redraw();

private:
    LabelTemplateElement &at(int i) { return layout.elements[i]; }
    bool valid(int i) const { return i >= 0 && i < layout.elements.size(); }
    _LabelCanvas *m_canvas;
};
