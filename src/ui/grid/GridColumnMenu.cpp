/*
 * Builds the grids' popup menus and places them under a header section or at a given point. make
 * creates the menu with its disabled heading lines, addEntry appends the tools, and popupAt shows
 * it. install joins a header's clicks and context requests to one callback.
 */
#include "ui/grid/GridColumnMenu.h"

#include "core/MyColors.h"

#include <QHeaderView>
#include <QMenu>

namespace GridColumnMenu {

QMenu *make(QWidget *parent, const QString &title, const QString &scope)
{
    auto *menu = new QMenu(parent);
    // The menu must be on the heap, and callers must not keep the pointer once it has closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    QFont titleFont = menu->font();
    titleFont.setBold(true);
    QAction *head = menu->addAction(title);
    head->setObjectName(QStringLiteral("columnMenuTitle"));
    head->setFont(titleFont);
    head->setEnabled(false);
    if (!scope.isEmpty()) {
        menu->addAction(scope)->setEnabled(false);
        menu->actions().last()->setObjectName(QStringLiteral("columnMenuScope"));
    }
    menu->addSeparator();
    return menu;
}

void addEntry(QMenu *menu, MyIcons::Kind icon, const QString &text, std::function<void()> run)
{
    QAction *a = menu->addAction(MyIcons::icon(icon, MyColors::text_gray(), 16), text);
    a->setObjectName(text);
    // A chosen entry has closed the menu before it is triggered.
    QObject::connect(a, &QAction::triggered, menu, std::move(run));
}

QPoint anchorUnder(QHeaderView *header, int section)
{
    const int x = header->sectionViewportPosition(section);
    const int w = header->sectionSize(section);
    // For a section at x 100 and 80 wide, the anchor is at 180 right to left and at 100 left to
    // right.
    return header->viewport()->mapToGlobal(header->isRightToLeft() ? QPoint(x + w, header->height())
                                                                   : QPoint(x, header->height()));
}

// QPoint(0, 0) counts as null, so it too means the parent's centre. Right to left, an anchor at x
// 500 with a size hint 180 wide puts the left edge at 320.
void popupAt(QMenu *menu, QPoint at)
{
    if (QWidget *parent = menu->parentWidget(); at.isNull() && parent)
        at = parent->mapToGlobal(parent->rect().center());
    // Right to left, the menu hangs from the anchor by its right edge.
    if (menu->isRightToLeft())
        at.rx() -= menu->sizeHint().width();
    // popup returns at once, without waiting for a choice.
    menu->popup(at);
}

void popupUnder(QMenu *menu, QHeaderView *header, int section) { popupAt(menu, anchorUnder(header, section)); }

void install(QHeaderView *header, QObject *context, std::function<void(int section)> open)
{
    // Without this the header emits no sectionClicked.
    header->setSectionsClickable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QHeaderView::sectionClicked, context, open);
    // logicalIndexAt gives -1 beyond the last section, so open must cope with a negative section.
    QObject::connect(header, &QWidget::customContextMenuRequested, context,
                     [header, open](const QPoint &pos) { open(header->logicalIndexAt(pos)); });
}

} // namespace GridColumnMenu
