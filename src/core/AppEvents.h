#pragma once

#include <QObject>

// Process-wide event streams. Every isLightTheme event makes the root view restyle the whole
// application (the settings screen sends one after the interface font changed); the value it
// carries is not used. documentsChanged reaches the dashboard after every saved document.
class AppEvents : public QObject
{
    Q_OBJECT
public:
    static AppEvents &instance();

    static void sendIsLightTheme(bool value = true);
    // A sale or purchase, a return or a payment was saved or removed (from any thread): the
    // dashboard's figures of the day read them again.
    static void sendDocumentsChanged();

signals:
    void isLightTheme(bool value);
    void documentsChanged();

private:
    AppEvents() = default;
};
