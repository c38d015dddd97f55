#pragma once

#include "data/records/setting.h"

#include <QObject>

class QWidget;

// Binds the inputs under one widget to server-side settings: an input carrying the dynamic
// property "settingsKey" is read by load() and written by store(), at one level (firm-wide).
// A spin box may name, in "zeroIfUnchecked", a check box that switches its number on and off.
// Secrets are never bound this way: their owners keep them out of plain settings.
class SettingsWidgetHelper : public QObject
{
    Q_OBJECT

public:
    // The widget becomes the parent; the helper goes with it.
    explicit SettingsWidgetHelper(QWidget *widget);

    void load();
    void store();

private:
    QWidget *m_widget;
    Data::SettingLevels m_level = Data::FirmLevel;
};
