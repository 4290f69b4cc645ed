/*
 * Lays a dimming layer over the host window and edits title and value pairs in a panel at its
 * bottom edge, then passes the encoded text, or nothing on cancel, to a callback. Stored text is
 * parsed into rows of line edits, and the rows are the one source for counting, copying and
 * confirming. A change to the set of rows goes through rebuildRows(), which makes the frames again
 * and then calls refresh() for messages and place() for size; typing needs refresh() alone. The
 * ways out meet in finish(), which answers once and schedules the layer's deletion.
 */
#include "bulk/screens/BEKeyValueSheet.h"

#include "bulk/BEText.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

// The fields start without a parent. They join the widget tree in rebuildRows(), so a row made and
// dropped before that must be disposed of by hand.
_KVRow::_KVRow(const QString &titleText, const QString &valueText)
    : title(new QLineEdit(titleText)), value(new QLineEdit(valueText))
{
    // The limit is set after the text, and QLineEdit cuts text that is already too long, so an
    // overlong stored title is shortened as soon as its row is made.
    title->setMaxLength(BEKeyValue::kMaxTitle);
    value->setMaxLength(BEKeyValue::kMaxValue);
}

// Deletes at once, not through the event loop, so it must not run inside a signal of these fields.
// The QPointers become null, which makes a second call harmless.
void _KVRow::dispose()
{
    delete title.data();
    delete value.data();
}

namespace {

// Upper limit of the panel's width in pixels; a narrower window gives the panel its whole width.
// The subtitle's cut-off length is derived from it too.
constexpr int kSheetReadingWidth = 640;
const QString kKvDuplicate = QStringLiteral("این عنوان تکراری است و ذخیره نمی\u200cشود");
const QString kKvNoTitle = QStringLiteral("عنوان نمی\u200cتواند خالی باشد");
// The 100 is part of the text, while onAdd() compares with BEKeyValue::kMaxPairs; a change to that
// constant has to be repeated here.
const QString kKvMaxRows = QStringLiteral("حداکثر 100 مشخصه می\u200cتوانی وارد کنی");
const QString kKvNothingToPaste = QStringLiteral("محتوایی برای چسباندن پیدا نشد.");
const QString kKvUnreadable = QStringLiteral("متن کلیپ\u200cبورد قابل خواندن نبود");
const QString kKvCopied = QStringLiteral("مشخصات کپی شد");
const QString kKvNothingToCopy = QStringLiteral("مشخصه\u200cای برای کپی وجود ندارد");
// Stands in the note line whenever there is no note to show.
const QString kKvHelp = QStringLiteral("می\u200cتوانی از اکسل یا سایت کپی کنی. هر خط یک مشخصه: عنوان و مقدار با تب، "
                                       "دو نقطه یا مساوی جدا شوند.");

// A plain child widget as large as its host, not a window of its own. The host owns it, and
// finish() deletes it earlier when the user is done.
class BEKeyValueLayer : public QWidget
{
public:
    BEKeyValueLayer(QWidget *host, const QString &current, const QString &subtitle, BEKeyValue::Answer answer);
    ~BEKeyValueLayer() override;

    void finish(const std::optional<QString> &value);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    BEKeyValue::Pairs pairsNow() const;
    void addRow(const QString &title, const QString &value);
    void removeRow(QLineEdit *titleField);
    void rebuildRows();
    void refresh();
    void setNote(const QString &text);

    void onAdd();
    void onPaste();
    void onCopy();
    void onClearAll();

    BEKeyValue::Answer m_answer;
    // Set by the first finish(); later calls return at once, so a double click or a second key
    // press cannot answer twice.
    bool m_answered = false;
    // Whether the last press on the layer began outside the panel; a release closes the sheet when
    // both lie outside.
    bool m_pressedOutside = false;
    // Owns the row objects but not their widgets: _KVRow has no destructor that deletes the
    // fields, so dispose() must come before a row is erased.
    std::vector<std::unique_ptr<_KVRow>> m_rows;
    _KVNote m_note;

    QFrame *m_panel = nullptr;
    QLabel *m_count = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsHolder = nullptr;
    QWidget *m_park = nullptr; // holds the fields, hidden, while their frames are made again
    QVBoxLayout *m_rowsLayout = nullptr;
    QLabel *m_noteIcon = nullptr;
    QLabel *m_noteText = nullptr;
    // Per row: its frame and its message line, rebuilt with the rows.
    QList<QFrame *> m_rowFrames;
    // Runs parallel to m_rows by index, as m_rowFrames does. The three agree after rebuildRows();
    // between addRow() and that call the rows are ahead.
    QList<QLabel *> m_rowMessages;
};

// The label has no parent yet; the layout it is added to gives it one. The transparent background
// lets the panel's rounded surface show through.
QLabel *kvLabel(const QString &text, qreal size, bool bold, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setFont(AppFonts::font(size, bold));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(MyColors::css(color)));
    return label;
}

// Auto-default is off so that, in a host that is a dialog, Enter is not taken by a focused chip as
// a click.
QPushButton *kvChip(const QString &text, const QString &objectName, MyIcons::Kind icon)
{
    auto *chip = new QPushButton(text);
    chip->setObjectName(objectName);
    chip->setAutoDefault(false);
    chip->setFocusPolicy(Qt::StrongFocus);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(AppFonts::font(11));
    chip->setIcon(MyIcons::icon(icon, MyColors::text_black(), 14));
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                       " border-radius: 14px; min-height: 28px; padding: 0 10px; }"
                                       "QPushButton:focus { border: 1.5px solid %4; }")
                            .arg(MyColors::css(MyColors::bg_light()), MyColors::css(MyColors::text_black()),
                                 MyColors::css(MyColors::bg_gray()), MyColors::css(MyColors::color_attention())));
    return chip;
}

// The filled form has a fixed black text on the attention colour, whatever the theme's text colour
// is. Its focus border uses the text colour, because a border in the attention colour would vanish
// against that fill.
QPushButton *kvButton(const QString &text, const QString &objectName, bool filled)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::font(13, true));
    const QColor bg = filled ? MyColors::color_attention() : MyColors::bg_light();
    const QColor fg = filled ? QColor(Qt::black) : MyColors::text_black();
    if (filled)
        button->setIcon(MyIcons::icon(MyIcons::Kind::Check, fg, 16));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                                         " min-height: 36px; padding: 0 18px; }"
                                         "QPushButton:focus { border: 1.5px solid %2; }")
                              .arg(MyColors::css(bg), MyColors::css(fg)));
    return button;
}

// Reads the colours on each call, so fields restyled by rebuildRows() get those in force at that
// moment.
QString kvFieldStyle()
{
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " padding: 4px 8px; min-height: 24px; }"
                          "QLineEdit:focus { border: 1.5px solid %4; }")
        .arg(MyColors::css(MyColors::bg_light()), MyColors::css(MyColors::text_black()),
             MyColors::css(MyColors::bg_gray()), MyColors::css(MyColors::color_attention()));
}

// Builds the panel from top to bottom, fills m_rows from `current`, and lays them out before the
// layer is shown. rebuildRows() uses the count label, scroll area, note line and panel, so it has
// to follow their creation.
BEKeyValueLayer::BEKeyValueLayer(QWidget *host, const QString &current, const QString &subtitle,
                                 BEKeyValue::Answer answer)
    : QWidget(host), m_answer(std::move(answer))
{
    setObjectName(QStringLiteral("keyValueSheet"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    // A child does not follow its parent's size by itself; eventFilter() watches the host's
    // resizes and keeps the layer covering it.
    host->installEventFilter(this);
    setGeometry(host->rect());

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("keyValuePanel"));
    m_panel->setStyleSheet(QStringLiteral("#keyValuePanel { background: %1; border-top-left-radius: 18px;"
                                          " border-top-right-radius: 18px; }")
                               .arg(MyColors::css(MyColors::bg_white())));
    auto *column = Boxes::column(m_panel, {16, 8, 16, 14}, 10);

    auto *handle = new QFrame;
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(MyColors::css(MyColors::bg_gray())));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(MyIcons::icon(MyIcons::Kind::ListLines, MyColors::text_black(), 22).pixmap(22, 22));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *title = kvLabel(QStringLiteral("مشخصات فروشگاه اینترنتی"), 14, true, MyColors::text_black());
    title->setObjectName(QStringLiteral("keyValueTitle"));
    titles->addWidget(title);
    if (!subtitle.isEmpty()) {
        QLabel *sub = kvLabel(subtitle, 11, false, MyColors::text_gray());
        sub->setObjectName(QStringLiteral("keyValueSubtitle"));
        // Without this the label's text would set a minimum width and a long subtitle could push
        // the header wider than the panel.
        sub->setMinimumWidth(1);
        sub->setToolTip(subtitle);
        // Cut once to 640 - 200 = 440 pixels, measured in the font kvLabel() has set. The cut is
        // at the left, so the end of the text stays readable, and the tooltip has the whole of it.
        sub->setText(sub->fontMetrics().elidedText(subtitle, Qt::ElideLeft, kSheetReadingWidth - 200));
        titles->addWidget(sub);
    }
    head->addLayout(titles, 1);
    m_count = kvLabel(QString(), 12, true, MyColors::text_black());
    m_count->setObjectName(QStringLiteral("keyValueCount"));
    head->addWidget(m_count, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    QPushButton *add = kvChip(QStringLiteral("افزودن مشخصه"), QStringLiteral("kvAdd"), MyIcons::Kind::Add);
    QPushButton *paste = kvChip(QStringLiteral("چسباندن"), QStringLiteral("kvPaste"), MyIcons::Kind::Download);
    QPushButton *copy = kvChip(QStringLiteral("کپی"), QStringLiteral("kvCopy"), MyIcons::Kind::Copy);
    QPushButton *clear = kvChip(QStringLiteral("حذف همه"), QStringLiteral("kvClear"), MyIcons::Kind::Delete);
    for (QPushButton *chip : {add, paste, copy, clear})
        chips->addWidget(chip);
    chips->addStretch(1);
    column->addLayout(chips);
    connect(add, &QPushButton::clicked, this, [this] { onAdd(); });
    connect(paste, &QPushButton::clicked, this, [this] { onPaste(); });
    connect(copy, &QPushButton::clicked, this, [this] { onCopy(); });
    connect(clear, &QPushButton::clicked, this, [this] { onClearAll(); });

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selectors reach the viewport and the rows' holder as well; either would otherwise paint
    // its own background over the panel's.
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Sits in no layout and stays hidden. It belongs to the layer, so fields parked here survive
    // the deletion of their old frames.
    m_park = new QWidget(this);
    m_park->hide();
    m_rowsHolder = new QWidget;
    m_rowsLayout = Boxes::column(m_rowsHolder, {0, 0, 0, 0}, 6);
    m_scroll->setWidget(m_rowsHolder);
    // The list takes the spare height, so the header, chips, note and buttons keep theirs when the
    // panel is squeezed and the rows scroll.
    column->addWidget(m_scroll, 1);

    auto *noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    m_noteIcon = new QLabel;
    m_noteIcon->setPixmap(MyIcons::icon(MyIcons::Kind::Info, MyColors::color_attention(), 16).pixmap(16, 16));
    noteRow->addWidget(m_noteIcon, 0, Qt::AlignTop);
    m_noteText = kvLabel(QString(), 11, false, MyColors::text_gray());
    m_noteText->setObjectName(QStringLiteral("keyValueNote"));
    m_noteText->setWordWrap(true);
    noteRow->addWidget(m_noteText, 1);
    column->addLayout(noteRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton *confirm = kvButton(QStringLiteral("تایید"), QStringLiteral("kvConfirm"), true);
    QPushButton *cancel = kvButton(QStringLiteral("انصراف"), QStringLiteral("kvCancel"), false);
    buttons->addWidget(confirm, 1);
    buttons->addWidget(cancel, 1);
    column->addLayout(buttons);
    // Texts are read at the moment of the click and go to encode() as typed. Red messages do not
    // block confirming.
    connect(confirm, &QPushButton::clicked, this, [this] { finish(BEKeyValue::encode(pairsNow())); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(std::nullopt); });

    for (const BEKeyValue::Pair &pair : BEKeyValue::parse(current))
        m_rows.push_back(std::make_unique<_KVRow>(pair.first, pair.second));
    // The sheet keeps at least one row, so there is a field to type in and to focus even when
    // nothing was stored.
    if (m_rows.empty())
        m_rows.push_back(std::make_unique<_KVRow>(QString(), QString()));
    rebuildRows();

    // An on-screen keyboard changes the usable height without resizing the host, so its rectangle
    // is followed separately.
    if (QInputMethod *im = QGuiApplication::inputMethod())
        connect(im, &QInputMethod::keyboardRectangleChanged, this, [this] { place(); });
    place();
    // A child added to a window that is already visible stays hidden until shown; raising it puts
    // it above the host's other children.
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
    if (!m_rows.empty())
        m_rows.front()->title->setFocus(Qt::PopupFocusReason);
}

// Runs before the base class deletes the remaining children. Fields deleted here leave their
// parents' child lists first, so they are not deleted twice.
BEKeyValueLayer::~BEKeyValueLayer()
{
    // The rows' fields go with the sheet.
    for (auto &row : m_rows)
        row->dispose();
}

// The flag is set before anything else, so a call made from within the callback returns at once.
// Deletion is deferred because the caller is often a button inside this layer whose click is still
// being handled.
void BEKeyValueLayer::finish(const std::optional<QString> &value)
{
    if (m_answered)
        return;
    m_answered = true;
    hide();
    // Moved to a local so that the callback stays alive even if the layer is destroyed while it
    // runs; no member is touched after the call.
    BEKeyValue::Answer answer = std::move(m_answer);
    deleteLater();
    if (answer)
        answer(value);
}

// An override nobody accepted in the focused field travels up to this layer. Accepting it makes Qt
// deliver the key as an ordinary press instead of firing a shortcut.
bool BEKeyValueLayer::event(QEvent *event)
{
    // While the sheet is open, the page's shortcuts (save, leave) stay silent; Esc is the sheet's.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Only observes: the resize still reaches the host, since the base class result is returned and
// not true.
bool BEKeyValueLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

// Gets the keys that the focused child leaves unhandled. Enter in a field also has its
// returnPressed route to the confirm button; if both fire for one press, m_answered stops the
// second.
void BEKeyValueLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *confirm = findChild<QPushButton *>(QStringLiteral("kvConfirm")))
            confirm->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The event is accepted so that a click on the dimmed area does not pass through to the page
// beneath.
void BEKeyValueLayer::mousePressEvent(QMouseEvent *event)
{
    m_pressedOutside = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

// Both ends of the click must lie outside: a press on the panel that is dragged out and released
// over the dimmed area leaves the sheet open.
void BEKeyValueLayer::mouseReleaseEvent(QMouseEvent *event)
{
    const bool outside = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
    if (outside && m_pressedOutside)
        finish(std::nullopt);
    m_pressedOutside = false;
}

void BEKeyValueLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Black at 102 of 255, which is 40 percent, over the whole layer; the panel is a child and is
    // painted on top.
    p.fillRect(rect(), QColor(0, 0, 0, 102));
}

// Sets the panel's width, height and position above the keyboard. In a layer of 1000 by 800 with
// no keyboard, the width is 640 and the height at most 720; a wanted 900 becomes 720 with its
// corner at (180, 80), while a wanted 200 becomes 320 at (180, 480).
void BEKeyValueLayer::place()
{
    int keyboard = 0;
    if (QInputMethod *im = QGuiApplication::inputMethod(); im && im->isVisible())
        keyboard = int(im->keyboardRectangle().height());
    const int w = std::min(width(), kSheetReadingWidth);
    const int room = std::max(120, height() - keyboard);
    const int maxH = int(room * 0.9);
    // The scroll area's hint is limited and does not grow with a long list, so the rows' height is
    // added. The sum may be too large; the cap below absorbs that.
    const int wanted = m_panel->sizeHint().height() + m_rowsHolder->sizeHint().height();
    // The cap is applied last and so beats the minimum of 320: with 300 pixels of room the panel
    // is 270 high.
    const int h = std::min(maxH, std::max(wanted, 320));
    m_panel->setGeometry((width() - w) / 2, room - h, w, h);
}

// Gives the rows in display order, with blank and repeated titles left in and no trimming; what is
// stored of them is up to encode().
BEKeyValue::Pairs BEKeyValueLayer::pairsNow() const
{
    BEKeyValue::Pairs pairs;
    for (const auto &row : m_rows)
        pairs.append({row->title->text(), row->value->text()});
    return pairs;
}

// Touches the list alone: the new fields have no frame or handlers until the caller runs
// rebuildRows(). The row limit is also the caller's to check.
void BEKeyValueLayer::addRow(const QString &title, const QString &value)
{
    m_rows.push_back(std::make_unique<_KVRow>(title, value));
}

// Finds the row by its title field and not by number, since a number could shift between the click
// and this queued call. The pointer is compared, not followed.
void BEKeyValueLayer::removeRow(QLineEdit *titleField)
{
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if ((*it)->title == titleField) {
            (*it)->dispose();
            m_rows.erase(it);
            break;
        }
    }
    if (m_rows.empty())
        addRow(QString(), QString());
    rebuildRows();
}

// Fields keep their text and undo history because they are reused; numbers, frames, remove buttons
// and messages are new after each call.
void BEKeyValueLayer::rebuildRows()
{
    // The fields are kept; only the frames around them are made again.
    for (auto &row : m_rows) {
        // A frame deletes its children, so the fields must leave it before the loop below. Newly
        // added fields get their first parent here; without one, show() would open them as
        // separate windows.
        row->title->setParent(m_park);
        row->value->setParent(m_park);
    }
    // The closing stretch is an item without a widget, for which deleting null does nothing.
    // Remove buttons die here too, which is why this must not run inside their click.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers now refer to deleted widgets and must be gone before refresh() walks the
    // lists.
    m_rowFrames.clear();
    m_rowMessages.clear();

    QWidget *previous = nullptr;
    int number = 0;
    for (auto &row : m_rows) {
        ++number;
        auto [frame, outer] = Boxes::namedColumn<QFrame>(QStringLiteral("kvRow"), {6, 4, 6, 4}, 2);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        QLabel *num = kvLabel(QString::number(number), 11, true, MyColors::text_gray());
        num->setFixedWidth(24);
        num->setAlignment(Qt::AlignCenter);
        line->addWidget(num);
        row->title->setPlaceholderText(QStringLiteral("عنوان — مثلا حجم حافظه"));
        row->value->setPlaceholderText(QStringLiteral("مقدار — مثلا ۲ ترابایت"));
        row->title->setObjectName(QStringLiteral("kvTitle"));
        row->value->setObjectName(QStringLiteral("kvValue"));
        for (QLineEdit *field : {row->title.data(), row->value.data()}) {
            field->setStyleSheet(kvFieldStyle());
            field->setFont(AppFonts::font(12));
            // The fields outlive the rebuild and so do their connections; without this each
            // rebuild would add one more pair of handlers.
            field->disconnect(this);
            // textEdited comes from the user's typing, not from setText(), so a note such as the
            // paste result lasts until the next real edit.
            connect(field, &QLineEdit::textEdited, this, [this] {
                m_note.text.clear();
                refresh();
            });
            connect(field, &QLineEdit::returnPressed, this, [this] {
                if (auto *confirm = findChild<QPushButton *>(QStringLiteral("kvConfirm")))
                    confirm->click();
            });
        }
        line->addWidget(row->title, 2);
        line->addWidget(row->value, 3);
        row->title->show();
        row->value->show();
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("kvRemove"));
        remove->setToolTip(QStringLiteral("حذف این مشخصه"));
        remove->setIcon(MyIcons::icon(MyIcons::Kind::Delete, MyColors::red(), 18));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::NoFocus);
        remove->setCursor(Qt::PointingHandCursor);
        QLineEdit *titleField = row->title;
        // The button goes with its row: the row is removed once its click has been handled.
        connect(remove, &QToolButton::clicked, this, [this, titleField] {
            // removeRow() ends in rebuildRows(), which deletes the very button that is emitting;
            // called directly, control would return into a destroyed object. Queued on this layer,
            // the call is dropped if the layer goes first.
            QMetaObject::invokeMethod(
                this, [this, titleField] { removeRow(titleField); }, Qt::QueuedConnection);
        });
        line->addWidget(remove);
        outer->addLayout(line);
        QLabel *message = kvLabel(QString(), 10.5, false, MyColors::red());
        message->setObjectName(QStringLiteral("kvMessage"));
        message->setContentsMargins(30, 0, 0, 0);
        message->hide();
        outer->addWidget(message);
        m_rowsLayout->addWidget(frame);
        m_rowFrames.append(frame);
        m_rowMessages.append(message);
        // Tab runs title, value, next title.
        if (previous)
            QWidget::setTabOrder(previous, row->title);
        // Tab order needs both widgets in one window, so it is set after the frame has joined the
        // holder's layout.
        QWidget::setTabOrder(row->title, row->value);
        previous = row->value;
    }
    // Takes up the spare height, so that a few rows stay together at the top of the list.
    m_rowsLayout->addStretch(1);
    refresh();
    place();
}

// Counts the cleaned titles first and judges rows second, so every holder of a repeated title is
// marked, the first included. Titles A, A, B give a count of 2 and two red rows. A value without a
// title is marked as well; a wholly blank row is not.
void BEKeyValueLayer::refresh()
{
    QHash<QString, int> counts;
    QList<QString> cleaned;
    for (const auto &row : m_rows) {
        const QString t = BEKeyValue::sanitize(row->title->text(), BEKeyValue::kMaxTitle);
        cleaned.append(t);
        if (!t.isEmpty())
            ++counts[t];
    }
    m_count->setText(BEText::kvCount(int(counts.size())));
    // Bounded by both lists, so rows that have no frame yet are passed over.
    for (qsizetype i = 0; i < qsizetype(m_rows.size()) && i < m_rowMessages.size(); ++i) {
        QString message;
        if (!cleaned.at(i).isEmpty() && counts.value(cleaned.at(i)) > 1)
            message = kKvDuplicate;
        else if (cleaned.at(i).isEmpty() && !m_rows.at(size_t(i))->value->text().trimmed().isEmpty())
            message = kKvNoTitle;
        m_rowMessages.at(i)->setText(message);
        m_rowMessages.at(i)->setVisible(!message.isEmpty());
        // The normal state keeps a transparent border of the same width, so the row does not shift
        // when it turns red.
        m_rowFrames.at(i)->setStyleSheet(
            message.isEmpty() ? QStringLiteral("#kvRow { border: 1px solid transparent; border-radius: 10px; }")
                              : QStringLiteral("#kvRow { border: 1px solid %1; border-radius: 10px; }")
                                    .arg(MyColors::css(MyColors::red())));
    }
    const bool hasNote = !m_note.text.isEmpty();
    m_noteIcon->setVisible(hasNote);
    m_noteText->setText(hasNote ? m_note.text : kKvHelp);
    m_noteText->setFont(AppFonts::font(11, hasNote));
    m_noteText->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;")
            .arg(MyColors::css(hasNote ? MyColors::legibleOn(MyColors::color_attention(), MyColors::bg_white())
                                       : MyColors::text_gray())));
}

// Refreshes without a rebuild, so focus and cursor stay where they are. Code about to call
// rebuildRows() sets m_note.text directly, as that ends in a refresh anyway.
void BEKeyValueLayer::setNote(const QString &text)
{
    m_note.text = text;
    refresh();
}

// Blank rows count towards the limit. Focus is set after the rebuild, since moving a field to
// another parent takes focus from it.
void BEKeyValueLayer::onAdd()
{
    if (int(m_rows.size()) >= BEKeyValue::kMaxPairs) {
        setNote(kKvMaxRows);
        return;
    }
    m_note.text.clear();
    addRow(QString(), QString());
    rebuildRows();
    m_rows.back()->title->setFocus(Qt::OtherFocusReason);
    m_scroll->ensureWidgetVisible(m_rows.back()->title);
}

// Leaves the rows alone until the clipboard has yielded at least one pair. Pasted pairs go after
// the present ones without merging, so a repeated title shows up as a duplicate.
void BEKeyValueLayer::onPaste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty()) {
        setNote(kKvNothingToPaste);
        return;
    }
    const BEKeyValue::Pairs pairs = BEKeyValue::parse(text);
    if (pairs.isEmpty()) {
        setNote(kKvUnreadable);
        return;
    }
    // Blank rows go first so that they use up no places. With a limit of 100, 98 filled rows and
    // one blank, a paste of five pairs adds two, and the note reports 2.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if ((*it)->title->text().trimmed().isEmpty() && (*it)->value->text().trimmed().isEmpty()) {
            (*it)->dispose();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    int appended = 0;
    for (const BEKeyValue::Pair &pair : pairs) {
        if (int(m_rows.size()) >= BEKeyValue::kMaxPairs)
            break;
        addRow(pair.first, pair.second);
        ++appended;
    }
    if (m_rows.empty())
        addRow(QString(), QString());
    m_note.text = BEText::kvPasted(appended);
    rebuildRows();
}

// Writes one line per titled row, with a tab between title and value, which is a form the help
// text names for pasting. Rows without a title are left out, even if they have a value.
void BEKeyValueLayer::onCopy()
{
    QString out;
    for (const auto &row : m_rows) {
        const QString title = BEKeyValue::sanitize(row->title->text(), BEKeyValue::kMaxTitle);
        if (title.isEmpty())
            continue;
        out += title + QLatin1Char('\t') + BEKeyValue::sanitize(row->value->text(), BEKeyValue::kMaxValue)
               + QStringLiteral("\r\n");
    }
    if (out.isEmpty()) {
        setNote(kKvNothingToCopy);
        return;
    }
    QGuiApplication::clipboard()->setText(out);
    setNote(kKvCopied);
}

// Affects the open sheet alone: cancelling afterwards still answers with none. Fields are disposed
// of before the list is cleared, because clearing frees just the row objects.
void BEKeyValueLayer::onClearAll()
{
    m_note.text.clear();
    for (auto &row : m_rows)
        row->dispose();
    m_rows.clear();
    addRow(QString(), QString());
    rebuildRows();
}

} // namespace

// The layer belongs to the host and deletes itself after answering, so a caller that keeps the
// returned pointer has to guard it, for instance with a QPointer.
QWidget *BEKeyValue::show(QWidget *context, const QString &current, const QString &subtitle, Answer answer)
{
    QWidget *host = context && context->window() ? context->window() : Common::hostWindow();
    return new BEKeyValueLayer(host, current, subtitle, std::move(answer));
}
