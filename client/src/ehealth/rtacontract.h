#pragma once

// Which treatment-financing contract of the Fund to view: year, number, version and clinic.

#include <QDialog>
#include <QVariantMap>

namespace Ui {
class RTAContract;
}

class RTAContract : public QDialog
{
    Q_OBJECT

public:
    explicit RTAContract(QWidget *parent = nullptr);
    ~RTAContract() override;

    // "year" (invalid for the whole contract period), "num" (trimmed), "version".
    QVariantMap parameters() const;

private:
    Ui::RTAContract *ui;
};
