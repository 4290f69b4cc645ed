#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The rights of an employee account: one plain integer preference per right, named after it.
// The entries belong to the machine; they are consulted only while an employee account is
// current, and an owner (or an employee holding `admin` = 1) reads 2 everywhere.
// A namespace: the no-access dialog and view live with the screens (AccessViews.cpp).
namespace Access {

// The 65 rights in the order of the permissions JSON.
const QStringList &rightNames();
// The order in which the permissions JSON is applied: the five special rights, then the
// add, view and edit rights.
const QStringList &applyOrder();
// The table whose `insert_by_user` decides at value 1; empty for a right without one.
QString tableOfRight(const QString &right);
bool isAddRight(const QString &right);

bool isAdmin();
// 0 none, 1 own records (granted whole for add rights and view_report_part), 2 all.
int getValue(const QString &right);
bool isDeny(const QString &right, qint64 businessId);
QString getInsertedUserName(const QString &table, qint64 businessId);
bool isSMS();
bool isAPI();
bool isONLINE_SHOP();

void setValue(const QString &right, std::optional<int> value);
// Stores 0 for every right, so an employee account starts with nothing granted.
void setAllPermitonsDeny();

// Applies a permissions JSON text. Text that is not JSON changes nothing; a member of the
// wrong type stops the run there, leaving every right not yet applied at 0. The error text
// is for the log.
bool prosesOnPermitionsJson(const QString &text, QString *error = nullptr);

// Screens only: the standard "no access" dialog, and the small view shown in place of a panel.
void noPermissionPopup();
QWidget *noPermissionUiSmall();
} // namespace Access
