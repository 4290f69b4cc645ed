#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class MyText;

// The circular progress indicator: a turning arc in the attention colour, 36 pixels across.
class WaitSpinner : public QWidget
{
public:
    explicit WaitSpinner(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_angle = 0;
};

// The handle of one shown wait overlay.
class LoadingScreenController
{
public:
    std::function<bool()> close;
    std::function<bool(const QString &)> update;
    QPointer<QWidget> layer;
};

// The program's one modal wait overlay: it covers the whole window and takes every click.
class Waiting
{
public:
    static Waiting &_shared();

    void show(QWidget *context, bool canselable, const QString &text, bool showCircleProgress = true);
    void hide();
    bool isShown() const;
    QWidget *overlay() const;

    static LoadingScreenController showOverlay(bool canselable, QWidget *context, bool showCircleProgress,
                                               const QString &text);

private:
    std::optional<LoadingScreenController> m_controller;
    QPointer<QWidget> m_overlay;
};
