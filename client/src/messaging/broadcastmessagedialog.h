#pragma once

// A message the practice server passes on to the users connected at the time, chosen by user
// group and database (opened from the view of connected clients).

#include "client/src/kit/persistentdialog.h"
#include "data/records/material.h"

namespace Ui {
class BroadcastMessageForm;
}
class Socket;

class BroadcastMessageDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit BroadcastMessageDialog(QWidget *parent = nullptr);
    ~BroadcastMessageDialog() override;

    Ui::BroadcastMessageForm *form() const { return ui; }
    // The message as the form holds it.
    Data::BroadcastMessage message() const;
    void setLink(Socket *link) { m_link = link; }

public slots:
    void on_buttonBox_accepted();

private:
    Ui::BroadcastMessageForm *ui;
    Socket *m_link = nullptr;
};
