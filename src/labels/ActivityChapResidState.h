#pragma once

#include "pdf/MyPaper.h"
#include "pdf/PdfBlocks.h"
#include "pdf/PdfDocument.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QPagedPaintDevice;

// The voucher of one payment or receipt, or of one cheque, as a PDF: a framed box with its
// caption, the two parties, the amount, the dates, the total balance of the person concerned,
// a place for stamps and signatures and a footer with the program's name and the time of
// printing. Every document reads its record, names, balance and time afresh. The paper and the
// margin are the user's choice, kept in the preferences per signed-in user.
class ActivityChapResidState
{
public:
    ActivityChapResidState(qint64 payReciveId, qint64 personId, qint64 chequeId);

    qint64 payReciveId;
    // The person whose balance a payment's voucher shows; 0 until chosen.
    qint64 personId;
    qint64 chequeId;

    // Only the paper type and orientation of the profile reach the voucher: the screen's
    // margin, in points on all four sides, stands in place of the format's own.
    MyPaper paper;
    double margin = 0;
    QColor textColor = Qt::black;
    QString currency; // read once, when the state is made
    // The face of every text; none until loadFont.
    std::optional<QString> fontFamily;

    // The preference names: the signed-in user name and a fixed suffix.
    static QString paperSizeKey();
    static QString orientationKey();
    static QString marginKey();
    // Reads the three choices (A4, landscape and margin 0 when none is stored).
    void readPreferences();
    // Each change is stored the moment it is made.
    void setPaperType(const QString &type);
    void setOrientation(int orientation);
    void setMargin(double margin);

    // The bundled receipt face; false, with the reason, when it cannot be read.
    bool loadFont(QString *error = nullptr);

    // A payment's voucher when its id is above 0, else a cheque's when that id is, else a
    // payment's.
    bool printsPayment() const { return payReciveId > 0 || chequeId <= 0; }
    QString title() const;
    // The record of the voucher has a live row.
    bool recordFound() const;
    // A payment between two persons whose voucher waits for one of them to be chosen.
    bool choosingPerson() const;
    // The two parties of the payment (ids and names as the voucher prints them).
    struct Party
    {
        qint64 id = 0;
        QString name;
    };
    QPair<Party, Party> payParties() const;

    // The voucher as PDF bytes, or painted on the device (a printer) with empty bytes given
    // back; nothing, with the reason, when its record is missing or the document cannot be
    // written. While a person is to be chosen the document holds only "...".
    std::optional<QByteArray> getPdf(QString *error = nullptr, QPagedPaintDevice *device = nullptr) const;
    std::optional<QByteArray> getPayReciveReceipt(QString *error = nullptr, QPagedPaintDevice *device = nullptr) const;
    std::optional<QByteArray> getChequeReceipt(QString *error = nullptr, QPagedPaintDevice *device = nullptr) const;

    // One text of the voucher: its face, colour and size, 2 points of room on every side.
    pdf::BlockPtr text(const QString &text, Qt::Alignment textAlign = Qt::AlignRight, double fontSize = 10) const;

    // The rows of the data table, label then value, as the voucher prints them.
    QList<QPair<QString, QString>> payReciveRows() const;
    QList<QPair<QString, QString>> chequeRows() const;

    // The box's width: 250 points on A4 and A5; 0 elsewhere, where it fills the space
    // between the margins.
    double boxWidth() const;
    static bool isRoll(const QString &paperType);
    // An amount as the voucher prints it: grouped, in Persian digits, every digit of a long one.
    static QString money(double value, const QString &longText);
    static constexpr const char *missingText = "سند یافت نشد.";

private:
    pdf::BlockPtr box(const QString &caption, const QList<QPair<QString, QString>> &rows, pdf::BlockPtr footer) const;
    pdf::BlockPtr placeholder() const;
    // The page of the paper with the screen's margin; a roll's one page, a sheet's flow.
    pdf::Document page() const;
    std::optional<QByteArray> rollDocument(const pdf::BlockPtr &item, QString *error, QPagedPaintDevice *device) const;
    std::optional<QByteArray> sheetDocument(const pdf::BlockPtr &item, QString *error, QPagedPaintDevice *device) const;
    static std::optional<QByteArray> finish(pdf::Document &doc, QString *error, QPagedPaintDevice *device);
};
