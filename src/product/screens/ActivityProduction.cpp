/*
 * Edits a production formula as rows of an item, a count and a unit price, and shows their sum.
 * The widgets are built from m_rows: typing writes into that list and refreshes just the total,
 * while adding, removing, copying or switching the day price changes the list and then rebuilds
 * the rows with redraw(). The row callbacks hold an index, so a change in the list's length needs
 * that rebuild. Pickers and questions answer later, through callbacks that first check that the
 * page still exists. Both ways of finishing end in finish(), which closes the page before the
 * caller gets the result.
 */
#include "product/screens/ActivityProduction.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "product/Product.h"
#include "product/ProductionForm.h"
#include "product/SKU.h"
#include "product/screens/EditorParts.h"
#include "records/Service.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// From this width on a row's fields stand on one line: 550 gives one line, 549 two.
constexpr int kWideFrom = 550;
const QString kUnreadable = QStringLiteral("فرمول ساخت این کالا قابل خواندن نیست.");

// The total line: a tap copies the figure.
class TotalLine : public MyText
{
public:
    explicit TotalLine(std::function<void()> onTap)
        : MyText({}, {.align = Qt::AlignHCenter, .color = MyColors::text_black()}), m_tap(std::move(onTap))
    {
        setObjectName(QStringLiteral("productionTotal"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only the left button runs the tap; the base class still gets the release of any button.
        if (event->button() == Qt::LeftButton && m_tap)
            m_tap();
        MyText::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_tap;
};

// The first id above 0 decides, the variant before its product: a row with sku_id 12 and
// product_id 7 opens variant 12. A row without an id opens nothing.
void openItem(const ListStruct &row)
{
    if (row.sku_id > 0)
        SKU::view(row.sku_id);
    else if (row.product_id > 0)
        Product::view(row.product_id);
    else if (row.service_id > 0)
        Service::view(row.service_id);
}

} // namespace

// Shares the caller's list instead of copying it; a null pointer is replaced by a new empty list,
// so the other methods can use m_rows without a check. An empty key means there is no item to
// store under: it brings the help box and the copy button, while a set key brings the save button.
ActivityProduction::ActivityProduction(Callback callback, std::shared_ptr<QList<ListStruct>> rows, const QString &key,
                                       QWidget *parent)
    : QWidget(parent), m_callback(std::move(callback)),
      m_rows(rows ? std::move(rows) : std::make_shared<QList<ListStruct>>()), m_key(key),
      m_title(key.isEmpty() ? QStringLiteral("فرمول ساخت محصول") : QStringLiteral("تغییر فرمول ساخت"))
{
    PageLook::prepare(this, QStringLiteral("ActivityProduction"));
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    QPointer<ActivityProduction> self(this);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, m_title)));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("productionRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("productionBody"));
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *bodyCol = Boxes::column(body, {12, 8, 12, 8});
    if (m_key.isEmpty())
        bodyCol->addWidget(new MyHelpBox(
            {},
            {QStringLiteral(
                 "در این قسمت می‌توانید مواد اولیه برای تولید محصول نهایی را وارد کنید."),
             QStringLiteral(
                 "مقدار و قیمت مواد اولیه در زمان فروش هم قابل تغییر می‌باشد.")}));
    // The rows get a column of their own, so redraw() can empty it without touching the help box
    // or the stretch.
    m_rowsHost = new QWidget;
    m_rowsCol = Boxes::column(m_rowsHost, {0, 0, 0, 0}, 10);
    bodyCol->addWidget(m_rowsHost);
    bodyCol->addStretch();
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    auto [bar, barCol] = Boxes::namedColumn(QStringLiteral("productionBar"), {12, 6, 12, 10});
    // The figure is worked out from the rows at the tap, so it is current and free of the markup
    // the label's text carries.
    m_total = new TotalLine([self] {
        if (self)
            Common::copyToClipboard(Formater::formater(ProductionForm::total(*self->m_rows)));
    });
    barCol->addWidget(m_total);
    m_buttons = new QWidget;
    auto *flow = new FlowLayout(m_buttons, 8, 6);
    const auto button = [&](const QString &text, void (ActivityProduction::*action)(), const char *name) {
        auto *b = new MyBtn(
            [self, action] {
                // QPointer has no ->* operator, so the plain pointer is taken with data() once the
                // check has passed.
                if (self)
                    (self.data()->*action)();
            },
            text);
        b->setObjectName(QString::fromLatin1(name));
        flow->addWidget(b);
    };
    if (m_key.isEmpty())
        button(QStringLiteral("کپی فرمول از محصول ثبت شده"), &ActivityProduction::copyFormula, "copyFormula");
    button(QStringLiteral("انتخاب مواد اولیه"), &ActivityProduction::pickMaterials, "pickMaterials");
    button(QStringLiteral("انتخاب خدمت"), &ActivityProduction::pickService, "pickService");
    button(QStringLiteral("ادامه"), &ActivityProduction::proceed, "proceed");
    if (!m_key.isEmpty())
        button(QStringLiteral("ذخیره و ادامه"), &ActivityProduction::saveAndProceed, "saveAndProceed");
    barCol->addWidget(m_buttons);
    col->addWidget(bar);

    // Must be set before the first redraw(), because rowWidget() chooses its layout by it.
    m_wide = Common::getScreenWidth(this) >= kWideFrom;
    redraw();
}

// Rebuilds only when the width crosses kWideFrom: going from 540 to 560 does, from 560 to 900 does
// not. The new fields take their values from m_rows, so what was typed survives.
void ActivityProduction::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = Common::getScreenWidth(this) >= kWideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        redraw();
    }
}

// Throws away the row widgets, builds new ones from m_rows and refreshes the total. Field pointers
// obtained earlier must not be used after it.
void ActivityProduction::redraw()
{
    ++m_builds;
    while (QLayoutItem *item = m_rowsCol->takeAt(0)) {
        // The widget is deleted later, not at once, because the call may come from a signal of
        // that same row, such as its day price box. The layout item taken out belongs to this code
        // and is deleted directly.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Emptied before the loop, since rowWidget() appends and m_fields.at(i) has to belong to row
    // i.
    m_fields.clear();
    for (int i = 0; i < m_rows->size(); ++i)
        m_rowsCol->addWidget(rowWidget(i));
    refreshTotal();
}

// Builds one row and appends its fields to m_fields, so it must be called in index order, starting
// from 0 after a clear. The reference to the row serves only while building; later callbacks look
// the row up by index.
QWidget *ActivityProduction::rowWidget(int index)
{
    const ListStruct &row = m_rows->at(index);
    QPointer<ActivityProduction> self(this);
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("productionRow_%1").arg(index));
    RowFields f;

    MyEditText::Options no;
    no.labelText = ProductionForm::isService(row) ? QStringLiteral("خدمت") : QStringLiteral("مواد اولیه");
    no.readOnly = true;
    no.alwaysShowClearBtn = false;
    if (row.product_id > 0 || row.sku_id > 0 || row.service_id > 0) {
        auto *open = new QToolButton;
        open->setObjectName(QStringLiteral("openItem"));
        open->setIcon(MyIcons::icon(MyIcons::Kind::OpenInNew, MyColors::text_gray(), 18));
        open->setAutoRaise(true);
        // The capture copies the row, so the button does not depend on the list staying unchanged.
        connect(open, &QToolButton::clicked, open, [row] { openItem(row); });
        no.left_icons = {open};
    }
    f.name = new MyEditText(no);
    f.name->setText(ProductionForm::nameOf(row));

    MyEditText::Options co;
    co.labelText = ProductionForm::unitOf(row);
    co.isPrice = true;
    co.showCalculator = false;
    // Writes the typed count straight into the shared list. Only the total is refreshed, because a
    // rebuild would destroy the field being typed in. The index is checked as the list may have
    // become shorter.
    co.onChanged = [self, index](const QString &text) {
        if (!self || index >= self->m_rows->size())
            return;
        (*self->m_rows)[index].count = Test::tDouble(text);
        self->refreshTotal();
    };
    f.count = new MyEditText(co);
    f.count->setText(Formater::formater(row.count));

    MyEditText::Options fo;
    fo.labelText = QStringLiteral("فی ") + G::currencyParantez();
    fo.isPrice = true;
    fo.showCalculator = false;
    fo.onChanged = [self, index](const QString &text) {
        if (!self || index >= self->m_rows->size())
            return;
        (*self->m_rows)[index].fee = Test::tDouble(text);
        self->refreshTotal();
    };
    f.fee = new MyEditText(fo);
    f.fee->setText(Formater::formater(row.fee));
    // A hidden fee keeps its place, so the rows' fields stay in columns.
    QSizePolicy keep = f.fee->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    f.fee->setSizePolicy(keep);
    // A fee of -1 marks the day price: the field is hidden and the box ticked. Any other fee, 0
    // included, shows the field.
    f.fee->setVisible(row.fee != -1);

    f.dayPrice = new MyCheckBox(
        {.text = QStringLiteral("قیمت روز"), .value = row.fee == -1, .onChanged = [self, index](bool on) {
             if (self)
                 self->setDayPrice(index, on);
         }});
    auto *del = EditorParts::deleteIcon(
        [self, index] {
            if (self)
                self->askRemoveRow(index);
        },
        "removeRow");
    del->setToolTip(QStringLiteral("حذف ردیف"));

    auto *number = new MyText(QString::number(index + 1), {.bold = true, .color = MyColors::text_black()});
    number->setObjectName(QStringLiteral("rowNumber"));
    auto *line = Boxes::row(w, {0, 0, 0, 0});
    // The narrow form is two lines high, so the number goes to the top, beside the name.
    line->addWidget(number, 0, m_wide ? Qt::AlignVCenter : Qt::AlignTop);
    if (m_wide) {
        line->addWidget(f.name, 2);
        line->addWidget(f.count, 1);
        line->addWidget(f.fee, 1);
        line->addWidget(f.dayPrice);
        line->addWidget(del);
    } else {
        // Narrow form: name and count above, then fee, day price box and delete button below.
        auto *two = new QVBoxLayout;
        auto *first = new QHBoxLayout;
        first->addWidget(f.name, 2);
        first->addWidget(f.count, 1);
        auto *second = new QHBoxLayout;
        second->addWidget(f.fee, 1);
        second->addWidget(f.dayPrice);
        second->addWidget(del);
        two->addLayout(first);
        two->addLayout(second);
        line->addLayout(two, 1);
    }
    m_fields.append(f);
    return w;
}

// Takes the sum from the list, not from the fields, so m_rows must be up to date before the call.
// Without rows the line is hidden.
void ActivityProduction::refreshTotal()
{
    m_total->setVisible(!m_rows->isEmpty());
    m_total->setText(QStringLiteral("قیمت نهایی محصول: ")
                     + Test::green(Formater::formaterBold(ProductionForm::total(*m_rows)))
                     + Test::small(G::currencyParantez()));
}

QString ActivityProduction::totalText() const { return m_total->sourceText(); }

// isHidden() tells only whether this label itself was hidden, so the answer holds even before the
// page is shown.
bool ActivityProduction::totalShown() const { return !m_total->isHidden(); }

// As with the other field getters, the index must not be negative, and the pointer is good only
// until the next redraw().
MyEditText *ActivityProduction::nameField(int index) const
{
    return index < m_fields.size() ? m_fields.at(index).name : nullptr;
}
MyEditText *ActivityProduction::countField(int index) const
{
    return index < m_fields.size() ? m_fields.at(index).count : nullptr;
}
MyEditText *ActivityProduction::feeField(int index) const
{
    return index < m_fields.size() ? m_fields.at(index).fee : nullptr;
}
MyCheckBox *ActivityProduction::dayPriceBox(int index) const
{
    return index < m_fields.size() ? m_fields.at(index).dayPrice : nullptr;
}

QStringList ActivityProduction::buttonTexts() const
{
    QStringList out;
    for (MyBtn *b : m_buttons->findChildren<MyBtn *>())
        out << b->text();
    return out;
}

// Ticking overwrites the typed fee with -1 and unticking starts from 0, so a fee of 500 switched
// on and off again comes back as 0. The rebuild shows or hides the field to match.
void ActivityProduction::setDayPrice(int index, bool on)
{
    if (index >= m_rows->size())
        return;
    (*m_rows)[index].fee = on ? -1 : 0;
    redraw();
}

void ActivityProduction::askRemoveRow(int index)
{
    QPointer<ActivityProduction> self(this);
    MyPopup::dialogAlert(QStringLiteral("حذف ردیف"), {.desc = QStringLiteral("آیا برای حذف ردیف مطمئن هستید؟"),
                                                      .yes = QStringLiteral("بله"),
                                                      .no = QStringLiteral("خیر"),
                                                      .yes_work =
                                                          [self, index] {
                                                              // The answer comes later, when the page may be gone
                                                              // or the list shorter, so both are checked again.
                                                              if (!self || index >= self->m_rows->size())
                                                                  return;
                                                              self->m_rows->removeAt(index);
                                                              // The rows after the removed one move up: of three,
                                                              // removing index 1 turns the old index 2 into 1. The
                                                              // rebuild gives their callbacks and numbers the new
                                                              // index.
                                                              self->redraw();
                                                          },
                                                      .no_work = [] {}});
}

// Asks for a single product, since copyFormulaFrom() uses only the first key.
void ActivityProduction::copyFormula()
{
    QPointer<ActivityProduction> self(this);
    ScreenHooks::open(QStringLiteral("ActivitySelectProduct"),
                      ScreenHooks::withResult({{QStringLiteral("multi"), false}}, [self](const QVariant &keys) {
                          if (self)
                              self->copyFormulaFrom(keys.toStringList());
                      }));
}

void ActivityProduction::copyFormulaFrom(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    // Read before clearing: a formula that does not read leaves the rows as they are.
    const std::optional<QList<ListStruct>> copied = ProductionForm::copiedFrom(keys.first());
    // Only a missing value stops here; a formula that reads as an empty list goes on and empties
    // the rows.
    if (!copied) {
        MyPopup::message(QStringLiteral("کپی فرمول از محصول ثبت شده"), {.desc = kUnreadable});
        return;
    }
    // Refills the same list object, so the caller, who shares it, sees the copied rows too.
    m_rows->clear();
    m_rows->append(*copied);
    redraw();
}

void ActivityProduction::pickMaterials()
{
    QPointer<ActivityProduction> self(this);
    ScreenHooks::open(QStringLiteral("ActivitySelectProduct"),
                      ScreenHooks::withResult({{QStringLiteral("multi"), true}}, [self](const QVariant &keys) {
                          if (self)
                              self->addMaterials(keys.toStringList());
                      }));
}

// New lines go after the present ones, which are not looked at, so picking an item again does not
// raise the count of its earlier row.
void ActivityProduction::addMaterials(const QStringList &keys)
{
    m_rows->append(ProductionForm::linesForKeys(keys));
    redraw();
}

void ActivityProduction::pickService()
{
    QPointer<ActivityProduction> self(this);
    ScreenHooks::open(
        QStringLiteral("ActivitySelect"),
        ScreenHooks::withResult({{QStringLiteral("kind"), QStringLiteral("service")}}, [self](const QVariant &id) {
            // An answer that is not a number converts to 0 and, like 0 itself, adds nothing.
            if (self && id.toLongLong() > 0)
                self->addService(id.toLongLong());
        }));
}

void ActivityProduction::addService(qint64 serviceId)
{
    m_rows->append(ProductionForm::serviceLine(serviceId));
    redraw();
}

// Hands the rows back without storing them, so it needs no key and skips the checks
// saveAndProceed() makes.
void ActivityProduction::proceed() { finish(false); }

// Checks the right first, then the rows, and only then finishes. Each refusal returns before
// finish(), so nothing is stored or handed back.
void ActivityProduction::saveAndProceed()
{
    if (m_key.isEmpty())
        return;
    if (ProductionForm::saveDenied(m_key)) {
        Access::noPermissionPopup();
        return;
    }
    // The save refuses what the fields would; the page stays open with the rows as typed.
    if (const QString refused = ProductionForm::refusal(ProductionForm::result(*m_rows)); !refused.isEmpty()) {
        MyPopup::message(QStringLiteral("خطا"), {.desc = refused});
        return;
    }
    finish(true);
}

// Copies the result, callback and key to locals first: closing may end the page's life, so nothing
// after closePage() may touch a member. The save runs before the callback, and an empty callback
// is skipped.
void ActivityProduction::finish(bool store)
{
    const QList<ListStruct> result = ProductionForm::result(*m_rows);
    const Callback callback = m_callback;
    const QString key = m_key;
    Common::closePage(this);
    if (store)
        ProductionForm::save(key, result);
    if (callback)
        callback(result);
}
