/*
 * Runs the sharing of a product from the first question to the system's share sheet. An optional
 * chooser picks text or picture, a field dialog edits the remembered ticks, and its button starts
 * the matching share. Text goes out after the current event, while a picture is first laid out as
 * a hidden widget, captured after a short delay and written to a file. The closing callback
 * travels from the chooser to the field dialog so that it runs after the last one.
 */
#include "product/share/screens/ProductShare.h"

#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "product/share/ShareChoices.h"
#include "product/share/screens/ShareGlyphs.h"
#include "product/share/screens/ShareProductPage.h"
#include "ui/AssetPicture.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ShareSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace ProductShare {

namespace {

constexpr int kFrameWidth = 400;
constexpr int kArea = 1000;
constexpr int kCaptureDelayMs = 200;
constexpr qreal kPixelRatio = 2;

// Set from the tap until the capture has been written, so two pictures are not made at once. A
// plain bool is enough because widgets and these timer callbacks run on the GUI thread.
bool g_making = false;

// The frame's own background is the theme's; the card inside keeps its own colours.
class CardFrame : public QWidget
{
public:
    CardFrame() { setLayoutDirection(Qt::RightToLeft); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), MyColors::bg_white()); }
};

// The widget may be destroyed between the tap and the delayed share; the QPointer then reads null
// and the host window takes its place.
QWidget *shareContext(const QPointer<QWidget> &context) { return context ? context.data() : Common::hostWindow(); }

// The product and its text are read at the tap, so the deferred step works on copies and later
// changes to the ticks do not affect it.
void shareText(const QPointer<QWidget> &context, qint64 productId, const ShareChoices &choices)
{
    const Product_i product = Product::getInstance(productId);
    const QString text = ProductShareText::build(product, choices);
    const QString picture = ProductShareText::picturePath(productId);
    // The file check and the hand-over follow the tap.
    QTimer::singleShot(0, [context, text, picture, withPicture = choices.image] {
        // With the image tick set but no picture file present, the share falls back to text alone.
        const bool attach = withPicture && QFileInfo(picture).isFile();
        if (attach) {
            ShareSheet::shareFile(shareContext(context), QDir::toNativeSeparators(picture),
                                  text.trimmed().isEmpty() ? QStringLiteral(" ") : text);
            return;
        }
        // The name is part of the text whatever is ticked, so this needs a blank name and no
        // labelled line, for example a nameless product without ticks.
        if (text.trimmed().isEmpty()) {
            Common::showSnackBar(QStringLiteral("موردی انتخاب نشده است."));
            return;
        }
        ShareSheet::shareText(shareContext(context), text);
    });
}

void sharePicture(const QPointer<QWidget> &context, qint64 productId, const ShareChoices &choices)
{
    if (g_making)
        return;
    g_making = true;
    // The timer callback shares ownership of the frame, which keeps it alive through the delay and
    // deletes it once the callback is released.
    std::shared_ptr<QWidget> frame(cardFrame(ProductModel::from(Product::getInstance(productId), choices)));
    // The capture waits for the laid-out card to settle before it is drawn.
    QTimer::singleShot(kCaptureDelayMs, [context, frame] {
        const QString path = ShareImageFile::write(capture(frame.get()));
        // Cleared before the result is checked, so a failed write does not block the next attempt.
        g_making = false;
        if (path.isEmpty()) {
            MyPopup::message(QStringLiteral("خطا"), {.desc = QStringLiteral("ساخت تصویر کالا انجام نشد.")});
            return;
        }
        ShareSheet::shareFile(shareContext(context), path, QStringLiteral(" "), QStringLiteral(" "));
    });
}

MyCheckBox *tickBox(const QString &label, const QString &key, const std::shared_ptr<ShareChoices> &choices)
{
    auto *box = new MyCheckBox({.text = label,
                                .value = choices->value(key),
                                .color = MyColors::text_always_white(),
                                .checkColor = MyColors::color_primary_dark()});
    // The key doubles as the object name; the change handlers in showFields read it back to find
    // which tick a box stands for.
    box->setObjectName(key);
    return box;
}

void showFields(int form, qint64 productId, QWidget *context, std::function<void()> onClose)
{
    // Shared by the box handlers and the button, so it outlives this function and the button sees
    // the ticks as they stand when it is tapped.
    auto choices = std::make_shared<ShareChoices>(ShareChoices::read());
    auto *body = new QWidget;
    body->setLayoutDirection(Qt::RightToLeft);
    auto *l = Boxes::column(body, {0, 0, 0, 0}, 4);
    l->addWidget(new MyText(
        QStringLiteral(
            "در قسمت زیر اطلاعاتی که می‌خواهید به اشتراک بگذارید را انتخاب کنید."),
        {.color = MyColors::text_always_white()}));
    l->addSpacing(6);

    QList<QPair<QString, QString>> rows = {
        {QStringLiteral("کد کالا"), ShareChoices::CODE},       {QStringLiteral("بارکد"), ShareChoices::BARCODE},
        {QStringLiteral("اطلاعات بیشتر"), ShareChoices::INFO}, {QStringLiteral("شرح کالا"), ShareChoices::DESC},
        {QStringLiteral("قیمت فروش"), ShareChoices::PRICE},    {QStringLiteral("قیمت فروش دوم"), ShareChoices::PRICE2},
    };
    // Only a text share asks about the image, since the card model carries the picture path
    // regardless of that tick.
    if (form == 1)
        rows.append({QStringLiteral("تصویر کالا"), ShareChoices::IMAGE});
    QList<MyCheckBox *> boxes;
    for (const auto &[label, key] : rows) {
        MyCheckBox *box = tickBox(label, key, choices);
        boxes.append(box);
        l->addWidget(box);
    }
    // A second pass, because each handler captures the list by value and must hold the complete
    // set of boxes; wiring them in the first loop would leave out the later ones.
    for (MyCheckBox *box : boxes) {
        MyCheckBoxOptions o = box->options();
        o.onChanged = [choices, boxes, key = box->objectName()](bool on) {
            choices->set(key, on);
            // The other price may have been unticked by this one.
            for (MyCheckBox *other : boxes)
                if (other->value() != choices->value(other->objectName()))
                    other->setValue(choices->value(other->objectName()));
        };
        box->setOptions(o);
    }

    l->addSpacing(10);
    QPointer<QWidget> ctx(context);
    auto *share = new MyBtn(
        [form, productId, ctx, choices] {
            if (form == 2)
                sharePicture(ctx, productId, *choices);
            else
                shareText(ctx, productId, *choices);
        },
        QStringLiteral("اشتراک‌گذاری"), {.icon = MyIcons::Kind::Share, .type = 3});
    share->setObjectName(QStringLiteral("shareButton"));
    l->addWidget(share);

    MyPopupDialog *dialog = MyPopup::panel(QStringLiteral("انتخاب اطلاعات"), body, 340, true, MyIcons::Kind::ListLines);
    dialog->setObjectName(QStringLiteral("shareFieldsDialog"));
    // Closing this dialog is the end of the flow, so the callback handed down to it is attached
    // here.
    dialog->setOnDismiss(std::move(onClose));
}

// `onClose` runs once the last of the dialogs has closed.
void openShare(int form, qint64 productId, QWidget *context, std::function<void()> onClose)
{
    if (form == 1 || form == 2) {
        showFields(form, productId, context, std::move(onClose));
        return;
    }
    QPointer<QWidget> ctx(context);
    // Held behind a shared pointer so that the row callbacks and the dismiss handler see the same
    // callback, and a row can take it away from the handler.
    auto next = std::make_shared<std::function<void()>>(std::move(onClose));
    const auto choose = [productId, ctx, next](int chosen) {
        return [productId, ctx, next, chosen] {
            // The field dialog takes the closing over.
            std::function<void()> handOver = std::exchange(*next, {});
            MyPopup::closeTopmost();
            openShare(chosen, productId, shareContext(ctx), std::move(handOver));
        };
    };
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("متن"), .icon = MyIcons::Kind::TextFields, .onClick = choose(1)});
    auto *pictureIcon = new QLabel;
    pictureIcon->setPixmap(ShareGlyphs::pixmap(ShareGlyphs::Kind::Picture, 18, Qt::white));
    rows.append({.title = QStringLiteral("تصویر"), .iconWidget = pictureIcon, .onClick = choose(2)});
    MyPopupDialog *chooser = MyPopup::listAlert(
        rows, {.title = QStringLiteral("اشتراک‌گذاری بصورت: "), .title_icon = MyIcons::Kind::Share});
    chooser->setObjectName(QStringLiteral("shareFormChooser"));
    // Still finds the callback when the chooser is dismissed without a choice; after a choice the
    // slot is empty and nothing runs.
    chooser->setOnDismiss([next] {
        if (*next)
            (*next)();
    });
}

} // namespace

void shareProduct(int form, qint64 productId, QWidget *context) { openShare(form, productId, context, {}); }

QWidget *cardFrame(const ProductModel &model)
{
    auto [frame, column] = Boxes::namedColumn<CardFrame>(QStringLiteral("shareCardFrame"), {4, 4, 4, 6}, 6);
    column->addWidget(new ShareProductPage(model));

    auto *mark = new QWidget;
    auto *row = Boxes::row(mark, {6, 0, 6, 0}, 6);
    auto *logo = new QLabel;
    // 20 high, drawn from twice as many pixels for the capture.
    QPixmap mark2x = AssetPicture::toHeight(QStringLiteral("assets/images/kestrova.png"), 20 * int(kPixelRatio));
    // The picture is 40 pixels high, and ratio 2 makes it occupy 20 in the layout while keeping
    // the extra detail for the capture.
    mark2x.setDevicePixelRatio(kPixelRatio);
    logo->setPixmap(mark2x);
    row->addWidget(logo);
    row->addWidget(new MyText(QStringLiteral("اپلیکیشن Kestrova"), {.color = MyColors::text_black(), .size = 8}));
    row->addStretch();
    column->addWidget(mark);

    // Off-screen: laid out and drawn, never shown to the user.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->setMaximumSize(kArea, kArea);
    frame->setFixedWidth(kFrameWidth);
    frame->show();
    // Applies the layout now instead of waiting for the event loop, so the height is asked of a
    // layout that knows the fixed width.
    column->activate();
    const int height = frame->hasHeightForWidth() ? frame->heightForWidth(kFrameWidth) : frame->sizeHint().height();
    // Caps tall content: a needed height of 1200 becomes 1000. The second activation below then
    // fits the children to the final height.
    frame->setFixedHeight(std::min(kArea, height));
    column->activate();
    return frame;
}

QImage capture(QWidget *frame)
{
    if (!frame)
        return {};
    // A frame of 400 × 600 gives an image of 800 × 1200 pixels. The ratio has to be set before
    // rendering, so that the painter scales the widget up to fill it.
    QImage image(frame->size() * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPixelRatio);
    image.fill(MyColors::bg_white());
    frame->render(&image);
    return image;
}

bool makingPicture() { return g_making; }

void install()
{
    ScreenHooks::set(QStringLiteral("ActivityViewProduct_normal.shareProduct"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         // A missing form gives -1 and an unreadable one 0; both open the chooser.
                         openShare(args.value(QStringLiteral("form"), -1).toInt(), args.value(Product::ID).toLongLong(),
                                   Common::hostWindow(), std::move(onClose));
                     });
}

} // namespace ProductShare
