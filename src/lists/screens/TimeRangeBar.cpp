/*
 * Builds the segments, date fields and label, and turns a choice into a time range. A segment tap
 * and the arrow both end in calculate_time(), which works from the stored choice and the two
 * fields' texts, and then emit applied(). An owner that listens to applied() reads the result from
 * range(), so the range is computed before the signal goes out.
 */
#include "lists/screens/TimeRangeBar.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "ui/MyDateView.h"
#include "ui/MyPopup.h"
#include "ui/SegmentedControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TimeRangeBar::TimeRangeBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TimeRangeBar"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(8, 8, 8, 4);
    col->setSpacing(6);

    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->addStretch();
    auto *title = new QLabel(QStringLiteral("زمان: "));
    title->setStyleSheet(QStringLiteral("font-weight:bold;color:%1;").arg(MyColors::text_black().name()));
    line->addWidget(title);

    const QStringList names{QStringLiteral("همه"), QStringLiteral("امروز"), QStringLiteral("هفته پیش"),
                            QStringLiteral("ماه پیش"), QStringLiteral("بازه زمانی")};
    m_segments = new SegmentedControl(names, QStringLiteral("timeSegment"), &MyColors::color_attention);
    connect(m_segments, &SegmentedControl::clicked, this, [this](int id) { choose(id); });
    line->addWidget(m_segments);
    line->addStretch();
    col->addLayout(line);

    m_dates = new QWidget;
    MyDateView::Options o;
    o.onlyDate = true;
    o.showClearBtn = true;
    // rangeRow() fills m_from and m_to, which calculate_time() reads without a null check, so the
    // fields must exist even while their row is hidden.
    QHBoxLayout *dates = MyDateView::rangeRow(m_dates, o, &m_from, &m_to);
    auto *arrow = new QToolButton;
    arrow->setObjectName(QStringLiteral("applyDates"));
    // In the right-to-left row the arrow points on, to the left.
    arrow->setIcon(MyIcons::icon(MyIcons::Kind::ArrowBack, MyColors::text_black(), 22));
    arrow->setIconSize({22, 22});
    arrow->setAutoRaise(true);
    arrow->setToolTip(QStringLiteral("اعمال بازه"));
    arrow->setCursor(Qt::PointingHandCursor);
    connect(arrow, &QToolButton::clicked, this, [this] { applyDates(); });
    m_arrow = arrow;
    dates->addWidget(arrow);
    // Hidden to match the initial choice, All; choose() shows the row for Range alone.
    m_dates->setVisible(false);
    col->addWidget(m_dates);

    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("timeRangeLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::text_black().name()));
    m_label->setVisible(false);
    col->addWidget(m_label);
    restyle();
}

QAbstractButton *TimeRangeBar::segment(int choice) const { return m_segments->button(choice); }

void TimeRangeBar::choose(int choice)
{
    // Stored first because calculate_time() reads m_choice, not the argument. Choosing Range
    // therefore computes at once from whatever the fields hold.
    m_choice = choice;
    m_segments->setChosen(choice);
    m_dates->setVisible(choice == TimeRange::Range);
    restyle();
    calculate_time();
    emit applied();
}

void TimeRangeBar::applyDates()
{
    calculate_time();
    emit applied();
}

void TimeRangeBar::setDates(const QString &from, const QString &to)
{
    m_from->setText(from);
    m_to->setText(to);
}

void TimeRangeBar::calculate_time()
{
    m_range = TimeRange::calculate(m_choice, m_from->text(), m_to->text(), m_range.label);
    // A refusal leaves the label widget as it was, although m_range already holds the refused
    // result. The callers still emit applied() after this return.
    if (m_range.refused) {
        MyPopup::message(S::attention(), MyPopup::MessageOptions{TimeRange::refusalText()});
        return;
    }
    m_label->setText(m_range.label);
    m_label->setVisible(!m_range.label.isEmpty());
}

void TimeRangeBar::restyle() { m_segments->restyle(); }
