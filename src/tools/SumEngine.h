#pragma once

#include "core/Decimal.h"
#include "tools/SumOptions.h"
#include "tools/SumResult.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>

// The smart sum: a free text of amounts (one a line or between spaces and commas, Latin, Persian
// or Arabic-Indic digits, labels between them, thousands separators, signs before or after,
// percentages of the total so far, small expressions such as "3 x 15000") summed exactly.
//
// Stateless and free of the interface: every routine is static and may run on a worker thread.
// Outside text is bounded per token, so that no text can make the work grow faster than its
// length: parentheses nested deeper than maxDepth, an exponent beyond ±maxExponent, or a value
// (the token's, a step of its expression's, or the running sum with it) of more than
// maxDigits digits and decimals together make the token invalid; the rest is summed.
class SumEngine
{
public:
    static constexpr int maxDepth = 64;
    static constexpr int maxExponent = 40;
    static constexpr int maxDigits = 100;

    // The eleven patterns, compiled once (PCRE's syntax: \x{…} for a code unit, and the white
    // space of a JavaScript "\s" written out, since PCRE's \s is narrower). The split at
    // _delimiters, the edge trim, the quick test for _plain and the passes of _xMultiply,
    // _thousands and _opJoin are hand-written scans with the same results.
    struct Patterns
    {
        QRegularExpression _parenLeft;
        QRegularExpression _parenRight;
        QRegularExpression _xMultiply;
        QRegularExpression _thousands;
        QRegularExpression _opJoin;
        QRegularExpression _delimiters;
        QRegularExpression _plain;
        QRegularExpression _percentOnly;
        QRegularExpression _trailingSign;
        QRegularExpression _paren;
        QRegularExpression _pureInt;
    };
    static const Patterns &patterns();

    // Never fails: what cannot be read is an invalid token (when it holds a digit) or ignored.
    static SumResult parse(const QString &text, const SumOptions &options);
    // The text that parse and sortedText split into tokens.
    static QString normalize(const QString &text, const SumOptions &options);
    // The token's value given the exact sum of the valid tokens before it; none when it is no
    // number (or goes beyond the bounds).
    static std::optional<Decimal> evalToken(QStringView token, const SumOptions &options, const Decimal &runningSum);
    // The valid numbers of the text sorted by value, one a line; a percentage as the amount it
    // had in input order.
    static QString sortedText(const QString &text, bool descending, const SumOptions &options);

    // One match of _opJoin: the whole, the operand's last character (group 1), the blanks before
    // the operator (group 2), the operator (group 3) and the blanks after it (group 4).
    struct OperatorMatch
    {
        QStringView whole;
        QChar operand;
        QStringView blanksBefore;
        QChar op;
        QStringView blanksAfter;

        static OperatorMatch of(const QRegularExpressionMatch &match);
    };
    // The replacement of one operator match of _opJoin.
    static QString _joinOperator(const OperatorMatch &match, SlashMode mode);
    // The token without the quotation and question marks at its two ends.
    static QStringView _trimEdges(QStringView text);
    // A whole number's value with options.autoDecimals decimals implied.
    static Decimal _applyAutoDecimal(const Decimal &value, QStringView numberText, const SumOptions &options);

    // One token's arithmetic: + - * / ÷ %, signs and parentheses, exact; one object a token.
    class _ExprParser
    {
    public:
        _ExprParser(QStringView token, int divisionScale);
        std::optional<Decimal> parse();

    private:
        std::optional<Decimal> _expr();
        std::optional<Decimal> _term();
        std::optional<Decimal> _unary();
        std::optional<Decimal> _postfix();
        std::optional<Decimal> _primary();
        std::optional<Decimal> _number();
        void _skipWs();

        QStringView m_text;
        int m_divisionScale;
        qsizetype m_pos = 0;
        int m_depth = 0;
    };

    static inline const Decimal _minusOne = Decimal::fromInt(-1);
};
