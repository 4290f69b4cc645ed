#pragma once

#include "pdf/MyPaper.h"

#include <QString>

#include <array>

// What the label profile editor's form holds: the paper, one label's size and margins, the
// title and what every label shows, as the user typed them. Sizes stay text until a profile is
// made of them, so a half-typed number never changes under the caret.
struct LableSettingForm
{
    // The fourteen text fields, in the order the screen shows them.
    enum Field {
        Name,
        PaperWidth,
        PaperHeight,
        PaperTop,
        PaperRight,
        PaperBottom,
        PaperLeft,
        LableWidth,
        LableHeight,
        LableTop,
        LableRight,
        LableBottom,
        LableLeft,
        FixTitle,
        FieldCount
    };

    std::array<QString, FieldCount> texts;
    QString paperType = QStringLiteral("8cm");
    int paperOriation = 2;
    int repeat = 1;
    bool showName = false, barcode = false, barcodeString = false, price = false, date = false, qr = false,
         border = false;

    // The values of a new profile: as above, with the name shown.
    static LableSettingForm forNewProfile();

    // Takes a stored profile: texts as stored, each size written as the account writes numbers.
    void setFrom(const MyPaper &paper);
    // The profile the form describes: sizes read tolerantly (empty or invalid text is 0), the
    // texts untrimmed, no free layout, `id` 0.
    MyPaper currentPaper() const;

    enum class SaveResult {
        Saved,
        ZeroLabelSize, // the label's width or height is 0
        EmptyLabel, // none of the six content items is on
        RowMissing, // an edited profile's row is gone
    };
    static QString zeroSizeMessage();
    static QString emptyLabelMessage();
    static QString rowMissingMessage();

    // Checks the form and stores its profile: under a new "paper_preset_" key for a new profile,
    // otherwise under the key of the row of `settingId`. A row that was removed meanwhile (or
    // has no key) gets its profile stored as a new one, so the save never lands in a row no list
    // shows. `storedKey` receives the key written. A database error reaches the caller and
    // nothing is stored.
    SaveResult save(qint64 settingId, QString *storedKey = nullptr) const;
};
