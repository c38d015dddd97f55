#pragma once

#include "data/records/image.h"

#include <QByteArray>
#include <QDialog>

class SignDialogPrivate;

// Signs documents into a signature container that the practice server makes: with the ID card
// after an ID-card login, with Smart-ID after a Smart-ID login. The finished container can be
// saved as a file; a subclass takes it with containerData() in its own accept().
class SignDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SignDialog(QWidget *parent = nullptr);
    ~SignDialog() override;

    void setInfo(const QString &text);
    void addDocument(const Data::FileData &document);
    QByteArray containerData() const;

private:
    friend class SignDialogPrivate;
    SignDialogPrivate *d;
};
