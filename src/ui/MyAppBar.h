#pragma once

#include "core/SearchSource.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

// The bar at the top of a screen: the titled form (type 1: close arrow, title, buttons) or the
// search form (a title that gives way to a search field with stored-keyword suggestions and,
// on the person and product lists, chips of the most viewed records).
class MyAppBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        int type = 0;
        QString title;
        std::optional<QString> desc;
        QList<QWidget *> btns;
        std::function<void()> onClose;
        QString initialText; // the search text the list screen kept
        QString hintText;
        std::function<void()> mChange;
        // The screen's context name: the key of its stored keywords.
        std::optional<QString> className;
        // What the search offers; when left empty, the installed source for className.
        std::shared_ptr<SearchSource> source;
        // Set inside a frame with a side menu: a menu button opens it, and the bar receives the
        // synchronisation's status texts.
        std::function<void()> openSideMenu;
    };

    explicit MyAppBar(const Options &options, QWidget *parent = nullptr);
    ~MyAppBar() override;

    // Opens the view screen of a person or product chip; installed by those screens.
    using RecordViewOpener = std::function<void(const QString &table, qint64 id)>;
    static void setRecordViewOpener(RecordViewOpener opener);

    QString text() const;
    void setText(const QString &text);
    bool isSearchOpen() const { return m_open; }
    void toggleSearch();
    // Opens the search unless it is open and gives its field the focus once the current event
    // is done, so that typing searches at once.
    void openSearchFocused();
    QString desc() const { return m_opt.desc.value_or(QString()); }

    QLineEdit *searchField() const { return m_field; }
    QToolButton *searchToggle() const { return m_toggle; }
    QToolButton *clearButton() const { return m_clear; }
    QLabel *statusLine() const { return m_status; }
    QFrame *suggestionPanel() const { return m_panel; }
    QStringList offered() const { return m_offered; }
    int highlighted() const { return m_highlight; }
    QList<QWidget *> chips() const { return m_chips; }
    bool buttonsShown() const;
    void chooseKeyword(const QString &keyword);
    void deleteKeyword(const QString &keyword);

    QSize sizeHint() const override { return {QWidget::sizeHint().width(), 56}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    // The bar's own icons take its text colour where it paints its own background (the main
    // tabs' primary colour), else the theme's.
    QColor iconColor() const;
    void tintIcons();
    void workOutKeywords(const QString &text);
    void updatePanel();
    void buildPanel();
    void setDesc(const QString &desc);

    Options m_opt;
    std::shared_ptr<SearchSource> m_source;
    bool m_open = false;
    bool m_clearShown = false;
    bool m_suggest = true;
    bool m_focusedOnce = false;
    QStringList m_offered;
    int m_highlight = -1;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_start = nullptr;
    QToolButton *m_toggle = nullptr;
    QToolButton *m_clear = nullptr;
    QList<QWidget *> m_btns;
    QPointer<QFrame> m_panel;
    QListWidget *m_keywordList = nullptr;
    QList<QWidget *> m_chips;
};
