/*
 * Shows a grid's columns as checkable chips in group cards and returns the chosen keys. The state
 * lives in m_choice: the search, the presets, the chips and the toggles change it first and then
 * call refresh, which rewrites the badge and the buttons and builds the cards anew from it. The
 * constructor makes the fixed frame once and ends with the first refresh. choose wraps the whole
 * in one modal call.
 */
#include "ui/grid/GridColumnChooser.h"

#include "core/MyColors.h"
#include "ui/AppStyle.h"
#include "ui/Boxes.h"
#include "ui/FlowLayout.h"

#include <algorithm>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // column titles may come from imported workbooks
    return l;
}

} // namespace

// Widgets and inner layouts are created without a parent here and get one when they are added to a
// layout or a scroll area. Only the contents of m_groups are replaced later; the rest stays for
// the dialog's life.
GridColumnChooser::GridColumnChooser(const QList<GridColumn> &catalogue, const QStringList &selected,
                                     const Options &options, QWidget *parent)
    : QDialog(parent), m_choice(catalogue, selected), m_allowEmpty(options.allowEmpty),
      m_groupToggles(options.groupToggles)
{
    setObjectName(QStringLiteral("GridColumnChooser"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(options.title);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_white());
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    pal.setColor(QPalette::Base, MyColors::bg_light());
    pal.setColor(QPalette::Text, MyColors::text_black());
    pal.setColor(QPalette::Button, MyColors::bg_light());
    pal.setColor(QPalette::ButtonText, MyColors::text_black());
    pal.setColor(QPalette::PlaceholderText, MyColors::hint());
    setPalette(pal);
    setAutoFillBackground(true);
    resize(620, 640);

    auto *v = Boxes::column(this, {16, 16, 16, 12});
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    QLabel *title = plainLabel(options.title);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    title->setFont(tf);
    titles->addWidget(title);
    QLabel *sub = plainLabel(options.subtitle);
    QPalette sp = sub->palette();
    sp.setColor(QPalette::WindowText, MyColors::text_gray());
    sub->setPalette(sp);
    sub->setVisible(!options.subtitle.isEmpty());
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    m_badge = plainLabel(QString());
    m_badge->setObjectName(QStringLiteral("chooserBadge"));
    head->addWidget(m_badge);
    v->addLayout(head);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("chooserSearch"));
    m_search->setPlaceholderText(QStringLiteral("جست‌وجوی نام ستون"));
    m_search->setClearButtonEnabled(true);
    // textChanged also fires for the clear button and for a setText from code, so the groups
    // follow the field however it is changed.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_choice.setSearch(t);
        refresh();
    });
    v->addWidget(m_search);
    m_search->setVisible(options.search);

    if (!options.presets.isEmpty()) {
        // One line of chips that scrolls sideways when the dialog is too narrow for them.
        auto *strip = new QScrollArea;
        strip->setObjectName(QStringLiteral("chooserPresets"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setWidgetResizable(true);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->viewport()->setAutoFillBackground(false);
        auto *chips = new QWidget;
        chips->setAutoFillBackground(false);
        auto *row = Boxes::row(chips, {0, 0, 0, 0});
        for (const Preset &p : options.presets) {
            auto *b = new QPushButton(p.title);
            // The keys are captured by value: options is a reference that need not outlive the
            // constructor, while the click comes later.
            connect(b, &QPushButton::clicked, this, [this, keys = p.keys] {
                m_choice.setSelection(keys);
                refresh();
            });
            row->addWidget(b);
        }
        if (!options.noneTitle.isEmpty()) {
            auto *none = new QPushButton(options.noneTitle);
            connect(none, &QPushButton::clicked, this, [this] {
                m_choice.setSelection({});
                refresh();
            });
            row->addWidget(none);
        }
        row->addStretch(1);
        strip->setWidget(chips);
        // The height leaves room under the chips for the horizontal scroll bar, so the bar does
        // not cover them. With chips 30 pixels high and a bar of 8, the strip is 30 + 8 + 2 = 40.
        strip->setFixedHeight(chips->sizeHint().height() + AppStyle::scrollBarExtent + 2);
        v->addWidget(strip);
    }
    if (!options.note.isEmpty()) {
        QLabel *note = plainLabel(options.note);
        note->setWordWrap(true);
        v->addWidget(note);
    }

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_groups = new QWidget;
    m_groups->setAutoFillBackground(false);
    m_groupsLayout = Boxes::column(m_groups, {0, 0, 0, 0});
    scroll->setWidget(m_groups);
    scroll->viewport()->setAutoFillBackground(false);
    v->addWidget(scroll, 1);

    auto *foot = new QHBoxLayout;
    // Has no text yet, because refresh words it by whether everything is selected.
    m_all = new QPushButton;
    m_all->setObjectName(QStringLiteral("chooserAll"));
    connect(m_all, &QPushButton::clicked, this, [this] {
        m_choice.toggleAll();
        refresh();
    });
    foot->addWidget(m_all);
    foot->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("انصراف"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    foot->addWidget(cancel);
    m_confirm = new QPushButton(QStringLiteral("تایید"));
    m_confirm->setObjectName(QStringLiteral("chooserConfirm"));
    // As the default button it is also clicked by Enter in the search field, provided refresh has
    // left it enabled.
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    foot->addWidget(m_confirm);
    v->addLayout(foot);
    // Must come last: refresh uses m_badge, m_all, m_confirm and m_groupsLayout, which are null
    // until the lines above have set them.
    refresh();
}

// The room is the smaller of the dialog's width and that of the parent's top-level window. A
// 620-pixel dialog over a 350-pixel window has 350 and shows the bare number; over a 900-pixel
// window it has 620 and shows the words too. Without a parent the dialog's own width decides.
void GridColumnChooser::showCount()
{
    // In a window narrower than 360 pixels the number alone.
    const int room = parentWidget() ? std::min(width(), parentWidget()->window()->width()) : width();
    const QString n = QString::number(m_choice.selectedCount());
    m_badge->setText(room < 360 ? n : n + QStringLiteral(" ستون انتخاب\u200Cشده"));
}

// The constructor calls resize before m_badge exists, but Qt holds back the resize event of a
// hidden widget until it is shown, so showCount finds the label here.
void GridColumnChooser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    showCount();
}

// Cards are rebuilt rather than updated, so a chip pointer or a group widget taken before a call
// must not be used after it.
void GridColumnChooser::refresh()
{
    showCount();
    m_all->setText(m_choice.allSelected() ? QStringLiteral("لغو انتخاب همه") : QStringLiteral("انتخاب همه"));
    // With allowEmpty set the button stays enabled whatever canConfirm() says.
    m_confirm->setEnabled(m_allowEmpty || m_choice.canConfirm());
    // takeAt hands over the layout item, which is deleted here, but its widget needs deleteLater:
    // refresh often runs inside the clicked signal of a chip or toggle in one of these cards, and
    // deleting the sender at once would pull it away under its own signal. The closing stretch is
    // taken out as well and has no widget.
    while (QLayoutItem *item = m_groupsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const QList<GridColumnChoice::Group> groups = m_choice.groups();
    if (groups.isEmpty()) {
        QLabel *empty = plainLabel(QStringLiteral("ستونی با این نام پیدا نشد"));
        empty->setAlignment(Qt::AlignCenter);
        m_groupsLayout->addWidget(empty);
    }
    for (const GridColumnChoice::Group &g : groups) {
        auto [card, cv] = Boxes::namedColumn(QStringLiteral("chooserGroup"), {0, 8, 0, 8});
        auto *line = new QHBoxLayout;
        // A group without a title gets a substitute heading for display only; g.title itself stays
        // empty.
        QLabel *gt = plainLabel(g.title.isEmpty() ? QStringLiteral("سایر") : g.title);
        QFont bf = gt->font();
        bf.setBold(true);
        gt->setFont(bf);
        line->addWidget(gt);
        if (m_groupToggles) {
            // Reads as chosen out of listed, for example \"3 از 7\" when g.selected is 3 and the
            // group holds seven columns.
            line->addWidget(
                plainLabel(QString::number(g.selected) + QStringLiteral(" از ") + QString::number(g.columns.size())));
            line->addStretch(1);
            auto *toggle =
                new QPushButton(g.allSelected() ? QStringLiteral("هیچ‌کدام") : QStringLiteral("همه"));
            toggle->setObjectName(QStringLiteral("chooserGroupToggle"));
            // Captures the group's real title, empty for the one shown under the substitute
            // heading, since toggleGroup is given that title. The copy is needed because groups is
            // a local list, gone by the time of the click.
            connect(toggle, &QPushButton::clicked, this, [this, title = g.title] {
                m_choice.toggleGroup(title);
                refresh();
            });
            line->addWidget(toggle);
        } else {
            // The title with a line to the far edge.
            auto *rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            rule->setFixedHeight(1);
            rule->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(MyColors::bg_gray().name()));
            line->addWidget(rule, 1);
        }
        cv->addLayout(line);
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(chips);
        // g.columns holds positions in the catalogue, not keys; the key for m_choice is read from
        // the column found there.
        for (const int i : g.columns) {
            const GridColumn &c = m_choice.catalogue()[i];
            auto *chip = new QToolButton;
            chip->setObjectName(QStringLiteral("chooserChip"));
            chip->setText(c.title);
            chip->setCheckable(true);
            // The checked state has to be set before the fill, the text colour and the bold weight
            // below, which are read back from isChecked().
            chip->setChecked(m_choice.isSelected(c.key));
            chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
            QPalette cp = chip->palette();
            const QColor fill = chip->isChecked() ? MyColors::color_attention() : MyColors::bg_light();
            cp.setColor(QPalette::Button, fill);
            cp.setColor(QPalette::ButtonText,
                        chip->isChecked() ? MyColors::text_always_black() : MyColors::text_black());
            chip->setPalette(cp);
            QFont cf = chip->font();
            cf.setBold(chip->isChecked());
            chip->setFont(cf);
            chip->setAutoRaise(false);
            // The click also flips the chip's own checked state, but that does not matter: refresh
            // replaces the chip with one drawn from m_choice.
            connect(chip, &QToolButton::clicked, this, [this, key = c.key] {
                m_choice.toggle(key);
                refresh();
            });
            flow->addWidget(chip);
        }
        cv->addWidget(chips);
        m_groupsLayout->addWidget(card);
    }
    // Takes up the spare height so that a few cards stay at the top instead of spreading out.
    m_groupsLayout->addStretch(1);
}

// A cancelled dialog gives nullopt, which callers must tell apart from an accepted list that is
// empty.
std::optional<QStringList> GridColumnChooser::choose(QWidget *parent, const QList<GridColumn> &catalogue,
                                                     const QStringList &selected, const Options &options)
{
    GridColumnChooser dialog(catalogue, selected, options, parent);
    // The outcome is taken from exec(), because result() in this class hides QDialog::result() and
    // returns the chosen keys.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}
