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
class TextController;

class MyEmojiPicker : public QWidget
{
    Q_OBJECT
public:
    // The texts and the frame of the picker; by default the whole screen with English names.
    struct Options
    {
        bool appBar = true;
        bool closeOnChoose = true; // false: the picker stays, as part of a larger page
        QString recentsLabel = QStringLiteral("Recents");
        QString searchHint = QStringLiteral("Search");
        // One tab per entry: its name and the groups of the emoji list it shows; empty gives
        // one tab per group of the list, under the list's own name.
        QList<QPair<QString, QStringList>> categories{};
    };

    explicit MyEmojiPicker(std::function<void(const QString &emoji)> onEmojiSelected, QWidget *parent = nullptr);
    MyEmojiPicker(std::function<void(const QString &emoji)> onEmojiSelected, Options options,
                  QWidget *parent = nullptr);

    static constexpr int maxRecents = 28;
    static constexpr int columns = 10;
    static constexpr int emojiSize = 35;
    static QStringList recents();
    // The picker opened as a page: the chosen emoji goes into the field and the page closes.
    static void openFor(TextController *field);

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
    Options m_options;
    QList<QStringList> m_groups; // per tab after the recent one
    QHash<QString, QStringList> m_tones;
    QTabBar *m_tabs = nullptr;
    QListWidget *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QTimer *m_hold = nullptr;
    QListWidgetItem *m_pressed = nullptr;
    bool m_held = false;
    QPointer<QFrame> m_tonePopup;
};
