/*
 * Builds the help screen of the sum tool from fixed Persian texts: an intro box, one box per
 * section and a footer, stacked in a scrolling column of limited width. The view's static
 * functions supply the content and its constructor reads them once, turning each example into a
 * tile. A tile hands its example back to the view's copyExample(), so the clipboard gets the raw
 * input and not the form shown. The page puts the view under an app bar and sets the right-to-left
 * direction. The results beside the examples are literals, not computed here, so a change in how
 * sums are read has to be carried over by hand.
 */
#include "tools/screens/SumCalculatorHelpPage.h"

#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/Intents.h"
#include "ui/MyAppBar.h"
#include "ui/PageLook.h"
#include "ui/PlainLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The help reads at this width on a wide window.
constexpr int kSumHelpReadingWidth = 720;

// Wrapping is on by default because the help's texts must narrow with the window; a caller that
// needs a single line turns it off again, as the tile does for its result.
QLabel *sumHelpText(const QString &text, const QColor &color, int pixels, bool bold = false)
{
    QLabel *l = plainLabel(text, color, pixels, bold);
    l->setWordWrap(true);
    return l;
}

// A tile: the example's input, an arrow and the result; a click or Enter copies the input.
class SumHelpExampleTile : public QFrame
{
public:
    // Made without a parent: the layout of the section's box takes the tile over when it is added.
    explicit SumHelpExampleTile(const _Ex &example) : m_example(example)
    {
        // The style's "#" selectors match this object name, which keeps the ground and border on
        // the tile and off its labels, themselves QFrames. Rename it here and in both rules
        // together.
        setObjectName(QStringLiteral("_ExampleTile"));
        setCursor(Qt::PointingHandCursor);
        // Tab and click both give the focus. Without it the tile would get no key presses and the
        // focus border would never show.
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(QStringLiteral("کپی"));
        setStyleSheet(QStringLiteral("#_ExampleTile{background:%1;border:1px solid %2;border-radius:8px;}"
                                     "#_ExampleTile:focus{border:2px solid %3;}")
                          .arg(MyColors::css(MyColors::bg_light()), MyColors::css(MyColors::bg_gray()),
                               MyColors::css(MyColors::color_attention())));
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(10, 6, 10, 6);
        l->setSpacing(8);
        // Only the label gets the marked line breaks; m_example keeps the real ones for copying.
        auto *input = sumHelpText(SumCalculatorHelpView::shownInput(example.input), MyColors::text_black(), 13);
        input->setObjectName(QStringLiteral("exampleInput"));
        // An explicit direction replaces the right-to-left one the label would inherit from the
        // page, so that an expression such as "100000 - 25000" stays at the left in the order it
        // is typed.
        input->setLayoutDirection(Qt::LeftToRight);
        input->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The system's fixed font comes with a size of its own, so the 13 pixels asked for above
        // are set again on it.
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(13);
        input->setFont(mono);
        auto *arrow = new QLabel;
        arrow->setPixmap(MyIcons::icon(MyIcons::Kind::ArrowBack, MyColors::text_gray()).pixmap(14, 14));
        // Chosen against bg_light, the tile's own ground; if the ground in the style sheet
        // changes, this argument has to follow.
        const QColor green = MyColors::legibleOn(MyColors::green(), MyColors::bg_light());
        auto *result = sumHelpText(example.result, green, 14, true);
        result->setObjectName(QStringLiteral("exampleResult"));
        // The result stays whole on one line. The input, with the row's only stretch, takes the
        // width that is left and wraps within it.
        result->setWordWrap(false);
        l->addWidget(input, 1);
        l->addWidget(arrow);
        l->addWidget(result);
    }

protected:
    // Acts on the release and only while the pointer is still inside the tile, so a press can be
    // called off by dragging away before letting go.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            SumCalculatorHelpView::copyExample(m_example);
        QFrame::mouseReleaseEvent(event);
    }
    // Key_Return is the main key and Key_Enter the keypad's. A handled key returns before the base
    // class, which would ignore it and pass it on to the parents; other keys do take that way.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            SumCalculatorHelpView::copyExample(m_example);
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    // A copy, because the list the example comes from is local to the view's constructor and is
    // gone long before the first click.
    _Ex m_example;
};

// The name serves twice, as object name and as the selector of the style, so the rule reaches this
// frame and not the labels in it: "_Section3" gives "#_Section3{...}". It must therefore be valid
// as a style sheet id. The box has no parent until the caller adds it to a layout.
QFrame *sumHelpBox(const QString &name, const QColor &ground, const QColor &border)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:10px;}")
                           .arg(name, MyColors::css(ground), MyColors::css(border)));
    return box;
}

} // namespace

QString SumCalculatorHelpView::intro()
{
    // The adjacent literals are joined exactly as they stand, so the space between two words at a
    // line end has to be inside the quotes. The same holds for the section bodies.
    return QStringLiteral(
        "این صفحه برای جمع زدن یک فهرست عدد است: فاکتورها، قبض‌ها، فیش‌های واریزی یا هر چیزی که باید "
        "با هم جمع شود. کافی است عددها را بنویسید یا بچسبانید؛ جمع، تعداد و میانگین را خودش نشان "
        "می‌دهد.");
}

QString SumCalculatorHelpView::footer()
{
    return QStringLiteral("روی هر نمونه بزنید تا کپی شود و بتوانید در صفحه امتحانش کنید.");
}

// The order here is the order on the page, and the boxes' object names are numbered by it. Each
// entry fills _Section by position (icon, title, body, examples), so reordering the struct's
// fields breaks the entries. Bodies are plain text: the constructor escapes them, and markup would
// show as typed.
QList<_Section> SumCalculatorHelpView::sections()
{
    using K = MyIcons::Kind;
    // Each result must be what its input adds up to. Lines are added: 12000 + 5500 + 800 = 18300.
    // A percentage takes the sum so far: 200000 + 100000 = 300000, and 9% of it adds 27000, giving
    // 327000. "1, 250" is two numbers, 1 + 250 = 251, while "1,250,000" is one. "12/5" is the
    // decimal 12.5, but "6 / 2" with spaces divides to 3. An empty example list gives a section of
    // text alone.
    return {
        {K::Edit,
         QStringLiteral("اعداد را چطور بنویسم؟"),
         QStringLiteral(
             "ساده‌ترین راه این است که هر عدد را در یک خط بنویسید و اینتر بزنید. اگر راحت‌تر هستید "
             "می‌توانید اعداد را در یک خط و با فاصله یا ویرگول از هم جدا کنید. جمع، پایین صفحه به‌روز "
             "می‌شود."),
         {{QStringLiteral("12000\n5500\n800"), QStringLiteral("۱۸٬۳۰۰")},
          {QStringLiteral("12000، 5500، 800"), QStringLiteral("۱۸٬۳۰۰")},
          {QStringLiteral("12000 5500 800"), QStringLiteral("۱۸٬۳۰۰")}}},
        {K::Copy,
         QStringLiteral("کپی از جای دیگر"),
         QStringLiteral(
             "می‌توانید یک ستون عدد را از اکسل، پیامک بانک، یادداشت یا هر برنامهٔ دیگری کپی کنید و اینجا "
             "بچسبانید. با دکمهٔ «چسباندن» هم می‌شود این کار را انجام داد. نیازی به مرتب کردن اعداد نیست."),
         {}},
        {K::TextFields,
         QStringLiteral("ارقام فارسی و عربی"),
         QStringLiteral(
             "فرقی نمی‌کند عددها را فارسی، عربی یا انگلیسی بنویسید؛ همه خوانده می‌شوند. برای اعشار هم "
             "می‌توانید نقطه، ممیز فارسی یا خط مورب بگذارید."),
         {{QStringLiteral("۱۲۰۰۰\n٥٥٠٠"), QStringLiteral("۱۷٬۵۰۰")},
          {QStringLiteral("۱۲/۵\n۲٫۵"), QStringLiteral("۱۵")}}},
        {K::Minus,
         QStringLiteral("عدد منفی (کسر کردن)"),
         QStringLiteral(
             "اگر می‌خواهید مبلغی کم شود، پیش از آن علامت منها بگذارید. اگر عادت دارید علامت را آخر عدد "
             "بزنید، آن هم قبول است: علامتی که به عدد چسبیده و بعدش فاصله است، یعنی همان عدد منفی."),
         {{QStringLiteral("100000\n-25000"), QStringLiteral("۷۵٬۰۰۰")},
          {QStringLiteral("100000\n25000-"), QStringLiteral("۷۵٬۰۰۰")}}},
        {K::Calculator,
         QStringLiteral("تعداد ضربدر قیمت"),
         QStringLiteral(
             "لازم نیست خودتان حساب کنید. تعداد و قیمت را با ضربدر بنویسید تا حاصل‌ضرب در جمع بیاید. "
             "فاصله گذاشتن دور علامت‌ها اشکالی ندارد و عبارت را نمی‌شکند."),
         {{QStringLiteral("3*15000\n2×20000"), QStringLiteral("۸۵٬۰۰۰")},
          {QStringLiteral("3 x 15000"), QStringLiteral("۴۵٬۰۰۰")},
          {QStringLiteral("(2+3)*10000"), QStringLiteral("۵۰٬۰۰۰")},
          {QStringLiteral("100000 - 25000"), QStringLiteral("۷۵٬۰۰۰")}}},
        {K::SumSign,
         QStringLiteral("تقسیم"),
         QStringLiteral(
             "علامت ÷ همیشه یعنی تقسیم. با علامت / هم می‌شود تقسیم کرد، به شرطی که دو طرفش فاصله "
             "بگذارید؛ چون در حالت چسبیده، / همان ممیز فارسی حساب می‌شود. اگر همیشه با / تقسیم "
             "می‌کنید، از تنظیمات، «معنی علامت /» را روی «تقسیم» بگذارید."),
         {{QStringLiteral("6 / 2"), QStringLiteral("۳")},
          {QStringLiteral("6 ÷ 2"), QStringLiteral("۳")},
          {QStringLiteral("12/5"), QStringLiteral("۱۲٫۵")}}},
        {K::Percent,
         QStringLiteral("درصد"),
         QStringLiteral(
             "اگر بعد از اعداد، درصد بنویسید، همان درصدِ جمعِ تا آن لحظه حساب و اضافه می‌شود. برای "
             "تخفیف، منها بگذارید."),
         {{QStringLiteral("200000\n100000\n۹٪"), QStringLiteral("۳۲۷٬۰۰۰")},
          {QStringLiteral("200000\n-10%"), QStringLiteral("۱۸۰٬۰۰۰")}}},
        {K::Tag,
         QStringLiteral("نوشتن توضیح کنار عدد"),
         QStringLiteral(
             "می‌توانید کنار هر عدد بنویسید بابت چیست. کلمه‌ها در جمع اثری ندارند و فقط عددها حساب "
             "می‌شوند؛ پس فهرست شما هم خواناتر می‌شود."),
         {{QStringLiteral("قبض برق: 250000\nقبض آب: 80000"), QStringLiteral("۳۳۰٬۰۰۰")}}},
        {K::ListNumbered,
         QStringLiteral("جداکنندهٔ هزارگان"),
         QStringLiteral(
             "اگر عدد را با ویرگولِ سه‌رقمی می‌نویسید مشکلی نیست؛ یک عدد در نظر گرفته می‌شود. اما اگر "
             "بعد از ویرگول فاصله بگذارید، دو عدد جدا حساب می‌شود. اگر گروه‌بندی درست نباشد (مثلاً ۱٬۲) "
             "آن عدد نامعتبر اعلام می‌شود تا اشتباه تایپی به‌جای عدد درست جمع نشود."),
         {{QStringLiteral("1,250,000"), QStringLiteral("۱٬۲۵۰٬۰۰۰")},
          {QStringLiteral("1, 250"), QStringLiteral("۲۵۱")}}},
        {K::SortArrows,
         QStringLiteral("مرتب کردن اعداد"),
         QStringLiteral(
             "با دکمهٔ مرتب‌سازی می‌توانید اعداد داخل کادر را از بیشترین به کمترین یا برعکس مرتب کنید. "
             "قبل از انجام کار یک سؤال نشان داده می‌شود؛ چون متن بازنویسی می‌شود، هر عدد در یک خط قرار "
             "می‌گیرد و توضیح‌هایی که کنار عددها نوشته‌اید حذف می‌شود. جمع کل تغییری نمی‌کند."),
         {}},
        {K::LongReceipt,
         QStringLiteral("ریز اقلام و کپی نتیجه"),
         QStringLiteral(
             "با زدن «ریز اقلام» می‌بینید هر عدد چطور خوانده شده و جمع تا آن سطر چقدر بوده است؛ ستون اول "
             "مبلغ همان سطر و ستون دوم جمع تا همان‌جاست. برای پیدا کردن اشتباه خیلی کمک می‌کند. دکمهٔ "
             "کپی، جمع نهایی را در حافظه می‌گذارد تا هر جای دیگری بچسبانید و دکمهٔ کنار ریز اقلام هم کل "
             "جدول را برای اکسل کپی می‌کند."),
         {}},
        {K::Keyboard,
         QStringLiteral("وقتی فهرست خیلی بلند است"),
         QStringLiteral(
             "برای فهرست‌های بلند، جمع دیگر خودکار حساب نمی‌شود تا نوشتن کُند نشود. در این حالت هر وقت "
             "کارتان تمام شد دکمهٔ «محاسبه» را بزنید. روی کامپیوتر با Ctrl+Enter هم انجام می‌شود."),
         {}},
        {K::Warning,
         QStringLiteral("برچسب «نامعتبر» یعنی چه؟"),
         QStringLiteral(
             "یعنی چیزی در متن بوده که عدد نیست و در جمع نیامده؛ مثل یک کلمه، تاریخ یا عددی که ناقص تایپ "
             "شده. روی همان برچسب نگه دارید تا نمونه‌هایش را ببینید و اگر لازم بود اصلاح کنید."),
         {}},
        {K::Settings,
         QStringLiteral("تنظیمات"),
         QStringLiteral(
             "از آیکن تنظیمات بالای صفحه می‌توانید نمایش ارقام فارسی، گرد کردن نتیجه و چند گزینهٔ دیگر "
             "را روشن کنید. گزینهٔ «ورود سریع» برای وقتی است که مبلغ‌ها دو رقم اعشار دارند: تایپ ۱۲۳۴ "
             "یعنی ۱۲٫۳۴."),
         {}},
    };
}

// Works on a copy, since QString::replace() changes the string in place. "6\n2" becomes "6  ⏎  2";
// an input of one line comes back unchanged.
QString SumCalculatorHelpView::shownInput(const QString &input)
{
    QString shown = input;
    return shown.replace(QLatin1Char('\n'), QStringLiteral("  \u23CE  "));
}

// Puts the input on the clipboard with its real line breaks, so "100000\n-25000" pastes as two
// lines. The snack bar is the only sign of success, as the tile itself does not change.
void SumCalculatorHelpView::copyExample(const _Ex &example)
{
    QGuiApplication::clipboard()->setText(example.input);
    Common::showSnackBar(QStringLiteral("نمونه کپی شد؛ در کادر اعداد بچسبانید"), MyIcons::Kind::Copy);
}

// Builds everything once, from the outside in: scroll area, page, centred column, then the boxes.
// Widgets are made without parents and get them from the layouts or from setWidget(), so they are
// deleted with the view.
SumCalculatorHelpView::SumCalculatorHelpView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SumCalculatorHelpView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // Lets the page follow the width of the viewport, which is what makes the texts wrap again
    // when the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("sumHelpPage"));
    page->setStyleSheet(QStringLiteral("#sumHelpPage{background:%1;}").arg(MyColors::css(MyColors::bg_light())));
    scroll->setWidget(page);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(10, 10, 10, 10);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("sumHelpColumn"));
    column->setMaximumWidth(kSumHelpReadingWidth);
    // A narrow window gives the column all the width. Past its maximum the rest goes to the two
    // spacers, which centres it: of 980 pixels inside the margins the column takes 720 and about
    // 130 stay on each side.
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);

    auto *introBox = sumHelpBox(QStringLiteral("_Intro"), MyColors::bg_light(),
                                MyColors::withAlpha(MyColors::color_attention(), 0.35));
    auto *il = new QVBoxLayout(introBox);
    il->setContentsMargins(14, 12, 14, 12);
    il->addWidget(sumHelpText(intro(), MyColors::text_black(), 14));
    l->addWidget(introBox);

    // Held in a local because sections() builds a new list on each call and the loop below refers
    // into this one.
    const QList<_Section> all = sections();
    for (int i = 0; i < all.size(); ++i) {
        const _Section &s = all.at(i);
        // Numbered from 1, so the first section is "_Section1". The names must differ, as each is
        // also the id in its box's style.
        auto *box = sumHelpBox(QStringLiteral("_Section%1").arg(i + 1), MyColors::bg_white(), MyColors::bg_gray());
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(14, 12, 14, 12);
        bl->setSpacing(8);
        auto *head = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(MyIcons::icon(s.icon, MyColors::legibleOn(MyColors::color_attention(), MyColors::bg_white()))
                            .pixmap(20, 20));
        head->addWidget(icon);
        head->addWidget(sumHelpText(s.title, MyColors::text_black(), 15, true), 1);
        bl->addLayout(head);
        QLabel *body = sumHelpText(s.body, MyColors::text_gray(), 13);
        // The line height can only be given through markup, so the plain text set by sumHelpText()
        // is replaced by rich text. Escaping comes first so that "<" or "&" in a body is shown and
        // not read as markup. A line break in a body would be shown as a space.
        body->setTextFormat(Qt::RichText);
        body->setText(QStringLiteral("<div style=\"line-height:125%\">") + s.body.toHtmlEscaped()
                      + QStringLiteral("</div>"));
        bl->addWidget(body);
        for (const _Ex &ex : s.examples)
            bl->addWidget(new SumHelpExampleTile(ex));
        l->addWidget(box);
    }
    QLabel *foot = sumHelpText(footer(), MyColors::text_gray(), 12);
    foot->setObjectName(QStringLiteral("_Footer"));
    foot->setAlignment(Qt::AlignCenter);
    l->addWidget(foot);
    // Takes the spare height when the window is taller than the help, so the boxes stay together
    // at the top and are not spread out.
    l->addStretch(1);
}

SumCalculatorHelpPage::SumCalculatorHelpPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SumCalculatorHelpPage"));
    // Inherited by all children that set no direction of their own; it puts a tile's input at the
    // right and its result at the left.
    setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, QStringLiteral("راهنمای جمع اعداد"))));
    // The stretch gives the view all the height that the app bar leaves.
    col->addWidget(new SumCalculatorHelpView, 1);
    // Closes the page itself and not just the view, which has no exit handling of its own.
    bindIntent<ExitIntent>(this, [this] { Common::closePage(this); });
}
