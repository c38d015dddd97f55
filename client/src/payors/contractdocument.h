#pragma once

// The text of a payment contract's document: the chosen templates joined by page breaks, the
// contract's placeholders replaced in a fixed order, and the schedule as two HTML tables. Every
// value typed by staff or a payor goes in escaped, so it shows as typed and never becomes markup.

#include "data/records/contract.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ContractDocument {

struct Inputs
{
    Data::Contract contract;
    QList<QStringList> schedule; // per row: the date, the amount, the bill number
    QString text1;               // discount text used normally
    QString text2;               // used when everything is paid at once
    bool refNoPatient = true;
    QVariant refNoMinLength;
    QString signerName;
    QString logo;                // local path of the company's logo
};

extern const char *const PageBreak;

QString compose(const QStringList &templates, const Inputs &inputs);

} // namespace ContractDocument
