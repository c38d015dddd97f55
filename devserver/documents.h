#pragma once

// The clinic's document templates: the list (109, by "type" when given), a template saved from
// the manager's editor (108: a new one gets its id; a "Ravijuhis (PDF)" keeps its file, replaced
// by "blob" when "blobUpdated"), a template's file (123 by "id"), and a visit document filed as a
// PDF among the patient's pictures (46 action 8; the other 46 requests stay the picture bank's).
// Saving templates needs a manager or an administrator.

#include "data/records/image.h"
#include "devserver/storedrecords.h"

#include <QObject>

class DevServer;

class DocumentTemplates : public QObject
{
public:
    static DocumentTemplates *of(DevServer &server);

    Data::DocumentList templates() const { return m_templates.values(); }
    QByteArray file(int id) const { return m_files.value(id); }
    Data::Document add(Data::Document document, const QByteArray &file = QByteArray());
    // The visit documents filed in this run (46 action 8): the record and the PDF. The picture
    // bank keeps them; this is what a test looks at.
    QList<QPair<Data::Image, QByteArray>> filed() const { return m_filed; }

private:
    explicit DocumentTemplates(DevServer &server);
    friend void installDocuments(DevServer &server);
    friend void addDemoDocuments(DevServer &server);

    // Kept in the server's store by id: the templates and the files of those that have one.
    StoredMap<quint32, Data::Document> m_templates;
    StoredMap<quint32, QByteArray> m_files;
    StoredCounter m_nextId;
    bool m_newStore = false;
    QList<QPair<Data::Image, QByteArray>> m_filed;
};

void installDocuments(DevServer &server);
// A template of every kind; the visit notice and the treatment document use every placeholder.
void addDemoDocuments(DevServer &server);
