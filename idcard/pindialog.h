#pragma once

#include "client/src/kit/persistentdialog.h"

#include <QRegExp>

class QLineEdit;
class QPushButton;

// Asks for PIN1 or PIN2 of the ID card; only the form of the PIN is checked here.
class PinDialog : public PersistentDialog
{
    Q_OBJECT

public:
    enum Mode { Pin1 = 0, Pin2 = 1, Pin1Pinpad = 2, Pin2Pinpad = 3 };

    explicit PinDialog(Mode mode, QWidget *parent = nullptr);

    QString pin() const;

public slots:
    void textEdited(const QString &text);

private:
    QLineEdit *m_pin = nullptr;
    QPushButton *m_ok = nullptr;
    QRegExp m_pattern;
};
