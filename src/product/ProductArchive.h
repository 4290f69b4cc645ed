#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The archived products and variants: hidden from the products tab and the picker, kept in
// their tables with all their links. Reads what the user's `view_product` level lets through,
// in the products tab's order, and sets or clears the `archive` flag as user writes.
class ProductArchive
{
public:
    struct Row
    {
        qint64 productId = 0;
        qint64 skuId = 0; // 0 for a product row
        QString name;
        bool advanced = false;
        QString insertByUser;
        int score = 0;

        bool isVariant() const { return skuId > 0; }
        // The picker key of the row: "product<id>" or "sku<id>".
        QString key() const;
    };

    enum class Outcome { Done, Denied, Failed };

    // Reads the `view_product` level; at 0 nothing is ever read.
    ProductArchive();

    int viewRight() const { return m_viewRight; }
    int order() const { return m_order; }

    // Products first, then variants, each in the order code's order; code 3 mixes both by name.
    void loadData();
    // The name alone is searched: codes and barcodes find nothing.
    void filter(const QString &searchText);
    QString lastSearch() const { return m_lastSearch; }

    const QList<Row> &fullList() const { return m_full; }
    const QList<Row> &shownList() const { return m_shown; }

    // Takes one row out of the archive. Denied (nothing written) when the user may not edit the
    // row's product.
    Outcome restore(const Row &row, QString *error = nullptr);
    // Archives the picked products and variants, all in one unit of work with one
    // synchronisation run; when the user may not edit any one of them, none is written.
    static Outcome archive(const QStringList &keys, QString *error = nullptr);
    // Sets the flag of every key, or of none when any key is one the user may not edit.
    static Outcome setArchived(const QStringList &keys, bool archived, QString *error = nullptr);

    // "تعداد کالاهای آرشیو‌شده: " and the number of every archived row the user may see.
    QString countLine() const;

private:
    int m_viewRight = 0;
    int m_order = 1;
    QString m_lastSearch;
    QList<Row> m_full;
    QList<Row> m_shown;
};
