/*
 * Shows a calculator pad for one value and gives back the text entered, which may be an expression
 * such as +10%. The panel's keys and the physical keyboard are both turned into key labels and
 * pass through one dispatcher, which changes the state object and then redraws the value and the
 * line under it. The formula chips change the state directly and redraw afterwards. Confirming,
 * emptying and dismissing share one guarded callback, so the caller gets a single answer however
 * the dialog closes.
 */
#include "bulk/screens/BulkNumPad.h"

#include "bulk/BulkNumPadState.h"
#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/grid/BEStyle.h"
#include "core/grid/BulkNumPadTools.h"
#include "ui/FlowLayout.h"
#include "ui/MyPopup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The size is set in pixels and replaces that of `base`; the family and the other traits are kept.
QFont bulkNumPadFont(const QFont &base, int px, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The panel's body: the state, its labels and the keys; the physical keyboard reaches the same
// actions through it.
class BulkNumPadBody : public QWidget
{
public:
    // `current` and the decimal of `base` start the state, and the widgets are then built from top
    // to bottom. refresh() comes last because it writes to the two value labels, which must exist
    // by then.
    BulkNumPadBody(const QString &current, const QString &subtitle, const QString &title, const QString &base,
                   bool allowExpression)
        : m_state(current, Test::tDecimal(base))
    {
        setObjectName(QStringLiteral("bulkNumPad"));
        setLayoutDirection(Qt::RightToLeft);
        setFocusPolicy(Qt::StrongFocus);
        // On the dialogs' dark panel, in both themes.
        QPalette own = palette();
        own.setColor(QPalette::WindowText, BEStyle::popupText());
        setPalette(own);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(12, 6, 12, 12);
        col->setSpacing(8);
        auto *handle = new QWidget(this);
        handle->setFixedSize(42, 4);
        handle->setAutoFillBackground(true);
        QPalette hp = handle->palette();
        hp.setColor(QPalette::Window, MyColors::bg_gray());
        handle->setPalette(hp);
        col->addWidget(handle, 0, Qt::AlignHCenter);

        auto *head = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        auto *t = new QLabel(title, this);
        t->setObjectName(QStringLiteral("numPadTitle"));
        // Shown as plain text, so a title with < or & in it appears as it is and is not read as
        // markup.
        t->setTextFormat(Qt::PlainText);
        t->setFont(bulkNumPadFont(font(), 14, true));
        t->setPalette(own);
        titles->addWidget(t);
        if (!subtitle.isEmpty()) {
            auto *st = new QLabel(subtitle, this);
            st->setTextFormat(Qt::PlainText);
            st->setFont(bulkNumPadFont(font(), 11));
            QPalette sp = st->palette();
            sp.setColor(QPalette::WindowText, MyColors::withAlpha(BEStyle::popupText(), 0.7));
            st->setPalette(sp);
            titles->addWidget(st);
        }
        head->addLayout(titles, 1);
        auto *values = new QVBoxLayout;
        m_value = new QLabel(this);
        m_value->setObjectName(QStringLiteral("numPadValue"));
        m_value->setTextFormat(Qt::PlainText);
        m_value->setFont(bulkNumPadFont(font(), 21, true));
        m_value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_previous = new QLabel(this);
        m_previous->setObjectName(QStringLiteral("numPadPrevious"));
        m_previous->setTextFormat(Qt::PlainText);
        m_previous->setFont(bulkNumPadFont(font(), 11));
        m_previous->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        values->addWidget(m_value);
        values->addWidget(m_previous);
        head->addLayout(values);
        col->addLayout(head);
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        col->addWidget(line);

        // The flag governs this strip alone; the key grid below is the same with or without it.
        if (allowExpression) {
            // The chips wrap to a second line where the panel is too narrow for all of them.
            auto *strip = new QWidget(this);
            strip->setObjectName(QStringLiteral("numPadChips"));
            auto *row = new FlowLayout(strip, 6, 6);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(chip(QStringLiteral("فرمول دستی"), [this] { manualFormula(); }));
            for (const int p : {5, 10, 20, 50})
                row->addWidget(chip(QStringLiteral("+ ٪") + QString::number(p), [this, p] { m_state.percent(p); }));
            for (const int p : {5, 10, 20})
                row->addWidget(chip(QStringLiteral("- ٪") + QString::number(p), [this, p] { m_state.percent(-p); }));
            row->addWidget(chip(QStringLiteral("گرد کردن"), [this] { m_state.round(); }));
            col->addWidget(strip);
        }

        // Left to right whatever the direction of the screen, as on a calculator.
        auto *keys = new QWidget(this);
        keys->setLayoutDirection(Qt::LeftToRight);
        auto *grid = new QGridLayout(keys);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(6);
        // The labels are also the commands: press() compares these very strings, and keyPressEvent
        // and key() use them too, so a sign changed here has to be changed in all of them. The
        // minus is the mathematical sign, not the keyboard's hyphen.
        const QList<QList<QString>> rows = {{"C", "⌫", "٪", "÷"},
                                            {"۷", "۸", "۹", "×"},
                                            {"۴", "۵", "۶", "−"},
                                            {"۱", "۲", "۳", "+"},
                                            {"۰۰۰", "۰۰", "۰", "٫"}};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                grid->addWidget(key(rows[r][c]), r, c);
        col->addWidget(keys);

        auto *bottom = new QHBoxLayout;
        m_confirm = new QPushButton(QStringLiteral("تایید"), this);
        m_confirm->setObjectName(QStringLiteral("numPadConfirm"));
        m_confirm->setFixedHeight(44);
        m_confirm->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                                "font-weight:bold;}")
                                     .arg(BEStyle::accent().name(), BEStyle::onAccent().name()));
        m_empty = new QPushButton(QStringLiteral("خالی کردن"), this);
        m_empty->setObjectName(QStringLiteral("numPadEmpty"));
        m_empty->setFixedHeight(44);
        m_empty->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                              "padding:0 14px;}")
                                   .arg(MyColors::bg_gray().name(), MyColors::text_black().name()));
        bottom->addWidget(m_confirm, 1);
        bottom->addWidget(m_empty);
        col->addLayout(bottom);
        refresh();
    }

    BulkNumPadState &state() { return m_state; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *emptyButton() const { return m_empty; }

    // The one way in for the panel's keys and the physical ones. Whatever is not a command is
    // taken as a run of Persian digits, so callers must pass only labels of the grid.
    void press(const QString &label)
    {
        static const QString persian = QStringLiteral("۰۱۲۳۴۵۶۷۸۹");
        if (label == QLatin1String("C"))
            m_state.clear();
        else if (label == QStringLiteral("⌫"))
            m_state.back();
        else if (label == QStringLiteral("٪"))
            m_state.togglePercent();
        else if (label == QStringLiteral("÷"))
            m_state.setOp(u'/');
        else if (label == QStringLiteral("×"))
            m_state.setOp(u'*');
        else if (label == QStringLiteral("−"))
            m_state.setOp(u'-');
        else if (label == QStringLiteral("+"))
            m_state.setOp(u'+');
        else if (label == QStringLiteral("٫"))
            m_state.putDot();
        else {
            QString digits;
            // A digit's place in `persian` is its value: "۷" stands at 7 and becomes "7".
            for (const QChar c : label)
                digits += QChar(char16_t(u'0' + persian.indexOf(c)));
            // The run goes in as one entry, so the "۰۰۰" key puts "000" in a single step and not
            // three.
            m_state.put(digits);
        }
        refresh();
    }

    // Draws both lines from the state and has to be called after each change, since nothing else
    // updates the labels. Without an entry the large line shows the base and the small one calls
    // it the current value. With an entry the large line shows the result and the small one the
    // base as the previous value.
    void refresh()
    {
        const Formater::Style style = Formater::currentStyle();
        m_value->setText(Formater::format(m_state.hasEntry() ? m_state.result() : m_state.base(), style));
        QPalette vp = m_value->palette();
        // Only the sign counts: above zero takes the selling colour, below zero red, and zero the
        // panel's text colour.
        const int d = m_state.direction();
        // Lightened: the panel is dark in both themes.
        vp.setColor(QPalette::WindowText, d > 0   ? MyColors::sell_color().lighter(135)
                                          : d < 0 ? MyColors::red().lighter(150)
                                                  : BEStyle::popupText());
        m_value->setPalette(vp);
        QString previous = QStringLiteral("مقدار فعلی");
        if (m_state.hasEntry()) {
            previous = QStringLiteral("مقدار قبلی: ") + Formater::format(m_state.base(), style);
            // Only an expression is added in brackets; a plain number would just repeat the large
            // line.
            if (BulkNumPadTools::isExpression(m_state.text()))
                previous += QStringLiteral("   (") + m_state.text() + u')';
        }
        m_previous->setText(previous);
        QPalette pp = m_previous->palette();
        pp.setColor(QPalette::WindowText, MyColors::withAlpha(BEStyle::popupText(), 0.7));
        m_previous->setPalette(pp);
    }

protected:
    // Translates a physical key into the label of the matching panel key and sends it to press().
    // What it does not know goes to the base class, which ignores the event so that it travels on
    // to the parent; a handled key is accepted and stops here.
    void keyPressEvent(QKeyEvent *event) override
    {
        const int k = event->key();
        if (k == Qt::Key_Backspace) {
            press(QStringLiteral("⌫"));
        } else if (k == Qt::Key_Delete) {
            press(QStringLiteral("C"));
        } else if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            QWidget::keyPressEvent(event); // the dialog's: confirm, or dismiss
            return;
        } else {
            // The digit and operator tests work on the converted text, while the Persian decimal
            // sign is also looked for in the raw text, so it is found whatever the conversion
            // makes of it.
            const QString t = BulkNumPadTools::toEn(event->text());
            // Keys without a character, such as Shift or the arrows, have an empty text and are
            // passed on.
            if (t.size() != 1) {
                QWidget::keyPressEvent(event);
                return;
            }
            const QChar c = t.at(0);
            // Digits go back to Persian because press() knows only the panel's labels: "7" is 7
            // places after "0" and becomes the sign 7 places after "۰".
            if (c >= u'0' && c <= u'9')
                press(QString(QChar(char16_t(u'۰' + (c.unicode() - u'0')))));
            else if (c == u'+')
                press(QStringLiteral("+"));
            else if (c == u'-')
                press(QStringLiteral("−"));
            else if (c == u'*')
                press(QStringLiteral("×"));
            else if (c == u'/')
                press(QStringLiteral("÷"));
            else if (c == u'.' || event->text() == QStringLiteral("٫"))
                press(QStringLiteral("٫"));
            else if (c == u'%' || c == QChar(0x066A))
                press(QStringLiteral("٪"));
            else {
                QWidget::keyPressEvent(event);
                return;
            }
        }
        event->accept();
    }

private:
    QToolButton *key(const QString &label)
    {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("numPadKey"));
        b->setText(label);
        b->setAccessibleName(label);
        b->setFixedHeight(46);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A click must not take the focus from the body, or the physical keyboard would no longer
        // reach keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        // The operator labels are found by looking for the label inside one string of signs;
        // digits, "C" and "⌫" are not part of it.
        const bool op = QStringLiteral("٪÷×−+٫").contains(label);
        const bool danger = label == QLatin1String("C") || label == QStringLiteral("⌫");
        const QColor fill = op ? MyColors::withAlpha(MyColors::color_attention(), 0.16) : MyColors::bg_gray();
        const QColor ink = op ? MyColors::color_attention() : danger ? MyColors::red() : MyColors::text_black();
        // The ground is written out as rgba because QColor::name() leaves the alpha out by
        // default, and an operator key has a translucent ground.
        b->setStyleSheet(QStringLiteral("QToolButton{background:rgba(%1,%2,%3,%4);color:%5;border:none;"
                                        "border-radius:10px;font-size:%6px;}")
                             .arg(fill.red())
                             .arg(fill.green())
                             .arg(fill.blue())
                             .arg(fill.alpha())
                             .arg(ink.name())
                             .arg(op ? 20 : 17));
        connect(b, &QToolButton::clicked, this, [this, label] { press(label); });
        return b;
    }

    // A chip carries an action in place of a label and does not pass through press(), so its
    // handler has to call refresh() itself.
    QToolButton *chip(const QString &text, std::function<void()> action)
    {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("numPadChip"));
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(bulkNumPadFont(font(), 11));
        b->setStyleSheet(QStringLiteral("QToolButton{background:%1;color:%2;border:none;border-radius:14px;"
                                        "padding:4px 10px;}")
                             .arg(MyColors::bg_gray().name(), MyColors::text_black().name()));
        connect(b, &QToolButton::clicked, this, [this, action = std::move(action)] {
            action();
            refresh();
        });
        return b;
    }

    // Opens a dialog with a field that holds the present entry. The state changes only in the
    // confirm handler, which redraws by itself; cancelling leaves the entry as it was.
    void manualFormula()
    {
        auto *field = new QLineEdit;
        field->setObjectName(QStringLiteral("numPadFormula"));
        field->setLayoutDirection(Qt::LeftToRight);
        field->setAlignment(Qt::AlignCenter);
        field->setPlaceholderText(QStringLiteral("+10%"));
        field->setText(m_state.text());
        // The handler outlives this call, so the pad and the field are held weakly, and it does
        // nothing once either is gone.
        QPointer<BulkNumPadBody> self(this);
        MyPopup::AlertOptions o;
        o.desc = QStringLiteral(
            "می‌تونی خودت فرمول بنویسی. نمونه‌ها:\n+10%   یا   -5%   یا   +500   یا   *1.2   یا   /2");
        o.plainDesc = true;
        o.yes = QStringLiteral("تایید");
        o.no = QStringLiteral("انصراف");
        o.no_work = [] {};
        o.extraWidget = field;
        o.title_icon = MyPopup::Glyph::Calculator;
        QPointer<QLineEdit> f(field);
        o.yes_work = [self, f] {
            if (!self || !f)
                return;
            // Replaces the whole entry in one step, so an expression need not be typed key by key.
            self->m_state.setText(BulkNumPadTools::toEn(f->text()).trimmed());
            self->refresh();
        };
        MyPopup::dialogAlert(QStringLiteral("فرمول دستی"), o);
        field->setFocus();
    }

    BulkNumPadState m_state;
    QLabel *m_value = nullptr;
    QLabel *m_previous = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_empty = nullptr;
};

} // namespace

namespace BulkNumPad {

// Joins the body, its dialog and the caller's answer: confirm gives the entered text, the empty
// button an empty text, and a dismissal none. The caller must tell the last two apart, since only
// the empty text asks for the value to be cleared.
MyPopupDialog *show(QWidget *, const QString &current, const QString &subtitle, const QString &title,
                    const QString &base, Answer answer, bool allowExpression)
{
    auto *body = new BulkNumPadBody(current, subtitle, title, base, allowExpression);
    MyPopupDialog *dialog = MyPopup::panel(QString(), body, 360, true);
    // On the heap and shared, because `give` is copied into several handlers; a bool captured by
    // value would be a separate flag in each copy.
    auto answered = std::make_shared<bool>(false);
    auto give = [answer, answered](const std::optional<QString> &text) {
        if (*answered)
            return;
        *answered = true;
        if (answer)
            answer(text);
    };
    // The callback may itself bring the dialog to an end, so the pointer is checked after `give`
    // and before dismissing.
    QPointer<MyPopupDialog> d(dialog);
    const auto confirm = [body, give, d] {
        // Gives the text and not the calculated result, so "+10%" goes out as "+10%". It has to
        // come before dismiss(), whose handler would otherwise answer with none first.
        give(body->state().text().trimmed());
        if (d)
            d->dismiss();
    };
    QObject::connect(body->confirmButton(), &QPushButton::clicked, body, confirm);
    QObject::connect(body->emptyButton(), &QPushButton::clicked, body, [give, d] {
        give(QString());
        if (d)
            d->dismiss();
    });
    dialog->setEnterHandler(confirm);
    // After a confirm or an emptying the flag is already set and this does nothing; it counts only
    // when the dialog is closed without either.
    dialog->setOnDismiss([give] { give(std::nullopt); });
    // Gives the body the focus from the start, so typing works without a click on the panel.
    body->setFocus();
    return dialog;
}

} // namespace BulkNumPad
