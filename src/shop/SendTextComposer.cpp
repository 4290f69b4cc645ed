/*
 * Builds the messages to a person line by line from the user's drafts and the record's figures,
 * and makes the link that sends them. Each composer passes its finished text through digits as the
 * last step, so names, dates and amounts get the same numerals. InvoiceText reads the invoice in
 * its constructor, while text() reads the drafts and the name anew on each call. Phones are passed
 * on as stored and are only reduced in smsLink.
 */
#include "shop/SendTextComposer.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "person/Person.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/Pay_Recive.h"
#include "shop/DraftMessages.h"

#include <QUrl>

#include <cmath>

namespace SendTextComposer {

namespace {
const QString kSep = QStringLiteral(" : ");
const QChar kBreak = u'\n';

// A value with no Decimal form counts as zero.
Decimal exact(double value) { return Decimal::fromDouble(value).value_or(Decimal()); }
} // namespace

QString namePrefix(qint64 personId)
{
    if (!DraftMessages::getInsertPersonName())
        return QString();
    // Drafts are appended straight after this, so a blank between the two has to come from the
    // extension words or the draft.
    return Person::getName(personId) + u' ' + DraftMessages::getExtensionName();
}

QString money(double value) { return Formater::formater(value) + u' ' + G::currency(); }

QString money(const Decimal &value) { return Formater::format(value, Formater::currentStyle()) + u' ' + G::currency(); }

QString balanceLine(double balance)
{
    // NaN needs its own test: NaN >= 0 is false and would fall through to the credit line.
    if (std::isnan(balance) || balance >= 0)
        return QStringLiteral("بدهی شما") + kSep + money(std::isnan(balance) ? 0.0 : balance);
    return QStringLiteral("طلب شما") + kSep + money(-balance);
}

QString balanceLine(const PersonBalance::Amount &balance)
{
    const std::optional<Decimal> exact =
        balance.longText.isEmpty() ? std::nullopt : Decimal::fromText(QStringView(balance.longText));
    // Without a long text, or with one that does not parse, the double decides.
    if (!exact)
        return balanceLine(balance.value);
    if (*exact >= Decimal())
        return QStringLiteral("بدهی شما") + kSep + money(*exact);
    return QStringLiteral("طلب شما") + kSep + money(-*exact);
}

QString digits(const QString &text) { return Formater::showFaNum() ? Common::enToFa(text) : text; }

PayReciveTarget payReciveTarget(qint64 payReciveId, qint64 personId)
{
    const Pay_Recive_i row = Pay_Recive::getInstance(payReciveId);
    PayReciveTarget t{false, personId, row.payer_id, row.receiver_id};
    if (personId != 0)
        return t;
    if (row.payer_id > 0 && row.receiver_id > 0) {
        t.mustAsk = true;
        return t;
    }
    // Only an id above 0 counts as a person: payer 0 and receiver 12 give 12.
    t.personId = row.payer_id > 0 ? row.payer_id : row.receiver_id;
    return t;
}

Composed payReciveText(qint64 payReciveId, qint64 personId)
{
    const Pay_Recive_i row = Pay_Recive::getInstance(payReciveId);
    // The drafts are worded from the user's side, so the person who paid gets the receive draft
    // and its balance switch. A person on neither side gets no draft, only the lines below.
    const bool payer = personId == row.payer_id;
    const bool includeBalance =
        payer ? DraftMessages::getIncludeBalanceForRecive() : DraftMessages::getIncludeBalanceForPay();
    QString text = namePrefix(personId);
    if (payer)
        text += DraftMessages::getReciveDraft();
    else if (personId == row.receiver_id)
        text += DraftMessages::getPayDraft();
    text += kBreak + QStringLiteral("زمان") + kSep + row.date_time;
    text += kBreak + QStringLiteral("پرداختی") + kSep + money(row.amount);
    if (includeBalance)
        text += kBreak + balanceLine(Person::getDebit(personId));
    return {digits(text), personId, Person::getDefPhone(personId)};
}

Composed debtText(qint64 personId)
{
    const QString text =
        namePrefix(personId) + DraftMessages::getDebitDraft() + kBreak + balanceLine(Person::getDebit(personId));
    return {digits(text), personId, Person::getDefPhone(personId)};
}

Composed trackingCodeText(qint64 personId, const QString &trackingCode)
{
    QString text = DraftMessages::getTrackingCodeDraft();
    // Each "#" in the draft is replaced; a draft without one goes out without the code.
    text.replace(u'#', trackingCode);
    return {digits(text), personId, Person::getDefPhone(personId)};
}

InvoiceText::InvoiceText(qint64 buySellId)
{
    const Buy_Sell_i invoice = Buy_Sell::getInstance(buySellId);
    // Takes the larger id, which is the person when the other side is 0 or below: buyer 0 and
    // seller 12 give 12.
    m_person = std::max(invoice.buyer_id, invoice.seller_id);
    m_phone = Person::getDefPhone(m_person);
    m_balance = Person::getDebit(m_person);
    m_buy = Buy_Sell::isBuy(buySellId);
    m_includeBalance = m_buy ? DraftMessages::getIncludeBalanceForBuy() : DraftMessages::getIncludeBalanceForSell();
    m_date = invoice.date_time;
    m_amount = exact(invoice.amount);
    // Both parts become Decimal before the addition, so no double rounding enters the sum that
    // remaining() subtracts.
    m_paid = exact(invoice.pay) + exact(Cheque::getPassedChequeSumForBuySell(buySellId));
    m_itemBlock = kBreak + QStringLiteral("کالا و خدمات") + kSep + kBreak + Buy_Sell::getBuyListAsText(buySellId);
}

QString InvoiceText::text(bool attachList) const
{
    QString text = namePrefix(m_person) + (m_buy ? DraftMessages::getBuyDraft() : DraftMessages::getSellDraft());
    text += kBreak + QStringLiteral("زمان") + kSep + m_date;
    text += kBreak + QStringLiteral("مبلغ خرید") + kSep + money(m_amount);
    text += kBreak + QStringLiteral("پرداختی") + kSep + money(m_paid);
    text += kBreak + QStringLiteral("مبلغ مانده از خرید") + kSep + money(remaining());
    if (attachList) {
        // The block starts with its own break, so this second one leaves an empty line above the
        // items.
        text += kBreak + m_itemBlock;
        text += m_includeBalance ? kBreak + balanceLine(m_balance) : QString(kBreak);
    } else if (m_includeBalance) {
        text += kBreak + balanceLine(m_balance);
    }
    return digits(text);
}

QString smsPhone(const QString &storedPhone)
{
    const QString latin = Common::faToEn(storedPhone);
    QString out;
    // Digits were made Latin first; otherwise Persian ones would be dropped here. A "+" counts
    // only before the first kept character: "+12 (3)+4" becomes "+1234".
    for (QChar c : latin) {
        if (c >= u'0' && c <= u'9')
            out += c;
        else if (c == u'+' && out.isEmpty())
            out += c;
    }
    return out == QStringLiteral("+") ? QString() : out;
}

QString smsLink(const QString &storedPhone, const QString &text)
{
    const QString phone = smsPhone(storedPhone);
    if (phone.isEmpty())
        return QString();
    // Encoding leaves only ASCII, so fromLatin1 loses nothing, and a "&", "#" or line break in the
    // text cannot end the body early.
    return QStringLiteral("sms:") + phone + QStringLiteral("?body=")
           + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace SendTextComposer
