#pragma once

#include "db/Tables.h"

// When each record picture was last settled, so that a picture is fetched from the server only
// when its row has changed since. Keyed by the picture name: table, "_", business id.
class Img : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("img");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString UPDATED = QStringLiteral("updated");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;

    // One row per name: updates every row of that name, or inserts one.
    static void setLastTryGetImage(const QString &name, qint64 timeMs);
    // The same for many names at once, in two statements.
    static void setLastTryGetImages(const QStringList &names, qint64 timeMs);
    // 0 when no database is open, no row has the name, or the stored value is not a number.
    static qint64 getLastTryGetImage(const QString &name);

    // What an image view holds of a picture taken in its editor.
    struct TakenPicture
    {
        bool is_edited = false;
        QString name; // the view's image name; empty views save nothing
        QString cropFilePath; // where the editor left the picture; empty means "crop.jpg"
    };
    // Moves the taken picture into place as the record's picture file (prefix: table and "_")
    // and clears the view's crop path. True when a file was moved, so the caller drops its
    // cached pictures of the old and the new file. The fetch time is left to the row's update.
    // The row of a synchronised table is stamped as the user's change again (a run follows), so
    // that its picture is sent also when the row itself was sent in between.
    static bool saveImage(TakenPicture &view, const QString &prefix, qint64 id);

    // Makes user updates by business id (DB::update, RowUpdate) record their row's picture as
    // settled (rows written from server data keep their time, so a picture changed on another
    // device is fetched).
    static void installFetchTimeRecorder();
};
