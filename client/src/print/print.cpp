#include "client/src/print/print.h"

Print::Print(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Print"));
}
