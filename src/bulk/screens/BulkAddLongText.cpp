/*
 * Shows a dialog for editing a text of several lines and makes a one-line preview of such a text.
 * The field subclass limits typed and pasted text and sizes itself to its lines. show() puts it
 * above a counter, a hint and three buttons, and sends the result through a shared answer holder.
 * An empty text and no answer mean different things: the first clears the value, the second leaves
 * it alone.
 */
#include "bulk/screens/BulkAddLongText.h"

#include "bulk/screens/BulkPersonDialogKit.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AppFonts.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The field: at most maxLen characters while typed (a longer text given to it stays until
// edited), 4 lines high growing to 8; Ctrl+Enter confirms.
class BulkLongTextField : public QPlainTextEdit
{
public:
    BulkLongTextField(int maxLen, std::function<void()> confirm) : m_maxLen(maxLen), m_confirm(std::move(confirm))
    {
        setObjectName(QStringLiteral("longTextField"));
        setFont(AppFonts::font(13));
        setTabChangesFocus(true);
        setLayoutDirection(Qt::RightToLeft);
        QTextOption option = document()->defaultTextOption();
        option.setTextDirection(Qt::RightToLeft);
        option.setAlignment(Qt::AlignRight);
        // Set on the document, so that new paragraphs also run from right to left, even when they
        // begin with Latin letters or digits.
        document()->setDefaultTextOption(option);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
    }
    void setConfirm(std::function<void()> confirm) { m_confirm = std::move(confirm); }
    // Counts paragraphs, not wrapped lines. With a line spacing of 20, six paragraphs give 6 * 20
    // + 18 = 138 pixels; one gives the height of four, and twenty give the height of eight and
    // scroll.
    void fit()
    {
        const int line = fontMetrics().lineSpacing();
        const int lines = qBound(4, int(document()->blockCount()), 8);
        setFixedHeight(lines * line + 18);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Checked before the base class sees the key. Returning here leaves the event accepted, so
        // it does not travel on to the dialog.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier)) {
            m_confirm();
            return;
        }
        // Only printable input is measured; Backspace, arrows and shortcuts such as Ctrl+C carry
        // no printable text and pass, so an overlong text can still be shortened.
        if (m_maxLen > 0 && !e->text().isEmpty() && e->text().at(0).isPrint()) {
            const int selected = int(textCursor().selectedText().size());
            // A selection is replaced by the key, so it does not count. With a limit of 10 and 10
            // characters, a key is dropped, but with 3 of them selected the sum is 8 and it goes
            // in.
            if (int(toPlainText().size()) - selected + int(e->text().size()) > m_maxLen)
                return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    // Paste and drop both arrive here rather than as key presses, so the limit has to be applied a
    // second time.
    void insertFromMimeData(const QMimeData *source) override
    {
        if (m_maxLen <= 0) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        // Limit 100, 95 characters, 10 of them selected: room is 15, and the pasted text is cut to
        // its first 15 characters. With no room the selection stays untouched.
        const int room = m_maxLen - int(toPlainText().size()) + int(textCursor().selectedText().size());
        if (room > 0)
            insertPlainText(source->text().left(room));
    }

private:
    int m_maxLen;
    std::function<void()> m_confirm;
};

} // namespace

// Three non-blank lines starting with "a" become "a ⏎ 2". With one such line, as in "\n abc\n",
// the breaks turn into spaces and the trim leaves "abc"; blank lines alone give an empty text.
QString BulkAddLongText::oneLine(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            kept.append(line);
    if (kept.size() < 2)
        return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    return kept.first().trimmed() + QStringLiteral(" ⏎ ") + QString::number(kept.size() - 1);
}

MyPopupDialog *BulkAddLongText::show(QWidget *context, const QString &text, int maxLen, const QString &subtitle,
                                     const QString &title, Answer answer)
{
    auto once = std::make_shared<BulkDialogKit::Once<QString>>();
    once->answer = std::move(answer);
    const auto finish = [once](const std::optional<QString> &value) { once->finish(value); };

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The field calls its confirm function without testing it, so it needs a callable one until
    // the real one is set below.
    auto *field = new BulkLongTextField(maxLen, [] {});
    field->setPlainText(text);
    // Sets the first height even if giving the text raised no change signal, as may happen with an
    // empty one.
    field->fit();
    column->addWidget(field);
    QLabel *counter = nullptr;
    if (maxLen > 0) {
        counter = new QLabel;
        counter->setObjectName(QStringLiteral("longTextCounter"));
        counter->setStyleSheet(
            QStringLiteral("color: %1;").arg(MyColors::css(MyColors::withAlpha(MyColors::text_always_white(), 0.6))));
        counter->setFont(AppFonts::font(10.5));
        counter->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // size() counts UTF-16 units, as the limit checks do, so an emoji may count as two. A text
        // given over the limit shows as, say, 120/100.
        const auto count = [counter, field, maxLen] {
            counter->setText(QStringLiteral("%1/%2").arg(field->toPlainText().size()).arg(maxLen));
        };
        // The text was set before the connection below, so the first count has to be made by hand.
        count();
        QObject::connect(field, &QPlainTextEdit::textChanged, counter, count);
        column->addWidget(counter);
    }
    MyText::Options hint;
    hint.size = 11;
    hint.color = MyColors::withAlpha(MyColors::text_always_white(), 0.65);
    column->addWidget(new MyText(QStringLiteral("برای ایجاد خط جدید، کلید Enter را بزنید."), hint));
    const auto [cancel, clear, confirm] = BulkDialogKit::addCancelClearConfirm(column);

    MyPopupDialog *d =
        BulkDialogKit::dialog(context, BulkDialogKit::titleRow(int(MyIcons::Kind::Edit), title, subtitle), body, 480,
                              [once] { once->give(std::nullopt); });
    once->dialog = d;
    QPointer<BulkLongTextField> f(field);
    const auto confirmNow = [finish, f] {
        if (f)
            finish(f->toPlainText());
    };
    field->setConfirm(confirmNow);
    QObject::connect(cancel, &QPushButton::clicked, d, [finish] { finish(std::nullopt); });
    // Clearing answers at once with an empty text, without going through the field.
    QObject::connect(clear, &QPushButton::clicked, d, [finish] { finish(QString()); });
    QObject::connect(confirm, &QPushButton::clicked, d, confirmNow);
    d->open();
    // Waits for the event loop, so that the focus is set after the dialog has opened. The cursor
    // goes to the end, where typing continues the text.
    QTimer::singleShot(0, field, [f] {
        if (f) {
            f->setFocus();
            f->moveCursor(QTextCursor::End);
        }
    });
    return d;
}
