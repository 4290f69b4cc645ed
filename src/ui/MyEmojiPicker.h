#pragma once

#include "core/EmojiList.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QTabBar;

// A full screen on which the user picks one emoji: recent ones first, then the categories of
// the system's emoji list, a search by English name, and a backspace for the search.
class MyEmojiPicker : public QWidget
{
    Q_OBJECT
public:
    explicit MyEmojiPicker(std::function<void(const QString &emoji)> onEmojiSelected, QWidget *parent = nullptr);

    static constexpr int maxRecents = 28;
    static QStringList recents();

    QListWidget *grid() const { return m_grid; }
    QLineEdit *searchField() const { return m_search; }
    QTabBar *categories() const { return m_tabs; }
    void choose(const QString &emoji);

private:
    void showCategory(int tab);
    void showSearch(const QString &text);

    std::function<void(const QString &)> m_onSelected;
    QList<EmojiEntry> m_all;
    QStringList m_groups;
    QTabBar *m_tabs = nullptr;
    QListWidget *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
};
