#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

struct MyScaffoldAddEditOptions
{
    bool askForExit = true;
    QWidget *img = nullptr;
    QString key;
    // With askForExit: asked at Esc whether there is anything to lose; none always asks.
    std::function<bool()> askWhen;
};
struct MyScaffoldViewOptions
{
    std::optional<qint64> id;
    QString table_name;
    std::function<void()> onRefresh;
    std::function<void()> right_fun;
    QString center_string;
    QWidget *center_widget = nullptr;
    double top_padding = 20;
};

// The three screen frames: add/edit, record view and the simple page. Each builder returns the
// whole content of a screen; the frames keep no state of their own beyond their layout.
class MyScaffold
{
public:
    using AddEditOptions = MyScaffoldAddEditOptions;
    using ViewOptions = MyScaffoldViewOptions;

    static QWidget *getAddEditUi(std::function<void()> save, const QList<QWidget *> &children, QWidget *context,
                                 const QString &title, const AddEditOptions &options = {});
    static QWidget *getViewUi(std::function<void()> edit, const QList<QWidget *> &children, QWidget *context,
                              const QString &title, const ViewOptions &options = {});
    static QWidget *getSimpleUi(const QList<QWidget *> &children, QWidget *context);

    // Marks a child of an add/edit form that takes the window's width (less its margins)
    // instead of the form's one readable column, as a document's line table does: the fields
    // before and after it keep the column.
    static void fillWindowWidth(QWidget *child);

    // Esc of an editor: asks "خروج" first unless askForExit is false.
    static void askForClose(QWidget *context, bool askForExit);

    // The record information block of a row (record times and users); installed by the
    // database screens. None shows nothing.
    using DocInformation = std::function<QWidget *(const QString &table, qint64 id)>;
    static void setDocInformationBuilder(DocInformation builder);
};

// The frame the builders return: it places its sections by the window's width.
class ScaffoldFrame : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { AddEdit, View, Simple };
    ScaffoldFrame(Kind kind, QWidget *parent = nullptr);
    ~ScaffoldFrame() override;

    Kind kind() const { return m_kind; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Starts a synchronisation run as the pull-down does; onRefresh follows its end.
    void pullToRefresh();
    bool refreshing() const { return m_refreshing; }
    void placeSections();

protected:
    bool event(QEvent *event) override;

private:
    friend class MyScaffold;
    Kind m_kind;
    QScrollArea *m_scroll = nullptr;
    QMetaObject::Connection m_followFocus;
    QList<QWidget *> m_sections; // every placed section
    QList<QWidget *> m_unbounded; // single_view_in_row sections
    QList<QWidget *> m_forms; // an editor's columns of fields and sections, one unless a wide child splits it
    QList<QWidget *> m_wide; // an editor's children as wide as the window
    std::function<void()> m_onRefresh;
    bool m_canRefresh = false;
    bool m_refreshing = false;
    int m_lastWidth = -1;
};
