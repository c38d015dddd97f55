#include "devserver/access.h"

#include "devserver/server.h"

HandlerAccess HandlerAccess::reads()
{
    HandlerAccess access;
    access.m_said = true;
    return access;
}

HandlerAccess HandlerAccess::writes()
{
    return writesWhen([](const Data::Request &) { return true; }, [] { return QList<Data::Request>{Data::Request()}; });
}

HandlerAccess HandlerAccess::writesOn(std::initializer_list<int> actions)
{
    const QList<int> writing(actions);
    return writesWhen([writing](const Data::Request &request) { return writing.contains(request.action()); },
                      [writing] {
                          QList<Data::Request> requests;
                          for (int action : writing) {
                              Data::Request request;
                              request.setAction(action);
                              requests << request;
                          }
                          return requests;
                      });
}

HandlerAccess HandlerAccess::writesWith(const QString &parameter, const QVariantList &values)
{
    // Compared as text: a number may come as an int, a uint or a text, as each window sends it.
    QStringList texts;
    for (const QVariant &value : values)
        texts << value.toString();
    return writesWhen(
        [parameter, texts](const Data::Request &request) {
            const QVariant value = request.parameter(parameter);
            return value.isValid() && (texts.isEmpty() || texts.contains(value.toString()));
        },
        [parameter, texts] {
            QList<Data::Request> requests;
            for (const QString &text : texts.isEmpty() ? QStringList{QStringLiteral("1")} : texts) {
                Data::Request request;
                request.setParameter(parameter, text);
                requests << request;
            }
            return requests;
        });
}

HandlerAccess HandlerAccess::writesWhen(const Test &test, const Examples &examples)
{
    HandlerAccess access;
    access.m_said = true;
    access.m_rules << Rule{test, examples, false, {}};
    return access;
}

HandlerAccess HandlerAccess::forEveryone() const
{
    HandlerAccess access = *this;
    for (Rule &rule : access.m_rules)
        rule.everyone = true;
    return access;
}

HandlerAccess HandlerAccess::refusedAs(const Refusal &refusal) const
{
    HandlerAccess access = *this;
    for (Rule &rule : access.m_rules)
        rule.refusal = refusal;
    return access;
}

HandlerAccess HandlerAccess::taking(const CarriedRecord &record) const
{
    HandlerAccess access = *this;
    for (Rule &rule : access.m_rules)
        rule.record = record;
    return access;
}

HandlerAccess HandlerAccess::operator|(const HandlerAccess &other) const
{
    HandlerAccess access = *this;
    access.m_said = m_said && other.m_said;
    access.m_rules += other.m_rules;
    return access;
}

const HandlerAccess::Rule *HandlerAccess::ruleOf(const Data::Request &request) const
{
    // A write every user makes is looked for first: a handler that hands a request on lets the
    // one it hands to decide who may. Else a rule with a refusal of its own: the window that
    // sent the request reads that form.
    const Rule *found = nullptr;
    for (const Rule &rule : m_rules) {
        if (!rule.test(request))
            continue;
        if (rule.everyone)
            return &rule;
        if (!found || (!found->refusal && rule.refusal))
            found = &rule;
    }
    return found;
}

bool HandlerAccess::forEveryone(const Data::Request &request) const
{
    const Rule *rule = ruleOf(request);
    return rule && rule->everyone;
}

Data::Response HandlerAccess::refusalOf(const Data::Request &request) const
{
    const Rule *rule = ruleOf(request);
    return rule && rule->refusal ? rule->refusal(request) : noLevelRefusal(request);
}

CarriedRecord HandlerAccess::recordOf(const Data::Request &request) const
{
    for (const Rule &rule : m_rules) {
        if (!rule.record.isNone() && rule.test(request))
            return rule.record;
    }
    return CarriedRecord();
}

QList<HandlerAccess::Example> HandlerAccess::writeExamples(int type) const
{
    QList<Example> examples;
    for (const Rule &rule : m_rules) {
        for (Data::Request request : rule.examples()) {
            request.setType(type);
            examples << Example{request, forEveryone(request), recordOf(request)};
        }
    }
    return examples;
}

Data::Response noLevelRefusal(const Data::Request &request)
{
    return refusal(request, QStringLiteral("Puuduvad õigused"));
}
