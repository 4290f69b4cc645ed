#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class AnimatedClipRect;

// A titled section that opens and closes; the screen frames lay sections out side by side.
class MyExpandLayout : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool initialStateOpen = true;
        std::function<void(bool open)> onExpansionChanged;
        std::function<void()> rightBtnWork;
        bool manage_color = false;
        bool single_view_in_row = false;
        double radios = 15;
        std::optional<QColor> head_color; // none: the dark primary colour
        std::optional<QColor> bg_color; // none: the light background colour
        std::optional<QColor> title_color; // none: the attention colour
    };

    MyExpandLayout(const QList<QWidget *> &children, const QString &title, const Options &options,
                   QWidget *parent = nullptr);
    MyExpandLayout(const QList<QWidget *> &children, const QString &title, QWidget *parent = nullptr)
        : MyExpandLayout(children, title, Options{}, parent)
    { }

    bool isOpen() const { return m_open; }
    void toggle();
    bool singleViewInRow() const { return m_opt.single_view_in_row; }
    double radius() const { return m_opt.radios; }
    // The content's bottom corners, one pixel inside the section's.
    double contentRadius() const { return m_opt.radios - 1; }
    QWidget *header() const { return m_header; }
    QWidget *content() const { return m_content; }
    QToolButton *moreButton() const { return m_more; }
    // The background given to the child at an index with manage_color.
    QColor childBackground(int index) const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showArrow();

    Options m_opt;
    bool m_open;
    QWidget *m_header = nullptr;
    QLabel *m_arrow = nullptr;
    QToolButton *m_more = nullptr;
    QWidget *m_content = nullptr;
    AnimatedClipRect *m_clip = nullptr;
    QList<QColor> m_childColors;
};
