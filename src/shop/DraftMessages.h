#pragma once

#include <QString>

// The user's own wording of the texts sent to people (opening sentences of sale, purchase,
// receipt, payment, balance and tracking-code messages, the words after a person's name) and
// five switches. Each value is a row of the `setting` table keyed by the signed-in user name
// followed by the value's name, so every account user on a shared database keeps their own.
// Reads give the default without a database; a stored empty text reads as the default (the
// extension excepted, whose default is empty); a switch is on only for the stored text "true".
// Setters write as the user: the row is stamped, sent and a synchronisation run starts.
class DraftMessages
{
public:
    static inline const QString INCLUDE_BALANCE_FOR_RECIVE = QStringLiteral("includeBalanceForRecive");
    static inline const QString INCLUDE_BALANCE_FOR_PAY = QStringLiteral("includeBalanceForPay");
    static inline const QString INCLUDE_BALANCE_FOR_SELL = QStringLiteral("includeBalanceForSell");
    static inline const QString INCLUDE_BALANCE_FOR_BUY = QStringLiteral("includeBalanceForBuy");
    static inline const QString INSERT_PERSON_NAME = QStringLiteral("insertPersonName");
    static inline const QString EXTENSION_NAME = QStringLiteral("extensionName");
    static inline const QString TRACKING_CODE_DRAFT = QStringLiteral("TrackingCodeDraft");
    static inline const QString RECIVE_DRAFT = QStringLiteral("reciveDebit");
    static inline const QString PAY_DRAFT = QStringLiteral("payDebit");
    static inline const QString SELL_DRAFT = QStringLiteral("sellDebit");
    static inline const QString BUY_DRAFT = QStringLiteral("buyDebit");
    static inline const QString DEBIT_DRAFT = QStringLiteral("personDebitDraft");

    static bool getIncludeBalanceForRecive();
    static bool getIncludeBalanceForPay();
    static bool getIncludeBalanceForSell();
    static bool getIncludeBalanceForBuy();
    static bool getInsertPersonName();
    static QString getExtensionName();
    static QString getTrackingCodeDraft();
    static QString getReciveDraft();
    static QString getPayDraft();
    static QString getSellDraft();
    static QString getBuyDraft();
    static QString getDebitDraft();

    static void setIncludeBalanceForRecive(bool on);
    static void setIncludeBalanceForPay(bool on);
    static void setIncludeBalanceForSell(bool on);
    static void setIncludeBalanceForBuy(bool on);
    static void setInsertPersonName(bool on);
    static void setExtensionName(const QString &text);
    static void setTrackingCodeDraft(const QString &text);
    static void setReciveDraft(const QString &text);
    static void setPayDraft(const QString &text);
    static void setSellDraft(const QString &text);
    static void setBuyDraft(const QString &text);
    static void setDebitDraft(const QString &text);

    // The setting key of a value for the signed-in user.
    static QString key(const QString &name);
};
