#pragma once

#include <QWidget>

class QVBoxLayout;

// The block at the foot of a record's view: its business id (a double tap copies it) with the
// fiscal year of a yearly record, who inserted and who last edited it and when, whether it has
// reached the server, and for a deleted record a button that restores it. Built afresh from
// the row on every rebuild; at most 400 pixels wide.
class DocInformation : public QWidget
{
    Q_OBJECT
public:
    DocInformation(const QString &table, qint64 id, QWidget *parent = nullptr);

    // Reads the row again and rebuilds the block.
    void rebuild();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void askRestore();
    void clear();

    QString m_table;
    qint64 m_id;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_idRow = nullptr;
};
