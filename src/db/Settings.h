#pragma once

#include "db/Tables.h"

// The account's own settings: key and value texts in the `setting` table, synchronised with
// the account's server (unlike the per-machine preferences).
class Settings : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("setting");
    static inline const QString ID = QStringLiteral("setting_id");
    static inline const QString KEY = QStringLiteral("setting_key");
    static inline const QString VALUE = QStringLiteral("setting_value");
    static inline const QString preImageName = QStringLiteral("setting_");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;

    // Reads never open the database: with none open they give the default.
    // getString also gives the default for an empty stored text.
    static QString getString(const QString &key, const QString &defValue = QString());
    static qint64 getInt(const QString &key, qint64 defValue);
    // Only the exact text "true" is true.
    static bool getBoolean(const QString &key, bool defValue);

    // One row per key. sendServer true writes as the user (stamped, sent, starts a
    // synchronisation run); false marks the row as in step with the server.
    static void setString(const QString &key, const QString &value, bool sendServer = true);
    // A row of this copy of the database alone: marked in step with the server, so it is never
    // sent, and starting no synchronisation run. Inside the caller's unit of work.
    static void setLocalString(const QString &key, const QString &value);
    static void setInt(const QString &key, qint64 value);
    static void setBoolean(const QString &key, bool value);

    // Gives every row without a business id a new one (unstamped, starts nothing).
    static void repairIdIssue();

    // Days ahead in which birthdays and due cheques are announced, 0 … 30.
    static int birthdayAlertDays();
    static int chequeDueAlertDays();

private:
    // The stored text of the first row with the key; nullopt-like false when none.
    static bool readValue(const QString &key, QString &value);
};
