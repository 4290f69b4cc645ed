/*
 * Turns document lines into their two stored JSON texts and back, and fills a line from the texts
 * of a movement row. Reading passes the whole text through one array parser, which hands each
 * object to a reader for that format; type errors gather in a member reader and are checked once,
 * after the last key. Writing builds one JSON object per line and encodes them as an array. Five
 * of the amounts live twice, as a double and, when long, as text in longAmounts; the text is used
 * only while it still matches the double.
 */
#include "records/ListStruct.h"

#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/JsonScalar.h"
#include "core/JsonText.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "records/Store.h"

namespace {

// Raw control characters are not allowed in JSON strings; whitespace between values is left,
// so a formula written with line breaks between its members still reads.
QString escapeInsideStrings(const QString &text)
{
    // Walks the text once with two states: inside a string or not, and whether the previous
    // character was an unpaired backslash. Only raw tabs, carriage returns and line feeds inside
    // strings change, each into two characters.
    QString out;
    out.reserve(text.size());
    bool inString = false;
    bool escaped = false;
    for (const QChar c : text) {
        if (inString) {
            // The character after a backslash is copied as it is, so in "a\"b" the middle quote
            // does not end the string, and in "a\\" the second backslash does not escape the
            // closing quote.
            if (escaped) {
                escaped = false;
            } else if (c == QLatin1Char('\\')) {
                escaped = true;
            } else if (c == QLatin1Char('"')) {
                inString = false;
            } else if (c == QLatin1Char('\t')) {
                out += QStringLiteral("\\t");
                // Skips the append below; otherwise the raw character would follow its own escape.
                continue;
            } else if (c == QLatin1Char('\r')) {
                out += QStringLiteral("\\r");
                continue;
            } else if (c == QLatin1Char('\n')) {
                out += QStringLiteral("\\n");
                continue;
            }
        } else if (c == QLatin1Char('"')) {
            inString = true;
        }
        out += c;
    }
    return out;
}

// The members of one object by their stored types. Absent or null gives the default; integer,
// text and boolean members take only their own JSON type (another client's "5" or 5.0 for an
// id is refused, not read as 0), amounts take any number or number text.
class LineMemberReader
{
public:
    // Keeps a reference to the object, not a copy, so the object must outlive the reader. The
    // error pointer may be null.
    LineMemberReader(const JsonValue &object, QString *error) : m_object(object), m_error(error) { }
    bool ok() const { return m_ok; }

    qint64 integer(const QString &name)
    {
        const JsonValue *v = present(name);
        if (!v)
            return 0;
        // Checked by JSON kind and not by value: 5 passes, while 5.0 and "5" fail the whole line.
        if (v->kind() != JsonValue::Int)
            return fail(name, "an integer");
        return v->toInt();
    }
    // An amount; its long text is kept in `longAmounts` when given.
    double amount(const QString &name, LongAmounts *longAmounts = nullptr)
    {
        const JsonValue *v = present(name);
        if (!v)
            return 0;
        // Works on the value's text rather than a double, so digits a double would drop can still
        // reach longAmounts. Unlike the other readers this one never calls fail: an amount cannot
        // make ok() false.
        const QString t = jsonScalarText(*v);
        if (longAmounts)
            longAmounts->read(name, t);
        return Test::tDouble(t);
    }
    QString text(const QString &name)
    {
        const JsonValue *v = present(name);
        if (!v)
            return {};
        if (v->kind() != JsonValue::String) {
            fail(name, "a string");
            return {};
        }
        return v->toString();
    }
    bool flag(const QString &name)
    {
        const JsonValue *v = present(name);
        if (!v)
            return false;
        if (v->kind() != JsonValue::Bool)
            return fail(name, "true or false");
        return v->toBool();
    }

private:
    const JsonValue *present(const QString &name) const
    {
        // Absent and null are folded into one null pointer, which is why each reader needs a
        // single test for its default.
        const JsonValue *v = m_object.member(name);
        return v && !v->isNull() ? v : nullptr;
    }
    // Returns int so that integer() and flag() can pass the result straight on, as 0 or false.
    // Reading goes on after a failure; the caller must look at ok() before using the values.
    int fail(const QString &name, const char *wanted)
    {
        // Only the first failure is reported: m_ok is already false when a second arrives. With
        // both "inout_id" and "unit" wrong, fromJson names "inout_id", which it reads first.
        if (m_ok && m_error)
            *m_error = QStringLiteral("\"%1\" is not %2").arg(name, QLatin1String(wanted));
        m_ok = false;
        return 0;
    }

    const JsonValue &m_object;
    QString *m_error;
    bool m_ok = true;
};

// The array of objects of a stored text, each made a line by `read`.
template <typename ReadLine>
std::optional<QList<ListStruct>> readLineArray(const QString &text, QString *error, ReadLine read)
{
    // Owns the parsed tree for the whole loop; the readers refer to its elements.
    JsonValue root;
    if (!parseJson(escapeInsideStrings(text), root) || root.kind() != JsonValue::Array) {
        if (error)
            *error = QStringLiteral("not a JSON array");
        return std::nullopt;
    }
    QList<ListStruct> lines;
    lines.reserve(root.items().size());
    for (const JsonValue &item : root.items()) {
        if (item.kind() != JsonValue::Object) {
            if (error)
                *error = QStringLiteral("an element is not an object");
            return std::nullopt;
        }
        // The reader has already written its error text, so a refused line only has to end the
        // loop. The lines gathered so far are dropped with it.
        std::optional<ListStruct> line = read(item, error);
        if (!line)
            return std::nullopt;
        lines.append(std::move(*line));
    }
    return lines;
}

QString lineFieldText(double value, const QString &longText = {}) { return Formater::amount(value, longText); }

// An amount of the line JSON: a long one in its text, every digit kept.
JsonValue lineAmount(const ListStruct &line, const QString &name, double value)
{
    // longText is empty once the double has been changed on its own, so an outdated text is not
    // written in place of the new value.
    const QString t = line.longText(name);
    return t.isEmpty() ? JsonValue(value) : JsonValue::number(value, t);
}

} // namespace

ListStruct::ListStruct() : store_id(Store::defStore()) { _ensureControllers(); }

// Leaves store_id at 0 and the four text fields null. The decoders start here, so a missing store
// is not silently replaced by the default one and formula lines carry no text fields.
ListStruct::ListStruct(NoFields) { }

void ListStruct::_ensureControllers()
{
    // Fills only the null pointers. A second call therefore keeps what was typed, and copies that
    // already share a field go on sharing it.
    for (std::shared_ptr<TextController> *field : {&feeText, &countText, &offText, &infoText})
        if (!*field)
            *field = std::make_shared<TextController>();
}

namespace {

// Maps an amount's name to its member, or to nullptr for an unknown name, which every caller tests
// before use. service_fix_price is not among them, so it has no long text.
double ListStruct::*amountMember(const QString &amount)
{
    if (amount == ListStruct::FEE)
        return &ListStruct::fee;
    if (amount == ListStruct::COUNT)
        return &ListStruct::count;
    if (amount == ListStruct::OFF)
        return &ListStruct::off;
    if (amount == ListStruct::OFF_PERCENT)
        return &ListStruct::off_percent;
    if (amount == ListStruct::TAX)
        return &ListStruct::tax;
    return nullptr;
}

} // namespace

QString ListStruct::longText(const QString &amount) const
{
    if (longAmounts.isEmpty())
        return {};
    double ListStruct::*member = amountMember(amount);
    // The current double goes along so that the kept text can be matched against it; a text that
    // no longer fits comes back empty.
    return member ? longAmounts.textOf(amount, this->*member) : QString();
}

Decimal ListStruct::exact(const QString &amount) const
{
    double ListStruct::*member = amountMember(amount);
    if (!member)
        return {};
    const QString t = longText(amount);
    if (!t.isEmpty()) {
        // A long text that does not read as a decimal falls through to the double, and a double
        // without a decimal value gives a default Decimal.
        if (const std::optional<Decimal> d = Decimal::fromText(QStringView(t)))
            return *d;
    }
    return Decimal::fromDouble(this->*member).value_or(Decimal());
}

void ListStruct::setAmountText(const QString &amount, const QString &text)
{
    double ListStruct::*member = amountMember(amount);
    if (!member)
        return;
    // Double and text must come from the same string, or longText would find them at odds. The
    // shared text fields are not touched: feeText, for one, goes on showing its former content.
    this->*member = Test::tDouble(text);
    longAmounts.set(amount, text);
}

QString ListStruct::shownAmount(const QString &amount) const
{
    double ListStruct::*member = amountMember(amount);
    return member ? Formater::amount(this->*member, longText(amount)) : QString();
}

// Overwrites only the members named below. Tax, units, expiry, the edit and removal flags and the
// text fields keep their values, so a line being reused must have them reset by the caller.
void ListStruct::takeStoredRow(const std::function<QString(const char *column)> &text, const char *countColumn)
{
    const auto integer = [&](const char *column) { return Test::tInt(text(column)); };
    // Taken as stored: the quote escaping of getFixString belongs to the line JSON only.
    name = text("name");
    invoice_row_id = integer("invoice_row_id");
    inout_id = integer("in_out_id");
    store_id = integer("store_id");
    product_id = integer("product_id");
    sku_id = integer("sku_id");
    service_id = integer("service_id");
    invoice_cost_id = integer("invoice_cost_id");
    setAmountText(FEE, text("fee"));
    setAmountText(OFF, text("off"));
    setAmountText(OFF_PERCENT, text("off_percent"));
    service_fix_price = Test::tDouble(text("service_fix_price"));
    invoice_info = text("invoice_info");
    // Only 1 means the sub unit; any other number reads as false.
    isSub = integer("is_sub") == 1;
    setAmountText(COUNT, text(countColumn));
}

QString ListStruct::getFixString(const QString &text)
{
    // Works on a copy because replace changes the string in place. A name 5" becomes 5\" here, and
    // the JSON encoder then escapes both added characters again; fromJson undoes the two layers in
    // reverse order.
    QString out = text;
    return out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
}

QString ListStruct::getForViewString(const QString &text)
{
    QString out = text;
    return out.replace(QStringLiteral("\\\""), QStringLiteral("\""));
}

JsonValue ListStruct::toJson() const
{
    // The keys stand in character code order, which puts isSub before is_edited. Amounts come from
    // the members, not from the text fields, so typed text must have been taken over into them
    // first. productionFormula and the price history are not written.
    return JsonValue::object({
        {QStringLiteral("back_attach_id"), back_attach_id},
        {QStringLiteral("count"), lineAmount(*this, COUNT, count)},
        {QStringLiteral("expire_date"), expire_date},
        {QStringLiteral("expire_date_type"), expire_date_type},
        {QStringLiteral("fee"), lineAmount(*this, FEE, fee)},
        {QStringLiteral("haveSubProduct"), haveSubProduct},
        {QStringLiteral("inout_id"), inout_id},
        {QStringLiteral("invoice_cost_id"), invoice_cost_id},
        {QStringLiteral("invoice_info"), invoice_info},
        {QStringLiteral("invoice_row_id"), invoice_row_id},
        {QStringLiteral("isSub"), isSub},
        {QStringLiteral("is_edited"), is_edited},
        {QStringLiteral("is_remove"), is_remove},
        {QStringLiteral("name"), getFixString(name)},
        {QStringLiteral("off"), lineAmount(*this, OFF, off)},
        {QStringLiteral("off_percent"), lineAmount(*this, OFF_PERCENT, off_percent)},
        {QStringLiteral("product_id"), product_id},
        {QStringLiteral("selectedPriceColumName"), selectedPriceColumName},
        {QStringLiteral("service_fix_price"), service_fix_price},
        {QStringLiteral("service_id"), service_id},
        {QStringLiteral("sku_id"), sku_id},
        {QStringLiteral("store_id"), store_id},
        {QStringLiteral("sub_unit"), sub_unit},
        {QStringLiteral("tax"), lineAmount(*this, TAX, tax)},
        {QStringLiteral("unit"), unit},
    });
}

JsonValue ListStruct::toJson4Productive() const
{
    // Here the order is not alphabetical, and amounts are written as plain doubles without their
    // long text.
    return JsonValue::object({
        {QStringLiteral("product_id"), product_id},
        {QStringLiteral("sku_id"), sku_id},
        {QStringLiteral("service_id"), service_id},
        {QStringLiteral("inout_id"), inout_id},
        {QStringLiteral("fee"), fee},
        {QStringLiteral("count"), count},
        {QStringLiteral("isSub"), isSub},
        {QStringLiteral("service_fix_price"), service_fix_price},
        {QStringLiteral("store_id"), store_id},
    });
}

std::optional<ListStruct> ListStruct::fromJson(const JsonValue &object, QString *error)
{
    ListStruct l{NoFields{}};
    LineMemberReader r(object, error);
    l.back_attach_id = r.integer(QStringLiteral("back_attach_id"));
    // The key must equal the COUNT constant, since the long text is kept under this name and
    // looked up by that one. The same holds for fee, off, off_percent and tax.
    l.count = r.amount(QStringLiteral("count"), &l.longAmounts);
    l.expire_date = r.text(QStringLiteral("expire_date"));
    l.expire_date_type = r.integer(QStringLiteral("expire_date_type"));
    l.fee = r.amount(QStringLiteral("fee"), &l.longAmounts);
    l.haveSubProduct = r.flag(QStringLiteral("haveSubProduct"));
    l.inout_id = r.integer(QStringLiteral("inout_id"));
    l.invoice_cost_id = r.integer(QStringLiteral("invoice_cost_id"));
    l.invoice_info = r.text(QStringLiteral("invoice_info"));
    l.invoice_row_id = r.integer(QStringLiteral("invoice_row_id"));
    l.isSub = r.flag(QStringLiteral("isSub"));
    l.is_edited = r.flag(QStringLiteral("is_edited"));
    l.is_remove = r.flag(QStringLiteral("is_remove"));
    l.name = getForViewString(r.text(QStringLiteral("name")));
    l.off = r.amount(QStringLiteral("off"), &l.longAmounts);
    l.off_percent = r.amount(QStringLiteral("off_percent"), &l.longAmounts);
    l.product_id = r.integer(QStringLiteral("product_id"));
    l.selectedPriceColumName = r.text(QStringLiteral("selectedPriceColumName"));
    l.service_fix_price = r.amount(QStringLiteral("service_fix_price"));
    l.service_id = r.integer(QStringLiteral("service_id"));
    l.sku_id = r.integer(QStringLiteral("sku_id"));
    l.store_id = r.integer(QStringLiteral("store_id"));
    l.sub_unit = r.text(QStringLiteral("sub_unit"));
    l.tax = r.amount(QStringLiteral("tax"), &l.longAmounts);
    l.unit = r.text(QStringLiteral("unit"));
    // One check covers all the keys above, and it comes before any text field is made.
    if (!r.ok())
        return std::nullopt;
    // Made last because the shown texts derive from the amounts and their long texts read above.
    // Each decoded line gets fields of its own.
    l.feeText = std::make_shared<TextController>(lineFieldText(l.fee, l.longText(FEE)));
    l.countText = std::make_shared<TextController>(lineFieldText(l.count, l.longText(COUNT)));
    l.offText = std::make_shared<TextController>(lineFieldText(l.off, l.longText(OFF)));
    l.infoText = std::make_shared<TextController>(l.invoice_info);
    return l;
}

std::optional<ListStruct> ListStruct::fromJson4Production(const JsonValue &object, QString *error)
{
    ListStruct l{NoFields{}};
    LineMemberReader r(object, error);
    l.product_id = r.integer(QStringLiteral("product_id"));
    l.sku_id = r.integer(QStringLiteral("sku_id"));
    l.service_id = r.integer(QStringLiteral("service_id"));
    l.inout_id = r.integer(QStringLiteral("inout_id"));
    // No longAmounts is passed, so a formula amount keeps only what its double holds, matching
    // what toJson4Productive writes.
    l.count = r.amount(QStringLiteral("count"));
    l.fee = r.amount(QStringLiteral("fee"));
    l.service_fix_price = r.amount(QStringLiteral("service_fix_price"));
    l.isSub = r.flag(QStringLiteral("isSub"));
    l.store_id = r.integer(QStringLiteral("store_id"));
    if (!r.ok())
        return std::nullopt;
    return l;
}

QString ListStruct::encode(const QList<ListStruct> &lines)
{
    QList<JsonValue> items;
    items.reserve(lines.size());
    for (const ListStruct &l : lines)
        items.append(l.toJson());
    return JsonValue::array(std::move(items)).encode();
}

QString ListStruct::encode(const QList<std::shared_ptr<ListStruct>> &lines)
{
    // The list must hold no null pointer, as each one is dereferenced. The output is the same as
    // from a list of values.
    QList<JsonValue> items;
    items.reserve(lines.size());
    for (const auto &l : lines)
        items.append(l->toJson());
    return JsonValue::array(std::move(items)).encode();
}

std::optional<QList<ListStruct>> ListStruct::decode(const QString &text, QString *error)
{
    return readLineArray(text, error, &ListStruct::fromJson);
}

QString ListStruct::encode4Production(const QList<ListStruct> &lines)
{
    QList<JsonValue> items;
    items.reserve(lines.size());
    for (const ListStruct &l : lines)
        items.append(l.toJson4Productive());
    return JsonValue::array(std::move(items)).encode();
}

std::optional<QList<ListStruct>> ListStruct::decode4Production(const QString &text, QString *error)
{
    // An empty text is not a JSON array and would be refused by the parser; here it counts as a
    // formula without lines, just like "[]". decode makes no such exception.
    if (text.isEmpty())
        return QList<ListStruct>{};
    return readLineArray(text, error, &ListStruct::fromJson4Production);
}
