#pragma once

#include "records/ListStruct.h"

#include <QString>

#include <initializer_list>

#include <memory>
#include <optional>

class ListMakerState;

// One text field of a line popup. It is filled formatted and writes its member only once the
// user has edited it: opening a line and closing it again leaves its exact numbers alone.
struct LinePopupField
{
    QString text;
    bool edited = false;

    // What the user typed (or the calculator gave).
    void edit(const QString &typed)
    {
        text = typed;
        edited = true;
    }
    // A value the popup put there itself.
    void show(const QString &shown)
    {
        text = shown;
        edited = false;
    }
};

// What the line popups share: the line (given, or a new one added only by the save), the row
// sum text, and the save, delete and refusal rules. The dialogs (lineitems/screens) show a form
// and hand it what the user does.
class LinePopupForm
{
public:
    LinePopupForm(ListMakerState &state, std::shared_ptr<ListStruct> line);
    virtual ~LinePopupForm() = default;

    ListMakerState &state() const { return m_state; }
    const std::shared_ptr<ListStruct> &line() const { return m_line; }
    bool isNew() const { return m_isNew; }
    bool isBuyPrice() const;
    // A product counted in a main and a sub-unit.
    bool canSwitchUnit() const { return m_line->haveSubProduct && m_line->sku_id < 1; }

    // The text under the fields; red while the sum is below 0.
    QString rowSumText() const { return m_rowSumText; }
    bool rowSumNegative() const { return m_negative; }

    // What a button did: refused (with the text for the "توجه" dialog), or done, with the popup
    // to open next for the queue (an item key or a movement row).
    struct Outcome
    {
        QString refusal{};
        bool done() const { return refusal.isEmpty(); }
        QString nextKey{};
        qint64 nextInout = 0;
    };

    // "حذف ردیف" (existing lines only): the line stays, marked removed; the rest renumbered.
    void removeRow();

    static QString negativeText();

protected:
    // The line's members from the fields the user edited, then the row-sum text.
    virtual void calculateRowSum() = 0;
    // What the user typed into a field, then the sum again.
    void editField(LinePopupField &field, const QString &typed)
    {
        field.edit(typed);
        calculateRowSum();
    }
    // A field filled from the line's amount (ListStruct::FEE …).
    void showAmount(LinePopupField &field, const QString &amount) { field.show(m_line->shownAmount(amount)); }
    // The amount, or the text member, from its field once the user edited it.
    void takeAmount(const LinePopupField &field, const QString &amount)
    {
        if (field.edited)
            m_line->setAmountText(amount, field.text);
    }
    static void takeText(const LinePopupField &field, QString &member)
    {
        if (field.edited)
            member = field.text;
    }
    // The other unit, its price column and its catalogue price (none for a buy price the
    // employee may not see); false for a line of one unit.
    bool flipUnit();
    // "افزودن همه": every item (and, with rows, movement row) still queued goes in as it is.
    Outcome addQueued(bool withRows);
    // The refusals every save starts with: a typed number its field would refuse, then a
    // negative row sum.
    std::optional<QString> refuseSave(std::initializer_list<std::pair<const LinePopupField *, QString>> fields) const;

    // The line's sum into the row-sum text (the popup's own wording), then, when asked, the
    // embedding editor's totals.
    void showRowSum(bool plainSum, bool emptyAtZero, bool notify = true);
    // Save's common part: appends a new line, renumbers, refills its text fields.
    void commit();
    std::optional<QString> refuseNegative() const;
    // The first edited number field whose text its field would have refused (letters, a minus,
    // more decimals than the field keeps), with the field's own message naming it by its label:
    // the line's logic is fed texts with no field in front as well.
    static std::optional<QString> refuseTyped(std::initializer_list<std::pair<const LinePopupField *, QString>> fields);

    ListMakerState &m_state;
    std::shared_ptr<ListStruct> m_line;
    bool m_isNew;
    QString m_rowSumText;
    bool m_negative = false;
};

// The quantity, price, discount and remark fields of the popups of a priced line (product,
// service, invoice cost, free row) and what typing into three of them does; each popup takes
// the price in its own way.
class PricedLineForm : public LinePopupForm
{
public:
    using LinePopupForm::LinePopupForm;

    LinePopupField count, fee, off, remark;

    void editCount(const QString &text) { editField(count, text); }
    void editOff(const QString &text) { editField(off, text); }
    void editRemark(const QString &text) { editField(remark, text); }
};
