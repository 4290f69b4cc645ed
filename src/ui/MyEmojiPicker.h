#pragma once

#include "core/EmojiList.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabBar;
class QTimer;

// A full screen on which the user picks one emoji: recent ones first, then the categories of
// the system's emoji list in ten columns, a search by English name, and a backspace for the
// search. An emoji that comes in skin tones carries a small mark; holding it (or a right
// click) offers its tones.
class MyEmojiPicker : public QWidget
{
    Q_OBJECT
public:
    explicit MyEmojiPicker(std::function<void(const QString &emoji)> onEmojiSelected, QWidget *parent = nullptr);

    static constexpr int maxRecents = 28;
    static constexpr int columns = 10;
    static constexpr int emojiSize = 35;
    static QStringList recents();

    QListWidget *grid() const { return m_grid; }
    QLineEdit *searchField() const { return m_search; }
    QTabBar *categories() const { return m_tabs; }
    void choose(const QString &emoji);

    // The tones of an emoji (without the emoji itself); empty when it has none.
    QStringList tonesOf(const QString &emoji) const { return m_tones.value(emoji); }
    // Opens the row of the item's emoji and its tones; the open row, or null.
    void showTones(QListWidgetItem *item);
    QFrame *tonePopup() const { return m_tonePopup; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCategory(int tab);
    void showSearch(const QString &text);
    void addItem(const QString &emoji);
    void fitColumns();

    std::function<void(const QString &)> m_onSelected;
    QList<EmojiEntry> m_all;
    QStringList m_groups;
    QHash<QString, QStringList> m_tones;
    QTabBar *m_tabs = nullptr;
    QListWidget *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QTimer *m_hold = nullptr;
    QListWidgetItem *m_pressed = nullptr;
    bool m_held = false;
    QPointer<QFrame> m_tonePopup;
};
