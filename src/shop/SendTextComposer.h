#pragma once

#include "core/Decimal.h"
#include "person/PersonBalance.h"

#include <QString>

// The texts sent to a person about a payment or receipt, an invoice, their balance or a
// shipment's tracking code, built from the user's message drafts and the record's figures.
// Everything here reads the database at once and returns plain values; the dialog that shows
// and sends the text is SendTextPopup.
namespace SendTextComposer {

// The person's name, one blank and the words after it when the name switch is on; else empty.
QString namePrefix(qint64 personId);
// The value as formatted for display, one blank and the currency.
QString money(double value);
QString money(const Decimal &value);
// "بدهی شما : " and the balance for 0 or more (and for a value that is no number), else
// "طلب شما : " and the negated balance.
QString balanceLine(double balance);
// The same for a balance with its long text (PersonBalance::Amount): a long balance keeps
// every digit.
QString balanceLine(const PersonBalance::Amount &balance);
// Every Latin digit Persian when Persian digits are chosen.
QString digits(const QString &text);

// Who a payment's text goes to. A person given by the caller is kept; without one, a payment
// between two persons must be asked about (payer first), else it goes to the side that is a
// person.
struct PayReciveTarget
{
    bool mustAsk = false;
    qint64 personId = 0;
    qint64 payerId = 0;
    qint64 receiverId = 0;
};
PayReciveTarget payReciveTarget(qint64 payReciveId, qint64 personId);

// What a composer shows: the text and where "ارسال" sends it.
struct Composed
{
    QString text;
    qint64 personId = 0;
    QString phone;
};

// The text of a payment for the chosen person: the receipt draft when the person paid, the
// payment draft when the person received.
Composed payReciveText(qint64 payReciveId, qint64 personId);
Composed debtText(qint64 personId);
Composed trackingCodeText(qint64 personId, const QString &trackingCode);

// An invoice's figures, read once; text() rebuilds the whole text with or without the list of
// items, as the dialog's check box asks.
class InvoiceText
{
public:
    explicit InvoiceText(qint64 buySellId);
    QString text(bool attachList) const;
    qint64 personId() const { return m_person; }
    QString phone() const { return m_phone; }
    // The amount still owed: the invoice's amount less its payments and passed cheques,
    // exactly (negative when overpaid).
    Decimal remaining() const { return m_amount - m_paid; }

private:
    qint64 m_person = 0;
    QString m_phone;
    bool m_buy = false;
    bool m_includeBalance = false;
    PersonBalance::Amount m_balance;
    QString m_date;
    Decimal m_amount;
    Decimal m_paid;
    QString m_itemBlock;
};

// The "sms:" link for a stored phone: the phone reduced to a leading "+" and its digits
// (Persian and Arabic-Indic digits read as Latin), "?body=" and the text percent-encoded.
// Empty when no digit is left, so nothing in the stored phone can reach the link's body or
// scheme.
QString smsPhone(const QString &storedPhone);
QString smsLink(const QString &storedPhone, const QString &text);

} // namespace SendTextComposer
