#include "labels/LableSettingForm.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "labels/PaperPresets.h"

LableSettingForm LableSettingForm::forNewProfile()
{
    LableSettingForm f;
    f.showName = true;
    return f;
}

void LableSettingForm::setFrom(const MyPaper &p)
{
    texts[Name] = p.name;
    texts[FixTitle] = p.fixTitle;
    const auto size = [](double mm) { return Formater::formater(mm); };
    texts[PaperWidth] = size(p.paperWidth);
    texts[PaperHeight] = size(p.paperHeight);
    texts[PaperTop] = size(p.paperTop);
    texts[PaperRight] = size(p.paperRight);
    texts[PaperBottom] = size(p.paperBottom);
    texts[PaperLeft] = size(p.paperLeft);
    texts[LableWidth] = size(p.lableWidth);
    texts[LableHeight] = size(p.lableHeight);
    texts[LableTop] = size(p.lableTop);
    texts[LableRight] = size(p.lableRight);
    texts[LableBottom] = size(p.lableBottom);
    texts[LableLeft] = size(p.lableLeft);
    paperType = p.paperType;
    paperOriation = p.paperOriation;
    repeat = p.repeat;
    showName = p.showName;
    barcode = p.barcode;
    barcodeString = p.barcodeString;
    price = p.price;
    date = p.date;
    qr = p.qr;
    border = p.border;
}

MyPaper LableSettingForm::currentPaper() const
{
    MyPaper p;
    p.id = 0;
    p.name = texts[Name];
    p.fixTitle = texts[FixTitle];
    p.paperType = paperType;
    p.paperOriation = paperOriation;
    const auto mm = [this](Field f) { return Test::tDouble(texts[f]); };
    p.paperWidth = mm(PaperWidth);
    p.paperHeight = mm(PaperHeight);
    p.paperTop = mm(PaperTop);
    p.paperRight = mm(PaperRight);
    p.paperBottom = mm(PaperBottom);
    p.paperLeft = mm(PaperLeft);
    p.lableWidth = mm(LableWidth);
    p.lableHeight = mm(LableHeight);
    p.lableTop = mm(LableTop);
    p.lableRight = mm(LableRight);
    p.lableBottom = mm(LableBottom);
    p.lableLeft = mm(LableLeft);
    p.repeat = repeat;
    p.showName = showName;
    p.barcode = barcode;
    p.barcodeString = barcodeString;
    p.price = price;
    p.date = date;
    p.qr = qr;
    p.border = border;
    p.customLayout.reset();
    return p;
}

QString LableSettingForm::zeroSizeMessage()
{
    return QStringLiteral("طول یا عرض لیبل نمی‌تواند صفر باشد.");
}

QString LableSettingForm::emptyLabelMessage()
{
    return QStringLiteral(
        "لیبل نمی‌تواند خالی باشد.\nحداقل یکی از موارد زیر را انتخاب کنید. اسم کالا، بارکد یا ...");
}

QString LableSettingForm::rowMissingMessage() { return QStringLiteral("قالب مورد نظر پیدا نشد."); }

LableSettingForm::SaveResult LableSettingForm::save(qint64 settingId, QString *storedKey) const
{
    if (Test::tDouble(texts[LableHeight]) == 0 || Test::tDouble(texts[LableWidth]) == 0)
        return SaveResult::ZeroLabelSize;
    if (!showName && !barcode && !barcodeString && !date && !price && !qr)
        return SaveResult::EmptyLabel;
    const MyPaper paper = currentPaper();
    QString key;
    if (settingId >= 1) {
        const std::optional<PaperPresets::Row> row = PaperPresets::row(settingId, PaperPresets::Rows::Any);
        if (!row)
            return SaveResult::RowMissing;
        // A removed row stays removed whatever its value says, and an empty key would write
        // into every row without one: either way the profile goes to a row of its own.
        const bool removed = !PaperPresets::row(settingId, PaperPresets::Rows::Live);
        if (!removed && !row->key.isEmpty())
            key = row->key;
    }
    if (key.isEmpty())
        key = PaperPresets::newKey();
    PaperPresets::store(key, paper);
    if (storedKey)
        *storedKey = key;
    return SaveResult::Saved;
}
