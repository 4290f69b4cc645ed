/*
 * Builds the release notes of the program as a fixed list, written by hand in the code. Each entry
 * joins a whole version number, the dotted name shown for it and the Persian lines that describe
 * the changes. The entries are appended with the highest number first, and nothing sorts them
 * afterwards, so their order in the code is the order the caller gets. Nothing is read from disk
 * or network and no state is kept between calls.
 */
#include "settings/VersionChanges.h"

namespace VersionChanges {

// The list is built anew on each call and returned by value, so callers can change their copy
// freely; one that needs it often should keep the result. The texts are QStringLiteral data
// compiled into the program, so the cost lies in the lists and not in copying characters.
QList<Version> get()
{
    QList<Version> out;
    // Equals the number of append calls below, so the list never grows while it is filled. It is a
    // hint and not a limit: one more entry without a change here still works, at the price of a
    // reallocation.
    out.reserve(57);
    // A new entry belongs above this one, to keep the highest number first. The number and the
    // name are independent literals, so both must be typed; here the number is simply the digits
    // of the name. The last line, "reported problems fixed", closes nearly every entry as a plain
    // item of the list, so it has to be written out each time.
    out.append(Version{351,
                       QStringLiteral("3.5.1"),
                       {
                           QStringLiteral("امکان ثبت ۳ فروش همزمان"),
                           QStringLiteral("گزارش معین"),
                           QStringLiteral("هشدار تاریخ تولد"),
                           QStringLiteral("امکان ورود امضا بصورت دستی"),
                           QStringLiteral("امکان اضافه کردن پس\u200cزمینه به صفحه پیشخوان"),
                           QStringLiteral("هشدارها در صفحه پیشخوان"),
                           QStringLiteral("امکان ذخیره فاکتور خرید یا فروش بصورت پیش\u200cنویس"),
                           QStringLiteral("پشتیبان‌گیری لوکال روزانه"),
                           QStringLiteral("درج خلاصه معاملات در انتهای گزارش"),
                           QStringLiteral("امکان درج تخفیف برای پیش‌فاکتور"),
                           QStringLiteral("امکان درج توضیحات در انتهای پیش‌فاکتور"),
                           QStringLiteral("موجودی کالا در لیست پیشنهادی"),
                           QStringLiteral("امکان حذف دوره مالی"),
                           QStringLiteral("امکان درج 'تعداد در کارتن' در فاکتور"),
                           QStringLiteral("امکان پین کردن کالا و شخص در لیست"),
                           QStringLiteral("صفحه طراحی قالب لیبل در افزونه چاپخونه"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The numbers have gaps, here from 351 down to 340. Code that looks for the notes of a given
    // version must expect to find none.
    out.append(Version{340,
                       QStringLiteral("3.4.0"),
                       {
                           QStringLiteral("ابزار جمع هوشمند اعداد"),
                           QStringLiteral("امکان ویرایش گروهی اشخاص"),
                           QStringLiteral("امکان افزودن گروهی اشخاص"),
                           QStringLiteral("امکان ویرایش گروهی کالاها"),
                           QStringLiteral("امکان افزودن گروهی کالا"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{338,
                       QStringLiteral("3.3.8"),
                       {
                           QStringLiteral("ورود اشخاص از فایل اکسل"),
                           QStringLiteral("جست\u200cوجوی سریع\u200cتر در لیست کالاها"),
                           QStringLiteral("امکان کپی مشخصات کالا برای ثبت کالای مشابه"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{335,
                       QStringLiteral("3.3.5"),
                       {
                           QStringLiteral("نمایش مانده حساب در کارت هر شخص"),
                           QStringLiteral("امکان انتخاب رنگ برای گروه\u200cهای کالا"),
                           QStringLiteral("نمایش تاریخ آخرین خرید هر شخص"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The inner braces are needed even for a single line, since the third value is a list of texts
    // and not one text.
    out.append(Version{334,
                       QStringLiteral("3.3.4"),
                       {
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{333,
                       QStringLiteral("3.3.3"),
                       {
                           QStringLiteral("چاپ رسید پرداخت روی کاغذ رول"),
                           QStringLiteral("امکان انتخاب اندازه کاغذ چاپگر حرارتی"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The last entry, going down, whose number is just the digits of its name: 3.3.0 and 330. The
    // names below start with 2 or 1, and their numbers need an offset.
    out.append(Version{330,
                       QStringLiteral("3.3.0"),
                       {
                           QStringLiteral("طراحی تازه صفحه پیشخوان"),
                           QStringLiteral("نمودار فروش هفته و ماه"),
                           QStringLiteral("تم تیره برای همه صفحه\u200cها"),
                           QStringLiteral("دسترسی سریع به بخش\u200cهای پرکاربرد"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // From here the number is no longer the digits of the name: 2.2.6 gives 226, and the entry has
    // 326, which is 100 more. This keeps the numbers falling without a break while the name drops
    // from 3.3.0 to 2.2.6. The entry also has no closing line about fixed problems, so that line
    // cannot be counted on.
    out.append(Version{326,
                       QStringLiteral("2.2.6"),
                       {
                           QStringLiteral("همگام\u200cسازی سریع\u200cتر با سرور"),
                           QStringLiteral("امکان ورود با کد ارسال شده به موبایل"),
                           QStringLiteral("نمایش پیشرفت هنگام دریافت اطلاعات"),
                       }});
    out.append(Version{323,
                       QStringLiteral("2.2.3"),
                       {
                           QStringLiteral("امکان ثبت چند انبار برای هر فروشگاه"),
                           QStringLiteral("نمایش موجودی همه انبارها در کارت کالا"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{321,
                       QStringLiteral("2.2.1"),
                       {
                           QStringLiteral("انتقال کالا بین انبارها"),
                           QStringLiteral("گزارش موجودی هر انبار"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The offset of 100 holds here too: 217 and 317. Compare versions by the number and not by the
    // text of the name, as text comparison goes wrong once a part has two digits ("2.1.10" sorts
    // before "2.1.7").
    out.append(Version{317,
                       QStringLiteral("2.1.7"),
                       {
                           QStringLiteral("امکان تعریف حساب کاربری برای کارمندان"),
                           QStringLiteral("تعیین دسترسی هر کارمند به بخش\u200cهای برنامه"),
                           QStringLiteral("ثبت نام کارمند روی فاکتورهای صادر شده"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{315,
                       QStringLiteral("2.1.5"),
                       {
                           QStringLiteral("نمایش دستگاه\u200cهای فعال حساب"),
                           QStringLiteral("امکان خروج از حساب روی دستگاه\u200cهای دیگر"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The offset is 96 here, as 2.1.0 gives 210 and the number is 306. So the number cannot be
    // computed from the name, or the name from the number; both have to be stored.
    out.append(Version{306,
                       QStringLiteral("2.1.0"),
                       {
                           QStringLiteral("ثبت چک دریافتی و پرداختی"),
                           QStringLiteral("یادآوری سررسید چک\u200cها"),
                           QStringLiteral("تغییر وضعیت چک به وصول شده یا برگشتی"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // Back to the offset of 100, with 201 and 301.
    out.append(Version{301,
                       QStringLiteral("2.0.1"),
                       {
                           QStringLiteral("نسخه تازه برنامه برای ویندوز"),
                           QStringLiteral("پشتیبانی از چند حساب روی یک دستگاه"),
                           QStringLiteral("امکان جابه\u200cجایی سریع بین حساب\u200cها"),
                           QStringLiteral("میانبرهای صفحه\u200cکلید برای ذخیره و چاپ"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The name falls from 2.0.1 to 1.9.9 while the number only goes from 301 to 299, so a step in
    // the first part of the name leaves no large gap in the numbers.
    out.append(Version{299,
                       QStringLiteral("1.9.9"),
                       {
                           QStringLiteral("امکان ثبت هزینه\u200cهای جانبی در فاکتور"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // Latin letters inside a Persian line are stored in reading order, though an editor may show
    // the pieces in another order. Change such a line by moving through its characters, not by its
    // look on the screen.
    out.append(Version{297,
                       QStringLiteral("1.9.7"),
                       {
                           QStringLiteral("خروجی اکسل از لیست تراکنش\u200cها"),
                           QStringLiteral("خروجی PDF از گزارش\u200cها"),
                           QStringLiteral("اشتراک فایل خروجی"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{296,
                       QStringLiteral("1.9.6"),
                       {
                           QStringLiteral("گزارش سود هر فاکتور"),
                           QStringLiteral("گزارش سود و زیان ماهانه"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{294,
                       QStringLiteral("1.9.4"),
                       {
                           QStringLiteral("امکان ثبت کالای خدماتی"),
                           QStringLiteral("امکان تعریف واحد فرعی برای کالا"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{293,
                       QStringLiteral("1.9.3"),
                       {
                           QStringLiteral("چاپ بارکد کالا روی برچسب"),
                           QStringLiteral("طراحی اندازه برچسب برای چاپگرهای لیبل"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{292,
                       QStringLiteral("1.9.2"),
                       {
                           QStringLiteral("خواندن بارکد با دوربین"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // 190 plus 100 again. From 1.9.9 down to here the offset is the same in every entry.
    out.append(Version{290,
                       QStringLiteral("1.9.0"),
                       {
                           QStringLiteral("ثبت مرجوعی خرید و فروش"),
                           QStringLiteral("اثر مرجوعی در موجودی کالا و حساب شخص"),
                           QStringLiteral("چاپ فاکتور مرجوعی"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{288,
                       QStringLiteral("1.8.8"),
                       {
                           QStringLiteral("امکان تعریف چند قیمت برای هر کالا"),
                           QStringLiteral("تغییر گروهی قیمت کالاها"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{287,
                       QStringLiteral("1.8.7"),
                       {
                           QStringLiteral("مرتب کردن لیست اشخاص بر اساس مانده حساب"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // This entry and the next both carry 285, under the names 1.8.6 and 1.8.5. The number alone
    // therefore does not identify an entry: a search that stops at the first match returns this
    // one, and a map keyed by the number would keep just one of the two.
    out.append(Version{285,
                       QStringLiteral("1.8.6"),
                       {
                           QStringLiteral("بهبود سرعت باز شدن برنامه"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // Shares its number with the entry above, so the order of the two rests only on their place in
    // the code. A sort by number would have to be stable to keep 1.8.6 ahead of 1.8.5.
    out.append(Version{285,
                       QStringLiteral("1.8.5"),
                       {
                           QStringLiteral("ثبت پیش‌فاکتور و تبدیل آن به فاکتور"),
                           QStringLiteral("ارسال پیش‌فاکتور برای مشتری"),
                           QStringLiteral("امکان تعیین تاریخ اعتبار پیش‌فاکتور"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{284,
                       QStringLiteral("1.8.4"),
                       {
                           QStringLiteral("امکان ثبت سفارش مشتری"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // 282 with the name 1.8.3 is an offset of 99, between neighbours that have 100: 284 for 1.8.4
    // and 281 for 1.8.1.
    out.append(Version{282,
                       QStringLiteral("1.8.3"),
                       {
                           QStringLiteral("ارسال پیامک یادآوری بدهی"),
                           QStringLiteral("ارسال پیامک دریافت وجه برای مشتری"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{281,
                       QStringLiteral("1.8.1"),
                       {
                           QStringLiteral("امکان ارسال لینک آنلاین فاکتور"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The Persian comma in the first line is part of the text. Only the ASCII commas between the
    // literals separate items, so this entry has four lines and not five.
    out.append(Version{280,
                       QStringLiteral("1.8.0"),
                       {
                           QStringLiteral("کالای متغیر با رنگ، سایز و ویژگی\u200cهای دلخواه"),
                           QStringLiteral("موجودی جداگانه برای هر تنوع کالا"),
                           QStringLiteral("انتخاب تنوع کالا هنگام ثبت فاکتور"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{279,
                       QStringLiteral("1.7.9"),
                       {
                           QStringLiteral("بهبود چاپ فاکتور A4"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{278,
                       QStringLiteral("1.7.8"),
                       {
                           QStringLiteral("امکان درج مهر و امضا در فاکتور"),
                           QStringLiteral("امکان درج لوگوی فروشگاه در سربرگ فاکتور"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{277,
                       QStringLiteral("1.7.7"),
                       {
                           QStringLiteral("امکان ثبت مالیات بر ارزش افزوده در فاکتور"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{276,
                       QStringLiteral("1.7.6"),
                       {
                           QStringLiteral("گزارش پرفروش\u200cترین کالاها"),
                           QStringLiteral("گزارش بهترین مشتریان"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // No entry exists for 275 or 274, between 1.7.6 and this one. To show what is new since a
    // version, compare with "greater than" instead of looking for an exact number: from 274, the
    // first newer entry is 276.
    out.append(Version{273,
                       QStringLiteral("1.7.3"),
                       {
                           QStringLiteral("ثبت صندوق و حساب بانکی"),
                           QStringLiteral("ثبت واریز و برداشت"),
                           QStringLiteral("نمایش مانده هر صندوق و حساب بانکی"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{272,
                       QStringLiteral("1.7.2"),
                       {
                           QStringLiteral("امکان انتقال وجه بین صندوق\u200cها"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{271,
                       QStringLiteral("1.7.1"),
                       {
                           QStringLiteral("ثبت هزینه\u200cها با گروه\u200cبندی"),
                           QStringLiteral("گزارش هزینه\u200cهای هر ماه"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // 170 and 270, an offset of 100, although the next entry down changes the middle part of the
    // name to 6.
    out.append(Version{270,
                       QStringLiteral("1.7.0"),
                       {
                           QStringLiteral("تقویم شمسی و میلادی به انتخاب کاربر"),
                           QStringLiteral("نمایش اعداد فارسی یا انگلیسی"),
                           QStringLiteral("انتخاب قلم و اندازه متن برنامه"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{269,
                       QStringLiteral("1.6.9"),
                       {
                           QStringLiteral("ماشین حساب در فیلدهای مبلغ"),
                           QStringLiteral("تبدیل مبلغ به حروف"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{263,
                       QStringLiteral("1.6.3"),
                       {
                           QStringLiteral("بستن دوره مالی و انتقال مانده\u200cها"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // An offset of 99, as 1.6.2 gives 162 and the number is 261.
    out.append(Version{261,
                       QStringLiteral("1.6.2"),
                       {
                           QStringLiteral("امکان تعریف دوره مالی جدید"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The widest gap in the list, from 261 down to 247, and the names pass from 1.6.2 to 1.4.7
    // with no 1.5 between them. The offset is 100 here.
    out.append(Version{247,
                       QStringLiteral("1.4.7"),
                       {
                           QStringLiteral("پشتیبان\u200cگیری دستی و بازیابی اطلاعات"),
                           QStringLiteral("پشتیبان\u200cگیری خودکار پیش از به\u200cروزرسانی"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // From this entry down to 1.4.0 the offset is 98: 145 and 243, then 143 and 241, 142 and 240,
    // 140 and 238.
    out.append(Version{243,
                       QStringLiteral("1.4.5"),
                       {
                           QStringLiteral("امکان افزودن عکس برای کالا و شخص"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{241,
                       QStringLiteral("1.4.3"),
                       {
                           QStringLiteral("گروه\u200cبندی اشخاص"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{240,
                       QStringLiteral("1.4.2"),
                       {
                           QStringLiteral("گروه و زیرگروه برای کالاها"),
                           QStringLiteral("برچسب\u200cگذاری کالاها"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{238,
                       QStringLiteral("1.4.0"),
                       {
                           QStringLiteral("گزارش گردش حساب هر شخص"),
                           QStringLiteral("چاپ صورت\u200cحساب شخص"),
                           QStringLiteral("خروجی اکسل از گردش حساب شخص"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // From here down to 1.1.0 the offset is 102: 134 and 236 here, 110 and 212 at the other end.
    out.append(Version{236,
                       QStringLiteral("1.3.4"),
                       {
                           QStringLiteral("امکان ثبت تخفیف روی هر ردیف فاکتور"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{234,
                       QStringLiteral("1.3.2"),
                       {
                           QStringLiteral("محاسبه سود فروش به روش فایفو"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{232,
                       QStringLiteral("1.3.0"),
                       {
                           QStringLiteral("ثبت ورود و خروج دستی کالا از انبار"),
                           QStringLiteral("هشدار کمبود موجودی کالا"),
                           QStringLiteral("تولید کالا از روی فرمول ساخت"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The names go straight from 1.3.0 to 1.2.4 and the numbers from 232 to 226, so both skip the
    // same distance and the offset of 102 stays.
    out.append(Version{226,
                       QStringLiteral("1.2.4"),
                       {
                           QStringLiteral("رمز ورود به برنامه"),
                           QStringLiteral("قفل خودکار برنامه هنگام باز شدن"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{221,
                       QStringLiteral("1.1.9"),
                       {
                           QStringLiteral("ثبت دریافت و پرداخت همراه فاکتور"),
                           QStringLiteral("ثبت چک همراه فاکتور"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{219,
                       QStringLiteral("1.1.7"),
                       {
                           QStringLiteral("جست\u200cوجو در لیست اشخاص با نام و شماره تماس"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // From here to 212 the numbers run without a gap, one for each name from 1.1.4 down to 1.1.0.
    out.append(Version{216,
                       QStringLiteral("1.1.4"),
                       {
                           QStringLiteral("امکان ویرایش و حذف فاکتور"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{215,
                       QStringLiteral("1.1.3"),
                       {
                           QStringLiteral("چاپ فاکتور روی کاغذ رول"),
                           QStringLiteral("ارسال تصویر فاکتور برای مشتری"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{214,
                       QStringLiteral("1.1.2"),
                       {
                           QStringLiteral("نمایش مانده حساب در لیست اشخاص"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{213,
                       QStringLiteral("1.1.1"),
                       {
                           QStringLiteral("امکان ثبت کالا با بارکد"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    out.append(Version{212,
                       QStringLiteral("1.1.0"),
                       {
                           QStringLiteral("ثبت فاکتور خرید"),
                           QStringLiteral("ثبت فاکتور فروش"),
                           QStringLiteral("ثبت اشخاص و کالاها"),
                           QStringLiteral("رفع مشکلات گزارش شده"),
                       }});
    // The lowest number and so the end of the list, with an offset of 100 again: 102 and 202. Its
    // one line means "first version", and it has no closing line about fixed problems.
    out.append(Version{202,
                       QStringLiteral("1.0.2"),
                       {
                           QStringLiteral("نسخه اولیه"),
                       }});
    // The order is that of the append calls above; a caller that wants the oldest entry first has
    // to walk the list backwards.
    return out;
}

} // namespace VersionChanges
