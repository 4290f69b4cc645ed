/*
 * Keeps the text of a TextController in the grouped form of the calculator's display. A change
 * signalled by the holder leads to _afterTextChanged, which either puts back the last accepted
 * text or writes the result of format() to the holder. That second write is made with the listener
 * disconnected, so it does not start another round.
 */
#include "tools/NumericTextField.h"

#include "tools/StringUtils.h"

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// "," after every complete group of three, counted from the right; none at the front and
// none right after a leading minus sign.
QString groupThousands(const QString &integer)
{
    // Reversing lets the groups be counted from the first character: "1234" becomes "4321",
    // "432,1", "1,234". The minus counts as a character too, so "-123" comes back as "-,123" and
    // loses that comma below.
    const QString reversed = StringUtils::reverse(integer);
    QString grouped;
    grouped.reserve(reversed.size() + reversed.size() / 3);
    for (qsizetype i = 0; i < reversed.size(); ++i) {
        grouped += reversed[i];
        if ((i + 1) % 3 == 0)
            grouped += u',';
    }
    QString out = StringUtils::removeStart(StringUtils::reverse(grouped));
    if (out.startsWith(QStringLiteral("-,")))
        out.remove(1, 1);
    return out;
}

} // namespace

NumericTextField::NumericTextField(TextController *text, int decimals, QObject *parent)
    : QObject(parent), m_text(text), m_decimals(decimals)
{
    attach();
}

void NumericTextField::attach()
{
    if (m_text)
        m_listener = connect(m_text, &TextController::textChanged, this, [this] { _afterTextChanged(); });
}

QString NumericTextField::format(const QString &text, int decimals)
{
    const qsizetype dot = text.indexOf(u'.');
    QString integer;
    for (const QChar c : QStringView(text).left(dot < 0 ? text.size() : dot)) {
        if (isDigit(c) || c == u'-')
            integer += c;
    }
    qsizetype zeros = 0;
    while (zeros < integer.size() && integer[zeros] == u'0')
        ++zeros;
    // Zeros alone leave one 0, but a part that was empty from the start stays empty: ".5" remains
    // ".5".
    if (zeros == integer.size() && zeros > 0)
        integer = QStringLiteral("0");
    else
        integer.remove(0, zeros);
    const QString grouped = groupThousands(integer);
    if (dot < 0 || decimals <= 0)
        return grouped;
    const qsizetype next = text.indexOf(u'.', dot + 1);
    const QString fraction = text.mid(dot + 1, next < 0 ? -1 : next - dot - 1);
    return grouped + u'.' + fraction.left(decimals);
}

void NumericTextField::_afterTextChanged()
{
    if (!m_text)
        return;
    const QString text = m_text->text();
    if (StringUtils::countMatches(text) >= 2) {
        // Runs this again on the text put back.
        m_text->setText(_lastAcceptedText);
        return;
    }
    if (text.isEmpty()) {
        _lastAcceptedText.clear();
        return;
    }
    const QString formatted = format(text, m_decimals);
    _setTextInternal(formatted);
    _lastAcceptedText = formatted;
}

void NumericTextField::_setTextInternal(const QString &text)
{
    // Without this, setText() would call _afterTextChanged again; attach() stores a new connection
    // for the next time.
    disconnect(m_listener);
    m_text->setText(text);
    attach();
}
