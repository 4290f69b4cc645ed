/*
 * Finds the pages with unsaved work and puts their questions one after another before the program
 * quits. open walks the navigator, askEach turns the pages into guarded widget pointers, and
 * askFrom moves on only when a page calls the function it was given. A page that never calls it
 * ends the round, and quit does not run.
 */
#include "ui/UnsavedWork.h"

#include "ui/MyNavi.h"
#include "ui/MyPopup.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<MyPopupDialog> &openQuestion()
{
    static QPointer<MyPopupDialog> question;
    return question;
}

void collect(QWidget *page, QList<UnsavedWork *> &out)
{
    if (auto *work = dynamic_cast<UnsavedWork *>(page); work && work->hasUnsavedWork())
        out.append(work);
    // The search covers all depths, so editors nested inside a page are found after the page
    // itself.
    for (QWidget *child : page->findChildren<QWidget *>()) {
        if (auto *work = dynamic_cast<UnsavedWork *>(child); work && work->hasUnsavedWork())
            out.append(work);
    }
}

// The pages asked so far may have gone by the time the next question is due (a saved draft
// closes its page): each is looked up again through its widget.
void askFrom(QList<QPointer<QWidget>> widgets, int at, std::function<void()> quit)
{
    while (at < widgets.size()) {
        // Pages that are gone or have nothing left to save are skipped without a question.
        auto *work = widgets[at] ? dynamic_cast<UnsavedWork *>(widgets[at].data()) : nullptr;
        if (work && work->hasUnsavedWork()) {
            openQuestion() = nullptr;
            work->askBeforeQuit([widgets, at, quit] { askFrom(widgets, at + 1, quit); });
            // The topmost popup is taken for the page's question, so askBeforeQuit must show its
            // dialog before it returns.
            openQuestion() = MyPopup::topmost();
            return;
        }
        ++at;
    }
    if (quit)
        quit();
}

} // namespace

QList<UnsavedWork *> UnsavedWork::open()
{
    QList<UnsavedWork *> out;
    MyNavi *navi = MyNavi::navi();
    if (!navi)
        return out;
    for (int i = navi->count() - 1; i >= 0; --i)
        collect(navi->widget(i), out);
    return out;
}

void UnsavedWork::askEach(const QList<UnsavedWork *> &pages, std::function<void()> quit)
{
    QList<QPointer<QWidget>> widgets;
    for (UnsavedWork *work : pages) {
        // An entry that is not a widget cannot be guarded and is left out of the round.
        if (auto *w = dynamic_cast<QWidget *>(work))
            widgets.append(w);
    }
    askFrom(widgets, 0, std::move(quit));
}

bool UnsavedWork::isAsking()
{
    const QPointer<MyPopupDialog> &q = openQuestion();
    return q && !q->isDismissed();
}
