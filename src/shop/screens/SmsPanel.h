#pragma once

#include "core/CustomHttpClient.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

// The three sends of the text-message panel, called from the record screens: a sale, a receipt
// and a person's balance. Each checks the text-message right first (without it nothing is
// shown and nothing sent), shows the wait overlay over `context` (none: the current page),
// posts the request and shows the panel's answer. `done` (may be empty) runs once the answer
// has been shown, or at once when nothing was sent.
class SmsPanel
{
public:
    static void sendSellSms(QWidget *context, qint64 invoiceId, std::function<void()> done = {});
    static void sendReciveSms(QWidget *context, qint64 payReciveId, std::function<void()> done = {});
    static void sendDebtSms(QWidget *context, qint64 personId, std::function<void()> done = {});

    // Shows the dialog of a refusal word ("error", "draft_not_valid", "draft_not_init",
    // "no_credit") and answers false; any other body answers true and shows nothing.
    static bool isResultValid(const QByteArray &body);

    // The answer of a send as the user sees it.
    static void showReply(const HttpReply &reply);
    // The text of the dialog that showReply shows for the answer, for a list of many answers;
    // a time-out, which shows nothing there, says that no answer came.
    static QString replyText(const HttpReply &reply);

    // Registers the three sends under "SmsPanel.sendSellSms", "SmsPanel.sendReciveSms" and
    // "SmsPanel.sendDebtSms".
    static void install();
};
