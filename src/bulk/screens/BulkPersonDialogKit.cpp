/*
 * Builds the parts from which a bulk dialog is put together: a title row, texts, dividers, buttons
 * and a footer, and finally the popup that holds them. A caller makes the title and the body first
 * and passes both to the dialog function, which places them in a popup over the host window but
 * does not open it. The buttons come back unconnected, so each dialog wires their clicks itself.
 * No state is kept here between calls.
 */
#include "bulk/screens/BulkPersonDialogKit.h"

#include "bulk/screens/BulkEditPickerDialogs.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace BulkDialogKit {

QWidget *titleRow(int iconKind, const QString &title, const QString &subtitle, QWidget *trailing)
{
    auto [row, layout] = Boxes::namedRow(QStringLiteral("popupTitle"), {0, 0, 0, 0}, 10);
    auto *badge = new QLabel;
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(MyIcons::icon(MyIcons::Kind(iconKind), Qt::black, 18).pixmap(18, 18));
    // The radius is half of the fixed 32 pixel side, which makes the square badge a circle; change
    // the two together.
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 16px;").arg(MyColors::css(MyColors::color_attention())));
    layout->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    MyText::Options big;
    big.size = 15;
    big.bold = true;
    big.color = MyColors::text_always_white();
    auto *head = new MyText(title, big);
    head->setObjectName(QStringLiteral("dialogTitle"));
    texts->addWidget(head);
    // A blank subtitle adds no label at all, so the title stands alone beside the badge instead of
    // above an empty line.
    if (!subtitle.trimmed().isEmpty()) {
        MyText::Options small;
        small.size = 11.5;
        small.color = MyColors::withAlpha(MyColors::text_always_white(), 0.65);
        auto *sub = new MyText(subtitle, small);
        sub->setObjectName(QStringLiteral("dialogSubtitle"));
        sub->setWordWrap(false);
        texts->addWidget(sub);
    }
    // The stretch of 1 gives the texts the spare width, which pushes a trailing widget to the far
    // end of the row.
    layout->addLayout(texts, 1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

QPushButton *button(const QString &text, const QString &objectName, const QColor &background, const QColor &foreground,
                    std::optional<MyIcons::Kind> icon)
{
    QPushButton *b = BulkEditPickers::dialogButton(text, objectName, background, foreground, icon);
    // Tab can reach the button but a mouse click does not move the focus to it, so whatever held
    // the keyboard focus keeps it.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QPushButton *cancelButton()
{
    return button(QStringLiteral("انصراف"), QStringLiteral("dialogCancel"), Qt::transparent,
                  MyColors::withAlpha(MyColors::text_always_white(), 0.75));
}

QPushButton *clearButton(const QString &text)
{
    return button(text, QStringLiteral("dialogClear"), Qt::transparent, QColor(0xff, 0x6e, 0x6a));
}

QPushButton *confirmButton()
{
    return button(QStringLiteral("تایید"), QStringLiteral("dialogConfirm"), MyColors::color_attention(), Qt::black,
                  MyIcons::Kind::Check);
}

QWidget *footer(const QList<QPushButton *> &buttons, int top)
{
    auto *row = new QWidget;
    auto *layout = Boxes::row(row, {0, top, 0, 0}, 8);
    // The stretch has to come before the buttons: it takes the spare width and leaves them
    // together at the end of the line.
    layout->addStretch(1);
    for (QPushButton *b : buttons)
        layout->addWidget(b);
    return row;
}

// Returns the three buttons so that the caller can connect them; until it does, clicking one has
// no effect on the dialog.
CancelClearConfirm addCancelClearConfirm(QBoxLayout *column)
{
    CancelClearConfirm row{cancelButton(), clearButton(), confirmButton()};
    column->addWidget(footer({row.cancel, row.clear, row.confirm}));
    return row;
}

// A null context falls back to the program's main window, so callers may pass none.
QWidget *host(QWidget *context) { return context && context->window() ? context->window() : Common::hostWindow(); }

MyText *text(const QString &text, qreal size, bool bold, const QColor &color, const QString &objectName)
{
    MyText::Options o;
    o.size = size;
    o.bold = bold;
    o.color = color;
    auto *label = new MyText(text, o);
    label->setWordWrap(true);
    label->setAutoFillBackground(false);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(MyColors::css(QColor(255, 255, 255, 36))));
    return line;
}

MyPopupDialog *dialog(QWidget *context, QWidget *title, QWidget *body, int width, std::function<void()> onDismiss)
{
    auto *d = new MyPopupDialog(host(context));
    d->setContent(title, body, width, width);
    // The overload for a once-given answer comes through here too, with a callback that holds the
    // shared answer and so keeps it alive as long as the popup keeps the callback.
    d->setOnDismiss(std::move(onDismiss));
    return d;
}

} // namespace BulkDialogKit
