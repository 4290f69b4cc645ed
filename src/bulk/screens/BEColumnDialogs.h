#pragma once

#include <QString>

#include <functional>

class MyPopupDialog;
class QWidget;

// The small dialogs of the bulk editor's column tools: the one-field formula dialog and the
// prefix-and-start dialog of the code generators. Enter confirms, Esc or a tap outside cancels.
namespace BEColumnDialogs {

QString defaultFormulaDesc();

// The formula dialog: the field starts with initial, focused; "تایید" hands its text to action.
MyPopupDialog *_askFormula(const QString &title, const QString &initial, std::function<void(const QString &)> action,
                           const QString &desc = defaultFormulaDesc(), const QString &hint = QStringLiteral("+10%"));

struct CodeGenOptions
{
    QString title;
    QString description;
    QString initialPrefix;
    QString prefixHint;
    QString prefixLabel;
    bool numberPrefix = false;
    // The example value of a prefix text and a start number.
    std::function<QString(const QString &prefix, qint64 start)> sample;
    // The suggested start of a prefix text.
    std::function<QString(const QString &prefix)> suggestStart;
    // The prefix text and the start as a number.
    std::function<void(const QString &prefix, qint64 start)> confirm;
};

// The prefix field (4 parts of the width) beside the start field (3 parts), the sample line
// under them; a change of the prefix puts its suggested start in the start field.
MyPopupDialog *_askCodeGen(const CodeGenOptions &options);

// One labelled field of that dialog; key names the field (its object name).
QWidget *_popupField(const QString &label, const QString &initial, bool numberKeyboard,
                     std::function<void(const QString &)> onChanged, const QString &hint = QString(),
                     const QString &key = QString());

} // namespace BEColumnDialogs
