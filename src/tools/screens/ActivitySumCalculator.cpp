/*
 * Shows a text field that sums its amounts, with a settings panel beside it. The choices live in
 * m_state: the setters that affect the sum store their value and call optionsChanged, which builds
 * a new field when the options' key differs from m_key. The text survives this because the fields
 * share the page's TextController. The Persian digits are display only and go straight to the
 * current field. redrawSettings copies the state back to the controls, so the state is what counts
 * and the controls follow it.
 */
#include "tools/screens/ActivitySumCalculator.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/TextController.h"
#include "tools/screens/SumCalculatorHelpPage.h"
#include "ui/CommonUi.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/PageLook.h"
#include "ui/PlainLabel.h"
#include "ui/SegmentedControl.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The settings panel beside the content.
constexpr int kSumSettingsWidth = 340;

QLabel *sumSettingsText(const QString &text, bool bold, const QColor &color, int pixels = 14)
{
    QLabel *l = plainLabel(text, color, pixels, bold);
    l->setWordWrap(true);
    return l;
}

QString sumSlashSubtitle(SlashMode mode)
{
    switch (mode) {
    case SlashMode::auto_:
        return QStringLiteral("بدون فاصله ممیز است (۱۲/۵)، با فاصله تقسیم (۶ / ۲)");
    case SlashMode::decimal:
        return QStringLiteral("همیشه ممیز؛ برای تقسیم از ÷ استفاده کنید");
    case SlashMode::divide:
        return QStringLiteral("همیشه تقسیم؛ برای اعشار از ٫ استفاده کنید");
    }
    return {};
}

QString sumRoundSubtitle(std::optional<int> scale)
{
    // None is tested first because *scale needs a value; 0 is a real choice and not the same as
    // none.
    if (!scale)
        return QStringLiteral("بدون گرد کردن");
    if (*scale == 0)
        return QStringLiteral("عدد صحیح");
    return QString::number(*scale) + QStringLiteral(" رقم اعشار");
}

} // namespace

// Joins the page's choices with the values it keeps fixed. They are handed over only when a field
// is built, so a new choice read here must also go into _optionsKey, or changing it would leave
// the old field in place.
SumOptions _ActivitySumCalculatorState::_options() const
{
    SumOptions o;
    o.slashMode = slashMode;
    o.thousands = true;
    o.expressions = true;
    o.percent = true;
    o.trailingSign = true;
    o.parenNegative = parenNegative;
    o.autoDecimals = quickEntry ? 2 : 0;
    o.divisionScale = 20;
    o.roundScale = roundScale;
    o.collectEntries = true;
    o.maxEntries = 500;
    o.maxInvalid = 10;
    return o;
}

// The four choices that change the sum, as one text to compare: "0|false|true|2" is the automatic
// slash, quick entry on and 2 decimals. No rounding is written "null", so it differs from "0".
// persianDigits is left out because it needs no new field.
QString _ActivitySumCalculatorState::_optionsKey() const
{
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QString::number(int(slashMode)) + QLatin1Char('|') + flag(parenNegative) + QLatin1Char('|')
           + flag(quickEntry) + QLatin1Char('|') + (roundScale ? QString::number(*roundScale) : QStringLiteral("null"));
}

SumTextFieldStrings ActivitySumCalculator::texts()
{
    SumTextFieldStrings s;
    s.hint = QStringLiteral("اعداد را وارد یا پیست کنید (هر عدد در یک خط، یا با فاصله و ویرگول)");
    s.sum = QStringLiteral("جمع کل");
    s.count = QStringLiteral("تعداد");
    s.average = QStringLiteral("میانگین");
    s.min = QStringLiteral("کمترین");
    s.max = QStringLiteral("بیشترین");
    s.invalid = QStringLiteral("نامعتبر");
    s.calculate = QStringLiteral("محاسبه");
    s.upToDate = QStringLiteral("به‌روز است");
    s.longText = QStringLiteral("متن طولانی است، محاسبه دستی");
    s.autoCalc = QStringLiteral("محاسبهٔ خودکار");
    s.clear = QStringLiteral("پاک کردن");
    s.paste = QStringLiteral("چسباندن");
    s.copyResult = QStringLiteral("کپی نتیجه");
    s.copyTable = QStringLiteral("کپی جدول");
    s.tape = QStringLiteral("ریز اقلام");
    s.amount = QStringLiteral("مبلغ");
    s.running = QStringLiteral("جمع تا اینجا");
    s.expression = QStringLiteral("عبارت");
    s.sort = QStringLiteral("مرتب‌سازی");
    s.sortTitle = QStringLiteral("مرتب‌سازی اعداد");
    // SumEngine::sortedText gives back only the valid numbers, one a line, so labels are lost; the
    // question says so beforehand.
    s.sortMessage = QStringLiteral(
        "اعداد داخل کادر مرتب می‌شوند و هر عدد در یک خط قرار می‌گیرد. متن‌های غیرعددی "
        "(توضیح‌ها و برچسب‌ها) حذف خواهند شد. ادامه می‌دهید؟");
    s.sortDescending = QStringLiteral("بیشترین به کمترین");
    s.sortAscending = QStringLiteral("کمترین به بیشترین");
    s.cancel = QStringLiteral("انصراف");
    s.copied = QStringLiteral("کپی شد");
    s.truncated = QStringLiteral("فقط بخشی از ریز اقلام نمایش داده می‌شود");
    s.chars = QStringLiteral("کاراکتر");
    return s;
}

ActivitySumCalculator::ActivitySumCalculator(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivitySumCalculator"));
    setLayoutDirection(Qt::RightToLeft);
    // A QWidget subclass needs this attribute to paint a style sheet background. The #id selector
    // below keeps that background from spreading to the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ActivitySumCalculator{background:%1;}").arg(MyColors::css(MyColors::bg_light())));
    // Made before the first field and owned by the page, so it outlives each field that uses it.
    m_state._ctrl = new TextController(QString(), this);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    MyAppBar::Options bar = PageLook::titledBar(this, title);
    auto *gear = new MyIconButtonSmall([this] { settingsOpen() ? closeSettings() : _openSettings(); },
                                       MyIcons::icon(MyIcons::Kind::Settings, MyColors::text_black()));
    gear->setToolTip(QStringLiteral("تنظیمات"));
    gear->setObjectName(QStringLiteral("sumSettingsBtn"));
    bar.btns = {gear};
    col->addWidget(new MyAppBar(bar));

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    col->addLayout(body, 1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sumScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sumContent"));
    content->setStyleSheet(QStringLiteral("#sumContent{background:%1;}").arg(MyColors::css(MyColors::bg_light())));
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(16, 12, 16, 16);
    cl->setSpacing(12);
    scroll->setWidget(content);
    body->addWidget(scroll, 1);

    // The hint bar: the whole strip opens the help page.
    auto *hint = new QFrame;
    hint->setObjectName(QStringLiteral("sumHintBar"));
    hint->setCursor(Qt::PointingHandCursor);
    hint->setFocusPolicy(Qt::TabFocus);
    const QColor accent = MyColors::color_attention();
    hint->setStyleSheet(
        QStringLiteral("#sumHintBar{background:%1;border:1px solid %2;border-radius:10px;}")
            .arg(MyColors::css(MyColors::withAlpha(accent, 0.08)), MyColors::css(MyColors::withAlpha(accent, 0.45))));
    auto *hl = new QHBoxLayout(hint);
    hl->setContentsMargins(12, 8, 12, 8);
    hl->setSpacing(8);
    auto *bulb = new QLabel;
    const QColor accentInk = MyColors::legibleOn(accent, MyColors::bg_light());
    bulb->setPixmap(MyIcons::icon(MyIcons::Kind::Sparkle, accentInk).pixmap(20, 20));
    hl->addWidget(bulb, 0, Qt::AlignTop);
    hl->addWidget(sumSettingsText(
                      QStringLiteral("هر عدد را در یک خط وارد کنید یا فهرست اعداد را اینجا بچسبانید؛ "
                                     "مجموع آن‌ها به‌صورت خودکار محاسبه می‌شود."),
                      false, MyColors::text_black(), 13),
                  1);
    hl->addWidget(sumSettingsText(QStringLiteral("راهنما"), true, accentInk, 13));
    auto *chevron = new QLabel;
    chevron->setPixmap(MyIcons::icon(MyIcons::Kind::ArrowBack, accentInk).pixmap(16, 16));
    hl->addWidget(chevron);
    // A QFrame has no click signal, so eventFilter turns the strip's mouse and key events into
    // openHelp. The tab focus set above is what lets the keys reach it.
    hint->installEventFilter(this);
    m_hintBar = hint;
    cl->addWidget(hint);

    // A layout of its own holds the field's place between the hint bar and the stretch, so a
    // rebuilt field lands in the same spot.
    m_fieldHolder = new QVBoxLayout;
    m_fieldHolder->setContentsMargins(0, 0, 0, 0);
    cl->addLayout(m_fieldHolder);
    cl->addStretch(1);

    m_settings = new QFrame;
    m_settings->setObjectName(QStringLiteral("sumSettings"));
    m_settings->setFixedWidth(kSumSettingsWidth);
    // The page runs right to left, so the panel, added last, stands at the left and its right
    // border faces the content.
    m_settings->setStyleSheet(QStringLiteral("#sumSettings{background:%1;border-right:1px solid %2;}")
                                  .arg(MyColors::css(MyColors::bg_white()), MyColors::css(MyColors::bg_gray())));
    m_settings->hide();
    buildSettings();
    body->addWidget(m_settings);

    // Leaving works in two steps: an open panel is closed first, and the page goes only when the
    // panel is already closed.
    bindIntent<ExitIntent>(this, [this] {
        if (settingsOpen())
            closeSettings();
        else
            Common::closePage(this);
    });

    // Must describe the options of the field made next: optionsChanged compares against it, and an
    // empty key would cause a needless rebuild.
    m_key = m_state._optionsKey();
    makeField();
}

// The delete has to happen here: the field's onResult writes to m_state, which is gone by the time
// QWidget deletes the remaining children.
ActivitySumCalculator::~ActivitySumCalculator()
{
    // The field first, then the text it showed.
    delete m_field;
    m_field = nullptr;
}

// Expects the previous field to be deleted already, since it overwrites m_field. The new field
// gets the shared controller and so works on the same text; its callback keeps the last result in
// m_state.latest.
void ActivitySumCalculator::makeField()
{
    SumTextField::Config c;
    c.controller = m_state._ctrl;
    c.options = m_state._options();
    c.texts = texts();
    c.persianDigits = m_state.persianDigits;
    c.onResult = [this](const SumResult &r) { m_state.latest = r; };
    m_field = new SumTextField(std::move(c));
    m_fieldHolder->addWidget(m_field);
}

// Setting a choice to the value it already has keeps the field. Turning on parenNegative takes the
// key from "0|false|false|null" to "0|true|false|null" and replaces the field. The controls are
// redrawn in both cases.
void ActivitySumCalculator::optionsChanged()
{
    const QString key = m_state._optionsKey();
    if (key != m_key) {
        m_key = key;
        // A focus inside the old field moves into the new one, so the keys keep working.
        QWidget *focus = QApplication::focusWidget();
        // Worked out before the delete, which takes the focus away with the old field. No focus at
        // all counts as a yes; a focus elsewhere, such as on the settings, stays where it is.
        const bool hadFocus = !focus || (m_field && m_field->isAncestorOf(focus));
        delete m_field;
        m_field = nullptr;
        makeField();
        if (hadFocus && isVisible()) {
            // A widget added to a visible page is shown by its layout only later, and one that is
            // still hidden cannot take the focus at once.
            m_field->show();
            m_field->input()->setFocus();
        }
    }
    redrawSettings();
}

// isVisibleTo ignores whether the page itself is on screen, so the answer also holds before the
// page is shown.
bool ActivitySumCalculator::settingsOpen() const { return m_settings->isVisibleTo(this); }

void ActivitySumCalculator::_openSettings()
{
    redrawSettings();
    m_settings->show();
}

void ActivitySumCalculator::closeSettings()
{
    m_settings->hide();
    // Typing can go on at once after the panel closes.
    if (m_field)
        m_field->input()->setFocus();
}

void ActivitySumCalculator::openHelp() { Common::openActivity(new SumCalculatorHelpPage); }

// Changes how amounts are written and not their values, so the current field is told directly
// instead of going through optionsChanged.
void ActivitySumCalculator::setPersianDigits(bool on)
{
    m_state.persianDigits = on;
    if (m_field)
        m_field->setPersianDigits(on);
    redrawSettings();
}

void ActivitySumCalculator::setSlashMode(SlashMode mode)
{
    m_state.slashMode = mode;
    optionsChanged();
}

void ActivitySumCalculator::setQuickEntry(bool on)
{
    m_state.quickEntry = on;
    optionsChanged();
}

void ActivitySumCalculator::setParenNegative(bool on)
{
    m_state.parenNegative = on;
    optionsChanged();
}

void ActivitySumCalculator::setRoundScale(std::optional<int> scale)
{
    m_state.roundScale = scale;
    optionsChanged();
}

// Runs once, from the constructor, after m_settings is made. The controls only call the setters;
// what they show comes from redrawSettings, called at the end to fill them for the first time.
void ActivitySumCalculator::buildSettings()
{
    auto *l = new QVBoxLayout(m_settings);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(10);
    const QColor ink = MyColors::text_black(), grey = MyColors::text_gray();
    l->addWidget(sumSettingsText(QStringLiteral("تنظیمات"), true, ink, 16));

    // Captures by reference, which holds because it is called only inside this function; the
    // callbacks passed to it outlive the call and so capture just this.
    const auto addSwitch = [&](const QString &text, const QString &subtitle, std::function<void(bool)> changed,
                               const QString &name) {
        MyCheckBox::Options o;
        o.text = text;
        o.onChanged = std::move(changed);
        auto *box = new MyCheckBox(o);
        box->setObjectName(name);
        l->addWidget(box);
        if (!subtitle.isEmpty())
            l->addWidget(sumSettingsText(subtitle, false, grey, 12));
        return box;
    };
    m_faSwitch = addSwitch(
        QStringLiteral("نمایش نتیجه با ارقام فارسی"), QString(), [this](bool on) { setPersianDigits(on); },
        QStringLiteral("sumPersianDigits"));

    l->addWidget(sumSettingsText(QStringLiteral("معنی علامت /"), false, ink));
    m_slashSubtitle = sumSettingsText(QString(), false, grey, 12);
    l->addWidget(m_slashSubtitle);
    // The chips stand in the order of SlashMode, since redrawSettings uses the enum's index as the
    // chip to mark.
    m_slashChips = new SegmentedControl({QStringLiteral("هوشمند"), QStringLiteral("ممیز"), QStringLiteral("تقسیم")},
                                        QStringLiteral("sumSlash"), [] { return MyColors::color_attention(); });
    connect(m_slashChips, &SegmentedControl::clicked, this, [this](int i) {
        setSlashMode(i == 1 ? SlashMode::decimal : i == 2 ? SlashMode::divide : SlashMode::auto_);
    });
    l->addWidget(m_slashChips);

    m_quickSwitch = addSwitch(
        QStringLiteral("ورود سریع ریال/تومان"), QStringLiteral("۱۲۳۴ یعنی ۱۲٫۳۴"),
        [this](bool on) { setQuickEntry(on); }, QStringLiteral("sumQuickEntry"));
    m_parenSwitch = addSwitch(
        QStringLiteral("پرانتز یعنی منفی"), QStringLiteral("(۵۰۰) یعنی \u200E-۵۰۰"),
        [this](bool on) { setParenNegative(on); }, QStringLiteral("sumParenNegative"));

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::css(MyColors::bg_gray())));
    l->addWidget(line);
    l->addWidget(sumSettingsText(QStringLiteral("گرد کردن نتیجه"), false, ink));
    m_roundSubtitle = sumSettingsText(QString(), false, grey, 12);
    l->addWidget(m_roundSubtitle);
    m_roundChips = new SegmentedControl({QStringLiteral("بدون گرد کردن"), QStringLiteral("صحیح"),
                                         QStringLiteral("1 رقم"), QStringLiteral("2 رقم"), QStringLiteral("3 رقم")},
                                        QStringLiteral("sumRound"), [] { return MyColors::color_attention(); });
    // Chip 0 is no rounding and chip i means i - 1 decimals, so the last one, 4, gives 3.
    // redrawSettings does the reverse: a scale of 2 marks chip 3.
    connect(m_roundChips, &SegmentedControl::clicked, this,
            [this](int i) { setRoundScale(i == 0 ? std::nullopt : std::optional<int>(i - 1)); });
    l->addWidget(m_roundChips);
    l->addStretch(1);
    redrawSettings();
}

void ActivitySumCalculator::redrawSettings()
{
    // buildSettings makes the controls in one go, so this one pointer stands for them all.
    if (!m_faSwitch)
        return;
    m_faSwitch->setValue(m_state.persianDigits);
    m_quickSwitch->setValue(m_state.quickEntry);
    m_parenSwitch->setValue(m_state.parenNegative);
    m_slashSubtitle->setText(sumSlashSubtitle(m_state.slashMode));
    m_slashChips->setChosen(int(m_state.slashMode));
    m_roundSubtitle->setText(sumRoundSubtitle(m_state.roundScale));
    m_roundChips->setChosen(m_state.roundScale ? *m_state.roundScale + 1 : 0);
}

bool ActivitySumCalculator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_hintBar) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            openHelp();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Qt tells the main Return key from the keypad's Enter, so both are listed; with Space
            // they make the strip answer like a button.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                openHelp();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
