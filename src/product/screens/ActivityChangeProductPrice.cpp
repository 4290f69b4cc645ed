/*
 * Changes the prices of many products at once, by percent, by a fixed amount or typed row by row.
 * The ProductPriceChange object holds the rows and the controls, and the widgets, the row model
 * and the delegate read from it and write to it. Changes to the controls repaint the preview
 * through controlsChanged(), while a change of rows, price field or change type goes through
 * rowsChanged(), which closes the open row editor and resets the model. Saving runs from
 * confirmSave() over checkMinues() to saveList(). In the typed mode focusRow() opens the fields of
 * one row at a time and m_editing remembers which.
 */
#include "product/screens/ActivityChangeProductPrice.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/RowPicture.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using Change = ProductPriceChange;

namespace {

// A price with its currency and unit: "<bold>1,375<//bold> (تومان هر عدد) ".
QString priceWithUnit(double price, const QString &unit, const QString &longText = {})
{
    return Test::bold(Formater::format(price, longText, Formater::Style{9, Formater::showFaNum()}))
           + Test::small(QStringLiteral(" (") + G::currency() + QStringLiteral(" هر ") + unit + QStringLiteral(") "));
}

// Puts the title before the main unit's price and adds the sub-unit's price only for a row that
// has one. The two texts carry the long form of a stored price; calculated prices are passed
// without them.
QString pricesLine(const QString &title, const Change::Struct &r, double main, double sub, const QString &mainText = {},
                   const QString &subText = {})
{
    QString line = title + priceWithUnit(main, r.unit, mainText);
    if (r.hasSubUnit)
        line += QStringLiteral("  و  ") + priceWithUnit(sub, r.unitSub, subText);
    return line;
}

// No value gives an empty text, so a price not typed yet cannot be taken for a typed 0.
QString typedText(const std::optional<double> &v) { return v ? Formater::formater(*v, true, 9) : QString(); }

QString inputLabel(const QString &unit)
{
    return QStringLiteral("قیمت جدید") + QStringLiteral(" (") + unit + QStringLiteral(") ");
}

// Shared by inputsRect(), the painted boxes and the real fields, so that a field opens where its
// box was drawn.
constexpr int inputWidth = 200;

// Enter or the down arrow in a row's field goes on to the next row's fields, the up arrow back
// to the previous row's: prices are typed row after row without the mouse.
class RowKeys : public QObject
{
public:
    RowKeys(QObject *parent, std::function<void(int step)> move) : QObject(parent), m_move(std::move(move)) { }

protected:
    // Swallows the keys that move between rows and lets the others through to the field.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int step = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down ? 1
                         : key == Qt::Key_Up                                                  ? -1
                                                                                              : 0;
        // Returning false hands the key on, so digits, Backspace and the sideways arrows still
        // edit the text.
        if (step == 0)
            return false;
        m_move(step);
        return true;
    }

private:
    std::function<void(int)> m_move;
};

} // namespace

// --- rows --------------------------------------------------------------------------------

PriceRowModel::PriceRowModel(ActivityChangeProductPrice *screen, QObject *parent)
    : QAbstractListModel(parent), m_screen(screen)
{ }

int PriceRowModel::rowCount(const QModelIndex &parent) const
{
    // The count comes straight from the logic's rows, so whoever changes them must call reset()
    // afterwards, as rowsChanged() does.
    return parent.isValid() ? 0 : int(m_screen->logic().rows().size());
}

QVariant PriceRowModel::data(const QModelIndex &index, int role) const
{
    const Change &c = m_screen->logic();
    // The logic's rows can be cleared or reloaded before the model is reset, so an index from the
    // view may lie past their end.
    if (index.row() < 0 || index.row() >= c.rows().size())
        return {};
    const Change::Struct &r = c.rows().at(index.row());
    const int field = c.controls.priceField;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.name;
    case ProductId:
        return r.productId;
    case CurrentLine:
        return pricesLine(QStringLiteral("قیمت فعلی: "), r, r.price(field, false), r.price(field, true),
                          r.longPrice(field, false), r.longPrice(field, true));
    case NewLine:
        // There is nothing to calculate while the user types the prices; the row shows input boxes
        // in place of this line.
        if (c.controls.changeType == Change::Typed)
            return {};
        return pricesLine(QStringLiteral("قیمت جدید: "), r, c.calculatePrice(r, false), c.calculatePrice(r, true));
    default:
        return {};
    }
}

Qt::ItemFlags PriceRowModel::flags(const QModelIndex &index) const
{
    // Rows count as editable in the typed mode alone. The flag follows the control at once, as
    // nothing is cached here.
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (m_screen->logic().controls.changeType == Change::Typed)
        f |= Qt::ItemIsEditable;
    return f;
}

void PriceRowModel::reset()
{
    beginResetModel();
    endResetModel();
}

PriceRowDelegate::PriceRowDelegate(ActivityChangeProductPrice *screen, QObject *parent)
    : QStyledItemDelegate(parent), m_screen(screen)
{ }

QSize PriceRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Typed rows have another height, so a switch of the change type needs a model reset for the
    // view to ask again.
    return {option.rect.width(), rowHeight(m_screen->logic().controls.changeType == Change::Typed)};
}

// Gives the place of the input fields in a row, used for painting, for the editor and for clicks,
// so the three agree. For a row at 0,0 and 800 wide, card.right() is 795, right is 795 - 64 = 731
// and left is 731 - 408 = 323, which makes a strip 408 wide, 56 pixels from the top.
QRect PriceRowDelegate::inputsRect(const QRect &row)
{
    const QRect card = row.adjusted(4, 2, -4, -2);
    const int right = card.right() - 6 - 48 - 10;
    // Two fields and their gap need 408 pixels. In a row 400 wide right is 331 and right - 408
    // would be -77, so the strip starts at card.left() + 44 = 48 instead.
    const int left = std::max(card.left() + 44, right - (2 * inputWidth + 8));
    return QRect(left, card.top() + 54, right - left, 64);
}

void PriceRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Change &c = m_screen->logic();
    // The same guard as in the model: a repaint may still ask for a row the logic has dropped.
    if (index.row() >= c.rows().size())
        return;
    const Change::Struct &r = c.rows().at(index.row());
    const QRect card = option.rect.adjusted(4, 2, -4, -2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, 6, 6);
    p->fillPath(path, MyColors::bg_white());

    const QRect pic(card.right() - 6 - 48, card.top() + 8, 48, 48);
    const QString file = G::imgDir() + Product::preImageName + QString::number(r.productId) + QStringLiteral(".jpg");
    // When no picture can be painted, a gray tile with a box icon takes its place and the texts
    // keep their position.
    if (!RowPicture::paint(p, pic, file, 8)) {
        p->setPen(Qt::NoPen);
        p->setBrush(MyColors::bg_gray());
        p->drawRoundedRect(pic, 8, 8);
        MyIcons::paint(MyIcons::Kind::Box, *p, QRectF(pic).adjusted(12, 12, -12, -12), MyColors::text_gray());
    }
    // The list's row counter sits over the first row's left corner.
    const int left = card.left() + 44;
    const int width = pic.left() - 10 - left;
    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 14;
    base.weight = 700;
    MarkupPainter::paint(p, QRect(left, card.top() + 6, width, 22), r.name, base);
    // The style is reused for the price lines, which are smaller and not bold.
    base.size = 12;
    base.weight = 400;
    MarkupPainter::paint(p, QRect(left, card.top() + 30, width, 20), index.data(PriceRowModel::CurrentLine).toString(),
                         base);
    // Outside the typed mode the third line is the calculated new price. In the typed mode the
    // same area belongs to the input fields.
    if (c.controls.changeType != Change::Typed) {
        MarkupPainter::paint(p, QRect(left, card.top() + 52, width, 20), index.data(PriceRowModel::NewLine).toString(),
                             base);
    } else if (!m_screen->rowEditors().isEmpty() && index.row() == m_screen->view()->currentIndex().row()) {
        // The open editor covers the fields.
    } else {
        // The fields as they look until the row takes the focus.
        const QRect inputs = inputsRect(option.rect).adjusted(0, 6, 0, -6);
        // One box for the main unit, and a second only if the row has a sub-unit, in the order
        // createEditor() adds its fields.
        QList<std::pair<QString, std::optional<double>>> boxes{{inputLabel(r.unit), r.newPrice}};
        if (r.hasSubUnit)
            boxes.append({inputLabel(r.unitSub), r.newPriceSub});
        // Boxes are laid from the right edge leftwards. With inputs.right() at 730 the first
        // covers 531 to 730, then right becomes 523 and the second covers 324 to 523.
        int right = inputs.right();
        for (const auto &[label, value] : boxes) {
            const QRect box(right - std::min(inputWidth, inputs.width()) + 1, inputs.top(),
                            std::min(inputWidth, inputs.width()), inputs.height());
            p->setPen(QPen(MyColors::hint(), 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            // A typed value is drawn in black, and the label stands in for a missing one in gray,
            // like the hint of an empty field.
            p->setPen(value ? MyColors::text_black() : MyColors::text_gray());
            p->drawText(box.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute,
                        value ? typedText(value) : label);
            right = box.left() - 8;
        }
    }
    p->restore();
}

// Makes the fields for one row, filled from the logic. They write back to the logic on each change
// and not through the model, so closing the editor loses nothing that was typed.
QWidget *PriceRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    Change &c = m_screen->logic();
    if (index.row() >= c.rows().size())
        return nullptr;
    // The callbacks keep the row number and not a reference to the row, because a reload replaces
    // the list the reference would point into.
    const int row = index.row();
    const Change::Struct &r = c.rows().at(row);
    auto *editor = new QWidget(parent);
    editor->setObjectName(QStringLiteral("rowEditor"));
    auto *line = Boxes::row(editor, {0, 0, 0, 0}, 8);
    QPointer<ActivityChangeProductPrice> screen(m_screen);
    const auto field = [&](const QString &label, const std::optional<double> &value, bool sub) {
        MyEditText::Options o;
        o.labelText = label;
        o.isPrice = true;
        o.showCalculator = false;
        o.max_lenght = 20;
        o.margin = 0;
        o.onChanged = [screen, row, sub](const QString &text) {
            // A late change may find the screen gone or the list shorter, and is then dropped.
            if (!screen || row >= screen->logic().rows().size())
                return;
            Change::Struct &target = screen->logic().rows()[row];
            // Blank text clears the value. A typed 0 is kept as a price of 0, so the two stay
            // different.
            const std::optional<double> typed =
                text.trimmed().isEmpty() ? std::nullopt : std::optional(Test::tDouble(text));
            (sub ? target.newPriceSub : target.newPrice) = typed;
        };
        auto *e = new MyEditText(o, editor);
        e->setObjectName(sub ? QStringLiteral("newPriceSub") : QStringLiteral("newPrice"));
        e->setText(typedText(value));
        e->setMaximumWidth(inputWidth);
        // The filter sits on the inner editor, which receives the key presses. Its parent is the
        // field, so it goes away with it.
        if (QWidget *edit = e->editor())
            edit->installEventFilter(new RowKeys(e, [screen, row](int step) {
                // Later: moving on closes the editor this key press is in.
                QMetaObject::invokeMethod(
                    screen,
                    [screen, row, step] {
                        // focusRow() ignores a row outside the list, so the keys stop at the first
                        // and the last row.
                        if (screen)
                            screen->focusRow(row + step);
                    },
                    Qt::QueuedConnection);
            }));
        line->addWidget(e);
    };
    field(inputLabel(r.unit), r.newPrice, false);
    if (r.hasSubUnit)
        field(inputLabel(r.unitSub), r.newPriceSub, true);
    // The stretch takes the leftover width, so a single field keeps its size and its side of the
    // strip.
    line->addStretch();
    return editor;
}

void PriceRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(inputsRect(option.rect));
}

// --- the screen --------------------------------------------------------------------------

ActivityChangeProductPrice::ActivityChangeProductPrice(QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, QStringLiteral("ActivityChangeProductPrice"));
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    // Only an administrator gets the screen. For others the constructor ends here, and view(),
    // controlsChanged() and placeSave() have to cope with widgets that were not made.
    if (!Access::isAdmin()) {
        m_noPermission = true;
        col->addWidget(Common::noPermissionUi(), 1);
        return;
    }
    QPointer<ActivityChangeProductPrice> self(this);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, QStringLiteral("تغییر گروهی قیمت کالاها"))));

    auto *controls = new QWidget;
    auto *cl = Boxes::column(controls, {12, 6, 12, 6}, 6);
    auto *notice = new MyText(QStringLiteral("قبل از اعمال تغییرات، راهنمای این بخش را مطالعه نمایید.")
                                  + Test::blue(QStringLiteral(" مشاهده راهنما ")),
                              {.color = MyColors::text_black()});
    notice->setObjectName(QStringLiteral("helpNotice"));
    notice->setCursor(Qt::PointingHandCursor);
    // The notice is a plain text without a click signal. eventFilter() knows it by its object
    // name, so the name there must match the one set here.
    notice->installEventFilter(this);
    cl->addWidget(notice);

    auto *choosers = new QWidget;
    auto *flow = new FlowLayout(choosers, 16, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // Builds a titled group of buttons and returns both the block and the control. The block
    // matters for the direction alone, which is hidden as a whole, title included.
    const auto chooser = [&](const QString &title, const QStringList &names, const QString &prefix) {
        auto *block = new QWidget;
        auto *bl = Boxes::row(block, {0, 0, 0, 0});
        bl->addWidget(new MyText(title, {.bold = true, .color = MyColors::text_black()}));
        auto *seg = new SegmentedControl(names, prefix, [] { return MyColors::color_primary(); });
        bl->addWidget(seg);
        flow->addWidget(block);
        return std::pair{block, seg};
    };
    m_field = chooser(QStringLiteral("فیلد قیمت:"),
                      {QStringLiteral("قیمت خرید"), QStringLiteral("قیمت فروش"), QStringLiteral("قیمت فروش دوم")},
                      QStringLiteral("priceField"))
                  .second;
    std::tie(m_directionBlock, m_direction) = chooser(
        QStringLiteral("جهت تغییر:"), {QStringLiteral("افزایش"), QStringLiteral("کاهش")}, QStringLiteral("direction"));
    // Index 0 is the button for raising and index 1 the one for lowering, the order in which the
    // names were given above.
    for (const auto &[index, kind, color] : {std::tuple{0, MyIcons::Kind::ArrowUp, MyColors::green()},
                                             std::tuple{1, MyIcons::Kind::ArrowDown, MyColors::red()}}) {
        auto *b = qobject_cast<QToolButton *>(m_direction->button(index));
        b->setIcon(MyIcons::icon(kind, color, 16));
        // A tool button shows just its icon by default once it has one, which would hide the word.
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    m_type = chooser(QStringLiteral("نوع تغییر:"),
                     {QStringLiteral("درصد"), QStringLiteral("مبلغ ثابت"), QStringLiteral("توسط کاربر")},
                     QStringLiteral("changeType"))
                 .second;
    // Buttons count from 0 while the logic's price field counts from 1, so field 3 is button 2.
    m_field->setChosen(m_logic.controls.priceField - 1);
    m_direction->setChosen(m_logic.controls.direction == 1 ? 0 : 1);
    // The change type runs against the button order: button 0 stands for 2, button 1 for 1 and
    // button 2 for 0. 2 - i converts in both directions.
    m_type->setChosen(2 - m_logic.controls.changeType);
    // Connected after the first choices are set, so none of them can reach a setter. The setters
    // end in controlsChanged(), which needs the input fields made further down.
    connect(m_field, &SegmentedControl::clicked, this, [this](int i) { setPriceField(i + 1); });
    connect(m_direction, &SegmentedControl::clicked, this, [this](int i) { setDirection(i == 0 ? 1 : 0); });
    connect(m_type, &SegmentedControl::clicked, this, [this](int i) { setChangeType(2 - i); });
    cl->addWidget(choosers);

    auto *inputs = new QHBoxLayout;
    inputs->setSpacing(8);
    // Makes one number field of the control row. The owner of the callback is the screen, so the
    // connection ends with it.
    const auto input = [&](const QString &label, int maxLength, const QString &name, QList<QWidget *> icons = {}) {
        MyEditText::Options o;
        o.labelText = label;
        o.isPrice = true;
        o.max_lenght = maxLength;
        o.margin = 0;
        o.left_icons = std::move(icons);
        // A length of 1 is passed for the rounding field alone, where a calculator has no use for
        // a single digit.
        if (maxLength == 1)
            o.showCalculator = false;
        auto *e = new MyEditText(o);
        // Typed or set, every change redraws the preview.
        connect(e->controller(), &TextController::textChanged, this, [this] { controlsChanged(); });
        e->setObjectName(name);
        e->setMaximumWidth(210);
        inputs->addWidget(e);
        return e;
    };
    m_percent = input(QStringLiteral("درصد تغییر را وارد کنید"), 5, QStringLiteral("edtDarsad"));
    m_amount = input(QStringLiteral("مبلغ تغییر را وارد کنید"), 20, QStringLiteral("edtMablaghSabet"));
    auto *roundHelp = new QToolButton;
    roundHelp->setObjectName(QStringLiteral("roundHelp"));
    roundHelp->setAutoRaise(true);
    roundHelp->setToolTip(S::help());
    roundHelp->setIcon(MyIcons::icon(MyIcons::Kind::Help, MyColors::text_gray(), 18));
    connect(roundHelp, &QToolButton::clicked, this, [] {
        MyPopup::message(
            S::help(),
            {.desc = QStringLiteral(
                 "در صورتی که نیاز به رند شدن قیمت‌ها ندارید، این فیلد را خالی بگذارید.\n"
                 "برای رند کردن اعشار مقدار ۰ را در این فیلد قرار دهید.\n"
                 "برای رند کردن رقم یکان، عدد 1 را قرار دهید."),
             .yes = QStringLiteral("باشه")});
    });
    m_round = input(QStringLiteral("تعداد اعداد رند شده"), 1, QStringLiteral("edtRound"), {roundHelp});
    inputs->addStretch();
    cl->addLayout(inputs);

    // The box starts ticked, in line with the load of all products at the end of the constructor.
    m_all =
        new MyCheckBox({.text = QStringLiteral("همه کالاها"), .value = true, .bold = true, .onChanged = [self](bool v) {
                            if (self)
                                self->setAllProducts(v);
                        }});
    m_all->setObjectName(QStringLiteral("allProducts"));
    cl->addWidget(m_all);
    col->addWidget(controls);

    m_model = new PriceRowModel(this, this);
    m_list = new MyList(m_model, new PriceRowDelegate(this, this), {});
    QListView *v = m_list->view();
    v->setStyleSheet(QStringLiteral("QListView{background:%1;border:none;}").arg(MyColors::bg_light().name()));
    // With no triggers the view opens no editor by itself. Editors come through focusRow(), which
    // keeps m_editing in step with the one that is open.
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicks on the rows arrive at the viewport and not at the list view, so the filter has to sit
    // there.
    v->viewport()->installEventFilter(this);
    // The arrow keys on the list move the focus, and the fields with it.
    connect(v->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // focusRow() sets m_editing before it changes the current index. The signal it causes
        // finds the two equal here and stops, where it would otherwise call focusRow() again.
        if (current.isValid() && current != m_editing)
            focusRow(current.row());
    });
    col->addWidget(m_list, 1);

    m_save = new MyBtn(
        [self] {
            if (self)
                self->confirmSave();
        },
        QString(), {.icon = MyIcons::Kind::Save, .type = 3}, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    // Pressing the button leaves the keyboard focus in the price field being typed in.
    m_save->setFocusPolicy(Qt::NoFocus);
    // Order counts for these two calls: both reach into the list view, and loading also places the
    // save button, so all of them must be there by now.
    controlsChanged();
    loadProducts(std::nullopt);
}

void ActivityChangeProductPrice::install()
{
    ScreenHooks::set(QStringLiteral("ActivityChangeProductPrice"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityChangeProductPrice, std::move(onClose));
                     });
}

QListView *ActivityChangeProductPrice::view() const { return m_list ? m_list->view() : nullptr; }

// Without a selection it loads all products, otherwise those named by the keys.
void ActivityChangeProductPrice::loadProducts(const std::optional<QStringList> &selection)
{
    m_logic.loadProducts(selection);
    rowsChanged();
}

// Must follow each change of the rows or of their height. It closes the editor, resets the model
// and renews the count on the save button.
void ActivityChangeProductPrice::rowsChanged()
{
    // Closing has to come before the reset, which invalidates the persistent index and with it the
    // way to find the editor.
    if (m_editing.isValid())
        view()->closePersistentEditor(m_editing);
    m_editing = QPersistentModelIndex();
    m_model->reset();
    placeSave();
}

// Copies the input texts into the logic, shows the inputs that suit the change type and repaints
// the preview. The rows themselves stay, so no reset is needed.
void ActivityChangeProductPrice::controlsChanged()
{
    if (m_noPermission)
        return;
    ProductPriceChange::Controls &c = m_logic.controls;
    // The texts are passed on unparsed, so an empty rounding field stays distinct from a 0, which
    // the help text gives another meaning.
    c.percent = m_percent->text();
    c.amount = m_amount->text();
    c.round = m_round->text();
    const bool typed = c.changeType == Change::Typed;
    m_percent->setVisible(c.changeType == Change::Percent);
    m_amount->setVisible(c.changeType == Change::FixedAmount);
    m_round->setVisible(!typed);
    m_directionBlock->setVisible(!typed);
    // Repainting is enough to renew the new prices, as the delegate asks the model for its lines
    // at each paint.
    view()->viewport()->update();
}

void ActivityChangeProductPrice::setPriceField(int field)
{
    // The control is set as well as the logic, so a call from code and a click on the button leave
    // the same state.
    m_logic.controls.priceField = field;
    m_field->setChosen(field - 1);
    // The full reset also closes an open editor, and what was typed in it is already in the
    // logic's rows.
    rowsChanged();
}

void ActivityChangeProductPrice::setDirection(int direction)
{
    m_logic.controls.direction = direction;
    m_direction->setChosen(direction == 1 ? 0 : 1);
    controlsChanged();
}

void ActivityChangeProductPrice::setChangeType(int type)
{
    m_logic.controls.changeType = type;
    m_type->setChosen(2 - type);
    controlsChanged();
    // The rows change height between the typed mode and the others.
    rowsChanged();
}

// Ticked, it loads everything. Unticked, it empties the list and leads over a message to the
// picker, whose result arrives in pickedKeys().
void ActivityChangeProductPrice::setAllProducts(bool all)
{
    m_logic.allProducts = all;
    // Needed when the call comes from code and not from the box itself.
    m_all->setValue(all);
    if (all) {
        loadProducts(std::nullopt);
        return;
    }
    // The list stays empty until the picker delivers, so in the meantime the save button counts 0
    // products.
    m_logic.rows().clear();
    rowsChanged();
    QPointer<ActivityChangeProductPrice> self(this);
    MyPopup::message(QStringLiteral("انتخاب کالا"),
                     {.desc = QStringLiteral("از منوی بعدی کالاهای مورد نظر را انتخاب کنید."),
                      .yes = QStringLiteral("باشه"),
                      .onClick = [self] {
                          if (!self)
                              return;
                          // The earlier selection goes along, so the user changes it and need not
                          // start over. Before the first pick it is an empty list.
                          ScreenHooks::open(QStringLiteral("ActivitySelectProduct"),
                                            ScreenHooks::withResult({{QStringLiteral("multi"), true},
                                                                     {QStringLiteral("selected_ids"),
                                                                      self->m_logic.picked.value_or(QStringList())}},
                                                                    [self](const QVariant &keys) {
                                                                        if (self)
                                                                            self->pickedKeys(keys.toStringList());
                                                                    }));
                      }});
}

void ActivityChangeProductPrice::pickedKeys(const QStringList &keys)
{
    // The keys are remembered in any case, for the next opening of the picker. The list takes them
    // only if the box has not been ticked again in the meantime.
    m_logic.picked = keys;
    if (!m_logic.allProducts)
        loadProducts(keys);
}

// Counts the listed rows, in the typed mode also those without a new price.
QString ActivityChangeProductPrice::saveLabel() const
{
    return QStringLiteral("ویرایش ") + Common::enToFa(Formater::formater_int(m_logic.rows().size()))
           + QStringLiteral(" کالا ");
}

// Puts the button 16 pixels from the left and bottom edges. No layout holds it, so it must be
// placed after each resize and each change of its text.
void ActivityChangeProductPrice::placeSave()
{
    // Resize events also reach the refused page, which has no button.
    if (!m_save)
        return;
    m_save->setText(saveLabel());
    // The size is settled first because the position depends on it: with a page 600 high and a
    // button 40 high, y is 600 - 40 - 16 = 544.
    m_save->adjustSize();
    m_save->move(16, height() - m_save->height() - 16);
    // Keeps the button above the list, which covers the same corner.
    m_save->raise();
}

void ActivityChangeProductPrice::confirmSave()
{
    // The answer may come after the screen is closed, and a null pointer then ends the matter
    // without a save.
    QPointer<ActivityChangeProductPrice> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("برای ذخیره اطلاعات مطمئن هستید؟");
    o.title_icon = MyIcons::Kind::Warning;
    o.yes = QStringLiteral("بله");
    o.yes_work = [self] {
        if (self)
            self->checkMinues();
    };
    MyPopup::dialogAlert(QStringLiteral("توجه"), o);
}

// One negative price holds back the whole save, so no part of the list is written before the user
// has corrected it.
void ActivityChangeProductPrice::checkMinues()
{
    if (m_logic.anyNegative()) {
        MyPopup::message(
            QStringLiteral("خطا"),
            {.desc = Change::negativeMessage(), .yes = QStringLiteral("باشه"), .title_icon = MyIcons::Kind::Warning});
        return;
    }
    saveList();
}

void ActivityChangeProductPrice::saveList()
{
    Common::wait(this, QStringLiteral("درحال پردازش ..."));
    const Change::SaveResult r = m_logic.saveList();
    // Comes before the result is looked at, so the waiting display is gone on both paths and does
    // not stand over the message.
    Common::dismissWait();
    if (!r.ok) {
        MyPopup::message(QStringLiteral("خطا"),
                         {.desc = r.error, .yes = QStringLiteral("باشه"), .title_icon = MyIcons::Kind::Warning});
        // Leaves the rows and the open editor as they are, so the user can correct the input and
        // save again.
        return;
    }
    // The saved rows are shown afresh, with the editor closed.
    rowsChanged();
    QPointer<ActivityChangeProductPrice> self(this);
    MyPopup::message(QStringLiteral("توجه"),
                     {.desc = Change::savedMessage(r.count), .yes = QStringLiteral("باشه"), .onClick = [self] {
                          if (self)
                              self->update();
                      }});
}

void ActivityChangeProductPrice::showHelp()
{
    MyPopup::message(S::help(), {.desc = S::change_product_price_group(), .yes = QStringLiteral("باشه")});
}

// Returns the fields of the open row, or an empty list if no row is open or the view was not made.
// paint() uses this to tell whether an editor covers the current row.
QList<MyEditText *> ActivityChangeProductPrice::rowEditors() const
{
    QWidget *editor = m_editing.isValid() && view() ? view()->indexWidget(m_editing) : nullptr;
    return editor ? editor->findChildren<MyEditText *>() : QList<MyEditText *>();
}

// Moves the input fields to the given row and the keyboard into the first of them. Other change
// types and rows out of range are ignored, which callers rely on: the arrow keys simply pass row +
// 1 or row - 1.
void ActivityChangeProductPrice::focusRow(int row)
{
    if (m_logic.controls.changeType != Change::Typed || row < 0 || row >= m_logic.rows().size())
        return;
    const QModelIndex index = m_model->index(row);
    // The old editor is closed while m_editing still names it, so no more than one row is open.
    // The same row again keeps its editor.
    if (m_editing.isValid() && m_editing != index)
        view()->closePersistentEditor(m_editing);
    // Must be set before setCurrentIndex(), whose signal handler compares against it.
    m_editing = index;
    view()->setCurrentIndex(index);
    // Scrolling comes before opening, so the new editor is laid out in a visible row.
    view()->scrollTo(index);
    view()->openPersistentEditor(index);
    const QList<MyEditText *> fields = rowEditors();
    // The first field is the main unit's, as createEditor() adds it first.
    if (!fields.isEmpty() && fields.first()->editor())
        fields.first()->editor()->setFocus();
}

void ActivityChangeProductPrice::openRow(int row)
{
    if (row < 0 || row >= m_logic.rows().size())
        return;
    const Change::Struct &r = m_logic.rows().at(row);
    QPointer<ActivityChangeProductPrice> self(this);
    // The view may change the row's prices: what it shows is read again when it closes, and
    // what was typed is kept.
    const auto refresh = [self] {
        if (self)
            self->view()->viewport()->update();
    };
    // Advanced products are listed through their variants: a product row is a normal product.
    if (r.isVariant())
        ScreenHooks::open(QStringLiteral("ActivityViewSKU"), {{SKU::ID, r.skuId}}, refresh);
    else
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal"), {{Product::ID, r.productId}}, refresh);
}

// Handles left clicks on the help notice and on the rows. Other events, and other objects, go to
// the base class.
bool ActivityChangeProductPrice::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (watched->objectName() == QLatin1String("helpNotice")) {
            showHelp();
            return true;
        }
        if (view() && watched == view()->viewport()) {
            const QModelIndex i = view()->indexAt(at);
            if (i.isValid()) {
                // In the typed mode a click within the input strip opens the fields and one
                // elsewhere in the row opens the product. The strip has room for two fields even
                // if the row has one. The position and visualRect() are both in viewport
                // coordinates, so they compare directly.
                if (m_logic.controls.changeType == Change::Typed
                    && PriceRowDelegate::inputsRect(view()->visualRect(i)).contains(at))
                    focusRow(i.row());
                else
                    openRow(i.row());
            }
            // The release goes on to the view, which still has to finish its own handling of the
            // click.
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ActivityChangeProductPrice::resizeEvent(QResizeEvent *event)
{
    // The base class goes first. The button then follows the new height, which placeSave() reads.
    QWidget::resizeEvent(event);
    placeSave();
}
