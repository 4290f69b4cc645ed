#pragma once

#include "core/MyIcons.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The small views of the catalogue shown on every product screen: the group pill, the tag
// chips and a variant's attribute values. Clickable pills and chips are links into the products
// tab: they set its filters and open the main screen on that tab.
namespace CatalogChips {

struct TagsOptions
{
    bool clickable = false;
    bool showCloseIcon = false;
    std::function<void(qint64 id)> onCloseTag{};
};
// One chip per id, in list order, the emoji before the name; none for an empty list.
QWidget *getTagsWidget(const QList<qint64> &ids, const TagsOptions &options = {});

struct GroupOptions
{
    std::optional<QColor> bg_color{};
    bool group_clickable = false;
    std::optional<MyIcons::Kind> icon{};
    std::function<void()> onIconClick{};
    QString productName{};
};
// The pill "main › sub" (› product name); none when both ids are 0.
QWidget *getGroupWidget(qint64 mainGroup, qint64 subGroup, const GroupOptions &options = {});
// The pill over the chips, as the product editors show them; an empty text without either.
QWidget *getGroupTagsWidget(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags);

// The variant's attribute values as small chips, values of attribute 1 on their own colour;
// an empty element when the variant's pairs cannot be read.
QWidget *getAttributesAsWidget(qint64 skuId);

// The link of the chips: the products tab with the filters as they now are.
void openProductsTab();

} // namespace CatalogChips
