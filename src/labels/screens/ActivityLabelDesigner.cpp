/*
 * Edits a free-form label template: a paper profile with size, padding and border, plus a list of
 * placed elements shown on a canvas. Canvas gestures, chips and panel controls change the working
 * state, and redraw() then hands the profile built by _paper() to the canvas and brings chips and
 * inspector in line. Template changes run between beginStep() and endStep(), which compare whole
 * snapshots and push one undo entry. m_filling marks controls being filled by code, and
 * m_restoring stops an undo from recording itself. load() has to run before the panel is built;
 * the presets are written only by _save().
 */
#include "labels/screens/ActivityLabelDesigner.h"

#include "core/Common.h"
#include "core/ErrorReporter.h"
#include "core/JsonText.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/DbError.h"
#include "labels/PaperPresets.h"
#include "labels/screens/LabelCanvas.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"
#include "labels/screens/LabelEditorParts.h"
#include "ui/PageLook.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

// The element's changes are written with designated initializers ({.visible = false}): what
// they leave out is left unchanged on purpose.
// The setting holds for this file only (the unity build joins it with others).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// One undo step: the whole state before and after a change.
class LabelDesignerStep : public QUndoCommand
{
public:
    // Both states are kept whole, so undo and redo need not know what kind of change was made;
    // they just hand a snapshot to restore().
    LabelDesignerStep(ActivityLabelDesigner *screen, ActivityLabelDesigner::Snapshot before,
                      ActivityLabelDesigner::Snapshot after)
        : m_screen(screen), m_before(std::move(before)), m_after(std::move(after))
    { }
    void undo() override
    {
        if (m_screen)
            m_screen->restore(m_before);
    }
    void redo() override
    {
        // The change is already made when the step is pushed.
        if (m_first) {
            // QUndoStack::push() calls redo() at once. Restoring there would rebuild the inspector
            // right after each edit and take away the control the user is working with.
            m_first = false;
            return;
        }
        if (m_screen)
            m_screen->restore(m_after);
    }

private:
    // Becomes null once the screen is destroyed, and the step then does nothing.
    QPointer<ActivityLabelDesigner> m_screen;
    ActivityLabelDesigner::Snapshot m_before, m_after;
    bool m_first = true;
};

namespace {

// The paper types of the list, with what each entry shows.
const QList<QPair<QString, QString>> &labelDesignerPaperTypes()
{
    // The first text of each pair is the value kept in the profile, the second is what the list
    // shows. Changing a first text would make stored profiles fall under the unknown types that
    // fillPaperList() adds by hand.
    static const QList<QPair<QString, QString>> types{
        {QStringLiteral("A4"), QStringLiteral("برگه A4")},
        {QStringLiteral("A5"), QStringLiteral("برگه A5")},
        {QStringLiteral("A6"), QStringLiteral("برگه A6")},
        {QStringLiteral("8cm"), QStringLiteral("رول ۸ سانتی‌متر")},
        {QStringLiteral("5cm"), QStringLiteral("رول ۵ سانتی‌متر")},
        {QStringLiteral("4cm"), QStringLiteral("رول ۴ سانتی‌متر")},
    };
    return types;
}

const QList<QPair<QString, QString>> &labelDesignerAlignments()
{
    // The order counts: the inspector falls back to index 1, the centre, for an alignment it
    // doesn't find here.
    static const QList<QPair<QString, QString>> alignments{
        {QStringLiteral("right"), QStringLiteral("راست")},
        {QStringLiteral("center"), QStringLiteral("وسط")},
        {QStringLiteral("left"), QStringLiteral("چپ")},
    };
    return alignments;
}

MyText *labelDesignerText(const QString &text, bool bold = false, std::optional<double> size = std::nullopt)
{
    return LabelEditorParts::text(text, bold, size);
}

using LabelDesignerBody = LabelEditorParts::Body;

} // namespace

ActivityLabelDesigner::ActivityLabelDesigner(qint64 settingId, QWidget *parent)
    : QWidget(parent), m_settingId(settingId)
{
    PageLook::prepare(this, QStringLiteral("ActivityLabelDesigner"));
    setFocusPolicy(Qt::StrongFocus);
    // The stack is a child of the screen, so the history lasts as long as the screen and starts
    // empty.
    m_undo = new QUndoStack(this);
    _nameController = new TextController({}, this);
    _widthController = new TextController({}, this);
    _heightController = new TextController({}, this);
    _paddingController = new TextController({}, this);
    // Runs before the panel is built: _controls() takes the border's first value from the loaded
    // state, and the text fields are created on the controllers filled here.
    load();

    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    QPointer<ActivityLabelDesigner> self(this);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.title = m_settingId < 1 ? QStringLiteral("طراحی آزاد لیبل") : QStringLiteral("ویرایش طراحی آزاد لیبل");
    bar.desc = bar.title;
    bar.onClose = PageLook::closer(this);
    const QColor ink = MyColors::text_black();
    auto *copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copyTemplate"));
    copy->setToolTip(QStringLiteral("کپی کد قالب"));
    copy->setIcon(MyIcons::icon(MyIcons::Kind::Copy, ink, 22));
    copy->setAutoRaise(true);
    connect(copy, &QToolButton::clicked, this, [this] { _copyTemplate(); });
    auto *paste = new QToolButton;
    paste->setObjectName(QStringLiteral("pasteTemplate"));
    paste->setToolTip(QStringLiteral("چسباندن کد قالب"));
    paste->setIcon(MyIcons::icon(MyIcons::Kind::Download, ink, 22));
    paste->setAutoRaise(true);
    connect(paste, &QToolButton::clicked, this, [this] { _pasteTemplate(); });
    bar.btns = {copy, paste};
    col->addWidget(new MyAppBar(bar));

    auto *body = new LabelDesignerBody;
    body->setObjectName(QStringLiteral("labelDesignerBody"));
    m_body = body;
    col->addWidget(m_body, 1);
    // Panel and preview are plain children of the body with no layout, so arrange() places them
    // and has to run again at each resize of the body.
    m_panel = _controls();
    m_panel->setParent(m_body);
    m_previewPanel = _preview();
    m_previewPanel->setParent(m_body);
    body->onResize = [this] { arrange(); };

    const QColor bg = MyColors::color_attention();
    const QColor fg = MyColors::textOn(bg);
    // The button is a child of the screen and in no layout: it floats over the body, and
    // resizeEvent() keeps it in its corner.
    m_saveButton = new QPushButton(MyIcons::icon(MyIcons::Kind::Save, fg, 20), QStringLiteral("ذخیره"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setMinimumHeight(48);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:16px;"
                                               "padding:0 20px;font-weight:bold;}")
                                    .arg(bg.name(), fg.name()));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { _save(); });

    // Keys: Ctrl+S saves; Esc clears the selection when there is one, and otherwise, outside a
    // text field, asks the page's leave question; and the history of the template's changes (a
    // focused text field keeps its own undo for what is typed in it).
    bindIntent<SaveIntent>(this, PageLook::call(this, &ActivityLabelDesigner::_save));
    bindIntent<ExitIntent>(this, [self] {
        if (!self)
            return;
        // Clearing the selection is not an undo step, as it leaves the template unchanged; the
        // full redraw swaps the inspector for the hint.
        if (self->_selectedIndex) {
            self->_selectedIndex.reset();
            self->redraw(true);
            return;
        }
        QWidget *focus = QApplication::focusWidget();
        if (focus && self->isAncestorOf(focus)
            && (qobject_cast<QLineEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus)))
            return;
        MyScaffold::askForClose(self, true);
    });
    const auto bindKey = [this](const QKeySequence &keys, void (QUndoStack::*action)()) {
        auto *s = new QShortcut(keys, this);
        // The keys work only while the focus is on this screen or one of its children, so they
        // don't reach into another open page.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, m_undo, action);
    };
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_Z), &QUndoStack::undo);
    bindKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &QUndoStack::redo);
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_Y), &QUndoStack::redo);

    // First the paper list and the border box, then the canvas, the chips and the first inspector,
    // and last the geometry.
    fillFields();
    redraw(true);
    arrange();
}

ActivityLabelDesigner::~ActivityLabelDesigner()
{
    // The canvas's callbacks reach this screen: they go before the state does.
    if (m_canvas) {
        m_canvas->onSelect = nullptr;
        m_canvas->onMove = nullptr;
        m_canvas->onHide = nullptr;
        m_canvas->onRotate = nullptr;
        m_canvas->onResize = nullptr;
        m_canvas->onRemove = nullptr;
        disconnect(m_canvas, nullptr, this, nullptr);
    }
    // The controllers are children and are deleted only after this destructor's body, when the
    // members are already gone, so a late signal must find no connection to the screen.
    for (TextController *c : {_nameController, _widthController, _heightController, _paddingController})
        disconnect(c, nullptr, this, nullptr);
}

void ActivityLabelDesigner::install()
{
    ScreenHooks::set(QStringLiteral("ActivityLabelDesigner"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         // A missing argument reads as 0, which opens a new template.
                         const qint64 id = args.value(QStringLiteral("setting_id")).toLongLong();
                         Common::openActivity(new ActivityLabelDesigner(id), std::move(onClose));
                     });
}

// --- Opening ---

void ActivityLabelDesigner::load()
{
    // The defaults come first, so every way of failing below, be it no row, an undecodable value
    // or a database error, leaves a usable profile.
    _basePaper = MyPaper();
    _basePaper.customLayout.reset();
    if (m_settingId >= 1) {
        try {
            if (const std::optional<PaperPresets::Row> row = PaperPresets::row(m_settingId, PaperPresets::Rows::Live))
                if (const std::optional<MyPaper> p = MyPaper::decodeFirst(row->value))
                    _basePaper = *p;
        } catch (const DbError &) {
            // An unreadable row opens the default template, as a missing one does.
        }
    }
    // A profile without a free layout of its own starts from the initial one, so _layout is filled
    // in either case.
    _layout = _basePaper.customLayout ? *_basePaper.customLayout : LabelTemplateLayout::initial();
    _nameController->setText(_basePaper.name);
    _widthController->setText(_number(_basePaper.lableWidth));
    _heightController->setText(_number(_basePaper.lableHeight));
    // One padding field stands for all four sides: it shows the top one, and _paper() writes its
    // value to each side.
    _paddingController->setText(_number(_basePaper.lableTop));
    _paperSize = _basePaper.paperType;
    _showBorder = _basePaper.border;
    _selectedIndex.reset();
}

QString ActivityLabelDesigner::_number(double x)
{
    // Whole numbers show without decimals and others with one: 50.0 gives "50" and 12.34 gives
    // "12.3". The finite check comes first because infinity can't be converted to an integer.
    if (std::isfinite(x) && x == std::trunc(x))
        return QString::number(qint64(x));
    return QString::number(x, 'f', 1);
}

// Reads a typed number, or gives nothing for empty, half-typed or non-numeric text, so that each
// caller can choose its own fallback.
std::optional<double> ActivityLabelDesigner::readNumber(const QString &text)
{
    QString t = Common::faToEn(text).trimmed();
    // A comma counts as the decimal mark, not as a thousands mark: "12,5" reads as 12.5 and
    // "1,250" as 1.25.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Builds the working profile from the controls' state without changing anything. It starts as a
// copy of the base profile, so whatever this screen has no control for is carried through to
// saving.
MyPaper ActivityLabelDesigner::_paper() const
{
    MyPaper p = _basePaper;
    p.id = m_settingId;
    p.name = _nameController->text().trimmed();
    p.paperType = _paperSize;
    p.border = _showBorder;
    p.customLayout = _layout;
    // Unreadable text falls back to the base profile: with a base width of 50, emptying the width
    // field keeps the preview at 50. Zero and negative sizes do pass through, and _save() refuses
    // them.
    p.lableWidth = readNumber(_widthController->text()).value_or(_basePaper.lableWidth);
    p.lableHeight = readNumber(_heightController->text()).value_or(_basePaper.lableHeight);
    // A negative padding counts as 0, as it would make the content area larger than the label.
    const double margin = std::max(readNumber(_paddingController->text()).value_or(_basePaper.lableTop), 0.0);
    p.lableTop = p.lableRight = p.lableBottom = p.lableLeft = margin;
    return p;
}

// The width inside the padding: a label 50 wide with a padding of 2 leaves 46. The floor of 1
// keeps the area positive when the padding uses up the whole label.
double ActivityLabelDesigner::contentWidth() const
{
    const MyPaper p = _paper();
    return std::max(p.lableWidth - p.lableLeft - p.lableRight, 1.0);
}

double ActivityLabelDesigner::contentHeight() const
{
    const MyPaper p = _paper();
    return std::max(p.lableHeight - p.lableTop - p.lableBottom, 1.0);
}

// --- Items ---

QString ActivityLabelDesigner::fieldLabel(LabelField field)
{
    switch (field) {
    case LabelField::fixedTitle:
        return QStringLiteral("عنوان ثابت");
    case LabelField::productName:
        return QStringLiteral("نام کالا");
    case LabelField::price:
        return QStringLiteral("قیمت");
    case LabelField::barcode:
        return QStringLiteral("بارکد");
    case LabelField::barcodeText:
        return QStringLiteral("متن بارکد");
    case LabelField::date:
        return QStringLiteral("تاریخ و ساعت");
    case LabelField::qr:
        return QStringLiteral("کد QR");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled enum values can point at a field without a label.
    return {};
}

LabelTemplateElement ActivityLabelDesigner::fieldDefaults(LabelField field)
{
    // The starting element for a field that the layout doesn't hold yet. Only the fixed title and
    // the price get a text, and they are also the two fields whose inspector has a text box.
    LabelTemplateElement e;
    e.field = field;
    e.rotation = 0;
    e.scale = 1;
    e.visible = true;
    e.alignment = QStringLiteral("center");
    // Sets position, size, font size, weight and text in one call: the price stands at x 5 and y
    // 28, 90 wide and 8 high, with font size 9 in bold.
    const auto set = [&e](double x, double y, double w, double h, double font, bool bold, const QString &text) {
        e.x = x;
        e.y = y;
        e.width = w;
        e.height = h;
        e.fontSize = font;
        e.bold = bold;
        e.text = text;
    };
    switch (field) {
    case LabelField::fixedTitle:
        set(5, 4, 90, 8, 9, true, QStringLiteral("عنوان ثابت"));
        break;
    case LabelField::productName:
        set(5, 15, 90, 10, 11, true, {});
        break;
    case LabelField::price:
        set(5, 28, 90, 8, 9, true, QStringLiteral("قیمت"));
        break;
    case LabelField::barcode:
        set(8, 39, 84, 13, 9, false, {});
        break;
    case LabelField::barcodeText:
        set(8, 53, 84, 5, 8, false, {});
        break;
    case LabelField::date:
        set(5, 5, 90, 6, 7, false, {});
        break;
    case LabelField::qr:
        set(70, 24, 22, 22, 9, false, {});
        break;
    }
    return e;
}

// Swaps one element in a copy of the list and builds the layout anew from it. It neither records a
// step nor redraws; both are left to the caller. A position outside the list changes nothing.
void ActivityLabelDesigner::_replace(int position, const LabelTemplateElement &element)
{
    if (!validPosition(position))
        return;
    QList<LabelTemplateElement> elements = _layout.elements;
    elements[position] = element;
    _layout = _layout.copyWith(elements);
}

// The path for sliders, the bold box and the alignment: one step and a redraw for each change.
// During a slider drag the step nests in the one opened at the press, so the drag stays a single
// undo entry.
void ActivityLabelDesigner::_updateSelected(const LabelTemplateElement &element)
{
    if (!_selectedIndex || !validPosition(*_selectedIndex))
        return;
    step([&] { _replace(*_selectedIndex, element); });
    redraw();
}

// The path for typed values: the caller has already opened the field step, and the canvas shows
// the value at the next redraw.
void ActivityLabelDesigner::_updateSelectedWithoutRebuild(const LabelTemplateElement &element)
{
    if (!_selectedIndex || !validPosition(*_selectedIndex))
        return;
    _replace(*_selectedIndex, element);
}

// Ends typing in an inspector field: the redraw shows the values that were stored silently, then
// everything since the first keystroke becomes one undo step. If the step was already closed by
// editingFinished, the second call finds nothing open.
void ActivityLabelDesigner::_commitFieldEdit()
{
    redraw();
    endFieldStep();
}

// The index is cleared inside the step, together with the removal, because it would otherwise
// point at the next element or past the end. The snapshot taken before still holds the selection,
// so undo brings back the element selected.
void ActivityLabelDesigner::_removeSelected()
{
    if (!_selectedIndex || !validPosition(*_selectedIndex))
        return;
    step([&] {
        QList<LabelTemplateElement> elements = _layout.elements;
        elements.removeAt(*_selectedIndex);
        _layout = _layout.copyWith(elements);
        _selectedIndex.reset();
    });
    redraw(true);
}

// Switching a field off only hides its element, so its place, size and text are still there when
// the chip is switched on again.
void ActivityLabelDesigner::_toggleField(LabelField field, bool on)
{
    if (on) {
        _addOrShow(field);
        return;
    }
    for (int i = 0; i < _layout.elements.size(); ++i)
        if (_layout.elements[i].field == field) {
            step([&] {
                _replace(i, _layout.elements[i].copyWith({.visible = false}));
                if (_selectedIndex == i)
                    _selectedIndex.reset();
            });
            break;
        }
    // Also sets the chips from the layout, since the click has already flipped the chip by itself.
    redraw(true);
}

// Prefers an element that is already in the layout, which returns as it was left, and adds one
// with defaults only when the field has none. Either way the element ends up selected, ready for
// the inspector.
void ActivityLabelDesigner::_addOrShow(LabelField field)
{
    step([&] {
        for (int i = 0; i < _layout.elements.size(); ++i)
            if (_layout.elements[i].field == field) {
                _replace(i, _layout.elements[i].copyWith({.visible = true}));
                _selectedIndex = i;
                return;
            }
        // At the limit nothing changes: the two snapshots are equal, so no undo entry appears, and
        // the redraw unchecks the chip that the click had checked.
        if (_layout.elements.size() >= LabelTemplateLayout::maxElements)
            return;
        QList<LabelTemplateElement> elements = _layout.elements;
        elements << fieldDefaults(field);
        _layout = _layout.copyWith(elements);
        // The new element is the last: with three elements before, the list now holds four and the
        // index is 3.
        _selectedIndex = int(elements.size()) - 1;
    });
    redraw(true);
}

// --- Undo ---

ActivityLabelDesigner::Snapshot ActivityLabelDesigner::snapshot() const
{
    // The fields are kept as their texts and not as parsed numbers, so undo brings back just what
    // was typed, even where it isn't a readable number.
    Snapshot s;
    s.basePaper = _basePaper;
    s.layout = _layout;
    s.name = _nameController->text();
    s.width = _widthController->text();
    s.height = _heightController->text();
    s.padding = _paddingController->text();
    s.paperSize = _paperSize;
    s.showBorder = _showBorder;
    s.selectedIndex = _selectedIndex;
    return s;
}

// Steps nest, and only the outermost begin takes the snapshot. A slider drag opens at depth 1,
// each value change goes to 2 and back to 1, and the release reaches 0 and records one entry. Each
// call needs its endStep().
void ActivityLabelDesigner::beginStep()
{
    if (m_restoring)
        return;
    if (m_stepDepth++ == 0)
        m_stepStart = snapshot();
}

void ActivityLabelDesigner::endStep()
{
    // An undo in the middle of a drag sets the depth to 0, so the end of that drag arrives here
    // without a beginning and is dropped.
    if (m_restoring || m_stepDepth == 0)
        return;
    if (--m_stepDepth > 0)
        return;
    Snapshot after = snapshot();
    Snapshot before = m_stepStart;
    // The selection alone is no change of the template.
    before.selectedIndex = after.selectedIndex;
    if (before == after)
        return;
    // Pushes the untouched start state and not the copy whose selection was levelled for the
    // comparison, so undo also returns to the selection of that time. The push calls the step's
    // redo() once, which skips it.
    m_undo->push(new LabelDesignerStep(this, m_stepStart, std::move(after)));
}

// Called at every keystroke, but only the first opens a step, so one stretch of typing becomes one
// undo entry. It has to come before the change it covers, or the start snapshot would already
// contain that change.
void ActivityLabelDesigner::beginFieldStep()
{
    if (m_fieldStep || m_restoring)
        return;
    m_fieldStep = true;
    beginStep();
}

// Several signals can end the same edit, such as Enter and the loss of focus; the flag lets the
// first one close the step and makes the others do nothing.
void ActivityLabelDesigner::endFieldStep()
{
    if (!m_fieldStep)
        return;
    m_fieldStep = false;
    endStep();
}

// Records whatever the change does as one undo entry, or as part of the step that is already open.
// A change that leaves the template as it was adds no entry.
void ActivityLabelDesigner::step(const std::function<void()> &change)
{
    beginStep();
    change();
    endStep();
}

// Puts a whole snapshot back for undo and redo. The flag is raised before anything is written and
// lowered last, so a field callback set off by the writing can't open a step and record the undo
// as a new change.
void ActivityLabelDesigner::restore(const Snapshot &s)
{
    m_restoring = true;
    // A step still open is given up, as its start state no longer belongs to what is on the
    // screen.
    m_stepDepth = 0;
    m_fieldStep = false;
    _basePaper = s.basePaper;
    _layout = s.layout;
    _nameController->setText(s.name);
    _widthController->setText(s.width);
    _heightController->setText(s.height);
    _paddingController->setText(s.padding);
    _paperSize = s.paperSize;
    _showBorder = s.showBorder;
    _selectedIndex = s.selectedIndex;
    if (_selectedIndex && !validPosition(*_selectedIndex))
        _selectedIndex.reset();
    // The controllers carry only the texts; the paper list and the border box have to be filled
    // separately.
    fillFields();
    redraw(true);
    m_restoring = false;
}

// --- Saving and the clipboard ---

void ActivityLabelDesigner::_save()
{
    // Checks the name, the size and the visible elements before touching the database; each
    // refusal shows a message and leaves the screen open with the design unchanged.
    const MyPaper p = _paper();
    if (p.name.isEmpty()) {
        MyPopup::message(QStringLiteral("نام قالب لازم است"), {QStringLiteral("برای قالب یک نام بنویسید.")});
        return;
    }
    // Written as "not greater than zero" so that NaN is refused too: a plain test for zero or less
    // would let it pass.
    if (!(p.lableWidth > 0) || !(p.lableHeight > 0)) {
        MyPopup::message(QStringLiteral("اندازه نامعتبر است"),
                         {QStringLiteral("عرض و ارتفاع لیبل باید بیشتر از صفر باشد.")});
        return;
    }
    // none_of is true for an empty list as well, so a template without elements and one with all
    // of them hidden are both refused.
    if (std::none_of(_layout.elements.begin(), _layout.elements.end(),
                     [](const LabelTemplateElement &e) { return e.visible; })) {
        MyPopup::message(QStringLiteral("لیبل خالی است"), {QStringLiteral("حداقل یک مورد را برای نمایش انتخاب کنید.")});
        return;
    }
    try {
        QString key;
        if (m_settingId >= 1) {
            // Looks among all rows, removed ones included, so that only an id with no row at all
            // ends here with an error.
            const std::optional<PaperPresets::Row> row = PaperPresets::row(m_settingId, PaperPresets::Rows::Any);
            if (!row) {
                MyPopup::message(QStringLiteral("خطا"), {QStringLiteral("قالب مورد نظر پیدا نشد.")});
                return;
            }
            // A removed row stays removed: writing into it would hide the template from every
            // list, so the template goes to a row of its own. An empty key would write into
            // every row without one.
            if (PaperPresets::row(m_settingId, PaperPresets::Rows::Live) && !row->key.isEmpty())
                key = row->key;
        }
        // Empty for a new template, for a removed row and for a row without a key; each of them
        // gets a row of its own.
        if (key.isEmpty())
            key = PaperPresets::newKey();
        PaperPresets::store(key, p);
    } catch (const DbError &e) {
        // The page stays open after a database error, so the design isn't lost and saving can be
        // tried again.
        ErrorReporter::report(QStringLiteral("label template save: ") + QString::fromUtf8(e.what()));
        MyPopup::message(S::error(), MyPopup::MessageOptions{S::error_try_again_later()});
        return;
    }
    // Reached only after the profile has been stored.
    Common::closePage(this);
}

void ActivityLabelDesigner::_copyTemplate()
{
    // Copies the working profile with its unsaved changes. It is encoded as a list of one; pasting
    // takes the first profile of a list, or a single object.
    QGuiApplication::clipboard()->setText(MyPaper::encode({_paper()}));
    QPointer<ActivityLabelDesigner> self(this);
    if (self && isVisible())
        MyPopup::message(QStringLiteral("انجام شد"), {QStringLiteral("کد قالب در حافظهٔ دستگاه کپی شد.")});
}

void ActivityLabelDesigner::_pasteTemplate()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (!isVisible())
        return;
    if (text.isEmpty()) {
        MyPopup::message(QStringLiteral("کد قالب پیدا نشد"), {QStringLiteral("ابتدا کد قالب را کپی کنید.")});
        return;
    }
    std::optional<MyPaper> profile;
    JsonValue json;
    if (parseJson(text, json)) {
        // The text is parsed once just to see its outer kind: from an array the first profile is
        // taken and the rest ignored, an object is read as one profile, and anything else leaves
        // the profile empty.
        if (json.kind() == JsonValue::Array) {
            if (const auto list = MyPaper::decode(text); list && !list->isEmpty())
                profile = list->first();
        } else if (json.kind() == JsonValue::Object) {
            profile = MyPaper::fromJson(json);
        }
    }
    // A profile without a free layout is refused even when it can be read, because the step below
    // takes its layout without a further check.
    if (!profile || !profile->hasCustomLayout()) {
        MyPopup::message(QStringLiteral("کد نامعتبر است"), {QStringLiteral("کد قالب کامل و معتبر نیست.")});
        return;
    }
    // The whole import is one step, so a single undo returns to the template from before.
    // m_settingId is not touched: saving goes by the template opened here and not by the one the
    // code was copied from.
    step([&] {
        _basePaper = *profile;
        _layout = *profile->customLayout;
        _nameController->setText(profile->name);
        _widthController->setText(_number(profile->lableWidth));
        _heightController->setText(_number(profile->lableHeight));
        _paddingController->setText(_number(profile->lableTop));
        _paperSize = profile->paperType;
        _showBorder = profile->border;
        // The index belonged to the old list of elements and could point at an unrelated one in
        // the new list.
        _selectedIndex.reset();
    });
    fillFields();
    redraw(true);
    MyPopup::message(QStringLiteral("انجام شد"),
                     {QStringLiteral("قالب از کد وارد شد. برای ثبت نهایی، ذخیره را بزنید.")});
}

// --- The screen ---

void ActivityLabelDesigner::arrange()
{
    if (!m_body || !m_panel || !m_previewPanel)
        return;
    const int W = m_body->width(), H = m_body->height();
    // At a width of 1000 the panel gets 400 and the preview 600; from 1075 on the panel stays at
    // 430 and the preview takes all further growth.
    if (W >= 950) {
        // Right to left: the panel at the start (right), the preview filling the rest.
        const int pw = std::min(int(0.4 * W), 430);
        m_panel->setGeometry(W - pw, 0, pw, H);
        m_previewPanel->setGeometry(0, 0, W - pw, H);
    } else {
        // The preview above in 6 parts of the height, the panel below in 5.
        const int ph = int(std::lround(H * 6.0 / 11.0));
        // A height of 1100 gives the preview 600 and the panel the remaining 500. The panel's
        // height is a difference and not rounded by itself, so the two leave no gap.
        m_previewPanel->setGeometry(0, 0, W, ph);
        m_panel->setGeometry(0, ph, W, std::max(H - ph, 0));
    }
}

void ActivityLabelDesigner::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (m_saveButton) {
        // The button is in no layout, so it gets its size here, before its height is used to place
        // it 16 pixels above the lower edge. raise() keeps it over the body, which covers the
        // whole width.
        m_saveButton->adjustSize();
        // The end (left) corner.
        m_saveButton->move(16, height() - m_saveButton->height() - 16);
        m_saveButton->raise();
    }
}

QWidget *ActivityLabelDesigner::_card(QWidget *child)
{
    return LabelEditorParts::card(child, QStringLiteral("labelDesignerCard"));
}

QWidget *ActivityLabelDesigner::_sectionTitle(const QString &text, MyIcons::Kind icon)
{
    return LabelEditorParts::sectionTitle(text, icon);
}

QWidget *ActivityLabelDesigner::_preview()
{
    auto [panel, col] = Boxes::namedColumn(QStringLiteral("labelDesignerPreview"), {12, 10, 12, 10}, 8);
    col->addWidget(_sectionTitle(
        QStringLiteral("پیش‌نمایش — برای جابه‌جایی، مورد را بکشید."),
        MyIcons::Kind::Expand));
    m_canvas = new _LabelCanvas;
    m_canvas->setObjectName(QStringLiteral("labelCanvas"));
    col->addWidget(m_canvas, 1);

    // Each gesture works on the element in its current state, within the content area of the
    // last redraw; outside a drag each one is a step of its own.
    const auto gesture = [this](int i, const std::function<LabelTemplateElement(const LabelTemplateElement &)> &f) {
        if (!validPosition(i))
            return;
        // The canvas opens a step at the start of a drag, so the steps of its many small moves
        // nest there and the drag becomes one undo entry.
        step([&] { _replace(i, f(_layout.elements[i])); });
        redraw();
    };
    m_canvas->onSelect = [this](std::optional<int> i) {
        // An index the layout doesn't have counts as no selection. Selecting opens no step, as it
        // doesn't change the template.
        _selectedIndex = i && validPosition(*i) ? i : std::nullopt;
        redraw(true);
    };
    m_canvas->onMove = [this, gesture](int i, double dx, double dy) {
        const double cw = m_lastContentWidth, ch = m_lastContentHeight;
        // Keeps the element inside the content area: with 46 of width, an element 20 wide at x 20
        // moved by 10 stops at 26, not 30. One wider than the area gets an upper limit of 0 and
        // stays at the edge; the inner max also keeps std::clamp's limits in order.
        gesture(i, [&](const LabelTemplateElement &e) {
            return e.copyWith({.x = std::clamp(e.x + dx, 0.0, std::max(cw - e.width, 0.0)),
                               .y = std::clamp(e.y + dy, 0.0, std::max(ch - e.height, 0.0))});
        });
    };
    m_canvas->onResize = [this, gesture](int i, double dw, double dh) {
        const double cw = m_lastContentWidth, ch = m_lastContentHeight;
        // The size ends at the edge of the content area but never falls below 4 by 3. With 46 of
        // width, an element at x 40 can grow to 6; at x 44 only 2 are left and the minimum of 4
        // wins.
        gesture(i, [&](const LabelTemplateElement &e) {
            return e.copyWith({.width = std::clamp(e.width + dw, 4.0, std::max(cw - e.x, 4.0)),
                               .height = std::clamp(e.height + dh, 3.0, std::max(ch - e.y, 3.0))});
        });
    };
    m_canvas->onRotate = [gesture](int i, double d) {
        gesture(i, [&](const LabelTemplateElement &e) {
            // The angle stops at its ends and doesn't wrap: 170 turned by 20 gives 180, not -170.
            return e.copyWith({.rotation = std::clamp(e.rotation + d, -180.0, 180.0)});
        });
    };
    m_canvas->onHide = [this](int i) {
        if (!validPosition(i))
            return;
        step([&] {
            // Hidden and not removed: the chip goes off, and switching it on again shows the
            // element where it was.
            _replace(i, _layout.elements[i].copyWith({.visible = false}));
            if (_selectedIndex == i)
                _selectedIndex.reset();
        });
        redraw(true);
    };
    m_canvas->onRemove = [this](int i) {
        if (!validPosition(i))
            return;
        // _removeSelected() works on the selection, so the element is selected first; undo then
        // brings it back selected.
        _selectedIndex = i;
        _removeSelected();
    };
    // The drag holds a step open from start to finish, so the two signals have to come in pairs.
    connect(m_canvas, &_LabelCanvas::dragStarted, this, [this] { beginStep(); });
    connect(m_canvas, &_LabelCanvas::dragFinished, this, [this] { endStep(); });
    return panel;
}

MyEditText *ActivityLabelDesigner::_dimensionField(const QString &label, TextController *controller)
{
    MyEditText::Options o;
    o.controller = controller;
    o.labelText = label;
    o.max_lenght = 12;
    o.onChanged = [this](const QString &) {
        if (m_filling)
            return;
        // The controller already holds the new text, so redraw() alone brings the size to the
        // canvas through _paper(). The step only marks where the typing began.
        beginFieldStep();
        redraw();
    };
    auto *field = new MyEditText(o);
    if (auto *line = qobject_cast<QLineEdit *>(field->editor())) {
        // The hint only chooses the on-screen keyboard and doesn't restrict what can be typed;
        // readNumber() deals with the rest.
        line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(line, &QLineEdit::editingFinished, this, [this] { endFieldStep(); });
    }
    return field;
}

QWidget *ActivityLabelDesigner::_controls()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("labelDesignerControls"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bottom margin of 80 lets the last control scroll clear of the floating save button,
    // which takes 48 plus a 16 pixel margin at its minimum height.
    auto [inner, col] = Boxes::namedColumn(QStringLiteral("labelDesignerControlsInner"), {12, 10, 12, 80}, 8);

    // 1. The template.
    col->addWidget(_sectionTitle(QStringLiteral("مشخصات قالب"), MyIcons::Kind::Tune));
    auto *first = new QWidget;
    auto *fc = Boxes::column(first, {0, 0, 0, 0});
    {
        MyEditText::Options o;
        o.controller = _nameController;
        o.labelText = QStringLiteral("نام قالب");
        o.onChanged = [this](const QString &) {
            beginFieldStep();
            redraw();
        };
        // The array's order is name, width, height, padding.
        m_templateFields[0] = new MyEditText(o);
        m_templateFields[0]->setObjectName(QStringLiteral("templateName"));
        if (auto *line = qobject_cast<QLineEdit *>(m_templateFields[0]->editor()))
            connect(line, &QLineEdit::editingFinished, this, [this] { endFieldStep(); });
        fc->addWidget(m_templateFields[0]);
    }
    m_templateFields[1] = _dimensionField(QStringLiteral("عرض لیبل (میلی‌متر)"), _widthController);
    m_templateFields[1]->setObjectName(QStringLiteral("templateWidth"));
    m_templateFields[2] =
        _dimensionField(QStringLiteral("ارتفاع لیبل (میلی‌متر)"), _heightController);
    m_templateFields[2]->setObjectName(QStringLiteral("templateHeight"));
    auto *sizeRow = new QWidget;
    auto *sr = Boxes::row(sizeRow, {0, 0, 0, 0});
    sr->addWidget(m_templateFields[1], 1);
    sr->addWidget(m_templateFields[2], 1);
    fc->addWidget(sizeRow);
    m_templateFields[3] =
        _dimensionField(QStringLiteral("فاصلهٔ داخلی لیبل (میلی‌متر)"), _paddingController);
    m_templateFields[3]->setObjectName(QStringLiteral("templatePadding"));
    fc->addWidget(m_templateFields[3]);
    fc->addWidget(labelDesignerText(QStringLiteral("کاغذ چاپ")));
    m_paperList = new QComboBox;
    m_paperList->setObjectName(QStringLiteral("paperSize"));
    // activated comes only from the user's choice and not from setCurrentIndex(), so filling the
    // list records no change.
    connect(m_paperList, &QComboBox::activated, this, [this](int i) {
        const QString type = m_paperList->itemData(i).toString();
        if (type == _paperSize)
            return;
        step([&] { _paperSize = type; });
    });
    fc->addWidget(m_paperList);
    MyCheckBox::Options bo;
    bo.text = QStringLiteral("نمایش کادر دور لیبل");
    bo.value = _showBorder;
    bo.color = MyColors::text_black();
    bo.onChanged = [this](bool on) {
        // Ignores the box being set by code and a value that is already in force.
        if (m_filling || on == _showBorder)
            return;
        step([&] { _showBorder = on; });
        redraw();
    };
    m_border = new MyCheckBox(bo);
    m_border->setObjectName(QStringLiteral("showBorder"));
    fc->addWidget(m_border);
    col->addWidget(_card(first));

    // 2. The items.
    col->addWidget(_sectionTitle(QStringLiteral("موارد لیبل"), MyIcons::Kind::ListNumbered));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips);
    for (LabelField f : LabelFieldInfo::values()) {
        auto *chip = new QPushButton(fieldLabel(f));
        chip->setObjectName(QStringLiteral("chip_") + LabelFieldInfo::key(f));
        chip->setCheckable(true);
        chip->setStyleSheet(
            QStringLiteral("QPushButton{border:1px solid %1;border-radius:14px;padding:4px 12px;color:%2;"
                           "background:transparent;}QPushButton:checked{background:%3;color:%4;border-color:%3;}")
                .arg(MyColors::withAlpha(MyColors::hint(), 0.6).name(QColor::HexArgb), MyColors::text_black().name(),
                     MyColors::color_attention().name(), MyColors::textOn(MyColors::color_attention()).name()));
        // clicked comes only from the user; the setChecked() in updateChips() doesn't emit it, so
        // bringing the chips in line can't toggle a field.
        connect(chip, &QPushButton::clicked, this, [this, f](bool on) { _toggleField(f, on); });
        m_chips.insert(int(f), chip);
        flow->addWidget(chip);
    }
    col->addWidget(_card(chips));

    // 3. The selected item.
    col->addWidget(
        _sectionTitle(QStringLiteral("تنظیمات مورد انتخاب‌شده"), MyIcons::Kind::Settings));
    auto *third = new QWidget;
    // Starts empty; updateInspector() puts either the inspector or the hint into it.
    m_inspectorBox = Boxes::column(third, {0, 0, 0, 0});
    col->addWidget(_card(third));
    col->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

// Builds the list anew each time, so the extra entry for an unlisted type disappears once an undo
// or a paste brings another type.
void ActivityLabelDesigner::fillPaperList()
{
    m_filling = true;
    m_paperList->clear();
    bool known = false;
    for (const auto &[value, text] : labelDesignerPaperTypes()) {
        m_paperList->addItem(text, value);
        known = known || value == _paperSize;
    }
    // A type none of the entries names shows as an entry of its own, kept as it is.
    if (!known)
        m_paperList->addItem(_paperSize, _paperSize);
    // The search finds an entry, because an unlisted type was just added above.
    m_paperList->setCurrentIndex(m_paperList->findData(_paperSize));
    m_filling = false;
}

void ActivityLabelDesigner::fillFields()
{
    // Without the paper list there is no panel to fill yet.
    if (!m_paperList)
        return;
    fillPaperList();
    // Raised again because fillPaperList() lowers the flag before it returns.
    m_filling = true;
    m_border->setValue(_showBorder);
    m_filling = false;
}

void ActivityLabelDesigner::updateChips()
{
    for (LabelField f : LabelFieldInfo::values()) {
        // A hidden element leaves its chip off although it is still in the layout, so the chip
        // shows what will be seen on the label.
        const bool on = std::any_of(_layout.elements.begin(), _layout.elements.end(),
                                    [f](const LabelTemplateElement &e) { return e.field == f && e.visible; });
        m_chips.value(int(f))->setChecked(on);
    }
}

// The one place that brings canvas, chips and inspector in line with the working state. With
// rebuildInspector the settings panel is made anew; otherwise it is updated in place where
// possible, so that a focused field or a slider being dragged survives.
void ActivityLabelDesigner::redraw(bool rebuildInspector)
{
    if (!m_canvas)
        return;
    ++m_redraws;
    const MyPaper p = _paper();
    // Kept for the canvas gestures, which clamp against the area that was last drawn.
    m_lastContentWidth = std::max(p.lableWidth - p.lableLeft - p.lableRight, 1.0);
    m_lastContentHeight = std::max(p.lableHeight - p.lableTop - p.lableBottom, 1.0);
    // std::max(NaN, 1.0) returns NaN, since every comparison with NaN is false, so the floor alone
    // doesn't catch it.
    if (!std::isfinite(m_lastContentWidth))
        m_lastContentWidth = 1;
    if (!std::isfinite(m_lastContentHeight))
        m_lastContentHeight = 1;
    // The element list can be shorter than at the last redraw, so the index is checked before
    // canvas and inspector use it.
    if (_selectedIndex && !validPosition(*_selectedIndex))
        _selectedIndex.reset();
    m_canvas->setState(p, _layout, _selectedIndex);
    updateChips();
    // Built anew on request, when another element is selected, and the first time, when neither
    // inspector nor hint exists.
    if (rebuildInspector || m_inspectorFor != _selectedIndex || (!m_inspector && !m_hint))
        updateInspector();
    else if (m_inspector && _selectedIndex) {
        // The panel follows the canvas, except in the field the user is typing in.
        const LabelTemplateElement &e = _layout.elements[*_selectedIndex];
        m_filling = true;
        const QList<QPair<QString, double>> numbers{{"x", e.x}, {"y", e.y}, {"width", e.width}, {"height", e.height}};
        // Writing into the focused field would replace half-typed text, such as "12." by "12", and
        // move the cursor.
        for (const auto &[name, value] : numbers)
            if (MyEditText *f = m_inspectorFields.value(name); f && f->editor() && !f->editor()->hasFocus())
                f->setText(_number(value));
        if (MyEditText *f = m_inspectorFields.value(QStringLiteral("text"));
            f && f->editor() && !f->editor()->hasFocus())
            f->setText(e.text);
        // The slider moves in tens of degrees: an angle of 44 puts it at position 4. The element
        // keeps its 44, because m_filling stops the slider's signal from writing 40 back; the text
        // beside it shows the real angle.
        if (QSlider *s = m_sliders.value(QStringLiteral("rotation")); s && !s->isSliderDown())
            s->setValue(int(std::lround(std::clamp(e.rotation, -180.0, 180.0) / 10)));
        if (QSlider *s = m_sliders.value(QStringLiteral("scale")); s && !s->isSliderDown())
            s->setValue(int(std::lround(std::clamp(e.scale, 0.5, 2.0) * 10)));
        if (QSlider *s = m_sliders.value(QStringLiteral("fontSize")); s && !s->isSliderDown())
            s->setValue(int(std::lround(std::clamp(e.fontSize, 6.0, 24.0))));
        if (MyText *t = m_sliderTexts.value(QStringLiteral("rotation")))
            t->setText(QStringLiteral("چرخش: ") + QString::number(qint64(std::round(e.rotation)))
                       + QStringLiteral(" درجه"));
        if (MyText *t = m_sliderTexts.value(QStringLiteral("scale")))
            t->setText(QStringLiteral("مقیاس: ") + QString::number(e.scale, 'f', 2));
        if (MyText *t = m_sliderTexts.value(QStringLiteral("fontSize")))
            t->setText(QStringLiteral("اندازهٔ متن: ") + QString::number(e.fontSize, 'f', 1));
        // Null for barcodes and QR codes, whose inspector has no text settings.
        if (m_bold)
            m_bold->setValue(e.bold);
        if (m_alignment) {
            const int at = m_alignment->findData(e.alignment);
            m_alignment->setCurrentIndex(at >= 0 ? at : 1);
        }
        m_filling = false;
    }
}

void ActivityLabelDesigner::updateInspector()
{
    // The maps and pointers refer to widgets that are about to be deleted, so they are emptied
    // first; redraw() looks its controls up here.
    m_inspectorFields.clear();
    m_sliders.clear();
    m_sliderTexts.clear();
    m_bold = nullptr;
    m_alignment = nullptr;
    if (m_inspector) {
        // The call can come from a button inside this very panel, so deleting it at once would
        // destroy the sender during its own signal. It is hidden now and deleted when control
        // returns to the event loop.
        m_inspector->hide();
        m_inspector->deleteLater();
        m_inspector = nullptr;
    }
    if (m_hint) {
        m_hint->hide();
        m_hint->deleteLater();
        m_hint = nullptr;
    }
    // Lets the next redraw() see whether the panel still belongs to the selected element.
    m_inspectorFor = _selectedIndex;
    if (_selectedIndex && validPosition(*_selectedIndex)) {
        // Raised while the controls get their first values, so that filling them doesn't count as
        // editing.
        m_filling = true;
        m_inspector = _elementInspector(_layout.elements[*_selectedIndex]);
        m_filling = false;
        m_inspector->setObjectName(QStringLiteral("elementInspector"));
        m_inspectorBox->addWidget(m_inspector);
    } else {
        auto *hint = labelDesignerText(QStringLiteral(
            "برای جابه‌جایی یا تنظیم، یکی از موارد روی لیبل را لمس کنید."));
        hint->setObjectName(QStringLiteral("inspectorHint"));
        m_hint = hint;
        m_inspectorBox->addWidget(m_hint);
    }
}

QWidget *ActivityLabelDesigner::sliderRow(const QString &name, int min, int max, int position,
                                          std::function<void(int)> onMoved)
{
    // QSlider holds whole numbers only, so the caller scales its value into the range and back
    // again in onMoved.
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name + QStringLiteral("Slider"));
    slider->setRange(min, max);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    // Set before the signals are connected, so the first position reaches no callback.
    slider->setValue(position);
    // A drag of the slider is one step; a key or a click on its track is one each.
    connect(slider, &QSlider::sliderPressed, this, [this] { beginFieldStep(); });
    connect(slider, &QSlider::sliderReleased, this, [this] { endFieldStep(); });
    connect(slider, &QSlider::valueChanged, this, [this, onMoved = std::move(onMoved)](int v) {
        if (!m_filling)
            onMoved(v);
    });
    // Registered under the name that redraw() uses to move the slider along with the element.
    m_sliders.insert(name, slider);
    return slider;
}

// Builds the settings of one element. The argument supplies only the first values; the callbacks
// read the element anew through the selection, because the copy is out of date after the first
// change.
QWidget *ActivityLabelDesigner::_elementInspector(const LabelTemplateElement &element)
{
    auto *panel = new QWidget;
    auto *col = Boxes::column(panel, {0, 0, 0, 0}, 8);

    // 1. The field and its delete button.
    auto *head = new QWidget;
    auto *hh = Boxes::row(head, {0, 0, 0, 0});
    auto *title = labelDesignerText(fieldLabel(element.field), true, 14);
    title->setObjectName(QStringLiteral("inspectorTitle"));
    hh->addWidget(title, 1);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeElement"));
    remove->setToolTip(QStringLiteral("حذف مورد"));
    remove->setIcon(MyIcons::icon(MyIcons::Kind::Delete, MyColors::color_attention(), 22));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, [this] { _removeSelected(); });
    hh->addWidget(remove);
    col->addWidget(head);

    // The selected element as it is now, or nothing. Writing back a copy from the time of building
    // would undo every move or resize made on the canvas since then.
    const auto current = [this]() -> std::optional<LabelTemplateElement> {
        if (!_selectedIndex || !validPosition(*_selectedIndex))
            return std::nullopt;
        return _layout.elements[*_selectedIndex];
    };

    // 2. The text of a title or the price's caption.
    if (element.field == LabelField::fixedTitle || element.field == LabelField::price) {
        MyEditText::Options o;
        o.labelText = element.field == LabelField::price ? QStringLiteral("متن قبل از قیمت") : QStringLiteral("متن");
        o.onChanged = [this, current](const QString &t) {
            if (m_filling)
                return;
            if (const auto e = current()) {
                // The step opens before the text is stored, so its start state still has the old
                // text.
                beginFieldStep();
                _updateSelectedWithoutRebuild(e->copyWith({.text = t}));
            }
        };
        o.onEditingComplete = [this] { _commitFieldEdit(); };
        auto *text = new MyEditText(o);
        text->setObjectName(QStringLiteral("elementText"));
        text->setText(element.text);
        if (auto *line = qobject_cast<QLineEdit *>(text->editor()))
            connect(line, &QLineEdit::editingFinished, this, [this] { endFieldStep(); });
        m_inspectorFields.insert(QStringLiteral("text"), text);
        col->addWidget(text);
    }

    // 3. Position and size.
    col->addWidget(_numericGrid(element));

    // 4. Rotation.
    auto *rotText = labelDesignerText(QStringLiteral("چرخش: ") + QString::number(qint64(std::round(element.rotation)))
                                      + QStringLiteral(" درجه"));
    m_sliderTexts.insert(QStringLiteral("rotation"), rotText);
    col->addWidget(rotText);
    // One position is ten degrees: -18 to 18 covers -180 to 180, and position 9 stores 90.
    col->addWidget(sliderRow(QStringLiteral("rotation"), -18, 18,
                             int(std::lround(std::clamp(element.rotation, -180.0, 180.0) / 10)),
                             [this, current](int v) {
                                 if (const auto e = current())
                                     _updateSelected(e->copyWith({.rotation = v * 10.0}));
                             }));

    // 5. Scale.
    auto *scaleText = labelDesignerText(QStringLiteral("مقیاس: ") + QString::number(element.scale, 'f', 2));
    m_sliderTexts.insert(QStringLiteral("scale"), scaleText);
    col->addWidget(scaleText);
    // One position is a tenth: 5 to 20 stands for 0.5 to 2.0, and position 13 stores 1.3.
    col->addWidget(sliderRow(QStringLiteral("scale"), 5, 20, int(std::lround(std::clamp(element.scale, 0.5, 2.0) * 10)),
                             [this, current](int v) {
                                 if (const auto e = current())
                                     _updateSelected(e->copyWith({.scale = v / 10.0}));
                             }));

    // 6. The text's size and weight.
    if (element.field != LabelField::barcode && element.field != LabelField::qr) {
        // Barcodes and QR codes skip this part, so m_bold and the font slider are missing for
        // them, and redraw() tests for that.
        auto *fontRow = new QWidget;
        auto *fr = Boxes::row(fontRow, {0, 0, 0, 0});
        auto *fontText = labelDesignerText(QStringLiteral("اندازهٔ متن: ") + QString::number(element.fontSize, 'f', 1));
        m_sliderTexts.insert(QStringLiteral("fontSize"), fontText);
        fr->addWidget(fontText, 1);
        MyCheckBox::Options bo;
        bo.text = QStringLiteral("پررنگ");
        bo.value = element.bold;
        bo.color = MyColors::text_black();
        bo.onChanged = [this, current](bool on) {
            if (const auto e = current(); e && !m_filling)
                _updateSelected(e->copyWith({.bold = on}));
        };
        m_bold = new MyCheckBox(bo);
        m_bold->setObjectName(QStringLiteral("elementBold"));
        fr->addWidget(m_bold);
        col->addWidget(fontRow);
        // Whole sizes from 6 to 24. A stored 9.5 puts the slider at 10 while the text still shows
        // 9.5, and the element changes only when the slider is moved.
        col->addWidget(sliderRow(QStringLiteral("fontSize"), 6, 24,
                                 int(std::lround(std::clamp(element.fontSize, 6.0, 24.0))), [this, current](int v) {
                                     if (const auto e = current())
                                         _updateSelected(e->copyWith({.fontSize = double(v)}));
                                 }));
    }

    // 7. Alignment.
    col->addWidget(labelDesignerText(QStringLiteral("تراز")));
    m_alignment = new QComboBox;
    m_alignment->setObjectName(QStringLiteral("elementAlignment"));
    for (const auto &[value, text] : labelDesignerAlignments())
        m_alignment->addItem(text, value);
    const int at = m_alignment->findData(element.alignment);
    // An alignment the list doesn't know shows as the centre, and the element keeps its own value
    // until the user picks one.
    m_alignment->setCurrentIndex(at >= 0 ? at : 1);
    connect(m_alignment, &QComboBox::activated, this, [this, current](int i) {
        if (const auto e = current())
            _updateSelected(e->copyWith({.alignment = m_alignment->itemData(i).toString()}));
    });
    col->addWidget(m_alignment);
    return panel;
}

// A number box of the inspector. Readable text goes to the setter at each keystroke, and the name
// is the key under which redraw() finds the box, so it has to match the names listed there.
MyEditText *ActivityLabelDesigner::_elementNumberField(const QString &label, std::function<void(double)> setter,
                                                       double value, const QString &name)
{
    MyEditText::Options o;
    o.labelText = label + QStringLiteral(" (میلی‌متر)");
    o.max_lenght = 12;
    o.onChanged = [this, setter = std::move(setter)](const QString &t) {
        if (m_filling)
            return;
        // Empty or half-typed text, such as a lone minus, leaves the element as it is and opens no
        // step.
        if (const std::optional<double> v = readNumber(t)) {
            beginFieldStep();
            setter(*v);
        }
    };
    o.onEditingComplete = [this] { _commitFieldEdit(); };
    auto *field = new MyEditText(o);
    field->setObjectName(QStringLiteral("element_") + name);
    field->setFixedWidth(125);
    field->setText(_number(value));
    if (auto *line = qobject_cast<QLineEdit *>(field->editor())) {
        line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(line, &QLineEdit::editingFinished, this, [this] { endFieldStep(); });
    }
    m_inspectorFields.insert(name, field);
    return field;
}

QWidget *ActivityLabelDesigner::_numericGrid(const LabelTemplateElement &element)
{
    auto *grid = new QWidget;
    auto *flow = new FlowLayout(grid);
    // Each setter works on the element as it is now, within the content area of the working
    // profile, and stores without a redraw.
    const auto setter =
        [this](std::function<LabelTemplateElement(const LabelTemplateElement &, double cw, double ch, double v)> f) {
            // The label's size is read at each call and not when the inspector is built, so a
            // width or padding changed in the meantime already counts.
            return [this, f = std::move(f)](double v) {
                if (!_selectedIndex || !validPosition(*_selectedIndex))
                    return;
                const MyPaper p = _paper();
                const double cw = std::max(p.lableWidth - p.lableLeft - p.lableRight, 1.0);
                const double ch = std::max(p.lableHeight - p.lableTop - p.lableBottom, 1.0);
                _updateSelectedWithoutRebuild(f(_layout.elements[*_selectedIndex], cw, ch, v));
            };
        };
    // Held inside the content area as on the canvas: with 46 of width and an element 20 wide,
    // typing 40 stores 26. The box goes on showing 40 while it has the focus, as redraw() leaves a
    // focused field alone.
    flow->addWidget(_elementNumberField(QStringLiteral("X"),
                                        setter([](const LabelTemplateElement &e, double cw, double, double v) {
                                            return e.copyWith({.x = std::clamp(v, 0.0, std::max(cw - e.width, 0.0))});
                                        }),
                                        element.x, QStringLiteral("x")));
    flow->addWidget(_elementNumberField(QStringLiteral("Y"),
                                        setter([](const LabelTemplateElement &e, double, double ch, double v) {
                                            return e.copyWith({.y = std::clamp(v, 0.0, std::max(ch - e.height, 0.0))});
                                        }),
                                        element.y, QStringLiteral("y")));
    // Typed sizes may go down to 1, below the canvas's minimum of 4 by 3. With 46 of width and x
    // at 6, typing 60 stores 40.
    flow->addWidget(_elementNumberField(QStringLiteral("عرض"),
                                        setter([](const LabelTemplateElement &e, double cw, double, double v) {
                                            return e.copyWith({.width = std::clamp(v, 1.0, std::max(cw - e.x, 1.0))});
                                        }),
                                        element.width, QStringLiteral("width")));
    // The same rule downwards: with 26 of height and y at 20, typing 10 stores 6.
    flow->addWidget(_elementNumberField(QStringLiteral("ارتفاع"),
                                        setter([](const LabelTemplateElement &e, double, double ch, double v) {
                                            return e.copyWith({.height = std::clamp(v, 1.0, std::max(ch - e.y, 1.0))});
                                        }),
                                        element.height, QStringLiteral("height")));
    return grid;
}

#pragma GCC diagnostic pop
