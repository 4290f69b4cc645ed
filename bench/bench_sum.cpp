// The smart sum on long texts: a 20,000-character list of amounts against a bare split-and-strtod
// loop over the same text, the same for 2,000,000 characters (what the worker sums), and texts
// of hostile tokens against ordinary ones of the same length, which must cost about the same;
// and one keystroke in the calculator screen's field (a 3,000-character text, the pause skipped
// on a hand-moved clock) until its card and open tape are painted, against the sum alone.
#include "common/Measure.h"
#include "core/TextController.h"
#include "tools/SumEngine.h"
#include "tools/screens/ActivitySumCalculator.h"
#include "tools/screens/SumTextField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// What a shop's user pastes: amounts, labels, Persian digits, separators, signs and small
// expressions.
QString ordinaryText(qsizetype length, unsigned seed)
{
    static const QStringList pieces = {
        QStringLiteral("125000"),          QStringLiteral("1,250,000"),   QStringLiteral("۱۲۵۰۰"),
        QStringLiteral("قبض برق: 250000"), QStringLiteral("-25000"),      QStringLiteral("25000-"),
        QStringLiteral("3 x 15000"),       QStringLiteral("(2+3)*10000"), QStringLiteral("12/5"),
        QStringLiteral("4,500"),           QStringLiteral("٤٥٠٠"),        QStringLiteral("100000 - 25000"),
        QStringLiteral("«8500»"),          QStringLiteral("2×20000"),     QStringLiteral("6 / 4"),
        QStringLiteral("99.95"),           QStringLiteral("اجاره"),       QStringLiteral("۱۲٫۵"),
    };
    static const QStringList separators = {QStringLiteral("\n"), QStringLiteral("، "), QStringLiteral(" "),
                                           QStringLiteral(", "), QStringLiteral("\n\n")};
    std::mt19937 rng(seed);
    QString text;
    text.reserve(length + 32);
    while (text.size() < length) {
        text += pieces.at(qsizetype(rng() % unsigned(pieces.size())));
        text += separators.at(qsizetype(rng() % unsigned(separators.size())));
    }
    text.truncate(length);
    return text;
}

// Tokens built to make exact arithmetic or the parser's depth grow, between ordinary amounts.
QString hostileText(qsizetype length)
{
    const QStringList tokens = {
        QString(5000, u'(') + u'1',
        QStringLiteral("1e999999999"),
        QStringLiteral("1e41"),
        u'5' + QString(5000, u'%'),
        QStringLiteral("9*").repeated(2500),
        QString(150, u'7'),
        QString(5000, u'8'),
        u'1' + QStringLiteral("÷3").repeated(1000),
    };
    QString text;
    text.reserve(length + 16);
    for (qsizetype i = 0; text.size() < length; ++i) {
        text += tokens.at(i % tokens.size());
        text += QStringLiteral("\n125000\n");
    }
    text.truncate(length);
    return text;
}

bool isBareDelimiter(char16_t c)
{
    switch (c) {
    case u',':
    case u';':
    case u'|':
    case u':':
    case u'=':
    case u'\\':
        return true;
    default:
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
               || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
    }
}

// The plain loop: the same split, each piece read by strtod.
double bareSum(const QString &text)
{
    double sum = 0;
    std::string piece;
    const qsizetype n = text.size();
    const QChar *d = text.constData();
    for (qsizetype i = 0; i < n;) {
        while (i < n && isBareDelimiter(d[i].unicode()))
            ++i;
        piece.clear();
        while (i < n && !isBareDelimiter(d[i].unicode()))
            piece += char(d[i++].unicode() & 0x7F);
        if (!piece.empty())
            sum += std::strtod(piece.c_str(), nullptr);
    }
    return sum;
}

volatile double g_sink = 0;

// Milliseconds of one run, the median of `samples` samples of `inner` runs each.
double perRun(int samples, int inner, const std::function<void()> &f)
{
    std::vector<double> v;
    for (int s = 0; s < samples; ++s)
        v.push_back(measure::timeMs([&] {
                        for (int i = 0; i < inner; ++i)
                            f();
                    })
                    / inner);
    return measure::median(v);
}

} // namespace

// One key typed at the end of the field's text, then the pause's end, then the window (the
// input, the card and the open tape) brought up to date and painted, unless `paint` is off.
void typeIntoField(SumTextField *field, SumManualClock &clock, bool insert, bool paint = true)
{
    QKeyEvent press(QEvent::KeyPress, insert ? Qt::Key_7 : Qt::Key_Backspace, Qt::NoModifier,
                    insert ? QStringLiteral("7") : QString());
    QApplication::sendEvent(field->input(), &press);
    clock.advance(220);
    if (!paint)
        return;
    // The window's own repaint: the layouts brought up to date, then what changed drawn into
    // the window's backing store, as after a real key.
    QApplication::processEvents();
}

void screenKeystroke()
{
    SumManualClock clock;
    SumTextField::setClock(&clock);
    TextController text(ordinaryText(2999, 4));
    SumTextField::Config c;
    c.controller = &text;
    c.options = _ActivitySumCalculatorState{}._options();
    c.texts = ActivitySumCalculator::texts();
    auto *field = new SumTextField(c);
    field->resize(1000, 900);
    field->show();
    QApplication::processEvents();
    field->_calculate();
    field->setTapeOpen(true);
    bool insert = true;
    for (int i = 0; i < 10; ++i, insert = !insert)
        typeIntoField(field, clock, insert);
    std::vector<double> key, unpainted, alone;
    for (int s = 0; s < 9; ++s) {
        key.push_back(perRun(1, 20, [&] {
            typeIntoField(field, clock, insert);
            insert = !insert;
        }));
        unpainted.push_back(perRun(1, 20, [&] {
            typeIntoField(field, clock, insert, false);
            insert = !insert;
        }));
        const QString now = text.text();
        alone.push_back(perRun(1, 20, [&] { g_sink = SumEngine::parse(now, c.options).count; }));
    }
    std::printf("sum_screen_key %.3f ms\n", measure::median(key));
    std::printf("sum_screen_key_unpainted %.3f ms\n", measure::median(unpainted));
    std::printf("sum_screen_parse %.3f ms\n", measure::median(alone));
    std::printf("ratio sum_screen_key %.2f\n", measure::median(key) / measure::median(alone));
    delete field;
    SumTextField::setClock(nullptr);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // "--only screen": the keystroke alone.
    if (app.arguments().contains(QStringLiteral("--only")) && app.arguments().contains(QStringLiteral("screen"))) {
        screenKeystroke();
        return 0;
    }
    const SumOptions options; // the screen's
    const QString text20k = ordinaryText(20000, 1);
    const QString text2m = ordinaryText(2000000, 2);
    const QString hostile = hostileText(200000);
    const QString ordinary200k = ordinaryText(200000, 3);

    // Warm up the patterns and the caches.
    g_sink = SumEngine::parse(text20k, options).count;

    std::vector<double> ours, bare;
    for (int s = 0; s < 9; ++s) {
        ours.push_back(perRun(1, 20, [&] { g_sink = SumEngine::parse(text20k, options).count; }));
        bare.push_back(perRun(1, 20, [&] { g_sink = bareSum(text20k); }));
    }
    std::printf("sum_20k %.3f ms\n", measure::median(ours));
    std::printf("sum_20k_bare %.3f ms\n", measure::median(bare));
    std::printf("ratio sum_20k %.2f\n", measure::median(ours) / measure::median(bare));

    std::printf("sum_2m %.3f ms\n", perRun(5, 1, [&] { g_sink = SumEngine::parse(text2m, options).count; }));

    std::vector<double> bad, good;
    for (int s = 0; s < 7; ++s) {
        bad.push_back(perRun(1, 3, [&] { g_sink = SumEngine::parse(hostile, options).invalidCount; }));
        good.push_back(perRun(1, 3, [&] { g_sink = SumEngine::parse(ordinary200k, options).count; }));
    }
    std::printf("sum_hostile_200k %.3f ms\n", measure::median(bad));
    std::printf("sum_ordinary_200k %.3f ms\n", measure::median(good));
    std::printf("ratio sum_linear %.2f\n", measure::median(bad) / measure::median(good));

    screenKeystroke();
    std::fflush(stdout);
    return 0;
}
