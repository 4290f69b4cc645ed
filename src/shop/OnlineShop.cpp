/*
 * Sends the online-shop actions to the account's server and turns each reply into a Result whose
 * kind tells what was said. A sender checks the user's right, builds the request with fields(),
 * posts it, and on the reply runs a read function, the log and then the caller's callback, in that
 * order. The settings actions go through MyPost and come back as an ApiResponse (form A); the
 * others go through postB and come back as an HttpReply (form B), so each form has its own failure
 * test. The read functions depend only on the reply handed to them. The key table of ShopSettings
 * drives its defaults, its reading and its sending order alike.
 */
#include "shop/OnlineShop.h"

#include "account/Access.h"
#include "core/InstallSettings.h"
#include "core/JsonText.h"
#include "core/Login.h"
#include "core/MyPost.h"
#include "core/ServerAddress.h"
#include "core/Test.h"
#include "db/JsonDetails.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>

#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcShop, "kestrova.shop")

const QString kPath = QStringLiteral("/app/zolvani/online_shop/action.php");

// A member as the text that travels: a text as it stands, a number as it was written.
std::optional<QString> textOf(const JsonValue &v)
{
    // The two literals stand for true and false, so a JSON switch ends up in the same "1" or "0"
    // that the Flag settings use.
    return JsonDetails::scalarText(v, QStringLiteral("1"), QStringLiteral("0"));
}

std::optional<JsonValue> array(const QByteArray &body)
{
    JsonValue v;
    // Valid JSON of another kind, such as an object, is refused just like broken JSON; the list
    // readers report both as Other.
    if (!parseJson(QString::fromUtf8(body), v) || v.kind() != JsonValue::Array)
        return std::nullopt;
    return v;
}

template <typename T>
void log(const QString &action, const OnlineShop::Result<T> &r)
{
    // Only the action and the kind are written. The request's fields hold the user's password and
    // must stay out of the log.
    qCDebug(lcShop).noquote() << action << OnlineShop::kindName(r.kind);
}

// The common reading of a form-B reply before its body: no reply, or a status other than 200.
template <typename T>
bool failedReply(const HttpReply &r, OnlineShop::Result<T> &out)
{
    // The status is stored before any test, so the caller finds it in failed results too.
    out.status = r.statusCode;
    // This has to come before the status test: a request without a reply would otherwise end as
    // Failed and NoReply would never be reported.
    if (r.failedWithoutReply()) {
        out.kind = OnlineShop::Kind::NoReply;
        return true;
    }
    // Both conditions are needed, as a reply counts as good only with status 200 and no transport
    // failure. A 500 with a readable body is still Failed.
    if (r.statusCode != 200 || r.failure != HttpReply::Failure::None) {
        out.kind = OnlineShop::Kind::Failed;
        return true;
    }
    return false;
}

// Shared path of the form-B actions. The caller supplies the read function that fits T, so this
// routine never looks at the body itself; the action name passed here serves the log only, while
// the one the server sees is already in f.
template <typename T>
bool postB(const QString &action, const RequestFields &f, QObject *context, int timeoutMs,
           std::function<OnlineShop::Result<T>(const HttpReply &)> read,
           std::function<void(const OnlineShop::Result<T> &)> done)
{
    // The right is tested at the moment of sending, so a change of user or rights takes effect
    // with the next call.
    if (!Access::isONLINE_SHOP()) {
        qCDebug(lcShop).noquote() << action << "not sent: no right";
        return false;
    }
    RequestOptions o;
    o.timeoutMs = timeoutMs;
    // The lambda owns read and done by move, because the reply arrives after this function has
    // returned and its parameters are gone.
    CustomHttpClient::postForm(
        OnlineShop::url(), f, context,
        [action, read = std::move(read), done = std::move(done)](const HttpReply &r) {
            const OnlineShop::Result<T> result = read(r);
            log(action, result);
            // An empty callback is allowed: the reply is then read and logged, and nobody is told.
            if (done)
                done(result);
        },
        o);
    return true;
}

} // namespace

// ---- ShopSettings ----

const QList<ShopSettings::Key> &ShopSettings::keys()
{
    using T = Type;
    // The row order is the order of sending. Flags rely on the default range 0 to 1 of Key, while
    // a Choice states its own, as currency does with 1 to 2 and shipping_type with 0 to 4. A new
    // setting needs only a row here to get a default, be read and be sent.
    static const QList<Key> all = {
        {QStringLiteral("name"), T::Text, 200, {}},
        {QStringLiteral("shop_id"), T::Text, 100, {}},
        {QStringLiteral("address"), T::Text, 2000, {}},
        {QStringLiteral("phone"), T::Text, 100, {}},
        {QStringLiteral("mobile"), T::Text, 100, {}},
        {QStringLiteral("info"), T::Text, 5000, {}},
        {QStringLiteral("site"), T::Text, 100, {}},
        {QStringLiteral("instagram"), T::Text, 100, {}},
        {QStringLiteral("telegram"), T::Text, 100, {}},
        {QStringLiteral("whatsapp"), T::Text, 100, {}},
        {QStringLiteral("apk_link"), T::Text, 100, {}},
        {QStringLiteral("location"), T::Text, 100, {}},
        {QStringLiteral("have_tax"), T::Flag, 0, QStringLiteral("0")},
        {QStringLiteral("merchant_id"), T::Text, 200, {}},
        {QStringLiteral("currency"), T::Choice, 0, QStringLiteral("1"), 1, 2},
        {QStringLiteral("e_nemad"), T::Text, 2000, {}},
        {QStringLiteral("rules"), T::Text, 5000, {}},
        {QStringLiteral("aboute_us"), T::Text, 5000, {}},
        {QStringLiteral("min_price"), T::Decimal, 0, {}},
        {QStringLiteral("price_id"), T::Flag, 0, QStringLiteral("0")},
        {QStringLiteral("no_payment_online"), T::Flag, 0, QStringLiteral("0")},
        {QStringLiteral("shegeft_angiz"), T::Text, 0, {}},
        {QStringLiteral("shipping_type"), T::Choice, 0, QStringLiteral("0"), 0, 4},
        {QStringLiteral("shipping_static_price"), T::Decimal, 0, {}},
        {QStringLiteral("shipping_weight_price"), T::Decimal, 0, {}},
        {QStringLiteral("send_verify_sms"), T::Flag, 0, QStringLiteral("1")},
        {QStringLiteral("show_only_available_products"), T::Flag, 0, QStringLiteral("1")},
    };
    return all;
}

// Searches the table from the start and gives null for an unknown name. The pointer refers to the
// static list, so it stays valid for the rest of the program and must not be deleted.
const ShopSettings::Key *ShopSettings::key(const QString &name)
{
    for (const Key &k : keys())
        if (k.name == name)
            return &k;
    return nullptr;
}

ShopSettings::ShopSettings()
{
    // Every key gets an entry, even when its default is empty. Equality compares the maps, so two
    // records differ only by values, not by which keys happen to be present.
    for (const Key &k : keys())
        m_values.insert(k.name, k.def);
}

void ShopSettings::setValue(const QString &name, const QString &value)
{
    // An unknown name is dropped silently, which keeps the map to the keys of the table. The value
    // itself is stored as given: neither the length limit nor the range is applied here.
    if (key(name))
        m_values.insert(name, value);
}

ShopSettings ShopSettings::fromJson(const QString &json, bool *ok)
{
    // Starts from the defaults, so each `continue` below simply leaves the default in place.
    ShopSettings s;
    JsonValue v;
    // The top level must be an object. For anything else the caller gets the plain defaults, and
    // only `ok` tells that apart from a record that holds those same values.
    const bool parsed = parseJson(json, v) && v.kind() == JsonValue::Object;
    if (ok)
        *ok = parsed;
    if (!parsed)
        return s;
    for (const Key &k : keys()) {
        const JsonValue *m = v.member(k.name);
        if (!m)
            continue;
        // A member with no text form, such as a nested object, is passed over instead of
        // overwriting the default with an empty text.
        const std::optional<QString> text = textOf(*m);
        if (!text)
            continue;
        if (k.type == Type::Flag || k.type == Type::Choice) {
            // "1", 1, "1.0" and 1.0 are all the same choice; anything out of range keeps the default.
            const QString plain = text->trimmed();
            // The text must be a number before it is converted; a word in place of a flag keeps
            // the default.
            if (!Test::isDouble(plain))
                continue;
            const double d = Test::tDouble(plain);
            const int n = int(d);
            // Comparing with the truncated value rejects fractions. For currency, "2.0" gives d =
            // 2 and n = 2 and is accepted; 1.5 gives n = 1, which differs, and 3 is above the
            // highest value 2, so both leave the default "1".
            if (d != double(n) || n < k.lowest || n > k.highest)
                continue;
            // Stored in one plain form, so "1.0" and 1 become the same "1" and records compare
            // equal.
            s.m_values.insert(k.name, QString::number(n));
        } else {
            // Text and Decimal values are taken unchanged: no trimming, no length limit and no
            // test that a Decimal is a number.
            s.m_values.insert(k.name, *text);
        }
    }
    return s;
}

QList<QPair<QString, QString>> ShopSettings::fields() const
{
    QList<QPair<QString, QString>> out;
    // Walks the table and not the map, because a QMap iterates in alphabetical order of its keys,
    // which would put "aboute_us" before "name".
    for (const Key &k : keys())
        out.append({k.name, m_values.value(k.name)});
    return out;
}

namespace OnlineShop {

QString server()
{
    QString host = Login::getServer();
    // Trimming serves the test only: a host of nothing but spaces counts as none, while any other
    // host is returned exactly as stored.
    if (host.trimmed().isEmpty())
        host = InstallSettings::defaultServer();
    return host;
}

QString memberText(const JsonValue &o, const QString &name)
{
    const JsonValue *v = o.member(name);
    // A missing member and one without a text form both come out empty, so a caller that must tell
    // them apart has to look at the member itself.
    return v ? textOf(*v).value_or(QString()) : QString();
}

QUrl url() { return ServerAddress::httpsUrl(server(), kPath); }

QString postAddress() { return server() + kPath; }

QString logoUrl(const QString &serverHost, const QString &shopCode)
{
    // Hashes the UTF-8 bytes of the code and writes them as 64 lowercase hex digits, so the file
    // name needs no escaping whatever characters the code holds. The same code always leads to the
    // same address, also after the logo has been replaced.
    const QByteArray digest = QCryptographicHash::hash(shopCode.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("https://") + serverHost + QStringLiteral("/app/zolvani/online_shop/logo/")
           + QString::fromLatin1(digest) + QStringLiteral(".png");
}

QString logoUrl() { return logoUrl(server(), Login::getLoginShopCode()); }

RequestFields fields(const QString &action, const QList<QPair<QString, QString>> &own)
{
    // Starts from the common fields and puts the action's own ones in last. The login values are
    // read afresh for each request, so the result belongs to the user signed in at this moment and
    // should not be kept for later.
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), action);
    f.insert(QStringLiteral("username"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    for (const auto &p : own)
        f.insert(p.first, p.second);
    return f;
}

RequestFields settingsFields(const ShopSettings &settings, const std::optional<QByteArray> &logoPng)
{
    QList<QPair<QString, QString>> own;
    // Without a logo the field is left out altogether, which differs from a logo of zero bytes:
    // that one sends "base64string" with an empty text. Base64 is pure ASCII, so the Latin-1
    // conversion loses nothing.
    if (logoPng)
        own.append({QStringLiteral("base64string"), QString::fromLatin1(logoPng->toBase64())});
    own.append(settings.fields());
    return fields(QStringLiteral("update_settings"), own);
}

QString encodeSliders(const QList<Slider> &sliders)
{
    // Builds the JSON by hand to fix the member order, since QJsonObject sorts its keys. Both
    // values go into one arg() call, which replaces in a single pass: a "%2" inside an image
    // address, common in escaped links, stays as it is, where chained calls would fill it with the
    // link. An empty list gives "[]".
    QStringList items;
    for (const Slider &s : sliders)
        items.append(QStringLiteral("{\"img\":%1,\"link\":%2}").arg(JsonText::quote(s.img), JsonText::quote(s.link)));
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString encodeOffCodes(const QList<OffCode> &codes)
{
    // Works as encodeSliders does. The percentage is written as a quoted text, so "10" travels as
    // "10" and not as the number 10.
    QStringList items;
    for (const OffCode &c : codes)
        items.append(
            QStringLiteral("{\"code\":%1,\"percent\":%2}").arg(JsonText::quote(c.code), JsonText::quote(c.percent)));
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString kindName(Kind kind)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators points here
    // when a Kind is added.
    switch (kind) {
    case Kind::NoConnection:
        return QStringLiteral("no connection");
    case Kind::Timeout:
        return QStringLiteral("time-out");
    case Kind::NotFound:
        return QStringLiteral("not found");
    case Kind::Value:
        return QStringLiteral("value");
    case Kind::Ok:
        return QStringLiteral("ok");
    case Kind::ShopIdExists:
        return QStringLiteral("shop id exists");
    case Kind::Error:
        return QStringLiteral("error");
    case Kind::Other:
        return QStringLiteral("other reply");
    case Kind::Failed:
        return QStringLiteral("failed");
    case Kind::NoReply:
        return QStringLiteral("no reply");
    }
    return {};
}

namespace {

// Form A before its body: the two retry cases and any failure.
template <typename T>
bool failedPost(const ApiResponse &r, Result<T> &out)
{
    // A response without a status is recorded as 0.
    out.status = r.statusCode.value_or(0);
    if (r.status == ApiStatus::noInternet) {
        out.kind = Kind::NoConnection;
        return true;
    }
    if (r.status == ApiStatus::timeout) {
        out.kind = Kind::Timeout;
        return true;
    }
    // The last test is a guarantee to the callers: once this function answers false the body is
    // present, and they dereference it without asking again.
    if (r.status != ApiStatus::success || r.statusCode.value_or(0) != 200 || !r.body) {
        out.kind = Kind::Failed;
        return true;
    }
    return false;
}

// Reads a form-B list, turning each object into a T through `one`. emptyIsNone chooses whether an
// empty body or "not_found" means that nothing is stored (NotFound) or is an unexpected reply
// (Other).
template <typename T>
Result<QList<T>> readList(const HttpReply &r, bool emptyIsNone, std::function<T(const JsonValue &)> one)
{
    Result<QList<T>> out;
    if (failedReply(r, out))
        return out;
    if (r.body == "error") {
        out.kind = Kind::Error;
        return out;
    }
    // Must precede the parsing, as neither an empty body nor the bare word is a JSON array and
    // both would end as Other.
    if (emptyIsNone && (r.body.isEmpty() || r.body == "not_found")) {
        out.kind = Kind::NotFound;
        return out;
    }
    const std::optional<JsonValue> a = array(r.body);
    if (!a) {
        out.kind = Kind::Other;
        return out;
    }
    out.kind = Kind::Value;
    // Items that are not objects are skipped without failing the list: [1,{"img":"a"}] read as
    // sliders yields one slider with an empty link. An empty array is a Value with an empty list,
    // not NotFound.
    for (const JsonValue &item : a->items())
        if (item.kind() == JsonValue::Object)
            out.value.append(one(item));
    return out;
}

} // namespace

Result<ShopSettings> readSettings(const ApiResponse &r)
{
    Result<ShopSettings> out;
    if (failedPost(r, out))
        return out;
    JsonValue v;
    // Unlike the form-B readers, which report an unreadable 200 reply as Other, this one reports
    // it as Failed.
    if (!parseJson(*r.body, v) || v.kind() != JsonValue::Object) {
        out.kind = Kind::Failed;
        return out;
    }
    // Checked before the record is read, because fromJson ignores unknown members and would turn
    // {"result":"not_found"} into a shop full of defaults with the kind Value.
    if (const JsonValue *result = v.member(QStringLiteral("result"))) {
        // A "result" is the server's word about the shop, never a settings record.
        out.kind = textOf(*result) == QStringLiteral("not_found") ? Kind::NotFound : Kind::Failed;
        return out;
    }
    out.kind = Kind::Value;
    out.value = ShopSettings::fromJson(*r.body);
    return out;
}

Result<bool> readSettingsUpdate(const ApiResponse &r)
{
    Result<bool> out;
    if (failedPost(r, out))
        return out;
    // The comparison is exact, so "ok" followed by a line break is Other. The value stays false in
    // every case but Ok.
    if (*r.body == QLatin1String("ok")) {
        out.kind = Kind::Ok;
        out.value = true;
    } else if (*r.body == QLatin1String("shop_id_exist")) {
        out.kind = Kind::ShopIdExists;
    } else {
        out.kind = Kind::Other;
    }
    return out;
}

Result<QList<Slider>> readSliders(const HttpReply &r)
{
    Result<QList<Slider>> out = readList<Slider>(r, true, [](const JsonValue &o) {
        return Slider{memberText(o, QStringLiteral("img")), memberText(o, QStringLiteral("link"))};
    });
    // Cuts the list to kMaxRows: seven received rows leave the first five, three stay three, and
    // the empty list of a failed read stays empty.
    out.value = out.value.mid(0, kMaxRows);
    return out;
}

Result<QList<OffCode>> readOffCodes(const HttpReply &r)
{
    Result<QList<OffCode>> out = readList<OffCode>(r, true, [](const JsonValue &o) {
        return OffCode{memberText(o, QStringLiteral("code")), memberText(o, QStringLiteral("percent"))};
    });
    // Same limit as for the sliders, applied after the reading, so skipped items do not use up a
    // place.
    out.value = out.value.mid(0, kMaxRows);
    return out;
}

Result<QList<ShopComment>> readComments(const HttpReply &r)
{
    // Passes false for emptyIsNone: here an empty body or "not_found" is not taken as an absence
    // of comments. The list is not cut to kMaxRows either.
    return readList<ShopComment>(r, false, [](const JsonValue &o) {
        ShopComment c;
        // The numbers go through text first, so an id sent as 12 and one sent as "12" give the
        // same result.
        c.id = Test::tInt(memberText(o, QStringLiteral("id")));
        c.product_id = Test::tInt(memberText(o, QStringLiteral("product_id")));
        c.status = int(Test::tInt(memberText(o, QStringLiteral("status"))));
        c.name = memberText(o, QStringLiteral("name"));
        c.title = memberText(o, QStringLiteral("title"));
        c.comment = memberText(o, QStringLiteral("comment"));
        c.add_date = memberText(o, QStringLiteral("add_date"));
        return c;
    });
}

Result<bool> readUpdate(const HttpReply &r)
{
    Result<bool> out;
    // Runs before the body is compared, so a time-out, whose body is also "error", is Failed here,
    // while a 200 reply with that body is Error.
    if (failedReply(r, out))
        return out;
    if (r.body == "ok") {
        out.kind = Kind::Ok;
        out.value = true;
    } else {
        out.kind = r.body == "error" ? Kind::Error : Kind::Other;
    }
    return out;
}

Result<QList<OnlineSale>> readPayList(const HttpReply &r)
{
    Result<QList<OnlineSale>> out;
    // Set here as well as in failedReply, because the branch below returns before that function is
    // reached.
    out.status = r.statusCode;
    // The list's time-out stands for the body "error", which is an error whatever the status.
    if (r.failure == HttpReply::Failure::Timeout || r.body == "error") {
        out.kind = Kind::Error;
        return out;
    }
    if (failedReply(r, out))
        return out;
    // The list may hold tens of thousands of sales: read with Qt's parser, which keeps neither
    // member order nor a number's own text, neither of which a sale needs.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        out.kind = Kind::Other;
        return out;
    }
    // A number or a text for any field; a null or a missing field is empty.
    auto text = [](const QJsonValue &v) -> QString {
        if (v.isString())
            return v.toString();
        if (v.isDouble()) {
            const double d = v.toDouble();
            // toInteger gives its default for a number that is not whole, so the smallest qint64
            // serves as the mark for "has a fraction". 12 and 12.0 become "12", while 12.5 goes on
            // to the line for doubles.
            const qint64 whole = v.toInteger(std::numeric_limits<qint64>::min());
            if (whole != std::numeric_limits<qint64>::min())
                return QString::number(whole);
            // The shortest form writes only as many digits as are needed to read the same double
            // back, so 0.1 stays "0.1".
            return QString::number(d, 'g', QLocale::FloatingPointShortest);
        }
        if (v.isBool())
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return {};
    };
    const QJsonArray items = doc.array();
    out.kind = Kind::Value;
    // Room for all items at once avoids repeated growth with a long list; skipped items merely
    // leave some of it unused.
    out.value.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            continue;
        const QJsonObject o = item.toObject();
        OnlineSale s;
        const QJsonValue id = o.value(QLatin1String("buy_sell_id"));
        // A whole number is taken directly: for 42 both sides are 42. For 7.5 toInteger(-1) gives
        // -1, which differs, so it goes through its text like an id sent as a string.
        s.buy_sell_id = id.isDouble() && id.toInteger(-1) == id.toDouble() ? id.toInteger() : Test::tInt(text(id));
        const QJsonValue amount = o.value(QLatin1String("amount"));
        // A numeric amount is used as it is, without a detour through text; only other kinds are
        // converted from their text.
        s.amount = amount.isDouble() ? amount.toDouble() : Test::tDouble(text(amount));
        s.add_date = text(o.value(QLatin1String("add_date")));
        s.pay_code = text(o.value(QLatin1String("pay_code")));
        s.info = text(o.value(QLatin1String("info")));
        out.value.append(std::move(s));
    }
    return out;
}

bool getSettings(QObject *context, std::function<void(const Result<ShopSettings> &)> done)
{
    if (!Access::isONLINE_SHOP())
        return false;
    // Goes through MyPost and not postB, so it takes the address without a scheme and its reply is
    // read as form A. No time-out is passed from here.
    MyPost::post(postAddress(), fields(QStringLiteral("get_settings")), context,
                 [done = std::move(done)](const ApiResponse &r) {
                     const Result<ShopSettings> result = readSettings(r);
                     log(QStringLiteral("get_settings"), result);
                     if (done)
                         done(result);
                 });
    return true;
}

bool updateSettings(const ShopSettings &settings, const std::optional<QByteArray> &logoPng, QObject *context,
                    std::function<void(const Result<bool> &)> done)
{
    if (!Access::isONLINE_SHOP())
        return false;
    // All 27 values go out, not just the changed ones. A caller should start from the settings it
    // has read, or the untouched keys are sent with their defaults.
    MyPost::post(postAddress(), settingsFields(settings, logoPng), context,
                 [done = std::move(done)](const ApiResponse &r) {
                     const Result<bool> result = readSettingsUpdate(r);
                     log(QStringLiteral("update_settings"), result);
                     if (done)
                         done(result);
                 });
    return true;
}

bool getSlider(QObject *context, std::function<void(const Result<QList<Slider>> &)> done)
{
    // The action name appears twice on purpose: once for the log and once as the field the server
    // acts on.
    return postB<QList<Slider>>(QStringLiteral("get_slider"), fields(QStringLiteral("get_slider")), context,
                                kFormTimeoutMs, readSliders, std::move(done));
}

bool updateSlider(const QList<Slider> &sliders, QObject *context, std::function<void(const Result<bool> &)> done)
{
    // The whole list travels as one JSON text in the field "slider". It is sent at the length
    // given, as kMaxRows limits only what is read back.
    return postB<bool>(QStringLiteral("update_slider"),
                       fields(QStringLiteral("update_slider"), {{QStringLiteral("slider"), encodeSliders(sliders)}}),
                       context, kFormTimeoutMs, readUpdate, std::move(done));
}

bool getOffCode(QObject *context, std::function<void(const Result<QList<OffCode>> &)> done)
{
    return postB<QList<OffCode>>(QStringLiteral("get_off_code"), fields(QStringLiteral("get_off_code")), context,
                                 kFormTimeoutMs, readOffCodes, std::move(done));
}

bool updateOffCode(const QList<OffCode> &codes, QObject *context, std::function<void(const Result<bool> &)> done)
{
    // Replies are read by readUpdate, so the caller learns only whether the update was accepted;
    // the codes themselves come from getOffCode.
    return postB<bool>(QStringLiteral("update_off_code"),
                       fields(QStringLiteral("update_off_code"), {{QStringLiteral("off_code"), encodeOffCodes(codes)}}),
                       context, kFormTimeoutMs, readUpdate, std::move(done));
}

bool getAllComments(QObject *context, std::function<void(const Result<QList<ShopComment>> &)> done)
{
    return postB<QList<ShopComment>>(QStringLiteral("get_all_comments"), fields(QStringLiteral("get_all_comments")),
                                     context, kFormTimeoutMs, readComments, std::move(done));
}

bool updateCommentStatus(qint64 commentId, int status, QObject *context, std::function<void(const Result<bool> &)> done)
{
    // Both numbers travel as decimal text, and the status is sent without a range check.
    return postB<bool>(
        QStringLiteral("update_comment_status"),
        fields(QStringLiteral("update_comment_status"), {{QStringLiteral("comment_id"), QString::number(commentId)},
                                                         {QStringLiteral("status"), QString::number(status)}}),
        context, kFormTimeoutMs, readUpdate, std::move(done));
}

bool payList(QObject *context, std::function<void(const Result<QList<OnlineSale>> &)> done)
{
    // Uses the longer time-out and its own reader. When the time runs out the caller therefore
    // sees Error, where the other form-B actions report Failed.
    return postB<QList<OnlineSale>>(QStringLiteral("pay_list"), fields(QStringLiteral("pay_list")), context,
                                    kPayListTimeoutMs, readPayList, std::move(done));
}

} // namespace OnlineShop
