// The keypad of the bulk bar's number and price inputs, subtitled with the rows it applies to.
#include "bulk/screens/ActivityBulkEdit.h"

#include "bulk/BEBulkApply.h"
#include "bulk/BEClipboard.h"
#include "bulk/screens/BulkNumPad.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BEThousandFormatter.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// F4 and Alt+Down on the input open its keypad.
class ActivityBulkEditBulkPadKeys : public QObject
{
public:
    // The parent owns the filter, so it needs no deletion of its own; the call to open it is held
    // by value for as long as the filter lives.
    ActivityBulkEditBulkPadKeys(std::function<void()> open, QObject *parent) : QObject(parent), m_open(std::move(open))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Arrow keys carry the keypad flag on some platforms, so it is masked out first: Alt
            // plus keypad plus Down then still equals plain Alt.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_F4 && mods == Qt::NoModifier)
                || (key->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
                m_open();
                // The key ends here, so the input does not also act on it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_open;
};

} // namespace

void ActivityBulkEdit::_attachBulkNumPad(QLineEdit *edit, const BEColumn &column)
{
    QPointer<ActivityBulkEdit> self(this);
    QPointer<QLineEdit> field(edit);
    // The closure outlives this call, so it holds a copy of the column and not the caller's
    // reference.
    const BEColumn c = column;
    const auto open = [self, field, c] {
        if (self && field)
            self->_openBulkNumPad(field, c);
    };
    QAction *pad = edit->addAction(MyIcons::icon(MyIcons::Kind::Calculator, MyColors::text_gray(), 16),
                                   QLineEdit::TrailingPosition);
    pad->setObjectName(QStringLiteral("bulk_pad_") + column.key);
    pad->setToolTip(QStringLiteral("ورود عدد"));
    connect(pad, &QAction::triggered, edit, open);
    // The filter is a child of the input and goes with it; it runs the same closure as the icon.
    edit->installEventFilter(new ActivityBulkEditBulkPadKeys(open, edit));
}

MyPopupDialog *ActivityBulkEdit::_openBulkNumPad(QLineEdit *edit, const BEColumn &column)
{
    QPointer<ActivityBulkEdit> self(this);
    QPointer<QLineEdit> field(edit);
    const QString key = BEBulkApply::_bk(column);
    // The bulk cell has no stored value of its own: relative entries stay relative, each row
    // evaluates them against its own value.
    return BulkNumPad::show(this, edit->text(), BEText::bulkApplyOn(int(m_state->_selRows.size())), column.title,
                            QString(), [self, field, key](const std::optional<QString> &text) {
                                // No text means the dialog gave no value, and the input stays as
                                // it was. An empty text is a value and passes on.
                                if (!self || !text)
                                    return;
                                const QString shown = BEThousandFormatter::pretty(*text);
                                // The state takes the value before the field does, under the key
                                // worked out when the keypad opened, so the entry is kept even if
                                // the field is gone by then.
                                self->m_state->_inputs.set(key, shown);
                                if (field)
                                    field->setText(shown);
                            });
}
