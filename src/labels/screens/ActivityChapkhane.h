#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/MyIcons.h"

class MyPopupDialog;

// The print hub: large cards that start product labels, postal labels, the label designer and
// the list of saved label profiles, and a settings menu that removes every saved profile.
// Opened from the dashboard's tile; it takes no arguments and keeps nothing of its own.
class ActivityChapkhane : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityChapkhane(QWidget *parent = nullptr);
    ~ActivityChapkhane() override;

    // Registers "ActivityChapkhane".
    static void install();
};

// The hub's page.
class ActivityChapkhaneState : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityChapkhaneState(QWidget *parent = nullptr);
    ~ActivityChapkhaneState() override;

    void build();
    // One card: the icon tile in the accent colour, the title and the description; a click,
    // Enter or Space runs the action.
    QWidget *createItem(const QString &title, const QString &description, MyIcons::Kind icon,
                        std::function<void()> action, const QColor &accent);
    QWidget *_sectionHeader(const QString &title, const QString &subtitle, MyIcons::Kind icon);
    void settingsPopup();
    // The settings menu's one row: every profile removed, the remembered choice reset.
    void removeAllProfiles();

    // The cards' actions.
    void productLabels();
    void postalLabels();
    void newTemplate();
    void templateList();

    MyPopupDialog *settingsList() const;

private:
    QPointer<MyPopupDialog> m_settings;
};
