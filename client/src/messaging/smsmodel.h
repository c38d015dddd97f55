#pragma once

// The messaging area's texts of SMS and e-mail results, as the delivery service reports them.

#include <QCoreApplication>
#include <QString>

class SMSModel
{
    Q_DECLARE_TR_FUNCTIONS(SMSModel)

public:
    // The Estonian text of a result code; "Teadmata" for a code the service does not use.
    static QString statusText(int code);
};
