#pragma once

#include <QMainWindow>

class CitoContext;
class MaterialsDialogPrivate;
class MaterialsOrderWidget;
class MaterialsWidget;

// The clinic's materials window: ordering from the supplier and the clinic's own materials, for
// the clinic chosen in its tool bar (every showing starts at the session's clinic). Closing only
// hides it.
class MaterialsDialog : public QMainWindow
{
    Q_OBJECT

public:
    explicit MaterialsDialog(QWidget *parent = nullptr);
    ~MaterialsDialog() override;

    void setContext(CitoContext *context);
    CitoContext *context() const;
    MaterialsOrderWidget *orderPage() const;
    MaterialsWidget *materialsPage() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class MaterialsDialogPrivate;
    MaterialsDialogPrivate *d;
};
