#pragma once

#include <QList>

#include <limits>

// How the screen frames place expandable sections by the window's width: trunc(W / 550)
// sections per row, each at most W / n wide; below 550 a section takes the whole width.
namespace SectionLayout {

constexpr double sectionWidth = 550.0;

int sectionsPerRow(double windowWidth);
// Infinity when no row count fits (W below 550).
double maxSectionWidth(double windowWidth);

// One child of a record view: a section (single_view_in_row or not) or any other control.
struct Child
{
    bool isSection = false;
    bool singleInRow = false;
};

// What the record view puts into its column, in order: a lone control (indexes holds one
// child) or a row of sections (at most two; a single_view_in_row section alone, unbounded).
struct Placement
{
    QList<int> indexes;
    bool isRow = false;
    bool unbounded = false;
};
QList<Placement> recordViewOrder(const QList<Child> &children);

// The add/edit frame: every non-section child in order, then all sections in one flow.
QList<int> addEditOrder(const QList<Child> &children);

// A form's one readable column, which its fields and every section share: the section width
// above, or below 550 the window less a margin on each side, never wider than formMaxWidth
// (wider lines of fields are hard to follow on a desktop).
constexpr int formMaxWidth = 720;
constexpr int formMargin = 16;
int formColumnWidth(int windowWidth);

} // namespace SectionLayout
