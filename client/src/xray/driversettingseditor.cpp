/*
 * Maps a hash of driver settings to the form and back. setData() picks the driver and fills that
 * driver's page; data() reads only the page of the current driver, so values left on other pages
 * are not saved. Both switch on the row of the driver box, so rows 1 to 4 must keep their order in
 * the form. Choosing a device refills its resolution list through a slot, which is why the device
 * is set before the resolution.
 */
#include "client/src/xray/driversettingseditor.h"

#include "client/src/kit/modaldialogs.h"
#include "client/src/xray/drivermodel.h"
#include "client/src/xray/htwain.h"
#include "ui_driversettingseditor.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The list depends on the device's shown text, not its number, so a renamed form entry can change
// it. The item data, not the row, is what gets stored: the high setting is 2 in both lists that
// have it, though it is row 1 in the first.
void fillResolutions(QComboBox *box, const QString &device)
{
    box->clear();
    if (device.contains(QLatin1String("intra"), Qt::CaseInsensitive)) {
        box->addItem(DriverSettingsEditor::tr("Normaalne"), 0);
        box->addItem(DriverSettingsEditor::tr("Kõrge"), 2);
    } else if (device.contains(QLatin1String("pano"), Qt::CaseInsensitive)) {
        box->addItem(DriverSettingsEditor::tr("Normaalne"), 0);
        box->addItem(DriverSettingsEditor::tr("Keskmine"), 1);
        box->addItem(DriverSettingsEditor::tr("Kõrge"), 2);
    } else {
        box->addItem(DriverSettingsEditor::tr("Normaalne"), 0);
        box->addItem(DriverSettingsEditor::tr("Keskmine"), 1);
    }
}

// A value the list lacks leaves the selection alone: 2 on a freshly filled list of 0 and 1 stays
// on the first item.
void selectValue(QComboBox *box, const QVariant &value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void setPlanmecaDevice(QComboBox *box, int device)
{
    // Cleared first so that the resolution list is rebuilt even when the kind stays the same.
    box->setCurrentIndex(-1);
    box->setCurrentIndex(device - 1);
}

} // namespace

DriverSettingsEditor::DriverSettingsEditor(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DriverSettingsEditor)
{
    ui->setupUi(this);
    setAutoFillBackground(true);
    // Stored type codes by row: row 2 stands for 4 and row 3 for 3, so the type is read and set by
    // item data.
    const int types[] = {1, 2, 4, 3};
    for (int i = 0; i < 4; ++i)
        ui->twainType->setItemData(i, types[i]);
    // A short-lived bridge without settings, used just to list the sources; its destructor closes
    // the manager again. The widget is passed as parent because its window handle goes into the
    // request that opens the manager.
    HTwain twain(QVariantMap(), this);
    for (const QString &name : twain.listSources())
        ui->twainDevice->addItem(name);
}

DriverSettingsEditor::~DriverSettingsEditor() = default;

void DriverSettingsEditor::setData(const QVariantHash &data)
{
    const int driver = ui->driver->findText(data.value(QStringLiteral("driver")).toString(), Qt::MatchExactly);
    if (driver >= 0)
        ui->driver->setCurrentIndex(driver);
    switch (ui->driver->currentIndex()) {
    case 1:
        setPlanmecaDevice(ui->planmecaDevice, data.value(QStringLiteral("device"), 1).toInt());
        ui->planmecaCalibration->setChecked(data.value(QStringLiteral("calibration"), 1).toBool());
        selectValue(ui->planmecaResolution, data.value(QStringLiteral("resolution"), 0).toInt());
        break;
    case 2:
        setPlanmecaDevice(ui->planmecaDeviceUI, data.value(QStringLiteral("device"), 1).toInt());
        selectValue(ui->planmecaResolutionUI, data.value(QStringLiteral("resolution"), 0).toInt());
        break;
    case 3: {
        HTwain twain(QVariantMap(), this);
        const QString device = data.contains(QStringLiteral("device")) ? data.value(QStringLiteral("device")).toString()
                                                                       : twain.defaultSource();
        const int source = ui->twainDevice->findText(device, Qt::MatchExactly);
        if (source >= 0)
            ui->twainDevice->setCurrentIndex(source);
        ui->twainType->setCurrentIndex(ui->twainType->findData(data.value(QStringLiteral("type"), 1).toInt()));
        ui->twainUi->setChecked(data.value(QStringLiteral("ui"), true).toBool());
        ui->twainColors->setCurrentIndex(data.value(QStringLiteral("colors"), 1).toInt());
        break;
    }
    case 4:
        if (data.value(QStringLiteral("ver"), 2).toInt() == 2)
            ui->fimetIOX2->setChecked(true);
        else
            ui->fimetIOX1->setChecked(true);
        ui->fimetPath->setText(data.value(QStringLiteral("path")).toString());
        break;
    default:
        break;
    }
}

// The hash carries no name; DriverModel::setData() adds it from the row it replaces. A driver row
// outside 1 to 4 yields the driver text alone.
QVariantHash DriverSettingsEditor::data() const
{
    QVariantHash data;
    data.insert(QStringLiteral("driver"), ui->driver->currentText());
    switch (ui->driver->currentIndex()) {
    case 1:
    case 2: {
        const bool withUi = ui->driver->currentIndex() == 2;
        const int device = (withUi ? ui->planmecaDeviceUI : ui->planmecaDevice)->currentIndex() + 1;
        data.insert(QStringLiteral("device"), device);
        data.insert(QStringLiteral("type"), planmecaImageType(device));
        if (!withUi)
            data.insert(QStringLiteral("calibration"), ui->planmecaCalibration->isChecked() ? 1 : 0);
        data.insert(QStringLiteral("resolution"), (withUi ? ui->planmecaResolutionUI : ui->planmecaResolution)->currentData());
        break;
    }
    case 3:
        data.insert(QStringLiteral("device"), ui->twainDevice->currentText());
        data.insert(QStringLiteral("type"), ui->twainType->currentData());
        data.insert(QStringLiteral("ui"), ui->twainUi->isChecked());
        data.insert(QStringLiteral("colors"), ui->twainColors->currentIndex());
        break;
    case 4:
        data.insert(QStringLiteral("type"), 1);
        data.insert(QStringLiteral("ver"), ui->fimetIOX2->isChecked() ? 2 : 1);
        data.insert(QStringLiteral("path"), ui->fimetPath->text());
        break;
    default:
        break;
    }
    return data;
}

// Connected by setupUi() through its name alone, so renaming this slot would stop the refill
// without a compile error.
void DriverSettingsEditor::on_planmecaDevice_currentIndexChanged(const QString &text)
{
    fillResolutions(ui->planmecaResolution, text);
}

void DriverSettingsEditor::on_planmecaDeviceUI_currentIndexChanged(const QString &text)
{
    fillResolutions(ui->planmecaResolutionUI, text);
}

void DriverSettingsEditor::on_fimetBrowse_clicked()
{
    QString start = QStringLiteral("C:/Program Files/Fimet Oy/X-ray Device Driver");
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString file =
        ModalDialogs::openFileName(this, tr("XRayReader.exe asukoht"), start, QStringLiteral("Exe (XRayReader.exe)"));
    // The user points at the program but its folder is stored: D:/X/XRayReader.exe gives D:/X. An
    // empty result keeps the old path.
    if (!file.isEmpty())
        ui->fimetPath->setText(QFileInfo(file).absolutePath());
}
