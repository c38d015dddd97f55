#pragma once

// A patient's visit-fee cap as the practice server reports it for the personal code
// (request 232), in a small framed box named "visitFeeLabel" by the windows that hold it.

#include "client/lib/future/future.h"
#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QWidget>

namespace Ui {
class VisitFeeLabel;
}

class VisitFeeLabel : public QWidget
{
    Q_OBJECT

public:
    // The server gets this long; then the box says no figure is known.
    static constexpr int TimeoutMs = 30000;

    explicit VisitFeeLabel(QWidget *parent = nullptr);
    ~VisitFeeLabel() override;

    // Asks for the patient's cap when the patient has a valid Estonian personal code; an
    // answer for a patient loaded before is dropped.
    void load(const Data::Patient &patient);
    QString text() const;

    // The query for a personal code, mapped to the text to show.
    static Future<QString> queryVisitFee(const QString &code);
    // "5 EUR", "-" for a negative figure, "Info puudub" for a failed answer or no whole number.
    static QString visitFeeText(const Data::Response &resp);

private:
    Ui::VisitFeeLabel *ui;
    quint64 m_generation = 0;
};
