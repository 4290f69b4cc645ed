// Every character drawn as a picture has a glyph: the emoji the picker offers come from the
// colour emoji font the program loads, and no symbol on any screen of the gallery falls back
// to an empty box.
#include "screens/Gallery.h"

#include "core/EmojiList.h"
#include "ui/AppFonts.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QSet>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

namespace {

// Letters, digits, marks, spaces and punctuation are the text's own; anything else a widget
// shows (pictographs, arrows, shapes) is drawn as a picture.
bool drawnAsPicture(char32_t c)
{
    switch (QChar::category(c)) {
    // The plus sign and the less-than sign are Symbol_Math too, so they are checked like an arrow.
    // Checking such a sign costs nothing, since a font that draws the text has it.
    case QChar::Symbol_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Modifier:
    // A code point newer than Qt's own Unicode tables is reported as unassigned. Counting it keeps
    // a recent emoji from slipping past the check.
    case QChar::Other_NotAssigned:
        return true;
    default:
        // Currency signs and other categories below U+1F000 end here as false. Above that line
        // everything counts, whatever its category.
        return c >= 0x1F000;
    }
}

// Only labels and buttons yield text. Any other widget gives an empty string, so the caller's loop
// has no characters to look at for it.
QString shownText(QWidget *w)
{
    // Rich text is reduced to what the reader sees. Without this the angle brackets of the markup,
    // which are math symbols, would be judged as pictures.
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->textFormat() == Qt::PlainText || !Qt::mightBeRichText(l->text())
                   ? l->text()
                   : QTextDocumentFragment::fromHtml(l->text()).toPlainText();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    return {};
}

} // namespace

class TestGlyphs : public QObject
{
    Q_OBJECT
    std::unique_ptr<GalleryHost> host;
    // Filled once in initTestCase, which Qt Test runs before the data functions. The rows below
    // carry indexes into this list, so it must not change afterwards.
    QList<Gallery::Entry> entries;

private slots:
    void initTestCase()
    {
        host = std::make_unique<GalleryHost>();
        entries = Gallery::entries();
    }
    void cleanupTestCase() { host.reset(); }

    void emojiComeFromTheEmojiFont()
    {
        // Checked first, because QFont silently substitutes another family for a missing one and
        // the metrics below would then answer for the substitute.
        QVERIFY2(QFontDatabase::families().contains(AppFonts::emojiFamily()),
                 "the colour emoji font is not loaded (tools/setup installs fonts-noto-color-emoji)");
        const QFontMetrics emoji(QFont(AppFonts::emojiFamily(), 14));
        const QFontMetrics text(AppFonts::font(14));
        QStringList missing;
        for (const EmojiEntry &e : EmojiList::load()) {
            // A sequence of several code points is judged by its first one alone. An empty entry
            // gives 0.
            const char32_t c = e.emoji.toUcs4().value(0);
            // Both fonts must know the character: the emoji font itself and the program's text
            // font.
            if (!emoji.inFontUcs4(c) || !text.inFontUcs4(c))
                missing << e.emoji;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    void everySymbolOnEveryScreenHasAGlyph_data()
    {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < entries.size(); ++i)
            QTest::addRow("%s", qPrintable(entries[i].name)) << i;
    }
    void everySymbolOnEveryScreenHasAGlyph()
    {
        QFETCH(int, entry);
        host->setTheme(0);
        host->setSize(Gallery::sizes().first());
        const QString error = host->show(entries[entry]);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList missing;
        // Descendants at any depth are searched, but not the window itself.
        QList<QWidget *> widgets = host->window()->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            if (!w->isVisible())
                continue;
            // Each widget is measured in its own font, since a label with a special family may
            // lack what the others have.
            const QFontMetrics fm(w->font());
            // Kept per widget: a missing symbol repeated in one label is reported once, and again
            // for another widget that shows it.
            QSet<char32_t> seen;
            for (char32_t c : shownText(w).toUcs4())
                if (drawnAsPicture(c) && !seen.contains(c) && !fm.inFontUcs4(c)) {
                    seen.insert(c);
                    // The code is padded to four hexadecimal digits, so 0xD7 reads U+00d7. Class
                    // and object name identify the widget.
                    missing << QStringLiteral("%1 U+%2 in %3#%4")
                                   .arg(QString::fromUcs4(&c, 1))
                                   .arg(quint32(c), 4, 16, QLatin1Char('0'))
                                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
                }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("\n    "))));
    }
};

QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
