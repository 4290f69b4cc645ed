/*
 * Builds the print hub: a title bar with a settings button above a scrolling page of two titled
 * sections of cards. The outer widget holds the bar and the scroll area, and the page inside
 * builds the cards, each wrapping one of the page's member functions as its action. A click or a
 * key on a card calls that action, which opens another screen directly or by way of a selection
 * list. Actions and settings callbacks hold the page through a QPointer, so one that fires after
 * the page is gone does nothing. The settings list is the one popup the page remembers, to close
 * it later.
 */
#include "labels/screens/ActivityChapkhane.h"

#include "core/ErrorReporter.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "labels/PaperPresets.h"
#include "labels/screens/ActivityChapLable.h"
#include "lists/screens/ActivitySelect.h"
#include "product/screens/ActivitySelectProduct.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/TextLines.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Each card takes exactly this size through setFixedSize(), and build() derives the column's
// maximum width from it, so a new card width moves the point at which a row wraps as well.
constexpr int kChapkhaneCardW = 180;
constexpr int kChapkhaneCardH = 140;
constexpr int kChapkhaneGap = 12;
constexpr int kChapkhaneAcross = 4; // cards in a row at most

// A square tile in a light wash of the colour with the icon in it.
void chapkhaneTile(QPainter &p, const QRect &r, MyIcons::Kind icon, const QColor &accent)
{
    // The painter's pen, brush and hints are put back by restore(), because the card goes on
    // painting its texts with the same painter after its tile.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(MyColors::withAlpha(accent, 0.16));
    p.drawRoundedRect(r, 10, 10);
    // The icon is inset by 9 pixels on each side: a 42 pixel card tile leaves it 24 pixels, the 38
    // pixel header tile 20.
    MyIcons::paint(icon, p, QRectF(r).adjusted(9, 9, -9, -9), accent);
    p.restore();
}

// One card of the hub.
class ChapkhaneCard : public QWidget
{
public:
    ChapkhaneCard(const QString &title, const QString &description, MyIcons::Kind icon, std::function<void()> action,
                  const QColor &accent)
        : m_title(title), m_description(description), m_icon(icon), m_action(std::move(action)), m_accent(accent)
    {
        setObjectName(QStringLiteral("chapkhaneCard"));
        // The texts are painted by hand and no child label holds them, so the properties and the
        // accessible name and description are what other code and screen readers can read.
        setProperty("cardTitle", title);
        setProperty("cardDescription", description);
        setAccessibleName(title);
        setAccessibleDescription(description);
        setFixedSize(kChapkhaneCardW, kChapkhaneCardH);
        // Focus by Tab and by click is what lets keyPressEvent() receive Enter, Space and the
        // arrows.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(description);
    }
    void run() const
    {
        // An empty std::function throws when called, so a card without an action just ignores the
        // click.
        if (m_action)
            m_action();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One pixel of inset leaves room for the focused border: a 2 pixel pen is centred on the
        // path, so it covers 0 to 2 and isn't cut off at the widget's edge.
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(hasFocus() ? m_accent : MyColors::withAlpha(MyColors::text_gray(), 0.3), hasFocus() ? 2 : 1));
        p.setBrush(m_hover ? MyColors::withAlpha(m_accent, 0.06) : QColor(MyColors::bg_white()));
        p.drawRoundedRect(frame, 14, 14);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int pad = 12;
        // Right to left the tile starts at 180 - 12 - 42 = 126, otherwise at 12.
        const QRect tile(rtl ? width() - pad - 42 : pad, pad, 42, 42);
        chapkhaneTile(p, tile, m_icon, m_accent);
        const int textW = width() - 2 * pad;
        // AlignAbsolute keeps Qt from mirroring left and right again for a right to left layout,
        // as the side is already chosen here.
        const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
        QFont titleFont = font();
        titleFont.setBold(true);
        titleFont.setPointSizeF(font().pointSizeF() * 1.05);
        p.setFont(titleFont);
        p.setPen(MyColors::text_black());
        const QFontMetrics tm(titleFont);
        // QRect::bottom() is the last row inside the rectangle, 12 + 42 - 1 = 53 here, so the
        // title starts at 59.
        const int titleTop = tile.bottom() + 6;
        p.drawText(QRect(pad, titleTop, textW, tm.height()), side, tm.elidedText(m_title, Qt::ElideRight, textW));
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.88);
        p.setFont(small);
        p.setPen(MyColors::text_gray());
        const QFontMetrics sm(small);
        int y = titleTop + tm.height() + 2;
        // The description gets two lines at most, each in the 156 pixels left between the
        // paddings, and y moves down by one line height after each. The wrapping must measure with
        // the same small font that draws, or lines would overrun the card.
        for (const QString &line : TextLines::wrap(m_description, small, textW, 2)) {
            p.drawText(QRect(pad, y, textW, sm.height()), side, line);
            y += sm.height();
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Dragging off the card before letting go cancels the click, since the release then lies
        // outside the rectangle.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            run();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            run();
            return;
        // Right to left: the next card stands at the left.
        case Qt::Key_Left:
        case Qt::Key_Down:
            // Up and Down follow the focus order like Left and Right, so Down goes to the next
            // card and not to the one standing below.
            focusNextPrevChild(true);
            return;
        case Qt::Key_Right:
        case Qt::Key_Up:
            focusNextPrevChild(false);
            return;
        default:
            // Other keys go to the base class, which leaves them unaccepted, so the parents and
            // the screen still get them.
            QWidget::keyPressEvent(e);
        }
    }
    void enterEvent(QEnterEvent *) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hover = false;
        update();
    }
    void focusInEvent(QFocusEvent *e) override
    {
        QWidget::focusInEvent(e);
        // The border's colour and width depend on hasFocus(), so a change of focus has to repaint
        // the card.
        update();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QWidget::focusOutEvent(e);
        update();
    }

private:
    QString m_title, m_description;
    MyIcons::Kind m_icon;
    std::function<void()> m_action;
    QColor m_accent;
    bool m_hover = false;
};

// The icon tile of a section header.
class ChapkhaneHeaderTile : public QWidget
{
public:
    ChapkhaneHeaderTile(MyIcons::Kind icon, const QColor &accent) : m_icon(icon), m_accent(accent)
    {
        setFixedSize(38, 38);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        chapkhaneTile(p, rect(), m_icon, m_accent);
    }

private:
    MyIcons::Kind m_icon;
    QColor m_accent;
};

} // namespace

// --- The screen ---

ActivityChapkhane::ActivityChapkhane(QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, QStringLiteral("ActivityChapkhane"));
    setAttribute(Qt::WA_StyledBackground);
    // The rule matches by object name, so the colour stays on this widget and isn't inherited by
    // the children. A plain QWidget subclass paints a style sheet background only with
    // WA_StyledBackground, set above.
    setStyleSheet(QStringLiteral("#ActivityChapkhane{background:%1;}").arg(MyColors::bg_light().name()));
    setLayoutDirection(Qt::RightToLeft);
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    // Created without a parent: the scroll area takes ownership in setWidget() below.
    auto *page = new ActivityChapkhaneState;
    QPointer<ActivityChapkhane> self(this);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.title = QStringLiteral("چاپخونه");
    bar.desc = bar.title;
    bar.onClose = [self] {
        if (self)
            Common::closePage(self);
    };
    auto *settings = new QToolButton;
    settings->setObjectName(QStringLiteral("chapkhaneSettings"));
    settings->setIcon(MyIcons::icon(MyIcons::Kind::Settings, MyColors::text_black(), 20));
    settings->setIconSize({20, 20});
    settings->setAutoRaise(true);
    settings->setToolTip(QStringLiteral("تنظیمات"));
    // The button calls into the page, which the scroll area owns and may delete on its own, so the
    // page is held weakly.
    QPointer<ActivityChapkhaneState> state(page);
    connect(settings, &QToolButton::clicked, this, [state] {
        if (state)
            state->settingsPopup();
    });
    bar.btns = {settings};
    col->addWidget(new MyAppBar(bar));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("chapkhaneScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, which is what makes the cards wrap in a narrow
    // window; with the horizontal bar off, a wider page would be cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(page);
    col->addWidget(scroll, 1);
}

ActivityChapkhane::~ActivityChapkhane() = default;

void ActivityChapkhane::install()
{
    // Every opening creates a new screen, and the arguments are ignored.
    ScreenHooks::set(QStringLiteral("ActivityChapkhane"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ActivityChapkhane, std::move(onClose));
    });
}

// --- The page ---

ActivityChapkhaneState::ActivityChapkhaneState(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chapkhanePage"));
    setAutoFillBackground(false);
    build();
}

ActivityChapkhaneState::~ActivityChapkhaneState()
{
    // The list is a popup apart from the page's own widgets, and its row acts on this page, so it
    // is closed along with the page. The QPointer is null if the list was never opened or is
    // already deleted.
    if (m_settings)
        m_settings->dismiss();
}

MyPopupDialog *ActivityChapkhaneState::settingsList() const { return m_settings; }

QWidget *ActivityChapkhaneState::_sectionHeader(const QString &title, const QString &subtitle, MyIcons::Kind icon)
{
    // Returned without a parent; the caller's layout adopts it.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("chapkhaneSection"));
    box->setProperty("sectionTitle", title);
    auto *col = Boxes::column(box, {0, 0, 0, 0}, 8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new ChapkhaneHeaderTile(icon, MyColors::text_black()), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    MyText::Options bold;
    bold.color = MyColors::text_black();
    bold.bold = true;
    bold.size = 16;
    texts->addWidget(new MyText(title, bold));
    MyText::Options grey;
    grey.color = MyColors::text_gray();
    grey.size = 12;
    auto *sub = new MyText(subtitle, grey);
    // A long subtitle wraps, so it doesn't force a minimum width on the whole column.
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    col->addLayout(row);
    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("chapkhaneDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("background:%1;").arg(MyColors::css(MyColors::withAlpha(MyColors::text_gray(), 0.3))));
    col->addWidget(divider);
    return box;
}

QWidget *ActivityChapkhaneState::createItem(const QString &title, const QString &description, MyIcons::Kind icon,
                                            std::function<void()> action, const QColor &accent)
{
    return new ChapkhaneCard(title, description, icon, std::move(action), accent);
}

void ActivityChapkhaneState::build()
{
    // The cards stand in a column at most four cards wide, centred in a wide window.
    auto *outer = Boxes::row(this, {16, 16, 16, 24});
    outer->addStretch(1);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("chapkhaneColumn"));
    // Four cards and the three gaps between them: 4 * 180 + 3 * 12 = 756 pixels.
    column->setMaximumWidth(kChapkhaneAcross * kChapkhaneCardW + (kChapkhaneAcross - 1) * kChapkhaneGap);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 100 against 1 on each side gives the column nearly the whole width of a
    // narrow window. Once it reaches its maximum, the two side stretches share the rest equally,
    // which centres it.
    outer->addWidget(column, 100);
    outer->addStretch(1);
    auto *col = Boxes::column(column, {0, 0, 0, 0}, 12);

    QPointer<ActivityChapkhaneState> self(this);
    // Captures by reference, which holds because it is called only within build(); the card
    // actions outlive build() and therefore capture by value.
    const auto section = [&](const QString &title, const QString &subtitle, MyIcons::Kind icon,
                             const QList<QWidget *> &cards) {
        col->addWidget(_sectionHeader(title, subtitle, icon));
        auto *flowHost = new QWidget;
        auto *flow = new FlowLayout(flowHost, kChapkhaneGap, kChapkhaneGap);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QWidget *card : cards)
            flow->addWidget(card);
        col->addWidget(flowHost);
    };
    // Turns a member function into a card action. The page is checked when the card is used, and
    // data() is needed because QPointer has no ->* operator.
    const auto act = [self](void (ActivityChapkhaneState::*what)()) {
        return [self, what] {
            if (self)
                (self.data()->*what)();
        };
    };
    section(
        QStringLiteral("خدمات چاپ"), QStringLiteral("برچسب مورد نیاز خود را برای چاپ انتخاب کنید"),
        MyIcons::Kind::Print,
        {createItem(QStringLiteral("لیبل کالا"), QStringLiteral("شامل اسم، بارکد و قیمت کالا"), MyIcons::Kind::Barcode,
                    act(&ActivityChapkhaneState::productLabels), MyColors::color_attention_text()),
         createItem(QStringLiteral("برچسب آدرس پستی"), QStringLiteral("شامل مشخصات فروشنده"), MyIcons::Kind::Mail,
                    act(&ActivityChapkhaneState::postalLabels), MyColors::sell_color())});
    // The second section stands 12 pixels below the first (the column's spacing).
    section(
        QStringLiteral("قالب‌های لیبل"),
        QStringLiteral(
            "قالب اختصاصی بسازید یا قالب‌های ذخیره‌شده را مدیریت کنید"),
        MyIcons::Kind::Tag,
        {createItem(QStringLiteral("طراحی قالب لیبل کالا"), QStringLiteral("ساخت قالب با چیدمان دلخواه"),
                    MyIcons::Kind::Brush, act(&ActivityChapkhaneState::newTemplate), MyColors::green()),
         createItem(QStringLiteral("لیست قالب‌ها"),
                    QStringLiteral("مشاهده و ویرایش قالب‌های ذخیره‌شده"),
                    MyIcons::Kind::ListLines, act(&ActivityChapkhaneState::templateList), MyColors::gold())});
    col->addStretch(1);
}

// --- The cards' actions ---

void ActivityChapkhaneState::productLabels()
{
    // None of the nested callbacks captures anything, so the chain from the dialog to the
    // selection to the label screen doesn't depend on this page still being open.
    MyPopup::dialogAlert(
        QStringLiteral("انتخاب کالا"),
        {.desc = QStringLiteral("از منوی بعد کالاهای مورد نظر را انتخاب کنید."),
         .yes = QStringLiteral("باشه"),
         .yes_work =
             [] {
                 ActivitySelectProduct::select(true, [](const QStringList &keys) {
                     // Applying an empty selection opens no label screen.
                     if (!keys.isEmpty())
                         ScreenHooks::open(QStringLiteral("ActivityChapLable"), {{QStringLiteral("keys"), keys}});
                 });
             },
         .title_icon = MyIcons::Kind::Info});
}

void ActivityChapkhaneState::postalLabels()
{
    MyPopup::dialogAlert(
        QStringLiteral("انتخاب کالا"),
        {.desc = QStringLiteral("از منوی بعد فروش‌های مورد نظر را انتخاب کنید."),
         .yes = QStringLiteral("باشه"),
         .yes_work =
             [] {
                 ActivitySelect::Options o;
                 o.kind = QStringLiteral("sells");
                 o.is_multi_select = true;
                 o.onApply = [](const QList<qint64> &ids) {
                     // As with products, nothing chosen means nothing opens.
                     if (ids.isEmpty())
                         return;
                     // The ids are wrapped one by one because the screen's arguments carry
                     // variants, not a typed list of integers.
                     QVariantList list;
                     for (qint64 id : ids)
                         list << id;
                     ScreenHooks::open(QStringLiteral("ActivityShippingLable"),
                                       {{QStringLiteral("ids"), list}, {QStringLiteral("flag"), false}});
                 };
                 ActivitySelect::select(std::move(o));
             },
         .title_icon = MyIcons::Kind::Info});
}

void ActivityChapkhaneState::newTemplate()
{
    // The designer treats an id below 1 as a new template: it starts from the defaults and saves
    // into a row with a new key.
    ScreenHooks::open(QStringLiteral("ActivityLabelDesigner"), {{QStringLiteral("setting_id"), qint64(0)}});
}

void ActivityChapkhaneState::templateList()
{
    ActivitySelect::Options o;
    o.kind = QStringLiteral("lable_settings");
    o.is_multi_select = false;
    // Picking a row triggers nothing here, so this page does no work after the list has opened.
    o.onPick = [](qint64) {};
    o.product_id = 0;
    ActivitySelect::select(std::move(o));
}

// --- Settings ---

void ActivityChapkhaneState::settingsPopup()
{
    QPointer<ActivityChapkhaneState> self(this);
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("حذف تمامی قالب‌های لیبل کالا"),
                 .icon = MyIcons::Kind::Delete,
                 .onClick = [self] {
                     if (self)
                         self->removeAllProfiles();
                 }});
    // Remembered so that removeAllProfiles() and the destructor can close it.
    m_settings =
        MyPopup::listAlert(rows, {.title = QStringLiteral("تنظیمات نمایش"), .title_icon = MyIcons::Kind::Settings});
}

void ActivityChapkhaneState::removeAllProfiles()
{
    try {
        // The removal comes first because it can throw: the remembered choice is reset only once
        // the profiles are really gone.
        PaperPresets::removeAll();
    } catch (const std::exception &e) {
        // Nothing after a failed removal: the choice stays, the list stays open, no message.
        ErrorReporter::report(QStringLiteral("label profiles removal: ") + QString::fromUtf8(e.what()));
        return;
    }
    // The remembered id could point at a profile that was just removed, so the choice goes back to
    // 0.
    ActivityChapLable::setSelectedProfile(0);
    if (m_settings)
        m_settings->dismiss();
    MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("عملیات با موفقیت انجام شد.")});
}
