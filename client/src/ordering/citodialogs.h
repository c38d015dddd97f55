#pragma once

#include "client/src/kit/loadingoverlay.h"
#include "data/supplier/citorecords.h"

#include <QDialog>

#include <functional>

class QStandardItemModel;

namespace Ui {
class CitoBasketConfirm;
class CitoBasketMessagesDialog;
class CitoSetup;
} // namespace Ui

// Asks to confirm the order before the basket is submitted; takes a message for the supplier.
class CitoBasketConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CitoBasketConfirmDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~CitoBasketConfirmDialog() override;

    void setClinicName(const QString &name);
    // As typed, line breaks kept.
    QString userMessage() const;

private:
    Ui::CitoBasketConfirm *ui;
};

// The supplier's messages per product after the back orders went into the basket.
class CitoBasketMessagesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CitoBasketMessagesDialog(QWidget *parent = nullptr);
    ~CitoBasketMessagesDialog() override;

    // Appends one row per message.
    void setMessages(const Data::Cito::BasketMessageList &messages);
    QStandardItemModel *model() const { return m_model; }

    // Runs the dialog modally, or hands it to the hook a test installed (null: exec).
    static void run(CitoBasketMessagesDialog *dialog);
    static void setRunHook(const std::function<void(CitoBasketMessagesDialog *)> &hook);

private:
    Ui::CitoBasketMessagesDialog *ui;
    QStandardItemModel *m_model;
};

// Covers the ordering window when ordering is not set up for the clinic, with the two steps of
// the set-up.
class CitoSetupWidget : public Overlay
{
    Q_OBJECT

public:
    explicit CitoSetupWidget(QWidget *parent);
    ~CitoSetupWidget() override;

private:
    Ui::CitoSetup *ui;
};
