/*
 * Gives callers one place to fetch shared wording from, through static functions that need no
 * object of S. Being functions and not static QString objects, they can be called even while other
 * globals are still being constructed. Four of the texts are templates and have to pass through
 * fill() before they are shown; the others are ready as returned.
 */
#pragma once

#include <QString>

// The fixed interface texts that live apart from the screens showing them. A text holding "#"
// takes its value through S::fill, which replaces every "#".
class S
{
public:
    static QString yes();
    static QString no();
    static QString ok();
    static QString cancel();
    static QString attention();
    static QString error();
    static QString error_try_again_later();
    static QString server_error();
    static QString system_doing_sync_prosecc();
    static QString reciving_data();
    static QString search();
    static QString help();
    static QString information();
    static QString more_info();
    static QString app_name();
    static QString app_already_running();
    static QString app_already_running_desc();
    static QString settings();
    static QString contact_suport();
    static QString help_video();
    static QString add_other_account();
    static QString user_account();
    static QString login();
    static QString signup();
    static QString view_account();
    static QString username();
    static QString password();
    static QString phone_number();
    static QString store_name();
    static QString user_name_empty();
    static QString user_name_cant_space();
    static QString password_empty();
    static QString user_name_or_pass_incorect();
    static QString loged_befor();
    // A template for a count, which suits the qint64 overload of fill().
    static QString max_account_login();
    static QString app_vertion_old();
    static QString active_login_limit_title();
    static QString to_many_login_are_you_want_remove_other();
    static QString active_sessions();
    static QString sign_out_this_device();
    static QString active_login_limit_tip();
    static QString last_activity();
    static QString unknown_device();
    static QString remove_session_title();
    static QString remove_session_description();
    static QString add_by();
    static QString edit_by();
    static QString inn();
    static QString sync();
    static QString not_sync();
    static QString search_in_persons();
    static QString person_is_request();
    static QString transaction_summury();
    static QString sell_sum();
    static QString pay_sum();
    static QString recive_sum();
    static QString back_from_sell();
    static QString back_from_buy();
    static QString recived_cheque();
    static QString payed_cheque();
    static QString sell_benefit();
    // This template and the next take a product name, so they need the QString overload of fill().
    static QString back_count_large_then_buy();
    static QString back_count_large_then_sell();
    static QString draft_buy();
    static QString draft_debt();
    static QString draft_recive();
    static QString draft_pay();
    static QString draft_sell();
    // Fill this with the code as text: passed as a number, 00123 would lose its leading zeros.
    static QString draft_tracking_code();
    static QString now_can_please_login();
    static QString draft_desc();
    static QString sms_panel_desc();
    static QString alert_input_price_zero();
    static QString change_product_price_group();
    static QString zero_data();

    static QString fill(const QString &text, const QString &value);
    // An int also lands here by integral conversion. So does a double, which loses its fraction:
    // 12.7 would appear as 12, so format such a value first and pass it as text.
    static QString fill(const QString &text, qint64 value);
};
