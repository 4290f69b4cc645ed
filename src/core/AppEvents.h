#pragma once

#include <QObject>

// Process-wide event streams. Every isLightTheme event makes the root view restyle the whole
// application (the settings screen sends one after the interface font changed); the value it
// carries is not used.
class AppEvents : public QObject
{
    Q_OBJECT
public:
    static AppEvents &instance();

    static void sendIsLightTheme(bool value = true);

signals:
    void isLightTheme(bool value);

private:
    AppEvents() = default;
};
