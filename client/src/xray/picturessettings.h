#pragma once

// "Pildi seaded": the workstation's imaging devices and its picture options (the Kodak program
// and its folder poller, the Romexis link, the image bank's accession prefix, upload sizes).
// Everything is written in one go on OK.

#include "client/src/kit/persistentdialog.h"

#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>
#include <memory>

namespace Ui {
class PicturesSettings;
}

class DriverModel;
class QItemEditorFactory;

// Edits column 0 as text and an entry's parameters (a QVariantHash) with `DriverSettingsEditor`.
class DriverItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DriverItemDelegate(QObject *parent = nullptr);
    ~DriverItemDelegate() override;

private:
    // The delegate only uses its factory; the factory owns its creators.
    std::unique_ptr<QItemEditorFactory> m_factory;
};

class PicturesSettings : public PersistentDialog
{
    Q_OBJECT

public:
    explicit PicturesSettings(QWidget *parent = nullptr);
    ~PicturesSettings() override;

    DriverModel *model() const { return m_model; }

    // The folder of the Dimaxis program from the system's register of installed programs; this
    // platform has none, so it answers null unless a test installs a reader.
    using DimaxisReader = std::function<QVariant()>;
    static void setDimaxisReader(const DimaxisReader &reader);

public slots:
    void accept() override;

private slots:
    void on_driverAdd_clicked();
    void on_driverRemove_clicked();
    void on_kodakTWBrowse_clicked();
    void on_kodakImagesBrowse_clicked();
    void on_groupRomexis_toggled(bool checked);

private:
    std::unique_ptr<Ui::PicturesSettings> ui;
    DriverModel *m_model = nullptr;
};
