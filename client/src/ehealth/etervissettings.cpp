/*
 * Loads four firm-level settings into the form when it is built and writes them back on save;
 * closing leaves the stored values alone.
 */
#include "client/src/ehealth/etervissettings.h"

#include "client/src/link/socket.h"
#include "ui_etervissettings.h"

// The window icon lives in the area's static library.
static void etervisSettingsResources() { Q_INIT_RESOURCE(ehealth); }

EtervisSettings::EtervisSettings(QWidget *parent) : PersistentDialog(parent), ui(new Ui::EtervisSettings)
{
    // Must run before setupUi(), which may already load the icon from these resources.
    etervisSettingsResources();
    ui->setupUi(this);
    setObjectName(QStringLiteral("EtervisSettings"));
    ui->noCodes->setText(Socket::value("Etervis/noCodes", Data::FirmLevel, QString()).toString());
    ui->showNotice->setChecked(Socket::value("Etervis/notice", Data::FirmLevel, false).toBool());
    ui->oid->setText(Socket::value("Xtee/oid", Data::FirmLevel, QString()).toString());
    ui->enableDigireg->setChecked(Socket::value("Etervis/digireg", Data::FirmLevel, false).toBool());
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
EtervisSettings::~EtervisSettings() = default;

// Connected by its name through setupUi(), so renaming the slot or the button breaks the link
// without a compile error.
void EtervisSettings::on_btnSave_clicked()
{
    if (Socket *link = Socket::instance()) {
        link->setValue("Etervis/noCodes", Data::FirmLevel, ui->noCodes->text().trimmed());
        link->setValue("Etervis/notice", Data::FirmLevel, ui->showNotice->isChecked());
        link->setValue("Xtee/oid", Data::FirmLevel, ui->oid->text().trimmed());
        link->setValue("Etervis/digireg", Data::FirmLevel, ui->enableDigireg->isChecked());
    }
    saveLayout();
    // 1 equals QDialog::Accepted; the close button ends with 0, Rejected.
    done(1);
}

void EtervisSettings::on_btnClose_clicked()
{
    saveLayout();
    done(0);
}
