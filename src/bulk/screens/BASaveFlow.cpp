/*
 * Takes the filled rows of the bulk entry page through checks and popups and then writes them.
 * _save collects and validates the rows and stops at errors, asks about warnings or goes straight
 * on; _confirmSave shows the summary with a preview, and _writeAll puts up the wait overlay and
 * writes from a timer. The popups answer through callbacks, so a step that follows one holds the
 * page in a QPointer and checks it before going on. A flag shared by the whole process keeps a
 * second save from starting meanwhile.
 */
#include "bulk/screens/BASaveFlow.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BASave.h"
#include "bulk/BAText.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BPText.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Not tied to a page: a save running on one page also makes _save on another stop at its toast.
bool g_baSaveRunning = false;
int g_baSavePauseMs = 60;

// A name on one line, cut with an ellipsis.
class BASaveElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // The text is cut at paint time from the current width, so text() keeps the full name and a
    // resize needs no further work.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), int(Qt::AlignVCenter | Qt::AlignLeading),
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QString baSaveFormat(const Decimal &d) { return Formater::format(d, Formater::currentStyle()); }

} // namespace

bool BASaveFlow::running() { return g_baSaveRunning; }

void BASaveFlow::_scrollToFirstIssue(ActivityBulkAdd *page)
{
    const int i = page->state()->_firstIssueIndex();
    if (i < 0 || !page->gridView())
        return;
    // A grid row counts as 48 pixels here, and one row is left visible above the target: index 5
    // scrolls to 4 * 48 = 192.
    page->gridView()->setV(double(i - 1) * 48);
}

void BASaveFlow::setPauseMs(int ms) { g_baSavePauseMs = ms; }

void BASaveFlow::_save(ActivityBulkAdd *page)
{
    if (g_baSaveRunning) {
        page->_toast(QStringLiteral("ثبت درحال انجام است ..."));
        return;
    }
    // The open edit and the focused widget are dealt with before the rows are collected; input
    // that an editor hands over only on losing focus would otherwise miss this save.
    page->_stopEdit();
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    _ActivityBulkAddState *s = page->state();
    const QList<BARow *> rows = s->_rowsToSave();
    if (rows.isEmpty()) {
        page->_toast(QStringLiteral("هیچ ردیف کاملی برای ثبت وجود ندارد."));
        return;
    }
    const QStringList errors = s->_validate(rows);
    // Errors end the save here. The warnings below are looked at only when there are none, and
    // they leave the choice to the user.
    if (!errors.isEmpty()) {
        _scrollToFirstIssue(page);
        MyPopup::MessageOptions o;
        o.desc = errors.mid(0, 12).join(QLatin1Char('\n'));
        o.title_icon = MyIcons::Kind::Warning;
        o.plainDesc = true;
        MyPopup::message(QStringLiteral("خطا در اطلاعات"), o);
        return;
    }
    if (!s->_warnings.isEmpty()) {
        _scrollToFirstIssue(page);
        QPointer<ActivityBulkAdd> self(page);
        MyPopup::AlertOptions o;
        o.desc = s->_warningTexts(10).join(QLatin1Char('\n'));
        o.plainDesc = true;
        o.title_icon = MyIcons::Kind::Warning;
        o.yes = QStringLiteral("با وجود هشدار ثبت شود");
        o.no = QStringLiteral("انصراف");
        // The answer may come after the page has gone, so the page is held weakly. Going on uses
        // the rows already validated above; they are not collected or checked a second time.
        o.yes_work = [self, rows] {
            if (self)
                _confirmSave(self, rows);
        };
        o.no_work = [] {};
        MyPopup::dialogAlert(QStringLiteral("هشدار"), o);
        return;
    }
    _confirmSave(page, rows);
}

QString BASaveFlow::confirmText(ActivityBulkAdd *page, const QList<BARow *> &rows)
{
    const BASaveSummary sum = BASave::summary(*page->state(), rows);
    QString text = BAText::saveConfirm(int(rows.size())) + QLatin1Char('\n')
                   + BAText::saveSummary(sum.k, baSaveFormat(sum.q), baSaveFormat(sum.v));
    // The writes run in one go on the interface thread, so a long save looks like a hang and the
    // text says so beforehand. Exactly 300 rows still get no note.
    if (rows.size() > 300)
        text += QStringLiteral(
            "\n\nتعداد ردیف‌ها زیاد است؛ ثبت ممکن است چند لحظه طول بکشد و برنامه "
            "موقتاً بدون واکنش به نظر برسد.");
    return text;
}

// The returned widget has no parent; _confirmSave hands it to the alert as its extra widget.
QWidget *BASaveFlow::_savePreview(ActivityBulkAdd *page, const QList<BARow *> &rows)
{
    _ActivityBulkAddState *s = page->state();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("bulkAddSavePreview"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("bulkAddSavePreviewList"));
    // The dialog's own colours: its white text on its panel, which the list does not cover (the
    // panel's style sheet rules its labels, so the colour goes in one as well).
    list->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(MyColors::text_always_white().name()));
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *lines = Boxes::column(list, {4, 4, 4, 4}, 4);
    const auto label = [](const QString &text, bool bold) {
        auto *l = new QLabel(text);
        l->setTextFormat(Qt::PlainText);
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        return l;
    };
    // With 40 rows, 15 get a line and the closing line counts the other 25.
    const int shown = int(qMin<qsizetype>(rows.size(), 15));
    for (int i = 0; i < shown; ++i) {
        const BARow &r = *rows[i];
        auto [line, h] = Boxes::namedRow(QStringLiteral("bulkAddSavePreviewLine"), {0, 0, 0, 0});
        auto *name = new BASaveElidedLabel;
        // A variant whose name cell is blank is shown under a name built from its parent. A
        // variant with a name of its own, one without a parent and a plain product show their
        // trimmed cell text.
        const QString full = r.isSku && s->_raw(r, s->_nameColumn).trimmed().isEmpty() && s->_parentOf(r)
                                 ? BASave::skuName(*s, r, *s->_parentOf(r))
                                 : s->_raw(r, s->_nameColumn).trimmed();
        name->setText(full);
        name->setToolTip(full);
        // Without the zero minimum and the ignored size hint a long name would push the price and
        // the stock out of the line. It is cut instead, and the tooltip has it in full.
        name->setMinimumWidth(0);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        const Decimal inv = s->_num(r, QStringLiteral("__inventory"));
        h->addWidget(name, 4);
        h->addWidget(label(baSaveFormat(s->_num(r, QStringLiteral("sell_price"))), true), 3);
        h->addWidget(label(inv.isZero() ? QStringLiteral("—") : baSaveFormat(inv), false), 2);
        lines->addWidget(line);
    }
    if (rows.size() > 15)
        lines->addWidget(label(QStringLiteral("… ") + BPText::bulkSelectedCount(int(rows.size()) - 15), false));
    lines->addStretch(1);
    scroll->setWidget(list);
    scroll->setMaximumHeight(200);
    // A short list asks for just its own height, a long one for 200 pixels and scrolls: a hint of
    // 90 gives 90, a hint of 400 gives 200.
    scroll->setMinimumHeight(qMin(200, list->sizeHint().height()));
    return scroll;
}

void BASaveFlow::_confirmSave(ActivityBulkAdd *page, const QList<BARow *> &rows)
{
    QPointer<ActivityBulkAdd> self(page);
    MyPopup::AlertOptions o;
    o.desc = confirmText(page, rows);
    o.plainDesc = true;
    o.title_icon = MyIcons::Kind::Save;
    o.yes = QStringLiteral("ثبت");
    o.no = QStringLiteral("انصراف");
    o.extraWidget = _savePreview(page, rows);
    o.yes_work = [self, rows] {
        if (self)
            _writeAll(self, rows);
    };
    o.no_work = [] {};
    MyPopup::dialogAlert(QStringLiteral("ثبت کالاها"), o);
}

void BASaveFlow::_writeAll(ActivityBulkAdd *page, const QList<BARow *> &rows)
{
    // Raised before the timer starts, so that a second save is refused during the pause as well as
    // during the writes.
    g_baSaveRunning = true;
    Common::wait(page, QStringLiteral("در حال ثبت کالاها…"), false);
    QPointer<ActivityBulkAdd> self(page);
    // The overlay is drawn before the writes hold the screen.
    QTimer::singleShot(g_baSavePauseMs, page, [self, rows] {
        if (!self) {
            g_baSaveRunning = false;
            Common::dismissWait();
            return;
        }
        // Only rows the grid still holds (the dialogs keep the page's input away, a timer could not).
        _ActivityBulkAddState *s = self->state();
        // The captured pointers are only compared with the grid's rows, not followed, since a row
        // may have been deleted during the pause. The order of the surviving rows stays as it was.
        QSet<const BARow *> live;
        for (int i = 0; i < s->rowCount(); ++i)
            live.insert(s->row(i));
        QList<BARow *> still;
        for (BARow *r : rows)
            if (live.contains(r))
                still.append(r);
        const BASaveOutcome out = s->_writeRows(still);
        // The flag and the overlay go before any result popup opens, so that the popup can be used
        // and the user can save again after it.
        g_baSaveRunning = false;
        Common::dismissWait();
        if (!out.ok) {
            MyPopup::MessageOptions m;
            m.desc = out.error;
            m.plainDesc = true;
            m.title_icon = MyIcons::Kind::Warning;
            MyPopup::message(QStringLiteral("خطا در ثبت"), m);
            return;
        }
        MyPopup::AlertOptions o;
        o.desc = BAText::savedDesc(out.saved);
        // Pictures that could not be saved do not turn the result into a failure; they add a
        // second line to the success text.
        if (out.picturesFailed > 0)
            o.desc += QLatin1Char('\n') + BAText::imagesNotSaved(out.picturesFailed);
        o.plainDesc = true;
        o.title_icon = MyIcons::Kind::Check;
        o.yes = QStringLiteral("ثبت کالاهای بیشتر");
        o.no = QStringLiteral("خروج");
        // Yes just leaves the page open for further entry, while no closes it if it still exists.
        o.yes_work = [] {};
        o.no_work = [self] {
            if (self)
                Common::closePage(self);
        };
        MyPopup::dialogAlert(QStringLiteral("ثبت شد"), o);
    });
}
