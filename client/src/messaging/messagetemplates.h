#pragma once

// The clinic's message templates from the local table messageTemplates (refilled at each login).

#include "data/records/favorites.h"

#include <QSqlQueryModel>

// Column 0 the template's id, 1 its name, 2 its Estonian text, 3 the Estonian subject, then the
// texts (4-7) and subjects (8-11) of English, Russian, Finnish and Swedish. The text columns show
// their number of characters.
class MessageTemplatesModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit MessageTemplatesModel(QObject *parent = nullptr);
    void refresh();
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The stored template of that id; id 0 when there is none. Subjects and texts by "EST",
    // "ENG", "RUS", "FIN", "SWE".
    static Data::MessageTemplate templateById(int id);
};
