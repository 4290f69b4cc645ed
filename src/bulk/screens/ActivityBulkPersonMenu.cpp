// The bulk person grid's "بیشتر" menu and what it opens of the page itself: the settings
// sheet, the list for adding rows, emptying the grid, the draft entries and the help.
#include "bulk/screens/ActivityBulkPerson.h"

#include "bulk/BPDraft.h"
#include "core/platform/PhoneBook.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/GridDraftKeeper.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridPage.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QToolButton>

#include <memory>

namespace {

// Builds the grid page's popup menu from one table of entries, leaves out what the mode or the
// machine has no use for, and turns a chosen entry into a call on the page or its state. The key
// ties the steps together: _menuKeys picks the keys, openMoreMenu makes an action for each, and
// the action hands its key to _onMenu. Choices that need an answer first open a dialog whose
// callbacks run later, so those hold a QPointer to the page and test it before using it.
// m_lastDialog keeps the dialog opened last.
struct BulkPersonMenuEntry
{
    // Compared as Latin-1 text in _onMenu and used in the action's object name, so renaming a key
    // means changing the table, addOnly and _onMenu together.
    const char *key;
    const char16_t *text;
    MyIcons::Kind icon;
};

// Every entry the handler knows, in the menu's order.
const QList<BulkPersonMenuEntry> &bulkPersonMenuEntries()
{
    using K = MyIcons::Kind;
    // Built on the first call and never changed afterwards, which is what lets bulkPersonMenuEntry
    // hand out pointers into it.
    static const QList<BulkPersonMenuEntry> entries = {
        {"cols", u"انتخاب ستون‌ها", K::GridView},
        {"paste", u"چسباندن از اکسل", K::Copy},
        {"file", u"خواندن از فایل اکسل", K::Folder},
        {"contacts", u"انتخاب از مخاطبین", K::People},
        {"images", u"افزودن گروهی تصویر", K::AddPhoto},
        {"rows", u"افزودن ردیف", K::ListLines},
        {"draft", u"ذخیره پیش‌نویس", K::Save},
        {"draftdel", u"حذف پیش‌نویس", K::Delete},
        {"selall", u"انتخاب همه / لغو انتخاب", K::Check},
        {"clear", u"خالی کردن همه ردیف‌ها", K::Clear},
        {"settings", u"تنظیمات صفحه", K::Settings},
        {"help", u"راهنما", K::Help},
    };
    return entries;
}

// Gives null for an unknown key. _menuText tests for that; openMoreMenu does not need to, because
// its keys come from this same table.
const BulkPersonMenuEntry *bulkPersonMenuEntry(const QString &key)
{
    // The loop variable is a reference, so the address returned is that of the list's own element
    // and not of a copy that ends with the loop.
    for (const BulkPersonMenuEntry &e : bulkPersonMenuEntries())
        if (key == QLatin1String(e.key))
            return &e;
    return nullptr;
}

} // namespace

// Filters the table without reordering it, and takes both conditions as arguments so the result
// depends on nothing in the page. Adding with a phone book gives all twelve keys; edit mode drops
// contacts and the five in addOnly, which leaves cols, images, selall, clear, settings and help.
QStringList ActivityBulkPerson::_menuKeys(bool edit, bool phoneBook)
{
    // Edit mode adds no persons: nothing is imported, no row added, no draft kept.
    static const QStringList addOnly = {QStringLiteral("paste"), QStringLiteral("file"), QStringLiteral("rows"),
                                        QStringLiteral("draft"), QStringLiteral("draftdel")};
    QStringList keys;
    for (const BulkPersonMenuEntry &e : bulkPersonMenuEntries()) {
        const QString key = QString::fromLatin1(e.key);
        // Contacts depends on two conditions, so it stands apart from addOnly: it needs add mode
        // and a phone book as well.
        if (key == QLatin1String("contacts") && (edit || !phoneBook))
            continue;
        if (edit && addOnly.contains(key))
            continue;
        keys.append(key);
    }
    return keys;
}

// An unknown key gives an empty string rather than an error.
QString ActivityBulkPerson::_menuText(const QString &key)
{
    const BulkPersonMenuEntry *e = bulkPersonMenuEntry(key);
    return e ? QString::fromUtf16(e->text) : QString();
}

QMenu *ActivityBulkPerson::moreMenu() const { return m_menu; }

// Adds to whatever m_menu points at, so m_menu must already be the new menu when this is called.
QAction *ActivityBulkPerson::_menuItem(const QString &key, const QString &text, MyIcons::Kind icon)
{
    QAction *a = m_menu->addAction(MyIcons::icon(icon, MyColors::text_gray(), 17), text);
    // The key "cols" gives the object name "menu_cols", by which the action can be found from
    // outside.
    a->setObjectName(QStringLiteral("menu_") + key);
    a->setData(key);
    QFont f = m_menu->font();
    f.setPixelSize(13);
    a->setFont(f);
    QPointer<ActivityBulkPerson> self(this);
    // The page is also the connection's context object, so Qt drops the connection when the page
    // is destroyed.
    connect(a, &QAction::triggered, this, [self, key] {
        if (self)
            self->_onMenu(key);
    });
    return a;
}

void ActivityBulkPerson::openMoreMenu(QWidget *anchor)
{
    if (m_denied || !m_view)
        return;
    // The earlier menu is closed while m_menu still points at it; WA_DeleteOnClose then disposes
    // of it, so repeated opening does not pile up menus under the page.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("bulkPersonMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    // The third colour serves both the border and the separator. The selection colour is written
    // as HexArgb because the plain name() leaves out the alpha, and the highlight would come out
    // opaque.
    menu->setStyleSheet(QStringLiteral("QMenu{background:%1;color:%2;border:1px solid %3;padding:4px 0;}"
                                       "QMenu::item{min-height:40px;padding:0 14px 0 22px;}"
                                       "QMenu::item:selected{background:%4;}"
                                       "QMenu::separator{height:1px;background:%3;}")
                            .arg(MyColors::bg_white().name(), MyColors::text_black().name(), MyColors::bg_gray().name(),
                                 MyColors::withAlpha(MyColors::color_attention(), 0.2).name(QColor::HexArgb)));
    QFont f = menu->font();
    f.setPixelSize(13);
    menu->setFont(f);
    // Has to come before the loop, since _menuItem adds its action to m_menu.
    m_menu = menu;
    for (const QString &key : _menuKeys(m_state->_isEdit(), _menuHasPhoneBook())) {
        const BulkPersonMenuEntry *e = bulkPersonMenuEntry(key);
        QAction *a = _menuItem(key, QString::fromUtf16(e->text), e->icon);
        if (key == QLatin1String("paste")) {
            // The grid's own Ctrl+V, shown beside its entry; the menu's copy never fires.
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
            a->setShortcutContext(Qt::WidgetShortcut);
        }
    }
    // Right to left, the menu hangs from the anchor's right edge, under it.
    QWidget *at = anchor ? anchor : m_more.data();
    QPoint pos;
    if (at) {
        // The anchor's bottom corner on the reading side: the right one when right to left,
        // otherwise the left one.
        pos = at->mapToGlobal(QPoint(isRightToLeft() ? at->width() : 0, at->height()));
    } else {
        // With neither an anchor nor the more button, the menu opens at the page's own top corner
        // on the reading side.
        pos = mapToGlobal(QPoint(isRightToLeft() ? width() : 0, 0));
    }
    // popup() takes the menu's top left corner, so the width is taken off to line up the right
    // edges. An anchor from x 500 that is 40 wide gives 540; a menu 200 wide then starts at 340
    // and ends at 540. The size hint is only right once the entries are in, so this stays after
    // the loop.
    if (isRightToLeft())
        pos.rx() -= menu->sizeHint().width();
    menu->popup(pos);
    // Opened from the keyboard as well: the first entry is current, the arrows go on from it.
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().constFirst());
}

// Tests the page again, because its state may have changed between opening the menu and choosing
// from it. A key that matches no branch does nothing, so a new table entry also needs a branch
// here.
void ActivityBulkPerson::_onMenu(const QString &key)
{
    if (m_denied || !stillShown())
        return;
    if (key == QLatin1String("cols"))
        _askColumns();
    else if (key == QLatin1String("paste"))
        m_state->_pasteFromExcel();
    else if (key == QLatin1String("file"))
        m_state->_importFile();
    else if (key == QLatin1String("images"))
        _menuImages();
    else if (key == QLatin1String("contacts"))
        _menuContacts();
    else if (key == QLatin1String("rows"))
        _askAddRows();
    else if (key == QLatin1String("draft"))
        m_state->_saveDraft(false);
    else if (key == QLatin1String("draftdel"))
        _askDeleteDraft();
    else if (key == QLatin1String("selall"))
        _menuSelectAll();
    else if (key == QLatin1String("clear"))
        _askClear();
    else if (key == QLatin1String("settings"))
        _openSettings();
    else if (key == QLatin1String("help"))
        _showHelp();
}

// The pictures and the phone book: the phone book's entry shows only where there is one.
bool ActivityBulkPerson::_menuHasPhoneBook() const
{
    // Without a service the answer is no, the same as for a service that reports no phone book.
    // The local shared_ptr keeps the service alive during the call.
    const std::shared_ptr<PhoneBookService> book = PhoneBook::service();
    return book && book->hasPhoneBook();
}

void ActivityBulkPerson::_menuImages() { m_state->_pickImages(nullptr); }

void ActivityBulkPerson::_menuContacts() { m_state->_importContacts(); }

void ActivityBulkPerson::_menuSelectAll()
{
    // Every row, those the search hides too; or none once all are chosen.
    m_state->_toggleSelectAll();
    // The selection changes first, so both the repaint and the bar work from the new state.
    _redrawGrid();
    updateBar();
}

void ActivityBulkPerson::_redrawGrid()
{
    if (!m_view)
        return;
    // The grid is drawn by two tables, the cells and the names, so both viewports need the update.
    // update() only schedules a repaint; the models are not reset.
    m_view->body()->viewport()->update();
    m_view->names()->viewport()->update();
}

void ActivityBulkPerson::_askAddRows()
{
    // The rows' callbacks are made before the dialog exists, so they share a holder that is filled
    // once listAlert returns. The QPointer inside it turns null if the dialog is destroyed first.
    auto holder = std::make_shared<QPointer<MyPopupDialog>>();
    QPointer<ActivityBulkPerson> self(this);
    QList<BottomSheetStruct> rows;
    for (const int n : {1, 5, 10, 50}) {
        BottomSheetStruct row;
        row.title = QStringLiteral("افزودن ") + QString::number(n) + QStringLiteral(" ردیف");
        row.icon = MyIcons::Kind::Add;
        row.onClick = [self, holder, n] {
            // The dialog is dismissed even when the page has gone; rows are added only while the
            // page is still shown.
            if (*holder)
                (*holder)->dismiss();
            if (self && self->stillShown())
                self->m_state->_addRows(n);
        };
        rows.append(row);
    }
    MyPopup::ListOptions o;
    o.title = QStringLiteral("افزودن ردیف");
    o.title_icon = MyIcons::Kind::ListLines;
    *holder = MyPopup::listAlert(rows, o);
    m_lastDialog = *holder;
}

// Each entry pairs a getter with a setter that writes to the state and redraws. Add mode shows
// four entries; edit mode shows only the collapsed name column and the date type, as it adds no
// rows and keeps no draft. The getters fall back to false or 0 when the page is gone.
void ActivityBulkPerson::_openSettings()
{
    QPointer<ActivityBulkPerson> self(this);
    const bool add = !m_state->_isEdit();
    QList<GridPage::SettingsEntry> entries;
    if (add)
        entries.append({.title = QStringLiteral("افزودن خودکار ردیف جدید"),
                        .subtitle = QStringLiteral(
                            "با پر شدن آخرین ردیف ، یک ردیف خالی اضافه می‌شود"),
                        .value = [self] { return self && self->m_state->_autoAddRow; },
                        .setValue =
                            [self](bool on) {
                                if (!self)
                                    return;
                                self->m_state->_autoAddRow = on;
                                self->_redrawGrid();
                            }});
    entries.append({.title = QStringLiteral("جمع‌کردن ستون نام"),
                    .subtitle = QStringLiteral("فقط شماره و تصویر نمایش داده می‌شود"),
                    .value = [self] { return self && self->m_view->collapsed(); },
                    .setValue =
                        [self](bool on) {
                            if (!self)
                                return;
                            self->m_state->_nameCollapsed = on;
                            // Set whichever way the switch goes: opening the name column is as
                            // much the user's choice as collapsing it.
                            self->m_state->_collapseByUser = true;
                            self->m_view->setCollapseByUser(on);
                            self->_redrawGrid();
                        }});
    if (add)
        entries.append({.title = QStringLiteral("ذخیره خودکار پیش‌نویس"),
                        .subtitle = QStringLiteral(
                            "هر چند ثانیه یک‌بار و هنگام بسته شدن برنامه"),
                        .value = [self] { return self && self->m_state->_autoDraft; },
                        .setValue =
                            [self](bool on) {
                                if (!self)
                                    return;
                                self->m_state->setAutoDraft(on);
                                // Switching the automatic draft off must also drop a save that is
                                // already waiting, or it could still run after the switch.
                                if (!on)
                                    self->m_state->keeper()->cancelPending();
                                self->_redrawGrid();
                            }});
    entries.append({.title = QStringLiteral("نوع تاریخ"),
                    .icon = MyIcons::Kind::Calendar,
                    .choices = {QStringLiteral("شمسی"), QStringLiteral("میلادی")},
                    .choice = [self] { return self ? self->m_state->_dateType : 0; },
                    .setChoice =
                        [self](int type) {
                            if (!self)
                                return;
                            // Anything but 1 becomes 0, so only the two indexes of the choices
                            // list can reach the state from here.
                            self->m_state->_dateType = type == 1 ? 1 : 0;
                            self->_redrawGrid();
                        }});
    m_lastDialog = GridPage::openSettings(QStringLiteral("تنظیمات صفحه"), entries, nullptr, MyIcons::Kind::Settings);
}

void ActivityBulkPerson::_askClear()
{
    QPointer<ActivityBulkPerson> self(this);
    m_lastDialog = GridPage::askConfirm(
        QStringLiteral("خالی کردن"),
        QStringLiteral(
            "همه ردیف‌ها و اطلاعات واردشده پاک می‌شوند. مطمئنی؟"),
        [self] {
            // The answer can come much later than the question, so the rows are cleared only if
            // the page still exists and is still shown.
            if (!self || !self->stillShown())
                return;
            // The open editor is ended before the rows are emptied, so it does not stay open over
            // a row whose content has just gone.
            self->_stopEdit();
            self->m_state->_clearAll();
            self->_redrawGrid();
        },
        MyIcons::Kind::Clear, QStringLiteral("بله"), QStringLiteral("انصراف"));
}

void ActivityBulkPerson::_askDeleteDraft()
{
    QPointer<ActivityBulkPerson> self(this);
    m_lastDialog = GridPage::askConfirm(
        QStringLiteral("حذف پیش‌نویس"),
        QStringLiteral("پیش‌نویس ذخیره‌شده حذف شود و از نو شروع کنیم؟"),
        [self] {
            if (!self)
                return;
            // A save still waiting for its delay would bring the draft straight back.
            self->m_state->keeper()->cancelPending();
            BPDraft::remove();
            self->_toast(QStringLiteral("پیش‌نویس حذف شد"));
        },
        MyIcons::Kind::Delete, QStringLiteral("بله"), QStringLiteral("انصراف"));
}

// Returns four lines for edit mode and five for adding. Each line carries its own bullet, and
// _showHelp only joins them with newlines.
QStringList ActivityBulkPerson::_helpLines(bool edit)
{
    if (edit)
        return {
            QStringLiteral(
                "• خانه‌های خالی یعنی «بدون تغییر» ؛ مقدار فعلی به‌صورت "
                "کم‌رنگ نشان داده می‌شود."),
            QStringLiteral("• فقط همان چیزی که تایپ کرده‌ای ذخیره می‌شود."),
            QStringLiteral(
                "• با انتخاب چند ردیف ، از نوار پایین می‌توانی یک مقدار را روی "
                "همه اعمال کنی."),
            QStringLiteral(
                "• تصویر هر شخص را می‌توانی روی خانه تصویر همان ردیف رها کنی."),
        };
    return {
        QStringLiteral("• هر ردیف یک شخص جدید است."),
        QStringLiteral(
            "• ستون‌های مورد نیاز را از منوی «انتخاب ستون‌ها» روشن کن."),
        QStringLiteral(
            "• می‌توانی محدوده‌ای از اکسل را کپی و اینجا Ctrl+V کنی ؛ یا فایل "
            "xlsx را روی صفحه رها کنی."),
        QStringLiteral(
            "• تصویر هر شخص را می‌توانی روی خانه تصویر همان ردیف رها کنی."),
        QStringLiteral(
            "• اگر برنامه بسته شود ، اطلاعات به‌صورت پیش‌نویس نگه داشته "
            "می‌شود."),
    };
}

void ActivityBulkPerson::_showHelp()
{
    MyPopup::MessageOptions o;
    o.desc = _helpLines(m_state->_isEdit()).join(QLatin1Char('\n'));
    o.title_icon = MyIcons::Kind::Help;
    o.plainDesc = true;
    m_lastDialog = MyPopup::message(QStringLiteral("راهنما"), o);
}
