#pragma once

#include "core/MyIcons.h"

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <array>
#include <functional>
#include <optional>
#include <utility>

struct MyBtnOptions
{
    std::optional<MyIcons::Kind> icon{};
    std::optional<QColor> text_color{};
    double text_size = 14;
    int type = 1;
    // A long caption wraps onto more lines in the width the layout gives, centred, and the
    // button grows to hold them; otherwise the caption stays on one line.
    bool wrap = false;
};

// The program's text button in six styles (type 1 … 6); any other type shows nothing.
class MyBtn : public QPushButton
{
    Q_OBJECT
public:
    using Options = MyBtnOptions;

    MyBtn(std::function<void()> action, const QString &text, const Options &options = Options{},
          QWidget *parent = nullptr);

    int type() const { return m_opt.type; }
    std::optional<MyIcons::Kind> glyph() const { return m_opt.icon; }
    QColor textColor() const { return m_textColor; }
    void click() { QPushButton::click(); }
    const std::function<void()> &onClick() const { return m_action; }

    bool hasHeightForWidth() const override { return m_opt.wrap || QPushButton::hasHeightForWidth(); }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect captionRect(const QRect &inside) const;

    std::function<void()> m_action;
    Options m_opt;
    QColor m_textColor;
    // A wrapped caption's heights at the last few widths asked, for this caption and font.
    mutable QString m_hfwText;
    mutable QFont m_hfwFont;
    mutable std::array<std::pair<int, int>, 4> m_hfwHeights{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    mutable int m_hfwNext = 0;
};

// The small icon button at the end of list rows (three vertical dots unless told otherwise).
class MyIconButtonSmall : public QToolButton
{
    Q_OBJECT
public:
    explicit MyIconButtonSmall(std::function<void()> action, const QIcon &icon = QIcon(), QWidget *parent = nullptr);
};
