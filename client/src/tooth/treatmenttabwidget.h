#pragma once

// The alternatives of a textual plan, one tab each; a double click on a tab renames it.

#include "data/records/treatmentplan.h"

#include <QTabWidget>

class TreatmentTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit TreatmentTabWidget(QWidget *parent = nullptr);

    void setVariants(const QList<Data::TreatmentPlan::Variant> &variants);
    QList<Data::TreatmentPlan::Variant> variants() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void addTab();
    void addTab(const QString &title);
    void closeTab(int index);
};
