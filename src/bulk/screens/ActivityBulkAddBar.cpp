// The product grid's app bar on the kit's page: the counts, search, save, redo and undo, the
// menu "بیشتر" with every tool of the grid, the options sheet and the actions decided here.
#include "bulk/screens/ActivityBulkAdd.h"

#include "bulk/BADraft.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QToolButton>

// Runs in two parts: tooltips are set for every page, then the callbacks, history, menu and search
// strip are wired only when the page is not denied. Each menu entry pairs a string key with a
// lambda that calls the page for dialogs and questions, or the state directly for work on the
// rows.
void ActivityBulkAdd::_appBar()
{
    // The tips name the keys that do the same.
    saveButton()->setToolTip(QStringLiteral("ثبت کالاها (Ctrl+S)"));
    undoButton()->setToolTip(QStringLiteral("بازگردانی (Ctrl+Z)"));
    redoButton()->setToolTip(QStringLiteral("تکرار (Ctrl+Y)"));
    // A denied page leaves here with its five buttons hidden. Nothing below runs, so it has no
    // save, undo or redo callback, no history, no menu entries and no search connection. Wiring
    // that a denied page also needs must go above this check.
    if (m_denied) {
        for (QToolButton *b : {searchButton(), saveButton(), undoButton(), redoButton(), moreButton()})
            b->hide();
        return;
    }
    // These callbacks look up m_state when they run, while the menu lambdas that capture s keep
    // the pointer as it was when the menu was built.
    onSave = [this] { m_state->_save(); };
    onUndo = [this] { m_state->_undoOnce(); };
    onRedo = [this] { m_state->_redoOnce(); };
    // The disconnect below has to stay after this call, since it can only cut a connection that
    // already exists. With both routes open, one notice of the history would reach the page twice.
    setHistory(m_state->history());
    // The state passes the history's notices on to the page already.
    disconnect(m_state->history(), &GridHistory::notice, this, &GridPage::notice);

    using K = MyIcons::Kind;
    _ActivityBulkAddState *s = m_state;
    addMenuEntry(QStringLiteral("cols"), QStringLiteral("انتخاب ستون‌ها"), K::ListNumbered,
                 [this] { _askColumns(); });
    addMenuEntry(QStringLiteral("defaults"), QStringLiteral("مقادیر پیش‌فرض"), K::Tune,
                 [this] { _menuDefaults(); });
    addMenuEntry(QStringLiteral("paste"), QStringLiteral("چسباندن از اکسل"), K::Copy, [this, s] {
        // Editing ends before the state brings new content into the rows; the file, images and
        // advanced entries do the same. The entry that adds rows has no such call because
        // _askAddRows makes it itself.
        _stopEdit();
        s->_pasteFromExcel();
    });
    addMenuEntry(QStringLiteral("file"), QStringLiteral("وارد کردن فایل اکسل"), K::Folder, [this, s] {
        _stopEdit();
        s->_importFile();
    });
    addMenuEntry(QStringLiteral("sample"), QStringLiteral("دریافت فایل نمونه"), K::Download, [s] { s->_sampleFile(); });
    addMenuEntry(QStringLiteral("images"), QStringLiteral("افزودن گروهی تصاویر"), K::AddPhoto, [this, s] {
        _stopEdit();
        s->_pickImages();
    });
    addMenuEntry(QStringLiteral("rows"), QStringLiteral("افزودن ردیف"), K::Add, [this] { _askAddRows(); });
    addMenuEntry(QStringLiteral("advanced"), QStringLiteral("افزودن کالای پیشرفته"), K::Palette, [this, s] {
        _stopEdit();
        s->_newAdvancedRow();
    });
    addMenuEntry(QStringLiteral("draft"), QStringLiteral("ذخیره پیش‌نویس"), K::Save,
                 [s] { s->_saveDraft(false); });
    addMenuEntry(QStringLiteral("draftdel"), QStringLiteral("حذف پیش‌نویس"), K::Delete,
                 [this] { _menuDraftDelete(); });
    addMenuEntry(QStringLiteral("selall"), QStringLiteral("انتخاب همه / لغو انتخاب"), K::Check,
                 [this] { _menuSelectAll(); });
    addMenuEntry(QStringLiteral("clear"), QStringLiteral("خالی کردن همه ردیف‌ها"), K::Clear,
                 [this] { _menuClear(); });
    addMenuEntry(QStringLiteral("settings"), QStringLiteral("تنظیمات صفحه"), K::Settings, [this] { _openSettings(); });
    addMenuEntry(QStringLiteral("help"), QStringLiteral("راهنما"), K::Help, [this] { _menuHelp(); });
    _searchBar();
}

// Meant to run once per page, from the end of _appBar. A second call would add another icon to the
// field and another connection, so each change would be handled twice.
void ActivityBulkAdd::_searchBar()
{
    searchField()->addAction(MyIcons::icon(MyIcons::Kind::Search, MyColors::text_gray(), 16),
                             QLineEdit::LeadingPosition);
    // Closing the search empties the field, which shows every row again.
    connect(this, &GridPage::searchChanged, this, [this](const QString &text) {
        // A change of the text that arrives while there is no grid model is dropped, for the state
        // as well as for the model.
        if (!m_model)
            return;
        // Model and state both get the same text; updating only one would leave them with
        // different filters.
        m_model->setSearch(text);
        m_state->setSearch(text);
    });
}

// Builds one entry per switch from a pointer to a bool member of the state, so a new switch needs
// only a title, a subtitle and the field, plus a callback if flipping the field is not enough.
MyPopupDialog *ActivityBulkAdd::_openSettings()
{
    _stopEdit();
    QPointer<ActivityBulkAdd> self(this);
    _ActivityBulkAddState *s = m_state;
    // Each switch changes the screen at once; none of them is kept beyond it.
    const auto option = [self](const QString &title, const QString &subtitle, bool _ActivityBulkAddState::*field,
                               std::function<void(bool)> after = {}) {
        SettingsEntry e;
        e.title = title;
        e.subtitle = subtitle;
        // Reads the field each time it is asked rather than storing a copy. Once the page is gone
        // it answers false.
        e.value = [self, field] { return self && self->m_state->*field; };
        e.setValue = [self, field, after](bool on) {
            if (!self)
                return;
            // The field is written before the callback runs, so the callback already sees the new
            // value, and the repaint comes last to show the result of both.
            self->m_state->*field = on;
            // The callback is optional: the switches for automatic rows and the number pad pass
            // none, and calling an empty std::function would throw.
            if (after)
                after(on);
            // The body and the frozen name column are separate tables, so each viewport needs its
            // own update.
            self->m_view->body()->viewport()->update();
            self->m_view->names()->viewport()->update();
        };
        return e;
    };
    QList<SettingsEntry> entries{
        option(QStringLiteral("افزودن خودکار ردیف جدید"),
               QStringLiteral(
                   "با تکمیل آخرین ردیف، یک ردیف خالی جدید اضافه می‌شود."),
               &_ActivityBulkAddState::_autoAddRow),
        option(QStringLiteral("ماشین‌حساب برای فیلدهای عددی"),
               QStringLiteral(
                   "به‌جای صفحه‌کلید سیستم، صفحه‌کلید عددی باز می‌شود."),
               &_ActivityBulkAddState::_numPad),
        option(QStringLiteral("جمع‌کردن ستون نام کالا"),
               QStringLiteral("فقط شمارهٔ ردیف و تصویر کالا نمایش داده می‌شود."),
               &_ActivityBulkAddState::_nameCollapsed,
               [self, s](bool on) {
                   // The user's choice stops the automatic collapse of a narrow window.
                   s->_collapseByUser = true;
                   // No check of self is needed here, because setValue returns before calling this
                   // when the page is gone.
                   self->m_view->setCollapseByUser(on);
               }),
        option(
            QStringLiteral("ذخیره خودکار پیش‌نویس"),
            QStringLiteral("هر چند ثانیه یک‌بار و نیز هنگام بسته‌شدن برنامه"),
            &_ActivityBulkAddState::_autoDraft, [s](bool on) { s->setAutoDraft(on); }),
    };
    return openSettings(QStringLiteral("تنظیمات صفحه"), entries, moreButton());
}

MyPopupDialog *ActivityBulkAdd::_askAddRows()
{
    _stopEdit();
    QPointer<ActivityBulkAdd> self(this);
    QList<BottomSheetStruct> rows;
    // Each lambda captures its own n by value: the third entry shows 10 in its title and calls
    // _addRows(10).
    for (const int n : {1, 5, 10, 50}) {
        BottomSheetStruct e;
        e.title = QStringLiteral("افزودن ") + QString::number(n) + QStringLiteral(" ردیف");
        e.icon = MyIcons::Kind::Add;
        e.onClick = [self, n] {
            // The list is closed first, while it is still the topmost popup; one opened before
            // this call would be closed in its place.
            MyPopup::closeTopmost();
            if (self)
                self->m_state->_addRows(n);
        };
        rows.append(e);
    }
    MyPopup::ListOptions o;
    o.title = QStringLiteral("افزودن ردیف");
    o.title_icon = MyIcons::Kind::Add;
    return MyPopup::listAlert(rows, o);
}

void ActivityBulkAdd::_menuDefaults() { openDefaults(); }

void ActivityBulkAdd::_menuSelectAll()
{
    // The state changes the selection, and the lines after it refresh the bar and both tables to
    // show it.
    m_state->_toggleSelectAll();
    updateBar();
    m_view->body()->viewport()->update();
    m_view->names()->viewport()->update();
}

void ActivityBulkAdd::_menuDraftDelete()
{
    QPointer<ActivityBulkAdd> self(this);
    // The answer comes through a callback, possibly after the page has been destroyed, hence the
    // guarded pointer.
    GridPage::askConfirm(
        QStringLiteral("حذف پیش‌نویس"),
        QStringLiteral(
            "آیا پیش‌نویس ذخیره‌شده حذف و فرایند از نو آغاز شود؟"),
        [self] {
            if (!self)
                return;
            // The rows stay; a draft is written again after the next change.
            self->m_state->keeper()->cancelPending();
            // Follows cancelPending, because a save still waiting could otherwise write the draft
            // again after its removal.
            BADraft::remove();
            self->_toast(QStringLiteral("پیش‌نویس حذف شد"));
        },
        MyIcons::Kind::Delete, QStringLiteral("بله"), QStringLiteral("انصراف"));
}

void ActivityBulkAdd::_menuClear()
{
    QPointer<ActivityBulkAdd> self(this);
    GridPage::askConfirm(
        QStringLiteral("خالی کردن"),
        QStringLiteral(
            "همهٔ ردیف‌ها و اطلاعات واردشده پاک می‌شوند. آیا مطمئن هستید؟"),
        [self] {
            if (!self)
                return;
            // Runs only after a yes, so declining leaves an open editor alone. It precedes the
            // clearing because an open editor writes live into its row.
            self->_stopEdit();
            self->m_state->_clearAll();
        },
        MyIcons::Kind::Clear, QStringLiteral("بله"), QStringLiteral("انصراف"));
}

void ActivityBulkAdd::_menuHelp()
{
    const QStringList lines{
        QStringLiteral("• هر ردیف نمایندهٔ یک کالای جدید است."),
        QStringLiteral(
            "• ستون‌های موردنیاز را از منوی «انتخاب ستون‌ها» فعال کنید."),
        QStringLiteral(
            "• می‌توانید محدوده‌ای را از اکسل کپی و در اینجا جایگذاری کنید یا فایل xlsx را "
            "مستقیماً وارد کنید."),
        QStringLiteral(
            "• «موجودی اولیه» یک سند ورود کالا به انبار ثبت می‌کند و تاریخ انقضا در همان سند "
            "ثبت می‌شود."),
        QStringLiteral(
            "• تصویر هر کالا را می‌توانید در خانهٔ تصویر همان ردیف رها کنید."),
        QStringLiteral(
            "• اگر برنامه بسته شود، اطلاعات به‌صورت پیش‌نویس نگهداری می‌شوند."),
    };
    MyPopup::MessageOptions o;
    o.desc = lines.join(QLatin1Char('\n'));
    o.title_icon = MyIcons::Kind::Help;
    // The lines are joined with newline characters, which rich text would fold into spaces.
    o.plainDesc = true;
    MyPopup::message(QStringLiteral("راهنما"), o);
}
