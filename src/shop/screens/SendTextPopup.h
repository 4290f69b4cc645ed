#pragma once

#include <QString>

class QWidget;
class MyPopupDialog;

// Composes the text about a payment or receipt, an invoice, a person's balance or a tracking
// code, lets the user edit it in a dialog, and sends it as a text message or through the share
// sheet. Nothing is sent by the program itself. Each routine reads the record before its dialog
// opens and returns at once.
class SendTextPopup
{
public:
    // A person id of 0 leaves the choice to the composer: between two persons it asks first.
    static void payReciveSendText(QWidget *context, qint64 payReciveId, qint64 personId);
    static void buySellSendText(QWidget *context, qint64 buySellId);
    static void debtSendText(QWidget *context, qint64 personId);
    static void trackingCodeSendText(QWidget *context, qint64 personId, const QString &trackingCode);
    // No phone (or one without a digit): the share sheet; else a choice of share sheet or
    // text message, which stays open until the user taps outside it.
    static void sendTextBySMS_Share(QWidget *context, const QString &text, const QString &phone);

    // Registers the routines under their names ("SendTextPopup.debtSendText" …) for the
    // screens and the kit that open them by name.
    static void install();
};
