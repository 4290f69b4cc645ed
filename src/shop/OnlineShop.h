#pragma once

#include "core/ApiResponse.h"
#include "core/CustomHttpClient.h"
#include "core/RequestParams.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class JsonValue;

// The online shop's records as the account's server exchanges them.

// The shop's settings: 27 values, each kept as the text that travels.
class ShopSettings
{
public:
    enum class Type { Text, Flag, Choice, Decimal };
    struct Key
    {
        QString name;
        Type type;
        int maxLength; // characters; 0: no limit of ours
        QString def; // the value while the shop has no settings
        int lowest = 0; // Flag and Choice
        int highest = 1;
    };
    // The keys in the order "update_settings" sends them.
    static const QList<Key> &keys();
    static const Key *key(const QString &name);

    // Every key at its value of a shop without settings.
    ShopSettings();
    // A record read from a reply: a number or a text is taken for any key; a flag or a choice
    // out of its range, a missing key and a null keep the value of a shop without settings.
    static ShopSettings fromJson(const QString &json, bool *ok = nullptr);

    QString value(const QString &name) const { return m_values.value(name); }
    void setValue(const QString &name, const QString &value);

    // The record's fields in the sending order.
    QList<QPair<QString, QString>> fields() const;

    bool operator==(const ShopSettings &other) const = default;

private:
    QMap<QString, QString> m_values;
};

// One picture of the site's slider.
struct Slider
{
    QString img;
    QString link;
    bool operator==(const Slider &) const = default;
};

// One discount code; the percentage as typed.
struct OffCode
{
    QString code;
    QString percent;
    bool operator==(const OffCode &) const = default;
};

// A customer's comment on a product.
struct ShopComment
{
    qint64 id = 0;
    qint64 product_id = 0;
    int status = 0; // 0 waiting, 1 approved, 2 rejected, 3 deleted
    QString name;
    QString title;
    QString comment;
    QString add_date;
};

// A sale of the online shop.
struct OnlineSale
{
    qint64 buy_sell_id = 0; // the sale invoice recorded for it; 0 when none
    double amount = 0;
    QString add_date; // Gregorian, "yyyy-MM-dd HH:mm:ss" as received
    QString pay_code; // empty when the customer has not paid
    QString info;
};

// The nine actions of the account server's online-shop endpoint. Every request carries the
// common fields, "action", "username" and "password", then its own fields. While the signed-in
// user lacks the online-shop right no request leaves: the senders answer false and their
// callback never runs.
namespace OnlineShop {

inline constexpr int kMaxRows = 5;
// The shop's settings go multipart; the other actions form-encoded, 10 seconds each, the list
// of online sales 20.
inline constexpr int kFormTimeoutMs = 10000;
inline constexpr int kPayListTimeoutMs = 20000;

// The host the account's requests go to: the signed-in account's server, else the
// installation's default.
QString server();
// "https://<account server>/app/zolvani/online_shop/action.php".
QUrl url();
// The same address without the scheme, as the multipart routine takes it.
QString postAddress();
// "https://<server>/app/zolvani/online_shop/logo/<SHA-256 of the shop code, hex>.png".
QString logoUrl(const QString &server, const QString &shopCode);
// The signed-in account's logo.
QString logoUrl();

// A member of a reply's object as the text that travels: a text as it stands, a number as it
// was written, a switch "1" or "0"; empty for a missing member and anything else.
QString memberText(const JsonValue &object, const QString &name);

// The fields of an action: the common ones, "action", "username", "password", then `own`.
RequestFields fields(const QString &action, const QList<QPair<QString, QString>> &own = {});
// "update_settings": "base64string" first when a new logo is given, then the 27 values.
RequestFields settingsFields(const ShopSettings &settings, const std::optional<QByteArray> &logoPng);

// JSON arrays with exactly the record's two keys, in that order.
QString encodeSliders(const QList<Slider> &sliders);
QString encodeOffCodes(const QList<OffCode> &codes);

// What a reply said. NoReply: form B got neither a reply nor its time-out (the connection was
// refused, the address could not be reached).
enum class Kind {
    NoConnection, // form A: no connection could be made
    Timeout, // form A: a phase ran out of time
    NotFound, // "not_found" (an empty body of a list read too)
    Value, // the record or the list
    Ok, // "ok"
    ShopIdExists, // "shop_id_exist"
    Error, // exactly "error"
    Other, // a 200 reply of anything else
    Failed, // any status other than 200 (form B's time-out, 408, among them)
    NoReply,
};
QString kindName(Kind kind);

template <typename T>
struct Result
{
    Kind kind = Kind::Failed;
    T value{};
    int status = 0; // form B: the reply's status (408 for the time-out)
};

Result<ShopSettings> readSettings(const ApiResponse &r);
Result<bool> readSettingsUpdate(const ApiResponse &r);
// At most five sliders or codes are kept, the first ones.
Result<QList<Slider>> readSliders(const HttpReply &r);
Result<QList<OffCode>> readOffCodes(const HttpReply &r);
Result<QList<ShopComment>> readComments(const HttpReply &r);
// "ok", "error", anything else, or a failure: the update actions.
Result<bool> readUpdate(const HttpReply &r);
// The body "error" is an Error whatever the status (the time-out's body is "error").
Result<QList<OnlineSale>> readPayList(const HttpReply &r);

// The senders; each runs `done` once unless `context` goes first, and answers whether it sent.
bool getSettings(QObject *context, std::function<void(const Result<ShopSettings> &)> done);
bool updateSettings(const ShopSettings &settings, const std::optional<QByteArray> &logoPng, QObject *context,
                    std::function<void(const Result<bool> &)> done);
bool getSlider(QObject *context, std::function<void(const Result<QList<Slider>> &)> done);
bool updateSlider(const QList<Slider> &sliders, QObject *context, std::function<void(const Result<bool> &)> done);
bool getOffCode(QObject *context, std::function<void(const Result<QList<OffCode>> &)> done);
bool updateOffCode(const QList<OffCode> &codes, QObject *context, std::function<void(const Result<bool> &)> done);
bool getAllComments(QObject *context, std::function<void(const Result<QList<ShopComment>> &)> done);
// status: 1 approve, 2 reject, 3 delete.
bool updateCommentStatus(qint64 commentId, int status, QObject *context,
                         std::function<void(const Result<bool> &)> done);
bool payList(QObject *context, std::function<void(const Result<QList<OnlineSale>> &)> done);

} // namespace OnlineShop
