#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

// The frame of the label and receipt print screens: the page's column with no margins under an
// app bar whose back arrow closes the page, Ctrl+P printing and Ctrl+S saving, and the focus
// taken once the page is shown. The actions run only while the page is there.
namespace PrintPageFrame {

QVBoxLayout *build(QWidget *page, const QString &title, const QString &barName, std::function<void()> print,
                   std::function<void()> save);

} // namespace PrintPageFrame
