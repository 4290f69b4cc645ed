#pragma once

#include "core/Decimal.h"
#include "records/ListStruct.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class ListMakerState;

// What the embedding editor passes besides the mode.
struct ListMakerOptions
{
    qint64 buyer_id = 0;
    qint64 seller_id = 0;
    std::function<void()> rootRefresh{};
};

// The line editor of a document: its lines and what the embedding editor passes in and reads
// back. Its frame on screen is ListMakerView (lineitems/screens); the logic the layouts and
// popups share is ListMakerState.
//
// For the editors that embed it (sale and purchase, return, pre-invoice):
// - Create one ListMaker and keep it for the editor's whole life (the lines survive every
//   rebuild of the frame). Modes: 1 purchase, 2 sale (also a pre-invoice, and an order or a
//   pre-invoice turned into a sale), 4 return to a supplier, 5 return from a customer.
//     sale / purchase:        ListMaker(2 or 1, {.buyer_id, .seller_id, .rootRefresh = totals})
//     from order/pre-invoice: ListMaker(2, {.rootRefresh = totals})
//     return:                 ListMaker(seller == -1 ? 5 : 4, {.buyer_id, .seller_id})
//     pre-invoice:            ListMaker(2, {.rootRefresh = totals})
//   Update buyer_id and seller_id when the user changes the person.
// - Set haveTax from the document's tax setting whenever it changes, fill `lines` (from the
//   movement rows, a decoded content, a form draft) and call loadControllers for each line;
//   then call refresh() when the frame is shown.
// - rootRefresh is called after every change of the lines: recompute the document's totals
//   from `lines` with totals() (never sum the lines yourself).
// - At the save: refuse when firstNegativeLine() is not -1 ("توجه", «جمع ردیف نمی‌تواند منفی
//   باشد»); write a movement row for each line that is not removed, rewrite the row of a line
//   with an inout_id, remove the rows of removed lines that have one. A line without inout_id
//   is new (pasted lines arrive so).
// - The quick-add panel calls listMakerState->loadProductToListFast and checkRowIds.
class ListMaker
{
public:
    using Options = ListMakerOptions;

    explicit ListMaker(int mode, Options options = {});
    ~ListMaker();
    ListMaker(const ListMaker &) = delete;
    ListMaker &operator=(const ListMaker &) = delete;

    const int mode;
    qint64 buyer_id = 0; // -1 the shop, 0 none
    qint64 seller_id = 0;
    std::function<void()> rootRefresh;
    // Rebuilds the frame; set when the frame starts.
    std::function<void()> refresh;
    bool haveTax = false;
    // Every line in display order, removed lines included. Shared, so that a popup's line
    // survives a sort.
    QList<std::shared_ptr<ListStruct>> lines;
    // The sum of the lines that are not removed, as the totals routine last computed it, and
    // its text when a line's long amount makes it one a double cannot hold whole.
    double total = 0;
    QString totalText;
    std::shared_ptr<ListMakerState> listMakerState;

    std::shared_ptr<ListMakerState> createState();
    ListMakerState &state() { return *listMakerState; }

    static void loadControllers(ListStruct &line);

    // The one totals routine of both tables: exact sums of the lines that are not removed.
    // Sets `total`.
    // A line's long amount (ListStruct::longAmounts) makes the sums exact Decimal sums, and
    // the texts hold those a double cannot hold whole (else they are empty).
    struct Totals
    {
        double count = 0;
        double sum = 0;
        QString countText, sumText;
        // The exact sum.
        Decimal exactSum() const;
    };
    Totals totals();

    // The index in `lines` of the first line that is not removed and whose row sum is below 0;
    // -1 when none. The saves refuse such a document.
    int firstNegativeLine() const;

    // The list menu. Copy stores every line (removed ones too) under the setting
    // "BuySellListCopy"; false when there are no lines.
    static inline const QString copyKey = QStringLiteral("BuySellListCopy");
    bool copyList();
    // Appends the copied lines: not those removed in the copy, and detached from the document
    // they came from (no movement row, no returned row), so a save writes them as new lines.
    // False when nothing usable is stored (empty, an empty list, or a text that does not read).
    bool pasteList();
    // Takes every line out; lines stored as movement rows stay, marked removed, so that the
    // save removes their rows.
    void emptyList();

    // Orders every line (removed ones too) by fee, highest first, or by name in Persian order;
    // lines with equal keys keep their order. Then renumbers and notifies.
    enum class SortBy { Price, Name };
    void sortLines(SortBy by);

    // Notifies the embedding editor, then rebuilds the frame.
    void changed();
};
