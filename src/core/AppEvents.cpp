/*
 * Creates the one event object on first use and emits its signals for the static senders.
 */
#include "core/AppEvents.h"

AppEvents &AppEvents::instance()
{
    static AppEvents events;
    return events;
}

void AppEvents::sendIsLightTheme(bool value) { emit instance().isLightTheme(value); }

void AppEvents::sendDocumentsChanged() { emit instance().documentsChanged(); }
