/*
 * Opens the chooser for the bulk editor's columns and turns the keys it gives back into column
 * records. The catalogue and the ticked keys are first cut down to what the account may see, and
 * the chooser is built from both. When it finishes, the same catalogue is filtered by the chosen
 * keys, and the caller's callback then runs from the event loop.
 */
#include "bulk/screens/BulkEditColumnSelector.h"

#include "account/Access.h"
#include "bulk/BEGridColumns.h"
#include "ui/grid/GridColumnChooser.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace BulkEditColumnSelector {

bool isBuyPriceKey(const QString &key)
{
    return key == QLatin1String("buy_price") || key == QLatin1String("buy_price_sub");
}

bool mayShowBuyPrices() { return Access::getValue(QStringLiteral("view_buy_price")) > 0; }

GridColumnChooser *show(QWidget *context, bool hasProductRows, bool hasSkuRows, const QStringList &keys,
                        std::function<void(std::optional<QList<BEColumn>>)> done)
{
    QList<BEColumn> catalogue = BEColumns::all(hasProductRows, hasSkuRows);
    QStringList ticked = keys.isEmpty() ? BEColumns::defaultKeys() : keys;
    // Buy prices only for an account that may see some.
    if (!mayShowBuyPrices()) {
        // Both lists are filtered, since the keys passed in may still name a buy-price column that
        // the catalogue no longer offers.
        catalogue.removeIf([](const BEColumn &c) { return isBuyPriceKey(c.key); });
        ticked.removeIf([](const QString &key) { return isBuyPriceKey(key); });
    }
    GridColumnChooser::Options o; // the editor's title and subtitle are the chooser's own
    auto *dialog =
        new GridColumnChooser(BEGridColumns::of(catalogue), ticked, o, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // The screen less 24 on each axis, at most 620 × 720.
    const QScreen *screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize avail = screen->availableSize();
        // With 1000 × 700 available this gives 620 × 676; the lower bound keeps a tiny screen from
        // giving a negative size.
        dialog->resize(qBound(0, avail.width() - 24, 620), qBound(0, avail.height() - 24, 720));
    }
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, catalogue, done](int code) {
        // Stays without a value on cancel, whereas accepting with nothing ticked gives an empty
        // list.
        std::optional<QList<BEColumn>> result;
        if (code == QDialog::Accepted) {
            const QStringList chosen = dialog->result();
            QList<BEColumn> cols;
            for (const BEColumn &c : catalogue)
                if (chosen.contains(c.key))
                    cols.append(c);
            result = cols;
        }
        // Queued, so `done` runs after the handlers of `finished` have returned; it uses copies
        // and no longer needs the dialog.
        if (done)
            QTimer::singleShot(0, qApp, [done, result] { done(result); });
    });
    dialog->open();
    dialog->searchField()->setFocus();
    return dialog;
}

} // namespace BulkEditColumnSelector
