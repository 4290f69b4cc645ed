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
