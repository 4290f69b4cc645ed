#pragma once

#include "bulk/BARow.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class _ActivityBulkAddState;

// The findings of one check of the product grid's rows: errors stop the save, warnings are
// asked about. One message per cell key ("rowKey|col"); the order lists keep the order in which
// the cells were first marked.
struct BAFindings
{
    QStringList errorList; // every error text in the order found (a duplicate's text once)
    QMap<QString, QString> errors;
    QMap<QString, QString> warnings;
    QStringList errorOrder;
    QStringList warnOrder;

    void addErr(const QString &cellKey, const QString &text, bool listed = true);
    void addWarn(const QString &cellKey, const QString &text);
};

// The live names, product codes, variant codes and barcodes of the stored products and
// variants that the page asks about, read in one pass over each table per check (a look-up of
// its own for each value would scan the table every time). A value maps to the id of its one
// holder, or to -1 when several rows hold it, so that "held by a row other than this id" is
// answered as the single look-ups answer it.
class BAStoredValues
{
public:
    // The page's values worth looking for; only those are kept.
    void want(const QString &value);
    void reserve(qsizetype values) { m_wanted.reserve(values); }
    // Reads the tables; a table that cannot be read is written to the debug log under its
    // checks' names and answers no for everything.
    void load();
    bool nameExists(const QString &name) const { return m_names.contains(name); }
    bool productCodeExists(const QString &code, qint64 exceptId) const { return held(m_productCodes, code, exceptId); }
    bool skuCodeExists(const QString &code, qint64 exceptId) const { return held(m_skuCodes, code, exceptId); }
    bool productBarcodeExists(const QString &code, qint64 exceptId) const
    {
        return held(m_productBarcodes, code, exceptId);
    }
    bool skuBarcodeExists(const QString &code, qint64 exceptId) const { return held(m_skuBarcodes, code, exceptId); }

private:
    static bool held(const QHash<QString, qint64> &set, const QString &value, qint64 exceptId);
    void note(QHash<QString, qint64> &set, QByteArrayView value, qint64 id) const;
    // Whether a stored value may be one of the wanted: a bit per quick hash of the wanted
    // values, so that most stored values are passed over without hashing them whole.
    bool mayWant(QByteArrayView value) const;
    QSet<QByteArray> m_wanted;
    std::vector<quint64> m_quick;
    QHash<QString, qint64> m_names;
    QHash<QString, qint64> m_productCodes;
    QHash<QString, qint64> m_skuCodes;
    QHash<QString, qint64> m_productBarcodes;
    QHash<QString, qint64> m_skuBarcodes;
};

// The rules of the product grid's rows before they are written: names, codes and barcodes
// against the page and the stored products, variants of advanced products, prices, expiry,
// sub units, and every number and text a product form's field would refuse.
class BAValidation
{
public:
    explicit BAValidation(const _ActivityBulkAddState &state) : m_s(state) { }
    // The rows in the grid's order (any subset of its rows), against the stored catalogue unless
    // withStored is off (the writes repeat the page's and the fields' rules of the check the
    // save has just made, without reading the catalogue again).
    BAFindings validate(const QList<BARow *> &rows, bool withStored = true) const;

    static QString rowPrefix(int n) { return QStringLiteral("ردیف ") + QString::number(n) + QStringLiteral(": "); }

private:
    const _ActivityBulkAddState &m_s;
};
