/*
 * Shows an incoming table, lets the user tie its columns to fields and turns the rows into an
 * import result. The body holds the state (mapping, header flag, options); its check lines and
 * drop-downs change that state and call refresh(), which brings the controls and the preview back
 * in line with it. The column lines are a list view with painted drop-downs and one real combo
 * box, on the current line. Applying builds the result in one go or in time slices on the same
 * thread, and the outcome leaves through `finish`, which is emptied before it is called.
 */
#include "bulk/screens/BAImportWizard.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BPText.h"
#include "ui/CommonUi.h"
#include "ui/FilledButton.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QElapsedTimer>
#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStandardItemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace {

QString baWizardTitle() { return QStringLiteral("ورود اطلاعات از اکسل"); }

// A one-line label that cuts its text with an ellipsis at its width.
class BAWizardElided : public QLabel
{
public:
    explicit BAWizardElided(const QString &text, QWidget *parent = nullptr) : QLabel(parent), m_full(text)
    {
        // Texts of up to 40 characters get no tooltip; longer ones show at most their first 400.
        setToolTip(text.size() > 40 ? text.left(400) : QString());
        setMinimumWidth(10);
        // The Ignored policy lets a layout squeeze the label below its size hint, down to the 10
        // pixels above; the painting cuts the text to whatever is left.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFull(const QString &text)
    {
        m_full = text;
        update();
    }
    QString full() const { return m_full; }
    QSize sizeHint() const override { return {60, fontMetrics().height() + 4}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        QString line = m_full;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The text is capped at 2000 characters before it is measured, so a huge cell does not
        // slow down painting.
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading,
                   fontMetrics().elidedText(line.left(2000), Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// The preview scrolls sideways only: the wheel's turns move it sideways.
class BAWizardSideWheel : public QObject
{
public:
    BAWizardSideWheel(QScrollArea *area) : QObject(area), m_area(area) { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_area->horizontalScrollBar();
        const int dy = wheel->angleDelta().y();
        // With no vertical turn or nothing to scroll the event is left to its normal receivers.
        if (dy == 0 || bar->maximum() <= 0)
            return false;
        // One notch is 120, so a single step of 20 gives 120 * 20 * 3 / 120 = 60 pixels. A fine
        // turn of 1 would divide down to 0 and is raised to one pixel in its direction, so slow
        // scrolling still moves.
        const int step = dy * bar->singleStep() * 3 / 120;
        bar->setValue(bar->value() - (step != 0 ? step : (dy > 0 ? 1 : -1)));
        return true;
    }

private:
    QScrollArea *m_area;
};

QLabel *baWizardLabel(const QString &text, bool bold = false, bool dim = false, int px = 13)
{
    auto *l = new QLabel(text);
    // Plain text keeps a label that happens to look like markup from being interpreted.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText,
                 dim ? MyColors::withAlpha(MyColors::text_always_white(), 0.6) : MyColors::text_always_white());
    l->setPalette(pal);
    return l;
}

} // namespace

BAImportCheckLine::BAImportCheckLine(const QString &label, bool value, std::function<void(bool)> action,
                                     const QString &second, QWidget *parent)
    : QAbstractButton(parent), m_value(value), m_second(second), m_action(std::move(action))
{
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A click only reports the opposite value and leaves m_value as it is. The box changes when
    // the owner calls setValue(), which the wizard does in refresh(), so the owner's flag stays
    // the one source of the state.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action(!m_value);
    });
}

void BAImportCheckLine::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    update();
}

QSize BAImportCheckLine::sizeHint() const { return {300, m_second.isEmpty() ? 36 : 54}; }

void BAImportCheckLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int box = 18;
    const QRect r = rect();
    // A lone label is centred in the height; with a second text the box moves to the top to leave
    // room below.
    const int top = m_second.isEmpty() ? (r.height() - box) / 2 : 8;
    const QRect b(rtl ? r.right() - box - 4 : r.left() + 4, top, box, box);
    if (hasFocus()) {
        p.setPen(QPen(MyColors::withAlpha(MyColors::color_attention(), 0.6), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }
    if (m_value) {
        p.setPen(Qt::NoPen);
        p.setBrush(MyColors::color_attention());
        p.drawRoundedRect(b, 4, 4);
        MyIcons::icon(MyIcons::Kind::Check, MyColors::textOn(MyColors::color_attention()), 14)
            .paint(&p, b.adjusted(2, 2, -2, -2));
    } else {
        p.setPen(QPen(MyColors::withAlpha(MyColors::text_always_white(), 0.6), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(b).adjusted(1, 1, -1, -1), 4, 4);
    }
    const QRect text = rtl ? QRect(r.left() + 4, top - 2, b.left() - 10 - r.left(), box + 4)
                           : QRect(b.right() + 10, top - 2, r.right() - b.right() - 14, box + 4);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(MyColors::text_always_white());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(f).elidedText(this->text(), Qt::ElideRight, text.width()));
    if (!m_second.isEmpty()) {
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(MyColors::withAlpha(MyColors::text_always_white(), 0.6));
        const QRect second(text.left(), text.bottom() + 2, text.width(), r.height() - text.bottom() - 4);
        p.drawText(second, Qt::AlignTop | Qt::AlignLeading | Qt::TextWordWrap, m_second);
    }
}

// --- the column lines ----------------------------------------------------------------------

namespace {

// One row per incoming column; what a line shows comes from the body.
class BAWizardLinesModel : public QAbstractListModel
{
public:
    explicit BAWizardLinesModel(BAImportWizardBody *body) : QAbstractListModel(body), m_body(body) { }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_body->columnCount(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return m_body->fieldTitle(index.row());
        // The lines are painted and not widgets, so this text is what assistive tools get for one:
        // its number from 1, its column title and its field.
        if (role == Qt::AccessibleTextRole)
            return QString(QString::number(index.row() + 1) + QLatin1Char(' ') + m_body->columnTitle(index.row())
                           + QLatin1Char(' ') + m_body->fieldTitle(index.row()));
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
    }
    void changed()
    {
        // One signal covers the whole range of lines; the test keeps an empty model from naming
        // invalid indexes.
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1));
    }

private:
    BAImportWizardBody *m_body;
};

// Where each part of a line stands, in reading order: number, texts, arrow, drop-down.
struct BAWizardLineRects
{
    QRect number, title, samples, arrow, combo;
};

BAWizardLineRects baWizardLineRects(const QStyleOptionViewItem &option, bool withTitle)
{
    const QRect r = option.rect;
    const int h = r.height();
    const int comboWidth = 180;
    BAWizardLineRects l;
    const QRect number(r.left(), r.top(), 26, h);
    const QRect combo(r.right() - comboWidth + 1, r.top() + (h - 30) / 2, comboWidth, 30);
    const QRect arrow(combo.left() - 22, r.top(), 18, h);
    const QRect texts(number.right() + 5, r.top() + 3, arrow.left() - number.right() - 10, h - 6);
    const QRect top(texts.left(), texts.top(), texts.width(), texts.height() / 2);
    const QRect bottom(texts.left(), top.bottom() + 1, texts.width(), texts.height() - top.height());
    const auto visual = [&](const QRect &logical) { return QStyle::visualRect(option.direction, r, logical); };
    l.number = visual(number);
    l.combo = visual(combo);
    l.arrow = visual(arrow);
    l.title = visual(withTitle ? top : QRect());
    // Without a header row there is no title to show, so the samples take the full height of the
    // texts.
    l.samples = visual(withTitle ? bottom : texts);
    return l;
}

class BAWizardLineDelegate : public QStyledItemDelegate
{
public:
    BAWizardLineDelegate(BAImportColumnLines *lines) : QStyledItemDelegate(lines), m_lines(lines)
    {
        // The look of a drop-down for the lines that hold none.
        m_look = new QComboBox(lines);
        m_look->hide();
        m_look->setFocusPolicy(Qt::NoFocus);
        m_arrow = MyIcons::icon(MyIcons::Kind::ArrowBack, MyColors::withAlpha(MyColors::text_always_white(), 0.6), 14);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), BAImportColumnLines::kLineHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        BAImportWizardBody *body = m_lines->body();
        const int column = index.row();
        const bool withTitle = body->hasHeader();
        const BAWizardLineRects l = baWizardLineRects(option, withTitle);
        p->save();
        QFont f = option.font;
        f.setBold(true);
        f.setPixelSize(12);
        p->setFont(f);
        const QColor dim = MyColors::withAlpha(MyColors::text_always_white(), 0.6);
        p->setPen(dim);
        p->drawText(l.number, Qt::AlignCenter, QString::number(column + 1));
        const int align = Qt::AlignVCenter | Qt::AlignLeading;
        const auto oneLine = [](QString text) { return text.left(2000).replace(QLatin1Char('\n'), QLatin1Char(' ')); };
        if (withTitle) {
            p->setPen(MyColors::text_always_white());
            p->drawText(
                l.title, align,
                QFontMetrics(f).elidedText(oneLine(body->columnTitle(column)), Qt::ElideRight, l.title.width()));
        }
        f.setBold(false);
        f.setPixelSize(11);
        p->setFont(f);
        p->setPen(dim);
        p->drawText(l.samples, align,
                    QFontMetrics(f).elidedText(oneLine(body->samples(column)), Qt::ElideRight, l.samples.width()));
        m_arrow.paint(p, l.arrow.adjusted(2, (l.arrow.height() - 14) / 2, -2, -(l.arrow.height() - 14) / 2));
        // The open line has a real combo box on top, so only the others get a painted one.
        if (!m_lines->indexWidget(index)) {
            QStyleOptionComboBox box;
            // Style data comes from the hidden combo box, and the rectangle and text are then put
            // in for this line. Focus and hover are cleared below so that no painted drop-down
            // looks active.
            box.initFrom(m_look);
            box.rect = l.combo;
            box.currentText = body->fieldTitle(column);
            box.editable = false;
            box.frame = true;
            box.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            p->setFont(m_look->font());
            m_look->style()->drawComplexControl(QStyle::CC_ComboBox, &box, p, m_look);
            m_look->style()->drawControl(QStyle::CE_ComboBoxLabel, &box, p, m_look);
        }
        p->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *combo = new QComboBox(parent);
        const int column = index.row();
        combo->setObjectName(QStringLiteral("field%1").arg(column));
        combo->setFocusPolicy(Qt::StrongFocus);
        // The combo box shares the body's one list of choices, so opening a line does not fill a
        // list of its own.
        combo->setModel(m_lines->body()->choices());
        QPointer<BAImportWizardBody> body(m_lines->body());
        // activated() is emitted for the user's choices and not when the index is set from code.
        // Loading the editor in setEditorData() therefore does not come back as a choice, which
        // would run refresh() again from inside itself.
        connect(combo, &QComboBox::activated, combo, [body, combo, column](int i) {
            if (body)
                body->choose(column, combo->itemData(i).toString());
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // An unmapped column yields an empty key, which belongs to entry 0; a key that is not in
        // the list falls back to that entry too.
        const int i = combo->findData(m_lines->body()->mapping().value(index.row()));
        combo->setCurrentIndex(i < 0 ? 0 : i);
    }

    // Empty because the choice has already gone to the body through activated(); the model stores
    // nothing of its own.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(baWizardLineRects(option, m_lines->body()->hasHeader()).combo);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Tab and Shift+Tab move the drop-down to the next or previous line and leave the
        // lines at their ends; Esc is the wizard's "انصراف", as everywhere in it.
        auto *combo = qobject_cast<QComboBox *>(object);
        if (combo && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Only the current line has a combo box, so the current index tells which line the key
            // came from.
            const int row = m_lines->currentIndex().row();
            BAImportWizardBody *body = m_lines->body();
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                body->cancel();
                return true;
            }
            if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                if (row + 1 < body->columnCount()) {
                    // Opening the next line closes the combo box that this key came from and makes
                    // a new one. Focus therefore has to be given to editor() afterwards, and the
                    // old combo box is not touched again.
                    m_lines->openLine(row + 1);
                    if (QComboBox *next = m_lines->editor())
                        next->setFocus(Qt::TabFocusReason);
                } else if (QWidget *after = body->afterLines()) {
                    after->setFocus(Qt::TabFocusReason);
                }
                return true;
            }
            if (key->key() == Qt::Key_Backtab) {
                if (row > 0) {
                    m_lines->openLine(row - 1);
                    if (QComboBox *previous = m_lines->editor())
                        previous->setFocus(Qt::BacktabFocusReason);
                } else if (QWidget *before = body->beforeLines()) {
                    before->setFocus(Qt::BacktabFocusReason);
                }
                return true;
            }
            // Other keys go straight to the combo box. The base class would treat Enter as the end
            // of an edit and close the editor.
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    BAImportColumnLines *m_lines;
    QComboBox *m_look = nullptr;
    QIcon m_arrow;
};

} // namespace

// The body has to be ready before this runs: the height follows its column count, and opening the
// first line at the end reads its choices and mapping.
BAImportColumnLines::BAImportColumnLines(BAImportWizardBody *body) : m_body(body)
{
    m_model = new BAWizardLinesModel(body);
    setModel(m_model);
    setItemDelegate(new BAWizardLineDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    // As tall as its lines: the wizard's body scrolls them with everything else.
    setFixedHeight(qMax(1, body->columnCount()) * kLineHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    openLine(0);
}

// Makes the line current, and currentChanged() does the rest. Setting an index that is already
// current raises no change, so a current line that lacks its combo box is handled by calling
// currentChanged() directly. A column out of range gives an invalid index and is ignored.
void BAImportColumnLines::openLine(int column)
{
    const QModelIndex index = m_model->index(column, 0);
    if (!index.isValid())
        return;
    if (currentIndex() != index)
        setCurrentIndex(index);
    else if (!indexWidget(index))
        currentChanged(index, QModelIndex());
}

QComboBox *BAImportColumnLines::editor() const
{
    return m_open.isValid() ? qobject_cast<QComboBox *>(indexWidget(m_open)) : nullptr;
}

void BAImportColumnLines::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // Focus is looked up before the old combo box is closed, because closing it takes the focus
    // away. Without this, moving to another line from the keyboard would leave the new combo box
    // unfocused.
    const bool focused = hasFocus() || (editor() && editor()->hasFocus());
    // At most one combo box is kept open however many columns there are. The line that loses it is
    // repainted so that its drawn drop-down appears.
    if (m_open.isValid() && m_open != current) {
        closePersistentEditor(m_open);
        update(m_open);
    }
    m_open = current;
    if (!current.isValid())
        return;
    if (!indexWidget(current))
        openPersistentEditor(current);
    if (QComboBox *combo = editor()) {
        if (focused)
            combo->setFocus();
        // The list does not scroll by itself, so the surrounding area is asked to show the combo
        // box, with one line's height spare above and below. During construction the area is not
        // set yet, hence the test.
        if (QScrollArea *area = m_body->scrollArea(); area && isVisible())
            area->ensureWidgetVisible(combo, 0, kLineHeight);
    }
}

void BAImportColumnLines::mousePressEvent(QMouseEvent *event)
{
    // A click on a line's drop-down opens it at once, as on a real one.
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    openLine(index.row());
    // The combo box is a child of the viewport, so its geometry and the click are in the same
    // coordinates. A click elsewhere on the line makes the combo box but does not drop its list.
    if (QComboBox *combo = editor(); combo && combo->geometry().contains(event->position().toPoint())) {
        combo->setFocus(Qt::MouseFocusReason);
        combo->showPopup();
    }
}

void BAImportColumnLines::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // The list passes focus on to the open combo box with the original reason, so tabbing into the
    // lines lands on a usable control.
    if (QComboBox *combo = editor())
        combo->setFocus(event->reason());
}

// Painted lines read the body's state afresh on each repaint. The open combo box holds a value of
// its own, so it has to be loaded again from the mapping.
void BAImportColumnLines::sync()
{
    static_cast<BAWizardLinesModel *>(m_model)->changed();
    if (QComboBox *combo = editor())
        itemDelegate()->setEditorData(combo, m_open);
    placeEditor();
    viewport()->update();
}

void BAImportColumnLines::placeEditor()
{
    QComboBox *combo = editor();
    if (!combo)
        return;
    // The option is filled in as for painting, including the layout direction, which decides on
    // which side of the line the combo box stands.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(m_open);
    itemDelegate()->updateEditorGeometry(combo, option, m_open);
}

void BAImportColumnLines::updateGeometries()
{
    // The base class goes first: the place of the open line is asked from the layout it has just
    // brought up to date.
    QListView::updateGeometries();
    placeEditor();
}

void BAImportColumnLines::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    placeEditor();
}

// Describes the product import as a set of functions and texts, so the body itself knows nothing
// of products. The date type is captured by the build functions and passes through the body
// unseen.
BAImportWizardKind BAImportWizardKind::product(int dateType)
{
    BAImportWizardKind k;
    k.fields = BAImport::_offeredFields();
    k.looksLikeHeader = [](const QStringList &row) { return BAImport::_looksLikeHeader(row); };
    k.autoMap = [](const BATable &t, int n, bool h, const QList<BAImportField> &f, BAImportMapping &m) {
        BAImport::_autoMap(t, n, h, f, m);
    };
    k.saveMapping = [](const BATable &t, const BAImportMapping &m, bool h) { BAImport::_saveMapping(t, m, h); };
    k.build = [dateType](const BATable &t, const BAImportMapping &m, bool h, bool skip, bool groups, bool replace) {
        return BAImport::_build(t, m, h, skip, groups, replace, dateType);
    };
    // Since this is set, applying takes the sliced path for products. The plain build above is
    // what the body uses for a kind that leaves startBuild empty.
    k.startBuild = [dateType](const BATable &t, const BAImportMapping &m, bool h, bool skip, bool groups,
                              bool replace) {
        return std::make_unique<BAImport::_BuildRun>(t, m, h, skip, groups, replace, dateType);
    };
    // The check line for creating groups shows only while some column is mapped to this field.
    k.groupKey = QStringLiteral("main_group");
    k.columnsLabel = QStringLiteral("هر ستون به کدام فیلد مربوط است؟");
    k.skipLabel = QStringLiteral("ردیف‌های بدون نام کالا نادیده گرفته شوند");
    k.replaceLabel = QStringLiteral("جایگزین همه ردیف‌ها شود");
    k.groupsLabel = QStringLiteral("گروه‌های کالایی جدید ساخته شوند");
    k.groupsSecond = QStringLiteral(
        "اگر گروه کالایی در برنامه وجود نداشته باشد، ایجاد می‌شود. قالب: گروه اصلی / زیرگروه");
    k.rememberLabel = QStringLiteral("این تطبیق برای دفعات بعد ذخیره شود");
    k.nameMissing = QStringLiteral("حداقل یک ستون باید به فیلد «نام کالا» متصل شود.");
    return k;
}

BAImportWizardBody::BAImportWizardBody(const BATable &table, int dateType, int height, QWidget *parent)
    : BAImportWizardBody(table, BAImportWizardKind::product(dateType), height, parent)
{ }

// m_fields is taken from m_kind, as the parameter has been moved from. Members are initialised in
// order of declaration, so m_kind has to be declared before m_fields.
BAImportWizardBody::BAImportWizardBody(const BATable &table, BAImportWizardKind kind, int height, QWidget *parent)
    : QWidget(parent), m_table(table), m_kind(std::move(kind)), m_fields(m_kind.fields),
      m_columns(BAImport::_columnCount(table))
{
    setObjectName(QStringLiteral("baImportWizard"));
    setLayoutDirection(Qt::RightToLeft);
    m_hasHeader = !table.isEmpty() && m_kind.looksLikeHeader(table.first());
    // The header guess comes first because the automatic mapping is given its result.
    m_kind.autoMap(m_table, m_columns, m_hasHeader, m_fields, m_mapping);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    m_size = baWizardLabel(QString(), false, true, 12);
    m_size->setObjectName(QStringLiteral("baImportSize"));
    outer->addWidget(m_size);
    if (!m_kind.capped.isEmpty()) {
        auto *capped = baWizardLabel(m_kind.capped, false, false, 12);
        capped->setObjectName(QStringLiteral("baImportCapped"));
        capped->setWordWrap(true);
        QPalette cp = capped->palette();
        cp.setColor(QPalette::WindowText, MyColors::color_attention());
        capped->setPalette(cp);
        outer->addWidget(capped);
    }

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("baImportScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 6, 0);
    col->setSpacing(6);

    m_header = new BAImportCheckLine(QStringLiteral("ردیف اول عنوان ستون است"), m_hasHeader,
                                     [this](bool v) { setHasHeader(v); });
    m_header->setObjectName(QStringLiteral("hasHeader"));
    col->addWidget(m_header);
    col->addWidget(baWizardLabel(m_kind.columnsLabel, true));

    // One list of choices for every drop-down.
    m_choices = new QStandardItemModel(this);
    const auto choice = [this](const QString &text, const QString &key) {
        auto *item = new QStandardItem(text);
        item->setData(key, Qt::UserRole);
        m_choices->appendRow(item);
    };
    // The entry for ignoring a column has to stay first and keep its empty key: choose() reads an
    // empty key as "remove the mapping", and the drop-downs fall back to index 0.
    choice(QStringLiteral("نادیده بگیر"), QString());
    for (const BAImportField &f : m_fields)
        choice(f.title, f.key);
    updateSamples();
    // One line per incoming column, drawn as it comes into view: a table of thousands of
    // columns opens as fast as one of three.
    m_lines = new BAImportColumnLines(this);
    m_lines->setObjectName(QStringLiteral("baImportLines"));
    col->addWidget(m_lines);
    m_scroll = scroll;

    // Makes a check line bound to a member flag through a pointer; the click stores the new value
    // and refresh() then shows it. The object name is more than a label, since refresh() and
    // checkLine() find the lines by it. The order of the calls below matters too: the first line
    // made is where Tab goes after the last column.
    const auto option = [this, col](const char *name, const QString &label, bool *flag, const QString &second = {}) {
        auto *line = new BAImportCheckLine(
            label, *flag,
            [this, flag](bool v) {
                *flag = v;
                refresh();
            },
            second);
        line->setObjectName(QString::fromLatin1(name));
        m_checks.append(line);
        col->addWidget(line);
        return line;
    };
    option("skipNameless", m_kind.skipLabel, &m_skipNameless);
    option("replaceAll", m_kind.replaceLabel, &m_replaceAll);
    m_groups = option("createGroups", m_kind.groupsLabel, &m_createGroups, m_kind.groupsSecond);
    option("rememberMapping", m_kind.rememberLabel, &m_rememberMapping);

    col->addWidget(baWizardLabel(QStringLiteral("پیش‌نمایش"), true));
    m_previewHolder = new QVBoxLayout;
    m_previewHolder->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_previewHolder);
    col->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancelButton = new QPushButton(QStringLiteral("انصراف"));
    cancelButton->setObjectName(QStringLiteral("baImportCancel"));
    cancelButton->setMinimumHeight(40);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    auto *applyButton = new FilledButton(QStringLiteral("اعمال کن"), MyIcons::Kind::Check, MyColors::color_attention(),
                                         MyColors::textOn(MyColors::color_attention()));
    applyButton->setObjectName(QStringLiteral("baImportApply"));
    applyButton->setMinimumHeight(40);
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    buttons->addWidget(applyButton, 1);
    buttons->addWidget(cancelButton, 1);
    m_apply = applyButton;
    m_cancel = cancelButton;
    outer->addLayout(buttons);

    // At least 320 high even when a small screen suggests less: a proposed 248 becomes 320.
    m_height = qMax(320, height);
    setFixedHeight(m_height);
    // Comes last because it writes to the size label, the lines, the check lines and the preview's
    // layout, which must all exist by now.
    refresh();
}

// Opens the line to get at its combo box, so the pointer is good only until another line is
// opened. A column out of range gives null.
QComboBox *BAImportWizardBody::comboOf(int column)
{
    if (column < 0 || column >= m_columns)
        return nullptr;
    m_lines->openLine(column);
    return m_lines->editor();
}

QWidget *BAImportWizardBody::afterLines() const { return m_checks.isEmpty() ? nullptr : m_checks.first(); }

QString BAImportWizardBody::columnTitle(int column) const
{
    return BAImport::_cell(m_table.value(0), column).trimmed();
}

// A column with no entry in the mapping, or with a key that no field has, reads as ignored.
QString BAImportWizardBody::fieldTitle(int column) const
{
    const QString key = m_mapping.value(column);
    for (const BAImportField &f : m_fields)
        if (f.key == key)
            return f.title;
    return QStringLiteral("نادیده بگیر");
}

// Samples depend on the table and the header flag but not on the mapping. They are therefore
// gathered here once per header change and not on each refresh().
void BAImportWizardBody::updateSamples()
{
    m_samples.clear();
    m_samples.reserve(m_columns);
    for (int i = 0; i < m_columns; ++i)
        m_samples.append(BAImport::_samples(m_table, i, m_hasHeader));
}

QSize BAImportWizardBody::sizeHint() const { return {520, m_height}; }

// The header line is not among m_checks and is looked up separately.
BAImportCheckLine *BAImportWizardBody::checkLine(const QString &objectName) const
{
    if (objectName == QLatin1String("hasHeader"))
        return m_header;
    for (BAImportCheckLine *c : m_checks)
        if (c->objectName() == objectName)
            return c;
    return nullptr;
}

// Changing the header flag throws the mapping away and guesses it anew, so choices made by hand
// are lost. The samples follow because the first row enters or leaves the data.
void BAImportWizardBody::setHasHeader(bool on)
{
    m_hasHeader = on;
    m_mapping.clear();
    m_kind.autoMap(m_table, m_columns, m_hasHeader, m_fields, m_mapping);
    updateSamples();
    refresh();
}

void BAImportWizardBody::choose(int column, const QString &key)
{
    if (key.isEmpty()) {
        m_mapping.remove(column);
    } else {
        // A field belongs to one column at most. If column 0 holds "name" and column 2 is given
        // "name", the entry of column 0 is erased first. erase() returns the next entry, so the
        // loop advances by itself only when nothing was removed.
        for (auto it = m_mapping.begin(); it != m_mapping.end();)
            it = it.value() == key && it.key() != column ? m_mapping.erase(it) : std::next(it);
        m_mapping.insert(column, key);
    }
    refresh();
}

void BAImportWizardBody::refresh()
{
    m_syncing = true;
    // The header row is not counted: 51 rows with a header are shown as 50.
    const qsizetype rows = m_table.size() - (m_hasHeader ? 1 : 0);
    m_size->setText(BPText::importRowsCols(int(qMax<qsizetype>(0, rows)), m_columns));
    m_header->setValue(m_hasHeader);
    m_lines->sync();
    bool grouped = false;
    for (const QString &key : m_mapping)
        grouped = grouped || key == m_kind.groupKey;
    // Hiding the line leaves its flag as it was, so the choice is back when a group column is
    // mapped again; apply() disregards the flag while the line is hidden.
    m_groups->setVisible(grouped);
    for (BAImportCheckLine *c : m_checks) {
        const QString n = c->objectName();
        // The last branch takes whatever name the others do not, so a further option needs a
        // branch of its own here.
        c->setValue(n == QLatin1String("skipNameless")   ? m_skipNameless
                    : n == QLatin1String("replaceAll")   ? m_replaceAll
                    : n == QLatin1String("createGroups") ? m_createGroups
                                                         : m_rememberMapping);
    }
    rebuildPreview();
    m_syncing = false;
}

void BAImportWizardBody::rebuildPreview()
{
    // The old preview is destroyed later, from the event loop, while the new one takes its place
    // in the layout right away.
    if (m_preview)
        m_preview->deleteLater();
    m_preview = BAImport::_preview(m_table, m_mapping, m_hasHeader, m_fields);
    m_preview->setObjectName(QStringLiteral("baImportPreview"));
    m_previewHolder->addWidget(m_preview);
}

// Requires a column mapped to "name"; without one it shows a message and the wizard stays open
// with its state untouched.
void BAImportWizardBody::apply()
{
    bool named = false;
    for (const QString &key : m_mapping)
        named = named || key == QLatin1String("name");
    if (!named) {
        MyPopup::message(baWizardTitle(), {.desc = m_kind.nameMissing, .title_icon = MyIcons::Kind::Warning});
        return;
    }
    // Without a header row the option to remember the mapping has no effect.
    if (m_rememberMapping && m_hasHeader)
        m_kind.saveMapping(m_table, m_mapping, m_hasHeader);
    // isVisibleTo() asks whether refresh() has hidden the line, whatever the state of the window
    // around it. A ticked option that the user cannot see thus does not create groups.
    const bool groups = m_createGroups && m_groups->isVisibleTo(this);
    if (m_kind.startBuild) {
        // A run is already under way, so pressing the button again does not start a second one.
        if (m_run)
            return;
        m_buildCancelled = false;
        m_run = m_kind.startBuild(m_table, m_mapping, m_hasHeader, m_skipNameless, groups, m_replaceAll);
        buildSlice();
        return;
    }
    BAImportResult result = m_kind.build(m_table, m_mapping, m_hasHeader, m_skipNameless, groups, m_replaceAll);
    // The callback is taken out before the call. It closes the dialog, and anything that comes
    // back here in the meantime finds `finish` empty and does not answer twice.
    if (auto f = std::exchange(finish, nullptr))
        f(result);
}

BAImportWizardBody::~BAImportWizardBody()
{
    // The overlay is shared by the program and not owned by this widget, so a body destroyed in
    // mid-build has to take it down itself.
    if (m_waiting)
        Waiting::_shared().hide();
}

void BAImportWizardBody::buildSlice()
{
    // A table that converts at once closes the wizard at once; a longer one goes on in slices
    // between which the window is drawn, behind the overlay with its progress line.
    if (!m_run)
        return;
    // Cancelling is looked at only between slices: a slice that is running ends first, and if it
    // finishes the table the result is used.
    if (m_buildCancelled) {
        endBuild(false);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // The first slice has its own budget, as the overlay is not up yet; later ones use the regular
    // budget.
    const qint64 budget = m_waiting ? m_sliceMs : m_firstSliceMs;
    bool more = true;
    // At least one step runs whatever the budget, so each slice makes progress. The clock is read
    // only between steps, and a slice can overrun by the length of one step.
    do
        more = m_run->step(200);
    while (more && clock.elapsed() < budget);
    if (!more) {
        endBuild(true);
        return;
    }
    if (!m_waiting) {
        m_waiting = true;
        // The mapping and options must not change under a running build, so the controls are
        // disabled until endBuild().
        setEnabled(false);
        QPointer<BAImportWizardBody> self(this);
        Waiting::_shared().showCancellable(this, QStringLiteral("در حال آماده‌سازی ردیف‌ها…"),
                                           true, [self] {
                                               if (self)
                                                   self->m_buildCancelled = true;
                                           });
    }
    // The counts are wider than the overlay's int and are clipped to INT_MAX so that they cannot
    // wrap to negative values.
    Waiting::_shared().setProgress(int(qMin<qsizetype>(m_run->done(), INT_MAX)),
                                   int(qMin<qsizetype>(m_run->total(), INT_MAX)));
    // A zero timer goes back to the event loop, where pending repaints and the click on cancel are
    // handled before the next slice. With this widget as context the call is dropped if the widget
    // is destroyed first.
    QTimer::singleShot(0, this, [this] { buildSlice(); });
}

void BAImportWizardBody::endBuild(bool finished)
{
    // The run leaves m_run before anything else happens, so a wizard that stays open after a
    // cancelled build can be applied or cancelled again.
    std::unique_ptr<BAImport::_BuildRun> run = std::move(m_run);
    if (m_waiting) {
        m_waiting = false;
        // The overlay is gone before the result is handed on, so whatever the callback opens is
        // not covered by it.
        Waiting::_shared().hide();
        setEnabled(true);
    }
    // A cancelled build leaves the wizard open (groups made so far stay, as they are made).
    if (!finished || !run)
        return;
    BAImportResult result = run->take();
    if (auto f = std::exchange(finish, nullptr))
        f(result);
}

void BAImportWizardBody::keyPressEvent(QKeyEvent *event)
{
    // Esc from any control of the wizard is its "انصراف" (a tap outside is not).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event keeps it from reaching the parent. Esc pressed in a column's
        // drop-down is handled earlier, in the delegate's event filter.
        event->accept();
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BAImportWizardBody::cancel()
{
    // While a build runs this does nothing; the overlay's own cancelling ends the build and
    // returns to the wizard.
    if (m_run)
        return;
    if (auto f = std::exchange(finish, nullptr))
        f(std::nullopt);
}

namespace BAImport {

QWidget *_check(const QString &label, bool value, std::function<void(bool)> action, const QString &second)
{
    return new BAImportCheckLine(label, value, std::move(action), second);
}

QWidget *_preview(const BATable &table, const BAImportMapping &mapping, bool hasHeader,
                  const QList<BAImportField> &fields)
{
    // With nothing mapped there are no columns to show, and a dim label stands in for the grid.
    if (mapping.isEmpty()) {
        auto *none = baWizardLabel(QStringLiteral("نادیده بگیر"), false, true, 12);
        return none;
    }
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *grid = new QWidget;
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    const auto titleOf = [&fields](const QString &key) {
        for (const BAImportField &f : fields)
            if (f.key == key)
                return f.title;
        return key;
    };
    int c = 0;
    // Each mapping entry, keyed by the table's column, becomes one grid column in the mapping's
    // order. Mapping columns 2 and 7 gives grid columns 0 and 1, and unmapped columns leave no
    // gap.
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it, ++c) {
        auto *head = new BAWizardElided(titleOf(it.value()));
        QFont f = head->font();
        f.setBold(true);
        f.setPixelSize(12);
        head->setFont(f);
        QPalette p = head->palette();
        p.setColor(QPalette::WindowText, MyColors::color_attention());
        head->setPalette(p);
        head->setFixedWidth(110);
        g->addWidget(head, 0, c);
        int line = 1;
        // At most three data rows are shown: with a header these are table rows 1 to 3, without
        // one rows 0 to 2. A shorter table just ends earlier.
        for (qsizetype r = hasHeader ? 1 : 0; r < table.size() && line <= 3; ++r, ++line) {
            auto *cell = new BAWizardElided(_cell(table[r], it.key()));
            QFont cf = cell->font();
            cf.setPixelSize(12);
            cell->setFont(cf);
            QPalette cp = cell->palette();
            cp.setColor(QPalette::WindowText, MyColors::text_always_white());
            cell->setPalette(cp);
            cell->setFixedWidth(110);
            g->addWidget(cell, line, c);
        }
    }
    // The counter is now one past the last column, so the stretch falls on an empty column and the
    // fixed widths stay side by side.
    g->setColumnStretch(c, 1);
    area->setWidget(grid);
    // Wheel events arrive at the viewport and not at the area itself, so the filter is installed
    // there. The area owns the filter object.
    area->viewport()->installEventFilter(new BAWizardSideWheel(area));
    area->setWidgetResizable(false);
    grid->adjustSize();
    // There is no vertical scrolling here, so the area has to be as tall as the grid, with 16
    // pixels to spare.
    area->setFixedHeight(grid->sizeHint().height() + 16);
    return area;
}

MyPopupDialog *showWizardDialog(QWidget *context, const BATable &table, int dateType, Answer answer)
{
    return showWizardDialog(context, table, BAImportWizardKind::product(dateType), std::move(answer));
}

// Opens the wizard as a panel and returns it, or answers none and returns null for an empty table.
// The answer is given later, when the user applies, cancels or the dialog is dismissed.
MyPopupDialog *showWizardDialog(QWidget *context, const BATable &table, BAImportWizardKind kind, Answer answer)
{
    if (table.isEmpty()) {
        answer(std::nullopt);
        return nullptr;
    }
    const int height = int(Common::getScreenHeight(context) * 0.62);
    auto *body = new BAImportWizardBody(table, std::move(kind), height);
    MyPopupDialog *dialog = MyPopup::panel(baWizardTitle(), body, 520, false, MyIcons::Kind::GridView);
    QPointer<MyPopupDialog> guard(dialog);
    // Both ways out, finishing and being dismissed, share this one answer, and whichever comes
    // first empties it.
    auto pending = std::make_shared<Answer>(std::move(answer));
    body->finish = [guard, pending](const std::optional<BAImportResult> &result) {
        // Taken before dismiss() on purpose: the dismiss handler below then finds nothing pending.
        // In the opposite order it could answer none ahead of the real result.
        const Answer a = std::exchange(*pending, nullptr);
        if (guard)
            guard->dismiss();
        if (a)
            a(result);
    };
    // Closed by other means (the program leaving the page): no rows.
    dialog->setOnDismiss([pending] {
        if (const Answer a = std::exchange(*pending, nullptr))
            a(std::nullopt);
    });
    // The keyboard starts on the first column's drop-down, from where Tab walks through the lines.
    if (QComboBox *first = body->comboOf(0))
        first->setFocus();
    return dialog;
}

} // namespace BAImport
