/*
 * Moves an advanced product between its stored record and the editor: load() fills the form,
 * check() decides whether a save may go on, and insertValues() or updateValues() gives the columns
 * to write. A new field belongs in load() and in updateValues(), which the insert reuses.
 */
#include "product/AdvancedProductForm.h"

#include "core/Test.h"
#include "product/Product.h"
#include "product/SKU_Attribute.h"

AdvancedProductForm AdvancedProductForm::load(qint64 productId)
{
    AdvancedProductForm f;
    const Product_i p = Product::getInstance(productId);
    f.name = p.NAME;
    f.unit = p.UNIT;
    f.tax = KeyValue::doubleText(p.TAX);
    f.mainGroup = p.MAIN_GROUP;
    f.subGroup = p.SUB_GROUP;
    f.tags = p.TAGS;
    f.attributes = Product::idList(p.VARIABLES);
    return f;
}

QString AdvancedProductForm::attributeText(const QList<qint64> &ids)
{
    QString t;
    for (qint64 id : ids)
        t += SKU_Attribute::getName(id) + QStringLiteral(" - ");
    // The loop leaves a separator after the last name, as in "Color - Size - "; the last dash goes
    // here and the outer blanks go with the final trim.
    if (t.trimmed().endsWith(u'-'))
        t = Test::replace_last(t, QStringLiteral("-"));
    // A first id without a name leaves a leading dash: " - Size" becomes "Size".
    if (t.trimmed().startsWith(u'-'))
        t = t.mid(t.indexOf(u'-') + 1);
    return t.trimmed();
}

AdvancedProductForm::Check AdvancedProductForm::check(qint64 productId, bool nameSwitch) const
{
    if (name.isEmpty())
        return Check::EmptyName;
    if (nameSwitch && Product::isProductExistByName(name, productId))
        return Check::DuplicateName;
    return Check::Ok;
}

KeyValues AdvancedProductForm::insertValues(qint64 productId) const
{
    // The id and the advanced mark are written only on insert; an update leaves both alone.
    KeyValues v{{Product::ID, productId}, {Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}};
    v.append(updateValues());
    return v;
}

KeyValues AdvancedProductForm::updateValues() const
{
    return {
        {Product::NAME, name},
        {Product::UNIT, unit},
        {Product::VARIABLES, Product::variablesText(attributes)},
        {Product::MAIN_GROUP, QString::number(mainGroup)},
        {Product::SUB_GROUP, QString::number(subGroup)},
        {Product::TAGS, Product::tagsText(tags)},
        {Product::TAX, tax},
    };
}

QString AdvancedProductForm::savedText(const QString &name)
{
    return QStringLiteral("کالای «") + name
           + QStringLiteral(
               "» با موفقیت ثبت شد.\n\nدر صفحهٔ بعد می‌توانید تنوع‌های این کالا را به‌صورت گروهی تعریف کنید، "
               "از تنوع‌های موجود کپی بگیرید و مقدارهایی مانند قیمت و موجودی را برای چند تنوع هم‌زمان "
               "وارد کنید.");
}
