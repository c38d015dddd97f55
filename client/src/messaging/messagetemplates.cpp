/*
 * Fills a read-only model from the local template table and looks up single templates in it. The
 * shared model is made on first request, and its refresh is entered in the cache's refill table at
 * the same moment. Views read the rows through data(), which turns text columns into lengths,
 * while templateById() runs a query of its own and needs no model object.
 */
#include "client/src/messaging/messagetemplates.h"

#include "client/src/cache/model.h"

#include <QSqlQuery>
#include <QSqlRecord>

// Lives with the messaging area like the other shared models of later areas: the cache cannot
// depend on it.
MessageTemplatesModel *Model::messageTemplatesModel()
{
    if (!m_messageTemplatesModel) {
        m_messageTemplatesModel = new MessageTemplatesModel(this);
        MessageTemplatesModel *model = m_messageTemplatesModel;
        // Entered together with the creation, so a model has one entry and none exists before the
        // model does.
        m_refills.insert(model, [model] { model->refresh(); });
    }
    return m_messageTemplatesModel;
}

MessageTemplatesModel::MessageTemplatesModel(QObject *parent) : QSqlQueryModel(parent)
{
    refresh();
}

void MessageTemplatesModel::refresh()
{
    setQuery(QStringLiteral("SELECT id, `name`, textEst, subjectEst, textEng, textRus, textFin, textSwe, subjectEng, "
                            "subjectRus, subjectFin, subjectSwe FROM messageTemplates"));
    setHeaderData(1, Qt::Horizontal, tr("malli nimi"), Qt::EditRole);
    setHeaderData(2, Qt::Horizontal, tr("tähemärke"), Qt::EditRole);
}

QVariant MessageTemplatesModel::data(const QModelIndex &index, int role) const
{
    const int column = index.column();
    // A text "Tere" displays as 4. Qt::EditRole still gives the text itself, so code that needs
    // the wording must not ask for the display role.
    if (role == Qt::DisplayRole && (column == 2 || (column >= 4 && column <= 7)))
        return QSqlQueryModel::data(index, role).toString().size();
    return QSqlQueryModel::data(index, role);
}

Data::MessageTemplate MessageTemplatesModel::templateById(int id)
{
    Data::MessageTemplate found;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM messageTemplates WHERE id=:tmplId LIMIT 1"));
    query.bindValue(QStringLiteral(":tmplId"), id);
    // A failed query and an unknown id end alike, with the default template.
    if (!query.exec() || !query.next())
        return found;
    static const QList<QPair<QByteArray, QString>> languages{
        {"EST", QStringLiteral("Est")}, {"ENG", QStringLiteral("Eng")}, {"RUS", QStringLiteral("Rus")},
        {"FIN", QStringLiteral("Fin")}, {"SWE", QStringLiteral("Swe")}};
    QMap<QByteArray, QString> subjects;
    QMap<QByteArray, QString> texts;
    const QSqlRecord record = query.record();
    for (const auto &language : languages) {
        // The column name is put together from both parts, "subject" and "Est" giving subjectEst,
        // while the map's key stays "EST".
        subjects.insert(language.first, query.value(record.indexOf(QStringLiteral("subject") + language.second)).toString());
        texts.insert(language.first, query.value(record.indexOf(QStringLiteral("text") + language.second)).toString());
    }
    found.setId(id);
    found.setName(query.value(record.indexOf(QStringLiteral("name"))).toString());
    found.setSubject(subjects);
    found.setText(texts);
    return found;
}
