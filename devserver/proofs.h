#pragma once

// Attendance certificates: pushed certificates (73: a new one gets its id, a change or a
// cancellation only from the certificate's doctor or creator, or a manager or administrator)
// and the list by certificate, by patient or by the patient's visit (74).

#include "data/records/proof.h"
#include "devserver/storedrecords.h"

#include <QObject>

class DevServer;

class ProofBook : public QObject
{
public:
    static ProofBook *of(DevServer &server);

    Data::ProofList proofs() const;
    Data::Proof add(Data::Proof proof);

private:
    explicit ProofBook(DevServer &server);
    friend void installProofs(DevServer &server);
    friend void addDemoProofs(DevServer &server);
    // Kept in the server's store by the certificate's id.
    StoredMap<quint32, Data::Proof> m_proofs;
    StoredCounter m_nextId;
    bool m_newStore = false;
};

void installProofs(DevServer &server);
// Two certificates of demo patient 1, by mari: one live, one cancelled.
void addDemoProofs(DevServer &server);
