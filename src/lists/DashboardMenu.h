#pragma once

#include "core/MyIcons.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What the home dashboard offers and where each offer leads: the quick actions with their
// function keys, the lists menu, the add-on modules and the tools menu, and the width classes
// that decide how the dashboard lays them out. Every target is a screen of the screen
// registry, named with its arguments, so a screen that is not built yet opens its stand-in page.
namespace DashboardMenu {

struct Target
{
    QString screen;
    QVariantMap args;

    bool operator==(const Target &) const = default;
};

// The screen for a new sale: the three parallel sales unless the account's setting
// "enable_three_sell_sessions" holds something other than "true" (absent counts as true).
Target newSellTarget();

struct QuickAction
{
    QString title;
    QString subtitle; // "-" breaks the line
    QString picture; // "assets/images/<picture>.png"
    QString key; // "F3" … "F6", empty for none
    QColor color;
    Target target; // empty screen for the tools menu
};

// The ten tiles in their order; the first one's target follows newSellTarget at call time.
QList<QuickAction> quickActions();
// F3 … F6 as Qt key codes; nothing for any other key.
std::optional<Target> functionKeyTarget(int qtKey);

struct ListTile
{
    QString title;
    MyIcons::Kind icon;
    QColor color;
    Target target; // empty screen for the other-lists menu
};
QList<ListTile> listTiles();
// The entries of "سایر لیست‌ها".
QList<ListTile> otherLists();

struct AddOn
{
    QString title;
    QString description;
    QString picture;
    QColor color;
    Target target;
};
// The employees tile only for an account that is not an employee's.
QList<AddOn> addOns(bool employeeAccount);

enum class Tool { DigitToWord, SumCalculator, MergeSales, DbStatistics };
struct ToolEntry
{
    Tool tool;
    QString title;
};
// The database statistics only for an admin.
QList<ToolEntry> toolEntries(bool admin);
Target toolTarget(Tool tool);
// The totals of the chosen sales, as the merge tool hands them on.
Target mergeSalesTarget(const QList<qint64> &saleIds);

// Width classes, by the window's logical width.
bool isWide(int width); // over 700: the lists menu goes beside the main column
int quickActionColumns(int width); // 4 over 1050, else 2
enum class ListsLayout { BelowTiles, OneColumn, TwoColumns };
ListsLayout listsLayout(int width); // ≤ 700, < 875, ≥ 875

} // namespace DashboardMenu
