/*
 * Shows and edits the header and footer placed around the SMS panel's own text for three kinds of
 * message, with a live preview and a review line for each. A permitted page starts on a waiting
 * view; the first draft, passed in or fetched, goes through apply(), which builds the form once
 * and fills it. Later fetches refill the same form. Typing redraws only the preview of its own
 * kind. Saving first tests the connection, then posts a snapshot of the fields, and that snapshot
 * becomes the baseline for unsaved changes once the panel reports it saved.
 */
#include "shop/screens/ActivitySmsPanelDraft.h"

#include "account/Access.h"
#include "core/Connectivity.h"
#include "core/ConnectionErrors.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"
#include "ui/PullToRefresh.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>

namespace {

// This title heads both the form and the retry view, so the bar reads the same when one replaces
// the other.
const QString kSmsDraftTitle = QStringLiteral("متن پیش نویس سامانه پیامکی");
const QString kSmsDraftFooter = QStringLiteral("فروشگاه سیب - ...0912");
// Above this window width the preview stands beside its fields.
constexpr int kSmsDraftBesideWidth = 700;
constexpr int kSmsDraftPreviewWidth = 400;

// Word wrap is turned on for each label, since help, preview and review texts can be longer than
// one line. Callers pass plain for text that comes from the panel, and a missing colour leaves the
// choice to MyText.
MyText *smsDraftText(const QString &text, bool bold, std::optional<QColor> color = std::nullopt, bool plain = false)
{
    MyText::Options o;
    o.bold = bold;
    o.color = color;
    o.plain = plain;
    auto *t = new MyText(text, o);
    t->setWordWrap(true);
    return t;
}

// A plain QFrame line is drawn in the palette's WindowText colour, so that role is set rather than
// the background.
QWidget *smsDraftDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, MyColors::bg_gray());
    line->setPalette(pal);
    return line;
}

} // namespace

ActivitySmsPanelDraft::ActivitySmsPanelDraft(const std::optional<SmsPanelRequests::PanelDraft> &shown, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivitySmsPanelDraft"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    auto *outer = Boxes::column(this, {0, 0, 0, 0}, 0);
    m_refreshBar = PullToRefresh::indicator(this);
    outer->addWidget(m_refreshBar);
    m_stack = new QStackedLayout;
    m_stack->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_stack, 1);

    // These starting headers must be in place before apply() can run, because kindBlock() copies
    // them into the new fields. They stay there until a reply carries that kind.
    m_kinds[Sell].startHeader = QStringLiteral("با تشکر از خرید شما");
    m_kinds[Recive].startHeader = QStringLiteral("با تشکر از پرداخت شما");
    m_kinds[Debt].startHeader = QStringLiteral("با تشکر از شما");

    m_allowed = Access::isSMS();
    if (!m_allowed) {
        // Nothing is asked of the panel for an employee who may not use it.
        QWidget *no = Common::noPermissionUi();
        no->setObjectName(QStringLiteral("noPermission"));
        // The constructor ends here without a form or shortcuts, so the field accessors return
        // null on this page. fetch() and save() test m_allowed themselves because they are public.
        showView(no);
        return;
    }
    m_loading = Common::loading_screen(QStringLiteral("درحال دریافت اطلاعات"));
    m_loading->setObjectName(QStringLiteral("loading"));
    // The waiting view has no bar of its own: Esc leaves it.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), m_loading);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { leave(); });
    // The waiting view has to be in front before apply() or fetch() is called: apply() switches to
    // the form only when it finds this view current.
    showView(m_loading);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { fetch(); });
    if (shown)
        apply(*shown);
    else
        fetch();
}

void ActivitySmsPanelDraft::leave() { Common::closePage(this); }

// Accepts a view that is new or already in the stack; the index test keeps it from being added
// twice. Focus moves into the view because the Esc and F5 shortcuts respond only while focus is on
// their widget or one of its children.
void ActivitySmsPanelDraft::showView(QWidget *view)
{
    if (m_stack->indexOf(view) < 0)
        m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
    view->setFocus();
}

QString ActivitySmsPanelDraft::shownView() const
{
    QWidget *w = m_stack->currentWidget();
    return w ? w->objectName() : QString();
}

QString ActivitySmsPanelDraft::previewText(Kind kind) const
{
    const KindViews &k = m_kinds[kind];
    return k.previewView ? k.previewView->sourceText() : QString();
}

// Works before the form exists too: missing fields read as empty strings and missing checkboxes as
// false. Both the baseline and the data to post come from here, so hasChanges() compares values
// read in the same way.
SmsPanelRequests::Templates ActivitySmsPanelDraft::templates() const
{
    SmsPanelRequests::Templates t;
    const auto text = [](MyEditText *f) { return f ? f->text() : QString(); };
    t.sellHeader = text(m_kinds[Sell].header);
    t.sellFooter = text(m_kinds[Sell].footer);
    t.debtInSell = m_debtInSell && m_debtInSell->value();
    t.attachLink = m_attachLink && m_attachLink->value();
    t.reciveHeader = text(m_kinds[Recive].header);
    t.reciveFooter = text(m_kinds[Recive].footer);
    t.debtInRecive = m_debtInRecive && m_debtInRecive->value();
    t.debtHeader = text(m_kinds[Debt].header);
    t.debtFooter = text(m_kinds[Debt].footer);
    return t;
}

void ActivitySmsPanelDraft::fetch()
{
    // One request at a time: a pull or F5 during a running fetch is dropped, not queued.
    if (!m_allowed || m_fetching)
        return;
    m_fetching = true;
    // The bar is for refreshes only; during the first load the waiting view already tells the
    // user.
    if (m_loaded)
        m_refreshBar->show();
    QPointer<ActivitySmsPanelDraft> self(this);
    const bool sent = SmsPanelRequests::post(SmsPanelRequests::getDraftFields(), this, [self](const HttpReply &reply) {
        if (!self)
            return;
        // Cleared before the reply is examined, so after a failed or unreadable answer F5 can ask
        // again.
        self->m_fetching = false;
        self->m_refreshBar->hide();
        if (!reply.isOk()) {
            // Silent after a time-out; before the first answer the waiting view stays.
            Common::handel_connection_error(reply);
            return;
        }
        if (const auto draft = SmsPanelRequests::readDraft(reply.body))
            self->apply(*draft);
        else
            Common::showSnackBar(S::error_try_again_later(), MyIcons::Kind::Warning);
    });
    // When post() returns false, the state is reset here just as the reply handler would do it.
    // Otherwise m_fetching would stay true and block each later fetch.
    if (!sent) {
        m_fetching = false;
        m_refreshBar->hide();
    }
}

void ActivitySmsPanelDraft::apply(const SmsPanelRequests::PanelDraft &draft)
{
    // The limit is copied into the fields when they are created, so only a draft that arrives
    // before the form counts. If the first draft says 50, the fields are built with 50, and a
    // later 60 changes neither them nor m_maxLength. Without a value the default of 35 stands.
    if (draft.maxLength && !m_form)
        m_maxLength = *draft.maxLength;
    if (!m_form)
        buildForm();
    // The middle parts are replaced for all three kinds, even for one whose header and footer
    // applyKind() leaves alone. They are set first so that a preview drawn while the fields are
    // being filled already uses the new body.
    m_kinds[Sell].body = draft.sellBody;
    m_kinds[Recive].body = draft.reciveBody;
    m_kinds[Debt].body = draft.debtBody;
    applyKind(Sell, draft.sell);
    applyKind(Recive, draft.recive);
    applyKind(Debt, draft.debt);
    // Redrawn for each kind, not only those present in the draft, because the bodies above may
    // have changed without any field changing.
    for (int k = 0; k < 3; ++k)
        updatePreview(Kind(k));
    // Read back from the fields rather than taken from the draft: a kind the draft left out still
    // shows its starting texts, and these must not count as the user's changes.
    m_baseline = templates();
    m_loaded = true;
    // Only the waiting view gives way. A refresh that ends while the retry view is in front fills
    // the form behind it and leaves the retry view there.
    if (m_stack->currentWidget() == m_loading)
        showView(m_form);
}

void ActivitySmsPanelDraft::applyKind(Kind kind, const SmsPanelRequests::KindTemplate &t)
{
    // A kind the reply does not carry keeps what it shows.
    if (!t.present)
        return;
    KindViews &k = m_kinds[kind];
    // The widgets are used without a null test, so buildForm() must have run; apply() sees to
    // that.
    k.header->setText(t.header);
    k.footer->setText(t.footer);
    if (kind == Sell) {
        m_debtInSell->setValue(t.attachDebt);
        m_attachLink->setValue(t.attachLink);
    } else if (kind == Recive) {
        m_debtInRecive->setValue(t.attachDebt);
    }
    k.review = SmsPanelRequests::reviewState(t.saved, t.message, t.isValid);
    updateReview(kind);
}

void ActivitySmsPanelDraft::updatePreview(Kind kind)
{
    KindViews &k = m_kinds[kind];
    // The preview label is created after both fields, so its presence also tells that header and
    // footer can be read. A change reported while the block is still being built is ignored.
    if (k.previewView)
        k.previewView->setText(SmsPanelRequests::preview(k.header->text(), k.body, k.footer->text()));
}

void ActivitySmsPanelDraft::updateReview(Kind kind)
{
    using Style = SmsPanelRequests::ReviewState::Style;
    KindViews &k = m_kinds[kind];
    if (!k.reviewView)
        return;
    // Starting from the label's current options keeps the plain flag given in kindBlock(), so the
    // panel's message stays plain text. Only weight and colour follow the review: BoldGreen gives
    // bold and green, None gives normal weight and no colour of its own.
    MyText::Options o = k.reviewView->options();
    o.bold = k.review.style != Style::None;
    o.color = k.review.style == Style::BoldGreen ? std::optional<QColor>(MyColors::green())
              : k.review.style == Style::BoldRed ? std::optional<QColor>(MyColors::red())
                                                 : std::nullopt;
    k.reviewView->setOptions(o);
    k.reviewView->setText(k.review.text);
}

// Builds one expandable section and stores its widgets in m_kinds[kind], where the update methods
// find them. The fields and the preview share a row whose direction placePreviews() sets later;
// the review line stands below it.
QWidget *ActivitySmsPanelDraft::kindBlock(Kind kind, const QString &title)
{
    KindViews &k = m_kinds[kind];
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("fields%1").arg(int(kind)));
    auto *fieldCol = Boxes::column(fields, {0, 0, 0, 0}, 4);
    const auto field = [this, kind](const QString &label, const QString &start, const QString &name) {
        MyEditText::Options o;
        o.labelText = label;
        o.prefixIconData = MyIcons::Kind::Edit;
        o.max_lenght = m_maxLength;
        o.max_line = 3;
        o.onChanged = [this, kind](const QString &) { updatePreview(kind); };
        auto *f = new MyEditText(o);
        f->setObjectName(name);
        f->setText(start);
        return f;
    };
    // Indexed by Kind, like the headings further down, so the order must match the enum. Sell, for
    // example, gives the object names edtSellHeader and edtSellFooter.
    static const char *const names[3] = {"Sell", "Recive", "Debt"};
    const QString n = QString::fromLatin1(names[kind]);
    k.header = field(QStringLiteral("ابتدای پیامک"), k.startHeader, QStringLiteral("edt%1Header").arg(n));
    k.footer = field(QStringLiteral("انتهای پیامک"), kSmsDraftFooter, QStringLiteral("edt%1Footer").arg(n));
    fieldCol->addWidget(k.header);
    fieldCol->addWidget(k.footer);
    const auto check = [fieldCol](const QString &text, const QString &name) {
        auto *c = new MyCheckBox({.text = text});
        c->setObjectName(name);
        fieldCol->addWidget(c);
        return c;
    };
    // The Debt kind gets no checkbox, and templates() accordingly reads only its header and
    // footer.
    if (kind == Sell) {
        m_debtInSell = check(QStringLiteral("ضمیمه کردن بدهی کلی"), QStringLiteral("debt_in_sell"));
        m_attachLink = check(QStringLiteral("ضمیمه کردن لینک فاکتور"), QStringLiteral("attach_link"));
    } else if (kind == Recive) {
        m_debtInRecive = check(QStringLiteral("ضمیمه کردن بدهی کلی"), QStringLiteral("debt_in_recive"));
    }
    fieldCol->addStretch();

    static const char *const headings[3] = {
        "متن نهایی پیامک فروش: ", "متن نهایی پیامک دریافت: ", "متن نهایی پیامک مانده حساب: "};
    auto *previewBox = new QFrame;
    previewBox->setObjectName(QStringLiteral("preview%1").arg(int(kind)));
    previewBox->setMaximumWidth(kSmsDraftPreviewWidth);
    // A child widget does not paint its palette's Window colour by itself; without this the grey
    // box would not show.
    previewBox->setAutoFillBackground(true);
    QPalette pal = previewBox->palette();
    pal.setColor(QPalette::Window, MyColors::bg_gray());
    previewBox->setPalette(pal);
    auto *previewCol = Boxes::column(previewBox, {10, 8, 10, 8}, 2);
    previewCol->addWidget(smsDraftText(QString::fromUtf8(headings[kind]), true));
    // The panel's middle part is its own text: shown as it comes, never styled by it.
    k.previewView = smsDraftText(QString(), false, std::nullopt, true);
    k.previewView->setObjectName(QStringLiteral("previewText"));
    previewCol->addWidget(k.previewView);
    previewCol->addStretch();

    auto *rowHost = new QWidget;
    k.row = new QBoxLayout(QBoxLayout::TopToBottom, rowHost);
    k.row->setContentsMargins(0, 0, 0, 0);
    k.row->setSpacing(10);
    // Fields and preview have equal stretch, but the preview stops at its maximum width, so in a
    // wide row the remaining space goes to the fields.
    k.row->addWidget(fields, 1);
    k.divider = smsDraftDivider();
    k.row->addWidget(k.divider);
    k.row->addWidget(previewBox, 1);

    k.reviewView = smsDraftText(QString(), false, std::nullopt, true);
    k.reviewView->setObjectName(QStringLiteral("review%1").arg(int(kind)));

    auto *block = new QWidget;
    auto *blockCol = Boxes::column(block, {8, 8, 8, 8});
    blockCol->addWidget(rowHost);
    blockCol->addWidget(smsDraftDivider());
    blockCol->addWidget(k.reviewView);
    MyExpandLayout::Options eo;
    eo.single_view_in_row = true;
    return new MyExpandLayout({block}, title, eo);
}

void ActivitySmsPanelDraft::buildForm()
{
    QList<QWidget *> children;
    children << smsDraftText(QStringLiteral("ابتدا موارد زیر را مطالعه نمایید."), true);
    MyText *help = smsDraftText(S::sms_panel_desc(), false);
    help->setObjectName(QStringLiteral("smsPanelDesc"));
    children << help;
    children << kindBlock(Sell, QStringLiteral("پیش نویس برای فروش"));
    children << kindBlock(Recive, QStringLiteral("پیش نویس برای دریافت"));
    children << kindBlock(Debt, QStringLiteral("پیش نویس برای مانده حساب"));
    MyScaffold::AddEditOptions options;
    // The scaffold gets a guarded pointer, so a question asked after the page is gone answers
    // false. hasChanges() is also false until the first draft has been applied.
    options.askWhen = [self = QPointer<ActivitySmsPanelDraft>(this)] { return self && self->hasChanges(); };
    m_form = MyScaffold::getAddEditUi([this] { save(); }, children, this, kSmsDraftTitle, options);
    m_form->setObjectName(QStringLiteral("form"));
    if (auto *scroll = m_form->findChild<QScrollArea *>())
        PullToRefresh::watch(scroll, [self = QPointer<ActivitySmsPanelDraft>(this)] {
            if (self)
                self->fetch();
        });
    // Adding the form does not bring it to the front, since the stack already has a current view;
    // apply() makes that switch once the fields are filled.
    m_stack->addWidget(m_form);
    // Resizes that came before the form existed found no rows to arrange, so the present width is
    // applied now.
    placePreviews();
}

void ActivitySmsPanelDraft::placePreviews()
{
    // The comparison is strict: at 700 the preview lies under the fields with the divider between
    // them, at 701 it stands beside them and the divider is hidden. Qt mirrors LeftToRight in a
    // right-to-left layout, so the fields then come first from the right.
    const bool beside = Common::getScreenWidth(this) > kSmsDraftBesideWidth;
    m_beside = beside;
    for (KindViews &k : m_kinds) {
        if (!k.row)
            continue;
        k.row->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        k.divider->setVisible(!beside);
    }
}

void ActivitySmsPanelDraft::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePreviews();
}

// The connection test answers through a callback, by which time the page may be gone; hence the
// guarded pointer. On success sendSave() reads the fields at that moment, not as they were when
// the button was pressed.
void ActivitySmsPanelDraft::save()
{
    if (!m_allowed || !m_form)
        return;
    QPointer<ActivitySmsPanelDraft> self(this);
    Common::isConnectingToInternet(this, [self](bool online) {
        if (!self)
            return;
        if (online) {
            self->sendSave();
            return;
        }
        // Nothing is sent: the retry view stands in for the whole screen until it is tried again.
        QWidget *old = self->m_retry;
        self->m_retry = Common::tryAgain(
            QStringLiteral("اتصال به اینترنت یافت نشد."),
            [self] {
                if (!self)
                    return;
                self->showView(self->m_form);
                self->save();
            },
            MyIcons::Kind::WifiOff, kSmsDraftTitle,
            [self] {
                if (self)
                    self->leave();
            });
        self->m_retry->setObjectName(QStringLiteral("retry"));
        self->showView(self->m_retry);
        // The former retry view is removed only after the new one is in front, so the stack never
        // has to choose another view in between. deleteLater() is used because this may still be
        // running inside that view's own button callback.
        if (old) {
            self->m_stack->removeWidget(old);
            old->deleteLater();
        }
    });
}

void ActivitySmsPanelDraft::sendSave()
{
    Common::wait(this, QStringLiteral("درحال ارسال اطلاعات..."), true);
    // The values are copied once and used for both the request and the new baseline. Text typed
    // after this point still differs from the baseline and counts as unsaved.
    const SmsPanelRequests::Templates sent = templates();
    QPointer<ActivitySmsPanelDraft> self(this);
    const bool posted =
        SmsPanelRequests::post(SmsPanelRequests::setDraftFields(sent), qApp, [self, sent](const HttpReply &reply) {
            // The overlay is dismissed before the page is checked, and the request is tied to qApp
            // rather than to the page, so closing the page does not leave the overlay up.
            Common::dismissWait();
            if (!self)
                return;
            if (SmsPanelRequests::readSave(reply).outcome == SmsPanelRequests::SaveOutcome::Saved)
                self->m_baseline = sent;
            self->saved(reply);
        });
    // With no request under way the reply handler cannot remove the overlay, so it is removed
    // here.
    if (!posted)
        Common::dismissWait();
}

// Only tells the user the outcome; the baseline has already been moved by sendSave() when the
// result was Saved. After any other outcome the edits stay in the form and still count as unsaved.
void ActivitySmsPanelDraft::saved(const HttpReply &reply)
{
    using SmsPanelRequests::SaveOutcome;
    const SmsPanelRequests::SaveResult r = SmsPanelRequests::readSave(reply);
    switch (r.outcome) {
    case SaveOutcome::Failed:
        Common::handel_connection_error(reply);
        return;
    case SaveOutcome::PhoneNotVerified:
        MyPopup::message(S::attention(),
                         {.desc = QStringLiteral("شماره موبایل شما در حساب کاربری تایید نشده است. لطفا وارد حساب "
                                                 "کاربری شوید و شماره موبایل خود را تایید کنید."),
                          .yes = QStringLiteral("برو به اطلاعات حساب کاربری"),
                          .onClick = [] { ScreenHooks::open(QStringLiteral("ActivityViewAccount")); }});
        return;
    case SaveOutcome::Error:
        MyPopup::message(S::attention(), {.desc = S::error_try_again_later()});
        return;
    case SaveOutcome::Saved:
        MyPopup::message(S::attention(),
                         {.desc = QStringLiteral(
                              "پیش‌نویس شما با موفقیت ذخیره شد.\nپس از بررسی و "
                              "تأیید مدیر سامانه، فعال خواهد شد.")});
        return;
    case SaveOutcome::Refused:
        // The panel's own reason is preferred and shown as plain text; an empty one falls back to
        // the general error message.
        if (r.message.isEmpty())
            MyPopup::message(S::attention(), {.desc = S::error_try_again_later()});
        else
            MyPopup::message(S::attention(), {.desc = r.message, .plainDesc = true});
        return;
    }
}
