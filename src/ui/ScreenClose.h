#pragma once

class QWidget;

// Pops the page that holds `context` from its navigator; a frame outside any navigator closes
// its window.
void closeScreenOf(QWidget *context);
