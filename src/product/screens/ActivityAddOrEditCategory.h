#pragma once

#include <QList>
#include <QWidget>

class MyEditText;
class QVBoxLayout;
class TextController;

// One main group and its sub-groups on one form. Removing a sub-group's row removes it at
// once; everything else is written by the save.
class ActivityAddOrEditCategory : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditCategory(qint64 groupId, QWidget *parent = nullptr);

    struct Row
    {
        TextController *text;
        qint64 id; // 0: not stored yet
    };

    void save();
    void addRow();
    void askRemoveRow(int index);
    void askRemoveGroup();

    bool isEdit() const { return m_edit; }
    TextController *mainName() const { return m_mainName; }
    const QList<Row> &rows() const { return m_rows; }
    QList<MyEditText *> rowFields() const { return m_rowFields; }
    QWidget *deleteGroupButton() const { return m_delete; }

private:
    void redrawRows();

    qint64 m_id;
    bool m_edit = false;
    TextController *m_mainName;
    QList<Row> m_rows;
    QList<MyEditText *> m_rowFields;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_delete = nullptr;
};
