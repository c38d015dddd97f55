/*
 * Turns the row current in a field's pick list into a drug and emits it. Each kind's constructor
 * creates its own completer on the field and installs it; from then on a text change and a change
 * of the current row both end in one slot, which looks the row up for the field's kind.
 */
#include "client/src/ehealth/drugpickers.h"

#include "client/src/ehealth/drugcatalogue.h"

#include <QAbstractItemView>

DrugsEdit::DrugsEdit(int kind, QWidget *parent) : QLineEdit(parent), m_kind(kind)
{
    // The slot hides the inherited signal of the same name, so both are spelled with their class.
    connect(this, &QLineEdit::textChanged, this, &DrugsEdit::textChanged);
}

void DrugsEdit::install(DrugsCompleter *completer)
{
    setCompleter(completer);
    connect(completer, &DrugsCompleter::listRowChanged, this, &DrugsEdit::textChanged);
}

void DrugsEdit::textChanged()
{
    if (text().isEmpty())
        return;
    const QCompleter *list = completer();
    if (!list || !list->popup())
        return;
    const QModelIndex current = list->popup()->currentIndex();
    if (!current.isValid())
        return;
    // Column 0 holds the catalogue id, whichever column is current.
    const quint32 id = current.sibling(current.row(), 0).data().toUInt();
    emit drugSelected(drugFromDrugsList(id, m_kind));
}

void DrugsEdit::showList()
{
    if (QCompleter *list = completer())
        list->complete();
}

void DrugsEdit::mousePressEvent(QMouseEvent *)
{
    showList();
}

DrugsAgentEdit::DrugsAgentEdit(QWidget *parent) : DrugsEdit(Data::Drug::ActiveSubstance, parent)
{
    install(new DrugsAgentCompleter(this));
}

DrugsDrugEdit::DrugsDrugEdit(QWidget *parent) : DrugsEdit(Data::Drug::MedicinalProduct, parent)
{
    install(new DrugsDrugCompleter(this));
}

DrugsDeviceEdit::DrugsDeviceEdit(QWidget *parent) : DrugsEdit(Data::Drug::MedicalDevice, parent)
{
    install(new DrugsDeviceCompleter(this));
}

DrugsDeviceGroupEdit::DrugsDeviceGroupEdit(QWidget *parent) : DrugsEdit(Data::Drug::MedicalDeviceGroup, parent)
{
    install(new DrugsDeviceGroupCompleter(this));
}
