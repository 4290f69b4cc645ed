/*
 * Names an export file, copies it to its target and tells its type. placeFile reads the source in
 * pieces into a QSaveFile, which gathers them in a temporary file and replaces the target on
 * commit, so each failure before that leaves the target alone.
 */
#include "settings/ExportSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ExportHelper {

QString withExtension(const QString &path, const QString &extension)
{
    // The extension is expected with its dot; case is ignored, so REPORT.XLSX stays as it is.
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

bool placeFile(const QString &source, const QString &target, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder)));
    QSaveFile out(target);
    // Unbuffered: a failure of the last, buffered bytes would only show when they are flushed
    // in commit, which then still puts the cut file in place.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(out.errorString());
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            // Taken before cancelWriting, which sets an error text of its own.
            const QString why = out.errorString();
            out.cancelWriting();
            return fail(why);
        }
    }
    // An empty read means either the end of the file or a failed read; without this check a cut
    // copy would be committed.
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return fail(in.errorString());
    }
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        const QString why = out.errorString();
        out.cancelWriting();
        return fail(why);
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

QString mimeTypeOf(const QString &path)
{
    // Lower-cased first, so plan.PDF counts as pdf.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"pdf")
        return QStringLiteral("application/pdf");
    if (suffix == u"dwg")
        return QStringLiteral("application/x-autocad");
    if (suffix == u"jpg")
        return QStringLiteral("image/jpeg");
    return QString();
}

} // namespace ExportHelper
