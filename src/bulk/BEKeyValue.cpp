/*
 * Text becomes title and value pairs here, and pairs become the stored text again. Reading tries
 * JSON first and falls back to splitting lines when that gives no pair. Pairs read from JSON are
 * handed on uncleaned, so encode is the step that enforces clean titles, lengths, unique titles
 * and the pair limit. For pasted text normalize joins the two steps. No state is kept between
 * calls.
 */
#include "bulk/BEKeyValue.h"

#include "bulk/BEText.h"
#include "core/JsonText.h"
#include "db/JsonDetails.h"

#include <QSet>
#include <QStringList>

namespace {

// Judges a whole code point, not one UTF-16 unit. Tab and line ends would count as dropped too, so
// sanitize turns them into blanks before it asks.
bool beKeyValueDropped(char32_t cp)
{
    if (cp < 32 || cp == 127)
        return true;
    if (cp == 0x200B || cp == 0x200E || cp == 0x200F || cp == 0xFEFF)
        return true;
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Appends to out, so the objects of one array gather in a single list; repeated titles pass
// through to encode.
void beKeyValueMembers(const JsonValue &object, BEKeyValue::Pairs &out)
{
    for (const auto &member : object.members())
        out.append({member.first, JsonDetails::textForm(member.second)});
}

} // namespace

QString BEKeyValue::sanitize(const QString &text, int max)
{
    if (text.isEmpty())
        return QString();
    QString kept;
    kept.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        char32_t cp = c.unicode();
        qsizetype units = 1;
        // A surrogate pair is judged and copied as one character. A lone half keeps its own code,
        // matches no dropped range and is copied as it stands.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text.at(i + 1));
            units = 2;
        }
        if (cp == u'\t' || cp == u'\n' || cp == u'\r')
            kept += QLatin1Char(' ');
        else if (!beKeyValueDropped(cp))
            kept += QStringView(text).mid(i, units);
        i += units - 1;
    }

    // The second pass runs on the text without the dropped characters, so two blanks that had a
    // zero-width space between them now form one run. A single white-space character keeps its own
    // kind; a run of two or more becomes a plain blank.
    QString out;
    out.reserve(kept.size());
    const qsizetype m = kept.size();
    for (qsizetype i = 0; i < m;) {
        if (kept.at(i).isSpace()) {
            qsizetype j = i;
            while (j < m && kept.at(j).isSpace())
                ++j;
            if (j - i >= 2)
                out += QLatin1Char(' ');
            else
                out += kept.at(i);
            i = j;
        } else {
            out += kept.at(i);
            ++i;
        }
    }
    out = out.trimmed();
    // A negative max switches the cut off. With max 100 and a two-unit character at indexes 99 and
    // 100, the cut moves back to 99.
    if (max >= 0 && out.size() > max) {
        qsizetype cut = max;
        // A character of two units that would not fit whole stays out altogether.
        if (cut > 0 && out.at(cut - 1).isHighSurrogate() && out.at(cut).isLowSurrogate())
            --cut;
        out = out.left(cut).trimmed();
    }
    return out;
}

BEKeyValue::Pairs BEKeyValue::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    Pairs out;
    JsonValue root;
    if (parseJson(trimmed, root)) {
        if (root.kind() == JsonValue::Array) {
            for (const JsonValue &item : root.items()) {
                if (item.kind() == JsonValue::Object)
                    beKeyValueMembers(item, out);
            }
        } else if (root.kind() == JsonValue::Object) {
            beKeyValueMembers(root, out);
        }
    }
    // JSON that parses but holds no pair, such as [1,2], is also tried as lines.
    if (out.isEmpty())
        return parseLoose(trimmed);
    return out;
}

BEKeyValue::Pairs BEKeyValue::parseLoose(const QString &text)
{
    QString all = text;
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Pairs out;
    for (const QString &raw : all.split(QLatin1Char('\n'))) {
        // The trim takes tabs off the ends too, so a row with an empty first cell gets its title
        // from the next one: "\tColor\tRed" gives Color and Red.
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QString title, value;
        if (line.contains(QLatin1Char('\t'))) {
            QStringList pieces = line.split(QLatin1Char('\t'));
            title = pieces.takeFirst();
            value = pieces.join(QLatin1Char(' '));
        } else {
            // A colon wins over an equals sign wherever it stands: "a=b:c" splits into "a=b" and
            // "c".
            qsizetype at = line.indexOf(QLatin1Char(':'));
            if (at < 0)
                at = line.indexOf(QLatin1Char('='));
            if (at < 0)
                continue;
            title = line.left(at);
            value = line.mid(at + 1);
        }
        title = sanitize(title, kMaxTitle);
        if (title.isEmpty())
            continue;
        out.append({title, sanitize(value, kMaxValue)});
    }
    return out;
}

std::optional<QString> BEKeyValue::normalize(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const bool looksLikePairs = trimmed.startsWith(QLatin1Char('[')) || trimmed.startsWith(QLatin1Char('{'))
                                || trimmed.contains(QLatin1Char('\t')) || trimmed.contains(QLatin1Char(':'))
                                || trimmed.contains(QLatin1Char('='));
    if (looksLikePairs) {
        const Pairs pairs = parse(trimmed);
        if (!pairs.isEmpty())
            return encode(pairs);
    }
    return std::nullopt;
}

QString BEKeyValue::encode(const Pairs &pairs)
{
    QSet<QString> taken;
    QString out;
    int count = 0;
    for (const Pair &pair : pairs) {
        const QString title = sanitize(pair.first, kMaxTitle);
        // Titles are compared after cleaning, so " Size " repeats "Size". A skipped pair does not
        // count towards kMaxPairs.
        if (title.isEmpty() || taken.contains(title))
            continue;
        taken.insert(title);
        // The opening bracket comes with the first kept pair, so a count of 0 after the loop means
        // nothing was written.
        out += count == 0 ? QStringLiteral("[{") : QStringLiteral(",{");
        out += JsonText::quote(title);
        out += QLatin1Char(':');
        out += JsonText::quote(sanitize(pair.second, kMaxValue));
        out += QLatin1Char('}');
        if (++count == kMaxPairs)
            break;
    }
    if (count == 0)
        return QString();
    out += QLatin1Char(']');
    return out;
}

QString BEKeyValue::summary(const QString &text)
{
    // Counts the pairs as read, before encode would merge repeated titles.
    const qsizetype n = parse(text).size();
    return n > 0 ? BEText::kvCount(int(n)) : QString();
}
