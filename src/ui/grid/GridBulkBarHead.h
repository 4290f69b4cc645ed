#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The head of a bulk grid's bulk bar, in the name column's place: the count of the selected
// rows over the apply button (its text, or only its icon while the name column is narrow), an
// optional red bin that asks to delete the selected rows, and the cross that clears the
// selection. What the buttons do is the grid's.
class GridBulkBarHead : public QWidget
{
    Q_OBJECT
public:
    // Narrower than this, the count goes and the apply button keeps only its icon.
    static constexpr int kNarrowBelow = 120;

    explicit GridBulkBarHead(bool withDelete, QWidget *parent = nullptr);

    void setCount(const QString &text);
    QLabel *count() const { return m_count; }
    QPushButton *apply() const { return m_apply; }
    QPushButton *remove() const { return m_remove; } // none without the bin
    QPushButton *close() const { return m_close; }
    bool narrow() const { return m_narrow; }

signals:
    void applyClicked();
    void deleteClicked();
    void closeClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();

    QLabel *m_count = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_close = nullptr;
    bool m_narrow = false;
};
