/*
 * Supplies the Persian wording of the interface and puts values into the few texts that hold a
 * "#". The text functions keep no state and need no order of calls; each returns a QString made
 * from a compile-time literal, so a caller may change its copy without affecting the next call.
 * Filling is a separate step: a template shown without fill() displays the bare "#". The literals
 * contain Persian letters and invisible zero-width non-joiners, so the file must stay UTF-8 and an
 * edit must keep those characters.
 */
#include "core/S.h"

QString S::yes() { return QStringLiteral("بله"); }
QString S::no() { return QStringLiteral("نه"); }
QString S::ok() { return QStringLiteral("باشه"); }
QString S::cancel() { return QStringLiteral("انصراف"); }
QString S::attention() { return QStringLiteral("توجه"); }
QString S::error() { return QStringLiteral("خطا"); }
// Asks the user to wait some minutes before retrying, while server_error() asks for a retry
// without naming a wait.
QString S::error_try_again_later() { return QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."); }
QString S::server_error() { return QStringLiteral("خطا در سرور. دوباره تلاش کنید"); }
// Tells the user to repeat the action once the sync has ended; it does not suggest that the action
// will go on by itself.
QString S::system_doing_sync_prosecc()
{
    return QStringLiteral(
        "اپلیکیشن در حال همگام سازی اطلاعات می‌باشد. لطفا بعد از اتمام این فرایند، مجدد اقدام نمایید.");
}
QString S::reciving_data() { return QStringLiteral("در حال دریافت اطلاعات"); }
QString S::search() { return QStringLiteral("جستجو"); }
QString S::help() { return QStringLiteral("راهنما"); }
QString S::information() { return QStringLiteral("اطلاعات تکمیلی"); }
QString S::more_info() { return QStringLiteral("اطلاعات بیشتر"); }
// The only text here in Latin letters, so joining it to a Persian one makes a line of mixed
// direction.
QString S::app_name() { return QStringLiteral("Kestrova"); }
QString S::app_already_running() { return QStringLiteral("برنامه باز است"); }
QString S::app_already_running_desc()
{
    return QStringLiteral(
        "برنامه در پنجره‌ای دیگر باز است. از همان پنجره کار کنید؛ دو پنجره‌ی هم‌زمان کار یکدیگر را از بین می‌برند.");
}
QString S::settings() { return QStringLiteral("تنظیمات"); }
QString S::contact_suport() { return QStringLiteral("ارتباط با پشتیبان"); }
QString S::help_video() { return QStringLiteral("راهنما - فیلم آموزشی"); }
QString S::add_other_account() { return QStringLiteral("افزودن حساب کاربری دیگر"); }
QString S::user_account() { return QStringLiteral("حساب کاربری"); }
QString S::login() { return QStringLiteral("ورود به حساب کاربری"); }
QString S::signup() { return QStringLiteral("ساخت حساب کاربری جدید"); }
QString S::view_account() { return QStringLiteral("اطلاعات حساب کاربری"); }
QString S::username() { return QStringLiteral("نام کاربری"); }
QString S::password() { return QStringLiteral("کلمه عبور"); }
QString S::phone_number() { return QStringLiteral("شماره موبایل"); }
QString S::store_name() { return QStringLiteral("نام فروشگاه"); }
QString S::user_name_empty() { return QStringLiteral("نام کاربری نمی‌تواند خالی باشد."); }
QString S::user_name_cant_space()
{
    return QStringLiteral("نام کاربری نمی‌تواند فاصله داشته باشد.");
}
QString S::password_empty() { return QStringLiteral("کلمه عبور خالی است."); }
// Leaves open which of the two was wrong, so it fits either case.
QString S::user_name_or_pass_incorect() { return QStringLiteral("نام کاربری یا کلمه عبور اشتباه است."); }
QString S::loged_befor()
{
    return QStringLiteral("قبلاً با این حساب کاربری وارد شده‌اید.");
}
// The "#" stands for the highest number of accounts: filled with 3, the sentence gives 3 as the
// limit.
QString S::max_account_login()
{
    return QStringLiteral("حد نصاب ورود به حساب کاربری # عدد می‌باشد.");
}
QString S::app_vertion_old()
{
    return QStringLiteral(
        "نسخه برنامه قدیمی می‌باشد. لطفا از نسخه جدید برنامه استفاده کنید.");
}
QString S::active_login_limit_title()
{
    return QStringLiteral("ظرفیت دستگاه‌های متصل تکمیل شده است");
}
// Quotes the button label of sign_out_this_device() word for word, so the two must be changed
// together or the user is sent to a button that does not exist.
QString S::to_many_login_are_you_want_remove_other()
{
    return QStringLiteral(
        "برای ادامه، یکی از دستگاه‌های زیر را انتخاب کنید و دکمهٔ «خروج از این دستگاه» را بزنید.");
}
QString S::active_sessions() { return QStringLiteral("دستگاه‌های متصل"); }
QString S::sign_out_this_device() { return QStringLiteral("خروج از این دستگاه"); }
QString S::active_login_limit_tip()
{
    return QStringLiteral(
        "این کار فقط دسترسی دستگاه انتخاب‌شده را قطع می‌کند.");
}
QString S::last_activity() { return QStringLiteral("آخرین فعالیت"); }
QString S::unknown_device() { return QStringLiteral("دستگاه ناشناس"); }
QString S::remove_session_title() { return QStringLiteral("خروج از دستگاه دیگر؟"); }
// Promises only that the other device loses its access; signing in here is described as a step the
// user takes afterwards.
QString S::remove_session_description()
{
    return QStringLiteral(
        "با تأیید شما، دسترسی این دستگاه به حساب کاربری قطع می‌شود. سپس می‌توانید وارد حساب کاربری شوید.");
}
QString S::add_by() { return QStringLiteral("ثبت توسط"); }
QString S::edit_by() { return QStringLiteral("ویرایش توسط"); }
// A bare preposition without spaces around it; whoever joins it to other words adds the
// separators.
QString S::inn() { return QStringLiteral("در"); }
// The wording speaks of a finished online backup, not of syncing; not_sync() is its exact
// negative, so reword them as a pair.
QString S::sync() { return QStringLiteral("پشتیبان‌گیری آنلاین انجام شده است"); }
QString S::not_sync() { return QStringLiteral("پشتیبان‌گیری آنلاین انجام نشده است"); }
QString S::search_in_persons() { return QStringLiteral("جستجو در اشخاص"); }
QString S::person_is_request() { return QStringLiteral("شخص طلبکار می‌باشد"); }
QString S::transaction_summury() { return QStringLiteral("خلاصه معاملات"); }
// This total and the next two are worded from the shop's side: sold to the person, paid to the
// person, received from the person.
QString S::sell_sum() { return QStringLiteral("مجموع فروش به شخص"); }
QString S::pay_sum() { return QStringLiteral("مجموع پرداخت به شخص"); }
QString S::recive_sum() { return QStringLiteral("مجموع دریافت از شخص"); }
QString S::back_from_sell() { return QStringLiteral("برگشت از فروش"); }
QString S::back_from_buy() { return QStringLiteral("برگشت از خرید"); }
QString S::recived_cheque() { return QStringLiteral("چک دریافتی"); }
QString S::payed_cheque() { return QStringLiteral("چک پرداختی"); }
QString S::sell_benefit() { return QStringLiteral("سود فروش"); }
// The "#" takes the product's name. It fits a return to a supplier that exceeds what was bought,
// such as 6 returned of 5 bought; back_count_large_then_sell() is the same sentence for sold
// goods.
QString S::back_count_large_then_buy()
{
    return QStringLiteral(
        "تعداد برگشتی کالای # از تعداد خرید آن بیشتر می‌باشد. لطفا تعداد را تصحیح کرده و مجدد ذخیره نمایید.");
}
QString S::back_count_large_then_sell()
{
    return QStringLiteral(
        "تعداد برگشتی کالای # از تعداد فروش آن بیشتر می‌باشد. لطفا تعداد را تصحیح کرده و مجدد ذخیره نمایید.");
}
// The draft names take the shop's side, but the words address the reader: this one goes to the
// person the shop bought from, while draft_sell() thanks the reader for buying.
QString S::draft_buy()
{
    return QStringLiteral(
        "اطلاعات خرید از شما به شرح زیر خدمتتان ارسال می‌گردد.");
}
// Ends by announcing the balance "as follows", so the figures have to be added after it;
// draft_buy(), draft_recive() and draft_sell() end the same way.
QString S::draft_debt()
{
    return QStringLiteral(
        "مانده حساب کل شما به شرح زیر خدمتتان ارسال می‌گردد.");
}
QString S::draft_recive()
{
    return QStringLiteral(
        "با تشکر از پرداخت شما\n"
        "اطلاعات پرداخت شما به شرح زیر خدمتتان ارسال می‌گردد.");
}

// Complete in itself: it reports that a payment to the reader was recorded and announces no
// details to follow.
QString S::draft_pay()
{
    return QStringLiteral("با تشکر از شما\n"
                          "پرداختی به شما ثبت گردید.");
}

QString S::draft_sell()
{
    return QStringLiteral(
        "با تشکر از خرید شما\n"
        "اطلاعات خرید شما به شرح زیر خدمتتان ارسال می‌گردد.");
}

QString S::draft_tracking_code()
{
    return QStringLiteral("با تشکر از خرید شما\n"
                          "مرسوله شما با کد رهگیری # ارسال شد.");
}

// Reports success but still asks the user to start the sign-in again, so it suits a point where no
// account has been opened yet.
QString S::now_can_please_login()
{
    return QStringLiteral("عملیات با موفقیت انجام شد.\n"
                          "برای ورود به حساب کاربری دوباره اقدام کنید.");
}

// Directs the user to the SMS and share buttons beside the mobile number on the customer screen;
// if those move or are renamed, this guidance has to follow.
QString S::draft_desc()
{
    return QStringLiteral(
        "در این قسمت می‌توانید متن پیش نویس بنویسید و ذخیره نمایید.\n"
        "بطور مثال می‌خواهید مانده حساب اشخاص را پیامک یا از طریق تلگرام برایشان ارسال کنید.\n"
        "یک متن مناسب را در قسمت زیر بنویسید و آنرا ذخیره نمایید.\n"
        "از این به بعد شما می‌توانید متن نوشته شده را به راحتی برای مشتریان خود ارسال کنید.\n"
        "برای اینکار کافیست در صفحه مشتری در قسمت شماره همراه مشتری روی دکمه پیامک و یا دکمه اشتراک کلیک کنید.");
}

// The leading spaces and the list marks are part of the text and show up wherever white space is
// kept. The sentence announcing three kinds of message must agree with the numbered list below it.
QString S::sms_panel_desc()
{
    return QStringLiteral(
        "این بخش مربوط به قالب های سامانه پیامکی می‌باشد.\n"
        "    (سامانه پیامکی برای ارسال پیامک انبوه می‌باشد. و با شماره‌ای مثل 30004757 ارسال می‌شود.)\n"
        "    بطور کلی از طریق سامانه پیامکی ۳ نوع پیامک قابل ارسال هست.\n"
        "۱. پیامک تایید خرید شخص\n"
        "۲. پیامک تایید پرداخت شخص\n"
        "۳. پیامک مانده حساب شخص\n"
        "    در قسمت زیر پیش نویس های مورد نظر را وارد کنید. و صبر کنید تا توسط همکاران ما بررسی و تایید شود.\n"
        "    توجه:\n"
        "* ابتدا شماره موبایل خود را در بخش حساب کاربری وارد کرده و تایید نمایید.\n"
        "* در بخش انتهای پیامک باید عنوان فروشگاه و شماره موبایل خود را وارد کنید. در غیر این صورت تایید نخواهد شد.\n"
        "* از قرار دادن اطلاعات حساب کاربری خود در اختیار سایر اشخاص خودداری کنید.");
}

// Warns that profit is then worked out with a purchase price of zero: goods bought for 400 and
// sold for 500 would show a profit of 500 instead of 100. A zero entered on purpose is allowed, so
// this is a notice and not a refusal.
QString S::alert_input_price_zero()
{
    return QStringLiteral(
        "قیمت خرید کالا وارد نشده است. در این صورت سود با قیمت خرید صفر محاسبه خواهد شد.\n"
        "  در صورتی که با آگاهی از این مورد قیمت خرید را صفر وارد کرده اید این پیغام را نادیده بگیرید.\n"
        "  در غیر اینصورت قیمت خرید کالا را وارد کنید.\n"
        "  ");
}

// Advises checking the new prices in the product list before saving and making a backup first, so
// both must be possible before the change is applied.
QString S::change_product_price_group()
{
    return QStringLiteral(
        "    برای افزایش قیمت کالا بصورت یکجا از این بخش می‌توانید استفاده کنید.\n"
        "    همچنین این امکان وجود دارد که برای بخشی از کالاها تغییرات قیمت را اعمال کنید.\n"
        "    قبل از ذخیره تغییرات، قیمت های جدید را از لیست کالاها بررسی کنید.\n"
        "    برای احتیاط قبل از اعمال تغییرات، فایل پشتیبان بگیرید.\n"
        "  ");
}

// States what is erased (transactions, cheques, costs, the copy on the server) and what stays
// (persons, products, bank accounts, cash boxes) with balances at zero. The user decides by this
// text, so it must match what the deletion really does.
QString S::zero_data()
{
    return QStringLiteral(
        "در این قسمت می‌توانید تمامی معاملات، چکها، هزینه‌ها و … را حذف نمایید.\n"
        "ولی اشخاص، کالاها، حسابهای بانکی، صندوقها حذف نخواهند شد.\n"
        "\n"
        "\n"
        "برای مثال:\n"
        "موجودی تمام کالاها صفر خواهد شد.\n"
        "مانده حساب اشخاص صفر خواهد شد.\n"
        "موجودی حساب بانکی و صندوقها صفر خواهد شد.\n"
        "اطلاعات ذخیره شده در سرور نیز حذف خواهد شد.");
}

QString S::fill(const QString &text, const QString &value)
{
    // replace() edits in place, hence the copy. An inserted value is not searched again, so a
    // product named "A#1" keeps its "#"; a text without "#" comes back unchanged.
    QString out = text;
    return out.replace(QLatin1Char('#'), value);
}

// Writes plain digits without grouping: 1500 becomes "1500", not "1,500".
QString S::fill(const QString &text, qint64 value) { return fill(text, QString::number(value)); }
