/*
 * Offers a menu of share actions for files or a text and carries out the one tapped. The share
 * functions first look for a recorder: if one is set it receives the share and no menu is built.
 * Otherwise they collect rows whose handlers close the sheet and then call the single actions,
 * which work through the clipboard, Common::openUrl() or a written file. The recorder and the save
 * picker are shared by the whole program and stay set until replaced.
 */
#include "ui/ShareSheet.h"

#include "ui/SaveDialog.h"

#include "core/Common.h"
#include "core/MyIcons.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSaveFile>
#include <QUrlQuery>

namespace ShareSheet {

namespace {

// Starts out with the real save dialog; the reference lets setSavePicker() replace it for every
// later share.
SavePicker &savePicker()
{
    static SavePicker p = [](QWidget *parent, const QString &suggested) {
        return SaveDialog::ask(parent, suggested, QStringLiteral("txt"));
    };
    return p;
}

// Holds an empty function until one is set, and an empty function tests false, which is how the
// share functions know to show the menu.
Recorder &recorder()
{
    static Recorder r;
    return r;
}

BottomSheetStruct copyTextRow(const QString &text)
{
    return {.title = QStringLiteral("کپی متن"), .icon = MyIcons::Kind::Copy, .onClick = [text] {
                MyBottomSheet::closeShown();
                QGuiApplication::clipboard()->setText(text);
                Common::showSnackBar(QStringLiteral("متن کپی شد."), MyIcons::Kind::Check);
            }};
}

} // namespace

void setRecorder(Recorder r) { recorder() = std::move(r); }

void setSavePicker(SavePicker picker) { savePicker() = std::move(picker); }

void copyFile(const QString &path) { copyFiles({path}); }

void copyFiles(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    QStringList local;
    QByteArray copied = "copy";
    for (const QString &path : paths) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        urls << url;
        local << url.toLocalFile();
        copied += '\n' + url.toEncoded();
    }
    data->setUrls(urls);
    data->setText(local.join(u'\n'));
    // File managers paste copied files from this list.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void openFolder(const QString &path)
{
    // absolutePath() drops the file's name: for "/tmp/docs/a.pdf" the folder "/tmp/docs" is
    // opened.
    Common::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()).toString());
}

// Leaves out a blank subject and an empty text. The text "a+b" with no subject gives
// "mailto:?body=a%2Bb"; with both present, "&" joins subject and body, and an "&" within a value
// is encoded and can't split it.
QUrl mailtoUrl(const QString &text, const QString &subject)
{
    // QUrlQuery leaves "+" as it is, which mail programs read as a blank: encode each value.
    QString query;
    if (!subject.trimmed().isEmpty())
        query += QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    if (!text.isEmpty()) {
        if (!query.isEmpty())
            query += u'&';
        query += QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
    }
    QUrl url(QStringLiteral("mailto:"));
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    return url;
}

void email(const QString &text, const QString &subject)
{
    // The default form of toString() decodes some escapes for display; FullyEncoded keeps them as
    // mailtoUrl() wrote them.
    Common::openUrl(mailtoUrl(text, subject).toString(QUrl::FullyEncoded));
}

bool saveText(const QString &text, const QString &targetFile)
{
    // Has to come before the suffix is added, or an empty name would become a file called ".txt".
    if (targetFile.isEmpty())
        return false;
    QString path = targetFile;
    // The check ignores case: "notes.TXT" stays as it is, "notes" becomes "notes.txt".
    if (!path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        path += QStringLiteral(".txt");
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    return f.write(bytes) == bytes.size() && f.commit();
}

void shareFile(QWidget *context, const QString &path, const QString &text, const QString &subject)
{
    if (recorder()) {
        recorder()({text, subject, path, {path}});
        return;
    }
    // A path beginning with "http" counts as an address without asking the disk; a file that
    // doesn't exist also ends up in the branch that copies the location.
    const bool isFile = !path.startsWith(QLatin1String("http")) && QFileInfo(path).isFile();
    QList<BottomSheetStruct> rows;
    if (isFile) {
        rows.append({.title = QStringLiteral("کپی فایل"), .icon = MyIcons::Kind::Copy, .onClick = [path] {
                         MyBottomSheet::closeShown();
                         copyFile(path);
                         Common::showSnackBar(QStringLiteral("فایل کپی شد."), MyIcons::Kind::Check);
                     }});
        rows.append({.title = QStringLiteral("باز کردن پوشه"), .icon = MyIcons::Kind::Folder, .onClick = [path] {
                         MyBottomSheet::closeShown();
                         openFolder(path);
                     }});
    } else {
        rows.append({.title = QStringLiteral("کپی نشانی"), .icon = MyIcons::Kind::Copy, .onClick = [path] {
                         MyBottomSheet::closeShown();
                         QGuiApplication::clipboard()->setText(path);
                         Common::showSnackBar(QStringLiteral("نشانی کپی شد."), MyIcons::Kind::Check);
                     }});
    }
    if (!text.trimmed().isEmpty())
        rows.append(copyTextRow(text));
    MyBottomSheet(context, rows).show();
}

void shareFiles(QWidget *context, const QStringList &paths, const QString &text, const QString &subject)
{
    // One path goes through shareFile(), which also handles an address or a missing file; the menu
    // below treats its paths as files.
    if (paths.size() == 1) {
        shareFile(context, paths.first(), text, subject);
        return;
    }
    if (recorder()) {
        recorder()({text, subject, paths.value(0), paths});
        return;
    }
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("کپی فایل‌ها"), .icon = MyIcons::Kind::Copy, .onClick = [paths] {
                     MyBottomSheet::closeShown();
                     copyFiles(paths);
                     Common::showSnackBar(QStringLiteral("فایل‌ها کپی شدند."), MyIcons::Kind::Check);
                 }});
    rows.append({.title = QStringLiteral("باز کردن پوشه"), .icon = MyIcons::Kind::Folder, .onClick = [paths] {
                     MyBottomSheet::closeShown();
                     // One folder is opened, that of the first path.
                     openFolder(paths.value(0));
                 }});
    if (!text.trimmed().isEmpty())
        rows.append(copyTextRow(text));
    MyBottomSheet(context, rows).show();
}

void shareText(QWidget *context, const QString &text, const QString &subject)
{
    if (recorder()) {
        recorder()({text, subject, {}, {}});
        return;
    }
    QList<BottomSheetStruct> rows;
    rows.append(copyTextRow(text));
    rows.append({.title = QStringLiteral("ارسال با ایمیل"), .icon = MyIcons::Kind::Mail, .onClick = [text, subject] {
                     MyBottomSheet::closeShown();
                     email(text, subject);
                 }});
    // The row may be tapped after the context widget is gone; the guarded pointer then hands the
    // picker a null parent in place of a dangling one.
    QPointer<QWidget> ctx(context);
    rows.append({.title = QStringLiteral("ذخیره به صورت فایل متنی"),
                 .icon = MyIcons::Kind::Save,
                 .onClick = [ctx, text, subject] {
                     MyBottomSheet::closeShown();
                     // A blank subject is replaced by "text"; the suffix is added after the name
                     // has been validated.
                     const QString suggested =
                         Common::validateFileName(subject.trimmed().isEmpty() ? QStringLiteral("text")
                                                                              : subject.trimmed())
                         + QStringLiteral(".txt");
                     const QString target = savePicker()(ctx, suggested);
                     // No file was chosen, which is not a failed save, so no message appears.
                     if (target.isEmpty())
                         return;
                     if (saveText(text, target))
                         Common::showSnackBar(QStringLiteral("فایل ذخیره شد."), MyIcons::Kind::Check);
                     else
                         Common::showSnackBar(QStringLiteral("ذخیره فایل انجام نشد."), MyIcons::Kind::Info);
                 }});
    MyBottomSheet(context, rows).show();
}

} // namespace ShareSheet
