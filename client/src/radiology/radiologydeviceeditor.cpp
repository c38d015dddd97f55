/*
 * Turns a device record into form fields and back, and emits saved only for a record that passes
 * the checks. The constructor for an existing device first runs the one for a new device, then
 * fills the form. On saving, accept reads the form into a record and validates it; it then either
 * lists the problems and stays open, or emits the record and closes. Filling and reading the
 * procedure boxes use the same list of boxes and codes, so the two directions agree.
 */
#include "client/src/radiology/radiologydeviceeditor.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/kit/notifier.h"

#include "ui_radiologydeviceeditor.h"

namespace {
// The codes are numbered from 1 to this value, so the last one is RGIPE052.
constexpr int IntraoralCodes = 52;
const QLatin1String IntraoralPrefix("RGIPE");
} // namespace

RadiologyDeviceEditor::RadiologyDeviceEditor(int clinicId, const QSet<QString> &usedRoomIds,
                                             const QSet<QString> &usedDeviceIds, QWidget *parent)
    : PersistentDialog(parent), ui(std::make_unique<Ui::RadiologyDeviceEditor>()), m_clinicId(clinicId),
      m_usedRoomIds(usedRoomIds), m_usedDeviceIds(usedDeviceIds)
{
    ui->setupUi(this);
    ui->label_clinicName->setText(ClinicListModel::clinic(uint(clinicId)).name());
    // The fields themselves limit the length, so validate looks only for empty and used values.
    ui->lineEdit_roomId->setMaxLength(16);
    ui->lineEdit_deviceId->setMaxLength(1);
    ui->lineEdit_deviceName->setMaxLength(50);
    connect(ui->btn_cancel, &QPushButton::clicked, this, &RadiologyDeviceEditor::reject);
    connect(ui->btn_save, &QPushButton::clicked, this, &RadiologyDeviceEditor::accept);
}

// The clinic is taken from the device. Delegating first matters: the form must be set up before
// setDevice writes to it.
RadiologyDeviceEditor::RadiologyDeviceEditor(const Data::RadiologyDevice &device, const QSet<QString> &usedRoomIds,
                                             const QSet<QString> &usedDeviceIds, QWidget *parent)
    : RadiologyDeviceEditor(int(device.clinicId()), usedRoomIds, usedDeviceIds, parent)
{
    setDevice(device);
}

RadiologyDeviceEditor::~RadiologyDeviceEditor() = default;

// A new box for a single code needs only its pair here to be both filled and read. The intraoral
// box is left out because it stands for many codes.
QList<QPair<QCheckBox *, QString>> RadiologyDeviceEditor::singleBoxes() const
{
    return {
        {ui->cb_ortopantomography, QStringLiteral("OPTPE001")},
        {ui->cb_cephalogram, QStringLiteral("OPTPE002")},
        {ui->cb_coneBeamFacialSkeleton, QStringLiteral("KTKPE001")},
        {ui->cb_coneBeamJawbones, QStringLiteral("KTKPE004")},
        {ui->cb_coneBeamMaxilla, QStringLiteral("KTKPE005")},
        {ui->cb_coneBeamMandible, QStringLiteral("KTKPE006")},
        {ui->cb_coneBeamTemporomandibularJoint, QStringLiteral("KTKPE007")},
        {ui->cb_coneBeamTeeth, QStringLiteral("KTKPE008")},
    };
}

void RadiologyDeviceEditor::setDevice(const Data::RadiologyDevice &device)
{
    ui->lineEdit_roomId->setText(device.roomId());
    ui->lineEdit_deviceId->setText(device.deviceId());
    ui->lineEdit_deviceName->setText(device.deviceName());
    setProcedureCodes(device.procedureCodes());
}

// Boxes are only checked here, never cleared, so this expects a fresh form, as the constructor
// provides.
void RadiologyDeviceEditor::setProcedureCodes(const QStringList &codes)
{
    const QList<QPair<QCheckBox *, QString>> single = singleBoxes();
    for (const QString &code : codes) {
        // One intraoral code is enough to check the box: a device with only RGIPE007 is read back
        // with all 52 codes.
        if (code.startsWith(IntraoralPrefix)) {
            ui->cb_intraoral->setChecked(true);
            continue;
        }
        for (const auto &box : single) {
            if (box.second == code)
                box.first->setChecked(true);
        }
    }
}

QStringList RadiologyDeviceEditor::procedureCodes() const
{
    QStringList codes;
    // One intraoral box stands for every tooth's code.
    if (ui->cb_intraoral->isChecked()) {
        // The number is padded with zeros to three digits: 7 gives RGIPE007 and 52 gives RGIPE052.
        for (int i = 1; i <= IntraoralCodes; ++i)
            codes << QStringLiteral("RGIPE%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    const QList<QPair<QCheckBox *, QString>> single = singleBoxes();
    for (const auto &box : single) {
        if (box.first->isChecked())
            codes << box.second;
    }
    return codes;
}

Data::RadiologyDevice RadiologyDeviceEditor::device() const
{
    Data::RadiologyDevice device;
    // The clinic is fixed at construction; the form shows its name but cannot change it.
    device.setClinicId(quint32(m_clinicId));
    device.setRoomId(ui->lineEdit_roomId->text());
    device.setDeviceId(ui->lineEdit_deviceId->text());
    device.setDeviceName(ui->lineEdit_deviceName->text());
    device.setProcedureCodes(procedureCodes());
    return device;
}

// Runs through all checks instead of stopping at the first, so an empty room id and a used device
// id give two messages. When a device is changed, the used sets must not contain its own ids.
QStringList RadiologyDeviceEditor::validate(const Data::RadiologyDevice &device) const
{
    QStringList messages;
    if (device.roomId().isEmpty())
        messages << tr("Puudub ruumi ID");
    if (m_usedRoomIds.contains(device.roomId()))
        messages << tr("Ruumi ID on juba kasutusel");
    if (device.deviceId().isEmpty())
        messages << tr("Puudub seadme ID");
    if (m_usedDeviceIds.contains(device.deviceId()))
        messages << tr("Seadme ID on juba kasutusel");
    if (device.deviceName().isEmpty())
        messages << tr("Puudub seadme nimi");
    return messages;
}

void RadiologyDeviceEditor::accept()
{
    // Read from the form once, so the record that was checked is the one emitted.
    const Data::RadiologyDevice edited = device();
    const QStringList messages = validate(edited);
    if (!messages.isEmpty()) {
        Notifier::warning(this, tr("Valideerimine"),
                          tr("Seadme info on puudulik") + QStringLiteral(":\n- ") + messages.join(QStringLiteral("\n- ")));
        // The dialog stays open with the input intact, so the user can correct it.
        return;
    }
    // Emitted before the base class closes the dialog.
    emit saved(edited);
    PersistentDialog::accept();
}
