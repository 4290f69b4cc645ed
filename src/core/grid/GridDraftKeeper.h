#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// Keeps a bulk grid's draft in the sealed preferences under prefix + the shop code, so that
// unsaved rows survive leaving the screen, closing the program or a crash: 1.5 seconds after
// the last of a run of changes, and at once when the application stops being active. It
// answers whether a draft was stored: a draft that is too large or whose write failed is
// reported as not stored, and the draft stored earlier stays.
class GridDraftKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxChars = 2000000;
    static constexpr int kDelayMs = 1500;

    enum class Result {
        Stored, // the draft was written
        Deleted, // there was nothing to keep: the stored draft was removed
        TooLarge, // over kMaxChars: nothing written, the earlier draft stays
        Failed, // the write did not reach the disk, or the grid could not encode its draft
    };
    Q_ENUM(Result)

    // The grid's draft: none when no row is worth keeping; an empty text when encoding failed.
    using Builder = std::function<std::optional<QString>()>;
    // The store: true when the value was written. By default the sealed preferences.
    using Writer = std::function<bool(const QString &key, const QString &value)>;
    using Reader = std::function<QString(const QString &key)>;

    explicit GridDraftKeeper(QString prefix, QObject *parent = nullptr);

    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    void setStore(Writer writer, Reader reader);
    // Without a source the shop code of the signed-in account.
    void setShopCodeSource(std::function<QString()> source) { m_shopCode = std::move(source); }

    QString key() const;

    bool autoDraft() const { return m_autoDraft; }
    void setAutoDraft(bool on);
    // Off: scheduling and the application-state save do nothing (edit mode of the person grid).
    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }

    // Restarts the 1.5-second delay (when automatic drafts are on).
    void scheduleDraft();
    bool pending() const { return m_timer.isActive(); }
    void cancelPending() { m_timer.stop(); }

    // Builds and stores the draft now.
    Result saveNow();
    // Stores this text; true when it was stored.
    bool save(const QString &text);
    bool remove();
    QString load() const;

    static bool stored(Result r) { return r == Result::Stored; }

public slots:
    void applicationStateChanged(Qt::ApplicationState state);

signals:
    // silent: an automatic save (timer or application state), which shows no notice.
    void saved(GridDraftKeeper::Result result, bool silent);

private:
    Result run(bool silent);

    QString m_prefix;
    Builder m_builder;
    Writer m_writer;
    Reader m_reader;
    std::function<QString()> m_shopCode;
    QTimer m_timer;
    bool m_autoDraft = true;
    bool m_enabled = true;
};
