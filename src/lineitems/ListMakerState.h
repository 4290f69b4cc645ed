#pragma once

#include "db/SearchEngin.h"
#include "records/ListStruct.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ListMaker;
class TextController;
namespace LineEntry {
class BarcodeIndex;
}
class Decimal;

// One search candidate of the line editor.
struct AllStruct
{
    qint64 id = 0;
    QString name;
    QString barCode;
    QString code; // product or variant code
    QString stockNote; // shown after the name; empty when stock is not shown
    QString type; // "product", "sku", "service" or "invoice_cost"
    int score = 0;
};

// The candidates that match a search, best first: the hits over a shared copy of the candidate
// list, a candidate copied only when it is read (a letter can match most of a large catalogue).
class SuggestionList
{
public:
    SuggestionList() = default;
    SuggestionList(QList<AllStruct> all, QList<SearchEngin::Hit> hits) : m_all(std::move(all)), m_hits(std::move(hits))
    { }
    qsizetype size() const { return m_hits.size(); }
    bool isEmpty() const { return m_hits.isEmpty(); }
    // The candidate at a place, with its score.
    AllStruct at(qsizetype i) const
    {
        AllStruct a = m_all.at(m_hits.at(i).index);
        a.score = m_hits.at(i).score;
        return a;
    }
    AllStruct first() const { return at(0); }
    const QString &nameAt(qsizetype i) const { return m_all.at(m_hits.at(i).index).name; }
    QList<AllStruct> toList() const;

private:
    QList<AllStruct> m_all;
    QList<SearchEngin::Hit> m_hits;
};

// What the layouts and popups of a line editor share: the mode flags, the search candidates,
// the queues of picked items, and the routines that add a line, number the lines, choose a
// price column and compute a line's sum.
class ListMakerState
{
public:
    explicit ListMakerState(ListMaker &maker);
    ~ListMakerState();
    ListMakerState(const ListMakerState &) = delete;
    ListMakerState &operator=(const ListMakerState &) = delete;

    ListMaker &widget() { return m_maker; }

    bool isBuyPrice = false; // modes 1 and 4: the buy price columns
    bool isBack = false; // modes 4 and 5
    // Picked and not yet turned into lines: item keys ("product"/"sku" + id), movement rows.
    QStringList selected_products;
    QList<qint64> selected_inouts;
    QList<AllStruct> product_service_cost_array;
    // The next rebuild of the lines gives the search field the focus (and clears the flag).
    bool focusSearchOnBuild = false;

    // The narrow layout's entry row: its texts, the chosen candidate (none at start and after
    // every add), and the stored price of the product last chosen in its fee's column.
    std::shared_ptr<TextController> mobile_name_controller, mobile_fee_controller, mobile_count_controller;
    std::optional<AllStruct> mobile_selected_item;
    double mobile_item_price = 0;
    bool mobile_price_hidden = false;

    // The frame's start: the mode flags, empty queues, the candidates.
    void start();

    // Reads the candidates the signed-in user may see: products, variants, services, invoice
    // costs, with stock notes where stock may be seen.
    void loadArray();
    // Prepares the candidates for searching (each name normalised once); the first search does
    // it when nobody did before.
    void prepareSearch();
    // The bar codes of the candidates, built at the first lookup after they were read.
    const LineEntry::BarcodeIndex &barcodeIndex();
    // The candidates that match the text, best first, equal scores in list order; every match.
    SuggestionList getSuggestions(const QString &search);
    QList<AllStruct> getSuggestionArray(const QString &search) { return getSuggestions(search).toList(); }

    // The sale price column of the user's preference: only "sell_price2" picks the second
    // price; anything else the first.
    static QString sellPriceColumName(bool isSub);
    // The column a new line of this editor takes its fee from.
    QString priceColumnName(bool isSub) const;

    // Appends one line for an item key ("product" or "sku" + id) or, with inoutId above 0, for
    // that movement row; numbers the lines and notifies the embedding editor.
    std::shared_ptr<ListStruct> loadProductToListFast(const QString &key, qint64 inoutId = 0, double count = 1);

    // Numbers the lines that are not removed 1, 2, 3 … in list order, then notifies the
    // embedding editor when asked to.
    void checkRowIds(bool refreshParent = true);

    // A line's sum, exactly: (fee − discount per unit) with tax when the document has it,
    // times count. A percent discount above 0 replaces the amount.
    double rowSum(const ListStruct &line) const;
    // The line's sum in its stored text when a long amount of the line makes it one a double
    // cannot hold whole (Test::longAmountText); else an empty one.
    QString rowSumText(const ListStruct &line) const;
    Decimal rowSumDecimal(const ListStruct &line) const;
    static Decimal rowSumDecimal(const ListStruct &line, bool haveTax);

    void _refreshParentTotals();

    // Whether the signed-in employee may not see the product's buy prices (owners and admins
    // always may).
    static bool buyPriceHidden(qint64 productId);

    // The item's reference prices: the first and second sell prices of the catalogue (in the
    // line's unit for a product), the last sale and the last sale to the document's buyer
    // (rows of every year; a last sale not found keeps the value the line had). Nothing for a
    // line without a product or variant.
    void loadHistoryPrice(ListStruct &line) const;
    // The statement of a last sale: ?1 the variant, ?2 the product, ?3 is_sub (products only),
    // ?4 the person (with toPerson).
    static QString lastSaleStatement(bool variant, bool toPerson);
    // The choices of a fee entry: the typed value first (never drawn, but highlighted until the
    // user moves), then the reference prices, the second only above 0. None in buy-price modes.
    // Loads the history once per line, while all four values are absent.
    struct PriceChoice
    {
        QString label;
        double value = 0;
        bool drawn = true;
    };
    QList<PriceChoice> priceChoices(ListStruct &line, const QString &typedFee) const;

    // The line popups: each opens the popup installed for its kind (setPopup), else the page
    // saying it is not available yet. `line` is the line to edit; none for a new line.
    void loadProductInPopup(const QString &key, std::shared_ptr<ListStruct> line = {});
    void loadProductInPopup_only_back_product(const QString &key, qint64 inoutId,
                                              std::shared_ptr<ListStruct> line = {});
    void loadServiceInPopup(qint64 serviceId, std::shared_ptr<ListStruct> line = {});
    void loadInvoiceCostInPopup(qint64 invoiceCostId, std::shared_ptr<ListStruct> line = {});
    void loadYehoiInPopup(std::shared_ptr<ListStruct> line = {});

    enum class Popup { Product, ReturnProduct, Service, InvoiceCost, FreeRow };
    struct PopupRequest
    {
        ListMakerState *state = nullptr;
        QString key{}; // product popups: "product" or "sku" + id
        qint64 id = 0; // the movement row (return), the service or the invoice cost
        std::shared_ptr<ListStruct> line{};
    };
    using PopupOpener = std::function<void(const PopupRequest &request)>;
    static void setPopup(Popup kind, PopupOpener opener);
    // The page's name for a popup that is not installed.
    static QString popupName(Popup kind);

    // Fills a line from an item key ("product" or "sku" + id): ids, name (a variant's is its
    // product's name, a blank and its own), units, the mode's price column in the line's unit
    // (`isSub` as set) and the fee from it, the remark. A missing unit reads as the given one
    // (empty: left empty). False when no row was found; the key's ids are set anyway.
    bool readItem(ListStruct &line, const QString &key, const QString &variantEmptyUnit,
                  const QString &productEmptyUnit) const;
    // The mode's price column for a line: buy prices in buy-price modes, else the preferred sale
    // column (a variant has no sub-unit).
    QString priceColumnFor(const ListStruct &line) const;
    // The line's catalogue value in a price column (its variant's or its product's).
    static double catalogueFee(const ListStruct &line, const QString &column);
    // Sets the line's fee to that value, every digit of a long stored price kept.
    static void setCatalogueFee(ListStruct &line, const QString &column);

private:
    void openPopup(Popup kind, PopupRequest request);

    ListMaker &m_maker;
    SearchEngin::Index m_index;
    bool m_indexReady = false;
    std::unique_ptr<LineEntry::BarcodeIndex> m_barcodes;
    // The last row sum worked out for each line, with the values it came from: a line whose
    // values are unchanged is not summed again at every refresh of the totals.
    struct RowSumMemo
    {
        double fee, off, offPercent, tax, count;
        bool haveTax;
        double sum;
    };
    mutable QHash<const ListStruct *, RowSumMemo> m_rowSums;
};
