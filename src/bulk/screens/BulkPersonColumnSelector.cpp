/*
 * Turns the offered person columns and the ready-made sets into the grid chooser's own types, then
 * returns that chooser modal and sized but not opened, so the caller shows it and listens for its
 * result.
 */
#include "bulk/screens/BulkPersonColumnSelector.h"

#include "ui/grid/GridColumnChooser.h"

#include <QScreen>
#include <QWidget>

GridColumnChooser *BulkPersonColumnSelector::make(QWidget *parent, const QList<BPColumn> &offered,
                                                  const QStringList &keys)
{
    QList<GridColumn> catalogue;
    for (const BPColumn &c : offered)
        catalogue.append(c.toGrid());
    GridColumnChooser::Options options;
    options.title = QStringLiteral("کدام ستون‌ها نمایش داده شوند؟");
    options.subtitle = QString();
    options.note = QStringLiteral("ستون «نام شخص» همیشه نمایش داده می‌شود.");
    options.allowEmpty = true;
    options.search = false;
    options.groupToggles = false;
    options.noneTitle = QString();
    for (const auto &[title, presetKeys] : BPColumns::presets())
        options.presets.append({title, presetKeys});
    auto *dialog = new GridColumnChooser(catalogue, keys, options, parent);
    dialog->setObjectName(QStringLiteral("BulkPersonColumnSelector"));
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setModal(true);
    QWidget *window = parent ? parent->window() : nullptr;
    // The height is 55% of the parent's window, else of the screen's free area, else of 800. A
    // window 1000 high gives 550; one 500 high gives 275, which the floor raises to 320.
    const int height =
        window ? window->height() : (dialog->screen() ? dialog->screen()->availableSize().height() : 800);
    dialog->resize(460, qMax(320, int(height * 0.55)));
    return dialog;
}
