#pragma once

#include <QList>
#include <QString>

// The emoji the picker offers, read from the system's Unicode emoji test file (fully
// qualified entries only, in the file's order, skin-tone variants kept with their base).
struct EmojiEntry
{
    QString emoji;
    QString name; // English, for searching
    QString group; // "Smileys & Emotion" …
    bool skinTone = false;
};

namespace EmojiList {

// The first existing file of the usual places, or "" when none.
QString systemFile();
QList<EmojiEntry> parse(const QByteArray &emojiTestText);
// The system file, or a small built-in list when it is missing or unreadable.
QList<EmojiEntry> load(const QString &path = systemFile());

} // namespace EmojiList
