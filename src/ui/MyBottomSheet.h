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
};

// The program's action menu: a modal sheet rising from the bottom of the window, dark in both
// themes. show() returns at once; a tap outside the sheet closes it without an action.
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
