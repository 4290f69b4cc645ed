#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

// The desktop's share sheet: a file is copied to the clipboard as a file address or its folder
// is opened; a text is copied, written into an e-mail (mailto:) or saved as a .txt file.
namespace ShareSheet {

// The action menu for a file; a missing file or a web address offers copying its location.
// A text that is more than blanks goes with the file: the menu offers copying it too.
void shareFile(QWidget *context, const QString &path, const QString &text = QStringLiteral(" "),
               const QString &subject = QStringLiteral(" "));
// Several files in one share (the pages of a document as pictures).
void shareFiles(QWidget *context, const QStringList &paths, const QString &text = QStringLiteral(" "),
                const QString &subject = QStringLiteral(" "));
void shareText(QWidget *context, const QString &text, const QString &subject = QString());

// The single actions, for the menu and for tests.
void copyFile(const QString &path);
void copyFiles(const QStringList &paths);
void openFolder(const QString &path);
QUrl mailtoUrl(const QString &text, const QString &subject);
void email(const QString &text, const QString &subject);
// Written as UTF-8; false when the file cannot be written.
bool saveText(const QString &text, const QString &targetFile);

// What one share handed over (the file is empty for a text alone).
struct Shared
{
    QString text;
    QString subject;
    QString file;
    QStringList files; // every file of the share; the one file too
};
// With a recorder set, shareFile and shareText give their share to it and show no menu
// (tests); an empty recorder restores the menu.
using Recorder = std::function<void(const Shared &)>;
void setRecorder(Recorder recorder);

// Where "save as .txt" asks for the file (tests answer it themselves).
using SavePicker = std::function<QString(QWidget *parent, const QString &suggestedName)>;
void setSavePicker(SavePicker picker);

} // namespace ShareSheet
