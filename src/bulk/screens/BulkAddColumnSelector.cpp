/*
 * Offers the bulk product grid's columns in the shared chooser and turns the accepted keys back
 * into columns. show runs the dialog that make prepares and passes its choice through columnsOf; a
 * cancelled dialog yields none, which differs from an accepted empty list.
 */
#include "bulk/screens/BulkAddColumnSelector.h"

#include "ui/grid/GridColumnChooser.h"

#include <QScreen>
#include <QWidget>

GridColumnChooser *BulkAddColumnSelector::make(QWidget *parent, const QStringList &keys)
{
    QList<GridColumn> catalogue;
    for (const BAColumn &c : BAColumns::all())
        catalogue.append(c.toGrid());
    GridColumnChooser::Options options;
    options.title = QStringLiteral("کدام ستون‌ها نمایش داده شوند؟");
    options.subtitle = QString();
    options.note = QStringLiteral("ستون «نام کالا» همیشه نمایش داده می‌شود.");
    options.allowEmpty = true;
    for (const auto &[title, presetKeys] : BAColumns::presets())
        options.presets.append({title, presetKeys});
    // An empty key list counts as no choice yet and starts from the defaults.
    auto *dialog = new GridColumnChooser(catalogue, keys.isEmpty() ? BAColumns::defaultKeys() : keys, options, parent);
    dialog->setObjectName(QStringLiteral("BulkAddColumnSelector"));
    dialog->setLayoutDirection(Qt::RightToLeft);
    // A click outside leaves it open: only its buttons and Esc close it.
    dialog->setModal(true);
    QWidget *window = parent ? parent->window() : nullptr;
    const int height =
        window ? window->height() : (dialog->screen() ? dialog->screen()->availableSize().height() : 800);
    // 60% of the window's height, at least 320: 900 gives 540, while 500 gives 300 and is raised
    // to 320.
    dialog->resize(460, qMax(320, int(height * 0.6)));
    return dialog;
}

// Walks the catalogue, so the order of `keys` is ignored and unknown keys drop out.
QList<BAColumn> BulkAddColumnSelector::columnsOf(const QStringList &keys)
{
    QList<BAColumn> out;
    for (const BAColumn &c : BAColumns::all())
        if (keys.contains(c.key))
            out.append(c);
    return out;
}

std::optional<QList<BAColumn>> BulkAddColumnSelector::show(QWidget *parent, const QStringList &keys)
{
    GridColumnChooser *dialog = make(parent, keys);
    const bool ok = dialog->exec() == QDialog::Accepted;
    // Read before the delete, which keeps closed dialogs from piling up under the parent.
    const QStringList chosen = dialog->result();
    delete dialog;
    if (!ok)
        return std::nullopt;
    return columnsOf(chosen);
}
