/*
 * Builds three popups for a product's variants: one picks its attributes, one picks a value for
 * each attribute, and one ticks the values whose combinations are to be made. Each keeps its
 * choice in a shared object that the chip handlers change and the confirm handler reads, and
 * answers through a shared Once, with an empty optional for cancel or dismissal. The order of
 * assembly matters: baSkuFrame makes the body, the caller fills its list with chips, and only then
 * does baSkuDialog measure that list and wrap the body in a dialog. The shared objects outlive the
 * function because the handlers hold them.
 */
#include "bulk/screens/BASkuDialogs.h"

#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkPersonDialogKit.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BPPickers.h"
#include "ui/AppFonts.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace {

// Takes the place of the chips in pickValues and generate when the product has no attributes.
const QString baSkuNoAttributes = QStringLiteral("ابتدا برای کالای اصلی ویژگی انتخاب کنید.");

// The dialog kit's button with the dimmed look of a disabled confirm.
QPushButton *baSkuButton(const QString &text, const QString &name, const QColor &background, const QColor &ink,
                         std::optional<MyIcons::Kind> icon = std::nullopt)
{
    QPushButton *button = BulkDialogKit::button(text, name, background, ink, icon);
    // The kit's own style sheet is kept and the disabled rule is added behind it. Of the buttons
    // made here only the confirm of generate is ever disabled.
    button->setStyleSheet(button->styleSheet()
                          + QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
                                .arg(MyColors::css(QColor(255, 255, 255, 30)),
                                     MyColors::css(MyColors::withAlpha(MyColors::text_always_white(), 0.45))));
    return button;
}

// The dialog's body: the subtitle, the list (scrolling inside a window too small for it), the
// lines under the list and the buttons.
struct BASkuFrame
{
    // Owns the list, the lines under it and the buttons through Qt's parents. It has no parent of
    // its own until baSkuDialog passes it to the dialog.
    QWidget *body = nullptr;
    QVBoxLayout *list = nullptr;
    QVBoxLayout *under = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *confirm = nullptr;
};

BASkuFrame baSkuFrame(QWidget *context, const QString &subtitle)
{
    BASkuFrame f;
    const QColor white = MyColors::text_always_white();
    f.body = new QWidget;
    auto *column = new QVBoxLayout(f.body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (!subtitle.isEmpty())
        column->addWidget(
            BulkDialogKit::text(subtitle, 12, false, MyColors::withAlpha(white, 0.75), QStringLiteral("skuSubtitle")));
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    f.list = new QVBoxLayout(content);
    f.list->setContentsMargins(0, 0, 6, 0);
    f.list->setSpacing(8);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("skuList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The child selectors reach no deeper than the viewport and the content widget, so the
    // dialog's panel shows through while the chips keep their own backgrounds.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    f.under = new QVBoxLayout;
    f.under->setSpacing(6);
    column->addLayout(f.under);
    f.cancel = baSkuButton(QStringLiteral("انصراف"), QStringLiteral("skuCancel"), Qt::transparent,
                           MyColors::withAlpha(white, 0.75));
    f.confirm = baSkuButton(QStringLiteral("تایید"), QStringLiteral("skuConfirm"), MyColors::color_attention(),
                            Qt::black, MyIcons::Kind::Check);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(f.cancel);
    buttons->addWidget(f.confirm);
    column->addLayout(buttons);
    Q_UNUSED(context);
    return f;
}

// The list is as tall as its chips, within what the window leaves.
void baSkuFitList(QScrollArea *scroll, QWidget *context)
{
    QWidget *window = BulkDialogKit::host(context);
    // 260 pixels of the window are kept back for the rest of the dialog, but the list may have at
    // least 160: a window 700 high leaves 440, one 400 high leaves 160 rather than 140. Without a
    // window the limit is 420.
    const int room = window ? qMax(160, window->height() - 260) : 420;
    QWidget *content = scroll->widget();
    content->adjustSize();
    const int width = 400;
    // The chips wrap, so the height depends on the width and is taken for a fixed 400 pixels,
    // whichever dialog asks. With room for 440, a wanted height of 120 gives a list of 136, and
    // one of 900 gives 440 and scrolls.
    const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    // A little more than the chips ask for: a chip ticked later grows by its check mark.
    scroll->setFixedHeight(qMin(room, qMax(40, wanted + 16)));
}

template <typename T>
MyPopupDialog *baSkuDialog(QWidget *context, const QString &title, const BASkuFrame &f, int width,
                           const std::shared_ptr<BulkDialogKit::Once<T>> &once, const QString &name)
{
    auto *dialog = new MyPopupDialog(BulkDialogKit::host(context));
    dialog->setObjectName(name);
    dialog->setLayoutDirection(Qt::RightToLeft);
    // The height is measured and fixed here, so the list must already hold its chips. It is found
    // by the object name set in baSkuFrame; the two names must stay equal, or the lookup returns
    // null.
    baSkuFitList(f.body->findChild<QScrollArea *>(QStringLiteral("skuList")), context);
    dialog->setContent(
        BulkDialogKit::text(title, 15, true, MyColors::text_always_white(), QStringLiteral("popupTitle")), f.body,
        width, width);
    // Closing the dialog without a button counts as a cancel, so the caller gets the same empty
    // optional.
    dialog->setOnDismiss([once] { once->give(std::nullopt); });
    once->dialog = dialog;
    return dialog;
}

BulkEditChip *baSkuChip(const QString &text, qint64 attributeId, qint64 valueId)
{
    auto *chip = new BulkEditChip(text);
    chip->setObjectName(QStringLiteral("skuChip"));
    // The click handlers read the ids back from these properties, so a chip carries all that is
    // needed to find its entry in the choice. The attribute chips of pickVariables have no value
    // and pass 0.
    chip->setProperty("attributeId", attributeId);
    chip->setProperty("valueId", valueId);
    return chip;
}

// The chips of an attribute's values (a colour's with its dot) in their lines in the list, and
// the divider under them.
QList<BulkEditChip *> baSkuValueChips(const BASkuFrame &f, qint64 attributeId, const QList<BASkuValue> &values)
{
    // Only an attribute of type 1 gets swatches; for others the colour code of a value is ignored.
    const bool colour = BASkuTools::attributeType(attributeId) == 1;
    QList<BulkEditChip *> row;
    for (const BASkuValue &v : values) {
        BulkEditChip *chip = baSkuChip(v.name, attributeId, v.sku_value_id);
        if (colour)
            BASkuTools::_colorDot(chip, v.color_code);
        row.append(chip);
    }
    // An attribute without values gets no chip line but still its divider, and the empty result
    // makes the caller's loop do nothing.
    if (!row.isEmpty())
        f.list->addWidget(BulkDialogKit::flow(row));
    f.list->addWidget(BulkDialogKit::divider());
    return row;
}

} // namespace

// Tells whether a swatch was set. A null chip, a blank code, one that gives no valid colour and a
// fully transparent one, whose dot could not be seen, all leave the chip as it was.
bool BASkuTools::_colorDot(BulkEditChip *chip, const QString &colorCode)
{
    const QString code = colorCode.trimmed();
    if (!chip || code.isEmpty())
        return false;
    const QColor color = MyColors::colorFromHex(code);
    if (!color.isValid() || color.alpha() == 0)
        return false;
    chip->setSwatch(color);
    return true;
}

MyPopupDialog *BASkuTools::pickVariables(QWidget *context, const QString &variables, TextAnswer answer)
{
    auto once = std::make_shared<BulkDialogKit::Once<QString>>();
    once->answer = std::move(answer);
    // Starts from the ids already stored. An id among them that is no longer offered gets no chip,
    // so nothing here removes it and it goes back into the answer.
    auto chosen = std::make_shared<QList<qint64>>(BPPickers::parse(variables));
    const QList<BASkuAttribute> attributes = allAttributes();
    BASkuFrame f = baSkuFrame(
        context,
        QStringLiteral(
            "مشخص کنید این کالا بر اساس کدام ویژگی‌ها تنوع دارد (مانند رنگ و سایز)."));
    if (attributes.isEmpty()) {
        f.list->addWidget(BulkDialogKit::text(
            QStringLiteral(
                "هیچ ویژگی‌ای تعریف نشده است. ابتدا در صفحهٔ ویژگی‌ها، ویژگی و "
                "مقدارهای آن را ایجاد کنید."),
            12.5, false, MyColors::withAlpha(MyColors::text_always_white(), 0.75), QStringLiteral("skuEmpty")));
    }
    QList<BulkEditChip *> chips;
    for (const BASkuAttribute &a : attributes) {
        BulkEditChip *chip = baSkuChip(a.name, a.sku_attribute_id, 0);
        chip->setCheckMark(true);
        chip->setChecked(chosen->contains(a.sku_attribute_id));
        chips.append(chip);
    }
    if (!chips.isEmpty())
        f.list->addWidget(BulkDialogKit::flow(chips));
    f.list->addStretch(1);
    MyPopupDialog *dialog = baSkuDialog(context, QStringLiteral("ویژگی‌های این کالا"), f, 420, once,
                                        QStringLiteral("skuPickVariables"));
    // Connected after the first setChecked calls, so presetting the ticks does not run the
    // handler.
    for (BulkEditChip *chip : chips) {
        QObject::connect(chip, &BulkEditChip::toggled, dialog, [chosen, chip](bool on) {
            const qint64 id = chip->property("attributeId").toLongLong();
            // Removing before appending keeps an id from standing twice. It also makes the order
            // that of ticking: from 3, 7, clearing 3 and ticking it again gives 7, 3.
            chosen->removeAll(id);
            if (on)
                chosen->append(id);
            // The check mark changes the width a chip needs, so the layout has to place the chips
            // anew.
            chip->updateGeometry();
        });
    }
    // Shared by the button and the Enter key. Confirming with nothing ticked still answers with a
    // built text, which the caller can tell from the empty optional of a cancel.
    const auto confirm = [once, chosen] { once->finish(BPPickers::build(*chosen)); };
    QObject::connect(f.cancel, &QPushButton::clicked, dialog, [once] { once->finish(std::nullopt); });
    QObject::connect(f.confirm, &QPushButton::clicked, dialog, confirm);
    dialog->setEnterHandler(confirm);
    dialog->open();
    return dialog;
}

MyPopupDialog *BASkuTools::pickValues(QWidget *context, const QString &attributes, const QString &variables,
                                      TextAnswer answer)
{
    auto once = std::make_shared<BulkDialogKit::Once<QString>>();
    once->answer = std::move(answer);
    auto chosen = std::make_shared<Attrs>(decodeAttrs(attributes));
    const QList<qint64> ids = BPPickers::parse(variables);
    const QHash<qint64, QList<BASkuValue>> values = valuesOf(ids);
    BASkuFrame f = baSkuFrame(context, QString());
    const QColor white = MyColors::text_always_white();
    if (ids.isEmpty())
        f.list->addWidget(BulkDialogKit::text(baSkuNoAttributes, 12.5, false, MyColors::withAlpha(white, 0.75),
                                              QStringLiteral("skuEmpty")));
    // Gives the first value stored for the attribute, with 0 standing for none chosen.
    const auto valueOf = [](const Attrs &attrs, qint64 attributeId) -> qint64 {
        for (const auto &pair : attrs)
            if (pair.first == attributeId)
                return pair.second;
        return 0;
    };
    // The handlers need the whole set of chips after this function has returned, so the list is
    // shared. Its guarded pointers turn null when the dialog deletes the chips.
    auto chips = std::make_shared<QList<QPointer<BulkEditChip>>>();
    for (qint64 id : ids) {
        f.list->addWidget(BulkDialogKit::text(attributeName(id), 13, true, MyColors::color_attention(),
                                              QStringLiteral("skuAttributeTitle")));
        for (BulkEditChip *chip : baSkuValueChips(f, id, values.value(id))) {
            chip->setChecked(valueOf(*chosen, id) == chip->property("valueId").toLongLong());
            chips->append(chip);
        }
    }
    f.list->addStretch(1);
    MyPopupDialog *dialog = baSkuDialog(context, QStringLiteral("مقدار ویژگی‌ها"), f, 430, once,
                                        QStringLiteral("skuPickValues"));
    for (const QPointer<BulkEditChip> &chip : *chips) {
        // Listens to clicked and not to toggled, because the loop in the handler itself changes
        // the checked state of chips.
        QObject::connect(chip, &BulkEditChip::clicked, dialog, [chosen, chip = chip.data(), chips, valueOf] {
            const qint64 attributeId = chip->property("attributeId").toLongLong();
            BulkEditPickers::tapAttrValue(*chosen, attributeId, chip->property("valueId").toLongLong());
            // The choice is read back after the tap instead of trusting the chip's own state. Only
            // the chip whose value is now stored stays checked, and when none is stored now is 0
            // and the attribute's chips are cleared.
            const qint64 now = valueOf(*chosen, attributeId);
            for (const QPointer<BulkEditChip> &other : *chips)
                if (other && other->property("attributeId").toLongLong() == attributeId)
                    other->setChecked(other->property("valueId").toLongLong() == now);
        });
    }
    const auto confirm = [once, chosen] { once->finish(encodeAttrs(*chosen)); };
    QObject::connect(f.cancel, &QPushButton::clicked, dialog, [once] { once->finish(std::nullopt); });
    QObject::connect(f.confirm, &QPushButton::clicked, dialog, confirm);
    dialog->setEnterHandler(confirm);
    dialog->open();
    return dialog;
}

MyPopupDialog *BASkuTools::generate(QWidget *context, const QString &variables, qint64 limit, CombosAnswer answer)
{
    auto once = std::make_shared<BulkDialogKit::Once<QList<BASkuCombo>>>();
    once->answer = std::move(answer);
    const QList<qint64> ids = BPPickers::parse(variables);
    const auto values = std::make_shared<QHash<qint64, QList<BASkuValue>>>(valuesOf(ids));
    auto chosen = std::make_shared<Chosen>();
    // Every attribute gets an entry from the start, an empty one, so nothing is ticked when the
    // dialog opens.
    for (qint64 id : ids)
        chosen->insert(id, {});
    BASkuFrame f = baSkuFrame(
        context,
        QStringLiteral(
            "مقدارهای موردنظر هر ویژگی را انتخاب کنید؛ همهٔ ترکیب‌ها ایجاد می‌شوند."));
    const QColor white = MyColors::text_always_white();
    if (ids.isEmpty())
        f.list->addWidget(BulkDialogKit::text(baSkuNoAttributes, 12.5, false, MyColors::withAlpha(white, 0.75),
                                              QStringLiteral("skuEmpty")));
    auto chips = std::make_shared<QList<QPointer<BulkEditChip>>>();
    QList<QPushButton *> alls;
    for (qint64 id : ids) {
        auto *head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        head->addWidget(BulkDialogKit::text(attributeName(id), 13, true, MyColors::color_attention(),
                                            QStringLiteral("skuAttributeTitle")),
                        1);
        auto *all = new QPushButton(QStringLiteral("همه"));
        all->setObjectName(QStringLiteral("skuAll"));
        all->setProperty("attributeId", id);
        all->setFlat(true);
        // An auto-default button in a dialog takes the Enter key for itself, and Enter is meant
        // for the confirm handler here.
        all->setAutoDefault(false);
        all->setCursor(Qt::PointingHandCursor);
        all->setFocusPolicy(Qt::StrongFocus);
        all->setFont(AppFonts::font(12, true));
        all->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                          " padding: 2px 6px; text-decoration: underline; }"
                                          "QPushButton:focus { border: 1px solid %1; border-radius: 6px; }")
                               .arg(MyColors::css(MyColors::color_attention())));
        head->addWidget(all);
        alls.append(all);
        f.list->addLayout(head);
        for (BulkEditChip *chip : baSkuValueChips(f, id, values->value(id))) {
            chip->setCheckMark(true);
            chips->append(chip);
        }
    }
    f.list->addStretch(1);
    MyText *count = BulkDialogKit::text(QString(), 12.5, true, white, QStringLiteral("skuCount"));
    f.under->addWidget(count);
    QPointer<QPushButton> confirmButton(f.confirm);
    // Brings the count line and the confirm button in step with the choice: with 0 combinations
    // the line turns red and the button is disabled. It has to run after each change to the lists.
    const auto refresh = [count, confirmButton, ids, chosen] {
        const quint64 n = comboCount(ids, *chosen);
        MyText::Options o = count->options();
        o.color = n == 0 ? MyColors::red() : MyColors::text_always_white();
        count->setOptions(o);
        count->setText(countText(n));
        if (confirmButton)
            confirmButton->setEnabled(n > 0);
    };
    // Gives the count line its first text and the button its first state before the dialog is
    // shown.
    refresh();
    MyPopupDialog *dialog =
        baSkuDialog(context, QStringLiteral("ساخت تنوع‌ها"), f, 440, once, QStringLiteral("skuGenerate"));
    // The chips show the lists: after a change every chip of the attribute takes its state from it.
    const auto show = [chips, chosen](qint64 attributeId) {
        const QList<qint64> now = chosen->value(attributeId);
        for (const QPointer<BulkEditChip> &c : *chips)
            if (c && c->property("attributeId").toLongLong() == attributeId) {
                // Without the blocker each setChecked would run the toggled handler, which edits
                // the same list and counts again for every chip. With it the caller refreshes
                // once.
                const QSignalBlocker block(c.data());
                c->setChecked(now.contains(c->property("valueId").toLongLong()));
                // The blocked handler would have done this, so it is done here for the changed
                // check mark.
                c->updateGeometry();
            }
    };
    for (const QPointer<BulkEditChip> &chip : *chips) {
        QObject::connect(chip, &BulkEditChip::toggled, dialog, [chosen, chip = chip.data(), refresh](bool on) {
            const qint64 attributeId = chip->property("attributeId").toLongLong();
            const qint64 valueId = chip->property("valueId").toLongLong();
            QList<qint64> &list = (*chosen)[attributeId];
            // As a removed id is appended at the end when ticked again, the list follows the order
            // of ticking, and that order is what combos receives.
            list.removeAll(valueId);
            if (on)
                list.append(valueId);
            chip->updateGeometry();
            refresh();
        });
    }
    for (QPushButton *all : alls) {
        QObject::connect(all, &QPushButton::clicked, dialog, [all, chosen, values, show, refresh] {
            const qint64 attributeId = all->property("attributeId").toLongLong();
            const QList<BASkuValue> offered = values->value(attributeId);
            QList<qint64> &list = (*chosen)[attributeId];
            // Sizes are enough to compare, since the list holds only ids offered as chips and none
            // twice. With 3 of 5 ticked the button selects all 5 in the order offered; the next
            // press clears them.
            if (list.size() == offered.size()) {
                list.clear();
            } else {
                list.clear();
                for (const BASkuValue &v : offered)
                    list.append(v.sku_value_id);
            }
            show(attributeId);
            refresh();
        });
    }
    // Enter comes here too and does not pass through the disabled button, so the check for 0
    // combinations is made again and leaves the dialog open. The limit is passed to combos alone;
    // the count line does not take it into account.
    const auto confirm = [once, chosen, ids, limit] {
        if (comboCount(ids, *chosen) == 0)
            return;
        once->finish(combos(ids, *chosen, limit));
    };
    QObject::connect(f.cancel, &QPushButton::clicked, dialog, [once] { once->finish(std::nullopt); });
    QObject::connect(f.confirm, &QPushButton::clicked, dialog, confirm);
    dialog->setEnterHandler(confirm);
    dialog->open();
    return dialog;
}
