#pragma once

// The patient-safety incident report ("POJU") form: a new report for the current patient or a
// stored one, its code lists from the terminology service (request 238), the patient's age at
// the detected date, the checks before a save and the save on the practice server (request 239).
// A widget, not a dialog: the opener builds it inside a host dialog titled "POJU" and shows that
// only when setupNew or setupFromView returned true.

#include "client/src/ehealth/adverseevents.h"

#include <QMap>
#include <QPair>
#include <QProxyStyle>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <optional>

namespace Data {
class Patient;
class User;
} // namespace Data

namespace Ui {
class AdverseEventDialog;
}

class QComboBox;
class QLabel;

// Draws a thin red border over the frame of a field whose dynamic property `hasError` is true.
// It owns the style it wraps, as every proxy style does.
class ErrorBorderProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit ErrorBorderProxyStyle(QStyle *base);
    ~ErrorBorderProxyStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawBorder(const QStyleOption *option, QPainter *painter) const;
};

class AdverseEventDialog : public QWidget
{
    Q_OBJECT

public:
    explicit AdverseEventDialog(QWidget *parent = nullptr);
    ~AdverseEventDialog() override;

    // A new report of the patient by the user; true when the host dialog may be shown.
    bool setupNew(const Data::Patient &patient, const Data::User &user);
    // The stored report the view names ("id", "sourceIdentifier"); true when it was loaded.
    bool setupFromView(const QMap<QString, QVariant> &view, const Data::Patient &patient, const Data::User &user);

    // Years and further months at `detected` of a person born on `birth`; nothing when the birth
    // date is invalid or after the detected date.
    static std::optional<QPair<int, int>> computeAge(const QDate &birth, const QDate &detected);

public slots:
    void handle_pojuModify_clicked(bool isEditingEnabled);
    void handle_pojuCancel_clicked();
    void on_pojuSave_clicked();
    void handle_pojuSendPohak_clicked();
    void updateAgeCalculations();
    void on_te_categoryOther_textChanged();

private:
    bool loadCodeLists();
    void addCodeItem(QComboBox *box, const QString &display, const QString &code);
    void setupPatient(const Data::Patient &patient, bool presetSex);
    bool loadReport(const QMap<QString, QVariant> &view);
    bool fillAdverseComboBoxes(const QJsonObject &answer);
    void restoreValue(QWidget *widget, const QVariant &value);
    void fillInfoLabels(const QJsonObject &answer);
    void fillLabelInfo(QLabel *label, const QString &text);
    void fillNewInfoLabels();
    void initDateFields();
    void connectAge();
    void setOccurrenceDateShown(bool shown);
    void setOccurrenceTimeShown(bool shown);
    bool saveValues();
    AdverseEventRecord buildRecord() const;
    bool validate();
    bool isFieldFilled(QWidget *field);
    void checkSaveStatus(bool ok, const QJsonObject &answer);
    void markError(QWidget *field, bool error);
    QVariant snapshotOf(const QWidget *widget) const;
    bool ageAllowsSave() const;
    bool underOneMonth() const;

    Ui::AdverseEventDialog *ui;
    ErrorBorderProxyStyle *m_style;
    bool isNew = false;
    bool hasValidPersonalCode = false;
    bool forwardRequested = false;
    bool ageConnected = false;
    quint32 patientId = 0;
    QDate birthDate;
    QString sourceIdentifier;
    // The report's identifier in the national incident system, as the server last sent it: a
    // save carries it back, so that a change does not wipe it.
    QString identifier;
    std::optional<qint32> reportId;
    QString authorName;
    // The input fields at the last snapshot, in the order they were taken.
    QVector<QPair<QWidget *, QVariant>> savedValues;
};
