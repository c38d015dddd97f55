#pragma once

#include <QScopedPointer>
#include <QStringList>

class QIODevice;

// Reads ";"-separated text files (bank statements, price and product lists) row by row. A field
// in double quotes may hold ";" and line breaks, and a doubled quote inside it stands for one quote.
class CsvReader
{
public:
    // Reads the whole device at once; a null codec name means the locale's codec. An unreadable
    // device or an unknown codec gives no rows.
    CsvReader(QIODevice *device, const char *codecName);
    ~CsvReader();

    bool atEnd() const;
    QStringList readRow();
    static QStringList parseLine(const QString &line);

private:
    Q_DISABLE_COPY(CsvReader)
    struct Private;
    QScopedPointer<Private> d;
};
