/*
 * Feeds arbitrary bytes to the program's parsers and checks properties that must hold for any
 * input, such as written text reading back unchanged and parsed sizes staying within bounds. Each
 * target turns the bytes into text or an archive, calls the code under test and passes its
 * findings to check, which either hands a message to the installed handler or aborts. Calls whose
 * results are dropped are there only to show that they return on any input. The table behind
 * targets and target maps names to these functions. setUp has to run before the targets, because
 * it moves the home directory and keeps preferences in memory.
 */
#include "FuzzTargets.h"

#include "account/SignInRequests.h"
#include "bulk/BAImport.h"
#include "bulk/XlsxReader.h"
#include "core/Common.h"
#include "core/DateParts.h"
#include "core/Decimal.h"
#include "core/JsonText.h"
#include "core/WellFormedText.h"
#include "core/Markup.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/PrefCipher.h"
#include "core/ServerAddress.h"
#include "core/Test.h"
#include "core/TimeRange.h"
#include "core/UrlCheck.h"
#include "db/DbError.h"
#include "db/DbNumbers.h"
#include "db/JsonDetails.h"
#include "db/KeyValue.h"
#include "pdf/MyPaper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Fuzz {

namespace {

// Returned by reference, so check reads and setFailureHandler assigns the same function object. As
// a local static it is built on first use, whichever of the two comes first, and starts empty.
std::function<void(const QString &)> &failureHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

// Invalid UTF-8 becomes U+FFFD instead of failing, so any bytes, including a sequence split by
// bounded, give a usable text.
QString text(const QByteArray &input) { return QString::fromUtf8(input); }

// Inputs longer than this are cut: the readers meet texts of a few kilobytes, and longer
// inputs only slow the search.
QByteArray bounded(const QByteArray &input, qsizetype max = 1 << 16) { return input.left(max); }

// A number beyond the double range reads as infinity, which JSON writes as null.
bool hasInfinity(const JsonValue &v)
{
    // One such number at any depth is enough. Empty arrays and objects answer false, as do strings
    // and the other plain kinds.
    switch (v.kind()) {
    case JsonValue::Double:
        return !std::isfinite(v.toDouble());
    case JsonValue::Array:
        return std::any_of(v.items().begin(), v.items().end(), [](const JsonValue &i) { return hasInfinity(i); });
    case JsonValue::Object:
        return std::any_of(v.members().begin(), v.members().end(), [](const auto &m) { return hasInfinity(m.second); });
    default:
        return false;
    }
}

// Every number as the database stores it: a plain decimal text (no exponent, "Infinity" or
// "NaN") that the stored-text parser reads back to the same number; a number that is not
// finite is refused, never stored.
void storedNumbersReadBack(const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::Double: {
        const double d = v.toDouble();
        QString stored;
        try {
            stored = KeyValue::doubleText(d);
        } catch (const DbError &) {
            // Refusing is right only for a number that is not finite; the same exception for, say,
            // 12.5 is a failure.
            check(!std::isfinite(d), "json", "a finite number was refused for storing");
            return;
        }
        check(std::isfinite(d), "json", "a number that is not finite was stored");
        for (QChar c : stored)
            check(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'), "json",
                  "stored number is not plain decimal");
        // Compared exactly, without a tolerance: 0.1 must come back as the very same double. This
        // also catches a text that passes the character test but has a sign or point in the wrong
        // place.
        check(DbNumbers::toDouble(stored) == d, "json", "stored number reads back as another");
        break;
    }
    case JsonValue::Array:
        for (const JsonValue &i : v.items())
            storedNumbersReadBack(i);
        break;
    case JsonValue::Object:
        for (const auto &m : v.members())
            storedNumbersReadBack(m.second);
        break;
    default:
        break;
    }
}

void json(const QByteArray &input)
{
    const QString t = text(bounded(input));
    JsonValue v;
    if (parseJson(t, v)) {
        // What was read writes out to a text that reads back to the same value and text.
        const QString once = v.encode();
        JsonValue again;
        check(parseJson(once, again), "json", "written text does not read back");
        // A number such as 1e999 reads as infinity and is written as null, so the value read back
        // differs by design. Only this comparison is excused; the text must still be stable in the
        // next check.
        check(again == v || hasInfinity(v), "json", "value changed through writing and reading");
        check(again.encode() == once, "json", "writing is not stable");
    }
    // Any text quoted by the writer reads back as that text, lone surrogates as U+FFFD.
    JsonValue quoted;
    // This runs on every input, whether or not it was JSON itself, since quoting has to work for
    // arbitrary text.
    check(parseJson(JsonText::quote(t), quoted), "json", "quoted text does not read");
    check(quoted.kind() == JsonValue::String && quoted.toString() == WellFormedText::repaired(t), "json",
          "quoted text changed");
    // The details reader gets the text even when it is not JSON, then reads its own output again;
    // neither result is compared.
    const JsonDetails::Map m = JsonDetails::read(t);
    JsonDetails::read(m.encode());
    if (parseJson(t, v))
        storedNumbersReadBack(v);
}

void markup(const QByteArray &input)
{
    const QString t = text(bounded(input, 1 << 18));
    const QList<Markup::Struct> pieces = Markup::split_text(t);
    qsizetype total = 0;
    for (const Markup::Struct &p : pieces)
        total += p.text.size();
    // Splitting may drop characters, as it does for tags, but must not add any, so the pieces'
    // lengths summed cannot exceed the input's length.
    check(total <= t.size(), "markup", "pieces longer than the text");
    // Without a '<' there is nothing to split: an empty text gives no pieces, and any other gives
    // exactly one piece equal to the whole.
    if (!t.contains(QLatin1Char('<')))
        check(t.isEmpty() ? pieces.isEmpty() : (pieces.size() == 1 && pieces[0].text == t), "markup",
              "text without tags changed");
    check(Markup::stripTags(t).size() <= t.size(), "markup", "stripped text longer");
    Markup::haveTag(t);
}

void numbers(const QByteArray &input)
{
    const QString t = text(bounded(input, 4096));
    Test::tInt(t);
    Test::tDouble(t);
    Test::isDouble(t);
    Common::faToEn(t);
    Common::getDoubleString(t);
    if (const auto d = Decimal::fromText(QStringView(t))) {
        // The first written form is compared with the second, not with the input, because one
        // number can be spelled in several ways. What must hold is that writing has settled after
        // one pass.
        const QString written = d->toString();
        const auto back = Decimal::fromText(QStringView(written));
        check(back.has_value() && back->toString() == written, "numbers", "decimal text does not read back");
    }
    // The raw bytes are used here, not the decoded text, so invalid UTF-8 and embedded zero bytes
    // reach this parser unchanged.
    const std::string ascii = bounded(input, 4096).toStdString();
    Decimal::textToDouble(ascii);
}

void dates(const QByteArray &input)
{
    const QString t = text(bounded(input, 4096));
    for (const char *lang : {"0", "1"}) {
        // The date functions run once under each language setting. The last value stays set, so
        // the calls after the loop run with "1".
        MyPreferences::setString(QStringLiteral("selected_lang"), QString::fromLatin1(lang));
        MyDate::convertDateToMilli(t);
        MyDate::convertDateTimeToMilli(t);
        MyDate::convertDateToLongDate(t);
        MyDate::convertOnlyDateToLongDate(t);
        MyDate::dateAddDay(t, 1);
        // 400,000 days is about 1,095 years, which pushes an ordinary date far into the past and
        // exercises the arithmetic away from present-day years.
        MyDate::dateAddDay(t, -400000);
        MyDate::howDayRemining(t);
        MyDate::dayesBetwean2Date(t, QStringLiteral("1403/01/01"));
        MyDate::dayesBetwean2DateGeorguic(t, QStringLiteral("2024/01/01"));
        MyDate::howMuchDayToBirthday(t);
        MyDate::convertTimeMilliToDateTime(t);
        if (const auto p = DateParts::parse(t)) {
            // The digit character becomes the matching number, "0" to 0 and "1" to 1, so the
            // calendar type asked for follows the language just set.
            const int type = lang[0] - '0';
            for (bool onlyDate : {true, false}) {
                const QString written = p->text(type, onlyDate);
                // An empty answer is accepted as having no text in this form, and there is then
                // nothing to read back.
                if (written.isEmpty())
                    continue;
                const auto back = DateParts::parse(written);
                // Texts are compared rather than parts, because the date-only form leaves out the
                // time and the parts could not be expected to match.
                check(back && back->text(type, onlyDate) == written, "dates", "date text does not read back");
                p->dayName(type);
            }
        }
    }
    MyDate::convertToShamsi(t);
    const JalaliDate j = MyDate::convertStringToShamsi(t);
    // A default-constructed date stands for no answer and is allowed; anything else must be a
    // valid date.
    check(j == JalaliDate{} || j.isValid(), "dates", "an invalid Jalali date was answered");
    MyDate::reverseDateTime(t);
    TimeRange::dayOf(t);
}

void hosts(const QByteArray &input)
{
    const QString t = text(bounded(input, 4096));
    const QString host = ServerAddress::normalizeHost(t);
    if (!host.isEmpty()) {
        // The host a request reaches is the host that was checked.
        const QUrl url = ServerAddress::httpsUrl(host, QStringLiteral("/app/x.php"));
        // The whole authority is compared, not just the host name, so user info or a port that the
        // URL gained or lost shows up as a difference.
        check(url.isValid() && url.authority(QUrl::FullyEncoded) == host, "hosts", "request host differs from checked");
        check(ServerAddress::normalizeHost(host) == host, "hosts", "normalising is not stable");
    }
    const QUrl addressed = ServerAddress::fromAddress(t);
    if (addressed.isValid()) {
        check(addressed.scheme() == QLatin1String("https"), "hosts", "address without https");
        // The authority must already be in normalised form: normalising it again may neither
        // change it nor refuse it with an empty answer.
        check(ServerAddress::normalizeHost(addressed.authority(QUrl::FullyEncoded))
                  == addressed.authority(QUrl::FullyEncoded),
              "hosts", "address reaches an unchecked host");
    }
    if (const auto opened = Common::launchableUrl(t)) {
        const QString scheme = opened->scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            check(opened->userInfo().isEmpty(), "hosts", "opened address has user info");
            check(!ServerAddress::normalizeHost(opened->authority(QUrl::FullyEncoded)).isEmpty(), "hosts",
                  "opened address has an unchecked host");
        } else if (scheme == QLatin1String("mailto")) {
            // Other keys, such as cc or bcc, would add recipients the user did not ask for.
            for (const auto &[key, value] : QUrlQuery(*opened).queryItems())
                check(key == QLatin1String("subject") || key == QLatin1String("body"), "hosts",
                      "mail address carries more than a subject and a body");
        } else {
            check(scheme == QLatin1String("tel") || scheme == QLatin1String("sms"), "hosts",
                  "unexpected scheme opened");
        }
    }
}

void cipher(const QByteArray &input)
{
    // A fixed key of the required length makes a failing input repeat the same way on every run.
    static const QByteArray key(PrefCipher::kKeyLength, 'k');
    const QByteArray in = bounded(input, 4096);
    // Latin-1 gives one character per byte, so nothing of the input is lost. The Base64 form on
    // the next line presents the same bytes as well-formed encoded text.
    PrefCipher::decrypt(QString::fromLatin1(in), key);
    PrefCipher::decrypt(QString::fromLatin1(in.toBase64()), key);
    const QString t = text(in);
    const QString sealed = PrefCipher::encrypt(t, key);
    check(!sealed.isEmpty(), "cipher", "encryption failed");
    check(PrefCipher::decrypt(sealed, key) == std::optional<QString>(t), "cipher", "text does not decrypt back");
    // The input's own first bytes serve as the key, which may be anything from empty to full
    // length. The result is not checked, as a short key may be refused.
    PrefCipher::encrypt(t, in.left(PrefCipher::kKeyLength));

    // Values: a sealed text opens to itself for its entry only; nothing else ever opens, the
    // names' form above all (anyone who knows a name can make it).
    const QString entry = PrefCipher::encrypt(QStringLiteral("Server"), key);
    const QString value = PrefCipher::seal(t, key, entry);
    check(PrefCipher::isSealed(value), "cipher", "a sealed value is not marked sealed");
    check(PrefCipher::open(value, key, entry) == std::optional<QString>(WellFormedText::repaired(t)), "cipher",
          "sealed text does not open back");
    check(!PrefCipher::open(value, key, sealed), "cipher", "a sealed value opens for another entry");
    check(!PrefCipher::open(sealed, key, entry), "cipher", "a value in the names' form opens");
    const auto opened = PrefCipher::open(QString::fromLatin1(in), key, entry);
    // Opening implies the sealed mark, not the reverse: a marked input may still fail to open.
    check(!opened || PrefCipher::isSealed(QString::fromLatin1(in)), "cipher", "an unsealed input opens");
    PrefCipher::open(QStringLiteral("gcm1:") + QString::fromLatin1(in.toBase64()), key, entry);
}

void signInReply(const QByteArray &input)
{
    const QByteArray in = bounded(input);
    if (const auto r = SignInRequests::SignInReply::parse(in)) {
        check(r->server.isEmpty() || ServerAddress::normalizeHost(r->server) == r->server, "signin",
              "reply names a server that is not an acceptable host");
        // If the reply's sessions were not a list, the parsed list must be empty, so no partly
        // read entries are left in it.
        check(r->activeSessionsIsList || r->activeSessions.isEmpty(), "signin", "sessions without a list");
    }
    // Bytes that are not JSON give a null document, whose object() is empty, so both calls below
    // still run, on an empty object.
    const QJsonDocument doc = QJsonDocument::fromJson(in);
    SessionRecord::fromJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    SignInRequests::textForm(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
}

// A pasted template or a received profile row: whatever it holds, what is read stays within
// what a label can print, and writing it out reads back to the same profiles.
void labels(const QByteArray &input)
{
    const QString in = text(bounded(input));
    const std::optional<QList<MyPaper>> papers = MyPaper::decode(in);
    JsonValue v;
    if (parseJson(in, v)) {
        // Both readers also get JSON that decode may have refused, so they meet values of the
        // wrong kind directly.
        LabelTemplateLayout::fromJson(v);
        MyPaper::fromJson(v);
    }
    if (!papers)
        return;
    // The finite test comes first, and both ends are included: 0 and maxMm pass, -0.1 does not.
    const auto inMm = [](double d) { return std::isfinite(d) && d >= 0 && d <= MyPaper::maxMm; };
    for (const MyPaper &p : *papers) {
        for (const double d : {p.paperWidth, p.paperHeight, p.paperTop, p.paperRight, p.paperBottom, p.paperLeft,
                               p.lableWidth, p.lableHeight, p.lableTop, p.lableRight, p.lableBottom, p.lableLeft})
            check(inMm(d), "labels", "a size outside 0 … 10,000 mm");
        check(p.repeat >= 0 && p.repeat <= MyPaper::maxRepeat, "labels", "copies outside 0 … 1,000");
        if (!p.customLayout)
            continue;
        check(p.customLayout->elements.size() <= LabelTemplateLayout::maxElements, "labels", "too many items");
        for (const LabelTemplateElement &e : p.customLayout->elements) {
            for (const double d : {e.x, e.y, e.width, e.height})
                check(inMm(d), "labels", "an item outside 0 … 10,000 mm");
            check(e.fontSize >= LabelTemplateElement::minFontSize && e.fontSize <= LabelTemplateElement::maxFontSize,
                  "labels", "a font size outside 1 … 200");
            // These two have no range of their own here; they only have to be finite.
            check(std::isfinite(e.rotation) && std::isfinite(e.scale), "labels", "a turn or scale not finite");
        }
    }
    const QString written = MyPaper::encode(*papers);
    const std::optional<QList<MyPaper>> again = MyPaper::decode(written);
    check(again.has_value(), "labels", "written profiles do not read back");
    if (!again)
        return;
    // Ids are not stored, and an empty layout is not written.
    QList<MyPaper> want = *papers;
    // A layout that is present but empty comes back absent, so it is cleared on both sides before
    // comparing; otherwise equal profiles would differ.
    for (MyPaper &p : want)
        if (!p.hasCustomLayout())
            p.customLayout.reset();
    QList<MyPaper> got = *again;
    for (MyPaper &p : got)
        if (!p.hasCustomLayout())
            p.customLayout.reset();
    check(got == want, "labels", "written profiles read back different");
    // Uses the profiles as decoded, not the adjusted copies, so the texts must match exactly.
    check(MyPaper::encode(*again) == written, "labels", "profiles written twice differ");
}

// A workbook's bytes through the reader and the repair, with caps small enough for a fuzzer's
// pace: every bound holds, whatever the archive declares.
void xlsx(const QByteArray &input)
{
    // The total leaves room beyond the largest parts: a 4 MiB sheet and 2 MiB of shared strings
    // make 6 of the 8 MiB, and the rest is for small parts.
    XlsxReader::Options o;
    o.limits.sheetBytes = 4 * XlsxLimits::kMiB;
    o.limits.sharedStringsBytes = 2 * XlsxLimits::kMiB;
    o.limits.smallPartBytes = XlsxLimits::kMiB;
    o.limits.totalBytes = 8 * XlsxLimits::kMiB;
    o.limits.entries = 200;
    o.limits.sharedStrings = 20000;
    o.limits.cells = 50000;
    // A zip archive keeps its directory at the end, so cutting a file longer than 1 MiB normally
    // leaves a broken archive, which is itself a useful input.
    const QByteArray in = bounded(input, 1 << 20);
    // Shared by the plain read and the read after repair, so both answer to the same bounds. The
    // cells are recounted from the rows to prove that keptCells is not merely within its limit but
    // correct.
    const auto holds = [&](const XlsxSheet &sheet) {
        check(sheet.keptCells <= o.limits.cells, "xlsx", "more cells kept than the bound");
        check(sheet.rows.size() <= sheet.rowCount && sheet.rowCount <= XlsxLimits::kMaxRows, "xlsx",
              "rows past the sheet's bound");
        qint64 cells = 0;
        for (const QStringList &row : sheet.rows) {
            check(row.size() <= XlsxLimits::kMaxColumns, "xlsx", "a row past the last column");
            cells += row.size();
        }
        check(cells == sheet.keptCells, "xlsx", "cells kept miscounted");
    };
    XlsxSheet sheet;
    QString error;
    if (XlsxReader::readBytes(in, &sheet, &error, o))
        holds(sheet);
    else
        check(!error.isEmpty() && sheet.rows.isEmpty(), "xlsx", "a failed read without its reason, or with rows");
    // The repair is tried whether or not the first read succeeded. Its output need not be
    // readable, but if it is, the bounds apply again. The sheet and error from the first read are
    // reused here.
    if (const auto repaired = BAImport::repairExcelBytes(in, &error, o.limits)) {
        check(!repaired->bytes.isEmpty(), "xlsx", "a repair without an archive");
        if (XlsxReader::readBytes(repaired->bytes, &sheet, &error, o))
            holds(sheet);
    }
}

} // namespace

// Built on the first call and never changed, so references to it and the pointers given out by
// target stay valid. The names match those the targets pass to check, which ties a failure message
// to its target.
const std::vector<Target> &targets()
{
    static const std::vector<Target> all = {
        {"json", json},     {"markup", markup},      {"numbers", numbers}, {"dates", dates}, {"hosts", hosts},
        {"cipher", cipher}, {"signin", signInReply}, {"labels", labels},   {"xlsx", xlsx},
    };
    return all;
}

// The match is exact and case-sensitive; an unknown name gives null, which the caller must test
// for.
const Target *target(const char *name)
{
    for (const Target &t : targets())
        if (qstrcmp(t.name, name) == 0)
            return &t;
    return nullptr;
}

// With a handler installed this returns after reporting, for example "json: writing is not
// stable", and the target carries on. Code after a failed check therefore cannot assume the
// condition held, which is why labels tests its result again before using it. Without a handler
// the process aborts, so a fuzzer records the input as a crash.
void check(bool ok, const char *target, const char *what)
{
    if (ok)
        return;
    if (failureHandler()) {
        failureHandler()(QStringLiteral("%1: %2").arg(QLatin1String(target), QLatin1String(what)));
        return;
    }
    std::fprintf(stderr, "fuzz property failed: %s: %s\n", target, what);
    std::abort();
}

// An empty function brings back the printing and aborting behaviour.
void setFailureHandler(std::function<void(const QString &)> handler) { failureHandler() = std::move(handler); }

// Later calls do nothing, as the static directory doubles as the done flag. The variables are set
// before the preferences are loaded, so a path taken from either one points into the temporary
// directory, which is removed when the program exits normally.
void setUp()
{
    static std::unique_ptr<QTemporaryDir> home;
    if (home)
        return;
    home = std::make_unique<QTemporaryDir>();
    qputenv("APPDATA", QFile::encodeName(home->path()));
    qputenv("HOME", QFile::encodeName(home->path()));
    // The dates target sets the language for every input: nothing of that reaches the disk.
    MyPreferences::loadInMemory();
}

} // namespace Fuzz
