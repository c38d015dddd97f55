#pragma once

// The editor of one imaging device's parameters (the entry without its "name"): a driver choice
// and one page of fields per driver. The picture settings page edits column 1 of `DriverModel`
// with it.

#include <QVariantHash>
#include <QWidget>

#include <memory>

namespace Ui {
class DriverSettingsEditor;
}

class DriverSettingsEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariantHash data READ data WRITE setData USER true)

public:
    explicit DriverSettingsEditor(QWidget *parent = nullptr);
    ~DriverSettingsEditor() override;

    QVariantHash data() const;
    void setData(const QVariantHash &data);

private slots:
    void on_planmecaDevice_currentIndexChanged(const QString &text);
    void on_planmecaDeviceUI_currentIndexChanged(const QString &text);
    void on_fimetBrowse_clicked();

private:
    std::unique_ptr<Ui::DriverSettingsEditor> ui;
};
