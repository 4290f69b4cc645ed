// The person grid's selection bar and row pictures: while rows are selected, the bar under the
// table with the count, apply, delete (add mode) and close, and one input per shown column in
// its bulk form; and one row's picture chosen through the file dialog and the crop page.
#include "bulk/screens/ActivityBulkPerson.h"

#include "bulk/BEImagePicker.h"
#include "core/MyColors.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BPText.h"
#include "core/grid/GridModel.h"
#include "ui/MyCheckBox.h"
#include "ui/grid/GridBulkHead.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridView.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

// Runs its routine whenever the widget it watches is resized.
class ActivityBulkPersonBulkBarResize : public QObject
{
public:
    ActivityBulkPersonBulkBarResize(std::function<void()> onResize, QObject *parent)
        : QObject(parent), m_onResize(std::move(onResize))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

void ActivityBulkPerson::installRowTools()
{
    // The column menu from a click or a right click on a column's header.
    m_view->setHeaderMenu([this](int section, const QPoint &) {
        if (const std::optional<BPColumn> c = BPColumns::byKey(m_model->column(section).key))
            _columnMenu(*c);
    });

    // The corner's box above the name column: every row selected, or none.
    QHeaderView *corner = m_view->names()->horizontalHeader();
    MyCheckBox::Options all;
    all.onChanged = [this](bool) { m_state->_toggleSelectAll(); };
    m_selectAll = new MyCheckBox(all, corner);
    m_selectAll->setObjectName(QStringLiteral("bulkPersonSelectAll"));
    m_selectAll->setToolTip(QStringLiteral("انتخاب همه / لغو انتخاب"));
    const auto placeCorner = [this, corner] {
        const QSize size = m_selectAll->sizeHint();
        const int x = corner->isRightToLeft() ? corner->width() - size.width() - 4 : 4;
        m_selectAll->setGeometry(x, (corner->height() - size.height()) / 2, size.width(), size.height());
    };
    connect(corner, &QHeaderView::geometriesChanged, this, placeCorner);
    corner->installEventFilter(new ActivityBulkPersonBulkBarResize(placeCorner, corner));
    placeCorner();

    auto *head = GridBulkHead::filled(!m_state->_isEdit());
    m_bulkHead = head;
    connect(head, &GridBulkHead::applyClicked, this, [this] { _applyBulk(); });
    connect(head, &GridBulkHead::deleteClicked, this, [this] { _askDeleteSelected(); });
    connect(head, &GridBulkHead::closeClicked, this, [this] { m_state->_clearSelection(); });
    m_view->bulkStrip()->setHead(head);
    connect(m_state, &_ActivityBulkPersonState::selectionChanged, this, [this] {
        m_view->names()->viewport()->update();
        _syncBulkBar();
        updateBar();
    });
    // Rows replaced (undo, a draft, an import) may have taken the selection with them; new
    // columns give the bar new inputs.
    connect(m_state, &_ActivityBulkPersonState::rowsChanged, this, [this] { _syncBulkBar(); });
    connect(m_state, &_ActivityBulkPersonState::rowsAppended, this, [this] { _syncBulkBar(); });
    connect(m_state, &_ActivityBulkPersonState::columnsChanged, this, [this] { _rebuildBulkInputs(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->columnKeys() != m_bulkInputKeys)
            _rebuildBulkInputs();
    });
    _rebuildBulkInputs();
}

void ActivityBulkPerson::_syncBulkBar()
{
    if (!m_bulkHead)
        return;
    const bool shown = !m_state->_selected.isEmpty() && !m_state->_columns.isEmpty();
    if (m_selectAll) {
        const bool every = m_state->rowCount() > 0 && m_state->_selected.size() == qsizetype(m_state->rowCount());
        if (m_selectAll->value() != every)
            m_selectAll->setValue(every);
    }
    m_bulkHead->setCount(BPText::bulkSelectedCount(int(m_state->_selected.size())));
    if (shown != m_view->bulkStrip()->isShown())
        m_view->bulkStrip()->setShown(shown);
}

void ActivityBulkPerson::_rebuildBulkInputs()
{
    if (!m_bulkHead)
        return;
    _ActivityBulkPersonState *s = m_state;
    BPRow &bar = s->_bulkRow;
    QList<QWidget *> inputs;
    QList<int> widths;
    QPointer<ActivityBulkPerson> self(this);
    const QStringList shown = m_model->columnKeys();
    m_bulkInputKeys = shown;
    for (const QString &key : shown) {
        const std::optional<BPColumn> found = BPColumns::byKey(key);
        if (!found)
            continue;
        const BPColumn c = *found;
        widths << m_view->body()->columnWidth(int(inputs.size()));
        if (c.isTextInput()) {
            auto *edit = new QLineEdit;
            edit->setObjectName(QStringLiteral("bulk_input_") + c.key);
            edit->setText(s->_typed(bar, c));
            edit->setPlaceholderText(c.title);
            if (c.type == BPType::number || c.isPhone)
                edit->setLayoutDirection(Qt::LeftToRight);
            connect(edit, &QLineEdit::textEdited, this, [self, c, edit](const QString &text) {
                if (!self)
                    return;
                _ActivityBulkPersonState *st = self->m_state;
                st->_set(st->_bulkRow, c, text);
                if (const QString shownText = st->_typed(st->_bulkRow, c); shownText != text)
                    edit->setText(shownText);
            });
            inputs << edit;
            continue;
        }
        // Groups, birthday, location and long texts through their own dialogs, in their bulk
        // form (the birthday offers no "all rows").
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("bulk_input_") + c.key);
        button->setFlat(true);
        const CellLook look = _look(bar, c, true);
        button->setText(look.text);
        QPalette pal = button->palette();
        pal.setColor(QPalette::ButtonText, look.color);
        button->setPalette(pal);
        connect(button, &QPushButton::clicked, this, [self, c] {
            if (self)
                self->_openPicker(self->m_state->_bulkRow, c, true);
        });
        inputs << button;
    }
    m_view->bulkStrip()->setInputs(inputs, widths);
    m_view->syncH();
    _syncBulkBar();
}

void ActivityBulkPerson::_applyBulk()
{
    _stopEdit();
    if (m_state->_applyBulk() <= 0)
        return;
    _rebuildBulkInputs(); // the bar emptied
    m_view->body()->viewport()->update();
}

MyPopupDialog *ActivityBulkPerson::_askDeleteSelected()
{
    if (m_state->_isEdit() || m_state->_selected.isEmpty())
        return nullptr;
    QPointer<ActivityBulkPerson> self(this);
    m_lastDialog = askConfirm(
        QStringLiteral("حذف ردیف"), BPText::deleteRowsConfirm(int(m_state->_selected.size())),
        [self] {
            if (self)
                self->m_state->_deleteSelected();
        },
        MyIcons::Kind::Delete, QStringLiteral("حذف"));
    return m_lastDialog;
}

void ActivityBulkPerson::_pickImageFor(BPRow &row)
{
    _stopEdit();
    QPointer<ActivityBulkPerson> self(this);
    const QString key = row.key;
    // The staging address: a crop page left without a result finds no picture there, never
    // the person's stored one.
    BEImagePicker::pick(this, m_state->_imgWorkAddress(row), [self, key](const std::optional<QByteArray> &bytes) {
        if (!self || !bytes || !self->stillShown())
            return;
        if (BPRow *r = self->m_state->rowByKey(key))
            self->m_state->_applyImageTo(*r, *bytes);
    });
}
