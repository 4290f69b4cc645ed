#pragma once

#include "returns/ReturnSave.h"
#include "sales/ActivityAddOrEditBuySellState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ListMaker;
class TextController;

// The arguments of the return editor; the screen registry passes them by these names. A
// return of a sale has the shop (-1) as seller, a return of a purchase as buyer; 0 is a person
// not chosen yet.
struct ProductBackArgs
{
    qint64 buyer_id = 0;
    qint64 seller_id = 0;
    qint64 back_buy_sell_id = 0; // 0: a new return
};

// The return editor without its widgets: the form, its opening on a new or a saved return, the
// person, and the save (ReturnSave). The page (returns/screens) binds it. It asks and tells the
// user through the editors' prompts.
class ActivityAddOrEditProductBackState : public QObject
{
    Q_OBJECT
public:
    ActivityAddOrEditProductBackState(ProductBackArgs args, BuySellPrompts *prompts, QObject *parent = nullptr);
    ~ActivityAddOrEditProductBackState() override;

    ProductBackArgs widget; // the screen's arguments, rewritten as the form changes them

    // Opening: the kind and the right first (a denied editor reads no lines), then the form.
    void initState();

    bool isEdit = false;
    bool isBackFromSell = false;
    bool denied = false; // the page shows the no-permission view and closes
    bool missing = false; // an edit of a return that is not there (this fiscal year): the page closes
    bool closed = false;
    bool saving = false;
    QString edtBuyer, edtSeller;
    std::unique_ptr<TextController> edtDate, edtInfo, edtInvoiceInfo;
    std::unique_ptr<ListMaker> listMaker;

    QString title() const;
    QString rightName() const;
    qint64 personId() const { return std::max(widget.buyer_id, widget.seller_id); }
    // Only the return's person side is picked; the shop's side stays.
    bool canPickBuyer() const { return isBackFromSell; }
    bool canPickSeller() const { return !isBackFromSell; }
    void setPerson(qint64 personId);

    // The save. Ignored while one runs; a refusal or a failure shows its message and keeps the
    // form as it is.
    void save();
    ReturnSave::Request request() const;

    // Set by the page: rebuild (a person was picked), close the page (then
    // run the callback), move the picture after the commit, the post-save dialog.
    std::function<void()> rebuild{};
    std::function<void(std::function<void()>)> popPage{};
    std::function<void(qint64)> saveImage{};
    std::function<void(qint64)> showChangePopup{};

private:
    void loadLines();

    BuySellPrompts *m_prompts;
};
