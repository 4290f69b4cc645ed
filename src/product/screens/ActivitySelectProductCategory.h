#pragma once

#include "ui/MyTag.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class MyAppBar;
class MyTagSelector;
class QPushButton;
class QVBoxLayout;

struct Struct_Sub
{
    qint64 id = 0;
    QString name;
};

struct Struct_Main
{
    qint64 id = 0;
    QString name;
    QList<Struct_Sub> subs;
};

struct SelectProductCategoryOptions
{
    // The filter form: no group or tag is created here and groups have no edit button.
    bool selectMode = false;
    QList<qint64> selected_tags{};
};

// Chooses a main group with one of its sub-groups, and tags. Outside the filter form it is
// also where groups and tags are created and edited. The answer comes only from the apply
// button; leaving any other way answers nothing.
class ActivitySelectProductCategory : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags)>;
    using Options = SelectProductCategoryOptions;

    ActivitySelectProductCategory(Callback onSelected, qint64 mainGroup, qint64 subGroup, const Options &options = {},
                                  QWidget *parent = nullptr);

    // Every main group with its sub-groups, as the last load read them.
    static inline QList<Struct_Main> arrayAll;

    void loadProductGroup();
    void filter();
    // A tap on a sub-group's row; the current one undoes the choice.
    void chooseSub(qint64 mainGroup, qint64 subGroup);
    void apply();
    // The group editor for a group (0 for a new one); the picker reloads when it closes.
    void openGroupEditor(qint64 groupId);

    qint64 mainGroup() const { return m_main; }
    qint64 subGroup() const { return m_sub; }
    bool selectMode() const { return m_opt.selectMode; }
    const QList<Struct_Main> &shownGroups() const { return m_shownGroups; }
    const QList<Tags> &allTags() const { return m_tags; }
    QList<Tags> &shownTags() { return m_shownTags; }
    MyAppBar *appBar() const { return m_bar; }
    MyTagSelector *tagSelector() const { return m_tagSelector; }
    QWidget *groupSection() const { return m_groupSection; }
    QPushButton *applyButton() const { return m_apply; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    QWidget *groupTile(const Struct_Main &group, const QString &query);
    QString query() const;

    Callback m_onSelected;
    qint64 m_main;
    qint64 m_sub;
    Options m_opt;
    QList<Tags> m_tags; // every live tag, with its tick
    QList<Tags> m_shownTags; // the tags the search shows
    QList<Struct_Main> m_shownGroups;
    MyAppBar *m_bar = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_groupSection = nullptr;
    MyTagSelector *m_tagSelector = nullptr;
    QPushButton *m_apply = nullptr;
};
