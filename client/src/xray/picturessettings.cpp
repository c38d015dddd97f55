/*
 * Fills the dialog's fields from `Settings` when it is built and writes them back in `accept()`,
 * where a group that is switched off has its keys removed. The imaging devices live in a
 * `DriverModel` that the view edits through `DriverItemDelegate`; `accept()` submits it before it
 * writes the other options. The buttons' slots change only the model or the fields. The `on_..._`
 * slots are connected by their names in `setupUi()`, so renaming a widget or a slot breaks the
 * link.
 */
#include "client/src/xray/picturessettings.h"

#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "client/src/xray/drivermodel.h"
#include "client/src/xray/driversettingseditor.h"
#include "ui_picturessettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemEditorFactory>
#include <QPushButton>

#include <algorithm>

namespace {

// One reader for the whole process, created on first use. It starts as an empty function, which
// the Romexis slot tests before calling.
PicturesSettings::DimaxisReader &dimaxisReader()
{
    static PicturesSettings::DimaxisReader reader;
    return reader;
}

// The delegate moves the value in and out of the editor through the property named here, so
// `DriverSettingsEditor` has to offer its hash as `data`.
class DriverEditorCreator : public QItemEditorCreatorBase
{
public:
    QWidget *createWidget(QWidget *parent) const override { return new DriverSettingsEditor(parent); }
    QByteArray valuePropertyName() const override { return QByteArrayLiteral("data"); }
};

// The preferred folder is used only where it exists; elsewhere the file dialog opens in the home
// folder.
QString startFolder(const QString &windowsFolder)
{
    return QFileInfo(windowsFolder).isDir() ? windowsFolder : QDir::homePath();
}

} // namespace

DriverItemDelegate::DriverItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_factory(std::make_unique<QItemEditorFactory>())
{
    // The type of the value in a cell picks its editor: a hash opens the parameter editor, a
    // string a line edit. Other types fall back to Qt's default factory.
    m_factory->registerEditor(QVariant::Hash, new DriverEditorCreator);
    m_factory->registerEditor(QVariant::String, new QStandardItemEditorCreator<QLineEdit>);
    setItemEditorFactory(m_factory.get());
}

// Defined here because the header only declares `QItemEditorFactory`, and `unique_ptr` needs the
// full type to delete it.
DriverItemDelegate::~DriverItemDelegate() = default;

PicturesSettings::PicturesSettings(QWidget *parent)
    : PersistentDialog(parent)
    , ui(new Ui::PicturesSettings)
{
    ui->setupUi(this);
    // The dialog deletes itself when it closes, so it has to be created with `new`, and a caller
    // can't rely on its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &PicturesSettings::accept);

    m_model = new DriverModel(ui->driverView);
    ui->driverView->setModel(m_model);
    ui->driverView->setItemDelegate(new DriverItemDelegate(ui->driverView));
    ui->driverView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->driverView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    Settings settings;
    ui->groupKodak->setChecked(isGroupEnabled(QStringLiteral("Kodak")));
    ui->kodakTWPath->setText(settings.value(QStringLiteral("Kodak/TWPath")).toString());
    ui->kodakImagePath->setText(settings.value(QStringLiteral("Kodak/ImagesPath")).toString());
    // A missing value counts as "ID"; a stored value other than "ID" selects the SSID button.
    if (settings.value(QStringLiteral("Kodak/DirType"), QStringLiteral("ID")).toString() == QLatin1String("ID"))
        ui->kodakDirID->setChecked(true);
    else
        ui->kodakDirSSID->setChecked(true);
    ui->cbNewCS->setChecked(settings.value(QStringLiteral("Kodak/TWNewVersion"), false).toBool());
    ui->kodakPoller->setChecked(settings.value(QStringLiteral("Kodak/Poller"), false).toBool());
    ui->kodakDebug->setChecked(settings.value(QStringLiteral("Kodak/Debug"), false).toBool());
    ui->only3dFiles->setChecked(settings.value(QStringLiteral("Kodak/3dFiles"), false).toBool());
    const bool poller = Socket::value("Image/kodakPoller", Data::FirmLevel, false).toBool();
    // Hiding the boxes doesn't clear them: `accept()` still writes back the states loaded above.
    ui->kodakPoller->setVisible(poller);
    ui->kodakDebug->setVisible(poller);

    ui->groupTransfer->setChecked(isGroupEnabled(QStringLiteral("Transfer")));
    ui->transferUlvapix->setChecked(settings.value(QStringLiteral("Transfer/ulvapix"), false).toBool());
    ui->ulvapixHost->setText(settings.value(QStringLiteral("Transfer/ulvapixHost"), QStringLiteral("127.0.0.1")).toString());
    // The group stays out of sight but keeps its loaded state, which `accept()` reads like that of
    // a visible group.
    ui->groupTransfer->hide();

    // Filled before the group's check state, whose toggle would clear them.
    ui->romexisPath->setText(settings.value(QStringLiteral("Romexis/romexisPath")).toString());
    ui->romexisRunOnShow->setChecked(settings.value(QStringLiteral("Romexis/romexisRunOnShow"), false).toBool());
    {
        // Without the blocker, ticking the group here would run `on_groupRomexis_toggled()`, which
        // would replace the stored path with the looked-up one or show a warning as the dialog
        // opens.
        const QSignalBlocker blocker(ui->groupRomexis);
        ui->groupRomexis->setChecked(isGroupEnabled(QStringLiteral("Romexis")));
    }

    ui->groupPP->setChecked(isGroupEnabled(QStringLiteral("PP")));
    ui->inputImagesAccNr->setText(settings.value(QStringLiteral("PP/accNr")).toString());

    // Upload resizing has no flag of its own: the box is ticked when the "Upload" group exists,
    // which is why `accept()` removes the whole group when it is unticked.
    ui->uploadResize->setChecked(settings.childGroups().contains(QStringLiteral("Upload")));
    ui->uploadWidth->setText(settings.value(QStringLiteral("Upload/width")).toString());
    ui->uploadHeight->setText(settings.value(QStringLiteral("Upload/height")).toString());
}

PicturesSettings::~PicturesSettings() = default;

void PicturesSettings::setDimaxisReader(const DimaxisReader &reader)
{
    dimaxisReader() = reader;
}

void PicturesSettings::accept()
{
    // Moving the current cell commits an editor that is still open.
    ui->driverView->setCurrentIndex(m_model->index(0, 0));
    // Submitted only after the open editor has been committed, or the text still being typed would
    // be missing from the model.
    m_model->submit();

    Settings settings;
    if (ui->groupKodak->isChecked()) {
        settings.setValue(QStringLiteral("Kodak/TWPath"), ui->kodakTWPath->text());
        settings.setValue(QStringLiteral("Kodak/ImagesPath"), ui->kodakImagePath->text());
        settings.setValue(QStringLiteral("Kodak/DirType"),
                          ui->kodakDirSSID->isChecked() ? QStringLiteral("SSID") : QStringLiteral("ID"));
        settings.setValue(QStringLiteral("Kodak/Poller"), ui->kodakPoller->isChecked());
        settings.setValue(QStringLiteral("Kodak/Debug"), ui->kodakDebug->isChecked());
        settings.setValue(QStringLiteral("Kodak/TWNewVersion"), ui->cbNewCS->isChecked());
        settings.setValue(QStringLiteral("Kodak/3dFiles"), ui->only3dFiles->isChecked());
        if (ui->groupTransfer->isChecked()) {
            settings.setValue(QStringLiteral("Transfer/ulvapix"), ui->transferUlvapix->isChecked());
            settings.setValue(QStringLiteral("Transfer/ulvapixHost"), ui->ulvapixHost->text());
        }
    } else {
        // The transfer options are written only inside the Kodak branch, so they go together with
        // the Kodak ones.
        settings.remove(QStringLiteral("Kodak"));
        settings.remove(QStringLiteral("Transfer"));
    }

    // Romexis counts as on only with a path: a ticked group with an empty path is removed like an
    // unticked one.
    if (ui->groupRomexis->isChecked() && !ui->romexisPath->text().isEmpty()) {
        // The keys come from the widgets' object names: the edit `romexisPath` becomes
        // "Romexis/romexisPath", the key the constructor reads. Renaming a widget changes its key,
        // and a widget added to the group is saved here but must be loaded in the constructor by
        // hand.
        for (QLineEdit *edit : ui->groupRomexis->findChildren<QLineEdit *>())
            settings.setValue(QStringLiteral("Romexis/%1").arg(edit->objectName()), edit->text());
        for (QCheckBox *box : ui->groupRomexis->findChildren<QCheckBox *>())
            settings.setValue(QStringLiteral("Romexis/%1").arg(box->objectName()), box->isChecked());
    } else {
        settings.remove(QStringLiteral("Romexis"));
    }

    if (ui->uploadResize->isChecked()) {
        settings.setValue(QStringLiteral("Upload/width"), ui->uploadWidth->text());
        settings.setValue(QStringLiteral("Upload/height"), ui->uploadHeight->text());
    } else {
        settings.remove(QStringLiteral("Upload"));
    }

    if (ui->groupPP->isChecked())
        settings.setValue(QStringLiteral("PP/accNr"), ui->inputImagesAccNr->text());
    else
        settings.remove(QStringLiteral("PP"));
    PersistentDialog::accept();
}

void PicturesSettings::on_driverAdd_clicked()
{
    m_model->insertRows(m_model->rowCount(), 1);
}

void PicturesSettings::on_driverRemove_clicked()
{
    QList<int> rows;
    for (const QModelIndex &index : ui->driverView->selectionModel()->selectedRows(0))
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    // Removing from the highest row down keeps the remaining numbers valid. With rows 1 and 3
    // selected, 3 goes first; starting with 1 would have moved row 3 to 2.
    for (int i = rows.size() - 1; i >= 0; --i)
        m_model->removeRows(rows.at(i), 1);
}

void PicturesSettings::on_kodakTWBrowse_clicked()
{
    const QString file =
        ModalDialogs::openFileName(this, tr("TW.exe asukoht"),
                                   startFolder(QStringLiteral("C:/Program Files/Kodak/KODAK Dental Imaging Software")),
                                   QStringLiteral("Exe (TW.exe)"));
    // A cancelled dialog returns an empty name and leaves the field as it was.
    if (!file.isEmpty())
        ui->kodakTWPath->setText(QFileInfo(file).absoluteFilePath());
}

void PicturesSettings::on_kodakImagesBrowse_clicked()
{
    const QString folder = ModalDialogs::existingDirectory(this, tr("TW.exe piltide salvestamise kataloog"),
                                                           startFolder(QStringLiteral("C:/kodak")));
    if (!folder.isEmpty())
        ui->kodakImagePath->setText(QFileInfo(folder).absoluteFilePath());
}

void PicturesSettings::on_groupRomexis_toggled(bool checked)
{
    // Unticking empties the fields at once, so ticking the group again starts from the lookup and
    // not from the earlier values.
    if (!checked) {
        for (QLineEdit *edit : ui->groupRomexis->findChildren<QLineEdit *>())
            edit->clear();
        for (QCheckBox *box : ui->groupRomexis->findChildren<QCheckBox *>())
            box->setChecked(false);
        return;
    }
    // The first pair of brackets fetches the stored function and the second calls it; calling an
    // empty `std::function` would throw.
    const QVariant path = dimaxisReader() ? dimaxisReader()() : QVariant();
    if (path.isNull()) {
        Notifier::warning(nullptr, QStringLiteral("Romexis"), tr("Dimaxis.exe't ei leitud registrist!"));
        return;
    }
    ui->romexisPath->setText(path.toString() + QStringLiteral("\\Program"));
}
