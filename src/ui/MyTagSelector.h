#pragma once

#include "ui/MyTag.h"

#include <QList>
#include <QWidget>

#include <functional>

class MyExpandLayout;

// The product-tag chooser: the caller's tags as chips that tick on a press, a long press that
// edits a tag, and a button that adds one. The ticks live in the caller's records.
class MyTagSelector : public QWidget
{
    Q_OBJECT
public:
    MyTagSelector(QList<Tags> *tags, std::function<void()> onRefresh, bool selectMode, bool isSearch,
                  QWidget *parent = nullptr);

    // The tag editor screen for a tag id (0 for a new tag); installed by the product catalogue.
    using EditorFactory = std::function<QWidget *(qint64 id)>;
    static void setTagEditorFactory(EditorFactory factory);

    void redraw();
    QList<MyTag *> chips() const { return m_chips; }
    QWidget *notFoundLine() const { return m_notFound; }
    QWidget *addButton() const { return m_add; }

private:
    void openEditor(qint64 id);

    QList<Tags> *m_tags;
    std::function<void()> m_onRefresh;
    bool m_selectMode;
    bool m_isSearch;
    QWidget *m_flowHost = nullptr;
    QWidget *m_notFound = nullptr;
    QWidget *m_add = nullptr;
    QList<MyTag *> m_chips;
};
