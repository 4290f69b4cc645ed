#pragma once

#include "core/MyIcons.h"

#include <QList>
#include <QString>
#include <QWidget>

// One worked example of the smart-sum help: its input (lines joined by "\n") and its result as
// the page writes it.
struct _Ex
{
    QString input;
    QString result;
};

// One section of the help.
struct _Section
{
    MyIcons::Kind icon;
    QString title;
    QString body;
    QList<_Ex> examples;
};

// The help's fixed content, section by section, each with examples copied with one click.
class SumCalculatorHelpView : public QWidget
{
    Q_OBJECT
public:
    explicit SumCalculatorHelpView(QWidget *parent = nullptr);

    static QString intro();
    static QList<_Section> sections();
    static QString footer();
    // What a tile shows of an input: each line break as "  ⏎  ".
    static QString shownInput(const QString &input);
    // What a click on a tile does.
    static void copyExample(const _Ex &example);
};

// The smart-sum help page: the app bar and the help view.
class SumCalculatorHelpPage : public QWidget
{
    Q_OBJECT
public:
    explicit SumCalculatorHelpPage(QWidget *parent = nullptr);
};
