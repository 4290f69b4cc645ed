/*
 * Builds a scrolling gallery of the kit's controls filled with sample data, all inside one
 * constructor. A mirrored grid holds two columns, with a third block below them across the full
 * width. Text controllers and the list model are created with the page as parent, so callbacks can
 * read them while the page lives. Controls that lead to another screen ask ScreenHooks for it by
 * name, and the map picker hands its point back through a result callback. The product thumbnail
 * reads a file that a local helper draws into the temporary folder on first use.
 */
#include "ui/KitDemoPage.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/GeoPoint.h"
#include "core/ScreenHooks.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/RecordKind.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyEditTextOnPopup.h"
#include "ui/MyText.h"
#include "ui/TopActionCard.h"
#include "ui/DraggableTable.h"
#include "ui/MyDateView.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyAppBar.h"
#include "ui/MyGrid.h"
#include "ui/MyGridTitleBar.h"
#include "ui/MyList.h"
#include "ui/MyNumberPicker.h"
#include "ui/MyTableRow.h"
#include "ui/MyTag.h"
#include "ui/MyTagSelector.h"
#include "ui/MyImageView.h"
#include "ui/TablesUi.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QStringListModel>

#include <QGridLayout>
#include <QScrollArea>

namespace {

// A sample product picture in the temporary folder (the demo runs without an account).
QString demoProductPicture()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/kestrova_demo/");
    const QString path = dir + QStringLiteral("product_1.jpg");
    // QFileInfo gives size 0 for a missing file as well as an empty one, so both are drawn anew,
    // while a picture left by an earlier run is reused.
    if (QFileInfo(path).size() > 0)
        return path;
    QDir().mkpath(dir);
    // A new QImage starts with undefined pixels, so the gradient has to fill the whole rectangle
    // before the shapes go on top.
    QImage img(1000, 750, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient wash(0, 0, 1000, 750);
    wash.setColorAt(0, QColor(0xe8, 0xb0, 0x5a));
    wash.setColorAt(1, QColor(0x7a, 0x3e, 0x12));
    p.fillRect(img.rect(), wash);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255, 210));
    p.setPen(Qt::NoPen);
    // Both shapes are centred on x 500, the middle of the 1000 pixel width: 330 + 340 / 2 and 420
    // + 160 / 2. The circle ends at y 280 and so overlaps the box, which starts at 200, by 80
    // pixels.
    p.drawRoundedRect(QRect(330, 200, 340, 380), 40, 40);
    p.setBrush(QColor(0x2e, 0x7d, 0x6b));
    p.drawEllipse(QRect(420, 120, 160, 160));
    p.end();
    img.save(path, "JPG", 80);
    return path;
}

} // namespace

KitDemoPage::KitDemoPage(QWidget *parent) : QWidget(parent)
{
    // The style sheet selects by this object name, which keeps the background off the child
    // controls. A plain QWidget subclass draws a style sheet background only with
    // WA_StyledBackground set.
    setObjectName(QStringLiteral("kitDemo"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#kitDemo{background:%1;}").arg(MyColors::bg_white().name()));
    auto *outer = Boxes::column(this, {0, 0, 0, 0}, 0);
    MyAppBar::Options bar;
    bar.title = QStringLiteral("نمونه کنترل‌ها");
    bar.hintText = QStringLiteral("جستجو در نمونه‌ها");
    outer->addWidget(new MyAppBar(bar));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    // Right to left mirrors the grid, so column 0 below lies on the right and column 1 on the
    // left.
    content->setLayoutDirection(Qt::RightToLeft);
    scroll->setWidget(content);
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(16);

    // Right column: texts and fields.
    auto *a = new QVBoxLayout;
    MyText::Options title;
    title.very_bold = true;
    title.size = 18;
    a->addWidget(new MyText(QStringLiteral("نمونه کنترل‌های برنامه"), title));
    // The kit's inline markup closes a tag with two slashes. The line with ordinary HTML tags
    // further down sets foreign markup beside it, as it may arrive inside a name from the data.
    a->addWidget(new MyText(QStringLiteral(
        "مبلغ <bold>۱٬۲۵۰٬۰۰۰<//bold> تومان، <red>بدهکار<//red> و <green>تسویه شده<//green> <small>(کوچک)<//small> <gold>طلایی<//gold> <blue>آبی<//blue>")));
    a->addWidget(new MyText(QStringLiteral("<larg>عنوان بزرگ<//larg>")));
    a->addWidget(new MyText(QStringLiteral("نام از داده: <img src=x> <a href='http://x'>پیوند</a> نمایش ساده")));
    MyEditText::Options name;
    name.labelText = QStringLiteral("نام و نام خانوادگی");
    name.required = true;
    name.prefixIconData = MyIcons::Kind::Badge;
    name.autoFocus = false;
    // Parented to the page rather than to the field, so the controller stays valid as long as the
    // page, whatever happens to the field.
    name.controller = new TextController(QStringLiteral("علی رضایی"), this);
    a->addWidget(new MyEditText(name));
    MyEditText::Options price;
    price.labelText = QStringLiteral("مبلغ");
    price.isPrice = true;
    price.autoFocus = false;
    price.controller = new TextController(QStringLiteral("12,345,678.5"), this);
    a->addWidget(new MyEditText(price));
    MyEditText::Options card;
    card.labelText = QStringLiteral("شماره کارت");
    card.isCard = true;
    card.autoFocus = false;
    card.controller = new TextController(QStringLiteral("6037 9912 3456 7890"), this);
    a->addWidget(new MyEditText(card));
    MyEditText::Options pass;
    pass.labelText = QStringLiteral("رمز عبور");
    pass.passText = true;
    pass.autoFocus = false;
    pass.controller = new TextController(QStringLiteral("1234"), this);
    a->addWidget(new MyEditText(pass));
    MyEditText::Options note;
    note.labelText = QStringLiteral("توضیحات");
    note.max_line = 3;
    note.autoFocus = false;
    note.controller = new TextController(QStringLiteral("سطر اول\nسطر دوم"), this);
    a->addWidget(new MyEditText(note));
    // A location field as the person editor has it: a tap opens the map picker, and the
    // button beside it shows the point on the map.
    auto *place = new TextController(QStringLiteral("35.6892, 51.389"), this);
    // The controller place is the one source of the point: the field edits it, and the tap and the
    // button parse its text at the moment they run, so both follow later changes.
    MyEditText::Options where;
    where.labelText = QStringLiteral("مختصات");
    where.autoFocus = false;
    where.controller = place;
    where.onTap = [place] {
        ScreenHooks::Args args{{QStringLiteral("confirm_text"), QStringLiteral("تایید موقعیت")}};
        // The start point is passed only when the text parses as a coordinate; otherwise the
        // picker opens with just the confirm text.
        if (const auto p = GeoPoint::fromFieldText(place->text())) {
            args.insert(QStringLiteral("latitude"), p->latitude);
            args.insert(QStringLiteral("longitude"), p->longitude);
        }
        // The result may arrive after this page is gone. QPointer turns null when the controller
        // is destroyed, where the raw pointer would dangle.
        QPointer<TextController> field(place);
        ScreenHooks::open(QStringLiteral("LocationPickerWidget"),
                          ScreenHooks::withResult(args, [field](const QVariant &v) {
                              // The point carries latitude in x and longitude in y, so
                              // QPointF(35.6892, 51.389) is written as latitude 35.6892, longitude
                              // 51.389. A result that is no point, such as an invalid QVariant,
                              // leaves the text as it was.
                              if (field && v.canConvert<QPointF>())
                                  field->setText(GeoPoint{v.toPointF().x(), v.toPointF().y()}.fieldText());
                          }));
    };
    auto *whereRow = new QHBoxLayout;
    auto *whereField = new MyEditText(where);
    whereField->setObjectName(QStringLiteral("demoLocation"));
    whereRow->addWidget(whereField, 1);
    auto *showWhere = new MyBtn(
        [place] {
            // An emptied or unreadable field falls back to the sample point, so the map has a
            // place to show.
            const GeoPoint p = GeoPoint::fromFieldText(place->text()).value_or(GeoPoint{35.6892, 51.389});
            ScreenHooks::open(QStringLiteral("LocationDisplay"),
                              {{QStringLiteral("latitude"), p.latitude},
                               {QStringLiteral("longitude"), p.longitude},
                               {QStringLiteral("label"), QStringLiteral("نمونه موقعیت")},
                               {QStringLiteral("zoom"), 15}});
        },
        QStringLiteral("نمایش روی نقشه"), {.icon = MyIcons::Kind::Map, .type = 1});
    showWhere->setObjectName(QStringLiteral("demoShowLocation"));
    whereRow->addWidget(showWhere, 0, Qt::AlignVCenter);
    a->addLayout(whereRow);
    auto *invoiceNo = new TextController(QStringLiteral("1024"), this);
    a->addWidget(new MyEditTextOnPopup(invoiceNo, QStringLiteral("شماره فاکتور"),
                                       QStringLiteral("<small>شماره فاکتور: <//small>")));
    // The stretch takes the spare height when the other column is taller, which keeps the fields
    // together at the top.
    a->addStretch();
    // The column layout had no parent so far. Adding it to the grid is what makes its widgets
    // children of the content widget.
    grid->addLayout(a, 0, 0);

    // Left column: buttons, cards, boxes and rows.
    auto *b = new QVBoxLayout;
    auto *btns = new QHBoxLayout;
    // One button for each type from 1 to 6, with a check icon on type 2 and red text on type 4.
    // The values are wrapped in std::optional because a bare value and std::nullopt share no
    // common type in a conditional expression.
    for (int t = 1; t <= 6; ++t)
        btns->addWidget(new MyBtn({}, QStringLiteral("دکمه ") + QString::number(t),
                                  {.icon = t == 2 ? std::optional(MyIcons::Kind::Check) : std::nullopt,
                                   .text_color = t == 4 ? std::optional(MyColors::red()) : std::nullopt,
                                   .type = t}));
    btns->addWidget(new MyIconButtonSmall({}));
    b->addLayout(btns);
    // The text composer's sending step, on a sample text and phone.
    b->addWidget(new TopActionCard(
        QStringLiteral("ارسال پیامک"), QStringLiteral("پیامک به مشتریان"), MyIcons::Kind::Star,
        MyColors::color_attention(),
        [] {
            ScreenHooks::open(
                QStringLiteral("SendTextPopup.sendTextBySMS_Share"),
                {{QStringLiteral("text"), QStringLiteral("با تشکر از خرید شما\nمبلغ خرید : 1,250,000 تومان")},
                 {QStringLiteral("phone"), QStringLiteral("09123456789")}});
        },
        340));
    b->addWidget(new MyHelpBox(QStringLiteral(
        "مشخصات زیر مربوط به شما می‌باشد و در فاکتور درج خواهد شد.")));
    auto *checks = new QHBoxLayout;
    checks->addWidget(new MyCheckBox({.text = QStringLiteral("نمایش موجودی"), .value = true}));
    checks->addWidget(new MyCheckBox({.text = QStringLiteral("غیرفعال"), .value = false, .enable = false}));
    checks->addStretch();
    b->addLayout(checks);
    b->addWidget(new MyTextView({.value = QStringLiteral("09123456789"), .label = QStringLiteral("شماره موبایل")}));
    // The rows are built without opening a sheet; this panel supplies the dark rounded background
    // behind them.
    auto *sheet = new QWidget;
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setObjectName(QStringLiteral("demoSheet"));
    sheet->setStyleSheet(
        QStringLiteral("#demoSheet{background:%1;border-radius:12px;}").arg(MyColors::color_primary_dark().name()));
    auto *rows = new QVBoxLayout(sheet);
    rows->setSpacing(0);
    rows->addWidget(MyBottomSheet::createRow(
        {.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .barColor = MyColors::green()}));
    rows->addWidget(MyBottomSheet::createRow({.title = QStringLiteral("مرتب‌سازی بر اساس نام"),
                                              .icon = MyIcons::Kind::Star,
                                              .selected = true}));
    rows->addWidget(MyBottomSheet::createRow(
        {.title = QStringLiteral("فقط فعال‌ها"), .checkBox = new MyCheckBox({.value = true})}));
    b->addWidget(sheet);
    // Pictures: an editable frame (pick, drop, crop and rotate), a product thumbnail that opens
    // full screen, and the round record pictures.
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(new MyImageView(QStringLiteral("f"), {.edit_mode = true, .size = 100}));
    pictures->addWidget(new MyImageView(demoProductPicture(), {.icon = MyIcons::Kind::Cart, .size = 60}), 0,
                        Qt::AlignBottom);
    pictures->addWidget(
        new MyImageView(QStringLiteral("@user_demo"), {.circle_mode = true, .icon = MyIcons::Kind::Person, .size = 60}),
        0, Qt::AlignBottom);
    // One record of each kind with a placeholder of its own (a product, a cash box).
    for (const auto &kind : RecordKinds::all())
        if (kind->picture != MyIcons::Kind::Person)
            pictures->addWidget(TablesUi::getCircleImage(kind->table, 1), 0, Qt::AlignBottom);
    pictures->addStretch();
    b->addLayout(pictures);
    auto *empty = Common::emptyUi();
    empty->setFixedHeight(240);
    b->addWidget(empty);
    b->addStretch();
    grid->addLayout(b, 0, 1);

    // Second row: dates, pickers, sections, tables, tags and the paged list.
    auto *c = new QVBoxLayout;
    MyDateView::Options dateOnly;
    dateOnly.onlyDate = true;
    dateOnly.showChanger = true;
    c->addWidget(new MyDateView(QString(), QStringLiteral("تاریخ"), dateOnly));
    c->addWidget(new MyDateView(QString(), QStringLiteral("تاریخ و ساعت")));
    auto *pickers = new QHBoxLayout;
    MyNumberPicker::Options count;
    count.hint = QStringLiteral("تعداد");
    count.typeable = true;
    pickers->addWidget(new MyNumberPicker(5, 100, 1, {}, count));
    MyNumberPicker::Options margin;
    margin.isHorizontal = true;
    margin.hint = QStringLiteral("حاشیه");
    pickers->addWidget(new MyNumberPicker(10, 40, 0, {}, margin));
    c->addLayout(pickers);
    auto r1 = std::make_shared<MyTableRow>();
    r1->title = QStringLiteral("خریدار");
    r1->value = QStringLiteral("علی رضایی");
    auto r2 = std::make_shared<MyTableRow>();
    r2->title = QStringLiteral("مبلغ کل");
    r2->value = QStringLiteral("<bold>۱٬۲۵۰٬۰۰۰<//bold> تومان");
    r2->tooltip = QStringLiteral("دو بار بزنید تا کپی شود");
    c->addWidget(
        new MyExpandLayout({MyTableRow::myTable({r1, MyTableRow::divider(), r2})}, QStringLiteral("اطلاعات فاکتور")));
    c->addWidget(new MyGrid(QStringLiteral("خرید جدید"), QStringLiteral("خرید کردید؟-از این قسمت ثبت کنید."),
                            QStringLiteral("buy"), QStringLiteral("F4"), MyColors::buy_color(), [] {}));
    auto *picture = new QLabel;
    picture->setFixedSize(56, 56);
    picture->setPixmap(MyIcons::icon(MyIcons::Kind::Star, MyColors::color_attention_text(), 40).pixmap(40, 40));
    picture->setAlignment(Qt::AlignCenter);
    auto *productTexts = new QWidget;
    auto *productCol = Boxes::column(productTexts, {0, 0, 0, 0});
    productCol->addWidget(new MyText(QStringLiteral("<bold>چای سبز<//bold>")));
    productCol->addWidget(new MyText(QStringLiteral("<small>موجودی: ۱۲ عدد<//small>")));
    c->addWidget(new MyGridTitleBar(MyColors::bg_gray(), picture, productTexts, new MyIconButtonSmall({})));
    auto *chips = new QHBoxLayout;
    chips->addWidget(new MyTag(QStringLiteral("فعال")));
    MyTag::Options compact;
    compact.type = 2;
    compact.bg_color = MyColors::green();
    chips->addWidget(new MyTag(QStringLiteral("تسویه"), compact));
    chips->addStretch();
    c->addLayout(chips);
    // The selector receives a pointer to this list, so the list has to live on the heap and
    // outlast the constructor.
    auto *tags = new QList<Tags>{{1, QStringLiteral("پرفروش"), true, QStringLiteral("🔥")},
                                 {2, QStringLiteral("جدید"), false, {}}};
    auto *selector = new MyTagSelector(tags, {}, false, false);
    // The signal comes from the base class destructor, after the selector's own destructor has
    // run, so the list is valid until the selector no longer needs it.
    connect(selector, &QObject::destroyed, [tags] { delete tags; });
    c->addWidget(selector);
    QList<DraggableTableRow> lines;
    // Row 0 is the heading: its cell has no number and its flag i > 0 is false, while rows 1 to 3
    // are goods with the flag set.
    for (int i = 0; i < 4; ++i)
        lines.append({{new QLabel(i == 0 ? QStringLiteral("کالا") : QStringLiteral("کالای %1").arg(i))},
                      {},
                      i > 0,
                      QStringLiteral("کالای %1").arg(i)});
    c->addWidget(new DraggableTable(lines, {}, [](int, int) {}));
    QStringList names;
    for (int i = 1; i <= 1000; ++i)
        names << QStringLiteral("ردیف %1").arg(i);
    auto *model = new QStringListModel(names, this);
    MyList::Options paged;
    // The model holds 1000 rows and the total says 5000, so 4000 count as still to come. The load
    // callback adds nothing, so the model stays at 1000.
    paged.totalCount = 5000;
    paged.onLoadMore = [] {};
    auto *list = new MyList(model, new MyListTextDelegate(56, this), paged);
    // The list sits in an outer scroll area, so a minimum height keeps a usable part of it visible
    // instead of letting the layout squeeze it.
    list->setMinimumHeight(320);
    c->addWidget(list);
    // Spans both columns under the first row.
    grid->addLayout(c, 1, 0, 1, 2);
}
