/*
 * Builds the modal pickers for group, tag and attribute values, together with the chip they are
 * made of. Each picker reads its choices, lays them out as chips in a scrolling body and hands
 * that body and a row of buttons to one shared dialog frame. The answer travels through a shared
 * `once` object held by the button handlers and the dismiss handler, so a choice and the closing
 * that follows it count as one answer. Tags and attributes collect the choice in a shared working
 * copy until it is confirmed, while a group chip answers at its first tap.
 */
#include "bulk/screens/BulkEditPickerDialogs.h"

#include "bulk/screens/BulkPersonDialogKit.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QApplication>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kChipHeight = 32;
constexpr int kChipPad = 12;

} // namespace

BulkEditChip::BulkEditChip(const QString &text, QWidget *parent) : QAbstractButton(parent) { prepare(this, text); }

// Takes any QAbstractButton, so a button of another class can have the same manners. The fixed
// size policy makes a layout keep to the size hint, so a class with marks of its own has to count
// them there.
void BulkEditChip::prepare(QAbstractButton *chip, const QString &text)
{
    chip->setText(text);
    chip->setCheckable(true);
    chip->setFocusPolicy(Qt::StrongFocus);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(AppFonts::font(11));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The text plus 12 on each side, 18 more for a visible check mark and 20 for a swatch: a text 40
// wide with both gives 40 + 24 + 18 + 20 = 102. The check mark counts only while the chip is
// chosen, so the hint changes with the state. paintEvent takes off the same 18 and 20; change them
// together or the text loses its room.
QSize BulkEditChip::sizeHint() const
{
    int w = fontMetrics().horizontalAdvance(text()) + 2 * kChipPad;
    if (m_checkMark && isChecked())
        w += 18;
    if (m_swatch)
        w += 20;
    return {w, kChipHeight};
}

QColor BulkEditChip::paintGround(QPainter &p, const QRect &rect, bool chosen, bool focused)
{
    // The inset of 0.75 is half the 1.5 pen of the focus ring, so the ring's outer edge meets the
    // widget's edge and is not cut off.
    const QRectF box = QRectF(rect).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(Qt::NoPen);
    p.setBrush(chosen ? MyColors::withAlpha(MyColors::color_attention(), 0.85) : QColor(255, 255, 255, 26));
    p.drawRoundedRect(box, 8, 8);
    // A chosen chip carries black text on the attention colour; the others white on the dark panel.
    const QColor ink = chosen ? QColor(Qt::black) : MyColors::text_always_white();
    if (focused) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 8, 8);
    }
    return ink;
}

void BulkEditChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    const QColor ink = paintGround(p, rect(), chosen, hasFocus());
    // Right to left: the marks stand at the start, the right-hand side.
    int start = width() - kChipPad;
    // `start` is the right edge of the room still free and moves left past each mark. On a chip
    // 102 wide with both marks it goes from 90 to 72 and then to 52, which leaves the text the 40
    // between 12 and 52.
    if (m_checkMark && chosen) {
        MyIcons::paint(MyIcons::Kind::Check, p, QRectF(start - 14, (height() - 14) / 2.0, 14, 14), Qt::black);
        start -= 18;
    }
    if (m_swatch) {
        const QRectF disc(start - 14, (height() - 14) / 2.0, 14, 14);
        p.setPen(QPen(Qt::black, 0.8));
        p.setBrush(*m_swatch);
        p.drawEllipse(disc);
        start -= 20;
    }
    // The ground and the swatch leave other pens in the painter, so the ink is set just before the
    // text.
    p.setPen(ink);
    p.setFont(font());
    const QRect textRect(kChipPad, 0, start - kChipPad, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, text());
}

namespace {

using BulkEditPickers::Answer;

using PickerAnswerOnce = BulkDialogKit::Once<QString>;

// The "blocked" glyph of "بدون گروه": a circle crossed from corner to corner.
QIcon pickerBlockedIcon(const QColor &color)
{
    // Drawn at the display's ratio to stay sharp: at a ratio of 2 the pixmap has 32 × 32 pixels.
    // The ratio is set on the pixmap before the painter opens, so the drawing below still counts
    // in 16 × 16.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(4.2, 4.2), QPointF(11.8, 11.8));
    return QIcon(pixmap);
}

// A picker's body: the list scrolls inside it and the buttons stay under it in view, so the
// dialog's own scrolling never starts (the body asks for no more than the window holds).
class PickerBody : public QWidget
{
public:
    // The scroll area takes over `content` and the column's layout gives the footer to this
    // widget; the two pointers kept here serve only for measuring. `footer` may be null, and the
    // list then fills the whole body.
    PickerBody(QWidget *content, QWidget *footer) : m_content(content), m_footer(footer)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(QStringLiteral("pickerList"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The content follows the width of the view, so wrapping rows of chips break anew when the
        // dialog gets narrower and no sideways scroll bar is needed.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(QStringLiteral(
            "QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: transparent; }"));
        content->setAutoFillBackground(false);
        m_scroll->setWidget(content);
        // The list takes what the buttons leave, whatever its scroll area would ask for itself.
        m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        m_scroll->setMinimumHeight(1);
        column->addWidget(m_scroll, 1);
        if (footer) {
            footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            column->addWidget(footer);
        }
    }

    bool hasHeightForWidth() const override { return true; }
    // The height of the list at this width, held to the room the window leaves, plus the buttons.
    // In a window 700 high with buttons of 12 + 36 = 48, the room is 700 − 48 − 40 − 36 − 48 =
    // 528: a list of 900 gets 528 and scrolls, one of 300 keeps its 300. In a very low window the
    // limit stops shrinking at 120.
    int heightForWidth(int width) const override
    {
        const int inner = std::max(1, width - 14);
        const int list =
            m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : m_content->sizeHint().height();
        // The buttons take their height from their style sheet once polished.
        if (m_footer)
            m_footer->ensurePolished();
        // The 12 repeats the column's spacing between list and buttons; change both together.
        // Without a footer neither is counted.
        const int footer = m_footer ? 12 + std::max(m_footer->sizeHint().height(), 36) : 0;
        // The window less the dialog's margins and its title.
        const int room = window() ? window()->height() - 48 - 40 - 36 - footer : 400;
        return std::min(list, std::max(120, room)) + footer;
    }
    // Goes through heightForWidth, so a layout that asks only for the hint gets the limited height
    // as well.
    QSize sizeHint() const override { return {420, heightForWidth(420)}; }

private:
    QWidget *m_content;
    QWidget *m_footer;
    QScrollArea *m_scroll = nullptr;
};

// The dialog of the pickers' common look: the white bold title of 15, the body `width` wide
// (narrower only in a window that cannot hold it), the buttons under the scrolling list.
MyPopupDialog *pickerDialog(QWidget *context, const QString &title, QWidget *content, int width, QWidget *footer,
                            const std::shared_ptr<PickerAnswerOnce> &once)
{
    auto *dialog = new MyPopupDialog(BulkDialogKit::host(context));
    dialog->setContent(
        BulkDialogKit::text(title, 15, true, MyColors::text_always_white(), QStringLiteral("popupTitle")),
        new PickerBody(content, footer), width, width);
    // A dismissal answers with none. It can also follow a button that has already answered, which
    // is why it goes through `once` and not straight to the caller.
    dialog->setOnDismiss([once] { once->give(std::nullopt); });
    // The button handlers capture only `once`, so it has to know its dialog before any of them can
    // run.
    once->dialog = dialog;
    return dialog;
}

} // namespace

// Lays out one section for each main group, with its sub-groups as chips, and answers at the first
// tap without a confirm step. A main group without sub-groups gets a note in place of chips, so it
// cannot be chosen by itself.
MyPopupDialog *BulkEditPickers::pickGroup(QWidget *context, qint64 mainId, qint64 subId, Answer answer)
{
    auto once = std::make_shared<PickerAnswerOnce>();
    once->answer = std::move(answer);
    const QList<GroupChoice> groups = groupChoices();

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(8);

    const QColor white = MyColors::text_always_white();
    auto *none = new QPushButton(QStringLiteral("بدون گروه"));
    none->setObjectName(QStringLiteral("pickerNoGroup"));
    // In a QDialog a push button is auto-default from the start and would take Enter for itself.
    none->setAutoDefault(false);
    none->setFocusPolicy(Qt::StrongFocus);
    none->setCursor(Qt::PointingHandCursor);
    none->setFont(AppFonts::font(12, true));
    none->setIcon(pickerBlockedIcon(white));
    none->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                       " border-radius: 14px; min-height: 30px; padding: 0 12px; }"
                                       "QPushButton:focus { border: 1.5px solid %1; }")
                            .arg(MyColors::css(white), MyColors::css(MyColors::withAlpha(white, 0.4))));
    auto *noneRow = new QHBoxLayout;
    noneRow->addWidget(none);
    noneRow->addStretch(1);
    column->addLayout(noneRow);

    // Collects the chips of all groups, because their handlers are connected only after the dialog
    // exists: it is the context object of those connections, which end with it.
    QList<BulkEditChip *> chips;
    for (const GroupChoice &group : groups) {
        const bool currentMain = group.main.id == mainId;
        MyText *head = BulkDialogKit::text(chipLabel(group.main.emoji, group.main.name), 13.5, true,
                                           currentMain ? MyColors::color_attention() : white);
        head->setObjectName(QStringLiteral("pickerGroupTitle"));
        column->addWidget(head);
        if (group.subs.isEmpty()) {
            column->addWidget(
                BulkDialogKit::text(QStringLiteral("زیرگروهی ندارد"), 10.5, false, MyColors::withAlpha(white, 0.6)));
        } else {
            QList<BulkEditChip *> row;
            for (const Choice &sub : group.subs) {
                auto *chip = new BulkEditChip(chipLabel(sub.emoji, sub.name));
                chip->setObjectName(QStringLiteral("pickerChip"));
                // Both ids are kept on the chip, since the answer needs the main group as well as
                // the sub-group.
                chip->setProperty("mainId", group.main.id);
                chip->setProperty("choiceId", sub.id);
                // Both ids have to match, so a sub-group with the same id under another main group
                // stays unticked.
                chip->setChecked(currentMain && sub.id == subId);
                row.append(chip);
                chips.append(chip);
            }
            column->addWidget(BulkDialogKit::flow(row, body));
        }
        column->addWidget(BulkDialogKit::divider());
    }
    column->addStretch(1);

    auto *cancel = BulkDialogKit::button(QStringLiteral("انصراف"), QStringLiteral("pickerCancel"), Qt::transparent,
                                         MyColors::withAlpha(white, 0.75));
    MyPopupDialog *dialog = pickerDialog(context, QStringLiteral("انتخاب زیرگروه کالا"), body, 420,
                                         BulkDialogKit::footer({cancel}, 0), once);
    // The same "main|sub" form as a chip's answer, with 0 on both sides for no group.
    QObject::connect(none, &QPushButton::clicked, dialog, [once] { once->finish(QStringLiteral("0|0")); });
    for (BulkEditChip *chip : chips) {
        QObject::connect(chip, &BulkEditChip::clicked, dialog, [once, chip] {
            // Sub-group 7 of main group 3 answers "3|7".
            once->finish(QString::number(chip->property("mainId").toLongLong()) + QLatin1Char('|')
                         + QString::number(chip->property("choiceId").toLongLong()));
        });
    }
    QObject::connect(cancel, &QPushButton::clicked, dialog, [once] { once->finish(std::nullopt); });
    dialog->open();
    return dialog;
}

// Works on `chosen`, a list of ids shared by the chips and the confirm handler, and encodes it
// only on confirm. An id in the list that has no chip here is not touched by any toggle and goes
// into the encoding with the rest.
MyPopupDialog *BulkEditPickers::pickTags(QWidget *context, const QString &current, Answer answer)
{
    auto once = std::make_shared<PickerAnswerOnce>();
    once->answer = std::move(answer);
    auto chosen = std::make_shared<QList<qint64>>(tagIds(current));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 4);
    QList<BulkEditChip *> chips;
    for (const Choice &tag : tagChoices()) {
        auto *chip = new BulkEditChip(chipLabel(tag.emoji, tag.name));
        chip->setObjectName(QStringLiteral("pickerChip"));
        chip->setProperty("choiceId", tag.id);
        chip->setCheckMark(true);
        // Set before `toggled` is connected below; otherwise the first ticks would run the handler
        // and move each id to the end of the list.
        chip->setChecked(chosen->contains(tag.id));
        chips.append(chip);
    }
    column->addWidget(BulkDialogKit::flow(chips, body));
    column->addStretch(1);

    const QColor white = MyColors::text_always_white();
    auto *cancel = BulkDialogKit::button(QStringLiteral("انصراف"), QStringLiteral("pickerCancel"), Qt::transparent,
                                         MyColors::withAlpha(white, 0.75));
    auto *clear = BulkDialogKit::button(QStringLiteral("حذف همه"), QStringLiteral("pickerClear"), Qt::transparent,
                                        QColor(0xff, 0x6e, 0x6a));
    auto *confirm = BulkDialogKit::button(QStringLiteral("تایید"), QStringLiteral("pickerConfirm"),
                                          MyColors::color_attention(), Qt::black, MyIcons::Kind::Check);
    MyPopupDialog *dialog = pickerDialog(context, QStringLiteral("انتخاب برچسب\u200cها"), body, 420,
                                         BulkDialogKit::footer({cancel, clear, confirm}, 0), once);
    for (BulkEditChip *chip : chips) {
        QObject::connect(chip, &BulkEditChip::toggled, dialog, [chosen, chip](bool on) {
            const qint64 id = chip->property("choiceId").toLongLong();
            // Removing first means an id cannot be listed twice, and appending keeps the order of
            // choosing: from 4, 9, 2, unticking 9 and ticking it again gives 4, 2, 9.
            chosen->removeAll(id);
            if (on)
                chosen->append(id);
            // The check mark has just changed the width hint by 18, so the layout has to place the
            // chips again.
            chip->updateGeometry();
        });
    }
    // Holds the shared pointer and not a copy of the list, so it encodes the ticks as they stand
    // when it is called. The button and Enter use the same action.
    const auto confirmNow = [once, chosen] { once->finish(encodeTags(*chosen)); };
    QObject::connect(cancel, &QPushButton::clicked, dialog, [once] { once->finish(std::nullopt); });
    // Answers at once, without a confirm. The empty text is a value that clears the tags, unlike
    // the none of a cancel, which leaves them as they were.
    QObject::connect(clear, &QPushButton::clicked, dialog, [once] { once->finish(QString()); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, confirmNow);
    dialog->setEnterHandler(confirmNow);
    dialog->open();
    return dialog;
}

// Works on `chosen`, the attribute and value pairs decoded from `current`. Only the attributes
// listed for `productId` get chips; pairs of other attributes are not changed by a tap and are
// encoded with the rest on confirm. If the product has no attributes, a note is shown and confirm
// encodes the decoded pairs again.
MyPopupDialog *BulkEditPickers::pickAttributes(QWidget *context, const QString &current, qint64 productId,
                                               Answer answer)
{
    auto once = std::make_shared<PickerAnswerOnce>();
    once->answer = std::move(answer);
    auto chosen = std::make_shared<Attrs>(decodeAttrs(current));
    const QList<AttributeChoice> attributes = attributeChoices(productId);

    const QColor white = MyColors::text_always_white();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(8);
    if (attributes.isEmpty()) {
        MyText *note = BulkDialogKit::text(QStringLiteral("برای این کالا ویژگی\u200cای تعریف نشده است."), 12.5, false,
                                           MyColors::withAlpha(white, 0.75));
        note->setObjectName(QStringLiteral("pickerNote"));
        column->addWidget(note);
    }
    QList<BulkEditChip *> chips;
    // The first pair of the attribute counts. 0 means that no value is chosen, which leaves all
    // its chips unticked as long as no value has the id 0.
    const auto valueOf = [](const Attrs &attrs, qint64 attributeId) -> qint64 {
        for (const auto &pair : attrs) {
            if (pair.first == attributeId)
                return pair.second;
        }
        return 0;
    };
    for (const AttributeChoice &attribute : attributes) {
        MyText *head = BulkDialogKit::text(attribute.name, 13, true, MyColors::color_attention());
        head->setObjectName(QStringLiteral("pickerAttributeTitle"));
        column->addWidget(head);
        QList<BulkEditChip *> row;
        for (const Choice &value : attribute.values) {
            auto *chip = new BulkEditChip(value.name);
            chip->setObjectName(QStringLiteral("pickerChip"));
            chip->setProperty("attributeId", attribute.id);
            chip->setProperty("choiceId", value.id);
            // A colour attribute may hold a value without a colour; its chip then shows the text
            // alone.
            if (attribute.isColor && !value.color.trimmed().isEmpty())
                chip->setSwatch(MyColors::colorFromHex(value.color.trimmed()));
            chip->setChecked(valueOf(*chosen, attribute.id) == value.id);
            row.append(chip);
            chips.append(chip);
        }
        // An attribute without values keeps its title and divider but gets no row of chips.
        if (!row.isEmpty())
            column->addWidget(BulkDialogKit::flow(row, body));
        column->addWidget(BulkDialogKit::divider());
    }
    column->addStretch(1);

    auto *cancel = BulkDialogKit::button(QStringLiteral("انصراف"), QStringLiteral("pickerCancel"), Qt::transparent,
                                         MyColors::withAlpha(white, 0.75));
    auto *confirm = BulkDialogKit::button(QStringLiteral("تایید"), QStringLiteral("pickerConfirm"),
                                          MyColors::color_attention(), Qt::black, MyIcons::Kind::Check);
    MyPopupDialog *dialog = pickerDialog(context, QStringLiteral("ویژگی\u200cهای تنوع"), body, 430,
                                         BulkDialogKit::footer({cancel, confirm}, 0), once);
    // The chips show the map: after a tap every chip of the attribute takes its state from it.
    const auto chipsRef = std::make_shared<QList<QPointer<BulkEditChip>>>();
    // Kept as QPointers, so a chip that has been destroyed reads as null and is skipped in the
    // handler.
    for (BulkEditChip *chip : chips)
        chipsRef->append(chip);
    for (BulkEditChip *chip : chips) {
        // The tapped chip has already flipped itself when `clicked` arrives, so the pairs are
        // changed first and the chips are then set from them. It listens to `clicked` and not
        // `toggled`, because setChecked in the loop emits `toggled` and would run the handler
        // again for each chip it changes.
        QObject::connect(chip, &BulkEditChip::clicked, dialog, [chosen, chip, chipsRef, valueOf] {
            const qint64 attributeId = chip->property("attributeId").toLongLong();
            tapAttrValue(*chosen, attributeId, chip->property("choiceId").toLongLong());
            const qint64 now = valueOf(*chosen, attributeId);
            for (const QPointer<BulkEditChip> &other : *chipsRef) {
                // Chips of other attributes keep their state. If the attribute now holds 8, its
                // chip 8 is ticked and its other chips are cleared; if it holds nothing, `now` is
                // 0 and they are all cleared.
                if (other && other->property("attributeId").toLongLong() == attributeId)
                    other->setChecked(other->property("choiceId").toLongLong() == now);
            }
        });
    }
    const auto confirmNow = [once, chosen] { once->finish(encodeAttrs(*chosen)); };
    QObject::connect(cancel, &QPushButton::clicked, dialog, [once] { once->finish(std::nullopt); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, confirmNow);
    dialog->setEnterHandler(confirmNow);
    dialog->open();
    return dialog;
}

// The button is made without a parent, so the layout or widget it is put into has to take it over.
// The icon is coloured with the ink to match the text, and is left out when `icon` is empty.
QPushButton *BulkEditPickers::dialogButton(const QString &text, const QString &objectName, const QColor &background,
                                           const QColor &ink, std::optional<MyIcons::Kind> icon)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::font(13, true));
    if (icon)
        button->setIcon(MyIcons::icon(*icon, ink, 16));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                         " min-height: 32px; padding: 0 14px; }"
                                         "QPushButton:focus { border: 1.5px solid %2; }")
                              .arg(MyColors::css(background), MyColors::css(ink)));
    return button;
}
