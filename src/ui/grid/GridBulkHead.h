#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QIcon;
class QLabel;
class QPushButton;

// The head of a bulk grid's bulk bar, in the name column's place: the count of the selected
// rows in bold over a row of buttons that starts with the apply button, then the grid's own
// (a red bin that asks to delete the selected rows, the cross that clears the selection). While
// the name column is collapsed the count goes and the apply button keeps only its icon: as
// isCollapsed says, or, without it, while the head is narrower than kNarrowBelow. What the
// buttons do is the grid's.
class GridBulkHead : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 120;

    GridBulkHead(const QIcon &applyIcon, const QString &applyText, QWidget *parent = nullptr);
    // The head in the primary colour: "اعمال" on a filled button, the bin when asked, the grey
    // cross; its parts are named "bulk_bar_head", "bulk_bar_count", "bulk_bar_apply",
    // "bulk_bar_delete" and "bulk_bar_close".
    static GridBulkHead *filled(bool withDelete, QWidget *parent = nullptr);

    void setCount(const QString &text);
    QLabel *count() const { return m_count; }
    QPushButton *apply() const { return m_apply; }
    QAbstractButton *remove() const { return m_remove; } // none without a bin
    QAbstractButton *close() const { return m_close; }
    // A button after the ones before it in the row.
    void addButton(QWidget *button);
    // The bin and the cross, added to the row; their clicks come as deleteClicked / closeClicked.
    void addDelete(QAbstractButton *bin);
    void addClose(QAbstractButton *cross);

    std::function<bool()> isCollapsed;
    bool narrow() const { return m_narrow; }
    // Shows or hides the count and the apply button's text by the rule above.
    void follow();

signals:
    void applyClicked();
    void deleteClicked();
    void closeClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_count = nullptr;
    QPushButton *m_apply = nullptr;
    QAbstractButton *m_remove = nullptr;
    QAbstractButton *m_close = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QString m_applyText;
    bool m_narrow = false;
};
