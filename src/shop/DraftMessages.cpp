/*
 * Reads and writes the switches and texts for message drafts, kept in Settings under keys that
 * begin with the login user name. The getters and setters go through four small helpers that build
 * the key, so a pair meets on the same entry as long as the user stays the same. Nothing is cached
 * here.
 */
#include "shop/DraftMessages.h"

#include "core/Login.h"
#include "core/S.h"
#include "db/Settings.h"

// Joined without a separator: user "u1" and name "X" give "u1X". The user name is asked for at
// each call, so after a change of user the same getter reads another entry. Changing this form
// would lose touch with values already stored.
QString DraftMessages::key(const QString &name) { return Login::getLoginUserName() + name; }

namespace {
// A switch that was never stored reads as off.
bool readSwitch(const QString &name) { return Settings::getBoolean(DraftMessages::key(name), false); }
QString readText(const QString &name, const QString &def) { return Settings::getString(DraftMessages::key(name), def); }
void writeSwitch(const QString &name, bool on) { Settings::setBoolean(DraftMessages::key(name), on); }
void writeText(const QString &name, const QString &text) { Settings::setString(DraftMessages::key(name), text, true); }
} // namespace

bool DraftMessages::getIncludeBalanceForRecive() { return readSwitch(INCLUDE_BALANCE_FOR_RECIVE); }
bool DraftMessages::getIncludeBalanceForPay() { return readSwitch(INCLUDE_BALANCE_FOR_PAY); }
bool DraftMessages::getIncludeBalanceForSell() { return readSwitch(INCLUDE_BALANCE_FOR_SELL); }
bool DraftMessages::getIncludeBalanceForBuy() { return readSwitch(INCLUDE_BALANCE_FOR_BUY); }
bool DraftMessages::getInsertPersonName() { return readSwitch(INSERT_PERSON_NAME); }
// The one text whose default is empty; the drafts below fall back to a wording from S, looked up
// at each call and not stored here.
QString DraftMessages::getExtensionName() { return readText(EXTENSION_NAME, QString()); }
QString DraftMessages::getTrackingCodeDraft() { return readText(TRACKING_CODE_DRAFT, S::draft_tracking_code()); }
QString DraftMessages::getReciveDraft() { return readText(RECIVE_DRAFT, S::draft_recive()); }
QString DraftMessages::getPayDraft() { return readText(PAY_DRAFT, S::draft_pay()); }
QString DraftMessages::getSellDraft() { return readText(SELL_DRAFT, S::draft_sell()); }
QString DraftMessages::getBuyDraft() { return readText(BUY_DRAFT, S::draft_buy()); }
QString DraftMessages::getDebitDraft() { return readText(DEBIT_DRAFT, S::draft_debt()); }

void DraftMessages::setIncludeBalanceForRecive(bool on) { writeSwitch(INCLUDE_BALANCE_FOR_RECIVE, on); }
void DraftMessages::setIncludeBalanceForPay(bool on) { writeSwitch(INCLUDE_BALANCE_FOR_PAY, on); }
void DraftMessages::setIncludeBalanceForSell(bool on) { writeSwitch(INCLUDE_BALANCE_FOR_SELL, on); }
void DraftMessages::setIncludeBalanceForBuy(bool on) { writeSwitch(INCLUDE_BALANCE_FOR_BUY, on); }
void DraftMessages::setInsertPersonName(bool on) { writeSwitch(INSERT_PERSON_NAME, on); }
// Texts are passed on as given, without trimming or a check for empty.
void DraftMessages::setExtensionName(const QString &text) { writeText(EXTENSION_NAME, text); }
void DraftMessages::setTrackingCodeDraft(const QString &text) { writeText(TRACKING_CODE_DRAFT, text); }
void DraftMessages::setReciveDraft(const QString &text) { writeText(RECIVE_DRAFT, text); }
void DraftMessages::setPayDraft(const QString &text) { writeText(PAY_DRAFT, text); }
void DraftMessages::setSellDraft(const QString &text) { writeText(SELL_DRAFT, text); }
void DraftMessages::setBuyDraft(const QString &text) { writeText(BUY_DRAFT, text); }
void DraftMessages::setDebitDraft(const QString &text) { writeText(DEBIT_DRAFT, text); }
