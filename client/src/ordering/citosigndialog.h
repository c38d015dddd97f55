#pragma once

#include "idcard/signdialog.h"

class CitoContext;
class CitoSignDialogPrivate;

// Signs a medicine order of the supplier: the order's PDF is the one document, the signer's
// doctor's licence is checked in the national register first, and the signed container goes to
// the supplier. Accepted means the supplier took the signed order.
class CitoSignDialog : public SignDialog
{
    Q_OBJECT

public:
    explicit CitoSignDialog(CitoContext *context, QWidget *parent = nullptr);
    ~CitoSignDialog() override;

    void loadDocument(const QString &documentId);
    // The file the order's number is signed under: "tellimus-<number>.pdf", every character
    // but letters, digits and "+_-" turned into "-".
    static QString fileNameFor(const QString &documentNumber);
    // Sends the signed container to the supplier; an empty one changes nothing.
    void submit(const QByteArray &container);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class CitoSignDialogPrivate;
    CitoSignDialogPrivate *d;
};
