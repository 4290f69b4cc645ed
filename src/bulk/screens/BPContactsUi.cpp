// The person grid's phone-book import on screen: the questions to the phone book behind the wait
// overlay, and the picker of contacts (BPContacts' screen half).
#include "bulk/BPContacts.h"

#include "bulk/screens/BulkPersonDialogKit.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BPText.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QAbstractListModel>
#include <QDebug>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Takes the user from the phone book to a list of picked contacts: it asks for permission, reads
// the contacts behind a wait overlay, sorts them, shows a searchable picker and, if wished,
// fetches the photos of the picked ones. The steps run one after another through callbacks, each
// holding a guarded pointer to the screen, which may close in between. The picker's model, check
// boxes and handlers share one state, in which the selection is kept by contact id and so survives
// a search. An empty optional in the answer means that nothing is to be imported.
const QString kBpContactsTitle = QStringLiteral("انتخاب از مخاطبین");
const QString kBpContactsReading = QStringLiteral("درحال خواندن مخاطبین ...");
// Serves the delegate's size hint and the picker's smallest list height, 3 x 46 = 138 pixels; both
// follow when it changes.
constexpr int kBpContactsLine = 46;
constexpr int kBpContactsWidth = 460;

void bpContactsMessage(const QString &text) { MyPopup::message(kBpContactsTitle, {.desc = text, .plainDesc = true}); }

// The picker's state: the sorted contacts, the ones the search lists and the selected ids.
struct BPContactsPickerState
{
    // Filled once, before the first relist. The listed indexes point into it, so a change of its
    // order or length calls for a new relist.
    QList<BPContact> all;
    QList<int> listed; // indexes into all
    // Contact ids, not rows: a row stands for another contact after each search.
    QSet<QString> selected;
    QString search;
    bool photos = false;
    bool skip = true;

    // Walks the contacts in their sorted order, so the hits keep that order. The selection is not
    // touched.
    void relist()
    {
        listed.clear();
        for (int i = 0; i < all.size(); ++i)
            if (BPContacts::listed(all[i], search))
                listed.append(i);
    }
    // Looks at the listed contacts only: with 200 contacts and a search that lists 3, those 3
    // being selected is enough. An empty list gives false, so the box for all stays unticked when
    // the search finds nothing.
    bool allListedSelected() const
    {
        if (listed.isEmpty())
            return false;
        for (int i : listed)
            if (!selected.contains(all[i].id))
                return false;
        return true;
    }
};

// A thin view of the shared state without rows of its own. Whoever changes the state has to call
// reset after a new search or repaint after a new selection, or the list keeps showing the old
// lines.
class BPContactsListModel : public QAbstractListModel
{
public:
    explicit BPContactsListModel(std::shared_ptr<BPContactsPickerState> state, QObject *parent)
        : QAbstractListModel(parent), m_state(std::move(state))
    { }
    enum { PhoneRole = Qt::UserRole + 1, SelectedRole };
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_state->listed.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The upper bound guards the look-up below, as the listed rows shrink with a search.
        if (!index.isValid() || index.row() >= m_state->listed.size())
            return {};
        const BPContact &c = m_state->all[m_state->listed[index.row()]];
        switch (role) {
        case Qt::DisplayRole:
            return c.name;
        case PhoneRole:
            return c.phone;
        case SelectedRole:
            return m_state->selected.contains(c.id);
        default:
            return {};
        }
    }
    // For a changed number of rows. The state has been relisted before the call; this makes the
    // view drop what it knows and read the rows again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // For changed ticks only: the rows stay the same, so the view keeps its scroll position, which
    // a reset would not promise.
    void repaint() { emit dataChanged(index(0), index(qMax(0, rowCount() - 1))); }

private:
    std::shared_ptr<BPContactsPickerState> m_state;
};

// A line: the check box at the start, the name on one line and the phone under it, left to
// right.
class BPContactsLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, kBpContactsLine}; }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const bool on = index.data(BPContactsListModel::SelectedRole).toBool();
        const QColor white = MyColors::text_always_white();
        if (option.state & QStyle::State_MouseOver)
            p->fillRect(r, QColor(255, 255, 255, 14));
        // Right to left: the box at the right edge.
        const QRectF box(r.right() - 8 - 20, r.center().y() - 10, 20, 20);
        p->setPen(QPen(on ? MyColors::color_attention() : MyColors::withAlpha(white, 0.6), 1.6));
        p->setBrush(on ? QBrush(MyColors::color_attention()) : QBrush(Qt::NoBrush));
        p->drawRoundedRect(box, 5, 5);
        if (on)
            MyIcons::paint(MyIcons::Kind::Check, *p, box.adjusted(2, 2, -2, -2), Qt::black);
        // For a line from 0 to 439 the box starts at 439 - 8 - 20 = 411. The text begins at 8 and
        // is 411 - 10 - 0 - 8 = 393 wide, which leaves 10 pixels free before the box.
        const QRect text(r.left() + 8, r.top() + 4, int(box.left()) - 10 - r.left() - 8, r.height() - 8);
        const QString phone = index.data(BPContactsListModel::PhoneRole).toString();
        QFont nameFont = AppFonts::font(12.5, true);
        p->setFont(nameFont);
        p->setPen(white);
        // Without a phone the name is centred in the whole height. With one, a 46 pixel line
        // leaves 38 for text, the name takes 38 / 2 + 2 = 21 and the phone the rest.
        const QRect nameRect =
            phone.isEmpty() ? text : QRect(text.left(), text.top(), text.width(), text.height() / 2 + 2);
        const QString name =
            QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, nameRect.width());
        // AlignAbsolute keeps the right edge the right edge; under a right-to-left painter, plain
        // AlignRight would be mirrored to the left.
        p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute | Qt::TextSingleLine, name);
        if (!phone.isEmpty()) {
            p->setFont(AppFonts::font(11));
            p->setPen(MyColors::withAlpha(white, 0.7));
            // Set after the name is drawn, so that it affects the phone alone; the restore at the
            // end takes it back for the next line. The mark 0x200E before the number keeps a
            // leading plus sign at its left.
            p->setLayoutDirection(Qt::LeftToRight);
            const QRect phoneRect(text.left(), nameRect.bottom(), text.width(), text.bottom() - nameRect.bottom());
            // Written left to right, standing at the line's start as the name does.
            p->drawText(phoneRect, Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute | Qt::TextSingleLine,
                        QChar(0x200E) + phone);
        }
        p->restore();
    }
};

// Asks the phone book for each picked contact's photo in turn; then answers.
void bpContactsFetchPhotos(QPointer<QWidget> context, std::shared_ptr<PhoneBookService> book, QList<BPContact> picked,
                           int skipped, BPContacts::Answer answer)
{
    // The record of one run: the contacts being completed, the index of the next one to ask for,
    // and the step that asks. Its step must not own it, or the record would never be freed.
    struct Fetch
    {
        QList<BPContact> contacts;
        int next = 0;
        std::function<void()> step;
    };
    auto fetch = std::make_shared<Fetch>();
    fetch->contacts = std::move(picked);
    if (context)
        Common::wait(context, kBpContactsReading);
    // The step holds the record weakly because the record stores the step. Between steps the
    // pending photo callback holds it strongly, so it lives until the last photo has come and is
    // freed afterwards.
    std::weak_ptr<Fetch> weak = fetch;
    fetch->step = [weak, context, book, skipped, answer] {
        const std::shared_ptr<Fetch> f = weak.lock();
        if (!f)
            return;
        // Ends the run after the last contact, and also when the screen has gone. In that case the
        // full list is still answered, with the contacts not yet reached left without a fetched
        // photo.
        if (f->next >= f->contacts.size() || !context) {
            Common::dismissWait();
            if (answer)
                answer(f->contacts, skipped);
            return;
        }
        // Taken before the request, since next has already moved on when the photo arrives; the
        // callback stores it under this index.
        const int at = f->next++;
        // The next photo is asked for only from the answer to this one, so a single request is
        // open at a time. An error is logged and the run goes on.
        book->photo(context, f->contacts[at].id, [f, at](const PhoneBookService::Photo &photo) {
            if (!photo.error.isEmpty())
                qDebug().noquote() << QStringLiteral("BPContacts.photo: ") + photo.error;
            // A photo the decoder refuses leaves the contact without one.
            f->contacts[at].photo = BPContacts::photoJpeg(photo.bytes);
            f->step();
        });
    };
    const std::shared_ptr<Fetch> keep = fetch;
    keep->step();
}

} // namespace

// Has to go on returning a MyCheckBox, although it is declared as a plain widget: the picker casts
// the result back to set its value.
QWidget *BPContacts::_check(const QString &label, bool value, std::function<void(bool)> onChange)
{
    MyCheckBox::Options o;
    o.text = label;
    o.value = value;
    // The picker's panel is dark in both themes: a white box with a black tick.
    o.color = MyColors::text_always_white();
    o.checkColor = QColor(Qt::black);
    o.onChanged = std::move(onChange);
    auto *box = new MyCheckBox(o);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// Expects the contacts already sorted and hands the picked ones back in the same order. The answer
// runs once, with an empty optional for a cancel.
MyPopupDialog *BPContacts::_showPicker(QWidget *context, const QList<BPContact> &sorted, Answer answer)
{
    auto state = std::make_shared<BPContactsPickerState>();
    state->all = sorted;
    state->photos = photoOption();
    state->relist();
    // Shared by the copies of finish in the cancel button, the confirm button and the dialog's
    // close handler. It is set before the answer, so the dismissal that follows cannot answer a
    // second time.
    auto given = std::make_shared<bool>(false);
    // finish is needed to build the dialog and so is made before it; this holder is filled once
    // the dialog exists.
    auto dialogRef = std::make_shared<QPointer<MyPopupDialog>>();
    const auto finish = [given, dialogRef, answer](const std::optional<QList<BPContact>> &picked, int skipped) {
        if (*given)
            return;
        *given = true;
        const QPointer<MyPopupDialog> d = *dialogRef;
        if (answer)
            answer(picked, skipped);
        if (d)
            d->dismiss();
    };

    const auto countLine = [state]() -> QString {
        return BPText::contactsCount(int(state->all.size())) + QStringLiteral("  •  ")
               + BPText::contactsSelected(int(state->selected.size()));
    };
    QWidget *title = BulkDialogKit::titleRow(int(MyIcons::Kind::People), kBpContactsTitle, countLine());
    auto *subtitle = title->findChild<MyText *>(QStringLiteral("dialogSubtitle"));
    const auto recount = [subtitle, countLine] {
        if (subtitle)
            subtitle->setText(countLine());
    };

    auto *body = new QWidget;
    auto *column = Boxes::column(body, {0, 0, 0, 0}, 8);
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("contactsSearch"));
    search->setPlaceholderText(QStringLiteral("جست‌وجو در مخاطبین…"));
    search->setClearButtonEnabled(true);
    search->setFont(AppFonts::font(12.5));
    search->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255,255,255,0.08); color: %1; border: none;"
                                         " border-radius: 10px; padding: 6px 10px; min-height: 24px; }")
                              .arg(MyColors::css(MyColors::text_always_white())));
    column->addWidget(search);

    auto *model = new BPContactsListModel(state, body);
    // The same order problem as with the dialog: the box's handler needs the box, which exists
    // only after the handler has been passed in.
    auto allRef = std::make_shared<QPointer<MyCheckBox>>();
    auto *allBox =
        static_cast<MyCheckBox *>(_check(QStringLiteral("انتخاب همه"), false, [state, model, allRef, recount](bool) {
            // Only the contacts the search lists are touched.
            const bool clear = state->allListedSelected();
            for (int i : std::as_const(state->listed)) {
                if (clear)
                    state->selected.remove(state->all[i].id);
                else
                    state->selected.insert(state->all[i].id);
            }
            // Puts the tick back in line with the state, for instance when the search lists
            // nothing and the click has changed nothing.
            if (*allRef)
                (*allRef)->setValue(state->allListedSelected());
            model->repaint();
            recount();
        }));
    allBox->setObjectName(QStringLiteral("contactsSelectAll"));
    *allRef = allBox;
    column->addWidget(allBox);

    auto *list = new QListView;
    list->setObjectName(QStringLiteral("contactsList"));
    list->setModel(model);
    list->setItemDelegate(new BPContactsLineDelegate(list));
    list->setUniformItemSizes(true);
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list->viewport()->setAutoFillBackground(false);
    column->addWidget(list, 1);
    QObject::connect(list, &QListView::clicked, list, [state, model, allRef, recount](const QModelIndex &index) {
        if (!index.isValid() || index.row() >= state->listed.size())
            return;
        const QString id = state->all[state->listed[index.row()]].id;
        // remove tells whether the id was there, so the two lines together flip the selection.
        if (!state->selected.remove(id))
            state->selected.insert(id);
        if (*allRef)
            (*allRef)->setValue(state->allListedSelected());
        model->repaint();
        recount();
    });
    // A search changes the lines and the meaning of the box for all, but neither the total nor the
    // selection, so the count line needs no update.
    QObject::connect(search, &QLineEdit::textChanged, list, [state, model, allRef](const QString &text) {
        state->search = text;
        state->relist();
        model->reset();
        if (*allRef)
            (*allRef)->setValue(state->allListedSelected());
    });

    // Starts from the stored choice and changes the state alone; the choice is stored on confirm,
    // so a cancel leaves the stored one as it was.
    QWidget *photos =
        _check(QStringLiteral("تصویر مخاطبین هم وارد شود"), state->photos, [state](bool on) { state->photos = on; });
    photos->setObjectName(QStringLiteral("contactsPhotos"));
    column->addWidget(photos);
    QWidget *skip = _check(
        QStringLiteral("مخاطبینی که قبلاً ثبت شده‌اند نادیده گرفته شوند"),
        state->skip, [state](bool on) { state->skip = on; });
    skip->setObjectName(QStringLiteral("contactsSkip"));
    column->addWidget(skip);

    QPushButton *cancel = BulkDialogKit::cancelButton();
    QPushButton *confirm = BulkDialogKit::confirmButton();
    column->addWidget(BulkDialogKit::footer({cancel, confirm}));

    // The picker stands 62% of the window high: the list takes what the rest leaves, at least
    // three lines.
    QWidget *host = context && context->window() ? context->window() : Common::hostWindow();
    const int high = host ? int(host->height() * 0.62) : 400;
    // Pressed to 0 while the rest is measured, so that the list's own size hint does not count
    // among the others.
    list->setFixedHeight(0);
    const int others = body->sizeHint().height() + title->sizeHint().height() + 48;
    // With a window 1000 high the picker aims at 620; if the rest needs 300, the list gets 320.
    // With a window 600 high only 372 - 300 = 72 would remain, so the three lines, 138, apply.
    list->setFixedHeight(qMax(3 * kBpContactsLine, high - others));

    MyPopupDialog *d =
        BulkDialogKit::dialog(context, title, body, kBpContactsWidth, [finish] { finish(std::nullopt, 0); });
    // A stray click beside the picker would otherwise throw away a long selection.
    d->setOutsideClickCloses(false);
    *dialogRef = d;
    QObject::connect(cancel, &QPushButton::clicked, d, [finish] { finish(std::nullopt, 0); });
    // With nothing selected the picker stays open. With 5 selected, 2 of them already registered
    // and the skip box ticked, 3 are picked and 2 are reported as skipped.
    const auto confirmNow = [state, finish] {
        if (state->selected.isEmpty())
            return;
        // Must come before finish: the answer that pick passes in reads the stored option to
        // decide whether to fetch photos.
        setPhotoOption(state->photos);
        QList<BPContact> picked;
        int skipped = 0;
        // Every selected contact, also those the search hides now, in the sorted order.
        for (const BPContact &c : std::as_const(state->all)) {
            if (!state->selected.contains(c.id))
                continue;
            if (state->skip && _alreadyExists(c)) {
                ++skipped;
                continue;
            }
            picked.append(c);
        }
        finish(picked, skipped);
    };
    QObject::connect(confirm, &QPushButton::clicked, d, confirmNow);
    d->open();
    search->setFocus();
    return d;
}

// Runs the whole import. Where no phone book exists it tells so and answers at once; otherwise it
// returns early and the answer comes from later callbacks.
void BPContacts::pick(QWidget *context, Answer answer)
{
    const std::shared_ptr<PhoneBookService> book = PhoneBook::service();
    if (!book->hasPhoneBook()) {
        bpContactsMessage(
            QStringLiteral("ورود از دفترچه تلفن فقط روی موبایل کار می‌کند."));
        if (answer)
            answer(std::nullopt, 0);
        return;
    }
    // The permission question and the reading take time in which the screen may close, so the
    // later steps test this pointer instead of using the raw one.
    QPointer<QWidget> guard(context);
    book->requestPermission(context, [guard, book, answer](const PhoneBookService::Permission &permission) {
        if (!permission.error.isEmpty())
            qDebug().noquote() << QStringLiteral("BPContacts permission: ") + permission.error;
        // A screen that has gone ends the import even when permission was given, but without a
        // message, as there is nobody left to read it.
        if (!permission.granted || !guard) {
            if (guard)
                bpContactsMessage(QStringLiteral("دسترسی به مخاطبین داده نشد."));
            if (answer)
                answer(std::nullopt, 0);
            return;
        }
        Common::wait(guard, kBpContactsReading);
        // The short delay lets the event loop draw the wait overlay before the reading starts.
        QTimer::singleShot(60, guard, [guard, book, answer] {
            book->listContacts(guard, [guard, book, answer](const PhoneBookService::Listing &listing) {
                if (!listing.error.isEmpty())
                    qDebug().noquote() << QStringLiteral("BPContacts.getAll: ") + listing.error;
                QList<BPContact> contacts;
                // A contact that converts to nothing is left out, so the list can end up empty
                // although the phone book is not.
                for (const PhoneBookService::Contact &c : listing.contacts)
                    if (std::optional<BPContact> b = fromPhoneBook(c))
                        contacts.append(*b);
                // Taken down before the message or the picker appears, which the overlay would
                // otherwise cover.
                Common::dismissWait();
                if (contacts.isEmpty()) {
                    bpContactsMessage(QStringLiteral("مخاطبی پیدا نشد."));
                    if (answer)
                        answer(std::nullopt, 0);
                    return;
                }
                sortByName(contacts);
                if (!guard) {
                    if (answer)
                        answer(std::nullopt, 0);
                    return;
                }
                _showPicker(guard, contacts,
                            [guard, book, answer](const std::optional<QList<BPContact>> &picked, int skipped) {
                                // If each selected contact was skipped, the picker hands over an
                                // empty list. It is answered like a cancel, but with the number
                                // skipped, so the caller can tell the two apart.
                                if (!picked || picked->isEmpty()) {
                                    if (answer)
                                        answer(std::nullopt, skipped);
                                    return;
                                }
                                // Without photos wanted, or without a screen to wait on, the
                                // contacts go out as they are.
                                if (!photoOption() || !guard) {
                                    if (answer)
                                        answer(picked, skipped);
                                    return;
                                }
                                bpContactsFetchPhotos(guard, book, *picked, skipped, answer);
                            });
            });
        });
    });
}
