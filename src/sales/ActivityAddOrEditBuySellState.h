#pragma once

#include "core/Decimal.h"
#include "records/InvoiceSave.h"
#include "sales/ThreeSaleSessionController.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class JsonValue;
class ListMaker;
class QTimer;
class TextController;
struct ListStruct;

// The arguments of the sale and purchase editor; the screen registry passes them by these names.
struct BuySellArgs
{
    qint64 buy_sell_id = 0;
    qint64 buyer_id = -1; // -1 the shop, 0 nobody yet
    qint64 seller_id = -1;
    qint64 pre_invoice_id = 0;
    qint64 order_id = 0;
    qint64 suggestedInvoiceNumber = 0;
    std::optional<int> saleSessionIndex{};
    std::function<void(int)> onSaleSessionSelected{};
    std::function<void()> onSaleSessionSaved{};
    std::function<void()> onSaleSessionClosed{};
    std::function<int()> activeSaleSessionCount{};
    QPointer<SaleSessionIndex> activeSaleSessionIndex{};
    std::function<void(qint64)> onSaleInvoiceNumberChanged{};
    std::function<bool(qint64)> isSaleInvoiceNumberReserved{};
};

// What the editor asks the user and tells them. The page answers with its dialogs; tests and the
// benchmark answer headless.
class BuySellPrompts
{
public:
    virtual ~BuySellPrompts() = default;
    // A message under "توجه" with "باشه".
    virtual void message(const QString &text) = 0;
    // A question with two buttons; `onYes` runs when `yes` is chosen, the other only closes it.
    virtual void ask(const QString &title, const QString &text, const QString &yes, const QString &no,
                     std::function<void()> onYes) = 0;
    virtual void snack(const QString &text) = 0;
    // A question whose second button has its own action too.
    virtual void choose(const QString &title, const QString &text, const QString &yes, const QString &no,
                        std::function<void()> onYes, std::function<void()> onNo)
    {
        Q_UNUSED(onNo);
        ask(title, text, yes, no, std::move(onYes));
    }
};

// The sale and purchase editor without its widgets: the form, its opening in four ways, the
// totals, the payments' working copies and the save. The page (sales/screens) binds it.
class ActivityAddOrEditBuySellState : public QObject
{
    Q_OBJECT
public:
    enum class View { Refused, Preparing, NotAllowed, Form, Closed };

    ActivityAddOrEditBuySellState(BuySellArgs args, BuySellPrompts *prompts, QObject *parent = nullptr);
    ~ActivityAddOrEditBuySellState() override;

    BuySellArgs widget; // the screen's arguments, rewritten as the form changes them

    // Opening. Rights come first: a denied editor writes nothing and takes no lock.
    void initState();
    // What the page shows now.
    View view() const;
    // After the first frame: the refusal of a second editor, the first totals and the payment
    // row of an edited or converted invoice.
    void afterFirstFrame();
    void dispose();

    // Fields of the form.
    bool isEdit = false;
    bool isBuy = false;
    qint64 haveTax = 0;
    bool taxChanged = false;
    int offType = 0; // 0 an amount, 1 a percentage
    std::unique_ptr<TextController> edtOff, edtCheque, edtDate, edtInfo, edtInvoiceInfo, edtTrakingCode, invoice_number;
    std::unique_ptr<ListMaker> listMaker;
    bool attachmentsReady = true;
    bool holdsEditLock = false;
    bool openedElsewhere = false;
    bool denied = false;
    bool closed = false;
    QString buyerLabel, sellerLabel;
    bool popAllowed = false;
    bool showSpeedPanel = false;
    bool checkStock = true;
    qint64 quickPayDraftId = 0;
    QString bottomText;
    double total = 0;
    // The total's text when a line's long amount makes it one a double cannot hold whole
    // (Test::longAmountText); else empty.
    QString totalText;
    double linesDiscount = 0;
    double paySum = 0;
    // The payments' exact sum: a working row's long stored amount counts with every digit.
    Decimal payExact;
    double chequeSum = 0;
    // The counted cheques' exact sum, as payExact.
    Decimal chequeExact;
    bool warnOverpayment = true;
    bool saving = false;
    // The live payment and cheque working rows as last listed.
    struct PayRow
    {
        qint64 id = 0;
        qint64 fundAccId = 0;
        double amount = 0;
        // The stored amount's text when a double cannot hold it whole; else empty.
        QString amountText;
    };
    struct ChequeRow
    {
        qint64 id = 0;
        int isPassed = 0;
        double amount = 0;
        // The stored amount's text when a double cannot hold it whole; else empty.
        QString amountText;
    };
    QList<PayRow> payRows;
    QList<ChequeRow> chequeRows;
    // The text holders of each payment row's amount and cash box or account field, by working row
    // id: made when the row is first listed and kept while it stays listed, so a rebuilt page
    // shows the same holders (and what is being typed) again.
    QHash<qint64, TextController *> payAmountControllers;
    QHash<qint64, TextController *> payFundControllers;
    TextController *payAmountController(qint64 draftId);
    TextController *payFundController(qint64 draftId);
    // Set by the page: whether a row's amount field has the focus. Its text is never rewritten
    // from the table then.
    std::function<bool(qint64)> payAmountHasFocus{};
    // Releases the holders of the rows not in `keep` (all of them without it): after the current
    // turn of the event loop when `deferred` (a vanished row's field may still be on screen in
    // it), at once otherwise. `payRowResourcesReleased` tells the page just before.
    void _disposePayRowResources(std::optional<QSet<qint64>> keep = std::nullopt, bool deferred = false);

    static QSet<qint64> _openEditInvoiceIds;

    // The form draft kept in the preferences.
    std::unique_ptr<QTimer> autoSaveTimer;
    bool recoveredDraft = false;
    qint64 claimedDraftId = 0; // 0: none
    QString preservedImageSource, preservedImageName;
    bool playBeepForBarcode = false;
    bool barcodeScanFailed = false;
    // Invoice ids whose recoverable drafts an open editor holds: no other editor offers them.
    static QSet<qint64> _claimedRecoverableDraftIds;
    // The auto-save's period; tests shorten it.
    static int autoSaveIntervalMs;

    // The person of the invoice: the larger of buyer and seller.
    qint64 personId() const { return std::max(widget.buyer_id, widget.seller_id); }
    qint64 invoiceId() const { return widget.buy_sell_id; }
    QString title() const;

    // Totals: the lines, the invoice discount, the payments and cheques, the bottom text.
    void calculateSum();
    // longOffText of the discount field.
    QString offText() const;
    // Whether the total, a payment or a cheque holds an amount a double cannot hold whole: the
    // remainder is then computed exactly.
    bool hasLongAmount() const;
    double remaining() const;
    // The remainder's text when it is long; else empty.
    QString remainingText() const;
    // The remainder exactly: the total less the payments and the counted cheques.
    Decimal exactRemaining() const;
    void updateBottomString();
    bool calculateCheckOutBtn() const;

    // Persons.
    bool isPersonSelected();
    void setPerson(qint64 personId);
    void updateDbForPersonChange();
    void setHaveTax(bool on);
    void flipOffType();

    // Payments and cheques (working copies).
    // A long amount's text (Test::longAmountText) is stored in place of the double.
    qint64 addPayAsDraft(double amount, const QString &longText = {});
    void updatePayField();
    void updateChequeField();
    void setPayAmount(qint64 draftId, const QString &text);
    void setPayFund(qint64 draftId, qint64 fundAccId);
    void removePay(qint64 draftId);
    void removeCheque(qint64 draftId);
    void tasviye();

    // The save. Ignored while one runs; waits for the attachments' copies and for an open
    // unit of work. The flags are the page's save-and-new and settle-and-save buttons.
    void save(bool saveAndNew = false, bool tasviyeAndSave = false);
    bool checkInventorys();
    // The catalogue prices this save writes back, as the preferences and rights allow.
    QList<InvoiceSave::PriceChange> updatePrice() const;
    void _setSuggestedInvoiceNumberIfEmpty();
    // Leaving without saving.
    void askForClose();
    // Whether the form holds anything the user typed or chose that is not saved: the window's
    // close asks about it first.
    bool hasUnsavedWork() const;
    // The question before the program quits: keep the form as a draft (a new invoice) or drop
    // it; `quit` runs after either, never when the user stays.
    void askBeforeQuit(std::function<void()> quit);

    // The form draft. A plain new editor claims its own id at opening and every auto-save marks
    // its draft recoverable, so a form typed when the program is killed is offered next time.
    bool isDraftEditor() const;
    void _startAutoSaveDraft();
    // Writes the draft; `done` hears whether it was written (after the picture copy, if any).
    void _saveFormAsDraft(bool markRecoverable, std::function<void(bool)> done = {});
    // Copies a newly picked invoice picture to the invoice's picture name; true when the
    // copy runs in the background (`then` runs when it ends), false when `then` ran already.
    bool _preserveInvoiceImageForDraft(std::function<void()> then);
    JsonValue _savedPaymentDrafts() const;
    JsonValue _savedChequeDrafts() const;
    QString _draftText() const;
    QString _draftPreferenceKey() const;
    QString _draftPreferenceKeyForId(qint64 id) const;
    static QString recoverableDraftIndexKey(bool isPurchase);
    QString _recoverableDraftIndexKey() const { return recoverableDraftIndexKey(isBuy); }
    QString _legacySavedDraftPointerKey() const;
    QList<qint64> _recoverableDraftIds() const;
    void _writeRecoverableDraftIds(const QList<qint64> &ids) const;
    void _markCurrentDraftAsRecoverable() const;
    void _consumeRecoverableDraft(qint64 id) const;
    // The draft to offer; a draft whose invoice was saved meanwhile is cleared on the way.
    std::optional<qint64> _savedDraftId() const;
    std::optional<QString> _savedDraftPreferenceKey() const;
    bool _hasSavedDraft() const;
    void _askToLoadSavedDraft();
    bool _loadSavedDraft();
    void _restoreSavedPaymentDrafts(const JsonValue &payments);
    void _restoreSavedChequeDrafts(const JsonValue &cheques);
    bool _hasTemporaryDraftRows() const;
    void _discardRecoverableDraft();
    // The save-draft button: asks, writes the draft marked recoverable and leaves keeping it.
    void saveDraft();
    void _closePageKeepingSavedDraft();
    void _clearSavedDraft();
    void _stopAutoSaveAndClearDraft();
    bool mounted() const { return !closed && !m_disposed; }

    // The three parallel sales.
    bool _isManagedSaleSession() const { return widget.saleSessionIndex.has_value(); }
    bool _isActiveSaleSession() const;

    // The stored discount as the field shows it: grouped, every decimal kept; a long one (its
    // stored text, where a double cannot hold it whole) with every digit too.
    static QString fullAmountText(double value);
    static QString fullAmountText(double value, const QString &longText);
    // The typed discount amount's stored text when a double cannot hold it whole; else (a
    // percentage, offType 1, or a short amount) empty.
    static QString longOffText(int offType, const QString &typed);

    // Set by the page: rebuild, close the page (then run the callback), open the person picker,
    // open a fresh editor after save-and-new, the post-save dialog.
    std::function<void()> rebuild{};
    std::function<void(std::function<void()>)> popPage{};
    std::function<void()> pickPerson{};
    std::function<void(const BuySellArgs &)> openFresh{};
    std::function<void(qint64)> showChangePopup{};
    // The picture file the user picked and has not saved yet (empty: none), the eviction of a
    // cached picture, and the picture control put on another invoice id.
    std::function<QString()> pickedImagePath{};
    std::function<void(const QString &)> evictImage{};
    std::function<void()> invoiceIdChanged{};
    // Moves the picture taken in the page's picture view into place as the invoice's picture
    // (nothing when none was taken); the text tells why it could not, empty when all went well.
    std::function<QString(qint64)> saveInvoiceImage{};
    // Removes the invoice's working copies and their pictures (and, when asked, the picture of an
    // invoice that was never saved); installed by the program.
    static std::function<void(qint64, bool)> removeDrafts;

signals:
    void bottomTextChanged(const QString &text);
    void payRowResourcesReleased(const QList<qint64> &draftIds);

private:
    void openSaved();
    void openPreInvoice();
    void openOrder();
    void openNew();
    void prepareDrafts();
    void startAttachments();
    // One pass of the save; false when it stopped (the message was shown).
    bool _save(bool saveAndNew, bool tasviyeAndSave);
    void _popPage(std::function<void()> afterPop = {});
    void closeAfterSuccessfulSave(std::function<void()> afterwards);
    // After the commit: the invoice's picture, then the working copies' pictures; a failure is
    // told in a snack bar, the invoice stays saved.
    void _saveCommittedInvoiceImages(const QList<InvoiceSave::ImageTransfer> &transfers);
    QString rightName() const;
    QString userPref(const QString &suffix) const;

    void claimOwnDraft();
    void releaseClaim();
    void writeDraftNow(bool markRecoverable);

    BuySellPrompts *m_prompts;
    // The cash box or account whose name each payment row's holder shows.
    QHash<qint64, qint64> m_fundShown;
    bool m_disposed = false;
    // Raised whenever the draft is cleared, so a write started before never lands after it.
    quint64 m_draftEpoch = 0;
    bool m_pendingSave = false;
    void saveLater(bool saveAndNew, bool tasviyeAndSave, int delay);
    bool m_pendingNew = false, m_pendingTasviye = false;
};
