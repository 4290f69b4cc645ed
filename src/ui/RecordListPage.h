#pragma once

#include "ui/RecordListFrame.h"

#include <QWidget>

class MyAppBar;
class QListView;
class QPushButton;

// A record list's page on its frame: the refusal shown in place of the list to a user without
// the right, the search bar, the frame with its rows and the floating button of a new record,
// and what is asked of them from outside the page.
class RecordListPage : public QWidget
{
    Q_OBJECT
public:
    bool showsNoAccess() const { return m_noAccess; }
    bool showsEmpty() const { return m_rows && m_rows->showsEmpty(); }
    MyAppBar *appBar() const { return m_bar; }
    QListView *view() const { return m_rows ? m_rows->view() : nullptr; }
    QPushButton *newButton() const { return m_add; }

protected:
    using QWidget::QWidget;

    bool m_noAccess = false;
    MyAppBar *m_bar = nullptr;
    RecordListFrame *m_rows = nullptr;
    QPushButton *m_add = nullptr;
};
