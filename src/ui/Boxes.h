#pragma once

#include <QBoxLayout>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

// The opening of most screens' parts: a box layout on its host (none for a box that goes into
// another), with the margins the part asks for. Without a spacing the box keeps the style's, as a
// bare layout does.
namespace Boxes {

QVBoxLayout *column(QWidget *host, QMargins margins, std::optional<int> spacing = std::nullopt);
QHBoxLayout *row(QWidget *host, QMargins margins, std::optional<int> spacing = std::nullopt);

// A new widget under an object name together with its box.
template <class W, class L>
struct Named
{
    W *widget;
    L *box;
};

template <class W, class L>
Named<W, L> named(const QString &objectName, L *(*open)(QWidget *, QMargins, std::optional<int>), QMargins margins,
                  std::optional<int> spacing)
{
    auto *widget = new W;
    widget->setObjectName(objectName);
    return {widget, open(widget, margins, spacing)};
}

template <class W = QWidget>
Named<W, QVBoxLayout> namedColumn(const QString &objectName, QMargins margins, std::optional<int> spacing = {})
{
    return named<W>(objectName, &column, margins, spacing);
}

template <class W = QWidget>
Named<W, QHBoxLayout> namedRow(const QString &objectName, QMargins margins, std::optional<int> spacing = {})
{
    return named<W>(objectName, &row, margins, spacing);
}

} // namespace Boxes
