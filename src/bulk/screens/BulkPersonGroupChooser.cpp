/*
 * Lets the user tick person groups as chips and returns the ticked ids as a group-list text. The
 * starting text is parsed into one shared id list, which the chips change, the counter in the
 * title reads and confirming turns back into text. The chips come from two sources: the stored
 * groups and the pending ones, both read once when the chooser is built. Each way out goes through
 * one shared answer holder, so the dismissal that follows a button's answer is ignored.
 */
#include "bulk/screens/BulkPersonGroupChooser.h"

#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkPersonDialogKit.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BPText.h"
#include "person/PersonGroup.h"
#include "ui/AppFonts.h"
#include "ui/FlowLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QAbstractButton>
#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

constexpr int kBpChipHeight = 32;
constexpr int kBpChipPad = 12;

// A group's chip: its emoji or the clock of a pending group before the name; chosen in the
// attention colour. Tab reaches it and Space taps it.
class BPGroupChip : public QAbstractButton
{
public:
    BPGroupChip(qint64 id, const QString &text, bool pending) : m_id(id), m_pending(pending)
    {
        setObjectName(QStringLiteral("groupChip"));
        BulkEditChip::prepare(this, text);
    }
    qint64 id() const { return m_id; }
    bool pending() const { return m_pending; }
    // The extra 20 is the clock's 14 and a gap of 6, the same amount that painting takes off;
    // change both together or the name of a pending group is cut.
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(text()) + 2 * kBpChipPad + (m_pending ? 20 : 0), kBpChipHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = BulkEditChip::paintGround(p, rect(), isChecked(), hasFocus());
        // Painting runs from the right edge leftwards. A pending name 60 wide gives a chip of 60 +
        // 24 + 20 = 104: the clock covers 78 to 92, and the text gets the 60 from 12 to 72.
        int start = width() - kBpChipPad;
        if (m_pending) {
            MyIcons::paint(MyIcons::Kind::Clock, p, QRectF(start - 14, (height() - 14) / 2.0, 14, 14), ink);
            start -= 20;
        }
        p.setPen(ink);
        p.setFont(font());
        p.drawText(QRect(kBpChipPad, 0, start - kBpChipPad, height()),
                   Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, text());
    }

private:
    qint64 m_id;
    bool m_pending;
};

} // namespace

namespace BPPickers {

MyPopupDialog *pickGroups(QWidget *context, const QString &current, GroupAnswer answer)
{
    auto once = std::make_shared<BulkDialogKit::Once<QString>>();
    once->answer = std::move(answer);
    // Shared because the chip handlers and the confirm handler outlive this call and must all see
    // the same list.
    auto chosen = std::make_shared<QList<qint64>>(parse(current));
    const auto finish = [once](const std::optional<QString> &value) { once->finish(value); };

    QList<PersonGroup_i> stored;
    try {
        stored = PersonGroup::getPersonGroupArray();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BPPickers.pickGroups : ") + QString::fromUtf8(e.what());
    }
    const QMap<qint64, QString> pendingNow = pending();

    auto *count = new QLabel;
    count->setObjectName(QStringLiteral("groupCount"));
    count->setFont(AppFonts::font(11.5, true));
    count->setStyleSheet(QStringLiteral("color: %1;").arg(MyColors::css(MyColors::color_attention())));
    // Counts the ids in the list, not the ticked chips, so an id without a chip is counted too.
    const auto recount = [count, chosen] { count->setText(BPText::groupCount(int(chosen->size()))); };
    recount();

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QList<BPGroupChip *> chips;
    if (stored.isEmpty() && pendingNow.isEmpty()) {
        MyText::Options o;
        o.size = 12.5;
        o.color = MyColors::withAlpha(MyColors::text_always_white(), 0.8);
        auto *none = new MyText(QStringLiteral("هیچ گروهی تعریف نشده است."), o);
        none->setObjectName(QStringLiteral("noGroups"));
        column->addWidget(none);
    } else {
        auto *holder = new QWidget;
        auto *flow = new FlowLayout(holder, 5, 5);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const PersonGroup_i &g : stored) {
            const QString emoji = g.emoji.trimmed();
            chips.append(new BPGroupChip(g.person_group_id,
                                         emoji.isEmpty() ? g.name : emoji + QLatin1Char(' ') + g.name, false));
        }
        for (auto it = pendingNow.cbegin(); it != pendingNow.cend(); ++it)
            chips.append(new BPGroupChip(it.key(), it.value(), true));
        for (BPGroupChip *chip : chips) {
            // Ticked before the toggle handler is connected below, so the starting state does not
            // touch the list. Connected earlier, each tick would move its id to the end and change
            // the order.
            chip->setChecked(chosen->contains(chip->id()));
            flow->addWidget(chip);
        }
        column->addWidget(holder);
        if (!pendingNow.isEmpty()) {
            MyText::Options o;
            o.size = 11;
            o.color = MyColors::withAlpha(MyColors::text_always_white(), 0.7);
            const QString text = QStringLiteral(
                "گروه‌های ساعت‌دار هنوز ساخته نشده‌اند و هنگام ثبت اشخاص ساخته می‌شوند.");
            auto *note = new MyText(text, o);
            note->setObjectName(QStringLiteral("pendingNote"));
            note->setWordWrap(true);
            column->addWidget(note);
        }
    }
    const auto [cancel, clear, confirm] = BulkDialogKit::addCancelClearConfirm(column);

    MyPopupDialog *d = BulkDialogKit::dialog(
        context,
        BulkDialogKit::titleRow(int(MyIcons::Kind::Tag), QStringLiteral("گروه‌های شخص"), QString(), count),
        body, 430, once);
    for (BPGroupChip *chip : chips)
        QObject::connect(chip, &QAbstractButton::toggled, d, [chosen, chip, recount](bool on) {
            // Removing first drops repeated ids as well and keeps an id from being added twice. A
            // group ticked again goes last: from 3, 5, 7, unticking and ticking 5 gives 3, 7, 5.
            chosen->removeAll(chip->id());
            if (on)
                chosen->append(chip->id());
            recount();
        });
    // The button and the Enter key share this handler. The text is built at that moment, so it
    // holds the latest ticks.
    const auto confirmNow = [finish, chosen] { finish(build(*chosen)); };
    QObject::connect(cancel, &QPushButton::clicked, d, [finish] { finish(std::nullopt); });
    // An empty text is an answer of its own, unlike the none of cancelling, so the caller can tell
    // clearing from leaving.
    QObject::connect(clear, &QPushButton::clicked, d, [finish] { finish(QString()); });
    QObject::connect(confirm, &QPushButton::clicked, d, confirmNow);
    d->setEnterHandler(confirmNow);
    d->open();
    return d;
}

} // namespace BPPickers
