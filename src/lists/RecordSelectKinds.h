#pragma once

#include "core/Formater.h"
#include "lists/SelectKinds.h"

#include <QHash>

// The generic picker's kinds of the treasury ("fund_acc", "acc", "cost_group",
// "cheque_groups"), the sales ("sells"), the label templates ("lable_settings") and the
// catalogues ("catalog").
namespace RecordSelectKinds {

void install();

// The balance line of a cash box or account: "موجودی: " or, below 0, "کسری: ", the balance and
// the currency; a long balance (AmountTotal::longText) with every digit.
QString fundBalanceText(double balance, const QString &longText = {});

// What a sale row's texts read from the preferences and the clock, read once for a whole list.
struct SaleTexts
{
    SaleTexts();
    Formater::Style number;
    QString currency; // " (تومان) "
    qint64 nowMilli;
    // The small "  (…)" note of each age text, made once: most sales share theirs.
    QString ageNote(const QString &age) const;

private:
    mutable QHash<QString, QString> m_ageNotes;
};

// The picture-less row of a sale: the buyer's name, "  |  ", the amount and the currency; the
// date and how long ago it was (nothing after a date that cannot be read) as the subtitle.
// `buyerName` is empty for a sale without buyer.
SelectKinds::Row saleRow(qint64 localId, qint64 id, const QString &buyerName, double amount, const QString &dateTime,
                         int sendStatus, const SaleTexts &texts = SaleTexts());

SelectKinds::Loaded loadFunds(const SelectKinds::Request &request);
SelectKinds::Loaded loadAccounts(const SelectKinds::Request &request);
SelectKinds::Loaded loadCostGroups(const SelectKinds::Request &request);
SelectKinds::Loaded loadChequeGroups(const SelectKinds::Request &request);
SelectKinds::Loaded loadSales(const SelectKinds::Request &request);
SelectKinds::Loaded loadLabelTemplates(const SelectKinds::Request &request);
SelectKinds::Loaded loadCatalogs(const SelectKinds::Request &request);

} // namespace RecordSelectKinds
