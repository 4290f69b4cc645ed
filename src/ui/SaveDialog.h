#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The system's dialog for saving one kind of file: it lists only that kind ("PDF (*.pdf)"),
// suggests the name with its extension and adds the extension to a name typed without it.
namespace SaveDialog {

// "pdf" → "PDF (*.pdf)"; the kinds the program saves have their own names, any other the
// extension itself in capitals. The extension is given with or without its dot.
QString filterOf(const QString &extension);

// The path the user chose (with the extension), or empty on a cancel. `suggested` is a name
// or a path; a bare name is put in the home folder.
QString ask(QWidget *parent, const QString &suggested, const QString &extension);

// The dialog ask() shows, made and not yet opened (the gallery shows it without waiting).
QFileDialog *make(QWidget *parent, const QString &suggested, const QString &extension);

} // namespace SaveDialog
