#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QMenu;
class QHBoxLayout;

// The account bar's drop-down: closed, it shows the signed-in account's entry; open, every
// saved account and last the add-account entry ("0"). Choosing an entry hands its value to the
// change routine, even when it is the entry already shown (the screen decides).
class DashboardAccountSelector : public QWidget
{
    Q_OBJECT
public:
    using ViewMaker = std::function<QWidget *(const QString &userName, const QString &storeName)>;

    DashboardAccountSelector(ViewMaker makeView, std::function<void(const QString &)> onChange,
                             QWidget *parent = nullptr);

    // The entries' values in their order.
    QStringList values() const { return m_values; }
    QString currentValue() const { return m_current; }
    void choose(const QString &value);
    void openList();
    QMenu *list() const { return m_menu; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ViewMaker m_makeView;
    std::function<void(const QString &)> m_onChange;
    QStringList m_values;
    QString m_current;
    QMenu *m_menu = nullptr;
};
