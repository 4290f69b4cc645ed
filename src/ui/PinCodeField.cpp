#include "ui/PinCodeField.h"

#include "core/Common.h"
#include "core/MyColors.h"
#include "ui/AppFonts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The digits of typed or pasted text in Latin form; Persian and Arabic-Indic digits count.
QString digitsOf(const QString &text)
{
    QString out;
    for (const QChar c : Common::faToEn(text))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}
} // namespace

PinCodeField::PinCodeField(int length, bool masked, QWidget *parent) : QWidget(parent)
{
    setLayoutDirection(Qt::LeftToRight);
    setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (int i = 0; i < length; ++i) {
        auto *cell = new QLineEdit(this);
        cell->setObjectName(QStringLiteral("codeCell%1").arg(i));
        cell->setAlignment(Qt::AlignCenter);
        if (masked)
            cell->setEchoMode(QLineEdit::Password);
        cell->setInputMethodHints(Qt::ImhDigitsOnly);
        // Every change goes through the key handling below; a menu or a drop would bypass it.
        cell->setContextMenuPolicy(Qt::NoContextMenu);
        cell->setAcceptDrops(false);
        cell->setFont(AppFonts::font(20, true));
        // A narrow window shrinks the cells rather than cutting the row.
        cell->setMinimumWidth(28);
        cell->setMaximumWidth(56);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The theme's own colours: the platform's white field would keep white digits in the dark theme.
        cell->setStyleSheet(
            QStringLiteral("QLineEdit { lineedit-password-character: 9679; min-height: 44px; background: %1;"
                           " color: %2; border: 1px solid %3; border-radius: 8px; }")
                .arg(MyColors::bg_white().name(), MyColors::text_black().name(), MyColors::hint().name()));
        cell->installEventFilter(this);
        // Text that arrives without a key press (an input method) keeps only its last digit.
        connect(cell, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            const QString d = digitsOf(t).right(1);
            if (d.isEmpty()) {
                QSignalBlocker block(m_cells[i]);
                m_cells[i]->clear();
            } else {
                putDigits(i, d);
            }
        });
        m_cells << cell;
        row->addWidget(cell);
    }
}

QString PinCodeField::text() const
{
    QString out;
    for (QLineEdit *cell : m_cells)
        out += cell->text();
    return out;
}

void PinCodeField::clear()
{
    for (QLineEdit *cell : m_cells)
        cell->clear();
}

void PinCodeField::focusEntry()
{
    const int at = firstEmpty();
    m_cells[at < 0 ? int(m_cells.size()) - 1 : at]->setFocus();
}

int PinCodeField::firstEmpty() const
{
    for (int i = 0; i < m_cells.size(); ++i)
        if (m_cells[i]->text().isEmpty())
            return i;
    return -1;
}

bool PinCodeField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int index = int(m_cells.indexOf(static_cast<QLineEdit *>(watched)));
        if (index >= 0 && handleKey(index, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PinCodeField::keyPressEvent(QKeyEvent *event)
{
    const int at = firstEmpty();
    if (!handleKey(at < 0 ? int(m_cells.size()) - 1 : at, event))
        QWidget::keyPressEvent(event);
}

bool PinCodeField::handleKey(int index, QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        const QString d = digitsOf(QGuiApplication::clipboard()->text());
        // A whole code fills the field from its start; a shorter piece goes in from here.
        if (d.size() >= m_cells.size())
            putDigits(0, d.left(m_cells.size()));
        else if (!d.isEmpty())
            putDigits(index, d);
        return true;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (!m_cells[index]->text().isEmpty()) {
            m_cells[index]->clear();
        } else if (event->key() == Qt::Key_Backspace && index > 0) {
            m_cells[index - 1]->clear();
            m_cells[index - 1]->setFocus();
        }
        return true;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const int to = index + (event->key() == Qt::Key_Right ? 1 : -1);
        if (to >= 0 && to < m_cells.size())
            m_cells[to]->setFocus();
        return true;
    }
    const QString d = digitsOf(event->text());
    if (d.size() == 1) {
        putDigits(index, d);
        return true;
    }
    // Other printable keys are swallowed; Tab, Return and shortcuts go on as usual.
    return !event->text().isEmpty() && event->text().at(0).isPrint();
}

void PinCodeField::putDigits(int from, const QString &digits)
{
    int i = from;
    for (const QChar c : digits) {
        if (i >= m_cells.size())
            break;
        QSignalBlocker block(m_cells[i]);
        m_cells[i]->setText(QString(c));
        ++i;
    }
    const int empty = firstEmpty();
    if (empty < 0) {
        m_cells.last()->setFocus();
        emit completed(text());
        return;
    }
    m_cells[i < m_cells.size() ? i : empty]->setFocus();
}
