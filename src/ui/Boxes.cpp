/*
 * Creates vertical and horizontal box layouts through one shared helper that applies margins and
 * spacing.
 */
#include "ui/Boxes.h"

namespace Boxes {

namespace {

template <class L>
L *boxesOpened(L *box, QMargins margins, std::optional<int> spacing)
{
    box->setContentsMargins(margins);
    // An unset spacing differs from 0, which would remove the gap altogether.
    if (spacing)
        box->setSpacing(*spacing);
    return box;
}

} // namespace

QVBoxLayout *column(QWidget *host, QMargins margins, std::optional<int> spacing)
{
    return boxesOpened(new QVBoxLayout(host), margins, spacing);
}

QHBoxLayout *row(QWidget *host, QMargins margins, std::optional<int> spacing)
{
    return boxesOpened(new QHBoxLayout(host), margins, spacing);
}

} // namespace Boxes
