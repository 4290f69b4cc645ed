#pragma once

#include "core/MyIcons.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QLabel;
class QWidget;
class PageNavigator;

// The screen half of the shared routines: wait overlay, notices, opening and replacing pages,
// the standard views, addresses and the clipboard. The logic half lives in core.
namespace Common {

// The main window and its root page stack; set once by the main window.
void setHost(QWidget *window, PageNavigator *navigator);
QWidget *hostWindow();
PageNavigator *navigator();

void wait(QWidget *context, const QString &text, bool canselable = true, bool showCircleProgress = true);
void dismissWait();

// A notice at the bottom of the window; it replaces the one shown before, at once. It sits
// above every shown widget that carries keepNoticesClear() (set true), such as a bottom tab
// bar, so that it covers none of their labels.
void showSnackBar(const QString &text, MyIcons::Kind icon = MyIcons::Kind::Info);
QWidget *currentSnackBar();
void keepNoticesClear(QWidget *widget);

// Pushes the page on the root stack; onResume runs once, after the page has closed.
void openActivity(QWidget *page, std::function<void()> onResume = {});
// Closes a page opened with openActivity, however the page decides to leave.
void closePage(QWidget *page);
void replaceStack(QWidget *page);
// The main screen on its first tab, and the welcome screen, as the shell builds them.
void setMainPageFactory(std::function<QWidget *()> make);
void setMustLoginPageFactory(std::function<QWidget *()> make);
void closeAllOpenMainPage();
void closeAllOpenMustLogin();
void closeNoPermission();

// A page on the light background with the theme's text colour, filling what it covers.
void lightPage(QWidget *page);

// A label in the widget font, bold at `pointSize` points.
QLabel *boldLabel(const QString &text, int pointSize, QWidget *parent = nullptr);

QWidget *emptyUi(const QString &title = QStringLiteral("موردی یافت نشد"), QWidget *extraWidget = nullptr);
QWidget *noPermissionUi();
QWidget *loading_screen(const QString &text);
// The retry view. Its × and Esc run onClose (without one the page is closed as an opened
// page); its button shows that it is trying again until tryAgainFailed() reports the next
// failure, and at least for a moment, so a failure that comes at once is still seen.
QWidget *tryAgain(const QString &text, std::function<void()> retry, std::optional<MyIcons::Kind> icon = std::nullopt,
                  const QString &page_title = {}, std::function<void()> onClose = {});
// The retry failed again: the view says why and can be tried once more.
void tryAgainFailed(QWidget *retryView, const QString &text);

// Opens the address in the system's application for it. Refused addresses, and addresses the
// system cannot open, are reported to onError with "Could not launch " and the address.
void openUrl(const QString &address, std::function<void(const QString &error)> onError = {});
// The opener used by openUrl; tests replace it.
void setUrlOpener(std::function<bool(const QUrl &)> opener);

void copyToClipboard(const QString &text);

int getScreenWidth(QWidget *context);
int getScreenHeight(QWidget *context);

} // namespace Common

namespace MyPadding {
QWidget *padding_all(QWidget *child, int amount);
// The child in the middle of a row with no margins: a stretch on each side takes the width the
// child's maximum leaves over; `sides` and `middle` are the stretch factors of the three.
QWidget *centred(QWidget *child, int sides = 1, int middle = 100);
} // namespace MyPadding
