#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The rights of an employee account: one plain integer preference per right, named after it.
// The entries belong to the machine; they are consulted only while an employee account is
// current, and an owner (or an employee holding `admin` = 1) reads 2 everywhere.
class Access
{
public:
    // The 65 rights in the order of the permissions JSON.
    static const QStringList &rightNames();
    // The order in which the permissions JSON is applied: the five special rights, then the
    // add, view and edit rights.
    static const QStringList &applyOrder();
    // The table whose `insert_by_user` decides at value 1; empty for a right without one.
    static QString tableOfRight(const QString &right);
    static bool isAddRight(const QString &right);

    static bool isAdmin();
    // 0 none, 1 own records (granted whole for add rights and view_report_part), 2 all.
    static int getValue(const QString &right);
    static bool isDeny(const QString &right, qint64 businessId);
    static QString getInsertedUserName(const QString &table, qint64 businessId);
    static bool isSMS();
    static bool isAPI();
    static bool isONLINE_SHOP();

    static void setValue(const QString &right, std::optional<int> value);
    // Stores 0 for every right, so an employee account starts with nothing granted.
    static void setAllPermitonsDeny();

    // Applies a permissions JSON text. Text that is not JSON changes nothing; a member of the
    // wrong type stops the run there, leaving every right not yet applied at 0. The error text
    // is for the log.
    static bool prosesOnPermitionsJson(const QString &text, QString *error = nullptr);

private:
    static int stored(const QString &right);
};
