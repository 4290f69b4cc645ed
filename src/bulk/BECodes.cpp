/*
 * Builds EAN-13 barcodes and prefixed product codes, finds the next number to use and tells
 * whether a value is taken. The numbering and the Taken snapshots share beCodesScan, which hands
 * the first column of a query to a callback row by row; the single tests ask Product and SKU
 * instead. Rows whose remove is not 0 are left out of every scan here. Read errors are logged
 * rather than thrown, so an answer may rest on a partial read.
 */
#include "bulk/BECodes.h"

#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/SKU.h"

#include <QRegularExpression>
#include <QtDebug>

#include <exception>
#include <functional>

namespace {

void beCodesLog(const char *where, const std::exception &e)
{
    qDebug().noquote() << QString::fromLatin1(where) + QStringLiteral(" : ") + QString::fromUtf8(e.what());
}

// Every value of one statement's first column (null read as empty). A failing query reads
// nothing; a failing row ends the scan with what was read. Both are logged under where.
// False when the statement could not run at all.
bool beCodesScan(const QString &sql, const char *where, const std::function<void(const QString &)> &each)
{
    // Prepared in its own try block, so that a statement that cannot run gives false while a row
    // that fails later still gives true; beCodesTaken relies on the difference.
    std::optional<SqlStatement> st;
    try {
        st.emplace(DB::db().prepare(sql));
    } catch (const std::exception &e) {
        beCodesLog(where, e);
        return false;
    }
    try {
        while (st->step())
            each(st->text(0));
    } catch (const std::exception &e) {
        beCodesLog(where, e);
    }
    return true;
}

bool beCodesAllDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar ch : s)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

} // namespace

QString BECodes::ean13(qint64 prefix, qint64 serial)
{
    QString p = QString::number(prefix);
    if (p.size() > 3)
        p = p.left(3);
    // One digit at a time, so 7 becomes 27 and then 227. Three prefix digits and nine serial
    // digits make the twelve that checkDigit needs.
    while (p.size() < 3)
        p.prepend(u'2');
    QString s = QString::number(serial);
    if (s.size() > 9)
        s = s.right(9);
    while (s.size() < 9)
        s.prepend(u'0');
    const QString twelve = p + s;
    return twelve + QString::number(checkDigit(twelve));
}

int BECodes::checkDigit(const QString &text)
{
    // Weights run 1, 3, 1, 3 from the left. For 200000000001 the sum is 2 * 1 + 1 * 3 = 5, so the
    // check digit is 10 - 5 = 5.
    int sum = 0;
    for (int i = 0; i < 12 && i < text.size(); ++i) {
        const QChar ch = text[i];
        const int d = (ch >= u'0' && ch <= u'9') ? ch.unicode() - u'0' : 0;
        sum += (i % 2 == 0) ? d : 3 * d;
    }
    // A sum ending in 0 needs its own case: the subtraction would give 10, two characters, and the
    // barcode would have 14 digits.
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

qint64 BECodes::nextBarcodeSerial(qint64 prefix)
{
    QString p = QString::number(prefix);
    while (p.size() < 3)
        p.prepend(u'2');
    qint64 best = 0;
    const auto each = [&](const QString &raw) {
        const QString v = raw.trimmed();
        if (v.size() != 13 || !v.startsWith(p) || !beCodesAllDigits(v))
            return;
        // Characters 3 to 11 are the serial as ean13 writes it; the check digit after them is left
        // out. 2000000000015 reads as 000000001, so the next serial is 2.
        best = qMax(best, Test::tInt(v.mid(3, 9)));
    };
    beCodesScan(QStringLiteral("SELECT bar_code FROM product WHERE remove = 0"), "BECodes.nextBarcodeSerial", each);
    beCodesScan(QStringLiteral("SELECT bar_code FROM sku WHERE remove = 0"), "BECodes.nextBarcodeSerial", each);
    return best + 1;
}

bool BECodes::isBarcodeFree(const QString &barcode)
{
    const QString b = barcode.trimmed();
    if (b.isEmpty())
        return true;
    try {
        return !Product::isProductExistByBarCode(b, 0, 0);
    } catch (const std::exception &e) {
        beCodesLog("BECodes.isBarcodeFree", e);
        return true;
    }
}

qint64 BECodes::nextCode(const QString &prefix)
{
    const QString p = prefix.trimmed().toLower();
    qint64 best = 0;
    const auto each = [&](const QString &raw) {
        const QString v = raw.trimmed();
        if (v.isEmpty())
            return;
        QStringView rest(v);
        if (!p.isEmpty()) {
            if (!v.toLower().startsWith(p))
                return;
            rest = rest.mid(p.size());
            if (rest.isEmpty())
                return;
        }
        // The nine-digit limit keeps longer numbers, such as a 13-digit barcode stored as a code,
        // from setting the count. With prefix A, the codes a12, A7 and A7b give 12 as the largest,
        // and the answer is 13.
        if (rest.size() > 9 || !beCodesAllDigits(rest))
            return;
        best = qMax(best, Test::tInt(rest.toString()));
    };
    beCodesScan(QStringLiteral("SELECT product_code FROM product WHERE remove = 0"), "BECodes.nextCode", each);
    beCodesScan(QStringLiteral("SELECT sku_code FROM sku WHERE remove = 0"), "BECodes.nextCode", each);
    return best + 1;
}

// Keeps the letter case of the prefix, though nextCode ignores case when it looks for the largest
// number.
QString BECodes::makeCode(const QString &prefix, qint64 number) { return prefix.trimmed() + QString::number(number); }

bool BECodes::isCodeFree(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return true;
    try {
        // The variants are asked only when no product has the code.
        return !Product::isProductExistByCode(c, 0) && !SKU::isSKUExistByCode(c, 0);
    } catch (const std::exception &e) {
        beCodesLog("BECodes.isCodeFree", e);
        return true;
    }
}

bool BECodes::Taken::isFree(const QString &value) const
{
    const QString v = value.trimmed();
    // An exact, case-sensitive match of the trimmed value. The set stays as it was read, so two
    // equal candidates of one run both pass unless the caller keeps track of those it has given
    // out.
    return v.isEmpty() || !m_values.contains(v);
}

namespace {

// The live values of the product table, then of the variant table, as the single tests read
// them: the product table is asked first, so when it cannot be read every value is free (the
// single test fails before it reaches the variants); when only the variants cannot be read,
// the products' values still count.
void beCodesTaken(const QString &productSql, const QString &skuSql, const char *where, QSet<QString> &values)
{
    values.clear();
    if (!beCodesScan(productSql, where, [&](const QString &v) { values.insert(v); })) {
        values.clear();
        return;
    }
    beCodesScan(skuSql, where, [&](const QString &v) { values.insert(v); });
}

} // namespace

BECodes::Taken BECodes::takenBarcodes()
{
    Taken t;
    // IS NOT 0 also keeps a row whose id is null, which <> 0 would drop.
    beCodesTaken(QStringLiteral("SELECT bar_code FROM product WHERE remove = 0 AND product_id IS NOT 0"),
                 QStringLiteral("SELECT bar_code FROM sku WHERE remove = 0 AND sku_id IS NOT 0"),
                 "BECodes.isBarcodeFree", t.m_values);
    return t;
}

BECodes::Taken BECodes::takenCodes()
{
    Taken t;
    beCodesTaken(QStringLiteral("SELECT product_code FROM product WHERE remove = 0 AND product_id IS NOT 0"),
                 QStringLiteral("SELECT sku_code FROM sku WHERE remove = 0 AND sku_id IS NOT 0"), "BECodes.isCodeFree",
                 t.m_values);
    return t;
}
