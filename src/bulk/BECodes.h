#pragma once

#include <QSet>
#include <QString>

// Product codes and EAN-13 barcodes made for many rows at once: the generators, the numbering
// read from the stored codes of products and variants, and the tests that a value is free.
// The bulk editor and the bulk product entry both use them.
class BECodes
{
public:
    // Prefix (to 3 digits: the first 3 kept, "2" put in front of a shorter one), the serial's
    // last 9 digits with zeros in front, and the check digit: 200 and 1 give 2000000000015.
    static QString ean13(qint64 prefix, qint64 serial);
    // The EAN-13 check digit of the first 12 characters (a character that is no digit counts 0).
    static int checkDigit(const QString &text);
    // 1 + the largest serial of the stored 13-digit barcodes of products and variants that
    // begin with the prefix (padded with "2" to 3 digits, never shortened); 1 when none.
    static qint64 nextBarcodeSerial(qint64 prefix);
    // True when no live product or variant has the barcode; a failed read counts as free.
    static bool isBarcodeFree(const QString &barcode);
    // 1 + the largest number after the prefix (any letter case) among the stored product and
    // variant codes, whose rest is at most 9 digits; 1 when none.
    static qint64 nextCode(const QString &prefix);
    static QString makeCode(const QString &prefix, qint64 number);
    // True when no live product or variant has exactly this code; a failed read counts as free.
    static bool isCodeFree(const QString &code);

    // The values of both tables read once, for a run that tests many candidates: the same
    // answers as isBarcodeFree / isCodeFree, which read the tables for every candidate.
    class Taken
    {
    public:
        bool isFree(const QString &value) const;
        qsizetype size() const { return m_values.size(); }

    private:
        friend class BECodes;
        QSet<QString> m_values;
    };
    static Taken takenBarcodes();
    static Taken takenCodes();
};
