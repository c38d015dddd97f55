/*
 * Holds the working state behind the referral form: the generated widgets, the list models, the
 * placeholder models and the record being shown. The public widget creates and deletes this object
 * and connects the signals of boxes and models to its slots, which pass a choice from one box to
 * the next.
 */
#pragma once

#include "client/src/ehealth/directivedigiwidget.h"
#include "ui_directivedigi.h"

#include <QJsonObject>

class EtervisResourcesComboBoxModel;
class EtervisResourceDoctorsComboBoxModel;
class SqlQueryComboBoxModel;
class QStandardItemModel;

class DirectiveDigiWidgetPrivate : public QObject
{
    Q_OBJECT

public:
    // The state of the place of service and of the doctor.
    enum ComboState { Ready = 0, NoChoices = 1, Loading = 2 };

    explicit DirectiveDigiWidgetPrivate(DirectiveDigiWidget *widget);

    Ui::DirectiveDigi ui;
    // Points back to the owner, which outlives this object; it serves as the parent of the error
    // box.
    DirectiveDigiWidget *q;
    EtervisResourcesComboBoxModel *resources;
    EtervisResourceDoctorsComboBoxModel *doctors;
    SqlQueryComboBoxModel *specialities;
    SqlQueryComboBoxModel *services;
    SqlQueryComboBoxModel *types;
    SqlQueryComboBoxModel *codes;
    // One placeholder for each of the four boxes that can show a stored text instead of their
    // list.
    QStandardItemModel *resourcePlaceholder;
    QStandardItemModel *doctorPlaceholder;
    QStandardItemModel *specialityPlaceholder;
    QStandardItemModel *servicePlaceholder;
    // The copy that setDirective took. Edits in the form do not reach it; directive() combines the
    // two.
    Data::Directive directive;

    void setModels();
    void setComboState(QComboBox *box, int state);
    void setComboValue(QComboBox *box, const QString &value);
    QString locationText(const QJsonObject &params) const;
    QStandardItemModel *createPlaceholderModel();
    QJsonObject personJson(quint16 userId) const;
    QJsonObject organisationJson() const;

    QStandardItemModel *placeholderOf(QComboBox *box) const;
    QAbstractItemModel *listModelOf(QComboBox *box) const;
    QLabel *statusLabelOf(QComboBox *box) const;

private:
    // The widget's constructor names the private slots in connect() and calls some directly, which
    // needs this.
    friend class DirectiveDigiWidget;

private slots:
    void updateCombos();
    void updateSpecialitiesModel();
    void updateServicesModel();
    void updateResourcesModel();
    void updateDoctorsModel();
    void updateResourcesStatus();
    void updateDoctorsStatus();
    void receiveError(QString message);
};
