#pragma once

#include "bulk/BulkEditPickers.h"
#include "core/MyIcons.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class MyPopupDialog;
class QPushButton;
class QWidget;

// A chip of the pickers: the emoji and the name, chosen in the attention colour; it takes the
// focus by Tab and is tapped by Space as well as by the pointer.
class QPainter;

class BulkEditChip : public QAbstractButton
{
    Q_OBJECT
public:
    BulkEditChip(const QString &text, QWidget *parent = nullptr);

    // A black check mark before the text while chosen (the multi-choice chips).
    void setCheckMark(bool on) { m_checkMark = on; }
    // A 14 x 14 disc of the colour before the text, with a thin black border.
    void setSwatch(const QColor &color) { m_swatch = color; }

    QSize sizeHint() const override;

    // A chip's rounded ground, in the attention colour while chosen, and its ring while it has
    // the focus; gives the ink of its text and marks (black on a chosen chip, else white).
    static QColor paintGround(QPainter &p, const QRect &rect, bool chosen, bool focused);
    // A chip's text and manners: checkable, reached by Tab and tapped by Space, of the chips'
    // font and as wide as it needs.
    static void prepare(QAbstractButton *chip, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_checkMark = false;
    std::optional<QColor> m_swatch;
};

// The modal pickers over a grid for the fields whose values are ids. Each opens at once and
// calls `answer` once: with the new value text, or with none when the user cancels (the
// "انصراف" button, Esc or a tap outside). They return the dialog.
namespace BulkEditPickers {

using Answer = std::function<void(const std::optional<QString> &value)>;

// The grids' dialog button: a 32-high pill in the given colours with an optional sign, its
// focus drawn as a ring of the ink.
QPushButton *dialogButton(const QString &text, const QString &objectName, const QColor &background, const QColor &ink,
                          std::optional<MyIcons::Kind> icon = std::nullopt);

// "0|0" for "بدون گروه", main + "|" + sub at the tap of a sub-group chip.
MyPopupDialog *pickGroup(QWidget *context, qint64 mainId, qint64 subId, Answer answer);
// "#" + the ids in the order they were chosen joined by "#" + "#"; "" for none or "حذف همه".
MyPopupDialog *pickTags(QWidget *context, const QString &current, Answer answer);
// encodeAttrs of the chosen values; attributes the product no longer lists are kept as they are.
MyPopupDialog *pickAttributes(QWidget *context, const QString &current, qint64 productId, Answer answer);

} // namespace BulkEditPickers
