#pragma once

#include <QString>

class QScrollArea;
class QWidget;

// The frame of the database screens: the page on the theme's background, the titled app bar
// whose arrow closes the screen, and below it a scrolling area that the screen fills.
QScrollArea *makeTitledPage(QWidget *page, const QString &objectName, const QString &title);

// Puts the screen's new content into its area; the old one (which may hold the button whose
// click asked for it) goes later.
void replaceContent(QScrollArea *area, QWidget *content);
