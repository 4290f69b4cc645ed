/*
 * Builds and runs the dialog that turns a prepared table into an Excel or PDF file. The
 * constructor derives the columns and the starting selection from the rows, then builds header,
 * body and buttons, and ends in refresh(). From then on a click changes m_selected or m_portrait
 * and calls refresh(), which copies that state onto the widgets and ends in fit(), which chooses
 * the arrangement for the width and places the panel. The sort fields are the exception: their
 * combo boxes hold the choice, and it is read when the rows are sorted. An export sorts the rows,
 * copies what it needs, closes the dialog and then calls the writer.
 */
#include "settings/screens/ExportDialog.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "settings/screens/ExportFlow.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyPopup.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The dialog sits on the program's dark dialog panel in both themes.
const QColor kText(0xfb, 0xfb, 0xfb);
const QColor kSubText(0xcf, 0xd8, 0xdc);
const QColor kField(0x2e, 0x3d, 0x44);
const QColor kLine(0x4a, 0x5c, 0x64);
const QColor kExcel(0x1d, 0x6f, 0x42);
const QColor kPdf(0xc6, 0x28, 0x28);
// The look of a disabled action button, which Excel and PDF take on while no column is selected.
const QColor kDisabledFill(0x3a, 0x4a, 0x52);
const QColor kDisabledText(0xb8, 0xc4, 0xca);

// Tracks the latest dialog opened through showFor() without owning it. QPointer turns null when
// the dialog is destroyed, so current() never follows a dangling pointer.
QPointer<ExportDialog> &shown()
{
    static QPointer<ExportDialog> dialog;
    return dialog;
}

// Word wrap makes the label's height depend on its width, which is why fit() has to ask for
// heights at a given width instead of relying on size hints. The label has no parent here; the
// layout it is added to gives it one.
QLabel *label(const QString &text, qreal size, bool bold, const QColor &color = kText)
{
    auto *l = new QLabel(text);
    l->setFont(AppFonts::font(size, bold));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return l;
}

// With `outlined` the background is transparent and `fill` shows just as the darker shade while
// the button is pressed; otherwise it is the normal background too. The object name is what the
// button can be looked up by.
QPushButton *actionButton(const QString &text, const QString &name, const QColor &fill, bool outlined = false)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(AppFonts::font(12.5, true));
    const QString border = outlined ? QStringLiteral("1px solid %1").arg(kSubText.name()) : QStringLiteral("none");
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 10px;"
                                    " min-height: 38px; padding: 0 16px; }"
                                    "QPushButton:focus { border: 2px solid %4; }"
                                    "QPushButton:pressed { background: %5; }"
                                    "QPushButton:disabled { background: %6; color: %7; border: none; }")
                         .arg(outlined ? QStringLiteral("transparent") : fill.name(), kText.name(), border,
                              MyColors::color_attention().name(), fill.darker(120).name(), kDisabledFill.name(),
                              kDisabledText.name()));
    return b;
}

// A plain frame held at one pixel, so the background colour alone draws the line.
QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(kLine.name()));
    return line;
}

} // namespace

// ---------------------------------------------------------------------------------------------

ExportDialogHeader::ExportDialogHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("exportDialogHeader"));
    auto *row = Boxes::row(this, {0, 0, 0, 0}, 10);
    auto *icon = new QLabel;
    icon->setPixmap(MyIcons::icon(MyIcons::Kind::Download, MyColors::color_attention(), 26).pixmap(26, 26));
    icon->setFixedSize(30, 30);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = label(QStringLiteral("خروجی گزارش"), 15, true);
    title->setObjectName(QStringLiteral("exportTitle"));
    texts->addWidget(title);
    texts->addWidget(
        label(QStringLiteral("ستون‌ها و نوع فایل را انتخاب کنید"), 11, false, kSubText));
    // The stretch gives the texts all spare width, which pushes the badge and the close button to
    // the far edge.
    row->addLayout(texts, 1);
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("exportBadge"));
    m_badge->setFont(AppFonts::font(11, true));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 11px; padding: 2px 10px;")
                               .arg(MyColors::color_primary_dark().name(), MyColors::color_attention().name()));
    row->addWidget(m_badge, 0, Qt::AlignTop);
    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("exportClose"));
    m_close->setToolTip(QStringLiteral("بستن"));
    m_close->setIcon(MyIcons::icon(MyIcons::Kind::Close, kText, 18));
    m_close->setIconSize(QSize(18, 18));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFocusPolicy(Qt::StrongFocus);
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 16px; padding: 6px; }"
                                          "QToolButton:focus, QToolButton:hover { background: %1; }")
                               .arg(kField.name()));
    row->addWidget(m_close, 0, Qt::AlignTop);
    // Gives the badge a text before the first setCount(), using the initial count of 0. It has to
    // come after m_badge is created.
    refreshBadge();
}

void ExportDialogHeader::setCount(int count)
{
    m_count = count;
    refreshBadge();
}

// The badge wording depends on the header's width, so a new width needs the same update as a new
// count.
void ExportDialogHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshBadge();
}

// Below 360 pixels the badge drops the word and keeps the number, leaving room for the title: with
// 5 columns selected, a header 359 wide shows just 5, and one 360 wide shows 5 followed by the
// word for column.
void ExportDialogHeader::refreshBadge()
{
    const QString number = QString::number(m_count);
    m_badge->setText(width() < 360 ? number : number + QStringLiteral(" ستون"));
}

// ---------------------------------------------------------------------------------------------

ExportDropdown::ExportDropdown(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *column = Boxes::column(this, {0, 0, 0, 0}, 6);
    column->addWidget(label(text, 11, false, kSubText));
    m_combo = new QComboBox;
    m_combo->setFont(AppFonts::font(12));
    m_combo->setFocusPolicy(Qt::StrongFocus);
    // A plain QListView as the popup follows the QAbstractItemView rules of the style sheet below,
    // which a platform's own popup may ignore. The combo box takes ownership of the view.
    m_combo->setView(new QListView);
    m_combo->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                       " min-height: 34px; padding: 0 10px; }"
                       "QComboBox:focus { border: 2px solid %4; }"
                       "QComboBox::drop-down { border: none; width: 26px; subcontrol-position: center left; }"
                       "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %4;"
                       " selection-color: %5; }")
            .arg(kField.name(), kText.name(), kLine.name(), MyColors::color_attention().name(),
                 MyColors::color_primary_dark().name()));
    column->addWidget(m_combo);
}

// The value travels as the item's user data, so value() does not depend on the item's position or
// its text.
void ExportDropdown::addItem(const QString &text, int value) { m_combo->addItem(text, value); }

int ExportDropdown::value(int fallback) const
{
    // currentData() is an invalid QVariant when the combo box has no current item, as with an
    // empty list; that is the case in which the fallback is returned.
    const QVariant v = m_combo->currentData();
    return v.isValid() ? v.toInt() : fallback;
}

// ---------------------------------------------------------------------------------------------

PdfLayoutChoice::PdfLayoutChoice(const QString &text, bool portrait, QWidget *parent)
    : QAbstractButton(parent), m_portrait(portrait)
{
    setText(text);
    setCheckable(true);
    // Auto-exclusive buttons under the same parent uncheck one another, so the two orientations
    // form a pair without a button group.
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(AppFonts::font(12));
}

// The label is measured in bold because the chosen orientation is drawn bold; measuring the normal
// weight could clip it once selected. A label 60 wide gives 88 and is raised to 96, while one 90
// wide gives 118. The height of 92 matches the fixed positions used in paintEvent().
QSize PdfLayoutChoice::sizeHint() const
{
    QFont f = font();
    f.setBold(true);
    return {std::max(96, QFontMetrics(f).horizontalAdvance(text()) + 28), 92};
}

void PdfLayoutChoice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const QColor accent = MyColors::color_attention();
    // Drawn one pixel inside the widget so that the two-pixel outline is not cut off at the edges.
    QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Being chosen outranks having the focus: a chosen button gets the accent outline, one that
    // merely has the focus a light one, both 2 wide; otherwise the outline is thin and dim.
    p.setPen(QPen(on ? accent : (hasFocus() ? kSubText : kLine), on || hasFocus() ? 2 : 1));
    p.setBrush(kField);
    p.drawRoundedRect(frame, 10, 10);

    // The page: upright for portrait, turned a quarter for landscape.
    const QSizeF page = m_portrait ? QSizeF(26, 34) : QSizeF(34, 26);
    // Centred across the widget and starting at y 12, so the page ends at 46 when upright and at
    // 38 when turned, above the label that starts at 52.
    const QRectF pageRect(QPointF(width() / 2.0 - page.width() / 2, 12), page);
    QColor paper = kText;
    if (on)
        paper.setAlphaF(0.45);
    // The paper colour is faded when the button is chosen, so the check mark painted over the page
    // stands out.
    p.setPen(QPen(paper, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(pageRect, 3, 3);
    // Three text lines spaced by the page's height. On the upright page, 34 high, they fall at
    // about 21.6, 29.1 and 36.7, clear of its bottom edge at 46.
    for (int i = 1; i <= 3; ++i) {
        const qreal y = pageRect.top() + pageRect.height() * i / 4.5 + 2;
        p.drawLine(QPointF(pageRect.left() + 5, y), QPointF(pageRect.right() - 5, y));
    }
    if (on) {
        const QRectF mark(pageRect.center() - QPointF(11, 11), QSizeF(22, 22));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(mark);
        // The inset of 3 on each side leaves a 16 by 16 square in the 22-wide circle, the size the
        // icon is asked for.
        MyIcons::icon(MyIcons::Kind::Check, MyColors::color_primary_dark(), 16)
            .paint(&p, mark.adjusted(3, 3, -3, -3).toRect());
    }
    QFont f = font();
    f.setBold(on);
    p.setFont(f);
    p.setPen(kText);
    p.drawText(QRectF(0, 52, width(), height() - 56), Qt::AlignHCenter | Qt::AlignTop, text());
}

// ---------------------------------------------------------------------------------------------

ExportDialog::ExportDialog(QWidget *host, QList<ExcelRow> rows, QString fileName, QString title,
                           ExportHelper::SummaryRows summaryRows)
    : MyPopupDialog(host), m_rows(std::move(rows)), m_fileName(std::move(fileName)), m_title(std::move(title)),
      m_summaryRows(std::move(summaryRows))
{
    setObjectName(QStringLiteral("exportDialog"));
    // Read from m_rows, not from the `rows` parameter, which has already been moved from. The
    // selection in turn needs the columns, so the order of these two lines matters.
    m_columns = ExportHelper::exportColumns(m_rows);
    m_selected = ExportHelper::initialSelection(m_columns);

    // The cast relies on the base class giving its panel a vertical box layout. The header goes in
    // at index 0, above what the base has put there, and the buttons are appended at the end.
    auto *layout = static_cast<QVBoxLayout *>(panel()->layout());
    m_header = new ExportDialogHeader;
    layout->insertWidget(0, m_header);
    connect(m_header->closeButton(), &QToolButton::clicked, this, [this] { dismiss(); });
    m_body = buildBody();
    if (auto *scroll = panel()->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly)) {
        m_body->setAutoFillBackground(false);
        scroll->setWidget(m_body);
        // A thin light handle on the dark panel.
        scroll->setStyleSheet(
            scroll->styleSheet()
            + QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; }"
                             "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 40px; }"
                             "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                             "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                  .arg(kLine.name()));
    }
    m_buttonRow = buildButtons();
    layout->addWidget(m_buttonRow);
    // Must come last: refresh() touches the chips, the header, both layout choices and the
    // buttons, and all of them have to exist by then.
    refresh();
}

ExportDialog *ExportDialog::showFor(const QList<ExcelRow> &rows, const QString &fileName, const QString &title,
                                    const ExportHelper::SummaryRows &summaryRows)
{
    auto *dialog = new ExportDialog(MyPopup::dialogHost(), rows, fileName, title, summaryRows);
    shown() = dialog;
    dialog->open();
    // fit() measures from the dialog's own size, so it runs again after open() instead of relying
    // on the placement worked out in the constructor.
    dialog->fit();
    return dialog;
}

ExportDialog *ExportDialog::current()
{
    // A dismissed dialog may still exist as an object, so a non-null pointer is not enough to
    // count as shown.
    ExportDialog *d = shown();
    return d && !d->isDismissed() ? d : nullptr;
}

// Creates the scrolling middle part and fills the members that refresh() and fit() use later. No
// selection is shown yet; refresh() sets the check marks, fonts and icons.
QWidget *ExportDialog::buildBody()
{
    auto [body, column] = Boxes::namedColumn(QStringLiteral("exportBody"), {0, 4, 0, 4}, 12);

    auto *info = new QFrame;
    info->setObjectName(QStringLiteral("exportInfo"));
    info->setStyleSheet(QStringLiteral("#exportInfo { background: %1; border-radius: 10px; }").arg(kField.name()));
    auto *infoRow = Boxes::row(info, {12, 10, 12, 10}, 8);
    auto *infoIcon = new QLabel;
    infoIcon->setPixmap(MyIcons::icon(MyIcons::Kind::Info, MyColors::color_attention(), 20).pixmap(20, 20));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    infoRow->addWidget(
        label(
            QStringLiteral(
                "ستون‌های گزارش و ترتیب مرتب‌سازی را مشخص کنید. برای خوانایی بهتر در فایل "
                "PDF، فقط ستون‌های ضروری را انتخاب کنید."),
            11.5, false),
        1);
    column->addWidget(info);

    // A QBoxLayout, not a QHBoxLayout, because fit() switches its direction when the body is
    // narrow. The sort row further down is made the same way.
    m_columnsTitleRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columnsTitleRow->setSpacing(6);
    m_columnsTitleRow->addWidget(label(QStringLiteral("ستون‌های گزارش"), 13, true), 1);
    m_selectAll = new QPushButton;
    m_selectAll->setObjectName(QStringLiteral("exportSelectAll"));
    m_selectAll->setAutoDefault(false);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    m_selectAll->setFont(AppFonts::font(11.5, true));
    m_selectAll->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                              " padding: 4px 8px; border-radius: 8px; }"
                                              "QPushButton:focus, QPushButton:hover { background: %2; }")
                                   .arg(MyColors::color_attention().name(), kField.name()));
    connect(m_selectAll, &QPushButton::clicked, this, [this] { toggleAll(); });
    m_columnsTitleRow->addWidget(m_selectAll, 0, Qt::AlignTrailing);
    column->addLayout(m_columnsTitleRow);

    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("exportChips"));
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ExportHelper::ExportColumn &c : m_columns) {
        auto *chip = new QToolButton;
        chip->setObjectName(QStringLiteral("exportChip"));
        // A single & in a button text marks a shortcut letter and is not displayed; doubling it
        // shows the column name as written.
        chip->setText(QString(c.name).replace(u'&', QStringLiteral("&&")));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setCheckable(true);
        chip->setFocusPolicy(Qt::StrongFocus);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setIconSize(QSize(16, 16));
        chip->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3;"
                                           " border-radius: 15px; padding: 4px 10px; min-height: 22px; }"
                                           "QToolButton:checked { background: %4; color: %5; border-color: %4; }"
                                           "QToolButton:focus { border: 2px solid %6; }")
                                .arg(kField.name(), kText.name(), kLine.name(), MyColors::color_attention().name(),
                                     MyColors::color_primary_dark().name(), kText.name()));
        // The handler captures the column's own index, not the chip's position, since m_selected
        // holds column indexes and the two need not be equal.
        const int index = c.index;
        connect(chip, &QToolButton::clicked, this, [this, index] { toggleColumn(index); });
        flow->addWidget(chip);
        // Chips are appended in the order of m_columns, and refresh() pairs the two lists by
        // position. Adding, dropping or reordering chips without the same change to the columns
        // would mark the wrong ones.
        m_chips.append(chip);
    }
    column->addWidget(chips);

    column->addWidget(divider());
    column->addWidget(label(QStringLiteral("مرتب‌سازی گزارش"), 13, true));
    m_sortRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_sortRow->setSpacing(10);
    m_sortColumn = new ExportDropdown(QStringLiteral("مرتب‌سازی بر اساس"));
    m_sortColumn->setObjectName(QStringLiteral("exportSortColumn"));
    // The default entry carries -1, the same value sortColumn() falls back on, so an untouched
    // field and an empty one mean the same. The real columns follow with their own indexes.
    m_sortColumn->addItem(QStringLiteral("پیش‌فرض"), -1);
    for (const ExportHelper::ExportColumn &c : ExportHelper::sortableColumns(m_columns))
        m_sortColumn->addItem(c.name, c.index);
    m_sortType = new ExportDropdown(QStringLiteral("نوع مرتب‌سازی"));
    m_sortType->setObjectName(QStringLiteral("exportSortType"));
    m_sortType->addItem(QStringLiteral("الفبایی"), ExportHelper::Alphabetical);
    m_sortType->addItem(QStringLiteral("عددی"), ExportHelper::Numeric);
    m_sortRow->addWidget(m_sortColumn, 1);
    m_sortRow->addWidget(m_sortType, 1);
    column->addLayout(m_sortRow);

    column->addWidget(label(QStringLiteral("چیدمان فایل PDF"), 13, true));
    auto *choices = new QHBoxLayout;
    choices->setSpacing(10);
    m_landscape = new PdfLayoutChoice(QStringLiteral("افقی"), false);
    m_landscape->setObjectName(QStringLiteral("exportLandscape"));
    m_portraitChoice = new PdfLayoutChoice(QStringLiteral("عمودی"), true);
    m_portraitChoice->setObjectName(QStringLiteral("exportPortrait"));
    // Connected to clicked, which setChecked() does not emit, so the calls in refresh() do not
    // come back here. The chips rely on the same difference.
    connect(m_landscape, &QAbstractButton::clicked, this, [this] { setPortrait(false); });
    connect(m_portraitChoice, &QAbstractButton::clicked, this, [this] { setPortrait(true); });
    choices->addWidget(m_landscape);
    choices->addWidget(m_portraitChoice);
    choices->addStretch(1);
    column->addLayout(choices);
    column->addStretch(1);
    return body;
}

QWidget *ExportDialog::buildButtons()
{
    auto *row = new QWidget;
    auto *layout = Boxes::row(row, {0, 4, 0, 0}, 10);
    // The button is outlined, so kField appears just as its pressed shade.
    m_cancel = actionButton(QStringLiteral("انصراف"), QStringLiteral("exportCancel"), kField, true);
    m_excel = actionButton(QStringLiteral("دریافت Excel"), QStringLiteral("exportExcel"), kExcel);
    m_pdf = actionButton(QStringLiteral("دریافت PDF"), QStringLiteral("exportPdf"), kPdf);
    connect(m_cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    connect(m_excel, &QPushButton::clicked, this, [this] { startExcel(); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { startPdf(); });
    layout->addWidget(m_cancel);
    layout->addStretch(1);
    layout->addWidget(m_excel);
    layout->addWidget(m_pdf);
    return row;
}

int ExportDialog::sortColumn() const { return m_sortColumn->value(-1); }

int ExportDialog::sortType() const { return m_sortType->value(ExportHelper::Alphabetical); }

// Sorts afresh on each call from the fields' current values and returns a new list; m_rows keeps
// the order it was given.
QList<ExcelRow> ExportDialog::sortedRows() const
{
    return ExportHelper::getSortedArray(m_rows, sortColumn(), sortType());
}

void ExportDialog::toggleColumn(int index)
{
    // QSet::remove() tells whether the index was there, so one call both deselects a selected
    // column and detects one that has to be added.
    if (!m_selected.remove(index))
        m_selected.insert(index);
    refresh();
}

void ExportDialog::toggleAll()
{
    // Comparing sizes is enough as long as m_selected holds nothing but indexes found in
    // m_columns. With 7 of 8 columns selected the click adds the missing one; with 8 of 8 it
    // clears them all. A partial selection is therefore completed first, never cleared.
    if (m_selected.size() == m_columns.size()) {
        m_selected.clear();
    } else {
        for (const ExportHelper::ExportColumn &c : m_columns)
            m_selected.insert(c.index);
    }
    refresh();
}

void ExportDialog::setPortrait(bool portrait)
{
    m_portrait = portrait;
    refresh();
}

// Brings the widgets in line with m_selected and m_portrait. To be called after any change to
// either; a chip flips its own check state when clicked, but the set decides what is shown.
void ExportDialog::refresh()
{
    // Without columns both sizes are 0 and would match, so the empty case is excluded and the
    // button keeps offering to select all.
    const bool all = !m_columns.isEmpty() && m_selected.size() == m_columns.size();
    m_selectAll->setText(all ? QStringLiteral("لغو انتخاب همه") : QStringLiteral("انتخاب همه"));
    for (int i = 0; i < m_chips.size(); ++i) {
        QToolButton *chip = m_chips.at(i);
        const bool on = m_selected.contains(m_columns.at(i).index);
        chip->setChecked(on);
        chip->setFont(AppFonts::font(11.5, on));
        chip->setIcon(on ? MyIcons::icon(MyIcons::Kind::Check, MyColors::color_primary_dark(), 16)
                         : MyIcons::icon(MyIcons::Kind::Add, kText, 16));
    }
    // The checked button of an auto-exclusive pair refuses setChecked(false). Whichever call is
    // ignored for that reason, the one that passes true unchecks the other button, so both orders
    // end in the right state.
    m_landscape->setChecked(!m_portrait);
    m_portraitChoice->setChecked(m_portrait);
    m_header->setCount(int(m_selected.size()));
    // Without a selected column there is nothing to write; startExcel() and startPdf() check the
    // same condition themselves.
    m_excel->setEnabled(!m_selected.isEmpty());
    m_pdf->setEnabled(!m_selected.isEmpty());
    // Chip texts turn bold and gain or lose width, which can change how many rows they wrap into,
    // so the panel is measured again.
    fit();
}

// Keeps 12 pixels free on each side up to a limit of 640 by 740. A window of 1000 by 700 allows
// 640 by 676, one of 360 by 640 allows 336 by 616, and one smaller than the margin gives 0 instead
// of a negative size.
QSize ExportDialog::maximumPanelSize(const QSize &window)
{
    return {std::max(0, std::min(640, window.width() - 24)), std::max(0, std::min(740, window.height() - 24))};
}

// Reports the direction fit() last set, so the answer belongs to the latest placement.
bool ExportDialog::sortFieldsSideBySide() const { return m_sortRow->direction() == QBoxLayout::LeftToRight; }

bool ExportDialog::selectAllBesideTitle() const { return m_columnsTitleRow->direction() == QBoxLayout::LeftToRight; }

bool ExportDialog::focusNextPrevChild(bool next)
{
    // Tab walks the dialog's own controls and comes round again, never to the page under it.
    QList<QWidget *> chain;
    // The focus chain is a ring through the whole window, so the walk stops on returning to the
    // dialog and keeps just its descendants that are visible, enabled and accept Tab. Export
    // buttons disabled for lack of a selection are therefore skipped.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    if (chain.isEmpty())
        return false;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype n = chain.size();
    // Stepping back adds n - 1 so the remainder never goes negative: with 5 controls, back from 0
    // gives 4 and forward from 4 gives 0. If the focus is outside the list, Tab starts at the
    // first control and Shift+Tab at the last.
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ExportDialog::resizeEvent(QResizeEvent *event)
{
    MyPopupDialog::resizeEvent(event);
    // The base handles the new size first, then the panel is placed for it. fit() sets the panel's
    // geometry and not the dialog's, so it does not trigger this event again.
    fit();
}

// Chooses the arrangement for the available width, works out the height needed, and centres the
// panel. The panel takes the full permitted width, but just as much height as its content needs.
void ExportDialog::fit()
{
    // A resize may arrive before the constructor has made both parts, and there is nothing to
    // measure until then.
    if (!m_body || !m_buttonRow)
        return;
    const QSize most = maximumPanelSize(size());
    const QMargins m = panel()->layout()->contentsMargins();
    const int spacing = panel()->layout()->spacing();
    const int inner = std::max(0, most.width() - m.left() - m.right());
    const auto heightAt = [](QWidget *w, int width) {
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    };
    // Arranges the body for a width and returns its height there. From 440 up both rows are
    // horizontal, from 290 to 439 the sort fields are stacked, and below 290 the select-all button
    // drops under its title too. The layout is invalidated so that the height is not taken from a
    // cached earlier arrangement.
    const auto arrange = [&](int bodyWidth) {
        m_sortRow->setDirection(bodyWidth >= 440 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_columnsTitleRow->setDirection(bodyWidth < 290 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_body->layout()->invalidate();
        return heightAt(m_body, bodyWidth);
    };
    // The height taken by everything but the body: margins, header, button row and the two gaps
    // above and below the body.
    const int fixed =
        m.top() + heightAt(m_header, inner) + spacing + spacing + m_buttonRow->sizeHint().height() + m.bottom();
    int bodyHeight = arrange(inner);
    if (fixed + bodyHeight > most.height()) {
        // The body scrolls: its bar takes a strip of the width.
        auto *scroll = panel()->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        const int bar = scroll ? scroll->verticalScrollBar()->sizeHint().width() : 0;
        // The narrower width can cross a threshold: with 445 available and a bar of 8, the body
        // gets 437 and the sort fields become stacked. The height therefore has to be worked out
        // again.
        bodyHeight = arrange(std::max(0, inner - bar));
    }
    // With 676 allowed and 120 fixed, a body of 400 gives a panel of 520; a body of 700 would need
    // 820, so the panel stops at 676 and the body scrolls.
    QRect geometry(0, 0, most.width(), std::min(most.height(), fixed + bodyHeight));
    geometry.moveCenter(rect().center());
    panel()->setGeometry(geometry);
}

void ExportDialog::startExcel()
{
    if (m_selected.isEmpty())
        return;
    // Everything the writer needs is copied into locals while the dialog is still open, so that no
    // member is read after dismiss(). Keep that order when adding an argument.
    const QList<ExcelRow> rows = sortedRows();
    const QList<int> selected = ExportHelper::selectedColumnIndexes(m_selected);
    const QString fileName = m_fileName;
    const ExportHelper::SummaryRows summary = m_summaryRows;
    dismiss();
    ExportHelper::export_excel(rows, selected, fileName, summary);
}

void ExportDialog::startPdf()
{
    if (m_selected.isEmpty())
        return;
    const QList<ExcelRow> rows = sortedRows();
    const QList<int> selected = ExportHelper::selectedColumnIndexes(m_selected);
    const QString fileName = m_fileName;
    const QString title = m_title;
    // The orientation and the title are copied as well, since the PDF writer takes them in
    // addition to what the Excel writer gets.
    const bool portrait = m_portrait;
    const ExportHelper::SummaryRows summary = m_summaryRows;
    dismiss();
    ExportHelper::export_pdf(rows, fileName, portrait, selected, summary, title);
}
