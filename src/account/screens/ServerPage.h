#pragma once

#include "core/MyIcons.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMargins;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The frame of a screen whose content comes from the server: the waiting view, the retry view
// that replaces the whole screen, or the content, one at a time.
class ServerPage : public QWidget
{
    Q_OBJECT
public:
    explicit ServerPage(QWidget *parent = nullptr);

    void showLoading(const QString &text = QStringLiteral("درحال دریافت اطلاعات"));
    // The retry view; its button takes the view away and runs `retry`.
    void showRetry(const QString &text, MyIcons::Kind icon, const QString &title, std::function<void()> retry);
    // The page takes the content over and drops the one before.
    void showContent(QWidget *content);

    bool retryShown() const { return m_retry; }
    bool loadingShown() const;
    QWidget *content() const { return m_content; }

    // A floating button with an icon and a text at the lower end corner of `page`, staying
    // there as the page changes size.
    static QPushButton *floatingButton(QWidget *page, MyIcons::Kind icon, const QString &text, const QString &tip);

protected:
    // Makes `area` a frameless, resizing scroll area and returns its content: a prepared page
    // named `contentName` with the column (these margins and spacing) in `*column`. The caller
    // sets the content into the area once the column is filled.
    static QWidget *scrolledContent(QScrollArea *area, const QString &contentName, const QMargins &margins, int spacing,
                                    QVBoxLayout **column);

private:
    void drop(QPointer<QWidget> &w);

    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_retry;
    QPointer<QWidget> m_content;
};
