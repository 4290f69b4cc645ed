/*
 * Edits one label print profile, with a preview beside three tabs of settings for the paper, the
 * label and its content. The form m_form holds the edited values: text fields reach it through the
 * controllers, the other controls write to it directly, and both then go through _onLiveChange,
 * which gives the preview a newly built paper. The constructor makes the controllers first, then
 * the widgets bound to them; the stored row is loaded later, from the event loop, and overwrites
 * form and widgets together. Saving asks the form to store itself and closes the page only on
 * success.
 */
#include "labels/screens/ActivityLableSetting.h"

#include "core/ErrorReporter.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/DbError.h"
#include "labels/PaperPresets.h"
#include "labels/screens/LablePreview.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyNumberPicker.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "labels/screens/LabelEditorParts.h"
#include "ui/PageLook.h"
#include "ui/SegmentedControl.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using F = LableSettingForm;

// The paper types of the list, with what each entry shows.
const QList<QPair<QString, QString>> &lableSettingPaperTypes()
{
    // The combo box is filled in this order, so an index found here is also the box's index. The
    // first of each pair is the value kept in m_form.paperType; "-1" is the entry that opens the
    // custom width and height fields.
    static const QList<QPair<QString, QString>> types{
        {QStringLiteral("A4"), QStringLiteral("A4")},
        {QStringLiteral("A5"), QStringLiteral("A5")},
        {QStringLiteral("A6"), QStringLiteral("A6")},
        {QStringLiteral("8cm"), QStringLiteral("پرینتر ۸ سانتی")},
        {QStringLiteral("5cm"), QStringLiteral("پرینتر ۵ سانتی")},
        {QStringLiteral("4cm"), QStringLiteral("عرض ۴ سانت")},
        {QStringLiteral("-1"), QStringLiteral("سایر")},
    };
    return types;
}

// Decides whether the orientation row is shown: only for the A sizes, not for the centimetre
// entries or "-1".
bool lableSettingIsSheet(const QString &type) { return type == u"A4" || type == u"A5" || type == u"A6"; }

// Cells of one width, from the right, wrapping into rows: as many columns as cells of at least
// `minW` fit, at most `maxCols`, 10 pixels apart both ways.
class LableGridLayout : public QLayout
{
public:
    LableGridLayout(QWidget *parent, int maxCols, int minW) : QLayout(parent), m_maxCols(maxCols), m_minW(minW)
    {
        // place() fills the whole rectangle it is given and never reads the margins, so they are
        // set to zero to match.
        setContentsMargins(0, 0, 0, 0);
    }
    // A QLayout subclass has to delete its own items. Only the layout items go here; the widgets
    // in them belong to the parent widget.
    ~LableGridLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    // Called by QLayout::addWidget with the item it wraps around the widget; from then on the
    // layout owns that item.
    void addItem(QLayoutItem *item) override { m_items << item; }
    int count() const override { return int(m_items.size()); }
    // An index out of range gives null, which is how Qt's walks over a layout find the end.
    QLayoutItem *itemAt(int i) const override { return m_items.value(i); }
    // The range check matters because QList::takeAt needs a valid index; the null it gives instead
    // also ends the destructor's loop.
    QLayoutItem *takeAt(int i) override { return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of place(): the height depends on how many rows the width forces, so it is
    // computed with the code that later sets the geometry.
    int heightForWidth(int w) const override { return place(QRect(0, 0, w, 0), true); }
    // Suggests one column's width and the height the cells need at 320 pixels, the same width that
    // columns() and place() fall back to when they have none.
    QSize sizeHint() const override { return QSize(m_minW, heightForWidth(320)); }
    // The grid asks for no minimum, so a narrow page can squeeze a single column below m_minW
    // rather than be held wider.
    QSize minimumSize() const override { return QSize(0, 0); }
    // The base class call records the rectangle, so that geometry() answers correctly; place()
    // then moves the items.
    void setGeometry(const QRect &r) override
    {
        QLayout::setGeometry(r);
        place(r, false);
    }

    // n cells need n * minW + (n - 1) * 10 pixels, so n is the floor of (w + 10) / (minW + 10).
    // With minW 190, a width of 580 gives 590 / 200, so 2 columns; 1000 gives 5, cut to m_maxCols.
    // The lower bound of 1 also keeps place() from dividing by zero.
    int columns(double width) const
    {
        const double w = width > 0 ? width : 320;
        return std::clamp(int(std::floor((w + 10) / (m_minW + 10))), 1, m_maxCols);
    }

private:
    // Walks the items row by row and returns the height used; with testOnly nothing is moved. For
    // a width of 590, minW 190 and 3 columns, each cell is (590 - 20) / 3 = 190 wide, and right to
    // left the cells start at x = 400, 200 and 0.
    int place(const QRect &r, bool testOnly) const
    {
        const double w = r.width() > 0 ? r.width() : 320;
        const int cols = columns(w);
        const double cell = (w - (cols - 1) * 10.0) / cols;
        // Without a parent widget to ask, the direction is taken as right to left.
        const bool rtl = !parentWidget() || parentWidget()->layoutDirection() == Qt::RightToLeft;
        int y = r.y(), rowH = 0, col = 0;
        for (QLayoutItem *item : m_items) {
            // A hidden widget makes its item empty; it takes no cell and the next ones close the
            // gap.
            if (item->isEmpty())
                continue;
            // The row is broken before placing an item, not after filling the last column, so a
            // full last row does not add an empty one to the height.
            if (col == cols) {
                y += rowH + 10;
                rowH = 0;
                col = 0;
            }
            // The cell width is cut down here but rounded when placed, so a wrapped text is
            // measured at a width no larger than the one it gets.
            const int h = item->hasHeightForWidth() ? item->heightForWidth(int(cell)) : item->sizeHint().height();
            const double x0 = col * (cell + 10);
            const double x = rtl ? r.x() + w - x0 - cell : r.x() + x0;
            if (!testOnly)
                item->setGeometry(QRect(int(std::lround(x)), y, int(std::lround(cell)), h));
            // Items keep their own heights; the tallest one decides where the next row starts.
            rowH = std::max(rowH, h);
            ++col;
        }
        // y still holds the top of the last row, so that row's height is added and the start of
        // the rectangle taken off. With no visible item the result is 0.
        return y + rowH - r.y();
    }

    QList<QLayoutItem *> m_items;
    int m_maxCols, m_minW;
};

using LableSettingBody = LabelEditorParts::Body;

MyText *lableSettingText(const QString &text, bool bold = false, std::optional<double> size = std::nullopt)
{
    return LabelEditorParts::text(text, bold, size);
}

} // namespace

// An id below 1 gives the title for a new profile, and load() then reads nothing.
ActivityLableSetting::ActivityLableSetting(qint64 settingId, QWidget *parent) : QWidget(parent), m_settingId(settingId)
{
    PageLook::prepare(this, QStringLiteral("ActivityLableSetting"));
    setFocusPolicy(Qt::StrongFocus);
    // Has to run before any widget is built: the fields take their controllers from
    // _liveControllers, and the preview, lists and toggles take their first values from m_form.
    initState();

    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    QPointer<ActivityLableSetting> self(this);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.title = m_settingId < 1 ? QStringLiteral("ساخت قالب چاپ") : QStringLiteral("ویرایش قالب چاپ");
    bar.desc = bar.title;
    bar.onClose = PageLook::closer(this);
    col->addWidget(new MyAppBar(bar));

    auto *body = new LableSettingBody;
    body->setObjectName(QStringLiteral("lableSettingBody"));
    m_body = body;
    col->addWidget(m_body, 1);
    m_previewPanel = _previewCard();
    // The panels are only parented to the body, not put in a layout; arrange() sets their
    // geometry.
    m_previewPanel->setParent(m_body);
    m_divider = new QFrame(m_body);
    m_divider->setObjectName(QStringLiteral("lableSettingDivider"));
    m_divider->setFrameShape(QFrame::NoFrame);
    // With no frame shape the divider would draw nothing, so its line is the background filled
    // with the palette's Window colour.
    m_divider->setAutoFillBackground(true);
    QPalette dp = m_divider->palette();
    dp.setColor(QPalette::Window, MyColors::withAlpha(MyColors::hint(), 0.4));
    m_divider->setPalette(dp);
    m_settings = _settingsBody();
    m_settings->setParent(m_body);
    // Set only after the preview, divider and settings exist, because arrange() uses all three
    // without checking them.
    body->onResize = [this] { arrange(); };

    const QColor bg = MyColors::color_attention();
    const QColor fg = MyColors::textOn(bg);
    // A child of the page itself and in no layout, so that it floats over the settings;
    // resizeEvent() sizes and places it.
    m_saveButton = new QPushButton(MyIcons::icon(MyIcons::Kind::Save, fg, 20), QStringLiteral("ذخیره"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setToolTip(QStringLiteral("ذخیره"));
    m_saveButton->setMinimumHeight(48);
    m_saveButton->setFocusPolicy(Qt::StrongFocus);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:16px;"
                                               "padding:0 20px;font-weight:bold;}")
                                    .arg(bg.name(), fg.name()));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { _save(); });

    bindIntent<SaveIntent>(this, PageLook::call(this, &ActivityLableSetting::_save));
    redrawPreview();
    // The stored profile is read once the screen has been drawn, and the keyboard goes to it.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->setFocus();
        self->load();
    });
}

ActivityLableSetting::~ActivityLableSetting() { dispose(); }

// An absent `setting_id` reads as 0 and so opens the page for a new profile.
void ActivityLableSetting::install()
{
    ScreenHooks::set(QStringLiteral("ActivityLableSetting"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         const qint64 id = args.value(QStringLiteral("setting_id")).toLongLong();
                         Common::openActivity(new ActivityLableSetting(id), std::move(onClose));
                     });
}

// Controller i belongs to m_form.texts[i], and the field constants of the form are the index to
// both. The connected lambda stores the text before it asks for a redraw, so the paper is built
// from the new text.
void ActivityLableSetting::initState()
{
    m_form = m_settingId == 0 ? LableSettingForm::forNewProfile() : LableSettingForm();
    for (int i = 0; i < F::FieldCount; ++i) {
        auto *c = new TextController(m_form.texts[i], this);
        _liveControllers[i] = c;
        connect(c, &TextController::textChanged, this, [this, i](const QString &text) {
            m_form.texts[i] = text;
            _onLiveChange();
        });
    }
}

// Cuts the connections whose lambdas write to m_form, so that no text change reaches the page
// while it is being torn down. The pointers are cleared, which makes a second call do nothing.
void ActivityLableSetting::dispose()
{
    for (TextController *&c : _liveControllers)
        if (c) {
            disconnect(c, nullptr, this, nullptr);
            c = nullptr;
        }
}

// Fills the form from the stored row, then the widgets from the form. With no id, no such row or a
// value that does not decode, it returns before touching anything, and the page keeps the values
// from initState().
void ActivityLableSetting::load()
{
    if (m_settingId < 1)
        return;
    const std::optional<PaperPresets::Row> row = PaperPresets::row(m_settingId, PaperPresets::Rows::Any);
    if (!row)
        return;
    const std::optional<MyPaper> paper = MyPaper::decodeFirst(row->value);
    if (!paper)
        return;
    // Filling the widgets sets off their change signals. The flag keeps each from redrawing the
    // preview with a half-filled page; one redraw follows at the end.
    m_loading = true;
    m_form.setFrom(*paper);
    for (int i = 0; i < F::FieldCount; ++i)
        _liveControllers[i]->setText(m_form.texts[i]);
    // A stored type that is not in the list leaves the box at its present entry, while m_form
    // keeps the stored type.
    for (int i = 0; i < lableSettingPaperTypes().size(); ++i)
        if (lableSettingPaperTypes()[i].first == m_form.paperType)
            m_sizeList->setCurrentIndex(i);
    // Orientation 1 is the first segment (landscape); any other value shows as the second
    // (portrait).
    m_orientationChoice->setChosen(m_form.paperOriation == 1 ? 0 : 1);
    // The member pointer finds each box's flag in the loaded form. The tint is set here as well,
    // so that the frame's colour does not depend on setValue() reporting a change.
    for (const ToggleRef &t : std::as_const(m_toggles)) {
        t.box->setValue(m_form.*t.flag);
        t.tint(m_form.*t.flag);
    }
    // The picker works from 1 to 100, so a stored 0 is shown as 1 and a stored 250 as 100.
    m_repeat->setValue(std::clamp(m_form.repeat, 1, 100));
    m_loading = false;
    // The paper list's handler returns early while loading, so the rows that depend on the paper
    // type are brought up to date here.
    showPaperTypeParts();
    redrawPreview();
}

// Every control comes here after it has written its value to m_form; the order matters because the
// redraw reads the form, not the widgets.
void ActivityLableSetting::_onLiveChange()
{
    if (!m_loading)
        redrawPreview();
}

void ActivityLableSetting::redrawPreview()
{
    // Covers a change that arrives before _previewCard() has made the preview.
    if (!m_preview)
        return;
    ++m_previewDraws;
    m_preview->setPaper(_currentPaper());
}

MyPaper ActivityLableSetting::_currentPaper() const { return m_form.currentPaper(); }

// Stores the form under the page's id. A database error is reported in detail but shown to the
// user as a general message; after it, as after each refusal, the page stays open with what was
// typed.
void ActivityLableSetting::_save()
{
    LableSettingForm::SaveResult result;
    try {
        result = m_form.save(m_settingId);
    } catch (const DbError &e) {
        ErrorReporter::report(QStringLiteral("label profile save: ") + QString::fromUtf8(e.what()));
        MyPopup::message(S::error(), MyPopup::MessageOptions{S::error_try_again_later()});
        return;
    }
    const auto refuse = [](const QString &text) {
        MyPopup::message(QStringLiteral("خطا"), MyPopup::MessageOptions{text});
    };
    // There is no default case, so that a compiler that checks enum switches can point here when
    // SaveResult gets a new value.
    switch (result) {
    case LableSettingForm::SaveResult::ZeroLabelSize:
        refuse(LableSettingForm::zeroSizeMessage());
        return;
    case LableSettingForm::SaveResult::EmptyLabel:
        refuse(LableSettingForm::emptyLabelMessage());
        return;
    case LableSettingForm::SaveResult::RowMissing:
        refuse(LableSettingForm::rowMissingMessage());
        return;
    case LableSettingForm::SaveResult::Saved:
        break;
    }
    Common::closePage(this);
}

void ActivityLableSetting::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Qt may send a resize before the constructor has reached the button.
    if (m_saveButton) {
        // No layout sizes the button, so it takes its own size here, before its height is used to
        // place it.
        m_saveButton->adjustSize();
        // The end (left) corner, over the settings.
        m_saveButton->move(16, height() - m_saveButton->height() - 16);
        // Keeps the button above the body, which covers the same corner.
        m_saveButton->raise();
    }
}

// From 820 pixels up, preview and settings stand side by side; below that the preview is on top. A
// width of 1000 gives the preview 420, the divider the pixel at x = 420 and the settings the
// remaining 579.
void ActivityLableSetting::arrange()
{
    const int W = m_body->width(), H = m_body->height();
    if (W >= 820) {
        const int pw = std::clamp(int(std::lround(0.42 * W)), 320, 470);
        // Right to left: the settings at the start (right), the preview at the end.
        m_previewPanel->setGeometry(0, 0, pw, H);
        m_divider->setGeometry(pw, 0, 1, H);
        m_divider->show();
        m_settings->setGeometry(pw + 1, 0, std::max(W - pw - 1, 0), H);
    } else {
        // The preview takes 40% of the height, within 210 to 500: a height of 700 gives 280 and
        // leaves 420, while 500 gives 200, raised to 210. On a body lower than 210 the settings
        // get height 0, not a negative one.
        const int ph = std::clamp(int(std::lround(0.4 * H)), 210, 500);
        m_previewPanel->setGeometry(0, 0, W, ph);
        m_divider->hide();
        m_settings->setGeometry(0, ph, W, std::max(H - ph, 0));
    }
}

// The preview shows made-up product data (name, barcode, date, price) that stays the same; edits
// replace only its paper, through redrawPreview().
QWidget *ActivityLableSetting::_previewCard()
{
    auto [panel, col] = Boxes::namedColumn(QStringLiteral("lablePreviewCard"), {12, 10, 12, 10}, 8);
    auto *title = _sectionTitle(QStringLiteral("پیش‌نمایش"), MyIcons::Kind::Eye);
    col->addWidget(title);
    m_preview = new LablePreview(_currentPaper(), QStringLiteral("نام کالا"), QStringLiteral("1234567890123"),
                                 QStringLiteral("1404/04/26 - 12:30"), 125000);
    col->addWidget(m_preview, 1);
    return panel;
}

QWidget *ActivityLableSetting::_settingsBody()
{
    auto [panel, col] = Boxes::namedColumn(QStringLiteral("lableSettingsPanel"), {0, 0, 0, 0}, 0);
    _tab = new QTabBar;
    _tab->setObjectName(QStringLiteral("lableSettingTabs"));
    _tab->setExpanding(true);
    _tab->setDrawBase(false);
    _tab->addTab(QStringLiteral("کاغذ"));
    _tab->addTab(QStringLiteral("لیبل"));
    _tab->addTab(QStringLiteral("محتوا"));
    _tab->setStyleSheet(QStringLiteral("QTabBar::tab{color:%1;background:transparent;padding:10px 12px;"
                                       "border:none;border-bottom:2px solid transparent;}"
                                       "QTabBar::tab:selected{color:%2;border-bottom:2px solid %2;font-weight:bold;}")
                            .arg(MyColors::text_gray().name(),
                                 MyColors::legibleOn(MyColors::color_attention(), MyColors::bg_light()).name()));
    col->addWidget(_tab);
    // The pages must be added in the order of the tabs, because the tab's index is passed on
    // unchanged as the page's index.
    m_pages = new QStackedWidget;
    m_pages->addWidget(_paperTab());
    m_pages->addWidget(_lableTab());
    m_pages->addWidget(_contentTab());
    col->addWidget(m_pages, 1);
    connect(_tab, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    return panel;
}

// The orientation row and the custom size fields are both built whatever the paper type, and only
// shown or hidden later, so their values survive a switch to another type and back.
QWidget *ActivityLableSetting::_paperTab()
{
    auto *sizeCard = new QWidget;
    auto *sizeCol = Boxes::column(sizeCard, {0, 0, 0, 0}, 10);
    sizeCol->addWidget(_sizeDropdown());
    m_orientationRow = new QWidget;
    auto *orow = Boxes::row(m_orientationRow, {0, 0, 0, 0});
    orow->addWidget(lableSettingText(QStringLiteral("جهت کاغذ:"), true));
    orow->addWidget(_orientation(), 1);
    sizeCol->addWidget(m_orientationRow);
    m_customSize = new QWidget;
    auto *ccol = Boxes::column(m_customSize, {0, 0, 0, 0}, 6);
    ccol->addWidget(_grid({_numField(QStringLiteral("عرض"), MyIcons::Kind::CompareArrows, F::PaperWidth, 3),
                           _numField(QStringLiteral("ارتفاع"), MyIcons::Kind::SortArrows, F::PaperHeight, 5)}));
    // Tells the user that a height of 0 makes the paper's height unlimited.
    auto *note = lableSettingText(QStringLiteral("* برای نامحدود کردن ارتفاع، آن را ۰ قرار دهید."), false, 12);
    note->setObjectName(QStringLiteral("unlimitedNote"));
    note->setWordWrap(true);
    ccol->addWidget(note);
    sizeCol->addWidget(m_customSize);
    // Called after both rows have been added to the card: setVisible(true) on a widget without a
    // parent would open it as a window of its own.
    showPaperTypeParts();

    QWidget *margins = _grid({_numField(QStringLiteral("بالا"), MyIcons::Kind::ArrowUp, F::PaperTop),
                              _numField(QStringLiteral("راست"), MyIcons::Kind::ArrowBack, F::PaperRight),
                              _numField(QStringLiteral("پایین"), MyIcons::Kind::ArrowDown, F::PaperBottom),
                              _numField(QStringLiteral("چپ"), MyIcons::Kind::ArrowForward, F::PaperLeft)});
    return _tabScroll({_sectionTitle(QStringLiteral("اندازهٔ کاغذ"), MyIcons::Kind::AspectRatio), _card(sizeCard),
                       _sectionTitle(QStringLiteral("حاشیهٔ کاغذ"), MyIcons::Kind::Crop), _card(margins)});
}

QWidget *ActivityLableSetting::_lableTab()
{
    QWidget *size = _grid({_numField(QStringLiteral("عرض"), MyIcons::Kind::CompareArrows, F::LableWidth),
                           _numField(QStringLiteral("ارتفاع"), MyIcons::Kind::SortArrows, F::LableHeight)});
    QWidget *margins = _grid({_numField(QStringLiteral("بالا"), MyIcons::Kind::ArrowUp, F::LableTop),
                              _numField(QStringLiteral("راست"), MyIcons::Kind::ArrowBack, F::LableRight),
                              _numField(QStringLiteral("پایین"), MyIcons::Kind::ArrowDown, F::LableBottom),
                              _numField(QStringLiteral("چپ"), MyIcons::Kind::ArrowForward, F::LableLeft)});
    QWidget *border = _toggle(
        QStringLiteral("نمایش کادر دور لیبل"), m_form.border, [this](bool v) { m_form.border = v; },
        QStringLiteral("toggle_border"), &F::border);
    return _tabScroll({_sectionTitle(QStringLiteral("اندازهٔ لیبل"), MyIcons::Kind::Tag), _card(size),
                       _sectionTitle(QStringLiteral("حاشیهٔ لیبل"), MyIcons::Kind::Crop), _card(margins),
                       _sectionTitle(QStringLiteral("کادر"), MyIcons::Kind::Rectangle), _card(border)});
}

QWidget *ActivityLableSetting::_contentTab()
{
    auto *names = new QWidget;
    auto *ncol = Boxes::column(names, {0, 0, 0, 0}, 8);
    MyEditText::Options no;
    no.controller = _liveControllers[F::Name];
    no.labelText = QStringLiteral("عنوان قالب چاپ");
    no.prefixIconData = MyIcons::Kind::Edit;
    no.max_lenght = 100;
    no.max_line = 1;
    no.horizontalPadding = 8;
    m_fields[F::Name] = new MyEditText(no);
    m_fields[F::Name]->setObjectName(QStringLiteral("field_name"));
    ncol->addWidget(m_fields[F::Name]);
    // Starts as a copy of the name field's options, so whatever is not set again below, such as
    // the padding, is shared by both fields.
    MyEditText::Options to = no;
    to.controller = _liveControllers[F::FixTitle];
    to.labelText = QStringLiteral("شرح ثابت روی لیبل");
    to.prefixIconData = MyIcons::Kind::TextFields;
    to.max_lenght = 200;
    to.max_line = 2;
    m_fields[F::FixTitle] = new MyEditText(to);
    m_fields[F::FixTitle]->setObjectName(QStringLiteral("field_fixTitle"));
    ncol->addWidget(m_fields[F::FixTitle]);

    // Three columns need 3 * 190 + 2 * 10 = 590 pixels; a narrower grid falls to two columns, then
    // one.
    QWidget *items = _grid(
        {
            _toggle(
                QStringLiteral("اسم کالا"), m_form.showName, [this](bool v) { m_form.showName = v; },
                QStringLiteral("toggle_showName"), &F::showName),
            _toggle(
                QStringLiteral("بارکد"), m_form.barcode, [this](bool v) { m_form.barcode = v; },
                QStringLiteral("toggle_barcode"), &F::barcode),
            _toggle(
                QStringLiteral("متن بارکد"), m_form.barcodeString, [this](bool v) { m_form.barcodeString = v; },
                QStringLiteral("toggle_barcodeString"), &F::barcodeString),
            _toggle(
                QStringLiteral("قیمت"), m_form.price, [this](bool v) { m_form.price = v; },
                QStringLiteral("toggle_price"), &F::price),
            _toggle(
                QStringLiteral("تاریخ و ساعت"), m_form.date, [this](bool v) { m_form.date = v; },
                QStringLiteral("toggle_date"), &F::date),
            _toggle(
                QStringLiteral("QR لینک آنلاین کالا"), m_form.qr, [this](bool v) { m_form.qr = v; },
                QStringLiteral("toggle_qr"), &F::qr),
        },
        3, 190);

    auto *count = new QWidget;
    auto *crow = Boxes::row(count, {0, 0, 0, 0});
    crow->addWidget(lableSettingText(QStringLiteral("تعداد در صفحه:"), true));
    MyNumberPicker::Options po;
    po.isHorizontal = true;
    po.typeable = true;
    po.step = 1;
    // Has no text controller: the callback writes the number to the form itself. The starting
    // value is held to the picker's range, as in load().
    m_repeat = new MyNumberPicker(
        std::clamp(m_form.repeat, 1, 100), 100, 1,
        [this](int v) {
            m_form.repeat = v;
            _onLiveChange();
        },
        po);
    m_repeat->setObjectName(QStringLiteral("repeatPicker"));
    crow->addWidget(m_repeat);
    crow->addStretch(1);
    return _tabScroll({_sectionTitle(QStringLiteral("قالب"), MyIcons::Kind::ListLines), _card(names),
                       _sectionTitle(QStringLiteral("نمایش موارد"), MyIcons::Kind::GridView), _card(items),
                       _sectionTitle(QStringLiteral("تعداد در هر چاپ"), MyIcons::Kind::ListNumbered), _card(count)});
}

// Wraps one tab's titles and cards in a vertical scroll area. The stretch at the end keeps them at
// the top when the page is taller than they are.
QWidget *ActivityLableSetting::_tabScroll(const QList<QWidget *> &children)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the page follow the viewport's width, so the grids wrap to fit; there is no horizontal
    // bar to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("lableSettingPage"));
    auto *col = new QVBoxLayout(page);
    // Room at the bottom for the floating save button.
    col->setContentsMargins(14, 12, 14, 80);
    col->setSpacing(8);
    for (QWidget *w : children)
        col->addWidget(w);
    col->addStretch(1);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns this property on, so it can be turned off only after that
    // call.
    page->setAutoFillBackground(false);
    return scroll;
}

QWidget *ActivityLableSetting::_card(QWidget *child)
{
    return LabelEditorParts::card(child, QStringLiteral("lableSettingCard"));
}

QWidget *ActivityLableSetting::_sectionTitle(const QString &text, MyIcons::Kind icon)
{
    return LabelEditorParts::sectionTitle(text, icon);
}

// Adding the widgets to the layout also makes them children of the grid, which then owns them.
QWidget *ActivityLableSetting::_grid(const QList<QWidget *> &children, int maxCols, int minW)
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("lableSettingGrid"));
    auto *layout = new LableGridLayout(grid, maxCols, minW);
    for (QWidget *w : children)
        layout->addWidget(w);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the surrounding layout to ask for a height that suits the width, since narrower grids
    // have more rows.
    sp.setHeightForWidth(true);
    grid->setSizePolicy(sp);
    return grid;
}

// Builds a framed check box for one flag of the form. The flag comes in two ways: `onChanged`
// writes it when the user clicks, and the member pointer lets load() read it back for any toggle
// in m_toggles.
QWidget *ActivityLableSetting::_toggle(const QString &label, bool value, std::function<void(bool)> onChanged,
                                       QString name, bool LableSettingForm::*flag)
{
    auto *frame = new QFrame;
    frame->setObjectName(name + QStringLiteral("_frame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // Filled in two steps: the name and border colour now, while the background's %2 is replaced
    // by a literal "%1" that paintTint fills on each change. For "toggle_qr" the rule becomes
    // "#toggle_qr_frame{background:%1;...". The id selector keeps the style off the check box
    // inside.
    const QString tint = QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:10px;}")
                             .arg(frame->objectName(), QStringLiteral("%1"),
                                  MyColors::withAlpha(MyColors::hint(), 0.4).name(QColor::HexArgb));
    auto *h = Boxes::row(frame, {8, 4, 8, 4});
    MyCheckBox::Options o;
    o.text = label;
    o.value = value;
    o.color = MyColors::text_black();
    // paintTint is copied into the box's callback and into m_toggles, so it may be held longer
    // than the frame lives; the guarded pointer turns a late call into nothing.
    QPointer<QFrame> f(frame);
    auto paintTint = [f, tint](bool on) {
        if (f)
            f->setStyleSheet(tint.arg(on ? MyColors::withAlpha(MyColors::color_attention(), 0.16).name(QColor::HexArgb)
                                         : QStringLiteral("transparent")));
    };
    // The flag is written first, because _onLiveChange() builds the new paper from the form.
    o.onChanged = [this, onChanged, paintTint](bool v) {
        onChanged(v);
        paintTint(v);
        _onLiveChange();
    };
    auto *box = new MyCheckBox(o);
    box->setObjectName(name);
    h->addWidget(box, 1);
    paintTint(value);
    m_toggles.append({box, flag, paintTint});
    return frame;
}

// `field` picks the controller, the object name and the slot in m_fields, so it must be a valid
// field constant of the form, and initState() must have run.
MyEditText *ActivityLableSetting::_numField(const QString &label, MyIcons::Kind icon, int field, int maxLen)
{
    MyEditText::Options o;
    o.controller = _liveControllers[field];
    o.labelText = label + QStringLiteral(" (mm)");
    o.prefixIconData = icon;
    o.isPrice = true;
    o.showCalculator = false;
    o.max_lenght = maxLen;
    o.horizontalPadding = 8;
    auto *edit = new MyEditText(o);
    // Indexed by the field constant without a check, so the names must stay in the order of those
    // constants, with one for each. The title and fixed text fields have entries to hold their
    // places; _contentTab() names those two itself.
    static const char *const names[] = {
        "field_name",        "field_paperWidth",  "field_paperHeight", "field_paperTop",    "field_paperRight",
        "field_paperBottom", "field_paperLeft",   "field_lableWidth",  "field_lableHeight", "field_lableTop",
        "field_lableRight",  "field_lableBottom", "field_lableLeft",   "field_fixTitle"};
    edit->setObjectName(QString::fromLatin1(names[field]));
    m_fields[field] = edit;
    return edit;
}

QWidget *ActivityLableSetting::_sizeDropdown()
{
    m_sizeList = new QComboBox;
    m_sizeList->setObjectName(QStringLiteral("paperSize"));
    // The type goes along as item data, so the handler reads the type and not the shown text,
    // which differs for some entries.
    for (const auto &[type, shown] : lableSettingPaperTypes())
        m_sizeList->addItem(shown, type);
    // Chosen before the handler is connected, so building the list does not count as a change by
    // the user.
    for (int i = 0; i < lableSettingPaperTypes().size(); ++i)
        if (lableSettingPaperTypes()[i].first == m_form.paperType)
            m_sizeList->setCurrentIndex(i);
    m_sizeList->setMinimumHeight(40);
    m_sizeList->setStyleSheet(QStringLiteral("QComboBox{background:%1;color:%2;border:1px solid %3;border-radius:8px;"
                                             "padding:4px 10px;}"
                                             "QComboBox QAbstractItemView{background:%1;color:%2;}")
                                  .arg(MyColors::bg_light().name(), MyColors::text_black().name(),
                                       MyColors::withAlpha(MyColors::hint(), 0.5).name(QColor::HexArgb)));
    connect(m_sizeList, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt reports index -1 when the box has no current entry; there is no type to take from it.
        if (m_loading || index < 0)
            return;
        m_form.paperType = m_sizeList->itemData(index).toString();
        showPaperTypeParts();
        _onLiveChange();
    });
    return m_sizeList;
}

QWidget *ActivityLableSetting::_orientation()
{
    m_orientationChoice =
        new SegmentedControl({QStringLiteral("افقی"), QStringLiteral("عمودی")}, QStringLiteral("orientation_"),
                             [] { return MyColors::color_attention(); });
    m_orientationChoice->setObjectName(QStringLiteral("orientation"));
    m_orientationChoice->setChosen(m_form.paperOriation == 1 ? 0 : 1);
    // Each segment shows the page upright or turned a quarter beside its name.
    const QPixmap page = MyIcons::icon(MyIcons::Kind::LongReceipt, MyColors::text_black(), 18).pixmap(18, 18);
    QTransform turn;
    turn.rotate(90);
    // In the order of the segments: the page on its side for landscape, then the upright one for
    // portrait.
    const QIcon icons[] = {QIcon(page.transformed(turn)), QIcon(page)};
    for (int i = 0; i < 2; ++i)
        if (auto *b = qobject_cast<QToolButton *>(m_orientationChoice->button(i))) {
            b->setIcon(icons[i]);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    // Writes 1 for the first segment and 2 for the second, the reverse of the mapping used to show
    // a loaded orientation.
    connect(m_orientationChoice, &SegmentedControl::clicked, this, [this](int index) {
        m_form.paperOriation = index == 0 ? 1 : 2;
        m_orientationChoice->setChosen(index);
        _onLiveChange();
    });
    return m_orientationChoice;
}

// Shows the rows that suit the paper type: "A5" has the orientation only, "-1" the custom size
// only, and "8cm" neither. Either row may still be null when this is called, so each is checked.
void ActivityLableSetting::showPaperTypeParts()
{
    if (m_orientationRow)
        m_orientationRow->setVisible(lableSettingIsSheet(m_form.paperType));
    if (m_customSize)
        m_customSize->setVisible(m_form.paperType == u"-1");
}
