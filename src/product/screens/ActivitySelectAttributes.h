#pragma once

#include "product/AttributeEditing.h"

#include <QList>
#include <QWidget>

#include <functional>

class MyAppBar;
class QPushButton;
class QVBoxLayout;

// Chooses the attributes an advanced product's variants use. It edits the caller's own list at
// once; the apply button hands that list back, leaving any other way answers nothing.
class ActivitySelectAttributes : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QList<qint64> &ids)>;

    // The list must outlive the page (the caller's editor, under it on the stack).
    ActivitySelectAttributes(Callback onApply, QList<qint64> &selectedVariableArray, QWidget *parent = nullptr);
    // Pushes the picker on the root stack and returns at once.
    static void select(Callback onApply, QList<qint64> &selectedVariableArray);

    void loadAttributes();
    void filter();
    void toggle(qint64 id);
    void apply();
    void newAttribute();
    void openEditor(qint64 id, bool isColor);

    const QList<AttributeEditing::Item> &shown() const { return m_shown; }
    MyAppBar *appBar() const { return m_bar; }
    QPushButton *applyButton() const { return m_apply; }
    QWidget *listHost() const { return m_listHost; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();

    Callback m_onApply;
    QList<qint64> &m_chosen;
    QList<AttributeEditing::Item> m_all;
    QList<AttributeEditing::Item> m_shown;
    MyAppBar *m_bar = nullptr;
    QWidget *m_listHost = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_apply = nullptr;
};
