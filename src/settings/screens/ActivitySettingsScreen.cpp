// The settings screen: the list of entries and the sections for backup, security, display,
// currency and date, and alerts.

#include "account/Access.h"
#include "core/AppEvents.h"
#include "core/DashboardBackground.h"
#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/IntroPassword.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextDisplay.h"
#include "db/DbError.h"
#include "db/Settings.h"
#include "settings/AutoBackup.h"
#include "settings/screens/ActivitySettings.h"
#include "settings/screens/ActivitySettingsState.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyPopupInput.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/SegmentedControl.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Shows the settings page as a single widget whose content is thrown away and built again for each
// section. A row calls open(), which sets the section and title and runs build(); back() returns
// to the list and from there closes the page. Font, digit, calendar and start password choices are
// stored at the click, while the currency form and the alert days wait for a button. The dashboard
// picture is held in m_picture and read after the page is up. Callbacks hold a QPointer to the
// state, because a dialog or a queued call can outlast the page.
ActivitySettingsState::ImageFileChooser s_settingsImageChooser;

const QString kSettingsPictureFailed = QStringLiteral("ذخیرهٔ تصویر پس‌زمینه انجام نشد.");

// The reason a store failed, for the error message.
QString settingsFailReason(const std::exception &e)
{
    // A DbError carries its own message for the user; any other exception offers only what(),
    // which is read as UTF-8.
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

// Every shown text takes the new digits and size at once.
void settingsRefreshTexts()
{
    // Goes over the widgets of the whole application, so other open windows change too. Only
    // MyText is rebuilt; a plain QLabel or a combo box keeps what it shows.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *t = qobject_cast<MyText *>(w))
            t->rebuild();
}

MyText *settingsText(const QString &text, double size, bool bold, const QColor &color, QWidget *parent = nullptr)
{
    MyText::Options o;
    o.size = size;
    o.bold = bold;
    o.color = color;
    auto *t = new MyText(text, o, parent);
    // A long sentence then grows in height, where otherwise it would push the column wider than
    // the page.
    t->setWordWrap(true);
    return t;
}

QLabel *settingsIconTile(MyIcons::Kind icon, const QColor &tint, int size)
{
    // The dark theme's primary colour is too dim on its panels: the tile takes the shade that reads.
    const QColor color = MyColors::legibleOn(tint, MyColors::bg_white());
    auto *tile = new QLabel;
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // The icon takes half the tile: a tile of 42 holds a picture of 21 by 21, centred by the
    // label.
    tile->setPixmap(MyIcons::icon(icon, color, size / 2).pixmap(size / 2, size / 2));
    tile->setAutoFillBackground(false);
    // The colour is written with its alpha (HexArgb). The plain name() leaves the alpha out, and
    // the tile would be painted solid in the same colour as its icon.
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }")
                            .arg(MyColors::withAlpha(color, 0.14).name(QColor::HexArgb)));
    return tile;
}

// A rounded card on the theme's white holding a column.
QWidget *settingsCard(QVBoxLayout **column, QWidget *parent = nullptr)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("settingsCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The rule is bound to the object name so that it colours the card alone; without the selector
    // the labels and fields inside would inherit the background and the rounded corners.
    card->setStyleSheet(
        QStringLiteral("#settingsCard { background: %1; border-radius: 12px; }").arg(MyColors::bg_white().name()));
    // The caller gets the column through the pointer and the card as the result. A card made
    // without a parent belongs to the caller until a layout takes it.
    auto *v = Boxes::column(card, {16, 14, 16, 14}, 10);
    *column = v;
    return card;
}

QComboBox *settingsCombo(const QString &name)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->setMinimumHeight(38);
    c->setMinimumWidth(170);
    // The drop-down list is a view of its own, so it needs its own colours; otherwise the dark
    // theme could show the list in the system's palette.
    c->setStyleSheet(QStringLiteral("QComboBox{background:%1;color:%2;border:1px solid %3;border-radius:8px;"
                                    "padding:4px 10px;}"
                                    "QComboBox QAbstractItemView{background:%1;color:%2;}")
                         .arg(MyColors::bg_light().name(), MyColors::text_black().name(),
                              MyColors::withAlpha(MyColors::hint(), 0.5).name(QColor::HexArgb)));
    return c;
}

// A card line: the label at the start, the control at the end.
QWidget *settingsLine(const QString &label, QWidget *control)
{
    QVBoxLayout *v = nullptr;
    QWidget *card = settingsCard(&v);
    auto *h = new QHBoxLayout;
    // The label has the stretch and the control has none, so the control keeps its own width and
    // the label wraps in what is left.
    h->addWidget(settingsText(label, 14, true, MyColors::text_black()), 1);
    h->addWidget(control, 0);
    v->addLayout(h);
    return card;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SettingsRowCard

SettingsRowCard::SettingsRowCard(const QString &title, const QString &subtitle, MyIcons::Kind icon, bool red,
                                 std::function<void()> action, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_title(title), m_action(std::move(action))
{
    setObjectName(QStringLiteral("settingsRow"));
    // Strong focus lets both Tab and a click reach the card. The arrow keys, the focus ring and
    // focusFirst() all rely on it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    auto *h = Boxes::row(this, {14, 12, 14, 12}, 12);
    // Red is shifted to a shade that reads on the card's white before the tile uses it; the
    // ordinary tint gets the same treatment inside settingsIconTile.
    const QColor tint = red ? MyColors::legibleOn(MyColors::red(), MyColors::bg_white()) : MyColors::color_primary();
    h->addWidget(settingsIconTile(icon, tint, 42), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = settingsText(red ? Test::red(title) : title, 14, true, MyColors::text_black());
    t->setObjectName(QStringLiteral("rowTitle"));
    texts->addWidget(t);
    // A blank subtitle adds no label at all, so the title alone is centred against the icon and
    // leaves no empty line below it.
    if (!subtitle.trimmed().isEmpty()) {
        auto *s = settingsText(red ? Test::red(subtitle) : subtitle, 12, false, MyColors::text_gray());
        s->setObjectName(QStringLiteral("rowSubtitle"));
        texts->addWidget(s);
    }
    h->addLayout(texts, 1);
    if (trailing)
        h->addWidget(trailing, 0, Qt::AlignVCenter);
    auto *arrow = new QLabel;
    arrow->setPixmap(MyIcons::icon(MyIcons::Kind::ArrowBack, MyColors::text_gray(), 18).pixmap(18, 18));
    h->addWidget(arrow, 0, Qt::AlignVCenter);
}

// Both the mouse and the keyboard end here. The action may call build(), which discards this very
// card; that works because build() uses deleteLater(), so the card and the function being run stay
// alive until the event is over.
void SettingsRowCard::activate()
{
    if (m_action)
        m_action();
}

void SettingsRowCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The outline lies one pixel inside the widget. The focus pen is two pixels wide and centred
    // on the path, so it reaches exactly to the edge and is not clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    p.fillPath(path, MyColors::bg_white());
    if (hasFocus()) {
        p.setPen(QPen(MyColors::color_primary(), 2));
        p.drawPath(path);
    }
}

// Enter and Space press the card. Up and Down walk the normal focus chain, which also holds other
// focusable widgets and not just the cards. Other keys go to the base class and on to the parent,
// which is how Escape reaches the screen.
void SettingsRowCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        activate();
        return;
    case Qt::Key_Down:
        event->accept();
        focusNextChild();
        return;
    case Qt::Key_Up:
        event->accept();
        focusPreviousChild();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SettingsRowCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The press counts only when the button is let go inside the card, so the user can cancel by
    // dragging off it first.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        activate();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SettingsRowCard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The ring is drawn from hasFocus() in paintEvent, so a change of focus has to ask for a
    // repaint; the same holds when focus leaves.
    update();
}

void SettingsRowCard::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---------------------------------------------------------------------------------------------
// AlertDaysWheel

AlertDaysWheel::AlertDaysWheel(int value, QWidget *parent) : QWidget(parent), m_value(std::clamp(value, 0, 30))
{
    setObjectName(QStringLiteral("alertDaysWheel"));
    setFocusPolicy(Qt::StrongFocus);
    // The height is an exact number of rows. The painting and the mapping of a click to a row both
    // divide by itemHeight and depend on this.
    setFixedHeight(itemHeight * shownRows);
}

// Every change goes through this clamp to 0..30, so callers may add steps freely: from 3, Page Up
// asks for -2 and gets 0. An unchanged value skips the repaint.
void AlertDaysWheel::setValue(int value)
{
    const int v = std::clamp(value, 0, 30);
    if (v == m_value)
        return;
    m_value = v;
    update();
}

QSize AlertDaysWheel::sizeHint() const { return {260, itemHeight * shownRows}; }

void AlertDaysWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The chosen value does not move; it stays in the middle row and the numbers shift around it.
    // The integer division gives that row's index, the same one used below and in
    // mouseReleaseEvent.
    const int centreTop = itemHeight * (shownRows / 2);
    QRectF band(8, centreTop + 2, width() - 16, itemHeight - 4);
    // Drawn on the dialog's dark panel in both themes.
    const QColor panel = MyColors::color_primary_dark();
    const QColor ink = MyColors::textOn(panel);
    const QColor chosen = MyColors::legibleOn(MyColors::color_primary(), panel);
    p.setPen(Qt::NoPen);
    p.setBrush(MyColors::withAlpha(ink, 0.10));
    p.drawRoundedRect(band, 10, 10);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(chosen, 1.5));
        p.drawRoundedRect(band, 10, 10);
    }
    for (int row = 0; row < shownRows; ++row) {
        // Each row shows the value as far from the chosen one as the row is from the middle. With
        // 0 chosen, the row above would be -1 and stays blank, and the row below shows 1.
        const int v = m_value + row - shownRows / 2;
        if (v < 0 || v > 30)
            continue;
        const bool centre = row == shownRows / 2;
        QFont f = AppFonts::font(centre ? 15 : 12, centre);
        p.setFont(f);
        p.setPen(centre ? chosen : MyColors::withAlpha(ink, 0.8));
        // The text comes from the same function as the badge on the alert card, so the wheel and
        // the card word a value alike.
        const QString text = TextDisplay::faEn(ActivitySettingsState::_daysBeforeLabel(v), false);
        p.drawText(QRect(0, row * itemHeight, width(), itemHeight), Qt::AlignCenter, text);
    }
}

// Up lowers the value because the smaller numbers are drawn above. Keys that the wheel has no use
// for return before accept(), so Enter and Escape can still travel on to the dialog.
void AlertDaysWheel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        setValue(m_value - 1);
        break;
    case Qt::Key_Down:
        setValue(m_value + 1);
        break;
    case Qt::Key_PageUp:
        setValue(m_value - 5);
        break;
    case Qt::Key_PageDown:
        setValue(m_value + 5);
        break;
    case Qt::Key_Home:
        setValue(0);
        break;
    case Qt::Key_End:
        setValue(30);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void AlertDaysWheel::wheelEvent(QWheelEvent *event)
{
    // Fine-grained devices send small amounts, so they are added up and a step is made for each
    // full 120. Three turns of 50 give 150: the value drops by one and 30 is kept for the next
    // event. Turning the other way works with negative sums.
    m_wheelRest += event->angleDelta().y();
    while (m_wheelRest >= 120) {
        setValue(m_value - 1);
        m_wheelRest -= 120;
    }
    while (m_wheelRest <= -120) {
        setValue(m_value + 1);
        m_wheelRest += 120;
    }
    event->accept();
}

void AlertDaysWheel::mouseReleaseEvent(QMouseEvent *event)
{
    // The clicked row becomes the chosen value: with 10 in the middle, a click one row lower gives
    // 11. A click on a blank row past either end is brought back to 0 or 30 by setValue().
    const int row = int(event->position().y()) / itemHeight;
    setValue(m_value + row - shownRows / 2);
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// DashboardPicturePreview

DashboardPicturePreview::DashboardPicturePreview(const QImage &image, QWidget *parent) : QWidget(parent), m_image(image)
{
    setObjectName(QStringLiteral("dashboardPreview"));
    setFixedHeight(115);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashboardPicturePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    p.setClipPath(clip);
    // Without a picture an icon is drawn in its place. Returning here also keeps the division by
    // the picture's size below away from zero.
    if (m_image.isNull()) {
        p.fillRect(rect(), MyColors::bg_gray());
        const int s = 36;
        MyIcons::paint(MyIcons::Kind::AddPhoto, p, QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s),
                       MyColors::text_gray());
        return;
    }
    // Covering: scaled to fill the area, the overflow cut evenly on both sides.
    const QSizeF src = m_image.size();
    // The larger of the two ratios fills both directions. A picture of 1560 by 1000 in an area of
    // 780 by 115 gives 0.5 and 0.115, so 0.5 is taken; the part shown is 1560 by 230, cut from 385
    // below the top.
    const double scale = std::max(width() / src.width(), height() / src.height());
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF from((src.width() - shown.width()) / 2, (src.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    p.drawImage(QRectF(rect()), m_image, from);
}

// ---------------------------------------------------------------------------------------------
// ActivitySettings

ActivitySettings::ActivitySettings(QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, QStringLiteral("ActivitySettings"));
    auto *v = Boxes::column(this, {0, 0, 0, 0});
    // The state builds its first view in its own constructor. It keeps this screen as m_screen,
    // which it needs for the width of the column and for closing the page.
    m_state = new ActivitySettingsState(this);
    v->addWidget(m_state);
}

QString ActivitySettings::introPass() { return IntroPassword::current(); }

// Focus given to the page is passed on to the first card, so the arrow keys work without a click.
void ActivitySettings::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_state->focusFirst();
}

void ActivitySettings::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape counts. It takes the same way as the app bar's close button: first from a
    // section to the list, then out of the page.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        m_state->back();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// ActivitySettingsState: the frame

const QList<ActivitySettingsState::Choice> &ActivitySettingsState::fonts()
{
    // The family name is what gets stored and looked up, so the order may change without upsetting
    // a saved choice. The first entry has a meaning of its own: view_ui() shows it when nothing is
    // stored.
    static const QList<Choice> list = {
        {QStringLiteral("فونت ۱"), QStringLiteral("IRANYekanX"), 0},
        {QStringLiteral("فونت ۲"), QStringLiteral("IRANYekanBakh"), 0},
        {QStringLiteral("فونت ۳"), QStringLiteral("IRANSansX"), 0},
        {QStringLiteral("فونت ۴"), QStringLiteral("Vazir"), 0},
    };
    return list;
}

const QList<ActivitySettingsState::Choice> &ActivitySettingsState::fontSizes()
{
    // The number is the step kept under app_font_size. The step 5 has to stay in the list, as
    // view_ui() falls back on it; if it were missing, the box would show the first and largest
    // entry.
    static const QList<Choice> list = {
        {QStringLiteral("خیلی بزرگ"), QString(), 10}, {QStringLiteral("بزرگ"), QString(), 7},
        {QStringLiteral("متوسط"), QString(), 5},      {QStringLiteral("کوچک"), QString(), 4},
        {QStringLiteral("خیلی کوچک"), QString(), 3},
    };
    return list;
}

ActivitySettingsState::ActivitySettingsState(ActivitySettings *screen) : QWidget(screen), m_screen(screen)
{
    setObjectName(QStringLiteral("settingsState"));
    m_title = S::settings();
    // Kept in a member because the currency section is built later, perhaps several times, and
    // sets its switch from here.
    m_calendar = int(Test::tInt(MyPreferences::getString(QStringLiteral("selected_lang"))));
    m_layout = Boxes::column(this, {0, 0, 0, 0}, 0);
    // The list is shown before the picture is read, so a large background file does not hold up
    // the opening of the page.
    build();
    loadDashboardBackground();
}

// Discards the app bar and the scroll area and makes both again for the current section, so the
// widgets always match the stored settings. Anything typed but not saved is lost, and pointers to
// the former widgets must not be kept across a call.
void ActivitySettingsState::build()
{
    // The old views go once the current event is over: build may run from one of their buttons.
    if (m_appBar) {
        m_layout->removeWidget(m_appBar);
        m_appBar->hide();
        m_appBar->deleteLater();
    }
    if (m_scroll) {
        m_layout->removeWidget(m_scroll);
        m_scroll->hide();
        m_scroll->deleteLater();
    }
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = m_title;
    // The bar's callback may arrive while the page is going away; the guarded pointer turns null
    // then, where a bare this would dangle.
    QPointer<ActivitySettingsState> self(this);
    bar.onClose = [self] {
        if (self)
            self->back();
    };
    m_appBar = new MyAppBar(bar);
    m_appBar->setObjectName(QStringLiteral("settingsAppBar"));
    m_layout->addWidget(m_appBar);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto [host, centre] = Boxes::namedRow(QStringLiteral("settingsHost"), {12, 16, 12, 24}, 0);
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("settingsContent"));
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *col = Boxes::column(m_column, {0, 0, 0, 0}, 12);
    QWidget *shown = nullptr;
    // Only the current section exists as widgets. A lookup by name, as in setRequestIntroPass(),
    // therefore finds a control only while its section is shown.
    switch (m_section) {
    case Section::List:
        shown = root();
        break;
    case Section::Backup:
        shown = backup_ui();
        break;
    case Section::Security:
        shown = securty_ui();
        break;
    case Section::Sync:
        shown = sync_ui();
        break;
    case Section::Removal:
        shown = remove_data_ui();
        break;
    case Section::View:
        shown = view_ui();
        break;
    case Section::Currency:
        shown = currency_ashaar_ui();
        break;
    case Section::Alerts:
        shown = alerts_ui();
        break;
    }
    col->addWidget(shown);
    col->addStretch(1);
    // The column takes the width up to its limit; the two sides share what is left.
    centre->addStretch(0);
    centre->addWidget(m_column, 1, Qt::AlignTop);
    centre->addStretch(0);
    m_scroll->setWidget(host);
    m_layout->addWidget(m_scroll, 1);
    // Each build makes a new column without a width limit, and no resize event is certain to
    // follow, so the limit is set here.
    fitWidth();
    // The keyboard starts on the first entry of what is shown, once it is shown.
    QTimer::singleShot(0, this, [this] { focusFirst(); });
}

// Sections without cards, such as display and currency, give the focus to the state itself. Keys
// it does not handle then go up to the screen, so Escape still works there.
void ActivitySettingsState::focusFirst()
{
    if (!m_column)
        return;
    for (auto *card : m_column->findChildren<SettingsRowCard *>())
        if (card->isVisibleTo(this)) {
            card->setFocus(Qt::OtherFocusReason);
            return;
        }
    setFocus(Qt::OtherFocusReason);
}

void ActivitySettingsState::fitWidth()
{
    if (!m_column)
        return;
    // The limit follows the screen's outer width: at 1200 the column may grow to 780, at 700 or
    // less to 560. Both are upper limits, so a narrower page still gets a narrower column.
    const int w = m_screen ? m_screen->width() : width();
    m_column->setMaximumWidth(w > 700 ? 780 : 560);
}

void ActivitySettingsState::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitWidth();
}

// Section and title are set before build(), which reads both. Going back to the list also comes
// through here.
void ActivitySettingsState::open(Section section, const QString &title)
{
    // The removal section asks for a backup of its own every time it is opened.
    if (section == Section::Removal)
        m_removalBackupTaken = false;
    m_section = section;
    m_title = title;
    build();
}

void ActivitySettingsState::back()
{
    // There are two levels only: a section leads back to the list, and the list closes the page.
    if (m_section != Section::List) {
        open(Section::List, S::settings());
        return;
    }
    if (m_screen)
        Common::closePage(m_screen);
}

QWidget *ActivitySettingsState::root()
{
    auto [list, v] = Boxes::namedColumn(QStringLiteral("settingsList"), {0, 0, 0, 0}, 18);
    QPointer<ActivitySettingsState> self(this);
    // Makes the action of a row that leads to a section. The title is copied into it because the
    // strings of root() are gone by the time of the click.
    const auto show = [self](Section s, const QString &title) {
        return [self, s, title] {
            if (self)
                self->open(s, title);
        };
    };
    const QString backupTitle = QStringLiteral("فایل پشتیبان");
    const QString securityTitle = QStringLiteral("امنیت");
    const QString syncTitle = QStringLiteral("همگام‌سازی");
    const QString viewTitle = QStringLiteral("نمایش");
    const QString currencyTitle = QStringLiteral("واحد پول و تاریخ");
    const QString alertsTitle = QStringLiteral("هشدارها");
    const QString removeTitle = QStringLiteral("حذف اطلاعات");
    v->addWidget(_settingsSection(
        QStringLiteral("امنیت و اطلاعات"), MyIcons::Kind::Lock,
        {row(backupTitle, QStringLiteral("دریافت یا وارد کردن فایل پشتیبان اطلاعات"), MyIcons::Kind::Save,
             show(Section::Backup, backupTitle)),
         row(securityTitle, QStringLiteral("تنظیم رمز ورود به برنامه"), MyIcons::Kind::Lock,
             show(Section::Security, securityTitle)),
         row(syncTitle,
             QStringLiteral("همگام‌سازی اطلاعات با سرور و تصحیح پایگاه داده"),
             MyIcons::Kind::CloudSync, show(Section::Sync, syncTitle))}));
    // Two kinds of row stand together here. Those made with show() change the section inside this
    // page; those calling ScreenHooks::open lead to another screen by its name and leave the
    // section as it is.
    v->addWidget(_settingsSection(
        QStringLiteral("ظاهر و اسناد"), MyIcons::Kind::Palette,
        {row(viewTitle, QStringLiteral("فونت، اندازهٔ متن و پس‌زمینهٔ پیشخوان"),
             MyIcons::Kind::FormatSize, show(Section::View, viewTitle)),
         row(QStringLiteral("فاکتور"), QStringLiteral("تنظیمات کلی فاکتور"), MyIcons::Kind::LongReceipt,
             [] { ScreenHooks::open(QStringLiteral("ActivityInvoiceSettings")); }),
         row(currencyTitle, QStringLiteral("واحد پولی، اعداد اعشار و نوع تاریخ"), MyIcons::Kind::Wallet,
             show(Section::Currency, currencyTitle))}));
    v->addWidget(_settingsSection(
        QStringLiteral("یادآوری و ارتباط"), MyIcons::Kind::Bell,
        {row(alertsTitle, QStringLiteral("زمان نمایش هشدار تولد و سررسید چک"), MyIcons::Kind::Bell,
             show(Section::Alerts, alertsTitle)),
         row(QStringLiteral("مرکز پیام"), QStringLiteral("قالب‌های ارسال پیام"), MyIcons::Kind::Sms,
             [] { ScreenHooks::open(QStringLiteral("ActivityEditDraftMessages")); })}));
    // The last argument turns on the red look, which sets the removal entry apart from the
    // ordinary rows.
    v->addWidget(_settingsSection(
        QStringLiteral("عملیات حساس"), MyIcons::Kind::Warning,
        {row(removeTitle, QStringLiteral("حذف اطلاعات و صفر کردن داده‌های برنامه"),
             MyIcons::Kind::Delete, show(Section::Removal, removeTitle), true)}));
    return list;
}

QWidget *ActivitySettingsState::_settingsSection(const QString &title, MyIcons::Kind icon, const QList<QWidget *> &rows)
{
    auto *group = new QWidget;
    group->setObjectName(QStringLiteral("settingsGroup"));
    group->setProperty("groupTitle", title);
    auto *v = Boxes::column(group, {0, 0, 0, 0}, 8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *mark = new QLabel;
    mark->setPixmap(MyIcons::icon(icon, MyColors::text_gray(), 18).pixmap(18, 18));
    head->addWidget(mark);
    auto *t = settingsText(title, 13, true, MyColors::text_gray());
    t->setObjectName(QStringLiteral("groupTitle"));
    head->addWidget(t, 1);
    v->addLayout(head);
    // The rows come without a parent; adding them to the group's layout makes the group their
    // owner, so they are deleted along with it.
    for (QWidget *r : rows)
        v->addWidget(r);
    return group;
}

QWidget *ActivitySettingsState::row(const QString &title, const QString &subtitle, MyIcons::Kind icon,
                                    std::function<void()> action, bool red)
{
    return new SettingsRowCard(title, subtitle, icon, red, std::move(action));
}

// ---------------------------------------------------------------------------------------------
// Backup

QWidget *ActivitySettingsState::backup_ui()
{
    // Someone without admin rights sees a notice in place of the section. startRestore() checks
    // the right again, because it can be called from elsewhere too.
    if (!Access::isAdmin())
        return Access::noPermissionUiSmall();
    auto [box, v] = Boxes::namedColumn(QStringLiteral("backupSection"), {0, 0, 0, 0}, 10);
    QPointer<ActivitySettingsState> self(this);
    v->addWidget(row(QStringLiteral("دریافت فایل پشتیبان"), QString(), MyIcons::Kind::Download, [self] {
        if (self)
            self->takeBackup();
    }));
    v->addWidget(row(QStringLiteral("وارد کردن فایل پشتیبان"), QString(), MyIcons::Kind::Folder, [self] {
        if (self)
            self->askRestore();
    }));

    QVBoxLayout *c = nullptr;
    QWidget *card = settingsCard(&c);
    MyCheckBox::Options o;
    o.text = QStringLiteral("پشتیبان‌گیری خودکار روزانه");
    o.value = AutoBackup::isEnable();
    o.bold = true;
    // The setting is stored first and the section rebuilt on the next turn of the event loop,
    // since the box that is reporting the change is itself replaced. The new box then shows what
    // AutoBackup reports. With the state as the timer's context, the call is dropped if the page
    // is gone.
    o.onChanged = [self](bool on) {
        AutoBackup::setEnable(on);
        if (self)
            QTimer::singleShot(0, self, [self] { self->build(); });
    };
    auto *autoBox = new MyCheckBox(o);
    autoBox->setObjectName(QStringLiteral("autoBackupBox"));
    c->addWidget(autoBox);
    c->addWidget(settingsText(
        QStringLiteral(
            "روزی یک بار، هنگام باز کردن برنامه یک فایل پشتیبان ذخیره می‌شود و "
            "تا ۷ روز نگهداری می‌شود."),
        12, false, MyColors::text_gray()));
    c->addWidget(settingsText(QStringLiteral("محل ذخیره:"), 12, false, MyColors::text_gray()));
    MyText::Options dirOptions;
    dirOptions.size = 12;
    dirOptions.color = MyColors::text_gray();
    dirOptions.selectable = true;
    dirOptions.showOnlyEng = true;
    // A path mixes slashes and Latin names, which a right-to-left page would put in the wrong
    // order. AlignAbsolute keeps the left alignment from being mirrored to the right.
    dirOptions.textDirection = Qt::LeftToRight;
    dirOptions.align = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    auto *dir = new MyText(AutoBackup::dirForShow(), dirOptions);
    dir->setObjectName(QStringLiteral("autoBackupDir"));
    dir->setWordWrap(true);
    dir->setLayoutDirection(Qt::LeftToRight);
    c->addWidget(dir);
    auto *attention = settingsText(QStringLiteral("برای احتیاط، فایل پشتیبان را خارج از دستگاه هم ذخیره کنید. مانند "
                                                  "گوگل درایو، فضای ابری تلگرام و ..."),
                                   12, false, MyColors::color_attention_text());
    attention->setObjectName(QStringLiteral("backupAttention"));
    c->addWidget(attention);
    v->addWidget(card);
    return box;
}

void ActivitySettingsState::takeBackup()
{
    QPointer<ActivitySettings> screen = m_screen;
    const QString user = Login::getLoginUserName();
    // The wait box goes up before the backup begins and comes down in its callback whatever the
    // result, which is not looked at here.
    const auto run = [screen](const QString &userOrAll) {
        Common::wait(screen, QStringLiteral("پشتیبان‌گیری از اطلاعات"), false);
        ActivitySettings::startBackUp(userOrAll, screen, false, true,
                                      [](const std::optional<QString> &) { Common::dismissWait(); });
    };
    // With exactly one account there is nothing to choose, so the question is left out. Otherwise
    // the user picks between all accounts and the one that was signed in when the button was
    // pressed.
    if (Login::getAccountsArray().size() == 1) {
        run(user);
        return;
    }
    MyPopup::dialogAlert(QStringLiteral("پشتیان‌گیری از اطلاعات"),
                         {.desc = QStringLiteral("برای پشتیبان‌گیری از "),
                          .yes = QStringLiteral("همه حساب‌ها"),
                          .no = QStringLiteral("حساب کاربری فعلی"),
                          .yes_work = [run] { run(QStringLiteral("all")); },
                          .no_work = [run, user] { run(user); },
                          .title_icon = MyIcons::Kind::Save});
}

void ActivitySettingsState::askRestore()
{
    // The question can outlast the page, so the pointer is tested before the restore starts.
    // Consent is all that is asked for here; rights, a running synchronisation and the file are
    // checked in startRestore().
    QPointer<ActivitySettings> screen = m_screen;
    MyPopup::dialogAlert(
        QStringLiteral("هشدار"),
        {.desc = QStringLiteral("با وارد کردن فایل پشتیبان، اطلاعات فایل پشتیبان با اطلاعات فعلی جایگزین خواهد شد.")
                 + QLatin1Char('\n') + QStringLiteral("در صورتی که اطلاعات مهمی دارید، حتما فایل پشتیبان بگیرید."),
         .yes = QStringLiteral("ادامه"),
         .yes_work =
             [screen] {
                 if (screen)
                     ActivitySettings::startRestore(screen);
             },
         .title_icon = MyIcons::Kind::Warning,
         .canselable = true});
}

// ---------------------------------------------------------------------------------------------
// Security

QWidget *ActivitySettingsState::securty_ui()
{
    auto [box, v] = Boxes::namedColumn(QStringLiteral("securitySection"), {0, 0, 0, 0}, 10);
    v->addWidget(row(QStringLiteral("تنظیم رمز ورود به برنامه"), QString(), MyIcons::Kind::Lock,
                     [] { MyPopup::enter_password_popup(); }));
    QVBoxLayout *c = nullptr;
    QWidget *card = settingsCard(&c);
    MyCheckBox::Options o;
    o.text = QStringLiteral("درخواست کلمه عبور در شروع برنامه");
    // Only the stored text "1" counts as on; a setting that was never written leaves the box
    // empty.
    o.value = MyPreferences::getString(QStringLiteral("request_intro_pass")) == QLatin1String("1");
    o.bold = true;
    QPointer<ActivitySettingsState> self(this);
    o.onChanged = [self](bool on) {
        if (self)
            self->setRequestIntroPass(on);
    };
    auto *request = new MyCheckBox(o);
    request->setObjectName(QStringLiteral("requestIntroPassBox"));
    c->addWidget(request);
    v->addWidget(card);
    return box;
}

void ActivitySettingsState::setRequestIntroPass(bool on)
{
    // Asking for a password at the start makes no sense while none is set. The box is put back to
    // empty and the stored setting stays untouched.
    if (ActivitySettings::introPass().isEmpty()) {
        if (auto *box = findChild<MyCheckBox *>(QStringLiteral("requestIntroPassBox")))
            box->setValue(false);
        MyPopup::message(S::attention(), {.desc = QStringLiteral("ابتدا رمز ورود به برنامه را تنظیم کنید.")});
        return;
    }
    MyPreferences::setString(QStringLiteral("request_intro_pass"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------
// Display

QWidget *ActivitySettingsState::view_ui()
{
    auto [box, v] = Boxes::namedColumn(QStringLiteral("viewSection"), {0, 0, 0, 0}, 10);
    QPointer<ActivitySettingsState> self(this);

    QComboBox *font = settingsCombo(QStringLiteral("fontChoice"));
    QString stored = MyPreferences::getString(QStringLiteral("app_font"));
    // An unset font is shown as the first of the list, but nothing is written until the user picks
    // one.
    if (stored.isEmpty())
        stored = fonts().first().font;
    for (const Choice &c : fonts())
        font->addItem(c.shown, c.font);
    // findData() gives -1 for a family that is not in the list, and the lower bound turns this
    // into the first entry. The stored name stays until a new choice is made.
    font->setCurrentIndex(std::max(0, font->findData(stored)));
    // activated is sent for a choice by the user and not for setCurrentIndex(), so filling the box
    // during a build stores nothing.
    connect(font, &QComboBox::activated, this, [self](int index) {
        if (self)
            self->chooseFont(index);
    });
    v->addWidget(settingsLine(QStringLiteral("فونت : "), font));

    QComboBox *size = settingsCombo(QStringLiteral("fontSizeChoice"));
    // A missing size counts as step 5, which stands third in fontSizes(), so the box opens at
    // index 2.
    const int step = MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")).value_or(5);
    for (const Choice &c : fontSizes())
        size->addItem(c.shown, c.size);
    size->setCurrentIndex(std::max(0, size->findData(step)));
    connect(size, &QComboBox::activated, this, [self](int index) {
        if (self)
            self->chooseFontSize(index);
    });
    v->addWidget(settingsLine(QStringLiteral("سایز فونت : "), size));

    QVBoxLayout *c = nullptr;
    QWidget *digitsCard = settingsCard(&c);
    auto *h = new QHBoxLayout;
    h->addWidget(settingsText(QStringLiteral("نمایش اعداد: "), 14, true, MyColors::text_black()), 1);
    auto *digits = new SegmentedControl({QStringLiteral("انگلیسی"), QStringLiteral("فارسی")}, QStringLiteral("digits_"),
                                        [] { return MyColors::color_primary(); });
    digits->setObjectName(QStringLiteral("digitsChoice"));
    // The order of the labels fixes the meaning of the index: 0 is English and 1 is Persian, the
    // same numbers that chooseDigits() stores.
    digits->setChosen(int(Test::tInt(MyPreferences::getString(QStringLiteral("showFaNum")))) == 1 ? 1 : 0);
    connect(digits, &SegmentedControl::clicked, this, [self](int index) {
        if (self)
            self->chooseDigits(index);
    });
    h->addWidget(digits);
    c->addLayout(h);
    // The sample is a MyText, so settingsRefreshTexts() redraws it and the user sees the chosen
    // digits at once, without the section being rebuilt.
    auto *sample = settingsText(QStringLiteral("متن تست 1234567890"), 13, false, MyColors::text_gray());
    sample->setObjectName(QStringLiteral("digitsSample"));
    c->addWidget(sample);
    v->addWidget(digitsCard);
    v->addWidget(dashboardBackgroundSettings());
    return box;
}

void ActivitySettingsState::chooseFont(int index)
{
    // The index comes from the combo box, which is filled from the same list in the same order;
    // one outside the list is ignored.
    if (index < 0 || index >= fonts().size())
        return;
    const QString name = fonts().at(index).font;
    MyPreferences::setString(QStringLiteral("app_font"), name);
    // The new family is set before the notice and the rebuilding, so that whatever is redrawn in
    // answer to them already meets the new font.
    AppFonts::setInterfaceFamily(name);
    AppEvents::sendIsLightTheme();
    settingsRefreshTexts();
}

void ActivitySettingsState::chooseFontSize(int index)
{
    if (index < 0 || index >= fontSizes().size())
        return;
    const int step = fontSizes().at(index).size;
    // The step is stored for the next start and then applied to the running program; the texts are
    // rebuilt last, as they take their size from the applied step.
    MyPreferences::getPrefrences().setInt(QStringLiteral("app_font_size"), step);
    TextDisplay::setFontSizeStep(step);
    settingsRefreshTexts();
}

void ActivitySettingsState::chooseDigits(int index)
{
    // Any index other than 1 means English digits. The stored setting and the live one are changed
    // together, so the next start looks like the present one.
    const bool persian = index == 1;
    MyPreferences::setString(QStringLiteral("showFaNum"), persian ? QStringLiteral("1") : QStringLiteral("0"));
    TextDisplay::setPersianDigits(persian);
    settingsRefreshTexts();
}

QWidget *ActivitySettingsState::dashboardBackgroundSettings()
{
    QVBoxLayout *c = nullptr;
    QWidget *card = settingsCard(&c);
    card->setProperty("part", QStringLiteral("dashboardBackground"));
    auto *head = new QHBoxLayout;
    auto *mark = new QLabel;
    mark->setPixmap(MyIcons::icon(MyIcons::Kind::Dashboard,
                                  MyColors::legibleOn(MyColors::color_primary(), MyColors::bg_white()), 20)
                        .pixmap(20, 20));
    head->addWidget(mark);
    head->addWidget(
        settingsText(QStringLiteral("پس‌زمینهٔ پیشخوان"), 14, true, MyColors::text_black()), 1);
    c->addLayout(head);
    c->addWidget(settingsText(QStringLiteral("یک تصویر دلخواه برای زمینهٔ صفحهٔ پیشخوان انتخاب کنید."), 12, false,
                              MyColors::text_gray()));
    QImage image;
    // The target is twice the widest column (780) by the preview's height (115), so 1560 by 230,
    // which leaves enough detail for dense screens without holding a large photo at full size.
    // With no picture the image stays null and the preview draws its icon.
    if (m_picture)
        image = ImageDecode::fromBytesCovering(*m_picture, ImageDecode::Source::Local, QSize(780, 115) * 2);
    c->addWidget(new DashboardPicturePreview(image));
    auto *buttons = new QHBoxLayout;
    QPointer<ActivitySettingsState> self(this);
    auto *choose = new MyBtn(
        [self] {
            if (self)
                self->selectDashboardBackground();
        },
        m_picture ? QStringLiteral("تغییر تصویر") : QStringLiteral("انتخاب تصویر"),
        MyBtn::Options{.icon = MyIcons::Kind::AddPhoto, .type = 1});
    choose->setObjectName(QStringLiteral("choosePicture"));
    buttons->addWidget(choose);
    // Without a picture there is nothing to remove, so the button is missing. Storing or removing
    // one rebuilds the section, which brings the buttons up to date.
    if (m_picture) {
        auto *remove = new MyBtn(
            [self] {
                if (self)
                    self->removeDashboardBackground();
            },
            QStringLiteral("حذف تصویر"),
            MyBtn::Options{.icon = MyIcons::Kind::Delete,
                           .text_color = MyColors::legibleOn(MyColors::red(), MyColors::bg_white()),
                           .type = 6});
        remove->setObjectName(QStringLiteral("removePicture"));
        buttons->addWidget(remove);
    }
    buttons->addStretch(1);
    c->addLayout(buttons);
    return card;
}

void ActivitySettingsState::loadDashboardBackground()
{
    // Read once the screen is up; a screen closed before then reads and shows nothing.
    QTimer::singleShot(0, this, [this] {
        m_picture = DashboardBackground::readBytes();
        // An empty result counts as no picture, so the rest of the class only has to ask whether
        // m_picture is set.
        if (m_picture && m_picture->isEmpty())
            m_picture.reset();
        // The user may already have opened the display section before the reading was done, and it
        // must then be rebuilt to show the picture. Any other section needs nothing, as view_ui()
        // will find the picture in m_picture.
        if (m_section == Section::View)
            build();
    });
}

void ActivitySettingsState::setImageFileChooser(ImageFileChooser chooser)
{
    // One chooser serves all settings pages. While it is empty, selectDashboardBackground() uses
    // the system's file dialog.
    s_settingsImageChooser = std::move(chooser);
}

void ActivitySettingsState::selectDashboardBackground()
{
    const QString group = QStringLiteral("تصویر");
    const QStringList extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("webp")};
    QString path;
    if (s_settingsImageChooser) {
        path = s_settingsImageChooser(this, group, extensions);
    } else {
        // The filter is put together from the same list that a set chooser receives, giving *.jpg
        // *.jpeg *.png *.webp in the brackets after the group's name.
        QStringList patterns;
        for (const QString &e : extensions)
            patterns << QStringLiteral("*.") + e;
        path = QFileDialog::getOpenFileName(this, QString(), G::getWindowsDocumentPath(),
                                            group + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                                                + QLatin1Char(')'));
    }
    // An empty path means that the dialog was cancelled; the present picture stays and no message
    // appears.
    if (path.isEmpty())
        return;
    storeDashboardBackground(path);
}

// Takes the new picture over only after every check and the saving have passed; each refusal shows
// the same message, returns false and leaves the present picture alone. The checks run from cheap
// to costly, so an oversized file is turned away before it is read.
bool ActivitySettingsState::storeDashboardBackground(const QString &path)
{
    const auto refuse = [] {
        MyPopup::message(S::error(), {.desc = kSettingsPictureFailed});
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > maxPictureBytes)
        return refuse();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse();
    // Reads one byte more than allowed. The file may have grown since its size was asked for, and
    // the extra byte shows this without reading the whole of it.
    const QByteArray bytes = file.read(maxPictureBytes + 1);
    if (bytes.isEmpty() || bytes.size() > maxPictureBytes)
        return refuse();
    // The content decides, not the ending: a text file renamed to .png is refused here.
    if (!ImageDecode::isPicture(bytes, ImageDecode::Source::Local))
        return refuse();
    // saveBytes() reports a failure as a text that is not empty. m_picture changes only after it,
    // so the preview does not show a picture that was not stored.
    if (!DashboardBackground::saveBytes(bytes).isEmpty())
        return refuse();
    m_picture = bytes;
    if (m_section == Section::View)
        build();
    Common::showSnackBar(QStringLiteral("تصویر پس‌زمینهٔ پیشخوان ذخیره شد."),
                         MyIcons::Kind::Check);
    return true;
}

void ActivitySettingsState::removeDashboardBackground()
{
    DashboardBackground::remove();
    // The member is emptied along with the stored picture; otherwise the rebuilt section would
    // still show it from memory.
    m_picture.reset();
    if (m_section == Section::View)
        build();
}

// ---------------------------------------------------------------------------------------------
// Currency and date

QWidget *ActivitySettingsState::currency_ashaar_ui()
{
    auto [box, v] = Boxes::namedColumn(QStringLiteral("currencySection"), {0, 0, 0, 0}, 10);
    QVBoxLayout *c = nullptr;
    QWidget *card = settingsCard(&c);
    MyEditText::Options currency;
    currency.labelText = QStringLiteral("واحد پول");
    currency.showCalculator = false;
    // Both fields are kept as members because saveCurrency() reads them when the button is
    // pressed. They start with the values in force, so saving without a change writes the same
    // ones again.
    edtCurency = new MyEditText(currency);
    edtCurency->setObjectName(QStringLiteral("edtCurency"));
    edtCurency->setText(G::currency());
    c->addWidget(edtCurency);
    MyEditText::Options decimals;
    decimals.labelText = QStringLiteral("تعداد اعداد اعشاری قابل نمایش");
    // One character allows a single digit, so at most nine decimal places can be entered.
    decimals.max_lenght = 1;
    decimals.showCalculator = false;
    edtMinDecimal = new MyEditText(decimals);
    edtMinDecimal->setObjectName(QStringLiteral("edtMinDecimal"));
    edtMinDecimal->setText(QString::number(G::minDecimal()));
    c->addWidget(edtMinDecimal);

    auto *h = new QHBoxLayout;
    h->addWidget(settingsText(QStringLiteral("نوع تاریخ : "), 14, true, MyColors::text_black()), 1);
    auto *calendar = new SegmentedControl({QStringLiteral("شمسی"), QStringLiteral("میلادی")},
                                          QStringLiteral("calendar_"), [] { return MyColors::color_primary(); });
    calendar->setObjectName(QStringLiteral("calendarChoice"));
    // Shown from m_calendar, which chooseCalendar() keeps in step with the stored setting.
    calendar->setChosen(m_calendar == 1 ? 1 : 0);
    QPointer<ActivitySettingsState> self(this);
    connect(calendar, &SegmentedControl::clicked, this, [self](int index) {
        if (self)
            self->chooseCalendar(index);
    });
    h->addWidget(calendar);
    c->addLayout(h);
    c->addWidget(settingsText(QStringLiteral("توجه داشته باشید که نوع تاریخ باید در ابتدای دوره مالی تعیین شود. و "
                                             "امکان تغییر در بین دوره مالی نیست. در این صورت گزارشات بصورت کامل "
                                             "نمایش داده نمی‌شود."),
                              12, false, MyColors::color_attention_text()));
    auto *save = new MyBtn(
        [self] {
            if (self)
                self->saveCurrency();
        },
        QStringLiteral("ذخیره"), MyBtn::Options{.icon = MyIcons::Kind::Save, .type = 1});
    save->setObjectName(QStringLiteral("saveCurrency"));
    c->addWidget(save, 0, Qt::AlignLeading);
    v->addWidget(card);
    return box;
}

void ActivitySettingsState::chooseCalendar(int index)
{
    // Stored at the click, so the calendar does not wait for the save button below it; that button
    // covers the currency and the decimals only.
    m_calendar = index == 1 ? 1 : 0;
    MyPreferences::setString(QStringLiteral("selected_lang"),
                             m_calendar == 1 ? QStringLiteral("1") : QStringLiteral("0"));
}

void ActivitySettingsState::saveCurrency()
{
    // The fields exist only once the currency section has been built.
    if (!edtCurency || !edtMinDecimal)
        return;
    const QString currency = edtCurency->text();
    if (currency.isEmpty()) {
        MyPopup::message(S::attention(),
                         {.desc = QStringLiteral("واحد پولی نمی‌تواند خالی باشد.")});
        return;
    }
    // The decimals follow only a stored currency: a refused write changes neither.
    try {
        Settings::setString(QStringLiteral("currency"), currency);
    } catch (const std::exception &e) {
        MyPopup::message(S::error(), {.desc = settingsFailReason(e)});
        return;
    }
    // The key begins with the user name, so each account has its own number of decimals: for a
    // user named ali it is "aliminDecimal". The currency above goes to Settings instead of the
    // preferences.
    MyPreferences::getPrefrences().setInt(Login::getLoginUserName() + QStringLiteral("minDecimal"),
                                          int(Test::tInt(edtMinDecimal->text())));
    // The currency held so far is dropped after the new one was stored and is then asked for
    // again; the other way round, the old name could come back.
    G::clearCurrency();
    G::currency();
    MyPopup::message(S::attention(), {.desc = QStringLiteral("اطلاعات با موفقیت ذخیره شد.")});
}

// ---------------------------------------------------------------------------------------------
// Alerts

QString ActivitySettingsState::_daysBeforeLabel(int days)
{
    // Used by the badge, the picker's wheel and so for every value from 0 to 30: 3 gives "3"
    // followed by the words for days before, while 0 has no number and reads as the same day.
    return days > 0 ? QString::number(days) + QStringLiteral(" روز قبل") : QStringLiteral("همان روز");
}

QWidget *ActivitySettingsState::alerts_ui()
{
    auto [box, v] = Boxes::namedColumn(QStringLiteral("alertsSection"), {0, 0, 0, 0}, 10);
    QVBoxLayout *c = nullptr;
    QWidget *head = settingsCard(&c);
    auto *hh = new QHBoxLayout;
    hh->setSpacing(12);
    hh->addWidget(settingsIconTile(MyIcons::Kind::Bell, MyColors::color_primary(), 42));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsText(QStringLiteral("هشدارهای پیشخوان"), 15, true, MyColors::text_black()));
    texts->addWidget(settingsText(QStringLiteral("زمان نمایش هر یادآوری را متناسب با کارتان انتخاب کنید."), 12, false,
                                  MyColors::text_gray()));
    hh->addLayout(texts, 1);
    c->addLayout(hh);
    v->addWidget(head);
    // The text key is what the picker later stores under, and the last argument is the value now
    // in force. Both cards are thus served by the same code, and another reminder would need only
    // its own key and reader.
    v->addWidget(_alertSettingCard(
        QStringLiteral("birthday_alert_days"), QStringLiteral("یادآوری تاریخ تولد"),
        QStringLiteral(
            "تولد اشخاص در بخش هشدارهای پیشخوان نمایش داده می‌شود."),
        MyIcons::Kind::Cake, Settings::birthdayAlertDays()));
    v->addWidget(_alertSettingCard(
        QStringLiteral("cheque_due_alert_days"), QStringLiteral("یادآوری سررسید چک"),
        QStringLiteral(
            "چک‌های در انتظارِ سررسید در پیشخوان نمایش داده می‌شوند."),
        MyIcons::Kind::Cheque, Settings::chequeDueAlertDays()));
    v->addWidget(settingsText(
        QStringLiteral(
            "با انتخاب «همان روز»، فقط رویدادهای امروز هشدار داده می‌شوند."),
        12, false, MyColors::text_gray()));
    return box;
}

QWidget *ActivitySettingsState::_alertSettingCard(const QString &key, const QString &title, const QString &note,
                                                  MyIcons::Kind icon, int value)
{
    auto *badge =
        new MyText(_daysBeforeLabel(value),
                   MyTextOptions{.align = Qt::AlignCenter, .bold = true, .color = MyColors::text_black(), .size = 12});
    badge->setObjectName(QStringLiteral("alertBadge"));
    badge->setAttribute(Qt::WA_StyledBackground, true);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 4px 10px; }")
                             .arg(MyColors::withAlpha(MyColors::color_primary(), 0.12).name(QColor::HexArgb)));
    QPointer<ActivitySettingsState> self(this);
    auto *card = new SettingsRowCard(
        title, note, icon, false,
        [self, key, title, icon, value] {
            if (self)
                self->_showAlertDaysPicker(key, title, icon, value);
        },
        badge);
    card->setProperty("settingKey", key);
    return card;
}

void ActivitySettingsState::_showAlertDaysPicker(const QString &key, const QString &title, MyIcons::Kind icon,
                                                 int value)
{
    auto [body, v] = Boxes::namedColumn(QStringLiteral("alertDaysPicker"), {4, 4, 4, 4}, 10);
    // The picker lies on the dark panel in both themes, so its texts take the ink for that panel
    // and not the page's own text colour.
    const QColor panelInk = MyColors::textOn(MyColors::color_primary_dark());
    auto *head = new QHBoxLayout;
    auto *mark = new QLabel;
    mark->setPixmap(MyIcons::icon(icon, panelInk, 20).pixmap(20, 20));
    head->addWidget(mark);
    head->addWidget(settingsText(title, 14, true, panelInk), 1);
    // The buttons reach the dialog, which exists only once its body is whole.
    auto sheet = std::make_shared<QPointer<MyPopupDialog>>();
    auto *cancel = new MyBtn(
        [sheet] {
            if (*sheet)
                (*sheet)->dismiss();
        },
        QStringLiteral("انصراف"), MyBtn::Options{.text_color = panelInk, .type = 6});
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    head->addWidget(cancel);
    v->addLayout(head);
    v->addWidget(settingsText(QStringLiteral("چند روز پیش از موعد یادآوری شود؟"), 13, false, panelInk));
    auto *wheel = new AlertDaysWheel(value);
    v->addWidget(wheel);
    QPointer<ActivitySettingsState> self(this);
    QPointer<AlertDaysWheel> chosen(wheel);
    // Serves both the button and the Enter key. The first test stops a second press from storing
    // again while the dismissed sheet is still closing.
    const auto store = [sheet, self, chosen, key] {
        if (!*sheet || !chosen || (*sheet)->isDismissed())
            return;
        try {
            // Stored before the sheet is dismissed, so that a failure still finds the sheet open
            // and the user can try again or cancel.
            Settings::setInt(key, chosen->value());
        } catch (const std::exception &e) {
            // The sheet stays open with the value chosen; the badge keeps the stored one.
            MyPopup::message(S::error(), {.desc = settingsFailReason(e)});
            return;
        }
        (*sheet)->dismiss();
        // The section is rebuilt from the stored values, which brings the badge up to date. The
        // page may have been closed in the meantime, hence the test.
        if (self)
            self->build();
    };
    auto *commit =
        new MyBtn(store, QStringLiteral("ثبت انتخاب"), MyBtn::Options{.icon = MyIcons::Kind::Check, .type = 1});
    commit->setObjectName(QStringLiteral("pickerCommit"));
    v->addWidget(commit);

    MyPopupDialog *dialog = MyPopup::panel(QString(), body, 340, true);
    *sheet = dialog;
    // The handler runs the same routine as the button. It works while the wheel has the focus
    // because the wheel lets Enter pass.
    dialog->setEnterHandler(store);
    // Given last, once the wheel is inside the dialog, so that the arrow keys change the days at
    // once.
    wheel->setFocus(Qt::OtherFocusReason);
}
