/*
 * Writes a grid's draft after a pause in its changes, through a store that can be replaced. The
 * timer, the application leaving the active state and saveNow all end in run, which asks the
 * builder for the text, writes or removes it and reports the result through saved. The builder has
 * to be set before the first run: a missing one counts as nothing to keep and removes the stored
 * draft.
 */
#include "core/grid/GridDraftKeeper.h"

#include "core/Login.h"
#include "core/MyPreferences.h"

#include <QGuiApplication>

GridDraftKeeper::GridDraftKeeper(QString prefix, QObject *parent) : QObject(parent), m_prefix(std::move(prefix))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { run(true); });
    m_writer = [](const QString &key, const QString &value) { return MyPreferences::setString(key, value); };
    m_reader = [](const QString &key) { return MyPreferences::getString(key); };
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &GridDraftKeeper::applicationStateChanged);
}

void GridDraftKeeper::setStore(Writer writer, Reader reader)
{
    m_writer = std::move(writer);
    m_reader = std::move(reader);
}

// Worked out on each call, so a change of shop moves later saves and loads to another draft.
QString GridDraftKeeper::key() const { return m_prefix + (m_shopCode ? m_shopCode() : Login::getLoginShopCode()); }

void GridDraftKeeper::setAutoDraft(bool on)
{
    m_autoDraft = on;
    if (!on)
        m_timer.stop();
}

void GridDraftKeeper::setEnabled(bool on)
{
    m_enabled = on;
    if (!on)
        m_timer.stop();
}

void GridDraftKeeper::scheduleDraft()
{
    if (!m_enabled || !m_autoDraft)
        return;
    m_timer.start();
}

// Works with automatic drafts off or the keeper disabled too, as run checks neither flag.
GridDraftKeeper::Result GridDraftKeeper::saveNow() { return run(false); }

GridDraftKeeper::Result GridDraftKeeper::run(bool silent)
{
    // A direct save also covers the change a running timer was waiting for, so no second write
    // follows.
    m_timer.stop();
    Result r = Result::Failed;
    const std::optional<QString> text = m_builder ? m_builder() : std::nullopt;
    if (!text) {
        r = remove() ? Result::Deleted : Result::Failed;
    } else if (text->isEmpty()) {
        r = Result::Failed;
    } else if (text->size() > kMaxChars) {
        r = Result::TooLarge;
    } else {
        r = save(*text) ? Result::Stored : Result::Failed;
    }
    emit saved(r, silent);
    return r;
}

bool GridDraftKeeper::save(const QString &text)
{
    if (text.size() > kMaxChars)
        return false;
    return m_writer(key(), text);
}

bool GridDraftKeeper::remove() { return m_writer(key(), QString()); }

QString GridDraftKeeper::load() const { return m_reader(key()); }

void GridDraftKeeper::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive || !m_enabled || !m_autoDraft)
        return;
    run(true);
}
