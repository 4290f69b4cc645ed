#include "bulk/screens/BulkAddLongText.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AppFonts.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

struct BulkAddLongTextOnce
{
    BulkAddLongText::Answer answer;
    bool given = false;
    void give(const std::optional<QString> &value)
    {
        if (given)
            return;
        given = true;
        if (answer)
            answer(value);
    }
};

QPushButton *bulkAddLongTextButton(const QString &text, const QString &name, const QColor &background,
                                   const QColor &ink)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::font(13, true));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                         " min-height: 32px; padding: 0 14px; }"
                                         "QPushButton:focus { border: 1.5px solid %2; }")
                              .arg(MyColors::css(background), MyColors::css(ink)));
    return button;
}

// Ctrl+Enter in the field runs `work` instead of making a new line.
class BulkAddLongTextCtrlEnter : public QObject
{
public:
    BulkAddLongTextCtrlEnter(QObject *parent, std::function<void()> work) : QObject(parent), m_work(std::move(work)) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & Qt::ControlModifier)) {
                if (!key->isAutoRepeat())
                    m_work();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_work;
};

} // namespace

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

MyPopupDialog *BulkAddLongText::show(QWidget *, const QString &text, int maxLen, const QString &subtitle,
                                     const QString &title, Answer answer)
{
    auto once = std::make_shared<BulkAddLongTextOnce>();
    once->answer = std::move(answer);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("bulkAddLongText"));
    body->setLayoutDirection(Qt::RightToLeft);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(14, 4, 14, 12);
    v->setSpacing(8);
    MyText::Options dim;
    dim.size = 12;
    dim.color = MyColors::withAlpha(MyColors::text_always_white(), 0.6);
    if (!subtitle.isEmpty()) {
        auto *sub = new MyText(subtitle, dim);
        sub->setObjectName(QStringLiteral("longTextSubtitle"));
        sub->setWordWrap(false);
        v->addWidget(sub);
    }
    auto *field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("longTextField"));
    field->setLayoutDirection(Qt::RightToLeft);
    QTextOption rtl = field->document()->defaultTextOption();
    rtl.setTextDirection(Qt::RightToLeft);
    rtl.setAlignment(Qt::AlignRight);
    field->document()->setDefaultTextOption(rtl);
    field->setPlainText(text);
    field->setFont(AppFonts::font(13));
    field->setTabChangesFocus(true);
    const int line = QFontMetrics(field->font()).lineSpacing();
    const int frame = 2 * int(field->document()->documentMargin()) + 4;
    field->setMinimumHeight(4 * line + frame);
    field->setMaximumHeight(8 * line + frame);
    v->addWidget(field);
    QLabel *counter = nullptr;
    if (maxLen >= 1) {
        counter = new QLabel;
        counter->setObjectName(QStringLiteral("longTextCounter"));
        counter->setFont(AppFonts::font(11));
        counter->setStyleSheet(QStringLiteral("color: %1;").arg(MyColors::css(*dim.color)));
        v->addWidget(counter, 0, Qt::AlignLeft);
    }
    auto *hint = new MyText(QStringLiteral("برای ایجاد خط جدید، کلید Enter را بزنید."), dim);
    hint->setObjectName(QStringLiteral("longTextHint"));
    v->addWidget(hint);

    // The working text follows the field; typing past the maximum is undone at once, while a
    // longer text that came in stays as it is until it is edited.
    auto working = std::make_shared<QString>(text);
    const auto update = [field, counter, working, maxLen] {
        QString now = field->toPlainText();
        if (maxLen >= 1 && now.size() > maxLen && now.size() > working->size()) {
            const QSignalBlocker block(field->document());
            QTextCursor c = field->textCursor();
            const int pos = c.position();
            const int extra = int(now.size()) - qMax(maxLen, int(working->size()));
            now.remove(qMax(0, pos - extra), extra);
            field->setPlainText(now);
            c = field->textCursor();
            c.setPosition(qMin(qMax(0, pos - extra), int(now.size())));
            field->setTextCursor(c);
        }
        *working = now;
        if (counter)
            counter->setText(QStringLiteral("%1/%2").arg(now.size()).arg(maxLen));
    };
    update();
    QObject::connect(field, &QPlainTextEdit::textChanged, field, update);

    auto *buttons = new QHBoxLayout;
    auto *cancel = bulkAddLongTextButton(QStringLiteral("انصراف"), QStringLiteral("longTextCancel"),
                                         QColor(255, 255, 255, 30), MyColors::text_always_white());
    auto *clear = bulkAddLongTextButton(QStringLiteral("حذف همه"), QStringLiteral("longTextClear"), MyColors::red(),
                                        MyColors::textOn(MyColors::red()));
    auto *ok = bulkAddLongTextButton(QStringLiteral("تایید"), QStringLiteral("longTextConfirm"),
                                     MyColors::color_attention(), MyColors::textOn(MyColors::color_attention()));
    buttons->addWidget(cancel);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    v->addLayout(buttons);

    MyPopupDialog *dialog = MyPopup::panel(title, body, 480, true, MyIcons::Kind::ListLines);
    QPointer<MyPopupDialog> d(dialog);
    const auto give = [once, d](const std::optional<QString> &value) {
        once->give(value);
        if (d)
            d->dismiss();
    };
    QObject::connect(cancel, &QPushButton::clicked, cancel, [give] { give(std::nullopt); });
    QObject::connect(clear, &QPushButton::clicked, clear, [give] { give(QString()); });
    QObject::connect(ok, &QPushButton::clicked, ok, [give, working] { give(*working); });
    // On the desktop Ctrl+Enter confirms (Enter makes a new line).
    field->installEventFilter(new BulkAddLongTextCtrlEnter(field, [give, working] { give(*working); }));
    dialog->setOnDismiss([once] { once->give(std::nullopt); });
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    return dialog;
}
