#pragma once

#include "lineitems/ListMakerState.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ListMaker;
struct ListStruct;

// What the line tables decide without widgets: adding lines from the search and from a bar
// code, the in-place edits of a line's cells, and moving a line to another row.
namespace LineEntry {

// One Enter in the search field, read as a bar code.
enum class Outcome {
    Blank, // only blanks: nothing happens, the field keeps the focus
    Found, // one exact code: its line was added or counted
    Open, // no single exact code: the chooser (two or more exact ones) or the suggestion
    NotFound, // no code contains the text
};
struct BarcodeMatch
{
    Outcome outcome = Outcome::Blank;
    std::optional<AllStruct> found{};
    // Two or more exact codes: what the chooser offers (all up to 10, else the first 9).
    QList<AllStruct> choices{};
};
// The candidates' bar codes, read with Latin digits once, for the lookups of a scanner: an
// exact code is found by its hash, and only a code held by nobody walks the codes (as one text,
// for whether any contains it). Built for one candidate list; valid while it is unchanged.
class BarcodeIndex
{
public:
    explicit BarcodeIndex(const QList<AllStruct> &candidates);
    BarcodeMatch match(const QList<AllStruct> &candidates, const QString &typed) const;

private:
    QHash<QString, QList<qsizetype>> m_exact; // code -> candidates holding it, in list order
    // Every code in UTF-8, each followed by a line break: half the memory of the UTF-16 text,
    // walked by the C library's byte search.
    QByteArray m_joined;
};

// The candidates whose bar code contains the typed text, both read with Latin digits. The one
// exact code among them is found even beside longer codes that contain it.
BarcodeMatch matchBarcode(const QList<AllStruct> &candidates, const QString &typed);

// The beep (preference "playBeepForBarcode"), only for a typed whole number. True when the
// not-found message is to be shown (preference "barcodeScanFailed", a whole number).
bool barcodeFeedback(Outcome outcome, const QString &typed);
// The message's text, the code in bold with Latin digits.
QString notFoundText(const QString &typed);

// A candidate found by bar code: raises the count of its live line, else appends a line for
// it. Returns the notice to show.
QString checkSelectedItem(ListMakerState &state, const AllStruct &candidate);

// A chosen suggestion: always a new line of count 1, appended and numbered; the editor is
// told and the frame rebuilt.
std::shared_ptr<ListStruct> chooseCandidate(ListMakerState &state, const AllStruct &candidate);

// Clears a line's item fields before an item is read into it.
void _resetItemTypeFields(ListStruct &line);

// The count buttons and arrow keys. Down: a count that would become exactly 0 stays, below 0
// becomes 0. False when nothing changed.
bool countUp(ListStruct &line, std::optional<double> from = std::nullopt);
bool countDown(ListStruct &line, std::optional<double> from = std::nullopt);

// What typing into a cell writes into its line (the text field itself holds the text).
enum class Cell { Count, Fee, Off, Info };
void typed(ListStruct &line, Cell cell, const QString &text);

// The unit cell: a product with a sub-unit factor switches between unit and sub-unit, with the
// fee of the new unit's column (0 for a hidden buy price) and its price history. False when the
// line has no second unit.
bool switchUnit(ListMakerState &state, ListStruct &line);

// The shown lines (not removed), in list order.
QList<std::shared_ptr<ListStruct>> shownLines(const ListMaker &maker);
// Moves a line so that `before` shown lines come before it, and renumbers. False when the
// line is not shown or `before` is outside the shown lines.
bool moveLine(ListMaker &maker, const std::shared_ptr<ListStruct> &line, int before);
// The row-number dialog's refusal for n shown lines.
QString rowIdRangeMessage(int shown);
// The row-number dialog's value: the new place from 1, nullopt when out of range.
std::optional<int> readRowId(const QString &text, int shown);

// Marks the line removed, renumbers and tells the editor.
void removeLine(ListMaker &maker, const std::shared_ptr<ListStruct> &line);

// The narrow entry row. Choosing a candidate fills the fee entry from the mode's column
// (emptied for a buy price the employee may not see, a variant's too), "1" into the count.
void chooseMobile(ListMakerState &state, const AllStruct &candidate);
// Makes the chosen candidate a new line with the typed fee and count (an empty entry gives 0;
// a hidden buy price 0), then empties the entry row. Null when nothing was chosen.
std::shared_ptr<ListStruct> finalizeAddToList(ListMakerState &state);
// Empties the three entries and the choice.
void clearMobileEntry(ListMakerState &state);
// "بروزرسانی قیمت کالا": a chosen product whose price is shown, the employee may edit
// products, and the typed fee differs from its stored price.
bool showPriceUpdate(const ListMakerState &state);
// Writes the typed fee into the product's column.
void updateMobilePrice(ListMakerState &state);
// The fee entry's price choices (none in buy-price modes, with an empty fee or nothing
// chosen). The history is read once per chosen candidate into `history`.
QList<ListMakerState::PriceChoice> mobilePriceChoices(const ListMakerState &state, ListStruct &history);

} // namespace LineEntry
