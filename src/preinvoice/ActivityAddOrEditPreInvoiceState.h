#pragma once

#include "db/KeyValue.h"
#include "records/ListStruct.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class BuySellPrompts;
class ListMaker;
class TextController;

// The pre-invoice editor without its widgets: the form, its opening on a new or a saved
// pre-invoice, the total (the invoice's own arithmetic, so that the sale made from it comes to
// the same amount), the checks and the save. The page (preinvoice/screens) binds it.
class ActivityAddOrEditPreInvoiceState : public QObject
{
    Q_OBJECT
public:
    // `prompts` answers the messages and the leaving question; it outlives the form.
    ActivityAddOrEditPreInvoiceState(qint64 preInvoiceId, qint64 personId, BuySellPrompts *prompts,
                                     QObject *parent = nullptr);
    ~ActivityAddOrEditPreInvoiceState() override;

    qint64 pre_invoice_id = 0; // 0 until a new pre-invoice is saved
    qint64 person_id = 0; // the chosen person; 0 none (or a walk-in buyer)

    std::unique_ptr<TextController> edtPerson, edtDate, edtInfo, edtRahgozarName, edtPhoneRahgozar, edtAddressRahgozar,
        edtInvoiceInfo, edtOff;
    std::unique_ptr<ListMaker> listMaker;
    bool isEdit = false;
    qint64 haveTax = 0;
    bool rahgozar = false; // a walk-in buyer
    int offType = 0; // 0 an amount, 1 a percentage
    double total = 0;
    // The total's text when a line's long amount makes it one a double cannot hold whole; else
    // empty.
    QString totalLong;
    QString totalText;
    bool closed = false;

    void initState();
    // After the first frame: the first total.
    void afterFirstFrame();
    QString title() const;

    // The total of the lines (removed ones skipped; tax only when the form has it), less the
    // invoice discount typed in edtOff. Sets total and totalText and asks for a redraw.
    void calculateSum();
    // The same for any lines: what the sale editor computes for them.
    // The total's long text goes to `longText` when given (see totalLong).
    static double totalOf(ListMaker &lines, int offType, const QString &offText, QString *longText = nullptr);

    void setPerson(qint64 personId);
    void setRahgozar(bool on);
    void setHaveTax(bool on);
    // Flips between amount and percentage, emptying the field.
    void flipOffType();

    // Checks, then writes the row in one unit of work and closes; false when refused (the
    // message was shown) or when the write failed (the form stays as it was).
    bool save();
    // The refusal of the form as it stands, or an empty text.
    QString refusal() const;
    // The row's values as the save writes them (without the business id).
    KeyValues values() const;
    // The details object exactly as stored: "off", "off_percent", "invoice_info" in that order,
    // the discount in use written with a fraction part, the other as 0.
    // `offLong`: the discount amount's stored text when it is longer than a double holds.
    static QString detailsText(int offType, double off, const QString &invoiceInfo, const QString &offLong = {});
    // Leaving without saving, after the question.
    void askForClose();

    // Set by the page: redraw, close the page (then run the callback), the post-save dialog.
    std::function<void()> rebuild{};
    std::function<void(std::function<void()>)> popPage{};
    std::function<void(qint64)> showChangePopup{};

signals:
    void totalTextChanged(const QString &text);

private:
    void openSaved();
    void close(std::function<void()> afterwards = {});

    BuySellPrompts *m_prompts;
};
