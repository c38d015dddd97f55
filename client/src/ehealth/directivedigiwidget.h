#pragma once

// The form of a digital referral, the one the practice forwards to the national health
// information system: type, purpose, the Fund's code or the speciality, service, place of
// service and doctor of the national e-booking register, diagnoses, anamnesis and notes. A stored
// referral shows its texts fixed until it is edited again.

#include "data/records/directive.h"
#include "data/stream/response.h"

#include <QWidget>

class DirectiveDigiWidgetPrivate;

class DirectiveDigiWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DirectiveDigiWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DirectiveDigiWidget() override;

    // Keeps a copy and fills the form; a new referral with a visit asks for the visit's diagnosis.
    void setDirective(const Data::Directive &directive);
    // True when the form is complete; else one box lists what is missing.
    bool checkValues();
    // The held referral with the form written into it; its document keeps the keys the form
    // does not write.
    Data::Directive directive() const;
    // A stored referral becomes editable again, its lists back in place.
    void startEditing();
    void setAction(int action);

public slots:
    // The patient's treatment entries (request 17): the referral's visit gives the diagnosis.
    void setToothVisitList(Data::Response response);

private:
    DirectiveDigiWidgetPrivate *d;
};
