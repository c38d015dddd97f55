#pragma once

// The dialog in which an administrator enters or changes one radiology device: room, device
// letter, name and the procedures it performs. It checks the ids against those already in use
// and hands a valid device to its owner through `saved`; the owner sends it.

#include "client/src/kit/persistentdialog.h"
#include "data/records/xraydata.h"

#include <QPair>
#include <QSet>
#include <QStringList>

#include <memory>

class QCheckBox;

namespace Ui {
class RadiologyDeviceEditor;
}

class RadiologyDeviceEditor : public PersistentDialog
{
    Q_OBJECT

public:
    RadiologyDeviceEditor(int clinicId, const QSet<QString> &usedRoomIds, const QSet<QString> &usedDeviceIds,
                          QWidget *parent = nullptr);
    RadiologyDeviceEditor(const Data::RadiologyDevice &device, const QSet<QString> &usedRoomIds,
                          const QSet<QString> &usedDeviceIds, QWidget *parent = nullptr);
    ~RadiologyDeviceEditor() override;

    // The device as the form holds it.
    Data::RadiologyDevice device() const;
    // The messages of an invalid device, in the order they are shown; empty when valid.
    QStringList validate(const Data::RadiologyDevice &device) const;
    QStringList procedureCodes() const;

    Ui::RadiologyDeviceEditor *form() const { return ui.get(); }

public slots:
    void accept() override;

signals:
    void saved(const Data::RadiologyDevice &d);

private:
    void setDevice(const Data::RadiologyDevice &device);
    void setProcedureCodes(const QStringList &codes);
    // The boxes of one code each, in form order.
    QList<QPair<QCheckBox *, QString>> singleBoxes() const;

    std::unique_ptr<Ui::RadiologyDeviceEditor> ui;
    int m_clinicId;
    QSet<QString> m_usedRoomIds;
    QSet<QString> m_usedDeviceIds;
};
