#include "client/src/kit/csvreader.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextStream>

struct CsvReader::Private
{
    QString content;
    QTextStream stream{&content, QIODevice::ReadOnly};
};

CsvReader::CsvReader(QIODevice *device, const char *codecName) : d(new Private)
{
    if (!device || !device->isReadable())
        return;
    QTextCodec *codec = codecName ? QTextCodec::codecForName(codecName) : QTextCodec::codecForLocale();
    if (!codec)
        return;
    d->content = codec->toUnicode(device->readAll());
    d->stream.seek(0);
}

CsvReader::~CsvReader() = default;

bool CsvReader::atEnd() const { return d->stream.atEnd(); }

QStringList CsvReader::readRow() { return parseLine(d->stream.readLine()); }

QStringList CsvReader::parseLine(const QString &line)
{
    const QChar quote(QLatin1Char('"'));
    const QChar separator(QLatin1Char(';'));
    if (line.isEmpty())
        return {QString()};

    QStringList fields;
    const int length = line.size();
    int position = 0;
    while (position < length) {
        QString field;
        const int nextSeparator = line.indexOf(separator, position);
        bool quoted = false;
        if (line.at(position) == quote) {
            // Find the closing quote; a doubled quote inside stands for one.
            int i = position + 1;
            QString inside;
            bool closed = false;
            while (i < length) {
                if (line.at(i) == quote) {
                    if (i + 1 < length && line.at(i + 1) == quote) {
                        inside += quote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                inside += line.at(i++);
            }
            if (closed) {
                quoted = true;
                field = inside;
                position = i + 1;
                // Text between the closing quote and the next separator belongs to the field.
                const int end = line.indexOf(separator, position);
                field += line.mid(position, end < 0 ? -1 : end - position);
                position = end < 0 ? length : end;
            }
        }
        if (!quoted) {
            // Unquoted, or a quote that is never closed: the text up to the next separator.
            const int end = nextSeparator < 0 ? length : nextSeparator;
            field = line.mid(position, end - position);
            position = end;
        }
        if (position < length && line.at(position) == separator)
            ++position;
        fields.append(field);
    }
    return fields;
}
