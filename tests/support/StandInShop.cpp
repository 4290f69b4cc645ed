// The stand-in's online shop: the nine actions of the shop endpoint and the logo address.
#include "StandInServer.h"
#include "StandInShop.h"

#include <QCryptographicHash>
#include <QImage>
#include <QBuffer>
#include <QJsonDocument>
#include <QPainter>

namespace {

// Answers requests to the shop script and the logo address from one in-memory state, keyed by shop
// code, that is created on first use. shopAction returns nullopt for a role or path that is not
// its own. Logo requests are settled first, without credentials; the script's actions first
// resolve the sender to an owner, and the owner's shop code picks the shop to read or change.
// seedShop writes the same state, so seeded settings, lists and logos are what the actions later
// answer and update.
const QString kShopScript = QStringLiteral("/app/zolvani/online_shop/action.php");
const QString kLogoPrefix = QStringLiteral("/app/zolvani/online_shop/logo/");

// The settings' keys in the order the program sends them.
const QStringList &settingKeys()
{
    // update_settings copies exactly these fields, so a setting the program sends under a key not
    // listed here is dropped. The order here does not reach the answer, because QJsonObject sorts
    // its keys.
    static const QStringList keys = {QStringLiteral("name"),
                                     QStringLiteral("shop_id"),
                                     QStringLiteral("address"),
                                     QStringLiteral("phone"),
                                     QStringLiteral("mobile"),
                                     QStringLiteral("info"),
                                     QStringLiteral("site"),
                                     QStringLiteral("instagram"),
                                     QStringLiteral("telegram"),
                                     QStringLiteral("whatsapp"),
                                     QStringLiteral("apk_link"),
                                     QStringLiteral("location"),
                                     QStringLiteral("have_tax"),
                                     QStringLiteral("merchant_id"),
                                     QStringLiteral("currency"),
                                     QStringLiteral("e_nemad"),
                                     QStringLiteral("rules"),
                                     QStringLiteral("aboute_us"),
                                     QStringLiteral("min_price"),
                                     QStringLiteral("price_id"),
                                     QStringLiteral("no_payment_online"),
                                     QStringLiteral("shegeft_angiz"),
                                     QStringLiteral("shipping_type"),
                                     QStringLiteral("shipping_static_price"),
                                     QStringLiteral("shipping_weight_price"),
                                     QStringLiteral("send_verify_sms"),
                                     QStringLiteral("show_only_available_products")};
    return keys;
}

QByteArray compactShop(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
QByteArray compactShop(const QJsonArray &a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); }

// Draws a 224-pixel disc with a margin of 16 on a transparent square, and a white 80-pixel square
// in its middle (88 + 80 + 88 = 256), then encodes the image as PNG in memory.
QByteArray sampleLogo(const QColor &color)
{
    QImage img(256, 256, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the corners outside the disc would be noise
    // without this fill.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(16, 16, 224, 224));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(88, 88, 80, 80));
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A list the program sends: a JSON array of objects, at most five; anything else is refused.
std::optional<QJsonArray> sentList(const QString &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // Five entries pass and six are refused. An empty array passes too; the caller decides whether
    // that is acceptable.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() > 5)
        return std::nullopt;
    // One element of another type refuses the whole list: [{}, 3] gives nullopt.
    for (const auto &v : doc.array())
        if (!v.isObject())
            return std::nullopt;
    return doc.array();
}

} // namespace

QString StandInShopState::logoName(const QString &shopCode)
{
    return QString::fromLatin1(QCryptographicHash::hash(shopCode.toUtf8(), QCryptographicHash::Sha256).toHex());
}

StandInShopState &StandInServer::shopState()
{
    // The state is made on the first call, from seeding or from a request, and later calls return
    // the same object.
    if (!m_shop)
        m_shop = std::make_shared<StandInShopState>();
    return *m_shop;
}

std::optional<StandInServer::Reply> StandInServer::shopAction(Role role, const HttpRequestData &req)
{
    if (role != Role::Account)
        return std::nullopt;
    StandInShopState &state = shopState();
    if (req.path.startsWith(kLogoPrefix) && req.path.endsWith(QLatin1String(".png"))) {
        // The prefix ends in a slash, so the matched ".png" lies wholly behind it and at least
        // four characters remain for chopped(4) to remove.
        const QString digest = req.path.mid(kLogoPrefix.size()).chopped(4);
        // A digest cannot be turned back into a shop code, so each stored code is hashed and
        // compared until one fits. A shop without a logo is passed over and ends in the 404.
        for (auto it = state.shops.cbegin(); it != state.shops.cend(); ++it) {
            if (!it->logo.isEmpty() && StandInShopState::logoName(it.key()) == digest) {
                Reply r = Reply::text(it->logo);
                r.contentType = "image/png";
                return r;
            }
        }
        return Reply::text("<html><body>Not Found</body></html>", 404);
    }
    if (req.path != kShopScript)
        return std::nullopt;

    const QString action = req.field(QStringLiteral("action"));
    const AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
    if (!a)
        return Reply::text("error");
    // An employee works on the owner's shop.
    const AccountState *owner = a->marketer ? account(a->owner) : a;
    // An employee whose owner has no account gets the same answer as a wrong password.
    if (!owner)
        return Reply::text("error");
    const QString code = owner->shopCode;
    // This creates an empty shop for a code not seen before. The reference points into the hash,
    // so no other shop may be inserted while it is in use.
    StandInShopState::Shop &shop = state.shop(code);

    if (action == QLatin1String("get_settings")) {
        // Settings that were never stored differ from stored but empty ones: the first answer
        // not_found, the second {}.
        if (!shop.settings)
            return Reply::json(R"({"result":"not_found"})");
        return Reply::json(compactShop(*shop.settings));
    }
    if (action == QLatin1String("update_settings")) {
        const QString shopId = req.field(QStringLiteral("shop_id"));
        // An empty shop_id is not compared, so several shops can be without one.
        if (!shopId.isEmpty()) {
            for (auto it = state.shops.cbegin(); it != state.shops.cend(); ++it)
                if (it.key() != code && it->settings
                    && it->settings->value(QStringLiteral("shop_id")).toString() == shopId)
                    return Reply::text("shop_id_exist");
        }
        // The settings are built anew and replace the old object whole; nothing is merged from the
        // earlier one.
        QJsonObject s;
        for (const QString &k : settingKeys())
            s.insert(k, req.field(k));
        // Without this field the stored logo stays as it is.
        if (req.hasField(QStringLiteral("base64string"))) {
            // With the abort flag a malformed character yields an empty array; by default Qt would
            // skip it and decode the rest.
            const QByteArray png = QByteArray::fromBase64(req.field(QStringLiteral("base64string")).toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            // Returning before either assignment leaves both the old logo and the old settings in
            // place.
            if (png.isEmpty())
                return Reply::text("error");
            shop.logo = png;
        }
        shop.settings = s;
        return Reply::text("ok");
    }
    // An empty slider or discount list is answered with the bare text not_found, while comments
    // and sales answer an empty JSON array.
    if (action == QLatin1String("get_slider"))
        return shop.sliders.isEmpty() ? Reply::text("not_found") : Reply::json(compactShop(shop.sliders));
    if (action == QLatin1String("get_off_code"))
        return shop.offCodes.isEmpty() ? Reply::text("not_found") : Reply::json(compactShop(shop.offCodes));
    if (action == QLatin1String("update_slider") || action == QLatin1String("update_off_code")) {
        const bool slider = action == QLatin1String("update_slider");
        const std::optional<QJsonArray> list =
            sentList(req.field(slider ? QStringLiteral("slider") : QStringLiteral("off_code")));
        // An empty list is refused for sliders but accepted for discount codes, which is how the
        // last code gets removed.
        if (!list || (slider && list->isEmpty()))
            return Reply::text("error");
        (slider ? shop.sliders : shop.offCodes) = *list;
        return Reply::text("ok");
    }
    if (action == QLatin1String("get_all_comments"))
        return Reply::json(compactShop(shop.comments));
    if (action == QLatin1String("update_comment_status")) {
        const qint64 id = req.field(QStringLiteral("comment_id")).toLongLong();
        const int status = req.field(QStringLiteral("status")).toInt();
        // Text that is not a number converts to 0 and is refused here as well.
        if (status < 1 || status > 3)
            return Reply::text("error");
        for (qsizetype i = 0; i < shop.comments.size(); ++i) {
            // toObject() gives a copy, so the changed comment has to be written back into the
            // array below.
            QJsonObject c = shop.comments[i].toObject();
            if (c.value(QStringLiteral("id")).toInteger() == id) {
                c.insert(QStringLiteral("status"), status);
                shop.comments[i] = c;
                return Reply::text("ok");
            }
        }
        return Reply::text("error");
    }
    if (action == QLatin1String("pay_list"))
        return Reply::json(compactShop(shop.sales));
    return Reply::text("error");
}

bool StandInServer::seedShop(const QJsonObject &seed, QString *error)
{
    // {"shopCode": "1001", "settings": {...} (absent: none yet), "logoColor": "#…",
    //  "sliders": [...], "offCodes": [...], "comments": [...], "sales": [...]}
    for (const auto &v : seed.value(QStringLiteral("shops")).toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonValue codeValue = o.value(QStringLiteral("shopCode"));
        // The code may be given as a number or a string: 1001 and "1001" name the same shop.
        const QString code = codeValue.isDouble() ? QString::number(codeValue.toInteger()) : codeValue.toString();
        if (code.isEmpty()) {
            if (error)
                *error = QStringLiteral("a shop without shopCode");
            // Shops listed before the faulty one stay seeded.
            return false;
        }
        StandInShopState::Shop &shop = shopState().shop(code);
        // A missing settings or logoColor key keeps what the shop had, whereas a missing list
        // below empties that list.
        if (o.contains(QStringLiteral("settings")))
            shop.settings = o.value(QStringLiteral("settings")).toObject();
        if (o.contains(QStringLiteral("logoColor")))
            shop.logo = sampleLogo(QColor(o.value(QStringLiteral("logoColor")).toString()));
        shop.sliders = o.value(QStringLiteral("sliders")).toArray();
        shop.offCodes = o.value(QStringLiteral("offCodes")).toArray();
        shop.comments = o.value(QStringLiteral("comments")).toArray();
        shop.sales = o.value(QStringLiteral("sales")).toArray();
    }
    return true;
}
