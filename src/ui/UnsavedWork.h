#pragma once

#include <QList>

#include <functional>

class QWidget;

// A page holding typed work that is not stored yet. Before the program quits, the window asks
// each such page what becomes of its work, the way the page's own leave question does.
class UnsavedWork
{
public:
    virtual ~UnsavedWork() = default;

    virtual bool hasUnsavedWork() const = 0;
    // Asks the user; `quit` runs once the work is kept or dropped as chosen. Staying (the
    // dialog closed or cancelled) runs nothing.
    virtual void askBeforeQuit(std::function<void()> quit) = 0;

    // The pages of the root navigator (top first, with the editors inside them) that hold
    // unsaved work.
    static QList<UnsavedWork *> open();
    // Asks each of `pages` in turn; `quit` runs after the last one agreed. No page: at once.
    static void askEach(const QList<UnsavedWork *> &pages, std::function<void()> quit);
    // Whether the question of such a round is still open (a second close request asks nothing).
    static bool isAsking();
};
