#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

namespace Data {

// Named parameter values, with per-name functions that write a value to JSON and read it back
// for the parameters whose value JSON cannot show by itself.
class Parameters : public QVariantMap
{
public:
    using Writer = std::function<QJsonValue(const QVariant &)>;
    using Reader = std::function<QVariant(const QJsonValue &)>;

    Parameters() = default;
    Parameters(const Parameters &other) = default;
    Parameters &operator=(const Parameters &other) = default;
    virtual ~Parameters();

    void setWriter(const QString &name, const Writer &writer);
    void setReader(const QString &name, const Reader &reader);

    QMap<QString, Writer> writers;
    QMap<QString, Reader> readers;
};

} // namespace Data
