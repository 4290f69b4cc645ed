#pragma once

#include "core/MyIcons.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class MyCheckBox;

// One row of an action menu.
struct BottomSheetStruct
{
    QString title{};
    std::optional<MyIcons::Kind> icon{};
    QWidget *iconWidget = nullptr;
    std::function<void()> onClick{};
    MyCheckBox *checkBox = nullptr;
    std::optional<QColor> barColor{};
    bool selected = false;
    // A second, smaller line under the title (empty: none).
    QString subtitle{};
    // A mark at the row's far end.
    std::optional<MyIcons::Kind> endIcon{};
    // The sheet's heading: not a choice, never focused or tapped.
    bool header = false;
};

// The program's action menu: a modal sheet rising from the bottom of the window, dark in both
// themes. show() returns at once; a tap outside the sheet or Esc closes it without an action.
// The arrow keys move through its rows and Enter takes the focused one.
class MyBottomSheet
{
public:
    MyBottomSheet(QWidget *context, QList<BottomSheetStruct> items) : m_context(context), m_items(std::move(items)) { }

    static QWidget *createRow(const BottomSheetStruct &row);
    QWidget *show();
    // Closes the sheet now shown (the actions call it when they should close it).
    static void closeShown();
    static QWidget *shown();

private:
    QPointer<QWidget> m_context;
    QList<BottomSheetStruct> m_items;
};
