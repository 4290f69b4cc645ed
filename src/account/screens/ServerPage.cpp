/*
 * Switches one page between a loading view, a retry view and content, all held in one stacked
 * layout. Each of the show methods first drops the retry view, and showContent() also replaces the
 * earlier content; the loading view is made once and reused. Two helpers build a button that stays
 * in a corner and a scrollable content column.
 */
#include "account/screens/ServerPage.h"

#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/PageLook.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Keeps a floating button at the lower end corner of its page.
class CornerKeeper : public QObject
{
public:
    // Owned by the button, so the filter on the page ends when the button is deleted.
    CornerKeeper(QPushButton *button, QWidget *page) : QObject(button), m_button(button), m_page(page)
    {
        page->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_page && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
            place();
        return false;
    }

private:
    void place()
    {
        m_button->adjustSize();
        const int margin = 16;
        // The end of a right-to-left page is its left side.
        const bool rtl = m_page->layoutDirection() == Qt::RightToLeft;
        // With a page 400 wide and a button 100 wide, x is 284 left to right and 16 right to left.
        const int x = rtl ? margin : m_page->width() - m_button->width() - margin;
        m_button->move(x, m_page->height() - m_button->height() - margin);
        m_button->raise();
    }
    QPushButton *m_button;
    QWidget *m_page;
};

} // namespace

ServerPage::ServerPage(QWidget *parent) : QWidget(parent)
{
    // The theme's background and text colour for everything on the page (the screen names itself).
    PageLook::prepare(this, QStringLiteral("serverPage"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

// Deletion waits for the event loop, so the view is hidden at once and the pointer cleared,
// letting a new view take its place now.
void ServerPage::drop(QPointer<QWidget> &w)
{
    if (!w)
        return;
    m_stack->removeWidget(w);
    w->hide();
    w->deleteLater();
    w = nullptr;
}

// The text counts only when the view is made; later calls show the first one again.
void ServerPage::showLoading(const QString &text)
{
    drop(m_retry);
    if (!m_loading) {
        m_loading = Common::loading_screen(text);
        m_loading->setObjectName(QStringLiteral("serverPageLoading"));
        m_stack->addWidget(m_loading);
    }
    m_stack->setCurrentWidget(m_loading);
}

bool ServerPage::loadingShown() const { return m_loading && m_stack->currentWidget() == m_loading; }

void ServerPage::showRetry(const QString &text, MyIcons::Kind icon, const QString &title, std::function<void()> retry)
{
    drop(m_retry);
    QPointer<ServerPage> self(this);
    m_retry = Common::tryAgain(
        text,
        [self, retry] {
            // Deferred: the button that was clicked belongs to the view that goes away.
            QMetaObject::invokeMethod(
                self,
                [self, retry] {
                    if (!self)
                        return;
                    // Dropped before retry() runs; the other way round, a new retry view that it
                    // put up would be the one removed.
                    self->drop(self->m_retry);
                    if (retry)
                        retry();
                },
                Qt::QueuedConnection);
        },
        icon, title,
        [self] {
            if (self)
                Common::closePage(self);
        });
    m_retry->setObjectName(QStringLiteral("serverPageRetry"));
    m_stack->addWidget(m_retry);
    m_stack->setCurrentWidget(m_retry);
}

// The content must be a different widget from the one held so far, which is scheduled for deletion
// here.
void ServerPage::showContent(QWidget *content)
{
    drop(m_retry);
    drop(m_content);
    m_content = content;
    m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
}

QPushButton *ServerPage::floatingButton(QWidget *page, MyIcons::Kind icon, const QString &text, const QString &tip)
{
    QPushButton *b = PageLook::pillButton(page, text, icon);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    new CornerKeeper(b, page);
    return b;
}

// The content is returned without being set in the area, which is left to the caller; column
// receives its layout and must not be null.
QWidget *ServerPage::scrolledContent(QScrollArea *area, const QString &contentName, const QMargins &margins,
                                     int spacing, QVBoxLayout **column)
{
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    PageLook::prepare(content, contentName);
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(margins);
    (*column)->setSpacing(spacing);
    return content;
}
