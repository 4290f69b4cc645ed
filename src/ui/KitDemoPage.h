#pragma once

#include <QWidget>

// A page that shows every control of the kit at a glance (opened with --kit-demo).
class KitDemoPage : public QWidget
{
    Q_OBJECT
public:
    explicit KitDemoPage(QWidget *parent = nullptr);
};
