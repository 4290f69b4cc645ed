#pragma once

#include "core/CustomHttpClient.h"

#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class ServerPage;

// A tile of the help lists: a rounded card on the theme's white with the accent ring while it
// has the focus; Enter or Space activates it, the arrows move the focus on.
class HelpTile : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    virtual void activate() = 0;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The one way the help screens load their content: the network is asked first (without one,
// the retry view "اتصال به اینترنت یافت نشد."); a 200 reply goes to `accept`, which answers
// false for a body it cannot read; a reply it cannot read and a connection that failed show the
// retry view with the general error; a time-out waits silently; another status shows the shared
// message with its code and keeps waiting. A reply after the page has gone touches nothing.
namespace HelpPages {

using Send = std::function<void(QObject *context, std::function<void(const HttpReply &)> done)>;

void load(ServerPage *page, const QString &retryTitle, Send send, std::function<bool(const QByteArray &)> accept,
          std::function<void()> again);

// Opens an address from a reply with the system's opener; an address it refuses (a scheme other
// than http, https or mailto) opens nothing and says so.
void openLink(const QString &address);

// A help page's content: named, on the page's look, its column without margins or spacing.
QWidget *page(const QString &name, QVBoxLayout **column);
// A page's body, centred across the rest of its column; the body keeps its own maximum width.
void addCentred(QVBoxLayout *column, QWidget *body);
// The page's scrolled list: a column of at most 720 pixels (its rows put into *rows) within
// `margins` of the list's inner page.
QScrollArea *listArea(const QString &name, const QString &innerName, const QMargins &margins, QVBoxLayout **rows);

} // namespace HelpPages
