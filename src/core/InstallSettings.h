#pragma once

#include <QString>
#include <QStringList>

// Values an installation supplies rather than the source: the sign-in service's hosts, the
// default account server, the preference key and, for tests, extra trusted certificates.
// They live in an INI file beside the executable, or in the file named by KESTROVA_SETTINGS.
// Nothing has a built-in value: an empty host or server means "not configured".
namespace InstallSettings {

QString filePath();

QString signInPrimaryHost();
QString signInSecondaryHost();
QString defaultServer();
// The host of the chat service's click-to-chat links; its public host when none is set.
QString chatHost();
// The host of the messenger's public links to a user or channel; its public host when none is set.
QString telegramHost();
// The PEM public key that a downloaded installer's detached signature must match; empty when
// none is configured, and then no installer is ever started.
QByteArray updaterPublicKey();
QStringList extraCaCertificateFiles();

// The maps: the raster tile service's address (tiles under "/{z}/{x}/{y}.png" below it) and the
// hosts of the two outside map sites that a shown point links to. Only https addresses and
// plain host names (with an optional port) are taken; anything else reads as not configured.
QString mapTileAddress();
QString mapSearchHost();
QString mapPlaceHost();

// A picture file or a folder of pictures that the barcode scanner plays in place of the camera
// (a machine without one, a demonstration); empty: the camera.
QString scannerImageSource();
// The program's web site (a host name, optionally ":port"), where its help pages lie; and the
// shared shop site, an https address ending in "/" below which a shop without a domain of its
// own lies at its shop id. Empty when not set or not of that form.
QString websiteHost();
QString shopSiteAddress();

// The 32-character AES key of the preference store, as its 32 ASCII bytes.
// When none is set, one is created at random and stored in the settings file; when that file
// cannot be written (an installation folder closed to the user), in keyFallbackPath(), which
// is read whenever the settings file holds no key. A key that older versions left beside the
// preference files is moved there once and removed. A key that is set but is not 32 printable
// ASCII characters is left untouched in the file and yields an empty result (with one warning):
// replacing it would cut this machine off from the files it shares with others, so encrypted
// preferences stay unavailable until the setting is corrected.
QByteArray preferenceKey();

// Where a created key goes when the settings file cannot take it: "preference_key.ini" in the
// user's own configuration folder, readable by the user alone, never the folder of the
// encrypted preference files (that folder alone must not open them). Empty when the two
// folders are the same.
QString keyFallbackPath();

// Whether the preference store no longer reads values in the older, unsealed form. Set once
// the store has re-sealed them, and kept beside the key (the settings file, else the key's
// fallback file), never among the preference files: whoever can change those must not be
// able to make the store take older forms again.
bool olderPreferenceFormsRetired();
void retireOlderPreferenceForms();

// Forget the values read so far (tests change KESTROVA_SETTINGS between cases).
void reload();

} // namespace InstallSettings
