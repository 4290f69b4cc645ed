// The new-variant dialog of the bulk editor (BENewSku::show).
#include "bulk/BENewSku.h"

#include "account/Access.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkPersonDialogKit.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "product/Product.h"
#include "product/SKU_Attribute.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyPopup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Builds the popup that adds variants to one product in one of three ways: from combinations of
// chosen attribute values, as empty variants, or as copies of an existing one. One shared state
// holds the mode, the count, the copy source and the chosen values; the click handlers write to it
// and call its refresh, which sets the controls from it. Confirming reads that state, not the
// widgets, creates the variants at once and hands their keys to the caller; a cancel, a dismissal
// or a failed creation hands over nothing. Panels and chips must exist before refresh is built, as
// it copies the pointers to them.
constexpr int kBENewSkuWidth = 460;

// Held through shared pointers by the click handlers and the dialog's dismiss handler, so it lives
// as long as one of them does. A change of mode leaves the count, the source and the chosen values
// alone: coming back to a panel shows the earlier picks.
struct BENewSkuState
{
    qint64 productId = 0;
    QString productName;
    QList<qint64> attributeIds;
    QList<BENewSku::Sku> skus;
    QHash<qint64, QList<BENewSku::Value>> values;
    // 0 builds from attribute values, 1 makes empty variants, 2 copies one. The same digit ends
    // the object name of the mode's tile, and refresh finds the current tile by it.
    int mode = 1;
    int count = 1;
    // Stays 0 until a source chip is clicked; confirming a copy does nothing until then.
    qint64 source = 0;
    // Attribute id to the ids of its chosen values. Taking the last value away leaves an empty
    // list under the key, so a key alone does not mean that something is chosen.
    QHash<qint64, QList<qint64>> chosen;

    BENewSku::Answer answer;
    bool answered = false;
    // Hands the result to the caller once and drops later calls. An empty optional means that no
    // keys are reported, a list holds the keys of the created variants.
    void give(const std::optional<QStringList> &keys)
    {
        if (answered)
            return;
        // Set before the call: if the caller's code closes the dialog, the dismiss handler comes
        // back here and must find the question settled.
        answered = true;
        if (answer)
            answer(keys);
    }

    // Refreshes every control from the state.
    std::function<void()> refresh;
};

// The colour goes through the palette, so refresh can later turn the count line red by changing
// WindowText alone. Wrapping is on from the start; a caller that wants one line has to switch it
// off.
QLabel *beNewSkuText(const QString &text, qreal size, bool bold, const QColor &color, const QString &name = {})
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(AppFonts::font(size, bold));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// The row of count chips: "تعداد:" and 1, 2, 3, 5, 10; the chip of the current count chosen.
QWidget *_counter(const std::shared_ptr<BENewSkuState> &state, QList<QPointer<BulkEditChip>> &chips)
{
    QList<QWidget *> items;
    items << beNewSkuText(QStringLiteral("تعداد:"), 12, true, MyColors::text_always_white());
    for (const int n : {1, 2, 3, 5, 10}) {
        auto *chip = new BulkEditChip(QString::number(n));
        chip->setObjectName(QStringLiteral("newSkuCount%1").arg(n));
        // refresh compares this property with the state's count to find the chip to mark.
        chip->setProperty("count", n);
        QObject::connect(chip, &BulkEditChip::clicked, chip, [state, n] {
            state->count = n;
            state->refresh();
        });
        // The list is added to, not replaced: the empty panel and the copy panel pass the same
        // one, which ends up with 2 x 5 = 10 chips. Picking 3 in one panel therefore marks the 3
        // in the other as well.
        chips.append(chip);
        items << chip;
    }
    return BulkDialogKit::flow(items);
}

// Makes a tile without icon or colours; refresh supplies both, since they depend on whether the
// tile's mode is the current one.
QToolButton *beNewSkuTile(const QString &caption, MyIcons::Kind icon, int mode)
{
    auto *tile = new QToolButton;
    tile->setObjectName(QStringLiteral("newSkuTile%1").arg(mode));
    tile->setText(caption);
    tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tile->setCheckable(true);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFont(AppFonts::font(11.5, true));
    tile->setIconSize(QSize(22, 22));
    // The kind is kept on the tile because refresh draws the icon anew, in black ink on the chosen
    // tile and in white on the others.
    tile->setProperty("beIcon", int(icon));
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tile->setMinimumHeight(64);
    return tile;
}

} // namespace

// Returns the opened dialog, or null when the product id is below 1 or adding is denied. In these
// two cases the answer has already run, with nothing, before the return; otherwise it comes later,
// from a click, the Enter key or the dismissal.
MyPopupDialog *BENewSku::show(QWidget *context, qint64 productId, Answer answer)
{
    if (productId < 1) {
        if (answer)
            answer(std::nullopt);
        return nullptr;
    }
    // New variants are new records: the variant editor's rule.
    if (Access::isDeny(QStringLiteral("add_product"), productId)) {
        Access::noPermissionPopup();
        if (answer)
            answer(std::nullopt);
        return nullptr;
    }
    auto state = std::make_shared<BENewSkuState>();
    // The parameter is moved from here on, so later answers have to go through give.
    state->answer = std::move(answer);
    state->productId = productId;
    state->productName = Product::getName(productId);
    state->attributeIds = _variablesOf(productId);
    state->skus = _skusOf(productId);
    state->values = _valuesOf(state->attributeIds);
    // Without attributes there is nothing to combine, so such a product starts on the empty panel.
    state->mode = state->attributeIds.isEmpty() ? 1 : 0;

    const QColor white = MyColors::text_always_white();
    const QColor soft = MyColors::withAlpha(white, 0.75);

    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);

    auto *name = beNewSkuText(QString(), 12, false, soft, QStringLiteral("newSkuProduct"));
    // The helper has turned wrapping on, but the name is to stay on one line, cut at 460 - 20 =
    // 440 pixels. The state keeps the uncut name, because the variants are created with it.
    name->setWordWrap(false);
    name->setText(QFontMetrics(name->font()).elidedText(state->productName, Qt::ElideRight, kBENewSkuWidth - 20));
    outer->addWidget(name);

    // The mode tiles.
    auto *tiles = new QWidget;
    auto *tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(8);
    QList<QPointer<QToolButton>> tileButtons;
    const auto addTile = [&](const QString &caption, MyIcons::Kind icon, int mode) {
        QToolButton *tile = beNewSkuTile(caption, icon, mode);
        // A checkable button flips itself on a click. refresh then sets it by the mode, so a
        // second click on the current tile does not leave it unchecked.
        QObject::connect(tile, &QToolButton::clicked, tile, [state, mode] {
            state->mode = mode;
            state->refresh();
        });
        tileRow->addWidget(tile);
        tileButtons.append(tile);
    };
    // The tiles limit what the mode can become: 0 needs attributes, 2 needs a variant to copy
    // from, and 1 is offered for each product.
    if (!state->attributeIds.isEmpty())
        addTile(QStringLiteral("از ویژگی‌ها"), MyIcons::Kind::Palette, 0);
    addTile(QStringLiteral("تنوع خالی"), MyIcons::Kind::Add, 1);
    if (!state->skus.isEmpty())
        addTile(QStringLiteral("کپی از تنوع"), MyIcons::Kind::Copy, 2);
    outer->addWidget(tiles);

    // The three panels, one shown at a time, in a scrolling list.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 4, 4);
    column->setSpacing(8);

    // Filled while the panels are built, then copied into refresh. The pointers are guarded, since
    // the state and its refresh may outlive single widgets while the dialog is taken apart.
    QList<QPointer<BulkEditChip>> valueChips, skuChips, countChips;
    QList<QPointer<QCheckBox>> allBoxes;
    QPointer<QLabel> countLabel;

    // The three ways' panels (by attributes, without, as a copy) each open with a soft lead text.
    const auto panelColumn = [soft](QWidget *panel, const QString &lead) {
        auto *v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(8);
        v->addWidget(beNewSkuText(lead, 12, false, soft));
        return v;
    };
    auto *attrsPanel = new QWidget;
    {
        QVBoxLayout *v = panelColumn(
            attrsPanel,
            QStringLiteral(
                "مقدارهای مورد نظر هر ویژگی را انتخاب کن ؛ همه ترکیب‌ها ساخته می‌شوند."));
        for (const qint64 attributeId : std::as_const(state->attributeIds)) {
            const bool isColor = SKU_Attribute::getType(attributeId) == 1;
            auto *head = new QHBoxLayout;
            head->addWidget(beNewSkuText(SKU_Attribute::getName(attributeId), 13, true, MyColors::color_attention()),
                            1);
            auto *all = new QCheckBox(QStringLiteral("همه"));
            all->setObjectName(QStringLiteral("newSkuAll"));
            all->setProperty("attributeId", attributeId);
            all->setFont(AppFonts::font(11.5));
            all->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(MyColors::css(white)));
            QObject::connect(all, &QCheckBox::clicked, all, [state, attributeId] {
                const QList<BENewSku::Value> values = state->values.value(attributeId);
                // Read from the state before the change; the box's own flip is ignored. With 4
                // values and 3 chosen, a click chooses all 4 and the next click none. An attribute
                // without values never counts as full.
                const bool wasAll = !values.isEmpty() && state->chosen.value(attributeId).size() == values.size();
                QList<qint64> now;
                if (!wasAll)
                    for (const BENewSku::Value &value : values)
                        now.append(value.id);
                state->chosen[attributeId] = now;
                state->refresh();
            });
            allBoxes.append(all);
            head->addWidget(all);
            v->addLayout(head);
            QList<QWidget *> chips;
            for (const BENewSku::Value &value : state->values.value(attributeId)) {
                auto *chip = new BulkEditChip(value.name);
                chip->setObjectName(QStringLiteral("newSkuValue"));
                chip->setProperty("attributeId", attributeId);
                chip->setProperty("valueId", value.id);
                chip->setCheckMark(true);
                // Attributes of type 1 show a colour sample. A blank code leaves the chip plain
                // instead of being parsed as a colour.
                if (isColor && !value.colorCode.trimmed().isEmpty())
                    chip->setSwatch(MyColors::colorFromHex(value.colorCode.trimmed()));
                const qint64 valueId = value.id;
                QObject::connect(chip, &BulkEditChip::clicked, chip, [state, attributeId, valueId] {
                    // The first click on an attribute creates its list here. Clicked values are
                    // added at the end, so the list follows the order of the clicks, whereas the
                    // box for all values writes them in the attribute's own order.
                    QList<qint64> &list = state->chosen[attributeId];
                    if (list.contains(valueId))
                        list.removeAll(valueId);
                    else
                        list.append(valueId);
                    state->refresh();
                });
                valueChips.append(chip);
                chips << chip;
            }
            // An attribute without values keeps its heading but gets no empty row of chips.
            if (!chips.isEmpty())
                v->addWidget(BulkDialogKit::flow(chips));
        }
        countLabel = beNewSkuText(QString(), 12.5, true, white, QStringLiteral("newSkuCountText"));
        v->addWidget(countLabel);
        v->addWidget(beNewSkuText(
            QStringLiteral(
                "ترکیب‌هایی که از قبل ساخته شده‌اند دوباره ساخته نمی‌شوند."),
            11, false, soft));
    }
    auto *emptyPanel = new QWidget;
    {
        QVBoxLayout *v = panelColumn(
            emptyPanel,
            QStringLiteral(
                "تنوع بدون ویژگی ساخته می‌شود و بعد در همین جدول پرش می‌کنی."));
        v->addWidget(_counter(state, countChips));
    }
    auto *copyPanel = new QWidget;
    {
        QVBoxLayout *v = panelColumn(
            copyPanel, QStringLiteral("همه اطلاعات به‌جز کد و بارکد کپی می‌شود."));
        QList<QWidget *> chips;
        for (const BENewSku::Sku &sku : std::as_const(state->skus)) {
            // The summary tells variants of the same name apart; a variant without attributes
            // shows its name alone, without empty brackets.
            const QString summary = _attrsSummary(sku.attributes);
            auto *chip =
                new BulkEditChip(summary.isEmpty() ? sku.name : sku.name + QStringLiteral("  (") + summary + u')');
            chip->setObjectName(QStringLiteral("newSkuSource"));
            chip->setProperty("skuId", sku.id);
            const qint64 id = sku.id;
            QObject::connect(chip, &BulkEditChip::clicked, chip, [state, id] {
                state->source = id;
                state->refresh();
            });
            skuChips.append(chip);
            chips << chip;
        }
        v->addWidget(BulkDialogKit::flow(chips));
        v->addWidget(_counter(state, countChips));
    }
    column->addWidget(attrsPanel);
    column->addWidget(emptyPanel);
    column->addWidget(copyPanel);
    // Takes the spare height, so that a short panel stands at the top instead of being stretched.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("newSkuList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The three selectors reach the area, its viewport and the content in turn; one left opaque
    // would cover the popup's background.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: transparent; }"));
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->setMinimumHeight(220);
    outer->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addStretch(1);
    auto *cancel =
        BulkEditPickers::dialogButton(QStringLiteral("انصراف"), QStringLiteral("newSkuCancel"), Qt::transparent, soft);
    auto *confirm = BulkEditPickers::dialogButton(QStringLiteral("تایید"), QStringLiteral("newSkuConfirm"),
                                                  MyColors::color_attention(), Qt::black, MyIcons::Kind::Check);
    footer->addWidget(cancel);
    footer->addWidget(confirm);
    outer->addLayout(footer);

    QWidget *host = context && context->window() ? context->window() : Common::hostWindow();
    auto *dialog = new MyPopupDialog(host);
    dialog->setObjectName(QStringLiteral("newSkuDialog"));
    auto *title = beNewSkuText(QStringLiteral("افزودن تنوع جدید"), 15, true, white, QStringLiteral("popupTitle"));
    dialog->setContent(title, body, kBENewSkuWidth, kBENewSkuWidth);
    // A dismissal without a choice counts as a cancel. After the cancel button or a confirm it
    // changes nothing, because give has answered by then.
    dialog->setOnDismiss([state] { state->give(std::nullopt); });

    QPointer<QWidget> attrsRef(attrsPanel), emptyRef(emptyPanel), copyRef(copyPanel);
    // refresh is stored inside the state. A shared pointer captured by it would make the state own
    // itself, and it would never be freed.
    std::weak_ptr<BENewSkuState> weak = state;
    state->refresh = [weak, tileButtons, valueChips, skuChips, countChips, allBoxes, countLabel, attrsRef, emptyRef,
                      copyRef] {
        const std::shared_ptr<BENewSkuState> state = weak.lock();
        if (!state)
            return;
        for (const QPointer<QToolButton> &tile : tileButtons) {
            if (!tile)
                continue;
            // Compares the end of the name, as in newSkuTile2 for mode 2. This works while modes
            // have one digit: a tile 12 would also match mode 2.
            const bool on = tile->objectName().endsWith(QString::number(state->mode));
            tile->setChecked(on);
            const QColor ink = on ? QColor(Qt::black) : MyColors::text_always_white();
            tile->setIcon(MyIcons::icon(MyIcons::Kind(tile->property("beIcon").toInt()), ink, 22));
            tile->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none;"
                                               " border-radius: 12px; padding: 6px; }")
                                    .arg(MyColors::css(on ? MyColors::color_attention() : QColor(255, 255, 255, 26)),
                                         MyColors::css(ink)));
        }
        if (attrsRef)
            attrsRef->setVisible(state->mode == 0);
        if (emptyRef)
            emptyRef->setVisible(state->mode == 1);
        if (copyRef)
            copyRef->setVisible(state->mode == 2);
        for (const QPointer<BulkEditChip> &chip : valueChips)
            if (chip) {
                chip->setChecked(state->chosen.value(chip->property("attributeId").toLongLong())
                                     .contains(chip->property("valueId").toLongLong()));
                // These chips carry a check mark, so the layout is told to ask for their size
                // again after the change.
                chip->updateGeometry();
            }
        for (const QPointer<QCheckBox> &box : allBoxes)
            if (box) {
                const qint64 id = box->property("attributeId").toLongLong();
                const qsizetype total = state->values.value(id).size();
                // Setting the box from code does not emit clicked, so its handler does not run and
                // refresh is not entered again. The test for a total above 0 keeps the box of an
                // attribute without values unticked, where 0 == 0 would tick it.
                box->setChecked(total > 0 && state->chosen.value(id).size() == total);
            }
        for (const QPointer<BulkEditChip> &chip : skuChips)
            if (chip)
                chip->setChecked(chip->property("skuId").toLongLong() == state->source);
        for (const QPointer<BulkEditChip> &chip : countChips)
            if (chip)
                chip->setChecked(chip->property("count").toInt() == state->count);
        if (countLabel) {
            // Counted from the attributes and the choice alone, without a look at the variants the
            // product already has. At 0 the line becomes a red hint, and confirming refuses on the
            // same test.
            const qint64 n = BENewSku::combinationCount(state->attributeIds, state->chosen);
            countLabel->setText(n > 0 ? BEText::newSkuCount(n)
                                      : QStringLiteral("حداقل از یک ویژگی ، یک مقدار انتخاب کن."));
            QPalette pal = countLabel->palette();
            pal.setColor(QPalette::WindowText, n > 0 ? MyColors::text_always_white() : MyColors::red());
            countLabel->setPalette(pal);
        }
    };
    // The first run comes before the dialog opens: it hides two of the three panels and gives the
    // tiles their icons and colours.
    state->refresh();

    // give runs the caller's code, which may end the dialog; the guarded pointer is tested after
    // it for that reason.
    QPointer<MyPopupDialog> self(dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [self, state] {
        state->give(std::nullopt);
        if (self)
            self->dismiss();
    });
    // Creates by the current mode, answers, then closes. An incomplete choice, meaning no
    // combination in mode 0 or no source in mode 2, returns early: the dialog stays open and
    // nothing is answered.
    const auto confirmNow = [self, state] {
        Made made;
        if (state->mode == 0) {
            if (combinationCount(state->attributeIds, state->chosen) == 0)
                return;
            made = _createFromAttrs(state->productId, state->productName, state->attributeIds, state->chosen);
        } else if (state->mode == 2) {
            if (state->source <= 0)
                return;
            made = _createCopy(state->productId, state->source, state->count);
        } else {
            made = _createEmpty(state->productId, state->productName, state->count);
        }
        // On an error the caller gets nothing and the dialog closes before the message opens, so
        // the message does not stand over the dialog.
        if (!made.error.isEmpty()) {
            state->give(std::nullopt);
            if (self)
                self->dismiss();
            MyPopup::message(QStringLiteral("خطا در ثبت"), {.desc = made.error, .plainDesc = true});
            return;
        }
        // Must come before the dismissal: the dismiss handler answers with nothing, and if it came
        // first the new keys would be lost.
        state->give(made.keys);
        if (self)
            self->dismiss();
    };
    QObject::connect(confirm, &QPushButton::clicked, dialog, confirmNow);
    dialog->setEnterHandler(confirmNow);
    dialog->open();
    return dialog;
}
