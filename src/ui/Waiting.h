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
    // Shows the progress line at done of total (total 0 hides it).
    std::function<void(int done, int total)> progress;
    QPointer<QWidget> layer;
};

// The program's one modal wait overlay: it covers the whole window and takes every click.
class Waiting
{
public:
    static Waiting &_shared();

    void show(QWidget *context, bool canselable, const QString &text, bool showCircleProgress = true);
    // The overlay of work that can be stopped: a progress line under the text and the button
    // "انصراف", which calls onCancel (the caller hides the overlay once its work has stopped).
    void showCancellable(QWidget *context, const QString &text, bool showCircleProgress,
                         std::function<void()> onCancel);
    void setProgress(int done, int total);
    void hide();
    bool isShown() const;
    QWidget *overlay() const;

    static LoadingScreenController showOverlay(bool canselable, QWidget *context, bool showCircleProgress,
                                               const QString &text, std::function<void()> onCancel = {});

private:
    std::optional<LoadingScreenController> m_controller;
    QPointer<QWidget> m_overlay;
};
