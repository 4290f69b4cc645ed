/*
 * Shows the signed-in account as a closed entry and opens a menu with the saved accounts and a
 * final add-account entry, whose value is "0". The constructor reads the accounts and builds both
 * parts, asking makeView for a separate widget each time because a widget can have just one
 * parent. A tap in the menu closes it and passes the entry's value to onChange; the closed entry
 * itself is not altered here.
 */
#include "lists/screens/DashboardAccountSelector.h"

#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace {

// One entry of the open list: the entry's view, tappable.
class EntryRow : public QWidget
{
public:
    EntryRow(QWidget *view, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which the highlight in
        // paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(12, 6, 12, 6);
        h->addWidget(view, 1);
        setMinimumHeight(48);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Acts on release inside the row, so a press can be cancelled by dragging off it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter p(this);
        p.fillRect(rect(), MyColors::withAlpha(MyColors::text_always_white(), 0.12));
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

DashboardAccountSelector::DashboardAccountSelector(ViewMaker makeView, std::function<void(const QString &)> onChange,
                                                   QWidget *parent)
    : QWidget(parent), m_makeView(std::move(makeView)), m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("accountSelector"));
    setCursor(Qt::PointingHandCursor);
    m_current = Login::getLoginUserName();
    QString currentStore;
    for (const Account &a : Login::getAccountsArray()) {
        m_values << a.userName;
        // The first matching account with a store name supplies it; later matches are ignored.
        if (a.userName == m_current && currentStore.isEmpty())
            currentStore = a.storeName;
    }
    m_values << QStringLiteral("0");

    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(4, 0, 4, 0);
    h->setSpacing(4);
    // Closed: the signed-in account's entry (the add-account entry when it is not saved).
    QWidget *shown = m_values.contains(m_current) && !m_current.isEmpty() && m_current != QLatin1String("0")
                         ? m_makeView(m_current, currentStore)
                         : m_makeView(QStringLiteral("0"), QString());
    // Clicks pass through the entry and the arrow to this widget, whose release handler opens the
    // list.
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(shown, 1);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(MyIcons::icon(MyIcons::Kind::ExpandMore, MyColors::text_always_white(), 20).pixmap(20, 20));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(arrow);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("accountSelectorList"));
    m_menu->setLayoutDirection(Qt::RightToLeft);
    m_menu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: none; }").arg(MyColors::color_primary().name()));
    // Paired with m_values by position, which relies on both reads giving the same order. With two
    // accounts there are three values, and index 2, the add-account entry, gets an empty store
    // name.
    QList<Account> accounts = Login::getAccountsArray();
    for (int i = 0; i < m_values.size(); ++i) {
        const QString value = m_values[i];
        const QString store = i < accounts.size() ? accounts[i].storeName : QString();
        auto *action = new QWidgetAction(m_menu);
        // The action takes ownership of the row and the menu owns the action. The row handles the
        // mouse itself, so the menu has to be closed by hand before the choice is reported.
        action->setDefaultWidget(new EntryRow(m_makeView(value, store), [this, value] {
            m_menu->close();
            choose(value);
        }));
        m_menu->addAction(action);
    }
}

void DashboardAccountSelector::choose(const QString &value)
{
    if (m_onChange)
        m_onChange(value);
}

void DashboardAccountSelector::openList()
{
    // At least as wide as the closed entry but not under 220: an entry of 180 gives 220, one of
    // 300 gives 300.
    m_menu->setMinimumWidth(qMax(width(), 220));
    // The anchor is this widget's bottom right corner in screen coordinates. popup() returns at
    // once, and the choice arrives later through the row's callback.
    m_menu->popup(mapToGlobal(QPoint(width(), height())));
}

void DashboardAccountSelector::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openList();
}
