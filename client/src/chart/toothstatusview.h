#pragma once

// The treatment card's four chart tabs (status, both periodontal jaws, occlusion): each scene is
// made when its tab is first shown; every change the user makes is collected per tooth for
// saving, and each tab gives a picture for printing.

#include "client/src/chart/chartbase.h"
#include "client/src/chart/sharedtoothdata.h"

#include <QLabel>
#include <QPixmap>
#include <QTabWidget>

namespace Ui {
class ToothStatusView;
}

class AbstractToothScene;
class HToothScene;
class PToothScene;
class QGraphicsView;
class ToothRenderer;
class ToothScene;

// The hover line floating over the status chart.
class StatusLabel : public QLabel
{
    Q_OBJECT

public:
    explicit StatusLabel(QWidget *parent = nullptr) : QLabel(parent) {}

public slots:
    void updateData(const QString &text);
};

class ToothStatusView : public QTabWidget
{
    Q_OBJECT

public:
    explicit ToothStatusView(QWidget *parent = nullptr);
    ~ToothStatusView() override;

    void setTeeth(const ToothDataList &teeth, ToothRenderer *renderer);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // The changed records by chart position; the view keeps owning them.
    QMap<quint8, Data::Tooth *> changedTeeth() const { return m_changedTeeth; }
    void clearChangedTeeth();
    // An overlay over the four charts (translucent while read-only).
    void setViewsForegroundBrush(const QBrush &brush);
    // What the four charts show behind their teeth (a read-only card's tint).
    void setBackgroundBrush(const QBrush &brush);
    QPixmap tabPixmap(int index);
    bool hasOcclusionChart() const { return m_occlusionScene != nullptr; }

    QGraphicsView *view(int index) const;
    AbstractToothScene *scene(int index) const;
    StatusLabel *statusLabel() const { return m_label; }

signals:
    void activateObject(Data::Tooth *tooth);
    void actionGroupChanged(uchar id);
    // The groups one action of several changes touched, each once.
    void actionGroupsChanged(const QVector<quint8> &groups);
    void dataChanged();
    void triggerDiagnoses(int diagnose);

public slots:
    void tabChanged(int index);
    void updateAdditionalData(uchar objectId, const QByteArray &type, const QString &value);
    void updateScenes();
    void updateStatusData(uchar objectId, uchar actionGroupId, uchar sideId);
    void updateStatusChanges(const ToothChanges &changes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Return or Enter that no chart or lip-line field took goes no further: the card around the
    // charts would press its default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void connectScene(AbstractToothScene *scene);
    void linkZoom(PToothScene *scene, PToothScene *other);
    Data::Tooth *changedRecord(quint8 objectId);
    void fitView(int index, bool fresh = false);

    Ui::ToothStatusView *ui;
    bool m_readOnly = true;
    PToothScene *m_lowerScene = nullptr;
    PToothScene *m_upperScene = nullptr;
    ToothScene *m_statusScene = nullptr;
    HToothScene *m_occlusionScene = nullptr;
    ToothRenderer *m_renderer = nullptr;
    ToothDataList m_teeth;
    QMap<quint8, Data::Tooth *> m_changedTeeth;
    StatusLabel *m_label;
};
