#pragma once

// The practice server's side of the money files: bank-statement lines (129: the lines of one
// "MsgId", the list, new lines pushed from a statement and reviewed lines pushed back), bills by
// their printed number (42 "billNo"), the accounting export scripts (82), the export code mapping
// (99) and the pushed product lists (100).

#include "data/records/exportoption.h"
#include "data/stream/response.h"
#include "devserver/storedrecords.h"

#include <QHash>
#include <QMutex>
#include <QObject>

class DevServer;

class MoneyFiles : public QObject
{
    Q_OBJECT

public:
    static MoneyFiles *of(DevServer &server);

    // What each export script gives (script name to bytes); tests change them. A script named in
    // `failingScripts` is refused with status 3 and that reason.
    QHash<QString, QByteArray> scriptOutputs;
    QHash<QString, QString> failingScripts;
    // The answer of 99.
    Data::ExportOptionList exportOptions;

    // The product lists pushed with 100, in arrival order.
    QList<Data::Response> importPushes() const;
    // The "params" each export script was run with, in order.
    QList<QPair<QString, QStringList>> scriptRuns() const;

private:
    explicit MoneyFiles(DevServer &server);
    mutable QMutex m_mutex;
    // Kept in the server's store by arrival number.
    StoredMap<quint32, Data::Response> m_importPushes;
    StoredCounter m_importNumbers;
    StoredMap<quint32, QPair<QString, QStringList>> m_scriptRuns;
    StoredCounter m_runNumbers;
    friend void installMoneyFiles(DevServer &server);
};

// After the bills and the reports: it answers and stores the bank-statement lines (129) and takes
// over the export scripts of 82.
void installMoneyFiles(DevServer &server);
