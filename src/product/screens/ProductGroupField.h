#pragma once

#include <QList>
#include <QWidget>

class FlowLayout;
class MyEditText;

// The read-only field "گروه کالا" of the product editors: the chosen main group, sub-group and
// tags as chips; a tap opens the group and tag picker, whose answer replaces the three.
class ProductGroupField : public QWidget
{
    Q_OBJECT
public:
    ProductGroupField(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags, QWidget *parent = nullptr);

    qint64 mainGroup() const { return m_main; }
    qint64 subGroup() const { return m_sub; }
    QList<qint64> tags() const { return m_tags; }
    // What the picker answers.
    void setGroups(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags);
    void openPicker();

private:
    void rebuildChips();

    qint64 m_main = 0;
    qint64 m_sub = 0;
    QList<qint64> m_tags;
    FlowLayout *m_chips = nullptr;
};
