#include "labels/LableSettingForm.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "labels/PaperPresets.h"

#include <utility>

LableSettingForm LableSettingForm::forNewProfile()
{
    LableSettingForm f;
    f.showName = true;
    return f;
}

namespace {

// The size fields and the profile's sizes they hold, in millimetres: one table for both ways.
const std::pair<LableSettingForm::Field, double MyPaper::*> kLableSettingSizes[] = {
    {LableSettingForm::PaperWidth, &MyPaper::paperWidth},   {LableSettingForm::PaperHeight, &MyPaper::paperHeight},
    {LableSettingForm::PaperTop, &MyPaper::paperTop},       {LableSettingForm::PaperRight, &MyPaper::paperRight},
    {LableSettingForm::PaperBottom, &MyPaper::paperBottom}, {LableSettingForm::PaperLeft, &MyPaper::paperLeft},
    {LableSettingForm::LableWidth, &MyPaper::lableWidth},   {LableSettingForm::LableHeight, &MyPaper::lableHeight},
    {LableSettingForm::LableTop, &MyPaper::lableTop},       {LableSettingForm::LableRight, &MyPaper::lableRight},
    {LableSettingForm::LableBottom, &MyPaper::lableBottom}, {LableSettingForm::LableLeft, &MyPaper::lableLeft},
};

// What the form and a profile both hold as it is, beside the texts: the paper's kind and
// orientation, the copies and what every label shows. Copied either way.
template <class From, class To>
void lableSettingCopyChoices(const From &from, To &to)
{
    to.paperType = from.paperType;
    to.paperOriation = from.paperOriation;
    to.repeat = from.repeat;
    to.showName = from.showName;
    to.barcode = from.barcode;
    to.barcodeString = from.barcodeString;
    to.price = from.price;
    to.date = from.date;
    to.qr = from.qr;
    to.border = from.border;
}

} // namespace

void LableSettingForm::setFrom(const MyPaper &p)
{
    texts[Name] = p.name;
    texts[FixTitle] = p.fixTitle;
    for (const auto &[field, size] : kLableSettingSizes)
        texts[field] = Formater::formater(p.*size);
    lableSettingCopyChoices(p, *this);
}

MyPaper LableSettingForm::currentPaper() const
{
    MyPaper p;
    p.id = 0;
    p.name = texts[Name];
    p.fixTitle = texts[FixTitle];
    for (const auto &[field, size] : kLableSettingSizes)
        p.*size = Test::tDouble(texts[field]);
    lableSettingCopyChoices(*this, p);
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
