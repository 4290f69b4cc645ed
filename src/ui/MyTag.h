#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// A pill-shaped chip: type 1 the selection chip (blue, optional check, close icon, icon and
// emoji), type 2 a compact coloured chip, any other type takes no space.
class MyTag : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        int type = 1;
        std::function<void()> onTagPressed;
        std::function<void()> onTagLongPressed;
        std::function<void()> onCloseIconPressed;
        bool showCloseIcon = true;
        bool isSelected = false;
        QIcon icon;
        QString icon_as_widget; // an emoji, shown after the name
        std::optional<QColor> bg_color;
    };

    MyTag(const QString &name, const Options &options, QWidget *parent = nullptr);
    explicit MyTag(const QString &name, QWidget *parent = nullptr) : MyTag(name, Options{}, parent) { }

    static QColor selectionBlue() { return QColor(QStringLiteral("#3159e6")); }
    // The text of a chip outlined in selectionBlue: the blue itself is too faint on a dark
    // page (2.7 : 1) and only just readable on the grey one, so a lighter or deeper shade.
    static QColor selectionText();
    // The chips of `ids` in list order, flowing right to left in a row named `objectName`;
    // none for an empty list. `make` makes each id's chip.
    static QWidget *flowRow(const QString &objectName, const QList<qint64> &ids,
                            const std::function<MyTag *(qint64 id)> &make);
    QColor textColor() const { return m_textColor; }
    QToolButton *closeButton() const { return m_close; }
    QLabel *emojiBox() const { return m_emoji; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    // A right click (or the menu key on a focused chip) does what a long press does.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Options m_opt;
    QColor m_border;
    QColor m_fill; // tinted into the chip; the outline may be a stronger shade of it
    QColor m_textColor;
    QToolButton *m_close = nullptr;
    QLabel *m_emoji = nullptr;
    bool m_pressed = false;
    bool m_long = false;
    int m_longTimer = 0;
};

// One product tag as the selector shows it; the selector flips isSelected in place.
struct Tags
{
    qint64 id = 0;
    QString name;
    bool isSelected = false;
    QString emoji;
};
