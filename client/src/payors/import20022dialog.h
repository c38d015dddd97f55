#pragma once

// "Panga väljavõtted": the incoming payments of imported bank statements, matched to patients
// and unpaid bills by their payment reference, corrected by hand, saved and imported as
// payments. Works on the registered statement lines.

#include <QDialog>
#include <QModelIndex>

#include <memory>

namespace Ui {
class Import20022Dialog;
}
class LoadingOverlay;
class QAbstractItemDelegate;
class StatementLines;

class Import20022Dialog : public QDialog
{
    Q_OBJECT

public:
    explicit Import20022Dialog(QWidget *parent = nullptr);
    ~Import20022Dialog() override;

    LoadingOverlay *overlay() const { return m_overlay; }

public slots:
    void savePaymentsSlot();
    void sendPaymentsSlot();
    void markDeletedSlot();
    void tableViewClickEvent(const QModelIndex &i1);
    void automagPatients(bool b = false);

private:
    // "Salvestamine ebaõnnestus", or the lost-link text when the link is down.
    QString failedSaveText() const;

    std::unique_ptr<Ui::Import20022Dialog> ui;
    StatementLines *m_lines = nullptr;
    QAbstractItemDelegate *m_okDelegate = nullptr;
    QAbstractItemDelegate *m_patientDelegate = nullptr;
    QAbstractItemDelegate *m_billDelegate = nullptr;
    QAbstractItemDelegate *m_typeDelegate = nullptr;
    LoadingOverlay *m_overlay = nullptr;
};
