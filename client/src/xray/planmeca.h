#pragma once

// The Planmeca bridges: `Planmeca` drives the device through its device library and polls its
// status; `PlanmecaUI` runs the vendor's capture dialog for the patient of the strip.

#include "client/src/pictures/imagingsources.h"

#include <QBasicTimer>

#include <memory>

class Didapi;
class DidapiUi;

// The libraries' resolution code of a device kind (1 panoramic, 2 cephalometric, 3 intraoral)
// at a level (0 normal, 1 medium, 2 high).
short planmecaResolutionMode(int deviceKind, int level);

class Planmeca : public XRay
{
    Q_OBJECT

public:
    explicit Planmeca(const QVariantMap &settings, QObject *parent = nullptr);
    ~Planmeca() override;

    bool start() override;
    void stop();
    QString imagePath() const { return m_path; }

public slots:
    void canceled() override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void imageDone();

    std::unique_ptr<Didapi> m_library;
    short m_handle = -1;
    short m_calibration = 1;
    short m_deviceKind = 0;
    short m_imageKind = 0;
    short m_maximum = 0;
    QString m_path;
    QBasicTimer m_timer;
};

class PlanmecaUI : public XRay
{
    Q_OBJECT

public:
    explicit PlanmecaUI(const QVariantMap &settings, QObject *parent = nullptr);
    ~PlanmecaUI() override;

    void setPatient(const QString &firstName, const QString &lastName, const QByteArray &personalCode,
                    const QByteArray &birthDate);
    bool start() override;

private:
    std::unique_ptr<DidapiUi> m_library;
    QString m_firstName;
    QString m_lastName;
    QByteArray m_personalCode;
    QByteArray m_birthDate;
};
