#include "client/src/kit/csvreader.h"

#include <QIODevice>
#include <QTextCodec>

struct CsvReader::Private
{
    QString content;
    int position = 0;

    QString physicalLine()
    {
        const int end = content.indexOf(QLatin1Char('\n'), position);
        const QString line = content.mid(position, end < 0 ? -1 : end - position);
        position = end < 0 ? content.size() : end + 1;
        return line;
    }
};

namespace {

// Whether a quoted field is still open at the end of the text, so that the row goes on in the
// next line (a line break inside quotes belongs to the field).
bool quoteOpen(const QString &text)
{
    bool inside = false;
    bool fieldStart = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!inside) {
            if (c == QLatin1Char('"') && fieldStart)
                inside = true;
            fieldStart = c == QLatin1Char(';');
        } else if (c == QLatin1Char('"')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                ++i;
            else
                inside = false;
        }
    }
    return inside;
}

} // namespace

CsvReader::CsvReader(QIODevice *device, const char *codecName) : d(new Private)
{
    if (!device || !device->isReadable())
        return;
    QTextCodec *codec = codecName ? QTextCodec::codecForName(codecName) : QTextCodec::codecForLocale();
    if (!codec)
        return;
    d->content = codec->toUnicode(device->readAll());
}

CsvReader::~CsvReader() = default;

bool CsvReader::atEnd() const { return d->position >= d->content.size(); }

QStringList CsvReader::readRow()
{
    QString line = d->physicalLine();
    while (quoteOpen(line) && !atEnd())
        line += QLatin1Char('\n') + d->physicalLine();
    // A complete row's last CR is the line end of a CR LF file; one inside quotes kept the row open.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return parseLine(line);
}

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
