#pragma once

#include "core/grid/GridColumnChoice.h"

#include <QDialog>
#include <QResizeEvent>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The dialog in which a bulk grid's columns are chosen: the catalogue by groups, searchable by
// title, with a toggle per group and one for all, and, where the grid has them, ready-made
// sets of columns and a note. The choice comes back in catalogue order.
class GridColumnChooser : public QDialog
{
    Q_OBJECT
public:
    struct Preset
    {
        QString title;
        QStringList keys;
    };
    struct Options
    {
        QString title = QStringLiteral("کدام ستون‌ها ویرایش شوند؟");
        QString subtitle = QStringLiteral("ستون‌های موردنیاز را انتخاب کنید");
        QString note;
        QList<Preset> presets;
        // Whether an empty choice may be confirmed (the grid then shows its name column only).
        bool allowEmpty = false;
    };

    GridColumnChooser(const QList<GridColumn> &catalogue, const QStringList &selected, const Options &options,
                      QWidget *parent = nullptr);

    // The chosen keys, or none when the dialog was cancelled.
    static std::optional<QStringList> choose(QWidget *parent, const QList<GridColumn> &catalogue,
                                             const QStringList &selected, const Options &options);

    GridColumnChoice &choice() { return m_choice; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *allButton() const { return m_all; }
    QStringList result() const { return m_choice.result(); }

    // Rebuilds the groups after the choice or the search changed.
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The count of chosen columns, with its words where the dialog has the room.
    void showCount();

    GridColumnChoice m_choice;
    QLabel *m_badge = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_groups = nullptr;
    QVBoxLayout *m_groupsLayout = nullptr;
    QPushButton *m_all = nullptr;
    QPushButton *m_confirm = nullptr;
    bool m_allowEmpty = false;
};
