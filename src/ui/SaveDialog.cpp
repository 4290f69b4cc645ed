/*
 * Prepares and runs a save dialog for one file extension. The ask function gets its dialog from
 * make, waits for the user and completes the chosen name; both reduce the extension to its form
 * without a dot first, so "pdf" and ".pdf" act alike.
 */
#include "ui/SaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace SaveDialog {

namespace {

QString bare(const QString &extension) { return extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension; }

} // namespace

QString filterOf(const QString &extension)
{
    // Lowered for the comparison and for the pattern alike: ".JPEG" gives "JPEG (*.jpeg)".
    const QString ext = bare(extension).toLower();
    QString name;
    if (ext == QLatin1String("pdf"))
        name = QStringLiteral("PDF");
    else if (ext == QLatin1String("xlsx") || ext == QLatin1String("xls"))
        name = QStringLiteral("Excel");
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        name = QStringLiteral("JPEG");
    else if (ext == QLatin1String("png"))
        name = QStringLiteral("PNG");
    else if (ext == QLatin1String("txt"))
        name = QStringLiteral("متن");
    else if (ext == QLatin1String("kvx"))
        name = QStringLiteral("پشتیبان");
    else
        name = ext.toUpper();
    return name + QStringLiteral(" (*.") + ext + QLatin1Char(')');
}

QFileDialog *make(QWidget *parent, const QString &suggested, const QString &extension)
{
    const QString ext = bare(extension);
    const QString dotted = QLatin1Char('.') + ext;
    QString path = QFileInfo(suggested).isAbsolute() ? suggested : QDir::home().filePath(suggested);
    // The comparison ignores case, so "report.PDF" stays as it is while "report" becomes
    // "report.pdf".
    if (!path.endsWith(dotted, Qt::CaseInsensitive))
        path += dotted;
    auto *dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filterOf(ext));
    dialog->setDefaultSuffix(ext);
    dialog->setDirectory(QFileInfo(path).absolutePath());
    dialog->selectFile(QFileInfo(path).fileName());
    return dialog;
}

QString ask(QWidget *parent, const QString &suggested, const QString &extension)
{
    const QString dotted = QLatin1Char('.') + bare(extension);
    // Guarded: the parent may close while the dialog is open, and takes the dialog with it.
    QPointer<QFileDialog> dialog(make(parent, suggested, extension));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Tested before any other use, because exec runs an event loop in which the dialog can be
    // destroyed.
    if (!dialog)
        return QString();
    const QStringList files = dialog->selectedFiles();
    // The selection is read before this. Without the delete, each call would leave a dialog alive
    // until the parent goes.
    delete dialog;
    if (!accepted || files.isEmpty())
        return QString();
    QString chosen = files.first();
    // The dialog's default suffix is added only to a name that has none, so "report.v2" gets its
    // ".pdf" here.
    if (!chosen.isEmpty() && !chosen.endsWith(dotted, Qt::CaseInsensitive))
        chosen += dotted;
    return chosen;
}

} // namespace SaveDialog
